// The message grid and panel through their model: rows and their types,
// styling of each line type, the line cap, progression, the cancel tool,
// lines posted from a worker thread, the error line popping a hidden pane,
// and creation from the construction kind.
#include <memory>
#include <thread>

#include <wx/aui/framemanager.h>
#include <wx/frame.h>
#include <wx/toolbar.h>

#include <gtest/gtest.h>

#include "advAuiFrame.h"
#include "advContext.h"
#include "advGridMessage.h"
#include "advGridTableBase.h"
#include "advPanelMessage.h"
#include "myLibraries.h"
#include "sqlTable.h"
#include "testGuiPump.h"
#include "testSupport.h"

namespace
{
// A hidden top window that the tests' sinks live in.
class SinkTest : public ::testing::Test
{
protected:
    // The frame is never shown. It owns the grids and panels made below, so the cases need not
    // delete them.
    void SetUp() override { frame = new wxFrame(nullptr, wxID_ANY, "t", wxDefaultPosition, wxSize(600, 400)); }
    // A top window's Destroy() only marks it for deletion, so the loop is run once more to let it
    // and its children really go before the next case.
    void TearDown() override { frame->Destroy(); PumpUntil([] { return true; }, 1); }

    advGridMessage* NewGrid(sqlTable* table = nullptr)
    {
        // Without a table the grid works on one of its own. A table that is passed in stays the
        // caller's and must outlive the grid.
        advContext context;
        context.SetParent(frame).SetSqlTable(table);
        return new advGridMessage(context);
    }
    advPanelMessage* NewPanel(long extra = 0, wxWindow* parent = nullptr)
    {
        advContext context;
        context.SetParent(parent ? parent : frame).SetStyleEx(extra);
        return new advPanelMessage(context);
    }
    static int TypeOf(advGridMessage* grid, int row)
    {
        // The type is read from the table by column name because the grid does not show that
        // column, so no cell of the grid holds it.
        return grid->GetTableBase()->GetCellShortByName("Type", row, -1);
    }
    static wxString TextOf(advGridMessage* grid, int row) { return grid->GetTableBase()->GetCellByName("Text", row); }

    wxFrame* frame = nullptr;
};

wxArrayString Lines(int count, const char* prefix)
{
    // The numbers run from 0 to count - 1, so the text of a row tells how many lines were dropped
    // before it.
    wxArrayString lines;
    for (int i = 0; i < count; ++i)
        lines.Add(wxString::Format("%s%d", prefix, i));
    return lines;
}
} // namespace

TEST_F(SinkTest, LineSplitsOnLineFeedsAndDropsCarriageReturns)
{
    advGridMessage* grid = NewGrid();
    EXPECT_EQ(grid->GetNumberCols(), 1); // "Type" stays hidden
    // One CR LF pair must give two rows, not three, with no carriage return left in "a". Both rows
    // take the type of the whole text.
    grid->AddLine("a\r\nb", advMESSAGE_ERROR);
    ASSERT_EQ(grid->GetNumberRows(), 2);
    for (int row = 0; row < 2; ++row)
    {
        EXPECT_EQ(TypeOf(grid, row), advMESSAGE_ERROR);
        EXPECT_EQ(grid->GetRowSize(row), 32);
    }
    EXPECT_EQ(TextOf(grid, 0), "a");
    EXPECT_EQ(TextOf(grid, 1), "b");
    // The cursor follows the newest line.
    EXPECT_EQ(grid->GetGridCursorRow(), 1);

    // An empty text is still a line: it adds a row, and GetLastLine returns true for it, because
    // the result tells whether there is a row and not whether it has text.
    grid->AddLine("", advMESSAGE_WARNING);
    ASSERT_EQ(grid->GetNumberRows(), 3);
    EXPECT_EQ(TextOf(grid, 2), "");
    EXPECT_EQ(grid->GetRowSize(2), 16);
    wxString text;
    int type = 0;
    EXPECT_TRUE(grid->GetLastLine(text, type));
    EXPECT_EQ(type, advMESSAGE_WARNING);
}

