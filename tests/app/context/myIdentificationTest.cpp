// The web identification: what the INI file keeps (the password protected,
// a clear one protected on first read, nothing of it once "remember" is
// unticked), the account pages, the status text of each engine, and the
// login against the web database script on loopback (tests/services/webdb).
#include <memory>

#include <wx/config.h>

#include "advFileTestSupport.h"
#include "advConfig.h"
#include "advXmlDocument.h"
#include "myBase.h"
#include "myBaseContext.h"
#include "myBaseTestSupport.h"
#include "myIdentification.h"
#include "sqlSQLite.h"
#include "testMessageLines.h"
#include "testSupport.h"

namespace identificationTest
{
wxString Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? wxString::FromUTF8(value) : wxString();
}

// An engine whose profile the test sets as a server would.
wxString SinkText(const MessageLines& sink)
{
    wxString text;
    for (const auto& line : sink.lines)
        text += line.first + "\n";
    return text;
}

class ProfileEngine : public sqlSQLite
{
public:
    ProfileEngine(const wxString& profile, const wxString& group, const wxString& access)
        : sqlSQLite("profile", true)
    {
        m_profileName = profile;
        m_profileGroup = group;
        m_profileAccess = access;
    }
};

class IdentificationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        advTools::SetDataPath(folder.path);
        myBaseContext::SetSecretKeyPath(folder.File("secret.key"));
        services.settings = &settings;
        delete wxConfigBase::Set(new advConfig(folder.File("test.ini")));
        Settings(wxString());
    }
    void TearDown() override
    {
        context.reset();
        delete wxConfigBase::Set(nullptr);
        advTools::SetDataPath(wxString());
        myBaseContext::SetSecretKeyPath(wxString());
    }
    void Settings(const wxString& body)
    {
        const wxString path = advXmlDocument::GetAppSettingsPath();
        WriteBytes(path, std::string(("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<main>" + body + "</main>").utf8_str()));
        ASSERT_TRUE(settings.LoadAsAppSettings());
    }
    static wxString Ini(const wxString& key)
    {
        return advConfig::Get()->ReadString(myIdentification::GROUP, key, "(absent)");
    }

    TempFolder folder{"rt-ident"};
    advXmlDocument settings;
    MessageLines sink;
    TestAppServices services{&sink};
    RecordingPrompt prompt;
    std::unique_ptr<myBaseContext> context = std::make_unique<myBaseContext>();
};

TEST_F(IdentificationTest, PasswordIsKeptProtectedAndForgottenWhenNotRemembered)
{
    EXPECT_EQ(myIdentification::Read(1).remember, true);
    EXPECT_TRUE(myIdentification::Read(1).login.empty());

    ASSERT_TRUE(myIdentification::Write(1, "anna@example.org", wxString::FromUTF8("s3cret-é"), true));
    EXPECT_EQ(Ini("login1"), "anna@example.org");
    EXPECT_TRUE(Ini("password1").StartsWith("protected:"));
    EXPECT_FALSE(Ini("password1").Contains("s3cret"));
    myIdentification::Stored stored = myIdentification::Read(1);
    EXPECT_EQ(stored.login, "anna@example.org");
    EXPECT_EQ(stored.password, wxString::FromUTF8("s3cret-é"));
    EXPECT_TRUE(stored.remember);
    // Other types keep their own entries.
    EXPECT_TRUE(myIdentification::Read(3).login.empty());

    // Unticked: the flag, the login kept, the password gone.
    ASSERT_TRUE(myIdentification::Write(1, "anna@example.org", wxString::FromUTF8("s3cret-é"), false));
    EXPECT_EQ(Ini("password1"), "(absent)");
    stored = myIdentification::Read(1);
    EXPECT_EQ(stored.login, "anna@example.org");
    EXPECT_TRUE(stored.password.empty());
    EXPECT_FALSE(stored.remember);

    // A password an older version left in clear is taken, then protected.
    advConfig::Get()->WriteString(myIdentification::GROUP, "password2", "plain-text");
    EXPECT_EQ(myIdentification::Read(2).password, "plain-text");
    EXPECT_TRUE(Ini("password2").StartsWith("protected:"));
    EXPECT_EQ(myIdentification::Read(2).password, "plain-text");

    // Under another installation's key the password must be typed again.
    myBaseContext::SetSecretKeyPath(folder.File("other.key"));
    EXPECT_TRUE(myIdentification::Read(2).password.empty());
}

TEST_F(IdentificationTest, AccountPagesAreSecureWithTheLoginEncoded)
{
    EXPECT_TRUE(myIdentification::GetAccountUrl(1, "a@b.org").empty()); // no site set
    Settings("<identification site_kvb=\"https://kvb.example.org/\" publisher=\"https://soft.example.org\" "
             "site_zdpl=\"http://zdpl.example.org\"/><club_qrx server=\"https://club.example.org\"/>");
    EXPECT_EQ(myIdentification::GetAccountUrl(1, wxString::FromUTF8("a.b+c@d.org&x=1 é")),
              "https://kvb.example.org/login.php?email=a.b%2Bc%40d.org%26x%3D1%20%C3%A9");
    EXPECT_EQ(myIdentification::GetAccountUrl(2, "x"), "https://soft.example.org/zdpl");
    EXPECT_EQ(myIdentification::GetAccountUrl(3, "x"), "https://club.example.org/resultat/bo/login.php");
    EXPECT_TRUE(myIdentification::GetAccountUrl(4, "x").empty());
    // The registration sites by organisation code, "KVB" for any other.
    EXPECT_EQ(myIdentification::GetRegistrationSite("ZDPL"), "http://zdpl.example.org");
    EXPECT_EQ(myIdentification::GetRegistrationSite("other"), "https://kvb.example.org/");
    // A site in clear over the network is refused, as the client that
    // connects reads its address; this machine's loopback is not.
    for (const char* site :
         {"http://kvb.example.org", "http://127.0.0.1.evil.example", "http://127.0.0.1.evil.example/",
          "http://127.0.0.1@evil.example", "http://evil.example#@127.0.0.1", "ftp://127.0.0.1"})
    {
        Settings("<identification site_kvb=\"" + wxString(site) + "\"/>");
        EXPECT_TRUE(myIdentification::GetAccountUrl(1, "a@b.org").empty()) << site;
    }
    Settings("<identification site_kvb=\"http://127.0.0.1:8080/\"/>");
    EXPECT_EQ(myIdentification::GetAccountUrl(1, "a@b.org"), "http://127.0.0.1:8080/login.php?email=a%40b.org");
}

