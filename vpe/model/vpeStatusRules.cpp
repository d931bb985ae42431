/*
 * Stateless functions that turn plain records of screens, network connections and message types
 * into display texts, colours and icon paths, so a result depends on the arguments alone.
 */
#include "vpeStatusRules.h"

namespace vpeStatusRules
{
wxString ScreenLine(int index, const Screen& screen)
{
    // The name is joined on rather than passed to Format, so a percent sign in it stays plain
    // text. Index 0 gives "1 : ".
    wxString line = wxString::Format("%d : ", index + 1) + screen.name +
                    wxString::Format(" : %-d X %-d", screen.mode.GetWidth(), screen.mode.GetHeight());
    if (screen.primary)
        line += " (Ecran Principal)";
    return line;
}

std::vector<wxString> ScreenLines(const std::vector<Screen>& screens)
{
    std::vector<wxString> lines;
    lines.reserve(screens.size());
    for (size_t i = 0; i < screens.size(); ++i)
        lines.push_back(ScreenLine(static_cast<int>(i), screens[i]));
    return lines;
}

wxString NetworkText(const Network& network)
{
    wxString text;
    if (network.command)
        text = "Serveur " + network.commandAddress + wxString::Format(" [JSON:%d]", network.commandPort);
    if (network.relay)
    {
        // An empty text here means the command server is off, since its branch leaves at least
        // "Serveur ". When both servers share an address it is not repeated: host A gives "Serveur
        // A [JSON:1] [Notification:2/3]".
        if (text.empty())
            text = "Serveur " + network.relayAddress;
        else if (network.relayAddress != network.commandAddress)
            text += " / " + network.relayAddress;
        text += wxString::Format(" [Notification:%d/%d]", network.relayPort, network.relayClients);
    }
    if (network.client)
    {
        if (!text.empty())
            text += " / ";
        text += "Client Notification " + network.clientHost + wxString::Format(":%d", network.clientPort);
    }
    return text.empty() ? wxString::FromUTF8("Aucun réseau activé") : text;
}

InfoStyle StyleOfType(int type)
{
    InfoStyle style;
    switch (type)
    {
    // Only the icon is set here and in the default case: fromDisplay stays true and the three
    // colours stay unset, so check fromDisplay before using them.
    case 2:
        style.icon = "./res/24x24_success.png";
        break;
    case 3:
        style = {false, wxColour(255, 64, 0), wxColour(255, 255, 255), wxColour(230, 230, 230),
                 "./res/24x24_warning.png"};
        break;
    case 4:
        style = {false, wxColour(128, 0, 0), wxColour(255, 255, 255), wxColour(230, 230, 230),
                 "./res/24x24_error.png"};
        break;
    default:
        style.icon = "./res/24x24_information.png";
        break;
    }
    return style;
}

std::vector<ToolTip> ToolTips()
{
    return {{"text_display", wxString::FromUTF8("Nombre d'écrans"), "./res/24x24_display.png"},
            {"text_identification", "Information Identification Web", "./res/24x24_login.png"},
            {"text_network", wxString::FromUTF8("Information Réseau - Client / Serveur"), "./res/24x24_network.png"},
            {"text_info", "Pile des Messages", "./res/24x24_information.png"}};
}
} // namespace vpeStatusRules
