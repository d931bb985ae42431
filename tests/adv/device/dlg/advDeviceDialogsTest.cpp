// The device configuration dialogs under a real window library, over a
// settings file of a temporary data folder and device scripts of each
// class: the serial settings with the ports of the port table, the
// redirection and duplication editor that edits a copy until "Enregistrer",
// and the device list grouped by class with its commands, each change saved
// at once and only what the dialog edits written. Questions are answered by
// RecordingPrompt, modal dialogs from inside their loop.
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/sstream.h>
#include <wx/timer.h>
#include <wx/toolbar.h>
#include <wx/xml/xml.h>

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

// Device scripts of each class. The chrono ones talk over a serial line or
// a network; the display one configures itself; the tool needs no line.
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
     // Scripts are written in Windows-1252.
     "function device.OnConfiguration(node) node:ChangeAttribute('caption', 'Configur\xE9') end"},
    {"stick.lua", "{class='tools', name='Clé', interface={{type='usb'}}}", ""},
    {"live.lua", "{class='network', name='Live', interface={{type='none'}}}", ""},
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
        // The port table: COM3 and COM4, none of the machine's.
        advSerialPorts::SetSystemFolders(noTty.path, "/dev");
        advSerialPorts::SetPath(3, "/dev/null");
        advSerialPorts::SetPath(4, "/dev/zero");
    }
    void TearDown() override
    {
        m_answerTimer.reset();
        advSerialPorts::ClearPaths();
        advSerialPorts::SetSystemFolders("/sys/class/tty", "/dev");
        advDevice::SetScriptFolder(wxString());
        advTools::SetDataPath(wxString());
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
    // The settings file put out of reach: a folder stands where it goes.
    void BlockSettingsFile()
    {
        const wxString path = advXmlDocument::GetAppSettingsPath();
        wxRemoveFile(path);
        ASSERT_TRUE(wxFileName::Mkdir(path));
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

    // The error lines of failed settings writes.
    int SaveLines() const
    {
        int count = 0;
        for (const auto& [text, type] : sink.lines)
            count += type == advMESSAGE_ERROR && text.StartsWith("advAtomicFile::Write");
        return count;
    }

    MessageLines sink;
    TestAppServices app{&sink};
    RecordingPrompt prompt;
    advXmlDocument settings;
    TempFolder scripts;
    TempFolder noTty;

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

// Takes what the screen shows of the window into a picture, as a user sees
// it (the X server's own image of the screen, cut to the window), kept beside
// the build for a look by eye. False when the window never showed more than
// a few colours.
bool Picture(wxWindow& window, const wxString& name)
{
    window.Show();
    window.Raise();
    TempFolder shots;
    const std::string screen = shots.Native("screen.png");
    wxImage image;
    const auto painted = [&] {
        if (!window.IsShownOnScreen())
            return false;
        RunCommand("xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > '" + screen + "'");
        wxImage whole;
        if (!whole.LoadFile(wxString::FromUTF8(screen), wxBITMAP_TYPE_PNG))
            return false;
        const wxRect rect = window.GetScreenRect().Intersect(wxRect(0, 0, whole.GetWidth(), whole.GetHeight()));
        if (rect.IsEmpty())
            return false;
        image = whole.GetSubImage(rect);
        std::set<unsigned long> colours;
        for (int y = 0; y < image.GetHeight(); y += 3)
            for (int x = 0; x < image.GetWidth(); x += 3)
                colours.insert((image.GetRed(x, y) << 16) | (image.GetGreen(x, y) << 8) | image.GetBlue(x, y));
        return colours.size() > 16;
    };
    const bool shown = PumpUntil(painted, 10);
    if (shown && wxDirExists("../build"))
        image.SaveFile("../build/" + name + ".png", wxBITMAP_TYPE_PNG);
    // A modal dialog stays shown for its answer.
    if (auto* dialog = dynamic_cast<wxDialog*>(&window); !dialog || !dialog->IsModal())
        window.Hide();
    return shown;
}
} // namespace

// ================================================================= serial

TEST_F(DeviceDialogsTest, SerialDialogListsThePortsAndTheScriptSpeeds)
{
    advDialogDeviceSerial dialog(advContext().SetParent(frame).SetLabel("Port"));
    EXPECT_EQ(dialog.GetTitle(), "Port");
    ASSERT_TRUE(dialog.GetPortField());
    EXPECT_EQ(dialog.GetPortField()->GetStrings(), Strings({"COM3", "COM4"}));
    // Without any call: the first port and the first items.
    EXPECT_EQ(dialog.GetPort(), "COM3");
    EXPECT_EQ(dialog.GetBaudrate(), "1200");
    EXPECT_EQ(dialog.GetBaudrateField()->GetCount(), 13u);
    EXPECT_EQ(dialog.GetByteSize(), "8");
    EXPECT_EQ(dialog.GetStopBits(), "1");
    EXPECT_EQ(dialog.GetParity(), "N");
    EXPECT_EQ(dialog.GetHandshake(), "None");

    dialog.SetBaudrateChoices("9600, 19200 ,38400");
    EXPECT_EQ(dialog.GetBaudrateField()->GetStrings(),
              Strings({"9600", "19200", "38400"}));
    EXPECT_EQ(dialog.GetBaudrate(), "9600");
    // An empty text leaves the list empty; the field takes what is typed.
    dialog.SetBaudrateChoices("");
    EXPECT_EQ(dialog.GetBaudrateField()->GetCount(), 0u);
    dialog.SetBaudrate("4800");
    EXPECT_EQ(dialog.GetBaudrate(), "4800");
    dialog.SetHandshake("RTS/CTS");
    EXPECT_EQ(dialog.GetHandshake(), "RTS/CTS");
    EXPECT_EQ(dialog.GetHandshakeField()->FindString("RTS/CTS", true), 1);
    dialog.SetHandshake("DTR");
    EXPECT_EQ(dialog.GetHandshake(), "DTR");
    dialog.SetPort("");
    EXPECT_EQ(dialog.GetPort(), "");

    EXPECT_EQ(RunModal(dialog, [&] { Post(dialog, wxID_CANCEL); }), wxID_CANCEL);
    EXPECT_EQ(RunModal(dialog, [&] { PressKey(dialog, WXK_ESCAPE); }), wxID_CANCEL);
    EXPECT_EQ(RunModal(dialog, [&] { Post(dialog, wxID_OK); }), wxID_OK);

    // A machine without ports: an empty list, nothing preselected.
    advSerialPorts::ClearPaths();
    advDialogDeviceSerial bare(advContext().SetParent(frame));
    EXPECT_EQ(bare.GetPortField()->GetCount(), 0u);
    EXPECT_EQ(bare.GetPort(), "");
}

// ============================================================ redirection

TEST_F(DeviceDialogsTest, TheEditorShowsTheRowsAsLabels)
{
    Settings(kChrono);
    wxXmlNode* device = advDialogDevice::GetFirstDeviceNode();
    ASSERT_TRUE(device);
    advDialogDeviceChronoConfig dialog(advContext().SetParent(frame), device);
    EXPECT_EQ(dialog.GetTitle(), wxString::FromUTF8("Configuration Chronomètre : Entrée - Sortie"));
    ASSERT_TRUE(dialog.GetRedirectionPanel() && dialog.GetDuplicationPanel() && dialog.GetBibBox());
    EXPECT_EQ(Rows(*dialog.GetRedirectionPanel()),
              Strings({wxString::FromUTF8("Inter-1 → Arrivée"),
                                                  wxString::FromUTF8("Arrivée → Envoi DNS")}));
    // A number outside the lists shows as it stands.
    EXPECT_EQ(Rows(*dialog.GetDuplicationPanel()),
              Strings({wxString::FromUTF8("Inter-12 → Départ")}));
    EXPECT_TRUE(dialog.GetBibBox()->GetValue());
    advPanelDeviceRedirection& panel = *dialog.GetRedirectionPanel();
    EXPECT_EQ(panel.GetInputList()->GetCount(), 11u);
    EXPECT_EQ(panel.GetOutputList()->GetCount(), 13u);
    EXPECT_EQ(panel.GetInputList()->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(panel.GetOutputList()->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(advPanelDeviceRedirection::GetPassageLabel(sqlChrono::GetDnf()), "Envoi DNF");
    EXPECT_EQ(advPanelDeviceRedirection::GetPassageNumber("Inter-7"), 7);

    // "Ajouter" needs both choices.
    Choose(panel.GetInputList(), "Inter-3");
    Command(panel, wxID_ADD);
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_EQ(prompt.entries[0].text, wxString::FromUTF8("Saisie non complète !"));
    EXPECT_EQ(prompt.entries[0].caption, "Erreur");
    EXPECT_EQ(Rows(panel).size(), 2u);

    // "Supprimer" only with a selected row.
    EXPECT_FALSE(panel.GetToolBar()->GetToolEnabled(wxID_REMOVE));
    panel.GetGrid()->SelectRow(0);
    panel.UpdateToolBar();
    EXPECT_TRUE(panel.GetToolBar()->GetToolEnabled(wxID_REMOVE));
}

TEST_F(DeviceDialogsTest, FermerLeavesTheSettingsAsTheyWere)
{
    Settings(kChrono);
    const std::string file = FileText();
    const std::string document = DocumentText();
    advDialogDeviceChronoConfig dialog(advContext().SetParent(frame), advDialogDevice::GetFirstDeviceNode());
    advPanelDeviceRedirection& redirection = *dialog.GetRedirectionPanel();
    EXPECT_EQ(RunModal(dialog,
                       [&] {
                           Choose(redirection.GetInputList(), "Inter-3");
                           Choose(redirection.GetOutputList(), "Envoi DNF");
                           Command(redirection, wxID_ADD);
                           redirection.GetGrid()->SelectRow(0);
                           Command(redirection, wxID_REMOVE);
                           dialog.GetBibBox()->SetValue(false);
                           Post(dialog, wxID_CANCEL);
                       }),
              wxID_CANCEL);
    EXPECT_EQ(Rows(redirection).size(), 2u);
    // Neither the file nor the document in memory took the edits.
    EXPECT_EQ(FileText(), file);
    EXPECT_EQ(DocumentText(), document);
    EXPECT_TRUE(prompt.entries.empty());
}

TEST_F(DeviceDialogsTest, EnregistrerWritesOnlyTheListsAndTheBibFlag)
{
    Settings(kChrono);
    const int32_t dnf = sqlChrono::GetDnf();
    advDialogDeviceChronoConfig dialog(advContext().SetParent(frame), advDialogDevice::GetFirstDeviceNode());
    advPanelDeviceRedirection& redirection = *dialog.GetRedirectionPanel();
    Choose(redirection.GetInputList(), "Inter-3");
    Choose(redirection.GetOutputList(), "Envoi DNF");
    Command(redirection, wxID_ADD);
    EXPECT_EQ(Rows(redirection).back(), wxString::FromUTF8("Inter-3 → Envoi DNF"));
    dialog.GetBibBox()->SetValue(false);
    EXPECT_EQ(RunModal(dialog,
                       [&] {
                           Command(dialog, wxID_SAVE);
                           // The dialog stays open.
                           EXPECT_TRUE(dialog.IsModal());
                           Post(dialog, wxID_CANCEL);
                       }),
              wxID_CANCEL);
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_EQ(prompt.entries[0].text, "Enregistrement OK ...");
    EXPECT_EQ(prompt.entries[0].caption, "Information");

    const std::string dns = std::to_string(sqlChrono::GetDns());
    EXPECT_EQ(FileText(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<main>\n"
                          "  <option trace=\"0\"/>\n"
                          "  <devices>\n"
                          "    <!-- the finish -->\n"
                          "    <device type=\"serial\" interface=\"cell.lua\" port=\"COM3\" baudrate=\"9600\""
                          " bytesize=\"7\" parity=\"E\" stopbits=\"2\" handshake=\"None\" mine=\"x\""
                          " pulse_polarity=\"level\" bib=\"0\">\n"
                          "      <duplication input=\"12\" output=\"0\"/>\n"
                          "      <note keep=\"1\"/>\n"
                          "      <redirection input=\"1\" output=\"-1\"/>\n"
                          "      <redirection input=\"-1\" output=\"" +
                              dns +
                              "\"/>\n"
                              "      <redirection input=\"3\" output=\"" +
                              std::to_string(dnf) +
                              "\"/>\n"
                              "    </device>\n"
                              "  </devices>\n"
                              "</main>\n");

    // Checked again: "1"; the only duplication row deleted: none is written,
    // and the redirections stay.
    advPanelDeviceRedirection& duplication = *dialog.GetDuplicationPanel();
    duplication.GetGrid()->SelectRow(0);
    Command(duplication, wxID_REMOVE);
    EXPECT_TRUE(Rows(duplication).empty());
    dialog.GetBibBox()->SetValue(true);
    EXPECT_TRUE(dialog.SaveConfiguration());
    advXmlDocument saved;
    wxXmlNode* device = SavedDevice(saved, 0);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->GetAttribute("bib"), "1");
    EXPECT_TRUE(advDeviceRows::Read(device, "duplication").empty());
    EXPECT_EQ(advDeviceRows::Read(device, "redirection").size(), 3u);
}

TEST_F(DeviceDialogsTest, ASaveThatFailsSaysSoAndKeepsTheEdits)
{
    Settings(kChrono);
    advDialogDeviceChronoConfig dialog(advContext().SetParent(frame), advDialogDevice::GetFirstDeviceNode());
    advPanelDeviceRedirection& redirection = *dialog.GetRedirectionPanel();
    Choose(redirection.GetInputList(), wxString::FromUTF8("Départ"));
    Choose(redirection.GetOutputList(), "Inter-2");
    Command(redirection, wxID_ADD);
    BlockSettingsFile();
    EXPECT_EQ(RunModal(dialog,
                       [&] {
                           Command(dialog, wxID_SAVE);
                           EXPECT_TRUE(dialog.IsModal());
                           Post(dialog, wxID_CANCEL);
                       }),
              wxID_CANCEL);
    // A line for the log, a box for the user, no "Enregistrement OK".
    EXPECT_EQ(SaveLines(), 1);
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_EQ(prompt.entries[0].caption, "Erreur");
    EXPECT_EQ(Rows(redirection).size(), 3u);
    EXPECT_TRUE(wxDirExists(advXmlDocument::GetAppSettingsPath()));
}

// ============================================================ device list

const char kDevices[] = "<main><devices>"
                        "<device interface='board.lua' type='udp' caption='Grand' activation='0'/>"
                        "<device type='serial' interface='cell.lua' port='COM3' baudrate='9600' bytesize='7'"
                        " parity='E' stopbits='2' handshake='None' mine='x'/>"
                        "<device interface='timer.lua' type='tcp' hostname='10.0.0.2' port='7000' activation='yes'/>"
                        "<device interface='odd.lua'/>"
                        "</devices></main>";

TEST_F(DeviceDialogsTest, TheListGroupsDevicesWithGroupRowsAcrossTheWidth)
{
    Settings(kDevices);
    advDialogDevice dialog(advContext().SetParent(frame));
    EXPECT_EQ(dialog.GetTitle(), wxString::FromUTF8("Configuration des Périphériques"));
    advGrid& grid = *dialog.GetGrid();
    ASSERT_EQ(grid.GetNumberCols(), 9);
    // chrono group, Cellule, Chrono Net, display group, Tableau, Autre group, odd.
    ASSERT_EQ(grid.GetNumberRows(), 7);
    const sqlTable& table = *dialog.GetDeviceTable();
    EXPECT_EQ(table.GetCellByName("Name", 1), "Cellule");
    EXPECT_EQ(table.GetCellByName("Name", 2), "Chrono Net");
    EXPECT_EQ(table.GetCellByName("Name", 4), "Tableau");
    EXPECT_EQ(table.GetCellByName("Interface", 6), "odd.lua");
    for (const int group : {0, 3, 5})
    {
        int rows = 0, cols = 0;
        grid.GetCellSize(group, 0, &rows, &cols);
        EXPECT_EQ(cols, 9) << group;
    }

    // What each cell shows.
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
    // "yes" is active, as the container opens it; "0" is not.
    EXPECT_EQ(table.GetCellIntByName("Activation", 2), 1);
    EXPECT_EQ(table.GetCellIntByName("Activation", 4), 0);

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

    // A look as a user has it.
    EXPECT_TRUE(Picture(dialog, "device-dialog"));
}

TEST_F(DeviceDialogsTest, ActivationIsToggledAndSavedAtOnce)
{
    Settings(kDevices);
    advDialogDevice dialog(advContext().SetParent(frame));
    advGrid& grid = *dialog.GetGrid();
    const int board = RowOf(dialog, "board.lua");
    Click(grid, board, "Activation");
    advXmlDocument saved;
    EXPECT_FALSE(SavedDevice(saved, 0)->HasAttribute("activation"));
    EXPECT_EQ(dialog.GetDeviceTable()->GetCellIntByName("Activation", board), 1);
    Click(grid, board, "Activation");
    EXPECT_EQ(SavedDevice(saved, 0)->GetAttribute("activation"), "0");
    // A click elsewhere or on a group row changes nothing.
    const std::string before = FileText();
    Click(grid, board, "Name");
    Click(grid, 0, "Activation");
    EXPECT_EQ(FileText(), before);

    Command(dialog, wxID_NOTOALL);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(SavedDevice(saved, i)->GetAttribute("activation"), "0") << i;
    Command(dialog, wxID_YESTOALL);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(SavedDevice(saved, i)->HasAttribute("activation")) << i;
    // Other attributes stay.
    EXPECT_EQ(SavedDevice(saved, 1)->GetAttribute("mine"), "x");
    EXPECT_EQ(SavedDevice(saved, 0)->GetAttribute("caption"), "Grand");

    // A file that cannot be written: a line and a box, the list shows the state.
    BlockSettingsFile();
    Click(grid, board, "Activation");
    EXPECT_EQ(SaveLines(), 1);
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_EQ(prompt.entries[0].caption, "Erreur");
}

TEST_F(DeviceDialogsTest, DeleteAsksFirst)
{
    Settings(kDevices);
    advDialogDevice dialog(advContext().SetParent(frame));
    advGrid& grid = *dialog.GetGrid();
    const int cell = RowOf(dialog, "cell.lua");
    grid.SelectRow(cell);
    prompt.answers = {wxNO};
    const std::string before = FileText();
    Command(dialog, wxID_REMOVE);
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_EQ(prompt.entries[0].text, wxString::FromUTF8("Supprimer le périphérique ... ?"));
    EXPECT_EQ(prompt.entries[0].caption, "Cellule (cell.lua)");
    EXPECT_EQ(FileText(), before);
    prompt.answers = {wxYES};
    Command(dialog, wxID_REMOVE);
    EXPECT_EQ(RowOf(dialog, "cell.lua"), -1);
    advXmlDocument saved;
    EXPECT_EQ(SavedDevice(saved, 1)->GetAttribute("interface"), "timer.lua");
    EXPECT_EQ(SavedDevice(saved, 3), nullptr);
    EXPECT_EQ(grid.GetSelectedRowCount(), 0);
}

TEST_F(DeviceDialogsTest, AddingASerialDeviceAsksClassScriptAndLine)
{
    Settings("<main><option trace='0'/></main>");
    advDialogDevice dialog(advContext().SetParent(frame));
    EXPECT_EQ(dialog.GetGrid()->GetNumberRows(), 0);
    // chrono, then the first script of that class (cell.lua).
    prompt.answers = {0, 0};
    AnswerNext<advDialogDeviceSerial>([](advDialogDeviceSerial& serial) {
        EXPECT_EQ(serial.GetTitle(), wxString::FromUTF8("Périphérique : Configuration du Port Série "));
        EXPECT_EQ(serial.GetBaudrateField()->GetCount(), 3u);
        serial.SetPort("COM4");
        return wxID_OK;
    });
    Command(dialog, wxID_ADD);
    ASSERT_EQ(prompt.entries.size(), 2u);
    EXPECT_EQ(prompt.entries[0].text, wxString::FromUTF8("Type du Périphérique ..."));
    EXPECT_EQ(prompt.entries[0].caption, wxString::FromUTF8("Type Périphérique"));
    EXPECT_EQ(prompt.entries[0].choices.size(), 5u);
    EXPECT_EQ(prompt.entries[1].text, wxString::FromUTF8("Liste des Périphériques ..."));
    EXPECT_EQ(prompt.entries[1].choices,
              Strings({"Cellule (cell.lua)", "Chrono Net (timer.lua)"}));
    EXPECT_EQ(FileText(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<main>\n  <option trace=\"0\"/>\n"
                          "  <devices>\n    <device type=\"serial\" interface=\"cell.lua\" port=\"COM4\""
                          " baudrate=\"9600\" bytesize=\"8\" parity=\"N\" stopbits=\"1\" handshake=\"None\"/>\n"
                          "  </devices>\n</main>\n");
    // The new device's row is in the list and selected.
    ASSERT_EQ(dialog.GetGrid()->GetNumberRows(), 2);
    EXPECT_EQ(dialog.GetGrid()->GetSelectedRowCount(), 1);
    EXPECT_EQ(dialog.GetSelectedDeviceRow(), 1);

    // A choice among several interfaces; cancelled anywhere, nothing is added.
    const std::string before = FileText();
    for (const std::vector<int>& answers : std::vector<std::vector<int>>{{-1}, {0, -1}, {0, 1, -1}})
    {
        prompt.answers = answers;
        Command(dialog, wxID_ADD);
    }
    prompt.answers = {0, 1, 0};
    AnswerNext<advDialogDeviceSocket>([](advDialogDeviceSocket& socket) {
        EXPECT_EQ(socket.GetIp(), "10.1.1.1");
        EXPECT_EQ(socket.GetPort(), 7000);
        return wxID_CANCEL;
    });
    Command(dialog, wxID_ADD);
    EXPECT_EQ(prompt.entries.back().choices, Strings({"tcp", "udp", "serial"}));
    EXPECT_EQ(FileText(), before);
}

TEST_F(DeviceDialogsTest, AddingWithoutLineWritesTheInterfaceAlone)
{
    Settings("<main/>");
    advDialogDevice dialog(advContext().SetParent(frame));
    // Tools: one USB interface, added at once.
    prompt.answers = {2, 0};
    Command(dialog, wxID_ADD);
    // Every script with a class, a display without interfaces.
    prompt.answers = {4, 0};
    Command(dialog, wxID_ADD);
    // A network script whose interface is "none".
    prompt.answers = {3, 0};
    Command(dialog, wxID_ADD);
    advXmlDocument saved;
    wxXmlNode* usb = SavedDevice(saved, 0);
    ASSERT_TRUE(usb);
    EXPECT_EQ(usb->GetAttribute("type"), "usb");
    EXPECT_EQ(usb->GetAttribute("interface"), "stick.lua");
    wxXmlNode* board = advDeviceList::NextDevice(usb);
    ASSERT_TRUE(board);
    EXPECT_EQ(board->GetAttribute("interface"), "board.lua");
    EXPECT_EQ(board->GetAttributes()->GetNext(), nullptr);
    wxXmlNode* live = advDeviceList::NextDevice(board);
    ASSERT_TRUE(live);
    EXPECT_EQ(live->GetAttribute("interface"), "live.lua");
    EXPECT_FALSE(live->HasAttribute("type"));
    EXPECT_EQ(dialog.GetGrid()->GetNumberRows(), 6);
}

TEST_F(DeviceDialogsTest, ModifyKeepsWhatItDoesNotShow)
{
    Settings(kDevices);
    advDialogDevice dialog(advContext().SetParent(frame));
    const int cell = RowOf(dialog, "cell.lua");
    AnswerNext<advDialogDeviceSerial>([](advDialogDeviceSerial& serial) {
        EXPECT_EQ(serial.GetPort(), "COM3");
        EXPECT_EQ(serial.GetBaudrate(), "9600");
        EXPECT_EQ(serial.GetBaudrateField()->GetCount(), 3u);
        // An empty port is kept as typed: the script says so when it opens.
        serial.SetPort("");
        serial.SetBaudrate("19200");
        serial.SetHandshake("XON/XOFF");
        return wxID_OK;
    });
    dialog.GetGrid()->SelectRow(cell);
    Command(dialog, wxID_REPLACE);
    advXmlDocument saved;
    wxXmlNode* device = SavedDevice(saved, 1);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->GetAttribute("port", "?"), "");
    EXPECT_EQ(device->GetAttribute("baudrate"), "19200");
    EXPECT_EQ(device->GetAttribute("handshake"), "XON/XOFF");
    EXPECT_EQ(device->GetAttribute("bytesize"), "7");
    EXPECT_EQ(device->GetAttribute("parity"), "E");
    EXPECT_EQ(device->GetAttribute("stopbits"), "2");
    EXPECT_EQ(device->GetAttribute("mine"), "x");
    EXPECT_EQ(dialog.GetDeviceTable()->GetCellByName("Information", cell), ":19200");

    // A TCP device through the address dialog, from its button cell.
    const int timer = RowOf(dialog, "timer.lua");
    AnswerNext<advDialogDeviceSocket>([](advDialogDeviceSocket& socket) {
        EXPECT_EQ(socket.GetIp(), "10.0.0.2");
        socket.SetIp("10.0.0.9");
        socket.SetPort(7100);
        return wxID_OK;
    });
    Click(*dialog.GetGrid(), timer, "BtnInterface");
    ASSERT_TRUE(PumpUntil([&] { return SavedDevice(saved, 2)->GetAttribute("port") == "7100"; }, 10));
    EXPECT_EQ(SavedDevice(saved, 2)->GetAttribute("hostname"), "10.0.0.9");
    EXPECT_EQ(SavedDevice(saved, 2)->GetAttribute("activation"), "yes");

    // Cancelled: nothing changes.
    const std::string before = FileText();
    AnswerNext<advDialogDeviceSerial>([](advDialogDeviceSerial& serial) {
        serial.SetPort("COM9");
        return wxID_CANCEL;
    });
    dialog.ModifyDevice(RowOf(dialog, "cell.lua"));
    EXPECT_EQ(FileText(), before);
}

TEST_F(DeviceDialogsTest, ConfigureRunsTheScriptOrTheChronoEditor)
{
    static wxObject* owner = nullptr;
    static int made = 0;
    const advDevice::HostMaker previous = advDevice::SetHostMaker([](wxObject* o) -> luaAppConsole* {
        if (o)
            owner = o;
        ++made;
        return new luaAppConsole(-1, 10, true);
    });
    auto* host = new HostFrame;
    Settings(kDevices);
    {
        advDialogDevice dialog(advContext().SetParent(host));
        // The display script changes its element: kept and saved.
        const int board = RowOf(dialog, "board.lua");
        dialog.GetGrid()->SelectRow(board);
        Command(dialog, wxID_PROPERTIES);
        advXmlDocument saved;
        EXPECT_EQ(SavedDevice(saved, 0)->GetAttribute("caption"), wxString::FromUTF8("Configuré"));
        EXPECT_EQ(SavedDevice(saved, 0)->GetAttribute("activation"), "0");
        EXPECT_EQ(owner, host);
        EXPECT_EQ(dialog.GetDeviceTable()->GetCellByName("Information", RowOf(dialog, "board.lua")),
                  wxString::FromUTF8("Configuré"));

        // A script without interfaces is configured by itself from "Modifier" too.
        made = 0;
        dialog.ModifyDevice(RowOf(dialog, "board.lua"));
        EXPECT_EQ(made, 2);

        // A timing device opens the inputs and outputs editor, from its button cell.
        bool answered = false;
        AnswerNext<advDialogDeviceChronoConfig>([&answered](advDialogDeviceChronoConfig& chrono) {
            EXPECT_EQ(Rows(*chrono.GetRedirectionPanel()).size(), 0u);
            EXPECT_TRUE(Picture(chrono, "device-chrono-config"));
            answered = true;
            return wxID_CANCEL;
        });
        Click(*dialog.GetGrid(), RowOf(dialog, "cell.lua"), "BtnConfig");
        EXPECT_TRUE(PumpUntil([&answered] { return answered; }, 20));

        // A script whose information is no table: in "Autre", and nothing to configure.
        const std::string before = FileText();
        dialog.ConfigureDevice(RowOf(dialog, "odd.lua"));
        EXPECT_EQ(FileText(), before);
    }
    host->Destroy();
    advDevice::SetHostMaker(previous);
}

TEST_F(DeviceDialogsTest, TheSerialDialogAsAUserSeesIt)
{
    advDialogDeviceSerial dialog(advContext().SetParent(frame).SetLabel("Port"));
    EXPECT_TRUE(Picture(dialog, "device-serial"));
}
