// The rules of the device configuration dialogs without a window: labels and
// numbers of timing points, the redirection and duplication rows read and
// written back (only when they changed), what a script's information
// offers, the device list grouped and sorted with its group rows, the
// changes to "main/devices" that keep what they do not edit, the serial
// speeds, and a settings save that fails (a line and a box).
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include "advDevice.h"
#include "advDeviceConfig.h"
#include "advXmlDocument.h"
#include "luaTable.h"
#include "sqlChrono.h"
#include "sqlRankingStatus.h"
#include "sqlTable.h"
#include "testMessageLines.h"
#include "testSupport.h"

namespace
{
// The texts as a list of the window library.
wxArrayString Strings(const std::vector<wxString>& texts)
{
    wxArrayString list;
    for (const wxString& text : texts)
        list.Add(text);
    return list;
}

// The first element of the document's "main/devices".
wxXmlNode* FirstDevice(const advXmlDocument& settings)
{
    return advDeviceList::FirstDevice(advDeviceList::DevicesNode(&settings));
}

std::string Text(const advXmlDocument& document)
{
    wxStringOutputStream out;
    document.Save(out, -1);
    return out.GetString().utf8_string();
}

class DeviceConfigTest : public ::testing::Test
{
protected:
    DeviceConfigTest()
    {
        sqlRankingStatus::Load();
        advDevice::SetScriptFolder(folder.path + "/");
    }
    ~DeviceConfigTest() override { advDevice::SetScriptFolder(wxString()); }

    bool Load(const std::string& text) { return settings.LoadFromString(wxString::FromUTF8(text)); }
    // A script whose information is the Lua expression; each run appends a
    // line to "runs.txt".
    void Script(const std::string& name, const std::string& information)
    {
        folder.Write(name, "local f = io.open('" + folder.Native("runs.txt") + "', 'a') f:write('" + name +
                               "\\n') f:close()\nfunction device.GetInformation() return " + information + " end\n");
    }

    TempFolder folder;
    advXmlDocument settings;
};
} // namespace

