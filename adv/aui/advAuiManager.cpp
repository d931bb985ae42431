/*
 * Extends the wxWidgets docking manager with named message and status panes, look-ups, a painter
 * of its own and pane descriptions read from Lua tables. The base class's pane array is the state
 * the methods share: look-ups return references into it, or the library's null pane, and callers
 * test the result before acting on it. A change to a description reaches the screen only with
 * Update(), which some methods run themselves and the ones that add the main message pane or the
 * status pane leave to the caller. InitPaneAttributes has to fill the static setter table before
 * ApplyPaneAttributes can recognise a key.
 */
#include "advAuiManager.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <wx/aui/auibar.h>
#include <wx/aui/dockart.h>
#include <wx/aui/floatpane.h>
#include <wx/dc.h>
#include <wx/graphics.h>
#include <wx/menu.h>

#include <cairo.h>
#include <lua.hpp>

#include "advApp.h"
#include "advAppFrame.h"
#include "advBitmap.h"
#include "advContext.h"
#include "advDisplayList.h"
#include "advGridMessage.h"
#include "advKeptAttributes.h"
#include "advPanel.h"
#include "advPanelMessage.h"
#include "advScrolledWindow.h"
#include "advTools.h"
#include "luaArgs.h"

// This name itself starts with MESSAGE_PANE_PREFIX, so the prefix methods given that prefix count,
// show, hide or detach the main pane along with the numbered ones.
const char* const advAuiManager::MESSAGE_PANE = "adv_panel_message_main";
const char* const advAuiManager::MESSAGE_PANE_PREFIX = "adv_panel_message_";
const char* const advAuiManager::STATUS_PANE = "adv_panel_status";

// One table for all managers, empty until InitPaneAttributes has run; until then each key looked
// up in it is unknown.
std::map<std::string, advAuiManager::PaneSetter> advAuiManager::paneAttributes;
// Raised before it is read, so the first numbered pane gets 1. It is shared by all managers, which
// keeps the numbers distinct across frames too.
int advAuiManager::s_messagePaneCounter = 0;

advAuiManager::advAuiManager(wxWindow* managed, unsigned int flags) : wxAuiManager(managed, flags)
{
    Bind(wxEVT_AUI_PANE_CLOSE, &advAuiManager::OnPaneClose, this);
    // Handlers bound at run time are tried before the base class's event table, and
    // RenderUncovered does not skip the event. It therefore replaces the library's rendering; a
    // Skip() there would draw every part a second time.
    Bind(wxEVT_AUI_RENDER, &advAuiManager::RenderUncovered, this);
}

wxAuiFloatingFrame* advAuiManager::CreateFloatingFrame(wxWindow* parent, const wxAuiPaneInfo& pane)
{
    // The library asks for this frame during Update(), when a floating pane has none yet, so a
    // pane's frame pointer is set only after that layout.
    return new advKeptAttributes<wxAuiFloatingFrame>(parent, this, pane);
}

namespace
{
// What a paint through cairo repaints, in the drawing context's coordinates:
// the toolkit's exact rectangles (the update region a window reports is
// their bounding box, which spans from one changed pane to another). Empty
// when the context is no cairo one or its clip is no list of rectangles.
std::vector<wxRect> ExposedRectangles(wxDC& dc)
{
    std::vector<wxRect> rectangles;
    wxGraphicsContext* graphics = dc.GetGraphicsContext();
    if (!graphics || graphics->GetRenderer() != wxGraphicsRenderer::GetCairoRenderer())
        return rectangles;
    auto* cairo = static_cast<cairo_t*>(graphics->GetNativeContext());
    // A clip that cannot be given as rectangles comes back as a list with an error status, which
    // is why the status is tested apart from the pointer and the list is destroyed in both cases.
    cairo_rectangle_list_t* list = cairo ? cairo_copy_clip_rectangle_list(cairo) : nullptr;
    if (!list)
        return rectangles;
    if (list->status == CAIRO_STATUS_SUCCESS)
        for (int i = 0; i < list->num_rectangles; ++i)
        {
            const cairo_rectangle_t& r = list->rectangles[i];
            // Edges are rounded outwards so that a partly covered pixel counts as exposed: x 10.4
            // with width 5.2 ends at 15.6 and gives left 10, right 16, width 6.
            const int left = static_cast<int>(std::floor(r.x)), top = static_cast<int>(std::floor(r.y));
            rectangles.emplace_back(left, top, static_cast<int>(std::ceil(r.x + r.width)) - left,
                                    static_cast<int>(std::ceil(r.y + r.height)) - top);
        }
    cairo_rectangle_list_destroy(list);
    return rectangles;
}
} // namespace

