// The database context: choosing the profile, opening SQLite and the test
// MariaDB, switching and closing, stored passwords, the club list and the
// member numbers, the federation plug-in library (a fake one built with
// the tests), the application's Lua functions.
#include <chrono>
#include <memory>
#include <string>

#include <sys/stat.h>
#include <wx/filefn.h>
#include <unistd.h>

#include <cjson/cJSON.h>
#include <lua.hpp>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/xml/xml.h>

#include "advFileTestSupport.h"
#include "advXmlDocument.h"
#include "myAppLua.h"
#include "myBase.h"
#include "myBaseContext.h"
#include "myBaseQRX.h"
#include "myBaseZQW.h"
#include "myBaseTestSupport.h"
#include "sqlCURL.h"
#include "sqlMySQL.h"
#include "sqlMySQLTestSupport.h"
#include "sqlODBC.h"
#include "sqlODBCTestSupport.h"
#include "sqlSQLite.h"
#include "sqlTable.h"
#include "testMessageLines.h"
#include "testSupport.h"

namespace
{
// Joins the texts in the order they were written, without their levels. The sink is a parameter
// because the ODBC test also reads the lines of its separate administration connection.
wxString Text(const MessageLines& sink)
{
    wxString text;
    for (const auto& line : sink.lines)
        text += line.first + "\n";
    return text;
}

// A context on a private program folder whose settings the test writes.
class ContextTest : public ::testing::Test
{
protected:
    // Nothing is opened here: a test first writes its settings, then calls ChooseDatabase or one
    // of the other opening methods. The key file lies in the private folder too, so passwords are
    // never protected under a key belonging to the workstation.
    void SetUp() override
    {
        advTools::SetDataPath(folder.path);
        myBase::SetDataFolder(Resources());
        myBaseContext::SetSecretKeyPath(folder.File("secret.key"));
        // The services keep the address of the fixture's document. Settings() reloads that same
        // object, so a context already created sees the new content without being built again.
        services.settings = &settings;
    }
    void TearDown() override
    {
        // The context is destroyed while its folder settings still hold; only then are the static
        // paths emptied, since they would otherwise leak into the next test.
        context.reset();
        advTools::SetDataPath(wxString());
        myBase::SetDataFolder(wxString());
        myBaseContext::SetSecretKeyPath(wxString());
    }

    // The settings document of the program folder, saved and loaded.
    void Settings(const wxString& body)
    {
        // The body is placed inside "main" and written as UTF-8, so accented passwords survive. A
        // failed assertion in this helper ends the helper only, not the test that called it.
        const wxString path = advXmlDocument::GetAppSettingsPath();
        WriteBytes(path, std::string(("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<main>" + body + "</main>").utf8_str()));
        ASSERT_TRUE(settings.LoadAsAppSettings());
    }
    // Reads the file on disk and not the document in memory. Checks that a password is not kept in
    // clear, or that nothing was written, must look at what really reached the file.
    wxString Saved() { return wxString::FromUTF8(ReadBytes(advXmlDocument::GetAppSettingsPath())); }

    // Members are destroyed in reverse order: the context goes before the services, the sink and
    // the settings it works with, and the folder goes last.
    TempFolder folder{"rt-context"};
    advXmlDocument settings;
    MessageLines sink;
    TestAppServices services{&sink};
    RecordingPrompt prompt;
    std::unique_ptr<myBaseContext> context = std::make_unique<myBaseContext>();
};

// The element's own name is the profile name. An empty file name is allowed and leads to the
// default file of the program folder, "database/kvbski.db3".
wxString SQLiteProfile(const char* name, const wxString& file = wxString())
{
    return wxString::Format("<%s engine=\"sqlite\" db=\"%s\"/>", name, file);
}

// A folder of the HTTPS test server whose files the test writes (the server
// answers any query of a path with its file), removed at the end.
struct ServedFolder
{
    // "url" and "path" name one folder, seen through the server and on the disk. The process
    // number in the name keeps two test runs on one server apart. The folder itself appears only
    // with the first Write.
    ServedFolder(const std::string& https, const std::string& files, const char* prefix)
    {
        // The test server's certificate may come from a private authority, so the one named in the
        // environment is given to the client before any request is made.
        const char* authority = std::getenv("RT_TEST_CA");
        sqlCURL::SetCertificateAuthority(authority ? wxString::FromUTF8(authority) : wxString());
        const wxString name = wxString::Format("%s-%d", prefix, static_cast<int>(getpid()));
        url = wxString::FromUTF8(https) + "/files/" + name;
        path = wxString::FromUTF8(files) + "/" + name;
    }
    // Removal in the destructor also happens when a failed assertion leaves the test early.
    ~ServedFolder() { wxFileName::Rmdir(path, wxPATH_RMDIR_RECURSIVE); }
    // Parent folders are made as needed: for "resultat/service/is_signature_ok.php" both
    // "resultat" and "service" are created first. False means that either the folder or the file
    // could not be written.
    bool Write(const wxString& relative, const std::string& bytes) const
    {
        const wxString file = path + "/" + relative;
        return wxFileName::Mkdir(wxFileName(file).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL) &&
               WriteBytes(file, bytes);
    }

