// Categories of competitors and the conditions of races: the first category
// that admits a sex and birth year, the distance of a base category, the
// default category of a race, and a race's condition as a Lua row filter and
// as SQL, both run against the same rows on SQLite and on the test MariaDB.
#include <memory>
#include <tuple>

#include <gtest/gtest.h>

#include "luaRowCondition.h"
#include "myBase.h"
#include "myBaseRankingTestSupport.h"
#include "myBaseTestSupport.h"
#include "sqlRecord.h"

namespace
{
using rankingTest::kNull;

// A categories table: code, first and last year (kNull: none), sex, type.
std::unique_ptr<sqlTable> CategoryRows(
    std::initializer_list<std::tuple<const char*, int, int, const char*, const char*>> rows, sqlTable* into = nullptr)
{
    // Stays null when the caller passes a table of its own: the rows then go into that table and
    // the return value is empty, so the calls that fill a table of the base ignore it. With no
    // table given, the caller owns the one made here.
    std::unique_ptr<sqlTable> made;
    if (!into)
    {
        made = std::make_unique<sqlTable>("Categorie");
        for (const char* column : {"Code", "Sexe", "Type"})
            made->AddColumnChar(column);
        made->AddColumnLong("An_min");
        made->AddColumnLong("An_max");
        into = made.get();
    }
    // Rows of an earlier call or of a loader go first, so the list given is the whole content, in
    // its order. That order matters to the searches for the first category that fits.
    into->RemoveAllRows();
    for (const auto& [code, min, max, sexe, type] : rows)
    {
        const int r = into->AddRow();
        into->SetCellByName("Code", r, code);
        rankingTest::Set(*into, r, "An_min", min);
        rankingTest::Set(*into, r, "An_max", max);
        into->SetCellByName("Sexe", r, sexe);
        into->SetCellByName("Type", r, type);
    }
    return made;
}

// The in-memory races: category, sex, distance.
void SetRaces(myBase& base, std::initializer_list<std::tuple<const char*, const char*, const char*>> rows)
{
    sqlTable* races = base.GetTable("Epreuve");
    races->RemoveAllRows();
    // Races are numbered from 1 in list order, all in event 4, so a test that passes a single race
    // asks for its filter with code 1.
    int code = 1;
    for (const auto& [category, sexe, distance] : rows)
    {
        const int r = races->AddRow();
        races->SetCellIntByName("Code_evenement", r, 4);
        races->SetCellIntByName("Code_epreuve", r, code++);
        races->SetCellByName("Code_categorie", r, category);
        races->SetCellByName("Sexe", r, sexe);
        races->SetCellByName("Distance", r, wxString::FromUTF8(distance));
    }
}

class CategoryTest : public CompetitionTest
{
protected:
    void SetUp() override
    {
        CompetitionTest::SetUp();
        // The last test hands Lua text to CopyWhere, so the row conditions are installed before
        // any test body runs.
        luaRowCondition::Install();
    }
};
} // namespace

