// Base64, digests, protected secrets, the text cipher, line reading, display arithmetic,
// numbers and machine identity.
#include <cstring>
#include <vector>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <wx/mstream.h>
#include <wx/txtstrm.h>

#include "advTools.h"
#include "testSupport.h"

namespace
{
namespace fs = std::filesystem;

// Folds the decoder's two results, buffer and length, into one string. A refusal (null buffer)
// becomes "<null>", so it compares unequal to a decode that succeeds with other text.
std::string Decoded(const char* text)
{
    size_t n = 0;
    const advTools::Bytes b = advTools::Base64Decode(text, std::strlen(text), n);
    return b ? std::string(reinterpret_cast<const char*>(b.get()), n) : std::string("<null>");
}

const unsigned char kKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
} // namespace

TEST(advToolsBase64, PublishedVectors)
{
    struct Case
    {
        const char* plain;
        const char* encoded;
    } cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(advTools::Base64Encode(c.plain, std::strlen(c.plain)), c.encoded) << c.plain;
        // Empty text encodes to an empty string, but decoding an empty string is a refusal (see
        // DecodingRules), so the way back is left out for that row.
        if (*c.encoded)
        {
            EXPECT_EQ(Decoded(c.encoded), c.plain);
        }
    }
}

TEST(advToolsBase64, DecodingRules)
{
    // Line feeds, blanks and "!" are skipped, and decoding ends at complete padding, so "QQ==Zm9v"
    // gives "A" alone. A leftover that cannot form a byte refuses the whole text: "QUJDR" has a
    // fifth letter carrying only 6 bits, and "Zm9vQQ=" has two letters left over but one "=" where
    // two are due.
    struct Case
    {
        const char* text;
        const char* expected;
    } cases[] = {
        {"QQ==", "A"},          {"QUI=", "AB"},          {"Zm9v\nYmFy\n", "foobar"}, {"Zm9v YmFy!", "foobar"},
        {"QQ==Zm9v", "A"},      {"QUJDR", "<null>"},     {"", "<null>"},             {"\n\n", "<null>"},
        {"Q===", "<null>"},     {"=QQQ", "<null>"},      {"QQ=A", "<null>"},         {"Zm9vQQ=", "<null>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Decoded(c.text), c.expected) << c.text;
}

TEST(advToolsBase64, Lines)
{
    // 100 bytes make 34 groups of 4 characters, 136 in all, which the line form must cut into 72
    // and 64. A line of 72 characters holds 54 bytes.
    std::string data(100, 'x');
    const std::string lines = advTools::Base64EncodeLines(data.data(), data.size());
    const std::string flat = advTools::Base64Encode(data.data(), data.size());
    EXPECT_EQ(lines, flat.substr(0, 72) + "\n" + flat.substr(72) + "\n");
    // 54 bytes fill one line exactly: a single line feed must follow, with no empty second line.
    EXPECT_EQ(advTools::Base64EncodeLines(data.data(), 54), advTools::Base64Encode(data.data(), 54) + "\n");
    EXPECT_EQ(advTools::Base64EncodeLines("", 0), "");
    size_t n = 0;
    // The decoder skips the line feeds, so the line form can be handed back as it is, without
    // joining the lines first.
    const advTools::Bytes back = advTools::Base64Decode(lines.data(), lines.size(), n);
    ASSERT_TRUE(back);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.get()), n), data);
}

