// The ranking-list dialogs of the competition setup: the choice of the
// event's supporting list among the lists of its ranking type
// (dialogChoixListe, modal), and the import of a list published on the
// federation's site (dialogImportationListe, modeless, on its frame). Their
// rules without window are appcore's myListeRules. Main thread only.
#pragma once

#include <memory>

#include "advDialog.h"

class advContext;
class advMessage;
class myBase;
class sqlTable;
class wxFocusEvent;
class wxGridEvent;
class wxGridRangeSelectEvent;

class dialogImportationListe : public advDialog
{
public:
    // Fetches the listing below the base's download address before the
    // window shows; `sink` (the frame's message panel, may be none) hears
    // the fetch's failure, and "Importer" needs it.
    dialogImportationListe(const advContext& context, myBase* base, const wxString& entity, advMessage* sink);
    ~dialogImportationListe() override;

    static void InitTableListe(sqlTable* table);
    void LoadListes();
    int FilterListes(const wxString& entity, const wxString& activity);
    void RefreshGrid();

    sqlTable* GetListing() const { return m_full.get(); }
    sqlTable* GetShown() const { return m_shown.get(); }

    void OnImporter(wxCommandEvent& event);
    void OnQuitter(wxCommandEvent& event);
    void OnEntiteKillFocus(wxFocusEvent& event);
    void OnActiviteKillFocus(wxFocusEvent& event);

private:
    myBase* m_base = nullptr;
    advMessage* m_sink = nullptr;
    std::unique_ptr<sqlTable> m_activities, m_full, m_shown;
};

class dialogChoixListe : public advDialog
{
public:
    dialogChoixListe(const advContext& context, myBase* base);

    // Opens the dialog from the federation setup dialog's "Liste".
    static void Install();
    // The download tool's identifier, reserved once.
    static int IdTelecharger();

    // Nothing for an empty code; else myBase::SetCodeListe.
    void SetCodeListe(const wxString& code);
    // "Valider" enabled exactly when a row is selected.
    void RefreshToolBar();

    void OnValider(wxCommandEvent& event);
    void OnGridCellLeftDClick(wxGridEvent& event);
    void OnGridRangeSelect(wxGridRangeSelectEvent& event);
    void OnTelecharger(wxCommandEvent& event);
    void OnQuitter(wxCommandEvent& event);

private:
    myBase* m_base = nullptr;
};
