// The combo over a table: its model (selection, texts, the pop-up's private
// sorted view, sizes) and one showing of its pop-up.
#include <cstring>
#include <memory>

#include <wx/image.h>
#include <wx/textctrl.h>

#include "advComboTable.h"
#include "advValidator.h"
#include "myLibraries.h"
#include "sqlData.h"
#include "sqlTable.h"
#include "testGuiPump.h"
#include "testX11.h"
#include "widgetTestSupport.h"

namespace
{
// Rows "Club n" with bibs counting down, so that sorting either column reorders.
std::unique_ptr<sqlTable> MakeClubs(int rows)
{
    auto table = std::make_unique<sqlTable>("clubs");
    table->AddColumnChar("Nom", 20);
    table->AddColumnLong("Dossard");
    table->AddColumnChar("Ville", 10);
    for (int i = 0; i < rows; ++i)
    {
        const int row = table->AddRow();
        table->SetCellByName("Nom", row, wxString::Format("Club %05d", i));
        table->SetCellIntByName("Dossard", row, rows - i);
        table->SetCellByName("Ville", row, i % 2 ? "Annecy" : "Briançon");
    }
    return table;
}

struct EventCounter
{
    int selections = 0;
    int lastRow = -2;
    int texts = 0;
    void Attach(advComboTable& combo)
    {
        combo.Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& event) {
            ++selections;
            lastRow = event.GetInt();
        });
        combo.Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
            ++texts;
            event.Skip();
        });
    }
};
} // namespace

class advComboTableTest : public WidgetTest
{
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        myLibraries::Install({"adv_gui"});
    }

    advComboTable* MakeCombo(sqlTable* table, const wxString& visible = "Nom, Dossard")
    {
        advContext context;
        context.SetParent(frame).SetSqlTable(table).SetColumn("Nom").SetVisibleColumns(visible);
        wxObject* object = advContext::NewByKind("combotable");
        EXPECT_NE(object, nullptr);
        auto* combo = wxDynamicCast(object, advComboTable);
        EXPECT_TRUE(context.CreateWindow(combo));
        return combo;
    }
};

TEST_F(advComboTableTest, CreatedByKindOverTwoThousandRows)
{
    auto table = MakeClubs(2000);
    advComboTable* combo = MakeCombo(table.get());
    EXPECT_EQ(combo->GetName(), "advComboTable");
    EXPECT_TRUE(combo->HasFlag(wxTE_PROCESS_ENTER));
    advListViewComboPopup* list = combo->GetListPopup();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(combo->GetTable(), table.get());
    EXPECT_EQ(combo->GetValueColumn(), "Nom");
    EXPECT_EQ(list->GetItemCount(), 2000);
    ASSERT_EQ(list->GetColumnCount(), 2);
    wxListItem column;
    column.SetMask(wxLIST_MASK_FORMAT);
    list->GetColumn(1, column);
    EXPECT_EQ(column.GetAlign(), wxLIST_FORMAT_RIGHT);
    const int c = list->GetCharWidth();
    EXPECT_EQ(list->GetColumnWidth(0), 20 * (c + 1) + 2 * c + 16);

    // Rows added by the owner show after RefreshList.
    table->SetCellByName("Nom", table->AddRow(), "Dernier");
    EXPECT_TRUE(combo->RefreshList());
    EXPECT_EQ(list->GetItemCount(), 2001);

    // Unknown visible columns are left out; an empty list shows every column.
    combo->SetTable(table.get(), "Nom", "Nom, Absente");
    EXPECT_EQ(list->GetColumnCount(), 1);
    combo->SetTable(table.get(), "Nom", "");
    EXPECT_EQ(list->GetColumnCount(), 3);
}

TEST_F(advComboTableTest, SelectionFollowsTheText)
{
    auto table = MakeClubs(5);
    table->SetCellByName("Nom", 3, "Club 00001"); // same text as row 1
    advComboTable* combo = MakeCombo(table.get());
    EventCounter counter;
    counter.Attach(*combo);

    EXPECT_EQ(combo->GetSelection(), -1);
    combo->SetValue("Club 00002");
    EXPECT_EQ(combo->GetSelection(), 2);
    EXPECT_GT(counter.texts, 0);
    combo->SetValue("nulle part");
    EXPECT_EQ(combo->GetSelection(), -1);

    // Two rows with one text: the chosen one, else the first.
    combo->SetSelection(3);
    EXPECT_EQ(combo->GetValue(), "Club 00001");
    EXPECT_EQ(combo->GetSelection(), 3);
    EXPECT_EQ(combo->GetSelectedValue(), "Club 00001");
    combo->SetValue("Club 00001");
    EXPECT_EQ(combo->GetSelection(), 3);
    combo->GetListPopup()->SetSelectedRow(-1);
    EXPECT_EQ(combo->GetSelection(), 1);

    combo->SetSelection(-1);
    EXPECT_EQ(combo->GetValue(), "");
    EXPECT_EQ(combo->GetSelection(), -1);
    combo->SetSelection(99);
    EXPECT_EQ(combo->GetValue(), "");
    EXPECT_EQ(combo->GetSelection(), -1);

    // The quiet selection changes text and row and sends nothing.
    const int texts = counter.texts;
    combo->SetQuietSelection(4);
    EXPECT_EQ(combo->GetValue(), "Club 00004");
    EXPECT_EQ(combo->GetSelection(), 4);
    EXPECT_EQ(counter.texts, texts);
    EXPECT_EQ(counter.selections, 0);
}

