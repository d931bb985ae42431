/*
 * Runs WebSocket servers on libwebsockets, each with a thread and a context of its own, in four
 * kinds: commands, broadcast, text flow and binary flow. Senders put data in a queue or a ring
 * under m_lock and wake the service loop, whose callbacks do the writing. Broadcasts and replies
 * are queued per connection, whereas a flow sends just its newest message. A command received
 * becomes an event for the owner that keeps server and connection alive until it is handled; the
 * reply is queued by WakeConnection. Log lines and the release of a finished server go through a
 * relay to the main thread.
 */
#include "advWebSocketServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include <libwebsockets.h>

#include "advAppServices.h"
#include "advCharset.h"
#include "advMessage.h"
#include "advTools.h"
#include "luaTable.h"

// Queued to the owner as the thread ends, with the server's identifier as both the event's id and
// its integer.
wxDEFINE_EVENT(advEVT_WEBSOCKET_SERVER_DESTROYED, wxThreadEvent);

// lws_write puts the frame header in the LWS_PRE bytes in front of the payload, so a smaller room
// would let it write before the buffer.
static_assert(advWebSocketFrame::kHeaderRoom == LWS_PRE, "the frame's header room is the library's");

namespace
{
// The context options: no IPv6, the library's best-practice security
// headers, and a failure (not a later retry) when the port cannot be bound.
// Text frames are checked as UTF-8 by the library on the servers that read
// nothing (it closes a connection that sends a bad one); a command server
// checks its commands itself, so that a bad one is dropped with a line and
// the connection stays.
constexpr uint64_t kContextOptions = LWS_SERVER_OPTION_DISABLE_IPV6 |
                                     LWS_SERVER_OPTION_HTTP_HEADERS_SECURITY_BEST_PRACTICES_ENFORCE |
                                     LWS_SERVER_OPTION_FAIL_UPON_UNABLE_TO_BIND;
// What a server that reads nothing allocates per connection for input.
constexpr size_t kSmallReceiveBuffer = 4096;
// A traced command longer than this is cut in its line.
constexpr size_t kTraceLength = 256;

// The library matches this name against the subprotocol a client asks for, so changing one cuts
// off the clients that use it.
const char* ProtocolName(advWebSocketServer::Kind kind)
{
    switch (kind)
    {
    case advWebSocketServer::KIND_COMMAND: return "lws_command";
    case advWebSocketServer::KIND_BROADCAST: return "lws_broadcast";
    case advWebSocketServer::KIND_FLOW: return "lws_flow";
    default: return "lws_flow_binary";
    }
}

// The kind's word in the status lines.
const char* KindWord(advWebSocketServer::Kind kind)
{
    switch (kind)
    {
    case advWebSocketServer::KIND_COMMAND: return "command";
    case advWebSocketServer::KIND_BROADCAST: return "broadcast";
    case advWebSocketServer::KIND_FLOW: return "flow";
    default: return "flow binary";
    }
}

// Whether the port can be bound on the address (as the library binds it,
// with SO_REUSEADDR); true for a host that is no IPv4 address, which the
// library then judges.
bool CanBind(const std::string& host, int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (host.empty())
        address.sin_addr.s_addr = htonl(INADDR_ANY);
    else if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1)
        return true;
    // Without a probe socket nothing is known, and the decision is left to the library as well.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return true;
    // With this option a port whose old connections are still in TIME_WAIT counts as available,
    // while one with a listener does not.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // The probe never listens and is closed at once, which leaves the port for the library's own
    // bind.
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

// Takes the lines of the servers' threads and of the library to the main
// thread.
wxEvtHandler& LineRelay()
{
    // What CallAfter queues here runs when the main event loop handles its pending events.
    static wxEvtHandler relay;
    return relay;
}

void ReportOnMainThread(advMessage* sink, const wxString& text, int type)
{
    if (!sink)
        sink = advAppServices::MessageMain();
    advMessage::Report(sink, text, type);
}

// What a command event keeps alive.
struct CommandHold
{
    // Members are released in reverse order, so the connection goes before its server.
    std::shared_ptr<advWebSocketServer> server;
    std::shared_ptr<advWebSocketConnection> connection;
};
} // namespace

// ================================================================ frames

advWebSocketFrame::advWebSocketFrame(const void* data, size_t length) : m_bytes(kHeaderRoom + length)
{
    // memcpy must not be given a null pointer even for zero bytes, and an empty frame may come
    // with one.
    if (length > 0)
        std::memcpy(m_bytes.data() + kHeaderRoom, data, length);
}

// ================================================================ registry

struct advWebSocketServer::Registry
{
    std::mutex lock;
    std::map<int, std::shared_ptr<advWebSocketServer>> servers;
    std::once_flag logging;