// Draws the frame's own parts through the dock art, in the order the layout stored them. A part is
// left out when its sizer item is hidden or empty, then when it lies outside the update region,
// then when it meets none of the exposed rectangles.
void advAuiManager::RenderUncovered(wxAuiManagerEvent& event)
{
    wxDC* dc = event.GetDC();
    // The frame may already be waiting for deletion when a render event arrives; nothing is drawn
    // on it then.
    if (!m_frame || !dc || wxPendingDelete.Member(m_frame))
        return;
    // Outside a paint of the frame (a layout, a button state) the region is
    // empty and every part is drawn.
    const wxRegion& uncovered = m_frame->GetUpdateRegion();
    // Part rectangles count from the client area's corner, so they are shifted by this origin for
    // the test against the update region. The exposed rectangles are in the drawing context's
    // coordinates and are compared unshifted.
    const wxPoint origin = m_frame->GetClientAreaOrigin();
    // Inside one, a part is drawn when it meets what the toolkit repaints:
    // a pane's change repaints the frame below it, not the sashes between.
    const std::vector<wxRect> exposed = uncovered.IsEmpty() ? std::vector<wxRect>() : ExposedRectangles(*dc);
    // An empty list means that nothing finer than the region is known, not that nothing is
    // exposed: every part passes and the region test alone decides.
    const auto meets = [&exposed](const wxRect& rect) {
        return exposed.empty() ||
               std::any_of(exposed.begin(), exposed.end(), [&rect](const wxRect& r) { return r.Intersects(rect); });
    };
    for (size_t i = 0; i < m_uiParts.GetCount(); ++i)
    {
        wxAuiDockUIPart& part = m_uiParts.Item(i);
        // Hidden pane items and items that are no windows are not drawn.
        if (part.sizer_item &&
            ((!part.sizer_item->IsWindow() && !part.sizer_item->IsSpacer() && !part.sizer_item->IsSizer()) ||
             !part.sizer_item->IsShown() || part.rect.IsEmpty()))
            continue;
        // Both tests are needed. If panes at x 0 to 99 and 300 to 399 change, the region spans 0
        // to 399; a sash at 200 passes the region test but meets neither rectangle, so it is not
        // drawn again.
        if (!uncovered.IsEmpty() && (uncovered.Contains(part.rect.x + origin.x, part.rect.y + origin.y,
                                                        part.rect.width, part.rect.height) == wxOutRegion ||
                                     !meets(part.rect)))
            continue;
        switch (part.type)
        {
        case wxAuiDockUIPart::typeDockSizer:
        case wxAuiDockUIPart::typePaneSizer: m_art->DrawSash(*dc, m_frame, part.orientation, part.rect); break;
        case wxAuiDockUIPart::typeBackground: m_art->DrawBackground(*dc, m_frame, part.orientation, part.rect); break;
        case wxAuiDockUIPart::typeCaption:
            m_art->DrawCaption(*dc, m_frame, part.pane->caption, part.rect, *part.pane);
            break;
        case wxAuiDockUIPart::typeGripper: m_art->DrawGripper(*dc, m_frame, part.rect, *part.pane); break;
        case wxAuiDockUIPart::typePaneBorder: m_art->DrawBorder(*dc, m_frame, part.rect, *part.pane); break;
        case wxAuiDockUIPart::typePaneButton:
            m_art->DrawPaneButton(*dc, m_frame, part.button, wxAUI_BUTTON_STATE_NORMAL, part.rect, *part.pane);
            break;
        // The remaining part types, such as the pane's content, have no decoration to draw; a
        // pane's window paints itself.
        default: break;
        }
    }
}

void advAuiManager::OnPaneClose(wxAuiManagerEvent& event)
{
    // The managed frame's own handlers, reached after the manager, decide.
    event.Skip();
}

// =================================================================== menu

