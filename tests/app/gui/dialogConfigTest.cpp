// The configuration dialog on Xvfb, its settings in a temporary file and its
// competition database on SQLite (the about page also on the test MariaDB):
// the page the key selects and the caption, every row of the change handler
// fired on the real grid and found in memory and in the saved file, the
// checks before storing (ports, margins, an unknown name, the lessons nodes
// missing, a settings file that cannot be written), administrator mode, the
// restarts on closing with real websocket and relay servers on loopback,
// the about, network, printing and lessons web-service pages, and the main
// window's and status strip's commands opening the dialog on their page.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <random>

#include <gtest/gtest.h>
#include <wx/config.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/propgrid/manager.h>
#include <wx/propgrid/props.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include "advApp.h"
#include "advConfig.h"
#include "advContext.h"
#include "advFileTestSupport.h"
#include "advLiveSession.h"
#include "advLiveSessionClient.h"
#include "advNotificationRelay.h"
#include "advPropertyGrid.h"
#include "advSocketServer.h"
#include "advTools.h"
#include "advWebSocketServer.h"
#include "advXmlDocument.h"
#include "dialogConfig.h"
#include "myApp.h"
#include "myAuiFrameMain.h"
#include "myBaseContext.h"
#include "myBaseTestSupport.h"
#include "myConfigRules.h"
#include "myLibraries.h"
#include "myMainMenu.h"
#include "myStatusPanel.h"
#include "testGuiPump.h"
#include "testModalScript.h"