    // Takes out the matching servers; the caller stops them outside the lock.
    std::vector<std::shared_ptr<advWebSocketServer>> Take(const std::function<bool(advWebSocketServer&)>& match)
    {
        std::vector<std::shared_ptr<advWebSocketServer>> taken;
        std::lock_guard<std::mutex> guard(lock);
        for (auto it = servers.begin(); it != servers.end();)
        {
            if (match(*it->second))
            {
                // Copied before the erase, so that the last reference never goes under the lock:
                // the destructor joins a thread that may be waiting for this lock in OnLibraryLog.
                taken.push_back(it->second);
                it = servers.erase(it);
            }
            else
                ++it;
        }
        return taken;
    }
};

advWebSocketServer::Registry& advWebSocketServer::Servers()
{
    static Registry registry;
    return registry;
}

int advWebSocketServer::StopAll()
{
    auto taken = Servers().Take([](advWebSocketServer&) { return true; });
    // All are told to stop before any is waited for, so that they shut down side by side.
    for (auto& server : taken)
    {
        // Cleared before Stop, so that a thread on its way out finds no owner and queues no
        // destroyed event to it.
        server->m_owner.store(nullptr);
        server->Stop();
    }
    for (auto& server : taken)
        server->WaitStopped();
    return static_cast<int>(taken.size());
}

int advWebSocketServer::StopSession(const void* session)
{
    // Unlike StopAll this leaves the owner set, so it still hears of the end of each server.
    auto taken = Servers().Take([session](advWebSocketServer& s) { return s.m_settings.session == session; });
    for (auto& server : taken)
        server->Stop();
    // Their ports are free once this returns.
    for (auto& server : taken)
        server->WaitStopped();
    return static_cast<int>(taken.size());
}

// A server told to stop stays in the registry until its thread has ended, hence the IsStopping
// test. The shared result keeps the server alive for the caller.
std::shared_ptr<advWebSocketServer> advWebSocketServer::FindSharedBySessionAndPort(const void* session, int port)
{
    Registry& registry = Servers();
    std::lock_guard<std::mutex> guard(registry.lock);
    for (const auto& [id, server] : registry.servers)
        if (server->m_settings.session == session && server->m_settings.port == port && !server->IsStopping())
            return server;
    return nullptr;
}

// The shared reference ends with the statement, so the pointer is good only while the registry
// keeps the server.
advWebSocketServer* advWebSocketServer::FindBySessionAndPort(const void* session, int port)
{
    return FindSharedBySessionAndPort(session, port).get();
}

// The pointers carry no reference, so they too depend on the registry keeping the servers.
std::vector<advWebSocketServer*> advWebSocketServer::GetServersOf(const void* session)
{
    std::vector<advWebSocketServer*> found;
    Registry& registry = Servers();
    std::lock_guard<std::mutex> guard(registry.lock);
    for (const auto& [id, server] : registry.servers)
        if (server->m_settings.session == session && !server->IsStopping())
            found.push_back(server.get());
    return found;
}

// Compares addresses without following the pointer, so it can be asked about a server that has
// already gone.
bool advWebSocketServer::IsRegistered(const advWebSocketServer* server)
{
    Registry& registry = Servers();
    std::lock_guard<std::mutex> guard(registry.lock);
    for (const auto& [id, s] : registry.servers)
        if (s.get() == server)
            return true;
    return false;
}

// Servers that are stopping but not yet taken out are counted too.
size_t advWebSocketServer::GetCount()
{
    Registry& registry = Servers();
    std::lock_guard<std::mutex> guard(registry.lock);
    return registry.servers.size();
}

wxString advWebSocketServer::GetLibraryVersion()
{
    return wxString::Format("%d.%d", LWS_LIBRARY_VERSION_MAJOR, LWS_LIBRARY_VERSION_MINOR);
}

// Runs on whichever thread the library logs from. It therefore finds the server by its thread and
// only queues the line; the sink is called on the main thread.
void advWebSocketServer::OnLibraryLog(int level, const char* line)
{
    wxString prefix;
    switch (level)
    {
    case LLL_ERR: prefix = "[LLL_ERR]"; break;
    case LLL_WARN: prefix = "[LLL_WARN]"; break;
    case LLL_NOTICE: prefix = "[LLL_NOTICE]"; break;
    case LLL_USER: prefix = "[LLL_USER]"; break;
    default: prefix = wxString::Format("[LLL_%d]", level); break;
    }
    wxString text = prefix + advCharset::FromCP1252(line, std::strlen(line));
    text.Trim(); // the library ends its lines with a line feed
    // The sink of the server whose thread this is; the main sink on other
    // threads. A stopped server's lines are dropped.
    Registry& registry = Servers();
    {
        std::lock_guard<std::mutex> guard(registry.lock);
        for (const auto& [id, server] : registry.servers)
            if (server->m_threadId == std::this_thread::get_id())
            {
                // PostLine queues and does not touch the registry, so it can be called with the
                // registry locked.
                server->PostLine(text, advMESSAGE_PLAIN);
                return;
            }
    }
    LineRelay().CallAfter([text] { ReportOnMainThread(nullptr, text, advMESSAGE_PLAIN); });
}

