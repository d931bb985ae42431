/*
 * A ring in which equal read and write positions mean empty, so one slot stays free and at most
 * m_capacity - 1 bytes are held. Writers store at m_write and double the storage when the free
 * slot gets used. Consuming only moves m_read and leaves the bytes in place, which Rewind depends
 * on. Readers turn offsets into positions with At and take the data in at most two stretches,
 * before and after the wrap. The remembered scan offset counts from m_read, so whatever moves
 * m_read must reset it.
 */
#include "advCircularBuffer.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <wx/ffile.h>
#include <wx/log.h>

#include "advCharset.h"
#include "advHandleTokens.h"
#include "advTools.h"

wxIMPLEMENT_CLASS(advCircularBuffer, wxObject);

advCircularBuffer::advCircularBuffer(long capacity)
{
    advTools::Assert(capacity > 1);
    // A ring of 1 can hold nothing; the first byte written grows it to 2.
    m_capacity = capacity < 2 ? 1 : static_cast<size_t>(capacity);
    m_data.assign(m_capacity, 0);
}

advCircularBuffer::~advCircularBuffer()
{
    advHandleTokens::Retire(this);
}

long advCircularBuffer::GetCount() const
{
    // m_capacity is added first so that the unsigned subtraction cannot wrap: capacity 8, read 6,
    // write 2 gives 4.
    return static_cast<long>((m_write + m_capacity - m_read) % m_capacity);
}

// ---------------------------------------------------------------- Writing

void advCircularBuffer::WriteByte(unsigned char byte)
{
    // The slot at m_write is always free, so the byte can be stored before testing whether it
    // filled the ring.
    m_data[m_write] = byte;
    const size_t next = m_write + 1 == m_capacity ? 0 : m_write + 1;
    if (next == m_read)
        GrowAfterLast();
    else
        m_write = next;
}

void advCircularBuffer::GrowAfterLast()
{
    // Double the storage; bytes that wrapped round the end move after the
    // old end, so that the held bytes keep their order (and the bytes read
    // before them their places, for Rewind).
    m_data.resize(m_capacity * 2, 0);
    // Otherwise m_read is 0 and the bytes already lie in order.
    if (m_write < m_read)
    {
        // The + 1 includes the byte just stored. With capacity 4, m_read 2 and m_write 1, slots 0
        // and 1 move to 4 and 5; m_write ends at 6 and the count is 4.
        std::copy(m_data.begin(), m_data.begin() + static_cast<std::ptrdiff_t>(m_write) + 1,
                  m_data.begin() + static_cast<std::ptrdiff_t>(m_capacity));
        m_write += m_capacity;
    }
    m_capacity *= 2;
    ++m_overflows;
    m_write = m_write + 1 == m_capacity ? 0 : m_write + 1;
}

void advCircularBuffer::CopyIn(const unsigned char* bytes, size_t count)
{
    // The caller guarantees that `count` fits in the free room. What does not fit before the
    // storage end continues at index 0.
    const size_t first = std::min(count, m_capacity - m_write);
    std::memcpy(m_data.data() + m_write, bytes, first);
    std::memcpy(m_data.data(), bytes + first, count - first);
    m_write = (m_write + count) % m_capacity;
}

void advCircularBuffer::WriteBytes(const void* bytes, size_t count)
{
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    while (true)
    {
        // Less 1 for the slot that stays free. Ten bytes into an empty ring of 4: three and the
        // filling one go in and it grows to 8, four more and it grows to 16, then the last two
        // fit.
        const size_t room = m_capacity - 1 - static_cast<size_t>(GetCount());
        if (count <= room)
        {
            CopyIn(p, count);
            return;
        }
        // What fits, then the byte that fills the ring, which then grows as
        // it does when written alone.
        CopyIn(p, room);
        m_data[m_write] = p[room];
        GrowAfterLast();
        p += room + 1;
        count -= room + 1;
    }
}

void advCircularBuffer::WriteChars(const char* chars)
{
    if (chars)
        WriteBytes(chars, std::strlen(chars));
}

void advCircularBuffer::WriteString(const wxString& text)
{
    const std::string bytes = advCharset::ToCP1252(text, '?');
    WriteBytes(bytes.data(), bytes.size());
}

void advCircularBuffer::Append(const advCircularBuffer& other)
{
    // Copied out before writing, so a buffer can also be appended to itself.
    std::vector<unsigned char> bytes;
    if (other.GetBytes(bytes, 0, -1))
        WriteBytes(bytes.data(), bytes.size());
}

// ---------------------------------------------------------------- Consuming

