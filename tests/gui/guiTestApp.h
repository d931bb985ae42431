// The one application of the window tests: the program's application class
// without its start-up (no database is chosen, no main window made) but with
// every library installed from the program's table (myLibraries), so that
// the cases of the program's own windows find it, answering as the
// framework's cases expect: a version of its own, the database a case opens
// (none by default), the live peers a case trusts. In probe mode (the test
// binary started again by a case with "--app-probe") it runs the framework's
// start-up on a given data folder and reports what it saw.
#pragma once

#include "myApp.h"

class GuiTestApp : public myApp
{
public:
    GuiTestApp();

    wxString GetVersion() const override { return "4.0t"; }
    sqlBase* GetBase() override { return base ? base : myApp::GetBase(); }
    sqlEngine* GetSqlEngine() override { return engine ? engine : myApp::GetSqlEngine(); }
    bool IsLivePeerTrusted(advLiveCommandServer* server, void* connection) override
    {
        return trustPeers || myApp::IsLivePeerTrusted(server, connection);
    }
    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;

    bool trustPeers = false;
    // The competition database a case opens; else the program's context's.
    sqlBase* base = nullptr;
    sqlEngine* engine = nullptr;
};
wxDECLARE_APP(GuiTestApp);

// Probe mode: "--app-probe <data folder> <scenario>"; returns the exit code.
int RunAppProbe(int argc, char** argv);
bool IsAppProbe();
bool ProbeInit(GuiTestApp& app);
// The main loop of the scenarios that need one; 0 at once for the others.
int ProbeRun(GuiTestApp& app);
void ProbeExit(GuiTestApp& app);
