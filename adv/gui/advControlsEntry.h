// The simple wrappers of entry and display controls, each made by its kind's
// factory without a window and created from a construction record
// (CreateFromContext), or created at once from a record; and the small
// picture and address classes beside them.
#pragma once

#include <map>
#include <memory>

#include <wx/datectrl.h>
#include <wx/icon.h>
#include <wx/imaglist.h>
#include <wx/radiobut.h>
#include <wx/scrolbar.h>
#include <wx/socket.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/timectrl.h>
#include <wx/toolbar.h>

class advContext;
class advTemplateConsole;
class advTemplateMatrix;

// Starts with no date; style wxDP_DROPDOWN | wxDP_ALLOWNONE by default.
class advDatePickerCtrl : public wxDatePickerCtrl
{
public:
    advDatePickerCtrl() = default;
    explicit advDatePickerCtrl(const advContext& context);
    bool CreateFromContext(const advContext& context);

    wxDECLARE_DYNAMIC_CLASS(advDatePickerCtrl);
};

// Starts at the record's value read as a date and time (day first, or year
// first when the fifth character is no digit); an empty value sets none.
class advTimePickerCtrl : public wxTimePickerCtrl
{
public:
    advTimePickerCtrl() = default;
    explicit advTimePickerCtrl(const advContext& context);
    bool CreateFromContext(const advContext& context);
    // The initial time of a record value (the invalid date for none).
    static wxDateTime ReadInitialTime(const wxString& value);

    wxDECLARE_DYNAMIC_CLASS(advTimePickerCtrl);
};

class advRadioButton : public wxRadioButton
{
public:
    advRadioButton() = default;
    explicit advRadioButton(const advContext& context);
    bool CreateFromContext(const advContext& context);

    wxDECLARE_DYNAMIC_CLASS(advRadioButton);
};

// Horizontal by default; it has no kind name.
class advScrollBar : public wxScrollBar
{
public:
    advScrollBar() = default;
    explicit advScrollBar(const advContext& context);
    bool CreateFromContext(const advContext& context);

    wxDECLARE_DYNAMIC_CLASS(advScrollBar);
};

// Ranges over the record's minimum and maximum and starts at the minimum;
// the validator is set once the control exists. Best width 64.
class advSpinCtrl : public wxSpinCtrl
{
public:
    advSpinCtrl() = default;
    explicit advSpinCtrl(const advContext& context);
    bool CreateFromContext(const advContext& context);
    // A font given once the control exists is shown at once.
    bool SetFont(const wxFont& font) override;

protected:
    wxSize DoGetBestSize() const override;

private:
    // The least width the toolkit draws the entry and its buttons in.
    int LeastWidth() const;

    wxDECLARE_DYNAMIC_CLASS(advSpinCtrl);
};

// A labelled box that can lay out a template matrix in its inner rectangle.
class advStaticBox : public wxStaticBox
{
public:
    advStaticBox() = default;
    explicit advStaticBox(const advContext& context);
    ~advStaticBox() override;
    bool CreateFromContext(const advContext& context);

    // The box's matrix, made on demand when `create` is set.
    advTemplateMatrix* GetTemplateMatrix(bool create, advTemplateConsole* owner);
    // Where the box's children go: the client rectangle less the borders the
    // box keeps for its label, in the children's coordinates (on GTK these
    // start inside the frame, below the label).
    wxRect GetInnerRect() const;
    void FitInside() override;

private:
    std::unique_ptr<advTemplateMatrix> m_matrix;

    wxDECLARE_DYNAMIC_CLASS(advStaticBox);
};

class advStaticText : public wxStaticText
{
public:
    advStaticText() = default;
    explicit advStaticText(const advContext& context);
    bool CreateFromContext(const advContext& context);

    wxDECLARE_DYNAMIC_CLASS(advStaticText);
};

// On small displays (classes 1 and 2) the font is smaller and the tool
// pictures are brought to 16 x 16.
class advToolBar : public wxToolBar
{
public:
    advToolBar() = default;
    explicit advToolBar(const advContext& context);
    bool CreateFromContext(const advContext& context);

    wxToolBarToolBase* AddToolBitmap(int id, const wxString& label, const wxBitmap& bitmap,
                                     const wxString& shortHelp, wxItemKind kind = wxITEM_NORMAL);
    // The size tool pictures are brought to; -1 keeps them as they are.
    int GetIconSize() const { return m_iconSize; }
    // The picture brought to the icon size (high quality) when the size is
    // positive and the picture is not that square; else the picture itself.
    // Every tool bar, classic or docking, fits its pictures with it.
    static wxBitmap FitIcon(const wxBitmap& bitmap, int iconSize);

private:
    int m_iconSize = -1;

    wxDECLARE_DYNAMIC_CLASS(advToolBar);
};

// An icon loaded by name from the resource folder ("./res/") or a given one.
class advIcon : public wxIcon
{
public:
    advIcon() = default;
    advIcon(const wxString& name, wxBitmapType type, const wxString& folder = wxString(), int width = -1,
            int height = -1);
    bool Load(const wxString& name, wxBitmapType type, const wxString& folder, int width, int height);
};

// An image list that adds each named picture once, brought to its size.
class advImageList : public wxImageList
{
public:
    advImageList(int width, int height, bool mask = true, int initialCount = 1);
    // The index of the named picture: known names give their index; unknown
    // ones are loaded (PNG) when `load` is set, else -1. -1 (reported) for
    // a picture that cannot be loaded.
    int AddIcon(const wxString& name, bool load = true);

private:
    std::map<wxString, int> m_indexes;
    int m_iconWidth = -1;
    int m_iconHeight = -1;
};

class advIPV4address : public wxIPV4address
{
public:
    advIPV4address() = default;
    advIPV4address(const wxString& hostName, int port);
    // The dotted address of this machine.
    static wxString GetHostAddress();
};

namespace advControlsEntry
{
// Registers the kinds "datepickerctrl", "timepickerctrl", "radiobutton",
// "spinctrl", "staticbox", "statictext", "textctrl" and "toolbar" and their
// creation ranks. Called once at start-up, after advContext::InitTables.
void RegisterConstruction();
} // namespace advControlsEntry
