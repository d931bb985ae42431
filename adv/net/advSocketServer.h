// The listening end of the socket message protocol (advSocketMessage.h): a
// TCP server socket of the window library that accepts connections, keeps one
// record per accepted connection, reads and dispatches each connection's
// records by "key" as the client end does, writes to one or all of its
// connections, and reports openings, connections and losses to a sink.
//
// With a binary message callback, every accepted connection is read instead
// by a thread of its own, in the window library's message framing; that
// connection then has no socket events: its end is noticed by its thread,
// which hands it to the main thread.
//
// Every server is entered in a process-wide registry from its construction to
// its destruction.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <wx/event.h>
#include <wx/socket.h>
#include <wx/string.h>
#include <wx/thread.h>

#include "advSocketMessage.h"

class advCircularBuffer;
class advMessage;
class advSocketServer;
class luaTable;

// Sent to the owner, processed at once: at the end of a successful
// construction and at the start of the destructor. Event object: the server;
// integer: its id.
wxDECLARE_EVENT(advEVT_SOCKET_SERVER_CREATED, wxThreadEvent);
wxDECLARE_EVENT(advEVT_SOCKET_SERVER_DESTROYED, wxThreadEvent);

// The reader of framed binary messages of one connection, on its own thread.
class advThreadSocketServer : public wxThread
{
public:
    static constexpr size_t kInitialSize = 0x100000;
    static constexpr size_t kMaximumSize = 0x500000;

    advThreadSocketServer(advSocketServer* server, wxSocketBase* socket, long serial);

    // Asks the thread to end (it ends within a short poll interval, or when
    // the message it is reading is complete or times out).
    void Stop() { m_stop.store(true, std::memory_order_release); }
    // The size of its buffer now (1 MiB, doubling up to 5 MiB).
    size_t GetBufferSize() const { return m_bufferSize.load(std::memory_order_relaxed); }
    // True once asked to stop or when its socket is no longer usable.
    bool TestDestroy();

protected:
    ExitCode Entry() override;

private:
    advSocketServer* m_server;
    wxSocketBase* m_socket;
    long m_serial;
    size_t m_maxSize = 0;
    std::atomic<size_t> m_bufferSize{kInitialSize};
    std::atomic<bool> m_stop{false};
};

// One accepted connection, owned by its server.
class advSocketServerClient : public wxObject
{
public:
    advSocketServerClient(wxSocketBase* socket, long serial);
    advSocketServerClient(const advSocketServerClient&) = delete;
    advSocketServerClient& operator=(const advSocketServerClient&) = delete;
    // Closes and deletes a socket still attached; ends a thread still running.
    ~advSocketServerClient() override;

    wxSocketBase* GetSocket() const { return m_socket; }
    // The receive ring, created when asked and missing (1 MiB unless told;
    // it doubles when full).
    advCircularBuffer* GetBuffer(bool create, long capacity = advSocketMessage::kRingCapacity);
    advThreadSocketServer* GetThread() const { return m_thread; }
    long GetSerial() const { return m_serial; }
    // Deletes the ring, closes the socket when asked, and detaches it: the
    // caller then owns the socket.
    wxSocketBase* Release(bool close);

private:
    friend class advSocketServer;
    void EndThread();

    wxSocketBase* m_socket;
    long m_serial;
    std::unique_ptr<advCircularBuffer> m_buffer;
    advThreadSocketServer* m_thread = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

class advSocketServer : public wxSocketServer
{
public:
    using Callback = std::function<void(advSocketServer& server, wxSocketBase* socket)>;
    using KeyHandler = std::function<void(luaTable& record, advSocketServer& server, wxSocketBase* socket)>;
    // Called on the connection's reader thread.
    using MessageHandler = std::function<void(const void* data, size_t length, advSocketServer& server,
                                              wxSocketBase* socket)>;

    static constexpr long kRingCapacity = advSocketMessage::kRingCapacity;

    // Listens on the address with the flags; without an owner the server
    // gets no socket events. The sink (null: the application's main sink)
    // receives the status lines; the target (null: the owner) is the object
    // the handlers belong to.
    advSocketServer(wxEvtHandler* owner, const wxIPV4address& address, wxSocketFlags flags, const wxString& name,
                    advMessage* message = nullptr, void* target = nullptr);
    advSocketServer(const advSocketServer&) = delete;
    advSocketServer& operator=(const advSocketServer&) = delete;
    // Ends the reader threads, then closes every connection and the listener.
    ~advSocketServer() override;

