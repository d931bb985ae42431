// The parallel board without window: one race run in a parallel, knock-out
// or team-event format over a copy of the competition database. It knows
// the race's mode, pairing rule, time unit and bracket (tours, heats, runs,
// maximum gaps, titles) and gives every text the board shows: the lanes'
// identities and bibs, each run cell's text with its colour state, the
// title. It stores the lanes' pairings when asked ("Fixation"), deletes a
// tour, builds the timing window's ranking of one heat and the reports' own
// database copy. Who races and who wins are the database's parallel
// operations; nothing about the sport is decided here. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include <wx/string.h>

class myBase;
class sqlTable;

class myParallelBoard
{
public:
    // Parallel modes, from the race's Distance.
    static constexpr int kModeEcart = 2;     // "PARALLELE ECART"
    static constexpr int kModeTotal = 3;     // "PARALLELE TOTAL"
    static constexpr int kModeLNT = 4;       // "LNT"
    static constexpr int kModeKoSystem = 5;  // "KO-SYSTEM"
    static constexpr int kModeTeamEcart = 6; // "TEAM EVENT ECART"
    static constexpr int kModeTeamTotal = 7; // "TEAM EVENT TOTAL"
    static constexpr char kLaneLeft = 'L';
    static constexpr char kLaneRight = 'R';
    // Cell states: ahead (green), behind (red), nothing (grey).
    static constexpr int kStateAhead = 1;
    static constexpr int kStateBehind = -1;
    static constexpr int kStateNone = 0;

    struct Cell
    {
        wxString text;
        int state = kStateNone;
    };

    // The race `race` of event `event` over a copy of `source`: the event
    // loaded with its race, the ranking table built, the mode read, the
    // results ordered by rank then bib and ranked 1 to n in memory.
    myParallelBoard(const myBase& source, int event, int race);
    ~myParallelBoard();
    myParallelBoard(const myParallelBoard&) = delete;
    myParallelBoard& operator=(const myParallelBoard&) = delete;

    // The mode of a Distance text (-1 for an unknown one) and back.
    static int ModeOfText(const wxString& distance);
    static wxString TextOfMode(int mode);
    // The mode, pairing rule and formats from the race record; an unknown
    // Distance keeps the mode (assertion) and answers false.
    bool LoadMode();
    // Reads the bracket size again from the loaded results.
    void LoadBracket();

    int GetMode() const { return m_mode; }
    int GetTypeParallel() const { return m_type; }
    int GetCodeEvenement() const { return m_event; }
    int GetCodeEpreuve() const { return m_race; }
    bool IsEcoleQRX() const { return m_qrx; }
    myBase* GetBase() const { return m_base.get(); }
    sqlTable* GetTableRanking() const { return m_ranking.get(); }
    const wxString& GetFormatChrono() const { return m_formatChrono; }
    const wxString& GetFormatDiff() const { return m_formatDiff; }

    // The race's settings as stored, with their defaults.
    wxString GetUnite() const;    // Tir, "ms"
    wxString GetModeText() const; // Distance, "PARALLELE ECART"
    wxString GetTypeText() const; // Penalite_tir, "KVB"
    wxString GetCodeDiscipline() const;

    // The bracket: competitors, tours, heats of a tour (one heat when the
    // race has at most two competitors), runs, maximum gap and title of a
    // tour.
    int GetNbCompetitors() const { return m_competitors; }
    int GetNbTour() const { return m_tours; }
    int GetNbHeat(int tour) const;
    int GetNbRun(int tour) const;
    int GetNombreDePortes(int tour) const;
    wxString GetTourLabel(int tour) const;
    // "Finale", else "1/<2^(tours - tour)> Finale".
    static wxString GetRoundLabel(int tour, int tours);

