// The competitor window's record pages: the address, identity and
// information pages, built from their layouts of "./res/res.xml" with the
// global "driver" on the window's base (its validators move the record of
// Resultat), their completions and lists over the rules of
// myConcurrentRules and myBaseSetupSave.
#include <algorithm>

#include <lua.hpp>
#include <wx/busyinfo.h>
#include <wx/combobox.h>

#include "advAutoCompleteFrame.h"
#include "advComboTable.h"
#include "advContext.h"
#include "advSearchCtrl.h"
#include "advSearchCtrlButton.h"
#include "advTemplate.h"
#include "advTextCtrl.h"
#include "advTools.h"
#include "luaAppConsole.h"
#include "luaArgs.h"
#include "myAuiFrameConcurrent.h"
#include "myBase.h"
#include "myBaseSetupSave.h"
#include "myConcurrentRules.h"
#include "myCoureur.h"
#include "panelConcurrent.h"
#include "panelCoureur.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace
{
// The window's base as the layout's scripts' "driver" (the window keeps
// the base: the handle does not own it), then the layout. False when the
// page is not in a competitor window with a base.

myBase* PageBase(wxWindow* page)
{
    // The constructors pass their parent and the methods pass the page itself. Both lead to the
    // same frame, and outside a competitor window the result is null.
    myAuiFrameConcurrent* frame = myAuiFrameConcurrent::Find(page);
    return frame ? frame->GetBase() : nullptr;
}

// The completion column of the field that asked the pop-up.
wxString OwnerColumn(const wxCommandEvent& event)
{
    // The sender puts the asking window in the client data, which the static_cast relies on. The
    // dynamic_cast then turns a null or another kind of window into an empty column, which matches
    // none of the handlers' names.
    auto* owner = static_cast<wxWindow*>(event.GetClientData());
    auto* field = dynamic_cast<advSearchCtrl*>(owner);
    return field ? field->GetAutoCompleteColumn() : wxString();
}

// The text a completion request asks for; an empty one hides the pop-up.
// False when there is nothing to search.
bool RequestedText(advAutoCompleteFrame* frame, const wxCommandEvent& event, wxString& text)
{
    // The text is handed back through the argument. Clearing a field thus closes its pop-up, and
    // the false result stops the caller before any query.
    if (!frame)
        return false;
    text = event.GetString();
    if (text.empty())
        frame->Hide();
    return !text.empty();
}

void ShowCompletion(advAutoCompleteFrame& frame, sqlTable* table, const wxString& column)
{
    // A null table leaves the pop-up on the one it already has. Popup is called only when it is
    // hidden, so typing on changes the rows without opening it again.
    if (table)
        frame.SetTable(table, column);
    if (!frame.IsShown())
        frame.Popup();
}

// The search fields of a page let their pop-up go before they do.
void DetachCompletion(advPanel& page, const wxString& name)
{
    // A page has two kinds of search field: a plain search control, or a button that wraps one.
    // The second lookup is tried only when the first fails, and a name absent from the layout is
    // ignored.
    advSearchCtrl* field = page.GetTemplateObject<advSearchCtrl>(name);
    if (!field)
        if (auto* button = page.GetTemplateObject<advSearchCtrlButton>(name))
            field = button->GetSearchCtrl();
    if (field)
        field->SetAutoComplete(nullptr, wxString());
}

// The names given a completion by the two loops of the identity constructor. A field added to
// either loop must be added here too, or the destructor leaves it attached to its pop-up.
const char* const kIdentiteSearchFields[] = {"code", "Nom", "Prenom", "Categ", "Nation", "Comite", "Club", "Distance"};
} // namespace

bool LoadPageLayout(advPanel& page, wxWindow* parent, const wxString& layout)
{
    // Looked up from the parent and not from the page, as this runs inside the constructors of the
    // pages.
    myAuiFrameConcurrent* frame = myAuiFrameConcurrent::Find(parent);
    myBase* base = frame ? frame->GetBase() : nullptr;
    advTemplateConsole* console = page.GetTemplate(true);
    luaAppConsole* lua = console ? console->GetLuaConsole(true) : nullptr;
    if (!base || !lua)
        return false;
    // The push leaves the handle on top of the Lua stack, and lua_setglobal takes it off and names
    // it. Both come before LoadTemplate, so the scripts of the layout find "driver" while it is
    // being built.
    luaTools::PushSqlBaseEngine(lua->GetState(), 0, base, base->GetEngine());
    lua_setglobal(lua->GetState(), "driver");
    // A layout that fails to load also gives false, so callers can stop on one test before they
    // look for controls.
    return page.LoadTemplate("./res/res.xml", "root/panel", "name", layout);
}

