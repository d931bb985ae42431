// The pupils of the courses made competitors, on SQLite and on the test
// MariaDB: fixture week tables of a lessons database whose SQL Server
// engine is the recording stand-in (instructors and level values), the
// pupils pane's table, and the competition rows read back. Also the
// competition named after a course, its race and its ski-school discipline.
#include <memory>
#include <string>
#include <vector>

#include <wx/xml/xml.h>

#include "myBaseQRX.h"
#include "myBaseTestSupport.h"
#include "myCoursQRXTransfer.h"
#include "sqlTable.h"
#include "testLessonsServer.h"

namespace
{
// Input for one row of Week(), in this field order, since the tests fill it by position.
// Everything is text, so a test can pass values such as the bib "x", and "" means that the cell is
// not written at all.
struct Pupil
{
    const char* code;
    const char* nom;
    const char* prenom;
    const char* titre;
    const char* sexe;
    const char* level;
    const char* dossard;
    const char* instructor;
    const char* an;
};

// Input for one row of Members(). Its code is matched with a pupil's code, while number is the
// membership that ends up behind "QRX" in the competitor's code. The points are stored without a
// decimal point: "620" comes out of the transfer as 6.2.
struct Member
{
    const char* code;
    const char* number;
    const char* sexe;
    const char* born;
    const char* country;
    const char* town;
    const char* dorvo;
    const char* rusk;
};

// A row of the pupils pane: its code, type, year, membership and points.
struct Listed
{
    const char* code;
    const char* type;
    const char* membership;
    const char* point;
    const char* an;
};

class TransferTest : public CompetitionTest
{
protected:
    void SetUp() override
    {
        CompetitionTest::SetUp();
        // A fatal failure or a skip in the parent's SetUp only leaves that function, so it must be
        // tested here before db is used.
        if (HasFatalFailure() || IsSkipped())
            return;
        // The sink is attached before the lessons database is built on this server, so that
        // messages raised during the building reach it too.
        server.SetMessage(&lessonsSink);
        lessons = std::make_unique<myBaseQRX>(&profile, &server, "042");
        // This table gives only the columns of the request and holds no rows: the rows come from
        // server.answers, whose values must follow the column order used here.
        auto* instructors = new sqlTable("Moniteur");
        for (const char* column : {"Code_Mon", "Nom_Mon", "Prenom_Mon"})
            instructors->AddColumnChar(column);
        lessons->AddTable(instructors);
        sqlTable* titles = lessons->GetTable("Titre_Familial");
        // The type behind a title decides the sex when the pupil's own is empty: "M" with type 0
        // gives M, "MME" with type 1 and "MLLE" with type 2 give F.
        for (const auto& [title, type] : {std::pair{"M", "0"}, std::pair{"MME", "1"}, std::pair{"MLLE", "2"}})
        {
            const int row = titles->AddRow();
            titles->SetCellByName("Code_Titre_Familial", row, title);
            titles->SetCellByName("Type", row, type);
        }
        // The key is the end of the recorded statement, then "|" and the bound value. A look-up of
        // instructor 7 therefore gets this single row, and a code without a key here gets none.
        server.answers["Code_Mon = ?|7"] = {{"7", "DURAND", "Paul"}};
        server.answers["Code_Mon = ?|9"] = {{"9", "MARTIN", "Zoe"}};
        // The level's value ends in Ordre_niveau: a pupil of level G1 is stored with 3, one of G2
        // with 5.
        server.answers["Code_Niveau_Ens = ?|G1"] = {{"3"}};
        server.answers["Code_Niveau_Ens = ?|G2"] = {{"5"}};
        lessons->SetTableEleve(myBaseQRX::NewTableEleve(false));
        lessons->SetTableEleveBrisalp(myBaseQRX::NewTableEleveBrisalp(false));
        list.reset(myBaseQRX::NewTableElevesGrid());
        // Event 12 is the default target of Transfer().
        ASSERT_TRUE(db->Run({"Insert Into Evenement (Code, Nom) Values (12, 'Cours')"}));
    }

