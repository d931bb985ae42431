// The timing window's run and its answers without window, on the races of
// chronoRunWindowFixture.sql in SQLite and the test MariaDB: the run loaded
// for the window (start ranks, best row, lap columns, the kept intermediate
// count), the replies of the panes' requests, the senders that may change
// results, the row filters and the bad requests that answer nothing.
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filefn.h>

#include "advDevice.h"
#include "advNotificationServer.h"
#include "chronoManualTime.h"
#include "chronoNotify.h"
#include "chronoRunWindow.h"
#include "luaRowCondition.h"
#include "luaTable.h"
#include "myBase.h"
#include "myBaseTestSupport.h"
#include "sqlChrono.h"
#include "sqlRankingStatus.h"
#include "sqlTable.h"
#include "testSupport.h"

namespace
{
using N = chronoNotify;

// The fixture lives in the source tree, not beside the binary: RT_SOURCE_DIR names the tree when
// the environment sets it, otherwise the parent of the resources folder is taken as its root. A
// wrong root shows up as the failed script run in SetUp, which prints this path.
wxString FixturePath()
{
    const char* source = std::getenv("RT_SOURCE_DIR");
    const wxString root = source ? wxString::FromUTF8(source) : Resources() + "/..";
    return root + "/tests/timing/run/chronoRunWindowFixture.sql";
}

// The window around the answers: its signature, its own senders, what it
// was handed, and the timing points' "bib_count_max".
class RunWindowRecorder : public chronoRunWindowHost, public chronoRunHost
{
public:
    // chronoRunWindowHost
    wxString GetOwnSignature() override { return "sig:window"; }
    // Membership in the set below decides who belongs to the window. "sig:pane" is in it and
    // "sig:x" is not, and the sender tests rest on that difference.
    bool IsOwnSender(const wxString& signature) override { return own.count(signature) > 0; }
    // Counts the call and reports the record as handled, without looking at it. The relay test
    // reads the counter to tell a forwarded record from one the window kept to itself.
    bool ForwardPassageInsert(luaTable*) override
    {
        ++forwardedInserts;
        return true;
    }
    bool ForwardPassageUpdate(luaTable*) override
    {
        ++forwardedUpdates;
        return true;
    }
    // Keeps the key alone. The record belongs to the caller, so nothing here holds its pointer
    // beyond the call.
    void ForwardToRankingPanes(const wxString& key, luaTable*) override { rankingPanes.push_back(key); }
    void ApplyNbInter(int count) override { applied.push_back(count); }
    wxString GetCodeEcoleQRX() override { return "123"; }
    wxString GetSignatureEcoleQRX() override { return wxString::FromUTF8("école"); }
    bool IsRemoteCommand() override { return remote; }
    advMessage* GetSink() override { return nullptr; }

    // chronoRunHost
    int32_t GetClockOffset() override { return 0; }
    // A passage missing from the map takes one time per bib, so a test lists just the points it
    // wants to change. Passage 0 is the start, -1 the finish and 1 upwards the intermediates; with
    // {{0, 1}, {1, 2}} the finish answers 1.
    int GetBibCountMax(int passage) override
    {
        const auto found = counts.find(passage);
        return found == counts.end() ? 1 : found->second;
    }
    bool HasBroadcast() override { return false; }
    void SendBroadcast(luaTable&) override {}
    bool HasPassagePane(int) override { return false; }
    bool GetLastBibRow(int, wxString&, int32_t&, int32_t&) override { return false; }
    void SetParallelResult(int, const wxString&, int) override {}
    void SetParallelTime(int, const wxString&) override {}
    void PutBibInCombo(int, const wxString&, bool) override {}
    bool CancelBib(int, const wxString&) override { return false; }
    void ReloadPanels() override {}
    void SetTitle(const wxString&) override {}

    // Every test gets a new recorder, so senders, counts and counters start afresh. A test that
    // loads with other counts must set them before it opens the window, since the lap columns are
    // laid out during the load.
    std::set<wxString> own{"sig:window", "sig:pane"};
    bool remote = false;
    std::map<int, int> counts;
    int forwardedInserts = 0;
    int forwardedUpdates = 0;
    std::vector<wxString> rankingPanes;
    std::vector<int> applied;
};

// Runs each TEST_P once per database engine, the parameter naming the engine. The window works on
// its own copy of the base object but on the same database, so a test may change rows through db
// before opening the window and read the results back through db afterwards.
class RunWindowTest : public CompetitionFixture<::testing::TestWithParam<std::string>>
{
protected:
    std::string Kind() const override { return GetParam(); }
    void SetUp() override
    {
        sqlRankingStatus::Load();
        luaRowCondition::Install();
        CompetitionFixture::SetUp();
        // A fatal failure or a skip in the base SetUp only leaves that function, not this one.
        // Without this check the next lines would go on to use a database that may not have been
        // opened.
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(db->engine->RunScript(FixturePath())) << FixturePath();
        bus = std::make_unique<advNotificationServer>(nullptr);
        // Listens to every key and notes it in order, which lets the tests check what was
        // announced and in which sequence. It returns false so that it does not pass for an
        // answer: RankingLoadOfTheLastAlpineRun expects a count of 1 with this recorder bound as
        // well.
        bus->BindNotifyHandler("<*>", this, nullptr, [this](const wxString& key, luaTable*, luaTable*) {
            sent.push_back(key);
            return false;
        });
    }
    void TearDown() override
    {
        // The window was given raw pointers to the bus and to the host, so it goes first, then the
        // bus, and the database last. Another order would leave the window pointing at a destroyed
        // bus while it closes.
        window.reset();
        bus.reset();
        CompetitionFixture::TearDown();
    }
    // A window of the event and run on the fixture (a copy of the base),
    // loaded as the competitions list opens it.
    chronoRunWindow& Open(int event, int run, int mode = chronoRunEngine::MODE_STD)
    {
        // The assignment destroys the window of an earlier call, so references, rows and tables
        // taken from that one are no longer valid. The base and the codes must be set before
        // ReloadRun, which reads the run they name. Its result is not checked here; tests that
        // depend on the load look at the table.
        window = std::make_unique<chronoRunWindow>(bus.get(), &host, &host, mode);
        window->SetOwnBase(std::make_unique<myBase>(*base));
        window->SetCodes(event, run);
        window->ReloadRun();
        window->ReadNbTir();
        return *window;
    }
    // A window of another mode on the same run (the heat modes load nothing
    // by themselves).
    chronoRunWindow& OpenMode(int event, int run, int mode)
    {
        // ReloadRun refuses the heat modes, so the run is loaded straight through the engine. The
        // new window replaces the former one as in Open, and references to the former one end
        // here.
        window = std::make_unique<chronoRunWindow>(bus.get(), &host, &host, mode);
        window->SetOwnBase(std::make_unique<myBase>(*base));
        window->SetCodes(event, run);
        window->GetEngine().LoadRun(window->GetBase(), event, -1, run);
        return *window;
    }
    // Dereferences without a check, so a window must be open with its run loaded. The table is
    // looked up on each call because a reload may replace it; do not keep the reference across
    // one.
    sqlTable& Ranking() { return *window->GetRankingTable(); }
    wxString CellOf(const wxString& bib, const wxString& column)
    {
        sqlTable& table = Ranking();
        // The engine finds the row by bib, the table turns that row into its index, and the cell
        // is read by column name. Going by bib keeps the tests independent of the row order in the
        // table.
        return table.GetCellByName(column, table.GetRowIndex(window->GetEngine().FindBibRow(bib)));
    }
    // The request through the bus, as a pane sends it.
    int Ask(const wxString& key, luaTable& request, luaTable& reply)
    {
        // Goes through the bus, so the window must have called BindNotifications first; without it
        // the request reaches no handler of the window. Tests that need a handler's own true or
        // false call it directly instead.
        return bus->SendNotify(key, &request, &reply, false, 0, false);
    }