TEST_F(DeviceConfigTest, PassageLabelsAndNumbers)
{
    const int32_t dns = sqlChrono::GetDns();
    const int32_t dnf = sqlChrono::GetDnf();
    ASSERT_LT(dns, -1);
    ASSERT_LT(dnf, -1);
    const struct
    {
        int32_t number;
        const char* label;
    } cases[] = {{0, "Départ"}, {-1, "Arrivée"}, {dns, "Envoi DNS"}, {dnf, "Envoi DNF"},
                 {1, "Inter-1"}, {9, "Inter-9"}, {12, "Inter-12"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(advDevicePassage::Label(c.number), wxString::FromUTF8(c.label));
        EXPECT_EQ(advDevicePassage::Number(wxString::FromUTF8(c.label)), c.number);
    }
    // Anything else is read after its sixth character: 0 when no number.
    EXPECT_EQ(advDevicePassage::Number("Inter-x"), 0);
    EXPECT_EQ(advDevicePassage::Number("depart"), 0);
    EXPECT_EQ(advDevicePassage::Number("Inter--4"), -4);

    const wxArrayString inputs = advDevicePassage::InputLabels();
    ASSERT_EQ(inputs.size(), 11u);
    EXPECT_EQ(inputs[0], wxString::FromUTF8("Départ"));
    EXPECT_EQ(inputs[3], "Inter-3");
    EXPECT_EQ(inputs[10], wxString::FromUTF8("Arrivée"));
    const wxArrayString outputs = advDevicePassage::OutputLabels();
    ASSERT_EQ(outputs.size(), 13u);
    EXPECT_EQ(outputs[11], "Envoi DNS");
    EXPECT_EQ(outputs[12], "Envoi DNF");
}

TEST_F(DeviceConfigTest, WithoutRankingStatusesNoStatusIsOfferedAsOutput)
{
    // Without the table both statuses would read -1: chosen, they would
    // record a finish.
    sqlRankingStatus::Reset();
    const wxArrayString outputs = advDevicePassage::OutputLabels();
    sqlRankingStatus::Load();
    EXPECT_EQ(outputs.size(), 11u);
    EXPECT_EQ(outputs.Index("Envoi DNS"), wxNOT_FOUND);
}

TEST_F(DeviceConfigTest, RowsAreReadAndWrittenOnlyWhenTheyChange)
{
    const int32_t dns = sqlChrono::GetDns();
    const int32_t dnf = sqlChrono::GetDnf();
    ASSERT_TRUE(Load("<main><devices><device interface='c.lua' mine='x'>"
                     "<redirection input='1' output='-1' note='kept'/><!-- a comment -->"
                     "<duplication input='2' output='0'/>"
                     "<redirection input='-1' output='" +
                     std::to_string(dns) +
                     "'/><redirection input='zz'/><other/></device></devices></main>"));
    wxXmlNode* device = FirstDevice(settings);
    ASSERT_TRUE(device);
    const advPassageRows redirection = advDeviceRows::Read(device, "redirection");
    // A missing value reads -1, a text that is no number 0.
    EXPECT_EQ(redirection, (advPassageRows{{1, -1}, {-1, dns}, {0, -1}}));
    EXPECT_EQ(advDeviceRows::Read(device, "duplication"), (advPassageRows{{2, 0}}));

    // The same rows: nothing is written, the row's own attribute stays.
    const std::string before = Text(settings);
    EXPECT_FALSE(advDeviceRows::Write(device, "redirection", redirection));
    EXPECT_EQ(Text(settings), before);

    // A new row: the redirections are written again, nothing else moves.
    advPassageRows more = redirection;
    more.emplace_back(3, dnf);
    EXPECT_TRUE(advDeviceRows::Write(device, "redirection", more));
    EXPECT_EQ(advDeviceRows::Read(device, "redirection"), more);
    EXPECT_EQ(advDeviceRows::Read(device, "duplication"), (advPassageRows{{2, 0}}));
    EXPECT_EQ(Text(settings), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<main><devices><device interface=\"c.lua\" mine=\"x\"><!-- a comment -->"
                              "<duplication input=\"2\" output=\"0\"/><other/>"
                              "<redirection input=\"1\" output=\"-1\"/>"
                              "<redirection input=\"-1\" output=\"" +
                                  std::to_string(dns) +
                                  "\"/><redirection input=\"0\" output=\"-1\"/>"
                                  "<redirection input=\"3\" output=\"" +
                                  std::to_string(dnf) + "\"/></device></devices></main>\n");

    // No row: every redirection goes, the duplication stays.
    EXPECT_TRUE(advDeviceRows::Write(device, "redirection", {}));
    EXPECT_TRUE(advDeviceRows::Read(device, "redirection").empty());
    EXPECT_EQ(advDeviceRows::Read(device, "duplication"), (advPassageRows{{2, 0}}));
}

TEST_F(DeviceConfigTest, ScriptInformationGivesItsInterfaces)
{
    folder.Write("a.lua", "function device.GetInformation() return {class='chrono', name='A', version=3,"
                          " interface={{type='serial', baudrate='9600, 19200 ,38400'}, 'odd',"
                          " {type='tcp', hostname='h', port=4000}, {type='udp', port='4100'}, {type='usb'}}} end");
    folder.Write("b.lua", "function device.GetInformation() return {class={}, name={1}, version=true, interface=7} end");
    folder.Write("c.lua", "function device.GetInformation() return {class='display', name='C', interface={}} end");
    folder.Write("d.lua", "function device.GetInformation() return 'not a table' end");

    const auto read = [&](const char* name) {
        luaTable information;
        EXPECT_TRUE(advDevice::ReadScriptInformation(folder.File(name), information)) << name;
        return advDeviceScriptInfo::From(information);
    };
    const advDeviceScriptInfo a = read("a.lua");
    EXPECT_EQ(a.kind, "chrono");
    EXPECT_EQ(a.name, "A");
    EXPECT_EQ(a.version, "3");
    ASSERT_TRUE(a.hasInterfaceTable);
    ASSERT_EQ(a.interfaces.size(), 4u);
    EXPECT_EQ(a.Types(), Strings({"serial", "tcp", "udp", "usb"}));
    EXPECT_EQ(a.Find("serial")->baudrate, "9600, 19200 ,38400");
    EXPECT_EQ(a.Find("tcp")->hostname, "h");
    EXPECT_EQ(a.Find("tcp")->port, 4000);
    EXPECT_EQ(a.Find("udp")->port, 4100);
    // No port given: 10000.
    EXPECT_EQ(a.Find("usb")->port, 10000);
    EXPECT_EQ(a.Find("Serial"), nullptr);

    // Values of any other kind are no texts; a non-table is no interface list.
    AssertCounter asserts;
    const advDeviceScriptInfo b = read("b.lua");
    EXPECT_TRUE(b.kind.empty());
    EXPECT_TRUE(b.name.empty());
    EXPECT_FALSE(b.hasInterfaceTable);
    const advDeviceScriptInfo c = read("c.lua");
    EXPECT_TRUE(c.hasInterfaceTable);
    EXPECT_TRUE(c.interfaces.empty());
    const advDeviceScriptInfo d = read("d.lua");
    EXPECT_TRUE(d.kind.empty());
    EXPECT_EQ(asserts.Count(), 0);

    // The catalogue of a class, with each script's information.
    const auto chrono = advDeviceList::ListScripts(folder.path + "/", "chrono");
    ASSERT_EQ(chrono.size(), 1u);
    EXPECT_EQ(chrono[0].fileName, "a.lua");
    EXPECT_EQ(chrono[0].info.interfaces.size(), 4u);
    const auto all = advDeviceList::ListScripts(folder.path + "/", "");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].fileName, "c.lua");
    EXPECT_EQ(advDeviceList::ScriptChoice(all[1].info.name, all[1].fileName), "C (c.lua)");
    EXPECT_EQ(advDeviceList::KindFilter(0), "chrono");
    EXPECT_EQ(advDeviceList::KindFilter(3), "network");
    EXPECT_EQ(advDeviceList::KindFilter(4), "");
    EXPECT_EQ(advDeviceList::KindChoices().size(), 5u);
}

