// The main window's ski-school work: the command that reopens the lessons
// database and builds the courses dashboard, the pupils pane, the courses
// tool bar (week date, scenario choice, refresh, new race, transfer), the
// courses menu and its banner; the refresh of the week; the new race from
// the competitions tree and the transfer of the pupils into a listed
// competition; and the scenario selection kept in the settings when the
// multiple choice closes.
#include <wx/aui/auibar.h>
#include <wx/datectrl.h>

#include "advApp.h"
#include "advAuiManager.h"
#include "advAuiWidgets.h"
#include "advBitmap.h"
#include "advContext.h"
#include "advControls.h"
#include "advControlsEntry.h"
#include "advMenu.h"
#include "advPrompt.h"
#include "advTextCtrlButton.h"
#include "advXmlDocument.h"
#include "myApp.h"
#include "myAuiFrameMain.h"
#include "myBase.h"
#include "myBaseContext.h"
#include "myBaseQRX.h"
#include "myMainMenu.h"
#include "myPanelNavigation.h"
#include "panelCoursQRX.h"
#include "panelEleveQRX.h"
#include "panelGridCompetition.h"
#include "sqlDate.h"
#include "vpeAuiToolBar.h"

// Builds, refreshes and removes the panes of the ski-school work. OpenSkiSchool clears the old
// panes, reopens the lessons database and adds new ones; the later commands keep no pointers to
// them but find them again by pane name or control id, and so return without effect when they are
// absent. The date and scenario in the tool bar feed the dashboard's week, and the competition
// selected in a list pane is the target of the transfer, which the dashboard carries out.
const char* const myAuiFrameMain::PANE_COURSES_TOOLBAR = "toolbar_cours_qrx";

// Takes away whatever is left of an earlier opening; names without a pane are passed over. It does
// not update the layout, which the caller must do afterwards. Removing the old tool bar also keeps
// the control ids unique, as RefreshCourses finds the date and scenario controls by id.
void myAuiFrameMain::RemoveSkiSchoolPanes()
{
    advAuiManager* manager = GetManager();
    for (const char* name : {panelCoursQRX::PANE, panelEleveQRX::PANE, PANE_COURSES_TOOLBAR, panelEleveQRX::BANNER,
                             myPanelNavigationCreation::PANE})
    {
        wxAuiPaneInfo& pane = manager->GetPane(name);
        if (!pane.IsOk())
            continue;
        // Copied first, because detaching removes the pane's entry from the manager and the
        // reference must not be used after that.
        wxWindow* window = pane.window;
        // The qualified name calls wxWidgets' own DetachPane, whatever advAuiManager defines under
        // that name. Detaching does not delete the window, hence the Destroy that follows.
        manager->wxAuiManager::DetachPane(window);
        if (window)
            window->Destroy();
    }
}

bool myAuiFrameMain::OpenSkiSchool()
{
    myBaseContext* context = myApp::GetContext();
    advAuiManager* manager = GetManager();
    RemoveSkiSchoolPanes();
    // The old panes are already gone when the database is reopened. A missing context, a failed
    // reopening and a missing database all end as null, so one test covers the three.
    myBaseQRX* lessons = context && context->ReopenDatabaseQRX() ? context->GetDatabaseQRX() : nullptr;
    if (!lessons)
    {
        // The removal above must still be laid out on this path, and before the box, which holds
        // up the function until it is closed.
        manager->Update();
        advPrompt::Box(wxString::FromUTF8("Aucune Connexion à la base Q.R.X. !"), "Erreur", wxOK | wxICON_ERROR);
        return false;
    }
    // The context cannot be null here, since lessons was obtained through it.
    myBase* base = context->GetBase();

    wxAuiPaneInfo courses;
    courses.Name(panelCoursQRX::PANE)
        .Caption("Tableau de bord des cours")
        .Centre()
        .Position(1)
        .CloseButton(false)
        .Show();
    manager->AddPane(new panelCoursQRX(advContext().SetParent(this), base), courses);

    wxAuiPaneInfo pupils;
    pupils.Name(panelEleveQRX::PANE)
        .Caption(wxString::FromUTF8("Liste des Elèves"))
        .Bottom()
        .Icon(advBitmap("16x16_inscription.png", wxBITMAP_TYPE_PNG))
        .MinSize(600, 400)
        .CloseButton(false)
        .Show();
    manager->AddPane(new panelEleveQRX(advContext().SetParent(this), base), pupils);

    CreateToolBarCours(lessons);
    // One layout pass for the four panes added above; until it runs they are not arranged in the
    // frame.
    manager->Update();
    return true;
}

