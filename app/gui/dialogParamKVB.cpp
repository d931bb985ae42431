/*
 * Edits the settings of a competition: the event, its races in a grid, and the lists the controls
 * choose from. The constructor first fills the current records of the event and race tables, then
 * loads the lists that depend on the race, then loads the layout and wires its controls. Controls
 * are looked up by name in the layout, so a lookup can give null and is tested. Changing the
 * entity or the category grid updates the race record and reloads the dependent lists. Saving
 * commits the cell being edited, checks the event and hands over to myBaseSetupSave; the header
 * and list commands go on only after a successful save.
 */
#include "dialogParamKVB.h"

#include <algorithm>
#include <vector>

#include <lua.hpp>
#include <wx/busyinfo.h>
#include <wx/grid.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "advAutoCompleteFrame.h"
#include "advBitmap.h"
#include "advComboTable.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advGrid.h"
#include "advGridCellEditors.h"
#include "advGridTableBase.h"
#include "advMenu.h"
#include "advPrompt.h"
#include "advSearchCtrl.h"
#include "advSearchCtrlButton.h"
#include "advTemplate.h"
#include "advTextCtrl.h"
#include "advTools.h"
#include "advValidator.h"
#include "luaAppConsole.h"
#include "luaArgs.h"
#include "myBase.h"
#include "myBaseSetupSave.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace
{
const long kParamErrorBox = wxOK | wxCENTRE | wxICON_ERROR;

// Decodes accented literals as UTF-8 explicitly; a plain conversion to wxString would depend on
// the current locale.
wxString P8(const char* text)
{
    return wxString::FromUTF8(text);
}

// The width is fixed at 800 and the height follows the display but is at least 480: a computed
// height of 720 is kept, one of 400 becomes 480.
advContext ParamKVBRecord(const advContext& context)
{
    advContext copy(context);
    const wxSize size = advTools::GetDisplaySizeRatio(context.GetParent(), 3, 4, 800, 480);
    copy.SetSizeWH(800, std::max(480, size.GetHeight()))
        .SetStyle(wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER)
        .SetLabel(P8("Paramètres Course"));
    return copy;
}

// Zero marks an identifier not yet reserved. The first call reserves it and the slot keeps it, so
// the tool bar, the context menu and the event bindings agree, also in dialogs opened later.
int ReservedId(int& slot)
{
    if (slot == 0)
        slot = advTools::ReserveIds(1);
    return slot;
}

int idRaceAdd = 0;
int idRaceDelete = 0;
int idHeader = 0;
int idList = 0;
} // namespace

int dialogParamKVB::IdRaceAdd()
{
    return ReservedId(idRaceAdd);
}
int dialogParamKVB::IdRaceDelete()
{
    return ReservedId(idRaceDelete);
}
int dialogParamKVB::IdHeader()
{
    return ReservedId(idHeader);
}
int dialogParamKVB::IdList()
{
    return ReservedId(idList);
}

// A negative code means a new event: the base is cleared, so the constructor finds no rows and
// fills in defaults. With another code nothing is loaded here; the dialog shows what the base
// already holds. The result is true when the dialog ended with wxID_OK, which EndModal gives once
// a save has succeeded.
bool dialogParamKVB::OpenFromList(wxWindow* parent, myBase* base, int code, const wxString& activity)
{
    if (!base)
        return false;
    if (code < 0)
        myBaseSetupSave::ClearEvent(*base);
    dialogParamKVB dialog(advContext().SetParent(parent), base, activity);
    return dialog.ShowModal() == wxID_OK;
}

