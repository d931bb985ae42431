// The client end of the socket message protocol (advSocketMessage.h): a TCP
// client socket of the window library that delivers its socket events to an
// owner event handler, reads on the main thread into a growable ring, cuts
// the stream into records and hands each to the handler of its "key" ("*"
// catches the keys without handler), and writes its status lines to a sink.
//
// Every client is entered in a process-wide registry (by identifier, under a
// lock) from its construction to its destruction.
#pragma once

#include <functional>
#include <map>
#include <memory>

#include <wx/event.h>
#include <wx/socket.h>
#include <wx/string.h>

#include "advSocketMessage.h"

class advCircularBuffer;
class advMessage;
class luaTable;

class advSocketClient;

// Sent to the owner, processed at once: at the end of the constructor and at
// the start of the destructor. Event object: the client; integer: its id.
wxDECLARE_EVENT(advEVT_SOCKET_CLIENT_CREATED, wxThreadEvent);
wxDECLARE_EVENT(advEVT_SOCKET_CLIENT_DESTROYED, wxThreadEvent);

class advSocketClient : public wxSocketClient
{
public:
    // Overrides of the connection, lost and input behaviour.
    using Callback = std::function<void(advSocketClient& client)>;
    // A record's handler; the record is freed after the call.
    using KeyHandler = std::function<void(luaTable& record, advSocketClient& client)>;

    // The initial size of the receive ring (it doubles when full).
    static constexpr long kRingCapacity = advSocketMessage::kRingCapacity;

    // Does not connect. The owner receives the socket events once Connect
    // binds them; the sink (null: the application's main sink) receives the
    // status lines; the target (null: the owner) is the object the handlers
    // belong to. Neither owner nor target is owned.
    advSocketClient(wxEvtHandler* owner, const wxString& hostName, int port, advMessage* message = nullptr,
                    void* target = nullptr);
    advSocketClient(const advSocketClient&) = delete;
    advSocketClient& operator=(const advSocketClient&) = delete;
    ~advSocketClient() override;

    using wxSocketClient::Connect;
    // Sets notification on or off, the notified events and the socket flags,
    // binds the events on the owner (when there is one) and connects to the
    // host (any address when empty). With wait false the result is false
    // while the connection is being made; the outcome arrives as a
    // connection or lost event.
    bool Connect(wxSocketFlags flags, bool notify, wxSocketEventFlags notifyFlags, bool wait);

    // "*" is the fallback key; the first handler added for a key stays.
    void AddKeyHandler(const wxString& key, KeyHandler handler);
    void SetOnConnection(Callback callback) { m_onConnection = std::move(callback); }
    void SetOnLost(Callback callback) { m_onLost = std::move(callback); }
    // `identity` names the override for FindByInputHandler.
    void SetOnInput(Callback callback, const void* identity = nullptr);

    // The handler bound on the owner for the client's socket events.
    void OnSocketEvent(wxSocketEvent& event);
    // Reads what the socket holds into the ring (created on the first read),
    // up to one byte past `limit` held bytes (advSocketMessage::ReadAvailable;
    // a ring made for a small limit starts small); null when another client
    // read is under way on this thread.
    advCircularBuffer* ReadToCircularBuffer(size_t limit = advSocketMessage::GetMaxPending());
    // The default input behaviour: read, then dispatch every complete
    // message in order. A message left unfinished past the maximum pending
    // bytes drops the connection with an error line (then the lost behaviour).
    void DispatchMessages();

    // The notified events, remembered (the window library does not tell
    // them): set through here, never through SetNotify.
    void SetNotifyFlags(wxSocketEventFlags flags);
    wxSocketEventFlags GetNotifyFlags() const { return m_notifyFlags; }

    int GetId() const { return m_id; }
    // The host given, else the host name of the local address, else that of
    // the peer, else empty (reported).
    wxString GetHostName() const;
    int GetPort() const { return m_port; }
    advCircularBuffer* GetCircularBuffer() const { return m_buffer.get(); }
    advMessage* GetMessage() const;
    wxString GetDescription() const;
    void* GetTarget() const { return m_target; }
    wxEvtHandler* GetOwner() const { return m_owner; }
    // The identity the input override was given (null without override).
    const void* GetInputIdentity() const { return m_inputIdentity; }
    // Unbinds the events from the owner and forgets it (an owner that goes
    // before its clients calls this).
    void DetachOwner();
    // The owner is being destroyed (its handler part is already gone):
    // stops the socket events and forgets it without unbinding.
    void ForgetOwner();

    // ---- Registry (every operation under the registry's lock) ----
    // Deletes every client without destroyed notifications; the count.
    static int DeleteAll();
    // Deletes every client of the target without notifications; the count.
    static int DeleteAllOf(const void* target);
    // The first client, by id, whose input override has that identity.
    static advSocketClient* FindByInputHandler(const void* identity);
    static advSocketClient* FindByTargetAndPort(const void* target, int port);
    static size_t GetCount();

private:
    // Runs an override on the client; false when there is none.
    bool RunOverride(const Callback& callback);
    // The input override, else DispatchMessages.
    void Input();
    void Dropped();

    int m_id;
    wxString m_hostName;
    int m_port;
    std::unique_ptr<advCircularBuffer> m_buffer;
    advMessage* m_message;
    void* m_target;
    wxEvtHandler* m_owner;
    wxEvtHandler* m_boundOwner = nullptr;
    Callback m_onConnection;
    Callback m_onLost;
    Callback m_onInput;
    const void* m_inputIdentity = nullptr;
    advSocketMessage::KeyHandlers<KeyHandler> m_handlers;
    // Input that arrived before the connection was reported, handled then.
    bool m_inputBeforeConnection = false;
    wxSocketEventFlags m_notifyFlags = 0;
    // Expires with the client: a handler may delete the client it runs for.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
