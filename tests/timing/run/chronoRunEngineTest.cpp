// The run-time engine on a real competition database: passages stored and
// released, a bib's run, intermediate, lap and forerunner times computed from
// its stored passages, the announcements on the bus, the best row, the
// statistics, the bad bibs that change nothing and the heats of the parallel,
// knock-out and duel modes against recording boards and panes.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "advNotificationServer.h"
#include "chronoClock.h"
#include "chronoFrameRules.h"
#include "chronoNotify.h"
#include "chronoRunEngine.h"
#include "chronoSentRecords.h"
#include "luaTable.h"
#include "myBase.h"
#include "myBaseTestSupport.h"
#include "sqlChrono.h"
#include "sqlRankingStatus.h"
#include "sqlSQLite.h"
#include "sqlTable.h"

namespace
{
using N = chronoNotify;

// Times of day are milliseconds since midnight: 10 x 3600 x 1000 = 36,000,000. The SQL statements
// below write some of these times out in full, for example 36070000 for T10h + 70000.
constexpr int32_t T10h = 36'000'000;

// Event 1: an alpine slalom of one run with two intermediates and three
// competitors (bibs 11, 12, 13), hundredths.
const std::initializer_list<wxString> kRace = {
    "Insert Into Evenement (Code, Code_activite, Code_entite, Code_saison) Values (1, 'ALP', 'FFS', '2025')",
    "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Code_saison, Code_discipline, "
    "Sexe, Nombre_de_manche, Code_grille_categorie, Code_categorie) Values "
    "(1, 1, 'ALP', 'FFS', '2025', 'SL', 'T', 1, 'G', 'U12')",
    "Insert Into Categorie (Code_activite, Code_entite, Code_saison, Code_grille, Code, An_min, An_max) Values "
    "('ALP', 'FFS', '2025', 'G', 'U12', 2010, 2015), ('BIATH', 'FFS', '2025', 'G', 'U12', 2010, 2015)",
    "Insert Into Epreuve_Alpine_Manche (Code_evenement, Code_epreuve, Code_manche, Nb_temps_inter) Values "
    "(1, 1, 1, 2)",
    "Insert Into Resultat (Code_evenement, Code_coureur, Code_epreuve, Dossard, Nom, Prenom, Sexe, An, Categ) "
    "Values (1, 'A', 1, 11, 'ALPHA', 'Ann', 'F', 2012, 'U12'), (1, 'B', 1, 12, 'BRAVO', 'Bea', 'F', 2012, 'U12'), "
    "(1, 'C', 1, 13, 'CHARLIE', 'Cid', 'M', 2012, 'U12')",
    "Insert Into Epreuve_Alpine_Manche_Ouvreur (Code_evenement, Code_epreuve, Code_manche, Code, Nom, Handicap) "
    "Values (1, 1, 1, 1, 'OUV1', 0), (1, 1, 1, 2, 'OUV2', 10)",
};

// What the bus delivered: every key with a copy of its record.

class RunEngineTest : public CompetitionFixture<::testing::TestWithParam<std::string>>, public chronoSentRecords
{
protected:
    // The parameter is the kind of database, so each test runs once per kind. Tests that depend on
    // SQLite compare it with "sqlite" and skip the others.
    std::string Kind() const override { return GetParam(); }
    std::initializer_list<wxString> FirstStatements() const override { return kRace; }
    void SetUp() override
    {
        sqlRankingStatus::Load();
        CompetitionFixture::SetUp();
        // A fatal failure or a skip in the base fixture's SetUp returns only from that function.
        // Without this check the engine would be loaded from a base that may not be open.
        if (HasFatalFailure() || IsSkipped())
            return;
        bus = std::make_unique<advNotificationServer>(nullptr);
        // The listener is in place before the run is loaded, so what the loading announces is
        // recorded too. The clear at the end of SetUp drops it, and a test starts with an empty
        // list.
        Listen(*bus, this);
        engine = std::make_unique<chronoRunEngine>(bus.get(), nullptr, chronoRunEngine::MODE_STD);
        ASSERT_TRUE(engine->LoadRun(base.get(), 1, 1, 1));
        sent.clear();
    }
    void TearDown() override
    {
        // The engine holds a plain pointer to the bus and works on the base, so it goes first,
        // then the bus, and the base fixture closes the database last.
        engine.reset();
        bus.reset();
        CompetitionFixture::TearDown();
    }

    // Stores a passage as a pane does; answers its Seq.
    int32_t Store(int passage, const wxString& bib, int32_t time, const wxString& state = wxString())
    {
        std::unique_ptr<sqlTable> pane(base->GetTableChronoPassage(1, 1, passage, false));
        // The table comes with the rows already stored for this passage. They are dropped from
        // memory so that the pane holds the new row alone; the database is not touched.
        pane->RemoveAllRows();
        const int row = pane->AddRow();
        // Cells that are not set below, such as Seq, have to be null. An empty bib is likewise
        // left null and not written as an empty text.
        for (int c = 0; c < pane->GetNbColumns(); ++c)
            pane->SetCellNull(c, row);
        pane->SetCellIntByName("Id", row, passage);
        if (!bib.empty())
            pane->SetCellByName("Dossard", row, bib);
        pane->SetCellIntByName("Heure", row, time);
        if (!state.empty())
            pane->SetCellByName("State", row, state);
        // The answer is the Seq of the stored row, or -1 when the row was not stored.
        return engine->StorePassage(pane.get(), row);
    }
    // Stores a passage as a pane does and announces it; answers its Seq.
    int32_t Passage(int passage, const wxString& bib, int32_t time, const wxString& state = wxString())
    {
        // The announcement follows even when the store answered -1.
        // ANoWriteBaseStoresNothingAndStillAnnounces depends on this, so do not return early here.
        const int32_t seq = Store(passage, bib, time, state);
        chronoPassageRow announce;
        announce.passage = passage;
        announce.seq = seq;
        announce.bib = bib;
        announce.time = time;
        announce.state = state;
        luaTable record;
        announce.Write(record);
        engine->OnPassageInsert(&record);
        return seq;
    }
    // Row Seq `seq` of `passage` (time `time`) changes bib, as another
    // station's pane does: written, then announced to the engine (an empty
    // bib: the row gives its bib up).
    void ChangeBib(int passage, int32_t seq, int32_t time, const wxString& from, const wxString& to)
    {
        // An empty new bib is written as Null without quotes, any other bib as a quoted text. The
        // ASSERT leaves only this helper, which is why callers check HasFatalFailure() afterwards.
        ASSERT_TRUE(db->Run({wxString::Format("Update Resultat_Chrono Set Dossard = %s, Dossard_anc = '%s' Where "
                                              "Seq = %d",
                                              to.empty() ? wxString("Null") : "'" + to + "'", from, seq)}));
        sent.clear();
        // The old bib is announced as deleted before the new one as inserted. Tests rely on this
        // order when they look at the first key or the last time. A side with an empty bib is left
        // out, so giving a bib up sends the deletion alone.
        for (const auto& [change, bib] : {std::pair{N::CHANGE_BIB_DELETED, from}, {N::CHANGE_BIB_INSERTED, to}})
        {
            if (bib.empty())
                continue;
            chronoPassageUpdate update;
            update.change = change;
            update.bib = bib;
            update.passage = passage;
            update.seq = seq;
            update.time = time;
            luaTable record;
            update.Write(record);
            engine->OnPassageUpdate(&record);
        }
    }
    chronoBibTime LastBibTime()
    {
        chronoBibTime time;
        time.Read(Last(N::BIB_TIME));
        return time;
    }
    // Reads a ranking cell and keeps three cases apart: INT32_MIN when the bib's row or the column
    // does not exist, INT32_MIN + 1 when the cell is null, otherwise the value. A stored -1 or a
    // status can therefore not be mistaken for an empty cell.
    int32_t Cell(const wxString& bib, const wxString& column)
    {
        sqlRow* row = engine->FindBibRow(bib);
        sqlTable* table = engine->GetTableRanking();
        if (!row || table->GetIndexColumn(column) < 0)
            return INT32_MIN;
        const sqlData* cell = table->GetRowCellDataByName(row, column);
        return cell->IsNull() ? INT32_MIN + 1 : table->GetRowCellIntByName(row, column);
    }

    // Declared before the engine because members are destroyed in reverse order, and the engine
    // keeps a pointer to the bus.
    std::unique_ptr<advNotificationServer> bus;
    std::unique_ptr<chronoRunEngine> engine;
};
} // namespace

RT_ON_EVERY_ENGINE(RunEngineTest);

