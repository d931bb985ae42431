// Text entry: the character filters and the length limit, the completer over
// a table column, the validators moving each value kind both ways, and the
// entry wrappers made by kind name.
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/log.h>
#include <wx/sizer.h>

#include "advApp.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advTextCtrl.h"
#include "advToolkitCall.h"
#include "advValidator.h"
#include "myLibraries.h"
#include "sqlChrono.h"
#include "sqlDate.h"
#include "sqlRankingStatus.h"
#include "sqlTable.h"
#include "testGuiPump.h"
#include "testToolkitFont.h"
#include "widgetTestSupport.h"

namespace
{
// Keeps the error messages logged while it is active.
class CapturedLog : public wxLog
{
public:
    // Becomes the active log target and remembers the one before, which the destructor puts back.
    // Two of these must therefore end in the reverse order of their creation.
    CapturedLog() : m_previous(wxLog::SetActiveTarget(this)) {}
    ~CapturedLog() override { wxLog::SetActiveTarget(m_previous); }
    std::vector<wxString> errors;

protected:
    // Taking over at the record level gives the bare message, before the log class adds a time or
    // a level prefix. Records below or above the error level are dropped.
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override
    {
        if (level == wxLOG_Error)
            errors.push_back(msg);
    }

private:
    wxLog* m_previous;
};

// A typed character through the control's own handlers: whether it goes on
// to the control's default handling (entered as typed).
bool Type(wxWindow* window, wxChar c)
{
    // The event is built by hand and goes straight to the handlers. The native control does not
    // see it, so a character that passes is not inserted; the text changes only by what the filter
    // writes itself.
    wxKeyEvent event(wxEVT_CHAR);
    event.m_uniChar = c;
    // Characters from 128 up have no key code here. A filter that looked at the key code alone
    // would miss accented letters such as É.
    event.m_keyCode = c < 128 ? static_cast<int>(c) : WXK_NONE;
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
    // A handler that calls Skip lets the character go on to the control; one that does not has
    // swallowed or replaced it.
    return event.GetSkipped();
}
} // namespace

class advTextEntry : public WidgetTest
{
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        myLibraries::Install({"adv_gui"});
    }
};

TEST_F(advTextEntry, CharacterFilters)
{
    struct Case
    {
        advCharFilter filter;
        wxChar typed;
        bool enteredAsTyped;
        const wchar_t* written; // by the filter in place of the character
    };
    // The letter filters write the changed letter themselves and stop the typed one, but let
    // through a letter already in the right case. É to é shows that they reach beyond ASCII. The
    // digit filter also passes the backspace and the space; it stops the point and the minus sign
    // and writes nothing in their place.
    const Case cases[] = {
        {advCHAR_FILTER_UPPER, L'a', false, L"A"},   {advCHAR_FILTER_UPPER, L'A', true, L""},
        {advCHAR_FILTER_UPPER, L'1', true, L""},     {advCHAR_FILTER_UPPER, L'-', true, L""},
        {advCHAR_FILTER_LOWER, L'\u00C9', false, L"\u00E9"}, {advCHAR_FILTER_LOWER, L'e', true, L""},
        {advCHAR_FILTER_DIGITS, L'7', true, L""},    {advCHAR_FILTER_DIGITS, WXK_BACK, true, L""},
        {advCHAR_FILTER_DIGITS, L' ', true, L""},    {advCHAR_FILTER_DIGITS, L'a', false, L""},
        {advCHAR_FILTER_DIGITS, L'.', false, L""},   {advCHAR_FILTER_DIGITS, L'-', false, L""},
        {advCHAR_FILTER_NONE, L'a', true, L""},
    };
    for (const Case& c : cases)
    {
        advContext context;
        context.SetParent(frame).SetCharFilter(c.filter);
        auto* text = new advTextCtrl(context);
        EXPECT_EQ(text->GetCharFilter(), c.filter);
        EXPECT_EQ(Type(text, c.typed), c.enteredAsTyped) << c.filter << " " << int(c.typed);
        EXPECT_EQ(text->GetValue(), wxString(c.written)) << c.filter << " " << int(c.typed);
        text->Destroy();
    }
    // The filter can change at any time.
    advContext context;
    context.SetParent(frame);
    advTextCtrl* text = new advTextCtrl(context);
    // The first 'a' passes but does not enter the control, as Type stops short of native input.
    // That is why the final value is "A" and not "aA".
    EXPECT_TRUE(Type(text, L'a'));
    text->SetCharFilter(advCHAR_FILTER_UPPER);
    EXPECT_FALSE(Type(text, L'a'));
    EXPECT_EQ(text->GetValue(), "A");
}

