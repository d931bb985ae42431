// The routing of device impulses without window: devices opened from
// "main/devices" on a bus, recording passage panes, and what reaches them,
// the clock and the bus for trusted, unknown and relayed impulses.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "advDevice.h"
#include "advNotificationServer.h"
#include "advXmlDocument.h"
#include "chronoImpulseRouter.h"
#include "chronoNotify.h"
#include "chronoPanes.h"
#include "chronoTestClock.h"
#include "luaAppConsole.h"
#include "luaTable.h"
#include "sqlChrono.h"
#include "sqlRankingStatus.h"
#include "sqlTable.h"
#include "testMessageLines.h"
#include "testSupport.h"
#include "testTempFolder.h"

namespace
{
// A passage pane that keeps what it is handed and, like a real one, answers
// an impulse with the "<passage_insert>" of its stored row.
class RoutedPane : public chronoPassagePane
{
public:
    RoutedPane(int passage, advNotificationServer& bus) : m_passage(passage), m_bus(bus) {}

    // The tests use 0 for the start, -1 for the finish and positive numbers for the points
    // between.
    int GetPassage() const override { return m_passage; }
    // Stores the impulse, then sends the row on the bus, then runs the test's callback. The
    // impulse has to be stored first: the row's number comes from the size of the list, and a
    // callback that sends the record again looks at that size to stop after one round.
    bool AddPassage(luaTable& impulse) override
    {
        // The pane keeps its own typed copy, because the payload belongs to the sender and has its
        // first values again once the routing is over. Checks made later must see what was handed
        // over.
        chronoPassageAdd taken;
        taken.Read(impulse);
        impulses.push_back(taken);
        chronoPassageRow row;
        row.passage = m_passage;
        // Row numbers start at 1, since the impulse is already in the list.
        row.seq = static_cast<int32_t>(impulses.size());
        row.time = taken.time;
        // An impulse without bib gives a row with an empty bib, while the stored impulse still
        // shows that there was none.
        row.bib = taken.bib.value_or(wxString());
        luaTable record;
        row.Write(record);
        m_bus.SendNotify(chronoNotify::PASSAGE_INSERT, &record, nullptr, true, -1, true);
        if (during)
            during();
        return true;
    }
    bool AddPassageKeyboard(int32_t) override { return true; }
    // Counts the call and answers true in one expression, as the count is above zero from the
    // first call on.
    bool SendDns() override { return ++dns > 0; }
    bool SendDnf() override { return ++dnf > 0; }
    bool CancelLastPassage() override { return true; }
    bool DuplicatePassage() override { return true; }
    void FocusBib() override {}
    void FocusLastRow() override {}
    bool AddPassageRow(luaTable&) override { return true; }
    bool UpdatePassageRow(luaTable&) override { return true; }
    int GetTrafficLight() const override { return 0; }
    void SetTrafficLight(int) override {}
    void SetBannerColours(uint32_t, uint32_t, uint32_t) override {}

