// The commands of the device configuration dialogs without a window, over a
// settings file of a temporary data folder and device scripts of each
// class: adding a device by class, script and interface with the line its
// dialog gives, modifying a line and keeping what is not shown,
// configuring through the script or the timing editor, switching devices
// on and off, deleting after a question, and the inputs and outputs editor
// that changes the element only when it saves. Every applied change is in
// the file at once; a file that cannot be written leaves the previous one
// and says so. Questions are answered by RecordingPrompt, the line dialogs
// by a recording stand-in.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include "advDevice.h"
#include "advDeviceEditor.h"
#include "advXmlDocument.h"
#include "sqlChrono.h"
#include "sqlRankingStatus.h"
#include "sqlTable.h"
#include "testMessageLines.h"
#include "testSupport.h"

namespace
{
wxArrayString Choices(const std::vector<wxString>& texts)
{
    wxArrayString list;
    for (const wxString& text : texts)
        list.Add(text);
    return list;
}

// The dialogs of the device list: what each was given, answered from the
// fields set by the case.
class RecordingWindows : public advDeviceWindows
{
public:
    bool EditSerial(const wxString* speeds, const advSerialLine* stored, advSerialLine& line) override
    {
        ++serialShown;
        speedsGiven = speeds ? *speeds : wxString("(none)");
        storedGiven = stored ? stored->port + "|" + stored->baudrate + "|" + stored->handshake : wxString("(none)");
        line = serialAnswer;
        return serialOk;
    }
    bool EditSocket(bool tcp, wxString& hostname, int& port) override
    {
        socketGiven = wxString(tcp ? "tcp " : "udp ") + hostname + ":" + wxString::Format("%d", port);
        hostname = socketHost;
        port = socketPort;
        return socketOk;
    }
    void EditTiming(wxXmlNode* device) override
    {
        timingShown = device;
        if (timingChange)
            device->AddAttribute("bib", "1");
    }
    wxObject* HostOwner() override { return nullptr; }

    int serialShown = 0;
    wxString speedsGiven, storedGiven;
    advSerialLine serialAnswer{"COM4", "9600", "8", "N", "1", "None"};
    bool serialOk = true;
    wxString socketGiven;
    wxString socketHost = "10.0.0.9";
    int socketPort = 7100;
    bool socketOk = true;
    wxXmlNode* timingShown = nullptr;
    bool timingChange = false;
};

// Device scripts of each class. The chrono ones talk over a serial line or
// a network; the display one configures itself (written in Windows-1252,
// as scripts are); the tool needs no line.
const struct
{
    const char* file;
    const char* information;
    const char* extra;
} kScripts[] = {
    {"cell.lua",
     "{class='chrono', name='Cellule', version='1.2', interface={{type='serial', baudrate='9600, 19200 ,38400'}}}", ""},
    {"timer.lua",
     "{class='chrono', name='Chrono Net', interface={{type='tcp', hostname='10.1.1.1', port=7000}, {type='udp'},"
     " {type='serial'}}}",
     ""},
    {"board.lua", "{class='display', name='Tableau'}",
     "function device.OnConfiguration(node) node:ChangeAttribute('caption', 'Configur\xE9') end"},
    {"quiet.lua", "{class='display', name='Muet'}", "function device.OnConfiguration(node) end"},
    {"stick.lua", "{class='tools', name='Clé', interface={{type='usb'}}}", ""},
    {"live.lua", "{class='network', name='Live', interface={{type='none'}}}", ""},
    {"modem.lua", "{class='network', name='Modem', interface={{type='bluetooth'}}}", ""},
    {"odd.lua", "'no table'", ""},
};

const char kDevices[] = "<main><devices><!-- kept -->"
                        "<device interface='board.lua' type='udp' caption='Grand' activation='0'/>"
                        "<device type='serial' interface='cell.lua' port='COM3' baudrate='9600' bytesize='7'"
                        " parity='E' stopbits='2' handshake='None' mine='x' pulse_polarity='level'>"
                        "<redirection input='1' output='-1'/><note/></device>"
                        "<device interface='timer.lua' type='tcp' hostname='10.0.0.2' port='7000' activation='yes'/>"
                        "<device interface='odd.lua'/>"
                        "</devices></main>";

class DeviceEditorTest : public ::testing::Test
{
protected:
    DeviceEditorTest() : data(folder.path), editor(&settings, scripts.path + "/", windows)
    {
        sqlRankingStatus::Load();
        for (const auto& s : kScripts)
            scripts.Write(s.file, std::string("function device.GetInformation() return ") + s.information + " end\n" +
                                      s.extra + "\n");
    }

