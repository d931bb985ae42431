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

private:
    std::unique_ptr<myBase> m_base;
    advGridCoursQRX* m_grid = nullptr;
};
