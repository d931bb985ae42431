/*
 * Plugs the forerunner pane and dialog into the timing window through its side pane and command
 * makers.
 */
#include "myChronoForerunner.h"

#include <memory>

#include "advContext.h"
#include "chronoPanelInfoOuverture.h"
#include "dialogOuvreur.h"
#include "myAuiFrameChrono.h"

void myChronoForerunner::Install()
{
    using Maker = myAuiFrameChrono::SidePaneMaker;
    // Setting an empty maker gives back the installed one, which the new lambda keeps in a shared
    // pointer as its fallback.
    auto previous = std::make_shared<Maker>(myAuiFrameChrono::SidePaneMakerHook::Set(Maker()));
    myAuiFrameChrono::SidePaneMakerHook::Set([previous](myAuiFrameChrono& frame, const wxString& name) -> wxWindow* {
        if (name == myAuiFrameChrono::PANE_INFO_OUVERTURE)
            return new chronoPanelInfoOuverture(advContext().SetParent(&frame).SetName(name));
        return *previous ? (*previous)(frame, name) : nullptr;
    });
    myAuiFrameChrono::SetCommandMaker(myAuiFrameChrono::ID_FORERUNNERS, [](myAuiFrameChrono& frame, int) {
        {
            dialogOuvreur dialog(advContext().SetParent(&frame), frame.GetBase(), frame.GetCodeManche());
            dialog.ShowModal();
        }
        // Sent after the inner block has destroyed the dialog, and whatever its answer was.
        frame.GetRun().GetEngine().SendForerunnerBestBaseTime();
        return true;
    });
}
