// The pages of the competitor window: the list page with its registration
// grid (columns per activity and database, layout saved per activity, only
// the bib editable and only in bib mode, a typed bib marking its row with
// state 3, bit 4 of the registration state toggled by a click), the address
// page, and the identity, information and tools pages, which hold the
// controls the window reads (their own commands come with their pages'
// work). The rules are myConcurrentRules'; the pages bind events and draw.
//
// Main thread only.
#pragma once

#include "advGrid.h"
#include "advPanel.h"

#include "myConcurrentChecks.h"

class advContext;
class myBase;
class panelConcurrentGrid;
class wxGridEvent;
class wxGridRangeSelectEvent;
class wxKeyEvent;

class advGridConcurrent : public advGrid
{
public:
    // The record's parent is the list page.
    explicit advGridConcurrent(const advContext& context);
    ~advGridConcurrent() override;

    panelConcurrentGrid* GetPage() const { return m_page; }
    // Whether the cell of the shown table may be edited now: the bib, in bib
    // mode only.
    bool CanEdit(int row, int col);
    // Toggles bit 4 of the row's registration state, in memory and in the
    // database; false when the row or the column is missing or the write
    // fails (memory unchanged then).
    bool ToggleEtatInscription(int row);
    // A cell of the shown table changed: a row in state 0 goes to state 3.
    void MarkChanged(int row);
    // The list's entries (reload, here; the journals, which travel up to
    // the window), a separator, then the grid's own items.
    void AppendContextMenu(wxMenu* menu) override;

private:
    void OnSelectCell(wxGridEvent& event);
    void OnRangeSelect(wxGridRangeSelectEvent& event);
    void OnCellChanged(wxGridEvent& event);
    void OnCellLeftClick(wxGridEvent& event);
    void OnEditorShown(wxGridEvent& event);

    panelConcurrentGrid* m_page = nullptr;
};

class panelConcurrentGrid : public advPanel
{
public:
    explicit panelConcurrentGrid(const advContext& context);

    advGridConcurrent* GetGrid() const { return m_grid; }
    int GetSelectedRow() const { return m_selected; }
    // The competition database object of the page's window; null when none.
    myBase* GetBase() const;
    // True while the window's bib tool bar is shown.
    bool IsModeDossard() const;

    // Remembers the row of the shown table; a valid row becomes the record
    // of Resultat, -1 empties it; then the banner and the tools follow.
    void SelectRow(int row);
    // Reads the event's competitors again, narrows them to what the web user
    // may see, keeps the sort and selects the same competitor again.
    void ReloadConcurrents();
    // Empties the edited competitor and the selection.
    void ResetConcurrent();
    // Row labels by mode: a second, state column (32 pixels) in bib mode.
    void UpdateRowLabels();
    // The banner's text: totals, selection, filter and, in bib mode, the
    // bibs given.
    void UpdateBanner();
    wxString BannerText() const;
    // The main tools enabled by the current competitor and the database.
    void UpdateToolBar();
    // ---- Adding the edited competitor (the rules: myConcurrentChecks) ----
    // The window's checks page: its base, whether that is the local
    // database, the current profile, the message pane, the race-ticket
    // switch and the focus of the identity and address pages.
    myConcurrentChecks::Page ChecksPage();
    // Adds the edited competitor (nothing while a competitor is selected):
    // checks, creation and registration, journal; the new row then current.
    bool AddConcurrent();
    bool CreateCodeConcurrent();
    bool CreateBrisalpMember();
    // Journals an action on the competitor window holding `window`, in
    // `base` (null: the window's).
    static bool AddJournal(wxWindow* window, const wxString& code, const wxString& identity, int action,
                           myBase* base = nullptr);
    // Focus on a control of the identity or address page.
    void SetFocusIdentite(const wxString& name);
    void SetFocusAdresse(const wxString& name);

    // The number of rows the filter left (-1: no filter).
    int GetFilterCount() const { return m_filterCount; }
    void SetFilterCount(int count) { m_filterCount = count; }

private:
    advGridConcurrent* m_grid = nullptr;
    int m_selected = -1;
    int m_filterCount = -1;
};

class panelConcurrentAdresse : public advPanel
{
public:
    explicit panelConcurrentAdresse(const advContext& context);
};

// The identity page: the origin of the runner search and the identity
// fields the search criteria are read from.
class panelConcurrentIdentite : public advPanel
{
public:
    explicit panelConcurrentIdentite(const advContext& context);
    // The height of the laid-out template (all its rows).
    int GetTemplateHeight();
};

class panelConcurrentInformation : public advPanel
{
public:
    explicit panelConcurrentInformation(const advContext& context);
};

class panelConcurrentOutils : public advPanel
{
public:
    explicit panelConcurrentOutils(const advContext& context);
    // The page's own function keys; none handled here yet (a key with Ctrl
    // or Alt never is).
    bool ProcessKey(wxKeyEvent& event);
};
