/*
 * Carries the part of a discipline window that does not depend on the discipline: laying out the
 * boards, following the current one, backing up its event, printing and leaving. A derived window
 * calls Start, which makes the boards through the derived CreateBoard, lays out the panes and sets
 * the title. From then on the current board is looked up each time it is needed, from the
 * notebook's selection or from the single pane, and not stored. Timing windows are held by weak
 * references and must go before the bus and the boards they use, both in QueryExit and in the
 * destructor.
 */
#include "myAuiFrameDiscipline.h"

#include <cstring>

#include <lua.hpp>
#include <wx/app.h>
#include <wx/aui/auibook.h>

#include "advApp.h"
#include "advAppFrame.h"
#include "advAuiManager.h"
#include "advAuiWidgets.h"
#include "advBitmap.h"
#include "advContext.h"
#include "advMenu.h"
#include "advDialogCalculator.h"
#include "advNotificationServer.h"
#include "advPanelMessage.h"
#include "advPrompt.h"
#include "advTemplateConsole.h"
#include "advTools.h"
#include "luaAppConsole.h"
#include "luaArgs.h"
#include "myApp.h"
#include "myArtProvider.h"
#include "myBase.h"
#include "myStatusPanel.h"
#include "panelGridCompetition.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "vpeEditor.h"
#include "vpeFrame.h"

myAuiFrameDiscipline::myAuiFrameDiscipline(const advContext& context) : advAuiFrame(context)
{
    advBitmap::SetWindowIcon(this, advBitmap(myArtProvider::GetLogoSoft32(), wxBITMAP_TYPE_PNG));
    SetMinSize(wxSize(400, 300));
    // Devices are opened only when a notification server was obtained, because they are reached
    // through it.
    if (advNotificationServer* bus = InitNotificationServer())
        bus->GetDevices().OpenDevices(this);
}

myAuiFrameDiscipline::~myAuiFrameDiscipline()
{
    // The timing windows this window opened use its bus and its boards'
    // databases: they go now, before the bus and the boards do.
    for (const wxWeakRef<wxWindow>& window : m_timingWindows)
        if (wxWindow* timing = window.get())
        {
            // The application must drop the frame from its list before the delete below, or it
            // would keep a pointer to a deleted window.
            if (advApp* app = advApp::GetApp())
                if (auto* frame = dynamic_cast<advAppFrame*>(timing))
                    app->RemoveFrame(frame);
            // A window on which Destroy was already called waits in wxPendingDelete. Its entry is
            // taken out first, otherwise the idle processing would delete the same window a second
            // time.
            if (wxTheApp && wxTheApp->IsScheduledForDestruction(timing))
                wxPendingDelete.DeleteObject(timing);
            delete timing;
        }
}

int myAuiFrameDiscipline::FindCommandId(const char* const* names, int count, int first, const char* command)
{
    // The text is compared, not the pointer, so any literal with the same spelling matches. With
    // first at 5000, the name at index 2 gives 5002; reordering the names therefore changes the
    // ids.
    for (int i = 0; i < count; ++i)
        if (std::strcmp(names[i], command) == 0)
            return first + i;
    advTools::Assert(false);
    return wxID_ANY;
}

advBitmap myAuiFrameDiscipline::Icon(const char* name)
{
    return advBitmap(name, wxBITMAP_TYPE_PNG);
}

void myAuiFrameDiscipline::AppendCommand(wxMenu* menu, const char* command, const char* label, const char* help,
                                         const char* bitmap)
{
    // Labels and help texts arrive as UTF-8 bytes; decoding them explicitly keeps accented letters
    // right whatever the locale.
    advMenu::AppendTo(menu, GetCommandId(command), wxString::FromUTF8(label), wxString::FromUTF8(help),
                      wxITEM_NORMAL, nullptr, Icon(bitmap));
}

advAuiToolBar* myAuiFrameDiscipline::NewToolBar(const char* name)
{
    if (!advTools::Assert(GetManager() != nullptr))
        return nullptr;
    // The name given here is used again by AddToolBarPane as the name of the pane, so it must be
    // unique among the window's panes.
    auto* bar = new advAuiToolBar(advContext().SetParent(this).SetStyle(wxAUI_TB_HORIZONTAL).SetName(name));
    bar->SetToolBitmapSize(wxSize(32, 32));
    return bar;
}

void myAuiFrameDiscipline::AddToolBarPane(advAuiToolBar* bar, const wxString& caption)
{
    // Realize computes the bar's size from its tools, so the tools must be added before this call;
    // one added later needs another Realize.
    bar->Realize();
    GetManager()->AddPane(bar, wxAuiPaneInfo()
                                   .Name(bar->GetName())
                                   .Caption(caption)
                                   .ToolbarPane()
                                   .Top()
                                   .Resizable(false)
                                   .Gripper(false)
                                   .BestSize(-1, 40)
                                   .MinSize(-1, 40));
}

// Must be called once the derived object is constructed, not from this class's constructor: it
// reaches CreateBoard and GetBoardTitle, which only the derived class implements.
void myAuiFrameDiscipline::Start(const Races& races, const Plan& plan)
{
    CreateBoards(races, plan);
    if (GetManager())
        GetManager()->Update();
    UpdateTitle();
}

