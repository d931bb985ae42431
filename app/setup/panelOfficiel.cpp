/*
 * Builds and saves the jury rows of the competition header, and edits the details of one official
 * in a dialog. The in-memory Evenement_Officiel table serves as a pool: loading moves its
 * officials one by one into page rows until it is empty, and saving rebuilds it from the rows,
 * writes it and empties it again. A second table, m_details, runs parallel to the page, with page
 * row n at index n - 1, and carries the columns the page does not show. Controls are found by
 * names ending in the row number, so adding or removing a row must keep matrix, names and details
 * in step. Fixed rows have to be created before added ones.
 */
#include "panelOfficiel.h"

#include <lua.hpp>
#include <wx/bmpbuttn.h>
#include <wx/scrolwin.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/xml/xml.h>

#include "advAutoCompleteFrame.h"
#include "advBitmap.h"
#include "advComboTable.h"
#include "advContext.h"
#include "advControls.h"
#include "advControlsEntry.h"
#include "advPrompt.h"
#include "advScrolledWindow.h"
#include "advSearchCtrl.h"
#include "advTemplate.h"
#include "advTemplateMatrix.h"
#include "advTextCtrlButton.h"
#include "advTools.h"
#include "advXmlDocument.h"
#include "dialogEntete.h"
#include "luaAppConsole.h"
#include "luaArgs.h"
#include "myBase.h"
#include "myHeaderRules.h"
#include "setupPages.h"
#include "sqlData.h"
#include "sqlEngine.h"
#include "sqlField.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace
{
// The index is the matrix column, so the order must match the column numbers that CreateRow passes
// to its place helper. Code that reads or fills a row uses the same indexes: 0 for the function, 1
// for the licence code, 2 to 4 for name, first name and nation.
const char* const kRowNames[] = {"fonction_row%d", "code_row%d",     "nom_row%d",       "prenom_row%d",
                                  "nation_row%d",   "btn_info_row%d", "btn_remove_row%d"};

// Row numbers start at 1 because matrix row 0 is the heading; RowName(2, 3) gives "nom_row3".
wxString RowName(int column, int row)
{
    return wxString::Format(kRowNames[column], row);
}
} // namespace

panelOfficiel::panelOfficiel(const advContext& context, myBase* base) : advPanel(context), m_base(base)
{
    m_fonctions = std::make_unique<sqlTable>();
    if (!m_base)
        return;
    m_base->LoadTableEpreuveManche("Evenement_Officiel", m_base->GetCodeEvenement(), 1);
    if (const sqlTable* officials = m_base->GetTable("Evenement_Officiel"))
    {
        // The copy gives m_details the same columns as Evenement_Officiel, which lets FillRow and
        // Save pass whole records between the two. CreateRow appends one row to it for each page
        // row, and that pairing is what makes index n - 1 valid.
        m_details = std::make_unique<sqlTable>(*officials, false, true, false, true);
        m_details->SetName("Evenement_Officiel");
    }
    // Set before LoadTemplate, so that the layout's script can already read "entite" while the
    // page is being built.
    if (advTemplateConsole* layout = GetTemplate(true))
        if (luaAppConsole* console = layout->GetLuaConsole(true))
            console->SetGlobalString("entite", m_base->GetCodeEntite());
    LoadTemplate("./res/res.xml", "root/panel", "name", "officiel");

    // The order matters: LoadFonctions creates the fixed rows and takes their officials out of the
    // table, then LoadOfficiels turns whoever is left into added rows. The other way round, every
    // official would land in an added row and the fixed rows would stay blank.
    LoadFonctions();
    LoadOfficiels();

    if (auto* bar = GetTemplateObject<advToolBar>("tb"))
    {
        bar->AddToolBitmap(wxID_OK, "Enregistrer", advBitmap("32x32_ok.png", wxBITMAP_TYPE_PNG), "Enregistrer (F2)");
        bar->AddStretchableSpace();
        bar->AddToolBitmap(wxID_ADD, "Ajouter", advBitmap("32x32_list_add.png", wxBITMAP_TYPE_PNG), "Ajouter");
        bar->AddStretchableSpace();
        bar->AddToolBitmap(wxID_CANCEL, "Annuler", advBitmap("vpe32x32_close.png", wxBITMAP_TYPE_PNG),
                           "Annuler (Esc)");
        bar->Realize();
    }
    if (auto* template_ = dynamic_cast<advTemplate*>(GetTemplate(false)))
        if (advScrolledWindow* scrolled = template_->GetScrolledWindow("scrolled_officiel"))
            scrolled->SetVirtualSize(scrolled->GetVirtualSize().GetWidth(), 2000);
    Fit();
    // wxWidgets delivers toolbar clicks as menu events, hence wxEVT_MENU with the tool's id.
    Bind(wxEVT_MENU, &panelOfficiel::OnSave, this, wxID_OK);
    Bind(wxEVT_MENU, &panelOfficiel::OnAdd, this, wxID_ADD);
    Bind(wxEVT_MENU, &panelOfficiel::OnCancel, this, wxID_CANCEL);
    // Button events travel up from child to parent, so this single binding also serves the buttons
    // of rows created later; OnButton finds the row from the button's name.
    Bind(wxEVT_BUTTON, &panelOfficiel::OnButton, this);
}

