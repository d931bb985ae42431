// What the layers below the application object ask of the running
// application: its main message sink, its trace flags, its version text, its
// settings document, the relay of notifications to other workstations and
// the display class the widgets size themselves by. The application object registers itself here when it
// is constructed and leaves when it is destroyed, so that the data layer, the
// scripting host and the notification bus reach it without linking any
// window library. Before the application exists (and in tests that install
// nothing) every static accessor answers its empty value.
#pragma once

#include <wx/string.h>

#include "advHook.h"

class advMessage;
class advXmlDocument;
class luaTable;
class wxWindow;

class advAppServices
{
public:
    // Trace flags of the settings (main/option "trace").
    enum TraceFlags
    {
        TRACE_SOCKETS = 1,      // the relay sockets
        TRACE_NOTIFICATIONS = 2 // the notification bus
    };

    virtual ~advAppServices() = default;

    // The registered application, null when none.
    using Hook = advHook<struct advAppServicesTag, advAppServices*>;
    static advAppServices* Get() { return Hook::Get(); }
    // Registers the services (nullptr: none) and returns the previous ones;
    // the caller keeps ownership. Called by the application's constructor
    // and destructor; tests use a Hook::Scope.
    static advAppServices* Install(advAppServices* services) { return Hook::Set(services); }

    // The main message sink, null without application or sink.
    static advMessage* MessageMain();
    // The trace flags, 0 without application.
    static int Trace();
    // The application's version text, empty without application.
    static wxString Version();
    // The application's settings document (it stays the application's),
    // null without application.
    static advXmlDocument* Settings();
    // A line for the user: on the main sink when there is one, otherwise in
    // the window library's log at the matching level.
    static void ReportLine(const wxString& text, int type);
    // The display class of the screen that shows the window (1 small to 4
    // large, the option's when set), 0 without application.
    static int DisplayClass(const wxWindow* window);
    // A command of a live-results peer handed to the most recent frame
    // (delivered on its bus by key); false without application or frame.
    static bool FrameCommand(luaTable* payload, luaTable* reply);

    // ---- What the application supplies ----

    virtual advMessage* GetMainMessageSink() = 0;
    virtual int GetTraceFlags() const = 0;
    virtual wxString GetVersionText() const { return wxString(); }
    virtual advXmlDocument* GetSettingsDocument() { return nullptr; }
    virtual int GetDisplayClass(const wxWindow* window) const
    {
        (void)window;
        return 0;
    }
    // Hands a notification to the relay sockets before its local delivery;
    // nothing when no relay socket exists.
    virtual void RelayNotification(const wxString& key, luaTable* payload)
    {
        (void)key;
        (void)payload;
    }
    // The command handler of the most recent frame.
    virtual bool ForwardCommand(luaTable* payload, luaTable* reply)
    {
        (void)payload;
        (void)reply;
        return false;
    }
};
