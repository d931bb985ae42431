// Display boards on a display: the cells a script writes and reads, their
// layout, the calls of the script's SynchroRow, a host that goes away, and
// the configuration and message dialogs with their stores and reloads.
#include <functional>
#include <memory>

#include <gtest/gtest.h>
#include <wx/clrpicker.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include "advApp.h"
#include "advAuiFrame.h"
#include "advContext.h"
#include "advXmlDocument.h"
#include "luaAppConsole.h"
#include "pickTestSupport.h"
#include "vpeContainer.h"
#include "vpeDisplayBoard.h"
#include "vpeDisplayBoardDialogs.h"
#include "vpeEditor.h"
#include "vpeObject.h"
#include "windowTestSupport.h"

namespace
{
// A docking frame with a bus that records the reloads asked of it.
class BoardReloadFrame : public advAuiFrame
{
public:
    BoardReloadFrame() : advAuiFrame(nullptr, wxID_ANY, "board", wxDefaultPosition, wxSize(600, 300))
    {
        InitNotificationServer();
    }
    // Only records the host and reports success, so a test can check both how many reloads were
    // asked for and which console they named.
    bool ReloadDevice(luaAppConsole* host) override
    {
        reloads.push_back(host);
        return true;
    }
    std::vector<luaAppConsole*> reloads;
};

// SynchroRow logs each call as "first,last,type", which also shows the Lua type its arguments
// arrive with. boardTarget mixes a string and a number on purpose, and the code/label pairs let
// the tests tell what a combo box shows from what is stored.
const char* const kBoardScript = R"(
calls = {}
function SynchroRow(first, last) calls[#calls + 1] = first .. ',' .. last .. ',' .. type(first) end
boardTarget = {'PC-PISTE', 12}
boardMode = {{code = 'clock', label = 'Horloge'}, {code = 'finish', label = 'Arrivée'}}
boardOptionFinish = {{code = 'rank', label = 'Rang'}, {code = 'time', label = 'Temps'}}
)";

class VpeDisplayBoardTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        myLibraries::Install({"vpe_wnd", "adv_template_wnd"});
        // The data folder is in place before the frame, the console and the settings, because
        // saving the settings writes into it.
        data.emplace(folder.path);
        owner = new BoardReloadFrame();
        owner->Show();
        console = std::make_unique<luaAppConsole>(1024, 0, true);
        ASSERT_TRUE(console->DoString(wxString::FromUTF8(kBoardScript)));
        // The board's node in the application's settings, which "Valider"
        // saves into the case's data folder.
        settings = advApp::GetXmlSettings();
        ASSERT_NE(settings, nullptr);
        if (!settings->GetRoot())
        {
            settings->SetRoot(new wxXmlNode(wxXML_ELEMENT_NODE, "settings"));
            // Remembers that the root was added here, so that TearDown removes it only in that
            // case and leaves a root that already existed.
            ownRoot = true;
        }
        // Passing the root as parent already links the node into the tree, so no AddChild follows.
        boardNode = new wxXmlNode(settings->GetRoot(), wxXML_ELEMENT_NODE, "board_test");
    }

    void TearDown() override
    {
        // Destroy on a top-level window is deferred, hence the pump right after it. The board, a
        // child of the frame, should be gone before the console and the settings node it works
        // with are released.
        owner->Destroy();
        PumpUntil([] { return true; }, 1);
        console.reset();
        // RemoveChild only unlinks the node and leaves it to the caller, so the delete that
        // follows is needed.
        settings->GetRoot()->RemoveChild(boardNode);
        delete boardNode;
        if (ownRoot)
            delete settings->DetachRoot();
        data.reset();
        WindowTest::TearDown();
    }

    wxXmlNode* Node() { return boardNode; }

    // The settings file "Valider" wrote.
    wxString SavedSettings() const
    {
        // Reads the file back from disk instead of looking at the node in memory. The result is
        // "row/message" with an empty part for a missing attribute, such as "5/" or "/A||B", and
        // an empty string when the file doesn't load or has no board_test node.
        advXmlDocument saved;
        wxLogNull quiet;
        if (!saved.Load(advXmlDocument::GetAppSettingsPath()))
            return wxString();
        for (wxXmlNode* node = saved.GetRoot() ? saved.GetRoot()->GetChildren() : nullptr; node; node = node->GetNext())
            if (node->GetName() == "board_test")
                return node->GetAttribute("row", wxString()) + "/" + node->GetAttribute("message", wxString());
        return wxString();
    }

    // The default 400 x 140 divides evenly into the default 20 columns and 7 rows, giving cells of
    // 20 x 20.
    vpeDisplayBoard* MakeBoard(const wxSize& size = wxSize(400, 140))
    {
        vpeDisplayBoard* board =
            vpeDisplayBoard::MakeForScript(advContext().SetParent(owner).SetSize(size), Node(), console.get());
        EXPECT_NE(board, nullptr);
        return board;
    }

    // Joins the calls logged by the script with semicolons; an empty string means SynchroRow was
    // not called since the table was last reset.
    wxString Calls() { return console->EvalString("table.concat(calls, ';')", ok, true); }

    // Cells are numbered row by row, so the id is row * columns + column: with 20 columns, row 1
    // column 19 is 39. The result is null when the object isn't a text object.
    static vpeObjectText* CellAt(vpeDisplayBoard* board, int id)
    {
        return dynamic_cast<vpeObjectText*>(board->GetEditor()->GetContainer()->GetObject(id));
    }

    // Sends the wxID_OK command straight to the dialog instead of clicking a button. A dialog that
    // is still modal afterwards has not accepted it and is ended with cancel, so the test can't
    // hang and the caller sees wxID_CANCEL.
    static void Validate(wxDialog* dialog)
    {
        wxCommandEvent event(wxEVT_MENU, wxID_OK);
        dialog->GetEventHandler()->ProcessEvent(event);
        if (dialog->IsModal())
            dialog->EndModal(wxID_CANCEL);
    }

    // Optional so that SetUp can create the folder after the libraries are installed and TearDown
    // can drop it at a chosen point.
    std::optional<DataFolder> data;
    // Not a smart pointer, because wxWidgets windows are released through Destroy.
    BoardReloadFrame* owner = nullptr;
    std::unique_ptr<luaAppConsole> console;
    advXmlDocument* settings = nullptr;
    wxXmlNode* boardNode = nullptr;
    bool ownRoot = false;
    bool ok = false;
};
} // namespace