    // Appends pupils to the week table; a second call adds to the first. The row index follows the
    // order of the list, which is how tests later reach one pupil, row 1 being the second. The
    // language, age class and comment are the same for everybody and come back as Equipe, Critere
    // and Groupe.
    void Week(std::initializer_list<Pupil> pupils)
    {
        sqlTable* week = lessons->GetTableEleve();
        for (const Pupil& p : pupils)
        {
            const int row = week->AddRow();
            const std::pair<const char*, const char*> cells[] = {
                {"Code_Eleve", p.code}, {"Nom_Eleve", p.nom},       {"Prenom_Eleve", p.prenom},
                {"Titre", p.titre},     {"Sexe", p.sexe},           {"Code_Niveau_Ens", p.level},
                {"Dossard", p.dossard}, {"Code_Mon", p.instructor}, {"An", p.an},
                {"Code_Langue", "FR"},  {"Code_Classe_Age", "ENF"}, {"Commentaire", "Groupe A"}};
            // Empty texts are skipped, so the cell keeps the state AddRow gave it instead of
            // receiving an empty string.
            for (const auto& [column, value] : cells)
                if (*value)
                    week->SetCellByName(column, row, wxString::FromUTF8(value));
        }
    }
    void Members(std::initializer_list<Member> members)
    {
        sqlTable* table = lessons->GetTableEleveBrisalp();
        for (const Member& m : members)
        {
            const int row = table->AddRow();
            const std::pair<const char*, const char*> cells[] = {
                {"Code_eleve", m.code},     {"numero open", m.number}, {"Sexe", m.sexe},
                {"annee", m.born},          {"pays", m.country},       {"ville", m.town},
                {"adresse 1", "1 rue A"},   {"code postal", "74000"},  {"Point_open_Dorvo", m.dorvo},
                {"Point_open_Rusk", m.rusk}};
            for (const auto& [column, value] : cells)
                if (*value)
                    table->SetCellByName(column, row, value);
        }
    }
    // Appends rows to the pane's list. The transfer goes by this list: a pupil present only in the
    // week table would not be transferred.
    void List(std::initializer_list<Listed> rows)
    {
        for (const Listed& l : rows)
        {
            const int row = list->AddRow();
            const std::pair<const char*, const char*> cells[] = {
                {"Code", l.code}, {"Type", l.type}, {"Code_brisalp", l.membership}, {"Point", l.point}, {"An", l.an}};
            for (const auto& [column, value] : cells)
                if (*value)
                    list->SetCellByName(column, row, value);
        }
    }
    bool Transfer(wxString* error = nullptr, int event = 12)
    {
        return myCoursQRX::TransfertEleves(*base, *lessons, *list, event, error);
    }
    std::vector<wxString> Rows(const wxString& sql) const { return StoredRows(*db->engine, sql); }
    // The rows one a line, readable in a failure.
    std::string Lines(const wxString& sql) const
    {
        std::string out;
        for (const wxString& row : Rows(sql))
            out += row.utf8_string() + "\n";
        return out;
    }
    // A real count is never negative, so the default of -1 cannot be mistaken for an expected "no
    // row".
    int Count(const wxString& sql) const { return db->engine->SelectInt(sql, -1); }
    // Counts the recorded statements holding the text, each once, since the server was created.
    // The comparison respects case, and the count runs on over several transfers in one test.
    int Sent(const wxString& part) const
    {
        int n = 0;
        for (const wxString& sql : server.statements)
            n += sql.Contains(part) ? 1 : 0;
        return n;
    }

    void MainRoad();