TEST_P(RunEngineTest, AStartAloneAnnouncesNoTimeOnceAndARecomputationSendsNothing)
{
    ASSERT_GT(Passage(0, "12", T10h), 0);
    EXPECT_EQ(Keys(), (std::vector<wxString>{N::BIB_INSERT, N::BIB_TIME, N::STAT_RANKING}));
    const chronoBibTime time = LastBibTime();
    // The start was stored for passage 0, but the time announced is that of passage -1, the
    // finish, with -1 for "no time".
    EXPECT_EQ(time.passage, -1);
    EXPECT_EQ(time.timeChrono, -1);
    // The time column keeps "no time" as null.
    EXPECT_EQ(Cell("12", "Tps_chrono1"), INT32_MIN + 1);
    // The ranking cell is null, while the database row holds -1. The default of 0 shows that -1
    // was really read and that the row exists.
    EXPECT_EQ(db->engine->SelectInt("Select Tps_chrono From Resultat_Manche Where Code_coureur = 'B'", 0), -1);
    EXPECT_EQ(Cell("12", "Heure_depart_reelle"), T10h);
    sent.clear();
    // Nothing has changed since the start, so computing the bib again must not repeat its
    // announcements.
    engine->RecomputeBib("12");
    EXPECT_TRUE(sent.empty());
}

TEST_P(RunEngineTest, AFinishGivesTheRunTimeAtThePrecisionWithItsRankAndStoresIt)
{
    Passage(0, "12", T10h);
    // The raw run is 62345 ms. At a precision of hundredths the last digit is cut, not rounded,
    // which gives 62340.
    Passage(-1, "12", T10h + 62345);
    EXPECT_EQ(Cell("12", "Tps_chrono1"), 62340);
    EXPECT_EQ(Cell("12", "Tps1"), 62340);
    EXPECT_EQ(Cell("12", "Clt1"), 1);
    const chronoBibTime time = LastBibTime();
    EXPECT_EQ(time.bib, "12");
    EXPECT_EQ(time.timeChrono, 62340);
    EXPECT_EQ(time.rank, 1);
    EXPECT_EQ(time.totalTime, 62340);
    EXPECT_EQ(
        db->engine->SelectInt("Select Tps_chrono From Resultat_Manche Where Code_evenement = 1 And Code_manche = 1 And "
                              "Code_coureur = 'B'",
                              0),
        62340);
    // The best row is the only finisher.
    EXPECT_EQ(Count(N::BEST_TIME), 1);
}

TEST_P(RunEngineTest, PrecisionsMidnightStatusesAndRejectedRows)
{
    struct Case
    {
        const char* format;
        int32_t start, finish, want;
    };
    // The number after P is the unit in milliseconds the time is cut to: 62345 gives 62345, 62340,
    // 62300 and 62000. The fifth case shows that the difference is cut and not the two clock
    // times: 60004 - 5 = 59999 gives 59990, whereas cutting both ends first would give 60000. Over
    // midnight a day is added to the negative difference. Equal start and finish times count as no
    // time.
    const Case cases[] = {
        {"[P1]%-1h%-1m%2s.%3f", T10h, T10h + 62345, 62345},
        {"[P10]%-1h%-1m%2s.%2f", T10h, T10h + 62345, 62340},
        {"[P100]%-1h%-1m%2s.%1f", T10h, T10h + 62345, 62300},
        {"[P1000]%-1h%-1m%2s", T10h, T10h + 62345, 62000},
        {"[P10]%-1h%-1m%2s.%2f", T10h + 5, T10h + 60004, 59990},
        // 23:59:50 to 00:00:10 crossed midnight.
        {"[P10]%-1h%-1m%2s.%2f", sqlChrono::kDayMs - 10000, 10000, 20000},
        {"[P10]%-1h%-1m%2s.%2f", T10h, T10h, -1},
    };
    for (const Case& c : cases)
    {
        base->SetFormatChrono(c.format);
        // The rows are made in a table of their own and handed to GetElapsedTime directly. No
        // passage is stored or announced in this loop.
        sqlTable passages(*base->GetTable("Resultat_Chrono"), false, true, false, true);
        for (const auto& [id, time] : {std::pair{0, c.start}, std::pair{-1, c.finish}})
        {
            const int r = passages.AddRow();
            passages.SetCellIntByName("Id", r, id);
            passages.SetCellIntByName("Heure", r, time);
        }
        EXPECT_EQ(engine->GetElapsedTime(chronoPassages::All(&passages), 0, -1), c.want) << c.format;
    }
    base->SetFormatChrono("[P10]%-1h%-1m%2s.%2f");
    // A status travels in the time column. The DNS at the start must win over the finish time that
    // follows, and the DNF of bib 13 must be kept although that bib has no start.
    Passage(0, "11", sqlChrono::GetDns());
    Passage(-1, "11", T10h);
    EXPECT_EQ(Cell("11", "Tps_chrono1"), sqlChrono::GetDns());
    Passage(-1, "13", sqlChrono::GetDnf());
    EXPECT_EQ(Cell("13", "Tps_chrono1"), sqlChrono::GetDnf());
    luaTable stat;
    ASSERT_TRUE(engine->GetStatRanking(stat));
    chronoStatRanking counts;
    counts.Read(stat);
    EXPECT_EQ(counts.total, 3);
    EXPECT_EQ(counts.dns, 1);
    EXPECT_EQ(counts.dnf, 1);
    // Of the three competitors, bib 12 has neither a time nor a status at this point, and it is
    // the one counted here.
    EXPECT_EQ(counts.ko, 1);

    // A rejected start row counts for nothing: the run starts at the next.
    Passage(0, "12", T10h, "X");
    Passage(0, "12", T10h + 1000);
    Passage(-1, "12", T10h + 61000);
    // Counted from the rejected row the run would be 61000. From the accepted start at T10h + 1000
    // it is 60000.
    EXPECT_EQ(Cell("12", "Tps_chrono1"), 60000);
}

TEST_P(RunEngineTest, AnUnknownBibBecomesAPlaceholderAtTheFinishOnlyAnnouncedAtAnIntermediate)
{
    Passage(1, "88", T10h);
    EXPECT_EQ(Keys(), (std::vector<wxString>{N::BIB_INSERT}));
    // An intermediate passage of an unknown bib is announced, but it must not create a row in the
    // ranking.
    EXPECT_EQ(engine->FindBibRow("88"), nullptr);
    sent.clear();
    Passage(-1, "77", T10h);
    ASSERT_NE(engine->FindBibRow("77"), nullptr);
    // The placeholder's code is "EXT" followed by the bib, and its names are question marks. One
    // of them is escaped in the expected text because two question marks and a slash in a row
    // would form a trigraph, which older C++ rules read as a backslash.
    EXPECT_EQ(StoredRows(*db->engine, "Select Code_coureur, Dossard, Nom, Prenom From Resultat Where Dossard = 77"),
              (std::vector<wxString>{"EXT77/77/?\?/?"}));
    EXPECT_EQ(Count(N::BIB_TIME), 1);
}

TEST_P(RunEngineTest, IntermediatesRankTogetherAndAnInterPastTheCountIsIgnored)
{
    Passage(0, "11", T10h);
    Passage(0, "12", T10h);
    Passage(1, "11", T10h + 30000);
    Passage(1, "12", T10h + 30000);
    // Equal times share the rank: both bibs took 30000 and both are first.
    EXPECT_EQ(Cell("11", "Clt1_inter1"), 1);
    EXPECT_EQ(Cell("12", "Clt1_inter1"), 1);
    EXPECT_EQ(Cell("12", "Tps1_inter1"), 30000);
    EXPECT_EQ(db->engine->SelectInt("Select Tps From Resultat_Inter Where Code_coureur = 'B' And Code_inter = 1", 0),
              30000);
    chronoBibTime time = LastBibTime();
    EXPECT_EQ(time.passage, 1);
    EXPECT_EQ(time.rankText, "1");
    sent.clear();
    // The run was set up with two intermediates, so passage 3 lies past the last one. It must not
    // give the bib a time.
    Passage(3, "12", T10h + 40000);
    EXPECT_EQ(Count(N::BIB_TIME), 0);
}

// Ranks are worked out on an index kept per column. The first bib makes the engine build the
// indexes it needs, and the number of builds must then stay the same while two more bibs go
// through all the points. A higher number would mean that an index is thrown away and rebuilt on
// some impulse.
TEST_P(RunEngineTest, TheRankIndexIsKeptFromImpulseToImpulse)
{
    // Bib 11 at every point first: the ranking table's rank index is then
    // made for every time an impulse moves, the cumulated intermediate times
    // included; the other bibs' impulses use it as it is.
    for (int passage : {0, 1, 2, -1})
        Passage(passage, "11", T10h + (passage == 0 ? 0 : passage == -1 ? 60000 : passage * 15000 + 15000));
    const sqlTable& ranking = *engine->GetTableRanking();
    // Without this column the cumulated times would not be ranked at all, and the count of builds
    // would say nothing about them.
    ASSERT_GE(ranking.GetIndexColumn("Tps_cumul1_inter1"), 0);
    const uint64_t builds = ranking.GetRankIndexBuilds();
    EXPECT_GT(builds, 0u);
    struct Times
    {
        const char* bib;
        int32_t inter1, inter2, finish;
    };
    for (const Times& t : {Times{"12", 29000, 46000, 59000}, Times{"13", 31000, 44000, 61000}})
    {
        Passage(0, t.bib, T10h);
        Passage(1, t.bib, T10h + t.inter1);
        Passage(2, t.bib, T10h + t.inter2);
        Passage(-1, t.bib, T10h + t.finish);
    }
    // Eight more impulses, each moving times in the table, have been placed in the existing
    // indexes.
    EXPECT_EQ(ranking.GetRankIndexBuilds(), builds);
    // And the ranks are those of the times: 11 30.00, 45.00, 60.00; 12
    // 29.00, 46.00, 59.00; 13 31.00, 44.00, 61.00.
    for (const auto& [column, ranks] :
         {std::pair<const char*, std::vector<int32_t>>{"Clt1_inter1", {2, 1, 3}}, {"Clt_cumul1_inter1", {2, 1, 3}},
          {"Clt1_inter2", {2, 3, 1}}, {"Clt1", {2, 1, 3}}, {"Clt_chrono1", {2, 1, 3}}})
    {
        // A rank column that this ranking table does not have is passed over, not reported as an
        // error.
        if (ranking.GetIndexColumn(column) < 0)
            continue;
        // The values are listed in the order 11, 12, 13. At the second intermediate the times
        // 45.00, 46.00 and 44.00 give the ranks 2, 3 and 1.
        EXPECT_EQ((std::vector<int32_t>{Cell("11", column), Cell("12", column), Cell("13", column)}), ranks) << column;
    }
}

