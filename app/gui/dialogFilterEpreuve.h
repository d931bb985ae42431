// The race filter dialog, "Filtrage des Epreuves", opened by a report's
// filter step when its base holds two or more races. It lists the races of
// the base ("Epreuve") and closes with a result in three ways: "Scratch"
// (every race, nothing changed), "Sélection" (only the selected races; the
// ranking table "body" keeps their competitors, ranked again) and
// "Filtrage" (the competitor filter dialog over "body", ranks computed again
// when the caller asks, its title taken). "Annuler" and Escape close it
// without a result.
//
// Main thread only.
#pragma once

#include "advDialog.h"

class advContext;
class advGrid;
class advToolBar;
class luaTable;
class myBase;
class wxCommandEvent;
class wxGridRangeSelectEvent;

class dialogFilterEpreuve : public advDialog
{
public:
    enum
    {
        ID_SELECTION = 5051,
        ID_FILTRAGE = 5052
    };

    // The context gives the parent; the base (not owned) is the report's.
    dialogFilterEpreuve(const advContext& context, myBase* base, bool recompute);
    ~dialogFilterEpreuve() override;

    // The title of a validated "Filtrage" (empty otherwise). The callers'
    // name for the result; the caption stays wxTopLevelWindow::GetTitle.
    wxString GetTitle() const override { return m_title; }
    advGrid* GetGrid() const { return m_grid; }
    advToolBar* GetToolBar() const { return m_toolBar; }

    // A report's filter step, for a report whose "filter" is "before"
    // (`recompute` set) or "after": with at most one race in the base, the
    // competitor filter dialog over "body" (flags 1; ranks computed again
    // after a filter when `recompute`), otherwise this dialog. The parent is
    // the window under "parent" in the report's parameters, else the most
    // recent frame. On cancel the base is deleted (and set null) and the
    // answer is false; on validation "title_filter" (and, after this dialog
    // when one race is left, "code_epreuve") go into the parameters.
    static bool ApplyReportFilter(luaTable& params, myBase*& base, bool recompute);

private:
    void OnScratch(wxCommandEvent& event);
    void OnSelection(wxCommandEvent& event);
    void OnFilterConcurrents(wxCommandEvent& event);
    void OnGridRangeSelect(wxGridRangeSelectEvent& event);
    void UpdateSelectionTool();

    myBase* m_base = nullptr;
    bool m_recompute = false;
    wxString m_title;
    advGrid* m_grid = nullptr;
    advToolBar* m_toolBar = nullptr;
};
