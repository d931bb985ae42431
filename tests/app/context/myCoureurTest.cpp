// The competitor search model and the addition of a competitor, without
// window, on SQLite and the test MariaDB: sources and points-list joins, the
// licence search with its validity rules and literal typed text, the
// instructors' and circuit members' searches, the registration of a found
// row into the event's records, the creation checks with generated codes,
// and the journal.
#include <memory>

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/xml/xml.h>

#include "advMessage.h"
#include "advTools.h"
#include "advXmlDocument.h"
#include "myBase.h"
#include "myBaseContext.h"
#include "myBaseTestSupport.h"
#include "myConcurrentChecks.h"
#include "myCoureur.h"
#include "sqlCURL.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace
{
namespace cc = myConcurrentChecks;

// The base that the hook function hands out. The hook takes a plain function pointer, which cannot
// carry the fixture with it, so the pointer has to live outside the class. It is set in SetUp and
// cleared in TearDown.
myBase* g_coureurLocal = nullptr;
myBase* CoureurLocalBase()
{
    return g_coureurLocal;
}
// A fixed serial number makes the generated codes predictable: its last four digits, 4321, appear
// behind "EXT" in the creation test.
long CoureurSerial()
{
    return 987654321;
}

// Runs each case on the database engine named by GetParam(). CompetitionTest supplies the
// database, the base and the recorded prompts. This class adds the rows to search, points the
// local base hook at the test's base, and compares the number of failed consistency checks with
// what the case announced.
class CoureurSearchTest : public CompetitionTest
{
protected:
    // The two columns are added before the competitors, because the insert below already fills
    // Dir_lic. The static matters: an initializer_list only refers to its elements, and without it
    // the returned list would point to an array that is gone.
    std::initializer_list<wxString> FirstStatements() const override
    {
        // The rows are built around event 5 with points list 57. KVB1 has points in that list,
        // KVB2 only in list 56. KVB1 names its committee by the number 12, KVB2 by the code MB.
        // FIS9 is linked to KVB1 by Correspondance. The names with a quote, a percent sign or a
        // backslash serve the literal search.
        static const std::initializer_list<wxString> statements = {
            "Alter Table Coureur Add Dir_lic CHAR(1) NULL",
            "Alter Table Coureur Add Id_clubqrx INT NULL",
            "Insert Into Evenement (Code, Code_liste) Values (5, 57)",
            "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Code_discipline) Values "
            "(5, 1, 'ALP', 'KVB', 'SL')",
            "Insert Into Club_ZDPL (Code, Nom) Values ('C1', 'Club Un')",
            "Insert Into Comite (Code, Numero, Libelle) Values ('MB', 12, 'Mont-Blanc')",
            "Insert Into Coureur (Code_coureur, Nom, Prenom, Sexe, Naissance, Code_nation, Code_comite, Club, "
            "Date_validite, Dir_lic, Info) Values "
            "('KVB1', 'DUPONT', 'Marie', 'F', '2001/02/03', 'FRA', '12', 'C1', '2021/10/01', '2', '3000'), "
            "('KVB2', 'DUPUIS', 'Paul', 'M', '1999/05/06', 'FRA', 'MB', 'C9', '2020/09/30', '4', Null), "
            "('KVB3', 'D''ARC', 'Jeanne', 'F', '2000/01/01', 'FRA', Null, Null, '2023/01/01', Null, Null), "
            "('KVB4', '50%', 'Cent', 'M', '2000/01/01', 'FRA', Null, Null, '2023/01/01', Null, Null), "
            "('KVB5', '5000', 'Dix', 'M', '2000/01/01', 'FRA', Null, Null, '2023/01/01', Null, Null), "
            "('KVB6', 'A\\''B', 'Slash', 'M', '2000/01/01', 'FRA', Null, Null, '2023/01/01', Null, Null), "
            "('FIS9', 'DUPRE', 'Luc', 'M', '1998/01/01', 'FRA', 'XX', 'ZZ', Null, Null, '2200'), "
            "('FIS8', 'DUPIN', 'Ann', 'F', '1998/01/01', 'SUI', Null, Null, Null, Null, '2000')",
            "Insert Into Classement_Coureur (Code_coureur, Type_classement, Code_liste, Point, Clt) Values "
            "('KVB1', 'FAU', 57, 12.34, 7), ('KVB2', 'FAU', 56, 99, 1), ('KVB9', 'FAU', 57, 1, 1)",
            "Insert Into Correspondance (Code1, Code2) Values ('FIS9', 'KVB1')",
            "Insert Into Coureur_Equipe (matric, Code_saison, Code_comite, Nom_club) Values ('1', '2022', Null, "
            "'Team Club')",
            "Insert Into Moniteur (Matric, Nom, Prenom, Sexe, Naissance, Qrx, Ecole, Diplome) Values "
            "('77', 'DUPOND', 'Jo', 'M', '1980/04/04', 'Q1', 'Ecole Une', 'BE')",
            "Insert Into Brisalp (Code, Nom, Prenom, Sexe, Naissance, Ville) Values "
            "('L00452', 'DUPRAZ', 'Lea', 'F', '2010/01/01', 'Annecy'), "
            "('123', 'DUPRAT', 'Tom', 'M', '2011/01/01', Null)"};
        return statements;
    }
    void SetUp() override
    {
        CompetitionTest::SetUp();
        // The parent's SetUp may have failed or skipped the case, for instance without a database.
        // GoogleTest does not leave this function by itself then, so the base must not be used
        // below.
        if (HasFatalFailure() || IsSkipped())
            return;
        LoadRegistrations(*base, 5, "2022");
        g_coureurLocal = base.get();
        // Set returns the function that was installed before, and TearDown puts it back so that
        // other tests in the same program are not affected.
        previous = myCoureur::LocalBaseHook::Set(&CoureurLocalBase);
        // The count belongs to the whole program. Taking it after the base is loaded leaves only
        // the checks that fail during the case itself.
        asserts = advTools::GetAssertCount();
        // A static switch shared by all models. Off, the circuit members are searched in the local
        // table Brisalp; the cases that need the club site switch it on themselves, before they
        // call SetSource.
        myCoureur::RechercheEnLigne = false;
    }
    void TearDown() override
    {
        // No consistency check fails on the way, unless the case says so.
        if (!IsSkipped())
        {
            // A case in which a check is meant to fail sets expectedAsserts to that number; for
            // the others it stays 0.
            EXPECT_EQ(advTools::GetAssertCount() - asserts, expectedAsserts);
        }
        // The hook is restored and the pointer cleared before the parent's TearDown, so that
        // nobody can reach the base through the hook while it is being taken down.
        myCoureur::LocalBaseHook::Set(previous);
        g_coureurLocal = nullptr;
        myCoureur::RechercheEnLigne = true;
        CompetitionTest::TearDown();
    }
    // The circuit members' table has "Code" instead of "Code_coureur", hence the choice of column.
    // The codes are sorted so that a comparison does not depend on the order in which the rows
    // were read.
    std::vector<wxString> Codes(const sqlTable& table)
    {
        std::vector<wxString> codes;
        for (int row = 0; row < table.GetNbRows(); ++row)
            codes.push_back(
                table.GetCellByName(table.GetIndexColumn("Code_coureur") >= 0 ? "Code_coureur" : "Code", row));
        std::sort(codes.begin(), codes.end());
        return codes;
    }
    // Looks the record up at each call. It is the one record that Inscrire fills and that the
    // creation checks read, so a case sees the effect of both through it.
    sqlRecord& Resultat() { return *base->GetRecord("Resultat"); }
    myCoureur::LocalBaseFunction previous = nullptr;
    long asserts = 0;
    long expectedAsserts = 0;
};
} // namespace

