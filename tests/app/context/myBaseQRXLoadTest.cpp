// Loading a week: the SQL Server form through the recording stand-in of the
// lessons server (the sink's lines and progressions in order, the tables it
// leaves, an unknown scenario), and the web form against the test HTTPS
// server's recording route (the scenario lines, missing reference tables,
// unknown codes, two scenarios of one load).
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>
#include <wx/filename.h>
#include <wx/xml/xml.h>

#include "advFileTestSupport.h"
#include "myBaseQRX.h"
#include "myBaseZQW.h"
#include "sqlCURL.h"
#include "sqlDate.h"
#include "sqlTable.h"
#include "testLessonsServer.h"
#include "testMessageLines.h"
#include "testSupport.h"

namespace
{
// Runs LoadWeek against canned answers and compares three results: the calls made on the sink, the
// rows of the courses grid and the pupil tables held by the myBaseQRX object. In the first fixture
// the answers are rows keyed by a piece of the SQL text, except the timetables statement, whose
// table is built from a list of slots. In the second they are JSON files written to a folder that
// the HTTPS server reads, with scenarios and reference tables set up in memory. Both fixtures
// record into the same kind of sink. Several tests load more than once on one object, so they
// clear the recorded calls between loads and can see whether old rows or tables survive.
const sqlDate kLoadFirst(2024, 1, 6);
// Both ends belong to the week, which makes seven days. The grid's day columns count from
// kLoadFirst: the 6th is Jour1, the 7th is Jour2, the 8th is Jour3.
const sqlDate kLoadLast(2024, 1, 12);

// Every call on the sink, in order: "clear", "show 0/1", "<type> text",
// "progress text".
class LoadSink : public advMessage
{
public:
    // The type number goes in front, so an error of type 4 is kept as "4 Scénario inconnu :
    // Autre". The text is appended after formatting, not passed through Format, so a percent sign
    // in a message stays as it is.
    void AddLine(const wxString& text, int type) override { calls.push_back(wxString::Format("%d ", type) + text); }
    // A batch is recorded line by line as plain text, so a test can't tell it from separate
    // AddLine calls.
    void AddLines(const wxArrayString& texts) override
    {
        for (const wxString& t : texts)
            AddLine(t, advMESSAGE_PLAIN);
    }
    wxString GetProgression() const override { return wxString(); }
    void SetProgression(const wxString& text) override { calls.push_back("progress " + text); }
    void Clear() override { calls.push_back("clear"); }
    void SetCancelled(bool) override {}
    // Constant, as SetCancelled above stores nothing: no call can make this sink report a stopped
    // run.
    bool IsRunning() const override { return true; }
    bool Show(bool show) override
    {
        calls.push_back(show ? "show 1" : "show 0");
        return true;
    }
    std::vector<wxString> calls;
};

// The stand-in, answering the timetables statement with its named columns.
class LoadLessonsServer : public LessonsServer
{
public:
    // Only the timetables statement is answered here; the others go to the base class and its
    // keyed answers. As the base method is not reached for this one, the text has to be added to
    // statements here, where the tests look for it.
    sqlTable* SelectTable(const wxString& sql) override
    {
        if (!sql.StartsWith("WITH Compte_Langue"))
            return LessonsServer::SelectTable(sql);
        statements.push_back(sql);
        auto* table = new sqlTable();
        for (const char* name : {"Code_Prestation", "HeureDebut", "MinuteDebut", "NombreEleve", "Code_Horaire"})
            table->AddColumnLong(name);
        // Of these text columns only Code_Cours gets a value below; the others exist so that they
        // can be found by name.
        for (const char* name : {"Code_Cours", "Code_Specialite", "Tous_Niveaux_Ens", "ListeNiveau", "Toutes_Langues",
                                 "ListeLangue", "Code_Rendez_Vous", "Code_Classe_Age"})
            table->AddColumnChar(name);
        table->AddColumnDatetime("Debut");
        // One row for each slot. With {12, 2, 303, 1} the row is course 12, timetable 303, one
        // pupil, 9:00, on 6 January + 2 days = 8 January. With no slots the table keeps its
        // columns and has no row.
        for (const Slot& s : slots)
        {
            const int r = table->AddRow();
            table->SetCellIntByName("Code_Prestation", r, s.course);
            table->SetCellIntByName("HeureDebut", r, 9);
            table->SetCellIntByName("MinuteDebut", r, 0);
            table->SetCellIntByName("NombreEleve", r, s.count);
            table->SetCellIntByName("Code_Horaire", r, s.slot);
            table->SetCellByName("Code_Cours", r, "COL");
            table->GetCellDatetimeByName("Debut", r)->SetDayNumber(kLoadFirst.GetDayNumber() + s.day);
        }
        return table;
    }
    // The tests fill this by position, so the order of the members matters: course, day, slot,
    // count. The day is an offset from kLoadFirst, with 0 for the first day.
    struct Slot
    {
        int course, day, slot, count;
    };
    std::vector<Slot> slots;
};

class LoadWeekServerTest : public ::testing::Test
{
protected:
    // Prepares the scenarios and the table structures only. The week's rows come from Week(),
    // which each test calls itself before its first load.
    void SetUp() override
    {
        server.SetMessage(&errors);
        lessons = std::make_unique<myBaseQRX>(&profile, &server, "042");
        // The scenarios are read only when a table of this name is present, so it is added empty
        // here and its rows come from the server's answer below.
        auto* parametrage = new sqlTable("Parametrage");
        for (const char* name : {"Cle", "Poste", "Rubrique", "Parametre", "Valeur"})
            parametrage->AddColumnChar(name);
        lessons->AddTable(parametrage);
        // The third value is the scenario's name and the last its stored lists, each a count
        // followed by that many codes. "Tout" has six counts of 0, hence no condition; "Cours" has
        // one course, COL, then five empty lists.
        server.answers["FROM Parametrage"] = {
            {"ScenarioTableauSemaine", "ALLPOSTS", "Tout", "1", "1O,0,0,0,0,0,0"},
            {"ScenarioTableauSemaine", "ALLPOSTS", "Cours", "2", "1O,1,COL,0,0,0,0,0"}};
        // The competition database's circuit list gives the duplicates
        // table its form.
        auto* brisalp = new sqlTable("Brisalp");
        for (const char* name : {"Code", "Nom", "Prenom", "Sexe"})
            brisalp->AddColumnChar(name);
        brisalp->AddColumnDate("Naissance");
        competition.AddTable(brisalp);
        // The callback gives out the address of the fixture's own base, so the duplicates table
        // takes its columns from the Brisalp table added just above.
        lessons->SetCompetitionDatabase([this]() { return myBaseQRX::CompetitionDatabase{nullptr, &competition}; });
        // The grid is returned as a bare pointer and owned from here by the fixture. This form
        // asks for it with true, the web form with false.
        courses.reset(myBaseQRX::NewTableCoursGrid(true));
    }
    // The three answers and the slots must agree with each other. Timetable 301 has two pupils
    // (DUPONT and BLANC), 302 has one (MARTIN) and 303 has one (DUPONT), the same counts as in the
    // slots. Change one and the others have to follow.
    void Week()
    {
        server.answers["SELECT DISTINCT P.Code_Prestation FROM"] = {{"12"}, {"15"}};
        server.slots = {{12, 0, 301, 2}, {12, 2, 303, 1}, {15, 1, 302, 1}};
        // The rows are deliberately out of name order, so that the sorting shows. The 13th value
        // lists the pupil's timetables and the 10th is the member number; MARTIN has none, which
        // is why only two members follow.
        server.answers["SELECT DISTINCT E.Code_Eleve"] = {
            {"78", "MARTIN", "Leo", "Mr", "", "", "", "", "", "", "", "", "302", "", "", "", " "},
            {"77", "DUPONT", "Lea", "Mme", "", "", "", "", "", "L000000012", "", "", "301,303", "", "", "", " "},
            {"79", "BLANC", "Eve", "Mme", "", "", "", "", "", "L000000013", "", "", "301", "", "", "", " "}};
        // The key is matched against the statement's text, so its leading blank and lower-case
        // "distinct" have to stay. The 15th value is the pupil's code, which ties L000000012 to
        // pupil 77.
        server.answers[" SELECT distinct A.Numero_Adherent"] = {
            {"L000000012", "Mme", "DUPONT", "Lea", "", "", "", "", "", "", "", "", "", "F", "77", "", "", "", ""},
            {"L000000013", "Mme", "BLANC", "Eve", "", "", "", "", "", "", "", "", "", "F", "79", "", "", "", ""}};
    }

