/*
 * Shows the answer of a licence check as a grid of row pairs. The constructor puts the caller's
 * table under the grid and merges the per-competitor columns over each pair; colours and fonts are
 * not stored, but set cell by cell when the grid asks for a cell's context. The merging relies on
 * the order of the rows, which therefore has to stay as delivered.
 */
#include "dialogVerifLicenceKVB.h"

#include <wx/grid.h>

#include "advBitmap.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advGrid.h"
#include "advGridTableBase.h"
#include "advTools.h"
#include "panelConcurrent.h"
#include "sqlTable.h"

namespace
{
// The same values as wxID_OK and wxID_CANCEL in wxWidgets.
constexpr int ID_OK = 5100;
constexpr int ID_CLOSE = 5101;

advContext LicenceRecord(const advContext& context)
{
    advContext copy(context);
    copy.SetLabel(wxString::FromUTF8("Vérification des licences KVB"))
        .SetStyle(wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
        .SetSize(advTools::GetDisplaySizeTwoThirds(nullptr, 0, 0));
    return copy;
}
} // namespace

// "json_validite" is merged; "json_origine" is not, and neither is "Code_coureur", which lacks the
// prefix.
bool dialogVerifLicenceKVB::IsMergedColumn(const wxString& name)
{
    return name.StartsWith("json_") && name != "json_origine";
}

dialogVerifLicenceKVB::dialogVerifLicenceKVB(const advContext& context) : advDialog(LicenceRecord(context))
{
    SetIcon(advIcon("32x32_kvb.png", wxBITMAP_TYPE_PNG));
    LoadTemplate("./res/res.xml", "root/panel", "name", "verif_licence_kvb");
    // Without an answer table the grid part is skipped, but the dialog still opens with its
    // toolbar.
    sqlTable* answer = context.GetSqlTable();
    if (auto* grid = GetTemplateObject<advGrid>("grid"); grid && answer)
    {
        advContext model;
        model.SetSqlTable(answer);
        grid->SetGridTable(new advGridTableBase(model), true, wxGrid::wxGridSelectCells);
        grid->AddColLabelRow(advGrid::LABEL_FILTER, -1);
        grid->SetRowLabelColumn(advGrid::LABEL_NAME, 48);
        grid->drawCellHighlight = true;
        grid->AutoSizeRows(false);
        grid->EnableEditing(false);
        // Sorting would separate the two rows of a competitor while the merged cells stayed in
        // place.
        grid->sortable = false;
        // Steps over pairs and needs a second row for each: with 5 rows, rows 0 and 2 each start a
        // merged cell two rows high, and row 4 stays single.
        for (int row = 0; row + 1 < grid->GetNumberRows(); row += 2)
            for (int col = 0; col < grid->GetNumberCols(); ++col)
                if (IsMergedColumn(grid->GetColName(col)))
                    grid->SetCellSize(row, col, 2, 1);
        // Bound on the dialog but limited to this grid's identifier.
        Bind(GRID_CELL_CONTEXT, &dialogVerifLicenceKVB::OnGridCellContext, this, grid->GetId());
    }
    if (auto* bar = GetTemplateObject<advToolBar>("tb"))
    {
        bar->AddStretchableSpace();
        bar->AddToolBitmap(ID_CLOSE, "Fermer", advBitmap("vpe32x32_close.png", wxBITMAP_TYPE_PNG), "Annuler");
        bar->Realize();
    }
    Fit();
    Centre(wxBOTH);
    Bind(wxEVT_MENU, &advDialog::OnOk, this, ID_OK);
    Bind(wxEVT_MENU, &advDialog::OnCancel, this, ID_CLOSE);
}

void dialogVerifLicenceKVB::OnGridCellContext(wxGridEvent& event)
{
    // The context travels as the event's client object and is changed in place; that is how the
    // handler returns its result. With another object, or a row outside the table, the cell is
    // left as it was.
    auto* c = dynamic_cast<advGridCellContext*>(event.GetClientObject());
    auto* grid = GetTemplateObject<advGrid>("grid");
    const sqlTable* shown = grid ? grid->GetTable() : nullptr;
    const int row = event.GetRow();
    if (!c || !shown || row < 0 || row >= shown->GetNbRows())
        return;
    const wxString column = grid->GetColName(event.GetCol());
    // The parity of `json_id` picks the shade, so rows with the same number match: 7 gives white,
    // 8 gives light grey.
    const wxColour background =
        shown->GetCellIntByName("json_id", row, 0) % 2 != 0 ? wxColour(255, 255, 255) : wxColour(230, 230, 230);
    c->bkColorStart = c->bkColorEnd = background;
    if (column == "json_validite")
    {
        // -1 is grey, 1 is green, and any other value, 0 included, is red. This replaces the
        // alternating background, with white bold text on top.
        const int verdict = shown->GetCellIntByName("json_validite", row, 0);
        const wxColour colour = verdict == -1  ? wxColour(192, 192, 192)
                                : verdict == 1 ? wxColour(0, 192, 0)
                                               : wxColour(192, 0, 0);
        c->bkColorStart = c->bkColorEnd = colour;
        c->textColor = wxColour(255, 255, 255);
        c->font = c->font.Bold();
    }
    else if (column == "Code_coureur")
        c->font = c->font.Bold();
}

void dialogVerifLicenceKVB::Install()
{
    // ShowModal blocks until the dialog is closed, so the caller's table is needed only for the
    // length of this call.
    advGridConcurrent::LicenceDialogHook::Set([](wxWindow* parent, sqlTable* answer) {
        dialogVerifLicenceKVB dialog(advContext().SetParent(parent).SetSqlTable(answer));
        dialog.ShowModal();
    });
}
