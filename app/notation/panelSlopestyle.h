// The board of one judged race (slopestyle, halfpipe, big air): a grid of
// the race's competitors with every judge's note of every course and run,
// the run, course and overall scores and their ranks, as the competition
// database computes them from Resultat_Notation (CreateTableRankingSlopestyle),
// the note and score columns on a pale pink ground, two label rows drawn
// above the column labels. The board enters no notes: its cells are read
// only. It works on its own copy of the database and rebuilds its table on
// demand; its two reports take the race's judged ranking as their body.
#pragma once

#include <memory>

#include "advPanel.h"

class advGrid;
class myBase;
class sqlTable;
class wxGridEvent;

class panelSlopestyle : public advPanel
{
public:
    // The race `race` of event `event`, over a copy of `source` (sharing its
    // connection).
    panelSlopestyle(const advContext& context, const myBase& source, int event, int race);
    ~panelSlopestyle() override;

    // "Evénement <code> [<category>/<sex>/<distance>]" of the race row
    // (the sex left out when "T", the distance when empty).
    virtual wxString GetTitle() const;
    int GetCodeEvenement() const { return m_event; }
    int GetCodeEpreuve() const { return m_race; }
    myBase* GetBase() const { return m_base.get(); }
    advGrid* GetGrid() const { return m_grid; }
    // The board's table "ranking" (null without grid).
    sqlTable* GetRanking() const;

    // The table built again from the database and shown.
    bool Rebuild();
    // The list and the final with the qualification scores: the reports
    // "slopestyle_liste" and "slopestyle_total" of the judged races' file.
    bool PrintList();
    bool PrintTotal();

    // The context handlers, for the grid's drawing.
    void OnCellContext(wxGridEvent& event);
    void OnColLabelContext(wxGridEvent& event);
    void OnColLabelSpan(wxGridEvent& event);
    void OnEditorShown(wxGridEvent& event);

private:
    void LoadRace();
    bool Print(const wxString& report);

    std::unique_ptr<myBase> m_base;
    int m_event;
    int m_race;
    advGrid* m_grid = nullptr;
};