    wxString url;
    wxString path;
};

// With a single profile there is nothing to choose, so the user is not asked. The profile gives no
// file, which makes this also the test of the default file's place and creation.
TEST_F(ContextTest, ProfileCountDecidesTheQuestion)
{
    // One profile: opened without a question; the database file is made.
    Settings("<database>" + SQLiteProfile("Seule") + "</database>");
    ASSERT_TRUE(context->ChooseDatabase());
    EXPECT_TRUE(prompt.entries.empty());
    EXPECT_TRUE(wxFileExists(folder.File("database/kvbski.db3")));
    ASSERT_NE(context->GetEngine(), nullptr);
    EXPECT_EQ(context->GetEngine()->GetKind(), sqlEngineSQLite);
    EXPECT_EQ(context->GetEngine()->GetName(), "Base SQLite-" + folder.File("database/kvbski.db3"));
    EXPECT_EQ(context->GetDatabaseName(), "Seule");
    EXPECT_TRUE(context->IsCurrentLocal());
    // While the local database is the current one, both getters return the same object, not two
    // objects over one file.
    EXPECT_EQ(context->GetBase(), context->GetLocalBase());
    ASSERT_NE(context->GetBase()->GetTable("Evenement"), nullptr);
}

// The name in the settings decides only which entry is shown first; the user's answer decides what
// is opened.
TEST_F(ContextTest, ThreeProfilesAskWithTheNamedOneFirst)
{
    struct Case
    {
        const char* name;   // "name" of main/database
        int answer;         // the user's choice
        int initial;        // the index shown first
        const char* opened; // the profile opened, empty: none
    };
    // In the second case "C" is named, so index 2 is shown first, but answer 0 opens "A". An
    // unknown name such as "X", or none, shows index 0. Answer -1 is a cancelled dialog: nothing
    // is opened and ChooseDatabase returns false.
    const Case cases[] = {{"B", 1, 1, "B"}, {"C", 0, 2, "A"}, {"X", 2, 0, "C"}, {"", 0, 0, "A"}, {"B", -1, 1, ""}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new context for each case, so that a database opened in the previous turn cannot
        // satisfy the checks of this one.
        context = std::make_unique<myBaseContext>();
        prompt.entries.clear();
        prompt.answers = {c.answer};
        Settings(wxString::Format("<database name=\"%s\">", c.name) + SQLiteProfile("A", folder.File("a.db3")) +
                 SQLiteProfile("B", folder.File("b.db3")) + SQLiteProfile("C", folder.File("c.db3")) +
                 "</database>");
        // Notes the index offered first, then leaves the recording and the answer to the base
        // class. It starts at -2, which is neither a list index nor the -1 of a cancelled choice,
        // so a question that never came would show.
        struct Initial : RecordingPrompt
        {
            int initial = -2;
            int Choice(const wxString& m, const wxString& t, const wxArrayString& c, int i) override
            {
                initial = i;
                return RecordingPrompt::Choice(m, t, c, i);
            }
        } choice;
        choice.answers = {c.answer};
        EXPECT_EQ(context->ChooseDatabase(), *c.opened != 0);
        // The question reaches this newer prompt and not the fixture's. It must be asked exactly
        // once, and the assertion also guards the access to entries[0] below.
        ASSERT_EQ(choice.entries.size(), 1u);
        EXPECT_EQ(choice.entries[0].text, L"Choix de la Base de Données");
        EXPECT_EQ(choice.entries[0].caption, "Connexion");
        EXPECT_EQ(choice.entries[0].choices, wxArrayString(3, std::array<wxString, 3>{"A", "B", "C"}.data()));
        EXPECT_EQ(choice.initial, c.initial);
        if (*c.opened)
            EXPECT_EQ(context->GetDatabaseName(), c.opened);
        else
            EXPECT_EQ(context->GetEngine(), nullptr);
    }
}

// A settings file without a "database" element and one with an empty element are treated alike:
// one message, no engine and no login dialog.
TEST_F(ContextTest, NoProfileIsRefusedWithAMessage)
{
    // No built-in server or login is ever tried.
    for (const char* body : {"", "<database/>"})
    {
        SCOPED_TRACE(body);
        prompt.entries.clear();
        Settings(body);
        EXPECT_FALSE(context->ChooseDatabase());
        EXPECT_EQ(context->GetEngine(), nullptr);
        ASSERT_EQ(prompt.entries.size(), 1u);
        EXPECT_FALSE(prompt.entries[0].text.empty());
        EXPECT_TRUE(prompt.loginsAsked.empty());
    }
}

// A profile without a server or a user leads to one login dialog, filled with what the profile
// does hold. If the answer is cancelled or incomplete, the opening fails and the settings file
// stays as it was.
TEST_F(ContextTest, ProfileWithoutServerOrUserAsksThem)
{
    // Cancelled, or confirmed without a value: nothing opened, nothing
    // written.
    struct Case
    {
        // The first two cases cancel. The other three confirm with a blank server, port 0 and an
        // empty user in turn. A profile without "engine" is taken as MySQL, and one without "port"
        // is shown with 3306.
        const char* profile;
        const char* presetServer;
        int presetPort;
        const char* presetUser;
        bool confirm;
        advServerLogin answer;
    } cases[] = {
        {"<M engine=\"mysql\" server=\"\" user=\"u\" port=\"3310\"/>", "", 3310, "u", false, {}},
        {"<M server=\"db.example\"/>", "db.example", 3306, "", false, {}},
        {"<M/>", "", 3306, "", true, {"  ", 3306, "u", "p"}},
        {"<M/>", "", 3306, "", true, {"h", 0, "u", "p"}},
        {"<M/>", "", 3306, "", true, {"h", 3306, "", "p"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.profile);
        RecordingPrompt asked;
        // Without a queued login the prompt behaves as if the dialog had been cancelled.
        if (c.confirm)
            asked.logins = {c.answer};
        Settings(wxString("<database>") + c.profile + "</database>");
        // Taken after Settings() has written the file, so the comparison at the end sees only what
        // ChooseDatabase may have changed.
        const wxString before = Saved();
        EXPECT_FALSE(context->ChooseDatabase());
        EXPECT_EQ(context->GetEngine(), nullptr);
        ASSERT_EQ(asked.loginsAsked.size(), 1u);
        EXPECT_EQ(asked.entries[0].caption, "Information Serveur MySQL");
        EXPECT_EQ(asked.loginsAsked[0].server, c.presetServer);
        EXPECT_EQ(asked.loginsAsked[0].port, c.presetPort);
        EXPECT_EQ(asked.loginsAsked[0].user, c.presetUser);
        EXPECT_TRUE(asked.loginsAsked[0].password.empty());
        // A confirmed but unusable answer leaves two entries, the dialog and the refusal. A
        // cancelled dialog leaves only itself, because the user needs no message about their own
        // decision.
        EXPECT_EQ(asked.entries.size(), c.confirm ? 2u : 1u) << "a refused answer is told";
        EXPECT_EQ(Saved(), before);
    }
}

// A profile that names only a database is completed by the user's answer. After a successful
// opening the answer is written back, and a second start must then manage without any question.
TEST_F(ContextTest, ServerLoginGivenByTheUserOpensAndIsKept)
{
    RT_REQUIRE_MYSQL();
    ScratchDatabase<sqlMySQLChrono> scratch("login");
    ASSERT_TRUE(scratch.engine);
    ASSERT_TRUE(RunScripts(*scratch.engine, {"database/mariadb/schema.sql", "database/reference.sql"}));
    const MySQLServer& server = scratch.Server();
    Settings(wxString::Format("<database><Serveur db=\"%s\"/></database>", scratch.name));
    // The blanks around the host are deliberate: they must be trimmed before connecting, and the
    // saved "server" attribute is compared with the bare host.
    prompt.logins = {{" " + server.host + " ", server.port, server.user, server.password}};
    ASSERT_TRUE(context->ChooseDatabase()) << Text(sink);
    EXPECT_EQ(context->GetEngine()->GetKind(), sqlEngineMySQL);
    EXPECT_EQ(context->GetEngine()->GetName(), "Base MySQL-" + server.host);
    // The profile now names the server and login; the password is kept
    // protected only.
    advXmlDocument saved;
    // A separate document is loaded from the file, so the attributes compared are those stored on
    // disk.
    ASSERT_TRUE(saved.LoadAsAppSettings());
    wxXmlNode* profile = saved.GetMainNode("database/Serveur");
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->GetAttribute("server"), server.host);
    EXPECT_EQ(profile->GetAttribute("port"), wxString::Format("%d", server.port));
    EXPECT_EQ(profile->GetAttribute("user"), server.user);
    // With an empty password the text searched below would be two quotation marks, which any empty
    // attribute contains. The check therefore makes sense only when a password exists.
    if (!server.password.empty())
    {
        EXPECT_FALSE(profile->GetAttribute("pwd_protected").empty());
        EXPECT_FALSE(Saved().Contains("\"" + server.password + "\""));
    }
    // The next start asks nothing.
    context = std::make_unique<myBaseContext>();
    // The settings are read from the file again, so the second context depends on what was saved
    // and not on what the first one left in memory.
    ASSERT_TRUE(settings.LoadAsAppSettings());
    prompt.loginsAsked.clear();
    ASSERT_TRUE(context->ChooseDatabase()) << Text(sink);
    EXPECT_TRUE(prompt.loginsAsked.empty());
}

// A password typed in clear into a profile is replaced at the first opening. The second opening
// and the plug-in library then show that the connection still works with the protected form.
TEST_F(ContextTest, MariaDBProfileOpensAndItsPasswordIsStoredProtected)
{
    RT_REQUIRE_MYSQL();
    ScratchDatabase<sqlMySQLChrono> scratch("context");
    ASSERT_TRUE(scratch.engine);
    ASSERT_TRUE(RunScripts(*scratch.engine, {"database/mariadb/schema.sql", "database/reference.sql"}));
    const MySQLServer& server = scratch.Server();
    // Engine written in capitals: not "sqlite", so MySQL.
    Settings(wxString::Format("<database><Serveur engine=\"SQLite\" server=\"%s\" port=\"%d\" db=\"%s\" user=\"%s\" "
                              "pwd=\"%s\"/></database>",
                              server.host, server.port, scratch.name, server.user, server.password));
    ASSERT_TRUE(context->ChooseDatabase()) << Text(sink);
    ASSERT_NE(context->GetEngine(), nullptr);
    EXPECT_EQ(context->GetEngine()->GetKind(), sqlEngineMySQL);
    EXPECT_EQ(context->GetEngine()->GetName(), "Base MySQL-" + server.host);
    EXPECT_NE(context->GetBase()->GetTable("Evenement"), nullptr);
    // The password read in clear is now stored protected and blanked.
    wxXmlNode* profile = context->GetProfileNode();
    // The clear attribute remains but is blank, while the protected one is filled. From here on
    // only the protected value can supply the password.
    EXPECT_EQ(profile->GetAttribute("pwd"), "");
    EXPECT_FALSE(profile->GetAttribute("pwd_protected").empty());
    if (!server.password.empty())
    {
        EXPECT_FALSE(Saved().Contains("\"" + server.password + "\""));
    }
    // A second context opens with the protected form.
    context = std::make_unique<myBaseContext>();
    ASSERT_TRUE(context->ChooseDatabase()) << Text(sink);
    EXPECT_EQ(context->GetEngine()->GetKind(), sqlEngineMySQL);
    // The plug-in library, loaded while MySQL is current, gets its
    // connection (the fake answers 2 once it has one).
    context->SetPluginPath(wxString::FromUTF8(BuiltBeside(RT_FAKE_PLUGIN)));
    // The library is loaded by this first call, which passes the connection to connectMySQL before
    // asking showConcurRelais. In the fake, 2 means a connection was given, 1 a null one, and 0
    // that connectMySQL was never called.
    EXPECT_EQ(context->PluginShowConcurRelais(nullptr, 0), 2);
}

// The tunnel program is started with separate arguments and not through a command line for a
// shell. The test also covers a client that ends early and a host name that looks like an option.
TEST_F(ContextTest, SshTunnelIsStartedWithAnArgumentVector)
{
    // A stand-in for the SSH client writes its arguments, one a line, and
    // ends: the tunnel never accepts, and the connection is refused without
    // waiting out the minute the settings allow.
    const wxString program = folder.File("fake-ssh");
    // The script writes to its own path plus ".args", so the test finds the arguments beside the
    // program. Its existence also proves that the program ran.
    WriteBytes(program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n");
    chmod(program.utf8_str(), 0700);
    Settings(wxString::Format("<database><T server=\"db.example.org\" user=\"chrono\" plink=\"1\"/></database>"
                              "<ssh_tunnel program=\"%s\" host=\"ssh.example.org\" user=\"tunnel\" "
                              "key=\"/keys/id ed25519\" wait_ms=\"60000\"/>",
                              program));
    AssertCounter asserts;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(context->ChooseDatabase());
    // The settings allow 60,000 ms. Returning within 30 seconds shows that the end of the client
    // is noticed and the full wait is cut short.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_GE(asserts.Count(), 1);
    const wxString args = wxString::FromUTF8(ReadBytes(program + ".args"));
    // The key path contains a space and still fills one line, so it travelled as one argument.
    // Local port 3307 leads to 3306 on the far side, and 22 is used because the settings name no
    // SSH port. BatchMode keeps the client from waiting for an answer nobody can type.
    EXPECT_EQ(args, "-N\n-L\n3307:localhost:3306\n-p\n22\n-i\n/keys/id ed25519\n-o\nBatchMode=yes\n-o\n"
                    "StrictHostKeyChecking=yes\n-o\nExitOnForwardFailure=yes\ntunnel@ssh.example.org\n");
    // A value that would read as an option is refused before anything runs.
    wxRemoveFile(program + ".args");
    Settings("<database><T server=\"db.example.org\" user=\"chrono\" plink=\"1\"/></database>"
             "<ssh_tunnel program=\"" + program + "\" host=\"-oProxyCommand=x\" user=\"t\" key=\"k\"/>");
    context = std::make_unique<myBaseContext>();
    EXPECT_FALSE(context->ChooseDatabase());
    // No arguments file means the program was never started: the value is refused before the
    // launch, not by the client itself.
    EXPECT_FALSE(wxFileExists(program + ".args"));
}

// Follows a password through its whole life: protected from clear text, protected again, converted
// from the older cipher, and finally met with a foreign key and with a key file whose permissions
// are too wide.
TEST_F(ContextTest, PasswordsRoundTripAndMigrate)
{
    Settings("<database><P engine=\"sqlite\" db=\"" + folder.File("p.db3") + L"\" pwd=\"s3cret-Été!\"/></database>");
    ASSERT_TRUE(context->ChooseDatabase());
    wxXmlNode* profile = context->GetProfileNode();
    // Protected both ways; nothing of the password is lost (digits, case,
    // symbols, accents).
    for (const char* flag : {"True", "0", "1"})
    {
        SCOPED_TRACE(flag);
        // The flag is only recorded: "True" and "1" are kept as "1" and "0" as "0". In all three
        // cases the clear attribute is blanked and the protected value can be read back.
        ASSERT_TRUE(context->SetCipherPassword(flag));
        EXPECT_EQ(profile->GetAttribute("pwd"), "");
        EXPECT_EQ(profile->GetAttribute("cipher_pwd"), wxString(flag) == "0" ? "0" : "1");
        EXPECT_EQ(myBaseContext::ReadPassword(profile), L"s3cret-Été!");
        EXPECT_FALSE(Saved().Contains("s3cret"));
    }
    // Two protections of the same password differ (fresh nonce).
    const wxString first = profile->GetAttribute("pwd_protected");
    ASSERT_TRUE(myBaseContext::StorePassword(profile, L"s3cret-Été!"));
    EXPECT_NE(profile->GetAttribute("pwd_protected"), first);

    // A value of the older letter cipher: read once, stored protected.
    const wxString legacy = myBaseContext::EncipherLetters("motdepasse", advTools::GetDriveIdText());
    // The older cipher knows only capital letters, so "motdepasse" comes back as "MOTDEPASSE".
    // This is why the converted password below is expected in capitals: its case was already lost
    // in the stored value.
    EXPECT_EQ(myBaseContext::DecipherLetters(legacy, advTools::GetDriveIdText()), "MOTDEPASSE");
    wxXmlNode old(wxXML_ELEMENT_NODE, "Ancien");
    old.AddAttribute("pwd", legacy);
    old.AddAttribute("cipher_pwd", "1");
    EXPECT_EQ(myBaseContext::ReadPassword(&old), "MOTDEPASSE");
    EXPECT_EQ(old.GetAttribute("pwd"), "");
    // The first read blanked "pwd", so this second one can only succeed through the protected
    // value. Reading a password can therefore change the node it is read from.
    EXPECT_EQ(myBaseContext::ReadPassword(&old), "MOTDEPASSE");

    // The key file: owner only; another installation's key cannot read it.
    struct stat info{};
    // The key file was made while the passwords above were protected. The mask 0777 keeps only the
    // permission bits, and 0600 leaves reading and writing to the owner alone.
    ASSERT_EQ(stat(folder.File("secret.key").utf8_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 32);
    myBaseContext::SetSecretKeyPath(folder.File("other.key"));
    AssertCounter asserts;
    // The value was protected under the first key. Under the other one the read gives an empty
    // password and a message, not wrong text that would be sent to a server.
    EXPECT_EQ(myBaseContext::ReadPassword(profile), "");
    EXPECT_TRUE(Text(sink).Contains(L"Mot de passe protégé illisible"));
    // A key file others can read is refused, never replaced.
    chmod(folder.File("other.key").utf8_str(), 0644);
    EXPECT_FALSE(myBaseContext::StorePassword(profile, "x"));
    // A refused store must not damage what is there: the earlier protected value stays in the
    // node.
    EXPECT_FALSE(profile->GetAttribute("pwd_protected").empty());
}

// The school's signature goes into the competition database sealed under
// the installation's key, and comes back opened.
TEST_F(ContextTest, TheSchoolSignatureIsSealedUnderTheInstallationsKey)
{
    // The hook is shared by the whole process. The scope holds the one in force before this test,
    // so that installing another does not affect later tests.
    const myBase::SecretProtectionHook::Scope keep(myBase::SecretProtectionHook::Get());
    myBaseContext::InstallSecretProtection();
    const wxString path = folder.File("base.db");
    ASSERT_TRUE(NewDatabaseFile(path));
    auto engine = OpenSQLite(path);
    ASSERT_TRUE(engine);
    {
        // The database object works on a bare pointer to the engine. The inner block ends it
        // before the engine is released below.
        myBase base(engine.get());
        EXPECT_TRUE(base.SetSignatureEcoleQRX(L"s3cr'et-Été"));
        // The column is read directly, past the database object, to see the sealed form. The
        // quotation mark in the signature also shows that the value reaches the SQL text
        // correctly.
        const wxString stored = engine->SelectString("Select Responsable From Expediteur Where Nation = 'QRX'");
        EXPECT_FALSE(stored.empty());
        EXPECT_FALSE(stored.Contains("s3cr"));
        EXPECT_EQ(base.GetSignatureEcoleQRX(), L"s3cr'et-Été");
    }
    engine.reset();
}

// Selecting a database that cannot be opened must never leave the context without a current one.
// The loop runs through the local names, the known remote names and names that do not exist.
TEST_F(ContextTest, SwitchingKeepsTheCurrentDatabaseWhenARemoteFails)
{
    Settings("<database>" + SQLiteProfile("Locale") + "</database>");
    ASSERT_TRUE(context->ChooseDatabase());
    sqlEngine* local = context->GetEngine();
    struct Case
    {
        const char* name;
        bool result;
        int asserts;
    };
    // The remote databases are not configured here: their opening fails,
    // is reported, and the local database stays current.
    const Case cases[] = {{"", true, 0},          {"calend", true, 0},          {"web_kvb", false, 0},
                          {"web_qrx", false, 0},  {"web_qrx_private", false, 0}, {"web_zdpl", false, 0},
                          {"Web_KVB", false, 1},  {"inconnu", false, 1}};
    // Three outcomes occur. The empty name and "calend" mean the local database. A known remote
    // name without settings fails with a message but no assertion. An unknown name raises exactly
    // one assertion, and "Web_KVB" belongs here because case counts.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AssertCounter asserts;
        sink.lines.clear();
        EXPECT_EQ(context->SelectByProfile(c.name), c.result);
        EXPECT_EQ(context->GetEngine(), local);
        EXPECT_EQ(asserts.Count(), c.asserts);
        // The message is expected only where an opening was tried; an unknown name is reported by
        // its assertion instead.
        if (!c.result && c.asserts == 0)
        {
            EXPECT_TRUE(Text(sink).Contains(L"ouverture impossible")) << Text(sink);
        }
    }
    // Nothing was opened by the failed selections above, so there is nothing to close and the
    // answer is false.
    EXPECT_FALSE(context->CloseWebKVB());
    {
        AssertCounter unknown;
        EXPECT_FALSE(context->CloseEngineByType(4));
        EXPECT_EQ(unknown.Count(), 1);
    }
    EXPECT_EQ(context->GetEngineByType(4, false), nullptr);
}

TEST_F(ContextTest, WebDatabasesGoOverHttpsOnly)
{
    // Plain http only to this machine's loopback, as the client that
    // connects reads the address: none of these is.
    for (const char* server : {"http://example.org", "http://127.0.0.1.evil.example", "http://127.0.0.1.evil.example/",
                               "http://127.0.0.1@evil.example", "http://evil.example#@127.0.0.1",
                               "http://localhost.evil.example:80", "ftp://127.0.0.1"})
    {
        SCOPED_TRACE(server);
        sink.lines.clear();
        Settings("<database>" + SQLiteProfile("Locale") + "</database><web_database><web_kvb server=\"" +
                 wxString(server) + "\" token=\"t0k3n\"/></web_database>");
        ASSERT_TRUE(context->ChooseDatabase());
        EXPECT_FALSE(context->OpenWebKVB());
        EXPECT_TRUE(Text(sink).Contains(L"HTTPS exigé")) << Text(sink);
        // The refusal is shown to the user, so it must not carry the token that belongs to the
        // address.
        EXPECT_FALSE(Text(sink).Contains("t0k3n"));
    }
    // A token is one path component.
    Settings("<web_database><web_qrx server=\"https://example.org\" token=\"x/../rt\"/></web_database>");
    sink.lines.clear();
    // The server is HTTPS here, so only the token can be the cause. Its slashes and ".." would
    // lead the request to a different path.
    EXPECT_FALSE(context->OpenWebQRX());
    EXPECT_TRUE(Text(sink).Contains(L"jeton")) << Text(sink);
}

// The school code and the signature are read from the local database, and the club site is then
// asked whether they are valid. The test server ignores the query, so the reply file alone decides
// each case.
TEST_F(ContextTest, SchoolSignatureIsReadAndCheckedOnTheClubSite)
{
    std::string https, files;
    RT_REQUIRE_SERVICE("RT_HTTPS_URL", https);
    RT_REQUIRE_SERVICE("RT_HTTPS_FILES", files);
    // The club site is a folder of the test server whose answer each case writes.
    const ServedFolder site(https, files, "rt-qrx");
    const wxString page = "resultat/service/is_signature_ok.php";
    Settings("<database>" + SQLiteProfile("Locale") + "</database><club_qrx server=\"" + site.url + "\"/>");
    // Without a local database: everything empty.
    context->CheckSignatureEcoleQRX(true);
    EXPECT_TRUE(context->GetCodeEcoleQRX().empty());
    ASSERT_TRUE(context->ChooseDatabase());
    sqlEngine* local = context->GetLocalEngine();
    ASSERT_TRUE(local->Query("Delete From Expediteur Where Nation = 'QRX'"));
    ASSERT_TRUE(local->Query("Insert Into Expediteur (Nation, Comite, Responsable) Values ('QRX', '042', 'mot de passe&x=1')"));

    // Accepted are true and numbers from 1 up, with the field name in either case: 2.5 passes and
    // 0.9 does not. The text "1", another field, an array and a reply that is no JSON are all
    // refused. In the last case the reply would pass, but the site is not to be asked, so the flag
    // is false.
    struct Case
    {
        const char* reply;
        bool ask;
        bool ok;
    } cases[] = {{"{\"success\":1}", true, true},     {"{\"success\":true}", true, true},
                 {"{\"SUCCESS\":2.5}", true, true},  {"{\"success\":0.9}", true, false},
                 {"{\"success\":0}", true, false},   {"{\"success\":false}", true, false},
                 {"{\"success\":\"1\"}", true, false}, {"{\"ok\":1}", true, false},
                 {"[1]", true, false},               {"success", true, false},
                 {"{\"success\":1}", false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reply);
        ASSERT_TRUE(site.Write(page, c.reply));
        // Code and signature are read again with every call, whether or not the site is asked;
        // only the flag depends on the reply.
        context->CheckSignatureEcoleQRX(c.ask);
        EXPECT_EQ(context->GetCodeEcoleQRX(), "042");
        EXPECT_EQ(context->GetSignatureEcoleQRX(), "mot de passe&x=1");
        EXPECT_EQ(context->IsSignatureOk(), c.ok);
    }
    // The signature never reaches a line.
    EXPECT_FALSE(Text(sink).Contains("mot de passe")) << Text(sink);

    // No answer (missing page), no site, a site in plain HTTP away from this
    // machine, an empty school code: the flag stays false.
    ASSERT_TRUE(site.Write(page, "{\"success\":1}"));
    context->CheckSignatureEcoleQRX(true);
    // The flag is first brought to true. Otherwise the false expected after the page is removed
    // could be left over from the cases above.
    ASSERT_TRUE(context->IsSignatureOk());
    wxRemoveFile(site.path + "/" + page);
    context->CheckSignatureEcoleQRX(true);
    EXPECT_FALSE(context->IsSignatureOk());
    // The valid reply is put back, so the next failures can only come from the site's address.
    ASSERT_TRUE(site.Write(page, "{\"success\":1}"));
    for (const wxString& server : {wxString(), wxString("http://example.org")})
    {
        advXmlDocument::SetAttribute(settings.GetMainNode("club_qrx"), "server", server);
        context->CheckSignatureEcoleQRX(true);
        EXPECT_FALSE(context->IsSignatureOk()) << server;
    }
    // The right address returns for the last case, which leaves the empty school code as the only
    // reason for a false flag.
    advXmlDocument::SetAttribute(settings.GetMainNode("club_qrx"), "server", site.url);
    ASSERT_TRUE(local->Query("Update Expediteur Set Comite = '' Where Nation = 'QRX'"));
    context->CheckSignatureEcoleQRX(true);
    EXPECT_TRUE(context->GetCodeEcoleQRX().empty());
    EXPECT_FALSE(context->IsSignatureOk());
}

// Follows one remote database from its first selection through switching to its closing, and
// checks at each step which engine and which database object are current.
TEST_F(ContextTest, RemoteSwitchingAndClosing)
{
    // The test MariaDB stands for the mountain federation's central
    // database.
    RT_REQUIRE_MYSQL();
    ScratchDatabase<sqlMySQLChrono> scratch("central");
    ASSERT_TRUE(scratch.engine);
    ASSERT_TRUE(RunScripts(*scratch.engine, {"database/mariadb/schema.sql", "database/reference.sql"}));
    const MySQLServer& server = scratch.Server();
    Settings("<database>" + SQLiteProfile("Locale") + "</database>" +
             wxString::Format("<central_zdpl server=\"%s\" port=\"%d\" db=\"%s\" user=\"%s\" pwd=\"%s\"/>",
                              server.host, server.port, scratch.name, server.user, server.password));
    ASSERT_TRUE(context->ChooseDatabase());
    sqlEngine* local = context->GetEngine();
    ASSERT_TRUE(context->SelectByProfile("web_zdpl")) << Text(sink);
    sqlEngine* central = context->GetEngine();
    ASSERT_NE(central, local);
    EXPECT_EQ(central, context->GetCentralZDPL(false));
    EXPECT_EQ(central->GetName(), "Base Centrale ZDPL -" + server.host);
    EXPECT_FALSE(context->IsCurrentLocal());
    EXPECT_NE(context->GetBase(), context->GetLocalBase());
    EXPECT_FALSE(context->IsNationalGroup()); // no "ZDPL" login
    // Opened once: switching back and forth keeps the same engine.
    EXPECT_TRUE(context->SelectByProfile("calend"));
    // The remote engine stays open while the local one is current; the next selection must return
    // the same pointer instead of connecting again.
    EXPECT_EQ(context->GetEngine(), local);
    EXPECT_TRUE(context->SelectByProfile("web_zdpl"));
    EXPECT_EQ(context->GetEngine(), central);
    // An unknown name: assertion, local.
    AssertCounter asserts;
    EXPECT_FALSE(context->SelectByProfile("Web_ZDPL"));
    EXPECT_EQ(asserts.Count(), 1);
    // The central database was current before the unknown name was given, so this shows a real
    // move back to the local one.
    EXPECT_EQ(context->GetEngine(), local);
    // Closing the current remote database makes the local one current.
    context->SelectCentralZDPL();
    EXPECT_TRUE(context->CloseEngineByType(myBaseContext::KIND_CENTRAL_ZDPL));
    EXPECT_EQ(context->GetEngine(), local);
    EXPECT_EQ(context->GetCentralZDPL(false), nullptr);
    // A second close finds nothing open and says so by returning false.
    EXPECT_FALSE(context->CloseCentralZDPL());
}

// Numbers starting with "L" are brought to a fixed form of "L" and nine digits. The argument is
// changed in place, and the result tells whether it differs from before.
TEST_F(ContextTest, MemberNumbers)
{
    struct Case
    {
        const char* given;
        bool changed;
        const char* after;
    };
    // "L12" is padded to "L000000012". Reading stops at the first character that is no digit, so
    // "L7x9" gives 7 and "Labc" gives 0. A number already in full form, one with another letter
    // and an empty one are left alone.
    const Case cases[] = {{"L12", true, "L000000012"}, {"L000000012", false, "L000000012"}, {"M12", false, "M12"},
                          {"L", true, "L000000000"},   {"Labc", true, "L000000000"},       {"L7x9", true, "L000000007"},
                          {"", false, ""}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.given);
        wxString number = c.given;
        EXPECT_EQ(context->RenumberAdherent(number), c.changed);
        EXPECT_EQ(number, c.after);
    }
    // With a lessons database, its member and pass numbers follow.
    auto lessons = MakeSQLite(folder.File("lessons.db3"),
                              {});
    ASSERT_TRUE(lessons);
    ASSERT_TRUE(lessons->Query("Create Table Adherent (Numero_Adherent varchar(20))"));
    ASSERT_TRUE(lessons->Query("Create Table Bris_Alp (Numero_Open varchar(20))"));
    // The third value is the text L'12, with a quotation mark inside. It is close to the number
    // being changed and must stay as it is.
    ASSERT_TRUE(lessons->Query("Insert Into Adherent Values ('L12'), ('L13'), ('L''12')"));
    ASSERT_TRUE(lessons->Query("Insert Into Bris_Alp Values ('L12')"));
    // The context takes the engine over. From here the rows are read through GetODBC, and the
    // local pointer is empty.
    context->SetLessonsEngine(lessons.release());
    wxString number = "L12";
    EXPECT_TRUE(context->RenumberAdherent(number));
    EXPECT_EQ(context->GetODBC()->SelectInt("Select Count(*) From Adherent Where Numero_Adherent = 'L000000012'"), 1);
    EXPECT_EQ(context->GetODBC()->SelectInt("Select Count(*) From Bris_Alp Where Numero_Open = 'L000000012'"), 1);
    EXPECT_EQ(context->GetODBC()->SelectInt("Select Count(*) From Adherent Where Numero_Adherent = 'L''12'"), 1);
}

// Covers both directions of the exchange: how the request fields are encoded, and how the reply
// becomes a table, a list of errors or an empty result.
TEST_F(ContextTest, ClubExchangePostsAnEncodedFormAndConvertsCodes)
{
    std::string https, files;
    RT_REQUIRE_SERVICE("RT_HTTPS_URL", https);
    RT_REQUIRE_SERVICE("RT_HTTPS_FILES", files);
    // The club site is a recording folder of the test server: it keeps each
    // request's body and answers the file of the exchange page.
    const ServedFolder site(https, files, "rt-club");
    // Requests go through the server's "/record/" path, while the files are those of the same
    // folder on disk. This is what lets the test read the posted bodies afterwards.
    const wxString url = wxString::FromUTF8(https) + "/record/" + wxFileName(site.path).GetFullName();
    const wxString page = "resultat/echange/brisalp.php";
    Settings("<database>" + SQLiteProfile("Locale") + "</database><club_qrx server=\"" + url + "\"/>");
    ASSERT_TRUE(context->ChooseDatabase());
    // The log holds one JSON object a line. The escape character 0 keeps wxSplit from treating the
    // backslashes of the JSON as its own. Lines that do not parse, such as an empty last one, give
    // no body and are passed over.
    const auto bodies = [&] {
        std::vector<wxString> seen;
        for (const wxString& line :
             wxSplit(wxString::FromUTF8(ReadBytes(site.path + "/resultat/echange/requests.log")), '\n', 0))
        {
            const std::unique_ptr<cJSON, decltype(&cJSON_Delete)> json(cJSON_Parse(line.utf8_str()), &cJSON_Delete);
            const cJSON* body = cJSON_GetObjectItemCaseSensitive(json.get(), "body");
            if (cJSON_IsString(body))
                seen.push_back(wxString::FromUTF8(body->valuestring));
        }
        return seen;
    };

    // Every value is encoded by the exchange, so that none adds a field.
    ASSERT_TRUE(site.Write(page, R"({"erreur":0,"brisalp":[{"Code_coureur":"KVB123","Nom":"DUPONT"},)"
                                 R"({"Code_coureur":"QRX4567"},{"Code_coureur":"L12x"},{"Code_coureur":"M9"}]})"));
    sqlTable* members =
        context->DownloadBrisalpWebClub({{"limit", "25"}, {"nom", "A&B=1"}, {"prenom", L"Léa +%"}}, &sink, false);
    ASSERT_NE(members, nullptr) << Text(sink);
    // "&" and "=" inside a value become %26 and %3D, so "A&B=1" stays one value of "nom". The
    // blank becomes %20 and not "+", because a real plus sign is also sent, as %2B. The accented
    // letter is encoded as its two UTF-8 bytes.
    EXPECT_EQ(bodies(), (std::vector<wxString>{"limit=25&nom=A%26B%3D1&prenom=L%C3%A9a%20%2B%25"}));
    ASSERT_EQ(members->GetNbRows(), 4);
    // The received code is kept, and a converted one is added in the column "Code". "KVB123"
    // becomes "L" with nine digits, "QRX4567" loses its prefix, "L12x" is normalised like a member
    // number, and "M9" passes unchanged.
    struct Code
    {
        const char* received;
        const char* code;
    } codes[] = {{"KVB123", "L000000123"}, {"QRX4567", "4567"}, {"L12x", "L000000012"}, {"M9", "M9"}};
    for (int r = 0; r < 4; ++r)
    {
        EXPECT_EQ(members->GetCellByName("Code_coureur", r), codes[r].received);
        EXPECT_EQ(members->GetCellByName("Code", r), codes[r].code) << codes[r].received;
    }
    EXPECT_EQ(members->GetCellByName("Nom", 0), "DUPONT");
    EXPECT_EQ(Text(sink), L"Connexion au Club QRX ...\nRécupération des informations ...\n");

    // Two errors: four error lines, no table, the members kept.
    sink.lines.clear();
    ASSERT_TRUE(site.Write(page, R"({"erreur":2,"msg_erreur":["Club inconnu","Clé refusée"]})"));
    // Errors are written even though the call is a quiet one; the last argument silences only the
    // progress lines.
    EXPECT_EQ(context->DownloadBrisalpWebClub({{"key_open", "X"}}, &sink, true), nullptr);
    ASSERT_EQ(sink.lines.size(), 4u) << Text(sink);
    const wxString errors[] = {"*** Nombre d'erreurs = 2 ***", "Club inconnu", L"Clé refusée", L"Traitement Annulé ..."};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(sink.lines[i].first, errors[i]);
        EXPECT_EQ(sink.lines[i].second, advMESSAGE_ERROR);
    }
    // The pointer from the first call is still valid and still shows the four members, so a failed
    // exchange touches neither the table nor its rows.
    EXPECT_EQ(members->GetNbRows(), 4);

