// The week tables of the lessons database turned into the grids' rows: the
// two table forms, pupil rows (plain, circuit member, duplicates), course rows
// of both forms, the pupils of a selection and their fold, and the duplicate
// search (SQL Server statements through the recording stand-in, the
// competition step on a real SQLite file and on the test MariaDB server).
#include <memory>
#include <vector>

#include <wx/xml/xml.h>

#include "luaTable.h"
#include "myBaseQRX.h"
#include "sqlDate.h"
#include "sqlField.h"
#include "sqlMySQLTestSupport.h"
#include "sqlRecord.h"
#include "sqlSQLite.h"
#include "sqlTable.h"
#include "testLessonsServer.h"
#include "testMessageLines.h"
#include "testSupport.h"

namespace
{
// The first day of the test week (a Saturday) and its day number.
const sqlDate kWeekStart(2024, 1, 6);

// Offsets 0 to 6 are the days of the week and go to the columns Jour1 to Jour7; -1 and 7 are the
// nearest days outside it.
int WeekDay(int offset)
{
    return kWeekStart.GetDayNumber() + offset;
}

// Fixture holding the pupil, circuit member and duplicate rows inside the lessons database, with a
// separate grid that receives the result. The helpers write those rows directly, so the tests do
// not depend on the selects that normally fill them.
class WeekTablesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.SetMessage(&sink);
        lessons = std::make_unique<myBaseQRX>(&profile, &server, "042");
        // The rows are written by hand. The title's type gives a pupil's sex when no circuit
        // member supplies it: Mr has type 0 and shows as M.
        auto* titles = lessons->GetTable("Titre_Familial");
        for (const auto& [title, type] : {std::pair{"Mr", "0"}, std::pair{"Mme", "1"}})
        {
            const int r = titles->AddRow();
            titles->SetCellByName("Code_Titre_Familial", r, title);
            titles->SetCellByName("Type", r, type);
        }
        // The tables start empty with the columns of the SQL Server form. The grid rows need both:
        // without the member table a selection stays empty.
        lessons->SetTableEleve(myBaseQRX::NewTableEleve(true));
        lessons->SetTableEleveBrisalp(myBaseQRX::NewTableEleveBrisalp(true));
        // The grid belongs to the fixture; the database is given its address at each call.
        grid.reset(myBaseQRX::NewTableElevesGrid());
    }

    // A pupil row; answers its index.
    int Pupil(int code, const wxString& nom, const wxString& prenom, const wxString& slots,
              const wxString& membership = wxString(), const wxString& title = "Mr")
    {
        sqlTable* pupils = lessons->GetTableEleve();
        // Empties the record before the row is added, so that a cell not set below is null and
        // does not take a value left by an earlier row.
        pupils->GetRecord()->SetNull(-1, true);
        const int r = pupils->AddRow();
        pupils->SetCellIntByName("Code_Eleve", r, code);
        pupils->SetCellByName("Nom_Eleve", r, nom);
        pupils->SetCellByName("Prenom_Eleve", r, prenom);
        pupils->SetCellByName("lstCodeHoraire", r, slots);
        pupils->SetCellByName("Numero_Adherent", r, membership);
        pupils->SetCellByName("Titre", r, title);
        return r;
    }
    // A circuit member; answers its index.
    int Member(int code, const wxString& number, const wxString& dorvo, const wxString& rusk,
               const wxString& sexe = "F", const wxString& born = "2012-03-04")
    {
        sqlTable* members = lessons->GetTableEleveBrisalp();
        members->GetRecord()->SetNull(-1, true);
        const int r = members->AddRow();
        members->SetCellIntByName("Code_eleve", r, code);
        members->SetCellByName("numero open", r, number);
        // An empty argument leaves the cell null. Missing points and a missing birth date are
        // cases of their own, different from 0 or from some default date.
        if (!dorvo.empty())
            members->SetCellByName("Point_open_Dorvo", r, dorvo);
        if (!rusk.empty())
            members->SetCellByName("Point_open_Rusk", r, rusk);
        members->SetCellByName("Sexe", r, sexe);
        if (!born.empty())
            members->GetCellDatetimeByName("annee", r)->SetSQLString(born);
        members->SetCellByName("code postal", r, "74000");
        members->SetCellByName("ville", r, "Annecy");
        members->SetCellByName("pays", r, "FRA");
        return r;
    }
    // The duplicates table with a plain Brisalp structure.
    sqlTable* Doublons()
    {
        // Made at the first use, so a test that never calls this has no duplicates table, a state
        // one of the tests below needs.
        if (!lessons->GetTableDoublons())
        {
            // A local model that lends its columns; the duplicates table adds its own, such as
            // Code_Eleve_Ref and Point.
            sqlTable brisalp("Brisalp");
            for (const char* name : {"Code", "Nom", "Prenom", "Sexe"})
                brisalp.AddColumnChar(name);
            brisalp.AddColumnDate("Naissance");
            for (const char* name : {"Adresse1", "Adresse2", "Adresse3", "Code_postal", "Ville", "Pays"})
                brisalp.AddColumnChar(name);
            lessons->SetTableDoublons(myBaseQRX::NewTableDoublons(brisalp));
        }
        return lessons->GetTableDoublons();
    }
    // The reference is the code of the pupil the duplicate belongs to, the origin the code under
    // which the duplicate itself is stored. A negative point leaves the cell null.
    void Doublon(int ref, int origin, double point, const wxString& email, const wxString& town)
    {
        sqlTable* found = Doublons();
        const int r = found->AddRow();
        found->SetCellIntByName("Code_Eleve_Ref", r, ref);
        found->SetCellIntByName("Code_Eleve_Org", r, origin);
        if (point >= 0)
            found->SetCellDoubleByName("Point", r, point);
        found->SetCellByName("Email", r, email);
        found->SetCellByName("Ville", r, town);
    }
    wxString GridCell(const char* column, int row) const { return grid->GetCellByName(column, row); }

    MessageLines sink;
    LessonsServer server;
    wxXmlNode profile{wxXML_ELEMENT_NODE, "qrx_std"};
    // Declared after the server and the profile it was built on, so it ends before them.
    std::unique_ptr<myBaseQRX> lessons;
    std::unique_ptr<sqlTable> grid;
};

// ---------------------------------------------------------------- table forms