    std::vector<chronoPassageAdd> impulses;
    // Run inside each hand-over (a pane's notification reaching a script).
    std::function<void()> during;
    int dns = 0;
    int dnf = 0;

private:
    int m_passage;
    // A reference, so the bus has to outlive the pane. The fixture declares its bus before its
    // panes for that reason.
    advNotificationServer& m_bus;
};

// A device whose script host the test gives it, so that a listed device can
// change host (its script started again) and so its signature.
class HostedDevice : public advDevice
{
public:
    explicit HostedDevice(luaAppConsole* host) { SetHost(host); }
    // The signature is made from the host, so a change here gives the device another signature
    // while it stays in the list. The test holds the hosts itself.
    void SetHost(luaAppConsole* host) { m_host = host; }
    // A redirection row (input, output).
    void Link(int input, int output)
    {
        // The table comes back by reference, so the row lands in the device's own table. Column 0
        // is the input point and column 1 the output, the order that the direct cell changes in
        // the tests use too.
        sqlTable& table = GetRedirectionTable();
        const int row = table.AddRow();
        table.SetCellInt(0, row, input);
        table.SetCellInt(1, row, output);
    }
};

// A timing window's bus with its devices, its passage panes and the lines
// of its message pane; the bus's subscriber keeps every key sent.
class RouterTest : public ::testing::Test, public chronoImpulseTarget
{
protected:
    // Sets up what the devices need before one is opened: the script folder, the status table and
    // the script itself. The subscriber for every key has to hear "<passage_add>" before the
    // router does, because the router sends other keys while it handles that one and the tests
    // compare the whole order.
    RouterTest()
    {
        // Set on the class and not on one device, so it would last beyond the test; the destructor
        // sets it again.
        advDevice::SetScriptFolder(folder.path + "/");
        // Redirections to DNS or DNF count as statuses only while this table is loaded.
        sqlRankingStatus::Load();
        folder.Write("cell.lua", "device.GetInformation = function() return {class = 'chrono'} end\n");
        bus.BindNotifyHandler("<*>", this, nullptr, [this](const wxString& key, luaTable* payload, luaTable*) {
            sent.push_back(key);
            // A key may come without a record, so the payload is checked before it is read.
            if (key == chronoNotify::OFFSET_TIME && payload)
            {
                chronoOffsetTime record;
                record.Read(*payload);
                offsets.push_back(record);
            }
            return false;
        });
        // Only the impulses reach the router through this binding; the tests call its two clock
        // handlers directly to see their return values.
        bus.BindNotify(chronoNotify::PASSAGE_ADD, &router, &chronoImpulseRouter::OnPassageAdd);
    }
    ~RouterTest() override { advDevice::SetScriptFolder(wxString()); }

    advNotificationServer* GetImpulseBus() override { return &bus; }
    // Looks the pane up with find, as the index operator would add an empty entry for each unknown
    // point. A null answer is what makes the router try the duplication table or drop the impulse.
    chronoPassagePane* FindPassagePane(int passage) override
    {
        const auto it = panes.find(passage);
        return it == panes.end() ? nullptr : it->second.get();
    }
    // The router's warnings land in the list that Warnings() counts.
    advMessage* GetImpulseSink() override { return &lines; }

    // The devices of "main/devices", opened on the bus.
    void OpenDevices(const std::string& devices)
    {
        // A fatal check in a helper leaves only the helper, so after settings that cannot be read
        // the test would go on without devices.
        ASSERT_TRUE(settings.LoadFromString(wxString::FromUTF8("<main><devices>" + devices + "</devices></main>")));
        bus.GetDevices().OpenDevicesFromXml(nullptr, &settings);
    }
    // Made anew at each call from the device's present host. The number is the device's place in
    // the list, which follows the order of the XML.
    wxString Signature(int device)
    {
        return advNotificationServer::MakeSignature(bus.GetDevices().GetDevice(device)->GetLuaHost());
    }
    // Makes the pane at the first call for a point and gives the same one afterwards. The map
    // holds pointers, so a reference stays good while other panes are added, until its own entry
    // is erased.
    RoutedPane& Pane(int passage)
    {
        auto& pane = panes[passage];
        if (!pane)
            pane = std::make_unique<RoutedPane>(passage, bus);
        return *pane;
    }
    // An impulse of a device at a timing point, sent on the bus as a device
    // script sends it.
    int Impulse(luaTable& payload)
    {
        // Cleared before each impulse, so that the list then holds this impulse's key and those
        // sent while it was routed, nothing older.
        sent.clear();
        return bus.SendNotify(chronoNotify::PASSAGE_ADD, &payload, nullptr, true, -1, true);
    }
    int Impulse(const wxString& signature, int passage, int32_t time, const wxString& bib = wxString())
    {
        // The bib is written only when there is one, because a missing field and an empty text are
        // two different things to the reader of the record.
        luaTable payload;
        payload.SetString("signature", signature).SetInt("passage", passage).SetInt("time", time);
        payload.SetString("device", "Cellule");
        if (!bib.empty())
            payload.SetString("bib", bib);
        return Impulse(payload);
    }
    size_t Warnings() const
    {
        // Counts from the start of the test and not from the last impulse, so the tests compare
        // with a running total or with a count taken before.
        size_t n = 0;
        for (const auto& line : lines.lines)
            n += line.second == advMESSAGE_WARNING ? 1 : 0;
        return n;
    }

