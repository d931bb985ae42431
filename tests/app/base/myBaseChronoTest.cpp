// Timing records on SQLite and on the test MariaDB: the numbering of the
// impulses of a run, stations storing into the same run at once, the
// passage lists and the heats of parallel races.
#include <sqlite3.h>

#include <memory>

#include <gtest/gtest.h>

#include "myBase.h"
#include "myBaseTestSupport.h"
#include "sqlRecord.h"

namespace
{
using Texts = std::vector<wxString>;

class ChronoTest : public CompetitionTest
{
protected:
    // An empty table of timing records to store (the caller's rows).
    std::unique_ptr<sqlTable> NewRows(const myBase& b) const
    {
        return std::make_unique<sqlTable>(*b.GetTable("Resultat_Chrono"), false, true, false, true);
    }
    // Appends an impulse: passage (-9: none), bib, time, own Seq (0: none).
    static void Add(sqlTable& rows, int id, const wxString& bib, int heure, int seq = 0)
    {
        const int row = rows.AddRow();
        rows.SetCellNullByName("Seq", row);
        if (seq > 0)
            rows.SetCellIntByName("Seq", row, seq);
        if (id != -9)
            rows.SetCellIntByName("Id", row, id);
        rows.SetCellByName("Dossard", row, bib);
        rows.SetCellIntByName("Heure", row, heure);
    }
    int Count(const wxString& where)
    {
        return db->engine->SelectInt("Select Count(*) From Resultat_Chrono Where " + where, -1);
    }
};

// Every Seq of the run from 1 to n, each once.
::testing::AssertionResult SeqOneToN(sqlEngine& engine, int event, int run, int n)
{
    const wxString where = wxString::Format(" From Resultat_Chrono Where Code_evenement = %d And Code_manche = %d", event, run);
    const int rows = engine.SelectInt("Select Count(*)" + where, -1);
    const int distinct = engine.SelectInt("Select Count(Distinct Seq)" + where, -1);
    const int low = engine.SelectInt("Select Min(Seq)" + where, -1);
    const int high = engine.SelectInt("Select Max(Seq)" + where, -1);
    if (rows == n && distinct == n && low == 1 && high == n)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << rows << " rows, " << distinct << " distinct Seq from " << low << " to "
                                         << high;
}
} // namespace

TEST_P(ChronoTest, ImpulsesAreNumberedAfterTheRunsLastSeq)
{
    myBase& b = *base;
    auto rows = NewRows(b);
    for (int i = 1; i <= 41; ++i)
        Add(*rows, 0, wxString::Format("%d", i), 36000000 + i, i);
    int seq = -1;
    ASSERT_EQ(b.InsertResultatChrono(rows.get(), 1, 1, seq), 41);
    // None handed out: the largest Seq read before, none.
    EXPECT_EQ(seq, 0);

    rows->RemoveAllRows();
    Add(*rows, 0, "7", 36100000);
    Add(*rows, 1, "7", 36110000);
    EXPECT_EQ(b.InsertResultatChrono(rows.get(), 1, 1, seq), 2);
    EXPECT_EQ(Cells(rows.get(), "Code_evenement,Code_manche,Seq,Origine"), (Texts{"1/1/42/D", "1/1/43/1"}));
    EXPECT_EQ(seq, 43);

    // A row with a free Seq of its own keeps it; the others go on after 43.
    rows->RemoveAllRows();
    Add(*rows, 2, "8", 36200000, 50);
    Add(*rows, -1, "8", 36210000);
    Add(*rows, 3, "8", 36220000);
    EXPECT_EQ(b.InsertResultatChrono(rows.get(), 1, 1, seq), 3);
    EXPECT_EQ(Cells(rows.get(), "Seq,Origine"), (Texts{"50/2", "44/A", "45/?"}));
    EXPECT_EQ(seq, 45);

    // A Seq of its own already taken: the impulse is stored all the same,
    // under the next free number; numbers other rows carry are skipped.
    rows->RemoveAllRows();
    Add(*rows, 0, "90", 36300000, 42);
    Add(*rows, 0, "90", 36310000, 47);
    Add(*rows, 0, "90", 36320000);
    EXPECT_EQ(b.InsertResultatChrono(rows.get(), 1, 1, seq), 3);
    EXPECT_EQ(Cells(rows.get(), "Seq"), (Texts{"51", "47", "52"}));
    EXPECT_EQ(Count("Code_evenement = 1 And Code_manche = 1 And Dossard = '90'"), 3);

    // A row without passage is stored as the start, with an assertion.
    rows->RemoveAllRows();
    Add(*rows, -9, "10", 36400000);
    {
        AssertCounter asserts;
        EXPECT_EQ(b.InsertResultatChrono(rows.get(), 1, 1, seq), 1);
        EXPECT_EQ(asserts.Count(), 1);
    }
    EXPECT_EQ(Cells(rows.get(), "Id,Origine"), Texts{"0/D"});

    // Another run numbers from 1.
    rows->RemoveAllRows();
    Add(*rows, 0, "11", 36500000);
    EXPECT_EQ(b.InsertResultatChrono(rows.get(), 1, 2, seq), 1);
    EXPECT_EQ(seq, 1);
    EXPECT_TRUE(sink.lines.empty()) << sink.lines.front().first;
    EXPECT_EQ(Count("Code_evenement = 1"), 41 + 2 + 3 + 3 + 1 + 1);
}

