// Week-table scenarios (stored values, the Parametrage rows through the SQL
// Server stand-in, the names and the selection of the settings, the web
// resolution against reference tables) and the pupils of the web form
// against the HTTPS test server's recording route.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <cjson/cJSON.h>
#include <unistd.h>
#include <wx/filename.h>
#include <wx/xml/xml.h>

#include "advFileTestSupport.h"
#include "advXmlDocument.h"
#include "myBaseQRX.h"
#include "sqlCURL.h"
#include "sqlTable.h"
#include "testLessonsServer.h"
#include "testMessageLines.h"
#include "testSupport.h"

namespace
{
wxString Codes(const wxArrayString& list)
{
    return wxJoin(list, '|', 0);
}

TEST(WeekScenarioValue, StoredValuesAreCutIntoGroups)
{
    // A value is a number with a letter, then six groups, each a count followed by that many
    // codes. "1O,2,C1,C2,1,SKI,0,0,1,R1,0" reads as number 1, flag set, two courses, one
    // speciality, no level, no age class, one meeting point, no language. Only a capital O sets
    // the flag: "1N" and "1o" leave it off.
    struct Case
    {
        const char* value;
        int number;
        bool flag;
        // In the order of the groups in the value, which is the order the reading depends on.
        const char *courses, *specialities, *levels, *ages, *places, *languages;
    } cases[] = {
        {"1O,2,C1,C2,1,SKI,0,0,1,R1,0", 1, true, "C1|C2", "SKI", "", "", "R1", ""},
        {"1N,1,C1", 1, false, "C1", "", "", "", "", ""},
        {"1o,1,C1", 1, false, "C1", "", "", "", "", ""},
        {"1O,,2,C1,C2", 1, true, "C1|C2", "", "", "", "", ""},
        {"1O,3,C1", 1, true, "C1||", "", "", "", "", ""},
        {"XO,x,C1", 0, true, "", "", "", "", "", ""},
        {"", 0, false, "", "", "", "", "", ""},
        {"9O,-2,C1,1,S", 9, true, "", "", "S", "", "", ""},
        {"2O,0,0,2,D1,D2,1,ENF,0,1,ANG", 2, true, "", "", "D1|D2", "ENF", "", "ANG"},
        {"1O, 2,C1,C2", 1, true, "C1|C2", "", "", "", "", ""},
    };
    // The odd cases fix how damaged values are read. An empty element is skipped, so "1O,,2,C1,C2"
    // still has two courses. A count too large is filled with empty codes. A count that is
    // negative or not a number takes none, and the next element is then read as the next count: in
    // "9O,-2,C1,1,S" the courses are empty, C1 counts as 0 specialities, and S ends up in the
    // levels.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        CObjetParametreScenarioTableauSemaine s;
        s.Parse(c.value);
        // The text is kept as it was given, even when its groups can't be read.
        EXPECT_EQ(s.value, c.value);
        EXPECT_EQ(s.number, c.number);
        EXPECT_EQ(s.flag, c.flag);
        EXPECT_EQ(Codes(s.courses), c.courses);
        EXPECT_EQ(Codes(s.specialities), c.specialities);
        EXPECT_EQ(Codes(s.levels), c.levels);
        EXPECT_EQ(Codes(s.ageClasses), c.ages);
        EXPECT_EQ(Codes(s.meetingPoints), c.places);
        EXPECT_EQ(Codes(s.languages), c.languages);
    }
    // Read up to its 1023rd byte (in Windows-1252: one byte a character).
    CObjetParametreScenarioTableauSemaine s;
    // The value has 5 + 1095 = 1100 characters. Reading stops after 1023, which leaves 1018 for
    // the code, while the stored text keeps all 1100. Counting in UTF-8, where this letter takes
    // two bytes, would give another length.
    s.Parse(L"1O,1," + wxString(L'é', 1095));
    ASSERT_EQ(s.courses.size(), 1u);
    EXPECT_EQ(s.courses[0], wxString(L'é', 1023 - 5));
    EXPECT_EQ(s.value.length(), 1100u);
    // A count far past the elements does not make millions of codes.
    s.Parse("1O,2000000000,C1");
    // Missing codes are filled with empty ones, as in "1O,3,C1", so the count needs a limit of its
    // own.
    EXPECT_LE(s.courses.size(), 1023u);
}

