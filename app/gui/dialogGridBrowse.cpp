/*
 * Loads one reference table into an editable grid and keeps the user's changes as row states until
 * they are saved or dropped. The constructor runs LoadTable, which maps the table name in the
 * parameters to a Load method; these lead to LoadView, which fills m_table and, on the first call,
 * attaches it to the grid. The add, delete and editor handlers share m_readOnly and m_admin to
 * decide what is refused. HasPendingChanges reads the row states of m_table, so leaving asks a
 * question only when one is set. After a successful save LoadTable runs again over the same
 * m_table.
 */
#include "dialogGridBrowse.h"

#include <algorithm>
#include <vector>

#include <wx/grid.h>

#include "advApp.h"
#include "advBitmap.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advGridAdministration.h"
#include "advPrompt.h"
#include "advTools.h"
#include "luaTable.h"
#include "myApp.h"
#include "myBase.h"
#include "sqlTable.h"

namespace
{
// Changes a copy, so the context the caller passed keeps its own label, style and size.
advContext BrowseRecord(const advContext& context)
{
    advContext copy(context);
    copy.SetLabel("Table Configuration")
        .SetStyle(wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER)
        .SetSizeWH(800, 600);
    return copy;
}

// For literals with accents: they are decoded as UTF-8 whatever the current locale, which a plain
// conversion from char would depend on.
wxString BrowseText(const char* text)
{
    return wxString::FromUTF8(text);
}
} // namespace

dialogGridBrowse::dialogGridBrowse(const advContext& context, luaTable* params, myBase* base)
    : advDialog(BrowseRecord(context)), m_params(params), m_base(base ? base : myApp::GetAppBase())
{
    SetIcon(advIcon("32x32_tools.png", wxBITMAP_TYPE_PNG));
    LoadTemplate("./res/res.xml", "root/panel", "name", "grid_browse");
    // Has to be set before LoadTable, which may raise it for a read-only view.
    m_readOnly = false;
    m_admin = advApp::GetApp() && advApp::GetApp()->IsAdminMode();
    // Escape goes through the quit command, which asks about pending edits.
    SetEscapeCloses(false);

    m_grid = GetTemplateObject<advGridAdministration>("grid");
    if (m_grid)
    {
        m_grid->Bind(wxEVT_GRID_EDITOR_SHOWN, &dialogGridBrowse::OnEditorShown, this);
        m_grid->Bind(wxEVT_GRID_RANGE_SELECTED, &dialogGridBrowse::OnRangeSelect, this);
        m_grid->Bind(wxEVT_GRID_CELL_CHANGED, &dialogGridBrowse::OnCellChanged, this);
        LoadTable();
    }
    m_toolBar = GetTemplateObject<advToolBar>("tb");
    // Comes after LoadTable because AddTools reads the name of m_table and the entity in m_view.
    // Without a loaded view the tool bar stays without these tools.
    if (m_toolBar && m_grid && m_grid->GetTable())
        AddTools();

    Bind(wxEVT_MENU, &dialogGridBrowse::OnSave, this, wxID_OK);
    Bind(wxEVT_MENU, &dialogGridBrowse::OnDetails, this, wxID_REPLACE);
    Bind(wxEVT_MENU, &dialogGridBrowse::OnAdd, this, wxID_ADD);
    Bind(wxEVT_MENU, &dialogGridBrowse::OnDelete, this, wxID_REMOVE);
    Bind(wxEVT_MENU, &dialogGridBrowse::OnQuit, this, wxID_CANCEL);
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() != WXK_ESCAPE || event.HasAnyModifiers())
        {
            event.Skip();
            return;
        }
        // Escape takes the same path as the quit tool, so both ask the same question. With a
        // modifier held, or for another key, the event is skipped and reaches the focused control.
        wxCommandEvent quit(wxEVT_MENU, wxID_CANCEL);
        OnQuit(quit);
    });
    // The title bar's close box comes through here. When the close cannot be vetoed the question
    // is not asked, as a refusal could not be honoured. A modal window ends its loop; otherwise
    // the skipped event goes on to the default handling.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        if (event.CanVeto() && !MayDropChanges())
        {
            event.Veto();
            return;
        }
        if (IsModal())
            EndModal(wxID_CANCEL);
        else
            event.Skip();
    });
    SetValidateCancelKeys(WXK_F2);
    Fit();
    Centre(wxBOTH);
}

