// The courses dashboard of the ski-school work: the centre pane
// "panel_cours_qrx" of the main window. Its grid shows one week of the
// lessons database, one row per course with its pupils per day and its
// total, under two custom label rows: the week text over the days, then the
// days' names with an image telling whether the whole column is taken.
//
// A click in a day cell takes or leaves that day of the course, a click in
// the Total cell the whole course, a click on a lower day label the whole
// column (the rules are myCoursQRX's). Selecting rows sends the timetables
// of their taken days to the pupils pane ("panel_eleve_qrx") of the same
// frame.
//
// From the pupils pane's list the page makes competitors
// (panelCoursQRXCompetition.cpp): into a new ski-school competition made
// from an item of the competitions tree or from the selected course, or into
// an existing competition. The work without window is myCoursQRX's
// (myCoursQRXTransfer.h); everything is written through the page's own copy
// of the competition database object.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "advBitmap.h"
#include "advGrid.h"
#include "advPanel.h"

class advContext;
class myBase;
class sqlDate;
class sqlTable;
class wxGridRangeSelectEvent;
class wxXmlNode;

class advGridCoursQRX : public advGrid
{
public:
    explicit advGridCoursQRX(const advContext& context);
    ~advGridCoursQRX() override;

    // Loads the week starting on `first` with the scenario text into the
    // grid; false (nothing changed) without lessons database.
    bool SetWeek(const sqlDate& first, const wxString& scenarios);
    // Recomputes the course mark of the row, then repaints the lower label
    // cells of the column and of Total, and the row.
    void UpdateTotalSelection(int col, int row);
    // Takes or leaves the cell's day (or course), as a click in it does.
    void ClickCell(int row, int col);
    // Sends the timetables of the selected rows to the pupils pane; they
    // are answered (also without pupils pane).
    std::vector<int32_t> SendSelection();

    sqlTable* GetCoursTable() const { return m_table.get(); }
    const wxString& GetWeekText() const { return m_week; }
    // The grid column of a table column, -1 when not shown.
    int GetColumnOf(const wxString& name);
    // Which image a data cell and a lower label cell carry: 1 "ok", 2 "ko",
    // 0 none.
    int GetCellImage(int row, int col);
    int GetLabelImage(int col);

    // The standard menu at once (nothing is offered to the page first).
    void PopupContextMenu() override;
    void OnColCustomClick(int labelRow, int col) override;
    void DrawColCustomCell(wxDC& dc, int labelRow, int col, const wxRect& rect) override;

private:
    void OnCellContext(wxGridEvent& event);
    void OnRangeSelect(wxGridRangeSelectEvent& event);
    void OnCellLeftClick(wxGridEvent& event);

    std::unique_ptr<sqlTable> m_table;
    advPanel* m_page = nullptr;
    wxString m_week;
    advBitmap m_ok;
    advBitmap m_ko;
};

class panelCoursQRX : public advPanel
{
public:
    static const char* const PANE; // "panel_cours_qrx"

    // Keeps a copy of the competition database object (none: no copy) and
    // lets the lessons database load its reference tables.
    panelCoursQRX(const advContext& context, myBase* base);
    ~panelCoursQRX() override;

    bool SetWeek(const sqlDate& first, const wxString& scenarios);
    advGridCoursQRX* GetGrid() const { return m_grid; }
    myBase* GetBase() const { return m_base.get(); }

    // ---- Competitions from the courses (panelCoursQRXCompetition.cpp) ----
    // A new ski-school competition from a node of the competitions tree
    // (its inherited "circuit" and "discipline", "F" without discipline),
    // for the day and start time the date dialog asks, then the pupils
    // transferred into it. The new code; -1 when nothing was created
    // (dialog cancelled, no node, the event refused).
    int CreateCompetition(wxXmlNode* node);
    // The pupils into the existing competition `code`; the transfer's
    // result.
    bool SetCodeEvenement(int code);
    // The pupils pane's list written as competitors of the competition of
    // the page's Evenement record. False with nothing written without
    // lessons database, week tables or pupils pane, or when a write failed
    // (rolled back; GetLastError says which pupil).
    bool TransfertEleves();
    const wxString& GetLastError() const { return m_lastError; }

    // A competition named after the first selected course for the day,
    // then the transfer. False (nothing written) without selected course,
    // when the event or its race could not be written, or when the
    // transfer failed.
    bool CreateCompetitionFromCours(const sqlDate& date);
    // The event and race of a course (date text "%4Y/%2M/%2D"), organiser
    // and resort from the school parameters; one transaction.
    bool CreateEvenementCours(const wxString& name, const wxString& date, const wxString& specialty,
                              const wxString& label);
    bool CheckDisciplineQRX(const wxString& code, const wxString& label);

    // The lessons look-ups of the application's lessons database
    // (myCoursQRX's rules).
    static wxString GetNomMoniteur(const wxString& code);
    static wxString GetSexeFromTitre(const wxString& title);
    static int GetValeurNiveauEns(const wxString& level);
    static bool FindEleve(const wxString& code, sqlTable* week);
    static bool FindMembreBrisalp(const wxString& code, sqlTable* members);

private:
    // The transfer's failure in an error box.
    void ShowTransferError() const;

    std::unique_ptr<myBase> m_base;
    wxString m_lastError;
    advGridCoursQRX* m_grid = nullptr;
};