TEST_P(RunEngineTest, BestRowAndDifferencesFollowTheRunTime)
{
    Passage(0, "11", T10h);
    Passage(-1, "11", T10h + 60000);
    sent.clear();
    Passage(0, "12", T10h);
    Passage(-1, "12", T10h + 62340);
    // The difference is taken from the best time so far: 62340 - 60000 = 2340. The best row has
    // not changed, so no best time is announced.
    EXPECT_EQ(*LastBibTime().diff, 2340);
    EXPECT_EQ(Count(N::BEST_TIME), 0);
    sent.clear();
    Passage(0, "13", T10h);
    Passage(-1, "13", T10h + 59000);
    // A new leader is compared with the best time that stood before: 59000 - 60000 = -1000.
    // Comparing after the change of leader would give 0.
    EXPECT_EQ(*LastBibTime().diff, -1000);
    EXPECT_EQ(Count(N::BEST_TIME), 1);
    EXPECT_EQ(engine->GetTableRanking()->GetRowCellByName(engine->GetBestRow(), "Dossard"), "13");
    // The best competitor's time corrected upwards hands the place on.
    sent.clear();
    // With 70000 bib 13 falls behind 60000 and 62340. The engine has to look for the best among
    // the other rows, because the row it held as best has become slower.
    engine->SetBibTime(engine->FindBibRow("13"), -1, 70000);
    EXPECT_EQ(engine->GetTableRanking()->GetRowCellByName(engine->GetBestRow(), "Dossard"), "11");
    EXPECT_EQ(Count(N::BEST_TIME), 1);
}

TEST_P(RunEngineTest, LapsFromTheFirstStartOrTheirOwnStart)
{
    // The letter after the bib is the lap, A for the first and B for the second. With a single
    // start, each lap time counts from that start: lap 2 is 125000 and not the 65000 since the end
    // of lap 1.
    Passage(0, "12", T10h);
    Passage(-1, "12A", T10h + 60000);
    Passage(-1, "12B", T10h + 125000);
    EXPECT_EQ(Cell("12", "Tps1_lap1"), 60000);
    EXPECT_EQ(Cell("12", "Tps1_lap2"), 125000);
    chronoBibTimeLap lap;
    lap.Read(Last(N::BIB_TIME_LAP));
    EXPECT_EQ(lap.bib, 12);
    EXPECT_EQ(lap.lap, 2);
    EXPECT_EQ(lap.time, 125000);
    // Without any start: no time.
    Passage(-1, "11A", T10h + 60000);
    lap.Read(Last(N::BIB_TIME_LAP));
    // The lap is still announced, with -1 in place of a time.
    EXPECT_EQ(lap.time, -1);
}

TEST_P(RunEngineTest, BadBibsChangeNothing)
{
    // None of these texts is accepted as a bib. Nothing may be announced for them, not even the
    // insertion, and a direct request to recompute them is refused as well.
    for (const char* bib : {"0A", "12ZZZZ", "  ", "-5", "12a", "1234567890"})
    {
        sent.clear();
        Passage(-1, bib, T10h);
        EXPECT_TRUE(sent.empty()) << bib;
        EXPECT_FALSE(engine->RecomputeBib(bib)) << bib;
    }
    // A finish normally creates a placeholder for an unknown bib. The three original rows show
    // that a refused text does not.
    EXPECT_EQ(engine->GetTableRanking()->GetNbRows(), 3);
}

TEST_P(RunEngineTest, AFailedStoreKeepsTheOlderRowsBib)
{
    // An older start row holds 12; the new row takes it.
    std::unique_ptr<sqlTable> pane(base->GetTableChronoPassage(1, 1, 0, false));
    // Adds a start row with this bib and time to the shared pane and answers its index. The other
    // cells are nulled first, so Seq stays empty until the row has been stored.
    const auto row = [&](const wxString& bib, int32_t time) {
        const int r = pane->AddRow();
        for (int c = 0; c < pane->GetNbColumns(); ++c)
            pane->SetCellNull(c, r);
        pane->SetCellIntByName("Id", r, 0);
        pane->SetCellByName("Dossard", r, bib);
        pane->SetCellIntByName("Heure", r, time);
        return r;
    };
    const int older = row("12", T10h);
    const int32_t first = engine->StorePassage(pane.get(), older);
    ASSERT_GT(first, 0);
    // The pane now does what it does when a bib is taken over: the older row keeps its Seq, loses
    // its bib and remembers it in Dossard_anc.
    pane->SetCellIntByName("Seq", older, first);
    pane->SetCellNullByName("Dossard", older);
    pane->SetCellByName("Dossard_anc", older, "12");
    const int newer = row("12", T10h + 5000);
    // The release cannot be written (no such Seq): neither row changes.
    pane->SetCellIntByName("Seq", older, first + 100);
    // The last two arguments name the row to be released together with the store. Updating a Seq
    // that does not exist changes no row, so the whole call fails and the new row must not stay
    // behind either.
    EXPECT_EQ(engine->StorePassage(pane.get(), newer, pane.get(), older), -1);
    EXPECT_EQ(StoredRows(*db->engine, "Select Seq, Dossard From Resultat_Chrono Order By Seq"),
              (std::vector<wxString>{wxString::Format("%d/12", first)}));
    // With the right Seq both are written.
    pane->SetCellIntByName("Seq", older, first);
    const int32_t second = engine->StorePassage(pane.get(), newer, pane.get(), older);
    ASSERT_GT(second, first);
    // Sorted by Seq, the older row comes first: no bib, 12 as its former bib. The newer one holds
    // 12 and has no former bib.
    EXPECT_EQ(StoredRows(*db->engine, "Select Dossard, Dossard_anc From Resultat_Chrono Order By Seq"),
              (std::vector<wxString>{"/12", "12/"}));
}

// The engine has to match the pane's columns with the database's by name at each store. Column
// positions remembered from the first store would give wrong rows for the second and the third.
TEST_P(RunEngineTest, AStoredRowTakesThePanesColumnsAsTheyAreNow)
{
    // One pane row stored three times: as it is, with its time column
    // renamed (no time stored), then with its columns in another order.
    std::unique_ptr<sqlTable> pane(base->GetTableChronoPassage(1, 1, -1, false));
    const int row = pane->AddRow();
    for (int c = 0; c < pane->GetNbColumns(); ++c)
        pane->SetCellNull(c, row);
    pane->SetCellIntByName("Id", row, -1);
    pane->SetCellByName("Dossard", row, "12");
    pane->SetCellIntByName("Heure", row, T10h);
    ASSERT_GT(engine->StorePassage(pane.get(), row), 0);
    // The database has no column of this name, so the time is not stored. The bib still is, which
    // gives the "12/" in the result.
    pane->SetColumnName(pane->GetIndexColumn("Heure"), "Heure_pane");
    ASSERT_GT(engine->StorePassage(pane.get(), row), 0);
    pane->SetColumnName(pane->GetIndexColumn("Heure_pane"), "Heure");
    // Only the order of the columns changes here. The third row must come out the same as the
    // first.
    pane->MoveColumn(0, pane->GetIndexColumn("Heure"));
    ASSERT_GT(engine->StorePassage(pane.get(), row), 0);
    EXPECT_EQ(StoredRows(*db->engine, "Select Dossard, Heure From Resultat_Chrono Order By Seq"),
              (std::vector<wxString>{wxString::Format("12/%d", T10h), "12/", wxString::Format("12/%d", T10h)}));
}

TEST_P(RunEngineTest, ANoWriteBaseStoresNothingAndStillAnnounces)
{
    base->SetNoWrite(true);
    EXPECT_EQ(Passage(-1, "12", T10h), -1);
    // The default of -1 would show a failed query, so the 0 really means that the table is empty.
    EXPECT_EQ(db->engine->SelectInt("Select Count(*) From Resultat_Chrono", -1), 0);
    EXPECT_EQ(Count(N::BIB_INSERT), 1);
}