// The text set as if chosen leaves the entry as the toolkit's own set does:
// text, cursor, selection, modified flag, one text event with the new text.
TEST_F(advComboTableTest, ChosenTextLeavesTheEntryAsTheToolkitsSet)
{
    auto table = MakeClubs(5);
    advComboTable* ours = MakeCombo(table.get());
    advComboTable* toolkit = MakeCombo(table.get());
    struct Seen
    {
        int texts = 0;
        wxString last;
    } seenOurs, seenToolkit;
    const auto watch = [](advComboTable* combo, Seen& seen) {
        combo->Bind(wxEVT_TEXT, [&seen](wxCommandEvent& event) {
            ++seen.texts;
            seen.last = event.GetString();
            event.Skip();
        });
    };
    watch(ours, seenOurs);
    watch(toolkit, seenToolkit);
    const struct
    {
        const char* before;
        const char* after;
    } cases[] = {{"Club 00001", "Club 00002"}, {"", "Club 00003"}, {"12", "Briançon é"},
                 {"Club 00004", "Club 00004"}, {"Club 00004", ""}, {"abcdefghij", "x"}};
    for (const auto& c : cases)
        for (const bool modified : {false, true})
        {
            const wxString before = wxString::FromUTF8(c.before);
            const wxString after = wxString::FromUTF8(c.after);
            SCOPED_TRACE(before + " -> " + after + (modified ? " (modified)" : ""));
            for (advComboTable* combo : {ours, toolkit})
            {
                wxTextCtrl* text = combo->GetTextCtrl();
                text->ChangeValue(before);
                text->SetInsertionPointEnd();
                if (modified)
                    text->MarkDirty();
                else
                    text->DiscardEdits();
            }
            seenOurs = Seen{};
            seenToolkit = Seen{};
            ours->SetValue(after);
            toolkit->SetValueByUser(after);
            EXPECT_EQ(ours->GetValue(), after);
            EXPECT_EQ(ours->GetValue(), toolkit->GetValue());
            EXPECT_EQ(ours->GetInsertionPoint(), toolkit->GetInsertionPoint());
            long fromOurs = -1, toOurs = -1, fromToolkit = -2, toToolkit = -2;
            ours->GetTextCtrl()->GetSelection(&fromOurs, &toOurs);
            toolkit->GetTextCtrl()->GetSelection(&fromToolkit, &toToolkit);
            EXPECT_EQ(fromOurs, fromToolkit);
            EXPECT_EQ(toOurs, toToolkit);
            EXPECT_EQ(ours->GetTextCtrl()->IsModified(), toolkit->GetTextCtrl()->IsModified());
            EXPECT_EQ(seenOurs.texts, 1);
            EXPECT_EQ(seenOurs.texts, seenToolkit.texts);
            EXPECT_EQ(seenOurs.last, seenToolkit.last);
            EXPECT_EQ(ours->GetSelection(), toolkit->GetSelection());
        }
    // The entry's length limit holds after a chosen text, as after the set.
    for (advComboTable* combo : {ours, toolkit})
        combo->GetTextCtrl()->SetMaxLength(4);
    ours->SetValue("12");
    toolkit->SetValueByUser("12");
    for (advComboTable* combo : {ours, toolkit})
        for (const char* typed : {"34", "5"})
            combo->GetTextCtrl()->AppendText(typed);
    EXPECT_EQ(ours->GetValue(), "1234");
    EXPECT_EQ(ours->GetValue(), toolkit->GetValue());
}

