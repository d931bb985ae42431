// A passage table of a big race in memory: 20,000 rows of 20 columns filled
// through the column record, a "Dossard" row map, then 2,000 look-ups by bib;
// beside it the same data in plain vectors with an unordered map, the floor.
// A second measure counts the heap allocations of a 20,000 x 30 table.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include <benchmark/benchmark.h>

#include "benchRatio.h"
#include "sqlChrono.h"
#include "sqlDate.h"
#include "sqlTable.h"

// ---------------------------------------------------------------- allocation counter

namespace
{
// Running total for the whole program: each replaced operator new below adds one, and no delete
// takes one off. Readers must take the difference of two readings, as TableAllocations does. The
// increment is not atomic, so the count is exact only while a single thread allocates.
size_t g_allocations = 0;

// Counts before it tries, so a failed request is counted too. malloc(0) may return null, so an
// empty request asks for one byte and null can only mean that memory ran out.
void* Allocate(size_t n)
{
    ++g_allocations;
    if (void* p = std::malloc(n ? n : 1))
        return p;
    // The throwing form of operator new must not return null: callers use the result without a
    // test.
    throw std::bad_alloc();
}

void* AllocateAligned(size_t n, std::align_val_t a)
{
    ++g_allocations;
    const size_t align = static_cast<size_t>(a);
    // aligned_alloc wants a size that is a multiple of the alignment, so n is rounded up: 100
    // bytes at alignment 64 give (100 + 63) / 64 * 64 = 128.
    if (void* p = std::aligned_alloc(align, (n + align - 1) / align * align))
        return p;
    throw std::bad_alloc();
}
} // namespace

