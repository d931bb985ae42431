// advFrame: template content, context menu, full screen, displays, menu bar.
#include "advFrame.h"

#include <algorithm>

#include <wx/menu.h>
#include <wx/sizer.h>

#include "advBitmap.h"
#include "advContext.h"
#include "advDisplayList.h"
#include "advMenu.h"
#include "advTools.h"
#include "advWindowTemplate.h"
#include "luaAppConsole.h"

// The class information names wxFrame as the base and passes over the advTemplateHost layer. An
// object made through it uses the default constructor and has no window until CreateFromContext is
// called.
wxIMPLEMENT_DYNAMIC_CLASS(advFrame, wxFrame);
wxIMPLEMENT_DYNAMIC_CLASS(advFramePanel, advFrame);

// Reserved once at start-up, in this order.
const int advFrame::idFullScreen = advTools::ReserveIds(1);
const int advFrame::idMenuBar = advTools::ReserveIds(1);
// Display items count upward from idScreenFirst and are bound as one range up to idScreenLast, so
// no other reservation may come between these two.
const int advFrame::idScreenFirst = advTools::ReserveIds(1);
const int advFrame::idScreenLast = advTools::ReserveIds(100);

namespace
{
// Full screen without border, caption or status bar; menu and tool bars stay.
constexpr long kFullScreenStyle = wxFULLSCREEN_NOSTATUSBAR | wxFULLSCREEN_NOBORDER | wxFULLSCREEN_NOCAPTION;
} // namespace

advFrame::advFrame(const advContext& context)
{
    CreateFromContext(context);
}

advFrame::~advFrame()
{
    // Only a process attached as owned is deleted; any other belongs to whoever attached it.
    if (m_process && m_ownsProcess)
        delete m_process;
    m_process = nullptr;
    // A hidden menu bar belongs to no window any more.
    delete m_savedMenuBar;
    m_savedMenuBar = nullptr;
}

bool advFrame::CreateFromContext(const advContext& context)
{
    // On failure nothing is bound and the frame has no window.
    if (!Create(context.GetParent(), context.GetId(), context.GetLabel(), context.GetPosition(), context.GetSize(),
                context.GetStyle(wxDEFAULT_FRAME_STYLE), context.GetName("advFrame")))
        return false;
    m_fullScreen = false;
    BindTemplateEvents();
    // Context menu events climb from child windows to their parents, so a right click on a child
    // that does not handle it opens this frame's menu as well.
    Bind(wxEVT_CONTEXT_MENU, &advFrame::OnContextMenu, this);
    Bind(wxEVT_MENU, &advFrame::OnFullScreen, this, idFullScreen);
    Bind(wxEVT_MENU, &advFrame::OnSendToScreen, this, idScreenFirst, idScreenLast);
    Bind(wxEVT_MENU, &advFrame::OnShowMenuBar, this, idMenuBar);
    return true;
}

bool advFrame::ReloadTemplate(const wxString& file, const wxString& path, const wxString& attribute,
                              const wxString& value)
{
    GetTemplate(true);
    // The children go first. If that fails, the method returns before the template content is
    // cleared or anything new is loaded.
    if (!advTools::Assert(DestroyChildren()))
        return false;
    ClearTemplateContent();
    return LoadTemplate(file, path, attribute, value);
}

void advFrame::SetTemplate(advTemplateConsole* layout)
{
    ReplaceTemplate(layout);
}

void advFrame::AttachProcess(luaAppConsole* process, bool owned)
{
    // Attaching null makes the frame let go of its process, and the destructor then deletes
    // nothing.
    m_process = process;
    m_ownsProcess = owned;
}

advFrame* advFrame::FindFrame(wxWindow* window)
{
    // The search starts with the window itself and follows parents across top-level windows, so a
    // dialog opened over an advFrame finds that frame. A null window gives null.
    for (; window; window = window->GetParent())
        if (auto* frame = dynamic_cast<advFrame*>(window))
            return frame;
    return nullptr;
}

