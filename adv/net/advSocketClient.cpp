/*
 * Runs the client end of a message connection on the events of its owner. Connect binds
 * OnSocketEvent on the owner; an input event then goes through Input either to the override or to
 * DispatchMessages, which fills the ring, cuts it into records and calls the handler of each
 * record's key. Overrides and handlers may delete the client they run for, so code that goes on
 * after such a call first checks a weak pointer to m_alive. A process-wide registry holds the
 * clients from constructor to destructor and serves the static lookups and bulk deletions.
 */
#include "advSocketClient.h"

#include "advAppServices.h"
#include "advCircularBuffer.h"
#include "advHandleTokens.h"
#include "advMessage.h"
#include "advSocketMessage.h"
#include "advSocketRegistry.h"
#include "advTools.h"
#include "luaTable.h"
#include "luaTools.h"

wxDEFINE_EVENT(advEVT_SOCKET_CLIENT_CREATED, wxThreadEvent);
wxDEFINE_EVENT(advEVT_SOCKET_CLIENT_DESTROYED, wxThreadEvent);

namespace
{
advSocketRegistry<advSocketClient>& ClientRegistry()
{
    static advSocketRegistry<advSocketClient> clients;
    return clients;
}

// A client read under way on this thread (a nested event loop may ask again).
thread_local bool t_clientReading = false;

// Before a registry deletion: no destroyed notification.
void DetachClient(advSocketClient* client)
{
    // With the owner forgotten, SendClientLifeEvent in the destructor finds a null owner and
    // returns, which is what keeps a bulk deletion silent.
    client->DetachOwner();
}

// The event is processed before this returns, so the owner's handler can still use the client
// through the event object, even from the destructor.
void SendClientLifeEvent(wxEvtHandler* owner, wxEventType type, advSocketClient* client)
{
    if (!owner)
        return;
    wxThreadEvent event(type, client->GetId());
    event.SetEventObject(client);
    event.SetInt(client->GetId());
    owner->SafelyProcessEvent(event);
}

wxString AddressOf(const wxSocketBase& socket, bool peer)
{
    wxIPV4address address;
    if (!socket.IsOk() || !(peer ? socket.GetPeer(address) : socket.GetLocal(address)))
        return wxString();
    return address.IPAddress();
}

wxString HostNameOf(const wxSocketBase& socket, bool peer)
{
    wxIPV4address address;
    if (!socket.IsOk() || !(peer ? socket.GetPeer(address) : socket.GetLocal(address)))
        return wxString();
    return address.Hostname();
}
} // namespace

advSocketClient::advSocketClient(wxEvtHandler* owner, const wxString& hostName, int port, advMessage* message,
                                 void* target)
    : m_id(advTools::ReserveIds(1)), m_hostName(hostName), m_port(port), m_message(message), m_target(target),
      m_owner(owner)
{
    // Registered before the created event goes out, so that a handler of that event can already
    // find the client.
    ClientRegistry().Add(m_id, this);
    SendClientLifeEvent(m_owner, advEVT_SOCKET_CLIENT_CREATED, this);
}

advSocketClient::~advSocketClient()
{
    // Expires the weak pointers first: a dispatch loop or event handler further up the stack then
    // sees that the client is gone. The destroyed event follows while the owner is still known and
    // the client still registered; only after that are the owner and the socket let go.
    m_alive.reset();
    SendClientLifeEvent(m_owner, advEVT_SOCKET_CLIENT_DESTROYED, this);
    advHandleTokens::Retire(this);
    ClientRegistry().Remove(m_id, this);
    DetachOwner();
    Notify(false);
    Close();
}

