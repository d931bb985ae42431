// Which columns of a table a grid shows, and in which order: the columns
// that may be added and the columns shown side by side, moved between the
// two lists and up and down; Valider rewrites the table's visible-column
// list. The controls come from the template panel "grid_arrange_columns"; a
// control the panel leaves out is skipped.
//
// Main thread only.
#pragma once

#include <memory>

#include "advDialog.h"

class advGrid;
class sqlTable;
class wxButton;
class wxCommandEvent;
class wxGridRangeSelectEvent;

class advDialogGridArrangeColumns : public advDialog
{
public:
    // The grid's source table (not its filtered view), the grid as parent.
    explicit advDialogGridArrangeColumns(advGrid* grid);
    advDialogGridArrangeColumns(wxWindow* parent, sqlTable* table);
    ~advDialogGridArrangeColumns() override;

    // Installs the dialog as the grids' column arrangement.
    static int ShowForGrid(advGrid& grid);

    advGrid* GetAvailableGrid() const { return m_availableGrid; }
    advGrid* GetVisibleGrid() const { return m_visibleGrid; }
    sqlTable* GetAvailableList() const { return m_available.get(); }
    sqlTable* GetVisibleList() const { return m_visible.get(); }
    wxButton* GetButton(int index) const { return m_buttons[index]; }

    // The four buttons' actions (F5 to F8) and Valider (F2).
    void AddColumns();
    void RemoveColumns();
    void MoveUp();
    void MoveDown();
    void ValidateColumns();

    enum
    {
        BUTTON_ADD,
        BUTTON_REMOVE,
        BUTTON_UP,
        BUTTON_DOWN
    };

private:
    void CreateControls();
    void FillList(sqlTable& list, const std::vector<int>& columns) const;
    advGrid* SetUpGrid(const wxString& name, sqlTable* list);
    void UpdateButtons();
    void Move(advGrid* from, sqlTable* to);
    void Shift(int step);
    void OnButtonKey(wxCommandEvent& event);

    sqlTable* m_table = nullptr;
    std::unique_ptr<sqlTable> m_available;
    std::unique_ptr<sqlTable> m_visible;
    advGrid* m_availableGrid = nullptr;
    advGrid* m_visibleGrid = nullptr;
    wxButton* m_buttons[4] = {};
};