    // Receives what the server reports, apart from the LoadSink given to LoadWeek, so a failing
    // statement can't be mistaken for a line of the load.
    MessageLines errors;
    LoadLessonsServer server;
    wxXmlNode profile{wxXML_ELEMENT_NODE, "qrx_std"};
    // Declared after the server and the profile whose addresses it is given, so it is destroyed
    // before them.
    std::unique_ptr<myBaseQRX> lessons;
    sqlBase competition;
    std::unique_ptr<sqlTable> courses;
    LoadSink sink;
};

TEST_F(LoadWeekServerTest, AWeekOfCoursesWithItsPupilsAndMembers)
{
    Week();
    courses->AddRow(); // a previous week's row
    lessons->LoadWeek(kLoadFirst, kLoadLast, "Tout", courses.get(), &sink);
    // The whole sequence is compared, so one extra or missing call fails. Two members give three
    // progressions, since 0/2 is announced before the first. The closing "show 0" comes only
    // because no error was written.
    const std::vector<wxString> expected = {"clear",
                                            "1 Chargement des Prestations ...",
                                            wxString::FromUTF8("1 Chargement des Elèves ..."),
                                            wxString::FromUTF8("1 Chargement des Elèves Brisalp ..."),
                                            wxString::FromUTF8("progress Elèves Brisalp en Doublons : 0/2"),
                                            wxString::FromUTF8("progress Elèves Brisalp en Doublons : 1/2"),
                                            wxString::FromUTF8("progress Elèves Brisalp en Doublons : 2/2"),
                                            "show 0"};
    EXPECT_EQ(sink.calls, expected);
    EXPECT_TRUE(errors.lines.empty());

    // The scenario's empty lists add no condition: every course of the week.
    bool slotsAsked = false;
    // The statement is searched for, not expected at a fixed place. The flag matters: without it
    // the test would pass if the timetables were never asked.
    for (const wxString& sql : server.statements)
        if (sql.StartsWith("WITH Compte_Langue"))
        {
            slotsAsked = true;
            // The codes 12 and 15 come from the answer to the earlier DISTINCT statement, so this
            // also checks that one answer feeds the next request.
            EXPECT_TRUE(sql.Contains("WHERE P1.Code_Prestation IN(12,15) AND")) << sql;
            EXPECT_FALSE(sql.Contains("C.Code_Cours IN")) << sql;
        }
    EXPECT_TRUE(slotsAsked);

    // Two and not three: the row added before the load is gone, so the load empties the grid it is
    // given.
    ASSERT_EQ(courses->GetNbRows(), 2);
    EXPECT_EQ(courses->GetCellByName("Code_prestation", 0), "12");
    // Course 12 has two pupils on day 0 and one on day 2, so Jour1 and Jour3 are filled from two
    // slots into a single row.
    EXPECT_EQ(courses->GetCellByName("Jour1", 0), "2");
    EXPECT_EQ(courses->GetCellByName("Jour3", 0), "1");
    EXPECT_EQ(courses->GetCellByName("Jour1_horaire", 0), "301");
    EXPECT_TRUE(courses->IsCellNullByName("Jour1_selection", 0)) << "every day taken after a load";
    EXPECT_EQ(courses->GetCellByName("Code_prestation", 1), "15");
    EXPECT_EQ(courses->GetCellByName("Jour2", 1), "1");

    const sqlTable* pupils = lessons->GetTableEleve();
    ASSERT_NE(pupils, nullptr);
    ASSERT_EQ(pupils->GetNbRows(), 3);
    EXPECT_EQ(pupils->GetCellByName("Nom_Eleve", 0), "BLANC") << "sorted by name";
    EXPECT_EQ(pupils->GetCellByName("Nom_Eleve", 2), "MARTIN");
    ASSERT_NE(lessons->GetTableEleveBrisalp(), nullptr);
    // MARTIN has no member number, so three pupils give two members.
    EXPECT_EQ(lessons->GetTableEleveBrisalp()->GetNbRows(), 2);
    const sqlTable* doublons = lessons->GetTableDoublons();
    ASSERT_NE(doublons, nullptr) << "made from the competition database's circuit list";
    EXPECT_GE(doublons->GetIndexColumn("Naissance"), 0);
    // The two code columns must be neighbours, Code_Eleve_Ref first.
    EXPECT_EQ(doublons->GetIndexColumn("Code_Eleve_Org"), doublons->GetIndexColumn("Code_Eleve_Ref") + 1);

    // The pupils of the loaded week are those of the courses' timetables.
    std::unique_ptr<sqlTable> grid(myBaseQRX::NewTableElevesGrid());
    // Only DUPONT's list "301,303" holds 303; the two others have 301 or 302 alone.
    lessons->LoadElevesSelection({303}, grid.get());
    ASSERT_EQ(grid->GetNbRows(), 1);
    EXPECT_EQ(grid->GetCellByName("Identite", 0), "DUPONT,Lea");

    // A scenario's list becomes its condition.
    sink.calls.clear();
    lessons->LoadWeek(kLoadFirst, kLoadLast, "Cours", courses.get(), &sink);
    bool filtered = false;
    // The statements of the first load are still in the list. That does no harm, as one statement
    // with the condition is enough and "Tout" names no course.
    for (const wxString& sql : server.statements)
        filtered = filtered || (sql.StartsWith("WITH Compte_Langue") && sql.Contains(" AND P.Code_Cours IN('COL')"));
    EXPECT_TRUE(filtered);
}

TEST_F(LoadWeekServerTest, AWeekWithoutTimetableLeavesThePupilTablesAbsent)
{
    Week();
    // The first load fills the grid and the pupil tables. Without it the checks below would hold
    // on a fresh object and prove nothing about clearing.
    lessons->LoadWeek(kLoadFirst, kLoadLast, "Tout", courses.get(), &sink);
    ASSERT_EQ(courses->GetNbRows(), 2);
    // Only the list of courses goes; the slots are still set. The empty grid therefore comes from
    // having no course code to ask for.
    server.answers.erase("SELECT DISTINCT P.Code_Prestation FROM");
    sink.calls.clear();
    lessons->LoadWeek(kLoadFirst, kLoadLast, "Tout", courses.get(), &sink);
    EXPECT_EQ(sink.calls, (std::vector<wxString>{"clear", "1 Chargement des Prestations ...", "show 0"}));
    EXPECT_EQ(courses->GetNbRows(), 0);
    EXPECT_EQ(lessons->GetTableEleve(), nullptr);
    EXPECT_EQ(lessons->GetTableEleveBrisalp(), nullptr);
    // Unlike the two pupil tables, the duplicates table remains, with no row.
    ASSERT_NE(lessons->GetTableDoublons(), nullptr);
    EXPECT_EQ(lessons->GetTableDoublons()->GetNbRows(), 0);
}

TEST_F(LoadWeekServerTest, AnUnknownScenarioIsReported)
{
    Week();
    lessons->LoadWeek(kLoadFirst, kLoadLast, "Tout", courses.get(), &sink);
    sink.calls.clear();
    // Marks where the second load's statements begin, so that those of the first are left out of
    // the check below.
    const size_t sent = server.statements.size();
    lessons->LoadWeek(kLoadFirst, kLoadLast, "Autre", courses.get(), &sink);
    // The sink is shown before the error is written and no "show 0" follows, so the message stays
    // visible.
    EXPECT_EQ(sink.calls, (std::vector<wxString>{"clear", "show 1", wxString::FromUTF8("4 Scénario inconnu : Autre")}));
    EXPECT_EQ(courses->GetNbRows(), 0);
    EXPECT_EQ(lessons->GetTableEleve(), nullptr);
    // Rereading the scenarios is allowed; a statement on courses or pupils is not, because the
    // name is refused before the week is asked for.
    for (size_t i = sent; i < server.statements.size(); ++i)
        EXPECT_TRUE(server.statements[i].Contains("Parametrage")) << server.statements[i];
    // No sink: the same load, silently.
    lessons->LoadWeek(kLoadFirst, kLoadLast, "Tout", courses.get(), nullptr);
    EXPECT_EQ(courses->GetNbRows(), 2);
}

// ---------------------------------------------------------------- web form

class LoadWeekWebTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string https, files;
        RT_REQUIRE_SERVICE("RT_HTTPS_URL", https);
        RT_REQUIRE_SERVICE("RT_HTTPS_FILES", files);
        const char* authority = std::getenv("RT_TEST_CA");
        sqlCURL::SetCertificateAuthority(authority ? wxString::FromUTF8(authority) : wxString());
        // The process number and the test's name keep runs side by side from sharing replies. The
        // same name ends both the folder and the address, and that is how the server finds this
        // test's files.
        const wxString name = wxString::Format("rt-load-%d-%s", static_cast<int>(getpid()),
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        folder = wxString::FromUTF8(files) + "/" + name;
        ASSERT_TRUE(wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
        profile = new wxXmlNode(wxXML_ELEMENT_NODE, "qrx_Zelk");
        // The document takes ownership of the root, so the profile is never deleted here and lives
        // as long as the document.
        document.SetRoot(profile);
        profile->AddAttribute("url", wxString::FromUTF8(https) + "/record/" + name);
        profile->AddAttribute("endpoint", "https://service.example/Zelk.svc");
        // S1 names two known codes, S2 takes all with a star, "Faute" has only an unknown code and
        // "Partiel" one known and one unknown.
        Scenario("S1", "A,B");
        Scenario("S2", "*");
        Scenario("Faute", "ZZ");
        Scenario("Partiel", "A,ZZ");
        lessons = std::make_unique<myBaseQRX>(profile, nullptr, "042");
        // A scenario needs these tables to check its codes, and a missing one stops it with an
        // error. They go into the web client's base, so lessons has to exist first.
        for (const char* table : {"NaturesPrestation", "LieuxRendezVous", "NiveauxEnseignement", "Specialite"})
            Reference(table, {"A", "B", "C"});
        courses.reset(myBaseQRX::NewTableCoursGrid(false));

        // The same course on two days, with timetables 31 and 32: one row in the grid, with Jour1
        // and Jour2 filled.
        Reply("FindPrestations", R"({"FindPrestationsResult":{"PrestationDto":[
            {"Code":"P1","CodeEpreuve":"E","CodeLieuRendezVous":"R","CodeNaturePrestation":"A",
             "CodeNiveauEnseignement":"N","CodeSpecialite":"S","DateHeureDebut":"2024-01-06T09:00:00",
             "DateHeureFin":"2024-01-06T11:00:00","IdHoraire":31,"Libelle":"Cours"},
            {"Code":"P1","CodeEpreuve":"E","CodeLieuRendezVous":"R","CodeNaturePrestation":"A",
             "CodeNiveauEnseignement":"N","CodeSpecialite":"S","DateHeureDebut":"2024-01-07T09:00:00",
             "DateHeureFin":"2024-01-07T11:00:00","IdHoraire":32,"Libelle":"Cours"}]}})");
        // IdHoraire links to the courses above and NoEleve to the pupils below: pupil 12 comes on
        // the first day, pupil 13 on the second.
        Reply("FindElevesHoraires", R"({"FindElevesHorairesResult":{"EleveHoraireDto":[
            {"Commentaire":"","IdHoraire":31,"NoEleve":"12","NoMoniteur":null,"NomMoniteur":null,"PrenomMoniteur":null},
            {"Commentaire":"","IdHoraire":32,"NoEleve":"13","NoMoniteur":null,"NomMoniteur":null,"PrenomMoniteur":null}]}})");
        Reply("FindEleves", R"({"FindElevesResult":{"EleveDto":[
            {"CodeSexe":"F","Courriel":"","DateNaissance":"2012-03-04","NoEleve":"12","Nom":"DUPONT","Prenom":"Lea"},
            {"CodeSexe":"M","Courriel":"","DateNaissance":"2011-03-04","NoEleve":"13","Nom":"MARTIN","Prenom":"Leo"}]}})");
    }
    void TearDown() override
    {
        lessons.reset();
        // TearDown also runs when SetUp stopped early, in which case the folder may still have no
        // name.
        if (!folder.empty())
            wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
    }
    void Scenario(const char* name, const char* nature)
    {
        // Given its parent, the node is attached to the profile and owned by it, so it is not
        // deleted here.
        auto* scenario = new wxXmlNode(profile, wxXML_ELEMENT_NODE, "scenario");
        scenario->AddAttribute("nom", name);
        scenario->AddAttribute("nature", nature);
    }
    void Reference(const char* name, const std::vector<const char*>& codes)
    {
        auto* table = new sqlTable(name);
        table->AddColumnChar("Code");
        for (const char* code : codes)
            table->SetCellByName("Code", table->AddRow(), code);
        lessons->GetWebClient()->AddTable(table);
    }
    void Reply(const char* script, const std::string& json)
    {
        // A failed assertion in a helper returns from the helper only: the test is marked as
        // failed but its caller goes on.
        ASSERT_TRUE(WriteBytes(folder + "/" + script + ".php", json));
    }
    // Returns the texts of one type without their number. The blank in the prefix keeps type 1
    // from also taking "10 ..."; "clear", "show" and "progress" calls start with a letter and
    // never match.
    std::vector<wxString> Lines(int type) const
    {
        std::vector<wxString> lines;
        const wxString prefix = wxString::Format("%d ", type);
        for (const wxString& call : sink.calls)
            if (call.StartsWith(prefix))
                lines.push_back(call.Mid(prefix.length()));
        return lines;
    }

    wxString folder;
    wxXmlDocument document;
    wxXmlNode* profile = nullptr;
    std::unique_ptr<myBaseQRX> lessons;
    std::unique_ptr<sqlTable> courses;
    LoadSink sink;
};

