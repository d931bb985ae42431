// The script libraries "socketServer", "socketClient" and "datagramSocket"
// on loopback: scripts' servers and clients talking to each other and to
// plain system sockets, datagrams both ways, bad arguments, peers that close
// or send garbage, and handles of closed objects.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <lua.hpp>

#include "advCircularBuffer.h"
#include "advDatagramSocket.h"
#include "advSocketClient.h"
#include "advSocketMessage.h"
#include "advSocketServer.h"
#include "advTcpThread.h"
#include "luaArgs.h"
#include "luaLibraries.h"
#include "luaSocketOperations.h"
#include "luaTools.h"
#include "socketTestSupport.h"
#include "testMessageLines.h"
#include "testSupport.h"

namespace
{
wxEvtHandler* g_defaultOwner = nullptr;

wxEvtHandler* DefaultOwner(lua_State*)
{
    return g_defaultOwner;
}

class LuaSocketLibrariesTest : public SocketLoopTest
{
protected:
    void SetUp() override
    {
        m_previousSockets = luaLibraries::Get(luaLibrary::Sockets);
        m_state = luaL_newstate();
        luaL_openlibs(m_state);
        luaSocketOperations::Install(&DefaultOwner);
        ASSERT_TRUE(luaLibraries::Open(m_state, luaLibrary::Sockets));
        luaTools::PushWnd(m_state, &m_owner);
        lua_setglobal(m_state, "w");
        g_defaultOwner = nullptr;
    }
    void TearDown() override
    {
        Run("for _, name in ipairs({'cli', 'cli2'}) do if _G[name] then socketClient.Close(_G[name]) end end "
            "if srv then socketServer.Close(srv) end");
        lua_close(m_state);
        g_defaultOwner = nullptr;
        advSocketMessage::SetMaxPending(advSocketMessage::kDefaultMaxPending);
        tcpThread::SetWaitMs(1000);
        // No window hooks, and the opener there before (none in a program
        // without sockets).
        luaSocketOperations::Install();
        luaLibraries::Set(luaLibrary::Sockets, m_previousSockets);
    }
    // Runs a chunk; its first result as text ("nil", "true", numbers...).
    std::string Run(const std::string& chunk)
    {
        if (luaL_dostring(m_state, chunk.c_str()) != LUA_OK)
        {
            std::string error = lua_tostring(m_state, -1);
            lua_settop(m_state, 0);
            return "error: " + error;
        }
        std::string result = lua_gettop(m_state) > 0 ? luaL_tolstring(m_state, 1, nullptr) : "";
        lua_settop(m_state, 0);
        return result;
    }
    template <typename T>
    T* Global(const char* name, const char* metatable)
    {
        lua_getglobal(m_state, name);
        auto* object = static_cast<T*>(luaTools::TestHandle(m_state, -1, metatable));
        lua_pop(m_state, 1);
        return object;
    }
    advSocketServer* Server() { return Global<advSocketServer>("srv", luaSocketOperations::kMetaSocketServer); }
    advSocketClient* Client() { return Global<advSocketClient>("cli", luaSocketOperations::kMetaSocketClient); }
    // A server of the script on a port the system chooses; its port.
    int OpenServer()
    {
        EXPECT_EQ(Run("srv = socketServer.Open(w, '127.0.0.1', 0) return srv:IsOk()"), "true");
        return Server() ? Server()->GetPort() : 0;
    }
    std::string Text(advCircularBuffer* ring) { return ring ? ring->ReadAll() : "<none>"; }

    lua_State* m_state = nullptr;
    luaLibraries::Opener m_previousSockets = nullptr;
};
} // namespace

