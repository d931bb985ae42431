/*
 * Builds the application's main window around a pane manager: tool bar, home picture, navigation
 * tree, status bar and one competitions list per list item of the tree. Panes are looked up by
 * name in the manager, so the names and the list prefix are the state that the methods share.
 * Showing a node opens or finds its list, hides the home picture, loads the rows and then rewrites
 * the caption from the row counts. Closing a pane hides it, and closing the window is refused
 * while background threads run or until the user confirms.
 */
#include "myAuiFrameMain.h"

#include "advAppThread.h"
#include "advAuiWidgets.h"
#include "advBitmap.h"
#include "advConfig.h"
#include "advContext.h"
#include "advPanel.h"
#include "advPanelWelcome.h"
#include "advPrompt.h"
#include "advGrid.h"
#include "advGridTableBase.h"
#include "advXmlDocument.h"
#include "myApp.h"
#include "myArtProvider.h"
#include "myBanner.h"
#include "myMainMenu.h"
#include "myBase.h"
#include "myBaseContext.h"
#include "myBaseThread.h"
#include "advPanelNavigationPage.h"
#include "myPanelNavigation.h"
#include "myStatusPanel.h"
#include "panelGridCompetition.h"
#include "sqlEngine.h"

wxIMPLEMENT_DYNAMIC_CLASS(myAuiFrameMain, advAuiFrame);

const char* const myAuiFrameMain::PANE_TOOLBAR = "toolbar_main";
const char* const myAuiFrameMain::PANE_HOME = "panel_accueil";
const char* const myAuiFrameMain::PANE_NAVIGATION = "panel_navigation_competitition";
// A list pane's name is this prefix followed by the list's "name" attribute: a list named "Ski" is
// found under "panel_grid_competitition_Ski". The spelling is part of the key and must be the same
// everywhere.
const char* const myAuiFrameMain::PANE_LIST_PREFIX = "panel_grid_competitition_";

myAuiFrameMain::myAuiFrameMain(const advContext& context) : advAuiFrame(context)
{
    InitNotificationServer();
    advBitmap::SetWindowIcon(this, advBitmap(myArtProvider::GetLogoSoft32(), wxBITMAP_TYPE_PNG));
    SetMinSize(wxSize(400, 300));
    // Done before the layout, and so before a list panel can be created.
    panelGridCompetition::InitImageLists();
    CreateMenuMain();
    CreateLayout();
    Bind(wxEVT_AUI_PANE_CLOSE, &myAuiFrameMain::OnPaneClose, this);
    Bind(wxEVT_CLOSE_WINDOW, &myAuiFrameMain::OnClose, this);
    // Bound without an identifier, so the menu commands that reach the frame all go through
    // OnMenuCommand.
    Bind(wxEVT_MENU, &myAuiFrameMain::OnMenuCommand, this);
}

// With application name X, version 5.0, season 2025, database "club" and engine "MySQL" the title
// is "X Version 5.0 - Saison 2025 [club : MySQL]". Each part that is not available yet is left
// empty, so the title can be made before a base is open.
wxString myAuiFrameMain::MakeTitle()
{
    wxString title = myArtProvider::GetAppName() + wxString::Format(" Version %s", advApp::GetVersionString());
    myBaseContext* context = myApp::GetContext();
    sqlEngine* engine = myApp::GetAppEngine();
    myBase* base = context ? context->GetBase() : nullptr;
    title += " - Saison " + (base ? base->GetActiveSaison() : wxString());
    title += " [";
    if (context && !context->GetDatabaseName().empty())
        title += context->GetDatabaseName() + " : ";
    title += (engine ? engine->GetName() : wxString()) + "]";
    return title;
}

