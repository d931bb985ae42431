/*
 * Runs the competitor management window: a frame that works on its own copy of a base and shows it
 * through pages and toolbars held by name in an AUI manager. Create loads the event, its race and
 * the competitors into that copy, then builds the toolbars and pages, which the accessors later
 * look up by pane name. Toolbar clicks, menu choices and function keys lead to the same actions,
 * and the keys depend on whether bib mode is on. That mode is the visibility of the bib toolbar,
 * so showing or hiding this bar changes what the keys do. Edits go from the page controls into the
 * records before the grid page saves or adds them.
 */
#include "myAuiFrameConcurrent.h"

#include <algorithm>
#include <vector>

#include <wx/aui/auibar.h>
#include <wx/busyinfo.h>
#include <wx/menu.h>
#include <wx/uri.h>
#include <wx/utils.h>

#include "advApp.h"
#include "advAuiManager.h"
#include "advAuiWidgets.h"
#include "advBitmap.h"
#include "advContext.h"
#include "advDialogTable.h"
#include "advGridTableBase.h"
#include "advMenu.h"
#include "advMessage.h"
#include "advPanelMessage.h"
#include "advPrompt.h"
#include "advString.h"
#include "advTemplate.h"
#include "advTools.h"
#include "dialogParamKVB.h"
#include "myApp.h"
#include "myArtProvider.h"
#include "myBase.h"
#include "myBaseContext.h"
#include "myConcurrentList.h"
#include "myConcurrentRules.h"
#include "myCoureur.h"
#include "myStatusPanel.h"
#include "panelConcurrent.h"
#include "panelCoureur.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlTable.h"
#include "vpeAuiToolBar.h"

// The macro lets wxWidgets create the class by name, which needs the default constructor. An
// object made that way has not run Init, so it has no event handlers bound.
wxIMPLEMENT_DYNAMIC_CLASS(myAuiFrameConcurrent, advAuiFrame);

// Shared by all windows of this class: the configuration menu sets it and SearchCoureur hands it
// to each new search.
bool myAuiFrameConcurrent::LicenceValideOnly = true;
// A reference, not a second flag: writing it here changes the value in myCoureur itself, for every
// window at once.
bool& myAuiFrameConcurrent::RechercheEnLigne = myCoureur::RechercheEnLigne;
// Counts the layout toggles. Only its parity matters: odd puts the pages on the right, even at the
// bottom.
int myAuiFrameConcurrent::s_affichage = 0;
// Remembers, while bib mode is on, whether the address page was visible before, so that leaving
// the mode can bring it back.
bool myAuiFrameConcurrent::s_adresseShown = false;

namespace
{
// The code refers to the pages by index into this array: 0 grid, 1 identity, 2 information, 3
// address, 4 runner search, 5 tools. Changing the order redirects every accessor and every show or
// hide call. SetModeDossard also spells out two of the names, so a renamed pane must be changed
// there too.
const char* const kPanes[] = {"panel_concurrent_grid",    "panel_concurrent_identite", "panel_concurrent_information",
                              "panel_concurrent_adresse", "panel_concurrent_coureur",  "panel_concurrent_outils"};
// Index 0 is the main bar, 1 the banner and 2 the bib bar. SetModeDossard repeats the name of the
// main bar as a literal.
const char* const kToolBars[] = {"toolbar_concurrent", "toolbar_concurrent_banner", "toolbar_concurrent_dossard"};

wxBitmap Icon(const char* name)
{
    return advBitmap::Icon(name);
}
} // namespace

// The ids are reserved once, by the lambda that initialises the static on the first call. All
// windows of the class then share them, so handlers can compare an event's id with these fields
// whichever window sent it.
const myAuiFrameConcurrent::Ids& myAuiFrameConcurrent::GetIds()
{
    static const Ids ids = [] {
        Ids made{};
        for (int* id : {&made.coureur, &made.ajouter, &made.modifier, &made.raz, &made.supprimer, &made.popen,
                        &made.liste, &made.outils, &made.dossard, &made.adresse, &made.affichage, &made.configuration,
                        &made.edition, &made.fermer, &made.enregistre})
            *id = advTools::ReserveIds(1);
        // The result of the second call is dropped, so no field holds the ids of the scenario
        // block. Keep the two calls together: the block is taken right after the id of the
        // scenario tool and before any other id is handed out.
        made.scenario = advTools::ReserveIds(1);
        advTools::ReserveIds(kScenarioBlock);
        for (int* id : {&made.filtrage, &made.tirage, &made.suppression, &made.decalagePlus, &made.decalageMoins,
                        &made.retassement, &made.retour, &made.licenceValide, &made.rechercheEnLigne,
                        &made.journalGlobal, &made.journalIndividuel, &made.rechargement, &made.palmares,
                        &made.verifLicences, &made.verifIdentite, &made.majIdentite, &made.transfert,
                        &made.transfertWebQRX, &made.transfertWebKVB, &made.transfertWebVersLocal,
                        &made.collageSpecial, &made.criterePoint, &made.critereTemps, &made.critereClassement})
            *id = advTools::ReserveIds(1);
        // One id for each column of the competitor list is reserved in a single call, and only the
        // returned value is kept. A column added to Colonnes gets its id without a change here.
        made.colonne = advTools::ReserveIds(static_cast<int>(myConcurrentList::Colonnes().size()));
        return made;
    }();
    return ids;
}

// ---------------------------------------------------------------- creation

myAuiFrameConcurrent::myAuiFrameConcurrent() = default;

// Only the handlers and the look of the frame are set up here. Create has to follow, since it
// makes m_base and the pages; until then the accessors give null and EventCode gives 0.
myAuiFrameConcurrent::myAuiFrameConcurrent(const advContext& context) : advAuiFrame(context)
{
    Init();
}

// Members such as m_base are destroyed after this body has run, but child windows would be deleted
// later still, by the base class destructor. Deleting the pages here is what keeps the base alive
// for as long as they use it.
myAuiFrameConcurrent::~myAuiFrameConcurrent()
{
    // The pages refer to the window's base (the grid to its competitors, the
    // address page's script to the base itself): they go before it.
    if (advAuiManager* manager = GetManager())
        for (const char* pane : kPanes)
            if (wxAuiPaneInfo& info = manager->GetPane(pane); info.IsOk())
            {
                // The pointer is copied first because info refers to the manager's own entry,
                // which detaching removes. The pane is detached before the delete so that the
                // manager does not keep a pointer to a dead window.
                wxWindow* window = info.window;
                manager->DetachPaneByName(pane, false);
                delete window;
            }
}

