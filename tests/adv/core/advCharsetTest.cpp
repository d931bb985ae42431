#include "advCharset.h"
#include "testSupport.h"

TEST(advCharset, WindowsCodePageBothWays)
{
    struct Case
    {
        const wchar_t* text;
        std::string bytes;
        bool ok;
    } cases[] = {
        {L"abc", "abc", true},
        {L"é", "\xE9", true},
        {L"€", "\x80", true},
        {L"Œuvre", "\x8Cuvre", true},
        {L"…", "\x85", true},
        {L"Ł", "?", false},
        {L"日本", "??", false},
    };
    for (const auto& c : cases)
    {
        bool ok = true;
        EXPECT_EQ(advCharset::ToCP1252(c.text, '?', &ok), c.bytes) << wxString(c.text);
        EXPECT_EQ(ok, c.ok);
        if (c.ok)
        {
            EXPECT_EQ(advCharset::FromCP1252(c.bytes), wxString(c.text));
        }
    }
}

TEST(advCharset, EveryByteRoundTripsThroughCP1252)
{
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    bool ok = false;
    EXPECT_EQ(advCharset::ToCP1252(advCharset::FromCP1252(all), '?', &ok), all);
    EXPECT_TRUE(ok);
}

TEST(advCharset, Latin1AsciiAndUtf8)
{
    std::string out;
    EXPECT_TRUE(advCharset::ToLatin1(L"Zoé", out));
    EXPECT_EQ(out, "Zo\xE9");
    EXPECT_FALSE(advCharset::ToLatin1(L"5 €", out));
    EXPECT_EQ(advCharset::ToAscii(L"Łódź €"), "__d_ _");
    EXPECT_EQ(advCharset::ToUTF8(L"é€"), "\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(advCharset::FromUTF8(std::string("\xC3\xA9\xE2\x82\xAC")), wxString(L"é€"));
    EXPECT_EQ(advCharset::FromUTF8(std::string("a\xFF" "b")), wxString(L"a\uFFFDb"));
    // The text a link sends, in either set.
    EXPECT_EQ(advCharset::Encode(L"é€Ł", true), "\xC3\xA9\xE2\x82\xAC\xC5\x81");
    EXPECT_EQ(advCharset::Encode(L"é€Ł", false), "\xE9\x80?");
}

// Bytes that only look like UTF-8 give replacement characters, never a
// code point that no text can carry back out; the reused-buffer forms read
// them the same way.
TEST(advCharset, StrictUtf8)
{
    const wxString bad(wxUniChar(0xFFFD));
    struct Case
    {
        std::string bytes;
        bool valid;
        wxString text;
    } cases[] = {
        {"\xF4\x8F\xBF\xBF", true, wxString(wxUniChar(0x10FFFF))}, // the last code point
        {"\xF4\x90\x80\x80", false, bad + bad + bad + bad},        // one past it
        {"\xF7\xBF\xBF\xBF", false, bad + bad + bad + bad},
        {"\xED\x9F\xBF", true, wxString(wxUniChar(0xD7FF))},
        {"\xED\xA0\x80", false, bad + bad + bad},                   // a surrogate
        {"\xC0\xAF", false, bad + bad},                               // overlong
        {"\xE0\x80\xAF", false, bad + bad + bad},
        {"\xEF\xBF\xBF", true, wxString(wxUniChar(0xFFFF))},
        {"a\xC3", false, "a" + bad},                                   // cut short
        {"\x80" "e\xC3\xA9", false, bad + wxString(L"e\u00E9")},     // a stray continuation
        {"\xF0\x9F\x98\x80", true, wxString(wxUniChar(0x1F600))},
    };
    std::wstring wide = L"leftover text";
    wxString reused = "leftover text";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(advCharset::IsUTF8(c.bytes.data(), c.bytes.size()), c.valid);
        const wxString text = advCharset::FromUTF8(c.bytes);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(advCharset::FromUTF8(advCharset::ToUTF8(text)), text); // and out again
        advCharset::FromUTF8(c.bytes.data(), c.bytes.size(), wide);
        EXPECT_EQ(wxString(wide), c.text);
        advCharset::FromUTF8(c.bytes.data(), c.bytes.size(), reused);
        EXPECT_EQ(reused, c.text);
    }
}

// A character that is no Unicode scalar value goes out as U+FFFD.
TEST(advCharset, WhatIsNotUnicodeGoesOutAsReplacement)
{
    wxString lone = "A";
    lone += wxUniChar(0xD800);
    lone += "B";
    EXPECT_EQ(advCharset::ToUTF8(lone), "A\xEF\xBF\xBD" "B");
    std::string appended = "x";
    advCharset::AppendUTF8(appended, 0xDFFF);
    advCharset::AppendUTF8(appended, 0x110000);
    advCharset::AppendUTF8(appended, 0x1F600);
    EXPECT_EQ(appended, "x\xEF\xBF\xBD\xEF\xBF\xBD\xF0\x9F\x98\x80");
}

TEST(advCharset, ReusedBuffersHoldOnlyTheLastText)
{
    std::string bytes = "a much longer text than the next one, é";
    advCharset::ToUTF8(L"été", bytes);
    EXPECT_EQ(bytes, "\xC3\xA9t\xC3\xA9");
    advCharset::ToUTF8(L"ascii", bytes);
    EXPECT_EQ(bytes, "ascii");
    advCharset::ToUTF8(wxString(), bytes);
    EXPECT_TRUE(bytes.empty());
    std::wstring wide = L"leftover text";
    advCharset::FromUTF8("ok", 2, wide);
    EXPECT_EQ(wide, L"ok");
    advCharset::FromUTF8("", 0, wide);
    EXPECT_TRUE(wide.empty());
}

// The check goes eight ASCII bytes at a time: a byte that is not ASCII is
// found wherever it falls in a word.
TEST(advCharset, NonAsciiBytesAreFoundAtEveryOffset)
{
    for (size_t at = 0; at < 20; ++at)
    {
        SCOPED_TRACE(at);
        std::string text(24, 'x');
        EXPECT_EQ(advCharset::AsciiPrefix(text.data(), text.size()), text.size());
        text[at] = '\xC3';
        EXPECT_EQ(advCharset::AsciiPrefix(text.data(), text.size()), at);
        EXPECT_FALSE(advCharset::IsUTF8(text.data(), text.size())); // a lead byte without its follower
        text.insert(at + 1, "\xA9");
        EXPECT_TRUE(advCharset::IsUTF8(text.data(), text.size()));
        text += "\xFF";
        EXPECT_FALSE(advCharset::IsUTF8(text.data(), text.size()));
    }
}