TEST_F(WeekTablesTest, GridTableForms)
{
    ASSERT_EQ(grid->GetNbColumns(), 15);
    EXPECT_EQ(grid->GetName(), "");
    EXPECT_EQ(grid->GetColumnLabelByName("Code_brisalp"), L"N°Brisalp");
    EXPECT_EQ(grid->GetColumnLabelByName("Identite"), L"Identité");
    EXPECT_EQ(grid->GetColumnWidthByName("Moniteur"), 25);
    EXPECT_EQ(grid->GetColumnAlignmentByName("Point"), 512);
    EXPECT_EQ(grid->GetColumnAlignmentByName("Sexe"), 2304);
    EXPECT_EQ(grid->GetColumnName(14), "Moniteur");
    // 15 columns exist and 11 are shown. The visible index counts the shown ones alone, so it is
    // not the index used just above.
    EXPECT_EQ(grid->GetVisibleColumnsCount(), 11);
    EXPECT_EQ(grid->GetVisibleColumnName(7), "NoMoniteur");

    // Both forms have 38 columns in the same places, so code using an index serves both. The
    // differences checked here are three labels and one width.
    for (bool sqlServer : {true, false})
    {
        std::unique_ptr<sqlTable> courses(myBaseQRX::NewTableCoursGrid(sqlServer));
        ASSERT_EQ(courses->GetNbColumns(), 38);
        // Total_selection at 23 is followed by seven columns for a day's first slot, 24 to 30, and
        // seven for the list of its slots, 31 to 37. This makes the 38.
        EXPECT_EQ(courses->GetColumnName(30), "Jour7_horaire");
        EXPECT_EQ(courses->GetColumnName(31), "Jour1_horaires");
        EXPECT_EQ(courses->GetColumnName(23), "Total_selection");
        EXPECT_EQ(courses->GetColumnLabelByName("Jour3"), "J3");
        EXPECT_EQ(courses->GetColumnLabelByName("Code_prestation"), sqlServer ? L"N°Prest" : L"Prestation");
        EXPECT_EQ(courses->GetColumnLabelByName("Code_langue"), sqlServer ? "Langue" : "Info");
        EXPECT_EQ(courses->GetColumnLabelByName("Code_classe_age"), sqlServer ? "Cl.Age" : "Epreuve");
        EXPECT_EQ(courses->GetColumnWidthByName("Code_prestation"), sqlServer ? 10 : 30);
        EXPECT_EQ(courses->GetVisibleColumnsCount(), 16);
        EXPECT_EQ(courses->GetVisibleColumnName(15), "Total");
    }
}

// ---------------------------------------------------------------- pupil rows

TEST_F(WeekTablesTest, PlainPupilRow)
{
    const int r = Pupil(77, "DUPONT", L"Léa", "301");
    // The second argument is the number shown in ID. The pupil has no membership number, hence the
    // type EXT.
    EXPECT_TRUE(lessons->AddRowEleve(r, 1, grid.get()));
    ASSERT_EQ(grid->GetNbRows(), 1);
    EXPECT_EQ(GridCell("Identite", 0), L"DUPONT,Léa");
    EXPECT_EQ(GridCell("Type", 0), "EXT");
    EXPECT_EQ(GridCell("ID", 0), "1");
    EXPECT_EQ(GridCell("Code", 0), "77");
    EXPECT_TRUE(grid->IsCellNullByName("Doublon", 0));
    EXPECT_TRUE(grid->IsCellNullByName("NoMoniteur", 0)) << "no instructor columns in the SQL Server form";
    // Out of range, no table, no pupil rows: nothing added.
    EXPECT_FALSE(lessons->AddRowEleve(5, 1, grid.get()));
    EXPECT_FALSE(lessons->AddRowEleve(-1, 1, grid.get()));
    EXPECT_FALSE(lessons->AddRowEleve(0, 1, nullptr));
    EXPECT_FALSE(lessons->AddRowEleveBrisalp(3, 1, grid.get()));
    lessons->SetTableEleve(nullptr);
    EXPECT_FALSE(lessons->AddRowEleve(0, 1, grid.get()));
    EXPECT_EQ(grid->GetNbRows(), 1);
}

// Points are stored in hundredths, so 620 shows as 6.20. A value of 999999 or more means no
// points, like an empty one, and the other value is then used: 1000000 and 500 give 5.00. With
// both usable, 850 and 620 give the Rusk value, here also the lower.
TEST_F(WeekTablesTest, CircuitPointsAndAddress)
{
    struct Case
    {
        const char *dorvo, *rusk, *point;
    } cases[] = {
        {"850", "620", "6.20"},     {"", "", ""},
        {"850", "", "8.50"},        {"1000000", "500", "5.00"},
        {"1000000", "1000000", ""}, {"999999", "999999", ""},
    };
    const int r = Pupil(77, "DUPONT", L"Léa", "301", "L1");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(wxString(c.dorvo) + "/" + c.rusk);
        // The call also writes the points into the pupil row, so the value of the previous case
        // must go first; otherwise a case without points could show an old one.
        lessons->GetTableEleve()->SetCellNullByName("Point", r);
        lessons->GetTableEleveBrisalp()->RemoveAllRows();
        const int m = Member(77, "L1", c.dorvo, c.rusk);
        // The index given to the call below is that of the pupil row. The member is read from the
        // current record of its table, so it has to be copied there beforehand.
        lessons->GetTableEleveBrisalp()->CopyRowToRecord(m);
        grid->RemoveAllRows();
        ASSERT_TRUE(lessons->AddRowEleveBrisalp(r, 3, grid.get()));
        ASSERT_EQ(grid->GetNbRows(), 1);
        EXPECT_EQ(grid->GetCellByName("Point", 0, "%.2lf"), c.point);
        EXPECT_EQ(lessons->GetTableEleve()->GetCellByName("Point", r, "%.2lf"), c.point) << "the pupil row too";
        EXPECT_EQ(GridCell("Type", 0), "BRISALP");
        EXPECT_EQ(GridCell("An", 0), "2012");
        EXPECT_EQ(GridCell("Code_brisalp", 0), "L1");
        // Built from the postcode, town and country, the street lines being empty.
        EXPECT_EQ(GridCell("Adresse", 0), "74000 Annecy (FRA)");
        EXPECT_EQ(GridCell("Doublon", 0), "0");
    }
    // Each row holds six inputs and the expected address. Parts are joined by one blank, empty
    // ones are left out and inner runs of blanks shrink to one. The country comes in brackets with
    // a blank before it, even when it stands alone, as in the last row.
    const std::vector<std::vector<wxString>> addresses = {
        {"", "", "", "74000", "Annecy", "FRA", "74000 Annecy (FRA)"},
        {" 3 rue  des   Pins", "", L"Bât. B", "74000", "Annecy", "", L"3 rue des Pins Bât. B 74000 Annecy"},
        {"", "", "", "", "", "", ""},
        {"", "", "", "", "", "CH", " (CH)"},
    };
    for (const auto& a : addresses)
        EXPECT_EQ(myBaseQRX::MakeAdresse(a[0], a[1], a[2], a[3], a[4], a[5]), a[6]);
}