    TempFolder folder;
    advXmlDocument settings;
    // Members are destroyed in reverse order, so the router and the panes, which refer to the bus,
    // go before it.
    advNotificationServer bus{nullptr};
    // The router receives the fixture while the panes and the lines below are not built yet, so it
    // may call the target's methods only once the fixture is complete.
    chronoImpulseRouter router{*this};
    std::map<int, std::unique_ptr<RoutedPane>> panes;
    MessageLines lines;
    // Takes the address of the lines, which therefore have to be declared above.
    TestAppServices services{&lines};
    std::vector<wxString> sent;
    std::vector<chronoOffsetTime> offsets;
};

// The plainest device: no redirection, no duplication and no bib flag.
const std::string kCell = "<device interface='cell.lua'/>";
using RC = chronoTestClock;
} // namespace

TEST_F(RouterTest, TheFirstDeviceImpulseSetsTheOffsetOnceBeforeItsRowAndAResetTakesTheNext)
{
    // The computer's clock stands at 10:00:00, which is 36000000 ms, so an impulse at 36001500
    // puts the device 1500 ms ahead.
    chronoTestClock clock(RC::At(10, 0, 0));
    OpenDevices(kCell);
    RoutedPane& finish = Pane(-1);

    Impulse(Signature(0), -1, 36001500);
    EXPECT_TRUE(router.IsClockSynchronised());
    EXPECT_EQ(router.GetClockOffset(), 1500);
    ASSERT_EQ(offsets.size(), 1u);
    EXPECT_EQ(offsets[0].offset, 1500);
    EXPECT_EQ(offsets[0].time, 36001500);
    // The offset has to go out before the row, so that whoever receives the row already knows how
    // to read its time.
    EXPECT_EQ(sent, (std::vector<wxString>{"<passage_add>", "<offset_time>", "<passage_insert>"}));
    ASSERT_EQ(finish.impulses.size(), 1u);
    EXPECT_EQ(finish.impulses[0].time, 36001500);
    EXPECT_EQ(services.relayed.back(), "<passage_insert>"); // both relayed, the offset first
    EXPECT_EQ(services.relayed[services.relayed.size() - 2], "<offset_time>");

    // No resync later, whatever the device's clock says.
    clock.Set(RC::At(10, 0, 5));
    // The impulse says 10:00:09 while the computer says 10:00:05. A new synchronisation would give
    // 4000, but the offset stays at 1500, and the device's time of day is 10:00:05 plus 1.5 s.
    Impulse(Signature(0), -1, 36009000);
    EXPECT_EQ(offsets.size(), 1u);
    EXPECT_EQ(router.GetClockOffset(), 1500);
    EXPECT_EQ(router.GetDeviceTimeOfDay(), RC::At(10, 0, 6, 500));

    // "<offset_time_reset>" answers "reset" and lets the next impulse resync.
    luaTable reset;
    EXPECT_TRUE(router.OnOffsetTimeReset("<offset_time_reset>", &reset, nullptr));
    EXPECT_TRUE(reset.GetBool("reset"));
    EXPECT_FALSE(router.IsClockSynchronised());
    EXPECT_EQ(router.GetClockOffset(), 1500); // kept until then
    // The computer's clock still stands at 10:00:05, so an impulse at 10:00:04 gives an offset of
    // -1000.
    Impulse(Signature(0), -1, RC::At(10, 0, 4));
    ASSERT_EQ(offsets.size(), 2u);
    EXPECT_EQ(router.GetClockOffset(), -1000);
    // Without a record the reset still happens.
    EXPECT_TRUE(router.OnOffsetTimeReset("<offset_time_reset>", nullptr, nullptr));
    EXPECT_FALSE(router.IsClockSynchronised());
}

