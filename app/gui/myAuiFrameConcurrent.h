// The competitor window of one competition: the list of registered
// competitors, the identity, information and address pages of the edited
// competitor, the runner search and tools panes, the bib tools and bib
// scenarios, the registration journals and the activity's reports. It works
// on a copy of the application's competition database object loaded with the
// event, so that its pages never touch the application's current base.
//
// Three tool bars: the main one (its tools by entity: "P.Open" for the
// ski-school network, "Liste" for the federations), the banner, and the bib
// bar shown in bib mode in place of the competitor panes. The function keys
// follow the mode; a key with Ctrl or Alt held is never taken. Leaving bib
// mode or closing with typed bibs not saved asks to save them first; the
// duplicate check looks at memory as well as at the database.
//
// The report pane of "Edition" is opened through EditionHook (filled where
// the report panel is); until then the window says it is not available.
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "advAuiFrame.h"
#include "advHook.h"

class advAuiToolBar;
class advContext;
class myBase;
class panelConcurrentAdresse;
class panelConcurrentGrid;
class panelConcurrentIdentite;
class sqlTable;
class wxKeyEvent;

class myAuiFrameConcurrent : public advAuiFrame
{
public:
    // The window's command identifiers, reserved once from the program-wide
    // counter; the scenario menu's block of 100 follows the "Scénario" one.
    struct Ids
    {
        int coureur, ajouter, modifier, raz, supprimer, popen, liste, outils, dossard, adresse, affichage,
            configuration, edition, fermer;
        int enregistre, scenario, filtrage, tirage, suppression, decalagePlus, decalageMoins, retassement, retour;
        int licenceValide, rechercheEnLigne, journalGlobal, journalIndividuel, rechargement;
        // The registration grid's menu (delete and the points update share
        // the tools' "supprimer" and "popen"); "colonne" is the first of
        // one per column of myConcurrentList::Colonnes().
        int palmares, verifLicences, verifIdentite, majIdentite, transfert, transfertWebQRX, transfertWebKVB,
            transfertWebVersLocal, collageSpecial, criterePoint, critereTemps, critereClassement, colonne;
    };
    static const Ids& GetIds();
    static constexpr int kScenarioBlock = 100;

    // The report pane of the activity's report file for the event, added to
    // the window as a floating pane captioned with the caption.
    using EditionOpener =
        std::function<bool(myAuiFrameConcurrent& frame, const wxString& file, int event, const wxString& caption)>;
    using EditionHook = advHook<struct myAuiFrameConcurrentEditionTag, EditionOpener>;
    // The ski-school network's ping (default: myConcurrentRules::PingQRXWeb
    // of the club site's ping page); tests answer it.
    using PingFunction = std::function<bool()>;
    using PingHook = advHook<struct myAuiFrameConcurrentPingTag, PingFunction>;

    myAuiFrameConcurrent();
    explicit myAuiFrameConcurrent(const advContext& context);
    ~myAuiFrameConcurrent() override;

    // Opens the window as the competitions list does: titled "Gestion des
    // Concurrents", without close box, added to the application's frames,
    // maximised, the opener hidden. `source` is the base copied (null: the
    // application's current base).
    static myAuiFrameConcurrent* OpenFromList(wxWindow* opener, int event, const myBase* source = nullptr);

    // Loads the event into the window's own base (a copy of `source`, else
    // of the application's current base) and builds the panes; may run
    // again on the same window.
    bool Create(int event, const myBase* source = nullptr);

    static myAuiFrameConcurrent* Find(wxWindow* window);
    myBase* GetBase() const { return m_base.get(); }
    panelConcurrentGrid* GetPanelGrid() const;
    panelConcurrentIdentite* GetPanelIdentite() const;
    advPanel* GetPanelInformation() const;
    panelConcurrentAdresse* GetPanelAdresse() const;
    advPanel* GetPanelCoureur() const;
    // (The name of the frame's own GetToolBar is the window library's.)
    advAuiToolBar* GetMainToolBar() const;
    advAuiToolBar* GetToolBarDossard() const;
    int GetMaxDossard() const;
    void UpdateTitle();

    // Shared by every competitor window.
    static bool LicenceValideOnly;
    // The search model's flag (myCoureur::RechercheEnLigne) under the
    // window's name.
    static bool& RechercheEnLigne;
    static int GetAffichageCount() { return s_affichage; }