TEST_F(DeviceConfigTest, TheListGroupsDevicesByClassAndSortsThemByName)
{
    Script("zeta.lua", "{class='chrono', name='Zeta', version='2'}");
    Script("alpha.lua", "{class='chrono', name='Alpha', version='1'}");
    Script("board.lua", "{class='display', name='Tableau'}");
    Script("odd.lua", "{class='kitchen', name='Bizarre'}");
    Script("text.lua", "'no table'");
    ASSERT_TRUE(Load("<main><option/><devices><!-- devices -->"
                     "<device interface='zeta.lua' type='serial' port='COM3' baudrate='9600' activation='0'/>"
                     "<device interface='board.lua' type='udp' caption='Grand écran' activation='yes'/>"
                     "<device interface='alpha.lua' type='tcp' hostname='10.0.0.2' port='7000'/>"
                     "<note/>"
                     "<device interface='zeta.lua' type='usb' caption='second'/>"
                     "<device interface='text.lua'/>"
                     "<device interface='odd.lua' type='none'/>"
                     "<device interface='missing.lua'/>"
                     "</devices></main>"));
    auto table = advDeviceList::NewTable();
    MessageLines sink;
    TestAppServices app(&sink);
    advDeviceList::Load(*table, &settings, folder.path + "/");

    // (group row?, group, Name, Activation, Information)
    const struct
    {
        bool group;
        int type;
        const char* name;
        int active;
        const char* information;
    } rows[] = {{true, 0, "chrono", 0, ""},
                {false, 0, "Alpha", 1, "10.0.0.2:7000"},
                {false, 0, "Zeta", 0, "COM3:9600"},
                {false, 0, "Zeta", 1, "second"},
                {true, 1, "display", 0, ""},
                {false, 1, "Tableau", 1, "Grand écran"},
                {true, 4, "kitchen", 0, ""},
                {false, 4, "Bizarre", 1, ""},
                {false, 4, "", 1, ""},
                {false, 4, "", 1, ""}};
    ASSERT_EQ(table->GetNbRows(), static_cast<int>(std::size(rows)));
    for (int r = 0; r < table->GetNbRows(); ++r)
    {
        SCOPED_TRACE(r);
        const auto& expected = rows[r];
        EXPECT_EQ(advDeviceList::IsGroupRow(*table, r), expected.group);
        EXPECT_EQ(table->GetCellIntByName("_type_", r), expected.type);
        EXPECT_EQ(table->GetCellByName("Name", r), wxString::FromUTF8(expected.name));
        EXPECT_EQ(table->GetCellIntByName("_rupture_", r), expected.group ? 1 : 0);
        if (expected.group)
        {
            EXPECT_EQ(advDeviceList::NodeAt(*table, r), nullptr);
            EXPECT_TRUE(table->IsCellNullByName("Activation", r));
            continue;
        }
        ASSERT_NE(advDeviceList::NodeAt(*table, r), nullptr);
        // Inactive only for "0" ("yes" stays active, as the container opens it).
        EXPECT_EQ(table->GetCellIntByName("Activation", r), expected.active);
        EXPECT_EQ(table->GetCellByName("Information", r), wxString::FromUTF8(expected.information));
    }
    EXPECT_EQ(table->GetCellByName("Version", 1), "1");
    EXPECT_EQ(table->GetCellByName("Type", 2), "serial");
    EXPECT_EQ(table->GetCellByName("Interface", 2), "zeta.lua");
    EXPECT_EQ(advDeviceList::GroupTitle(0), wxString::FromUTF8("Chronomètre et Appareil de mesure"));
    EXPECT_EQ(advDeviceList::GroupTitle(table->GetCellIntByName("_type_", 6)), "Autre");
    EXPECT_EQ(advDeviceList::GroupIcon(1), "16x16_display.png");
    EXPECT_EQ(advDeviceList::GroupIcon(4), "");
    EXPECT_EQ(advDeviceList::GroupOf("Chrono"), advDeviceList::GroupOther);

    // Each script ran once, whatever the number of its devices.
    EXPECT_EQ(FileBytes(folder.Native("runs.txt")), "zeta.lua\nboard.lua\nalpha.lua\ntext.lua\nodd.lua\n");
    // The columns the grid shows.
    EXPECT_EQ(table->GetVisibleColumnsCount(), 9);
    EXPECT_EQ(table->GetColumnLabel(table->GetIndexColumn("Activation")), "Actif");

    // Without "main/devices", or without document: an empty list.
    ASSERT_TRUE(Load("<main/>"));
    advDeviceList::Load(*table, &settings, folder.path + "/");
    EXPECT_EQ(table->GetNbRows(), 0);
    advDeviceList::Load(*table, nullptr, folder.path + "/");
    EXPECT_EQ(table->GetNbRows(), 0);
}

