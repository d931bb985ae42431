// The simple entry and display wrappers, the icon, the image list, the
// address, and the registration of their kinds.
#include "advControlsEntry.h"

#include <algorithm>

#include "advAppServices.h"
#include "advBitmap.h"
#include "advContext.h"
#include "advEntryStyle.h"
#include "advScaleRules.h"
#include "advTemplateConsole.h"
#include "advTemplateMatrix.h"
#include "advTextCtrl.h"
#include "advTools.h"
#include "sqlDate.h"

// Wraps the entry and display controls of wxWidgets so that a construction record can create them,
// and adds small helpers for icons, image lists and socket addresses. RegisterConstruction ties
// kind names to wrapper types, whose CreateFromContext then turns the record into a base Create
// call. Some wrappers carry state past creation: the tool bar settles its icon size there and
// applies it to tools added later, and the static box owns a matrix made on first demand. The
// image list remembers the index of each name it has added.
wxIMPLEMENT_DYNAMIC_CLASS(advDatePickerCtrl, wxDatePickerCtrl);
wxIMPLEMENT_DYNAMIC_CLASS(advTimePickerCtrl, wxTimePickerCtrl);
wxIMPLEMENT_DYNAMIC_CLASS(advRadioButton, wxRadioButton);
wxIMPLEMENT_DYNAMIC_CLASS(advScrollBar, wxScrollBar);
wxIMPLEMENT_DYNAMIC_CLASS(advSpinCtrl, wxSpinCtrl);
wxIMPLEMENT_DYNAMIC_CLASS(advStaticBox, wxStaticBox);
wxIMPLEMENT_DYNAMIC_CLASS(advStaticText, wxStaticText);
wxIMPLEMENT_DYNAMIC_CLASS(advToolBar, wxToolBar);

// ---------------------------------------------------------------- pickers

advDatePickerCtrl::advDatePickerCtrl(const advContext& context)
{
    CreateFromContext(context);
}

bool advDatePickerCtrl::CreateFromContext(const advContext& context)
{
    // The invalid date shows as an empty field because the default style holds wxDP_ALLOWNONE; a
    // record style without that flag has no empty state.
    return Create(context.GetParent(), context.GetId(), wxDefaultDateTime, context.GetPosition(), context.GetSize(),
                  context.GetStyle(wxDP_DROPDOWN | wxDP_ALLOWNONE), context.GetValidator(),
                  context.GetName("advDatePickerCtrl"));
}

advTimePickerCtrl::advTimePickerCtrl(const advContext& context)
{
    CreateFromContext(context);
}

wxDateTime advTimePickerCtrl::ReadInitialTime(const wxString& value)
{
    sqlDatetime date;
    // The empty pattern reads day first, or year first when the fifth
    // character is no digit; an empty text leaves the value null.
    date.SetString(value);
    return date.IsNull() ? wxDefaultDateTime : date.GetDateTime(wxDefaultDateTime);
}

bool advTimePickerCtrl::CreateFromContext(const advContext& context)
{
    return Create(context.GetParent(), context.GetId(), ReadInitialTime(context.GetValue()), context.GetPosition(),
                  context.GetSize(), context.GetStyle(wxTP_DEFAULT), context.GetValidator(),
                  context.GetName("advTimePickerCtrl"));
}

// ---------------------------------------------------------------- buttons, bars, spin

advRadioButton::advRadioButton(const advContext& context)
{
    CreateFromContext(context);
}

bool advRadioButton::CreateFromContext(const advContext& context)
{
    return Create(context.GetParent(), context.GetId(), context.GetLabel(), context.GetPosition(), context.GetSize(),
                  context.GetStyle(0), context.GetValidator(), context.GetName("advRadioButton"));
}

advScrollBar::advScrollBar(const advContext& context)
{
    CreateFromContext(context);
}

bool advScrollBar::CreateFromContext(const advContext& context)
{
    // No range or thumb size is set here; the caller gives them with SetScrollbar.
    return Create(context.GetParent(), context.GetId(), context.GetPosition(), context.GetSize(),
                  context.GetStyle(wxSB_HORIZONTAL), context.GetValidator(), context.GetName("advScrollBar"));
}

advSpinCtrl::advSpinCtrl(const advContext& context)
{
    CreateFromContext(context);
}

bool advSpinCtrl::CreateFromContext(const advContext& context)
{
    if (!Create(context.GetParent(), context.GetId(), context.GetLabel(), context.GetPosition(), context.GetSize(),
                context.GetStyle(wxSP_ARROW_KEYS), context.GetMin(), context.GetMax(), context.GetMin(),
                context.GetName("advSpinCtrl")))
        return false;
    // wxSpinCtrl::Create takes no validator, so it is attached once the window exists.
    SetValidator(context.GetValidator());
    // A width asked for below the least one takes the least one instead.
    const wxSize asked = context.GetSize();
    // With a least width of 90, an asked width of 40 becomes 90 and the height stays as asked. A
    // default width of -1 skips this, since DoGetBestSize already respects the least width.
    if (const int least = LeastWidth(); asked.x > 0 && asked.x < least)
        SetInitialSize(wxSize(least, asked.y));
    return true;
}

