// The duel ranking: the progression chosen for the race, the round labels,
// the last round each competitor reached, the ranks (furthest round first,
// then the qualification), the "Mont_Desc" order and a missing script.
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <wx/ffile.h>

#include "myBase.h"
#include "myBaseTestSupport.h"

namespace
{
// A snowboard cross of eight competitors: A..G qualified 1..7 (A1 D2 B3 E4
// C5 F6 G7), H without qualification row. Round 1: duel 1 A B C, duel 2 D
// E F; round 2: the final A D (D wins), the small final B E (B wins). G and
// H raced no duel. A ranked row of an unknown competitor and a row of rank
// 0 are there too.
const std::initializer_list<wxString> kDuelEvent = {
    "Insert Into Evenement (Code, Code_activite, Code_entite, Code_saison) Values (1, 'SB', 'FFS', '2025')",
    "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Code_saison, Code_discipline, "
    "Code_niveau, Code_grille_categorie, Code_categorie, Sexe, Distance, Nombre_de_manche) Values "
    "(1, 1, 'SB', 'FFS', '2025', 'SBX', 'NAT', 'G', 'U21', 'T', '', 1)",
    "Insert Into Categorie (Code_activite, Code_entite, Code_saison, Code_grille, Code, An_min, An_max) Values "
    "('SB', 'FFS', '2025', 'G', 'U21', 2000, 2010)",
    "Insert Into Resultat (Code_evenement, Code_coureur, Dossard, Nom, Prenom, Sexe, An) Values "
    "(1, 'A', 1, 'A', 'a', 'M', 2005), (1, 'B', 2, 'B', 'b', 'M', 2005), (1, 'C', 3, 'C', 'c', 'M', 2005), "
    "(1, 'D', 4, 'D', 'd', 'M', 2005), (1, 'E', 5, 'E', 'e', 'M', 2005), (1, 'F', 6, 'F', 'f', 'M', 2005), "
    "(1, 'G', 7, 'G', 'g', 'M', 2005), (1, 'H', 8, 'H', 'h', 'M', 2005), (1, 'OLD', 9, 'O', 'o', 'M', 1950)",
    "Insert Into Resultat_Qualif (Code_evenement, Code_coureur, Clt_qualif, Tps_qualif) Values "
    "(1, 'A', 1, 50000), (1, 'D', 2, 50100), (1, 'B', 3, 50200), (1, 'E', 4, 50300), (1, 'C', 5, 50400), "
    "(1, 'F', 6, 50500), (1, 'G', 7, 50600), (1, 'OLD', 8, 50700)",
    "Insert Into Resultat_Duel (Code_evenement, Code_epreuve, Code_tour, Code_duel, Code_couloir, Code_manche, "
    "Code_coureur, Tps, Clt) Values "
    "(1, 1, 1, 1, 1, 1, 'A', 40000, 1), (1, 1, 1, 1, 2, 1, 'B', 40100, 2), (1, 1, 1, 1, 3, 1, 'C', 40200, 3), "
    "(1, 1, 1, 2, 1, 1, 'D', 40000, 1), (1, 1, 1, 2, 2, 1, 'E', 40100, 2), (1, 1, 1, 2, 3, 1, 'F', 40200, 3), "
    "(1, 1, 2, 1, 1, 1, 'A', 39000, 2), (1, 1, 2, 1, 2, 1, 'D', 38000, 1), "
    "(1, 1, 2, 2, 1, 1, 'B', 39500, 1), (1, 1, 2, 2, 2, 1, 'E', 39600, 2), "
    "(1, 1, 2, 2, 3, 1, 'G', 0, 0), (1, 1, 2, 2, 4, 1, 'ZZZ', 1, 3)",
};

// P8 names two matching codes (score 3), G8 one (2), X8 another level.
const char* kDuelScript =
    "duel_progression = {\n"
    "  G8 = {dimension = 8, dimension_min = 5, discipline = 'SBX',\n"
    "        progression = {{{}, {}}, {{}}}},\n"
    "  X8 = {dimension = 8, dimension_min = 5, activite = 'SB', discipline = 'SBX', niveau = 'FIS',\n"
    "        progression = {{{}}}},\n"
    "  P8 = {dimension = 8, dimension_min = 5, activite = 'SB', discipline = 'SBX',\n"
    "        progression = {{{}, {}}, {{}, {}}},\n"
    "        label = {'L1', 'Finale'},\n"
    "        GetLabelTour = function(self, t) if t == 1 then return 'Demi' end error('no') end},\n"
    "  Big = {dimension = 64, dimension_min = 9, activite = 'SB', progression = {{{}}}},\n"
    "}\n";

class DuelTest : public SQLiteCompetitionTest
{
protected:
    std::initializer_list<wxString> FirstStatements() const override { return kDuelEvent; }
    // A progression script in a data folder of its own (none: no file).
    void Script(const char* text)
    {
        const wxString data = folder.path + "/data";
        wxMkdir(data);
        wxMkdir(data + "/res");
        if (text)
        {
            wxFFile file(data + "/res/progression.lua", "w");
            file.Write(wxString::FromUTF8(text));
        }
        myBase::SetDataFolder(data);
    }
    std::unique_ptr<sqlTable> Build()
    {
        base->LoadEvenementData(1, 1, 1);
        return std::unique_ptr<sqlTable>(base->CreateTableRankingDuel(1));
    }
    static std::string Of(const sqlTable& table, const char* code, const char* column)
    {
        const int row = table.GetIndexRowByName("Code_coureur", code);
        return row < 0 ? "?" : table.GetCellByName(column, row).ToStdString();
    }
};
} // namespace

