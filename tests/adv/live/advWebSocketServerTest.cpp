// The websocket servers with browsers (clients of the same library) on
// loopback: broadcasts in order, flows conflated, commands whole however
// they are cut, replies through the owner, the peers' trust, the caps, and
// the registry.
#include <algorithm>
#include <string>
#include <vector>

#include "advWebSocketServer.h"
#include "liveTestSupport.h"
#include "luaTable.h"

namespace
{
using WebSocketServerTest = LiveLoopTest;

// A raw peer that opens a websocket and then never reads.
RawSocket StalledBrowser(int port, const char* protocol)
{
    // The handshake is written by hand, so no client library reads the socket in the background.
    // The server's answer stays unread too: the caller learns from GetNbClients() that the
    // connection was accepted.
    RawSocket peer = RawSocket::Connect(port);
    const std::string request = std::string("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                                            "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                            "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Protocol: ") +
                                protocol + "\r\n\r\n";
    peer.Send(request);
    return peer;
}
} // namespace

// The server must count both browsers before the first send, so that neither can miss a text and
// both lists can be compared whole.
TEST_F(WebSocketServerTest, BroadcastDeliversEveryTextInOrder)
{
    // The case never deletes its server: TearDown stops whatever still runs. The port is m_base +
    // 6, and as m_base is a multiple of 16, the offset alone decides the port's low four bits.
    auto* server = advWebSocketServerBroadcast::Create(Settings(6));
    ASSERT_TRUE(Listening(server));
    auto* first = Connected(m_base + 6, "lws_broadcast");
    auto* second = Connected(m_base + 6, "lws_broadcast");
    ASSERT_TRUE(PumpUntil([&] { return server->GetNbClients() == 2; }));
    // Two sends before the thread wakes: both texts, in order, one frame each.
    EXPECT_TRUE(server->Send(std::string("{\"n\":1}")));
    // The wxString overload has to put UTF-8 on the wire: the accented letter is expected below as
    // the two bytes C3 A9.
    EXPECT_TRUE(server->Send(wxString::FromUTF8("{\"n\":\"é\"}")));
    // Two texts merged into one frame would leave the count at 1, and this wait would run out.
    ASSERT_TRUE(PumpUntil([&] { return m_browsers.Count(first) == 2 && m_browsers.Count(second) == 2; }));
    const std::vector<std::string> expected = {"{\"n\":1}", "{\"n\":\"\xc3\xa9\"}"};
    EXPECT_EQ(m_browsers.Received(first), expected);
    EXPECT_EQ(m_browsers.Received(second), expected);
    // Each send after the thread has taken the queue wakes it again: one
    // wake-up serves the frames queued before it, never the later ones.
    for (size_t n = 3; n <= 30; ++n)
    {
        EXPECT_TRUE(server->Send(wxString::Format("{\"n\":%zu}", n)));
        // n goes on from the two texts already received, so it is also the total each browser must
        // hold. Waiting inside the loop empties the queue before the next send: a lost wake-up
        // fails at its own n instead of being hidden by the following send.
        ASSERT_TRUE(PumpUntil([&] { return m_browsers.Count(first) == n && m_browsers.Count(second) == n; })) << n;
    }
    EXPECT_EQ(m_browsers.Received(first).back(), "{\"n\":30}");
    // Empty texts are refused.
    EXPECT_FALSE(server->Send(std::string()));
    EXPECT_FALSE(server->Send(wxString()));
    EXPECT_EQ(server->GetKindName(), "broadcast");
}

