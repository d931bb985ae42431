// The order panes' rules without window: filters against rows, grid keys,
// columns, arrivals from starts, finish cells from a record, lap lines,
// running times across midnight, the one DNF per row, the followed rows,
// marks and their ranks, cell looks and the "<on_course>" record.
#include <gtest/gtest.h>

#include "chronoClock.h"
#include "chronoNotify.h"
#include "chronoOrderPaneRules.h"
#include "chronoTestClock.h"
#include "luaRowCondition.h"
#include "luaTable.h"
#include "sqlTable.h"

namespace
{
namespace OP = chronoOrderPaneRules;
// Ten o'clock as milliseconds since midnight: 10 * 3600 * 1000. The times of day below are built
// from it, so kOrderT10 + 60000 is 10:01:00.000.
constexpr int32_t kOrderT10 = 36'000'000;

// Rows with a bib, a start and an arrival (-2 stands for null).
std::unique_ptr<sqlTable> OrderRows(const std::vector<std::tuple<wxString, int32_t, int32_t>>& rows)
{
    auto table = std::make_unique<sqlTable>();
    table->AddColumnChar("Dossard", 8);
    table->AddColumnChrono("Heure_depart_reelle");
    table->AddColumnChrono("Heure_arrivee_reelle");
    for (const auto& [bib, start, arrival] : rows)
    {
        const int r = table->AddRow();
        table->SetCellByName("Dossard", r, bib);
        // -2 writes nothing and leaves the cell null. Other negative values such as -1, -500 or
        // -600 are stored as they are, because the filters must tell them from null.
        if (start != -2)
            table->SetCellIntByName("Heure_depart_reelle", r, start);
        if (arrival != -2)
            table->SetCellIntByName("Heure_arrivee_reelle", r, arrival);
    }
    return table;
}

// Lists the bibs in row order, so comparing the result checks the sort as well as which rows are
// there.
std::vector<wxString> Bibs(const sqlTable& table)
{
    std::vector<wxString> bibs;
    for (int r = 0; r < table.GetNbRows(); ++r)
        bibs.push_back(table.GetCellByName("Dossard", r));
    return bibs;
}

// Returns the bibs of the rows the filter keeps, in a copy that is freed on return. A null result
// from CopyWhere gives an empty list, so a test expecting no match could not tell the two apart.
std::vector<wxString> Matching(sqlTable& table, const wxString& filter)
{
    std::unique_ptr<sqlTable> copy(table.CopyWhere(filter, new sqlTable(table, false, false, false, true)));
    return copy ? Bibs(*copy) : std::vector<wxString>{};
}
} // namespace

TEST(ChronoOrderPaneRules, FiltersPickStartFinishAndOnCourse)
{
    luaRowCondition::Install();
    // 1 due, 2 on course, 3 arrived, 4 absent at the start (a status), 5 a
    // status at the finish, 6 a start of -1 (none).
    auto table = OrderRows({{"1", -2, -2}, {"2", kOrderT10, -2}, {"3", kOrderT10, kOrderT10 + 60000},
                            {"4", -500, -2}, {"5", kOrderT10, -600}, {"6", -1, -2}});
    // A null start and a start of -1 both count as not started. Bib 4 also has a negative start,
    // but -500 is a status and takes it off this list.
    EXPECT_EQ(Matching(*table, OP::kStartFilter), (std::vector<wxString>{"1", "6"}));
    EXPECT_EQ(Matching(*table, OP::kInRaceFilter), (std::vector<wxString>{"2"}));
    // Bib 4 belongs here although its arrival is null: the status in its start is enough. The
    // three filters together place each of the six rows exactly once.
    EXPECT_EQ(Matching(*table, OP::kFinishFilter), (std::vector<wxString>{"3", "4", "5"}));
    EXPECT_TRUE(OP::kFinishFilter.EndsWith("end "));
}