TEST_F(DeviceConfigTest, ChangesKeepWhatTheyDoNotEdit)
{
    // Adding to a document without "devices" makes it under the root; to
    // one without root makes "main" too.
    ASSERT_TRUE(Load("<main><option trace='1'/></main>"));
    wxXmlNode* first = advDeviceList::AppendDevice(settings, {{"type", "usb"}, {"interface", "u.lua"}});
    wxXmlNode* second = advDeviceList::AppendDevice(settings, {{"interface", "n.lua"}});
    ASSERT_TRUE(first && second);
    EXPECT_EQ(Text(settings), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<main><option trace=\"1\"/><devices>"
                              "<device type=\"usb\" interface=\"u.lua\"/><device interface=\"n.lua\"/>"
                              "</devices></main>\n");
    advXmlDocument empty;
    ASSERT_TRUE(advDeviceList::AppendDevice(empty, {{"interface", "x.lua"}}));
    EXPECT_EQ(advDeviceList::DevicesNode(&empty)->GetParent()->GetName(), "main");
    advXmlDocument other;
    ASSERT_TRUE(other.LoadFromString("<other/>"));
    AssertCounter asserts;
    EXPECT_EQ(advDeviceList::AppendDevice(other, {{"interface", "x.lua"}}), nullptr);
    EXPECT_EQ(asserts.Count(), 1);

    // A modification sets its attributes and keeps the others and the children.
    ASSERT_TRUE(Load("<main><devices><device type='serial' interface='s.lua' port='COM1' baudrate='9600'"
                     " bytesize='7' parity='E' stopbits='2' mine='x' pulse_polarity='level'>"
                     "<redirection input='1' output='-1'/><!-- keep --></device></devices></main>"));
    wxXmlNode* device = FirstDevice(settings);
    const wxString before = advDeviceList::Snapshot(device);
    advDeviceList::SetAttributes(device, {{"port", "COM4"}, {"baudrate", "19200"}, {"handshake", "RTS/CTS"}});
    EXPECT_NE(advDeviceList::Snapshot(device), before);
    for (const auto& [name, value] : {std::pair<const char*, const char*>{"port", "COM4"},
                                      {"baudrate", "19200"},
                                      {"handshake", "RTS/CTS"},
                                      {"bytesize", "7"},
                                      {"parity", "E"},
                                      {"stopbits", "2"},
                                      {"mine", "x"},
                                      {"pulse_polarity", "level"}})
        EXPECT_EQ(device->GetAttribute(name), value) << name;
    EXPECT_EQ(advDeviceRows::Read(device, "redirection"), (advPassageRows{{1, -1}}));
    EXPECT_EQ(device->GetChildren()->GetNext()->GetType(), wxXML_COMMENT_NODE);

    // Switching off writes "0"; on removes the attribute.
    advDeviceList::SetActive(device, false);
    EXPECT_EQ(device->GetAttribute("activation"), "0");
    EXPECT_FALSE(advDeviceList::IsActive(device));
    advDeviceList::SetActive(device, true);
    EXPECT_FALSE(device->HasAttribute("activation"));
    EXPECT_TRUE(advDeviceList::IsActive(device));
    EXPECT_EQ(advDeviceList::Snapshot(device), advDeviceList::Snapshot(device));

    // Deleting takes the element out of the document.
    ASSERT_TRUE(advDeviceList::RemoveDevice(device));
    EXPECT_EQ(FirstDevice(settings), nullptr);
    EXPECT_FALSE(advDeviceList::RemoveDevice(nullptr));
}