void myAuiFrameConcurrent::Init()
{
    advBitmap::SetWindowIcon(this, advBitmap(myArtProvider::GetLogoSoft32(), wxBITMAP_TYPE_PNG));
    SetMinSize(wxSize(400, 300));
    // Both menu handlers are bound without an id, so each can receive any command. wxWidgets tries
    // the handler bound last first: OnToolCommand sees a command before OnScenarioMenu, which gets
    // it only if OnToolCommand skips it.
    Bind(wxEVT_MENU, &myAuiFrameConcurrent::OnScenarioMenu, this);
    Bind(wxEVT_MENU, &myAuiFrameConcurrent::OnToolCommand, this);
    Bind(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, &myAuiFrameConcurrent::OnConfigurationDropDown, this, GetIds().configuration);
    // The hook receives keys before the focused control does, so the function keys work while the
    // user is typing in a page.
    Bind(wxEVT_CHAR_HOOK, &myAuiFrameConcurrent::OnCharHook, this);
    // The empty handler does not skip the event, so a context menu request that reaches the
    // manager ends there.
    if (GetManager())
        GetManager()->Bind(wxEVT_CONTEXT_MENU, [](wxContextMenuEvent&) {});
}

// Builds a window for one event and puts it in front of the opener, which is hidden but not
// closed. The frame is created on the heap and is freed through the window system when it is
// closed, so the caller must not delete the returned pointer. A null source makes Create copy the
// application's base.
myAuiFrameConcurrent* myAuiFrameConcurrent::OpenFromList(wxWindow* opener, int event, const myBase* source)
{
    advContext context;
    context.SetLabel("Gestion des Concurrents")
        .SetStyle(wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxRESIZE_BORDER | wxBORDER_SUNKEN |
                  wxCLIP_CHILDREN);
    auto* frame = new myAuiFrameConcurrent(context);
    frame->Create(event, source);
    if (advApp* app = advApp::GetApp())
        app->AddFrame(frame);
    frame->Show();
    frame->Maximize();
    if (opener)
        opener->Hide();
    return frame;
}

// Gives 0 when there is no base or no event record, so callers need no null check of their own.
int myAuiFrameConcurrent::EventCode() const
{
    const sqlRecord* event = m_base ? m_base->GetRecord("Evenement") : nullptr;
    return event ? event->GetIntByName("Code", 0) : 0;
}

// Can be called again on the same window: the old pages are removed, the base is kept and reloaded
// for the new event, and the pages are built afresh. Returns false if there is no manager, or if a
// base is needed and there is none to copy.
bool myAuiFrameConcurrent::Create(int event, const myBase* source)
{
    advAuiManager* manager = GetManager();
    if (!advTools::Assert(manager != nullptr))
        return false;
    for (const char* pane : kPanes)
        if (wxAuiPaneInfo& info = manager->GetPane(pane); info.IsOk())
        {
            // Saved before the detach, because info refers to the entry that DetachPaneByName
            // removes.
            wxWindow* window = info.window;
            manager->HidePane(info);
            manager->DetachPaneByName(pane, false);
            if (window)
                window->Destroy();
        }
    manager->Update();
    // The copy is made on the first call only. Later calls go on with the window's own base and
    // ignore source.
    if (!m_base)
    {
        const myBase* from = source ? source : myApp::GetAppBase();
        if (!advTools::Assert(from != nullptr))
            return false;
        m_base = std::make_unique<myBase>(*from);
    }
    myBaseContext* databases = myApp::GetContext();
    // The window counts as local when there is no database context, when its base has no engine,
    // when its engine is the local one, or when no local engine exists. With a local engine
    // present and the base on another engine, m_local is false. A local window treats registration
    // as open and, unless m_administrator says otherwise, its user as administrator.
    m_local = !databases || !m_base->GetEngine() || m_base->GetEngine() == databases->GetLocalEngine() ||
              !databases->GetLocalEngine();

    // The busy cursor stays until the function returns, so it covers the loading as well as the
    // building of the pages.
    wxBusyCursor busy;
    m_base->LoadCategorieCoureur();
    // The event comes before ReloadResultat, which takes its event code from the Evenement record,
    // and the race comes before the two category loads, which need its record. Moving
    // ReloadResultat above this line would load the competitors of whatever event the record held
    // before.
    m_base->LoadEvenement(event);
    m_base->LoadEpreuve(event, 0);
    if (sqlRecord* race = m_base->GetRecord("Epreuve"))
    {
        // The base categories and the grid's categories by which a
        // competitor's category and distance are found.
        m_base->LoadCategorieBaseEpreuve(*race);
        m_base->LoadCategorieEpreuve(*race);
    }
    m_base->LoadNation();
    m_base->LoadComite();
    m_base->LoadQrx();
    ReloadResultat();
    m_base->LoadTicketCourse(event);

    // For this entity the online search flag is set from a ping of the club site at each Create,
    // replacing whatever the user chose in the configuration menu. A function installed in
    // PingHook takes the place of the real ping.
    if (m_base->GetCodeEntite() == "QRX")
    {
        PingFunction ping = PingHook::Get();
        RechercheEnLigne =
            ping ? ping()
                 : myConcurrentRules::PingQRXWeb(myConcurrentRules::PingAddress(myBaseContext::GetClubSiteQRX()));
    }
    // The base is loaded by now, which matters because the main bar's tools depend on the entity
    // code.
    CreateToolBars();

    const wxSize display = advTools::GetDisplaySizeRatio(this, 1, 1, 0, 0);
    // Each page gets the same name as its pane. The lambda returns the context by value, since
    // auto drops the reference that a chained setter gives back, so the result does not refer to
    // the temporary.
    auto page = [this](const char* name) { return advContext().SetParent(this).SetName(name); };

    auto* grid = new panelConcurrentGrid(page(kPanes[0]));
    manager->AddPane(grid, wxAuiPaneInfo()
                               .Name(kPanes[0])
                               .Caption("Liste des Concurrents")
                               .Icon(Icon("16x16_inscription.png"))
                               .CentrePane()
                               .Position(1)
                               .CloseButton(false));
    // The minimum height follows the page's template, plus 10 pixels, so a taller template
    // enlarges the pane without a change here.
    auto* identite = new panelConcurrentIdentite(page(kPanes[1]));
    manager->AddPane(identite, wxAuiPaneInfo()
                                   .Name(kPanes[1])
                                   .Caption(wxString::FromUTF8("Identité Concurrent"))
                                   .Icon(Icon("16x16_identity_primary.png"))
                                   .Bottom()
                                   .Position(0)
                                   .MinSize(500, identite->GetTemplateHeight() + 10)
                                   .CloseButton(false));
    manager->AddPane(new panelConcurrentInformation(page(kPanes[2])), wxAuiPaneInfo()
                                                                          .Name(kPanes[2])
                                                                          .Caption("Information Concurrent")
                                                                          .Icon(Icon("16x16_about.png"))
                                                                          .Bottom()
                                                                          .Position(1)
                                                                          .MinSize(200, 100)
                                                                          .CloseButton(false));
    // Starts hidden; ToggleAdresse shows it. TransferPagesToRecords still reads its controls while
    // it is hidden.
    manager->AddPane(new panelConcurrentAdresse(page(kPanes[3])), wxAuiPaneInfo()
                                                                      .Name(kPanes[3])
                                                                      .Caption("Adresse Concurrent")
                                                                      .Icon(Icon("16x16_navigation.png"))
                                                                      .Bottom()
                                                                      .Position(2)
                                                                      .MinSize(120, 100)
                                                                      .Hide());
    // Floats and cannot be docked. It stays hidden until SearchCoureur has run a search and shows
    // it with the results.
    manager->AddPane(new panelCoureur(page(kPanes[4])), wxAuiPaneInfo()
                                                            .Name(kPanes[4])
                                                            .Caption("Coureurs")
                                                            .Icon(Icon("16x16_user.png"))
                                                            .Float()
                                                            .Dockable(false)
                                                            .FloatingSize(advTools::GetDisplaySizeTwoThirds(this, 0, 0))
                                                            .Hide());
    // Hidden until ShowOutils. The position centres the 700 by 600 pane: for a display size of
    // 1920 by 1080, x is (1920 - 700) / 2 = 610 and y is (1080 - 600) / 2 = 240.
    manager->AddPane(new panelConcurrentOutils(page(kPanes[5])),
                     wxAuiPaneInfo()
                         .Name(kPanes[5])
                         .Caption("Concurrents - Outils ")
                         .Icon(Icon("16x16_tools.png"))
                         .Float()
                         .Dockable(false)
                         .FloatingSize(700, 600)
                         .FloatingPosition((display.GetWidth() - 700) / 2, (display.GetHeight() - 600) / 2)
                         .Hide());
    UpdateTitle();
    // A second Create finds the status pane of the first one and keeps it; without the test, each
    // call would add another.
    if (!manager->GetStatusPanel())
        manager->AddStatusPane(new myStatusPanel(advContext().SetParent(this)), 24);
    // Done once all the pages and toolbars are in the manager, so that lookups by pane name
    // succeed during the call.
    grid->SelectRow(-1);
    // Panes added or changed in an AUI manager take their place on screen only when Update is
    // called, so one call at the end lays everything out in one go.
    manager->Update();
    return true;
}