TEST_F(WeekTablesTest, MemberWithTwoDuplicatesFoldsIntoOneRow)
{
    // Pupil 77 is a member with two duplicates. The duplicate of 99 lies between them, so the
    // search must go by reference and cannot take a run of neighbouring rows.
    Pupil(77, "DUPONT", L"Léa", "301", "L1");
    Pupil(78, "MARTIN", "Paul", "302");
    Member(77, "L1", "", "");
    Doublon(77, 501, 6.4, "lea@d.fr", "Annecy");
    Doublon(99, 900, 1.0, "x@y", "Autre");
    Doublon(77, 502, 3.1, "", "Thones");
    // Written directly: the main row, then one row per duplicate.
    lessons->GetTableEleveBrisalp()->CopyRowToRecord(0);
    // One row for the member and two for the duplicates of 77. All three carry the same code, and
    // that is what lets the selection fold them later.
    ASSERT_TRUE(lessons->AddRowEleveBrisalp(0, 1, grid.get()));
    ASSERT_EQ(grid->GetNbRows(), 3);
    for (int r = 0; r < 3; ++r)
    {
        EXPECT_EQ(GridCell("Doublon", r), "2");
        EXPECT_EQ(GridCell("Code", r), "77");
        EXPECT_EQ(GridCell("ID", r), "1");
    }
    // Each duplicate writes its origin into the main row, so 502 replaces 501. The duplicate rows
    // leave that cell null.
    EXPECT_EQ(GridCell("Code_Eleve_Org", 0), "502") << "the last duplicate's origin";
    EXPECT_TRUE(grid->IsCellNullByName("Code_Eleve_Org", 1));
    EXPECT_EQ(GridCell("Email", 1), "lea@d.fr");
    EXPECT_EQ(GridCell("Adresse", 2), "Thones");

    // Through the selection: one row, its empty cells from the duplicates.
    lessons->LoadElevesSelection({301, 302}, grid.get());
    ASSERT_EQ(grid->GetNbRows(), 2);
    EXPECT_EQ(GridCell("Code", 0), "77");
    EXPECT_EQ(GridCell("Doublon", 0), "2");
    EXPECT_EQ(GridCell("Code_Eleve_Org", 0), "502");
    EXPECT_EQ(grid->GetCellByName("Point", 0, "%.2lf"), "6.40") << "the first duplicate's points";
    EXPECT_EQ(GridCell("Email", 0), "lea@d.fr");
    EXPECT_EQ(GridCell("Adresse", 0), "74000 Annecy (FRA)") << "its own address kept";
    // Pupil 77 has the title Mr from the helper's default, so F shows that the member's sex goes
    // before the title's.
    EXPECT_EQ(GridCell("Sexe", 0), "F") << "the member's sex";
    EXPECT_EQ(GridCell("ID", 1), "2");
    EXPECT_EQ(GridCell("Type", 1), "EXT");
    EXPECT_EQ(GridCell("Sexe", 1), "M") << "from the title";
}

TEST_F(WeekTablesTest, SelectionMatchesTimetableNumbersOnly)
{
    // Only whole numbers above 0 name a timetable; a broken element matches
    // nothing (it never reads as 0).
    const std::vector<int32_t> wanted = {12, 7, 0};
    // Blanks around a number are allowed, and empty or unreadable elements are passed over while
    // the rest still count. A number with a letter, a negative one, or one too large for 32 bits
    // names no timetable.
    const std::pair<const char*, bool> lists[] = {
        {"12,,x, 7", true}, {"x,,", false}, {" 7 ", true},  {"0", false},           {"", false},
        {"12a", false},     {"-12", false}, {"5,8", false}, {"99999999999", false},
    };
    for (const auto& [list, match] : lists)
    {
        wxArrayString parts;
        // The third argument turns off the escape character, so a backslash would be plain text.
        // Empty parts are kept: the first list gives four elements, the second of them empty.
        parts = wxSplit(list, ',', 0);
        EXPECT_EQ(myBaseQRX::HasHoraire(wanted, parts), match) << list;
    }

    // Holds both 12 and 7, so it must appear for either and be counted once when both are asked
    // for.
    Pupil(1, "A", "a", "12,,x, 7");
    Pupil(2, "B", "b", "x, 0");
    Pupil(3, "C", "c", "7");
    Pupil(4, "D", "d", "5");
    lessons->LoadElevesSelection({7}, grid.get());
    ASSERT_EQ(grid->GetNbRows(), 2);
    EXPECT_EQ(GridCell("Code", 0), "1");
    EXPECT_EQ(GridCell("Code", 1), "3");
    lessons->LoadElevesSelection({12}, grid.get());
    EXPECT_EQ(grid->GetNbRows(), 1);
    lessons->LoadElevesSelection({0}, grid.get());
    EXPECT_EQ(grid->GetNbRows(), 0) << "0 is no timetable";
    // Pupils 1 and 3. Adding up per timetable would give three, as pupil 1 has both.
    EXPECT_EQ(lessons->CountElevesSelection({7, 12}), 2);
    EXPECT_EQ(lessons->CountElevesSelection({0}), 0);
    EXPECT_EQ(lessons->CountElevesSelection({}), 0);

    // Missing tables or no timetable: the table is emptied, nothing added.
    lessons->LoadElevesSelection({7}, grid.get());
    lessons->LoadElevesSelection({}, grid.get());
    EXPECT_EQ(grid->GetNbRows(), 0);
    // The grid is filled again before the member table goes, for the same reason.
    lessons->LoadElevesSelection({7}, grid.get());
    lessons->SetTableEleveBrisalp(nullptr);
    lessons->LoadElevesSelection({7}, grid.get());
    EXPECT_EQ(grid->GetNbRows(), 0);
}

