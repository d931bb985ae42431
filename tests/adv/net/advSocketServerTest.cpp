// The listening end: connections, dispatch, broadcasts, status lines and the
// reader threads of framed binary messages, against plain system sockets.
#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "advSocketMessage.h"
#include "advSocketServer.h"
#include "luaTable.h"
#include "socketTestSupport.h"
#include "testMessageLines.h"
#include "testSupport.h"

namespace
{
// Opens a listening server on loopback and drives it with plain sockets, in two modes. In the
// first, the event loop reads zero-terminated JSON messages, buffers them per connection and
// dispatches them by key. In the second, a reader thread for the connection takes framed binary
// messages and calls the message handler, so data shared with that handler needs a lock or an
// atomic. Even then the loop must be pumped, because accepting peers and removing the records of
// ended connections happen there. Peers connect in order, and tests rely on peer i being the
// server's client i.
class SocketServerTest : public SocketLoopTest
{
protected:
    void TearDown() override
    {
        // Both limits are static and are lowered by some tests, so they are restored here for the
        // tests that follow.
        advSocketMessage::SetMaxPending(advSocketMessage::kDefaultMaxPending);
        advSocketMessage::SetBodyTimeLimitMs(advSocketMessage::kDefaultBodyTimeLimitMs);
    }

    std::unique_ptr<advSocketServer> Open(const wxString& name = "Socket Server Test")
    {
        // Port 0 lets the system choose, so tests can run side by side; the real port is then
        // asked for with GetPort().
        auto server = std::make_unique<advSocketServer>(&m_owner, LoopbackAddress(0), wxSOCKET_NOWAIT, name, &m_lines);
        EXPECT_TRUE(server->IsOk());
        return server;
    }
    // `count` peers connected and accepted.
    std::vector<RawSocket> Peers(advSocketServer& server, int count)
    {
        std::vector<RawSocket> peers;
        for (int i = 0; i < count; ++i)
            peers.push_back(RawSocket::Connect(server.GetPort()));
        // A peer's connect succeeds as soon as the system has queued it, but the server counts it
        // after its loop has run. With a connection callback installed the count would stay at 0,
        // so this helper does not fit such a test.
        EXPECT_TRUE(PumpUntil([&] { return server.GetNbClients() >= count; }));
        return peers;
    }
    bool HasLine(const wxString& text, int type) const
    {
        for (const auto& [t, k] : m_lines.lines)
            if (t == text && k == type)
                return true;
        return false;
    }

    MessageLines m_lines;
};

// The peer's own local address is the address the server sees at the far end, so this gives the
// text expected in its status lines.
wxString Peer(const RawSocket& socket)
{
    sockaddr_in a{};
    socklen_t length = sizeof a;
    ::getsockname(socket.Fd(), reinterpret_cast<sockaddr*>(&a), &length);
    // The port is stored in network byte order and must be turned round before printing.
    return wxString::Format("127.0.0.1:%u", static_cast<unsigned>(ntohs(a.sin_port)));
}
} // namespace

TEST_F(SocketServerTest, StatusLinesOfAConnection)
{
    auto server = Open();
    const wxString description = server->GetDescription();
    EXPECT_TRUE(description.StartsWith(wxString::Format("Socket Server Test[127.0.0.1:%d", server->GetPort())))
        << description;
    EXPECT_TRUE(HasLine(description + " Open Ok ....", advMESSAGE_SUCCESS));
    std::vector<RawSocket> peers = Peers(*server, 1);
    EXPECT_TRUE(HasLine(description + " : Add Connection 127.0.0.1", advMESSAGE_SUCCESS));
    // Has to be read before the socket is closed, since afterwards it has no address to ask for.
    const wxString peer = Peer(peers[0]);
    peers[0].Close();
    ASSERT_TRUE(PumpUntil([&] { return server->GetNbClients() == 0; }));
    EXPECT_TRUE(HasLine(description + " : Connection Lost : client Remove from " + peer + " accepted",
                        advMESSAGE_SUCCESS));
    // A socket that is no client.
    wxSocketBase stranger;
    // An unknown socket is refused with false and an error line that carries just the server's
    // name, without its address.
    EXPECT_FALSE(server->RemoveClient(&stranger));
    EXPECT_TRUE(HasLine("Socket Server Test : Connection Lost : socket unknown !", advMESSAGE_ERROR));
}