// ---------------------------------------------------------------- model, no database

TEST(CoureurModelTest, ListCodesTakeTheFormOfALicenceInfo)
{
    // The last two digits of a code go to the front, so that codes can be compared by size: 1221
    // becomes 2112 and 522 becomes 225. Two digits are swapped, 57 to 75, and a trailing blank is
    // dropped. A code that is too short is emptied.
    const std::pair<const char*, const char*> cases[] = {{"1221", "2112"}, {"522", "225"}, {"1222 ", "2212"},
                                                         {"7", ""},        {"", ""},       {"57", "75"}};
    for (const auto& [in, out] : cases)
    {
        // The function changes its argument in place, so each case works on its own copy. The
        // return value is true exactly when the expected text is not empty.
        wxString code = in;
        EXPECT_EQ(myBase::ReorderCodeListe(code), wxString(out) != "") << in;
        EXPECT_EQ(code, out) << in;
    }
}

TEST(CoureurModelTest, LikePrefixesAreLiteral)
{
    EXPECT_EQ(myCoureur::LikePrefix("DUP"), "DUP%");
    // The percent sign that was typed is escaped and the last one is the wildcard added by the
    // function. The text is 50\%%, since the source doubles the backslash.
    EXPECT_EQ(myCoureur::LikePrefix("50%"), "50\\%%");
    // The escape character itself has to be escaped too. Otherwise a typed backslash at the end
    // would take away the meaning of the added wildcard.
    EXPECT_EQ(myCoureur::LikePrefix("a_b\\"), "a\\_b\\\\%");
    // The limit for season 2022 is the first of October of the year before. Registration compares
    // the licence date with it, while the search for valid licences starts one year earlier.
    EXPECT_EQ(myCoureur::ValidityLimit("2022").FormatISODate(), "2021-10-01");
}

TEST(CoureurModelTest, FilterFormsKeepOnlyColumnsAndNumbers)
{
    myCoureur model;
    // Without result table, no field is a column.
    model.AddFilter("Nom", "Like", "DUP%", true);
    // The condition needs a column of the result table and is left out without one. The label and
    // the web parameter do not depend on a table and still show the filter.
    EXPECT_EQ(model.GetFilterSQL(), "");
    EXPECT_EQ(model.GetFilterLabel(), "[Nom Like DUP%]");
    EXPECT_EQ(model.GetFilterURL(), "&nom=DUP%25");
    EXPECT_EQ(model.GetPtsLabel("Pts_57_FAU"), "");
    // The column name is made of the list and the type, so type FAU and list 57 give Pts_57_FAU.
    // Its label is known only once the join has been added.
    model.AddJoin("FAU", "57", "ALP.KVB", false);
    EXPECT_EQ(model.GetPtsLabel("Pts_57_FAU"), "ALP.KVB");
    EXPECT_EQ(myCoureur::CornerIcon("Coureur"), "32x32_zdpl.png");
    EXPECT_EQ(myCoureur::CornerIcon("BrisalpWebClubQRX"), "32x32_qrx.png");
    EXPECT_EQ(myCoureur::CornerIcon("Moniteur"), "32x32_qrx.png");
    EXPECT_EQ(myCoureur::CornerIcon("Other"), "");
    // The points, rank and penalty columns of one list share a label in row 0. The span of 3 is
    // reported on the points column and the rank column under it answers 0. Row 1 labels the
    // columns one by one, while a plain column such as the name answers -2 in row 0 and 0 in row
    // 1.
    EXPECT_EQ(myCoureur::ColLabelSpan(0, "Pts_57_FAU"), 3);
    EXPECT_EQ(myCoureur::ColLabelSpan(0, "Clt_57_FAU"), 0);
    EXPECT_EQ(myCoureur::ColLabelSpan(0, "Nom"), -2);
    EXPECT_EQ(myCoureur::ColLabelSpan(1, "Nom"), 0);
    EXPECT_EQ(myCoureur::ColLabelSpan(1, "Pen_57_FAU"), 1);
}

// ---------------------------------------------------------------- sources