TEST(CategoryOfACompetitor, TheFirstCategoryThatAdmitsTheSexAndYear)
{
    // The order decides between overlapping categories: ALL admits everyone and would hide the
    // others if it came first. Its type is R and the others' is C, and both kinds can be found.
    // A10 carries the sex X and still admits a boy of 2020.
    auto categories = CategoryRows({{"U14", 2008, 2009, "T", "C"},
                                    {"U16", 2006, 2007, "M", "C"},
                                    {"U16F", 2006, 2007, "F", "C"},
                                    {"OPEN_MIN", kNull, 2005, "T", "C"},
                                    {"A10", 2010, kNull, "X", "C"},
                                    {"ALL", kNull, kNull, "T", "R"}});
    struct Case
    {
        const char* sexe;
        int an;
        const char* code;
    };
    // For a girl of 2007, U14 fails on the years and U16 on the sex, so U16F is the answer. For
    // 1950, only the missing lower bound of OPEN_MIN lets the year in before ALL is reached.
    for (const Case& c : {Case{"F", 2007, "U16F"}, Case{"M", 2007, "U16"}, Case{"F", 2009, "U14"},
                          Case{"M", 2009, "U14"}, Case{"F", 1950, "OPEN_MIN"}, Case{"M", 2020, "A10"},
                          // No birth year: only the category without years.
                          Case{"F", 0, "ALL"}, Case{"F", -1, "ALL"},
                          // A sex the categories name nowhere: the open ones.
                          Case{"X", 2007, "ALL"}})
        EXPECT_EQ(myBase::FindCategorieAn(c.sexe, c.an, categories.get()), c.code) << c.sexe << " " << c.an;

    // Without a catch-all row the answer can be empty: 2007 is outside U14, and U16, which has
    // that year, is for boys. A null table also gives an empty code, even for a year that U14
    // would admit.
    auto bounded = CategoryRows({{"U14", 2008, 2009, "T", "C"}, {"U16", 2006, 2007, "M", "C"}});
    EXPECT_EQ(myBase::FindCategorieAn("F", 2007, bounded.get()), "");
    EXPECT_EQ(myBase::FindCategorieAn("F", 0, bounded.get()), "");
    EXPECT_EQ(myBase::FindCategorieAn("F", 2008, nullptr), "");
}

TEST_P(CategoryTest, TheDistanceOfABaseCategoryIsThatOfItsOnlyRaceDistance)
{
    myBase& b = *base;
    // The table of base categories, made by its loader.
    ASSERT_NE(b.LoadCategorieBase("ALP", "KVB", "2031", "NONE"), nullptr);
    CategoryRows({{"U16", 2006, 2007, "T", "C"}, {"U14", 2008, 2009, "T", "C"}}, b.GetTable("Categorie_Base"));
    // The races' categories are looked up here, while the base category comes from the other
    // table. JEUNES and OUVERT cover the years of both U16 and U14, so a race of either one counts
    // for a base category with another code.
    CategoryRows({{"U16", 2006, 2007, "T", "C"},
                  {"U14", 2008, 2009, "T", "C"},
                  {"JEUNES", 2006, 2009, "T", "R"},
                  {"OUVERT", kNull, 2009, "T", "R"}},
                 b.GetTable("Categorie"));
    struct Case
    {
        std::initializer_list<std::tuple<const char*, const char*, const char*>> races;
        const char* sexe;
        const char* code;
        const char* distance;
    };
    // A distance comes back only if the races open to that sex and those years agree on it. U16
    // with 5 km for all and 10 km for girls gives a girl nothing, but a boy 5 km, since the girls'
    // race is not his. A JEUNES race without distance also disagrees with 5 km, while two races of
    // 5 km agree. An unknown base category, an empty sex or a race of an unknown category gives an
    // empty text.
    for (const Case& c :
         {Case{{{"U16", "T", "5 km"}, {"U14", "T", "3 km"}}, "F", "U16", "5 km"},
          Case{{{"U16", "T", "5 km"}, {"U16", "F", "10 km"}}, "F", "U16", ""},
          Case{{{"U16", "T", "5 km"}, {"U16", "F", "10 km"}}, "M", "U16", "5 km"},
          Case{{{"U16", "T", "5 km"}, {"JEUNES", "T", ""}}, "F", "U16", ""},
          Case{{{"JEUNES", "F", "7'5 km"}}, "F", "U14", "7'5 km"}, Case{{{"OUVERT", "T", "2 km"}}, "M", "U14", "2 km"},
          Case{{{"U16", "T", "5 km"}, {"U16", "T", "5 km"}}, "F", "U16", "5 km"},
          Case{{{"U16", "T", "5 km"}}, "F", "U18", ""}, Case{{{"U16", "T", "5 km"}}, "", "U16", ""},
          Case{{{"UNKNOWN", "T", "5 km"}}, "F", "U16", ""}})
    {
        SetRaces(b, c.races);
        EXPECT_EQ(b.GetDistanceCategorieBase(c.sexe, c.code), wxString::FromUTF8(c.distance))
            << c.sexe << " " << c.code << " " << c.distance;
    }
    // The base category stays in the record.
    SetRaces(b, {{"U16", "T", "5 km"}});
    // The only race is for U16, so U14 gets no distance, yet the record must hold U14, whose first
    // year is 2008 and not the 2006 of U16.
    b.GetDistanceCategorieBase("F", "U14");
    EXPECT_EQ(b.GetTable("Categorie_Base")->GetRecord()->GetIntByName("An_min", 0), 2008);
}