TEST_F(RouterTest, TheClockRequestAnswersInItsRecordAndARelayedResetIsIgnored)
{
    chronoTestClock clock(RC::At(10, 0, 0));
    OpenDevices(kCell);
    Pane(-1);
    luaTable load;
    // The answer is written into the record of the request itself, with the key, the offset and
    // the device's present time.
    EXPECT_TRUE(router.OnOffsetTimeLoad("<offset_time_load>", &load, nullptr));
    EXPECT_EQ(load.GetString("key"), "<offset_time_load>");
    // The default of -7 tells a written 0 from a missing field.
    EXPECT_EQ(load.GetInt("offset", -7), 0); // before any impulse
    EXPECT_EQ(load.GetInt("time"), RC::At(10, 0, 0));

    Impulse(Signature(0), -1, 36001500);
    luaTable again;
    EXPECT_TRUE(router.OnOffsetTimeLoad("<offset_time_load>", &again, nullptr));
    EXPECT_EQ(again.GetInt("offset"), 1500);
    // The clock's 36000000 plus the offset of 1500.
    EXPECT_EQ(again.GetInt("time"), 36001500);

    luaTable relayed;
    // The "socket" field marks a record relayed from elsewhere. Such a reset is refused, gets no
    // answer in its record and leaves the clock synchronised.
    relayed.SetBool("socket", true);
    EXPECT_FALSE(router.OnOffsetTimeReset("<offset_time_reset>", &relayed, nullptr));
    EXPECT_FALSE(relayed.GetBool("reset"));
    EXPECT_TRUE(router.IsClockSynchronised());

    // Each of the three calls asserts once: a null record, the key of the other handler, and a key
    // that differs by one capital.
    AssertCounter asserts;
    EXPECT_FALSE(router.OnOffsetTimeLoad("<offset_time_load>", nullptr, nullptr));
    EXPECT_FALSE(router.OnOffsetTimeLoad("<offset_time_reset>", &again, nullptr));
    EXPECT_FALSE(router.OnOffsetTimeReset("<Offset_time_reset>", &again, nullptr));
    EXPECT_EQ(asserts.Count(), 3);
}

TEST_F(RouterTest, OnlyConfiguredDevicesCountUnknownAndUnsignedImpulsesAreDroppedWithOneLine)
{
    chronoTestClock clock(RC::At(10, 0, 0));
    OpenDevices(kCell);
    RoutedPane& finish = Pane(-1);
    // One signature that belongs to no device and one that is empty; both take the same way out.
    for (const wxString& signature : {wxString("sig:0xdead"), wxString()})
    {
        const size_t before = lines.lines.size();
        Impulse(signature, -1, 36001500, "12");
        EXPECT_TRUE(finish.impulses.empty()) << signature;
        EXPECT_EQ(lines.lines.size(), before + 1) << signature;
        EXPECT_EQ(lines.lines.back().second, advMESSAGE_WARNING);
        EXPECT_TRUE(lines.lines.back().first.StartsWith(L"Impulsion ignorée")) << lines.lines.back().first;
        EXPECT_FALSE(router.IsClockSynchronised()) << signature;
        // Just the impulse itself was sent: no offset and no stored row came of it.
        EXPECT_EQ(sent, std::vector<wxString>{"<passage_add>"}) << signature;
    }
    EXPECT_TRUE(lines.lines[0].first.Contains("sig:0xdead"));
    // A signature must be exactly the device's.
    wxString near = Signature(0);
    // The added zero leaves the hexadecimal value the same but changes the text, so this fails if
    // signatures are ever compared as numbers.
    near.Replace("0x", "0x0");
    Impulse(near, -1, 36001500);
    EXPECT_TRUE(finish.impulses.empty());
    // Two from the loop and one for the altered signature.
    EXPECT_EQ(Warnings(), 3u);
    // The device itself is taken.
    Impulse(Signature(0), -1, 36001500);
    EXPECT_EQ(finish.impulses.size(), 1u);
}

