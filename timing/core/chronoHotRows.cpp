/*
 * Runs the highlight of marked rows from a list of fades and a single timer. Mark adds or restarts
 * an entry, Schedule sets the timer for the earliest due time, and Tick steps what is due and
 * schedules again until the list is empty. A step first passes through Locate, which turns the
 * stored address and id back into a live row. Code that removes entries or changes a due time has
 * to end in Schedule or stop the timer.
 */
#include "chronoHotRows.h"

#include <algorithm>

#include "advTools.h"
#include "sqlRow.h"
#include "sqlTable.h"

namespace
{
// The row of `table` at `address` when it is still the row of that id;
// `place` (where it was last found, -1 unknown) is looked at first.
sqlRow* FindRow(const sqlTable* table, const sqlRow* address, int rowId, int& index, int place = -1)
{
    index = table ? table->FindRowAt(address, rowId, place) : -1;
    return index >= 0 ? table->GetRow(index) : nullptr;
}
} // namespace

chronoHotRows::~chronoHotRows()
{
    // The timer's callback holds `this`, so it is stopped before the members go.
    EndAll();
}

bool chronoHotRows::Mark(sqlRow* row)
{
    sqlTable* table = m_view.GetHotTable();
    if (!row || !table)
        return false;
    // Only the grid's own table is asked, so a row that is filtered out of view is refused before
    // anything is written to it.
    const int index = table->GetRowIndex(row);
    if (index < 0)
        return false;
    row->SetState(kStateHot);
    row->SetStepCounter(-1);
    auto fade = Find(row);
    if (fade == m_fades.end())
        fade = m_fades.insert(m_fades.end(), Fade{row});
    // Written on a restart too: a new row may have taken the address of a removed one, and the old
    // id would then no longer match.
    fade->rowId = row->GetId();
    fade->place = index;
    if (!m_timer)
        m_timer = chronoTicker::Get().MakeTimer([this] { Tick(); });
    // Marked at 5000, a row takes its first step at 6000.
    fade->due = chronoTicker::Get().Now() + kHoldMs;
    Schedule();
    m_view.RedrawHotLabel(index);
    return true;
}

bool chronoHotRows::IsFading(const sqlRow* row) const
{
    return std::any_of(m_fades.begin(), m_fades.end(), [row](const Fade& fade) { return fade.row == row; });
}

int chronoHotRows::EndGone()
{
    // Every fade is looked for in the same tables: they are asked for once.
    const sqlTable* table = m_view.GetHotTable();
    const sqlTable* source = m_view.GetHotSourceTable();
    const size_t before = m_fades.size();
    // A row found only in the source table keeps its fade, as it may come back into view.
    std::erase_if(m_fades, [&](const Fade& fade) {
        int gridRow = -1;
        return Locate(fade, table, source, gridRow) == nullptr;
    });
    const int ended = static_cast<int>(before - m_fades.size());
    if (ended > 0)
        Schedule();
    return ended;
}

void chronoHotRows::EndAll()
{
    // The rows keep their hot state and step counter.
    m_fades.clear();
    if (m_timer)
        m_timer->Stop();
}

chronoHotRows::Colours chronoHotRows::LabelColours(int step, int steps, const Colours& label)
{
    if (step < 0)
        return {kHotBackground, kHotBackground, kHotText};
    return {advTools::BlendRGB(kHotBackground, label.start, step, steps),
            advTools::BlendRGB(kHotBackground, label.end, step, steps),
            advTools::BlendRGB(kHotText, label.text, step, steps)};
}

std::vector<chronoHotRows::Fade>::iterator chronoHotRows::Find(const sqlRow* key)
{
    return std::find_if(m_fades.begin(), m_fades.end(), [key](const Fade& fade) { return fade.row == key; });
}

sqlRow* chronoHotRows::Locate(const Fade& fade, int& gridRow) const
{
    return Locate(fade, m_view.GetHotTable(), m_view.GetHotSourceTable(), gridRow);
}

sqlRow* chronoHotRows::Locate(const Fade& fade, const sqlTable* table, const sqlTable* source, int& gridRow) const
{
    if (sqlRow* row = FindRow(table, fade.row, fade.rowId, gridRow, fade.place))
    {
        fade.place = gridRow;
        return row;
    }
    int sourceIndex = -1;
    // The remembered place is an index in the grid's table, so it is no hint here. The first
    // search has already left `gridRow` at -1.
    return source != table ? FindRow(source, fade.row, fade.rowId, sourceIndex) : nullptr;
}

void chronoHotRows::Schedule()
{
    if (!m_timer)
        return;
    if (m_fades.empty())
    {
        m_timer->Stop();
        return;
    }
    const int64_t first = std::min_element(m_fades.begin(), m_fades.end(), [](const Fade& a, const Fade& b) {
                              return a.due < b.due;
                          })->due;
    // Set already for that step: a new mark falls due after the others.
    if (first == m_scheduled && m_timer->IsRunning())
        return;
    m_scheduled = first;
    const int64_t wait = first - chronoTicker::Get().Now();
    // An overdue step gives a wait of zero or less, which is raised to 1 ms.
    m_timer->Start(static_cast<int>(std::clamp<int64_t>(wait, 1, kHoldMs)), true);
}

void chronoHotRows::Tick()
{
    const int64_t now = chronoTicker::Get().Now();
    // Erasing moves the next fade to index `i`, so `i` advances only past a fade that is kept.
    for (size_t i = 0; i < m_fades.size();)
    {
        if (m_fades[i].due > now || Step(m_fades[i], now))
            ++i;
        else
            m_fades.erase(m_fades.begin() + static_cast<std::ptrdiff_t>(i));
    }
    Schedule();
}

bool chronoHotRows::Step(Fade& fade, int64_t now)
{
    int gridRow = -1;
    sqlRow* row = Locate(fade, gridRow);
    if (!row)
        return false;
    const int step = row->GetStepCounter();
    row->SetStepCounter(step + 1);
    // A late tick puts the next step a whole interval after it, as a
    // repeating timer of the window library does.
    fade.due = now + m_stepInterval;
    // The counter goes from -1 to 0 on the first tick and from 9 to 10 on the eleventh, which ends
    // the fade: 6000 to 7000 in the example of Mark, if no tick is late.
    const bool ended = step + 1 >= m_stepCount;
    if (ended)
        row->SetState(kStateNormal);
    if (gridRow >= 0)
    {
        m_view.RedrawHotLabel(gridRow);
        if (row->GetState() != kStateHot)
            m_view.RefreshHotRow(gridRow);
    }
    return !ended;
}
