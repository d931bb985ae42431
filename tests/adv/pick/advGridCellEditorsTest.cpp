// The cell editors driven through a grid over a table: each writes its typed
// value into the cell and the table (times with fractions of a second,
// dates, texts with quotes and accents), sends the cell-changed event only
// for a change, keeps null cells null unless the user set a value, and
// refuses cells of another type.
#include <optional>

#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/timectrl.h>

#include "advComboTable.h"
#include "advContext.h"
#include "advControls.h"
#include "advGrid.h"
#include "advGridCellEditors.h"
#include "advGridTableBase.h"
#include "advTextCtrl.h"
#include "advTextCtrlButton.h"
#include "advTools.h"
#include "pickTestSupport.h"
#include "sqlBase.h"
#include "sqlChrono.h"
#include "sqlDate.h"

namespace
{
// Drives editors in the cells of a grid over a small table and checks what reaches the table. Edit
// is the common path: it moves the cursor to a cell, opens the editor, lets a callback act on it
// and closes it, and only after that is the value in the table. The outcome is read in three
// places: the cells, the changes list filled by the grid's change event, and this counter, raised
// by the assertion hook and set back to zero in SetUp.
int g_reports = 0;

class CellEditorTest : public WidgetTest
{
protected:
    // The values follow the order of the AddColumn calls in SetUp and index both the table and the
    // grid, so the two have to change together.
    enum
    {
        COL_CODE,
        COL_TEMPS,
        COL_DATE,
        COL_NOM
    };

    void SetUp() override
    {
        WidgetTest::SetUp();
        g_reports = 0;
        m_reports.emplace([](const char*) { ++g_reports; });
        codes = MakeCodeTable({{"A", "Alpha"}, {"B", "Beta"}, {"C", "Charlie"}});
        table = std::make_unique<sqlTable>("t");
        table->AddColumnChar("Code", 10);
        table->AddColumnChrono("Temps");
        table->AddColumnDate("Date");
        table->AddColumnChar("Nom", 40);
        table->GetColumn(COL_TEMPS)->SetFormat("%2h:%2m:%2s.%3f");
        // Row 1 gets neither time nor date and serves the null cases.
        for (int r = 0; r < 3; ++r)
            table->AddRow();
        table->SetCell(COL_CODE, 0, "B");
        // Times are counted in milliseconds: 10 x 3,600,000 + 500.
        table->SetCellInt(COL_TEMPS, 0, 36000500); // 10:00:00.500
        table->GetCellDate(COL_DATE, 0)->Set(2026, 12, 16);
        table->SetCell(COL_NOM, 0, wxString::FromUTF8("Zoé"));
        table->SetCellInt(COL_TEMPS, 2, 90000250); // 25:00:00.250
        frame->Show();
        advContext record;
        record.SetParent(frame).SetSize(wxSize(560, 300)).SetSqlTable(table.get());
        grid = new advGrid(record);
        grid->Synchronize();
        // The event's string is the cell's former text, so changes lists old values, not new ones.
        // Skip passes the event on to other handlers.
        grid->Bind(wxEVT_GRID_CELL_CHANGED, [this](wxGridEvent& e) {
            changes.push_back(e.GetString());
            e.Skip();
        });
    }

    void TearDown() override
    {
        m_reports.reset();
        WidgetTest::TearDown();
    }

    // Opens the cell's editor, lets `act` work on it, closes it (saving).
    template <class Editor>
    void Edit(int row, int col, const std::function<void(Editor&)>& act)
    {
        grid->SetGridCursor(row, col);
        grid->EnableCellEditControl();
        ASSERT_TRUE(grid->IsCellEditControlEnabled());
        // GetCellEditor hands back a counted reference, which DecRef gives up below. An editor of
        // the wrong type fails the test, yet the cell is still closed.
        wxGridCellEditor* editor = grid->GetCellEditor(row, col);
        auto* typed = dynamic_cast<Editor*>(editor);
        EXPECT_NE(typed, nullptr);
        if (typed)
            act(*typed);
        editor->DecRef();
        // Closing saves the value into the table and sends the change event, so checks on either
        // belong after Edit returns.
        grid->DisableCellEditControl();
    }