TEST_F(advTextEntry, LengthLimitAndCreation)
{
    advContext context;
    // The initial text counts towards the limit: "abc" leaves room for two characters, so d and e
    // go in while f and g are refused.
    context.SetParent(frame).SetValue("abc").SetMaxLength(5);
    auto* limited = new advTextCtrl(context);
    EXPECT_EQ(limited->GetValue(), "abc");
    EXPECT_EQ(limited->GetName(), "advTextCtrl");
    // Typed one by one: the sixth character is not entered.
    for (const char* typed : {"d", "e", "f", "g"})
    {
        // WriteText inserts at the caret, which need not stand after the initial text; without
        // this step the letters could land before "abc".
        limited->SetInsertionPointEnd();
        limited->WriteText(typed);
    }
    EXPECT_EQ(limited->GetValue(), "abcde");
    // Both 0 and -1 mean no limit, so the three initial characters and the seven written ones all
    // stay.
    for (int free : {0, -1})
    {
        context.SetMaxLength(free);
        auto* text = new advTextCtrl(context);
        text->SetInsertionPointEnd();
        text->WriteText("defghij");
        EXPECT_EQ(text->GetValue(), "abcdefghij") << free;
    }
    // A record with style 0 gives style 0; -1 the control's default (0 too).
    context.SetStyle(wxTE_MULTILINE).SetName("notes");
    auto* multi = new advTextCtrl(context);
    EXPECT_TRUE(multi->IsMultiLine());
    EXPECT_EQ(multi->GetName(), "notes");
}

TEST_F(advTextEntry, CompleterProposesMatchingRowsInOrder)
{
    sqlTable table("T");
    table.AddColumnLong("Dossard");
    table.AddColumnChar("Nom");
    for (const char* name : {"Alpha", "Beta", "Alpine"})
        table.SetCellByName("Nom", table.AddRow(), name);
    advContext context;
    context.SetSqlTable(&table).SetColumn("Nom");
    advTextCompleter completer(context);

    struct Case
    {
        const char* prefix;
        std::vector<wxString> proposals;
    };
    // The comparison is case-sensitive, so "al" finds nothing, and an empty prefix matches each
    // row. Proposals come in row order: "Al" gives Alpha from row 0, then Alpine from row 2,
    // passing over Beta.
    const Case cases[] = {
        {"Al", {"Alpha", "Alpine"}}, {"al", {}}, {"", {"Alpha", "Beta", "Alpine"}}, {"Alpi", {"Alpine"}}, {"Z", {}}};
    for (const Case& c : cases)
    {
        // Start already tells whether there is a match, before the first GetNext.
        EXPECT_EQ(completer.Start(c.prefix), !c.proposals.empty()) << c.prefix;
        std::vector<wxString> got;
        // An empty text marks the end of the proposals. It is also why an empty cell cannot be
        // proposed: it would end this loop too early.
        for (wxString next = completer.GetNext(); !next.empty(); next = completer.GetNext())
            got.push_back(next);
        EXPECT_EQ(got, c.proposals) << c.prefix;
        // Asking again after the end must give the end again, not restart the scan.
        EXPECT_EQ(completer.GetNext(), "");
    }
    // Without a table or a column nothing is proposed.
    advTextCompleter noTable(nullptr, "Nom");
    EXPECT_FALSE(noTable.Start("A"));
    EXPECT_EQ(noTable.GetNext(), "");
    advTextCompleter noColumn(&table, "");
    EXPECT_FALSE(noColumn.Start("A"));
}

TEST_F(advTextEntry, CompleterOverManyRowsMatchesARowByRowScan)
{
    // Long enough for the scan's read-ahead to wrap many times, with empty
    // (null) cells and matches on either side of its step boundaries.
    sqlTable table("T");
    table.AddColumnChar("Nom");
    constexpr int kRows = 300;
    std::vector<wxString> names;
    for (int i = 0; i < kRows; ++i)
    {
        const int row = table.AddRow();
        // Every seventh row matches, and so do the rows next to 16 and 64 and the last one, where
        // a scan in steps could lose or repeat a row.
        const bool match = i % 7 == 0 || i == 15 || i == 16 || i == 63 || i == 64 || i == kRows - 1;
        const wxString name = wxString::Format(match ? "Ma%d" : "Mb%d", i);
        // Empties rows 5, 16, 27 and so on. Row 16 is one of the chosen matches, so an empty cell
        // also falls right on a step boundary and must be left out.
        if (i % 11 == 5)
        {
            table.SetCellNullByName("Nom", row);
            names.push_back(wxString());
        }
        else
        {
            table.SetCellByName("Nom", row, name);
            names.push_back(name);
        }
    }
    advTextCompleter completer(&table, "Nom");
    // "Mb29" is the telling prefix: it finds row 29 and then seven rows from 290 to 298, as 291 is
    // empty and 294 is named "Ma294". "Ma299" matches the last row alone.
    for (const wxString prefix : {"Ma", "M", "Mb29", "Ma299", "X"})
    {
        std::vector<wxString> expected, got;
        for (const wxString& name : names)
            if (!name.empty() && name.StartsWith(prefix))
                expected.push_back(name);
        // The same completer serves all the prefixes, so Start has to go back to the first row and
        // forget the previous prefix.
        completer.Start(prefix);
        for (wxString next = completer.GetNext(); !next.empty(); next = completer.GetNext())
            got.push_back(next);
        EXPECT_EQ(got, expected) << prefix;
    }
}

