// A command that a live-results client (a browser or a screen) sent to a
// websocket command server, as the application handles it on the main
// thread: the server's thread queues the text on the application, which
// parses it, checks the peer and either lets the server's own handlers
// answer (the server whose port has bits 0 and 3 set) or hands it to the most
// recent frame, and writes the reply into the connection's output buffer.
#pragma once

#include <memory>

#include <wx/event.h>
#include <wx/string.h>

class advCircularBuffer;
class luaTable;

// A live-results command server as the application sees it.
class advLiveCommandServer
{
public:
    virtual ~advLiveCommandServer() = default;
    // The port it listens on; (port & 9) == 9 marks the server that answers
    // commands itself.
    virtual int GetPort() const = 0;
    // The server's own handling of a command of the connection.
    virtual bool Dispatch(luaTable& command, void* connection) = 0;
    // Asks the server to send what the connection's output buffer holds.
    virtual void WakeConnection(void* connection) = 0;
    // Whether the peer of the connection may send commands that change data
    // (a peer on this machine, or one that gave the shared token).
    virtual bool IsPeerTrusted(void* connection) const
    {
        (void)connection;
        return false;
    }
    // A line about a command of the connection (dropped, refused).
    virtual void ReportCommandLine(void* connection, const wxString& text, int type)
    {
        (void)connection;
        (void)text;
        (void)type;
    }
};

// A command text received by a live-results server, queued on the
// application by the server's own thread.
class advLiveCommandEvent : public wxEvent
{
public:
    explicit advLiveCommandEvent(wxEventType type = wxEVT_NULL);
    advLiveCommandEvent(const advLiveCommandEvent& other);
    advLiveCommandEvent& operator=(const advLiveCommandEvent&) = delete;
    wxEvent* Clone() const override { return new advLiveCommandEvent(*this); }

    wxString text;
    advLiveCommandServer* server = nullptr;
    void* connection = nullptr;
    advCircularBuffer* output = nullptr; // the connection's output buffer (main thread only)
    // Keeps the server and the connection alive until the event is handled,
    // even when the connection closes or the server stops meanwhile.
    std::shared_ptr<void> hold;
};

wxDECLARE_EVENT(advEVT_WEBSOCKET_COMMAND, advLiveCommandEvent);