TEST(WeekScenarioValue, RemovingEntriesKeepsTheRecords)
{
    CObjetParametreScenarioTableauSemaine a, b, c;
    CArrayParametreScenarioTableauSemaine list;
    // The list holds addresses of records on the stack. Removing an entry must therefore drop the
    // pointer and not delete the record.
    list.Add(&a);
    list.Add(&b);
    list.Add(&c);
    list.RemoveAt(1);
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list[1], &c);
    // Position 2 is one past the end of a list of two: one assertion, and the list is unchanged.
    AssertCounter outside;
    list.RemoveAt(2);
    EXPECT_EQ(outside.Count(), 1);
    EXPECT_EQ(list.GetCount(), 2u);
    // A count running past the end removes what there is, here two entries out of the five asked
    // for.
    list.RemoveAt(0, 5);
    EXPECT_TRUE(list.IsEmpty());
}

class WeekScenarioTest : public ::testing::Test
{
protected:
    // Makes this fixture's settings the ones GetConfigNode reads; a test then fills them with
    // Settings().
    void SetUp() override
    {
        server.SetMessage(&sink);
        services.settings = &settings;
    }
    void Settings(const wxString& body) { ASSERT_TRUE(settings.LoadFromString("<main>" + body + "</main>")); }
    // Call it after Settings(), because the profile is taken from the settings at this point. The
    // empty Parametrage table is needed for the scenarios to be read at all.
    std::unique_ptr<myBaseQRX> SqlServer()
    {
        auto lessons = std::make_unique<myBaseQRX>(myBaseQRX::GetConfigNode(), &server, "042");
        auto* rows = new sqlTable("Parametrage");
        for (const char* name : {"Cle", "Poste", "Rubrique", "Parametre", "Valeur"})
            rows->AddColumnChar(name);
        lessons->AddTable(rows);
        return lessons;
    }

    MessageLines sink;
    LessonsServer server;
    advXmlDocument settings;
    // Built with the address of the sink, so it has to stay below it.
    TestAppServices services{&sink};
};

TEST_F(WeekScenarioTest, ParametrageRows)
{
    // The active scenario is one that no row has, to see whether the selection is checked against
    // the names.
    Settings(R"(<database_qrx name="qrx_std"><qrx_std engine="sqlserver" scenario_actif="Inconnu"/></database_qrx>)");
    auto lessons = SqlServer();
    const wxString statement = "SELECT * FROM Parametrage WHERE Cle='ScenarioTableauSemaine' AND Poste = 'ALLPOSTS' "
                               "ORDER BY Cle,Rubrique,Parametre ";
    // Rows come back as listed, whatever the ORDER BY says, so they are written in the order it
    // would give. Two of them share the name "Hiver" and differ in number and flag.
    server.answers["FROM Parametrage"] = {
        {"ScenarioTableauSemaine", "ALLPOSTS", "Ete", "1", "2O"},
        {"ScenarioTableauSemaine", "ALLPOSTS", "Hiver", "1", "1O,2,C1,C2,1,SKI,0,0,1,R1,0"},
        {"ScenarioTableauSemaine", "ALLPOSTS", "Hiver", "2", "1N,0"},
    };
    lessons->LoadScenarios();
    // Compared as a whole, down to the blank at the end.
    EXPECT_EQ(server.statements.back(), statement);
    ASSERT_EQ(lessons->GetScenarios().GetCount(), 3u);
    const CObjetParametreScenarioTableauSemaine* hiver = lessons->GetScenario("Hiver");
    ASSERT_NE(hiver, nullptr);
    // The first "Hiver" is stored as 1O and the second as 1N, so the flag tells which record was
    // found.
    EXPECT_TRUE(hiver->flag) << "the first of the two";
    EXPECT_EQ(Codes(hiver->courses), "C1|C2");
    EXPECT_EQ(lessons->GetScenario("HIVER"), nullptr) << "names compared exactly";

    // The choice reloads them; the selection is shown as it stands.
    wxArrayString names;
    wxString selection;
    ASSERT_TRUE(lessons->GetScenarioChoice(names, selection));
    // Both "Hiver" records are listed: names are not made unique. The selection next to them is
    // returned although it is not among the names.
    EXPECT_EQ(Codes(names), "Ete|Hiver|Hiver");
    EXPECT_EQ(selection, "Inconnu");

    // No table Parametrage, or a failing statement: no scenario.
    server.rejected = {"FROM Parametrage"};
    lessons->LoadScenarios();
    EXPECT_TRUE(lessons->GetScenarios().IsEmpty());
    lessons->RemoveTable("Parametrage");
    // With the statement allowed again, only the missing table can explain the empty list.
    server.rejected.clear();
    lessons->LoadScenarios();
    EXPECT_TRUE(lessons->GetScenarios().IsEmpty());
}

