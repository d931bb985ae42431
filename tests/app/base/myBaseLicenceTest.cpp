// The competitors' licence check: the request file, the multipart post to a
// recording HTTPS stand-in of the federation's service, and its JSON answer
// turned into pairs of rows.
#include <memory>
#include <string>

#include <cjson/cJSON.h>
#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include "advFileTestSupport.h"
#include "myBase.h"
#include "myBaseTestSupport.h"
#include "sqlCURL.h"
#include "sqlTable.h"

namespace
{
using Texts = std::vector<wxString>;

// The service the tests configure: its address and token.
myBase::LicenceService g_licenceService;
// The hook through which base asks for the service. An empty address answers false, meaning that
// no service is configured, and this is the state the fixture starts from.
bool TestLicenceService(myBase::LicenceService& service)
{
    service = g_licenceService;
    return !service.address.empty();
}

// Competitors are held in memory, while the links between local and federation codes come from the
// database. The tests write the request file or feed an answer to Read without any network;
// LicencePostTest adds the real exchange.
class LicenceCheckTest : public SQLiteCompetitionTest
{
protected:
    void SetUp() override
    {
        SQLiteCompetitionTest::SetUp();
        g_licenceService = myBase::LicenceService();
        // This text comes back in json_origine on the rows that hold the service's side of a pair.
        g_licenceService.origine = "FED";
        // LOC1 and LOC2 share one federation code on purpose: an answer under KVB900 does not tell
        // by itself which competitor it concerns.
        ASSERT_TRUE(db->Run({"Insert Into Correspondance (Code1, Code2) Values ('LOC1', 'KVB900'), "
                             "('LOC2', 'KVB900'), ('LOC3', 'KVB903')"}));
        competitors = std::make_unique<sqlTable>("Coureur");
        for (const char* column : {"Code_coureur", "Sexe", "Nom", "Prenom"})
            competitors->AddColumnChar(column, 40);
        competitors->AddColumnLong("An");
    }
    void TearDown() override
    {
        // The settings are global and outlive the fixture, so they are emptied for the next test.
        g_licenceService = myBase::LicenceService();
        SQLiteCompetitionTest::TearDown();
    }
    void Competitor(const char* code, const char* sex, const char* name, const char* first, int year)
    {
        const int row = competitors->AddRow();
        competitors->SetCellByName("Code_coureur", row, code);
        competitors->SetCellByName("Sexe", row, sex);
        competitors->SetCellByName("Nom", row, wxString::FromUTF8(name));
        competitors->SetCellByName("Prenom", row, wxString::FromUTF8(first));
        competitors->SetCellIntByName("An", row, year);
    }
    std::unique_ptr<sqlTable> Read(const char* json, sqlTable* mapping = nullptr)
    {
        // Text that is no JSON, or a null text, makes cJSON_Parse return null, so this also covers
        // an answer that could not be parsed.
        return std::unique_ptr<sqlTable>(base->ReadVerifLicences(cJSON_Parse(json), competitors.get(), mapping));
    }

    // As a member, the hook is in place before SetUp runs and is released only after TearDown.
    myBase::LicenceServiceHook::Scope service{&TestLicenceService};
    std::unique_ptr<sqlTable> competitors;
};

// Two identities are sent and only the first one is expected in the rows; AUTRE must never show
// up.
const char* const kIdentity = R"("kvbIdentites": [{"kvbNom": "DUPONT", "kvbPrenom": "Jean", "kvbSexe": "M",
                                   "kvbDna": "1990"}, {"kvbNom": "AUTRE"}])";
} // namespace

TEST(LicenceCodesTest, TextsAndLettersOfTheServiceCodes)
{
    const struct
    {
        int code;
        const char* text;
        const char* letter;
    } cases[] = {{0, "", ""},
                 {200, "Problème sur le format des données fournies", ""},
                 {300, "Licence inexistante", "-"},
                 {310, "Licence non valide", "D"},
                 {320, "Licence individuelle valide avec identité différente", "I"},
                 {330, "Licence familiale valide avec identité différente", "f"},
                 {340, "Préfixe du code coureur incorrect", "L"},
                 {999, "???", ""}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(myBase::GetTexteErreurCode(c.code), wxString::FromUTF8(c.text)) << c.code;
        EXPECT_EQ(myBase::GetLettreErreurCode(c.code), c.letter) << c.code;
    }
    EXPECT_EQ(myBase::GetTexteErreurChamp(0), "");
    EXPECT_EQ(myBase::GetTexteErreurChamp(1), "Erreur Champ ");
    // The value is a sum of bits: 6 = 2 + 4 names the code and the name. Bit 1 alone adds only the
    // heading, so 63, with six bits set, lists five fields.
    EXPECT_EQ(myBase::GetTexteErreurChamp(6), "Erreur Champ -> Code Coureur -> Nom ");
    EXPECT_EQ(myBase::GetTexteErreurChamp(63), wxString::FromUTF8("Erreur Champ -> Code Coureur -> Nom -> Prénom "
                                                                  "-> Année de Naissance -> Sexe "));
}