void myAuiFrameMain::CreateLayout()
{
    advAuiManager* manager = GetManager();
    manager->AddMainMessagePane();
    advApp* app = advApp::GetApp();
    // Training mode has a single competitions list and nothing around it.
    if (!(app && app->IsTraining()))
    {
        CreateToolBarMain();
        wxAuiPaneInfo home;
        home.Name(PANE_HOME)
            .Caption("Image d'accueuil")
            .Centre()
            .Position(1)
            .Floatable(true)
            .Icon(advBitmap("16x16_tree.png", wxBITMAP_TYPE_PNG));
        manager->AddPane(new advPanelWelcome(advContext().SetParent(this), "./res/" + myArtProvider::GetLogoImage()),
                         home);
        advConfig* config = advConfig::Get();
        // The saved width is given to the pane as its minimum size, which makes it open that wide;
        // 250 serves when nothing is saved.
        const int width = config ? config->ReadInt("/navigation", "width_panel", 250) : 250;
        wxAuiPaneInfo navigation;
        navigation.Name(PANE_NAVIGATION)
            .Caption(wxString::FromUTF8("Arborescence des Compétitions"))
            .Left()
            .Position(0)
            .CloseButton(false)
            .MaximizeButton(true)
            .PinButton(true)
            .Resizable(true)
            .MinSize(width, 0)
            .Icon(advBitmap("16x16_tree.png", wxBITMAP_TYPE_PNG));
        manager->AddPane(new myPanelNavigation(advContext().SetParent(this)), navigation);
    }
    auto* status = new myStatusPanel(advContext().SetParent(this));
    manager->AddStatusPane(status, 24);
    // This layout must run while the saved width is still the minimum. With 320 saved, the pane
    // opens at 320 and can then be narrowed to 150.
    manager->Update();
    // Opened at the saved width, the pane can be narrowed to 150 pixels.
    wxAuiPaneInfo& navigation = manager->GetPane(PANE_NAVIGATION);
    // Training mode has no navigation pane, and GetPane then returns the library's shared null
    // pane, which must not be written to.
    if (navigation.IsOk())
        navigation.MinSize(150, 0);
}

void myAuiFrameMain::CreateToolBarMain()
{
    auto* bar = new advAuiToolBar(advContext().SetParent(this).SetStyle(wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_HORIZONTAL));
    // The tools come from the menu's own table. Two identifiers are not tools: one stands for a
    // separator, the other for the place of the banner.
    for (const myMenuEntry& tool : myMainMenu::ToolBar(myMainSites::Read()))
    {
        if (tool.id == myMainCommand::ID_SEPARATOR)
        {
            bar->AddSeparator();
            continue;
        }
        if (tool.id == myMainCommand::ID_BANNER)
        {
            // The band takes the free width of the bar.
            const int pictures = bar->GetToolBitmapSize().y > 0 ? bar->GetToolBitmapSize().y : 32;
            // Created only with the tool bar, so the pointer has to be tested before use: training
            // mode has no bar.
            m_banner = new myBanner(bar, pictures);
            bar->AddControl(m_banner)->SetProportion(1);
            continue;
        }
        bar->AddToolBitmap(tool.id, tool.label, advBitmap::Icon(tool.icon), tool.help);
        if (tool.dropDown)
            bar->SetToolDropDown(tool.id, true);
    }
    // Realize computes the bar's layout, so it comes after the last tool has been added.
    bar->Realize();
    bar->Bind(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, &myAuiFrameMain::OnDownloadsDropDown, this,
              myMainCommand::ID_DOWNLOADS);
    // The pictures' height plus 8 pixels, that is 40 for pictures of 32. It is both the best and
    // the minimum height, so the docked bar is not squeezed.
    const int size = bar->GetToolBitmapSize().y + 8;
    wxAuiPaneInfo info;
    info.Name(PANE_TOOLBAR)
        .Caption("Barre d'Outils Principale")
        .ToolbarPane()
        .Top()
        .Resizable(false)
        .Gripper(false)
        .BestSize(-1, size)
        .MinSize(-1, size);
    GetManager()->AddPane(bar, info);
}

myPanelNavigation* myAuiFrameMain::GetNavigationPanel() const
{
    const wxAuiPaneInfo& pane = GetManager()->GetPane(PANE_NAVIGATION);
    return pane.IsOk() ? dynamic_cast<myPanelNavigation*>(pane.window) : nullptr;
}

bool myAuiFrameMain::SelectNavigationNode(wxXmlNode* node)
{
    myPanelNavigation* navigation = GetNavigationPanel();
    if (!navigation || !node)
        return false;
    // The tree moves first, then the caption of the node's list if it is open, and the database
    // comes last. False can thus mean that the database was not selected although the node is now
    // current.
    navigation->SetCurrentNode(node);
    UpdateListCaption(node);
    myBaseContext* context = myApp::GetContext();
    // The "db" attribute may be set on a parent node, in which case the nodes under it share that
    // database.
    return context && context->SelectByProfile(advXmlDocument::GetAttributeInherited(node, "db"));
}

void myAuiFrameMain::SetBanner(const wxString& title, const wxString& leftPicture, const wxString& rightPicture,
                               const wxColour& text, const wxColour& start, const wxColour& end)
{
    if (m_banner)
        m_banner->SetBanner(title, leftPicture, rightPicture, text, start, end);
}