TEST_F(advTextEntry, FieldOverTableColumnCompletesFromIt)
{
    sqlTable table("T");
    table.AddColumnChar("Nom");
    for (const char* name : {"Alpha", "Beta", "Alpine"})
        table.SetCellByName("Nom", table.AddRow(), name);
    advContext context;
    context.SetParent(frame).SetSqlTable(&table).SetColumn("Nom");
    auto* field = new advTextCtrl(context);
    // The field builds its completer from the record's table and column; nothing else asks for
    // completion.
    ASSERT_NE(field->GetCompleter(), nullptr);
    EXPECT_TRUE(field->GetCompleter()->Start("Alp"));
    EXPECT_EQ(field->GetCompleter()->GetNext(), "Alpha");
    // Typing into the completing field keeps the text as typed.
    field->WriteText("Al");
    EXPECT_EQ(field->GetValue(), "Al");

    // No column, no table or several lines: no completion.
    advContext noColumn(context);
    // Each of the three records is a copy of the working one with a single setting changed, so a
    // missing completer can be put down to that setting.
    noColumn.SetColumn(wxString());
    // The control is a temporary: its completer is checked and the control removed from the frame
    // within this statement.
    EXPECT_EQ(advTextCtrl(noColumn).GetCompleter(), nullptr);
    advContext noTable(context);
    noTable.SetSqlTable(nullptr);
    EXPECT_EQ(advTextCtrl(noTable).GetCompleter(), nullptr);
    advContext lines(context);
    lines.SetStyle(wxTE_MULTILINE);
    EXPECT_EQ(advTextCtrl(lines).GetCompleter(), nullptr);
}

TEST_F(advTextEntry, NumberEntriesAreCheckedByKind)
{
    struct Case
    {
        sqlType type;
        const char* text;
        bool valid;
    };
    // The kinds differ on empty text: a long refuses it, while a double and a time accept it. A
    // long also refuses a trailing blank. A double takes a comma or a point as decimal mark but
    // not "nan". A time may be a status word such as DNF, which needs the statuses loaded below.
    const Case cases[] = {
        {sqlTypeLong, "42", true},        {sqlTypeLong, "-42", true},         {sqlTypeLong, "4.2", false},
        {sqlTypeLong, "42 ", false},      {sqlTypeLong, "", false},           {sqlTypeLong, "abc", false},
        {sqlTypeDouble, "4.2", true},     {sqlTypeDouble, "4,25", true},      {sqlTypeDouble, "-3", true},
        {sqlTypeDouble, "", true},        {sqlTypeDouble, "4.2x", false},     {sqlTypeDouble, "nan", false},
        {sqlTypeChrono, "1:02.45", true}, {sqlTypeChrono, "12:34:56.789", true}, {sqlTypeChrono, "61.2", true},
        {sqlTypeChrono, "DNF", true},     {sqlTypeChrono, "", true},          {sqlTypeChrono, "abc", false},
        {sqlTypeChrono, "1:0x", false},   {sqlTypeChar, "anything at all", true},
    };
    sqlRankingStatus::Load(); // the status words of times, as at start-up
    // Emptied again at the end: the window cases after this one start
    // without statuses, as they found them.
    struct StatusReset
    {
        // Done in a destructor so that the reset also happens when an ASSERT leaves the test
        // early.
        ~StatusReset() { sqlRankingStatus::Reset(); }
    } statusReset;
    for (const Case& c : cases)
    {
        // The validator holds a plain pointer to this value, and so does the clone inside the
        // control. The value must therefore outlive both, which is why the control is destroyed
        // before the loop turn ends.
        std::unique_ptr<sqlData> value;
        switch (c.type)
        {
        case sqlTypeLong: value = std::make_unique<sqlLong>(); break;
        case sqlTypeDouble: value = std::make_unique<sqlDouble>(); break;
        case sqlTypeChrono: value = std::make_unique<sqlChrono>(); break;
        default: value = std::make_unique<sqlChar>(); break;
        }
        advValidator validator(value.get(), "Temps", "%2h:%2m:%2s.%3f", 0);
        auto* text = new wxTextCtrl(frame, wxID_ANY, c.text, wxDefaultPosition, wxDefaultSize, 0, validator);
        // Created after the control, so that it collects what the validation logs and not what
        // creating the window might log.
        CapturedLog log;
        EXPECT_EQ(text->GetValidator()->Validate(frame), c.valid) << c.type << " '" << c.text << "'";
        if (!c.valid)
        {
            // One message per refusal; the length is checked by ASSERT because the next line reads
            // the first entry.
            ASSERT_EQ(log.errors.size(), 1u);
            EXPECT_EQ(log.errors[0], wxString::Format("Erreur Saisie Temps : Nombre Invalide : %s !", c.text));
        }
        text->Destroy();
    }
}

