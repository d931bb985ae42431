/*
 * Listens on a port and keeps a record for each connection it manages, with a serial, a receive
 * ring made on demand and, in threaded mode, a reader thread. Without a message callback, socket
 * events arrive through the owner and lead to the input callback or to DispatchMessages, which
 * fills the ring, cuts it and calls a handler by key. With one, each accepted socket is read frame
 * by frame on its own thread, whose end is passed back to the main thread by serial. A recursive
 * lock guards the record list; threads are joined outside it.
 */
#include "advSocketServer.h"

#include <cstdint>

#include "advAppServices.h"
#include "advCharset.h"
#include "advCircularBuffer.h"
#include "advHandleTokens.h"
#include "advMessage.h"
#include "advSocketMessage.h"
#include "advSocketRegistry.h"
#include "advTools.h"
#include "luaTable.h"
#include "luaTools.h"

wxDEFINE_EVENT(advEVT_SOCKET_SERVER_CREATED, wxThreadEvent);
wxDEFINE_EVENT(advEVT_SOCKET_SERVER_DESTROYED, wxThreadEvent);

namespace
{
advSocketRegistry<advSocketServer>& ServerRegistry()
{
    // Built on the first call, so a server created during static initialisation already finds its
    // registry.
    static advSocketRegistry<advSocketServer> servers;
    return servers;
}

// A server read under way on this thread (separate from the clients' one).
thread_local bool t_serverReading = false;

// Longest wait of an idle reader thread before it looks at its stop conditions again, and so
// roughly the delay that joining it can add.
constexpr long kPollMs = 50;
constexpr size_t kServerBlock = 4096;

// Before a registry deletion: no destroyed notification.
void DetachServer(advSocketServer* server)
{
    // This leaves m_owner null, which is what SendServerLifeEvent tests when the destructor runs.
    server->DetachOwner();
}

void SendServerLifeEvent(wxEvtHandler* owner, wxEventType type, advSocketServer* server)
{
    if (!owner)
        return;
    wxThreadEvent event(type, server->GetId());
    event.SetEventObject(server);
    event.SetInt(server->GetId());
    // Handled at once rather than queued, so the server pointer in the event is still valid for
    // the handler even when the destructor sends it.
    owner->SafelyProcessEvent(event);
}

// The record serial an accepted socket carries in its events' client data:
// an event still queued for a connection removed since is recognised by it
// without touching the socket.
long SerialOf(const wxSocketEvent& event)
{
    // The pointer is only a carrier for the number and is never followed. A socket without client
    // data gives 0, which OnSocketEvent does not look up.
    return static_cast<long>(reinterpret_cast<intptr_t>(event.GetClientData()));
}

void FreeSocket(wxSocketBase* socket)
{
    advHandleTokens::Retire(socket); // scripts' handles on it find nothing from now on
    // Notification goes off before the close, so that closing raises no new event for a socket on
    // its way out.
    socket->Notify(false);
    socket->Close();
    // Deleted by the window library once no event of it can be pending.
    socket->Destroy();
}
} // namespace

// ================================================================ reader thread

advThreadSocketServer::advThreadSocketServer(advSocketServer* server, wxSocketBase* socket, long serial)
    : wxThread(wxTHREAD_JOINABLE), m_server(server), m_socket(socket), m_serial(serial)
{
}

bool advThreadSocketServer::TestDestroy()
{
    return m_stop.load(std::memory_order_acquire) || !m_socket->IsOk() || wxThread::TestDestroy();
}

