// The device libraries in application hosts under a real window library:
// impulses that device scripts send on the bus of their frame, a script
// reading a serial line over a pty and cutting its records, the arguments
// and failure values of "serial", handles whose object is gone, ports
// closed with their state, and the devices scripts open, close and unload,
// also while the closed device's script is running.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "advDevice.h"
#include "advSerialMSW.h"
#include "advSerialPorts.h"
#include "advXmlDocument.h"
#include "luaAppHandles.h"
#include "luaAppTestSupport.h"
#include "luaArgs.h"
#include "luaDevice.h"
#include "luaLibraries.h"
#include "luaTable.h"
#include "luaWnd.h"
#include "testPty.h"
#include "testSupport.h"

namespace
{
// Runs device scripts against a real frame and event loop, with COM port 12 led to a pseudo
// terminal. A case either makes a plain application host and runs Lua in it, or writes scripts to
// a temporary folder and opens them as devices from XML settings through the frame's notification
// server. Results are read back from Lua globals, from the lines of the frame's pane and from the
// other end of the terminal. Serial events and the deletion of hosts arrive through the event
// loop, so cases pump it until the expected state shows. Teardown runs from the host to the frame
// and then to the shared settings.
class LuaDeviceTest : public ::testing::Test
{
protected:
    LuaDeviceTest()
    {
        // The openers are read before the two Install calls below, so that the destructor puts
        // back what was registered before the case.
        for (size_t i = 0; i < std::size(kLibraries); ++i)
            m_openers[i] = luaLibraries::Get(kLibraries[i]);
        luaWnd::Install();
        luaDevice::Install();
        advDevice::SetScriptFolder(folder.path + "/");
        // Port number 12 stands for the terminal from here on, so 'COM12', '12' and 12 in the
        // scripts all reach the pty.
        advSerialPorts::SetPath(12, pty.path);
        frame = new HostFrame;
        advApp::GetApp()->AddFrame(frame);
    }
    ~LuaDeviceTest() override
    {
        // The host was made with the frame as its parent, so it has to go while the frame still
        // exists.
        host.reset();
        advApp::GetApp()->RemoveFrame(frame);
        frame->Destroy();
        // wxWidgets deletes a destroyed top level window later, from the event loop. Pumping until
        // no window and no pending event is left keeps this frame from reaching into the next
        // case.
        PumpUntil([] { return wxTopLevelWindows.IsEmpty() && !wxTheApp->HasPendingEvents(); }, 5);
        advSerialPorts::ClearPaths();
        advDevice::SetScriptFolder(wxString());
        for (size_t i = 0; i < std::size(kLibraries); ++i)
            luaLibraries::Set(kLibraries[i], m_openers[i]);
    }

    luaApp& MakeHost()
    {
        // The frame is passed as the parent, which is what app.GetParentFrame() gives the scripts
        // when they bind their serial events.
        host = std::make_unique<luaApp>(frame, -1, 10);
        return *host;
    }
    // MakeHost must have been called before, as the host pointer is empty until then.
    bool Run(const std::string& code) { return host->DoString(wxString::FromUTF8(code)); }
    wxString Global(const std::string& expression)
    {
        // tostring turns the value into text, so a nil result reads "nil" and false reads "false".
        // Code that fails to run gives "error", which keeps a broken expression apart from a nil
        // one.
        return Run("__r = tostring(" + expression + ")") ? host->GetGlobalString("__r", "?") : wxString("error");
    }
    advDeviceContainer& Devices() { return frame->GetNotificationServer()->GetDevices(); }
    int PaneCount(const wxString& text) const
    {
        int count = 0;
        // Contains yields 0 or 1, so a line counts once even if it holds the text twice.
        for (const auto& [line, type] : frame->pane->lines)
            count += line.Contains(text);
        return count;
    }
    // Opens the devices of "main/devices" holding the given elements.
    void OpenSettings(const std::string& devices)
    {
        // A failing ASSERT leaves this helper but not the case that called it, which is why the
        // cases check the device count afterwards. The document is a member so that it outlives
        // the frame, which the destructor takes down before the members go.
        ASSERT_TRUE(settings.LoadFromString(wxString::FromUTF8("<main><devices>" + devices + "</devices></main>")));
        Devices().OpenDevicesFromXml(frame, &settings);
    }