// Members are destroyed before the wxWidgets base class would delete the child windows, so without
// this call m_table would be freed while the grid still existed.
dialogGridBrowse::~dialogGridBrowse()
{
    // The grid's model refers to the private table: the windows go first.
    DestroyChildren();
}

// ---------------------------------------------------------------- views

bool dialogGridBrowse::LoadTable()
{
    // Without parameters the name is empty, matches no entry below and ends in the assertion. The
    // comparison is exact, case included.
    const wxString name = m_params ? m_params->GetString("table") : wxString();
    using Loader = void (dialogGridBrowse::*)();
    static const std::pair<const char*, Loader> loaders[] = {
        {"Activite", &dialogGridBrowse::LoadActivite},
        {"Entite", &dialogGridBrowse::LoadEntite},
        {"Saison", &dialogGridBrowse::LoadSaison},
        {"Origine", &dialogGridBrowse::LoadOrigine},
        {"Grille_Point_Place", &dialogGridBrowse::LoadGrillePointPlace},
        {"Place_Valeur", &dialogGridBrowse::LoadPlaceValeur},
        {"Discipline", &dialogGridBrowse::LoadDiscipline},
        {"Medaille", &dialogGridBrowse::LoadMedaille},
        {"Grille_Categorie", &dialogGridBrowse::LoadGrilleCategorie},
        {"Categorie", &dialogGridBrowse::LoadCategorie},
        {"Regroupement", &dialogGridBrowse::LoadRegroupement},
        {"Pistes", &dialogGridBrowse::LoadPistes},
        {"Tremplin", &dialogGridBrowse::LoadTremplin},
        {"Tremplin_Compensation", &dialogGridBrowse::LoadTremplinCompensation},
        {"PointMetre", &dialogGridBrowse::LoadPointMetre},
        {"PointMinute", &dialogGridBrowse::LoadPointMinute},
        {"Ouvreur", &dialogGridBrowse::LoadOuvreur},
    };
    for (const auto& [view, load] : loaders)
        if (name == view)
        {
            (this->*load)();
            return true;
        }
    return advTools::Assert(false);
}

// Serves both the first load and the reload after a save. The parameters are read again each time,
// while the table object is created once and then refilled, because the grid's model keeps
// pointing to it.
void dialogGridBrowse::LoadView(const wxString& name)
{
    if (!advTools::Assert(m_base != nullptr && m_params != nullptr))
        return;
    m_view = myReferenceViews::ReadParams(*m_params, m_base->GetActiveSaison());
    m_view.table = name;
    const bool first = !m_table;
    if (first)
        m_table = myReferenceViews::NewViewTable(*m_base, name);
    if (!m_table)
        return;
    myReferenceViews::Load(*m_base, m_view, *m_table);
    // A reload after a save: the grid keeps its model, only the rows change.
    if (m_grid && first && !m_grid->GetSourceTable())
    {
        myReferenceViews::ApplyColumns(m_view, *m_table);
        advContext over;
        over.SetSqlTable(m_table.get());
        const wxString visible = myReferenceViews::VisibleColumns(m_view, *m_table);
        if (!visible.empty())
            over.SetVisibleColumns(visible);
        // The grid takes ownership of the model (second argument), but the table under it still
        // belongs to m_table.
        m_grid->SetTable(new advGridTableBaseAdministration(over), true, wxGrid::wxGridSelectRows);
    }
    SetTitle(myReferenceViews::Title(m_view));
    // The flag is raised but not lowered here, so a read-only mode set by OnDetails on a nested
    // browser survives the reload after a save.
    if (myReferenceViews::IsReadOnly(name))
        m_readOnly = true;
}

// ---------------------------------------------------------------- tools