TEST_P(CategoryTest, ARaceGetsItsGridsLastCategoryOrTheCatchAll)
{
    myBase& b = *base;
    // Ordre is set against both the insertion order and the alphabet: B has the highest, 3, though
    // A is inserted last and C is last by name. Grid VIDE is left without rows for the second
    // half.
    ASSERT_TRUE(db->Run({"Delete From Categorie Where Code_grille In ('G3', 'VIDE')",
                         "Insert Into Categorie (Code_activite, Code_entite, Code_saison, Code_grille, Code, Ordre) "
                         "Values ('ALP', 'KVB', '2031', 'G3', 'B', 3), ('ALP', 'KVB', '2031', 'G3', 'C', 1), "
                         "('ALP', 'KVB', '2031', 'G3', 'A', 2)"}));
    sqlRecord race(*b.GetTable("Epreuve")->GetRecord(), true);
    race.SetNull(-1, true);
    race.SetByName("Code_activite", "ALP");
    race.SetByName("Code_entite", "KVB");
    race.SetByName("Code_saison", "2031");
    race.SetByName("Code_grille_categorie", "G3");
    EXPECT_EQ(b.GetCategorieDefautEpreuve(race), "B");

    race.SetByName("Code_grille_categorie", "VIDE");
    EXPECT_EQ(b.GetCategorieDefautEpreuve(race), "*");
    // Asking for the default of an empty grid also writes the catch-all category to the database,
    // for both sexes and the years 1900 to 9999.
    EXPECT_EQ(StoredRows(*db->engine, "Select Code, Ordre, An_min, An_max, Sexe, Type From Categorie "
                                      "Where Code_grille = 'VIDE'"),
              std::vector<wxString>{"*/99/1900/9999/T/R"});
    // Born after 2008, still in it.
    sqlTable* categories = b.GetTable("Categorie");
    // FindCategorieAn searches rows, so the current record is appended as one before the search.
    categories->AddRow(categories->GetRecord());
    EXPECT_EQ(myBase::FindCategorieAn("F", 2015, categories), "*");
}

