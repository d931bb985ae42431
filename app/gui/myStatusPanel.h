// The strip at the bottom of the main window: the edition's logo and four
// cells (number of screens, web identification, network state, last
// message) on the theme's gradient. At every idle event it puts the working
// folder back to the program's folder when a dialog or a script has moved
// it and, while it is shown on screen, reads the cells' values from memory
// and redraws only the cells that changed. Clicking the identification cell opens the web login, the
// network cell the network settings.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <wx/bitmap.h>
#include <wx/colour.h>

#include "advStatusPanel.h"
#include "myStatusCells.h"

class advDialogLogin;
class myBaseContext;

class myStatusPanel : public advStatusPanel
{
public:
    explicit myStatusPanel(const advContext& context);

    // Reads the cells' values and redraws those that changed; the bits of
    // the changed cells.
    unsigned RefreshCells();
    // Recomputes the identification cell; true when its text changed.
    bool RefreshIdentification();
    // The web login of type 1, 2 or 3; true after a successful login.
    bool ShowIdentification(int type);
    // The network settings ("Réseau" page of the configuration dialog).
    void ShowNetwork();
    // The cell's action, as a click on it.
    void ClickCell(int cell);
    // Text colour and gradient of the strip (the current navigation node's
    // style band).
    void SetColours(const wxColour& text, const wxColour& start, const wxColour& end);

    const myStatusCells& GetCells() const { return m_cells; }
    const wxColour& GetTextColour() const { return m_text; }
    const wxColour& GetStartColour() const { return m_start; }
    const wxColour& GetEndColour() const { return m_end; }
    // Cells redrawn since the panel was made (each changed cell counts once).
    int GetRedrawCount() const { return m_redraws; }

    // The dialog the identification fills; FinishIdentification acts on
    // how it ended (wxID_OK, advDialogLogin::ID_DISCONNECT, wxID_CANCEL).
    void FillIdentification(advDialogLogin& dialog, int type);
    bool FinishIdentification(advDialogLogin& dialog, int type, int answer);

    // The network's state read from the socket registries.
    static myStatusCells::Network ReadNetwork();
    static std::vector<myStatusCells::Display> ReadDisplays();

private:
    myStatusCells::Values ReadValues(myBaseContext* context);
    // The cells' pictures, loaded once.
    const wxBitmap& Picture(const wxString& name);
    void OnIdle(wxIdleEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);

    myStatusCells m_cells;
    // The strip's text colour and vertical gradient.
    wxColour m_text;
    wxColour m_start;
    wxColour m_end;
    wxBitmap m_logo;
    int m_redraws = 0;
    int m_tooltipCell = -1;
    std::map<wxString, wxBitmap> m_pictures;
    // The data folder the working folder is kept on, and its bytes.
    wxString m_dataFolder;
    std::string m_dataFolderBytes;
    // The network's last state read (none active at first) and its text.
    myStatusCells::Network m_network;
    wxString m_networkText = myStatusCells::NetworkText(m_network);
};
