// Opening files and addresses outside the program through the one launcher,
// and the address and port texts the endpoint dialogs and validators check.
#include <gtest/gtest.h>

#include "advTools.h"
#include "testSupport.h"

namespace
{
using Argv = std::vector<wxString>;
}

// Each accepted call leaves one argument list in launched: the program name first, then the whole
// target, never split at its spaces.
TEST(advToolsLauncher, FilesAndAddressesReachTheLauncherAsOneArgument)
{
    RecordingLauncher launcher;
    // Shell syntax stays inside the one argument: no shell ever reads it.
    const wxString file = "/tmp/a b;rm -rf ~ $(x).pdf";
    EXPECT_TRUE(advTools::OpenFile(file));
    // The scheme matches in capitals too, yet the address is handed on with its case unchanged.
    EXPECT_TRUE(advTools::OpenURL("HTTPS://example.org/compte?x=1&y=2"));
    EXPECT_TRUE(advTools::OpenURL("file:///tmp/r.pdf"));
    // An ASSERT, because the indexed reads below would run past the end of a shorter list.
    ASSERT_EQ(launcher.launched.size(), 3u);
    EXPECT_EQ(launcher.launched[0], (Argv{"xdg-open", file}));
    EXPECT_EQ(launcher.launched[1], (Argv{"xdg-open", "HTTPS://example.org/compte?x=1&y=2"}));
    EXPECT_EQ(launcher.launched[2], (Argv{"xdg-open", "file:///tmp/r.pdf"}));

    // Refused before the launcher: another scheme, a control character, an
    // empty target.
    for (const char* refused :
         {"javascript:alert(1)", "ftp://example.org/", "smb://server/share", "https://a\nb", "https://", ""})
        EXPECT_FALSE(advTools::OpenURL(refused)) << refused;
    EXPECT_FALSE(advTools::OpenFile(""));
    // Still the three accepted calls: a refused target that had reached the launcher would have
    // added a fourth entry.
    EXPECT_EQ(launcher.launched.size(), 3u);

    // A start that fails is reported as such.
    launcher.answer = false;
    EXPECT_FALSE(advTools::OpenFile("/tmp/x.txt"));
}

TEST(advToolsLauncher, AScopeRestoresTheLauncherItReplaced)
{
    RecordingLauncher outer;
    {
        RecordingLauncher inner;
        advTools::OpenFile("/tmp/inner.txt");
        EXPECT_EQ(inner.launched.size(), 1u);
    }
    advTools::OpenFile("/tmp/outer.txt");
    // One entry proves two things: the call made inside the block went to inner alone, and the end
    // of that block put outer back in place.
    ASSERT_EQ(outer.launched.size(), 1u);
    EXPECT_EQ(outer.launched[0][1], "/tmp/outer.txt");
}

// This check is narrower than OpenURL: a file address opens there but does not count as a web
// address here.
TEST(advToolsLauncher, WebAddresses)
{
    const struct
    {
        const char* url;
        bool web;
    } cases[] = {{"https://example.org/compte", true},
                 {"http://127.0.0.1:8080/", true},
                 {"HtTpS://example.org", true},
                 {"https://", false},
                 {"file:///etc/passwd", false},
                 {"javascript:alert(1)", false},
                 {"mailto:a@b.c", false},
                 {"example.org", false},
                 {" https://example.org", false},
                 {"https://example.org/\x7f", false},
                 {"https://example.org/\tx", false},
                 {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(advTools::IsWebAddress(c.url), c.web) << c.url;
}

TEST(advToolsAddresses, IPv4AddressesAndPorts)
{
    // Spaces around a part are accepted, but there must be exactly four parts, each from 0 to 255.
    // "0001" fails on its length, since its value would be 1.
    const struct
    {
        const char* text;
        bool address;
    } addresses[] = {{"192.168.0.10", true}, {"0.0.0.0", true},   {"255.255.255.255", true}, {" 10 . 0.0.1 ", true},
                     {"256.1.1.1", false},   {"1.2.3", false},    {"1.2.3.4.", false},       {".1.2.3", false},
                     {"1.2.3.4.5", false},   {"1a.2.3.4", false}, {"a.b.c.d", false},        {"1..3.4", false},
                     {"0001.2.3.4", false},  {"-1.2.3.4", false}, {"localhost", false},      {"", false}};
    for (const auto& c : addresses)
        EXPECT_EQ(advTools::IsIPv4Address(c.text), c.address) << c.text;

    // 0 stands for "no valid port", so the text "0" and a malformed text give the same answer.
    // Outer spaces are dropped, inner ones refused; "000007" gives 0 although its value would be
    // in range.
    const struct
    {
        const char* text;
        int port;
    } ports[] = {{"7000", 7000}, {"1", 1},     {"65535", 65535}, {" 3306 ", 3306}, {"0", 0},
                 {"65536", 0},   {"70000", 0}, {"abc", 0},       {"70a", 0},       {"-7000", 0},
                 {"+7000", 0},   {"7 000", 0}, {"", 0},          {"000007", 0}};
    for (const auto& c : ports)
        EXPECT_EQ(advTools::ReadPort(c.text), c.port) << c.text;
}