TEST_F(SinkTest, EachTypeHasItsStyle)
{
    struct Case
    {
        // Zero points marks a type without a style: no icon is expected, and the font is not
        // checked.
        int type;
        wxColour text, background;
        int points, margin;
    };
    const wxColour white(255, 255, 255);
    // Each margin is the icon's height plus 2: 32 gives 34, and 16 gives 18 for the warning. The
    // last row uses a number that has no style of its own and must look like a plain line.
    const Case cases[] = {{advMESSAGE_INFO, {0, 0, 200}, white, 14, 34},
                          {advMESSAGE_SUCCESS, white, {0, 200, 0}, 14, 34},
                          {advMESSAGE_WARNING, {255, 64, 0}, white, 12, 18},
                          {advMESSAGE_ERROR, {200, 0, 0}, white, 14, 34},
                          {advMESSAGE_PLAIN, *wxBLACK, *wxWHITE, 0, 0},
                          {9, *wxBLACK, *wxWHITE, 0, 0}};
    advGridMessage* grid = NewGrid();
    for (const Case& c : cases)
    {
        grid->AddLine("line", c.type);
        const int row = grid->GetNumberRows() - 1;
        wxGridCellAttr* attr = grid->GetOrCreateCellAttr(row, 0);
        advGridCellContext* context = grid->PrepareCellContext(row, 0, attr, false);
        // GetOrCreateCellAttr hands over a reference that must be given back. This is done before
        // the checks, since a failed ASSERT leaves the function at once.
        attr->DecRef();
        SCOPED_TRACE(c.type);
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(context->textColor, c.text);
        EXPECT_EQ(context->bkColorStart, c.background);
        // No end colour means a flat background, not a gradient.
        EXPECT_FALSE(context->bkColorEnd.IsOk());
        EXPECT_EQ(context->marginLeft, c.margin);
        EXPECT_EQ(context->bitmaps.GetCount(), c.points ? 1 : 0);
        if (c.points)
        {
            EXPECT_EQ(context->font.GetPointSize(), c.points);
            EXPECT_EQ(context->font.GetWeight(), wxFONTWEIGHT_BOLD);
            EXPECT_EQ(grid->IconOf(c.type).GetHeight(), c.type == advMESSAGE_WARNING ? 16 : 32);
        }
    }
    // A selected line keeps the selection's colours.
    wxGridCellAttr* attr = grid->GetOrCreateCellAttr(0, 0);
    advGridCellContext* selected = grid->PrepareCellContext(0, 0, attr, true);
    attr->DecRef();
    // Row 0 is the information line, white when not selected. Any other colour shows that the
    // line's style did not paint over the selection.
    EXPECT_NE(selected->bkColorStart, wxColour(255, 255, 255));
}

TEST_F(SinkTest, LinesAreCappedWithoutReloading)
{
    advGridMessage* grid = NewGrid();
    // Fills the grid exactly to the cap, which must not drop anything yet.
    grid->AddLines(Lines(advGridMessage::MAX_LINES, "l"));
    ASSERT_EQ(grid->GetNumberRows(), advGridMessage::MAX_LINES);
    EXPECT_EQ(TypeOf(grid, 0), advMESSAGE_PLAIN);

    grid->AddLine("last", advMESSAGE_INFO);
    EXPECT_EQ(grid->GetNumberRows(), advGridMessage::MAX_LINES);
    // The grid keeps its own row count beside the table's. Removing the oldest line has to change
    // both, or the grid would ask for rows that no longer exist.
    EXPECT_EQ(grid->GetMessageTable()->GetNbRows(), advGridMessage::MAX_LINES);
    EXPECT_EQ(TextOf(grid, 0), "l1");
    EXPECT_EQ(TextOf(grid, advGridMessage::MAX_LINES - 1), "last");

    grid->AddLines(Lines(10, "m"));
    EXPECT_EQ(grid->GetNumberRows(), advGridMessage::MAX_LINES);
    EXPECT_EQ(TextOf(grid, advGridMessage::MAX_LINES - 1), "m9");
    // One line too many removed l0, and ten more remove l1 to l10, so l11 is now the oldest.
    EXPECT_EQ(TextOf(grid, 0), "l11");
}