dialogParamKVB::dialogParamKVB(const advContext& context, myBase* base, const wxString& activity)
    : advDialog(ParamKVBRecord(context)), m_base(base)
{
    SetIcon(advIcon("32x32_zdpl.png", wxBITMAP_TYPE_PNG));
    sqlTable* events = base ? base->GetTable("Evenement") : nullptr;
    sqlTable* races = base ? base->GetTable("Epreuve") : nullptr;
    // When a table is missing the constructor stops with m_rules still null, and Save and
    // CheckRace then answer false.
    if (!advTools::Assert(events != nullptr && races != nullptr))
        return;
    sqlRecord* event = events->GetRecord();
    sqlRecord* race = races->GetRecord();
    // Row 0 goes into the table's own record because the title, the codex control and the entity
    // handler work on GetRecord(), not on the rows.
    if (events->GetNbRows() > 0)
        events->CopyRowToRecord(0);
    else
    {
        event->SetByName("Code_activite", activity);
        event->SetByName("Code_saison", base->GetActiveSaison());
        event->SetByName("Code_origine", "KVB");
    }
    if (races->GetNbRows() > 0)
        races->CopyRowToRecord(0);
    else
    {
        // A new event starts with one race, numbered 1, so the grid has a row to edit.
        race->SetLongByName("Code_epreuve", 1);
        race->SetByName("Code_saison", base->GetActiveSaison());
        race->SetByName("Code_activite", activity);
        races->AddRow();
    }
    m_rules = std::make_unique<myBaseSetupSave>(*base);

    wxString entity = base->GetCodeEntite();
    if (entity.empty())
        entity = "KVB";
    // For FIS the first race's transfer code replaces the event's codex if it is at least as long:
    // seven characters replace a codex of four or seven, but not one of eight.
    if (entity == "FIS" &&
        race->GetStringByName("Fichier_transfert").length() >= event->GetStringByName("Codex").length())
        event->SetByName("Codex", race->GetStringByName("Fichier_transfert"));

    // These loads take the race record, so they come after it is filled, and before the combos and
    // grid editors are given the tables.
    base->GetTableConfirmation();
    base->LoadSexe(true);
    base->LoadTableDisciplineEpreuve(*race);
    base->LoadRegroupementEpreuve(*race);
    base->LoadNiveauEpreuve(*race);
    base->LoadGrilleCategorieEpreuve(*race);
    base->LoadCategorieEpreuve(*race);

    if (advTemplateConsole* layout = GetTemplate(true))
        if (luaAppConsole* console = layout->GetLuaConsole(true))
        {
            lua_State* state = console->GetState();
            // Both globals are set before LoadTemplate, so a script run while the layout loads can
            // read them.
            lua_pushstring(state, entity.utf8_str());
            lua_setglobal(state, "entite");
            // The dialog keeps its base: the script's handle does not own it.
            luaTools::PushSqlBaseEngine(state, 0, base, base->GetEngine());
            lua_setglobal(state, "driver");
        }
    LoadTemplate("./res/res.xml", "root/panel", "name", "param_kvb");

    // One pop-up serves the four search fields; OnAutoComplete tells them apart by the key given
    // to SetAutoComplete.
    m_completion = new advAutoCompleteFrame(advContext().SetParent(this));

    if (auto* combo = GetTemplateObject<advComboTable>("combo_entite"))
    {
        // Every entity of the database: the restricted list holds the
        // mountain federation alone, so the national and international
        // events the dialog serves would never pass the entity check.
        sqlTable* entities = base->GetTable("Entite");
        // Loaded only when empty, so rows already in the base are reused.
        if (entities && entities->GetNbRows() == 0 && base->GetEngine())
            base->GetEngine()->TableLoad(entities);
        combo->SetTable(entities, "Code", "Code, Libelle");
        combo->Bind(wxEVT_TEXT, &dialogParamKVB::OnEntityChange, this);
    }
    if (auto* combo = GetTemplateObject<advComboTable>("combo_categorie"))
    {
        combo->SetTable(base->GetTable("Grille_Categorie"), "Code", "Code, Libelle");
        combo->Bind(wxEVT_KILL_FOCUS, &dialogParamKVB::OnCategoryGridKillFocus, this);
    }
    struct Search
    {
        const char* name;
        const char* table;
        const char* column;
        const char* visible;
        const char* title;
        const char* key;
    };
    // The last member is the completion key and has to match a name in the values table of
    // OnAutoComplete; a key without a match there gets no rows.
    const Search searches[] = {
        {"search_nation", "Nation", "Code", "Code, Libelle", "Liste des Nations", "Nation"},
        {"search_comite", "Comite", "Code", "Code, Libelle, Numero", "Liste des Comités", "Comite"},
        {"search_club", "Club", "Nom_reduit", "Matric, Nom_reduit, Nom_complet", "Liste des Clubs", "Club"},
        {"search_station", "Station", "Nom", "Nom", "Liste des Stations", "Station"},
    };
    for (const Search& search : searches)
    {
        auto* control = GetTemplateObject<advSearchCtrlButton>(search.name);
        if (!control)
            continue;
        sqlTable* table = base->GetTable(search.table);
        const wxString name = search.table;
        // Clubs are not loaded here because they depend on the committee; LoadClubs fetches them
        // when the list drops down and before the event is checked.
        if (table && table->GetNbRows() == 0)
        {
            if (name == "Nation")
                base->LoadNation();
            else if (name == "Comite")
                base->LoadComite();
            else if (name == "Station")
                base->LoadStation();
        }
        control->SetButtonMode(advSearchCtrlButton::BUTTON_SINGLE);
        control->SetSelection(table, search.column, search.visible, wxString::FromUTF8(search.title));
        if (advSearchCtrl* field = control->GetSearchCtrl())
            field->SetAutoComplete(m_completion, search.key);
        if (name == "Club")
            control->Bind(wxEVT_COMBOBOX_DROPDOWN, &dialogParamKVB::OnClubDropDown, this);
    }
    // This tests the base's entity code as it stands on opening, not what the user later picks in
    // the combo.
    if (entity == "FIS")
        if (wxWindow* codex = GetTemplateObject<wxTextCtrl>("codex_fis"))
        {
            codex->Bind(wxEVT_KILL_FOCUS, &dialogParamKVB::OnCodexFisKillFocus, this);
            if (auto* label = GetTemplateObject<wxStaticText>("static_codex"))
                label->SetLabel("Codex F.I.S.");
        }

    SetUpGrid(activity);
    BuildToolBar();
    RefreshTitle();
    RefreshToolBar();
    Fit();
    Centre(wxBOTH);

    // The tool bar and the grid's context menu use the same identifiers, so both reach these
    // handlers.
    Bind(wxEVT_MENU, &dialogParamKVB::OnSave, this, wxID_OK);
    Bind(wxEVT_MENU, &dialogParamKVB::OnRaceAdd, this, IdRaceAdd());
    Bind(wxEVT_MENU, &dialogParamKVB::OnRaceDelete, this, IdRaceDelete());
    Bind(wxEVT_MENU, &dialogParamKVB::OnHeader, this, IdHeader());
    Bind(wxEVT_MENU, &dialogParamKVB::OnList, this, IdList());
    Bind(wxEVT_MENU, &dialogParamKVB::OnQuit, this, wxID_CANCEL);
    m_completion->Bind(advEVT_AUTOCOMPLETE, &dialogParamKVB::OnAutoComplete, this);
    // Switched on last, once its handler is bound and the fields are set up.
    m_completion->SetActive(true);
}