TEST_F(SocketServerTest, PortInUseCannotListen)
{
    int port = 0;
    // Held until the end of the test, so the port stays taken while the server tries to open it.
    RawSocket taken = RawSocket::Listen(port);
    advSocketServer server(&m_owner, LoopbackAddress(port), wxSOCKET_NOWAIT, "Socket Server Busy", &m_lines);
    // A failed server is still a valid object: it reports the error once and answers with no
    // clients.
    EXPECT_FALSE(server.IsOk());
    ASSERT_EQ(m_lines.lines.size(), 1u);
    EXPECT_EQ(m_lines.lines[0].second, advMESSAGE_ERROR);
    // The address before the colon is empty: nothing listens.
    EXPECT_TRUE(m_lines.lines[0].first.StartsWith(wxString::Format("Socket Server Busy[:%d", port)));
    EXPECT_TRUE(m_lines.lines[0].first.EndsWith("] Could not listen at the specified port !"));
    EXPECT_EQ(server.GetNbClients(), 0);
}

TEST_F(SocketServerTest, DispatchByKeyPerConnection)
{
    auto server = Open();
    std::vector<std::string> got;
    std::vector<RawSocket> peers = Peers(*server, 2);
    server->AddKeyHandler("<a>", [&](luaTable& record, advSocketServer& s, wxSocketBase* socket) {
        // The index is found by comparing sockets, which shows which connection the handler was
        // given.
        got.push_back("a" + record.GetString("n").utf8_string() + (socket == s.GetClient(1) ? "@1" : "@0"));
    });
    server->AddKeyHandler("*", [&](luaTable& record, advSocketServer&, wxSocketBase*) {
        got.push_back("*" + record.GetString("n").utf8_string());
    });
    ASSERT_TRUE(peers[1].Send(Message(R"({"key":"<a>","n":"1"})") + Message(R"({"key":"<b>","n":"2"})") +
                              R"({"key":"<a>","n")"));
    ASSERT_TRUE(PumpUntil([&] { return got.size() >= 2; }));
    // Sent while the other connection holds half a message. With a buffer shared between
    // connections the two would run together and neither could be read.
    ASSERT_TRUE(peers[0].Send(Message(R"({"n":"3"})")));
    ASSERT_TRUE(peers[1].Send(Message(R"(:"4"})")));
    ASSERT_TRUE(PumpUntil([&] { return got.size() >= 4; }));
    // Nothing fixes the order between two connections, so the last two entries are sorted; "*"
    // comes before "a". The first two came over one connection and must already be in order.
    std::sort(got.begin() + 2, got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"a1@1", "*2", "*3", "a4@1"}));
}

TEST_F(SocketServerTest, PythonPeerInteroperates)
{
    auto server = Open();
    server->AddKeyHandler("<hello>", [](luaTable& record, advSocketServer&, wxSocketBase* socket) {
        luaTable reply;
        reply.SetString("key", "<reply>").SetInt("n", record.GetInt("n")).SetString("text", record.GetString("text"));
        SendSocketTable(socket, reply, false);
    });
    const char* source = std::getenv("RT_SOURCE_DIR");
    const std::string script = std::string(source ? source : "..") + "/tests/adv/net/socket_peer.py";
    // -1 means still running; it is atomic because the thread writes it while the loop below reads
    // it.
    std::atomic<int> status{-1};
    // std::system blocks until the script ends, and the script needs answers from this server, so
    // it runs in a thread while the main one pumps.
    std::thread peer([&] {
        status = std::system(("python3 '" + script + "' " + std::to_string(server->GetPort())).c_str());
    });
    const bool done = PumpUntil([&] { return status.load() != -1; }, 30000);
    // Joined before the assertion: leaving the test with a joinable thread would end the whole
    // program.
    peer.join();
    ASSERT_TRUE(done);
    EXPECT_EQ(status.load(), 0);
}