void dialogGridBrowse::AddTools()
{
    const auto add = [this](int id, const wxString& label, const char* picture, const wxString& help) {
        m_toolBar->AddToolBitmap(id, label, advBitmap(picture, wxBITMAP_TYPE_PNG), help);
    };
    // The short help keeps the program's known spelling.
    add(wxID_OK, "Valider", "32x32_ok.png", "Enregister");
    // An empty label means this view has no detail table, and the tool is left out;
    // UpdateSelectionTools therefore looks for it before enabling it.
    const myReferenceViews::DetailsTool details = myReferenceViews::DetailsOf(m_table->GetName(), m_view.entite);
    if (!details.label.empty())
        add(wxID_REPLACE, details.label, details.bitmap.utf8_str(), wxString());
    m_toolBar->AddStretchableSpace();
    add(wxID_ADD, "Ajouter", "32x32_list_add.png", wxString());
    add(wxID_REMOVE, "Supprimer", "32x32_list_remove.png", wxString());
    m_toolBar->AddStretchableSpace();
    add(wxID_CANCEL, "Quitter", "vpe32x32_close.png", "Quitter");
    m_toolBar->Realize();
    UpdateSelectionTools();
}

void dialogGridBrowse::UpdateSelectionTools()
{
    if (!m_toolBar || !m_grid)
        return;
    const bool selected = !m_grid->GetSelectedRowArray().IsEmpty();
    if (m_toolBar->FindById(wxID_REMOVE))
        m_toolBar->EnableTool(wxID_REMOVE, selected);
    if (m_toolBar->FindById(wxID_REPLACE))
        m_toolBar->EnableTool(wxID_REPLACE, selected);
}

void dialogGridBrowse::Inform(const wxString& text)
{
    advPrompt::Box(text, "Information", wxOK | wxICON_INFORMATION);
}

bool dialogGridBrowse::HasPendingChanges() const
{
    if (!m_table)
        return false;
    // A non-zero state marks a row as waiting to be written, and the first one found settles the
    // answer.
    for (int row = 0; row < m_table->GetNbRows(); ++row)
        if (m_table->GetRowState(row) != 0)
            return true;
    return false;
}

bool dialogGridBrowse::MayDropChanges()
{
    // The value still being typed is written to the cell first; otherwise it would not count as a
    // pending change and would be lost without a question.
    if (m_grid && m_grid->IsCellEditControlEnabled())
        m_grid->SaveEditControlValue();
    return !HasPendingChanges() ||
           advPrompt::Box(BrowseText("Modifications non enregistrées : quitter sans enregistrer ?"), "Information",
                          wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION) == wxYES;
}

// ---------------------------------------------------------------- commands

void dialogGridBrowse::OnSave(wxCommandEvent& event)
{
    (void)event;
    if (advPrompt::Box("Confirmation de l'enregistrement des modifications ?", "Information",
                       wxYES_NO | wxICON_INFORMATION) != wxYES)
        return;
    if (!m_grid || !m_table || !m_base)
        return;
    // Closes the gap between the editor and the table, so that the value being typed is part of
    // this save.
    if (m_grid->IsCellEditControlEnabled())
        m_grid->SaveEditControlValue();
    // One transaction: on a failure nothing is written, the grid's message
    // names the row and every pending edit stays for another try.
    if (!m_grid->Save(m_base->GetEngine()))
        return;
    // Selection and filters refer to the rows before the reload, so they are cleared before
    // LoadTable refills the table.
    m_grid->ClearSelection();
    m_grid->ClearFilters();
    LoadTable();
    m_grid->ClearFilters();
    m_grid->ApplyFilter();
    UpdateSelectionTools();
}

void dialogGridBrowse::OnAdd(wxCommandEvent& event)
{
    (void)event;
    if (!m_grid)
        return;
    if (m_readOnly && !m_admin)
    {
        Inform(BrowseText("Table en lecture seule ... Ajout non autorisé !"));
        return;
    }
    if (!m_table || !m_grid->AppendRow())
        return;
    // The new row is the last one, counted separately in the table and in the grid. If the table
    // then holds 12 rows and the grid shows 5, row 11 is filled in and row 4 is redrawn.
    myReferenceViews::FillNewRow(m_view, *m_table, m_table->GetNbRows() - 1);
    m_grid->RefreshRow(m_grid->GetNumberRows() - 1);
}

