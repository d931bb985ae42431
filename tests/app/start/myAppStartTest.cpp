// The program's start-up and shutdown, each run in a child process started
// from this binary on a program folder of its own: SQLite on first run, the
// main window and its panes, training mode, the refused and confirmed exit,
// the keep-alive period, a cancelled choice, no profile, the crash report of
// a fatal signal.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/datetime.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "advAuiManager.h"
#include "advLiveSessionClient.h"
#include "advLiveSessionNevar.h"
#include "advNotificationRelay.h"
#include "advSocketClient.h"
#include "advSocketServer.h"
#include "advWebSocketServer.h"
#include "advConfig.h"
#include "advContext.h"
#include "advGridTableBase.h"
#include "advMenu.h"
#include "advPanel.h"
#include "advPanelNavigationPage.h"
#include "advPrompt.h"
#include "advTools.h"
#include "advTreeCtrl.h"
#include "luaAppConsole.h"
#include "luaLibraries.h"
#include "myApp.h"
#include "myArtProvider.h"
#include "myAuiFrameMain.h"
#include "myBase.h"
#include "myBaseContext.h"
#include "myBaseThread.h"
#include "myPanelNavigation.h"
#include "myRaceDayProbe.h"
#include "panelGridCompetition.h"
#include "liveTestSupport.h"
#include "socketTestSupport.h"
#include "sqlEngine.h"
#include "sqlTable.h"
#include "testGuiPump.h"
#include "testProbe.h"
#include "testSupport.h"
#include "wsTestClients.h"

namespace
{
// The scenario's name, set by main from the command line before the application starts and read by
// OnRun, ReportPanes and ProbePrompt::Choice. It stays empty in the process that runs the tests.
std::string g_scenario;
// The answer to the next yes-or-no question.
int g_answer = wxYES;
// The text of the last box shown.
wxString g_lastBox;
// The caption of that same box. ProbePrompt::Message sets both, so text and caption belong
// together; "fix.box" prints them joined by a bar.
wxString g_lastCaption;

// Writes one "key=value" line in UTF-8 to the standard output. These lines are all the parent
// process learns from the child, so every check in the scenarios ends in a call of this function.
void Say(const char* key, const wxString& value)
{
    std::printf("%s=%s\n", key, value.utf8_str().data());
    // Standard output is block-buffered when it is not a terminal, and a process ended by a signal
    // does not flush it. Without this the lines said before the "crash" scenario's signal could be
    // lost.
    std::fflush(stdout);
}
// Returns the whole file, or an empty string when it cannot be opened; a missing file and an empty
// one look the same to the caller.
std::string ReadText(const wxString& path)
{
    std::string text;
    if (FILE* file = std::fopen(path.utf8_str(), "r"))
    {
        char buffer[4096];
        size_t n;
        // The count read is passed on to append, since the last block is usually shorter than the
        // buffer and the buffer is not terminated by a zero.
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            text.append(buffer, n);
        std::fclose(file);
    }
    return text;
}

// Flags, counts and codes in decimal. A flag is passed as 1 or 0, and -1 or -2 is used below for
// an object that is not there or a script that failed.
void Say(const char* key, long value)
{
    Say(key, wxString::Format("%ld", value));
}

// A timer's period in milliseconds, "off" when it does not run (a timer
// running every 0 ms is not one that is off).
wxString Period(const wxTimer& timer)
{
    // The running state is asked first because the interval alone does not tell whether the timer
    // runs. A period of 60 seconds gives "60000".
    return timer.IsRunning() ? wxString::Format("%d", timer.GetInterval()) : wxString("off");
}

// Flags as a row of digits ("1101").
wxString Bits(std::initializer_list<bool> bits)
{
    // The first flag becomes the leftmost digit, so {true, true, true, false} gives "1110". The
    // order of the list at the call is the order to read the expected text in.
    wxString text;
    for (bool bit : bits)
        text += bit ? '1' : '0';
    return text;
}

// The user's answers: the choice of database per scenario; every box OK.
class ProbePrompt : public advPrompt
{
public:
    // Reports each box instead of showing it, so a scenario never waits for a user. One run can
    // show several boxes under the same "box" key; the exit test looks for more than one text in
    // it.
    int Message(const wxString& text, const wxString& caption, long style) override
    {
        Say("box", text);
        g_lastBox = text;
        g_lastCaption = caption;
        // wxYES_NO is the mask of both buttons: a question gets the answer the scenario has put
        // into g_answer, a box without these buttons gets OK.
        return (style & wxYES_NO) ? g_answer : wxOK;
    }
    // Reports how many choices were offered and which one was preselected, then accepts the
    // preselected one. In the "cancel" scenario it returns -1 instead, the index of no choice.
    int Choice(const wxString&, const wxString&, const wxArrayString& choices, int initial) override
    {
        Say("choices", static_cast<long>(choices.size()));
        Say("initial", initial);
        return g_scenario == "cancel" ? -1 : initial;
    }
};

// The real application with two steps replaced. OnInit only redirects the log before the normal
// start; OnRun reports what the start has made, plays the scenario and then hands over to the
// normal main loop. When the start fails, OnRun is not reached and none of its lines appear.
class ProbeApp : public myApp
{
public:
    // The log target is replaced ahead of myApp::OnInit, so messages of the start itself already
    // go to the new one. SetActiveTarget returns the former target, which then belongs to the
    // caller, hence the delete.
    bool OnInit() override
    {
        // Log lines go to the standard error, never to boxes nobody closes.
        delete wxLog::SetActiveTarget(new wxLogStderr);
        return myApp::OnInit();
    }
    // Reports the state common to all scenarios first, then runs the part of the chosen one.
    // "live", the race-day scenarios and "close" return from their own branch; the others fall
    // through to the keep-alive query and the queued close at the end. A scenario that returns
    // early therefore has no "keepalive" line.
    int OnRun() override
    {
        myAuiFrameMain* frame = GetFrameMain();
        Say("frame", frame != nullptr ? 1 : 0);
        Say("shown", frame && frame->IsShown() ? 1 : 0);
        Say("top", frame && GetTopWindow() == frame ? 1 : 0);
        Say("title", frame ? frame->GetTitle() : wxString());
        Say("engine", GetAppEngine() ? GetAppEngine()->GetKind() : -1);
        Say("base", GetAppBase() && GetAppBase() == GetContext()->GetLocalBase() ? 1 : 0);
        Say("cwd", wxGetCwd() == advTools::GetDataPath() ? 1 : 0);
        // Read here, before AliveAfterChanges restarts the timer, so that "alive" is the period
        // the start itself has set.
        Say("alive", Period(GetTimerDatabaseAlive()));
        Say("art", GetArtProvider() ? GetArtProvider()->GetThemeLevel() : 0);
        Say("lua", luaLibraries::Get(luaLibrary::Application) != nullptr ? 1 : 0);
        // The window library's own texts, in its dialogs and search fields.
        Say("wx.cancel", wxGetTranslation("Cancel"));
        Say("wx.search", wxGetTranslation("Search"));
        {
            // The scripts' active season.
            luaAppConsole console;
            // The script stores the season in a global that is then read back from the same
            // console. -2 means the script failed, and -1 is the default handed to GetGlobalInt.
            Say("lua.saison",
                console.DoString("saison = sqlBase.GetActiveSaison()") ? console.GetGlobalInt("saison", -1) : -2);
        }
        Say("plugin", GetContext()->GetPluginPath());
        if (g_scenario == "alive")
            AliveAfterChanges();
        if (g_scenario == "crash")
        {
            // raise delivers the signal to this very thread before it returns, so the handler runs
            // here, with the main window open and the start complete.
            std::raise(SIGSEGV);
        }
        if (frame)
            ReportPanes(frame);
        if (g_scenario == "nav" && frame)
            NavigateInTurn(frame);
        if (g_scenario == "competitions" && frame)
            ListInTurn(frame);
        if (g_scenario == "idle")
        {
            // A dialog left another working directory behind.
            wxSetWorkingDirectory(wxFileName::GetTempDir());
            // Called directly because the main loop has not started yet; the next line can then
            // compare the working directory at once.
            ProcessIdle();
            Say("idle.cwd", wxGetCwd() == advTools::GetDataPath() ? 1 : 0);
        }
        if (g_scenario == "live")
        {
            // Done before the loop runs: these lines show what the start created from the
            // settings, not yet whether anything is connected.
            LiveAtStart();
            // The relay starts with the main loop: the rest runs in it.
            CallAfter([this] {
                // Runs as an event inside the main loop. The window is closed once it returns,
                // which ends the loop that myApp::OnRun is about to enter; without that close the
                // child would go on running.
                LiveInTurn();
                if (myAuiFrameMain* main = GetFrameMain())
                    main->Close();
            });
            return myApp::OnRun();
        }
        if (IsRaceDayScenario(g_scenario))
        {
            // The relay starts with the main loop: the day runs in it, then
            // closing the main window ends the program.
            CallAfter([this] {
                RaceDayProbe(g_scenario);
                if (myAuiFrameMain* main = GetFrameMain())
                    main->Close();
            });
            return myApp::OnRun();
        }
        if (g_scenario == "close")
        {
            // Queued so that the closing is tried with the main loop running, as when a user does
            // it. The last close in CloseInTurn is accepted and ends that loop, so nothing else
            // closes the window here.
            CallAfter([this] { CloseInTurn(); });
            return myApp::OnRun();
        }
        // The keep-alive query runs on the current database.
        Say("keepalive", KeepDatabaseAlive() ? 1 : 0);
        // Closing the main window ends the program.
        CallAfter([this] {
            // The exit asks its question through ProbePrompt, so g_answer must be wxYES by now or
            // the window stays and the child does not end. A scenario that sets it to wxNO has to
            // set it back.
            if (myAuiFrameMain* main = GetFrameMain())
                main->Close();
        });
        return myApp::OnRun();
    }

private:
    // The period read again from other values of the setting: "alive.<s>",
    // "alive." without the attribute.
    void AliveAfterChanges()
    {
        wxXmlNode* node = GetXmlDocument()->GetMainNode("timer_database_alive");
        // Without the node no "alive." line is written, and the test then reads empty values
        // instead of periods.
        if (!node)
            return;
        // The order matters: "60" leaves a timer running, so "0" has to stop it, and the missing
        // attribute then has to start it again from the stopped state. The test expects 60000, off
        // and 3600000.
        for (const char* value : {"60", "0", ""})
        {
            // AddAttribute appends without looking for the same name, so the former value is
            // removed first. For the empty string it is not added back, which is the case of a
            // missing attribute.
            node->DeleteAttribute("s");
            if (*value)
                node->AddAttribute("s", value);
            StartTimerDatabaseAlive();
            Say((std::string("alive.") + value).c_str(), Period(GetTimerDatabaseAlive()));
        }
    }