// ---------------------------------------------------------------- address

panelConcurrentAdresse::panelConcurrentAdresse(const advContext& context) : advPanel(context)
{
    // The result is not needed: this page has no completion or list to set up after its layout.
    LoadPageLayout(*this, context.GetParent(), "concurrent_adresse");
}

// ---------------------------------------------------------------- identity

panelConcurrentIdentite::panelConcurrentIdentite(const advContext& context) : advPanel(context)
{
    // Tested before anything is created, so a page outside a competitor window builds neither
    // pop-up nor layout.
    myBase* base = PageBase(context.GetParent());
    if (!base || !GetTemplate(true) || !GetTemplate(true)->GetLuaConsole(true))
        return;
    // Two pop-ups, both children of the page: one shared by the list fields, the other for the
    // competitor search by code, surname or first name. They exist before the layout because the
    // fields are attached to them below.
    m_completion = new advAutoCompleteFrame(advContext().SetParent(this));
    m_completionCoureur = new advAutoCompleteFrameCoureur(advContext().SetParent(this), new myCoureur(base));

    // The default origin is derived from three codes of the race record. Without that record it is
    // empty.
    const sqlRecord* race = base->GetRecord("Epreuve");
    const wxString origin =
        race ? myConcurrentRules::DefaultOrigine(race->GetStringByName("Code_activite"),
                                                 race->GetStringByName("Code_entite"),
                                                 race->GetStringByName("Code_grille_categorie"))
             : wxString();
    if (!LoadPageLayout(*this, context.GetParent(), "concurrent_identite"))
        return;

    // The default stays selected until TransferDataToWindow meets a record with a competitor code,
    // whose first three characters replace it.
    if (auto* combo = GetTemplateObject<advComboTable>("origine_coureur"))
    {
        combo->SetTable(base->GetTable("Categorie_Coureur"), "Code", "Code, Libelle");
        combo->SetValue(origin);
    }
    // Only the code is limited to digits: the first three characters of the full code are held by
    // the origin list, not by this field.
    const struct
    {
        const char* name;
        const char* hint;
        bool digits;
    } coureurs[] = {{"code", "recherche code ...", true},
                    {"Nom", "recherche nom, prénom ...", false},
                    {"Prenom", "recherche prénom ...", false}};
    for (const auto& [name, hint, digits] : coureurs)
        if (auto* field = GetTemplateObject<advSearchCtrl>(name))
        {
            field->SetDescriptiveText(wxString::FromUTF8(hint));
            if (digits)
                field->SetCharFilter(advCHAR_FILTER_DIGITS);
            // The control's name is also the column given to the completion, so the names in the
            // table above serve both uses.
            field->SetAutoComplete(m_completionCoureur, name);
        }
    if (auto* sexe = GetTemplateObject<wxComboBox>("Sexe"))
    {
        // The list is emptied first, so the choices are exactly these two whatever the layout put
        // there.
        sexe->Clear();
        sexe->Append("F");
        sexe->Append("M");
        sexe->Bind(wxEVT_KILL_FOCUS, &panelConcurrentIdentite::OnSexeKillFocus, this);
    }
    if (auto* an = GetTemplateObject<advTextCtrl>("An"))
    {
        an->SetCharFilter(advCHAR_FILTER_DIGITS);
        // Leaving the field, and not each key, starts the computation of the category, so a
        // half-typed year is not used.
        an->Bind(wxEVT_KILL_FOCUS, &panelConcurrentIdentite::OnAnKillFocus, this);
    }
    // The name is at once the control's name and the key that OnAutoComplete compares. The column
    // is the value the field receives, and visible lists what the drop-down shows: a club is
    // chosen by Nom_reduit but displayed with Matric and Nom_complet too.
    const struct
    {
        const char* name;
        const char* table;
        const char* column;
        const char* visible;
        const char* title;
    } lists[] = {
        {"Categ", "Categorie_Base", "Code", "Code, Libelle, An_min, An_max, Sexe, Type, Ordre", "Liste des Catégories"},
        {"Nation", "Nation", "Code", "Code, Libelle", "Liste des Nations"},
        {"Comite", "Comite", "Code", "Code, Libelle, Numero", "Liste des Comités"},
        {"Club", "Club", "Nom_reduit", "Matric, Nom_reduit, Nom_complet", "Liste des Clubs"},
        {"Distance", "search_Distance", "Distance", "Nb, Distance", "Liste des Distances"},
    };
    for (const auto& list : lists)
    {
        auto* control = GetTemplateObject<advSearchCtrlButton>(list.name);
        if (!control)
            continue;
        const wxString name = list.name;
        // The distances have no table of their own in this list: theirs is filled from the values
        // in use. The other fields take the base's table of that name.
        sqlTable* table = name == "Distance"
                              ? myConcurrentRules::FillListedValues(*base, "search_Distance", "Distance", 20, wxString())
                              : base->GetTable(list.table);
        control->SetButtonMode(advSearchCtrlButton::BUTTON_SINGLE);
        control->SetSelection(table, list.column, list.visible, wxString::FromUTF8(list.title));
        // The completion is attached to the text field inside the button control. DetachCompletion
        // goes through the same inner field.
        if (advSearchCtrl* field = control->GetSearchCtrl())
            field->SetAutoComplete(m_completion, name);
        // Two lists are renewed each time they open: the clubs depend on the committee typed in
        // the page, the distances on the values in use. The events are bound on the page by
        // control id, so each handler answers for one field.
        if (name == "Club")
            Bind(wxEVT_COMBOBOX_DROPDOWN, &panelConcurrentIdentite::OnClubDropDown, this, control->GetId());
        else if (name == "Distance")
            Bind(wxEVT_COMBOBOX_DROPDOWN, &panelConcurrentIdentite::OnDistanceDropDown, this, control->GetId());
    }

    // Each pop-up is switched on only after its request handler is bound.
    m_completion->Bind(advEVT_AUTOCOMPLETE, &panelConcurrentIdentite::OnAutoComplete, this);
    m_completion->SetActive(true);
    m_completionCoureur->Bind(advEVT_AUTOCOMPLETE, &panelConcurrentIdentite::OnAutoCompleteCoureur, this);
    m_completionCoureur->SetActive(true);
    // Bound on the page and not on a pop-up, so a choice made in either one arrives here.
    // OnCompletionSelected tells them apart by the client data.
    Bind(advEVT_AUTOCOMPLETE_SELECTED, &panelConcurrentIdentite::OnCompletionSelected, this);
}

