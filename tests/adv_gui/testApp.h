// The application of the window tests: an advApp without database. In probe
// mode (the test binary started again by a test with "--app-probe") it runs
// the framework's start-up on a given data folder and reports what it saw.
#pragma once

#include <atomic>

#include <wx/panel.h>

#include "advApp.h"
#include "testGuiPump.h"
#include "testMessageLines.h"

class TestApp : public advApp
{
public:
    wxString GetVersion() const override { return "4.0t"; }
    sqlBase* GetBase() override { return nullptr; }
    sqlEngine* GetSqlEngine() override { return nullptr; }
    bool IsLivePeerTrusted(advLiveCommandServer* server, void* connection) override
    {
        return trustPeers || advApp::IsLivePeerTrusted(server, connection);
    }
    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;

    bool trustPeers = false;
};
wxDECLARE_APP(TestApp);

// Probe mode: "--app-probe <data folder> <scenario>"; returns the exit code.
int RunAppProbe(int argc, char** argv);
bool IsAppProbe();
bool ProbeInit(TestApp& app);
// The main loop of the scenarios that need one; 0 at once for the others.
int ProbeRun(TestApp& app);
void ProbeExit(TestApp& app);

// A main message pane: a panel that keeps its lines.
class TestMessagePane : public wxPanel, public MessageLines
{
public:
    explicit TestMessagePane(wxWindow* parent) : wxPanel(parent) {}
    bool Show(bool show = true) override { return wxPanel::Show(show); }
};

