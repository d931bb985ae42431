// The main window's menu bar, its tool bar's downloads pop-up and the
// routing of every command: the maintenance tools (myMainTools), the
// presentation window, the licensee update, the web sites, and the commands
// whose dialogs or jobs come through makers.
#include <set>

#include <wx/aui/auibar.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include "advApp.h"
#include "advAppThread.h"
#include "advAuiManager.h"
#include "advBitmap.h"
#include "advContext.h"
#include "advDialogDevice.h"
#include "advMenu.h"
#include "advPanelMessage.h"
#include "advPrompt.h"
#include "advTools.h"
#include "advXmlDocument.h"
#include "dialogConfig.h"
#include "luaApp.h"
#include "myApp.h"
#include "myArtProvider.h"
#include "myAuiFrameMain.h"
#include "myAuiFrameSlave.h"
#include "myBase.h"
#include "myBaseContext.h"
#include "myBaseThread.h"
#include "myMainMenu.h"
#include "myMainTools.h"
#include "sqlEngine.h"

namespace
{
using namespace myMainCommand;

// Turns the command tables into menus and carries out the commands they hold. A menu or tool event
// reaches OnMenuCommand, which passes the window's own identifiers to RunCommand; there a
// registered maker comes first, then the switch, and an identifier with neither ends as a warning
// in the message pane. Jobs on the database or on a chosen file stop early when there is none. A
// Lua script leaves its host behind, remembered by id in m_luaHosts and deleted with the window.
wxMenu* MenuFromTable(const std::vector<myMenuEntry>& entries)
{
    auto* menu = new advMenu();
    for (const myMenuEntry& entry : entries)
    {
        // Of a separator entry just the id is read; its label, help and icon play no part.
        if (entry.id == ID_SEPARATOR)
            menu->AppendSeparator();
        else
            menu->AppendBitmap(entry.id, entry.label, entry.help, advBitmap::Icon(entry.icon));
    }
    return menu;
}
} // namespace

myAuiFrameMain::~myAuiFrameMain()
{
    // A host deleted earlier is no longer found by its id, so GetLuaHost gives null and the delete
    // does nothing. Stored pointers would be deleted twice here.
    for (size_t n = 0; n < m_luaHosts.size(); ++n)
        delete GetLuaHost(n);
}

luaApp* myAuiFrameMain::GetLuaHost(size_t index) const
{
    // An index past the end gives null, and so does an id whose console is gone or is not a
    // luaApp. Callers must test the result even for an index below GetLuaHostCount.
    return index < m_luaHosts.size() ? dynamic_cast<luaApp*>(luaAppConsole::FindById(m_luaHosts[index])) : nullptr;
}

// Builds the whole bar before it is exchanged for the current one. A "&Cours" menu that
// CreateToolBarCours inserted goes with the old bar; the next OpenSkiSchool looks for it and
// inserts it again.
void myAuiFrameMain::CreateMenuMain()
{
    auto* bar = new wxMenuBar();
    bar->SetName("menu_main");
    for (const myMenuTable& table : myMainMenu::MenuBar(myArtProvider::GetAppName(), myMainSites::Read()))
        bar->Append(MenuFromTable(table.entries), table.title);
    advMenu::ReplaceMenuBar(*this, bar);
}

wxMenu* myAuiFrameMain::CreateDownloadsMenu() const { return MenuFromTable(myMainMenu::Downloads()); }

void myAuiFrameMain::OnDownloadsDropDown(wxAuiToolBarEvent& event)
{
    auto* bar = dynamic_cast<wxAuiToolBar*>(event.GetEventObject());
    // Only the arrow opens the pop-up; the tool's main part does nothing.
    if (!bar || !event.IsDropDownClicked())
        return;
    // The pop-up belongs to this function: the pointer keeps it alive while it is shown and
    // deletes it on return, so each click on the arrow builds a new menu.
    std::unique_ptr<wxMenu> menu(CreateDownloadsMenu());
    advMenu::PopupBelowTool(*this, bar, event.GetId(), *menu);
}