// The result of DropTransitions is ignored on purpose of order only: where it does nothing and
// returns false, the font is still set.
bool advSpinCtrl::SetFont(const wxFont& font)
{
    // The toolkit's spin button exists (realized, in a shown window) before
    // any font can reach it: it drops the theme's transitions first.
    advEntryStyle::DropTransitions(GetHandle());
    return wxSpinCtrl::SetFont(font);
}

// Asking for the size around a text of zero width leaves just what surrounds the text: borders and
// buttons.
int advSpinCtrl::LeastWidth() const
{
    // GTK's spin buttons sit beside the entry: a narrower allocation leaves
    // no room for them.
    return GetSizeFromTextSize(0).x;
}

// A least width of 50 gives 64, one of 90 gives 90; the height is the base class's own.
wxSize advSpinCtrl::DoGetBestSize() const
{
    // 64 pixels wide, unless the toolkit cannot draw the control in so little.
    return wxSize(std::max(64, LeastWidth()), wxSpinCtrl::DoGetBestSize().y);
}

// ---------------------------------------------------------------- static box and text

advStaticBox::advStaticBox(const advContext& context)
{
    CreateFromContext(context);
}

// Defined here because the header only forward-declares advTemplateMatrix, and unique_ptr needs
// the complete type to delete it.
advStaticBox::~advStaticBox() = default;

bool advStaticBox::CreateFromContext(const advContext& context)
{
    return Create(context.GetParent(), context.GetId(), context.GetLabel(), context.GetPosition(), context.GetSize(),
                  context.GetStyle(0), context.GetName("advStaticBox"));
}

// The owner counts only in the call that makes the matrix; later calls return the same one
// whatever owner they pass. Without a matrix and with `create` false the result is null. The box
// keeps ownership, so the pointer must not be deleted or kept beyond the box's life. The box's own
// address in the name tells the matrices of living boxes apart.
advTemplateMatrix* advStaticBox::GetTemplateMatrix(bool create, advTemplateConsole* owner)
{
    if (!m_matrix && create)
        m_matrix = std::make_unique<advTemplateMatrix>(
            owner, wxString::Format("staticBox_%p", static_cast<void*>(this)), wxString());
    return m_matrix.get();
}

wxRect advStaticBox::GetInnerRect() const
{
    int top = 0;
    int other = 0;
    GetBordersForSizer(&top, &other);
    // With a client area of 200 x 100, a top border of 20 and others of 5, the result is 190 x 75:
    // both side borders come off the width, the top and bottom ones off the height. It starts at
    // (0, 0) on GTK and at (5, 20) elsewhere.
    wxRect rect = GetClientRect();
    rect.height -= top + other;
    rect.width -= 2 * other;
#ifndef __WXGTK__
    // Elsewhere the children share the box's coordinates, label included.
    rect.y += top;
    rect.x += other;
#endif
    // On GTK the toolkit holds the children in a container already placed
    // inside the frame, below the label: their coordinates start there.
    return rect;
}

void advStaticBox::FitInside()
{
    // Once a matrix exists it places the children in the inner rectangle, in place of the base
    // class's fitting.
    if (m_matrix)
        m_matrix->SetRect(GetInnerRect(), false);
    else
        wxStaticBox::FitInside();
}

advStaticText::advStaticText(const advContext& context)
{
    CreateFromContext(context);
}

bool advStaticText::CreateFromContext(const advContext& context)
{
    return Create(context.GetParent(), context.GetId(), context.GetLabel(), context.GetPosition(), context.GetSize(),
                  context.GetStyle(0), context.GetName("advStaticText"));
}

// ---------------------------------------------------------------- tool bar

advToolBar::advToolBar(const advContext& context)
{
    CreateFromContext(context);
}

bool advToolBar::CreateFromContext(const advContext& context)
{
    if (!Create(context.GetParent(), context.GetId(), context.GetPosition(), context.GetSize(),
                context.GetStyle(wxTB_HORIZONTAL), context.GetName("advToolBar")))
        return false;
    // The display class is asked of the parent, and the font and icon size are settled here,
    // before any tool is added.
    const int displayClass = advAppServices::DisplayClass(context.GetParent());
    if (displayClass == 1 || displayClass == 2)
    {
        constexpr double kSmaller = 0.8333333;
        // Class 1 shrinks the font twice, to about 0.694, and class 2 once: 12 points become about
        // 8.3 or 10.
        SetFont(GetFont().Scaled(static_cast<float>(displayClass == 1 ? kSmaller * kSmaller : kSmaller)));
        m_iconSize = 16;
    }
    return true;
}

