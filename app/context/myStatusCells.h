// What the status strip shows, without the window: the edition's logo and
// four cells (number of screens, web identification, network state, last
// message), their texts, pictures, tooltips and places. The window asks it
// which cells changed and redraws only those; it keeps the strip's colours
// and draws. Links no window library (the geometry types are plain values).
#pragma once

#include <array>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/string.h>

class myStatusCells
{
public:
    enum Cell
    {
        CELL_DISPLAY,
        CELL_IDENTIFICATION,
        CELL_NETWORK,
        CELL_INFO,
        CELL_COUNT
    };

    struct Item
    {
        const char* name;    // "text_display" ...
        wxString text;
        wxString image;      // picture drawn before the text (empty: none)
        wxString tooltip;
        wxString tooltipImage;
        wxRect rect;
    };

    // What the cells show, read from memory only.
    struct Values
    {
        int displays = 0;
        wxString identification;
        wxString network;
        wxString info;
        int infoType = 0;
    };

    // The network's state as the cell describes it.
    struct Network
    {
        bool command = false;          // the live-results command server listens
        wxString commandAddress;
        int commandClients = 0;
        bool notification = false;     // the notification relay server listens
        wxString notificationAddress;
        int notificationClients = 0;
        int notificationTrusted = 0;   // connections that proved the secret
        bool client = false;           // the notification relay client is connected
        wxString clientHost;
        int clientPort = 0;
        bool operator==(const Network&) const = default;
    };

    struct Display
    {
        wxSize size;
        bool primary = false;
    };

    myStatusCells();

    // Sets the cells from the values; the bits (1 << cell) of the cells whose
    // text or picture changed.
    unsigned Update(const Values& values);
    // One cell; true when its text or picture changed.
    bool SetCell(int cell, const wxString& text, const wxString& image);
    // The cells' places in a strip of that size: the logo square first, then
    // the cells side by side (the message cell takes what is left).
    void Layout(const wxSize& size);
    // The cell under the point, or -1.
    int HitTest(const wxPoint& point) const;

    const Item& Get(int cell) const { return m_items[cell]; }
    const wxRect& GetLogoRect() const { return m_logo; }

    // "Serveur <address> [JSON:n]", the relay server's address (after " / "
    // when it differs) and " [Notification:n/m]", " / Client Notification
    // host:port"; "Aucun réseau activé" when nothing is active.
    static wxString NetworkText(const Network& network);
    // The lines of the screens menu: "Ecran n : width X height", the main
    // one followed by " (Ecran Principal)".
    static std::vector<wxString> DisplayLines(const std::vector<Display>& displays);
    // The picture of a message type: 2 success, 3 warning, 4 error, others
    // information.
    static wxString InfoImage(int type);

private:
    std::array<Item, CELL_COUNT> m_items;
    wxRect m_logo;
};
