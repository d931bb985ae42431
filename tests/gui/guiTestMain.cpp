// Entry point of the window tests: one GUI application under Xvfb for every
// window case. It binds the page layouts' faces to fixed free fonts (the
// font configuration is read once, when the toolkit starts). The cases that
// need a window manager start it again on the manager's display
// (windowTestSupport.h). It also serves as a whole application started on a
// data folder by the start-and-stop cases ("--app-probe").
#include <string>

#include <wx/filefn.h>
#include <wx/image.h>

#include "guiTestApp.h"
#include "luaApp.h"
#include "myLibraries.h"
#include "testGuiMain.h"
#include "testSupport.h"
#include "vpeConvert.h"

wxIMPLEMENT_APP_NO_MAIN(GuiTestApp);

GuiTestApp::GuiTestApp()
{
    // A crash is the sanitizer's to report, not the program's debug report.
    wxHandleFatalExceptions(false);
}

bool GuiTestApp::OnInit()
{
    if (IsAppProbe())
        return ProbeInit(*this);
    // The framework's start-up (the GUI prompt service unless a case
    // installs another, socket support), not the program's; every image
    // format and every library installed, as the program has them.
    if (!advApp::OnInit())
        return false;
    wxInitAllImageHandlers();
    myLibraries::InstallAll();
    return true;
}

int GuiTestApp::OnRun()
{
    return IsAppProbe() ? ProbeRun(*this) : myApp::OnRun();
}

int GuiTestApp::OnExit()
{
    const int code = myApp::OnExit();
    if (IsAppProbe())
        ProbeExit(*this);
    return code;
}

int main(int argc, char** argv)
{
    UseOwnDisplay();
    if (argc > 1 && std::string(argv[1]) == "--app-probe")
        return RunAppProbe(argc, argv);
    // The tests run in the resource folder.
    vpeUseLayoutFonts(wxGetCwd());
    return RunGuiTests(argc, argv, [] { luaAppConsole::DeleteAll(); });
}
