/*
 * Moves bytes between sockets and memory for two wire formats: JSON texts ended by a zero byte,
 * and frames that announce their length. On the text path, ReadAvailable moves what the system
 * holds into a connection's ring, then CutMessages takes complete messages off it, parses each and
 * hands it to a callback. On the framed path, ReadFrame relies on ReadExactly, which alternates
 * no-wait reads with polls until a deadline or a stop flag. Rings and sockets belong to the
 * callers; the two limits are shared by the whole process.
 */
#include "advSocketMessage.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <poll.h>
#include <sys/socket.h>

#include <lua.hpp>
#include <wx/log.h>
#include <wx/socket.h>

#include "advCharset.h"
#include "advCircularBuffer.h"
#include "advMessage.h"
#include "luaTable.h"

namespace
{
// Relaxed access is enough for both limits: each is a lone number, and no other data is published
// through it.
std::atomic<size_t> g_maxPending{advSocketMessage::kDefaultMaxPending};
std::atomic<long> g_bodyTimeLimitMs{advSocketMessage::kDefaultBodyTimeLimitMs};

constexpr size_t kReadBlock = 0x10000;
constexpr long kStopCheckMs = 50;
constexpr uint32_t kFrameStart = 0xfeeddead;
constexpr uint32_t kFrameEnd = 0xdeadfeed;

// A record is a JSON object: its text starts with '{' after any blanks.
bool StartsAsObject(const std::string& text)
{
    // Only the first non-blank character decides: "  [1]" fails at '[', and an empty or all-blank
    // text falls through to false. The rest of the syntax is left to the parser.
    for (const char c : text)
    {
        if (c == '{')
            return true;
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return false;
    }
    return false;
}

// Assembled byte by byte, so neither the host's byte order nor the alignment of p matters: ad de
// ed fe gives 0xfeeddead.
uint32_t ReadLE32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// The cast truncates, so less than one millisecond left counts as 0, as does a deadline already
// past; ReadExactly takes 0 as expired.
long MillisecondsLeft(advSocketMessage::Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - advSocketMessage::Clock::now());
    return static_cast<long>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}
} // namespace

// ================================================================ addresses

wxIPV4address advSocketMessage::HostAddress(const wxString& host, int port)
{
    wxIPV4address address;
    if (host.empty())
        address.AnyAddress();
    else
        address.Hostname(host);
    address.Service(static_cast<unsigned short>(port));
    return address;
}

// ================================================================ writing

int advSocketMessage::WriteBytes(wxSocketBase* socket, const void* data, size_t size)
{
    if (!socket || !socket->IsOk() || size == 0)
        return 0;
    socket->Write(data, static_cast<wxUint32>(size));
    return static_cast<int>(socket->LastWriteCount());
}

int advSocketMessage::SendMessageBytes(wxSocketBase* socket, const std::string& utf8)
{
    std::string message;
    message.reserve(utf8.size() + 1);
    // The zero byte is part of the returned count: "{}" sent whole gives 3. The text must hold no
    // zero byte of its own, since the receiver would cut there.
    message.append(utf8).push_back('\0');
    return WriteBytes(socket, message.data(), message.size());
}

int WriteSocketByte(wxSocketBase* socket, unsigned char byte)
{
    return advSocketMessage::WriteBytes(socket, &byte, 1);
}

int WriteSocketText(wxSocketBase* socket, const wxString& text, bool utf8)
{
    // The count returned is in encoded bytes, not characters: "é" alone counts 2 in UTF-8.
    const std::string bytes = advCharset::Encode(text, utf8);
    return advSocketMessage::WriteBytes(socket, bytes.data(), bytes.size());
}

int SendSocketText(wxSocketBase* socket, const wxString& text, bool utf8, unsigned char terminator)
{
    // One write for the text and its terminator: one system call per message.
    std::string bytes = advCharset::Encode(text, utf8);
    bytes.push_back(static_cast<char>(terminator));
    return advSocketMessage::WriteBytes(socket, bytes.data(), bytes.size());
}

int SendSocketTable(wxSocketBase* socket, luaTable& record, bool formatted)
{
    std::string json;
    if (!record.ToJSONBytes(json, formatted))
        return 0;
    return advSocketMessage::SendMessageBytes(socket, json);
}

// ================================================================ limits

