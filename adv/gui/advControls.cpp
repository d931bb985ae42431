// The small control wrappers' creation from a construction record.
#include "advControls.h"

#include "advBitmap.h"
#include "advContext.h"

// Builds seven wxWidgets controls from an advContext construction record. A control is either
// default-constructed and then given its window by CreateFromContext, or made in one go by the
// constructor that takes the record and forwards to the same method. Most methods pass record
// fields straight to the base Create; the button, the link and the banner also choose a picture,
// an alignment or a side. Links share one address for the whole program, read at the moment each
// is created, so it has to be set before them.
wxIMPLEMENT_DYNAMIC_CLASS(advButton, wxButton);
wxIMPLEMENT_DYNAMIC_CLASS(advCheckBox, wxCheckBox);
wxIMPLEMENT_DYNAMIC_CLASS(advColourPickerCtrl, wxColourPickerCtrl);
wxIMPLEMENT_DYNAMIC_CLASS(advHyperlinkCtrl, wxHyperlinkCtrl);
wxIMPLEMENT_DYNAMIC_CLASS(advBannerWindow, wxBannerWindow);
wxIMPLEMENT_DYNAMIC_CLASS(advCollapsiblePane, wxCollapsiblePane);
wxIMPLEMENT_DYNAMIC_CLASS(advComboBox, wxComboBox);

// ---------------------------------------------------------------- advButton

advButton::advButton(const advContext& context)
{
    // The result is dropped here; a caller that must know whether the window was made uses the
    // default constructor and calls CreateFromContext itself.
    CreateFromContext(context);
}

bool advButton::CreateFromContext(const advContext& context)
{
    // The picture is set only after Create succeeds, because SetBitmap works on an existing
    // window.
    if (!Create(context.GetParent(), context.GetId(), context.GetLabel(), context.GetPosition(), context.GetSize(),
                context.GetStyle(0), context.GetValidator(), context.GetName("advButton")))
        return false;
    // A valid bitmap in the record wins; the image name is tried only when the bitmap is null or
    // not OK.
    if (const wxBitmap* bitmap = context.GetBitmap(); bitmap && bitmap->IsOk())
        SetBitmap(*bitmap, wxLEFT);
    else if (!context.GetImage().empty())
    {
        advBitmap icon(context.GetImage(), wxBITMAP_TYPE_PNG);
        if (icon.IsOk())
            SetBitmap(icon, wxLEFT);
    }
    // True reports the window alone: a picture that fails to load leaves a button with just its
    // label.
    return true;
}

// ---------------------------------------------------------------- advCheckBox

advCheckBox::advCheckBox(const advContext& context)
{
    CreateFromContext(context);
}

bool advCheckBox::CreateFromContext(const advContext& context)
{
    return Create(context.GetParent(), context.GetId(), context.GetLabel(), context.GetPosition(), context.GetSize(),
                  context.GetStyle(0), context.GetValidator(), context.GetName("advCheckBox"));
}

// ---------------------------------------------------------------- advColourPickerCtrl

advColourPickerCtrl::advColourPickerCtrl(const advContext& context)
{
    CreateFromContext(context);
}

bool advColourPickerCtrl::CreateFromContext(const advContext& context)
{
    return Create(context.GetParent(), context.GetId(), context.GetTransColour(), context.GetPosition(),
                  context.GetSize(), context.GetStyle(0), context.GetValidator(),
                  context.GetName("advColourPickerCtrl"));
}

// ---------------------------------------------------------------- advHyperlinkCtrl

namespace
{
wxString& TargetAddress()
{
    // Being local to the function, the string is built on first use, so it is ready even for a
    // call made during static initialization elsewhere.
    static wxString address = "https://www.example.com/";
    return address;
}
} // namespace

void advHyperlinkCtrl::SetTargetAddress(const wxString& address)
{
    // Links read this once, in CreateFromContext, so a new address reaches only those created
    // afterwards.
    TargetAddress() = address;
}

wxString advHyperlinkCtrl::GetTargetAddress()
{
    return TargetAddress();
}

advHyperlinkCtrl::advHyperlinkCtrl(const advContext& context)
{
    CreateFromContext(context);
}

bool advHyperlinkCtrl::CreateFromContext(const advContext& context)
{
    // The window library refuses a link with neither text nor address.
    const wxString address = GetTargetAddress();
    const wxString label = context.GetLabel().empty() ? address : context.GetLabel();
    // The window library wants exactly one alignment: a style without one
    // (such as 0) aligns the text on the left.
    long style = context.GetStyle(wxHL_DEFAULT_STYLE);
    // A style of 0 becomes wxHL_ALIGN_LEFT alone, while wxHL_DEFAULT_STYLE already holds
    // wxHL_ALIGN_CENTRE and passes unchanged.
    if (!(style & (wxHL_ALIGN_LEFT | wxHL_ALIGN_RIGHT | wxHL_ALIGN_CENTRE)))
        style |= wxHL_ALIGN_LEFT;
    return Create(context.GetParent(), context.GetId(), label, address, context.GetPosition(), context.GetSize(),
                  style, context.GetName("advHyperlinkCtrl"));
}

// ---------------------------------------------------------------- advBannerWindow

advBannerWindow::advBannerWindow(const advContext& context)
{
    CreateFromContext(context);
}

bool advBannerWindow::CreateFromContext(const advContext& context)
{
    const int direction = context.GetDirection();
    // The comparison is for equality, so a combination such as wxLEFT | wxTOP, or 0, falls back to
    // wxLEFT and the cast only sees a single side.
    const wxDirection side = direction == wxRIGHT || direction == wxTOP || direction == wxBOTTOM
                                 ? static_cast<wxDirection>(direction)
                                 : wxLEFT;
    if (!Create(context.GetParent(), context.GetId(), side, context.GetPosition(), context.GetSize(),
                context.GetStyle(0), context.GetName("advBannerWindow")))
        return false;
    // The record's value becomes the title; the message below it stays empty.
    SetText(context.GetValue(), wxString());
    return true;
}

// ---------------------------------------------------------------- advCollapsiblePane

advCollapsiblePane::advCollapsiblePane(const advContext& context)
{
    CreateFromContext(context);
}

bool advCollapsiblePane::CreateFromContext(const advContext& context)
{
    return Create(context.GetParent(), context.GetId(), context.GetLabel(), context.GetPosition(), context.GetSize(),
                  context.GetStyle(0), context.GetValidator(), context.GetName("advCollapsiblePane"));
}

// ---------------------------------------------------------------- advComboBox

advComboBox::advComboBox(const advContext& context)
{
    CreateFromContext(context);
}

bool advComboBox::CreateFromContext(const advContext& context)
{
    // The 0 and nullptr are the count and array of choices: items are appended after creation.
    return Create(context.GetParent(), context.GetId(), context.GetValue(), context.GetPosition(), context.GetSize(),
                  0, nullptr, context.GetStyle(0), context.GetValidator(), context.GetName("advComboBox"));
}