// Replaces any bars of an earlier call, then builds the main bar, the banner and the bib bar. It
// does not call Update on the manager; Create does that when the pages are in place too.
void myAuiFrameConcurrent::CreateToolBars()
{
    advAuiManager* manager = GetManager();
    for (const char* name : kToolBars)
        if (wxAuiPaneInfo& info = manager->GetPane(name); info.IsOk())
        {
            wxWindow* window = info.window;
            manager->HidePane(info);
            manager->DetachPaneByName(name, false);
            if (window)
                window->Destroy();
        }
    const Ids& ids = GetIds();
    // Without a base the code is empty, and neither of the entity tools below is added.
    const wxString entity = m_base ? m_base->GetCodeEntite() : wxString();

    auto* bar = new advAuiToolBar(
        advContext().SetParent(this).SetStyle(wxAUI_TB_TEXT | wxAUI_TB_HORIZONTAL).SetName(kToolBars[0]));
    bar->SetToolBitmapSize(wxSize(32, 32));
    // The keys named in these labels are handled in ProcessKeyConcurrent, so a changed key has to
    // be changed in both places.
    bar->AddToolBitmap(ids.coureur, "Coureur (F3)", Icon("32x32_find.png"),
                       wxString::FromUTF8("Recherche des Coureurs en fonction des critères (F3)"));
    bar->AddToolBitmap(ids.ajouter, "Ajouter (F4)", Icon("32x32_list_add.png"), "Ajouter un concurrent (F4)");
    bar->AddToolBitmap(ids.modifier, "Modifier (F5)", Icon("32x32_save.png"), "Modifier (F5)");
    bar->AddToolBitmap(ids.raz, "Raz (F6)", Icon("32x32_clear.png"), wxString::FromUTF8("Remise à Zéro (F6)"));
    bar->AddToolBitmap(ids.supprimer, "Supprimer (F8)", Icon("32x32_list_remove.png"),
                       "Supprimer un ou des concurrents (F8)");
    bar->AddStretchSpacer(1);
    // At most one of the two tools exists: P.Open for QRX, Liste for KVB and FIS, none for another
    // entity. Code that touches ids.liste or ids.popen must therefore check that the tool is
    // present, as UpdateTools does with FindTool. The tooltip shows only the host part of the
    // site's address.
    if (entity == "QRX")
        bar->AddToolBitmap(ids.popen, "P.Open", Icon("32x32_synchro.png"),
                           "Mise à Jour des points Open à partir du site " +
                               wxURI(myBaseContext::GetClubSiteQRX()).GetServer());
    else if (entity == "KVB" || entity == "FIS")
        bar->AddToolBitmap(ids.liste, "Liste", Icon("32x32_select.png"), "Liste KVB ou FIS Coureur");
    bar->AddToolBitmap(ids.outils, "Outils", Icon("32x32_tools.png"), "Outils");
    bar->AddToolBitmap(ids.dossard, "Dossard", Icon("32x32_bib.png"), "Attribution des Dossards");
    bar->AddStretchSpacer(1);
    bar->AddToolBitmap(ids.adresse, "Adresse", Icon("32x32_postcard.png"), "Afficher ou Cacher les Adresses");
    bar->AddToolBitmap(ids.affichage, "Affichage", Icon("32x32_windows.png"),
                       wxString::FromUTF8("Disposition Horizontale ou Verticale des Fenêtres"));
    bar->AddToolBitmap(ids.configuration, "Configuration", Icon("32x32_config.png"), "Configuration");
    // Gives the button its arrow, whose click arrives in OnConfigurationDropDown.
    bar->SetToolDropDown(ids.configuration, true);
    bar->AddToolBitmap(ids.edition, "Edition", Icon("32x32_printer.png"), "Edition");
    bar->AddStretchSpacer(1);
    bar->AddToolBitmap(ids.fermer, "Fermer", Icon("32x32_close.png"), "Sortie de la Gestion des Concurrents");
    // Realize works out the bar's size from its tools. It has to come after the last tool is added
    // and before the height is read for BestSize below.
    bar->Realize();
    manager->AddPane(bar, wxAuiPaneInfo()
                              .Name(kToolBars[0])
                              .Caption("Barre d'Outils Gestion des concurrents")
                              .ToolbarPane()
                              .Bottom()
                              .Row(0)
                              .BestSize(5120, bar->GetSize().GetHeight())
                              .Gripper(false)
                              .Resizable(false));

    auto* banner = new vpeAuiToolBar(advContext().SetParent(this).SetStyle(wxAUI_TB_HORIZONTAL).SetName(kToolBars[1]));
    vpeToolBarContent content;
    content.text = myArtProvider::GetAppName();
    content.image = "./res/32x32_team3.png";
    // Without an art provider the banner keeps the default colours of vpeToolBarContent.
    if (myArtProvider* art = myApp::GetArtProvider())
    {
        content.textColour = art->GetColourText();
        content.backgroundStart = art->GetColourGradientStart();
        content.backgroundEnd = art->GetColourGradientEnd();
    }
    banner->SetContent(content);
    manager->AddPane(banner, wxAuiPaneInfo()
                                 .Name(kToolBars[1])
                                 .Caption("Bandeau")
                                 .ToolbarPane()
                                 .Top()
                                 .Resizable(true)
                                 .Gripper(false)
                                 .BestSize(5120, 32));

    auto* bibs = new advAuiToolBar(
        advContext().SetParent(this).SetStyle(wxAUI_TB_TEXT | wxAUI_TB_VERTICAL).SetName(kToolBars[2]));
    bibs->SetToolBitmapSize(wxSize(32, 32));
    // The keys in these labels are handled in ProcessKeyDossard and must stay in step with it.
    bibs->AddToolBitmap(ids.enregistre, "Enregistre", Icon("32x32_f2.png"), "Enregistre (F2)");
    bibs->AddToolBitmap(ids.scenario, wxString::FromUTF8("Scénario"), Icon("32x32_f5.png"),
                        wxString::FromUTF8("Scénario (F5)"));
    bibs->AddToolBitmap(ids.filtrage, "Filtrage", Icon("32x32_f6.png"), "Filtrage (F6)");
    bibs->AddToolBitmap(ids.tirage, "Tirage", Icon("32x32_f7.png"), "Tirage (F7)");
    bibs->AddToolBitmap(ids.suppression, "Suppression", Icon("32x32_f8.png"), "Suppression (F8)");
    bibs->AddStretchSpacer(1);
    bibs->AddToolBitmap(ids.decalagePlus, wxString::FromUTF8("Décalage +"), Icon("32x32_f9.png"),
                        wxString::FromUTF8("Décalage + (F9)"));
    bibs->AddToolBitmap(ids.decalageMoins, wxString::FromUTF8("Décalage -"), Icon("32x32_f10.png"),
                        wxString::FromUTF8("Décalage - (F10)"));
    bibs->AddToolBitmap(ids.retassement, "Retassement", Icon("32x32_f12.png"), "Retassement (F12)");
    bibs->AddStretchSpacer(1);
    bibs->AddToolBitmap(ids.retour, "Retour", Icon("32x32_close.png"),
                        wxString::FromUTF8("Retour à la gestion des Concurrents"));
    bibs->Realize();
    // Added hidden, so a new window starts outside bib mode: IsModeDossard looks at nothing but
    // this pane.
    manager->AddPane(bibs, wxAuiPaneInfo()
                               .Name(kToolBars[2])
                               .Caption("Barre d'Outils Gestion des Dossards")
                               .ToolbarPane()
                               .Bottom()
                               .Gripper(false)
                               .Resizable(true)
                               .Hide());
}