TEST_F(LuaSocketLibrariesTest, ServerAndClientScriptsTalk)
{
    const int port = OpenServer();
    ASSERT_GT(port, 0);
    EXPECT_EQ(Run("cli = socketClient.Open(w, '127.0.0.1', " + std::to_string(port) + ") return cli ~= nil"), "true");
    ASSERT_TRUE(PumpUntil([&] { return Server()->GetNbClients() == 1 && Client()->IsConnected(); }));
    EXPECT_EQ(Run("return socketServer.GetNbClients(srv)"), "1");
    EXPECT_EQ(Run("return cli:GetPort() == " + std::to_string(port) + " and cli:GetHostName()"), "127.0.0.1");
    EXPECT_EQ(Run("return srv:GetId() == " + std::to_string(Server()->GetId())), "true");

    // Client to server: the connection's input lands in its receive buffer.
    EXPECT_EQ(Run("return cli:WriteString('bonjour')"), "7");
    ASSERT_TRUE(PumpUntil([&] {
        advCircularBuffer* ring = Server()->GetCircularBuffer(Server()->GetClient(0));
        return ring && ring->GetCount() == 7;
    }));
    EXPECT_EQ(Run("local ring = srv:GetCircularBuffer(srv:GetClient(0)) return ring ~= nil"), "true");
    EXPECT_EQ(Text(Server()->GetCircularBuffer(Server()->GetClient(0))), "bonjour");

    // Server to every client: its own writes.
    EXPECT_EQ(Run("return srv:WriteString('salut')"), "true");
    EXPECT_EQ(Run("return socketServer.WriteByte(srv, 65, {66, 67})"), "3");
    ASSERT_TRUE(
        PumpUntil([&] { return Client()->GetCircularBuffer() && Client()->GetCircularBuffer()->GetCount() == 8; }));
    EXPECT_EQ(Text(Client()->GetCircularBuffer()), "salutABC");

    // A length-prefixed text read by the server's script on the connection.
    EXPECT_EQ(Run("return cli:WriteString('000003abc\\0')"), "10");
    EXPECT_EQ(Run("local c = srv:GetClient(0) return socket.ReadString(c)"), "abc");
    // The peer's address as the server sees it.
    EXPECT_EQ(Run("return socket.GetPeer(srv:GetClient(0)).ip"), "127.0.0.1");
}

TEST_F(LuaSocketLibrariesTest, ScriptDrivenClientAndBroadcast)
{
    g_defaultOwner = &m_owner; // nil as owner: the host's window
    EXPECT_EQ(Run("srv = socketServer.Open(nil, '127.0.0.1', 0) return srv ~= nil"), "true");
    const std::string port = std::to_string(Server()->GetPort());
    // Waits for its connection, without notifications: the script reads.
    EXPECT_EQ(Run("cli = socketClient.Open(nil, '127.0.0.1', " + port + ", 3, true, false) return cli:IsOk()"), "true");
    EXPECT_EQ(Run("cli2 = socketClient.Open(w, '127.0.0.1', " + port + ") return cli2 ~= nil"), "true");
    advSocketClient* second = Global<advSocketClient>("cli2", luaSocketOperations::kMetaSocketClient);
    ASSERT_TRUE(PumpUntil([&] { return Server()->GetNbClients() == 2 && second->IsConnected(); }));

    // What one client sends, the server hands to the others.
    Server()->SetOnInput([](advSocketServer&, wxSocketBase*) {}); // the script reads, not the protocol
    EXPECT_EQ(Run("return cli:WriteString('relais')"), "6");
    // The server's end of the first client: the one whose peer is its local end.
    wxIPV4address local, peer;
    ASSERT_TRUE(Client()->GetLocal(local));
    int index = -1;
    for (int i = 0; i < 2; ++i)
        if (Server()->GetClient(i)->GetPeer(peer) && peer.Service() == local.Service())
            index = i;
    ASSERT_GE(index, 0);
    ASSERT_TRUE(PumpUntil([&] { return advSocketMessage::WaitReadable(*Server()->GetClient(index), 0); }));
    EXPECT_EQ(Run("return srv:ReadAndBroadcast(srv:GetClient(" + std::to_string(index) + "))"), "true");
    ASSERT_TRUE(PumpUntil([&] { return second->GetCircularBuffer() && second->GetCircularBuffer()->GetCount() == 6; }));
    EXPECT_EQ(Text(second->GetCircularBuffer()), "relais");

    // The client without notifications reads when its script says so; its
    // notifications are input and lost from then on.
    EXPECT_EQ(Run("return cli:GetCircularBuffer()"), "nil");
    EXPECT_EQ(Run("return srv:WriteString('pour tous')"), "true");
    EXPECT_EQ(Run("return cli:WaitForRead(2)"), "true");
    EXPECT_EQ(Run("local ring = cli:ReadToCircularBuffer() return ring ~= nil"), "true");
    EXPECT_EQ(Text(Client()->GetCircularBuffer()), "pour tous");
}

