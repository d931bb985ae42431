// The report panel's data steps on a real competition file: the default
// report's globals (one race answers "nb_manche": the filtered one, else the
// first), its lap columns, and the ski-school statistics with their medal
// counts.
#include <gtest/gtest.h>

#include "myBase.h"
#include "myEditionRules.h"
#include "sqlSQLite.h"
#include "sqlTable.h"
#include "testFilterBase.h"
#include "testTempFolder.h"

using namespace myEditionRules;

TEST(MyEditionReportTest, GlobalsOfTheDefaultReport)
{
    TempFolder folder;
    testFilterBase db;
    ASSERT_TRUE(db.Open(folder.path));
    // The second race has three runs: only the race the filter kept says so.
    ASSERT_TRUE(db.engine->Query("Update Epreuve Set Nombre_de_manche = 3 Where Code_epreuve = 2"));
    db.base->LoadEvenementData(1, -1, -1);
    ASSERT_NE(AddRankingTable(*db.base, 1), nullptr);

    struct Case
    {
        int run, filteredRace, nbManche, manche;
    } cases[] = {{1, -1, 1, 1}, {1, 2, 3, 1}, {-1, -1, 1, 0}, {-1, 1, 1, 0}};
    for (const Case& c : cases)
    {
        const ReportGlobals globals = ComputeReportGlobals(*db.base, 1, c.run, c.filteredRace, 0);
        EXPECT_EQ(globals.nbManche, c.nbManche) << c.run << " " << c.filteredRace;
        EXPECT_EQ(globals.manche, c.manche) << c.run;
        EXPECT_TRUE(globals.laps.empty());
        EXPECT_TRUE(globals.tpsBase.empty());
    }

    // Laps of the run: "nb_lap" and the lap columns in the body.
    const ReportGlobals laps = ComputeReportGlobals(*db.base, 1, 1, -1, 2);
    ASSERT_EQ(laps.laps.size(), 1u);
    EXPECT_EQ(laps.laps[0].first, "nb_lap");
    // Without a run, no laps whatever the mode.
    EXPECT_TRUE(ComputeReportGlobals(*db.base, 1, -1, -1, 1).laps.empty());
}

TEST(MyEditionReportTest, SkiSchoolStatisticsCountTheMedals)
{
    TempFolder folder;
    testFilterBase db;
    ASSERT_TRUE(db.Open(folder.path));
    for (const char* sql : {
             "Insert Into Evenement (Code, Code_activite, Code_entite, Code_saison) Values (5, 'QRX', 'QRX', '2025')",
             "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Code_saison, "
             "Code_discipline, Nombre_de_manche) Values (5, 1, 'QRX', 'QRX', '2025', 'PIKEL', 1)",
             "Insert Into Discipline (Code_activite, Code_entite, Code_saison, Code, Libelle) "
             "Values ('QRX', 'QRX', '2025', 'PIKEL', 'Piou')",
             "Insert Into Resultat (Code_evenement, Code_coureur, Dossard, Nom) Values "
             "(5, 'Q1', 1, 'a'), (5, 'Q2', 2, 'b'), (5, 'Q3', 3, 'c'), (5, 'Q4', 4, 'd'), (5, 'Q5', 5, 'e'), "
             "(5, 'Q6', 6, 'f')",
             "Insert Into Resultat_Manche (Code_evenement, Code_manche, Code_coureur, Tps_chrono) Values "
             "(5, 1, 'Q1', 90001), (5, 1, 'Q2', 90011), (5, 1, 'Q3', 100001), (5, 1, 'Q4', 90000), "
             "(5, 1, 'Q5', 90002), (5, 1, 'Q6', 0)",
         })
        ASSERT_TRUE(db.engine->Query(sql)) << sql;
    db.base->SetActiveSaison("2025");
    ASSERT_TRUE(BuildStatQRX(*db.base));
    const sqlTable* disciplines = db.base->GetTable("statDiscipline");
    ASSERT_NE(disciplines, nullptr);
    ASSERT_EQ(disciplines->GetNbRows(), 1);
    EXPECT_EQ(disciplines->GetCellIntByName("Nb", 0), 1);
    const sqlTable* stats = db.base->GetTable("statTestQRX");
    ASSERT_NE(stats, nullptr);
    ASSERT_EQ(stats->GetNbRows(), 1);
    EXPECT_EQ(stats->GetCellByName("Libelle_discipline", 0), "Piou");
    EXPECT_EQ(stats->GetCellIntByName("Participant", 0), 6);
    // 90001, 90011 and 100001 count; 90000, 90002 and 0 do not.
    EXPECT_EQ(stats->GetCellIntByName("Medaille1", 0), 3);
    EXPECT_EQ(stats->GetCellIntByName("Medaille2", 0), 0);

    // A season with a quote stays a value: no test, no failure.
    db.base->SetActiveSaison("20' Or '1'='1");
    ASSERT_TRUE(BuildStatQRX(*db.base));
    EXPECT_EQ(db.base->GetTable("statTestQRX")->GetNbRows(), 0);
}