TEST_F(WebSocketServerTest, FlowSendsOnlyTheNewestTextOnceAndNothingToALateJoiner)
{
    auto* server = advWebSocketServerFlow::Create(Settings(7));
    ASSERT_TRUE(Listening(server));
    auto* browser = Connected(m_base + 7, "lws_flow");
    ASSERT_TRUE(PumpUntil([&] { return server->GetNbClients() == 1; }));
    // Three sends under the server's nose: held as one wake-up's worth.
    {
        // The three arrive before the thread looks: each Send wakes it, so
        // the check is on what reaches the browser.
        server->Send(std::string("a"));
        server->Send(std::string("b"));
        server->Send(std::string("c"));
    }
    // How many texts arrive depends on when the thread wakes: "c" alone, "a" then "c", "b" then
    // "c", or all three are right. The wait is therefore on the last text and not on a count.
    ASSERT_TRUE(PumpUntil([&] {
        const auto got = m_browsers.Received(browser);
        return !got.empty() && got.back() == "c";
    }));
    // Handles what is still queued, so that a second copy of "c" would be in the list before it is
    // counted.
    PumpReady();
    const auto got = m_browsers.Received(browser);
    // Never more than was sent, in order, and "c" exactly once.
    EXPECT_LE(got.size(), 3u);
    EXPECT_EQ(std::count(got.begin(), got.end(), "c"), 1);
    // The flow keeps no text once it is sent, which is why the late browser below has nothing to
    // be given.
    EXPECT_EQ(server->GetRingCount(), 0);
    // A browser that comes later gets nothing until the next message.
    auto* late = Connected(m_base + 7, "lws_flow");
    ASSERT_TRUE(PumpUntil([&] { return server->GetNbClients() == 2; }));
    PumpReady();
    EXPECT_EQ(m_browsers.Count(late), 0u);
    // Empties the first browser's list, so that a count of 1 means "d" for both browsers.
    m_browsers.Forget(browser);
    server->Send(std::string("d"));
    ASSERT_TRUE(PumpUntil([&] { return m_browsers.Count(late) == 1 && m_browsers.Count(browser) == 1; }));
    EXPECT_EQ(m_browsers.Received(late)[0], "d");
    EXPECT_EQ(m_browsers.Received(browser)[0], "d");
    EXPECT_FALSE(server->Send(std::string()));
}

TEST_F(WebSocketServerTest, FlowNeverSendsOlderMessagesToALaterBrowser)
{
    auto* server = advWebSocketServerFlow::Create(Settings(7));
    // These three go out before any browser exists, and even before the server is known to listen.
    // They must be dropped, not held for the first one to connect.
    server->Send(std::string("a"));
    server->Send(std::string("b"));
    server->Send(std::string("c"));
    ASSERT_TRUE(Listening(server));
    auto* browser = Connected(m_base + 7, "lws_flow");
    ASSERT_TRUE(PumpUntil([&] { return server->GetNbClients() == 1; }));
    server->Send(std::string("d"));
    // The wait accepts more than one text on purpose: if an old one came first, the comparison
    // below shows it, where a wait for exactly one could only time out.
    ASSERT_TRUE(PumpUntil([&] { return m_browsers.Count(browser) >= 1; }));
    PumpReady();
    EXPECT_EQ(m_browsers.Received(browser), std::vector<std::string>{"d"});
    EXPECT_EQ(server->GetRingCount(), 0);
}

TEST_F(WebSocketServerTest, FlowBinarySendsBinaryFrames)
{
    auto* server = advWebSocketServerFlowBinary::Create(Settings(8));
    ASSERT_TRUE(Listening(server));
    auto* browser = Connected(m_base + 8, "lws_flow_binary");
    ASSERT_TRUE(PumpUntil([&] { return server->GetNbClients() == 1; }));
    // The length is given because the first byte is zero: built from the pointer alone, the string
    // would be empty.
    const std::string bytes("\x00\x01\xff\x02", 4);
    EXPECT_TRUE(server->Send(bytes.data(), bytes.size()));
    ASSERT_TRUE(PumpUntil([&] { return m_browsers.Count(browser) == 1; }));
    EXPECT_EQ(m_browsers.Received(browser)[0], bytes);
    EXPECT_TRUE(m_browsers.IsBinary(browser, 0));
    EXPECT_FALSE(server->Send(bytes.data(), 0));
    // A null pointer is refused even with a length that is not zero.
    EXPECT_FALSE(server->Send(nullptr, 4));
    EXPECT_EQ(server->GetKindName(), "flow_binary");
}

