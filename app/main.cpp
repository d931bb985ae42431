#include "dialogEntete.h"
#include "dialogListe.h"
#include "dialogVerifLicenceKVB.h"
#include "myApp.h"
#include "myAuiFrameDuel.h"
#include "myAuiFrameParallel.h"
#include "myAuiFrameSaut.h"
#include "myAuiFrameSlopestyle.h"
#include "myBase.h"
#include "panelEpreuveSaut.h"
#include "panelSautNotation.h"

wxIMPLEMENT_APP_NO_MAIN(myApp);

// The discipline windows above the application's library register their
// makers with the competitions list before the program starts.
int main(int argc, char** argv)
{
    myAuiFrameSaut::Install();
    panelSautNotation::Install();
    myAuiFrameSlopestyle::Install();
    myAuiFrameDuel::Install();
    myAuiFrameParallel::Install();
    dialogEntete::Install();
    dialogChoixListe::Install();
    dialogVerifLicenceKVB::Install();
    dialogEntete::Pages::Set(dialogEntete::kSaut, [](const advContext& context, myBase& base, int race) -> wxWindow* {
        return new panelEpreuveSaut(context, base, race);
    });
    return myApp::Main(argc, argv);
}