dialogParamKVB::~dialogParamKVB()
{
    // The search fields go with the dialog's children: they let the pop-up go first.
    for (const char* name : {"search_nation", "search_comite", "search_club", "search_station"})
        if (auto* control = GetTemplateObject<advSearchCtrlButton>(name))
            if (advSearchCtrl* field = control->GetSearchCtrl())
                field->SetAutoComplete(nullptr, wxString());
}

// Looked up by name on each call and null if the layout has no such grid, which is why callers
// test the result.
advGrid* dialogParamKVB::GetGrid() const
{
    return GetTemplateObject<advGrid>("grid_epreuve");
}

// Gives empty text when the layout or the control is absent. Save relies on this: codex_fis may
// not be in the layout.
wxString dialogParamKVB::TextOf(const wxString& name)
{
    advTemplateConsole* layout = GetTemplate(false);
    wxObject* control = layout ? layout->GetObjectByName(name) : nullptr;
    return control ? advTemplate::GetValueOfObject(control) : wxString();
}

// ---------------------------------------------------------------- set-up

void dialogParamKVB::SetUpGrid(const wxString& activity)
{
    advGrid* grid = GetGrid();
    sqlTable* races = m_base->GetTable("Epreuve");
    if (!grid || !races)
        return;
    wxString visible = "Code_discipline, Code_regroupement, Code_niveau, Code_categorie, Sexe";
    // Distance is a column for Nordic activities only.
    if (myBase::IsActiviteNordique(activity))
        visible += ", Distance";
    visible += ", Fichier_transfert, Codex_obligatoire";
    // Whatever is not O, an empty cell included, becomes N, so the column holds one of the two
    // codes that OnGridCellContext turns into words.
    for (int row = 0; row < races->GetNbRows(); ++row)
        if (races->GetCellByName("Codex_obligatoire", row) != "O")
            races->SetCellByName("Codex_obligatoire", row, "N");
    auto* model = new advGridTableBase(advContext());
    model->SetTable(races, visible);
    grid->SetGridTable(model, true, wxGrid::wxGridSelectRows);
    struct Editor
    {
        const char* column;
        const char* table;
        const char* visible;
        bool upper;
    };
    const Editor editors[] = {
        {"Code_discipline", "Discipline", "Code, Libelle", true},
        {"Code_regroupement", "Regroupement", "Code, Libelle", false},
        {"Code_niveau", "Niveau", "Code, Libelle, Niveau", true},
        {"Code_categorie", "Categorie", "Code, Libelle, An_min, An_max", true},
        {"Sexe", "Sexe", "Code, Libelle", true},
        {"Codex_obligatoire", "_confirmation_", "Code, Valeur", false},
    };
    // The combo editors store the Code column and show the visible ones beside it. The upper flag
    // forces capitals while typing; the grouping and confirmation codes go without it.
    for (const Editor& e : editors)
    {
        advContext record;
        record.SetSqlTable(m_base->GetTable(e.table)).SetColumn("Code").SetVisibleColumns(e.visible);
        if (e.upper)
            record.SetCharFilter(advCHAR_FILTER_UPPER);
        // A new attribute is made for each column, since the grid takes it over, and the attribute
        // in turn takes over its editor; neither is deleted here.
        auto* attr = new wxGridCellAttr;
        attr->SetEditor(new advGridCellComboEditor(record));
        attr->SetAlignment(wxALIGN_CENTRE, wxALIGN_CENTRE);
        grid->SetColAttr(e.column, attr);
    }
    grid->EnableEditing(true);
    grid->SetSelectionMode(wxGrid::wxGridSelectRows);
    // Grid events travel up to the parent, so the dialog binds them to itself and uses the grid's
    // id to ignore events from other controls.
    const int id = grid->GetId();
    Bind(GRID_CONTEXT_MENU, &dialogParamKVB::OnGridContextMenu, this, id);
    Bind(GRID_CELL_CONTEXT, &dialogParamKVB::OnGridCellContext, this, id);
    Bind(wxEVT_GRID_EDITOR_SHOWN, &dialogParamKVB::OnGridEditorShown, this, id);
    Bind(wxEVT_GRID_RANGE_SELECTED, &dialogParamKVB::OnGridRangeSelect, this, id);
}