// The member is found by the pupil's code, then the two membership numbers are compared without
// their outer blanks. The type is BRISALP when they are equal and not empty. Other data, such as
// the birth year, comes from the member even when the numbers differ.
TEST_F(WeekTablesTest, MembershipNumbersAreComparedTrimmed)
{
    Pupil(77, "DUPONT", L"Léa", "301", "  L1");
    Member(77, "L1   ", "850", "620");
    Pupil(78, "MARTIN", "Paul", "301", "L2");
    Member(78, "L9", "850", "");
    // Both numbers are empty and so equal, yet two missing numbers do not make a circuit member.
    Pupil(79, "SANS", "Numero", "301", "");
    Member(79, "", "100", "");
    lessons->LoadElevesSelection({301}, grid.get());
    ASSERT_EQ(grid->GetNbRows(), 3);
    EXPECT_EQ(GridCell("Type", 0), "BRISALP") << "trailing blanks of the circuit number";
    EXPECT_EQ(grid->GetCellByName("Point", 0, "%.2lf"), "6.20");
    EXPECT_EQ(GridCell("Type", 1), "EXT") << "another number";
    EXPECT_EQ(GridCell("An", 1), "2012") << "the member's year all the same";
    EXPECT_EQ(GridCell("Type", 2), "EXT") << "no number";
}

// Folding fills null cells and does not merge texts: the first row's identity is already
// "DUPONT,", so the first name in the second row is lost.
TEST_F(WeekTablesTest, TwoRowsOfOnePupilFold)
{
    Pupil(77, "DUPONT", "", "301");
    Pupil(77, "", L"Léa", "302");
    Pupil(78, "MARTIN", "Paul", "301");
    lessons->LoadElevesSelection({301, 302}, grid.get());
    ASSERT_EQ(grid->GetNbRows(), 2);
    EXPECT_EQ(GridCell("Identite", 0), "DUPONT,");
    EXPECT_EQ(GridCell("ID", 0), "1");
    // The number follows the place of the pupil row, not of the grid row: MARTIN is the third
    // pupil row and stays 3 after the fold.
    EXPECT_EQ(GridCell("ID", 1), "3");
}

// Before the fold there are three rows of code 77: the plain one, the member's and the
// duplicate's. The first keeps what it has and takes the rest in that order, so the address is the
// member's, while the points, absent from both earlier rows, come from the duplicate.
TEST_F(WeekTablesTest, AMemberRowFoldsIntoTheRowBeforeItOfItsCode)
{
    Pupil(77, "DUPONT", L"Léa", "301");
    Pupil(77, "DUPONT", L"Léa", "302", "L1");
    Member(77, "L1", "", "");
    Doublon(77, 501, 6.4, "lea@d.fr", "Thones");
    lessons->LoadElevesSelection({301, 302}, grid.get());
    ASSERT_EQ(grid->GetNbRows(), 1);
    EXPECT_EQ(GridCell("Type", 0), "EXT") << "the first row stays";
    EXPECT_EQ(GridCell("ID", 0), "1");
    EXPECT_EQ(GridCell("Sexe", 0), "F") << "the member's sex, the pupil row took it";
    EXPECT_EQ(GridCell("Code_brisalp", 0), "L1");
    EXPECT_EQ(grid->GetCellByName("Point", 0, "%.2lf"), "6.40") << "the duplicate's points";
    EXPECT_EQ(GridCell("Email", 0), "lea@d.fr");
    EXPECT_EQ(GridCell("Adresse", 0), "74000 Annecy (FRA)") << "the member row's address, before the duplicate's";
    EXPECT_TRUE(grid->IsCellNullByName("Doublon", 0));
    EXPECT_TRUE(grid->IsCellNullByName("Code_Eleve_Org", 0)) << "the folded row's columns go with it";
}

// ---------------------------------------------------------------- course rows, SQL Server form

class WeekCoursesTest : public WeekTablesTest
{
protected:
    // Adds the course rows and a course grid to the base fixture. The base SetUp must run first,
    // as it creates the database that receives the rows.
    void SetUp() override
    {
        WeekTablesTest::SetUp();
        auto* courses = new sqlTable("Prestation");
        for (const char* name : {"Code_Prestation", "HeureDebut", "MinuteDebut", "NombreEleve", "Code_Horaire"})
            courses->AddColumnLong(name);
        for (const char* name : {"Code_Cours", "Code_Specialite", "Tous_Niveaux_Ens", "ListeNiveau", "Toutes_Langues",
                                 "ListeLangue", "Code_Rendez_Vous", "Code_Classe_Age"})
            courses->AddColumnChar(name);
        courses->AddColumnDatetime("Debut");
        lessons->SetTablePrestation(courses);
        table.reset(myBaseQRX::NewTableCoursGrid(true));
    }
    // The hour is fixed at 9:05 and every course is open to all languages, so the language cell
    // shows TOUS and never ANG. The last argument does the same for the levels. The count is a
    // text so that it can be left empty.
    void Slot(int code, int day, int slot, const wxString& count, const char* all = "N")
    {
        sqlTable* courses = lessons->GetTablePrestation();
        const int r = courses->AddRow();
        courses->SetCellIntByName("Code_Prestation", r, code);
        courses->SetCellIntByName("HeureDebut", r, 9);
        courses->SetCellIntByName("MinuteDebut", r, 5);
        courses->SetCellByName("NombreEleve", r, count);
        courses->SetCellIntByName("Code_Horaire", r, slot);
        courses->SetCellByName("Code_Cours", r, "COL");
        courses->SetCellByName("Tous_Niveaux_Ens", r, all);
        courses->SetCellByName("ListeNiveau", r, "D1,D2");
        courses->SetCellByName("Toutes_Langues", r, "O");
        courses->SetCellByName("ListeLangue", r, "ANG");
        courses->GetCellDatetimeByName("Debut", r)->SetDayNumber(WeekDay(day));
    }

    std::unique_ptr<sqlTable> table;
    // The courses already written. The caller keeps it from call to call, so that walking over the
    // slot rows writes a course once.
    std::unordered_set<int32_t> done;
};

