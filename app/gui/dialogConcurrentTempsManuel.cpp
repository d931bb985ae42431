/*
 * Lets an operator pick a competitor by bib, edit the times, gates and status of the current run,
 * and hand them to chronoManualTime::Save. The constructor loads the layout, wires the fields and
 * builds two small tables owned by the dialog: the run grid and the status list. Everything then
 * turns on the bib text: FindRow looks it up in the competitor table taken from the context, and
 * LoadConcurrent refills fields, grid and status list from that row. SaveConcurrent uses the same
 * lookup, then reloads, so the display follows the row after a save. The tables must have their
 * rows before the first load writes into them.
 */
#include "dialogConcurrentTempsManuel.h"

#include <vector>

#include <wx/accel.h>
#include <wx/button.h>
#include <wx/textctrl.h>
#include <wx/valnum.h>

#include "advBitmap.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advDialogCalculator.h"
#include "advGrid.h"
#include "advGridTableBase.h"
#include "advString.h"
#include "advTemplate.h"
#include "advTemplateConsole.h"
#include "advTextCtrl.h"
#include "advTextCtrlButton.h"
#include "advTools.h"
#include "chronoManualTime.h"
#include "luaAppConsole.h"
#include "myAuiFrameChrono.h"
#include "myBase.h"
#include "sqlChrono.h"
#include "sqlTable.h"

namespace
{
constexpr int ID_SAVE = 5100;
constexpr int ID_CALCULATOR = 5051;
constexpr int ID_QUIT = 5101;

// The columns of the competitor list behind the bib field.
const char* const kBibListColumns =
    "Dossard, Nom, Prenom, Sexe, Categ, Nation, Comite, Club, Equipe, Groupe, Critere, Centre, Niveau";

// Works on a copy because the caller's record is const and the base class needs title, style and
// size before the constructor body runs.
advContext ManualTimeRecord(const advContext& context)
{
    advContext copy(context);
    copy.SetLabel("Modification Temps").SetStyle(wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER).SetSize(wxSize(640, 480));
    return copy;
}

// The text of a row cell in the table's own format, empty when null.
wxString CellText(sqlTable& table, sqlRow* row, const wxString& column)
{
    // A column the table lacks gives a negative index and so an empty text. Callers can therefore
    // ask for any run or intermediate, and pass a null row to blank a cell.
    const int i = table.GetIndexColumn(column);
    return row && i >= 0 ? table.GetRowCellByName(row, column) : wxString();
}
} // namespace

