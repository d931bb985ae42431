// The status strip: the idle refresh that touches neither engine nor window
// when nothing changed, the web login dialog filled from the INI file and
// acted on (disconnect, login on the web database script), and the banner
// and strip taking the chosen navigation node's style band.
#include <memory>
#include <vector>

#include <wx/config.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/hyperlink.h>
#include <wx/textctrl.h>
#include <wx/xml/xml.h>

#include "advApp.h"
#include "advAuiManager.h"
#include "advConfig.h"
#include "advContext.h"
#include "advDialogLogin.h"
#include "advFileTestSupport.h"
#include "advPanelNavigationPage.h"
#include "advSocketServer.h"
#include "advTools.h"
#include "advXmlDocument.h"
#include "myApp.h"
#include "myAuiFrameMain.h"
#include "myBanner.h"
#include "myBaseContext.h"
#include "myIdentification.h"
#include "myPanelNavigation.h"
#include "myStatusPanel.h"
#include "socketTestSupport.h"
#include "sqlSQLite.h"
#include "testGuiPump.h"
#include "testSupport.h"
#include "testTempFolder.h"

namespace statusTest
{
// An unset variable gives an empty string, so callers can concatenate the result without checking
// for null.
wxString Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? wxString::FromUTF8(value) : wxString();
}

// An engine that counts every call that could reach a database, with the
// profile a server would have set.
class CountingEngine : public sqlSQLite
{
public:
    // The profile fields are written directly instead of through SetProfile, which is counted, so
    // a new engine starts with the caller's counter untouched. The counter belongs to the test;
    // the engine only keeps a pointer to it.
    CountingEngine(int* calls, const wxString& profile, const wxString& group, const wxString& access)
        : sqlSQLite("counting", true), m_calls(calls)
    {
        m_profileName = profile;
        m_profileGroup = group;
        m_profileAccess = access;
    }
    // Mimics a login changed elsewhere. It writes the field without counting, so a test can change
    // the cell's text and still expect zero calls.
    void SetGroup(const wxString& group) { m_profileGroup = group; }

    // The comma operator runs Count() first and then returns the base class's result, so the
    // engine still behaves as a normal one. The overrides below follow the same pattern.
    bool Select(const wxString& sql, sqlRecord* record) override { return Count(), sqlSQLite::Select(sql, record); }
    bool Query(const wxString& sql) override { return Count(), sqlSQLite::Query(sql); }
    int OpenCursor(const wxString& sql, sqlRecord* record) override
    {
        return Count(), sqlSQLite::OpenCursor(sql, record);
    }
    int OpenCursorRecord(const wxString& sql, sqlRecord* record) override
    {
        return Count(), sqlSQLite::OpenCursorRecord(sql, record);
    }
    sqlTable* SelectTable(const wxString& sql) override { return Count(), sqlSQLite::SelectTable(sql); }
    int SelectIntoTable(sqlTable* table, const wxString& sql, bool clear, int limit) override
    {
        return Count(), sqlSQLite::SelectIntoTable(table, sql, clear, limit);
    }
    bool SelectNow(const wxString& sql, sqlRecord* record) override
    {
        return Count(), sqlSQLite::SelectNow(sql, record);
    }
    // Profile and login calls are counted too, so a refresh that signed in again to learn the
    // user's name would show up just like a query.
    bool SetProfile(const wxString& name) override { return Count(), sqlSQLite::SetProfile(name); }
    bool Login(const wxString& code) override { return Count(), sqlSQLite::Login(code); }
    wxString GetVersion() override { return Count(), sqlSQLite::GetVersion(); }

private:
    void Count() { ++*m_calls; }
    int* m_calls;
};