// The search fields of the rows were attached in CreateRow to the editor's completion frame, which
// does not belong to this page, so they are detached before the page goes away.
panelOfficiel::~panelOfficiel()
{
    setupPages::DetachSearchFields(GetTemplate(false));
}

// The cast is needed because GetTemplate is not const; the text is only read.
wxString panelOfficiel::GetText(const wxString& name) const
{
    return setupPages::TextOf(const_cast<panelOfficiel*>(this)->GetTemplate(false), name);
}

void panelOfficiel::SetText(const wxString& name, const wxString& text)
{
    setupPages::SetTextOf(GetTemplate(false), name, text);
}

// Returns null when the layout has no jury box. When the caller asks for the box as well, it is
// written in either case, so it may come back null.
advTemplateMatrix* panelOfficiel::GetMatrix(advStaticBox** box)
{
    auto* found = GetTemplateObject<advStaticBox>("staticbox_jury");
    if (box)
        *box = found;
    return found ? found->GetTemplateMatrix(false, GetTemplate(false)) : nullptr;
}

// The heading takes one matrix row: 6 matrix rows mean 5 officials. As rows count from 1, the
// result is also the number of the last row; it is 0 without a matrix.
int panelOfficiel::GetRowCount() const
{
    advTemplateMatrix* matrix = const_cast<panelOfficiel*>(this)->GetMatrix();
    return matrix ? static_cast<int>(matrix->GetRowCount()) - 1 : 0;
}

// A node is refused only by an attribute it has and whose value does not contain the race's code;
// a missing attribute sets no limit. The test is a substring search, so one attribute can list
// several codes: "FFS,FIS" admits a race whose code is FIS. An empty race code is contained in any
// value and so passes.
bool panelOfficiel::IsFonctionApplicable(const wxXmlNode* node) const
{
    if (!node || !m_base)
        return false;
    const std::pair<const char*, wxString> codes[] = {{"activite", m_base->GetCodeActivite()},
                                                      {"entite", m_base->GetCodeEntite()},
                                                      {"discipline", m_base->GetCodeDiscipline()}};
    for (const auto& [attribute, code] : codes)
    {
        wxString value;
        if (node->GetAttribute(attribute, &value) && !value.Contains(code))
            return false;
    }
    return true;
}

