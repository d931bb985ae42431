// The relay between programs: each workstation is a process of its own
// (relay_station), talking to the others on loopback.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "relayStationProcess.h"

namespace
{
using relayStations::StationProcess;

const std::string kStationSecret = "partag\xC3\xA9 entre les postes";

std::string ServerSettings()
{
    return "<main><socket_server_notification activation=\"1\" "
           "hostname=\"127.0.0.1\" port=\"0\" secret=\"" +
           kStationSecret + "\"/></main>";
}

std::string ClientSettings(int port, int filter, const std::string& secret = kStationSecret)
{
    return "<main><socket_client_notification activation=\"1\" "
           "hostname=\"127.0.0.1\" port=\"" +
           std::to_string(port) + "\" filter=\"" + std::to_string(filter) + "\" secret=\"" + secret + "\"/></main>";
}

class RelayStationsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.IsRunning());
        const std::string listening = m_server.WaitLine("listening ");
        ASSERT_FALSE(listening.empty());
        m_port = std::stoi(listening.substr(10));
    }
    // A client station the server has accepted: its announcement went out,
    // and a notification sent after it (on the same connection, so in
    // order) has reached the server.
    std::unique_ptr<StationProcess> Client(int filter)
    {
        auto station = std::make_unique<StationProcess>(ClientSettings(m_port, filter));
        EXPECT_FALSE(station->WaitLine("[Filter " + std::to_string(filter) + "] OK ...").empty())
            << "client:\n" << station->Lines() << "server:\n" << m_server.Lines();
        const std::string mark = std::to_string(--m_mark);
        station->Send("<run_erase>", m_mark); // a key every filter takes
        EXPECT_EQ(m_server.WaitLine("got <run_erase> " + mark), "got <run_erase> " + mark + " 1");
        return station;
    }

    StationProcess m_server{ServerSettings()};
    int m_port = 0;
    int m_mark = 0;
};
} // namespace

TEST_F(RelayStationsTest, NotificationsTravelBetweenProgramsThroughTheirFilters)
{
    auto times = Client(1);
    auto all = Client(0);

    // Both ways, and the server passes a client's notification on.
    all->Send("<bib_time>", 12);
    EXPECT_EQ(m_server.WaitLine("got <bib_time>"), "got <bib_time> 12 1");
    EXPECT_EQ(times->WaitLine("got <bib_time>"), "got <bib_time> 12 1");
    m_server.Send("<bib_next>", 3);
    m_server.Send("<bib_penalty>", 4);
    EXPECT_EQ(all->WaitLine("got <bib_next>"), "got <bib_next> 3 1");
    // Messages keep their order on a connection: once "<bib_penalty>" is
    // there, a "<bib_next>" before it would have been too.
    EXPECT_EQ(times->WaitLine("got <bib_penalty>"), "got <bib_penalty> 4 1");
    EXPECT_EQ(times->Count("<bib_next>"), 0);

    // Filter 1 sends no "<bib_next>" either, but the stored passages.
    times->Send("<bib_next>", 5);
    times->Send("<passage_insert>", 7);
    times->Send("<bib_delete>", 6);
    EXPECT_EQ(all->WaitLine("got <bib_delete>"), "got <bib_delete> 6 1");
    EXPECT_EQ(m_server.Count("got <bib_next>"), 0);
    EXPECT_EQ(all->Count("got <bib_next>"), 1);
    EXPECT_EQ(m_server.WaitLine("got <passage_insert> 7"), "got <passage_insert> 7 1");
    EXPECT_EQ(all->Count("got <passage_insert> 7"), 1);
    // Nothing came back to its sender.
    EXPECT_EQ(all->Count("got <bib_time>"), 0);

    EXPECT_EQ(times->Stop(), 0);
    EXPECT_EQ(all->Stop(), 0);
    EXPECT_EQ(m_server.Stop(), 0);
}