    // What the start made of the live-results settings.
    void LiveAtStart()
    {
        // The first session is the one the start created, or null. Each line copes with null on
        // its own, so a session that is missing shows as 0, -1 or an empty text rather than ending
        // the child.
        advLiveSession* session = advLiveSession::GetFirstSession();
        Say("live.session", session ? 1 : 0);
        Say("live.flags", session ? session->GetFlags() : -1);
        Say("live.host", session ? session->GetHostName() : wxString());
        // The main frame must hold the same object as the list of sessions, not merely some
        // session.
        Say("live.frame", session && GetFrameMain()->GetLiveSession() == session ? 1 : 0);
        advLiveSessionClient* client = advLiveSessionClient::GetFirstSession();
        Say("client.flags", client ? client->GetFlags() : -1);
        // Read as command, broadcast, flow, message. The test expects "1110": with its settings
        // the client has no message channel.
        Say("client.channels", client ? Bits({client->GetSocketClientCommand() != nullptr,
                                                         client->GetSocketClientBroadcast() != nullptr,
                                                         client->GetSocketClientFlow() != nullptr,
                                                         client->GetSocketClientMsg() != nullptr})
                                      : wxString());
        Say("client.frame", client && GetFrameMain()->GetLiveSessionClient() == client ? 1 : 0);
    }