TEST_P(ChronoTest, ACarriedSeqIsNeverHandedToAnotherRowOfTheBatch)
{
    myBase& b = *base;
    auto rows = NewRows(b);
    for (int i = 0; i < 3; ++i)
        Add(*rows, 0, "1", 1000 * i);
    int seq = 0;
    ASSERT_EQ(b.InsertResultatChrono(rows.get(), 1, 1, seq), 3);
    ASSERT_EQ(seq, 3);

    // Rows without Seq come before the rows carrying the next free numbers:
    // those keep theirs, the others get the numbers after them.
    rows->RemoveAllRows();
    Add(*rows, 0, "2", 4000);
    Add(*rows, 1, "2", 5000, 4);
    Add(*rows, 0, "3", 6000);
    Add(*rows, 1, "3", 7000, 6);
    EXPECT_EQ(b.InsertResultatChrono(rows.get(), 1, 1, seq), 4);
    EXPECT_EQ(Cells(rows.get(), "Dossard,Seq"), (Texts{"2/5", "2/4", "3/7", "3/6"}));
    EXPECT_EQ(seq, 7);
    EXPECT_EQ(Count("Code_evenement = 1 And Code_manche = 1 And ((Dossard = '2' And Seq In (4, 5)) Or "
                    "(Dossard = '3' And Seq In (6, 7)))"),
              4);
    EXPECT_TRUE(sink.lines.empty()) << sink.lines.front().first;
}

TEST_P(ChronoTest, AReadOnlyStationCountsAndWritesNothing)
{
    myBase& b = *base;
    auto rows = NewRows(b);
    for (int i = 0; i < 3; ++i)
        Add(*rows, 0, "1", 1000 * i);
    b.SetNoWrite(true);
    int seq = 77;
    EXPECT_EQ(b.InsertResultatChrono(rows.get(), 1, 1, seq), 3);
    EXPECT_EQ(seq, 77);
    EXPECT_EQ(Count("1 = 1"), 0);
}

TEST_P(ChronoTest, AFailedInsertIsReportedAndTheOthersAreStored)
{
    myBase& b = *base;
    // The database lost a column the program still writes.
    ASSERT_TRUE(db->Run({"Alter Table Resultat_Chrono Drop Column Tag"}));
    auto rows = NewRows(b);
    Add(*rows, 0, "1", 1000);
    Add(*rows, 0, "2", 2000);
    rows->SetCellByName("Tag", 0, "puce");
    int seq = 0;
    EXPECT_EQ(b.InsertResultatChrono(rows.get(), 1, 1, seq), 1);
    EXPECT_EQ(seq, 2);
    EXPECT_EQ(Count("Seq = 2 And Dossard = '2'"), 1);
    bool reported = false;
    for (const auto& [text, type] : sink.lines)
        reported |= text.Contains(wxString::FromUTF8("passage non enregistré")) && type == advMESSAGE_ERROR;
    EXPECT_TRUE(reported);
}