TEST_F(LicenceCheckTest, TheRequestFileCarriesFederationCodesInWindows1252)
{
    Competitor("KVB123", "F", "Müller", "Zoé", 2001);
    // LOC3 is linked to KVB903, so the file carries the federation code in place of the local one.
    Competitor("LOC3", "M", "O'Brien|X", "Al", 1999);
    // A code without a link is sent as it is, and a year of 0 is written as "0".
    Competitor("LOC9", "M", "Sans", "Lien", 0);
    // Only the code is set in this row. Null cells become empty fields, so a missing year differs
    // from the year 0 above.
    const int row = competitors->AddRow();
    competitors->SetCellByName("Code_coureur", row, "KVB5");
    std::unique_ptr<sqlTable> mapping(myBase::NewTableCorrespondanceLicence());
    const wxString path = folder.path + "/VerifConcur.txt";
    ASSERT_TRUE(base->WriteVerifLicencesFile(path, *competitors, *mapping));
    // The bytes are compared, not the text: ü is the single byte FC and é the single byte E9 in
    // Windows-1252, where UTF-8 would take two. Each line ends with CR LF.
    EXPECT_EQ(ReadBytes(path), "KVB123|F|M\xFCller|Zo\xE9|2001\r\n"
                               "KVB903|M|O'Brien|X|Al|1999\r\n"
                               "LOC9|M|Sans|Lien|0\r\n"
                               "KVB5||||\r\n");
    // Only a code that was replaced leaves a mapping row; the answer is later traced back to the
    // local code through it.
    EXPECT_EQ(Cells(mapping.get(), "Code_local,Code_www"), Texts{"LOC3/KVB903"});

    // A file that cannot be made: its line, nothing else.
    sink.lines.clear();
    // The folder "none" does not exist, so the file cannot be opened.
    EXPECT_FALSE(base->WriteVerifLicencesFile(folder.path + "/none/VerifConcur.txt", *competitors, *mapping));
    ASSERT_EQ(sink.lines.size(), 1u);
    EXPECT_EQ(sink.lines[0].first,
              "Ouverture Impossible du fichier temporaire " + folder.path + "/none/VerifConcur.txt ...");
}

TEST_F(LicenceCheckTest, TheAnswerComesBackAsPairsOfRows)
{
    Competitor("KVB1", "M", "Dupont", "Jean", 1990);
    Competitor("KVB2", "F", "Ancien", "Nom", 1980);
    // The same code as the row before with another identity: the later row is the one expected in
    // the result.
    Competitor("KVB2", "F", "Durand", "Anne", 1985);
    // The second object has no fichierCode and is passed over without using up a number, so KVB2
    // gets json_id 2. The last object has an empty identity list.
    const std::string json = std::string(R"({"fichierValidite": 1, "fichierDonnees": [
        {"fichierCode": "KVB1", "validite": 1, "erreurCode": 0, "erreurChamp": 0, "licenceType": "CMP",
         "licenceNumero": "L1", )") +
                             kIdentity + R"(},
        {"validite": 1, "licenceNumero": "skipped"},
        {"fichierCode": "KVB2", "validite": 0, "erreurCode": 330, "erreurChamp": 6, "licenceType": "FAM",
         "licenceNumero": "L2", "kvbIdentites": []}]})";
    std::unique_ptr<sqlTable> result = Read(json.c_str());
    ASSERT_NE(result, nullptr);
    // Each object gives two rows under one json_id: first the local competitor, then what the
    // service knows, with the licence number in place of the code. Without an identity the second
    // row keeps its number and empty fields.
    EXPECT_EQ(Cells(result.get(), "json_id,json_alternate,json_origine,Code_coureur,Nom,Prenom,Sexe,An"),
              (Texts{"1/1/Valdrin/KVB1/Dupont/Jean/M/1990", "1/1/FED/L1/DUPONT/Jean/M/1990",
                     "2/2/Valdrin/KVB2/Durand/Anne/F/1985", "2/2/FED/L2////"}));
    // A validity of 0 in the answer is stored as -1, on both rows of the pair. The error codes and
    // the licence type stand on the first row only.
    EXPECT_EQ(Cells(result.get(), "json_validite,json_erreurCode,json_erreurChamp,json_licenceType"),
              (Texts{"1/0/0/CMP", "1///", "-1/330/6/FAM", "-1///"}));
    // The comment is split over the pair: the text of the error code on the local row, the text of
    // the wrong fields on the service's row.
    EXPECT_EQ(result->GetCellByName("json_Commentaire", 2),
              wxString::FromUTF8("Licence familiale valide avec identité différente"));
    EXPECT_EQ(result->GetCellByName("json_Commentaire", 3), "Erreur Champ -> Code Coureur -> Nom ");
    EXPECT_EQ(myBase::GetLettreErreurCode(result->GetCellIntByName("json_erreurCode", 2, 0)), "f");
    EXPECT_EQ(result->GetColumnLabelByName("Prenom"), wxString::FromUTF8("Prénom"));
    EXPECT_EQ(result->GetColumnLabelByName("json_Commentaire"), "Commentaire");
}