TEST_P(CoureurSearchTest, SourcesChooseTablesJoinsAndPointsColumn)
{
    myCoureur model(base.get());
    ASSERT_NE(model.SetSource("KVB", true), nullptr);
    EXPECT_EQ(model.GetTable()->GetName(), "Coureur");
    ASSERT_EQ(model.GetJoins().size(), 1u);
    EXPECT_EQ(model.GetJoins()[0].type, "FAU");
    // The event loaded by the fixture is an ALP race in discipline SL, with list 57. The national
    // source then has a single join of type FAU, which is also the points column.
    EXPECT_EQ(model.GetPtsColumn(), "Pts_57_FAU");
    // SetSource adds this filter itself. It limits the shared table Coureur to the codes of the
    // chosen source.
    ASSERT_EQ(model.GetFilters().size(), 1u);
    EXPECT_EQ(model.GetFilterLabel(), "[Code_coureur Like KVB%]");

    // The source and the activity decide how many points lists are joined, and the discipline
    // decides which of them gives the points. FIS with ALP has five joins either way, but a points
    // column only once GS is set. An unknown source such as ABC has neither.
    const struct
    {
        const char* code;
        const char* activity;
        const char* discipline;
        size_t joins;
        const char* points;
    } cases[] = {{"FIS", "ALP", "", 5, ""},
                 {"FIS", "ALP", "GS", 5, "Pts_57_IAGS"},
                 {"IFO", "FOND", "KOSP", 2, "Pts_57_IFSP"},
                 {"IFO", "FOND", "SP", 2, "Pts_57_IFDI"},
                 {"KVB", "SB", "SBX", 3, "Pts_57_FNBR"},
                 {"KVB", "SB", "BA", 3, "Pts_57_FNHP"},
                 {"KVB", "FS", "SLS", 4, "Pts_57_FRSLS"},
                 {"ISB", "SB", "HP", 5, "Pts_57_INHP"},
                 {"KVB", "TM", "", 1, "Pts_57_FMU"},
                 {"ABC", "ALP", "SL", 0, ""}};
    for (const auto& c : cases)
    {
        // The activity is written to the table row and to the record, so that the two do not
        // contradict each other when the model reads the race.
        sqlRecord* race = base->GetRecord("Epreuve");
        base->GetTable("Epreuve")->SetCellByName("Code_activite", 0, c.activity);
        base->GetTable("Epreuve")->SetCellByName("Code_discipline", 0, c.discipline);
        race->SetByName("Code_activite", c.activity);
        // A new model for each case, so that the joins counted are those of this source alone.
        myCoureur other(base.get());
        other.SetSource(c.code, false);
        EXPECT_EQ(other.GetJoins().size(), c.joins) << c.code << c.activity;
        EXPECT_EQ(other.GetPtsColumn(), c.points) << c.code << c.activity << c.discipline;
    }
    // No list code: no joins, no points column.
    base->GetRecord("Evenement")->SetNullByName("Code_liste");
    // Without a list code no column name of the form Pts_list_type can be built, so joins and
    // points column are both left out although the source is known.
    myCoureur none(base.get());
    none.SetSource("KVB", false);
    EXPECT_TRUE(none.GetJoins().empty());
    EXPECT_EQ(none.GetPtsColumn(), "");

    myCoureur instructors(base.get());
    EXPECT_EQ(instructors.SetSource("MON", false)->GetName(), "Moniteur");
    myCoureur circuit(base.get());
    EXPECT_EQ(circuit.SetSource("QRX", false)->GetName(), "Brisalp");
    EXPECT_EQ(circuit.GetPtsColumn(), "Point");
    // The switch is read by SetSource: the circuit model above has already taken the local table,
    // while the one below gets the table of the club site.
    myCoureur::RechercheEnLigne = true;
    myCoureur web(base.get());
    // Compares pointers: the model uses the table owned by the base and not a copy. Reset may
    // therefore only drop the pointer; deleting the table would leave the base with a dead one.
    EXPECT_EQ(web.SetSource("QRX", false), base->GetTableBrisalpWebClub());
    web.Reset();
    EXPECT_EQ(web.GetTable(), nullptr);
    EXPECT_NE(base->GetTable("BrisalpWebClubQRX"), nullptr) << "the base's table stays the base's";
}

TEST_P(CoureurSearchTest, SearchTextsBecomeBoundConditionsOrParameters)
{
    myCoureur model(base.get());
    model.SetSource("KVB", false);
    // A comma separates the last name from the first name, and the blank after it is removed. Each
    // part becomes a prefix value of its own.
    model.SetSearchText("Nom", "DUPONT, Marie");
    EXPECT_EQ(model.GetSearchValues(), (std::vector<wxString>{"DUPONT%", "Marie%"}));
    model.SetSearchText("Nom", ",Marie");
    // A first name without a last name gives no search condition at all.
    EXPECT_EQ(model.GetSearchText(), "");
    model.SetSearchText("Nom", "DUPONT,");
    // The comma alone already asks for a first name. The empty part becomes a bare wildcard, which
    // lets through any first name that is filled.
    EXPECT_EQ(model.GetSearchValues(), (std::vector<wxString>{"DUPONT%", "%"}));
    model.SetSearchText("code", "12");
    // The source's prefix is put in front of the typed digits, so the user need not type it.
    EXPECT_EQ(model.GetSearchValues(), (std::vector<wxString>{"KVB12%"}));
    EXPECT_TRUE(model.GetSearchText().Contains("Code_coureur Like ? Escape"));
    // A field that is no column of the result gives no condition.
    model.SetSearchText("Nom) Or (1=1", "x");
    // Values are bound, but a column name cannot be bound and goes into the statement as text.
    // That is why the name is compared with the columns of the result first.
    EXPECT_EQ(model.GetSearchText(), "");

    myCoureur::RechercheEnLigne = true;
    myCoureur web(base.get());
    web.SetSource("QRX", false);
    web.SetSearchText("Nom", "DUPONT, Marie");
    // The same call on the online source makes web parameters instead of SQL conditions, and no
    // wildcard is added to the values.
    EXPECT_EQ(web.GetSearchText(), "&nom=DUPONT&prenom=Marie");
    web.SetSearchText("code", "1 2");
    EXPECT_EQ(web.GetSearchText(), "&autocomplete_code=QRX1%202");
    web.SetSearchText("Nom", "&x=1");
    // The typed & and = are encoded, so the text stays the value of "nom" and does not become a
    // parameter of its own.
    EXPECT_EQ(web.GetSearchText(), "&nom=%26x%3D1");
    // The club site gets the fields as typed; its exchange encodes them.
    EXPECT_EQ(web.GetSearchForm(), (myCoureur::FormFields{{"nom", "&x=1"}}));
}

// ---------------------------------------------------------------- licence search

TEST_P(CoureurSearchTest, LicenceSearchJoinsPointsAndClubs)
{
    myCoureur model(base.get());
    model.SetSource("KVB", false);
    model.SetSearchText("Nom", "DUP");
    // -1 reads without a limit. The fatal check comes first because the lines below look for both
    // rows.
    ASSERT_EQ(model.Search(-1), 2);
    sqlTable& result = *model.GetTable();
    EXPECT_EQ(Codes(result), (std::vector<wxString>{"KVB1", "KVB2"}));
    const int dupont = result.GetIndexRowByName("Code_coureur", "KVB1");
    const int dupuis = result.GetIndexRowByName("Code_coureur", "KVB2");
    EXPECT_EQ(result.GetCellByName("Pts_57_FAU", dupont), "12.34");
    EXPECT_EQ(result.GetCellIntByName("Clt_57_FAU", dupont), 7);
    // The fixture gives no penalty, so only the presence of the column is tested here.
    EXPECT_GE(result.GetIndexColumn("Pen_57_FAU"), 0);
    EXPECT_TRUE(result.IsCellNullByName("Pts_57_FAU", dupuis)) << "list 56 is not the event's";
    EXPECT_EQ(result.GetCellByName("Club_Nom", dupont), "Club Un");
    // KVB2 names club C9, which is not in Club_ZDPL. The row is found all the same, with a null
    // club name.
    EXPECT_TRUE(result.IsCellNullByName("Club_Nom", dupuis));
    EXPECT_EQ(result.GetCellByName("Nom", 0), "DUPONT") << "sorted by name";
    // A second search reads again; the points columns are added once.
    const int columns = result.GetNbColumns();
    model.SetSearchText("Nom", "DUPUIS");
    ASSERT_EQ(model.Search(-1), 1);
    // The table object is used again by the second search. Adding the joined columns once more
    // would double them, and the column positions would no longer fit.
    EXPECT_EQ(result.GetNbColumns(), columns);
    // The row now at position 0 is KVB2. Points left over from the first search, where that row
    // was KVB1, would show here.
    EXPECT_TRUE(result.IsCellNullByName("Pts_57_FAU", 0));
    // A limit restricts the rows read.
    model.SetSearchText("Nom", "D");
    // Three names of this source begin with D, so the result of 1 comes from the limit.
    EXPECT_EQ(model.Search(1), 1);
}

