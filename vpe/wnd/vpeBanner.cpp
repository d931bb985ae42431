/*
 * Covers a control with an embedded page editor and turns the editor's object enter and leave
 * events into highlighting and tooltips. The constructors prepare the editor without a window;
 * Create then makes the control, the editor as its child, and last the event bindings. Each
 * tooltip registration is kept in a map under the object's id and also handed to the tooltip
 * window, and the enter handler builds the same key to find it again.
 */
#include "vpeBanner.h"

#include <wx/dcclient.h>

#include "advContext.h"
#include "advString.h"
#include "advTools.h"

wxIMPLEMENT_DYNAMIC_CLASS(vpeBanner, wxControl);

namespace vpeBannerDetail
{
wxObject* MakeBanner()
{
    return new vpeBanner();
}

// The cast relies on RegisterConstruction tying this function to vpeBanner's class info.
bool CreateBannerFromRecord(wxObject* object, const advContext& context)
{
    return static_cast<vpeBanner*>(object)->Create(context);
}

// Before creation only; where the display cannot compose, the toolkit
// falls back to erasing the background.
void SetTransparentBackground(wxWindow* window)
{
    window->SetBackgroundStyle(wxBG_STYLE_TRANSPARENT);
}

// Registration and mouse events must both build their keys here, or lookups would miss: id 12
// gives "12".
wxString KeyOf(int id)
{
    return advString::FromInt(id);
}
} // namespace vpeBannerDetail

using namespace vpeBannerDetail;

vpeBanner::vpeBanner() : m_editor(new vpeEditor(1, 1))
{
    Init();
}

vpeBanner::vpeBanner(const advContext& context) : m_editor(new vpeEditor(1, 1))
{
    // Init has to precede Create, because the editor's background style must be set before its
    // window exists.
    Init();
    Create(context);
}

vpeBanner::~vpeBanner()
{
    // This also covers a Create that failed before the editor got its window.
    if (!m_editor->GetHandle())
        delete m_editor;
}

void vpeBanner::Init()
{
    m_editor->SetDocumentMode(0);
    m_editor->SetGraphicsMode(vpeGRAPHICS_STD);
    SetTransparentBackground(m_editor);
}

void vpeBanner::RegisterConstruction()
{
    advContext::RegisterKind("banner", &MakeBanner);
    advContext::RegisterCreator(23, wxCLASSINFO(vpeBanner), &CreateBannerFromRecord);
}

bool vpeBanner::Create(const advContext& context)
{
    // Init did this for the editor; the banner's own window needs it too, before
    // wxControl::Create.
    SetTransparentBackground(this);
    if (!wxControl::Create(context.GetParent(), context.GetId(), context.GetPosition(), context.GetSize(),
                           context.GetStyle(0x200002), context.GetValidator(), context.GetName("vpeBanner")))
        return false;
    advContext editorRecord;
    editorRecord.SetParent(this);
    if (!m_editor->Create(editorRecord))
        return false;
    // Bound only after both windows exist: OnSize resizes the editor, which a size event sent
    // during creation would reach too early.
    Bind(wxEVT_PAINT, &vpeBanner::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, &vpeBanner::OnEraseBackground, this);
    Bind(wxEVT_SIZE, &vpeBanner::OnSize, this);
    Bind(OBJECT_ENTER, &vpeBanner::OnObjectEnter, this);
    Bind(OBJECT_LEAVE, &vpeBanner::OnObjectLeave, this);
    return true;
}

void vpeBanner::FitInside()
{
    m_editor->SetSize(GetClientRect());
    m_editor->FitInside();
}

vpeToolTip* vpeBanner::GetToolTip(bool create)
{
    // The weak reference turns null when the tooltip window is destroyed, so a later request with
    // create makes a new one instead of using a dead pointer.
    if (!m_toolTip && create)
        m_toolTip = vpeToolTip::CreateFor(this);
    return m_toolTip.get();
}

bool vpeBanner::AddToolTipText(vpeObject* object, const wxString& text, const wxString& image)
{
    if (!object)
        return false;
    const wxString key = KeyOf(object->GetId());
    ToolTip& entry = m_toolTips[key];
    // Registering again replaces the entry completely. If the object had a template before, its
    // file and path are emptied and fromTemplate returns to false.
    entry = ToolTip();
    entry.text = text;
    entry.image = image;
    m_hasToolTip = true;
    vpeToolTip* toolTip = GetToolTip(true);
    // The entry above is kept even when this is false; the result tells only whether the tooltip
    // window took the content.
    return toolTip && toolTip->AddText(key, text, image);
}

bool vpeBanner::AddToolTipTemplate(vpeObject* object, const wxString& file, const wxString& path,
                                   const wxString& attribute, const wxString& value)
{
    if (!object)
        return false;
    const wxString key = KeyOf(object->GetId());
    ToolTip& entry = m_toolTips[key];
    // Clears any text and image left from an earlier plain registration of the same object.
    entry = ToolTip();
    entry.file = file;
    entry.path = path;
    entry.attribute = attribute;
    entry.value = value;
    entry.fromTemplate = true;
    m_hasToolTip = true;
    vpeToolTip* toolTip = GetToolTip(true);
    return toolTip && toolTip->AddTemplate(key, file, path, attribute, value);
}

const vpeBanner::ToolTip* vpeBanner::GetToolTipEntry(const wxString& key) const
{
    const auto found = m_toolTips.find(key);
    // The pointer goes into the map and stays valid while other entries are added, but registering
    // the same key again changes what it points to.
    return found == m_toolTips.end() ? nullptr : &found->second;
}

void vpeBanner::PopupToolTip(const wxString& key)
{
    if (!m_hasToolTip)
        return;
    // A key without registration empties the shown key and sets the delay to 0, and the tooltip
    // window is not asked to pop up.
    m_toolTipShown = GetToolTipEntry(key) ? key : wxString();
    m_toolTipDelay = m_toolTipShown.empty() ? 0 : 500;
    // Passing false means that showing a tooltip does not create the window; only registration
    // does.
    if (vpeToolTip* toolTip = GetToolTip(false); toolTip && !m_toolTipShown.empty())
        toolTip->Popup(key, m_toolTipDelay);
}

void vpeBanner::DismissToolTip()
{
    if (!m_hasToolTip)
        return;
    m_toolTipShown.clear();
    if (vpeToolTip* toolTip = GetToolTip(false))
        toolTip->Dismiss();
}

// The device context is created although nothing is drawn with it: on Windows this validates the
// damaged area, and without it paint messages would keep coming.
void vpeBanner::OnPaint(wxPaintEvent&)
{
    // The editor covers the whole client area and paints it.
    wxPaintDC dc(this);
}

// Handling the event without skipping it suppresses the default erase, which would flicker behind
// the editor.
void vpeBanner::OnEraseBackground(wxEraseEvent&)
{
}

void vpeBanner::OnSize(wxSizeEvent&)
{
    FitInside();
}

void vpeBanner::OnObjectEnter(wxCommandEvent& event)
{
    // The event's id is the object's id; one that matches no object is ignored.
    if (vpeObject* object = m_editor->GetObject(event.GetId()))
    {
        m_editor->ToggleHighlight(object);
        PopupToolTip(KeyOf(event.GetId()));
    }
}

void vpeBanner::OnObjectLeave(wxCommandEvent& event)
{
    // The same toggle call as on enter, so the highlight depends on enter and leave arriving in
    // pairs for an object.
    m_editor->ToggleHighlight(m_editor->GetObject(event.GetId()));
    DismissToolTip();
}
