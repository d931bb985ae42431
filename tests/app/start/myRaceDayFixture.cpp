/*
 * Builds a synthetic two-run race and drives the timing program through it from inside its own
 * process. Impulses are computed from bib numbers alone, so a run comes out the same each time,
 * and the ranking of run 1 decides who starts in run 2. The window helpers find a stored impulse
 * again by its timing point and time of day, type its bib, and watch the messages a live screen
 * receives. The program folder must exist before the program starts, and the device must be in the
 * settings before a timing window opens.
 */
#include "myRaceDayFixture.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>
#include <unistd.h>

#include <wx/app.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/xml/xml.h>

#include "advApp.h"
#include "advContext.h"
#include "advDevice.h"
#include "advNotificationServer.h"
#include "advString.h"
#include "advXmlDocument.h"
#include "chronoAuiFrame.h"
#include "chronoPanelPassage.h"
#include "myAuiFrameChrono.h"
#include "myBase.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlTable.h"
#include "testGuiPump.h"
#include "testTempFolder.h"

// Works on the time of day, so a time past midnight wraps: passage -1 at 86424780 ms leaves 24780
// and gives "99 00:00:24.780".
std::string RaceDayLine(int passage, int32_t time)
{
    char text[32];
    const int32_t t = time % kRaceDayDay;
    std::snprintf(text, sizeof text, "%02d %02d:%02d:%02d.%03d\r\n", passage == -1 ? 99 : passage, t / 3600000,
                  t / 60000 % 60, t / 1000 % 60, t % 1000);
    return text;
}

std::vector<RaceDayImpulse> RaceDayRun1()
{
    // The tuple's field order is the sort order: time first, then passage, then bib.
    std::vector<std::tuple<int32_t, int, int>> events; // absolute time, passage, bib
    for (int bib = 1; bib <= kRaceDayBibs; ++bib)
    {
        if (bib == kRaceDayDns)
            continue;
        // 23:40:00 is 85200000 ms, so bib 1 starts at 85200007 and bib 30 at 86360210
        // (23:59:20.210). The bib that does not start still leaves its 40 s slot empty, as the
        // slot comes from the bib and not from a counter.
        const int32_t start = 23 * 3600000 + 40 * 60000 + (bib - 1) * 40000 + bib * 7;
        events.push_back({start, 0, bib});
        if (bib == kRaceDayDnf)
            continue;
        // The remainder keeps runs between 61000 and 78999 ms while scattering them over the bibs:
        // bib 1 gets 61000 + 7919 = 68919. Runs longer than the 40 s interval are what make starts
        // and finishes interleave.
        const int32_t run = 61000 + (bib * 7919) % 18000;
        events.push_back({start + run, -1, bib});
    }
    // Sorting needs the absolute times, before the reduction to a time of day below: bib 30
    // finishes at 86424780, which as 24780 would come ahead of every start.
    std::stable_sort(events.begin(), events.end());
    std::vector<RaceDayImpulse> impulses;
    for (const auto& [time, passage, bib] : events)
        impulses.push_back({passage, time % kRaceDayDay, RaceDayLine(passage, time), bib});
    return impulses;
}

std::vector<RaceDayRanked> RaceDayRanking(const std::vector<RaceDayImpulse>& impulses)
{
    // Keyed by bib, so a later impulse of the same bib and point replaces the earlier one. A bib
    // without a finish drops out by itself; a finish without a start makes `at` throw.
    std::map<int, int32_t> starts, finishes;
    for (const RaceDayImpulse& impulse : impulses)
        (impulse.passage == 0 ? starts : finishes)[impulse.bib] = impulse.time;
    std::vector<RaceDayRanked> ranked;
    for (const auto& [bib, finish] : finishes)
    {
        if (bib == kRaceDayDsq)
            continue;
        // For bib 30 this is 24780 - 86360210 = -86335430, and adding a day gives back its run of
        // 64570 ms. The correction holds for runs shorter than a day.
        int32_t time = finish - starts.at(bib);
        if (time < 0)
            time += kRaceDayDay;
        // Integer division cuts and does not round: 68919 becomes 68910. The cut comes before the
        // sort, so times equal to the hundredth are ties settled by bib.
        ranked.push_back({bib, time / 10 * 10});
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const RaceDayRanked& a, const RaceDayRanked& b) {
        return a.time != b.time ? a.time < b.time : a.bib < b.bib;
    });
    return ranked;
}

