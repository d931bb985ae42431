/*
 * Keeps a status page in step with the displays, the sockets and the message panel, and handles
 * its hover effects and screen menu. The Update methods find their text objects by name in the
 * current template, compare first and write only on a difference, since they run at idle time.
 * Hovering goes from object to enclosing matrix, which is both what gets lit and, printed as an
 * address, the key of the tooltip. The screen menu and its handler share one block of reserved
 * ids. Create has to succeed before hover and menu events are handled.
 */
#include "vpeStatusEditor.h"

#include <wx/display.h>
#include <wx/frame.h>

#include "advApp.h"
#include "advBitmap.h"
#include "advContext.h"
#include "advDisplayList.h"
#include "advMenu.h"
#include "advNotificationRelay.h"
#include "advPanelMessage.h"
#include "advSocketClient.h"
#include "advSocketServer.h"
#include "advTemplateConsole.h"
#include "advTools.h"
#include "vpeConvert.h"
#include "vpeObject.h"

namespace vpeStatusEditorDetail
{
// The screen menu's ids: the first, then a block of 99 after it.
constexpr int kDisplayIds = 100;

// The block is reserved once, on the first call, and stays the same for every editor. The code
// counts on the second reservation following the first directly: if the first id were 5000, the
// block would be 5000 to 5099 and the screen at index 2 would have id 5002.
int FirstDisplayId()
{
    static const int first = [] {
        const int id = advTools::ReserveIds(1);
        advTools::ReserveIds(kDisplayIds - 1);
        return id;
    }();
    return first;
}

// Names made once: the idle updates look things up without building texts.
const wxString& CommandServerName()
{
    static const wxString name(vpeStatusRules::kCommandServer);
    return name;
}

const wxString& DisplayName()
{
    static const wxString name("text_display");
    return name;
}

const wxString& NetworkName()
{
    static const wxString name("text_network");
    return name;
}

const wxString& InfoName()
{
    static const wxString name("text_info");
    return name;
}

std::vector<vpeStatusRules::Screen> Screens()
{
    std::vector<vpeStatusRules::Screen> screens;
    for (const advDisplayInfo& display : advDisplayList::Get())
        screens.push_back({display.name, display.mode, display.primary});
    return screens;
}
} // namespace vpeStatusEditorDetail

using namespace vpeStatusEditorDetail;

vpeStatusEditor::vpeStatusEditor() : vpeEditor(1, 1)
{
}

int vpeStatusEditor::GetFirstDisplayId()
{
    return FirstDisplayId();
}

bool vpeStatusEditor::Create(const advContext& context)
{
    if (!vpeEditor::Create(context))
        return false;
    // The bindings are made only after the base class has created the window. Both hover handlers
    // read the object's id from the event's id.
    Bind(OBJECT_ENTER, &vpeStatusEditor::OnObjectEnter, this);
    Bind(OBJECT_LEAVE, &vpeStatusEditor::OnObjectLeave, this);
    // One handler covers the whole id block; subtracting the first id gives back the index of the
    // menu line, which is the index of the display.
    Bind(
        wxEVT_MENU, [this](wxCommandEvent& event) { MoveToDisplay(event.GetId() - FirstDisplayId()); },
        FirstDisplayId(), FirstDisplayId() + kDisplayIds - 1);
    return true;
}

// ---------------------------------------------------------------- tooltips and hover

vpeToolTip* vpeStatusEditor::GetToolTip(bool create)
{
    // The weak reference becomes null by itself when the tooltip window is destroyed, so a later
    // request with create makes a new one instead of using a dangling pointer.
    if (!m_toolTip && create)
        m_toolTip = vpeToolTip::CreateFor(this);
    return m_toolTip.get();
}

wxString vpeStatusEditor::GetToolTipKey(const wxString& name)
{
    // The key is the matrix's address as text, so it holds only while that matrix exists, and two
    // objects in the same matrix share one key. Each step tolerates a missing predecessor and ends
    // in an empty key.
    advTemplateConsole* layout = GetTemplate(false);
    vpeObject* object = layout ? layout->GetObjName(name) : nullptr;
    advTemplateMatrix* matrix = object ? layout->GetMatrixOfObject(object) : nullptr;
    return matrix ? wxString::Format("%p", static_cast<void*>(matrix)) : wxString();
}

int vpeStatusEditor::AddToolTips()
{
    vpeToolTip* toolTip = GetToolTip(true);
    int added = 0;
    // Tips whose object is absent from the template are skipped, so the count can be lower than
    // the number of tips offered.
    for (const vpeStatusRules::ToolTip& tip : vpeStatusRules::ToolTips())
        if (const wxString key = GetToolTipKey(tip.name); toolTip && !key.empty())
            added += toolTip->AddText(key, tip.text, tip.icon) ? 1 : 0;
    return added;
}

void vpeStatusEditor::PopupToolTip(const wxString& key)
{
    // Hovering does not create the tooltip window: until AddToolTips or another request with
    // create has made it, this does nothing.
    if (vpeToolTip* toolTip = GetToolTip(false))
        toolTip->Popup(key, 500);
}