namespace configDialogTest
{
// Source literals here hold accented labels in UTF-8. Building a wxString straight from a char
// pointer would decode them with the current locale, so a label such as "Réseau" could come out
// wrong and match no page or row name.
wxString U(const char* text)
{
    return wxString::FromUTF8(text);
}

// Binds a throwaway socket to the loopback address and closes it again, so the answer holds for
// that moment and the port is not reserved. If no socket can be had, the descriptor is -1, the
// bind fails and the port counts as taken.
bool IsLocalPortFree(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return free;
}

// A block of free ports whose base is a multiple of 16 (the live-results
// session opens its servers from the base).
int FreeBlock(int count)
{
    // Static, so the generator is seeded once and goes on from there: two calls in one test draw
    // different numbers instead of starting the same sequence again.
    static std::mt19937 random(std::random_device{}());
    // Integer division makes the lowest draw 1312 and the highest 3750, so bases run from 20992 to
    // 60000 in steps of 16. The largest block asked for here has 11 ports and so ends at 60010 at
    // most, well under 65535.
    std::uniform_int_distribution<int> pick(21000 / 16, 60000 / 16);
    for (int attempt = 0; attempt < 200; ++attempt)
    {
        const int base = pick(random) * 16;
        bool free = true;
        // Stops at the first taken port, then the outer loop draws another base. A block is
        // accepted when all its ports could be bound.
        for (int i = 0; i < count && free; ++i)
            free = IsLocalPortFree(base + i);
        if (free)
            return base;
    }
    // Zero means that 200 draws found no free block. Callers assert on it before they write the
    // port into the settings.
    return 0;
}

// A blocking connect on loopback. The kernel completes it as soon as a socket is listening on the
// port, so the caller needs no event pumping between the connect and the answer. Nothing is sent;
// the connection is closed at once.
bool Connects(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// Gives a test its own configuration object, settings, data folder and key file, and puts the
// program's previous ones back afterwards. The application object is shared by all tests in the
// process, so whatever a test changes there has to be undone in TearDown. A test first calls
// Write, then Open, then Change or Fire.
class ConfigDialogTest : public SQLiteCompetitionTest
{
protected:
    static void SetUpTestSuite()
    {
        myLibraries::Install({"sql_table", "lua_graphics", "adv_template", "lua_template", "adv_gui", "adv_window",
                              "adv_grid", "adv_complete", "adv_pick", "adv_message", "lua_wnd", "adv_template_wnd",
                              "appgui"});
    }
    void SetUp() override
    {
        SQLiteCompetitionTest::SetUp();
        // A skip or fatal failure in the base class ends that function alone, not this one, so it
        // has to be asked for here. Frame then stays null, which TearDown checks before destroying
        // it.
        if (IsSkipped() || HasFatalFailure())
            return;
        App().SetAdminIterations(10);
        // The mode lives in the shared application object; leaving it here lets the administrator
        // test start from a known state.
        App().LeaveAdminMode();
        // Kept because the "env_trace" row changes the trace level of the running program, not
        // just the settings.
        m_trace = App().GetTrace();
        // wxConfigBase::Set hands back the former global object without deleting it. The pointer
        // is kept so that TearDown can install it again.
        m_previousConfig = wxConfigBase::Set(new advConfig(folder.File("test.ini")));
        // A copy by value, since Write loads each test's settings into the very object that
        // GetXmlSettings returns.
        m_previousSettings = *advApp::GetXmlSettings();
        advTools::SetDataPath(folder.path);
        myBaseContext::SetSecretKeyPath(folder.File("secret.key"));
        frame = new wxFrame(nullptr, wxID_ANY, "config", wxPoint(300, 200), wxSize(600, 400));
        frame->Show();
    }
    void TearDown() override
    {
        // The dialog goes before the frame. The frame is its parent and deletes its children, so a
        // dialog still held by the unique_ptr would be deleted twice.
        dialog.reset();
        if (frame)
            frame->Destroy();
        // Destroy on a top-level window only schedules the deletion, which happens when the event
        // loop runs. Waiting for the list to empty keeps windows of this test out of the next one.
        PumpUntil([] { return wxTopLevelWindows.IsEmpty(); }, 5);
        // Sessions and relay links belong to the application, not to the dialog, so they outlive
        // it. Left open they would hold their ports and break the tests that expect no first
        // session and no relay server.
        advLiveSession::DeleteAll();
        advLiveSessionClient::DeleteAll();
        App().GetNotificationRelay().CloseNotificationClient();
        App().GetNotificationRelay().CloseNotificationServer();
        App().LeaveAdminMode();
        App().SetTrace(m_trace);
        // Set returns the temporary object installed in SetUp, which is deleted here, and makes
        // the earlier one current again.
        delete wxConfigBase::Set(m_previousConfig);
        *advApp::GetXmlSettings() = m_previousSettings;
        advTools::SetDataPath(wxString());
        myBaseContext::SetSecretKeyPath(wxString());
        // Goes back to the folder the test began in, because creating a main window moves the
        // working directory to the data folder. That folder belongs to the test, while later tests
        // look up "/res" from the working directory.
        wxSetWorkingDirectory(resources);
        SQLiteCompetitionTest::TearDown();
    }

    static advApp& App() { return *advApp::GetApp(); }
    static advXmlDocument& Settings() { return *advApp::GetXmlSettings(); }
    void Write(const wxString& body)
    {
        // Wraps the body in the XML header and the "main" root, writes the file, then loads it.
        // Memory and file therefore start out equal, and an empty body gives settings with no
        // nodes at all. The rows are filled when the dialog is built, so call this before Open.
        ASSERT_TRUE(WriteBytes(
            advXmlDocument::GetAppSettingsPath(),
            std::string(("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<main>" + body + "</main>").utf8_str())));
        ASSERT_TRUE(Settings().LoadAsAppSettings());
    }
    // The settings as saved in the file.
    static wxString Saved(const wxString& path, const wxString& attribute)
    {
        // Reads the file into a fresh document, so the result shows what reached the disk and not
        // what the program holds in memory. Three different markers tell an unreadable file, a
        // missing node and a missing attribute apart. When several nodes share the path, the first
        // one is read.
        advXmlDocument file;
        if (!file.Load(advXmlDocument::GetAppSettingsPath()))
            return "(unreadable)";
        wxXmlNode* node = file.FindNode("main/" + path);
        return node ? advXmlDocument::GetAttribute(node, attribute, "(none)") : wxString("(no node)");
    }
    // The same look-up and markers as Saved, on the live settings. One expected value can thus be
    // compared with both, which separates a row that was never stored from one that was stored but
    // not written to disk.
    static wxString Memory(const wxString& path, const wxString& attribute)
    {
        wxXmlNode* node = Settings().FindNode("main/" + path);
        return node ? advXmlDocument::GetAttribute(node, attribute, "(none)") : wxString("(no node)");
    }
    // The whole settings as one string. Comparing it before and after an action catches any write,
    // even an empty node created on the way, which a check of single attributes would miss.
    static wxString Text()
    {
        wxString text;
        wxStringOutputStream out(&text);
        Settings().Save(out);
        return text;
    }

    dialogConfig& Open(const wxString& key = wxString())
    {
        // The new dialog is built while the previous one still exists; the assignment then deletes
        // the old one. References or properties taken from the earlier dialog are invalid after
        // this line.
        dialog = std::make_unique<dialogConfig>(advContext().SetParent(frame).SetKey(key), base.get());
        // Shown without a modal loop, so the test keeps control and can fire events and check
        // results line by line.
        dialog->Show();
        return *dialog;
    }
    wxPropertyGridManager& Manager() { return *dialog->GetManager(); }
    // The manager searches all its pages, so a row is found whichever page is selected. A category
    // created without a separate name is found by its label.
    wxPGProperty* Property(const wxString& name) { return Manager().GetPropertyByName(name); }
    wxString SelectedPage() { return Manager().GetPageName(Manager().GetSelectedPage()); }
    // The user's change committed in the grid: the value, then the event.
    void Change(const wxString& name, const wxString& text)
    {
        wxPGProperty* property = Property(name);
        ASSERT_NE(property, nullptr) << name;
        // False when the value is already the one given.
        ASSERT_TRUE(property->SetValueFromString(text, wxPG_FULL_VALUE) ||
                    property->GetValueAsString(wxPG_FULL_VALUE) == text || property->GetValueAsString() == text)
            << name << " " << text;
        // wxPropertyGrid sends no change event for a value set from code, so the event that a
        // user's edit would cause has to be sent by hand.
        Fire(property);
    }
    void Fire(wxPGProperty* property)
    {
        // ProcessEvent runs the handler before it returns, so the effects can be checked on the
        // next line. The manager's id and object are set as they would be for a real event. Called
        // directly, this tests the handler even for a row whose value has not changed.
        wxPropertyGridEvent event(wxEVT_PG_CHANGED, Manager().GetId());
        event.SetEventObject(&Manager());
        event.SetProperty(property);
        Manager().GetEventHandler()->ProcessEvent(event);
    }
    // A missing row counts as not enabled, so a null result of the look-up can be passed straight
    // in.
    static bool Enabled(wxPGProperty* property) { return property && property->IsEnabled(); }

    // Taken when the fixture is constructed, which is before SetUp and before any window can
    // change the working directory.
    const wxString resources = wxGetCwd();
    wxFrame* frame = nullptr;
    std::unique_ptr<dialogConfig> dialog;

private:
    wxConfigBase* m_previousConfig = nullptr;
    advXmlDocument m_previousSettings;
    int m_trace = 0;
};

// ---------------------------------------------------------------- the dialog

TEST_F(ConfigDialogTest, TheKeyChoosesThePageAndThePageTheCaption)
{
    Write("");
    // A key that equals a page name selects that page. Keys that match none, such as "QRX", "FIS"
    // or the empty one, end on the first page, "ZDPL".
    const struct
    {
        wxString key;
        wxString page;
    } cases[] = {
        {U("Réseau"), U("Réseau")},
        {"A Propos de", "A Propos de"},
        {"Impression", "Impression"},
        {"QRX", "ZDPL"},
        {"KVB", "ZDPL"},
        {"FIS", "ZDPL"},
        {"", "ZDPL"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key);
        Open(c.key);
        EXPECT_EQ(SelectedPage(), c.page);
        // Opening on a page leaves the plain caption, even for "Réseau". The page name is added
        // when the page-change event arrives, which is tested further down.
        EXPECT_EQ(dialog->GetTitle(), "Configuration");
    }
    // The edition's pages, in order.
    std::vector<wxString> pages;
    for (size_t n = 0; n < Manager().GetPageCount(); ++n)
        pages.push_back(Manager().GetPageName(static_cast<int>(n)));
    EXPECT_EQ(pages, (std::vector<wxString>{"ZDPL", "Global", U("Réseau"), "Impression", "A Propos de"}));
    // The dialog does not add the lessons web-service rows to its own pages. Tests that need them
    // build the category on a page themselves.
    EXPECT_EQ(Property("soapZelk_activation"), nullptr);

    // Selecting a page from code sends no page-change event, so the test sends the one a click on
    // the toolbar would cause. Index 2 is the third page of the list above, "Réseau".
    wxPropertyGridEvent changed(wxEVT_PG_PAGE_CHANGED, Manager().GetId());
    changed.SetEventObject(&Manager());
    Manager().SelectPage(2);
    Manager().GetEventHandler()->ProcessEvent(changed);
    EXPECT_EQ(dialog->GetTitle(), U("Configuration : Réseau"));

    // Collapse and expand act on the current page's categories.
    testSendCommand(dialog.get(), wxID_UP);
    EXPECT_FALSE(Property("Serveur WebSocket")->IsExpanded());
    testSendCommand(dialog.get(), wxID_DOWN);
    EXPECT_TRUE(Property("Serveur WebSocket")->IsExpanded());
    EXPECT_TRUE(prompt.entries.empty());
}

TEST_F(ConfigDialogTest, EveryRowStoresItsSetting)
{
    // The lessons rows store into the "qrx_Zelk" node, so it has to exist beforehand. The "name"
    // attribute starts at "qrx_std", so that ticking the web service has something to change.
    Write("<database_qrx name=\"qrx_std\"><qrx_Zelk/></database_qrx>");
    Open();
    // The lessons web service's category is built on a page given.
    dialogConfig::BuildSoapZelk(Manager().GetPage("Global"), base.get());
    // The rows run in order on one dialog and one set of settings, so later ones see what earlier
    // ones stored. Labels are turned into stored codes: "Paysage" becomes "landscape", "Large"
    // becomes 4 and the impulse filter becomes 2. A ticked box is stored as "1", an unticked one
    // as "false".
    const struct
    {
        const char* name;
        const char* text;
        const char* path;
        const char* attribute;
        const char* stored;
    } cases[] = {
        {"websocket_activation", "true", "websocket", "activation", "1"},
        {"websocket_activation", "false", "websocket", "activation", "false"},
        {"websocket_hostname", "10.1.2.3", "websocket", "hostname", "10.1.2.3"},
        {"websocket_port", "20100", "websocket", "port", "20100"},
        {"websocket_client_activation", "true", "websocket_client", "activation", "1"},
        {"websocket_client_hostname", "h", "websocket_client", "hostname", "h"},
        {"websocket_client_port", "20200", "websocket_client", "port", "20200"},
        {"socket_server_notification_activation", "true", "socket_server_notification", "activation", "1"},
        {"socket_server_notification_hostname", "", "socket_server_notification", "hostname", ""},
        {"socket_server_notification_port", "9100", "socket_server_notification", "port", "9100"},
        {"socket_client_notification_activation", "false", "socket_client_notification", "activation", "false"},
        {"socket_client_notification_hostname", "srv", "socket_client_notification", "hostname", "srv"},
        {"socket_client_notification_port", "9200", "socket_client_notification", "port", "9200"},
        {"socket_client_notification_filter", "Uniquement les Notifications d'Impulsions", "socket_client_notification",
         "filter", "2"},
        {"first_margin_left", "70", "edition/first_margin", "left", "70"},
        {"first_margin_right", "71", "edition/first_margin", "right", "71"},
        {"first_margin_top", "72", "edition/first_margin", "top", "72"},
        {"first_margin_bottom", "73", "edition/first_margin", "bottom", "73"},
        {"margin_left", "60", "edition/margin", "left", "60"},
        {"margin_right", "61", "edition/margin", "right", "61"},
        {"margin_top", "62", "edition/margin", "top", "62"},
        {"margin_bottom", "0", "edition/margin", "bottom", "0"},
        {"paper_size", "A3", "edition/paper", "size", "a3"},
        {"paper_orientation", "Paysage", "edition/paper", "orientation", "landscape"},
        {"paper_orientation", "Portrait", "edition/paper", "orientation", "portrait"},
        {"env_trace", "2", "option", "trace", "2"},
        {"env_display_gesture", "true", "option", "display_gesture", "1"},
        {"env_display_class", "Large", "option", "display_class", "4"},
        {"soft_saison", "2031", "option", "soft_saison", "2031"},
        {"soapZelk_activation", "true", "database_qrx", "name", "qrx_Zelk"},
        {"url_Zelk", "http://127.0.0.1:8080/zelk", "database_qrx/qrx_Zelk", "url", "http://127.0.0.1:8080/zelk"},
        {"endPoint_soapZelk", "https://e.example.org/s", "database_qrx/qrx_Zelk", "endpoint",
         "https://e.example.org/s"},
        {"name_scenario_Zelk_1", "Matin", "database_qrx/qrx_Zelk/scenario", "nom", "Matin"},
        {"nature_scenario_Zelk_1", "CO", "database_qrx/qrx_Zelk/scenario", "nature", "CO"},
        {"rdv_scenario_Zelk_1", "1,2", "database_qrx/qrx_Zelk/scenario", "rdv", "1,2"},
        {"niveau_scenario_Zelk_1", "*", "database_qrx/qrx_Zelk/scenario", "niveau", "*"},
        {"specialite_scenario_Zelk_1", "SKI", "database_qrx/qrx_Zelk/scenario", "specialite", "SKI"},
        {"soapZelk_activation", "false", "database_qrx", "name", "qrx_std"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name + std::string(" ") + c.text);
        // Counts from here to the end of this row, so an assertion is reported with the row that
        // raised it through the SCOPED_TRACE above.
        AssertCounter asserts;
        Change(c.name, U(c.text));
        // Both places are read straight after the change, with the dialog still open: a row is
        // saved as soon as it is committed and not when the dialog closes.
        EXPECT_EQ(Memory(c.path, c.attribute), U(c.stored));
        EXPECT_EQ(Saved(c.path, c.attribute), U(c.stored));
        EXPECT_EQ(asserts.Count(), 0);
    }
    // What is set in the running program at once.
    EXPECT_EQ(App().GetTrace(), 2);
    EXPECT_TRUE(App().GetDisplayGesture());
    EXPECT_EQ(App().GetDisplayClassOption(), 4);
    EXPECT_EQ(base->GetActiveSaison(), "2031");
    EXPECT_EQ(myBase::GetSaisonSettings(), "2031");
    // The activations enabled and disabled their groups.
    EXPECT_FALSE(Enabled(Property("websocket_port")));
    // The client link was last ticked and the server link last unticked in the table, so one port
    // is enabled and the other is not.
    EXPECT_TRUE(Enabled(Property("websocket_client_port")));
    EXPECT_FALSE(Enabled(Property("socket_client_notification_filter")));
    EXPECT_FALSE(Enabled(Property("url_Zelk")));
    // The marks are bit flags that add up over the dialog's life. The table touched all four
    // links, so all four bits are set; margins, paper, season and lessons rows add none.
    EXPECT_EQ(dialog->GetRestartMarks(),
              myConfigRules::RESTART_WEBSOCKET_SERVER | myConfigRules::RESTART_WEBSOCKET_CLIENT |
                  myConfigRules::RESTART_NOTIFICATION_SERVER | myConfigRules::RESTART_NOTIFICATION_CLIENT);

    // The school's parameters go through the database's setters.
    Manager().GetPage("Global");
    // These two rows are read back from the database object and not from the settings. The code
    // "042" must keep its leading zero, so it has to travel as text.
    dialogConfig::BuildParametresEcole(Manager().GetPage("Impression"), base.get());
    Change("qrx_nom", "Ecole du Col");
    Change("qrx_code", "042");
    EXPECT_EQ(base->GetNomEcoleQRX(), "Ecole du Col");
    EXPECT_EQ(base->GetCodeEcoleQRX(), "042");

    // A name that no row knows: nothing stored, a consistency check.
    const wxString before = Text();
    // The row gets a name that the handler does not know. It is added before the counter starts,
    // so that only the handling of the event is counted.
    wxPGProperty* unknown = Manager().GetPage("Global")->Append(new wxStringProperty("X", "unknown_row", "v"));
    AssertCounter asserts;
    Fire(unknown);
    EXPECT_EQ(asserts.Count(), 1);
    EXPECT_EQ(Text(), before);
    EXPECT_TRUE(prompt.entries.empty());
}

TEST_F(ConfigDialogTest, RefusedValuesStoreNothing)
{
    Write("<websocket activation=\"1\" port=\"20100\"/>");
    Open();
    const wxString before = Text();
    // The values just outside the valid range at either end, 0 and 65536, and a negative one. Each
    // must be refused in the same way.
    for (const char* port : {"0", "65536", "-4"})
    {
        SCOPED_TRACE(port);
        // Emptied for each port, so that the first entry below is the message for this value and
        // the size check proves there was one message and no more.
        prompt.entries.clear();
        Change("websocket_port", port);
        ASSERT_EQ(prompt.entries.size(), 1u);
        EXPECT_EQ(prompt.entries[0].caption, "Erreur");
        // The previous value is shown again; nothing stored or marked.
        EXPECT_EQ(Property("websocket_port")->GetValueAsString(), "20100");
        EXPECT_EQ(Text(), before);
        EXPECT_EQ(dialog->GetRestartMarks(), 0);
    }
    prompt.entries.clear();
    Change("socket_server_notification_port", "70000");
    // This link has no node in the settings, so the value shown again is the default 9000. The
    // websocket port above went back to the stored 20100 instead.
    EXPECT_EQ(Property("socket_server_notification_port")->GetValueAsString(), "9000");
    Change("margin_top", "-1");
    // Margins have a lower limit of their own: -1 is refused and the default 150 returns, while 0
    // is a valid margin, as the "margin_bottom" row of the storing test shows.
    EXPECT_EQ(Property("margin_top")->GetValueAsString(), "150");
    EXPECT_EQ(prompt.entries.size(), 2u);
    EXPECT_EQ(Text(), before);
    EXPECT_EQ(dialog->GetRestartMarks(), 0);
}

TEST_F(ConfigDialogTest, WithoutTheLessonsNodesTheirRowsWriteNothing)
{
    // Two stages of missing nodes: no "database_qrx" at all, then that node without its "qrx_Zelk"
    // child. The address and scenario rows need the child and fail in both cases.
    for (const char* body : {"", "<database_qrx name=\"qrx_std\"/>"})
    {
        SCOPED_TRACE(body);
        Write(body);
        Open();
        {
            // Kept in its own block so that the assertions raised while building are not mixed
            // with those of the changes below.
            AssertCounter building;
            dialogConfig::BuildSoapZelk(Manager().GetPage("Global"), base.get());
            // Each scenario's look-up reports the missing node.
            EXPECT_EQ(building.Count(), myConfigRules::kScenarioCount);
        }
        EXPECT_EQ(Property("name_scenario_Zelk_1")->GetValueAsString(), "");
        EXPECT_EQ(Property("nature_scenario_Zelk_1")->GetValueAsString(), "*");
        const wxString before = Text();
        // Takes rows from both groups, the address and the scenarios. Every one must report the
        // missing node once and must not create it.
        for (const char* name : {"url_Zelk", "endPoint_soapZelk", "name_scenario_Zelk_2", "rdv_scenario_Zelk_1"})
        {
            SCOPED_TRACE(name);
            AssertCounter asserts;
            Change(name, "x");
            EXPECT_EQ(asserts.Count(), 1);
        }
        // The activation writes the "name" attribute of "database_qrx" itself. With the second
        // body that node exists and the change would be stored, which would break the comparison
        // of the settings below, so it is tried with the empty body alone.
        if (*body == '\0')
        {
            AssertCounter asserts;
            Change("soapZelk_activation", "true");
            EXPECT_EQ(asserts.Count(), 1);
            EXPECT_FALSE(Enabled(Property("url_Zelk")));
        }
        EXPECT_EQ(Text(), before);
    }
}

TEST_F(ConfigDialogTest, ScenariosAreCountedAmongScenarioElements)
{
    Write("<database_qrx name=\"qrx_Zelk\"><qrx_Zelk/></database_qrx>");
    Open();
    dialogConfig::BuildSoapZelk(Manager().GetPage("Global"), base.get());
    // No scenario exists yet, so writing the third one has to create the first two as well.
    // Otherwise the new element would be the first and would be read back as scenario 1.
    Change("name_scenario_Zelk_3", "Trois");
    wxXmlNode* web = Settings().FindNode("main/database_qrx/qrx_Zelk");
    std::vector<wxString> names;
    // Collects the element children with their names. The "-" stands for an absent attribute,
    // which shows that the two filler scenarios were created without a "nom".
    for (wxXmlNode* child = advXmlDocument::GetFirstChildElement(web); child;
         child = advXmlDocument::GetNextSiblingElement(child))
        names.push_back(child->GetName() + "=" + advXmlDocument::GetAttribute(child, "nom", "-"));
    EXPECT_EQ(names, (std::vector<wxString>{"scenario=-", "scenario=-", "scenario=Trois"}));

    // A foreign element first: the third scenario is still the one written.
    Write("<database_qrx name=\"qrx_Zelk\"><qrx_Zelk><note/><scenario nom=\"A\"/><scenario nom=\"B\"/>"
          "<scenario nom=\"C\" rdv=\"1\"/></qrx_Zelk></database_qrx>");
    Open();
    dialogConfig::BuildSoapZelk(Manager().GetPage("Global"), base.get());
    // The children are note, A, B and C. Counting all of them would make B the third, while
    // counting the scenario elements gives C, which is the name the label has to show.
    EXPECT_EQ(Property("scenario_Zelk_3")->GetLabel(), U("Scénario 3 : C"));
    Change("name_scenario_Zelk_3", "Trois");
    // The path look-up returns the first scenario, so "A" shows that the write did not land on the
    // first element of that name.
    EXPECT_EQ(Saved("database_qrx/qrx_Zelk/scenario", "nom"), "A");
    wxXmlNode* third = myConfigRules::ScenarioNode(Settings(), 3, false);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(advXmlDocument::GetAttribute(third, "nom", ""), "Trois");
    // The other attributes stay.
    EXPECT_EQ(advXmlDocument::GetAttribute(third, "rdv", ""), "1");
    EXPECT_EQ(advXmlDocument::GetAttribute(Settings().FindNode("main/database_qrx/qrx_Zelk/note"), "nom", "-"), "-");
}

TEST_F(ConfigDialogTest, AFailedSaveIsShown)
{
    Write("");
    Open();
    // The settings file's place taken by a folder: no one can write it.
    const wxString path = advXmlDocument::GetAppSettingsPath();
    // A folder at the file's path makes opening it for writing fail whatever the user's rights
    // are, whereas a read-only file could still be written by root.
    ASSERT_TRUE(wxRemoveFile(path));
    ASSERT_TRUE(wxMkdir(path));
    Change("env_trace", "1");
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_EQ(prompt.entries[0].text, U("Enregistrement de la configuration impossible : ") + path);
    EXPECT_EQ(prompt.entries[0].caption, "Erreur");
    // The change holds in memory.
    EXPECT_EQ(Memory("option", "trace"), "1");
    wxRmdir(path);
}

TEST_F(ConfigDialogTest, AdministratorModeNeedsTheStoredCode)
{
    Write("");
    Open(U("A Propos de"));
    wxPGProperty* season = Property("soft_saison");
    wxPGProperty* code = Property("env_admin_new");
    ASSERT_TRUE(season && code);
    // No stored code: a first typed code is not stored and gives no mode.
    Change("env_admin", "zz");
    // With no code stored, typing one neither opens the mode nor becomes the code. The season
    // stays read-only and the field for a new code stays disabled.
    EXPECT_FALSE(App().IsAdminMode());
    EXPECT_TRUE(App().GetAdmin().empty());
    EXPECT_TRUE(season->HasFlag(wxPG_PROP_READONLY));
    EXPECT_FALSE(Enabled(code));

    App().SetAdmin("ab");
    // The stored form is remembered so that the check after a successful entry can prove that
    // typing the code did not write it again.
    const wxString stored = App().GetAdmin();
    // The comparison is exact: another letter case or a trailing space is refused, and no trimming
    // takes place.
    Change("env_admin", "AB");
    EXPECT_FALSE(App().IsAdminMode());
    Change("env_admin", "ab ");
    EXPECT_FALSE(App().IsAdminMode());
    Change("env_admin", "ab");
    EXPECT_TRUE(App().IsAdminMode());
    // Nothing typed stays in the field or in the settings.
    EXPECT_EQ(Property("env_admin")->GetValueAsString(wxPG_FULL_VALUE), "");
    EXPECT_EQ(App().GetAdmin(), stored);
    EXPECT_FALSE(season->HasFlag(wxPG_PROP_READONLY));
    EXPECT_TRUE(Enabled(code));

    // A new code, in administrator mode.
    Change("env_admin_new", "cd");
    EXPECT_TRUE(App().CheckAdmin("cd"));
    EXPECT_FALSE(App().CheckAdmin("ab"));
    // The saved attribute must differ from what was typed, so the new code does not stand in the
    // settings file as plain text.
    EXPECT_NE(Saved("option", "admin"), "cd");
    // An empty text leaves the mode; a new code is then refused.
    Change("env_admin", "");
    EXPECT_FALSE(App().IsAdminMode());
    EXPECT_TRUE(season->HasFlag(wxPG_PROP_READONLY));
    // The field is disabled again at this point, but the event is sent straight to the handler.
    // This shows that the handler checks the mode itself and does not rely on the row being
    // disabled; the code "cd" stays valid.
    AssertCounter asserts;
    Change("env_admin_new", "ef");
    EXPECT_EQ(asserts.Count(), 1);
    EXPECT_TRUE(App().CheckAdmin("cd"));

    // The page opened in administrator mode lets the season be changed.
    App().SetAdminMode("cd");
    Open(U("A Propos de"));
    EXPECT_FALSE(Property("soft_saison")->HasFlag(wxPG_PROP_READONLY));
}

TEST_F(ConfigDialogTest, TheSeasonRebuildsTheCaptionOfTheMainWindow)
{
    Write("");
    auto* main = new myAuiFrameMain(advContext().SetLabel("main"));
    // The frame has to be registered with the application for the season change to reach it, and
    // it is removed again before Destroy so that the application does not keep a pointer to a
    // dying window.
    App().AddFrame(main);
    // A caption that cannot be the result of MakeTitle, so the check below fails if the handler
    // leaves the label alone.
    main->SetLabel("old");
    Open(U("A Propos de"));
    Change("soft_saison", "2033");
    EXPECT_EQ(main->GetLabel(), myAuiFrameMain::MakeTitle());
    EXPECT_EQ(Saved("option", "soft_saison"), "2033");
    App().RemoveFrame(main);
    main->Destroy();
}

// ---------------------------------------------------------------- restarts

TEST_F(ConfigDialogTest, ClosingRestartsTheChangedWebsocketServerOnly)
{
    // The live-results servers get a block of 11 ports each, before and after the change; the
    // relay needs a single one. A zero from FreeBlock fails the next line instead of starting
    // servers on port 0.
    const int first = FreeBlock(11), second = FreeBlock(11), relay = FreeBlock(1);
    ASSERT_TRUE(first && second && relay && first != second);
    Write("<websocket activation=\"1\" hostname=\"127.0.0.1\" port=\"" + wxString::Format("%d", first) +
          "\"/><socket_server_notification activation=\"1\" hostname=\"127.0.0.1\" secret=\"s3\" port=\"" +
          wxString::Format("%d", relay) + "\"/>");
    ASSERT_TRUE(App().StartWebSocketServer());
    ASSERT_TRUE(App().GetNotificationRelay().StartNotificationServer());
    // The address is kept to show later that the same server object is still in place and was not
    // stopped and started again.
    advSocketServer* relayServer = App().GetNotificationRelay().GetNotificationServer();
    advLiveSession* before = advLiveSession::GetFirstSession();
    ASSERT_NE(before, nullptr);

    Open(U("Réseau"));
    Change("websocket_port", wxString::Format("%d", second));
    // The host name is changed and changed back. Both edits mark the same link, so the mark is
    // still the single websocket server bit, and the server restarts on the address it had before.
    Change("websocket_hostname", "localhost");
    Change("websocket_hostname", "127.0.0.1");
    EXPECT_EQ(dialog->GetRestartMarks(), myConfigRules::RESTART_WEBSOCKET_SERVER);
    // Closing runs the restarts before the command returns, so the new session can be asked for
    // right away. The dialog is merely hidden, since the fixture still owns it, and its return
    // code and marks can be read afterwards.
    testSendCommand(dialog.get(), wxID_CANCEL);
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(dialog->GetReturnCode(), wxID_CANCEL);

    advLiveSession* after = advLiveSession::GetFirstSession();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->GetPort(), second);
    // The session exists at once, but its servers start listening while events are processed,
    // hence the pumping. The test for an empty list is needed because all_of is true for an empty
    // range.
    EXPECT_TRUE(PumpUntil([after] {
        const auto servers = advWebSocketServer::GetServersOf(after);
        return !servers.empty() &&
               std::all_of(servers.begin(), servers.end(), [](advWebSocketServer* s) { return s->IsListening(); });
    }));
    EXPECT_TRUE(Connects(second));
    // The relay server was not touched; no client was started.
    EXPECT_EQ(App().GetNotificationRelay().GetNotificationServer(), relayServer);
    EXPECT_EQ(advLiveSessionClient::GetFirstSession(), nullptr);
    EXPECT_EQ(App().GetNotificationRelay().GetNotificationClient(), nullptr);
    // The marks are cleared once the restarts are done, so handling another close would not
    // restart the links a second time.
    EXPECT_EQ(dialog->GetRestartMarks(), 0);
}

TEST_F(ConfigDialogTest, EscapeRestartsOnlyTheNotificationClientWhoseFilterChanged)
{
    const int relay = FreeBlock(1);
    ASSERT_NE(relay, 0);
    const wxString port = wxString::Format("%d", relay);
    // Both ends get the same secret and the same port, so that the client can prove itself to this
    // server. The filter starts at 1, so that choosing 2 is a real change.
    Write("<socket_server_notification activation=\"1\" hostname=\"127.0.0.1\" secret=\"s3\" port=\"" + port +
          "\"/><socket_client_notification activation=\"1\" hostname=\"127.0.0.1\" secret=\"s3\" filter=\"1\" "
          "port=\"" +
          port + "\"/>");
    advNotificationRelay& links = App().GetNotificationRelay();
    ASSERT_TRUE(links.StartNotificationServer());
    ASSERT_TRUE(links.StartNotificationClient());
    // The first client must be proven before the dialog opens. Without that, an unproven client
    // after closing would not show that a new one has replaced it.
    ASSERT_TRUE(PumpUntil([&links] { return links.IsClientProven(); }));
    advSocketServer* server = links.GetNotificationServer();

    Open(U("Réseau"));
    EXPECT_EQ(Property("socket_client_notification_filter")->GetValueAsString(),
              U("Uniquement les Notifications de Temps et de Pénalités"));
    Change("socket_client_notification_filter", "Uniquement les Notifications d'Impulsions");
    EXPECT_EQ(Saved("socket_client_notification", "filter"), "2");
    EXPECT_EQ(dialog->GetRestartMarks(), myConfigRules::RESTART_NOTIFICATION_CLIENT);

    // Escape acts as "Fermer".
    wxKeyEvent escape(wxEVT_CHAR_HOOK);
    escape.m_keyCode = WXK_ESCAPE;
    escape.SetEventObject(dialog.get());
    dialog->GetEventHandler()->ProcessEvent(escape);
    EXPECT_FALSE(dialog->IsShown());
    // A new client: not yet proven right after its start, then proven with
    // the new filter; the server is the same.
    EXPECT_FALSE(links.IsClientProven());
    EXPECT_EQ(links.GetNotificationClientFilter(), 2);
    EXPECT_TRUE(PumpUntil([&links] { return links.IsClientProven(); }));
    EXPECT_EQ(links.GetNotificationServer(), server);
    // The websocket links were neither marked nor configured, so closing must not have started a
    // session for them.
    EXPECT_EQ(advLiveSession::GetFirstSession(), nullptr);
}

TEST_F(ConfigDialogTest, ClosingWithoutChangesRestartsNothing)
{
    Write("");
    Open();
    testSendCommand(dialog.get(), wxID_CANCEL);
    EXPECT_EQ(advLiveSession::GetFirstSession(), nullptr);
    EXPECT_EQ(advLiveSessionClient::GetFirstSession(), nullptr);
    EXPECT_EQ(App().GetNotificationRelay().GetNotificationServer(), nullptr);
    EXPECT_EQ(App().GetNotificationRelay().GetNotificationClient(), nullptr);

    // Closed by the window manager: the marked link starts all the same.
    const int port = FreeBlock(11);
    ASSERT_NE(port, 0);
    // The client's address is stored without an activation, so nothing runs until the row is
    // ticked. Nothing listens on the port either: the test checks that the session was started for
    // that port, not that it connects.
    Write("<websocket_client hostname=\"127.0.0.1\" port=\"" + wxString::Format("%d", port) + "\"/>");
    Open(U("Réseau"));
    Change("websocket_client_activation", "true");
    // The way a window manager closes the dialog, which is another event than the "Fermer"
    // command. Both ways have to perform the marked restarts and hide the dialog.
    wxCloseEvent close(wxEVT_CLOSE_WINDOW, dialog->GetId());
    close.SetEventObject(dialog.get());
    dialog->GetEventHandler()->ProcessEvent(close);
    EXPECT_FALSE(dialog->IsShown());
    ASSERT_NE(advLiveSessionClient::GetFirstSession(), nullptr);
    EXPECT_EQ(advLiveSessionClient::GetFirstSession()->GetPort(), port);
}

// ---------------------------------------------------------------- pages

TEST_F(ConfigDialogTest, TheNetworkPageShowsTheStoredLinks)
{
    Write("");
    const wxString before = Text();
    Open(U("Réseau"));
    // Showing defaults must not write them: opening the page leaves the settings exactly as they
    // were.
    EXPECT_EQ(Text(), before);
    // Row names are the node name plus a suffix, for example "websocket" and "_port", so one loop
    // checks the four groups. The three arrays are read with the same index and must keep the same
    // order.
    const char* nodes[] = {"websocket", "websocket_client", "socket_server_notification", "socket_client_notification"};
    const char* labels[] = {"Serveur WebSocket", "Client WebSocket", "Serveur de Notification",
                            "Client de Notification"};
    const long ports[] = {20000, 20000, 9000, 9000};
    for (int n = 0; n < 4; ++n)
    {
        SCOPED_TRACE(nodes[n]);
        const wxString node = nodes[n];
        ASSERT_NE(Property(U(labels[n])), nullptr);
        EXPECT_TRUE(Property(U(labels[n]))->IsCategory());
        EXPECT_FALSE(Property(node + "_activation")->GetValue().GetBool());
        EXPECT_EQ(Property(node + "_hostname")->GetValueAsString(), "");
        EXPECT_EQ(Property(node + "_port")->GetValue().GetLong(), ports[n]);
        EXPECT_FALSE(Enabled(Property(node + "_hostname")));
        EXPECT_FALSE(Enabled(Property(node + "_port")));
    }
    // With no node stored the filter stands on entry 1, times and penalties. A stored node that
    // lacks the attribute gives "Aucun filtre" instead, as checked at the end of this test.
    EXPECT_EQ(Property("socket_client_notification_filter")->GetChoiceSelection(), 1);
    EXPECT_FALSE(Enabled(Property("socket_client_notification_filter")));

    // Ticking "Activation" enables its group at once.
    Change("websocket_client_activation", "true");
    EXPECT_TRUE(Enabled(Property("websocket_client_hostname")));
    EXPECT_TRUE(Enabled(Property("websocket_client_port")));
    EXPECT_FALSE(Enabled(Property("websocket_port")));

    // Values as someone might write them by hand. An activation of "true" does not tick the box,
    // while "1" does. An empty port reads as 0 and not as the default 20000, and "90ab" reads as
    // 90 because the leading digits are taken.
    Write("<websocket activation=\"true\" port=\"\"/><websocket_client activation=\"1\" port=\"90ab\"/>"
          "<socket_client_notification activation=\"1\" hostname=\"srv\"/>");
    Open(U("Réseau"));
    EXPECT_FALSE(Property("websocket_activation")->GetValue().GetBool());
    EXPECT_EQ(Property("websocket_port")->GetValue().GetLong(), 0);
    EXPECT_EQ(Property("websocket_client_port")->GetValue().GetLong(), 90);
    EXPECT_TRUE(Enabled(Property("websocket_client_port")));
    EXPECT_EQ(Property("socket_client_notification_filter")->GetValueAsString(), "Aucun filtre");
    EXPECT_EQ(Property("socket_client_notification_hostname")->GetValueAsString(), "srv");
    EXPECT_TRUE(Enabled(Property("socket_client_notification_filter")));
}

TEST_F(ConfigDialogTest, ThePrintingPageShowsThePrintingDefaults)
{
    Write("");
    const wxString before = Text();
    Open("Impression");
    const struct
    {
        const char* name;
        long value;
    } margins[] = {{"first_margin_left", 80},    {"first_margin_right", 80}, {"first_margin_top", 150},
                   {"first_margin_bottom", 150}, {"margin_left", 80},        {"margin_right", 80},
                   {"margin_top", 150},          {"margin_bottom", 150}};
    for (const auto& m : margins)
        EXPECT_EQ(Property(m.name)->GetValue().GetLong(), m.value) << m.name;
    EXPECT_EQ(Property("paper_size")->GetValueAsString(), "A4");
    EXPECT_EQ(Property("paper_orientation")->GetValueAsString(), "Portrait");
    // As on the network page, the defaults are shown without being stored.
    EXPECT_EQ(Text(), before);

    // The four combinations of stored code and shown label, in upper and lower case for the size,
    // have to be read as the same paper. Only the left margin of the first page is stored, so it
    // shows 33 while the top one keeps its default of 150.
    for (const char* size : {"A3", "a3"})
        for (const char* orientation : {"landscape", "Paysage"})
        {
            SCOPED_TRACE(std::string(size) + orientation);
            Write(wxString("<edition><paper size=\"") + size + "\" orientation=\"" + orientation +
                  "\"/><first_margin left=\"33\"/></edition>");
            Open("Impression");
            EXPECT_EQ(Property("paper_size")->GetValueAsString(), "A3");
            EXPECT_EQ(Property("paper_orientation")->GetValueAsString(), "Paysage");
            EXPECT_EQ(Property("first_margin_left")->GetValue().GetLong(), 33);
            EXPECT_EQ(Property("first_margin_top")->GetValue().GetLong(), 150);
        }
}

TEST_F(ConfigDialogTest, TheWebServiceCategory)
{
    // The settings cover the cases checked below: a web service that is not the selected one, a
    // named scenario, two without attributes, and a fourth with an empty name but a "rdv" of 4.
    Write("<database_qrx name=\"qrx_std\" service_host=\"mut.example.org\" service_domain=\"example.org\">"
          "<qrx_Zelk url=\"http://127.0.0.1:8080/z\"><scenario nom=\"Matin\"/><scenario/><scenario/>"
          "<scenario nom=\"\" rdv=\"4\"/></qrx_Zelk></database_qrx>");
    const wxString before = Text();
    // A manager of its own instead of the dialog's, to test the builder alone. The frame is its
    // parent and deletes it.
    wxPropertyGridManager* manager =
        new wxPropertyGridManager(frame, wxID_ANY, wxDefaultPosition, wxSize(600, 400), wxPG_DESCRIPTION);
    wxPropertyGridPage* page = manager->AddPage("Web");
    // Must come before the category is built, because the proposed end point is put together at
    // that time from the school's code and the "service_domain" attribute. The code 042 gives a
    // host name that starts with "ecole042".
    ASSERT_TRUE(base->SetCodeEcoleQRX("042"));
    dialogConfig::BuildSoapZelk(page, base.get());
    EXPECT_EQ(Text(), before);
    wxPGProperty* soap = manager->GetPropertyByName("Soap Zelk");
    ASSERT_NE(soap, nullptr);
    EXPECT_FALSE(soap->IsExpanded());
    EXPECT_FALSE(manager->GetPropertyByName("soapZelk_activation")->GetValue().GetBool());
    EXPECT_FALSE(manager->GetPropertyByName("url_Zelk")->IsEnabled());
    EXPECT_FALSE(manager->GetPropertyByName("endPoint_soapZelk")->IsEnabled());
    EXPECT_EQ(manager->GetPropertyByName("url_Zelk")->GetValueAsString(), "http://127.0.0.1:8080/z");
    // The list of proposals belongs to this property class and not to the base class that the
    // look-up returns, hence the cast. The null check keeps a change of class from crashing the
    // test.
    auto* endpoint = dynamic_cast<advSingleChoiceProperty*>(manager->GetPropertyByName("endPoint_soapZelk"));
    ASSERT_NE(endpoint, nullptr);
    ASSERT_EQ(endpoint->GetChoicesList().GetCount(), 2u);
    EXPECT_EQ(endpoint->GetChoicesList().GetLabel(1), "https://ecole042.example.org/qrxski/qrxskiservice.svc");
    EXPECT_EQ(manager->GetPropertyByName("scenario_Zelk_1")->GetLabel(), U("Scénario 1 : Matin"));
    // The name follows the number when there is one. Scenario 4 is stored with an empty name, so
    // its label stops after the number.
    EXPECT_EQ(manager->GetPropertyByName("scenario_Zelk_4")->GetLabel(), U("Scénario 4"));
    EXPECT_EQ(manager->GetPropertyByName("rdv_scenario_Zelk_4")->GetValueAsString(), "4");
    // A stored scenario without the attribute: empty; an absent one: "*".
    EXPECT_EQ(manager->GetPropertyByName("nature_scenario_Zelk_2")->GetValueAsString(), "");
    EXPECT_EQ(manager->GetPropertyByName("nature_scenario_Zelk_5")->GetValueAsString(), "*");
    // The scenarios are numbered from 1 to 15, and all of them get their rows even though four are
    // stored.
    EXPECT_NE(manager->GetPropertyByName("scenario_Zelk_15"), nullptr);
    EXPECT_EQ(manager->GetPropertyByName("scenario_Zelk_16"), nullptr);
    EXPECT_FALSE(manager->GetPropertyByName("scenario_Zelk_15")->IsExpanded());

    // Ticking "Activation" in the dialog writes "qrx_Zelk" and enables the
    // address rows.
    Open();
    // The settings written at the top are still loaded, so the "qrx_Zelk" node exists and ticking
    // the box can be stored.
    dialogConfig::BuildSoapZelk(Manager().GetPage("Global"), base.get());
    Change("soapZelk_activation", "true");
    EXPECT_EQ(Saved("database_qrx", "name"), "qrx_Zelk");
    EXPECT_TRUE(Enabled(Property("url_Zelk")));
    EXPECT_TRUE(Enabled(Property("endPoint_soapZelk")));
}

TEST_F(ConfigDialogTest, AboutPageDisplayClassAndPasswordCiphering)
{
    Write("");
    // The display class belongs to the running program and is not part of the settings that
    // TearDown restores, so the test puts it back itself.
    const int previous = App().GetDisplayClassOption();
    auto* manager = new wxPropertyGridManager(frame, wxID_ANY, wxDefaultPosition, wxSize(600, 400), wxPG_DESCRIPTION);
    // Clear removes the pages as well as the rows, so each call builds the page anew from the
    // current state. Pages and properties from an earlier call are gone after it.
    const auto build = [manager, this](wxXmlNode* profile) {
        manager->Clear();
        dialogConfig::BuildPageAPropos(manager, base.get(), profile);
        return manager->GetPage("A Propos de");
    };
    const struct
    {
        int stored;
        const char* shown;
    } classes[] = {{0, "Auto"}, {4, "Large"}, {2, "Medium"}};
    for (const auto& c : classes)
    {
        App().SetDisplayClass(c.stored);
        EXPECT_EQ(build(nullptr)->GetPropertyByName("env_display_class")->GetValueAsString(), c.shown);
    }
    App().SetDisplayClass(previous);
    // The box is ticked for "1" and for none of the other cases. A null value stands for a profile
    // without the attribute, which counts as not ciphered.
    const struct
    {
        const char* value;
        bool checked;
    } ciphers[] = {{"1", true}, {"0", false}, {"false", false}, {nullptr, false}};
    for (const auto& c : ciphers)
    {
        wxXmlNode profile(wxXML_ELEMENT_NODE, "base");
        if (c.value)
            profile.AddAttribute("cipher_pwd", c.value);
        EXPECT_EQ(build(&profile)->GetPropertyByName("cipher_pwd")->GetValue().GetBool(), c.checked)
            << (c.value ? c.value : "(absent)");
    }
}

// ---------------------------------------------------------------- about

class ConfigAboutTest : public CompetitionTest
{
protected:
    static void SetUpTestSuite()
    {
        myLibraries::Install({"sql_table", "lua_graphics", "adv_template", "lua_template", "adv_gui", "adv_window",
                              "adv_grid", "adv_complete", "adv_pick", "adv_message", "lua_wnd", "adv_template_wnd",
                              "appgui"});
    }
    void SetUp() override
    {
        CompetitionTest::SetUp();
        // Returns before anything global is touched. Frame is still null then, and TearDown uses
        // that to know there is nothing to restore.
        if (HasFatalFailure() || IsSkipped())
            return;
        m_previousSettings = *advApp::GetXmlSettings();
        advTools::SetDataPath(folder.path);
        frame = new wxFrame(nullptr, wxID_ANY, "about", wxPoint(300, 200), wxSize(600, 500));
        manager = new wxPropertyGridManager(frame, wxID_ANY, wxDefaultPosition, wxSize(600, 500), wxPG_DESCRIPTION);
        frame->Show();
    }
    void TearDown() override
    {
        if (frame)
        {
            frame->Destroy();
            PumpUntil([] { return wxTopLevelWindows.IsEmpty(); }, 5);
            *advApp::GetXmlSettings() = m_previousSettings;
            advTools::SetDataPath(wxString());
        }
        CompetitionTest::TearDown();
    }
    // Rebuilds the page from the profile. The page returned by an earlier call is deleted by
    // Clear, so callers have to take the new pointer, as the test does after it removes the
    // options.
    wxPropertyGridPage* Build(wxXmlNode* profile)
    {
        manager->Clear();
        dialogConfig::BuildPageAPropos(manager, base.get(), profile);
        return manager->GetPage("A Propos de");
    }
    // The rows under a category, by label.
    std::vector<wxString> Rows(wxPropertyGridPage* page, const wxString& category)
    {
        // An unknown category gives an empty list instead of a crash, so a comparison with the
        // expected labels fails with a readable message. The labels come in the order of the grid.
        std::vector<wxString> rows;
        wxPGProperty* parent = page->GetPropertyByName(category);
        if (!parent)
            return rows;
        for (unsigned n = 0; n < parent->GetChildCount(); ++n)
            rows.push_back(parent->Item(n)->GetLabel());
        return rows;
    }

