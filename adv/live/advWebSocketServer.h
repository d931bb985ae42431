// The websocket servers of the live results: screens and browsers connect to
// them to follow a race. Each server runs one libwebsockets context with one
// protocol on a thread of its own:
//
//   advWebSocketServerCommand     "lws_command"      one reply per command (text)
//   advWebSocketServerBroadcast   "lws_broadcast"    every message, in order (text)
//   advWebSocketServerFlow        "lws_flow"         the newest message at each wake-up (text)
//   advWebSocketServerFlowBinary  "lws_flow_binary"  the newest binary message at each wake-up
//
// The library is called only on the server's thread. Other threads hand it
// their messages through the server's queues and rings, under the server's
// lock, and wake it with lws_cancel_service; the thread then asks the library
// for write turns. A connection's queue holds at most kMaxQueuedBytes: a
// browser that stops reading is closed with a line rather than let the
// queue grow without end. Messages are kept as frames ready to write, shared
// by every connection that sends them.
//
// A server listens on the host it is given (an address of this machine; no
// IPv6) and records for each connection its peer address and whether the
// peer gave the shared token (query parameter "token" of the address it
// opened); a peer on this machine or with the token is trusted.
//
// A command arrives on the server's thread, whole once its last fragment has
// come, and is queued on the owner (the application) as
// advEVT_WEBSOCKET_COMMAND; the owner answers on the main thread through the
// connection's output buffer and WakeConnection, or through Dispatch and the
// server's handler table.
//
// Servers are kept in a process-wide registry from their creation until they
// are stopped (StopAll, StopSession) or their thread ends on its own (the
// context could not be made); an object leaves memory once nothing holds it
// any more, never on its own thread. A stopped server cannot start again.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <wx/event.h>
#include <wx/string.h>

#include "advCircularBuffer.h"
#include "advCircularBufferString.h"
#include "advLiveCommand.h"

struct lws;
struct lws_context;
class advMessage;
class luaTable;

// Queued on the owner when a server's thread ends, unless StopAll took its
// owner (integer: its id).
wxDECLARE_EVENT(advEVT_WEBSOCKET_SERVER_DESTROYED, wxThreadEvent);

// One message ready to write: room for the library's frame header, then the
// payload. Never changed once made, but for the header room, which the
// server's thread alone writes into.
class advWebSocketFrame
{
public:
    // The library's room before a payload (LWS_PRE).
    static constexpr size_t kHeaderRoom = 16;

    advWebSocketFrame(const void* data, size_t length);
    unsigned char* GetPayload() { return m_bytes.data() + kHeaderRoom; }
    size_t GetLength() const { return m_bytes.size() - kHeaderRoom; }

private:
    std::vector<unsigned char> m_bytes;
};
using advWebSocketFramePtr = std::shared_ptr<advWebSocketFrame>;

class advWebSocketServer;

// One open connection of a server.
class advWebSocketConnection
{
public:
    virtual ~advWebSocketConnection() = default;
    // The peer's address ("127.0.0.1"), empty when unknown.
    const wxString& GetPeerAddress() const { return m_peer; }
    bool IsLoopback() const { return m_loopback; }
    // Whether the peer opened the connection with the shared token.
    bool HasToken() const { return m_token; }

private:
    friend class advWebSocketServer;

    lws* m_wsi = nullptr;
    wxString m_peer;
    bool m_loopback = false;
    bool m_token = false;
    // Guarded by the server's lock:
    advRing<advWebSocketFramePtr> m_queue{25}; // frames waiting for a write turn
    size_t m_queued = 0;                       // their bytes
    bool m_closing = false;                    // to be closed at the next wake-up
    uint64_t m_flowSent = 0;                   // the last flow frame sent
};

// A connection of a command server.
class advWebSocketCommand : public advWebSocketConnection
{
public:
    // The reply being written, main thread only; WakeConnection sends it.
    advCircularBuffer& GetOutput() { return m_output; }

private:
    friend class advWebSocketServer;

    advCircularBuffer m_input{0x10000}; // the command arriving, server thread only
    advCircularBuffer m_output{0x10000};
};

