// The registration list page of the competitor window on an event of 2,000
// registrations (SQLite), in a shown window. Needs a display (Xvfb).
// Ratios are those of the medians of five rounds.
// - ReloadConcurrents2000: the page's reload (the registrations read again,
//   sorted on the grid's sorting column, the view rebuilt, the same
//   competitor selected again) beside one bare prepared select of the same
//   rows into vectors of texts sorted by the same key with std::sort.
//   Goal: at most 2x and at most 300 ms.
// - DeleteConcurrents500: 500 selected registrations deleted through the page
//   (question answered yes, rights, every registration table in one
//   transaction, journal, list), each run on a fresh copy of the file,
//   beside bare prepared deletes of the same codes from the same tables in
//   one transaction. Goal: at most 1 s.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <wx/app.h>

#include "advContext.h"
#include "advPrompt.h"
#include "benchDatabaseFile.h"
#include "benchFixture.h"
#include "benchGui.h"
#include "myAuiFrameConcurrent.h"
#include "myBase.h"
#include "myLibraries.h"
#include "panelConcurrent.h"
#include "sqlTable.h"

namespace concurrentReloadBench
{
// Also the modulus of the names, which are distinct only while this number shares no factor with
// 7919.
constexpr int kRegistrations = 2000;
// Must divide kRegistrations evenly, since the loops step by the quotient. Here the step is 4 and
// rows 0 to 1996 make exactly 500; with 300 the step would be 6 and 334 rows would be taken.
constexpr int kDeleted = 500;
// The tables a registration's code lives in.
const char* const kTables[] = {"Resultat",        "Resultat_Adresse",  "Resultat_Manche", "Resultat_Saut",
                               "Resultat_Qualif", "Resultat_Notation", "Resultat_Duel",   "Resultat_Parallele"};

// Names in an order other than the codes', so that the sort has work.
std::string Name(int n)
{
    // 7919 and 2000 share no factor, so the 2,000 names are all different: n = 1 gives NOM1919, n
    // = 2 gives NOM1838. The four fixed digits make the text order the same as the numeric order.
    char text[16];
    std::snprintf(text, sizeof text, "NOM%04d", (n * 7919) % kRegistrations);
    return text;
}

// Codes run from C10000 to C11999, all of the same width. The inserts, the lookup of the current
// competitor and the bare deletes use this function, so they agree on the codes.
std::string Code(int n)
{
    char text[16];
    std::snprintf(text, sizeof text, "C%05d", 10000 + n);
    return text;
}

// Inserts one event, one race, then a registration and an address row per competitor, 4,002
// statements in all. The other tables of kTables get no row here, so deletes there match nothing
// but still have to search.
std::vector<std::string> Statements()
{
    std::vector<std::string> sql = {
        "Insert Into Evenement (Code, Code_activite, Code_entite, Code_saison) Values (1, 'ALP', 'FFS', '2027')",
        "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Code_saison, "
        "Code_discipline) Values (1, 1, 'ALP', 'FFS', '2027', 'SL')"};
    for (int n = 0; n < kRegistrations; ++n)
    {
        // The values repeat with different periods: n = 301 gives bib 302, sex M, year 2001, Club
        // 21 and 1.5 points.
        sql.push_back("Insert Into Resultat (Code_evenement, Code_coureur, Dossard, Nom, Prenom, Sexe, An, Club, "
                      "Point) Values (1, '" +
                      Code(n) + "', " + std::to_string(n + 1) + ", '" + Name(n) + "', 'Prenom', '" +
                      (n % 2 ? "M" : "F") + "', " + std::to_string(2000 + n % 15) + ", 'Club " +
                      std::to_string(n % 40) + "', " + std::to_string(n % 300) + ".5)");
        sql.push_back("Insert Into Resultat_Adresse (Code_evenement, Code_coureur) Values (1, '" + Code(n) + "')");
    }
    return sql;
}

class Event : public benchDatabase
{
public:
    static Event* Get() { return benchFixture::Once<Event>(); }
    Event() : benchDatabase("concurrent_reload", Statements())
    {
        myLibraries::Install({"sql_table", "lua_graphics", "adv_template", "lua_template", "adv_gui", "adv_window",
                              "adv_grid", "adv_complete", "adv_pick", "adv_message", "lua_wnd", "adv_template_wnd",
                              "appgui", "appgui_filters"});
        // Stays null when the database has no engine, as myBase is built on it.
        if (engine)
            base = std::make_unique<myBase>(engine.get());
    }
    // Uses the engine of the base class; as a member of the derived class it is destroyed before
    // that engine.
    std::unique_ptr<myBase> base;
};

// Yes to every question, OK to every message.
class YesPrompt : public advPrompt
{
public:
    // Answers yes when the style has the yes/no buttons and OK otherwise, so the deletion's
    // question does not wait for a user.
    int Message(const wxString&, const wxString&, long style) override { return (style & wxYES_NO) ? wxYES : wxOK; }
    int Choice(const wxString&, const wxString&, const wxArrayString&, int initial) override { return initial; }
};

// The competitor window opened on event 1 of `base`, shown and laid out.
myAuiFrameConcurrent* OpenWindow(const myBase* base)
{
    // The frame is released through Destroy rather than delete. The caller gets a shown window to
    // close with CloseWindow, or null when the creation failed, in which case the frame is already
    // destroyed.
    auto* frame = new myAuiFrameConcurrent(advContext().SetLabel("Gestion des Concurrents"));
    frame->SetSize(1200, 900);
    if (!frame->Create(1, base))
    {
        frame->Destroy();
        return nullptr;
    }
    // Painting and the events queued by the opening are handled here, so that they do not fall
    // into the caller's measured time.
    frame->Show();
    frame->Update();
    wxTheApp->ProcessPendingEvents();
    return frame;
}

void CloseWindow(myAuiFrameConcurrent* frame)
{
    // wxWidgets defers the deletion of a top-level window. Running the pending events and the idle
    // step lets it happen now, while the database objects behind the window still exist.
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
}

// Opens the window once, sorts by name and selects a competitor, then times repeated reloads of
// the same page. The state is checked after the loop, so the checks cost nothing in the measure.
void ReloadConcurrents2000_ours(benchmark::State& state)
{
    Event* event = benchReady(state, Event::Get());
    if (!event)
        return;
    myAuiFrameConcurrent* frame = OpenWindow(event->base.get());
    panelConcurrentGrid* page = frame ? frame->GetPanelGrid() : nullptr;
    advGridConcurrent* grid = page ? page->GetGrid() : nullptr;
    const int nom = grid ? grid->GetColIndex("Nom") : -1;
    // A missing frame, page or grid leaves nom at -1, and the test stops there before using the
    // grid. A wrong row count or a refused sort also ends the benchmark, since its time would
    // describe another job.
    if (nom < 0 || grid->GetNumberRows() != kRegistrations || !grid->SortColumn(nom))
    {
        state.SkipWithError("no registration grid");
        if (frame)
            CloseWindow(frame);
        return;
    }
    // A competitor in the middle of the list is current.
    const int row = grid->GetTable()->GetIndexRowByName("Code_coureur", Code(kRegistrations / 2));
    // Both the grid's selection and the page's current row are set, so the reload has a competitor
    // to find again: Code(1000), that is C11000.
    grid->SelectRowOnce(row, false, true);
    page->SelectRow(row);
    for (auto _ : state)
    {
        // Only the reload is timed; the events it queued are run with the timer paused, so they do
        // not pile up from one iteration to the next.
        page->ReloadConcurrents();
        state.PauseTiming();
        wxTheApp->ProcessPendingEvents();
        state.ResumeTiming();
    }
    // The current competitor is checked by code and not by row number, because what must survive
    // the reload is the person selected.
    const sqlTable* shown = grid->GetTable();
    if (grid->GetNumberRows() != kRegistrations || page->GetCurrentRow() < 0 ||
        shown->GetCellByName("Code_coureur", page->GetCurrentRow()) != Code(kRegistrations / 2) ||
        shown->GetCellByName("Nom", 0) > shown->GetCellByName("Nom", kRegistrations - 1))
        state.SkipWithError("the reload lost the order or the current competitor");
    CloseWindow(frame);
}

void ReloadConcurrents2000_ref(benchmark::State& state)
{
    Event* event = benchReady(state, Event::Get());
    if (!event)
        return;
    sqlite3* db = nullptr;
    sqlite3_stmt* select = nullptr;
    // The prepare runs only if the open succeeded. The handle is closed in both cases, since
    // SQLite may return one even when the open fails, and closing a null one does nothing.
    if (sqlite3_open_v2(event->file.path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "Select * From Resultat Where Code_evenement = ?", -1, &select, nullptr) != SQLITE_OK)
    {
        state.SkipWithError("no bare select");
        sqlite3_close(db);
        return;
    }
    // The select takes all the columns, so the place of the sort key is looked up by name instead
    // of being assumed.
    int nom = -1;
    for (int c = 0; c < sqlite3_column_count(select); ++c)
        if (std::string(sqlite3_column_name(select, c)) == "Nom")
            nom = c;
    size_t rows = 0;
    for (auto _ : state)
    {
        // Declared inside the loop, so that allocating, filling and freeing the rows count in the
        // reference time.
        std::vector<std::vector<std::string>> table;
        sqlite3_bind_int(select, 1, 1);
        const int columns = sqlite3_column_count(select);
        while (sqlite3_step(select) == SQLITE_ROW)
        {
            // A NULL column leaves its text empty. Taking the byte count from SQLite avoids
            // measuring the length again.
            std::vector<std::string> row(columns);
            for (int c = 0; c < columns; ++c)
                if (const unsigned char* text = sqlite3_column_text(select, c))
                    row[c].assign(reinterpret_cast<const char*>(text), sqlite3_column_bytes(select, c));
            table.push_back(std::move(row));
        }
        // Ends the finished read so that the statement can be bound and run again by the next
        // iteration.
        sqlite3_reset(select);
        std::sort(table.begin(), table.end(), [nom](const auto& a, const auto& b) { return a[nom] < b[nom]; });
        rows = table.size();
        benchmark::DoNotOptimize(table.data());
    }
    // The statement goes first: sqlite3_close refuses to close a connection that still has an
    // unfinalized statement.
    sqlite3_finalize(select);
    sqlite3_close(db);
    if (rows != kRegistrations)
        state.SkipWithError("rows missing");
}

void DeleteConcurrents500_ours(benchmark::State& state)
{
    Event* event = benchReady(state, Event::Get());
    if (!event)
        return;
    // Declared before the scope that uses it, so the prompt is still alive when the scope ends and
    // stops answering with it.
    YesPrompt prompt;
    advPrompt::Hook::Scope answering(&prompt);
    for (auto _ : state)
    {
        // A deletion uses up its rows, so each iteration needs its own copy of the file. The base
        // is declared after the copy and is therefore destroyed before the copy's engine.
        benchDatabaseCopy copy(event->file.path, true, ".delete");
        myBase base(copy.engine.get());
        myAuiFrameConcurrent* frame = copy.ready ? OpenWindow(&base) : nullptr;
        advGridConcurrent* grid = frame ? frame->GetPanelGrid()->GetGrid() : nullptr;
        if (!grid || grid->GetNumberRows() != kRegistrations)
        {
            state.SkipWithError("no registration grid");
            if (frame)
                CloseWindow(frame);
            return;
        }
        // One row in four.
        grid->ClearSelection();
        // Selects rows 0, 4, 8 up to 1996, which makes 500.
        for (int row = 0; row < kRegistrations; row += kRegistrations / kDeleted)
            grid->SelectRowOnce(row, true, true);

        // The clock surrounds the deletion alone; the copy of the file, the opening of the window
        // and the selection stay out. The time set here is used because the benchmark is
        // registered with UseManualTime.
        const auto start = std::chrono::steady_clock::now();
        const bool done = frame->GetPanelGrid()->DeleteConcurrents();
        state.SetIterationTime(benchSecondsSince(start));

        // Counts in the database, not in the grid: 1,500 rows must remain. The default of -1
        // cannot pass for that number.
        const int left = copy.engine->SelectInt("Select Count(*) From Resultat", -1);
        // The window is closed before the test that may return, so that it never outlives the
        // local base and copy it was opened on.
        CloseWindow(frame);
        if (!done || left != kRegistrations - kDeleted)
        {
            state.SkipWithError("the registrations were not deleted");
            return;
        }
    }
}

// Runs 8 x 500 = 4,000 deletes through eight prepared statements in a single transaction. Once a
// step fails, ok turns the later ones off, while each statement is still finalized and the
// connection still closed.
void DeleteConcurrents500_ref(benchmark::State& state)
{
    Event* event = benchReady(state, Event::Get());
    if (!event)
        return;
    for (auto _ : state)
    {
        benchDatabaseCopy copy(event->file.path, false, ".delete_ref");
        sqlite3* db = nullptr;
        bool ok = sqlite3_open(copy.path.c_str(), &db) == SQLITE_OK;
        const auto start = std::chrono::steady_clock::now();
        ok = ok && sqlite3_exec(db, "Begin", nullptr, nullptr, nullptr) == SQLITE_OK;
        for (const char* table : kTables)
        {
            sqlite3_stmt* remove = nullptr;
            const std::string sql =
                std::string("Delete From ") + table + " Where Code_evenement = 1 And Code_coureur = ?";
            ok = ok && sqlite3_prepare_v2(db, sql.c_str(), -1, &remove, nullptr) == SQLITE_OK;
            // Takes the codes C10000, C10004 and so on. A delete that matches no row also ends
            // with SQLITE_DONE, so the tables left empty are no error.
            for (int n = 0; ok && n < kRegistrations; n += kRegistrations / kDeleted)
            {
                const std::string code = Code(n);
                sqlite3_bind_text(remove, 1, code.c_str(), -1, SQLITE_TRANSIENT);
                ok = sqlite3_step(remove) == SQLITE_DONE;
                // A statement must be reset before the next code can be bound to it.
                sqlite3_reset(remove);
            }
            sqlite3_finalize(remove);
        }
        // The commit belongs to the measured time, as that is where the changes become durable.
        ok = ok && sqlite3_exec(db, "Commit", nullptr, nullptr, nullptr) == SQLITE_OK;
        state.SetIterationTime(benchSecondsSince(start));
        // Closed before the copy goes out of scope; a transaction left open by a failed step is
        // rolled back by the close.
        sqlite3_close(db);
        if (!ok)
        {
            state.SkipWithError("bare delete failed");
            return;
        }
    }
}

// Five rounds each, reported with their median and their fastest round.
double Fastest(const std::vector<double>& times)
{
    // The empty case is tested first because min_element would then return the end iterator, which
    // must not be read.
    return times.empty() ? 0 : *std::min_element(times.begin(), times.end());
}
void Rounds(benchmark::internal::Benchmark* b)
{
    // Adds the minimum to the mean, median and deviation that the library computes by itself over
    // the repetitions.
    b->Repetitions(5)->ComputeStatistics("min", Fastest)->Unit(benchmark::kMillisecond);
}

BENCHMARK(ReloadConcurrents2000_ref)->Name("ReloadConcurrents2000/ref")->Apply(Rounds);
BENCHMARK(ReloadConcurrents2000_ours)->Name("ReloadConcurrents2000/ours")->Apply(Rounds);
// The iteration count is fixed because each one copies the database: two per round and five rounds
// make ten copies. Otherwise the library would choose a count from the measured time.
BENCHMARK(DeleteConcurrents500_ref)->Name("DeleteConcurrents500/ref")->UseManualTime()->Iterations(2)->Apply(Rounds);
BENCHMARK(DeleteConcurrents500_ours)->Name("DeleteConcurrents500/ours")->UseManualTime()->Iterations(2)->Apply(Rounds);
} // namespace concurrentReloadBench

int main(int argc, char** argv)
{
    using benchGui::Line;
    using benchGui::Ms;
    // The report finds its times by the registered names, so a benchmark renamed above must be
    // renamed here too.
    return benchGui::Main(argc, argv, "Registration list", [] {
        Line("ReloadConcurrents2000: ours / ref", Ms("ReloadConcurrents2000/ours"), Ms("ReloadConcurrents2000/ref"),
             2.0);
        // An absolute goal written as a ratio: the time is divided by 300 and compared with 1, so
        // 240 ms gives 0.8.
        Line("ReloadConcurrents2000: ours in ms / 300 ms", Ms("ReloadConcurrents2000/ours"), 300, 1);
        // Printed without a limit, because the goal for the deletion is in milliseconds; the test
        // avoids dividing by a zero time.
        if (Ms("DeleteConcurrents500/ref") > 0)
            std::printf("  %-44s %7.2fx\n", "DeleteConcurrents500: ours / ref",
                        Ms("DeleteConcurrents500/ours") / Ms("DeleteConcurrents500/ref"));
        Line("DeleteConcurrents500: ours in ms / 1000 ms", Ms("DeleteConcurrents500/ours"), 1000, 1);
    });
}
