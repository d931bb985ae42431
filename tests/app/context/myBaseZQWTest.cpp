// The lessons web service's client against the test HTTP server's recording
// route: canned JSON per script from a folder of the server's files, and a
// log of every request (method, path, query, body) that the test reads.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <cjson/cJSON.h>
#include <unistd.h>
#include <wx/filename.h>
#include <wx/xml/xml.h>

#include "advFileTestSupport.h"
#include "myBaseZQW.h"
#include "sqlCURL.h"
#include "sqlDate.h"
#include "sqlTable.h"
#include "testSupport.h"

namespace
{
// Checks what the client sends and how it turns replies into tables, without a real lessons
// service. The fixture makes a private server folder and puts the matching address in the profile;
// a test then writes canned replies, builds the client from that profile and calls it. Afterwards
// the log is parsed back into these records, in the order the requests were logged, so a test can
// compare them by index. Replies and profile attributes have to be in place before the calls that
// depend on them.
struct Request
{
    std::string method, path, query, body;
};

class LessonsWebTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string http, files;
        RT_REQUIRE_SERVICE("RT_HTTP_URL", http);
        RT_REQUIRE_SERVICE("RT_HTTPS_FILES", files);
        // Process id plus test name keeps two runs at the same time, or two tests of one run, from
        // sharing replies or a log. The same name ends both the folder and the URL, which ties the
        // requests to this folder.
        const wxString name = wxString::Format("rt-zqw-%d-%s", static_cast<int>(getpid()),
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        folder = wxString::FromUTF8(files) + "/" + name;
        ASSERT_TRUE(wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
        profile.AddAttribute("url", wxString::FromUTF8(http) + "/record/" + name);
        // The endpoint holds '?', '=' and '&' on purpose: sent unescaped, its "&y=2" would read as
        // a separate parameter.
        profile.AddAttribute("endpoint", "https://h/s?x=1&y=2");
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even when SetUp stops early, so the folder may never have been
        // named. The check keeps the recursive removal from being called with an empty path.
        if (!folder.empty())
            wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
    }

    // A failed write ends only this helper, not the calling test. Tests call it again for the same
    // script to change the next answer.
    void Reply(const char* script, const std::string& json)
    {
        ASSERT_TRUE(WriteBytes(folder + "/" + script + ".php", json));
    }
    std::vector<Request> Requests() const
    {
        std::vector<Request> requests;
        const std::string log = ReadBytes(folder + "/requests.log");
        size_t start = 0;
        while (start < log.size())
        {
            // The last line may lack its newline. For "a\nb" the first pass takes 0 to 1, the
            // second finds no newline and takes 2 to 3, and start becomes 4, past the size of 3,
            // which ends the loop.
            size_t end = log.find('\n', start);
            if (end == std::string::npos)
                end = log.size();
            std::unique_ptr<cJSON, decltype(&cJSON_Delete)> line(cJSON_Parse(log.substr(start, end - start).c_str()),
                                                                 &cJSON_Delete);
            // Lines that don't parse are skipped. The strings are copied into the record before
            // the cJSON tree that owns them is freed at the end of the pass.
            if (line)
                requests.push_back({cJSON_GetObjectItem(line.get(), "method")->valuestring,
                                    cJSON_GetObjectItem(line.get(), "path")->valuestring,
                                    cJSON_GetObjectItem(line.get(), "query")->valuestring,
                                    cJSON_GetObjectItem(line.get(), "body")->valuestring});
            start = end + 1;
        }
        return requests;
    }

    wxString folder;
    // Tests hand its address to the client, which is a local of the test body, so the node
    // outlives it.
    wxXmlNode profile{wxXML_ELEMENT_NODE, "qrx_Zelk"};
};

TEST_F(LessonsWebTest, PupilRecords)
{
    // The rows go from good to bad: a misspelt member case, an unpadded date with a number of 2^53
    // + 1, an impossible date with a long number as text, then a non-numeric id and a number where
    // a name belongs.
    Reply("FindEleves", R"({"FindElevesResult":{"EleveDto":[
        {"CodeSexe":"F","Courriel":"a@b.ch","DateNaissance":"2012-03-04","NoEleve":12345678901,"nOm":"Dupont","Prenom":"Léa"},
        {"CodeSexe":"M","Courriel":"","DateNaissance":"2012-3-4","NoEleve":9007199254740993,"Nom":"Roch","Prenom":"Léo"},
        {"CodeSexe":"M","Courriel":"","DateNaissance":"2012-13-45","NoEleve":"123456789012345678","Nom":"S","Prenom":"D"},
        {"CodeSexe":"M","Courriel":"","DateNaissance":"2012-03-04","NoEleve":"12a","Nom":7,"Prenom":"D"}]}})");
    myBaseZQW web(&profile, "042");
    AssertCounter asserts;
    std::unique_ptr<sqlTable> pupils(web.FindEleves({12345678901LL, 9007199254740993LL}));
    ASSERT_EQ(pupils->GetNbRows(), 4);
    EXPECT_EQ(pupils->GetCellByName("NoEleve", 0), "12345678901");
    EXPECT_EQ(pupils->GetCellByName("Nom", 0), "Dupont") << "member names ignore letter case";
    EXPECT_EQ(pupils->GetCellByName("DateNaissance", 0, "%4Y-%2M-%2D"), "2012-03-04");
    EXPECT_EQ(pupils->GetCellByName("DateNaissance", 1), "");
    // cJSON keeps numbers as doubles, and 9007199254740993 would round to 9007199254740992,
    // another pupil's number. An empty cell is expected instead.
    EXPECT_EQ(pupils->GetCellByName("NoEleve", 1), "") << "past 2^53 the digits may be wrong";
    EXPECT_EQ(pupils->GetCellByName("DateNaissance", 2), "") << "no such day";
    EXPECT_EQ(pupils->GetCellByName("NoEleve", 2), "123456789012345678") << "digits as text";
    EXPECT_EQ(pupils->GetCellByName("NoEleve", 3), "");
    EXPECT_EQ(pupils->GetCellByName("Nom", 3), "") << "a member of the wrong type";
    // One for each value left empty above: date and number in row 1, date in row 2, number and
    // name in row 3. The rows themselves are kept.
    EXPECT_EQ(asserts.Count(), 5);

    const auto requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path,
              "/record/" + std::string(wxFileName(folder).GetFullName().utf8_str()) + "/FindEleves.php");
    // Ids are joined with '|', escaped as %7C. The large id goes out with all its digits, as it
    // never passes through a double here. Unlike other calls, this one sends no qrx.
    EXPECT_EQ(requests[0].body,
              "location=https%3A%2F%2Fh%2Fs%3Fx%3D1%26y%3D2&lst_eleve=12345678901%7C9007199254740993");
    // The endpoint reaches the connector as one value.
    EXPECT_EQ(sqlCURL::UrlDecode(wxString(requests[0].body).BeforeFirst('&').AfterFirst('=')), "https://h/s?x=1&y=2");

    // One record, none, and replies that hold no records.
    const std::pair<const char*, int> replies[] = {
        {R"({"FindElevesResult":{"EleveDto":{"CodeSexe":"F","Courriel":"","DateNaissance":"2012-03-04",
            "NoEleve":1,"Nom":"N","Prenom":"P"}}})",
         1},
        {R"({"FindElevesResult":{"EleveDto":[]}})", 0},
        {R"({"FindElevesResult":{"EleveDto":"aucun"}})", 0},
        {R"({"FindElevesResult":{}})", 0},
        {"<html>not json</html>", 0},
    };
    // These calls add to the log, so the single-request check has to come before them.
    for (const auto& [json, rows] : replies)
    {
        Reply("FindEleves", json);
        // The caller owns the returned table, and reset frees the previous one.
        pupils.reset(web.FindEleves({1}));
        EXPECT_EQ(pupils->GetNbRows(), rows) << json;
        // The columns are there even when the reply isn't JSON, so callers can look up cells by
        // name without a special case.
        EXPECT_EQ(pupils->GetNbColumns(), 6);
    }
}