    // SetValue alone sends no event, so the one a user's pick would cause is sent by hand.
    static void TouchDate(wxDatePickerCtrl* picker, const wxDateTime& date)
    {
        picker->SetValue(date);
        wxDateEvent event(picker, date, wxEVT_DATE_CHANGED);
        picker->GetEventHandler()->ProcessEvent(event);
    }

    // The picker is given hours, minutes and seconds only, so a cell's milliseconds and whole days
    // do not pass through it.
    static void TouchTime(wxTimePickerCtrl* picker, int h, int m, int s)
    {
        picker->SetTime(h, m, s);
        wxDateEvent event(picker, picker->GetValue(), wxEVT_TIME_CHANGED);
        picker->GetEventHandler()->ProcessEvent(event);
    }

    std::unique_ptr<sqlTable> codes;
    std::unique_ptr<sqlTable> table;
    advGrid* grid = nullptr;
    std::vector<wxString> changes;

private:
    // Held in an optional so that SetUp can install the hook after the base class is ready and
    // TearDown can remove it before the base class cleans up.
    std::optional<advTools::AssertHook::Scope> m_reports;
};

wxKeyEvent Key(int code)
{
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = code;
    event.m_uniChar = static_cast<wxChar>(code);
    return event;
}
} // namespace

TEST_F(CellEditorTest, ComboShowsOneColumnAndStoresAnother)
{
    advContext record;
    // Code is what the cell stores and Libelle what the combo shows: a cell holding B opens as
    // Beta.
    record.SetSqlTable(codes.get()).SetColumn("Code").SetColumnLabel("Libelle").SetVisibleColumns("Code, Libelle");
    grid->SetColAttr("Code", [&] {
        auto* attr = new wxGridCellAttr();
        attr->SetEditor(new advGridCellComboEditor(record));
        return attr;
    }());
    // The cases run in order on one cell, and changes is the running total: Alpha brings it to 1,
    // C to 2, and the refused text leaves both the C and the 2 in place.
    struct Case
    {
        const char* typed;
        const char* stored;
        size_t changes;
    } cases[] = {
        {"Beta", "B", 0},    // untouched
        {"Alpha", "A", 1},   // a display text
        {"C", "C", 2},       // the value a choice from the list writes
        {"Nothing", "C", 2}, // names no row: refused, the cell keeps its value
    };
    for (const Case& c : cases)
    {
        wxString opened;
        Edit<advGridCellComboEditor>(0, COL_CODE, [&](advGridCellComboEditor& editor) {
            opened = editor.GetValue();
            editor.GetCombo()->SetValue(c.typed);
        });
        EXPECT_EQ(table->GetCell(COL_CODE, 0), c.stored) << c.typed;
        EXPECT_EQ(changes.size(), c.changes) << c.typed;
        if (std::string(c.typed) == "Beta")
        {
            EXPECT_EQ(opened, "Beta");
        }
    }
    EXPECT_EQ(table->GetRowState(0), 3);
    // A cell whose value is no row opens empty.
    table->SetCell(COL_CODE, 1, "Z");
    Edit<advGridCellComboEditor>(1, COL_CODE, [](advGridCellComboEditor& editor) { EXPECT_EQ(editor.GetValue(), ""); });
    // Opening and closing leaves the unknown value alone; the empty text shown is not written over
    // it.
    EXPECT_EQ(table->GetCell(COL_CODE, 1), "Z");
}

TEST_F(CellEditorTest, ComboWithoutDisplayColumnKeepsTextAsTyped)
{
    advContext record;
    // With no label column the text itself is the value, and a text found in no row of the list is
    // stored as it stands.
    record.SetSqlTable(codes.get()).SetColumn("Libelle").SetMaxLength(30);
    grid->SetCellEditor(0, COL_NOM, new advGridCellComboEditor(record));
    const wxString typed = wxString::FromUTF8("L'Éléphant \"rouge\"");
    Edit<advGridCellComboEditor>(0, COL_NOM, [&](advGridCellComboEditor& editor) {
        EXPECT_EQ(editor.GetValue(), wxString::FromUTF8("Zoé"));
        editor.GetCombo()->SetValue(typed);
    });
    EXPECT_EQ(table->GetCell(COL_NOM, 0), typed);
    EXPECT_EQ(changes, std::vector<wxString>{wxString::FromUTF8("Zoé")});
}