// Each round is a short poll, one whole frame, then the callback. The deadline is set only once
// something is readable: a silent connection may stay open, while a frame that has begun must
// finish in time.
wxThread::ExitCode advThreadSocketServer::Entry()
{
    std::vector<char> buffer(kInitialSize);
    m_bufferSize.store(buffer.size(), std::memory_order_relaxed);
    m_maxSize = kMaximumSize;
    while (!TestDestroy())
    {
        if (!advSocketMessage::WaitReadable(*m_socket, kPollMs))
            continue;
        size_t length = 0, stored = 0;
        const auto deadline =
            advSocketMessage::Clock::now() + std::chrono::milliseconds(advSocketMessage::GetBodyTimeLimitMs());
        // Passing m_stop lets a stop request break off a half-received frame instead of waiting
        // for the body time limit.
        if (!advSocketMessage::ReadFrame(*m_socket, buffer.data(), buffer.size(), length, stored, deadline, &m_stop))
            break; // the end of the connection, a malformed frame, or a body that did not come in time
        // An empty frame is consumed without reaching the callback.
        if (stored == 0)
            continue;
        // A full buffer suggests that the frame was longer, so it doubles for the following ones,
        // up to m_maxSize. With a 1000-byte buffer and a 1500-byte frame, this frame is handed on
        // as its first 1000 bytes and the next one has room for 2000. The resize keeps the stored
        // bytes but may move them, so data() is taken afterwards.
        if (stored == buffer.size() && buffer.size() < m_maxSize)
        {
            buffer.resize(std::min(buffer.size() * 2, m_maxSize));
            m_bufferSize.store(buffer.size(), std::memory_order_relaxed);
        }
        // The callback runs on this reader thread and must synchronise whatever it shares with
        // others. The bytes are valid only during the call, since the next frame overwrites the
        // buffer.
        if (m_server->m_onMessage)
            m_server->m_onMessage(buffer.data(), stored, *m_server, m_socket);
    }
    std::vector<char>().swap(buffer);
    // Copied to locals because ThreadEnded deletes this thread object while the queued function is
    // still running; capturing this would leave it with a dead pointer.
    advSocketServer* server = m_server;
    const long serial = m_serial;
    // The call is queued, not made here: ThreadEnded waits for this thread to finish, which it
    // could never do from inside it.
    server->m_mainThread.CallAfter([server, serial] { server->ThreadEnded(serial); });
    return nullptr;
}

// ================================================================ connection record

advSocketServerClient::advSocketServerClient(wxSocketBase* socket, long serial) : m_socket(socket), m_serial(serial)
{
}

advSocketServerClient::~advSocketServerClient()
{
    // The thread must have ended before its socket is freed, as it may be reading from it.
    EndThread();
    if (m_socket)
        FreeSocket(m_socket);
}

advCircularBuffer* advSocketServerClient::GetBuffer(bool create, long capacity)
{
    // The capacity counts only when the ring is made; later calls return the existing ring
    // whatever they ask for. Without create the result may be null.
    if (!m_buffer && create)
        m_buffer = std::make_unique<advCircularBuffer>(capacity);
    return m_buffer.get();
}

// Gives the socket up to the caller. Resetting m_alive expires the weak pointer held by
// DispatchMessages, which is how a cut in progress learns that its ring is gone. With m_socket
// null, the destructor leaves the socket alone.
wxSocketBase* advSocketServerClient::Release(bool close)
{
    m_alive.reset();
    m_buffer.reset();
    wxSocketBase* socket = m_socket;
    if (socket && close)
        socket->Close();
    m_socket = nullptr;
    return socket;
}

// A joinable thread does not delete itself, so it is stopped, joined and then deleted. Don't call
// this from the reader thread or while holding m_clientsLock: a callback still running there may
// need that lock. Clearing the pointer makes a second call do nothing, which matters because both
// ThreadEnded and the destructor may call it.
void advSocketServerClient::EndThread()
{
    if (!m_thread)
        return;
    m_thread->Stop();
    m_thread->Wait();
    delete m_thread;
    m_thread = nullptr;
}

// ================================================================ server

