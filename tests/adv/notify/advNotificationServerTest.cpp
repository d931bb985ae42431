// The notification bus: binding order, "<*>", limits, traces, signatures,
// device scripts, and subscriptions changed while a send runs.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/xml/xml.h>

#include "luaNotifyTestSupport.h"
#include "advNotificationServer.h"
#include "luaAppConsole.h"
#include "luaTable.h"
#include "testMessageLines.h"
#include "testSupport.h"

namespace
{
using Calls = std::vector<std::string>;

// A window stand-in: records its calls and answers a fixed result.
struct Subscriber : wxObject
{
    // The subscribers of a test append to one shared list through this pointer, so the list shows
    // the order across all of them. `consume` is the fixed answer the bus sees: true counts
    // towards the result, false does not.
    Subscriber(std::string n, Calls& out, bool consume = true) : name(std::move(n)), calls(&out), result(consume) {}
    bool On(const wxString& key, luaTable*, luaTable* reply)
    {
        calls->push_back(name);
        // The reply is optional for a sender, so it can be null here. The field is named after the
        // subscriber, so several of them can write to one reply without overwriting each other.
        if (reply)
            reply->SetString(name, key);
        return result;
    }
    std::string name;
    Calls* calls;
    bool result;
};

// A frame stand-in: holds the windows it was given.
struct Frame : advNotificationOwner
{
    advMessage* GetNotificationMessage() override { return &panel; }
    // The bus asks this in UnbindNotify to decide which subscriptions belong to a frame; a
    // subscriber never inserted into `windows` counts as foreign to it.
    bool HoldsWindow(wxObject* object) override { return windows.count(object) > 0; }
    MessageLines panel;
    std::set<wxObject*> windows;
};

// A device whose script comes from the "script" attribute of its node and
// whose calls are recorded in the script's global "calls".
class ScriptDevice : public advDevice
{
public:
    // Builds a fresh console and runs the script, whose result is the result of Open. BindNotify
    // has to be installed before DoString, because the scripts call it at their top level.
    bool Open(wxObject*, wxXmlNode* node) override
    {
        // Only the address is kept; the node itself belongs to the fixture's `nodes`.
        m_node = node;
        m_console = std::make_unique<luaAppConsole>(-1, 10, true);
        InstallTestBindNotify(*m_console);
        // Borrowed from m_console, which owns the console. The tests pass a device's host back to
        // the bus to find, reload or remove that device.
        m_host = m_console.get();
        return m_console->DoString(node->GetAttribute("script"));
    }
    // Gives another ScriptDevice, unopened. DeviceRemovalAndReload casts the device it finds after
    // a reload to this type, so the type must stay the same.
    advDevice* NewDevice() const override { return new ScriptDevice; }
    // Reads the script's global, which is why the scripts must not declare `calls` local; a script
    // without it gives 0.
    int Calls() { return m_console->GetGlobalInt("calls", 0); }

private:
    std::unique_ptr<luaAppConsole> m_console;
};

// Counts its calls; consumes; copies a "seen" field into the reply.
const char* kCountingScript = "calls = 0\n"
                              "BindNotify('%s', function(key, p)\n"
                              "  calls = calls + 1\n"
                              "  p.changed = true\n"
                              "  return {device = (p.device or 0) + 1}\n"
                              "end)\n";

// Fixture with one bus, the frame that owns it and the application services that record relayed
// keys and the trace setting. Add and AddDevice subscribe windows and scripts; a test then sends
// and compares Called() and the devices' own counters with what it expects. Script devices do not
// appear in Called().
class NotificationTest : public ::testing::Test
{
protected:
    ~NotificationTest() override
    {
        for (wxXmlNode* n : nodes)
            delete n;
    }
    Subscriber* Add(const std::string& name, const wxString& key, bool consume = true)
    {
        // Held by unique_ptr so that a Subscriber keeps its address when the vector grows; the bus
        // is given that raw address.
        subscribers.push_back(std::make_unique<Subscriber>(name, calls, consume));
        bus.BindNotify(key, subscribers.back().get(), &Subscriber::On);
        return subscribers.back().get();
    }
    ScriptDevice* AddDevice(const wxString& script)
    {
        nodes.push_back(new wxXmlNode(wxXML_ELEMENT_NODE, "device"));
        nodes.back()->AddAttribute("script", script);
        // Handed over to the bus with AddDevice; the fixture does not delete it. The returned
        // pointer is good only until the bus drops or reloads the device.
        auto* device = new ScriptDevice;
        EXPECT_TRUE(device->Open(nullptr, nodes.back()));
        EXPECT_TRUE(bus.AddDevice(device));
        return device;
    }
    // The key replaces the single %s in the script, so another percent sign added there would have
    // to be doubled.
    ScriptDevice* AddCountingDevice(const wxString& key) { return AddDevice(wxString::Format(kCountingScript, key)); }
    // The calls in order, joined by commas, as in "a,b,any"; empty when no window was called.
    std::string Called() const
    {
        std::string out;
        for (const auto& c : calls)
            out += (out.empty() ? "" : ",") + c;
        return out;
    }