TEST_F(WeekScenarioTest, NamesAndSelectedPositions)
{
    // Covers blanks around a name, an unknown name, empty names in the selection, an element that
    // is not a scenario, and a scenario without a name.
    Settings(R"(<database_qrx name="qrx_Zelk"><qrx_Zelk engine="soap" scenario_actif="B, A ,X,,">)"
             R"(<scenario nom="A"/><autre nom="Z"/><scenario nom="B"/><scenario nom="C"/><scenario/>)"
             R"(</qrx_Zelk></database_qrx>)");
    myBaseQRX soap(myBaseQRX::GetConfigNode(), nullptr, "042");
    wxArrayString names;
    wxArrayInt positions;
    // A leftover entry, to check that the lists are emptied before they are filled.
    positions.Add(9);
    soap.GetScenarioNames(names, positions);
    // "autre" is passed over and does not take a position; the scenario without a name is listed
    // as an empty one at the end.
    EXPECT_EQ(Codes(names), "A|B|C|");
    // Positions follow the selection's order, not that of the names: B is 1, then A is 0. X is
    // dropped, and so are the empty parts, even though an unnamed scenario stands at position 3.
    ASSERT_EQ(positions.size(), 2u);
    EXPECT_EQ(positions[0], 1);
    EXPECT_EQ(positions[1], 0);

    // No active profile: an assertion and empty lists.
    Settings(R"(<database_qrx name="absent"/>)");
    AssertCounter missing;
    soap.GetScenarioNames(names, positions);
    EXPECT_EQ(missing.Count(), 1);
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(positions.empty());
}

TEST_F(WeekScenarioTest, WebScenarioResolvesCodes)
{
    // Each scenario tests one case: known and unknown codes with stars, only unknown codes in one
    // list, a list of blanks, and no list at all.
    Settings(R"(<database_qrx name="qrx_Zelk"><qrx_Zelk engine="soap">)"
             R"(<scenario nom="Hiver" nature="A,ZZ,B" rdv=" * " niveau="*" specialite="SKI"/>)"
             R"(<scenario nom="Faute" nature="ZZ" rdv="R1"/>)"
             R"(<scenario nom="Vide" nature=" , "/>)"
             R"(<scenario nom="Tout"/>)"
             R"(</qrx_Zelk></database_qrx>)");
    wxXmlNode* profile = myBaseQRX::GetConfigNode();
    sqlBase references;
    // The natures are listed as B, A, C, unlike the scenario's own "A,ZZ,B", so the result shows
    // whose order is followed.
    const std::pair<const char*, std::vector<const char*>> tables[] = {
        {"NaturesPrestation", {"B", "A", "C"}},
        {"LieuxRendezVous", {"R1", "R2"}},
        {"NiveauxEnseignement", {"D1"}},
        {"Specialite", {"SKI", "SNOW"}},
    };
    for (const auto& [name, codes] : tables)
    {
        auto* table = new sqlTable(name);
        table->AddColumnChar("Code");
        table->AddColumnChar("Libelle");
        for (const char* code : codes)
            table->SetCellByName("Code", table->AddRow(), code);
        references.AddTable(table);
    }
    // One result is reused for every call, so each call has to reset it: the second gives "ZZ"
    // once, and selectsNothing goes back to false after "Faute".
    myBaseQRX::ScenarioWeb web;
    // Web scenarios are found whatever the letter case, unlike the stored ones, where "HIVER" does
    // not find "Hiver".
    ASSERT_TRUE(myBaseQRX::ResolveScenarioWeb(profile, "HIVER", &references, web)) << "names without letter case";
    EXPECT_EQ(web.natures, "B,A") << "in the reference table's order";
    EXPECT_EQ(Codes(web.unknown), "ZZ");
    EXPECT_EQ(web.places, "") << "a star with blanks is all";
    EXPECT_EQ(web.levels, "");
    EXPECT_EQ(web.specialities, "SKI");
    EXPECT_FALSE(web.selectsNothing);

    ASSERT_TRUE(myBaseQRX::ResolveScenarioWeb(profile, "Faute", &references, web));
    // One list with only unknown codes is enough, although the place R1 is known and still
    // resolved.
    EXPECT_TRUE(web.selectsNothing) << "only unknown codes select nothing";
    EXPECT_EQ(Codes(web.unknown), "ZZ");
    EXPECT_EQ(web.places, "R1");

    ASSERT_TRUE(myBaseQRX::ResolveScenarioWeb(profile, "Vide", &references, web));
    // Blanks between commas are not codes, so nothing is unknown and the list sets no condition.
    EXPECT_FALSE(web.selectsNothing) << "no code named";
    ASSERT_TRUE(myBaseQRX::ResolveScenarioWeb(profile, "Tout", &references, web));
    EXPECT_EQ(web.natures + web.places + web.levels + web.specialities, "");
    EXPECT_FALSE(web.selectsNothing);

    EXPECT_FALSE(myBaseQRX::ResolveScenarioWeb(profile, "Autre", &references, web));
    EXPECT_FALSE(myBaseQRX::ResolveScenarioWeb(nullptr, "Hiver", &references, web));
    references.RemoveTable("Specialite");
    // "Hiver" resolved before the table was removed, so the refusal comes from the missing table
    // alone.
    EXPECT_FALSE(myBaseQRX::ResolveScenarioWeb(profile, "Hiver", &references, web)) << "a reference table missing";
}