TEST_F(CellEditorTest, DateEditorWritesTheTypedDate)
{
    grid->SetColAttr("Date", [] {
        auto* attr = new wxGridCellAttr();
        attr->SetEditor(new advGridCellDateEditor());
        return attr;
    }());
    // Untouched: no change.
    Edit<advGridCellDateEditor>(0, COL_DATE, [](advGridCellDateEditor& editor) {
        EXPECT_EQ(editor.GetPicker()->GetValue(), wxDateTime(16, wxDateTime::Dec, 2026));
    });
    EXPECT_TRUE(changes.empty());
    Edit<advGridCellDateEditor>(0, COL_DATE, [](advGridCellDateEditor& editor) {
        TouchDate(editor.GetPicker(), wxDateTime(2, wxDateTime::Jan, 2027));
    });
    const sqlDate* date = table->GetCellDate(COL_DATE, 0);
    // Packs the date into one number: 2027 x 10000 + 1 x 100 + 2. sqlDate counts months from 1,
    // while wxDateTime::Jan is 0.
    EXPECT_EQ(date->GetYear() * 10000 + date->GetMonth() * 100 + date->GetDay(), 20270102);
    EXPECT_EQ(changes.size(), 1u);

    // A null date stays null unless a date is picked.
    Edit<advGridCellDateEditor>(1, COL_DATE, [](advGridCellDateEditor&) {});
    EXPECT_TRUE(table->IsCellNull(COL_DATE, 1));
    Edit<advGridCellDateEditor>(1, COL_DATE, [](advGridCellDateEditor& editor) {
        TouchDate(editor.GetPicker(), wxDateTime(29, wxDateTime::Feb, 2028));
    });
    EXPECT_FALSE(table->IsCellNull(COL_DATE, 1));
    EXPECT_EQ(table->GetCell(COL_DATE, 1), "29/02/2028");
    EXPECT_EQ(changes.size(), 2u);
    EXPECT_EQ(g_reports, 0);
}

TEST_F(CellEditorTest, DateCellsOfNewGridsUseTheProgramsEditorOnceRegistered)
{
    // Names the kind of editor a date cell gets. Both casts are made before DecRef, which may free
    // the editor, and the program's own type is asked first.
    const auto dateEditorOf = [](advGrid* g) {
        wxGridCellEditor* editor = g->GetCellEditor(0, COL_DATE);
        const bool ours = dynamic_cast<advGridCellDateEditor*>(editor) != nullptr;
        const bool builtIn = dynamic_cast<wxGridCellDateEditor*>(editor) != nullptr;
        editor->DecRef();
        return ours ? "ours" : builtIn ? "built-in" : "other";
    };
    // The program installs its editor at start-up: it comes back however
    // the case ends.
    advGrid::TypeEditorHook::Scope builtIn("advDate", {});
    advContext record;
    record.SetParent(frame).SetSize(wxSize(560, 300)).SetSqlTable(table.get());
    // Edit works through the member, so it has to point at the new grid. SetUp bound the change
    // event to the first grid only, so this case looks at the table instead of changes.
    grid = new advGrid(record);
    grid->Synchronize();
    EXPECT_STREQ(dateEditorOf(grid), "built-in");

    advGridCellDateEditor::RegisterForGrids();
    EXPECT_STREQ(dateEditorOf(grid), "built-in"); // grids made before keep theirs
    grid = new advGrid(record);
    grid->Synchronize();
    EXPECT_STREQ(dateEditorOf(grid), "ours");
    // Each cell gets the type's one editor; it writes the typed date.
    Edit<advGridCellDateEditor>(1, COL_DATE, [](advGridCellDateEditor& editor) {
        TouchDate(editor.GetPicker(), wxDateTime(29, wxDateTime::Feb, 2028));
    });
    EXPECT_EQ(table->GetCell(COL_DATE, 1), "29/02/2028");
    EXPECT_EQ(g_reports, 0);

    // Registering nothing under the name withdraws the editor: the next grid is back to the
    // built-in one.
    advGrid::SetTypeEditor("advDate", {});
    grid = new advGrid(record);
    grid->Synchronize();
    EXPECT_STREQ(dateEditorOf(grid), "built-in");
}

