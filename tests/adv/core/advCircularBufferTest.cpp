/*
 * Exercises a growable ring of bytes, written at one end and consumed from the other. Tests
 * typically write, cut or read so that the data moves round the storage, then compare the bytes
 * copied out by Held with the expected string. Indexes count from the oldest unread byte. Held and
 * the Get, Find and Extract calls consume nothing, while Cut, Clear and the Read calls move the
 * start of the data, so the order of statements within a test matters.
 */
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "advCircularBuffer.h"
#include "testSupport.h"

namespace
{
// A last index of -1 means up to the end. The final argument replaces null bytes, so passing a
// null keeps them as they are and the comparison sees every byte.
std::string Held(const advCircularBuffer& b)
{
    std::string s;
    b.ExtractBytes(s, 0, -1, '\0');
    return s;
}

void Write(advCircularBuffer& b, const std::string& bytes) { b.WriteBytes(bytes.data(), bytes.size()); }
} // namespace

TEST(advCircularBuffer, GrowsByDoublingAndCountsIt)
{
    AssertCounter asserts;
    advCircularBuffer one(1);
    // A capacity of 1 raises one assertion, yet the ring is built and works.
    EXPECT_EQ(asserts.Count(), 1);
    EXPECT_EQ(one.GetCapacity(), 1);
    // The ring doubles as soon as a write brings the count up to the capacity, so one slot stays
    // free. From 1, the growths come at bytes 1, 2, 4 and 8, giving 2, 4, 8 and 16: the four
    // counted below.
    const long expected[] = {2, 4, 4, 8, 8, 8, 8, 16};
    for (int i = 0; i < 8; ++i)
    {
        one.WriteByte(static_cast<unsigned char>('a' + i));
        EXPECT_EQ(one.GetCapacity(), expected[i]) << i;
    }
    EXPECT_EQ(one.GetOverflowCount(), 4);
    EXPECT_EQ(Held(one), "abcdefgh");

    advCircularBuffer four(4);
    Write(four, "abc");
    EXPECT_EQ(four.GetCapacity(), 4);
    EXPECT_EQ(four.GetOverflowCount(), 0);
    // Three bytes in four slots leave one free; the fourth would fill the ring, so it doubles to
    // 8.
    four.WriteByte('d');
    EXPECT_EQ(four.GetCapacity(), 8);
    EXPECT_EQ(four.GetOverflowCount(), 1);
    EXPECT_EQ(Held(four), "abcd");
}

TEST(advCircularBuffer, WrappedDataKeepsItsOrderThroughGrowth)
{
    advCircularBuffer b(8);
    Write(b, "12345");
    b.Cut(3);
    // Two bytes are left after the cut, and 2 + 4 = 6 still fits in 8. The three bytes written
    // next make 9, which forces the growth to 16.
    Write(b, "6789"); // wraps round the end of the storage
    EXPECT_EQ(b.GetCapacity(), 8);
    EXPECT_EQ(Held(b), "456789");
    Write(b, "ABC"); // grows while wrapped
    EXPECT_EQ(b.GetCapacity(), 16);
    EXPECT_EQ(Held(b), "456789ABC");
    EXPECT_EQ(b.GetCount(), 9);

    // Bulk writes give the same bytes as byte-by-byte ones, whatever the fill.
    advCircularBuffer bulk(3), single(3);
    std::string all;
    // Chunks of 1 to 7 bytes and cuts of 0 to 4 repeat at different periods, so the fill keeps
    // changing. Over the 50 rounds 197 bytes go in and 100 come out, which takes both rings
    // through several growths.
    for (int round = 0; round < 50; ++round)
    {
        std::string chunk(static_cast<size_t>(round % 7 + 1), static_cast<char>('a' + round % 26));
        bulk.WriteBytes(chunk.data(), chunk.size());
        for (char c : chunk)
            single.WriteByte(static_cast<unsigned char>(c));
        all += chunk;
        bulk.Cut(round % 5);
        single.Cut(round % 5);
        // The plain string is the model: it drops from its front what Cut drops from the rings.
        all.erase(0, std::min(all.size(), static_cast<size_t>(round % 5)));
        ASSERT_EQ(Held(bulk), all) << round;
        ASSERT_EQ(Held(single), all) << round;
        EXPECT_EQ(bulk.GetCapacity(), single.GetCapacity());
    }
}

