// The device configuration dialogs under a real window library (their
// commands are tested without windows in advDeviceEditorTest): one case per
// dialog over a settings file of a temporary data folder, the serial ports
// of the port table on ptys, and device scripts of each class; then the
// main road, a serial timing device declared and routed through the
// dialogs and opened from the saved settings on its pty. Questions are
// answered by RecordingPrompt, modal dialogs from inside their loop.
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <termios.h>

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/sstream.h>
#include <wx/timer.h>
#include <wx/toolbar.h>
#include <wx/xml/xml.h>

#include "advContext.h"
#include "advControlsEntry.h"
#include "advDevice.h"
#include "advDeviceConfig.h"
#include "advDialogDevice.h"
#include "advDialogDeviceChronoConfig.h"
#include "advDialogDeviceSerial.h"
#include "advDialogDeviceSocket.h"
#include "advGrid.h"
#include "advGridRenderer.h"
#include "advPanelDeviceRedirection.h"
#include "advSerialPorts.h"
#include "advXmlDocument.h"
#include "dialogTestSupport.h"
#include "luaAppConsole.h"
#include "luaAppTestSupport.h"
#include "luaDevice.h"
#include "luaLibraries.h"
#include "luaWnd.h"
#include "sqlChrono.h"
#include "sqlRankingStatus.h"
#include "sqlTable.h"
#include "testMessageLines.h"
#include "testPty.h"
#include "testSupport.h"
#include "testX11.h"