// ---------------------------------------------------------------- accessors

myAuiFrameConcurrent* myAuiFrameConcurrent::Find(wxWindow* window)
{
    // The cast gives null when the enclosing frame is of another type, as well as when there is
    // none, so the caller has to test the result.
    return dynamic_cast<myAuiFrameConcurrent*>(advAuiFrame::FindAuiFrame(window));
}

// Looks the page up each time instead of storing a pointer, because Create can replace the pages.
// Gives null if there is no manager, if no pane has that name, or if its window is not an
// advPanel.
advPanel* myAuiFrameConcurrent::PaneWindow(const wxString& name) const
{
    advAuiManager* manager = GetManager();
    if (!manager)
        return nullptr;
    wxAuiPaneInfo& info = manager->GetPane(name);
    return info.IsOk() ? dynamic_cast<advPanel*>(info.window) : nullptr;
}

panelConcurrentGrid* myAuiFrameConcurrent::GetPanelGrid() const
{
    return dynamic_cast<panelConcurrentGrid*>(PaneWindow(kPanes[0]));
}

panelConcurrentIdentite* myAuiFrameConcurrent::GetPanelIdentite() const
{
    return dynamic_cast<panelConcurrentIdentite*>(PaneWindow(kPanes[1]));
}

advPanel* myAuiFrameConcurrent::GetPanelInformation() const
{
    return PaneWindow(kPanes[2]);
}

panelConcurrentAdresse* myAuiFrameConcurrent::GetPanelAdresse() const
{
    return dynamic_cast<panelConcurrentAdresse*>(PaneWindow(kPanes[3]));
}

// Returned as a plain advPanel; SearchCoureur casts it to panelCoureur where it needs the search
// methods.
advPanel* myAuiFrameConcurrent::GetPanelCoureur() const
{
    return PaneWindow(kPanes[4]);
}

advAuiToolBar* myAuiFrameConcurrent::GetMainToolBar() const
{
    advAuiManager* manager = GetManager();
    return manager ? dynamic_cast<advAuiToolBar*>(manager->GetToolBar(kToolBars[0])) : nullptr;
}

advAuiToolBar* myAuiFrameConcurrent::GetToolBarDossard() const
{
    advAuiManager* manager = GetManager();
    return manager ? dynamic_cast<advAuiToolBar*>(manager->GetToolBar(kToolBars[2])) : nullptr;
}

// Gives 0 when the competitors are not loaded.
int myAuiFrameConcurrent::GetMaxDossard() const
{
    const sqlTable* resultat = m_base ? m_base->GetTable("Resultat") : nullptr;
    return resultat ? myConcurrentRules::MaxDossard(*resultat) : 0;
}

// Needs both the event and the race record; if either is absent, the title stays as it was.
void myAuiFrameConcurrent::UpdateTitle()
{
    if (!m_base)
        return;
    const sqlRecord* event = m_base->GetRecord("Evenement");
    const sqlRecord* race = m_base->GetRecord("Epreuve");
    if (event && race)
        SetTitle(myConcurrentRules::Title(*event, *race));
}

// ---------------------------------------------------------------- runner search and registration

namespace
{
// Takes a null window too: the casts pass null through, so one test of the result covers a missing
// page, a window of another type and a missing template.
advTemplate* PageTemplate(wxWindow* window)
{
    auto* panel = dynamic_cast<advPanel*>(window);
    return panel ? dynamic_cast<advTemplate*>(panel->GetTemplate(false)) : nullptr;
}
} // namespace

