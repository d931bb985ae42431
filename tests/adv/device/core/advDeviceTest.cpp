// Devices opened from "main/devices" in console hosts: which elements open,
// the tables and flags read from them, what the script receives and
// answers, scripts that do not run, the script catalogue, and a device whose
// host is deleted while its script runs.
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <lua.hpp>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/xml/xml.h>

#include "advDevice.h"
#include "advXmlDocument.h"
#include "luaAppConsole.h"
#include "luaTable.h"
#include "sqlTable.h"
#include "testMessageLines.h"
#include "testSupport.h"

namespace
{
// A device script that writes its openings (with what it received) and its
// closings to the file its parameter "log" names: its host goes with it.
const char kScript[] = R"(
device.GetInformation = function() return {class = 'chrono', name = 'Cellule', version = '2'} end
function device.OnInit(params, node)
    local f = io.open(params.log, 'a')
    f:write('init ', params.port or '', ' ', params.custom or '', ' ', node and 'node' or 'nonode', '\n')
    f:close()
    log = params.log
end
function device.OnClose()
    local f = io.open(log, 'a')
    f:write('close\n')
    f:close()
end
)";

// Shared ground for the device tests: a temporary script folder, a settings document and a message
// sink. The script writes its calls to log.txt, so a test reads back through Log() what happened
// inside Lua.
class DeviceTest : public ::testing::Test
{
protected:
    DeviceTest()
    {
        advDevice::SetScriptFolder(folder.path + "/");
        folder.Write("cell.lua", kScript);
    }
    // The script folder is set by a static call and would outlast the fixture. This body runs
    // before the members are destroyed, so the setting is gone before the temporary folder is.
    ~DeviceTest() override { advDevice::SetScriptFolder(wxString()); }

    // A settings document with the given "device" elements.
    bool Load(const std::string& devices)
    {
        return settings.LoadFromString(wxString::FromUTF8("<main><devices>" + devices + "</devices></main>"));
    }
    std::string Log() const { return folder.Read("log.txt"); }
    std::string Attrs(const std::string& more = "") const
    {
        // The log path stands between single quotes, so a path holding one would break the XML.
        // Attributes in `more` bring their own quotes and must not repeat interface or log, as XML
        // refuses a duplicate attribute.
        return "interface='cell.lua' log='" + folder.Native("log.txt") + "' " + more;
    }
    wxXmlNode* Node(int index) const
    {
        // The root is "main" and its first child "devices". The index counts every sibling
        // whatever its name, so with <other/> third, the third device is Node(3). Past the end the
        // result is null; the document must have been loaded first.
        wxXmlNode* node = settings.GetRoot()->GetChildren()->GetChildren();
        for (int i = 0; node && i < index; ++i)
            node = node->GetNext();
        return node;
    }
    void PumpPending()
    {
        wxConsoleEventLoop loop;
        wxEventLoopActivator active(&loop);
        // Several passes, so that events queued by a handler are handled too. Nothing here waits
        // for time to pass.
        for (int i = 0; i < 10; ++i)
            wxAppConsole::GetInstance()->ProcessPendingEvents();
    }

    TempFolder folder;
    advXmlDocument settings;
    bool SinkHas(const wxString& text) const
    {
        for (const auto& line : sink.lines)
            if (line.first.Contains(text))
                return true;
        return false;
    }

    MessageLines sink;
    // Holds the address of sink, which is declared before it and so is destroyed after it.
    TestAppServices services{&sink};
};