TEST_F(SocketServerTest, ConnectionCallbackDecides)
{
    auto server = Open();
    std::vector<wxSocketBase*> offered;
    server->SetOnConnection([&](advSocketServer&, wxSocketBase* socket) { offered.push_back(socket); });
    RawSocket peer = RawSocket::Connect(server->GetPort());
    // With a callback installed the server only offers the socket. It becomes a client when
    // AddClient is called, which is why the count is still 0 here.
    ASSERT_TRUE(PumpUntil([&] { return !offered.empty(); }));
    EXPECT_EQ(server->GetNbClients(), 0);
    ASSERT_NE(offered[0], nullptr);
    EXPECT_NE(server->AddClient(offered[0]), nullptr);
    EXPECT_EQ(server->GetNbClients(), 1);
    EXPECT_EQ(server->AddClient(nullptr), nullptr);
}

TEST_F(SocketServerTest, WritesGoToEveryConnection)
{
    auto server = Open();
    luaTable record;
    record.SetString("key", "<x>");
    server->SendTable(record, false); // no connection: nothing, no failure
    std::vector<RawSocket> peers = Peers(*server, 3);
    // Three clients have the indexes 0 to 2; an index past either end gives null.
    EXPECT_EQ(server->GetClient(3), nullptr);
    EXPECT_EQ(server->GetClientRecord(-1), nullptr);
    server->BroadcastText(L"{\"t\":\"\u00e9\"}", true, 0);
    server->WriteString(L"\u00e9", false);
    server->WriteByte('!');
    // Unlike the three writes before it, this one reaches just the first connection, as the
    // expected text below shows.
    server->SendTable(record, false);
    for (size_t i = 0; i < peers.size(); ++i)
    {
        std::string got;
        // The 13 bytes are 10 of JSON with the accent in UTF-8, its closing zero, one 8-bit accent
        // and the exclamation mark. The length is given because of the zero in the middle.
        const std::string expected = std::string("{\"t\":\"\xC3\xA9\"}\0\xE9!", 13) + (i == 0 ? Message(R"({"key":"<x>"})") : "");
        ASSERT_TRUE(PumpUntil([&] {
            got += peers[i].Receive();
            return got.size() >= expected.size();
        }));
        EXPECT_EQ(got, expected) << i;
    }
}

TEST_F(SocketServerTest, ReadAndBroadcastRelaysRawBytes)
{
    auto server = Open();
    // An input handler takes the place of the dispatch by key: the bytes are passed on as they
    // come, with no need for a closing zero.
    server->SetOnInput([](advSocketServer& s, wxSocketBase* socket) { s.ReadAndBroadcast(socket); });
    std::vector<RawSocket> peers = Peers(*server, 3);
    const std::string bytes(10000, 'r');
    ASSERT_TRUE(peers[0].Send(bytes));
    for (int i : {1, 2})
    {
        std::string got;
        // The 10000 bytes may arrive in several reads, so they are gathered until all are there.
        ASSERT_TRUE(PumpUntil([&] {
            got += peers[static_cast<size_t>(i)].Receive();
            return got.size() >= bytes.size();
        }));
        EXPECT_EQ(got, bytes);
    }
    // The sender is left out of the broadcast.
    EXPECT_EQ(peers[0].Receive(20), "");
}

TEST_F(SocketServerTest, RemoveAllClientsClosesEveryConnection)
{
    auto server = Open();
    std::vector<RawSocket> peers = Peers(*server, 3);
    server->RemoveAllClients();
    EXPECT_EQ(server->GetNbClients(), 0);
    for (RawSocket& peer : peers)
        EXPECT_TRUE(PumpUntil([&] { return peer.PeerClosed(); }));
}

