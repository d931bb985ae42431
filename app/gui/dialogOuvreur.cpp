/*
 * Edits the forerunners of one run through a grid, a set of entry fields and a completion pop-up,
 * with a rules list between the controls and the base. The constructor reads the event code and
 * time format from the race and discipline tables, loads the list, then builds the controls,
 * because the grid takes its table from that list. Selecting a row copies it into the fields; the
 * add, modify and delete commands hand the fields or row indices to the list and refresh the grid
 * if it accepts. The mode radio buttons decide which factor is read and how it is formatted.
 * Completion is switched off while the code itself writes the name field.
 */
#include "dialogOuvreur.h"

#include <algorithm>

#include <wx/busyinfo.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "advBitmap.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advPrompt.h"
#include "advSearchCtrl.h"
#include "advTools.h"
#include "myBase.h"
#include "sqlChrono.h"
#include "sqlField.h"
#include "sqlTable.h"

namespace
{
namespace FR = myForerunnerRules;

// The order matters: Club comes last, so it is the column that OnSize widens.
constexpr const char* kOuvreurColumns = "Info, Matric, Nom, Prenom, Tps, Handicap, Base, Club";

// The base class needs the finished context before the constructor body runs, so it is prepared
// here on a copy; the parent given by the caller is kept.
advContext OuvreurRecord(const advContext& context)
{
    advContext copy(context);
    copy.SetLabel("Information Ouverture").SetStyle(wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER).SetSize(wxSize(725, 500));
    return copy;
}

// An empty text still becomes a field, so a control the user has emptied reaches the list as empty
// text and is not left out of the record.
void AddText(sqlRecord& fields, const char* name, const wxString& text)
{
    fields.AddField(new sqlField(new sqlChar(sqlTypeText, text), name));
}

// The race's value: its first loaded row, else its record.
wxString RaceValue(myBase& base, const wxString& column)
{
    const sqlTable* races = base.GetTable("Epreuve");
    // Without a race table the result is empty, and the constructor passes it to FR::IsEurotest
    // like any other distance.
    if (!races)
        return wxString();
    return races->GetNbRows() > 0 ? races->GetCellByName(column, 0) : races->GetRecord()->GetStringByName(column);
}
} // namespace

// ================================================================ grid

advGridOuvreur::advGridOuvreur(dialogOuvreur* dialog, sqlTable* table)
    : advGrid(advContext().SetParent(dialog).SetName("grid_ouvreur")), m_dialog(dialog)
{
    if (table)
        SetTable(table, kOuvreurColumns);
    EnableEditing(false);
    SetSelectionMode(wxGrid::wxGridSelectRows);
    Bind(wxEVT_GRID_RANGE_SELECTED, &advGridOuvreur::OnRangeSelect, this);
    Bind(wxEVT_SIZE, &advGridOuvreur::OnSize, this);
}

advGridOuvreur::~advGridOuvreur() = default;

void advGridOuvreur::OnRangeSelect(wxGridRangeSelectEvent& event)
{
    event.Skip();
    // LoadSelection is postponed until this event has been handled, so it reads the finished
    // selection. The call is queued on the dialog itself, and wxWidgets drops it if the dialog is
    // destroyed first.
    if (m_dialog)
        m_dialog->CallAfter([dialog = m_dialog] { dialog->LoadSelection(); });
}

void advGridOuvreur::OnSize(wxSizeEvent& event)
{
    event.Skip();
    const int columns = GetNumberCols();
    if (columns <= 0)
        return;
    // Row labels count too, since they take part of the client width. With labels of 40 and
    // columns totalling 500, used is 540: a client width of 700 leaves 160, so the last column
    // grows by 160; a width of 640 leaves 100 and nothing changes. After widening, nothing is left
    // over, so a repeated event does not grow the column again. When the grid gets narrower, left
    // is negative and the column keeps its width.
    int used = GetRowLabelSize();
    for (int c = 0; c < columns; ++c)
        used += GetColSize(c);
    const int left = GetClientSize().GetWidth() - used;
    if (left > 120)
        SetColSize(columns - 1, GetColSize(columns - 1) + left);
}