advSocketServer::advSocketServer(wxEvtHandler* owner, const wxIPV4address& address, wxSocketFlags flags,
                                 const wxString& name, advMessage* message, void* target)
    : wxSocketServer(address, flags), m_id(advTools::ReserveIds(1)), m_hostName(address.Hostname()),
      m_port(address.Service()), m_name(name), m_message(message), m_target(target), m_owner(owner)
{
    // Entered before the check below, so a server that failed to listen can still be found and
    // deleted through the registry.
    ServerRegistry().Add(m_id, this);
    if (!IsOk())
    {
        ReportLine(GetDescription() + " Could not listen at the specified port !", advMESSAGE_ERROR);
        return;
    }
    // The address it listens at stays what it is bound to: read once.
    wxIPV4address local;
    if (GetLocal(local))
    {
        m_localAddress = local.IPAddress();
        if (m_port == 0)
            m_port = local.Service(); // a port chosen by the system
    }
    if (m_owner)
    {
        SetEventHandler(*m_owner, m_id);
        SetNotify(wxSOCKET_INPUT_FLAG | wxSOCKET_CONNECTION_FLAG | wxSOCKET_LOST_FLAG);
        Notify(true);
        // AddRecord gives client sockets the same owner and identifier, so this single binding
        // serves the listening socket and its clients alike.
        m_owner->Bind(wxEVT_SOCKET, &advSocketServer::OnSocketEvent, this, m_id);
        m_boundOwner = m_owner;
        SendServerLifeEvent(m_owner, advEVT_SOCKET_SERVER_CREATED, this);
    }
    ReportLine(GetDescription() + " Open Ok ....", advMESSAGE_SUCCESS);
}

// The order matters. The event goes out first, while the object is still whole; then handles,
// registry and owner let go of it, so that no new call comes in. Clients are removed after that,
// which joins their threads while the members they use still exist. The client-removed callback
// can still be called at that stage.
advSocketServer::~advSocketServer()
{
    SendServerLifeEvent(m_owner, advEVT_SOCKET_SERVER_DESTROYED, this);
    advHandleTokens::Retire(this);
    ServerRegistry().Remove(m_id, this);
    DetachOwner();
    RemoveAllClients();
    Notify(false);
    Close();
}

// Unlike DetachOwner, this makes no call on the owner, so it also suits an owner that can no
// longer be called.
void advSocketServer::ForgetOwner()
{
    Notify(false);
    m_boundOwner = nullptr;
    m_owner = nullptr;
}

// May run twice: a registry deletion calls it before the destructor does, and the second time
// there is nothing to unbind.
void advSocketServer::DetachOwner()
{
    if (m_boundOwner)
        m_boundOwner->Unbind(wxEVT_SOCKET, &advSocketServer::OnSocketEvent, this, m_id);
    m_boundOwner = nullptr;
    m_owner = nullptr;
}

void advSocketServer::AddKeyHandler(const wxString& key, KeyHandler handler)
{
    m_handlers.Add(key, std::move(handler));
}

void advSocketServer::SetOnInput(Callback callback, const void* identity)
{
    m_onInput = std::move(callback);
    // The identity is dropped along with an empty callback, so that FindByInputHandler does not
    // match a handler that is no longer set. The test must follow the move above.
    m_inputIdentity = m_onInput ? identity : nullptr;
}

void advSocketServer::ReportLine(const wxString& text, int type) const
{
    advMessage::Report(GetMessage(), text, type);
}

void advSocketServer::OnSocketEvent(wxSocketEvent& event)
{
    wxSocketBase* socket = event.GetSocket();
    // Events of the listening socket itself carry no record, hence 0. If client 7 was removed
    // while its input event was queued, the lookup of 7 fails and the event is dropped with its
    // socket pointer never followed.
    const long serial = socket == this ? 0 : SerialOf(event);
    // An event queued for a connection removed since: its socket may be gone.
    if (serial > 0 && !FindBySerial(serial))
        return;
    switch (event.GetSocketEvent())
    {
    case wxSOCKET_INPUT:
        // An input callback replaces the key handlers entirely: the ring is not filled here, and
        // reading is left to the callback.
        if (m_onInput)
        {
            if (m_target || m_owner)
                m_onInput(*this, socket);
        }
        else
            DispatchMessages(socket);
        break;
    case wxSOCKET_CONNECTION:
        Accepted();
        break;
    case wxSOCKET_LOST:
        RemoveClient(socket, true, true);
        break;
    default:
        break;
    }
}

