/*
 * Checks advCharset's conversions between wide text and Windows-1252, Latin-1, ASCII and UTF-8,
 * including what replaces a character the target can't hold and how the loss is reported.
 */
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
        // Text that lost characters to '?' can't be restored, so only lossless cases are converted
        // back.
        if (c.ok)
        {
            EXPECT_EQ(advCharset::FromCP1252(c.bytes), wxString(c.text));
        }
    }
}

TEST(advCharset, EveryByteRoundTripsThroughCP1252)
{
    std::string all;
    // Zero is left out; the range includes bytes to which Windows-1252 assigns no character.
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
    // The literal is split because "\xFFb" would be read as one longer hex escape.
    EXPECT_EQ(advCharset::FromUTF8(std::string("a\xFF" "b")), wxString(L"a\uFFFDb"));
}