TEST_F(RouterTest, MidnightIsATimeOfDayAndNoTimeNeverSynchronises)
{
    OpenDevices(kCell);
    Pane(-1);
    struct Time
    {
        const char* what;
        int32_t pc;
        bool asText;
        int32_t time;
        const char* text;
        bool synchronised;
        int32_t offset;
    };
    // The offset is the shorter way round the day. From 23:59:59 to midnight the plain difference
    // is 0 - 86399000, and a day of 86400000 more makes 1000; from 00:00:01 back to 23:59:59 it is
    // 86398000, and a day less makes -2000. Zero is thus a real time, while negative values and
    // 86400000, the first value past the day, are none.
    const Time cases[] = {
        {"midnight", RC::At(23, 59, 59), false, 0, nullptr, true, 1000},
        {"ahead across midnight", RC::At(23, 59, 59), false, RC::At(0, 0, 1), nullptr, true, 2000},
        {"behind across midnight", RC::At(0, 0, 1), false, RC::At(23, 59, 59), nullptr, true, -2000},
        {"no time", RC::At(10, 0, 0), false, -1, nullptr, false, 0},
        {"a status", RC::At(10, 0, 0), false, -700, nullptr, false, 0},
        {"past a day", RC::At(10, 0, 0), false, 86'400'000, nullptr, false, 0},
        {"decimal text", RC::At(10, 0, 0), true, 0, "36001500", true, 1500},
        {"hexadecimal text", RC::At(10, 0, 0), true, 0, "0x10", false, 0},
    };
    for (const Time& c : cases)
    {
        chronoTestClock clock(c.pc);
        router.ResetClock();
        // A reset keeps the old offset, so a time that is refused must leave the value of the case
        // before: -2000 when "no time" runs, 1500 for the hexadecimal text. The offset in the
        // table is not used for those cases.
        const int32_t before = router.GetClockOffset();
        luaTable payload;
        payload.SetString("signature", Signature(0)).SetInt("passage", -1);
        if (c.asText)
            payload.SetString("time", c.text);
        else
            payload.SetInt("time", c.time);
        Impulse(payload);
        EXPECT_EQ(router.IsClockSynchronised(), c.synchronised) << c.what;
        EXPECT_EQ(router.GetClockOffset(), c.synchronised ? c.offset : before) << c.what;
    }
    // An impulse without "time" neither.
    router.ResetClock();
    // A missing "time" reads as -1, the same as the "no time" case.
    luaTable untimed;
    untimed.SetString("signature", Signature(0)).SetInt("passage", -1);
    Impulse(untimed);
    EXPECT_FALSE(router.IsClockSynchronised());
}

TEST_F(RouterTest, ADeviceKeepsItsBibOnlyWithTheBibFlagAndTheCallersRecordStaysAsItWas)
{
    OpenDevices(kCell + "<device interface='cell.lua' bib='1'/>");
    RoutedPane& finish = Pane(-1);
    luaTable payload;
    payload.SetString("signature", Signature(0)).SetInt("passage", -1).SetInt("time", 1000).SetString("bib", "12");
    payload.SetString("device", "Cellule").SetString("tag", "A").SetInt("log", 3).SetString("bib_old", "11");
    // The text of the whole record is compared, so a field lost, changed or left behind by the
    // routing would show.
    const wxString before = payload.GetJSON(false);
    Impulse(payload);
    EXPECT_EQ(payload.GetJSON(false), before);
    // Same record, now signed by the second device, the one with the bib flag. The signature is
    // part of the text, hence a second copy to compare with.
    payload.SetString("signature", Signature(1));
    const wxString kept = payload.GetJSON(false);
    Impulse(payload);
    EXPECT_EQ(payload.GetJSON(false), kept);
    ASSERT_EQ(finish.impulses.size(), 2u);
    EXPECT_FALSE(finish.impulses[0].bib.has_value());
    EXPECT_EQ(finish.impulses[1].bib, wxString("12"));
    // Everything else goes as it came.
    EXPECT_EQ(finish.impulses[0].device, "Cellule");
    EXPECT_EQ(finish.impulses[0].tag, "A");
    EXPECT_EQ(finish.impulses[0].log, 3);
    EXPECT_EQ(finish.impulses[0].bibOld, "11");
}

