#include "myApp.h"

#include <mysql.h>

#include <wx/datetime.h>
#include <wx/display.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "advContext.h"
#include "advLiveSessionClient.h"
#include "advLiveSessionNevar.h"
#include "advString.h"
#include "advTools.h"
#include "advWebSocketServer.h"
#include "luaAppConsole.h"
#include "myArtProvider.h"
#include "myAuiFrameMain.h"
#include "myBase.h"
#include "myBaseContext.h"
#include "myCoureur.h"
#include "myLibraries.h"
#include "sqlEngine.h"
#include "vpeConvert.h"

namespace
{
myApp* App() { return dynamic_cast<myApp*>(advApp::GetApp()); }

// A catalog that cannot be loaded is logged; start-up goes on.
void AddCatalog(wxLocale& locale, const char* name)
{
    if (!locale.AddCatalog(name))
    {
        const wxLanguageInfo* info = wxLocale::GetLanguageInfo(wxLANGUAGE_FRENCH);
        wxLogError("Couldn't find/load the '%s' catalog for locale '%s'.", name,
                   info ? info->GetLocaleName() : wxString("unknown"));
    }
}
} // namespace

// ================================================================= entry

int myApp::Main(int argc, char** argv)
{
    wxSetAssertHandler(nullptr);
    wxLog::SetLogLevel(wxLOG_Info);
    // An installation may keep its data away from the executable.
    wxString data;
    if (wxGetEnv("RACETIMING_DATA", &data) && !data.empty())
        advTools::SetDataPath(data);
    // Before the toolkit starts: page layouts measure with fixed fonts.
    vpeUseLayoutFonts(advTools::GetDataPath());
    return wxEntry(argc, argv);
}

// ============================================================== lifetime

myApp::myApp() : m_context(std::make_unique<myBaseContext>())
{
    // A crash writes the compressed report (OnFatalException).
    wxHandleFatalExceptions(true);
}

myApp::~myApp()
{
    if (m_keepAlive.IsRunning())
        m_keepAlive.Stop();
    StopLiveResults();
    SetArtProvider(nullptr);
    luaAppConsole::DeleteAll();
    // Every connection is closed before the client library ends.
    m_context.reset();
    if (m_clientLibrary)
        mysql_library_end();
}

sqlBase* myApp::GetBase() { return m_context ? m_context->GetBase() : nullptr; }

sqlEngine* myApp::GetSqlEngine() { return m_context ? m_context->GetEngine() : nullptr; }

// ======================================================== static accessors

myBase* myApp::GetAppBase()
{
    myBaseContext* context = GetContext();
    if (!context)
        return nullptr;
    if (!context->GetEngine())
    {
        advTools::Assert(false);
        return context->GetLocalBase();
    }
    myBase* base = context->GetBase();
    if (base)
        return base;
    advTools::Assert(false);
    return context->GetLocalBase();
}

sqlEngine* myApp::GetAppEngine()
{
    myBaseContext* context = GetContext();
    return context ? context->GetEngine() : nullptr;
}

myBaseContext* myApp::GetContext()
{
    myApp* app = App();
    return app ? app->m_context.get() : nullptr;
}

void myApp::InstallContextQueries()
{
    // The competitor search runs on the local main database.
    myCoureur::LocalBaseHook::Set([]() -> myBase* {
        const myBaseContext* context = GetContext();
        return context ? context->GetLocalBase() : nullptr;
    });
    myBase::WebKVBHook::Set([] {
        const myBaseContext* context = GetContext();
        return context != nullptr && context->IsWebKVB();
    });
}

myArtProvider* myApp::GetArtProvider() { return App() ? dynamic_cast<myArtProvider*>(advArtProvider::Get()) : nullptr; }

myAuiFrameMain* myApp::GetFrameMain()
{
    myApp* app = App();
    return app && app->GetNbFrames() > 0 ? dynamic_cast<myAuiFrameMain*>(app->GetMainFrame()) : nullptr;
}

// ================================================================ start-up

