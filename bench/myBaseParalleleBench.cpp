// A full redraw of a parallel board of 64 competitors on SQLite: for every
// heat of the six rounds and the small final, both courses' bib and identity
// in both runs (the pairing, which asks the winners of the round before) and
// both courses' run times, through the heat accessors, after the heat reads
// were cleared as a board does after another station's write.
// Goals: below 100 ms; at most one heat read per heat (the counter
// "reads_per_heat").

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <benchmark/benchmark.h>

#include "benchDatabaseFile.h"
#include "benchFixture.h"
#include "myBase.h"
#include "myParallelBoard.h"
#include "sqlChrono.h"
#include "sqlSQLite.h"

namespace paralleleBench
{
constexpr int kCompetitors = 64;
constexpr int kRounds = 6;

// The event: 64 competitors by start rank, every heat of the knock-out
// stored and decided (the left course faster), mode 5.
std::vector<std::string> EventStatements()
{
    std::vector<std::string> sql = {
        "Insert Into Evenement (Code, Nom, Code_activite) Values (1, 'Parallele', 'ALP')",
        "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Code_saison, "
        "Code_discipline, Nombre_de_manche) Values (1, 1, 'ALP', 'KVB', '2022', 'KOSYSTEM', 1)"};
    std::string results = "Insert Into Resultat (Code_evenement, Code_coureur, Dossard, Rang, Nom, Prenom) Values ";
    for (int c = 1; c <= kCompetitors; ++c)
        results += std::string(c > 1 ? "," : "") + "(1, 'C" + std::to_string(c) + "', " + std::to_string(c) + ", " +
                   std::to_string(c) + ", 'NOM" + std::to_string(c) + "', 'P')";
    sql.push_back(results);
    // Round 1 by seeds; later rounds: the winners (the better seed) meet.
    std::vector<int> alive;
    for (int p = 1; p <= kCompetitors; ++p)
        alive.push_back(myBase::GetSeedParallele(p, kRounds));
    std::vector<int> losers;
    for (int round = 1; round <= kRounds; ++round)
    {
        std::vector<int> next;
        for (size_t h = 0; h + 1 < alive.size(); h += 2)
        {
            const int a = std::min(alive[h], alive[h + 1]);
            const int b = std::max(alive[h], alive[h + 1]);
            const int heat = static_cast<int>(h / 2 + 1);
            for (const auto& [seq, seed, time] : {std::tuple{76, a, 25000}, std::tuple{82, b, 26000}})
                sql.push_back("Insert Into Resultat_Parallele (Code_evenement, Code_tour, Code_niveau, "
                              "Code_sequence, Code_coureur, Info, Tps1, Tps1_chrono, Passage1) Values (1, " +
                              std::to_string(round) + ", " + std::to_string(heat) + ", " + std::to_string(seq) +
                              ", 'C" + std::to_string(seed) + "', '" + std::to_string(seed) + "', 0, " +
                              std::to_string(time) + ", 1)");
            next.push_back(a);
            if (round == kRounds - 1)
                losers.push_back(b);
        }
        if (round == kRounds)
            for (const auto& [seq, seed, time] : {std::tuple{76, losers[0], 25000}, std::tuple{82, losers[1], 26000}})
                sql.push_back("Insert Into Resultat_Parallele (Code_evenement, Code_tour, Code_niveau, "
                              "Code_sequence, Code_coureur, Info, Tps1, Tps1_chrono, Passage1) Values (1, " +
                              std::to_string(round) + ", 2, " + std::to_string(seq) + ", 'C" + std::to_string(seed) +
                              "', '" + std::to_string(seed) + "', 0, " + std::to_string(time) + ", 1)");
        alive = next;
    }
    return sql;
}

class EventFile : public benchDatabaseFile
{
public:
    static EventFile* Get() { return benchFixture::Once<EventFile>(); }
    EventFile() : benchDatabaseFile("parallele", EventStatements()) {}
};

// The event's database opened; null after the state was told why.
std::unique_ptr<sqlSQLite> OpenEvent(benchmark::State& state)
{
    EventFile* file = EventFile::Get();
    if (!file)
    {
        state.SkipWithError("the event could not be prepared");
        return nullptr;
    }
    auto engine = std::make_unique<sqlSQLite>("Base SQLite-bench", false);
    if (!engine->Connect(wxString(), wxString::FromUTF8(file->path), wxString(), wxString(), 0, wxString()))
    {
        state.SkipWithError("cannot open the database");
        return nullptr;
    }
    return engine;
}

void Redraw(benchmark::State& state)
{
    const std::unique_ptr<sqlSQLite> opened = OpenEvent(state);
    if (!opened)
        return;
    sqlSQLite& engine = *opened;
    myBase base(&engine);
    base.LoadEvenementData(1, 1, 1);
    int heats = 0;
    int reads = 0;
    size_t cells = 0;
    for (auto _ : state)
    {
        base.ClearCacheParallele();
        const int before = base.GetNbLectureParallele();
        heats = 0;
        for (int round = 1; round <= kRounds; ++round)
            for (int heat = 1; heat <= (1 << (kRounds - round)) + (round == kRounds ? 1 : 0); ++heat)
            {
                ++heats;
                for (int run = 1; run <= 2; ++run)
                    for (const char* column : {"Dossard", "Nom"})
                    {
                        cells += base.GetCellParallele(round, heat, run, 5, 1, column).length();
                        cells += base.GetCellParalleleRight(round, heat, run, 5, 1, column).length();
                    }
                for (const int course : {myBase::kCourseLeft, myBase::kCourseRight})
                {
                    int time = 0;
                    int chrono = 0;
                    base.GetTempsParallele(1, round, heat, course, 1, time, chrono);
                    benchmark::DoNotOptimize(chrono);
                }
            }
        reads = base.GetNbLectureParallele() - before;
    }
    benchmark::DoNotOptimize(cells);
    state.counters["reads_per_heat"] = heats ? static_cast<double>(reads) / heats : 0;
    state.counters["goal_ms"] = 100;
}

BENCHMARK(Redraw)->Name("ParalleleBoardRedraw")->Unit(benchmark::kMillisecond);

// The parallel board's full refresh without window (every lane's bib and
// identity, every run cell's text and state, both runs of the six tours)
// beside the same cell texts through the database's accessors alone; and
// the refresh of the next tour after one heat. Goals: ours at most 1.5
// times the reference and below 500 ms; the next tour below 100 ms.
size_t BoardCells(myParallelBoard& board, int first, int last)
{
    size_t cells = 0;
    board.GetBase()->ClearCacheParallele();
    for (int t = first; t <= last; ++t)
        for (int h = 1; h <= board.GetNbHeat(t); ++h)
            for (const char lane : {myParallelBoard::kLaneLeft, myParallelBoard::kLaneRight})
            {
                cells += board.GetLaneIdentity(t, h, lane).length() + board.GetLaneBib(t, h, lane).length();
                for (int r = 1; r <= board.GetNbRun(t); ++r)
                    cells += board.GetCell(t, h, lane, r).text.length();
            }
    return cells;
}

// The board's cells of tours first to last (0: the last tour) read in each
// round, against a goal in milliseconds.
void BoardRefresh(benchmark::State& state, int first, int last, int goalMs)
{
    const std::unique_ptr<sqlSQLite> opened = OpenEvent(state);
    if (!opened)
        return;
    sqlSQLite& engine = *opened;
    myBase source(&engine);
    myParallelBoard board(source, 1, 1);
    const int until = last > 0 ? last : board.GetNbTour();
    size_t cells = 0;
    for (auto _ : state)
        cells += BoardCells(board, first, until);
    benchmark::DoNotOptimize(cells);
    state.counters["goal_ms"] = goalMs;
}

void BracketOurs(benchmark::State& state)
{
    BoardRefresh(state, 1, 0, 500);
}

void BracketReference(benchmark::State& state)
{
    const std::unique_ptr<sqlSQLite> opened = OpenEvent(state);
    if (!opened)
        return;
    sqlSQLite& engine = *opened;
    myBase base(&engine);
    base.LoadEvenementData(1, 1, 1);
    const wxString format = "[DIFF]%xs.%3f";
    size_t cells = 0;
    for (auto _ : state)
    {
        base.ClearCacheParallele();
        for (int round = 1; round <= kRounds; ++round)
            for (int heat = 1; heat <= (round == kRounds ? 2 : 1 << (kRounds - round)); ++heat)
                for (const bool right : {false, true})
                {
                    for (const char* column : {"Dossard", "Nom", "Prenom", "Code_coureur"})
                        cells += (right ? base.GetCellParalleleRight(round, heat, 1, 2, 0, column)
                                        : base.GetCellParallele(round, heat, 1, 2, 0, column))
                                     .length();
                    for (int run = 1; run <= base.GetNbRun(round); ++run)
                    {
                        int time = 0;
                        int chrono = 0;
                        if (base.GetTempsParallele(1, round, heat, right ? 82 : 76, run, time, chrono))
                            cells += sqlChrono::FormatChrono(time, format).length();
                    }
                }
    }
    benchmark::DoNotOptimize(cells);
}

void NextTour(benchmark::State& state)
{
    BoardRefresh(state, 2, 2, 100);
}

BENCHMARK(BracketOurs)->Name("ParallelBracket64/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BracketReference)->Name("ParallelBracket64/ref")->Unit(benchmark::kMillisecond);
BENCHMARK(NextTour)->Name("ParallelBracket64/next_tour")->Unit(benchmark::kMillisecond);
} // namespace paralleleBench