// Reads the list of functions and does two things with each applicable one: it creates the fixed
// rows and, where more officials are allowed, offers the function in the combos of added rows.
// Calling it again would append the fixed rows and the offered functions a second time, since only
// the columns are guarded. It returns false when the list cannot be read or there is no base.
bool panelOfficiel::LoadFonctions()
{
    // The columns are created once. They have to exist before any row is added, and their names
    // are the ones the combo and the label and code lookups use.
    if (m_fonctions->GetNbColumns() == 0)
        for (const auto& [name, label] : {std::pair<const char*, const char*>{"code", "Code"},
                                          {"label", "Nom"},
                                          {"label_inter", "Name"}})
        {
            const int column = m_fonctions->AddColumn(new sqlField(new sqlChar(sqlTypeText, wxString()), name));
            m_fonctions->SetColumnLabel(column, label);
            m_fonctions->SetColumnWidth(column, 20);
        }
    const advXmlDocument document("./res/res.xml", "UTF-8");
    if (!advTools::Assert(document.GetRoot() != nullptr) || !m_base)
        return false;
    const wxXmlNode* list = m_base->GetNodeListeOfficiel(document);
    if (!advTools::Assert(list != nullptr))
        return false;
    for (const wxXmlNode* child = advXmlDocument::GetFirstChildElement(list); child;
         child = advXmlDocument::GetNextSiblingElement(child))
    {
        int min = 1;
        int max = 1;
        myHeaderRules::ParseRequired(child->GetAttribute("required", "1"), min, max);
        if (!IsFonctionApplicable(child))
            continue;
        const wxString code = child->GetAttribute("code");
        const wxString label = child->GetAttribute("label");
        // With a minimum of 1 and a maximum of 3, one fixed row is made here and the function is
        // offered below. With 1 and 1 there is the fixed row only, and with 0 and 2 the function
        // is only offered.
        for (int i = 0; i < min; ++i)
            AddRowRequired(code, label);
        if (min != max)
        {
            const int row = m_fonctions->AddRow();
            m_fonctions->SetCellByName("code", row, code);
            m_fonctions->SetCellByName("label", row, label);
            m_fonctions->SetCellByName("label_inter", row, child->GetAttribute("label_inter"));
        }
    }
    return true;
}

// Appends one row of controls to the matrix and returns its number, or -1 before anything has been
// added if the box, matrix, editor or layout is missing. A fixed row shows its function as plain
// text and has no remove button; an added row has a combo and the button. The row is left blank:
// FillRow puts an official into it.
int panelOfficiel::CreateRow(const wxString& code, const wxString& label, bool fixed)
{
    advStaticBox* box = nullptr;
    advTemplateMatrix* matrix = GetMatrix(&box);
    auto* editor = dynamic_cast<dialogEntete*>(advDialog::FindDialog(this));
    advTemplateConsole* layout = GetTemplate(false);
    if (!advTools::Assert(box != nullptr && matrix != nullptr && editor != nullptr && layout != nullptr))
        return -1;
    matrix->AddRows(-1, 0, 1);
    // Counted after the row was added: with the heading alone there are now 2 matrix rows, so the
    // first official gets number 1.
    const int n = static_cast<int>(matrix->GetRowCount()) - 1;
    // Registering the control under its row name is what lets GetText, SetText, RemoveRow and
    // OnButton find it later. The fixed label is the one control left unnamed, so a fixed row has
    // no "fonction_row" object.
    auto place = [&](wxWindow* control, int column, bool named) {
        matrix->AddCellAt(control, n, column, n, column, 2);
        if (named)
            layout->SetObjectName(control, RowName(column, n));
    };
    if (fixed)
        place(new wxStaticText(box, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT), 0, false);
    else
    {
        auto* combo = new advComboTable(advContext().SetParent(box));
        // The combo works on the page's own table through a plain pointer, so m_fonctions must not
        // be replaced while rows exist.
        combo->SetTable(m_fonctions.get(), "label", "label, label_inter, code");
        place(combo, 0, true);
    }
    auto* codeField = new advSearchCtrl(advContext().SetParent(box));
    place(codeField, 1, true);
    auto* nameField = new advSearchCtrl(advContext().SetParent(box));
    nameField->SetHint(wxString::FromUTF8("Chercher Nom,Prénom"));
    place(nameField, 2, true);
    place(new wxTextCtrl(box, wxID_ANY), 3, true);
    place(new wxTextCtrl(box, wxID_ANY), 4, true);
    place(new wxBitmapButton(box, wxID_ANY, advBitmap("16x16_info.png", wxBITMAP_TYPE_PNG)), 5, true);
    // Without this button a fixed row cannot be removed from the page. Fixed rows come first and
    // only added rows get renumbered, so the code kept below under a fixed row's number stays
    // right.
    if (!fixed)
        place(new wxBitmapButton(box, wxID_ANY, advBitmap("16x16_remove.png", wxBITMAP_TYPE_PNG)), 6, true);
    // Both fields share the editor's completion frame and one handler; the column tells the frame
    // what to search, and the handler recognises the row by the field's name.
    for (auto [field, column] : {std::pair{codeField, "Code_coureur"}, std::pair{nameField, "Nom"}})
    {
        field->SetAutoComplete(editor->GetAutoCompleteFrame(), column);
        field->Bind(advEVT_AUTOCOMPLETE_SELECTED, &panelOfficiel::OnSelectCoureur, this);
    }
    // The record is blanked first so that nothing of the official handled before is copied into
    // the new details row. Appending here keeps page row n at index n - 1.
    if (m_details)
    {
        m_details->GetRecord()->SetNull(-1, true);
        m_details->AddRow(m_details->GetRecord());
    }
    // The label of a fixed row cannot be read back by name, so its function code is kept as a Lua
    // global, where GetCodeFonction looks first.
    if (fixed)
        if (luaAppConsole* console = layout->GetLuaConsole(true))
            console->SetGlobalString(wxString::Format("code_fonction_row%d", n), code);
    return n;
}

