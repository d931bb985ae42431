// The status strip's cells without a window: the network cell's text, the
// cells a change of values redraws, the screens menu's lines, and the cells'
// places and hit tests across the strip.
#include <vector>

#include <gtest/gtest.h>

#include "myStatusCells.h"

namespace
{
// Each Network is a copy of an earlier one with a few fields changed, so a case differs from its
// source only by those fields. NetworkText is called without an instance and depends on nothing
// but the Network passed in.
TEST(StatusCellsTest, NetworkText)
{
    using Network = myStatusCells::Network;
    struct Case
    {
        Network network;
        const char* expected;
    };
    Network command;
    command.command = true;
    command.commandAddress = "10.0.0.2:7000";
    command.commandClients = 3;
    // Both services share one address here, so the text gives it once with the two bracketed
    // counts after it. In "2/1" the first number is notificationClients and the second
    // notificationTrusted.
    Network both = command;
    both.notification = true;
    both.notificationAddress = "10.0.0.2:7000";
    both.notificationClients = 2;
    both.notificationTrusted = 1;
    Network apart = both;
    apart.notificationAddress = "10.0.0.2:9000";
    Network client;
    client.client = true;
    client.clientHost = "chrono";
    client.clientPort = 9000;
    // commandAddress and commandClients stay filled in from the copy. The expected text leaves
    // them out, so the command flag decides what is shown, not the presence of an address.
    Network relay = apart;
    relay.command = false;
    relay.client = true;
    relay.clientHost = "chrono";
    relay.clientPort = 9000;
    const Case cases[] = {
        {Network(), "Aucun réseau activé"},
        {command, "Serveur 10.0.0.2:7000 [JSON:3]"},
        {both, "Serveur 10.0.0.2:7000 [JSON:3] [Notification:2/1]"},
        {apart, "Serveur 10.0.0.2:7000 [JSON:3] / 10.0.0.2:9000 [Notification:2/1]"},
        {client, "Client Notification chrono:9000"},
        {relay, "Serveur 10.0.0.2:9000 [Notification:2/1] / Client Notification chrono:9000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(myStatusCells::NetworkText(c.network), wxString::FromUTF8(c.expected)) << c.expected;
}

TEST(StatusCellsTest, OnlyChangedCellsAreReportedAndPlacesCoverTheStrip)
{
    myStatusCells cells;
    myStatusCells::Values values;
    values.displays = 2;
    values.identification = "Aucune Identification";
    values.network = "Aucun";
    values.info = "ok";
    values.infoType = 2;
    // The mask has one bit per cell, at the position of its CELL_ index. A first Update on a new
    // object reports bits 0 to 3, and later calls compare with the values of the previous call.
    EXPECT_EQ(cells.Update(values), 0xFu);
    EXPECT_EQ(cells.Get(myStatusCells::CELL_DISPLAY).text, "2");
    EXPECT_EQ(cells.Get(myStatusCells::CELL_INFO).image, "./res/24x24_success.png");
    EXPECT_EQ(cells.Update(values), 0u);
    values.infoType = 4; // same text, other picture
    EXPECT_EQ(cells.Update(values), 1u << myStatusCells::CELL_INFO);
    EXPECT_EQ(cells.Get(myStatusCells::CELL_INFO).image, "./res/24x24_error.png");
    values.identification = "p (ZDPL)";
    // infoType is still 4 from the step before, so the info cell's bit must not come back.
    EXPECT_EQ(cells.Update(values), 1u << myStatusCells::CELL_IDENTIFICATION);
    EXPECT_EQ(myStatusCells::InfoImage(3), "./res/24x24_warning.png");
    EXPECT_EQ(myStatusCells::InfoImage(0), "./res/24x24_information.png");
    // Tooltips are plain texts: no backslash before the apostrophe.
    EXPECT_EQ(cells.Get(myStatusCells::CELL_DISPLAY).tooltip, wxString::FromUTF8("Nombre d'écrans"));
    EXPECT_EQ(cells.Get(myStatusCells::CELL_IDENTIFICATION).tooltip, "Information Identification Web");

    EXPECT_EQ(myStatusCells::DisplayLines({{wxSize(1920, 1080), false}, {wxSize(1280, 1024), true}}),
              (std::vector<wxString>{"Ecran 1 : 1920 X 1080", "Ecran 2 : 1280 X 1024 (Ecran Principal)"}));

    // The logo takes a square of the strip's height, 24 by 24, which leaves columns 24 to 999 for
    // the cells.
    cells.Layout(wxSize(1000, 24));
    EXPECT_EQ(cells.GetLogoRect(), wxRect(0, 0, 24, 24));
    int x = 24;
    for (int cell = 0; cell < myStatusCells::CELL_COUNT; ++cell)
    {
        const wxRect& rect = cells.Get(cell).rect;
        EXPECT_EQ(rect.x, x) << cell;
        EXPECT_GT(rect.width, 0) << cell;
        EXPECT_EQ(cells.HitTest(wxPoint(rect.x + rect.width / 2, 12)), cell);
        // Edges: a cell's first and last columns, top and bottom rows are its own.
        EXPECT_EQ(cells.HitTest(wxPoint(rect.x, 0)), cell);
        EXPECT_EQ(cells.HitTest(wxPoint(rect.x + rect.width - 1, 23)), cell);
        x += rect.width;
    }
    // The widths must add up to exactly 976, so rounding in the division may not leave unowned
    // columns at the right end.
    EXPECT_EQ(x, 1000);
    EXPECT_EQ(cells.HitTest(wxPoint(5, 5)), -1);
    EXPECT_EQ(cells.HitTest(wxPoint(500, 30)), -1);
    // Rows run from 0 to 23, so y = 24 is the first one outside, just as x = 1000 is the first
    // column outside.
    EXPECT_EQ(cells.HitTest(wxPoint(500, 24)), -1);
    EXPECT_EQ(cells.HitTest(wxPoint(1000, 12)), -1);
    cells.Layout(wxSize(10, 24)); // narrower than the logo: nothing overlaps
    // 10 - 24 is negative, so the width has to stop at zero.
    EXPECT_EQ(cells.Get(myStatusCells::CELL_INFO).rect.width, 0);
}
} // namespace