bool myApp::OnInit()
{
    if (!advApp::OnInit())
        return false;
    wxInitAllImageHandlers();
    // Every relative path of the program resolves against its folder.
    const wxString folder = advTools::GetDataPath();
    if (wxGetCwd() != folder)
    {
        wxSetWorkingDirectory(folder);
        advTools::Assert(wxGetCwd() == folder);
    }
    if (!m_locale.Init(wxLANGUAGE_FRENCH, wxLOCALE_LOAD_DEFAULT))
        wxLogWarning("This language is not supported by the system.");
    wxLocale::AddCatalogLookupPathPrefix(".");
    AddCatalog(m_locale, "internat");
    AddCatalog(m_locale, "fr");
    SetVendorName("Korvel");
    SetAppName(myArtProvider::GetAppName());
    SetAppDisplayName(GetAppName() + wxString::Format(" Version %s", GetVersion()));
    LoadXmlSettings();
    // The active season is the one of the first start until it is changed.
    if (myBase::RememberSaisonSettings())
        SaveXmlSettings();
    // The local database server's launcher, for profiles on "localhost":
    // none unless the installation names one.
    if (wxXmlNode* local = GetXmlDocument()->GetMainNode("local_database"))
        advTools::SetLocalDatabaseBundle(advXmlDocument::GetAttribute(local, "launcher", wxString()),
                                         advXmlDocument::GetAttribute(local, "folder", wxString()));
    SetArtProvider(new myArtProvider);
    // Every library's vocabulary, script libraries, editors, dialogs and
    // services, in link order (myLibraries.cpp).
    myLibraries::InstallAll();
    if (mysql_library_init(0, nullptr, nullptr) != 0)
        return false;
    m_clientLibrary = true;
    if (!m_context->ChooseDatabase())
        return false;
    OpenConfig();
    // The school's code and signature are read; the club site is asked
    // only when the school's private web database is first wanted.
    m_context->CheckSignatureEcoleQRX(false);
    m_context->SetPluginPath(GetPluginPath());
    myAuiFrameMain* frame = CreateFrameMain();
    if (!frame)
        return false;
    SetTopWindow(frame);
    // Only the main window's own closing ends the program.
    SetExitOnFrameDelete(false);
    StartServers();
    StartTimerDatabaseAlive();
    return true;
}

myAuiFrameMain* myApp::CreateFrameMain()
{
    advContext context;
    context.SetStyle(wxDEFAULT_FRAME_STYLE | wxSUNKEN_BORDER).SetLabel(myAuiFrameMain::MakeTitle());
    auto* frame = new myAuiFrameMain(context);
    AddFrame(frame);
    // The display's working area first: the same size where no window
    // manager maximises.
    frame->SetSize(wxDisplay(0u).GetClientArea());
    frame->Show();
    frame->Maximize();
    return frame;
}

bool myApp::StartServers()
{
    // The live-results session and client come from the settings (the
    // relay starts with the main loop).
    const bool live = StartWebSocketServer();
    const bool client = StartWebSocketClient();
    return live || client;
}

namespace
{
// The "main/websocket..." node when it is switched on (exactly "1").
wxXmlNode* ActiveNode(advXmlDocument* settings, const char* name)
{
    wxXmlNode* node = settings ? settings->GetMainNode(name) : nullptr;
    return node && advXmlDocument::GetAttribute(node, "activation", "") == "1" ? node : nullptr;
}

// A port as text: 0 for text that is no number.
int PortOf(wxXmlNode* node)
{
    const int64_t port = advString::LeadingInteger(advXmlDocument::GetAttribute(node, "port", "20000"));
    return port < 0 || port > 65535 ? 0 : static_cast<int>(port);
}
} // namespace

void myApp::ForgetLiveOutputs(bool session, bool client)
{
    // One session and one client at a time: the frames forget those about
    // to be deleted.
    advLiveOutput* sessionOut = session ? advLiveSession::GetFirstSession() : nullptr;
    advLiveOutput* clientOut = client ? advLiveSessionClient::GetFirstSession() : nullptr;
    if (!sessionOut && !clientOut)
        return;
    for (int i = 0; i < GetNbFrames(); ++i)
        if (auto* frame = dynamic_cast<advAuiFrame*>(GetFrame(i)))
        {
            if (sessionOut && frame->GetLiveSession() == sessionOut)
                frame->SetLiveSession(nullptr);
            if (clientOut && frame->GetLiveSessionClient() == clientOut)
                frame->SetLiveSessionClient(nullptr);
        }
}

bool myApp::StartWebSocketServer()
{
    ForgetLiveOutputs(true, false);
    advLiveSession::DeleteAll();
    wxXmlNode* node = ActiveNode(GetXmlDocument(), "websocket");
    if (!node)
        return false;
    auto* session = new advLiveSessionNevar();
    // Who may upload and administer (the token is a shared secret of the
    // workstations and screens of the race).
    wxArrayString allowed = wxSplit(advXmlDocument::GetAttribute(node, "allow", ""), ',', '\0');
    for (wxString& address : allowed)
        address.Trim(true).Trim(false);
    session->SetPeerRules(advXmlDocument::GetAttribute(node, "token", ""), allowed);
    session->Open(advXmlDocument::GetAttribute(node, "hostname", ""), PortOf(node), this, GetMessageMain(),
                  advLiveSession::ALL);
    if (auto* frame = dynamic_cast<advAuiFrame*>(GetMainFrame()))
        frame->SetLiveSession(session);
    return true;
}