// The method gathers the slots of one course from the given row onward, passing over other courses
// between them, and writes one grid row. The day's column comes from the distance to the week
// start: offset 0 is Jour1, offset 2 is Jour3.
TEST_F(WeekCoursesTest, DaysTotalsAndTheHour)
{
    Slot(12, 0, 301, "3");
    Slot(15, 1, 401, "9");
    Slot(12, 2, 303, "");
    Slot(12, -1, 300, "8"); // the day before the week
    Pupil(1, "A", "a", "301");
    Pupil(2, "B", "b", "301,303");
    Pupil(3, "C", "c", "303");
    Pupil(4, "D", "d", "300");
    EXPECT_TRUE(lessons->AddRowPrestation(12, 0, done, kWeekStart.GetDayNumber(), table.get()));
    // Row 2 is another slot of course 12, now in the set, so the call answers false and adds
    // nothing.
    EXPECT_FALSE(lessons->AddRowPrestation(12, 2, done, kWeekStart.GetDayNumber(), table.get())) << "done";
    ASSERT_EQ(table->GetNbRows(), 1);
    EXPECT_EQ(table->GetCellByName("Code_prestation", 0), "12");
    EXPECT_EQ(table->GetCellByName("Heure", 0), "09:05");
    EXPECT_EQ(table->GetCellByName("Code_niveau", 0), "D1,D2");
    EXPECT_EQ(table->GetCellByName("Code_langue", 0), "TOUS");
    // With one slot on the day the figure is the statement's own count. The pupil rows would give
    // 2 here, since only pupils 1 and 2 have slot 301.
    EXPECT_EQ(table->GetCellByName("Jour1", 0), "3");
    EXPECT_TRUE(table->IsCellNullByName("Jour2", 0));
    EXPECT_EQ(table->GetCellByName("Jour3", 0), "0") << "a null count reads 0";
    EXPECT_EQ(table->GetCellByName("Jour1_horaire", 0), "301");
    EXPECT_EQ(table->GetCellByName("Jour3_horaire", 0), "303");
    EXPECT_TRUE(table->IsCellNullByName("Jour7", 0)) << "the slot before the week changes nothing";
    // The total is counted from the pupil rows over the slots kept, 301 and 303. Pupil 4 has only
    // slot 300, which lies before the week.
    EXPECT_EQ(table->GetCellIntByName("Total", 0), 3) << "pupils 1, 2 and 3, the second once";

    Slot(15, 7, 402, "1"); // past the week: an assertion, no column
    Slot(20, 0, 501, "1", "O");
    {
        AssertCounter outside;
        // Course 15 also has a slot on day 2, so its row is still written with that day, and the
        // slot past the week costs one assertion.
        EXPECT_TRUE(lessons->AddRowPrestation(15, 0, done, kWeekStart.GetDayNumber(), table.get()));
        EXPECT_EQ(outside.Count(), 1);
    }
    EXPECT_EQ(table->GetCellByName("Jour2", 1), "9");
    EXPECT_TRUE(lessons->AddRowPrestation(20, 0, done, kWeekStart.GetDayNumber(), table.get()));
    EXPECT_EQ(table->GetCellByName("Code_niveau", 2), "TOUS");
    // A course without slots answers true although no row is added, so the answer does not tell
    // whether the grid grew.
    EXPECT_TRUE(lessons->AddRowPrestation(33, 0, done, kWeekStart.GetDayNumber(), table.get())) << "no row";
    EXPECT_EQ(table->GetNbRows(), 3);

    // Without course rows: false, nothing added.
    lessons->SetTablePrestation(nullptr);
    EXPECT_FALSE(lessons->AddRowPrestation(40, 0, done, kWeekStart.GetDayNumber(), table.get()));
    EXPECT_EQ(table->GetNbRows(), 3);
}

// With several slots on a day the counts cannot be added up: 2 and 2 would make 4, but pupil 2 is
// in both. The distinct pupils are counted instead. Jour2_horaire keeps the first slot, and the
// list column holds both.
TEST_F(WeekCoursesTest, TwoSlotsOnOneDayKeepBoth)
{
    Slot(12, 1, 301, "2");
    Slot(12, 1, 302, "2");
    Pupil(1, "A", "a", "301");
    Pupil(2, "B", "b", "301,302");
    Pupil(3, "C", "c", "302");
    EXPECT_TRUE(lessons->AddRowPrestation(12, 0, done, kWeekStart.GetDayNumber(), table.get()));
    EXPECT_EQ(table->GetCellByName("Jour2", 0), "3") << "the distinct pupils of both slots";
    EXPECT_EQ(table->GetCellByName("Jour2_horaire", 0), "301");
    EXPECT_EQ(table->GetCellByName("Jour2_horaires", 0), "301,302");
    EXPECT_EQ(table->GetCellIntByName("Total", 0), 3);
}

// ---------------------------------------------------------------- course rows, web form

class WeekWebCoursesTest : public ::testing::Test
{
protected:
    // The web form has its own column names and no pupil rows: the pupils come as a separate
    // record from timetable number to pupils.
    void SetUp() override
    {
        for (const char* name : {"Code", "CodeNaturePrestation", "CodeSpecialite", "CodeNiveauEnseignement", "Libelle",
                                 "CodeLieuRendezVous", "CodeEpreuve"})
            slots.AddColumnChar(name);
        slots.AddColumnDatetime("DateHeureDebut");
        slots.AddColumnLong("IdHoraire");
        // The pupil codes are keys, so joining the sets of several timetables counts a pupil once.
        // P2 is in 31 and 32 to show it, and 51 exists with no pupil.
        ASSERT_TRUE(
            pupils.ParseJSON(R"({"31":{"P1":true,"P2":true},"32":{"P2":true,"P3":true},"41":{"P9":true},"51":{}})"));
    }
    // Rows must be added in the order of their codes, as the course walk expects the slots of one
    // course to stand together.
    void Slot(const wxString& code, int day, int slot, int hour = 9)
    {
        const int r = slots.AddRow();
        slots.SetCellByName("Code", r, code);
        slots.SetCellByName("CodeNaturePrestation", r, "CC");
        slots.SetCellByName("CodeNiveauEnseignement", r, "TOUS_N");
        slots.SetCellByName("Libelle", r, "Cours collectif");
        sqlDate date;
        date.SetDayNumber(WeekDay(day));
        // The day number becomes a date text and the hour is added: day 1 with hour 14 gives
        // 2024-01-07 14:05:00.
        slots.GetCellDatetimeByName("DateHeureDebut", r)
            ->SetSQLString(date.Format("%4Y-%2M-%2D") + wxString::Format(" %02d:05:00", hour));
        slots.SetCellIntByName("IdHoraire", r, slot);
    }