    static constexpr luaLibrary kLibraries[] = {luaLibrary::Window, luaLibrary::Event, luaLibrary::WindowParts,
                                                luaLibrary::Device, luaLibrary::Serial};
    HostFrame* frame = nullptr;
    std::unique_ptr<luaApp> host;
    TempFolder folder;
    TestPty pty;
    advXmlDocument settings;

private:
    // Holds the saved openers under the same indexes as kLibraries.
    luaLibraries::Opener m_openers[std::size(kLibraries)] = {};
    // Hosts are made as the device library makes them, the maker found
    // coming back after the case.
    advDevice::HostMakerHook::Scope m_noMaker{nullptr};
};

// The handler every serial script here binds: events in `texts`, records
// cut at carriage returns in `records`.
const char kReader[] = R"(
texts, records = {}, {}
function OnSerial(evt)
    local kind = event.GetInt(evt)
    if kind ~= 0 then
        table.insert(texts, kind .. ':' .. event.GetString(evt))
        return
    end
    serial.ReadToCircularBuffer(port)
    local ring = serial.GetCircularBuffer(port)
    while true do
        local at = circularBuffer.FindChar(ring, 13)
        if at < 0 then break end
        local bytes = circularBuffer.ReadByte(ring, at)
        local text = ''
        for i = 1, #bytes - 1 do text = text .. string.char(bytes[i]) end
        table.insert(records, text)
    end
    serial.ReStartEvent(port)
end
function Watch(p)
    port = p
    wnd.Bind(app.GetParentFrame(), eventType.SERIAL, OnSerial, serial.GetId(p))
    return p
end
)";

// The script sends two impulses from its OnInit, one without a signature and one with a forged
// one, and a C++ handler on the same bus records what arrives.
TEST_F(LuaDeviceTest, ImpulsesCarryTheSignatureOfTheirHost)
{
    folder.Write("impulse.lua", R"(
function device.OnInit(p)
    local t = {passage = 1, time = 36000000, bib = '12'}
    app.SendNotify('<passage_add>', t)
    kept = t.signature
    local forged = {passage = -1, time = 0, signature = 'sig:0x1'}
    app.SendNotify('<passage_add>', forged)
    forgedKept = forged.signature
end)");
    struct Impulse
    {
        wxString signature, bib;
        int passage, time;
    };
    std::vector<Impulse> impulses;
    int marker = 0;
    // The handler has to be bound before the settings are opened, because the impulses are sent
    // during the opening. The address of marker serves as the key under which the binding is
    // removed again.
    frame->GetNotificationServer()->BindNotifyHandler("<passage_add>", &marker, nullptr,
                                                      [&](const wxString&, luaTable* p, luaTable*) {
        // The default -7 tells a missing time from a time of 0: the second impulse sends 0 and
        // must arrive as 0.
        impulses.push_back(
            {p->GetString("signature"), p->GetString("bib"), p->GetInt("passage"), p->GetInt("time", -7)});
        return true;
    });
    OpenSettings("<device interface='impulse.lua' bib='1'/>");
    ASSERT_EQ(Devices().GetCount(), 1);
    luaAppConsole* deviceHost = Devices().GetDevice(0)->GetLuaHost();
    ASSERT_NE(deviceHost, nullptr);
    ASSERT_EQ(impulses.size(), 2u);
    const wxString signature = advNotificationServer::MakeSignature(deviceHost);
    EXPECT_TRUE(signature.StartsWith("sig:"));
    EXPECT_EQ(impulses[0].signature, signature);
    EXPECT_EQ(impulses[0].passage, 1);
    EXPECT_EQ(impulses[0].time, 36000000);
    EXPECT_EQ(impulses[0].bib, "12");
    // A payload's own signature never passes: the host signs.
    EXPECT_EQ(impulses[1].signature, signature);
    EXPECT_EQ(impulses[1].time, 0);
    // Each message is a record of its own: nothing of the first one's.
    EXPECT_EQ(impulses[1].bib, "");
    // The script's tables are its own: the copy was signed.
    EXPECT_EQ(deviceHost->GetGlobalString("kept", "none"), "none");
    EXPECT_EQ(deviceHost->GetGlobalString("forgedKept", ""), "sig:0x1");
    // The handler refers to locals of this case, so it is unbound before they go out of scope.
    frame->GetNotificationServer()->UnbindObject(&marker);
}