void myAuiFrameDiscipline::CreateBoards(const Races& races, const Plan& plan)
{
    // Kept before the manager is tested, since UpdateTitle and GetCurrentBoardWindow read the plan
    // later, even when no board could be made.
    m_plan = plan;
    advAuiManager* manager = GetManager();
    if (!advTools::Assert(manager != nullptr))
        return;
    const advBitmap icon(plan.icon, wxBITMAP_TYPE_PNG);
    // Two races or more share a notebook, one race fills the centre pane directly, and with none
    // only the status pane is added. m_notebook stays null in the last two cases, which is how
    // GetCurrentBoardWindow tells them apart from the first.
    if (races.size() >= 2)
    {
        m_notebook = new advAuiNotebook(
            advContext().SetParent(this).SetName(plan.paneNotebook).SetStyle(wxAUI_NB_TOP | wxAUI_NB_TAB_FIXED_WIDTH));
        for (const auto& [event, race] : races)
        {
            // A race whose board cannot be made gets no page, so page numbers need not match
            // positions in races.
            wxWindow* board = CreateBoard(m_notebook, event, race);
            if (board)
                m_notebook->AddPage(board, GetPageTitle(board), true,
                                    advBitmap("16x16_database.png", wxBITMAP_TYPE_PNG));
        }
        // Bound after the loop, so a page change raised while pages are being added does not reach
        // OnPageChanged; Start sets the title once at the end.
        m_notebook->Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, &myAuiFrameDiscipline::OnPageChanged, this);
        manager->AddPane(m_notebook, wxAuiPaneInfo()
                                         .Name(plan.paneNotebook)
                                         .Caption(plan.notebookCaption)
                                         .Icon(icon)
                                         .CentrePane()
                                         .Dockable(true)
                                         .Show()
                                         .CaptionVisible(false)
                                         .PinButton(true)
                                         .CloseButton(false));
    }
    else if (races.size() == 1)
    {
        if (wxWindow* board = CreateBoard(this, races[0].first, races[0].second))
            manager->AddPane(board, wxAuiPaneInfo()
                                        .Name(plan.paneBoard)
                                        .Caption(plan.caption)
                                        .Icon(icon)
                                        .CentrePane()
                                        .Position(0)
                                        .Dockable(true)
                                        .Show()
                                        .CaptionVisible(false)
                                        .CloseButton(false)
                                        .MaximizeButton(true)
                                        .PinButton(true)
                                        .Resizable(true));
    }
    manager->AddStatusPane(new myStatusPanel(advContext().SetParent(this)), -1);
    manager->Update();
}

wxWindow* myAuiFrameDiscipline::GetCurrentBoardWindow() const
{
    if (m_notebook)
    {
        // A notebook without any page has no selection, and GetPage must not be called with
        // wxNOT_FOUND.
        const int page = m_notebook->GetSelection();
        return page == wxNOT_FOUND ? nullptr : m_notebook->GetPage(static_cast<size_t>(page));
    }
    advAuiManager* manager = GetManager();
    // The pane name is empty until CreateBoards has stored a plan that gives one.
    if (!manager || m_plan.paneBoard.empty())
        return nullptr;
    // For an unknown name GetPane returns a reference to an invalid pane rather than failing, so
    // IsOk has to be tested before the window is read.
    wxAuiPaneInfo& pane = manager->GetPane(m_plan.paneBoard);
    return pane.IsOk() ? pane.window : nullptr;
}

void myAuiFrameDiscipline::UpdateTitle()
{
    wxWindow* board = GetCurrentBoardWindow();
    SetTitle(board ? GetBoardTitle(board) : m_plan.titleDefault);
}

void myAuiFrameDiscipline::OnPageChanged(wxAuiNotebookEvent& event)
{
    UpdateTitle();
    // Skip leaves the page change available to other handlers.
    event.Skip();
}

bool myAuiFrameDiscipline::SaveBackup()
{
    wxWindow* board = GetCurrentBoardWindow();
    if (!board)
        return false;
    // The board supplies only the event code, used for the proposed name and for the save: event
    // 1234 proposes "sos1234.sav". The data itself is written through the application's base.
    const int code = GetBoardEvent(board);
    wxString path = wxString::Format("sos%d.sav", code);
    if (!advPrompt::Get().SaveFileChoice(this, "Fichier SAV", "Fichier SAV (*.sav)|*.sav", path))
        return false;
    // Old messages are cleared only once a file is chosen, so cancelling leaves them on display.
    if (advPanelMessage* sink = advAuiFrame::FindAuiMessage(this))
        sink->Clear();
    myBase* base = myApp::GetAppBase();
    if (!base)
        return false;
    return base->SaveSauvegardeFile(path, code, false, true, wxString());
}

void myAuiFrameDiscipline::ShowCalculator()
{
    advDialogCalculator calculator(advContext().SetParent(this));
    calculator.ShowModal();
}