void advSocketServer::Accepted()
{
    // A connection callback takes over the whole accept: no record is made here, and it can call
    // AddClient to have the socket managed.
    if (m_onConnection)
    {
        wxSocketBase* socket = Accept(false);
        if (m_target || m_owner)
            m_onConnection(*this, socket);
        return;
    }
    wxSocketBase* socket = nullptr;
    if (m_onMessage)
    {
        // Blocking mode from the start: such a socket is never registered
        // with the event loop, so that its thread alone touches it.
        socket = new wxSocketBase(wxSOCKET_BLOCK, wxSOCKET_BASE);
        if (!AcceptWith(*socket, false))
        {
            socket->Destroy();
            socket = nullptr;
        }
    }
    else
        socket = Accept(false);
    if (!socket)
        return;
    // A socket with a reader thread gets no events, otherwise the event loop and the thread would
    // compete for the same bytes.
    advSocketServerClient* record = AddRecord(socket, !m_onMessage);
    wxIPV4address peer;
    if (socket->GetPeer(peer))
        ReportLine(GetDescription() + " : Add Connection " + peer.IPAddress(), advMESSAGE_SUCCESS);
    else
        ReportLine(GetDescription() + " : Add Connection", advMESSAGE_SUCCESS);
    if (m_onClientAdded)
        m_onClientAdded(*this, socket);
    // The client-added callback may have removed this connection, so the record is looked up again
    // before use. Starting the thread only now also means that no message is delivered before that
    // callback has returned.
    if (m_onMessage && FindClientRecord(socket) == record)
    {
        record->m_thread = new advThreadSocketServer(this, socket, record->GetSerial());
        // If the thread does not start, m_thread must be null before RemoveClient is called;
        // otherwise it would merely request a stop and wait for an ending that never comes.
        if (record->m_thread->Run() != wxTHREAD_NO_ERROR)
        {
            delete record->m_thread;
            record->m_thread = nullptr;
            RemoveClient(socket, true, true);
        }
    }
}

// Manages a socket obtained elsewhere, through events and without a reader thread. A null socket
// gives null and no callback.
advSocketServerClient* advSocketServer::AddClient(wxSocketBase* socket)
{
    advSocketServerClient* record = AddRecord(socket, true);
    if (record && m_onClientAdded)
        m_onClientAdded(*this, socket);
    return record;
}

advSocketServerClient* advSocketServer::AddRecord(wxSocketBase* socket, bool events)
{
    if (!socket)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(m_clientsLock);
    // Serials only go up and are not handed out again after a removal. A new socket at the address
    // of an old one is therefore not mistaken for it.
    const long serial = ++m_lastSerial;
    socket->SetClientData(reinterpret_cast<void*>(static_cast<intptr_t>(serial)));
    if (events && m_owner)
    {
        socket->SetEventHandler(*m_owner, m_id);
        socket->SetNotify(wxSOCKET_INPUT_FLAG | wxSOCKET_LOST_FLAG);
        socket->Notify(true);
    }
    auto* record = new advSocketServerClient(socket, serial);
    m_clients.push_back(record);
    return record;
}

// Asks the socket for its peer, so it has to be called while the connection still exists; once the
// peer is unknown the shorter text is used.
wxString advSocketServer::ConnectionDescription(const wxSocketBase* socket) const
{
    wxIPV4address peer;
    if (socket && socket->IsOk() && socket->GetPeer(peer))
        return GetDescription() +
               wxString::Format(" : Connection Lost : client Remove from %s:%u accepted", peer.IPAddress(),
                                static_cast<unsigned>(peer.Service()));
    return GetDescription() + " :  Connection Lost";
}

