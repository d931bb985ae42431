/*
 * Answers what a status number, word or code stands for, from one process-wide set of entries.
 * SetEntries replaces the rows and rebuilds the maps over them in one step; the lookups then go
 * through a map, or through a pass over the rows for codes. Until entries are set the lookups find
 * nothing and give their fallback answers, some of them after a failed check. The lookups
 * themselves change nothing.
 */
#include "sqlRankingStatus.h"

#include <unordered_map>
#include <vector>

#include "advTools.h"
#include "sqlChrono.h"

// The statuses as the lookups read them; the loader (sqlRankingStatusTable.cpp)
// fills them from its table.
namespace
{
using Row = sqlRankingStatus::Entry;

struct Statuses
{
    std::vector<Row> rows;
    // First row of each number, of each status word, and the smallest order
    // of each group of statuses: built once when the rows are read, since
    // every time shown or compared goes through them.
    std::unordered_map<int32_t, size_t> byChrono;
    std::unordered_map<wxString, size_t> byWord;
    std::unordered_map<int32_t, int> groupOrder;

    // Takes the rows and indexes them.
    void Index(std::vector<Row> entries)
    {
        rows = std::move(entries);
        byChrono.clear();
        byWord.clear();
        groupOrder.clear();
        for (size_t i = 0; i < rows.size(); ++i)
        {
            const Row& r = rows[i];
            // emplace leaves an existing key alone, so the first row of a number or word wins. The
            // maps hold positions in rows, which is why both are always replaced together.
            byChrono.emplace(r.chrono, i);
            byWord.emplace(r.status, i);
            // Numbers from -1 upward stand for themselves and form no group. Below that the
            // smallest order is kept: rows of one group with orders 7, 5 and 6 leave 5.
            if (r.chrono < -1)
            {
                const int32_t group = sqlChrono::GetStatusGroup(r.chrono);
                const auto found = groupOrder.find(group);
                if (found == groupOrder.end())
                    groupOrder.emplace(group, r.order);
                else if (r.order < found->second)
                    found->second = r.order;
            }
        }
    }

    const Row* OfNumber(int32_t number) const
    {
        // A positive number is an actual time and shares the row of number 1: 83450 is looked up
        // as 1.
        const auto found = byChrono.find(number > 0 ? 1 : number);
        return found == byChrono.end() ? nullptr : &rows[found->second];
    }

    const Row* OfWord(const wxString& word) const
    {
        const auto found = byWord.find(word);
        return found == byWord.end() ? nullptr : &rows[found->second];
    }

    const Row* OfCode(const wxString& code, bool caseSensitive, bool inter) const
    {
        // A pass over the rows rather than a map, because the comparison may ignore case and
        // either code column may be asked for.
        for (const Row& r : rows)
            if ((inter ? r.codeInter : r.code).IsSameAs(code, caseSensitive))
                return &r;
        return nullptr;
    }
};

Statuses& TheStatuses()
{
    static Statuses statuses;
    return statuses;
}
} // namespace

void sqlRankingStatus::SetEntries(std::vector<Entry> entries)
{
    TheStatuses().Index(std::move(entries));
}

int sqlRankingStatus::GetCount()
{
    return static_cast<int>(TheStatuses().rows.size());
}

wxString sqlRankingStatus::Status(int32_t number)
{
    const Row* r = TheStatuses().OfNumber(number);
    if (!advTools::Assert(r != nullptr))
        return wxString();
    return r->status;
}

int sqlRankingStatus::Order(int32_t number)
{
    const Row* r = TheStatuses().OfNumber(number);
    if (!advTools::Assert(r != nullptr))
        return -1;
    return r->order;
}

int32_t sqlRankingStatus::GetChrono(const wxString& word)
{
    const Row* r = TheStatuses().OfWord(word);
    // -1 is also the number the loader expects for the word "ko", so this answer alone does not
    // tell an unknown word from that status; FindStatus does.
    return r ? r->chrono : -1;
}

wxString sqlRankingStatus::GetCode(const wxString& word)
{
    const Row* r = TheStatuses().OfWord(word);
    return r ? r->code : wxString();
}

wxString sqlRankingStatus::GetLabel(const wxString& word)
{
    const Row* r = TheStatuses().OfWord(word);
    return r ? r->label : wxString();
}

wxString sqlRankingStatus::GetCodeInter(const wxString& word)
{
    const Row* r = TheStatuses().OfWord(word);
    return r ? r->codeInter : wxString();
}

wxString sqlRankingStatus::GetLabelInter(const wxString& word)
{
    const Row* r = TheStatuses().OfWord(word);
    return r ? r->labelInter : wxString();
}

int32_t sqlRankingStatus::GetChronoOfCode(const wxString& code, bool caseSensitive)
{
    const Row* r = TheStatuses().OfCode(code, caseSensitive, false);
    return r ? r->chrono : -1;
}

int32_t sqlRankingStatus::GetChronoOfCodeInter(const wxString& code, bool caseSensitive)
{
    const Row* r = TheStatuses().OfCode(code, caseSensitive, true);
    return r ? r->chrono : -1;
}

bool sqlRankingStatus::FindStatus(const wxString& word, const wxString& code, int32_t& number)
{
    const Statuses& t = TheStatuses();
    const Row* r = t.OfWord(word);
    if (!r)
        r = t.OfCode(code, false, false);
    if (!r)
        r = t.OfCode(code, false, true);
    if (!r)
        return false;
    // Written on a match only; after a false answer the caller's number is unchanged.
    number = r->chrono;
    return true;
}

int sqlRankingStatus::GroupOrder(int32_t number)
{
    // These numbers are left out of groupOrder, so their own row decides.
    if (number >= -1)
        return Order(number);
    const Statuses& t = TheStatuses();
    const auto found = t.groupOrder.find(sqlChrono::GetStatusGroup(number));
    return found == t.groupOrder.end() ? Order(number) : found->second;
}
