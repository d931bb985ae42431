// The framework's application class, base of the program's own. It holds
// what the whole process shares: the XML settings document and the options
// read from it, the INI file, the list of open docking frames, a record
// store, the colour theme, and the handling of what worker threads ask of
// the main thread (message lines, message boxes, live-results commands). It
// answers the questions every layer asks: where the main message panel is,
// which display class the screen has, whether the training mode is on.
//
// Start-up, in the order the program's OnInit keeps: advApp::OnInit; the
// working folder becomes the data folder; locale, vendor, application and
// display names; LoadXmlSettings; the colour theme (SetArtProvider); the
// database, then OpenConfig; the main frame (created, shown, maximised);
// the live-results servers and client. The relay server and client start
// when the main loop starts (StartNotificationRelay).
//
// One application per process; the static accessors answer their empty
// value while none exists.
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include <wx/app.h>

#include "advAppServices.h"
#include "advAppFrame.h"
#include "advLiveCommand.h"
#include "advMessage.h"
#include "advNotificationRelay.h"
#include "advPromptGUI.h"
#include "advTools.h"
#include "advUpdate.h"
#include "advXmlDocument.h"

class advArtProvider;
class advCircularBuffer;
class luaTable;
class sqlBase;
class sqlEngine;

// A question of a worker thread for the main thread (the request number in
// the extra long).
wxDECLARE_EVENT(advEVT_APP_MESSAGEBOX, wxThreadEvent);

class advApp : public wxApp, public advAppServices, public advNotificationRelayHost
{
public:
    // Display classes of the option "display_class".
    enum DisplayClass
    {
        DISPLAY_AUTO = 0,
        DISPLAY_SMALL = 1,
        DISPLAY_MEDIUM = 2,
        DISPLAY_STANDARD = 3,
        DISPLAY_LARGE = 4
    };

    advApp();
    advApp(const advApp&) = delete;
    advApp& operator=(const advApp&) = delete;
    // Clears the application pointer, writes and deletes the INI file, then
    // frees the store, the frames list and the settings (not saved).
    ~advApp() override;

    // ---- Own virtual operations ----
    virtual wxString GetVersion() const = 0;
    // The current competition database and its engine.
    virtual sqlBase* GetBase() = 0;
    virtual sqlEngine* GetSqlEngine() = 0;
    virtual advXmlDocument* GetXmlDocument() { return &m_settings; }
    // The command handler of the most recent frame; false without frame.
    bool ForwardCommand(luaTable* payload, luaTable* reply) override;
    virtual advAppFrame* GetLastFrame() const { return m_frames.Item(m_frames.GetCount() - 1); }
    // The live-results session and client from the settings; false when
    // not started.
    virtual bool StartWebSocketServer() { return false; }
    virtual bool StartWebSocketClient() { return false; }
    // Whether a live-results peer may send commands that change data: the
    // server's answer (a peer on this machine, or one that gave the token).
    virtual bool IsLivePeerTrusted(advLiveCommandServer* server, void* connection);

    // ---- The window library's operations ----
    // Console start-up, socket support, and the GUI prompt service unless
    // another is installed; false when a step fails.
    bool OnInit() override;
    // Cancels the questions workers still wait on, shuts socket support down.
    int OnExit() override;
    void OnFatalException() override;
    bool OnExceptionInMainLoop() override;

    // ---- Static accessors (empty values without application) ----
    static advApp* GetApp();
    static advXmlDocument* GetXmlSettings();
    // The sink of the last frame's main message panel.
    static advMessage* GetMessageMain();
    static sqlBase* GetCurrentBase();
    static sqlEngine* GetCurrentEngine();
    static wxString GetAppNameSafe();
    static wxString GetVersionString();

