// The configuration dialog: a modal dialog around one property-grid manager
// whose pages show the settings. There is no Save and no Cancel: each change
// is stored the moment the grid commits it (OnPropertyChanged, the mapping of
// myConfigRules), and the network links whose settings changed are restarted
// once each when the dialog closes ("Fermer" or Escape, command 5101). The
// key of the construction record names the page shown first.
//
// The pages of settings: "A Propos de" (program, database, environment,
// libraries, display, advanced settings), "Réseau" (the four network links),
// "Impression" (margins and paper) and the lessons web service's category
// "Soap Zelk" with its scenarios (built on a page given; the edition's
// dialog does not show it). They read the settings without creating
// anything.
//
// The pages of reference data: the Global page, the
// mountain federation's (ZDPL), the ski-school network's (QRX, opening with
// the school's parameters), the national federation's (KVB) and the
// international federation's (FIS). Each builder adds its page to the
// manager it is given, so that every page can be built on its own; the
// entries (advStringDialogProperty) open the reference-table browser and
// store nothing. The school's name, code and signature are one row of the
// competition database (myBase::SetNomEcoleQRX ...), stored when their
// property changes (StoreParametreEcole).
//
// Main thread only.
#pragma once

#include <utility>
#include <vector>

#include <wx/string.h>

#include "advDialog.h"

class myBase;
class wxPGProperty;
class wxPropertyGridEvent;
class wxPropertyGridManager;
class wxPropertyGridPage;
class wxXmlNode;

class dialogConfig : public advDialog
{
public:
    // The pages of the edition in order (ZDPL, Global, "Réseau",
    // "Impression", "A Propos de"), the page named by the key selected.
    // `base` is the competition database of the pages and the school's and
    // season's rows (null: the application's current one).
    explicit dialogConfig(const advContext& context, myBase* base = nullptr);
    ~dialogConfig() override;

    wxPropertyGridManager* GetManager() const { return m_manager; }
    // The links marked for restart (myConfigRules::Restart bits).
    int GetRestartMarks() const { return m_restart; }

    // Stores the changed property (the event's).
    void OnPropertyChanged(wxPropertyGridEvent& event);
    void OnPageChanged(wxPropertyGridEvent& event);
    // Restarts each marked link once, then ends the modal run with 5101.
    void OnClose(wxCommandEvent& event);
    void OnCollapseAll(wxCommandEvent& event);
    void OnExpandAll(wxCommandEvent& event);

    // Enables the property of that name on the grid's current page; nothing
    // without grid or property.
    static void EnablePropertyByName(wxPropertyGridManager* grid, const wxString& name, bool enable);
    // The scenario's settings node (myConfigRules::ScenarioNode).
    static wxXmlNode* GetScenarioNode(int number, bool create);
    // Writes the attribute of scenario N (created when needed) and saves;
    // false when the lessons node is missing or the save failed.
    static bool SetScenarioAttribute(int number, const wxString& attribute, const wxString& value);
    // Saves the settings document; a failure is shown ("Enregistrement de
    // la configuration impossible : " and the file).
    static bool SaveSettings();

    // `profile` is the database profile's settings node (null: the
    // application's current one).
    static void BuildPageAPropos(wxPropertyGridManager* manager, myBase* base = nullptr, wxXmlNode* profile = nullptr);
    static void FillPageAPropos(wxPropertyGridPage* page, myBase* base = nullptr, wxXmlNode* profile = nullptr);
    static void BuildPageReseau(wxPropertyGridManager* manager);
    static void BuildPageImpression(wxPropertyGridManager* manager);
    static void BuildSoapZelk(wxPropertyGridPage* page, myBase* base = nullptr);
    static void BuildScenario(int number, wxPropertyGridPage* page, wxPGProperty* category);
    // The library version rows of the about page (label, version).
    static std::vector<std::pair<wxString, wxString>> GetLibraryVersions();
    static void BuildPageGlobal(wxPropertyGridManager* manager);
    static void BuildPageZDPL(wxPropertyGridManager* manager);
    // `base` gives the school's parameters (null: the application's current
    // database).
    static void BuildPageQRX(wxPropertyGridManager* manager, myBase* base = nullptr);
    static void BuildPageKVB(wxPropertyGridManager* manager);
    static void BuildPageFIS(wxPropertyGridManager* manager);
    // The category "Paramètres Ecole" and the properties qrx_nom, qrx_code
    // and qrx_signature (masked) read from the base.
    static void BuildParametresEcole(wxPropertyGridPage* page, myBase* base = nullptr);
    // Stores a changed school property (its full value, the signature in
    // clear) through the base's setter; false for another property or when
    // the setter refused or failed (the property keeps the typed text).
    static bool StoreParametreEcole(wxPGProperty* property, myBase* base = nullptr);

private:
    // Stores the value of a property of the settings pages; the page's
    // grid enables or disables the row's group.
    void Store(wxPGProperty* property);
    myBase* Base() const;
    // The season is editable in administrator mode only.
    void ShowAdminMode();

    wxPropertyGridManager* m_manager = nullptr;
    myBase* m_base = nullptr;
    int m_restart = 0;
};
