// The start-order pane (chronoPanelOrder.h).
#include <wx/utils.h>

#include "advGrid.h"
#include "advNotificationServer.h"
#include "advTools.h"
#include "chronoAuiFrame.h"
#include "chronoNotify.h"
#include "chronoPanelOrder.h"
#include "luaTable.h"

namespace OP = chronoOrderPaneRules;
using N = chronoNotify;

wxIMPLEMENT_DYNAMIC_CLASS(chronoPanelStart, chronoPanelOrder);

namespace
{
// Converted explicitly from UTF-8 so that the accent does not depend on the locale. The pane
// caption and the banner's count text both start from this string.
const wxString kStartCaption{wxString::FromUTF8("Départ")};
}

chronoPanelStart::chronoPanelStart(const advContext& context)
{
    Build(context, [this] { return new chronoGridStart(this); }, kStartCaption, 0x00C000, 0x008000, 0xFFFFFF);
    if (advNotificationServer* bus = Bus())
    {
        bus->BindNotify(N::RUN_ERASE, this, &chronoPanelStart::OnRunErase);
        bus->BindNotify(N::BIB_INSERT, this, &chronoPanelStart::OnBibInsert);
        bus->BindNotify(N::BIB_DELETE, this, &chronoPanelStart::OnBibDelete);
        bus->BindNotify(N::BIB_NEXT, this, &chronoPanelStart::OnBibNext);
        bus->BindNotify(N::PASSAGE_ADD, this, &chronoPanelStart::OnPassageAdd);
    }
    // Comes after the bindings; if it fails, m_table stays null and the methods below treat every
    // bib as not listed.
    Reload();
}

// Rebuilds the list from a fresh answer. A failed request returns before m_order or the table is
// touched, so the old list stays.
bool chronoPanelStart::Reload()
{
    wxBusyCursor busy;
    luaTable reply;
    // The pointer leads into the reply, so both are used only within this method; the pane's own
    // table is built from it below.
    sqlTable* ranking = LoadRanking(OP::kStartFilter, reply);
    if (!ranking)
        return false;
    auto table = std::make_unique<sqlTable>(*ranking, true, true, true, true);
    table->SetVisibleColumns(OP::StartColumns(reply.GetString("columns_start"), reply.GetString("columns_std")));
    // Overwritten by each load, unlike in the ranking pane, and used again by AddBib to place a
    // returning competitor.
    m_order = reply.GetString("order_start");
    if (!m_order.empty())
        table->OrderBy(m_order);
    InstallTable(std::move(table), OP::GridKey("chronoPanelStart", reply.GetString("key_context"), IsTraining()),
                 wxGrid::wxGridSelectCells);
    ShowAllRows();
    // Set after InstallTable, which was given cell selection, so that whole rows are selected in
    // the end.
    m_grid->SetSelectionMode(wxGrid::wxGridSelectRows);
    return true;
}

// Puts a competitor back on the list. A bib already present is refused first, which spares the
// request and prevents a double row when the same deletion is announced twice.
bool chronoPanelStart::AddBib(const wxString& bib)
{
    if (!m_table || m_table->GetIndexRowByName(L"Dossard", bib) >= 0)
        return false;
    const chronoRecordPool::Lease leased(m_records);
    luaTable& reply = *leased;
    if (!LoadBib(bib, reply) || !reply.IsSqlTable("ranking"))
        return false;
    sqlTable* rows = reply.GetSqlTable("ranking");
    if (!rows)
        return false;
    m_table->AddRows(rows, true);
    // The new row stands last after AddRows; the order is passed along so that it can be shown at
    // its place in the start list.
    ShowAppendedRow(m_order);
    return true;
}

