// Thin wrappers over window-library controls, each made by its kind's
// factory without a window (default constructor) and created from a
// construction record (CreateFromContext), or created at once from a record.
// Each reads the record's parent, id, position, size, style (its own default
// when the record holds -1) and name (its class name when the record has
// none), plus what the control needs.
#pragma once

#include <wx/bannerwindow.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clrpicker.h>
#include <wx/collpane.h>
#include <wx/combobox.h>
#include <wx/hyperlink.h>

class advContext;

// A button that can refuse the keyboard focus; it shows the record's bitmap,
// else the PNG of its image name, on the left of its label.
class advButton : public wxButton
{
public:
    advButton() = default;
    explicit advButton(const advContext& context);
    bool CreateFromContext(const advContext& context);

    bool AcceptsFocus() const override { return m_acceptsFocus && wxButton::AcceptsFocus(); }
    bool AcceptsFocusFromKeyboard() const override { return m_acceptsFocus && wxButton::AcceptsFocusFromKeyboard(); }
    void SetAcceptsFocus(bool accepts) { m_acceptsFocus = accepts; }
    bool GetAcceptsFocus() const { return m_acceptsFocus; }

private:
    bool m_acceptsFocus = true;

    wxDECLARE_DYNAMIC_CLASS(advButton);
};

class advCheckBox : public wxCheckBox
{
public:
    advCheckBox() = default;
    explicit advCheckBox(const advContext& context);
    bool CreateFromContext(const advContext& context);

    wxDECLARE_DYNAMIC_CLASS(advCheckBox);
};

// Starts with the record's transparent colour (black unless set).
class advColourPickerCtrl : public wxColourPickerCtrl
{
public:
    advColourPickerCtrl() = default;
    explicit advColourPickerCtrl(const advContext& context);
    bool CreateFromContext(const advContext& context);

    wxDECLARE_DYNAMIC_CLASS(advColourPickerCtrl);
};

// Shows the record's label; the address it opens is a setting of the control.
class advHyperlinkCtrl : public wxHyperlinkCtrl
{
public:
    advHyperlinkCtrl() = default;
    explicit advHyperlinkCtrl(const advContext& context);
    bool CreateFromContext(const advContext& context);

    static void SetTargetAddress(const wxString& address);
    static wxString GetTargetAddress();

    wxDECLARE_DYNAMIC_CLASS(advHyperlinkCtrl);
};

// Draws its band on the record's direction; the title is the record's value.
class advBannerWindow : public wxBannerWindow
{
public:
    advBannerWindow() = default;
    explicit advBannerWindow(const advContext& context);
    bool CreateFromContext(const advContext& context);

    wxDECLARE_DYNAMIC_CLASS(advBannerWindow);
};

// Over the native pane: the GTK build of the window library has no generic one.
class advCollapsiblePane : public wxCollapsiblePane
{
public:
    advCollapsiblePane() = default;
    explicit advCollapsiblePane(const advContext& context);
    bool CreateFromContext(const advContext& context);

    wxDECLARE_DYNAMIC_CLASS(advCollapsiblePane);
};

// Starts with the record's value as text and no items.
class advComboBox : public wxComboBox
{
public:
    advComboBox() = default;
    explicit advComboBox(const advContext& context);
    bool CreateFromContext(const advContext& context);

    wxDECLARE_DYNAMIC_CLASS(advComboBox);
};