void myAuiFrameMain::OnMenuCommand(wxCommandEvent& event)
{
    // The identifiers this window answers for. A new command needs its entry here as well as a
    // case in RunCommand or a maker; with a case alone it would work when RunCommand is called
    // directly, but not from a menu or tool.
    static const std::set<int> own = {
        ID_IDENTIFICATION,    ID_ZDPL_SETTINGS,        ID_DEVICES,         ID_NETWORK,          ID_CONFIGURATION,
        ID_EDIT_SETTINGS,     ID_RELOAD_SETTINGS,      ID_PRESENTATION,    ID_DOWNLOAD_SOFTWARE, ID_DOWNLOAD_FORERUNNERS,
        ID_DOWNLOAD_INSTRUCTORS, ID_DOWNLOAD_MEMBERS, ID_DOWNLOAD_CALENDAR, ID_DOWNLOAD_LICENSEES, ID_UPDATE_ZDPL,
        ID_LISTS_KVB,         ID_LISTS_FIS,            ID_SQL_SCRIPT,      ID_LUA_SCRIPT,       ID_CHECK_XML,
        ID_MESSAGES,          ID_REMOTE_SUPPORT_1,     ID_REMOTE_SUPPORT_2, ID_MAKER_SITE,      ID_FEDERATION_SITE,
        ID_EXIT,              ID_HELP,                 ID_ABOUT,           ID_HELP_COMMANDS,
        ID_SKI_SCHOOL,        ID_COURSES_REFRESH,      ID_COURSES_NEW_RACE, ID_COURSES_TRANSFER};
    // Skipping lets the other handlers in the chain see a command that is not the window's own;
    // without it they would never receive it.
    if (!own.count(event.GetId()))
    {
        event.Skip();
        return;
    }
    RunCommand(event.GetId());
}

advMessage* myAuiFrameMain::ToolSink() { return FindAuiMessageFocus(this, true); }

void myAuiFrameMain::RunCommand(int id)
{
    // The maker is looked up before the switch, so it replaces a built-in case as well as filling
    // a gap: with one set for ID_DEVICES, advDialogDevice is not opened. Its bool result is not
    // used, and the switch is not tried after it, even when it returns false.
    if (const CommandMaker maker = CommandMakerHook::Get(id))
    {
        maker(*this, id);
        return;
    }
    const myMainSites sites = myMainSites::Read();
    // A site without an address leaves its command without effect, with no message.
    const auto open = [](const wxString& address) {
        if (!address.empty())
            advTools::OpenURL(address);
    };
    switch (id)
    {
    case ID_EXIT:
        // The close handler asks and decides.
        Close(false);
        return;
    case ID_ZDPL_SETTINGS:
    case ID_NETWORK:
    case ID_CONFIGURATION:
    case ID_ABOUT:
    {
        // The configuration dialog, opened on the command's page.
        const wxString key = id == ID_ZDPL_SETTINGS ? wxString("ZDPL")
                             : id == ID_NETWORK     ? wxString::FromUTF8("Réseau")
                             : id == ID_ABOUT       ? wxString("A Propos de")
                                                    : wxString();
        dialogConfig dialog(advContext().SetParent(this).SetKey(key));
        dialog.ShowModal();
        return;
    }
    case ID_DEVICES:
    {
        advDialogDevice dialog(advContext().SetParent(this));
        dialog.ShowModal();
        return;
    }
    case ID_EDIT_SETTINGS:
        EditSettings();
        return;
    case ID_RELOAD_SETTINGS:
        ReloadSettings();
        return;
    case ID_PRESENTATION:
        myAuiFrameSlave::Open(this)->SetParentFrame(this);
        return;
    case ID_DOWNLOAD_SOFTWARE:
        // The program's own download is refused while a job of either thread kind still runs; one
        // running myBaseThread and no advAppThread is enough for the box.
        if (myBaseThread::GetRunningCount() > 0 || advAppThread::GetRunningCount() > 0)
        {
            advPrompt::Box(wxString::FromUTF8("Traitement(s) en cours ... Téléchargement de l'Application non "
                                              "autorisée ?"),
                           "Information", wxOK | wxICON_INFORMATION);
            return;
        }
        if (advApp* app = advApp::GetApp())
            app->CheckUpdate(true);
        return;
    case ID_DOWNLOAD_CALENDAR:
    case ID_DOWNLOAD_LICENSEES:
    case ID_DOWNLOAD_FORERUNNERS:
    case ID_DOWNLOAD_INSTRUCTORS:
    case ID_DOWNLOAD_MEMBERS:
        StartDownload(id);
        return;
    case ID_UPDATE_ZDPL:
        if (advPanelMessage* panel = FindAuiMessage(this))
        {
            // Cleared before the context is looked up, so the old messages go even when no update
            // can start.
            panel->Clear();
            if (myBaseContext* context = myApp::GetContext())
                context->UpdateLicenciesZDPL(panel);
        }
        return;
    case ID_SQL_SCRIPT:
        RunSqlScript();
        return;
    case ID_LUA_SCRIPT:
        RunLuaScript();
        return;
    case ID_CHECK_XML:
        CheckXmlDescription();
        return;
    case ID_MESSAGES:
        FindAuiMessageFocus(this, true);
        return;
    case ID_SKI_SCHOOL: OpenSkiSchool(); return;
    case ID_COURSES_REFRESH: RefreshCourses(); return;
    case ID_COURSES_NEW_RACE: OpenNavigationCreation(); return;
    case ID_COURSES_TRANSFER: TransferPupils(); return;
    case ID_REMOTE_SUPPORT_1:
    case ID_REMOTE_SUPPORT_2:
        StartRemoteSupport(id == ID_REMOTE_SUPPORT_1 ? 1 : 2);
        return;
    case ID_MAKER_SITE:
        open(sites.maker);
        return;
    case ID_FEDERATION_SITE:
        open(sites.federation);
        return;
    case ID_HELP:
        open(sites.wiki);
        return;
    case ID_HELP_COMMANDS:
        open(sites.downloads);
        return;
    default:
        // Reached by identifiers that OnMenuCommand accepts but that have no case above, such as
        // ID_LISTS_FIS or ID_IDENTIFICATION, as long as no maker is set for them.
        advMessage::Report(ToolSink(), wxString::Format(wxString::FromUTF8("Commande %d non disponible dans cette "
                                                                           "version"),
                                                        id),
                           advMESSAGE_WARNING);
    }
}