// Bytes written at the far end of the terminal reach the script as events, and the script cuts
// them into records with the handler of kReader. The second half checks the opposite direction.
TEST_F(LuaDeviceTest, AScriptCutsTheRecordsOfItsSerialLine)
{
    ASSERT_TRUE(pty.IsOk());
    MakeHost();
    ASSERT_TRUE(Run(kReader));
    ASSERT_TRUE(Run("Watch(serial.Open(nil, 'COM12', 9600))"));
    // The opening is reported by an event, so texts[1] stays nil until the loop has run. The 1
    // before the colon is the event's kind, which kReader puts in front of the text.
    ASSERT_TRUE(PumpUntil([&] { return Global("texts[1]") == "1:SERIAL COM12 9600 OK ..."; }, 10));

    // Records do not follow the bursts. "B2\rC" completes B2 and leaves C in the ring, and "3\r"
    // then completes it to C3. The expected text is the whole list so far, not the new records.
    const std::pair<const char*, const char*> bursts[] = {{"A1\r", "A1"}, {"B2\rC", "A1,B2"}, {"3\r", "A1,B2,C3"}};
    for (const auto& [bytes, expected] : bursts)
    {
        pty.Write(bytes);
        ASSERT_TRUE(PumpUntil([&] { return Global("table.concat(records, ',')") == expected; }, 10)) << bytes;
    }

    // Numbers and the numbers inside a table are written in order, while the text 'x' adds
    // nothing: 65, 66 and 67 make three bytes.
    EXPECT_EQ(Global("serial.WriteByte(port, 65, {66, 67}, 'x')"), "3");
    // With true as the last argument the letter é goes out as its two UTF-8 bytes, and the result
    // counts bytes, not characters.
    EXPECT_EQ(Global("serial.WriteString(port, '\xC3\xA9', true)"), "2");
    std::string received;
    // The bytes may come in several reads, so they are gathered until 3 + 2 = 5 have arrived.
    ASSERT_TRUE(PumpUntil(
        [&] {
        received += pty.Read();
        return received.size() >= 5;
        },
        10));
    EXPECT_EQ(received, "ABC\xC3\xA9");
}

// Opens the same port again and again with different arguments and compares the event text and the
// speed that the terminal really has.
TEST_F(LuaDeviceTest, OpenReadsThePortAndTheLineSettingsLeniently)
{
    struct Case
    {
        const char* arguments;
        const char* event;
        // A speed of 0 marks a case whose opening fails, where the line speed is not compared.
        speed_t speed;
    };
    // Without a speed the port opens at 19200. The flow control text counts only in capitals:
    // 'xon/xoff' opens the port, but the event names no flow control. 'XY12' yields port 0, which
    // cannot be opened. A sixth argument of 4 or 0, or a fifth of 5, ends in the DCB error.
    const Case cases[] = {
        {"nil, 'COM12'", "1:SERIAL COM12 19200 OK ...", B19200},
        {"nil, 12", "1:SERIAL COM12 19200 OK ...", B19200},
        {"nil, '12'", "1:SERIAL COM12 19200 OK ...", B19200},
        {"app.GetParentFrame(), 12, '9600'", "1:SERIAL COM12 9600 OK ...", B9600},
        {"nil, 12, 4800, 8, 0, 1, 'RTS/CTS'", "1:SERIAL COM12 4800:RTS/CTS OK ...", B4800},
        {"nil, 12, 4800, 8, 0, 1, 'XON/XOFF'", "1:SERIAL COM12 4800:XON/XOFF OK ...", B4800},
        {"nil, 12, 4800, 8, 0, 1, 'xon/xoff'", "1:SERIAL COM12 4800 OK ...", B4800},
        {"nil, 12, 2400, 8, 0, 1", "1:SERIAL COM12 2400 OK ...", B2400},
        {"nil, 'XY12'", "2:advSerialMSW::Open : Unable to open port COM0\n", 0},
        {"nil, 12, 9600, 8, 0, 4", "2:advSerialMSW::Open : Unable to set DCB information\n", 0},
        {"nil, 12, 9600, 8, 0, 0", "2:advSerialMSW::Open : Unable to set DCB information\n", 0},
        {"nil, 12, 9600, 8, 5, 1", "2:advSerialMSW::Open : Unable to set DCB information\n", 0},
    };
    MakeHost();
    ASSERT_TRUE(Run(kReader));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.arguments);
        // texts is emptied before the port is opened, so texts[1] is the first event of this case
        // and not one left by the case before.
        ASSERT_TRUE(Run(std::string("texts = {}; Watch(serial.Open(") + c.arguments + "))"));
        ASSERT_TRUE(PumpUntil([&] { return Global("texts[1]") != "nil"; }, 10));
        // Comparing only the start lets a message carry more text after the expected part.
        EXPECT_TRUE(Global("texts[1]").StartsWith(c.event)) << Global("texts[1]");
        // The settings are read while the port is still open, before the Close below.
        const termios line = pty.Settings();
        if (c.speed != 0)
        {
            EXPECT_EQ(cfgetispeed(&line), c.speed);
        }
        // Close returns true for the failed openings too, since serial.Open gives the script a
        // handle in those cases as well. Closing here also ends this port before the next case
        // opens COM12 again.
        EXPECT_EQ(Global("serial.Close(port)"), "true");
    }
}

