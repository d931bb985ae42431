/*
 * Keeps the texts, pictures and places of a four-cell status strip in one array indexed by the
 * Cell enum. Update passes new values through SetCell, which compares them with the stored ones,
 * and returns a bit mask of what to redraw. Layout writes the rectangles that HitTest reads, so
 * HitTest finds nothing before the first Layout. The static functions only turn plain structs into
 * texts and touch no cell.
 */
#include "myStatusCells.h"

#include <algorithm>

#include "advString.h"

// The rows must stand in the order of the Cell enum, because their position is their index.
myStatusCells::myStatusCells()
    : m_items{{{"text_display", wxString(), "./res/24x24_display.png", wxString::FromUTF8("Nombre d'écrans"),
                "./res/24x24_display.png", wxRect()},
               {"text_identification", wxString(), "./res/24x24_login.png", "Information Identification Web",
                "./res/24x24_login.png", wxRect()},
               {"text_network", wxString(), "./res/24x24_network.png",
                wxString::FromUTF8("Information Réseau - Client / Serveur"), "./res/24x24_network.png", wxRect()},
               {"text_info", wxString(), "./res/24x24_information.png", "Pile des Messages",
                "./res/24x24_information.png", wxRect()}}}
{
}

unsigned myStatusCells::Update(const Values& values)
{
    const wxString texts[CELL_COUNT] = {advString::FromInt(values.displays), values.identification, values.network,
                                        values.info};
    unsigned changed = 0;
    // Only the message cell's picture depends on the values; the others pass their current picture
    // back, so only their text can flag them. A change of network and message gives 4 + 8 = 12.
    for (int cell = 0; cell < CELL_COUNT; ++cell)
        if (SetCell(cell, texts[cell], cell == CELL_INFO ? InfoImage(values.infoType) : m_items[cell].image))
            changed |= 1u << cell;
    return changed;
}

bool myStatusCells::SetCell(int cell, const wxString& text, const wxString& image)
{
    Item& item = m_items[cell];
    // The same message text with another type still counts as a change, since its picture differs.
    if (item.text == text && item.image == image)
        return false;
    item.text = text;
    item.image = image;
    return true;
}

void myStatusCells::Layout(const wxSize& size)
{
    const int height = std::max(size.y, 0);
    m_logo = wxRect(0, 0, std::min(height, size.x), height);
    // Fixed shares of the width after the logo; the message cell ends the strip.
    const int free = std::max(size.x - m_logo.width, 0);
    // For a strip of 1000 x 30 the logo takes 30 and 970 stay free: widths 64, 252 and 291, and
    // the last cell gets the remaining 363.
    const int widths[CELL_COUNT - 1] = {std::min(free, 64), free * 26 / 100, free * 30 / 100};
    // GetRight is the last pixel inside the logo, hence the + 1.
    int x = m_logo.GetRight() + 1;
    for (int cell = 0; cell < CELL_COUNT; ++cell)
    {
        const int width = cell < CELL_COUNT - 1 ? widths[cell] : std::max(size.x - x, 0);
        m_items[cell].rect = wxRect(x, 0, width, height);
        x += width;
    }
}

int myStatusCells::HitTest(const wxPoint& point) const
{
    for (int cell = 0; cell < CELL_COUNT; ++cell)
    {
        // Written out rather than wxRect::Contains, which lives in the window library.
        const wxRect& rect = m_items[cell].rect;
        // The right and bottom edges are excluded, so a point on a shared border belongs to the
        // right-hand cell only.
        if (!rect.IsEmpty() && point.x >= rect.x && point.x < rect.x + rect.width && point.y >= rect.y &&
            point.y < rect.y + rect.height)
            return cell;
    }
    return -1;
}

wxString myStatusCells::NetworkText(const Network& network)
{
    wxString text;
    if (network.command)
        text = "Serveur " + network.commandAddress + wxString::Format(" [JSON:%d]", network.commandClients);
    if (network.notification)
    {
        // With both servers on one address it is written once, as in "Serveur A [JSON:2]
        // [Notification:3/1]".
        if (text.empty())
            text = "Serveur " + network.notificationAddress;
        else if (network.notificationAddress != network.commandAddress)
            text += " / " + network.notificationAddress;
        text += wxString::Format(" [Notification:%d/%d]", network.notificationClients, network.notificationTrusted);
    }
    if (network.client)
    {
        if (!text.empty())
            text += " / ";
        text += "Client Notification " + network.clientHost + wxString::Format(":%d", network.clientPort);
    }
    return text.empty() ? wxString::FromUTF8("Aucun réseau activé") : text;
}

std::vector<wxString> myStatusCells::DisplayLines(const std::vector<Display>& displays)
{
    std::vector<wxString> lines;
    for (size_t n = 0; n < displays.size(); ++n)
    {
        wxString line = wxString::Format("Ecran %d : %-d X %-d", static_cast<int>(n + 1), displays[n].size.x,
                                         displays[n].size.y);
        if (displays[n].primary)
            line += " (Ecran Principal)";
        lines.push_back(line);
    }
    return lines;
}

wxString myStatusCells::InfoImage(int type)
{
    switch (type)
    {
    case 2:
        return "./res/24x24_success.png";
    case 3:
        return "./res/24x24_warning.png";
    case 4:
        return "./res/24x24_error.png";
    default:
        return "./res/24x24_information.png";
    }
}