// Checks for an open database first, so the user is not asked to confirm a download that could not
// start. An identifier that is not one of the five downloads below does nothing.
void myAuiFrameMain::StartDownload(int id)
{
    myBaseContext* context = myApp::GetContext();
    myBase* base = context ? context->GetBase() : nullptr;
    if (!base)
    {
        advMessage::Report(ToolSink(), wxString::FromUTF8("Téléchargement : aucune base de données ouverte"));
        return;
    }
    // No is the default button, and any answer other than wxYES counts as a refusal.
    const auto ask = [](const char* text) {
        return advPrompt::Get().Message(wxString::FromUTF8(text), "Information",
                                        wxYES_NO | wxNO_DEFAULT | wxICON_INFORMATION) == wxYES;
    };
    switch (id)
    {
    case ID_DOWNLOAD_CALENDAR:
        base->StartDownloadCalendrier(true);
        return;
    case ID_DOWNLOAD_LICENSEES:
        base->StartDownloadLicencies(true);
        return;
    case ID_DOWNLOAD_FORERUNNERS:
        if (ask("Confirmation du téléchargement des Ouvreurs ?"))
            base->StartDownloadOuvreurs(true);
        return;
    case ID_DOWNLOAD_INSTRUCTORS:
        if (ask("Confirmation du téléchargement des Moniteurs ?"))
            base->StartDownloadMoniteurs(true);
        return;
    case ID_DOWNLOAD_MEMBERS:
        // Two questions in a row: the second is put once the first got a Yes, while the arguments
        // are worked out. A No to the second does not cancel the download; it is passed on as the
        // first argument.
        if (ask("Confirmation du téléchargement Bris-Alp ?"))
            base->StartDownloadAdherentsBrisalp(ask("Suppression des adhérents déja présents ... !"), true);
        return;
    default:
        return;
    }
}

void myAuiFrameMain::RunSqlScript()
{
    wxString path;
    // Leaving the file dialog without a choice ends the command silently, before the database is
    // looked at or the message pane is brought forward.
    if (!advPrompt::Get().FileChoice(this, "Fichier SQL", "Fichier SQL (*.sql)|*.sql", path))
        return;
    myBaseContext* context = myApp::GetContext();
    sqlEngine* engine = context ? context->GetEngine() : nullptr;
    // Covers both a missing context and a context without engine, since the engine is dereferenced
    // below.
    if (!engine)
    {
        advMessage::Report(ToolSink(), wxString::FromUTF8("Script SQL : aucune base de données ouverte"));
        return;
    }
    myMainTools::RunSqlScript(*engine, path, myMainTools::IsSqlTransaction(), ToolSink());
}

void myAuiFrameMain::RunLuaScript()
{
    wxString path;
    if (!advPrompt::Get().FileChoice(this, "Fichier LUA", "Fichier LUA (*.lua)|*.lua", path))
        return;
    // The host stays: what the script made (windows, timers, bindings)
    // keeps working until the window goes.
    auto* host = new luaApp(this, -1, 10);
    // The id is recorded before the script runs, so the host is already in the list while DoFile
    // works. It stays there whatever the outcome, and each further run adds another host.
    m_luaHosts.push_back(host->GetId());
    host->DoFile(path, wxFONTENCODING_CP1252);
}

void myAuiFrameMain::CheckXmlDescription()
{
    wxString path = advTools::GetDataPath() + "/xml/";
    if (!advPrompt::Get().FileChoice(this, "Fichier LUA", "Fichier LUA (*.lua)|*.lua", path))
        return;
    myMainTools::CheckXmlDescription(path, ToolSink());
}

void myAuiFrameMain::EditSettings() { myMainTools::EditSettings(advXmlDocument::GetAppSettingsPath(), ToolSink()); }

void myAuiFrameMain::ReloadSettings()
{
    // The wait cursor lasts as long as this object, so it covers the loading and is restored on
    // return.
    wxBusyCursor busy;
    if (advApp* app = advApp::GetApp())
        app->LoadXmlSettings();
}

void myAuiFrameMain::StartRemoteSupport(int which) { myMainTools::StartRemoteSupport(which, ToolSink()); }