std::vector<RaceDayImpulse> RaceDayRun2(const std::vector<RaceDayRanked>& run1)
{
    std::vector<int> order;
    // Tests the index, then decrements it, so the unsigned counter stops at zero: with 15 starters
    // the body sees 14 down to 0. An empty ranking gives no starters.
    for (size_t i = std::min<size_t>(kRaceDayRun2Starters, run1.size()); i-- > 0;)
        order.push_back(run1[i].bib);
    std::vector<std::tuple<int32_t, int, int>> events;
    for (size_t k = 0; k < order.size(); ++k)
    {
        const int bib = order[k];
        // The slot comes from the place in the start order, not from the bib: bib 4 starting
        // second gets 36000000 + 40000 + 12 = 36040012.
        const int32_t start = 10 * 3600000 + static_cast<int32_t>(k) * 40000 + bib * 3;
        events.push_back({start, 0, bib});
        // Runs last 60000 to 74999 ms, so the next competitor starts before this one finishes and
        // the events need sorting. With at most 15 starters the run ends before 10:11, so no time
        // needs wrapping.
        events.push_back({start + 60000 + (bib * 3571) % 15000, -1, bib});
    }
    std::stable_sort(events.begin(), events.end());
    std::vector<RaceDayImpulse> impulses;
    for (const auto& [time, passage, bib] : events)
        impulses.push_back({passage, time, RaceDayLine(passage, time), bib});
    return impulses;
}

namespace
{
// Appends a row of texts by column name.
void RaceDayAppend(sqlTable* table, std::initializer_list<std::pair<const char*, wxString>> cells)
{
    sqlRecord record(*table->GetRecord(), true);
    record.SetNull(-1, true);
    // The row is added before it is filled because the cells are set through the index AddRow
    // returns.
    const int row = table->AddRow(&record);
    for (const auto& [column, text] : cells)
        table->SetCellByName(column, row, text);
}
} // namespace

int RaceDayCreateEvent(myBase& base, int bibs)
{
    // Built from the program's base so that the tables can be looked up by name, then emptied so
    // that the import receives the rows added below.
    myBase prepared(base);
    for (int t = 0; t < prepared.GetNbTables(); ++t)
        prepared.GetTableByIndex(t)->RemoveAllRows();
    RaceDayAppend(prepared.GetTable("Evenement"), {{"Nom", wxString::FromUTF8("Géant du Lac")},
                                                   {"Code_activite", "ALP"},
                                                   {"Code_entite", "FFS"},
                                                   {"Code_saison", "2026"}});
    RaceDayAppend(prepared.GetTable("Epreuve"),
                  {{"Code_discipline", "GS"}, {"Nombre_de_manche", "2"}, {"Date_epreuve", "2026/02/01"}});
    const char* const categories[] = {"U14", "U16", "U18"};
    // Sex, year, category and club follow from the bib: bib 7 is F, 2010, U16, Club D. The test
    // rebuilds the printed name, club and category with the same formulas, so both must change
    // together.
    for (int bib = 1; bib <= bibs; ++bib)
        RaceDayAppend(prepared.GetTable("Resultat"), {{"Code_coureur", wxString::Format("RD%02d", bib)},
                                                      {"Dossard", wxString::Format("%d", bib)},
                                                      {"Nom", wxString::Format("COUREUR%02d", bib)},
                                                      {"Prenom", "Test"},
                                                      {"Sexe", bib % 2 ? "F" : "M"},
                                                      {"An", wxString::Format("%d", 2008 + bib % 3 * 2)},
                                                      {"Categ", categories[bib % 3]},
                                                      {"Club", wxString::Format("Club %c", 'A' + bib % 4)}});
    return base.InsertBaseEvenement(&prepared);
}

// Counts starts and finishes together, as the query does not filter on the timing point; the
// feeder compares the result with the number of lines it has sent.
int RaceDayStored(sqlEngine& engine, int event, int run)
{
    return engine.SelectInt(wxString::Format("Select Count(*) From Resultat_Chrono Where Code_evenement = %d And "
                                             "Code_manche = %d",
                                             event, run),
                            -1);
}

void RaceDayAddDevice(int port)
{
    advXmlDocument* settings = advApp::GetApp()->GetXmlDocument();
    wxXmlNode* devices = settings->GetMainNode("devices", true);
    // Not deleted here: once added, the node belongs to its parent, which deletes its children. A
    // second call adds a second device.
    auto* device = new wxXmlNode(wxXML_ELEMENT_NODE, "device");
    const wxString com = wxString::Format("COM%d", port);
    for (const auto& [name, value] :
         std::initializer_list<std::pair<const char*, wxString>>{{"type", "serial"},
                                                                 {"interface", "chrono_ligne.lua"},
                                                                 {"port", com},
                                                                 {"baudrate", "9600"},
                                                                 {"bytesize", "8"},
                                                                 {"parity", "N"},
                                                                 {"stopbits", "1"},
                                                                 {"handshake", "None"}})
        device->AddAttribute(name, value);
    devices->AddChild(device);
}