TEST_P(CoureurSearchTest, ValidLicencesFollowTheSeasonAndTheListCode)
{
    myCoureur kvb(base.get());
    kvb.SetSource("KVB", true);
    kvb.SetSearchText("Nom", "DUP");
    // Season 2022: valid from 2020/10/01 on.
    EXPECT_EQ(kvb.Search(-1), 1);
    // The dates are set around the border: KVB1 with 2021/10/01 is inside, KVB2 with 2020/09/30 is
    // one day too early.
    EXPECT_EQ(kvb.GetTable()->GetCellByName("Code_coureur", 0), "KVB1");

    // The list code is 1221, reordered to 2112 before it is compared with the competitor's Info.
    // FIS9 with 2200 is late enough, FIS8 with 2000 is not.
    base->GetRecord("Evenement")->SetByName("Code_liste", "1221");
    myCoureur fis(base.get());
    fis.SetSource("FIS", true);
    ASSERT_EQ(fis.Search(-1), 1) << "Info 2200 >= 2112, 2000 is not";
    const sqlTable& result = *fis.GetTable();
    EXPECT_EQ(result.GetCellByName("Code_coureur", 0), "FIS9");
    // The French competitor takes the validity of his national licence.
    EXPECT_EQ(result.GetCellDateTimeValueByName("Date_validite", 0).FormatISODate(), "2021-10-01");
}

TEST_P(CoureurSearchTest, TypedTextSearchesLiterally)
{
    myCoureur model(base.get());
    model.SetSource("KVB", false);
    // "50%" must find KVB4 and not KVB5, whose name 5000 would match if the percent sign worked as
    // a wildcard. For the same reason "5_" and "%" find nobody. The quote and the backslash have
    // to reach the database unchanged to find KVB3 and KVB6.
    const std::pair<const char*, std::vector<wxString>> cases[] = {{"D'ARC", {"KVB3"}}, {"50%", {"KVB4"}}, {"5_", {}},
                                                                   {"A\\'", {"KVB6"}},  {"A\\", {"KVB6"}}, {"%", {}}};
    for (const auto& [text, codes] : cases)
    {
        model.SetSearchText("Nom", text);
        model.Search(-1);
        EXPECT_EQ(Codes(*model.GetTable()), codes) << text;
    }
    // The eight competitors of the fixture are still there after the names with quotes were
    // searched.
    EXPECT_EQ(db->engine->SelectInt("Select Count(*) From Coureur", 0), 8) << "nothing written";
}

TEST_P(CoureurSearchTest, ATemporaryTableLeftBehindNeverBlocksTheSearch)
{
    // The table has another structure than a result would have, so a search that picked it up or
    // tried to create one of the same name would fail.
    ASSERT_TRUE(db->engine->Query("Create Temporary Table tmpCoureur (x INT)"));
    myCoureur model(base.get());
    model.SetSource("KVB", false);
    model.SetSearchText("code", "1");
    EXPECT_EQ(model.Search(-1), 1);
    // The search makes no table of its own: none is left after it.
    const wxString drop =
        GetParam() == std::string("sqlite") ? "Drop Table temp.tmpCoureur" : "Drop Temporary Table tmpCoureur";
    // This removes the table made above, so the next search runs without it. Creating it again
    // afterwards succeeds only if that search left no table of this name behind.
    ASSERT_TRUE(db->engine->Query(drop));
    EXPECT_EQ(model.Search(-1), 1);
    EXPECT_TRUE(db->engine->Query("Create Temporary Table tmpCoureur (x INT)"));
}

TEST_P(CoureurSearchTest, FilterRowsNarrowTheSearchWithBoundValues)
{
    myCoureur model(base.get());
    model.SetSource("KVB", false);
    model.AddFilter("Nom", "Like", "DUP%", true);
    // The last argument tells whether the value is text. With false it has to be a number, and
    // Year(Naissance) is accepted as a field besides the plain columns.
    model.AddFilter("Year(Naissance)", "=", "2001", false);
    // The quotes belong to the value. Bound as one text it equals no Sexe, so the result is 0;
    // pasted into the statement it would have made the condition true.
    model.AddFilter("Sexe", "=", "F' Or '1'='1", true);
    EXPECT_EQ(model.Search(-1), 0);
    myCoureur other(base.get());
    other.SetSource("KVB", false);
    other.AddFilter("Nom", "Like", "DUP%", true);
    other.AddFilter("Year(Naissance)", "=", "2001", false);
    other.AddFilter("Year(Naissance)", "=", "20x1", false); // not a number: left out
    other.AddFilter("Unknown", "=", "1", true);             // not a column: left out
    // The remaining conditions are joined: a name beginning with DUP and the birth year 2001 leave
    // KVB1. The two filters left out neither widen nor empty the result.
    EXPECT_EQ(other.Search(-1), 1);
    // The label lists the filters as they were added, including the source's own and the two that
    // the search leaves out.
    EXPECT_EQ(other.GetFilterLabel(),
              "[Code_coureur Like KVB%][Nom Like DUP%][Year(Naissance) = 2001][Year(Naissance) = 20x1][Unknown = 1]");
}

TEST_P(CoureurSearchTest, InstructorsAndLocalMembersSearch)
{
    myCoureur instructors(base.get());
    instructors.SetSource("MON", false);
    instructors.SetSearchText("Nom", "DUPO");
    EXPECT_EQ(instructors.Search(25), 1);
    // Instructors are searched by the start of Matric, which is stored without a source prefix, so
    // 7 finds 77.
    instructors.SetSearchText("code", "7");
    EXPECT_EQ(instructors.Search(25), 1);
    myCoureur circuit(base.get());
    circuit.SetSource("QRX", false);
    circuit.SetSearchText("Nom", "DUPRA");
    EXPECT_EQ(circuit.Search(-1), 2);
    // Called after the search, because it arranges the columns of the result. The member's own
    // code then comes first.
    circuit.SetupColumns();
    EXPECT_EQ(circuit.GetTable()->GetVisibleColumnName(0), "Code");
    // A result table of another name is refused.
    myCoureur wrong(base.get());
    wrong.SetSource("KVB", false);
    wrong.GetTable()->SetName("Club");
    // The search compares the name of the table with its source before reading. With the wrong
    // name it returns 0 and reports one failed consistency check, which is announced below for
    // TearDown.
    EXPECT_EQ(wrong.Search(-1), 0);
    expectedAsserts = 1;
}