    sqlTable slots{"Prestations"};
    luaTable pupils;
    // Does the work of the set in the SQL Server form, here as a Lua table.
    luaTable done;
    std::unique_ptr<sqlTable> table{myBaseQRX::NewTableCoursGrid(false)};
};

TEST_F(WeekWebCoursesTest, CoursesOfTheSortedTimetables)
{
    Slot("A10", 0, 31);
    Slot("A10", 0, 32, 14); // a second slot on day 1
    Slot("A10", 2, 51);     // no pupil
    Slot("B20", 1, 41);
    Slot("b05", 3, 41); // lower case sorts after upper case
    const int first = kWeekStart.GetDayNumber();
    std::vector<int> starts;
    for (int p = 0; p < slots.GetNbRows(); ++p)
    {
        // Kept before the call, because the row index is handed over as a variable that the call
        // may move along the rows of the course.
        const int at = p;
        if (myBaseQRX::AddRowPrestationZQW(slots, p, done, first, table.get(), pupils))
            starts.push_back(at);
    }
    // Rows 0, 3 and 4 are the first rows of A10, B20 and b05; the further slots of A10 start no
    // course of their own.
    EXPECT_EQ(starts, (std::vector<int>{0, 3, 4}));
    ASSERT_EQ(table->GetNbRows(), 3);
    EXPECT_EQ(table->GetCellByName("Code_prestation", 0), "A10");
    EXPECT_EQ(table->GetCellByName("Heure", 0), "09:05");
    EXPECT_EQ(table->GetCellByName("Code_niveau", 0), "TOUS_N") << "the service's code, never TOUS";
    EXPECT_EQ(table->GetCellByName("Code_langue", 0), "Cours collectif");
    // Timetable 31 has P1 and P2, 32 has P2 and P3, so the two slots make 3 and not 4.
    EXPECT_EQ(table->GetCellIntByName("Jour1", 0), 3) << "P1, P2, P3 of both slots";
    EXPECT_EQ(table->GetCellByName("Jour1_horaire", 0), "31");
    EXPECT_EQ(table->GetCellByName("Jour1_horaires", 0), "31,32");
    EXPECT_EQ(table->GetCellByName("Jour3", 0), "0") << "no pupil: 0 kept";
    EXPECT_EQ(table->GetCellByName("Jour3_horaire", 0), "51") << "its number recorded";
    // A day without a slot shows 0 just like day 3, whose slot has no pupil. The number column
    // tells them apart: null here, 51 there.
    EXPECT_EQ(table->GetCellByName("Jour2", 0), "0");
    EXPECT_TRUE(table->IsCellNullByName("Jour2_horaire", 0));
    EXPECT_EQ(table->GetCellIntByName("Total", 0), 3);
    EXPECT_EQ(table->GetCellIntByName("Jour2", 1), 1);
    EXPECT_EQ(table->GetCellByName("Code_prestation", 2), "b05");

    EXPECT_EQ(myBaseQRX::CountElevesHoraire(31, pupils), 2);
    EXPECT_EQ(myBaseQRX::CountElevesHoraire(51, pupils), 0);
    // A timetable missing from the record counts 0, the same as one with no pupil.
    EXPECT_EQ(myBaseQRX::CountElevesHoraire(77, pupils), 0);
    EXPECT_EQ(myBaseQRX::CountElevesHoraire(0, pupils), 0);
    // P1, P2, P3 and P9; the unknown 77 and the 0 add nothing.
    EXPECT_EQ(myBaseQRX::CountElevesHoraires({31, 32, 41, 77, 0}, pupils), 4);
    // A lookup that left a value on the Lua stack would make it grow with each count and shift
    // later accesses.
    EXPECT_EQ(pupils.GetTop(), 1) << "the record's stack is left as found";
}

TEST_F(WeekWebCoursesTest, TimetableOutsideTheWeekIsAnAssertion)
{
    Slot("A10", -1, 31);
    Slot("A10", 7, 32);
    int p = 0;
    AssertCounter outside;
    // Both slots are refused, one on each side of the week, yet the course still gets its row,
    // with no slot number and a total of 0.
    EXPECT_TRUE(myBaseQRX::AddRowPrestationZQW(slots, p, done, kWeekStart.GetDayNumber(), table.get(), pupils));
    EXPECT_EQ(outside.Count(), 2);
    ASSERT_EQ(table->GetNbRows(), 1);
    for (int d = 1; d <= 7; ++d)
        EXPECT_TRUE(table->IsCellNullByName(wxString::Format("Jour%d_horaire", d), 0));
    EXPECT_EQ(table->GetCellIntByName("Total", 0), 0);
    p = 5;
    // Row 5 is past the two rows of the table, so the call stops before any slot is read.
    EXPECT_FALSE(myBaseQRX::AddRowPrestationZQW(slots, p, done, 0, table.get(), pupils));
}

TEST(WeekBookings, TimetablesOfAWebPupil)
{
    sqlTable bookings("ElevesHoraires");
    bookings.AddColumnChar("NoEleve");
    bookings.AddColumnLong("IdHoraire");
    // The last 12 stands after the 9 on purpose: it shows what the search does with rows that are
    // not sorted.
    const std::pair<const char*, int> rows[] = {{"10", 1}, {"12", 2}, {"12", 3}, {"9", 4}, {"12", 5}};
    for (const auto& [number, slot] : rows)
    {
        const int r = bookings.AddRow();
        bookings.SetCellByName("NoEleve", r, number);
        bookings.SetCellIntByName("IdHoraire", r, slot);
    }
    // Sorted in code-unit order "10" < "12" < "9"; the walk stops at "9".
    EXPECT_EQ(myBaseQRX::GetHorairesEleve("12", bookings), "2,3") << "stops at the first greater number";
    // The sort has to compare texts and not numbers: with 9 placed before 10, the search for 12
    // would follow another order than the rows.
    bookings.OrderBy("NoEleve");
    EXPECT_EQ(bookings.GetCellByName("NoEleve", 4), "9") << "OrderBy sorts texts in the same order";
    EXPECT_EQ(myBaseQRX::GetHorairesEleve("9", bookings), "4");
    // The walk ends at 12, the first number greater than 11, with nothing collected.
    EXPECT_EQ(myBaseQRX::GetHorairesEleve("11", bookings), "");
}