    RunWindowRecorder host;
    std::unique_ptr<advNotificationServer> bus;
    std::unique_ptr<chronoRunWindow> window;
    std::vector<wxString> sent;
};

// ---------------------------------------------------------------- loading

TEST_P(RunWindowTest, RunOneTakesTheBibsAsStartRanksAndTheBestRealTime)
{
    // Done before Open, since the ranking is read at the load. It gives bib 13 a DNF, so the run
    // holds a true time, a zero, a status and a value of 1 side by side, and the search for the
    // best must pass over the last three to reach the 59000 of bib 14.
    ASSERT_TRUE(db->Run({wxString::Format("Insert Into Resultat_Manche (Code_evenement, Code_manche, Code_coureur, "
                                          "Tps_chrono, Tps) Values (12, 1, 'A3', %d, %d)",
                                          sqlChrono::GetDnf(), sqlChrono::GetDnf())}));
    chronoRunWindow& w = Open(12, 1);
    ASSERT_NE(w.GetRankingTable(), nullptr);
    EXPECT_EQ(Ranking().GetNbRows(), 5);
    // No start rank is stored for the run here, so each bib stands in for its own rank: bib 13
    // gets "13". The next test shows that one stored rank is enough to stop this.
    for (const char* bib : {"11", "12", "13", "14", "15"})
        EXPECT_EQ(CellOf(bib, "Rang1"), bib);
    // 61000, 0, DNF, 59000, 1: the best real time.
    ASSERT_NE(w.GetEngine().GetBestRow(), nullptr);
    EXPECT_EQ(Ranking().GetRowCellByName(w.GetEngine().GetBestRow(), "Dossard"), "14");
    EXPECT_EQ(w.GetNbInter(), 1);
    EXPECT_NE(Ranking().FindRowMap("Code_coureur"), nullptr);
    EXPECT_EQ(w.MakeTitle(), wxString::FromUTF8("Chronométrage / Compétition n°12, Manche n°1 / SL du ") +
                                 w.GetBase()->GetTable("Epreuve")->GetCellByName("Date_epreuve", 0));
    EXPECT_TRUE(w.MakeTitle().EndsWith("2026")) << w.MakeTitle();
}

// The bibs replace the start ranks only when the whole run has none. With Rang 3 stored for bib
// 11, the four others stay empty; filling them would mix real ranks with bib numbers, and 12 to 15
// would look like ranks.
TEST_P(RunWindowTest, OneStartRankKeepsEveryOther)
{
    ASSERT_TRUE(db->Run({"Update Resultat_Manche Set Rang = 3 Where Code_evenement = 12 And Code_manche = 1 And "
                         "Code_coureur = 'A1'"}));
    Open(12, 1);
    EXPECT_EQ(CellOf("11", "Rang1"), "3");
    for (const char* bib : {"12", "13", "14", "15"})
        EXPECT_EQ(CellOf(bib, "Rang1"), "") << bib;
}

// In the last run the best row is picked on the total. Bib 11 makes 61000 + 58000 = 119000 and bib
// 14 makes 59000 + 61000 = 120000, so 11 wins by 1000 although 14 led the first run by 2000.
TEST_P(RunWindowTest, RunTwoOfTwoTakesTheBestTotal)
{
    ASSERT_TRUE(db->Run({"Update Resultat_Manche Set Tps_chrono = 61000, Tps = 61000 Where Code_evenement = 12 And "
                         "Code_manche = 2 And Code_coureur = 'A4'"}));
    chronoRunWindow& w = Open(12, 2);
    ASSERT_NE(w.GetEngine().GetBestRow(), nullptr);
    // 61000 + 58000 beats 59000 + 61000, though 58000 is not the best run 1.
    EXPECT_EQ(Ranking().GetRowCellByName(w.GetEngine().GetBestRow(), "Dossard"), "11");
    for (const char* bib : {"11", "12"})
        EXPECT_EQ(CellOf(bib, "Rang1"), "") << "run 2 gives no start ranks of run 1";
}

// Three layouts, each needing a new Open because the columns are made at the load. A start taken 3
// times gives Tps1_lap1 to Tps1_lap3 and hides the laps of the intermediate, even though that one
// takes 2. With a single start, each point that takes several gets its own columns: a finish count
// of 2 gives Tps1_lap1 and Tps1_lap2, an intermediate count of 2 gives Tps1_inter1_lap1 and
// Tps1_inter1_lap2.
TEST_P(RunWindowTest, LapColumnsFollowTheTimingPoints)
{
    // Laps from the start: the run's laps 1 to 3 only.
    host.counts = {{0, 3}, {1, 2}};
    Open(12, 1);
    for (int lap = 1; lap <= 3; ++lap)
        EXPECT_GE(Ranking().GetIndexColumn(wxString::Format("Tps1_lap%d", lap)), 0) << lap;
    EXPECT_LT(Ranking().GetIndexColumn("Tps1_lap4"), 0);
    EXPECT_LT(Ranking().GetIndexColumn("Tps1_inter1_lap1"), 0);

    // One start per bib: the points that take several, the finish here.
    host.counts = {{0, 1}, {-1, 2}};
    Open(12, 1);
    EXPECT_GE(Ranking().GetIndexColumn("Tps1_lap2"), 0);
    EXPECT_LT(Ranking().GetIndexColumn("Tps1_lap3"), 0);
    EXPECT_LT(Ranking().GetIndexColumn("Tps1_inter1_lap1"), 0);
    host.counts = {{0, 1}, {1, 2}};
    Open(12, 1);
    EXPECT_GE(Ranking().GetIndexColumn("Tps1_inter1_lap2"), 0);
    EXPECT_LT(Ranking().GetIndexColumn("Tps1_lap1"), 0);
}

// The base says one intermediate and the timekeeper sets two. The reload must keep the two in the
// window and in the engine, and build the Tps1_inter2 column for it; falling back to the stored
// count would drop a column in use.
TEST_P(RunWindowTest, ReloadKeepsTheTimekeepersIntermediateCount)
{
    chronoRunWindow& w = Open(12, 1);
    EXPECT_EQ(w.GetNbInter(), 1);
    w.SetNbInter(2);
    ASSERT_TRUE(w.ReloadRun());
    EXPECT_EQ(w.GetNbInter(), 2);
    EXPECT_EQ(w.GetEngine().GetNbInter(), 2);
    EXPECT_GE(Ranking().GetIndexColumn("Tps1_inter2"), 0);

    // Outside the standard modes nothing is reloaded.
    chronoRunWindow& heat = OpenMode(12, 1, chronoRunEngine::MODE_PARALLEL_DIFF);
    // The table pointer is compared before and after: a refused reload must leave the very same
    // table in place, not an equal one built again.
    sqlTable* before = heat.GetRankingTable();
    EXPECT_FALSE(heat.ReloadRun());
    EXPECT_EQ(heat.GetRankingTable(), before);
}

TEST_P(RunWindowTest, ARaceWithoutRowGivesAnEmptyDate)
{
    chronoRunWindow& w = Open(12, 1);
    // The title takes the date from the first row of the race table. With the rows gone the text
    // must stop after " du " rather than fail on a row that does not exist.
    w.GetBase()->GetTable("Epreuve")->RemoveAllRows();
    EXPECT_TRUE(w.MakeTitle().EndsWith(" du "));
}

// ---------------------------------------------------------------- bibs

TEST_P(RunWindowTest, BibLoadAnswersCompetitorsLapsAndForerunners)
{
    Open(12, 1);
    window->BindNotifications(*bus, this, nullptr);
    {
        luaTable request, reply;
        // The blanks around the bib are trimmed before the search, and the reply carries the
        // trimmed bib, so a pane can compare it with its own.
        request.SetString("bib", " 12 ");
        Ask(N::BIB_LOAD, request, reply);
        EXPECT_EQ(reply.GetString("bib"), "12");
        EXPECT_EQ(reply.GetString("key"), N::BIB_LOAD);
        sqlTable* row = reply.GetSqlTable("ranking");
        ASSERT_NE(row, nullptr);
        ASSERT_EQ(row->GetNbRows(), 1);
        EXPECT_EQ(row->GetCellByName("Nom", 0), "BRAVO");
        sqlTable* passages = reply.GetSqlTable("passage");
        ASSERT_NE(passages, nullptr);
        std::vector<int> seqs;
        for (int r = 0; r < passages->GetNbRows(); ++r)
            seqs.push_back(passages->GetCellIntByName("Seq", r));
        EXPECT_EQ(seqs, (std::vector<int>{10, 13, 14}));
    }
    {
        luaTable request, reply;
        // The loaded ranking has bibs 11 to 15, yet "12B" is answered with one row whose Dossard
        // is the bib as asked, suffix included. A bib without passages gives no "passage" field at
        // all, so a pane must test for its absence and not for an empty table.
        request.SetString("bib", "12B");
        Ask(N::BIB_LOAD, request, reply);
        EXPECT_EQ(reply.GetString("bib"), "12B");
        sqlTable* row = reply.GetSqlTable("ranking");
        ASSERT_NE(row, nullptr);
        ASSERT_EQ(row->GetNbRows(), 1);
        EXPECT_EQ(row->GetCellByName("Dossard", 0), "12B");
        EXPECT_TRUE(reply.IsNil("passage"));
    }
    // An empty bib, "0A" and an unknown bib count as handled, hence true, but leave the reply
    // empty. The handler is called directly because the bus would not show both facts so plainly.
    for (const char* bib : {"", "0A", "99"})
    {
        luaTable request, reply;
        request.SetString("bib", bib);
        EXPECT_TRUE(window->OnBibLoad(N::BIB_LOAD, &request, &reply)) << bib;
        EXPECT_TRUE(reply.IsEmpty()) << bib;
    }
}

TEST_P(RunWindowTest, PanesOfATypedBibShareOneReadOfItsPassagesUntilAPassageIsWritten)
{
    // While a typed bib is announced, the panes asking for its passages and
    // its recomputation share one read; a passage stored through the engine
    // or erased through the window meanwhile is seen by what follows. The
    // cases run in turn on the same run.
    enum class Meanwhile
    {
        Nothing,
        Stored,
        Erased
    };
    int32_t stored = -1;
    // The order of the cases matters because the database is not reset between them: the start
    // stored by the second case is still there in the third. This is why each turn reads its own
    // list of passages before the change instead of comparing with fixed numbers.
    for (const Meanwhile meanwhile : {Meanwhile::Nothing, Meanwhile::Stored, Meanwhile::Erased})
    {
        SCOPED_TRACE(static_cast<int>(meanwhile));
        Open(12, 1);
        // The window and the pane below leave the bus with this case.
        int pane = 0;
        // Only the address of the local integer is used, as the owner under which the window's
        // handlers and the test's own are bound. One UnbindObject at the end of the turn then
        // removes them together.
        window->BindNotifications(*bus, &pane, nullptr);
        const auto seqsOf = [&] {
            luaTable request, reply;
            request.SetString("bib", "12");
            Ask(N::BIB_LOAD, request, reply);
            std::vector<int> seqs;
            const sqlTable* passages = reply.GetSqlTable("passage");
            for (int r = 0; passages && r < passages->GetNbRows(); ++r)
                seqs.push_back(passages->GetCellIntByName("Seq", r));
            return seqs;
        };
        const std::vector<int> before = seqsOf();
        std::vector<int> first, second;
        // This handler runs inside OnPassageUpdate, while the bib is being announced, which is the
        // only time the shared read is held. It asks once before the change and once after: the
        // first answer must equal the list read earlier, the second must already show the stored
        // or erased passage.
        bus->BindNotifyHandler(N::BIB_INSERT, &pane, nullptr, [&](const wxString&, luaTable*, luaTable*) {
            first = seqsOf();
            if (meanwhile == Meanwhile::Stored)
            {
                // An earlier start of the bib.
                std::unique_ptr<sqlTable> rows(window->GetBase()->GetTableChronoPassage(12, 1, 0, false));
                rows->RemoveAllRows();
                const int row = rows->AddRow();
                // A new row's cells are set to null first, so that only the three values given
                // below are meant as data. Seq is left null: StorePassage returns the number of
                // the stored record, which the test later expects at the end of the list.
                for (int col = 0; col < rows->GetNbColumns(); ++col)
                    rows->SetCellNull(col, row);
                rows->SetCellIntByName("Id", row, 0);
                rows->SetCellByName("Dossard", row, "12");
                rows->SetCellIntByName("Heure", row, 35990000);
                stored = window->GetEngine().StorePassage(rows.get(), row);
            }
            else if (meanwhile == Meanwhile::Erased)
            {
                luaTable erase;
                erase.SetInt("passage", -1);
                window->OnPassageErase(N::PASSAGE_ERASE, &erase, nullptr);
            }
            second = seqsOf();
            return false;
        });
        // Announces the finish of bib 12 that the fixture already holds as Seq 10, with the same
        // time. The record therefore changes nothing by itself, and differences in the lists come
        // from the handler above.
        chronoPassageUpdate update;
        update.change = N::CHANGE_BIB_INSERTED;
        update.bib = "12";
        update.passage = -1;
        update.seq = 10;
        update.time = 36061000;
        luaTable record;
        update.Write(record);
        ASSERT_TRUE(window->OnPassageUpdate(N::PASSAGE_UPDATE, &record, nullptr));
        // Bib 12 starts with 10, 13 and 14 in the first turn. A stored start takes a higher Seq
        // and goes to the end; an erased finish removes the first entry, as Seq 10 is the bib's
        // only finish.
        EXPECT_EQ(first, before);
        std::vector<int> expected = before;
        if (meanwhile == Meanwhile::Stored)
        {
            ASSERT_GT(stored, 0);
            expected.push_back(stored);
        }
        else if (meanwhile == Meanwhile::Erased)
            expected.erase(expected.begin()); // the finish, Seq 10
        EXPECT_EQ(second, expected);
        // Once announced, nothing is held: a later ask reads the base, and
        // the time is the one a new read gives.
        EXPECT_EQ(window->GetEngine().GetHeldPassages("12"), nullptr);
        EXPECT_EQ(seqsOf(), expected);
        const auto runTime = [&] {
            // The default of -1 stands for an empty cell, so a time that was cleared can be told
            // from a real one. With nothing changed meanwhile, the finish at 36061000 gives a run
            // time of 61000.
            return Ranking().GetRowCellIntByName(window->GetEngine().FindBibRow("12"), "Tps_chrono1", -1);
        };
        const int32_t announced = runTime();
        if (meanwhile == Meanwhile::Nothing)
        {
            EXPECT_EQ(announced, 61000);
        }
        else if (meanwhile == Meanwhile::Erased)
        {
            EXPECT_NE(announced, 61000);
        }
        // Recomputing from a new read must give the time already announced. If the announcement
        // had used the passages held from before the change, the two values would differ here.
        window->GetEngine().RecomputeBib("12");
        EXPECT_EQ(runTime(), announced);
        // The handler above captures locals of this turn by reference. It has to leave the bus
        // before they go out of scope, or the next announcement would call into variables that no
        // longer exist.
        bus->UnbindObject(&pane);
    }
}

// A forerunner has no ranking row, so the reply gives name, first name, start time and handicap as
// plain fields and no "ranking" table. The search is bound to the window's run: "A" is found in
// run 1, while "B" gives an empty reply that still counts as handled.
TEST_P(RunWindowTest, AForerunnerIsFoundInTheWindowsRunOnly)
{
    Open(14, 1);
    luaTable request, reply;
    request.SetString("bib", "A");
    EXPECT_TRUE(window->OnBibLoad(N::BIB_LOAD, &request, &reply));
    EXPECT_EQ(reply.GetString("nom"), "OUVREUR");
    EXPECT_EQ(reply.GetString("prenom"), "Paul");
    EXPECT_EQ(reply.GetString("heure_depart"), "10h00");
    EXPECT_FALSE(reply.GetString("handicap").empty());
    EXPECT_TRUE(reply.IsNil("ranking"));

    // "B" rides run 2: not this window's.
    luaTable other, none;
    other.SetString("bib", "B");
    EXPECT_TRUE(window->OnBibLoad(N::BIB_LOAD, &other, &none));
    EXPECT_TRUE(none.IsEmpty());
}

// Before any start is announced, the reply has an empty bib and passage 0. The defaults "x" and 5
// differ from those values, so a missing field would fail the test. The finish announces 14 after
// the start announced 13, and 13 must remain.
TEST_P(RunWindowTest, TheNextBibComesFromTheStartOnly)
{
    Open(12, 1);
    luaTable empty;
    EXPECT_TRUE(window->OnBibNextLoad(N::BIB_NEXT_LOAD, nullptr, &empty));
    EXPECT_EQ(empty.GetString("bib", "x"), "");
    EXPECT_EQ(empty.GetInt("passage", 5), 0);
    luaTable start, finish, reply;
    start.SetInt("passage", 0).SetString("bib", "13");
    finish.SetInt("passage", -1).SetString("bib", "14");
    EXPECT_TRUE(window->OnBibNext(N::BIB_NEXT, &start, nullptr));
    EXPECT_TRUE(window->OnBibNext(N::BIB_NEXT, &finish, nullptr));
    EXPECT_TRUE(window->OnBibNextLoad(N::BIB_NEXT_LOAD, nullptr, &reply));
    EXPECT_EQ(reply.GetString("bib"), "13");
}

// ---------------------------------------------------------------- passages

TEST_P(RunWindowTest, PassageLoadAnswersByOrderAndSeq)
{
    Open(12, 1);
    // Returns the Seq numbers in the order of the reply's table, and an empty list when there is
    // no table. The order itself is part of what is checked.
    const auto seqs = [&](luaTable& request) {
        luaTable reply;
        EXPECT_TRUE(window->OnPassageLoad(N::PASSAGE_LOAD, &request, &reply));
        std::vector<int> out;
        sqlTable* table = reply.GetSqlTable("table_passage");
        for (int r = 0; table && r < table->GetNbRows(); ++r)
            out.push_back(table->GetCellIntByName("Seq", r));
        return out;
    };
    luaTable first;
    // The position counts from the oldest record even though full lists come newest first: order 0
    // gives Seq 10, which is the last entry of 12, 11, 10. The valid positions are 0 to 2 here; -1
    // and 3 fall outside and give the whole list.
    first.SetInt("passage", -1).SetInt("order", 0);
    EXPECT_EQ(seqs(first), (std::vector<int>{10}));
    for (int order : {-1, 3})
    {
        luaTable all;
        all.SetInt("passage", -1).SetInt("order", order);
        EXPECT_EQ(seqs(all), (std::vector<int>{12, 11, 10})) << order;
    }
    luaTable oldest;
    oldest.SetInt("passage", -1).SetBool("order_desc", false);
    EXPECT_EQ(seqs(oldest), (std::vector<int>{10, 11, 12}));
    luaTable second;
    second.SetInt("passage", -1).SetInt("order", 1).SetBool("order_desc", false);
    EXPECT_EQ(seqs(second), (std::vector<int>{11}));
    luaTable one;
    // A Seq names one record by itself, so neither a passage nor an order is needed.
    one.SetInt("seq", 11);
    EXPECT_EQ(seqs(one), (std::vector<int>{11}));

    luaTable request, reply;
    request.SetInt("passage", -1);
    ASSERT_TRUE(window->OnPassageLoad(N::PASSAGE_LOAD, &request, &reply));
    sqlTable* table = reply.GetSqlTable("table_passage");
    ASSERT_NE(table, nullptr);
    // The reply carries its own column labels for the pane: Dossard is shown as "Dos" and
    // Dossard_anc as "Anc". Panes that read cells must go on using the column names.
    EXPECT_EQ(table->GetColumnLabelByName("Seq"), "Seq");
    EXPECT_EQ(table->GetColumnLabelByName("Heure"), "Heure");
    EXPECT_EQ(table->GetColumnLabelByName("Dossard"), "Dos");
    EXPECT_EQ(table->GetColumnLabelByName("Dossard_anc"), "Anc");
    EXPECT_EQ(reply.GetInt("passage", 0), -1);
}

// The erase is limited to one point of one run. Run 1 holds five records and run 2 one; removing
// the three finishes of run 1 leaves 2 + 1 = 3 for the event. The second count would catch a
// delete that forgot the run or the point.
TEST_P(RunWindowTest, PassageEraseDeletesThePointsRecordsOfTheRun)
{
    Open(12, 1);
    luaTable request;
    request.SetInt("passage", -1);
    ASSERT_TRUE(window->OnPassageErase(N::PASSAGE_ERASE, &request, nullptr));
    EXPECT_EQ(db->engine->SelectInt("Select Count(*) From Resultat_Chrono Where Code_evenement = 12 And Code_manche "
                                    "= 1 And Id = -1",
                                    -1),
              0);
    EXPECT_EQ(db->engine->SelectInt("Select Count(*) From Resultat_Chrono Where Code_evenement = 12", -1), 3);
}

// The "socket" flag marks a record that came from another station. Such a record is offered to the
// host for its pane, while a local one with the same content is not, since the counter must stay
// at 0 after it.
TEST_P(RunWindowTest, RelayedPassagesGoToTheirPaneFirst)
{
    Open(12, 1);
    luaTable local, relayed;
    local.SetInt("passage", 0).SetString("bib", "11").SetInt("time", 36000000).SetInt("seq", 20);
    relayed.SetInt("passage", 0)
        .SetString("bib", "11")
        .SetInt("time", 36000000)
        .SetInt("seq", 21)
        .SetBool("socket", true);
    window->OnPassageInsert(N::PASSAGE_INSERT, &local, nullptr);
    EXPECT_EQ(host.forwardedInserts, 0);
    window->OnPassageInsert(N::PASSAGE_INSERT, &relayed, nullptr);
    EXPECT_EQ(host.forwardedInserts, 1);
    window->OnPassageUpdate(N::PASSAGE_UPDATE, &relayed, nullptr);
    EXPECT_EQ(host.forwardedUpdates, 1);
}

// ---------------------------------------------------------------- rankings

TEST_P(RunWindowTest, RankingLoadOfTheLastAlpineRun)
{
    Open(12, 2);
    window->BindNotifications(*bus, this, nullptr);
    luaTable request, reply;
    // A field the window does not know must come back unchanged in the reply, so a pane can
    // recognise its own request.
    request.SetString("mine", "kept");
    EXPECT_EQ(Ask(N::RANKING_LOAD, request, reply), 1);
    // In the last run the list goes by the total: run time and rank first, then total, rank and
    // difference, then the intermediates, sorted by Tps. The key context is built from the
    // discipline and the counts of runs, intermediates and penalties, here 2, 1 and 0. The spacing
    // inside the lists is compared as well.
    EXPECT_EQ(reply.GetString("columns_ranking"), "Tps2,Clt2, Tps, Clt, Diff,Tps2_inter1,Clt2_inter1");
    EXPECT_EQ(reply.GetString("order_ranking"), "Tps, Dossard");
    EXPECT_EQ(reply.GetString("columns_inrace"), "Tps2_inter1,Clt2_inter1");
    EXPECT_EQ(reply.GetString("columns_start"), "Rang2");
    EXPECT_EQ(reply.GetString("order_start"), "Rang2, Dossard");
    EXPECT_EQ(reply.GetString("columns_std"), "Dossard, Nom, Prenom, Sexe, Categ, Comite, Club");
    EXPECT_EQ(reply.GetString("key_context"), "_ALP_M2_I1_P0");
    EXPECT_EQ(reply.GetString("mine"), "kept");
    EXPECT_EQ(reply.GetInt("Nb_manche"), 2);
    EXPECT_EQ(reply.GetInt("Code_manche"), 2);
    EXPECT_TRUE(reply.IsNil("Val_pena"));
    sqlTable* ranking = reply.GetSqlTable("ranking");
    ASSERT_NE(ranking, nullptr);
    EXPECT_EQ(ranking->GetNbRows(), Ranking().GetNbRows());
    // The pane receives a table of its own with the same rows. Handing out the window's table
    // would let a pane sort or change the ranking that the engine is working on.
    EXPECT_NE(ranking, window->GetRankingTable());
}

// With two penalty stages, the columns show the raw time, one column per stage, their total and
// then the time with penalties. The stage count goes into the key context as "_P2", so layouts
// with different stage counts have different keys.
TEST_P(RunWindowTest, RankingLoadOfABiathlonListsItsStages)
{
    Open(13, 1);
    luaTable request, reply;
    ASSERT_TRUE(window->OnRankingLoad(N::RANKING_LOAD, &request, &reply));
    EXPECT_EQ(reply.GetString("columns_ranking"), "Tps_chrono1, Pena1_1, Pena2_1, Pena_total_1, Tps1, Clt1, Diff1");
    EXPECT_TRUE(reply.GetString("key_context").EndsWith("_P2"));
    EXPECT_EQ(reply.GetInt("Nb_pena"), 2);
}

// The first request filters with a Lua condition on the row's columns and keeps 3 of the 5 rows.
// The second gives a race number, from which the window makes the condition itself, and keeps 2.
TEST_P(RunWindowTest, RankingFiltersSelectRows)
{
    Open(12, 1);
    luaTable request, reply;
    request.SetString("filter", "Categ == 'U16'");
    ASSERT_TRUE(window->OnRankingLoad(N::RANKING_LOAD, &request, &reply));
    sqlTable* ranking = reply.GetSqlTable("ranking");
    ASSERT_NE(ranking, nullptr);
    ASSERT_EQ(ranking->GetNbRows(), 3);
    for (int r = 0; r < ranking->GetNbRows(); ++r)
        EXPECT_EQ(ranking->GetCellByName("Categ", r), "U16");

    // Race 2 is the men's: the race filter writer's condition.
    luaTable race, raceReply;
    race.SetString("filter_epreuve", "2");
    ASSERT_TRUE(window->OnRankingLoad(N::RANKING_LOAD, &race, &raceReply));
    sqlTable* men = raceReply.GetSqlTable("ranking");
    ASSERT_NE(men, nullptr);
    EXPECT_EQ(men->GetNbRows(), 2);
}

// Heat modes send the lists for start, in-race and ranking as empty strings, not as missing
// fields; the default "x" tells the two apart. The key context is then the name of the mode alone.
// The duel adds Val_pena, an integer 0, which the Alpine reply leaves out.
TEST_P(RunWindowTest, HeatModesListTheStandardColumnsOnly)
{
    OpenMode(15, 1, chronoRunEngine::MODE_PARALLEL_TOTAL);
    luaTable request, reply;
    ASSERT_TRUE(window->OnRankingLoad(N::RANKING_LOAD, &request, &reply));
    EXPECT_EQ(reply.GetString("columns_std"), "Dossard, Nom, Prenom, Sexe, Categ, Comite, Club");
    for (const char* list : {"columns_start", "columns_inrace", "columns_ranking", "order_start", "order_ranking"})
        EXPECT_EQ(reply.GetString(list, "x"), "") << list;
    EXPECT_EQ(reply.GetString("key_context"), "_parallel_total");

    OpenMode(15, 1, chronoRunEngine::MODE_DUEL);
    luaTable duel, duelReply;
    ASSERT_TRUE(window->OnRankingLoad(N::RANKING_LOAD, &duel, &duelReply));
    EXPECT_TRUE(duelReply.IsInteger("Val_pena"));
    EXPECT_EQ(duelReply.GetInt("Val_pena", 5), 0);
    EXPECT_EQ(duelReply.GetString("key_context"), "_duel");
}

// Seven rows cover the classes: 61000 and 59000 are ok, one each is DNS, DNF and DSQ, and both the
// 0 and the null count as ko. The parts add up to the total, 2 + 1 + 1 + 1 + 2 = 7, so a row
// counted twice or not at all would show.
TEST_P(RunWindowTest, StatRankingCountsTheRawTimes)
{
    Open(12, 1);
    sqlTable& table = Ranking();
    while (table.GetNbRows() < 7)
        table.AddRow();
    const int column = table.GetIndexColumn("Tps_chrono1");
    ASSERT_GE(column, 0);
    const int32_t values[] = {61000, 59000, sqlChrono::GetDns(), sqlChrono::GetDnf(), sqlChrono::GetDsq(), 0};
    for (int r = 0; r < 6; ++r)
        table.SetCellInt(column, r, values[r]);
    table.SetCellNull(column, 6);
    luaTable reply;
    ASSERT_TRUE(window->OnStatRankingLoad(N::STAT_RANKING_LOAD, nullptr, &reply));
    chronoStatRanking stat;
    stat.Read(reply);
    EXPECT_EQ(stat.total, 7);
    EXPECT_EQ(stat.ok, 2);
    EXPECT_EQ(stat.dns, 1);
    EXPECT_EQ(stat.dnf, 1);
    EXPECT_EQ(stat.dsq, 1);
    EXPECT_EQ(stat.ko, 2);
    EXPECT_EQ(reply.GetString("key"), N::STAT_RANKING_LOAD);
}

// The window holds its best row between requests. The cell of bib 11 is set to 50000 behind the
// engine's back, so with force false the answer is still 14, and a request that does not mention
// force searches again and finds 11.
TEST_P(RunWindowTest, BestTimeLoadAnswersTheRowTheWindowHolds)
{
    Open(12, 1);
    luaTable request, reply;
    ASSERT_TRUE(window->OnBestTimeLoad(N::BEST_TIME_LOAD, &request, &reply));
    EXPECT_EQ(reply.GetString("bib"), "14");
    EXPECT_EQ(reply.GetInt("total_time"), 59000);
    EXPECT_TRUE(reply.IsInteger("inter1"));
    ASSERT_NE(reply.GetSqlTable("ranking"), nullptr);

    // Without force the held row stands though another is now better.
    sqlTable& table = Ranking();
    table.SetCellIntByName("Tps1", table.GetRowIndex(window->GetEngine().FindBibRow("11")), 50000);
    luaTable held, heldReply;
    held.SetBool("force", false);
    ASSERT_TRUE(window->OnBestTimeLoad(N::BEST_TIME_LOAD, &held, &heldReply));
    EXPECT_EQ(heldReply.GetString("bib"), "14");
    luaTable forced, forcedReply;
    ASSERT_TRUE(window->OnBestTimeLoad(N::BEST_TIME_LOAD, &forced, &forcedReply));
    EXPECT_EQ(forcedReply.GetString("bib"), "11");
}

// ---------------------------------------------------------------- races

TEST_P(RunWindowTest, RaceLoadCopiesTheRaceTables)
{
    Open(12, 1);
    luaTable request, reply;
    request.SetString("filter_epreuve", "2");
    ASSERT_TRUE(window->OnRaceLoad(N::RACE_LOAD, &request, &reply));
    luaTable tables = reply.GetTablePinned("tables", false);
    for (const char* name : {"Evenement", "Epreuve", "Epreuve_Alpine", "Epreuve_Nordique", "Epreuve_Alpine_Manche",
                             "Epreuve_Alpine_Manche_Ouvreur", "Categorie", "Discipline", "Pistes"})
        EXPECT_NE(tables.GetSqlTable(name), nullptr) << name;
    sqlTable* races = tables.GetSqlTable("Epreuve");
    ASSERT_NE(races, nullptr);
    // Race 2 alone is kept in the copied race table. Compare the last request of this test, where
    // race 9 does not exist: a filter that matches no race gives back both instead of an empty
    // table.
    ASSERT_EQ(races->GetNbRows(), 1);
    EXPECT_EQ(races->GetCellIntByName("Code_epreuve", 0), 2);
    EXPECT_EQ(reply.GetInt("Nb_manche"), 2);
    EXPECT_TRUE(reply.IsNil("Code_qrx"));

    // A live-results client's command is the live session's to answer.
    host.remote = true;
    luaTable remote, remoteReply;
    EXPECT_FALSE(window->OnRaceLoad(N::RACE_LOAD, &remote, &remoteReply));
    EXPECT_TRUE(remoteReply.IsEmpty());
    host.remote = false;

    luaTable every, everyReply;
    every.SetString("filter_epreuve", "9");
    ASSERT_TRUE(window->OnRaceLoad(N::RACE_LOAD, &every, &everyReply));
    EXPECT_EQ(everyReply.GetTablePinned("tables", false).GetSqlTable("Epreuve")->GetNbRows(), 2);
}

// The school's code and signature come from the host and are added for this race, while the Alpine
// race in the test above has no Code_qrx. The accented signature checks that the text passes as
// Unicode.
TEST_P(RunWindowTest, ASkiSchoolRaceLoadNamesTheSchool)
{
    Open(14, 1);
    luaTable request, reply;
    ASSERT_TRUE(window->OnRaceLoad(N::RACE_LOAD, &request, &reply));
    EXPECT_EQ(reply.GetString("Code_qrx"), "123");
    EXPECT_EQ(reply.GetString("Signature_qrx"), wxString::FromUTF8("école"));

    luaTable medals;
    ASSERT_TRUE(window->OnMedalsLoad(N::MEDALS_LOAD, nullptr, &medals));
    EXPECT_NE(medals.GetSqlTable("medals"), nullptr);
    luaTable forerunners;
    ASSERT_TRUE(window->OnForerunnerLoad(N::FORERUNNER_LOAD, nullptr, &forerunners));
    EXPECT_NE(forerunners.GetSqlTable("forerunner"), nullptr);
    // Unlike the bib and statistics replies, this one does not repeat the key of its request.
    EXPECT_TRUE(forerunners.IsNil("key"));
}

// ---------------------------------------------------------------- senders

TEST_P(RunWindowTest, ARelayedFilterIsRefusedAndALocalOneCannotReachTheSystem)
{
    Open(12, 1);
    // The filter text would create this file if it could run a system command, so the file's
    // absence is the real check at the end of the test.
    const wxString marker = folder.path + "/m";
    const wxString attack = "os.execute('touch " + marker + "') or true";
    luaTable relayed, reply;
    relayed.SetString("filter", attack).SetBool("socket", true);
    const size_t lines = sink.lines.size();
    // A filter marked as relayed is turned down with exactly one log line and no table, whatever
    // its text says. Filters written by local panes take the other path below.
    EXPECT_FALSE(window->OnRankingLoad(N::RANKING_LOAD, &relayed, &reply));
    EXPECT_TRUE(reply.IsNil("ranking"));
    EXPECT_EQ(sink.lines.size(), lines + 1);

    luaTable local, localReply;
    local.SetString("filter", attack);
    window->OnRankingLoad(N::RANKING_LOAD, &local, &localReply);
    sqlTable* rows = localReply.GetSqlTable("ranking");
    // Both outcomes are accepted for the local request, no table or an empty one. What must not
    // happen is that a row passes the condition or that the marker file appears.
    EXPECT_TRUE(rows == nullptr || rows->GetNbRows() == 0);
    EXPECT_FALSE(wxFileExists(marker));
}

// The condition lacks its right-hand side and cannot be compiled as Lua. The request must fail as
// a whole: no table is sent, because an unfiltered one would look like a valid answer, and at
// least one line is logged.
TEST_P(RunWindowTest, AFailingFilterGivesOneLineAndNoRows)
{
    Open(12, 1);
    luaTable request, reply;
    request.SetString("filter", "Categ ==");
    const size_t lines = sink.lines.size();
    EXPECT_FALSE(window->OnRankingLoad(N::RANKING_LOAD, &request, &reply));
    EXPECT_TRUE(reply.IsNil("ranking"));
    EXPECT_GE(sink.lines.size(), lines + 1);
}

// Goes through the kinds of sender in turn. An unknown signature is refused, with one log line
// that names it, and the cell stays empty. A device on the bus, a relayed record and a pane of the
// window pass this check.
TEST_P(RunWindowTest, PenaltiesComeOnlyFromKnownSenders)
{
    Open(13, 1);
    const auto pena = [&](const char* bib) { return CellOf(bib, "Pena1_1"); };
    luaTable stranger;
    stranger.SetString("signature", "sig:x").SetInt("col", 1).SetInt("value", 2).SetString("bib", "21");
    const size_t lines = sink.lines.size();
    EXPECT_FALSE(window->OnBibPenalty(N::BIB_PENALTY, &stranger, nullptr));
    EXPECT_EQ(pena("21"), "");
    ASSERT_EQ(sink.lines.size(), lines + 1);
    EXPECT_NE(sink.lines.back().first.Find("sig:x"), wxNOT_FOUND);

    // A device of the window's bus.
    folder.Write("judge.lua", "device = {GetInformation = function() return {} end, OnInit = function() end, "
                              "OnClose = function() end}\n");
    auto* device = new advDevice();
    luaTable parameters;
    ASSERT_TRUE(device->OpenScript(nullptr, folder.path + "/judge.lua", parameters));
    ASSERT_TRUE(bus->AddDevice(device));
    luaTable signedByDevice;
    signedByDevice.SetString("signature", advNotificationServer::MakeSignature(device->GetLuaHost()))
        .SetInt("col", 1)
        .SetInt("value", 2)
        .SetString("bib", "21");
    EXPECT_TRUE(window->OnBibPenalty(N::BIB_PENALTY, &signedByDevice, nullptr));
    EXPECT_EQ(pena("21"), "2");

    // A relayed record (an authenticated peer) and a pane of the window.
    luaTable relayed;
    relayed.SetString("signature", "sig:peer")
        .SetInt("col", 1)
        .SetInt("value", 1)
        .SetString("bib", "22")
        .SetBool("socket", true);
    EXPECT_TRUE(window->OnBibPenalty(N::BIB_PENALTY, &relayed, nullptr));
    EXPECT_EQ(pena("22"), "1");
    luaTable pane;
    // The sender is known here, so the refusal comes from the column alone. Bib 22 would also be a
    // valid target, which leaves col -1 as the single fault.
    pane.SetString("signature", "sig:pane").SetInt("col", -1).SetInt("value", 1).SetString("bib", "22");
    EXPECT_FALSE(window->OnBibPenalty(N::BIB_PENALTY, &pane, nullptr)) << "col -1";

    // Unsigned: taken, nothing changes.
    luaTable unsigned_;
    // The value 0 differs from the 2 already stored, so the last check would notice if this record
    // were applied. The true result only says that the record needs no further handling.
    unsigned_.SetInt("col", 1).SetInt("value", 0).SetString("bib", "21");
    EXPECT_TRUE(window->OnBibPenalty(N::BIB_PENALTY, &unsigned_, nullptr));
    EXPECT_EQ(pena("21"), "2");
}

// Four owners, four outcomes. The window's own record is taken as an echo: true, no
// acknowledgement, no change. A relayed judge gets an acknowledgement with status true, and the
// key goes on to the ranking panes. An unknown bib is still acknowledged, with status false. An
// unknown local owner gets false and an empty reply.
TEST_P(RunWindowTest, GatePenaltiesAreAcknowledgedWithTheirStatus)
{
    Open(13, 1);
    window->BindNotifications(*bus, this, nullptr);
    luaTable own, ownReply;
    own.SetString("owner", "sig:window").SetInt("bib", 21).SetInt("gate", 1).SetInt("penalty", 1);
    EXPECT_TRUE(window->OnPenaltyAdd(N::PENALTY_ADD, &own, &ownReply));
    EXPECT_TRUE(ownReply.IsEmpty());
    EXPECT_EQ(CellOf("21", "Pena1_1"), "");

    luaTable judge, ack;
    judge.SetString("owner", "sig:judge")
        .SetInt("bib", 21)
        .SetInt("gate", 1)
        .SetInt("penalty", 1)
        .SetBool("socket", true);
    EXPECT_TRUE(window->OnPenaltyAdd(N::PENALTY_ADD, &judge, &ack));
    EXPECT_EQ(ack.GetString("key"), N::PENALTY_ACK);
    EXPECT_TRUE(ack.GetBool("status", false));
    EXPECT_EQ(CellOf("21", "Pena1_1"), "1");
    EXPECT_EQ(host.rankingPanes, (std::vector<wxString>{N::PENALTY_ADD}));

    luaTable nobody, nobodyAck;
    nobody.SetString("owner", "sig:judge")
        .SetInt("bib", 99)
        .SetInt("gate", 1)
        .SetInt("penalty", 1)
        .SetBool("socket", true);
    EXPECT_TRUE(window->OnPenaltyAdd(N::PENALTY_ADD, &nobody, &nobodyAck));
    EXPECT_EQ(nobodyAck.GetString("key"), N::PENALTY_ACK);
    // The default is the opposite of the expected value, here and for the positive status above,
    // so an acknowledgement without a status field fails the test.
    EXPECT_FALSE(nobodyAck.GetBool("status", true));

    luaTable stranger, strangerAck;
    stranger.SetString("owner", "sig:x").SetInt("bib", 22).SetInt("gate", 1).SetInt("penalty", 1);
    EXPECT_FALSE(window->OnPenaltyAdd(N::PENALTY_ADD, &stranger, &strangerAck));
    EXPECT_TRUE(strangerAck.IsEmpty());
    EXPECT_EQ(CellOf("22", "Pena1_1"), "");
}

// The same request is sent in both modes. In the standard mode it is accepted but bib 13 keeps its
// empty time, since times there come from the passages; in the net time mode it writes 70000.
TEST_P(RunWindowTest, NetTimesCountOnlyInTheNetTimeMode)
{
    Open(12, 1);
    luaTable request;
    request.SetString("signature", "sig:pane").SetInt("time", 70000).SetString("bib", "13").SetInt("passage", -1);
    EXPECT_TRUE(window->OnNetTimeAdd(N::NET_TIME_ADD, &request, nullptr));
    EXPECT_EQ(CellOf("13", "Tps_chrono1"), "");

    Open(12, 1, chronoRunEngine::MODE_NET_TIME);
    // Neither -1 nor 0 is a usable net time. Both are answered with true and skipped, so a device
    // sending them does not look like an unknown sender.
    for (int ignored : {-1, 0})
    {
        luaTable none;
        none.SetString("signature", "sig:pane").SetInt("time", ignored).SetString("bib", "13");
        EXPECT_TRUE(window->OnNetTimeAdd(N::NET_TIME_ADD, &none, nullptr));
    }
    // Read with a default of -5, so an empty cell also has a value to compare. The unknown sender
    // must leave exactly this value, before the known one replaces it.
    const int32_t before =
        Ranking().GetCellIntByName("Tps_chrono1", Ranking().GetRowIndex(window->GetEngine().FindBibRow("13")), -5);
    luaTable stranger;
    stranger.SetString("signature", "sig:x").SetInt("time", 70000).SetString("bib", "13").SetInt("passage", -1);
    EXPECT_FALSE(window->OnNetTimeAdd(N::NET_TIME_ADD, &stranger, nullptr));
    EXPECT_EQ(
        Ranking().GetCellIntByName("Tps_chrono1", Ranking().GetRowIndex(window->GetEngine().FindBibRow("13")), -5),
        before);
    EXPECT_TRUE(window->OnNetTimeAdd(N::NET_TIME_ADD, &request, nullptr));
    EXPECT_EQ(
        Ranking().GetCellIntByName("Tps_chrono1", Ranking().GetRowIndex(window->GetEngine().FindBibRow("13")), -5),
        70000);
}

TEST_P(RunWindowTest, RunReloadAppliesTheCountAndRecomputes)
{
    Open(12, 1);
    // Drops what was sent while the window was opening, so the first key seen below comes from the
    // reload itself. The intermediate count is announced first, which lets the panes adapt before
    // the results that follow.
    sent.clear();
    ASSERT_TRUE(window->OnRunReload(N::RUN_RELOAD, nullptr, nullptr));
    EXPECT_EQ(host.applied, (std::vector<int>{1}));
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), N::NB_INTER);
}