TEST(ChronoOrderPaneRules, FinishOrderFillsArrivalsFromStarts)
{
    // 10:05, 10:03, 10:04 and a status with a start at 10:00:00.000.
    auto table = OrderRows({{"12", kOrderT10, kOrderT10 + 300000},
                            {"13", kOrderT10, kOrderT10 + 180000},
                            {"14", kOrderT10, kOrderT10 + 240000},
                            {"15", kOrderT10, -600},
                            {"16", -2, -2}});
    // Just bib 15 is filled: its -600 gives way to its start of 10:00:00.000. Bibs 12 to 14
    // already have a time, and bib 16 has no start to copy.
    EXPECT_EQ(OP::FillArrivalFromStart(*table), 1);
    EXPECT_EQ(table->GetCellIntByName("Heure_arrivee_reelle", 3), kOrderT10);
    EXPECT_TRUE(table->IsCellNullByName("Heure_arrivee_reelle", 4));
    // Latest arrival first: 10:05, 10:04, 10:03, then bib 15 at the 10:00 it was just given, and
    // the null arrival last.
    table->OrderBy(OP::kFinishOrder);
    EXPECT_EQ(Bibs(*table), (std::vector<wxString>{"12", "14", "13", "15", "16"}));
}

TEST(ChronoOrderPaneRules, KeysColumnsAndCounts)
{
    EXPECT_EQ(OP::GridKey("chronoPanelFinish", "_ALP_M2_I1_P0", true), "/chronoPanelFinish_ALP_M2_I1_P0_training");
    EXPECT_EQ(OP::GridKey("chronoPanelStart", "_ALP_M1_I0_P0", false), "/chronoPanelStart_ALP_M1_I0_P0");
    // The fourth argument adds "_TRACE", which goes before "_training". These keys are compared as
    // exact text, so the order of the suffixes matters.
    EXPECT_EQ(OP::GridKey("chronoPanelRanking", "_QRX_M1_I0_P0", true, true),
              "/chronoPanelRanking_QRX_M1_I0_P0_TRACE_training");
    EXPECT_EQ(OP::FinishColumns("Dossard, Nom", "Tps1,Clt1"), "Dossard, Nom,Tps1,Clt1, Heure_arrivee_reelle");
    // An empty list must leave no stray comma, as the next check shows.
    EXPECT_EQ(OP::StartColumns("Rang1", "Dossard"), "Rang1,Dossard");
    EXPECT_EQ(OP::StartColumns("", "Dossard"), "Dossard");
    EXPECT_EQ(OP::InRaceColumns("Dossard", 2, 0, ""), "Dossard,Tps_tournant");
    // A third argument of 3 brings in the chrono and penalty columns that 0 leaves out. The
    // penalty column takes its number from the second argument, here 2.
    EXPECT_EQ(OP::InRaceColumns("Dossard", 2, 3, "Tps2_inter1"),
              "Dossard,Tps_tournant_chrono, Pena_total_2, Tps_tournant,Tps2_inter1");
    EXPECT_EQ(OP::CountText(wxString::FromUTF8("Départ"), 30), wxString::FromUTF8("Départ [30]"));
}

TEST(ChronoOrderPaneRules, ArrivalWithoutTimeIsOnTheDevicesClock)
{
    // With no step given the clock stands still, so the three calls below read the same
    // 23:59:59.500.
    chronoTestClock clock(chronoTestClock::At(23, 59, 59, 500));
    EXPECT_EQ(OP::ArrivalNow(0), chronoTestClock::At(23, 59, 59, 500));
    // The offset wraps at midnight: 86,399,500 + 1500 = 86,401,000, less a day of 86,400,000,
    // leaves 1000, which is 00:00:01.000.
    EXPECT_EQ(OP::ArrivalNow(1500), 1000);
    EXPECT_EQ(OP::ArrivalNow(-2000), chronoTestClock::At(23, 59, 57, 500));
}

TEST(ChronoOrderPaneRules, FinishCellsComeFromTheRecord)
{
    sqlTable table;
    for (const char* column : {"Tps_chrono1", "Tps1", "Diff1"})
        table.AddColumnChrono(column);
    table.AddColumnLong("Clt1");
    table.AddRow();
    chronoBibTime time;
    time.passage = chronoNotify::PASSAGE_FINISH;
    time.codeManche = 1;
    time.nbManche = 1;
    time.timeChrono = 62340;
    time.time = 62340;
    time.rank = 3;
    time.diff = 1340;
    EXPECT_TRUE(OP::WriteFinishCells(table, 0, time));
    EXPECT_EQ(table.GetCellIntByName("Tps_chrono1", 0), 62340);
    EXPECT_EQ(table.GetCellIntByName("Tps1", 0), 62340);
    EXPECT_EQ(table.GetCellIntByName("Clt1", 0), 3);
    EXPECT_EQ(table.GetCellIntByName("Diff1", 0), 1340);
    // Writes a second record over the filled row. A time of -1, a rank of 0 and an absent diff
    // must each turn their cell to null, or the values of the first record would stay on show.
    time.time = -1;
    time.rank = 0;
    time.diff.reset();
    EXPECT_TRUE(OP::WriteFinishCells(table, 0, time));
    EXPECT_TRUE(table.IsCellNullByName("Tps1", 0));
    EXPECT_TRUE(table.IsCellNullByName("Clt1", 0));
    EXPECT_TRUE(table.IsCellNullByName("Diff1", 0));
}

