// The window of duel and knock-out races: one duel board (panelDuel) per
// race, on the plan of the discipline windows, with its menus and tool bar:
// the board's configuration dialog, its rebuild, its three reports (the
// whole ladder, a range of it, the list, the final), the competition backup,
// the time calculator, the tiling of the timing windows and leaving. A duel
// button of a board opens, or brings back, the timing window of that one
// duel (timing mode 8, run code race × 100000 + round × 1000 + duel) on the
// window's own bus; leaving closes the timing windows this window opened.
// The competitions list opens it through the maker Install registers
// ("duel").
#pragma once

#include <vector>

#include <wx/gdicmn.h>

#include "myAuiFrameDiscipline.h"

class myAuiFrameChrono;
class myBase;
class panelDuel;
class wxAuiToolBarEvent;

class myAuiFrameDuel : public myAuiFrameDiscipline
{
public:
    static constexpr const char* kPaneBoard = "chrono_panel_duel";
    static constexpr const char* kPaneNotebook = "chrono_auinotebook_duel";
    static constexpr const char* kPaneToolBar = "chrono_toolbar_duel";
    static constexpr const char* kTitleDefault = "Mode Duel";
    static constexpr int kTimingMode = 8;

    // The boards copy `source` (the application's database).
    myAuiFrameDuel(const advContext& context, const myBase& source);
    ~myAuiFrameDuel() override;

    // Menus, tool bar, one board per race, title.
    void Init(const Races& races);

    panelDuel* GetCurrentBoard() const;
    int GetCommandId(const char* command) const override;
    // The duel window of a board: the nearest docking frame above it when
    // it is one.
    static myAuiFrameDuel* FindFrame(wxWindow* window);

    // The timing window of a duel among the application's frames, else
    // null.
    static myAuiFrameChrono* FindChronoFrame(int event, int race, int tour, int duel);
    // Found, or made and attached to the board; null without board.
    myAuiFrameChrono* CreateChrono(panelDuel* board, int tour, int duel);
    // CreateChrono, then the timing window shown and focused.
    bool OpenChrono(panelDuel* board, int tour, int duel);

    // The places of n timing windows on a display client area of w × h:
    // side by side (horizontal) or one above the other; empty for n = 0.
    static std::vector<wxRect> TileRects(int count, int width, int height, bool horizontal);
    // Every timing window of the application, the last first; false when
    // there is none.
    bool TileChronoFrames(bool horizontal);

    // The commands on the current board; false without board.
    bool Configure();
    bool Refresh();
    bool PrintList();
    bool PrintTotal();
    bool PrintBracket();
    bool PrintBracketRange();

    static void Install();

protected:
    wxWindow* CreateBoard(wxWindow* parent, int event, int race) override;
    wxString GetBoardTitle(wxWindow* board) const override;
    int GetBoardEvent(wxWindow* board) const override;

private:
    void CreateMenu();
    void CreateToolBar();
    void OnMenuCommand(wxCommandEvent& event);
    void OnEditionMenu(wxAuiToolBarEvent& event);

    const myBase& m_source;
};
