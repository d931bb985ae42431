// A race day through the whole program: the program starts on SQLite in a
// program folder of its own with the shipped device script configured on a
// serial port (a pty); a giant slalom of two runs and 30 competitors in
// three categories is created through the program's event import; the
// timing window of run 1 opens as the competitions list opens it; a feeder
// writes the start and finish lines of the 30 bibs in the device's line
// format (two on course at once, one did-not-start, one did-not-finish, a
// finish after midnight whose start was before, garbled lines among them);
// every impulse must be stored once, in order, with the device's time of
// day. The timekeeper then types the bibs on the passages and enters the
// statuses in the window's panes; a screen joined to the program's live
// results sees each finish with its time, a browser's command that is no
// JSON is left unanswered. The report panel prints run 1 with the shipped
// results template: the PDF's lines must equal a ranking computed here from
// the raw impulses. Run 2's window draws its start order from run 1 (the
// best 15 in reverse order), is timed the same way, and the whole race is
// printed and checked likewise. A second case kills the program in the
// middle of the run and starts it again. The pace comes from the times the
// feeder writes, not from real time.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include "advApp.h"
#include "advContext.h"
#include "advDevice.h"
#include "advNotificationRelay.h"
#include "advNotificationServer.h"
#include "advPrompt.h"
#include "advSerialPorts.h"
#include "advTools.h"
#include "advXmlDocument.h"
#include "chronoAuiFrame.h"
#include "chronoPanelPassage.h"
#include "liveTestSupport.h"
#include "luaTable.h"
#include "myApp.h"
#include "myAuiFrameChrono.h"
#include "myBase.h"
#include "myPanelEdition.h"
#include "myRaceDayFixture.h"
#include "myRaceDayProbe.h"
#include "sqlChrono.h"
#include "sqlEngine.h"
#include "sqlMySQLTestSupport.h"
#include "sqlRecord.h"
#include "sqlTable.h"
#include "testGuiPump.h"
#include "testProbe.h"
#include "testPty.h"
#include "testSupport.h"
#include "testTextLines.h"
#include "vpeEditor.h"
#include "vpeEditorEngine.h"
#include "vpeFrame.h"
#include "wsTestClients.h"