TEST_P(CategoryTest, ARacesConditionSelectsTheSameRowsAsLuaAndAsSQL)
{
    myBase& b = *base;
    struct Competitor
    {
        const char* code;
        const char* sexe;
        const char* distance;
        int an;
    };
    // F1 is the reference, and the others part from it by year, sex or distance. FN has no birth
    // year, and the distances of FQ and FB hold a quote and a trailing backslash, which would
    // break or widen a condition that pasted them in unescaped.
    for (const Competitor& c :
         {Competitor{"F1", "F", "5 km", 2006}, Competitor{"F2", "F", "5 km", 2004}, Competitor{"M1", "M", "5 km", 2006},
          Competitor{"F3", "F", "10 km", 2007}, Competitor{"FN", "F", "5 km", kNull},
          Competitor{"FQ", "F", "x' or 1='1", 2006}, Competitor{"FB", "F", "5 km\\", 2006}})
        ASSERT_TRUE(db->Run({"Insert Into Resultat (Code_evenement, Code_coureur, Sexe, Distance, An) Values (4, '" +
                             wxString(c.code) + "', '" + c.sexe + "', " + sqlChar::Quote(c.distance) + ", " +
                             (c.an == kNull ? wxString("null") : wxString::Format("%d", c.an)) + ")"}));
    CategoryRows({{"Y", 2005, 2008, "T", "C"}, {"TO2008", kNull, 2008, "T", "C"}, {"OPEN", kNull, kNull, "T", "R"}},
                 b.GetTable("Categorie"));
    // Read once and in code order: CopyWhere makes a new table for each case, and the kept codes
    // are compared as a joined text, so both readings need the same order.
    std::unique_ptr<sqlTable> results(
        db->engine->SelectTable("Select * From Resultat Where Code_evenement = 4 Order By Code_coureur"));
    ASSERT_TRUE(results);

    struct Case
    {
        std::tuple<const char*, const char*, const char*> race;
        int tests;
        const char* kept;
    };
    // The number of tests is that of the restrictions the race really sets. Y for girls over 5 km
    // gives four: sex, distance, first year and last year. Sex T drops one, a missing year bound
    // another, so OPEN for both sexes leaves the distance alone. FN is absent from the TO2008
    // result: a null year does not pass an upper bound.
    for (const Case& c : {Case{{"Y", "F", "5 km"}, 4, "F1"}, Case{{"Y", "T", "5 km"}, 3, "F1,M1"},
                          Case{{"TO2008", "F", "5 km"}, 3, "F1,F2"}, Case{{"OPEN", "T", "x' or 1='1"}, 1, "FQ"},
                          Case{{"OPEN", "M", "5 km\\"}, 2, ""}})
    {
        const auto& [category, sexe, distance] = c.race;
        SCOPED_TRACE(std::string(category) + "/" + sexe + "/" + distance);
        SetRaces(b, {c.race});
        const wxString lua = b.GetFiltreLuaEpreuve(1);
        // Each test takes one line and the closing "return true" one more, so four tests make five
        // lines.
        EXPECT_EQ(static_cast<int>(wxSplit(lua, '\n').size()), c.tests + 1) << lua;
        EXPECT_TRUE(lua.EndsWith("return true")) << lua;
        std::unique_ptr<sqlTable> selected(results->CopyWhere(lua));
        ASSERT_TRUE(selected) << lua;
        wxString kept;
        for (int r = 0; r < selected->GetNbRows(); ++r)
            kept += (kept.empty() ? "" : ",") + selected->GetCellByName("Code_coureur", r);
        EXPECT_EQ(kept, c.kept);

        const wxString sql = b.GetFiltreSqlEpreuve(1);
        int fragments = 0;
        // The SQL form is a run of fragments that each begin with " And ", made to follow an
        // existing Where clause, as in the query below. Counting them checks that no needless
        // condition is added.
        for (size_t at = sql.find(" And "); at != wxString::npos; at = sql.find(" And ", at + 1))
            ++fragments;
        EXPECT_EQ(fragments, c.tests) << sql;
        wxString stored;
        for (const wxString& row :
             StoredRows(*db->engine,
                        "Select Code_coureur From Resultat Where Code_evenement = 4" + sql + " Order By Code_coureur"))
            stored += (stored.empty() ? "" : ",") + row;
        EXPECT_EQ(stored, c.kept) << sql;
    }
    EXPECT_TRUE(sink.lines.empty()) << SinkLines(sink);

    // A race not loaded: nothing, reported.
    AssertCounter asserts;
    // The last case left a single race with code 1 in memory, so codes 9 and 0 find none. Each
    // call asserts once and returns an empty text, which as a condition would restrict nothing.
    EXPECT_EQ(b.GetFiltreLuaEpreuve(9), "");
    EXPECT_EQ(b.GetFiltreSqlEpreuve(0), "");
    EXPECT_EQ(asserts.Count(), 2);
}

// Instantiates the TEST_P cases above for the engines; the plain TEST of FindCategorieAn needs no
// database and runs once.
RT_ON_EVERY_ENGINE(CategoryTest);