TEST_P(ChronoTest, PassageListsAndSequenceRows)
{
    myBase& b = *base;
    auto rows = NewRows(b);
    Add(*rows, 1, "4", 36000000);
    Add(*rows, 0, "5", 36001000);
    Add(*rows, 1, "6", 36002000);
    int seq = 0;
    ASSERT_EQ(b.InsertResultatChrono(rows.get(), 3, 1, seq), 3);

    std::unique_ptr<sqlTable> newest(b.GetTableChronoPassage(3, 1, 1, true));
    ASSERT_TRUE(newest);
    EXPECT_EQ(Cells(newest.get(), "Dossard"), (Texts{"6", "4"}));
    std::unique_ptr<sqlTable> oldest(b.GetTableChronoPassage(3, 1, 1, false));
    EXPECT_EQ(Cells(oldest.get(), "Dossard"), (Texts{"4", "6"}));
    EXPECT_NE(oldest.get(), b.GetTable("Resultat_Chrono"));
    EXPECT_EQ(oldest->GetColumnLabelByName("Dossard_anc"), "Anc");
    EXPECT_EQ(oldest->GetColumnLabelByName("Id"), "Passage");
    EXPECT_EQ(oldest->GetColumnWidthByName("State"), -18);
    EXPECT_EQ(oldest->GetColumnFormatByName("Heure"), "%zero%2hh%2m:%2s.%3f");
    EXPECT_EQ(oldest->GetCellByName("Heure", 0), "10h00:00.000");
    Texts visible;
    for (int i = 0; i < oldest->GetVisibleColumnsCount(); ++i)
        visible.push_back(oldest->GetVisibleColumnName(i));
    EXPECT_EQ(visible, (Texts{"Seq", "Dossard", "Heure", "Device", "Dossard_anc", "State", "Tag"}));

    std::unique_ptr<sqlTable> one(b.GetTableChronoSeq(3, 1, 2));
    EXPECT_EQ(Cells(one.get(), "Dossard,Origine"), Texts{"5/D"});
    std::unique_ptr<sqlTable> none(b.GetTableChronoSeq(3, 1, 9));
    EXPECT_EQ(none->GetNbRows(), 0);
}

// The timing-records report lists every passage of the run in Seq order,
// nothing of the other runs.
TEST_P(ChronoTest, RunRecordsInSeqOrder)
{
    myBase& b = *base;
    auto rows = NewRows(b);
    Add(*rows, 1, "4", 36000000, 3);
    Add(*rows, 0, "5", 36001000, 1);
    Add(*rows, -1, "6", 36002000, 2);
    int seq = 0;
    ASSERT_EQ(b.InsertResultatChrono(rows.get(), 3, 2, seq), 3);
    auto other = NewRows(b);
    Add(*other, 0, "7", 36003000);
    ASSERT_EQ(b.InsertResultatChrono(other.get(), 3, 1, seq), 1);
    std::unique_ptr<sqlTable> run(b.GetTableChronoRun(3, 2));
    ASSERT_TRUE(run);
    EXPECT_EQ(Cells(run.get(), "Seq,Dossard"), (Texts{"1/5", "2/6", "3/4"}));
    EXPECT_NE(run.get(), b.GetTable("Resultat_Chrono"));
}

