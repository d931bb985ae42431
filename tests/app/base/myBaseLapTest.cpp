// Lap columns from the timing records (laps at a timing point, laps with
// their own start and finish, one lap at a time, across midnight, bibs that
// are no lap passages) and the write-back of edited timing records.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "myBase.h"
#include "myBaseTestSupport.h"
#include "sqlRankingStatus.h"

namespace
{
constexpr int32_t kTen = 36'000'000; // 10:00:00.000

// The fixture puts timing records in memory through Record, the ranking rows through Bibs, lets
// base compute the laps and reads the results back through Of. Only the last test goes through
// stored rows of the database.
class LapTest : public SQLiteCompetitionTest
{
protected:
    void SetUp() override
    {
        SQLiteCompetitionTest::SetUp();
        // A skip or fatal failure in the parent's SetUp only leaves that function, so it is tested
        // here before base is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // [P10] makes hundredths the precision of the chrono values: the tests below expect 62345
        // ms to be kept as 62340.
        base->SetFormatChrono("[P10]%-1h%-1m%2s.%2f");
        // A plain pointer which the fixture never deletes; Record appends its rows to this table.
        records = base->GetTable("Resultat_Chrono");
        ASSERT_NE(records, nullptr);
        table.AddColumnChar("Dossard");
        table.AddColumnChrono("Tps1");
        table.AddColumnChrono("Diff1");
        table.SetColumnFormatByName("Tps1", "[P10]%-1h%-1m%2s.%2f");
    }
    // A timing record in memory: point, bib, time of day (-1: null).
    void Record(int id, const wxString& bib, int32_t heure)
    {
        const int row = records->AddRow();
        records->SetCellIntByName("Id", row, id);
        records->SetCellByName("Dossard", row, bib);
        // A negative time leaves the cell as AddRow made it, which gives a record without a time
        // of day.
        if (heure >= 0)
            records->SetCellIntByName("Heure", row, heure);
    }
    void Bibs(std::initializer_list<const char*> bibs)
    {
        // Column 0 is Dossard because SetUp adds it first. A column added before it would receive
        // the bibs instead.
        for (const char* bib : bibs)
            table.SetCell(0, table.AddRow(), bib);
    }
    // A cell of the row of a bib: the number, "-" when null.
    std::string Of(const wxString& bib, const wxString& column) const
    {
        const int row = table.GetIndexRowByName("Dossard", bib);
        const int c = table.GetIndexColumn(column);
        // An unknown bib or column gives "?", so a missing column cannot pass for the "-" of a
        // null cell.
        if (row < 0 || c < 0)
            return "?";
        return table.IsCellNull(c, row) ? "-" : std::to_string(table.GetCellInt(c, row));
    }

    sqlTable* records = nullptr;
    sqlTable table{"ranking"};
};
} // namespace