panelConcurrentIdentite::~panelConcurrentIdentite()
{
    // The body of the destructor runs before wxWidgets destroys the child windows, so the fields
    // and pop-ups still exist while they are separated.
    for (const char* name : kIdentiteSearchFields)
        DetachCompletion(*this, name);
}

int panelConcurrentIdentite::GetTemplateHeight()
{
    // 0 when the layout was not loaded, so callers need no separate test.
    advTemplateConsole* layout = GetTemplate(false);
    return layout ? layout->GetSizeComputeMax(wxString()).GetHeight() : 0;
}

myBase* panelConcurrentIdentite::GetBase() const
{
    return PageBase(const_cast<panelConcurrentIdentite*>(this));
}

wxString panelConcurrentIdentite::TextOf(const wxString& name)
{
    // Reads a control of any type by its name in the layout. A missing control gives the same
    // empty text as an empty one.
    advTemplateConsole* layout = GetTemplate(false);
    wxObject* control = layout ? layout->GetObjectByName(name) : nullptr;
    return control ? advTemplate::GetValueOfObject(control) : wxString();
}

wxString panelConcurrentIdentite::ReadOrigine()
{
    return TextOf("origine_coureur");
}

// The full code is split between two controls: "ABC1234" shows "ABC" as the origin and "1234" as
// the code. The base class then lets the validators fill the other fields.
bool panelConcurrentIdentite::TransferDataToWindow()
{
    myBase* base = GetBase();
    sqlRecord* record = base ? base->GetRecord("Resultat") : nullptr;
    auto* origin = GetTemplateObject<advComboTable>("origine_coureur");
    auto* code = GetTemplateObject<advSearchCtrl>("code");
    if (record && origin && code)
    {
        // Without a code (a new competitor) the chosen origin stays.
        const wxString full = record->GetStringByName("Code_coureur");
        if (!full.empty())
            origin->SetValue(full.Left(3));
        // Written even when the record has no code: Mid(3) of an empty text is empty, so the field
        // is cleared for a new competitor.
        code->SetValue(full.Mid(3));
    }
    return advPanel::TransferDataToWindow();
}