    wxFrame* frame = nullptr;
    wxPropertyGridManager* manager = nullptr;

private:
    advXmlDocument m_previousSettings;
};

// Runs once for each engine it is instantiated with, and GetParam gives the engine's name. The
// protocol rows describe a connection to a server, so the SQLite page must not have them.
TEST_P(ConfigAboutTest, ThePageShowsTheProgramItsDatabaseAndItsLibraries)
{
    wxXmlNode profile(wxXML_ELEMENT_NODE, "base");
    profile.AddAttribute("options", "compress=0;ssl=1;");
    profile.AddAttribute("cipher_pwd", "1");
    wxPropertyGridPage* page = Build(&profile);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetPropertyByName("soft_version")->GetValueAsString(), advApp::GetVersionString() + " (linux)");
    EXPECT_EQ(page->GetPropertyByName("soft_saison")->GetValueAsString(), base->GetActiveSaison());
    EXPECT_EQ(page->GetPropertyByName("base_nom")->GetValueAsString(), base->GetEngine()->GetName());
    EXPECT_EQ(page->GetPropertyByName("base_maj")->GetValueAsString(), wxString::Format("%d", base->GetBaseVersion()));
    const std::vector<wxString> database = Rows(page, U("Base de Données"));
    if (GetParam() == "sqlite")
        EXPECT_EQ(database, (std::vector<wxString>{"Nom", "Version", U("Mise à Jour")}));
    else
    {
        EXPECT_EQ(database, (std::vector<wxString>{"Nom", "Version", U("Mise à Jour"), U("Protocole compressé"),
                                                   "Protocole SSL"}));
        EXPECT_TRUE(page->GetPropertyByName("base_ssl")->GetValue().GetBool());
        // Without the options attribute the SSL row has to be shown unticked, where "ssl=1" ticked
        // it just before.
        profile.DeleteAttribute("options");
        page = Build(&profile);
        EXPECT_FALSE(page->GetPropertyByName("base_ssl")->GetValue().GetBool());
    }
    EXPECT_EQ(Rows(page, "Environement"),
              (std::vector<wxString>{"Operating System", "Hostname", "Adresse IP Principale", "User Id", "User Name"}));
    EXPECT_EQ(Rows(page, U("Dépendances")), (std::vector<wxString>{"wxWidgets", "SQLite", "LUA", "libCURL",
                                                                   "Libwebsockets", "OpenSSL", "Libxlsxwriter"}));
    for (const auto& [label, version] : dialogConfig::GetLibraryVersions())
        EXPECT_FALSE(version.empty()) << label;
    EXPECT_TRUE(page->GetPropertyByName("SQLite")->GetValueAsString().StartsWith("3."));
    // An exact version, unlike the prefixes for SQLite and Lua, so building against another
    // release of this library means changing this line.
    EXPECT_EQ(page->GetPropertyByName("Libwebsockets")->GetValueAsString(), "4.1");
    EXPECT_TRUE(page->GetPropertyByName("LUA")->GetValueAsString().StartsWith("Lua 5.4"));
    // Shown only; the settings rows are editable.
    EXPECT_TRUE(page->GetPropertyByName("base_nom")->HasFlag(wxPG_PROP_READONLY));
    EXPECT_TRUE(page->GetPropertyByName("Hostname")->HasFlag(wxPG_PROP_READONLY));
    EXPECT_FALSE(page->GetPropertyByName("env_trace")->HasFlag(wxPG_PROP_READONLY));
    // The administrator code is never shown.
    EXPECT_EQ(page->GetPropertyByName("env_admin")->GetValueAsString(wxPG_FULL_VALUE), "");
}