// The reads made on every impulse keep their statements prepared: each
// reads its own competition, run and bib, and the rows stored since.
TEST_P(ChronoTest, TheImpulseReadsFollowTheCompetitionAndTheNewRows)
{
    myBase& b = *base;
    auto rows = NewRows(b);
    Add(*rows, 0, "7", 36000000);
    Add(*rows, 0, "8", 36001000);
    Add(*rows, -1, "7", 36060000);
    int seq = 0;
    ASSERT_EQ(b.InsertResultatChrono(rows.get(), 4, 1, seq), 3);
    rows->RemoveAllRows();
    Add(*rows, 0, "7", 37000000);
    ASSERT_EQ(b.InsertResultatChrono(rows.get(), 5, 1, seq), 1);

    auto passages = NewRows(b);
    passages->GetRecord()->SetByName("Dossard", "kept");
    EXPECT_EQ(Cells(b.LoadResultatChronoInto(passages.get(), 4, 1, "7"), "Seq,Id"), (Texts{"1/0", "3/-1"}));
    EXPECT_EQ(passages->GetRecord()->GetStringByName("Dossard"), "kept");
    EXPECT_EQ(Cells(b.LoadResultatChronoInto(passages.get(), 5, 1, "7"), "Seq,Dossard"), Texts{"1/7"});
    EXPECT_EQ(b.LoadResultatChronoInto(passages.get(), 4, 1)->GetNbRows(), 3);
    EXPECT_EQ(b.LoadResultatChronoInto(passages.get(), 4, 2, "7")->GetNbRows(), 0);
    EXPECT_EQ(b.GetMaxSeqChrono(4, 1), 3);
    EXPECT_EQ(b.GetMaxSeqChrono(5, 1), 1);
    EXPECT_EQ(b.GetMaxSeqChrono(6, 1), 0);

    rows->RemoveAllRows();
    Add(*rows, 1, "7", 36030000, 1);
    ASSERT_EQ(b.InsertResultatChrono(rows.get(), 4, 1, seq), 1);
    EXPECT_EQ(seq, 4);
    EXPECT_EQ(b.GetMaxSeqChrono(4, 1), 4);
    EXPECT_EQ(Cells(b.LoadResultatChronoInto(passages.get(), 4, 1, "7"), "Seq,Id"), (Texts{"1/0", "3/-1", "4/1"}));
    EXPECT_TRUE(sink.lines.empty()) << sink.lines.front().first;
}

TEST_P(ChronoTest, AHeatOfAParallelRaceIsWrittenOnce)
{
    EXPECT_TRUE(base->InsertResultatParallele(1, 2, 3, 4, "O'B", "bleu"));
    EXPECT_FALSE(base->InsertResultatParallele(1, 2, 3, 4, "AUTRE", "rouge"));
    EXPECT_TRUE(base->InsertResultatParallele(1, 2, 3, 5, "AUTRE", "rouge"));
    EXPECT_EQ(db->engine->SelectString("Select Code_coureur From Resultat_Parallele Where Code_sequence = 4"), "O'B");
    EXPECT_EQ(db->engine->SelectInt("Select Count(*) From Resultat_Parallele", 0), 2);
}

TEST_P(ChronoTest, TwoStationsStoringIntoOneRunNeverShareASeq)
{
    // The stations are processes of their own: the parent keeps no
    // connection across the fork.
    base.reset();
    db->engine->Close();
    const CompetitionDatabase& database = *db;
    // Without the lock, stations of this many rows each share a few numbers on
    // both engines (150 rows already did, at times only one on MariaDB).
    constexpr int kRows = 250;
    const std::vector<int> codes = RunInProcesses(2, [&database]() {
        MessageLines lines;
        std::unique_ptr<sqlEngine> engine = database.Connect(&lines);
        if (!engine)
            return 100;
        myBase station(engine.get());
        sqlTable rows(*station.GetTable("Resultat_Chrono"), false, true, false, true);
        int failed = 0;
        for (int i = 0; i < kRows; ++i)
        {
            rows.RemoveAllRows();
            const int row = rows.AddRow();
            rows.SetCellIntByName("Id", row, 0);
            rows.SetCellByName("Dossard", row, wxString::Format("%d", i + 1));
            rows.SetCellIntByName("Heure", row, 36000000 + i);
            int seq = -1;
            if (station.InsertResultatChrono(&rows, 4, 1, seq) != 1 || seq <= 0)
                ++failed;
        }
        int errors = 0;
        for (const auto& line : lines.lines)
            errors += line.second == advMESSAGE_ERROR;
        return std::min(failed + errors, 99);
    });
    EXPECT_EQ(codes, (std::vector<int>{0, 0}));
    std::unique_ptr<sqlEngine> check = db->Connect();
    ASSERT_TRUE(check);
    EXPECT_TRUE(SeqOneToN(*check, 4, 1, 2 * kRows));
}