// Gives each case its own data folder, configuration and application settings, then puts the
// process-wide state back. The context, the configuration, the settings and the working folder are
// all shared with the other window cases, so whatever a case changes there has to be undone in
// TearDown.
class StatusPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        advTools::SetDataPath(folder.path);
        myBaseContext::SetSecretKeyPath(folder.File("secret.key"));
        // The configuration and the application's settings the other window
        // cases run with are put back after each case.
        m_previousConfig = wxConfigBase::Set(new advConfig(folder.File("test.ini")));
        // Copied by value, and before the Settings call below reloads the shared document;
        // afterwards the old content could no longer be restored.
        m_previousSettings = *advApp::GetXmlSettings();
        Settings(wxString());
    }
    void TearDown() override
    {
        // wxWidgets defers the deletion of a top-level window, so the frame and its panel may
        // still exist while the rest of this method runs.
        if (frame)
            frame->Destroy();
        // The context outlives the case, so an engine left in it would appear in the next case's
        // identification cell. Passing false gives null for a kind without an engine, and those
        // kinds are skipped.
        for (int kind : {myBaseContext::KIND_WEB_KVB, myBaseContext::KIND_WEB_QRX, myBaseContext::KIND_CLOUD,
                         myBaseContext::KIND_CENTRAL_ZDPL})
            if (Context().GetEngineByType(kind, false))
                Context().CloseEngineByType(kind);
        // Set returns the configuration it replaces, here the advConfig made in SetUp, which is
        // deleted on the spot. The previous one becomes current again and is not deleted.
        delete wxConfigBase::Set(m_previousConfig);
        *advApp::GetXmlSettings() = m_previousSettings;
        advTools::SetDataPath(wxString());
        myBaseContext::SetSecretKeyPath(wxString());
        // Idle refreshes move the process into the data folder, which is the temporary folder in
        // most cases. Leaving it here lets later cases find their relative paths again before the
        // folder member is destroyed.
        wxSetWorkingDirectory(resources);
    }
    static myBaseContext& Context() { return *myApp::GetContext(); }
    // Wraps the body in a main element, writes it as the application's settings file and reloads
    // it. An identification element passed in thus becomes a direct child of main. The text is
    // converted to UTF-8 to match the XML declaration. The helper has to return void because
    // ASSERT_TRUE returns without a value.
    void Settings(const wxString& body)
    {
        WriteBytes(advXmlDocument::GetAppSettingsPath(),
                   std::string(("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<main>" + body + "</main>").utf8_str()));
        ASSERT_TRUE(advApp::GetXmlSettings()->LoadAsAppSettings());
    }
    // Keeps the frame in the member so that TearDown destroys it. The frame has to be shown, since
    // a hidden panel does not read its cells on idle.
    myStatusPanel* MakePanel()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "status", wxDefaultPosition, wxSize(900, 80));
        auto* panel = new myStatusPanel(advContext().SetParent(frame));
        frame->Show();
        return panel;
    }
    // Sends the idle events synchronously, without an event loop. The handler has run exactly the
    // given number of times on return, which is what makes the redraw counts below exact.
    static void Idle(wxWindow* window, int times)
    {
        for (int n = 0; n < times; ++n)
        {
            wxIdleEvent idle;
            idle.SetEventObject(window);
            window->ProcessWindowEvent(idle);
        }
    }

    // Read when the fixture is constructed, before SetUp and before any idle refresh can change
    // the working folder.
    const wxString resources = wxGetCwd();
    TempFolder folder{"rt-status"};
    RecordingPrompt prompt;
    wxFrame* frame = nullptr;

private:
    wxConfigBase* m_previousConfig = nullptr;
    advXmlDocument m_previousSettings;
};