TEST_F(DeviceTest, ActiveDevicesOpenOnceInDocumentOrder)
{
    // Activation '0' keeps an element closed, while an empty value and 'yes' both open it. The
    // elements at indices 1 and 3 should therefore open, and COM1 should not appear in the log.
    ASSERT_TRUE(Load("<device activation='0' " + Attrs("port='COM1'") + "/>" + "<device activation='' " +
                     Attrs("port='COM2'") + "/><other/><device activation='yes' " + Attrs("port='COM3'") + "/>"));
    advDeviceContainer devices;
    devices.OpenDevicesFromXml(nullptr, &settings);
    ASSERT_EQ(devices.GetCount(), 2);
    EXPECT_EQ(devices.GetDevice(0)->GetNode(), Node(1));
    EXPECT_EQ(devices.GetDevice(1)->GetNode(), Node(3));
    EXPECT_EQ(devices.FindDeviceByNode(Node(3)), devices.GetDevice(1));
    EXPECT_EQ(devices.FindDeviceByNode(Node(0)), nullptr);
    EXPECT_EQ(devices.FindDeviceByConsole(devices.GetDevice(1)->GetLuaHost()), devices.GetDevice(1));
    // The two spaces after the port come from the empty `custom` parameter, written between its
    // two separators.
    EXPECT_EQ(Log(), "init COM2  node\ninit COM3  node\n");

    // Again: each stays opened once.
    devices.OpenDevicesFromXml(nullptr, &settings);
    EXPECT_EQ(devices.GetCount(), 2);
    // By interface: one more each time, from the first active element.
    devices.OpenDeviceByInterface(nullptr, &settings, "cell.lua");
    devices.OpenDeviceByInterface(nullptr, &settings, "cell.lua");
    // No element names other.lua, so this call adds nothing: two devices, plus two by interface,
    // make four.
    devices.OpenDeviceByInterface(nullptr, &settings, "other.lua");
    ASSERT_EQ(devices.GetCount(), 4);
    // Both openings by interface take the COM2 element: COM1 comes first but is inactive, and
    // having been opened already does not rule an element out.
    EXPECT_EQ(devices.GetDevice(3)->GetNode(), Node(1));

    luaTable information;
    ASSERT_TRUE(devices.GetDevice(0)->GetInformation(information));
    EXPECT_EQ(information.GetString("name"), "Cellule");
    EXPECT_EQ(information.GetString("version"), "2");

    // Closing runs OnClose once per device, the last first.
    devices.DeleteAll();
    // The script appends to its log, so the openings stay in front of the closings. Four init
    // lines, two for the list and two by interface, are matched by four close lines.
    EXPECT_EQ(Log(), "init COM2  node\ninit COM3  node\ninit COM2  node\ninit COM2  node\n"
                     "close\nclose\nclose\nclose\n");
    // Without settings, or without "main/devices", nothing happens.
    devices.OpenDevicesFromXml(nullptr, nullptr);
    advXmlDocument empty;
    ASSERT_TRUE(empty.LoadFromString("<main/>"));
    devices.OpenDevicesFromXml(nullptr, &empty);
    EXPECT_EQ(devices.GetCount(), 0);
}

TEST_F(DeviceTest, TablesFlagsAndParametersComeFromTheElement)
{
    // The children mix both kinds with a foreign <note/>. Each table must take its own kind in
    // document order and skip the rest: four redirections and one duplication.
    ASSERT_TRUE(Load("<device " + Attrs("bib='1' custom='mine' port='COM9' pulse_polarity='level'") +
                     "><redirection/><redirection input='2' output='0'/><note/><redirection input='4'/>"
                     "<duplication input='1' output='3'/><redirection input='x' output='-1'/></device>"));
    advDevice device;
    ASSERT_TRUE(device.Open(nullptr, Node(0)));
    EXPECT_TRUE(device.IsRunning());
    EXPECT_EQ(Log(), "init COM9 mine node\n");
    EXPECT_TRUE(device.GetBib());
    EXPECT_EQ(device.GetPulsePolarity(), advPulsePolarity::Level);
    sqlTable& redirection = device.GetRedirectionTable();
    ASSERT_EQ(redirection.GetNbRows(), 4);
    // A missing attribute reads as -1 and text that is no number as 0. So the bare element gives
    // {-1, -1}, input='4' alone gives {4, -1}, and input='x' output='-1' gives {0, -1}.
    const int expected[][2] = {{-1, -1}, {2, 0}, {4, -1}, {0, -1}};
    for (int row = 0; row < 4; ++row)
    {
        EXPECT_EQ(redirection.GetCellIntByName("Input", row), expected[row][0]) << row;
        EXPECT_EQ(redirection.GetCellIntByName("Output", row), expected[row][1]) << row;
    }
    sqlTable& duplication = device.GetDuplicationTable();
    ASSERT_EQ(duplication.GetNbRows(), 1);
    EXPECT_EQ(duplication.GetCellIntByName("Input", 0), 1);
    EXPECT_EQ(duplication.GetCellIntByName("Output", 0), 3);
    // A running device does not open twice.
    EXPECT_FALSE(device.Open(nullptr, Node(0)));

    // Only exactly "1" keeps the bib; polarity "change" unless "level".
    for (const char* bib : {"true", "01", "", " 1"})
    {
        // 'Level' with a capital is not "level", so the polarity falls back to Change. The bib
        // values look like yes or like 1, and none of them may pass.
        ASSERT_TRUE(Load("<device " + Attrs(std::string("pulse_polarity='Level' bib='") + bib + "'") + "/>"));
        advDevice other;
        ASSERT_TRUE(other.Open(nullptr, Node(0)));
        EXPECT_FALSE(other.GetBib()) << bib;
        EXPECT_EQ(other.GetPulsePolarity(), advPulsePolarity::Change);
    }
}