// The result says whether the row was created. A function without a stored official leaves its row
// blank and still returns true.
bool panelOfficiel::AddRowRequired(const wxString& code, const wxString& label)
{
    const int n = CreateRow(code, label, true);
    if (n < 0)
        return false;
    FillRowRequired(n, code);
    return true;
}

int panelOfficiel::AddRow()
{
    return CreateRow(wxString(), wxString(), false);
}

// Moves an official rather than copying it: once shown, it is removed from the table, which
// prevents a second row for the same person and lets LoadOfficiels reach its end. The index is no
// longer valid for that official afterwards. Callers must have checked the base and the table.
void panelOfficiel::FillRow(int row, int official)
{
    sqlTable* officials = m_base->GetTable("Evenement_Officiel");
    SetText(RowName(1, row), setupPages::CodeWithoutPrefix(officials->GetCellByName("Code_coureur", official)));
    SetText(RowName(2, row), officials->GetCellByName("Nom", official));
    SetText(RowName(3, row), officials->GetCellByName("Prenom", official));
    SetText(RowName(4, row), officials->GetCellByName("Nation", official));
    // The details travel with the row.
    if (m_details && row - 1 < m_details->GetNbRows())
    {
        // The whole record is taken, including columns without a control on the page; page row 3
        // fills details row 2.
        officials->CopyRowToRecord(official, m_details->GetRecord());
        m_details->CopyRecordToRow(row - 1, m_details->GetRecord());
    }
    officials->RemoveRowAt(official);
}

// Takes the first stored official with this function, ignoring case. With two fixed rows for one
// function, the first row takes the first match and removes it, so the second row gets the next
// one. The loop must stop after FillRow because the table has shifted.
bool panelOfficiel::FillRowRequired(int row, const wxString& code)
{
    sqlTable* officials = m_base ? m_base->GetTable("Evenement_Officiel") : nullptr;
    for (int i = 0; officials && i < officials->GetNbRows(); ++i)
        if (officials->GetCellByName("Fonction", i).IsSameAs(code, false))
        {
            FillRow(row, i);
            return true;
        }
    return false;
}

bool panelOfficiel::LoadOfficiels()
{
    sqlTable* officials = m_base ? m_base->GetTable("Evenement_Officiel") : nullptr;
    // Row 0 is taken each time, as FillRow removes it and the next official moves up. The loop
    // must be left when no row can be created, since the table would then never get shorter.
    while (officials && officials->GetNbRows() > 0)
    {
        const int n = AddRow();
        if (n < 0)
            break;
        SetText(RowName(0, n), GetLabelFonction(officials->GetCellByName("Fonction", 0)));
        FillRow(n, 0);
    }
    return advTools::Assert(!officials || officials->GetNbRows() == 0);
}