std::vector<int> advGridOuvreur::GetSelectedRowList() const
{
    std::vector<int> rows;
    for (const int row : GetSelectedRows())
        rows.push_back(row);
    // wxGrid promises no order for the selected rows. Sorting makes front() the topmost one, which
    // LoadSelection and OnModify rely on.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// ================================================================ completion

advAutoCompleteFrameOuvreur::advAutoCompleteFrameOuvreur(wxWindow* parent, dialogOuvreur* owner)
    : advAutoCompleteFrame(advContext().SetParent(parent)), m_owner(owner)
{
}

advAutoCompleteFrameOuvreur::~advAutoCompleteFrameOuvreur()
{
    // The grid shows the rows: it lets them go first.
    if (advGrid* grid = GetGrid())
        grid->SetTable(nullptr, wxString());
}

// Returns true once the pop-up shows the result, even when the search found no rows. If completion
// is inactive, the text is empty, the base or engine is missing, or the search gives no table, the
// pop-up is hidden and the result is false.
bool advAutoCompleteFrameOuvreur::Open(wxWindow* owner, const wxString& text)
{
    myBase* base = m_owner ? m_owner->GetBase() : nullptr;
    if (!IsActive() || text.empty() || !base || !base->GetEngine())
    {
        Hide();
        return false;
    }
    wxBusyCursor busy;
    std::unique_ptr<sqlTable> rows(FR::SearchOuvreur(*base->GetEngine(), text, m_limit));
    if (!rows)
    {
        Hide();
        return false;
    }
    rows->SetColumnLabelByName("Handicap_alpin", "H. Alpin");
    rows->SetColumnLabelByName("Handicap_fond", "H. Fond");
    rows->SetColumnLabelByName("Handicap_surf", "H. Surf");
    rows->SetColumnLabelByName("Handicap_sx", "H .Sx");
    advAutoCompleteFrame::Open(owner, text);
    if (advGrid* grid = GetGrid())
    {
        // The grid must switch to the new table before m_rows is replaced, because the assignment
        // frees the previous table, which the grid was showing until then. Without a grid the new
        // rows are simply freed on return.
        grid->SetTable(rows.get(), wxString());
        m_rows = std::move(rows);
    }
    if (!IsShown())
        Popup();
    return true;
}

// The row is an index into the last search result, so it is checked against m_rows, which is null
// before the first search. Of the handicaps, the alpine one is passed on.
bool advAutoCompleteFrameOuvreur::SelectRow(int row)
{
    if (!m_rows || row < 0 || row >= m_rows->GetNbRows() || !m_owner)
    {
        Hide();
        return false;
    }
    m_owner->FillFromReference(m_rows->GetCellByName("Code", row), m_rows->GetCellByName("Nom", row),
                               m_rows->GetCellByName("Prenom", row), m_rows->GetCellByName("Handicap_alpin", row));
    Hide();
    return true;
}

// ================================================================ dialog

dialogOuvreur::dialogOuvreur(const advContext& context, myBase* base, int run)
    : advDialog(OuvreurRecord(context)), m_base(base), m_run(run)
{
    SetIcon(advIcon("32x32_qrx.png", wxBITMAP_TYPE_PNG));
    // Without a base the constructor stops here and the control pointers stay null, so the
    // destructor has to test them.
    if (!advTools::Assert(m_base != nullptr))
        return;
    // The discipline's time format; the event; the run's forerunners.
    if (const sqlTable* races = m_base->GetTable("Epreuve"))
    {
        // Row 0 is copied into a separate record, so the table's own current record is not
        // overwritten.
        sqlRecord race(*races->GetRecord());
        if (races->GetNbRows() > 0)
            races->CopyRowToRecord(0, &race);
        // The discipline is loaded before its Format_temps is read below. A missing event code
        // becomes -1, the value then given to the list and to FR::WriteMode.
        m_base->LoadDisciplineEpreuve(race);
        m_event = race.IsNullByName("Code_evenement") ? -1 : race.GetIntByName("Code_evenement", -1);
    }
    const sqlTable* disciplines = m_base->GetTable("Discipline");
    m_timeFormat = FR::TimeFormat(disciplines ? disciplines->GetRecord()->GetStringByName("Format_temps") : wxString());
    m_list = std::make_unique<FR::List>(*m_base, m_event, m_run);
    m_list->Load();
    // The formats are set before MakeControls gives this table to the grid.
    if (sqlTable* table = m_list->GetTable())
    {
        table->SetColumnFormatByName("Tps", m_timeFormat);
        table->SetColumnFormatByName("Base", m_timeFormat);
    }
    MakeControls();
    // The mode as the races hold it; nothing is written here.
    const bool eurotest = FR::IsEurotest(RaceValue(*m_base, "Distance"));
    // SetValue on a radio button sends no event, so OnModeChange does not run and the database is
    // left alone. ApplyMode has to be called by hand for the same reason.
    m_radioEurotest->SetValue(eurotest);
    m_radioHandicap->SetValue(!eurotest);
    ApplyMode();
    CentreOnScreen();
    UpdateTools();
    SetCompletionActive(true);
}

dialogOuvreur::~dialogOuvreur()
{
    // The field lets go of the pop-up before the pop-up is destroyed, so it keeps no pointer to a
    // dead window.
    if (m_nom)
        m_nom->SetAutoComplete(nullptr, wxString());
    if (m_completion)
        m_completion->Destroy();
}

// Needs m_list, whose table goes to the grid. The order of creation is the layout: the four-column
// sizer fills from left to right, two caption and control pairs to a line.
void dialogOuvreur::MakeControls()
{
    auto* box = new wxBoxSizer(wxVERTICAL);
    m_grid = new advGridOuvreur(this, m_list->GetTable());
    box->Add(m_grid, 1, wxEXPAND);

    auto* fields = new wxFlexGridSizer(4, 2, 2);
    // Column 1 takes the spare width; it holds the bib, code, name, first name and club fields.
    fields->AddGrowableCol(1);
    const auto label = [this, fields](const wxString& text) {
        fields->Add(new wxStaticText(this, wxID_ANY, text), 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 2);
    };
    const auto text = [this, fields](long style, bool widen) {
        auto* field = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, style);
        fields->Add(field, widen ? 1 : 0, wxEXPAND | wxALL, 2);
        return field;
    };
    const auto radio = [this, fields](const wxString& caption, long style) {
        auto* button = new wxRadioButton(this, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, style);
        fields->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
        button->Bind(wxEVT_RADIOBUTTON, &dialogOuvreur::OnModeChange, this);
        return button;
    };
    label("Dossard");
    m_info = text(wxTE_RIGHT, false);
    label("Temps");
    m_time = text(wxTE_RIGHT, false);
    label("Code");
    m_matric = text(wxTE_RIGHT, false);
    // wxRB_GROUP starts the group, and the Eurotest button created later without it joins in, so
    // choosing one clears the other.
    m_radioHandicap = radio("Handicap", wxRB_GROUP);
    m_handicap = text(wxTE_RIGHT, false);
    label("Nom");
    m_nom = new advSearchCtrl(advContext().SetParent(this).SetName("search_nom"));
    m_nom->SetDescriptiveText(wxString::FromUTF8("Recherche Nom, Prénom ou Code ..."));
    fields->Add(m_nom, 1, wxEXPAND | wxALL, 2);
    m_radioEurotest = radio("Coefficient Eurotest", 0);
    m_coefficient = text(wxTE_RIGHT, false);
    label(wxString::FromUTF8("Prénom"));
    m_prenom = text(0, true);
    label("Temps de Base");
    m_baseTime = text(wxTE_RIGHT, false);
    // Output field: ComputeBaseTime writes it and OnModify reads it back.
    m_baseTime->Disable();
    label("Q.R.X.");
    m_club = text(0, true);
    box->Add(fields, 0, wxEXPAND);

    m_tools =
        new advToolBar(advContext().SetParent(this).SetName("tb").SetStyle(wxTB_HORIZONTAL | wxTB_FLAT | wxTB_TEXT));
    m_tools->AddToolBitmap(ID_ADD, "Ajouter", advBitmap("32x32_list_add.png", wxBITMAP_TYPE_PNG), "Ajouter");
    m_tools->AddToolBitmap(ID_MODIFY, "Modifier", advBitmap("32x32_update.png", wxBITMAP_TYPE_PNG), "Modifier");
    m_tools->AddToolBitmap(ID_DELETE, "Supprimer", advBitmap("32x32_list_remove.png", wxBITMAP_TYPE_PNG), "Supprimer");
    m_tools->AddStretchableSpace();
    m_tools->AddToolBitmap(ID_QUIT, "Quitter", advBitmap("vpe32x32_close.png", wxBITMAP_TYPE_PNG), "Quitter (Esc)");
    m_tools->Realize();
    box->Add(m_tools, 0, wxEXPAND);
    SetSizer(box);

    m_completion = new advAutoCompleteFrameOuvreur(m_nom, this);
    m_nom->SetAutoComplete(m_completion, wxString());

    // Tool clicks arrive as menu events, so the tool identifiers are bound with wxEVT_MENU.
    Bind(wxEVT_MENU, &dialogOuvreur::OnAdd, this, ID_ADD);
    Bind(wxEVT_MENU, &dialogOuvreur::OnModify, this, ID_MODIFY);
    Bind(wxEVT_MENU, &dialogOuvreur::OnDelete, this, ID_DELETE);
    Bind(wxEVT_MENU, &dialogOuvreur::OnQuit, this, ID_QUIT);
    m_time->Bind(wxEVT_KILL_FOCUS, &dialogOuvreur::OnTimeKillFocus, this);
    m_handicap->Bind(wxEVT_KILL_FOCUS, &dialogOuvreur::OnFactorKillFocus, this);
    m_coefficient->Bind(wxEVT_KILL_FOCUS, &dialogOuvreur::OnFactorKillFocus, this);
}

