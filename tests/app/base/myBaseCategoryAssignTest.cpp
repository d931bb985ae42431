// Categories of a ranking table's competitors, the table regrouped by the
// grid's regrouping categories, copies by row condition and the filter of
// the race's categories.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "luaRowCondition.h"
#include "myBase.h"
#include "myBaseTestSupport.h"
#include "sqlData.h"
#include "sqlRankingStatus.h"
#include "testRowConditions.h"

namespace
{
// Event 1 of season 2025, grid G, one run; six competitors: A girl 2014, B
// boy 2014, C boy born "87", D girl without a year, E boy born "100", F girl
// 2013, timed 50, 51, 52, 53, 54 and 49 s.
const std::initializer_list<wxString> kEvent = {
    "Insert Into Evenement (Code, Code_activite, Code_entite, Code_saison) Values (1, 'ALP', 'FFS', '2025')",
    "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Code_saison, Code_discipline, "
    "Code_grille_categorie, Code_categorie, Sexe, Distance, Nombre_de_manche) Values "
    "(1, 1, 'ALP', 'FFS', '2025', 'SL', 'G', 'U12', 'T', '', 1)",
    "Insert Into Categorie (Code_activite, Code_entite, Code_saison, Code_grille, Code, Type, Sexe, An_min, An_max, "
    "Ordre) Values "
    "('ALP', 'FFS', '2025', 'G', 'U12', 'C', 'M', 2014, 2015, 1), "
    "('ALP', 'FFS', '2025', 'G', 'U12F', 'C', 'F', 2014, 2015, 2), "
    "('ALP', 'FFS', '2025', 'G', 'U14', 'C', 'T', 2012, 2013, 3), "
    "('ALP', 'FFS', '2025', 'G', 'VET', 'C', 'T', Null, 1990, 4), "
    "('ALP', 'FFS', '2025', 'G', 'JEUNES', 'R', 'T', 2010, 2015, 5), "
    "('ALP', 'FFS', '2025', 'G', 'FILLES', 'R', 'F', Null, Null, 6)",
    "Insert Into Resultat (Code_evenement, Code_coureur, Dossard, Nom, Prenom, Sexe, An, Distance) Values "
    "(1, 'A', 1, 'A', 'a', 'F', 2014, '5KM'), (1, 'B', 2, 'B', 'b', 'M', 2014, ''), "
    "(1, 'C', 3, 'C', 'c', 'M', 87, ''), (1, 'D', 4, 'D', 'd', 'F', Null, ''), "
    "(1, 'E', 5, 'E', 'e', 'M', 100, '5KM'), (1, 'F', 6, 'F', 'f', 'F', 2013, '')",
    "Insert Into Resultat_Manche (Code_evenement, Code_manche, Code_coureur, Tps_chrono) Values "
    "(1, 1, 'A', 50000), (1, 1, 'B', 51000), (1, 1, 'C', 52000), (1, 1, 'D', 53000), (1, 1, 'E', 54000), "
    "(1, 1, 'F', 49000)",
};

class CategoryAssignTest : public SQLiteCompetitionTest
{
protected:
    std::initializer_list<wxString> FirstStatements() const override { return kEvent; }
    std::unique_ptr<sqlTable> Build()
    {
        base->LoadEvenementData(1, 0, 1);
        return std::unique_ptr<sqlTable>(base->CreateTableRanking(1, wxString(), wxString(), true));
    }
    // "code:value" of every row in code order ("-" for null).
    static std::string Of(const sqlTable& table, const wxString& column)
    {
        std::vector<std::string> cells;
        const int c = table.GetIndexColumn(column);
        for (int row = 0; row < table.GetNbRows(); ++row)
            cells.push_back((table.GetCellByName("Code_coureur", row) + ":" +
                             (table.IsCellNull(c, row) ? wxString("-") : table.GetCell(c, row)))
                                .ToStdString());
        std::sort(cells.begin(), cells.end());
        std::string out;
        for (const std::string& cell : cells)
            out += cell + " ";
        return out;
    }

    testRowConditions conditions;
};
} // namespace

TEST_F(CategoryAssignTest, EachCompetitorTakesTheFirstCategoryOfHisYearAndSex)
{
    auto table = Build();
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(base->CalculCategorie(table.get()));
    // "87" pivots on the race's season; 100 stays (and falls in the open
    // lower bound of VET); no year stays empty and fits nothing.
    EXPECT_EQ(Of(*table, "An"), "A:2014 B:2014 C:1987 D:- E:100 F:2013 ");
    EXPECT_EQ(Of(*table, "Categ"), "A:U12F B:U12 C:VET D:- E:VET F:U14 ");

    AssertCounter asserts;
    EXPECT_FALSE(base->CalculCategorie(nullptr));
    EXPECT_EQ(asserts.Count(), 1);
}

