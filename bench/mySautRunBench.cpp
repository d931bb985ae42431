// One ski-jumping save on an event of 150 jumpers and two runs (SQLite),
// beside the same write and rebuild called directly:
// - JumpSave/ours: a relayed "<bib_save>" through the window's bus (the jump
//   checked and stored, the ranking and start order rebuilt, the enriched
//   jump and the whole ranking encoded as the live results' JSON), then the
//   two pages' refreshes ("<ranking_load>" answered with a copy, ordered);
// - JumpSave/ref: the row written with TableFlush, then LoadEvenementData,
//   CreateTableRankingSaut and SetRangDepartSaut.
// Goals: ratio <= 1.5 and < 300 ms.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "advNotificationServer.h"
#include "benchDatabaseFile.h"
#include "benchFixture.h"
#include "benchRatio.h"
#include "luaRowCondition.h"
#include "luaTable.h"
#include "myBase.h"
#include "mySautRun.h"
#include "sqlRankingStatus.h"
#include "sqlSQLite.h"
#include "sqlTable.h"

namespace sautBench
{
// Sets both the number of jumpers inserted and the cycle of bibs in the two benchmarks, so each
// code they save, from J1 to J150, belongs to an inserted jumper.
constexpr int kJumpers = 150;

// Builds one event, one race of two runs, and for each jumper one registration and two jumps: 3 +
// 150 x 3 = 453 statements. Both runs start with a score, so a save replaces the values of a jump
// that is already there.
std::vector<std::string> Statements()
{
    std::vector<std::string> sql = {
        "Insert Into Evenement (Code, Code_activite, Code_entite, Code_saison, Nom) Values (1, 'SAUT', 'FIS', "
        "'2025', 'Bench')",
        "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Code_saison, "
        "Code_discipline, Code_categorie, Sexe, Nombre_de_manche) Values (1, 1, 'SAUT', 'FIS', '2025', 'HS', 'SEN', "
        "'T', 2)",
        "Insert Into Epreuve_Nordique (Code_evenement, Code_epreuve, Piste, Point_suppl) Values (1, 1, 'T1', 15)"};
    for (int bib = 1; bib <= kJumpers; ++bib)
    {
        const std::string code = "'J" + std::to_string(bib) + "'";
        sql.push_back("Insert Into Resultat (Code_evenement, Code_coureur, Code_epreuve, Dossard, Nom, Prenom, Sexe, "
                      "Categ, Club) Values (1, " +
                      code + ", 1, " + std::to_string(bib) + ", 'NOM" + std::to_string(bib) +
                      "', 'P', 'M', 'SEN', 'Club')");
        // The score depends on bib % 37, so the ranking has ties to settle: bib 1 and bib 38 both
        // get 102 in run 1 and 103 in run 2.
        for (int run = 1; run <= 2; ++run)
            sql.push_back("Insert Into Resultat_Saut (Code_evenement, Code_manche, Code_coureur, Note, Note_ordre, "
                          "Longueur, NoteA, NoteB, NoteC, NoteD, NoteE) Values (1, " +
                          std::to_string(run) + ", " + code + ", " + std::to_string(100 + bib % 37 + run) + ", 1, " +
                          std::to_string(900 + bib) + ", 17, 17.5, 18, 17, 18)");
    }
    return sql;
}

class Event : public benchDatabase
{
public:
    static Event* Get() { return benchFixture::Once<Event>(); }
    // The base class receives the statements first; the ranking statuses and the row conditions
    // are loaded in the body, after the base part is constructed.
    Event() : benchDatabase("saut", Statements())
    {
        sqlRankingStatus::Load();
        luaRowCondition::Install();
    }
};

// A workstation following another one, with live results: the jump is
// stored here and the records are encoded as the frame sends them.
class BenchHost : public mySautRunHost
{
public:
    bool HasRelayClient() override { return true; }
    bool IsRelayClientProven() override { return true; }
    bool HasBroadcast() override { return true; }
    // Encodes the record as JSON but sends it nowhere: the cost of the encoding is measured
    // without a network, and the size is added to the total shown by the json_kB counter.
    bool SendBroadcast(luaTable& record) override
    {
        std::string json;
        const bool done = record.ToJSONBytes(json, false);
        bytes += json.size();
        return done;
    }
    void ShowError(const wxString&, const wxString&) override {}
    void ShowStatus(const wxString&) override {}
    advMessage* GetSink() override { return nullptr; }
    // Grows over all the iterations of one benchmark call, hence the division by the number of
    // rounds when it is reported.
    size_t bytes = 0;
};

// Fills the message as text fields, except the order and the socket flag. The length and the score
// change with the round: round 11 saves bib 12 with a length of 91.5 and a score of 101.5. The
// values repeat every 10 rounds, the bibs every 150.
void Payload(luaTable& payload, int bib, int round)
{
    payload.SetString("key", "<bib_save>");
    payload.SetString("code_coureur", wxString::Format("J%d", bib));
    payload.SetString("bib", wxString::Format("%d", bib));
    payload.SetString("plateforme", "12");
    payload.SetString("vitesse", "88.4");
    payload.SetString("longueur", wxString::Format("%d.5", 90 + round % 10));
    for (const char* mark : {"note_a", "note_b", "note_c", "note_d", "note_e"})
        payload.SetString(mark, "17.5");
    payload.SetString("note_longueur", "55.0");
    payload.SetString("note_style", "52.5");
    payload.SetString("note", wxString::Format("%d.5", 100 + round % 10));
    payload.SetInt("note_ordre", 1);
    payload.SetBool("socket", true);
}

void JumpSave_ours(benchmark::State& state)
{
    Event* event = benchReady(state, Event::Get());
    if (!event)
        return;
    // The declaration order matters: the bus is destroyed first, then the run it notifies, then
    // the host and the base that the run was given.
    myBase base(event->engine.get());
    BenchHost host;
    // The start order and limit constants are those passed to SetRangDepartSaut in the reference,
    // so both sides rebuild the same kind of start order.
    mySautRun run(base, 1, 2, mySautRun::kOrderReverseRun1, mySautRun::kNoLimit, &host);
    run.Open();
    advNotificationServer bus(nullptr);
    run.BindNotifications(bus, &run, nullptr);
    // The two pages: each asks the ranking again and keeps an ordered copy.
    int pageRows = 0;
    // Registers one handler per page. The sort order is captured by value because the loop
    // variable ends with each pass; it points to a literal, which stays valid for later calls.
    for (const char* order : {"Rang2", "Clt, Rang2, Note1 Asc"})
        bus.BindNotifyHandler("<bib_save>", order, nullptr,
                              [&bus, &pageRows, order](const wxString&, luaTable*, luaTable*) {
            luaTable reply;
            bus.SendNotify("<ranking_load>", nullptr, &reply, false, 0, false);
            if (sqlTable* ranking = reply.GetSqlTable("ranking"))
            {
                // The sort is applied to the page's own table, not to the one held by the reply,
                // so each page can have its own order.
                sqlTable page(*ranking, true, true, true, true);
                page.OrderBy(order);
                pageRows = page.GetNbRows();
            }
            return true;
        });
    // Counts the saves over the whole loop, to choose the next jumper and to average the JSON size
    // afterwards.
    int round = 0;
    for (auto _ : state)
    {
        luaTable payload;
        Payload(payload, 1 + round % kJumpers, round);
        ++round;
        bus.SendNotify("<bib_save>", &payload, nullptr, false, 0, false);
    }
    state.counters["rows"] = pageRows;
    // Average size of the records encoded per save, in kB; max keeps the divisor at 1 or more if
    // no iteration ran.
    state.counters["json_kB"] = static_cast<double>(host.bytes) / 1024.0 / std::max(1, round);
}

// Does the write and the rebuild by direct calls, without bus, JSON or pages. The jump goes to run
// 2 of event 1, for the same cycle of jumpers as the other benchmark.
void JumpSave_ref(benchmark::State& state)
{
    Event* event = benchReady(state, Event::Get());
    if (!event)
        return;
    myBase base(event->engine.get());
    int round = 0;
    int rows = 0;
    for (auto _ : state)
    {
        sqlTable jump(*base.GetTable("Resultat_Saut"), false, true, false, true);
        sqlRecord* record = jump.GetRecord();
        record->SetNull(-1, true);
        record->SetLongByName("Code_evenement", 1);
        record->SetLongByName("Code_manche", 2);
        record->SetByName("Code_coureur", wxString::Format("J%d", 1 + round % kJumpers));
        record->SetLongByName("Note_ordre", 1);
        record->SetDoubleByName("Longueur", 900 + round % 10);
        record->SetDoubleByName("Note", 100.5 + round % 10);
        // The row must be written before the event is loaded again, otherwise the ranking would be
        // built from the previous jump.
        event->engine->TableFlush(&jump, -1, 0);
        ++round;
        base.LoadEvenementData(1, 0, 2);
        // The ranking belongs to this iteration and is freed at its end, inside the measured time.
        std::unique_ptr<sqlTable> ranking(base.CreateTableRankingSaut(wxString(), wxString(), true));
        base.SetRangDepartSaut(ranking.get(), 2, mySautRun::kOrderReverseRun1, mySautRun::kNoLimit);
        rows = ranking->GetNbRows();
        // Clears the loaded result tables before the next iteration loads them again; the row
        // count is taken before this call.
        base.ClearTablesResultat();
    }
    state.counters["rows"] = rows;
}

// The comma expression calls SetGoal while static objects are initialized, before main; the
// constant exists to carry that call. The goal's name must stay the common prefix of the two
// registered names below.
const bool g_goals = (benchRatio::SetGoal("JumpSave", 1.5), true);
} // namespace sautBench

BENCHMARK(sautBench::JumpSave_ours)->Name("JumpSave/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(sautBench::JumpSave_ref)->Name("JumpSave/ref")->Unit(benchmark::kMillisecond);