// Googletest runs a parameterised test only when its suite is instantiated; without this line the
// about page test would not run on any engine.
RT_ON_EVERY_ENGINE(ConfigAboutTest);

// ---------------------------------------------------------------- commands

TEST_F(ConfigDialogTest, TheCommandsOpenTheDialogOnTheirPage)
{
    Write("");
    // The main window keeps the working folder on the data folder, where
    // the program finds its templates.
    ASSERT_TRUE(wxFileName::Exists(resources + "/res") &&
                ::symlink((resources + "/res").utf8_str(), folder.File("res").utf8_str()) == 0);
    std::vector<wxString> shown;
    // Called with each dialog that opens modally. It notes the selected page and then has to close
    // the dialog, otherwise the command that opened it would never return. A dialog of another
    // kind is recorded as "(no grid)" and aborted, so the comparison fails and the test does not
    // hang.
    const auto look = [&shown](wxDialog* opened) {
        auto* config = dynamic_cast<dialogConfig*>(opened);
        wxPropertyGridManager* grid = config ? config->GetManager() : nullptr;
        shown.push_back(grid ? grid->GetPageName(grid->GetSelectedPage()) : wxString("(no grid)"));
        if (config)
            testSendCommand(config, wxID_CANCEL);
        else
            opened->EndModal(wxID_ABORT);
    };
    auto* main = new myAuiFrameMain(advContext().SetLabel("main"));
    {
        // One step for each of the four commands, in the same order. The block ends the script
        // before the status panel gets its own.
        testModalScript script{look, look, look, look};
        for (int id : {myMainCommand::ID_ZDPL_SETTINGS, myMainCommand::ID_NETWORK, myMainCommand::ID_CONFIGURATION,
                       myMainCommand::ID_ABOUT})
            main->RunCommand(id);
    }
    // The general configuration command and the "ZDPL" settings command both end on the first
    // page; the other two open on the page they are about.
    EXPECT_EQ(shown, (std::vector<wxString>{"ZDPL", U("Réseau"), "ZDPL", "A Propos de"}));
    main->Destroy();

    shown.clear();
    // A child of the test frame, so it is deleted with it, unlike the main window above, which has
    // no parent and is destroyed by the test.
    auto* panel = new myStatusPanel(advContext().SetParent(frame));
    {
        testModalScript script{look};
        panel->ShowNetwork();
    }
    EXPECT_EQ(shown, (std::vector<wxString>{U("Réseau")}));
}
} // namespace configDialogTest