namespace
{
wxArrayString Strings(const std::vector<wxString>& texts)
{
    wxArrayString list;
    for (const wxString& text : texts)
        list.Add(text);
    return list;
}

// Device scripts of each class. The serial timing one opens its line from
// its element when it is opened and keeps what the port says; the display
// one configures itself (scripts are written in Windows-1252).
const struct
{
    const char* file;
    const char* information;
    const char* extra;
} kScripts[] = {
    {"cell.lua",
     "{class='chrono', name='Cellule', version='1.2', interface={{type='serial', baudrate='9600, 19200 ,38400'}}}",
     "said = {}\n"
     "function device.OnInit(p)\n"
     "  local parity = ({N = 0, O = 1, E = 2})[p.parity] or 0\n"
     "  port = serial.Open(nil, p.port, p.baudrate, p.bytesize, parity, p.stopbits, p.handshake)\n"
     "  wnd.Bind(app.GetParentFrame(), eventType.SERIAL, function(evt)\n"
     "    table.insert(said, event.GetString(evt)) end, serial.GetId(port))\n"
     "end"},
    {"timer.lua",
     "{class='chrono', name='Chrono Net', interface={{type='tcp', hostname='10.1.1.1', port=7000}, {type='udp'},"
     " {type='serial'}}}",
     ""},
    {"board.lua", "{class='display', name='Tableau'}",
     "function device.OnConfiguration(node) node:ChangeAttribute('caption', 'Configur\xE9') end"},
    {"odd.lua", "'no table'", ""},
};

class DeviceDialogsTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        sqlRankingStatus::Load();
        advTools::SetDataPath(folder.path);
        app.settings = &settings;
        advDevice::SetScriptFolder(scripts.path + "/");
        for (const auto& s : kScripts)
            scripts.Write(s.file, std::string("function device.GetInformation() return ") + s.information +
                                      " end\n" + s.extra + "\n");
        // The port table: COM3 and COM4 on ptys, none of the machine's.
        ASSERT_TRUE(com3.IsOk() && com4.IsOk());
        advSerialPorts::SetSystemFolders(noTty.path, "/dev");
        advSerialPorts::SetPath(3, com3.path);
        advSerialPorts::SetPath(4, com4.path);
    }
    void TearDown() override
    {
        m_answerTimer.reset();
        advSerialPorts::ClearPaths();
        advSerialPorts::SetSystemFolders("/sys/class/tty", "/dev");
        advDevice::SetScriptFolder(wxString());
        advTools::SetDataPath(wxString());
        // The statuses were not there before the case: the grid cases after
        // it show empty times as such.
        sqlRankingStatus::Reset();
        DialogTest::TearDown();
    }

    // The settings file holds the text and the application's document is
    // read from it, as at start-up.
    void Settings(const std::string& text)
    {
        folder.Write(wxFileName(advXmlDocument::GetAppSettingsPath()).GetFullName(), text);
        settings = advXmlDocument();
        ASSERT_TRUE(settings.LoadAsAppSettings());
    }
    static std::string FileText() { return FileBytes(advXmlDocument::GetAppSettingsPath().utf8_string()); }
    // The document in memory, as it would be written.
    std::string DocumentText() const
    {
        wxStringOutputStream out;
        settings.Save(out, -1);
        return out.GetString().utf8_string();
    }
    // The settings file read again.
    static wxXmlNode* SavedDevice(advXmlDocument& saved, int index)
    {
        saved = advXmlDocument();
        EXPECT_TRUE(saved.LoadAsAppSettings());
        wxXmlNode* node = advDeviceList::FirstDevice(advDeviceList::DevicesNode(&saved));
        while (node && index-- > 0)
            node = advDeviceList::NextDevice(node);
        return node;
    }

    // Answers the next modal dialog of the class once its loop turns: the
    // function works in it and gives the code that ends it. A timer looks
    // for the dialog while the loops run (20 s at most); the case's end
    // stops it.
    template <class T>
    void AnswerNext(std::function<int(T&)> answer)
    {
        m_answerTimer = std::make_unique<wxTimer>();
        wxTimer* timer = m_answerTimer.get();
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        timer->Bind(wxEVT_TIMER, [timer, answer, limit](wxTimerEvent&) {
            T* found = nullptr;
            for (wxWindow* window : wxTopLevelWindows)
                if (auto* dialog = dynamic_cast<T*>(window); dialog && dialog->IsModal())
                    found = dialog;
            if (!found && std::chrono::steady_clock::now() < limit)
                return;
            timer->Stop();
            if (!found)
            {
                ADD_FAILURE() << "no modal dialog to answer";
                return;
            }
            found->EndModal(answer(*found));
        });
        timer->Start(5);
    }

    // The row of the device list showing the interface (first match).
    static int RowOf(advDialogDevice& dialog, const wxString& interface)
    {
        const sqlTable& table = *dialog.GetDeviceTable();
        for (int r = 0; r < table.GetNbRows(); ++r)
            if (advDeviceList::NodeAt(table, r) && table.GetCellByName("Interface", r) == interface)
                return r;
        return -1;
    }
    static void Click(advGrid& grid, int row, const wxString& column, wxEventType type = wxEVT_GRID_CELL_LEFT_CLICK)
    {
        wxGridEvent event(grid.GetId(), type, &grid, row, grid.GetColIndex(column));
        grid.GetEventHandler()->ProcessEvent(event);
    }

    MessageLines sink;
    TestAppServices app{&sink};
    RecordingPrompt prompt;
    advXmlDocument settings;
    TempFolder scripts;
    TempFolder noTty;
    TestPty com3;
    TestPty com4;

private:
    std::unique_ptr<wxTimer> m_answerTimer;
};

const char kChrono[] = "<main><option trace='0'/><devices><!-- the finish -->"
                       "<device type='serial' interface='cell.lua' port='COM3' baudrate='9600' bytesize='7'"
                       " parity='E' stopbits='2' handshake='None' bib='1' mine='x' pulse_polarity='level'>"
                       "<redirection input='1' output='-1'/><redirection input='-1' output='-3'/>"
                       "<duplication input='12' output='0'/><note keep='1'/></device>"
                       "</devices></main>";

wxArrayString Rows(advPanelDeviceRedirection& panel)
{
    wxArrayString rows;
    advGrid* grid = panel.GetGrid();
    for (int r = 0; r < grid->GetNumberRows(); ++r)
        rows.Add(grid->GetCellValue(r, 0) + L" \u2192 " + grid->GetCellValue(r, 1));
    return rows;
}