TEST_P(RunEngineTest, ForerunnersTakeTheirRowsAndGiveTheBaseTime)
{
    // A bib made of letters alone is a forerunner. The start is five minutes before ten: 36000000
    // - 300000 = 35700000, the text found below in the Reserve column.
    Passage(0, "A", T10h - 300000);
    sqlTable* forerunners = base->GetTable("Epreuve_Alpine_Manche_Ouvreur");
    EXPECT_EQ(forerunners->GetCellByName("Info", 0), "A");
    EXPECT_EQ(forerunners->GetCellByName("Reserve", 0), "35700000");
    Passage(-1, "A", T10h - 300000 + 50000);
    EXPECT_EQ(forerunners->GetCellIntByName("Tps", 0), 50000);
    chronoForerunnerTime time;
    time.Read(Last(N::FORERUNNER_TIME));
    EXPECT_EQ(time.bib, "A");
    EXPECT_EQ(time.time, 50000);
    EXPECT_EQ(db->engine->SelectInt("Select Tps From Epreuve_Alpine_Manche_Ouvreur Where Code = 1", 0), 50000);
    // The first forerunner has a handicap of 0, so the base time is simply the time just run.
    EXPECT_EQ(engine->GetBaseTime(), 50000);
    Passage(0, "Z", T10h);
    // The second prepared row has no bib yet, but "Z" does not take it. A third row is added, with
    // the next code and a placeholder name.
    EXPECT_EQ(forerunners->GetNbRows(), 3);
    EXPECT_EQ(forerunners->GetCellByName("Nom", 2), "Ouvreur ?");
    EXPECT_EQ(forerunners->GetCellIntByName("Code", 2), 3);
    EXPECT_EQ(db->engine->SelectInt("Select Count(*) From Epreuve_Alpine_Manche_Ouvreur Where Info = 'Z'", 0), 1);
}

TEST_P(RunEngineTest, RecomputeAllBringsEveryBibUpToDateFromOneRead)
{
    Passage(0, "11", T10h);
    Passage(-1, "11", T10h + 61000);
    Passage(0, "12", T10h);
    // Another station's rows.
    ASSERT_TRUE(db->Run({"Insert Into Resultat_Chrono (Code_evenement, Code_manche, Seq, Id, Dossard, Heure) "
                         "Values (1, 1, 50, -1, '12', 36070000)"}));
    // The finish of bib 12 went straight into the database, and the engine has not been told.
    // RecomputeAllBibs is the only way it can learn of the row here.
    sent.clear();
    // 13 has no passage and no time: nothing to do for him.
    EXPECT_EQ(engine->RecomputeAllBibs(), 2);
    EXPECT_EQ(Cell("12", "Tps_chrono1"), 70000);
    EXPECT_EQ(Cell("11", "Tps_chrono1"), 61000);
    // Ranked once at the end, announced with those ranks.
    EXPECT_EQ(Cell("11", "Clt1"), 1);
    EXPECT_EQ(Cell("12", "Clt1"), 2);
    // Bib 12 now has 70000 against 61000, which makes it second with a difference of 9000.
    EXPECT_EQ(LastBibTime().rank, 2);
    EXPECT_EQ(*LastBibTime().diff, 9000);
    // One time and one set of counts: bib 11 was looked at as well, but its time is unchanged and
    // is not announced again.
    EXPECT_EQ(Keys(), (std::vector<wxString>{N::BIB_TIME, N::STAT_RANKING}));
}

TEST_P(RunEngineTest, ACorrectedTimeIsRecomputed)
{
    Passage(0, "12", T10h);
    const int32_t seq = Passage(-1, "12", T10h + 60000);
    // The correction is written behind the engine's back. The update record sent below makes the
    // engine compute bib 12 again: 36065000 - 36000000 = 65000.
    ASSERT_TRUE(db->Run({wxString::Format("Update Resultat_Chrono Set Heure = 36065000 Where Seq = %d", seq)}));
    chronoPassageUpdate update;
    update.change = N::CHANGE_TIME;
    update.bib = "12";
    update.passage = -1;
    update.seq = seq;
    update.time = 36065000;
    luaTable record;
    update.Write(record);
    engine->OnPassageUpdate(&record);
    EXPECT_EQ(Cell("12", "Tps_chrono1"), 65000);
}

TEST_P(RunEngineTest, TheActivityCodeOfTheReportIsChecked)
{
    std::vector<wxString> opened;
    // The hook stands in for the maker of the report while this object lives, so that the file's
    // name is recorded and nothing is opened.
    chronoRunEngine::EditionMakerHook::Scope maker([&opened](const wxString& file, const wxString&, int) {
        opened.push_back(file);
        return true;
    });
    EXPECT_TRUE(engine->ShowEdition());
    // The activity code of the event becomes part of the file's name, here ALP. That is why the
    // code is restricted: "../ALP" would lead to another folder. The list below also refuses a
    // space, small letters, an empty code and one of 17 letters.
    EXPECT_EQ(opened, (std::vector<wxString>{"./edition/editionALP.xml"}));
    for (const char* bad : {"../ALP", "AL P", "alp", "", "ABCDEFGHIJKLMNOPQ"})
        EXPECT_FALSE(myBase::IsCodeActiviteValid(bad)) << bad;
    EXPECT_TRUE(myBase::IsCodeActiviteValid("BIATH"));
}

TEST_P(RunEngineTest, ShootingPenaltiesCountAtIntermediatesAndTheBestRowIsOnTheRunTime)
{
    ASSERT_TRUE(
        db->Run({"Update Evenement Set Code_activite = 'BIATH'",
                 "Update Epreuve Set Code_activite = 'BIATH', Tir = 'c-d', Penalite_tir = '60'",
                 "Insert Into Epreuve_Nordique (Code_evenement, Code_epreuve, Nb_temps_inter) Values (1, 1, 2)"}));
    // SetUp loaded the run as an alpine one. The activity and the shooting rules have changed in
    // the database since, so a new engine has to load them.
    engine = std::make_unique<chronoRunEngine>(bus.get(), nullptr, chronoRunEngine::MODE_STD);
    ASSERT_TRUE(engine->LoadRun(base.get(), 1, 1, 1));
    // The shooting text 'c-d' names two shootings, and the ranking has a penalty column for each.
    EXPECT_EQ(engine->GetNbPena(), 2);
    sqlTable* table = engine->GetTableRanking();
    // FindBibRow answers a row pointer, while SetCellIntByName wants the row's index. This makes
    // the step between the two.
    const auto rowOf = [&](const char* bib) { return table->GetRowIndex(engine->FindBibRow(bib)); };
    table->SetCellIntByName("Pena1_1", rowOf("12"), 1);
    table->SetCellIntByName("Pena2_1", rowOf("12"), 1);
    Passage(0, "12", T10h);
    Passage(1, "12", T10h + 600000);
    // Two penalties of 60 seconds each are added to the raw time: 600000 + 2 x 60000 = 720000.
    EXPECT_EQ(Cell("12", "Tps1_inter1"), 720000);

    // Biathlon: B 120000 clean, then A 100000 with one penalty (160000).
    table->SetCellIntByName("Pena1_1", rowOf("11"), 1);
    table->SetCellIntByName("Pena2_1", rowOf("11"), 0);
    table->SetCellIntByName("Pena1_1", rowOf("13"), 0);
    table->SetCellIntByName("Pena2_1", rowOf("13"), 0);
    Passage(0, "13", T10h);
    Passage(-1, "13", T10h + 120000);
    Passage(0, "11", T10h);
    Passage(-1, "11", T10h + 100000);
    const chronoBibTime time = LastBibTime();
    // The message carries both times: the raw 100000 and, with one penalty, 100000 + 60000 =
    // 160000. The difference is taken on the second: 160000 - 120000 = 40000.
    EXPECT_EQ(time.timeChrono, 100000);
    EXPECT_EQ(time.time, 160000);
    EXPECT_EQ(*time.diff, 40000);
    // Bib 11 has the shorter raw time, but bib 13 stays the best row because the penalties count.
    EXPECT_EQ(table->GetRowCellByName(engine->GetBestRow(), "Dossard"), "13");
}

TEST_P(RunEngineTest, RunTwoCumulatesTheEarlierRunsAtItsIntermediates)
{
    // Adds a second run with one intermediate and gives bibs 11 and 12 a time in run 1 and an
    // empty row in run 2. The engine is then made again and loaded on run 2.
    ASSERT_TRUE(db->Run({"Update Epreuve Set Nombre_de_manche = 2",
                         "Insert Into Epreuve_Alpine_Manche (Code_evenement, Code_epreuve, Code_manche, "
                         "Nb_temps_inter) Values (1, 1, 2, 1)",
                         "Insert Into Resultat_Manche (Code_evenement, Code_manche, Code_coureur, Tps_chrono, Rang) "
                         "Values (1, 1, 'B', 61000, 1), (1, 2, 'B', Null, 1), (1, 1, 'A', 60000, 2), "
                         "(1, 2, 'A', Null, 2)"}));
    engine = std::make_unique<chronoRunEngine>(bus.get(), nullptr, chronoRunEngine::MODE_STD);
    ASSERT_TRUE(engine->LoadRun(base.get(), 1, 1, 2));
    Passage(0, "12", T10h);
    Passage(1, "12", T10h + 30000);
    EXPECT_EQ(Cell("12", "Tps2_inter1"), 30000);
    // The cumulated time is run 1 plus the intermediate of run 2: 61000 + 30000 = 91000. The
    // finish adds up in the same way: 61000 + 62000 = 123000.
    EXPECT_EQ(Cell("12", "Tps_cumul2_inter1"), 91000);
    EXPECT_EQ(LastBibTime().totalTime, 91000);
    Passage(-1, "12", T10h + 62000);
    const chronoBibTime time = LastBibTime();
    EXPECT_EQ(time.time, 62000);
    EXPECT_EQ(time.totalTime, 123000);
}