TEST_F(StatusPanelTest, IdleRefreshTouchesNoEngineAndRedrawsOnlyChanges)
{
    int calls = 0;
    auto* engine = new CountingEngine(&calls, "anna", "CLUB", "A1");
    // The context takes the raw pointer and the cases never delete it themselves. They use it only
    // until CloseEngineByType is called for its kind.
    Context().SetRemoteEngine(myBaseContext::KIND_WEB_KVB, engine);
    myStatusPanel* panel = MakePanel();
    EXPECT_EQ(panel->GetCells().Get(myStatusCells::CELL_IDENTIFICATION).text, "anna (CLUB/A1)");
    // One event lets the panel settle, so the count taken next is a baseline without the first
    // drawing.
    Idle(panel, 1);
    const int redraws = panel->GetRedrawCount();

    Idle(panel, 200);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(panel->GetRedrawCount(), redraws);

    // A change of the login: that cell alone, once.
    engine->SetGroup("KVB");
    // Of the 50 events only the first finds a new text, CLUB turned into KVB; the other 49 find
    // the cell up to date. The count therefore rises by exactly one.
    Idle(panel, 50);
    EXPECT_EQ(panel->GetRedrawCount(), redraws + 1);
    EXPECT_EQ(panel->GetCells().Get(myStatusCells::CELL_IDENTIFICATION).text, "anna (KVB/A1)");
    // The return value tells whether the cell's text changed: false here because the idle events
    // already brought it up to date, true below once the engine is closed.
    EXPECT_FALSE(panel->RefreshIdentification());
    Context().CloseEngineByType(myBaseContext::KIND_WEB_KVB);
    EXPECT_TRUE(panel->RefreshIdentification());
    EXPECT_EQ(panel->GetCells().Get(myStatusCells::CELL_IDENTIFICATION).text, "Aucune Identification");
    EXPECT_EQ(calls, 0);

    // The working folder a dialog left behind is undone.
    wxSetWorkingDirectory(wxFileName::GetTempDir());
    Idle(panel, 1);
    EXPECT_EQ(wxGetCwd(), advTools::GetDataPath());

    // The network cell follows the servers that come and go.
    const wxString none = wxString::FromUTF8("Aucun réseau activé");
    EXPECT_EQ(panel->GetCells().Get(myStatusCells::CELL_NETWORK).text, none);
    // Declared before the server so that the handler given to it outlives it.
    wxEvtHandler sink;
    auto server =
        std::make_unique<advSocketServer>(&sink, LoopbackAddress(0), wxSOCKET_NOWAIT, "Socket Server Command");
    ASSERT_TRUE(server->IsOk());
    Idle(panel, 2);
    EXPECT_EQ(panel->GetCells().Get(myStatusCells::CELL_NETWORK).text,
              wxString::Format("Serveur 127.0.0.1:%d [JSON:0]", server->GetPort()));
    server.reset();
    Idle(panel, 2);
    EXPECT_EQ(panel->GetCells().Get(myStatusCells::CELL_NETWORK).text, none);
}

TEST_F(StatusPanelTest, AHiddenPanelReadsItsCellsAgainOnceShown)
{
    int calls = 0;
    auto* engine = new CountingEngine(&calls, "anna", "CLUB", "A1");
    Context().SetRemoteEngine(myBaseContext::KIND_WEB_KVB, engine);
    myStatusPanel* panel = MakePanel();
    Idle(panel, 1);
    const int redraws = panel->GetRedrawCount();
    // The main window steps back for another frame: its idle events read
    // nothing, but still put the working folder back.
    frame->Hide();
    // Changed while the frame is hidden, so a panel that still read its cells would show KVB in
    // the checks below instead of CLUB.
    engine->SetGroup("KVB");
    wxSetWorkingDirectory(wxFileName::GetTempDir());
    Idle(panel, 3);
    EXPECT_EQ(panel->GetRedrawCount(), redraws);
    EXPECT_EQ(panel->GetCells().Get(myStatusCells::CELL_IDENTIFICATION).text, "anna (CLUB/A1)");
    EXPECT_EQ(wxGetCwd(), advTools::GetDataPath());
    frame->Show();
    Idle(panel, 1);
    // A single idle event after showing is enough, and the change missed while hidden costs one
    // redraw.
    EXPECT_EQ(panel->GetRedrawCount(), redraws + 1);
    EXPECT_EQ(panel->GetCells().Get(myStatusCells::CELL_IDENTIFICATION).text, "anna (KVB/A1)");
}