// Tells two kinds of bad argument apart: a handle whose object is gone returns the failure value
// and writes a line to the pane, while a value of another type returns the same failure value in
// silence.
TEST_F(LuaDeviceTest, FailureValuesAndHandlesWhoseObjectIsGone)
{
    MakeHost();
    ASSERT_TRUE(Run(kReader));
    // The first Close succeeds and destroys the object, but the Lua variable keeps its handle,
    // which the calls below then use.
    ASSERT_TRUE(Run("gone = serial.Open(nil, 12); first = serial.Close(gone)"));
    EXPECT_EQ(Global("first"), "true");
    const std::pair<const char*, const char*> stale[] = {
        {"serial.Close(gone)", "false"},
        {"serial.GetId(gone)", "nil"},
        {"serial.WriteByte(gone, 1)", "0"},
        {"serial.WriteString(gone, 'x')", "0"},
        {"serial.ReStartEvent(gone)", "false"},
        {"serial.GetCircularBuffer(gone)", "nil"},
        {"serial.ReadToCircularBuffer(gone)", "false"},
        {"serial.StartModePulse(gone)", "false"},
        {"serial.StopModePulse(gone)", "false"},
    };
    for (const auto& [code, expected] : stale)
        EXPECT_EQ(Global(code), expected) << code;
    // One line for each call in the table, so the number follows the table when calls are added.
    EXPECT_EQ(PaneCount(L"l'objet n'existe plus"), static_cast<int>(std::size(stale)));
    // The line starts with the name of the called function. The first, successful Close wrote
    // none, so there is one for serial.Close.
    EXPECT_EQ(PaneCount(L"serial.Close : l'objet n'existe plus"), 1);

    // Something that is no serial object at all: the failure value only.
    const std::pair<const char*, const char*> wrong[] = {
        {"serial.Close(5)", "false"},          {"serial.GetId({})", "nil"},
        {"serial.WriteString(nil, 'x')", "0"}, {"serial.WriteByte(nil, 1)", "0"},
        {"serial.ReStartEvent('x')", "false"}, {"serial.GetCircularBuffer()", "nil"},
        {"serial.StopModePulse()", "false"},
    };
    for (const auto& [code, expected] : wrong)
        EXPECT_EQ(Global(code), expected) << code;
    // The count has not moved, so the calls with wrong types wrote nothing.
    EXPECT_EQ(PaneCount(L"l'objet n'existe plus"), static_cast<int>(std::size(stale)));

    // The port's ring is the port's: a script cannot close it, and its
    // handle finds nothing once the port is closed.
    ASSERT_TRUE(Run("p = Watch(serial.Open(nil, 12)); ring = serial.GetCircularBuffer(p)"));
    EXPECT_EQ(Global("circularBuffer.Close(ring)"), "false");
    // The port is open here, yet 0 comes back because there is nothing to write. A result of 0
    // alone therefore does not mean that the port is gone.
    EXPECT_EQ(Global("serial.WriteByte(p)"), "0");
    EXPECT_EQ(Global("serial.WriteByte(p, 'a', {})"), "0");
    // Pulse mode: a pty has no modem lines; outside pulse mode nothing to end.
    EXPECT_EQ(Global("serial.StartModePulse(p)"), "false");
    // texts has not been emptied since kReader ran, and the port called gone was opened without
    // Watch. So texts[1] is the opening of p and texts[2] the failure of the pulse mode.
    ASSERT_TRUE(PumpUntil([&] { return Global("texts[2]") != "nil"; }, 10));
    EXPECT_TRUE(Global("texts[2]").StartsWith("2:advSerialMSW::GetCommModemStatus"));
    EXPECT_EQ(Global("serial.StopModePulse(p)"), "false");
    EXPECT_EQ(Global("serial.Close(p)"), "true");
    // The ring went with its port, so its handle counts 0 bytes and raises no error.
    EXPECT_EQ(Global("circularBuffer.GetCount(ring)"), "0");
}