TEST_F(SinkTest, ProgressionRewritesTheLastRow)
{
    advGridMessage* grid = NewGrid();
    EXPECT_TRUE(grid->GetProgression().empty());
    // Both start with values that cannot be right, to prove that a call on an empty grid resets
    // them as well as returning false.
    wxString text = "x";
    int type = 5;
    EXPECT_FALSE(grid->GetLastLine(text, type));
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(type, 0);

    // With no row to rewrite, the first progression adds one. Later ones replace its text.
    grid->SetProgression("10 %");
    ASSERT_EQ(grid->GetNumberRows(), 1);
    EXPECT_EQ(grid->GetProgression(), "10 %");
    grid->SetProgression("20 %");
    ASSERT_EQ(grid->GetNumberRows(), 1);
    EXPECT_EQ(grid->GetProgression(), "20 %");

    grid->AddLineWarning("w");
    // The progression takes over whatever row is last, here a warning: the text changes, the type
    // stays.
    grid->SetProgression("w2");
    EXPECT_EQ(grid->GetNumberRows(), 2);
    EXPECT_EQ(TypeOf(grid, 1), advMESSAGE_WARNING);
    EXPECT_EQ(TextOf(grid, 1), "w2");

    grid->SetCancelled(true);
    // Clear also lifts the cancellation, so a new job does not start out cancelled.
    grid->Clear();
    EXPECT_EQ(grid->GetNumberRows(), 0);
    EXPECT_TRUE(grid->IsRunning());
}

TEST_F(SinkTest, GridOverAGivenTableKeepsIt)
{
    auto table = std::make_unique<sqlTable>("lines");
    // The table comes without a "Type" column. The grid adds the missing one itself, as checked
    // below.
    table->AddColumnChar("Text", 1);
    {
        advGridMessage* grid = NewGrid(table.get());
        grid->AddLineInfo("kept");
        EXPECT_GE(table->GetIndexColumn("Type"), 0);
        grid->Destroy();
    }
    // The table is read after the grid is gone: its rows must survive, and the unique_ptr must
    // remain its only owner.
    PumpUntil([] { return true; }, 1);
    ASSERT_EQ(table->GetNbRows(), 1);
    EXPECT_EQ(table->GetCellByName("Text", 0), "kept");
}

TEST_F(SinkTest, CancelToolFlipsIsRunning)
{
    advPanelMessage* panel = NewPanel();
    wxToolBar* tools = panel->GetToolBar();
    ASSERT_NE(tools, nullptr);
    EXPECT_FALSE(tools->GetToolEnabled(wxID_CANCEL));
    // Declaring the job not cancelled is what enables the tool. Before that there is nothing to
    // cancel, and it is grey.
    panel->SetCancelled(false);
    EXPECT_TRUE(tools->GetToolEnabled(wxID_CANCEL));
    EXPECT_TRUE(panel->IsRunning());

    // Sent through the panel's event handler, this takes the path of a click on the tool.
    wxCommandEvent cancel(wxEVT_MENU, wxID_CANCEL);
    panel->GetEventHandler()->ProcessEvent(cancel);
    EXPECT_FALSE(panel->IsRunning());
    EXPECT_FALSE(tools->GetToolEnabled(wxID_CANCEL));

    panel->Clear();
    EXPECT_TRUE(panel->IsRunning());

    advPanelMessage* bare = NewPanel(advPanelMessage::STYLE_NO_TOOLBAR);
    EXPECT_EQ(bare->GetToolBar(), nullptr);
    // The same call must work with no tool to enable or disable, and the panel and its grid must
    // agree on the state.
    bare->SetCancelled(true);
    EXPECT_FALSE(bare->IsRunning());
    EXPECT_FALSE(bare->GetGrid()->IsRunning());
}