// The reverse of TransferDataToWindow: origin "ABC" and code "1234" are stored as "ABC1234".
// Splitting it again gives the same parts only while the origins have three characters.
bool panelConcurrentIdentite::TransferDataFromWindow()
{
    myBase* base = GetBase();
    sqlRecord* record = base ? base->GetRecord("Resultat") : nullptr;
    auto* origin = GetTemplateObject<advComboTable>("origine_coureur");
    auto* code = GetTemplateObject<advSearchCtrl>("code");
    // Skipped when a control or the record is missing, so a page without its layout does not
    // overwrite the code.
    if (record && origin && code)
        record->SetByName("Code_coureur", origin->GetValue() + code->GetValue());
    return advPanel::TransferDataFromWindow();
}

bool panelConcurrentIdentite::CanAdd() const
{
    myAuiFrameConcurrent* frame = myAuiFrameConcurrent::Find(const_cast<panelConcurrentIdentite*>(this));
    // The state of the window's add tool is the rule, so the search and the tool bar cannot
    // disagree about whether a competitor may be added.
    return frame && frame->IsToolEnabled(myAuiFrameConcurrent::GetIds().ajouter);
}

void panelConcurrentIdentite::UpdateCategorie()
{
    auto* sexe = GetTemplateObject<wxComboBox>("Sexe");
    auto* an = GetTemplateObject<advTextCtrl>("An");
    auto* categ = GetTemplateObject<advSearchCtrlButton>("Categ");
    if (!sexe || !an || !categ)
        return;
    // Any text that is not a whole number counts as year 0, an empty one included, whatever ToLong
    // left in the variable.
    long year = 0;
    if (!an->GetValue().ToLong(&year))
        year = 0;
    // Searched in the table attached to the category field. The result is written as it is, so a
    // new sex or year replaces a category typed by hand.
    categ->SetValue(myBase::FindCategorieAn(sexe->GetValue(), static_cast<int>(year), categ->GetTable()));
}

void panelConcurrentIdentite::UpdateDistance()
{
    auto* sexe = GetTemplateObject<wxComboBox>("Sexe");
    auto* categ = GetTemplateObject<advSearchCtrlButton>("Categ");
    auto* distance = GetTemplateObject<advSearchCtrlButton>("Distance");
    myBase* base = GetBase();
    if (!sexe || !categ || !distance || !base)
        return;
    // The distance depends on the category shown in the page, so UpdateCategorie has to run first.
    // When the base gives no distance the field keeps its value.
    const wxString found = base->GetDistanceCategorieBase(sexe->GetValue(), categ->GetValue());
    if (!found.empty())
        distance->SetValue(found);
}

void panelConcurrentIdentite::ResetCoureurSearch()
{
    // The pop-up is missing when the constructor stopped before creating it, hence the test.
    if (m_completionCoureur)
        m_completionCoureur->Reset();
}

sqlTable* panelConcurrentIdentite::GetTableAutoCompleteCoureur()
{
    myBase* base = GetBase();
    if (!advTools::Assert(base != nullptr))
        return nullptr;
    const wxString name = "autocomplete_Coureur";
    // Looked up by name first: the table is built on the first call and reused by the next ones.
    // Without the Coureur table there is no model to copy, and the result is null.
    sqlTable* table = base->GetTable(name);
    const sqlTable* coureur = base->GetTable("Coureur");
    if (!table && coureur)
    {
        table = new sqlTable(*coureur, false, true, false, true);
        // The name is set before the table is added, since later calls look it up in the base
        // under that name.
        table->SetName(name);
        table->SetVisibleColumns("Code_coureur, Nom, Prenom, Sexe, Naissance, Code_nation, Code_comite, Club");
        base->AddTable(table);
    }
    return table;
}