// ---------------------------------------------------------------- duplicate search

class WeekDoublonsTest : public WeekTablesTest
{
protected:
    // Adds the two tables whose columns receive the SQL Server answers of the duplicate search.
    void SetUp() override
    {
        WeekTablesTest::SetUp();
        // The statement selects all columns of the member table and the canned row lands by
        // position, so these 13 names must keep the order of its 13 values.
        auto* adherents = new sqlTable("Adherent");
        for (const char* name :
             {"Code_Eleve", "Numero_Adherent", "Sexe_Adherent", "Date_Naissance", "Adresse1_Adherent",
              "Adresse2_Adherent", "Adresse3_Adherent", "Code_Postal_Adherent", "Ville_Adherent", "Code_Pays_Adherent",
              "Code_Ecole", "Point_Open_Dorvo", "Point_Open_Rusk"})
            adherents->AddColumnChar(name);
        // Replaces the text column by a date column in the same place, so the birth date can be
        // read as a date and the positions do not move.
        adherents->ChangeColumnByName("Date_Naissance", new sqlDatetime());
        lessons->AddTable(adherents);
        auto* registrations = new sqlTable("Bris_Alp");
        for (const char* name :
             {"Numero_Open", "Nom_Open", "Prenom_Open", "Sexe_Open", "Date_Naissance", "Adresse1_Open", "Adresse2_Open",
              "Adresse3_Open", "Code_Postal_Open", "Ville_Open", "Code_Pays_Open", "Code_Ecole_Open", "Points_Open"})
            registrations->AddColumnChar(name);
        lessons->AddTable(registrations);
    }

    // The competition database: the circuit list on an engine, read into a
    // base the lessons database searches.
    void Competition(sqlEngine& engine, const wxString& dateType)
    {
        ASSERT_TRUE(engine.Query("Create Table Brisalp (Code char(15) Not Null Primary Key, Nom char(30), Prenom "
                                 "char(25), Sexe char(1), Naissance " +
                                 dateType +
                                 ", Adresse1 char(50), Adresse2 char(50), Adresse3 char(50), Code_postal char(10), "
                                 "Ville char(50), Pays char(30))"));
        // Each row tests one rule against the search for Lea DUPONT, F, 2012: L1 is the member
        // herself, L2 and L7 match, L3 has another year and L4 another sex. L5 has a quote in the
        // name. L6 ends in a single backslash, which an engine treating it as an escape would join
        // to the closing quote.
        const char* rows[] = {
            "('L1','DUPONT','Lea','F','2012-03-04',null,null,null,'74000','Annecy','FRA')",
            "('L2','DUPONT','Lea','F','2012-05-06',null,null,null,null,'Thones',null)",
            "('L3','DUPONT','Lea','F','2011-05-06',null,null,null,null,'Autre',null)",
            "('L4','DUPONT','Lea','M','2012-05-06',null,null,null,null,'Autre',null)",
            "('L5','O''NEIL','Sean','M','2010-01-01',null,null,null,null,'Cork',null)",
            "('L6','ROCH\\','Ana','F','2010-01-01',null,null,null,null,'Sion',null)",
            "('L7','DUPONT','Lea','F','2012-01-01',null,null,null,null,'Aussi',null)",
        };
        for (const char* row : rows)
            ASSERT_TRUE(engine.Query(wxString("Insert Into Brisalp Values ") + row)) << row;
        competitionBase = std::make_unique<sqlBase>();
        // Reads the structure from the engine, so the table must have been created by now.
        engine.GetBase(competitionBase.get(), wxString(), wxString());
        ASSERT_NE(competitionBase->GetTable("Brisalp"), nullptr);
        // The engine is held by reference and is a local of the test body, while the database
        // belongs to the fixture and lives longer. No search may therefore run after the test body
        // ends.
        lessons->SetCompetitionDatabase([&engine, this]() {
            return myBaseQRX::CompetitionDatabase{&engine, competitionBase.get()};
        });
        // The duplicates table takes its columns from the competition table, so the competition
        // database has to be set first.
        ASSERT_TRUE(lessons->ResetTableDoublons());
        ASSERT_NE(lessons->GetTableDoublons()->GetIndexColumn("Point"), -1);
    }
    // Puts one member in place and runs one search. The members, the duplicates and the recorded
    // statements are cleared each time, so a search never sees the rows of the one before. The
    // member always has code 77.
    void Search(const wxString& nom, const wxString& prenom, const wxString& sexe, const wxString& born,
                const wxString& number = "L1")
    {
        lessons->GetTableEleveBrisalp()->RemoveAllRows();
        const int m = Member(77, number, "", "", sexe, born);
        lessons->GetTableEleveBrisalp()->SetCellByName("nom", m, nom);
        lessons->GetTableEleveBrisalp()->SetCellByName("prenom", m, prenom);
        lessons->GetTableDoublons()->RemoveAllRows();
        server.statements.clear();
        ASSERT_TRUE(lessons->FindDoublons(m));
    }
    // The codes come in the order in which they were written: first Adherent, then Bris_Alp, then
    // the circuit list.
    std::vector<wxString> FoundCodes() const
    {
        std::vector<wxString> codes;
        const sqlTable* found = lessons->GetTableDoublons();
        for (int r = 0; r < found->GetNbRows(); ++r)
            codes.push_back(found->GetCellByName("Code", r));
        return codes;
    }
    void Searches(sqlEngine& engine);

    std::unique_ptr<sqlBase> competitionBase;
};