TEST_F(DuelTest, RankedByTheFurthestRoundThenTheQualification)
{
    Script(kDuelScript);
    AssertCounter asserts;
    auto table = Build();
    ASSERT_TRUE(table);
    EXPECT_EQ(asserts.Count(), 1); // the unknown competitor's row
    EXPECT_EQ(table->GetName(), "ranking");
    // The race's competitors once each; OLD is of no race.
    EXPECT_EQ(table->GetNbRows(), 8);
    EXPECT_EQ(Of(*table, "OLD", "Clt"), "?");

    struct Row
    {
        const char* code;
        const char* clt;
        const char* tour;
        const char* niveau;
        const char* stade;
    };
    for (const Row& r : {Row{"D", "1", "2", "Finale 1", "Finale"}, Row{"A", "2", "2", "Finale 1", "Finale"},
                         Row{"B", "3", "2", "Finale 2", "Finale"}, Row{"E", "4", "2", "Finale 2", "Finale"},
                         Row{"C", "5", "1", "Demi", "Demi"}, Row{"F", "6", "1", "Demi", "Demi"},
                         Row{"G", "7", "0", "", "Qualification"}, Row{"H", "8", "0", "", "Qualification"}})
    {
        EXPECT_EQ(Of(*table, r.code, "Clt"), r.clt) << r.code;
        EXPECT_EQ(Of(*table, r.code, "Tour_max"), r.tour) << r.code;
        EXPECT_EQ(Of(*table, r.code, "Niveau_max"), r.niveau) << r.code;
        EXPECT_EQ(Of(*table, r.code, "Stade"), r.stade) << r.code;
    }
    // The last round's competitors lose their qualification rank, kept
    // aside; the others their duel.
    EXPECT_EQ(table->GetCellIntByName("Clt_qualif", table->GetIndexRowByName("Code_coureur", "A"), -9), 0);
    EXPECT_EQ(Of(*table, "A", "Clt_qualif_sos"), "1");
    EXPECT_EQ(Of(*table, "C", "Clt_qualif"), "5");
    EXPECT_EQ(Of(*table, "F", "Duel_max"), "0");
    EXPECT_EQ(Of(*table, "D", "Duel_max"), "1");
    EXPECT_EQ(table->GetCellIntByName("Tps_max", table->GetIndexRowByName("Code_coureur", "D"), 0), 38000);
    EXPECT_EQ(table->GetCellIntByName("Tps_qualif", table->GetIndexRowByName("Code_coureur", "E"), 0), 50300);
    // Without a qualification row: listed, its qualification empty.
    EXPECT_EQ(Of(*table, "H", "Clt_qualif_sos"), "");
    EXPECT_EQ(Of(*table, "H", "Identite"), "H h");
    EXPECT_EQ(Of(*table, "A", "Cltc"), "2");
}