TEST_F(LoadWeekWebTest, ScenarioLinesAndItsCourses)
{
    lessons->LoadWeek(kLoadFirst, kLoadLast, "S1", courses.get(), &sink);
    EXPECT_EQ(Lines(advMESSAGE_ERROR), std::vector<wxString>{});
    const std::vector<wxString> plain = Lines(advMESSAGE_PLAIN);
    // At least three, as only the first lines are fixed here. In this form the counter "0/2"
    // arrives as a plain line, not as a progression.
    ASSERT_GE(plain.size(), 3u);
    EXPECT_EQ(plain[0], wxString::FromUTF8("Chargement Nature = A,B , Rdv = , Niveau =, Specialité ="));
    EXPECT_EQ(plain[1], wxString::FromUTF8("Chargement des Elèves ..."));
    EXPECT_EQ(plain[2], wxString::FromUTF8("Synthèse Elèves - Prestations : 0/2"));
    EXPECT_EQ(sink.calls.front(), "clear");
    EXPECT_EQ(sink.calls.back(), "show 0");
    ASSERT_EQ(courses->GetNbRows(), 1);
    EXPECT_EQ(courses->GetCellByName("Code_prestation", 0), "P1");
    EXPECT_EQ(courses->GetCellIntByName("Jour1", 0), 1);
    EXPECT_EQ(courses->GetCellIntByName("Jour2", 0), 1);
    // One pupil on each of two days: 1 + 1.
    EXPECT_EQ(courses->GetCellIntByName("Total", 0), 2);
    ASSERT_NE(lessons->GetTableEleve(), nullptr);
    EXPECT_EQ(lessons->GetTableEleve()->GetNbRows(), 2);
}