TEST_F(SocketServerTest, HandlerMayRemoveItsConnection)
{
    auto server = Open();
    int after = 0;
    server->AddKeyHandler("<bye>", [](luaTable&, advSocketServer& s, wxSocketBase* socket) {
        // Removes the connection whose messages are being dispatched, so the loop must stop there:
        // the "<a>" sent in the same piece may not reach its handler.
        s.RemoveClient(socket);
    });
    server->AddKeyHandler("<a>", [&](luaTable&, advSocketServer&, wxSocketBase*) { ++after; });
    std::vector<RawSocket> peers = Peers(*server, 1);
    ASSERT_TRUE(peers[0].Send(Message(R"({"key":"<bye>"})") + Message(R"({"key":"<a>"})")));
    ASSERT_TRUE(PumpUntil([&] { return server->GetNbClients() == 0; }));
    PumpReady();
    EXPECT_EQ(after, 0);
    EXPECT_TRUE(PumpUntil([&] { return peers[0].PeerClosed(); }));
}

TEST_F(SocketServerTest, OverlongMessageDropsTheConnection)
{
    // 32 * 1024 is the 32768 quoted in the error line; the 100 KiB sent below contain no zero
    // byte.
    advSocketMessage::SetMaxPending(32 * 1024);
    auto server = Open();
    std::vector<RawSocket> peers = Peers(*server, 1);
    ASSERT_TRUE(peers[0].Send("{\"v\":\"" + std::string(100 * 1024, 'x')));
    ASSERT_TRUE(PumpUntil([&] { return server->GetNbClients() == 0; }));
    EXPECT_TRUE(HasLine(server->GetDescription() + L" : message de plus de 32768 octets sans fin, connexion fermée",
                        advMESSAGE_ERROR));
    EXPECT_TRUE(PumpUntil([&] { return peers[0].PeerClosed(); }));
}

TEST_F(SocketServerTest, RegistryLookUps)
{
    int created = 0, destroyed = 0;
    m_owner.Bind(advEVT_SOCKET_SERVER_CREATED, [&](wxThreadEvent&) { ++created; });
    m_owner.Bind(advEVT_SOCKET_SERVER_DESTROYED, [&](wxThreadEvent&) { ++destroyed; });
    int target = 0;
    auto a = std::make_unique<advSocketServer>(&m_owner, LoopbackAddress(0), wxSOCKET_NOWAIT, "Socket Server Command",
                                               &m_lines, &target);
    auto b = Open("Socket Server Flow");
    // No pumping was needed: the created events are handled inside the constructors.
    EXPECT_EQ(created, 2);
    EXPECT_EQ(advSocketServer::FindByName("Socket Server Command"), a.get());
    EXPECT_EQ(advSocketServer::FindByName("socket server command"), nullptr);
    EXPECT_EQ(advSocketServer::FindByTargetAndPort(&target, a->GetPort()), a.get());
    static const int relayTag = 0;
    b->SetOnInput([](advSocketServer&, wxSocketBase*) {}, &relayTag);
    EXPECT_EQ(advSocketServer::FindByInputHandler(&relayTag), b.get());
    int walked = 0;
    advSocketServer::ForEach([&](advSocketServer*) { ++walked; });
    // Exactly two, so this also fails if an earlier test left a server alive.
    EXPECT_EQ(walked, 2);
    b.reset();
    EXPECT_EQ(destroyed, 1);
    // Deletes the server that the smart pointer still holds, so the pointer is released right
    // after, without a second delete. No destroyed event is sent, and the counter stays at 1.
    EXPECT_EQ(advSocketServer::DeleteAllOf(&target), 1);
    (void)a.release(); // deleted by DeleteAllOf
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(advSocketServer::DeleteAll(), 0);
}

// ---------------------------------------------------------------- binary reader threads

namespace
{
// Filled by reader threads and read by the test, so both lists are used under the lock.
struct Received
{
    std::mutex lock;
    std::vector<size_t> lengths;
    std::vector<std::string> heads;
    size_t Count()
    {
        // The mutex is not recursive: calling this while already holding the lock would hang.
        std::lock_guard<std::mutex> guard(lock);
        return lengths.size();
    }
};

// Records what a server delivers. The record is shared with the handler:
// after a failed wait a test returns while the server may still deliver.
std::shared_ptr<Received> RecordMessages(advSocketServer& server)
{
    auto received = std::make_shared<Received>();
    server.SetOnMessage([received](const void* data, size_t length, advSocketServer&, wxSocketBase*) {
        std::lock_guard<std::mutex> guard(received->lock);
        received->lengths.push_back(length);
        // A message without data still adds its length, so the two lists need not be equally long.
        if (data)
            received->heads.emplace_back(static_cast<const char*>(data), std::min<size_t>(length, 4));
    });
    return received;
}
} // namespace