TEST_F(IdentificationTest, StatusTextFollowsTheFirstEngineLoggedIn)
{
    EXPECT_EQ(myIdentification::GetStatusText(*context), "Aucune Identification");
    struct Case
    {
        int kind;
        const char* group;
        const char* access;
        const char* expected;
    };
    const Case cases[] = {
        {myBaseContext::KIND_CENTRAL_ZDPL, "ZDPL", "X", "p (ZDPL)"},
        {myBaseContext::KIND_CENTRAL_ZDPL, "CLUB", "X", "p (CLUB/X)"},
        {myBaseContext::KIND_CLOUD, "VKTRN", "X", "p (VKTRN)"},
        {myBaseContext::KIND_CLOUD, "vktrn", "X", "p (vktrn/X)"},
        {myBaseContext::KIND_WEB_QRX, "G", "A", "p (GA)"},
        {myBaseContext::KIND_WEB_QRX, "", "A", "p (A)"},
        {myBaseContext::KIND_WEB_KVB, "CLUB", "A01,B02", "p (CLUB/A01,B02)"},
    };
    // Each case is logged in above the previous ones: it takes the text.
    for (const Case& c : cases)
    {
        context->SetRemoteEngine(c.kind, new ProfileEngine("p", c.group, c.access));
        EXPECT_EQ(myIdentification::GetStatusText(*context), c.expected) << c.expected;
    }
    // An engine without profile is not logged in.
    context->SetRemoteEngine(myBaseContext::KIND_WEB_KVB, new ProfileEngine("", "KVB", ""));
    EXPECT_EQ(myIdentification::GetStatusText(*context), "p (A)") << "the ski-school web is next";
}

TEST_F(IdentificationTest, LoginOnTheWebDatabase)
{
    std::string required;
    RT_REQUIRE_SERVICE("RT_WEBDB_HOST", required);
    Settings("<web_database><web_kvb server=\"" + Env("RT_WEBDB_HOST") + "\" token=\"" + Env("RT_WEBDB_TOKEN") +
             "\"/></web_database>");

    // An account the engine would misread, an unknown account, a wrong
    // password: the boxes (the server does not tell an unknown account from
    // a wrong password), nothing stored.
    EXPECT_EQ(myIdentification::Login(*context, 1, "nobody@example.org/" + Env("RT_WEBDB_CODE"), "x", true),
              myIdentification::BAD_LOGIN);
    EXPECT_EQ(myIdentification::Login(*context, 1, "nobody@example.org", Env("RT_WEBDB_CODE"), true),
              myIdentification::BAD_PASSWORD);
    EXPECT_EQ(myIdentification::Login(*context, 1, Env("RT_WEBDB_PROFILE"), "wrong-code", true),
              myIdentification::BAD_PASSWORD);
    ASSERT_EQ(prompt.entries.size(), 3u) << SinkText(sink);
    EXPECT_EQ(prompt.entries[0].text, "Email nobody@example.org/" + Env("RT_WEBDB_CODE") + " incorrect ou inexistant ...");
    EXPECT_EQ(prompt.entries[1].text, "Mot de Passe Incorrect ...");
    EXPECT_EQ(prompt.entries[2].text, "Mot de Passe Incorrect ...");
    for (const auto& entry : prompt.entries)
    {
        EXPECT_EQ(entry.caption, "Erreur Connexion");
        EXPECT_EQ(entry.style, wxOK | wxICON_ERROR);
    }
    EXPECT_EQ(Ini("login1"), "(absent)");
    EXPECT_EQ(myIdentification::GetStatusText(*context), "Aucune Identification");

    // The right ones: the profile with the server's group and access, the
    // account remembered.
    ASSERT_EQ(myIdentification::Login(*context, 1, Env("RT_WEBDB_PROFILE"), Env("RT_WEBDB_CODE"), true),
              myIdentification::LOGGED)
        << SinkText(sink);
    EXPECT_EQ(myIdentification::GetStatusText(*context),
              Env("RT_WEBDB_PROFILE") + " (" + Env("RT_WEBDB_GROUP") + "/" + Env("RT_WEBDB_ACCESS") + ")");
    EXPECT_EQ(myIdentification::Read(1).login, Env("RT_WEBDB_PROFILE"));
    EXPECT_EQ(myIdentification::Read(1).password, Env("RT_WEBDB_CODE"));
    EXPECT_EQ(prompt.entries.size(), 3u);

    // Disconnected: the engine goes, and with it the identification.
    EXPECT_TRUE(context->CloseEngineByType(myBaseContext::KIND_WEB_KVB));
    EXPECT_EQ(myIdentification::GetStatusText(*context), "Aucune Identification");
}
} // namespace identificationTest
