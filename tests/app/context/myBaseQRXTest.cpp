// The lessons database over SQL Server without a server: a recording stand-in
// of the SQL Server engine records every statement and answers canned rows
// by position. Temporary tables, school parameters, the period statements
// and the pupil tables.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <wx/xml/xml.h>

#include "myBaseQRX.h"
#include "sqlDate.h"
#include "sqlField.h"
#include "sqlODBC.h"
#include "sqlRecord.h"
#include "sqlTable.h"
#include "testMessageLines.h"
#include "testSupport.h"

#include "testLessonsServer.h"

namespace
{
// Fixture for one lessons database over a recording server. A test lets a method build its SQL,
// then compares the recorded statements, the returned values, or both. The database objects are
// locals of the test bodies, so they end before the profile and the server whose addresses they
// were given.
class LessonsQueriesTest : public ::testing::Test
{
protected:
    void SetUp() override { server.SetMessage(&sink); }
    // Builds a new database object at each call, over the shared server. Construction itself sends
    // statements, so a test compares the last statement, a difference of counts, or clears the
    // list first.
    std::unique_ptr<myBaseQRX> Lessons() { return std::make_unique<myBaseQRX>(&profile, &server, "042"); }
    // Taken before a call and compared afterwards, this count proves that the call sent nothing.
    size_t Sent() const { return server.statements.size(); }