bool dialogOuvreur::IsEurotest() const
{
    return m_radioEurotest && m_radioEurotest->GetValue();
}

void dialogOuvreur::SetCompletionActive(bool active)
{
    if (m_nom)
        m_nom->SetAutoCompleteActive(active);
}

// The Handicap column holds the handicap or the coefficient depending on the mode, so its format
// changes with the mode and the grid is redrawn afterwards.
void dialogOuvreur::ApplyMode()
{
    const bool eurotest = IsEurotest();
    m_coefficient->Enable(eurotest);
    m_handicap->Enable(!eurotest);
    if (sqlTable* table = m_list->GetTable())
        table->SetColumnFormatByName("Handicap", eurotest ? FR::kCoefficientFormat : FR::kHandicapFormat);
    m_grid->ForceRefreshAll();
}

void dialogOuvreur::OnModeChange(wxCommandEvent&)
{
    if (m_base && m_base->GetEngine())
        FR::WriteMode(*m_base->GetEngine(), m_event, IsEurotest());
    // The races in memory follow what was written.
    if (sqlTable* races = m_base ? m_base->GetTable("Epreuve") : nullptr)
        for (int row = 0; row < races->GetNbRows(); ++row)
        {
            // Rows that already agree with the mode are left as they are. Going back to Handicap
            // thus blanks a Eurotest distance but keeps other distances.
            const bool euro = FR::IsEurotest(races->GetCellByName("Distance", row));
            if (IsEurotest() != euro)
                races->SetCellByName("Distance", row, IsEurotest() ? FR::kEurotest : "");
        }
    ApplyMode();
}