// A MySQL table lock is waited for as long as it is held: only SQLite gives
// up, after the connection's busy time-out (lowered here).
class ChronoSQLiteTest : public ChronoTest
{
};

TEST_P(ChronoSQLiteTest, AStationThatCannotTakeTheLockStoresNothingAndSaysSo)
{
    // Another station holds the writing transaction.
    std::unique_ptr<sqlEngine> other = db->Connect();
    ASSERT_TRUE(other);
    ASSERT_TRUE(other->Query("Begin Immediate Transaction"));
    dynamic_cast<sqlSQLite&>(*db->engine).SetBusyTimeout(20);
    auto rows = NewRows(*base);
    Add(*rows, 0, "1", 1000);
    int seq = 5;
    EXPECT_EQ(base->InsertResultatChrono(rows.get(), 1, 1, seq), 0);
    EXPECT_EQ(seq, 5);
    ASSERT_FALSE(sink.lines.empty());
    EXPECT_TRUE(sink.lines.back().first.Contains(wxString::FromUTF8("non enregistré")));
    ASSERT_TRUE(other->Query("Rollback"));
    // Free again: stored, numbered 1.
    EXPECT_EQ(base->InsertResultatChrono(rows.get(), 1, 1, seq), 1);
    EXPECT_EQ(seq, 1);
}

RT_ON_EVERY_ENGINE(ChronoTest);
INSTANTIATE_TEST_SUITE_P(Engines, ChronoSQLiteTest, ::testing::Values("sqlite"),
                         [](const ::testing::TestParamInfo<std::string>& param) { return param.param; });

TEST(ChronoSqlServer, TheRunsLastSeqIsReadUnderARangeLockInsideTheTransaction)
{
    RecordingPrompt prompt;
    TempFolder folder;
    myBase::SetDataFolder(Resources());
    ASSERT_TRUE(myBase::CreateDatabaseFile(folder.File("modele.db")));
    std::unique_ptr<sqlBase> schema;
    {
        auto sqlite = OpenSQLite(folder.File("modele.db"));
        ASSERT_TRUE(sqlite);
        schema.reset(sqlite->GetNewBase(wxString(), wxString()));
    }
    myBase::SetDataFolder(wxString());
    RecordingServer server(*schema, myBase::kCurrentVersion);
    myBase base(&server);
    server.statements.clear();
    sqlTable rows(*base.GetTable("Resultat_Chrono"), false, true, false, true);
    const int row = rows.AddRow();
    rows.SetCellIntByName("Id", row, 0);
    rows.SetCellByName("Dossard", row, "5");
    int seq = -1;
    EXPECT_EQ(base.InsertResultatChrono(&rows, 1, 2, seq), 1);
    EXPECT_EQ(seq, 1);
    ASSERT_EQ(server.statements.size(), 2u);
    EXPECT_EQ(server.statements[0], "Select max(Seq) From Resultat_Chrono With (UpdLock, HoldLock) "
                                    "Where Code_evenement = 1 And Code_manche = 2");
    EXPECT_TRUE(server.statements[1].StartsWith("Insert Into Resultat_Chrono ("));
    // Committed: the lock goes with the transaction.
    EXPECT_EQ(server.GetTransactionDepth(false), 0);
}