namespace
{
// ----------------------------------------------------------------- the child

void RaceDaySay(const char* key, const wxString& value)
{
    std::printf("%s=%s\n", key, value.utf8_str().data());
    std::fflush(stdout);
}

// The timekeeper's answers while the results print: run 1 to the run
// question, OK to every box.
class RaceDayRunPrompt : public advPrompt
{
public:
    int Message(const wxString&, const wxString&, long style) override { return (style & wxYES_NO) ? wxYES : wxOK; }
    int Choice(const wxString&, const wxString&, const wxArrayString&, int initial) override { return initial; }
    bool NumberEntry(wxWindow*, const wxString&, const wxString&, long& value, long, long) override
    {
        value = 1;
        return true;
    }
};

// Opens the timing window of a run and says its devices and passage panes.
myAuiFrameChrono* RaceDayOpenRunSaid(int event, int run)
{
    myAuiFrameChrono* frame = RaceDayOpenRun(event, run);
    const std::string suffix = run == 1 ? "" : std::to_string(run);
    RaceDaySay(("raceday.devices" + suffix).c_str(),
               wxString::Format("%d", frame->GetNotificationServer()->GetDevices().GetCount()));
    RaceDaySay(("raceday.panes" + suffix).c_str(),
               wxString::Format("%d%d", frame->GetPanelPassage(0) != nullptr ? 1 : 0,
                                frame->GetPanelPassage(-1) != nullptr ? 1 : 0));
    return frame;
}

// The stored impulses of run 1 in Seq order, as "Seq/Id/Heure/State;".
void RaceDaySayRows(myBase& base, sqlEngine& engine, int event)
{
    const sqlTable* shape = base.GetTable("Resultat_Chrono");
    RaceDaySay("raceday.shape", shape ? "1" : "0");
    if (!shape)
        return;
    sqlTable rows(*shape, false, true, false, true);
    engine.SelectIntoTable(&rows,
                           wxString::Format("Select * From Resultat_Chrono Where "
                                            "Code_evenement = %d And Code_manche = 1 Order By Seq",
                                            event),
                           true, -1);
    for (int row = 0; row < rows.GetNbRows(); ++row)
        RaceDaySay("raceday.row", rows.GetCellByName("Seq", row) + "/" + rows.GetCellByName("Id", row) + "/" +
                                      wxString::Format("%d", rows.GetCellIntByName("Heure", row, -1)) + "/" +
                                      rows.GetCellByName("State", row) + ";");
}

// The two halves of the killed race day: the first creates the event and
// opens run 1, the second opens run 1 of the stored event again; each
// says it is ready and times what the test's feeder writes, the second
// until the file "stop" appears in the program folder.
void RaceDayKillPhase(bool restart)
{
    myBase* base = myApp::GetAppBase();
    sqlEngine* engine = myApp::GetAppEngine();
    if (!base || !engine)
        return;
    const int event = restart ? engine->SelectInt("Select Max(Code) From Evenement", -1) : RaceDayCreateEvent(*base);
    RaceDaySay("raceday.event", event > 0 ? "1" : "0");
    if (event <= 0)
        return;
    myAuiFrameChrono* frame = RaceDayOpenRunSaid(event, 1);
    RaceDaySay("raceday.ready", "1");
    const wxString stop = advTools::GetDataPath() + "/stop";
    PumpUntil([&] { return wxFileExists(stop); }, restart ? 60 : 120);
    RaceDaySayRows(*base, *engine, event);
    frame->Close(true);
    PumpUntil([] { return !wxTheApp->HasPendingEvents(); }, 2);
}
// The run time and rank of every competitor of a window's ranking, by bib,
// as "bib/Clt1/Tps1;".
wxString RaceDayWindowRanking(myAuiFrameChrono& frame)
{
    std::map<long, wxString> rows;
    const sqlTable* table = frame.GetRankingTable();
    for (int row = 0; table && row < table->GetNbRows(); ++row)
        rows[std::strtol(table->GetCellByName("Dossard", row).utf8_str(), nullptr, 10)] =
            table->GetCellByName("Clt1", row) + "/" +
            wxString::Format("%d", table->IsCellNullByName("Tps1", row) ? -1 : table->GetCellIntByName("Tps1", row, -1));
    wxString text;
    for (const auto& [bib, row] : rows)
        text += wxString::Format("%ld/", bib) + row + ";";
    return text;
}

// The feeder: each line once the one before is stored; a garbled line now
// and then, which must change nothing. The count of lines stored.
int RaceDayFeed(TestPty& pty, sqlEngine& engine, int event, int run, const std::vector<RaceDayImpulse>& impulses)
{
    int sent = 0;
    for (const RaceDayImpulse& impulse : impulses)
    {
        if (sent % 10 == 5)
            pty.Write("99 25:00:00.000\r\n9X 10:00:00.000\r\n");
        pty.Write(impulse.line);
        ++sent;
        if (!PumpUntil([&] { return RaceDayStored(engine, event, run) >= sent; }, 20))
            break;
    }
    // Whatever else would come is given its chance.
    PumpUntil([] { return !wxTheApp->HasPendingEvents(); }, 2);
    return sent;
}

// A number field of a JSON message ("time":68910), -999 when absent.
long RaceDayField(const std::string& message, const std::string& name)
{
    const std::string key = "\"" + name + "\":";
    const size_t at = message.find(key);
    if (at == std::string::npos)
        return -999;
    size_t from = at + key.size();
    if (from < message.size() && message[from] == '"')
        ++from;
    return std::strtol(message.c_str() + from, nullptr, 10);
}

// The finishes the screen showed, in order, as "bib/time;".
wxString RaceDayShown(RaceDayLive& live, size_t from)
{
    wxString text;
    const std::vector<std::string> shown = live.browsers.Received(live.screen);
    for (size_t i = from; i < shown.size(); ++i)
        if (shown[i].find("\"<bib_time>\"") != std::string::npos && RaceDayField(shown[i], "passage") == -1)
            text += wxString::Format("%ld/%ld;", RaceDayField(shown[i], "bib"), RaceDayField(shown[i], "time"));
    return text;
}

// The timekeeper types each passage's bib in its pane, as read from the
// start list and the finish line; the count of bibs taken. Each finish
// typed is waited for on the live screen.
int RaceDayTypeBibs(myAuiFrameChrono& frame, const std::vector<RaceDayImpulse>& impulses, RaceDayLive& live)
{
    int typed = 0;
    for (int passage : {0, -1})
    {
        auto* pane = dynamic_cast<chronoPanelPassage*>(frame.GetPanelPassage(passage));
        sqlTable* table = pane ? pane->GetTablePassage() : nullptr;
        for (int row = 0; table && row < table->GetNbRows(); ++row)
        {
            const int32_t time = table->GetCellIntByName("Heure", row, -1);
            for (const RaceDayImpulse& impulse : impulses)
                if (impulse.passage == passage && impulse.time == time)
                    typed += RaceDayTypeBib(frame, impulse, live) ? 1 : 0;
        }
    }
    PumpUntil([] { return !wxTheApp->HasPendingEvents(); }, 2);
    return typed;
}

// The results printed from the report panel with the shipped template (run
// 1 when asked, else the race), the preview exported as PDF into the
// program folder under the name given.
bool RaceDayPrint(wxWindow* parent, myBase* base, int event, bool run1, const wxString& name)
{
    auto* edition = new myPanelEdition(advContext().SetParent(parent),
                                       advTools::GetDataPath() + "/edition/editionALP.xml", event, base);
    luaTable record;
    record.SetString("xml", advTools::GetDataPath() + "/edition/editionALP.xml")
        .SetString("id", "resultats")
        .SetString("filter", "aucun");
    if (run1)
        record.SetInt("choix_manche", 1);
    RaceDayRunPrompt answers;
    const bool launched = [&] {
        advPrompt::Hook::Scope answering(&answers);
        return edition->OnLaunchReport(&record);
    }();
    vpeFrame* preview = nullptr;
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* found = dynamic_cast<vpeFrame*>(window); found && !found->IsBeingDeleted())
            preview = found;
    vpeEditor* editor = preview ? preview->GetEditor(false) : nullptr;
    const bool printed = launched && editor && editor->GetEngine()->ExportPdf(advTools::GetDataPath() + "/" + name);
    if (preview)
        preview->Destroy();
    edition->Destroy();
    return printed;
}
} // namespace

