// A timing window between workstations: this process runs the relay server
// and a timing frame, two relay workstations run as programs of their own on
// loopback with the shared secret. A stored passage of one of them reaches
// the frame's passage pane and the other workstation, never its origin, and
// what the frame computes from it stays on this workstation.
#include <memory>

#include <wx/image.h>

#include <gtest/gtest.h>

#include "advMessage.h"
#include "advNotificationRelay.h"
#include "advSocketServer.h"
#include "advXmlDocument.h"
#include "chronoTimingTestSupport.h"
#include "relayStationProcess.h"
#include "testGuiPump.h"
#include "testMessageLines.h"
#include "testSupport.h"

namespace
{
const std::string kFrameSecret = "le secret des postes";

// The timing window of this workstation: like the program's, it shows a
// row stored elsewhere in its passage pane, then computes and announces the
// bib's time (relaying on).
class RelayedFrame : public StoreFrame
{
public:
    RelayedFrame() : StoreFrame(chronoAuiFrame::MODE_STD)
    {
        GetNotificationServer()->BindNotify(chronoNotify::PASSAGE_INSERT, this, &RelayedFrame::OnPassageInsert);
    }
    bool OnPassageInsert(const wxString&, luaTable* payload, luaTable*)
    {
        if (!payload)
            return false;
        if (chronoNotify::IsRelayed(*payload))
            ForwardPassageInsert(payload);
        luaTable time;
        time.SetInt("bib", chronoNotify::ReadInt(*payload, "bib", 0)).SetInt("passage", -1);
        GetNotificationServer()->SendNotify(chronoNotify::BIB_TIME, &time, nullptr, true, -1, true);
        ++computed;
        return true;
    }
    int computed = 0;
};

// The application's side of the relay for this workstation: its settings,
// sink and bus (the frame's), and the relay hook of every bus send.
class FrameRelayHost : public advNotificationRelayHost, public TestAppServices
{
public:
    explicit FrameRelayHost(advNotificationServer* bus) : TestAppServices(&lines), relay(this), m_bus(bus)
    {
        EXPECT_TRUE(document.LoadFromString(wxString::FromUTF8(
            "<main><socket_server_notification activation=\"1\" hostname=\"127.0.0.1\" port=\"0\" secret=\"" +
            kFrameSecret + "\"/></main>")));
    }
    wxEvtHandler* GetRelayEventHandler() override { return &owner; }
    advXmlDocument* GetRelaySettings() override { return &document; }
    advMessage* GetRelayMessage() override { return &lines; }
    int GetRelayTrace() override { return 0; }
    advNotificationServer* GetRelayBus() override { return m_bus; }
    void RelayNotification(const wxString& key, luaTable* payload) override { relay.RelayNotify(key, payload); }

    wxEvtHandler owner;
    advXmlDocument document;
    MessageLines lines;
    advNotificationRelay relay;

private:
    advNotificationServer* m_bus;
};

std::string StationSettings(int port)
{
    // Filter 1, the client's own by default: the times, and the stored passages.
    return "<main><socket_client_notification activation=\"1\" hostname=\"127.0.0.1\" port=\"" + std::to_string(port) +
           "\" filter=\"1\" secret=\"" + kFrameSecret + "\"/></main>";
}

using relayStations::StationProcess;
} // namespace

TEST(ChronoRelayFrameTest, AStoredPassageOfAWorkstationReachesTheFrameAndTheOthersWithoutEcho)
{
    wxInitAllImageHandlers();
    RecordingPaneMaker maker;
    auto* frame = new RelayedFrame;
    frame->SetNbInter(0);
    frame->CreatePanesStandard();
    frame->GetManager()->Update();
    {
        FrameRelayHost host(frame->GetNotificationServer());
        ASSERT_TRUE(host.relay.StartNotificationServer());
        advSocketServer* server = host.relay.GetNotificationServer();
        ASSERT_TRUE(server && server->IsOk());
        const int port = server->GetPort();
        const auto proven = [&] {
            int n = 0;
            for (int i = 0; i < server->GetNbClients(); ++i)
                n += host.relay.IsAuthenticated(server->GetClient(i)) ? 1 : 0;
            return n;
        };

        StationProcess origin(StationSettings(port));
        StationProcess other(StationSettings(port));
        ASSERT_TRUE(origin.IsRunning() && other.IsRunning());
        const auto lineOf = [](StationProcess& station, const std::string& part) {
            station.Poll();
            return station.Count(part) > 0;
        };
        ASSERT_TRUE(PumpUntil([&] { return proven() == 2 && lineOf(origin, "OK ...") && lineOf(other, "OK ..."); }, 60))
            << origin.Lines() << other.Lines();

        origin.Command("send <passage_insert> 5 -1");
        ASSERT_TRUE(PumpUntil([&] { return lineOf(other, "got <passage_insert> 5"); }, 60)) << other.Lines();
        RecordingPassagePane* finish = frame->Passage(-1);
        ASSERT_EQ(finish->rows.size(), 1u);
        EXPECT_EQ(finish->rows[0].bib, "5");
        EXPECT_TRUE(finish->rows[0].socket);
        EXPECT_EQ(frame->computed, 1);

        // A marker sent afterwards from here reaches both: whatever was sent
        // before it on their connections is there too.
        luaTable marker;
        marker.SetInt("bib", 77);
        frame->GetNotificationServer()->SendNotify(chronoNotify::RUN_ERASE, &marker, nullptr, true, -1, true);
        ASSERT_TRUE(
            PumpUntil([&] { return lineOf(origin, "got <run_erase> 77") && lineOf(other, "got <run_erase> 77"); }, 60));
        // The origin did not get its passage back, nobody got the bib time
        // the frame computed from it.
        EXPECT_EQ(origin.Count("got <passage_insert>"), 0);
        EXPECT_EQ(origin.Count("got <bib_time>"), 0);
        EXPECT_EQ(other.Count("got <bib_time>"), 0);
        EXPECT_EQ(other.Count("got <passage_insert>"), 1);

        EXPECT_EQ(origin.Stop(), 0);
        EXPECT_EQ(other.Stop(), 0);
    }
    frame->Destroy();
    PumpUntil([] { return true; }, 1);
}