bool advSocketClient::Connect(wxSocketFlags flags, bool notify, wxSocketEventFlags notifyFlags, bool wait)
{
    Notify(notify);
    SetNotifyFlags(notifyFlags);
    SetFlags(flags);
    if (m_owner)
    {
        SetEventHandler(*m_owner, m_id);
        // A second Connect with the same owner must not bind again, or each socket event would be
        // handled twice. The id in the binding keeps apart the clients that share an owner.
        if (m_boundOwner != m_owner)
        {
            if (m_boundOwner)
                m_boundOwner->Unbind(wxEVT_SOCKET, &advSocketClient::OnSocketEvent, this, m_id);
            m_owner->Bind(wxEVT_SOCKET, &advSocketClient::OnSocketEvent, this, m_id);
            m_boundOwner = m_owner;
        }
    }
    return wxSocketClient::Connect(advSocketMessage::HostAddress(m_hostName, m_port), wait);
}

void advSocketClient::SetNotifyFlags(wxSocketEventFlags flags)
{
    m_notifyFlags = flags;
    SetNotify(flags);
}

void advSocketClient::ForgetOwner()
{
    Notify(false);
    m_boundOwner = nullptr;
    m_owner = nullptr;
}

void advSocketClient::DetachOwner()
{
    if (m_boundOwner)
        m_boundOwner->Unbind(wxEVT_SOCKET, &advSocketClient::OnSocketEvent, this, m_id);
    m_boundOwner = nullptr;
    m_owner = nullptr;
}

void advSocketClient::AddKeyHandler(const wxString& key, KeyHandler handler)
{
    m_handlers.Add(key, std::move(handler)); // an existing key keeps its handler
}

void advSocketClient::SetOnInput(Callback callback, const void* identity)
{
    m_onInput = std::move(callback);
    // Removing the override also drops its identity, so a lookup no longer finds this client by
    // it.
    m_inputIdentity = m_onInput ? identity : nullptr;
}

// The result tells whether an override is set, not whether it ran: with neither target nor owner
// it is skipped, and the caller's default behaviour is skipped too.
bool advSocketClient::RunOverride(const Callback& callback)
{
    if (!callback)
        return false;
    if (m_target || m_owner)
        callback(*this);
    return true;
}

void advSocketClient::OnSocketEvent(wxSocketEvent& event)
{
    switch (event.GetSocketEvent())
    {
    case wxSOCKET_INPUT:
        // A peer that speaks first may be heard before the connection is
        // reported (both are ready in the same round of the event loop, and
        // input is told first). The window library refuses writes until it
        // has reported the connection, so an answer written now would be
        // lost: the input waits for the connection event, which follows.
        if (!IsConnected())
        {
            m_inputBeforeConnection = true;
            break;
        }
        Input();
        break;
    case wxSOCKET_CONNECTION:
    {
        const std::weak_ptr<bool> alive = m_alive;
        if (!RunOverride(m_onConnection))
            advMessage::Report(GetMessage(), "Socket Client " + GetDescription() + " : Connection OK",
                               advMESSAGE_SUCCESS);
        // The window library tells of no further input until this is read.
        if (!alive.expired() && m_inputBeforeConnection)
        {
            // Cleared before the call, since Input may delete the client and no member may be
            // touched afterwards.
            m_inputBeforeConnection = false;
            Input();
        }
        break;
    }
    case wxSOCKET_LOST:
        m_inputBeforeConnection = false;
        if (!RunOverride(m_onLost))
            advMessage::Report(GetMessage(), "Socket Client " + GetDescription() + " : Connection Lost",
                               advMESSAGE_ERROR);
        break;
    default:
        break;
    }
}

void advSocketClient::Input()
{
    if (!RunOverride(m_onInput))
        DispatchMessages();
}

advCircularBuffer* advSocketClient::ReadToCircularBuffer(size_t limit)
{
    // The flag is shared by all clients of the thread, so a read of another client is refused as
    // well; callers must expect null.
    if (!advTools::Assert(!t_clientReading))
        return nullptr;
    t_clientReading = true;
    if (!m_buffer)
        m_buffer = std::make_unique<advCircularBuffer>(advSocketMessage::RingCapacityFor(limit));
    // Input events are off during the read so that a nested event loop does not start another one;
    // a loss is still reported. Afterwards input and lost are notified, whatever flags Connect was
    // given.
    SetNotifyFlags(wxSOCKET_LOST_FLAG);
    advSocketMessage::ReadAvailable(*this, *m_buffer, limit);
    SetNotifyFlags(wxSOCKET_INPUT_FLAG | wxSOCKET_LOST_FLAG);
    t_clientReading = false;
    return m_buffer.get();
}

