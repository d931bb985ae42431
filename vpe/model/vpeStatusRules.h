// What the status page shows, without a window: the lines of its screens
// menu, its network text from the listening servers and the connected
// client, and the look of its message item by message type. The status page
// editor (vpe_wnd) reads the displays and sockets, asks these rules, and sets
// its objects only when their text changes.
#pragma once

#include <vector>

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

namespace vpeStatusRules
{
// The name the live-results command server is registered under.
inline constexpr const char* kCommandServer = "Socket Server Command";

struct Screen
{
    wxString name;
    wxSize mode; // current video mode
    bool primary = false;
};

// "n : name : width X height", " (Ecran Principal)" after the primary one;
// n counts from 1.
wxString ScreenLine(int index, const Screen& screen);
std::vector<wxString> ScreenLines(const std::vector<Screen>& screens);

struct Network
{
    bool command = false; // the command server listens
    wxString commandAddress;
    int commandPort = 0;
    bool relay = false; // the notification relay server listens
    wxString relayAddress;
    int relayPort = 0;
    int relayClients = 0;
    bool client = false; // the notification client is connected
    wxString clientHost;
    int clientPort = 0;
};

// "Serveur <address> [JSON:port]", the relay server's address when it
// differs (after " / ") or alone, " [Notification:port/clients]",
// " / Client Notification host:port"; "Aucun réseau activé" when nothing is
// active.
wxString NetworkText(const Network& network);

// The message item's look for a message type (2 success, 3 warning,
// 4 error, others information): the colours of "text_display" for success
// and information, its own colours for warnings and errors, and the icon.
struct InfoStyle
{
    bool fromDisplay = true;
    wxColour text;
    wxColour start;
    wxColour end;
    wxString icon;
};
InfoStyle StyleOfType(int type);

// The tooltips of the four items: the object whose group shows it, its
// text (plain: the tooltip window quotes it) and icon.
struct ToolTip
{
    const char* name;
    wxString text;
    wxString icon;
};
std::vector<ToolTip> ToolTips();
} // namespace vpeStatusRules