// Falls back to the code itself when the function is not offered for added rows, which
// GetCodeFonction later hands back unchanged.
wxString panelOfficiel::GetLabelFonction(const wxString& code) const
{
    for (int row = 0; row < m_fonctions->GetNbRows(); ++row)
        if (m_fonctions->GetCellByName("code", row).IsSameAs(code, false))
            return m_fonctions->GetCellByName("label", row);
    return code;
}

// A fixed row is answered from the Lua global set by CreateRow. An added row has no such global,
// so the text of its combo is translated from label to code.
wxString panelOfficiel::GetCodeFonction(int row)
{
    if (advTemplateConsole* layout = GetTemplate(false))
        if (luaAppConsole* console = layout->GetLuaConsole(false))
        {
            const wxString code = console->GetGlobalString(wxString::Format("code_fonction_row%d", row), wxString());
            if (!code.empty())
                return code;
        }
    const wxString text = GetText(RowName(0, row));
    for (int i = 0; i < m_fonctions->GetNbRows(); ++i)
        if (m_fonctions->GetCellByName("label", i) == text)
            return m_fonctions->GetCellByName("code", i);
    // A stored official's function that is not offered shows, and keeps, its code.
    return text;
}

// Removes a row from the three places that know it, namely the object names, the matrix and the
// details, and moves the later rows up by one. Numbers outside 1 to the last row are refused with
// nothing changed.
bool panelOfficiel::RemoveRow(int row)
{
    advTemplateMatrix* matrix = GetMatrix();
    advTemplateConsole* layout = GetTemplate(false);
    const int last = GetRowCount();
    if (!advTools::Assert(row >= 1 && row <= last && matrix && layout))
        return false;
    // These names are released first because the next row is about to take them over.
    for (int column = 0; column < 7; ++column)
        layout->RemoveObjectByName(RowName(column, row));
    // Goes upwards so that each target name is already free. When row 3 of 5 is removed, row 4
    // becomes 3 and then row 5 becomes 4; going downwards, 5 would collide with the existing 4.
    for (int i = row + 1; i <= last; ++i)
        for (int column = 0; column < 7; ++column)
            if (layout->HasObjectName(RowName(column, i)))
                layout->RenameObject(RowName(column, i), RowName(column, i - 1));
    matrix->DeleteRow(row);
    // Removing the same position here keeps the remaining details beside their officials.
    if (m_details && row - 1 < m_details->GetNbRows())
        m_details->RemoveRowAt(row - 1);
    return true;
}

// Rebuilds the in-memory table from the page in row order, so the position on the page decides the
// order of writing. The table is emptied before, to drop leftovers, and after, because the page
// rows hold the officials between saves.
bool panelOfficiel::Save()
{
    sqlTable* officials = m_base ? m_base->GetTable("Evenement_Officiel") : nullptr;
    if (!officials)
        return false;
    wxBusyCursor busy;
    const int rows = GetRowCount();
    officials->RemoveAllRows();
    sqlRecord* record = officials->GetRecord();
    for (int n = 1; n <= rows; ++n)
    {
        record->SetNull(-1, true);
        // The details are copied first and the visible fields are set over them, so what was typed
        // on the page wins over older values in the details row.
        if (m_details && n - 1 < m_details->GetNbRows())
            m_details->CopyRowToRecord(n - 1, record);
        record->SetByName("Fonction", GetCodeFonction(n));
        setupPages::SetCode(*record, "Code_coureur", GetText(RowName(1, n)));
        record->SetByName("Nom", GetText(RowName(2, n)));
        record->SetByName("Prenom", GetText(RowName(3, n)));
        record->SetByName("Nation", GetText(RowName(4, n)));
        officials->AddRow(record);
    }
    const bool ok = myHeaderRules::SaveOfficials(*m_base, m_base->GetCodeEvenement(), *officials);
    officials->RemoveAllRows();
    return ok;
}