// The steps depend on each other: run and counts first, then the layout, then the fields found in
// it, then the tables, and the first load last.
dialogConcurrentTempsManuel::dialogConcurrentTempsManuel(const advContext& context)
    : advDialog(ManualTimeRecord(context))
{
    SetIcon(advIcon("32x32_chrono.png", wxBITMAP_TYPE_PNG));
    // With a parent of another type the frame is null: the dialog still opens with the defaults
    // (run 1, no intermediates, one run), and SaveConcurrent returns false.
    m_frame = dynamic_cast<myAuiFrameChrono*>(context.GetParent());
    m_competitors = context.GetSqlTable();
    m_runs = std::make_unique<sqlTable>();
    // Created here, before its rows exist, because the time fields below are given its pointer;
    // the rows are added further down.
    m_statuses = std::make_unique<sqlTable>();
    myBase* base = m_frame ? m_frame->GetBase() : nullptr;
    if (m_frame)
        m_run = m_frame->GetCodeMancheRaw();
    if (base)
    {
        // The number of intermediates is asked for the current run, so m_run must be set before
        // this.
        m_nbInter = chronoManualTime::NbInter(*base, m_run);
        m_nbManche = chronoManualTime::NbManche(*base);
    }
    if (advTemplateConsole* layout = GetTemplate(true))
        if (luaAppConsole* lua = layout->GetLuaConsole(true))
        {
            // Set before LoadTemplate, so that scripts run while the layout loads can read the run
            // number and the number of intermediates.
            lua->SetGlobalInt("manche", m_run);
            lua->SetGlobalInt("nb_inter", m_nbInter);
        }
    LoadTemplate("./res/res.xml", "root/panel", "name", "concurrent_temps_manuel");

    // The bib: whole numbers only, its list the competitors; the competitor
    // is loaded again on every change and when the field is left.
    if (auto* bib = GetTemplateObject<advTextCtrlButton>("dossard"))
    {
        bib->SetSelectionMode(advTextCtrlButton::SELECTION_SINGLE);
        bib->SetSelection(m_competitors, "Dossard", kBibListColumns, "Selection Concurrent");
        if (bib->GetTextCtrl())
            bib->GetTextCtrl()->SetValidator(wxIntegerValidator<int32_t>());
        bib->Bind(wxEVT_TEXT, &dialogConcurrentTempsManuel::OnBibText, this);
        // Leaving the field loads again even when the text did not change, which drops unsaved
        // edits in the time fields in favour of the row's values.
        bib->SetLeaveCallback([this](advTextCtrlButton*) { LoadConcurrent(); });
    }
    // The run time and the intermediates: the statuses as list, the text
    // shown as it reads once the field is left.
    std::vector<wxString> times{"tps"};
    // With two intermediates the list becomes tps, inter1, inter2; a name without a field in the
    // layout is skipped below.
    for (int i = 1; i <= m_nbInter; ++i)
        times.push_back(wxString::Format("inter%d", i));
    for (const wxString& name : times)
        if (auto* field = GetTemplateObject<advTextCtrlButton>(name))
        {
            field->SetSelectionMode(advTextCtrlButton::SELECTION_SINGLE);
            field->SetSelection(m_statuses.get(), "Code", "Code, Label", "Selection Etat Chrono.");
            // The name is captured by value because the vector it comes from is gone once the
            // constructor returns, while the callback lives as long as the field.
            field->SetLeaveCallback([this, name](advTextCtrlButton*) { ReformatTime(name); });
        }
    if (auto* dsq = GetTemplateObject<wxButton>("dsq"))
        dsq->Bind(wxEVT_BUTTON, &dialogConcurrentTempsManuel::OnDsq, this);

    // The run grid: one row per run, and the total of a race of several runs.
    // Widths in characters: a time, a rank, the gates of a disqualification.
    m_runs->AddColumnChar("Manche", 10);
    m_runs->AddColumnChar("Tps", 10);
    m_runs->AddColumnChar("Porte", 14);
    m_runs->AddColumnChar("Clt", 4);
    m_runs->AddColumnChar("Cltc", 6);
    // Grid columns carry the intermediate's number but not the run's, since the run is the row:
    // Tps_inter1 holds the first intermediate of each run.
    for (int i = 1; i <= m_nbInter; ++i)
    {
        m_runs->AddColumnChar(wxString::Format("Tps_inter%d", i), 10);
        m_runs->AddColumnChar(wxString::Format("Clt_inter%d", i), 4);
    }
    m_runs->SetColumnLabelByName("Manche", " ");
    m_runs->SetColumnLabelByName("Tps", "Temps");
    m_runs->SetColumnLabelByName("Porte", "Porte(s) / DSQ");
    m_runs->SetColumnLabelByName("Cltc", "Clt/Cat");
    for (int i = 1; i <= m_nbInter; ++i)
    {
        m_runs->SetColumnLabelByName(wxString::Format("Tps_inter%d", i), wxString::Format("Inter%d", i));
        m_runs->SetColumnLabelByName(wxString::Format("Clt_inter%d", i), wxString::Format("C.I%d", i));
    }
    // Runs count from 1 and rows from 0, so run m sits in row m - 1; LoadConcurrent relies on this
    // order.
    for (int m = 1; m <= m_nbManche; ++m)
    {
        const int row = m_runs->AddRow();
        m_runs->SetCellByName("Manche", row, wxString::FromUTF8("Manche n°") + advString::FromInt(m));
    }
    // The total row comes after the runs, at index m_nbManche: with two runs, rows 0 and 1 are the
    // runs and row 2 the total. LoadConcurrent tests the same condition before writing to it.
    if (m_nbManche > 1)
        m_runs->SetCellByName("Manche", m_runs->AddRow(), "Total");
    if (auto* grid = GetTemplateObject<advGrid>("grid"))
    {
        auto* model = new advGridTableBase(advContext());
        // The model works on the table owned by m_runs, so LoadConcurrent changes cells there and
        // then just refreshes the grid.
        model->SetTable(m_runs.get(), wxString());
        grid->SetGridTable(model, true, wxGrid::wxGridSelectCells);
        grid->EnableEditing(false);
        grid->sortable = false;
        grid->stretchLastColumn = true;
        grid->Bind(GRID_CELL_CONTEXT, &dialogConcurrentTempsManuel::OnGridCellContext, this);
    }

    // The statuses offered, the last one the time held before a status.
    m_statuses->AddColumnChar("Code", 10);
    m_statuses->AddColumnChar("Label", 30);
    m_statuses->SetColumnLabelByName("Label", wxString::FromUTF8("Libellé"));
    // Each entry splits at the first bar: "Abs|Absent" gives code Abs and label Absent. The last
    // has an empty code, which LoadConcurrent fills in row 3, so a new status placed before it
    // would shift that index.
    for (const char* line : {"Abs|Absent", "Abd|Abandon", "Dsq|Disqualifié", "|Temps avant Disqualification"})
    {
        const wxString text = wxString::FromUTF8(line);
        const int row = m_statuses->AddRow();
        m_statuses->SetCellByName("Code", row, text.BeforeFirst('|'));
        m_statuses->SetCellByName("Label", row, text.AfterFirst('|'));
    }

    if (auto* bar = GetTemplateObject<advToolBar>("tb"))
    {
        bar->AddToolBitmap(ID_SAVE, "Enregistrer (F2)", advBitmap("32x32_ok.png", wxBITMAP_TYPE_PNG),
                           "Enregistrer (F2)");
        bar->AddStretchableSpace();
        bar->AddToolBitmap(ID_CALCULATOR, "Calculatrice", advBitmap("32x32_calc.png", wxBITMAP_TYPE_PNG),
                           "Calculatrice");
        bar->AddStretchableSpace();
        bar->AddToolBitmap(ID_QUIT, "Quitter", advBitmap("vpe32x32_close.png", wxBITMAP_TYPE_PNG), "Quitter (Esc)");
        bar->Realize();
    }
    Bind(wxEVT_MENU, &dialogConcurrentTempsManuel::OnSave, this, ID_SAVE);
    Bind(wxEVT_MENU, &dialogConcurrentTempsManuel::OnCalculator, this, ID_CALCULATOR);
    Bind(wxEVT_MENU, &dialogConcurrentTempsManuel::OnQuit, this, ID_QUIT);
    // The keys raise the same commands as the toolbar buttons, so both ways end in the same
    // handlers.
    wxAcceleratorEntry keys[2];
    keys[0].Set(wxACCEL_NORMAL, WXK_F2, ID_SAVE);
    keys[1].Set(wxACCEL_NORMAL, WXK_ESCAPE, ID_QUIT);
    SetAcceleratorTable(wxAcceleratorTable(2, keys));

    // Fills the display for whatever the bib field holds at the start; with no bib this blanks and
    // disables the fields.
    LoadConcurrent();
    Fit();
    Centre(wxBOTH);
}

