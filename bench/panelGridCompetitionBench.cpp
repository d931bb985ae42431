// The competitions list of the program's main window on SQLite, 5,000
// competitions of 3 races (15,000 rows):
// - loading a node (select, list table, grid rows, blocks merged) beside the
//   bare select of the same rows into a table;
// - a repaint of a screen of rows, counting the statements the database
//   receives meanwhile (goal: none) beside the same repaint of a plain grid;
// - a click on a race selecting its whole competition beside the plain
//   grid's own row selection.
// The program runs as itself (its settings, its database made on a folder
// of its own); needs a display (Xvfb).
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include <sqlite3.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>
#include <wx/xml/xml.h>

#include "advAuiManager.h"
#include "advContext.h"
#include "advGrid.h"
#include "advGridTableBase.h"
#include "advPanelNavigationPage.h"
#include "advPrompt.h"
#include "advXmlDocument.h"
#include "myApp.h"
#include "myAuiFrameMain.h"
#include "myBase.h"
#include "myBaseContext.h"
#include "myCompetitionList.h"
#include "myPanelNavigation.h"
#include "panelGridCompetition.h"
#include "sqlSQLite.h"
#include "sqlTable.h"
#include "testTempFolder.h"

namespace
{
// With three races each, the list holds 5000 * 3 = 15000 rows. Fill writes the competitions in
// blocks of 500.
constexpr int kEvents = 5000;
constexpr int kRaces = 3;

// The command line is kept from main, because benchmark::Initialize is called only in OnRun, once
// the program has started.
int g_argc = 0;
char** g_argv = nullptr;
// Raised by CountStatement for each statement SQLite traces; Repaint sets it back to zero before
// its loop.
int g_statements = 0;

// The benchmark functions receive nothing but their State, so OnRun leaves the windows, node,
// table and engine here. They must all be set before the benchmarks run.
panelGridCompetition* g_list = nullptr;
wxXmlNode* g_node = nullptr;
advGrid* g_plain = nullptr;
sqlTable* g_plainTable = nullptr;
sqlSQLite* g_engine = nullptr;

// Total over all iterations of a Repaint, divided by their number when it is reported.
int g_cells = 0;

// Counts the cells drawn (bound last, it runs first and passes the event on).
void CountCell(wxGridEvent& event)
{
    ++g_cells;
    // Without Skip the event would stop here, the handlers bound earlier would not run and the
    // repaint measured would no longer be the real one.
    event.Skip();
}

// The signature is the one sqlite3_trace_v2 asks for. OnRun registers it for SQLITE_TRACE_STMT
// alone, so the type needs no test.
int CountStatement(unsigned /*type*/, void* /*context*/, void* /*statement*/, void* /*text*/)
{
    ++g_statements;
    return 0;
}

// Inserts all the rows in one transaction, which spares SQLite a commit per statement. The first
// failing query returns false before the commit, and OnRun then ends the program with code 1.
bool Fill(sqlEngine* engine)
{
    if (!engine->Begin())
        return false;
    // Blocks start at 1, 501, 1001 and so on up to 4501: ten rounds, each with one insert of 500
    // competitions and one of 1,500 races.
    for (int first = 1; first <= kEvents; first += 500)
    {
        wxString events = "Insert Into Evenement (Code, Nom, Code_activite, Code_saison, Station) Values ";
        wxString races = "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_discipline, Sexe, "
                         "Fichier_transfert) Values ";
        // The second condition cuts the last block short if kEvents is not a multiple of 500.
        for (int e = first; e < first + 500 && e <= kEvents; ++e)
        {
            // The comma goes before every tuple but the first of the block. The station repeats
            // every 40 competitions: 41 gives 'Station 1' again.
            events += wxString::Format("%s(%d, 'Compétition %d', 'ALP', '2024', 'Station %d')", e == first ? "" : ",",
                                       e, e, e % 40);
            // The last column is unique to each race: competition 12, race 3 gives FRA000123. Only
            // the first race of the first competition in the block goes without a comma.
            for (int r = 1; r <= kRaces; ++r)
                races += wxString::Format("%s(%d, %d, 'ALP', 'SL', 'F', 'FRA%05d%d')", e == first && r == 1 ? "" : ",", e,
                                          r, e, r);
        }
        if (!engine->Query(events) || !engine->Query(races))
            return false;
    }
    return engine->Commit();
}

// Reloads the same node on each iteration. The row counter, set beside that of LoadRef, shows
// whether both sides handled the same number of rows.
void LoadOurs(benchmark::State& state)
{
    for (auto _ : state)
        g_list->LoadNode(g_node, true, 0);
    state.counters["rows"] = g_list->GetListTable()->GetNbRows();
}

void LoadRef(benchmark::State& state)
{
    // The text is built before the loop, so only the query and the filling of the table are timed.
    // Codes start at 1, so the condition keeps every competition that Fill inserted.
    const wxString sql = myCompetitionList::SelectSQL("And Ev.Code >= 0 ", wxString(), -1, g_engine->GetKind());
    for (auto _ : state)
        benchmark::DoNotOptimize(g_engine->SelectIntoTable(g_plainTable, sql, true, -1));
    state.counters["rows"] = g_plainTable->GetNbRows();
}

// Shared by both grids, so that the list and the plain one go through exactly the same calls.
void Repaint(benchmark::State& state, advGrid* grid)
{
    // Clears what the loads or the other grid's repaint have counted since the trace was
    // installed.
    g_statements = 0;
    g_cells = 0;
    grid->Bind(GRID_CELL_CONTEXT, &CountCell);
    for (auto _ : state)
    {
        grid->ForceRefreshAll();
        // A refresh only marks the windows as needing paint; Update has the painting done now,
        // inside the timed loop.
        grid->Update();
    }
    // The same event and function as in Bind are needed to find the handler. Left bound, it would
    // be called twice per cell in a later run on the same grid.
    grid->Unbind(GRID_CELL_CONTEXT, &CountCell);
    // A total, not a mean: one statement per repaint would show as 20 after 20 iterations. The
    // cells are given per repaint.
    state.counters["statements"] = g_statements;
    state.counters["cells"] = static_cast<double>(g_cells) / static_cast<double>(state.iterations());
}

void RepaintOurs(benchmark::State& state) { Repaint(state, g_list->GetGrid()); }
void RepaintRef(benchmark::State& state) { Repaint(state, g_plain); }

// A click on a race in the middle of the list, then another.
void Select(benchmark::State& state, advGrid* grid)
{
    // With 15,000 rows the clicks alternate between rows 7500 and 7504. They are more than kRaces
    // apart, so no block of three adjacent rows holds both and the selection has to change each
    // time.
    int row = grid->GetNumberRows() / 2;
    for (auto _ : state)
    {
        // With false the new selection replaces the old one instead of adding to it, so the work
        // does not grow with the iterations.
        grid->SelectRow(row, false);
        row = row == grid->GetNumberRows() / 2 ? row + 4 : grid->GetNumberRows() / 2;
    }
    state.counters["selected"] = static_cast<double>(grid->GetSelectedRowArray().size());
}

void SelectOurs(benchmark::State& state) { Select(state, g_list->GetGrid()); }
void SelectRef(benchmark::State& state) { Select(state, g_plain); }

// Prints the usual console report and keeps the figures that OnRun needs for its summary.
struct Collector : benchmark::ConsoleReporter
{
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
            {
                // The function name leaves out suffixes such as the iteration count, so the key is
                // the registered "CompetitionLoad/ours". The time is in the unit of the run, here
                // milliseconds.
                times[r.run_name.function_name] = r.GetAdjustedRealTime();
                const auto found = r.counters.find("statements");
                if (found != r.counters.end())
                    statements[r.run_name.function_name] = found->second.value;
            }
    }
    std::map<std::string, double> times;
    std::map<std::string, double> statements;
};

