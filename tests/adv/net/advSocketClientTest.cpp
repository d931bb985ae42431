// The client end of the socket message protocol against a plain system socket.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "advSocketClient.h"
#include "advSocketMessage.h"
#include "luaTable.h"
#include "socketTestSupport.h"
#include "testMessageLines.h"
#include "testSupport.h"

namespace
{
// Runs the client on the test's own event loop while a plain socket plays the server, so both ends
// live in one thread and nothing moves unless a test pumps. The fixture opens a listener, a client
// connects to it, and the accepted peer then sends raw bytes or closes. Results come back through
// three shared stores: handler calls are appended to m_got, status lines to m_lines, and
// connections are counted in m_connections. A test first waits with PumpUntil for what must
// happen, then often calls PumpReady so that anything surplus would show up before the exact
// contents are compared.
class SocketClientTest : public SocketLoopTest
{
protected:
    // m_port goes in as 0, which lets the system pick a free port, and is read afterwards as the
    // port to connect to.
    void SetUp() override { m_listener = RawSocket::Listen(m_port); }
    // The limit is static and would outlast the test that lowered it, so it is put back after
    // every test, even one that stopped at a failed ASSERT.
    void TearDown() override { advSocketMessage::SetMaxPending(advSocketMessage::kDefaultMaxPending); }

    // A client of the listener, connected, with its peer accepted.
    std::unique_ptr<advSocketClient> Connected(void* target = nullptr)
    {
        auto client = std::make_unique<advSocketClient>(&m_owner, "127.0.0.1", m_port, &m_lines, target);
        // Set before Connect, so that the connection event cannot arrive without the counter in
        // place.
        client->SetOnConnection([this](advSocketClient&) { ++m_connections; });
        client->Connect(wxSOCKET_NOWAIT, true, wxSOCKET_INPUT_FLAG | wxSOCKET_CONNECTION_FLAG | wxSOCKET_LOST_FLAG,
                        false);
        // The count is not reset between calls: a second Connected() in the same test would pass
        // this wait at once and would also replace m_peer.
        EXPECT_TRUE(PumpUntil([&] { return m_connections > 0; }));
        // Accepting after the client reports its connection works because the system completes it
        // in the listener's queue, without waiting for Accept.
        m_peer = m_listener.Accept();
        EXPECT_TRUE(m_peer.IsOk());
        return client;
    }
    // Records "<key>:<n>" for every record a handler receives.
    advSocketClient::KeyHandler Recorder(const std::string& name)
    {
        // The name is copied because the handler outlives the argument; the fixture is held by
        // pointer, so the client must be gone before the fixture is.
        return [this, name](luaTable& record, advSocketClient&) {
            m_got.push_back(name + ":" + record.GetString("n").utf8_string());
        };
    }

    int m_port = 0;
    RawSocket m_listener;
    RawSocket m_peer;
    MessageLines m_lines;
    int m_connections = 0;
    std::vector<std::string> m_got;
};
} // namespace

TEST_F(SocketClientTest, MessagesDispatchInOrderAcrossReads)
{
    auto client = Connected();
    client->AddKeyHandler("<a>", Recorder("a"));
    // Two messages and the first half of a third arrive in one piece.
    ASSERT_TRUE(m_peer.Send(Message(R"({"key":"<a>","n":"1"})") + Message(R"({"key":"<a>","n":"2"})") +
                            R"({"key":"<a>",)"));
    ASSERT_TRUE(PumpUntil([&] { return m_got.size() >= 2; }));
    // The half message must stay in the client's buffer: an early dispatch would add an entry here
    // or a broken one later.
    PumpReady();
    EXPECT_EQ(m_got, (std::vector<std::string>{"a:1", "a:2"}));
    // Two zero bytes in a row make no empty message; the rest completes the third.
    ASSERT_TRUE(m_peer.Send(std::string(R"("n":"3"})") + '\0' + '\0' + Message(R"({"key":"<a>","n":"4"})")));
    // The client holds {"key":"<a>", from the first read, and "n":"3"} up to the first zero byte
    // completes it. The second zero closes an empty stretch that is skipped, and message 4
    // follows.
    ASSERT_TRUE(PumpUntil([&] { return m_got.size() >= 4; }));
    PumpReady();
    EXPECT_EQ(m_got, (std::vector<std::string>{"a:1", "a:2", "a:3", "a:4"}));
}