TEST_F(WebSocketServerTest, AFragmentedCommandOfThreeMegabytesIsHandledOnceAndAnswered)
{
    auto* server = advWebSocketServerCommand::Create(Settings(5));
    ASSERT_TRUE(Listening(server));
    // Port P+5 takes this path in CommandOwner: 5 & 9 is 1, not 9, so the parsed command goes to
    // `forward` and not to the server's own handlers.
    m_commands.forward = [](luaTable& command, luaTable& reply) {
        reply.SetInt("size", static_cast<int>(command.GetString("text", "").length()));
        return true;
    };
    auto* browser = Connected(m_base + 5, "lws_command");
    const std::string big = "{\"key\":\"<big>\",\"text\":\"" + std::string(3 * 1024 * 1024, 'x') + "\"}";
    // The text is 3145728 letters plus 25 bytes of JSON around them, so pieces of 65536 bytes make
    // 48 full ones and a last one of 25 bytes.
    m_browsers.Send(browser, big, 64 * 1024);
    ASSERT_TRUE(PumpUntil([&] { return m_browsers.Count(browser) == 1; }, 60000));
    PumpReady();
    // The owner must see one command. A server that passed on each piece would have recorded 49.
    ASSERT_EQ(m_commands.texts.size(), 1u);
    // The command is plain ASCII, so its length in characters equals the number of bytes sent.
    EXPECT_EQ(m_commands.texts[0].length(), big.size());
    EXPECT_EQ(m_browsers.Received(browser)[0], "{\"size\":3145728}");
    // The trace line is cut.
    EXPECT_TRUE(HasLine(wxString::Format("[USER]Command:[%d]{\"key\":\"<big>\"", m_base + 5), advMESSAGE_PLAIN));
}

TEST_F(WebSocketServerTest, NotJsonAndUnknownKeysGetNoReply)
{
    auto* command = advWebSocketServerCommand::Create(Settings(5, this));
    // Offset 9 makes (port & 9) == 9, so CommandOwner hands this server's commands to Dispatch and
    // the handlers added below, while offset 5 is answered by `forward`.
    auto* admin = advWebSocketServerCommand::Create(Settings(9, this));
    ASSERT_TRUE(Listening(command));
    ASSERT_TRUE(Listening(admin));
    int answered = 0;
    admin->AddHandler("<known>",
                      [&answered](void*, luaTable&, advWebSocketServerCommand& s, advWebSocketCommand& connection) {
        // Counts the runs, so that a handler called twice for one command is noticed even if one
        // reply got lost.
        ++answered;
        luaTable reply(luaTable::kReserve);
        reply.SetString("ok", "known");
        return s.Reply(connection, reply);
    });
    // The first handler of a key stays.
    admin->AddHandler("<known>", [](void*, luaTable&, advWebSocketServerCommand&, advWebSocketCommand&) {
        // Reached only if the second registration replaced the first or was run beside it.
        ADD_FAILURE() << "the second handler of a key";
        return false;
    });
    // This would answer any command that parses, so the silence after "not json" comes from the
    // failed parse, before `forward` is called.
    m_commands.forward = [](luaTable&, luaTable& reply) {
        reply.SetString("frame", "yes");
        return true;
    };
    auto* browser = Connected(m_base + 5, "lws_command");
    auto* administrator = Connected(m_base + 9, "lws_command");
    m_browsers.Send(browser, "not json");
    // The unknown key goes first on the same connection. Once the reply to the known key is there,
    // the unknown one has been handled, and a count of 1 shows it got no answer.
    m_browsers.Send(administrator, "{\"key\":\"<unknown>\"}");
    m_browsers.Send(administrator, "{\"key\":\"<known>\"}");
    ASSERT_TRUE(PumpUntil([&] { return m_browsers.Count(administrator) == 1; }));
    // On P+5 the same "[connection]" goes to the frame, not to the table.
    m_browsers.Send(browser, "{\"key\":\"[connection]\"}");
    ASSERT_TRUE(PumpUntil([&] { return m_browsers.Count(browser) == 1; }));
    PumpReady();
    EXPECT_EQ(m_browsers.Received(administrator), std::vector<std::string>{"{\"ok\":\"known\"}"});
    EXPECT_EQ(m_browsers.Received(browser), std::vector<std::string>{"{\"frame\":\"yes\"}"});
    EXPECT_EQ(answered, 1);
    // All four commands reach the owner, the unreadable and the unknown one included: they go
    // unanswered, but they are not hidden from it.
    EXPECT_EQ(m_commands.texts.size(), 4u);
}

