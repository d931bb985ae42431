/*
 * Shows the judged ranking of one race in a read-only grid and prints it. The constructor copies
 * the given base, loads the race into that copy, takes the grid from the template and fills it
 * through Rebuild, which can be called again to pick up new data. The ranking table belongs to the
 * copied base and the grid only displays it, so the grid is detached before the table is replaced
 * or the base destroyed. The reports compute a ranking of their own and leave the displayed one
 * alone.
 */
#include "panelSlopestyle.h"

#include <wx/grid.h>

#include "advContext.h"
#include "advGrid.h"
#include "advGridTableBase.h"
#include "advString.h"
#include "advTemplateConsole.h"
#include "advTools.h"
#include "luaAppConsole.h"
#include "luaArgs.h"
#include "myAuiFrameDiscipline.h"
#include "myBase.h"
#include "sqlEngine.h"
#include "sqlTable.h"
#include "vpeEditor.h"
#include "vpeFrame.h"

namespace
{
const char* const kSlopestyleReports = "./edition/editionDuel.xml";
const wxColour kSlopestyleGround(255, 224, 255);
} // namespace

panelSlopestyle::panelSlopestyle(const advContext& context, const myBase& source, int event, int race)
    : advPanel(context), m_base(std::make_unique<myBase>(source)), m_event(event), m_race(race)
{
    LoadRace();
    LoadTemplate("./res/res.xml", "root/panel", "name", "slopestyle");
    m_grid = GetTemplateObject<advGrid>("grid");
    // Without a grid in the template the board stays empty: Rebuild returns false and the
    // destructor has nothing to detach.
    if (!m_grid)
        return;
    Rebuild();
    // Three label rows: 0 and 1 are custom and get their text from OnColLabelContext, row 2 shows
    // the column names.
    m_grid->ClearColLabelRows();
    m_grid->AddColLabelRow(advGrid::LABEL_CUSTOM, -1);
    m_grid->AddColLabelRow(advGrid::LABEL_CUSTOM, -1);
    m_grid->AddColLabelRow(advGrid::LABEL_NAME, -1);
    m_grid->SetRowLabelColumn(advGrid::LABEL_NAME, 48);
    m_grid->EnableCellEditControl(false);
    m_grid->Bind(GRID_COL_LABEL_CONTEXT, &panelSlopestyle::OnColLabelContext, this);
    m_grid->Bind(GRID_COL_LABEL_SPAN, &panelSlopestyle::OnColLabelSpan, this);
    m_grid->Bind(GRID_CELL_CONTEXT, &panelSlopestyle::OnCellContext, this);
    // The handler does not call Skip, so a range selection event ends here instead of travelling
    // on to the parent windows.
    m_grid->Bind(wxEVT_GRID_RANGE_SELECT, [](wxGridRangeSelectEvent&) {});
    m_grid->Bind(wxEVT_GRID_EDITOR_SHOWN, &panelSlopestyle::OnEditorShown, this);
}

panelSlopestyle::~panelSlopestyle()
{
    // The grid shows the base's table: it lets it go before the base does.
    if (m_grid)
        m_grid->SetGridTable(nullptr, false, wxGrid::wxGridSelectRows);
}

void panelSlopestyle::LoadRace()
{
    // In memory only: the race row as the board reads it, without runs.
    m_base->LoadEvenement(m_event);
    m_base->LoadEpreuve(m_event, m_race);
    m_base->SetNombreDeManche(0);
    // The categories are looked up from the race row, so this comes after LoadEpreuve and is left
    // out when the race was not found.
    if (const sqlRecord* race = m_base->GetRecord("Epreuve"))
    {
        m_base->LoadGrilleCategorieEpreuve(*race);
        m_base->LoadCategorieEpreuve(*race);
    }
}

sqlTable* panelSlopestyle::GetRanking() const
{
    return m_base->GetTable("ranking");
}