class BenchApp : public myApp
{
public:
    bool OnInit() override
    {
        // SetActiveTarget hands back the former target, which the caller must delete. Logging to
        // stderr also avoids message boxes that would wait for a click.
        delete wxLog::SetActiveTarget(new wxLogStderr);
        return myApp::OnInit();
    }
    // Takes the place of the event loop: the whole measure runs here and the result is the exit
    // code. Window events are handled only where the code yields or updates.
    int OnRun() override
    {
        myAuiFrameMain* frame = GetFrameMain();
        g_engine = dynamic_cast<sqlSQLite*>(GetContext()->GetLocalEngine());
        if (!frame || !g_engine || !Fill(g_engine))
        {
            std::printf("the program's database could not be filled\n");
            return 1;
        }
        advPanelNavigationPageAccordion* page = frame->GetNavigationPanel()->GetCompetitionPage();
        wxXmlNode* root = page && !page->GetDocuments().empty() ? page->GetDocuments()[0]->GetRoot() : nullptr;
        // The first node matching the path is the one loaded; g_node stays null when there is
        // none.
        std::unique_ptr<advXmlArrayNode> items(advXmlDocument::GetNodesFrom(root, "item/item"));
        g_node = items && !items->empty() ? (*items)[0] : nullptr;
        g_list = frame->ShowNodeList(g_node, 0);
        if (!g_list)
            return 1;
        // The plain grid beside it: the same rows, no handlers of the list.
        g_plainTable = GetContext()->GetLocalBase()->CreateTableCompetition();
        g_plain = new advGrid(advContext().SetParent(frame));
        frame->GetManager()->AddPane(g_plain, wxAuiPaneInfo().Name("plain").Right().BestSize(600, 600));
        frame->GetManager()->Update();
        // The same select as in LoadRef. That benchmark later refills this table while the grid
        // shows it, with the same rows.
        g_engine->SelectIntoTable(
            g_plainTable, myCompetitionList::SelectSQL("And Ev.Code >= 0 ", wxString(), -1, g_engine->GetKind()), true,
            -1);
        g_plain->SetSelectionMode(wxGrid::wxGridSelectRows);
        g_plain->SetTable(g_plainTable, panelGridCompetition::GetColumnList(wxString()));
        // The windows mapped and painted once before anything is measured.
        for (int i = 0; i < 100 && !g_list->GetGrid()->IsShownOnScreen(); ++i)
        {
            // Waits at most 100 times 10 ms, about a second, for the grid to appear, then goes on
            // in any case.
            wxYield();
            wxMilliSleep(10);
        }
        for (int i = 0; i < 20; ++i)
        {
            wxYield();
            wxMilliSleep(5);
        }
        // Installed after the filling and first paints, so that their statements are not counted.
        sqlite3_trace_v2(g_engine->GetHandle(), SQLITE_TRACE_STMT, CountStatement, nullptr);

        using benchmark::kMillisecond;
        // With a fixed iteration count the library does not run trial rounds to choose one, so the
        // counters cover exactly the iterations given here.
        benchmark::RegisterBenchmark("CompetitionLoad/ours", LoadOurs)->Unit(kMillisecond)->Iterations(5)->UseRealTime();
        benchmark::RegisterBenchmark("CompetitionLoad/ref", LoadRef)->Unit(kMillisecond)->Iterations(5)->UseRealTime();
        benchmark::RegisterBenchmark("CompetitionRepaint/ours", RepaintOurs)->Unit(kMillisecond)->Iterations(20)->UseRealTime();
        benchmark::RegisterBenchmark("CompetitionRepaint/ref", RepaintRef)->Unit(kMillisecond)->Iterations(20)->UseRealTime();
        benchmark::RegisterBenchmark("CompetitionSelect/ours", SelectOurs)->Unit(kMillisecond)->Iterations(50)->UseRealTime();
        benchmark::RegisterBenchmark("CompetitionSelect/ref", SelectRef)->Unit(kMillisecond)->Iterations(50)->UseRealTime();
        benchmark::Initialize(&g_argc, g_argv);
        Collector collector;
        benchmark::RunSpecifiedBenchmarks(&collector);
        benchmark::Shutdown();
        // An empty mask with no callback ends the tracing before the windows and the database are
        // closed.
        sqlite3_trace_v2(g_engine->GetHandle(), 0, nullptr, nullptr);

        // Indexing the map yields 0 for a benchmark that did not run, for instance one left out by
        // a filter; hence the test before the division.
        auto& t = collector.times;
        std::printf("\nCompetitions list of %d rows:\n", kEvents * kRaces);
        std::printf("  load and merge        %7.1f ms (goal <= 1000 ms: %s), bare select %.1f ms, ratio %.2fx\n",
                    t["CompetitionLoad/ours"], t["CompetitionLoad/ours"] <= 1000 ? "met" : "NOT MET",
                    t["CompetitionLoad/ref"],
                    t["CompetitionLoad/ref"] > 0 ? t["CompetitionLoad/ours"] / t["CompetitionLoad/ref"] : 0.0);
        const double statements = collector.statements["CompetitionRepaint/ours"];
        std::printf("  repaint of a screen   %7.1f ms, %.0f statements (goal 0: %s), plain grid %.1f ms\n",
                    t["CompetitionRepaint/ours"], statements, statements == 0 ? "met" : "NOT MET",
                    t["CompetitionRepaint/ref"]);
        std::printf("  range select          %7.2f ms (goal <= 50 ms: %s), plain grid %.2f ms\n",
                    t["CompetitionSelect/ours"], t["CompetitionSelect/ours"] <= 50 ? "met" : "NOT MET",
                    t["CompetitionSelect/ref"]);
        // Order matters: the pane leaves the manager, the grid lets go of its table, and only then
        // are the window and the table destroyed.
        static_cast<wxAuiManager*>(frame->GetManager())->DetachPane(g_plain);
        g_plain->GetTableBase()->SetTable(nullptr, wxString());
        g_plain->Destroy();
        delete g_plainTable;
        frame->Close(true);
        return 0;
    }
};