    // The settings file holds the text, the document is read from it and
    // the list loaded, as when the dialog opens.
    void Settings(const std::string& text)
    {
        folder.Write(wxFileName(advXmlDocument::GetAppSettingsPath()).GetFullName().utf8_string(), text);
        settings = advXmlDocument();
        ASSERT_TRUE(settings.LoadAsAppSettings());
        editor.Load();
    }
    static std::string FileText() { return FileBytes(advXmlDocument::GetAppSettingsPath().utf8_string()); }
    // The device of the file read again, by its place.
    wxXmlNode* Saved(int index)
    {
        saved = advXmlDocument();
        EXPECT_TRUE(saved.LoadAsAppSettings());
        wxXmlNode* node = advDeviceList::FirstDevice(advDeviceList::DevicesNode(&saved));
        while (node && index-- > 0)
            node = advDeviceList::NextDevice(node);
        return node;
    }
    // The row of the list showing the interface.
    int RowOf(const wxString& interface) const
    {
        const sqlTable& table = editor.GetTable();
        for (int r = 0; r < table.GetNbRows(); ++r)
            if (advDeviceList::NodeAt(table, r) && table.GetCellByName("Interface", r) == interface)
                return r;
        return -1;
    }
    // A folder stands where the settings file goes.
    void BlockSettingsFile()
    {
        const wxString path = advXmlDocument::GetAppSettingsPath();
        wxRemoveFile(path);
        ASSERT_TRUE(wxFileName::Mkdir(path));
    }
    int SaveLines() const
    {
        int count = 0;
        for (const auto& [text, type] : sink.lines)
            count += type == advMESSAGE_ERROR && text.StartsWith("advAtomicFile::Write");
        return count;
    }

    TempFolder folder;
    TempFolder scripts;
    DataFolder data;
    MessageLines sink;
    TestAppServices app{&sink};
    RecordingPrompt prompt;
    RecordingWindows windows;
    advXmlDocument settings;
    advXmlDocument saved;
    advDeviceListEditor editor;
};
} // namespace