namespace
{
// The second workstation (scenario "raceday_peer"): joined to the first
// through the relay and sharing its database, it waits for the first to
// ask for the disqualification (the file "dsq_wanted" of the first's
// folder, named by RACEDAY_FIRST, holding the event), opens run 1, enters
// it at its finish pane, and prints run 1 as the first does.
void RaceDayPeer()
{
    const char* first = std::getenv("RACEDAY_FIRST");
    advNotificationRelay& relay = advApp::GetApp()->GetNotificationRelay();
    RaceDaySay("raceday.relay", PumpUntil([&] { return relay.IsClientProven(); }, 60) ? "1" : "0");
    const wxString wanted = wxString::FromUTF8(first ? first : "") + "/dsq_wanted";
    if (!first || !PumpUntil([&] { return wxFileExists(wanted); }, 120))
        return;
    const int event = std::atoi(FileBytes(wanted.utf8_string()).c_str());
    if (event <= 0)
    {
        RaceDaySay("raceday.dsq", "0");
        return;
    }
    myAuiFrameChrono* frame = RaceDayOpenRunSaid(event, 1);
    auto* finish = dynamic_cast<chronoPanelPassage*>(frame->GetPanelPassage(-1));
    bool entered = finish != nullptr;
    if (entered)
    {
        finish->PutBibInCombo(wxString::Format("%d", kRaceDayDsq), true);
        entered = finish->SendDsq();
    }
    RaceDaySay("raceday.dsq", entered ? "1" : "0");
    PumpUntil([] { return !wxTheApp->HasPendingEvents(); }, 2);
    RaceDaySay("raceday.ranking1", RaceDayWindowRanking(*frame));
    RaceDaySay("raceday.printed", RaceDayPrint(frame, myApp::GetAppBase(), event, true, "resultats.pdf") ? "1" : "0");
    frame->Close(true);
    PumpUntil([] { return !wxTheApp->HasPendingEvents(); }, 2);
}
} // namespace