// ---------------------------------------------------------------- pupils of the web form

struct WeekRequest
{
    // One logged call: the path tells which script was asked, the body holds the encoded form
    // fields.
    std::string path, body;
};

class WeekWebPupilsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string https, files;
        RT_REQUIRE_SERVICE("RT_HTTPS_URL", https);
        RT_REQUIRE_SERVICE("RT_HTTPS_FILES", files);
        const char* authority = std::getenv("RT_TEST_CA");
        sqlCURL::SetCertificateAuthority(authority ? wxString::FromUTF8(authority) : wxString());
        // Unique for each process and test, and shared by the folder and the address, so that the
        // request log read later holds this test's calls only.
        const wxString name = wxString::Format("rt-week-%d-%s", static_cast<int>(getpid()),
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        folder = wxString::FromUTF8(files) + "/" + name;
        ASSERT_TRUE(wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
        profile.AddAttribute("url", wxString::FromUTF8(https) + "/record/" + name);
        profile.AddAttribute("endpoint", "https://service.example/Zelk.svc");
        lessons = std::make_unique<myBaseQRX>(&profile, nullptr, "042");
        // The input of LoadElevesSoap: a course kind and one of its timetables in each row.
        pairs.AddColumnChar("Code");
        pairs.AddColumnLong("IdHoraire");
    }
    void TearDown() override
    {
        lessons.reset();
        // Skipped when SetUp ended before naming the folder, as TearDown runs in that case too.
        if (!folder.empty())
            wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
    }
    void Reply(const char* script, const std::string& json)
    {
        ASSERT_TRUE(WriteBytes(folder + "/" + script + ".php", json));
    }
    void Pair(const char* code, int slot)
    {
        const int r = pairs.AddRow();
        pairs.SetCellByName("Code", r, code);
        pairs.SetCellIntByName("IdHoraire", r, slot);
    }
    // Reads the log as one JSON object a line, in the order the calls arrived. A line that can't
    // be parsed is skipped; one that can must hold both path and body as strings.
    std::vector<WeekRequest> Requests() const
    {
        std::vector<WeekRequest> requests;
        const std::string log = ReadBytes(folder + "/requests.log");
        size_t start = 0;
        while (start < log.size())
        {
            size_t end = log.find('\n', start);
            // A last line without a line break is still read: its end is the end of the log, and
            // start then passes it and stops the loop.
            if (end == std::string::npos)
                end = log.size();
            // The parsed tree is freed when the pointer leaves the loop's turn. The two strings
            // are copied into the request before that, so they don't point into it.
            std::unique_ptr<cJSON, decltype(&cJSON_Delete)> line(cJSON_Parse(log.substr(start, end - start).c_str()),
                                                                 &cJSON_Delete);
            if (line)
                requests.push_back({cJSON_GetObjectItem(line.get(), "path")->valuestring,
                                    cJSON_GetObjectItem(line.get(), "body")->valuestring});
            start = end + 1;
        }
        return requests;
    }

    wxString folder;
    wxXmlNode profile{wxXML_ELEMENT_NODE, "qrx_Zelk"};
    std::unique_ptr<myBaseQRX> lessons;
    sqlTable pairs{"Paires"};
};