    // The whole road through this program: the relay refuses a peer without
    // the secret; a workstation uploads its race and ranking on P; a browser
    // on P+5 loads them through the application's command handling and the
    // main frame's bus; a screen on P+6 gets what the frame broadcasts; an
    // administration key on P+5 gets nothing. Then the activation values.
    void LiveInTurn()
    {
        // The steps build on each other: the ranking is sent after the race, the browser asks once
        // the ranking is split, and the broadcast waits for the screen. The activation values come
        // last because they end the session, after which the session pointer taken below must not
        // be used.
        advNotificationRelay& relay = GetNotificationRelay();
        Say("relay.server", relay.GetNotificationServer() ? 1 : 0);
        Say("relay.client", relay.GetNotificationClient() ? 1 : 0);
        const int relayPort = wxAtoi(GetXmlDocument()->GetMainAttribute("socket_server_notification", "port"));
        {
            RawSocket intruder = RawSocket::Connect(relayPort);
            intruder.Send(Message("{\"key\":\"<passage_add>\",\"Dossard\":1}"));
            // Both ends of the connection are in this one process, so the wait goes through
            // PumpUntil with a condition instead of a blocking read.
            Say("relay.refused", PumpUntil([&] { return intruder.DrainedToEnd(); }) ? 1 : 0);
        }

        advLiveSession* session = advLiveSession::GetFirstSession();
        // Nothing after this point works without a session. The lines left out read as empty in
        // the parent, so the test's expectations on them fail.
        if (!session)
            return;
        // This is the P of the comments: the workstation connects to it, the browser to P+5 and
        // the screen to P+6.
        const int base = session->GetPort();
        Say("live.listening", PumpUntil([session] {
                const auto servers = advWebSocketServer::GetServersOf(session);
                // The count is checked along with the state because all_of is true on an empty
                // list; without it the condition would hold before any server existed.
                return servers.size() == 5 && std::all_of(servers.begin(), servers.end(),
                                                          [](advWebSocketServer* s) { return s->IsListening(); });
            }) ? 1 : 0);
        Say("live.sockets", Bits({session->GetSocketServerCommand() != nullptr,
                                             session->GetSocketServerBroadcast() != nullptr,
                                             session->GetSocketServerFlow() != nullptr,
                                             session->GetSocketServerMsg() != nullptr}));
        advLiveSessionClient* client = advLiveSessionClient::GetFirstSession();
        // The message channel is not waited for, since the client has none. Each pointer is tested
        // before use because the condition runs repeatedly while the connections are being made.
        Say("client.connected", PumpUntil([client] {
                return client && client->GetSocketClientCommand() && client->GetSocketClientCommand()->IsConnected() &&
                       client->GetSocketClientBroadcast() && client->GetSocketClientBroadcast()->IsConnected() &&
                       client->GetSocketClientFlow() && client->GetSocketClientFlow()->IsConnected();
            }) ? 1 : 0);

        // The workstation: asked for its race, then for its ranking.
        RawSocket workstation = RawSocket::Connect(base);
        std::string received;
        // Takes the next message, which ends at a zero byte. What arrives beyond it stays in
        // "received" for the following call: "A\0B" gives "A" and keeps "B". When none comes in
        // time the message is empty and the result false.
        auto next = [&](std::string& message) {
            const bool got = PumpUntil([&] {
                received += workstation.Receive(0);
                return received.find('\0') != std::string::npos;
            });
            const size_t end = received.find('\0');
            message = got ? received.substr(0, end) : std::string();
            if (got)
                received.erase(0, end + 1);
            return got;
        };
        std::string asked;
        // The server speaks first: it asks for the race as soon as the workstation is connected.
        // Reading the question before answering keeps this one and the next apart.
        next(asked);
        Say("workstation.asked", asked);
        sqlTable runs(advLiveSessionNevar::RACE_TABLE);
        runs.AddColumnLong("Code_manche");
        runs.AddColumnChar("Libelle_court", 40);
        // Only the label column is filled. These labels are the categories by which the ranking is
        // split further down: the wait looks for a table named U18, and the browser asks for U16.
        for (const char* label : {"U16", "U18"})
            runs.SetCell(1, runs.AddRow(), label);
        luaTable race(luaTable::kReserve);
        // The answer carries the same key as the question just received. The test then finds the
        // course "GS" in what the browser gets, which shows that this upload made the whole way.
        race.SetString("key", "<race_load>");
        race.SetString("course", "GS");
        race.GetTablePinned("tables", true).SetSqlTable(advLiveSessionNevar::RACE_TABLE, &runs, false);
        std::string json;
        race.ToJSONBytes(json, false);
        workstation.Send(Message(json));
        // The second question comes after the race has been taken in, so the ranking is not sent
        // before it.
        next(asked);
        Say("workstation.asked2", asked);
        sqlTable ranking("ranking");
        ranking.AddColumnLong("Dossard");
        ranking.AddColumnChar("Code_categorie", 40);
        // Bibs 1 and 3 are U16 and bib 2 is U18. The browser that asks for U16 must therefore
        // receive "1,3,", without bib 2.
        for (const auto& [bib, category] : {std::pair<int, const char*>{1, "U16"}, {2, "U18"}, {3, "U16"}})
        {
            const int row = ranking.AddRow();
            ranking.SetCellInt(0, row, bib);
            ranking.SetCell(1, row, category);
        }
        luaTable upload(luaTable::kReserve);
        upload.SetString("key", "<epreuve_load>");
        upload.SetSqlTable("ranking", &ranking, false);
        upload.ToJSONBytes(json, false);
        workstation.Send(Message(json));
        // The cast is not checked: it relies on the start having created a session of this class
        // for the settings used here.
        auto* nevar = static_cast<advLiveSessionNevar*>(session);
        // A table named after the category shows that the upload has been received and split. The
        // browser's request for a single category must not be sent before that.
        Say("race.split", PumpUntil([nevar] { return nevar->GetRaceBase() && nevar->GetRaceBase()->GetTable("U18"); })
                              ? 1
                              : 0);

        // A browser and a screen of this machine.
        WsBrowsers browsers;
        WsBrowsers::Browser* browser = browsers.Open(base + 5, "lws_command");
        WsBrowsers::Browser* screen = browsers.Open(base + 6, "lws_broadcast");
        // Both sides have to be connected before anything is sent. The result is not reported; a
        // failure shows in the lines that follow, which then stay empty.
        PumpUntil([&] { return browsers.IsConnected(browser) && browsers.IsConnected(screen); });
        browsers.Send(browser, "{\"key\":\"<race_load>\"}");
        // Waiting for the number of replies keeps each request with its own answer: the race reply
        // is the first, the ranking reply the second.
        PumpUntil([&] { return browsers.Count(browser) == 1; });
        const auto raceReply = browsers.Received(browser);
        Say("browser.race", raceReply.empty() ? std::string() : raceReply[0]);
        browsers.Send(browser, "{\"key\":\"<epreuve_load>\",\"epreuve\":\"U16\"}");
        PumpUntil([&] { return browsers.Count(browser) == 2; });
        const auto rankingReply = browsers.Received(browser);
        // With fewer than two replies there is no ranking to parse, and the "browser.ranking" line
        // is left out.
        if (rankingReply.size() == 2)
        {
            luaTable reply(luaTable::kReserve);
            reply.ParseJSONBytes(rankingReply[1].data(), rankingReply[1].size());
            // The table made from the reply belongs to this block and is freed at its end. It can
            // be null, which the loop condition tests on each pass.
            std::unique_ptr<sqlTable> rows(reply.ToSqlTableByKey("ranking"));
            wxString bibs;
            // Column 0 of the uploaded table is the bib, so the text lists the bibs in the order
            // the browser received them.
            for (int r = 0; rows && r < rows->GetNbRows(); ++r)
                bibs += rows->GetCell(0, r) + ",";
            Say("browser.ranking", bibs);
            Say("browser.porte", reply.GetInt("Nb_porte", -1));
        }
        // An administration key on P+5, then a read-only key as a marker:
        // only the marker is answered.
        browsers.Send(browser, "{\"key\":\"[stop_sockets]\"}");
        browsers.Send(browser, "{\"key\":\"<race_load>\"}");
        PumpUntil([&] { return browsers.Count(browser) >= 3; });
        // Three replies are due by now: the race, the ranking and the marker. The difference is
        // therefore 0 when the administration key got no answer.
        Say("browser.admin", static_cast<long>(browsers.Count(browser)) - 3);
        // Being left unanswered is not enough: the key must also have had no effect, so the
        // command channel has to be there still.
        Say("browser.admin.sockets", session->GetSocketServerCommand() != nullptr ? 1 : 0);
        // After a finish the timing window broadcasts its ranking.
        PumpUntil([session] { return session->GetWebSocketServerBroadcast()->GetNbClients() == 1; });
        luaTable finish(luaTable::kReserve);
        finish.SetString("key", "<ranking>");
        finish.SetInt("bib", 3);
        // The wait above is on the server's own count of clients. A screen connected on its side
        // may not be registered on the server yet, and a broadcast sent too early would not reach
        // it.
        Say("frame.broadcast", GetFrameMain()->SendBroadcast(finish) ? 1 : 0);
        // The program is also a client of its own session here: the copy its
        // client channel passes to the server may reach the screen as well.
        PumpUntil([&] { return browsers.Count(screen) >= 1; });
        const auto shown = browsers.Received(screen);
        // Only the first message is reported, since a second copy may or may not have arrived by
        // now.
        Say("screen", shown.empty() ? std::string() : shown[0]);

        // Only "1" switches the session on; without "port" the client's base
        // is 20000, and a port that is no number is 0.
        wxXmlNode* node = GetXmlDocument()->GetMainNode("websocket");
        // The value "1" stands last, so it has to start a session again after three that leave
        // none.
        for (const char* activation : {"true", "yes", "", "1"})
        {
            // Removed first for the same reason as the timer's attribute: the node would otherwise
            // carry two values of the same name. The empty string stands for the attribute left
            // out.
            node->DeleteAttribute("activation");
            if (*activation)
                node->AddAttribute("activation", activation);
            const bool started = StartWebSocketServer();
            // The digits are the result of the call, the existence of a session and the frame's
            // own pointer. "000" shows that the frame does not keep a pointer to a session that is
            // gone; "111" is expected for "1" alone.
            Say((std::string("activation.") + activation).c_str(),
                Bits({started, advLiveSession::GetFirstSession() != nullptr,
                                 GetFrameMain()->GetLiveSession() != nullptr}));
        }
        wxXmlNode* clientNode = GetXmlDocument()->GetMainNode("websocket_client");
        for (const char* port : {"", "abc"})
        {
            clientNode->DeleteAttribute("port");
            if (*port)
                clientNode->AddAttribute("port", port);
            StartWebSocketClient();
            advLiveSessionClient* again = advLiveSessionClient::GetFirstSession();
            // The port is read from the new client session, so it is the value in use and not the
            // text of the setting; -1 would mean that there is no client.
            Say((std::string("client.port.") + port).c_str(), again ? again->GetPort() : -1);
        }
        // RemoveChild only unlinks the node; it is then owned by the caller and freed on the next
        // line. The variable must not be used after that.
        GetXmlDocument()->GetRoot()->RemoveChild(clientNode);
        delete clientNode;
        // The two conditions are joined: 0 means that the call reported no start and also that no
        // earlier client session remains.
        Say("client.none", StartWebSocketClient() || advLiveSessionClient::GetFirstSession() ? 1 : 0);
    }