// The script opens a port and leaves it open. The case looks at the port object from C++, closes
// the device and then opens the same port itself.
TEST_F(LuaDeviceTest, PortsCloseWithTheirStateAndTakeTheDevicesPolarity)
{
    folder.Write("pulse.lua", "function device.OnInit(p) port = serial.Open(nil, 12) end");
    OpenSettings("<device interface='pulse.lua' pulse_polarity='level'/>");
    ASSERT_EQ(Devices().GetCount(), 1);
    advDevice* device = Devices().GetDevice(0);
    lua_State* state = device->GetLuaHost()->GetState();
    lua_getglobal(state, "port");
    // The object is taken from the handle on top of the stack. Popping that value does no harm, as
    // the global port still holds the handle in the script's state.
    auto* port = static_cast<advSerialMSW*>(luaTools::TestHandle(state, -1, luaAppHandles::kMetaSerial));
    lua_pop(state, 1);
    ASSERT_NE(port, nullptr);
    EXPECT_TRUE(port->IsOpened());
    EXPECT_EQ(port->GetPulsePolarity(), advPulsePolarity::Level);

    // The script never closes its port: closing the device closes it.
    Devices().DeleteAll();
    // DeleteAll has ended the device, its state and its port, so the pointers device, state and
    // port must not be used from here on. Opening port 12 again, with 0 as the result of success,
    // shows that it was let go.
    advSerialMSW again(nullptr);
    EXPECT_EQ(again.Open(12, 9600, 8, 0, 0, 0), 0);
}

// A parent script opens a child while it is itself being opened, closes it from inside the child's
// own call, and later unloads two more. The container, the pane and the host ids are checked after
// each step.
TEST_F(LuaDeviceTest, ScriptsOpenCloseAndUnloadDevices)
{
    // The results of the calls are kept in globals so that the case can read them. OnInit finds
    // the folder in its parameter, but the later handlers read the global folder, which the case
    // has to set.
    folder.Write("parent.lua", R"(
function device.OnInit(p)
    child = device.Open(p.folder .. 'child.lua', {name = 'B', pulse_polarity = 'level'})
    missing = device.Open(p.folder .. 'none.lua')
    broken = device.Open(p.folder .. 'broken.lua')
end
app.BindNotify('<close_child>', function()
    closed = device.Close(child)
    closedAgain = device.Close(child)
    notDevice = device.Close({})
end)
app.BindNotify('<more>', function()
    device.Open(folder .. 'child.lua', {name = 'C'})
    device.Open(folder .. 'child.lua', {name = 'D'})
end)
app.BindNotify('<unload>', function() unloaded = device.Unload() end)
)");
    // The line after SendNotify runs when the parent has already closed this device, so the global
    // after shows that the running script was not cut off.
    folder.Write("child.lua", R"(
function device.OnInit(p) name = p.name end
app.BindNotify('<go>', function()
    app.SendNotify('<close_child>', {})
    after = true
end)
)");
    folder.Write("broken.lua", "function device.OnInit( end");
    OpenSettings("<device interface='parent.lua' folder='" + folder.Native() + "/'/>");
    // Parent and child make two. The script that is not there and the one with a syntax error
    // leave no device behind.
    ASSERT_EQ(Devices().GetCount(), 2);
    luaAppConsole* parent = Devices().GetDevice(0)->GetLuaHost();
    advDevice* child = Devices().GetDevice(1);
    luaAppConsole* childHost = child->GetLuaHost();
    ASSERT_TRUE(parent->SetGlobalString("folder", folder.path + "/"));
    EXPECT_EQ(childHost->GetGlobalString("name", ""), "B");
    EXPECT_EQ(child->GetPulsePolarity(), advPulsePolarity::Level);
    // The child was opened by a script and not from the settings, so there is no XML node for it.
    EXPECT_EQ(child->GetNode(), nullptr);
    lua_State* state = parent->GetState();
    // lua_getglobal pushes the value and returns its type, so the two checks leave two values to
    // pop.
    EXPECT_EQ(lua_getglobal(state, "missing"), LUA_TNIL);
    EXPECT_EQ(lua_getglobal(state, "broken"), LUA_TNIL);
    lua_pop(state, 2);

    // The child's script is running when its parent closes it: the host
    // goes once that call has returned.
    const int childId = childHost->GetId();
    luaTable payload;
    // The calls nest: the child's handler sends a message, the parent's handler closes the child,
    // and control then returns through the child's handler.
    frame->GetNotificationServer()->SendNotify("<go>", &payload, nullptr, false);
    // The device leaves the container at once, although its host is still found by id below.
    EXPECT_EQ(Devices().GetCount(), 1);
    EXPECT_TRUE(parent->GetGlobalBool("closed", false));
    EXPECT_FALSE(parent->GetGlobalBool("closedAgain", true));
    EXPECT_FALSE(parent->GetGlobalBool("notDevice", true));
    // The second Close of the same handle wrote the line. The empty table is no device at all and
    // wrote nothing, so the count is 1 and not 2.
    EXPECT_EQ(PaneCount(L"device.Close : l'objet n'existe plus"), 1);
    EXPECT_EQ(luaAppConsole::FindById(childId), childHost);
    // Must be read before the pump below, which lets the host be deleted.
    EXPECT_TRUE(childHost->GetGlobalBool("after", false));
    ASSERT_TRUE(PumpUntil([&] { return luaAppConsole::FindById(childId) == nullptr; }, 5));

    // Unload closes every device but the caller's own.
    frame->GetNotificationServer()->SendNotify("<more>", &payload, nullptr, false);
    // The parent with the children C and D makes three.
    ASSERT_EQ(Devices().GetCount(), 3);
    frame->GetNotificationServer()->SendNotify("<unload>", &payload, nullptr, false);
    ASSERT_EQ(Devices().GetCount(), 1);
    EXPECT_EQ(Devices().GetDevice(0)->GetLuaHost(), parent);
    EXPECT_TRUE(parent->GetGlobalBool("unloaded", false));
    // Lets what the unload has left in the event queue run before the case ends.
    EXPECT_TRUE(PumpUntil([] { return !wxTheApp->HasPendingEvents(); }, 5));
}