TEST_F(WeekWebPupilsTest, EachKindIsAskedOnce)
{
    Reply("FindElevesHoraires", R"({"FindElevesHorairesResult":{"EleveHoraireDto":[]}})");
    Reply("FindEleves", R"({"FindElevesResult":{"EleveDto":[]}})");
    Pair("A", 1);
    Pair("A", 2);
    Pair("B", 3);
    Pair("C", 4);
    lessons->LoadElevesSoap(&pairs);
    // The pairs are used up by the call, which is what makes the second call below one without
    // pairs.
    EXPECT_EQ(pairs.GetNbRows(), 0);
    const auto requests = Requests();
    // Three kinds give three timetable requests, and one request for the pupils follows them all.
    ASSERT_EQ(requests.size(), 4u);
    // "%7C" is the encoded bar. The two timetables of A travel in one request, the later pair
    // first: 2|1.
    const char* bodies[] = {"nature=A&lst_horaire=2%7C1", "nature=B&lst_horaire=3", "nature=C&lst_horaire=4"};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_NE(requests[i].path.find("/FindElevesHoraires.php"), std::string::npos);
        EXPECT_NE(requests[i].body.find(bodies[i]), std::string::npos) << requests[i].body;
    }
    EXPECT_NE(requests[3].path.find("/FindEleves.php"), std::string::npos) << "asked even without pupils";
    EXPECT_NE(requests[3].body.find("&lst_eleve="), std::string::npos);
    // The held tables exist, with the instructor columns.
    ASSERT_NE(lessons->GetTableEleve(), nullptr);
    ASSERT_NE(lessons->GetTableEleveBrisalp(), nullptr);
    EXPECT_EQ(lessons->GetTableEleve()->GetNbRows(), 0);
    EXPECT_EQ(lessons->GetTableEleve()->GetColumnWidthByName("PrenomMoniteur"), 10);
    EXPECT_EQ(lessons->GetTableEleve()->GetColumnAlignmentByName("NoMoniteur"), 2304);

    // No pair: nothing asked, the tables stay.
    lessons->LoadElevesSoap(&pairs);
    EXPECT_EQ(Requests().size(), 4u);
    EXPECT_EQ(lessons->GetTableEleve()->GetNbColumns(), 20);
}