TEST_F(RouterTest, ARecordSentAgainWhileHandedOnIsRoutedAsWellAndComesBackAsItWas)
{
    OpenDevices("<device interface='cell.lua'><redirection input='1' output='-1'/></device>");
    RoutedPane& finish = Pane(-1);
    luaTable payload;
    payload.SetString("signature", Signature(0)).SetInt("passage", 1).SetInt("time", 1000).SetString("bib", "12");
    payload.SetString("device", "Cellule");
    const wxString before = payload.GetJSON(false);
    // Sends the same record again from inside the first hand-over, when the router is still busy
    // with it. The pane has stored the first impulse by then, so the size is 1 there and 2 in the
    // inner round, which ends the recursion.
    finish.during = [&] {
        if (finish.impulses.size() == 1)
            bus.SendNotify(chronoNotify::PASSAGE_ADD, &payload, nullptr, true, -1, true);
    };
    Impulse(payload);
    ASSERT_EQ(finish.impulses.size(), 2u);
    for (const chronoPassageAdd& impulse : finish.impulses)
    {
        // Both rounds give the redirected point and no bib, the inner one too, although it started
        // in the middle of the outer one.
        EXPECT_EQ(impulse.passage, -1);
        EXPECT_FALSE(impulse.bib.has_value());
        EXPECT_EQ(impulse.time, 1000);
    }
    EXPECT_EQ(payload.GetJSON(false), before);
    // The subscribers after the routing get the record as it came.
    finish.during = nullptr;
    int seenPassage = 0;
    wxString seenBib;
    // The address of a local serves as the subscriber's identity, for binding here and for
    // unbinding below.
    bus.BindNotifyHandler(chronoNotify::PASSAGE_ADD, &seenPassage, nullptr, [&](const wxString&, luaTable* p, luaTable*) {
        seenPassage = p->GetInt("passage");
        seenBib = p->GetString("bib");
        return false;
    });
    Impulse(payload);
    // The sender's point and bib, not the -1 without bib that the pane was given.
    EXPECT_EQ(seenPassage, 1);
    EXPECT_EQ(seenBib, "12");
    // The handler writes into locals, so it has to leave the bus before they go.
    bus.UnbindObject(&seenPassage);
}

TEST_F(RouterTest, RedirectionTakesTheFirstMatchingRowAndStatusOutputsKeepThePoint)
{
    // The codes come from sqlChrono and are put into the XML below. They must lie under -1, or a
    // status output could not be told from the finish or another point.
    const int32_t dns = sqlChrono::GetDns();
    const int32_t dnf = sqlChrono::GetDnf();
    ASSERT_LT(dns, -1);
    ASSERT_LT(dnf, -1);
    // Three devices: the first has two rows for point 1, the second a DNS row followed by a finish
    // row for point 1, the third a DNF row for point 2.
    OpenDevices("<device interface='cell.lua'><redirection input='1' output='-1'/>"
                "<redirection input='1' output='2'/></device>" +
                wxString::Format("<device interface='cell.lua'><redirection input='1' output='%d'/>"
                                 "<redirection input='1' output='-1'/></device>",
                                 dns)
                    .ToStdString() +
                wxString::Format("<device interface='cell.lua'><redirection input='2' output='%d'/></device>", dnf)
                    .ToStdString());
    RoutedPane& start = Pane(0);
    RoutedPane& inter1 = Pane(1);
    RoutedPane& inter2 = Pane(2);
    RoutedPane& finish = Pane(-1);

    Impulse(Signature(0), 1, 1000);
    // The first row, 1 to -1, wins; pane 2 exists, so a match on the second row would show there.
    ASSERT_EQ(finish.impulses.size(), 1u);
    EXPECT_EQ(finish.impulses[0].passage, -1);
    EXPECT_TRUE(inter1.impulses.empty());
    EXPECT_TRUE(inter2.impulses.empty());

    // (1 → DNS): a DNS for the start pane's bib, and pane 1 still stores the
    // impulse; the row after it is not used.
    Impulse(Signature(1), 1, 2000);
    EXPECT_EQ(start.dns, 1);
    ASSERT_EQ(inter1.impulses.size(), 1u);
    EXPECT_EQ(inter1.impulses[0].passage, 1);
    EXPECT_EQ(finish.impulses.size(), 1u);

    Impulse(Signature(2), 2, 3000);
    // The DNF goes to the finish pane, as the DNS went to the start pane, and pane 2 stores the
    // impulse under its own point.
    EXPECT_EQ(finish.dnf, 1);
    EXPECT_EQ(inter2.impulses.size(), 1u);
    // Without the status table no output is a status: (1 → -1) is the finish.
    sqlRankingStatus::Reset();
    Impulse(Signature(0), 1, 3500);
    // Loaded again at once, because the last part of the test needs the DNS output to be a status.
    sqlRankingStatus::Load();
    EXPECT_EQ(finish.impulses.size(), 2u);
    // Still one DNS and one DNF from before.
    EXPECT_EQ(start.dns + finish.dnf, 2);
    // Without a start pane the DNS goes nowhere; the impulse still goes on.
    panes.erase(0);
    // The reference to the start pane is dead from here on, so only pane 1 is checked.
    Impulse(Signature(1), 1, 4000);
    EXPECT_EQ(inter1.impulses.size(), 2u);
}

