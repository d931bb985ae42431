// The application of the window tests: an advApp without database. In probe
// mode (the test binary started again by a test with "--app-probe") it runs
// the framework's start-up on a given data folder and reports what it saw.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <wx/evtloop.h>
#include <wx/panel.h>

#include "advApp.h"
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
void ProbeExit(TestApp& app);

// A main message pane: a panel that keeps its lines.
class TestMessagePane : public wxPanel, public MessageLines
{
public:
    explicit TestMessagePane(wxWindow* parent) : wxPanel(parent) {}
    bool Show(bool show = true) override { return wxPanel::Show(show); }
};

// Runs the main loop until the condition holds or a time limit passes.
inline bool PumpUntil(const std::function<bool()>& done, int seconds = 20)
{
    wxEventLoop loop;
    wxEventLoopActivator active(&loop);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done() && std::chrono::steady_clock::now() < limit)
    {
        while (loop.Pending())
            loop.Dispatch();
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
        if (!done())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}
