// The socket operations shared by the Lua socket libraries, through the
// "socket" library, on a connection to a plain system socket.
#include <memory>
#include <string>

#include <lua.hpp>

#include "advSocketClient.h"
#include "advSocketMessage.h"
#include "luaArgs.h"
#include "luaLibraries.h"
#include "luaSocketOperations.h"
#include "luaTools.h"
#include "socketTestSupport.h"
#include "testSupport.h"

namespace
{
// Test fixture holding both ends of one local connection: m_socket is the client that Lua sees as
// the global "s", m_peer the plain socket that Listen() and Accept() produce. A test sends through
// one end and checks what comes out at the other, running its Lua through Run().
class LuaSocketTest : public SocketLoopTest
{
protected:
    void SetUp() override
    {
        // Taken before Install(), so that TearDown can put the earlier opener back and later tests
        // don't inherit this one.
        m_previousSockets = luaLibraries::Get(luaLibrary::Sockets);
        m_listener = RawSocket::Listen(m_port);
        m_socket = std::make_unique<advSocketClient>(nullptr, "127.0.0.1", m_port);
        ASSERT_TRUE(m_socket->Connect(wxSOCKET_NOWAIT, false, 0, true));
        // Each try assigns its result to m_peer, so the loop ends with the connected end already
        // stored.
        ASSERT_TRUE(PumpUntil([&] { return (m_peer = m_listener.Accept()).IsOk(); }));
        m_state = luaL_newstate();
        luaL_openlibs(m_state);
        luaSocketOperations::Install();
        ASSERT_TRUE(luaLibraries::Open(m_state, luaLibrary::Sockets));
        luaSocketOperations::PushSocket(m_state, m_socket.get());
        lua_setglobal(m_state, "s");
        // The same pointer as "s" under another metatable: only the kind of handle can make the
        // library refuse it.
        luaTools::PushHandle(m_state, "metatable_socketClient", m_socket.get());
        lua_setglobal(m_state, "wrongKind");
        luaSocketOperations::SetReadWaitMs(2000);
    }
    void TearDown() override
    {
        // The state goes first, while m_socket, which its handles refer to, is still alive.
        lua_close(m_state);
        // Both time limits are static and outlive the fixture, so a test that shortens them must
        // not leave them short for the next one.
        luaSocketOperations::SetReadWaitMs(2000);
        advSocketMessage::SetBodyTimeLimitMs(advSocketMessage::kDefaultBodyTimeLimitMs);
        luaLibraries::Set(luaLibrary::Sockets, m_previousSockets);
    }
    // Runs a chunk that returns one value, as text ("nil", "true", numbers...).
    std::string Run(const std::string& chunk)
    {
        if (luaL_dostring(m_state, chunk.c_str()) != LUA_OK)
        {
            std::string error = lua_tostring(m_state, -1);
            lua_pop(m_state, 1);
            // The prefix keeps a failed chunk from passing for an expected value.
            return "error: " + error;
        }
        // luaL_tolstring pushes the converted text on top of the value; the copy must be made
        // before the stack is cleared.
        std::string result = luaL_tolstring(m_state, -1, nullptr);
        lua_settop(m_state, 0);
        return result;
    }

    int m_port = 0;
    RawSocket m_listener;
    RawSocket m_peer;
    std::unique_ptr<advSocketClient> m_socket;
    lua_State* m_state = nullptr;
    luaLibraries::Opener m_previousSockets = nullptr;
};
} // namespace

TEST_F(LuaSocketTest, ReadStringReadsALengthPrefixedText)
{
    // The length counts the text without its closing zero: 6 digits + 5 letters + 1 zero = 12
    // bytes. The explicit sizes keep that zero in the std::string. Both texts go out together, so
    // the second read works only if the first also consumed the zero.
    ASSERT_TRUE(m_peer.Send(std::string("000005hello\0", 12) + std::string("000003abc\0", 10)));
    EXPECT_EQ(Run("return s:ReadString()"), "hello");
    EXPECT_EQ(m_socket->GetFlags(), wxSOCKET_NOWAIT);
    EXPECT_EQ(Run("return socket.ReadString(s)"), "abc");
    // The text stops at its first zero byte.
    ASSERT_TRUE(m_peer.Send(std::string("000004ab\0d\0", 11)));
    EXPECT_EQ(Run("return s:ReadString()"), "ab");
}

