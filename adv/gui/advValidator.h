// The validator of entry controls: ties a control to a typed value (a cell
// or field of a table), writes the value into the control when its window
// is initialised and reads it back when the window is accepted; without a
// value it can check that a text control holds an IPv4 address. The
// transfer follows the control's class. The value is not owned and must
// outlive every window holding a copy of the validator.
//
// A null value stays null when the user leaves the control as it was shown:
// a picker or spin control cannot show "no value", and accepting a dialog
// must not turn an untouched empty date or number into today or the minimum.
#pragma once

#include <wx/longlong.h>
#include <wx/string.h>
#include <wx/validate.h>

class sqlData;
class sqlField;
class wxTextCtrl;
class wxWindow;

// A composite control whose value is the text of a field inside it (a text
// field with a selection button): the validator moves values through that
// field as it does for a text field.
class advTextHolder
{
public:
    virtual ~advTextHolder() = default;
    virtual wxTextCtrl* GetHeldText() const = 0;
};

class advValidator : public wxValidator
{
public:
    enum
    {
        advVALIDATOR_IPV4 = 1,
        advVALIDATOR_PORT = 2
    };

    explicit advValidator(int flags = 0);
    advValidator(sqlData* value, const wxString& name, const wxString& format, int flags);
    // Value, name and format of the field; a null field binds nothing.
    advValidator(const sqlField* field, int flags);
    advValidator(const advValidator& other);

    wxObject* Clone() const override { return new advValidator(*this); }
    bool Validate(wxWindow* parent) override;
    bool TransferToWindow() override;
    bool TransferFromWindow() override;

    // A numeric value in a text control must read back as its own kind: a
    // whole number for short and long values, a decimal number (',' or '.')
    // for doubles, digits and time separators or a status word for times
    // and rankings (empty: no time). Refused: the error message, false.
    bool ValidateField();
    // The same check on a text, without a window.
    static bool IsValidEntry(const sqlData& value, const wxString& text, const wxString& format);
    // Four parts of 0 to 255 separated by points; a disabled control passes.
    bool ValidateIPv4();
    // A whole number from 1 to 65535; a disabled control passes.
    bool ValidatePort();

    sqlData* GetValue() const { return m_value; }
    const wxString& GetName() const { return m_name; }
    const wxString& GetFormat() const { return m_format; }
    int GetFlags() const { return m_flags; }

private:
    sqlData* m_value = nullptr;
    wxString m_name;
    wxString m_format;
    int m_flags = 0;
    // Set by TransferToWindow when a null value was shown as `m_shown`
    // (a picker's date as ticks, a spin control's number).
    bool m_shownNull = false;
    wxLongLong m_shown;

    wxDECLARE_DYNAMIC_CLASS(advValidator);
};