// Turns the filled fields of the identity page into filters on the runner source named by its
// origin field, then shows the results in the floating runner page. A field becomes a filter only
// if it is not empty and the source has the matching column, since sources may differ in their
// columns.
bool myAuiFrameConcurrent::SearchCoureur()
{
    auto* runner = dynamic_cast<panelCoureur*>(GetPanelCoureur());
    advTemplate* identite = PageTemplate(GetPanelIdentite());
    advAuiToolBar* bar = GetMainToolBar();
    // The tool's state is tested here as well, so a disabled search tool also stops a call that
    // did not come from the toolbar.
    if (!runner || !identite || !bar || !IsToolEnabled(GetIds().coureur) || !m_base)
        return false;
    wxBusyCursor busy;
    const wxString origin = identite->GetValue("origine_coureur");
    if (origin.empty())
        return false;
    // The search model comes first because its table decides which columns exist, and so which
    // filters can be added.
    myCoureur* model = runner->NewSearch(origin, LicenceValideOnly, m_base.get());
    const sqlTable* source = model ? model->GetTable() : nullptr;
    if (!source)
        return false;
    auto has = [source](const char* column) { return source->GetIndexColumn(column) >= 0; };
    int added = 0;
    // Adding and counting are tied together, so that the count tested before the search cannot
    // drift from the filters really set.
    auto add = [&](const wxString& field, const wxString& op, const wxString& data, bool text) {
        model->AddFilter(field, op, data, text);
        ++added;
    };
    const wxString nom = identite->GetValue("Nom");
    const wxString prenom = identite->GetValue("Prenom");
    const wxString sexe = identite->GetValue("Sexe");
    const wxString an = identite->GetValue("An");
    const wxString nation = identite->GetValue("Nation");
    const wxString comite = identite->GetValue("Comite");
    const wxString club = identite->GetValue("Club");
    // The trailing % makes this a prefix search: typing DUP gives Nom Like DUP%, which finds
    // DUPONT and DUPRE. The first name works the same way.
    if (!nom.empty() && has("Nom"))
        add("Nom", "Like", nom + "%", true);
    if (!prenom.empty() && has("Prenom"))
        add("Prenom", "Like", prenom + "%", true);
    if (!sexe.empty() && has("Sexe"))
        add("Sexe", "=", sexe, true);
    // The page holds a year while the source holds a full date, so the filter compares the year of
    // the date: 1998 gives Year(Naissance) = 1998. Text that is not a number becomes 0, and that
    // still counts as a filter. The column must really be of date type for Year to apply.
    if (!an.empty() && has("Naissance") && source->GetColumnTypeByName("Naissance") == sqlTypeDate)
    {
        long year = 0;
        if (!an.ToLong(&year))
            year = 0;
        add("Year(Naissance)", "=", advString::FromLong(year), false);
    }
    if (!nation.empty() && has("Code_nation"))
        add("Code_nation", "=", nation, true);
    // EQ is left out as a criterion, so with that value the search is not narrowed by committee.
    if (!comite.empty() && comite != "EQ" && has("Code_comite"))
        add("Code_comite", "=", comite, true);
    // The page holds the club as text but the filter compares Code_club as a number, so
    // GetMatricClub converts it first.
    if (!club.empty() && has("Code_club"))
        add("Code_club", "=", advString::FromInt(m_base->GetMatricClub(club)), false);
    // With no filter set, the search would not be narrowed at all, so the user is asked for a
    // criterion instead. An empty page, or one with only EQ as committee, ends here.
    if (added == 0)
    {
        advPrompt::Box(wxString::FromUTF8("Aucun critère de recherche !"), "Erreur", wxOK | wxICON_ERROR);
        return false;
    }
    runner->Search();
    advAuiManager* manager = GetManager();
    wxAuiPaneInfo& pane = manager->GetPane(kPanes[4]);
    pane.FloatingSize(advTools::GetDisplaySizeTwoThirds(nullptr, 0, 0)).Show();
    manager->Update();
    return false;
}

// Saves over the current row, so it refuses when no row is selected. The controls are copied into
// the records first; otherwise the grid page would save the values from before the user's typing.
bool myAuiFrameConcurrent::SaveConcurrent()
{
    panelConcurrentGrid* page = GetPanelGrid();
    if (!page || page->GetCurrentRow() < 0)
        return false;
    TransferPagesToRecords();
    return page->SaveConcurrent();
}

// The casts bring the three pages to one pointer type, which the braced list needs. Pages that do
// not exist are passed over.
void myAuiFrameConcurrent::TransferPagesToRecords()
{
    // The pages' controls into the record (their validators; the code from
    // the origin and the code field).
    for (advPanel* pane : {static_cast<advPanel*>(GetPanelIdentite()), GetPanelInformation(),
                           static_cast<advPanel*>(GetPanelAdresse())})
        if (pane)
            pane->TransferDataFromWindow();
}

// Unlike SaveConcurrent it needs no selected row, only a Resultat record to receive the values
// typed in the pages.
bool myAuiFrameConcurrent::AddConcurrent()
{
    panelConcurrentGrid* page = GetPanelGrid();
    sqlRecord* record = m_base ? m_base->GetRecord("Resultat") : nullptr;
    if (!page || !record)
        return false;
    TransferPagesToRecords();
    return page->AddConcurrent();
}

// ---------------------------------------------------------------- access and journal

namespace
{
// Fills in the rights only when the base runs on the KVB web engine held by the database context;
// the test compares the engine pointers. In the other cases a default Access goes back, and the
// rules in myConcurrentRules decide what that allows.
myConcurrentRules::Access UserAccess(const myBase* base)
{
    myConcurrentRules::Access user;
    myBaseContext* databases = myApp::GetContext();
    sqlEngine* engine = base ? base->GetEngine() : nullptr;
    if (!databases || !engine || engine != databases->GetEngineByType(myBaseContext::KIND_WEB_KVB, false))
        return user;
    user.webKvb = true;
    user.profile = engine->GetProfile();
    user.group = engine->GetGroup();
    user.access = engine->GetAccess();
    user.clubs = databases->GetClubsKVB();
    return user;
}
} // namespace

// The order matters: both tables are loaded before the access filter, which works on the two
// together, and the row states are set to 0 last, on the table as the filter leaves it. It is also
// the reload callback given to Bibs, so a reload after saving bibs applies the same filter.
void myAuiFrameConcurrent::ReloadResultat()
{
    if (!m_base)
        return;
    const int event = m_base->GetRecord("Evenement") ? m_base->GetRecord("Evenement")->GetIntByName("Code", 0) : 0;
    m_base->LoadResultat(event);
    m_base->LoadResultatAdresse(event);
    FilterResultatByAccess();
    if (sqlTable* resultat = m_base->GetTable("Resultat"))
        resultat->SetRowsState(0);
}

// Every reload has to pass through here, since loading the tables does not apply the user's rights
// by itself. The address table goes along with the competitors so that the rules can treat both.
void myAuiFrameConcurrent::FilterResultatByAccess()
{
    const sqlRecord* event = m_base ? m_base->GetRecord("Evenement") : nullptr;
    sqlTable* resultat = m_base ? m_base->GetTable("Resultat") : nullptr;
    if (event && resultat)
        myConcurrentRules::FilterByAccess(UserAccess(m_base.get()), *event, *resultat,
                                          m_base->GetTable("Resultat_Adresse"));
}

