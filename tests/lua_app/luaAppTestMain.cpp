// Entry point of the application host's tests: a real GUI application (an
// advApp) on the display given by DISPLAY (Xvfb under make test). Without a
// display the tests are skipped on a developer's machine and fail under CI.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <wx/init.h>
#include <wx/log.h>

#include "luaAppTestSupport.h"

wxIMPLEMENT_APP_NO_MAIN(LuaAppTestApp);

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
    {
        const char* ci = std::getenv("CI");
        if (ci && std::string(ci) == "true")
        {
            std::fprintf(stderr, "DISPLAY is not set under CI: Xvfb did not start\n");
            return 1;
        }
        ::testing::GTEST_FLAG(filter) = "-*";
        std::fprintf(stderr, "DISPLAY is not set: window tests skipped\n");
        return RUN_ALL_TESTS();
    }
    if (!wxEntryStart(argc, argv) || !wxTheApp || !wxTheApp->CallOnInit())
        return 2;
    wxSetAssertHandler(nullptr);
    delete wxLog::SetActiveTarget(new wxLogStderr);
    const int status = RUN_ALL_TESTS();
    luaAppConsole::DeleteAll();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return status;
}