void vpeStatusEditor::DismissToolTip()
{
    if (vpeToolTip* toolTip = GetToolTip(false))
        toolTip->Dismiss();
}

wxObject* vpeStatusEditor::Highlight(int objectId)
{
    vpeObject* object = GetObject(objectId);
    advTemplateConsole* layout = GetTemplate(false);
    advTemplateMatrix* matrix = object && layout ? layout->GetMatrixOfObject(object) : nullptr;
    // An object placed directly in the template's own matrix belongs to no smaller group, so it is
    // toggled alone. The matrix is still returned, and OnObjectEnter then asks for a tooltip under
    // its key.
    if (matrix && matrix != layout->GetTemplateMatrix())
        HighlightMatrix(matrix, true);
    else if (object)
        ToggleHighlight(object);
    return matrix;
}

void vpeStatusEditor::OnObjectEnter(wxCommandEvent& event)
{
    // The text must be formed exactly as in GetToolTipKey, or the registered tooltip would not be
    // found.
    if (wxObject* matrix = Highlight(event.GetId()))
        PopupToolTip(wxString::Format("%p", static_cast<void*>(matrix)));
}

void vpeStatusEditor::OnObjectLeave(wxCommandEvent& event)
{
    // Highlight takes no on or off argument: the call on leaving is what undoes the one on
    // entering, so the two handlers must stay paired.
    Highlight(event.GetId());
    DismissToolTip();
}

// ---------------------------------------------------------------- screens

std::vector<wxString> vpeStatusEditor::DisplayMenuLines()
{
    return vpeStatusRules::ScreenLines(Screens());
}

void vpeStatusEditor::ShowDisplayMenu()
{
    // The menu can be a local object because PopupMenu returns only after the menu has closed.
    advMenu menu;
    const advBitmap bitmap("16x16_display.png", wxBITMAP_TYPE_PNG);
    const std::vector<wxString> lines = DisplayMenuLines();
    // Lines beyond the reserved block get no menu entry, as their ids would fall outside the range
    // bound in Create.
    for (size_t i = 0; i < lines.size() && i < static_cast<size_t>(kDisplayIds); ++i)
        menu.AppendBitmap(FirstDisplayId() + static_cast<int>(i), lines[i], lines[i], bitmap);
    PopupMenu(&menu);
}

bool vpeStatusEditor::MoveToDisplay(int index)
{
    // The screens may have changed while the menu was open.
    const std::vector<advDisplayInfo> displays = advDisplayList::Get();
    if (index < 0 || index >= static_cast<int>(displays.size()))
        return false;
    advApp* app = advApp::GetApp();
    // The frame count is tested before the last frame is requested. Without an application, a
    // frame or a window, nothing moves and the result is false.
    advAppFrame* frame = app && app->GetNbFrames() > 0 ? app->GetLastFrame() : nullptr;
    wxFrame* window = frame ? frame->GetFrameWindow() : nullptr;
    if (!window)
        return false;
    window->SetSize(displays[static_cast<size_t>(index)].clientArea, wxSIZE_AUTO);
    return true;
}

// ---------------------------------------------------------------- updates

vpeObjectText* vpeStatusEditor::Text(const wxString& name)
{
    // Null both when the template has no such object and when the object is not a text, so callers
    // treat the two cases alike.
    advTemplateConsole* layout = GetTemplate(false);
    return layout ? dynamic_cast<vpeObjectText*>(layout->GetObjName(name)) : nullptr;
}

bool vpeStatusEditor::SetObjectLabel(const wxString& name, const wxString& text)
{
    vpeObjectText* object = Text(name);
    if (!object)
        return false;
    object->SetLabel(text);
    return true;
}

// False covers a missing object as well as an equal text; SetObjectLabel, in contrast, writes
// without comparing and reports only whether the object exists.
bool vpeStatusEditor::SetWhenChanged(const wxString& name, const wxString& text)
{
    vpeObjectText* object = Text(name);
    if (!object || object->GetText() == text)
        return false;
    object->SetLabel(text);
    return true;
}

// When a source hook is set, the count comes from advDisplayList, so that described displays are
// honoured; otherwise wxDisplay is asked directly.
bool vpeStatusEditor::UpdateDisplayCount()
{
    // The count alone, without describing each display, and compared
    // without building the text while it is unchanged: this runs at every
    // idle event.
    const size_t count = advDisplayList::SourceHook::Get() ? advDisplayList::Get().size() : wxDisplay::GetCount();
    vpeObjectText* object = Text(DisplayName());
    if (!object)
        return false;
    // With "2" on the page and two displays, parsing gives 2 and the method stops here. An empty
    // or non-numeric text fails to parse and is replaced below.
    long shown = -1;
    if (object->GetText().ToLong(&shown) && shown == static_cast<long>(count))
        return false;
    return SetWhenChanged(DisplayName(), wxString::Format("%-d", static_cast<int>(count)));
}