void dialogParamKVB::BuildToolBar()
{
    auto* bar = GetTemplateObject<advToolBar>("tb");
    if (!bar)
        return;
    const auto bitmap = [](const char* name) { return advBitmap(name, wxBITMAP_TYPE_PNG); };
    // wxID_OK is the save command here: OnSave handles it and leaves the dialog open.
    bar->AddToolBitmap(wxID_OK, "Enregistrer", bitmap("32x32_ok.png"), "Enregistrer (F2)");
    bar->AddStretchableSpace();
    bar->AddToolBitmap(IdRaceAdd(), "Ajouter", bitmap("32x32_list_add.png"), "Ajouter une Epreuve");
    bar->AddToolBitmap(IdRaceDelete(), "Suppression", bitmap("32x32_list_remove.png"), "Suppression Epreuve(s) ");
    bar->AddStretchableSpace();
    bar->AddToolBitmap(IdHeader(), P8("Entête"), bitmap("32x32_options.png"), "En-Tête (F9)");
    bar->AddToolBitmap(IdList(), "Liste", bitmap("32x32_select.png"), "Liste (F10)");
    bar->AddStretchableSpace();
    bar->AddToolBitmap(wxID_CANCEL, "Quitter", bitmap("vpe32x32_close.png"), "Quitter (Esc)");
    bar->Realize();
}

// Builds the title from the current event and race records and leaves out what is null. Code 12,
// activity ALP, entity FIS, discipline SL and station Tignes give "Paramètres Course n°12 :
// ALP-FIS-SL / Tignes"; the support list and the date are added when present.
void dialogParamKVB::RefreshTitle()
{
    const sqlRecord* event = m_base->GetTable("Evenement")->GetRecord();
    const sqlRecord* race = m_base->GetTable("Epreuve")->GetRecord();
    wxString title = P8("Paramètres Course");
    if (!event->GetStringByName("Code").empty())
        title += P8(" n°") + event->GetStringByName("Code");
    title += " : " + event->GetStringByName("Code_activite");
    if (!event->IsNullByName("Code_entite"))
        title += "-" + event->GetStringByName("Code_entite");
    if (!race->IsNullByName("Code_discipline"))
        title += "-" + race->GetStringByName("Code_discipline");
    if (!event->IsNullByName("Code_liste"))
        title += " (Liste Support = " + event->GetStringByName("Code_liste") + ")";
    if (!event->IsNullByName("Station"))
        title += " / " + event->GetStringByName("Station");
    if (!race->IsNullByName("Date_epreuve"))
        title += " le " + race->GetStringByName("Date_epreuve");
    SetTitle(title);
}

