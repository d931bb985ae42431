#include "chronoHotRows.h"

#include <algorithm>
#include <iterator>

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
    EndAll();
}

bool chronoHotRows::Mark(sqlRow* row)
{
    sqlTable* table = m_view.GetHotTable();
    if (!row || !table)
        return false;
    const int index = table->GetRowIndex(row);
    if (index < 0)
        return false;
    m_retired.clear();
    row->SetState(kStateHot);
    row->SetStepCounter(-1);
    auto fade = Find(row);
    if (fade == m_fades.end())
    {
        Fade added;
        added.row = row;
        added.timer = chronoTicker::Get().MakeTimer([this, row] { Tick(row); });
        m_fades.push_back(std::move(added));
        fade = std::prev(m_fades.end());
    }
    fade->rowId = row->GetId();
    fade->place = index;
    fade->timer->Start(kHoldMs, true);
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
    int ended = 0;
    for (auto fade = m_fades.begin(); fade != m_fades.end();)
    {
        int gridRow = -1;
        if (Locate(*fade, table, source, gridRow))
        {
            ++fade;
            continue;
        }
        fade->timer->Stop();
        m_retired.push_back(std::move(fade->timer));
        fade = m_fades.erase(fade);
        ++ended;
    }
    return ended;
}

void chronoHotRows::EndAll()
{
    for (Fade& fade : m_fades)
    {
        fade.timer->Stop();
        m_retired.push_back(std::move(fade.timer));
    }
    m_fades.clear();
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
    return source != table ? FindRow(source, fade.row, fade.rowId, sourceIndex) : nullptr;
}

void chronoHotRows::End(std::vector<Fade>::iterator fade)
{
    fade->timer->Stop();
    m_retired.push_back(std::move(fade->timer));
    m_fades.erase(fade);
}

void chronoHotRows::Tick(const sqlRow* key)
{
    m_retired.clear();
    auto fade = Find(key);
    if (fade == m_fades.end())
        return;
    int gridRow = -1;
    sqlRow* row = Locate(*fade, gridRow);
    if (!row)
    {
        End(fade);
        return;
    }
    const int step = row->GetStepCounter();
    row->SetStepCounter(step + 1);
    if (step < 0)
        fade->timer->Start(m_stepInterval, false);
    if (step + 1 >= m_stepCount)
    {
        row->SetState(kStateNormal);
        End(fade);
    }
    if (gridRow < 0)
        return;
    m_view.RedrawHotLabel(gridRow);
    if (row->GetState() != kStateHot)
        m_view.RefreshHotRow(gridRow);
}