TEST_F(DeviceEditorTest, AddingASerialDeviceAsksClassScriptAndLine)
{
    Settings("<main><option trace='0'/></main>");
    EXPECT_EQ(editor.GetTable().GetNbRows(), 0);
    // chrono, then its first script (cell.lua): one interface, no question.
    prompt.answers = {0, 0};
    wxXmlNode* added = editor.Add();
    ASSERT_TRUE(added);
    ASSERT_EQ(prompt.entries.size(), 2u);
    EXPECT_EQ(prompt.entries[0].text, wxString::FromUTF8("Type du Périphérique ..."));
    EXPECT_EQ(prompt.entries[0].caption, wxString::FromUTF8("Type Périphérique"));
    EXPECT_EQ(prompt.entries[0].choices.size(), 5u);
    EXPECT_EQ(prompt.entries[1].text, wxString::FromUTF8("Liste des Périphériques ..."));
    EXPECT_EQ(prompt.entries[1].caption, wxString::FromUTF8("Périphérique"));
    EXPECT_EQ(prompt.entries[1].choices, Choices({"Cellule (cell.lua)", "Chrono Net (timer.lua)"}));
    // The script's speeds, nothing stored.
    EXPECT_EQ(windows.speedsGiven, "9600, 19200 ,38400");
    EXPECT_EQ(windows.storedGiven, "(none)");
    // The new element holds the whole line, in order, and is in the file.
    EXPECT_EQ(FileText(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<main>\n  <option trace=\"0\"/>\n"
                          "  <devices>\n    <device type=\"serial\" interface=\"cell.lua\" port=\"COM4\""
                          " baudrate=\"9600\" bytesize=\"8\" parity=\"N\" stopbits=\"1\" handshake=\"None\"/>\n"
                          "  </devices>\n</main>\n");
    editor.Load();
    EXPECT_EQ(advDeviceList::NodeAt(editor.GetTable(), 1), added);

    // Cancelled at any question or in the line dialog: nothing is added.
    const std::string before = FileText();
    windows.socketOk = false;
    windows.serialOk = false;
    const std::vector<std::vector<int>> cancels = {{-1}, {0, -1}, {0, 1, -1}, {0, 1, 0}, {0, 1, 2}, {0, 0}};
    for (const std::vector<int>& answers : cancels)
    {
        prompt.answers = answers;
        EXPECT_EQ(editor.Add(), nullptr);
    }
    EXPECT_EQ(FileText(), before);
    // The interfaces of timer.lua were offered; tcp got the script's address.
    EXPECT_EQ(prompt.entries.back().choices, Choices({"Cellule (cell.lua)", "Chrono Net (timer.lua)"}));
    EXPECT_EQ(windows.socketGiven, "tcp 10.1.1.1:7000");
}

TEST_F(DeviceEditorTest, AddingANetworkDeviceOrOneWithoutLine)
{
    Settings("<main/>");
    // timer.lua over UDP: no address given, the script's default port.
    prompt.answers = {0, 1, 1};
    ASSERT_TRUE(editor.Add());
    EXPECT_EQ(windows.socketGiven, "udp :10000");
    // Tools: one USB interface, added at once.
    prompt.answers = {2, 0};
    ASSERT_TRUE(editor.Add());
    // Every script with a class: the display without interfaces.
    prompt.answers = {4, 0};
    ASSERT_TRUE(editor.Add());
    // A network script whose interface is "none".
    prompt.answers = {3, 0};
    ASSERT_TRUE(editor.Add());
    // An interface of no kind known here adds nothing.
    prompt.answers = {3, 1};
    EXPECT_EQ(editor.Add(), nullptr);
    EXPECT_EQ(windows.serialShown, 0);

    const struct
    {
        const char* attributes;
    } expected[] = {{"type=udp interface=timer.lua hostname=10.0.0.9 port=7100"},
                    {"type=usb interface=stick.lua"},
                    {"interface=board.lua"},
                    {"interface=live.lua"}};
    for (int i = 0; i < 4; ++i)
    {
        wxXmlNode* device = Saved(i);
        ASSERT_TRUE(device) << i;
        wxString text;
        for (const wxXmlAttribute* a = device->GetAttributes(); a; a = a->GetNext())
            text << (text.empty() ? "" : " ") << a->GetName() << "=" << a->GetValue();
        EXPECT_EQ(text, expected[i].attributes) << i;
    }
    EXPECT_EQ(Saved(4), nullptr);
    // Nothing listed for a class no script has.
    scripts.Write("stick.lua", "function device.GetInformation() return {class='other'} end");
    prompt.answers = {2};
    EXPECT_EQ(editor.Add(), nullptr);
}

TEST_F(DeviceEditorTest, ModifyChangesTheLineAndKeepsWhatItDoesNotShow)
{
    Settings(kDevices);
    const int cell = RowOf("cell.lua");
    // An empty port is kept as typed: the script says so when it opens.
    windows.serialAnswer = {"", "19200", "5", "O", "9", "XON/XOFF"};
    EXPECT_TRUE(editor.Modify(cell));
    EXPECT_EQ(windows.speedsGiven, "9600, 19200 ,38400");
    EXPECT_EQ(windows.storedGiven, "COM3|9600|None");
    wxXmlNode* device = Saved(1);
    ASSERT_TRUE(device);
    const std::pair<const char*, const char*> kept[] = {{"port", ""},
                                                        {"baudrate", "19200"},
                                                        {"handshake", "XON/XOFF"},
                                                        {"bytesize", "7"},
                                                        {"parity", "E"},
                                                        {"stopbits", "2"},
                                                        {"mine", "x"},
                                                        {"pulse_polarity", "level"},
                                                        {"type", "serial"},
                                                        {"interface", "cell.lua"}};
    for (const auto& [name, value] : kept)
        EXPECT_EQ(device->GetAttribute(name, "?"), value) << name;
    EXPECT_EQ(advDeviceRows::Read(device, "redirection"), (advPassageRows{{1, -1}}));
    EXPECT_TRUE(FileText().find("<note/>") != std::string::npos);
    EXPECT_TRUE(FileText().find("<!-- kept -->") != std::string::npos);

    // A TCP device through the address dialog.
    EXPECT_TRUE(editor.Modify(RowOf("timer.lua")));
    EXPECT_EQ(windows.socketGiven, "tcp 10.0.0.2:7000");
    EXPECT_EQ(Saved(2)->GetAttribute("hostname"), "10.0.0.9");
    EXPECT_EQ(Saved(2)->GetAttribute("port"), "7100");
    EXPECT_EQ(Saved(2)->GetAttribute("activation"), "yes");

    // Cancelled, a group row, a UDP device of a script without that
    // interface: nothing changes.
    const std::string before = FileText();
    windows.serialOk = false;
    EXPECT_FALSE(editor.Modify(cell));
    EXPECT_FALSE(editor.Modify(0));
    EXPECT_FALSE(editor.Modify(99));
    EXPECT_EQ(FileText(), before);
}

TEST_F(DeviceEditorTest, ConfigureRunsTheScriptOrTheTimingEditor)
{
    Settings(kDevices);
    // The display script changes its element: kept and saved.
    EXPECT_TRUE(editor.Configure(RowOf("board.lua")));
    EXPECT_EQ(Saved(0)->GetAttribute("caption"), wxString::FromUTF8("Configuré"));
    EXPECT_EQ(Saved(0)->GetAttribute("activation"), "0");
    // A script without interfaces is configured by itself from "Modifier" too.
    editor.Load();
    scripts.Write("board.lua", "function device.GetInformation() return {class='display'} end\n"
                               "function device.OnConfiguration(node) node:ChangeAttribute('caption', 'Again') end");
    EXPECT_TRUE(editor.Modify(RowOf("board.lua")));
    EXPECT_EQ(Saved(0)->GetAttribute("caption"), "Again");
    EXPECT_EQ(windows.serialShown, 0);

    // A timing device opens the editor; what it changed is reported.
    editor.Load();
    const int cell = RowOf("cell.lua");
    EXPECT_FALSE(editor.Configure(cell));
    EXPECT_EQ(windows.timingShown, advDeviceList::NodeAt(editor.GetTable(), cell));
    windows.timingChange = true;
    EXPECT_TRUE(editor.Configure(cell));

    // A script whose information is no table falls into "Autre" and
    // configures nothing.
    const std::string unchanged = FileText();
    EXPECT_FALSE(editor.Configure(RowOf("odd.lua")));
    EXPECT_EQ(FileText(), unchanged);
    // A script that changes nothing saves nothing.
    Settings("<main><devices><device interface='quiet.lua'/></devices></main>");
    BlockSettingsFile();
    EXPECT_FALSE(editor.Configure(RowOf("quiet.lua")));
    EXPECT_EQ(SaveLines(), 0);
    EXPECT_TRUE(prompt.entries.empty());
}

TEST_F(DeviceEditorTest, ActivationIsToggledAndSavedAtOnce)
{
    Settings(kDevices);
    const sqlTable& table = editor.GetTable();
    const int board = RowOf("board.lua");
    // "0" shows inactive, "yes" active, as the container opens them.
    EXPECT_EQ(table.GetCellIntByName("Activation", board), 0);
    EXPECT_EQ(table.GetCellIntByName("Activation", RowOf("timer.lua")), 1);
    EXPECT_TRUE(editor.Toggle(board));
    EXPECT_FALSE(Saved(0)->HasAttribute("activation"));
    EXPECT_EQ(table.GetCellIntByName("Activation", board), 1);
    EXPECT_TRUE(editor.Toggle(board));
    EXPECT_EQ(Saved(0)->GetAttribute("activation"), "0");
    // A group row changes nothing.
    const std::string before = FileText();
    EXPECT_FALSE(editor.Toggle(0));
    EXPECT_EQ(FileText(), before);

    editor.EnableAll(false);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Saved(i)->GetAttribute("activation"), "0") << i;
    editor.EnableAll(true);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(Saved(i)->HasAttribute("activation")) << i;
    EXPECT_EQ(Saved(1)->GetAttribute("mine"), "x");
    EXPECT_EQ(Saved(0)->GetAttribute("caption"), "Grand");
    EXPECT_TRUE(prompt.entries.empty());

    // A file that cannot be written: a line and a box; the document and the
    // list keep the change.
    BlockSettingsFile();
    EXPECT_TRUE(editor.Toggle(board));
    EXPECT_EQ(SaveLines(), 1);
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_EQ(prompt.entries[0].caption, "Erreur");
    EXPECT_EQ(table.GetCellIntByName("Activation", board), 0);
    EXPECT_EQ(advDeviceList::NodeAt(table, board)->GetAttribute("activation"), "0");
    EXPECT_TRUE(wxDirExists(advXmlDocument::GetAppSettingsPath()));
}