TEST_F(DeviceConfigTest, DeviceNodesSkipOtherChildren)
{
    ASSERT_TRUE(Load("<main><devices><x/><device interface='a'/><!-- c --><other/><device interface='b'/>"
                     "</devices></main>"));
    wxXmlNode* a = FirstDevice(settings);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetAttribute("interface"), "a");
    wxXmlNode* b = advDeviceList::NextDevice(a);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->GetAttribute("interface"), "b");
    EXPECT_EQ(advDeviceList::NextDevice(b), nullptr);
    EXPECT_EQ(advDeviceList::FirstDevice(nullptr), nullptr);
    ASSERT_TRUE(Load("<other><devices><device/></devices></other>"));
    EXPECT_EQ(advDeviceList::DevicesNode(&settings), nullptr);
}

TEST_F(DeviceConfigTest, InformationTextsAndScriptNames)
{
    ASSERT_TRUE(Load("<main><devices>"
                     "<device type='serial' port='COM3' baudrate='9600' caption='c'/>"
                     "<device type='tcp' hostname='h' port='80' caption='c'/>"
                     "<device type='udp' hostname='h' port='80' caption='Écran'/>"
                     "<device type='usb' caption=''/><device/></devices></main>"));
    const char* expected[] = {"COM3:9600", "h:80", "Écran", "", ""};
    int i = 0;
    for (wxXmlNode* node = FirstDevice(settings); node; node = advDeviceList::NextDevice(node), ++i)
        EXPECT_EQ(advDeviceList::Information(node), wxString::FromUTF8(expected[i])) << i;
    EXPECT_EQ(i, 5);
    EXPECT_TRUE(advDeviceList::IsScriptName("a.lua"));
    EXPECT_FALSE(advDeviceList::IsScriptName(".lua"));
    EXPECT_FALSE(advDeviceList::IsScriptName(""));
}

TEST_F(DeviceConfigTest, SerialSpeeds)
{
    const struct
    {
        const char* text;
        std::vector<wxString> speeds;
    } cases[] = {{"9600, 19200 ,38400", {"9600", "19200", "38400"}},
                 {"", {}},
                 {"4800,", {"4800"}},
                 {" 1200 ", {"1200"}}};
    for (const auto& c : cases)
        EXPECT_EQ(advDeviceSerial::SplitSpeeds(c.text), Strings(c.speeds)) << c.text;
    const wxArrayString speeds = advDeviceSerial::DefaultSpeeds();
    ASSERT_EQ(speeds.size(), 13u);
    EXPECT_EQ(speeds.front(), "1200");
    EXPECT_EQ(speeds.back(), "921600");
    EXPECT_EQ(advDeviceSerial::Handshakes(), Strings({"None", "RTS/CTS", "XON/XOFF"}));
}

TEST_F(DeviceConfigTest, AFailedSaveLeavesThePreviousFileAndSaysSo)
{
    DataFolder data(folder.path);
    MessageLines sink;
    TestAppServices app(&sink);
    RecordingPrompt prompt;
    ASSERT_TRUE(Load("<main><devices><device interface='a.lua'/></devices></main>"));
    ASSERT_TRUE(advDeviceList::Save(&settings));
    const std::string saved = FileBytes(advXmlDocument::GetAppSettingsPath().utf8_string());
    EXPECT_NE(saved.find("a.lua"), std::string::npos);

    // A folder in the way of the file: the save fails with a line, and what
    // stood there stays.
    const wxString path = advXmlDocument::GetAppSettingsPath();
    ASSERT_TRUE(wxRemoveFile(path));
    ASSERT_TRUE(wxFileName::Mkdir(path));
    folder.Write(wxFileName(path).GetFullName().utf8_string() + "/inside", "kept");
    advDeviceList::SetActive(FirstDevice(settings), false);
    EXPECT_FALSE(advDeviceList::Save(&settings));
    ASSERT_EQ(sink.lines.size(), 1u);
    EXPECT_EQ(sink.lines[0].second, advMESSAGE_ERROR);
    EXPECT_EQ(FileBytes((path + "/inside").utf8_string()), "kept");
    // The user is told; the document keeps the change.
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_EQ(prompt.entries[0].caption, "Erreur");
    EXPECT_FALSE(advDeviceList::IsActive(FirstDevice(settings)));
}