class advWebSocketServer : public std::enable_shared_from_this<advWebSocketServer>
{
public:
    enum Kind
    {
        KIND_COMMAND,
        KIND_BROADCAST,
        KIND_FLOW,
        KIND_FLOW_BINARY
    };

    // Bits 0-2: the library's log levels (errors, warnings); bit 4: every
    // command received is written to the sink.
    static constexpr int kTraceFlags = 0x13;
    static constexpr int kTraceCommands = 0x10;
    // The per-thread buffer, the command server's receive buffer and each
    // slot of the binary flow ring.
    static constexpr size_t kBufferSize = 0x100000;
    // The most bytes a connection may have waiting (replies, broadcasts) or
    // arriving (an unfinished command) before it is closed.
    static constexpr size_t kMaxQueuedBytes = 0x1000000;

    struct Settings
    {
        int port = 0;
        wxEvtHandler* owner = nullptr; // receives commands and the destroyed notification
        advMessage* message = nullptr; // null: the application's main sink
        void* session = nullptr;       // the live session that made the server
        wxString host = "127.0.0.1";   // the address it listens on
        wxString token;                // the shared token (empty: none)
    };

    advWebSocketServer(const advWebSocketServer&) = delete;
    advWebSocketServer& operator=(const advWebSocketServer&) = delete;
    // Stops the thread and waits for it.
    virtual ~advWebSocketServer();

    // ---- Registry (each call holds the registry's lock) ----
    // Takes every server out, forgets their owners (no notification) and
    // stops them; the count.
    static int StopAll();
    // Takes the servers of the session out and stops them; the count.
    static int StopSession(const void* session);
    // The first running server of the session on the port, else null. The
    // pointer stays valid on the main thread until the server is stopped;
    // another thread keeps the shared form.
    static advWebSocketServer* FindBySessionAndPort(const void* session, int port);
    static std::shared_ptr<advWebSocketServer> FindSharedBySessionAndPort(const void* session, int port);
    // The servers of the session, by id (the registry's order).
    static std::vector<advWebSocketServer*> GetServersOf(const void* session);
    static bool IsRegistered(const advWebSocketServer* server);
    static size_t GetCount();
    // "4.1": the library's major and minor version.
    static wxString GetLibraryVersion();

    // ---- A server ----
    // Ends the event loop at its next round; the thread then ends.
    void Stop();
    // Waits for the thread of a stopped server to end (its port is free
    // then); at once on the server's own thread.
    void WaitStopped();
    bool IsStopping() const { return m_stopping.load(); }
    // Whether the library context was made (false before, and after a
    // failure or the end of the thread).
    bool IsListening() const { return m_listening.load(); }
    int GetNbClients() const;
    int GetId() const { return m_id; }
    int GetPort() const { return m_settings.port; }
    Kind GetKind() const { return m_kind; }
    void* GetSession() const { return m_settings.session; }
    // "command", "broadcast", "flow" or "flow_binary".
    wxString GetKindName() const;
    // Messages waiting in the flow ring and the ring's overflow count (0 for
    // the other kinds).
    int GetRingCount() const;
    int GetRingOverflow() const;

    // "[ERROR]" + text, an error line; "[USER]" + text, a plain line: to the
    // server's sink (the main sink without one), from any thread.
    void LogError(const wxString& text);
    void LogUser(const wxString& text);

protected:
    advWebSocketServer(Kind kind, const Settings& settings);
    // Enters the registry and starts the thread.
    static void Start(const std::shared_ptr<advWebSocketServer>& server);

    // Queues the frame for every open connection, or only for one (null:
    // every one), and wakes the thread; closes what passes the cap.
    void QueueFrame(const advWebSocketFramePtr& frame, advWebSocketConnection* only);
    // Wakes the thread (the library's cancel of its wait).
    void Wake();
    // The connection, when it is still open on this server (under the lock).
    bool IsOpen(const advWebSocketConnection* connection) const;
    // Adds to the flow ring and wakes the thread.
    void AddFlowFrame(advWebSocketFramePtr frame);
    void AddFlowBytes(const void* data, size_t length);