void advAuiManager::AppendContextMenu(wxMenu* menu)
{
    // A pointer and not a reference, because it may be switched to the centre pane below;
    // assigning to a reference would overwrite the pane's description instead.
    wxAuiPaneInfo* pane = &GetActivePane();
    if (!HasWindow(*pane))
        pane = &GetCentrePane();
    if (!HasWindow(*pane) || !menu)
        return;
    // Climbs from the pane's window through its parents, and the nearest advPanel takes the menu.
    // The scrolled windows are tried only after this whole climb has failed, so a panel further up
    // wins over a scrolled window closer by.
    for (wxWindow* w = pane->window; w; w = w->GetParent())
        if (auto* panel = dynamic_cast<advPanel*>(w))
        {
            panel->AppendContextMenu(menu);
            return;
        }
    for (wxWindow* w = pane->window; w; w = w->GetParent())
        if (auto* scrolled = dynamic_cast<advScrolledWindow*>(w))
        {
            scrolled->AppendContextMenu(menu);
            return;
        }
}

// ===================================================== message and status

advPanelMessage* advAuiManager::AddMainMessagePane()
{
    // Later calls return the panel already there, whatever its state, or null if the pane of that
    // name holds another kind of window.
    const wxAuiPaneInfo& existing = GetPane(MESSAGE_PANE);
    if (HasWindow(existing))
        return dynamic_cast<advPanelMessage*>(existing.window);
    wxAuiPaneInfo info;
    info.Caption("Information")
        .Float()
        .Dockable(true)
        .Hide()
        .Icon(advBitmap("16x16_message.png", wxBITMAP_TYPE_PNG))
        .PinButton(true)
        .CloseButton(true)
        .MinSize(400, 300)
        .FloatingPosition(250, 150);
    return CreateMainMessagePane(info);
}

// Takes the description by value since it sets the name itself, replacing one the caller gave. The
// existence test is repeated here because the method can be called without AddMainMessagePane.
advPanelMessage* advAuiManager::CreateMainMessagePane(wxAuiPaneInfo info)
{
    const wxAuiPaneInfo& existing = GetPane(MESSAGE_PANE);
    if (HasWindow(existing))
        return dynamic_cast<advPanelMessage*>(existing.window);
    // Every frame's main pane shows the lines of the main frame's pane.
    sqlTable* shared = nullptr;
    // The table is found only if the main frame's manager already has its message pane, so that
    // pane must be made before those of other frames for the lines to be shared. For the main
    // frame's own manager the test against this leaves the table null.
    if (advApp* app = advApp::GetApp())
        if (advAppFrame* main = app->GetMainFrame())
            if (auto* manager = dynamic_cast<advAuiManager*>(main->GetAuiManager()); manager && manager != this)
                if (advPanelMessage* panel = manager->GetMessagePanel(false))
                    shared = panel->GetGrid()->GetTable();
    advContext context;
    context.SetParent(GetManagedWindow()).SetStyleEx(advPanelMessage::STYLE_SMALL_TOOLS).SetSqlTable(shared);
    auto* panel = new advPanelMessage(context);
    info.Name(MESSAGE_PANE);
    // No layout is run here; the caller's next Update() takes the pane in.
    AddPane(panel, info);
    return panel;
}

advPanelMessage* advAuiManager::GetMessagePanel(bool show)
{
    wxAuiPaneInfo& pane = GetPane(MESSAGE_PANE);
    if (!HasWindow(pane))
        return nullptr;
    if (show)
    {
        // Show() only marks the description; the Update() after it lays the pane out and makes the
        // frame of a floating one.
        pane.Show();
        Update();
    }
    return dynamic_cast<advPanelMessage*>(pane.window);
}

wxWindow* advAuiManager::AddMessagePane(const wxString& caption, const wxString& bitmapName)
{
    wxAuiPaneInfo info;
    info.Caption(caption)
        .CloseButton(true)
        .MaximizeButton(true)
        .PinButton(true)
        .Float()
        .FloatingSize(advTools::GetDisplaySizeTwoThirds(GetManagedWindow(), 0, 0))
        .Dockable(false)
        .Icon(advBitmap(bitmapName.empty() ? wxString("16x16_tools.png") : bitmapName, wxBITMAP_TYPE_PNG))
        .Direction(wxAUI_DOCK_CENTER);
    return AddMessagePaneWithInfo(info);
}