// ---------------------------------------------------------------- registration

TEST_P(CoureurSearchTest, RegisteringALicenceCopiesItsIdentityPointsAndState)
{
    myCoureur model(base.get());
    model.SetSource("KVB", false);
    model.SetSearchText("Nom", "DUP");
    ASSERT_EQ(model.Search(-1), 2);
    sqlTable& result = *model.GetTable();
    // The record is filled as if another competitor had been entered before. Inscrire must keep
    // the event but clear the bib, which belongs to the person.
    Resultat().SetByName("Code_evenement", "5");
    Resultat().SetByName("Dossard", "44");
    const int dupont = result.GetIndexRowByName("Code_coureur", "KVB1");
    ASSERT_TRUE(model.Inscrire(dupont));
    EXPECT_EQ(Resultat().GetStringByName("Code_coureur"), "KVB1");
    EXPECT_EQ(Resultat().GetStringByName("Code_evenement"), "5");
    EXPECT_TRUE(Resultat().IsNullByName("Dossard")) << "nothing of the previous competitor carries over";
    // The year is taken from the date of birth, 2001/02/03.
    EXPECT_EQ(Resultat().GetStringByName("An"), "2001");
    EXPECT_EQ(Resultat().GetStringByName("Comite"), "MB") << "committee 12 by its number";
    // The team row is found by matric 1, the code KVB1 without its prefix, together with season
    // 2022. It takes precedence over "Club Un", the name of club C1.
    EXPECT_EQ(Resultat().GetStringByName("Club"), "Team Club") << "the season team's club wins";
    EXPECT_DOUBLE_EQ(Resultat().GetDoubleByName("Point"), 12.34);
    // The small letter marks a licence that is valid for the season and the capital one that is
    // not. KVB1's date is exactly the limit, 2021/10/01, so the limit day itself still counts as
    // valid.
    EXPECT_EQ(Resultat().GetStringByName("Modif_manuel"), "d");
    const int dupuis = result.GetIndexRowByName("Code_coureur", "KVB2");
    ASSERT_TRUE(model.Inscrire(dupuis));
    EXPECT_EQ(Resultat().GetStringByName("Modif_manuel"), "D") << "2020/09/30 is before 2021/10/01";
    // Club C9 is unknown and KVB2 has no team row. The field must be empty then and not keep the
    // club of KVB1.
    EXPECT_EQ(Resultat().GetStringByName("Club"), "");
    EXPECT_TRUE(base->GetRecord("Resultat_Adresse")->IsNullByName("Ville"));
    // An international licence takes its committee from the linked national
    // licence; the found row is never written.
    myCoureur fis(base.get());
    fis.SetSource("FIS", false);
    fis.SetSearchText("code", "9");
    ASSERT_EQ(fis.Search(-1), 1);
    ASSERT_TRUE(fis.Inscrire(0));
    // FIS9 carries committee XX. The link leads to KVB1 with committee number 12, and that number
    // to the code MB.
    EXPECT_EQ(Resultat().GetStringByName("Comite"), "MB");
    EXPECT_EQ(fis.GetTable()->GetCellByName("Code_comite", 0), "XX");
    EXPECT_EQ(fis.GetTable()->GetCellByName("Club", 0), "ZZ");
}

TEST_P(CoureurSearchTest, RegisteringInstructorsAndMembersBuildsTheirCodes)
{
    myCoureur circuit(base.get());
    circuit.SetSource("QRX", false);
    circuit.SetSearchText("Nom", "DUPRA");
    ASSERT_EQ(circuit.Search(-1), 2);
    const sqlTable& members = *circuit.GetTable();
    ASSERT_TRUE(circuit.Inscrire(members.GetIndexRowByName("Code", "L00452")));
    // The L marks a member with a national licence: the letter and the leading zeros are dropped,
    // and L00452 becomes KVB452. A code without the letter, such as 123, gets the prefix QRX
    // instead.
    EXPECT_EQ(Resultat().GetStringByName("Code_coureur"), "KVB452");
    EXPECT_EQ(base->GetRecord("Resultat_Adresse")->GetStringByName("Ville"), "Annecy");
    ASSERT_TRUE(circuit.Inscrire(members.GetIndexRowByName("Code", "123")));
    EXPECT_EQ(Resultat().GetStringByName("Code_coureur"), "QRX123");
    // The address record is shared as well. This member has no town, so Annecy from the
    // registration before must be gone.
    EXPECT_TRUE(base->GetRecord("Resultat_Adresse")->IsNullByName("Ville"));
    // The search found two rows, 0 and 1. A row past the end is refused with false.
    EXPECT_FALSE(circuit.Inscrire(2));

    myCoureur instructors(base.get());
    instructors.SetSource("MON", false);
    ASSERT_EQ(instructors.Search(-1), 1);
    ASSERT_TRUE(instructors.Inscrire(0));
    // The prefix MON is put before Matric 77. The other fields move to columns of another name:
    // Qrx to Centre, Diplome to Groupe and Ecole to Equipe.
    EXPECT_EQ(Resultat().GetStringByName("Code_coureur"), "MON77");
    EXPECT_EQ(Resultat().GetStringByName("An"), "1980");
    EXPECT_EQ(Resultat().GetStringByName("Centre"), "Q1");
    EXPECT_EQ(Resultat().GetStringByName("Groupe"), "BE");
    EXPECT_EQ(Resultat().GetStringByName("Equipe"), "Ecole Une");
}

TEST_P(CoureurSearchTest, CrossCountryPointsTakeTheSmallestOfTheFourLists)
{
    myCoureur model(base.get());
    // A table made by hand, since the fixture's race joins only the FAU list. It has the identity
    // columns that the registration reads and the four cross-country lists.
    sqlTable table("Coureur");
    for (const char* column : {"Code_coureur", "Nom", "Prenom", "Sexe", "Code_nation", "Code_comite", "Club_Nom",
                               "Pts_57_FFU", "Pts_57_FBU", "Pts_57_FOU", "Pts_57_FPU"})
        table.AddColumnChar(column, 20);
    table.AddColumnDate("Naissance");
    table.AddColumnDate("Date_validite");
    table.AddRow();
    table.SetCellByName("Code_coureur", 0, "KVB1");
    // No source was chosen, so the points column has to be set here. It is the first of the four
    // lists, yet the result may come from another of them.
    model.SetPtsColumn("Pts_57_FFU");
    // An empty list is skipped and not taken as 0: 30, 20, empty and 25 give 20. Only when all
    // four are empty does the result stay null.
    const std::pair<std::vector<const char*>, const char*> cases[] = {{{"30", "20", "", "25"}, "20"},
                                                                      {{"", "7.5", "", ""}, "7.5"},
                                                                      {{"", "", "", ""}, ""},
                                                                      {{"5", "5", "", "1"}, "1"}};
    for (const auto& [values, expected] : cases)
    {
        const char* columns[] = {"Pts_57_FFU", "Pts_57_FBU", "Pts_57_FOU", "Pts_57_FPU"};
        for (int i = 0; i < 4; ++i)
            table.SetCellByName(columns[i], 0, values[i]);
        ASSERT_TRUE(model.InscrireCoureur(0, &table));
        // Null is turned into an empty text, so that "no points" can be told from 0. The format %g
        // leaves out trailing zeros, so 20 compares equal to "20".
        EXPECT_EQ(Resultat().IsNullByName("Point") ? wxString() : Resultat().GetStringByName("Point", "%g"), expected);
    }
}