myAuiFrameChrono* RaceDayOpenRun(int event, int run)
{
    advContext context;
    context.SetLabel(wxString::FromUTF8("Chronométrage"));
    auto* frame = new myAuiFrameChrono(context, event, run, chronoAuiFrame::MODE_STD, false, true, nullptr, nullptr);
    // On the main window's display, as the competitions list opens it: the
    // window fills the display and its panes are laid out and painted.
    advAppFrame* main = advApp::GetApp()->GetMainFrame();
    advApp::GetApp()->ShowFrame(frame, main ? wxDisplay::GetFromWindow(main->GetFrameWindow()) : 0);
    frame->Init();
    // The window as the timekeeper finds it: laid out at its size and
    // painted once (its passage panes' grids have drawn), nothing pending.
    std::vector<wxWindow*> grids;
    // A missing pane or grid is left out; with none at all, the wait below is for pending events
    // alone.
    for (const int passage : {0, -1})
        if (auto* pane = dynamic_cast<chronoPanelPassage*>(frame->GetPanelPassage(passage)); pane && pane->GetGrid())
            grids.push_back(pane->GetGrid()->GetGridWindow());
    // A set, so that one grid painting twice does not count for two.
    std::set<wxObject*> painted;
    // Skip passes the event on to the grid's own paint handler; without it the grid would not
    // draw.
    const auto onPaint = [&painted](wxPaintEvent& paint) {
        painted.insert(paint.GetEventObject());
        paint.Skip();
    };
    for (wxWindow* grid : grids)
        grid->Bind(wxEVT_PAINT, onPaint);
    // The result is not looked at: when the bound passes, the frame is returned all the same.
    PumpUntil([&] { return painted.size() >= grids.size() && !wxTheApp->HasPendingEvents(); }, 10,
              std::chrono::microseconds(100));
    // The handler holds a reference to the local `painted`, so it must be gone before the return.
    // Unbind recognises a functor by its address, hence the named lambda.
    for (wxWindow* grid : grids)
        grid->Unbind(wxEVT_PAINT, onPaint);
    return frame;
}

// Callers take `from` as the message count before typing, so an older message for the same bib
// does not match. `at` is written when the finish is found and left alone otherwise.
bool RaceDayLive::Shows(size_t from, int bib, std::chrono::steady_clock::time_point* at)
{
    const std::vector<std::string> shown = browsers.Received(screen);
    // The closing quote is part of the search text, so bib 1 does not match bib 12.
    const std::string wanted = "\"bib\":\"" + std::to_string(bib) + "\"";
    for (size_t i = from; i < shown.size(); ++i)
        if (shown[i].find("\"<bib_time>\"") != std::string::npos && shown[i].find(wanted) != std::string::npos &&
            shown[i].find("\"passage\":-1") != std::string::npos)
        {
            // A message and its stamp are kept together: stamps read after
            // the messages hold this one's.
            if (at)
                *at = browsers.ReceivedAt(screen)[i];
            return true;
        }
    return false;
}

bool RaceDayLive::Join()
{
    const long port = std::strtol(advXmlDocument::GetAttribute(
                                      advApp::GetApp()->GetXmlDocument()->GetMainNode("websocket"), "port", "0")
                                      .utf8_str(),
                                  nullptr, 10);
    // The servers listen from their own threads: a browser refused before
    // they do opens again.
    const auto join = [&](WsBrowsers::Browser*& browser, int offset, const char* protocol) {
        // The browser is taken by reference, so a reopened one replaces the member; one still
        // connecting is left to finish.
        if (!browser || browsers.IsClosed(browser))
            browser = browsers.Open(static_cast<int>(port) + offset, protocol);
        return browsers.IsConnected(browser);
    };
    return PumpUntil([&] {
        // The screen's result is kept and tested last, so both connections are attempted on each
        // turn. Testing it first would hold back the command browser until the screen had joined.
        const bool shown = join(screen, 6, "lws_broadcast");
        return join(command, 5, "lws_command") && shown;
    });
}