// Picks the item of a list as the user does.
void Choose(wxComboBox* list, const wxString& item)
{
    ASSERT_TRUE(list);
    const int index = list->FindString(item, true);
    ASSERT_NE(index, wxNOT_FOUND) << item;
    list->SetSelection(index);
}

// Whether the screen shows the window painted: the X server's own image of
// the screen, cut to the window, holds more than a few colours.
bool Painted(wxWindow& window)
{
    window.Show();
    window.Raise();
    const auto painted = [&] {
        if (!window.IsShownOnScreen())
            return false;
        const wxImage image = ScreenPicture(window.GetScreenRect());
        if (!image.IsOk())
            return false;
        std::set<unsigned long> colours;
        for (int y = 0; y < image.GetHeight(); y += 3)
            for (int x = 0; x < image.GetWidth(); x += 3)
                colours.insert((image.GetRed(x, y) << 16) | (image.GetGreen(x, y) << 8) | image.GetBlue(x, y));
        return colours.size() > 16;
    };
    const bool shown = PumpUntil(painted, 30);
    // A modal dialog stays shown for its answer.
    if (auto* dialog = dynamic_cast<wxDialog*>(&window); !dialog || !dialog->IsModal())
        window.Hide();
    return shown;
}
} // namespace

TEST_F(DeviceDialogsTest, TheSerialDialogListsThePortsAndTheScriptSpeeds)
{
    advDialogDeviceSerial dialog(advContext().SetParent(frame).SetLabel("Port"));
    EXPECT_EQ(dialog.GetTitle(), "Port");
    ASSERT_TRUE(dialog.GetPortField());
    EXPECT_EQ(dialog.GetPortField()->GetStrings(), Strings({"COM3", "COM4"}));
    // Without any call: the first port and the first items.
    const advSerialLine first = dialog.GetLine();
    EXPECT_EQ(first.port, "COM3");
    EXPECT_EQ(first.baudrate, "1200");
    EXPECT_EQ(dialog.GetBaudrateField()->GetCount(), 13u);
    EXPECT_EQ(first.bytesize, "8");
    EXPECT_EQ(first.stopbits, "1");
    EXPECT_EQ(first.parity, "N");
    EXPECT_EQ(first.handshake, "None");

    dialog.SetBaudrateChoices("9600, 19200 ,38400");
    EXPECT_EQ(dialog.GetBaudrateField()->GetStrings(), Strings({"9600", "19200", "38400"}));
    EXPECT_EQ(dialog.GetBaudrate(), "9600");
    // An empty text leaves the list empty; the field takes what is typed.
    dialog.SetBaudrateChoices("");
    EXPECT_EQ(dialog.GetBaudrateField()->GetCount(), 0u);
    dialog.SetBaudrate("4800");
    EXPECT_EQ(dialog.GetBaudrate(), "4800");
    dialog.SetHandshake("RTS/CTS");
    EXPECT_EQ(dialog.GetHandshake(), "RTS/CTS");
    EXPECT_EQ(dialog.GetHandshakeField()->GetSelection(), 1);
    dialog.SetHandshake("DTR");
    EXPECT_EQ(dialog.GetHandshake(), "DTR");
    dialog.SetPort("");
    EXPECT_EQ(dialog.GetPort(), "");
    EXPECT_TRUE(Painted(dialog));

    EXPECT_EQ(RunModal(dialog, [&] { Post(dialog, wxID_CANCEL); }), wxID_CANCEL);
    EXPECT_EQ(RunModal(dialog, [&] { PressKey(dialog, WXK_ESCAPE); }), wxID_CANCEL);
    EXPECT_EQ(RunModal(dialog, [&] { Post(dialog, wxID_OK); }), wxID_OK);

    // A machine without ports: an empty list, nothing preselected.
    advSerialPorts::ClearPaths();
    advDialogDeviceSerial bare(advContext().SetParent(frame));
    EXPECT_EQ(bare.GetPortField()->GetCount(), 0u);
    EXPECT_EQ(bare.GetPort(), "");
}