TEST_F(CellEditorTest, TimeEditorKeepsFractionsAndNull)
{
    grid->SetColAttr("Temps", [] {
        auto* attr = new wxGridCellAttr();
        attr->SetEditor(new advGridCellTimeEditor());
        return attr;
    }());
    // The cases build on each other. 36005500 is 36000500 plus five seconds. The picker stands at
    // 1:00:00 for 25:00:00.250, so setting 1:00:01 adds one second and gives 90001250. A stored -1
    // means null, being the default that GetCellInt is given.
    struct Case
    {
        int row;
        int h, m, s; // -1: untouched
        int32_t stored;
    } cases[] = {
        {0, -1, 0, 0, 36000500}, // untouched: 10:00:00.500 stays
        {0, 10, 0, 0, 36000500}, // set to what it showed: no change
        {0, 10, 0, 5, 36005500}, // changed: the fraction stays
        {2, 1, 0, 1, 90001250},  // beyond a day: the day stays
        {1, -1, 0, 0, -1},       // null untouched: null
        {1, 0, 0, 0, 0},         // null, midnight set by the user
    };
    size_t expected = 0;
    for (const Case& c : cases)
    {
        const int32_t before = table->GetCellInt(COL_TEMPS, c.row, -1);
        Edit<advGridCellTimeEditor>(c.row, COL_TEMPS, [&](advGridCellTimeEditor& editor) {
            if (c.h >= 0)
                TouchTime(editor.GetPicker(), c.h, c.m, c.s);
        });
        EXPECT_EQ(table->GetCellInt(COL_TEMPS, c.row, -1), c.stored) << c.row << " " << c.h << ":" << c.m << ":" << c.s;
        EXPECT_EQ(table->IsCellNull(COL_TEMPS, c.row), c.stored == -1);
        // Adds 1 when the value is expected to move. Null to midnight counts, as -1 differs from
        // 0, so the total ends at 3.
        expected += before != c.stored;
        EXPECT_EQ(changes.size(), expected);
    }
    EXPECT_EQ(table->GetCell(COL_TEMPS, 0), "10:00:05.500");
}

TEST_F(CellEditorTest, DateOrTimeEditorOnAnotherTypeEditsNothing)
{
    grid->SetCellEditor(0, COL_NOM, new advGridCellDateEditor());
    grid->SetCellEditor(0, COL_CODE, new advGridCellTimeEditor());
    // Even with a value picked by the user, closing must leave the text cell as it was.
    Edit<advGridCellDateEditor>(0, COL_NOM, [](advGridCellDateEditor& editor) {
        TouchDate(editor.GetPicker(), wxDateTime(2, wxDateTime::Jan, 2027));
    });
    Edit<advGridCellTimeEditor>(0, COL_CODE,
                                [](advGridCellTimeEditor& editor) { TouchTime(editor.GetPicker(), 1, 2, 3); });
    EXPECT_GE(g_reports, 2);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(table->GetCell(COL_NOM, 0), wxString::FromUTF8("Zoé"));
    EXPECT_EQ(table->GetCell(COL_CODE, 0), "B");
}

TEST_F(CellEditorTest, PickerKeysAndReset)
{
    advGridCellDateEditor date;
    advGridCellTimeEditor time;
    for (wxGridCellEditor* editor : {static_cast<wxGridCellEditor*>(&date), static_cast<wxGridCellEditor*>(&time)})
    {
        wxKeyEvent a = Key('a'), five = Key('5'), dot = Key('.');
        EXPECT_FALSE(editor->IsAcceptedKey(a));
        EXPECT_TRUE(editor->IsAcceptedKey(five));
        EXPECT_TRUE(editor->IsAcceptedKey(dot));
    }
    time.Create(frame, wxID_ANY, new wxEvtHandler());
    // Reset runs here with no cell opened before, so there is no former value to return to: the
    // time falls to midnight and the date to today.
    time.Reset();
    // Starting at -1 makes an unwritten value show: all three left alone would give -10101, not 0.
    int h = -1, m = -1, s = -1;
    time.GetPicker()->GetTime(&h, &m, &s);
    EXPECT_EQ(h * 10000 + m * 100 + s, 0);
    EXPECT_EQ(time.GetTime().GetLong(), 0);
    date.Create(frame, wxID_ANY, new wxEvtHandler());
    date.Reset();
    EXPECT_EQ(date.GetPicker()->GetValue(), wxDateTime::Today());
}

