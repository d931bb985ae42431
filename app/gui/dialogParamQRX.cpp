/*
 * Runs a modal dialog that edits one QRX event and its single race held in the base's "Evenement"
 * and "Epreuve" tables. The constructor fills the current record of each table, from row 0 or with
 * defaults, then builds controls whose validators are tied to fields of those records. The chosen
 * stream (filière) filters the disciplines and, except for "Autre", imposes the category grid and
 * the circuit. Saving copies the controls back into the records, checks them and hands the base to
 * `myBaseSetupSave`; the dialog closes with wxID_OK once that write succeeds.
 */
#include "dialogParamQRX.h"

#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "advBitmap.h"
#include "advComboTable.h"
#include "advContext.h"
#include "advControls.h"
#include "advControlsEntry.h"
#include "advPrompt.h"
#include "advTextCtrl.h"
#include "advTools.h"
#include "advValidator.h"
#include "dialogOuvreur.h"
#include "myApp.h"
#include "myBase.h"
#include "myBaseContext.h"
#include "myBaseSetupSave.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace
{
using S = myBaseSetupSave;

// Converts a UTF-8 literal explicitly, because the implicit conversion from `const char*` to
// wxString follows the current locale and could garble the accented letters.
wxString Q8(const char* text)
{
    return wxString::FromUTF8(text);
}

// Works on a copy so the caller's context stays untouched; a label or style the caller had set is
// replaced, the rest is kept.
advContext ParamQRXRecord(const advContext& context)
{
    advContext copy(context);
    copy.SetLabel(Q8("Paramètre Q.R.X.")).SetStyle(wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER);
    return copy;
}

// Gives an empty string when the application has no context, so the defaults of a new event can be
// set without a test at each use.
wxString SchoolCode()
{
    myBaseContext* context = myApp::GetContext();
    return context ? context->GetCodeEcoleQRX() : wxString();
}

// A validator on the record's field (none when the table lacks it).
advValidator FieldValidator(const sqlRecord* record, const char* column)
{
    const sqlField* field = record ? record->GetFieldByName(column) : nullptr;
    return field ? advValidator(field, 0) : advValidator();
}
} // namespace

// Returns true when the dialog ended with wxID_OK, and false at once without a base. The code is
// tested for its sign and not used to load anything: with zero or more, the event and race must
// already be in the base's tables.
bool dialogParamQRX::OpenFromList(wxWindow* parent, myBase* base, int code)
{
    if (!base)
        return false;
    if (code < 0)
        S::ClearEvent(*base);
    dialogParamQRX dialog(advContext().SetParent(parent), base);
    return dialog.ShowModal() == wxID_OK;
}

// The order matters: records first, then the lookup tables that depend on the race record, then
// the controls that refer to both. If either table is missing, it returns before any control is
// built or handler bound.
dialogParamQRX::dialogParamQRX(const advContext& context, myBase* base)
    : advDialog(ParamQRXRecord(context)), m_base(base)
{
    sqlTable* events = base ? base->GetTable("Evenement") : nullptr;
    sqlTable* races = base ? base->GetTable("Epreuve") : nullptr;
    if (!advTools::Assert(events != nullptr && races != nullptr))
        return;
    sqlRecord* event = events->GetRecord();
    sqlRecord* race = races->GetRecord();
    // No row means a new event, whose record gets its defaults here; otherwise row 0 is copied so
    // that the controls show the stored values.
    if (events->GetNbRows() == 0)
    {
        event->SetByName("Code_activite", "QRX");
        event->SetByName("Code_entite", "QRX");
        event->SetByName("Code_saison", base->GetActiveSaison());
        event->SetByName("Code_origine", SchoolCode());
    }
    else
        events->CopyRowToRecord(0);
    // The race is handled separately from the event, so an event loaded without a race still gets
    // a race record, numbered 1, with the same activity, entity, season and origin defaults.
    if (races->GetNbRows() == 0)
    {
        race->SetLongByName("Code_epreuve", 1);
        race->SetByName("Code_activite", "QRX");
        race->SetByName("Code_entite", "QRX");
        race->SetByName("Code_saison", base->GetActiveSaison());
        race->SetByName("Code_origine", SchoolCode());
        race->SetByName("Sexe", "T");
    }
    else
        races->CopyRowToRecord(0);
    // These loads take the race record, so they come after it is filled, and before MakeControls,
    // which hands the resulting tables to the combos.
    base->LoadTableDisciplineEpreuve(*race);
    base->LoadGrilleCategorieEpreuve(*race);
    base->GetTableCircuitQRX();
    SetIcon(advIcon("32x32_qrx.png", wxBITMAP_TYPE_PNG));
    // The fields sit inside static boxes and a collapsible pane rather than directly under the
    // dialog; this flag makes data transfer descend to them.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY);
    MakeControls();

    if (m_discipline)
        m_discipline->Bind(wxEVT_TEXT, &dialogParamQRX::OnDisciplineText, this);
    // Radio button events are command events and propagate up to the dialog, so one binding serves
    // the four streams; OnFiliere tells them apart.
    Bind(wxEVT_RADIOBUTTON, &dialogParamQRX::OnFiliere, this);
    // Toolbar clicks arrive as wxEVT_MENU, so wxID_OK and wxID_CANCEL are bound to that event and
    // not to wxEVT_BUTTON.
    Bind(wxEVT_MENU, &dialogParamQRX::OnSave, this, wxID_OK);
    Bind(wxEVT_MENU, &dialogParamQRX::OnOuvreur, this, ID_OUVREUR);
    Bind(wxEVT_MENU, &dialogParamQRX::OnQuit, this, wxID_CANCEL);
    RefreshTitle();
    Fit();
    Centre(wxBOTH);
}

