// The ski-school exchange site against a recording HTTPS stand-in (ping and
// circuit numbers), and the database counter behind it, also from two
// processes at once on SQLite and on the test MariaDB.
#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include <cjson/cJSON.h>
#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include "advFileTestSupport.h"
#include "myBase.h"
#include "myBaseTestSupport.h"
#include "sqlCURL.h"

namespace
{
// The hook takes a plain function, which cannot reach the fixture's members, so the address of the
// current test passes through this global.
wxString g_exchangeSite;
wxString TestExchangeSite()
{
    return g_exchangeSite;
}

class ExchangeSiteTest : public CompetitionTest
{
protected:
    void SetUp() override
    {
        CompetitionTest::SetUp();
        // A skip or fatal failure in the parent's SetUp only leaves that function, so it has to be
        // checked before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        std::string https, files;
        RT_REQUIRE_SERVICE("RT_HTTPS_URL", https);
        RT_REQUIRE_SERVICE("RT_HTTPS_FILES", files);
        const char* authority = std::getenv("RT_TEST_CA");
        sqlCURL::SetCertificateAuthority(authority ? wxString::FromUTF8(authority) : wxString());
        // Process, engine and test name make the folder unique, so tests running at the same time
        // do not share replies or a request log.
        name = wxString::Format("rt-qrxweb-%d-%s-%s", static_cast<int>(getpid()), GetParam(),
                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The name of a parameterised test contains a slash, which would otherwise open a
        // subfolder.
        name.Replace("/", "-");
        folder = wxString::FromUTF8(files) + "/" + name;
        ASSERT_TRUE(wxFileName::Mkdir(folder + "/resultat/echange", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
        g_exchangeSite = wxString::FromUTF8(https) + "/record/" + name;
        // The ampersand and the space are there for the encoding check on the query.
        ASSERT_TRUE(db->Run({"Insert Into Expediteur (Nation, Comite) Values ('QRX', 'A&B 1')"}));
    }
    void TearDown() override
    {
        g_exchangeSite.clear();
        // The folder name is still empty when SetUp stopped early, and there is then nothing to
        // remove.
        if (!folder.empty())
            wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
        sqlCURL::SetCertificateAuthority(wxString());
        CompetitionTest::TearDown();
    }
    // A reply is a file in the site's folder: writing it sets the answer, and removing it makes
    // the request fail.
    void Page(const char* page, const std::string& reply)
    {
        ASSERT_TRUE(WriteBytes(folder + "/resultat/echange/" + page, reply));
    }
    // The queries of the requests the site received, in order.
    std::vector<std::string> Queries() const
    {
        std::vector<std::string> queries;
        const std::string log = ReadBytes(folder + "/resultat/echange/requests.log");
        size_t start = 0;
        while (start < log.size())
        {
            // The last line of the log may lack its line feed and is then read to the end.
            size_t end = log.find('\n', start);
            if (end == std::string::npos)
                end = log.size();
            // A line that does not parse gives null, which the cJSON lookups and type tests below
            // accept, so it is skipped. The two items belong to this object and are copied into
            // text before it is freed.
            std::unique_ptr<cJSON, decltype(&cJSON_Delete)> line(cJSON_Parse(log.substr(start, end - start).c_str()),
                                                                 &cJSON_Delete);
            const cJSON* path = cJSON_GetObjectItem(line.get(), "path");
            const cJSON* query = cJSON_GetObjectItem(line.get(), "query");
            if (cJSON_IsString(path) && cJSON_IsString(query))
                queries.push_back(wxFileName(wxString::FromUTF8(path->valuestring)).GetFullName().ToStdString() + "?" +
                                  query->valuestring);
            start = end + 1;
        }
        return queries;
    }
    int Number(bool& fromSite)
    {
        // The flag is flipped before the call, so a call that forgot to set it would hand back the
        // opposite of the previous outcome.
        fromSite = !fromSite;
        return base->GetNumeroBrisalp(fromSite);
    }

    myBase::ExchangeSiteHook::Scope site{&TestExchangeSite};
    wxString name;
    wxString folder;
};
} // namespace

TEST_P(ExchangeSiteTest, ThePingWantsAPong)
{
    // The values true and 1 count as a pong, also as text; 2, another key, an array or plain text
    // do not.
    const struct
    {
        const char* reply;
        bool pong;
    } cases[] = {{R"({"pong": true})", true},  {R"({"pong": 1})", true},      {R"({"pong": "true"})", true},
                 {R"({"pong": "1"})", true},   {R"({"pong": false})", false}, {R"({"pong": 2})", false},
                 {R"({"ping": true})", false}, {R"([true])", false},          {"pong", false}};
    for (const auto& c : cases)
    {
        Page("ping.php", c.reply);
        EXPECT_EQ(myBase::PingQRXWeb(), c.pong) << c.reply;
    }
    wxRemoveFile(folder + "/resultat/echange/ping.php");
    EXPECT_FALSE(myBase::PingQRXWeb());
    g_exchangeSite.clear();
    EXPECT_FALSE(myBase::PingQRXWeb());
}

TEST_P(ExchangeSiteTest, TheSiteGivesTheNumberElseTheCounterDoes)
{
    Page("ping.php", R"({"pong": true})");
    bool fromSite = false;
    Page("numero_brisalp.php", R"({"success": true, "start_txt": "1234"})");
    EXPECT_EQ(Number(fromSite), 1234);
    EXPECT_TRUE(fromSite);
    // The school's code travels percent-encoded.
    const std::vector<std::string> queries = Queries();
    // One ping and one request for the number, in that order.
    ASSERT_EQ(queries.size(), 2u);
    EXPECT_EQ(queries[0], "ping.php?");
    EXPECT_EQ(queries[1], "numero_brisalp.php?qrx=A%26B%201");

    // Counter numbers must keep rising; starting from 0 also requires the first one to be
    // positive.
    int last = 0;
    // Each reply is refused and the counter steps in: zero, letters, an empty text, a number too
    // large for 32 bits, a negative one, a success that is false or absent, and replies that are
    // not JSON.
    for (const char* reply :
         {R"({"success": true, "start_txt": "000"})", R"({"success": true, "start_txt": "abc"})",
          R"({"success": false, "start_txt": "77"})", R"({"start_txt": "77"})", R"({"success": true, "start_txt": ""})",
          R"({"success": true, "start_txt": "99999999999"})", R"({"success": true, "start_txt": "-5"})", "not json",
          ""})
    {
        Page("numero_brisalp.php", reply);
        const int number = Number(fromSite);
        EXPECT_FALSE(fromSite) << reply;
        EXPECT_GT(number, last) << reply;
        last = number;
    }
    // A refused reply is silent, unlike the failed request further down.
    EXPECT_TRUE(sink.lines.empty());
    // Success may come as the text "1" and the number as a JSON number.
    Page("numero_brisalp.php", R"({"success": "1", "start_txt": 42})");
    EXPECT_EQ(Number(fromSite), 42);
    EXPECT_TRUE(fromSite);

    // The site answers the ping, not the request: the line, then the counter.
    wxRemoveFile(folder + "/resultat/echange/numero_brisalp.php");
    sink.lines.clear();
    const int number = Number(fromSite);
    EXPECT_FALSE(fromSite);
    EXPECT_GT(number, last);
    ASSERT_FALSE(sink.lines.empty());
    wxString host;
    // Called for the host it writes out, which the expected message contains.
    sqlCURL::IsSecureAddress(g_exchangeSite, &host);
    EXPECT_EQ(sink.lines.back().first, wxString::FromUTF8("Erreur Accès Internet ") + host + " ...");

    // A caller that pinged once asks the number without a ping of its own.
    Page("numero_brisalp.php", R"({"success": true, "start_txt": "4321"})");
    const size_t asked = Queries().size();
    // With the ping page gone, a call that pinged anyway would fall back to the counter instead of
    // giving 4321.
    wxRemoveFile(folder + "/resultat/echange/ping.php");
    EXPECT_EQ(base->GetNumeroBrisalp(fromSite, nullptr, false), 4321);
    EXPECT_TRUE(fromSite);
    EXPECT_EQ(Queries().size(), asked + 1);
    wxRemoveFile(folder + "/resultat/echange/numero_brisalp.php");

    // No ping: the counter, without a line.
    sink.lines.clear();
    EXPECT_GT(Number(fromSite), number);
    EXPECT_FALSE(fromSite);
    EXPECT_TRUE(sink.lines.empty());
    // The counter remains a single row however many numbers were drawn.
    EXPECT_EQ(db->engine->SelectInt("Select Count(*) From Compteur", -1), 1);
}

RT_ON_EVERY_ENGINE(ExchangeSiteTest);

// ---------------------------------------------------------------- the counter

namespace
{
class CompteurTest : public CompetitionTest
{
};
} // namespace

TEST_P(CompteurTest, TwoStationsNeverGetTheSameNumber)
{
    // The base and the parent's connection are closed first, so that each process works only
    // through a connection it opens itself.
    base.reset();
    db->engine->Close();
    const CompetitionDatabase& database = *db;
    constexpr int kCalls = 500;
    TempFolder out;
    const wxString outPath = out.path;
    const std::vector<int> codes = RunInProcesses(2, [&database, &outPath]() {
        MessageLines lines;
        std::unique_ptr<sqlEngine> engine = database.Connect(&lines);
        // The lambda's result is the exit code: 100 means no connection, anything lower counts
        // failures.
        if (!engine)
            return 100;
        // SQLite lets one writer in at a time, so a station finding the database locked must wait
        // instead of failing at once. For another engine the cast gives null.
        if (auto* sqlite = dynamic_cast<sqlSQLite*>(engine.get()))
            sqlite->SetBusyTimeout(20000);
        myBase station(engine.get());
        std::string numbers;
        int failed = 0;
        for (int i = 0; i < kCalls; ++i)
        {
            const int number = station.GetNewCompteur();
            failed += number <= 0;
            numbers += std::to_string(number) + "\n";
        }
        // Named after the process, so the two stations do not overwrite each other's list.
        WriteBytes(outPath + wxString::Format("/%d.txt", static_cast<int>(getpid())), numbers);
        int errors = 0;
        for (const auto& line : lines.lines)
            errors += line.second == advMESSAGE_ERROR;
        // The cap keeps the count apart from 100 and prevents a wrap: an exit status holds eight
        // bits, and 256 failures would read as 0.
        return std::min(failed + errors, 99);
    });
    EXPECT_EQ(codes, (std::vector<int>{0, 0}));
    // A multiset keeps duplicates: its size shows that all 1000 numbers were written, and the set
    // made from it that none came twice.
    std::multiset<int> all;
    wxArrayString files;
    wxDir::GetAllFiles(outPath, &files);
    ASSERT_EQ(files.size(), 2u);
    for (const wxString& file : files)
    {
        const std::string text = ReadBytes(file);
        size_t start = 0;
        while (start < text.size())
        {
            const size_t end = text.find('\n', start);
            all.insert(std::stoi(text.substr(start, end - start)));
            start = end + 1;
        }
    }
    EXPECT_EQ(all.size(), 2u * kCalls);
    EXPECT_EQ(std::set<int>(all.begin(), all.end()).size(), 2u * kCalls);
    // A new connection, as the fixture's own was closed at the start.
    std::unique_ptr<sqlEngine> check = db->Connect();
    ASSERT_TRUE(check);
    EXPECT_EQ(check->SelectInt("Select Count(*) From Compteur", -1), 1);
}

TEST_P(CompteurTest, AFailingCounterGivesMinusOneWithALine)
{
    // Without its table the counter cannot draw a number, which forces the failure.
    ASSERT_TRUE(db->Run({"Drop Table Compteur"}));
    sink.lines.clear();
    EXPECT_EQ(base->GetNewCompteur(), -1);
    EXPECT_FALSE(sink.lines.empty());
    // Starting from true shows that the flag is cleared even when no number is obtained.
    bool fromSite = true;
    EXPECT_EQ(base->GetNumeroBrisalp(fromSite), -1);
    EXPECT_FALSE(fromSite);
}

RT_ON_EVERY_ENGINE(CompteurTest);