TEST_F(DeviceTest, ScriptsThatDoNotRunLeaveTheirDeviceWithoutScript)
{
    // The first script does not compile. The second compiles but defines none of the device
    // functions, which is allowed.
    folder.Write("broken.lua", "device.GetInformation = function( return end");
    folder.Write("silent.lua", "x = 1");
    // Indices 0 to 4 are: no base name, syntax error, no such file, no interface, and a valid but
    // silent script. None has an activation attribute, and its absence counts as active.
    ASSERT_TRUE(Load("<device interface='.lua'/><device interface='broken.lua'/><device interface='missing.lua'/>"
                     "<device/><device interface='silent.lua'/>"));
    advDeviceContainer devices;
    devices.OpenDevicesFromXml(nullptr, &settings);
    // A device whose script fails keeps its place in the list, so the indices still match the
    // elements.
    ASSERT_EQ(devices.GetCount(), 5);
    // ".lua" alone and no interface: no host at all.
    EXPECT_EQ(devices.GetDevice(0)->GetLuaHost(), nullptr);
    EXPECT_EQ(devices.GetDevice(3)->GetLuaHost(), nullptr);
    // The syntax error is reported; the host stays, the device does not run.
    advDevice* broken = devices.GetDevice(1);
    EXPECT_NE(broken->GetLuaHost(), nullptr);
    EXPECT_FALSE(broken->IsRunning());
    EXPECT_TRUE(SinkHas("broken.lua"));
    luaTable information;
    EXPECT_FALSE(broken->GetInformation(information));
    EXPECT_FALSE(devices.GetDevice(2)->IsRunning());
    // A script without GetInformation runs and informs of nothing.
    ASSERT_TRUE(devices.GetDevice(4)->GetInformation(information));
    EXPECT_TRUE(information.IsEmpty());

    // Not tried again while they stay in the list.
    const size_t lines = sink.lines.size();
    // The same pointer at index 1 and an unchanged message count show that the broken script was
    // neither opened afresh nor reported again.
    devices.OpenDevicesFromXml(nullptr, &settings);
    EXPECT_EQ(devices.GetCount(), 5);
    EXPECT_EQ(devices.GetDevice(1), broken);
    EXPECT_EQ(sink.lines.size(), lines);
}

TEST_F(DeviceTest, OpenScriptGivesTheParametersAlone)
{
    advDevice device;
    luaTable parameters;
    // The parameters come from this table instead of an element. No port is given and the script
    // gets no node, hence "init  p nonode" below.
    parameters.SetString("log", folder.File("log.txt")).SetString("custom", "p").SetString("pulse_polarity", "level");
    ASSERT_TRUE(device.OpenScript(nullptr, folder.File("cell.lua"), parameters));
    EXPECT_EQ(Log(), "init  p nonode\n");
    EXPECT_EQ(device.GetNode(), nullptr);
    EXPECT_EQ(device.GetPulsePolarity(), advPulsePolarity::Level);
    device.Close();
    // A second Close does nothing: the log holds a single close line.
    device.Close();
    EXPECT_EQ(Log(), "init  p nonode\nclose\n");
    EXPECT_EQ(device.GetLuaHost(), nullptr);

    advDevice missing;
    // A file that is not there makes the opening fail at once, and the device is left not running.
    EXPECT_FALSE(missing.OpenScript(nullptr, folder.File("none.lua"), parameters));
    EXPECT_FALSE(missing.IsRunning());
}