// Fixes the order of the look-up: the exact key first, case included, then "*" for a key without a
// handler. A record with no key at all prefers the handler registered under the empty key.
TEST_F(SocketClientTest, KeysFallBackToStarAndEmptyKey)
{
    auto client = Connected();
    client->AddKeyHandler("<a>", Recorder("a"));
    client->AddKeyHandler("<a>", Recorder("second")); // the first handler stays
    client->AddKeyHandler("", Recorder("empty"));
    ASSERT_TRUE(m_peer.Send(Message(R"({"key":"<a>","n":"1"})") + Message(R"({"key":"<A>","n":"2"})") +
                            Message(R"({"n":"3"})")));
    // Three messages go out but two calls are expected, so the PumpReady below is what would
    // reveal a wrong third one.
    ASSERT_TRUE(PumpUntil([&] { return m_got.size() >= 2; }));
    PumpReady();
    // "<A>" has no handler and there is no "*": dropped.
    EXPECT_EQ(m_got, (std::vector<std::string>{"a:1", "empty:3"}));

    // Once "*" exists it takes the unknown key "<A>", but the record without a key still goes to
    // the empty-key handler.
    client->AddKeyHandler("*", Recorder("star"));
    ASSERT_TRUE(m_peer.Send(Message(R"({"key":"<A>","n":"4"})") + Message(R"({"n":"5"})")));
    ASSERT_TRUE(PumpUntil([&] { return m_got.size() >= 4; }));
    EXPECT_EQ(m_got[2], "star:4");
    EXPECT_EQ(m_got[3], "empty:5");
}

// Keys are matched as texts: an accented key sent in UTF-8, a number key by
// its decimal form; a handler key outside the 8-bit set matches nothing.
TEST_F(SocketClientTest, KeysMatchAccentsAndNumbers)
{
    auto client = Connected();
    // The euro sign takes three bytes in UTF-8 yet has a place in an 8-bit set such as
    // Windows-1252, so this key survives the conversion. The omega two lines down has no such
    // place.
    client->AddKeyHandler(wxString::FromUTF8("<cl\xC3\xA9\xE2\x82\xAC>"), Recorder("accent"));
    client->AddKeyHandler("12", Recorder("number"));
    client->AddKeyHandler(wxString::FromUTF8("<\xCE\xA9>"), Recorder("omega"));
    // Catches the omega message after its key has become "<?>"; the handler registered with a real
    // omega gets no call.
    client->AddKeyHandler("<?>", Recorder("question"));
    // Takes "<cle>": accents are not folded, so it does not match the accented key.
    client->AddKeyHandler("*", Recorder("star"));
    ASSERT_TRUE(m_peer.Send(Message("{\"key\":\"<cl\xC3\xA9\xE2\x82\xAC>\",\"n\":\"1\"}") +
                            Message(R"({"key":12,"n":"2"})") + Message("{\"key\":\"<\xCE\xA9>\",\"n\":\"3\"}") +
                            Message(R"({"key":"<cle>","n":"4"})")));
    ASSERT_TRUE(PumpUntil([&] { return m_got.size() >= 4; }));
    // The omega cannot reach a record (whose texts are 8-bit): it arrives as "?".
    EXPECT_EQ(m_got, (std::vector<std::string>{"accent:1", "number:2", "question:3", "star:4"}));
}

TEST_F(SocketClientTest, RecordWithoutKeyGoesToStarWithoutEmptyHandler)
{
    auto client = Connected();
    client->AddKeyHandler("*", Recorder("star"));
    ASSERT_TRUE(m_peer.Send(Message(R"({"n":"1"})")));
    ASSERT_TRUE(PumpUntil([&] { return !m_got.empty(); }));
    EXPECT_EQ(m_got[0], "star:1");
}