    // No error and no member list: an empty table; quiet writes no line.
    sink.lines.clear();
    ASSERT_TRUE(site.Write(page, R"({"erreur":0})"));
    // The context keeps one table and fills it anew, so the caller must not delete it and must
    // expect its rows to change with the next exchange.
    EXPECT_EQ(context->DownloadBrisalpWebClub({{"key_open", "X"}}, &sink, true), members);
    EXPECT_EQ(members->GetNbRows(), 0);
    EXPECT_TRUE(sink.lines.empty()) << Text(sink);
    // Each of the three calls sent exactly one request, the refused one included.
    EXPECT_EQ(bodies().size(), 3u);
}

// Without the web database the caller gets an empty table and not a null pointer, so it can use
// the list without a special case. It still has a column, and a second call returns the same
// table.
TEST_F(ContextTest, ClubListWithoutTheWebDatabaseIsEmpty)
{
    Settings("<database>" + SQLiteProfile("Locale") + "</database>");
    ASSERT_TRUE(context->ChooseDatabase());
    sqlTable* clubs = context->GetClubsKVB();
    ASSERT_NE(clubs, nullptr);
    EXPECT_EQ(clubs->GetNbRows(), 0);
    EXPECT_GE(clubs->GetNbColumns(), 1);
    EXPECT_EQ(context->GetClubsKVB(), clubs);
}