// ================================================================ a server

advWebSocketServer::advWebSocketServer(Kind kind, const Settings& settings)
    : m_id(advTools::ReserveIds(1)), m_kind(kind), m_settings(settings), m_owner(settings.owner),
      m_message(settings.message)
{
    // The other kinds leave this pointer null, which the ring getters test for.
    if (kind == KIND_FLOW_BINARY)
        m_binaryRing = std::make_unique<advCircularBufferBinary>(25, kBufferSize);
}

advWebSocketServer::~advWebSocketServer()
{
    // Both calls can be repeated, so a server already stopped by StopAll or StopSession passes
    // through here without effect.
    Stop();
    WaitStopped();
    // A std::thread that is still joinable when destroyed ends the program.
    if (m_thread.joinable())
        m_thread.detach(); // only when let go on its own thread, which never happens by design
}

void advWebSocketServer::WaitStopped()
{
    // Two callers may wait for the same server; the second gets the lock after the join and finds
    // nothing left to join.
    std::lock_guard<std::mutex> guard(m_joinLock);
    // A thread cannot join itself, so a call from the server's own thread returns at once.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

void advWebSocketServer::Start(const std::shared_ptr<advWebSocketServer>& server)
{
    Registry& registry = Servers();
    // The library's log level and function are process-wide.
    std::call_once(registry.logging, [] { lws_set_log_level(kTraceFlags & 7, OnLibraryLog); });
    // Held to the end of the function: a library line from the new thread waits for this lock in
    // OnLibraryLog, and by then m_threadId is set.
    std::lock_guard<std::mutex> guard(registry.lock);
    // This reference is what keeps the server alive after Create returns. The thread gets a bare
    // pointer, which holds because the destructor waits for the thread.
    registry.servers[server->m_id] = server;
    // The thread is known to the registry before it can log.
    server->m_thread = std::thread([raw = server.get()] { raw->Entry(); });
    server->m_threadId = server->m_thread.get_id();
}

void advWebSocketServer::Stop()
{
    // Set before the wake-up: the loop tests the flag once lws_service returns, and in the other
    // order it could see false and go back to waiting.
    m_stopping.store(true);
    std::lock_guard<std::mutex> guard(m_lock);
    // The sink need not outlive Stop, so it is forgotten under the lock that PostLine's queued
    // lines read it with.
    m_message = nullptr;
    // lws_cancel_service may be called from another thread. Holding the lock keeps the context in
    // existence meanwhile, since Entry clears m_context under it before destroying the context.
    if (m_context)
        lws_cancel_service(m_context);
}

void advWebSocketServer::Wake()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_context)
        lws_cancel_service(m_context);
}

wxString advWebSocketServer::GetKindName() const
{
    switch (m_kind)
    {
    case KIND_COMMAND: return "command";
    case KIND_BROADCAST: return "broadcast";
    case KIND_FLOW: return "flow";
    default: return "flow_binary";
    }
}

int advWebSocketServer::GetNbClients() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<int>(m_connections.size());
}

// Messages the service loop has not taken yet. WaitCancelled empties the ring, so a flow server at
// rest gives 0, as do the kinds without a ring.
int advWebSocketServer::GetRingCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_kind == KIND_FLOW)
        return m_ring.GetCount();
    return m_binaryRing ? m_binaryRing->GetCount() : 0;
}

int advWebSocketServer::GetRingOverflow() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_kind == KIND_FLOW)
        return m_ring.GetOverflow();
    return m_binaryRing ? m_binaryRing->GetOverflow() : 0;
}

// The caller holds m_lock. The library may give a closed connection's handle to a new one, so
// finding the handle is not enough: the object behind it must be the same.
bool advWebSocketServer::IsOpen(const advWebSocketConnection* connection) const
{
    if (!connection)
        return false;
    const auto it = m_connections.find(connection->m_wsi);
    return it != m_connections.end() && it->second.get() == connection;
}

void advWebSocketServer::LogError(const wxString& text)
{
    PostLine("[ERROR]" + text, advMESSAGE_ERROR);
}

void advWebSocketServer::LogUser(const wxString& text)
{
    PostLine("[USER]" + text, advMESSAGE_PLAIN);
}

