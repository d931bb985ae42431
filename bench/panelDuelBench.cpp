// The duel board of a 128-competitor, 4-lane ladder (32 duels, then 16, 8,
// 4, 2 and a final with its small final), the first three rounds timed:
// the board built (its layout, the one read of the race's stored lanes and
// every lane's texts: rank, bib, identity, club, time) on SQLite, beside the
// same lane texts from one read of the stored lanes into a map with the
// competitors preloaded, without board (goal: at most 2 times); the lane
// texts alone through the built board; the board built on the test MariaDB
// (goal: below 1 s). Needs a display (Xvfb).
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <wx/app.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/frame.h>

#include "advContext.h"
#include "advTools.h"
#include "benchGui.h"
#include "benchMySQL.h"
#include "myBase.h"
#include "myLibraries.h"
#include "panelDuel.h"
#include "sqlChrono.h"
#include "sqlRankingStatus.h"
#include "sqlSQLite.h"
#include "testTempFolder.h"

namespace duelLadderBench
{
// Must agree with the 32 first-round duels of four lanes, where each seed from 1 to 128 appears
// once, and with the count the fixture checks after loading.
constexpr int kCompetitors = 128;
// Rounds 1 to 3 hold 32 + 16 + 8 = 56 duels, so 224 lanes are stored. Later rounds have no row,
// and their lanes can be known only from the ranks of the round before.
constexpr int kTimedTours = 3;

// The lane texts by round, duel and lane.
using Ladder = std::vector<std::vector<std::vector<std::string>>>;

// Round 1 by seeds, then the first two of pairs of duels, then the final
// and the small final from the first two and the last two of each
// semi-final.
Ladder MakeLadder()
{
    // Starts with an empty first round. Duel 1 gets seeds 1, 64, 65 and 128, duel 32 gets 32, 33,
    // 96 and 97: the four always add up to 258.
    Ladder ladder(1);
    for (int d = 1; d <= 32; ++d)
        ladder[0].push_back(
            {std::to_string(d), std::to_string(65 - d), std::to_string(64 + d), std::to_string(129 - d)});
    // Here duels is the size of the previous round. The passes with 32, 16, 8 and 4 add rounds of
    // 16, 8, 4 and 2 duels; with the first round and the finals that makes the six rounds
    // BuildBoard expects.
    for (int duels = 32; duels > 2; duels /= 2)
    {
        std::vector<std::vector<std::string>> round;
        for (int d = 1; d <= duels; d += 2)
        {
            // A text such as "2/5" reads as rank 2 of duel 5 in the previous round. Duel 1 of
            // round 2 thus takes the first two of duels 1 and 2.
            const std::string a = std::to_string(d), b = std::to_string(d + 1);
            round.push_back({"1/" + a, "2/" + a, "1/" + b, "2/" + b});
        }
        ladder.push_back(round);
    }
    ladder.push_back({{"1/1", "2/1", "1/2", "2/2"}, {"3/1", "4/1", "3/2", "4/2"}});
    return ladder;
}

// Writes the ladder as nested Lua tables: rounds, then duels, then quoted lane texts. Lua accepts
// a comma after the last element, so no case is needed for the end of a list.
std::string ProgressionScript(const Ladder& ladder)
{
    std::string script = "duel_progression = {\n  P128 = { dimension = 128, dimension_min = 65,\n    progression = {\n";
    for (const auto& round : ladder)
    {
        script += "      {";
        for (const auto& duel : round)
        {
            script += " {";
            for (const std::string& lane : duel)
                script += " '" + lane + "',";
            script += " },";
        }
        script += " },\n";
    }
    return script + "    },\n  },\n}\n";
}

// The stored lanes of the timed rounds: the lower seed is the faster, the
// ranks follow; each lane holds whom its text names.
std::vector<wxString> EventStatements(const Ladder& ladder)
{
    // Both databases are filled from these same statements. The competitors and the lanes each go
    // in one insert of many rows, so the whole event takes four statements.
    std::vector<wxString> sql = {
        "Insert Into Evenement (Code, Code_activite, Code_entite, Code_saison, Nom) Values (1, 'FS', 'FFS', '2025', "
        "'Duels')",
        "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Code_saison, Code_discipline, "
        "Code_categorie, Sexe, Distance, Nombre_de_manche, Tir, Penalite_tir, Nb_participants) Values (1, 1, 'FS', "
        "'FFS', '2025', 'SX', '', 'T', '', 2, '2', 'Club', 1)"};
    wxString competitors =
        "Insert Into Resultat (Code_evenement, Code_coureur, Dossard, Nom, Prenom, Sexe, Club) Values ";
    // Competitor c gets bib c and code C followed by three digits; these must stay in step with
    // the seeds, since the lanes below name the same codes.
    for (int c = 1; c <= kCompetitors; ++c)
        competitors += wxString::Format("%s(1, 'C%03d', %d, 'NOM%03d', 'Prenom', 'M', 'Club %d')", c > 1 ? "," : "", c,
                                        c, c, c % 20);
    sql.push_back(competitors);
    std::map<std::tuple<int, int, int>, int> ranked; // (round, duel, rank) -> seed
    wxString lanes = "Insert Into Resultat_Duel (Code_evenement, Code_epreuve, Code_tour, Code_duel, Code_couloir, "
                     "Code_manche, Code_coureur, Tps, Clt) Values ";
    // The rounds must be taken in order: each one looks up the ranks that the round before has put
    // into the map.
    for (int t = 1; t <= kTimedTours; ++t)
        for (int d = 1; d <= static_cast<int>(ladder[t - 1].size()); ++d)
        {
            std::vector<int> seeds;
            for (const std::string& text : ladder[t - 1][d - 1])
            {
                // Seeds are counted from 0 here. A text without a slash is a first-round seed,
                // "64" giving 63; otherwise the part after the slash is the duel and the part
                // before it the rank. The at() throws if the ladder names a place that was not
                // ranked.
                const size_t slash = text.find('/');
                seeds.push_back(slash == std::string::npos ? std::stoi(text) - 1
                                                           : ranked.at({t - 1, std::stoi(text.substr(slash + 1)),
                                                                        std::stoi(text.substr(0, slash))}));
            }
            for (size_t l = 0; l < seeds.size(); ++l)
            {
                // The rank is 1 plus the number of lower seeds in the duel. Round 2, duel 1
                // receives seeds 0, 63, 1 and 62, which get ranks 1, 4, 2 and 3. Seeds differ
                // within a duel, so there are no ties.
                int rank = 1;
                for (const int other : seeds)
                    rank += other < seeds[l] ? 1 : 0;
                ranked[{t, d, rank}] = seeds[l];
                // The comma is added once the text ends with a closing bracket, which the opening
                // of the insert does not. Seed 63 in round 1 is stored as C064 with the time 30000
                // + 630 + 7 = 30637, so times follow the ranks.
                lanes +=
                    wxString::Format("%s(1, 1, %d, %d, %d, 1, 'C%03d', %d, %d)", lanes.EndsWith(")") ? "," : "", t, d,
                                     static_cast<int>(l + 1), seeds[l] + 1, 30000 + 10 * seeds[l] + 7 * t, rank);
            }
        }
    sql.push_back(lanes);
    return sql;
}

// The first failure stops the remaining statements, but the commit is still called so that the
// transaction is ended. The result is true only if everything succeeded, the commit included.
bool Fill(sqlEngine& engine, const std::vector<wxString>& statements)
{
    bool ok = engine.Begin();
    for (const wxString& statement : statements)
        ok = ok && engine.Query(statement);
    return engine.Commit() && ok;
}

struct Competitor
{
    // Texts prepared in advance, so that the reference pays for copying them but not for reading
    // them from the competitors' table.
    wxString bib, identity, club;
};

struct Fixture
{
    // Prepares the libraries, the progression script, the database and the reference's own data.
    // An early return leaves ready false, and the benchmarks then report an error instead of
    // running on half a fixture.
    Fixture()
    {
        myLibraries::Install({"sql_table", "lua_graphics", "adv_template", "lua_template", "adv_gui", "adv_window",
                              "adv_grid", "adv_complete", "adv_pick", "adv_message", "lua_wnd", "adv_template_wnd",
                              "vpe_wnd", "appgui"});
        sqlRankingStatus::Load();
        // Uses the working folder, as does the path of the MariaDB schema below, so the program
        // must be started where those files are.
        myBase::SetDataFolder(wxGetCwd());
        // The progression script of a data folder of its own; the layouts
        // are read from the working folder.
        const wxString data = folder.path + "/data";
        // The folders are made one after the other because wxMkdir does not create a missing
        // parent.
        wxMkdir(data);
        wxMkdir(data + "/res");
        {
            // The inner block closes the file, and so writes it out, before the data path is
            // switched to the new folder.
            wxFFile script(data + "/res/progression.lua", "w");
            script.Write(wxString::FromUTF8(ProgressionScript(ladder)));
        }
        advTools::SetDataPath(data);

        const wxString path = folder.path + "/duel.db";
        const std::vector<wxString> statements = EventStatements(ladder);
        if (!myBase::CreateDatabaseFile(path))
            return;
        // Opened on the file just created; a failed connection or insert ends the constructor
        // before the base is made.
        engine = std::make_unique<sqlSQLite>("Base SQLite-" + path, false);
        if (!engine->Connect(wxString(), path, wxString(), wxString(), 0, wxString()) || !Fill(*engine, statements))
            return;
        base = std::make_unique<myBase>(engine.get());
        // A separate read-only connection for the reference, which thus reads the same rows
        // without passing through the engine.
        if (sqlite3_open_v2(path.utf8_str(), &bare, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            return;
        sqlite3_stmt* statement = nullptr;
        // The order by bib makes the position in the list equal to the seed minus 1, which the
        // reference relies on when it uses a first-round text as an index. If the prepare fails
        // the list stays empty and ready stays false.
        sqlite3_prepare_v2(bare,
                           "Select Code_coureur, Dossard, Nom, Prenom, Club From Resultat Where Code_evenement = 1 "
                           "Order By Dossard",
                           -1, &statement, nullptr);
        while (statement && sqlite3_step(statement) == SQLITE_ROW)
        {
            // Turns a NULL column into an empty text, as a std::string cannot be built from a null
            // pointer.
            const auto text = [statement](int column) {
                const auto* value = sqlite3_column_text(statement, column);
                return value ? std::string(reinterpret_cast<const char*>(value)) : std::string();
            };
            // Takes the index before the competitor is added, so that it is the place the next
            // line fills: C001 gets 0 and C128 gets 127.
            seeds[text(0)] = static_cast<int>(competitors.size());
            competitors.push_back({wxString::FromUTF8(text(1)), wxString::FromUTF8(text(2) + " " + text(3)),
                                   wxString::FromUTF8(text(4))});
        }
        sqlite3_finalize(statement);
        // Set before the test server is tried, so a missing server affects the MariaDB benchmark
        // alone.
        ready = competitors.size() == kCompetitors;

        // The same event on the test server, when there is one.
        if (server.ready && server.engine->RunScript(wxGetCwd() + "/database/mariadb/schema.sql") &&
            Fill(*server.engine, statements))
            serverBase = std::make_unique<myBase>(server.engine.get());
    }
    ~Fixture()
    {
        // The body of a destructor runs before the members are destroyed, so this connection is
        // closed while the folder holding the file still exists. It is null when the constructor
        // stopped early.
        if (bare)
            sqlite3_close(bare);
        advTools::SetDataPath(wxString());
    }

    // The order of the members counts. The ladder is ready before the constructor's body uses it,
    // and destruction goes backwards: each base before its engine, and the SQLite engine before
    // the folder of its file.
    Ladder ladder = MakeLadder();
    TempFolder folder;
    std::unique_ptr<sqlSQLite> engine;
    std::unique_ptr<myBase> base;
    sqlite3* bare = nullptr;
    std::vector<Competitor> competitors;
    std::unordered_map<std::string, int> seeds;
    benchMySQLDatabase<sqlMySQL> server{"duel", wxString(), false};
    std::unique_ptr<myBase> serverBase;
    bool ready = false;
};

Fixture& Get()
{
    // Built at the first call and shared afterwards. The callers fetch it before their timed loop,
    // so its long setup is not in any measured time.
    static Fixture fixture;
    return fixture;
}

// The board built, its lanes read once and every round's cells filled;
// false when its ladder is not the fixture's.
bool BuildBoard(benchmark::State& state, myBase& base)
{
    auto* board = new panelDuel(advContext().SetParent(benchGui::Frame(wxSize(1400, 900))), base, 1, 1);
    // These checks are part of the measured time. Round 4 has no stored lane, so a bib in its
    // first lane shows that the board carried the ranks of round 3 forward.
    const bool shaped =
        board->GetNbTour() == 6 && board->GetNbDuel(1) == 32 && !board->GetCellText(4, 1, 1, 1, "Dossard").empty();
    // The destruction of the board and the idle work that follows are kept out of the time.
    state.PauseTiming();
    board->Destroy();
    wxTheApp->ProcessIdle();
    state.ResumeTiming();
    return shaped;
}

// The board built at each iteration on `base`; skipped without it.
void BuildBoards(benchmark::State& state, myBase* base, const char* missing)
{
    // Both callers pass null when their database could not be prepared; the benchmark is then
    // marked as skipped with the caller's text.
    if (!base)
    {
        state.SkipWithError(missing);
        return;
    }
    for (auto _ : state)
        if (!BuildBoard(state, *base))
        {
            state.SkipWithError("not the ladder of the progression");
            break;
        }
}

void Ours(benchmark::State& state)
{
    Fixture& fixture = Get();
    // Tests ready and not just the base, because the base may exist although the competitors were
    // not all read.
    BuildBoards(state, fixture.ready ? fixture.base.get() : nullptr, "no database");
}

// The stored lane of a round's duel, by lane.
struct Stored
{
    std::string code;
    // A value of -1 stands for a lane without time, which keeps it apart from a time of 0;
    // likewise a rank of 0 means not ranked.
    int tps = -1;
    int clt = 0;
};

// Does the board's text work without a window: one read fills two maps, one by lane and one by
// rank, then the whole ladder is walked and each lane resolved to a competitor. The lengths of the
// texts are added up so that producing them cannot be optimized away.
void Reference(benchmark::State& state)
{
    Fixture& fixture = Get();
    if (!fixture.ready)
    {
        state.SkipWithError("no database");
        return;
    }
    const wxString format = panelDuel::kFormatDefault;
    size_t length = 0;
    for (auto _ : state)
    {
        // The maps and the statement are made anew in each iteration, so their cost counts, just
        // as a new board reads its lanes again.
        std::map<std::tuple<int, int, int>, Stored> stored;
        std::map<std::tuple<int, int, int>, std::vector<int>> ranked; // (round, duel, rank) -> seeds
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(fixture.bare,
                           "Select Code_tour, Code_duel, Code_couloir, Code_coureur, Tps, Clt From Resultat_Duel "
                           "Where Code_evenement = 1 And Code_epreuve = 1 And Code_manche = 1",
                           -1, &statement, nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW)
        {
            const auto* code = sqlite3_column_text(statement, 3);
            Stored& lane = stored[{sqlite3_column_int(statement, 0), sqlite3_column_int(statement, 1),
                                   sqlite3_column_int(statement, 2)}];
            lane.code = code ? reinterpret_cast<const char*>(code) : "";
            // The type is asked first because sqlite3_column_int returns 0 for NULL. The rank
            // below needs no such test, as 0 already means no rank.
            lane.tps = sqlite3_column_type(statement, 4) == SQLITE_NULL ? -1 : sqlite3_column_int(statement, 4);
            lane.clt = sqlite3_column_int(statement, 5);
            const auto seed = fixture.seeds.find(lane.code);
            // Keeps ranked lanes of known competitors. Several seeds may share one rank, hence a
            // list for each place.
            if (seed != fixture.seeds.end() && lane.clt > 0)
                ranked[{sqlite3_column_int(statement, 0), sqlite3_column_int(statement, 1), lane.clt}].push_back(
                    seed->second);
        }
        sqlite3_finalize(statement);
        // Walks all six rounds, not just the three stored ones, as the board shows the whole
        // ladder.
        for (int t = 1; t <= static_cast<int>(fixture.ladder.size()); ++t)
            for (int d = 1; d <= static_cast<int>(fixture.ladder[t - 1].size()); ++d)
                for (int l = 1; l <= static_cast<int>(fixture.ladder[t - 1][d - 1].size()); ++l)
                {
                    int seed = -1;
                    const auto lane = stored.find({t, d, l});
                    if (lane != stored.end())
                    {
                        const auto known = fixture.seeds.find(lane->second.code);
                        // A stored lane decides who is in it; the ladder's text is used below only
                        // when this gives no known competitor.
                        seed = known == fixture.seeds.end() ? -1 : known->second;
                        length += lane->second.clt > 0 ? wxString::Format("%d", lane->second.clt).length() : 0;
                        length += sqlChrono::FormatChrono(lane->second.tps, format).length();
                    }
                    if (seed < 0)
                    {
                        const std::string& text = fixture.ladder[t - 1][d - 1][l - 1];
                        const size_t slash = text.find('/');
                        // A first-round text is the seed itself, so "64" gives index 63, the place
                        // of C064.
                        if (slash == std::string::npos)
                            seed = std::stoi(text) - 1;
                        else
                        {
                            const auto from = ranked.find(
                                {t - 1, std::stoi(text.substr(slash + 1)), std::stoi(text.substr(0, slash))});
                            // A place shared by several competitors, or by none, names nobody.
                            // Round 4 is thus filled from the ranks of round 3, while rounds 5 and
                            // 6 stay empty because round 4 has no ranks.
                            seed = from != ranked.end() && from->second.size() == 1 ? from->second[0] : -1;
                        }
                    }
                    // A lane without competitor adds no identity texts.
                    if (seed < 0)
                        continue;
                    const Competitor& who = fixture.competitors[static_cast<size_t>(seed)];
                    // Copies each text, so that a string is made for each cell instead of just
                    // reading a stored length.
                    for (const wxString* text : {&who.bib, &who.identity, &who.club})
                        length += wxString(*text).length();
                }
    }
    benchmark::DoNotOptimize(length);
}

// The lane texts alone through a built board (its lanes already read).
void Texts(benchmark::State& state)
{
    Fixture& fixture = Get();
    if (!fixture.ready)
    {
        state.SkipWithError("no database");
        return;
    }
    // Built once, outside the timed loop. With 64 duels of four lanes and five columns, an
    // iteration asks for 1,280 texts.
    auto* board = new panelDuel(advContext().SetParent(benchGui::Frame(wxSize(1400, 900))), *fixture.base, 1, 1);
    size_t length = 0;
    for (auto _ : state)
        for (int t = 1; t <= board->GetNbTour(); ++t)
            for (int d = 1; d <= board->GetNbDuel(t); ++d)
                for (int l = 1; l <= board->GetNbCouloir(t, d); ++l)
                    for (const char* column : {"Clt", "Tps", "Dossard", "Identite", "Club"})
                        length += board->GetCellText(t, d, l, 1, column).length();
    // Uses the sum, so that the compiler cannot drop the calls whose lengths it adds.
    benchmark::DoNotOptimize(length);
    board->Destroy();
    wxTheApp->ProcessIdle();
}

void MariaDB(benchmark::State& state)
{
    // The base is null when the server was not ready, its schema script failed or the event could
    // not be inserted; the benchmark is then skipped.
    BuildBoards(state, Get().serverBase.get(), "no test MariaDB");
}

// The names are the keys by which main finds the times, so both places must change together.
BENCHMARK(Reference)->Name("DuelLadder128/ref")->Unit(benchmark::kMillisecond);
BENCHMARK(Ours)->Name("DuelLadder128/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(Texts)->Name("DuelLadder128/texts")->Unit(benchmark::kMillisecond);
BENCHMARK(MariaDB)->Name("DuelLadder128/mariadb")->Unit(benchmark::kMillisecond);
} // namespace duelLadderBench

int main(int argc, char** argv)
{
    using benchGui::Line;
    using benchGui::Ms;
    return benchGui::Main(argc, argv, "Duel board", [] {
        Line("DuelLadder128: ours / ref", Ms("DuelLadder128/ours"), Ms("DuelLadder128/ref"), 2);
        Line("DuelLadder128: texts / ref", Ms("DuelLadder128/texts"), Ms("DuelLadder128/ref"), 2);
        // Dividing the milliseconds by 1000 and comparing with 1 expresses the limit of one
        // second: 650 ms gives 0.65.
        Line("DuelLadder128: MariaDB in ms / 1000 ms", Ms("DuelLadder128/mariadb"), 1000, 1);
    });
}