// Unlike the main pane, each call makes a new panel and pane. The name in the description is
// replaced by the prefix and the next number, "adv_panel_message_1" for the first, and the layout
// runs at once.
wxWindow* advAuiManager::AddMessagePaneWithInfo(wxAuiPaneInfo info)
{
    advContext context;
    context.SetParent(GetManagedWindow()).SetStyleEx(advPanelMessage::STYLE_SMALL_TOOLS);
    auto* panel = new advPanelMessage(context);
    info.Name(wxString(MESSAGE_PANE_PREFIX) << NextMessagePaneNumber());
    AddPane(panel, info);
    Update();
    return panel;
}

bool advAuiManager::AddStatusPane(wxWindow* statusPanel, int statusBarHeight)
{
    if (!advTools::Assert(statusPanel != nullptr))
        return false;
    wxAuiPaneInfo info;
    // The high layer number puts the pane outside the docks of lower layers, so it spans the full
    // width. A minimum width of -1 sets no limit, and Fixed() stops the user from resizing it. The
    // caller has to run Update().
    info.Name(STATUS_PANE).CaptionVisible(false).Layer(9999).Bottom().PaneBorder(false).MinSize(-1, statusBarHeight).Fixed();
    return AddPane(statusPanel, info);
}

advPanel* advAuiManager::GetStatusPanel()
{
    const wxAuiPaneInfo& pane = GetPane(STATUS_PANE);
    // AddStatusPane accepts any window, so the result is null for a status window that is not an
    // advPanel as well as for a missing pane.
    return HasWindow(pane) ? dynamic_cast<advPanel*>(pane.window) : nullptr;
}

// ================================================================ look-ups

wxAuiToolBar* advAuiManager::GetToolBar(const wxString& name)
{
    const wxAuiPaneInfo& pane = GetPane(name);
    return HasWindow(pane) ? dynamic_cast<wxAuiToolBar*>(pane.window) : nullptr;
}

// The library marks a pane active when its window gets the focus, provided the manager has the
// flag wxAUI_MGR_ALLOW_ACTIVE_PANE, which the default flags include. Toolbars are passed over.
// With no match the result is the library's shared null pane, so test it before use and never
// write to it.
wxAuiPaneInfo& advAuiManager::GetActivePane()
{
    wxAuiPaneInfoArray& panes = GetAllPanes();
    for (size_t i = 0; i < panes.GetCount(); ++i)
        if (panes[i].window && !panes[i].IsToolbar() && panes[i].HasFlag(wxAuiPaneInfo::optionActive))
            return panes[i];
    return wxAuiNullPaneInfo;
}

// Goes by the dock direction alone: a hidden or floating pane with the centre direction counts as
// well, and the first in the array is taken.
wxAuiPaneInfo& advAuiManager::GetCentrePane()
{
    wxAuiPaneInfoArray& panes = GetAllPanes();
    for (size_t i = 0; i < panes.GetCount(); ++i)
        if (panes[i].window && panes[i].dock_direction == wxAUI_DOCK_CENTER)
            return panes[i];
    return wxAuiNullPaneInfo;
}

// Returns the first match in array order, shown or not; an empty prefix matches every pane that
// has a window.
wxAuiPaneInfo& advAuiManager::FindPaneByPrefix(const wxString& prefix)
{
    wxAuiPaneInfoArray& panes = GetAllPanes();
    for (size_t i = 0; i < panes.GetCount(); ++i)
        if (panes[i].window && panes[i].name.StartsWith(prefix))
            return panes[i];
    return wxAuiNullPaneInfo;
}

// Tries numbers upwards from n: with "p_1" and "p_2" taken, prefix "p_" and n 1 give "p_3". The
// name is not reserved, so a second call before the pane is added returns the same one.
wxString advAuiManager::UniquePaneName(const wxString& prefix, int n)
{
    for (;; ++n)
    {
        // The copy is needed because << appends in place; on one shared string the second try
        // would read "p_12" instead of "p_2".
        const wxString name = wxString(prefix) << n;
        if (!HasWindow(GetPane(name)))
            return name;
    }
}

// Hidden panes count too; CountPanesShown splits the same total into shown and hidden.
int advAuiManager::CountPanes(const wxString& prefix)
{
    int count = 0;
    wxAuiPaneInfoArray& panes = GetAllPanes();
    for (size_t i = 0; i < panes.GetCount(); ++i)
        if (panes[i].window && panes[i].name.StartsWith(prefix))
            ++count;
    return count;
}