// These replacements hold for the whole program, so what strings and containers take through
// operator new is counted as well; a direct malloc is not. The forms must stay a set: a block made
// here has to come back to a delete that calls free. The library's default nothrow aligned forms
// call the aligned ones below, so they need no replacement.
void* operator new(size_t n) { return Allocate(n); }
void* operator new[](size_t n) { return Allocate(n); }
// The nothrow form reports failure by a null pointer, so malloc's result goes out as it is.
void* operator new(size_t n, const std::nothrow_t&) noexcept
{
    ++g_allocations;
    return std::malloc(n ? n : 1);
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept
{
    ++g_allocations;
    return std::malloc(n ? n : 1);
}
void* operator new(size_t n, std::align_val_t a) { return AllocateAligned(n, a); }
void* operator new[](size_t n, std::align_val_t a) { return AllocateAligned(n, a); }
// Blocks from malloc and from aligned_alloc are both released by free, so the deletes below can
// ignore size and alignment.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { std::free(p); }

namespace
{
// 20,000 rows over 2,000 bibs give each bib ten rows, 2,000 apart.
constexpr int kRows = 20000;
constexpr int kBibs = 2000;
constexpr int kLookups = 2000;

// The texts of the race, made once and copied into the cells.
struct RaceTexts
{
    // The first five vectors are indexed by bib - 1. The sixth has two entries, the empty text at
    // 0 and the fall at 1.
    std::vector<wxString> codes, names, firstNames, clubs, categories, comments;
    std::vector<wxString> lookupKeys;

    RaceTexts()
    {
        const char* clubs_[] = {"SC Les Saisies", "CS Val d'Isere", "SC Morzine", "Club des Sports Chamonix"};
        const char* categories_[] = {"U16", "U18", "U21", "SEN", "VET"};
        for (int b = 1; b <= kBibs; ++b)
        {
            codes.push_back(wxString::Format("FRA%06d", 100000 + b));
            names.push_back(wxString::Format("Concurrent%04d", b));
            firstNames.push_back(wxString::Format("Prenom%d", b % 97));
            clubs.emplace_back(clubs_[b % 4]);
            categories.emplace_back(categories_[b % 5]);
        }
        comments.emplace_back("");
        comments.emplace_back("Chute au second intermediaire");
        // 7919 and 2,000 share no factor, so the 2,000 keys name each bib exactly once, in
        // scattered order: "1", "1920", "1839" for i = 0, 1, 2.
        for (int i = 0; i < kLookups; ++i)
            lookupKeys.push_back(wxString::Format("%d", (i * 7919) % kBibs + 1));
    }
};

// Built on the first call. The benchmarks call it ahead of their loops, so making the texts is
// neither timed nor counted.
const RaceTexts& Texts()
{
    static const RaceTexts texts;
    return texts;
}

// One passage: bib b, timing point p.
int Bib(int row) { return row % kBibs + 1; }

// ---------------------------------------------------------------- ours

void AddPassageColumns(sqlTable& t)
{
    // The order fixes the column numbers, from 0 for "Id" to 19 for "Commentaire". FillPassage
    // writes by number, so a column put in the middle would shift the ones after it.
    t.AddColumnLong("Id");
    t.AddColumnLong("Dossard");
    t.AddColumnChar("Code_coureur");
    t.AddColumnChar("Nom");
    t.AddColumnChar("Prenom");
    t.AddColumnChar("Sexe");
    t.AddColumnChar("Categorie");
    t.AddColumnChar("Club");
    t.AddColumnChar("Nation");
    t.AddColumnLong("Code_manche");
    t.AddColumnShort("Point");
    t.AddColumnChrono("Heure");
    t.AddColumnChrono("Tps");
    t.AddColumnChrono("Diff");
    t.AddColumnRanking("Clt");
    t.AddColumnChrono("Ecart");
    t.AddColumnDouble("Vitesse");
    t.AddColumnLong("Statut");
    t.AddColumnDate("Date");
    t.AddColumnChar("Commentaire");
}

// Fills the column record as an engine's cursor does, then adds the row.
void FillPassage(sqlTable& t, int r, const RaceTexts& x)
{
    // Zero-based bib, the index into the texts: rows 0 and 2000 both give 0.
    const int b = Bib(r) - 1;
    // The same record serves row after row. Each of the 20 columns is set on every call, so no
    // value is left over from the row before.
    sqlRecord& rec = *t.GetRecord();
    rec.SetLong(0, r + 1);
    rec.SetLong(1, b + 1);
    rec.Set(2, x.codes[static_cast<size_t>(b)]);
    rec.Set(3, x.names[static_cast<size_t>(b)]);
    rec.Set(4, x.firstNames[static_cast<size_t>(b)]);
    rec.Set(5, b % 2 ? "F" : "M");
    rec.Set(6, x.categories[static_cast<size_t>(b)]);
    rec.Set(7, x.clubs[static_cast<size_t>(b)]);
    rec.Set(8, "FRA");
    // With the next line this numbers the ten blocks of 2,000 rows: row 6500 is in block 3, so it
    // gets 3 % 2 + 1 = 2 here and 6500 / 4000 = 1 as its point.
    rec.SetLong(9, r / kBibs % 2 + 1);
    rec.SetShort(10, static_cast<int16_t>(r / (2 * kBibs)));
    rec.SetLong(11, 36000000 + r * 50);
    rec.SetLong(12, 60000 + (r * 37) % 90000);
    rec.SetLong(13, (r * 13) % 5000);
    rec.SetLong(14, r % kBibs + 1);
    rec.SetLong(15, (r * 17) % 4000);
    rec.SetDouble(16, 40.0 + r % 30);
    rec.SetLong(17, 0);
    rec.GetDate(18)->Set(2021, 12, 10);
    // The test becomes index 0 or 1: rows 0, 97, 194 and so on get the fall, the others the empty
    // text.
    rec.Set(19, x.comments[static_cast<size_t>(r % 97 == 0)]);
    t.AddRow();
}

void TablePassages_ours(benchmark::State& state)
{
    const RaceTexts& x = Texts();
    for (auto _ : state)
    {
        // The table lives inside the pass, so its building and its destruction are both timed.
        sqlTable t("Resultat_Chrono");
        AddPassageColumns(t);
        for (int r = 0; r < kRows; ++r)
            FillPassage(t, r, x);
        t.AddRowMap("Dossard");
        int64_t sum = 0;
        for (const wxString& key : x.lookupKeys)
            sum += t.GetRowCellInt(t.FindRowByMap("Dossard", key), 0);
        benchmark::DoNotOptimize(sum);
    }
}

// ---------------------------------------------------------------- the floor

using RefCell = std::variant<std::monostate, int32_t, double, wxString>;
using RefRow = std::vector<RefCell>;

struct RefHash
{
    // Hashes the characters through a view with the known length; equal strings give equal hashes,
    // as the map requires.
    size_t operator()(const wxString& key) const noexcept
    {
        return std::hash<std::wstring_view>()(std::wstring_view(key.wc_str(), key.length()));
    }
};

wxString IntText(int v)
{
    char buf[16];
    // The longest int takes 11 characters, so 16 are enough. to_chars writes no terminator, hence
    // the explicit length.
    const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    return wxString::FromAscii(buf, static_cast<size_t>(end - buf));
}

void TablePassages_ref(benchmark::State& state)
{
    const RaceTexts& x = Texts();
    for (auto _ : state)
    {
        std::vector<RefRow> rows;
        for (int r = 0; r < kRows; ++r)
        {
            const int b = Bib(r) - 1;
            // All 20 cells start as monostate, the empty value; cell 19 stays so unless r is a
            // multiple of 97.
            RefRow row(20);
            row[0] = r + 1;
            row[1] = b + 1;
            row[2] = x.codes[static_cast<size_t>(b)];
            row[3] = x.names[static_cast<size_t>(b)];
            row[4] = x.firstNames[static_cast<size_t>(b)];
            row[5] = wxString(b % 2 ? "F" : "M");
            row[6] = x.categories[static_cast<size_t>(b)];
            row[7] = x.clubs[static_cast<size_t>(b)];
            row[8] = wxString("FRA");
            row[9] = r / kBibs % 2 + 1;
            row[10] = r / (2 * kBibs);
            row[11] = 36000000 + r * 50;
            row[12] = 60000 + (r * 37) % 90000;
            row[13] = (r * 13) % 5000;
            row[14] = r % kBibs + 1;
            row[15] = (r * 17) % 4000;
            row[16] = 40.0 + r % 30;
            row[17] = 0;
            row[18] = 20211210;
            if (r % 97 == 0)
                row[19] = x.comments[1];
            rows.push_back(std::move(row));
        }
        std::unordered_map<wxString, size_t, RefHash> map;
        map.reserve(100);
        // try_emplace keeps the first row of a bib and ignores the nine later ones, so bib b leads
        // to row b - 1.
        for (size_t r = 0; r < rows.size(); ++r)
            map.try_emplace(IntText(std::get<int32_t>(rows[r][1])), r);
        int64_t sum = 0;
        for (const wxString& key : x.lookupKeys)
        {
            // An unknown key would add 0. Here all are found and the Ids 1 to 2,000 add up to
            // 2,001,000.
            const auto it = map.find(key);
            sum += it == map.end() ? 0 : std::get<int32_t>(rows[it->second][0]);
        }
        benchmark::DoNotOptimize(sum);
    }
}

// ---------------------------------------------------------------- allocations of a 20,000 x 30 table

void TableAllocations(benchmark::State& state)
{
    const RaceTexts& x = Texts();
    size_t allocations = 0;
    for (auto _ : state)
    {
        const size_t before = g_allocations;
        {
            sqlTable t("Resultat");
            AddPassageColumns(t);
            for (int k = 0; k < 10; ++k)
                t.AddColumnChrono(wxString::Format("Inter%d", k));
            for (int r = 0; r < kRows; ++r)
            {
                // These ten columns, 20 to 29, must be set first, because FillPassage ends by
                // adding the row.
                sqlRecord& rec = *t.GetRecord();
                for (int k = 0; k < 10; ++k)
                    rec.SetLong(20 + k, 1000 * k + r);
                FillPassage(t, r, x);
            }
            benchmark::DoNotOptimize(t.GetNbRows());
            // Read before the table is destroyed; the difference covers the columns, the fill and
            // the short-lived strings made on the way.
            allocations = g_allocations - before;
        }
    }
    state.counters["allocations"] = static_cast<double>(allocations);
    state.counters["per_cell"] = static_cast<double>(allocations) / (kRows * 30.0);
    std::printf("20,000 x 30 table: %zu heap allocations (goal: well under 1,000,000)\n", allocations);
}

// The comma expression registers the goal during static initialisation, before main, and yields
// true only to have a value to store.
[[maybe_unused]] const bool kGoals = (benchRatio::SetGoal("TablePassages", 3.0), true);
} // namespace

BENCHMARK(TablePassages_ours)->Name("TablePassages/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(TablePassages_ref)->Name("TablePassages/ref")->Unit(benchmark::kMillisecond);
BENCHMARK(TableAllocations)->Unit(benchmark::kMillisecond)->Iterations(1);
