// The 17 views of the reference-table browser without a window: their
// statements and titles as texts, their columns on the table, and their rows
// read from a competition database on SQLite and on the test MariaDB
// (active season by default, parameter values matched literally, a private
// table that leaves the base's own one alone); and the browser's rules: new
// rows' keys, official rows, nested browsers' parameters, the forerunner
// completion.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "luaTable.h"
#include "myBase.h"
#include "myBaseTestSupport.h"
#include "myReferenceViews.h"
#include "sqlData.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace referenceViewsTest
{
namespace views = myReferenceViews;

// A table of that name with text columns of those names.
std::unique_ptr<sqlTable> Shape(const wxString& name, const wxString& columns)
{
    // Builds a table without rows or database. The names are trimmed, so the list may have blanks
    // after its commas. All columns are text, which is enough where only names matter.
    auto table = std::make_unique<sqlTable>(name);
    for (const wxString& column : wxSplit(columns, ','))
        table->AddColumn(new sqlField(new sqlChar(sqlTypeText, wxString()), column.Strip(wxString::both)));
    return table;
}

// The columns the views' conditions ask about. Query() drops a condition whose column is missing,
// so a shape with all of these gives the full statement.
const char* const kCodes = "Code_activite,Code_saison,Code_entite,Code_grille,Code_discipline,Code_tremplin,Matricule";

// Each field gets a different value, so a condition or a title that took the wrong parameter would
// show in the expected text.
views::Params P(const char* table)
{
    views::Params p;
    p.table = table;
    p.activite = "ALP";
    p.entite = "KVB";
    p.saison = "2024";
    p.grille = "U16";
    p.discipline = "SL";
    p.tremplin = "HS90";
    return p;
}

wxString U(const char* text)
{
    // The source literals are UTF-8; converting them explicitly keeps the accents right whatever
    // the locale.
    return wxString::FromUTF8(text);
}

TEST(ReferenceViews, EveryViewGivesItsStatementAndTitle)
{
    struct Case
    {
        const char* table;
        const char* query;
        const char* title;
    };
    // The texts are compared character by character, including the double blanks in the titles.
    // Each shape offers all the code columns, so a view that filters by fewer, such as Medaille by
    // its discipline alone, does so by its own choice. Its title carries an accent that the SQL
    // table name must not have.
    const Case cases[] = {
        {"Activite", "Select * from Activite Order By Code", "Table Activite"},
        {"Entite", "Select * from Entite Order By Code", "Table Entite"},
        {"Saison", "Select * from Saison Order By Code", "Table Saison"},
        {"Origine", "Select * from Origine Order By Code", "Table Origine"},
        {"Grille_Point_Place", "Select * from Grille_Point_Place Where Code_saison = '2024' Order By Ordre",
         "Table Grille_Point_Place"},
        {"Place_Valeur",
         "Select * from Place_Valeur Where Code_activite = 'ALP' And Code_saison = '2024' And Code_entite = 'KVB' "
         "And Code_grille = 'U16' Order By Place",
         "Table Place_Valeur"},
        {"Discipline",
         "Select * from Discipline Where Code_activite = 'ALP' And Code_saison = '2024' And Code_entite = 'KVB' "
         "Order By Ordre",
         "Table Discipline  - Activité ALP - Entité KVB - Saison  2024"},
        {"Medaille", "Select * from Medaille Where Code_discipline = 'SL' Order By Borne_sup Asc",
         "Table Médaille  - Discipline SL"},
        {"Grille_Categorie",
         "Select * from Grille_Categorie Where Code_activite = 'ALP' And Code_saison = '2024' And Code_entite = "
         "'KVB' Order By Ordre",
         "Table Grille_Categorie  - Activité ALP - Entité KVB - Saison  2024"},
        {"Categorie",
         "Select * from Categorie Where Code_activite = 'ALP' And Code_saison = '2024' And Code_entite = 'KVB' And "
         "Code_grille = 'U16' Order By Ordre",
         "Table Categorie  - Activité ALP - Entité KVB - Saison  2024 - Grille  U16"},
        {"Regroupement",
         "Select * from Regroupement Where Code_activite = 'ALP' And Code_saison = '2024' And Code_entite = 'KVB' "
         "Order By Ordre",
         "Table Regroupement  - Activité ALP - Entité KVB - Saison  2024"},
        {"Pistes",
         "Select * from Pistes Where Code_saison = '2024' And Code_activite = 'ALP' And Matricule >= 0 Order By "
         "Matricule",
         "Table Pistes  - Activité ALP - Saison  2024"},
        {"Tremplin_Compensation",
         "Select * from Tremplin_Compensation Where Code_tremplin = 'HS90' Order By "
         "Plateforme Asc",
         "Table Tremplin_Compensation  - Code HS90"},
        {"PointMinute", "Select * from PointMinute Order By Ordre", "Table PointMinute"},
        {"Ouvreur", "Select * from Ouvreur Order By Nom, Prenom", "Table Ouvreur"},
    };
    for (const Case& c : cases)
    {
        const auto shape = Shape(c.table, kCodes);
        // The shape has the view's name and the common code columns, so the statement depends only
        // on the parameters and the view's own rules.
        EXPECT_EQ(views::Query(P(c.table), *shape), c.query) << c.table;
        EXPECT_EQ(views::Title(P(c.table)), U(c.title)) << c.table;
    }
    // The two read whole by their primary key.
    auto hills = Shape("Tremplin", "Code,Nom");
    // These views sort by the table's primary key, so the key must be set on the shape before the
    // statement is asked for.
    hills->SetPrimary("Code");
    EXPECT_EQ(views::Query(P("Tremplin"), *hills), "Select * From Tremplin Order By Code");
    EXPECT_EQ(views::Title(P("Tremplin")), "Table Tremplin");
    auto metres = Shape("PointMetre", "Lg_mini,Lg_maxi,Valeur");
    metres->SetPrimary("Lg_mini");
    EXPECT_EQ(views::Query(P("PointMetre"), *metres), "Select * From PointMetre Order By Lg_mini");

    // The 15 cases of the table above plus Tremplin and PointMetre make 17, so a view added
    // without a case here is noticed.
    EXPECT_EQ(views::Names().size(), 17u);
    for (const char* other : {"discipline", "DISCIPLINE", "Disciplines", ""})
    {
        // Names must match exactly, case included. An unknown name gives an empty statement, so
        // callers can tell it from a view.
        EXPECT_FALSE(views::IsView(other));
        EXPECT_EQ(views::Query(P(other), *Shape(other, kCodes)), "") << other;
    }
}

TEST(ReferenceViews, ValuesAreLiteralsAndMissingColumnsAreLeftOut)
{
    views::Params p = P("Discipline");
    // The quote is doubled in the statement, while the single backslash (written twice in C++)
    // stays single. The database test below checks that both values also match real rows.
    p.activite = "A'B";
    p.entite = "X\\";
    EXPECT_EQ(views::Query(p, *Shape("Discipline", kCodes)),
              "Select * from Discipline Where Code_activite = 'A''B' And Code_saison = '2024' And Code_entite = 'X\\' "
              "Order By Ordre");
    // A slope table without seasons: the slopes of every season.
    EXPECT_EQ(views::Query(P("Pistes"), *Shape("Pistes", "Matricule,Code_activite")),
              "Select * from Pistes Where Code_activite = 'ALP' And Matricule >= 0 Order By Matricule");
}

TEST(ReferenceViews, TheColumnsFollowTheView)
{
    // More columns than any of the cases shows, such as Categorie and the code columns, so the
    // visible list is a real selection.
    const wxString slopeColumns = "Matricule,Code_activite,Code_saison,Nom_station,Nom_piste,Categorie,Discipline,"
                                  "Altitude_depart,Altitude_arrivee,Montee_denivele,Montee_totale,Longueur,"
                                  "Homologation_fis,Homologation_kvb";
    struct Case
    {
        const char* activity;
        const char* visible;
        const char* depart;
        const char* arrivee;
    };
    // The activity decides both the columns and the altitude labels: ALP speaks of start and
    // finish, NOR of highest and lowest. FOND gets the short list without altitudes, and its null
    // labels mean that they are not checked.
    const Case cases[] = {
        {"ALP",
         "Matricule, Nom_station, Nom_piste, Discipline, Altitude_depart, Altitude_arrivee, Homologation_fis, "
         "Homologation_kvb",
         "Alt. Départ", "Alt. Arrivée"},
        {"NOR",
         "Matricule, Nom_station, Nom_piste, Discipline, Altitude_depart, Altitude_arrivee, Montee_denivele, "
         "Montee_totale, Longueur, Homologation_kvb",
         "Alt. Maxi", "Alt. Mini"},
        {"FOND", "Matricule, Nom_station, Nom_piste", nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        views::Params p = P("Pistes");
        p.activite = c.activity;
        auto table = Shape("Pistes", slopeColumns);
        EXPECT_EQ(views::VisibleColumns(p, *table), c.visible) << c.activity;
        views::ApplyColumns(p, *table);
        EXPECT_EQ(table->GetColumnLabelByName("Nom_station"), "Station");
        // Categorie is labelled although no case lists it as visible, so labels do not depend on
        // visibility.
        EXPECT_EQ(table->GetColumnLabelByName("Categorie"), U("Catégorie"));
        EXPECT_EQ(table->GetColumnWidthByName("Nom_station"), 30);
        if (c.depart)
        {
            EXPECT_EQ(table->GetColumnLabelByName("Altitude_depart"), U(c.depart));
            EXPECT_EQ(table->GetColumnLabelByName("Altitude_arrivee"), U(c.arrivee));
        }
    }

    auto minutes = Shape("PointMinute", "Ordre,Piste,Point,Point_sec");
    views::ApplyColumns(P("PointMinute"), *minutes);
    // The two point columns have different precision: whole numbers for Point, six decimals for
    // Point_sec.
    EXPECT_EQ(minutes->GetColumnFormatByName("Point"), "%7.0lf");
    EXPECT_EQ(minutes->GetColumnFormatByName("Point_sec"), "%8.6lf");
    EXPECT_EQ(minutes->GetColumnLabelByName("Point"), "Pts/Minutes");

    auto disciplines = Shape("Discipline", "Code_activite,Ordre,Code,Libelle,Sexe,Officiel");
    views::ApplyColumns(P("Discipline"), *disciplines);
    // The label need not resemble the column's name: Sexe is shown as "Type".
    EXPECT_EQ(disciplines->GetColumnLabelByName("Sexe"), "Type");
    EXPECT_EQ(disciplines->GetColumnLabelByName("Libelle"), U("Libellé"));
    // Only the columns the table has.
    EXPECT_EQ(views::VisibleColumns(P("Discipline"), *disciplines), "Ordre, Code, Libelle, Officiel, Sexe");
    // Tremplin has no column list of its own, and the result is an empty text even though the
    // table has columns.
    EXPECT_EQ(views::VisibleColumns(P("Tremplin"), *Shape("Tremplin", "Code,Nom")), "");
    EXPECT_TRUE(views::IsReadOnly("Ouvreur"));
    EXPECT_FALSE(views::IsReadOnly("Activite"));
}

TEST(ReferenceViews, DetailsToolsAndNestedParameters)
{
    EXPECT_EQ(views::DetailsOf("Grille_Categorie", "KVB").label, U("Détails"));
    EXPECT_EQ(views::DetailsOf("Grille_Point_Place", "").bitmap, "32x32_update.png");
    // For Discipline the button depends on the entity code, compared with its case: "QRX" has one,
    // "KVB" and "qrx" have none. An empty label means that the view offers no details.
    EXPECT_EQ(views::DetailsOf("Discipline", "QRX").label, U("Médailles"));
    EXPECT_EQ(views::DetailsOf("Discipline", "KVB").label, "");
    EXPECT_EQ(views::DetailsOf("Discipline", "qrx").label, "");
    EXPECT_EQ(views::DetailsOf("Tremplin", "").label, "Compensations");
    EXPECT_EQ(views::DetailsOf("Activite", "").label, "");

    // Two grids that differ in their code and in the case of their official mark: U16 has "O", U18
    // has "o".
    auto grids = Shape("Grille_Categorie", "Code_activite,Code_entite,Code_saison,Code,Officiel");
    grids->SetNbRows(2);
    for (int row = 0; row < 2; ++row)
    {
        grids->SetCellByName("Code_activite", row, "ALP");
        grids->SetCellByName("Code_entite", row, "KVB");
        grids->SetCellByName("Code_saison", row, "2024");
        grids->SetCellByName("Code", row, row ? "U18" : "U16");
    }
    grids->SetCellByName("Officiel", 0, "O");
    grids->SetCellByName("Officiel", 1, "o");
    luaTable nested;
    // The flag starts false and is true after the first call, so each of the two calls must really
    // set it; leaving it alone would fail one of the checks.
    bool readOnly = false;
    ASSERT_TRUE(views::DetailsParams(*grids, 0, nested, readOnly));
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(nested.GetString("table"), "Categorie");
    EXPECT_EQ(nested.GetString("code_grille"), "U16");
    EXPECT_EQ(nested.GetString("code_saison"), "2024");
    // The season carried by the nested parameters wins; "2030" is only the fallback for a record
    // without one.
    EXPECT_EQ(views::ReadParams(nested, "2030").saison, "2024");
    luaTable second;
    ASSERT_TRUE(views::DetailsParams(*grids, 1, second, readOnly));
    // Only a capital "O" marks an official row, so the grid with "o" stays editable.
    EXPECT_FALSE(readOnly);
    // The answer is the row number in the table, not the position in the list: row 0 stands second
    // in {1, 0}. Without an official row among those given, the result is -1.
    EXPECT_EQ(views::FirstOfficial(*grids, {1, 0}), 0);
    EXPECT_EQ(views::FirstOfficial(*grids, {1}), -1);

    // Asking for the details of a view that has none is a programming error: it raises an
    // assertion, which the counter catches, and returns false.
    AssertCounter asserts;
    luaTable none;
    EXPECT_FALSE(views::DetailsParams(*Shape("Activite", "Code"), 0, none, readOnly));
    EXPECT_GE(asserts.Count(), 1);
}

TEST(ReferenceViews, NewRowsGetTheKeysOfTheirView)
{
    // Both tables get the same columns, so what is filled and what stays empty is decided by the
    // view alone.
    const wxString columns = "Code_activite,Code_entite,Code_saison,Code_grille,Code_origine,Code_discipline,Code";
    views::Params p = P("Medaille");
    auto medals = Shape("Medaille", columns);
    medals->SetNbRows(1);
    views::FillNewRow(p, *medals, 0);
    EXPECT_EQ(medals->GetCellByName("Code_discipline", 0), "SL");
    // Code_origine receives the fixed text "-", which does not come from the parameters.
    EXPECT_EQ(medals->GetCellByName("Code_origine", 0), "-");
    EXPECT_EQ(medals->GetCellByName("Code_saison", 0), "2024");
    auto categories = Shape("Categorie", columns);
    categories->SetNbRows(1);
    views::FillNewRow(P("Categorie"), *categories, 0);
    // The parameters do hold the discipline "SL", and the column exists, but it is not a key of
    // this view and must stay empty.
    EXPECT_EQ(categories->GetCellByName("Code_discipline", 0), "");
    EXPECT_EQ(categories->GetCellByName("Code_grille", 0), "U16");
    EXPECT_EQ(categories->GetCellByName("Code_activite", 0), "ALP");
    // The row's own code is left for the user to enter.
    EXPECT_EQ(categories->GetCellByName("Code", 0), "");
}

// ---------------------------------------------------------------- on a database

class ReferenceViewsBase : public CompetitionTest
{
protected:
    // The rows are chosen so that each filter has something to reject: another season, another
    // activity, another discipline, a negative slope number. They are inserted out of their
    // display order, so a missing Order By would be likely to show.
    std::initializer_list<wxString> FirstStatements() const override
    {
        // An initializer_list does not own its elements. Being static keeps the array behind it
        // alive after the return; a local one would leave the caller with dangling strings.
        static const std::initializer_list<wxString> statements = {
            "Delete From Discipline Where Code_entite = 'TST'",
            "Insert Into Discipline (Code_activite, Code_entite, Code_saison, Code, Ordre, Officiel) Values "
            "('ALP', 'TST', '2031', 'SL', 2, 'O'), ('ALP', 'TST', '2031', 'GS', 1, NULL), "
            "('ALP', 'TST', '2030', 'DH', 1, NULL), ('A''B', 'TST', '2031', 'Q1', 1, NULL), "
            "('X\\', 'TST', '2031', 'B1', 1, NULL)",
            "Insert Into Medaille (Code_discipline, Borne_sup, Libelle) Values ('SLT', 30, 'Or'), ('SLT', 10, "
            "'Argent'), ('SLT', 20, 'Bronze'), ('GST', 5, 'Autre')",
            "Insert Into Pistes (Matricule, Code_activite, Code_saison, Nom_piste) Values (-1, 'ALP', '2031', "
            "'Aucune'), (7, 'ALP', '2031', 'Verte'), (3, 'ALP', '2031', 'Bleue'), (4, 'NOR', '2031', 'Boucle'), "
            "(8, 'ALP', '2030', 'Rouge')",
            "Insert Into Moniteur (Matric, Nom, Prenom) Values ('1234', 'Martin', 'Jeanne')",
        };
        return statements;
    }

    // Builds the parameters as a browser would, without a season, so ReadParams() takes the active
    // one. A test that needs a given season must set it before calling this.
    views::Params Params(const char* table, const char* activity = "ALP")
    {
        luaTable record;
        record.SetString("table", table);
        record.SetString("code_entite", "TST");
        record.SetString("code_activite", activity);
        return views::ReadParams(record, base->GetActiveSaison());
    }

    // Keeps the table's row order, so the comparisons check the sorting as well as the selection.
    std::vector<wxString> Column(const sqlTable& table, const char* column)
    {
        std::vector<wxString> out;
        for (int row = 0; row < table.GetNbRows(); ++row)
            out.push_back(table.GetCellByName(column, row));
        return out;
    }
};

TEST_P(ReferenceViewsBase, TheViewsReadTheirRowsIntoAPrivateTable)
{
    // Must come before the calls to Params(), which read the active season at that moment.
    base->SetActiveSaison("2031");
    sqlTable* shared = base->GetTable("Discipline");
    ASSERT_NE(shared, nullptr);
    // Gives the base's own table a known number of rows. If a load went into it instead of the
    // private table, the comparison further down would fail.
    shared->SetNbRows(3);
    const int sharedRows = shared->GetNbRows();

    auto table = views::NewViewTable(*base, "Discipline");
    ASSERT_NE(table, nullptr);
    // Without a season: the active one, in the title too.
    const views::Params p = Params("Discipline");
    EXPECT_EQ(views::Title(p), U("Table Discipline  - Activité ALP - Entité TST - Saison  2031"));
    ASSERT_TRUE(views::Load(*base, p, *table));
    // GS has Ordre 1 and SL 2, so GS comes first although it was inserted second. DH belongs to
    // season 2030 and is left out.
    EXPECT_EQ(Column(*table, "Code"), (std::vector<wxString>{"GS", "SL"}));
    // Quotes and backslashes are matched as they are.
    for (const auto& [activity, code] : {std::pair<const char*, const char*>{"A'B", "Q1"}, {"X\\", "B1"}})
    {
        // The same table is loaded again each time, and finding exactly one row shows that a load
        // replaces the earlier rows instead of adding to them.
        ASSERT_TRUE(views::Load(*base, Params("Discipline", activity), *table));
        EXPECT_EQ(Column(*table, "Code"), std::vector<wxString>{code}) << activity;
    }
    EXPECT_EQ(shared->GetNbRows(), sharedRows);
    EXPECT_TRUE(sink.lines.empty()) << SinkLines(sink);

    auto medals = views::NewViewTable(*base, "Medaille");
    views::Params m = Params("Medaille");
    // Params() fills no discipline, and this view filters by nothing else, so it is set by hand.
    m.discipline = "SLT";
    ASSERT_TRUE(views::Load(*base, m, *medals));
    // Sorted by Borne_sup: 10, 20, 30. The row of discipline GST is left out.
    EXPECT_EQ(Column(*medals, "Libelle"), (std::vector<wxString>{"Argent", "Bronze", "Or"}));

    auto slopes = views::NewViewTable(*base, "Pistes");
    ASSERT_TRUE(views::Load(*base, Params("Pistes"), *slopes));
    // Slopes 3 and 7 remain, in that order. Number -1 fails the condition on Matricule, 4 belongs
    // to NOR and 8 to season 2030.
    EXPECT_EQ(Column(*slopes, "Nom_piste"), (std::vector<wxString>{"Bleue", "Verte"}));

    auto hills = views::NewViewTable(*base, "Tremplin");
    ASSERT_TRUE(views::Load(*base, Params("Tremplin"), *hills));
    EXPECT_EQ(views::VisibleColumns(Params("Tremplin"), *hills), "");
    EXPECT_TRUE(sink.lines.empty()) << SinkLines(sink);

    // The counter is created only here, so that it counts nothing but the assertion of the call
    // below. A name in the wrong case gives no table.
    AssertCounter asserts;
    EXPECT_EQ(views::NewViewTable(*base, "discipline"), nullptr);
    EXPECT_EQ(asserts.Count(), 1);
}

TEST_P(ReferenceViewsBase, EveryViewReadsTheShippedSchema)
{
    for (const wxString& name : views::Names())
    {
        auto table = views::NewViewTable(*base, name);
        ASSERT_NE(table, nullptr) << name;
        EXPECT_TRUE(views::Load(*base, Params(name.utf8_str()), *table)) << name;
        views::ApplyColumns(Params(name.utf8_str()), *table);
        // Tremplin is excepted because its column list is empty. The call is still made for it,
        // being the left side of the condition.
        EXPECT_TRUE(table->SetVisibleColumns(views::VisibleColumns(Params(name.utf8_str()), *table)) ||
                    name == "Tremplin")
            << name;
    }
    // An error line from any of the loads would be found here, so this check matters even where
    // Load() returned true.
    EXPECT_TRUE(sink.lines.empty()) << SinkLines(sink);
}

TEST_P(ReferenceViewsBase, AForerunnerCodeFillsTheInstructorsName)
{
    auto table = views::NewViewTable(*base, "Ouvreur");
    table->SetNbRows(1);
    table->SetCellByName("Code", 0, "1234");
    ASSERT_TRUE(views::CompleteOuvreur(*base, *table, 0));
    EXPECT_EQ(table->GetCellByName("Nom", 0), "Martin");
    EXPECT_EQ(table->GetCellByName("Prenom", 0), "Jeanne");
    // An unknown number, a text that is no number, and a value too large for 32 bits. The first
    // one must clear the name left by 1234; the others must leave the cells empty. None of them
    // counts as a failure, so the result stays true.
    for (const char* unknown : {"99", "abc", "99999999999999"})
    {
        table->SetCellByName("Code", 0, unknown);
        ASSERT_TRUE(views::CompleteOuvreur(*base, *table, 0));
        EXPECT_EQ(table->GetCellByName("Nom", 0), "") << unknown;
        EXPECT_EQ(table->GetCellByName("Prenom", 0), "") << unknown;
    }
}

TEST_P(ReferenceViewsBase, AFailingQueryIsTheEnginesErrorLine)
{
    // The view's table is made while the database table still exists, so only the load meets the
    // failure.
    auto table = views::NewViewTable(*base, "Tremplin_Compensation");
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(db->Run({"Drop Table Tremplin_Compensation"}));
    // Load() returns true even though the statement failed. The failure shows only in the message
    // lines and in the empty table, so a caller must not read true as "rows were read".
    EXPECT_TRUE(views::Load(*base, Params("Tremplin_Compensation"), *table));
    EXPECT_EQ(table->GetNbRows(), 0);
    EXPECT_FALSE(sink.lines.empty());
}

RT_ON_EVERY_ENGINE(ReferenceViewsBase);
} // namespace referenceViewsTest