void advWebSocketServer::PostLine(const wxString& text, int type)
{
    // Weak, so that a waiting line does not keep a server alive.
    const std::weak_ptr<advWebSocketServer> weak = weak_from_this();
    // The text goes to another thread, so it gets a buffer of its own instead of one that may be
    // shared.
    const wxString copy = text.Clone();
    LineRelay().CallAfter([weak, copy, type] {
        const auto server = weak.lock();
        if (!server || server->IsStopping())
            return;
        advMessage* sink = nullptr;
        {
            // Only the pointer is read under the lock; the sink is called after it is released, so
            // a slow one does not hold up the service thread.
            std::lock_guard<std::mutex> guard(server->m_lock);
            sink = server->m_message;
        }
        ReportOnMainThread(sink, copy, type);
    });
}

// ================================================================ the thread

// The protocol's callback, registered with the library.
struct advWebSocketServerCallback
{
    // The library's per-connection storage is unused, and its size in the protocol table is 0:
    // connections live in m_connections, where other threads can find them under the lock.
    static int Call(lws* wsi, lws_callback_reasons reason, void*, void* in, size_t length)
    {
        lws_context* context = lws_get_context(wsi);
        auto* server = static_cast<advWebSocketServer*>(context ? lws_context_user(context) : nullptr);
        // While the context is being made it is not yet the server's.
        if (!server || server->m_serviceContext != context)
            return 0;
        return server->HandleCallback(wsi, reason, in, length);
    }
};

void advWebSocketServer::Entry()
{
    // The library keeps using this table while the context lives, which a local allows because the
    // context is destroyed before Entry returns. The empty entry ends the list.
    const lws_protocols protocols[] = {{ProtocolName(m_kind), &advWebSocketServerCallback::Call, 0,
                                        m_kind == KIND_COMMAND ? kBufferSize : kSmallReceiveBuffer, 0, nullptr,
                                        kBufferSize},
                                       {nullptr, nullptr, 0, 0, 0, nullptr, 0}};
    // A named local, because info.iface points into its characters.
    const std::string host = m_settings.host.ToStdString();
    lws_context_creation_info info;
    std::memset(&info, 0, sizeof info);
    info.port = m_settings.port;
    info.iface = host.empty() ? nullptr : host.c_str();
    info.protocols = protocols;
    info.options = kContextOptions | (m_kind == KIND_COMMAND ? 0 : LWS_SERVER_OPTION_VALIDATE_UTF8);
    info.user = this;
    info.pt_serv_buf_size = kBufferSize;
    // Minus one tells the library to change neither group nor user.
    info.gid = -1;
    info.uid = -1;
    const wxString word = KindWord(m_kind);
    LogUser(wxString::Format("starting protocols_%s (port %d) ...", word, m_settings.port));
    // A port already taken fails here: the library keeps a small block of
    // every context it fails to make.
    lws_context* context = CanBind(host, m_settings.port) ? lws_create_context(&info) : nullptr;
    if (!context)
    {
        LogError("lws " + word + " init failed");
    }
    else
    {
        // The service thread's own copy, which Call compares without locking. m_context holds the
        // same pointer for the other threads, under m_lock.
        m_serviceContext = context;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_context = context;
        }
        m_listening.store(true);
        // A Stop that came before the context was known is seen here.
        while (!m_stopping.load() && lws_service(context, 0) >= 0)
        {
        }
        m_listening.store(false);
        {
            // Hidden from the other threads before it is destroyed: from here on Stop, Wake and
            // WakeForQueued find null and leave the library alone.
            std::lock_guard<std::mutex> guard(m_lock);
            m_context = nullptr;
        }
        lws_context_destroy(context);
        // Cleared only after the destroy, whose callbacks must still pass the test in Call;
        // LWS_CALLBACK_PROTOCOL_DESTROY is one, and it empties m_connections.
        m_serviceContext = nullptr;
    }
    // Reached after a failed start too, so an owner also hears of a server that never listened.
    if (wxEvtHandler* owner = m_owner.load())
    {
        auto* event = new wxThreadEvent(advEVT_WEBSOCKET_SERVER_DESTROYED, m_id);
        event->SetInt(m_id);
        owner->QueueEvent(event);
    }
    // The registry lets the server go on the main thread, never here.
    const std::weak_ptr<advWebSocketServer> weak = weak_from_this();
    LineRelay().CallAfter([weak] {
        // What Take returns is dropped at once, so the server normally goes when this local does,
        // and its destructor joins a thread that has finished. After StopAll or StopSession the
        // server is no longer in the registry and Take finds nothing.
        if (const auto server = weak.lock())
            Servers().Take([&server](advWebSocketServer& s) { return &s == server.get(); });
    });
}