// A bad message costs one warning and nothing else: the connection stays open and the next message
// is read normally.
TEST_F(SocketClientTest, BadMessagesAreDroppedWithALine)
{
    auto client = Connected();
    client->AddKeyHandler("*", Recorder("star"));
    ASSERT_TRUE(m_peer.Send(Message("{\"key\":\"<a>\",\"n\":\"\xE9t\xE9\"}") // Windows-1252, not UTF-8
                            + Message(R"({"key":"<a>",)")                    // cut JSON
                            + Message(R"([1,2,3])")                          // not an object
                            + Message(R"({"key":"<a>","n":"\u00e9t\u00e9"})")));
    // The sound message was sent last, so once it is there the three bad ones before it have been
    // handled too.
    ASSERT_TRUE(PumpUntil([&] { return !m_got.empty(); }));
    EXPECT_EQ(m_got, (std::vector<std::string>{"star:\xC3\xA9t\xC3\xA9"}));
    int warnings = 0;
    for (const auto& [text, type] : m_lines.lines)
        if (type == advMESSAGE_WARNING)
        {
            ++warnings;
            EXPECT_TRUE(text.StartsWith("Socket Client [127.0.0.1:")) << text;
        }
    EXPECT_EQ(warnings, 3);
    // The last warning belongs to [1,2,3], which is well-formed JSON; a record must be an object,
    // so it is reported with the same words.
    EXPECT_TRUE(m_lines.lines.back().first.EndsWith(L" : message ignoré (JSON invalide)"));
}

TEST_F(SocketClientTest, APeerThatSpeaksFirstIsAnsweredOnceConnected)
{
    // The peer accepts and speaks before the client's loop has run once: the
    // loop then sees the connection and its first message in one round.
    advSocketClient client(&m_owner, "127.0.0.1", m_port, &m_lines);
    std::vector<std::string> order;
    // Stays at -1 until the handler has run, so the wait below also ends when the answer could not
    // be written and returned 0.
    int written = -1;
    client.SetOnConnection([&](advSocketClient&) { order.push_back("connection"); });
    client.AddKeyHandler("<hello>", [&](luaTable&, advSocketClient& c) {
        order.push_back("hello");
        luaTable answer;
        answer.SetString("key", "<answer>");
        written = SendSocketTable(&c, answer, false);
    });
    client.Connect(wxSOCKET_NOWAIT, true, wxSOCKET_INPUT_FLAG | wxSOCKET_CONNECTION_FLAG | wxSOCKET_LOST_FLAG,
                   false);
    RawSocket peer;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Accept is polled without pumping on purpose. PumpUntil would run the client's loop and let
    // it see the connection before the greeting is sent.
    while (!peer.IsOk() && std::chrono::steady_clock::now() < limit)
        peer = m_listener.Accept();
    ASSERT_TRUE(peer.IsOk());
    ASSERT_TRUE(peer.Send(Message(R"({"key":"<hello>"})")));
    ASSERT_TRUE(PumpUntil([&] { return written >= 0; }));
    EXPECT_EQ(order, (std::vector<std::string>{"connection", "hello"}));
    // The count includes the closing zero byte: {"key":"<answer>"} has 18 characters, so 19 bytes
    // are written.
    EXPECT_EQ(written, static_cast<int>(Message(R"({"key":"<answer>"})").size()));
    EXPECT_EQ(peer.Receive(10000), Message(R"({"key":"<answer>"})"));
}

