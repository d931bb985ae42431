// The mountain federation's licensee update: a scratch database of the test
// MariaDB stands for the central database, a local SQLite file for the
// workstation's.
#include <memory>
#include <string>

#include "advFileTestSupport.h"
#include "advXmlDocument.h"
#include "myBase.h"
#include "myBaseContext.h"
#include "myBaseTestSupport.h"
#include "sqlMySQL.h"
#include "sqlMySQLTestSupport.h"
#include "sqlTable.h"
#include "testMessageLines.h"
#include "testSupport.h"

namespace
{
// Keeps the progression texts beside the lines.
class LicenceProgressSink : public MessageLines
{
public:
    // Progression texts go to their own list, apart from the message lines, so a test can compare
    // the exact sequence of progress steps without the other messages mixed in.
    void SetProgression(const wxString& text) override { progression.push_back(text); }
    // Only the text of each line is joined, without its level. The result serves both for
    // searching a message and for explaining a failed assertion.
    wxString All() const
    {
        wxString text;
        for (const auto& line : lines)
            text += line.first + "\n";
        return text;
    }
    std::vector<wxString> progression;
};

// Each test starts from a small local database opened through the context: one row with the "LIC"
// prefix, one without it and one old club. The update is then judged by which of these three
// survive.
class LicenceUpdateTest : public ::testing::Test
{
protected:
    // The paths are set before the settings are written and the database is opened, so that both
    // land in this test's temporary folder. A fatal failure in here makes GoogleTest skip the test
    // body but still run TearDown.
    void SetUp() override
    {
        advTools::SetDataPath(folder.path);
        myBase::SetDataFolder(Resources());
        myBaseContext::SetSecretKeyPath(folder.File("secret.key"));
        services.settings = &settings;
        const wxString path = advXmlDocument::GetAppSettingsPath();
        WriteBytes(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<main><database><Locale engine=\"sqlite\" "
                         "db=\"\"/></database></main>");
        ASSERT_TRUE(settings.LoadAsAppSettings());
        ASSERT_TRUE(context->ChooseDatabase());
        local = context->GetLocalEngine();
        // "LIC123" must disappear in a successful update and come back after a failed one. "ABC1"
        // lacks the prefix and must outlive the update. "OLD" does for the clubs what "LIC123"
        // does for the licensees.
        for (const char* sql : {"Insert Into Coureur (Code_coureur, Nom) Values ('LIC123', 'Ancien')",
                                "Insert Into Coureur (Code_coureur, Nom) Values ('ABC1', 'Autre')",
                                "Insert Into Club_ZDPL (Code, Nom) Values ('OLD', 'Ancien club')"})
            ASSERT_TRUE(local->Query(sql)) << sql;
    }
    void TearDown() override
    {
        // The context goes first, while the paths it was opened with are still set. These paths
        // are static and outlive the fixture, so they are then emptied for the next test. The
        // pointer "local" must not be used after this reset.
        context.reset();
        advTools::SetDataPath(wxString());
        myBase::SetDataFolder(wxString());
        myBaseContext::SetSecretKeyPath(wxString());
    }

    // The central tables; `licences` false leaves "Licences" out.
    bool MakeCentral(sqlEngine& central, bool licences)
    {
        // The order of the columns matters: FillLicences inserts by position and names no column.
        // A table left out on purpose is no failure; only a refused query returns false.
        if (licences &&
            !central.Query("Create Table Licences (ID_UTILISATEUR INT NULL, UTI_LICENCE_NUMERO CHAR(20), UTI_NOM "
                           "CHAR(30), UTI_PRENOM CHAR(25), UTI_SEXE CHAR(1), UTI_NAISSANCE DATE NULL, Code_club "
                           "CHAR(40), SURCLASSEMENT INT NULL, CERTIFICAT_MEDICAL CHAR(30))"))
            return false;
        return central.Query("Create Table Club_ZDPL (Code CHAR(10) NOT NULL PRIMARY KEY, Nom CHAR(60))") &&
               central.Query("Insert Into Club_ZDPL Values ('C1', 'Club 1'), ('C2', 'Club 2'), ('C3', 'Club 3')");
    }
    // 998 numbered licensees, "  42  " (sex "2"), "77" (no sex, zero birth
    // date) and one without number: 1,000 counted.
    static bool FillLicences(sqlEngine& central)
    {
        // The rows come from MariaDB's sequence table. For seq = 2 this gives ID 2, number "1002",
        // name "Nom2", sex "1" and no SURCLASSEMENT; for seq = 1, number "1001", sex "2" and
        // SURCLASSEMENT 2. The test below looks at these two rows by number.
        return central.Query("Insert Into Licences Select seq, Concat('', seq + 1000), Concat('Nom', seq), 'P', "
                             "If(seq Mod 2 = 0, '1', '2'), '2001-02-03', 'C1', If(seq = 1, 2, Null), 'oui' "
                             "From seq_1_to_998") &&
               central.Query("Insert Into Licences Values (Null, '  42  ', 'Quarante', 'Deux', '2', Null, 'C2', "
                             "Null, '')") &&
               central.Query("Insert Into Licences Values (5, '77', 'Sept', 'Sept', '', '0000-00-00', 'C2', Null, "
                             "'')") &&
               central.Query("Insert Into Licences Values (6, '   ', 'Vide', 'Vide', '1', Null, 'C2', Null, '')");
    }
    // The fallback is -1, a value no count can have, so that a query without a result is not taken
    // for an expected 0.
    int Count(const wxString& where) { return local->SelectInt("Select Count(*) From Coureur Where " + where, -1); }

