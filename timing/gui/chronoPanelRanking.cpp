/*
 * Shows the ranking rows of a run and keeps them current from notifications. The constructor
 * builds the grid, binds the handlers and then loads; Reload requests the whole table, installs it
 * and keeps the order, discipline and medals that the handlers use afterwards. A bib handler finds
 * its row through the "Dossard" map, writes into m_table, sorts where the sort keys may have
 * changed, and has the grid show the rows again. A row is held by pointer across a sort, because
 * its index may change. A failed first load leaves no table, so the row handlers test m_table
 * first.
 */
#include "chronoPanelRanking.h"

#include <wx/utils.h>
#include <wx/xml/xml.h>

#include "advAppServices.h"
#include "advContext.h"
#include "advNotificationServer.h"
#include "advTools.h"
#include "advXmlDocument.h"
#include "chronoAuiFrame.h"
#include "chronoNotify.h"
#include "luaTable.h"
#include "sqlChrono.h"

namespace OP = chronoOrderPaneRules;
using N = chronoNotify;

wxIMPLEMENT_DYNAMIC_CLASS(chronoGridRanking, chronoGridOrder);
wxIMPLEMENT_DYNAMIC_CLASS(chronoPanelRanking, chronoPanelOrder);

// =================================================================== grid

chronoGridRanking::chronoGridRanking(chronoPanelRanking* owner) : chronoGridOrder(owner, advGrid::LABEL_CUSTOM_ROW)
{
    Bind(wxEVT_GRID_EDITOR_SHOWN, &chronoGridRanking::OnEditorShown, this);
    Bind(wxEVT_GRID_CELL_CHANGED, &chronoGridRanking::OnCellChangedRanking, this);
}

// The veto stops every editor from opening, even when the constructor was given editing as true
// and passed it to EnableEditing.
void chronoGridRanking::OnEditorShown(wxGridEvent& event)
{
    event.Veto();
}

void chronoGridRanking::OnCellChangedRanking(wxGridEvent& /*event*/)
{
    // Handled here, not passed on; a change made while one is handled is ignored.
    if (m_changing)
        return;
    m_changing = true;
    m_changing = false;
}

// =================================================================== pane

chronoPanelRanking::chronoPanelRanking(const advContext& context, const wxString& order, bool ranking, bool follow,
                                       bool editing)
    : m_order(order), m_ranking(ranking), m_follow(follow)
{
    chronoGridRanking* grid = nullptr;
    // The factory also stores the new grid in the local variable, so that the constructor can
    // still reach it as a chronoGridRanking once Build has run.
    const auto make = [this, &grid] { return grid = new chronoGridRanking(this); };
    if (ranking)
        Build(context, make, context.GetLabel(), 0x0000FF, 0x000080, 0xFFFFFF);
    else
        Build(context, make, context.GetLabel(), 0xF2F200, 0xE0E000, 0x000000);
    grid->EnableEditing(editing);
    // Only a following pane reads the setting; others keep the member's initial 4. The cast drops
    // decimals, so a value of "2.7" gives 2 rows.
    if (m_follow)
        if (advXmlDocument* settings = advAppServices::Settings())
            if (wxXmlNode* node = settings->FindNode("main/offset_ranking"))
                m_offset = static_cast<int>(advTools::ToDouble(node->GetAttribute("value", "4"), 4.0));
    if (advNotificationServer* bus = Bus())
    {
        bus->BindNotify(N::NB_INTER, this, &chronoPanelRanking::OnNbInter);
        bus->BindNotify(N::RUN_ERASE, this, &chronoPanelRanking::OnRunErase);
        bus->BindNotify(N::PASSAGE_ADD, this, &chronoPanelRanking::OnPassageAdd);
        bus->BindNotify(N::BIB_NEXT, this, &chronoPanelRanking::OnBibNext);
        bus->BindNotify(N::BIB_TIME, this, &chronoPanelRanking::OnBibTime);
        bus->BindNotify(N::BIB_PENALTY, this, &chronoPanelRanking::OnBibPenalty);
        bus->BindNotify(N::BIB_NOTE, this, &chronoPanelRanking::OnBibNote);
        bus->BindNotify(N::FORERUNNER_BEST_BASE_TIME, this, &chronoPanelRanking::OnForerunnerBestBaseTime);
    }
    // The result is not tested: when the load fails the pane still exists, and a later NB_INTER or
    // RUN_ERASE tries again.
    Reload();
}