TEST_F(RouterTest, DuplicationMapsOnOnlyWhenThePaneIsMissing)
{
    OpenDevices("<device interface='cell.lua'><duplication input='3' output='5'/>"
                "<duplication input='5' output='-1'/></device>");
    RoutedPane& finish = Pane(-1);
    // There is no pane 3, so the table leads to 5; there is no pane 5 either, so it leads on to
    // -1, where a pane is found.
    Impulse(Signature(0), 3, 1000);
    ASSERT_EQ(finish.impulses.size(), 1u);
    EXPECT_EQ(finish.impulses[0].passage, -1);

    RoutedPane& three = Pane(3);
    Impulse(Signature(0), 3, 2000);
    // Now that pane 3 exists the duplication is not used, and the finish stays at one impulse.
    ASSERT_EQ(three.impulses.size(), 1u);
    EXPECT_EQ(three.impulses[0].passage, 3);
    EXPECT_EQ(finish.impulses.size(), 1u);

    // A point that no table brings to a pane: dropped with one line.
    const size_t before = Warnings();
    Impulse(Signature(0), 7, 3000);
    EXPECT_EQ(Warnings(), before + 1);
    EXPECT_TRUE(lines.lines.back().first.Contains("passage 7"));
}

TEST_F(RouterTest, RowsWhoseCellsAreNoWholeNumbersAreSkipped)
{
    OpenDevices(kCell);
    advDevice* device = bus.GetDevices().GetDevice(0);
    sqlTable& redirection = device->GetRedirectionTable();
    // A row with an empty "Input" would read as 0 if taken for a number.
    int row = redirection.AddRow();
    // Only the output is filled; the input cell stays empty.
    redirection.SetCellInt(1, row, 5);
    row = redirection.AddRow();
    redirection.SetCellInt(0, row, 1);
    redirection.SetCellInt(1, row, -1);
    RoutedPane& start = Pane(0);
    RoutedPane& finish = Pane(-1);
    // Gives a wrong match of the first row a pane to land in, which would leave the start pane
    // without its impulse.
    Pane(5);
    Impulse(Signature(0), 0, 1000);
    EXPECT_EQ(start.impulses.size(), 1u);
    // The skipped row does not end the search: the valid row after it is still found.
    Impulse(Signature(0), 1, 2000);
    EXPECT_EQ(finish.impulses.size(), 1u);
}

TEST_F(RouterTest, APointGivenAsTextIsRoutedAndComesBackAsText)
{
    OpenDevices("<device interface='cell.lua'><redirection input='1' output='-1'/></device>");
    RoutedPane& finish = Pane(-1);
    luaTable payload;
    // The point is a text here, yet it matches the input 1 of the table.
    payload.SetString("signature", Signature(0)).SetString("passage", "1").SetInt("time", 1000);
    const wxString before = payload.GetJSON(false);
    Impulse(payload);
    ASSERT_EQ(finish.impulses.size(), 1u);
    EXPECT_EQ(finish.impulses[0].passage, -1);
    // The JSON of a text has quotes, so this also fails if the point came back as the number 1.
    EXPECT_EQ(payload.GetJSON(false), before);
}

TEST_F(RouterTest, RelayedImpulsesGoAsTheyCameWithoutTouchingTheClock)
{
    chronoTestClock clock(RC::At(10, 0, 0));
    OpenDevices("<device interface='cell.lua'><redirection input='1' output='-1'/></device>");
    RoutedPane& inter1 = Pane(1);
    luaTable payload;
    // No signature is needed with "socket" set. The point has already been routed by the sender,
    // so the local row from 1 to -1 is not applied, and the bib stays although the local device
    // has no bib flag.
    payload.SetInt("passage", 1).SetInt("time", 36001500).SetString("bib", "12").SetBool("socket", true);
    Impulse(payload);
    ASSERT_EQ(inter1.impulses.size(), 1u);
    EXPECT_EQ(inter1.impulses[0].bib, wxString("12"));
    EXPECT_TRUE(inter1.impulses[0].socket);
    EXPECT_FALSE(router.IsClockSynchronised());
    EXPECT_TRUE(offsets.empty());
}