TEST_F(LessonsWebTest, RequestsAndTheirValues)
{
    Reply("FindPrestations", R"({"FindPrestationsResult":{"PrestationDto":[]}})");
    Reply("FindElevesHoraires", R"({"FindElevesHorairesResult":{"EleveHoraireDto":[]}})");
    myBaseZQW web(&profile, "042");
    // An empty string is still sent, as "niveau_ens=", while a null date drops its parameter
    // altogether.
    std::unique_ptr<sqlTable> table(web.FindPrestations("CC,CP", "R1", "", "S&1", nullptr, nullptr));
    const sqlDate first(2024, 1, 6), last(2024, 1, 12);
    // The tables are of no interest here; the calls are made for the requests they log.
    table.reset(web.FindPrestations("CC", "", "", "", &first, &last));
    table.reset(web.FindElevesHoraires("CC", {31, 32}));
    const auto requests = Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].query, "location=https%3A%2F%2Fh%2Fs%3Fx%3D1%26y%3D2&qrx=042&nature=CC%2CCP&rdv=R1&"
                                 "niveau_ens=&specialite=S%261");
    EXPECT_EQ(requests[0].query.find("&debut="), std::string::npos);
    EXPECT_EQ(requests[0].query.find("&fin="), std::string::npos);
    EXPECT_NE(requests[1].query.find("&debut=2024-01-06&fin=2024-01-12"), std::string::npos);
    EXPECT_EQ(requests[2].method, "POST");
    EXPECT_EQ(requests[2].body, "location=https%3A%2F%2Fh%2Fs%3Fx%3D1%26y%3D2&qrx=042&nature=CC&lst_horaire=31%7C32");
}