// ------------------------------------------------------------ plug-in library

class PluginTest : public ContextTest
{
protected:
    wxString Library() { return wxString::FromUTF8(BuiltBeside(RT_FAKE_PLUGIN)); }
};

// Calls each kind of entry point of the fake library. The parameter text has eight characters, the
// last one accented: Windows-1252 makes that eight bytes, while UTF-8 would make nine.
TEST_F(PluginTest, EntryPointsAndWorkingFolder)
{
    const wxString before = wxGetCwd();
    context->SetPluginPath(Library());
    // The fake library: dupliFusion answers the event code plus 1 after
    // moving the working folder, startlist is missing.
    EXPECT_EQ(context->PluginDupliFusion(nullptr, 41), 42);
    // The fake changes to "/" during the call. The folder must be put back afterwards, because
    // relative paths elsewhere in the program depend on it.
    EXPECT_EQ(wxGetCwd(), before);
    EXPECT_TRUE(context->IsPluginLoaded());
    // A missing entry point gives -1 for that function only; the library stays loaded and its
    // other functions can still be used.
    EXPECT_EQ(context->PluginStartlist(nullptr, 1), -1);
    EXPECT_TRUE(context->IsPluginLoaded());
    // Texts arrive as Windows-1252 bytes.
    EXPECT_EQ(context->PluginShowParamKVB(nullptr, -1, L"CHA-CMBé"), 8);
    EXPECT_EQ(context->PluginEdition(nullptr, 3), 3);
    // Loaded with no current engine: connectMySQL was not called.
    EXPECT_EQ(context->PluginShowConcurRelais(nullptr, 0), 0);
    EXPECT_TRUE(context->UnloadPlugin());
    // The second call has nothing left to unload and answers false.
    EXPECT_FALSE(context->UnloadPlugin());
}