TEST_F(DeviceEditorTest, DeleteAsksFirst)
{
    Settings(kDevices);
    const int cell = RowOf("cell.lua");
    prompt.answers = {wxNO};
    const std::string before = FileText();
    EXPECT_FALSE(editor.Delete(cell));
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_EQ(prompt.entries[0].text, wxString::FromUTF8("Supprimer le périphérique ... ?"));
    EXPECT_EQ(prompt.entries[0].caption, "Cellule (cell.lua)");
    EXPECT_TRUE(prompt.entries[0].style & wxNO_DEFAULT);
    EXPECT_EQ(FileText(), before);
    prompt.answers = {wxYES};
    EXPECT_TRUE(editor.Delete(cell));
    // The row no longer points at the element; a second delete does nothing.
    EXPECT_EQ(advDeviceList::NodeAt(editor.GetTable(), cell), nullptr);
    EXPECT_FALSE(editor.Delete(cell));
    EXPECT_EQ(Saved(1)->GetAttribute("interface"), "timer.lua");
    EXPECT_EQ(Saved(3), nullptr);
    EXPECT_FALSE(editor.Delete(0));
    EXPECT_EQ(prompt.entries.size(), 2u);
}

TEST_F(DeviceEditorTest, TheTimingEditorChangesTheElementOnlyWhenItSaves)
{
    const std::string dns = std::to_string(sqlChrono::GetDns());
    Settings("<main><devices><device interface='cell.lua' bib='1' mine='x'>"
             "<redirection input='1' output='-1'/><redirection input='-1' output='" +
             dns + "'/><duplication input='12' output='0'/><!-- c --></device></devices></main>");
    wxXmlNode* device = advDeviceList::NodeAt(editor.GetTable(), RowOf("cell.lua"));
    ASSERT_TRUE(device);
    const wxString document = advDeviceList::Snapshot(settings.GetRoot());
    const std::string file = FileText();

    advPassageList redirection(device, "redirection");
    advPassageList duplication(device, "duplication");
    EXPECT_EQ(redirection.GetRows(), (advPassageRows{{1, -1}, {-1, sqlChrono::GetDns()}}));
    // 12 stays 12.
    EXPECT_EQ(duplication.GetRows(), (advPassageRows{{12, 0}}));
    // "Ajouter" without both choices says so and changes nothing.
    for (const auto& [input, output] : {std::pair{3, -1}, {-1, 12}, {-1, -1}, {11, 0}, {0, 13}})
        EXPECT_FALSE(redirection.Add(input, output));
    ASSERT_EQ(prompt.entries.size(), 5u);
    EXPECT_EQ(prompt.entries[0].text, wxString::FromUTF8("Saisie non complète !"));
    EXPECT_EQ(prompt.entries[0].caption, "Erreur");
    EXPECT_EQ(redirection.GetRows().size(), 2u);
    // "Inter-3" to "Envoi DNF"; the first row goes.
    EXPECT_TRUE(redirection.Add(3, 12));
    EXPECT_TRUE(redirection.Remove(0));
    EXPECT_FALSE(redirection.Remove(2));
    EXPECT_TRUE(duplication.Remove(0));
    // Nothing reached the document or the file ("Fermer").
    EXPECT_EQ(advDeviceList::Snapshot(settings.GetRoot()), document);
    EXPECT_EQ(FileText(), file);

    // "Enregistrer": the lists and the bib flag, nothing else.
    prompt.entries.clear();
    ASSERT_TRUE(advDeviceTiming::Save(&settings, device, &redirection, &duplication, false));
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_EQ(prompt.entries[0].text, "Enregistrement OK ...");
    EXPECT_EQ(prompt.entries[0].caption, "Information");
    wxXmlNode* written = Saved(0);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->GetAttribute("bib"), "0");
    EXPECT_EQ(written->GetAttribute("mine"), "x");
    EXPECT_EQ(advDeviceRows::Read(written, "redirection"),
              (advPassageRows{{-1, sqlChrono::GetDns()}, {3, sqlChrono::GetDnf()}}));
    EXPECT_TRUE(advDeviceRows::Read(written, "duplication").empty());
    EXPECT_NE(FileText().find("<redirection input=\"3\" output=\"" + std::to_string(sqlChrono::GetDnf()) + "\"/>"),
              std::string::npos);
    EXPECT_NE(FileText().find("<!-- c -->"), std::string::npos);

    // A list not edited is not touched; a failed save keeps the edits and says so.
    BlockSettingsFile();
    prompt.entries.clear();
    EXPECT_FALSE(advDeviceTiming::Save(&settings, device, nullptr, nullptr, true));
    EXPECT_EQ(device->GetAttribute("bib"), "1");
    EXPECT_EQ(advDeviceRows::Read(device, "redirection").size(), 2u);
    EXPECT_EQ(SaveLines(), 1);
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_EQ(prompt.entries[0].caption, "Erreur");
}
