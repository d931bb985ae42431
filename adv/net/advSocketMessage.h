// The socket message protocol and the byte-level work both socket ends share.
//
// A socket message is the compact JSON text of one record (a JSON object),
// in UTF-8, followed by exactly one zero byte; there is no header. The
// receiver cuts its stream at zero bytes, skips empty messages, drops a
// message that is not valid UTF-8 or not a JSON object (with a warning line)
// and dispatches the record by its "key" field (empty when absent).
//
// Reads never wait on the main thread: the text protocol reads only what a
// socket holds, and a connection whose unfinished message grows past the
// configured maximum is dropped. The bounded reads below (exact byte counts
// and the window library's framed messages) give up at a deadline.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include <wx/socket.h>
#include <wx/string.h>

#include "advCharset.h"
#include "luaTable.h"

class wxSocketBase;
class advCircularBuffer;
class advMessage;

// ---- Writing, on any connected socket. No retry, no report: a count below
// what was meant is the only sign of a failed or partial write. ----

// One byte; the count written (0 or 1).
int WriteSocketByte(wxSocketBase* socket, unsigned char byte);
// The text in UTF-8 (utf8 true) or in the local 8-bit set, without
// terminator; the count written.
int WriteSocketText(wxSocketBase* socket, const wxString& text, bool utf8);
// The text then the terminator byte; the count written.
int SendSocketText(wxSocketBase* socket, const wxString& text, bool utf8, unsigned char terminator);
// The record as a socket message (indented only when formatted); 0 and
// nothing sent when the record cannot be written as JSON.
int SendSocketTable(wxSocketBase* socket, luaTable& record, bool formatted);

namespace advSocketMessage
{
using Clock = std::chrono::steady_clock;

// The address of a host and port; any address when the host is empty.
wxIPV4address HostAddress(const wxString& host, int port);

// ---- Limits (process-wide, safe from any thread) ----

// The most bytes a connection may hold of a message whose zero byte has not
// come yet; past it the connection is dropped with an error line. 5 MiB.
inline constexpr size_t kDefaultMaxPending = 0x500000;
size_t GetMaxPending();
void SetMaxPending(size_t bytes);
// How long the rest of a message that has begun to arrive may take (bounded
// reads). 10 s.
inline constexpr long kDefaultBodyTimeLimitMs = 10000;
long GetBodyTimeLimitMs();
void SetBodyTimeLimitMs(long milliseconds);

// The first size of a connection's receive ring (it doubles when full).
inline constexpr long kRingCapacity = 0x100000;
// The first size of a ring that holds at most `limit` bytes and one more:
// small for a small limit, never above kRingCapacity.
long RingCapacityFor(size_t limit);

// ---- Writing bytes ----

// The bytes as they are, in one write; the count written.
int WriteBytes(wxSocketBase* socket, const void* data, size_t size);
// UTF-8 bytes and their zero byte, in one write; the count written.
int SendMessageBytes(wxSocketBase* socket, const std::string& utf8);

// ---- Reading the text protocol ----

// Reads what the socket holds now into the ring until the socket has no more
// or the ring holds more than `limit` bytes (it never takes more than one
// byte past it); nothing while the ring already holds more. Never waits: the
// socket is read in no-wait mode whatever its flags (which are restored).
// Returns the count read.
size_t ReadAvailable(wxSocketBase& socket, advCircularBuffer& ring, size_t limit = GetMaxPending());

enum class CutResult
{
    Done,     // every complete message was handed on
    Stopped,  // the receiver asked to stop (it went away, or its rules changed)
    Overflow, // the ring holds an unfinished message longer than the limit
    Malformed // strict cut: a message was not valid UTF-8 or not a JSON object
};

// Called for each valid message with its record and its UTF-8 text; returns
// false to stop (the receiver or its ring no longer exists).
using Deliver = std::function<bool(luaTable& record, const std::string& text)>;

// Takes each complete message off the ring, in order, parses it into a fresh
// record and hands it on. A message that is not valid UTF-8 or not a JSON
// object is dropped with the warning line "<origin> : message ignoré (...)"
// (ReportLine; `origin` is asked only then); in a strict cut it ends the cut
// instead, without a line (Malformed): the caller closes the connection and
// says so once. Overflow means more than `limit` bytes without an end.
CutResult CutMessages(advCircularBuffer& ring, advMessage* sink, const std::function<wxString()>& origin,
                      const Deliver& deliver, bool strict = false, size_t limit = GetMaxPending());
// Message handlers by key. Keys are held as the record's own 8-bit bytes, so
// that each received record is matched without converting its key; "*"
// serves records whose key has no handler. The first handler of a key stays.
template <class Handler> class KeyHandlers
{
public:
    void Add(const wxString& key, Handler handler)
    {
        bool fits = true;
        std::string bytes = advCharset::ToCP1252(key, '?', &fits);
        if (fits) // a key outside the 8-bit set matches no record
            m_handlers.emplace(std::move(bytes), std::move(handler));
    }
    // The handler for the record (a copy: the handler may change the set), or
    // an empty one.
    Handler Find(luaTable& record) const
    {
        auto it = m_handlers.find(record.GetStringBytes("key"));
        if (it == m_handlers.end())
            it = m_handlers.find(std::string_view("*"));
        return it == m_handlers.end() ? Handler() : it->second;
    }

private:
    std::map<std::string, Handler, std::less<>> m_handlers;
};

// The error line written when a connection is dropped for an overlong message.
wxString OverflowLine(const wxString& origin, size_t limit = GetMaxPending());

// ---- Bounded reads (any thread; the socket's flags are left alone) ----

// Whether the socket can be read (data, or its end) within the time. Waits
// in the system, never in the event loop: no event is handled meanwhile.
bool WaitReadable(wxSocketBase& socket, long milliseconds);
// Whether the socket can be written within the time (the same way).
bool WaitWritable(wxSocketBase& socket, long milliseconds);
// Exactly `size` bytes before the deadline. False on time-out, end of
// stream, error, or when `stop` becomes true (checked at least every 50 ms).
bool ReadExactly(wxSocketBase& socket, void* out, size_t size, Clock::time_point deadline,
                 const std::atomic<bool>* stop = nullptr);

// One message in the window library's framing (wxSocketBase::WriteMsg): an
// 8-byte header (0xfeeddead and the length, little-endian), the bytes, an
// 8-byte footer (0xdeadfeed, 0). At most `capacity` bytes are stored, the
// rest of a longer message is read and thrown away. `length` receives the
// message's own length, `stored` what was kept. False on a malformed frame,
// time-out, end of stream, error or stop.
bool ReadFrame(wxSocketBase& socket, void* buffer, size_t capacity, size_t& length, size_t& stored,
               Clock::time_point deadline, const std::atomic<bool>* stop = nullptr);
} // namespace advSocketMessage