// ---------------------------------------------------------------- bad input

TEST_P(RunWindowTest, AWindowWithoutBaseAnswersNoDataRequests)
{
    // Built by hand because Open would give the window a base. Each data request must return false
    // and raise at least one assertion, which the counter catches so the test can go on. The next
    // bib is plain memory of the window and works without a base.
    window = std::make_unique<chronoRunWindow>(bus.get(), &host, &host, chronoRunEngine::MODE_STD);
    AssertCounter asserts;
    luaTable request, reply;
    request.SetString("bib", "12");
    EXPECT_FALSE(window->OnRankingLoad(N::RANKING_LOAD, &request, &reply));
    EXPECT_FALSE(window->OnBibLoad(N::BIB_LOAD, &request, &reply));
    EXPECT_FALSE(window->OnForerunnerLoad(N::FORERUNNER_LOAD, &request, &reply));
    EXPECT_GE(asserts.Count(), 3);
    luaTable next;
    next.SetInt("passage", 0).SetString("bib", "7");
    EXPECT_TRUE(window->OnBibNext(N::BIB_NEXT, &next, nullptr));
    luaTable nextReply;
    EXPECT_TRUE(window->OnBibNextLoad(N::BIB_NEXT_LOAD, nullptr, &nextReply));
    EXPECT_EQ(nextReply.GetString("bib"), "7");
}