TEST_F(SocketServerTest, BinaryReaderGrowsToItsCapAndStops)
{
    auto server = Open("Socket Server Msg");
    // The handler is in place before a peer connects, so no message can come in without one.
    const std::shared_ptr<Received> shared = RecordMessages(*server);
    Received& received = *shared;
    std::vector<RawSocket> peers = Peers(*server, 1);
    advThreadSocketServer* thread = server->GetClientRecord(0)->GetThread();
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(thread->GetBufferSize(), 0x100000u);

    const size_t MiB = 0x100000;
    // Exactly the buffer: delivered whole, and the buffer doubles for the next one.
    struct Step
    {
        size_t sent;
        size_t delivered;
        size_t bufferAfter;
    };
    // A message that fills the buffer or exceeds it doubles the buffer for the next one, up to 5
    // MiB: after 4 MiB, doubling would give 8 and is held at 5. The excess is read and dropped,
    // otherwise the next frame would start in the middle of the old body.
    const Step steps[] = {
        {100, 100, MiB},
        {MiB, MiB, 2 * MiB},
        {3 * MiB, 2 * MiB, 4 * MiB},     // cut to the buffer
        {4 * MiB, 4 * MiB, 5 * MiB},     // grows, but not past 5 MiB
        {6 * MiB, 5 * MiB, 5 * MiB},     // cut, and no more growth
        {5 * MiB, 5 * MiB, 5 * MiB},
        {0, 0, 5 * MiB},                 // an empty message is not delivered
        {7, 7, 5 * MiB},
    };
    size_t expectedCount = 0;
    for (const Step& step : steps)
    {
        std::string body(step.sent, 'b');
        // Marks the first byte, so the heads show that a delivered text begins where the body
        // does, even when its end was cut off.
        if (!body.empty())
            body[0] = 'H';
        ASSERT_TRUE(peers[0].Send(Frame(body)));
        if (step.delivered)
            ++expectedCount;
        // Both are awaited because the buffer may grow after the handler has returned. For the
        // empty message the condition holds from the start, so a wrong delivery would show in the
        // next step's count.
        ASSERT_TRUE(PumpUntil([&] { return received.Count() == expectedCount && thread->GetBufferSize() == step.bufferAfter; }))
            << step.sent;
    }
    std::lock_guard<std::mutex> guard(received.lock);
    std::vector<size_t> delivered;
    for (const Step& step : steps)
        if (step.delivered)
            delivered.push_back(step.delivered);
    EXPECT_EQ(received.lengths, delivered);
    // The last body is "Hbbbbbb", of which the first four bytes are kept.
    EXPECT_EQ(received.heads.back(), "Hbbb");
    EXPECT_EQ(server->GetNbClients(), 1); // no socket events: still a client after every message
}