TEST_F(CategoryAssignTest, RegroupedRowsAreRankedInEachGroup)
{
    auto table = Build();
    ASSERT_NE(table, nullptr);
    base->SetCategRegroupement(table.get());
    // JEUNES (2010-2015, both sexes): A, B, F; FILLES (any year, girls): A,
    // F, not D who has no year. C and E fit none.
    ASSERT_EQ(table->GetNbRows(), 5);
    // The groups one after the other; within one, the order of its ranking.
    std::string groups;
    std::vector<std::string> listed;
    for (int row = 0; row < table->GetNbRows(); ++row)
    {
        groups += table->GetCellByName("Categ_regroupement", row).ToStdString() + " ";
        listed.push_back((table->GetCellByName("Categ_regroupement", row) + "/" +
                          table->GetCellByName("Categ_regroupement_order", row) + "/" +
                          table->GetCellByName("Code_coureur", row) + "/" + table->GetCellByName("Clt", row))
                             .ToStdString());
    }
    EXPECT_EQ(groups, "JEUNES JEUNES JEUNES FILLES FILLES ");
    std::sort(listed.begin(), listed.end());
    std::string out;
    for (const std::string& row : listed)
        out += row + " ";
    EXPECT_EQ(out, "FILLES/2/A/2 FILLES/2/F/1 JEUNES/1/A/2 JEUNES/1/B/3 JEUNES/1/F/1 ");
}

TEST_F(CategoryAssignTest, CopiesByRowConditionTrustNothing)
{
    auto table = Build();
    ASSERT_NE(table, nullptr);
    std::unique_ptr<sqlTable> all(myBase::CopyTableRanking(table.get(), ""));
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->GetNbRows(), 6);
    EXPECT_EQ(all->GetNbColumns(), table->GetNbColumns());
    EXPECT_EQ(all->GetPrimary().size(), table->GetPrimary().size());

    const std::string marker = (std::filesystem::path(folder.path.ToStdString()) / "escaped").string();
    struct Case
    {
        wxString condition;
        int rows; // -1: no table
    } cases[] = {
        {"return false", 0},
        {"return Dossard == '5'", 1},
        {"return An ~= nil and An < 2000", 2},
        {"return (", -1},
        {"return 1", 0},
        {"return nil + 1", 0},
        {"os.execute('touch " + marker + "') return true", 0},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<sqlTable> copy(myBase::CopyTableRanking(table.get(), c.condition));
        EXPECT_EQ(copy ? copy->GetNbRows() : -1, c.rows) << c.condition;
    }
    EXPECT_FALSE(std::filesystem::exists(marker));
    EXPECT_EQ(table->GetNbRows(), 6);
}

TEST_F(CategoryAssignTest, TheCategoryFilterKeepsTheRacesCompetitorsAndRanksThemAgain)
{
    struct Case
    {
        std::vector<wxString> races; // Code_categorie, Sexe, Distance of each race
        const char* kept;
        const char* ranks;
    } cases[] = {
        // A girls' race of U12's years, a boys' race of U14's: the girl of
        // 2014 and no one else (no boy of 2012-2013, F is a girl).
        {{"U12", "F", "", "U14", "M", ""}, "A ", "A:1 "},
        // Both sexes of U14 or the girls of U12F's years.
        {{"U14", "T", "", "U12F", "F", ""}, "A F ", "A:2 F:1 "},
        // A category the grid does not have, both sexes, any distance:
        // every row stays.
        {{"ZZZ", "T", ""}, "A B C D E F ", nullptr},
        // VET has no lower bound: the years up to 1990, a year left as "87"
        // or "100", and no year (-1).
        {{"VET", "T", ""}, "C D E ", "C:1 D:2 E:3 "},
        // A distance alone.
        {{"ZZZ", "T", "5KM"}, "A E ", "A:1 E:2 "},
        // Quotes and a backslash compare as they stand (D's sex below).
        {{"ZZZ", "F'\"\\", ""}, "D ", "D:1 "},
    };
    ASSERT_TRUE(db->Run({"Update Resultat Set Sexe = 'F''\"\\' Where Code_coureur = 'D'"}));
    for (const Case& c : cases)
    {
        std::vector<wxString> statements = {"Delete From Epreuve"};
        for (size_t i = 0; i < c.races.size(); i += 3)
            statements.push_back(wxString::Format(
                "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Code_saison, "
                "Code_discipline, Code_grille_categorie, Code_categorie, Sexe, Distance, Nombre_de_manche) Values "
                "(1, %d, 'ALP', 'FFS', '2025', 'SL', 'G', %s, %s, %s, 1)",
                static_cast<int>(i / 3 + 1), sqlChar::Quote(c.races[i]), sqlChar::Quote(c.races[i + 1]),
                sqlChar::Quote(c.races[i + 2])));
        for (const wxString& sql : statements)
            ASSERT_TRUE(db->Run({sql}));
        auto table = Build();
        ASSERT_NE(table, nullptr);
        base->FilterTableRankingCategorie(table.get());
        std::vector<std::string> codes;
        for (int row = 0; row < table->GetNbRows(); ++row)
            codes.push_back(table->GetCellByName("Code_coureur", row).ToStdString());
        std::sort(codes.begin(), codes.end());
        std::string kept;
        for (const std::string& code : codes)
            kept += code + " ";
        EXPECT_EQ(kept, c.kept) << c.races[0];
        if (c.ranks)
        {
            EXPECT_EQ(Of(*table, "Clt"), c.ranks) << c.races[0];
        }
    }
}