// The drop button and the field's background stay on screen whatever part
// of the control a paint renews: a new text repaints the field alone, a
// refresh the whole control.
TEST_F(advComboTableTest, TheDropButtonStaysDrawnAsTheTextChanges)
{
    auto table = MakeClubs(3);
    advComboTable* combo = MakeCombo(table.get());
    // A second child, so that the frame does not stretch the combo over it.
    new wxWindow(frame, wxID_ANY, wxPoint(0, 300), wxSize(10, 10));
    combo->SetSize(10, 10, 240, -1);
    const wxRect field = combo->GetTextRect();
    const wxSize client = combo->GetClientSize();
    const wxRect button(field.GetRight() + 1, 0, client.x - field.GetRight() - 1, client.y);
    ASSERT_GT(button.width, 4);
    int paints = 0;
    bool buttonInRegion = false;
    combo->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
        ++paints;
        buttonInRegion = combo->GetUpdateRegion().Contains(button) != wxOutRegion;
        event.Skip();
    });
    // Until the display has been quiet for a while.
    const auto settle = [&] { return PumpUntilStill([&] { return paints; }, 20); };
    const auto picture = [&] {
        return ScreenPicture(wxRect(combo->ClientToScreen(button.GetPosition()), button.GetSize()));
    };
    // The field's end, past any of the texts shown.
    const wxRect blank(field.x + field.width * 3 / 4, field.y + 2, field.width / 4 - 2, field.height - 4);
    ASSERT_GT(blank.width, 4);
    const auto blankPicture = [&] {
        return ScreenPicture(wxRect(combo->ClientToScreen(blank.GetPosition()), blank.GetSize()));
    };
    frame->Show();
    ASSERT_TRUE(PumpUntil([&] { return paints > 0; }, 5));
    ASSERT_TRUE(settle());
    const wxImage drawn = picture();
    ASSERT_TRUE(drawn.IsOk());
    // The button's arrow: more than one colour.
    const unsigned char* data = drawn.GetData();
    const size_t bytes = static_cast<size_t>(drawn.GetWidth()) * drawn.GetHeight() * 3;
    bool shaded = false;
    for (size_t i = 3; i < bytes && !shaded; i += 3)
        shaded = memcmp(data, data + i, 3) != 0;
    EXPECT_TRUE(shaded);
    const wxImage field0 = blankPicture();
    ASSERT_TRUE(field0.IsOk());
    const auto same = [&](const char* when) {
        const wxImage now = picture();
        ASSERT_EQ(now.GetSize(), drawn.GetSize()) << when;
        EXPECT_EQ(0, memcmp(now.GetData(), drawn.GetData(), bytes)) << when;
        const wxImage fieldNow = blankPicture();
        ASSERT_EQ(fieldNow.GetSize(), field0.GetSize()) << when;
        EXPECT_EQ(0, memcmp(fieldNow.GetData(), field0.GetData(),
                            static_cast<size_t>(field0.GetWidth()) * field0.GetHeight() * 3))
            << when;
    };

    paints = 0;
    combo->SetValue("Club 00002");
    ASSERT_TRUE(PumpUntil([&] { return paints > 0; }, 5));
    EXPECT_FALSE(buttonInRegion);
    ASSERT_TRUE(settle());
    same("after a new text");

    paints = 0;
    combo->Refresh();
    ASSERT_TRUE(PumpUntil([&] { return paints > 0; }, 5));
    EXPECT_TRUE(buttonInRegion);
    ASSERT_TRUE(settle());
    same("after a refresh");
}

TEST_F(advComboTableTest, FreeTextOnLeaving)
{
    auto table = MakeClubs(3);
    advComboTable* combo = MakeCombo(table.get());
    combo->SetValue("Club 00001");
    combo->ApplyFocusLost();
    EXPECT_EQ(combo->GetValue(), "Club 00001");
    combo->SetValue("Club inconnu");
    combo->ApplyFocusLost();
    EXPECT_EQ(combo->GetValue(), "");

    combo->SetFreeText(true);
    EXPECT_TRUE(combo->IsFreeText());
    combo->SetValue("Club inconnu");
    combo->ApplyFocusLost();
    EXPECT_EQ(combo->GetValue(), "Club inconnu");
}