// Each handler checks the key it is called with and the reply it must fill. The three wrong calls
// raise one assertion each, and the reply handed to the first one stays empty.
TEST_P(RunWindowTest, AWrongKeyOrAMissingReplyIsRefused)
{
    Open(12, 1);
    AssertCounter asserts;
    luaTable request, reply;
    request.SetString("bib", "12");
    EXPECT_FALSE(window->OnBibLoad(N::RANKING_LOAD, &request, &reply));
    EXPECT_FALSE(window->OnBibLoad(N::BIB_LOAD, &request, nullptr));
    EXPECT_FALSE(window->OnPassageLoad(N::PASSAGE_LOAD, &request, nullptr));
    EXPECT_EQ(asserts.Count(), 3);
    EXPECT_TRUE(reply.IsEmpty());
}

// A bare condition is trimmed and wrapped into a return statement; a text that already contains
// its own return is used as it stands. The line break before the closing bracket keeps a Lua
// comment at the end of the condition from swallowing it. "returned == 1" shows that the word
// return is matched whole and not as a prefix.
TEST(RunWindowRules, FilterChunks)
{
    EXPECT_EQ(chronoRunWindow::MakeFilterChunk(""), "");
    EXPECT_EQ(chronoRunWindow::MakeFilterChunk(" Categ == 'U16' "), "return (Categ == 'U16'\n)");
    EXPECT_EQ(chronoRunWindow::MakeFilterChunk("if Sexe ~= 'F' then return false end\nreturn true"),
              "if Sexe ~= 'F' then return false end\nreturn true");
    EXPECT_EQ(chronoRunWindow::MakeFilterChunk("returned == 1"), "return (returned == 1\n)");
}

