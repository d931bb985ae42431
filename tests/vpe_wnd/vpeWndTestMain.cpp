// Entry point of the page editor window tests: an advApp under Xvfb.
#include "testGuiMain.h"
#include "windowTestSupport.h"

wxIMPLEMENT_APP_NO_MAIN(WindowTestApp);

int main(int argc, char** argv)
{
    return RunGuiTests(argc, argv);
}