dialogParamQRX::~dialogParamQRX() = default;

// Builds the layout from top to bottom: general fields, details pane, toolbar. Validators tie most
// fields to the event or race record, so both records must be filled beforehand; the radio buttons
// and the web display box have no validator and are handled by hand.
void dialogParamQRX::MakeControls()
{
    const sqlRecord* event = m_base->GetTable("Evenement")->GetRecord();
    const sqlRecord* race = m_base->GetTable("Epreuve")->GetRecord();
    auto* column = new wxBoxSizer(wxVERTICAL);
    // A label (or check box) level with the one-line field beside it; the
    // labels of the multi-line fields stand at their top.
    const int beside = wxALIGN_CENTER_VERTICAL | wxALL;
    const auto label = [](wxWindow* parent, const wxString& text) {
        return new advStaticText(advContext()
                                     .SetParent(parent)
                                     .SetLabel(text)
                                     .SetStyle(wxALIGN_RIGHT | wxST_NO_AUTORESIZE)
                                     .SetSizeWH(128, -1));
    };
    const auto combo = [](wxWindow* parent, sqlTable* table, const advValidator& validator) {
        auto* control = new advComboTable(advContext().SetParent(parent).SetSizeWH(128, -1).SetValidator(validator));
        control->SetTable(table, "Code", "Code, Libelle");
        return control;
    };
    const auto text = [](wxWindow* parent, const advValidator& validator, long style = 0, int width = 128) {
        return new advTextCtrl(
            advContext().SetParent(parent).SetSizeWH(width, -1).SetStyle(style).SetValidator(validator));
    };
    const auto spin = [](wxWindow* parent, int min, int max, const advValidator& validator) {
        return new advSpinCtrl(advContext()
                                   .SetParent(parent)
                                   .SetSizeWH(64, -1)
                                   .SetMin(min)
                                   .SetMax(max)
                                   .SetStyle(wxSP_ARROW_KEYS | wxALIGN_RIGHT)
                                   .SetValidator(validator));
    };

    auto* general = new wxStaticBoxSizer(wxVERTICAL, this, Q8("Paramètres Généraux"));
    wxWindow* box = general->GetStaticBox();
    auto* streams = new wxStaticBoxSizer(wxHORIZONTAL, box, Q8("Filière"));
    // The snowboard button takes its wording from the circuit table, and falls back to "Snowboard"
    // when that table is absent.
    const sqlTable* circuits = m_base->GetTable("@Circuit_QRX");
    const wxString snowboard = circuits ? circuits->LookupCell("Code", myBase::kCircuitSurfQRX, "Libelle", "Snowboard")
                                        : wxString("Snowboard");
    // The position of a name is its stream number: OnFiliere passes the index to SetFiliere and
    // InitFiliere uses the number from `FiliereOf` as an index. Reordering the names means
    // changing the stream constants too.
    const wxString names[] = {"Bris-Alp", Q8("Mémorial"), snowboard, "Autre"};
    for (int f = 0; f < 4; ++f)
    {
        // wxRB_GROUP on the first button alone starts the group; the next three join it and so
        // exclude one another.
        m_filiere[f] = new wxRadioButton(streams->GetStaticBox(), wxID_ANY, names[f], wxDefaultPosition, wxDefaultSize,
                                         f == 0 ? wxRB_GROUP : 0);
        streams->Add(m_filiere[f], 1, wxALL, 2);
    }
    general->Add(streams, 0, wxEXPAND | wxALL, 2);
    // Four columns hold two label and field pairs per row: discipline and category, then date and
    // time.
    auto* grid = new wxFlexGridSizer(4, 2, 2);
    grid->Add(label(box, "Discipline"), 0, beside, 2);
    m_discipline = combo(box, m_base->GetTable("Discipline"), FieldValidator(race, "Code_discipline"));
    grid->Add(m_discipline, 0, wxALL, 2);
    grid->Add(label(box, Q8("Catégorie")), 0, beside, 2);
    m_grid = combo(box, m_base->GetTable("Grille_Categorie"), FieldValidator(race, "Code_grille_categorie"));
    grid->Add(m_grid, 0, wxALL, 2);
    grid->Add(label(box, "Date"), 0, beside, 2);
    m_date = new advDatePickerCtrl(advContext().SetParent(box).SetValidator(FieldValidator(race, "Date_epreuve")));
    grid->Add(m_date, 0, wxALL, 2);
    grid->Add(label(box, "Heure"), 0, beside, 2);
    m_time = text(box, FieldValidator(race, "Tir"), wxTE_RIGHT);
    grid->Add(m_time, 0, wxALL, 2);
    general->Add(grid, 0, wxALL, 2);
    column->Add(general, 0, wxEXPAND | wxALL, 2);

    // wxCP_NO_TLW_RESIZE leaves the dialog's size alone when the pane is folded or unfolded.
    m_details = new advCollapsiblePane(advContext()
                                           .SetParent(this)
                                           .SetLabel(Q8("Détails"))
                                           .SetStyle(wxCP_NO_TLW_RESIZE | wxTAB_TRAVERSAL | wxBORDER_NONE));
    // The detail controls must be children of the inner pane, not of the collapsible control
    // itself, to be folded with it.
    wxWindow* pane = m_details->GetPane();
    auto* details = new wxFlexGridSizer(2, 2, 2);
    details->AddGrowableCol(1);
    details->Add(label(pane, "Nb. de Manches"), 0, beside, 2);
    auto* runLine = new wxBoxSizer(wxHORIZONTAL);
    m_runs = spin(pane, 1, 9999, FieldValidator(race, "Nombre_de_manche"));
    runLine->Add(m_runs, 0, wxALL, 2);
    runLine->Add(label(pane, "Circuit"), 0, beside, 2);
    // The circuit is kept in the race's "Info" field, which InitFiliere reads back to recognise
    // the stream.
    m_circuit = combo(pane, m_base->GetTable("@Circuit_QRX"), FieldValidator(race, "Info"));
    runLine->Add(m_circuit, 0, wxALL, 2);
    m_webDisplay = new advCheckBox(advContext().SetParent(pane).SetLabel("Affichage Web QRX").SetStyle(wxALIGN_RIGHT));
    // This setting is not a field of either record: it is read here from `myBaseSetupSave` and
    // passed back separately by OnSave.
    m_webDisplay->SetValue(S::GetWebDisplayQRX());
    runLine->Add(m_webDisplay, 0, beside, 2);
    details->Add(runLine, 0, wxALL, 2);
    details->Add(label(pane, "Lieu"), 0, beside, 2);
    details->Add(text(pane, FieldValidator(event, "Station")), 1, wxEXPAND | wxALL, 2);
    details->Add(label(pane, "Organisateur"), 0, beside, 2);
    details->Add(text(pane, FieldValidator(event, "Organisateur")), 1, wxEXPAND | wxALL, 2);
    details->Add(label(pane, Q8("Evénement")), 0, wxALL, 2);
    details->Add(text(pane, FieldValidator(event, "Nom"), wxTE_MULTILINE), 1, wxEXPAND | wxALL, 2);
    // Kept in a member because OnDisciplineText changes its wording according to the discipline.
    m_dropLabel = label(pane, Q8("Dénivelée (m)"));
    details->Add(m_dropLabel, 0, beside, 2);
    m_drop = spin(pane, 0, 9999, FieldValidator(race, "Montee_maxi"));
    details->Add(m_drop, 0, wxALL, 2);
    details->Add(label(pane, "Commentaire"), 0, wxALL, 2);
    details->Add(text(pane, FieldValidator(event, "Commentaire"), wxTE_MULTILINE), 1, wxEXPAND | wxALL, 2);
    details->Add(label(pane, "Commentaire Live"), 0, beside, 2);
    details->Add(text(pane, FieldValidator(event, "Commentaire_live")), 1, wxEXPAND | wxALL, 2);
    pane->SetSizer(details);
    // Unfolded before the constructor calls Fit, so the initial size makes room for the details.
    m_details->Expand();
    column->Add(m_details, 1, wxEXPAND | wxALL, 2);

    auto* bar = new advToolBar(advContext().SetParent(this).SetStyle(wxTB_HORIZONTAL | wxTB_FLAT | wxTB_TEXT));
    bar->AddToolBitmap(wxID_OK, "Enregistrer", advBitmap("32x32_ok.png", wxBITMAP_TYPE_PNG), "Enregistrer (F2)");
    bar->AddStretchableSpace();
    bar->AddToolBitmap(ID_OUVREUR, "Ouvreur", advBitmap("32x32_ouvreur.png", wxBITMAP_TYPE_PNG),
                       "Gestion des Ouvreurs");
    bar->AddStretchableSpace();
    bar->AddToolBitmap(wxID_CANCEL, "Quitter", advBitmap("vpe32x32_close.png", wxBITMAP_TYPE_PNG), "Quitter (Esc)");
    bar->Realize();
    column->Add(bar, 0, wxEXPAND | wxALL, 2);
    SetSizer(column);
}