    void AddKeyHandler(const wxString& key, KeyHandler handler);
    // The callback decides whether to AddClient the accepted socket (or null).
    void SetOnConnection(Callback callback) { m_onConnection = std::move(callback); }
    // `identity` names the override for FindByInputHandler.
    void SetOnInput(Callback callback, const void* identity = nullptr);
    void SetOnMessage(MessageHandler handler) { m_onMessage = std::move(handler); }
    // Told on the main thread when a connection gets its record, and when a
    // record is removed (before its socket is closed): what a user keeps per
    // connection must not pass to a later connection with the same address.
    void SetOnClientAdded(Callback callback) { m_onClientAdded = std::move(callback); }
    void SetOnClientRemoved(Callback callback) { m_onClientRemoved = std::move(callback); }
    // The most bytes a connection may hold of an unfinished message before it
    // is dropped; 0 (the default): the process-wide maximum.
    void SetMessageLimit(size_t bytes) { m_messageLimit = bytes; }
    size_t GetMessageLimit() const;

    void OnSocketEvent(wxSocketEvent& event);

    // Makes the owner the socket's event handler (input and lost) and keeps a
    // record of it; null for a null socket.
    advSocketServerClient* AddClient(wxSocketBase* socket);
    // False (error line) when the socket is no client. A connection with a
    // reader thread is only asked to stop: its thread removes it when it ends.
    bool RemoveClient(wxSocketBase* socket, bool close = true, bool report = true);
    void RemoveAllClients();

    int GetNbClients() const;
    wxSocketBase* GetClient(int index) const;
    advSocketServerClient* GetClientRecord(int index) const;
    advSocketServerClient* FindClientRecord(const wxSocketBase* socket) const;
    advCircularBuffer* GetCircularBuffer(wxSocketBase* socket);

    // Reads what the connection holds into its ring, up to one byte past
    // `limit` held bytes (advSocketMessage::ReadAvailable); a ring made for a
    // small limit starts small.
    advCircularBuffer* ReadToCircularBuffer(wxSocketBase* socket, size_t limit = advSocketMessage::GetMaxPending());
    void DispatchMessages(wxSocketBase* socket);

    // ---- Writing to every connection, in order, unchecked ----
    void WriteByte(unsigned char byte);
    void WriteString(const wxString& text, bool utf8);
    // The bytes to every connection but `except` (null: to all).
    void BroadcastBytes(const void* data, size_t size, const wxSocketBase* except = nullptr);
    void BroadcastText(const wxString& text, bool utf8, unsigned char terminator);
    // To the first connection only; nothing without one.
    void SendTable(luaTable& record, bool formatted);
    // Relays the bytes the source sends to every other connection.
    void ReadAndBroadcast(wxSocketBase* source);

    int GetId() const { return m_id; }
    const wxString& GetName() const { return m_name; }
    const wxString& GetHostName() const { return m_hostName; }
    int GetPort() const { return m_port; }
    wxString GetIPAddress() const;
    advMessage* GetMessage() const;
    void* GetTarget() const { return m_target; }
    // The identity the input override was given (null without override).
    const void* GetInputIdentity() const { return m_inputIdentity; }
    // Unbinds the events from the owner and forgets it.
    void DetachOwner();
    // The owner is being destroyed (its handler part is already gone):
    // stops the socket events and forgets it without unbinding.
    void ForgetOwner();
    // name + "[" + IP address + ":" + port (+ " - " + host name) + "]"
    wxString GetDescription() const;

    // ---- Registry ----
    static int DeleteAll();
    static int DeleteAllOf(const void* target);
    static advSocketServer* FindByInputHandler(const void* identity);
    static advSocketServer* FindByName(const wxString& name);
    static advSocketServer* FindByTargetAndPort(const void* target, int port);
    // Calls the function for every server, by id (under the registry's lock).
    static void ForEach(const std::function<void(advSocketServer*)>& function);

private:
    friend class advThreadSocketServer;

    void Accepted();
    // A record of the socket; `events` false for a connection read by a thread.
    advSocketServerClient* AddRecord(wxSocketBase* socket, bool events);
    void ReportLine(const wxString& text, int type) const;
    wxString ConnectionDescription(const wxSocketBase* socket) const;
    // Run on the main thread when a reader thread has ended.
    void ThreadEnded(long serial);
    advSocketServerClient* FindBySerial(long serial) const;
    void Dropped(wxSocketBase* socket);

    int m_id;
    wxString m_hostName;
    int m_port = 0;
    wxString m_localAddress;
    wxString m_name;
    advMessage* m_message;
    void* m_target;
    wxEvtHandler* m_owner;
    wxEvtHandler* m_boundOwner = nullptr;
    // Takes the ends of the reader threads to the main thread.
    wxEvtHandler m_mainThread;
    mutable std::recursive_mutex m_clientsLock;
    std::vector<advSocketServerClient*> m_clients;
    long m_lastSerial = 0;
    Callback m_onConnection;
    Callback m_onInput;
    const void* m_inputIdentity = nullptr;
    MessageHandler m_onMessage;
    Callback m_onClientAdded;
    Callback m_onClientRemoved;
    advSocketMessage::KeyHandlers<KeyHandler> m_handlers;
    size_t m_messageLimit = 0;
};