TEST_F(PluginTest, MissingLibraryAnswersMinusOne)
{
    // wxWidgets logs a library that cannot be loaded. The log is silenced here because that
    // failure is what the test wants.
    wxLogNull quiet;
    context->SetPluginPath(folder.File("kvbski/kvbski.so"));
    EXPECT_EQ(context->PluginDupliFusion(nullptr, 1), -1);
    EXPECT_EQ(context->PluginSendClubQRX(nullptr, 1), -1);
    EXPECT_FALSE(context->IsPluginLoaded());
}

// ------------------------------------------------------------ Lua functions

TEST(myAppLua, PicturePaths)
{
    TempFolder folder("rt-pictures");
    // The Lua functions return paths relative to the working folder, so the test moves into a
    // private one. Declared after the folder, this object is destroyed before it, and the folder
    // is no longer in use when it is removed.
    WorkingFolder working(folder.path);
    ASSERT_TRUE(working.IsOk());
    wxFileName::Mkdir("logo/flags", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    wxFileName::Mkdir("res/qrx", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    WriteBytes("logo/flags/FRA.png", "x");
    WriteBytes("res/qrx/vg-or.png", "x");
    lua_State* state = luaL_newstate();
    myAppLua::Open(state);
    struct Case
    {
        const char* call;
        const char* result;
    };
    // Country codes are trimmed and put in capitals, medal names in small letters. "../flags/FRA"
    // would reach an existing picture and is still answered with the blank one. A missing argument
    // or a table gives the blank path too, and that path is returned even though no such file
    // exists here.
    const Case cases[] = {{"app.ImageNation(' fra ')", "./logo/flags/FRA.png"},
                          {"app.ImageNation('')", "./logo/flags/blank.png"},
                          {"app.ImageNation()", "./logo/flags/blank.png"},
                          {"app.ImageNation('ITA')", "./logo/flags/blank.png"},
                          {"app.ImageNation('../flags/FRA')", "./logo/flags/blank.png"},
                          {"app.ImageMedailleQRX('Or')", "./res/qrx/vg-or.png"},
                          {"app.ImageMedailleQRX('argent')", "./res/qrx/vg-blank.png"},
                          {"app.ImageMedailleQRX({})", "./res/qrx/vg-blank.png"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        // The "return " in front makes Lua leave the result on its stack. It is popped again at
        // the end of the turn, so every case starts from the same stack height.
        ASSERT_EQ(luaL_dostring(state, (std::string("return ") + c.call).c_str()), LUA_OK) << lua_tostring(state, -1);
        EXPECT_STREQ(lua_tostring(state, -1), c.result);
        lua_pop(state, 1);
    }
    lua_close(state);
}
} // namespace

// ---------------------------------------------------------------- lessons database

TEST_F(ContextTest, LessonsProfileChoosesTheForm)
{
    Settings("<database>" + SQLiteProfile("Locale") + "</database>");
    ASSERT_TRUE(context->ChooseDatabase());
    ASSERT_TRUE(context->GetLocalEngine()->Query(
        "Insert Into Expediteur (Nation, Comite, Responsable) Values ('QRX', '042', 's')"));
    // Reads the school code from the row just inserted without asking the club site. The lessons
    // database opened later is expected to carry this code.
    context->CheckSignatureEcoleQRX(false);
    // The profile must be named, an element of that name must exist, and its engine must be
    // written exactly "soap" or "sqlserver". Other capitals are refused. The case that opens comes
    // last, because the rest of the test works on the database it leaves open.
    struct Case
    {
        const char* settings; // under "main"
        bool opens;
    } cases[] = {
        {"", false},
        {"<database_qrx name=\"qrx_Zelk\"/>", false},
        {"<database_qrx name=\"autre\"><qrx_Zelk engine=\"soap\"/></database_qrx>", false},
        {"<database_qrx><qrx_Zelk engine=\"soap\"/></database_qrx>", false},
        {"<database_qrx name=\"qrx_Zelk\"><qrx_Zelk engine=\"SOAP\"/></database_qrx>", false},
        {"<database_qrx name=\"qrx_std\"><qrx_std engine=\"SqlServer\"/></database_qrx>", false},
        {"<database_qrx name=\"qrx_std\"><qrx_std engine=\"SQLServer\"/></database_qrx>", false},
        {"<database_qrx name=\"qrx_Zelk\"><qrx_Zelk engine=\"soap\"/></database_qrx>", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.settings);
        Settings("<database>" + SQLiteProfile("Locale") + "</database>" + c.settings);
        EXPECT_EQ(context->ReopenDatabaseQRX(), c.opens);
        EXPECT_EQ(context->GetDatabaseQRX() != nullptr, c.opens);
        // Null in every case, the last one included: over the web service the lessons database
        // exists without an engine.
        EXPECT_EQ(context->GetODBC(), nullptr);
    }
    myBaseQRX* lessons = context->GetDatabaseQRX();
    ASSERT_NE(lessons, nullptr);
    EXPECT_TRUE(lessons->IsModeSoap());
    EXPECT_EQ(lessons->GetProfile(), myBaseQRX::GetConfigNode());
    EXPECT_EQ(lessons->GetCodeEcole(), "042");
    ASSERT_NE(lessons->GetWebClient(), nullptr);
    EXPECT_EQ(lessons->GetWebClient()->GetUrl(), "http://localhost/soapZelk");
    EXPECT_EQ(lessons->GetWebClient()->GetEndpoint(), "");
    // The table of titles is not loaded, so even a common title gives "?" and no guess.
    EXPECT_EQ(lessons->GetSexeFromTitre("Mr"), "?");
    // The duplicates are searched in the current competition database.
    EXPECT_EQ(lessons->GetCompetitionDatabase().engine, context->GetEngine());
    EXPECT_EQ(lessons->GetCompetitionDatabase().base, context->GetLocalBase());
    EXPECT_TRUE(lessons->ResetTableDoublons());
    ASSERT_NE(lessons->GetTableDoublons(), nullptr);
    EXPECT_GE(lessons->GetTableDoublons()->GetIndexColumn("Code_Eleve_Org"), 0);
    // Opened once; a reopen reads the profile again.
    EXPECT_TRUE(context->OpenDatabaseQRX());
    // Opening again while a database is open succeeds but keeps the same object. The addresses
    // changed below therefore take effect only through a reopen.
    EXPECT_EQ(context->GetDatabaseQRX(), lessons);
    advXmlDocument::SetAttribute(myBaseQRX::GetConfigNode(), "url", "https://connecteur.example/zelk");
    advXmlDocument::SetAttribute(myBaseQRX::GetConfigNode(), "endpoint", "https://service.example/Zelk.svc");
    ASSERT_TRUE(context->ReopenDatabaseQRX());
    EXPECT_EQ(context->GetDatabaseQRX()->GetWebClient()->GetUrl(), "https://connecteur.example/zelk");
    EXPECT_EQ(context->GetDatabaseQRX()->GetWebClient()->GetEndpoint(), "https://service.example/Zelk.svc");
    EXPECT_TRUE(context->CloseDatabaseQRX());
    // Once closed, a further close reports false, and the getter then returns null.
    EXPECT_FALSE(context->CloseDatabaseQRX());
    EXPECT_EQ(context->GetDatabaseQRX(), nullptr);
}

TEST_F(ContextTest, LessonsOverAnEngineReadTheTitles)
{
    auto engine = MakeSQLite(folder.File("lessons.db3"), {});
    ASSERT_TRUE(engine);
    ASSERT_TRUE(engine->Query("Create Table Titre_Familial (Code_Titre_Familial varchar(10), Type varchar(2))"));
    ASSERT_TRUE(engine->Query("Insert Into Titre_Familial Values ('Mr', '0'), ('Mme', '1'), ('Mlle', '00')"));
    ASSERT_TRUE(engine->Query("Create Table Eleve (No_Eleve integer)"));
    wxXmlNode profile(wxXML_ELEMENT_NODE, "qrx_std");
    // An engine given here selects the database form, without any "engine" attribute in the
    // profile. The engine is declared first and so outlives the lessons object that works on it.
    myBaseQRX lessons(&profile, engine.get(), "042");
    EXPECT_FALSE(lessons.IsModeSoap());
    EXPECT_EQ(lessons.GetWebClient(), nullptr);
    ASSERT_NE(lessons.GetTable("Eleve"), nullptr);
    EXPECT_EQ(lessons.GetTable("Eleve")->GetNbRows(), 0);
    EXPECT_EQ(lessons.GetTable("Titre_Familial")->GetNbRows(), 3);
    // Titles are found whatever their capitals. Only the type "0" means "M"; "00" gives "F", so
    // the type is compared as text and not as a number.
    const std::pair<const char*, const char*> cases[] = {{"MR", "M"}, {"mme", "F"}, {"Mlle", "F"}};
    for (const auto& [title, sex] : cases)
        EXPECT_EQ(lessons.GetSexeFromTitre(title), sex) << title;
    // An unknown title guesses no sex.
    AssertCounter unknown;
    EXPECT_EQ(lessons.GetSexeFromTitre("Dr"), "?");
    EXPECT_EQ(unknown.Count(), 1);
}

TEST_F(ContextTest, LessonsWebServiceRepliesFillTables)
{
    std::string https, files;
    RT_REQUIRE_SERVICE("RT_HTTPS_URL", https);
    RT_REQUIRE_SERVICE("RT_HTTPS_FILES", files);
    // The connector is a folder of the test server: one reply per script.
    const ServedFolder site(https, files, "rt-zelk");
    // One file for each service function, named after it. Writing a file again changes the reply
    // of the next request, and a function without a file does not answer.
    const auto reply = [&](const char* script, const std::string& json) {
        ASSERT_TRUE(site.Write(wxString(script) + ".php", json));
    };
    // The records differ on purpose. The first number does not fit in 32 bits, the second record
    // has a null field and a short date, the third gives its number as text and has no birth date,
    // and the fourth is no object. The name of the result starts with a small letter here and with
    // a capital in the other replies.
    reply("FindEleves", R"({"findElevesResult":{"EleveDto":[
        {"CodeSexe":"F","Courriel":"a@b.ch","DateNaissance":"2012-03-04T00:00:00","NoEleve":12345678901,"Nom":"Müller","Prenom":"Ángel"},
        {"CodeSexe":"M","Courriel":null,"DateNaissance":"2012-3-4","NoEleve":7,"Nom":"Roch","Prenom":"Léo"},
        {"CodeSexe":"M","Courriel":"","NoEleve":"8","Nom":"Sans","Prenom":"Date"},
        42]}})");
    // A list of one may arrive as a single object instead of an array, and it must still give one
    // row.
    reply("FindElevesHoraires", R"({"FindElevesHorairesResult":{"EleveHoraireDto":
        {"Commentaire":"c","IdHoraire":31,"NoEleve":12345678901,"NoMoniteur":5,"NomMoniteur":"N","PrenomMoniteur":"P"}}})");
    reply("FindPrestations", R"({"FindPrestationsResult":{"PrestationDto":[
        {"Code":"C1","CodeEpreuve":"E","CodeLieuRendezVous":"R","CodeNaturePrestation":"N","CodeNiveauEnseignement":"L",
         "CodeSpecialite":"S","DateHeureDebut":"2026-12-28T09:30:00+01:00","DateHeureFin":"2026-12-28T11:30",
         "IdHoraire":31,"Libelle":"Cours"}]}})");
    reply("FindNaturesPrestation", R"({"FindNaturesPrestationResult":{"NaturePrestationDto":[{"Code":"CC","Libelle":"Cours collectif"}]}})");
    reply("FindLieuxRendezVous", R"({"FindLieuxRendezVousResult":{"LieuRendezVousDto":[]}})");
    // A text where the list belongs must give an empty table, just like the empty list above it.
    reply("FindSpecialites", R"({"FindSpecialitesResult":"none"})");

    wxXmlNode profile(wxXML_ELEMENT_NODE, "qrx_Zelk");
    profile.AddAttribute("url", site.url);
    profile.AddAttribute("endpoint", "https://service.example/Zelk.svc");
    // Without an engine the lessons object builds its web client, with the address taken from the
    // profile and the school code passed on.
    myBaseQRX lessons(&profile, nullptr, "042");
    myBaseZQW* web = lessons.GetWebClient();
    ASSERT_NE(web, nullptr);
    {
        AssertCounter missing;
        // The caller owns the table returned by each Find method, hence the unique_ptr around it.
        std::unique_ptr<sqlTable> pupils(web->FindEleves({12345678901LL, 7}));
        ASSERT_EQ(pupils->GetName(), "Eleves");
        ASSERT_EQ(pupils->GetNbRows(), 3) << "the record that is no object is left out";
        EXPECT_EQ(pupils->GetCellByName("NoEleve", 0), "12345678901");
        EXPECT_EQ(pupils->GetCellByName("Nom", 0), L"Müller");
        EXPECT_EQ(pupils->GetCellByName("Prenom", 0), L"Ángel") << "UTF-8 whatever its bytes";
        EXPECT_EQ(pupils->GetCellByName("DateNaissance", 0, "%4Y-%2M-%2D"), "2012-03-04");
        EXPECT_EQ(pupils->GetCellByName("DateNaissance", 1), "") << "too short a date stays null";
        EXPECT_EQ(pupils->GetCellByName("Courriel", 1), "");
        EXPECT_EQ(pupils->GetCellByName("Prenom", 1), L"Léo");
        EXPECT_EQ(pupils->GetCellByName("NoEleve", 2), "8") << "a number given as digits is read as they stand";
        EXPECT_EQ(pupils->GetCellByName("Nom", 2), "Sans");
        EXPECT_EQ(pupils->GetRecord()->GetAlignment(0), 2304);
        EXPECT_GE(missing.Count(), 4);
    }
    std::unique_ptr<sqlTable> timetables(web->FindElevesHoraires("CC", {31}));
    ASSERT_EQ(timetables->GetNbRows(), 1) << "a single record";
    EXPECT_EQ(timetables->GetCellIntByName("IdHoraire", 0), 31);
    EXPECT_EQ(timetables->GetCellByName("NoEleve", 0), "12345678901");
    std::unique_ptr<sqlTable> courses(web->FindPrestations("CC", "", "", "", nullptr, nullptr));
    ASSERT_EQ(courses->GetNbRows(), 1);
    // The offset "+01:00" is not applied: the course keeps the clock time written in the reply,
    // 09:30.
    EXPECT_EQ(courses->GetCellByName("DateHeureDebut", 0, "%4Y-%2M-%2D %2h:%2m"), "2026-12-28 09:30");
    EXPECT_EQ(courses->GetCellByName("DateHeureFin", 0), "") << "no seconds: too short";

    // The teaching levels do not answer: nothing else is asked, and the
    // attempt is not repeated.
    EXPECT_FALSE(web->LoadReferenceTables());
    // The table of the failed request exists but is empty, while the next one was not even begun.
    // Loading stops at the first request without an answer.
    ASSERT_NE(web->GetTable("NiveauxEnseignement"), nullptr);
    EXPECT_EQ(web->GetTable("NaturesPrestation"), nullptr);
    reply("FindNiveauxEnseignement", R"({"FindNiveauxEnseignementResult":{"NiveauEnseignementDto":[{"Code":"1","CodeDiscipline":"A","Libelle":"Débutant"}]}})");
    // This time the reply for the levels is present, but that table already counts as loaded and
    // keeps its 0 rows. Only the remaining tables are fetched, and the result is true.
    EXPECT_TRUE(web->LoadReferenceTables());
    EXPECT_EQ(web->GetTable("NiveauxEnseignement")->GetNbRows(), 0);
    EXPECT_EQ(web->GetTable("NaturesPrestation")->GetNbRows(), 1);
    EXPECT_EQ(web->GetTable("LieuxRendezVous")->GetNbRows(), 0);
    EXPECT_EQ(web->GetTable("Specialite")->GetNbRows(), 0);

    // A connector away from this machine must be HTTPS.
    wxXmlNode plain(wxXML_ELEMENT_NODE, "qrx_Zelk");
    plain.AddAttribute("url", "http://connecteur.example/soapZelk");
    myBaseZQW refused(&plain, "042");
    AssertCounter refusal;
    std::unique_ptr<sqlTable> none(refused.FindEleves({1}));
    // A refused address gives an empty table and an assertion, not a null pointer, so callers can
    // go on counting rows.
    EXPECT_EQ(none->GetNbRows(), 0);
    EXPECT_GE(refusal.Count(), 1);
}