void RaceDayProbe(const std::string& scenario)
{
    if (scenario == "raceday_kill" || scenario == "raceday_restart")
    {
        RaceDayKillPhase(scenario == "raceday_restart");
        return;
    }
    if (scenario == "raceday_peer")
    {
        RaceDayPeer();
        return;
    }
    TestPty pty;
    RaceDaySay("raceday.pty", pty.IsOk() ? "1" : "0");
    advSerialPorts::SetPath(7, pty.path);
    RaceDayAddDevice();

    // A screen and a browser join the program's live results.
    RaceDayLive live;
    RaceDaySay("raceday.live", live.Join() ? "1" : "0");

    myBase* base = myApp::GetAppBase();
    sqlEngine* engine = myApp::GetAppEngine();
    const int event = base && engine ? RaceDayCreateEvent(*base) : -1;
    RaceDaySay("raceday.event", event > 0 ? "1" : "0");
    if (event <= 0)
        return;
    RaceDaySay("raceday.competitors",
               wxString::Format(
                   "%d", engine->SelectInt(
                             wxString::Format("Select Count(*) From Resultat Where Code_evenement = %d", event), -1)));

    myAuiFrameChrono* frame = RaceDayOpenRunSaid(event, 1);

    const std::vector<RaceDayImpulse> impulses = RaceDayRun1();
    RaceDaySay("raceday.sent", wxString::Format("%d", RaceDayFeed(pty, *engine, event, 1, impulses)));
    RaceDaySayRows(*base, *engine, event);
    size_t shown = live.browsers.Count(live.screen);
    RaceDaySay("raceday.typed", wxString::Format("%d", RaceDayTypeBibs(*frame, impulses, live)));

    // The statuses the timekeeper enters in the window: the bib that did not
    // start at the start, the one that did not finish and a disqualified
    // one at the finish.
    auto* start = dynamic_cast<chronoPanelPassage*>(frame->GetPanelPassage(0));
    auto* finish = dynamic_cast<chronoPanelPassage*>(frame->GetPanelPassage(-1));
    // With a second workstation (the file "peer" in the program folder), the
    // disqualification is that workstation's: it is asked for and awaited.
    const bool peer = wxFileExists(advTools::GetDataPath() + "/peer");
    bool statuses = start && finish;
    if (statuses)
    {
        start->PutBibInCombo(wxString::Format("%d", kRaceDayDns), true);
        statuses = start->SendDns();
        statuses = finish->SendDnfBib(wxString::Format("%d", kRaceDayDnf)) && statuses;
        if (!peer)
        {
            finish->PutBibInCombo(wxString::Format("%d", kRaceDayDsq), true);
            statuses = finish->SendDsq() && statuses;
        }
    }
    if (peer)
    {
        // Written aside, then renamed: the second workstation, which waits
        // for the name, never reads a file still being written.
        const wxString wanted = advTools::GetDataPath() + "/dsq_wanted";
        if (FILE* file = std::fopen((wanted + ".part").utf8_str(), "w"))
        {
            std::fprintf(file, "%d", event);
            std::fclose(file);
            wxRenameFile(wanted + ".part", wanted);
        }
        sqlTable* ranking = frame->GetRankingTable();
        statuses = PumpUntil(
                       [&] {
                           const int row = ranking->GetIndexRowByName("Dossard", wxString::Format("%d", kRaceDayDsq));
                           return row >= 0 && ranking->GetCellIntByName("Tps1", row, -1) == sqlChrono::GetDsq();
                       },
                       120) &&
                   statuses;
    }
    RaceDaySay("raceday.statuses", statuses ? "1" : "0");
    PumpUntil([] { return !wxTheApp->HasPendingEvents(); }, 2);
    // The statuses reach the screen through the session's broadcast, after
    // the window's own events on a loaded machine.
    PumpUntil(
        [&] {
            const wxString seen = ";" + RaceDayShown(live, shown);
            return seen.Contains(wxString::Format(";%d/%d;", kRaceDayDns, sqlChrono::GetDns())) &&
                   seen.Contains(wxString::Format(";%d/%d;", kRaceDayDnf, sqlChrono::GetDnf())) &&
                   seen.Contains(wxString::Format(";%d/%d;", kRaceDayDsq, sqlChrono::GetDsq()));
        },
        30);
    RaceDaySay("raceday.ranking1", RaceDayWindowRanking(*frame));
    RaceDaySay("raceday.live1", RaceDayShown(live, shown));

    // A browser's command that is no JSON gets no answer; the next one is
    // answered on the same connection.
    live.browsers.Send(live.command, "{\"mode\":\"env\"");
    live.browsers.Send(live.command, "{\"mode\":\"env\"}");
    PumpUntil([&] { return live.browsers.Count(live.command) >= 1; }, 5);
    PumpUntil([] { return !wxTheApp->HasPendingEvents(); }, 2);
    wxString answers;
    for (const std::string& answer : live.browsers.Received(live.command))
        answers += wxString::FromUTF8(answer) + "|";
    RaceDaySay("raceday.commands", answers);
    RaceDaySay("raceday.command_open", live.browsers.IsClosed(live.command) ? "0" : "1");

    RaceDaySay("raceday.printed", RaceDayPrint(frame, base, event, true, "resultats.pdf") ? "1" : "0");
    frame->Close(true);
    PumpUntil([] { return !wxTheApp->HasPendingEvents(); }, 2);

    // Run 2: the window draws its start order from run 1; its passages, then
    // the whole race printed.
    myAuiFrameChrono* second = RaceDayOpenRunSaid(event, 2);
    const std::vector<RaceDayImpulse> run2 = RaceDayRun2(RaceDayRanking(impulses));
    RaceDaySay("raceday.sent2", wxString::Format("%d", RaceDayFeed(pty, *engine, event, 2, run2)));
    shown = live.browsers.Count(live.screen);
    RaceDaySay("raceday.typed2", wxString::Format("%d", RaceDayTypeBibs(*second, run2, live)));
    RaceDaySay("raceday.live2", RaceDayShown(live, shown));
    RaceDaySay("raceday.latency", wxString::Format("%ld", live.longest));
    RaceDaySay("raceday.printed2", RaceDayPrint(second, base, event, false, "total.pdf") ? "1" : "0");
    second->Close(true);
    PumpUntil([] { return !wxTheApp->HasPendingEvents(); }, 2);
}

// ----------------------------------------------------------------- the test