TEST_F(advTextEntry, TextControlTransfersEachKindBothWays)
{
    // Each value kind in a text control with the validator's format: written
    // to the control, then the control's (edited) text read back.
    struct Case
    {
        std::function<std::unique_ptr<sqlData>()> make;
        const char* stored; // read into the value first (empty pattern)
        const char* format;
        const char* shown;
        const char* typed;
        const char* readBack; // the value formatted with the format after reading
    };
    // "2,25" is read with the comma as decimal mark; with one decimal the value lies halfway
    // between 2.2 and 2.3 and is shown as 2.2. With %xs the seconds are not split into minutes, so
    // 65.2 stays 65.2 and does not become 1:05.2. The row with empty texts checks that a time
    // without value stays empty both ways.
    const Case cases[] = {
        {[] { return std::make_unique<sqlLong>(); }, "42", "", "42", "-7", "-7"},
        {[] { return std::make_unique<sqlDouble>(); }, "3.5", "%-.1lf", "3.5", "2,25", "2.2"},
        {[] { return std::make_unique<sqlChrono>(); }, "1:02:03.456", "%2h:%2m:%2s.%3f", "01:02:03.456",
         "00:01:30.500", "00:01:30.500"},
        {[] { return std::make_unique<sqlChrono>(); }, "65.2", "%xs.%1f", "65.2", "90.1", "90.1"},
        {[] { return std::make_unique<sqlChrono>(); }, "", "%2h:%2m:%2s.%3f", "", "", ""},
        {[] { return std::make_unique<sqlDate>(); }, "24/12/2026", "", "24/12/2026", "01/02/2027", "01/02/2027"},
        {[] { return std::make_unique<sqlChar>(); }, "Dupont", "", "Dupont", "Durand", "Durand"},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<sqlData> value = c.make();
        value->SetString(c.stored);
        auto* text = new wxTextCtrl(frame, wxID_ANY);
        // SetValidator stores a clone of this temporary. The clone points to the same value, which
        // is how the text read back below reaches it.
        text->SetValidator(advValidator(value.get(), "v", c.format, 0));
        ASSERT_TRUE(text->GetValidator()->TransferToWindow());
        EXPECT_EQ(text->GetValue(), c.shown) << c.stored;
        // ChangeValue sets the text without sending a change event, so the value can change only
        // through the transfer that follows.
        text->ChangeValue(c.typed);
        ASSERT_TRUE(text->GetValidator()->TransferFromWindow());
        // Read back with the validator's own format; another one could show digits that the entry
        // did not hold.
        EXPECT_EQ(value->Format(c.format), c.readBack) << c.typed;
        text->Destroy();
    }
}

TEST_F(advTextEntry, PickerSpinAndComboTransfers)
{
    // Combo: null clears the selection; a value shows formatted and reads back.
    sqlLong number;
    auto* combo = new wxComboBox(frame, wxID_ANY, "x");
    combo->Append("1");
    combo->Append("2");
    // Selects an entry first, so that the transfer of the null number has something to clear.
    combo->SetSelection(1);
    combo->SetValidator(advValidator(&number, "n", "", 0));
    combo->GetValidator()->TransferToWindow();
    EXPECT_EQ(combo->GetSelection(), wxNOT_FOUND);
    number.SetLong(2);
    combo->GetValidator()->TransferToWindow();
    EXPECT_EQ(combo->GetValue(), "2");
    // Puts the other number into the control by text; reading it back must follow the text and not
    // the entry selected before.
    combo->SetValue("1");
    combo->GetValidator()->TransferFromWindow();
    EXPECT_EQ(number.GetLong(), 1);

    // Date picker: a null date shows none and stays null when untouched;
    // a chosen date is stored; a date shows as itself.
    sqlDate day;
    advContext context;
    context.SetParent(frame).SetValidator(advValidator(&day, "d", "", 0));
    // The picker's default style allows an empty date, so a null value can be shown as such and
    // not as today's date.
    auto* picker = new advDatePickerCtrl(context);
    picker->GetValidator()->TransferToWindow();
    EXPECT_FALSE(picker->GetValue().IsValid());
    // Reading back at once must not turn "no date" into a date: the bound value has to stay null.
    picker->GetValidator()->TransferFromWindow();
    EXPECT_TRUE(day.IsNull());
    picker->SetValue(wxDateTime(14, wxDateTime::Feb, 2027));
    picker->GetValidator()->TransferFromWindow();
    EXPECT_EQ(day.Format(), "14/02/2027");
    day.SetString("03/01/2026");
    picker->GetValidator()->TransferToWindow();
    // The stored text is read day first: 03/01/2026 is 3 January, not 1 March.
    EXPECT_EQ(picker->GetValue().FormatISODate(), "2026-01-03");

    // Time picker over a time of day in the chrono format: both ways; a null
    // time left as shown stays null.
    sqlChrono time;
    // The record is used again with another value. The date picker is not affected, as it works
    // with its own clone of the earlier validator.
    context.SetValidator(advValidator(&time, "t", "", 0));
    auto* clock = new advTimePickerCtrl(context);
    clock->GetValidator()->TransferToWindow();
    // A time picker has no empty state to show, so the validator has to recognise that the shown
    // time was not touched and leave the value null.
    clock->GetValidator()->TransferFromWindow();
    EXPECT_TRUE(time.IsNull());
    time.SetString("08:30:15.0", "%2h:%2m:%2s.%1f");
    clock->GetValidator()->TransferToWindow();
    EXPECT_EQ(clock->GetValue().Format("%H:%M:%S"), "08:30:15");
    clock->SetTime(9, 45, 0);
    clock->GetValidator()->TransferFromWindow();
    EXPECT_EQ(time.Format("%2h:%2m:%2s"), "09:45:00");

    // Spin control: null shows the minimum and stays null when untouched.
    sqlLong count;
    // With the minimum 5, the control shows 5 for a null value. The transfers below check that
    // this 5 is not taken for an entry until the number is changed.
    context.SetValidator(advValidator(&count, "c", "", 0)).SetMin(5).SetMax(50);
    auto* spin = new advSpinCtrl(context);
    EXPECT_EQ(spin->GetValue(), 5);
    spin->GetValidator()->TransferToWindow();
    spin->GetValidator()->TransferFromWindow();
    EXPECT_TRUE(count.IsNull());
    spin->SetValue(12);
    spin->GetValidator()->TransferFromWindow();
    EXPECT_EQ(count.GetLong(), 12);
    count.SetLong(30);
    spin->GetValidator()->TransferToWindow();
    EXPECT_EQ(spin->GetValue(), 30);

    // Unbound validators and windows of no known kind move nothing and do
    // not stop the dialog.
    advValidator unbound;
    // True lets a dialog go on: a validator bound to nothing must not block its OK button.
    EXPECT_TRUE(unbound.TransferToWindow());
    EXPECT_TRUE(unbound.TransferFromWindow());
}