void dialogParamKVB::RefreshToolBar()
{
    advGrid* grid = GetGrid();
    auto* bar = GetTemplateObject<advToolBar>("tb");
    // Deleting needs a selection, so this is called again after the selection changes and after
    // races are removed.
    if (grid && bar)
        bar->EnableTool(IdRaceDelete(), grid->GetSelectedRowCount() > 0);
}

void dialogParamKVB::LoadClubs()
{
    // The list follows the committee shown in the control at this moment, so it has to be loaded
    // again after the committee changes.
    m_base->LoadClubComite(TextOf("search_comite"));
}

// ---------------------------------------------------------------- event controls

void dialogParamKVB::SwapCodexControl(const wxString& entity)
{
    advTemplateConsole* layout = GetTemplate(false);
    auto* box = GetTemplateObject<wxStaticBox>("staticbox_codex");
    auto* label = GetTemplateObject<wxStaticText>("static_codex");
    if (!layout || !box || !label)
        return;
    const bool hasEvent = layout->GetObjectByName("codex_evenement") != nullptr;
    const bool hasFis = layout->GetObjectByName("codex_fis") != nullptr;
    sqlRecord* event = m_base->GetTable("Evenement")->GetRecord();
    const bool fis = entity == "FIS";
    // A swap happens only when the layout holds the other control and not the wanted one. Choosing
    // FIS while codex_fis is already there returns here, so a repeated change of entity has no
    // effect.
    if (fis ? !(hasEvent && !hasFis) : !(!hasEvent && hasFis))
        return;
    // Both variants are tied to the event's Codex field, so the value survives the swap. The FIS
    // control can be typed in, the other is read-only.
    const advValidator validator(event->GetFieldByName("Codex"), 0);
    advContext record;
    record.SetParent(box).SetValidator(validator).SetName(fis ? "codex_fis" : "codex_evenement");
    if (!fis)
        record.SetStyle(wxTE_READONLY | wxTE_CENTRE);
    auto* control = new advTextCtrl(record);
    layout->ReplaceObject(fis ? "codex_evenement" : "codex_fis", fis ? "codex_fis" : "codex_evenement", control);
    label->SetLabel(fis ? "Codex F.I.S." : P8("Code Evénement"));
    // The new control starts empty, so the record's value is put in by hand, without raising a
    // text event.
    control->ChangeValue(event->GetStringByName("Codex"));
}

void dialogParamKVB::OnEntityChange(wxCommandEvent& event)
{
    event.Skip();
    auto* entities = GetTemplateObject<advComboTable>("combo_entite");
    auto* grids = GetTemplateObject<advComboTable>("combo_categorie");
    if (!entities || !grids)
        return;
    const sqlRecord* eventRecord = m_base->GetTable("Evenement")->GetRecord();
    sqlRecord* race = m_base->GetTable("Epreuve")->GetRecord();
    const wxString entity = entities->GetValue();
    // Entity, activity and season go into the race record first, because the loads below take
    // their criteria from it.
    race->SetByName("Code_entite", entity);
    race->SetByName("Code_activite", eventRecord->GetStringByName("Code_activite"));
    race->SetByName("Code_saison", eventRecord->GetStringByName("Code_saison"));
    m_base->LoadGrilleCategorieEpreuve(*race);
    m_base->LoadCategorieEpreuve(*race);
    // The combo's list is refreshed after its table has been reloaded; before that it would still
    // show the previous entity's category grids.
    grids->RefreshList();
    m_base->LoadTableDisciplineEpreuve(*race);
    m_base->LoadRegroupementEpreuve(*race);
    m_base->LoadNiveauEpreuve(*race);
    SwapCodexControl(entity);
    // The codex control may have been replaced, so the layout is fitted again.
    if (advTemplate* layout = dynamic_cast<advTemplate*>(GetTemplate(false)))
        layout->Fit();
}

void dialogParamKVB::OnCategoryGridKillFocus(wxFocusEvent& event)
{
    event.Skip();
    if (auto* combo = GetTemplateObject<advComboTable>("combo_categorie"))
    {
        sqlRecord* race = m_base->GetTable("Epreuve")->GetRecord();
        // The chosen category grid is written to the race record before the reload, which takes
        // that record.
        race->SetByName("Code_grille_categorie", combo->GetValue());
        m_base->LoadCategorieEpreuve(*race);
    }
}

void dialogParamKVB::OnClubDropDown(wxCommandEvent& event)
{
    // The clubs are loaded before the event goes on, so the list that drops down is that of the
    // current committee.
    LoadClubs();
    event.Skip();
}