    // ---- Runner search and registration ----
    // The identity page's fields as the filter rows of a new search of the
    // runner-search page for the identity page's origin, run and shown
    // floating; "Aucun critère de recherche !" without any. Always false
    // (the command is consumed either way).
    bool SearchCoureur();
    // The pages' values into the records, then the list page's addition.
    bool AddConcurrent();
    // The pages' values into the records, then the list page's store of the
    // current registration.
    bool SaveConcurrent();

    // ---- Access and journal ----
    void FilterResultatByAccess();
    bool HasJournalAccess() const;
    bool ShowJournalConcurrent();
    bool ShowJournalGlobal();
    // Reads the event's competitors (and addresses) again, narrowed.
    void ReloadResultat();

    // ---- Commands ----
    bool IsModeDossard() const;
    void SetModeDossard(bool on);
    void ToggleAdresse();
    void ToggleAffichage();
    void ShowOutils();
    // "Liste": the ranking-list choice over the window's base (with the
    // identity page); chosen, the title is rebuilt, the application's base
    // reads the event again and the next competitor search starts afresh.
    bool ChooseListe();
    bool AskClose();
    bool ShowEdition();
    // Enables the main tools for the current competitor
    // (myConcurrentList::Tools): Ajouter without one, Modifier and Supprimer
    // with one; on another database than the local one the local tools go,
    // "Outils" stays for an administrator only, and closed registrations
    // disable the editing tools.
    void UpdateTools(bool current);
    // Whether the window's event has its registrations closed (bit 0 of
    // Etat_inscription; counts on a web database only).
    bool IsInscriptionClosed() const;
    // Whether the login may use the tools page (the local database: yes;
    // else myBaseContext::IsNationalGroup; tests set it).
    bool IsAdministrator() const;
    void SetAdministrator(bool administrator) { m_administrator = administrator; }
    bool IsToolEnabled(int id) const;
    // Whether the window's database is the local one (set by Create from the
    // application's databases; tests set it).
    bool IsLocal() const { return m_local; }
    void SetLocal(bool local) { m_local = local; }

    // ---- Bibs ----
    bool OnClearDossardRange();
    bool ClearDossardRange(int start, int end);
    bool ShiftDossards(int delta);
    bool RemoveDossardShifts();
    bool SaveDossards();
    bool OnTirage();
    bool TirageAleatoire(int first);
    bool TirageOrdonne(int first, bool byPoints);
    bool FilterConcurrents();
    // Counts duplicated bibs (database and memory) and says so; the count.
    int CheckDossardDoublon();
    // The random source of the random draw (default: the C library's).
    void SetRandomSource(std::function<int(int)> pick) { m_pick = std::move(pick); }

    // ---- Scenarios ----
    // "./process" unless set otherwise (tests).
    wxString GetScenarioFolder() const { return m_scenarioFolder; }
    void SetScenarioFolder(const wxString& folder) { m_scenarioFolder = folder; }
    wxString GetScenarioMenuName(const wxString& file);
    // The menu of the scenarios with a label; null when there is none.
    wxMenu* BuildScenarioMenu();
    bool ShowScenarioMenu();
    bool RunScenario(int index);

    // ---- Keys ----
    bool ProcessKey(wxKeyEvent& event);

private:
    void Init();
    void CreateToolBars();
    // Every page's controls into the records.
    void TransferPagesToRecords();
    advPanel* PaneWindow(const wxString& name) const;
    bool ProcessKeyDossard(int key);
    bool ProcessKeyConcurrent(int key);
    void OnToolCommand(wxCommandEvent& event);
    void OnScenarioMenu(wxCommandEvent& event);
    void OnConfigurationDropDown(wxAuiToolBarEvent& event);
    void OnCharHook(wxKeyEvent& event);
    // Asks to save typed bibs; false when the user keeps them unsaved (the
    // caller goes on either way).
    void AskSaveTypedBibs();
    sqlTable* ShownTable() const;
    void AfterBibChange();
    int EventCode() const;

    std::unique_ptr<myBase> m_base;
    std::function<int(int)> m_pick;
    bool m_local = true;
    // Set by tests; -1: asked of the application's databases.
    int m_administrator = -1;
    wxString m_scenarioFolder = "./process";

    static int s_affichage;
    static bool s_adresseShown;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(myAuiFrameConcurrent);
};