void advCircularBuffer::Consume(size_t n)
{
    // `n` must not exceed the count: m_read would pass m_write and the ring would seem to hold
    // bytes it does not.
    m_read = (m_read + n) % m_capacity;
    m_scanDelimiter = -1;
    m_scanned = 0;
}

bool advCircularBuffer::Cut(long n)
{
    if (n > 0)
        Consume(std::min(static_cast<size_t>(n), static_cast<size_t>(GetCount())));
    return true;
}

bool advCircularBuffer::Clear()
{
    Consume(static_cast<size_t>(GetCount()));
    return true;
}

void advCircularBuffer::Rewind(long n)
{
    // More than the ring can hold would make the count meaningless.
    if (!advTools::Assert(n >= 0 && static_cast<size_t>(n) < m_capacity))
        n = n < 0 ? 0 : static_cast<long>(m_capacity) - 1;
    // Sets the count to exactly n, counted back from the write position. An n below the present
    // count therefore drops the oldest unread bytes, and one beyond what was ever written exposes
    // the storage's initial zeros.
    m_read = (m_write + m_capacity - static_cast<size_t>(n)) % m_capacity;
    m_scanDelimiter = -1;
    m_scanned = 0;
}

// ---------------------------------------------------------------- Looking

long advCircularBuffer::FindFrom(unsigned char value, size_t from) const
{
    const size_t count = static_cast<size_t>(GetCount());
    while (from < count)
    {
        // One contiguous stretch of storage at a time.
        const size_t pos = At(from);
        // Ends at the last held byte or at the storage end, whichever comes first, so the loop
        // runs at most twice.
        const size_t stretch = std::min(count - from, m_capacity - pos);
        const void* hit = std::memchr(m_data.data() + pos, value, stretch);
        if (hit)
            return static_cast<long>(from + (static_cast<const unsigned char*>(hit) - (m_data.data() + pos)));
        from += stretch;
    }
    return -1;
}

long advCircularBuffer::FindChar(unsigned char value, long occurrence) const
{
    if (occurrence < 0)
        return -1;
    long offset = -1;
    for (long n = 0; n <= occurrence; ++n)
    {
        // Starts one past the previous hit; the initial -1 makes the first search start at 0. A
        // start at the count finds nothing.
        offset = FindFrom(value, static_cast<size_t>(offset + 1));
        if (offset < 0)
            return -1;
    }
    return offset;
}

bool advCircularBuffer::GetByte(unsigned char& out, long offset) const
{
    if (offset < 0 || offset >= GetCount())
        return false;
    out = m_data[At(static_cast<size_t>(offset))];
    return true;
}

bool advCircularBuffer::ClampRange(long& first, long& last) const
{
    const long count = GetCount();
    // On an empty buffer `last` becomes -1 and the result below is false.
    if (last < 0 || last >= count)
        last = count - 1;
    if (first < 0)
        first = 0;
    return count > 0 && first <= last;
}

void advCircularBuffer::CopyOut(unsigned char* out, size_t first, size_t count) const
{
    const size_t pos = At(first);
    // The range must already be clamped to the held bytes; nothing here checks it.
    const size_t stretch = std::min(count, m_capacity - pos);
    std::memcpy(out, m_data.data() + pos, stretch);
    std::memcpy(out + stretch, m_data.data(), count - stretch);
}

bool advCircularBuffer::GetBytes(std::vector<unsigned char>& out, long first, long last) const
{
    if (!ClampRange(first, last))
        return false;
    out.resize(static_cast<size_t>(last - first + 1));
    CopyOut(out.data(), static_cast<size_t>(first), out.size());
    return true;
}

bool advCircularBuffer::GetInt16(int16_t& out, long offset) const
{
    if (offset < 0 || offset >= GetCount())
        return false;
    unsigned char b[2] = {0, 0};
    // The result of GetByte is ignored on purpose: past the end it leaves the zero in place. Only
    // the first byte has to be held.
    GetByte(b[0], offset);
    GetByte(b[1], offset + 1);
    out = static_cast<int16_t>(static_cast<uint16_t>(b[0] | b[1] << 8));
    return true;
}

bool advCircularBuffer::GetInt32(int32_t& out, long offset) const
{
    if (offset < 0 || offset >= GetCount())
        return false;
    uint32_t v = 0;
    // From the most significant byte down; with only 01 02 held, the value is 0x0201, or 513.
    for (int i = 3; i >= 0; --i)
    {
        unsigned char b = 0;
        GetByte(b, offset + i);
        v = v << 8 | b;
    }
    out = static_cast<int32_t>(v);
    return true;
}