wxBitmap advToolBar::FitIcon(const wxBitmap& bitmap, int iconSize)
{
    wxBitmap fitted = bitmap;
    // An edge of 0 means the picture is left alone. Any other edge serves as both width and
    // height, so an oblong picture comes out square.
    if (bitmap.IsOk())
        if (const int edge = advScaleRules::ToolIconEdge(bitmap.GetWidth(), bitmap.GetHeight(), iconSize))
            advBitmap::Rescale(fitted, edge, edge, wxIMAGE_QUALITY_HIGH);
    return fitted;
}

// The icon size is read at each call, so tools added before CreateFromContext would not be fitted.
// As with AddTool itself, Realize must follow before the new tools show.
wxToolBarToolBase* advToolBar::AddToolBitmap(int id, const wxString& label, const wxBitmap& bitmap,
                                             const wxString& shortHelp, wxItemKind kind)
{
    return AddTool(id, label, FitIcon(bitmap, m_iconSize), shortHelp, kind);
}

// ---------------------------------------------------------------- icon, image list, address

advIcon::advIcon(const wxString& name, wxBitmapType type, const wxString& folder, int width, int height)
{
    // A failed load is not reported by the constructor; IsOk tells whether a picture is there.
    Load(name, type, folder, width, height);
}

bool advIcon::Load(const wxString& name, wxBitmapType type, const wxString& folder, int width, int height)
{
    // The folder is joined without a separator and must end in one: "icons/" with "a.png" gives
    // "icons/a.png". The default folder is relative to the current working directory.
    const wxString file = folder.empty() ? "./res/" + name : folder + name;
    // A missing file returns early, leaving the icon as it was.
    if (!wxFileExists(file))
        return false;
    return LoadFile(file, type, width, height);
}

advImageList::advImageList(int width, int height, bool mask, int initialCount)
    : wxImageList(width, height, mask, initialCount), m_iconWidth(width), m_iconHeight(height)
{
}

int advImageList::AddIcon(const wxString& name, bool load)
{
    // Names are compared as given, so two spellings of one path are added as two pictures. The
    // stored indexes hold only while no picture is removed through the base class.
    const auto known = m_indexes.find(name);
    if (known != m_indexes.end())
        return known->second;
    if (!load)
        return -1;
    wxBitmap picture;
    // A missing file leaves the picture invalid, which leads to the reported -1 below.
    if (wxFileExists(name))
        picture.LoadFile(name, wxBITMAP_TYPE_PNG);
    if (!advTools::Assert(picture.IsOk() && m_iconWidth != -1 && m_iconHeight != -1))
        return -1;
    // The list holds pictures of one size: in a 16 x 16 list a 32 x 32 picture is scaled down,
    // while one that already fits skips the conversion.
    if (picture.GetWidth() != m_iconWidth || picture.GetHeight() != m_iconHeight)
        picture = wxBitmap(picture.ConvertToImage().Rescale(m_iconWidth, m_iconHeight, wxIMAGE_QUALITY_HIGH));
    const int index = Add(picture);
    // Only successful additions are remembered, so a name that failed is tried again at the next
    // call.
    if (index >= 0)
        m_indexes[name] = index;
    return index;
}

advIPV4address::advIPV4address(const wxString& hostName, int port)
{
    Hostname(hostName);
    // The port must lie within 0 to 65535; the cast wraps larger numbers, so 70000 would become
    // 4464.
    Service(static_cast<unsigned short>(port));
}

wxString advIPV4address::GetHostAddress()
{
    wxIPV4address address;
    // The answer is whatever name resolution gives for this machine's full host name, which on
    // some set-ups is a loopback address.
    address.Hostname(wxGetFullHostName());
    return address.IPAddress();
}

// ---------------------------------------------------------------- kinds

void advControlsEntry::RegisterConstruction()
{
    // Each call pairs a kind name with its wrapper type and creation rank. A type listed here
    // needs a default constructor and a CreateFromContext, as the factory makes the object before
    // its window.
    advContext::RegisterWrapper<advRadioButton>("radiobutton", 3);
    advContext::RegisterWrapper<advStaticText>("statictext", 4);
    advContext::RegisterWrapper<advStaticBox>("staticbox", 8);
    advContext::RegisterWrapper<advTextCtrl>("textctrl", 9);
    advContext::RegisterWrapper<advSpinCtrl>("spinctrl", 11);
    advContext::RegisterWrapper<advDatePickerCtrl>("datepickerctrl", 15);
    advContext::RegisterWrapper<advTimePickerCtrl>("timepickerctrl", 17);
    advContext::RegisterWrapper<advToolBar>("toolbar", 19);
}
