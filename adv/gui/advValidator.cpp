// advValidator: transfers by control class and the entry checks.
#include "advValidator.h"

#include <memory>

#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/log.h>
#include <wx/srchctrl.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/timectrl.h>

#include "advComboTable.h"
#include "advString.h"
#include "advTools.h"
#include "sqlData.h"
#include "sqlField.h"
#include "sqlRankingStatus.h"

// Moves a bound sqlData value into a control and back, and checks what was typed. TransferToWindow
// fills the control and notes what it showed; Validate checks the entry and the optional address
// and port rules; TransferFromWindow stores the result. The two transfers share m_shownNull and
// m_shown, which let an untouched picker or spin control leave a null value null.
wxIMPLEMENT_DYNAMIC_CLASS(advValidator, wxValidator);

advValidator::advValidator(int flags) : m_flags(flags) {}

advValidator::advValidator(sqlData* value, const wxString& name, const wxString& format, int flags)
    : m_value(value), m_name(name), m_format(format), m_flags(flags)
{
}

advValidator::advValidator(const sqlField* field, int flags) : m_flags(flags)
{
    // A null field leaves no bound value: Validate then applies just the flag checks, and both
    // transfers return true without moving anything.
    if (!field)
        return;
    m_value = field->GetDataPtr();
    m_name = field->GetName();
    m_format = field->GetFormat();
}

// The copy points at the same bound value, which must outlive both. The record of what the control
// showed is not copied; TransferToWindow sets it.
advValidator::advValidator(const advValidator& other)
    : wxValidator(), m_value(other.m_value), m_name(other.m_name), m_format(other.m_format), m_flags(other.m_flags)
{
    Copy(other);
}

// The first failing check ends the validation, so a single error is logged per attempt.
bool advValidator::Validate(wxWindow*)
{
    if (m_value && !ValidateField())
        return false;
    if ((m_flags & advVALIDATOR_IPV4) && !ValidateIPv4())
        return false;
    if ((m_flags & advVALIDATOR_PORT) && !ValidatePort())
        return false;
    return true;
}

bool advValidator::IsValidEntry(const sqlData& value, const wxString& text, const wxString& format)
{
    if (!value.IsNumber())
        return true;
    switch (value.GetType())
    {
    case sqlTypeShort:
    case sqlTypeLong:
        // wxString::IsNumber allows a leading sign and is true for an empty string, hence the
        // separate test: "-12" passes, "" and "1.5" do not.
        return !text.empty() && text.IsNumber();
    case sqlTypeDouble:
    {
        double number = 0.0;
        // Unlike the integer types, an empty text is accepted here.
        return text.empty() || sqlDouble::ReadNumber(text, number);
    }
    default:
        break;
    }
    // Times and rankings: their own reading decides, on a scratch copy; it
    // reads any text, so the characters are checked first.
    if (text.empty())
        return true;
    wxString trimmed = text;
    advString::TrimBoth(trimmed);
    const bool hasDigit = trimmed.find_first_of("0123456789") != wxString::npos;
    // Once there is a digit, just these characters may surround it: "1h05" and "12:34.5" go on to
    // the conversion, "12x" is refused.
    if (hasDigit && trimmed.find_first_not_of("0123456789:.,;h +-") != wxString::npos)
        return false;
    if (!hasDigit)
    {
        int32_t code = 0;
        // Text without digits must be "KO" in any letter case or a status that FindStatus knows.
        if (!trimmed.IsSameAs("KO", false) && !sqlRankingStatus::FindStatus(trimmed, trimmed, code))
            return false;
    }
    // Converting on a clone keeps the bound value unchanged while the entry is only being checked.
    std::unique_ptr<sqlData> scratch(value.Clone());
    return scratch && scratch->SetString(text, format);
}

namespace
{
// The text field a value is typed into: the window itself, or the field a
// composite control holds.
wxTextCtrl* TextOf(wxWindow* window)
{
    if (auto* text = dynamic_cast<wxTextCtrl*>(window))
        return text;
    auto* holder = dynamic_cast<advTextHolder*>(window);
    return holder ? holder->GetHeldText() : nullptr;
}
} // namespace

bool advValidator::ValidateField()
{
    if (!advTools::Assert(m_value != nullptr))
        return true;
    wxTextCtrl* text = TextOf(GetWindow());
    // Values that are not numbers, and controls without a text field, pass unchecked.
    if (m_value->IsNumber() && text)
    {
        const wxString entry = text->GetValue();
        if (!IsValidEntry(*m_value, entry, m_format))
        {
            wxLogError("Erreur Saisie %s : Nombre Invalide : %s !", m_name, entry);
            return false;
        }
    }
    return true;
}

bool advValidator::ValidateIPv4()
{
    wxWindow* window = GetWindow();
    // A disabled control cannot be corrected by the user, so it does not block the dialog.
    if (!window || !window->IsEnabled())
        return true;
    wxTextCtrl* text = TextOf(window);
    const wxString address = text ? text->GetValue() : wxString();
    if (address.empty())
    {
        wxLogError("Adresse IP vide ...");
        return false;
    }
    const bool valid = advTools::IsIPv4Address(address);
    if (!valid)
        wxLogError("Adresse IP non valide ...");
    return valid;
}