// Runs on the service thread. A negative result tells the library to close the connection, 0 to
// keep it.
int advWebSocketServer::HandleCallback(lws* wsi, int reason, void* in, size_t length)
{
    switch (reason)
    {
    case LWS_CALLBACK_ESTABLISHED: Established(wsi); return 0;
    case LWS_CALLBACK_CLOSED: Closed(wsi); return 0;
    case LWS_CALLBACK_RECEIVE: return m_kind == KIND_COMMAND ? Receive(wsi, in, length) : 0;
    case LWS_CALLBACK_SERVER_WRITEABLE: return Writeable(wsi);
    case LWS_CALLBACK_PROTOCOL_DESTROY:
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // A connection that a queued command event still holds lives on until that event goes.
        m_connections.clear();
        return 0;
    }
    // The library's answer to lws_cancel_service, and so the point where work queued by other
    // threads reaches this one.
    case LWS_CALLBACK_EVENT_WAIT_CANCELLED: WaitCancelled(); return 0;
    default:
        // Plain HTTP requests and the rest get the library's own handling.
        return lws_callback_http_dummy(wsi, static_cast<lws_callback_reasons>(reason), nullptr, in, length);
    }
}

void advWebSocketServer::Established(lws* wsi)
{
    std::shared_ptr<advWebSocketConnection> connection;
    // Receive casts to advWebSocketCommand on the strength of this choice.
    if (m_kind == KIND_COMMAND)
        connection = std::make_shared<advWebSocketCommand>();
    else
        connection = std::make_shared<advWebSocketConnection>();
    connection->m_wsi = wsi;
    char peer[64] = {0};
    if (lws_get_peer_simple(wsi, peer, sizeof peer))
        connection->m_peer = wxString::FromAscii(peer);
    connection->m_loopback = advTools::IsLoopbackIPv4(connection->m_peer);
    char argument[256] = {0};
    // A request ending in ?token=abc gives "abc" here, and one without the argument gives null.
    // When the settings hold no token the connection is marked as having none, even if the client
    // sends an empty one.
    const char* token = lws_get_urlarg_by_name(wsi, "token=", argument, sizeof argument);
    connection->m_token =
        token && !m_settings.token.empty() && advTools::EqualConstantTime(wxString::FromUTF8(token), m_settings.token);
    std::lock_guard<std::mutex> guard(m_lock);
    // A flow connection gets nothing of what was sent before it came.
    connection->m_flowSent = m_flowSequence;
    // Entered last, when it is filled in, since other threads can find it from this moment.
    m_connections[wsi] = std::move(connection);
}

void advWebSocketServer::Closed(lws* wsi)
{
    std::shared_ptr<advWebSocketConnection> connection;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const auto it = m_connections.find(wsi);
        if (it == m_connections.end())
            return;
        // Moved to a local declared outside the block, so that the object is destroyed after the
        // lock is released.
        connection = std::move(it->second);
        m_connections.erase(it);
        // Emptied now, because an event may hold the connection for some time and its frames can
        // no longer be sent.
        connection->m_queue.Clear();
        connection->m_queued = 0;
    }
    // An event still queued for it holds it; the handle is no longer valid.
}

int advWebSocketServer::Receive(lws* wsi, const void* in, size_t length)
{
    advWebSocketCommand* command = nullptr;
    std::shared_ptr<advWebSocketConnection> held;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const auto it = m_connections.find(wsi);
        if (it == m_connections.end())
            return 0;
        // Keeps the connection alive once the lock is released, and later moves into the event.
        held = it->second;
        command = static_cast<advWebSocketCommand*>(held.get());
    }
    // A long message arrives in several calls, whose bytes gather here until the final fragment.
    command->m_input.WriteBytes(in, length);
    // Tested at each fragment rather than at the end, so a message that never finishes cannot grow
    // without bound.
    if (static_cast<size_t>(command->m_input.GetCount()) > kMaxQueuedBytes)
    {
        LogError(
            wxString::Format("command of %s too long (port %d), connection closed", command->m_peer, m_settings.port));
        command->m_input.Clear();
        return -1;
    }
    if (!lws_is_final_fragment(wsi))
        return 0;
    const long bytes = command->m_input.GetCount();
    wxString text;
    command->m_input.ReadString(text, true);
    // Bytes that give no text are taken as bad UTF-8. An empty message has no bytes, passes this
    // test and goes on as an empty command.
    if (bytes > 0 && text.empty())
    {
        LogError(wxString::Format("command of %s dropped (port %d): not UTF-8", command->m_peer, m_settings.port));
        return 0;
    }
    if (kTraceFlags & kTraceCommands)
        LogUser(wxString::Format("Command:[%d]", m_settings.port) +
                (text.length() > kTraceLength ? text.Left(kTraceLength) + "..." : text));
    // Loaded once into a local, because StopAll may clear the member between the test and
    // QueueEvent.
    wxEvtHandler* owner = m_owner.load();
    if (!owner || m_stopping.load())
        return 0;
    auto* event = new advLiveCommandEvent(advEVT_WEBSOCKET_COMMAND);
    event->text = text;
    event->server = static_cast<advWebSocketServerCommand*>(this);
    // Plain pointers here and in the next line, good for as long as the event's hold keeps server
    // and connection.
    event->connection = command;
    event->output = &command->m_output;
    // Built inside the event: this thread keeps no reference of its own (the
    // server must never be let go here).
    auto hold = std::make_shared<CommandHold>(CommandHold{weak_from_this().lock(), std::move(held)});
    // Empty once the last reference has gone, when the destructor is already waiting for this
    // thread.
    if (!hold->server)
    {
        delete event; // the server is going
        return 0;
    }
    event->hold = std::move(hold);
    // QueueEvent takes ownership, so the event must not be touched after this.
    owner->QueueEvent(event);
    return 0;
}