TEST_F(LoadWeekWebTest, TwoScenariosWriteTheCourseTwiceAndCountEveryPupil)
{
    // The blank after the comma is not part of the second name.
    lessons->LoadWeek(kLoadFirst, kLoadLast, "S1, S2", courses.get(), &sink);
    ASSERT_EQ(courses->GetNbRows(), 2) << "written once for each scenario";
    EXPECT_EQ(courses->GetCellByName("Code_prestation", 1), "P1");
    // The second scenario's pupils are those of the first once more: each
    // counted once in its day.
    EXPECT_EQ(courses->GetCellIntByName("Jour1", 1), 1);
    EXPECT_EQ(courses->GetCellIntByName("Total", 1), 2);
    // Two pupils from each scenario make four rows, yet the second course row above still counts 1
    // and 2, not 2 and 4: the counting has to ignore repeated pupils.
    EXPECT_EQ(lessons->GetTableEleve()->GetNbRows(), 4) << "appended by each scenario";
}

TEST_F(LoadWeekWebTest, AMissingReferenceTableStopsItsScenarioOnly)
{
    // An unknown name, then a scenario that cannot be resolved, then one
    // that loads: every error stays on the shown sink.
    lessons->GetWebClient()->RemoveTable("NaturesPrestation");
    lessons->LoadWeek(kLoadFirst, kLoadLast, "Inconnu,S1", courses.get(), &sink);
    // The unknown name comes first and does not prevent the next one from being tried, so both
    // errors appear, in the order of the names.
    EXPECT_EQ(Lines(advMESSAGE_ERROR), (std::vector<wxString>{wxString::FromUTF8("Scénario inconnu : Inconnu"),
                                                              "Erreur SOAP : Table NaturesPrestation Vide ..."}));
    EXPECT_EQ(courses->GetNbRows(), 0);
    Reference("NaturesPrestation", {"A", "B", "C"});
    lessons->GetWebClient()->RemoveTable("Specialite");
    sink.calls.clear();
    lessons->LoadWeek(kLoadFirst, kLoadLast, "S1", courses.get(), &sink);
    EXPECT_EQ(Lines(advMESSAGE_ERROR), (std::vector<wxString>{"Erreur SOAP : Table Specialite Vide ..."}));
    EXPECT_NE(sink.calls.back(), "show 0") << "the error stays shown";
    // One code is enough, since S1 names no speciality: the table has to be there, not to match.
    Reference("Specialite", {"A"});
    sink.calls.clear();
    lessons->LoadWeek(kLoadFirst, kLoadLast, "Inconnu,S1", courses.get(), &sink);
    EXPECT_EQ(courses->GetNbRows(), 1) << "the next name loads";
    // S1 loads this time, but the error on "Inconnu" still keeps the sink from being hidden at the
    // end.
    EXPECT_NE(sink.calls.back(), "show 0");
}