// Both failure returns come before any member is written, so a failed reload leaves the previous
// table, order and discipline in place.
bool chronoPanelRanking::Reload()
{
    wxBusyCursor busy;
    luaTable reply;
    chronoRankingLoad load;
    load.signature = advNotificationServer::MakeSignature(this);
    luaTable request;
    load.Write(request);
    if (!Request(N::RANKING_LOAD, request, reply))
        return false;
    sqlTable* ranking = reply.IsSqlTable("ranking") ? reply.GetSqlTable("ranking") : nullptr;
    if (!advTools::Assert(ranking != nullptr))
        return false;
    // The answer is a local that ends with this method, so the pane builds a table of its own from
    // it and hands that over to InstallTable.
    auto table = std::make_unique<sqlTable>(*ranking, true, true, true, true);
    table->SetVisibleColumns(OP::RankingColumns(reply.GetString("columns_std"), reply.GetString("columns_ranking")));
    // The answer's order is taken only while none is set. Once filled, by the constructor or by a
    // first load, m_order survives later reloads.
    if (m_order.empty())
        m_order = reply.GetString("order_ranking");
    if (!m_order.empty())
        table->OrderBy(m_order);
    // FindBib looks rows up through this map, so it has to exist before a notification names a
    // bib.
    table->AddRowMap("Dossard");
    // Set before InstallTable, because the grid key below depends on whether the discipline is
    // "TRACE".
    m_discipline = reply.GetString("Code_discipline");
    // A read-only station selects whole rows.
    chronoAuiFrame* frame = Frame();
    InstallTable(std::move(table),
                 OP::GridKey("chronoPanelRanking", reply.GetString("key_context"), IsTraining(), m_discipline == "TRACE"),
                 frame && frame->IsNoWrite() ? wxGrid::wxGridSelectRows : wxGrid::wxGridSelectCells);
    KeepMedals(reply);
    m_entity = reply.GetString("Code_entite");
    m_activity = reply.GetString("Code_activite");
    return true;
}

// The map yields a row pointer, which is turned into the index the row has now. The index holds
// only until the next sort or reload; -1 means no table or an unknown bib.
int chronoPanelRanking::FindBib(const wxString& bib) const
{
    if (!m_table)
        return -1;
    sqlRow* row = m_table->FindRowByMap("Dossard", bib);
    return row ? m_table->GetRowIndex(row) : -1;
}

// Appends one competitor fetched from the timing window. It does not test whether the bib is
// already listed: OnBibTime calls it only after FindBib has returned -1.
bool chronoPanelRanking::AddBib(const wxString& bib)
{
    // The lease must outlive every use of the reply and of the table taken from it, hence its
    // scope is the whole method.
    const chronoRecordPool::Lease leased(m_records);
    luaTable& reply = *leased;
    if (!m_table || !LoadBib(bib, reply) || !reply.IsSqlTable("ranking"))
        return false;
    sqlTable* one = reply.GetSqlTable("ranking");
    // Exactly one row is required, since the code below takes the last row as the new one: 5 rows
    // become 6 and the index is 5. With two rows, the first would miss its arrival time and its
    // map entry.
    if (!one || one->GetNbRows() != 1)
        return false;
    m_table->AddRows(one, true);
    const int row = m_table->GetNbRows() - 1;
    // Only a missing arrival is replaced, on the devices' clock: a status stays.
    if (m_table->IsCellNullByName("Heure_arrivee_reelle", row))
        m_table->SetCellIntByName("Heure_arrivee_reelle", row, OP::ArrivalNow(chronoAuiFrame::GetClockOffsetOf(this)));
    // Without this entry the FindBib that follows AddBib in OnBibTime could not find the new row.
    m_table->AddRowToMaps(m_table->GetRow(row));
    ShowAddedRow(m_table->GetRow(row));
    return true;
}