bool chronoPanelStart::RemoveBib(const wxString& bib)
{
    // Searches the column itself, as this pane sets up no row map. Without a table the index is
    // -1, the same as for an unknown bib.
    const int row = m_table ? m_table->GetIndexRowByName(L"Dossard", bib) : -1;
    if (row < 0)
        return false;
    m_table->RemoveRowAt(row);
    // Receives the index the row had before its removal, so it must follow RemoveRowAt with the
    // same value.
    ShowRemovedRow(row);
    return true;
}

// The number is that of the rows left in the table, so it falls as competitors leave the list.
void chronoPanelStart::ShowCount()
{
    if (m_table)
        SetBannerText(OP::CountText(kStartCaption, m_table->GetNbRows()));
}

bool chronoPanelStart::OnRunErase(const wxString& key, luaTable*, luaTable*)
{
    if (!CheckKey(key, N::RUN_ERASE))
        return false;
    Reload();
    return true;
}

bool chronoPanelStart::OnBibInsert(const wxString& key, luaTable* record, luaTable*)
{
    if (!CheckKey(key, N::BIB_INSERT) || !advTools::Assert(record != nullptr))
        return false;
    const wxString bib = N::ReadText(*record, "bib");
    const int32_t passage = N::ReadInt(*record, "passage", -2);
    // A finish removes the bib as well, which covers a competitor whose start was not recorded.
    // RemoveBib does nothing when the start has already removed him.
    if (!bib.empty() && (passage == N::PASSAGE_START || passage == N::PASSAGE_FINISH))
        RemoveBib(bib);
    return true;
}

bool chronoPanelStart::OnBibDelete(const wxString& key, luaTable* record, luaTable*)
{
    if (!CheckKey(key, N::BIB_DELETE) || !advTools::Assert(record != nullptr))
        return false;
    const wxString bib = N::ReadText(*record, "bib");
    // A deleted finish does not bring the bib back: he has still started.
    if (!bib.empty() && N::ReadInt(*record, "passage", -2) == N::PASSAGE_START)
        AddBib(bib);
    return true;
}

bool chronoPanelStart::OnBibNext(const wxString& key, luaTable* record, luaTable*)
{
    if (!CheckKey(key, N::BIB_NEXT) || !advTools::Assert(record != nullptr))
        return false;
    const wxString bib = N::ReadText(*record, "bib");
    // Only the next competitor at the start matters here; a next bib for another passage leaves
    // the selection alone.
    if (N::ReadInt(*record, "passage", -2) != N::PASSAGE_START || bib.empty() || !m_table)
        return true;
    const int row = m_table->GetIndexRowByName(L"Dossard", bib);
    if (row < 0)
        return true;
    m_grid->SelectRowOnce(row, false, false);
    m_grid->SetGridCursor(row, 0);
    // The cursor move can be refused, for instance by a handler's veto. The grid scrolls only if
    // the cursor really reached the row.
    if (m_grid->GetGridCursorRow() == row)
        m_grid->MakeCellVisible(row, 0);
    return true;
}

bool chronoPanelStart::OnPassageAdd(const wxString& key, luaTable* record, luaTable*)
{
    if (!CheckKey(key, N::PASSAGE_ADD) || !advTools::Assert(record != nullptr))
        return false;
    chronoAuiFrame* frame = chronoAuiFrame::FindChronoFrame(this);
    // In the other timing modes a passage alone does not take a bib off the list; there
    // OnBibInsert does it.
    if (!frame || frame->GetTimingMode() != chronoAuiFrame::MODE_NET_TIME)
        return true;
    const wxString bib = N::ReadText(*record, "bib");
    const int32_t passage = N::ReadInt(*record, "passage", -2);
    if (!bib.empty() && (passage == N::PASSAGE_START || passage == N::PASSAGE_FINISH))
        RemoveBib(bib);
    return true;
}

// The row number is ignored: the bib column is bold on each row and the other columns keep their
// font.
void chronoPanelStart::PrepareCell(advGridCellContext& context, int, const wxString& column)
{
    if (OP::IsBibColumn(column))
        context.font = m_grid->BoldOf(context.font);
}