TEST_F(advTextEntry, RefusedEntryKeepsTheDialogOpen)
{
    struct Case
    {
        const char* flagsKey;
        const char* text;
        bool accepted;
        const char* message;
    };
    // A port runs from 1 to 65535, so the cases stand on both limits and one step beyond each. An
    // address needs four numbers up to 255 and no trailing point. An empty address has a message
    // of its own, while an empty port gets the general one.
    const Case cases[] = {
        {"ipv4", "10.0.0.1", true, ""},           {"ipv4", "1.2.3", false, "Adresse IP non valide ..."},
        {"ipv4", "256.1.1.1", false, "Adresse IP non valide ..."}, {"ipv4", "a.b.c.d", false, "Adresse IP non valide ..."},
        {"ipv4", "1.2.3.4.", false, "Adresse IP non valide ..."},  {"ipv4", "", false, "Adresse IP vide ..."},
        {"port", "3306", true, ""},               {"port", "1", true, ""},
        {"port", "65535", true, ""},              {"port", "0", false, "Port non valide ..."},
        {"port", "65536", false, "Port non valide ..."},           {"port", "-1", false, "Port non valide ..."},
        {"port", "80a", false, "Port non valide ..."},             {"port", "", false, "Port non valide ..."},
    };
    for (const Case& c : cases)
    {
        auto* dialog = new wxDialog(frame, wxID_ANY, "adresse");
        advContext context;
        // These two checks need no base, unlike a text that names a table column.
        ASSERT_TRUE(context.SetValidatorText(c.flagsKey));
        context.SetParent(dialog).SetValue(c.text);
        // The dialog owns the control, which is found by the dialog's validation through its
        // parent and needs no variable here.
        new advTextCtrl(context);
        auto* ok = new wxButton(dialog, wxID_OK, "Valider");
        dialog->Show();
        CapturedLog log;
        wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
        click.SetEventObject(ok);
        // The click travels up from the button to the dialog, whose OK handling validates the
        // children first and closes only when they accept. The button does nothing by itself.
        ok->GetEventHandler()->ProcessEvent(click);
        // The dialog is not modal, so closing it hides it; still being shown is the sign of a
        // refused entry.
        EXPECT_EQ(dialog->IsShown(), !c.accepted) << c.flagsKey << " '" << c.text << "'";
        if (c.accepted)
            EXPECT_TRUE(log.errors.empty());
        else
            EXPECT_EQ(log.errors, std::vector<wxString>{c.message}) << c.text;
        dialog->Destroy();
    }
}