bool chronoPanelRanking::OnNbInter(const wxString& key, luaTable*, luaTable*)
{
    if (!CheckKey(key, N::NB_INTER))
        return false;
    Reload();
    return true;
}

bool chronoPanelRanking::OnRunErase(const wxString& key, luaTable*, luaTable*)
{
    if (!CheckKey(key, N::RUN_ERASE))
        return false;
    Reload();
    return true;
}

bool chronoPanelRanking::OnPassageAdd(const wxString& key, luaTable* record, luaTable*)
{
    // The status shortcut acts only inside a passage pane, which no layout
    // of the timing frame makes: taken, nothing changes.
    return CheckKey(key, N::PASSAGE_ADD) && advTools::Assert(record != nullptr);
}

bool chronoPanelRanking::OnBibNext(const wxString& key, luaTable*, luaTable*)
{
    return CheckKey(key, N::BIB_NEXT);
}

bool chronoPanelRanking::OnBibTime(const wxString& key, luaTable* record, luaTable*)
{
    if (!CheckKey(key, N::BIB_TIME) || !advTools::Assert(record != nullptr && m_table))
        return false;
    const wxString bib = N::ReadText(*record, "bib").Strip(wxString::both);
    // A missing time reads as -1. For a bib that is not listed this ends the work, so a record
    // without a time never brings in a row.
    const int32_t timeChrono = N::ReadInt(*record, "time_chrono", -1);
    int row = FindBib(bib);
    if (row < 0)
    {
        if (timeChrono == -1)
            return true;
        AddBib(bib);
        // The second lookup, not AddBib's result, decides whether to go on.
        row = FindBib(bib);
        if (row < 0)
            return true;
    }
    // A missing passage reads as -2, which fails the "passage > 0" test below and so is not taken
    // for an intermediate point.
    const int32_t passage = N::ReadInt(*record, "passage", -2);
    chronoAuiFrame* frame = chronoAuiFrame::GetChronoFrame(this);
    if (passage == N::PASSAGE_FINISH)
    {
        if (frame)
            frame->SetRankingFinishTime(m_table.get(), row, *record, m_medals.get(), m_discipline);
        // Taken before the sort. If the row moves from index 12 to 3, the pointer still names the
        // same competitor, and GetRowIndex gives 3 for the scrolling.
        sqlRow* hot = m_table->GetRow(row);
        // The finish time changes the sort keys of this row only.
        if (m_ranking && !m_order.empty())
            OP::Reorder(*m_table, m_order, row);
        m_grid->ShowRows();
        m_grid->SetRowHot(hot);
        // An absent competitor has no finish to follow, so the view stays where it is.
        if (m_follow && timeChrono != sqlChrono::GetDns())
            FollowRow(m_table->GetRowIndex(hot));
    }
    else if (passage > 0 && frame)
    {
        // An intermediate time only fills its column: the row is neither moved, lit nor scrolled
        // to.
        frame->SetRankingInterTime(m_table.get(), row, *record);
        m_grid->ShowRows();
    }
    return true;
}

// Scrolls in two steps, to the first and then to the second row computed by Follow, so that the
// context on both sides comes into view. The second step comes last and decides the final cursor
// and scroll position, while the selection stays on the competitor's own row.
void chronoPanelRanking::FollowRow(int row)
{
    sqlTable* shown = m_grid->GetTable();
    if (row < 0 || !shown)
        return;
    m_lastFollow = OP::Follow(row, shown->GetNbRows(), m_offset);
    m_grid->SelectRowOnce(row, false, false);
    m_grid->SetGridCursor(m_lastFollow.first, 0);
    m_grid->MakeCellVisible(m_lastFollow.first, 0);
    m_grid->SetGridCursor(m_lastFollow.second, 0);
    m_grid->MakeCellVisible(m_lastFollow.second, 0);
}