// Sends one frame per turn, chosen under the lock and written outside it. A turn can come with
// nothing to send, and it then returns 0 to keep the connection.
int advWebSocketServer::Writeable(lws* wsi)
{
    advWebSocketFramePtr frame;
    bool more = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const auto it = m_connections.find(wsi);
        if (it == m_connections.end())
            return 0;
        advWebSocketConnection& connection = *it->second;
        if (connection.m_closing)
            return -1;
        if (m_kind == KIND_FLOW || m_kind == KIND_FLOW_BINARY)
        {
            // Each flow frame once per connection, however many turns come.
            if (!m_flowFrame || connection.m_flowSent >= m_flowSequence)
                return 0;
            // With m_flowSequence at 9, a connection that last got 6 is sent frame 9 alone and
            // marked 9, so a further turn sends nothing until the sequence reaches 10.
            connection.m_flowSent = m_flowSequence;
            frame = m_flowFrame;
        }
        else
        {
            if (!connection.m_queue.Get(frame, 0))
                return 0;
            connection.m_queue.Cut(1);
            // The min keeps the unsigned count from wrapping below zero.
            connection.m_queued -= std::min(connection.m_queued, frame->GetLength());
            more = connection.m_queue.GetCount() > 0;
        }
    }
    // The local reference keeps the bytes in place although the queue has let the frame go, and
    // senders are not blocked during the write.
    const size_t length = frame->GetLength();
    const int written =
        lws_write(wsi, frame->GetPayload(), length, m_kind == KIND_FLOW_BINARY ? LWS_WRITE_BINARY : LWS_WRITE_TEXT);
    if (written < 0)
        return -1;
    if (static_cast<size_t>(written) < length && m_kind != KIND_FLOW && m_kind != KIND_FLOW_BINARY)
        LogError(wxString::Format("ERROR %d writing to ws", written));
    // The library gives a writable turn only when asked, so without this the remaining frames
    // would wait for the next wake-up.
    if (more)
        lws_callback_on_writable(wsi);
    return 0;
}

void advWebSocketServer::WaitCancelled()
{
    // Handles are gathered under the lock and used after it. They stay valid in between because
    // connections open and close on this thread alone.
    std::vector<lws*> closing, writers;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // What is queued from here on needs a wake-up of its own.
        m_wakeAsked = false;
        bool flowFrame = false;
        if (m_kind == KIND_FLOW && m_ring.GetCount() > 0)
        {
            // Only the newest message goes; the older ones are dropped.
            m_ring.Get(m_flowFrame, m_ring.GetCount() - 1);
            m_ring.Clear();
            flowFrame = true;
        }
        else if (m_kind == KIND_FLOW_BINARY && m_binaryRing->GetCount() > 0)
        {
            const unsigned char* data = nullptr;
            size_t length = 0;
            m_binaryRing->Get(m_binaryRing->GetCount() - 1, data, length);
            // The data still lies in the ring, so the frame copies it before the ring is cleared.
            m_flowFrame = std::make_shared<advWebSocketFrame>(data, length);
            m_binaryRing->Clear();
            flowFrame = true;
        }
        // This puts every connection's m_flowSent behind, which is what lets Writeable send the
        // new frame once to each.
        if (flowFrame)
            ++m_flowSequence;
        for (const auto& [wsi, connection] : m_connections)
        {
            if (connection->m_closing)
                closing.push_back(wsi);
            else if (flowFrame || connection->m_queue.GetCount() > 0)
                writers.push_back(wsi);
        }
    }
    // Outside the lock: closing calls back into the server.
    for (lws* wsi : closing)
        lws_set_timeout(wsi, PENDING_TIMEOUT_USER_OK, LWS_TO_KILL_SYNC);
    // Meant for the service thread, which is why senders wake the loop and do not ask for the turn
    // themselves.
    for (lws* wsi : writers)
        lws_callback_on_writable(wsi);
}