// Run 1 of 2 sorts on its own time, Tps1, while a single run is also the last one and sorts on the
// total, Tps. The ski school layout drops Comite and Club and adds points and medal. Intermediates
// come in pairs of time and rank, so two of them give four columns.
TEST(RunWindowRules, RankingColumnsOfEveryKindOfRun)
{
    const auto run1of2 = chronoRunWindow::MakeRankingColumns(1, 2, 0, 0, false, false);
    EXPECT_EQ(run1of2.ranking, "Tps1,Clt1");
    EXPECT_EQ(run1of2.orderRanking, "Tps1, Dossard");
    EXPECT_EQ(run1of2.inrace, "");
    const auto qrx = chronoRunWindow::MakeRankingColumns(1, 1, 0, 0, true, false);
    EXPECT_EQ(qrx.std, "Dossard, Nom, Prenom, Sexe, Categ");
    EXPECT_EQ(qrx.ranking, "Tps1,Clt1, PtsClt1, Medaille1");
    EXPECT_EQ(qrx.orderRanking, "Tps, Dossard");
    const auto inters = chronoRunWindow::MakeRankingColumns(1, 1, 2, 0, false, false);
    EXPECT_EQ(inters.inrace, "Tps1_inter1,Clt1_inter1,Tps1_inter2,Clt1_inter2");
    EXPECT_EQ(chronoRunWindow::MakeKeyContext(1, "ALP", 2, 1, 0), "_ALP_M2_I1_P0");
    EXPECT_EQ(chronoRunWindow::MakeKeyContext(8, "ALP", 2, 1, 0), "_duel");
}