// Each part is filled only when its socket is up; the others keep their defaults. The command
// server is found without the application, so it is reported even when there is none.
vpeStatusRules::Network vpeStatusEditor::ReadNetwork()
{
    vpeStatusRules::Network network;
    if (const advSocketServer* command = advSocketServer::FindByName(CommandServerName()); command && command->IsOk())
    {
        network.command = true;
        network.commandAddress = command->GetIPAddress();
        network.commandPort = command->GetPort();
    }
    advApp* app = advApp::GetApp();
    if (!app)
        return network;
    advNotificationRelay& relay = app->GetNotificationRelay();
    if (const advSocketServer* server = relay.GetNotificationServer(); server && server->IsOk())
    {
        network.relay = true;
        network.relayAddress = server->GetIPAddress();
        network.relayPort = server->GetPort();
        network.relayClients = server->GetNbClients();
    }
    if (advSocketClient* client = relay.GetNotificationClient(); client && client->IsConnected())
    {
        network.client = true;
        network.clientHost = client->GetHostName();
        network.clientPort = client->GetPort();
    }
    return network;
}

// Makes the same tests as ReadNetwork but copies no address or host texts, which keeps it cheap
// enough for idle time. The socket pointers are kept only for comparison. A value added to the
// network text must be added here too if its change is to be noticed.
vpeStatusEditor::NetworkState vpeStatusEditor::ReadNetworkState()
{
    NetworkState state;
    if (const advSocketServer* command = advSocketServer::FindByName(CommandServerName()); command && command->IsOk())
    {
        state.command = command;
        state.commandPort = command->GetPort();
    }
    advApp* app = advApp::GetApp();
    if (!app)
        return state;
    advNotificationRelay& relay = app->GetNotificationRelay();
    if (const advSocketServer* server = relay.GetNotificationServer(); server && server->IsOk())
    {
        state.relay = server;
        state.relayPort = server->GetPort();
        state.relayClients = server->GetNbClients();
    }
    if (advSocketClient* client = relay.GetNotificationClient(); client && client->IsConnected())
    {
        state.client = client;
        state.clientPort = client->GetPort();
    }
    return state;
}

bool vpeStatusEditor::UpdateNetwork()
{
    // This test comes before the state is stored. Otherwise a state seen while the object was
    // missing would count as already shown once the object appeared.
    if (!Text(NetworkName()))
        return false;
    const NetworkState state = ReadNetworkState();
    // A default NetworkState equals one with no socket running, so without the flag the first
    // update in that situation would be skipped and the text never written.
    if (m_networkKnown && state == m_network)
        return false;
    m_network = state;
    m_networkKnown = true;
    // The state can differ while the text stays the same, for instance when a server is replaced
    // by one at the same address and port; the result is then false.
    return SetWhenChanged(NetworkName(), vpeStatusRules::NetworkText(ReadNetwork()));
}

bool vpeStatusEditor::UpdateInfo()
{
    advApp* app = advApp::GetApp();
    const auto* panel = app ? dynamic_cast<const advPanelMessage*>(app->GetPanelMessageMain(this, false)) : nullptr;
    if (!panel)
        return false;
    wxString line;
    int type = 0;
    panel->GetLastLine(line, type);
    vpeObjectText* info = Text(InfoName());
    // An unchanged line ends here, before any lookup of the icon or the style. A missing text
    // object passes on to the assertion below, which reports it.
    if (info && info->GetText() == line)
        return false;
    advTemplateConsole* layout = GetTemplate(false);
    auto* icon = layout ? dynamic_cast<vpeObjectImage*>(layout->GetObjName("image_info")) : nullptr;
    const vpeStatusRules::InfoStyle style = vpeStatusRules::StyleOfType(type);
    vpeObjectText* display = style.fromDisplay ? Text(DisplayName()) : nullptr;
    // All needed objects are checked before the first change, so the group is never left half
    // restyled. The display object is required only when the style borrows its colours.
    if (!advTools::Assert(info != nullptr && icon != nullptr && (!style.fromDisplay || display != nullptr)))
        return false;
    // Text and icon receive the same start and end colours, so the group looks like one surface.
    const vpeColor start = display ? display->GetBackgroundColorStart() : vpeFromColour(style.start);
    const vpeColor end = display ? display->GetBackgroundColorEnd() : vpeFromColour(style.end);
    info->SetFontColor(display ? display->GetFontColor() : style.text);
    info->SetBkColorStart(start);
    info->SetBkColorEnd(end);
    info->SetLabel(line);
    icon->SetImageName(style.icon);
    icon->SetBkColorStart(start);
    icon->SetBkColorEnd(end);
    icon->Refresh(true);
    return true;
}

void vpeStatusEditor::ShowMessages()
{
    advApp* app = advApp::GetApp();
    if (!app)
        return;
    // Here the second argument is true, whereas UpdateInfo passes false because it only wants to
    // read an existing panel.
    app->GetPanelMessageMain(this, true);
    for (int i = 0; i < app->GetNbFrames(); ++i)
        if (advAppFrame* frame = app->GetFrame(i); frame && frame->GetFrameWindow())
            frame->GetFrameWindow()->Show();
}