TEST_F(LuaDeviceTest, ADeviceScriptStopsItself)
{
    // The assignment after app.Stop() still runs, because the state is closed later from the event
    // loop and not inside the call.
    folder.Write("stop.lua", "app.BindNotify('<stop>', function() app.Stop(); after = true end)");
    OpenSettings("<device interface='stop.lua'/>");
    ASSERT_EQ(Devices().GetCount(), 1);
    luaAppConsole* deviceHost = Devices().GetDevice(0)->GetLuaHost();
    luaTable payload;
    frame->GetNotificationServer()->SendNotify("<stop>", &payload, nullptr, false);
    // Has to come before the pump, since a global can be read only while the state exists.
    EXPECT_TRUE(deviceHost->GetGlobalBool("after", false));
    ASSERT_TRUE(PumpUntil([&] { return deviceHost->GetState() == nullptr; }, 5));
    // The device stays, without a state: it is closed and deleted as usual.
    luaTable information;
    EXPECT_FALSE(Devices().GetDevice(0)->GetInformation(information));
    Devices().DeleteAll();
}

TEST_F(LuaDeviceTest, TheEventTypesAndLibrariesAreInEveryApplicationHost)
{
    MakeHost();
    EXPECT_EQ(Global("eventType.SERIAL ~= nil and eventType.SERIAL_PULSE ~= nil"), "true");
    // In Lua, and returns its last operand when the first one is true, so the result "serial"
    // proves the equality as well: the metatable of a handle is the library table itself. Port 0
    // will do, because a handle comes back for it too.
    EXPECT_EQ(Global("getmetatable(serial.Open(nil, 0)) == serial and serial.__namespace"), "serial");
    EXPECT_EQ(Global("device.__namespace"), "device");
    EXPECT_EQ(Global("type(device.Open) == 'function' and type(device.Unload)"), "function");
    // A console that is not an application host has no serial library, so the global is nil there.
    luaAppConsole console;
    EXPECT_TRUE(console.DoString("__r = tostring(serial)"));
    EXPECT_EQ(console.GetGlobalString("__r", ""), "nil");
}
} // namespace