namespace
{
bool RaceDayHasDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

// The test waits on another process: the condition checked again every
// few milliseconds until it holds or the bound passes.
bool RaceDayWaitFor(const std::function<bool()>& condition, int seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Starts the program as a probe on the folder, its output into a file.
pid_t RaceDaySpawn(const TempFolder& folder, const char* scenario, const wxString& output)
{
    const std::string self = SelfPath();
    const std::string data = folder.path.utf8_string();
    const std::string out = output.utf8_string();
    const pid_t pid = fork();
    if (pid == 0)
    {
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0)
            ::dup2(fd, 1);
        ::setenv("RACETIMING_DATA", data.c_str(), 1);
        ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        ::execl(self.c_str(), self.c_str(), "--probe", scenario, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

// The "key=value" lines of a probe's output (a key given again appends).
std::map<std::string, std::string> RaceDayReport(const wxString& output)
{
    std::map<std::string, std::string> report;
    std::istringstream in(FileBytes(output.utf8_string()));
    for (std::string line; std::getline(in, line);)
        if (const size_t eq = line.find('='); eq != std::string::npos)
            report[line.substr(0, eq)] += line.substr(eq + 1);
    return report;
}

// A query on the program's database file, read by the sqlite3 shell.
std::string RaceDayQuery(const TempFolder& folder, const std::string& sql)
{
    std::string text =
        RunCommand("sqlite3 '" + folder.File("database/kvbski.db3").utf8_string() + "' \"" + sql + "\" 2>/dev/null");
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// "1:08.91" for 68919 ms: hundredths, cut.
std::string RaceDayTime(int32_t ms)
{
    char text[32];
    const int cs = ms / 10;
    if (cs >= 6000)
        std::snprintf(text, sizeof text, "%d:%02d.%02d", cs / 6000, cs / 100 % 60, cs % 100);
    else
        std::snprintf(text, sizeof text, "%d.%02d", cs / 100, cs % 100);
    return text;
}

// Run 1's results as the list must print them, computed from the raw
// impulses alone: finish minus start (a day added across midnight) cut to
// the hundredth, ranked by time (equal times share a rank) with the
// difference to the best; then the sections did not finish, did not start,
// disqualified.
// A competitor's bib, name, club and category as printed.
std::string RaceDayIdentity(int bib)
{
    const char* const categories[] = {"U14", "U16", "U18"};
    char text[64];
    std::snprintf(text, sizeof text, "%d COUREUR%02d Test Club %c %s", bib, bib, 'A' + bib % 4, categories[bib % 3]);
    return text;
}

// The sections of the statuses, the same for run 1 and the race: the
// status is run 1's.
void RaceDayStatusLines(std::vector<std::string>& lines)
{
    lines.push_back("Abandon");
    lines.push_back(RaceDayIdentity(kRaceDayDnf) + " ABD ABD");
    lines.push_back("Absent");
    lines.push_back(RaceDayIdentity(kRaceDayDns) + " ABS ABS");
    lines.push_back(wxString::FromUTF8("Disqualifié").utf8_string());
    lines.push_back(RaceDayIdentity(kRaceDayDsq) + " DSQ DSQ");
}

std::vector<std::string> RaceDayRun1Results(const std::vector<RaceDayImpulse>& impulses)
{
    const std::vector<RaceDayRanked> ranked = RaceDayRanking(impulses);
    auto identity = RaceDayIdentity;
    std::vector<std::string> lines;
    for (size_t i = 0; i < ranked.size(); ++i)
    {
        size_t rank = i;
        while (rank > 0 && ranked[rank - 1].time == ranked[i].time)
            --rank;
        std::string line = std::to_string(rank + 1) + " " + identity(ranked[i].bib) + " " +
                           RaceDayTime(ranked[i].time) + " " + RaceDayTime(ranked[i].time);
        if (const int32_t diff = ranked[i].time - ranked.front().time; diff > 0)
            line += " +" + RaceDayTime(diff);
        lines.push_back(line);
    }
    RaceDayStatusLines(lines);
    return lines;
}

// The whole race as the list must print it, from the raw impulses of both
// runs: the starters of run 2 ranked on the sum of their two run times
// (each cut to the hundredth), with their difference to the best; then the
// statuses of run 1, then those of run 1 who did not start run 2 (no
// total: "Pas de temps") by bib.
std::vector<std::string> RaceDayTotalResults(const std::vector<RaceDayImpulse>& run1Impulses,
                                             const std::vector<RaceDayImpulse>& run2Impulses)
{
    const std::vector<RaceDayRanked> run1 = RaceDayRanking(run1Impulses);
    std::map<int, int32_t> first, second;
    for (const RaceDayRanked& ranked : run1)
        first[ranked.bib] = ranked.time;
    for (const RaceDayRanked& ranked : RaceDayRanking(run2Impulses))
        second[ranked.bib] = ranked.time;
    std::vector<RaceDayRanked> total;
    for (const auto& [bib, time] : second)
        total.push_back({bib, first.at(bib) + time});
    std::stable_sort(total.begin(), total.end(), [](const RaceDayRanked& a, const RaceDayRanked& b) {
        return a.time != b.time ? a.time < b.time : a.bib < b.bib;
    });
    std::vector<std::string> lines;
    for (size_t i = 0; i < total.size(); ++i)
    {
        size_t rank = i;
        while (rank > 0 && total[rank - 1].time == total[i].time)
            --rank;
        const int bib = total[i].bib;
        std::string line = std::to_string(rank + 1) + " " + RaceDayIdentity(bib) + " " + RaceDayTime(first.at(bib)) +
                           " " + RaceDayTime(second.at(bib)) + " " + RaceDayTime(total[i].time);
        if (const int32_t diff = total[i].time - total.front().time; diff > 0)
            line += " +" + RaceDayTime(diff);
        lines.push_back(line);
    }
    RaceDayStatusLines(lines);
    lines.push_back("Pas de temps");
    for (const auto& [bib, time] : first)
        if (!second.count(bib))
            lines.push_back(RaceDayIdentity(bib) + " " + RaceDayTime(time));
    return lines;
}

// Every expected line found whole in the printed text, in order.
void RaceDayExpectLines(const std::string& text, const std::vector<std::string>& expected)
{
    const std::vector<std::string> lines = SqueezedLines(text);
    size_t at = 0;
    for (const std::string& line : expected)
    {
        const auto found = std::find(lines.begin() + static_cast<long>(at), lines.end(), line);
        ASSERT_NE(found, lines.end()) << line << "\n" << text;
        at = static_cast<size_t>(found - lines.begin()) + 1;
    }
}

// The rows "Seq/Id/Heure/State" a probe reported.
std::vector<std::string> RaceDayRows(const std::string& reported)
{
    std::vector<std::string> rows;
    std::istringstream in(reported);
    for (std::string row; std::getline(in, row, ';');)
        rows.push_back(row);
    return rows;
}

// The rows of a query, a line each, the columns joined by "|".
using RaceDayQueryFn = std::function<std::string(const std::string&)>;

// The whole day on the program folder's database (its profile given),
// read back through `query`. With `peer`, the folder of a second
// workstation on the same database, joined to the first through the relay:
// it enters the disqualification, and its ranking and printed run 1 must
// equal the first's.
void RaceDayWholeDay(const TempFolder& folder, const std::string& profile, const RaceDayQueryFn& query,
                     const TempFolder* peer = nullptr)
{
    const int port = FreePortBlock(11);
    ASSERT_NE(port, 0);
    // The first workstation makes the event while the second joins: on a
    // loaded machine its loop may stay busy past the relay's usual proof
    // delay, which this day is not about.
    const std::string relay = "hostname=\"127.0.0.1\" port=\"" + std::to_string(port + 10) +
                              "\" secret=\"s3cret\" proof_timeout_ms=\"60000\"";
    ASSERT_TRUE(RaceDayFolder(folder,
                  "<websocket activation=\"1\" allow=\"127.0.0.1\" hostname=\"127.0.0.1\" port=\"" +
                      std::to_string(port) + "\"/>" +
                      (peer ? "<socket_server_notification activation=\"1\" " + relay + "/>" : std::string()),
                  profile));

    std::map<std::string, std::string> report, second;
    if (!peer)
        report = RunProbeCommand("RACETIMING_DATA='" + std::string(folder.path.utf8_str()) +
                                 "' ASAN_OPTIONS=detect_leaks=0 '" + SelfPath() + "' --probe raceday");
    else
    {
        ASSERT_TRUE(RaceDayFolder(*peer, "<socket_client_notification activation=\"1\" " + relay + "/>", profile));
        FILE* mark = std::fopen(folder.File("peer").utf8_str(), "w");
        ASSERT_NE(mark, nullptr);
        std::fclose(mark);
        // The first workstation, its relay listening once its live results
        // are joined; then the second.
        const wxString out = folder.File("day.txt"), peerOut = peer->File("day.txt");
        const pid_t day = RaceDaySpawn(folder, "raceday", out);
        ASSERT_GT(day, 0);
        const bool started = RaceDayWaitFor([&] { return RaceDayReport(out).count("raceday.live") > 0; }, 120);
        ::setenv("RACEDAY_FIRST", folder.path.utf8_str(), 1);
        const pid_t other = started ? RaceDaySpawn(*peer, "raceday_peer", peerOut) : -1;
        ::unsetenv("RACEDAY_FIRST");
        int status = 0, peerStatus = 0;
        ::waitpid(day, &status, 0);
        if (other > 0)
            ::waitpid(other, &peerStatus, 0);
        ASSERT_TRUE(started) << FileBytes(out.utf8_string());
        report = RaceDayReport(out);
        report["status"] = std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        second = RaceDayReport(peerOut);
        EXPECT_TRUE(WIFEXITED(peerStatus) && WEXITSTATUS(peerStatus) == 0) << peerStatus;
        EXPECT_EQ(second["raceday.relay"], "1") << FileBytes(peerOut.utf8_string());
        EXPECT_EQ(second["raceday.dsq"], "1");
    }
    EXPECT_EQ(report["status"], "0");
    ASSERT_EQ(report["raceday.pty"], "1");
    ASSERT_EQ(report["raceday.event"], "1");
    EXPECT_EQ(report["raceday.live"], "1");
    EXPECT_EQ(report["raceday.competitors"], "30");
    EXPECT_EQ(report["raceday.devices"], "1");
    EXPECT_EQ(report["raceday.panes"], "11");

    // Every impulse stored once, in the order sent, with its point and the
    // chronometer's time of day; Seq unique and rising.
    const std::vector<RaceDayImpulse> impulses = RaceDayRun1();
    EXPECT_EQ(report["raceday.sent"], std::to_string(impulses.size()));
    const std::vector<std::string> rows = RaceDayRows(report["raceday.row"]);
    ASSERT_EQ(rows.size(), impulses.size()) << report["raceday.row"];
    long lastSeq = 0;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const size_t a = rows[i].find('/');
        const long seq = std::stol(rows[i].substr(0, a));
        EXPECT_GT(seq, lastSeq) << rows[i];
        lastSeq = seq;
        EXPECT_EQ(rows[i].substr(a + 1),
                  std::to_string(impulses[i].passage) + "/" + std::to_string(impulses[i].time) + "/")
            << i << " " << impulses[i].line;
    }

    // The bibs typed on every passage, the statuses entered, run 1 printed
    // with the shipped template: the PDF's lines against the times of day.
    EXPECT_EQ(report["raceday.typed"], std::to_string(impulses.size()));
    EXPECT_EQ(report["raceday.statuses"], "1");
    ASSERT_EQ(report["raceday.printed"], "1");
    const std::string printed =
        RunCommand("pdftotext -layout '" + folder.File("resultats.pdf").utf8_string() + "' - 2>/dev/null");
    RaceDayExpectLines(printed, RaceDayRun1Results(impulses));
    ExpectPdfInsideSideMargins(folder.File("resultats.pdf").utf8_string());
    if (peer)
    {
        // Both workstations show the same ranking and print the same list.
        EXPECT_EQ(second["raceday.ranking1"], report["raceday.ranking1"]);
        EXPECT_EQ(second["raceday.printed"], "1");
        EXPECT_EQ(RunCommand("pdftotext -layout '" + peer->File("resultats.pdf").utf8_string() + "' - 2>/dev/null"),
                  printed);
    }

    // The live screen showed every finish of run 1 with its run time as the
    // bib was typed, and each status as it was entered.
    const std::vector<RaceDayRanked> run1 = RaceDayRanking(impulses);
    std::map<long, long> live;
    std::istringstream shown(report["raceday.live1"]);
    for (std::string item; std::getline(shown, item, ';');)
        live[std::stol(item)] = std::stol(item.substr(item.find('/') + 1));
    for (const RaceDayRanked& ranked : run1)
        EXPECT_EQ(live[ranked.bib], ranked.time) << ranked.bib << " " << report["raceday.live1"];
    for (const auto& [bib, status] : {std::pair<int, long>{kRaceDayDns, -3}, {kRaceDayDnf, -2}, {kRaceDayDsq, -4}})
        EXPECT_EQ(live[bib], status) << bib << " " << report["raceday.live1"];
    ::testing::Test::RecordProperty("finish_to_screen_ms", report["raceday.latency"]);

    // A command that is no JSON got no answer, the next one its answer, on
    // a connection that stayed open.
    const std::string answers = report["raceday.commands"];
    EXPECT_EQ(std::count(answers.begin(), answers.end(), '|'), 1) << answers;
    EXPECT_NE(answers.find("\"env\":\"startup\""), std::string::npos) << answers;
    EXPECT_EQ(report["raceday.command_open"], "1");

    // Run 2: the best 15 of run 1 in reverse order, stored as the run's
    // start ranks; its window took the device, its impulses are stored,
    // take their bibs and reach the screen with their run times.
    const std::vector<RaceDayImpulse> run2 = RaceDayRun2(run1);
    std::string order;
    for (size_t i = std::min<size_t>(kRaceDayRun2Starters, run1.size()); i-- > 0;)
        order += std::to_string(run1[i].bib) + "\n";
    order.pop_back();
    EXPECT_EQ(query("Select b.Dossard From Resultat_Manche a, Resultat b Where a.Code_manche = 2 And "
                                   "a.Rang Is Not Null And b.Code_evenement = a.Code_evenement And b.Code_coureur = "
                                   "a.Code_coureur Order By a.Rang"),
              order);
    EXPECT_EQ(report["raceday.devices2"], "1");
    EXPECT_EQ(report["raceday.sent2"], std::to_string(run2.size()));
    EXPECT_EQ(report["raceday.typed2"], std::to_string(run2.size()));
    std::map<long, long> live2;
    std::istringstream shown2(report["raceday.live2"]);
    for (std::string item; std::getline(shown2, item, ';');)
        live2[std::stol(item)] = std::stol(item.substr(item.find('/') + 1));
    for (const RaceDayRanked& ranked : RaceDayRanking(run2))
        EXPECT_EQ(live2[ranked.bib], ranked.time) << ranked.bib << " " << report["raceday.live2"];

    // The whole race printed: the PDF's lines against the times of day.
    ASSERT_EQ(report["raceday.printed2"], "1");
    RaceDayExpectLines(
        RunCommand("pdftotext -layout '" + folder.File("total.pdf").utf8_string() + "' - 2>/dev/null"),
        RaceDayTotalResults(impulses, run2));
    ExpectPdfInsideSideMargins(folder.File("total.pdf").utf8_string());
}

TEST(myRaceDay, TheWholeDayOnSQLite)
{
    if (!RaceDayHasDisplay())
        GTEST_SKIP() << "DISPLAY is not set";
    TempFolder folder{"rt-raceday"};
    RaceDayWholeDay(folder, kRaceDaySQLite, [&](const std::string& sql) { return RaceDayQuery(folder, sql); });
}

// The same day on the test MariaDB: a database made from the shipped
// scripts, the program's profile naming it; a second workstation on the
// same database, joined through the relay, enters the disqualification.
TEST(myRaceDay, TheWholeDayOnMariaDB)
{
    if (!RaceDayHasDisplay())
        GTEST_SKIP() << "DISPLAY is not set";
    RT_REQUIRE_MYSQL();
    ScratchDatabase<sqlMySQL> database("raceday");
    ASSERT_TRUE(database.engine);
    for (const char* script : {"database/mariadb/schema.sql", "database/reference.sql"})
        ASSERT_TRUE(database.engine->RunScript(wxGetCwd() + "/" + script)) << script;
    const MySQLServer& server = database.Server();
    const auto attribute = [](const char* name, const wxString& value) {
        std::string text;
        for (const char c : value.utf8_string())
            text += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '"' ? "&quot;" : std::string(1, c);
        return std::string(" ") + name + "=\"" + text + "\"";
    };
    const std::string profile = "<M engine=\"mysql\"" + attribute("server", server.host) +
                                attribute("port", wxString::Format("%d", server.port)) +
                                attribute("user", server.user) + attribute("pwd", server.password) +
                                attribute("db", database.name) + "/>";
    TempFolder folder{"rt-raceday"}, peer{"rt-raceday-peer"};
    RaceDayWholeDay(
        folder, profile,
        [&](const std::string& sql) {
        std::string rows;
        std::unique_ptr<sqlTable> table(database.engine->SelectTable(wxString::FromUTF8(sql)));
        for (int row = 0; table && row < table->GetNbRows(); ++row)
        {
            rows += rows.empty() ? "" : "\n";
            for (int column = 0; column < table->GetNbColumns(); ++column)
                rows += (column ? "|" : "") + table->GetCell(column, row).utf8_string();
        }
        return rows;
        },
        &peer);
}

// The program killed in the middle of run 1 while the chronometer goes on:
// started again, its timing window reloads the run; every impulse stored
// before the kill is there once, and the lines written after the restart
// are timed. Lines written while no program ran are the device's business
// (read at the restart or lost with the port's buffer), never stored twice.
TEST(myRaceDay, AKilledProgramLosesNothingStored)
{
    if (!RaceDayHasDisplay())
        GTEST_SKIP() << "DISPLAY is not set";
    TestPty pty;
    ASSERT_TRUE(pty.IsOk());
    TempFolder folder{"rt-raceday"};
    ASSERT_TRUE(RaceDayFolder(folder, "<serial_ports><port name=\"COM7\" device=\"" + pty.path.utf8_string() +
                              "\"/></serial_ports><devices><device type=\"serial\" interface=\"chrono_ligne.lua\" "
                              "port=\"COM7\" baudrate=\"9600\" bytesize=\"8\" parity=\"N\" stopbits=\"1\" "
                              "handshake=\"None\"/></devices>"));
    const std::vector<RaceDayImpulse> impulses = RaceDayRun1();
    const size_t beforeKill = 20, whileDead = 3;
    auto stored = [&](const RaceDayImpulse& impulse) {
        return RaceDayQuery(folder, "Select Count(*) From Resultat_Chrono Where Code_manche = 1 And Id = " +
                                        std::to_string(impulse.passage) +
                                        " And Heure = " + std::to_string(impulse.time));
    };

    const wxString first = folder.File("first.txt");
    const pid_t killed = RaceDaySpawn(folder, "raceday_kill", first);
    ASSERT_GT(killed, 0);
    ASSERT_TRUE(RaceDayWaitFor([&] { return RaceDayReport(first)["raceday.ready"] == "1"; }, 60))
        << FileBytes(first.utf8_string());
    for (size_t i = 0; i < beforeKill; ++i)
    {
        pty.Write(impulses[i].line);
        ASSERT_TRUE(RaceDayWaitFor([&] { return stored(impulses[i]) == "1"; }, 20)) << i;
    }
    ::kill(killed, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(killed, &status, 0), killed);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    for (size_t i = beforeKill; i < beforeKill + whileDead; ++i)
        pty.Write(impulses[i].line);

    const wxString second = folder.File("second.txt");
    const pid_t restarted = RaceDaySpawn(folder, "raceday_restart", second);
    ASSERT_GT(restarted, 0);
    ASSERT_TRUE(RaceDayWaitFor([&] { return RaceDayReport(second)["raceday.ready"] == "1"; }, 60))
        << FileBytes(second.utf8_string());
    for (size_t i = beforeKill + whileDead; i < impulses.size(); ++i)
    {
        pty.Write(impulses[i].line);
        ASSERT_TRUE(RaceDayWaitFor([&] { return stored(impulses[i]) == "1"; }, 20)) << i;
    }
    FILE* stop = std::fopen(folder.File("stop").utf8_str(), "w");
    ASSERT_NE(stop, nullptr);
    std::fclose(stop);
    ASSERT_EQ(::waitpid(restarted, &status, 0), restarted);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    const auto report = RaceDayReport(second);
    EXPECT_EQ(report.at("raceday.devices"), "1");
    // In Seq order: the impulses in the order written, those written while
    // no program ran either all there or none.
    const std::vector<std::string> rows = RaceDayRows(report.at("raceday.row"));
    std::vector<std::string> expected;
    const bool deadRead = rows.size() == impulses.size();
    RecordProperty("lines_written_while_dead_read", deadRead ? "yes" : "no");
    for (size_t i = 0; i < impulses.size(); ++i)
        if (deadRead || i < beforeKill || i >= beforeKill + whileDead)
            expected.push_back(std::to_string(impulses[i].passage) + "/" + std::to_string(impulses[i].time) + "/");
    ASSERT_EQ(rows.size(), expected.size()) << report.at("raceday.row");
    long lastSeq = 0;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const size_t a = rows[i].find('/');
        const long seq = std::stol(rows[i].substr(0, a));
        EXPECT_GT(seq, lastSeq) << rows[i];
        lastSeq = seq;
        EXPECT_EQ(rows[i].substr(a + 1), expected[i]) << i;
    }
}
} // namespace