void dialogOuvreur::ComputeBaseTime()
{
    // The values follow the order of FR::Fields: time, handicap, coefficient, base. The rules may
    // rewrite them, so all four are put back, with ChangeValue, which raises no text event. A
    // refusal is shown after the fields are up to date.
    FR::Fields fields{m_time->GetValue(), m_handicap->GetValue(), m_coefficient->GetValue(), wxString()};
    const wxString refusal = FR::ComputeBaseTime(fields, m_timeFormat, IsEurotest());
    m_time->ChangeValue(fields.time);
    m_handicap->ChangeValue(fields.handicap);
    m_coefficient->ChangeValue(fields.coefficient);
    m_baseTime->ChangeValue(fields.base);
    if (!refusal.empty())
        advPrompt::Box(refusal, "Information", wxOK | wxICON_ERROR);
}

void dialogOuvreur::OnTimeKillFocus(wxFocusEvent& event)
{
    ComputeBaseTime();
    // Focus events have to be skipped so that the native control finishes its own focus handling.
    event.Skip();
}

void dialogOuvreur::OnFactorKillFocus(wxFocusEvent& event)
{
    ComputeBaseTime();
    event.Skip();
}

void dialogOuvreur::ReadIdentity(sqlRecord& fields) const
{
    AddText(fields, "Info", m_info->GetValue());
    AddText(fields, "Matric", m_matric->GetValue());
    AddText(fields, "Nom", m_nom->GetValue());
    AddText(fields, "Prenom", m_prenom->GetValue());
    AddText(fields, "Club", m_club->GetValue());
    // The factor of the current mode is normalised with a decimal point: a value read as 12.5 is
    // stored as 12.50 for a handicap and 12.5000 for a coefficient. An empty field stays empty and
    // does not turn into zero.
    const wxString factor = IsEurotest() ? m_coefficient->GetValue() : m_handicap->GetValue();
    AddText(fields, "Handicap",
            factor.empty() ? wxString() : wxString::FromCDouble(FR::ReadNumber(factor), IsEurotest() ? 4 : 2));
}

// Time, coefficient and base time keep their values. The name field is set apart from the loop
// with SetValue, so OnAdd calls this with completion off.
void dialogOuvreur::ClearIdentity()
{
    for (wxTextCtrl* field : {m_info, m_matric, m_prenom, m_club, m_handicap})
        field->ChangeValue(wxString());
    m_nom->SetValue(wxString());
}