    // The order of these members matters: `app` takes the address of mainSink and `bus` that of
    // `frame`, so each is declared after what it points to and destroyed before it.
    MessageLines mainSink;
    TestAppServices app{&mainSink};
    Frame frame;
    advNotificationServer bus{&frame};
    Calls calls;
    std::vector<std::unique_ptr<Subscriber>> subscribers;
    std::vector<wxXmlNode*> nodes;
};
} // namespace

// Checks who is called, in which order, and what SendNotify returns. Windows run before devices,
// and a handler bound to "<*>" takes its turn in binding order.
TEST_F(NotificationTest, OrderLimitsAndResults)
{
    struct Case
    {
        const char* label;
        int keyCount;   // -2: no payload
        // -1 leaves the choice to the payload's key_count. Any other value here overrides it: 0
        // lifts the limit even with key_count 1, and 3 lets three windows run.
        int limit;      // as passed by the sender
        bool falseFirst;
        const char* called;
        // The number of consumers when the send runs to its end, but 1 when it stops at its limit:
        // key_count 2 calls a and b and still gives 1, and key_count 4 stops at the device with 1
        // instead of 4.
        int result;
        int deviceCalls;
    } cases[] = {
        {"binding order, <*> as bound", -1, -1, false, "a,b,any", 3 + 1, 1},
        {"key_count 1", 1, -1, false, "a", 1, 0},
        {"key_count 2", 2, -1, false, "a,b", 1, 0},
        {"limit 0 passed", 1, 0, false, "a,b,any", 4, 1},
        {"limit passed wins over key_count", 1, 3, false, "a,b,any", 1, 0},
        {"no payload: limit stays all", -2, -1, false, "a,b,any", 4, 1},
        {"a false result is not counted", 1, -1, true, "a,b", 1, 0},
        {"key_count reaching a device", 4, -1, false, "a,b,any", 1, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        calls.clear();
        bus.ClearClients();
        // Devices are emptied apart from the windows. One left from the case before would raise
        // the result and use up part of the limit.
        bus.GetDevices().DeleteAll();
        Add("a", "<bib_time>", !c.falseFirst);
        Add("other", "<run_erase>");
        Add("b", "<bib_time>");
        Add("any", "<*>");
        ScriptDevice* device = AddCountingDevice("<bib_time>");
        luaTable payload;
        payload.SetInt("key_count", c.keyCount);
        luaTable reply;
        // For -2 the filled payload is not passed at all. The device still counts then, so its
        // script must receive a table even without a payload: indexing nil at `p.changed` would
        // raise an error.
        EXPECT_EQ(bus.SendNotify("<bib_time>", c.keyCount == -2 ? nullptr : &payload, &reply, true, c.limit), c.result);
        EXPECT_EQ(Called(), c.called);
        EXPECT_EQ(device->Calls(), c.deviceCalls);
    }
}

// The payload holds another field in each case, so "none" tests a missing key_count, not a missing
// payload. The text "2" limits like the number 2, and "-1" means no limit, as the number does.
TEST_F(NotificationTest, AKeyCountAsTextCountsAndAMissingOneLimitsNothing)
{
    Add("a", "<bib_time>");
    Add("b", "<bib_time>");
    Add("any", "<*>");
    struct Case
    {
        const char* label;
        const char* keyCount; // null: none
        const char* called;
    } cases[] = {
        {"none", nullptr, "a,b,any"},
        {"text", "2", "a,b"},
        {"text of a negative", "-1", "a,b,any"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        calls.clear();
        luaTable payload;
        payload.SetInt("bib", 7);
        if (c.keyCount)
            payload.SetString("key_count", c.keyCount);
        bus.SendNotify("<bib_time>", &payload);
        EXPECT_EQ(Called(), c.called);
    }
}

// A subscriber that answers false was still called, so a result of 0 alone does not tell that
// nobody listens. The warning, by contrast, is for a key without any client and appears only while
// notifications are traced.
TEST_F(NotificationTest, AllFalseGivesZeroAndTracesNoClient)
{
    Add("a", "<bib_time>", false);
    EXPECT_EQ(bus.SendNotify("<bib_time>", nullptr), 0);
    EXPECT_EQ(Called(), "a");
    EXPECT_TRUE(frame.panel.lines.empty()); // trace off: no line

    app.trace = advAppServices::TRACE_NOTIFICATIONS;
    luaTable payload;
    payload.SetInt("bib", 7);
    // Nothing is bound to this key, so two lines are expected: the plain one with the payload as
    // JSON, then the warning.
    EXPECT_EQ(bus.SendNotify("<passage_add>", &payload), 0);
    ASSERT_EQ(frame.panel.lines.size(), 2u);
    EXPECT_EQ(frame.panel.lines[0].first, "trace notification : SendNotify <passage_add>{\"bib\":7}");
    EXPECT_EQ(frame.panel.lines[0].second, advMESSAGE_PLAIN);
    EXPECT_EQ(frame.panel.lines[1].first, "advNotificationServer::SendNotify <passage_add> no client !");
    EXPECT_EQ(frame.panel.lines[1].second, advMESSAGE_WARNING);

    // Without payload nothing is traced, only the missing client.
    frame.panel.lines.clear();
    EXPECT_EQ(bus.SendNotify("<nobody>"), 0);
    ASSERT_EQ(frame.panel.lines.size(), 1u);
    EXPECT_EQ(frame.panel.lines[0].second, advMESSAGE_WARNING);
    app.trace = advAppServices::TRACE_SOCKETS; // the relay bit alone traces nothing here
    frame.panel.lines.clear();
    EXPECT_EQ(bus.SendNotify("<nobody>", &payload), 0);
    EXPECT_TRUE(frame.panel.lines.empty());
}

// Of the three sends, the first alone is relayed: the second has no payload and the third passes
// false for relaying.
TEST_F(NotificationTest, RelayComesFirstAndOnlyWithAPayload)
{
    Subscriber* a = Add("a", "<bib_time>");
    (void)a;
    luaTable payload;
    bus.SendNotify("<bib_time>", &payload);
    bus.SendNotify("<bib_time>", nullptr);
    bus.SendNotify("<bib_time>", &payload, nullptr, false);
    ASSERT_EQ(app.relayed.size(), 1u);
    EXPECT_EQ(app.relayed[0], "<bib_time>");
}

// A key without both brackets is reported when it is bound, not when it is sent, and the binding
// is kept. The empty key and "<open" add one error line each, which makes three.
TEST_F(NotificationTest, KeysWithoutBracketsAreReportedAndStillWork)
{
    Add("a", "passage_add");
    ASSERT_EQ(frame.panel.lines.size(), 1u);
    EXPECT_EQ(frame.panel.lines[0].first, "advTemplate::BindNotify Invalid Key passage_add !");
    EXPECT_EQ(frame.panel.lines[0].second, advMESSAGE_ERROR);
    Add("b", "");
    Add("c", "<open");
    EXPECT_EQ(frame.panel.lines.size(), 3u);
    EXPECT_EQ(bus.SendNotify("passage_add"), 1);
    // Keys are compared whole and with their case, so neither the bracketed form nor the capitals
    // reach "passage_add".
    EXPECT_EQ(bus.SendNotify("<passage_add>"), 0); // only that exact key
    EXPECT_EQ(bus.SendNotify("<PASSAGE_ADD>"), 0);
    EXPECT_EQ(Called(), "a");
    // Without an owner the lines have nowhere to go.
    advNotificationServer alone(nullptr);
    Subscriber s("s", calls);
    alone.BindNotify("bad", &s, &Subscriber::On);
    EXPECT_EQ(alone.SendNotify("bad"), 1);
}

// Records with a null handler or a null object are stored and counted but passed over by a send:
// four bindings, two calls.
TEST_F(NotificationTest, NullHandlersAndDuplicates)
{
    Subscriber s("s", calls);
    bus.BindNotify("<k>", &s, &Subscriber::On);
    bus.BindNotify("<k>", &s, &Subscriber::On); // twice: called and counted twice
    // The class is named explicitly because it cannot be deduced from a nullptr argument.
    bus.BindNotify<Subscriber>("<k>", &s, nullptr);
    bus.BindNotify<Subscriber>("<k>", nullptr, &Subscriber::On);
    EXPECT_EQ(bus.SendNotify("<k>"), 2);
    EXPECT_EQ(Called(), "s,s");
    EXPECT_EQ(bus.GetClientCount(), 4);
    // Removes every record of the object at once: both duplicates and the one with the null
    // handler, so 4 becomes 1.
    bus.UnbindObject(&s);
    EXPECT_EQ(bus.GetClientCount(), 1); // the record without object stays
    EXPECT_EQ(bus.SendNotify("<k>"), 0);
}

// UnbindNotify drops what the given frame holds, even though the bus belongs to `frame`. Only
// "shared" goes; creator, plain and the device remain, which gives 3.
TEST_F(NotificationTest, FrameUnbindKeepsOtherFramesAndDevices)
{
    Subscriber* creator = Add("creator", "<bib_time>");
    Subscriber* shared = Add("shared", "<bib_time>");
    Add("plain", "<bib_time>"); // not a window of either frame
    ScriptDevice* device = AddCountingDevice("<bib_time>");
    frame.windows.insert(creator);
    Frame second;
    second.windows.insert(shared);
    bus.UnbindNotify(&second);
    EXPECT_EQ(bus.SendNotify("<bib_time>"), 3);
    EXPECT_EQ(Called(), "creator,plain");
    EXPECT_EQ(device->Calls(), 1);
    EXPECT_EQ(bus.GetDevices().GetCount(), 1);
}

TEST_F(NotificationTest, Signatures)
{
    int me = 0, other = 0;
    const wxString mine = advNotificationServer::MakeSignature(&me);
    EXPECT_TRUE(mine.StartsWith("sig:"));
    // The address as the C library prints a pointer, none included.
    for (const void* address : {static_cast<const void*>(&me), static_cast<const void*>(&other),
                                reinterpret_cast<const void*>(std::uintptr_t{0x10}), static_cast<const void*>(nullptr)})
    {
        // What %p prints is up to the C library (glibc gives "(nil)" for null), so the expected
        // text is printed here and not written out. With 64-bit addresses the longest is 4 + 2 +
        // 16 characters and the zero byte, 23 of the 40.
        char printed[40];
        std::snprintf(printed, sizeof printed, "sig:%p", address);
        EXPECT_EQ(advNotificationServer::MakeSignature(address), wxString(printed));
    }
    EXPECT_NE(mine, advNotificationServer::MakeSignature(&other));
    luaTable payload;
    // A missing payload, a missing signature and an empty one all pass; among these checks only a
    // signature made from another address is refused.
    EXPECT_TRUE(advNotificationServer::CheckSignature(nullptr, &me));
    EXPECT_TRUE(advNotificationServer::CheckSignature(&payload, &me)); // unsigned
    payload.SetString("signature", "");
    EXPECT_TRUE(advNotificationServer::CheckSignature(&payload, &me));
    payload.SetString("signature", mine);
    EXPECT_TRUE(advNotificationServer::CheckSignature(&payload, &me));
    payload.SetString("signature", advNotificationServer::MakeSignature(&other));
    EXPECT_FALSE(advNotificationServer::CheckSignature(&payload, &me));
}

TEST_F(NotificationTest, DeviceScriptsGetCopiesAndFillTheReply)
{
    ScriptDevice* first = AddCountingDevice("<bib_time>");
    // Bound to every key and placed between working devices, so that the send must get past its
    // error to reach `any`.
    ScriptDevice* broken = AddDevice("calls = 0\nBindNotify('<*>', function() calls = calls + 1 error('panne') end)");
    ScriptDevice* other = AddCountingDevice("<run_erase>");
    ScriptDevice* any = AddCountingDevice("<*>");
    luaTable payload;
    payload.SetInt("device", 10);
    luaTable reply;
    // The broken script's error is reported and does not count; the next one still runs.
    EXPECT_EQ(bus.SendNotify("<bib_time>", &payload, &reply), 2);
    EXPECT_EQ(first->Calls(), 1);
    EXPECT_EQ(broken->Calls(), 1);
    EXPECT_EQ(other->Calls(), 0);
    EXPECT_EQ(any->Calls(), 1);
    EXPECT_FALSE(payload.GetBool("changed")); // the scripts changed their copies only
    // 10 + 1 from either script. Had `any` received the table changed or the reply already filled,
    // the scripts' work would show here or in "changed" above.
    EXPECT_EQ(reply.GetInt("device"), 11);
    bool reported = false;
    for (const auto& line : mainSink.lines)
        reported = reported || line.first.Contains("panne");
    EXPECT_TRUE(reported);

    // Devices left out by the sender.
    EXPECT_EQ(bus.SendNotify("<bib_time>", &payload, nullptr, true, -1, false), 0);
    EXPECT_EQ(first->Calls(), 1);
}

// Devices bound to other keys, before and between the bound ones, are passed
// over; the limit counts windows and devices together.
TEST_F(NotificationTest, UnboundDevicesArePassedOverAndTheLimitSpansDevices)
{
    Add("a", "<k>");
    AddCountingDevice("<other>");
    ScriptDevice* first = AddCountingDevice("<k>");
    AddCountingDevice("<other>");
    ScriptDevice* any = AddCountingDevice("<*>");
    EXPECT_EQ(bus.SendNotify("<k>"), 3);
    EXPECT_EQ(first->Calls(), 1);
    EXPECT_EQ(any->Calls(), 1);
    luaTable payload;
    // Window a and device `first` use up the limit of 2, so `any` is not reached and the result is
    // 1, as for a limit reached among windows.
    EXPECT_EQ(bus.SendNotify("<k>", &payload, nullptr, true, 2), 1);
    EXPECT_EQ(first->Calls(), 2);
    EXPECT_EQ(any->Calls(), 1);
    EXPECT_EQ(bus.SendNotify("<none>", &payload, nullptr, true, -1), 1);
    EXPECT_EQ(any->Calls(), 2);
}

TEST_F(NotificationTest, DeviceRemovalAndReload)
{
    ScriptDevice* first = AddCountingDevice("<k>");
    ScriptDevice* second = AddCountingDevice("<k>");
    {
        // Each of the three null calls must return false and raise one assertion, which the
        // counter takes up for this block.
        AssertCounter asserts;
        EXPECT_FALSE(bus.RemoveDevice(nullptr));
        EXPECT_FALSE(bus.RemoveDeviceOfConsole(nullptr));
        EXPECT_FALSE(bus.ReloadDevice(nullptr));
        EXPECT_EQ(asserts.Count(), 3);
    }
    EXPECT_EQ(bus.GetDevices().FindDeviceByConsole(second->GetLuaHost()), second);
    ASSERT_TRUE(bus.ReloadDevice(first->GetLuaHost()));
    ASSERT_EQ(bus.GetDevices().GetCount(), 2);
    // A reload does not keep the place: the new device goes to the end, so `second` moves to index
    // 0. From here on `first` must not be used, as another object stands in for it.
    auto* reloaded = static_cast<ScriptDevice*>(bus.GetDevices().GetDevice(1));
    EXPECT_EQ(bus.GetDevices().GetDevice(0), second);
    EXPECT_EQ(bus.SendNotify("<k>"), 2);
    EXPECT_EQ(reloaded->Calls(), 1); // a fresh script
    EXPECT_TRUE(bus.RemoveDeviceOfConsole(second->GetLuaHost()));
    EXPECT_EQ(bus.GetDevices().GetCount(), 1);
    EXPECT_EQ(bus.GetDevices().GetDevice(5), nullptr);
}

// A handler that changes the subscriptions while the send runs.
TEST_F(NotificationTest, SubscriptionsChangedDuringASend)
{
    struct Case
    {
        const char* label;
        const char* action; // what "b" does when called
        const char* first;  // calls of the first send
        const char* second; // calls of the next send
    } cases[] = {
        {"removes a later one", "unbind d", "a,b,c", "a,b,c"},
        {"removes an earlier one", "unbind a", "a,b,c,d", "b,c,d"},
        {"removes itself", "unbind b", "a,b,c,d", "a,c,d"},
        {"binds a new one", "bind e", "a,b,c,d", "a,b,c,d,e"},
        {"clears everything", "clear", "a,b", ""},
        {"sends again", "send", "a,b,a,b,c,d,c,d", "a,b,a,b,c,d,c,d"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        // The bus is cleared before the subscribers are destroyed, since its records hold their
        // addresses. The record of "b" from the case before also refers to locals of that pass,
        // which no longer exist.
        bus.ClearClients();
        subscribers.clear();
        calls.clear();
        const std::string action = c.action;
        Subscriber* a = Add("a", "<k>");
        std::string bAction = action;
        bool nested = false;
        // "b" is bound by a lambda and so is not in `subscribers`, which holds a, c, d; index 2 is
        // therefore "d". The address of bAction serves as the object by which "b" can unbind
        // itself.
        bus.BindNotifyHandler("<k>", &bAction, nullptr, [&, a](const wxString&, luaTable*, luaTable*) {
            calls.push_back("b");
            if (bAction == "unbind d")
                bus.UnbindObject(subscribers[2].get());
            else if (bAction == "unbind a")
                bus.UnbindObject(a);
            else if (bAction == "unbind b")
                bus.UnbindObject(&bAction);
            else if (bAction == "bind e")
                Add("e", "<k>");
            else if (bAction == "clear")
                bus.ClearClients();
            else if (bAction == "send" && !nested)
            {
                // Stops the recursion after one level. The outer send calls a and b, the inner one
                // a, b, c, d, then the outer goes on with c and d: "a,b,a,b,c,d,c,d".
                nested = true;
                bus.SendNotify("<k>");
                nested = false;
            }
            // Captures are still used here after "b" may have unbound itself or cleared the bus,
            // so the bus must keep a running handler alive until it returns. "send" stays set,
            // which is why its second send repeats the first.
            bAction = bAction == "send" ? bAction : std::string(); // once
            return true;
        });
        Add("c", "<k>");
        Add("d", "<k>");
        bus.SendNotify("<k>");
        EXPECT_EQ(Called(), c.first);
        calls.clear();
        bus.SendNotify("<k>");
        EXPECT_EQ(Called(), c.second);
    }
}