void WeekDoublonsTest::Searches(sqlEngine& engine)
{
    server.answers["From Adherent a, Eleve b"] = {
        {"501", "L7", "F", "2012/01/01 00:00:00", "1 rue", "", "", "74000", "Annecy", "FRA", "042", "850", "640"}};
    server.answers["From Bris_Alp"] = {{"L8", "DUPONT", "Lea", "F", "", "", "", "", "", "Sion", "", "043", "1000000"}};
    Search("DUPONT", "Lea", "F", "2012-03-04");
    // The third step goes to the competition engine and so is not recorded here.
    ASSERT_EQ(server.statements.size(), 2u);
    // A duplicate must have the same name, first name and sex and another, non-empty membership
    // number. The birth date is compared by year only, so 2012-01-01 matches 2012-03-04.
    EXPECT_EQ(server.statements[0],
              "Select a.* From Adherent a, Eleve b Where a.Code_Eleve = b.Code_Eleve And a.Numero_Adherent != 'L1' "
              "And a.Numero_Adherent Is Not Null And len(ltrim(a.Numero_Adherent)) > 0 And b.Nom_Eleve = 'DUPONT' "
              "And b.Prenom_Eleve = 'Lea' And a.Sexe_Adherent = 'F' And Year(a.Date_Naissance) = 2012");
    EXPECT_EQ(server.statements[1], "Select * From Bris_Alp Where Numero_Open != 'L1' And Nom_Open = 'DUPONT' And "
                                    "Prenom_Open = 'Lea' And Sexe_Open = 'F' And Year(Date_Naissance) = 2012");
    // L7 found in Adherent is not written again from the circuit list; L2
    // (same year) is; L3 (other year) and L4 (other sex) are not.
    EXPECT_EQ(FoundCodes(), (std::vector<wxString>{"L7", "L8", "L2"}));
    const sqlTable* found = lessons->GetTableDoublons();
    // 640 in hundredths, taken before the 850 of the other column.
    EXPECT_EQ(found->GetCellByName("Point", 0, "%.2lf"), "6.40");
    EXPECT_EQ(found->GetCellByName("Code_Eleve_Org", 0), "501");
    EXPECT_EQ(found->GetCellByName("Code_qrx", 0), "042");
    // The statement selects the columns of Adherent alone, which have no name, so the name is
    // taken from the member being searched.
    EXPECT_EQ(found->GetCellByName("Nom", 0), "DUPONT") << "the member's name";
    EXPECT_EQ(found->GetCellByName("Naissance", 0, "%4Y-%2M-%2D"), "2012-01-01");
    EXPECT_TRUE(found->IsCellNullByName("Point", 1)) << "points above 999999 are none";
    // -1 marks a duplicate that has no pupil code of its own; the rows from Bris_Alp and from the
    // circuit list both get it.
    EXPECT_EQ(found->GetCellByName("Code_Eleve_Org", 1), "-1");
    EXPECT_EQ(found->GetCellByName("Ville", 2), "Thones");
    EXPECT_EQ(found->GetCellByName("Code_Eleve_Org", 2), "-1");
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(found->GetCellByName("Code_Eleve_Ref", r), "77");
    std::vector<int> rows;
    EXPECT_EQ(lessons->GetDoublons("77", rows), 3);
    // The code is compared whole: 7 does not match 77.
    EXPECT_EQ(lessons->GetDoublons("7", rows), 0);

    // Without year: no year condition anywhere; L3 is found too.
    server.answers.clear();
    Search("DUPONT", "Lea", "F", "");
    for (const wxString& sql : server.statements)
        EXPECT_FALSE(sql.Contains("Year(")) << sql;
    EXPECT_EQ(FoundCodes(), (std::vector<wxString>{"L2", "L3", "L7"}));

    // A quote is doubled; a final backslash is an ordinary character.
    Search("O'NEIL", "Sean", "M", "2010-01-01", "L0");
    EXPECT_TRUE(server.statements[0].Contains("b.Nom_Eleve = 'O''NEIL'")) << server.statements[0];
    EXPECT_EQ(FoundCodes(), (std::vector<wxString>{"L5"}));
    Search("ROCH\\", "Ana", "F", "2010-01-01", "L0");
    EXPECT_TRUE(server.statements[1].Contains("Nom_Open = 'ROCH\\'")) << server.statements[1];
    EXPECT_EQ(FoundCodes(), (std::vector<wxString>{"L6"}));
    (void)engine;
}

TEST_F(WeekDoublonsTest, SearchOnSQLite)
{
    // Declared before the engine, so the engine ends first and its file is no longer in use when
    // the folder goes.
    TempFolder folder{"rt-week"};
    sqlSQLite engine("Base SQLite-week", false);
    engine.SetMessage(&sink);
    ASSERT_TRUE(engine.Connect(wxString(), folder.File("week.db"), wxString(), wxString(), 0, wxString()));
    Competition(engine, "date");
    // A fatal check inside a helper leaves only the helper. Without this test the searches would
    // go on with a competition database that is not ready.
    if (HasFatalFailure())
        return;
    Searches(engine);
    // No message reached the sink, so neither the searches nor the preparation went through a
    // failing statement.
    EXPECT_EQ(sink.lines.size(), 0u);
}

TEST_F(WeekDoublonsTest, SearchOnMariaDB)
{
    // Comes before the scratch database, which needs the server.
    RT_REQUIRE_MYSQL();
    ScratchDatabase<sqlMySQL> scratch("week", &sink);
    // The engine may be missing, and it is dereferenced on the next line.
    ASSERT_TRUE(scratch.engine);
    Competition(*scratch.engine, "date");
    if (HasFatalFailure())
        return;
    Searches(*scratch.engine);
}

TEST_F(WeekDoublonsTest, NothingIsSearchedWithoutNumberEngineOrTable)
{
    // No duplicates table yet.
    Member(77, "L1", "", "");
    // With a member but no duplicates table there is nowhere to write, so the answer is false.
    EXPECT_FALSE(lessons->FindDoublons(0));
    // Creates the table, because the helper called next empties it before searching.
    Doublons();
    server.statements.clear();
    // The helper also checks that the call answers true: a member without a number is not a
    // failure, there is just nothing to look for.
    Search("DUPONT", "Lea", "F", "2012-03-04", "   ");
    EXPECT_TRUE(server.statements.empty()) << "no circuit number: nothing searched";
    // The web form finds nothing at once.
    wxXmlNode web(wxXML_ELEMENT_NODE, "qrx_Zelk");
    myBaseQRX soap(&web, nullptr, "042");
    soap.SetTableEleveBrisalp(myBaseQRX::NewTableEleveBrisalp(false));
    // A copy, so that each of the two databases holds a table of its own.
    soap.SetTableDoublons(new sqlTable(*lessons->GetTableDoublons(), false, false, false, true));
    soap.GetTableEleveBrisalp()->AddRow();
    // The member row and the duplicates table are both there this time, so the false comes from
    // the web form having no engine.
    EXPECT_FALSE(soap.FindDoublons(0));
}
} // namespace
