// The hot rows of a timing grid: a row a pane has just added or changed is
// marked hot and its row label shows black with yellow text for one second,
// then fades back to the label colours in ten steps of 100 ms; after that the
// row is normal again. The state lives in the row itself (row state 5 while
// hot, the row's step counter as the fade step: -1 from the mark to the first
// tick, then 0 .. 9); this unit keeps one fade per row, when its next step
// falls due, and the colours of each step. One timer (from chronoTicker)
// serves every fade of the grid: it is set for the step due first, and each
// of its ticks steps the fades then due. The grid that shows the rows
// answers where a row is and repaints.
//
// Rows are owned by the pane's table, which reloads at will: a fade refers to
// its row by address and id and never reads it before finding it again in the
// grid's tables. A fade whose row left them ends without touching the row;
// so do all fades when the grid is destroyed. Marking a hot row again
// restarts its fade.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "chronoTicker.h"

class sqlRow;
class sqlTable;

// What the fade asks of the grid showing the rows.
class chronoHotRowsView
{
public:
    virtual ~chronoHotRowsView() = default;
    // The table whose rows are the grid's rows; null without one.
    virtual sqlTable* GetHotTable() const = 0;
    // The table those rows were filtered from (the same when unfiltered).
    virtual sqlTable* GetHotSourceTable() const { return GetHotTable(); }
    // Repaints the hot label of grid row `row` now.
    virtual void RedrawHotLabel(int row) = 0;
    // Repaints the whole grid row now.
    virtual void RefreshHotRow(int row) = 0;
};

class chronoHotRows
{
public:
    static constexpr int kStateHot = 5;
    static constexpr int kStateNormal = 0;
    static constexpr int kHoldMs = 1000;
    static constexpr int kStepMs = 100;
    static constexpr int kStepCount = 10;
    // The full highlight.
    static constexpr uint32_t kHotBackground = 0x000000;
    static constexpr uint32_t kHotText = 0xFFFF00;

    // The colours of a hot label, 0xRRGGBB.
    struct Colours
    {
        uint32_t start = 0;
        uint32_t end = 0;
        uint32_t text = 0;
        bool operator==(const Colours&) const = default;
    };

    explicit chronoHotRows(chronoHotRowsView& view) : m_view(view) {}
    // Stops and frees the timer; touches no row.
    ~chronoHotRows();
    chronoHotRows(const chronoHotRows&) = delete;
    chronoHotRows& operator=(const chronoHotRows&) = delete;

    // Marks a row of the grid's table hot (state 5, step -1) and starts its
    // fade, or restarts it when it is already hot. False (nothing done) for a
    // null row, a grid without table or a row not in the grid's table.
    bool Mark(sqlRow* row);
    // Running fades.
    int Count() const { return static_cast<int>(m_fades.size()); }
    bool IsFading(const sqlRow* row) const;
    // Ends the fades whose rows are in neither of the grid's tables any more
    // (the table was replaced or the rows removed); the number ended.
    int EndGone();
    // Ends every fade, touching no row.
    void EndAll();

    int GetStepInterval() const { return m_stepInterval; }
    int GetStepCount() const { return m_stepCount; }

    // The label colours at a fade step: the full highlight before the fade
    // (step < 0), else each colour blended from the highlight towards the
    // label style's by step / steps.
    static Colours LabelColours(int step, int steps, const Colours& label);

private:
    struct Fade
    {
        const sqlRow* row = nullptr; // an address, read only once found in the grid's tables
        int rowId = 0;
        // Where the row was last found in the grid's table, looked at first
        // (rows added one at a time move it by one at most); -1 unknown.
        mutable int place = -1;
        // When the next step falls due, on the ticker's clock.
        int64_t due = 0;
    };

    // The timer's tick: every fade due steps, in the order they were made.
    void Tick();
    // One step of a fade; false when it ended (its row is normal or gone).
    bool Step(Fade& fade, int64_t now);
    // The timer set for the first step due, stopped without fade.
    void Schedule();
    // The live row of a fade and its grid row (-1 when filtered out of view);
    // null when it is in neither table.
    sqlRow* Locate(const Fade& fade, int& gridRow) const;
    // The same in the grid's table and its source, asked for by the caller.
    sqlRow* Locate(const Fade& fade, const sqlTable* table, const sqlTable* source, int& gridRow) const;
    std::vector<Fade>::iterator Find(const sqlRow* key);

    chronoHotRowsView& m_view;
    int m_stepInterval = kStepMs;
    int m_stepCount = kStepCount;
    std::vector<Fade> m_fades;
    // Made at the first mark; set for the step due at `m_scheduled`.
    std::unique_ptr<chronoTimer> m_timer;
    int64_t m_scheduled = -1;
};