// Goes through the enclosing dialog's Save, not straight to this page's own.
void panelOfficiel::OnSave(wxCommandEvent&)
{
    if (advDialog* editor = advDialog::FindDialog(this))
        editor->Save();
}

// The layout is fitted again because the matrix has just grown.
void panelOfficiel::OnAdd(wxCommandEvent&)
{
    AddRow();
    if (advTemplateConsole* layout = GetTemplate(false))
        advWindowTemplate::FitInside(*layout, GetClientRect());
}

void panelOfficiel::OnCancel(wxCommandEvent&)
{
    if (advDialog* editor = advDialog::FindDialog(this))
        editor->EndModal(wxID_CANCEL);
}

// The row number is the rest of the button's name after the prefix: 14 characters for
// "btn_remove_row" and 12 for "btn_info_row", so "btn_remove_row7" gives 7. A name with neither
// prefix does nothing.
void panelOfficiel::OnButton(wxCommandEvent& event)
{
    const wxString name = setupPages::NameOf(GetTemplate(false), event.GetEventObject());
    long row = 0;
    if (name.StartsWith("btn_remove_row") && name.Mid(14).ToLong(&row))
    {
        // Deleting the pressed button waits until its event is over.
        CallAfter([this, row] {
            RemoveRow(static_cast<int>(row));
            if (advTemplateConsole* layout = GetTemplate(false))
                advWindowTemplate::FitInside(*layout, GetClientRect());
        });
    }
    else if (name.StartsWith("btn_info_row") && name.Mid(12).ToLong(&row) && row >= 1)
    {
        // The dialog shows the row as it is on the page.
        if (m_details && row - 1 < m_details->GetNbRows())
        {
            m_details->SetCellByName("Nom", row - 1, GetText(RowName(2, row)));
            m_details->SetCellByName("Prenom", row - 1, GetText(RowName(3, row)));
            m_details->SetCellByName("Nation", row - 1, GetText(RowName(4, row)));
        }
        // The dialog gets the page row as Ordre and the matching details index, one lower. It
        // borrows the details table, which stays valid because the dialog is modal.
        dialogOfficielInfo info(advContext().SetParent(this), m_base, static_cast<int>(row), m_details.get(),
                                static_cast<int>(row) - 1);
        info.ShowModal();
    }
}

// The function passed along turns the name of the search field into the suffix its row shares:
// "code_row3" and "nom_row3" both give "_row3". Any other name gives an empty string.
void panelOfficiel::OnSelectCoureur(wxCommandEvent& event)
{
    setupPages::FillChosenLicence(this, event.GetInt(), m_base->GetCodeEntite(), [](const wxString& owner) {
        wxString number;
        if (!owner.StartsWith("code_row", &number) && !owner.StartsWith("nom_row", &number))
            return wxString();
        return "_row" + number;
    });
}

// ---------------------------------------------------------------- details

