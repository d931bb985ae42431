/*
 * Finds the duel board and titles the window after it; the docked pane is looked up only while no
 * notebook is set.
 */
#include "chronoAuiFrameDuel.h"

#include <wx/bookctrl.h>

#include "advTools.h"
#include "chronoPanelDuel.h"

wxIMPLEMENT_DYNAMIC_CLASS(chronoAuiFrameDuel, advAuiFrame);

chronoAuiFrameDuel::chronoAuiFrameDuel(const advContext& context) : advAuiFrame(context)
{
}

chronoPanelDuel* chronoAuiFrameDuel::GetPanelDuel()
{
    // A notebook settles the answer: when its current page is no board the result is null, and the
    // pane is not tried.
    if (m_notebook)
        return dynamic_cast<chronoPanelDuel*>(m_notebook->GetCurrentPage());
    advAuiManager* manager = GetManager();
    if (!manager)
        return nullptr;
    wxAuiPaneInfo& pane = manager->GetPane(kPaneDuel);
    if (!advTools::Assert(pane.IsOk() && pane.window != nullptr))
        return nullptr;
    return dynamic_cast<chronoPanelDuel*>(pane.window);
}

void chronoAuiFrameDuel::UpdateTitle()
{
    chronoPanelDuel* board = GetPanelDuel();
    SetTitle(board ? board->GetTitle() : wxString(kTitleDefault));
}