// Gives null for a number outside 0 to 3.
wxRadioButton* dialogParamQRX::GetFiliereButton(int filiere) const
{
    return filiere >= 0 && filiere < 4 ? m_filiere[filiere] : nullptr;
}

// The stream is applied after the transfer because it may replace the discipline, grid and circuit
// just loaded from the record; in the reverse order the transfer would overwrite its choices.
void dialogParamQRX::InitDialog()
{
    advDialog::InitDialog();
    TransferDataToWindow();
    InitFiliere();
}

// Builds the title from the records, not from the controls, and leaves out the parts that are
// empty. With event code 12, discipline R and no station, date or time, it reads "Paramètres
// Course n°12 : R".
void dialogParamQRX::RefreshTitle()
{
    const sqlRecord* event = m_base->GetTable("Evenement")->GetRecord();
    const sqlRecord* race = m_base->GetTable("Epreuve")->GetRecord();
    wxString title = Q8("Paramètres Course");
    if (!event->GetStringByName("Code").empty())
        title += Q8(" n°") + event->GetStringByName("Code");
    title += " : ";
    if (!race->IsNullByName("Code_discipline"))
        title += race->GetStringByName("Code_discipline");
    if (!event->IsNullByName("Station"))
        title += " / " + event->GetStringByName("Station");
    if (!race->IsNullByName("Date_epreuve"))
        title += " le " + race->GetStringByName("Date_epreuve");
    if (!race->IsNullByName("Tir"))
        title += Q8(" à ") + race->GetStringByName("Tir");
    SetTitle(title);
}