TEST_P(RunEngineTest, RunTwoOfTwoLeadsOnTheTotal)
{
    // Run 1: 11 (A) 60.00, 12 (B) 61.00.
    ASSERT_TRUE(db->Run({"Update Epreuve Set Nombre_de_manche = 2",
                         "Insert Into Resultat_Manche (Code_evenement, Code_manche, Code_coureur, Tps_chrono, Rang) "
                         "Values (1, 1, 'B', 61000, 1), (1, 2, 'B', Null, 1), (1, 1, 'A', 60000, 2), "
                         "(1, 2, 'A', Null, 2)"}));
    engine = std::make_unique<chronoRunEngine>(bus.get(), nullptr, chronoRunEngine::MODE_STD);
    ASSERT_TRUE(engine->LoadRun(base.get(), 1, 1, 2));
    // Reads the best bib again at each call, since the best row can change after each time or
    // correction below.
    const auto best = [&] { return engine->GetTableRanking()->GetRowCellByName(engine->GetBestRow(), "Dossard"); };
    Passage(0, "12", T10h);
    Passage(-1, "12", T10h + 62000);
    EXPECT_EQ(best(), "12");
    // Slower in run 2, faster in total: 11 leads.
    sent.clear();
    Passage(0, "11", T10h);
    Passage(-1, "11", T10h + 62500);
    // 60000 + 62500 = 122500, against 61000 + 62000 = 123000 for bib 12.
    EXPECT_EQ(LastBibTime().totalTime, 122500);
    EXPECT_EQ(best(), "11");
    EXPECT_EQ(Count(N::BEST_TIME), 1);
    // 12's run corrected to 61.00: 122.00 takes the lead back.
    sent.clear();
    engine->SetBibTime(engine->FindBibRow("12"), -1, 61000);
    // A correction of the bib's own time has to move the lead as an impulse does, in both
    // directions: 122000 is ahead of 122500, and 123000 further down is behind it again.
    EXPECT_EQ(best(), "12");
    EXPECT_EQ(Count(N::BEST_TIME), 1);
    // And corrected to 62.00 again: it gives it back.
    engine->SetBibTime(engine->FindBibRow("12"), -1, 62000);
    EXPECT_EQ(best(), "11");
}

// The insertion is announced before the new time is in the ranking, so a handler still reads the
// state that the passage is about to change. Announcing it later would show handlers the new time
// too early.
TEST_P(RunEngineTest, BibInsertHandlersSeeTheRowBeforeItsNewTime)
{
    std::vector<int32_t> seen;
    bus->BindNotifyHandler(N::BIB_INSERT, &seen, nullptr, [&](const wxString&, luaTable* payload, luaTable*) {
        sqlRow* row = engine->FindBibRow(N::ReadText(*payload, "bib"));
        // Two marks keep the odd cases apart in the list: -9 when the bib has no row, -7 as the
        // default for a cell without a time.
        seen.push_back(row ? engine->GetTableRanking()->GetRowCellIntByName(row, "Tps_chrono1", -7) : -9);
        return true;
    });
    Passage(0, "12", T10h);
    Passage(-1, "12", T10h + 50000);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NE(seen[1], 50000);
    EXPECT_EQ(Cell("12", "Tps_chrono1"), 50000);
}

TEST_P(RunEngineTest, StatisticsCountTimesAndEachStatus)
{
    // Four placeholders join the three competitors, which makes seven rows.
    for (const char* bib : {"21", "22", "23", "24"})
        ASSERT_TRUE(engine->CreateUnknownBib(bib));
    sqlTable* table = engine->GetTableRanking();
    // The times are written straight into the ranking table. Bib 23 gets 1, which is neither a run
    // time nor one of the three statuses, and bib 24 gets nothing at all; both are counted under
    // ko.
    const std::pair<const char*, int32_t> times[] = {{"11", 60000},
                                                     {"12", 61000},
                                                     {"13", sqlChrono::GetDns()},
                                                     {"21", sqlChrono::GetDnf()},
                                                     {"22", sqlChrono::GetDsq()},
                                                     {"23", 1}};
    for (const auto& [bib, time] : times)
        table->SetRowCellIntByName(engine->FindBibRow(bib), "Tps_chrono1", time);
    luaTable record;
    ASSERT_TRUE(engine->GetStatRanking(record));
    chronoStatRanking stat;
    stat.Read(record);
    // The parts add up to the whole: 2 + 1 + 1 + 1 + 2 = 7.
    EXPECT_EQ((std::vector<int>{stat.total, stat.ok, stat.dns, stat.dnf, stat.dsq, stat.ko}),
              (std::vector<int>{7, 2, 1, 1, 1, 2}));
}

TEST_P(RunEngineTest, TheCountsSentWithEachFinishAreThoseOfTheWholeTable)
{
    const auto counts = [](luaTable& record) {
        chronoStatRanking stat;
        stat.Read(record);
        return std::vector<int>{stat.total, stat.ok, stat.dns, stat.dnf, stat.dsq, stat.ko};
    };
    // Compares the counts last announced with those counted afresh over the whole table. The steps
    // below cover the ways a count can move: a time, a status, a row added, a time taken away.
    const auto check = [&](const char* step) {
        ASSERT_GT(Count(N::STAT_RANKING), 0) << step;
        luaTable whole;
        ASSERT_TRUE(engine->GetStatRanking(whole));
        EXPECT_EQ(counts(Last(N::STAT_RANKING)), counts(whole)) << step;
    };
    const int32_t start = Passage(0, "11", T10h);
    Passage(-1, "11", T10h + 60000);
    check("a time");
    Passage(-1, "12", sqlChrono::GetDnf());
    check("a status without start");
    // A row joins the table between two finishes.
    ASSERT_TRUE(engine->CreateUnknownBib("21"));
    Passage(-1, "21", sqlChrono::GetDsq());
    check("a new row");
    Passage(0, "13", T10h + 1000);
    Passage(-1, "13", T10h + 61000);
    check("a second time");
    // A time that goes: the start given up.
    ChangeBib(0, start, T10h, "11", wxString());
    ASSERT_FALSE(HasFatalFailure());
    check("a time given back");
    luaTable whole;
    ASSERT_TRUE(engine->GetStatRanking(whole));
    // Four rows: 13 has a time, 12 is a DNF, 21 a DSQ, and 11 counts under ko now that its start
    // is gone.
    EXPECT_EQ(counts(whole), (std::vector<int>{4, 1, 0, 1, 1, 1}));
}

TEST_P(RunEngineTest, AnImpulseWritesItsTimesTogetherAndARefusedOneLeavesOnlyItself)
{
    if (GetParam() != "sqlite")
        GTEST_SKIP() << "the refusing triggers are written for SQLite";
    Passage(0, "12", T10h);
    Passage(1, "12", T10h + 20000);
    ASSERT_EQ(Cell("12", "Tps1_inter1"), 20000);
    // The intermediate row is written again with another time and refused;
    // the finish of the same recomputation is stored.
    ASSERT_TRUE(db->Run({"Create Trigger refuse_inter Before Update On Resultat_Inter Begin "
                         "Select Raise(Abort, 'refused'); End",
                         "Update Resultat_Chrono Set Heure = Heure + 500 Where Id = 1"}));
    // The intermediate's stored passage is now 500 ms later, so the next recomputation wants to
    // write 20500 for it and meets the trigger.
    sent.clear();
    Passage(-1, "12", T10h + 60000);
    EXPECT_EQ(Cell("12", "Tps_chrono1"), 60000);
    // The ranking in memory must agree with the database: the refused 20500 appears in neither,
    // and both keep 20000.
    EXPECT_EQ(Cell("12", "Tps1_inter1"), 20000);
    EXPECT_EQ(db->engine->SelectInt("Select Tps_chrono From Resultat_Manche Where Code_coureur = 'B'", 0), 60000);
    EXPECT_EQ(db->engine->SelectInt("Select Tps From Resultat_Inter Where Code_coureur = 'B'", 0), 20000);
    // Only the finish is announced. The intermediate time that could not be written must not be
    // told to anybody.
    EXPECT_EQ(Count(N::BIB_TIME), 1);
    EXPECT_EQ(LastBibTime().passage, -1);
    // No transaction may stay open after the refused statement. Later writes would otherwise hang
    // on a commit that does not come.
    EXPECT_EQ(db->engine->GetTransactionDepth(true), 0);
}