    mutable std::mutex m_lock;

private:
    struct Registry;
    static Registry& Servers();
    friend struct advWebSocketServerCallback;
    static void OnLibraryLog(int level, const char* line);

    void Entry();
    int HandleCallback(lws* wsi, int reason, void* in, size_t length);
    void Established(lws* wsi);
    void Closed(lws* wsi);
    int Receive(lws* wsi, const void* in, size_t length);
    int Writeable(lws* wsi);
    void WaitCancelled();
    // Wakes the thread for what was just queued (under the lock), once until
    // the thread has taken the queues: the frames queued meanwhile go with
    // that wake-up.
    void WakeForQueued();
    // A line posted to the main thread, reported there to the sink while the
    // server runs.
    void PostLine(const wxString& text, int type);

    const int m_id;
    const Kind m_kind;
    const Settings m_settings;
    std::atomic<wxEvtHandler*> m_owner;
    advMessage* m_message; // under m_lock
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_listening{false};
    std::thread m_thread;
    std::mutex m_joinLock;
    std::thread::id m_threadId;
    lws_context* m_context = nullptr;        // under m_lock: for waking from other threads
    bool m_wakeAsked = false;                // under m_lock: a wake-up for queued frames is on its way
    lws_context* m_serviceContext = nullptr; // the thread's own
    std::map<lws*, std::shared_ptr<advWebSocketConnection>> m_connections;
    // Flow kinds: the messages sent since the last wake-up and the frame
    // every connection gets next.
    advRing<advWebSocketFramePtr> m_ring{50};
    std::unique_ptr<advCircularBufferBinary> m_binaryRing;
    advWebSocketFramePtr m_flowFrame;
    uint64_t m_flowSequence = 0;

    friend class advWebSocketServerCommand;
};

class advWebSocketServerCommand : public advWebSocketServer, public advLiveCommandServer
{
public:
    // (session, request, server, connection) → whether it answered.
    using Handler = std::function<bool(void* session, luaTable& request, advWebSocketServerCommand& server,
                                       advWebSocketCommand& connection)>;

    static advWebSocketServerCommand* Create(const Settings& settings);

    // The first handler of a key stays; "*" serves the keys without one.
    void AddHandler(const wxString& key, Handler handler);
    // Writes the reply as compact JSON into the connection's output and
    // sends it; false when the connection is gone or the server stops.
    bool Reply(advWebSocketCommand& connection, luaTable& reply);
    // Sends the bytes as one text frame; false as above.
    bool ReplyText(advWebSocketCommand& connection, const std::string& utf8);

    // ---- advLiveCommandServer ----
    int GetPort() const override { return advWebSocketServer::GetPort(); }
    // The handler of the request's "key" (else "*"), called only while the
    // server runs and has a session.
    bool Dispatch(luaTable& request, void* connection) override;
    void WakeConnection(void* connection) override;
    bool IsPeerTrusted(void* connection) const override;
    void ReportCommandLine(void* connection, const wxString& text, int type) override;

private:
    explicit advWebSocketServerCommand(const Settings& settings);
    std::map<wxString, Handler> m_handlers; // main thread only
};

class advWebSocketServerBroadcast : public advWebSocketServer
{
public:
    static advWebSocketServerBroadcast* Create(const Settings& settings);
    // Every open connection gets the text; false for an empty text.
    bool Send(const std::string& utf8);
    bool Send(const wxString& text);

private:
    explicit advWebSocketServerBroadcast(const Settings& settings);
};

class advWebSocketServerFlow : public advWebSocketServer
{
public:
    static advWebSocketServerFlow* Create(const Settings& settings);
    // At the next wake-up every connection gets the newest text sent; false
    // for an empty text.
    bool Send(const std::string& utf8);
    bool Send(const wxString& text);

private:
    explicit advWebSocketServerFlow(const Settings& settings);
};

class advWebSocketServerFlowBinary : public advWebSocketServer
{
public:
    static advWebSocketServerFlowBinary* Create(const Settings& settings);
    // The same with bytes (copied into the preallocated ring); any thread;
    // false without data.
    bool Send(const void* data, size_t length);

private:
    explicit advWebSocketServerFlowBinary(const Settings& settings);
};