// ---------------------------------------------------------------- creation and journal

TEST_P(CoureurSearchTest, CounterGrowsAndKeepsOneRow)
{
    const int first = base->GetNewCompteur();
    const int second = base->GetNewCompteur();
    EXPECT_GT(first, 0);
    EXPECT_GT(second, first);
    // Each call raises the number in the single row of Compteur. A new row for each number would
    // make this count grow.
    EXPECT_EQ(db->engine->SelectInt("Select Count(*) From Compteur", -1), 1);
}

TEST_P(CoureurSearchTest, AddingAnExternalCompetitorCreatesHimWithAGeneratedCode)
{
    // The fixed serial number is installed for this scope only and withdrawn when the case ends.
    cc::SerialHook::Scope serial(&CoureurSerial);
    MessageLines lines;
    cc::Page page;
    page.base = base.get();
    page.sink = &lines;
    // The answers for the questions to come are laid out before the call. The bare code "EXT"
    // makes the program ask whether a code should be generated.
    prompt.answers = {wxYES};
    sqlRecord& r = Resultat();
    // Empties all fields, so that nothing of a competitor entered earlier reaches the new one.
    r.SetNull(-1);
    r.SetByName("Code_coureur", "EXT");
    r.SetByName("Nom", "SMITH");
    r.SetByName("Prenom", "John");
    r.SetByName("Sexe", "M");
    r.SetByName("An", "85");
    ASSERT_TRUE(cc::AddConcurrent(page));
    // The addition replaces "EXT" in the record by the generated code, so the code has to be read
    // back before it can be checked in the database.
    const wxString code = r.GetStringByName("Code_coureur");
    EXPECT_TRUE(code.StartsWith("EXT4321")) << code;
    EXPECT_EQ(r.GetStringByName("An"), "85") << "an outside competitor's year is his";
    EXPECT_EQ(db->engine->SelectInt("Select Count(*) From Coureur Where Code_coureur = '" + code + "'", 0), 1);
    EXPECT_EQ(db->engine->SelectInt("Select Count(*) From Resultat Where Code_evenement = 5", 0), 1);
    EXPECT_EQ(db->engine->SelectInt("Select Count(*) From Resultat_Journal", -1), 0) << "local: no journal row";
    ASSERT_FALSE(lines.lines.empty());
    EXPECT_EQ(lines.lines.back().first, wxString::FromUTF8("Création Coureur ") + code + " - SMITH John ok ...");
    // The table in memory gets the new row too, not just the database. The duplicate and bib
    // checks below depend on it.
    EXPECT_EQ(base->GetTable("Resultat")->GetNbRows(), 1);

    // The same code in another case is a duplicate; a refused addition writes nothing.
    r.SetByName("Code_coureur", code.Lower());
    // Codes are compared without regard to case, so the small letters do not make a new
    // competitor.
    EXPECT_FALSE(cc::AddConcurrent(page));
    EXPECT_TRUE(prompt.entries.back().text.StartsWith("Le Code coureur "));
    // A new EXT whose bib is taken: refused before the Coureur row is written.
    base->GetTable("Resultat")->SetCellByName("Dossard", 0, "9");
    r.SetByName("Code_coureur", "EXT");
    r.SetByName("Dossard", "9");
    prompt.answers = {wxYES};
    const int before = db->engine->SelectInt("Select Count(*) From Coureur", 0);
    EXPECT_FALSE(cc::AddConcurrent(page));
    EXPECT_EQ(prompt.entries.back().text, wxString::FromUTF8("Le Dossard 9 a déjà été inscrit !"));
    // The bib is tested before anything is written. In the other order a refused registration
    // would leave a competitor without an entry in the event.
    EXPECT_EQ(db->engine->SelectInt("Select Count(*) From Coureur", 0), before);
}

TEST_P(CoureurSearchTest, CreationChecksRefuseWithTheirMessages)
{
    cc::Page page;
    page.base = base.get();
    std::vector<wxString> focused;
    // Stands in for the dialog: it notes the name of the control that would get the focus. It
    // refers to the local vector, which therefore has to live as long as the page is used.
    page.focusIdentite = [&focused](const wxString& control) { focused.push_back(control); };
    sqlRecord& r = Resultat();
    r.SetNull(-1);
    r.SetByName("Code_coureur", "KVB77");
    EXPECT_FALSE(cc::CheckCreationFields(page));
    EXPECT_EQ(prompt.entries.back().text, "Le Nom est vide ! ");
    EXPECT_EQ(prompt.entries.back().caption, wxString::FromUTF8("Erreur Création Coureur"));
    r.SetByName("Code_coureur", "EXT1");
    // An outside competitor passes without the fields that a national code needs, so the same
    // empty record is refused for KVB77 and accepted for EXT1.
    EXPECT_TRUE(cc::CheckCreationFields(page));
    r.SetByName("Code_coureur", "KVB77");
    r.SetByName("Nom", "A");
    r.SetByName("Sexe", "F");
    // A short year is completed to four digits in the record: 85 becomes 1985 and 5 becomes 2005,
    // while 2003 is left alone. The check therefore changes the record as well as judging it.
    for (const auto& [typed, stored] :
         {std::pair<const char*, const char*>{"85", "1985"}, {"5", "2005"}, {"2003", "2003"}})
    {
        r.SetByName("An", typed);
        EXPECT_TRUE(cc::CheckCreationFields(page));
        EXPECT_EQ(r.GetStringByName("An"), stored);
    }
    r.SetNullByName("An");
    r.SetByName("Code_coureur", "QRX");
    r.SetByName("Nom", "A");
    r.SetByName("Sexe", "F");
    // Filled by CheckCodeCoureur with the kind of creation that the code calls for.
    cc::Creation creation;
    prompt.answers = {wxYES};
    EXPECT_FALSE(cc::CheckCodeCoureur(page, creation));
    EXPECT_EQ(prompt.entries.back().text, wxString::FromUTF8("Le Prénom est vide ! "));
    // One entry for each refusal over a missing field so far, in order. The accepted checks in
    // between did not move the focus.
    EXPECT_EQ(focused, (std::vector<wxString>{"Nom", "Prenom"}));
    r.SetByName("Prenom", "B");
    r.SetByName("An", "2010");
    prompt.answers = {wxYES};
    EXPECT_FALSE(cc::CheckCodeCoureur(page, creation)) << "no school code";
    EXPECT_TRUE(prompt.entries.back().text.StartsWith("Le Code de l'Q.R.X."));
    // 13 characters: the member's code is the last ten.
    r.SetByName("Code_coureur", "QRX0123456789");
    // The code is three letters and ten digits long. The prefix tells the kind of creation and the
    // digits become the member's code in Brisalp, with the leading zero kept.
    ASSERT_TRUE(cc::CheckCodeCoureur(page, creation));
    EXPECT_EQ(creation.kind, cc::Creation::MembreBrisalp);
    EXPECT_EQ(r.GetStringByName("Nation"), "FRA");
    ASSERT_TRUE(cc::AddConcurrent(page)) << "creation and registration";
    EXPECT_EQ(db->engine->SelectInt("Select Count(*) From Brisalp Where Code = '0123456789'", 0), 1);
    // "KVB" bare: the question, the names' case, nothing created.
    r.SetByName("Code_coureur", "KVB");
    r.SetByName("Nom", "DE LA TOUR-ABC");
    prompt.answers = {wxYES};
    EXPECT_FALSE(cc::CheckCodeCoureur(page, creation));
    // Only the first letter of the whole name stays a capital. The name is changed in the record
    // even though the check returns false.
    EXPECT_EQ(r.GetStringByName("Nom"), "De la tour-abc");
    prompt.answers = {wxNO};
    r.SetByName("Code_coureur", "");
    EXPECT_FALSE(cc::CheckCodeCoureur(page, creation));
}

