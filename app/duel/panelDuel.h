// The duel board of one race: the ladder of rounds, duels and lanes that the
// progression script chooses for the race (chronoPanelDuel), laid out by the
// panel "duel" of "./res/res_chrono.xml". Each lane shows its competitor
// (from its stored Resultat_Duel row, else from its progression text through
// duelLaneResolver), its time or status and its rank in the duel. A time
// typed or chosen in a lane, or handed over by the duel's timing window, is
// stored with the lane's competitor, the duel ranked again and the next
// round refreshed, so winners move on at once.
//
// The board works on its own copy of the database, which the timing windows
// of its duels share; the race's stored lanes are read once per refresh.
// It prints the list and the final of the race and the ladder
// ("./edition/editionDuel.xml"). Main thread only.
#pragma once

#include <memory>

#include "advDialogGridSelection.h"
#include "chronoPanelDuel.h"
#include "chronoRunBoards.h"
#include "duelLaneResolver.h"
#include "sqlTable.h"

class advTemplate;
class advTextCtrlButton;
class myBase;

class panelDuel : public chronoPanelDuel, public chronoDuelBoard
{
public:
    static constexpr const char* kFormatDefault = "[P10]%-1h%-1m%2s.%2f";
    static constexpr const char* kReports = "./edition/editionDuel.xml";

    // The race `race` of event `event`, over a copy of `source`.
    panelDuel(const advContext& context, const myBase& source, int event, int race);
    ~panelDuel() override;

    myBase* GetBase() override { return m_base.get(); }
    int GetCodeEvenement() const { return m_event; }
    int GetCodeEpreuve() const { return m_race; }

    // ---- chronoPanelDuel ----
    int GetNbConcurrents() override;
    // "Evénement <event> [<category>/<sex>/<distance>]" (the sex left out
    // when "T", the distance when empty).
    wxString GetTitle() override;
    // The lane's text for a column: "Tps" and "Clt" of its stored row, else
    // the competitor's column ("Identite": name and first name).
    wxString GetCellText(int tour, int duel, int lane, int run, const wxString& column) override;

    // A column of the competitor at seed `row`; "" for "Tps", "Clt" and an
    // unknown column (a failed check for the latter).
    wxString GetConcurrentText(int row, const wxString& column);
    // "Equipe", "Nation", "Progression" or "Club", from "presentation".
    wxString GetPresentationLabel();
    const duelLaneResolver& GetLanes();

    // ---- times ----
    // The lane's time stored (-1: no time) with its competitor, the duel
    // ranked and the next round refreshed; false for a lane out of range or
    // a failed write.
    bool SaveTime(int tour, int duel, int lane, int32_t time);
    // The cell named "time_<t>_<d>_<l>" read in the time format and stored.
    bool OnTimeChanged(advTextCtrlButton* cell);
    bool RankDuel(int tour, int duel, int run);
    bool RefreshTour(int tour);
    // The round's stored lanes deleted (every run), its cells emptied and
    // the later rounds refreshed; false (cells kept, the engine's error
    // shown) when the statement fails.
    bool DeleteTour(int tour);
    void Rebuild();
    // The time format from the race's "Tir", "presentation" and "final_b"
    // from its "Penalite_tir" and "Nb_participants".
    void LoadTimeFormat();
    void LoadPresentation();

    // ---- chronoDuelBoard ----
    sqlTable* CreateRankingDuel(int tour, int duel) override;
    bool SetTimeByBib(int tour, int duel, int bib, int32_t time) override;

    // ---- buttons ----
    // A button named in four parts "<a>_<b>_<tour>_<duel>" opens that
    // duel's timing; any other does nothing (false).
    bool OnButtonName(const wxString& name);
    bool OpenDuelTiming(int tour, int duel);

    // ---- reports ----
    // "duel_liste" and "duel_total" on a fresh copy with the duel ranking
    // as "body"; "duel_tableau" on the board's own database with the range
    // globals set when they differ from the whole ladder.
    bool PrintList();
    bool PrintTotal();
    bool PrintBracket(int tourMin, int tourMax, int duelMin, int duelMax, bool portrait);

    advTemplate* GetLayout();
    const sqlTable& GetStatusTable() const { return m_status; }

private:
    void LoadRace();
    void InitTimeCells();
    void LoadLayout();
    wxString FormatTime(int32_t time) const;
    int32_t ReadTime(const wxString& text) const;
    void OnButton(wxCommandEvent& event);
    void OnTimeButton(advTextCtrlButton* cell);
    bool PrintRanking(const wxString& report);
    // The lanes read again on the next request.
    void Touch() { m_lanesStale = true; }

    std::unique_ptr<myBase> m_base;
    int m_event;
    int m_race;
    sqlTable m_status;
    advPickSource m_statusPick;
    duelLaneResolver m_lanes;
    bool m_lanesStale = true;
};
