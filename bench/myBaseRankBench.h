// The field of the big-race ranking benchmarks: 5,000 competitors, 2 runs,
// 40 category groups, 2 races, 3 % ties, 5 % statuses, 2 % empty times; its
// ranking table for the rank engine, and the reference floor's plain rows
// with their std::sort ranks and differences.
#pragma once

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <vector>

#include "myBase.h"
#include "sqlChrono.h"
#include "sqlRankingStatus.h"
#include "sqlTable.h"

namespace rankBench
{
// Generates a repeatable race field and gives it two forms, an sqlTable for the rank engine and
// plain rows for a reference computation. Field draws the competitors, RankingTable and Rows each
// convert that list, and both add totals and best runs after the run times are in place. Rank and
// Diff then work on the plain rows, writing into numbered slots chosen by the caller. A time of -1
// stands for empty, and statuses share the same integers as times, so sqlChrono::IsTime is asked
// before a value is added, ranked or subtracted.
constexpr int kRows = 5000;
constexpr int kRuns = 2;
constexpr int kCategories = 20; // x 2 sexes: 40 groups

struct Competitor
{
    int categ, sexe, race;
    std::array<int, kRuns> chrono, time; // -1: empty
};

inline std::vector<Competitor> Field()
{
    // Comes before the status values are read on the next line.
    sqlRankingStatus::Load();
    const int statuses[] = {sqlChrono::GetDnf(), sqlChrono::GetDns(), sqlChrono::GetDsq()};
    // The fixed seed and plain remainders give the same field on every platform, as the standard
    // fixes this generator's output. Adding, removing or reordering a draw changes all competitors
    // after it.
    std::mt19937 random(5000);
    std::vector<Competitor> field(kRows);
    std::vector<int> taken;
    for (Competitor& c : field)
    {
        c.categ = static_cast<int>(random() % kCategories);
        c.sexe = static_cast<int>(random() % 2);
        c.race = 1 + static_cast<int>(random() % 2);
        for (int run = 0; run < kRuns; ++run)
        {
            // Of 100 rolls, 0 and 1 leave the time empty, 2 to 6 give a status and 7 to 9 repeat
            // an earlier time. The rest, and a repeat while none is stored yet, draw a new time
            // from 50000 to 4049999.
            const int roll = static_cast<int>(random() % 100);
            int value = 0;
            if (roll < 2)
                value = -1;
            else if (roll < 7)
                value = statuses[random() % 3];
            else if (roll < 10 && !taken.empty())
                value = taken[random() % taken.size()]; // a tie
            else
                value = 50000 + static_cast<int>(random() % 4000000);
            if (sqlChrono::IsTime(value))
                taken.push_back(value);
            c.chrono[static_cast<size_t>(run)] = value;
            // About one real time in five becomes 3000 longer than its chrono, so the two columns
            // rank differently. Empty values and statuses are carried over as they are.
            c.time[static_cast<size_t>(run)] = sqlChrono::IsTime(value) && random() % 5 == 0 ? value + 3000 : value;
        }
    }
    return field;
}

// ---------------------------------------------------------------- the ranking table

inline std::unique_ptr<sqlTable> RankingTable(const std::vector<Competitor>& field)
{
    auto t = std::make_unique<sqlTable>("ranking");
    t->AddColumnLong("Code_evenement");
    t->AddColumnChar("Code_coureur");
    t->AddColumnLong("Code_epreuve");
    t->AddColumnChar("Categ");
    t->AddColumnChar("Sexe");
    t->AddColumnChar("Distance");
    t->AddColumnChar("Nom");
    t->AddColumnChar("Club");
    // Five rank columns per run and seven overall make the 17 rank slots of Row; two difference
    // columns per run and two overall make its 6.
    for (int i = 1; i <= kRuns; ++i)
    {
        for (const char* time : {"Tps_chrono", "Tps", "Diff_chrono", "Diff"})
            t->AddColumnChrono(wxString::Format("%s%d", time, i));
        for (const char* rank : {"Clt_chrono", "Cltc_chrono", "Clt", "Cltc", "Clte"})
            t->AddColumnRanking(wxString::Format("%s%d", rank, i));
    }
    for (const char* time : {"Tps_chrono", "Tps", "Diff_chrono", "Diff", "Tps_best"})
        t->AddColumnChrono(time);
    for (const char* rank : {"Clt_chrono", "Cltc_chrono", "Clt", "Cltc", "Clte", "Clt_best", "Cltc_best"})
        t->AddColumnRanking(rank);
    int n = 0;
    for (const Competitor& c : field)
    {
        const int r = t->AddRow();
        t->SetCellIntByName("Code_evenement", r, 1);
        t->SetCellByName("Code_coureur", r, wxString::Format("KVB%06d", n++));
        t->SetCellIntByName("Code_epreuve", r, c.race);
        // Gives U08 to U27; with the two sexes that makes the 40 groups.
        t->SetCellByName("Categ", r, wxString::Format("U%02d", 8 + c.categ));
        t->SetCellByName("Sexe", r, c.sexe ? "F" : "M");
        t->SetCellByName("Distance", r, "");
        t->SetCellByName("Nom", r, "NOM");
        t->SetCellByName("Club", r, "CLUB");
        for (int i = 1; i <= kRuns; ++i)
        {
            t->SetCellIntByName(wxString::Format("Tps_chrono%d", i), r, c.chrono[static_cast<size_t>(i - 1)]);
            t->SetCellIntByName(wxString::Format("Tps%d", i), r, c.time[static_cast<size_t>(i - 1)]);
        }
    }
    // Called once the run cells of all rows are filled.
    myBase::CalculTpsChronoTotal(t.get(), kRuns);
    myBase::CalculTpsTotal(t.get(), kRuns);
    myBase::CalculTpsBest(t.get(), kRuns);
    return t;
}

// ---------------------------------------------------------------- reference

// The time columns and their rank and difference slots of the reference.
enum Time
{
    // The order matters: a run's time directly follows its chrono, and the second run lies two
    // places after the first. TotalsOf and the list in Rows rely on it, and kTimes must stay last
    // as it sizes the array.
    kChrono1,
    kTime1,
    kChrono2,
    kTime2,
    kChronoTotal,
    kTimeTotal,
    kBest,
    kTimes
};

struct Row
{
    int categ, sexe, race;
    std::array<int, kTimes> time;
    std::array<int, 17> rank;
    std::array<int, 6> diff;
};

enum class Group
{
    None,
    Category,
    Race
};

inline int GroupKey(const Row& r, Group g)
{
    // Category and sex combine without collision: category 7 with sexe 1 gives 15, and the keys
    // run from 0 to 39. None puts all rows under key 0.
    return g == Group::Category ? r.categ * 2 + r.sexe : g == Group::Race ? r.race : 0;
}

// Sorts the rows in place, so their order changes from call to call while earlier results stay
// with their row. Equal times share a rank and the next one skips: 100, 100, 120 in one group rank
// 1, 1, 3.
inline void Rank(std::vector<Row>& rows, int time, Group group, int slot)
{
    std::sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
        const int ga = GroupKey(a, group), gb = GroupKey(b, group);
        if (ga != gb)
            return ga < gb;
        return sqlChrono::CompareValues(a.time[static_cast<size_t>(time)], b.time[static_cast<size_t>(time)]) < 0;
    });
    int position = 0, rank = 0, previous = 0;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        Row& r = rows[i];
        const int v = r.time[static_cast<size_t>(time)];
        // Restarts at 1 when the group changes. Rows without a time advance it too, so ranks
        // starting at 1 depend on CompareValues putting real times first within a group.
        position = i == 0 || GroupKey(rows[i - 1], group) != GroupKey(r, group) ? 1 : position + 1;
        if (!sqlChrono::IsTime(v))
        {
            r.rank[static_cast<size_t>(slot)] = -1;
            continue;
        }
        // The test for position 1 keeps a group's first time from inheriting the previous group's
        // rank when both times are equal.
        if (position == 1 || v != previous)
            rank = position;
        previous = v;
        r.rank[static_cast<size_t>(slot)] = rank;
    }
}