TEST_F(LicenceCheckTest, AManagersLicenceIsNoCompetitorsLicenceButInFreestylePerformance)
{
    Competitor("KVB1", "M", "Dupont", "Jean", 1990);
    // The service calls this licence valid, without an error. The type DIR alone makes the result
    // differ, and fichierValidite is accepted as true as well as 1.
    const std::string json = std::string(R"({"fichierValidite": true, "fichierDonnees": [
        {"fichierCode": "KVB1", "validite": 1, "erreurCode": 0, "erreurChamp": 0, "licenceType": "DIR",
         "licenceNumero": "L1", )") +
                             kIdentity + "}]}";
    ASSERT_TRUE(db->Run({"Insert Into Evenement (Code, Nom) Values (3, 'E')",
                         "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_discipline) Values (3, 1, 'SL')"}));
    base->LoadEpreuve(3, -1);
    std::unique_ptr<sqlTable> result = Read(json.c_str());
    ASSERT_NE(result, nullptr);
    // A validity of 0 is a third state beside 1 (valid) and -1 (refused by the service), and the
    // comment on the local row gives the reason.
    EXPECT_EQ(Cells(result.get(), "json_validite,json_Commentaire"), (Texts{"0/Licence Dirigeant ...", "0/"}));

    ASSERT_TRUE(db->Run({"Update Epreuve Set Code_discipline = 'FP'"}));
    // The race is loaded again so that the next reading works with the discipline FP and not with
    // the SL loaded before the update.
    base->LoadEpreuve(3, -1);
    result = Read(json.c_str());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(Cells(result.get(), "json_validite,json_Commentaire"), (Texts{"1/", "1/"}));
}

TEST_F(LicenceCheckTest, MappingRowsAreUsedOnceInTheirOrder)
{
    Competitor("LOC1", "M", "Premier", "A", 2000);
    Competitor("LOC2", "M", "Second", "B", 2001);
    std::unique_ptr<sqlTable> mapping(myBase::NewTableCorrespondanceLicence());
    // Writing the file fills the mapping in the order of the competitors, which is what later
    // tells LOC1 from LOC2 under the same federation code.
    ASSERT_TRUE(base->WriteVerifLicencesFile(folder.path + "/f.txt", *competitors, *mapping));
    EXPECT_EQ(Cells(mapping.get(), "Code_local,Code_www"), (Texts{"LOC1/KVB900", "LOC2/KVB900"}));
    const std::string object =
        std::string(R"({"fichierCode": "KVB900", "validite": 1, "licenceNumero": "N",)") + kIdentity + "}";
    // Three identical objects for two mapping rows, to see what happens once the rows run out.
    const std::string json =
        R"({"fichierValidite": 1, "fichierDonnees": [)" + object + "," + object + "," + object + "]}";
    std::unique_ptr<sqlTable> result = Read(json.c_str(), mapping.get());
    ASSERT_NE(result, nullptr);
    // The third object finds no mapping left: it stays under the code sent.
    EXPECT_EQ(Cells(result.get(), "Code_coureur,Nom"),
              (Texts{"LOC1/Premier", "N/DUPONT", "LOC2/Second", "N/DUPONT", "KVB900/", "N/DUPONT"}));
    // A mapping row is removed when it is used, so the table comes back empty and cannot serve for
    // a second reading.
    EXPECT_EQ(mapping->GetNbRows(), 0);
}

TEST_F(LicenceCheckTest, AnswersThatGiveNoResult)
{
    Competitor("KVB1", "M", "Dupont", "Jean", 1990);
    // Each of these is valid JSON: a refused file, a validity given as text, an answer without the
    // list, and an array where an object is expected.
    for (const char* json :
         {R"({"fichierValidite": 0, "fichierDonnees": []})", R"({"fichierValidite": "1", "fichierDonnees": []})",
          R"({"fichierValidite": 1})", R"([1, 2])"})
        EXPECT_EQ(Read(json), nullptr) << json;
    EXPECT_EQ(Read(nullptr), nullptr);
    // Accepted, nothing in it: an empty table.
    std::unique_ptr<sqlTable> empty = Read(R"({"fichierValidite": 1, "fichierDonnees": [{"validite": 1}, 7]})");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetNbRows(), 0);
}