TEST_F(WeekWebPupilsTest, PupilsWithTheirTimetablesAndInstructor)
{
    // Pupil 12 has three bookings: 31 without an instructor, 32 with number 7, 33 with number 6.
    // Pupil 5 has a single booking without one, and pupil 9 one with number 8.
    Reply("FindElevesHoraires", R"({"FindElevesHorairesResult":{"EleveHoraireDto":[
        {"Commentaire":"","IdHoraire":31,"NoEleve":"12","NoMoniteur":null,"NomMoniteur":null,"PrenomMoniteur":null},
        {"Commentaire":"","IdHoraire":31,"NoEleve":"9","NoMoniteur":8,"NomMoniteur":"BLANC","PrenomMoniteur":"Eve"},
        {"Commentaire":"","IdHoraire":32,"NoEleve":"12","NoMoniteur":7,"NomMoniteur":"ROCH","PrenomMoniteur":"Ana"},
        {"Commentaire":"","IdHoraire":33,"NoEleve":"12","NoMoniteur":6,"NomMoniteur":"NOIR","PrenomMoniteur":"Max"},
        {"Commentaire":"","IdHoraire":32,"NoEleve":"5","NoMoniteur":null,"NomMoniteur":null,"PrenomMoniteur":null}]}})");
    // Number 12 is answered twice under different names, to see which one is kept.
    Reply("FindEleves", R"({"FindElevesResult":{"EleveDto":[
        {"CodeSexe":"F","Courriel":"l@d.fr","DateNaissance":"2012-03-04","NoEleve":"12","Nom":"DUPONT","Prenom":"Léa"},
        {"CodeSexe":"M","Courriel":"","DateNaissance":"2011-01-02","NoEleve":"9","Nom":"ALBERT","Prenom":"Jo"},
        {"CodeSexe":"F","Courriel":"","DateNaissance":"2012-03-04","NoEleve":"12","Nom":"AUTRE","Prenom":"Zoe"},
        {"CodeSexe":"M","Courriel":"","DateNaissance":"2010-06-07","NoEleve":"5","Nom":"MARTIN","Prenom":"Leo"}]}})");
    Pair("CC", 31);
    Pair("CC", 32);
    Pair("CC", 33);
    {
        // Takes up the assertions raised while null members are read, for this call only; their
        // number is not checked.
        AssertCounter nulls; // the members given as null
        lessons->LoadElevesSoap(&pairs);
    }
    const auto requests = Requests();
    // All three pairs have the same kind, so there is one timetable request and one for the
    // pupils.
    ASSERT_EQ(requests.size(), 2u);
    // Numbers are ordered as text, hence 12 before 5 and 9.
    EXPECT_NE(requests[1].body.find("&lst_eleve=12%7C5%7C9"), std::string::npos)
        << "each pupil once, in text order: " << requests[1].body;

    const sqlTable* pupils = lessons->GetTableEleve();
    ASSERT_EQ(pupils->GetNbRows(), 3) << "a pupil answered twice is one row";
    // Looks rows up by pupil number, so the checks below do not depend on the sorting.
    const auto row = [&](const char* number) { return pupils->GetIndexRowByName("Code_Eleve", number); };
    const int lea = row("12"), jo = row("9"), leo = row("5");
    EXPECT_EQ(jo, 0) << "sorted by name";
    // The first answer for number 12 wins; "AUTRE" is dropped.
    EXPECT_EQ(pupils->GetCellByName("Nom_Eleve", lea), "DUPONT");
    EXPECT_EQ(pupils->GetCellByName("Prenom_Eleve", lea), L"Léa");
    EXPECT_EQ(pupils->GetCellByName("lstCodeHoraire", lea), "31,32,33");
    // Booking 31 names nobody, so 32 decides; the instructor of 33 comes too late.
    EXPECT_EQ(pupils->GetCellByName("NoMoniteur", lea), "7") << "the first booking that names one";
    EXPECT_EQ(pupils->GetCellByName("NomMoniteur", lea), "ROCH");
    EXPECT_EQ(pupils->GetCellByName("PrenomMoniteur", lea), "Ana");
    EXPECT_EQ(pupils->GetCellByName("An", lea), "2012");
    EXPECT_EQ(pupils->GetCellByName("Sexe", lea), "F");
    EXPECT_EQ(pupils->GetCellByName("lstCodeHoraire", jo), "31");
    EXPECT_EQ(pupils->GetCellByName("NomMoniteur", jo), "BLANC");
    // Null, not 0 or an empty text: a pupil without an instructor can be told from one with a
    // blank name.
    EXPECT_TRUE(pupils->IsCellNullByName("NoMoniteur", leo)) << "no booking names an instructor";
    EXPECT_TRUE(pupils->IsCellNullByName("NomMoniteur", leo));

    const sqlTable* members = lessons->GetTableEleveBrisalp();
    ASSERT_EQ(members->GetNbRows(), 3);
    const int m = members->GetIndexRowByName("Code_eleve", "12");
    // Must stop the test here, as the row is used as an index in the lines below.
    ASSERT_GE(m, 0);
    EXPECT_EQ(members->GetCellByName("nom", m), "DUPONT");
    EXPECT_EQ(members->GetCellByName("annee", m, "%4Y-%2M-%2D"), "2012-03-04");
    EXPECT_EQ(members->GetCellByName("email", m), "l@d.fr");
    // The web answer has no such number, so the column is left null.
    EXPECT_TRUE(members->IsCellNullByName("numero open", m));

    // The pupil's timetables also select him on the pupils page.
    std::unique_ptr<sqlTable> grid(myBaseQRX::NewTableElevesGrid());
    // Only pupil 12 has 33 in the list "31,32,33".
    lessons->LoadElevesSelection({33}, grid.get());
    ASSERT_EQ(grid->GetNbRows(), 1);
    EXPECT_EQ(grid->GetCellByName("Identite", 0), L"DUPONT,Léa");
    // Booking 33 itself names NOIR, but the grid shows the instructor held for the pupil, name
    // then first name.
    EXPECT_EQ(grid->GetCellByName("Moniteur", 0), "ROCH Ana");
    EXPECT_EQ(grid->GetCellByName("An", 0), "2012");
}
} // namespace