    // Members are destroyed in reverse order, so the list and the lessons database go before the
    // profile, the server and the sink whose addresses were handed out. Keep lessons below those
    // three.
    MessageLines lessonsSink;
    LessonsServer server;
    wxXmlNode profile{wxXML_ELEMENT_NODE, "qrx_std"};
    std::unique_ptr<myBaseQRX> lessons;
    std::unique_ptr<sqlTable> list;
};

// The seven kinds of pupils of the main road.
void TransferTest::MainRoad()
{
    // The first name carries a quote and a backslash, which must reach both engines unchanged. The
    // bibs cover a valid one ("12", "3"), zero, a text and none; only the valid ones are stored.
    // The empty sexes are to be found from the titles.
    Week({
        {"00012345678901", "O'NEIL", "Ann\\e", "MME", "", "G1", "12", "7", "2013"},
        {"1234", "BLANC", "Eve", "MLLE", "", "G2", "0", "7", ""},
        {"501", "ROUX", "Tom", "M", "", "G1", "x", "7", "2011"},
        {"502", "VIAL", "Lou", "MME", "F", "G1", "3", "7", "2012"},
        {"503", "PIC", "Max", "M", "M", "G1", "", "7", "2010"},
        {"504", "COL", "Ada", "MME", "", "G1", "", "7", "2009"},
        {"505", "GAY", "Leo", "M", "", "G1", "", "7", "2008"},
    });
    // Pupil 504 is absent here although the list gives a membership, so the transfer must manage
    // without a circuit record.
    Members({
        {"501", "L100", "M", "2011-05-06", "FRA", "Annecy", "850", "620"},
        {"502", "L200", "F", "2012-01-02", "SUI", "Sion", "850", "620"},
        {"503", "L300", "M", "2010-03-04", "FRA", "Thones", "850", "620"},
    });
    // The points typed in the list compete with those of the member row: 502 has 5.5 against 6.2
    // and 503 has 7.0 against 6.2. Pupil 505 is of type BRISALP without a membership and is coded
    // like an outside pupil.
    List({
        {"00012345678901", "EXT", "", "", ""},
        {"1234", "EXT", "", "", ""},
        {"501", "BRISALP", "L100", "", ""},
        {"502", "BRISALP", "L200", "5.5", ""},
        {"503", "BRISALP", "L300", "7.0", ""},
        {"504", "BRISALP", "L400", "4.0", ""},
        {"505", "BRISALP", "", "", ""},
    });
}
} // namespace

TEST_P(TransferTest, PupilsBecomeCompetitors)
{
    MainRoad();
    wxString error;
    ASSERT_TRUE(Transfer(&error)) << error << SinkLines(sink);
    // Each line joins the columns with "/", an empty place being a null or empty cell. The lower
    // points win: L100 has none in the list and takes 620 as 6.2, L200 keeps 5.5, L300 falls from
    // 7.0 to 6.2, and L400 keeps 4.0 for want of a member row. The 14-digit code is cut to its
    // last 12 digits.
    EXPECT_EQ(Lines("Select Code_coureur, Nom, Prenom, Sexe, An, Nation, Dossard, Code_mon, Moniteur, Ordre_niveau, "
                    "Niveau, Equipe, Critere, Groupe, Centre, Point From Resultat Where Code_evenement = 12 "
                    "Order By Code_coureur"),
              "EXT012345678901/O'NEIL/Ann\\e/F/2013//12/7/DURAND Paul/3/G1/FR/ENF/Groupe A/042/\n"
              "EXT1234/BLANC/Eve/F////7/DURAND Paul/5/G2/FR/ENF/Groupe A/042/\n"
              "EXT505/GAY/Leo/M/2008///7/DURAND Paul/3/G1/FR/ENF/Groupe A/042/\n"
              "QRXL100/ROUX/Tom/M/2011/FRA//7/DURAND Paul/3/G1/FR/ENF/Groupe A/042/6.200000\n"
              "QRXL200/VIAL/Lou/F/2012/SUI/3/7/DURAND Paul/3/G1/FR/ENF/Groupe A/042/5.500000\n"
              "QRXL300/PIC/Max/M/2010/FRA//7/DURAND Paul/3/G1/FR/ENF/Groupe A/042/6.200000\n"
              "QRXL400/COL/Ada/F/2009///7/DURAND Paul/3/G1/FR/ENF/Groupe A/042/4.000000\n");
    // An address for each member with a number, the one without circuit
    // record empty; the country in Pays, never in Tel.
    EXPECT_EQ(Lines("Select Code_coureur, Adresse1, Code_postal, Ville, Pays, Tel From Resultat_Adresse "
                    "Where Code_evenement = 12 Order By Code_coureur"),
              "QRXL100/1 rue A/74000/Annecy/FRA/\nQRXL200/1 rue A/74000/Sion/SUI/\nQRXL300/1 rue A/74000/Thones/FRA/\n"
              "QRXL400/////\n");
    // One instructor asked once for seven pupils, each level once.
    EXPECT_EQ(Sent("FROM Moniteur"), 1);
    // Two levels occur among the seven pupils, G1 and G2, so two requests are enough.
    EXPECT_EQ(Sent("FROM Niveau_Ens"), 2);
    // The week rows used are marked.
    EXPECT_EQ(lessons->GetTableEleve()->GetCellByName("Marquage", 0), "X");
}

