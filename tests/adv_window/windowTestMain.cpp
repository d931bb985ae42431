// Entry point of the window-base tests: an advApp under Xvfb. When the test
// services started a display with a window manager (RT_WM_DISPLAY), the tests
// run on it, so that full screen and window placement are the manager's.
#include <cstdlib>
#include <string>

#include "testGuiMain.h"
#include "windowTestSupport.h"

wxIMPLEMENT_APP_NO_MAIN(WindowTestApp);

int main(int argc, char** argv)
{
    const char* managed = std::getenv("RT_WM_DISPLAY");
    if (managed && *managed)
    {
        setenv("DISPLAY", managed, 1);
    }
    return RunGuiTests(argc, argv);
}