TEST(advToolsDigests, PublishedVectors)
{
    const wxString abc = "abc";
    // 56 bytes: in a 64-byte block the padding byte and the 8-byte length no longer fit behind
    // them, so SHA-1 and SHA-256 must go on to a second block.
    const wxString long448 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    EXPECT_EQ(advTools::GetMD5(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(advTools::GetMD5(abc), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(advTools::GetMD5("message digest"), "f96b697d7cb7938d525a2f31aaf161d0");
    EXPECT_EQ(advTools::GetSHA1(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(advTools::GetSHA1(abc), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(advTools::GetSHA1(long448), "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    EXPECT_EQ(advTools::GetSHA256(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(advTools::GetSHA256(abc), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(advTools::GetSHA256(long448), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(advTools::GetSHA512(abc),
              "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
              "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f");
    // One byte per character in the local 8-bit set: e-acute is 0xE9.
    EXPECT_EQ(advTools::GetMD5(L"\u00E9"), advTools::GetMD5(wxString::From8BitData("\xE9", 1)));
    // Two failed conversions could also compare equal above; the length shows that a real digest
    // came out.
    EXPECT_EQ(advTools::GetMD5(L"\u00E9").length(), 32u);
}

TEST(advToolsDigests, HmacAndRandomHex)
{
    // RFC 4231, test case 2.
    const wxString mac = "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843";
    EXPECT_EQ(advTools::GetHmacSHA256("Jefe", "what do ya want for nothing?"), mac);
    // The check takes the code in either letter case, while the key is compared as given: "jefe"
    // fails below. A code one digit short, or an empty one, is refused, so a matching prefix is
    // never enough.
    EXPECT_TRUE(advTools::CheckHmacSHA256("Jefe", "what do ya want for nothing?", mac.Upper()));
    EXPECT_FALSE(advTools::CheckHmacSHA256("jefe", "what do ya want for nothing?", mac));
    EXPECT_FALSE(advTools::CheckHmacSHA256("Jefe", "what do ya want for nothing?", mac.Left(63)));
    EXPECT_FALSE(advTools::CheckHmacSHA256("Jefe", "what do ya want for nothing?", ""));
    // The argument counts bytes, and each byte takes two hex digits: 16 gives 32 characters.
    const wxString a = advTools::GetRandomHex(16);
    EXPECT_EQ(a.length(), 32u);
    EXPECT_NE(a, advTools::GetRandomHex(16));
}

TEST(advToolsCipher, RoundTripAndRefusals)
{
    // The empty text must still seal to something non-empty. It decrypts to an empty string, which
    // is also what DecryptText returns when it refuses, so refusals are recognised by their
    // assertions further down.
    const wxString samples[] = {"", "mot de passe", L"\u00E9t\u00E9 \u20AC 2025", wxString(40, 'x')};
    for (const wxString& text : samples)
    {
        const wxString sealed = advTools::EncryptText(text, kKey);
        ASSERT_FALSE(sealed.empty());
        EXPECT_EQ(advTools::DecryptText(sealed, kKey), text);
    }
    // A fresh nonce each time: the same text never gives the same output.
    EXPECT_NE(advTools::EncryptText("same", kKey), advTools::EncryptText("same", kKey));

    // Created after the round trips so that only the calls below are counted: a wrong key, an
    // altered character and a text that is too short must add up to exactly three assertions.
    AssertCounter asserts;
    const wxString sealed = advTools::EncryptText("secret", kKey);
    // No length is passed along with a key, so this one has the same 16 bytes as kKey.
    unsigned char other[16] = {};
    EXPECT_EQ(advTools::DecryptText(sealed, other), "");
    wxString tampered = sealed;
    // Whatever stood at this place, the character changes, and it becomes a letter that is valid
    // in Base64. Writing a fixed letter could leave the text as it was, and then it would decrypt
    // normally.
    tampered[20] = tampered[20] == 'A' ? 'B' : 'A';
    EXPECT_EQ(advTools::DecryptText(tampered, kKey), "");
    EXPECT_EQ(advTools::DecryptText("bm90IGVub3VnaA==", kKey), "");
    EXPECT_EQ(asserts.Count(), 3);
}

TEST(advToolsSecrets, SaltedHashesAndTheirChecks)
{
    // The second argument is written into the result as its second "$" field, and a check has to
    // read it back from there. Hashes made with different values can therefore be kept side by
    // side.
    const wxString good = advTools::MakeSecretHash(L"s3cret-é", 10);
    EXPECT_TRUE(good.StartsWith("pbkdf2-sha256$10$"));
    EXPECT_FALSE(good.Contains(L"s3cret"));
    EXPECT_TRUE(advTools::IsSecretHash(good));
    EXPECT_NE(good, advTools::MakeSecretHash(L"s3cret-é", 10)); // a fresh salt every time
    EXPECT_TRUE(advTools::CheckSecretHash(L"s3cret-é", good));
    EXPECT_FALSE(advTools::CheckSecretHash(L"S3cret-é", good)); // case-sensitive
    EXPECT_FALSE(advTools::CheckSecretHash("", good));

    // Anything that is not a well-formed hash refuses every secret.
    const wxString malformed[] = {"", "code", "pbkdf2-sha256$10$zz$00", "md5$10$00$00", good + "$x",
                                  "pbkdf2-sha256$0$00$00"};
    for (const wxString& s : malformed)
    {
        EXPECT_FALSE(advTools::CheckSecretHash("code", s)) << s;
        // A stored value is never compared as plain text: "code" does not open a stored "code",
        // although both strings are equal.
        EXPECT_FALSE(advTools::CheckSecretHash(s, s)) << s;
    }
    EXPECT_FALSE(advTools::IsSecretHash("code"));
    // An iteration count of zero is refused when making a hash, just as the row with "$0$" is
    // refused when checking one.
    EXPECT_TRUE(advTools::MakeSecretHash("x", 0).empty());

    EXPECT_TRUE(advTools::EqualConstantTime(L"abé", L"abé"));
    // A shorter text that is a prefix of the longer one must not count as equal.
    EXPECT_FALSE(advTools::EqualConstantTime("ab", "abc"));
    EXPECT_FALSE(advTools::EqualConstantTime("abd", "abc"));
    EXPECT_TRUE(advTools::EqualConstantTime("", ""));
}

TEST(advToolsLines, LineEndsAndStreamEnd)
{
    // The flag is false only when the stream ended before a line end came. In "x\ry\n\nz\n", a
    // lone CR ends "x", the second of two LFs gives an empty line, and the LF after "z" still
    // counts as its end, so one more read returns an empty text with false.
    struct Case
    {
        // A std::string with an explicit length, because one row holds a zero byte that would cut
        // a plain C string short.
        std::string bytes;
        std::vector<std::pair<wxString, bool>> lines; // text, ended by a line end
    } cases[] = {
        {"a\r\nb", {{"a", true}, {"b", false}}},
        {"x\ry\n\nz\n", {{"x", true}, {"y", true}, {"", true}, {"z", true}, {"", false}}},
        {"a\r", {{"a", true}, {"", false}}},
        {std::string("a\0b\n", 4), {{wxString("a\0b", 3), true}, {"", false}}},
        {"", {{"", false}}},
    };
    for (const auto& c : cases)
    {
        wxMemoryInputStream input(c.bytes.data(), c.bytes.size());
        // ISO 8859-1 maps every byte to one character, so the bytes reach the line logic
        // unchanged.
        wxTextInputStream text(input, " \t", wxConvISO8859_1);
        for (const auto& [expected, ended] : c.lines)
        {
            // The old text must be gone after the call, even when the stream is already at its end
            // and nothing is read.
            wxString line = "stale";
            EXPECT_EQ(advTools::ReadLineInto(text, line), ended) << c.bytes;
            EXPECT_EQ(line, expected) << c.bytes;
        }
    }

    const std::string utf8 = "\xC3\xA9t\xC3\xA9\r\nhiver";
    wxMemoryInputStream input(utf8.data(), utf8.size());
    // Here a character takes two bytes, so line reading must work on decoded characters. ReadLine
    // gives no end flag, but the last line, "hiver", is still returned without a line end.
    wxTextInputStream text(input, " \t", wxConvUTF8);
    EXPECT_EQ(advTools::ReadLine(text), L"\u00E9t\u00E9");
    EXPECT_EQ(advTools::ReadLine(text), "hiver");
}

TEST(advToolsDisplay, Arithmetic)
{
    // The rows sit on both sides of each boundary: up to 800 is class 1, 801 to 1279 is class 2,
    // and 1280 upwards is class 3.
    struct ClassCase
    {
        int width;
        int expected;
    } classes[] = {{640, 1}, {800, 1}, {801, 2}, {1279, 2}, {1280, 3}, {3840, 3}};
    for (const auto& c : classes)
        EXPECT_EQ(advTools::GetDisplayClass(c.width), c.expected) << c.width;

    // Two thirds of 1920 is 1280, above the minimum of 800. Two thirds of 1040 is 693, so the
    // minimum of 900 wins.
    EXPECT_EQ(advTools::GetDisplaySizeRatio(wxRect(0, 0, 1920, 1040), 2, 3, 800, 900), wxSize(1280, 900));
    EXPECT_EQ(advTools::GetDisplaySizeRatio(wxRect(0, 0, 1920, 1040), 1, 1, 0, 0), wxSize(1920, 1040));

    const wxRect area(0, 0, 1920, 1040);
    // The popup is centred on its window and then pushed into the area. In the third row the
    // centre is 1880, so the left edge would be 1730 and the right one 2030; it moves left to 1920
    // - 300 = 1620. The width is at least that of the window (50 becomes 100) and at most the area
    // less 16 (1904).
    struct PopupCase
    {
        wxRect window;
        int width, height;
        // The popup goes below the window if it fits, otherwise above: in the second row 1020 +
        // 500 passes 1040, so it starts at 1000 - 500. If neither side has room, as in the last
        // row, it takes the larger one less 16: 1040 - 520 - 16 = 504.
        wxRect expected;
    } popups[] = {
        {wxRect(100, 100, 200, 20), 400, 300, wxRect(0, 120, 400, 300)},
        {wxRect(1800, 1000, 100, 20), 50, 500, wxRect(1800, 500, 100, 500)},
        {wxRect(1850, 10, 60, 20), 300, 100, wxRect(1620, 30, 300, 100)},
        {wxRect(500, 500, 100, 20), 5000, 5000, wxRect(0, 520, 1904, 504)},
    };
    for (const auto& c : popups)
        EXPECT_EQ(advTools::GetPopupRect(c.window, area, c.width, c.height), c.expected)
            << c.window.x << "," << c.window.y;
}

// Comma and point both serve as the decimal sign, but not together: "1,000.5" gives the fallback
// of -1 and is not read as a thousand. A trailing sign is accepted, so "3," is 3.
TEST(advToolsNumbers, ToDouble)
{
    struct Case
    {
        const char* text;
        double expected;
    } cases[] = {{"1,5", 1.5}, {"-2.25", -2.25}, {"1e3", 1000}, {"abc", -1}, {"", -1}, {"1,000.5", -1}, {"3,", 3}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(advTools::ToDouble(c.text, -1), c.expected) << c.text;
}

TEST(advToolsIdentity, MachineText)
{
    const wxString text = advTools::GetDriveIdText();
    EXPECT_EQ(text, advTools::GetDriveIdText());
    // The text is a decimal kind, one blank and the serial in lower-case hex.
    long kind = -1;
    unsigned long serial = 0;
    ASSERT_TRUE(text.BeforeFirst(' ').ToLong(&kind));
    ASSERT_TRUE(text.AfterFirst(' ').ToULong(&serial, 16));
    EXPECT_EQ(text.AfterFirst(' '), text.AfterFirst(' ').Lower());
    if (fs::exists("/etc/machine-id"))
    {
        EXPECT_EQ(kind, 3);
        // The first four bytes of the digest, the most significant first.
        std::string id;
        std::getline(std::ifstream("/etc/machine-id"), id);
        const wxString digest = advTools::GetSHA256("adv-drive-id:" + wxString::FromUTF8(id));
        // Eight hex digits are four bytes. Reading them as one number puts the first digest byte
        // on top, whatever the byte order of the machine.
        unsigned long expected = 0;
        ASSERT_TRUE(digest.Left(8).ToULong(&expected, 16));
        EXPECT_EQ(serial, expected) << digest;
    }
    // GetDriveSerial is the absolute value of the 32 bits read as signed: 0xFFFFFFFE is -2 and
    // gives 2. The wider type matters for 0x80000000, whose absolute value, 2147483648, does not
    // fit in 32 signed bits.
    const long long asSigned = static_cast<int32_t>(static_cast<uint32_t>(serial));
    EXPECT_EQ(advTools::GetDriveSerial(), asSigned < 0 ? -asSigned : asSigned);
    EXPECT_GE(advTools::GetDriveSerial(), 0);
}

