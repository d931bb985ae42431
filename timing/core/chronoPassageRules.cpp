/*
 * Decides how a bib is cleaned, numbered and lettered, whether two times of day lie too close
 * together, and which rows hold a given bib. The free functions keep no state: BibNumber does the
 * parsing for both LetteredBib and the index, and CountNumber yields the kind of row count
 * LetteredBib expects. BibIndex holds three maps that have to stay in step with the table: Rebuild
 * fills them from scratch, then each Add must be matched by a Remove with the same row and bib.
 * Settings reads its values from a configuration group and clamps them before use.
 */
#include "chronoPassageRules.h"

#include <algorithm>

#include "advConfig.h"
#include "advString.h"
#include "advTools.h"
#include "sqlTable.h"

namespace chronoPassageRules
{
namespace
{
constexpr int32_t kDay = 86'400'000;

// The number of a bib with letters or without, 0 when it has none.
int NumberOf(const wxString& bib)
{
    int number = 0;
    return BibNumber(bib, number) ? number : 0;
}
} // namespace

wxString CleanBib(const wxString& bib)
{
    wxString text = bib;
    advString::TrimBoth(text);
    long value = -1;
    // ToLong must accept the whole text, so "00" becomes no bib while "0B" is kept as typed.
    if (!text.empty() && text.ToLong(&value, 10) && value == 0)
        return wxString();
    return text;
}

int32_t CircleDistance(int32_t a, int32_t b)
{
    // The subtraction is done in 64 bits so it cannot overflow. For 86,399,800 and 100, d is
    // 86,399,700 and the way round midnight, kDay - d = 300, is the shorter one.
    int64_t d = (static_cast<int64_t>(a) - b) % kDay;
    if (d < 0)
        d = -d;
    return static_cast<int32_t>(std::min<int64_t>(d, kDay - d));
}

bool IsTooClose(int32_t last, int32_t time, int gapMs)
{
    // The distance has no direction, so a time slightly before the last one is also too close. The
    // test is strict: with a gap of 400, a distance of 399 is refused and 400 passes.
    return last >= 0 && time >= 0 && gapMs > 0 && CircleDistance(last, time) < gapMs;
}

bool BibNumber(const wxString& bib, int& number)
{
    number = 0;
    if (bib.empty() || !wxIsdigit(bib[0]))
        return false;
    // The digits alone: the letters after them do not matter here (and a
    // letter outside the local set must not be reported for a bib).
    size_t end = 0;
    while (end < bib.length() && wxIsdigit(bib[end]))
        ++end;
    long value = 0;
    // A run of digits too long for a long fails in ToLong; the INT32_MAX test matters where long
    // is 64 bits wide. On each failure number stays 0.
    if (!bib.Left(end).ToLong(&value, 10) || value <= 0 || value > INT32_MAX)
        return false;
    number = static_cast<int>(value);
    return true;
}

wxString LetteredBib(const wxString& bib, int count, int bibCountMax)
{
    int number = 0;
    // With a maximum of 3, "12" and a count of 1 give the letters of 2, "12B"; a count of 3
    // returns the bib untouched. Letters already present are replaced, not extended.
    if (bibCountMax <= 1 || !BibNumber(bib, number) || count >= bibCountMax)
        return bib;
    return advString::FromInt(number) + advTools::GetColumnLetters(count + 1);
}

bool SplitMultiBib(const wxString& text, wxString& taken, wxString& rest, int& cut)
{
    const int at = advString::FindFirstOf(text, kMultiSeparators);
    if (at < 0)
        return false;
    // The text is read again below, so taken must not be the same string as text. A leading
    // separator gives an empty taken and still counts as a cut.
    taken = text.Left(at);
    advString::TrimBoth(taken);
    rest = text.Mid(at + 1);
    const size_t before = rest.length();
    advString::TrimBoth(rest);
    // What left the front: the bib, its separator and the blanks before the rest.
    cut = at + 1 + static_cast<int>(before - rest.length());
    return true;
}

wxString Title(const wxString& caption, int bibMode)
{
    switch (bibMode)
    {
    case BIB_AUTOMATIC: return caption + " (Auto)";
    case BIB_MULTI: return caption + " (Multi-Dossards)";
    case BIB_MANUAL: return caption + " (Manu)";
    default: return caption;
    }
}

wxString SettingsTitle(int passage)
{
    if (passage == 0)
        return wxString::FromUTF8("Configuration Départ (Id=0)");
    if (passage == -1)
        return wxString::FromUTF8("Configuration Arrivée (Id=-1)");
    return wxString::Format("Configuration Inter %d (Id=%d)", passage, passage);
}

wxString DelayAttribute(int mode, int passage)
{
    return wxString::Format("delay_%d_%d", mode, passage);
}

wxString DefaultDelay(int mode, int passage)
{
    return passage == 0 && mode == 0 ? "10" : "4";
}

wxString BibListFilter(int passage)
{
    // The nil tests come first because Lua raises an error when nil is compared with a number. A
    // negative arrival still counts as not arrived here.
    if (passage == 0)
        return "if (Heure_depart_reelle == nil or Heure_depart_reelle == -1) and (Heure_arrivee_reelle == nil or "
               "Heure_arrivee_reelle < 0) then return true else return false end ";
    return "if Heure_depart_reelle ~= nil and Heure_depart_reelle >= 0 and Heure_arrivee_reelle == nil then return "
           "true else return false end ";
}

wxString BibListColumns(int passage, const wxString& standard, const wxString& start)
{
    if (passage != 0)
        return standard + ", Heure_depart_reelle";
    return start.empty() ? standard : standard + "," + start;
}

// ================================================================ settings

void Settings::Clamp()
{
    // A bib count of 1 is the lowest allowed, and LetteredBib adds no letters for it.
    duplication = std::clamp(duplication, 0, kDuplicationMax);
    bibCountMax = std::clamp(bibCountMax, 1, kBibCountMax);
}

void Settings::Read(advConfig& config, const wxString& group)
{
    bibMode = config.ReadInt(group, "bib_mode", bibMode);
    duplication = config.ReadInt(group, "duplication", duplication);
    bibCountMax = config.ReadInt(group, "bib_count_max", bibCountMax);
    orderDesc = config.ReadBool(group, "order_desc", orderDesc);
    sound = config.ReadString(group, "sound", sound);
    Clamp();
}

bool Settings::Write(advConfig& config, const wxString& group) const
{
    bool ok = config.WriteInt(group, "bib_mode", bibMode);
    // The write stands left of && so that it still runs after an earlier one failed; the result is
    // true when all five succeed.
    ok = config.WriteInt(group, "duplication", duplication) && ok;
    ok = config.WriteInt(group, "bib_count_max", bibCountMax) && ok;
    ok = config.WriteBool(group, "order_desc", orderDesc) && ok;
    ok = config.WriteString(group, "sound", sound) && ok;
    return ok;
}

// ================================================================ bib index

void BibIndex::Clear()
{
    m_rows.clear();
    m_numbers.clear();
    m_seqs.clear();
}

void BibIndex::Rebuild(const sqlTable& table)
{
    // Clearing comes before the column test, so a table without "Dossard" leaves an empty index
    // rather than old row pointers.
    Clear();
    const int bibColumn = table.GetIndexColumn("Dossard");
    const int seqColumn = table.GetIndexColumn("Seq");
    if (bibColumn < 0)
        return;
    for (int i = 0; i < table.GetNbRows(); ++i)
    {
        const int32_t seq = table.GetCellInt(seqColumn, i, -1);
        Add(table.GetRow(i), table.GetCell(bibColumn, i), seq);
        AddSeq(table.GetRow(i), seq);
    }
}

// An entry already present is not replaced, so a Seq that passes to another row needs RemoveSeq
// first.
void BibIndex::AddSeq(const sqlRow* row, int32_t seq)
{
    // The first row of a Seq stays its row, as a scan from row 0 finds it.
    if (row && seq >= 0)
        m_seqs.emplace(seq, row);
}

const sqlRow* BibIndex::BySeq(int32_t seq) const
{
    auto found = m_seqs.find(seq);
    return found == m_seqs.end() ? nullptr : found->second;
}

void BibIndex::Add(const sqlRow* row, const wxString& bib, int32_t seq)
{
    if (bib.empty() || !row)
        return;
    // Lists are keyed by the exact text: "12" and "12B" have separate lists but share the counter
    // of 12. Adding the same row twice would count it twice.
    std::vector<Held>& held = m_rows[bib];
    // Kept in Seq order; rows mostly come newest last.
    auto at = std::upper_bound(held.begin(), held.end(), seq, [](int32_t s, const Held& h) { return s < h.seq; });
    held.insert(at, {seq, row});
    if (const int number = NumberOf(bib); number > 0)
        ++m_numbers[number];
}

void BibIndex::Remove(const sqlRow* row, const wxString& bib)
{
    auto found = m_rows.find(bib);
    if (bib.empty() || found == m_rows.end())
        return;
    std::vector<Held>& held = found->second;
    auto at = std::find_if(held.begin(), held.end(), [row](const Held& h) { return h.row == row; });
    if (at == held.end())
        return;
    held.erase(at);
    // Empty lists are dropped, which lets Oldest and Newest call front and back unchecked and lets
    // Has test the key alone.
    if (held.empty())
        m_rows.erase(found);
    if (const int number = NumberOf(bib); number > 0)
        if (auto n = m_numbers.find(number); n != m_numbers.end() && --n->second <= 0)
            m_numbers.erase(n);
}

const sqlRow* BibIndex::Oldest(const wxString& bib) const
{
    auto found = m_rows.find(bib);
    return found == m_rows.end() ? nullptr : found->second.front().row;
}

const sqlRow* BibIndex::Newest(const wxString& bib) const
{
    auto found = m_rows.find(bib);
    return found == m_rows.end() ? nullptr : found->second.back().row;
}

std::vector<const sqlRow*> BibIndex::RowsOf(const wxString& bib) const
{
    // The result is a copy, so the index may be changed while the caller walks it.
    std::vector<const sqlRow*> rows;
    if (auto found = m_rows.find(bib); found != m_rows.end())
        for (const Held& h : found->second)
            rows.push_back(h.row);
    return rows;
}

int BibIndex::CountNumber(int number) const
{
    auto found = m_numbers.find(number);
    return found == m_numbers.end() ? 0 : found->second;
}
} // namespace chronoPassageRules