TEST_F(DuelTest, MontDescKeepsEveryDuelAndTheQualification)
{
    Script("duel_progression = {P8_Mont_Desc = {dimension = 8, dimension_min = 2,\n"
           "  progression = {{{}, {}}, {{}, {}}}}}\n");
    auto table = Build();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->GetIndexColumn("Clt_qualif_sos"), -1);
    EXPECT_EQ(Of(*table, "A", "Clt_qualif"), "1");
    EXPECT_EQ(Of(*table, "F", "Duel_max"), "2");
    EXPECT_EQ(Of(*table, "A", "Niveau_max"), "Tour 2 1");
    // Round 1 by duel: C (duel 1) before F (duel 2).
    EXPECT_EQ(Of(*table, "C", "Clt"), "5");
    EXPECT_EQ(Of(*table, "F", "Clt"), "6");
}

TEST_F(DuelTest, MissingScriptGivesDefaultLabelsAndKeepsTheQualification)
{
    Script(nullptr);
    AssertCounter asserts;
    auto table = Build();
    ASSERT_TRUE(table);
    EXPECT_GE(asserts.Count(), 2);
    EXPECT_EQ(Of(*table, "D", "Niveau_max"), "Tour 2");
    EXPECT_EQ(Of(*table, "D", "Stade"), "Tour 2");
    EXPECT_EQ(Of(*table, "C", "Stade"), "Tour 1");
    // No rounds known: nobody reached "the last round", the qualification
    // ranks stay.
    EXPECT_EQ(Of(*table, "G", "Clt_qualif"), "7");
    EXPECT_EQ(Of(*table, "D", "Clt_qualif"), "2");
    // Every round-2 duel alike (no duel kept): by the rank in it, then the
    // qualification.
    EXPECT_EQ(Of(*table, "D", "Clt"), "1");
    EXPECT_EQ(Of(*table, "B", "Clt"), "2");
    EXPECT_EQ(Of(*table, "A", "Clt"), "3");
    EXPECT_EQ(Of(*table, "G", "Clt"), "7");

    // A script that raises an error: the same.
    Script("error('broken')");
    table = Build();
    ASSERT_TRUE(table);
    EXPECT_EQ(Of(*table, "B", "Niveau_max"), "Tour 2");
}

TEST_F(DuelTest, TheShippedScriptAndTheRankingBuilder)
{
    // The installed script: eight competitors take P8.
    const auto before = myBase::SetRankingBuilder(myBase::RankingFormat::Duel, nullptr);
    const auto notation = myBase::SetRankingBuilder(myBase::RankingFormat::Notation, nullptr);
    myBase::InstallRankingBuilders();
    base->LoadEvenementData(1, 1, 1);
    std::unique_ptr<sqlTable> table(base->CreateTableRanking(1, wxString(), wxString(), true));
    myBase::SetRankingBuilder(myBase::RankingFormat::Duel, before);
    myBase::SetRankingBuilder(myBase::RankingFormat::Notation, notation);
    ASSERT_TRUE(table);
    EXPECT_EQ(Of(*table, "D", "Niveau_max"), "Finale 1");
    EXPECT_EQ(Of(*table, "C", "Stade"), "1/2 Finale");
    EXPECT_EQ(Of(*table, "D", "Clt"), "1");
}