TEST_F(SocketClientTest, HandlerMayDeleteItsClient)
{
    std::unique_ptr<advSocketClient> client = Connected();
    // Resetting the pointer destroys the client while it is still dispatching, and with it the
    // handler being run. After a handler returns, the dispatch loop must find out whether its
    // client still exists before touching it.
    client->AddKeyHandler("<bye>", [&](luaTable&, advSocketClient&) { client.reset(); });
    client->AddKeyHandler("<a>", Recorder("a"));
    ASSERT_TRUE(m_peer.Send(Message(R"({"key":"<bye>"})") + Message(R"({"key":"<a>","n":"1"})")));
    ASSERT_TRUE(PumpUntil([&] { return client == nullptr; }));
    // The "<a>" message came in the same piece as "<bye>", so it may already have been buffered
    // when the client went; it must be dropped with it.
    PumpReady();
    EXPECT_TRUE(m_got.empty());
}

TEST_F(SocketClientTest, OverlongMessageDropsTheConnection)
{
    // 64 * 1024 is the 65536 quoted in the error line below. The 200 KiB text has no zero byte, so
    // the limit is passed while its end is still awaited.
    advSocketMessage::SetMaxPending(64 * 1024);
    auto client = Connected();
    int lost = 0;
    client->SetOnLost([&](advSocketClient&) { ++lost; });
    client->AddKeyHandler("*", Recorder("star"));
    // A complete message, then one that never ends.
    ASSERT_TRUE(m_peer.Send(Message(R"({"n":"1"})") + "{\"n\":\"" + std::string(200 * 1024, 'x')));
    // The lost callback runs even though it is the client's own side that gives up the connection.
    ASSERT_TRUE(PumpUntil([&] { return lost > 0; }));
    // The complete message ahead of the endless one is still delivered.
    EXPECT_EQ(m_got, (std::vector<std::string>{"star:1"}));
    EXPECT_TRUE(client->GetCircularBuffer()->GetCount() == 0);
    ASSERT_FALSE(m_lines.lines.empty());
    EXPECT_EQ(m_lines.lines.back().second, advMESSAGE_ERROR);
    EXPECT_TRUE(m_lines.lines.back().first.EndsWith(L" : message de plus de 65536 octets sans fin, connexion fermée"))
        << m_lines.lines.back().first;
    // Checks from the outside that the connection is really closed and not just marked as lost.
    EXPECT_TRUE(PumpUntil([&] { return m_peer.PeerClosed(); }));
}

TEST_F(SocketClientTest, LargeMessageInPiecesIsWhole)
{
    auto client = Connected();
    size_t length = 0;
    client->AddKeyHandler("<big>", [&](luaTable& record, advSocketClient&) { length = record.GetString("v").length(); });
    const std::string message = Message(R"({"key":"<big>","v":")" + std::string(3 * 1024 * 1024, 'v') + "\"}");
    // The message is 3 MiB plus 23 bytes of framing and zero, so it goes out as six full pieces
    // and one of 23 bytes. Pumping after each lets the client empty its socket, so the system's
    // buffers need not hold the whole message.
    for (size_t at = 0; at < message.size(); at += 512 * 1024)
    {
        ASSERT_TRUE(m_peer.Send(message.substr(at, 512 * 1024)));
        PumpReady();
    }
    ASSERT_TRUE(PumpUntil([&] { return length > 0; }));
    EXPECT_EQ(length, 3u * 1024 * 1024);
}

TEST_F(SocketClientTest, DefaultStatusLinesAndDescription)
{
    // Built by hand because Connected() installs a connection callback, and this test is about the
    // lines shown without one.
    auto client = std::make_unique<advSocketClient>(&m_owner, "127.0.0.1", m_port, &m_lines);
    client->Connect(wxSOCKET_NOWAIT, true, wxSOCKET_INPUT_FLAG | wxSOCKET_CONNECTION_FLAG | wxSOCKET_LOST_FLAG, false);
    ASSERT_TRUE(PumpUntil([&] { return !m_lines.lines.empty(); }));
    EXPECT_EQ(m_lines.lines[0].second, advMESSAGE_SUCCESS);
    const wxString expected = wxString::Format("Socket Client [127.0.0.1:%d] : Connection OK", m_port);
    EXPECT_EQ(m_lines.lines[0].first, expected);
    EXPECT_EQ(client->GetDescription(), wxString::Format("[127.0.0.1:%d]", m_port));
    EXPECT_EQ(client->GetHostName(), "127.0.0.1");

    m_peer = m_listener.Accept();
    // Closing the peer is the event that produces the second line, so the first must have been
    // checked for before.
    m_peer.Close();
    ASSERT_TRUE(PumpUntil([&] { return m_lines.lines.size() >= 2; }));
    EXPECT_EQ(m_lines.lines[1].second, advMESSAGE_ERROR);
    EXPECT_TRUE(m_lines.lines[1].first.EndsWith(" : Connection Lost")) << m_lines.lines[1].first;
}