bool advCircularBuffer::ExtractBytes(std::string& out, long first, long last, char replacement) const
{
    if (!ClampRange(first, last))
        return false;
    out.resize(static_cast<size_t>(last - first + 1));
    CopyOut(reinterpret_cast<unsigned char*>(out.data()), static_cast<size_t>(first), out.size());
    std::replace(out.begin(), out.end(), '\0', replacement);
    return true;
}

bool advCircularBuffer::Extract(wxString& out, long first, long last, bool utf8, char replacement) const
{
    std::string bytes;
    if (!ExtractBytes(bytes, first, last, replacement))
        return false;
    out = Decode(bytes, utf8);
    return true;
}

wxString advCircularBuffer::Decode(const std::string& bytes, bool utf8)
{
    // Bytes that are no valid UTF-8 (code points past U+10FFFF included,
    // which the window library would let through) give an empty text.
    if (!utf8)
        return advCharset::FromCP1252(bytes);
    // One bad sequence empties the whole text, instead of showing U+FFFD in its place.
    return advCharset::IsUTF8(bytes.data(), bytes.size()) ? advCharset::FromUTF8(bytes) : wxString();
}

// ---------------------------------------------------------------- Reading

void advCircularBuffer::ReadString(wxString& out, bool utf8)
{
    const long count = GetCount();
    if (count == 0)
        return;
    Extract(out, 0, count - 1, utf8, '|');
    // Consumed even when the bytes were no valid UTF-8 and `out` became empty.
    Consume(static_cast<size_t>(count));
}

bool advCircularBuffer::ReadMessage(wxString& out, bool utf8, unsigned char delimiter)
{
    std::string bytes;
    if (!ReadMessageBytes(bytes, delimiter))
        return false;
    // Done on the bytes before decoding, so the text holds no embedded zero.
    std::replace(bytes.begin(), bytes.end(), '\0', '|');
    out = Decode(bytes, utf8);
    return true;
}

bool advCircularBuffer::ReadMessageBytes(std::string& out, unsigned char delimiter)
{
    while (true)
    {
        // Resumes after the bytes already searched for this delimiter; another delimiter starts
        // from 0. With "ab" searched in vain and "c;" arriving, the scan for ";" starts at 2,
        // finds it at 3, and "abc" is returned with 4 bytes consumed.
        const size_t from = m_scanDelimiter == delimiter ? m_scanned : 0;
        const long p = FindFrom(delimiter, from);
        if (p < 0)
        {
            m_scanDelimiter = delimiter;
            m_scanned = static_cast<size_t>(GetCount());
            return false;
        }
        if (p == 0)
        {
            // Leading delimiters are gone even when no full message follows and the result is
            // false.
            Consume(1); // an empty message
            continue;
        }
        // `out` is touched only once a message is complete.
        out.resize(static_cast<size_t>(p));
        CopyOut(reinterpret_cast<unsigned char*>(out.data()), 0, out.size());
        Consume(static_cast<size_t>(p) + 1);
        return true;
    }
}

std::string advCircularBuffer::ReadAll()
{
    std::string out;
    const long count = GetCount();
    if (count == 0)
        return out;
    ExtractBytes(out, 0, count - 1, '|');
    Consume(static_cast<size_t>(count));
    return out;
}

// ---------------------------------------------------------------- Files

bool advCircularBuffer::LoadFile(const wxString& path)
{
    wxFFile file;
    {
        // Silences the window library's own message for the opening alone; read errors later are
        // still logged.
        wxLogNull quiet;
        if (!file.Open(path, "rb"))
            return advTools::Assert(false);
    }
    std::unique_ptr<char[]> block(new char[64 * 1024]);
    size_t n;
    while ((n = file.Read(block.get(), 64 * 1024)) > 0)
        WriteBytes(block.get(), n);
    // Read gives 0 both at the end and on an error, so the error flag decides. Bytes read before
    // an error stay in the buffer.
    return !file.Error();
}

bool advCircularBuffer::SaveFile(const wxString& path) const
{
    wxFFile file;
    {
        wxLogNull quiet;
        if (!file.Open(path, "wb"))
            return advTools::Assert(false);
    }
    const size_t count = static_cast<size_t>(GetCount());
    // The held bytes up to the storage end; the second write takes those that wrapped to index 0,
    // possibly none.
    const size_t stretch = std::min(count, m_capacity - m_read);
    bool ok = file.Write(m_data.data() + m_read, stretch) == stretch;
    ok = ok && file.Write(m_data.data(), count - stretch) == count - stretch;
    // Close comes first so that it runs even after a failed write. It flushes buffered data, so
    // its own failure also counts.
    return file.Close() && ok;
}