// With a reader thread this takes two passes: the first only asks the thread to stop and returns
// true with the record still listed; the second comes from ThreadEnded, once the thread is joined.
// In the full pass, the record leaves the list under the lock, while reports and callbacks run
// outside it, so a callback already sees the reduced list.
bool advSocketServer::RemoveClient(wxSocketBase* socket, bool close, bool report)
{
    advSocketServerClient* record = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(m_clientsLock);
        auto it = std::find_if(m_clients.begin(), m_clients.end(),
                               [socket](advSocketServerClient* r) { return socket && r->GetSocket() == socket; });
        if (it != m_clients.end())
        {
            record = *it;
            if (record->m_thread)
            {
                record->m_thread->Stop(); // its thread removes it when it has ended
                return true;
            }
            m_clients.erase(it);
        }
    }
    if (!record)
    {
        ReportLine(m_name + " : Connection Lost : socket unknown !", advMESSAGE_ERROR);
        return false;
    }
    if (report)
        ReportLine(ConnectionDescription(socket), advMESSAGE_SUCCESS);
    if (m_onClientRemoved)
        m_onClientRemoved(*this, socket);
    // Takes the socket out of the record first, so that deleting the record does not free it;
    // close then decides its fate.
    record->Release(false);
    delete record;
    if (close)
        FreeSocket(socket);
    else
        socket->Notify(false); // the caller owns it now
    return true;
}

void advSocketServer::RemoveAllClients()
{
    std::vector<advSocketServerClient*> records;
    {
        std::lock_guard<std::recursive_mutex> lock(m_clientsLock);
        // Emptying the list first means that callbacks see no clients left, and that a ThreadEnded
        // call still queued finds no serial to act on.
        records.swap(m_clients);
    }
    // Outside the lock: a reader thread being ended may still call the server.
    for (advSocketServerClient* record : records)
    {
        record->EndThread();
        if (m_onClientRemoved)
            m_onClientRemoved(*this, record->GetSocket());
        delete record;
    }
}

// Joining comes first because it clears m_thread; with the pointer still set, RemoveClient would
// stop at its first pass again. The record is absent when RemoveAllClients got there before.
void advSocketServer::ThreadEnded(long serial)
{
    advSocketServerClient* record = FindBySerial(serial);
    if (!record)
        return;
    record->EndThread();
    RemoveClient(record->GetSocket(), true, true);
}

advSocketServerClient* advSocketServer::FindBySerial(long serial) const
{
    // The lock covers the search only; the returned record stays valid just until someone removes
    // it.
    std::lock_guard<std::recursive_mutex> lock(m_clientsLock);
    for (advSocketServerClient* record : m_clients)
        if (record->GetSerial() == serial)
            return record;
    return nullptr;
}

int advSocketServer::GetNbClients() const
{
    std::lock_guard<std::recursive_mutex> lock(m_clientsLock);
    return static_cast<int>(m_clients.size());
}

// A negative or too large index gives null. Positions shift on removal: when client 0 goes, the
// former client 1 becomes 0.
advSocketServerClient* advSocketServer::GetClientRecord(int index) const
{
    std::lock_guard<std::recursive_mutex> lock(m_clientsLock);
    return index >= 0 && static_cast<size_t>(index) < m_clients.size() ? m_clients[static_cast<size_t>(index)]
                                                                        : nullptr;
}

wxSocketBase* advSocketServer::GetClient(int index) const
{
    advSocketServerClient* record = GetClientRecord(index);
    return record ? record->GetSocket() : nullptr;
}

advSocketServerClient* advSocketServer::FindClientRecord(const wxSocketBase* socket) const
{
    std::lock_guard<std::recursive_mutex> lock(m_clientsLock);
    for (advSocketServerClient* record : m_clients)
        if (socket && record->GetSocket() == socket)
            return record;
    return nullptr;
}

