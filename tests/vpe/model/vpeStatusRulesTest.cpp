// The status page's texts without a window: the screens menu lines, the
// network text from what listens and what is connected, the message item's
// look by message type.
#include <gtest/gtest.h>

#include "vpeStatusRules.h"

TEST(VpeStatusRules, ScreenLinesNameTheModeAndThePrimaryScreen)
{
    const std::vector<wxString> lines = vpeStatusRules::ScreenLines(
        {{"DP-1", wxSize(1920, 1080), false}, {"HDMI-1", wxSize(2560, 1440), true}});
    ASSERT_EQ(lines.size(), 2u);
    // Lines are numbered from 1 in the order given. The suffix follows the primary flag and not
    // the position, so here it lands on the second line.
    EXPECT_EQ(lines[0], "1 : DP-1 : 1920 X 1080");
    EXPECT_EQ(lines[1], "2 : HDMI-1 : 2560 X 1440 (Ecran Principal)");
}

TEST(VpeStatusRules, NetworkTextFromServersAndClient)
{
    using N = vpeStatusRules::Network;
    N command;
    command.command = true;
    command.commandAddress = "127.0.0.1";
    command.commandPort = 20000;
    // The cases are built by copying one another, so each differs from its source by the fields
    // set after the copy. Here the relay shares the command server's address, which is therefore
    // written once, with both ports behind it.
    N both = command;
    both.relay = true;
    both.relayAddress = "127.0.0.1";
    both.relayPort = 9000;
    // With a different address the relay part gets its own, after a slash. The client count
    // follows the port: 9000/2 here, and 9000/0 where it is left at its default.
    N apart = both;
    apart.relayAddress = "10.0.0.2";
    apart.relayClients = 2;
    N relayOnly;
    relayOnly.relay = true;
    relayOnly.relayAddress = "10.0.0.2";
    relayOnly.relayPort = 9000;
    relayOnly.relayClients = 2;
    N client = both;
    client.client = true;
    client.clientHost = "poste-depart";
    client.clientPort = 9001;
    N clientOnly;
    clientOnly.client = true;
    clientOnly.clientHost = "poste-depart";
    clientOnly.clientPort = 9001;
    const std::pair<N, const char*> cases[] = {
        {N(), "Aucun réseau activé"},
        {command, "Serveur 127.0.0.1 [JSON:20000]"},
        {both, "Serveur 127.0.0.1 [JSON:20000] [Notification:9000/0]"},
        {apart, "Serveur 127.0.0.1 [JSON:20000] / 10.0.0.2 [Notification:9000/2]"},
        {relayOnly, "Serveur 10.0.0.2 [Notification:9000/2]"},
        {client, "Serveur 127.0.0.1 [JSON:20000] [Notification:9000/0] / Client Notification poste-depart:9001"},
        {clientOnly, "Client Notification poste-depart:9001"},
    };
    // The expected texts are decoded as UTF-8 because one of them contains an accented letter that
    // the locale's conversion could misread.
    for (const auto& [network, expected] : cases)
        EXPECT_EQ(vpeStatusRules::NetworkText(network), wxString::FromUTF8(expected)) << expected;
}

TEST(VpeStatusRules, InfoStyleByMessageType)
{
    // With fromDisplay false the style's own colours are the ones to use. Types 4 and 3 bring
    // theirs.
    const vpeStatusRules::InfoStyle error = vpeStatusRules::StyleOfType(4);
    EXPECT_FALSE(error.fromDisplay);
    EXPECT_EQ(error.text, wxColour(128, 0, 0));
    EXPECT_EQ(error.start, wxColour(255, 255, 255));
    EXPECT_EQ(error.end, wxColour(230, 230, 230));
    EXPECT_EQ(error.icon, "./res/24x24_error.png");
    const vpeStatusRules::InfoStyle warning = vpeStatusRules::StyleOfType(3);
    EXPECT_FALSE(warning.fromDisplay);
    EXPECT_EQ(warning.text, wxColour(255, 64, 0));
    EXPECT_EQ(warning.icon, "./res/24x24_warning.png");
    // Type 2 has an icon of its own but leaves the colours to the display.
    EXPECT_TRUE(vpeStatusRules::StyleOfType(2).fromDisplay);
    EXPECT_EQ(vpeStatusRules::StyleOfType(2).icon, "./res/24x24_success.png");
    // Values outside the known types, negative ones included, fall back to the information look
    // instead of failing.
    for (int type : {0, 1, 5, -1})
    {
        EXPECT_TRUE(vpeStatusRules::StyleOfType(type).fromDisplay) << type;
        EXPECT_EQ(vpeStatusRules::StyleOfType(type).icon, "./res/24x24_information.png") << type;
    }
}