// A transfer into an event that already holds the pupils must update their rows, found by
// competitor code, and neither double them nor reset what the competition has added since.
TEST_P(TransferTest, TransferredAgainUpdatesTheRows)
{
    MainRoad();
    ASSERT_TRUE(Transfer());
    ASSERT_TRUE(Transfer());
    EXPECT_EQ(Count("Select Count(*) From Resultat Where Code_evenement = 12"), 7);
    EXPECT_EQ(Count("Select Count(*) From Resultat_Adresse Where Code_evenement = 12"), 4);
    // The instructor's name is already in the stored list, so merging it again must not give
    // "DURAND Paul,DURAND Paul".
    EXPECT_EQ(Rows("Select Moniteur From Resultat Where Code_coureur = 'EXT1234'"),
              std::vector<wxString>{"DURAND Paul"});
    // Another instructor joins the list; the stored times stay.
    ASSERT_TRUE(db->Run({"Update Resultat Set Tps = 61230 Where Code_coureur = 'EXT1234'"}));
    // Row 1 is the second pupil of MainRoad(), code 1234, stored as EXT1234.
    lessons->GetTableEleve()->SetCellByName("Code_Mon", 1, "9");
    // The first of these two transfers puts the new name before the old one; the second must
    // recognise it inside the list and leave the text alone.
    ASSERT_TRUE(Transfer());
    ASSERT_TRUE(Transfer());
    EXPECT_EQ(Rows("Select Moniteur, Tps From Resultat Where Code_coureur = 'EXT1234'"),
              std::vector<wxString>{"MARTIN Zoe,DURAND Paul/61230"});
    // Four transfers have run by now, yet there is one request for instructor 7 and one for 9: the
    // names are remembered from one transfer to the next.
    EXPECT_EQ(Sent("FROM Moniteur"), 2);
}

// The transfer is all or nothing. Two pupils precede the refused one in the list, so their
// competitor rows must be undone with it.
TEST_P(TransferTest, AFailedWriteLeavesNoCompetitor)
{
    MainRoad();
    // The third pupil has no group: the database refuses it.
    lessons->GetTableEleve()->SetCellNullByName("Commentaire", 2);
    const bool sqlite = GetParam() == "sqlite";
    // Both variants refuse a null Groupe. SQLite cannot add NOT NULL to an existing column, hence
    // the trigger there; MariaDB gets the constraint itself.
    ASSERT_TRUE(db->Run({sqlite ? wxString("Create Trigger NoGroup Before Insert On Resultat When New.Groupe Is Null "
                                           "Begin Select Raise(Abort, 'Groupe'); End")
                                : wxString("Alter Table Resultat Modify Groupe CHAR(30) NOT NULL")}));
    if (!sqlite)
    {
        // Without strict mode MariaDB may put an implicit default in place of a missing value, and
        // the insert would succeed. Concat keeps the modes already set, and the setting holds for
        // this session only.
        ASSERT_TRUE(db->Run({"Set Session sql_mode = Concat(@@sql_mode, ',STRICT_ALL_TABLES')"}));
    }
    wxString error;
    EXPECT_FALSE(Transfer(&error));
    // The message must let the user find the pupil: surname, first name and the code of the list,
    // not the competitor's code.
    EXPECT_NE(error.Find("ROUX Tom (501)"), wxNOT_FOUND) << error;
    EXPECT_EQ(Count("Select Count(*) From Resultat"), 0);
    EXPECT_EQ(Count("Select Count(*) From Resultat_Adresse"), 0);
}