bool RaceDayPumpUntil(const std::function<bool()>& done, int seconds, std::chrono::microseconds pause)
{
    wxEventLoop loop;
    // Makes this loop the active one for the scope and restores the previous one on leaving.
    wxEventLoopActivator active(&loop);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // The loop's wait is in whole milliseconds.
    const int wait = std::max(1, static_cast<int>(pause.count() / 1000));
    // Checked before any event is handled: a condition that already holds returns without running
    // the loop.
    bool held = done();
    bool idle = true;
    bool woken = false;
    while (!held && std::chrono::steady_clock::now() < limit)
    {
        // DispatchTimeout has already dispatched the event that ended the previous wait, so that
        // event counts as handled in this turn and the idle handlers run after it.
        bool handled = woken;
        while (loop.Pending())
        {
            loop.Dispatch();
            handled = true;
        }
        if (wxTheApp->HasPendingEvents())
        {
            wxTheApp->ProcessPendingEvents();
            handled = true;
        }
        // ProcessIdle returns true while a handler asks for more idle time, which keeps it running
        // in turns without events.
        if (handled || idle)
            idle = wxTheApp->ProcessIdle();
        held = done();
        // Between turns the loop waits on its sources, as the program's own
        // loop does: an event posted by a thread ends the wait at once.
        woken = !held && loop.DispatchTimeout(wait) > 0;
    }
    return held;
}

int RaceDayRow(myAuiFrameChrono& frame, const RaceDayImpulse& impulse)
{
    auto* pane = dynamic_cast<chronoPanelPassage*>(frame.GetPanelPassage(impulse.passage));
    const sqlTable* table = pane ? pane->GetTablePassage() : nullptr;
    // The pane shows the newest row first: the row just stored is found at
    // once, not after a walk through the whole run.
    const int time = table ? table->GetIndexColumn("Heure") : -1;
    // `time` is the index of the "Heure" column, not a time. It stays -1 without a pane or table,
    // and the loop then never touches the null table.
    for (int row = 0; time >= 0 && row < table->GetNbRows(); ++row)
        if (table->GetCellInt(time, row, -1) == impulse.time)
            return row;
    return -1;
}

bool RaceDayEditBib(myAuiFrameChrono& frame, const RaceDayImpulse& impulse)
{
    auto* pane = dynamic_cast<chronoPanelPassage*>(frame.GetPanelPassage(impulse.passage));
    const int row = RaceDayRow(frame, impulse);
    // The order of the tests matters: a row of zero or more means the pane and its table were
    // found, so the table can be dereferenced for the present bib text.
    return pane && row >= 0 &&
           pane->EditBib(row, advString::FromInt(impulse.bib), pane->GetTablePassage()->GetCellByName("Dossard", row));
}

bool RaceDayTypeBib(myAuiFrameChrono& frame, const RaceDayImpulse& impulse, RaceDayLive& live,
                    std::chrono::microseconds pause, std::chrono::steady_clock::duration* typingTime,
                    std::chrono::steady_clock::time_point* shown)
{
    // Counted before the bib is typed, so a message arriving during the typing is still looked at.
    const size_t before = live.browsers.Count(live.screen);
    const auto typing = std::chrono::steady_clock::now();
    const bool typed = RaceDayEditBib(frame, impulse);
    if (typingTime)
        *typingTime += std::chrono::steady_clock::now() - typing;
    std::chrono::steady_clock::time_point at;
    // Starts are not waited for. A finish that does not show within 5 s leaves `longest` and
    // `shown` unchanged, and the result still says whether the bib was taken.
    if (typed && impulse.passage == -1 &&
        RaceDayPumpUntil([&] { return live.Shows(before, impulse.bib, &at); }, 5, pause))
    {
        // Measured from before the typing to the screen's own stamp, so the pause of the waiting
        // loop is not counted.
        live.longest =
            std::max<long>(live.longest, std::chrono::duration_cast<std::chrono::milliseconds>(at - typing).count());
        if (shown)
            *shown = at;
    }
    return typed;
}

const char* const kRaceDaySQLite = "<Locale engine=\"sqlite\" db=\"\"/>";

bool RaceDayFolder(const TempFolder& folder, const std::string& extra, const std::string& profile)
{
    // The links are built from the current folder, so the caller must run where the shipped
    // resources are.
    const wxString resources = wxGetCwd();
    // A real directory with links inside it, not a link itself, so that the database file the
    // program creates there stays in the temporary folder.
    wxFileName::Mkdir(folder.File("database"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    // symlink fails on a name that exists, so a folder can be prepared once. It does not check the
    // target: a missing resource still gives a link and no false here.
    for (const char* item :
         {"res", "fr", "navigation", "device", "edition", "database/sqlite", "database/reference.sql"})
        if (symlink((resources + "/" + item).utf8_str(), folder.File(item).utf8_str()) != 0)
            return false;
    FILE* file = std::fopen(folder.File("Tornbek.xml").utf8_str(), "w");
    if (!file)
        return false;
    // The profile and the extra settings go in as they are, so they must be well-formed XML with
    // attribute values already escaped.
    std::fputs(("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<main><database>" + profile + "</database>" + extra +
                "</main>\n")
                   .c_str(),
               file);
    std::fclose(file);
    return true;
}