TEST_P(RunEngineTest, ADatabaseFailureLeavesTheRowAsItWasWithOneLine)
{
    if (GetParam() != "sqlite")
        GTEST_SKIP() << "the refusing triggers are written for SQLite";
    Passage(0, "12", T10h);
    ASSERT_TRUE(db->Run({"Create Trigger refuse_manche Before Update On Resultat_Manche Begin "
                         "Select Raise(Abort, 'refused'); End",
                         "Create Trigger refuse_manche_new Before Insert On Resultat_Manche Begin "
                         "Select Raise(Abort, 'refused'); End"}));
    sent.clear();
    sink.lines.clear();
    Passage(-1, "12", T10h + 60000);
    // The time could not be stored, so the ranking goes without it as well: time and rank are both
    // still null, and nothing was announced.
    EXPECT_EQ(Cell("12", "Tps_chrono1"), INT32_MIN + 1);
    EXPECT_EQ(Cell("12", "Clt1"), INT32_MIN + 1);
    EXPECT_EQ(Count(N::BIB_TIME), 0);
    // One report: the refused statement, once.
    int reports = 0;
    for (const auto& line : sink.lines)
        reports += line.first.Contains("Resultat_Manche");
    EXPECT_EQ(reports, 1) << SinkLines(sink);

    // A passage the database refuses releases nothing.
    ASSERT_TRUE(db->Run({"Create Trigger refuse_chrono Before Insert On Resultat_Chrono Begin "
                         "Select Raise(Abort, 'refused'); End"}));
    std::unique_ptr<sqlTable> pane(base->GetTableChronoPassage(1, 1, 0, false));
    // The pane is loaded again from the database and holds the one start of bib 12, which is the
    // older row of the takeover below.
    ASSERT_EQ(pane->GetNbRows(), 1);
    const int older = 0;
    pane->SetCellNullByName("Dossard", older);
    pane->SetCellByName("Dossard_anc", older, "12");
    const int newer = pane->AddRow();
    pane->SetCellIntByName("Id", newer, 0);
    pane->SetCellByName("Dossard", newer, "12");
    pane->SetCellIntByName("Heure", newer, T10h + 9000);
    // The release of the older row and the store of the new one go together. As the insert is
    // refused, the database still shows the older row with its bib.
    EXPECT_EQ(engine->StorePassage(pane.get(), newer, pane.get(), older), -1);
    EXPECT_EQ(StoredRows(*db->engine, "Select Id, Dossard From Resultat_Chrono Order By Seq"),
              (std::vector<wxString>{"0/12", "-1/12"}));
}

namespace
{
// SQLite calls this hook at each commit and turns the commit into a rollback if it answers
// anything but 0. The counter comes in through the untyped pointer given at registration.
int CountCommit(void* count)
{
    ++*static_cast<int*>(count);
    return 0;
}
} // namespace

TEST_P(RunEngineTest, AnImpulseCommitsItsRowWithItsTimesAndAFailedCommitOrALockLeavesNothing)
{
    if (GetParam() != "sqlite")
        GTEST_SKIP() << "SQLite numbers the passage in a transaction the engine extends";
    // The commit hook needs SQLite's own connection handle, which the SQLite class offers, hence
    // the cast.
    auto* sqlite = dynamic_cast<sqlSQLite*>(db->engine);
    ASSERT_NE(sqlite, nullptr);
    int commits = 0;
    sqlite3_commit_hook(sqlite->GetHandle(), CountCommit, &commits);
    Passage(0, "12", T10h);
    // The intermediate gives a time and the finish its first "no time": the
    // row and both times in one commit, announced after it.
    commits = 0;
    sent.clear();
    Passage(1, "12", T10h + 20000);
    // A single commit covers the passage and the times computed from it. A second one would leave
    // a moment in which the database holds the passage without its time.
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(Count(N::BIB_TIME), 1);
    EXPECT_EQ(Cell("12", "Tps1_inter1"), 20000);
    EXPECT_EQ(db->engine->SelectInt("Select Tps From Resultat_Inter Where Code_coureur = 'B'", 0), 20000);

    // A commit that fails (a deferred check) takes the row and the times
    // back: the ranking is as it was and nothing is told.
    ASSERT_TRUE(db->Run({"Pragma foreign_keys = On", "Create Table held (id Integer Primary Key)",
                         "Create Table holds (id Integer References held (id) Deferrable Initially Deferred)",
                         "Create Trigger refuse_commit After Insert On Resultat_Chrono Begin "
                         "Insert Into holds Values (1); End"}));
    sent.clear();
    sink.lines.clear();
    // The trigger adds a row that points to nothing in the table held. The check is deferred, so
    // each statement passes and only the commit fails. Store is used in place of Passage, so
    // nothing is announced by the test itself.
    EXPECT_EQ(Store(-1, "12", T10h + 60000), -1);
    // The two rows are the start and the intermediate; the finish is gone.
    EXPECT_EQ(db->engine->SelectInt("Select Count(*) From Resultat_Chrono", -1), 2);
    // The -1 was written with the intermediate as the finish's first "no time". The 60000 of the
    // failed impulse must not have replaced it.
    EXPECT_EQ(db->engine->SelectInt("Select Tps_chrono From Resultat_Manche Where Code_coureur = 'B'", 0), -1);
    EXPECT_EQ(Cell("12", "Tps_chrono1"), INT32_MIN + 1);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(db->engine->GetTransactionDepth(true), 0);
    EXPECT_FALSE(sink.lines.empty());

    // Another station holds the writing transaction: nothing either, said once.
    ASSERT_TRUE(db->Run({"Drop Trigger refuse_commit"}));
    std::unique_ptr<sqlEngine> other = db->Connect();
    // Begin Immediate takes SQLite's write lock at once, before any row is written, and keeps it
    // until the rollback further down.
    ASSERT_TRUE(other && other->Query("Begin Immediate Transaction"));
    // Keeps the wait for the lock short, as the lock is not given back while the store is trying.
    sqlite->SetBusyTimeout(20);
    sink.lines.clear();
    EXPECT_EQ(Store(-1, "12", T10h + 60000), -1);
    int reports = 0;
    for (const auto& line : sink.lines)
        reports += line.first.Contains(wxString::FromUTF8("non enregistré"));
    EXPECT_EQ(reports, 1) << SinkLines(sink);
    EXPECT_TRUE(sent.empty());
    ASSERT_TRUE(other->Query("Rollback"));

    // The next impulse is stored with its time.
    ASSERT_GT(Passage(-1, "12", T10h + 61000), 0);
    EXPECT_EQ(Cell("12", "Tps_chrono1"), 61000);
    EXPECT_EQ(db->engine->SelectInt("Select Tps_chrono From Resultat_Manche Where Code_coureur = 'B'", 0), 61000);
    // The hook was given the address of a local variable, so it has to be removed before that
    // variable goes out of scope.
    sqlite3_commit_hook(sqlite->GetHandle(), nullptr, nullptr);
}

TEST_P(RunEngineTest, ABibTakenOffTheStartLosesItsStartAndItsTime)
{
    const int32_t seq = Passage(0, "12", T10h);
    Passage(-1, "12", T10h + 60000);
    ASSERT_EQ(Cell("12", "Tps_chrono1"), 60000);
    ChangeBib(0, seq, T10h, "12", wxString());
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Cell("12", "Heure_depart_reelle"), INT32_MIN + 1);
    ASSERT_FALSE(sent.empty());
    // The deletion comes first, before the messages that its recomputation brings.
    EXPECT_EQ(sent.front().key, N::BIB_DELETE);
    // No start: no time.
    EXPECT_EQ(LastBibTime().timeChrono, -1);
    // Bib 12 was the only finisher. Without a time the ranking has no best row, and the pointer
    // must not stay on the old one.
    EXPECT_EQ(engine->GetBestRow(), nullptr);
}

TEST_P(RunEngineTest, AFinishMovedToAnotherBibTimesThatBibAndLeavesTheFirstOnCourse)
{
    // The finish took 12, still on course, for 13 that crossed the line:
    // the timekeeper types 13 on the row.
    Passage(0, "12", T10h);
    Passage(0, "13", T10h + 30000);
    // Keeps whatever the cell holds while the bib is on course, so that the check below asks for
    // the same state and not for a particular way of writing "no time".
    const int32_t onCourse = Cell("12", "Tps_chrono1");
    const int32_t seq = Passage(-1, "12", T10h + 90000);
    ASSERT_EQ(Cell("12", "Tps_chrono1"), 90000);
    ChangeBib(-1, seq, T10h + 90000, "12", "13");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Cell("12", "Tps_chrono1"), onCourse);
    EXPECT_EQ(Cell("12", "Heure_arrivee_reelle"), INT32_MIN + 1);
    // The same finish now counts from the start of bib 13: 90000 - 30000 = 60000.
    EXPECT_EQ(Cell("13", "Tps_chrono1"), 60000);
    EXPECT_EQ(Cell("13", "Clt1"), 1);
    // The deletion for 12 is sent before the insertion for 13, so the last time announced belongs
    // to 13.
    EXPECT_EQ(LastBibTime().bib, "13");
    ASSERT_NE(engine->GetBestRow(), nullptr);
    EXPECT_EQ(engine->GetTableRanking()->GetRowCellByName(engine->GetBestRow(), "Dossard"), "13");
}