// ---------------------------------------------------------------- streams

void dialogParamQRX::InitFiliere()
{
    const sqlTable* races = m_base->GetTable("Epreuve");
    // Without a stored race there is nothing to deduce a stream from, so the dialog starts on
    // Bris-Alp.
    if (races->GetNbRows() == 0)
        return SetFiliere(S::kBrisalp);
    // The stream itself is not read from a field: it is worked out from the stored discipline,
    // category grid and circuit of row 0. The result indexes `m_filiere`, so it must stay within 0
    // to 3.
    const int filiere = S::FiliereOf(races->GetCellByName("Code_discipline", 0),
                                     races->GetCellByName("Code_grille_categorie", 0), races->GetCellByName("Info", 0));
    // Setting a radio button from code sends no event, hence the explicit call to SetFiliere that
    // follows.
    m_filiere[filiere]->SetValue(true);
    SetFiliere(filiere);
}

// Applies a stream to the three combos; it does nothing until they exist. It does not touch the
// radio buttons, so a caller that is not reacting to a click has to set the button itself.
void dialogParamQRX::SetFiliere(int filiere)
{
    if (!m_discipline || !m_grid || !m_circuit)
        return;
    // Read before the list is rebuilt, so that `FiliereDiscipline` can take the user's present
    // choice into account.
    const wxString current = m_discipline->GetValue();
    // The disciplines are reloaded on each change because the filter below narrows the table in
    // place. Going from Snowboard to Bris-Alp would otherwise filter a list already reduced to
    // snowboard, and "Autre" would not get the full list back.
    sqlTable* disciplines = m_base->LoadTableDisciplineEpreuve(*m_base->GetTable("Epreuve")->GetRecord());
    if (disciplines && filiere != S::kAutre)
        disciplines->CopyWhere(S::FiliereCondition(filiere), disciplines);
    m_discipline->RefreshList();
    m_discipline->SetValue(S::FiliereDiscipline(filiere, current));
    // "Autre" leaves the grid and circuit at their present values and opens them to editing; the
    // other streams impose both values and lock the two combos.
    const bool free = filiere == S::kAutre;
    if (!free)
    {
        m_grid->SetValue(S::FiliereGrid(filiere));
        m_circuit->SetValue(S::FiliereCircuit(filiere));
    }
    m_grid->Enable(free);
    m_circuit->Enable(free);
}