TEST_F(advTextEntry, EveryKindIsCreatedByName)
{
    struct Case
    {
        const char* kind;
        wxClassInfo* info;
        const char* name;
    };
    const Case cases[] = {
        {"statictext", wxCLASSINFO(advStaticText), "advStaticText"},
        {"textctrl", wxCLASSINFO(advTextCtrl), "advTextCtrl"},
        {"spinctrl", wxCLASSINFO(advSpinCtrl), "advSpinCtrl"},
        {"radiobutton", wxCLASSINFO(advRadioButton), "advRadioButton"},
        {"staticbox", wxCLASSINFO(advStaticBox), "advStaticBox"},
        {"datepickerctrl", wxCLASSINFO(advDatePickerCtrl), "advDatePickerCtrl"},
        {"timepickerctrl", wxCLASSINFO(advTimePickerCtrl), "advTimePickerCtrl"},
        {"toolbar", wxCLASSINFO(advToolBar), "advToolBar"},
    };
    // One record creates all the windows. CreateWindow must leave it usable, and as it has no
    // name, each window takes its class's.
    advContext context;
    context.SetParent(frame).SetLabel("Libellé");
    for (const Case& c : cases)
    {
        ASSERT_TRUE(advContext::HasKind(c.kind)) << c.kind;
        wxObject* object = advContext::NewByKind(c.kind);
        ASSERT_NE(object, nullptr) << c.kind;
        EXPECT_TRUE(object->IsKindOf(c.info)) << c.kind;
        // NewByKind gives an object without a native window; the parent, the label and the name
        // arrive in this second step.
        ASSERT_TRUE(context.CreateWindow(object)) << c.kind;
        auto* window = dynamic_cast<wxWindow*>(object);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->GetParent(), frame);
        EXPECT_EQ(window->GetName(), c.name);
    }
    // Default styles for -1, the record's style otherwise.
    advDatePickerCtrl date(context);
    EXPECT_TRUE(date.HasFlag(wxDP_DROPDOWN | wxDP_ALLOWNONE));
    advToolBar bar(context);
    EXPECT_TRUE(bar.HasFlag(wxTB_HORIZONTAL));
    advStaticText label(context);
    EXPECT_EQ(label.GetLabel(), "Libellé");
    advSpinCtrl spin(context);
    // Nobody set a range, so the record's own defaults 0 and 100 reach the control, and it starts
    // at the lower end.
    EXPECT_EQ(spin.GetMin(), 0);
    EXPECT_EQ(spin.GetMax(), 100);
    EXPECT_EQ(spin.GetValue(), 0);
    // 64 pixels wide at least, and never narrower than the toolkit draws
    // the entry and its buttons in.
    EXPECT_GE(spin.GetBestSize().x, 64);
    EXPECT_GE(spin.GetBestSize().x, spin.GetSizeFromTextSize(0).x);
}

TEST_F(advTextEntry, ASpinControlIsNeverLaidOutNarrowerThanItsButtons)
{
    // Dialogs ask for narrow spin controls (64 and 50 pixels); GTK draws its
    // buttons beside the entry and cut them off in that width. A wider width
    // asked for stands.
    const int least = advSpinCtrl(advContext().SetParent(frame)).GetSizeFromTextSize(0).x;
#ifdef __WXGTK3__
    // What the toolkit allocated, against the least it draws the control in.
    using Preferred = void (*)(void*, int*, int*);
    using Allocated = int (*)(void*);
    // The toolkit's functions are looked up by name at run time and may be missing; the ASSERT
    // below stops the test before a null pointer is called.
    const auto preferred = advToolkitCall::Find<Preferred>("gtk_widget_get_preferred_width");
    const auto allocated = advToolkitCall::Find<Allocated>("gtk_widget_get_allocated_width");
    ASSERT_TRUE(preferred && allocated);
#endif
    frame->Show();
    // The first two widths may be raised to the least one, and the third is wider by 40 and has to
    // stand. If least were 120, the results would be 120, 120 and 160.
    for (const int asked : {50, 64, least + 40})
    {
        SCOPED_TRACE(asked);
        // The height -1 leaves the choice to the control; just the width is asked for.
        auto* spin = new advSpinCtrl(advContext().SetParent(frame).SetSizeWH(asked, -1).SetMin(0).SetMax(99));
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        sizer->Add(spin);
        frame->SetSizer(sizer);
        frame->Layout();
        EXPECT_EQ(spin->GetSize().x, std::max(asked, least));
#ifdef __WXGTK3__
        // The toolkit hands out widths while events are handled, so a width read right after
        // Layout may still be the starting one. The test waits until a real width is there.
        ASSERT_TRUE(PumpUntil([&] { return allocated(spin->GetHandle()) > 1; }, 5));
        int minimum = 0;
        preferred(spin->GetHandle(), &minimum, nullptr);
        EXPECT_GE(allocated(spin->GetHandle()), minimum);
#endif
        // Removes the sizer, which deletes it, before the control it refers to goes; the next turn
        // then starts with an empty frame.
        frame->SetSizer(nullptr);
        spin->Destroy();
    }
}