// Queues the frame for one connection, or for all when the second argument is null. A connection
// that has closed meanwhile is not in the map and is passed over without error, its pointer being
// compared and not followed.
void advWebSocketServer::QueueFrame(const advWebSocketFramePtr& frame, advWebSocketConnection* only)
{
    std::vector<wxString> closed;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (const auto& [wsi, connection] : m_connections)
        {
            if (only && connection.get() != only)
                continue;
            if (connection->m_closing)
                continue;
            // The frame itself counts, so one longer than the limit closes even a connection with
            // an empty queue.
            if (connection->m_queued + frame->GetLength() > kMaxQueuedBytes)
            {
                // A peer that does not read: closed rather than let it hold
                // every message sent from now on.
                connection->m_closing = true;
                // The flag only marks the connection; the service thread does the closing, in
                // WaitCancelled or Writeable. No more frames are queued for it in the meantime.
                connection->m_queue.Clear();
                connection->m_queued = 0;
                closed.push_back(connection->m_peer);
                continue;
            }
            connection->m_queue.Add(frame);
            connection->m_queued += frame->GetLength();
        }
        // Also needed when nothing was queued, because the connections just marked are closed by
        // the loop that this wakes.
        WakeForQueued();
    }
    for (const wxString& peer : closed)
        LogError(wxString::Format("connection of %s closed (port %d): more than %zu bytes waiting", peer,
                                  m_settings.port, kMaxQueuedBytes));
}

// Messages added faster than the loop turns are not all sent: with three in the ring,
// WaitCancelled takes the third and drops the other two.
void advWebSocketServer::AddFlowFrame(advWebSocketFramePtr frame)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_ring.Add(std::move(frame));
    WakeForQueued();
}

// The ring holds plain bytes here; WaitCancelled builds a frame for the newest message only, so
// dropped ones never cost an allocation of their own.
void advWebSocketServer::AddFlowBytes(const void* data, size_t length)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_binaryRing->Add(data, length);
    WakeForQueued();
}

// The caller holds m_lock. The flag folds many messages into one wake-up: a hundred broadcasts
// queued before the loop turns make one call, and WaitCancelled then lowers the flag. Without a
// context the flag stays down, so the first message after the start still wakes the loop.
void advWebSocketServer::WakeForQueued()
{
    if (m_context && !m_wakeAsked)
    {
        m_wakeAsked = true;
        lws_cancel_service(m_context);
    }
}

// ================================================================ command server

advWebSocketServerCommand::advWebSocketServerCommand(const Settings& settings)
    : advWebSocketServer(KIND_COMMAND, settings)
{
}

// The registry owns the server, so the caller must not delete the pointer. It returns before the
// port is bound: a failure shows later, as an error line and the destroyed event.
advWebSocketServerCommand* advWebSocketServerCommand::Create(const Settings& settings)
{
    std::shared_ptr<advWebSocketServerCommand> server(new advWebSocketServerCommand(settings));
    Start(server);
    return server.get();
}

void advWebSocketServerCommand::AddHandler(const wxString& key, Handler handler)
{
    // emplace leaves an existing entry alone, so the first handler given for a key stays.
    m_handlers.emplace(key, std::move(handler));
}

// Looks for the handler of the request's exact key, then for the one under "*". False means that
// no handler ran or that the handler itself answered false.
bool advWebSocketServerCommand::Dispatch(luaTable& request, void* connection)
{
    if (!connection)
        return false;
    auto it = m_handlers.find(request.GetString("key", ""));
    if (it == m_handlers.end())
        it = m_handlers.find("*");
    if (it == m_handlers.end() || !it->second || IsStopping() || !GetSession())
        return false;
    // A copy: a handler may stop the server, whose table then goes.
    const Handler handler = it->second;
    return handler(GetSession(), request, *this, *static_cast<advWebSocketCommand*>(connection));
}

// Turns what a handler left in the connection's output buffer into one frame and queues it for
// that connection. An empty buffer sends nothing.
void advWebSocketServerCommand::WakeConnection(void* connection)
{
    auto* command = static_cast<advWebSocketCommand*>(connection);
    if (!command)
        return;
    advCircularBuffer& output = command->GetOutput();
    if (output.GetCount() == 0)
        return;
    std::string bytes;
    output.ExtractBytes(bytes, 0, -1, '|');
    // Emptied so that a second call does not send the same reply again.
    output.Clear();
    // If the extract gives "{}" and a zero, 3 bytes, the frame carries 2; a zero left in would
    // reach the client as part of the text.
    if (!bytes.empty() && bytes.back() == '\0')
        bytes.pop_back(); // the extract's terminator
    const auto frame = std::make_shared<advWebSocketFrame>(bytes.data(), bytes.size());
    {
        // The block ends before QueueFrame, which takes the same mutex and would deadlock. Should
        // the connection close in between, QueueFrame no longer finds it.
        std::lock_guard<std::mutex> guard(m_lock);
        if (!IsOpen(command))
            return;
    }
    QueueFrame(frame, command);
}