TEST_F(SinkTest, WorkerLinesArriveInOrder)
{
    advPanelMessage* panel = NewPanel();
    constexpr int kLines = 300;
    std::thread worker([panel] {
        for (int i = 0; i < kLines; ++i)
            panel->AddLine(wxString::Format("w%d", i), i % 5);
        // The progression replaces the last line, w299, so the row count stays at 300 and "fin"
        // marks the end of everything the worker sent.
        panel->SetProgression("fin");
    });
    advGridMessage* grid = panel->GetGrid();
    const bool done = PumpUntil([&] { return grid->GetNumberRows() == kLines && grid->GetProgression() == "fin"; });
    // The join comes before the ASSERT: leaving the function with the thread still joinable would
    // end the whole program. The loop below stops one row early because the last now reads "fin".
    worker.join();
    ASSERT_TRUE(done);
    for (int i = 0; i < kLines - 1; ++i)
    {
        ASSERT_EQ(TextOf(grid, i), wxString::Format("w%d", i));
        ASSERT_EQ(TypeOf(grid, i), i % 5);
    }
}

TEST_F(SinkTest, ErrorPopsTheHiddenPane)
{
    auto* main = new advAuiFrame(nullptr, wxID_ANY, "m", wxDefaultPosition, wxSize(600, 400));
    advPanelMessage* panel = NewPanel(0, main);
    wxAuiManager* manager = main->GetAuiManager();
    // The pane's name matters: under it the frame finds the panel as its message sink.
    manager->AddPane(panel, wxAuiPaneInfo().Name(advAuiManager::MESSAGE_PANE).Bottom().Hide());
    manager->Update();
    EXPECT_EQ(main->GetMessageSink(false), panel);

    panel->AddLineWarning("w");
    // A warning must leave a hidden pane alone. Only the error that follows brings it up.
    EXPECT_FALSE(manager->GetPane(panel).IsShown());
    panel->AddLineError("e");
    EXPECT_TRUE(manager->GetPane(panel).IsShown());

    // Show through the sink hides and shows the pane, from any thread.
    static_cast<advMessage*>(panel)->Show(false);
    EXPECT_FALSE(manager->GetPane(panel).IsShown());
    // The worker is joined before the loop runs again, so SafeShow must not wait for the main
    // thread. The pane appears only once the loop is pumped.
    std::thread worker([panel] { advMessage::SafeShow(panel, true); });
    worker.join();
    EXPECT_TRUE(PumpUntil([&] { return manager->GetPane(panel).IsShown(); }));

    wxCommandEvent close(wxEVT_MENU, wxID_CLOSE);
    panel->GetEventHandler()->ProcessEvent(close);
    EXPECT_FALSE(manager->GetPane(panel).IsShown());
    // The fixture destroys only its own frame, so this one is destroyed here.
    main->Destroy();
    PumpUntil([] { return true; }, 1);
}

TEST_F(SinkTest, CreatedFromTheConstructionKind)
{
    // The library has to be installed first, so that its kinds are known to NewByKind.
    myLibraries::Install({"adv_message"});
    wxObject* object = advContext::NewByKind("gridmessage");
    ASSERT_NE(object, nullptr);
    auto* grid = wxDynamicCast(object, advGridMessage);
    ASSERT_NE(grid, nullptr);
    advContext context;
    context.SetParent(frame);
    // An object made from its kind is not a window yet. CreateWindow gives it its parent, and only
    // then can it take lines.
    ASSERT_TRUE(context.CreateWindow(grid));
    grid->AddLineSuccess("ok");
    EXPECT_EQ(grid->GetNumberRows(), 1);

    // Here the object comes from the wxWidgets class registry by class name, and goes through the
    // same two steps.
    auto* panel = wxDynamicCast(wxCreateDynamicObject("advPanelMessage"), advPanelMessage);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(context.CreateWindow(panel));
    ASSERT_NE(panel->GetGrid(), nullptr);
}
