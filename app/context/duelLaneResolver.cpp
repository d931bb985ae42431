/*
 * Works out which competitor a lane of a duel ladder receives, as a seed: the competitor's row,
 * from 0, in the table given to SetCompetitors. Load or SetLanes brings the stored lanes,
 * StoreTime and StoreRank update them, and m_index maps round, duel, lane and run to a position in
 * m_lanes. Resolve prefers the competitor stored with the lane, and otherwise reads the
 * progression text against the ranks and times stored for other lanes. Those ranks must therefore
 * be stored before lanes that depend on them can resolve. Rank computes ranks from times without
 * touching the stored lanes.
 */
#include "duelLaneResolver.h"

#include <algorithm>

#include "myBase.h"
#include "sqlTable.h"

namespace
{
// A real time: 2 ms or more (1 is "ok", 0 and below statuses or no time).
bool IsRealTime(int32_t tps)
{
    return tps >= 2;
}

// The seed as the group order uses it: unknown competitors last.
int SortSeed(int seed)
{
    // Left as -1, an unknown competitor would sort ahead of seed 0.
    return seed < 0 ? 9999 : seed;
}

bool IsBlank(wxUniChar c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The text split at "/" into at most five trimmed parts, a trailing empty
// part dropped; read character by character, as every lane of a ladder
// asks it.
std::vector<wxString> SplitProgression(const wxString& text)
{
    std::vector<wxString> parts;
    const size_t length = text.length();
    size_t begin = 0;
    // "1 / 2-3 /" gives "1" and "2-3". Inner empty parts stay, so "1//2" keeps 2 in third place;
    // whatever follows a fifth "/" is ignored.
    while (parts.size() < 5)
    {
        size_t end = begin;
        while (end < length && text[end] != '/')
            ++end;
        size_t first = begin, last = end;
        while (first < last && IsBlank(text[first]))
            ++first;
        while (last > first && IsBlank(text[last - 1]))
            --last;
        parts.push_back(text.substr(first, last - first));
        if (end >= length)
            break;
        begin = end + 1;
    }
    // Empty text yields one empty part, dropped here, so the caller sees no parts at all.
    if (!parts.empty() && parts.back().empty())
        parts.pop_back();
    return parts;
}

bool IsDigits(const wxString& text)
{
    // all_of is true for an empty range, hence the separate test.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](wxUniChar c) { return c >= '0' && c <= '9'; });
}

// The leading digits of text[from, to) after blanks (0 without any).
int LeadingNumber(const wxString& text, size_t from, size_t to)
{
    while (from < to && IsBlank(text[from]))
        ++from;
    long value = 0;
    for (; from < to; ++from)
    {
        const wxUniChar c = text[from];
        // The bound is tested before multiplying, so the result is at most 1000000009 and fits an
        // int. Other characters end the number: "12a" is 12.
        if (c < '0' || c > '9' || value > 100000000)
            break;
        value = value * 10 + (c - '0');
    }
    return static_cast<int>(value);
}

int LeadingNumber(const wxString& text)
{
    return LeadingNumber(text, 0, text.length());
}
} // namespace

// ---------------------------------------------------------------- competitors

void duelLaneResolver::SetCompetitors(const sqlTable& competitors)
{
    ++m_version;
    m_codes.clear();
    m_bibs.clear();
    m_seeds.clear();
    const int code = competitors.GetIndexColumn("Code_coureur");
    const int bib = competitors.GetIndexColumn("Dossard");
    for (int row = 0; row < competitors.GetNbRows(); ++row)
    {
        // A missing column gives empty strings instead of fewer entries, so both vectors have one
        // entry per row and a seed can index either.
        m_codes.push_back(code >= 0 ? competitors.GetCell(code, row) : wxString());
        m_bibs.push_back(bib >= 0 ? competitors.GetCell(bib, row) : wxString());
        // A code twice: its first row is its seed.
        m_seeds.emplace(m_codes.back(), row);
    }
}

// A seed of -1, as SeedOf returns for an unknown competitor, gives an empty bib.
wxString duelLaneResolver::GetBib(int seed) const
{
    return seed >= 0 && seed < GetNbCompetitors() ? m_bibs[static_cast<size_t>(seed)] : wxString();
}

wxString duelLaneResolver::GetCode(int seed) const
{
    return seed >= 0 && seed < GetNbCompetitors() ? m_codes[static_cast<size_t>(seed)] : wxString();
}

int duelLaneResolver::SeedOf(const wxString& competitor) const
{
    // Rows without a code are in m_seeds under the empty string; without this test a lane with no
    // competitor would match the first of them.
    if (competitor.empty())
        return -1;
    const auto found = m_seeds.find(competitor);
    return found == m_seeds.end() ? -1 : found->second;
}

// ---------------------------------------------------------------- stored rows

bool duelLaneResolver::Load(myBase& base, int event, int race)
{
    sqlTable* rows = base.LoadTableEpreuve("Resultat_Duel", event, race);
    // On failure the lanes already held stay as they were.
    if (!rows)
        return false;
    const int tour = rows->GetIndexColumn("Code_tour");
    const int duel = rows->GetIndexColumn("Code_duel");
    const int lane = rows->GetIndexColumn("Code_couloir");
    const int run = rows->GetIndexColumn("Code_manche");
    const int competitor = rows->GetIndexColumn("Code_coureur");
    const int tps = rows->GetIndexColumn("Tps");
    const int clt = rows->GetIndexColumn("Clt");
    std::vector<Lane> lanes;
    lanes.reserve(static_cast<size_t>(rows->GetNbRows()));
    for (int row = 0; row < rows->GetNbRows(); ++row)
    {
        Lane item;
        item.tour = rows->GetCellInt(tour, row, 0);
        item.duel = rows->GetCellInt(duel, row, 0);
        item.lane = rows->GetCellInt(lane, row, 0);
        item.run = rows->GetCellInt(run, row, 0);
        item.competitor = rows->GetCell(competitor, row);
        // Null is kept apart from the value: a stored time may itself be 0 or negative, as a
        // status, and a null rank must not match a rank asked for.
        item.hasTps = !rows->IsCellNull(tps, row);
        item.tps = item.hasTps ? rows->GetCellInt(tps, row, -1) : -1;
        item.hasClt = !rows->IsCellNull(clt, row);
        item.clt = item.hasClt ? rows->GetCellInt(clt, row, 0) : 0;
        lanes.push_back(item);
    }
    SetLanes(std::move(lanes));
    return true;
}

void duelLaneResolver::SetLanes(std::vector<Lane> lanes)
{
    ++m_version;
    m_lanes = std::move(lanes);
    // The index holds positions in m_lanes, so it is rebuilt whenever the vector is replaced.
    m_index.clear();
    for (size_t i = 0; i < m_lanes.size(); ++i)
    {
        const Lane& lane = m_lanes[i];
        m_index.emplace(Key{lane.tour, lane.duel, lane.lane, lane.run}, i);
    }
}

void duelLaneResolver::StoreTime(int tour, int duel, int lane, int run, int32_t tps, const wxString& competitor)
{
    const auto found = m_index.find(Key{tour, duel, lane, run});
    if (found == m_index.end())
    {
        Lane item;
        item.tour = tour;
        item.duel = duel;
        item.lane = lane;
        item.run = run;
        // The size before push_back is the position the new lane will take. The second call then
        // finds it and fills it in, so the recursion goes one level deep.
        m_index.emplace(Key{tour, duel, lane, run}, m_lanes.size());
        m_lanes.push_back(item);
        StoreTime(tour, duel, lane, run, tps, competitor);
        return;
    }
    ++m_version;
    Lane& item = m_lanes[found->second];
    // The rank is left alone: after a changed time the old one stands until StoreRank replaces it.
    item.tps = tps;
    item.hasTps = true;
    item.competitor = competitor;
}

void duelLaneResolver::StoreRank(int tour, int duel, int lane, int run, int32_t clt)
{
    const auto found = m_index.find(Key{tour, duel, lane, run});
    // Unlike StoreTime, this creates no lane: a rank for a lane not yet stored is dropped, so the
    // time goes first.
    if (found == m_index.end())
        return;
    ++m_version;
    Lane& item = m_lanes[found->second];
    item.clt = clt;
    item.hasClt = true;
}

void duelLaneResolver::EraseTour(int tour)
{
    std::vector<Lane> kept;
    for (const Lane& lane : m_lanes)
        if (lane.tour != tour)
            kept.push_back(lane);
    // Removing lanes shifts the positions of those after them, so SetLanes builds the index anew.
    SetLanes(std::move(kept));
}

const duelLaneResolver::Lane* duelLaneResolver::Find(int tour, int duel, int lane, int run) const
{
    const auto found = m_index.find(Key{tour, duel, lane, run});
    // Points into m_lanes: a new lane in StoreTime, SetLanes or EraseTour can invalidate it.
    return found == m_index.end() ? nullptr : &m_lanes[found->second];
}

std::vector<const duelLaneResolver::Lane*> duelLaneResolver::DuelLanes(int tour, int duel, int run) const
{
    std::vector<const Lane*> lanes;
    // Keys sort by round, duel, lane, then run, so a duel's entries are adjacent, with its runs
    // mixed within each lane; hence the filter on run. The result comes in lane order.
    for (auto it = m_index.lower_bound(Key{tour, duel, 0, 0});
         it != m_index.end() && std::get<0>(it->first) == tour && std::get<1>(it->first) == duel; ++it)
        if (std::get<3>(it->first) == run)
            lanes.push_back(&m_lanes[it->second]);
    return lanes;
}

// ---------------------------------------------------------------- lane texts

int duelLaneResolver::SeedOfLane(const Lane& lane) const
{
    return SeedOf(lane.competitor);
}

int duelLaneResolver::Resolve(int tour, int duel, int lane, int run, const wxString& progression) const
{
    // A stored lane keeps the competitor its time was stored under.
    if (const Lane* stored = Find(tour, duel, lane, run))
    {
        const int seed = SeedOfLane(*stored);
        // A stored lane whose competitor is empty or unknown falls through to the text.
        if (seed >= 0)
            return seed;
    }
    return ResolveText(tour, run, progression);
}

int duelLaneResolver::ResolveText(int tour, int run, const wxString& progression) const
{
    const std::vector<wxString> parts = SplitProgression(progression);
    if (parts.empty())
        return -1;
    // Parts not written read as empty, so the short forms need no length checks.
    const auto part = [&parts](size_t i) { return i < parts.size() ? parts[i] : wxString(); };

    // A seed: "N".
    if (IsDigits(part(0)) && part(1).empty() && part(2).empty() && part(3).empty())
    {
        const int n = LeadingNumber(part(0));
        // Text counts from 1 and seeds from 0: "3" is seed 2, while "0" or a number past the last
        // competitor gives -1.
        return n >= 1 && n <= GetNbCompetitors() ? n - 1 : -1;
    }
    const std::vector<int> ranks = ReadList(part(0));
    const std::vector<int> duels = ReadList(part(1));
    const std::vector<int> tours = ReadList(part(2));

    // One rank of one duel: "R/D" or "R/D/T".
    if (ranks.size() == 1 && duels.size() == 1 && tours.size() <= 1 && part(3).empty())
    {
        // Without a round the previous one is meant: "2/3" in round 4 is rank 2 of duel 3 in round
        // 3.
        const int from = tours.empty() ? tour - 1 : tours[0];
        const Lane* found = nullptr;
        int count = 0;
        for (const Lane* lane : DuelLanes(from, duels[0], run))
            if (lane->hasClt && lane->clt == ranks[0])
            {
                found = lane;
                ++count;
            }
        // Two lanes sharing the rank leave no single answer, so a tie gives -1, as does a rank not
        // stored yet.
        return count == 1 ? SeedOfLane(*found) : -1;
    }

    // A group: the N-th of the matching rows.
    const int n = part(3).empty() ? 1 : LeadingNumber(part(3));
    const bool byTime = part(4) == "duel";
    std::vector<const Lane*> rows;
    // An empty list does not restrict: no round here means all rounds, not the previous one as
    // above, and no rank admits lanes still unranked.
    for (const Lane& lane : m_lanes)
        if (lane.run == run && InList(tours, lane.tour) && InList(duels, lane.duel) &&
            (ranks.empty() || (lane.hasClt && InList(ranks, lane.clt))))
            rows.push_back(&lane);
    if (n < 1 || static_cast<int>(rows.size()) < n)
        return -1;
    const auto order = [this](const Lane* lane) {
        const int seed = SeedOfLane(*lane);
        return std::make_tuple(SortSeed(seed), seed >= 0 ? m_bibs[static_cast<size_t>(seed)] : wxString());
    };
    std::stable_sort(rows.begin(), rows.end(), [&](const Lane* a, const Lane* b) {
        if (byTime)
        {
            // Lanes with a real time come first, by time; the rest follow by seed, and so do equal
            // times. Times 5200, 1 and 5100 sort as 5100, 5200, 1, so a lane without a real time
            // can still be picked once the others run out.
            const bool realA = a->hasTps && IsRealTime(a->tps);
            const bool realB = b->hasTps && IsRealTime(b->tps);
            if (realA != realB)
                return realA;
            if (realA && a->tps != b->tps)
                return a->tps < b->tps;
        }
        return order(a) < order(b);
    });
    return SeedOfLane(*rows[static_cast<size_t>(n - 1)]);
}

// ---------------------------------------------------------------- ranks

std::vector<int32_t> duelLaneResolver::Rank(const std::vector<Entry>& entries, bool lastTour)
{
    // Entries without a real time keep rank 0; ranks stay in the order of the entries.
    std::vector<int32_t> ranks(entries.size(), 0);
    std::vector<size_t> order;
    for (size_t i = 0; i < entries.size(); ++i)
        if (IsRealTime(entries[i].tps))
            order.push_back(i);
    const auto key = [&entries, lastTour](size_t i) {
        // Before the last round equal times are split by seed, so that a rank names one lane; in
        // the last round they tie. Times {5000, 0, 4800, 5000} with seeds {3, 1, 2, 0} rank {3, 0,
        // 1, 2}, and {2, 0, 1, 2} in the last round. Two unknown competitors with equal times tie
        // in either case.
        return std::make_pair(entries[i].tps, lastTour ? 0 : SortSeed(entries[i].seed));
    };
    std::stable_sort(order.begin(), order.end(), [&key](size_t a, size_t b) { return key(a) < key(b); });
    for (size_t position = 0; position < order.size(); ++position)
    {
        const bool tied = position > 0 && key(order[position]) == key(order[position - 1]);
        // A tie copies the rank just given, and the next distinct time takes its position, so
        // ranks run 1, 2, 2, 4.
        ranks[order[position]] = tied ? ranks[order[position - 1]] : static_cast<int32_t>(position + 1);
    }
    return ranks;
}

// ---------------------------------------------------------------- lists

std::vector<int> duelLaneResolver::ReadList(const wxString& text)
{
    std::vector<int> values;
    // Blank text must give an empty list, which InList takes as no restriction; the loop below
    // would give {0}.
    if (std::all_of(text.begin(), text.end(), IsBlank))
        return values;
    size_t begin = 0;
    // Running one step past the end closes the last number: "1-3-5" gives {1, 3, 5}.
    for (size_t i = 0; i <= text.length(); ++i)
        if (i == text.length() || text[i] == '-')
        {
            values.push_back(LeadingNumber(text, begin, i));
            begin = i + 1;
        }
    return values;
}

bool duelLaneResolver::InList(const std::vector<int>& list, int value)
{
    if (list.empty())
        return true;
    // Exactly two numbers are a range with both ends included, in either order: {1, 4} and {4, 1}
    // accept 3. One number, or three and more, are matched one by one: {1, 3, 5} refuses 4.
    if (list.size() == 2)
        return value >= std::min(list[0], list[1]) && value <= std::max(list[0], list[1]);
    return std::find(list.begin(), list.end(), value) != list.end();
}
