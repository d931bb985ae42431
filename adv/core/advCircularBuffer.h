// The byte queue between a communication channel (serial port, socket,
// file) and the code that parses what it delivers. A write never fails and
// never overwrites unread bytes: a full ring doubles its storage.
// Offsets count from the read position: offset 0 is the oldest held byte.
// No lock of its own: its owner serialises the access.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <wx/object.h>
#include <wx/string.h>

class advCircularBuffer : public wxObject
{
    wxDECLARE_CLASS(advCircularBuffer);

public:
    // A capacity below 2 is reported and becomes 1.
    explicit advCircularBuffer(long capacity);
    // Scripts' handles on the buffer find nothing from then on.
    ~advCircularBuffer() override;

    // Number of bytes held.
    long GetCount() const;
    long GetCapacity() const { return static_cast<long>(m_capacity); }
    // Number of times the storage has doubled.
    long GetOverflowCount() const { return m_overflows; }

    // ---------------------------------------------------------------- Writing (appends; grows when needed)
    void WriteByte(unsigned char byte);
    void WriteBytes(const void* bytes, size_t count);
    // The bytes of a zero-terminated string, without the zero.
    void WriteChars(const char* chars);
    // The text in the local 8-bit set.
    void WriteString(const wxString& text);
    // Every byte the other buffer holds; the other keeps them.
    void Append(const advCircularBuffer& other);

    // ---------------------------------------------------------------- Consuming
    // Consumes min(n, count) bytes (none for n < 0); true.
    bool Cut(long n);
    bool Clear();
    // Makes the last n bytes written held again.
    void Rewind(long n);

    // ---------------------------------------------------------------- Looking without consuming
    // Offset of the occurrence-th (0 = first) byte equal to `value`, -1 when
    // there are fewer.
    long FindChar(unsigned char value, long occurrence = 0) const;
    bool GetByte(unsigned char& out, long offset) const;
    // Ranges: a negative last means the last held byte, a last beyond the
    // held bytes is lowered to it, a negative first becomes 0; false (and
    // nothing written) when first is then beyond last.
    bool GetBytes(std::vector<unsigned char>& out, long first, long last) const;
    // Least significant byte first; bytes past the end count as 0.
    bool GetInt16(int16_t& out, long offset) const;
    bool GetInt32(int32_t& out, long offset) const;
    // The range with each zero byte replaced by `replacement` (the string
    // carries its terminating zero).
    bool ExtractBytes(std::string& out, long first, long last, char replacement) const;
    // The range as text: UTF-8 (invalid input gives an empty text) or one
    // local 8-bit character per byte; zero bytes replaced.
    bool Extract(wxString& out, long first, long last, bool utf8, char replacement = '|') const;

    // ---------------------------------------------------------------- Reading (consumes)
    // Every held byte as text (zero bytes shown as "|"); an empty buffer
    // leaves `out` as it was.
    void ReadString(wxString& out, bool utf8);
    // The next message ended by `delimiter` (empty messages skipped), with
    // the delimiter consumed; false and nothing consumed when none is complete.
    bool ReadMessage(wxString& out, bool utf8, unsigned char delimiter);
    // The same as the message's bytes (`out` reused, not converted).
    bool ReadMessageBytes(std::string& out, unsigned char delimiter);
    // Every held byte, zero bytes shown as "|".
    std::string ReadAll();

    // ---------------------------------------------------------------- Files
    // Appends the file's bytes; false (reported) when it cannot be opened.
    bool LoadFile(const wxString& path);
    // Writes the held bytes, oldest first; nothing consumed; false
    // (reported) when the file cannot be created.
    bool SaveFile(const wxString& path) const;

private:
    // Physical position of an offset.
    size_t At(size_t offset) const { return (m_read + offset) % m_capacity; }
    void Consume(size_t n);
    // The byte just written at the write position filled the ring: doubles
    // the storage and moves the write position after that byte.
    void GrowAfterLast();
    // Bytes that fit without growing, at the write position.
    void CopyIn(const unsigned char* bytes, size_t count);
    // Offset of the first `value` at or after `from`, -1 when none.
    long FindFrom(unsigned char value, size_t from) const;
    bool ClampRange(long& first, long& last) const;
    void CopyOut(unsigned char* out, size_t first, size_t count) const;
    // Text of bytes: UTF-8 (empty when not valid) or Windows-1252.
    static wxString Decode(const std::string& bytes, bool utf8);

    std::vector<unsigned char> m_data;
    size_t m_capacity = 1;
    size_t m_read = 0;
    size_t m_write = 0;
    long m_overflows = 0;
    // ReadMessage remembers how far it found no delimiter, so that a long
    // message arriving in pieces is not scanned again from its start.
    int m_scanDelimiter = -1;
    size_t m_scanned = 0;
};