dialogConcurrentTempsManuel::~dialogConcurrentTempsManuel()
{
    // The grid goes after this with the dialog's children; its model reads
    // the run table only to draw, and drops nothing of it.
}

wxString dialogConcurrentTempsManuel::GetText(const wxString& name) const
{
    // The const_cast is there because GetTemplate is called on a non-const object; this method
    // itself just reads. A missing layout or field gives an empty text, the same as an empty
    // field.
    advTemplateConsole* layout = const_cast<dialogConcurrentTempsManuel*>(this)->GetTemplate(false);
    wxObject* object = layout ? layout->GetObjectByName(name) : nullptr;
    return object ? advTemplate::GetValueOfObject(object) : wxString();
}

void dialogConcurrentTempsManuel::SetText(const wxString& name, const wxString& text)
{
    advTemplateConsole* layout = GetTemplate(false);
    if (wxObject* object = layout ? layout->GetObjectByName(name) : nullptr)
        advTemplate::SetValueOfObject(object, text);
}

// Loading and saving both find the competitor here, from the current bib text, so no row pointer
// is kept between events. Null means no table, no bib or an unknown bib.
sqlRow* dialogConcurrentTempsManuel::FindRow() const
{
    const wxString bib = GetText("dossard").Strip(wxString::both);
    if (!m_competitors || bib.empty())
        return nullptr;
    const int row = m_competitors->GetIndexRowByName("Dossard", bib);
    return row >= 0 ? m_competitors->GetRow(row) : nullptr;
}