// Nothing to transfer is a success, while a missing table is a failure. Neither writes a message,
// so a caller must look at the returned value and not only at the error text.
TEST_P(TransferTest, EmptyListAndMissingWeek)
{
    wxString error;
    EXPECT_TRUE(Transfer(&error));
    EXPECT_TRUE(error.empty());
    // The member table is taken away although the one listed pupil is an outside one: its absence
    // alone stops the transfer.
    lessons->SetTableEleveBrisalp(nullptr);
    List({{"1", "EXT", "", "", ""}});
    EXPECT_FALSE(Transfer(&error));
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(Count("Select Count(*) From Resultat"), 0);
}

// Both codes have 15 characters and differ only in the first. Cut to the last 12 they give the
// same EXT012345678901, and one pupil would silently overwrite the other if the transfer did not
// stop.
TEST_P(TransferTest, TwoPupilsOfOneCodeFailTheTransfer)
{
    Week({{"A00012345678901", "UN", "A", "M", "M", "G1", "", "", ""},
          {"B00012345678901", "DEUX", "B", "M", "M", "G1", "", "", ""}});
    List({{"A00012345678901", "EXT", "", "", ""}, {"B00012345678901", "EXT", "", "", ""}});
    wxString error;
    EXPECT_FALSE(Transfer(&error));
    // Both full codes are required in the message, since the shared competitor code would not tell
    // the two pupils apart.
    EXPECT_NE(error.Find("A00012345678901"), wxNOT_FOUND) << error;
    EXPECT_NE(error.Find("B00012345678901"), wxNOT_FOUND) << error;
    EXPECT_EQ(Count("Select Count(*) From Resultat"), 0);
}

// A listed code missing from the week, or an empty one, raises an assertion and is passed over;
// the rows after it are still transferred. The good pupil stands last in the list to prove it.
TEST_P(TransferTest, PupilsOutsideTheWeekAreSkipped)
{
    Week({{"1", "UN", "A", "M", "", "G1", "", "", ""}});
    List({{"2", "EXT", "", "", ""}, {"", "EXT", "", "", ""}, {"1", "EXT", "", "", ""}});
    // Created after the tables are filled, so that only assertions of the transfer are counted.
    AssertCounter asserts;
    EXPECT_TRUE(Transfer());
    EXPECT_EQ(asserts.Count(), 2);
    EXPECT_EQ(Rows("Select Code_coureur, Sexe From Resultat"), std::vector<wxString>{"EXT1/M"});
}

// Some week rows carry the instructor in columns of their own instead of Code_Mon. Code and name
// are then taken from the row: the server has no answer for 44, so the name cannot come from
// there.
TEST_P(TransferTest, WebFormInstructorAndUnknownTitle)
{
    sqlTable* week = lessons->GetTableEleve();
    week->AddColumnLong("NoMoniteur");
    week->AddColumnChar("NomMoniteur");
    week->AddColumnChar("PrenomMoniteur");
    // "ZZ" is not among the titles and the sex is empty, which leaves "?" as the stored sex and
    // costs one assertion without stopping the transfer.
    Week({{"1", "UN", "A", "ZZ", "", "G1", "", "", ""}});
    week->SetCellByName("NoMoniteur", 0, "44");
    week->SetCellByName("NomMoniteur", 0, "BLANC");
    week->SetCellByName("PrenomMoniteur", 0, "Jo");
    List({{"1", "EXT", "", "", ""}});
    AssertCounter asserts;
    ASSERT_TRUE(Transfer());
    EXPECT_EQ(asserts.Count(), 1) << "the unknown title";
    EXPECT_EQ(Rows("Select Sexe, Code_mon, Moniteur From Resultat"), std::vector<wxString>{"?/44/BLANC Jo"});
}

// Parameterised tests run only once they are instantiated; this line creates them for the engines,
// whose name GetParam() returns.
RT_ON_EVERY_ENGINE(TransferTest);

// ---------------------------------------------------------------- look-ups