// False without an event record. ShowJournalGlobal relies on it before it loads anything.
bool myAuiFrameConcurrent::HasJournalAccess() const
{
    const sqlRecord* event = m_base ? m_base->GetRecord("Evenement") : nullptr;
    return event && myConcurrentRules::HasJournalAccess(UserAccess(m_base.get()), *event);
}

// Shows the journal of one competitor. When several rows are selected, the first in the array is
// used and the others are ignored.
bool myAuiFrameConcurrent::ShowJournalConcurrent()
{
    panelConcurrentGrid* page = GetPanelGrid();
    if (!page || !m_base || !page->GetGrid())
        return false;
    advGridConcurrent* grid = page->GetGrid();
    const wxArrayInt rows = grid->GetSelectedRowArray();
    sqlTable* shown = grid->GetTable();
    if (rows.IsEmpty() || !shown)
    {
        advPrompt::Box(wxString::FromUTF8("Aucun Concurrent sélectionné !"), "Information Inscription",
                       wxOK | wxICON_ERROR);
        return false;
    }
    const int row = rows[0];
    sqlTable* journal = myConcurrentRules::LoadJournal(*m_base, EventCode(), shown->GetCellByName("Code_coureur", row));
    // If no journal could be loaded, the message still opens, with just a heading made of the
    // competitor's name.
    const wxString text = journal ? myConcurrentRules::JournalText(*journal, shown->GetCellByName("Nom", row),
                                                                   shown->GetCellByName("Prenom", row))
                                  : "JOURNAL INSCRIPTION : " + shown->GetCellByName("Nom", row) + " " +
                                        shown->GetCellByName("Prenom", row) + "\n";
    advPrompt::Box(text, "Journal", wxOK | wxICON_INFORMATION);
    return true;
}

bool myAuiFrameConcurrent::ShowJournalGlobal()
{
    if (!HasJournalAccess())
    {
        advPrompt::Box(wxString::FromUTF8("Droit Insuffisant pour accéder au Journal ..."), "Erreur",
                       wxOK | wxICON_ERROR);
        return false;
    }
    sqlTable* journal = m_base ? myConcurrentRules::LoadJournal(*m_base, EventCode(), wxString()) : nullptr;
    if (!journal)
        return false;
    advContext context;
    context.SetParent(this)
        .SetLabel("Journal Global des Inscription")
        .SetSqlTable(journal)
        .SetVisibleColumns("Date_action, Code_coureur, Identite, Type_action, Utilisateur")
        .SetSize(advTools::GetDisplaySizeTwoThirds(nullptr, 0, 0));
    // The dialog can live on the stack because ShowModal returns only after it has been closed.
    advDialogTable dialog(context, false);
    dialog.Centre();
    dialog.ShowModal();
    return true;
}

// ---------------------------------------------------------------- commands

bool myAuiFrameConcurrent::IsModeDossard() const
{
    // The mode has no variable of its own: it is on exactly while the bib toolbar is shown. Hiding
    // that pane by any other way than SetModeDossard would leave the mode with the other pages
    // still hidden.
    advAuiManager* manager = GetManager();
    return manager && manager->GetPane(kToolBars[2]).IsOk() && manager->GetPane(kToolBars[2]).IsShown();
}

// Runs before leaving bib mode and before closing the window. It stays silent when no typed bib is
// waiting to be saved; after a No, the bibs remain in memory as they are.
void myAuiFrameConcurrent::AskSaveTypedBibs()
{
    const sqlTable* resultat = m_base ? m_base->GetTable("Resultat") : nullptr;
    if (!resultat || myConcurrentRules::CountUnsavedBibs(*resultat) == 0)
        return;
    if (advPrompt::Box(wxString::FromUTF8("Des dossards saisis ne sont pas enregistrés.\nEnregistrer ?"),
                       "Information Dossard", wxYES_NO | wxICON_QUESTION) == wxYES)
    {
        myConcurrentRules::Bibs bibs(*m_base, EventCode(), ShownTable());
        // Set before Save, so that Save can refresh the competitors through the window's own
        // reload, access filter included.
        bibs.SetReload([this] { ReloadResultat(); });
        bibs.Save();
        AfterBibChange();
    }
}

// Combines two checks: the base's own count for the event and, if some bibs are not saved, a count
// over the table in memory. Returns the number of duplicated bibs, 0 without a base, and warns the
// user when it is above 0.
int myAuiFrameConcurrent::CheckDossardDoublon()
{
    if (!m_base)
        return 0;
    advMessage* sink = advAuiFrame::FindAuiMessageFocus(this, false);
    int count = m_base->CheckDossardDoublon(EventCode(), sink);
    // Bibs typed and not saved count too (when the user kept them unsaved).
    const sqlTable* resultat = m_base->GetTable("Resultat");
    if (resultat && myConcurrentRules::CountUnsavedBibs(*resultat) > 0)
    {
        const std::vector<std::pair<int, int>> inMemory = myConcurrentRules::DuplicateBibs(*resultat);
        for (const auto& [bib, times] : inMemory)
            advMessage::SafeAddLineError(sink, wxString::Format("Dossard %d en doublon %d fois ...", bib, times));
        // The larger count is taken, not the sum, because the same bib can turn up in both checks.
        // With 2 from the base and 3 in memory the result is 3.
        count = std::max(count, static_cast<int>(inMemory.size()));
    }
    if (count > 0)
        advPrompt::Box(wxString::Format("Il y a %d Dossard(s) en doublon !", count), "Erreur", wxOK | wxICON_ERROR);
    return count;
}

// Swaps the main bar and the competitor pages for the bib toolbar, or the reverse. The grid page
// stays visible in both modes.
void myAuiFrameConcurrent::SetModeDossard(bool on)
{
    advAuiManager* manager = GetManager();
    if (!manager)
        return;
    // Asked first, while bib mode is still on and the user can see the bibs in question.
    if (!on)
        AskSaveTypedBibs();
    for (const char* name : {"toolbar_concurrent", "panel_concurrent_identite", "panel_concurrent_information"})
        manager->GetPane(name).Show(!on);
    if (on)
    {
        // Must be read before the Hide below, or it would be false each time and the address page
        // would not return. The runner page is hidden as well, but it is not brought back when the
        // mode ends.
        s_adresseShown = manager->GetPane(kPanes[3]).IsShown();
        manager->GetPane(kPanes[3]).Hide();
        manager->GetPane(kPanes[4]).Hide();
    }
    else if (s_adresseShown)
        manager->GetPane(kPanes[3]).Show();
    // From this line on IsModeDossard gives the new value. The grid page is refreshed after it, so
    // its labels and banner are redone for the new mode.
    manager->GetPane(kToolBars[2]).Show(on);
    manager->Update();
    if (panelConcurrentGrid* page = GetPanelGrid())
    {
        page->SetRowLabels();
        page->RefreshBanner();
    }
    // Runs after AskSaveTypedBibs, so bibs saved on the way out are included and those the user
    // declined to save are picked up from memory.
    if (!on)
        CheckDossardDoublon();
}

