// The competitor window opened on an event of 2,000 competitors (SQLite):
// the window made, the event loaded into its own base, its panes built and
// laid out (goal: at most 1 s), beside the bare load of the same competitor
// rows into a table; and the registration grid's decoration of every cell
// (goal: 5 microseconds a cell). Needs a display (Xvfb).
#include <chrono>
#include <memory>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/filefn.h>

#include "advContext.h"
#include "advGridRenderer.h"
#include "panelConcurrent.h"
#include "benchGui.h"
#include "myAuiFrameConcurrent.h"
#include "myBase.h"
#include "myLibraries.h"
#include "sqlSQLite.h"
#include "sqlTable.h"
#include "testTempFolder.h"

namespace concurrentWindowBench
{
// The benchmark names carry 2000 as text, so a change here must be matched in the names and in
// main.
constexpr int kCompetitors = 2000;

// Any early return in the constructor leaves ready false and may leave engine or base null, so the
// benchmarks test ready before they touch either. Members go in reverse order: base, then the
// engine it points to, then the folder holding the file.
struct Fixture
{
    Fixture()
    {
        myLibraries::Install({"sql_table", "lua_graphics", "adv_template", "lua_template", "adv_gui", "adv_window",
                              "adv_grid", "adv_complete", "adv_pick", "adv_message", "lua_wnd", "adv_template_wnd",
                              "appgui", "appgui_filters"});
        const wxString path = folder.path + "/bench.db";
        myBase::SetDataFolder(wxGetCwd());
        if (!myBase::CreateDatabaseFile(path))
            return;
        engine = std::make_unique<sqlSQLite>("Base SQLite-" + path, false);
        // One transaction holds the inserts that follow. Without it SQLite would commit each of
        // the 2,000 rows by itself and the preparation would take far longer.
        if (!engine->Connect(wxString(), path, wxString(), wxString(), 0, wxString()) || !engine->Begin())
            return;
        bool ok = engine->Query("Insert Into Evenement (Code, Code_activite, Code_entite, Code_saison) Values "
                                "(1, 'ALP', 'FFS', '2025')") &&
                  engine->Query("Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, "
                                "Code_saison, Code_discipline) Values (1, 1, 'ALP', 'FFS', '2025', 'SL')");
        // The loop stops at the first failed insert. Competitor 1999, for example, becomes C1999
        // with bib 2000, sex M, year 2004 (1999 % 15 is 4), Club 39 and 199.5 points.
        for (int i = 0; ok && i < kCompetitors; ++i)
            ok = engine->Query(wxString::Format("Insert Into Resultat (Code_evenement, Code_coureur, Dossard, Nom, "
                                                "Prenom, Sexe, An, Club, Point) Values (1, 'C%04d', %d, 'NOM%04d', "
                                                "'Prenom', '%s', %d, 'Club %d', %d.5)",
                                                i, i + 1, i, i % 2 ? "M" : "F", 2000 + i % 15, i % 40, i % 300));
        ready = ok && engine->Commit();
        // Made after the commit, so the base is built on a database that already holds the event.
        base = std::make_unique<myBase>(engine.get());
    }

    TempFolder folder;
    std::unique_ptr<sqlSQLite> engine;
    std::unique_ptr<myBase> base;
    bool ready = false;
};

Fixture& Get()
{
    // Built on the first call and not at program load, so the database is prepared only once a
    // benchmark asks for it, and then shared.
    static Fixture fixture;
    return fixture;
}

void OpenWindow2000_ours(benchmark::State& state)
{
    Fixture& fixture = Get();
    if (!fixture.ready)
    {
        state.SkipWithError("no database");
        return;
    }
    for (auto _ : state)
    {
        auto* frame = new myAuiFrameConcurrent(advContext().SetLabel("Gestion des Concurrents"));
        frame->SetSize(1200, 900);
        if (!frame->Create(1, fixture.base.get()))
            state.SkipWithError("not created");
        frame->Show();
        // Update draws the invalidated area at once, which brings the first painting into the
        // timed part instead of leaving it to a later event loop.
        frame->Update();
        state.PauseTiming();
        frame->Destroy();
        // Destroy only queues a top-level window for deletion; the idle pass deletes it. Both stay
        // outside the clock, and without the pass the closed windows would pile up over the
        // iterations.
        wxTheApp->ProcessIdle();
        state.ResumeTiming();
    }
}

void OpenWindow2000_ref(benchmark::State& state)
{
    Fixture& fixture = Get();
    if (!fixture.ready)
    {
        state.SkipWithError("no database");
        return;
    }
    for (auto _ : state)
    {
        // SelectTable hands over a table the caller frees, so this side's time includes releasing
        // the rows as well as loading them.
        std::unique_ptr<sqlTable> rows(fixture.engine->SelectTable("Select * From Resultat Where Code_evenement = 1"));
        benchmark::DoNotOptimize(rows.get());
    }
}

// The registration grid's decoration: the cell context of every cell of
// the 2,000 rows made and decorated as drawing asks for it (goal: at most
// 5 microseconds a cell).
void CellContext2000(benchmark::State& state)
{
    Fixture& fixture = Get();
    if (!fixture.ready)
    {
        state.SkipWithError("no database");
        return;
    }
    auto* frame = new myAuiFrameConcurrent(advContext().SetLabel("Gestion des Concurrents"));
    frame->SetSize(1200, 900);
    if (!frame->Create(1, fixture.base.get()))
        state.SkipWithError("not created");
    advGridConcurrent* grid = frame->GetPanelGrid() ? frame->GetPanelGrid()->GetGrid() : nullptr;
    if (!grid)
    {
        frame->Destroy();
        state.SkipWithError("no grid");
        return;
    }
    const int rows = grid->GetNumberRows(), cols = grid->GetNumberCols();
    // The call returns a counted reference, given back by DecRef below. The attribute of cell (0,
    // 0) serves for every cell, so fetching attributes is not part of the measure.
    wxGridCellAttr* attr = grid->GetOrCreateCellAttr(0, 0);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        for (int row = 0; row < rows; ++row)
            for (int col = 0; col < cols; ++col)
                benchmark::DoNotOptimize(SendCellContext(grid, row, col, attr, false));
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    attr->DecRef();
    state.counters["cells"] = static_cast<double>(rows) * cols;
    // The time per cell divides the whole loop by iterations x rows x columns: 10 iterations over
    // 2,000 rows of 20 columns in 800,000 microseconds give 2.
    state.counters["cell_us"] = us / (static_cast<double>(state.iterations()) * rows * cols);
    state.counters["goal_us"] = 5;
    frame->Destroy();
    wxTheApp->ProcessIdle();
}

BENCHMARK(CellContext2000)->Name("CellContext2000/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(OpenWindow2000_ref)->Name("OpenWindow2000/ref")->Unit(benchmark::kMillisecond);
BENCHMARK(OpenWindow2000_ours)->Name("OpenWindow2000/ours")->Unit(benchmark::kMillisecond);
} // namespace concurrentWindowBench

int main(int argc, char** argv)
{
    using benchGui::Line;
    using benchGui::Ms;
    // Ms finds its result by the registered name, so this text must stay equal to the one given to
    // BENCHMARK.
    return benchGui::Main(argc, argv, "Competitor window",
                          [] { Line("OpenWindow2000: ours in ms / 1000 ms", Ms("OpenWindow2000/ours"), 1000, 1); });
}
