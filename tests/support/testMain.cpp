// Entry point of every test binary: a wx base initialisation without GUI, no
// assertion dialogs, and the log sent to stderr.
#include <clocale>

#include <gtest/gtest.h>
#include <wx/init.h>
#include <wx/log.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    wxInitializer wx;
    if (!wx.IsOk())
        return 2;
    wxSetAssertHandler(nullptr);
    delete wxLog::SetActiveTarget(new wxLogStderr);
    return RUN_ALL_TESTS();
}
