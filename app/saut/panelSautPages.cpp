/*
 * Fills and keeps up to date two grids of jumpers, the start list and the ranking, from tables
 * requested over the window's bus. A page copies the table out of the reply, sorts its copy and
 * gives it to its grid; later notifications refill that same copy, sort it again and refresh the
 * grid. In the start list, a user's selection, a stored jump and a run reset lead to the same
 * announcement of a bib, while m_moving keeps the page's own cursor moves from being taken for
 * selections.
 */
#include "panelSautPages.h"

#include <algorithm>

#include <wx/grid.h>

#include "advApp.h"
#include "advAppFrame.h"
#include "advContext.h"
#include "advGrid.h"
#include "advGridTableBase.h"
#include "advNotificationServer.h"
#include "advTools.h"
#include "luaTable.h"
#include "mySautRun.h"
#include "sqlTable.h"

namespace
{
// The table of a reply when it holds one: a copy with its rows (the reply
// owns its own).
std::unique_ptr<sqlTable> SautReplyTable(luaTable& reply)
{
    // Gives null when the reply holds no "ranking" table; the constructors test for this and then
    // leave the grid without a table.
    sqlTable* table = reply.GetSqlTable("ranking");
    return std::unique_ptr<sqlTable>(table ? new sqlTable(*table, true, true, true, true) : nullptr);
}

// The rows of `from` (a reply's table, read while the reply lives) copied
// into `into` in place of its own.
void SautReplaceRows(sqlTable& into, const sqlTable& from)
{
    // The rows are swapped inside the existing object because the grid's table was built on its
    // address; a new sqlTable would leave the grid reading the old one. Sorting and refreshing the
    // grid are left to the caller.
    into.RemoveAllRows();
    for (int r = 0; r < from.GetNbRows(); ++r)
        into.AddRowCopy(from.GetRow(r));
}

// The grid gets the raw pointer while the page's m_table keeps ownership, so the page must not
// replace or reset m_table once this has run.
void SautInstallTable(advGrid* grid, sqlTable* table, const wxString& columns)
{
    grid->SetGridTable(new advGridTableBase(advContext().SetSqlTable(table).SetVisibleColumns(columns)), true,
                       wxGrid::wxGridSelectRows);
    grid->EnableEditing(false);
    grid->SetSelectionMode(wxGrid::wxGridSelectRows);
}

// A drawn cell dressed as the page's rule says.
void SautDressCell(wxGridEvent& event, advGrid* grid, const sqlTable* table,
                   mySautPages::CellLook (*lookOf)(const wxString&))
{
    auto* cell = dynamic_cast<advGridCellContext*>(event.GetClientObject());
    const int row = event.GetRow();
    // The row is checked against the table as well, since the grid may still count rows that a
    // refill has just removed.
    if (!cell || !grid || !table || row < 0 || row >= table->GetNbRows())
        return;
    const wxString column = grid->GetColName(event.GetCol());
    const mySautPages::CellLook look = lookOf(column);
    // A null distance skips the formatting, so a jumper without a length does not show a number.
    if (look.distance && !table->IsCellNullByName(column, row))
        cell->text = mySautPages::DistanceText(table->GetCellByName(column, row));
    if (!look.bold && look.scale == 1.0)
        return;
    // Bold and scaling need a valid font to start from, so a cell without one first takes the
    // grid's default.
    if (!cell->font.IsOk())
        cell->font = grid->GetDefaultCellFont();
    if (look.bold)
        cell->font.MakeBold();
    if (look.scale != 1.0)
        cell->font = cell->font.Scaled(static_cast<float>(look.scale));
}
} // namespace

bool sautPages::RelayFlag()
{
    // Without an application object there is no other workstation to follow, so the answer is
    // true.
    advApp* app = advApp::GetApp();
    return !app || app->GetNotificationRelay().GetNotificationClient() == nullptr;
}

// ================================================================ start order