int advAuiManager::CountPanesShown(const wxString& prefix, bool shown)
{
    int count = 0;
    wxAuiPaneInfoArray& panes = GetAllPanes();
    for (size_t i = 0; i < panes.GetCount(); ++i)
        if (panes[i].window && panes[i].name.StartsWith(prefix) && panes[i].IsShown() == shown)
            ++count;
    return count;
}

// ====================================================== show, hide, detach

bool advAuiManager::HidePane(wxAuiPaneInfo& info)
{
    // False also means that the pane was hidden already; the layout runs only for a real change.
    // ShowPane mirrors this.
    if (!HasWindow(info) || !info.IsShown())
        return false;
    info.Hide();
    Update();
    return true;
}

bool advAuiManager::ShowPane(wxAuiPaneInfo& info)
{
    if (!HasWindow(info) || info.IsShown())
        return false;
    info.Show();
    Update();
    return true;
}

bool advAuiManager::ShowPanesByPrefix(const wxString& prefix, bool show)
{
    // Showing or hiding does not change the array, so its references hold.
    wxAuiPaneInfoArray& panes = GetAllPanes();
    // ShowPane and HidePane each run a layout for a pane they change, so three changed panes cost
    // three. The result is true even when no name matches.
    for (size_t i = 0; i < panes.GetCount(); ++i)
        if (panes[i].window && panes[i].name.StartsWith(prefix))
            show ? ShowPane(panes[i]) : HidePane(panes[i]);
    return true;
}

void advAuiManager::ShowAllPanes(bool show)
{
    wxAuiPaneInfoArray& panes = GetAllPanes();
    // Message panels are recognised by their class and not their name, so they are left alone
    // under any pane name. Toolbars and the status pane are switched with the rest.
    for (size_t i = 0; i < panes.GetCount(); ++i)
        if (panes[i].window && !dynamic_cast<advPanelMessage*>(panes[i].window))
            panes[i].Show(show);
    Update();
}

// Returns false for a null window or one the manager does not hold. After a detach the window
// still exists, and what becomes of it is the caller's business.
bool advAuiManager::DetachWindow(wxWindow* window, bool update)
{
    if (!window)
        return false;
    // The pane is hidden, and its window with it, as a layout would: once
    // detached no layout reaches the window, and the one layout asked for
    // comes after the detach (none when the caller lays out several
    // detaches at once).
    if (wxAuiPaneInfo& info = GetPane(window); HasWindow(info) && info.IsShown())
    {
        info.Hide();
        window->Hide();
    }
    // The qualified name is required: this class's own DetachPane takes a pane description, hides
    // the library's method and calls back into this one. From here on the pane's array entry is
    // gone, so no reference to it may be used.
    if (!wxAuiManager::DetachPane(window))
        return false;
    if (update)
        Update();
    return true;
}

bool advAuiManager::DetachPanesByPrefix(const wxString& prefix)
{
    // Detaching shrinks the array: collect the windows first.
    std::vector<wxWindow*> windows;
    wxAuiPaneInfoArray& panes = GetAllPanes();
    for (size_t i = 0; i < panes.GetCount(); ++i)
        if (panes[i].window && panes[i].name.StartsWith(prefix))
            windows.push_back(panes[i].window);
    for (wxWindow* window : windows)
        DetachWindow(window, true);
    return true;
}

bool advAuiManager::ClosePane(wxAuiPaneInfo& info)
{
    if (!HasWindow(info))
        return false;
    // Allocated and never deleted here because QueueEvent takes ownership. True means only that
    // the request is queued; the pane is still open on return.
    auto* event = new wxAuiManagerEvent(wxEVT_AUI_PANE_CLOSE);
    event->SetManager(this);
    event->SetPane(&info);
    QueueEvent(event);
    return true;
}

// ================================================================ displays