bool chronoPanelRanking::OnBibPenalty(const wxString& key, luaTable*, luaTable*)
{
    advTools::Assert(key != N::BIB_PENALTY);
    return false;
}

bool chronoPanelRanking::OnPenaltyAdd(const wxString&, luaTable*)
{
    return false;
}

bool chronoPanelRanking::OnBibNote(const wxString& key, luaTable* record, luaTable*)
{
    if (!CheckKey(key, N::BIB_NOTE) || !advTools::Assert(record != nullptr && m_table))
        return false;
    chronoBibNote note;
    note.Read(*record);
    // Unlike OnBibTime, a note never loads a missing competitor: an unknown bib is reported by the
    // assertion and the record is dropped.
    const int row = FindBib(note.bib);
    if (!advTools::Assert(row >= 0))
        return true;
    // The run code is the suffix of each column name: with "2" the marks go to "Plateforme2",
    // "NoteA2" to "NoteE2" and "NoteStyle2".
    const wxString& r = note.codeManche;
    // The letters run parallel to note.juges: index 0 fills "NoteA" and index 4 "NoteE".
    const wxString letters[] = {"A", "B", "C", "D", "E"};
    m_table->SetCellByName("Plateforme" + r, row, note.plateforme, wxString());
    m_table->SetCellByName("Vitesse" + r, row, note.vitesse, wxString());
    m_table->SetCellByName("Longueur" + r, row, note.longueur, wxString());
    for (size_t i = 0; i < std::size(letters); ++i)
        m_table->SetCellByName("Note" + letters[i] + r, row, note.juges[i], wxString());
    m_table->SetCellByName("NoteLongueur" + r, row, note.noteLongueur, wxString());
    m_table->SetCellByName("NoteStyle" + r, row, note.noteStyle, wxString());
    m_table->SetCellByName("NoteCompensation" + r, row, note.noteCompensation, wxString());
    // Needs the run code and the number of runs as integers; 1 is passed as the default for both.
    OP::SetNoteSaut(*m_table, row, static_cast<int>(advTools::ToDouble(note.codeManche, 1.0)),
                   static_cast<int>(advTools::ToDouble(note.nbManche, 1.0)), OP::ReadNote(note.note));
    // Held by pointer, as the sort below may give the row another index.
    sqlRow* hot = m_table->GetRow(row);
    if (!m_order.empty())
        OP::Reorder(*m_table, m_order);
    m_grid->ShowRows();
    m_grid->SetRowHot(hot);
    return true;
}

bool chronoPanelRanking::OnForerunnerBestBaseTime(const wxString& key, luaTable* record, luaTable*)
{
    if (!CheckKey(key, N::FORERUNNER_BEST_BASE_TIME) || !advTools::Assert(record != nullptr && m_table))
        return false;
    // Without a timing frame the medals stay as they are and only the repaint takes place.
    if (chronoAuiFrame* frame = chronoAuiFrame::GetChronoFrame(this))
        frame->ComputeMedals(m_table.get(), N::ReadInt(*record, "code_manche", 1), N::ReadInt(*record, "base_time", -1),
                             m_medals.get(), m_discipline);
    m_grid->ForceRefreshAll();
    return true;
}

// Start and end get the same black, so that a gradient fill comes out plain. Bold is derived from
// the font already in the context, which keeps its other attributes.
void chronoPanelRanking::PrepareCell(advGridCellContext& context, int row, const wxString& column)
{
    if (m_grid->GetTable()->GetRowState(row) == 5)
    {
        context.bkColorStart = *wxBLACK;
        context.bkColorEnd = *wxBLACK;
        context.textColor = *wxYELLOW;
    }
    if (OP::IsBoldColumn(column, true))
        context.font = m_grid->BoldOf(context.font);
}