void dialogGridBrowse::OnDelete(wxCommandEvent& event)
{
    (void)event;
    sqlTable* view = m_grid ? m_grid->GetTable() : nullptr;
    if (!view)
        return;
    if (m_readOnly && !m_admin)
    {
        Inform(BrowseText("Table en lecture seule ... Suppression non autorisée !"));
        return;
    }
    const wxArrayInt selected = m_grid->GetSelectedRowArray();
    if (selected.IsEmpty())
    {
        Inform(BrowseText("Aucune Ligne Sélectionnée ! Rien à supprimer ..."));
        return;
    }
    std::vector<int> rows(selected.begin(), selected.end());
    // One official row is enough to refuse the whole selection; a negative answer means none was
    // found.
    if (!m_admin && myReferenceViews::FirstOfficial(*view, rows) >= 0)
    {
        Inform(BrowseText("Ligne Officielle ! Suppression non autorisée ..."));
        return;
    }
    // From the highest row down, so that the rows still to delete keep
    // their places.
    std::sort(rows.rbegin(), rows.rend());
    // The row numbers are already copied, so the selection can go first. Rows 2, 5 and 7 are
    // deleted as 7, 5, 2; starting with 2 would move the other two to 4 and 6.
    m_grid->ClearSelection();
    for (const int row : rows)
        m_grid->DeleteRow(row);
    UpdateSelectionTools();
}

void dialogGridBrowse::OnDetails(wxCommandEvent& event)
{
    (void)event;
    sqlTable* view = m_grid ? m_grid->GetTable() : nullptr;
    const wxArrayInt selected = m_grid ? m_grid->GetSelectedRowArray() : wxArrayInt();
    if (!view || selected.IsEmpty())
        return;
    // The nested browser keeps a pointer to this record, so it is declared first and outlives the
    // browser. With several rows selected, the first in the array is the one opened.
    luaTable nested(luaTable::kReserve);
    bool readOnly = false;
    if (!myReferenceViews::DetailsParams(*view, selected[0], nested, readOnly))
        return;
    advContext context;
    context.SetParent(this);
    dialogGridBrowse browser(context, &nested, m_base);
    // The mode is passed on because SetAdmin may have made it differ from the application's.
    // Read-only is only ever switched on, so a view that is read-only by itself stays so.
    browser.SetAdmin(m_admin);
    if (readOnly)
        browser.SetReadOnly(true);
    browser.ShowModal();
}

void dialogGridBrowse::OnQuit(wxCommandEvent& event)
{
    (void)event;
    if (!MayDropChanges())
        return;
    // Outside a modal loop the window is only hidden: the object, its table and the pending states
    // remain.
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Hide();
}

// ---------------------------------------------------------------- grid events

void dialogGridBrowse::OnEditorShown(wxGridEvent& event)
{
    // Administrator mode is tested first and so overrides both refusals below. A veto keeps the
    // cell editor from opening, which leaves the row unchanged.
    if (m_admin)
    {
        event.Skip();
        return;
    }
    if (m_readOnly)
    {
        event.Veto();
        return;
    }
    sqlTable* view = m_grid ? m_grid->GetTable() : nullptr;
    if (view && myReferenceViews::IsOfficial(*view, event.GetRow()))
    {
        event.Veto();
        return;
    }
    event.Skip();
}

void dialogGridBrowse::OnRangeSelect(wxGridRangeSelectEvent& event)
{
    UpdateSelectionTools();
    event.Skip();
}

void dialogGridBrowse::OnCellChanged(wxGridEvent& event)
{
    // The grid's own handler marks the row changed.
    event.Skip();
    // Only a change in the "Code" column of "Ouvreur" goes further. CompleteOuvreur then works on
    // the same row, and the row is redrawn when it answers true.
    sqlTable* view = m_grid ? m_grid->GetTable() : nullptr;
    if (!view || !m_base || view->GetName() != "Ouvreur" || event.GetCol() != m_grid->GetColIndex("Code"))
        return;
    const int row = event.GetRow();
    if (myReferenceViews::CompleteOuvreur(*m_base, *view, row))
        m_grid->RefreshRow(row);
}
