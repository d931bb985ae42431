// A table shown on its own in a read-only grid inside a resizable dialog,
// optionally with a "Fermer" tool. A double click on a single selected row
// picks it: the row is copied into the table's own record and the dialog
// ends with OK. The table's rows are left as they were.
//
// Main thread only.
#pragma once

#include "advDialog.h"

class advContext;
class advGrid;
class advToolBar;
class wxCommandEvent;
class wxGridEvent;

class advDialogTable : public advDialog
{
public:
    // The record gives the parent, the title (label), the table and its
    // visible columns; its style is replaced by a resizable dialog's.
    advDialogTable(const advContext& context, bool withoutToolBar);
    ~advDialogTable() override;

    advGrid* GetGrid() const { return m_grid; }
    // Null without tool bar.
    advToolBar* GetToolBar() const { return m_toolBar; }

private:
    void OnDoubleClick(wxGridEvent& event);
    void OnMenu(wxCommandEvent& event);

    advGrid* m_grid = nullptr;
    advToolBar* m_toolBar = nullptr;
};