panelSautRangDepart::panelSautRangDepart(const advContext& context) : advPanel(context)
{
    // Read once here: a change of the relay client later on does not alter what this page sends.
    m_relay = sautPages::RelayFlag();
    LoadTemplate("./res/res.xml", "root/panel", "name", "saut_rang_depart");
    m_grid = GetTemplateObject<advGrid>("grid");
    m_bus = advAppFrame::FindNotificationServer(this);
    // Without a bus the page stays empty and binds no handlers.
    if (!m_bus)
        return;
    {
        luaTable payload, reply;
        if (m_bus->SendNotify("<race_load>", &payload, &reply, false) > 0)
        {
            // The race table is only checked for a row; nothing from it is kept by the page.
            luaTable tables = reply.GetTablePinned("tables", false);
            sqlTable* races = tables.GetSqlTable("Epreuve");
            advTools::Assert(races != nullptr && races->GetNbRows() > 0);
        }
    }
    if (m_grid)
    {
        luaTable reply;
        // The copy is taken only when a handler answered, and it must be a copy because the reply
        // dies at the end of this block while the grid goes on using the rows.
        if (m_bus->SendNotify("<ranking_load>", nullptr, &reply, m_relay) > 0 && (m_table = SautReplyTable(reply)))
        {
            m_run = reply.GetInt("Code_manche", 1);
            m_table->OrderBy(mySautPages::StartRankColumn(m_run));
            m_moving = true;
            SautInstallTable(m_grid, m_table.get(), mySautPages::StartOrderColumns(m_run));
            m_moving = false;
            // Bound after the table is installed, so the grid's first cursor placement announces
            // no jumper.
            m_grid->Bind(wxEVT_GRID_SELECT_CELL, &panelSautRangDepart::OnSelectCell, this);
            m_grid->Bind(GRID_CELL_CONTEXT, &panelSautRangDepart::OnCellContext, this);
        }
    }
    // Bound even when no table came back; the handlers then stop at their assertion.
    m_bus->BindNotify("<bib_save>", this, &panelSautRangDepart::OnBibSave);
    m_bus->BindNotify("<run_erase>", this, &panelSautRangDepart::OnRunErase);
}

panelSautRangDepart::~panelSautRangDepart()
{
    // The bus goes before the pages when the whole window closes.
    if (advNotificationServer* bus = advAppFrame::FindNotificationServer(this))
        bus->UnbindObject(this);
}

void panelSautRangDepart::AnnounceRow(int row)
{
    if (!m_bus || !m_table || row < 0 || row >= m_table->GetNbRows())
        return;
    luaTable payload;
    payload.SetString("bib", m_table->GetCellByName("Dossard", row));
    m_bus->SendNotify("<bib_next>", &payload, nullptr, m_relay);
}

void panelSautRangDepart::ShowRows()
{
    if (!m_grid)
        return;
    // The previous value is put back rather than false, so a call made while the guard is already
    // up does not lower it too early.
    const bool moving = m_moving;
    m_moving = true;
    m_grid->Synchronize();
    m_grid->ForceRefreshAll();
    m_moving = moving;
}

void panelSautRangDepart::MoveTo(int row)
{
    if (!m_grid || row < 0 || row >= m_grid->GetNumberRows())
        return;
    const bool moving = m_moving;
    m_moving = true;
    // The cursor column is -1 while the grid has no cursor, hence the floor of 0.
    m_grid->SetGridCursor(row, std::max(0, m_grid->GetGridCursorCol()));
    m_grid->SelectRow(row);
    m_grid->MakeCellVisible(row, 0);
    m_moving = moving;
}

void panelSautRangDepart::OnSelectCell(wxGridEvent& event)
{
    // Skipping lets wxGrid carry out the selection itself, also when the move came from the page.
    event.Skip();
    if (m_moving)
        return;
    m_current = event.GetRow();
    AnnounceRow(m_current);
}

bool panelSautRangDepart::OnBibSave(const wxString& key, luaTable* payload, luaTable*)
{
    if (!advTools::Assert(m_bus != nullptr && m_grid != nullptr && m_table != nullptr && payload != nullptr &&
                          key == "<bib_save>"))
        return false;
    // The window has stored the jump and rebuilt its table.
    luaTable reply;
    // If nobody answers, the old rows stay and the page still moves on to the next jumper.
    if (m_bus->SendNotify("<ranking_load>", nullptr, &reply, false) > 0)
        if (const sqlTable* rows = reply.GetSqlTable("ranking"))
        {
            SautReplaceRows(*m_table, *rows);
            m_table->OrderBy(mySautPages::StartRankColumn(m_run));
        }
    // With 50 rows, a save on row 12 goes to row 13; on the last row, min(50, 49) stays on 49 and
    // that jumper is announced again. An empty table gives -1, which the branch below turns back
    // into 0.
    m_current = std::min(m_current + 1, m_table->GetNbRows() - 1);
    ShowRows();
    if (m_current >= 0 && m_current < m_table->GetNbRows())
    {
        MoveTo(m_current);
        AnnounceRow(m_current);
    }
    else
        m_current = 0;
    return true;
}