// ---------------------------------------------------------------- commands

TEST_P(RunWindowTest, EraseRunTakesTheRunAwayAndAnnouncesIt)
{
    // Adds an intermediate time for the same competitor in both runs. A delete that left out the
    // run would take both, and the counts for run 2 below would show it.
    ASSERT_TRUE(db->Run({"Insert Into Resultat_Inter (Code_evenement, Code_manche, Code_inter, Code_coureur, Tps) "
                         "Values (12, 1, 1, 'A1', 30000), (12, 2, 1, 'A1', 31000)"}));
    chronoRunWindow& w = Open(12, 1);
    ASSERT_NE(w.GetEngine().GetBestRow(), nullptr);
    sent.clear();
    ASSERT_TRUE(w.EraseRun());
    const auto count = [this](const char* table, int run) {
        return db->engine->SelectInt(wxString::Format("Select Count(*) From %s Where Code_evenement = 12 And "
                                                      "Code_manche = %d",
                                                      table, run),
                                     -1);
    };
    EXPECT_EQ(count("Resultat_Chrono", 1), 0);
    EXPECT_EQ(count("Resultat_Inter", 1), 0);
    EXPECT_EQ(count("Resultat_Chrono", 2), 1) << "the other run stays";
    EXPECT_EQ(count("Resultat_Inter", 2), 1);
    // Counts times above 0 instead of rows, so the check holds whether the erase removes the
    // result rows or just empties their times.
    EXPECT_EQ(db->engine->SelectInt("Select Count(*) From Resultat_Manche Where Code_evenement = 12 And "
                                    "Code_manche = 1 And Tps_chrono > 0",
                                    -1),
              0);
    EXPECT_EQ(w.GetEngine().GetBestRow(), nullptr);
    const std::vector<wxString> expected{N::RUN_ERASE, N::BEST_TIME, N::STAT_RANKING};
    std::vector<wxString> keys;
    // Other keys may be sent in between and are ignored; only the relative order of these three is
    // fixed. The erase is announced before the best time and the statistics that result from it.
    for (const wxString& key : sent)
        if (key == N::RUN_ERASE || key == N::BEST_TIME || key == N::STAT_RANKING)
            keys.push_back(key);
    EXPECT_EQ(keys, expected);
}