size_t advSocketMessage::GetMaxPending()
{
    return g_maxPending.load(std::memory_order_relaxed);
}

void advSocketMessage::SetMaxPending(size_t bytes)
{
    g_maxPending.store(std::max<size_t>(bytes, 1), std::memory_order_relaxed);
}

long advSocketMessage::GetBodyTimeLimitMs()
{
    return g_bodyTimeLimitMs.load(std::memory_order_relaxed);
}

void advSocketMessage::SetBodyTimeLimitMs(long milliseconds)
{
    // A negative time becomes 0. The deadline is then reached as soon as it is set, and
    // ReadExactly accepts only bytes that have already arrived.
    g_bodyTimeLimitMs.store(std::max<long>(milliseconds, 0), std::memory_order_relaxed);
}

long advSocketMessage::RingCapacityFor(size_t limit)
{
    // Room for the limit and the byte past it without growing.
    return static_cast<long>(std::min<size_t>(kRingCapacity, limit + 2));
}

// ================================================================ text protocol

size_t advSocketMessage::ReadAvailable(wxSocketBase& socket, advCircularBuffer& ring, size_t limit)
{
    if (!socket.IsOk())
        return 0;
    const int fd = static_cast<int>(socket.GetSocket());
    // A ring already past the limit is not fed further: what its owner has
    // not taken stays with the system, which slows the peer down.
    if (static_cast<size_t>(ring.GetCount()) > limit)
        return 0;
    // Large blocks: one system call for what a busy peer sends between two
    // rounds of the event loop.
    thread_local std::vector<char> block(kReadBlock);
    size_t total = 0;
    while (true)
    {
        // Counted again each round because the ring has grown. With a limit of 10 and 4 bytes
        // held, room is 7, so the ring stops at 11, just enough to show that the limit is passed.
        const size_t held = static_cast<size_t>(ring.GetCount());
        if (held > limit)
            break;
        // Never more than one byte past the limit: a small limit keeps the
        // ring small whatever the peer sends.
        const size_t room = std::min(block.size(), limit - held + 1);
        const ssize_t n = ::recv(fd, block.data(), room, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        // 0 is the end of the stream, a negative value an empty socket or an error. All end the
        // loop alike, and the bytes read before still count.
        if (n <= 0)
            break;
        ring.WriteBytes(block.data(), static_cast<size_t>(n));
        total += static_cast<size_t>(n);
        // A short read means the socket was drained, which saves a further call that would find
        // nothing.
        if (static_cast<size_t>(n) < room)
            break;
    }
    // A read through the window library, even of nothing, lets it notify the
    // next arrival.
    socket.Read(block.data(), 0);
    return total;
}

// Stops at the first message whose result is not Done and leaves the later ones in the ring. After
// Stopped the ring is not touched again, because the callback may have destroyed it.
advSocketMessage::CutResult advSocketMessage::CutMessages(advCircularBuffer& ring, advMessage* sink,
                                                          const std::function<wxString()>& origin,
                                                          const Deliver& deliver, bool strict, size_t limit)
{
    std::string text;
    // One state serves the messages of this read: each gets a fresh table in
    // it, removed once handed on (a state per message cost more than the
    // parsing).
    std::unique_ptr<luaTable> holder;
    while (ring.ReadMessageBytes(text, 0))
    {
        if (!advCharset::IsUTF8(text.data(), text.size()))
        {
            if (strict)
                return CutResult::Malformed;
            advMessage::Report(sink, origin() + L" : message ignoré (UTF-8 invalide)", advMESSAGE_WARNING);
            continue;
        }
        if (!holder)
            holder = std::make_unique<luaTable>(luaTable::kReserve);
        lua_State* state = holder->GetState();
        // The height is noted before the table is pushed. Restoring it after each message drops
        // the table and whatever a handler left on the stack, so a long run of messages does not
        // make it grow.
        const int top = lua_gettop(state);
        lua_createtable(state, 0, 4); // room for the few members of a usual message
        CutResult result = CutResult::Done;
        {
            // This wrapper refers to the table on the stack, so its scope must close before
            // lua_settop removes that table.
            luaTable record(state, -1, false);
            if (!StartsAsObject(text) || !record.ParseJSONBytes(text.data(), text.size()))
            {
                if (strict)
                    result = CutResult::Malformed;
                else
                    advMessage::Report(sink, origin() + L" : message ignoré (JSON invalide)", advMESSAGE_WARNING);
            }
            else if (!deliver(record, text))
                result = CutResult::Stopped;
        }
        lua_settop(state, top);
        if (result != CutResult::Done)
            return result;
    }
    // No further complete message could be taken, so what remains is unfinished. With a limit of
    // 10, 10 bytes left give Done and 11 give Overflow.
    return static_cast<size_t>(ring.GetCount()) > limit ? CutResult::Overflow : CutResult::Done;
}

wxString advSocketMessage::OverflowLine(const wxString& origin, size_t limit)
{
    return wxString::Format(L"%s : message de plus de %zu octets sans fin, connexion fermée", origin, limit);
}

// ================================================================ bounded reads

namespace
{
// A hang-up or an error counts as ready: the caller goes on to its read or write and meets the
// failure there, instead of waiting out its time.
bool WaitFor(wxSocketBase& socket, short events, long milliseconds)
{
    if (!socket.IsOk())
        return false;
    pollfd p{};
    p.fd = static_cast<int>(socket.GetSocket());
    p.events = events;
    int rc;
    // poll takes a negative time-out as an endless wait, hence the floor of 0.
    do
        rc = ::poll(&p, 1, static_cast<int>(std::max<long>(milliseconds, 0)));
    while (rc < 0 && errno == EINTR);
    return rc > 0 && (p.revents & (events | POLLHUP | POLLERR)) != 0;
}
} // namespace

bool advSocketMessage::WaitReadable(wxSocketBase& socket, long milliseconds)
{
    return WaitFor(socket, POLLIN, milliseconds);
}

bool advSocketMessage::WaitWritable(wxSocketBase& socket, long milliseconds)
{
    return WaitFor(socket, POLLOUT, milliseconds);
}

// After a false return, the bytes received so far are already gone from the stream, so the call
// cannot simply be repeated from the start.
bool advSocketMessage::ReadExactly(wxSocketBase& socket, void* out, size_t size, Clock::time_point deadline,
                                   const std::atomic<bool>* stop)
{
    if (!socket.IsOk())
        return false;
    const int fd = static_cast<int>(socket.GetSocket());
    auto* bytes = static_cast<char*>(out);
    size_t got = 0;
    while (got < size)
    {
        if (stop && stop->load(std::memory_order_acquire))
            return false;
        const ssize_t n = ::recv(fd, bytes + got, size - got, MSG_DONTWAIT);
        if (n > 0)
        {
            got += static_cast<size_t>(n);
            continue;
        }
        if (n == 0)
            return false; // the peer closed the connection
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
        // The deadline is consulted only once the socket is empty, so waiting bytes are taken even
        // when it has passed.
        const long left = MillisecondsLeft(deadline);
        if (left <= 0)
            return false;
        // The result is not needed: the next round reads and checks again in either case. With a
        // stop flag and 10000 ms left this waits 50 ms at most, with 20 ms left only 20.
        WaitReadable(socket, stop ? std::min(left, kStopCheckMs) : left);
    }
    return true;
}

bool advSocketMessage::ReadFrame(wxSocketBase& socket, void* buffer, size_t capacity, size_t& length, size_t& stored,
                                 Clock::time_point deadline, const std::atomic<bool>* stop)
{
    length = stored = 0;
    unsigned char mark[8];
    if (!ReadExactly(socket, mark, sizeof mark, deadline, stop) || ReadLE32(mark) != kFrameStart)
        return false;
    // The length comes from the peer, so only the part within capacity goes to the buffer. For
    // 50000 bytes and a capacity of 20000, 20000 are stored and 30000 are drained as 16384 and
    // 13616.
    length = ReadLE32(mark + 4);
    stored = std::min(length, capacity);
    if (stored && !ReadExactly(socket, buffer, stored, deadline, stop))
        return false;
    // The surplus must be read off the stream, or the footer check below would look at message
    // bytes.
    char discard[16384];
    for (size_t rest = length - stored; rest > 0;)
    {
        const size_t n = std::min(rest, sizeof discard);
        if (!ReadExactly(socket, discard, n, deadline, stop))
            return false;
        rest -= n;
    }
    // All eight footer bytes are consumed, but only the first four are compared.
    return ReadExactly(socket, mark, sizeof mark, deadline, stop) && ReadLE32(mark) == kFrameEnd;
}
