// The body of the window tests' entry points: a real GUI application (the
// binary's wxApp) on the display given by DISPLAY (Xvfb under make test).
// Without a display the tests are skipped on a developer's machine and fail
// under CI. A modal dialog left open fails its case (testModalGuard.h).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include "testModalGuard.h"

// Runs the tests inside the application; `beforeExit` releases what the
// tests left to the application before it stops.
inline int RunGuiTests(int& argc, char** argv, void (*beforeExit)() = nullptr)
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
    int status = 0;
    {
        const testModalGuard guard;
        status = RUN_ALL_TESTS();
    }
    // Windows the last cases closed are deleted at idle time: they go before
    // what they use is released.
    wxTheApp->ProcessIdle();
    if (beforeExit)
        beforeExit();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return status;
}