TEST(CoursQRXLookups, CodesMarksAndInstructors)
{
    // An outside code longer than 12 characters keeps its last 12, so two of the 14 digits are
    // dropped; a shorter one is used whole.
    EXPECT_EQ(myCoursQRX::CompetitorCode("EXT", "", "00012345678901"), "EXT012345678901");
    EXPECT_EQ(myCoursQRX::CompetitorCode("EXT", "", "1234"), "EXT1234");
    EXPECT_EQ(myCoursQRX::CompetitorCode("BRISALP", "L1", "1234"), "QRXL1");
    // The type alone is not enough: without a membership number the pupil's own code is used.
    EXPECT_EQ(myCoursQRX::CompetitorCode("BRISALP", "", "1234"), "EXT1234");
    EXPECT_EQ(myCoursQRX::MergeMoniteur("A", "B,A"), "B,A");
    // A new name goes in front with a bare comma, and the old text is kept as it stands, space
    // included. The line above shows that a name already listed, even second, changes nothing.
    EXPECT_EQ(myCoursQRX::MergeMoniteur("C", "B, A"), "C,B, A");
    EXPECT_EQ(myCoursQRX::MergeMoniteur("", "B"), "B");

    // Two week rows of one code serve two rows of the list, then the last.
    std::unique_ptr<sqlTable> week(myBaseQRX::NewTableEleve(false));
    for (const char* name : {"A", "B", "C"})
    {
        const int row = week->AddRow();
        week->SetCellByName("Code_Eleve", row, name[0] == 'C' ? "2" : "1");
        week->SetCellByName("Nom_Eleve", row, name);
    }
    std::vector<wxString> picked;
    for (int i = 0; i < 3; ++i)
    {
        // A hit moves the table's current record to the row picked, so the name is read before the
        // next call moves it again.
        EXPECT_TRUE(myCoursQRX::FindEleve("1", week.get()));
        picked.push_back(week->GetRecord()->GetStringByName("Nom_Eleve"));
    }
    EXPECT_EQ(picked, (std::vector<wxString>{"A", "B", "B"}));
    EXPECT_FALSE(myCoursQRX::FindEleve("3", week.get()));
    // After a miss the record is blank, so a caller that goes on reading does not get the data of
    // the previous pupil.
    EXPECT_TRUE(week->GetRecord()->IsNullByName("Nom_Eleve"));

    // Without lessons database nothing is known.
    EXPECT_EQ(myCoursQRX::NomMoniteur(nullptr, "7"), "???");
    EXPECT_EQ(myCoursQRX::SexeFromTitre(nullptr, "M"), "?");
    EXPECT_EQ(myCoursQRX::ValeurNiveauEns(nullptr, "G1"), 0);
    LessonsServer server;
    MessageLines sink;
    server.SetMessage(&sink);
    wxXmlNode profile(wxXML_ELEMENT_NODE, "qrx_std");
    myBaseQRX lessons(&profile, &server, "042");
    // Forgets what building the lessons database sent, because the statements are compared below
    // as a whole.
    server.statements.clear();
    EXPECT_EQ(myCoursQRX::NomMoniteur(&lessons, "7"), "???") << "no Moniteur table";
    auto* instructors = new sqlTable("Moniteur");
    for (const char* column : {"Code_Mon", "Nom_Mon", "Prenom_Mon"})
        instructors->AddColumnChar(column);
    lessons.AddTable(instructors);
    server.answers["Code_Mon = ?|7"] = {{"7", "DURAND", "Paul"}};
    EXPECT_EQ(myCoursQRX::NomMoniteur(&lessons, "7"), "DURAND Paul");
    // The repeated question is answered from memory, so the list below holds a single request for
    // 7. The code with a quote travels as a bound value and is not escaped in the statement.
    EXPECT_EQ(myCoursQRX::NomMoniteur(&lessons, "7"), "DURAND Paul");
    EXPECT_EQ(myCoursQRX::NomMoniteur(&lessons, "O'8"), "???");
    EXPECT_EQ(server.statements,
              (std::vector<wxString>{"SELECT Code_Mon, Nom_Mon, Prenom_Mon FROM Moniteur WHERE Code_Mon = ?|7",
                                     "SELECT Code_Mon, Nom_Mon, Prenom_Mon FROM Moniteur WHERE Code_Mon = ?|O'8"}));
    EXPECT_EQ(myCoursQRX::ValeurNiveauEns(&lessons, "G9"), 0);
}

// ---------------------------------------------------------------- a competition of a course