bool advWebSocketServerCommand::Reply(advWebSocketCommand& connection, luaTable& reply)
{
    // An event may keep the server alive after it has left the registry, and a handler that
    // answers that late gets false.
    if (IsStopping() || !IsRegistered(this))
        return false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!IsOpen(&connection))
            return false;
    }
    // Drops whatever an earlier answer left, for instance when WriteJSON failed partway, so that a
    // frame holds one reply.
    connection.GetOutput().Clear();
    if (!reply.WriteJSON(&connection.GetOutput(), false))
        return false;
    WakeConnection(&connection);
    return true;
}

// Like Reply, for text that is already encoded; the bytes are not checked. True says that the
// connection was open when asked, not that the peer has received the answer.
bool advWebSocketServerCommand::ReplyText(advWebSocketCommand& connection, const std::string& utf8)
{
    if (IsStopping() || !IsRegistered(this))
        return false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!IsOpen(&connection))
            return false;
    }
    connection.GetOutput().Clear();
    connection.GetOutput().WriteBytes(utf8.data(), utf8.size());
    WakeConnection(&connection);
    return true;
}

// Rests on what Established found when the connection opened: a loopback address or the token of
// the settings. A null connection gives false.
bool advWebSocketServerCommand::IsPeerTrusted(void* connection) const
{
    const auto* command = static_cast<const advWebSocketCommand*>(connection);
    return command && (command->IsLoopback() || command->HasToken());
}

// Can be called without a connection; the address in the line is then empty.
void advWebSocketServerCommand::ReportCommandLine(void* connection, const wxString& text, int type)
{
    const auto* command = static_cast<const advWebSocketCommand*>(connection);
    const wxString peer = command ? command->GetPeerAddress() : wxString();
    PostLine(wxString::Format("Web Socket Server Command [%d] %s : ", GetPort(), peer) + text, type);
}

// ================================================================ broadcast and flow servers

advWebSocketServerBroadcast::advWebSocketServerBroadcast(const Settings& settings)
    : advWebSocketServer(KIND_BROADCAST, settings)
{
}

advWebSocketServerBroadcast* advWebSocketServerBroadcast::Create(const Settings& settings)
{
    std::shared_ptr<advWebSocketServerBroadcast> server(new advWebSocketServerBroadcast(settings));
    Start(server);
    return server.get();
}

// True means accepted for sending, even when no client is connected. A client that joins later
// does not get the message.
bool advWebSocketServerBroadcast::Send(const std::string& utf8)
{
    if (utf8.empty())
        return false;
    // One frame serves all the connections, each queue holding a reference. They can share it
    // because a server does not mask its frames, so writing leaves the payload unchanged.
    QueueFrame(std::make_shared<advWebSocketFrame>(utf8.data(), utf8.size()), nullptr);
    return true;
}

bool advWebSocketServerBroadcast::Send(const wxString& text)
{
    return Send(advCharset::ToUTF8(text));
}

advWebSocketServerFlow::advWebSocketServerFlow(const Settings& settings) : advWebSocketServer(KIND_FLOW, settings)
{
}

advWebSocketServerFlow* advWebSocketServerFlow::Create(const Settings& settings)
{
    std::shared_ptr<advWebSocketServerFlow> server(new advWebSocketServerFlow(settings));
    Start(server);
    return server.get();
}

// True does not promise delivery: a newer message added before the loop turns takes this one's
// place.
bool advWebSocketServerFlow::Send(const std::string& utf8)
{
    if (utf8.empty())
        return false;
    AddFlowFrame(std::make_shared<advWebSocketFrame>(utf8.data(), utf8.size()));
    return true;
}

bool advWebSocketServerFlow::Send(const wxString& text)
{
    return Send(advCharset::ToUTF8(text));
}

advWebSocketServerFlowBinary::advWebSocketServerFlowBinary(const Settings& settings)
    : advWebSocketServer(KIND_FLOW_BINARY, settings)
{
}

advWebSocketServerFlowBinary* advWebSocketServerFlowBinary::Create(const Settings& settings)
{
    std::shared_ptr<advWebSocketServerFlowBinary> server(new advWebSocketServerFlowBinary(settings));
    Start(server);
    return server.get();
}

// Refuses null or empty data, so the ring never holds an empty message. As with the text flow, a
// newer message may replace this one before it is sent.
bool advWebSocketServerFlowBinary::Send(const void* data, size_t length)
{
    if (!data || length == 0)
        return false;
    AddFlowBytes(data, length);
    return true;
}