TEST_F(advComboTableTest, CharacterFilters)
{
    struct Case
    {
        int filter;
        int key;
        int answer; // 0 pass, -1 consumed, else the character written
    };
    const Case cases[] = {
        {advCHAR_FILTER_UPPER, 'a', 'A'},     {advCHAR_FILTER_UPPER, 'A', 0},  {advCHAR_FILTER_UPPER, '1', 0},
        {advCHAR_FILTER_UPPER, 0xE9, 0xC9},   {advCHAR_FILTER_LOWER, 'Q', 'q'}, {advCHAR_FILTER_LOWER, 'q', 0},
        {advCHAR_FILTER_DIGITS, '7', 0},      {advCHAR_FILTER_DIGITS, 'a', -1}, {advCHAR_FILTER_DIGITS, ',', -1},
        {advCHAR_FILTER_DIGITS, ' ', 0},      {advCHAR_FILTER_DIGITS, 0xE9, -1}, {advCHAR_FILTER_LOWER, 0x178, 0xFF},      {advCHAR_FILTER_DIGITS, WXK_BACK, 0},
        {advCHAR_FILTER_NONE, 'a', 0},        {9, 'a', 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(advComboTable::FilterChar(c.filter, c.key), c.answer) << c.filter << " " << c.key;

    advContext context;
    context.SetParent(frame).SetCharFilter(advCHAR_FILTER_DIGITS).SetMaxLength(4);
    advComboTable combo(context);
    EXPECT_EQ(combo.GetCharFilter(), advCHAR_FILTER_DIGITS);
}

TEST_F(advComboTableTest, HeaderSortsAPrivateView)
{
    auto table = MakeClubs(6);
    advComboTable* combo = MakeCombo(table.get());
    advListViewComboPopup* list = combo->GetListPopup();
    auto headerImage = [&](int position) {
        wxListItem item;
        item.SetMask(wxLIST_MASK_IMAGE);
        list->GetColumn(position, item);
        return item.GetImage();
    };

    list->SortByColumn(1); // bibs ascending: the last row first
    EXPECT_EQ(list->GetSortColumn(), 1);
    EXPECT_TRUE(list->IsAscending());
    EXPECT_EQ(list->ItemToRow(0), 5);
    EXPECT_EQ(list->RowToItem(5), 0);
    EXPECT_EQ(headerImage(1), 0);
    // The owner's rows keep their order.
    EXPECT_EQ(table->GetCellByName("Nom", 0), "Club 00000");

    list->SortByColumn(1);
    EXPECT_FALSE(list->IsAscending());
    EXPECT_EQ(list->ItemToRow(0), 0);
    EXPECT_EQ(headerImage(1), 1);

    list->SortByColumn(0);
    EXPECT_TRUE(list->IsAscending());
    EXPECT_EQ(headerImage(0), 0);
    EXPECT_EQ(headerImage(1), -1);

    // A chosen item reports the owner's row.
    EventCounter counter;
    counter.Attach(*combo);
    list->SortByColumn(0); // names descending: item 0 is row 5
    list->ChooseItem(0);
    EXPECT_EQ(counter.selections, 1);
    EXPECT_EQ(counter.lastRow, 5);
    EXPECT_EQ(combo->GetSelectedValue(), "Club 00005");

    combo->SetEventsOff(true);
    list->ChooseItem(1);
    EXPECT_EQ(counter.selections, 1);
    EXPECT_EQ(list->GetSelectedRow(), 4);

    // Rows added to a sorted view take their place in it.
    table->SetCellByName("Nom", table->AddRow(), "Club 99999");
    combo->RefreshList();
    EXPECT_EQ(list->ItemToRow(0), 6);
}

TEST_F(advComboTableTest, PopupSizes)
{
    advListViewComboPopup::Metrics metrics;
    metrics.display = wxRect(0, 0, 1024, 768);
    metrics.charWidth = 8;
    metrics.charHeight = 16;
    metrics.hScrollHeight = 15;
    metrics.vScrollWidth = 17;

    // 200 rows in a usable 300 pixels: cut and widened by a vertical bar.
    EXPECT_EQ(advListViewComboPopup::ComputeSize(metrics, 250, 200, 100, 332), wxSize(267, 300));
    // Few rows: one line each, a header line and the margin.
    EXPECT_EQ(advListViewComboPopup::ComputeSize(metrics, 250, 3, 100, 332), wxSize(250, 3 * 20 + 5 + 20));
    EXPECT_EQ(advListViewComboPopup::ComputeSize(metrics, 50, -1, 120, 60), wxSize(120, 25));
    // Wider than the display: cut, and the margin holds a horizontal bar.
    EXPECT_EQ(advListViewComboPopup::ComputeSize(metrics, 5000, 2, 100, 600), wxSize(1020, 40 + 5 + 15 + 20));
    // Near the right edge the pop-up extends to the left.
    EXPECT_EQ(advListViewComboPopup::ComputeLeftExtent(metrics, 900, 250), 127);
    EXPECT_EQ(advListViewComboPopup::ComputeLeftExtent(metrics, 100, 250), 0);
}

TEST_F(advComboTableTest, NeutralWithoutTableOrColumns)
{
    advContext context;
    context.SetParent(frame);
    advComboTable combo(context);
    EXPECT_EQ(combo.GetTable(), nullptr);
    EXPECT_EQ(combo.GetSelection(), -1);
    EXPECT_EQ(combo.GetSelectedValue(), "");
    EXPECT_TRUE(combo.RefreshList());
    combo.SetSelection(2);
    EXPECT_EQ(combo.GetValue(), "");
    combo.SetTable(nullptr, "Nom", "");
    EXPECT_EQ(combo.GetListPopup()->GetItemCount(), 0);

    sqlTable empty("vide");
    empty.AddColumnChar("Nom", 10);
    combo.SetTable(&empty, "Nom", "");
    combo.SetValue("x");
    EXPECT_EQ(combo.GetSelection(), -1);
    combo.GetListPopup()->SortByColumn(0);
    EXPECT_EQ(combo.GetListPopup()->ItemToRow(0), -1);

    // A value column the table lacks: no row carries any text.
    auto table = MakeClubs(3);
    combo.SetTable(table.get(), "Absente", "Nom");
    combo.SetValue("Club 00001");
    EXPECT_EQ(combo.GetSelection(), -1);
    EXPECT_EQ(combo.GetSelectedValue(), "");

    advComboTable bare;
    EXPECT_EQ(bare.GetSelection(), -1);
    EXPECT_FALSE(bare.RefreshList());
    EXPECT_FALSE(bare.RebuildColumns());
    EXPECT_EQ(bare.GetValueColumn(), "");
}

TEST_F(advComboTableTest, ValidatorMovesValuesBothWays)
{
    auto table = MakeClubs(10);
    advComboTable* combo = MakeCombo(table.get());
    // A null value clears the selection and the text.
    sqlChar name;
    combo->SetSelection(3);
    combo->SetValidator(advValidator(&name, "Nom", "", 0));
    ASSERT_TRUE(combo->GetValidator()->TransferToWindow());
    EXPECT_EQ(combo->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(combo->GetValue(), "");
    // A value becomes the text, and the row carrying it is the selection.
    name.SetString("Club 00004", "");
    ASSERT_TRUE(combo->GetValidator()->TransferToWindow());
    EXPECT_EQ(combo->GetValue(), "Club 00004");
    EXPECT_EQ(combo->GetSelection(), 4);
    combo->SetSelection(7);
    ASSERT_TRUE(combo->GetValidator()->TransferFromWindow());
    EXPECT_EQ(name.Format(), "Club 00007");
    // A number reads back from the text.
    sqlLong bib;
    bib.SetLong(12);
    combo->SetValidator(advValidator(&bib, "Dossard", "", 0));
    ASSERT_TRUE(combo->GetValidator()->TransferToWindow());
    EXPECT_EQ(combo->GetValue(), "12");
    combo->SetValue("35");
    ASSERT_TRUE(combo->GetValidator()->TransferFromWindow());
    EXPECT_EQ(bib.GetLong(), 35);
}

TEST_F(advComboTableTest, SmokePopupShowsAndChooses)
{
    auto table = MakeClubs(2000);
    advComboTable* combo = MakeCombo(table.get());
    frame->Show();
    combo->SetValue("Club 00010");
    combo->Popup();
    ASSERT_TRUE(PumpUntil([&] { return combo->IsPopupShown(); }, 5));
    advListViewComboPopup* list = combo->GetListPopup();
    EXPECT_EQ(list->GetFirstSelected(), 10);
    EXPECT_GT(list->GetSize().y, 0);
    list->ChooseItem(12);
    ASSERT_TRUE(PumpUntil([&] { return !combo->IsPopupShown(); }, 5));
    EXPECT_EQ(combo->GetValue(), "Club 00012");
    EXPECT_EQ(combo->GetSelection(), 12);

    // Rows added while the list is hidden are there when it shows, the text
    // of one of them selected.
    for (int i = 0; i < 5; ++i)
        table->SetCellByName("Nom", table->AddRow(), wxString::Format("Nouveau %d", i));
    EXPECT_TRUE(combo->RefreshList());
    combo->SetValue("Nouveau 3");
    combo->Popup();
    ASSERT_TRUE(PumpUntil([&] { return combo->IsPopupShown(); }, 5));
    EXPECT_EQ(list->GetItemCount(), 2005);
    EXPECT_EQ(list->GetFirstSelected(), 2003);
    // While it shows, the list follows the table at once.
    table->RemoveRowAt(0);
    EXPECT_TRUE(combo->RefreshList());
    EXPECT_EQ(list->wxListView::GetItemCount(), 2004);
    combo->Dismiss();
    ASSERT_TRUE(PumpUntil([&] { return !combo->IsPopupShown(); }, 5));
}