panelGridCompetition* myAuiFrameMain::OpenPanelGridCompetition(wxXmlNode* node)
{
    // The node may lie below the list item; all the nodes of one list share its pane. Null when
    // the node belongs to no list.
    wxXmlNode* list = node ? advPanelNavigationPage::FindListItem(node) : nullptr;
    if (!list)
        return nullptr;
    const wxString name = PANE_LIST_PREFIX + list->GetAttribute("name");
    advAuiManager* manager = GetManager();
    // A closed list is only hidden, so it is found here with its panel and no second one is
    // created. It stays hidden until the caller shows it.
    if (const wxAuiPaneInfo& existing = manager->GetPane(name); existing.IsOk() && existing.window)
        return dynamic_cast<panelGridCompetition*>(existing.window);
    // The pane's picture: the style band's image of the list, else the logo.
    wxString image = myArtProvider::GetLogoSoft16();
    if (wxXmlNode* band = advPanelNavigationPage::FindInheritedStyleBand(list); band && !band->GetAttribute("image").empty())
        image = band->GetAttribute("image");
    advBitmap icon(image, wxBITMAP_TYPE_PNG);
    // A pane's caption has room for a small picture, so another size is scaled: 32 x 32 becomes 16
    // x 16.
    if (icon.IsOk() && (icon.GetWidth() != 16 || icon.GetHeight() != 16))
        icon = advBitmap(icon.ConvertToImage().Scale(16, 16, wxIMAGE_QUALITY_HIGH));
    auto* panel = new panelGridCompetition(advContext().SetParent(this), -1);
    wxAuiPaneInfo info;
    info.Name(name).Caption(list->GetAttribute("name")).Centre().Position(1).Show();
    // A picture that could not be loaded leaves the pane without an icon, but the list still
    // opens.
    if (icon.IsOk())
        info.Icon(icon);
    manager->AddPane(panel, info);
    manager->Update();
    return panel;
}

panelGridCompetition* myAuiFrameMain::ShowNodeList(wxXmlNode* node, int number)
{
    panelGridCompetition* list = OpenPanelGridCompetition(node);
    if (!list)
        return nullptr;
    advAuiManager* manager = GetManager();
    wxAuiPaneInfo& home = manager->GetPane(PANE_HOME);
    // The pane is not valid in training mode, which has no home picture.
    if (home.IsOk() && home.IsShown())
        home.Hide();
    manager->GetPane(list).Show();
    manager->Update();
    list->LoadNode(node, true, number);
    // Comes after the loading, because the caption counts the rows of the loaded tables.
    UpdateListCaption(node);
    return list;
}

// The list must not be null; UpdateListCaption tests it before the call. A hidden pane is found as
// well.
panelGridCompetition* myAuiFrameMain::FindListPane(wxXmlNode* list) const
{
    const wxAuiPaneInfo& pane = GetManager()->GetPane(PANE_LIST_PREFIX + list->GetAttribute("name"));
    return pane.IsOk() ? dynamic_cast<panelGridCompetition*>(pane.window) : nullptr;
}

void myAuiFrameMain::UpdateListCaption(wxXmlNode* node)
{
    // Only a list already open: making a node current opens none.
    wxXmlNode* item = node ? advPanelNavigationPage::FindListItem(node) : nullptr;
    panelGridCompetition* list = item ? FindListPane(item) : nullptr;
    advGridTableBase* model = list && list->GetGrid() ? list->GetGrid()->GetTableBase() : nullptr;
    // A list that has no tables yet keeps the caption it was opened with.
    if (!model || !model->GetSourceTable() || !model->GetViewTable())
        return;
    wxString caption = advXmlDocument::GetAttributeChain(node, "name");
    if (!caption.empty())
        caption += " : ";
    const int n = model->GetSourceTable()->GetNbRows();
    // Zero and one take the singular: "0 épreuve", "1 épreuve", "2 épreuves".
    caption += wxString::Format(n < 2 ? wxString::FromUTF8("%d épreuve") : wxString::FromUTF8("%d épreuves"), n);
    // The two pointers differ only when a filter has its own view table. With 12 rows of which 3
    // are shown, the caption ends with "12 épreuves (Filtre : 3)".
    if (model->GetViewTable() != model->GetSourceTable())
        caption += wxString::Format(" (Filtre : %d)", model->GetViewTable()->GetNbRows());
    wxAuiPaneInfo& pane = GetManager()->GetPane(list);
    // Skips a new layout of the whole window when the text has not changed.
    if (pane.IsOk() && pane.caption != caption)
    {
        pane.Caption(caption);
        GetManager()->Update();
    }
}