    // The first part only reads, and runs in each scenario that gets past the start of OnRun with
    // a main window. The part after the "lists" check adds, hides and closes panes, which would
    // disturb the other scenarios.
    static void ReportPanes(myAuiFrameMain* frame)
    {
        advAuiManager* manager = frame->GetManager();
        for (const char* name : {"toolbar_main", "panel_accueil", "panel_navigation_competitition", "adv_panel_status",
                                 "adv_panel_message_main"})
        {
            // For a name it does not know the manager returns a null pane, on which IsOk() is
            // false. It is reported as "none", apart from a pane that exists but is hidden.
            const wxAuiPaneInfo& pane = manager->GetPane(name);
            Say((std::string("pane.") + name).c_str(), !pane.IsOk() || !pane.window ? "none"
                                                       : pane.IsShown()             ? "shown"
                                                                                    : "hidden");
        }
        Say("message.floating", manager->GetPane("adv_panel_message_main").IsFloating() ? 1 : 0);
        Say("navigation.left", manager->GetPane("panel_navigation_competitition").dock_direction == wxAUI_DOCK_LEFT);
        // In training mode there is no navigation panel. The lines are then left out, and the test
        // checks that "navigation.pages" is empty.
        if (myPanelNavigation* navigation = frame->GetNavigationPanel())
        {
            Say("navigation.pages", static_cast<long>(navigation->GetPageCount()));
            Say("navigation.group", navigation->GetContextGroup());
            // Saving here writes the navigation's context into the INI file, where the test looks
            // for its group once the child has ended.
            Say("navigation.save", navigation->Save() ? 1 : 0);
        }
        if (g_scenario != "lists")
            return;
        // Two competitions lists over the home picture: closing the first
        // leaves the home pane hidden, closing the last brings it back.
        for (const char* list : {"panel_grid_competitition_a", "panel_grid_competitition_b"})
            manager->AddPane(new advPanel(advContext().SetParent(frame)), wxAuiPaneInfo().Name(list).Centre());
        // The home pane is hidden by hand, as it is while a list is open. That makes
        // "home.after.b" a real change: the pane can only be shown then because closing the last
        // list brought it back.
        manager->HidePaneByName("panel_accueil");
        manager->Update();
        // A name without a pane must give false; the two lists are still open at this point.
        Say("close.unknown", frame->ClosePane("panel_none") ? 1 : 0);
        Say("close.a", frame->ClosePane("panel_grid_competitition_a") ? 1 : 0);
        Say("home.after.a", manager->GetPane("panel_accueil").IsShown() ? 1 : 0);
        Say("close.b", frame->ClosePane("panel_grid_competitition_b") ? 1 : 0);
        Say("home.after.b", manager->GetPane("panel_accueil").IsShown() ? 1 : 0);
        // Closing the settings pane saves the settings; another pane is only hidden.
        for (const char* name : {"panel_config", "panel_other"})
            manager->AddPane(new advPanel(advContext().SetParent(frame)), wxAuiPaneInfo().Name(name).Right());
        manager->Update();
        // The probe value is changed in memory only. Closing the other pane must leave the file
        // without any "probe=", and this pane has to be closed first: once the settings pane has
        // saved, the text is in the file for good.
        advApp::GetXmlSettings()->SetMainAttribute("option", "probe", "other");
        Say("close.other", frame->ClosePane("panel_other") ? 1 : 0);
        Say("other.shown", manager->GetPane("panel_other").IsShown() ? 1 : 0);
        Say("saved.other", ReadText(advApp::GetXmlSettings()->GetFileName()).find("probe=") != std::string::npos);
        // A second value tells this save from the first change: the file must hold "config", the
        // value in memory when the settings pane was closed.
        advApp::GetXmlSettings()->SetMainAttribute("option", "probe", "config");
        Say("close.config", frame->ClosePane("panel_config") ? 1 : 0);
        Say("saved.config",
            ReadText(advApp::GetXmlSettings()->GetFileName()).find("probe=\"config\"") != std::string::npos);
    }

    // The pane's width from the INI file; widths written only past 200
    // pixels; the personal navigation file appended, then removed.
    void NavigateInTurn(myAuiFrameMain* frame)
    {
        // The width the layout has given to the pane. The test puts 320 into the INI file before
        // the start and accepts 320 to 330 here.
        Say("navigation.width", frame->GetManager()->GetPane("panel_navigation_competitition").rect.width);
        myPanelNavigation* navigation = frame->GetNavigationPanel();
        advConfig* config = advConfig::Get();
        // 320 comes first so that 150 has something to leave alone: after both events the stored
        // width must still be 320.
        for (int width : {320, 150})
        {
            // The size event is made by hand and handled before ProcessEvent returns, so the
            // stored value can be read at once. The window itself is not resized.
            wxSizeEvent size(wxSize(width, 400), navigation->GetId());
            size.SetEventObject(navigation);
            navigation->GetEventHandler()->ProcessEvent(size);
            Say(wxString::Format("width.%d", width).utf8_str().data(),
                config->ReadInt("/navigation", "width_panel", -1));
        }
        // The page is asked for on each call instead of being kept, so the count is right after
        // the navigation file has changed. -1 means that there is no competition page.
        auto folds = [navigation] {
            advPanelNavigationPageAccordion* page = navigation->GetCompetitionPage();
            return page ? static_cast<long>(page->GetFoldCount()) : -1L;
        };
        Say("folds", folds());
        // The path is relative to the working directory, which is the program folder where the
        // test has put the file. Its one outer item adds one fold; the item nested in it adds
        // none.
        Say("perso.set", navigation->SetPersonalNavigation("./perso.xml") ? 1 : 0);
        Say("perso.attribute", GetXmlDocument()->GetMainAttribute("navigation", "competition_perso"));
        Say("perso.folds", folds());
        Say("perso.pages", static_cast<long>(navigation->GetPageCount()));
        // This entry takes the personal file away again: the attribute becomes empty and the
        // number of folds returns to its first value, while the page count stays at 2.
        Say("empty.set", navigation->SetPersonalNavigation("(Vide)") ? 1 : 0);
        Say("empty.attribute", GetXmlDocument()->GetMainAttribute("navigation", "competition_perso"));
        Say("empty.folds", folds());
        Say("empty.pages", static_cast<long>(navigation->GetPageCount()));
        // A calendar node: current, on the main database.
        advPanelNavigationPageTree* calendar = navigation->GetCalendarPage();
        // The first child of the first calendar document, or null when there is no calendar page
        // or no document loaded.
        wxXmlNode* node = calendar && !calendar->GetDocuments().empty()
                              ? calendar->GetDocuments()[0]->GetRoot()->GetChildren()
                              : nullptr;
        // Children of an XML node can also be texts or comments, so the search goes on to the
        // first real "item". It ends with null when there is none.
        while (node && node->GetName() != "item")
            node = node->GetNext();
        // Choosing no node has to be refused, and it is tried before a real node has been chosen.
        Say("select.null", frame->SelectNavigationNode(nullptr) ? 1 : 0);
        Say("select.node", frame->SelectNavigationNode(node) ? 1 : 0);
        Say("select.current", node && navigation->GetCurrentNode() == node ? 1 : 0);
        Say("select.local", GetContext()->IsCurrentLocal() ? 1 : 0);
    }