TEST_F(DeviceTest, TheCatalogueListsRegularScriptsOfAClass)
{
    // With the fixture's cell.lua the folder holds seven entries, of which two qualify. The others
    // lack a class, return no table, are hidden, have another extension or are a folder.
    folder.Write("b_display.lua", "function device.GetInformation() return {class='display', name='B'} end");
    folder.Write("c_none.lua", "function device.GetInformation() return {name='C'} end");
    folder.Write("d_notable.lua", "function device.GetInformation() return 3 end");
    folder.Write(".hidden.lua", "function device.GetInformation() return {class='chrono'} end");
    folder.Write("e.txt", "function device.GetInformation() return {class='chrono'} end");
    std::filesystem::create_directories(folder / "f_folder.lua");

    luaTable all;
    ASSERT_TRUE(advDevice::ListScripts(folder.path + "/", "", all));
    ASSERT_EQ(all.GetCount(), 2);
    // Positions start at 1, as in Lua. b_display.lua was written after cell.lua yet comes first,
    // so the list follows the names.
    EXPECT_EQ(all.GetStringOfTableAt(1, "filename"), "b_display.lua");
    EXPECT_EQ(all.GetStringOfTableAt(2, "filename"), "cell.lua");
    luaTable second = all.GetTableAt(2);
    EXPECT_EQ(second.GetTable("information", false).GetString("name"), "Cellule");

    luaTable chrono;
    ASSERT_TRUE(advDevice::ListScripts(folder.path + "/", "chrono", chrono));
    // The hidden file and e.txt also claim the class chrono; if they were read as scripts the
    // count would be 3.
    ASSERT_EQ(chrono.GetCount(), 1);
    EXPECT_EQ(chrono.GetStringOfTableAt(1, "filename"), "cell.lua");

    luaTable none;
    // A folder that does not exist counts as an empty catalogue, not as a failure, whereas asking
    // for the information of one absent script does fail.
    EXPECT_TRUE(advDevice::ListScripts(folder.path + "/missing/", "", none));
    EXPECT_EQ(none.GetCount(), 0);
    luaTable information;
    EXPECT_FALSE(advDevice::ReadScriptInformation(folder.File("none.lua"), information));
}

// The C function a script calls to delete its own device.
advDevice* g_deleted = nullptr;
int DeleteDevice(lua_State* L)
{
    // This runs inside a call from the device's own script. The lines after it still use L, so
    // deleting the device must leave the Lua state open until the call has returned.
    delete g_deleted;
    g_deleted = nullptr;
    lua_pushboolean(L, 1);
    return 1;
}

TEST_F(DeviceTest, AHostIsDeletedOnlyOnceItsScriptHasReturned)
{
    folder.Write("self.lua", "function device.GetInformation() return {class='tools'} end");
    ASSERT_TRUE(Load("<device interface='self.lua'/>"));
    // Allocated with new because DeleteDevice deletes it; the test must not touch the pointer
    // after the script has run.
    auto* device = new advDevice;
    ASSERT_TRUE(device->Open(nullptr, Node(0)));
    luaAppConsole* host = device->GetLuaHost();
    // The id is kept because the host pointer dangles once the host is destroyed, and a lookup by
    // id can still be made then.
    const int id = host->GetId();
    host->SetGlobalFunction("DeleteMe", &DeleteDevice);
    g_deleted = device;
    // The second statement runs after the device is gone, so `after` shows that the script went on
    // to its end.
    ASSERT_TRUE(host->DoString("ok = DeleteMe(); after = 1"));
    EXPECT_EQ(g_deleted, nullptr);
    // The call ran to its end on a host that still lives.
    EXPECT_EQ(luaAppConsole::FindById(id), host);
    EXPECT_EQ(host->GetGlobalInt("after", 0), 1);
    // The host's destruction waits for the event loop; these passes let it happen.
    PumpPending();
    EXPECT_EQ(luaAppConsole::FindById(id), nullptr);
}
} // namespace