    // ---- Settings and options ("main/option") ----
    // Loads the settings file of the data folder; false (assertion, options
    // unchanged) when it is missing or malformed.
    bool LoadXmlSettings();
    bool SaveXmlSettings();
    // The attribute of "main/option" (the node is created in memory when
    // missing); the default without document root or attribute.
    wxString GetOption(const wxString& key, const wxString& defaultValue);
    bool IsTraining();
    // The stored administrator code: its protected form (or a value stored
    // in clear by an older version), empty when none.
    wxString GetAdmin() const;
    // Stores the code protected (salted hash) and saves; an empty code
    // removes it.
    void SetAdmin(const wxString& code);
    // The work factor of the hashes SetAdmin makes (advTools::SECRET_ITERATIONS).
    void SetAdminIterations(int iterations) { m_adminIterations = iterations; }
    // Whether the code is the stored administrator code (compared in
    // constant time). A value stored in clear is accepted once more and
    // stored protected at once.
    bool CheckAdmin(const wxString& code);
    // Administrator mode of the running program: on while the last code
    // given was the stored administrator code (CheckAdmin), never stored.
    bool SetAdminMode(const wxString& code) { return m_adminMode = CheckAdmin(code); }
    void LeaveAdminMode() { m_adminMode = false; }
    bool IsAdminMode() const { return m_adminMode; }
    void SetDisplayClass(int displayClass);
    void SetDisplayGesture(bool on);
    bool GetDisplayGesture() const { return m_displayGesture; }
    int GetDisplayClassOption() const { return m_displayClass; }
    int GetTrace() const { return m_trace; }
    void SetTrace(int flags) { m_trace = flags; }
    // The attribute of "main/navigation", else the default.
    wxString GetNavigation(const wxString& attribute, const wxString& defaultValue);
    // The option when set, else the class of the display showing the window.
    int GetDisplayClass(const wxWindow* window) const override;
    // The rule: the option when it is not 0, else 1 up to 800 pixels, 2 up
    // to 1279, 3 from 1280.
    static int DisplayClassOf(int option, int clientWidth);
    // Opens the INI file of the data folder as the process-wide configuration.
    bool OpenConfig();

    // ---- Colour theme ----
    // Registers the theme and keeps it until the application goes.
    void SetArtProvider(advArtProvider* provider);

    // ---- Frames (the first is the main frame, the last the most recent) ----
    void AddFrame(advAppFrame* frame) { m_frames.Add(frame); }
    // Takes the frame out of the list without deleting it.
    bool RemoveFrame(advAppFrame* frame) { return m_frames.Remove(frame); }
    advAppFrame* GetMainFrame() const { return m_frames.Item(0); }
    advAppFrame* GetFrame(int index) const { return m_frames.Item(index); }
    int GetNbFrames() const { return m_frames.GetCount(); }
    // Adds the frame when missing, shows it (on the given display's client
    // area when index >= 0), maximises it and hides the main frame.
    void ShowFrame(advAppFrame* frame, int displayIndex);
    // Takes the frame out of the list, shows and focuses the frame that
    // takes its place, then closes it (its close handler may refuse).
    bool CloseFrame(advAppFrame* frame);

    // ---- Messages ----
    // The main message panel of the window's docking frame (of the main
    // frame for a null window), else that of the main frame; null when none.
    advMessage* GetPanelMessageMain(wxWindow* window, bool focus);
    advMessage* GetPanelMessageLast();
    // A message box that may be asked from any thread, through the prompt
    // service on the main thread. A worker waits for the answer; at shutdown
    // a waiting worker gets wxCANCEL.
    int MessageBox(const wxString& text, const wxString& caption, long style);
    // Runs `ask` on the main thread and returns its answer: at once on the
    // main thread; from a worker, queued to the main thread while the worker
    // waits. `cancelled` answers when the application stops first.
    int AskOnMainThread(std::function<int()> ask, int cancelled);

    // ---- Update of the program (settings "update_server", "update_mail") ----
    // inThread false: AutoUpdate here, its result; true: on an update thread,
    // true once started.
    bool CheckUpdate(bool inThread);
    // The update procedure (advUpdate::Run) with the last frame's message
    // panel; once the files are installed, the restart event is queued and
    // the result is true.
    bool AutoUpdate();
    bool AutoUpdate(const advUpdate::Settings& settings, advMessage* sink);
    // What the update procedure needs, read on the main thread.
    advUpdate::Settings GetUpdateSettings();
    // The restart: starts the executable again (argument vector) and ends
    // the program by destroying the last frame.
    void OnAppUpdate(wxThreadEvent& event);
    // Replaces the start of the new executable (tests); empty: wxExecute.
    void SetRelaunch(std::function<void(const wxArrayString&)> relaunch) { m_relaunch = std::move(relaunch); }

