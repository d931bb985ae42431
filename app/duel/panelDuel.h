// The duel board of one race: the ladder of rounds, duels and lanes that the
// progression script chooses for the race (chronoPanelDuel), drawn by the
// board itself in its one window from its cells (duelBoardCells): a title
// per round, a button per duel opening its timing, and per lane its rank,
// bib, identity, presentation column and time. Each lane shows its competitor
// (from its stored Resultat_Duel row, else from its progression text through
// duelLaneResolver), its time or status and its rank in the duel. A time
// typed or chosen in a lane, or handed over by the duel's timing window, is
// stored with the lane's competitor, the duel ranked again and the next
// round refreshed, so winners move on at once. A time is typed in one entry
// field that the board places over the clicked time cell; the small button
// at the cell's right end offers the ranking statuses.
//
// The board works on its own copy of the database, which the timing windows
// of its duels share; the race's stored lanes are read once per refresh.
// It prints the list and the final of the race and the ladder
// ("./edition/editionDuel.xml"). Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "advDialogGridSelection.h"
#include "chronoPanelDuel.h"
#include "chronoRunBoards.h"
#include "duelBoardCells.h"
#include "duelLaneResolver.h"
#include "sqlTable.h"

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
    // The text of the cell named "time_<t>_<d>_<l>" read in the time
    // format and stored; any other name: a failed check and false.
    bool OnTimeChanged(const wxString& name);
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

    const sqlTable& GetStatusTable() const { return m_status; }

    // ---- cells ----
    const duelBoardCells& GetCells() const { return m_cells; }
    // The named cell's text set and redrawn; false for no such cell.
    bool SetCellValue(const wxString& name, const wxString& text);
    // The entry field over a time cell (made on first use), focused; false
    // for another cell.
    bool EditTimeCell(int index);
    // The entry field's text stored in its cell (OnTimeChanged), the field
    // hidden; nothing when no cell is being edited.
    void FinishEdit();
    // The cell being edited (-1: none) and the entry field (null before the
    // first edit).
    int GetEditedCell() const { return m_edited; }
    // True once the board has been drawn.
    bool IsDrawn() const { return m_drawn; }
    advTextCtrlButton* GetEditor() const { return m_editor; }
    // A click at a point of the board (scrolled coordinates): a duel's
    // button opens its timing, a time cell its entry field, the right end of
    // a time cell the status choice; false when it lands on nothing of that.
    // Tab and shift-tab in the field move it to the next or previous time
    // cell.
    bool ClickAt(const wxPoint& point);

private:
    void LoadRace();
    void InitTimeCells();
    // The cells laid out again for the current shape, sizes and presentation.
    void BuildCells();
    void SetCellText(int index, const wxString& text);
    // The progression text of a lane, kept from the last layout.
    wxString LaneProgression(int tour, int duel, int lane);
    // The seed of a lane's competitor (stored row, else progression text),
    // resolved once until the kept rows change.
    int LaneSeed(int tour, int duel, int lane, int run);
    int ResolveLane(const duelLaneResolver& lanes, int tour, int duel, int lane, int run);
    // A competitor column of "Resultat", found by name once, each of its
    // texts made once.
    struct CompetitorColumn
    {
        wxString name;
        int index = -1;
        int second = -1; // "Identite": Prenom after Nom
        bool known = false;
        std::vector<wxString> texts;
        std::vector<bool> made;
    };
    // The column's place in the kept columns (added when new).
    size_t FindCompetitorColumn(const wxString& name);
    wxString CompetitorText(size_t column, int seed);
    wxString FormatTime(int32_t time) const;
    int32_t ReadTime(const wxString& text) const;
    void OnDraw(wxDC& dc) override;
    void OnLeftDown(wxMouseEvent& event);
    void OnCharHook(wxKeyEvent& event);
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
    duelBoardCells m_cells;
    std::vector<CompetitorColumn> m_competitorColumns;
    // Lane seeds by the lane's first cell; -2: not resolved yet.
    std::vector<int> m_laneSeeds;
    unsigned m_laneSeedsVersion = 0;
    // Progression texts by round, duel and lane, read with the layout.
    std::vector<std::vector<std::vector<wxString>>> m_progressionTexts;
    advTextCtrlButton* m_editor = nullptr;
    int m_edited = -1;
    // Set by the first drawing: later changes redraw their cells.
    bool m_drawn = false;
};