dialogOfficielInfo::dialogOfficielInfo(const advContext& context, myBase* base, int ordre, sqlTable* details,
                                       int row)
    : m_base(base), m_ordre(ordre), m_details(details), m_row(row)
{
    advContext own(context);
    own.SetStyle(wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
        .SetLabel("Information Jury - Officiel")
        .SetSizeWH(600, 500);
    CreateFromContext(own);
    sqlTable* officials = m_base ? m_base->GetTable("Evenement_Officiel") : nullptr;
    if (!officials)
        return;
    // The dialog's fields exchange their values with this record, so it has to be filled before
    // TransferDataToWindow. It is blanked first to drop the previous official's values.
    sqlRecord* record = officials->GetRecord();
    record->SetNull(-1, true);
    // The page's details row is preferred, since it may be newer than the database. Without one,
    // for instance with the default row of -1, the stored row is read by event and Ordre.
    if (m_details && m_row >= 0 && m_row < m_details->GetNbRows())
        m_details->CopyRowToRecord(m_row, record);
    else if (sqlEngine* engine = m_base->GetEngine())
        engine->Select(wxString::Format("Select * From Evenement_Officiel Where Code_evenement = %d And Code_epreuve = "
                                        "1 And Ordre = %d",
                                        m_base->GetCodeEvenement(), m_ordre),
                       record);
    // A stored name outside the signatures' folder is not shown.
    if (!record->IsNullByName("Image_signature") &&
        myHeaderRules::SignatureFile(record->GetStringByName("Image_signature")).empty())
        record->SetNullByName("Image_signature", true);

    // The layout reaches the base through the global "driver", which must therefore exist before
    // LoadTemplate.
    if (advTemplateConsole* layout = GetTemplate(true))
        if (luaAppConsole* console = layout->GetLuaConsole(true))
        {
            luaTools::PushSqlBaseEngine(console->GetState(), 0, m_base, m_base->GetEngine());
            lua_setglobal(console->GetState(), "driver");
        }
    LoadTemplate("./res/res.xml", "root/panel", "name", "officiel_info");
    if (auto* signature = GetTemplateObject<advTextCtrlButton>("signature"))
        signature->SetImageFileMode();
    setupPages::AddSaveCancelTools(GetTemplateObject<advToolBar>("tb"), "Quitter (Esc)", "Quitter");
    TransferDataToWindow();
    Fit();
    Centre(wxBOTH);
    SetTitle("Information Jury - Officiel : " + record->GetStringByName("Nom") + " " +
             record->GetStringByName("Prenom") + " (" + record->GetStringByName("Nation") + ")");
    Bind(wxEVT_MENU, &dialogOfficielInfo::OnSave, this, wxID_OK);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { EndModal(wxID_CANCEL); }, wxID_CANCEL);
}

// The layout's "driver" refers to a base this dialog does not own, so it is released before the
// dialog goes.
dialogOfficielInfo::~dialogOfficielInfo()
{
    setupPages::ReleaseDriver(GetTemplate(false));
}

// Gathers the fields into a blank record, stores the signature picture, adds the key and writes
// the detail columns. An invalid picture or a failed write returns before EndModal, so the dialog
// stays open with the user's input.
void dialogOfficielInfo::OnSave(wxCommandEvent&)
{
    sqlTable* officials = m_base ? m_base->GetTable("Evenement_Officiel") : nullptr;
    sqlEngine* engine = m_base ? m_base->GetEngine() : nullptr;
    if (!officials || !engine)
        return;
    sqlRecord* record = officials->GetRecord();
    record->SetNull(-1, true);
    TransferDataFromWindow();
    // The picture is copied under the program's own folder; the column holds
    // its name there, never a path another workstation would read.
    if (!record->IsNullByName("Image_signature"))
    {
        const wxString stored = myHeaderRules::StoreSignature(record->GetStringByName("Image_signature"));
        if (stored.empty())
        {
            advPrompt::Box("Fichier Image invalide !", "Erreur", wxOK | wxICON_ERROR);
            return;
        }
        record->SetByName("Image_signature", stored);
    }
    // The key is set after the record was blanked and the fields transferred; it points the write
    // at this official's row of the event.
    record->SetLongByName("Code_evenement", m_base->GetCodeEvenement());
    record->SetLongByName("Code_epreuve", 1);
    record->SetLongByName("Ordre", m_ordre);
    if (!engine->TableFlushColumns(officials, -1, myHeaderRules::kOfficialDetailColumns))
        return;
    // The page must receive the saved values too, because its own Save rewrites the officials from
    // m_details and would otherwise bring the old details back. Nulls are copied as nulls, not as
    // empty text.
    if (m_details && m_row >= 0 && m_row < m_details->GetNbRows())
        for (const wxString& column : wxSplit(myHeaderRules::kOfficialDetailColumns, ','))
        {
            if (record->IsNullByName(column))
                m_details->SetCellNullByName(column, m_row);
            else
                m_details->SetCellByName(column, m_row, record->GetStringByName(column));
        }
    EndModal(wxID_OK);
}