// The SQL Server form for real through ODBC: the MariaDB ODBC driver with
// the default data source "QRX2022V24" written by the test, holding its own
// login, over a database with stand-ins of the catalog views.
TEST_F(ContextTest, LessonsOverODBCTakeTheDataSourceLogin)
{
    odbcTesting::Server server;
    RT_REQUIRE_SERVICE("RT_MYSQL_HOST", server.host);
    RT_REQUIRE_SERVICE("RT_MYSQL_PORT", server.port);
    RT_REQUIRE_SERVICE("RT_MYSQL_USER", server.user);
    RT_REQUIRE_SERVICE("RT_MYSQL_PASSWORD", server.password);
    RT_REQUIRE_SERVICE("RT_MYSQL_DATABASE", server.database);
    const std::string driver = odbcTesting::FindMariaDBDriver();
    ASSERT_FALSE(driver.empty()) << "the MariaDB ODBC driver (odbc-mariadb) is not installed";
    // The data sources must be defined before the first connection, because both the
    // administration engine and the context connect by data source name.
    ASSERT_TRUE(odbcTesting::DefineDataSources(server, driver));

    MessageLines adminSink;
    sqlODBC admin("admin", sqlEngineODBC);
    admin.SetMessage(&adminSink);
    ASSERT_TRUE(admin.Connect(wxString(), odbcTesting::kDataSource, server.user, server.password, 0, wxString()));
    const wxString database = odbcTesting::LessonsDatabase();
    // The administration connection does not select the new database, so every table below is
    // written with the database name in front.
    const wxString d = database + ".";
    // Drops the database at the end, also when an assertion leaves the test early. It is declared
    // after the administration engine, so it is destroyed first and its query still has a
    // connection.
    struct DropDatabase
    {
        sqlODBC& engine;
        wxString name;
        ~DropDatabase() { engine.Query("drop database if exists " + name); }
    } dropLater{admin, database};
    // The tables with names in "sys" answer the questions the engine asks SQL Server about
    // columns. The number 10 links "Titre_Familial" to its columns, and 231 links these to
    // "nvarchar". Lengths there count bytes, two for each character: 20 for ten characters and 4
    // for two. The first statement clears what an interrupted run may have left.
    for (const wxString& sql : {
             "drop database if exists " + database,
             "create database " + database + " default charset latin1",
             "create table " + d + "sysobjects (id int, name varchar(128), type char(2))",
             "create table " + d +
                 "syscolumns (id int, colid int, name varchar(128), usertype int, xtype int, length int, status int)",
             "create table " + d + "systypes (name varchar(128), usertype int, xtype int)",
             "create table " + d + "sysindexes (id int, indid int, keycnt int, status int)",
             "create function " + d + "index_col(t varchar(128), i int, k int) returns varchar(128) return null",
             "insert into " + d + "systypes values ('nvarchar', 0, 231), ('int', 7, 56)",
             "insert into " + d + "sysobjects values (10, 'Titre_Familial', 'U')",
             "insert into " + d +
                 "syscolumns values (10, 1, 'Code_Titre_Familial', 0, 231, 20, 8), (10, 2, 'Type', 0, 231, 4, 8)",
             "create table " + d + "Titre_Familial (Code_Titre_Familial varchar(10), Type varchar(2))",
             "insert into " + d + "Titre_Familial values ('Mr', '0'), ('Mme', '1')",
             "create table " + d +
                 "Parametre (Code_Ecole char(7), Nom_Ecole char(31), Ville_Ecole char(31), Jour_Defaut int)",
             "insert into " + d + "Parametre values ('042', 'Ecole des Neiges', 'Valfroide', 6)",
         })
        ASSERT_TRUE(admin.Query(sql)) << sql << "\n" << Text(adminSink);

    // No "odbc", no "user": the default data source with its own login.
    Settings("<database_qrx name=\"qrx_std\"><qrx_std engine=\"sqlserver\" odbc=\"\"/></database_qrx>");
    // Success depends on the login stored in the data source, since the profile names neither a
    // user nor a source.
    ASSERT_TRUE(context->ReopenDatabaseQRX()) << Text(sink);
    ASSERT_NE(context->GetODBC(), nullptr);
    EXPECT_EQ(context->GetODBC()->GetName(), "Base QRX / SQL-Server");
    EXPECT_TRUE(Text(sink).Contains("Connexion Base QRX QRX2022V24 Ok"));
    myBaseQRX* lessons = context->GetDatabaseQRX();
    ASSERT_NE(lessons, nullptr);
    EXPECT_FALSE(lessons->IsModeSoap());
    ASSERT_NE(lessons->GetTable("Titre_Familial"), nullptr);
    EXPECT_EQ(lessons->GetTable("Titre_Familial")->GetNbRows(), 2);
    EXPECT_EQ(lessons->GetSexeFromTitre("mme"), "F");
    EXPECT_EQ(lessons->GetSexeFromTitre("MR"), "M");
    // Reads the single row of "Parametre". The name, the town and the default day are known only
    // after this call.
    lessons->LoadParametreEcole();
    EXPECT_EQ(lessons->GetCodeEcole(), "042");
    EXPECT_EQ(lessons->GetNomEcole(), "Ecole des Neiges");
    EXPECT_EQ(lessons->GetVilleEcole(), "Valfroide");
    EXPECT_EQ(lessons->GetDefaultDay(), 6);
    // A temporary table's check goes to the server (MariaDB has no
    // OBJECT_ID: the engine reports it, and the table counts as absent).
    EXPECT_FALSE(CTableTemporaire::Exists(context->GetODBC(), "#X"));

    // A login of the profile replaces the data source's: a wrong one is
    // refused, and nothing stays open.
    sink.lines.clear();
    Settings("<database_qrx name=\"qrx_std\"><qrx_std engine=\"sqlserver\" user=\"rt_nobody\" pwd=\"faux\"/>"
             "</database_qrx>");
    EXPECT_FALSE(context->ReopenDatabaseQRX());
    // The reopen closed the working connection before trying the new login, so after the refusal
    // neither the engine nor the lessons object is left.
    EXPECT_EQ(context->GetODBC(), nullptr);
    EXPECT_EQ(context->GetDatabaseQRX(), nullptr);
    EXPECT_FALSE(Text(sink).Contains("Ok"));
}