TEST_F(SocketClientTest, FailedConnectionShowsAsLost)
{
    int closedPort = 0;
    {
        // Listening yields a port number that was free, and leaving the block closes the listener,
        // so a connection to that port is refused.
        RawSocket gone = RawSocket::Listen(closedPort);
    }
    auto client = std::make_unique<advSocketClient>(&m_owner, "127.0.0.1", closedPort, &m_lines);
    // The call returns false and says nothing about the outcome; a refused connection is reported
    // later through the loop, as a lost one.
    EXPECT_FALSE(client->Connect(wxSOCKET_NOWAIT, true, wxSOCKET_INPUT_FLAG | wxSOCKET_CONNECTION_FLAG |
                                                            wxSOCKET_LOST_FLAG,
                                 false));
    ASSERT_TRUE(PumpUntil([&] { return !m_lines.lines.empty(); }));
    EXPECT_EQ(m_lines.lines[0].second, advMESSAGE_ERROR);
    EXPECT_TRUE(m_lines.lines[0].first.EndsWith(" : Connection Lost"));
}

TEST_F(SocketClientTest, WithoutOwnerNothingIsReadOrDispatched)
{
    // Without owner and target the input stays unread.
    auto bare = std::make_unique<advSocketClient>(nullptr, "127.0.0.1", m_port, &m_lines);
    bare->Connect(wxSOCKET_NOWAIT, true, wxSOCKET_INPUT_FLAG | wxSOCKET_CONNECTION_FLAG | wxSOCKET_LOST_FLAG, true);
    RawSocket peer;
    // Accept sits inside the wait because this client has no connection event to wait for.
    ASSERT_TRUE(PumpUntil([&] { return (peer = m_listener.Accept()).IsOk(); }));
    ASSERT_TRUE(peer.Send(Message(R"({"key":"<a>"})")));
    int calls = 0;
    bare->AddKeyHandler("*", [&](luaTable&, advSocketClient&) { ++calls; });
    // Waits until the bytes have reached the client, so that zero calls below cannot just mean
    // that they were late.
    ASSERT_TRUE(PumpUntil([&] { return bare->IsData(); }));
    bare->DispatchMessages();
    PumpReady();
    EXPECT_EQ(calls, 0);
    // Without an owner there is no buffer at all, so code that uses this pointer must check it
    // first.
    EXPECT_EQ(bare->GetCircularBuffer(), nullptr);
    EXPECT_TRUE(m_lines.lines.empty()); // no events at all, not even the connection's
}

