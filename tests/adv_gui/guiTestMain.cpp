// Entry point of the window tests: the framework's application under Xvfb,
// which also serves as a whole application started on a data folder by the
// start-and-stop tests ("--app-probe").
#include <string>

#include "testApp.h"
#include "testGuiMain.h"

wxIMPLEMENT_APP_NO_MAIN(TestApp);

bool TestApp::OnInit() { return IsAppProbe() ? ProbeInit(*this) : advApp::OnInit(); }

int TestApp::OnRun() { return IsAppProbe() ? ProbeRun(*this) : advApp::OnRun(); }

int TestApp::OnExit()
{
    const int code = advApp::OnExit();
    if (IsAppProbe())
        ProbeExit(*this);
    return code;
}

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "--app-probe")
        return RunAppProbe(argc, argv);
    return RunGuiTests(argc, argv);
}