    // A node of the competition page shows its list: rows of the main
    // database, one block per competition, a race selecting its whole
    // competition, a sort keeping competitions together, the codex search's
    // filtered rows in the caption.
    void ListInTurn(myAuiFrameMain* frame)
    {
        sqlEngine* engine = GetContext()->GetLocalEngine();
        // Four competitions with seven races are stored. The list is expected to show six rows:
        // three of competition 10, one of 11 and two of 12. The calendar entry with the negative
        // code has a race as well, but it does not appear.
        for (const char* sql :
             {"Insert Into Evenement (Code, Nom, Code_activite, Code_saison) Values (10, 'Trois', 'ALP', '2024'), "
              "(11, 'Une', 'FOND', '2024'), (12, 'Deux', 'ALP', '2023'), (-5, 'Calendrier', 'ALP', '2024')",
              "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Fichier_transfert) Values "
              "(10, 1, 'ALP', 'FRA01'), (10, 2, 'ALP', 'FRA02'), (10, 3, 'ALP', 'FRA03'), (11, 1, 'FOND', 'ITA1'), "
              "(12, 1, 'ALP', 'SUI1'), (12, 2, 'ALP', 'SUI2'), (-5, 1, 'ALP', NULL)"})
            Say("insert", engine->Query(sql) ? 1 : 0);
        advPanelNavigationPageAccordion* page = frame->GetNavigationPanel()->GetCompetitionPage();
        wxXmlNode* node = page && !page->GetDocuments().empty() ? page->GetDocuments()[0]->GetRoot() : nullptr;
        // The path goes two levels down, past the outer items to the entries inside them, and the
        // first entry is taken. The array belongs to this method; the nodes stay part of the
        // page's document.
        std::unique_ptr<advXmlArrayNode> items(advXmlDocument::GetNodesFrom(node, "item/item"));
        node = items && !items->empty() ? (*items)[0] : nullptr;
        Say("list.none", frame->OpenPanelGridCompetition(nullptr) == nullptr ? 1 : 0);
        // The 3 given here returns in the key of the grid's table, "/panel_grid_competitition_3".
        panelGridCompetition* list = frame->ShowNodeList(node, 3);
        // Opening the same node again has to return the list that exists already instead of a
        // second one.
        Say("list.same", list && frame->OpenPanelGridCompetition(node) == list ? 1 : 0);
        if (!list)
            return;
        advAuiManager* manager = frame->GetManager();
        const wxAuiPaneInfo& pane = manager->GetPane(list);
        Say("list.pane", pane.name);
        Say("list.shown", pane.IsShown() ? 1 : 0);
        Say("list.home", manager->GetPane("panel_accueil").IsShown() ? 1 : 0);
        Say("list.caption", pane.caption);
        advGridCompetition* grid = list->GetGrid();
        Say("list.rows", grid->GetNumberRows());
        Say("list.key", grid->GetTableBase()->GetKey());
        Say("list.band", grid->GetLabelStyle(1).start.GetAsString(wxC2S_CSS_SYNTAX));
        int rows = 0, cols = 0;
        // Row 3 is the first race of competition 10. The size of a merged block is stored in its
        // first cell, so the row matters: asked there it gives 3, the number of races.
        grid->GetCellSize(3, grid->GetColIndex("Evenement.Nom"), &rows, &cols);
        Say("list.span", rows);
        // Row 4 is the middle race of competition 10, and false drops any earlier selection. One
        // row chosen must give the code 10 once and three selected rows.
        grid->SelectRow(4, false);
        wxString codes;
        for (int code : grid->GetSelectedCodes())
            codes += wxString::Format("%d,", code);
        Say("list.selected", codes);
        Say("list.selected.rows", static_cast<long>(grid->GetSelectedRowArray().size()));
        // A reload keeps the competition selected.
        list->Reload();
        Say("list.reloaded", static_cast<long>(grid->GetSelectedRowArray().size()));
        // By name the competitions come as Deux, Trois, Une, so the codes must read
        // 12,12,10,10,10,11. No competition may be torn apart by the sort.
        grid->SortCompetitions(grid->GetColIndex("Evenement.Nom"));
        wxString order;
        for (int r = 0; r < grid->GetNumberRows(); ++r)
            order += grid->GetTable()->GetCellByName("Evenement.Code", r) + ",";
        Say("list.sorted", order);
        // Two races have a codex with this text, SUI1 and SUI2, both of competition 12. The
        // caption keeps the total of 6 and adds the 2 filtered rows.
        list->SearchCodex("SUI");
        Say("list.codex", grid->GetNumberRows());
        Say("list.filtered", manager->GetPane(list).caption);
        // The search by code selects the first race of the competition; a
        // code the list lacks is told.
        list->Reload();
        Say("search.found", list->SearchCode(10) ? 1 : 0);
        // Row 3 is the place of competition 10 in the loaded order. In the sorted order above its
        // first race would be at row 2, so this also shows that the reload has undone the sort.
        Say("search.row", grid->GetFirstSelectedRow());
        // No competition has the code 99. The result is false, and ProbePrompt has kept the text
        // of the box for the next line.
        Say("search.missing", list->SearchCode(99) ? 1 : 0);
        Say("search.box", g_lastBox);
        // "Fixation Totale" in the list's menu: No leaves the selected
        // competition as it is, Yes recomputes it.
        advMenu menu;
        // The menu is only filled, not shown, so that its entry can be looked for without anyone
        // to close it.
        grid->AppendContextMenu(&menu);
        Say("fix.item", menu.FindItem(panelGridCompetition::ID_FIXATION_TOTALE) ? 1 : 0);
        g_answer = wxNO;
        Say("fix.no", list->FixationTotale() ? 1 : 0);
        Say("fix.box", g_lastBox + "|" + g_lastCaption);
        // This also restores the answer needed at the end of the run, when the window asks whether
        // to leave.
        g_answer = wxYES;
        Say("fix.yes", list->FixationTotale() ? 1 : 0);
        // The selection list of a challenge: its stored condition and
        // selection, every change saved and counted in its caption.
        engine->Query("Insert Into Evenement_Matrice (Code_evenement, Cle, Valeur) Values "
                      "(10, 'Evenement_filtre', 'Ev.Code_activite = ''ALP'''), (10, 'Evenement_selection', '12, 99')");
        // The 10 is the competition whose stored condition and selection the panel reads. The
        // panel is created as a child of the frame, which destroys it with its other children.
        auto* selection = new panelGridCompetition(advContext().SetParent(frame), 10);
        // The caption given here is a stand-by text: the panel has to replace it by its own title
        // and count, which "selection.caption" reads.
        manager->AddPane(selection, wxAuiPaneInfo().Name("selection").Float().Caption("-"));
        manager->Update();
        advGridCompetition* chosen = selection->GetGrid();
        // The stored condition keeps the ALP competitions: three races of 10 and two of 12 make
        // five rows. The stored selection holds 12 and 99; 99 matches nothing, so two rows are
        // selected.
        Say("selection.rows", chosen->GetNumberRows());
        Say("selection.rows.selected", static_cast<long>(chosen->GetSelectedRowArray().size()));
        // Row 2 belongs to competition 10, and true adds it to the selection. The saved text
        // becomes "12,10": the code 99, which has no row, is no longer in it.
        chosen->SelectRow(2, true);
        // Read from the database rather than from the grid, so it shows that the change was saved
        // at the moment of the selection.
        Say("selection.saved", engine->SelectString("Select Valeur From Evenement_Matrice Where Code_evenement = 10 "
                                                    "And Cle = 'Evenement_selection'"));
        Say("selection.caption", manager->GetPane(selection).caption);
        // Comes last because it needs the pane named "selection" and the competition list, both
        // open.
        ListsFollowThePage(frame, list);
    }

    // A calendar node's list and the competition list take turns with the
    // navigation's page and with the page of the node chosen; a pane of
    // another name stays as it was.
    static void ListsFollowThePage(myAuiFrameMain* frame, panelGridCompetition* competition)
    {
        advAuiManager* manager = frame->GetManager();
        myPanelNavigation* navigation = frame->GetNavigationPanel();
        advPanelNavigationPageTree* calendar = navigation->GetCalendarPage();
        wxXmlNode* root =
            calendar && !calendar->GetDocuments().empty() ? calendar->GetDocuments()[0]->GetRoot() : nullptr;
        std::unique_ptr<advXmlArrayNode> items(advXmlDocument::GetNodesFrom(root, "item/item"));
        wxXmlNode* node = items && !items->empty() ? (*items)[0] : nullptr;
        // The tree's own data of that node, which is what the navigation receives when an entry is
        // selected. Without it the turns cannot be played.
        advTreeItemData* data = node ? calendar->GetTree()->FindItemDataByNode(node) : nullptr;
        Say("turn.data", data ? 1 : 0);
        if (!data)
            return;
        // Three digits: the competition list, the calendar node's list, and the selection pane.
        // The calendar's list does not exist before a node is chosen, so its pane is tested with
        // IsOk first. The last digit must stay 1 throughout.
        auto shown = [manager, competition](const char* key) {
            const wxAuiPaneInfo& saison = manager->GetPane("panel_grid_competitition_Saison");
            Say(key, wxString::Format("%d%d%d", manager->GetPane(competition).IsShown() ? 1 : 0,
                                      saison.IsOk() && saison.IsShown() ? 1 : 0,
                                      manager->GetPane("selection").IsShown() ? 1 : 0));
        };
        // Calls the handler as if the entry had been selected. The calendar's list opens and the
        // competition list is hidden, which gives "011".
        navigation->OnItemSelected(data);
        shown("turn.calendar.node");
        frame->ShowCompetitionLists();
        shown("turn.competition.lists");
        wxAuiNotebook* book = navigation->GetNotebook();
        // SetSelection sends the notebook's page events, as a click on the tab does. Page 0 is the
        // calendar and page 1 the competitions, so the lists change from "011" to "101".
        book->SetSelection(0);
        shown("turn.calendar.page");
        book->SetSelection(1);
        shown("turn.competition.page");
    }