TEST(ChronoOrderPaneRules, LapLines)
{
    // The lap number becomes letters after the bib, 1 giving A and 2 giving B. An inter of -1
    // leaves out the last part of the line.
    EXPECT_EQ(OP::LapLine(7, 1, -1, "1:02.34"), "7A : 1:02.34 - Lap 1");
    EXPECT_EQ(OP::LapLine(12, 2, 1, "1:02.34"), "12B : 1:02.34 - Lap 2 - Inter 1");
    // Letters go on past Z as in spreadsheet columns: 26 is Z, so 27 is AA. Lap 0 has no letter at
    // all.
    EXPECT_EQ(OP::LapLine(3, 27, -1, "x"), "3AA : x - Lap 27");
    EXPECT_EQ(OP::LapLine(3, 0, -1, "x"), "3 : x - Lap 0");
}

TEST(ChronoOrderPaneRules, RunningTimesAreCutToTenthsAndWrapAtMidnight)
{
    // Times are cut, not rounded: 99 ms does not become 100. Where the cut would give 0 the result
    // is 1. In the last row 10,000 - 86,390,000 is negative, and adding a day of 86,400,000 gives
    // 20,000.
    const struct
    {
        int32_t now, start, running;
    } cases[] = {
        {kOrderT10 + 12340, kOrderT10, 12300},
        {kOrderT10, kOrderT10, 1},
        {kOrderT10 + 99, kOrderT10, 1},
        {kOrderT10 + 100, kOrderT10, 100},
        {chronoTestClock::At(0, 0, 10), chronoTestClock::At(23, 59, 50), 20000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OP::RunningTime(c.now, c.start), c.running) << c.now << " " << c.start;
    // The value 1 is what RunningTime gives in the first tenth, and it means just started. A time
    // equal to the maximum is still Listed, and a maximum of 0 sets no limit.
    EXPECT_EQ(OP::Classify(1, 120000), OP::Running::Started);
    EXPECT_EQ(OP::Classify(120000, 120000), OP::Running::Listed);
    EXPECT_EQ(OP::Classify(120100, 120000), OP::Running::OverMax);
    EXPECT_EQ(OP::Classify(999999, 0), OP::Running::Listed);
}

TEST(ChronoOrderPaneRules, OneDnfPerRowUntilItChanges)
{
    OP::DnfRequests requests;
    sqlTable table;
    table.AddColumnChar("Dossard", 4);
    table.AddRow();
    const sqlRow* row = table.GetRow(0);
    EXPECT_TRUE(requests.ShouldAsk(row, kOrderT10));
    for (int i = 0; i < 9; ++i)
        EXPECT_FALSE(requests.ShouldAsk(row, kOrderT10));
    // A different value for the same row opens one new request.
    EXPECT_TRUE(requests.ShouldAsk(row, kOrderT10 + 1000));
    // The value is unchanged from the last request, so without Forget the next call would return
    // false.
    requests.Forget(row);
    EXPECT_TRUE(requests.ShouldAsk(row, kOrderT10 + 1000));
}

TEST(ChronoOrderPaneRules, FollowedRowsKeepTheirContext)
{
    // Both ends are included and held within the table: first is max(0, index - offset), second is
    // min(rows - 1, index + offset). Index 27 of 30 with offset 4 gives 23 and 29, as 31 is past
    // the last row.
    const struct
    {
        int index, rows, offset, first, second;
    } cases[] = {{2, 30, 4, 0, 6}, {27, 30, 4, 23, 29}, {10, 30, 4, 6, 14}, {4, 30, 4, 0, 8}, {25, 30, 4, 21, 29}};
    for (const auto& c : cases)
    {
        const OP::FollowRows rows = OP::Follow(c.index, c.rows, c.offset);
        EXPECT_EQ(rows.first, c.first) << c.index;
        EXPECT_EQ(rows.second, c.second) << c.index;
    }
}

TEST(ChronoOrderPaneRules, MarksReadAndRank)
{
    // A comma is accepted as the decimal sign. Text that is no number reads as 0, while empty or
    // blank text reads as -1, so a missing mark stays distinct from a mark of zero.
    EXPECT_DOUBLE_EQ(OP::ReadNote("112,5"), 112.5);
    EXPECT_DOUBLE_EQ(OP::ReadNote("abc"), 0.0);
    EXPECT_DOUBLE_EQ(OP::ReadNote(""), -1.0);
    EXPECT_DOUBLE_EQ(OP::ReadNote("  "), -1.0);

    sqlTable table;
    table.AddColumnChar("Dossard", 4);
    for (const char* column : {"Note1", "Note2", "Pts"})
        table.AddColumnDouble(column);
    for (const char* column : {"Clt1", "Clt2", "Clt"})
        table.AddColumnLong(column);
    for (int i = 0; i < 3; ++i)
        table.SetCellByName("Dossard", table.AddRow(), wxString::Format("%d", i + 1));
    EXPECT_TRUE(OP::SetNoteSaut(table, 0, 1, 2, 100.0));
    EXPECT_TRUE(OP::SetNoteSaut(table, 1, 1, 2, 110.0));
    // The higher mark ranks first, so writing row 1 also pushes row 0 down to second.
    EXPECT_EQ(table.GetCellIntByName("Clt1", 1), 1);
    EXPECT_EQ(table.GetCellIntByName("Clt1", 0), 2);
    EXPECT_TRUE(OP::SetNoteSaut(table, 0, 2, 2, 20.5));
    // Pts adds the marks of both runs, 100 + 20.5. That passes the 110 of row 1, which has no
    // second mark yet, so the overall ranks swap while run 1 keeps its own.
    EXPECT_DOUBLE_EQ(table.GetCellDoubleByName("Pts", 0), 120.5);
    EXPECT_EQ(table.GetCellIntByName("Clt", 0), 1);
    EXPECT_EQ(table.GetCellIntByName("Clt", 1), 2);
    // The same mark again changes nothing.
    EXPECT_FALSE(OP::SetNoteSaut(table, 0, 2, 2, 20.5));
    // The table has three rows, so row 7 is refused with false.
    EXPECT_FALSE(OP::SetNoteSaut(table, 7, 1, 2, 1.0));
}

TEST(ChronoOrderPaneRules, CellLooks)
{
    for (const char* bold : {"Tps1", "Tps_tournant", "Clt1", "Dossard"})
        EXPECT_TRUE(OP::IsBoldColumn(bold, false)) << bold;
    for (const char* plain : {"Nom", "Pena_total_1", "dossard"})
        EXPECT_FALSE(OP::IsBoldColumn(plain, false)) << plain;
    // The second argument turns the penalty column bold, which it is not otherwise.
    EXPECT_TRUE(OP::IsBoldColumn("Pena_total_1", true));
    EXPECT_TRUE(OP::IsBibColumn("Dossard"));
    EXPECT_FALSE(OP::IsBibColumn("Dossard_old"));
    for (const char* running : {"Tps_tournant", "Tps_tournant_chrono"})
        EXPECT_TRUE(OP::IsRunningColumn(running)) << running;
    EXPECT_FALSE(OP::IsRunningColumn("Tps1"));
    // Case is ignored but the whole text must match, so "Nt1" is not a no-time text.
    EXPECT_TRUE(OP::IsNoTimeText("nT"));
    EXPECT_TRUE(OP::IsNoTimeText("NT"));
    EXPECT_FALSE(OP::IsNoTimeText("Nt1"));
}

TEST(ChronoOrderPaneRules, OnCourseRecordIsJsonOfTheTable)
{
    sqlTable onCourse;
    onCourse.AddColumnChar("bib", 1);
    onCourse.AddColumnChrono("time");
    const int r = onCourse.AddRow();
    onCourse.SetCellByName("bib", r, "7");
    onCourse.SetCellIntByName("time", r, 12300);
    luaTable record;
    // The clock is cut as well: the 99 ms past ten are dropped and 36000000 is written.
    OP::WriteOnCourse(record, kOrderT10 + 99, &onCourse);
    EXPECT_EQ(record.GetInt("clock"), kOrderT10);
    wxString json;
    ASSERT_TRUE(record.ToJSONString(json, false));
    EXPECT_NE(json.Find("\"key\":\"<on_course>\""), wxNOT_FOUND) << json;
    EXPECT_NE(json.Find("\"clock\":36000000"), wxNOT_FOUND) << json;
    // The rows go out as an array of objects keyed by column name, with times as plain millisecond
    // numbers.
    EXPECT_NE(json.Find("\"table\":[{"), wxNOT_FOUND) << json;
    EXPECT_NE(json.Find("\"time\":12300"), wxNOT_FOUND) << json;
}

TEST(ChronoOrderPaneRules, ReorderPutsChangedRowsBackAsAWholeSortWould)
{
    // Arrivals 1 to 12 minutes past ten, latest first, then rows changed.
    const auto sorted = [] {
        // Bib i arrives i minutes past ten and rows run from 12 down to 1, so the table starts out
        // in kFinishOrder. Each call builds a fresh one, and no case sees the changes of another.
        std::vector<std::tuple<wxString, int32_t, int32_t>> rows;
        for (int i = 12; i >= 1; --i)
            rows.emplace_back(wxString::Format("%d", i), kOrderT10, kOrderT10 + i * 60000);
        return OrderRows(rows);
    };
    // The extra 1 ms avoids ties: bib 12 at 10:06:00.001 lands between 7 and 6. In the crossing
    // case bib 2 goes between 12 and 11, and bib 10 at 10:01:30 between 3 and 1.
    const struct
    {
        const char* name;
        std::vector<std::pair<wxString, int32_t>> changes; // bib, new arrival (-2: null)
        bool many;                                         // far out of order
    } cases[] = {
        {"a row up to the top", {{"3", kOrderT10 + 20 * 60000}}, false},
        {"a row down to the bottom", {{"11", kOrderT10}}, false},
        {"a row to the middle", {{"12", kOrderT10 + 6 * 60000 + 1}}, false},
        {"a null arrival goes last", {{"7", -2}}, false},
        {"two rows crossing", {{"2", kOrderT10 + 11 * 60000 + 1}, {"10", kOrderT10 + 90000}}, false},
        {"every row reversed", {}, true},
    };
    for (const auto& c : cases)
    {
        auto table = sorted();
        for (const auto& [bib, arrival] : c.changes)
        {
            const int row = table->GetIndexRowByName("Dossard", bib);
            if (arrival == -2)
                table->SetCellNullByName("Heure_arrivee_reelle", row);
            else
                table->SetCellIntByName("Heure_arrivee_reelle", row, arrival);
        }
        // An ascending sort turns the whole table upside down, the furthest it can be from
        // kFinishOrder.
        if (c.many)
            table->OrderBy("Heure_arrivee_reelle");
        // Copied after the changes but before Reorder, so the full sort and Reorder start from the
        // same rows.
        auto expected = std::make_unique<sqlTable>(*table, true, true, true, true);
        expected->OrderBy(OP::kFinishOrder);
        // One changed row named: it alone moves, to the same place.
        if (c.changes.size() == 1)
        {
            // A separate copy, because Reorder works in place and the call without a hint below
            // needs the table still unsorted. The hint is a row index, not a bib.
            auto hinted = std::make_unique<sqlTable>(*table, true, true, true, true);
            const int changed = hinted->GetIndexRowByName("Dossard", c.changes[0].first);
            EXPECT_GT(OP::Reorder(*hinted, OP::kFinishOrder, changed), 0) << c.name;
            EXPECT_EQ(Bibs(*hinted), Bibs(*expected)) << c.name;
        }
        const int moved = OP::Reorder(*table, OP::kFinishOrder);
        EXPECT_EQ(Bibs(*table), Bibs(*expected)) << c.name;
        // Each changed row moves at most across the table once.
        if (!c.many)
        {
            // With 12 rows the limit is 12 moves for one changed row and 24 for the crossing pair.
            // The reversed table is left out, as it names no changed rows.
            EXPECT_LE(moved, 12 * static_cast<int>(c.changes.size())) << c.name;
        }
    }
    // Nothing to do: no move.
    auto table = sorted();
    EXPECT_EQ(OP::Reorder(*table, OP::kFinishOrder), 0);
    // A hint on a row already in place must move nothing, in the middle or at the first and last
    // rows, which have a neighbour on one side only.
    EXPECT_EQ(OP::Reorder(*table, OP::kFinishOrder, 5), 0);
    EXPECT_EQ(OP::Reorder(*table, OP::kFinishOrder, 0), 0);
    EXPECT_EQ(OP::Reorder(*table, OP::kFinishOrder, 11), 0);
}