TEST_F(LuaSocketLibrariesTest, AcceptAddAndRemoveByScript)
{
    // Without an owner the server has no events: the script accepts.
    EXPECT_EQ(Run("srv = socketServer.Open(nil, '127.0.0.1', 0) return srv:IsOk()"), "true");
    RawSocket peer = RawSocket::Connect(Server()->GetPort());
    ASSERT_TRUE(peer.IsOk());
    ASSERT_TRUE(PumpUntil([&] { return advSocketMessage::WaitReadable(*Server(), 0); }));
    EXPECT_EQ(Run("s = srv:Accept() return s ~= nil"), "true");
    AssertCounter asserts;
    EXPECT_EQ(Run("return srv:RemoveClient(s)"), "false"); // no client yet
    EXPECT_EQ(Run("return srv:GetCircularBuffer(s)"), "nil");
    EXPECT_EQ(Run("return srv:AddClient(s)"), "true");
    EXPECT_EQ(Run("return srv:AddClient(s)"), "false"); // listed once only
    EXPECT_EQ(Run("return srv:GetNbClients()"), "1");
    EXPECT_EQ(Run("return rawequal(srv:GetClient(0), s)"), "false"); // a new handle...
    EXPECT_EQ(Run("return srv:GetClient(0):IsOk()"), "true");        // ...on the same connection
    EXPECT_EQ(Run("return srv:GetClient(1)"), "nil");
    ASSERT_TRUE(peer.Send("abc"));
    ASSERT_TRUE(PumpUntil([&] { return advSocketMessage::WaitReadable(*Server()->GetClient(0), 0); }));
    EXPECT_EQ(Run("local ring = srv:ReadToCircularBuffer(s) return ring ~= nil"), "true");
    EXPECT_EQ(Text(Server()->GetCircularBuffer(Server()->GetClient(0))), "abc");
    EXPECT_EQ(Run("return srv:WriteByte({104, 105})"), "2");
    EXPECT_EQ(peer.Receive(2000), "hi");
    // Removed and closed: every handle on the connection is dead.
    EXPECT_EQ(Run("return srv:RemoveClient(s)"), "true");
    EXPECT_EQ(Run("return socket.IsOk(s)"), "false");
    EXPECT_EQ(Run("return srv:RemoveClient(s)"), "false");
    EXPECT_EQ(Run("return srv:GetNbClients()"), "0");
    EXPECT_TRUE(PumpUntil([&] { return peer.PeerClosed(); }));
    EXPECT_EQ(asserts.Count(), 5);
}

TEST_F(LuaSocketLibrariesTest, PeersThatCloseOrSendGarbage)
{
    const int port = OpenServer();
    advSocketMessage::SetMaxPending(1000);
    RawSocket garbage = RawSocket::Connect(port);
    RawSocket overlong = RawSocket::Connect(port);
    RawSocket leaving = RawSocket::Connect(port);
    ASSERT_TRUE(PumpUntil([&] { return Server()->GetNbClients() == 3; }));
    EXPECT_EQ(Run("held = {} for i = 0, 2 do held[i] = srv:GetClient(i) end return #held"), "2");

    // Not UTF-8, not JSON, a lone zero: dropped with lines, the connection stays.
    using namespace std::string_literals;
    ASSERT_TRUE(garbage.Send("\xff\xfe\0{pas du json\0\0[1,2]\0"s));
    ASSERT_TRUE(overlong.Send(std::string(3000, 'x'))); // no end in sight: dropped
    leaving.Close();
    ASSERT_TRUE(PumpUntil([&] { return Server()->GetNbClients() == 1; }));
    EXPECT_TRUE(PumpUntil([&] { return overlong.PeerClosed(); }));
    EXPECT_EQ(Run("local alive = 0 for i = 0, 2 do if socket.IsOk(held[i]) then alive = alive + 1 end end "
                  "return alive"),
              "1");
    AssertCounter asserts;
    EXPECT_EQ(Run("for i = 0, 2 do socket.WriteString(held[i], 'x') end return srv:GetNbClients()"), "1");
    EXPECT_EQ(asserts.Count(), 2);

    // The server goes: its handle and its connections' handles are dead, a
    // client sees the loss.
    EXPECT_EQ(Run("cli = socketClient.Open(w, '127.0.0.1', " + std::to_string(port) + ") return cli ~= nil"), "true");
    ASSERT_TRUE(PumpUntil([&] { return Server()->GetNbClients() == 2 && Client()->IsConnected(); }));
    EXPECT_EQ(Run("return socketServer.Close(srv)"), "true");
    EXPECT_EQ(Run("return socketServer.Close(srv)"), "false");
    EXPECT_EQ(Run("return srv:GetNbClients()"), "0");
    EXPECT_EQ(Run("return socket.IsOk(held[0]) or socket.IsOk(held[1]) or socket.IsOk(held[2])"), "false");
    EXPECT_TRUE(PumpUntil([&] { return !Client()->IsConnected(); }));
    EXPECT_EQ(Run("srv = nil return socketClient.Close(cli)"), "true");
    EXPECT_EQ(Run("return cli:IsOk(), cli:GetId()"), "false");
    EXPECT_EQ(Run("local c = cli cli = nil return socketClient.Close(c)"), "false");
}