TEST_F(DeviceDialogsTest, TheTimingEditorEditsACopyUntilEnregistrer)
{
    Settings(kChrono);
    const std::string file = FileText();
    const std::string document = DocumentText();
    advDialogDeviceChronoConfig dialog(advContext().SetParent(frame), advDialogDevice::GetFirstDeviceNode());
    EXPECT_EQ(dialog.GetTitle(), wxString::FromUTF8("Configuration Chronomètre : Entrée - Sortie"));
    ASSERT_TRUE(dialog.GetRedirectionPanel() && dialog.GetDuplicationPanel() && dialog.GetBibBox());
    advPanelDeviceRedirection& redirection = *dialog.GetRedirectionPanel();
    advPanelDeviceRedirection& duplication = *dialog.GetDuplicationPanel();
    EXPECT_EQ(Rows(redirection),
              Strings({wxString::FromUTF8("Inter-1 → Arrivée"), wxString::FromUTF8("Arrivée → Envoi DNS")}));
    // A number outside the lists shows as it stands.
    EXPECT_EQ(Rows(duplication), Strings({wxString::FromUTF8("Inter-12 → Départ")}));
    EXPECT_TRUE(dialog.GetBibBox()->GetValue());
    EXPECT_EQ(redirection.GetInputList()->GetCount(), 11u);
    EXPECT_EQ(redirection.GetOutputList()->GetCount(), 13u);
    EXPECT_EQ(redirection.GetInputList()->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(redirection.GetOutputList()->GetSelection(), wxNOT_FOUND);
    EXPECT_TRUE(Painted(dialog));

    // "Ajouter" needs both choices.
    Choose(redirection.GetInputList(), "Inter-3");
    Command(redirection, wxID_ADD);
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_EQ(prompt.entries[0].text, wxString::FromUTF8("Saisie non complète !"));
    EXPECT_EQ(Rows(redirection).size(), 2u);
    // "Supprimer" only with a selected row.
    EXPECT_FALSE(redirection.GetToolBar()->GetToolEnabled(wxID_REMOVE));
    duplication.GetGrid()->SelectRow(0);
    duplication.UpdateToolBar();
    EXPECT_TRUE(duplication.GetToolBar()->GetToolEnabled(wxID_REMOVE));

    // Edits, then "Fermer": neither the file nor the document took them.
    EXPECT_EQ(RunModal(dialog,
                       [&] {
                           Choose(redirection.GetOutputList(), "Envoi DNF");
                           Command(redirection, wxID_ADD);
                           Command(duplication, wxID_REMOVE);
                           dialog.GetBibBox()->SetValue(false);
                           Post(dialog, wxID_CANCEL);
                       }),
              wxID_CANCEL);
    EXPECT_EQ(Rows(redirection).back(), wxString::FromUTF8("Inter-3 → Envoi DNF"));
    EXPECT_TRUE(Rows(duplication).empty());
    EXPECT_EQ(FileText(), file);
    EXPECT_EQ(DocumentText(), document);

    // "Enregistrer" writes the lists and the bib flag and nothing else; the
    // dialog stays open.
    prompt.entries.clear();
    EXPECT_EQ(RunModal(dialog,
                       [&] {
                           Command(dialog, wxID_SAVE);
                           EXPECT_TRUE(dialog.IsModal());
                           Post(dialog, wxID_CANCEL);
                       }),
              wxID_CANCEL);
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_EQ(prompt.entries[0].text, "Enregistrement OK ...");
    const std::string dns = std::to_string(sqlChrono::GetDns());
    const std::string dnf = std::to_string(sqlChrono::GetDnf());
    EXPECT_EQ(FileText(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<main>\n"
                          "  <option trace=\"0\"/>\n"
                          "  <devices>\n"
                          "    <!-- the finish -->\n"
                          "    <device type=\"serial\" interface=\"cell.lua\" port=\"COM3\" baudrate=\"9600\""
                          " bytesize=\"7\" parity=\"E\" stopbits=\"2\" handshake=\"None\" mine=\"x\""
                          " pulse_polarity=\"level\" bib=\"0\">\n"
                          "      <note keep=\"1\"/>\n"
                          "      <redirection input=\"1\" output=\"-1\"/>\n"
                          "      <redirection input=\"-1\" output=\"" +
                              dns +
                              "\"/>\n"
                              "      <redirection input=\"3\" output=\"" +
                              dnf +
                              "\"/>\n"
                              "    </device>\n"
                              "  </devices>\n"
                              "</main>\n");
}

const char kDevices[] = "<main><devices>"
                        "<device interface='board.lua' type='udp' caption='Grand' activation='0'/>"
                        "<device type='serial' interface='cell.lua' port='COM3' baudrate='9600' bytesize='7'"
                        " parity='E' stopbits='2' handshake='None' mine='x'/>"
                        "<device interface='timer.lua' type='tcp' hostname='10.0.0.2' port='7000' activation='yes'/>"
                        "<device interface='odd.lua'/>"
                        "</devices></main>";

TEST_F(DeviceDialogsTest, TheDeviceListShowsItsGroupsAndRunsItsCommands)
{
    // Configuration scripts run in hosts owned by the docking frame.
    static wxObject* owner = nullptr;
    advDevice::HostMakerHook::Scope hostMaker([](wxObject* o) -> luaAppConsole* {
        if (o)
            owner = o;
        return new luaAppConsole(-1, 10, true);
    });
    auto* host = new HostFrame;
    Settings(kDevices);
    {
        advDialogDevice dialog(advContext().SetParent(host));
        EXPECT_EQ(dialog.GetTitle(), wxString::FromUTF8("Configuration des Périphériques"));
        advGrid& grid = *dialog.GetGrid();
        ASSERT_EQ(grid.GetNumberCols(), 9);
        // chrono group, Cellule, Chrono Net, display group, Tableau, Autre group, odd.
        ASSERT_EQ(grid.GetNumberRows(), 7);
        const sqlTable& table = *dialog.GetDeviceTable();
        EXPECT_EQ(table.GetCellByName("Name", 1), "Cellule");
        EXPECT_EQ(table.GetCellByName("Interface", 6), "odd.lua");
        for (const int group : {0, 3, 5})
        {
            int rows = 0, cols = 0;
            grid.GetCellSize(group, 0, &rows, &cols);
            EXPECT_EQ(cols, 9) << group;
        }
        // What the cells show.
        advGridCellContext* c = SendCellContext(&grid, 0, 0, nullptr, false);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->text, wxString::FromUTF8("Chronomètre et Appareil de mesure"));
        EXPECT_EQ(c->bkColorStart, wxColour(241, 129, 3));
        EXPECT_EQ(c->bitmaps.GetCount(), 2);
        c = SendCellContext(&grid, 5, 0, nullptr, false);
        EXPECT_EQ(c->text, "Autre");
        EXPECT_EQ(c->bitmaps.GetCount(), 1);
        c = SendCellContext(&grid, 4, grid.GetColIndex("Activation"), nullptr, false);
        EXPECT_TRUE(c->text.empty());
        EXPECT_EQ(c->bitmaps.GetCount(), 1);
        c = SendCellContext(&grid, 1, grid.GetColIndex("Information"), nullptr, false);
        EXPECT_EQ(c->text, "COM3:9600");
        EXPECT_TRUE(Painted(dialog));

        // The device tools act with exactly one device row selected.
        wxToolBar& tools = *dialog.GetToolBar();
        const auto enabled = [&] {
            dialog.UpdateToolBar();
            return tools.GetToolEnabled(wxID_REMOVE) && tools.GetToolEnabled(wxID_REPLACE) &&
                   tools.GetToolEnabled(wxID_PROPERTIES);
        };
        EXPECT_FALSE(enabled());
        grid.SelectRow(1);
        EXPECT_TRUE(enabled());
        grid.SelectRow(2, true);
        EXPECT_FALSE(enabled());
        grid.SelectRow(0);
        EXPECT_FALSE(enabled());

        // A click on a device's state switches it and saves at once.
        advXmlDocument saved;
        const int board = RowOf(dialog, "board.lua");
        Click(grid, board, "Activation");
        EXPECT_FALSE(SavedDevice(saved, 0)->HasAttribute("activation"));
        EXPECT_EQ(table.GetCellIntByName("Activation", board), 1);
        Command(dialog, wxID_NOTOALL);
        EXPECT_EQ(SavedDevice(saved, 2)->GetAttribute("activation"), "0");
        Command(dialog, wxID_YESTOALL);
        EXPECT_FALSE(SavedDevice(saved, 2)->HasAttribute("activation"));

        // "Configurer" on the display: its script changes its element, in a
        // host of the frame; the list shows it.
        grid.SelectRow(RowOf(dialog, "board.lua"));
        Command(dialog, wxID_PROPERTIES);
        EXPECT_EQ(SavedDevice(saved, 0)->GetAttribute("caption"), wxString::FromUTF8("Configuré"));
        EXPECT_EQ(owner, host);
        EXPECT_EQ(table.GetCellByName("Information", RowOf(dialog, "board.lua")), wxString::FromUTF8("Configuré"));

        // The interface button of the TCP device opens the address dialog.
        AnswerNext<advDialogDeviceSocket>([](advDialogDeviceSocket& socket) {
            EXPECT_EQ(socket.GetIp(), "10.0.0.2");
            socket.SetPort(7100);
            return wxID_OK;
        });
        Click(grid, RowOf(dialog, "timer.lua"), "BtnInterface");
        ASSERT_TRUE(PumpUntil([&] { return SavedDevice(saved, 2)->GetAttribute("port") == "7100"; }, 10));

        // The configuration button of a timing device opens its editor.
        bool answered = false;
        AnswerNext<advDialogDeviceChronoConfig>([&answered](advDialogDeviceChronoConfig& chrono) {
            EXPECT_TRUE(Rows(*chrono.GetRedirectionPanel()).empty());
            answered = true;
            return wxID_CANCEL;
        });
        Click(grid, RowOf(dialog, "cell.lua"), "BtnConfig");
        EXPECT_TRUE(PumpUntil([&answered] { return answered; }, 20));

        // "Ajouter": class, script, then the serial dialog with the script's speeds.
        prompt.answers = {0, 0};
        AnswerNext<advDialogDeviceSerial>([](advDialogDeviceSerial& serial) {
            EXPECT_EQ(serial.GetTitle(), wxString::FromUTF8("Périphérique : Configuration du Port Série "));
            EXPECT_EQ(serial.GetBaudrateField()->GetCount(), 3u);
            serial.SetPort("COM4");
            return wxID_OK;
        });
        Command(dialog, wxID_ADD);
        wxXmlNode* added = SavedDevice(saved, 4);
        ASSERT_TRUE(added);
        EXPECT_EQ(added->GetAttribute("port"), "COM4");
        EXPECT_EQ(added->GetAttribute("baudrate"), "9600");
        // Its row is selected.
        ASSERT_EQ(grid.GetNumberRows(), 8);
        const int row = dialog.GetSelectedDeviceRow();
        ASSERT_GE(row, 0);
        EXPECT_EQ(advDeviceList::NodeAt(table, row)->GetAttribute("port"), "COM4");

        // "Supprimer" asks first.
        prompt.entries.clear();
        prompt.answers = {wxYES};
        Command(dialog, wxID_REMOVE);
        ASSERT_EQ(prompt.entries.size(), 1u);
        EXPECT_EQ(prompt.entries[0].text, wxString::FromUTF8("Supprimer le périphérique ... ?"));
        EXPECT_EQ(SavedDevice(saved, 4), nullptr);
        EXPECT_EQ(grid.GetNumberRows(), 7);
        EXPECT_EQ(grid.GetSelectedRowCount(), 0);
    }
    host->Destroy();
}

// The operator declares the serial finish device and routes its input 1 to
// the finish; the devices opened from the saved settings take the line on
// its pty and the route. An empty port typed is kept and said at the open.
TEST_F(DeviceDialogsTest, ADeclaredSerialDeviceOpensOnItsPtyWithItsRoute)
{
    constexpr luaLibrary kLibraries[] = {luaLibrary::Window, luaLibrary::Event, luaLibrary::WindowParts,
                                         luaLibrary::Device, luaLibrary::Serial};
    luaLibraries::Opener openers[std::size(kLibraries)] = {};
    for (size_t i = 0; i < std::size(kLibraries); ++i)
        openers[i] = luaLibraries::Get(kLibraries[i]);
    advDevice::HostMakerHook::Scope noMaker(nullptr);
    luaWnd::Install();
    luaDevice::Install();
    auto* host = new HostFrame;
    advApp::GetApp()->AddFrame(host);
    Settings("<main/>");
    {
        advDialogDevice dialog(advContext().SetParent(host));
        prompt.answers = {0, 0};
        AnswerNext<advDialogDeviceSerial>([](advDialogDeviceSerial& serial) {
            serial.SetBaudrate("19200");
            return wxID_OK;
        });
        Command(dialog, wxID_ADD);
        ASSERT_EQ(dialog.GetSelectedDeviceRow(), 1);
        AnswerNext<advDialogDeviceChronoConfig>([](advDialogDeviceChronoConfig& chrono) {
            advPanelDeviceRedirection& redirection = *chrono.GetRedirectionPanel();
            Choose(redirection.GetInputList(), "Inter-1");
            Choose(redirection.GetOutputList(), wxString::FromUTF8("Arrivée"));
            Command(redirection, wxID_ADD);
            EXPECT_TRUE(chrono.SaveConfiguration());
            return wxID_CANCEL;
        });
        Command(dialog, wxID_PROPERTIES);
    }

    // The devices of the saved file opened again, as a timing window does
    // once the dialog is closed.
    advDeviceContainer& devices = host->GetNotificationServer()->GetDevices();
    const auto open = [&](advXmlDocument& saved) {
        devices.DeleteAll();
        saved = advXmlDocument();
        EXPECT_TRUE(saved.LoadAsAppSettings());
        devices.OpenDevicesFromXml(host, &saved);
        return devices.GetCount() == 1 ? devices.GetDevice(0) : nullptr;
    };
    // What the port said first to the device's script.
    const auto said = [](advDevice* device) {
        luaAppConsole* script = device->GetLuaHost();
        return script->DoString("first = said[1] or ''") ? script->GetGlobalString("first", "") : wxString("error");
    };
    advXmlDocument saved;
    advDevice* device = open(saved);
    ASSERT_TRUE(device && device->GetLuaHost());
    ASSERT_TRUE(PumpUntil([&] { return !said(device).empty(); }, 10));
    EXPECT_EQ(said(device), "SERIAL COM3 19200 OK ...");
    const termios line = com3.Settings();
    EXPECT_EQ(cfgetispeed(&line), static_cast<speed_t>(B19200));
    ASSERT_EQ(device->GetRedirectionTable().GetNbRows(), 1);
    EXPECT_EQ(device->GetRedirectionTable().GetCellInt(0, 0), 1);
    EXPECT_EQ(device->GetRedirectionTable().GetCellInt(1, 0), -1);
    EXPECT_FALSE(device->GetBib());

    // The port emptied through "Modifier": stored as typed, said at the open.
    Settings(FileText());
    {
        advDialogDevice dialog(advContext().SetParent(host));
        AnswerNext<advDialogDeviceSerial>([](advDialogDeviceSerial& serial) {
            serial.SetPort("");
            return wxID_OK;
        });
        dialog.GetGrid()->SelectRow(1);
        Command(dialog, wxID_REPLACE);
    }
    device = open(saved);
    ASSERT_TRUE(device && device->GetLuaHost());
    ASSERT_TRUE(PumpUntil([&] { return !said(device).empty(); }, 10));
    EXPECT_TRUE(said(device).Contains("Unable to open port COM0")) << said(device);

    devices.DeleteAll();
    advApp::GetApp()->RemoveFrame(host);
    host->Destroy();
    PumpUntil([] { return !wxTheApp->HasPendingEvents(); }, 5);
    for (size_t i = 0; i < std::size(kLibraries); ++i)
        luaLibraries::Set(kLibraries[i], openers[i]);
}
