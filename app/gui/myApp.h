// The application: start-up in a fixed order on the program's folder, the
// database context, the art provider, the database keep-alive, the crash
// report, and shutdown in a fixed order. Every part of the program reaches
// the current database, its engine, the context, the art provider and the
// main window through the static accessors.
#pragma once

#include <memory>

#include <wx/debugrpt.h>
#include <wx/intl.h>
#include <wx/timer.h>

#include "advApp.h"

class myArtProvider;
class myAuiFrameMain;
class myBase;
class myBaseContext;

class myApp : public advApp
{
public:
    // The program's entry: library assertions neither shown nor stopping,
    // information-level log, the data folder from RACETIMING_DATA when set,
    // then the window library's main function with the registered
    // application.
    static int Main(int argc, char** argv);

    myApp();
    // Keep-alive stopped, art provider deleted, script hosts deleted, the
    // database context closed, then the database client library ended.
    ~myApp() override;

    // ---- advApp ----
    wxString GetVersion() const override { return "4.0u"; }
    sqlBase* GetBase() override;
    sqlEngine* GetSqlEngine() override;

    // ---- Static accessors (null without application) ----
    // The current base; without one, an assertion and the local base.
    static myBase* GetAppBase();
    static sqlEngine* GetAppEngine();
    static myBaseContext* GetContext();
    static myArtProvider* GetArtProvider();
    // Lets the database model ask the application's context (whether the
    // national federation's web database holds a profile).
    static void InstallContextQueries();
    // The first frame when it is the main window.
    static myAuiFrameMain* GetFrameMain();

    // ---- The window library ----
    bool OnInit() override;
    int OnExit() override;
    void OnFatalException() override;

    // ---- Start-up parts ----
    // The live-results session and client (the relay starts with the main
    // loop); true when either started.
    bool StartServers();
    // Deletes the live-results sessions, then, when "main/websocket" has
    // "activation" exactly "1", opens a new one with every server on its
    // "hostname" (127.0.0.1 when empty) from its "port" (20000 by default),
    // with the "token" and the workstations' addresses of "allow" (commas);
    // the main frame keeps it. True when started.
    bool StartWebSocketServer() override;
    // The same for the live-results client of "main/websocket_client" (its
    // command, broadcast and flow channels; its "token" goes with the
    // uploads); its reconnection timer ticks on OnTimerLiveClient.
    bool StartWebSocketClient() override;
    void OnTimerLiveClient(wxTimerEvent& event);
    // Every live-results session, client and websocket server gone.
    void StopLiveResults();
    // "main/timer_database_alive" "s" (3600 by default; below 1: none).
    bool StartTimerDatabaseAlive();
    const wxTimer& GetTimerDatabaseAlive() const { return m_keepAlive; }
    void OnTimerDatabaseAlive(wxTimerEvent& event);
    // "Select 1" on the current database's engine; false without one or
    // when the query fails.
    bool KeepDatabaseAlive();
    // "main/kvbski" "path", else the data folder's "kvbski/kvbski.so".
    wxString GetPluginPath();
    // The compressed debug report of the context, written into the user's
    // data folder, with "timestamp.my" and the hosts file. False when it
    // could not be written.
    bool GenerateReport(wxDebugReport::Context context);

protected:
    // The main window, created, shown and maximised; overridden by test
    // programs that stop there.
    virtual myAuiFrameMain* CreateFrameMain();

private:
    // The frames forget the live-results session or client (or both) about
    // to be deleted.
    void ForgetLiveOutputs(bool session, bool client);

    std::unique_ptr<myBaseContext> m_context;
    wxTimer m_keepAlive;
    wxLocale m_locale;
    bool m_clientLibrary = false;
};