advCircularBuffer* advSocketServer::GetCircularBuffer(wxSocketBase* socket)
{
    advSocketServerClient* record = FindClientRecord(socket);
    if (!advTools::Assert(record != nullptr))
        return nullptr;
    return record->GetBuffer(true);
}

// ================================================================ reading

advCircularBuffer* advSocketServer::ReadToCircularBuffer(wxSocketBase* socket, size_t limit)
{
    // Refuses a read started while another is under way on this thread, whichever server it
    // belongs to.
    if (!socket || !advTools::Assert(!t_serverReading))
        return nullptr;
    advSocketServerClient* record = FindClientRecord(socket);
    if (!advTools::Assert(record != nullptr))
    {
        socket->Discard(); // the bytes of a socket that is no client are thrown away
        return nullptr;
    }
    t_serverReading = true;
    advCircularBuffer* ring = record->GetBuffer(true, advSocketMessage::RingCapacityFor(limit));
    // Input events are off while the ring is filled, so this read does not raise further ones; a
    // lost connection is still notified.
    socket->SetNotify(wxSOCKET_LOST_FLAG);
    advSocketMessage::ReadAvailable(*socket, *ring, limit);
    socket->SetNotify(wxSOCKET_INPUT_FLAG | wxSOCKET_LOST_FLAG);
    t_serverReading = false;
    return ring;
}

size_t advSocketServer::GetMessageLimit() const
{
    // 0 stands for the process-wide limit, read at each call so that a change also reaches servers
    // already running.
    return m_messageLimit ? m_messageLimit : advSocketMessage::GetMaxPending();
}

void advSocketServer::DispatchMessages(wxSocketBase* socket)
{
    if (!socket || (!m_target && !m_owner))
        return;
    // Read once, so that filling and cutting use the same number even if the setting changes in
    // between.
    const size_t limit = GetMessageLimit();
    advCircularBuffer* ring = ReadToCircularBuffer(socket, limit);
    if (!ring)
        return;
    // The record exists here, since a ring was just returned for it. A weak pointer is kept
    // because a handler may remove this very client.
    const std::weak_ptr<bool> alive = FindClientRecord(socket)->m_alive;
    const auto result = advSocketMessage::CutMessages(
        *ring, GetMessage(), [this] { return GetDescription(); },
        [this, socket, &alive](luaTable& record, const std::string&) {
            // A message whose key has no handler, not even "*", is taken off the ring and passed
            // over without a line.
            const KeyHandler handler = m_handlers.Find(record);
            if (!handler)
                return true;
            handler(record, *this, socket);
            // False once the record is gone, which ends the cut before it touches the destroyed
            // ring. Only Overflow needs action afterwards, as Stopped means that the connection
            // was already removed.
            return !alive.expired();
        },
        false, limit);
    if (result == advSocketMessage::CutResult::Overflow)
        Dropped(socket);
}

void advSocketServer::Dropped(wxSocketBase* socket)
{
    ReportLine(advSocketMessage::OverflowLine(GetDescription(), GetMessageLimit()), advMESSAGE_ERROR);
    RemoveClient(socket, true, true);
}

// ================================================================ writing

void advSocketServer::WriteByte(unsigned char byte)
{
    BroadcastBytes(&byte, 1);
}

void advSocketServer::WriteString(const wxString& text, bool utf8)
{
    const std::string bytes = advCharset::Encode(text, utf8);
    BroadcastBytes(bytes.data(), bytes.size());
}

void advSocketServer::BroadcastBytes(const void* data, size_t size, const wxSocketBase* except)
{
    // Held for the whole loop so that no record disappears between two writes; a slow write
    // therefore delays other users of the list.
    std::lock_guard<std::recursive_mutex> lock(m_clientsLock);
    for (advSocketServerClient* record : m_clients)
        if (record->GetSocket() != except)
            advSocketMessage::WriteBytes(record->GetSocket(), data, size);
}