TEST(advCircularBuffer, CutClearAndRewind)
{
    advCircularBuffer b(16);
    Write(b, "abcd");
    // Cutting more than is held empties the ring and still succeeds; a negative count, below,
    // succeeds and removes nothing.
    EXPECT_TRUE(b.Cut(10));
    EXPECT_EQ(b.GetCount(), 0);
    Write(b, "efgh");
    EXPECT_TRUE(b.Cut(-1));
    EXPECT_EQ(b.GetCount(), 4);
    // The argument is the count to hold afterwards, measured back from the last byte written, not
    // a number of steps. With "efgh" held, 6 gives "cdefgh". Cut and Clear leave the bytes in
    // storage, which is why "gh" can come back after the Clear.
    b.Rewind(6);
    EXPECT_EQ(Held(b), "cdefgh");
    EXPECT_TRUE(b.Clear());
    EXPECT_EQ(b.GetCount(), 0);
    b.Rewind(2);
    EXPECT_EQ(Held(b), "gh");
}

TEST(advCircularBuffer, FindAndPeek)
{
    advCircularBuffer b(4);
    Write(b, std::string("\x01\x02x\x01", 4));
    // The second argument is the number of matches to skip: 0x01 stands at 0 and 3, so skipping
    // one gives 3 and skipping two gives -1.
    EXPECT_EQ(b.FindChar(0x01, 0), 0);
    EXPECT_EQ(b.FindChar(0x01, 1), 3);
    EXPECT_EQ(b.FindChar(0x01, 2), -1);
    EXPECT_EQ(b.FindChar('x', 1), -1);
    EXPECT_EQ(b.FindChar('q'), -1);

    unsigned char byte = 0;
    EXPECT_TRUE(b.GetByte(byte, 2));
    EXPECT_EQ(byte, 'x');
    EXPECT_FALSE(b.GetByte(byte, 4));
    EXPECT_FALSE(b.GetByte(byte, -1));

    int16_t i16 = 0;
    EXPECT_TRUE(b.GetInt16(i16, 0));
    // The first byte is the low one: 01 02 reads as 0x0201, and 01 02 78 01 as 0x01780201.
    EXPECT_EQ(i16, 0x0201);
    EXPECT_TRUE(b.GetInt16(i16, 3)); // the last byte alone: the high byte is 0
    EXPECT_EQ(i16, 1);
    EXPECT_FALSE(b.GetInt16(i16, 4));
    int32_t i32 = 0;
    EXPECT_TRUE(b.GetInt32(i32, 0));
    EXPECT_EQ(i32, 0x01780201);
    advCircularBuffer neg(8);
    Write(neg, "\xff\xff\xff\xff");
    EXPECT_TRUE(neg.GetInt32(i32, 0));
    EXPECT_EQ(i32, -1);
    EXPECT_TRUE(neg.GetInt16(i16, 0));
    EXPECT_EQ(i16, -1);
}

TEST(advCircularBuffer, Ranges)
{
    advCircularBuffer b(16);
    Write(b, std::string("ab\0cd", 5));
    struct Case
    {
        // Both ends are included, so 4..4 is one byte. A negative first starts at 0, and a last of
        // -1 or past the end stops at the last byte. A first equal to the count is refused.
        long first, last;
        bool ok;
        std::string bytes;
    } cases[] = {
        {0, -1, true, std::string("ab\0cd", 5)}, {-3, 1, true, "ab"}, {3, 99, true, "cd"},
        {4, 4, true, "d"},                       {5, 2, false, ""},  {5, -1, false, ""},
    };
    for (const auto& c : cases)
    {
        std::vector<unsigned char> out{'?'};
        EXPECT_EQ(b.GetBytes(out, c.first, c.last), c.ok) << c.first << ".." << c.last;
        if (c.ok)
        {
            EXPECT_EQ(std::string(out.begin(), out.end()), c.bytes);
        }
        else
        {
            // The '?' put in beforehand is still alone there: a refused range neither clears the
            // output nor adds to it.
            EXPECT_EQ(out.size(), 1u);
        }
    }
    std::string s;
    EXPECT_TRUE(b.ExtractBytes(s, 0, -1, '#'));
    EXPECT_EQ(s, "ab#cd");
    EXPECT_EQ(s.c_str()[5], '\0');
    wxString text = "kept";
    EXPECT_FALSE(b.Extract(text, 5, 2, false));
    EXPECT_EQ(text, "kept");
    EXPECT_TRUE(b.Extract(text, 1, 3, false));
    // In extracted text a null byte becomes '|'.
    EXPECT_EQ(text, "b|c");
    EXPECT_EQ(b.GetCount(), 5); // nothing consumed

    // As UTF-8: what is no valid UTF-8 gives an empty text.
    struct Utf8Case
    {
        const char* bytes;
        wxString text;
    } utf8Cases[] = {
        {"\xC3\xA9t\xC3\xA9", L"été"},
        {"\xF4\x8F\xBF\xBF", wxString(wxUniChar(0x10FFFF))},
        {"\xF4\x90\x80\x80", ""}, // past U+10FFFF
        {"\xED\xA0\x80", ""},      // a surrogate
        {"a\xE9", ""},
    };
    for (const auto& c : utf8Cases)
    {
        advCircularBuffer u(16);
        u.WriteBytes(c.bytes, std::strlen(c.bytes));
        // Invalid bytes still return true. The text carries over from case to case, so the empty
        // result shows that the old one was overwritten.
        EXPECT_TRUE(u.Extract(text, 0, -1, true));
        EXPECT_EQ(text, c.text) << c.bytes;
    }

    advCircularBuffer empty(4);
    std::vector<unsigned char> out;
    EXPECT_FALSE(empty.GetBytes(out, 0, -1));
}