bool advValidator::ValidatePort()
{
    wxWindow* window = GetWindow();
    if (!window || !window->IsEnabled())
        return true;
    wxTextCtrl* text = TextOf(window);
    // A result of 0 means refusal; a window without a text field is read as empty text.
    if (advTools::ReadPort(text ? text->GetValue() : wxString()) == 0)
    {
        wxLogError("Port non valide ...");
        return false;
    }
    return true;
}

namespace
{
// wxDateTime::GetValue needs a valid date, so a picker showing none is recorded as -1.
wxLongLong Ticks(const wxDateTime& date) { return date.IsValid() ? date.GetValue() : wxLongLong(-1); }
} // namespace

// Without a window, a bound value or a control of a known kind there is
// nothing to move: the dialog may still be accepted.
bool advValidator::TransferToWindow()
{
    wxWindow* window = GetWindow();
    if (!window || !m_value)
        return true;
    m_shownNull = m_value->IsNull();
    // This unformatted text serves combos, search fields and labels. Text fields use m_format
    // instead, in both directions, so that what is shown can be read back.
    const wxString text = m_value->Format(wxString(), wxString());
    if (auto* table = dynamic_cast<advComboTable*>(window))
    {
        if (m_value->IsNull())
            table->SetSelection(wxNOT_FOUND);
        else
            table->SetValue(text);
    }
    else if (auto* combo = dynamic_cast<wxComboBox*>(window))
    {
        if (m_value->IsNull())
            combo->SetSelection(wxNOT_FOUND);
        else
            combo->SetValue(text);
    }
    else if (auto* date = dynamic_cast<wxDatePickerCtrl*>(window))
    {
        // A picker that allows no date shows none; another shows today.
        const wxDateTime shown = !m_value->IsNull()          ? m_value->GetDateTime(wxDefaultDateTime)
                                 : date->HasFlag(wxDP_ALLOWNONE) ? wxDefaultDateTime
                                                                 : wxDateTime::Now();
        date->SetValue(shown);
        // Read back from the control, since it may hold something other than what was set, and the
        // later comparison is with the control's value.
        m_shown = Ticks(date->GetValue());
    }
    else if (auto* time = dynamic_cast<wxTimePickerCtrl*>(window))
    {
        time->SetValue(m_value->IsNull() ? wxDateTime::Now() : m_value->GetDateTime(wxDefaultDateTime));
        m_shown = Ticks(time->GetValue());
    }
    else if (auto* spin = dynamic_cast<wxSpinCtrl*>(window))
    {
        spin->SetValue(m_value->GetLong(spin->GetMin()));
        m_shown = spin->GetValue();
    }
    else if (auto* search = dynamic_cast<wxSearchCtrl*>(window))
        search->ChangeValue(text);
    else if (wxTextCtrl* entry = TextOf(window))
        entry->ChangeValue(m_value->Format(m_format, wxString()));
    else if (auto* control = dynamic_cast<wxControl*>(window))
        control->SetLabelText(text);
    return true;
}

// The results of SetString are not looked at, so invalid numbers must have been stopped by
// Validate beforehand. A window that is neither a known kind nor a wxControl returns false.
bool advValidator::TransferFromWindow()
{
    wxWindow* window = GetWindow();
    if (!window || !m_value)
        return true;
    // The order of the casts matters: wxControl comes last because it is the base of the standard
    // controls above and would otherwise catch them.
    if (auto* table = dynamic_cast<advComboTable*>(window))
        m_value->SetString(table->GetValue(), wxString());
    else if (auto* combo = dynamic_cast<wxComboBox*>(window))
        m_value->SetString(combo->GetValue(), wxString());
    else if (auto* date = dynamic_cast<wxDatePickerCtrl*>(window))
    {
        const wxDateTime chosen = date->GetValue();
        // An empty picker is a deliberate null; a date equal to the one shown for a null value is
        // taken as untouched and leaves it null.
        if (!chosen.IsValid())
            m_value->SetNull(true);
        else if (!(m_shownNull && Ticks(chosen) == m_shown))
            m_value->SetDateTime(chosen);
    }
    else if (auto* time = dynamic_cast<wxTimePickerCtrl*>(window))
    {
        const wxDateTime chosen = time->GetValue();
        if (!(m_shownNull && Ticks(chosen) == m_shown))
            m_value->SetDateTime(chosen);
    }
    else if (auto* spin = dynamic_cast<wxSpinCtrl*>(window))
    {
        // If a null value was shown as 3, reading 3 leaves it null, while 5 is stored. A value
        // that was not null is written in either case.
        if (!(m_shownNull && spin->GetValue() == m_shown))
            m_value->SetString(advString::FromInt(spin->GetValue()), wxString());
    }
    else if (auto* search = dynamic_cast<wxSearchCtrl*>(window))
        m_value->SetString(search->GetValue(), wxString());
    else if (wxTextCtrl* entry = TextOf(window))
        m_value->SetString(entry->GetValue(), m_format);
    else if (auto* control = dynamic_cast<wxControl*>(window))
        m_value->SetString(control->GetLabelText(), wxString());
    else
        return false;
    // Once a value is stored, going back to the number or date first shown counts as a choice and
    // is written.
    m_shownNull = m_value->IsNull();
    return true;
}