TEST_F(VpeDisplayBoardTest, CellsWrapClipClearAndRead)
{
    vpeDisplayBoard* board = MakeBoard();
    ASSERT_EQ(board->GetRowCount(), 7);
    ASSERT_EQ(board->GetColumnCount(), 20);
    EXPECT_EQ(board->GetEditor()->GetContainer()->GetCountObjects(), 140);

    // The cell style.
    vpeObjectText* cell = CellAt(board, 0);
    ASSERT_NE(cell, nullptr);
    // A blank cell holds one space, not an empty string, so reading a blank range gives one space
    // per cell.
    EXPECT_EQ(cell->GetText(), " ");
    EXPECT_EQ(cell->GetFontRecord().face, "Consolas");
    EXPECT_EQ(cell->GetFontRecord().weight, 92);
    EXPECT_EQ(cell->GetFontColor(), wxColour(0, 128, 0));
    EXPECT_EQ(cell->GetBackgroundColorStart(), vpeColor(0, 0, 0, 255));
    EXPECT_EQ(cell->GetAlign(), 2304);

    // Five letters fit in columns 15 to 19 of row 0 and the other five continue at column 0 of row
    // 1.
    EXPECT_EQ(board->MatrixSetText("ABCDEFGHIJ", 0, 15, false), 10);
    EXPECT_EQ(board->MatrixGetText(0, 15, 0, 19), "ABCDE");
    EXPECT_EQ(board->MatrixGetText(1, 0, 1, 4), "FGHIJ");
    // Starting in the last cell, only X has a place. The result is still 3, so it counts the
    // characters given, not the cells written.
    EXPECT_EQ(board->MatrixSetText("XYZ", 6, 19, false), 3);
    EXPECT_EQ(board->MatrixGetText(6, 19, 6, 19), "X");
    EXPECT_EQ(board->MatrixSetText("", 0, 0, true), 0);

    // Fills all 7 x 20 cells, so that each clear below shows both what it blanks and what it
    // leaves.
    board->MatrixSetText(wxString('Q', 140), 0, 0, false);
    board->MatrixClearRow(2, 2);
    EXPECT_EQ(board->MatrixGetText(2, 0, 2, 19), wxString(' ', 20));
    EXPECT_EQ(board->MatrixGetText(1, 0, 1, 19), wxString('Q', 20));
    board->MatrixClearCol(3, 4);
    // Columns 2 to 5 are read: 3 and 4 are blank, while their neighbours keep their Q.
    EXPECT_EQ(board->MatrixGetText(5, 2, 5, 5), "Q  Q");
    board->ClearCells(1, 5, 2, 9);
    // Arguments run first row, first column, last row, last column. Two rows of columns 5 to 9
    // make 10 cells.
    EXPECT_EQ(board->MatrixGetText(1, 5, 2, 9), wxString(' ', 10));
    // A range whose last row comes before its first is empty; the bounds are not swapped.
    EXPECT_EQ(board->MatrixGetText(2, 0, 1, 0), "");
    // Ranges far outside the matrix visit only its cells.
    board->ClearCells(-2000000000, -2000000000, 2000000000, 2000000000);
    EXPECT_EQ(board->MatrixGetText(0, 0, 6, 19), wxString(' ', 140));
    board->MatrixClear();
    EXPECT_EQ(board->MatrixGetText(0, 0, 0, 19), wxString(' ', 20));

    board->MatrixSetTextColor(*wxRED, 0, 0, 0, 1, true);
    board->MatrixSetBkColor(*wxBLUE, 0, 1, 0, 1, false);
    EXPECT_EQ(board->MatrixGetTextColor(0, 1), *wxRED);
    // The colour range ends at column 1 inclusive, so column 2 keeps the default green.
    EXPECT_EQ(board->MatrixGetTextColor(0, 2), wxColour(0, 128, 0));
    EXPECT_EQ(board->MatrixGetBkColor(0, 1), *wxBLUE);
    AssertCounter asserts;
    // Valid rows are 0 to 6 and columns 0 to 19, so both reads fall just outside. Each returns
    // black and raises one assert, which the counter collects.
    EXPECT_EQ(board->MatrixGetTextColor(7, 0), *wxBLACK);
    EXPECT_EQ(board->MatrixGetBkColor(0, 20), *wxBLACK);
    EXPECT_EQ(asserts.Count(), 2);
}