TEST(advCircularBuffer, TextsInAndOut)
{
    advCircularBuffer b(4);
    b.WriteString(L"\u00E9t\u00E9 \u20AC");
    // The euro sign takes one byte here, 0x80, as in Windows-1252, so five characters make five
    // bytes.
    EXPECT_EQ(b.GetCount(), 5);
    EXPECT_EQ(Held(b), "\xE9t\xE9 \x80");
    wxString out;
    b.ReadString(out, false);
    EXPECT_EQ(out, L"\u00E9t\u00E9 \u20AC");
    EXPECT_EQ(b.GetCount(), 0);
    out = "kept";
    // Reading an empty ring leaves the output alone, unlike the invalid UTF-8 below, which empties
    // it and is consumed.
    b.ReadString(out, false);
    EXPECT_EQ(out, "kept");

    Write(b, std::string("a\0b", 3));
    b.ReadString(out, false);
    EXPECT_EQ(out, "a|b");

    Write(b, "\xC3\xA9t\xC3\xA9");
    b.ReadString(out, true);
    EXPECT_EQ(out, L"\u00E9t\u00E9");
    Write(b, "\xC3(");
    b.ReadString(out, true);
    EXPECT_EQ(out, ""); // not UTF-8
    EXPECT_EQ(b.GetCount(), 0);

    b.WriteChars("xyz");
    // A null pointer writes nothing, so the next bytes follow "xyz" directly.
    b.WriteChars(nullptr);
    Write(b, std::string("\0q", 2));
    EXPECT_EQ(b.ReadAll(), "xyz|q");
    EXPECT_EQ(b.ReadAll(), "");

    advCircularBuffer other(8);
    Write(other, "123");
    b.Append(other);
    b.Append(b); // a buffer appended to itself doubles its bytes
    EXPECT_EQ(Held(b), "123123");
    EXPECT_EQ(other.GetCount(), 3);
}

TEST(advCircularBuffer, MessageCutting)
{
    advCircularBuffer b(4);
    Write(b, std::string("\0\0ab\0c", 6));
    wxString msg;
    // Leading delimiters are skipped rather than returned as empty messages. The call consumes
    // both of them, "ab" and the delimiter after it.
    EXPECT_TRUE(b.ReadMessage(msg, false, 0));
    EXPECT_EQ(msg, "ab");
    EXPECT_EQ(Held(b), "c");
    msg = "kept";
    // Without a delimiter the message is incomplete: the output and the held bytes stay as they
    // were.
    EXPECT_FALSE(b.ReadMessage(msg, false, 0));
    EXPECT_EQ(msg, "kept");
    EXPECT_EQ(Held(b), "c");

    // A message arriving in pieces, with another delimiter in between.
    advCircularBuffer s(16);
    Write(s, "{\"key\":");
    EXPECT_FALSE(s.ReadMessage(msg, true, 0));
    // A failed search for one delimiter must not hide bytes from a later search for another, so
    // the two are interleaved here.
    EXPECT_FALSE(s.ReadMessage(msg, true, '\n'));
    Write(s, "\"\xC3\xA9t\xC3\xA9\"}");
    EXPECT_FALSE(s.ReadMessage(msg, true, 0));
    Write(s, std::string("\0line\n", 6));
    EXPECT_TRUE(s.ReadMessage(msg, true, 0));
    EXPECT_EQ(msg, L"{\"key\":\"\u00E9t\u00E9\"}");
    EXPECT_TRUE(s.ReadMessage(msg, false, '\n'));
    EXPECT_EQ(msg, "line");
    EXPECT_EQ(s.GetCount(), 0);

    // A rewind makes consumed bytes visible again to the next search.
    Write(s, "a;b");
    EXPECT_TRUE(s.ReadMessage(msg, false, ';'));
    EXPECT_FALSE(s.ReadMessage(msg, false, ';'));
    // Only "b" is held at this point; holding the last three bytes again gives back "a;b".
    s.Rewind(3);
    EXPECT_TRUE(s.ReadMessage(msg, false, ';'));
    EXPECT_EQ(msg, "a");
}