void dialogParamKVB::OnCodexFisKillFocus(wxFocusEvent& event)
{
    auto* control = GetTemplateObject<wxTextCtrl>("codex_fis");
    if (!control)
        return event.Skip();
    const wxString text = control->GetValue();
    if (!myBaseSetupSave::CheckCodexInternational(*m_base, text))
    {
        // The focus is still moving while this handler runs, so taking it back is postponed until
        // the event is over. On this path the event is not skipped and the grid is not touched.
        control->CallAfter([control] { control->SetFocus(); });
        return;
    }
    sqlTable* races = m_base->GetTable("Epreuve");
    advGrid* grid = GetGrid();
    if (!text.empty() && grid && races->GetNbRows() > 0)
    {
        // The first race takes the codex: from FRA1234 both fields get FRA1234 and the
        // international part gets 1234, the four characters after the first three. Anything beyond
        // the seventh character is dropped. Empty text leaves the race unchanged.
        races->SetCellByName("Fichier_transfert", 0, text.Left(7));
        races->SetCellByName("Codex", 0, text.Left(7));
        // Not every race table has this column, so its presence is tested first.
        if (races->GetIndexColumn("Fichier_transfert_int") >= 0)
            races->SetCellByName("Fichier_transfert_int", 0, text.Mid(3, 4));
        grid->RefreshRow(0);
    }
    event.Skip();
}

void dialogParamKVB::OnAutoComplete(wxCommandEvent& event)
{
    if (!m_completion || !m_base)
        return;
    const wxString text = event.GetString();
    if (text.empty())
    {
        m_completion->Hide();
        return;
    }
    wxBusyCursor busy;
    // The event's client data is the search field that raised it, and its completion column is the
    // key set in the constructor. Without an owner the key is empty and no table is chosen.
    auto* owner = static_cast<advSearchCtrl*>(event.GetClientData());
    const wxString key = owner ? owner->GetAutoCompleteColumn() : wxString();
    // Pairs a completion key with the column given to the pop-up, the same columns the search
    // buttons use.
    static const std::pair<const char*, const char*> values[] = {
        {"Nation", "Code"}, {"Comite", "Code"}, {"Club", "Nom_reduit"}, {"Station", "Nom"}};
    for (const auto& [name, column] : values)
        if (key == name)
        {
            // When no table comes back, the pop-up keeps the one it had. The committee's text goes
            // along with every search.
            if (sqlTable* rows = myBaseSetupSave::FillCompletion(*m_base, key, text, TextOf("search_comite")))
                m_completion->SetTable(rows, column);
            break;
        }
    if (!m_completion->IsShown())
        m_completion->Popup();
}

// ---------------------------------------------------------------- checks and save

bool dialogParamKVB::CheckEvent()
{
    // Moves the controls' values into the records through the validators; without it the save
    // would work on old values.
    TransferDataFromWindow();
    // Shows the message, moves the focus to the faulty control and returns false, so the checks
    // below stop at the first failure.
    const auto fail = [this](const wxString& text, const wxString& caption, long style, const wxString& focus) {
        advPrompt::Box(text, caption, style);
        if (advTemplate* layout = dynamic_cast<advTemplate*>(GetTemplate(false)))
            layout->SetFocus(focus);
        return false;
    };
    auto* entities = GetTemplateObject<advComboTable>("combo_entite");
    // A negative selection means that the text matches no entry of the list.
    if (!entities || entities->GetSelection() < 0)
        return fail(P8("La zone Entité est invalide !"), "Information Course", wxOK | wxCENTRE, "combo_entite");
    auto* grids = GetTemplateObject<advComboTable>("combo_categorie");
    if (!grids || grids->GetSelection() < 0)
        return fail(P8("La zone Grille de Catégorie est invalide !"), "Erreur", kParamErrorBox, "combo_categorie");
    const bool kvb = entities->GetValue() == "KVB";
    // Committee and club are required for KVB events only.
    if (kvb)
    {
        auto* committee = GetTemplateObject<advSearchCtrlButton>("search_comite");
        if (!committee || committee->GetSelection() < 0)
            return fail(P8("La zone Comité est invalide !"), "Erreur", kParamErrorBox, "search_comite");
        // The club list is otherwise filled when it drops down, so it is loaded for the current
        // committee before the club is checked against it.
        LoadClubs();
        auto* club = GetTemplateObject<advSearchCtrlButton>("search_club");
        if (!club || club->GetSelection() < 0)
            return fail("La zone Club est invalide !", "Erreur", kParamErrorBox, "search_club");
    }
    auto* station = GetTemplateObject<advSearchCtrlButton>("search_station");
    // Any text will do for the station; unlike the entity or the club, it need not be in the list.
    if (!station || station->GetValue().empty())
        return fail("La zone Station est invalide !", "Erreur", kParamErrorBox, "search_station");
    auto* organiser = GetTemplateObject<wxTextCtrl>("organisateur");
    if (!organiser || organiser->GetValue().empty())
        return fail(P8("L'organisateur n'est pas renseigné !"), "Erreur", kParamErrorBox, "organisateur");
    auto* name = GetTemplateObject<wxTextCtrl>("nom");
    if (!name || name->GetValue().empty())
        return fail(P8("Le nom de l'Evénement n'est pas renseigné !"), "Erreur", kParamErrorBox, "nom");
    return true;
}