TEST_F(LuaSocketTest, ReadStringRefusesPrefixesThatAreNotSixDigits)
{
    const std::string cases[] = {
        std::string("5\0\0\0\0\0hello\0", 12), // a number padded with zero bytes
        "5     hello",                         // padded with blanks
        "-00005hello",                         // a sign
        "0x0005hello",
    };
    AssertCounter asserts;
    for (const std::string& bytes : cases)
    {
        ASSERT_TRUE(m_peer.Send(bytes));
        EXPECT_EQ(Run("return s:ReadString()"), "nil") << bytes;
        EXPECT_EQ(m_socket->GetFlags(), wxSOCKET_NOWAIT);
        // For the second case, "hello" remains after the six prefix bytes and would otherwise be
        // taken as the start of the next prefix.
        m_socket->Discard(); // what the refused text left behind
    }
    EXPECT_EQ(asserts.Count(), 4);
}

// A length that is not six digits: nothing is read past the six bytes.
TEST_F(LuaSocketTest, ReadStringStopsAtABadLength)
{
    ASSERT_TRUE(m_peer.Send("99999xNEXT"));
    AssertCounter asserts;
    EXPECT_EQ(Run("return s:ReadString()"), "nil");
    EXPECT_EQ(asserts.Count(), 1);
    // Larger than the four bytes expected, so that surplus bytes would show up too.
    char rest[8] = {};
    ASSERT_TRUE(advSocketMessage::WaitReadable(*m_socket, 2000));
    // Without waiting, Read returns the four bytes there are; in wait-all mode it would hold out
    // for all eight.
    m_socket->SetFlags(wxSOCKET_NOWAIT);
    m_socket->Read(rest, sizeof rest);
    EXPECT_EQ(std::string(rest, m_socket->LastReadCount()), "NEXT");
}

TEST_F(LuaSocketTest, ReadStringTimeLimits)
{
    luaSocketOperations::SetReadWaitMs(30);
    advSocketMessage::SetBodyTimeLimitMs(100);
    AssertCounter asserts;
    // Nothing arrives: nil, and the socket stays in wait-all mode.
    EXPECT_EQ(Run("return s:ReadString()"), "nil");
    EXPECT_EQ(m_socket->GetFlags(), wxSOCKET_WAITALL);
    // A body that stops half-way, or never comes: nil once the body time is over.
    ASSERT_TRUE(m_peer.Send("000010abc"));
    EXPECT_EQ(Run("return s:ReadString()"), "nil");
    // A valid prefix with no body at all. The limit below is far above the 30 and 100 ms set here,
    // to allow for a slow machine.
    ASSERT_TRUE(m_peer.Send("999999"));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Run("return s:ReadString()"), "nil");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(m_socket->GetFlags(), wxSOCKET_NOWAIT);
    EXPECT_EQ(asserts.Count(), 3);
}