    // A lane of a heat as it starts run 1: its competitor's column, bib and
    // identity ("Nom Prenom", on a ski-school event " - " and the team
    // without its "QRX ", "(L')", "(LA)", "(LES)").
    wxString GetLaneCell(int tour, int heat, char lane, const wxString& column);
    wxString GetLaneBib(int tour, int heat, char lane) { return GetLaneCell(tour, heat, lane, "Dossard"); }
    wxString GetLaneIdentity(int tour, int heat, char lane);
    // The lane of a run: its bib, and "Nom Prenom" of the competitor with
    // that bib (empty when none).
    wxString GetRunBib(int tour, int heat, char lane, int run);
    wxString GetNameOfBib(const wxString& bib) const;
    // The team member racing the run on the lane (the member of the run's
    // letter), empty when none.
    wxString GetEquipier(int tour, int heat, char lane, int run);

    // The cell of a lane's run (the stored course row `lane`): time and gap
    // or gap (with the total after the tour's last run in modes 2 and 6) and
    // its state. `ok` false for a mode no cell rule covers (assertion).
    Cell GetCell(int tour, int heat, char lane, int run, bool* ok = nullptr);

    // The lanes of a heat whose competitors are known stored as its
    // pairing, unless already stored; the lanes written.
    int StoreHeat(int tour, int heat);
    // Every timing row (Code_manche tour × 100000 to tour × 100000 + 99999)
    // and pairing row of the tour deleted, in one transaction.
    bool DeleteTour(int tour);
    // In mode 4, the LNT ranking computed and stored (run 1 and the
    // competitors' ranks, one transaction); true in the other modes.
    bool StoreRankingLNT();

    // The configuration dialog's settings. A tour's row: title, runs and
    // maximum gap (ms).
    struct TourSettings
    {
        wxString title;
        int runs = 2;
        int gap = 500;
    };
    // The rows the dialog starts from: the stored title (else the generated
    // one), the runs and the gap of each tour.
    std::vector<TourSettings> GetTourSettings() const;
    // The race's Tir, Distance and Penalite_tir (Code_origine from the
    // activity when null) and its run rows written in one transaction, and
    // kept in memory; on failure nothing is kept and `error` tells why.
    bool SaveSettings(const wxString& unit, const wxString& distance, const wxString& type,
                      const std::vector<TourSettings>& tours, wxString& error);

    // "Evénement n°<event> / <Distance> / <Penalite_tir> / <Tir>".
    wxString GetTitle() const;
    // The ranking table emptied, then given the rows of the two bibs when
    // both are positive integers, indexed by code and bib.
    void SetRankingFilter(const wxString& leftBib, const wxString& rightBib);

    // The reports' database: a new copy (the caller's) with the whole event,
    // its results ordered and ranked as the board's, and the parallel
    // ranking of the board's mode as its table "body", built in memory only
    // (the copy never writes).
    myBase* NewReportBase() const;

    // The heat code of a tour, heat and run (tour × 100000 + heat × 10 + run).
    static int MakeCodeHeat(int tour, int heat, int run);

private:
    static int CourseOf(char lane);
    void RankResults(myBase& base) const;

    std::unique_ptr<myBase> m_base;
    std::unique_ptr<sqlTable> m_ranking;
    int m_type = 0;
    int m_mode = kModeEcart;
    int m_event;
    int m_race;
    int m_tours = 1;
    int m_competitors = 0;
    wxString m_formatChrono;
    wxString m_formatDiff;
    bool m_qrx = false;
};

namespace myParallelTiming
{
// Row Id 1 of "lnt_duel" names the heat being timed (updated, or inserted
// when missing); false, writing nothing, when the database has no such
// table.
bool WriteLntDuel(myBase& base, int event, int tour, int heat, int run, int tours);
// The lane banner's text: bib, " - " and name; in a team event (discipline
// "TE") " (", bib, ".", run, " ", the member and ")" follow.
// A notebook page's title: the event's Commentaire_live, else "Ev n°" and
// the event, with ", Ep n+ " and the race for a positive race.
wxString PageTitle(myBase& base, int event, int race);
wxString BannerText(const wxString& bib, const wxString& name, bool team, int run, const wxString& member);
} // namespace myParallelTiming