wxAppConsole* CreateApp()
{
    return new BenchApp;
}

// A program folder: the program's resources and the shipped settings.
void MakeFolder(const TempFolder& folder, const wxString& resources)
{
    // A real folder, not a link: the database made by the program lands here, while its scripts
    // below are linked one by one.
    wxFileName::Mkdir(folder.File("database"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    for (const char* item : {"res", "fr", "navigation", "database/sqlite", "database/reference.sql"})
        if (symlink((resources + "/" + item).utf8_str(), folder.File(item).utf8_str()) != 0)
            std::fprintf(stderr, "cannot link %s\n", item);
    // The settings are the program's to write: a copy.
    wxCopyFile(resources + "/Tornbek.xml", folder.File("Tornbek.xml"));
}
} // namespace

// A missing display is not a failure: the reason is printed and the exit code is 0.
int main(int argc, char** argv)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
    {
        std::printf("DISPLAY is not set: the competitions list is not measured (run under Xvfb)\n");
        return 0;
    }
    g_argc = argc;
    g_argv = argv;
    TempFolder folder("rt-bench-list");
    // The current directory must hold the program's resources, since the links and the copy start
    // from it.
    MakeFolder(folder, wxGetCwd());
    // Set before myApp::Main, so that the variable is in place when the program starts.
    setenv("RACETIMING_DATA", folder.path.utf8_str(), 1);
    wxApp::SetInitializerFunction(CreateApp);
    // wxWidgets sees the program name only; the benchmark options, which its own parser would not
    // know, go through g_argv.
    char* arguments[] = {argv[0], nullptr};
    return myApp::Main(1, arguments);
}