TEST_P(RunEngineTest, ARerunTakesTheLastStartRankAndTheBaseTimeIsAnnouncedOnRequest)
{
    // The three rows get the start ranks 1 to 3. The rerun must then go behind them all with 4,
    // and the spaces around the bib must not matter.
    sqlTable* table = engine->GetTableRanking();
    for (int r = 0; r < table->GetNbRows(); ++r)
        table->SetCellIntByName("Rang1", r, r + 1);
    ASSERT_TRUE(engine->ReRunBib(" 11 "));
    EXPECT_EQ(Cell("11", "Rang1"), 4);
    EXPECT_FALSE(engine->ReRunBib("99"));

    ASSERT_TRUE(db->Run({"Update Epreuve_Alpine_Manche_Ouvreur Set Tps = 50000, Info = 'A' Where Code = 1",
                         "Update Epreuve_Alpine_Manche_Ouvreur Set Tps = 44000, Info = 'B' Where Code = 2"}));
    engine->SendForerunnerBestBaseTime();
    chronoForerunnerBestBaseTime best;
    best.Read(Last(N::FORERUNNER_BEST_BASE_TIME));
    // 44000 with a handicap of 10 % is 40000; 50000 with none is 50000.
    EXPECT_EQ(best.baseTime, 40000);
    // The forerunner with the best base time is announced by the bib in the Info column. The same
    // base time is then kept by the engine.
    EXPECT_EQ(best.bib, "B");
    EXPECT_EQ(engine->GetBaseTime(), 40000);
}

// ================================================================ heats

namespace
{
// The timing window around the engine: its panes' current bibs as the test
// sets them, and what the engine shows on them.
class RecordingHost : public chronoRunHost
{
public:
    // The starting values tell "not set yet" from what the engine delivers: -1 for a time or Seq,
    // and -9 for a state, so that a neutral result can be told from none.
    struct Pane
    {
        wxString bib;
        int32_t time = -1;
        int32_t seq = -1;
        wxString result;
        int state = -9;
        wxString chrono;
        std::vector<std::pair<wxString, bool>> combo;
    };
    int32_t GetClockOffset() override { return offset; }
    int GetBibCountMax(int) override { return bibCountMax; }
    bool HasBroadcast() override { return false; }
    void SendBroadcast(luaTable&) override {}
    // A pane exists as soon as its key is in the map. Tests create one by merely writing
    // host.panes[0]. The methods that show a result use the same operator, so they create the pane
    // too if it was not there.
    bool HasPassagePane(int passage) override { return panes.count(passage) > 0; }
    // Answers false both for a pane that does not exist and for one without a bib. In the second
    // case the three outputs have still been filled.
    bool GetLastBibRow(int passage, wxString& bib, int32_t& time, int32_t& seq) override
    {
        if (!panes.count(passage))
            return false;
        const Pane& pane = panes[passage];
        bib = pane.bib;
        time = pane.time;
        seq = pane.seq;
        return !bib.empty();
    }
    void SetParallelResult(int passage, const wxString& text, int state) override
    {
        panes[passage].result = text;
        panes[passage].state = state;
    }
    void SetParallelTime(int passage, const wxString& text) override { panes[passage].chrono = text; }
    void PutBibInCombo(int passage, const wxString& bib, bool clear) override
    {
        panes[passage].combo.emplace_back(bib, clear);
    }
    bool CancelBib(int, const wxString&) override { return false; }
    void ReloadPanels() override { ++reloads; }
    void SetTitle(const wxString& text) override { title = text; }
    void Set(int passage, const wxString& bib, int32_t time)
    {
        panes[passage].bib = bib;
        panes[passage].time = time;
        // A new Seq on each call, so that setting the same bib again looks like another passage.
        panes[passage].seq = ++seq;
    }

    std::map<int, Pane> panes;
    int32_t offset = 0;
    int bibCountMax = 1;
    int reloads = 0;
    wxString title;
    int seq = 0;
};

// Answers for event 1, race 1 and a heat of two runs. The board only borrows the base and the
// ranking table, so both have to outlive it.
class RecordingParallelBoard : public chronoParallelBoard
{
public:
    RecordingParallelBoard(myBase* base, sqlTable* ranking) : base(base), ranking(ranking) {}
    int GetCodeEvenement() override { return 1; }
    int GetCodeEpreuve() override { return 1; }
    myBase* GetBase() override { return base; }
    sqlTable* GetTableRanking() override { return ranking; }
    // The heat tests expect the differences to be held at this same figure, 500.
    int GetNombreDePortes(int) override { return 500; }
    int GetNbRun(int) override { return runs; }
    int GetNbTour() override { return 1; }
    int GetTypeParallel() override { return 0; }
    wxString GetFormatDiff() override { return "[DIFF]%xs.%3f"; }
    wxString GetFormatChrono() override { return "[P10]%-1h%-1m%2s.%2f"; }
    void RefreshTime(int tour, int duel, int course, int run) override
    {
        // The course is a character code: 76 prints as L and 82 as R. The heat rows are looked up
        // further down by these two numbers.
        refreshed.push_back(wxString::Format("%d/%d/%c/%d", tour, duel, course, run));
    }
    void RefreshTours(int, int, int) override {}

    myBase* base;
    sqlTable* ranking;
    int runs = 2;
    std::vector<wxString> refreshed;
};

// Stands in for the board of the duel mode and writes down each time it is given as
// round/duel/bib/time.
class RecordingDuelBoard : public chronoDuelBoard
{
public:
    myBase* GetBase() override { return nullptr; }
    wxString GetTitle() override { return "Duel"; }
    sqlTable* CreateRankingDuel(int, int) override { return nullptr; }
    bool SetTimeByBib(int round, int duel, int bib, int32_t time) override
    {
        times.push_back(wxString::Format("%d/%d/%d/%d", round, duel, bib, time));
        return true;
    }
    std::vector<wxString> times;
};

// Adds a host, a board and a ranking table to the engine tests. The engine keeps pointers to them;
// TearDown of the base class drops the engine while these members still exist.
class HeatTest : public RunEngineTest
{
protected:
    // The engine of a timing mode, on a heat of tour 1, duel 1 and `run`.
    void Heat(int mode, int run)
    {
        // Replaces the engine made in SetUp, which has no host and runs in the standard mode.
        engine = std::make_unique<chronoRunEngine>(bus.get(), &host, mode);
        ranking.reset(base->CreateTableRanking(1, wxString(), wxString(), true));
        board = std::make_unique<RecordingParallelBoard>(base.get(), ranking.get());
        // The mode has to match the way the heat is loaded: knock-out, difference, or total for
        // everything else. Bib 11 is on the left and bib 12 on the right.
        if (mode == chronoRunEngine::MODE_KOSYSTEM)
            engine->ReloadKoSystem(board.get(), 1, 1, run, "11", "12");
        else if (mode == chronoRunEngine::MODE_PARALLEL_DIFF)
            engine->ReloadParallelStandard(board.get(), 1, 1, run, "11", "12");
        else
            engine->ReloadParallelTotal(board.get(), 1, 1, run, "11", "12");
    }
    // "Tps<run>/Passage<run>/Tps<run>_chrono" of the course's heat row.
    std::vector<wxString> HeatRow(int course, int run)
    {
        // The run's number picks the columns and the course picks the row. A null column comes
        // back as an empty text, so a row without a chrono time ends with a slash.
        return StoredRows(*db->engine,
                          wxString::Format("Select Info, Tps%d, Passage%d, Tps%d_chrono From Resultat_Parallele "
                                           "Where Code_evenement = 1 And Code_tour = 1 And Code_niveau = 1 And "
                                           "Code_sequence = %d",
                                           run, run, run, course));
    }

    RecordingHost host;
    std::unique_ptr<sqlTable> ranking;
    std::unique_ptr<RecordingParallelBoard> board;
};
} // namespace

RT_ON_EVERY_ENGINE(HeatTest);