TEST_F(LuaSocketLibrariesTest, ScriptReadsAreCapped)
{
    advSocketMessage::SetMaxPending(1000);
    int port = 0;
    RawSocket listener = RawSocket::Listen(port);
    EXPECT_EQ(
        Run("cli = socketClient.Open(w, '127.0.0.1', " + std::to_string(port) + ", 3, true, false) return cli:IsOk()"),
        "true");
    RawSocket peer;
    ASSERT_TRUE(PumpUntil([&] { return (peer = listener.Accept()).IsOk(); }));
    // More than the system holds for an idle reader: the peer waits for us.
    const size_t sent = 4000000;
    std::thread sender([&] { peer.Send(std::string(sent, 'z')); });
    ASSERT_TRUE(PumpUntil([&] { return advSocketMessage::WaitReadable(*Client(), 0); }));
    size_t taken = 0;
    for (int i = 0; i < 30; ++i)
    {
        Run("cli:WaitForRead(0, 10) cli:ReadToCircularBuffer()");
        // The ring stops growing past the maximum (by at most one read).
        EXPECT_LE(Client()->GetCircularBuffer()->GetCount(), 1000 + 0x10000);
    }
    // Once the script takes what it holds, reading goes on to the end.
    EXPECT_TRUE(PumpUntil([&] {
        taken += static_cast<size_t>(Client()->GetCircularBuffer()->GetCount());
        Client()->GetCircularBuffer()->Clear();
        Run("cli:WaitForRead(0, 10) cli:ReadToCircularBuffer()");
        return taken + static_cast<size_t>(Client()->GetCircularBuffer()->GetCount()) == sent;
    }));
    ::shutdown(peer.Fd(), SHUT_RDWR); // a sender still blocked gives up
    sender.join();
}

TEST_F(LuaSocketLibrariesTest, BadArgumentsGiveTheFailureValue)
{
    int port = 0;
    RawSocket listener = RawSocket::Listen(port);
    const std::string p = std::to_string(port);
    const struct
    {
        std::string chunk;
        std::string expected;
    } cases[] = {
        {"return socketServer.Open(w, '127.0.0.1')", "nil"}, // too few arguments
        {"return socketServer.Open(w, '', 0)", "nil"},       // empty host
        {"return socketServer.Open(w, 'no.such.host.invalid', 0)", "nil"},
        {"return socketServer.Open(w, '127.0.0.1', 70000)", "nil"}, // port out of range
        {"return socketServer.Open(w, '127.0.0.1', -1)", "nil"},    // the default is no port
        {"return socketServer.Open(w, '127.0.0.1', '80')", "nil"},  // a text
        {"return socketServer.Open(w, '127.0.0.1', 1.5)", "nil"},
        {"return socketServer.Open(42, '127.0.0.1', 0)", "nil"}, // no window
        {"return socketClient.Open(w, '127.0.0.1')", "nil"},
        {"return socketClient.Open(w, '', " + p + ")", "nil"},
        {"return socketClient.Open(w, '127.0.0.1', 0)", "nil"},
        {"return socketClient.Open(w, '127.0.0.1', " + p + ", 'x')", "nil"}, // flags not an integer
        {"return datagramSocket.Open('127.0.0.1')", "nil"},
        {"return datagramSocket.Open('127.0.0.1', 0)", "nil"},
        {"return datagramSocket.Open('127.0.0.1', 9, 32, 'no.such.host.invalid')", "nil"},
        {"return socketServer.Close(nil)", "false"},
        {"return socketServer.GetNbClients({})", "0"},
        {"return socketServer.Accept(nil)", "nil"},
        {"return socketClient.Close(42)", "false"},
        {"return socketClient.GetCircularBuffer(nil)", "nil"},
        {"return socketClient.ReadToCircularBuffer(nil)", "nil"},
        {"return datagramSocket.Close(nil)", "false"},
        {"return datagramSocket.WriteByte(nil, 1)", "0"},
        {"return socketClient.IsOk(w)", "false"}, // a window is no client
    };
    const size_t clients = advSocketClient::GetCount();
    for (const auto& c : cases)
    {
        AssertCounter asserts;
        EXPECT_EQ(Run(c.chunk), c.expected) << c.chunk;
        EXPECT_GE(asserts.Count(), 1) << c.chunk;
    }
    EXPECT_EQ(advSocketClient::GetCount(), clients);

    // Nothing listens: the client exists and says it failed.
    RawSocket free = RawSocket::Listen(port);
    free.Close();
    EXPECT_EQ(Run("cli = socketClient.Open(w, '127.0.0.1', " + std::to_string(port) + ", 3, true) return cli ~= nil"),
              "true");
    EXPECT_EQ(Run("return cli:Error()"), "true");
    // The server's own writes take exactly a server and a text.
    EXPECT_EQ(Run("srv = socketServer.Open(w, '127.0.0.1', 0) return srv:WriteString('a', 'b')"), "0");
    EXPECT_EQ(Run("return srv:WriteString()"), "0");
    EXPECT_EQ(Run("return srv:WriteString('a')"), "true");
    // A handle of the wrong library.
    EXPECT_EQ(Run("return socketServer.GetNbClients(cli), socketClient.GetPort(srv)"), "0");
    EXPECT_EQ(Run("return getmetatable(srv).__namespace .. getmetatable(cli).__namespace"), "socketServersocketClient");
}