TEST_F(LoadWeekWebTest, UnknownCodesAreReported)
{
    lessons->LoadWeek(kLoadFirst, kLoadLast, "Faute", courses.get(), &sink);
    EXPECT_EQ(Lines(advMESSAGE_ERROR), (std::vector<wxString>{"Codes inconnus : nature = ZZ"}));
    // An empty condition would mean every course, so a scenario whose codes are all unknown must
    // not be treated as one without codes.
    EXPECT_EQ(courses->GetNbRows(), 0) << "only unknown codes select nothing";
    EXPECT_EQ(lessons->GetTableEleve(), nullptr);
    sink.calls.clear();
    lessons->LoadWeek(kLoadFirst, kLoadLast, "Partiel", courses.get(), &sink);
    EXPECT_EQ(Lines(advMESSAGE_ERROR), (std::vector<wxString>{"Codes inconnus : nature = ZZ"}));
    ASSERT_FALSE(Lines(advMESSAGE_PLAIN).empty());
    // ZZ is reported and then dropped, which leaves A as the condition.
    EXPECT_TRUE(Lines(advMESSAGE_PLAIN)[0].StartsWith("Chargement Nature = A , Rdv"));
    EXPECT_EQ(courses->GetNbRows(), 1) << "the known codes load";
}
} // namespace