TEST_P(CoureurSearchTest, RaceTicketsFollowTheirNumberRules)
{
    cc::Page page;
    page.base = base.get();
    // A valid number has nine digits behind TIC and begins with 62. The second case breaks the
    // beginning, the third is one digit short, and a null message stands for an accepted code.
    const std::pair<const char*, const char*> cases[] = {
        {"TIC621234567", nullptr},
        {"TIC611234567", "Le Numéro de Ticket Course est invalide (doit commencer par 62 !)"},
        {"TIC62123456", "La longueur du Numéro de Ticket Course est invalide !"}};
    for (const auto& [code, message] : cases)
    {
        page.ticketChecks = true;
        EXPECT_EQ(cc::CheckNumeroTicketCourse(page, code), message == nullptr) << code;
        if (message)
        {
            EXPECT_EQ(prompt.entries.back().text, wxString::FromUTF8(message));
        }
        page.ticketChecks = false;
        // With the ticket checks switched off the same codes pass, the invalid ones included.
        EXPECT_TRUE(cc::CheckNumeroTicketCourse(page, code));
    }
    page.ticketChecks = true;
    Resultat().SetNull(-1);
    EXPECT_FALSE(cc::CheckTicketCourseFields(page));
    EXPECT_EQ(prompt.entries.back().caption, "Information Ticket Course");
}

TEST_P(CoureurSearchTest, JournalRowsOnlyAwayFromTheLocalDatabase)
{
    MessageLines lines;
    cc::Page page;
    page.base = base.get();
    page.sink = &lines;
    // On the local database no journal row is written, as the creation case shows. Here the page
    // claims to be elsewhere.
    page.local = false;
    page.profile = "secretaire";
    EXPECT_TRUE(cc::AddJournal(page, "KVB1", "DUPONT Marie", 2));
    // 2 is a modification and 3 a deletion. A number that is neither, such as 9, is recorded as a
    // creation.
    EXPECT_TRUE(cc::AddJournal(page, "KVB2", "DUPUIS Paul", 9));
    std::unique_ptr<sqlTable> rows(db->engine->SelectTable(
        "Select Code_evenement, Type_action, Utilisateur, Identite From Resultat_Journal Order By Type_action"));
    // One check for both the pointer and the number of rows, because a failed query gives no table
    // to ask. Sorting by action puts the creation in row 0, whatever the order of the calls.
    ASSERT_TRUE(rows && rows->GetNbRows() == 2);
    // GetCell takes the column first and the row second.
    EXPECT_EQ(rows->GetCell(1, 0), wxString::FromUTF8("Création"));
    EXPECT_EQ(rows->GetCell(1, 1), "Modification");
    EXPECT_EQ(rows->GetCellInt(0, 0), 5);
    EXPECT_EQ(rows->GetCell(2, 0), "secretaire");
    EXPECT_EQ(lines.lines.front().first, "Modification Coureur KVB1 - DUPONT Marie ok ...");
    EXPECT_EQ(cc::JournalAction(3), "Suppression");
}

TEST_P(CoureurSearchTest, StoringFoundRowsAsksBeforeUpdatingAndGoesOnAfterAFailure)
{
    // The database refuses competitor KVB2.
    const wxString trigger =
        GetParam() == "sqlite"
            ? "Create Trigger refuse_kvb2 Before Insert On Resultat When New.Code_coureur = 'KVB2' Begin Select "
              "Raise(Abort, 'refused'); End"
            : "Create Trigger refuse_kvb2 Before Insert On Resultat For Each Row Begin If New.Code_coureur = 'KVB2' "
              "Then Signal Sqlstate '45000' Set Message_text = 'refused'; End If; End";
    ASSERT_TRUE(db->engine->Query(trigger));
    MessageLines lines;
    cc::Page page;
    page.base = base.get();
    page.sink = &lines;
    myCoureur model(base.get());
    model.SetSource("KVB", false);
    // An empty code leaves just the source's prefix, so the search finds all national licences.
    model.SetSearchText("code", "");
    ASSERT_GE(model.Search(-1), 3);
    sqlTable& found = *model.GetTable();
    std::vector<cc::Stored> results;
    for (const char* code : {"KVB1", "KVB2", "KVB3"})
    {
        ASSERT_TRUE(model.Inscrire(found.GetIndexRowByName("Code_coureur", code)));
        // Works in two steps: Inscrire copies the found row into the records, then
        // StoreInscription writes the records. Each competitor must be stored before the next one
        // is copied, since both use the same record.
        results.push_back(cc::StoreInscription(page));
    }
    // The refused competitor is reported as Failed and the one after it is still created, so one
    // bad row does not end the series.
    EXPECT_EQ(results, (std::vector<cc::Stored>{cc::Stored::Created, cc::Stored::Failed, cc::Stored::Created}));
    EXPECT_EQ(db->engine->SelectInt("Select Count(*) From Resultat Where Code_evenement = 5", 0), 2);
    // Registered already: asked; No leaves it, Yes updates and journals a modification.
    ASSERT_TRUE(model.Inscrire(found.GetIndexRowByName("Code_coureur", "KVB1")));
    prompt.answers = {wxNO};
    EXPECT_EQ(cc::StoreInscription(page), cc::Stored::Skipped);
    EXPECT_TRUE(prompt.entries.back().text.StartsWith("Le Coureur KVB1 est "));
    prompt.answers = {wxYES};
    // The count below stays 2: the existing row is changed and no second one is added for the same
    // competitor.
    EXPECT_EQ(cc::StoreInscription(page), cc::Stored::Updated);
    EXPECT_EQ(lines.lines.back().first, "Modification Coureur KVB1 - DUPONT Marie ok ...");
    EXPECT_EQ(db->engine->SelectInt("Select Count(*) From Resultat Where Code_evenement = 5", 0), 2);
}