void dialogOuvreur::UpdateTools()
{
    const bool selected = !m_grid->GetSelectedRowList().empty();
    m_tools->EnableTool(ID_MODIFY, selected);
    m_tools->EnableTool(ID_DELETE, selected);
}

void dialogOuvreur::LoadSelection()
{
    sqlTable* table = m_list->GetTable();
    const std::vector<int> rows = m_grid->GetSelectedRowList();
    // Without a usable selection row is -1, cell() returns empty text and the fields are cleared.
    const int row = !rows.empty() && table && rows.front() < table->GetNbRows() ? rows.front() : -1;
    SetCompletionActive(false);
    const auto cell = [table, row](const char* column, const wxString& format = wxString()) {
        return row >= 0 ? table->GetCellByName(column, row, format) : wxString();
    };
    // The same cell fills both factor fields; the mode decides which one counts.
    m_coefficient->ChangeValue(cell("Handicap"));
    m_info->ChangeValue(cell("Info"));
    m_matric->ChangeValue(cell("Matric"));
    m_nom->SetValue(cell("Nom"));
    m_prenom->ChangeValue(cell("Prenom"));
    m_club->ChangeValue(cell("Club"));
    m_handicap->ChangeValue(cell("Handicap"));
    // A null time or one below 1 is shown as blank. The test on row comes first because table may
    // be null when row is -1.
    const bool timed = row >= 0 && !table->IsCellNull(table->GetIndexColumn("Tps"), row) &&
                       table->GetCellIntByName("Tps", row, -1) >= 1;
    m_time->ChangeValue(timed ? sqlChrono::FormatChrono(table->GetCellIntByName("Tps", row), m_timeFormat)
                              : wxString());
    // The base time is worked out again from the loaded fields and not taken from the row's Base
    // cell, so this must follow them.
    ComputeBaseTime();
    UpdateTools();
    SetCompletionActive(true);
}

// Bib, club, time and base time stay as they were.
void dialogOuvreur::FillFromReference(const wxString& code, const wxString& nom, const wxString& prenom,
                                      const wxString& handicap)
{
    SetCompletionActive(false);
    m_matric->ChangeValue(code);
    m_nom->SetValue(nom);
    m_prenom->ChangeValue(prenom);
    m_handicap->ChangeValue(handicap);
    SetCompletionActive(true);
}

void dialogOuvreur::OnAdd(wxCommandEvent&)
{
    SetCompletionActive(false);
    sqlRecord fields;
    ReadIdentity(fields);
    // A negative result means nothing was added, and the fields keep what was typed. The record
    // carries no time, unlike the one OnModify builds.
    if (m_list->Add(fields) >= 0)
    {
        m_grid->ClearSelection();
        m_grid->Synchronize();
        ClearIdentity();
    }
    UpdateTools();
    SetCompletionActive(true);
}

void dialogOuvreur::OnModify(wxCommandEvent&)
{
    const std::vector<int> rows = m_grid->GetSelectedRowList();
    sqlTable* table = m_list->GetTable();
    // Of several selected rows the topmost is modified. The index is checked because the selection
    // belongs to the grid and the rows to the table.
    if (rows.empty() || !table || rows.front() >= table->GetNbRows())
        return;
    SetCompletionActive(false);
    sqlRecord fields;
    ReadIdentity(fields);
    const int32_t time = FR::ParseTime(m_time->GetValue(), m_timeFormat);
    // In Eurotest mode the base time is read back in the standard format, otherwise in the
    // discipline's.
    const int32_t base =
        FR::ParseTime(m_baseTime->GetValue(), IsEurotest() ? wxString(FR::kStandardTimeFormat) : m_timeFormat);
    fields.AddField(new sqlField(new sqlLong(time), "Tps"));
    fields.AddField(new sqlField(new sqlLong(base), "Base"));
    if (m_list->Modify(rows.front(), fields))
        m_grid->RefreshRow(rows.front());
    SetCompletionActive(true);
}

void dialogOuvreur::OnDelete(wxCommandEvent&)
{
    const std::vector<int> rows = m_grid->GetSelectedRowList();
    if (rows.empty())
        return;
    if (advPrompt::Box(FR::DeleteQuestion(static_cast<int>(rows.size())), "Information", wxYES_NO | wxICON_QUESTION) !=
        wxYES)
        return;
    // The selection goes before the rows do; the indices live on in the copied vector.
    m_grid->ClearSelection();
    if (m_list->Delete(rows) > 0)
        m_grid->Synchronize();
    UpdateTools();
}

void dialogOuvreur::OnQuit(wxCommandEvent&)
{
    EndModal(ID_QUIT);
}