void dialogParamQRX::SetFiliereBrisalp()
{
    SetFiliere(S::kBrisalp);
}
void dialogParamQRX::SetFiliereMemorial()
{
    SetFiliere(S::kMemorial);
}
void dialogParamQRX::SetFiliereSnowboard()
{
    SetFiliere(S::kSnowboard);
}
void dialogParamQRX::SetFiliereAutre()
{
    SetFiliere(S::kAutre);
}

// The index of the button that sent the event is the stream number; an event from another radio
// button matches none and is ignored.
void dialogParamQRX::OnFiliere(wxCommandEvent& event)
{
    for (int f = 0; f < 4; ++f)
        if (m_filiere[f] && event.GetEventObject() == m_filiere[f])
            SetFiliere(f);
}

// For disciplines "R" and "VITESSE" the number is labelled as a distance, otherwise as a drop.
// Just the label changes: the value stays in the same control and the same "Montee_maxi" field.
void dialogParamQRX::OnDisciplineText(wxCommandEvent&)
{
    if (!m_discipline || !m_dropLabel)
        return;
    const wxString discipline = m_discipline->GetValue();
    m_dropLabel->SetLabel(discipline == "R" || discipline == "VITESSE" ? wxString("Distance (m)")
                                                                       : Q8("Dénivelée (m)"));
}

// ---------------------------------------------------------------- checks and save

bool dialogParamQRX::CheckGrilleCategorie(const wxString& grid)
{
    return S::CheckGrilleCategorieQRX(*m_base, grid);
}

// Stops at the first failure with one message, and moves the focus to the control at fault for the
// discipline and the grid. It also has a side effect OnSave relies on: the controls are copied
// into the records.
bool dialogParamQRX::CheckParam()
{
    // Must come first, since the grid and date checks below read the race record and would
    // otherwise judge the values from before the edit.
    TransferDataFromWindow();
    const wxString caption = Q8("Information Paramètres Q.R.X.");
    const long style = wxOK | wxICON_ERROR;
    // A negative selection means the text matches no entry of the list, which the current stream
    // may have narrowed.
    if (!m_discipline || m_discipline->GetSelection() < 0)
    {
        advPrompt::Box("La zone Discipline est invalide !", caption, style);
        if (m_discipline)
            m_discipline->SetFocus();
        return false;
    }
    const wxString gridMessage = Q8("La zone Grille de Catégorie est invalide !");
    const sqlRecord* race = m_base->GetTable("Epreuve")->GetRecord();
    // The grid has to be an entry of the list and also pass the QRX rule; the tests run in that
    // order, so the rule is not consulted for an unlisted grid.
    if (!m_grid || m_grid->GetSelection() < 0 || !CheckGrilleCategorie(race->GetStringByName("Code_grille_categorie")))
    {
        advPrompt::Box(gridMessage, caption, style);
        if (m_grid)
            m_grid->SetFocus();
        return false;
    }
    if (race->IsNullByName("Date_epreuve"))
    {
        advPrompt::Box("La Date de la course est vide ! ", "Information Course", style);
        return false;
    }
    return true;
}

// CheckParam has to succeed before the write, both for its checks and because it brings the
// records up to date. Ending with wxID_OK is what makes OpenFromList return true.
void dialogParamQRX::OnSave(wxCommandEvent&)
{
    if (!CheckParam())
        return;
    // A failed write keeps the dialog open with the records as they were.
    if (!S::SaveQRX(*m_base, m_webDisplay && m_webDisplay->GetValue()))
        return;
    EndModal(wxID_OK);
}

// Opens the forerunners' dialog over this one on the same base, without running CheckParam or
// saving first; its answer is ignored and this dialog stays open.
void dialogParamQRX::OnOuvreur(wxCommandEvent&)
{
    dialogOuvreur forerunners(advContext().SetParent(this), m_base, 1);
    forerunners.ShowModal();
}

// Leaves without calling the save, and OpenFromList then returns false.
void dialogParamQRX::OnQuit(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}