TEST_F(SocketClientTest, RegistryAndLifeNotifications)
{
    int created = 0, destroyed = 0;
    m_owner.Bind(advEVT_SOCKET_CLIENT_CREATED, [&](wxThreadEvent& e) {
        ++created;
        // The event's integer carries the client's id and its object is the client itself, already
        // usable when the event is handled.
        EXPECT_EQ(e.GetInt(), static_cast<advSocketClient*>(e.GetEventObject())->GetId());
    });
    m_owner.Bind(advEVT_SOCKET_CLIENT_DESTROYED, [&](wxThreadEvent&) { ++destroyed; });
    // Clients made elsewhere in the process count too, so the totals below are relative to this
    // one.
    const size_t before = advSocketClient::GetCount();
    int target = 0;
    // Plain new, because the static delete functions free these clients; a smart pointer would
    // delete them a second time.
    auto* a = new advSocketClient(&m_owner, "127.0.0.1", 9001, &m_lines, &target);
    auto* b = new advSocketClient(&m_owner, "127.0.0.1", 9002, &m_lines, &target);
    auto* c = new advSocketClient(&m_owner, "127.0.0.1", 9003, &m_lines);
    EXPECT_EQ(created, 3);
    EXPECT_LT(a->GetId(), b->GetId());
    EXPECT_EQ(advSocketClient::FindByTargetAndPort(&target, 9002), b);
    // Port 9003 exists but its client was made without a target, so both values have to match.
    EXPECT_EQ(advSocketClient::FindByTargetAndPort(&target, 9003), nullptr);
    // Just the address serves as a tag to recognise the handler by; it is static so that it stays
    // valid and unique.
    static const int relayTag = 0;
    c->SetOnInput([](advSocketClient&) {}, &relayTag);
    EXPECT_EQ(advSocketClient::FindByInputHandler(&relayTag), c);
    // Leaves a and b dangling, and sends no destroyed event: the counter reaches 1 only through
    // the delete of c.
    EXPECT_EQ(advSocketClient::DeleteAllOf(&target), 2);
    EXPECT_EQ(advSocketClient::GetCount(), before + 1);
    delete c;
    EXPECT_EQ(destroyed, 1); // deleted one by one: notified
    new advSocketClient(&m_owner, "127.0.0.1", 9001);
    new advSocketClient(&m_owner, "127.0.0.1", 9002);
    new advSocketClient(&m_owner, "127.0.0.1", 9003);
    EXPECT_EQ(advSocketClient::DeleteAll(), static_cast<int>(before) + 3);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(advSocketClient::GetCount(), 0u);
}

TEST_F(SocketClientTest, WriteFunctionsCountBytes)
{
    auto client = Connected();
    luaTable record;
    record.SetString("key", "<bib_time>").SetString("nom", L"Zo\u00e9 \u20ac").SetInt("bib", 7);
    const int sent = SendSocketTable(client.get(), record, false);
    // One byte for the accented letter in the 8-bit set plus the closing zero given as last
    // argument.
    EXPECT_EQ(SendSocketText(client.get(), L"\u00e9", false, 0), 2);
    // The same letter in UTF-8 is two bytes, and this function adds no zero.
    EXPECT_EQ(WriteSocketText(client.get(), L"\u00e9", true), 2);
    EXPECT_EQ(WriteSocketByte(client.get(), 'z'), 1);
    std::string got;
    ASSERT_TRUE(PumpUntil([&] {
        got += m_peer.Receive();
        // The 5 is the three short writes together: 2 + 2 + 1.
        return got.size() >= static_cast<size_t>(sent) + 5;
    }));
    const std::string first = got.substr(0, got.find('\0'));
    EXPECT_EQ(first.find('\n'), std::string::npos); // compact
    EXPECT_NE(first.find("\"nom\":\"Zo\xC3\xA9 \xE2\x82\xAC\""), std::string::npos) << first;
    EXPECT_EQ(static_cast<size_t>(sent), first.size() + 1);
    // The length is given because the expected bytes contain a zero, which would end a plain
    // literal early.
    EXPECT_EQ(got.substr(first.size() + 1), std::string("\xE9\0\xC3\xA9z", 5));

    // A record that cannot be written as JSON sends nothing.
    luaTable deep;
    luaTable level = deep.GetTablePinned("t");
    // Nests 251 tables below the top one, deeper than the JSON writer accepts.
    for (int i = 0; i < 250; ++i)
        level = level.GetTablePinned("t");
    AssertCounter asserts;
    EXPECT_EQ(SendSocketTable(client.get(), deep, false), 0);
    EXPECT_GE(asserts.Count(), 1);
    EXPECT_EQ(m_peer.Receive(20), "");
    // Nothing is written to a socket that is not connected.
    advSocketClient idle(nullptr, "127.0.0.1", m_port);
    EXPECT_EQ(WriteSocketByte(&idle, 1), 0);
}