TEST_F(LuaSocketLibrariesTest, ObjectsGoWithTheirOwner)
{
    auto owner = std::make_unique<wxEvtHandler>();
    luaTools::PushWnd(m_state, owner.get());
    lua_setglobal(m_state, "o");
    EXPECT_EQ(Run("srv = socketServer.Open(o, '127.0.0.1', 0) return srv:IsOk()"), "true");
    const std::string port = std::to_string(Server()->GetPort());
    EXPECT_EQ(Run("cli = socketClient.Open(o, '127.0.0.1', " + port + ") return cli ~= nil"), "true");
    ASSERT_TRUE(PumpUntil([&] { return Server()->GetNbClients() == 1 && Client()->IsConnected(); }));
    EXPECT_EQ(Run("held = srv:GetClient(0) return held:IsOk()"), "true");
    const size_t clients = advSocketClient::GetCount();
    owner.reset();
    EXPECT_EQ(advSocketClient::GetCount(), clients - 1);
    AssertCounter asserts;
    EXPECT_EQ(Run("return srv:IsOk(), cli:IsOk(), socket.IsOk(held)"), "false");
    EXPECT_EQ(Run("return socketServer.Close(srv) or socketClient.Close(cli)"), "false");
    PumpReady(); // events queued for them find nothing
    Run("srv = nil cli = nil");
    EXPECT_GE(asserts.Count(), 3);

    // A server deleted by other means is not deleted again with its owner.
    owner = std::make_unique<wxEvtHandler>();
    luaTools::PushWnd(m_state, owner.get());
    lua_setglobal(m_state, "o");
    EXPECT_EQ(Run("srv = socketServer.Open(o, '127.0.0.1', 0) return srv:IsOk()"), "true");
    EXPECT_EQ(advSocketServer::DeleteAll(), 1);
    owner.reset();
    EXPECT_EQ(Run("local s = srv srv = nil return socketServer.Close(s)"), "false");
}

namespace
{
// A plain UDP socket bound to the address.
class RawDatagram
{
public:
    explicit RawDatagram(const char* ip, int port = 0)
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        ::inet_pton(AF_INET, ip, &a.sin_addr);
        socklen_t length = sizeof a;
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &length) == 0)
            m_port = ntohs(a.sin_port);
    }
    ~RawDatagram() { ::close(m_fd); }
    RawDatagram(const RawDatagram&) = delete;
    RawDatagram& operator=(const RawDatagram&) = delete;
    int Port() const { return m_port; }
    // One datagram within the time ("" when none), and who sent it.
    std::string Receive(int waitMs, std::string* from = nullptr) const { return ReceiveOn(m_fd, waitMs, from); }
    static std::string ReceiveOn(int fd, int waitMs, std::string* from = nullptr)
    {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, waitMs) != 1)
            return "";
        char block[70000];
        sockaddr_in a{};
        socklen_t length = sizeof a;
        const ssize_t n = ::recvfrom(fd, block, sizeof block, 0, reinterpret_cast<sockaddr*>(&a), &length);
        if (from)
        {
            char ip[INET_ADDRSTRLEN] = {};
            ::inet_ntop(AF_INET, &a.sin_addr, ip, sizeof ip);
            *from = std::string(ip) + ":" + std::to_string(ntohs(a.sin_port));
        }
        return n < 0 ? "" : std::string(block, static_cast<size_t>(n));
    }
    void SendTo(const char* ip, int port, const std::string& bytes) const
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        ::inet_pton(AF_INET, ip, &a.sin_addr);
        ::sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }

private:
    int m_fd = -1;
    int m_port = 0;
};
} // namespace