TEST_F(VpeDisplayBoardTest, LayoutAndSettings)
{
    vpeDisplayBoard* board = MakeBoard(wxSize(300, 100));
    board->SetClientSize(300, 100);
    board->LayoutCells();
    vpeObjectText* cell = CellAt(board, 1 * 20 + 1);
    ASSERT_NE(cell, nullptr);
    // Cell sizes are whole pixels: 300 / 20 is 15 and 100 / 7 is cut to 14, so the cell at row 1,
    // column 1 starts at (15, 14).
    EXPECT_EQ(cell->GetRect(), wxRect(15, 14, 15, 14));
    ASSERT_NE(cell->GetFont(), nullptr);
    EXPECT_EQ(cell->GetFont()->GetPixelSize().y, 12);

    // Settings read back, defaults without attributes.
    EXPECT_EQ(board->GetRunningTime(), 1000);
    EXPECT_EQ(board->GetDelayList(), 10000);
    // Out-of-range and unreadable values: 7000 rows are held to 64, and "x" counts as 0 columns,
    // which leaves a board with no cells at all.
    Node()->AddAttribute("row", "7000");
    Node()->AddAttribute("col", "x");
    Node()->AddAttribute("running_time", "100");
    board->ApplyNode();
    EXPECT_EQ(board->GetRowCount(), 64);
    EXPECT_EQ(board->GetColumnCount(), 0);
    EXPECT_EQ(board->GetEditor()->GetContainer()->GetCountObjects(), 0);
    EXPECT_EQ(board->GetRunningTime(), 100);
    // With no cells there is nowhere to write, yet the length of the text is still returned and
    // reading gives an empty string.
    EXPECT_EQ(board->MatrixSetText("AB", 0, 0, true), 2);
    EXPECT_EQ(board->MatrixGetText(0, 0, 63, 0), "");
}