void advSocketServer::BroadcastText(const wxString& text, bool utf8, unsigned char terminator)
{
    std::lock_guard<std::recursive_mutex> lock(m_clientsLock);
    for (advSocketServerClient* record : m_clients)
        SendSocketText(record->GetSocket(), text, utf8, terminator);
}

void advSocketServer::SendTable(luaTable& record, bool formatted)
{
    // Goes to the client at index 0 only, the longest connected; without clients nothing is sent.
    wxSocketBase* first = GetClient(0);
    if (first)
        SendSocketTable(first, record, formatted);
}

// Relays raw bytes to the other clients, without the ring or any cutting into messages.
void advSocketServer::ReadAndBroadcast(wxSocketBase* source)
{
    if (!advTools::Assert(source != nullptr))
        return;
    const wxSocketFlags saved = source->GetFlags();
    source->SetNotify(wxSOCKET_LOST_FLAG);
    // Waiting modes are cleared, since they could hold the read until a whole block has come.
    source->SetFlags((saved & ~(wxSOCKET_WAITALL | wxSOCKET_BLOCK)) | wxSOCKET_NOWAIT);
    char block[kServerBlock];
    while (true)
    {
        source->Read(block, kServerBlock);
        const size_t n = source->LastReadCount();
        BroadcastBytes(block, n, source);
        // A short block means that the socket is drained: 10000 waiting bytes go out as 4096, 4096
        // and 1808. After exactly 8192, a third read finds 0 and nothing is written.
        if (n < kServerBlock)
            break;
    }
    source->SetFlags(saved);
    source->SetNotify(wxSOCKET_INPUT_FLAG | wxSOCKET_LOST_FLAG);
}

// ================================================================ texts

wxString advSocketServer::GetIPAddress() const
{
    if (!IsOk())
        return wxString();
    if (!m_localAddress.empty())
        return m_localAddress;
    wxIPV4address address;
    if (GetLocal(address))
        return address.IPAddress();
    if (GetPeer(address))
        return address.IPAddress();
    return wxString();
}

advMessage* advSocketServer::GetMessage() const
{
    return m_message ? m_message : advAppServices::MessageMain();
}

wxString advSocketServer::GetDescription() const
{
    // Gives name[ip:port - host], the host part only when one is known.
    wxString text = wxString::Format("%s[%s:%d", m_name, GetIPAddress(), m_port);
    if (!m_hostName.empty())
        text += " - " + m_hostName;
    return text + "]";
}

// ================================================================ registry

int advSocketServer::DeleteAll()
{
    // The registry takes the servers out under its lock and deletes them after releasing it,
    // because each destructor locks it again through Remove.
    return ServerRegistry().DeleteWhere([](advSocketServer*) { return true; }, &DetachServer);
}

int advSocketServer::DeleteAllOf(const void* target)
{
    return ServerRegistry().DeleteWhere([target](advSocketServer* server) { return server->m_target == target; },
                                        &DetachServer);
}

advSocketServer* advSocketServer::FindByInputHandler(const void* identity)
{
    // Servers without an input callback have a null identity, so a search for null would match one
    // of them.
    return identity ? ServerRegistry().FindByInputHandler(identity) : nullptr;
}

advSocketServer* advSocketServer::FindByName(const wxString& name)
{
    // When several servers share a name, the one with the lowest identifier is returned.
    return ServerRegistry().Find([&name](advSocketServer* server) { return server->m_name == name; });
}

advSocketServer* advSocketServer::FindByTargetAndPort(const void* target, int port)
{
    return ServerRegistry().FindByTargetAndPort(target, port);
}

void advSocketServer::ForEach(const std::function<void(advSocketServer*)>& function)
{
    // The registry's lock, which is not recursive, is held during the calls: the function must not
    // create, delete or look up servers.
    ServerRegistry().ForEach(function);
}