void myAuiFrameMain::ShowCalendarLists()
{
    ShowLists(true);
}

void myAuiFrameMain::ShowCompetitionLists()
{
    ShowLists(false);
}

void myAuiFrameMain::ShowLists(bool calendar)
{
    advAuiManager* manager = GetManager();
    // A reference to the manager's own array: the changes below act on the real panes and take
    // effect together at the single Update.
    wxAuiPaneInfoArray& panes = manager->GetAllPanes();
    for (size_t n = 0; n < panes.GetCount(); ++n)
    {
        wxAuiPaneInfo& pane = panes[n];
        const auto* list = pane.window && pane.name.StartsWith(PANE_LIST_PREFIX)
                               ? dynamic_cast<panelGridCompetition*>(pane.window)
                               : nullptr;
        if (!list)
            continue;
        // Lists whose node has or inherits db = "calend" are the calendars; the others are
        // competitions. One kind is shown and the other hidden, so a list the user had closed
        // reappears when its kind is asked for.
        const bool ofCalendar = advXmlDocument::GetAttributeInherited(list->GetNode(), "db") == "calend";
        pane.Show(ofCalendar == calendar);
    }
    manager->Update();
}

bool myAuiFrameMain::ClosePane(const wxString& name)
{
    advAuiManager* manager = GetManager();
    wxAuiPaneInfo& pane = manager->GetPane(name);
    if (!pane.IsOk() || !pane.window)
        return false;
    // The pane is hidden and stays in the manager, so opening it again finds the same panel with
    // its contents.
    pane.Hide();
    if (name.StartsWith(PANE_LIST_PREFIX))
    {
        // The home picture comes back when the last list closes.
        const wxAuiPaneInfo& navigation = manager->GetPane(PANE_NAVIGATION);
        // Counted after the hiding, so that the pane being closed is no longer among those shown.
        // The home picture returns only beside a visible navigation tree, which also excludes
        // training mode.
        if (manager->CountPanesShown(PANE_LIST_PREFIX, true) == 0 && navigation.IsOk() && navigation.IsShown())
            manager->GetPane(PANE_HOME).Show();
    }
    else if (name == "panel_config")
    {
        // Closing the configuration pane is the moment when its settings are written.
        if (advApp* app = advApp::GetApp())
            app->SaveXmlSettings();
    }
    manager->Update();
    return true;
}

void myAuiFrameMain::OnPaneClose(wxAuiManagerEvent& event)
{
    // An event without a pane, or for a pane that ClosePane does not find, is passed on to the
    // other handlers.
    if (!event.GetPane() || !ClosePane(event.GetPane()->name))
        event.Skip();
}

void myAuiFrameMain::OnClose(wxCloseEvent& event)
{
    // A download or an update of the program still running would be cut
    // short: the program does not end under them. A forced close (the
    // window library's own) cannot be refused.
    if (event.CanVeto() && (myBaseThread::GetRunningCount() > 0 || advAppThread::GetRunningCount() > 0))
    {
        advPrompt::Box(wxString::FromUTF8("Traitement(s) en cours ... Sortie de l'Application non autorisée ?"),
                       "Information", wxOK | wxICON_INFORMATION);
        event.Veto();
        return;
    }
    // Asked once nothing is running any more. A forced close skips this question as it skips the
    // test above.
    if (event.CanVeto() && advPrompt::Box(wxString::FromUTF8("Etes vous sûr de vouloir sortir de l'Application ?"),
                                          "Information", wxYES_NO | wxNO_DEFAULT | wxICON_INFORMATION) != wxYES)
    {
        event.Veto();
        return;
    }
    // The program ends with its main window.
    if (advApp* app = advApp::GetApp())
    {
        // Set only once the exit is certain, so that a refused close leaves the application's
        // state unchanged.
        app->SetExitOnFrameDelete(true);
        app->RemoveFrame(this);
    }
    // Lets the default handler destroy the window; without it the window would stay open after the
    // user agreed.
    event.Skip();
}

void myAuiFrameMain::OnExit(wxCommandEvent& /*event*/)
{
    // The close is not forced, so the menu command goes through OnClose and can be refused there.
    Close(false);
}