// ---------------------------------------------------------------- the post

namespace
{
// The exchange goes through a real HTTPS server that serves a folder of the test and logs what it
// receives there. A test writes the answer into server.php, calls base and then reads the logged
// request.
class LicencePostTest : public LicenceCheckTest
{
protected:
    void SetUp() override
    {
        LicenceCheckTest::SetUp();
        // The parent may have been skipped or have failed. Returning here leaves site empty, and
        // TearDown relies on that.
        if (IsSkipped() || HasFatalFailure())
            return;
        std::string https, files;
        RT_REQUIRE_SERVICE("RT_HTTPS_URL", https);
        RT_REQUIRE_SERVICE("RT_HTTPS_FILES", files);
        const char* authority = std::getenv("RT_TEST_CA");
        sqlCURL::SetCertificateAuthority(authority ? wxString::FromUTF8(authority) : wxString());
        // The process number and the test name keep runs and tests that go on at the same time out
        // of each other's folder.
        const wxString name = wxString::Format("rt-licence-%d-%s", static_cast<int>(getpid()),
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        site = wxString::FromUTF8(files) + "/" + name;
        ASSERT_TRUE(wxFileName::Mkdir(site + "/lcn-checking", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
        // The address ends with the same name as the folder in site, so the service answers from
        // that folder and logs the request in it.
        g_licenceService.address = wxString::FromUTF8(https) + "/record/" + name;
        g_licenceService.token = "0123456789abcdef0123456789abcdef01234567";
        g_licenceService.timeoutMs = 5000;
    }
    void TearDown() override
    {
        // An early return from SetUp leaves site empty, and then there is no folder to delete.
        if (!site.empty())
            wxFileName::Rmdir(site, wxPATH_RMDIR_RECURSIVE);
        // The authority is static and would otherwise stay in force for the tests that follow.
        sqlCURL::SetCertificateAuthority(wxString());
        LicenceCheckTest::TearDown();
    }
    // The body of the one request the service received.
    std::string Body() const
    {
        const std::string log = ReadBytes(site + "/lcn-checking/requests.log");
        // cJSON_Parse stops after the first JSON value, so with several lines in the log the first
        // request is the one returned.
        std::unique_ptr<cJSON, decltype(&cJSON_Delete)> line(cJSON_Parse(log.c_str()), &cJSON_Delete);
        const cJSON* body = cJSON_GetObjectItem(line.get(), "body");
        // The text is copied into the result before the parsed tree is freed. A missing log or
        // body gives an empty string, which makes the searches in the test fail with a message.
        return cJSON_IsString(body) ? body->valuestring : std::string();
    }
    // A flag rather than a count: 1 as soon as anything is left in the temporary folder, else 0.
    int TempFolders() const
    {
        const wxString tmp = advTools::GetUserDataPath() + "/tmp";
        // A folder that was never made counts as empty; opening it with wxDir would log an error.
        if (!wxDir::Exists(tmp))
            return 0;
        wxDir dir(tmp);
        return dir.IsOpened() && (dir.HasSubDirs() || dir.HasFiles()) ? 1 : 0;
    }

    // It must stay above dataFolder, whose initialiser reads data.path. Members are destroyed in
    // reverse order, so the folder also outlasts the setting that points to it.
    TempFolder data;
    DataFolder dataFolder{data.path};
    wxString site;
};
} // namespace

TEST_F(LicencePostTest, TheFivePartsGoInOrderAndTheAnswerComesBackUnderTheLocalCode)
{
    // KVB7 is sent but the answer does not mention it, so the result holds no rows for it.
    Competitor("KVB7", "F", "Zoe", "Anne", 2002);
    Competitor("LOC3", "M", "Local", "Paul", 1999);
    ASSERT_TRUE(WriteBytes(site + "/lcn-checking/server.php", std::string(R"({"fichierValidite": 1,
        "fichierDonnees": [{"fichierCode": "KVB903", "validite": 1, "erreurCode": 0, "erreurChamp": 0,
        "licenceType": "CMP", "licenceNumero": "903", )") + kIdentity +
                                                                  "}]}"));
    std::unique_ptr<sqlTable> result(base->VerifLicencesKVB(competitors.get()));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(Cells(result.get(), "Code_coureur,Nom"), (Texts{"LOC3/Local", "903/DUPONT"}));

    const std::string body = Body();
    const std::vector<std::string> inOrder = {"name=\"fileInput\"; filename=\"VerifConcur.txt\"",
                                              "KVB7|F|Zoe|Anne|2002\r\nKVB903|M|Local|Paul|1999\r\n",
                                              "name=\"version\"",
                                              "1.0",
                                              "name=\"ident\"",
                                              "KORVELInfo",
                                              "name=\"hash\"",
                                              "name=\"signature\"",
                                              "0123456789abcdef0123456789abcdef01234567"};
    // Each search starts behind the previous find, so the loop checks the order of the parts and
    // not just their presence. The hash is checked by name only.
    size_t at = 0;
    for (const std::string& piece : inOrder)
    {
        const size_t found = body.find(piece, at);
        ASSERT_NE(found, std::string::npos) << piece << "\n" << body;
        at = found + piece.size();
    }
    // The request file's folder is gone; no line holds the token.
    EXPECT_EQ(TempFolders(), 0);
    // The beginning of the token is searched for, so a line with a shortened token would be found
    // too.
    for (const auto& line : sink.lines)
        EXPECT_FALSE(line.first.Contains("0123456789abcdef")) << line.first;
}

TEST_F(LicencePostTest, NoAnswerNoResultAndTheTokenStaysOffPlainAddresses)
{
    Competitor("KVB7", "F", "Zoe", "Anne", 2002);
    // No JSON: the HTTP layer's line.
    ASSERT_TRUE(WriteBytes(site + "/lcn-checking/server.php", "<html>erreur</html>"));
    {
        // The counter takes up asserts raised on the way; their number is not checked in this
        // test.
        AssertCounter asserts;
        EXPECT_EQ(base->VerifLicencesKVB(competitors.get()), nullptr);
        // This has to be fatal: back() on an empty vector is undefined.
        ASSERT_FALSE(sink.lines.empty());
        EXPECT_TRUE(sink.lines.back().first.Contains("JSON")) << sink.lines.back().first;
    }
    // The request file must be cleared away after a failed exchange as well.
    EXPECT_EQ(TempFolders(), 0);
    // An empty reply: the same.
    ASSERT_TRUE(WriteBytes(site + "/lcn-checking/server.php", ""));
    sink.lines.clear();
    {
        AssertCounter asserts;
        EXPECT_EQ(base->VerifLicencesKVB(competitors.get()), nullptr);
        EXPECT_FALSE(sink.lines.empty());
    }
    // A plain address to another machine is never sent the token.
    g_licenceService.address = "http://192.0.2.1";
    sink.lines.clear();
    EXPECT_EQ(base->VerifLicencesKVB(competitors.get()), nullptr);
    // One line is expected before its text is read: the refusal itself is reported, and that line
    // must not show the token.
    ASSERT_EQ(sink.lines.size(), 1u);
    EXPECT_FALSE(sink.lines[0].first.Contains("0123")) << sink.lines[0].first;
    // No service configured.
    g_licenceService.address.clear();
    sink.lines.clear();
    // With an empty address the hook answers false, so the check ends with one line in the log and
    // no request.
    EXPECT_EQ(base->VerifLicencesKVB(competitors.get()), nullptr);
    EXPECT_EQ(sink.lines.size(), 1u);
}