// Needs a lessons database that is not null. Adds the tool bar and the banner to the manager but
// leaves the layout update to OpenSkiSchool.
void myAuiFrameMain::CreateToolBarCours(myBaseQRX* lessons)
{
    using namespace myMainCommand;
    auto* bar = new advAuiToolBar(advContext().SetParent(this).SetStyle(wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_HORIZONTAL));
    auto* date = new advDatePickerCtrl(advContext().SetParent(bar).SetId(ID_COURSES_DATE));
    // The date control starts on the date that LoadParametreEcole fills in, not on today's.
    sqlDate first;
    lessons->LoadParametreEcole(&first);
    date->SetValue(first.GetDateTime());
    bar->AddControl(date);
    // Both kinds of scenario control get the same id, so RefreshCourses finds either one and tells
    // them apart by type. The close-up handler is bound to the multiple choice alone, so a choice
    // in the combo box is not saved by it.
    if (lessons->IsModeSoap())
    {
        wxArrayString names;
        wxArrayInt positions;
        lessons->GetScenarioNames(names, positions);
        auto* choice = new advTextCtrlButtonMultiChoice(
            advContext().SetParent(bar).SetId(ID_COURSES_SCENARIO).SetSizeWH(250, -1), names, positions);
        choice->SetCaption(wxString::FromUTF8("Selection des Scénarios"));
        choice->SetMessage(wxString::FromUTF8("Liste des Scénarios disponibles ..."));
        choice->Bind(wxEVT_COMBOBOX_CLOSEUP, &myAuiFrameMain::OnScenarioCloseUp, this);
        bar->AddControl(choice);
    }
    else
    {
        auto* combo = new advComboBox(advContext().SetParent(bar).SetId(ID_COURSES_SCENARIO).SetSizeWH(200, -1));
        lessons->FillScenarioChoice(combo);
        bar->AddControl(combo);
    }
    bar->AddToolBitmap(ID_COURSES_REFRESH, wxString(), advBitmap::Icon("32x32_refresh.png"),
                       wxString::FromUTF8("Rafraichissement des données"));
    bar->AddToolBitmap(ID_COURSES_NEW_RACE, wxString(), advBitmap::Icon("32x32_list_add.png"),
                       wxString::FromUTF8("Création d'une nouvelle course"));
    bar->AddToolBitmap(ID_COURSES_TRANSFER, wxString(), advBitmap::Icon("32x32_export.png"),
                       wxString::FromUTF8("Transfert des Elèves vers la compétition n°"));
    // The same refresh in the courses menu, added once before "&Sortie".
    wxMenuBar* menus = GetMenuBar();
    // FindMenu compares titles without the mnemonic sign, so "Cours" matches "&Cours" and a second
    // opening adds no second menu.
    if (menus && menus->FindMenu("Cours") == wxNOT_FOUND)
    {
        auto* menu = new advMenu;
        menu->AppendBitmap(ID_COURSES_REFRESH, "&Rafraichir", wxString::FromUTF8("Rafraichissement des données"),
                           advBitmap::Icon("16x16_refresh.png"));
        const int exit = menus->FindMenu("Sortie");
        // With "&Sortie" at index 4, the new menu takes 4 and "&Sortie" moves to 5; without it,
        // the menu count as index puts the new menu last.
        menus->Insert(exit == wxNOT_FOUND ? menus->GetMenuCount() : static_cast<size_t>(exit), menu, "&Cours");
    }
    // Must follow the last tool and come before the bar's best size is read for the banner's
    // height below, as it is what computes the tool bar's layout.
    bar->Realize();
    wxAuiPaneInfo info;
    info.Name(PANE_COURSES_TOOLBAR).Caption("Cours").ToolbarPane().Top().Row(1).Position(0).Resizable(false);
    GetManager()->AddPane(bar, info);

    auto* banner = new vpeAuiToolBar(advContext().SetParent(this));
    vpeToolBarContent content;
    content.text = wxString::FromUTF8("Aucun Elève");
    banner->SetContent(content);
    wxAuiPaneInfo strip;
    // Same row as the tool bar, at position 1 after its 0, and of the same height, so the two form
    // one strip.
    strip.Name(panelEleveQRX::BANNER)
        .Caption("Elèves")
        .ToolbarPane()
        .Top()
        .Row(1)
        .Position(1)
        .Gripper(false)
        .BestSize(300, bar->GetBestSize().y)
        .MinSize(200, -1);
    GetManager()->AddPane(banner, strip);
}