bool myApp::StartWebSocketClient()
{
    ForgetLiveOutputs(false, true);
    advLiveSessionClient::DeleteAll();
    wxXmlNode* node = ActiveNode(GetXmlDocument(), "websocket_client");
    if (!node)
        return false;
    auto* client = new advLiveSessionClient();
    client->SetToken(advXmlDocument::GetAttribute(node, "token", ""));
    wxString host = advXmlDocument::GetAttribute(node, "hostname", "");
    if (host.empty())
        host = advLiveSession::DEFAULT_HOST;
    client->Open(host, PortOf(node), this, GetMessageMain(),
                 advLiveSessionClient::CHANNEL_COMMAND | advLiveSessionClient::CHANNEL_BROADCAST |
                     advLiveSessionClient::CHANNEL_FLOW);
    Bind(wxEVT_TIMER, &myApp::OnTimerLiveClient, this, client->GetTimer().GetId());
    if (auto* frame = dynamic_cast<advAuiFrame*>(GetMainFrame()))
        frame->SetLiveSessionClient(client);
    return true;
}

void myApp::OnTimerLiveClient(wxTimerEvent&)
{
    if (advLiveSessionClient* client = advLiveSessionClient::GetFirstSession())
        client->ConnectSockets();
}

void myApp::StopLiveResults()
{
    // At the end of the program: the frames are gone or going, and send
    // nothing more.
    advLiveSession::DeleteAll();
    advLiveSessionClient::DeleteAll();
    advWebSocketServer::StopAll();
}

bool myApp::StartTimerDatabaseAlive()
{
    // Called again, it starts over from the settings as they are now.
    m_keepAlive.Stop();
    Unbind(wxEVT_TIMER, &myApp::OnTimerDatabaseAlive, this, m_keepAlive.GetId());
    int seconds = 3600;
    if (wxXmlNode* node = GetXmlDocument()->GetMainNode("timer_database_alive"))
    {
        const int64_t value = advString::LeadingInteger(advXmlDocument::GetAttribute(node, "s", "3600"));
        if (value < 1)
            return false;
        seconds = value > INT_MAX / 1000 ? INT_MAX / 1000 : static_cast<int>(value);
    }
    m_keepAlive.SetOwner(this);
    Bind(wxEVT_TIMER, &myApp::OnTimerDatabaseAlive, this, m_keepAlive.GetId());
    return m_keepAlive.Start(seconds * 1000, wxTIMER_CONTINUOUS);
}

void myApp::OnTimerDatabaseAlive(wxTimerEvent&) { KeepDatabaseAlive(); }

bool myApp::KeepDatabaseAlive()
{
    // Keeps the connection in use between the user's actions.
    myBase* base = GetAppBase();
    sqlEngine* engine = base ? base->GetEngine() : nullptr;
    return engine && engine->SelectInt("Select 1", 0) == 1;
}

wxString myApp::GetPluginPath()
{
    const wxString path = advTools::GetDataPath() + "/kvbski/kvbski.so";
    wxXmlNode* node = GetXmlDocument()->GetMainNode("kvbski");
    return node ? advXmlDocument::GetAttribute(node, "path", path) : path;
}

// ================================================================ shutdown

int myApp::OnExit()
{
    // Before the socket library shuts down.
    StopLiveResults();
    return advApp::OnExit();
}

void myApp::OnFatalException() { GenerateReport(wxDebugReport::Context_Exception); }

bool myApp::GenerateReport(wxDebugReport::Context context)
{
    wxDebugReportCompress report;
    report.SetCompressedFileDirectory(advTools::GetUserDataPath());
    report.AddAll(context);
    const wxString stamp = wxFileName(report.GetDirectory(), "timestamp.my").GetFullPath();
    wxFFile file;
    if (file.Open(stamp, "w"))
    {
        // The current engine, else the local one (the current base's).
        sqlEngine* engine = m_context ? m_context->GetEngine() : nullptr;
        if (m_context && (!engine || engine == m_context->GetCloud(false)))
            engine = m_context->GetLocalEngine();
        file.Write(wxDateTime::Now().FormatISOCombined(' ') + "\n");
        file.Write(GetAppName() + " Version " + GetVersion() + " Base " + (engine ? engine->GetVersion() : wxString()) +
                   "\n");
        file.Close();
        report.AddFile("timestamp.my", "timestamp of this report");
    }
    if (wxFileExists("/etc/hosts"))
        report.AddFile("/etc/hosts", "Local hosts file");
    if (!report.Process())
        return false;
    // The report's working folder goes with the object; the archive stays.
    wxLogMessage("Report generated in \"%s\".", report.GetCompressedFileName());
    return true;
}