TEST_F(LuaSocketLibrariesTest, DatagramsBothWays)
{
    // The endpoint binds its local host on the peer's port: another loopback
    // address keeps the two apart.
    RawDatagram peer("127.0.0.1");
    ASSERT_GT(peer.Port(), 0);
    const std::string port = std::to_string(peer.Port());
    EXPECT_EQ(Run("d = datagramSocket.Open('127.0.0.1', " + port + ", 32, '127.0.0.2') return d:WriteString('abc')"),
              "3");
    std::string from;
    EXPECT_EQ(peer.Receive(2000, &from), "abc");
    EXPECT_EQ(from, "127.0.0.2:" + port);
    EXPECT_EQ(Run("return d:WriteString('\xE9t\xE9', true)"), "5");
    EXPECT_EQ(peer.Receive(2000), "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(Run("return d:WriteString('\xE9t\xE9')"), "3");
    EXPECT_EQ(peer.Receive(2000), "\xE9t\xE9");
    // One byte, then a table as one datagram: 4 bytes in two datagrams.
    EXPECT_EQ(Run("return datagramSocket.WriteByte(d, 1, {2, 3, 4})"), "4");
    EXPECT_EQ(peer.Receive(2000), "\x01");
    EXPECT_EQ(peer.Receive(2000), "\x02\x03\x04");
    EXPECT_EQ(peer.Receive(0), "");
    // A table larger than a datagram can carry is not sent.
    AssertCounter asserts;
    EXPECT_EQ(Run("local t = {} for i = 1, 70000 do t[i] = 65 end return d:WriteByte(t)"), "0");
    EXPECT_EQ(asserts.Count(), 1);
    EXPECT_EQ(peer.Receive(0), "");

    // The other way: the peer's datagram reaches the endpoint's bound address.
    auto* endpoint = Global<advDatagramSocket>("d", luaSocketOperations::kMetaDatagramSocket);
    ASSERT_NE(endpoint, nullptr);
    peer.SendTo("127.0.0.2", peer.Port(), "pong");
    EXPECT_EQ(RawDatagram::ReceiveOn(static_cast<int>(endpoint->GetSocket()), 2000, &from), "pong");
    EXPECT_EQ(from, "127.0.0.1:" + port);

    EXPECT_EQ(Run("return datagramSocket.Close(d)"), "true");
    EXPECT_EQ(Run("return datagramSocket.Close(d)"), "false");
    EXPECT_EQ(Run("return d:WriteString('x')"), "0");
}

namespace
{
// The window target of the program's host: here the test's owner, id 42.
bool OwnerAs42(wxObject* object, wxEvtHandler*& handler, int& id)
{
    handler = dynamic_cast<wxEvtHandler*>(object);
    id = 42;
    return handler != nullptr;
}
} // namespace

// One-shot sends: the text and its zero byte reach the peer; only a send
// that waits for the reply gives an event, with the bytes written and the
// reply cut at the first short block.
TEST_F(LuaSocketLibrariesTest, SendTcpAsync)
{
    struct Reply
    {
        int id;
        int written;
        wxString text;
    };
    std::vector<Reply> replies;
    m_owner.Bind(advEVT_TCP_REPLY,
                 [&](wxThreadEvent& event) { replies.push_back({event.GetId(), event.GetInt(), event.GetString()}); });
    int port = 0;
    RawSocket listener = RawSocket::Listen(port);
    ASSERT_TRUE(listener.IsOk());
    const std::string target = "w, '127.0.0.1', " + std::to_string(port);
    const auto accepted = [&] {
        RawSocket peer;
        EXPECT_TRUE(PumpUntil([&] { return (peer = listener.Accept()).IsOk(); }));
        return peer;
    };

    // No reply asked: "ABCD" and its zero byte, then the connection closes.
    EXPECT_EQ(Run("return socket.SendTcpAsync(" + target + ", 'ABCD')"), "true");
    RawSocket peer = accepted();
    std::string got;
    ASSERT_TRUE(PumpUntil([&] { return (got += peer.Receive()).size() >= 5 && peer.PeerClosed(); }));
    EXPECT_EQ(got, std::string("ABCD\0", 5));

    // A reply of exactly 255 bytes, the 8-bit text of the script going as UTF-8.
    luaSocketOperations::Install(&DefaultOwner, &OwnerAs42);
    EXPECT_EQ(Run("return socket.SendTcpAsync(" + target + ", 'd\\233j\\224', true)"), "true");
    peer = accepted();
    got.clear();
    ASSERT_TRUE(PumpUntil([&] { return (got += peer.Receive()).size() >= 7; }));
    EXPECT_EQ(got, std::string("d\xC3\xA9j\xC3\xA0\0", 7));
    std::string reply(254, 'r');
    reply += '\xE9';
    ASSERT_TRUE(peer.Send(reply));
    ASSERT_TRUE(PumpUntil([&] { return !replies.empty(); }));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].id, 42);
    EXPECT_EQ(replies[0].written, 7);
    EXPECT_EQ(replies[0].text, wxString(254, 'r') + wxString(L"\u00e9"));

    // The sender itself: reporting the send without reading a reply.
    auto* thread = new tcpThread(&m_owner, 7, "127.0.0.1", static_cast<unsigned short>(port), "ABCD", false, true);
    ASSERT_EQ(thread->Run(), wxTHREAD_NO_ERROR);
    peer = accepted();
    ASSERT_TRUE(PumpUntil([&] { return replies.size() >= 2; }));
    EXPECT_EQ(replies[1].id, 7);
    EXPECT_EQ(replies[1].written, 5);
    EXPECT_TRUE(replies[1].text.empty());
    EXPECT_EQ(peer.Receive(1000), std::string("ABCD\0", 5));
    EXPECT_EQ(replies.size(), 2u); // the first send, which asked for nothing, gave nothing

    // Refusals: fewer than four arguments, no window, bad host or port.
    AssertCounter asserts;
    for (const std::string call : {"w, '127.0.0.1', 7000", "nil, '127.0.0.1', 7000, 'x'", "w, '', 7000, 'x'",
                                   "w, '127.0.0.1', 0, 'x'", "w, '127.0.0.1', 70000, 'x'", "w, '127.0.0.1', 'p', 'x'"})
        EXPECT_EQ(Run("return socket.SendTcpAsync(" + call + ")"), "false") << call;
    EXPECT_EQ(asserts.Count(), 6);
}