// The backups' upload account: the endpoint and user of "upload_kvb", the
// password kept protected; installed as the database object's source.
TEST_F(ContextTest, UploadAccountComesFromTheProtectedSettings)
{
    myBase::UploadAccount account;
    // Without an "upload_kvb" element there is no account, and the function says so by returning
    // false.
    Settings("");
    EXPECT_FALSE(myBaseContext::ReadUploadAccount(account));
    Settings("<upload_kvb server=\"ftps://depot.example.org/sav/\" user=\"club\"/>");
    // The password is protected in the document in memory, the same one ReadUploadAccount reads
    // from.
    ASSERT_TRUE(myBaseContext::StorePassword(settings.GetMainNode("upload_kvb"), "d3p0t"));
    ASSERT_TRUE(myBaseContext::ReadUploadAccount(account));
    EXPECT_EQ(account.address, "ftps://depot.example.org/sav/");
    EXPECT_EQ(account.user, "club");
    EXPECT_EQ(account.password, "d3p0t");
    EXPECT_FALSE(settings.GetMainNode("upload_kvb")->GetAttribute("pwd_protected").Contains("d3p0t"));
    // The test starts with no source installed, so the pointer found below can only have been set
    // by InstallUploadAccount.
    myBase::UploadAccountHook::Scope installed(nullptr);
    myBaseContext::InstallUploadAccount();
    EXPECT_EQ(myBase::UploadAccountHook::Get(), &myBaseContext::ReadUploadAccount);
}