TEST_F(LapTest, LapsAtTheFinishFromTheStart)
{
    // Bib 7 as the example: 7C is missing. Bib 8 has no start. Bib 11
    // starts before midnight. Records that are no lap passages are ignored
    // even when they come first.
    for (const char* garbage : {"7a", "0A", "-3", "X1", "7A1", "7 A"})
        Record(-1, garbage, kTen + 1000);
    Record(0, "7", kTen);
    Record(-1, "7A", kTen + 130'000);
    Record(-1, "7B", kTen + 265'500);
    // Lap 4 without lap 3 keeps its cumulated time of 520000, counted from the start, but has no
    // lap time of its own because the previous passage is unknown.
    Record(-1, "7D", kTen + 520'000);
    // Without a start, lap 1 and its cumulated time stay null. Lap 2 needs only the two passages:
    // 270000 - 140000 = 130000.
    Record(-1, "8A", kTen + 140'000);
    Record(-1, "8B", kTen + 270'000);
    // The start is 10 s before midnight and the first passage 20 s after it, so lap 1 is 86400000
    // - 86390000 + 20000 = 30000, not a negative time.
    Record(0, "11", 86'390'000);
    Record(-1, "11A", 20'000);
    // The same time as 11A: a lap of zero length is expected as null, not as 0.
    Record(-1, "11B", 20'000);
    Record(-1, "11A", 30'000); // a second record of the key: the first counts
    Bibs({"7", "8", "11", "12", "abc"});
    // The arguments after the table are the run, the Id of the timing point (-1 is the finish) and
    // the number of laps to create columns for.
    base->AddColumnsLapInter(&table, 1, -1, 4);

    struct Case
    {
        const char* bib;
        const char* column;
        const char* value;
    };
    // Ranks and differences are taken per lap column. In lap 2, bib 8 leads with 130000 and bib 7
    // follows with 135500, hence the difference of 5500. In lap 1, bib 11 leads with 30000 and bib
    // 7 is 100000 behind.
    const Case cases[] = {
        {"7", "Tps1_lap1", "130000"},
        {"7", "Tps_cumul1_lap1", "130000"},
        {"7", "Tps1_lap2", "135500"},
        {"7", "Tps_cumul1_lap2", "265500"},
        {"7", "Tps1_lap3", "-"},
        {"7", "Tps_cumul1_lap3", "-"},
        {"7", "Tps1_lap4", "-"},
        {"7", "Tps_cumul1_lap4", "520000"},
        {"8", "Tps1_lap1", "-"},
        {"8", "Tps_cumul1_lap1", "-"},
        {"8", "Tps1_lap2", "130000"},
        {"11", "Tps1_lap1", "30000"},
        {"11", "Tps_cumul1_lap1", "30000"},
        {"11", "Tps1_lap2", "-"},
        {"7", "Clt1_lap2", "2"},
        {"8", "Clt1_lap2", "1"},
        {"7", "Diff1_lap2", "5500"},
        {"8", "Diff1_lap2", "0"},
        {"11", "Clt1_lap1", "1"},
        {"7", "Clt1_lap1", "2"},
        {"7", "Clt_cumul1_lap4", "1"},
        {"7", "Diff_cumul1_lap1", "100000"},
        {"12", "Tps1_lap1", "-"},
        {"12", "Clt1_lap1", "-"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Of(c.bib, c.column), c.value) << c.bib << " " << c.column;
    EXPECT_EQ(table.GetColumnLabelByName("Tps1_lap1"), "T.Lap1");
    EXPECT_EQ(table.GetColumnLabelByName("Clt1_lap2"), "C.Lap2");
    EXPECT_EQ(table.GetColumnLabelByName("Diff1_lap3"), "D.Lap3");
    EXPECT_EQ(table.GetColumnLabelByName("Tps_cumul1_lap4"), "Tc.Lap4");
    EXPECT_EQ(table.GetColumnLabelByName("Clt_cumul1_lap4"), "Cc.Lap4");
    EXPECT_EQ(table.GetColumnLabelByName("Diff_cumul1_lap4"), "Dc.Lap4");
    EXPECT_EQ(table.GetColumnFormatByName("Tps1_lap1"), "[P10]%-1h%-1m%2s.%2f");

    // Again: the columns are there already and keep their values.
    const int columns = table.GetNbColumns();
    base->AddColumnsLapInter(&table, 1, -1, 4);
    EXPECT_EQ(table.GetNbColumns(), columns);
    EXPECT_EQ(Of("7", "Tps_cumul1_lap4"), "520000");
}

TEST_F(LapTest, LapsAtAnIntermediateAndBeyondTheLetterZ)
{
    Record(0, "7", kTen);
    // Letters count like spreadsheet columns, so AA is lap 26 + 1 = 27. The record of Id -1 with
    // the same key must not be taken: 90000 is expected, not 95000.
    Record(2, "7AA", kTen + 90'000);
    Record(-1, "7AA", kTen + 95'000);
    Bibs({"7"});
    base->AddColumnsLapInter(&table, 2, 2, 27);
    EXPECT_EQ(Of("7", "Tps_cumul2_inter2_lap27"), "90000");
    // There is no record of lap 26, so only the cumulated time of lap 27 can be known.
    EXPECT_EQ(Of("7", "Tps2_inter2_lap27"), "-");
    // At an intermediate the column name carries _inter2; the name without it belongs to the
    // finish and must not appear.
    EXPECT_LT(table.GetIndexColumn("Tps2_lap27"), 0);

    AssertCounter asserts;
    // Id 0 is the start itself, so it is refused as a timing point, with one assert.
    base->AddColumnsLapInter(&table, 2, 0, 1);
    EXPECT_EQ(asserts.Count(), 1);
}

TEST_F(LapTest, LapsWithTheirOwnStartAndFinishAtEachPrecision)
{
    Record(0, "7A", kTen);
    Record(-1, "7A", kTen + 60'000);
    Record(0, "7B", kTen + 300'000);
    Record(-1, "7B", kTen + 362'345);
    // This lap runs from 1 s before midnight to 1 s after it, which gives 2000.
    Record(0, "8A", 86'399'000);
    Record(-1, "8A", 1'000);
    // Start and finish at the same time: the lap is null, as for a zero lap between two passages.
    Record(0, "9A", kTen);
    Record(-1, "9A", kTen);
    Bibs({"7", "8", "9"});
    // Lap 2 of bib 7 lasts 62345. It is cut, not rounded, to the unit in the format: 62340, 62300
    // or 62000. A format without a [P] prefix keeps the milliseconds.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"[P1]%-1h%-1m%2s.%3f", "60000", "62345"}, {"[P10]%-1h%-1m%2s.%2f", "60000", "62340"},
        {"%-1h%-1m%2s.%2f", "60000", "62345"},     {"[P100]%-1h%-1m%2s.%1f", "60000", "62300"},
        {"[P1000]%-1h%-1m%2s", "60000", "62000"},
    };
    for (const auto& [format, lap1, lap2] : cases)
    {
        base->SetFormatChrono(format);
        // The table is the same in each pass, so the values must be computed again: the third
        // format has to bring 62340 back to 62345.
        base->AddColumnsLap(&table, 1, -1);
        EXPECT_EQ(Of("7", "Tps1_lap1"), lap1) << format;
        EXPECT_EQ(Of("7", "Tps1_lap2"), lap2) << format;
    }
    EXPECT_EQ(Of("8", "Tps1_lap1"), "2000");
    EXPECT_EQ(Of("8", "Clt1_lap1"), "1");
    EXPECT_EQ(Of("9", "Tps1_lap1"), "-");
    EXPECT_EQ(Of("7", "Diff1_lap1"), "58000");
    // No lap count is passed here. The highest letter in the records is B, so there are columns
    // for two laps only.
    EXPECT_LT(table.GetIndexColumn("Tps1_lap3"), 0);
}

TEST_F(LapTest, OneLapTimeIsCutAndRanked)
{
    Bibs({"1", "2", "3"});
    // The time is cut to 62340 by the precision from SetUp before it is stored.
    base->SetTpsLap(&table, 1, -1, 2, table.GetIndexRowByName("Dossard", "2"), 62'345);
    // Each call ranks the column again; a second, slower time must leave bib 2 in first place.
    base->SetTpsLap(&table, 1, -1, 2, table.GetIndexRowByName("Dossard", "1"), 70'000);
    // A time at intermediate 3 goes to columns of its own, so bib 3 stays without a rank in lap 2
    // of the finish.
    base->SetTpsLap(&table, 1, 3, 1, table.GetIndexRowByName("Dossard", "3"), 1'000);
    EXPECT_EQ(Of("2", "Tps1_lap2"), "62340");
    EXPECT_EQ(Of("2", "Clt1_lap2"), "1");
    EXPECT_EQ(Of("1", "Clt1_lap2"), "2");
    EXPECT_EQ(Of("3", "Clt1_lap2"), "-");
    EXPECT_EQ(Of("3", "Clt1_inter3_lap1"), "1");
    EXPECT_EQ(table.GetColumnFormatByName("Tps1_lap2"), "[P10]%-1h%-1m%2s.%2f");
    // Outside the table: nothing.
    const int columns = table.GetNbColumns();
    // The rows are 0 to 2, so row 3 is one past the end. Lap 9 has no columns yet, which shows
    // that the row is checked before columns are added.
    base->SetTpsLap(&table, 1, -1, 9, 3, 1'000);
    base->SetTpsLap(nullptr, 1, -1, 9, 0, 1'000);
    EXPECT_EQ(table.GetNbColumns(), columns);
}

TEST_F(LapTest, EditedTimingRecordsAreStoredInOneGoUnlessTheBaseDoesNotWrite)
{
    ASSERT_TRUE(db->Run({"Insert Into Resultat_Chrono (Code_evenement, Code_manche, Seq, Id, Dossard, Heure) Values "
                         "(1, 1, 1, -1, '4', 1000), (1, 1, 2, -1, '5', 2000)"}));
    std::unique_ptr<sqlTable> passages(base->GetTableChronoPassage(1, 1, -1, false));
    ASSERT_TRUE(passages);
    ASSERT_EQ(passages->GetNbRows(), 2);
    for (int row = 0; row < 2; ++row)
        passages->SetCellIntByName("Heure", row, 5000 + row);

    base->SetNoWrite(true);
    // The result is still 2 with writing off, so it does not prove that anything was stored; the
    // stored times are read to see that.
    EXPECT_EQ(base->UpdateResultatChrono(passages.get(), 1, 1), 2);
    EXPECT_EQ(StoredRows(*db->engine, "Select Heure From Resultat_Chrono Order By Seq"),
              (std::vector<wxString>{"1000", "2000"}));

    base->SetNoWrite(false);
    // This row has no Seq and so no key to be stored under. It costs one assert and is left out,
    // while the two other rows are written.
    const int row = passages->AddRow();
    passages->SetCellByName("Dossard", row, "6");
    passages->SetCellNullByName("Seq", row);
    AssertCounter asserts;
    EXPECT_EQ(base->UpdateResultatChrono(passages.get(), 1, 1), 2);
    EXPECT_EQ(asserts.Count(), 1);
    EXPECT_EQ(StoredRows(*db->engine, "Select Heure From Resultat_Chrono Order By Seq"),
              (std::vector<wxString>{"5000", "5001"}));
}
