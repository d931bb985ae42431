// The validator of entry controls: ties a control to a typed value (a cell
// or field of a table), writes the value into the control when its window
// is initialised and reads it back when the window is accepted; without a
// value it can check that a text control holds an IPv4 address. The
// transfer follows the control's class. The value is not owned and must
// outlive every window holding a copy of the validator.
#pragma once

#include <wx/string.h>
#include <wx/validate.h>

class sqlData;
class sqlField;

class advValidator : public wxValidator
{
public:
    enum
    {
        advVALIDATOR_IPV4 = 1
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

    // A numeric value in a text control must be a whole number.
    bool ValidateField();
    // Four parts of 0 to 255 separated by points; a disabled control passes.
    bool ValidateIPv4();

    sqlData* GetValue() const { return m_value; }
    const wxString& GetName() const { return m_name; }
    const wxString& GetFormat() const { return m_format; }
    int GetFlags() const { return m_flags; }

private:
    sqlData* m_value = nullptr;
    wxString m_name;
    wxString m_format;
    int m_flags = 0;

    wxDECLARE_DYNAMIC_CLASS(advValidator);
};