TEST_F(StatusPanelTest, LoginDialogIsFilledFromWhatWasRemembered)
{
    Settings("<identification site_zdpl=\"https://zdpl.example.org\" publisher=\"https://soft.example.org\"/>");
    myStatusPanel* panel = MakePanel();
    {
        advDialogLogin dialog(advContext().SetParent(panel).SetLabel("Identification Z.D.P.L.").SetKey("ZDPL"));
        // Type 2 goes with the ZDPL key and KIND_CENTRAL_ZDPL. The account address is the
        // publisher setting followed by "/zdpl", and the link shows the site's address without its
        // scheme.
        panel->FillIdentification(dialog, 2);
        EXPECT_EQ(dialog.GetTitle(), "Identification Z.D.P.L.");
        EXPECT_TRUE(dialog.GetLogin().empty());
        EXPECT_TRUE(dialog.GetRememberPassword());
        EXPECT_FALSE(dialog.IsValidateEnabled());
        EXPECT_FALSE(dialog.IsDisconnectEnabled());
        EXPECT_EQ(dialog.GetAccountUrl(), "https://soft.example.org/zdpl");
        auto* link = dynamic_cast<wxHyperlinkCtrl*>(dialog.FindWindow("hyperlink_web"));
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->GetURL(), "https://zdpl.example.org");
        EXPECT_EQ(link->GetLabel(), "zdpl.example.org");
        // Typing both fields enables "Valider"; clearing one disables it.
        auto* login = dynamic_cast<wxTextCtrl*>(dialog.FindWindow("login"));
        auto* password = dynamic_cast<wxTextCtrl*>(dialog.FindWindow("pwd"));
        ASSERT_TRUE(login && password);
        login->SetValue("z@example.org");
        EXPECT_FALSE(dialog.IsValidateEnabled());
        password->SetValue("pw");
        EXPECT_TRUE(dialog.IsValidateEnabled());
        login->SetValue(wxString());
        EXPECT_FALSE(dialog.IsValidateEnabled());
    }

    ASSERT_TRUE(myIdentification::Write(2, "z@example.org", "pw", true));
    // The second write asks not to remember, and it wins over the first: the dialog below comes up
    // with an empty password and the box cleared.
    ASSERT_TRUE(myIdentification::Write(2, "other@example.org", "pw", false));
    int calls = 0;
    Context().SetRemoteEngine(myBaseContext::KIND_CENTRAL_ZDPL, new CountingEngine(&calls, "z@example.org", "ZDPL", ""));
    // True because the cell goes from no identification to the new engine's profile.
    EXPECT_TRUE(panel->RefreshIdentification());
    advDialogLogin dialog(advContext().SetParent(panel).SetLabel("Identification Z.D.P.L.").SetKey("ZDPL"));
    panel->FillIdentification(dialog, 2);
    EXPECT_EQ(dialog.GetLogin(), "z@example.org");
    EXPECT_TRUE(dialog.GetPassword().empty()) << "not remembered";
    EXPECT_FALSE(dialog.GetRememberPassword());
    EXPECT_TRUE(dialog.IsDisconnectEnabled());

    // "Déconnecter": the engine goes, the cell says so; "Quitter": nothing.
    EXPECT_FALSE(panel->FinishIdentification(dialog, 2, wxID_CANCEL));
    EXPECT_NE(Context().GetEngineByType(myBaseContext::KIND_CENTRAL_ZDPL, false), nullptr);
    // Disconnecting also returns false although it closes the engine. Among these cases only a
    // successful login returns true, so the result does not tell whether something changed.
    EXPECT_FALSE(panel->FinishIdentification(dialog, 2, advDialogLogin::ID_DISCONNECT));
    EXPECT_EQ(Context().GetEngineByType(myBaseContext::KIND_CENTRAL_ZDPL, false), nullptr);
    EXPECT_EQ(panel->GetCells().Get(myStatusCells::CELL_IDENTIFICATION).text, "Aucune Identification");
    EXPECT_TRUE(prompt.entries.empty());

    // Shown modal, "Quitter" ends it with nothing done; an unknown type
    // shows nothing.
    panel->CallAfter([] {
        // The dialog built above is also a top-level advDialogLogin, but it was never shown modal.
        // The IsModal test keeps EndModal away from it.
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* shown = dynamic_cast<advDialogLogin*>(window); shown && shown->IsModal())
                shown->EndModal(wxID_CANCEL);
    });
    // Blocks in its own event loop, where the call queued above runs and closes the dialog. That
    // call has to be queued first.
    EXPECT_FALSE(panel->ShowIdentification(3));
    // Nothing is queued to close a dialog this time, so the call must return without opening one
    // or the test would hang.
    EXPECT_FALSE(panel->ShowIdentification(4));
}