TEST_F(RouterTest, BadInputAssertsOrIsDroppedWithALine)
{
    OpenDevices(kCell);
    Pane(-1);
    luaTable payload;
    payload.SetString("signature", Signature(0)).SetInt("time", 1000);
    AssertCounter asserts;
    // A null record and a key with a capital are mistakes of the caller: both assert and return
    // false.
    EXPECT_FALSE(router.OnPassageAdd("<passage_add>", nullptr, nullptr));
    EXPECT_FALSE(router.OnPassageAdd("<Passage_add>", &payload, nullptr));
    EXPECT_EQ(asserts.Count(), 2);
    // No "passage": -99, which no pane has.
    EXPECT_TRUE(router.OnPassageAdd("<passage_add>", &payload, nullptr));
    // A record without a point is bad data and not a wrong call, so it costs a warning but no
    // assert, and the handler still returns true.
    EXPECT_EQ(Warnings(), 1u);
    EXPECT_TRUE(lines.lines.back().first.Contains("passage -99"));
    EXPECT_EQ(asserts.Count(), 2);
}

TEST_F(RouterTest, DevicesAddedRemovedOrGivenAnotherHostBetweenImpulsesAreFoundAsTheyAreNow)
{
    // The test owns the hosts, all four alive to the end, so that two signatures can never be
    // alike because an address was used again.
    std::vector<std::unique_ptr<luaAppConsole>> hosts;
    for (int i = 0; i < 4; ++i)
        hosts.push_back(std::make_unique<luaAppConsole>(-1, 10, true));
    const auto signature = [&](int host) { return advNotificationServer::MakeSignature(hosts[host].get()); };
    auto* first = new HostedDevice(hosts[0].get());
    first->Link(1, 2);
    auto* second = new HostedDevice(hosts[1].get());
    second->Link(1, -1);
    bus.AddDevice(first);
    bus.AddDevice(second);
    RoutedPane& inter2 = Pane(2);
    RoutedPane& finish = Pane(-1);
    // Both devices send point 1, and each is routed by its own table: the first to 2, the second
    // to the finish.
    Impulse(signature(0), 1, 1000);
    Impulse(signature(1), 1, 1000);
    EXPECT_EQ(inter2.impulses.size(), 1u);
    EXPECT_EQ(finish.impulses.size(), 1u);

    // Removed: its signature no longer counts; the device that took its
    // place in the list keeps its own tables.
    bus.RemoveDevice(first);
    // The pointer to the removed device is not used again; its signature was made from the host,
    // which still exists.
    Impulse(signature(0), 1, 2000);
    EXPECT_EQ(Warnings(), 1u);
    EXPECT_EQ(inter2.impulses.size(), 1u);
    Impulse(signature(1), 1, 2000);
    EXPECT_EQ(finish.impulses.size(), 2u);

    // Added after the others.
    auto* third = new HostedDevice(hosts[2].get());
    third->Link(1, 2);
    bus.AddDevice(third);
    Impulse(signature(2), 1, 3000);
    EXPECT_EQ(inter2.impulses.size(), 2u);

    // Another host for a listed device: only the new signature counts.
    second->SetHost(hosts[3].get());
    // The old host is still alive, but no listed device has it any more, so its signature is
    // refused like an unknown one.
    Impulse(signature(1), 1, 4000);
    EXPECT_EQ(Warnings(), 2u);
    Impulse(signature(3), 1, 4000);
    EXPECT_EQ(finish.impulses.size(), 3u);

    // A row changed in place between impulses counts at once.
    second->GetRedirectionTable().SetCellInt(1, 0, 2);
    // The output of the only row went from -1 to 2 with no notice to the router, so anything it
    // remembers about a device must not include the cells' values.
    Impulse(signature(3), 1, 5000);
    EXPECT_EQ(inter2.impulses.size(), 3u);
    EXPECT_EQ(finish.impulses.size(), 3u);
    // The bus belongs to the fixture and outlives the hosts, which are locals, so the devices that
    // point to them have to go first.
    bus.GetDevices().DeleteAll();
}