void panelConcurrentIdentite::OnAutoComplete(wxCommandEvent& event)
{
    myBase* base = GetBase();
    wxString text;
    // The base is tested first, so without one the pop-up is left as it is. An emptied field hides
    // it and ends here.
    if (!base || !RequestedText(m_completion, event, text))
        return;
    wxBusyCursor busy;
    // The column chooses the source of the rows and the value shown. Clubs are also narrowed by
    // the committee typed in the page. A column outside the five names changes nothing.
    const wxString column = OwnerColumn(event);
    if (column == "Categ")
        ShowCompletion(*m_completion, myConcurrentRules::FillCategorieCompletion(*base, text), "Code");
    else if (column == "Nation")
        ShowCompletion(*m_completion, myBaseSetupSave::FillCompletion(*base, "Nation", text, wxString(), 25), "Code");
    else if (column == "Comite")
        ShowCompletion(*m_completion, myBaseSetupSave::FillCompletion(*base, "Comite", text, wxString(), 0), "Code");
    else if (column == "Club")
        ShowCompletion(*m_completion, myBaseSetupSave::FillCompletion(*base, "Club", text, TextOf("Comite"), 25),
                       "Nom_reduit");
    else if (column == "Distance")
        ShowCompletion(*m_completion,
                       myConcurrentRules::FillListedValues(*base, "autocomplete_Distance", "Distance", 18, text),
                       "Distance");
}

void panelConcurrentIdentite::OnAutoCompleteCoureur(wxCommandEvent& event)
{
    wxString text;
    // The right to add is tested first, because choosing a competitor in this pop-up adds it at
    // once. While adding is not possible the request is ignored.
    if (!CanAdd() || !RequestedText(m_completionCoureur, event, text))
        return;
    wxBusyCursor busy;
    // Read once before the search, because both the search and the opening depend on the state the
    // pop-up had when the request came.
    const bool shown = m_completionCoureur->IsShown();
    // The search takes the origin shown in the page and the window's licence choice along with the
    // text. The pop-up opens after it, so its rows are ready when it appears.
    m_completionCoureur->Search(ReadOrigine(), myAuiFrameConcurrent::LicenceValideOnly, text, 25, !shown);
    if (!shown)
        m_completionCoureur->Popup();
}

void panelConcurrentIdentite::OnCompletionSelected(wxCommandEvent& event)
{
    // The generic pop-up's choice has filled its field: nothing more.
    if (!m_completionCoureur || event.GetClientData() != m_completionCoureur || !CanAdd())
        return;
    // The record is shown first, so the fields hold the chosen competitor before the list page
    // adds it. AddConcurrent takes no argument here: the competitor passes through the window's
    // shared data.
    TransferDataToWindow();
    myAuiFrameConcurrent* frame = myAuiFrameConcurrent::Find(this);
    if (panelConcurrentGrid* list = frame ? frame->GetPanelGrid() : nullptr)
        list->AddConcurrent();
}

void panelConcurrentIdentite::OnClubDropDown(wxCommandEvent& event)
{
    // With a committee its clubs are loaded as the list opens. Without one the rows are removed,
    // so the clubs of an earlier committee do not stay on offer.
    myBase* base = GetBase();
    const wxString committee = TextOf("Comite");
    if (base && !committee.empty())
        base->LoadClubComite(committee);
    else if (sqlTable* clubs = base ? base->GetTable("Club") : nullptr)
        clubs->RemoveAllRows();
    // Passes the event on, so the control still handles its own drop-down.
    event.Skip();
}

void panelConcurrentIdentite::OnDistanceDropDown(wxCommandEvent& event)
{
    // Refilled under the name the field was given in the constructor, so values entered since the
    // last opening can appear.
    if (myBase* base = GetBase())
        myConcurrentRules::FillListedValues(*base, "search_Distance", "Distance", 20, wxString());
    event.Skip();
}

void panelConcurrentIdentite::OnSexeKillFocus(wxFocusEvent& event)
{
    // The order matters: the distance is looked up from the category that has just been written.
    // Skip then lets the control finish its normal loss of focus, which wxWidgets requires.
    UpdateCategorie();
    UpdateDistance();
    event.Skip();
}

void panelConcurrentIdentite::OnAnKillFocus(wxFocusEvent& event)
{
    // The year affects the distance only through the category, so the same two steps run in the
    // same order as for the sex.
    UpdateCategorie();
    UpdateDistance();
    event.Skip();
}

// ---------------------------------------------------------------- information

const std::vector<wxString>& panelConcurrentInformation::SearchFields()
{
    // Each name serves as control name, column and table suffix: "Equipe" gives "search_Equipe"
    // for the drop-down and "autocomplete_Equipe" for the completion. The list is built once, at
    // the first call, and the returned reference stays valid.
    static const std::vector<wxString> fields = {"Equipe", "Groupe", "Critere", "Centre", "Moniteur", "Niveau"};
    return fields;
}

