// "Configuration Duel": the settings of one duel board's race (time format,
// presented column, final B), the board's duel width and lane height, the
// round titles, and the deletion of whole rounds' results. Validating
// stores the three race settings and the titles in one transaction
// (duelSettings) and rebuilds the board; a failed store keeps the dialog
// open with the engine's error. Main thread only.
#pragma once

#include "advDialog.h"
#include "sqlTable.h"

class advGrid;
class panelDuel;
class wxGridEvent;
class wxGridRangeSelectEvent;

class dialogDuelConfig : public advDialog
{
public:
    dialogDuelConfig(const advContext& context, panelDuel* board);
    ~dialogDuelConfig() override;

    // The store and the rebuild; false (dialog open) when the store failed.
    bool Validate();
    // The selected rounds' results deleted after a question; the count.
    int ClearSelected();
    void UpdateToolBar();
    advGrid* GetGrid() const { return m_grid; }
    const sqlTable& GetRounds() const { return m_rounds; }

private:
    void OnValidate(wxCommandEvent& event);
    void OnClear(wxCommandEvent& event);
    void OnRangeSelect(wxGridRangeSelectEvent& event);
    void OnEditorShown(wxGridEvent& event);

    panelDuel* m_board;
    sqlTable m_rounds;
    advGrid* m_grid = nullptr;
};