#ifdef __WXGTK3__
TEST_F(advTextEntry, EntriesKeepTheCharacterTheyHideTextWith)
{
    // An entry that was not told its hiding character looks for one in its
    // fonts at each change of its style (the window's focus, its
    // backdrop): once in a window, it has been told the one the toolkit
    // chose for it, and a password field still hides its text with it.
    using New = void* (*)();
    using Get = unsigned (*)(void*);
    using Visible = int (*)(void*);
    using GetProperty = void (*)(void*, const char*, ...);
    using IsA = int (*)(void*, unsigned long);
    using TypeOf = unsigned long (*)();
    using Sink = void* (*)(void*);
    using Destroy = void (*)(void*);
    const auto make = advToolkitCall::Find<New>("gtk_entry_new");
    const auto character = advToolkitCall::Find<Get>("gtk_entry_get_invisible_char");
    const auto visible = advToolkitCall::Find<Visible>("gtk_entry_get_visibility");
    const auto property = advToolkitCall::Find<GetProperty>("g_object_get");
    const auto isA = advToolkitCall::Find<IsA>("g_type_check_instance_is_a");
    const auto entryType = advToolkitCall::Find<TypeOf>("gtk_entry_get_type");
    const auto sink = advToolkitCall::Find<Sink>("g_object_ref_sink");
    const auto destroy = advToolkitCall::Find<Destroy>("gtk_widget_destroy");
    ASSERT_TRUE(make && character && visible && property && isA && entryType && sink && destroy);
    // What the toolkit chooses for an entry of its own, placed nowhere.
    void* bare = sink(make());
    // Read before the program's own entries are made, as the reference for what the toolkit picks
    // by itself.
    const unsigned chosen = character(bare);
    // Starts at -1 so that a property that was not read cannot pass for the expected 0. Below, set
    // starts at 0 for the same reason, as 1 is expected there.
    int bareSet = -1;
    property(bare, "invisible-char-set", &bareSet, nullptr);
    destroy(bare);
    // A bare entry has not been told its character. This confirms that the 1 found on the window's
    // entries comes from the program and not from the toolkit.
    EXPECT_EQ(bareSet, 0);
    ASSERT_NE(chosen, 0u);

    auto* plain = new wxTextCtrl(frame, wxID_ANY, "12");
    auto* password = new wxTextCtrl(frame, wxID_ANY, "secret", wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD);
    auto* spin = new advSpinCtrl(advContext().SetParent(frame).SetMin(0).SetMax(99));
    frame->Show();
    for (wxWindow* window : std::initializer_list<wxWindow*>{plain, password, spin})
    {
        SCOPED_TRACE(window == plain ? "text" : window == password ? "password" : "spin");
        void* entry = window->GetHandle();
        // In GTK 3 a spin button is itself an entry, so the handle of all three controls can be
        // passed to the entry functions. The check guards those calls, which take untyped
        // pointers.
        ASSERT_TRUE(entry && isA(entry, entryType()));
        int set = 0;
        property(entry, "invisible-char-set", &set, nullptr);
        EXPECT_EQ(set, 1);
        EXPECT_EQ(character(entry), chosen);
    }
    // Setting the character must not make a password readable: the entry still hides its text,
    // while GetValue returns it in clear.
    EXPECT_FALSE(visible(password->GetHandle()));
    EXPECT_EQ(password->GetValue(), "secret");
}
#endif

#ifdef __WXGTK3__
TEST_F(advTextEntry, AFontGivenToASpinInAShownWindowIsDrawnAtOnce)
{
    // The theme moves spin buttons from one style to the next over a few
    // frames; a font is not one of those moves.
    frame->Show();
    auto* spin = new advSpinCtrl(advContext().SetParent(frame).SetMin(0).SetMax(99));
    // Waits until the control is on screen and the queue is empty, so that the size read next is
    // the settled one.
    ASSERT_TRUE(PumpUntil([&] { return spin->IsShownOnScreen() && !wxTheApp->HasPendingEvents(); }, 5));
    const double before = ToolkitFontPoints(*spin);
    ASSERT_GT(before, 0);
    spin->SetFont(wxFont(wxFontInfo(static_cast<float>(before + 8)).Bold()));
    // No events run between SetFont and this line, so the new size has to be in force at once. The
    // second check, after the queue has emptied, shows that a later style change does not take it
    // back.
    EXPECT_NEAR(ToolkitFontPoints(*spin), before + 8, 0.05);
    PumpUntil([] { return !wxTheApp->HasPendingEvents(); }, 1);
    EXPECT_NEAR(ToolkitFontPoints(*spin), before + 8, 0.05);
    // The way back to the smaller size is checked too, again without handling events in between.
    spin->SetFont(wxFont(wxFontInfo(static_cast<float>(before))));
    EXPECT_NEAR(ToolkitFontPoints(*spin), before, 0.05);
}
#endif

TEST_F(advTextEntry, TimePickerStartsAtTheRecordValue)
{
    EXPECT_FALSE(advTimePickerCtrl::ReadInitialTime("").IsValid());
    // The date is read day first, so 01/02/2021 is 1 February. The form with the year in front is
    // accepted as well, and an empty text gives an invalid time, not midnight.
    EXPECT_EQ(advTimePickerCtrl::ReadInitialTime("01/02/2021 08:30:00.0").Format("%Y-%m-%d %H:%M:%S"),
              "2021-02-01 08:30:00");
    EXPECT_EQ(advTimePickerCtrl::ReadInitialTime("2021/02/01 08:30:00.0").Format("%H:%M:%S"), "08:30:00");
    advContext context;
    context.SetParent(frame).SetValue("01/02/2021 08:30:00.0");
    advTimePickerCtrl picker(context);
    EXPECT_EQ(picker.GetValue().Format("%H:%M:%S"), "08:30:00");
}