    // A download running refuses the exit; then No keeps the window; then
    // Yes ends the program.
    void CloseInTurn()
    {
        myAuiFrameMain* main = GetFrameMain();
        // The counter alone stands for a running download; no thread is started. The answer is set
        // to Yes so that the refusal cannot come from the question.
        ++myBaseThread::RunningCount;
        g_answer = wxYES;
        Say("running.closed", main->Close() ? 1 : 0);
        // Put back before the next try, otherwise that one would be refused for the download and
        // not for the answer No.
        --myBaseThread::RunningCount;
        // A refused close must leave the same window, still shown, and not a new one.
        Say("running.shown", GetFrameMain() == main && main->IsShown() ? 1 : 0);
        g_answer = wxNO;
        Say("no.closed", main->Close() ? 1 : 0);
        Say("no.shown", GetFrameMain() == main && main->IsShown() ? 1 : 0);
        g_answer = wxYES;
        // The window is not used after this line: an accepted close leads to its destruction, and
        // the main loop ends with it.
        Say("yes.closed", main->Close() ? 1 : 0);
    }
};

int RunProbe(char* program)
{
    // The prompt has to live as long as the application runs. It is declared before the scope that
    // installs it, so it is destroyed after that scope has ended.
    ProbePrompt prompt;
    advPrompt::Hook::Scope answering(&prompt);
    // The program receives its name alone; "--probe" and the scenario are not passed on, since
    // g_scenario holds what is needed. The list ends with a null pointer, as for main.
    char* arguments[] = {program, nullptr};
    const int code = myApp::Main(1, arguments);
    // From here on the application has returned, so these lines show what the shutdown left
    // behind.
    Say("after.app", advApp::GetApp() != nullptr ? 1 : 0);
    Say("after.art", advArtProvider::Get() != nullptr ? 1 : 0);
    Say("exit", code);
    // The program's own code goes into the "exit" line. The child itself ends with 0, so a
    // "status" other than 0 comes from elsewhere, such as a signal or the leak check.
    return 0;
}

// Starts this binary as the program on the folder; its report as a map.
std::map<std::string, std::string> RunChild(const TempFolder& folder, const char* scenario)
{
    // Both paths are the test's own (no quote in them). The leak check runs
    // on the whole start and stop ("start"), not again on its variants; a
    // child ended by a signal gets it to the program's own handler.
    const std::string name = scenario;
    // Each non-empty text ends with a space because the next part of the command follows directly.
    // For "crash" the temporary directory is moved into the test's folder, where the test can look
    // for files left over.
    const std::string options = name == "start"   ? ""
                                : name == "crash" ? "ASAN_OPTIONS=detect_leaks=0:handle_segv=0 TMPDIR='" +
                                                        std::string(folder.File("tmp").utf8_str()) + "' "
                                                  : "ASAN_OPTIONS=detect_leaks=0 ";
    // The variables are set on the command line, so they hold for this child only and the test
    // process keeps its own environment.
    return RunProbeCommand("RACETIMING_DATA='" + std::string(folder.path.utf8_str()) + "' " + options + "'" +
                           SelfPath() + "' --probe " + scenario);
}

// A program folder: the program's resources beside a settings file.
void MakeFolder(const TempFolder& folder, const std::string& settings)
{
    // The resources are taken from the current directory, so the tests have to be started from the
    // directory that contains them.
    const wxString resources = wxGetCwd();
    // The directory itself is a real one, made before the links because two of them go into it.
    // The database file created on first run thus lands in the test's folder and not among the
    // resources.
    wxFileName::Mkdir(folder.File("database"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    // A fatal assertion leaves only this function; the calling test goes on but is marked as
    // failed. This is also why the function returns nothing.
    for (const char* item : {"res", "fr", "navigation", "database/sqlite", "database/reference.sql"})
        ASSERT_EQ(symlink((resources + "/" + item).utf8_str(), folder.File(item).utf8_str()), 0) << item;
    FILE* file = std::fopen(folder.File("Tornbek.xml").utf8_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs(("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<main>" + settings + "</main>\n").c_str(), file);
    std::fclose(file);
}

// Each test has its own instance of this class and therefore its own folder, so settings and
// databases do not carry over from one test to the next.
class myAppStart : public ::testing::Test
{
protected:
    // The windows need an X display. Without one the tests are skipped on a developer's machine
    // but fail under CI, where a skip would go unnoticed. In both cases the body of the test does
    // not run.
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
        {
            const char* ci = std::getenv("CI");
            if (ci && std::string(ci) == "true")
                FAIL() << "DISPLAY is not set under CI: Xvfb did not start";
            GTEST_SKIP() << "DISPLAY is not set";
        }
    }
    TempFolder folder{"rt-program"};
};

// A single profile leaves nothing to choose, so the program goes straight to its main window.
const char* const kOneSQLite = "<database><Locale engine=\"sqlite\" db=\"\"/></database>";

TEST_F(myAppStart, FirstRunOnSQLiteShowsTheMainWindowAndStopsInOrder)
{
    MakeFolder(folder, kOneSQLite);
    // The report is a map read with its index operator, so a key the child did not write gives an
    // empty string. An expected "" therefore means that the line was never said.
    auto report = RunChild(folder, "start");
    EXPECT_EQ(report["status"], "0");
    EXPECT_EQ(report["choices"], ""); // one profile: no question
    EXPECT_EQ(report["frame"], "1");
    EXPECT_EQ(report["shown"], "1");
    EXPECT_EQ(report["top"], "1");
    const std::string title = report["title"];
    // rfind with position 0 looks at the start of the text only, so this tests for a prefix.
    EXPECT_EQ(title.rfind("Tornbek Version 4.0u - Saison ", 0), 0u) << title;
    EXPECT_NE(title.find(" [Locale : Base SQLite-" + std::string(folder.File("database/kvbski.db3").utf8_str()) + "]"),
              std::string::npos)
        << title;
    EXPECT_EQ(report["engine"], "1");
    EXPECT_EQ(report["base"], "1");
    EXPECT_EQ(report["cwd"], "1");
    EXPECT_EQ(report["alive"], "3600000");
    EXPECT_EQ(report["keepalive"], "1");
    EXPECT_EQ(report["art"], "128");
    EXPECT_EQ(report["lua"], "1");
    EXPECT_EQ(report["wx.cancel"], "Annuler");
    EXPECT_EQ(report["wx.search"], "Chercher");
    EXPECT_EQ(report["plugin"], std::string(folder.File("kvbski/kvbski.so").utf8_str()));
    EXPECT_TRUE(wxFileExists(folder.File("database/kvbski.db3")));
    // Without a season in the settings: today's, kept in them from now on.
    const std::string season = myBase::GetSaisonOfDate(wxDateTime::Now()).ToStdString();
    EXPECT_NE(title.find(" - Saison " + season + " ["), std::string::npos) << title;
    EXPECT_EQ(report["lua.saison"], season);
    // Read after the child has ended, so it is the state the program left on disk.
    const std::string settings = ReadText(folder.File("Tornbek.xml"));
    EXPECT_NE(settings.find("soft_saison=\"" + season + "\""), std::string::npos) << settings;
    // Shutdown: the application and its theme are gone.
    EXPECT_EQ(report["after.app"], "0");
    EXPECT_EQ(report["after.art"], "0");
    EXPECT_EQ(report["exit"], "0");
}

TEST_F(myAppStart, TheActiveSeasonIsTheSettingsOne)
{
    MakeFolder(folder, std::string(kOneSQLite) + "<option soft_saison=\"2031\"/>");
    auto report = RunChild(folder, "start");
    EXPECT_EQ(report["status"], "0");
    EXPECT_NE(report["title"].find(" - Saison 2031 ["), std::string::npos) << report["title"];
    // The title and the scripts must agree on the season; it comes from the settings here and not
    // from the date.
    EXPECT_EQ(report["lua.saison"], "2031");
    const std::string settings = ReadText(folder.File("Tornbek.xml"));
    EXPECT_NE(settings.find("soft_saison=\"2031\""), std::string::npos) << settings;
}

// Each key of the child's report holds its expected value.
void ExpectReport(std::map<std::string, std::string>& report,
                  std::initializer_list<std::pair<const char*, const char*>> expected)
{
    // A missing key gives an empty string and so fails unless "" is expected. The key is added to
    // each message, since all pairs share this one line.
    for (const auto& [key, value] : expected)
        EXPECT_EQ(report[key], value) << key;
}

TEST_F(myAppStart, TheMainWindowLaysItsPanesOut)
{
    MakeFolder(folder, kOneSQLite);
    // This scenario gives the common pane report like the others and then adds its own panes, so
    // one child serves both blocks of expectations.
    auto report = RunChild(folder, "lists");
    ExpectReport(report, {{"status", "0"},
                          {"pane.toolbar_main", "shown"},
                          {"pane.panel_accueil", "shown"},
                          {"pane.panel_navigation_competitition", "shown"},
                          {"pane.adv_panel_status", "shown"},
                          {"pane.adv_panel_message_main", "hidden"},
                          {"message.floating", "1"},
                          {"navigation.left", "1"},
                          {"navigation.pages", "2"},
                          {"navigation.group", "/navigation_competition"},
                          {"navigation.save", "1"}});
    // The home picture comes back with the last list only.
    ExpectReport(report, {{"close.unknown", "0"},
                          {"close.a", "1"},
                          {"home.after.a", "0"},
                          {"close.b", "1"},
                          {"home.after.b", "1"},
                          {"close.other", "1"},
                          {"other.shown", "0"},
                          {"saved.other", "0"},
                          {"close.config", "1"},
                          {"saved.config", "1"}});
    // The navigation's context and width are in the INI file.
    const std::string ini = ReadText(folder.File("Tornbek.ini"));
    EXPECT_NE(ini.find("[navigation_competition]"), std::string::npos) << ini;
    EXPECT_NE(ini.find("folder_collapsed="), std::string::npos) << ini;
}

TEST_F(myAppStart, ANodeShowsItsCompetitionsList)
{
    MakeFolder(folder, kOneSQLite);
    auto report = RunChild(folder, "competitions");
    ExpectReport(report, {{"status", "0"},
                          {"list.none", "1"},
                          {"list.same", "1"},
                          {"list.pane", "panel_grid_competitition_Epreuve"},
                          {"list.shown", "1"},
                          {"list.home", "0"},
                          {"list.caption", "Epreuve - Fiche de l'épreuve : 6 épreuves"},
                          {"list.rows", "6"},
                          {"list.key", "/panel_grid_competitition_3"},
                          {"list.band", "rgb(222, 232, 246)"},
                          {"list.span", "3"},
                          {"list.selected", "10,"},
                          {"list.selected.rows", "3"},
                          {"list.reloaded", "3"},
                          {"list.sorted", "12,12,10,10,10,11,"},
                          {"list.codex", "2"},
                          {"list.filtered", "Epreuve - Fiche de l'épreuve : 6 épreuves (Filtre : 2)"},
                          {"search.found", "1"},
                          {"search.row", "3"},
                          {"search.missing", "0"},
                          {"search.box", "Compétition n°99 non présente dans cette grille"},
                          {"fix.item", "1"},
                          {"fix.no", "0"},
                          {"fix.box", "Confirmation de la Fixation Totale ? |Information"},
                          {"fix.yes", "1"},
                          {"selection.rows", "5"},
                          {"selection.rows.selected", "2"},
                          {"selection.saved", "12,10"},
                          {"selection.caption", "Sélection des Compétitions du Challenge - Combiné : 5/2"},
                          // competition list, calendar list, another pane
                          {"turn.data", "1"},
                          {"turn.calendar.node", "011"},
                          {"turn.competition.lists", "101"},
                          {"turn.calendar.page", "011"},
                          {"turn.competition.page", "101"}});
}

TEST_F(myAppStart, TrainingModeHasNeitherToolBarNorHomeNorNavigation)
{
    MakeFolder(folder, std::string(kOneSQLite) + "<option training=\"1\"/>");
    // OnRun tests for no scenario of this name; the difference to a normal start comes from the
    // training option in the settings alone.
    auto report = RunChild(folder, "training");
    ExpectReport(report, {{"status", "0"},
                          {"pane.toolbar_main", "none"},
                          {"pane.panel_accueil", "none"},
                          {"pane.panel_navigation_competitition", "none"},
                          {"pane.adv_panel_status", "shown"},
                          {"pane.adv_panel_message_main", "hidden"},
                          {"navigation.pages", ""}});
}

TEST_F(myAppStart, ANavigationFileMissingLeavesItsPageEmpty)
{
    // The context group follows the competition file's name.
    MakeFolder(folder, std::string(kOneSQLite) + "<navigation competition=\"Alpin.XML\"/>");
    auto report = RunChild(folder, "alpin");
    // The missing file costs neither a page nor the start: both pages are there, and the group is
    // the file's name in lower case without its extension.
    ExpectReport(report, {{"status", "0"}, {"navigation.pages", "2"}, {"navigation.group", "/navigation_alpin"}});
}

TEST_F(myAppStart, ExitIsRefusedWhileADownloadRunsThenAskedFor)
{
    MakeFolder(folder, kOneSQLite);
    auto report = RunChild(folder, "close");
    ExpectReport(report, {{"status", "0"},
                          {"running.closed", "0"},
                          {"running.shown", "1"},
                          {"no.closed", "0"},
                          {"no.shown", "1"},
                          {"yes.closed", "1"},
                          {"exit", "0"}});
    // The texts of all boxes of the run are under this one key, in the order shown, so positions
    // in it can be compared.
    const std::string boxes = report["box"];
    const size_t refused = boxes.find("Traitement(s) en cours ... Sortie de l'Application non autorisée ?");
    const size_t asked = boxes.find("Etes vous sûr de vouloir sortir de l'Application ?");
    ASSERT_NE(refused, std::string::npos) << boxes;
    ASSERT_NE(asked, std::string::npos) << boxes;
    EXPECT_LT(refused, asked);
    // The refusal asks nothing: one question for No, one for Yes.
    EXPECT_NE(boxes.find("Etes vous", asked + 1), std::string::npos);
}

TEST_F(myAppStart, NavigationWidthAndPersonalFile)
{
    MakeFolder(folder, kOneSQLite);
    // Written before the child starts, because the width is read when the window is laid out. The
    // later write of 320 and the ignored 150 then have a known value to be compared with.
    FILE* ini = std::fopen(folder.File("Tornbek.ini").utf8_str(), "w");
    ASSERT_NE(ini, nullptr);
    std::fputs("[navigation]\nwidth_panel=320\n", ini);
    std::fclose(ini);
    FILE* perso = std::fopen(folder.File("perso.xml").utf8_str(), "w");
    ASSERT_NE(perso, nullptr);
    std::fputs("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<list_item><item name=\"Mes courses\">"
               "<item name=\"Slalom\"/></item></list_item>\n",
               perso);
    std::fclose(perso);
    auto report = RunChild(folder, "nav");
    EXPECT_EQ(report["status"], "0");
    const int width = std::atoi(report["navigation.width"].c_str());
    EXPECT_GE(width, 320);
    EXPECT_LE(width, 330);
    EXPECT_EQ(report["width.320"], "320");
    EXPECT_EQ(report["width.150"], "320"); // 200 pixels or less: nothing written
    const int folds = std::atoi(report["folds"].c_str());
    EXPECT_GT(folds, 0);
    EXPECT_EQ(report["perso.set"], "1");
    EXPECT_EQ(report["perso.attribute"], "./perso.xml");
    // The file has one outer item, "Mes courses", hence one more fold than before, whatever the
    // number in the program's own navigation file.
    EXPECT_EQ(report["perso.folds"], std::to_string(folds + 1));
    ExpectReport(report, {{"perso.pages", "2"}, {"empty.set", "1"}, {"empty.attribute", ""}});
    EXPECT_EQ(report["empty.folds"], std::to_string(folds));
    ExpectReport(report, {{"empty.pages", "2"},
                          {"select.null", "0"},
                          {"select.node", "1"},
                          {"select.current", "1"},
                          {"select.local", "1"}});
    // The settings file was saved without the personal file.
    const std::string settings = ReadText(folder.File("Tornbek.xml"));
    // The element itself must still be there; with that known, the absence of the attribute on the
    // next line says that only the personal file was dropped.
    EXPECT_NE(settings.find("<navigation"), std::string::npos) << settings;
    EXPECT_EQ(settings.find("competition_perso"), std::string::npos) << settings;
}

TEST_F(myAppStart, TheWorkingDirectoryComesBackAtIdle)
{
    MakeFolder(folder, kOneSQLite);
    auto report = RunChild(folder, "idle");
    EXPECT_EQ(report["status"], "0");
    EXPECT_EQ(report["idle.cwd"], "1");
}

// Needs neither a display nor a child process, so it is a plain test without the fixture. The
// extension goes whatever its case, the rest is put in lower case, and a directory in the name is
// kept.
TEST(myPanelNavigationGroup, FromTheCompetitionFileName)
{
    EXPECT_EQ(myPanelNavigation::ContextGroup("competition.xml"), "/navigation_competition");
    EXPECT_EQ(myPanelNavigation::ContextGroup("Alpin.XML"), "/navigation_alpin");
    EXPECT_EQ(myPanelNavigation::ContextGroup("./navigation/Nordic.xml"), "/navigation_./navigation/nordic");
}

TEST_F(myAppStart, KeepAlivePeriod)
{
    // The start reads the setting (0: no timer at all); one program then
    // reads it again after each change of its value, 0 stopping the running
    // timer.
    MakeFolder(folder, std::string(kOneSQLite) + "<timer_database_alive s=\"0\"/>");
    auto report = RunChild(folder, "alive");
    EXPECT_EQ(report["status"], "0");
    // With 0 in the settings no timer runs after the start, so the periods that follow come from
    // the later changes alone.
    EXPECT_EQ(report["alive"], "off");
    struct Case
    {
        const char* key;
        const char* interval;
    };
    const Case cases[] = {{"alive.60", "60000"}, {"alive.0", "off"}, {"alive.", "3600000"}};
    for (const Case& c : cases)
        EXPECT_EQ(report[c.key], c.interval) << c.key;
}

// Two ways to have no database: three profiles with the choice cancelled, and no profile at all.
// In the first, the name "B" must preselect index 1; in the second no question may be asked, and a
// box tells the reason.
TEST_F(myAppStart, NoWindowWhenTheChoiceIsCancelledOrNothingIsConfigured)
{
    struct Case
    {
        const char* settings;
        const char* choices;
        const char* initial;
    };
    const Case cases[] = {{"<database name=\"B\"><A engine=\"sqlite\"/><B engine=\"sqlite\"/><C engine=\"sqlite\"/>"
                           "</database>",
                           "3", "1"},
                          {"", "", ""}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.settings);
        // Each case has a folder of its own in place of the fixture's, since the settings differ
        // and the check for the INI file needs a clean start.
        TempFolder program("rt-program");
        MakeFolder(program, c.settings);
        auto report = RunChild(program, "cancel");
        EXPECT_EQ(report["choices"], c.choices);
        EXPECT_EQ(report["initial"], c.initial);
        EXPECT_EQ(report["frame"], ""); // never got to run
        EXPECT_NE(report["exit"], "0");
        EXPECT_EQ(report["after.app"], "0");
        // Nothing after the database: no INI file.
        EXPECT_FALSE(wxFileExists(program.File("Tornbek.ini")));
        // An empty expected count marks the case without profiles, the only one in which this
        // message is due.
        if (!*c.choices)
        {
            EXPECT_NE(report["box"].find("Aucune base"), std::string::npos);
        }
    }
}

TEST_F(myAppStart, TheLiveResultsAndTheRelayStartFromTheSettings)
{
    // Ports of this run: the session's block (its client joins it) and the
    // relay's.
    const int base = FreePortBlock(11), relay = base + 10;
    // 0 means that no free block was found. The eleven ports are the ten from the base on for the
    // session and the last one, base + 10, for the relay.
    ASSERT_NE(base, 0);
    // The same port text goes into the server's and the client's element, so that the program
    // becomes a client of its own session.
    const std::string ports = "port=\"" + std::to_string(base) + "\"";
    // The workstation uploads from this machine, on the allow-list.
    MakeFolder(folder, std::string(kOneSQLite) + "<websocket activation=\"1\" allow=\"127.0.0.1\" " + ports +
                           "/><websocket_client activation=\"1\" hostname=\"127.0.0.1\" " + ports +
                           "/><socket_server_notification activation=\"1\" hostname=\"127.0.0.1\" port=\"" +
                           std::to_string(relay) + "\" secret=\"s3cret\"/>");
    auto report = RunChild(folder, "live");
    EXPECT_EQ(report["status"], "0");
    EXPECT_EQ(report["live.session"], "1");
    EXPECT_EQ(report["live.flags"], "65535");
    EXPECT_EQ(report["live.host"], "127.0.0.1"); // none configured: this machine only
    EXPECT_EQ(report["live.frame"], "1");
    EXPECT_EQ(report["client.flags"], "7");
    // Command, broadcast and flow exist, the message channel does not; the server below has all
    // four.
    EXPECT_EQ(report["client.channels"], "1110");
    EXPECT_EQ(report["client.frame"], "1");
    EXPECT_EQ(report["relay.server"], "1");
    EXPECT_EQ(report["relay.client"], "0"); // not configured
    EXPECT_EQ(report["relay.refused"], "1");
    EXPECT_EQ(report["live.listening"], "1");
    EXPECT_EQ(report["live.sockets"], "1111");
    EXPECT_EQ(report["client.connected"], "1");
    EXPECT_EQ(report["workstation.asked"], "{\"key\":\"<race_load>\"}");
    EXPECT_EQ(report["workstation.asked2"], "{\"key\":\"<epreuve_load>\"}");
    EXPECT_EQ(report["race.split"], "1");
    EXPECT_NE(report["browser.race"].find("\"course\":\"GS\""), std::string::npos) << report["browser.race"];
    EXPECT_EQ(report["browser.ranking"], "1,3,");
    EXPECT_EQ(report["browser.porte"], "14");
    EXPECT_EQ(report["browser.admin"], "0");
    EXPECT_EQ(report["browser.admin.sockets"], "1");
    EXPECT_EQ(report["frame.broadcast"], "1");
    EXPECT_NE(report["screen"].find("\"key\":\"<ranking>\""), std::string::npos) << report["screen"];
    EXPECT_NE(report["screen"].find("\"bib\":3"), std::string::npos) << report["screen"];
    EXPECT_EQ(report["activation.true"], "000");
    EXPECT_EQ(report["activation.yes"], "000");
    EXPECT_EQ(report["activation."], "000");
    EXPECT_EQ(report["activation.1"], "111");
    EXPECT_EQ(report["client.port."], "20000");
    EXPECT_EQ(report["client.port.abc"], "0");
    EXPECT_EQ(report["client.none"], "0");
}

TEST_F(myAppStart, AFatalSignalWritesTheCompressedReport)
{
    MakeFolder(folder, kOneSQLite);
    // Made before the start because the child's temporary directory points to it.
    wxFileName::Mkdir(folder.File("tmp"));
    auto report = RunChild(folder, "crash");
    // The report's working files went with it.
    wxArrayString left;
    // The count must be 0; when it is not, the first file found is named in the message.
    EXPECT_EQ(wxDir::GetAllFiles(folder.File("tmp"), &left), 0u) << (left.empty() ? wxString() : left[0]);
    EXPECT_NE(report["status"], "0");
    wxArrayString archives;
    // Without the flag for directories the search stays in the program folder itself and does not
    // go into the linked resource folders.
    wxDir::GetAllFiles(folder.path, &archives, "*.zip", wxDIR_FILES);
    // Fatal, because the first element is used right after.
    ASSERT_EQ(archives.size(), 1u);
    const std::string listing = RunCommand("unzip -l '" + std::string(archives[0].utf8_str()) + "'");
    EXPECT_NE(listing.find("timestamp.my"), std::string::npos) << listing;
    EXPECT_NE(listing.find("hosts"), std::string::npos) << listing;
    // The -p option writes the member's content to the standard output, so it can be read without
    // unpacking the archive.
    const std::string stamp = RunCommand("unzip -p '" + std::string(archives[0].utf8_str()) + "' timestamp.my");
    EXPECT_NE(stamp.find("Tornbek Version 4.0u Base "), std::string::npos) << stamp;
}
} // namespace

// Makes ProbeApp the class that wx creates for the application, without defining a main function,
// since this program has its own below.
wxIMPLEMENT_APP_NO_MAIN(ProbeApp);

// The binary has two roles. Started with "--probe" and a scenario it is the program under test and
// returns before the test framework is set up; otherwise it runs the tests, which start it again
// in the first role.
int main(int argc, char** argv)
{
    // Called ahead of both roles, and so before the fixture looks at the DISPLAY variable.
    UseOwnDisplay();
    if (argc > 2 && std::string(argv[1]) == "--probe")
    {
        g_scenario = argv[2];
        return RunProbe(argv[0]);
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