// An unknown bib is not an error: the null row goes through the same code, which blanks the texts
// and disables the inputs. Unsaved edits in the fields are overwritten.
void dialogConcurrentTempsManuel::LoadConcurrent()
{
    if (!m_competitors)
        return;
    const wxString bib = GetText("dossard").Strip(wxString::both);
    if (auto* bar = GetTemplateObject<advToolBar>("tb"))
    {
        // Any bib text enables the button, even one without a competitor; SaveConcurrent looks the
        // row up again and returns false without one.
        bar->EnableTool(ID_SAVE, !bib.empty());
        bar->Refresh();
    }
    sqlRow* row = FindRow();
    sqlTable& t = *m_competitors;
    SetText("identite", row ? CellText(t, row, "Dossard") + " - " + CellText(t, row, "Identite") : wxString());
    const wxString r = advString::FromInt(m_run);
    const auto enable = [this](const wxString& name, bool on) {
        if (auto* window = GetTemplateObject<wxWindow>(name))
            window->Enable(on);
    };
    // Column names end with the run number: for run 2 the time comes from Tps_chrono2 and the
    // gates from Dsq2.
    SetText("tps", row ? CellText(t, row, "Tps_chrono" + r) : wxString());
    SetText("porte", row ? CellText(t, row, "Dsq" + r) : wxString());
    enable("tps", row != nullptr);
    enable("porte", row != nullptr);
    for (int i = 1; i <= m_nbInter; ++i)
    {
        const wxString name = wxString::Format("inter%d", i);
        SetText(name, row ? CellText(t, row, wxString::Format("Tps%d_inter%d", m_run, i)) : wxString());
        enable(name, row != nullptr);
    }
    // Row 3 is the "Temps avant Disqualification" entry. Its code is the competitor's earlier
    // time, so choosing it puts that time back in the field; it has to be renewed or nulled for
    // each competitor, or the previous one's time would stay on offer.
    const wxString previous = row ? chronoManualTime::PreviousTimeText(t, row, m_run) : wxString();
    if (previous.empty())
        m_statuses->SetCellNullByName("Code", 3);
    else
        m_statuses->SetCellByName("Code", 3, previous);

    // All runs are rewritten at each load, with empty cells when there is no competitor. For run 2
    // and intermediate 1, the source column Tps2_inter1 goes to Tps_inter1 in row 1.
    for (int m = 1; m <= m_nbManche; ++m)
    {
        const wxString run = advString::FromInt(m);
        m_runs->SetCellByName("Tps", m - 1, CellText(t, row, "Tps_chrono" + run));
        m_runs->SetCellByName("Porte", m - 1, CellText(t, row, "Dsq" + run));
        m_runs->SetCellByName("Clt", m - 1, CellText(t, row, "Clt" + run));
        m_runs->SetCellByName("Cltc", m - 1, CellText(t, row, "Cltc" + run));
        for (int i = 1; i <= m_nbInter; ++i)
        {
            const wxString inter = wxString::Format("_inter%d", i);
            m_runs->SetCellByName("Tps" + inter, m - 1, CellText(t, row, "Tps" + run + inter));
            m_runs->SetCellByName("Clt" + inter, m - 1, CellText(t, row, "Clt" + run + inter));
        }
    }
    if (m_nbManche > 1)
    {
        // The race total uses the column names without a run number: Tps_chrono, Clt and Cltc.
        m_runs->SetCellByName("Tps", m_nbManche, CellText(t, row, "Tps_chrono"));
        m_runs->SetCellByName("Clt", m_nbManche, CellText(t, row, "Clt"));
        m_runs->SetCellByName("Cltc", m_nbManche, CellText(t, row, "Cltc"));
    }
    if (auto* grid = GetTemplateObject<advGrid>("grid"))
        grid->ForceRefreshAll();
}