    TempFolder folder{"rt-licences"};
    advXmlDocument settings;
    LicenceProgressSink sink;
    TestAppServices services{&sink};
    RecordingPrompt prompt;
    std::unique_ptr<myBaseContext> context = std::make_unique<myBaseContext>();
    sqlEngine* local = nullptr;
};

// One successful run from end to end: the central rows are converted on their way into "Coureur",
// the clubs are replaced, and the progress and final messages are compared.
TEST_F(LicenceUpdateTest, ReplacesOnlyTheLicenseesAndTheClubs)
{
    RT_REQUIRE_MYSQL();
    ScratchDatabase<sqlMySQLChrono> scratch("central");
    ASSERT_TRUE(scratch.engine);
    ASSERT_TRUE(MakeCentral(*scratch.engine, true));
    ASSERT_TRUE(FillLicences(*scratch.engine));
    // The context gets a second connection of its own and takes it over through release(). The
    // scratch object keeps the first one.
    context->SetRemoteEngine(myBaseContext::KIND_CENTRAL_ZDPL, scratch.Connect<sqlMySQLChrono>().release());

    ASSERT_TRUE(context->UpdateLicenciesZDPL(&sink)) << sink.All();
    // 998 generated rows plus "42" and "77" make 1,000. The row whose number is blank adds
    // nothing, and the old "LIC123" is no longer among them.
    EXPECT_EQ(Count("Code_coureur Like 'LIC%'"), 1000);
    EXPECT_EQ(Count("Code_coureur = 'LIC123'"), 0);
    EXPECT_EQ(Count("Code_coureur = 'ABC1'"), 1);
    // Leading blanks stay, trailing ones go; "2" and empty give "F".
    EXPECT_EQ(local->SelectString("Select Sexe From Coureur Where Code_coureur = 'LIC  42'"), "F");
    EXPECT_EQ(local->SelectString("Select Sexe From Coureur Where Code_coureur = 'LIC77'"), "F");
    EXPECT_EQ(Count("Code_coureur = 'LIC77' And Naissance Is Null"), 1);
    // The central row holds Null as its user number, and the local row gets 0 in its place, while
    // the missing birth date stays Null.
    EXPECT_EQ(Count("Code_coureur = 'LIC  42' And Naissance Is Null And Id_utilisateur = 0"), 1);
    EXPECT_EQ(Count("Code_coureur = 'LIC1002' And Sexe = 'M' And Naissance = '2001/02/03' And Club = 'C1' And "
                    "Id_utilisateur = 2 And Surclassement Is Null And Certificat_Medical = 'oui'"),
              1);
    EXPECT_EQ(Count("Code_coureur = 'LIC1001' And Sexe = 'F' And Surclassement = 2"), 1);
    EXPECT_EQ(local->SelectString("Select Group_Concat(Code, ',') From (Select Code From Club_ZDPL Order By Code)"),
              "C1,C2,C3");
    // Progress at 500, at 1,000 and at the end; the clubs at the end.
    EXPECT_EQ(sink.progression,
              (std::vector<wxString>{wxString::FromUTF8("Mise à jour des nouveaux Licenciés n° 500"),
                                     wxString::FromUTF8("Mise à jour des nouveaux Licenciés n° 1000"),
                                     wxString::FromUTF8("Mise à jour des nouveaux Licenciés n° 1000"),
                                     wxString::FromUTF8("Mise à jour des Clubs n° 3")}));
    // Calling back() on an empty vector is undefined, so the test stops here if no line came.
    ASSERT_FALSE(sink.lines.empty());
    EXPECT_EQ(sink.lines.back().first,
              wxString::FromUTF8("Traitement Mise à Jour des Licenciés et des Clubs Ok ..."));
    EXPECT_EQ(sink.lines.back().second, advMESSAGE_SUCCESS);
}

// Two different failures in a row on the same context: first the source cannot be read, then a
// local write is refused. Both must leave "LIC123" and "OLD" in place, which also shows that the
// first failure does not spoil the second attempt.
TEST_F(LicenceUpdateTest, AFailureLeavesTheLocalRowsAsTheyWere)
{
    RT_REQUIRE_MYSQL();
    ScratchDatabase<sqlMySQLChrono> scratch("central");
    ASSERT_TRUE(scratch.engine);
    // Without the "Licences" table the cursor cannot open.
    ASSERT_TRUE(MakeCentral(*scratch.engine, false));
    context->SetRemoteEngine(myBaseContext::KIND_CENTRAL_ZDPL, scratch.Connect<sqlMySQLChrono>().release());
    EXPECT_FALSE(context->UpdateLicenciesZDPL(&sink));
    EXPECT_EQ(Count("Code_coureur = 'LIC123'"), 1);
    EXPECT_EQ(local->SelectString("Select Code From Club_ZDPL"), "OLD");
    ASSERT_FALSE(sink.lines.empty());
    EXPECT_EQ(sink.lines.back().second, advMESSAGE_ERROR);

    // Two licensees with one number: the local database refuses the second
    // row, the whole update is undone and the refusal counted once.
    ASSERT_TRUE(scratch.engine->Query(
        "Create Table Licences (ID_UTILISATEUR INT NULL, UTI_LICENCE_NUMERO CHAR(20), UTI_NOM CHAR(30), UTI_PRENOM "
        "CHAR(25), UTI_SEXE CHAR(1), UTI_NAISSANCE DATE NULL, Code_club CHAR(40), SURCLASSEMENT INT NULL, "
        "CERTIFICAT_MEDICAL CHAR(30))"));
    ASSERT_TRUE(scratch.engine->Query("Insert Into Licences Values (1, '9', 'A', 'A', '1', Null, 'C1', Null, ''), "
                                      "(2, '9', 'B', 'B', '1', Null, 'C1', Null, '')"));
    // The lines of the first failure are dropped, so that the error count searched below can only
    // come from this run.
    sink.lines.clear();
    EXPECT_FALSE(context->UpdateLicenciesZDPL(&sink));
    EXPECT_EQ(Count("Code_coureur = 'LIC123'"), 1);
    // Even the first of the two rows numbered 9, which had no conflict when it was written, must
    // be gone after the undo.
    EXPECT_EQ(Count("Code_coureur = 'LIC9'"), 0);
    EXPECT_EQ(local->SelectString("Select Code From Club_ZDPL"), "OLD");
    EXPECT_TRUE(sink.All().Contains(wxString::FromUTF8("1 erreur(s) d'écriture"))) << sink.All();
}

TEST_F(LicenceUpdateTest, AnUnreachableCentralDatabaseChangesNothing)
{
    // No central database configured: an error line, local rows untouched.
    EXPECT_FALSE(context->UpdateLicenciesZDPL(&sink));
    EXPECT_EQ(Count("Code_coureur = 'LIC123'"), 1);
    EXPECT_TRUE(sink.All().Contains(wxString::FromUTF8("Connexion à la base Internet de la ZDPL Impossible ..."))) << sink.All();
}
TEST(LicenceCentralConnection, TlsIsForcedAwayFromThisMachine)
{
    struct Case
    {
        const char* options;
        const char* server;
        bool tls;
        bool compress;
    };
    // For a distant server, "ssl=0" is overruled but "compress=0" is respected. On the local
    // machine the option decides: TLS is off unless "ssl=1" asks for it. Compression stays on
    // unless it is switched off by name.
    const Case cases[] = {
        {"", "zdpl.example.org", true, true},
        {"ssl=0", "zdpl.example.org", true, true},
        {"compress=0; ssl=0;", "203.0.113.7", true, false},
        {"ssl=0", "127.0.0.1", false, true},
        {"", "localhost", false, true},
        {"ssl=1", "localhost", true, true},
    };
    for (const Case& c : cases)
    {
        // The adjusted option text is read back by the MySQL engine's own parser, so the test
        // checks the settings in force and not the wording of the text.
        const sqlMySQLSettings settings =
            sqlMySQL::ReadOptions(myBaseContext::CentralOptions(c.options, c.server), c.server);
        EXPECT_EQ(settings.tls, c.tls) << c.options << " " << c.server;
        EXPECT_EQ(settings.compress, c.compress) << c.options << " " << c.server;
    }
}

TEST_F(LicenceUpdateTest, TheCentralLoginComesFromTheSettingsOnly)
{
    // Without server or user in "main/central_zdpl" nothing is tried.
    EXPECT_FALSE(context->OpenCentralZDPL());
    EXPECT_EQ(context->GetCentralZDPL(false), nullptr);
}
} // namespace