void advSocketClient::DispatchMessages()
{
    if (!m_target && !m_owner)
        return;
    advCircularBuffer* ring = ReadToCircularBuffer();
    if (!ring)
        return;
    const std::weak_ptr<bool> alive = m_alive;
    const auto result = advSocketMessage::CutMessages(
        *ring, GetMessage(), [this] { return "Socket Client " + GetDescription(); },
        [this, &alive](luaTable& record, const std::string&) {
            // A local copy, because the handler may delete the client and m_handlers with it while
            // it is still running.
            const KeyHandler handler = m_handlers.Find(record);
            if (!handler)
                return true;
            handler(record, *this);
            // False stops the cutting: the ring belongs to the client and has gone with it.
            return !alive.expired();
        });
    if (result == advSocketMessage::CutResult::Overflow)
        Dropped();
}

void advSocketClient::Dropped()
{
    // Taken before the close, while the socket can still tell its addresses.
    const wxString description = GetDescription();
    advMessage::Report(GetMessage(), advSocketMessage::OverflowLine("Socket Client " + description), advMESSAGE_ERROR);
    // Otherwise the unfinished message would be joined to the first bytes of a later connection.
    m_buffer->Clear();
    Notify(false);
    Close();
    // Notification is off by now, so the lost behaviour is run directly. It comes last because the
    // override may delete the client.
    if (!RunOverride(m_onLost))
        advMessage::Report(GetMessage(), "Socket Client " + description + " : Connection Lost", advMESSAGE_ERROR);
}

wxString advSocketClient::GetHostName() const
{
    if (!m_hostName.empty())
        return m_hostName;
    wxString name = HostNameOf(*this, false);
    if (name.empty())
        name = HostNameOf(*this, true);
    advTools::Assert(!name.empty());
    return name;
}

advMessage* advSocketClient::GetMessage() const
{
    return m_message ? m_message : advAppServices::MessageMain();
}

// With port 9000, peer P, local address L and host name H, all different, the text is "[P:9000
// local=L hostname=H]"; when both ends have the same address it is "[P:9000]". Without a
// connection both addresses are empty and count as equal, which leaves "[:9000]".
wxString advSocketClient::GetDescription() const
{
    const wxString peer = AddressOf(*this, true);
    const wxString local = AddressOf(*this, false);
    wxString text = wxString::Format("[%s:%d", peer, m_port);
    if (!local.empty() && local != peer)
        text += " local=" + local;
    if (!m_hostName.empty() && m_hostName != peer && peer != local)
        text += " hostname=" + GetHostName();
    return text + "]";
}

// ================================================================ registry

int advSocketClient::DeleteAll()
{
    return ClientRegistry().DeleteWhere([](advSocketClient*) { return true; }, &DetachClient);
}

int advSocketClient::DeleteAllOf(const void* target)
{
    return ClientRegistry().DeleteWhere([target](advSocketClient* client) { return client->m_target == target; },
                                        &DetachClient);
}

advSocketClient* advSocketClient::FindByInputHandler(const void* identity)
{
    // Clients without an input override carry a null identity, so a null search must not reach the
    // registry, where it could match one of them.
    return identity ? ClientRegistry().FindByInputHandler(identity) : nullptr;
}

advSocketClient* advSocketClient::FindByTargetAndPort(const void* target, int port)
{
    return ClientRegistry().FindByTargetAndPort(target, port);
}

size_t advSocketClient::GetCount()
{
    return ClientRegistry().Count();
}
