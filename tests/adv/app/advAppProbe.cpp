// Probe mode of the window test binary: a whole application start and stop
// on a data folder, as the program's own start-up does it, reported as
// "key=value" lines on the standard output.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include <wx/filefn.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/timer.h>

#include "advArtProvider.h"
#include "advAuiFrame.h"
#include "advConfig.h"
#include "advPromptGUI.h"
#include "advSocketServer.h"
#include "advTools.h"
#include "testApp.h"

namespace
{
bool g_probe = false;
wxString g_scenario;
std::thread g_worker;
std::atomic<int> g_workerAnswer{-99};

void Say(const char* key, const wxString& value)
{
    std::printf("%s=%s\n", key, value.utf8_str().data());
    std::fflush(stdout);
}
void Say(const char* key, long value) { Say(key, wxString::Format("%ld", value)); }

wxString Answer(int answer) { return answer == wxCANCEL ? wxString("cancel") : wxString::Format("%d", answer); }
} // namespace

bool IsAppProbe() { return g_probe; }

bool ProbeInit(GuiTestApp& app)
{
    // Lines that no window could take go to the standard error, never to
    // boxes nobody would close.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    // The framework's start-up, in the order the program keeps.
    if (!app.advApp::OnInit())
        return false;
    wxSetWorkingDirectory(advTools::GetDataPath());
    app.SetVendorName("racetiming");
    app.SetAppName("probe");
    app.SetAppDisplayName(wxString::Format("probe Version %s", app.GetVersion()));
    Say("settings", app.LoadXmlSettings() ? 1 : 0);
    Say("trace", app.GetTrace());
    Say("gesture", app.GetDisplayGesture() ? 1 : 0);
    Say("class", app.GetDisplayClassOption());
    Say("training", app.IsTraining() ? 1 : 0);
    app.SetArtProvider(new advArtProvider);
    Say("art", advArtProvider::Get() != nullptr ? 1 : 0);
    Say("config", app.OpenConfig() ? 1 : 0);
    advConfig::Get()->WriteString("/probe", "run", g_scenario);

    auto* frame = new advAuiFrame(nullptr, wxID_ANY, app.GetAppDisplayName());
    frame->InitNotificationServer();
    app.AddFrame(frame);
    frame->Show();
    frame->Maximize();
    app.SetTopWindow(frame);
    app.SetExitOnFrameDelete(false);
    Say("live", app.StartWebSocketServer() || app.StartWebSocketClient() ? 1 : 0);

    if (g_scenario == "keep")
    {
        app.SetDisplayClass(advApp::DISPLAY_LARGE); // saved at once
        app.GetXmlDocument()->GetMainNode("option")->AddAttribute("memory_only", "1"); // never saved
    }

    if (g_scenario == "relay")
    {
        // The relay starts with the main loop, after the main window.
        Say("relay.before", app.GetNotificationRelay().GetNotificationServer() != nullptr ? 1 : 0);
        return true;
    }

    // A worker's question still waiting when the program stops.
    g_worker = std::thread([&app] { g_workerAnswer = app.MessageBox("en attente", "Probe", wxYES_NO); });
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!app.HasPendingEvents() && std::chrono::steady_clock::now() < limit)
        std::this_thread::yield();
    Say("queued", app.HasPendingEvents() ? 1 : 0);
    return true;
}

int ProbeRun(GuiTestApp& app)
{
    if (g_scenario != "relay")
        return 0;
    // Runs the main loop until the relay's own client is connected to its
    // server and has proved the secret (or a bound), then reports.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    wxTimer poll;
    poll.Bind(wxEVT_TIMER, [&app, limit](wxTimerEvent&) {
        advNotificationRelay& relay = app.GetNotificationRelay();
        advSocketServer* server = relay.GetNotificationServer();
        const bool peer = server && server->GetNbClients() == 1 && relay.IsAuthenticated(server->GetClient(0));
        if (!peer && std::chrono::steady_clock::now() < limit)
            return;
        Say("relay.server", server != nullptr ? 1 : 0);
        Say("relay.client", relay.GetNotificationClient() != nullptr ? 1 : 0);
        Say("relay.peer", peer ? 1 : 0);
        app.ExitMainLoop();
    });
    poll.Start(20);
    return app.advApp::OnRun();
}

void ProbeExit(GuiTestApp&)
{
    // The application has stopped but still exists: the waiting worker has
    // its answer now.
    if (g_worker.joinable())
        g_worker.join();
    Say("worker", Answer(g_workerAnswer));
    Say("worker.app", advApp::GetApp() != nullptr ? 1 : 0);
}

int RunAppProbe(int argc, char** argv)
{
    if (argc < 4)
        return 3;
    g_probe = true;
    g_scenario = argv[3];
    // As the program's entry point: assertion reports off, information level.
    wxSetAssertHandler(nullptr);
    wxLog::SetLogLevel(wxLOG_Info);
    advTools::SetDataPath(wxString::FromUTF8(argv[2]));

    if (g_scenario == "noapp")
    {
        // The window library runs, but with a plain console application.
        wxApp::SetInitializerFunction(nullptr);
        wxInitializer library;
        int answer = -99;
        std::thread([&answer] {
            advPromptGUI prompt;
            answer = prompt.Message("sans application", "Probe", wxYES_NO);
        }).join();
        Say("noapp", Answer(answer));
        return library.IsOk() ? 0 : 2;
    }

    int count = 1;
    char* arguments[] = {argv[0], nullptr};
    const int code = wxEntry(count, arguments);
    Say("after.app", advApp::GetApp() != nullptr ? 1 : 0);
    Say("after.services", advAppServices::Get() != nullptr ? 1 : 0);
    Say("after.art", advArtProvider::Get() != nullptr ? 1 : 0);
    Say("after.prompt", dynamic_cast<advPromptLog*>(&advPrompt::Get()) ? "default" : "other");
    Say("exit", code);
    return code;
}