// ---------------------------------------------------------------- the club site

namespace
{
// A folder of the HTTPS test server standing for the club site.
struct CoureurClubSite
{
    CoureurClubSite(const char* https, const char* files)
    {
        const char* authority = std::getenv("RT_TEST_CA");
        // The test server's certificate is checked against this authority. Without the variable
        // the setting is empty; the destructor resets it, because it applies to the whole program.
        sqlCURL::SetCertificateAuthority(authority ? wxString::FromUTF8(authority) : wxString());
        // The process number in the name keeps test programs that run at the same time out of each
        // other's folder.
        const wxString name = wxString::Format("rt-club-%d", static_cast<int>(getpid()));
        url = wxString::FromUTF8(https) + "/files/" + name;
        path = wxString::FromUTF8(files) + "/" + name;
        wxFileName::Mkdir(path + "/resultat/echange", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "main");
        // Passing the parent to the constructor hangs the node into the tree. SetRoot then gives
        // the tree to the document, which deletes it, so there is no delete here.
        auto* club = new wxXmlNode(root, wxXML_ELEMENT_NODE, "club_qrx");
        club->AddAttribute("server", url);
        settings.SetRoot(root);
        // The services keep a pointer to the member settings. The object must therefore not be
        // copied or moved, and settings is declared before app so that it is destroyed after it.
        app.settings = &settings;
    }
    ~CoureurClubSite()
    {
        wxFileName::Rmdir(path, wxPATH_RMDIR_RECURSIVE);
        sqlCURL::SetCertificateAuthority(wxString());
    }
    // Replaces the answer for the next request. The temporary file object is closed at the end of
    // the statement, so the content is complete on disk before the server reads it.
    void Reply(const std::string& json) const
    {
        wxFFile(path + "/resultat/echange/brisalp.php", "w").Write(wxString::FromUTF8(json));
    }
    wxString url, path;
    advXmlDocument settings;
    TestAppServices app;
};
} // namespace

TEST_P(CoureurSearchTest, OnlineMembersComeFromTheClubSiteStrictly)
{
    const char* https = std::getenv("RT_HTTPS_URL");
    const char* files = std::getenv("RT_HTTPS_FILES");
    // The online case needs a running server and its folder. Without them it is skipped, and
    // TearDown then leaves out the count of failed checks.
    if (!https || !files)
        GTEST_SKIP() << "no HTTPS test server";
    CoureurClubSite site(https, files);
    // Has to be on before SetSource, which otherwise chooses the local table.
    myCoureur::RechercheEnLigne = true;
    myCoureur model(base.get());
    model.SetSource("QRX", false);
    model.SetSearchText("Nom", "DUPONT, Marie");
    // The first member is complete, the second has values of the wrong type, and the third entry
    // is a bare number and no object. Only the first two become rows.
    site.Reply(R"({"erreur":0,"brisalp":[{"Code_coureur":"KVB00452","Nom":"DUPONT","Prenom":"Marie","Sexe":"F",)"
               R"("An":"2010","Pts":"12.5","Adresse":"1 rue","Ville":"Annecy"},)"
               R"({"Code_coureur":"QRX77","Nom":5,"Prenom":null,"An":"x"}, 7]})");
    ASSERT_EQ(model.Search(25), 2);
    const sqlTable& members = *model.GetTable();
    // The licence code is turned back into a member's code: L followed by the number filled up to
    // nine digits, so KVB00452 gives L000000452. A QRX code just loses its prefix, so QRX77 gives
    // 77.
    EXPECT_EQ(members.GetCellByName("Code", 0), "L000000452");
    EXPECT_EQ(members.GetCellByName("Code_coureur", 0), "KVB00452");
    EXPECT_EQ(members.GetCellByName("Adresse1", 0), "1 rue");
    EXPECT_EQ(members.GetCellIntByName("An", 0), 2010);
    EXPECT_EQ(members.GetCellDoubleByName("Point", 0), 12.5) << "the points the site answers";
    EXPECT_EQ(members.GetCellByName("Code", 1), "77");
    EXPECT_TRUE(members.IsCellNullByName("Nom", 1)) << "a number is no name";
    // Registers the row under the code the site sent, with its zeros, and not under one rebuilt
    // from the member's code as for the local table.
    ASSERT_TRUE(model.Inscrire(0));
    EXPECT_EQ(Resultat().GetStringByName("Code_coureur"), "KVB00452");
    EXPECT_EQ(base->GetRecord("Resultat_Adresse")->GetStringByName("Ville"), "Annecy");

    // The HTTP layer reports a reply that is not JSON as a failed check.
    expectedAsserts = 1;
    // Four ways to fail: no JSON, no "erreur" field, an error number above 0, and a list where an
    // object is expected. Each gives no rows, but only the first makes a consistency check fail,
    // so one is expected in total.
    for (const char* bad : {"not json", R"({"brisalp":[]})", R"({"erreur":2,"msg_erreur":["x"]})", "[1,2]"})
    {
        site.Reply(bad);
        EXPECT_EQ(model.Search(25), 0) << bad;
    }
    MessageLines lines;
    site.Reply(R"({"erreur":1,"msg_erreur":["Club inconnu"]})");
    // Called directly to pass a sink for the messages. On an error the result is null, and the
    // texts sent by the site follow the line with their number.
    EXPECT_EQ(myBaseContext::DownloadBrisalpWebClubInto(*base, {{"limit", "1"}}, &lines, false), nullptr);
    // Fatal, because the next lines read the entries 1 and 2.
    ASSERT_GE(lines.lines.size(), 3u);
    EXPECT_EQ(lines.lines[1].first, "*** Nombre d'erreurs = 1 ***");
    EXPECT_EQ(lines.lines[2].first, "Club inconnu");
}

// The cases above are parameterised, and GoogleTest runs such a case only for the values it is
// instantiated with; this line supplies the engines.
RT_ON_EVERY_ENGINE(CoureurSearchTest);