TEST_F(LuaSocketTest, WritesCountTheirBytes)
{
    // 65, a table holding 66 and 67, and a text: three bytes.
    EXPECT_EQ(Run("return s:WriteByte(65, {66, 67}, 'x')"), "3");
    // The text argument adds nothing: 65, 66 and 67 arrive as A, B and C, and no 'x' follows.
    EXPECT_EQ(m_peer.Receive(1000), "ABC");
    // An accented letter: two bytes in UTF-8, one in the local 8-bit set.
    EXPECT_EQ(Run("return s:WriteString('\xE9t\xE9', true)"), "5");
    // 2 + 1 + 2 = 5 bytes. Only the text is sent, without the length prefix and closing zero that
    // ReadString expects.
    EXPECT_EQ(m_peer.Receive(1000), "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(Run("return s:WriteString('\xE9t\xE9')"), "3");
    EXPECT_EQ(m_peer.Receive(1000), "\xE9t\xE9");
    AssertCounter asserts;
    EXPECT_EQ(Run("return s:WriteString()"), "0");
    EXPECT_EQ(Run("return s:WriteByte()"), "0");
    EXPECT_EQ(asserts.Count(), 2);
}

TEST_F(LuaSocketTest, FramedMessagesBothWays)
{
    EXPECT_EQ(Run("return s:WriteMsg('bonjour')"), "true");
    std::string got;
    ASSERT_TRUE(PumpUntil([&] {
        got += m_peer.Receive();
        // 7 letters plus 16 bytes of framing; they may arrive in several pieces, hence the
        // accumulation.
        return got.size() >= 23;
    }));
    EXPECT_EQ(got, Frame("bonjour"));
    ASSERT_TRUE(m_peer.Send(Frame("salut") + Frame(std::string(40, 'z'))));
    ASSERT_TRUE(PumpUntil([&] { return m_socket->IsData(); }));
    EXPECT_EQ(Run("s:SetFlags(12) return s:ReadMsg()"), "salut");
    // A message longer than the buffer is cut (and reported).
    AssertCounter asserts;
    EXPECT_EQ(Run("return s:ReadMsg(10)"), "zzzzzzzzzz");
    // Checked before the oversized send below, so it covers the cut message alone.
    EXPECT_EQ(asserts.Count(), 1);
    // A text of 1 MiB or more is not sent.
    EXPECT_EQ(Run("return s:WriteMsg(string.rep('a', 1048576))"), "false");
}

TEST_F(LuaSocketTest, ReadMsgRefusesAFrameWithAWrongEndMark)
{
    std::string wrongEnd = Frame("salut");
    // The end mark is the last 8 bytes. "salut" makes a frame of 8 + 5 + 8 = 21 bytes, so index
    // 13, the first byte after the text, gets one bit flipped while the length stays valid.
    wrongEnd[wrongEnd.size() - 8] ^= 0x01;
    ASSERT_TRUE(m_peer.Send(wrongEnd));
    ASSERT_TRUE(PumpUntil([&] { return m_socket->IsData(); }));
    AssertCounter asserts;
    EXPECT_EQ(Run("s:SetFlags(12) return s:ReadMsg()"), "nil");
    EXPECT_EQ(asserts.Count(), 1);
}

TEST_F(LuaSocketTest, StateQueriesAndWrongHandles)
{
    EXPECT_EQ(Run("return s:IsOk()"), "true");
    EXPECT_EQ(Run("return s:Error()"), "false");
    EXPECT_EQ(Run("return s:LastError()"), "0");
    EXPECT_EQ(Run("return s:IsData()"), "false");
    EXPECT_EQ(Run("return s:WaitForRead(0, 20)"), "false");
    EXPECT_EQ(Run("return s:WaitForWrite(0, 20)"), "true");
    ASSERT_TRUE(m_peer.Send("x"));
    EXPECT_EQ(Run("return s:WaitForRead(1)"), "true");
    // Seen from the client, the peer is the listening side, hence m_port.
    EXPECT_EQ(Run("local p = s:GetPeer() return p.ip .. ':' .. p.port"), "127.0.0.1:" + std::to_string(m_port));
    EXPECT_EQ(Run("return s:SetFlags(12)"), "true");
    EXPECT_EQ(m_socket->GetFlags(), 12);
    EXPECT_EQ(Run("return s:SetNotify(9)"), "true");

    AssertCounter asserts;
    EXPECT_EQ(Run("return s:SetFlags('12')"), "false");
    EXPECT_EQ(Run("return s:SetFlags()"), "false");
    // A handle of another kind is no socket of this library.
    EXPECT_EQ(Run("return socket.Error(wrongKind)"), "true");
    EXPECT_EQ(Run("return socket.IsOk(wrongKind)"), "false");
    EXPECT_EQ(Run("return socket.LastError(wrongKind)"), "nil");
    EXPECT_EQ(Run("return socket.GetPeer(wrongKind)"), "nil");
    EXPECT_EQ(Run("return socket.ReadString(42)"), "nil");
    EXPECT_EQ(Run("return socket.WriteByte(nil, 1)"), "0");
    // Two refused SetFlags calls and six calls on something that is no socket of this library, one
    // report each.
    EXPECT_EQ(asserts.Count(), 8);
    EXPECT_EQ(Run("return getmetatable(s).__namespace"), "socket");
}

namespace
{
// Serves only as the template argument of Functions(); the test reads names and calls none of the
// functions.
wxSocketBase* NoSocket(lua_State*)
{
    return nullptr;
}
} // namespace

TEST(LuaSocketFunctions, ServerLibraryLeavesOutItsOwnWrites)
{
    auto names = [](const luaL_Reg* functions) {
        std::string all;
        // A luaL_Reg array ends with an entry whose name is null. Each name is followed by a
        // blank, so the expected lists end with one too, and their order counts.
        for (; functions->name; ++functions)
            all += std::string(functions->name) + " ";
        return all;
    };
    EXPECT_EQ(names(luaSocketOperations::Functions<&NoSocket>(true)),
              "Error LastError IsOk IsData GetPeer SetFlags SetNotify WaitForRead WaitForWrite ReadMsg ReadString "
              "WriteMsg WriteString WriteByte ");
    // With false, WriteString and WriteByte drop out while WriteMsg stays.
    EXPECT_EQ(names(luaSocketOperations::Functions<&NoSocket>(false)),
              "Error LastError IsOk IsData GetPeer SetFlags SetNotify WaitForRead WaitForWrite ReadMsg ReadString "
              "WriteMsg ");
}
