// "Configuration Parallele": the parallel race of one board: its time unit,
// mode and pairing type, and tour by tour the title, the runs and the
// maximum gap; it also deletes the timing and pairing rows of chosen tours.
// "Valider" writes the race and its run rows in one transaction (a failure
// keeps the dialog open with the error) and rebuilds the board. The layout
// is the panel "parallel_config" of "./res/res.xml".
#pragma once

#include <memory>

#include "advDialog.h"

class advGrid;
class panelParallel;
class sqlTable;
class wxGridEvent;

class dialogParallelConfig : public advDialog
{
public:
    dialogParallelConfig(const advContext& context, panelParallel* board);
    ~dialogParallelConfig() override;

    sqlTable* GetRounds() const { return m_rounds.get(); }
    advGrid* GetGrid() const;

    // "Valider": written, the board rebuilt, the dialog ended with OK; false
    // (the error shown, the dialog open) when the write failed.
    bool Validate();
    // "Effacer": the selected tours' rows deleted after the question; the
    // tours deleted.
    int ClearSelected();
    // The maximum gap of `row` copied to every later row after the question.
    bool Propagate(int row);
    void UpdateToolBar();

private:
    void OnTool(wxCommandEvent& event);
    void OnCellChanged(wxGridEvent& event);
    void OnEditorShown(wxGridEvent& event);

    panelParallel* m_board;
    std::unique_ptr<sqlTable> m_rounds;
};