TEST_F(advTextEntry, ToolBarFollowsTheDisplayClass)
{
    advApp* app = advApp::GetApp();
    ASSERT_TRUE(app);
    // The display class belongs to the whole application, so the value found is kept to be put
    // back.
    const int option = app->GetDisplayClassOption();
    const wxBitmap big(32, 32);
    advContext context;
    context.SetParent(frame);
    const double before = frame->GetFont().GetFractionalPointSize();
    struct Case
    {
        int displayClass;
        double fontScale;
        int iconSize;
    };
    // The small class shrinks the font twice: with a frame font of 12 points, medium gives 10 and
    // small about 8.3. Both use icons of 16 pixels.
    const Case cases[] = {{advApp::DISPLAY_SMALL, 0.8333333 * 0.8333333, 16},
                          {advApp::DISPLAY_MEDIUM, 0.8333333, 16},
                          {advApp::DISPLAY_STANDARD, 1.0, 32},
                          {advApp::DISPLAY_LARGE, 1.0, 32}};
    for (const Case& c : cases)
    {
        app->SetDisplayClass(c.displayClass);
        auto* bar = new advToolBar(context);
        // Put back before the tool is added and the results are checked. The bar must therefore
        // keep the class it was created with, since the 32-pixel picture is still reduced to 16
        // after this line.
        app->SetDisplayClass(option);
        EXPECT_NEAR(bar->GetFont().GetFractionalPointSize(), before * c.fontScale, 0.05) << c.displayClass;
        wxToolBarToolBase* tool = bar->AddToolBitmap(wxID_OK, "ok", big, "Valider");
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->GetNormalBitmap().GetWidth(), c.iconSize) << c.displayClass;
        EXPECT_EQ(tool->GetNormalBitmap().GetHeight(), c.iconSize) << c.displayClass;
        bar->Destroy();
    }
}

TEST_F(advTextEntry, ImageListAddsEachNameOnce)
{
    advImageList list(16, 16, true, 1);
    // With false the list just looks the name up: -1 says that it is not there, and nothing is
    // loaded. Once the picture is in, the same call returns its index.
    EXPECT_EQ(list.AddIcon("./res/16x16_add.png", false), -1);
    const int first = list.AddIcon("./res/16x16_add.png");
    ASSERT_GE(first, 0);
    // A name already in the list gives its first index back, so the count stays at 1.
    EXPECT_EQ(list.AddIcon("./res/16x16_add.png"), first);
    EXPECT_EQ(list.AddIcon("./res/16x16_add.png", false), first);
    EXPECT_EQ(list.GetImageCount(), 1);
    // A larger picture is brought to the list's size.
    const int second = list.AddIcon("./res/32x32_calc.png");
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(list.GetBitmap(second).GetWidth(), 16);
    // A picture that cannot be found adds no empty entry: the count stays at 2 and the indexes
    // handed out earlier remain valid.
    EXPECT_EQ(list.AddIcon("./res/absent.png"), -1);
    EXPECT_EQ(list.GetImageCount(), 2);

    // Here the bare file name is enough, without the folder that the list was given; a missing
    // picture gives an icon that is not Ok.
    advIcon icon("32x32_calc.png", wxBITMAP_TYPE_PNG, "", -1, -1);
    EXPECT_TRUE(icon.IsOk());
    advIcon missing("absent.png", wxBITMAP_TYPE_PNG, "", -1, -1);
    EXPECT_FALSE(missing.IsOk());
}

TEST_F(advTextEntry, StaticBoxMatrixAndAddress)
{
    advContext context;
    context.SetParent(frame).SetLabel("Cadre").SetSize(wxSize(200, 120));
    advStaticBox box(context);
    // The first argument says whether to create a missing matrix. With false a new box gives null;
    // once it has been made, the same call returns that very matrix.
    EXPECT_EQ(box.GetTemplateMatrix(false, nullptr), nullptr);
    advTemplateMatrix* matrix = box.GetTemplateMatrix(true, nullptr);
    ASSERT_NE(matrix, nullptr);
    EXPECT_EQ(box.GetTemplateMatrix(false, nullptr), matrix);
    const wxRect inner = box.GetInnerRect();
    EXPECT_TRUE(box.GetClientRect().Contains(inner));
    // Room is kept for the label.
    EXPECT_LT(inner.height, box.GetClientRect().height);
    box.FitInside();

    advIPV4address address("127.0.0.1", 7000);
    EXPECT_EQ(address.IPAddress(), "127.0.0.1");
    EXPECT_EQ(address.Service(), 7000);
    EXPECT_FALSE(advIPV4address::GetHostAddress().empty());
}
