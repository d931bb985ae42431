// Registrations written in bulk, on SQLite and the test MariaDB: the paste
// special (new "EXT" codes, a code pasted twice, trimmed codes, columns not
// pasted kept, runs only where pasted, addresses only when given, targets
// that name no column), the competitor text file (its form, the code, sex,
// name and year rules, separators, faulty lines each reported, re-import in
// place, circuit members, runs only where given, a backup's teams, the
// export's cleaning and character set, a failing write) and the criterion
// column to run 1 (a table of criteria, the rank order, no duplicate).
#include <fstream>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "advCharset.h"
#include "myBase.h"
#include "myBaseTestSupport.h"
#include "myConcurrentImport.h"
#include "sqlChrono.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace
{
namespace cc = myConcurrentChecks;
namespace ci = myConcurrentImport;

// Fixed serial number for the codes given to lines without one, so that the tests can look for
// "EXT4321" followed by anything.
long ImportSerial()
{
    return 4321;
}

// Fixed time for the offset added to team codes; the backup test derives the expected codes from
// this same value.
int64_t FixedClock()
{
    return 1'700'000'123'456;
}

// The literals are UTF-8, while wxString built directly from a char pointer converts with the
// current locale; accented and Cyrillic texts have to go through here.
wxString U(const char* text)
{
    return wxString::FromUTF8(text);
}

// Fixture for the paste, the text file and the criterion column. Event 5, with two runs, receives
// the data; event 7 holds the teams that are saved and brought into event 5. KVB1 is filled in
// many columns, with a run and an address, so that a write touching more than it was given shows
// up in the checks.
class ConcurrentImportTest : public CompetitionTest
{
protected:
    std::initializer_list<wxString> FirstStatements() const override
    {
        // Static for the sake of the returned list, which refers to this array and does not copy
        // it. KVB777 exists in Coureur so that the bare number 777 can be recognised as a licence,
        // and member 55 exists in Brisalp so that an import has one member to update and another
        // to create.
        static const std::initializer_list<wxString> statements = {
            "Insert Into Evenement (Code, Code_activite) Values (5, 'ALP'), (7, 'ALP')",
            "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Date_epreuve, "
            "Nombre_de_manche) Values (5, 1, 'ALP', 'KVB', '2026-12-15', 2), (7, 1, 'ALP', 'KVB', '2026-12-15', 1)",
            "Insert Into Resultat (Code_evenement, Code_coureur, Nom, Prenom, Sexe, An, Dossard, Point, Comite, "
            "Etat_inscription, Modif_manuel, Medaille, Critere) Values "
            "(5, 'KVB1', 'UN', 'Anne', 'F', 1990, 7, 12.5, 'MB', '3', 'X', 'OR', '2'), "
            "(5, 'KVB2', 'DEUX', 'Paul', 'M', 1991, 8, 20, 'MB', '0', Null, Null, '1')",
            "Insert Into Resultat_Manche (Code_evenement, Code_manche, Code_coureur, Tps_chrono) Values "
            "(5, 1, 'KVB1', 61000)",
            "Insert Into Resultat_Adresse (Code_evenement, Code_coureur, Ville) Values (5, 'KVB1', 'Grenoble')",
            "Insert Into Coureur (Code_coureur, Nom) Values ('KVB777', 'LICENCIE')",
            "Insert Into Brisalp (Code, Nom) Values ('55', 'ANCIEN')",
            "Insert Into Resultat (Code_evenement, Code_coureur, Nom) Values (7, 'EQU3', 'EQUIPE3'), "
            "(7, 'EQU4', 'EQUIPE4'), (7, 'KVB9', 'NEUF')",
            "Insert Into Resultat_Equipe (Code_evenement, Code_coureur, Numero, Nom) Values (7, 'EQU3', 1, 'A'), "
            "(7, 'EQU4', 1, 'B')"};
        return statements;
    }
    void SetUp() override
    {
        CompetitionTest::SetUp();
        // A failure or a skip in the base SetUp only leaves that function, so it has to be tested
        // here before the base is used.
        if (HasFatalFailure() || IsSkipped())
            return;
        // The hooks are held by members and not by locals, so that they stay in place during the
        // test body and end with the fixture.
        serial = std::make_unique<cc::SerialHook::Scope>(&ImportSerial);
        clock = std::make_unique<ci::ClockHook::Scope>(&FixedClock);
        // The season 2027 is what two-digit years in the files are completed against.
        LoadRegistrations(*base, 5, "2027");
        // The page only borrows the base and the sink, both of which belong to the fixture.
        page.base = base.get();
        page.sink = &sink;
    }
    // Gives -1 when there is no value. The tests use this to check for a time that was emptied, so
    // -1 does not by itself prove that the row is there.
    int Count(const wxString& sql) { return db->engine->SelectInt(sql, -1); }
    wxString Text(const wxString& sql) { return db->engine->SelectString(sql, "<none>"); }
    // A paste table whose columns are named by the targets.
    static std::unique_ptr<sqlTable> Paste(const std::vector<wxString>& targets,
                                           const std::vector<std::vector<wxString>>& rows)
    {
        auto made = std::make_unique<sqlTable>();
        sqlTable& paste = *made;
        for (const wxString& target : targets)
            paste.AddColumnChar(target, 12);
        // One record serves for all the rows, hence the reset to null at the start of each:
        // without it a cell left empty would keep the text of the row before.
        sqlRecord* record = paste.GetRecord();
        for (const auto& row : rows)
        {
            record->SetNull(-1, true);
            // An empty text is left null in the paste table, which is how the tests express a
            // blank cell.
            for (size_t i = 0; i < row.size(); ++i)
                if (!row[i].empty())
                    record->Set(static_cast<int>(i), row[i]);
            paste.AddRow(record);
        }
        return made;
    }
    // Written in binary so that the mixed line ends and the bytes outside ASCII reach the import
    // unchanged. The temporary stream closes at the end of its statement, so the file is complete
    // when its path is returned.
    wxString File(const std::string& name, const std::string& bytes)
    {
        const std::string path = folder.path.utf8_string() + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return wxString::FromUTF8(path);
    }
    static std::string Read(const wxString& path)
    {
        std::ifstream in(path.utf8_string(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The texts shown so far, in order; tests that need only the latest import clear the prompt's
    // entries first.
    std::vector<wxString> Boxes()
    {
        std::vector<wxString> texts;
        for (const auto& entry : prompt.entries)
            texts.push_back(entry.text);
        return texts;
    }

    cc::Page page;
    std::unique_ptr<cc::SerialHook::Scope> serial;
    std::unique_ptr<ci::ClockHook::Scope> clock;
};
} // namespace

// ---------------------------------------------------------------- paste special

TEST_P(ConcurrentImportTest, PasteCreatesUpdatesAndKeepsWhatIsNotPasted)
{
    // Two lines without code, a code pasted twice with blanks around it.
    const auto paste = Paste({"Resultat.Code_coureur", "Resultat.Nom", "Resultat_Manche.Tps_chrono_1",
                                  "Resultat_Adresse.Email", "_ignored_"},
                                 {{"", "NEUF", "", "", "x"},
                                  {"", "AUTRE", "", "", "y"},
                                  {" KVB12 ", "PREMIER", "1:02.50", "a@b.fr", ""},
                                  {" KVB12 ", "SECOND", "", "", ""}});
    // Counts pasted lines, not registrations: four lines make three registrations, as both KVB12
    // lines go to the same one.
    const ci::Report report = ci::PasteRows(page, *paste);
    EXPECT_EQ(report.written, 4);
    EXPECT_EQ(Count("Select Count(*) From Resultat Where Code_evenement = 5 And Code_coureur Like 'EXT4321%'"), 2);
    // The serial is the same for both lines, so the rest of the code has to tell them apart.
    EXPECT_EQ(Count("Select Count(Distinct Code_coureur) From Resultat Where Code_evenement = 5 And Nom In ('NEUF', "
                    "'AUTRE')"),
              2);
    // Lines are applied in order, and the later one wins for a column filled in both.
    EXPECT_EQ(Text("Select Nom From Resultat Where Code_coureur = 'KVB12'"), "SECOND");
    // The second KVB12 line pasted an empty run-1 time: that run was pasted,
    // so its time is emptied.
    EXPECT_EQ(Count("Select Tps_chrono From Resultat_Manche Where Code_coureur = 'KVB12' And Code_manche = 1"), -1);
    EXPECT_EQ(Text("Select Email From Resultat_Adresse Where Code_coureur = 'KVB12'"), "a@b.fr");
    EXPECT_EQ(Count("Select Count(*) From Resultat Where Code_coureur Like '% %'"), 0);
    // An address only when given: the "EXT" lines have none, the empty
    // e-mail of the second KVB12 line wrote nothing.
    EXPECT_EQ(Count("Select Count(*) From Resultat_Adresse Where Code_coureur Like 'EXT%'"), 0);
    // Unlike the address, the run is written for each line because its column was pasted, even
    // with nothing in it: one row for each of the two "EXT" lines.
    EXPECT_EQ(Count("Select Count(*) From Resultat_Manche Where Code_coureur Like 'EXT%'"), 2);
}

// A paste over an existing registration. KVB1 gets two names and a time for run 2; the bib, state,
// points, run 1 and address are not among the targets and must keep their seeded values.
TEST_P(ConcurrentImportTest, PasteWritesOnlyThePastedColumnsAndRuns)
{
    const auto paste =
        Paste({"Resultat.Code_coureur", "Resultat.Nom", "Resultat.Prenom", "Resultat_Manche.Tps_chrono_2"},
              {{"KVB1", "UNE", "Annie", "1:05.10"}});
    ci::PasteRows(page, *paste);
    EXPECT_EQ(Text("Select Nom From Resultat Where Code_evenement = 5 And Code_coureur = 'KVB1'"), "UNE");
    EXPECT_EQ(Count("Select Dossard From Resultat Where Code_evenement = 5 And Code_coureur = 'KVB1'"), 7);
    EXPECT_EQ(Text("Select Etat_inscription From Resultat Where Code_coureur = 'KVB1'"), "3");
    EXPECT_DOUBLE_EQ(db->engine->SelectDouble("Select Point From Resultat Where Code_coureur = 'KVB1'"), 12.5);
    EXPECT_EQ(Count("Select Tps_chrono From Resultat_Manche Where Code_coureur = 'KVB1' And Code_manche = 1"), 61000);
    // 1:05.10 is 65 seconds and 10 hundredths, stored as 65100 milliseconds. The run had no row
    // before, so this one is created.
    EXPECT_EQ(Count("Select Tps_chrono From Resultat_Manche Where Code_coureur = 'KVB1' And Code_manche = 2"), 65100);
    EXPECT_EQ(Text("Select Ville From Resultat_Adresse Where Code_coureur = 'KVB1'"), "Grenoble");
}

// Four of the targets lead to no column: an unknown column, run 0, a run that is no number and an
// unknown table. They are passed over and the line is still written with the targets that remain.
TEST_P(ConcurrentImportTest, PasteSkipsTargetsThatNameNoColumnAndKeepsOddValues)
{
    // Has to exist before the paste in order to count the asserts it raises; two are expected for
    // the four odd targets.
    AssertCounter asserts;
    const auto paste = Paste({"Resultat.Code_coureur", "Resultat.Absent", "Resultat_Manche.Tps_chrono_0",
                                  "Resultat_Manche.Tps_chrono_x", "Resultat.Club", "Inconnu.Nom"},
                                 {{"KVB30", "a", "1:00.00", "1:00.00", "L'Alpe \\ Ski; Club", "b"}});
    EXPECT_EQ(ci::PasteRows(page, *paste).written, 1);
    EXPECT_EQ(asserts.Count(), 2);
    // Quote, backslash and semicolon have to come back from the database exactly as pasted, on
    // each engine.
    EXPECT_EQ(Text("Select Club From Resultat Where Code_coureur = 'KVB30'"), "L'Alpe \\ Ski; Club");
    // Both run targets were unusable, so no run row may appear.
    EXPECT_EQ(Count("Select Count(*) From Resultat_Manche Where Code_coureur = 'KVB30'"), 0);
    // The window's current registration is given back.
    EXPECT_TRUE(base->GetTable("Resultat")->GetRecord()->IsNullByName("Code_coureur"));
}

// The right is judged line by line: a login of committee AP may not touch KVB1 of committee MB,
// yet the AP line after it is written. The refused line must leave no part of itself behind.
TEST_P(ConcurrentImportTest, PasteRefusedByTheRightsWritesNothingForThatLine)
{
    page.database = cc::Database::WebKVB;
    page.local = false;
    page.login.group = "CR";
    page.login.access = "AP";
    const auto paste = Paste({"Resultat.Code_coureur", "Resultat.Comite", "Resultat.Nom"},
                                 {{"KVB1", "MB", "REFUSE"}, {"KVB40", "AP", "ACCEPTE"}});
    const ci::Report report = ci::PasteRows(page, *paste);
    EXPECT_EQ(report.refused, 1);
    EXPECT_EQ(Text("Select Nom From Resultat Where Code_coureur = 'KVB1'"), "UN");
    EXPECT_EQ(Text("Select Nom From Resultat Where Code_coureur = 'KVB40'"), "ACCEPTE");
}

// Checks the order of the target list, where the run targets depend on the number of runs. The 7 +
// 1 + 13 + 1 entries before them put run 1 at index 22; with four targets a run, run 2 starts at
// 26 and its third target, the penalty, is at 28.
TEST(ConcurrentImportTargets, RunsBetweenRegistrationAndAddress)
{
    const std::vector<ci::Target> targets = ci::PasteTargets(2);
    ASSERT_EQ(targets.size(), 7u + 1 + 13 + 1 + 2 * 4 + 7 + 1 + 1);
    EXPECT_EQ(targets[22].name, "Resultat_Manche.Tps_chrono_1");
    EXPECT_EQ(targets[22].label, "Tps Manche 1");
    EXPECT_EQ(targets[28].label, U("Pénalité Manche 2"));
    EXPECT_EQ(targets.back().name, "_ignored_");
    // Without runs the list loses the 2 x 4 run targets and nothing else.
    EXPECT_EQ(ci::PasteTargets(0).size(), targets.size() - 8);
}

// ---------------------------------------------------------------- the text file: rules

TEST(ConcurrentImportRules, CodesYearsAndSplitting)
{
    // The two possible answers of the licence lookup that ImportCode receives as a function; only
    // the codes made of digits alone show a difference in the cases below.
    const auto none = [](const wxString&) { return false; };
    const auto all = [](const wxString&) { return true; };
    struct Case
    {
        const char* field;
        const char* entity;
        bool licensed;
        const char* code;
    };
    // Digits alone take a prefix from the entity, the licence lookup and the length: 12345 gives
    // KVB12345 or TIC12345, eight digits give LCN. "F" or "E" with a number loses its leading
    // zeros and whatever follows the digits, so F0123 gives KVB%123 and F12AB gives KVB%12. F0 has
    // no number left and stays as it is, like codes with another letter.
    const Case cases[] = {
        {"12345", "KVB", false, "TIC12345"}, {"12345", "KVB", true, "KVB12345"},
        {"12345678", "KVB", false, "LCN12345678"}, {"12345", "FIS", false, "FIS12345"},
        {"F0123", "KVB", false, "KVB%123"}, {"F007", "KVB", false, "KVB%7"},
        {"F12AB", "KVB", false, "KVB%12"}, {"X12", "KVB", false, "X12"},
        {"KVB12", "KVB", false, "KVB12"}, {"F0", "KVB", false, "F0"},
        {" E5 ", "KVB", false, "ETR%5"}, {"", "KVB", false, ""},
    };
    // The two lambdas have different types; naming std::function for one of them gives the
    // conditional a common type.
    for (const Case& c : cases)
        EXPECT_EQ(ci::ImportCode(c.field, c.entity, c.licensed ? std::function<bool(const wxString&)>(all) : none),
                  c.code)
            << c.field;
    // Two digits are completed to a year not after the season: with 2027, 85 becomes 1985 and 05
    // becomes 2005. Four digits and an empty field pass unchanged.
    EXPECT_EQ(ci::ImportYear("85", "2027"), "1985");
    EXPECT_EQ(ci::ImportYear("05", "2027"), "2005");
    EXPECT_EQ(ci::ImportYear("", "2027"), "");
    EXPECT_EQ(ci::ImportYear("1999", "2027"), "1999");

    // Fields are trimmed and an empty one in the middle is kept, but the separator at the end of
    // the line opens no further field: four bars give four fields here.
    EXPECT_EQ(ci::SplitLine(" a | b ||c|", '|'), (std::vector<wxString>{"a", "b", "", "c"}));
    EXPECT_EQ(ci::FindSeparator("1;M;N;P;85"), wxUniChar(';'));
    EXPECT_EQ(ci::FindSeparator("1\tM\tN\tP\t85"), wxUniChar('\t'));
    // The last bar closes the fourth field, so the line is one field short of the five in the
    // accepted lines and no separator is found.
    EXPECT_EQ(ci::FindSeparator("1|M|N|P|"), wxUniChar(0));
    EXPECT_EQ(ci::SplitLine(ci::HeaderLine(2), '|').size(), 25u + 4 * 2);
}

// ---------------------------------------------------------------- the text file: import

TEST_P(ConcurrentImportTest, ImportAppliesTheLineRulesAndReportsEachFault)
{
    const wxString path = File("in.txt", "# comment\r\n"
                                         "12345|1|NOM|PRENOM|85\r\n"
                                         "777|2|LIC|Lea||\r\n"
                                         "X12|M|IKS|Douze|2001|\r\n"
                                         "A|B|C|D\r\n"
                                         "Z1|X|NOM|P|90\r\n"
                                         "Z2|F|||90\r\n"
                                         "|F|SANS|Code|90\r\n"
                                         "F007|3|SEPT|Sept|07\r\n");
    ci::Report report;
    ASSERT_TRUE(ci::ImportConcurrents(page, path, &report));
    EXPECT_EQ(report.written, 5);
    EXPECT_EQ(report.refused, 3);
    // Sex 1 is read as M and, two checks below, 2 as F. The code is TIC12345 because Coureur has
    // no such licence, while 777 is found there and becomes KVB777.
    EXPECT_EQ(Text("Select Sexe From Resultat Where Code_coureur = 'TIC12345'"), "M");
    EXPECT_EQ(Count("Select An From Resultat Where Code_coureur = 'TIC12345'"), 1985);
    EXPECT_EQ(Text("Select Sexe From Resultat Where Code_coureur = 'KVB777'"), "F");
    EXPECT_EQ(Count("Select Count(*) From Resultat Where Code_coureur = 'KVB777' And An Is Null"), 1);
    EXPECT_EQ(Count("Select Count(*) From Resultat Where Code_coureur = 'X12'"), 1);
    // The comparison is an equality, so the percent sign is part of the stored code and not a
    // wildcard.
    EXPECT_EQ(Count("Select An From Resultat Where Code_coureur = 'KVB%7'"), 2007);
    EXPECT_EQ(Count("Select Count(*) From Resultat Where Code_coureur Like 'EXT4321%' And Nom = 'SANS'"), 1);
    const std::vector<wxString> boxes = Boxes();
    // Each fault has its own box, in file order, and the closing box comes last even after faults.
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0], "Ligne 5 du fichier " + path + U(" n'est pas valide !"));
    EXPECT_EQ(boxes[1], "Ligne 6 du fichier " + path + U(" : Sexe X non valide !"));
    EXPECT_EQ(boxes[2], "Ligne 7 du fichier " + path + U(" : Nom - Prénom vide !"));
    EXPECT_EQ(boxes[3], U("Importation Terminée ..."));
    EXPECT_EQ(prompt.entries[0].caption, "Information Importation des concurrents");

    // A second import of a line without code gives it another code.
    ci::ImportConcurrents(page, File("again.txt", "|F|SANS|Code|90\r\n"));
    EXPECT_EQ(Count("Select Count(Distinct Code_coureur) From Resultat Where Nom = 'SANS'"), 2);
}

TEST_P(ConcurrentImportTest, ImportFindsTheSeparatorOnTheFirstDataLine)
{
    ci::Report report;
    const wxString semi = File("semi.txt", "\r\nX1;M;UN;Un;80\nX2|M|DEUX|Deux|80\rX3;F;TROIS;Trois;81;;;;;;;;12");
    ci::ImportConcurrents(page, semi, &report);
    EXPECT_EQ(report.written, 2);
    EXPECT_EQ(Boxes().front(), "Ligne 3 du fichier " + semi + U(" n'est pas valide !"));
    EXPECT_EQ(Count("Select Dossard From Resultat Where Code_coureur = 'X3'"), 12);
    prompt.entries.clear();
    ci::ImportConcurrents(page, File("tab.txt", "X4\tM\tQUATRE\tQuatre\t80\r\n"), &report);
    EXPECT_EQ(Count("Select Count(*) From Resultat Where Code_coureur = 'X4'"), 1);

    // A first line that is no competitor line: the invalid-file box, then
    // the end; a file of comments only writes nothing.
    prompt.entries.clear();
    // The first data line decides for the whole file: X5 would be a valid line, but the import
    // stops before it.
    const wxString bad = File("bad.txt", "Code|Nom\r\nX5|M|CINQ|Cinq|80\r\n");
    ci::ImportConcurrents(page, bad);
    EXPECT_EQ(Boxes(), (std::vector<wxString>{"Le fichier " + bad +
                                                   U(" n'est pas un fichier d'Inscription des concurrents valide !"),
                                               U("Importation Terminée ...")}));
    EXPECT_EQ(Count("Select Count(*) From Resultat Where Code_coureur = 'X5'"), 0);
    prompt.entries.clear();
    // Cleared so that the zero checked below is not confused with a count from an earlier import.
    report = {};
    ci::ImportConcurrents(page, File("comments.txt", "# a\r\n#b\r\n"), &report);
    EXPECT_EQ(report.written, 0);
    EXPECT_EQ(Boxes(), (std::vector<wxString>{U("Importation Terminée ...")}));
    // A missing file.
    prompt.entries.clear();
    const wxString missing = folder.path + "/absent.txt";
    // A file that cannot be opened is the one case here that returns false, and it shows no
    // closing box.
    EXPECT_FALSE(ci::ImportConcurrents(page, missing));
    EXPECT_EQ(Boxes(), (std::vector<wxString>{"Ouverture impossible du fichier " + missing}));
}

TEST_P(ConcurrentImportTest, ImportWritesRunsAddressesAndMembersWhereGiven)
{
    // Positions 23 and 24 give run 1; run 2 is absent.
    const wxString path = File("runs.txt", "R1|M|RUN|Un|80|1 rue|||Lyon|||r@x.fr|21|FRA|MB|CLUB|G|E|10|C|U16|D|"
                                           "1:00.50|5|\r\n"
                                           "QRX55|F|MEMBRE|Cinq|2010|\r\n"
                                           "QRX56|F|NOUVEAU|Six|2011|2 rue||38000|Grenoble|France|\r\n"
                                           "B1|M|\x81\x8D|L'O\\;|80\r\n");
    ci::Report report;
    ci::ImportConcurrents(page, path, &report);
    EXPECT_EQ(report.written, 4);
    // One minute and half a second: 60500 milliseconds.
    EXPECT_EQ(Count("Select Tps_chrono From Resultat_Manche Where Code_coureur = 'R1' And Code_manche = 1"), 60500);
    EXPECT_EQ(Text("Select Penalite From Resultat_Manche Where Code_coureur = 'R1'"), "5");
    EXPECT_EQ(Count("Select Count(*) From Resultat_Manche Where Code_coureur = 'R1' And Code_manche = 2"), 0);
    EXPECT_EQ(Text("Select Ville From Resultat_Adresse Where Code_coureur = 'R1'"), "Lyon");
    EXPECT_EQ(Count("Select Dossard From Resultat Where Code_coureur = 'R1'"), 21);
    EXPECT_EQ(Text("Select Distance From Resultat Where Code_coureur = 'R1'"), "D");
    // A "QRX" code also goes to the member table, without its prefix: 55 was there as ANCIEN and
    // is updated, 56 is created with the address of its line.
    EXPECT_EQ(Text("Select Nom From Brisalp Where Code = '55'"), "MEMBRE");
    EXPECT_EQ(Text("Select Pays From Brisalp Where Code = '56'"), "France");
    // The line stops after the year, so no address row may be made.
    EXPECT_EQ(Count("Select Count(*) From Resultat_Adresse Where Code_coureur = 'QRX55'"), 0);
    EXPECT_EQ(Text("Select Prenom From Resultat Where Code_coureur = 'B1'"), "L'O\\;");
}

TEST_P(ConcurrentImportTest, ImportWritesEachLineWithItsOwnColumns)
{
    // Lines of different lengths give each table other columns from line to
    // line; a text longer than its column is cut, an empty point is null.
    const auto line = [](std::vector<std::string> fields) {
        std::string out;
        for (const std::string& field : fields)
            out += field + "|";
        return out + "\r\n";
    };
    const std::vector<std::string> address(7);
    std::vector<std::string> first = {"C1", "M", "UN", "Un", "1980"};
    first.insert(first.end(), address.begin(), address.end());
    // Copied at this point, while it holds only the code, the identity and the empty address: the
    // fields added to the first line below must not get into the third.
    std::vector<std::string> third = first;
    // Twenty-seven fields in all: the line breaks off after the time of run 2. The second line
    // ends at the committee with 15 fields, and the third after the four fields of run 1 with 26.
    for (const char* field : {"21", "FRA", "ABCDEFGH", "CLUB", "G", "E", "12.5", "C", "U16", "D", "1:00.50", "5", "",
                              "", "1:01.00"})
        first.emplace_back(field);
    std::vector<std::string> second = {"C2", "F", "DEUX", "Deux", "1981"};
    second.insert(second.end(), address.begin(), address.end());
    for (const char* field : {"7", "FRA", "LONGCOMITE"})
        second.emplace_back(field);
    for (const char* field : {"22", "FRA", "XY", "CLUB", "G", "E", "", "C", "U16", "D", "1:02.00", "", "", ""})
        third.emplace_back(field);
    ci::Report report;
    ci::ImportConcurrents(page, File("lengths.txt", line(first) + line(second) + line(third)), &report);
    EXPECT_EQ(report.written, 3);
    // The file gives C1 twice and the third line wins. Its point field is present but empty, so
    // the 12.5 from the first line becomes null.
    EXPECT_EQ(Count("Select Count(*) From Resultat Where Code_coureur = 'C1' And Comite = 'XY' And Dossard = 22 "
                    "And Point Is Null And Club = 'CLUB'"),
              1);
    // The committee is cut to its first five characters. Club is null because the line ends before
    // it, and it must not take over CLUB from the line written just before.
    EXPECT_EQ(Count("Select Count(*) From Resultat Where Code_coureur = 'C2' And Comite = 'LONGC' And Dossard = 7 "
                    "And Point Is Null And Club Is Null And An = 1981"),
              1);
    EXPECT_EQ(Count("Select Tps_chrono From Resultat_Manche Where Code_coureur = 'C1' And Code_manche = 1"), 62000);
    // The third line has an empty penalty, which removes the 5 given by the first.
    EXPECT_EQ(Count("Select Count(*) From Resultat_Manche Where Code_coureur = 'C1' And Code_manche = 1 And "
                    "Penalite Is Null"),
              1);
    // The third line says nothing about run 2, so the time from the first line, 1:01.00, stays.
    EXPECT_EQ(Count("Select Tps_chrono From Resultat_Manche Where Code_coureur = 'C1' And Code_manche = 2"), 61000);
    EXPECT_EQ(Count("Select Count(*) From Resultat_Manche Where Code_coureur = 'C2'"), 0);
    // Seven empty address fields count as no address.
    EXPECT_EQ(Count("Select Count(*) From Resultat_Adresse Where Code_coureur In ('C1', 'C2')"), 0);

    // The first line again updates C1 in place: cut text, point back.
    ci::ImportConcurrents(page, File("first.txt", line(first)), &report);
    EXPECT_EQ(Count("Select Count(*) From Resultat Where Code_coureur = 'C1' And Comite = 'ABCDE' And Point = 12.5"),
              1);
    EXPECT_EQ(Count("Select Tps_chrono From Resultat_Manche Where Code_coureur = 'C1' And Code_manche = 1"), 60500);
    EXPECT_EQ(Text("Select Penalite From Resultat_Manche Where Code_coureur = 'C1' And Code_manche = 1"), "5");
    // The two seeded registrations with C1 and C2: importing C1 three times made one row.
    EXPECT_EQ(Count("Select Count(*) From Resultat Where Code_evenement = 5"), 4);
}

TEST_P(ConcurrentImportTest, ExportThenImportUpdatesInPlace)
{
    // The export takes its lines from the loaded base, so the event has to be loaded first.
    base->LoadEvenementData(5, 1, 1);
    const wxString path = folder.path + "/out.txt";
    ASSERT_TRUE(ci::ExportConcurrents(*base, path, &sink));
    const std::string bytes = Read(path);
    const wxString text = advCharset::FromCP1252(bytes);
    // Zero as the third argument turns off wxSplit's escape character, which would otherwise be
    // the backslash and could join two lines.
    wxArrayString lines = wxSplit(text, '\n', 0);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_TRUE(lines[0].StartsWith("# Code Coureur|"));
    // The file ends with a line end, so the last piece is empty and is left out of the checks.
    for (size_t i = 0; i + 1 < lines.size(); ++i)
    {
        EXPECT_TRUE(lines[i].EndsWith("|\r")) << i;
        // A bar follows each field, so there are as many bars as fields: 25 and four for each of
        // the two runs, 33 in all. The header has the same number.
        EXPECT_EQ(lines[i].Freq('|'), 25 + 4 * 2) << i;
    }
    EXPECT_NE(text.Find("KVB1|F|UN|Anne|1990||||Grenoble||||7||MB|"), wxNOT_FOUND) << text;

    ci::Report report;
    ci::ImportConcurrents(page, path, &report);
    // Both codes are already in the event, so two lines are written and the number of
    // registrations stays at two. The state, the manual marker and the medal must come through the
    // round trip as they were.
    EXPECT_EQ(report.written, 2);
    EXPECT_EQ(Count("Select Count(*) From Resultat Where Code_evenement = 5"), 2);
    EXPECT_EQ(Text("Select Etat_inscription From Resultat Where Code_coureur = 'KVB1'"), "3");
    EXPECT_EQ(Text("Select Modif_manuel From Resultat Where Code_coureur = 'KVB1'"), "X");
    EXPECT_EQ(Text("Select Medaille From Resultat Where Code_coureur = 'KVB1'"), "OR");
    EXPECT_EQ(Count("Select Tps_chrono From Resultat_Manche Where Code_coureur = 'KVB1' And Code_manche = 1"), 61000);
    EXPECT_EQ(Text("Select Ville From Resultat_Adresse Where Code_coureur = 'KVB1'"), "Grenoble");
}

TEST_P(ConcurrentImportTest, ExportCleansSeparatorsAndMapsTheCharacterSet)
{
    // Changed in the database before the load below, because the export sees only what is loaded.
    ASSERT_TRUE(db->Run({"Update Resultat Set Nom = 'A|B', Prenom = '" + U("€uro") + "' Where Code_coureur = 'KVB1'",
                         "Update Resultat Set Nom = '" + U("Жора") + "' Where Code_coureur = 'KVB2'"}));
    base->LoadEvenementData(5, 1, 1);
    const wxString path = folder.path + "/clean.txt";
    ASSERT_TRUE(ci::ExportConcurrents(*base, path, &sink));
    const std::string bytes = Read(path);
    // A bar inside a name would shift the fields after it, so it is replaced by a blank. The euro
    // sign is the single byte 80 in Windows-1252.
    EXPECT_NE(bytes.find("|A B|\x80uro|"), std::string::npos);
    // None of the four Cyrillic letters exists in that character set, so each becomes a question
    // mark.
    EXPECT_NE(bytes.find("|????|Paul|"), std::string::npos);
    int reported = 0, warned = 0;
    for (const auto& [line, type] : sink.lines)
    {
        reported += line.Contains("KVB1 :") ? 1 : 0;
        warned += line.Contains(U("4 caractère(s) hors du jeu")) ? 1 : 0;
    }
    EXPECT_EQ(reported, 1);
    // SQLite files hold Windows-1252 texts: the letters became "?" there
    // already, and the export has nothing to replace.
    const bool kept = Text("Select Nom From Resultat Where Code_coureur = 'KVB2'") == U("Жора");
    EXPECT_EQ(warned, kept ? 1 : 0);
    // A file that cannot be created.
    prompt.entries.clear();
    // The directory does not exist, so the file cannot be created there.
    const wxString bad = folder.path + "/none/x.txt";
    EXPECT_FALSE(ci::ExportConcurrents(*base, bad, &sink));
    EXPECT_EQ(Boxes(), (std::vector<wxString>{U("Création impossible du fichier ") + bad}));
}

// Saves event 7 and imports the backup into event 5. Team codes are shifted by an offset taken
// from the clock, the same for the whole file, so that teams stay distinct and their rows in
// Resultat_Equipe can follow them.
TEST_P(ConcurrentImportTest, BackupTeamsKeepTheirDifferenceAndMoveByOneOffset)
{
    const wxString path = folder.path + "/sav.txt";
    ASSERT_TRUE(base->SaveSauvegardeFile(path, 7, false, false, wxString()));
    // Event 5 is loaded again after the save, since it is the one that has to receive the backup.
    LoadRegistrations(*base, 5, "2027");
    ci::Report report;
    ASSERT_TRUE(ci::ImportConcurrents(page, path, &report));
    // With the fixed clock the remainder is 266822396 and the offset 266822, so EQU3 becomes
    // EQU266825 and EQU4 becomes EQU266826, still one apart.
    const long offset = static_cast<long>((FixedClock() % 0xFFFFFFF) / 1000);
    const wxString equ3 = wxString::Format("EQU%ld", 3 + offset), equ4 = wxString::Format("EQU%ld", 4 + offset);
    EXPECT_EQ(Text("Select Nom From Resultat Where Code_evenement = 5 And Code_coureur = '" + equ3 + "'"), "EQUIPE3");
    EXPECT_EQ(Text("Select Nom From Resultat Where Code_evenement = 5 And Code_coureur = '" + equ4 + "'"), "EQUIPE4");
    EXPECT_EQ(Count("Select Count(*) From Resultat_Equipe Where Code_evenement = 5"), 2);
    // Only team codes are moved; a licence keeps its code.
    EXPECT_EQ(Text("Select Nom From Resultat Where Code_evenement = 5 And Code_coureur = 'KVB9'"), "NEUF");
    // The event the backup came from must still have its three registrations.
    EXPECT_EQ(Count("Select Count(*) From Resultat Where Code_evenement = 7"), 3);
    EXPECT_EQ(Boxes().back(), U("Importation Terminée ..."));
}

// ---------------------------------------------------------------- the criterion column

TEST(ConcurrentImportCritere, EachCriterionGivesItsValue)
{
    sqlRankingStatus::Load();
    using K = ci::Critere;
    // One criterion and what it gives for run 1. The time is compared only when a write is
    // expected, and a null medaille means that the text is not checked.
    struct Case
    {
        K kind;
        const char* critere;
        bool write;
        int32_t time;
        const char* medaille;
    };
    const int32_t dnf = sqlChrono::GetDnf(), dsq = sqlChrono::GetDsq(), dns = sqlChrono::GetDns();
    // A place counts 1000 for each rank, so 3 and 3e give 3000. Points are turned round so that
    // more points make a smaller time: 1000000 - 100 x 12.5 = 998750. Zero points give dns, and
    // 9999.99, which would leave only 1, is not written. A word that is no status counts as zero
    // points: "abandon" is dns under Point but dnf under the two other kinds. Decimal commas
    // become points in the kept text.
    const Case cases[] = {
        {K::Classement, "3", true, 3000, nullptr},     {K::Classement, "3e", true, 3000, nullptr},
        {K::Classement, "ABD", true, dnf, nullptr},    {K::Classement, "abandon", true, dnf, nullptr},
        {K::Classement, "DSQ", true, dsq, nullptr},    {K::Classement, "", false, 0, nullptr},
        {K::Classement, "0", false, 0, nullptr},       {K::Classement, "-2", false, 0, nullptr},
        {K::Classement, "x", false, 0, nullptr},       {K::Point, "12,5", true, 998750, "12.5"},
        {K::Point, "abandon", true, dns, "abandon"},   {K::Point, "DNF", true, dnf, nullptr},
        {K::Point, "10000", false, 0, nullptr},        {K::Point, "9999.99", false, 0, nullptr},
        {K::Point, "0", true, dns, "0"},               {K::Temps, "00:01:02,50", true, 62500, "00:01:02.50"},
        {K::Temps, "1:02.5", true, 62500, "1:02.5"},   {K::Temps, "ABANDON", true, dnf, nullptr},
        {K::Temps, "DSQ", true, dsq, nullptr},         {K::Temps, "", false, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        const ci::CritereValue value = ci::ConvertCritereValue(c.kind, U(c.critere));
        EXPECT_EQ(value.write, c.write) << c.critere;
        if (c.write)
        {
            EXPECT_EQ(value.time, c.time) << c.critere;
        }
        if (c.medaille)
        {
            EXPECT_EQ(value.medaille, U(c.medaille)) << c.critere;
        }
    }
    EXPECT_DOUBLE_EQ(ci::ConvertCritereValue(K::Point, "12,5").points, 12.5);
}

TEST_P(ConcurrentImportTest, CritereToRunOneFollowsTheTableOrder)
{
    sqlRankingStatus::Load();
    // Registrations: KVB1 (criterion "2") then KVB2 ("1"); a third without
    // a valid place writes nothing and says so.
    ASSERT_TRUE(db->Run({"Insert Into Resultat (Code_evenement, Code_coureur, Nom, Critere) Values (5, 'KVB3', "
                         "'TROIS', '')"}));
    // Loaded again because KVB3 was inserted after SetUp had read the registrations.
    LoadRegistrations(*base, 5, "2027");
    sqlTable& resultat = *base->GetTable("Resultat");
    // Taken before the conversion, to compare with the rank written for this row.
    const int first = resultat.GetIndexRowByName("Code_coureur", "KVB1");
    ci::Report report;
    // The result counts the registrations gone through, that is two written and one refused.
    EXPECT_EQ(ci::ConvertCritere(page, ci::Critere::Classement, &report), 3);
    EXPECT_EQ(report.written, 2);
    EXPECT_EQ(report.refused, 1);
    EXPECT_EQ(Count("Select Tps From Resultat_Manche Where Code_coureur = 'KVB1' And Code_manche = 1"), 2000);
    // The rank is the position in the table counted from 1, whatever the criterion: KVB1 has place
    // 2, yet its rank depends on its row alone.
    EXPECT_EQ(Count("Select Rang From Resultat_Manche Where Code_coureur = 'KVB1' And Code_manche = 1"), first + 1);
    EXPECT_EQ(Count("Select Count(*) From Resultat_Manche Where Code_coureur = 'KVB3'"), 0);
    EXPECT_EQ(Count("Select Tps_chrono From Resultat_Manche Where Code_coureur = 'KVB2' And Code_manche = 1"), 1000);
    bool named = false;
    // The refused registration must be reported by code and name, so that the user can find it.
    for (const auto& [line, type] : sink.lines)
        named = named || line.StartsWith("KVB3 TROIS");
    EXPECT_TRUE(named);
    // Twice: the same rows.
    ci::ConvertCritere(page, ci::Critere::Point);
    // The second conversion writes over the run 1 rows of KVB1 and KVB2 and adds one for KVB3,
    // whose empty criterion is accepted under Point.
    EXPECT_EQ(Count("Select Count(*) From Resultat_Manche Where Code_evenement = 5"), 3);
    // Two points: 1000000 - 200 = 999800, in place of the 2000 from the first conversion.
    EXPECT_EQ(Count("Select Tps From Resultat_Manche Where Code_coureur = 'KVB1' And Code_manche = 1"), 999800);
    // An empty criterion is 0 points: dns.
    EXPECT_EQ(Count("Select Tps From Resultat_Manche Where Code_coureur = 'KVB3' And Code_manche = 1"),
              sqlChrono::GetDns());
    EXPECT_EQ(Text("Select Medaille From Resultat_Manche Where Code_coureur = 'KVB1' And Code_manche = 1"), "2");
}

// Runs on SQLite alone, as the trigger that makes the write fail is in SQLite's own syntax. This
// fixture has none of the rows or the page prepared above, so the test makes its own.
TEST_F(SQLiteCompetitionTest, ImportCountsALineWhoseWriteFailsAndKeepsTheOthers)
{
    ASSERT_TRUE(db->Run({"Insert Into Evenement (Code, Code_activite) Values (5, 'ALP')",
                         "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, "
                         "Nombre_de_manche) Values (5, 1, 'ALP', 'KVB', 1)",
                         "Create Trigger refuse Before Insert On Resultat When New.Nom = 'ECHEC' Begin "
                         "Select Raise(Abort, 'refused'); End"}));
    LoadRegistrations(*base, 5, "2027");
    cc::Page page;
    page.base = base.get();
    page.sink = &sink;
    ci::Report report;
    ci::ImportConcurrents(page, folder.path + "/x.txt"); // missing: nothing
    // The stream is a temporary and is closed at the end of the statement, before the import opens
    // the file.
    std::ofstream((folder.path + "/f.txt").utf8_string(), std::ios::binary)
        << "A1|M|UN|Un|80\r\nA2|M|ECHEC|Deux|80\r\nA3|M|TROIS|Trois|80\r\n";
    ci::ImportConcurrents(page, folder.path + "/f.txt", &report);
    // A failed write is counted apart from the refused lines and does not undo the line before it
    // or stop the one after it.
    EXPECT_EQ(report.written, 2);
    EXPECT_EQ(report.failed, 1);
    EXPECT_EQ(db->engine->SelectInt("Select Count(*) From Resultat Where Code_evenement = 5"), 2);
}

// Gives the TEST_P cases above their engines; the TEST and TEST_F cases do not depend on it.
RT_ON_EVERY_ENGINE(ConcurrentImportTest);