bool myAuiFrameDiscipline::QueryExit()
{
    // No is the default button, and any answer other than Yes leaves the window, its timing
    // windows and its devices as they are.
    if (advPrompt::Box(wxString::FromUTF8("Etes vous sûr de vouloir sortir ?"), "Information",
                       wxYES_NO | wxNO_DEFAULT | wxICON_INFORMATION) != wxYES)
        return false;
    advApp* app = advApp::GetApp();
    // The timing windows this window opened, the last first; no other.
    for (auto it = m_timingWindows.rbegin(); it != m_timingWindows.rend(); ++it)
        if (wxWindow* window = it->get())
        {
            // CloseFrame is tried first; Destroy takes over when there is no application object,
            // when the window is not an advAppFrame or when CloseFrame answers false.
            auto* frame = dynamic_cast<advAppFrame*>(window);
            if (!app || !frame || !app->CloseFrame(frame))
                window->Destroy();
        }
    // Emptied here, so the destructor's loop finds nothing left to delete after this path.
    m_timingWindows.clear();
    // The devices go after the timing windows that use them and before the window that holds the
    // bus.
    if (advNotificationServer* bus = GetNotificationServer())
        bus->GetDevices().DeleteAll();
    // This window comes last, because the steps above still need its list and its bus.
    if (!app || !app->CloseFrame(this))
        Destroy();
    return true;
}

void myAuiFrameDiscipline::AddOwnTimingWindow(wxWindow* window)
{
    // The weak reference becomes null by itself when the window is destroyed, so a timing window
    // closed earlier by the user leaves an empty entry that the loops skip, not a dangling
    // pointer.
    if (window)
        m_timingWindows.emplace_back(window);
}

std::vector<wxWindow*> myAuiFrameDiscipline::GetOwnTimingWindows() const
{
    std::vector<wxWindow*> windows;
    for (const wxWeakRef<wxWindow>& window : m_timingWindows)
        if (window)
            windows.push_back(window.get());
    return windows;
}

// ================================================================ races and reports

wxString myAuiFrameDiscipline::RaceTitle(const sqlRecord& race)
{
    // For event 1234 and category U16, sex F without distance gives "Evénement 1234 [U16/F]",
    // while sex T with distance 2 gives "Evénement 1234 [U16/2]".
    wxString title = wxString::FromUTF8("Evénement ") + race.GetStringByName("Code_evenement") + " [" +
                     race.GetStringByName("Code_categorie");
    const wxString sex = race.GetStringByName("Sexe");
    if (sex != "T")
        title += "/" + sex;
    const wxString distance = race.GetStringByName("Distance");
    if (!distance.empty())
        title += "/" + distance;
    return title + "]";
}

vpeFrame* myAuiFrameDiscipline::OpenReport(wxWindow* parent, const wxString& file, const wxString& report,
                                           const std::function<void(luaAppConsole&)>& prepare)
{
    const wxString title = file + " : Report " + report;
    vpeFrame* frame = vpeFrame::NewMaximized(advContext().SetParent(parent).SetLabel(title));
    // Each step depends on the one before, so a null anywhere ends with a null console. The
    // function then returns early with the frame as it is, possibly null, and prepare is not
    // called.
    vpeEditor* editor = frame ? frame->GetEditor(false) : nullptr;
    advTemplateConsole* layout = editor ? editor->GetTemplate(true) : nullptr;
    luaAppConsole* console = layout ? layout->GetLuaConsole(true) : nullptr;
    if (!console)
        return frame;
    frame->OpenProgressBar(wxString::FromUTF8("Préparation Edition ") + title + " ...", 100);
    // The globals have to be in the Lua state before the template is loaded, because loading it
    // runs the report that reads them.
    prepare(*console);
    // A missing file or node and the report's errors are the template's to
    // report; the frame stays.
    layout->LoadTemplateReportXML(file, "edition/report", "id", report);
    frame->CloseProgressBar(wxString::FromUTF8("Prêt"));
    frame->Refresh();
    return frame;
}

vpeFrame* myAuiFrameDiscipline::PrintRanking(wxWindow* parent, const myBase& source, int event, int race,
                                             const wxString& file, const wxString& report,
                                             const std::function<sqlTable*(myBase&)>& build)
{
    // Capturing by reference works because OpenReport calls the function before it returns and
    // does not store it.
    return OpenReport(parent, file, report, [&](luaAppConsole& console) {
        // Allocated without a local owner because the Lua state takes it over below through
        // kOwnsBase; nothing here may delete it.
        auto* copy = new myBase(source);
        copy->LoadEvenementData(event, race, 1);
        sqlTable* body = build(*copy);
        if (body)
        {
            // A table already held under that name is taken out first, so that the ranking is the
            // one the copy holds under it.
            copy->RemoveTable(body->GetName());
            copy->AddTable(body);
        }
        // Has to follow build, which receives the copy as loaded; emptying the result tables
        // earlier would take their rows away from the ranking.
        copy->ClearTablesResultat();
        lua_State* state = console.GetState();
        luaTools::PushSqlBaseEngine(state, sqlBaseEngine::kOwnsBase, copy, copy->GetEngine());
        lua_setglobal(state, "base");
        console.SetGlobalSqlTable("body", body);
    });
}