TEST_P(HeatTest, TheFinishesDifferenceIsCappedByTheGapAndCutToHundredths)
{
    // Reading a missing key creates it, which gives the host a left and a right pane.
    host.panes[0];
    host.panes[-1];
    Heat(chronoRunEngine::MODE_PARALLEL_DIFF, 1);
    EXPECT_EQ(Count(N::PASSAGE_RELOAD), 1);
    EXPECT_EQ(host.title, L"Parallèle : Tour 1 / Duel 1 / Run 1");
    host.Set(0, "11", T10h + 1230);
    host.Set(-1, "12", T10h + 2010);
    ASSERT_TRUE(engine->ComputeParallelDiff());
    // 1230 - 2010 = -780, held at -500. The other lane gets the same figure with the opposite
    // sign, and each row keeps its own passage time.
    EXPECT_EQ(HeatRow(76, 1), (std::vector<wxString>{"11/-500/36001230/"}));
    EXPECT_EQ(HeatRow(82, 1), (std::vector<wxString>{"12/500/36002010/"}));
    EXPECT_EQ(host.panes[0].state, myBase::GetEtatChrono(-500));
    EXPECT_EQ(host.panes[-1].state, myBase::GetEtatChrono(500));
    EXPECT_FALSE(host.panes[0].result.empty());

    host.Set(0, "11", T10h + 1234);
    host.Set(-1, "12", T10h + 1000);
    ASSERT_TRUE(engine->ComputeParallelDiff());
    // 1234 - 1000 = 234 is within the gap, so it is only cut to hundredths: 230. The passage time
    // itself keeps its last digit.
    EXPECT_EQ(HeatRow(76, 1), (std::vector<wxString>{"11/230/36001234/"}));
    EXPECT_EQ(HeatRow(82, 1), (std::vector<wxString>{"12/-230/36001000/"}));

    // Statuses: a right status gives the left lane the gap; a DNF and a DNS
    // in run 1 the gap against the DNF; -1 leaves the heat as it is.
    host.Set(-1, "12", sqlChrono::GetDnf());
    host.Set(0, "11", T10h + 5000);
    engine->ComputeParallelDiff();
    // Taking off the text after the last slash twice leaves the bib and the difference, the only
    // parts that matter for a status.
    EXPECT_EQ(HeatRow(76, 1)[0].BeforeLast('/').BeforeLast('/'), "11/-500");
    host.Set(0, "11", sqlChrono::GetDnf());
    host.Set(-1, "12", sqlChrono::GetDns());
    engine->ComputeParallelDiff();
    // Bib 11 did not finish and bib 12 did not start. The lane that at least started comes out
    // ahead by the whole gap.
    EXPECT_EQ(HeatRow(76, 1)[0].BeforeLast('/').BeforeLast('/'), "11/-500");
    EXPECT_EQ(HeatRow(82, 1)[0].BeforeLast('/').BeforeLast('/'), "12/500");
    host.Set(-1, "12", -1);
    // A time of -1 means that the lane has no passage to compare, so nothing is computed and the
    // answer is false.
    EXPECT_FALSE(engine->ComputeParallelDiff());
}

TEST_P(HeatTest, InRunTwoStatusesGiveNoGapAndTheLeftLaneRunsCourseR)
{
    host.panes[0];
    host.panes[-1];
    Heat(chronoRunEngine::MODE_PARALLEL_DIFF, 2);
    host.Set(0, "11", sqlChrono::GetDnf());
    host.Set(-1, "12", sqlChrono::GetDns());
    ASSERT_TRUE(engine->ComputeParallelDiff());
    // The left lane (bib 11) runs course "R" in run 2.
    EXPECT_EQ(HeatRow(82, 2)[0].BeforeLast('/').BeforeLast('/'), "11/0");
    EXPECT_EQ(HeatRow(76, 2)[0].BeforeLast('/').BeforeLast('/'), "12/0");
}

TEST_P(HeatTest, KnockOutDifferencesAreNotCappedAndTheReloadRefillsOnlyTheHeat)
{
    Heat(chronoRunEngine::MODE_KOSYSTEM, 1);
    ASSERT_TRUE(engine->StoreParallelChrono("11", 25000, true));
    ASSERT_TRUE(engine->StoreParallelChrono("12", 25800, false));
    ASSERT_TRUE(engine->ComputeKoSystemDiff());
    // 25000 - 25800 = -800 goes beyond 500 and is kept whole. A DNF further down still costs the
    // fixed 500, as there is no time to subtract.
    EXPECT_EQ(HeatRow(76, 1), (std::vector<wxString>{"11/-800/25000/25000"}));
    EXPECT_EQ(HeatRow(82, 1), (std::vector<wxString>{"12/800/25800/25800"}));
    engine->StoreParallelChrono("12", sqlChrono::GetDnf(), false);
    engine->ComputeKoSystemDiff();
    EXPECT_EQ(HeatRow(76, 1)[0].BeforeLast('/').BeforeLast('/'), "11/-500");

    // Choosing the heat again: only its two competitors keep a time.
    engine->GetTableRanking()->SetCellIntByName(
        "Tps_chrono1", engine->GetTableRanking()->GetRowIndex(engine->FindBibRow("13")), 40000);
    sent.clear();
    engine->ReloadKoSystem(board.get(), 1, 1, 1, "11", "12");
    EXPECT_EQ(Count(N::PASSAGE_RELOAD), 1);
    // The reload takes the times back from the heat's stored rows: 25000 for bib 11 and the DNF
    // for bib 12. Bib 13 is not in the heat, so the 40000 placed in its row must be gone.
    EXPECT_EQ(Cell("11", "Tps_chrono1"), 25000);
    EXPECT_EQ(Cell("12", "Tps1"), sqlChrono::GetDnf());
    EXPECT_EQ(Cell("13", "Tps_chrono1"), INT32_MIN + 1);
    EXPECT_EQ(host.title, "KoSystem : Tour 1 / Duel 1");
}

TEST_P(HeatTest, ALaneOfTheTotalModesTimesItsStartToItsFinish)
{
    for (int pane : {0, 1, -1, 2})
        host.panes[pane];
    Heat(chronoRunEngine::MODE_PARALLEL_TOTAL, 1);
    host.Set(0, "11", T10h);
    host.Set(-1, "11", T10h + 30457);
    ASSERT_TRUE(engine->ComputeParallelTotalLeft());
    // 30457 is cut to 30450. In this mode only the chrono column is filled; the difference and the
    // passage time stay null, which gives the three slashes in a row.
    EXPECT_EQ(HeatRow(76, 1), (std::vector<wxString>{"11///30450"}));
    EXPECT_EQ(host.panes[-1].chrono, sqlChrono::FormatChrono(30450, board->GetFormatChrono()));
    // A start bib on the left start goes to the left finish's list.
    chronoPassageRow start;
    start.passage = 0;
    start.bib = "11";
    start.time = T10h;
    luaTable record;
    start.Write(record);
    engine->OnPassageInsert(&record);
    ASSERT_FALSE(host.panes[-1].combo.empty());
    // The bib that just started is offered at its own finish. The true asks for the list to be
    // cleared, so a bib from an earlier heat does not stay in it.
    EXPECT_EQ(host.panes[-1].combo.back(), (std::pair<wxString, bool>{"11", true}));
}

TEST_P(HeatTest, ADuelFinishGoesToTheDuelBoardAndNoBoardIsANoOp)
{
    RecordingDuelBoard duel;
    engine = std::make_unique<chronoRunEngine>(bus.get(), &host, chronoRunEngine::MODE_DUEL);
    ranking.reset(base->CreateTableRanking(1, wxString(), wxString(), true));
    // The run's number carries the duel in one code made from 1, 2 and 3. The board receives the
    // last two back as round 2 and duel 3.
    engine->AttachRun(base.get(), ranking.get(), 1, 1, chronoFrameRules::MakeCodeDuel(1, 2, 3));
    engine->AttachDuelBoard(&duel);
    ASSERT_TRUE(engine->SetBibTime(engine->FindBibRow("11"), -1, 31000));
    EXPECT_EQ(duel.times, (std::vector<wxString>{"2/3/11/31000"}));

    // The heat paths without board or panes do nothing.
    chronoRunEngine lone(bus.get(), nullptr, chronoRunEngine::MODE_PARALLEL_DIFF);
    // This engine has neither host nor board. The three computations must answer false without
    // using either.
    EXPECT_FALSE(lone.ComputeParallelDiff());
    EXPECT_FALSE(lone.ComputeParallelTotal());
    EXPECT_FALSE(lone.ComputeKoSystemDiff());
}

TEST_P(HeatTest, AFinishWithoutTimeTakesTheClockWithTheOffsetAndLapsMayHaveTheirOwnStart)
{
    // The clock's source is shared by the whole program. The previous one is kept and put back
    // below, so that later passages do not read the fixed time.
    const chronoClock::Source previous = chronoClock::SetSource([] { return T10h + 1000; });
    host.offset = 500;
    host.bibCountMax = 2;
    engine = std::make_unique<chronoRunEngine>(bus.get(), &host, chronoRunEngine::MODE_STD);
    ASSERT_TRUE(engine->LoadRun(base.get(), 1, 1, 1));
    Passage(-1, "12", -1);
    // A finish that comes without a time takes the clock plus the host's offset: 1000 + 500 = 1500
    // after ten o'clock.
    EXPECT_EQ(Cell("12", "Heure_arrivee_reelle"), T10h + 1500);
    // A status is kept as it is.
    Passage(-1, "13", sqlChrono::GetDnf());
    EXPECT_EQ(Cell("13", "Heure_arrivee_reelle"), sqlChrono::GetDnf());
    chronoClock::SetSource(previous);

    Passage(0, "11", T10h);
    Passage(0, "11B", T10h + 70000);
    Passage(-1, "11B", T10h + 125000);
    // With two starts allowed per bib, "11B" has a start of its own and the second lap counts from
    // it: 125000 - 70000 = 55000. Counted from the first start it would be 125000.
    EXPECT_EQ(Cell("11", "Tps1_lap2"), 55000);
}
