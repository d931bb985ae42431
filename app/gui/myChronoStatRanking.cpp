/*
 * Adds the run statistics pane to the timing window by wrapping the side pane maker already
 * installed.
 */
#include "myChronoStatRanking.h"

#include <memory>

#include "advContext.h"
#include "chronoPanelStatRanking.h"
#include "myAuiFrameChrono.h"

void myChronoStatRanking::Install()
{
    using Maker = myAuiFrameChrono::SidePaneMaker;
    auto previous = std::make_shared<Maker>(myAuiFrameChrono::SidePaneMakerHook::Set(Maker()));
    myAuiFrameChrono::SidePaneMakerHook::Set([previous](myAuiFrameChrono& frame, const wxString& name) -> wxWindow* {
        if (name == myAuiFrameChrono::PANE_STAT_RANKING)
            return new chronoPanelStatRanking(advContext().SetParent(&frame).SetName(name));
        // With no earlier maker, a pane name not handled here ends in null.
        return *previous ? (*previous)(frame, name) : nullptr;
    });
}