TEST_F(VpeDisplayBoardTest, EachRefreshIsOnePaintOfTheWholeRange)
{
    vpeDisplayBoard* board = MakeBoard(wxSize(400, 140));
    vpeEditor* editor = board->GetEditor();
    // The first paint must be over before counting starts, or it would be added to the first
    // case's count.
    ASSERT_TRUE(PumpUntil([editor] { return editor->IsShownOnScreen() && editor->GetDrawCount() > 0; }, 5));
    PumpUntil([] { return true; }, 1);
    // However many cells a refresh or a write asks for, the window paints
    // once, and the cells hold their place and their font (12 pixels in
    // cells of 20 x 20 on 400 x 140 with 7 x 20 cells).
    const struct
    {
        const char* what;
        std::function<void()> refresh;
    } cases[] = {
        {"MatrixRefresh", [board] { board->MatrixRefresh(); }},
        {"MatrixRefreshRow", [board] { board->MatrixRefreshRow(0, 6); }},
        {"MatrixRefreshCol", [board] { board->MatrixRefreshCol(3, 9); }},
        {"RefreshCells", [board] { board->RefreshCells(1, 2, 5, 17); }},
        {"MatrixSetText", [board] { board->MatrixSetText("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 0, 10, true); }},
        {"MatrixSetTextColor", [board] { board->MatrixSetTextColor(*wxRED, 0, 0, 6, 19, true); }},
        {"MatrixSetBkColor", [board] { board->MatrixSetBkColor(*wxBLUE, 2, 0, 3, 19, true); }},
    };
    for (const auto& [what, refresh] : cases)
    {
        const int before = editor->GetDrawCount();
        refresh();
        // Update carries out the pending paint at once, so the difference in the count belongs to
        // this case alone.
        editor->Update();
        EXPECT_EQ(editor->GetDrawCount() - before, 1) << what;
    }
    // Writes without the flag paint nothing.
    const int before = editor->GetDrawCount();
    // Row 2 lies outside the range read at the end of the test, so this write doesn't disturb that
    // check.
    board->MatrixSetText("XYZ", 2, 0, false);
    board->MatrixSetTextColor(*wxGREEN, 0, 0, 0, 19, false);
    editor->Update();
    EXPECT_EQ(editor->GetDrawCount(), before);
    vpeObjectText* cell = CellAt(board, 20 + 19);
    ASSERT_NE(cell, nullptr);
    // Id 39 is row 1, column 19: x is 19 * 20 = 380 and y is 20.
    EXPECT_EQ(cell->GetRect(), wxRect(380, 20, 20, 20));
    EXPECT_EQ(cell->GetFont()->GetPixelSize().y, 18);
    // The read is a rectangle, not running text. A to J filled row 0 from column 10 and K began
    // row 1, so columns 10 to 15 hold ABCDEF in row 0 and UVWXYZ in row 1.
    EXPECT_EQ(board->MatrixGetText(0, 10, 1, 15), "ABCDEFUVWXYZ");
}

TEST_F(VpeDisplayBoardTest, SynchroRowCallsAndFailures)
{
    vpeDisplayBoard* board = MakeBoard();
    EXPECT_TRUE(board->SynchroAll());
    // The whole board goes out in one call with inclusive bounds, 0 to 6, and the script receives
    // them as strings.
    EXPECT_EQ(Calls(), "0,6,string");

    ASSERT_TRUE(console->DoString("function SynchroRow() error('panne') end"));
    const int errors = console->GetErrorCount();
    // An error raised inside the script becomes a false result and one more counted error on the
    // console.
    EXPECT_FALSE(board->SynchroRows(1, 2));
    EXPECT_EQ(console->GetErrorCount(), errors + 1);

    ASSERT_TRUE(console->DoString("SynchroRow = nil"));
    AssertCounter asserts;
    // A missing function is handled apart from a failing one: it raises an assert and returns
    // false.
    EXPECT_FALSE(board->SynchroAll());
    EXPECT_EQ(asserts.Count(), 1);
}

TEST_F(VpeDisplayBoardTest, GoneHostIsNeverCalledAndTheBoardCloses)
{
    // The board deletes itself in this test, so a weak reference is needed to see it go without
    // touching freed memory.
    wxWeakRef<vpeDisplayBoard> board(MakeBoard());
    console.reset();
    // The board still exists at this point but has already dropped its pointer to the destroyed
    // console; it closes only once events are pumped.
    EXPECT_EQ(board->GetConsole(), nullptr);
    EXPECT_FALSE(board->SynchroAll());
    EXPECT_TRUE(PumpUntil([&board] { return !board; }));
}

TEST_F(VpeDisplayBoardTest, ConfigurationStoresRebuildsAndReloads)
{
    // Both attributes are set before the board is made. The value 250 matches no choice of the
    // running_time combo, so the dialog shows "Seconde" and validating stores 1000.
    Node()->AddAttribute("running_time", "250");
    Node()->AddAttribute("mode", "finish");
    vpeDisplayBoard* board = MakeBoard();
    // Written only to show later that the rebuild replaces the cells with blank ones.
    board->MatrixSetText("HELLO", 0, 0, false);
    // Must exist before OpenConfiguration, which doesn't return until the dialog has ended; the
    // lambda runs while it is open.
    ModalAnswer answer([](wxDialog* dialog) {
        auto* config = dynamic_cast<vpeDisplayBoardConfig*>(dialog);
        ASSERT_NE(config, nullptr);
        EXPECT_EQ(dialog->GetTitle(), "Configuration Tableau");
        auto* row = config->GetTemplateObject<wxTextCtrl>("row");
        auto* col = config->GetTemplateObject<wxTextCtrl>("col");
        auto* target = config->GetTemplateObject<wxComboBox>("target");
        auto* mode = config->GetTemplateObject<wxComboBox>("mode");
        auto* running = config->GetTemplateObject<wxComboBox>("running_time");
        auto* option = config->GetTemplateObject<wxComboBox>("option_finish");
        ASSERT_TRUE(row && col && target && mode && running && option);
        EXPECT_EQ(row->GetValue(), "7");
        EXPECT_EQ(col->GetValue(), "20");
        EXPECT_EQ(config->GetTemplateObject<wxTextCtrl>("delay_finish")->GetValue(), "5000");
        EXPECT_EQ(config->GetTemplateObject<wxTextCtrl>("bloc_unit")->GetValue(), "16");
        ASSERT_EQ(target->GetCount(), 2u);
        // The number 12 in the script's table is listed as text.
        EXPECT_EQ(target->GetString(1), "12");
        EXPECT_EQ(mode->GetStringSelection(), wxString::FromUTF8("Arrivée"));
        // Without a stored option_finish, the first entry of the script's list is selected.
        EXPECT_EQ(option->GetSelection(), 0);
        EXPECT_EQ(running->GetStringSelection(), "Seconde");
        // ChangeValue sets the text without sending a text event, unlike SetValue.
        row->ChangeValue("5");
        col->ChangeValue("16");
        target->SetValue("PC-PISTE");
        option->SetSelection(1);
        Validate(dialog);
    });
    EXPECT_EQ(board->OpenConfiguration(), wxID_OK);
    EXPECT_EQ(answer.entered, 1);
    EXPECT_EQ(Node()->GetAttribute("row"), "5");
    EXPECT_EQ(Node()->GetAttribute("col"), "16");
    EXPECT_EQ(Node()->GetAttribute("target"), "PC-PISTE");
    EXPECT_EQ(Node()->GetAttribute("mode"), "finish");
    EXPECT_EQ(Node()->GetAttribute("running_time"), "1000");
    // The node stores the code of the chosen entry, "time", not its label "Temps".
    EXPECT_EQ(Node()->GetAttribute("option_finish"), "time");
    EXPECT_EQ(board->GetRowCount(), 5);
    EXPECT_EQ(board->GetColumnCount(), 16);
    EXPECT_EQ(board->MatrixGetText(0, 0, 0, 4), wxString(' ', 5));
    EXPECT_EQ(board->GetOptionFinish(), "time");
    EXPECT_EQ(SavedSettings(), "5/");
    EXPECT_TRUE(owner->reloads.empty()); // queued after the rebuild, not yet handled
    PumpUntil([this] { return !owner->reloads.empty(); }, 5);
    EXPECT_EQ(owner->reloads, std::vector<luaAppConsole*>{console.get()});
}

TEST_F(VpeDisplayBoardTest, ConfigurationWithoutHostStoresNothing)
{
    vpeDisplayBoard* board = MakeBoard();
    board->SetConsole(nullptr);
    ModalAnswer answer([](wxDialog* dialog) {
        auto* config = dynamic_cast<vpeDisplayBoardConfig*>(dialog);
        ASSERT_NE(config, nullptr);
        EXPECT_FALSE(config->CanStore());
        config->GetTemplateObject<wxTextCtrl>("row")->ChangeValue("3");
        Validate(dialog);
    });
    // With no console the dialog refuses to store, stays modal after the OK command and is
    // cancelled by Validate, so the typed 3 never reaches the node.
    EXPECT_EQ(board->OpenConfiguration(), wxID_CANCEL);
    EXPECT_FALSE(Node()->HasAttribute("row"));
    // Gives a reload that might have been queued the chance to arrive before checking that there
    // is none.
    PumpUntil([] { return true; }, 1);
    EXPECT_TRUE(owner->reloads.empty());
}

TEST_F(VpeDisplayBoardTest, MessageStoredWrittenAndSent)
{
    struct Case
    {
        const char* typed;
        const char* stored;
        const char* row0;
        const char* row1;
    };
    // Line breaks are stored as "|", and an empty line keeps its row. In the last case the first
    // line has 25 letters: row 0 shows A to T, U to Y are cut instead of wrapping, and Z stays on
    // row 1.
    const Case cases[] = {
        {"HELLO\nWORLD", "HELLO|WORLD", "HELLO", "WORLD"},
        {"A\n\nB", "A||B", "A", ""},
        {"ABCDEFGHIJKLMNOPQRSTUVWXY\nZ", "ABCDEFGHIJKLMNOPQRSTUVWXY|Z", "ABCDEFGHIJKLMNOPQRST", "Z"},
    };
    vpeDisplayBoard* board = MakeBoard();
    for (const Case& c : cases)
    {
        // The log is emptied for each case, so that one expected entry means one call for that
        // message.
        ASSERT_TRUE(console->DoString("calls = {}"));
        ModalAnswer answer([&c](wxDialog* dialog) {
            auto* message = dynamic_cast<vpeDisplayBoardMessage*>(dialog);
            ASSERT_NE(message, nullptr);
            EXPECT_EQ(dialog->GetTitle(), "Configuration Message");
            message->GetTemplateObject<wxTextCtrl>("message")->ChangeValue(wxString::FromUTF8(c.typed));
            message->GetTemplateObject<wxColourPickerCtrl>("color1")->SetColour(wxColour(192, 0, 0));
            message->GetTemplateObject<wxColourPickerCtrl>("color2")->SetColour(wxColour(255, 10, 10));
            Validate(dialog);
        });
        EXPECT_EQ(board->OpenMessage(), wxID_OK);
        EXPECT_EQ(Node()->GetAttribute("message"), c.stored);
        EXPECT_EQ(Node()->GetAttribute("mode"), "message");
        // A colour is stored by name when it has one, as 192, 0, 0 does here, and otherwise as
        // "rgb" with its three components.
        EXPECT_EQ(Node()->GetAttribute("color1"), "Red");
        EXPECT_EQ(Node()->GetAttribute("color2"), "rgb 255 10 10");
        // Reading a row returns all 20 cells, so the trailing blanks are trimmed before comparing.
        EXPECT_EQ(board->MatrixGetText(0, 0, 0, 19).Trim(), c.row0);
        EXPECT_EQ(board->MatrixGetText(1, 0, 1, 19).Trim(), c.row1);
        EXPECT_EQ(Calls(), "0,6,string");
        // Nothing stored a row attribute in this test, so the part before the slash is empty.
        EXPECT_EQ(SavedSettings(), wxString("/") + c.stored);
    }

    // A stored message opens as its lines.
    ModalAnswer reopen([](wxDialog* dialog) {
        auto* message = dynamic_cast<vpeDisplayBoardMessage*>(dialog);
        ASSERT_NE(message, nullptr);
        // The text comes from the last case, with "|" turned back into a line break and the
        // letters cut on the board still present.
        EXPECT_EQ(message->GetTemplateObject<wxTextCtrl>("message")->GetValue(), "ABCDEFGHIJKLMNOPQRSTUVWXY\nZ");
        EXPECT_EQ(message->GetTemplateObject<wxColourPickerCtrl>("color3")->GetColour(), wxColour(192, 0, 0));
        dialog->EndModal(wxID_CANCEL);
    });
    EXPECT_EQ(board->OpenMessage(), wxID_CANCEL);
}

TEST_F(VpeDisplayBoardTest, MessageShownByTheScriptReloadsTheDevice)
{
    // Defining this table, even empty, changes what validating does: the message is stored, but
    // the board neither writes its cells nor calls SynchroRow, and asks for a device reload
    // instead.
    ASSERT_TRUE(console->DoString("templateFieldsMsg = {}"));
    vpeDisplayBoard* board = MakeBoard();
    ModalAnswer answer([](wxDialog* dialog) {
        dynamic_cast<vpeDisplayBoardMessage*>(dialog)->GetTemplateObject<wxTextCtrl>("message")->ChangeValue("A");
        Validate(dialog);
    });
    EXPECT_EQ(board->OpenMessage(), wxID_OK);
    EXPECT_EQ(Node()->GetAttribute("message"), "A");
    EXPECT_EQ(board->MatrixGetText(0, 0, 0, 0), " ");
    EXPECT_EQ(Calls(), "");
    // The reload comes through the event queue, so it must be pumped for before it is counted.
    PumpUntil([this] { return !owner->reloads.empty(); }, 5);
    EXPECT_EQ(owner->reloads.size(), 1u);
}