TEST_F(StatusPanelTest, AnUnknownOrganisationShowsTheKvbSite)
{
    Settings("<identification site_kvb=\"https://kvb.example.org\" site_zdpl=\"https://zdpl.example.org\"/>");
    myStatusPanel* panel = MakePanel();
    // The key matches neither configured site. Both are in the settings, so the link shows which
    // one serves as the fallback.
    advDialogLogin dialog(advContext().SetParent(panel).SetLabel("Identification").SetKey("ABC"));
    panel->FillIdentification(dialog, 1);
    auto* link = dynamic_cast<wxHyperlinkCtrl*>(dialog.FindWindow("hyperlink_web"));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetURL(), "https://kvb.example.org");
    EXPECT_EQ(link->GetLabel(), "kvb.example.org");
}

TEST_F(StatusPanelTest, LoginOnTheWebDatabaseSetsTheProfile)
{
    std::string required;
    RT_REQUIRE_SERVICE("RT_WEBDB_HOST", required);
    Settings("<web_database><web_kvb server=\"" + Env("RT_WEBDB_HOST") + "\" token=\"" + Env("RT_WEBDB_TOKEN") +
             "\"/></web_database>");
    myStatusPanel* panel = MakePanel();
    advDialogLogin dialog(advContext().SetParent(panel).SetLabel("Identification K.V.B.").SetKey("KVB"));
    panel->FillIdentification(dialog, 1);
    dialog.SetLogin(Env("RT_WEBDB_PROFILE"));
    // The failed attempt comes first, on the same dialog, to show that it leaves the cell
    // unidentified and does not prevent the login that follows.
    dialog.SetPassword("wrong-code");
    EXPECT_FALSE(panel->FinishIdentification(dialog, 1, wxID_OK));
    // Without a message pane the engine's own error lines are boxes too.
    const auto connectionBoxes = [this] {
        std::vector<wxString> texts;
        for (const auto& entry : prompt.entries)
            if (entry.caption == "Erreur Connexion")
                texts.push_back(entry.text);
        return texts;
    };
    ASSERT_EQ(connectionBoxes().size(), 1u);
    EXPECT_EQ(connectionBoxes()[0], "Mot de Passe Incorrect ...");
    EXPECT_EQ(panel->GetCells().Get(myStatusCells::CELL_IDENTIFICATION).text, "Aucune Identification");

    dialog.SetPassword(Env("RT_WEBDB_CODE"));
    dialog.SetRememberPassword(true);
    EXPECT_TRUE(panel->FinishIdentification(dialog, 1, wxID_OK));
    EXPECT_EQ(panel->GetCells().Get(myStatusCells::CELL_IDENTIFICATION).text,
              Env("RT_WEBDB_PROFILE") + " (" + Env("RT_WEBDB_GROUP") + "/" + Env("RT_WEBDB_ACCESS") + ")");
    // The password is stored because the box was ticked before the successful login.
    EXPECT_EQ(myIdentification::Read(1).password, Env("RT_WEBDB_CODE"));
    EXPECT_EQ(connectionBoxes().size(), 1u);
}