bool panelSautRangDepart::OnRunErase(const wxString& key, luaTable*, luaTable*)
{
    if (!advTools::Assert(m_grid != nullptr && m_table != nullptr && m_bus != nullptr && !key.empty()))
        return false;
    luaTable reply;
    const sqlTable* rows = nullptr;
    // Unlike after a save, a missing answer ends here, before the rows or the current position are
    // touched.
    if (m_bus->SendNotify("<ranking_load>", nullptr, &reply, false) <= 0 || !(rows = reply.GetSqlTable("ranking")))
        return advTools::Assert(false);
    // The start ranks as the window numbered them (choice and limitation
    // kept): page and window show one order.
    SautReplaceRows(*m_table, *rows);
    m_table->OrderBy(mySautPages::StartRankColumn(m_run));
    ShowRows();
    m_current = 0;
    if (m_table->GetNbRows() > 0)
    {
        MoveTo(0);
        AnnounceRow(0);
    }
    return true;
}

void panelSautRangDepart::OnCellContext(wxGridEvent& event)
{
    SautDressCell(event, m_grid, m_table.get(), &mySautPages::StartOrderLook);
}

// ================================================================ ranking

panelSautClassement::panelSautClassement(const advContext& context) : advPanel(context)
{
    m_relay = sautPages::RelayFlag();
    LoadTemplate("./res/res.xml", "root/panel", "name", "saut_classement");
    m_grid = GetTemplateObject<advGrid>("grid");
    m_bus = advAppFrame::FindNotificationServer(this);
    if (!m_bus)
        return;
    if (m_grid)
    {
        luaTable reply;
        if (m_bus->SendNotify("<ranking_load>", nullptr, &reply, m_relay) > 0 && (m_table = SautReplyTable(reply)))
        {
            m_run = reply.GetInt("Code_manche", 1);
            m_table->OrderBy(mySautPages::RankingOrder(m_run));
            SautInstallTable(m_grid, m_table.get(), mySautPages::RankingColumns(m_run));
            m_grid->Bind(GRID_CELL_CONTEXT, &panelSautClassement::OnCellContext, this);
        }
    }
    m_bus->BindNotify("<bib_save>", this, &panelSautClassement::OnRankingChange);
    m_bus->BindNotify("<run_erase>", this, &panelSautClassement::OnRankingChange);
}

panelSautClassement::~panelSautClassement()
{
    // The bus goes before the pages when the whole window closes.
    if (advNotificationServer* bus = advAppFrame::FindNotificationServer(this))
        bus->UnbindObject(this);
}

bool panelSautClassement::OnRankingChange(const wxString& key, luaTable* payload, luaTable*)
{
    // With nothing to refresh, the notification still counts as handled if it has a payload and a
    // key.
    if (!m_grid || !m_table || !m_bus)
        return payload && !key.empty();
    if (!advTools::Assert(payload != nullptr))
        return false;
    // A copy: the relay names its key in what it sends.
    luaTable request, reply;
    request.CopyFrom(*payload, 1);
    request.SetNil("key");
    if (m_bus->SendNotify("<ranking_load>", &request, &reply, m_relay) > 0)
        if (const sqlTable* rows = reply.GetSqlTable("ranking"))
        {
            SautReplaceRows(*m_table, *rows);
            // The sort follows the run named in the reply, with m_run as fallback; the visible
            // columns remain those chosen at creation.
            m_table->OrderBy(mySautPages::RankingOrder(reply.GetInt("Code_manche", m_run)));
            m_grid->Synchronize();
            m_grid->ForceRefreshAll();
        }
    // The result reflects the key alone: an unanswered request leaves the old rows and still
    // returns true.
    return !key.empty();
}

void panelSautClassement::OnCellContext(wxGridEvent& event)
{
    SautDressCell(event, m_grid, m_table.get(), &mySautPages::RankingLook);
}