// The table is dropped after the window has loaded, so the erase is the first to miss it. All five
// passages and the 61000 of bib 11 must still be stored, the best row must stay, and no pane may
// hear of an erase that did not happen.
TEST_P(RunWindowTest, AFailedEraseDeletesNothingAndSendsNothing)
{
    chronoRunWindow& w = Open(12, 1);
    // The last of the three deletes fails: the first two are rolled back.
    ASSERT_TRUE(db->Run({"Drop Table Resultat_Inter"}));
    sent.clear();
    EXPECT_FALSE(w.EraseRun());
    EXPECT_EQ(db->engine->SelectInt("Select Count(*) From Resultat_Chrono Where Code_evenement = 12 And "
                                    "Code_manche = 1",
                                    -1),
              5);
    EXPECT_EQ(db->engine->SelectInt("Select Count(*) From Resultat_Manche Where Code_evenement = 12 And "
                                    "Code_manche = 1 And Tps_chrono = 61000",
                                    -1),
              1);
    // GoogleTest evaluates the text after the check only when the check fails, so front() is not
    // called on an empty list.
    EXPECT_TRUE(sent.empty()) << sent.front();
    EXPECT_NE(w.GetEngine().GetBestRow(), nullptr);
}

// The four finish columns and the intermediate each have their own best, and the values are chosen
// so that the leader changes. Bib 11 leads the raw times, 50000 against 52000, and bib 14 leads
// with penalties, 53000 against 56000. A single reference row for all columns would give wrong or
// negative differences.
TEST_P(RunWindowTest, EachDifferenceIsMeasuredFromTheBestOfItsOwnColumn)
{
    chronoRunWindow& w = Open(12, 2);
    sqlTable& t = Ranking();
    for (const char* column : {"Tps_chrono2", "Tps2", "Diff_chrono2", "Diff2", "Tps_chrono", "Tps", "Diff_chrono",
                               "Diff", "Tps2_inter1", "Diff2_inter1"})
        ASSERT_GE(t.GetIndexColumn(column), 0) << column;
    // 11 is fastest on the raw time and the raw total, 14 once penalties
    // are in, on the total and at the intermediate.
    const auto set = [&](const char* bib, int raw, int withPenalty, int totalRaw, int total, int inter) {
        sqlRow* row = w.GetEngine().FindBibRow(bib);
        ASSERT_NE(row, nullptr) << bib;
        t.SetRowCellInt(row, t.GetIndexColumn("Tps_chrono2"), raw);
        t.SetRowCellInt(row, t.GetIndexColumn("Tps2"), withPenalty);
        t.SetRowCellInt(row, t.GetIndexColumn("Tps_chrono"), totalRaw);
        t.SetRowCellInt(row, t.GetIndexColumn("Tps"), total);
        t.SetRowCellInt(row, t.GetIndexColumn("Tps2_inter1"), inter);
    };
    set("11", 50000, 56000, 108000, 116000, 25000);
    set("14", 52000, 53000, 109000, 112000, 24000);
    luaTable finish;
    finish.SetInt("passage", -1);
    sqlRow* row = w.GetEngine().FindBibRow("14");
    ASSERT_TRUE(w.ComputeRankingDiffs(&t, row, &finish));
    const auto diff = [&](const char* bib, const char* column) {
        // The default of -99 appears for an empty cell, so a difference that was never written
        // cannot be mistaken for the 0 of the best row.
        return t.GetRowCellInt(w.GetEngine().FindBibRow(bib), t.GetIndexColumn(column), -99);
    };
    EXPECT_EQ(diff("14", "Diff_chrono2"), 2000);
    EXPECT_EQ(diff("11", "Diff2"), 3000) << "from 14's 53000, not from 11's raw best";
    EXPECT_EQ(diff("14", "Diff2"), 0);
    EXPECT_EQ(diff("14", "Diff_chrono"), 1000);
    EXPECT_EQ(diff("14", "Diff"), 0);
    EXPECT_EQ(diff("11", "Diff"), 4000);
    luaTable inter;
    inter.SetInt("passage", 1);
    ASSERT_TRUE(w.ComputeRankingDiffs(&t, row, &inter));
    EXPECT_EQ(diff("11", "Diff2_inter1"), 1000);
    EXPECT_EQ(diff("14", "Diff2_inter1"), 0);

    // A slower time for 11 leaves 14 the best: only 11's own difference is
    // measured again. A faster one makes 11 the best: every row follows.
    sqlRow* eleven = w.GetEngine().FindBibRow("11");
    // First 60000 - 53000 = 7000 for bib 11, with 14 still at 0. Then 51000 makes 11 the best, and
    // 14 moves to 53000 - 51000 = 2000 although the call names only the row of 11.
    t.SetRowCellInt(eleven, t.GetIndexColumn("Tps2"), 60000);
    ASSERT_TRUE(w.ComputeRankingDiffs(&t, eleven, &finish));
    EXPECT_EQ(diff("11", "Diff2"), 7000);
    EXPECT_EQ(diff("14", "Diff2"), 0);
    t.SetRowCellInt(eleven, t.GetIndexColumn("Tps2"), 51000);
    ASSERT_TRUE(w.ComputeRankingDiffs(&t, eleven, &finish));
    EXPECT_EQ(diff("11", "Diff2"), 0);
    EXPECT_EQ(diff("14", "Diff2"), 2000);

    AssertCounter asserts;
    luaTable start;
    // The start has no time to compare, and without a record the point is unknown. Both calls are
    // refused with one assertion each.
    start.SetInt("passage", 0);
    EXPECT_FALSE(w.ComputeRankingDiffs(&t, row, &start));
    EXPECT_FALSE(w.ComputeRankingDiffs(&t, row, nullptr));
    EXPECT_EQ(asserts.Count(), 2);
}