void myAuiFrameConcurrent::ToggleAdresse()
{
    advAuiManager* manager = GetManager();
    wxAuiPaneInfo& info = manager->GetPane(kPanes[3]);
    info.Show(!info.IsShown());
    manager->Update();
}

// Moves the identity, information and address pages together to the right or the bottom edge. The
// first click makes the counter 1, which is odd, so they go right; the second makes it 2 and they
// return to the bottom.
void myAuiFrameConcurrent::ToggleAffichage()
{
    advAuiManager* manager = GetManager();
    ++s_affichage;
    const bool right = s_affichage % 2 == 1;
    // Matched by index with the panes array below, so the two must keep the same order and length.
    const int positions[] = {0, 1, 3};
    const char* panes[] = {kPanes[1], kPanes[2], kPanes[3]};
    for (int i = 0; i < 3; ++i)
    {
        wxAuiPaneInfo& info = manager->GetPane(panes[i]);
        if (right)
            info.Right();
        else
            info.Bottom();
        info.Position(positions[i]);
    }
    manager->Update();
}

// While this pane is shown, ProcessKey sends the function keys to it and the shortcuts of the main
// bar do not work.
void myAuiFrameConcurrent::ShowOutils()
{
    advAuiManager* manager = GetManager();
    wxAuiPaneInfo& info = manager->GetPane(kPanes[5]);
    if (info.IsOk() && info.window)
        info.Show();
    manager->Update();
}

// Opens the list dialog installed in ListHook. After an OK, the title, the application's base and
// the runner search are brought up to date, as each may depend on the list just chosen. Cancelling
// changes none of them.
bool myAuiFrameConcurrent::ChooseListe()
{
    panelConcurrentIdentite* identite = GetPanelIdentite();
    if (!identite || !m_base)
        return false;
    const dialogParamKVB::SubDialog open = dialogParamKVB::ListHook::Get();
    // The hook may be empty, in which case the user gets a message and nothing is opened.
    if (!open)
    {
        advPrompt::Box("Choix de la liste indisponible", "Information", wxOK | wxCENTRE);
        return false;
    }
    if (open(this, m_base.get()) != wxID_OK)
        return false;
    UpdateTitle();
    myBase* current = myApp::GetAppBase();
    // The window works on a copy, so the application's base has to load the event again to see the
    // change. The comparison skips this when both are the same object.
    if (current && current != m_base.get())
        current->LoadEvenement(EventCode());
    identite->ResetCoureurSearch();
    return true;
}

// No is the default answer, so pressing Enter by mistake keeps the window open. Returns true once
// the window is on its way out.
bool myAuiFrameConcurrent::AskClose()
{
    if (advPrompt::Box(wxString::FromUTF8("Etes vous sûr de vouloir sortir de la gestion des Concurrents ?"),
                       "Information", wxYES_NO | wxNO_DEFAULT | wxICON_INFORMATION) != wxYES)
        return false;
    // Comes after the confirmation, so a user who stays is not asked about unsaved bibs, and
    // before the closing, while the base they are saved from still exists.
    AskSaveTypedBibs();
    advApp* app = advApp::GetApp();
    // The application closes the frames it knows. If there is no application or it declines, the
    // window shows its parent again and destroys itself. Destroy on a frame deletes it later, from
    // the event loop, so returning from this method is still valid.
    if (!app || !app->CloseFrame(this))
    {
        if (wxWindow* parent = GetParentFrame())
            parent->Show();
        Destroy();
    }
    return true;
}

// The report file depends on the activity code; an empty path means that the code is not valid.
// The report itself is opened by the function in EditionHook, whose result is returned.
bool myAuiFrameConcurrent::ShowEdition()
{
    if (!GetPanelGrid() || !m_base)
        return false;
    const wxString activity = m_base->GetCodeActivite();
    const wxString file = myConcurrentRules::ReportPath(".", activity);
    if (file.empty())
    {
        advPrompt::Box(wxString::FromUTF8("Code activité invalide : pas d'édition."), "Edition", wxOK | wxICON_ERROR);
        return false;
    }
    EditionOpener opener = EditionHook::Get();
    if (!opener)
    {
        advPrompt::Box(wxString::FromUTF8("Edition non disponible."), "Edition", wxOK | wxICON_WARNING);
        return false;
    }
    return opener(*this, file, EventCode(), "Edition " + activity);
}

// A tool missing from the bar counts as disabled. FindTool is asked first because some tools exist
// only for certain entities.
bool myAuiFrameConcurrent::IsToolEnabled(int id) const
{
    advAuiToolBar* bar = GetMainToolBar();
    return bar && bar->FindTool(id) && bar->GetToolEnabled(id);
}

bool myAuiFrameConcurrent::IsInscriptionClosed() const
{
    const sqlRecord* event = m_base ? m_base->GetRecord("Evenement") : nullptr;
    // Only the lowest bit of Etat_inscription means closed: 1 and 3 are closed, 0 and 2 are open.
    // In a local window registration does not count as closed, whatever the value.
    return !m_local && event && (event->GetIntByName("Etat_inscription", 0) & 1) != 0;
}

bool myAuiFrameConcurrent::IsAdministrator() const
{
    // A negative m_administrator means that no value has been set, and the answer is then worked
    // out from the base and the user's group. From 0 up the field decides: 0 is no, above 0 is
    // yes.
    if (m_administrator >= 0)
        return m_administrator > 0;
    myBaseContext* databases = myApp::GetContext();
    return m_local || (databases && databases->IsNationalGroup());
}

// Gathers the facts about the window and lets myConcurrentList::Tools decide which tools are on,
// so the rules stay in one place. The caller passes whether there is a current competitor. The
// keys follow too, since ProcessKeyConcurrent asks for the tool's state.
void myAuiFrameConcurrent::UpdateTools(bool current)
{
    advAuiToolBar* bar = GetMainToolBar();
    if (!bar || !m_base)
        return;
    const Ids& ids = GetIds();
    myConcurrentList::ToolFacts facts;
    facts.current = current;
    facts.local = m_local;
    facts.administrator = IsAdministrator();
    facts.closed = IsInscriptionClosed();
    const myConcurrentList::ToolStates tools = myConcurrentList::Tools(facts);
    const std::pair<int, bool> states[] = {
        {ids.ajouter, tools.ajouter}, {ids.modifier, tools.modifier}, {ids.supprimer, tools.supprimer},
        {ids.raz, tools.raz},         {ids.liste, tools.liste},       {ids.dossard, tools.dossard},
        {ids.edition, tools.edition}, {ids.coureur, tools.coureur},   {ids.outils, tools.outils}};
    // Tools that this entity's bar does not have are passed over. Refresh then redraws the bar
    // once, after the last change.
    for (const auto& [id, enabled] : states)
        if (bar->FindTool(id))
            bar->EnableTool(id, enabled);
    bar->Refresh();
}