bool advAuiManager::AppendScreenMenu(wxMenu* menu, int firstId, int dockId)
{
    const wxAuiPaneInfo& pane = GetActivePane();
    if (!HasWindow(pane) || !menu)
        return false;
    const std::vector<advDisplayInfo> displays = advDisplayList::Get();
    // The ids run on from firstId in display order, so an id minus firstId is the index
    // MoveActivePaneToScreen expects: with firstId 100 and three displays the items are 100 to
    // 102, and 101 stands for index 1. Keep dockId outside that run.
    for (size_t i = 0; i < displays.size(); ++i)
        menu->Append(firstId + static_cast<int>(i),
                     wxString::FromUTF8("Envoi Fenêtre \"") + pane.caption + "\" vers Ecran " + displays[i].name +
                         wxString::Format(" : %-d X %-d", displays[i].mode.x, displays[i].mode.y));
    menu->AppendSeparator();
    menu->Append(dockId, "Ancrage");
    return true;
}

// An index in the display list floats the active pane over that display's client area; any other,
// such as -1, docks a floating pane again. The result is false only when no pane is active.
bool advAuiManager::MoveActivePaneToScreen(int index)
{
    wxAuiPaneInfo& pane = GetActivePane();
    if (!HasWindow(pane))
        return false;
    const std::vector<advDisplayInfo> displays = advDisplayList::Get();
    bool floated = false;
    if (index >= 0 && index < static_cast<int>(displays.size()))
    {
        // Remembers whether this call did the floating, so that a pane already afloat is only
        // moved and resized and its frame keeps its icon and style.
        if (!pane.IsFloating())
        {
            pane.Float();
            floated = true;
        }
        const wxRect& area = displays[static_cast<size_t>(index)].clientArea;
        pane.FloatingPosition(area.GetTopLeft()).FloatingSize(area.GetSize());
    }
    else if (pane.IsFloating())
        pane.Dock();
    // The layout must come before the frame is dressed, since a pane that was docked until now
    // gets its frame only here.
    Update();
    // The docking library's floating frame (a plain frame on GTK, not
    // necessarily a mini frame) gets the program's icon and the tool style.
    if (floated && advTools::Assert(pane.frame != nullptr))
    {
        wxIcon icon;
        if (wxFileExists("./res/Valdrin.ico") && icon.LoadFile("./res/Valdrin.ico", wxBITMAP_TYPE_ICO))
            pane.frame->SetIcon(icon);
        pane.frame->SetWindowStyleFlag(wxDEFAULT_FRAME_STYLE | wxFRAME_TOOL_WINDOW);
        pane.frame->Refresh();
    }
    return true;
}

// ========================================================= pane attributes

namespace
{
// Reads the value on top of the stack, where ApplyPaneAttributes leaves it for the setter; false
// is the default.
bool Boolean(lua_State* L) { return luaTools::GetArgBool(L, -1, false); }

void SizeAttribute(lua_State* L, wxSize& size)
{
    if (lua_type(L, -1) != LUA_TTABLE)
        return;
    // Starts from -1, the library's mark for an unset dimension, so that what GetArgSize does not
    // fill in is not carried over from the old size. A value that is no table leaves the old size
    // untouched.
    wxSize read(-1, -1);
    luaTools::GetArgSize(L, -1, read);
    size = read;
}
} // namespace