TEST_F(StatusPanelTest, ChosenNodeRestylesTheBannerAndTheStrip)
{
    // The main window needs the real resources, since its pictures are named relative to the
    // working folder, as in "./res/". Both paths therefore leave the temporary folder before the
    // window is built.
    wxSetWorkingDirectory(resources);
    advTools::SetDataPath(resources);
    auto* main = new myAuiFrameMain(advContext().SetLabel("main"));
    // Kept in the fixture's member so that TearDown destroys the main window like any other frame.
    frame = main;
    myPanelNavigation* navigation = main->GetNavigationPanel();
    ASSERT_NE(navigation, nullptr);
    ASSERT_NE(main->GetBanner(), nullptr);
    auto* status = dynamic_cast<myStatusPanel*>(main->GetManager()->GetStatusPanel());
    ASSERT_NE(status, nullptr);

    advPanelNavigationPageAccordion* competition = navigation->GetCompetitionPage();
    ASSERT_NE(competition, nullptr);
    wxXmlNode* root = competition->GetDocuments()[0]->GetRoot();
    // Searched in two steps, the folder first and then the item inside it, so that an item with
    // the same name in another folder is not picked.
    wxXmlNode* folder = advXmlDocument::FindNodeFrom(root, "item", "name", "Concurrents");
    ASSERT_NE(folder, nullptr);
    wxXmlNode* node = advXmlDocument::FindNodeFrom(folder, "item", "name", "Inscriptions");
    ASSERT_NE(node, nullptr);
    navigation->SetCurrentNode(node);
    myBanner* banner = main->GetBanner();
    EXPECT_EQ(banner->GetTitle(), "Concurrents - Inscriptions");
    EXPECT_EQ(banner->GetLeftPicture(), "./res/32x32_competition.png");
    EXPECT_EQ(banner->GetRightPicture(), "16x16_inscription.png");
    EXPECT_EQ(banner->GetTextColour(), wxColour(20, 80, 20));
    EXPECT_EQ(banner->GetStartColour(), wxColour(226, 240, 226));
    EXPECT_EQ(banner->GetEndColour(), wxColour(180, 214, 180));
    EXPECT_EQ(status->GetTextColour(), wxColour(20, 80, 20));
    EXPECT_EQ(status->GetStartColour(), wxColour(226, 240, 226));
    EXPECT_EQ(status->GetEndColour(), wxColour(180, 214, 180));

    // A band that no style defines, on the calendar page: the theme and the
    // logo, the calendar's picture.
    advPanelNavigationPageTree* calendar = navigation->GetCalendarPage();
    ASSERT_NE(calendar, nullptr);
    wxXmlNode* calendarRoot = calendar->GetDocuments()[0]->GetRoot();
    wxXmlNode* day = advXmlDocument::GetFirstChildElement(calendarRoot);
    // Style definitions can stand before the entries at the top of the document, so they are
    // skipped to reach the first real node.
    while (day && day->GetName() == "style_band")
        day = advXmlDocument::GetNextSiblingElement(day);
    ASSERT_NE(day, nullptr);
    advXmlDocument::SetAttribute(day, "style_band", "nowhere");
    const myPanelNavigation::NodeStyle style = navigation->GetNodeStyle(day);
    // A null node gives the theme's own style, the reference for the comparison. The unknown band
    // falls back to it for the picture and the three colours, while the icon still comes from the
    // calendar page.
    const myPanelNavigation::NodeStyle theme = navigation->GetNodeStyle(nullptr);
    EXPECT_EQ(style.icon, calendar->GetImage("./res/32x32_competition.png"));
    EXPECT_EQ(style.picture, theme.picture);
    EXPECT_EQ(style.text, theme.text);
    EXPECT_EQ(style.start, theme.start);
    EXPECT_EQ(style.end, theme.end);
}
} // namespace statusTest