TEST_F(CellEditorTest, TextButtonEditorWritesTextAndPicks)
{
    grid->SetCellEditor(0, COL_NOM, new advGridCellTextCtrlButtonEditor(2, codes.get(), "Code", "", ""));
    const wxString typed = wxString::FromUTF8("D'Artagnan « \"Ça\" »");
    Edit<advGridCellTextCtrlButtonEditor>(0, COL_NOM, [&](advGridCellTextCtrlButtonEditor& editor) {
        EXPECT_EQ(editor.GetValue(), wxString::FromUTF8("Zoé"));
        EXPECT_EQ(editor.GetTextCtrlButton()->GetSelectionTitle(), "Filtrage Code");
        // ChangeValue sends no text event, so the new text must be picked up when the editor
        // closes.
        editor.GetTextCtrlButton()->GetTextCtrl()->ChangeValue(typed);
    });
    EXPECT_EQ(table->GetCell(COL_NOM, 0), typed);
    EXPECT_EQ(changes.size(), 1u);

    // The list's choice becomes the cell.
    Edit<advGridCellTextCtrlButtonEditor>(0, COL_NOM, [&](advGridCellTextCtrlButtonEditor& editor) {
        // Has to exist before the button is pressed: ProcessEvent returns only after the list
        // dialog has closed.
        ModalAnswer answer([](wxDialog* d) {
            SendCommand(d, wxID_YESTOALL);
            SendCommand(d, wxID_OK);
        });
        advButton* button = editor.GetTextCtrlButton()->GetButton();
        wxCommandEvent press(wxEVT_BUTTON, button->GetId());
        press.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(press);
    });
    EXPECT_EQ(table->GetCell(COL_NOM, 0), "A,B,C");
}

TEST_F(CellEditorTest, StartingKeyEditsTheText)
{
    advTextCtrl text(advContext().SetParent(frame).SetValue("ab"));
    struct Case
    {
        int key;
        const char* after;
    } cases[] = {{WXK_BACK, "a"}, {WXK_DELETE, ""}, {'x', "x"}, {WXK_BACK, ""}};
    // One control goes through all cases, each starting from the text the last one left: ab, a,
    // empty, x, empty. With the caret at the end an ordinary delete would remove nothing, but here
    // the key is expected to clear the whole text.
    for (const Case& c : cases)
    {
        text.SetInsertionPointEnd();
        wxKeyEvent event = Key(c.key);
        advApplyStartingKey(event, text);
        EXPECT_EQ(text.GetValue(), c.after) << c.key;
    }
}

TEST_F(CellEditorTest, ChoiceEditorListsAColumn)
{
    sqlBase base;
    auto* categories = new sqlTable("categories");
    categories->AddColumnChar("Code", 10);
    for (const char* code : {"U16", "Senior, Dame", "Vétéran"})
        categories->SetCell(0, categories->AddRow(), wxString::FromUTF8(code));
    ASSERT_TRUE(base.AddTable(categories));
    const wxArrayString choices = advGridCellChoiceEditor::LoadChoices(&base, "categories", "Code");
    ASSERT_EQ(choices.size(), 3u);
    EXPECT_EQ(choices[1], "Senior, Dame"); // a comma stays inside its choice
    EXPECT_EQ(choices[2], wxString::FromUTF8("Vétéran"));
    EXPECT_EQ(g_reports, 0);
    EXPECT_TRUE(advGridCellChoiceEditor::LoadChoices(&base, "absent", "Code").empty());
    // The good load above made no report, so this one comes from the missing table.
    EXPECT_EQ(g_reports, 1);
    grid->SetCellEditor(0, COL_NOM, new advGridCellChoiceEditor(&base, "categories", "Code"));
    Edit<advGridCellChoiceEditor>(0, COL_NOM, [](advGridCellChoiceEditor& editor) {
        auto* choice = dynamic_cast<wxComboBox*>(editor.GetControl());
        ASSERT_NE(choice, nullptr);
        EXPECT_EQ(choice->GetCount(), 3u);
        choice->SetSelection(2);
    });
    EXPECT_EQ(table->GetCell(COL_NOM, 0), wxString::FromUTF8("Vétéran"));
}