void advFrame::AppendContextMenu(wxMenu* menu)
{
    if (!advTools::Assert(menu != nullptr))
        return;
    // The label names what a click will do, not the present state.
    const wxString fullScreen = m_fullScreen ? wxString(L"Désactiver le Plein Ecran") : wxString("Activer le Plein Ecran");
    advMenu::AppendTo(menu, idFullScreen, fullScreen, fullScreen, wxITEM_NORMAL);

    const std::vector<advDisplayInfo> displays = advDisplayList::Get();
    if (displays.size() > 1)
    {
        menu->AppendSeparator();
        const advBitmap picture("16x16_display.png", wxBITMAP_TYPE_PNG);
        // No item past the end of the identifier range.
        const size_t count = std::min(displays.size(), static_cast<size_t>(idScreenLast - idScreenFirst + 1));
        for (size_t i = 0; i < count; ++i)
        {
            // Labels count from 1 and identifiers from 0: with two displays, the second reads
            // "n°2" and has the identifier idScreenFirst + 1.
            const advDisplayInfo& display = displays[i];
            const wxString label = wxString::Format(L"Envoi vers écran n°%d : ", static_cast<int>(i + 1)) +
                                   display.name +
                                   wxString::Format(" : %-d X %-d", display.mode.GetWidth(), display.mode.GetHeight());
            advMenu::AppendTo(menu, idScreenFirst + static_cast<int>(i), label, wxString(), wxITEM_NORMAL, nullptr,
                              picture);
        }
    }

    // Hiding is offered when a bar is shown and none is saved, showing in the opposite case. With
    // no bar at all, or with a new bar set while another is saved, the text stays empty and no
    // item is added.
    const wxString menuBar = !m_savedMenuBar && GetMenuBar()   ? "Cacher le Menu"
                             : m_savedMenuBar && !GetMenuBar() ? "Afficher le Menu"
                                                               : wxString();
    if (!menuBar.empty())
    {
        menu->AppendSeparator();
        advMenu::AppendTo(menu, idMenuBar, menuBar, menuBar, wxITEM_NORMAL);
    }
}

void advFrame::OnContextMenu(wxContextMenuEvent&)
{
    // PopupMenu returns only once the menu has closed, so a menu on the stack lives long enough.
    // AppendContextMenu is virtual, and an override that adds nothing opens no menu.
    advMenu menu;
    AppendContextMenu(&menu);
    if (menu.GetMenuItemCount() > 0)
        PopupMenu(&menu);
}

void advFrame::OnFullScreen(wxCommandEvent&)
{
    if (!m_fullScreen)
    {
        ShowFullScreen(true, kFullScreenStyle);
        // AppendContextMenu takes its label from this flag, so it must change together with each
        // ShowFullScreen call.
        m_fullScreen = true;
    }
    else
    {
        ShowFullScreen(false, wxFULLSCREEN_ALL);
        m_fullScreen = false;
    }
}

void advFrame::OnSendToScreen(wxCommandEvent& event)
{
    const int index = event.GetId() - idScreenFirst;
    const std::vector<advDisplayInfo> displays = advDisplayList::Get();
    // The list is read again after the click, and a display may have gone since the menu was
    // built; its index is then out of range and the frame stays put. The client area keeps the
    // frame clear of panels and docks.
    if (index >= 0 && index < static_cast<int>(displays.size()))
        SetSize(displays[static_cast<size_t>(index)].clientArea, wxSIZE_AUTO);
}

void advFrame::OnShowMenuBar(wxCommandEvent&)
{
    if (!m_savedMenuBar)
    {
        if (wxMenuBar* bar = GetMenuBar())
        {
            // SetMenuBar(nullptr) detaches the bar without deleting it, so this pointer becomes
            // its owner until the bar is shown again.
            m_savedMenuBar = bar;
            SetMenuBar(nullptr);
        }
    }
    else if (!GetMenuBar())
    {
        SetMenuBar(m_savedMenuBar);
        // The frame owns the bar again; a pointer left here would make the destructor delete it
        // too.
        m_savedMenuBar = nullptr;
    }
}

// ---------------------------------------------------------------- advFramePanel

advFramePanel::advFramePanel(const advContext& context, wxWindow* panel)
{
    // The panel can only move into a window that exists. If creation fails, it keeps its former
    // parent and m_panel stays null.
    if (CreateFromContext(context))
        SetPanel(panel);
}

bool advFramePanel::SetPanel(wxWindow* panel)
{
    if (m_panel || !panel)
        return false;
    m_panel = panel;
    // The panel must be the frame's child before the frame's sizer manages it.
    panel->Reparent(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(panel, 1, wxEXPAND, 0);
    SetAutoLayout(true);
    // Any earlier sizer is deleted; proportion 1 with wxEXPAND makes the panel fill the frame at
    // the next layout.
    SetSizer(sizer, true);
    return true;
}

bool advFramePanel::DetachPanel(wxWindow* newParent)
{
    wxSizer* sizer = GetSizer();
    // Detaching removes the panel from the sizer without destroying it, and comes before the move
    // so that the frame never lays out another window's child. m_panel keeps its value: GetPanel
    // still returns the panel, and a second call fails here.
    if (!sizer || !m_panel || !sizer->Detach(m_panel))
        return false;
    m_panel->Reparent(newParent);
    return true;
}

// ---------------------------------------------------------------- advFramePanelArray

void advFramePanelArray::RemoveAt(size_t index, size_t count)
{
    wxCHECK_RET(index < size(), "bad index in advFramePanelArray::RemoveAt()");
    // A count reaching past the end is cut short: with 5 frames, index 3 and count 4, last is 5
    // and entries 3 and 4 go. Only the pointers are removed; the frames themselves are not
    // destroyed.
    const size_t last = std::min(size(), index + count);
    erase(begin() + static_cast<std::ptrdiff_t>(index), begin() + static_cast<std::ptrdiff_t>(last));
}