bool myAuiFrameMain::RefreshCourses()
{
    advAuiManager* manager = GetManager();
    const wxAuiPaneInfo& pane = manager->GetPane(panelCoursQRX::PANE);
    auto* courses = pane.IsOk() ? dynamic_cast<panelCoursQRX*>(pane.window) : nullptr;
    auto* date = dynamic_cast<wxDatePickerCtrl*>(FindWindow(myMainCommand::ID_COURSES_DATE));
    wxWindow* scenario = FindWindow(myMainCommand::ID_COURSES_SCENARIO);
    wxString text;
    // The type decides how the text is read; with neither control found the text stays empty and
    // the refresh is refused below.
    if (auto* choice = dynamic_cast<advTextCtrlButton*>(scenario))
        text = choice->GetValue();
    else if (auto* combo = dynamic_cast<wxComboBox*>(scenario))
        text = combo->GetValue();
    if (!courses || !date || text.empty())
        return false;
    // The picked date is passed on as it is, without moving it to the start of a week, and
    // SetWeek's result becomes the command's.
    sqlDate first;
    first.SetDateTime(date->GetValue());
    return courses->SetWeek(first, text);
}

myPanelNavigationCreation* myAuiFrameMain::OpenNavigationCreation()
{
    advAuiManager* manager = GetManager();
    wxAuiPaneInfo& existing = manager->GetPane(myPanelNavigationCreation::PANE);
    // A pane made earlier is shown again with its window as it was, so the tree is created once
    // until OpenSkiSchool removes it. The result is null if the pane holds another type of window.
    if (existing.IsOk() && existing.window)
    {
        existing.Show();
        manager->Update();
        return dynamic_cast<myPanelNavigationCreation*>(existing.window);
    }
    auto* tree = new myPanelNavigationCreation(advContext().SetParent(this));
    wxAuiPaneInfo info;
    info.Name(myPanelNavigationCreation::PANE)
        .Caption(wxString::FromUTF8("Arborescence des Compétitions"))
        .Icon(advBitmap("16x16_tree.png", wxBITMAP_TYPE_PNG))
        .Float()
        .Dockable(false)
        .BestSize(300, 500)
        .FloatingSize(300, 500)
        .Show();
    manager->AddPane(tree, info);
    manager->Update();
    return tree;
}

// Goes through the panes in the manager's order and takes the first code of the first shown list
// with a selection. If the first list has none and the second has 120 and 121, the result is 120.
// Hidden lists do not count, even with rows still selected.
int myAuiFrameMain::SelectedCompetitionCode() const
{
    wxAuiPaneInfoArray& panes = GetManager()->GetAllPanes();
    for (size_t n = 0; n < panes.GetCount(); ++n)
    {
        const wxAuiPaneInfo& pane = panes[n];
        const auto* list = pane.window && pane.IsShown() && pane.name.StartsWith(PANE_LIST_PREFIX)
                               ? dynamic_cast<panelGridCompetition*>(pane.window)
                               : nullptr;
        if (!list)
            continue;
        const std::vector<int> codes = list->SelectedCodes();
        if (!codes.empty())
            return codes.front();
    }
    return -1;
}

bool myAuiFrameMain::TransferPupils()
{
    // With nothing selected this passes -1, which TransferPupilsTo turns down without a box.
    return TransferPupilsTo(SelectedCompetitionCode());
}

bool myAuiFrameMain::TransferPupilsTo(int code)
{
    const wxAuiPaneInfo& pane = GetManager()->GetPane(panelCoursQRX::PANE);
    auto* courses = pane.IsOk() ? dynamic_cast<panelCoursQRX*>(pane.window) : nullptr;
    // Tested before the question, so the user is not asked about a transfer that cannot take
    // place.
    if (!courses || code <= 0)
        return false;
    if (advPrompt::Get().Message(
            wxString::Format(wxString::FromUTF8("Confirmation du Transfert des Elèves vers la Compétition %d ?"), code),
            "Confirmation", wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION) != wxYES)
        return false;
    // This call does the transfer. The dashboard's own error text is preferred on failure; the
    // general sentence with the number stands in when that text is empty.
    if (!courses->SetCodeEvenement(code))
    {
        const wxString failure = courses->GetLastError();
        advPrompt::Box(failure.empty() ? wxString::Format(wxString::FromUTF8("Transfert des Elèves vers la "
                                                                             "Compétition %d impossible"),
                                                          code)
                                       : failure,
                       "Erreur", wxOK | wxICON_ERROR);
        return false;
    }
    advPrompt::Box(wxString::Format(wxString::FromUTF8("Transfert des Elèves vers la Compétition %d Ok ..."), code),
                   "Information", wxOK | wxICON_INFORMATION);
    return true;
}

void myAuiFrameMain::OnScenarioCloseUp(wxCommandEvent& event)
{
    auto* choice = dynamic_cast<advTextCtrlButton*>(event.GetEventObject());
    wxXmlNode* profile = myBaseQRX::GetConfigNode();
    if (!choice || !profile)
        return;
    // Changes the settings in memory; the save below writes them out, and without an application
    // object the new value stays in memory.
    advXmlDocument::SetAttribute(profile, "scenario_actif", choice->GetValue());
    if (advApp* app = advApp::GetApp())
        app->SaveXmlSettings();
}
