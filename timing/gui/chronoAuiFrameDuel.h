// The base of the duel window: a docking frame that knows where its duel
// board (`chronoPanelDuel`) lives, either as the current page of a notebook of
// boards (set by the subclass) or as the pane "chrono_panel_duel", and titles
// the window after the board ("Mode Duel" without one). The duel window does
// its timing in a separate timing window. Main thread only.
#pragma once

#include "advAuiFrame.h"

class chronoPanelDuel;
class wxBookCtrlBase;

class chronoAuiFrameDuel : public advAuiFrame
{
public:
    static constexpr const char* kPaneDuel = "chrono_panel_duel";
    static constexpr const char* kTitleDefault = "Mode Duel";

    chronoAuiFrameDuel() = default;
    explicit chronoAuiFrameDuel(const advContext& context);

    // The current page of the notebook when there is one, else the window of
    // the pane "chrono_panel_duel"; null when that is no duel board (a pane
    // without window is also a failed check).
    chronoPanelDuel* GetPanelDuel();
    // The board's title, else "Mode Duel".
    void UpdateTitle();

    // The notebook of boards (a child window, not owned).
    void SetNotebook(wxBookCtrlBase* notebook) { m_notebook = notebook; }
    wxBookCtrlBase* GetNotebook() const { return m_notebook; }

private:
    wxBookCtrlBase* m_notebook = nullptr;

    wxDECLARE_DYNAMIC_CLASS(chronoAuiFrameDuel);
};
