// The reference-table browser, "Table Configuration": a modal dialog in
// which the race office browses and edits one reference table of the
// competition database (activities, entities, seasons, disciplines and
// medals, category and points grids, slopes, forerunners, jump hills ...),
// named with the subset of its rows by a parameter record ("table",
// "code_entite", "code_activite", "code_saison", "code_grille",
// "code_discipline", "code_tremplin"). What each of the 17 table names
// shows is myReferenceViews'; this window binds the commands.
//
// Edits stay pending in the grid until "Valider" (F2), which asks, then
// writes every change in one transaction (advGridAdministration::Save): on
// success the view is read again, on failure nothing is written and the
// edits stay. "Quitter" and Escape ask before dropping pending edits. The
// browser works on a private copy of the table, so the competition
// database's shared table is left as it was. Official rows ("Officiel" =
// "O") and read-only views ("Ouvreur", a nested browser of an official
// grid) refuse edits, additions and deletions outside administrator mode
// (advApp::IsAdminMode). "Détails", "Médailles" and "Compensations" open a
// nested browser on the selected row's detail table.
//
// The modal loop ends with wxID_CANCEL only. Main thread only.
#pragma once

#include <memory>

#include "advDialog.h"
#include "myReferenceViews.h"

class advContext;
class advGridAdministration;
class advToolBar;
class luaTable;
class myBase;
class sqlTable;
class wxCommandEvent;
class wxGridEvent;
class wxGridRangeSelectEvent;

class dialogGridBrowse : public advDialog
{
public:
    // The context gives the parent; the record (not owned, never written)
    // lives until the modal loop returns. The base is the competition
    // database the browser works on (null: the application's current one).
    dialogGridBrowse(const advContext& context, luaTable* params, myBase* base = nullptr);
    ~dialogGridBrowse() override;

    // Runs the view named by "table" (exact names); false, with an
    // assertion, for any other name (the grid then has no table).
    bool LoadTable();

    // The 17 views (myReferenceViews): each fills the grid and the title.
    void LoadActivite();
    void LoadCategorie();
    void LoadDiscipline();
    void LoadEntite();
    void LoadGrilleCategorie();
    void LoadGrillePointPlace();
    void LoadMedaille();
    void LoadOrigine();
    void LoadOuvreur();
    void LoadPistes();
    void LoadPlaceValeur();
    void LoadPointMetre();
    void LoadPointMinute();
    void LoadRegroupement();
    void LoadSaison();
    void LoadTremplin();
    void LoadTremplinCompensation();

    bool IsReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool IsAdmin() const { return m_admin; }
    void SetAdmin(bool admin) { m_admin = admin; }
    advGridAdministration* GetGrid() const { return m_grid; }
    advToolBar* GetToolBar() const { return m_toolBar; }
    // The browser's own table (null without a view).
    sqlTable* GetViewTable() const { return m_table.get(); }
    // Whether rows wait to be written.
    bool HasPendingChanges() const;

    // Command handlers, bound in the constructor.
    void OnSave(wxCommandEvent& event);
    void OnAdd(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnDetails(wxCommandEvent& event);
    void OnQuit(wxCommandEvent& event);
    void OnEditorShown(wxGridEvent& event);
    void OnRangeSelect(wxGridRangeSelectEvent& event);
    void OnCellChanged(wxGridEvent& event);

private:
    // The view of that name: private table, rows, columns, grid, title.
    void LoadView(const wxString& name);
    void AddTools();
    void UpdateSelectionTools();
    // Information box "Information", OK.
    void Inform(const wxString& text);
    // Whether the user agrees to drop the pending edits (none: yes).
    bool MayDropChanges();

    luaTable* m_params = nullptr;
    myBase* m_base = nullptr;
    bool m_readOnly = false;
    bool m_admin = false;
    myReferenceViews::Params m_view;
    std::unique_ptr<sqlTable> m_table;
    advGridAdministration* m_grid = nullptr;
    advToolBar* m_toolBar = nullptr;
};