bool panelSlopestyle::Rebuild()
{
    if (!m_grid)
        return false;
    m_base->LoadEvenementData(m_event, m_race, 1);
    std::unique_ptr<sqlTable> ranking(m_base->CreateTableRankingSlopestyle(m_race));
    m_base->ClearTablesResultat();
    // A failure returns before the grid is touched, so the previous ranking stays on screen and in
    // the base.
    if (!ranking)
        return false;
    ranking->SetName("ranking");
    m_base->SetColumnsVisibleNotation(ranking.get());
    // The grid lets the previous table go before the base replaces it.
    m_grid->SetGridTable(nullptr, false, wxGrid::wxGridSelectRows);
    m_base->RemoveTable("ranking");
    // Ownership passes from the unique_ptr to the base; the grid is given the same pointer for
    // display.
    sqlTable* shown = ranking.release();
    m_base->AddTable(shown);
    m_grid->SetGridTable(new advGridTableBase(advContext().SetSqlTable(shown)), true, wxGrid::wxGridSelectRows);
    m_grid->SetSelectionMode(wxGrid::wxGridSelectRows);
    // The notes are not entered here: nothing typed would be kept.
    m_grid->EnableEditing(false);
    m_grid->ForceRefresh();
    return true;
}

wxString panelSlopestyle::GetTitle() const
{
    // A race that was not found has no row, and its title is then empty.
    const sqlRecord* race = m_base ? m_base->GetRecord("Epreuve") : nullptr;
    if (!advTools::Assert(race != nullptr))
        return wxString();
    return myAuiFrameDiscipline::RaceTitle(*race);
}

// ================================================================ drawing

void panelSlopestyle::OnCellContext(wxGridEvent& event)
{
    auto* cell = dynamic_cast<advGridCellContext*>(event.GetClientObject());
    if (!cell || !m_grid || cell->isSelected)
        return;
    // The prefix decides, so every column whose name begins with Notation gets the ground;
    // selected cells were left out above and keep their selection colours.
    if (!m_grid->GetColName(event.GetCol()).StartsWith("Notation"))
        return;
    cell->bkColorStart = cell->bkColorEnd = kSlopestyleGround;
    cell->textColor = *wxBLACK;
}

void panelSlopestyle::OnColLabelContext(wxGridEvent& event)
{
    auto* cell = dynamic_cast<advGridCellContext*>(event.GetClientObject());
    if (!cell || !m_grid || m_grid->GetColLabelRowType(event.GetRow()) != advGrid::LABEL_CUSTOM)
        return;
    // Each custom row shows its own index: 0 on the first, 1 on the second.
    cell->text = advString::FromInt(event.GetRow());
}

void panelSlopestyle::OnColLabelSpan(wxGridEvent& event)
{
    auto* cell = dynamic_cast<advGridCellContext*>(event.GetClientObject());
    if (!cell || !m_grid)
        return;
    // The column plays no part: row 0 reports the same joined rectangle each time, every other row
    // an empty one.
    if (event.GetRow() == 0)
        cell->spanRect = m_grid->GetColLabelRowRect(0, 0).Union(m_grid->GetColLabelRowRect(0, 1));
    else
        cell->spanRect = wxRect();
}

void panelSlopestyle::OnEditorShown(wxGridEvent& event)
{
    // The board enters no notes.
    event.Veto();
}

// ================================================================ reports

bool panelSlopestyle::PrintList()
{
    return Print("duel_liste");
}

bool panelSlopestyle::PrintTotal()
{
    return Print("duel_total");
}

bool panelSlopestyle::Print(const wxString& report)
{
    // The judged ranking as "body", on the report's own copy.
    return myAuiFrameDiscipline::PrintRanking(this, *m_base, m_event, m_race, kSlopestyleReports, report,
                                              [this](myBase& copy) {
        // Built on the base passed in, not on m_base, so the table on screen is unaffected; a null
        // result is handed back as it is.
        sqlTable* body = copy.CreateTableRankingSlopestyle(m_race);
        if (body)
            body->SetName("body");
        return body;
    }) != nullptr;
}