bool dialogParamKVB::CheckRace(int row)
{
    return m_rules && m_rules->CheckRace(row);
}

bool dialogParamKVB::Save()
{
    if (!m_rules)
        return false;
    advGrid* grid = GetGrid();
    // A value still being typed lives in the cell editor. It is stored before the editor is
    // closed, or the save would miss it.
    if (grid && grid->IsCellEditControlEnabled())
        grid->SaveEditControlValue();
    if (grid)
        grid->DisableCellEditControl();
    if (!CheckEvent())
        return false;
    wxString shown;
    // On success shown may hold a text for the codex_evenement control; empty means the control is
    // left alone. The grid is synchronised after a failure as well.
    if (!m_rules->Save(TextOf("codex_fis"), shown))
    {
        if (grid)
            grid->SynchronizeRowsSrc(false);
        return false;
    }
    if (!shown.empty())
        if (advTemplate* layout = dynamic_cast<advTemplate*>(GetTemplate(false)))
            layout->SetValue("codex_evenement", shown);
    if (grid)
        grid->SynchronizeRowsSrc(false);
    // Stays true even if a later save fails, since something has been written by then.
    m_saved = true;
    RefreshTitle();
    return true;
}

// ---------------------------------------------------------------- commands

void dialogParamKVB::OnSave(wxCommandEvent&)
{
    if (Save())
        advPrompt::Box(P8("Enregistrement Effectué avec success ..."), "Information", wxOK | wxCENTRE);
}

void dialogParamKVB::OnQuit(wxCommandEvent&)
{
    EndModal(m_saved ? wxID_OK : wxID_CANCEL);
}

// Once a save has succeeded the dialog ends with wxID_OK whatever code it is closed with, so
// OpenFromList reports the change even when the user leaves through "Quitter".
void dialogParamKVB::EndModal(int code)
{
    advDialog::EndModal(m_saved ? wxID_OK : code);
}

void dialogParamKVB::OnHeader(wxCommandEvent&)
{
    // The header dialog works on the same base, so the event is saved first and a failed check
    // keeps it from opening.
    if (!Save())
        return;
    if (const SubDialog open = HeaderHook::Get())
        open(this, m_base);
    else
        advPrompt::Box(P8("En-Tête indisponible"), "Information", wxOK | wxCENTRE);
    if (advGrid* grid = GetGrid())
    {
        // The races are loaded again because the header dialog may have changed them, then the
        // grid is matched to the new rows.
        m_base->LoadEpreuve(m_base->GetCodeEvenement(), 0);
        grid->SynchronizeRowsSrc(false);
    }
}

void dialogParamKVB::OnList(wxCommandEvent&)
{
    if (!Save())
        return;
    const SubDialog open = ListHook::Get();
    if (!open)
    {
        advPrompt::Box(P8("Choix de la liste indisponible"), "Information", wxOK | wxCENTRE);
        return;
    }
    // The title names the support list, so it is rebuilt when a list was confirmed.
    if (open(this, m_base) == wxID_OK)
        RefreshTitle();
}

void dialogParamKVB::OnRaceAdd(wxCommandEvent&)
{
    advGrid* grid = GetGrid();
    sqlTable* races = m_base->GetTable("Epreuve");
    // The races themselves, whatever view of them the grid shows.
    sqlRecord* record = races->GetRecord();
    // The record still holds values of an earlier race; it is blanked so the new row does not
    // inherit them, and the mandatory codex starts at N as in SetUpGrid.
    record->SetNull(-1, true);
    record->SetByName("Codex_obligatoire", "N");
    const int row = races->AddRow(record);
    if (!grid)
        return;
    // The grid has to know the new row before the cursor can be placed on it.
    grid->SynchronizeRowsSrc(false);
    // The cursor column is -1 when no cell is current; the first column is used then.
    const int col = std::max(0, grid->GetGridCursorCol());
    grid->SetGridCursor(row, col);
    grid->MakeCellVisible(row, col);
}