    // Declared before the server, which gets its address in SetUp: members end in reverse order,
    // so the sink outlives the engine that reports to it.
    MessageLines sink;
    LessonsServer server;
    wxXmlNode profile{wxXML_ELEMENT_NODE, "qrx_std"};
};

// ---------------------------------------------------------------- temporary tables

TEST_F(LessonsQueriesTest, TemporaryTableNames)
{
    // The name is what follows INTO or CREATE TABLE, up to a blank or a bracket, and it must begin
    // with #. After INTO the case is kept (#Niveau), while the create form answers capitals (#t
    // gives #T). A # name after FROM alone is not taken, since that statement creates nothing.
    const std::pair<const char*, const char*> cases[] = {
        {"SELECT DISTINCT P.Code_Prestation INTO #Niveau FROM Prestation P", "#Niveau"},
        {"SELECT a INTO #PLANGUE(x) FROM t", "#PLANGUE"},
        {"create table #t (a int)", "#T"},
        {"CREATE TABLE #Liste(a int)", "#LISTE"},
        {"SELECT a FROM #Niveau", ""},
        {"SELECT a INTO Niveau FROM t", ""},
        {"INSERT INTO #Niveau SELECT 1", "#Niveau"},
        {"", ""},
    };
    for (const auto& [statement, name] : cases)
        EXPECT_EQ(CTableTemporaire::ReadName(statement), name) << statement;
}

// The constructor sends the creating statement and the destructor removes the table, so the
// lifetime of the C++ object is that of the server's table. The inner blocks exist to make the
// destructor run at a known point.
TEST_F(LessonsQueriesTest, TemporaryTableLivesWithItsObject)
{
    {
        CTableTemporaire table(&server, "create table #t (a int)");
        EXPECT_EQ(table.GetName(), "#T");
        EXPECT_EQ(table.CountProbe(), 0) << "the count has no canned answer";
        // One statement from the constructor and one from CountProbe.
        ASSERT_EQ(Sent(), 2u);
        // The comparison is on the exact text, including the two blanks after FROM.
        EXPECT_EQ(server.statements[1], "SELECT COUNT(*) FROM  #T");
        // The server is asked, not the object: #T answers true because its creation went through,
        // and #X was never created.
        EXPECT_TRUE(CTableTemporaire::Exists(&server, "#T"));
        EXPECT_EQ(server.statements.back(), "SELECT OBJECT_ID(N'tempdb..#T', N'U')");
        EXPECT_FALSE(CTableTemporaire::Exists(&server, "#X"));
        EXPECT_EQ(server.statements.back(), "SELECT OBJECT_ID(N'tempdb..#X', N'U')");
        EXPECT_FALSE(CTableTemporaire::Exists(&server, ""));
        // Cleared inside the block, so that what is counted after it comes from the destructor
        // alone.
        server.statements.clear();
    }
    // The object's end: one check, one drop.
    ASSERT_EQ(Sent(), 2u);
    EXPECT_EQ(server.statements[0], "SELECT OBJECT_ID(N'tempdb..#T', N'U')");
    EXPECT_EQ(server.statements[1], "DROP TABLE #T");

    server.statements.clear();
    {
        CTableTemporaire table(&server, "SELECT 1 a INTO #Niveau FROM t");
        // An explicit drop empties the name. From then on the object has nothing left to drop,
        // which is why the second call answers false without a statement and the destructor has no
        // table to remove.
        EXPECT_TRUE(table.Drop());
        EXPECT_EQ(table.GetStatement(), "DROP TABLE #Niveau");
        EXPECT_EQ(table.GetName(), "");
        const size_t sent = Sent();
        EXPECT_FALSE(table.Drop()) << "a second drop";
        EXPECT_EQ(Sent(), sent) << "sends nothing";
        // -1 means that there is no table to count, unlike the 0 above for a named table whose
        // count got no answer.
        EXPECT_EQ(table.CountProbe(), -1);
    }
    // A table the server did not make is not dropped; a statement without a
    // name is never dropped by its object.
    server.rejected = {"#Refus"};
    server.statements.clear();
    {
        CTableTemporaire refused(&server, "SELECT 1 a INTO #Refus FROM t");
        EXPECT_FALSE(refused.Drop());
        CTableTemporaire unnamed(&server, "SELECT 1 a FROM t");
        EXPECT_EQ(unnamed.GetName(), "");
    }
    // Both objects have ended by now, so the loop covers the explicit drop as well as the two
    // destructors.
    for (const wxString& sql : server.statements)
        EXPECT_FALSE(sql.StartsWith("DROP")) << sql;
}

// ---------------------------------------------------------------- school parameters

int Day(int year, int month, int day)
{
    // Day numbers are plain integers one apart from day to day, so the expected week starts can be
    // compared without date objects.
    return sqlDate(year, month, day).GetDayNumber();
}

// The start is the latest day, today included, that falls on the default weekday, with Monday as 1
// and Sunday as 7. It lies 0 to 6 days back: from Friday 12 January 2024 (5) with default 6, going
// back 6 days gives Saturday 6 January. A default outside 1 to 7 counts as 7.
TEST_F(LessonsQueriesTest, WeekStartIsTheLatestDefaultDay)
{
    struct Case
    {
        int today, defaultDay, expected;
    } cases[] = {
        {Day(2024, 1, 10), 7, Day(2024, 1, 7)},  // Wednesday: the Sunday three days before
        {Day(2024, 1, 14), 7, Day(2024, 1, 14)}, // Sunday: that Sunday
        {Day(2024, 1, 14), 1, Day(2024, 1, 8)},  // Monday six days before a Sunday
        {Day(2024, 1, 12), 6, Day(2024, 1, 6)},  // Saturday six days before a Friday
        {Day(2024, 1, 12), 5, Day(2024, 1, 12)}, {Day(2024, 1, 12), 9, Day(2024, 1, 7)}, // outside 1-7: Sunday
        {Day(2024, 1, 12), 0, Day(2024, 1, 7)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(myBaseQRX::WeekStartDayNumber(c.today, c.defaultDay), c.expected) << c.today << " " << c.defaultDay;
    // 1 January 1900 was a Monday. This pins the weekday numbering that the cases above rest on.
    EXPECT_EQ(sqlDate(1900, 1, 1).GetDayOfWeek(), 1);
}

TEST_F(LessonsQueriesTest, SchoolParameters)
{
    // The same text is the key of the canned answer and the statement expected on the server, so a
    // change in the wording shows at both places.
    const wxString statement = "Select Code_Ecole, Nom_Ecole, Ville_Ecole, Jour_Defaut From Parametre";
    // The second case has no row at all. The last two have a row whose day cannot be used, 9 and
    // an empty text, and both end as Sunday while the other fields are kept.
    struct Case
    {
        Rows row;
        const char *code, *name, *town;
        int day;
    } cases[] = {
        {{{"042", "Ecole des Neiges", "Valfroide", "6"}}, "042", "Ecole des Neiges", "Valfroide", 6},
        {{}, "", "", "", 7},
        {{{"042", "", "", "9"}}, "042", "", "", 7},
        {{{"042", "E", "V", ""}}, "042", "E", "V", 7},
    };
    auto lessons = Lessons();
    // One object is loaded again for each case, so the case without a row also proves that the
    // school read before it does not linger.
    for (const Case& c : cases)
    {
        server.answers[statement] = c.row;
        sqlDate start;
        lessons->LoadParametreEcole(&start, Day(2024, 1, 12)); // a Friday
        EXPECT_EQ(server.statements.back(), statement);
        EXPECT_EQ(lessons->GetCodeEcole(), c.code);
        EXPECT_EQ(lessons->GetNomEcole(), c.name);
        EXPECT_EQ(lessons->GetVilleEcole(), c.town);
        EXPECT_EQ(lessons->GetDefaultDay(), c.day);
        // With day 6 and Friday 12 January the start is 6 January; with day 7 it is 7 January.
        EXPECT_EQ(start.GetDayNumber(), myBaseQRX::WeekStartDayNumber(Day(2024, 1, 12), c.day));
    }
    // A failing statement: empty texts, Sunday.
    server.rejected = {"From Parametre"};
    // The object still holds school 042 from the last case, so the empty code shows that a failed
    // read clears it. The call also shows that the start date may be left out.
    lessons->LoadParametreEcole();
    EXPECT_EQ(lessons->GetCodeEcole(), "");
    EXPECT_EQ(lessons->GetDefaultDay(), 7);

    // The web form keeps the context's code and starts on the latest Sunday.
    wxXmlNode web(wxXML_ELEMENT_NODE, "qrx_Zelk");
    // There is no engine here, so the code can come only from the constructor's third argument.
    myBaseQRX soap(&web, nullptr, "042");
    sqlDate start;
    soap.LoadParametreEcole(&start, Day(2024, 1, 10));
    EXPECT_EQ(soap.GetCodeEcole(), "042");
    EXPECT_EQ(soap.GetDefaultDay(), 7);
    EXPECT_EQ(start.Format("%4Y-%2M-%2D"), "2024-01-07");
    // Today's date when none is given.
    soap.LoadParametreEcole(&start);
    // The date depends on the day the test runs, so the weekday is what can be checked.
    EXPECT_EQ(start.GetDayOfWeek(), 7);
}

// ---------------------------------------------------------------- period statements

const sqlDate kFirst(2024, 1, 6), kLast(2024, 1, 12);

TEST_F(LessonsQueriesTest, CourseListOfThePeriod)
{
    auto lessons = Lessons();
    // The key is a fragment of the statement, enough to tell it from the others.
    server.answers["SELECT DISTINCT P.Code_Prestation FROM"] = {{"12"}, {"15"}, {"31"}};
    EXPECT_EQ(lessons->GetListePrestation(kFirst, kLast), "12,15,31");
    // A slot belongs to the period when the two overlap: it begins by the end of the last day and
    // ends at or after the start of the first. A slot begun on 5 January and ended on the 6th
    // therefore counts. The literal is wide because of the accented course titles that are
    // excluded.
    EXPECT_EQ(server.statements.back(),
              wxString(L"SELECT DISTINCT P.Code_Prestation FROM Horaire H,Prestation P,Cours C,Type_Cours TC WHERE "
                       L"H.Code_Prestation=P.Code_Prestation AND P.Code_Cours=C.Code_Cours AND "
                       L"C.Code_Type_Cours=TC.Code_Type_Cours AND P.Libelle_Prestation NOT IN (SELECT "
                       L"Code_Periode_Bulletin FROM Periode_Bulletin) AND P.Libelle_Prestation NOT IN ('Heure "
                       L"ajoutée','Heure retirée','Heure ajoutée réajustement','Heure retirée réajustement') AND "
                       L"P.Code_Specialite IS NOT NULL AND TC.Type_LP='N' AND H.Debut<='2024/01/12 23:59' AND "
                       L"H.Fin>='2024/01/06 00:00:00.000' ORDER BY P.Code_Prestation"));
    // No row and a rejected statement both give the empty text, so a caller cannot tell a period
    // without courses from a failure.
    server.answers.clear();
    EXPECT_EQ(lessons->GetListePrestation(kFirst, kLast), "");
    server.rejected = {"Periode_Bulletin"};
    EXPECT_EQ(lessons->GetListePrestation(kFirst, kLast), "");
}

TEST_F(LessonsQueriesTest, SlotStatementFilters)
{
    auto lessons = Lessons();
    myBaseQRX::Filters none;
    // The caller owns the returned table. It comes back non-null although no answer was prepared:
    // null is kept for a failure or for a call that sends nothing.
    std::unique_ptr<sqlTable> slots(lessons->SelectPrestations("12,15", kFirst, kLast, none));
    ASSERT_NE(slots, nullptr);
    const wxString plain = server.statements.back();
    EXPECT_TRUE(plain.StartsWith("WITH Compte_Langue(Code_Horaire,Code_Langue,Nombre) AS(SELECT H1.Code_Horaire,"));
    // The course list and the period are written into the language count as well as into the main
    // select. Both must carry the same bounds, or the languages would be counted over other slots
    // than those listed.
    EXPECT_TRUE(plain.Contains("WHERE P1.Code_Prestation IN(12,15) AND H1.Debut<='2024/01/12 23:59' AND "
                               "H1.Fin>='2024/01/06 00:00:00.000' AND VPE1.Code_Langue IS NOT NULL"));
    EXPECT_TRUE(plain.Contains(" WHERE P.Code_Prestation IN(12,15) AND H.Debut<='2024/01/12 23:59' AND "
                               "H.Fin>='2024/01/06 00:00:00.000' GROUP BY P.Code_Prestation,"));
    // This inner select has the lower bound alone and orders by start, so its time comes from the
    // first slot on or after the first day.
    EXPECT_TRUE(plain.Contains("H5.Code_Prestation=P.Code_Prestation And H5.Debut >='2024/01/06 00:00:00.000' ORDER BY "
                               "H5.Debut),MinuteDebut="));
    EXPECT_TRUE(plain.EndsWith("ORDER BY P.Code_Specialite,MAX(N.Valeur_Niveau_Ens),ListeLangue,P.Code_Rendez_Vous,"
                               "C.Code_Classe_Age,HeureDebut,MinuteDebut,P.Code_Prestation"));

    // Each list on its own, then all of them in their order.
    struct Case
    {
        // A pointer to member lets one loop fill whichever list the case names.
        wxArrayString myBaseQRX::Filters::*list;
        // The level and language conditions also admit courses marked as open to all. Their
        // brackets keep the OR from loosening the conditions around it. The value O'Brien shows
        // that a quote inside a value is doubled.
        const char* condition;
    } cases[] = {
        {&myBaseQRX::Filters::cours, " AND P.Code_Cours IN('A','O''Brien')"},
        {&myBaseQRX::Filters::specialites, " AND P.Code_Specialite IN('A','O''Brien')"},
        {&myBaseQRX::Filters::classesAge, " AND C.Code_Classe_Age IN('A','O''Brien')"},
        {&myBaseQRX::Filters::rendezVous, " AND P.Code_Rendez_Vous IN('A','O''Brien')"},
        {&myBaseQRX::Filters::niveaux, " AND (PNE.Code_Niveau_Ens IN('A','O''Brien') OR P.Tous_Niveaux_Ens='O')"},
        {&myBaseQRX::Filters::langues, " AND (PL.Code_Langue IN('A','O''Brien') OR P.Toutes_Langues='O')"},
    };
    // This is the last text before the filters. Checking head, condition and GROUP BY as one piece
    // proves that the other, empty lists add nothing.
    const wxString head = "H.Fin>='2024/01/06 00:00:00.000'";
    myBaseQRX::Filters all;
    wxString conditions;
    for (const Case& c : cases)
    {
        myBaseQRX::Filters one;
        (one.*c.list).Add("A");
        (one.*c.list).Add("O'Brien");
        (all.*c.list) = (one.*c.list);
        // Joined in the order of the cases, which must therefore stay the order in which the
        // statement writes its filters.
        conditions += c.condition;
        slots.reset(lessons->SelectPrestations("12,15", kFirst, kLast, one));
        EXPECT_TRUE(server.statements.back().Contains(head + c.condition + " GROUP BY")) << c.condition;
    }
    slots.reset(lessons->SelectPrestations("12,15", kFirst, kLast, all));
    EXPECT_TRUE(server.statements.back().Contains(head + conditions + " GROUP BY"));

    // No course: nothing sent. A list that is not integers: nothing sent,
    // an assertion. A rejected statement: none.
    const size_t sent = Sent();
    EXPECT_EQ(lessons->SelectPrestations("", kFirst, kLast, all), nullptr);
    {
        AssertCounter malformed;
        // The list goes into IN(...) without quotes, so it has to be integers parted by commas.
        // This text would close the bracket early and change the condition.
        EXPECT_EQ(lessons->SelectPrestations("12) OR (1=1", kFirst, kLast, all), nullptr);
        EXPECT_EQ(malformed.Count(), 1);
    }
    EXPECT_EQ(Sent(), sent);
    server.rejected = {"WITH Compte_Langue"};
    EXPECT_EQ(lessons->SelectPrestations("12", kFirst, kLast, none), nullptr);
}

TEST_F(LessonsQueriesTest, SlotListOfTheHeldCourses)
{
    auto lessons = Lessons();
    EXPECT_EQ(lessons->GetListeHoraire(), "");
    auto* courses = new sqlTable();
    // The column order matters below: the slots are written by index, and Code_Horaire is column
    // 1.
    courses->AddColumnLong("Code_Prestation");
    courses->AddColumnLong("Code_Horaire");
    for (int slot : {301, 302, 415})
        courses->SetCellInt(1, courses->AddRow(), slot);
    lessons->SetTablePrestation(courses);
    EXPECT_EQ(lessons->GetListeHoraire(), "301,302,415");
}

// The period's courses go into #PRESTATIONCC. The level list, then the language list, each collect
// the matching courses in a table of their own and delete the rest from #PRESTATIONCC. The names
// #Niveau and #Langue are then used again for the joined texts the result shows, which works
// because the first tables of those names are dropped before.
TEST_F(LessonsQueriesTest, CoursesThroughTemporaryTables)
{
    auto lessons = Lessons();
    myBaseQRX::Filters filters;
    filters.niveaux.Add("D1");
    filters.langues.Add("ANG");
    filters.cours.Add("COL");
    // Distinct from the statement filling #PRESTATIONCC, which goes on with MIN(H.Debut) after the
    // first column.
    server.answers["SELECT DISTINCT P.Code_Prestation,P.Code_Rendez_Vous"] = {{"12", "R1"}};
    server.statements.clear(); // the titles read on construction
    std::unique_ptr<sqlTable> courses(lessons->SelectPrestationsTemp(kFirst, kLast, filters));
    ASSERT_NE(courses, nullptr);
    EXPECT_EQ(courses->GetNbRows(), 1);
    // The statements that change the server, in order (the existence checks
    // before the drops left out).
    std::vector<wxString> sent;
    for (const wxString& sql : server.statements)
        if (!sql.StartsWith("SELECT OBJECT_ID"))
            sent.push_back(sql);
    // Each entry is the beginning of a statement. The last five drops run in the reverse order of
    // creation, so #PRESTATIONCC, on which the others were built, goes last. The course filter has
    // no table: it stands in the first statement.
    const char* expected[] = {
        "SELECT DISTINCT P.Code_Prestation,MIN(H.Debut)Date_Debut INTO #PRESTATIONCC FROM",
        "CREATE INDEX iDiesePrestation ON #PRESTATIONCC(Code_Prestation)",
        "SELECT DISTINCT P.Code_Prestation INTO #Niveau FROM Prestation_Niveau_Ens PNE,Prestation P,#PRESTATIONCC TP "
        "WHERE TP.Code_Prestation=P.Code_Prestation AND P.Code_Prestation=PNE.Code_Prestation AND "
        "PNE.Code_Niveau_Ens IN('D1')ORDER BY P.Code_Prestation",
        "INSERT INTO #Niveau SELECT DISTINCT P.Code_Prestation FROM Prestation P,#PRESTATIONCC TP WHERE "
        "TP.Code_Prestation=P.Code_Prestation AND P.Tous_Niveaux_Ens='O' ORDER BY P.Code_Prestation",
        "CREATE INDEX iDieseNiveau ON #Niveau(Code_Prestation)",
        "DELETE FROM #PRESTATIONCC WHERE Code_Prestation NOT IN (SELECT Code_Prestation FROM #Niveau)",
        "DROP TABLE #Niveau",
        "SELECT DISTINCT P.Code_Prestation INTO #Langue FROM Prestation_Langue PL,Prestation P,#PRESTATIONCC TP",
        "INSERT INTO #Langue SELECT DISTINCT P.Code_Prestation FROM Prestation P,#PRESTATIONCC TP WHERE "
        "TP.Code_Prestation=P.Code_Prestation AND P.Toutes_Langues='O' ORDER BY P.Code_Prestation",
        "CREATE INDEX iDieselangue ON #Langue(Code_Prestation)",
        "DELETE FROM #PRESTATIONCC WHERE Code_Prestation NOT IN (SELECT Code_Prestation FROM #Langue)",
        "DROP TABLE #Langue",
        "SELECT PL.Code_Prestation,PL.Code_Langue INTO #PLANGUE FROM",
        "SELECT PL.Code_Prestation,dbo.LIST(PL.Code_Langue)Langue INTO #Langue FROM #PLANGUE PL",
        "CREATE INDEX iDieselangue ON #Langue(Code_Prestation)",
        "SELECT PN.Code_Prestation,PN.Code_Niveau_Ens,N.Valeur_Niveau_Ens INTO #PNIVEAU FROM",
        "CREATE INDEX iDiesePNiveau ON #PNIVEAU(Code_Prestation,Code_Niveau_Ens)",
        "SELECT PN.Code_Prestation,dbo.LIST(PN.Code_Niveau_Ens)Niveau,MAX(Valeur_Niveau_Ens)Valeur INTO #Niveau",
        "CREATE INDEX iDieseNiveau ON #Niveau(Code_Prestation)",
        "SELECT DISTINCT P.Code_Prestation,P.Code_Rendez_Vous,P.Code_Cours,P.Etat_Bloque_Prestation, ",
        "DROP TABLE #Niveau",
        "DROP TABLE #PNIVEAU",
        "DROP TABLE #Langue",
        "DROP TABLE #PLANGUE",
        "DROP TABLE #PRESTATIONCC",
    };
    // Fatal on purpose, since the loop below uses one index for both lists.
    ASSERT_EQ(sent.size(), std::size(expected));
    for (size_t i = 0; i < sent.size(); ++i)
        EXPECT_TRUE(sent[i].StartsWith(expected[i])) << i << ": " << sent[i];
    EXPECT_TRUE(sent[0].Contains(L"TC.Type_LP='N' AND H.Debut<='2024/01/12 23:59' AND "
                                 L"H.Fin>='2024/01/06 00:00:00.000' AND P.Code_Cours IN('COL') GROUP BY "
                                 L"P.Code_Prestation ORDER BY P.Code_Prestation"));
    // No table created by the call is left on the server.
    EXPECT_TRUE(server.live.empty());

    // The result fails: none, and every table is still dropped.
    server.statements.clear();
    server.rejected = {"SELECT DISTINCT P.Code_Prestation,P.Code_Rendez_Vous"};
    // The filters are empty, so the two filtering passes and their drops do not occur, and five
    // drops remain instead of seven.
    EXPECT_EQ(lessons->SelectPrestationsTemp(kFirst, kLast, myBaseQRX::Filters()), nullptr);
    std::vector<wxString> drops;
    for (const wxString& sql : server.statements)
        if (sql.StartsWith("DROP"))
            drops.push_back(sql);
    EXPECT_EQ(drops, (std::vector<wxString>{"DROP TABLE #Niveau", "DROP TABLE #PNIVEAU", "DROP TABLE #Langue",
                                            "DROP TABLE #PLANGUE", "DROP TABLE #PRESTATIONCC"}));
    EXPECT_TRUE(server.live.empty());
}

// ---------------------------------------------------------------- pupils

TEST_F(LessonsQueriesTest, PupilsLandByPosition)
{
    auto lessons = Lessons();
    // Grows until it reaches 600 characters: four digits for the first number and five for each
    // further one with its comma, so 1000 to 1120 give 604.
    wxString longList;
    for (int slot = 1000; longList.length() < 600; ++slot)
        longList += (longList.empty() ? "" : ",") + wxString::Format("%d", slot);
    // Each row has 17 values in the order of the table's columns; a value moved by one place would
    // land in the neighbouring column.
    server.answers["SELECT DISTINCT E.Code_Eleve"] = {
        {"77", "DUPONT", L"Léa", "MlleXYZ AB", "", "D1", "FRA", "ENF", "5", "L000000012", "14", "M7", longList, "", "",
         "", " "},
        {"78", "O'BRIEN", "Sean", "Mr", "", "", "", "", "", "", "", "", "301", "", "", "", " "}};
    std::unique_ptr<sqlTable> pupils(lessons->SelectEleves("301,302"));
    ASSERT_EQ(pupils->GetName(), "Eleve");
    ASSERT_EQ(pupils->GetNbColumns(), 17);
    EXPECT_TRUE(server.statements.back().Contains(
        "WHERE EVP.Etat_Vente_Prestation_Eleve<>'A' AND HE.Code_Horaire IN(301,302) GROUP BY E.Code_Eleve,"));
    ASSERT_EQ(pupils->GetNbRows(), 2);
    EXPECT_EQ(pupils->GetCellIntByName("Code_Eleve", 0), 77);
    EXPECT_EQ(pupils->GetCellByName("Prenom_Eleve", 0), L"Léa");
    EXPECT_EQ(pupils->GetCellByName("Titre", 0), "MlleXYZ") << "cut to 7";
    EXPECT_EQ(pupils->GetCellByName("Numero_Adherent", 0), "L000000012");
    EXPECT_EQ(pupils->GetCellByName("lstCodeHoraire", 0), longList) << "never cut";
    EXPECT_GE(longList.length(), 600u);
    EXPECT_EQ(pupils->GetCellByName("Nom_Eleve", 1), "O'BRIEN");

    // Cut to the length, then the trailing blanks go.
    server.answers["SELECT DISTINCT E.Code_Eleve"] = {{"79", "N", "P", "Mme    XYZ"}};
    // The first 7 characters are Mme and four blanks. Trimming before the cut would leave those
    // blanks in place, so the order of the two steps matters.
    pupils.reset(lessons->SelectEleves("301"));
    EXPECT_EQ(pupils->GetCellByName("Titre", 0), "Mme");

    server.answers[" SELECT distinct A.Numero_Adherent"] = {{"L000000012", "Mlle", "DUPONT", L"Léa", "", "", "", "",
                                                             "1950", "Valfroide", "FRA", "l@d.ch", "D1", "F", "77",
                                                             "850", "14", "620", ""}};
    std::unique_ptr<sqlTable> members(lessons->SelectElevesBrisalp("301,302"));
    ASSERT_EQ(members->GetName(), "EleveBrisalpComplet");
    ASSERT_EQ(members->GetNbColumns(), 19);
    EXPECT_TRUE(server.statements.back().EndsWith(
        "WHERE EVP.Etat_Vente_Prestation_Eleve<>'A' AND Code_Horaire IN (301,302)  ORDER BY Nom_Eleve,Prenom_Eleve"));
    ASSERT_EQ(members->GetNbRows(), 1);
    EXPECT_EQ(members->GetCellByName("code postal", 0), "1950");
    EXPECT_EQ(members->GetCellIntByName("Code_eleve", 0), 77);
    EXPECT_EQ(members->GetCellIntByName("Point_open_Rusk", 0), 620);
    EXPECT_EQ(members->GetCellByName("Point_open_Salk", 0), "");

    // A rejected statement: the table with no row. No slot, or a malformed
    // list: nothing sent.
    server.rejected = {"SELECT DISTINCT E.Code_Eleve"};
    // Unlike the course selects, a failed pupil select answers an empty table and not null, so the
    // caller can read its rows at once.
    pupils.reset(lessons->SelectEleves("301"));
    EXPECT_EQ(pupils->GetNbRows(), 0);
    // Taken after the rejected statement, so that one is not part of the comparison.
    const size_t sent = Sent();
    pupils.reset(lessons->SelectEleves(""));
    {
        AssertCounter malformed;
        // The slot list follows the same rule as the course list: integers and commas, or an
        // assertion and no statement.
        members.reset(lessons->SelectElevesBrisalp("301)--"));
        EXPECT_EQ(malformed.Count(), 1);
    }
    EXPECT_EQ(Sent(), sent);
}

// Without an engine the pupil methods still answer tables with their full columns, while the
// course methods answer an empty text or null. A caller must check the latter before use.
TEST_F(LessonsQueriesTest, PupilTablesWithoutEngine)
{
    wxXmlNode web(wxXML_ELEMENT_NODE, "qrx_Zelk");
    myBaseQRX soap(&web, nullptr, "042");
    std::unique_ptr<sqlTable> pupils(soap.SelectEleves("301"));
    std::unique_ptr<sqlTable> members(soap.SelectElevesBrisalp("301"));
    EXPECT_EQ(pupils->GetNbColumns(), 17);
    EXPECT_EQ(members->GetNbColumns(), 19);
    EXPECT_EQ(pupils->GetNbRows(), 0);
    // In this form the pupil codes are text columns, so code that serves both forms cannot count
    // on an integer column.
    EXPECT_TRUE(pupils->GetColumnByName("Code_Eleve")->IsString());
    EXPECT_TRUE(members->GetColumnByName("Code_eleve")->IsString());
    EXPECT_EQ(soap.GetListePrestation(kFirst, kLast), "");
    EXPECT_EQ(soap.SelectPrestations("1", kFirst, kLast, myBaseQRX::Filters()), nullptr);
    EXPECT_EQ(soap.SelectPrestationsTemp(kFirst, kLast, myBaseQRX::Filters()), nullptr);
}
} // namespace
