// Who is in a lane of a duel ladder, without window: the lane's stored row
// of Resultat_Duel when its competitor is one of the race's, else the lane's
// progression text followed through the stored rows of earlier duels:
//   "N"              the N-th competitor in bib order (seed N - 1);
//   "R/D", "R/D/T"   the one ranked R in duel D of round T (the round before
//                    the lane's when T is absent), when exactly one is;
//   "Rs/Ds/Ts/N[/duel]"  lists of ranks, duels and rounds ("3": that value,
//                    "1-4": the range, "1-3-5": the set, "": any); the N-th
//                    (1 when absent) of the matching rows in seed order, or
//                    in order of time then seed with "duel".
// The race's rows are read in one statement per refresh (Load) and kept up
// to date by the board's own writes (StoreTime, StoreRank), so that a whole
// ladder resolves without a statement per lane.
//
// The ranks of a duel (Rank) follow the times: a real time (2 ms or more)
// is ranked, fastest first; equal times share a rank, except outside the
// last round where the lower seed goes first. A status or an empty time
// takes no rank (0).
#pragma once

#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include <wx/string.h>

class myBase;
class sqlTable;

class duelLaneResolver
{
public:
    // One stored lane (Resultat_Duel), run included.
    struct Lane
    {
        int tour = 0;
        int duel = 0;
        int lane = 0;
        int run = 0;
        wxString competitor;
        bool hasTps = false;
        int32_t tps = 0;
        bool hasClt = false;
        int32_t clt = 0;
    };

    // The race's competitors in seed order (the rows of "Resultat" sorted by
    // Dossard): their codes and bibs.
    void SetCompetitors(const sqlTable& competitors);
    int GetNbCompetitors() const { return static_cast<int>(m_codes.size()); }
    // The seed of a competitor code; -1 when it is not one of the race's.
    int SeedOf(const wxString& competitor) const;

    // The race's stored rows, read in one statement into the base's working
    // table "Resultat_Duel"; false without base or table.
    bool Load(myBase& base, int event, int race);
    void SetLanes(std::vector<Lane> lanes);
    const std::vector<Lane>& GetLanes() const { return m_lanes; }
    // After the board wrote a lane: the kept rows follow, without a read.
    void StoreTime(int tour, int duel, int lane, int run, int32_t tps, const wxString& competitor);
    void StoreRank(int tour, int duel, int lane, int run, int32_t clt);
    // A round's rows gone (every run).
    void EraseTour(int tour);
    // Changes with every change of the kept rows: what was resolved under
    // another version is out of date.
    unsigned GetVersion() const { return m_version; }
    // The bib of a seed as "Resultat" shows it; empty for no seed.
    wxString GetBib(int seed) const;
    wxString GetCode(int seed) const;

    // The stored row of a lane, or null.
    const Lane* Find(int tour, int duel, int lane, int run) const;
    // The stored rows of a duel and run, by lane.
    std::vector<const Lane*> DuelLanes(int tour, int duel, int run) const;

    // The seed of the lane's competitor: its stored row's when that one is
    // a competitor of the race, else by the progression text; -1 for none.
    int Resolve(int tour, int duel, int lane, int run, const wxString& progression) const;
    // The progression text alone (no stored row of the lane consulted).
    int ResolveText(int tour, int run, const wxString& progression) const;

    // The ranks of a duel's entries (time, seed; seed -1 for an unknown
    // competitor), in the entries' order; 0 for an entry without rank.
    struct Entry
    {
        int32_t tps = -1;
        int seed = -1;
    };
    static std::vector<int32_t> Rank(const std::vector<Entry>& entries, bool lastTour);

    // "3", "1-4", "1-3-5", "" read as a list: one value, a range (both
    // included, either order), a set, none; each number by its leading
    // digits after blanks.
    static std::vector<int> ReadList(const wxString& text);
    static bool InList(const std::vector<int>& list, int value);

private:
    using Key = std::tuple<int, int, int, int>;
    int SeedOfLane(const Lane& lane) const;

    std::vector<wxString> m_codes;
    std::vector<wxString> m_bibs;
    std::map<wxString, int> m_seeds;
    std::vector<Lane> m_lanes;
    std::map<Key, size_t> m_index;
    unsigned m_version = 0;
};