panelConcurrentInformation::panelConcurrentInformation(const advContext& context) : advPanel(context)
{
    // The same conditions as on the identity page, tested before the pop-up is created.
    if (!PageBase(context.GetParent()) || !GetTemplate(true) || !GetTemplate(true)->GetLuaConsole(true))
        return;
    m_completion = new advAutoCompleteFrame(advContext().SetParent(this));
    if (!LoadPageLayout(*this, context.GetParent(), "concurrent_information"))
        return;
    // Runs after the pop-up and the layout exist, since InitSearchField looks up the control and
    // attaches the pop-up to it.
    for (const wxString& name : SearchFields())
        InitSearchField(name);
    // These two are plain text fields without list or completion, so the filter is their only
    // setup.
    for (const char* name : {"Ordre_niveau", "Code_mon"})
        if (auto* field = GetTemplateObject<advTextCtrl>(name))
            field->SetCharFilter(advCHAR_FILTER_DIGITS);
    m_completion->Bind(advEVT_AUTOCOMPLETE, &panelConcurrentInformation::OnAutoComplete, this);
    m_completion->SetActive(true);
}

panelConcurrentInformation::~panelConcurrentInformation()
{
    // The constructor attaches the fields from the same list, so the two cannot drift apart. Names
    // without a control are skipped.
    for (const wxString& name : SearchFields())
        DetachCompletion(*this, name);
}

myBase* panelConcurrentInformation::GetBase() const
{
    return PageBase(const_cast<panelConcurrentInformation*>(this));
}

void panelConcurrentInformation::InitSearchField(const wxString& name)
{
    auto* control = GetTemplateObject<advSearchCtrlButton>(name);
    myBase* base = GetBase();
    if (!control || !base)
        return;
    // A list already present in the base is reused as it is, and filled only when missing.
    // OnDropDown renews it when the list is opened.
    sqlTable* list = base->GetTable("search_" + name);
    if (!list)
        list = myConcurrentRules::FillListedValues(*base, "search_" + name, name, 20, wxString());
    control->SetButtonMode(advSearchCtrlButton::BUTTON_SINGLE);
    // For "Equipe" the value comes from column "Equipe", the list shows "Nb, Equipe" and its title
    // is "Liste Equipe". The filled table therefore needs both columns.
    control->SetSelection(list, name, "Nb, " + name, "Liste " + name);
    if (advSearchCtrl* field = control->GetSearchCtrl())
        field->SetAutoComplete(m_completion, name);
    // All the fields share one handler, bound once per control id. The handler finds the field
    // again from that id.
    Bind(wxEVT_COMBOBOX_DROPDOWN, &panelConcurrentInformation::OnDropDown, this, control->GetId());
}

void panelConcurrentInformation::RefreshSearchTable(const wxString& name)
{
    myBase* base = GetBase();
    // Only a list that already exists is renewed, and it keeps its name in the base.
    if (!base || !base->GetTable("search_" + name))
        return;
    myConcurrentRules::FillListedValues(*base, "search_" + name, name, 20, wxString());
}

void panelConcurrentInformation::OnDropDown(wxCommandEvent& event)
{
    advTemplateConsole* layout = GetTemplate(false);
    // The layout translates the control id back into the field's name. Without a layout the name
    // is empty and matches no field.
    const wxString name = layout ? layout->GetNameById(event.GetId()) : wxString();
    const std::vector<wxString>& fields = SearchFields();
    // Only the six fields' names ever reach the query.
    if (std::find(fields.begin(), fields.end(), name) != fields.end())
        RefreshSearchTable(name);
}

void panelConcurrentInformation::OnAutoComplete(wxCommandEvent& event)
{
    myBase* base = GetBase();
    wxString text;
    if (!base || !RequestedText(m_completion, event, text))
        return;
    // The column comes from the field that sent the request and becomes part of a table name and
    // of the query, so it has to be one of the listed names. Any other stops here with an
    // assertion.
    const wxString column = OwnerColumn(event);
    const std::vector<wxString>& fields = SearchFields();
    if (!advTools::Assert(std::find(fields.begin(), fields.end(), column) != fields.end()))
        return;
    // Started after the checks, so a refused request does not flash the busy pointer. It lasts
    // until the pop-up has its new rows.
    wxBusyCursor busy;
    ShowCompletion(*m_completion, myConcurrentRules::FillListedValues(*base, "autocomplete_" + column, column, 18, text),
                   column);
}