void dialogParamKVB::OnRaceDelete(wxCommandEvent&)
{
    advGrid* grid = GetGrid();
    if (!grid)
        return;
    wxArrayInt rows = grid->GetSelectedRowArray();
    if (rows.empty())
        return;
    const wxString question =
        wxString::Format(P8("Confirmation Suppression %d Epreuve(s) Selectionnée(s) ?"), static_cast<int>(rows.size()));
    if (advPrompt::Box(question, "Confirmation", wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION) != wxYES)
        return;
    // The grid's rows are rows of its view: each is found in the races.
    sqlTable* races = m_base->GetTable("Epreuve");
    const sqlTable* shown = grid->GetTable() ? grid->GetTable() : races;
    // Positions are gathered first and removed from the highest down. If the selected rows stand
    // at 4 and 1 in the races, they are sorted to 1, 4 and removed as 4, then 1; taking 1 first
    // would shift the other to 3. A negative position means the row was not found and is passed
    // over.
    std::vector<int> indexes;
    for (const int row : rows)
        if (row >= 0 && row < shown->GetNbRows())
            indexes.push_back(races->GetRowIndex(shown->GetRow(row)));
    std::sort(indexes.begin(), indexes.end());
    for (auto it = indexes.rbegin(); it != indexes.rend(); ++it)
        if (*it >= 0)
            races->RemoveRowAt(*it);
    // The selection refers to rows that are gone, so it is cleared before the grid is synchronised
    // and the delete tool updated.
    grid->ClearSelection();
    grid->SynchronizeRowsSrc(false);
    RefreshToolBar();
}

// ---------------------------------------------------------------- grid

void dialogParamKVB::OnGridContextMenu(wxGridEvent&)
{
    advGrid* grid = GetGrid();
    if (!grid)
        return;
    advMenu menu;
    // The entries carry the tool bar's identifiers, so they run OnRaceAdd and OnRaceDelete. The
    // grid adds its own entries after the separator.
    menu.AppendBitmap(IdRaceAdd(), "Ajout d'une Epreuve", "Ajout d'une Epreuve",
                      advBitmap("16x16_add.png", wxBITMAP_TYPE_PNG));
    menu.AppendBitmap(IdRaceDelete(), "Suppression Epreuve(s)", "Suppression Epreuve(s)",
                      advBitmap("16x16_delete_row.png", wxBITMAP_TYPE_PNG));
    menu.AppendSeparator();
    grid->AppendContextMenu(&menu);
    grid->PopupMenu(&menu);
}

void dialogParamKVB::OnGridCellContext(wxGridEvent& event)
{
    advGrid* grid = GetGrid();
    auto* cell = dynamic_cast<advGridCellContext*>(event.GetClientObject());
    if (!grid || !cell || event.GetRow() < 0 || grid->GetColName(event.GetCol()) != "Codex_obligatoire")
        return;
    // Changes the text shown and not the stored value: the cell keeps O or N and the user reads
    // Oui or Non.
    cell->text = grid->GetCellValueByIndex(event.GetRow(), event.GetCol()) == "O" ? "Oui" : "Non";
}

void dialogParamKVB::OnGridEditorShown(wxGridEvent& event)
{
    advGrid* grid = GetGrid();
    if (!grid || event.GetRow() < 0 || event.GetCol() < 0)
        return;
    const wxString column = grid->GetColName(event.GetCol());
    // A veto stops the editor from opening, so these columns cannot be typed in.
    if (column == "Penalite_appliquee" || column == "Penalite_calculee")
        return event.Veto();
    // With a single FIS race the transfer code comes from the codex field, through
    // OnCodexFisKillFocus, and is not typed in the grid. With two or more races the cell can be
    // edited.
    if (column == "Fichier_transfert" && TextOf("combo_entite") == "FIS" && grid->GetNumberRows() == 1)
        return event.Veto();
}

void dialogParamKVB::OnGridRangeSelect(wxGridRangeSelectEvent&)
{
    // RefreshToolBar reads the selection from the grid itself, so the event's own range is not
    // needed.
    RefreshToolBar();
}