// A second server on a port already listened on: the object comes back,
// and the server reports that it could not listen.
TEST_F(LuaSocketLibrariesTest, ServerOnATakenPortReportsIt)
{
    MessageLines lines;
    TestAppServices application(&lines);
    const std::string port = std::to_string(OpenServer());
    EXPECT_EQ(Run("other = socketServer.Open(w, '127.0.0.1', " + port + ") return other ~= nil, other:IsOk()"), "true");
    bool reported = false;
    for (const auto& line : lines.lines)
        reported = reported || (line.first.Contains("Could not listen") && line.second == advMESSAGE_ERROR);
    EXPECT_TRUE(reported);
    EXPECT_EQ(Run("return socketServer.Close(other)"), "true");
}

// Reading into the buffer leaves a client notified of input and loss only.
TEST_F(LuaSocketLibrariesTest, ClientReadingKeepsInputAndLostNotifications)
{
    const int port = OpenServer();
    EXPECT_EQ(Run("cli = socketClient.Open(w, '127.0.0.1', " + std::to_string(port) +
                  ", 3, false, true, 13) "
                  "return cli ~= nil"),
              "true");
    ASSERT_TRUE(PumpUntil([&] { return Server()->GetNbClients() == 1 && Client()->IsConnected(); }));
    EXPECT_EQ(Client()->GetNotifyFlags(), 13);
    EXPECT_EQ(Run("return cli:ReadToCircularBuffer() ~= nil"), "true");
    EXPECT_EQ(Client()->GetNotifyFlags(), 9);
    EXPECT_EQ(Run("return cli:SetNotify(15)"), "true");
    EXPECT_EQ(Client()->GetNotifyFlags(), 15);
}