class CourseEventTest : public CompetitionTest
{
protected:
    std::vector<wxString> Rows(const wxString& sql) const { return StoredRows(*db->engine, sql); }
    int Count(const wxString& sql) const { return db->engine->SelectInt(sql, -1); }
};

TEST_P(CourseEventTest, EventRaceAndDisciplineOfACourse)
{
    myBase& b = *base;
    b.SetActiveSaison("2024");
    sqlTable courses("Cours");
    for (const char* column : {"Code_cours", "Code_prestation", "Code_specialite", "Code_niveau", "Code_rdv"})
        courses.AddColumnChar(column);
    const int row = courses.AddRow();
    for (const auto& [column, value] :
         {std::pair{"Code_cours", "A12"}, std::pair{"Code_prestation", "345"}, std::pair{"Code_specialite", "SKI"},
          std::pair{"Code_niveau", "TOUS"}, std::pair{"Code_rdv", "FRONT"}})
        courses.SetCellByName(column, row, value);
    const wxString name = myCoursQRX::CourseEventName(courses, row);
    EXPECT_EQ(name, wxString::FromUTF8("A12 (N°345) SKI/TOUS/FRONT"));
    // The table has only row 0, so row 1 lies outside it and gives an empty name.
    EXPECT_EQ(myCoursQRX::CourseEventName(courses, 1), "");

    // Returns the new event's code, or -1 when it fails. The last two texts become the organiser
    // and the station.
    const int code = b.CreateEvenementCours(name, "2024/02/12", "SKI", "SKI", "Ecole du Lac", "Lac");
    ASSERT_GT(code, 0) << SinkLines(sink);
    // The creation also leaves the Evenement record on the new event, so that code working on the
    // current event goes on with it.
    EXPECT_EQ(b.GetRecord("Evenement")->GetIntByName("Code"), code);
    // The name itself contains slashes: the first column of the joined text runs up to "FRONT".
    EXPECT_EQ(
        Rows(wxString::Format("Select Nom, Organisateur, Station, Code_origine From Evenement Where Code = %d", code)),
        std::vector<wxString>{wxString::FromUTF8("A12 (N°345) SKI/TOUS/FRONT/Ecole du Lac/Lac/QRX")});
    EXPECT_EQ(Rows(wxString::Format("Select Code_discipline, Date_epreuve, Code_gestion, Code_grille_categorie From "
                                    "Epreuve Where Code_evenement = %d",
                                    code)),
              std::vector<wxString>{"SKI/2024/02/12/11/BRISALP"});
    // The discipline did not have to exist: the creation adds it with the label it was given.
    EXPECT_EQ(Rows("Select Code, Libelle, Ordre, Officiel, Format_temps From Discipline Where Code_activite = 'QRX' "
                   "And Code = 'SKI'"),
              std::vector<wxString>{"SKI/SKI/99/N/."});
    // A second competition finds the discipline.
    ASSERT_GT(b.CreateEvenementCours(name, "2024/02/13", "SKI", "SKI", "", ""), code);
    EXPECT_EQ(Count("Select Count(*) From Discipline Where Code = 'SKI'"), 1);
    // Without specialty the race is "F".
    const int plain = b.CreateEvenementCours("X", "2024/02/14", "", "", "", "");
    // The code returned just above is not checked separately: a failed creation would give -1,
    // find no race and fail here.
    EXPECT_EQ(Rows(wxString::Format("Select Code_discipline From Epreuve Where Code_evenement = %d", plain)),
              std::vector<wxString>{"F"});

    // A race refused: neither the event nor the discipline stays.
    ASSERT_TRUE(db->Run({"Drop Table Epreuve"}));
    const int events = Count("Select Count(*) From Evenement");
    // SURF is a discipline not used before, so the counts below show whether its insertion was
    // undone along with the event.
    EXPECT_EQ(b.CreateEvenementCours(name, "2024/02/15", "SURF", "Surf", "", ""), -1);
    EXPECT_EQ(Count("Select Count(*) From Evenement"), events);
    EXPECT_EQ(Count("Select Count(*) From Discipline Where Code = 'SURF'"), 0);
}

RT_ON_EVERY_ENGINE(CourseEventTest);