bool dialogConcurrentTempsManuel::SaveConcurrent()
{
    // Looked up afresh rather than remembered, so the save goes to the competitor whose bib is in
    // the field now.
    sqlRow* row = FindRow();
    if (!m_frame || !row)
        return false;
    chronoManualTime::Entry entry;
    entry.time = GetText("tps");
    entry.gates = GetText("porte");
    // Values are added in ascending order, and just for the intermediates that have a field in the
    // layout.
    for (int i = 1; i <= m_nbInter; ++i)
        if (GetTemplateObject<wxObject>(wxString::Format("inter%d", i)))
            entry.inter.push_back(GetText(wxString::Format("inter%d", i)));
    wxString message, error;
    if (!chronoManualTime::Save(m_frame->GetRun().GetEngine(), row, entry, message, error))
    {
        // The dialog stays as typed: the timekeeper corrects the text.
        SetText("msg", error);
        return false;
    }
    // LoadConcurrent does not touch the message field, so this text stays visible after the reload
    // below.
    SetText("msg", message);
    // Back to the bib, ready for the next competitor.
    if (auto* bib = GetTemplateObject<wxWindow>("dossard"))
        bib->SetFocus();
    // Shows the row as it stands after the save, including ranks and the earlier time, in place of
    // the typed text.
    LoadConcurrent();
    return true;
}

void dialogConcurrentTempsManuel::ReformatTime(const wxString& name)
{
    if (!m_competitors || !GetTemplateObject<wxObject>(name))
        return;
    const wxString typed = GetText(name);
    // The format of Tps1 serves for all time fields, the intermediates included.
    const wxString shown = chronoManualTime::ReformatTime(typed, m_competitors->GetColumnFormatByName("Tps1"));
    // Writing back just a changed text avoids needless change events on the field.
    if (shown != typed)
        SetText(name, shown);
}

void dialogConcurrentTempsManuel::OnBibText(wxCommandEvent& event)
{
    LoadConcurrent();
    event.Skip();
}

void dialogConcurrentTempsManuel::OnDsq(wxCommandEvent&)
{
    // Fills in the field and stores nothing; the status is kept once the operator saves.
    SetText("tps", "Dsq");
}

void dialogConcurrentTempsManuel::OnSave(wxCommandEvent&)
{
    // F2 raises this command too, so the empty bib is tested here as well as through the button's
    // state.
    if (!GetText("dossard").Strip(wxString::both).empty())
        SaveConcurrent();
}

void dialogConcurrentTempsManuel::OnQuit(wxCommandEvent&)
{
    // EndModal may be called just while the dialog runs modally; otherwise the normal close path
    // is taken.
    if (IsModal())
        EndModal(ID_QUIT);
    else
        Close();
}

void dialogConcurrentTempsManuel::OnCalculator(wxCommandEvent&)
{
    advDialogCalculator calculator(advContext().SetParent(this));
    calculator.ShowModal();
}

void dialogConcurrentTempsManuel::OnGridCellContext(wxGridEvent& event)
{
    auto* context = dynamic_cast<advGridCellContext*>(event.GetClientObject());
    const int col = event.GetCol();
    // Header cells have a row or column of -1, and GetColumnName needs a valid index.
    if (context && event.GetRow() >= 0 && col >= 0 && col < m_runs->GetNbColumns())
    {
        const wxString name = m_runs->GetColumnName(col);
        // The names are compared whole, so Cltc and the intermediate columns keep the normal font.
        if (name == "Tps" || name == "Clt")
            context->font = context->font.Bold();
    }
    event.Skip();
}