TEST_F(WebSocketServerTest, ACommandThatIsNoUtf8IsDroppedWithALine)
{
    auto* server = advWebSocketServerCommand::Create(Settings(5));
    ASSERT_TRUE(Listening(server));
    auto* browser = Connected(m_base + 5, "lws_command");
    // As a text frame and as a binary frame: dropped, the connection stays.
    m_browsers.Send(browser, std::string("{\"key\":\"\xff\xfe\"}"));
    m_browsers.Send(browser, std::string("{\"key\":\"\xc3\"}"), 0, true);
    m_browsers.Send(browser, "{\"key\":\"<after>\"}");
    // The good command is sent last on the same connection, so when it is recorded the two bad
    // ones have already been passed over. Had one been let through, it would be texts[0].
    ASSERT_TRUE(PumpUntil([&] { return m_commands.texts.size() == 1; }));
    EXPECT_EQ(m_commands.texts[0], "{\"key\":\"<after>\"}");
    EXPECT_TRUE(m_browsers.IsConnected(browser));
    // Two lines are expected, one for each dropped frame. They are waited for because they may be
    // delivered after the command.
    ASSERT_TRUE(PumpUntil([&] {
        int lines = 0;
        for (const auto& [text, kind] : m_lines.lines)
            lines += text.Contains("not UTF-8") && kind == advMESSAGE_ERROR;
        return lines == 2;
    }));
}

TEST_F(WebSocketServerTest, ABusyPortGivesTheInitFailedLine)
{
    int port = 0;
    // The holder has to stay in scope for the whole case: it keeps the port taken while the server
    // tries to listen on it.
    RawSocket holder = RawSocket::Listen(port);
    advWebSocketServer::Settings settings = Settings(0);
    settings.port = port;
    // Create returns a server although its port is taken. The failure comes later, as a line from
    // the running server, so the pointer says nothing about success.
    auto* server = advWebSocketServerCommand::Create(settings);
    ASSERT_TRUE(PumpUntil([&] { return HasLine("[ERROR]lws command init failed", advMESSAGE_ERROR); }));
    EXPECT_TRUE(HasLine(wxString::Format("[USER]starting protocols_command (port %d) ...", port), advMESSAGE_PLAIN));
    // The server leaves the registry by itself.
    ASSERT_TRUE(PumpUntil([&] { return !advWebSocketServer::IsRegistered(server); }));
}

TEST_F(WebSocketServerTest, PeersOnThisMachineAndPeersWithTheTokenAreTrusted)
{
    advWebSocketServer::Settings settings = Settings(5);
    settings.token = "s3cret";
    auto* server = advWebSocketServerCommand::Create(settings);
    ASSERT_TRUE(Listening(server));
    std::vector<std::pair<bool, bool>> seen; // loopback, token
    // With onEvent set, CommandOwner returns before it parses or answers, so the "{}" commands get
    // no reply and each event is looked at exactly once.
    m_commands.onEvent = [&seen](advLiveCommandEvent& event) {
        const auto* connection = static_cast<const advWebSocketCommand*>(event.connection);
        seen.push_back({connection->IsLoopback(), connection->HasToken()});
        EXPECT_TRUE(event.server->IsPeerTrusted(event.connection));
        event.server->ReportCommandLine(event.connection, L"commande ignorée", advMESSAGE_WARNING);
    };
    // All three connect over loopback, so each is trusted, even with no token or a wrong one. The
    // path changes only what HasToken() says.
    for (const char* path : {"/", "/?token=wrong", "/?token=s3cret"})
    {
        auto* browser = Connected(m_base + 5, "lws_command", path);
        m_browsers.Send(browser, "{}");
    }
    ASSERT_TRUE(PumpUntil([&] { return seen.size() == 3; }));
    // The order in which three connections are served is not fixed. Sorted, false comes before
    // true, so the one with the right token is last.
    std::sort(seen.begin(), seen.end());
    const std::vector<std::pair<bool, bool>> expected = {{true, false}, {true, false}, {true, true}};
    EXPECT_EQ(seen, expected);
    // A line about a connection's command names the server and the peer.
    EXPECT_TRUE(PumpUntil([&] {
        return HasLine(wxString::Format(L"Web Socket Server Command [%d] 127.0.0.1 : commande ignorée", m_base + 5),
                       advMESSAGE_WARNING);
    }));
    // The function refers to the local `seen`, and TearDown still pumps queued events after that
    // vector is gone.
    m_commands.onEvent = nullptr;
}