// Single entry point for the commands of both toolbars and the configuration menu. A branch that
// needs the grid page also tests page, so without it the command falls through to the end. There
// Skip hands the event on, which is how scenario choices reach OnScenarioMenu.
void myAuiFrameConcurrent::OnToolCommand(wxCommandEvent& event)
{
    const Ids& ids = GetIds();
    const int id = event.GetId();
    panelConcurrentGrid* page = GetPanelGrid();
    if (id == ids.raz && page)
        page->ResetConcurrent();
    else if (id == ids.modifier)
        SaveConcurrent();
    else if (id == ids.supprimer && page)
        page->DeleteConcurrents();
    else if (id == ids.coureur)
        SearchCoureur();
    else if (id == ids.ajouter)
        AddConcurrent();
    else if (id == ids.outils)
        ShowOutils();
    else if (id == ids.liste)
        ChooseListe();
    else if (id == ids.dossard)
        SetModeDossard(true);
    else if (id == ids.adresse)
        ToggleAdresse();
    else if (id == ids.affichage)
        ToggleAffichage();
    else if (id == ids.edition)
        ShowEdition();
    else if (id == ids.fermer)
        AskClose();
    else if (id == ids.enregistre)
        SaveDossards();
    else if (id == ids.scenario)
        ShowScenarioMenu();
    else if (id == ids.filtrage)
        FilterConcurrents();
    else if (id == ids.tirage)
        OnTirage();
    else if (id == ids.suppression)
        OnClearDossardRange();
    else if (id == ids.decalagePlus)
        ShiftDossards(1);
    else if (id == ids.decalageMoins)
        ShiftDossards(-1);
    else if (id == ids.retassement)
        RemoveDossardShifts();
    else if (id == ids.retour)
        SetModeDossard(false);
    else if (id == ids.licenceValide)
        LicenceValideOnly = event.IsChecked();
    else if (id == ids.rechercheEnLigne)
    {
        // Writes through the reference into myCoureur, so the searches see the new value at once.
        // The banner is refreshed to match the new setting.
        RechercheEnLigne = event.IsChecked();
        if (page)
            page->RefreshBanner();
    }
    else if (id == ids.journalGlobal)
        ShowJournalGlobal();
    else if (id == ids.journalIndividuel)
        ShowJournalConcurrent();
    else if (id == ids.popen && page)
        page->UpdatePointsBrisalpAll();
    else if (id == ids.palmares && page)
        page->ShowPalmares();
    else
        event.Skip();
}

void myAuiFrameConcurrent::OnConfigurationDropDown(wxAuiToolBarEvent& event)
{
    auto* bar = dynamic_cast<wxAuiToolBar*>(event.GetEventObject());
    // IsDropDownClicked tells the arrow from the rest of the button, and only the arrow opens the
    // menu.
    if (!event.IsDropDownClicked() || !bar)
        return;
    const Ids& ids = GetIds();
    // Built anew at each opening, so the check marks show the current flags. A choice comes back
    // as a menu event with the same id, and OnToolCommand stores the new state from IsChecked.
    wxMenu menu;
    menu.AppendCheckItem(ids.licenceValide, "Recherche des licences KVB - FIS valides uniquement")
        ->Check(LicenceValideOnly);
    menu.AppendCheckItem(ids.rechercheEnLigne, wxString::FromUTF8("Recherche des adhérents Bris-Alp en ligne"))
        ->Check(RechercheEnLigne);
    advMenu::PopupBelowTool(*this, bar, event.GetId(), menu);
}

// ---------------------------------------------------------------- keys

void myAuiFrameConcurrent::OnCharHook(wxKeyEvent& event)
{
    // A key that was not used is skipped and goes on to the focused control; without that, typing
    // in the pages would stop working.
    if (!ProcessKey(event))
        event.Skip();
}

// Returns true when the key was used. Bib mode is tested first, then the tools page if it is
// shown, and the competitor keys come last, so F5 opens the scenario menu in bib mode but saves
// the competitor outside it.
bool myAuiFrameConcurrent::ProcessKey(wxKeyEvent& event)
{
    // Combinations with Ctrl or Alt keep their usual meaning. Without this test, Alt+F4 would be
    // taken as F4 and add a competitor instead of closing the window.
    if (event.ControlDown() || event.AltDown())
        return false;
    const int key = event.GetKeyCode();
    if (IsModeDossard())
        return ProcessKeyDossard(key);
    advAuiManager* manager = GetManager();
    // While the tools page is shown its answer is final: a key it does not use goes to the focused
    // control and not to the competitor commands.
    if (manager && manager->GetPane(kPanes[5]).IsOk() && manager->GetPane(kPanes[5]).IsShown())
    {
        auto* tools = dynamic_cast<panelConcurrentOutils*>(manager->GetPane(kPanes[5]).window);
        return tools && tools->ProcessKey(event);
    }
    return ProcessKeyConcurrent(key);
}

bool myAuiFrameConcurrent::ProcessKeyDossard(int key)
{
    // Calls the actions directly, without asking for a tool state, since UpdateTools enables and
    // disables tools on the main bar only.
    switch (key)
    {
    case WXK_F2: SaveDossards(); return true;
    case WXK_F5: ShowScenarioMenu(); return true;
    case WXK_F6: FilterConcurrents(); return true;
    case WXK_F7: OnTirage(); return true;
    case WXK_F8: OnClearDossardRange(); return true;
    case WXK_F9: ShiftDossards(1); return true;
    case WXK_F10: ShiftDossards(-1); return true;
    case WXK_F12: RemoveDossardShifts(); return true;
    default: return false;
    }
}

bool myAuiFrameConcurrent::ProcessKeyConcurrent(int key)
{
    const Ids& ids = GetIds();
    // The tools' own commands for the competitor (search, add, modify,
    // delete) are their pages' work: the key sends the tool's command when
    // the tool is enabled, as a click would.
    auto send = [this](int id) {
        // The key still counts as used when its tool is disabled, because each case below returns
        // true; it is then neither acted on nor passed to the focused control.
        if (!IsToolEnabled(id))
            return;
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(this);
        // The event is handled before the call returns and takes the same path as a toolbar click,
        // through OnToolCommand, so keys and clicks cannot come to behave differently.
        ProcessWindowEvent(command);
    };
    switch (key)
    {
    case WXK_F3: send(ids.coureur); return true;
    case WXK_F4: send(ids.ajouter); return true;
    case WXK_F5: send(ids.modifier); return true;
    case WXK_F6: send(ids.raz); return true;
    case WXK_F8: send(ids.supprimer); return true;
    default: return false;
    }
}