// May be called repeatedly; only the first call builds the table.
void advAuiManager::InitPaneAttributes()
{
    if (!paneAttributes.empty())
        return;
    using P = wxAuiPaneInfo;
    // Each setter finds its value at index -1 and must leave the stack as it was, because
    // ApplyPaneAttributes pops exactly one value afterwards and expects the key beneath it.
    paneAttributes = {
        {"bestsize", [](lua_State* L, P& p) { SizeAttribute(L, p.best_size); }},
        {"caption", [](lua_State* L, P& p) { p.Caption(luaTools::GetArgString(L, -1, wxString())); }},
        {"caption_visible", [](lua_State* L, P& p) { p.CaptionVisible(Boolean(L)); }},
        {"close_button", [](lua_State* L, P& p) { p.CloseButton(Boolean(L)); }},
        {"direction",
         [](lua_State* L, P& p) {
             static const std::map<wxString, int> directions = {{"left", wxAUI_DOCK_LEFT},
                                                                {"right", wxAUI_DOCK_RIGHT},
                                                                {"top", wxAUI_DOCK_TOP},
                                                                {"bottom", wxAUI_DOCK_BOTTOM},
                                                                {"centre", wxAUI_DOCK_CENTRE}};
             // The match is exact, so "center" or "Left" raises the assertion and leaves the
             // pane's direction as it was.
             const auto it = directions.find(luaTools::GetArgString(L, -1, wxString()));
             if (advTools::Assert(it != directions.end()))
                 p.Direction(it->second);
         }},
        {"dock", [](lua_State* L, P& p) { Boolean(L) ? p.Dock() : p.Float(); }},
        {"dockable", [](lua_State* L, P& p) { p.Dockable(Boolean(L)); }},
        {"dock_fixed", [](lua_State* L, P& p) { p.DockFixed(Boolean(L)); }},
        {"float", [](lua_State* L, P& p) { Boolean(L) ? p.Float() : p.Dock(); }},
        {"floatable", [](lua_State* L, P& p) { p.Floatable(Boolean(L)); }},
        {"floating_position",
         [](lua_State* L, P& p) {
             if (lua_type(L, -1) != LUA_TTABLE)
                 return;
             wxPoint read(-1, -1);
             luaTools::GetArgPoint(L, -1, read);
             p.FloatingPosition(read);
         }},
        {"floating_size", [](lua_State* L, P& p) { SizeAttribute(L, p.floating_size); }},
        {"gripper", [](lua_State* L, P& p) { p.Gripper(Boolean(L)); }},
        {"icon",
         [](lua_State* L, P& p) { p.Icon(advBitmap(luaTools::GetArgString(L, -1, wxString()), wxBITMAP_TYPE_PNG)); }},
        {"layer", [](lua_State* L, P& p) { p.Layer(luaTools::GetArgInt(L, -1, 0)); }},
        {"maxsize", [](lua_State* L, P& p) { SizeAttribute(L, p.max_size); }},
        {"minsize", [](lua_State* L, P& p) { SizeAttribute(L, p.min_size); }},
        {"movable", [](lua_State* L, P& p) { p.Movable(Boolean(L)); }},
        {"name", [](lua_State* L, P& p) { p.Name(luaTools::GetArgString(L, -1, wxString())); }},
        {"position", [](lua_State* L, P& p) { p.Position(luaTools::GetArgInt(L, -1, 0)); }},
        {"pin_button", [](lua_State* L, P& p) { p.PinButton(Boolean(L)); }},
        {"resizable", [](lua_State* L, P& p) { p.Resizable(Boolean(L)); }},
        {"row", [](lua_State* L, P& p) { p.Row(luaTools::GetArgInt(L, -1, 0)); }},
        {"show", [](lua_State* L, P& p) { p.Show(Boolean(L)); }},
        {"toolbarpane",
         [](lua_State* L, P& p) {
             // ToolbarPane() sets several properties together and has no opposite here, so a false
             // value changes nothing.
             if (Boolean(L))
                 p.ToolbarPane();
         }},
    };
}

bool advAuiManager::ApplyPaneAttributes(lua_State* state, int index, wxAuiPaneInfo& info)
{
    // Accepts only real stack slots: with three values on the stack 3 and -3 pass, while 0, 4 and
    // -4 do not. Pseudo-indices such as the registry's lie far below and are refused too.
    const bool onStack = state && index != 0 && (index > 0 ? index <= lua_gettop(state) : -index <= lua_gettop(state));
    // The order matters: the state and the index are proved before lua_type uses them. The three
    // slots reserved are for the key, its value and one more for a setter's work.
    if (!advTools::Assert(state != nullptr) || !advTools::Assert(onStack) ||
        !advTools::Assert(lua_type(state, index) == LUA_TTABLE) || !lua_checkstack(state, 3))
        return false;
    // A relative index would shift with the pushes below: -1 would mean the nil key and no longer
    // the table.
    const int table = lua_absindex(state, index);
    lua_pushnil(state);
    // Lua visits the keys in no fixed order, so a table should not hold two that set the same
    // property: with both dock and float true, whichever comes last wins. Unknown keys are passed
    // over without an error.
    while (lua_next(state, table) != 0)
    {
        // lua_tostring would turn a number key into text and upset lua_next.
        if (lua_type(state, -2) == LUA_TSTRING)
        {
            const auto it = paneAttributes.find(lua_tostring(state, -2));
            if (it != paneAttributes.end())
                it->second(state, info);
        }
        // Drops the value but keeps the key, from which lua_next continues. At the end lua_next
        // removes the last key itself, so the stack is back at its height on entry.
        lua_pop(state, 1);
    }
    return true;
}