// The fallback -5 is returned when no passage matches. The bib with quotes must be looked up as
// one literal text: read as part of the condition it would match records and return a time instead
// of -5.
TEST_P(RunWindowTest, AStoredPassageTimeIsFoundByBoundLiterals)
{
    chronoRunWindow& w = Open(12, 1);
    EXPECT_EQ(w.GetPassageTime(-1, "12", -5), 36061000);
    EXPECT_EQ(w.GetPassageTime(1, "12", -5), 36030000);
    EXPECT_EQ(w.GetPassageTime(-1, "99", -5), -5);
    EXPECT_EQ(w.GetPassageTime(-1, "12' Or '1' = '1", -5), -5);
    EXPECT_EQ(w.GetNombreDeManche(), 2);
}

// Follows one competitor through several saves to show what Reserve keeps: the run time being
// replaced, if it is above 0. Each save starts from the state left by the one before, so the steps
// cannot be reordered.
TEST_P(RunWindowTest, AManualStatusKeepsThePreviousTimeAndTheGatesAsTyped)
{
    chronoRunWindow& w = Open(12, 1);
    chronoRunEngine& engine = w.GetEngine();
    sqlTable& t = Ranking();
    for (const char* column : {"Reserve1", "Identite"})
        EXPECT_GE(t.GetIndexColumn(column), 0) << column;
    EXPECT_EQ(chronoManualTime::NbInter(*w.GetBase(), 1), 1);
    EXPECT_EQ(chronoManualTime::NbManche(*w.GetBase()), 2);
    sqlRow* row = engine.FindBibRow("11");
    ASSERT_NE(row, nullptr);
    const wxString pattern = t.GetColumnFormatByName("Tps1");

    // A time that does not read: nothing written.
    chronoManualTime::Entry bad{"abc", "4,7", {}};
    wxString message, error;
    EXPECT_FALSE(chronoManualTime::Save(engine, row, bad, message, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(CellOf("11", "Tps_chrono1"), sqlChrono(61000).Format(t.GetColumnFormatByName("Tps_chrono1")));
    // A pattern with the column left open, filled in by each check below. Reading through db shows
    // what reached the database and not just the window's table.
    const wxString stored = "Select %s From Resultat_Manche Where Code_evenement = 12 And Code_manche = 1 And "
                            "Code_coureur = 'A1'";
    EXPECT_EQ(db->engine->SelectString(wxString::Format(stored, "Modif_manuel")), "");
    // The run time itself is valid here and only the intermediate cannot be read. The whole entry
    // is refused, as a partial save would leave the two out of step.
    chronoManualTime::Entry badInter{"1:02.35", "", {"12x"}};
    EXPECT_FALSE(chronoManualTime::Save(engine, row, badInter, message, error));

    // DSQ with the gates: the run time becomes the status, the former time is kept.
    const wxString gates = "4' ; Drop Table Resultat; --";
    chronoManualTime::Entry dsq{"dsq", gates, {""}};
    ASSERT_TRUE(chronoManualTime::Save(engine, row, dsq, message, error)) << error;
    EXPECT_TRUE(message.StartsWith("Enregistrement Ok : 11 - ")) << message;
    EXPECT_EQ(t.GetRowCellInt(row, t.GetIndexColumn("Tps_chrono1"), 0), sqlChrono::GetDsq());
    EXPECT_EQ(t.GetRowCellInt(row, t.GetIndexColumn("Reserve1"), 0), 61000);
    // The ranking table may come without this column, so it is checked only when present. The
    // stored Dsq value below is checked in either case.
    if (t.GetIndexColumn("Dsq1") >= 0)
    {
        EXPECT_EQ(t.GetRowCellByName(row, "Dsq1"), gates);
    }
    EXPECT_EQ(db->engine->SelectString(wxString::Format(stored, "Dsq")), gates);
    EXPECT_EQ(db->engine->SelectString(wxString::Format(stored, "Modif_manuel")), "X");
    EXPECT_EQ(db->engine->SelectInt(wxString::Format(stored, "Reserve"), -1), 61000);
    EXPECT_EQ(db->engine->SelectInt(wxString::Format(stored, "Tps_chrono"), -1), sqlChrono::GetDsq());
    EXPECT_GT(db->engine->SelectInt("Select Count(*) From Resultat", -1), 0) << "the gates never ran as SQL";
    EXPECT_EQ(chronoManualTime::PreviousTimeText(t, row, 1), sqlChrono(61000).Format(pattern));

    // Saved again over the status: the former time stays the one above 0.
    chronoManualTime::Entry again{"1:02.35", "", {}};
    // The value replaced here is the DSQ status, which is not above 0, so Reserve stays at 61000.
    // The typed 1:02.35 is 60000 + 2350 = 62350; the next save replaces that time with a status,
    // and Reserve then becomes 62350.
    ASSERT_TRUE(chronoManualTime::Save(engine, row, again, message, error)) << error;
    EXPECT_EQ(t.GetRowCellInt(row, t.GetIndexColumn("Tps_chrono1"), 0), 62350);
    EXPECT_EQ(db->engine->SelectInt(wxString::Format(stored, "Reserve"), -1), 61000);
    chronoManualTime::Entry status{"Abd", "", {}};
    ASSERT_TRUE(chronoManualTime::Save(engine, row, status, message, error)) << error;
    EXPECT_EQ(db->engine->SelectInt(wxString::Format(stored, "Reserve"), -1), 62350);

    // A competitor without a time above 0 gets no Reserve.
    sqlRow* zero = engine.FindBibRow("12");
    ASSERT_NE(zero, nullptr);
    chronoManualTime::Entry abs{"Abs", "", {}};
    ASSERT_TRUE(chronoManualTime::Save(engine, zero, abs, message, error)) << error;
    EXPECT_EQ(db->engine->SelectString("Select Reserve From Resultat_Manche Where Code_evenement = 12 And "
                                       "Code_manche = 1 And Code_coureur = 'A2'"),
              "");
    EXPECT_EQ(db->engine->SelectString("Select Modif_manuel From Resultat_Manche Where Code_evenement = 12 And "
                                       "Code_manche = 1 And Code_coureur = 'A2'"),
              "X");
}

// The output starts at 7 so that a refusal can be seen to leave it alone. An empty text is valid
// and gives -1, no time; status names are read without regard to case, as "dsq" shows. Text after
// a valid time makes the whole entry invalid, so "1:02.35; Drop" is refused instead of being cut
// short.
TEST(RunWindowRules, ManualRunTimesAreTimesStatusesOrRefused)
{
    sqlRankingStatus::Load();
    const wxString pattern = "[P10]%-1h%-1m%2s.%2f";
    int32_t ms = 7;
    EXPECT_TRUE(chronoManualTime::ParseRunTime("", pattern, ms));
    EXPECT_EQ(ms, -1);
    EXPECT_TRUE(chronoManualTime::ParseRunTime("dsq", pattern, ms));
    EXPECT_EQ(ms, sqlChrono::GetDsq());
    EXPECT_TRUE(chronoManualTime::ParseRunTime("Abd", pattern, ms));
    EXPECT_EQ(ms, sqlChrono::GetDnf());
    EXPECT_TRUE(chronoManualTime::ParseRunTime("1:02.35", pattern, ms));
    EXPECT_EQ(ms, 62350);
    for (const char* bad : {"abc", "12x", "1:02.35; Drop"})
    {
        ms = 7;
        EXPECT_FALSE(chronoManualTime::ParseRunTime(bad, pattern, ms)) << bad;
        EXPECT_EQ(ms, 7);
    }
}

TEST(RunWindowRules, AManualTimeFieldShowsItsValueAsItReads)
{
    // These plain tests do not go through the fixture's SetUp, so the status names have to be
    // loaded here before one can be read.
    sqlRankingStatus::Load();
    const wxString pattern = "[P1]%-1h%-1m%2s.%3f";
    struct Case
    {
        const char* typed;
        const char* shown;
    };
    // A time that reads is shown in its normal form, without outer blanks or a needless last zero.
    // A text that does not read comes back as typed, so the user can correct it. The empty string
    // beside "dsq" is only a placeholder, replaced in the loop by the status text.
    for (const Case& c : {Case{"1:02.35", "1:02.35"}, Case{" 1:02.350 ", "1:02.35"}, Case{"", ""}, Case{"dsq", ""},
                          Case{"abc", "abc"}, Case{"12x", "12x"}})
    {
        wxString expected = wxString::FromUTF8(c.shown);
        if (wxString(c.typed) == "dsq")
            expected = sqlChrono(sqlChrono::GetDsq()).Format();
        EXPECT_EQ(chronoManualTime::ReformatTime(c.typed, pattern), expected) << c.typed;
    }
    // The loop compares the status with another formatted text, so two empty strings would pass
    // there. This check rules that out.
    EXPECT_FALSE(chronoManualTime::ReformatTime("dsq", pattern).empty());
}

// GoogleTest runs TEST_P cases only for a suite that has been instantiated with values. The plain
// TEST cases above do not depend on this line.
RT_ON_EVERY_ENGINE(RunWindowTest);
} // namespace