TEST_F(LessonsWebTest, ReferenceTablesAreAskedOnce)
{
    // No reply file: the first attempt fails; the second sends nothing.
    myBaseZQW web(&profile, "042");
    {
        AssertCounter failed;
        EXPECT_FALSE(web.FindSpecialites());
        EXPECT_EQ(failed.Count(), 1);
    }
    Reply("FindSpecialites",
          R"({"FindSpecialitesResult":{"SpecialiteDto":[{"Code":"SKI","CodeDiscipline":"A","Libelle":"Ski"}]}})");
    // The reply now exists, yet the table stays empty: one attempt counts as asked, even a failed
    // one, and the call then returns true.
    EXPECT_TRUE(web.FindSpecialites());
    EXPECT_EQ(web.GetTable("Specialite")->GetNbRows(), 0);
    auto requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].query, "location=https%3A%2F%2Fh%2Fs%3Fx%3D1%26y%3D2&qrx=042");

    // A single object instead of an array, which has to give one row here too.
    Reply(
        "FindNiveauxEnseignement",
        R"({"FindNiveauxEnseignementResult":{"NiveauEnseignementDto":{"Code":"D1","CodeDiscipline":"A","Libelle":"Débutant"}}})");
    Reply("FindNaturesPrestation", R"({"FindNaturesPrestationResult":{"NaturePrestationDto":[]}})");
    Reply("FindLieuxRendezVous",
          R"({"FindLieuxRendezVousResult":{"LieuRendezVousDto":[{"Code":"R1","Libelle":"Télécabine"}]}})");
    EXPECT_TRUE(web.LoadReferenceTables());
    // Column first, then row: 2 is Libelle, in the only row. The accent also shows that UTF-8 text
    // is decoded properly.
    EXPECT_EQ(web.GetTable("NiveauxEnseignement")->GetCell(2, 0), L"Débutant");
    EXPECT_EQ(web.GetTable("LieuxRendezVous")->GetNbRows(), 1);
    requests = Requests();
    // One request from the failed attempt plus three new ones. The index checks below also fix
    // their order.
    ASSERT_EQ(requests.size(), 4u) << "levels, kinds, places; the specialities are not asked again";
    EXPECT_NE(requests[1].path.find("/FindNiveauxEnseignement.php"), std::string::npos);
    // Levels are asked without qrx, whereas the specialities request above carries it.
    EXPECT_EQ(requests[1].query, "location=https%3A%2F%2Fh%2Fs%3Fx%3D1%26y%3D2");
    EXPECT_NE(requests[2].path.find("/FindNaturesPrestation.php"), std::string::npos);
    EXPECT_NE(requests[3].path.find("/FindLieuxRendezVous.php"), std::string::npos);
}

TEST_F(LessonsWebTest, SilentConnectorFailsWithinTheLimit)
{
    Reply("FindEleves", R"({"FindElevesResult":{"EleveDto":[]}})");
    // The reply itself is well formed, so the failure counted below comes from the stall and not
    // from a missing answer.
    ASSERT_TRUE(WriteBytes(folder + "/FindEleves.php.stall", "30"));
    // Set before the client is built, so that it finds both limits in its profile.
    profile.AddAttribute("timeout_ms", "300");
    profile.AddAttribute("connect_timeout_ms", "300");
    myBaseZQW web(&profile, "042");
    AssertCounter asserts;
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<sqlTable> pupils(web.FindEleves({1}));
    // Far above the 300 ms limits, so a slow machine doesn't fail the test. The steady clock isn't
    // affected by changes to the system time.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // A timeout still returns a table, with no rows, rather than null.
    EXPECT_EQ(pupils->GetNbRows(), 0);
    EXPECT_EQ(asserts.Count(), 1);
}
} // namespace