// The licence-check service of "licence_kvb": a token typed in clear is
// protected at its first read and no longer kept in clear; the exchange site
// is the club site.
TEST_F(ContextTest, LicenceServiceTokenIsKeptProtected)
{
    myBase::LicenceService service;
    Settings("");
    EXPECT_FALSE(myBaseContext::ReadLicenceService(service));
    const char* token = "0123456789abcdef0123456789abcdef01234567";
    Settings(wxString("<licence_kvb server=\"https://licences.example.org\" origine=\"FED\" timeout_ms=\"9000\" "
                      "pwd=\"") +
             token + "\"/><club_qrx server=\"https://club.example.org\"/>");
    ASSERT_TRUE(myBaseContext::ReadLicenceService(service));
    EXPECT_EQ(service.address, "https://licences.example.org");
    EXPECT_EQ(service.token, token);
    // The settings do not contain this value: it is built in, unlike "origine", which is taken
    // from the element.
    EXPECT_EQ(service.ident, "KORVELInfo");
    EXPECT_EQ(service.origine, "FED");
    EXPECT_EQ(service.timeoutMs, 9000);
    wxXmlNode* node = settings.GetMainNode("licence_kvb");
    // Only the start of the token is searched for, so that a shortened copy would be noticed as
    // well.
    EXPECT_FALSE(node->GetAttribute("pwd").Contains("0123"));
    EXPECT_FALSE(node->GetAttribute("pwd_protected").Contains("0123"));
    EXPECT_FALSE(node->GetAttribute("pwd_protected").empty());
    // A fresh object is filled by the second read, so its token cannot be left over from the
    // first. The clear attribute no longer holds it, which leaves the protected one as its source.
    myBase::LicenceService again;
    ASSERT_TRUE(myBaseContext::ReadLicenceService(again));
    EXPECT_EQ(again.token, token);

    // Both hooks are emptied first. InstallWebServices must then set the two of them, the licence
    // service and the exchange site, whose address comes from "club_qrx".
    myBase::LicenceServiceHook::Scope licence(nullptr);
    myBase::ExchangeSiteHook::Scope site(nullptr);
    myBaseContext::InstallWebServices();
    EXPECT_EQ(myBase::LicenceServiceHook::Get(), &myBaseContext::ReadLicenceService);
    EXPECT_EQ(myBase::GetExchangeSiteQRX(), "https://club.example.org");
}