// Takes the best over the whole field, whatever the group or row order. Times 60000 and 61500 give
// 0 and 1500; a row without a time gets -1, as do all rows when nobody has one.
inline void Diff(std::vector<Row>& rows, int time, int slot)
{
    int best = -1;
    for (const Row& r : rows)
    {
        const int v = r.time[static_cast<size_t>(time)];
        if (sqlChrono::IsTime(v) && (best < 0 || v < best))
            best = v;
    }
    for (Row& r : rows)
    {
        const int v = r.time[static_cast<size_t>(time)];
        r.diff[static_cast<size_t>(slot)] = best >= 0 && sqlChrono::IsTime(v) ? v - best : -1;
    }
}

// The row's totals and best run from its run times.
inline void TotalsOf(Row& r)
{
    for (int t : {kChronoTotal, kTimeTotal})
    {
        const int first = t == kChronoTotal ? kChrono1 : kTime1;
        const int a = r.time[static_cast<size_t>(first)], b = r.time[static_cast<size_t>(first + 2)];
        // The first run that is not a time becomes the total, so a status in run 1 hides one in
        // run 2. Two times add up: 60000 and 61000 give 121000.
        r.time[static_cast<size_t>(t)] = !sqlChrono::IsTime(a) ? a : !sqlChrono::IsTime(b) ? b : a + b;
    }
    const int a = r.time[kTime1], b = r.time[kTime2];
    // An empty first run yields the second, even a status. Otherwise the second wins only as a
    // real time that is faster or faces a status, and two statuses keep the first.
    r.time[kBest] = a == -1 ? b : sqlChrono::IsTime(b) && (!sqlChrono::IsTime(a) || a > b) ? b : a;
}

// The reference's rows of the field, with their totals and best runs.
inline std::vector<Row> Rows(const std::vector<Competitor>& field)
{
    std::vector<Row> rows;
    for (const Competitor& c : field)
    {
        Row r{};
        r.categ = c.categ;
        r.sexe = c.sexe;
        r.race = c.race;
        // Follows the order of the Time enum; the three zeros are places that TotalsOf fills next.
        r.time = {c.chrono[0], c.time[0], c.chrono[1], c.time[1], 0, 0, 0};
        TotalsOf(r);
        rows.push_back(r);
    }
    return rows;
}
} // namespace rankBench