// A framed message from a script's client to the server's script; 9,000
// bytes of one client broadcast to the two others, not back.
TEST_F(LuaSocketLibrariesTest, FramedMessagesAndBroadcastBetweenScripts)
{
    const int port = OpenServer();
    Server()->SetOnInput([](advSocketServer&, wxSocketBase*) {}); // the scripts read
    EXPECT_EQ(Run("cli = socketClient.Open(w, '127.0.0.1', " + std::to_string(port) + ") return cli ~= nil"), "true");
    ASSERT_TRUE(PumpUntil([&] { return Server()->GetNbClients() == 1 && Client()->IsConnected(); }));
    EXPECT_EQ(Run("return socketClient.WriteMsg(cli, 'hello')"), "true");
    ASSERT_TRUE(PumpUntil([&] { return advSocketMessage::WaitReadable(*Server()->GetClient(0), 0); }));
    EXPECT_EQ(Run("local s = srv:GetClient(0) s:SetFlags(12) return socket.ReadMsg(s)"), "hello");
    EXPECT_EQ(Run("return socketClient.Close(cli)"), "true");
    ASSERT_TRUE(PumpUntil([&] { return Server()->GetNbClients() == 0; }));

    RawSocket a = RawSocket::Connect(port), b = RawSocket::Connect(port), c = RawSocket::Connect(port);
    ASSERT_TRUE(PumpUntil([&] { return Server()->GetNbClients() == 3; }));
    // The server's end of A: the connection whose peer port is A's.
    sockaddr_in local{};
    socklen_t length = sizeof local;
    ASSERT_EQ(::getsockname(a.Fd(), reinterpret_cast<sockaddr*>(&local), &length), 0);
    int index = -1;
    for (int i = 0; i < 3; ++i)
    {
        wxIPV4address peer;
        if (Server()->GetClient(i)->GetPeer(peer) && peer.Service() == ntohs(local.sin_port))
            index = i;
    }
    ASSERT_GE(index, 0);
    std::string sent(9000, '\0');
    for (size_t i = 0; i < sent.size(); ++i)
        sent[i] = static_cast<char>('a' + i % 26);
    ASSERT_TRUE(a.Send(sent));
    std::string atB, atC;
    const std::string broadcast = "return srv:ReadAndBroadcast(srv:GetClient(" + std::to_string(index) + "))";
    ASSERT_TRUE(PumpUntil([&] {
        if (advSocketMessage::WaitReadable(*Server()->GetClient(index), 0))
        {
            EXPECT_EQ(Run(broadcast), "true");
        }
        atB += b.Receive();
        atC += c.Receive();
        return atB.size() >= sent.size() && atC.size() >= sent.size();
    }));
    EXPECT_EQ(atB, sent);
    EXPECT_EQ(atC, sent);
    EXPECT_EQ(a.Receive(), "");
}

// A table of 2,000 values goes as one datagram of 2,000 bytes.
TEST_F(LuaSocketLibrariesTest, LargeTableIsOneDatagram)
{
    RawDatagram peer("127.0.0.1");
    const std::string port = std::to_string(peer.Port());
    EXPECT_EQ(Run("d = datagramSocket.Open('127.0.0.1', " + port +
                  ", 32, '127.0.0.2') "
                  "local t = {} for i = 1, 2000 do t[i] = i % 256 end return d:WriteByte(t)"),
              "2000");
    const std::string got = peer.Receive(2000);
    ASSERT_EQ(got.size(), 2000u);
    EXPECT_EQ(static_cast<unsigned char>(got[0]), 1);
    EXPECT_EQ(static_cast<unsigned char>(got[1999]), 2000 % 256);
    EXPECT_EQ(peer.Receive(0), "");
    EXPECT_EQ(Run("return datagramSocket.Close(d)"), "true");
}

// The one-shot sender: a reply is cut at its first pause; a peer that never
// answers gives no event once the wait is over; no client is left behind.
TEST_F(LuaSocketLibrariesTest, TcpThreadReplyPausesAndSilence)
{
    std::vector<wxString> replies;
    m_owner.Bind(advEVT_TCP_REPLY, [&](wxThreadEvent& event) { replies.push_back(event.GetString()); });
    int port = 0;
    RawSocket listener = RawSocket::Listen(port);
    const size_t clients = advSocketClient::GetCount();
    const auto send = [&] {
        auto* thread = new tcpThread(&m_owner, 7, "127.0.0.1", static_cast<unsigned short>(port), "ABCD", true, false);
        ASSERT_EQ(thread->Run(), wxTHREAD_NO_ERROR);
    };
    const auto accepted = [&] {
        RawSocket peer;
        EXPECT_TRUE(PumpUntil([&] { return (peer = listener.Accept()).IsOk(); }));
        std::string got;
        EXPECT_TRUE(PumpUntil([&] { return (got += peer.Receive()).size() >= 5; }));
        return peer;
    };

    // The rest of the reply comes only after the event: a pause.
    send();
    RawSocket peer = accepted();
    ASSERT_TRUE(peer.Send("first"));
    ASSERT_TRUE(PumpUntil([&] { return replies.size() == 1; }));
    ASSERT_TRUE(peer.Send("second"));
    EXPECT_TRUE(PumpUntil([&] { return peer.DrainedToEnd(); }));
    PumpReady();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0], "first");

    // Silence: the sender gives up after its wait and closes.
    tcpThread::SetWaitMs(100);
    send();
    peer = accepted();
    EXPECT_TRUE(PumpUntil([&] { return peer.DrainedToEnd(); }));
    tcpThread::SetWaitMs(1000);
    PumpReady();
    EXPECT_EQ(replies.size(), 1u);
    EXPECT_EQ(advSocketClient::GetCount(), clients);
}