TEST(advCircularBuffer, LargeWritesKeepEveryByte)
{
    advCircularBuffer b(1048576);
    // One byte more than the capacity, so a single doubling to 2097152 is enough.
    std::string data(1048577, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7 + i / 251);
    Write(b, data);
    EXPECT_EQ(b.GetCapacity(), 2097152);
    EXPECT_EQ(b.GetOverflowCount(), 1);
    EXPECT_EQ(Held(b), data);
}

TEST(advCircularBuffer, Files)
{
    TempFolder folder;
    const wxString path = folder.File("buffer.bin");
    advCircularBuffer b(4);
    Write(b, "xx");
    b.Cut(2);
    Write(b, std::string("\x01\0\x02\xff", 4)); // wraps
    EXPECT_TRUE(b.SaveFile(path));
    // Saving consumes nothing. Loading, below, adds the file's bytes after those already held,
    // here the "<".
    EXPECT_EQ(b.GetCount(), 4);
    advCircularBuffer loaded(2);
    Write(loaded, "<");
    EXPECT_TRUE(loaded.LoadFile(path));
    EXPECT_EQ(Held(loaded), std::string("<\x01\0\x02\xff", 5));

    AssertCounter asserts;
    // Each failed file call returns false and raises one assertion, hence the count of 2.
    EXPECT_FALSE(loaded.LoadFile("/nonexistent/file.bin"));
    EXPECT_FALSE(loaded.SaveFile("/nonexistent/folder/file.bin"));
    EXPECT_EQ(asserts.Count(), 2);
    EXPECT_TRUE(loaded.IsKindOf(wxCLASSINFO(advCircularBuffer)));
}

// A block write leaves the ring as the same bytes written one by one would:
// the same capacity and growth count, the same held bytes, and the same
// bytes brought back by Rewind (which reaches bytes already read).
TEST(advCircularBuffer, BlockWritesGrowAsByteWrites)
{
    for (const long capacity : {2L, 7L, 16L})
        for (const size_t consumed : {size_t(0), size_t(3), size_t(5)})
            for (const size_t size : {size_t(1), size_t(6), size_t(15), size_t(16), size_t(40), size_t(100)})
            {
                SCOPED_TRACE(testing::Message() << capacity << " " << consumed << " " << size);
                advCircularBuffer byBlock(capacity), byByte(capacity);
                std::string data(size, '\0');
                for (size_t i = 0; i < size; ++i)
                    data[i] = static_cast<char>('a' + i % 26);
                // A ring that has wrapped: bytes written and read before.
                for (advCircularBuffer* b : {&byBlock, &byByte})
                {
                    // These writes can already grow a small ring: five bytes take a capacity of 2
                    // to 8 before the compared write starts.
                    for (size_t i = 0; i < consumed; ++i)
                        b->WriteByte(static_cast<unsigned char>('0' + i));
                    b->Cut(static_cast<long>(consumed));
                }
                byBlock.WriteBytes(data.data(), data.size());
                for (const char c : data)
                    byByte.WriteByte(static_cast<unsigned char>(c));
                EXPECT_EQ(byBlock.GetCapacity(), byByte.GetCapacity());
                EXPECT_EQ(byBlock.GetOverflowCount(), byByte.GetOverflowCount());
                EXPECT_EQ(Held(byBlock), Held(byByte));
                // The count stays below the capacity, and the larger values reach back past the
                // new data to the digits consumed earlier.
                for (long n = 0; n < byBlock.GetCapacity(); n += 3)
                {
                    byBlock.Rewind(n);
                    byByte.Rewind(n);
                    EXPECT_EQ(Held(byBlock), Held(byByte)) << n;
                }
            }
}