TEST_F(WebSocketServerTest, ABrowserThatStopsReadingIsClosedPastTheCap)
{
    auto* server = advWebSocketServerBroadcast::Create(Settings(6));
    ASSERT_TRUE(Listening(server));
    RawSocket stalled = StalledBrowser(m_base + 6, "lws_broadcast");
    auto* reader = Connected(m_base + 6, "lws_broadcast");
    // A count of 2 also proves that the handwritten handshake was accepted.
    ASSERT_TRUE(PumpUntil([&] { return server->GetNbClients() == 2; }));
    // Two rounds of 12 MiB: the browser that reads has never more than that
    // waiting, however slowly it is served; the stalled one passes the cap.
    const std::string megabyte(1024 * 1024, 'm');
    // One round is 12582912 bytes, below the cap of 16777216, and the reader has taken it all
    // before the next begins. The stalled browser is owed 25165824 bytes after two, which leaves
    // about 8 MiB for what the system's socket buffers swallow.
    for (int round = 1; round <= 2; ++round)
    {
        for (int i = 0; i < 12; ++i)
            server->Send(megabyte);
        ASSERT_TRUE(PumpUntil([&] { return m_browsers.Count(reader) == 12u * round; }, 60000)) << round;
    }
    ASSERT_TRUE(PumpUntil([&] { return HasLine("more than 16777216 bytes waiting", advMESSAGE_ERROR); }));
    ASSERT_TRUE(PumpUntil([&] { return server->GetNbClients() == 1; }));
    EXPECT_TRUE(m_browsers.IsConnected(reader));
}

TEST_F(WebSocketServerTest, StopAllStopsEveryServerWithoutNotification)
{
    auto* a = advWebSocketServerBroadcast::Create(Settings(6));
    auto* b = advWebSocketServerFlow::Create(Settings(7));
    auto* c = advWebSocketServerCommand::Create(Settings(5));
    ASSERT_TRUE(Listening(a) && Listening(b) && Listening(c));
    // The count is exact because every earlier case stops its servers in TearDown. One left
    // running would show here.
    EXPECT_EQ(advWebSocketServer::GetCount(), 3u);
    EXPECT_EQ(advWebSocketServer::StopAll(), 3);
    EXPECT_EQ(advWebSocketServer::GetCount(), 0u);
    // An end notification would arrive as an event, so the queue is emptied before the count is
    // expected to be zero.
    PumpReady();
    EXPECT_EQ(m_commands.destroyed, 0);
    // Their ports are free again at once.
    for (int offset : {5, 6, 7})
        EXPECT_TRUE(IsPortFree(m_base + offset));
}

TEST_F(WebSocketServerTest, StopSessionKeepsTheOwnerAndOtherSessions)
{
    // Only the addresses matter: they serve as two distinct session keys, and the values are never
    // read.
    int one = 0, two = 0;
    auto* a = advWebSocketServerBroadcast::Create(Settings(6, &one));
    auto* b = advWebSocketServerFlow::Create(Settings(7, &two));
    ASSERT_TRUE(Listening(a) && Listening(b));
    EXPECT_EQ(advWebSocketServer::FindBySessionAndPort(&one, m_base + 6), a);
    // The port is in use, but by the other session: both parts of the key must match.
    EXPECT_EQ(advWebSocketServer::FindBySessionAndPort(&one, m_base + 7), nullptr);
    EXPECT_EQ(advWebSocketServer::StopSession(&one), 1);
    EXPECT_EQ(advWebSocketServer::FindBySessionAndPort(&one, m_base + 6), nullptr);
    EXPECT_EQ(advWebSocketServer::FindBySessionAndPort(&two, m_base + 7), b);
    // Unlike StopAll, stopping a session does tell the owner, and just once, as the second server
    // goes on running.
    ASSERT_TRUE(PumpUntil([&] { return m_commands.destroyed == 1; }));
}

TEST(advWebSocketServer, TheLibraryVersionIsMajorDotMinor)
{
    // The value is pinned, so building against a library with another major or minor number means
    // changing this line.
    EXPECT_EQ(advWebSocketServer::GetLibraryVersion(), "4.1");
}