    // ---- Record store: records filed by identifier for the life of the
    // process ----
    luaTable& GetStore() { return *m_store; }
    // The sub-record under the identifier, created when missing.
    luaTable GetStoreRecord(const wxString& id);
    // The text under the key in that sub-record (not created: a missing
    // identifier is reported), else the default.
    wxString GetStoreValue(const wxString& id, const wxString& key, const wxString& defaultValue);

    // ---- Live-results commands ----
    void OnWebSocketCommand(advLiveCommandEvent& event);
    // Commands that only read: the keys "<race_load>" and "<epreuve_load>",
    // or no key and the mode "env" or "trace".
    static bool IsReadOnlyCommand(luaTable& command);

    // ---- Relay of notifications between workstations ----
    // Started from the settings by StartNotificationServer/Client, closed at exit.
    advNotificationRelay& GetNotificationRelay() { return *m_relay; }
    // (Re)starts the relay server and client from the settings (either may
    // be off). Done once when the main loop starts, after the program's
    // OnInit has made the main window; the network settings call it again.
    void StartNotificationRelay();
    // The main loop's start ends the start-up: the relay starts then.
    void OnEventLoopEnter(wxEventLoopBase* loop) override;
    // Events queued for the main thread (from any thread) are handed out
    // before the toolkit's next layout and drawing (advEventsPass).
    void WakeUpIdle() override;

    // ---- advAppServices ----
    advMessage* GetMainMessageSink() override { return GetMessageMain(); }
    int GetTraceFlags() const override { return m_trace; }
    wxString GetVersionText() const override { return GetVersion(); }
    advXmlDocument* GetSettingsDocument() override { return GetXmlDocument(); }
    // What a bus sends with relaying on leaves through the relay.
    void RelayNotification(const wxString& key, luaTable* payload) override { m_relay->RelayNotify(key, payload); }

    // ---- advNotificationRelayHost ----
    wxEvtHandler* GetRelayEventHandler() override { return this; }
    advXmlDocument* GetRelaySettings() override { return GetXmlDocument(); }
    advMessage* GetRelayMessage() override { return GetMessageMain(); }
    int GetRelayTrace() override { return m_trace; }
    // The bus of the most recent frame.
    advNotificationServer* GetRelayBus() override;

private:
    struct Request
    {
        std::function<int()> ask;
        int answer = 0;
        bool done = false;
    };

    void OnMessageShow(advMessageEvent& event);
    void OnMessageLine(advMessageEvent& event);
    void OnMessageProgression(advMessageEvent& event);
    void OnMessageBoxRequest(wxThreadEvent& event);
    // The sink a message event aims at: its client window when that is a
    // sink, else the last frame's main panel.
    advMessage* MessageTarget(advMessageEvent& event);
    void CancelRequests();

    advXmlDocument m_settings;
    advAuiFrameContainer m_frames;
    std::unique_ptr<luaTable> m_store;
    std::unique_ptr<advNotificationRelay> m_relay;
    std::unique_ptr<advArtProvider> m_artProvider;
    advPromptGUI m_prompt;
    bool m_promptInstalled = false;
    bool m_relayStarted = false;
    bool m_displayGesture = false;
    int m_displayClass = DISPLAY_AUTO;
    int m_trace = 0;
    int m_adminIterations = advTools::SECRET_ITERATIONS;
    bool m_adminMode = false;

    std::function<void(const wxArrayString&)> m_relaunch;

    std::mutex m_requestMutex;
    std::condition_variable m_requestDone;
    std::map<long, std::shared_ptr<Request>> m_requests;
    long m_lastRequest = 0;
    bool m_acceptRequests = true;
};