TEST_F(SocketServerTest, BinaryReaderEndsOnClosingAndRemovesItsRecord)
{
    auto server = Open("Socket Server Msg");
    const std::shared_ptr<Received> shared = RecordMessages(*server);
    Received& received = *shared;
    std::vector<RawSocket> peers = Peers(*server, 2);
    // RemoveClient on a connection read by a thread answers at once and
    // leaves the record until the thread has ended.
    wxSocketBase* first = server->GetClient(0);
    EXPECT_TRUE(server->RemoveClient(first));
    // The loop has not been pumped since the removal, so the record must still be found and still
    // name its socket.
    EXPECT_EQ(server->FindClientRecord(first)->GetSocket(), first);
    ASSERT_TRUE(PumpUntil([&] { return server->GetNbClients() == 1; }));
    EXPECT_TRUE(PumpUntil([&] { return peers[0].PeerClosed(); }));
    // The other connection ends when its peer goes.
    ASSERT_TRUE(peers[1].Send(Frame("last")));
    // Waits for the delivery before closing, so the message and the end of the connection are
    // checked separately.
    ASSERT_TRUE(PumpUntil([&] { return received.Count() == 1; }));
    peers[1].Close();
    ASSERT_TRUE(PumpUntil([&] { return server->GetNbClients() == 0; }));
    size_t lost = 0;
    for (const auto& [text, type] : m_lines.lines)
        lost += text.Contains("Connection Lost : client Remove from") ? 1 : 0;
    // One line for each connection, whether the server removed it or its peer went away.
    EXPECT_EQ(lost, 2u);
}

TEST_F(SocketServerTest, BinaryReaderGivesUpOnAStalledBodyAndBadFrames)
{
    // Short enough for the test to wait out; with the default limit the stalled reader would hold
    // on longer.
    advSocketMessage::SetBodyTimeLimitMs(150);
    auto server = Open("Socket Server Msg");
    server->SetOnMessage([](const void*, size_t, advSocketServer&, wxSocketBase*) {});
    std::vector<RawSocket> peers = Peers(*server, 2);
    // A header announcing 1000 bytes, then 10 bytes and silence.
    ASSERT_TRUE(peers[0].Send(Frame(std::string(10, 'x'), 1000).substr(0, 18)));
    // Not a frame at all.
    ASSERT_TRUE(peers[1].Send(std::string("GET / HTTP/1.1\r\n\r\n")));
    // The first reader gives up when the body's time is over: the 18 bytes are 8 of header and 10
    // of the 1000 announced. The second fails at once, as its first bytes are not a frame's
    // opening mark.
    ASSERT_TRUE(PumpUntil([&] { return server->GetNbClients() == 0; }));
    EXPECT_TRUE(PumpUntil([&] { return peers[0].PeerClosed() && peers[1].PeerClosed(); }));
}

TEST_F(SocketServerTest, BinaryReaderDropsAFrameWithAWrongEndMark)
{
    auto server = Open("Socket Server Msg");
    const std::shared_ptr<Received> shared = RecordMessages(*server);
    Received& received = *shared;
    std::vector<RawSocket> peers = Peers(*server, 1);
    // A whole frame whose end mark is off by one bit, then a sound frame: the
    // reader stops at the first, so neither is delivered.
    std::string wrongEnd = Frame("corps");
    // The end mark starts 8 bytes before the end of the frame, so this changes the mark and leaves
    // the body whole.
    wrongEnd[wrongEnd.size() - 8] ^= 0x01;
    ASSERT_TRUE(peers[0].Send(wrongEnd + Frame("suite")));
    ASSERT_TRUE(PumpUntil([&] { return server->GetNbClients() == 0; }));
    EXPECT_TRUE(PumpUntil([&] { return peers[0].PeerClosed(); }));
    // The body had arrived complete, yet it is held back until its end mark has been checked.
    EXPECT_EQ(received.Count(), 0u);
}

TEST_F(SocketServerTest, DestroyingAServerEndsItsReaderThreads)
{
    auto server = Open("Socket Server Msg");
    std::atomic<int> calls{0};
    server->SetOnMessage([&](const void*, size_t, advSocketServer&, wxSocketBase*) { ++calls; });
    std::vector<RawSocket> peers = Peers(*server, 3);
    ASSERT_TRUE(peers[2].Send(Frame("x")));
    // One delivered message proves that a reader thread is at work when the server is destroyed;
    // the other two are waiting for input.
    ASSERT_TRUE(PumpUntil([&] { return calls.load() == 1; }));
    // Must end all three threads, including those waiting for bytes that will not come, before the
    // handler and its counter go away.
    server.reset();
    for (RawSocket& peer : peers)
        EXPECT_TRUE(PumpUntil([&] { return peer.PeerClosed(); }));
    PumpReady(); // an end queued by a thread must find nothing to do
}
