// The window in which parallel, knock-out-system and team events are run
// ("Gestion Parallèle"): one parallel board (panelParallel) per event, on
// the plan of the discipline windows, a tool bar with the two lane banners
// of the heat being timed, and menus for the configuration dialog,
// refreshing and fixing the pairings, the two reports, the competition
// backup and leaving. It opens one timing window, bound to the board and
// mode of the heat it times: a heat of another board or mode asks before
// that window is closed and a right one made. The competitions list opens
// it through the maker Install registers ("parallele").
#pragma once

// The toolkit's weak reference takes std::is_base_of for granted.
#include <type_traits>

#include <wx/weakref.h>

#include "myAuiFrameDiscipline.h"

class myAuiFrameChrono;
class myBase;
class panelParallel;
class vpeBanner;

class myAuiFrameParallel : public myAuiFrameDiscipline
{
public:
    static constexpr const char* kPaneBoard = "panel_parallel";
    static constexpr const char* kPaneNotebook = "auinotebook_parallel";
    static constexpr const char* kPaneToolBar = "toolbar_parallel";

    // The boards copy `source` (the application's database).
    myAuiFrameParallel(const advContext& context, const myBase& source);
    ~myAuiFrameParallel() override;

    // Menus, tool bar with its banners, one board per race, title.
    void Init(const Races& races);

    panelParallel* GetCurrentBoard() const;
    static myAuiFrameParallel* FindFrame(wxWindow* window);
    int GetCommandId(const char* command) const override;
    vpeBanner* GetBanner(bool left) const { return left ? m_left : m_right; }
    wxString GetBannerText(bool left) const;
    myAuiFrameChrono* GetTimingWindow() const;

    // The heat handed to the timing window (made, or kept when it serves
    // the same board and mode); false when none could take it.
    bool OpenChrono(panelParallel* board, int tour, int heat, int run, const wxString& leftBib,
                    const wxString& rightBib, const wxString& leftName, const wxString& rightName);

    // The commands (false without board).
    bool Configure();
    bool RefreshBoard(bool store);
    bool PrintList();
    bool PrintBracket();

    static void Install();

protected:
    wxWindow* CreateBoard(wxWindow* parent, int event, int race) override;
    wxString GetBoardTitle(wxWindow* board) const override;
    wxString GetPageTitle(wxWindow* board) const override;
    int GetBoardEvent(wxWindow* board) const override;

private:
    void CreateMenu();
    void CreateToolBar();
    vpeBanner* CreateBanner(wxWindow* parent, const wxColour& colour, const wxString& text);
    void SetBannerText(vpeBanner* banner, const wxString& text);
    myAuiFrameChrono* MakeTimingWindow(panelParallel* board);
    void OnMenuCommand(wxCommandEvent& event);

    const myBase& m_source;
    vpeBanner* m_left = nullptr;
    vpeBanner* m_right = nullptr;
    wxWeakRef<wxWindow> m_chrono;
    panelParallel* m_chronoBoard = nullptr;
    int m_chronoMode = -1;
};
