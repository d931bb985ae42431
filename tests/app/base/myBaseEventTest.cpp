// Loading an event into the base's tables, on SQLite and on the test
// MariaDB, and the slopestyle set-up table built from its parameters.
#include <memory>

#include <gtest/gtest.h>

#include "myBase.h"
#include "myBaseTestSupport.h"
#include "sqlRecord.h"

namespace
{
using Texts = std::vector<wxString>;

// Value-parameterised fixture: the TEST_P bodies below take their database from the suite
// parameter and run once per engine. `db` stores the rows with plain SQL, `base` then loads them
// into its in-memory tables, and the tests compare those tables with what was stored.
class EventTest : public CompetitionTest
{
protected:
    // A biathlon event of three races; race 2 has two runs, forerunners,
    // a slope, and a discipline without time format of its own.
    ::testing::AssertionResult MakeBiathlon()
    {
        // Many of these rows exist to be left out: race 1 and 3 codes, event 2, a 'FOND' slope
        // sharing number 4, a NULL bib. Several are also inserted against their sort order (U15
        // before U13, run 2 before run 1), so a lost filter or ordering shows up as a wrong list.
        // Adding a row here can change the expected lists of both tests that call this helper.
        return db->Run({
            "Insert Into Evenement (Code, Nom, Code_activite) Values (1, 'Biathlon du col', 'BIATH'), (2, 'Autre', 'ALP')",
            "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Code_saison, "
            "Code_discipline, Code_niveau, Code_regroupement, Code_grille_categorie) Values "
            "(1, 1, 'BIATH', 'KVB', '2022', 'SPR', 'N1', 'G1', 'GR1'), "
            "(1, 2, 'BIATH', 'KVB', '2022', 'IND', 'N2', 'G2', 'GR2'), "
            "(1, 3, 'BIATH', 'KVB', '2022', 'POU', 'N3', 'G3', 'GR3')",
            "Insert Into Evenement_Officiel (Code_evenement, Code_epreuve, Ordre, Nom) Values (1, 1, 1, 'UN'), "
            "(1, 2, 1, 'DEUX')",
            "Insert Into Evenement_Parametre (Code_evenement, Code_epreuve, Ordre, Code_param, Valeur) "
            "Values (1, 1, 1, 'P1', 'a'), (1, 2, 1, 'P2', 'b')",
            "Insert Into Epreuve_Transfert (Code_evenement, Code_epreuve) Values (1, 1), (1, 2), (1, 3), (2, 1)",
            "Insert Into Grille_Categorie (Code_activite, Code_entite, Code_saison, Code, Libelle) "
            "Values ('BIATH', 'KVB', '2022', 'GR1', 'Grille 1'), ('BIATH', 'KVB', '2022', 'GR2', 'Grille 2')",
            "Insert Into Categorie (Code_activite, Code_entite, Code_saison, Code_grille, Code, Ordre) Values "
            "('BIATH', 'KVB', '2022', 'GR2', 'U15', 2), ('BIATH', 'KVB', '2022', 'GR2', 'U13', 1), "
            "('BIATH', 'KVB', '2022', 'GR1', 'U17', 1)",
            "Insert Into Sexe (Code, Libelle) Values ('X', 'Autre')",
            "Insert Into Nation (Code, Libelle) Values ('FRA', 'France')",
            "Insert Into Comite (Code, Numero) Values ('AL', 2), ('SA', 1)",
            "Insert Into Qrx (Code, Nom) Values ('Q1', 'Ecole')",
            "Insert Into Discipline (Code_activite, Code_entite, Code_saison, Code, Libelle, Format_temps) Values "
            "('BIATH', 'KVB', '2022', 'IND', 'Individuel', ''), "
            "('BIATH', 'KVB', '2022', 'SPR', 'Sprint', '[P1]%-1h%-1m%2s.%3f')",
            "Insert Into Regroupement (Code_activite, Code_entite, Code_saison, Code, Libelle) Values "
            "('BIATH', 'KVB', '2022', 'G2', 'Groupe 2'), ('BIATH', 'KVB', '2022', 'G1', 'Groupe 1')",
            "Insert Into Niveau (Code_activite, Code_entite, Code_saison, Code, Libelle) Values "
            "('BIATH', 'KVB', '2022', 'N2', 'Niveau 2')",
            "Insert Into Epreuve_Nordique (Code_evenement, Code_epreuve, Piste) Values (1, 2, 'Stade')",
            "Insert Into Epreuve_Alpine_Manche (Code_evenement, Code_epreuve, Code_manche, Code_piste) "
            "Values (1, 2, 2, 8), (1, 2, 1, 4), (1, 1, 1, 9)",
            "Insert Into Epreuve_Alpine_Manche_Ouvreur (Code_evenement, Code_epreuve, Code_manche, Code, Nom) "
            "Values (1, 2, 1, 1, 'OUV1'), (1, 2, 2, 1, 'OUV2')",
            "Insert Into Pistes (Matricule, Code_activite, Nom_piste) Values (4, 'ALP', 'Piste 4'), "
            "(4, 'FOND', 'Boucle 4'), (9, 'ALP', 'Piste 9')",
            "Insert Into Medaille (Code_discipline, Borne_sup, Libelle) Values ('IND', 10, 'Or'), ('SPR', 10, 'Or')",
            "Insert Into Resultat (Code_evenement, Code_coureur, Dossard, Nom) Values (1, 'C1', 1, 'UN'), "
            "(1, 'C2', 2, 'DEUX'), (1, 'C3', 3, 'TROIS'), (2, 'C9', 9, 'AUTRE')",
            "Insert Into Resultat_Manche (Code_evenement, Code_manche, Code_coureur, Tps_chrono) Values "
            "(1, 1, 'C1', 1000), (1, 2, 'C1', 2000), (1, 1, 'C2', 3000)",
            "Insert Into Resultat_Inter (Code_evenement, Code_manche, Code_inter, Code_coureur, Tps_chrono) Values "
            "(1, 1, 1, 'C1', 100), (1, 1, 2, 'C1', 200), (1, 2, 1, 'C2', 300)",
            "Insert Into Resultat_Saut (Code_evenement, Code_manche, Code_coureur) Values (1, 1, 'C3')",
            "Insert Into Resultat_Chrono (Code_evenement, Code_manche, Seq, Id, Dossard) Values "
            "(1, 1, 1, 0, '1'), (1, 1, 2, -1, '1'), (1, 1, 3, 0, NULL), (1, 2, 1, 0, '2')",
            "Insert Into Resultat_Adresse (Code_evenement, Code_coureur, Ville) Values (1, 'C1', 'Val'), (2, 'C9', 'Mont')",
        });
    }
};
} // namespace

// The second argument of LoadEvenementData picks the race, with 0 taking them all, and the third
// picks the run. The test loads race 2 with run 1, then run 2, then every race, on the same base,
// so each load also has to replace what the previous one left.
TEST_P(EventTest, Race2Of3LoadsItsRowsRowMapsAndTimeFormat)
{
    ASSERT_TRUE(MakeBiathlon());
    myBase& b = *base;
    // Rows left by an earlier load of other races must not stay.
    b.GetRegroupement("BIATH", "KVB", "2022", "G1", true);
    // 'G1' above is a stored code while 'N9' has no row in Niveau, so the load has to replace the
    // outcome of a search that finds a row as well as of one that doesn't.
    b.GetNiveau("BIATH", "KVB", "2022", "N9", true);

    b.LoadEvenementData(1, 2, 1);
    EXPECT_EQ(Cells(b.GetTable("Evenement"), "Nom"), Texts{"Biathlon du col"});
    EXPECT_EQ(Cells(b.GetTable("Epreuve"), "Code_epreuve"), Texts{"2"});
    EXPECT_EQ(b.GetRecord("Epreuve")->GetStringByName("Code_discipline"), "IND");
    // Transfers follow the event and not the race: the rows of races 1, 2 and 3 are expected
    // although race 2 was asked for, and only event 2's row is left out.
    EXPECT_EQ(Cells(b.GetTable("Epreuve_Transfert"), "Code_epreuve"), (Texts{"1", "2", "3"}));
    // Officials and parameters come from race 1 even when race 2 is loaded: 'UN' and 'P1' are
    // expected, not race 2's 'DEUX' and 'P2'.
    EXPECT_EQ(Cells(b.GetTable("Evenement_Officiel"), "Nom"), Texts{"UN"});
    EXPECT_EQ(Cells(b.GetTable("Evenement_Parametre"), "Code_param"), Texts{"P1"});

    // The reference tables are narrowed by the codes of the loaded race. Race 2 carries GR2, IND,
    // G2 and N2, so the GR1, SPR and G1 rows must be absent.
    EXPECT_EQ(Cells(b.GetTable("Grille_Categorie"), "Libelle"), Texts{"Grille 2"});
    EXPECT_EQ(b.GetRecord("Grille_Categorie")->GetStringByName("Code"), "GR2");
    // Sorted by Ordre: U13 has 1 and U15 has 2, the reverse of their insertion.
    EXPECT_EQ(Cells(b.GetTable("Categorie"), "Code"), (Texts{"U13", "U15"}));
    // The set-up stores the code 'X' in Sexe, yet the table must hold F, M and T without it.
    EXPECT_EQ(Cells(b.GetTable("Sexe"), "Code"), (Texts{"F", "M", "T"}));
    EXPECT_EQ(Cells(b.GetTable("Nation"), "Code"), Texts{"FRA"});
    // Sorted by Numero, not by code: SA is 1 and AL is 2.
    EXPECT_EQ(Cells(b.GetTable("Comite"), "Code"), (Texts{"SA", "AL"}));
    EXPECT_EQ(Cells(b.GetTable("Qrx"), "Code"), Texts{"Q1"});
    EXPECT_EQ(Cells(b.GetTable("Discipline"), "Libelle"), Texts{"Individuel"});
    // The discipline has no format: the biathlon's tenths.
    EXPECT_EQ(b.GetFormatChrono(), "[P100]%-1h%-1m%2s.%1f");
    EXPECT_EQ(Cells(b.GetTable("Regroupement"), "Libelle"), Texts{"Groupe 2"});
    EXPECT_EQ(Cells(b.GetTable("Niveau"), "Libelle"), Texts{"Niveau 2"});

    EXPECT_EQ(Cells(b.GetTable("Epreuve_Nordique"), "Piste"), Texts{"Stade"});
    EXPECT_EQ(Cells(b.GetTable("Epreuve_Alpine_Manche"), "Code_manche"), (Texts{"1", "2"}));
    // Forerunners depend on the run argument as well as the race: run 1 gives OUV1, and the later
    // load with run 2 gives OUV2.
    EXPECT_EQ(Cells(b.GetTable("Epreuve_Alpine_Manche_Ouvreur"), "Nom"), Texts{"OUV1"});
    EXPECT_EQ(Cells(b.GetTable("Medaille"), "Code_discipline"), Texts{"IND"});
    // The slope of the first run, for the alpine activity.
    EXPECT_EQ(Cells(b.GetTable("Pistes"), "Nom_piste"), Texts{"Piste 4"});

    sqlTable* resultat = b.GetTable("Resultat");
    EXPECT_EQ(resultat->GetNbRows(), 3);
    // Row maps are lookups by column value, built during the load. A map over several columns is
    // named by the columns joined with commas, and its key joins the values with "|" in the same
    // order, as in "C1|2" for competitor C1 in run 2.
    ASSERT_NE(resultat->FindRowByMap("Dossard", "2"), nullptr);
    EXPECT_EQ(resultat->GetRowCellByName(resultat->FindRowByMap("Code_coureur", "C3"), "Nom"), "TROIS");
    sqlTable* manche = b.GetTable("Resultat_Manche");
    // Run results and intermediate times are loaded for both runs although run 1 was asked for;
    // the 2000 read below belongs to run 2.
    EXPECT_EQ(manche->GetNbRows(), 3);
    EXPECT_EQ(manche->GetRowCellIntByName(manche->FindRowByMap("Code_coureur,Code_manche", "C1|2"), "Tps_chrono"),
              2000);
    sqlTable* inter = b.GetTable("Resultat_Inter");
    EXPECT_EQ(inter->GetNbRows(), 3);
    EXPECT_NE(inter->FindRowByMap("Code_coureur,Code_manche,Code_inter", "C2|2|1"), nullptr);
    EXPECT_NE(b.GetTable("Resultat_Saut")->FindRowByMap("Code_coureur,Code_manche", "C3|1"), nullptr);
    sqlTable* chrono = b.GetTable("Resultat_Chrono");
    // Unlike the run results, the timing rows are limited to the requested run. Seq 3 is in run 1
    // but has no bib, so it is dropped, while the row with the negative Id stays.
    EXPECT_EQ(Cells(chrono, "Seq"), (Texts{"1", "2"}));
    EXPECT_NE(chrono->FindRowByMap("Id,Dossard", "-1|1"), nullptr);
    EXPECT_EQ(Cells(b.GetTable("Resultat_Adresse"), "Ville"), Texts{"Val"});
    // Resultat has two maps, by Dossard and by Code_coureur; the others have one. The same count
    // is checked after the reload, where maps added again instead of replaced would raise it.
    for (const char* table : {"Resultat", "Resultat_Manche", "Resultat_Inter", "Resultat_Saut", "Resultat_Chrono"})
        EXPECT_EQ(b.GetTable(table)->GetNbRowMaps(), std::string(table) == "Resultat" ? 2 : 1) << table;

    // Loading again gives the same tables, not more rows or maps.
    b.LoadEvenementData(1, 2, 2);
    EXPECT_EQ(b.GetTable("Regroupement")->GetNbRows(), 1);
    EXPECT_EQ(b.GetTable("Niveau")->GetNbRows(), 1);
    EXPECT_EQ(b.GetTable("Resultat")->GetNbRowMaps(), 2);
    // `chrono` was fetched before the reload: the load refills the same table object, so the
    // pointer now shows run 2's single row.
    EXPECT_EQ(Cells(chrono, "Dossard"), Texts{"2"});
    EXPECT_EQ(Cells(b.GetTable("Epreuve_Alpine_Manche_Ouvreur"), "Nom"), Texts{"OUV2"});

    // Every race: the first one's codes name the reference rows.
    b.LoadEvenementData(1, 0, 1);
    EXPECT_EQ(Cells(b.GetTable("Epreuve"), "Code_epreuve"), (Texts{"1", "2", "3"}));
    // Race 1 comes first, so its SPR discipline supplies the format, its GR1 grid the category
    // U17, and its first run slope 9.
    EXPECT_EQ(b.GetFormatChrono(), "[P1]%-1h%-1m%2s.%3f");
    EXPECT_EQ(Cells(b.GetTable("Categorie"), "Code"), Texts{"U17"});
    EXPECT_EQ(Cells(b.GetTable("Pistes"), "Nom_piste"), Texts{"Piste 9"});
}

TEST_P(EventTest, EventsWithoutRacesOrRunsKeepNothingOfTheEventBefore)
{
    ASSERT_TRUE(MakeBiathlon());
    // The helper gives event 2 a competitor but no race, so the alpine race is added here, without
    // any run.
    ASSERT_TRUE(db->Run({"Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite) Values (2, 1, 'ALP')"}));
    myBase& b = *base;
    b.LoadEvenementData(1, 2, 1);
    ASSERT_EQ(b.GetTable("Pistes")->GetNbRows(), 1);

    // An alpine race without runs: the slope is not loaded again.
    b.LoadEvenementData(2, 1, 1);
    EXPECT_EQ(b.GetTable("Epreuve_Alpine_Manche")->GetNbRows(), 0);
    // This slope belongs to the biathlon loaded before. With no run to name a slope, the table
    // keeps its old rows, so it must not be read as the current race's slope.
    EXPECT_EQ(Cells(b.GetTable("Pistes"), "Nom_piste"), Texts{"Piste 4"});
    EXPECT_EQ(b.GetFormatChrono(), "[P10]%-1h%-1m%2s.%2f");
    EXPECT_EQ(Cells(b.GetTable("Resultat"), "Code_coureur"), Texts{"C9"});

    // An event without race: its record holds no codes of the event before.
    b.LoadEvenementData(7, 0, 1);
    EXPECT_EQ(b.GetTable("Epreuve")->GetNbRows(), 0);
    EXPECT_TRUE(b.GetRecord("Epreuve")->IsNull(-1));
    // A row count does not reveal a missing discipline: the table still has one row, and only
    // IsRowNull shows that it is empty. Categorie and Resultat, in contrast, have no rows at all.
    EXPECT_EQ(b.GetTable("Discipline")->GetNbRows(), 1);
    EXPECT_TRUE(b.GetTable("Discipline")->IsRowNull(0));
    EXPECT_EQ(b.GetTable("Categorie")->GetNbRows(), 0);
    EXPECT_EQ(b.GetTable("Resultat")->GetNbRows(), 0);
}

TEST_P(EventTest, JumpHillsOfJumpingAndNordicCombinedRaces)
{
    // Event 2 names hill T90 just as event 1 does, but its discipline is 'F' instead of 'S', so
    // for 'CN' the discipline decides whether the hill is loaded. The 'SAUT' race gets its hill
    // with 'HS'.
    ASSERT_TRUE(db->Run({
        "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_discipline) "
        "Values (1, 1, 'CN', 'S'), (2, 1, 'CN', 'F'), (3, 1, 'SAUT', 'HS')",
        "Insert Into Epreuve_Nordique (Code_evenement, Code_epreuve, Piste) Values (1, 1, 'T90'), (2, 1, 'T90'), "
        "(3, 1, 'T60')",
        "Insert Into Tremplin (Code, Nom) Values ('T90', 'Grand'), ('T60', 'Moyen')",
        "Insert Into Tremplin_Compensation (Code_tremplin, Plateforme, Distance) Values ('T90', 2, 80), "
        "('T90', 1, 90), ('T60', 1, 60)",
    }));
    struct Case
    {
        int event;
        const char* hill; // empty: none loaded
        int platforms;
    };
    for (const Case& c : {Case{1, "Grand", 2}, Case{2, "", 0}, Case{3, "Moyen", 1}})
    {
        SCOPED_TRACE(c.event);
        // A new base per case, so that a hill loaded for event 1 cannot pass for a result of event
        // 2, where none is expected.
        myBase fresh(db->engine);
        fresh.LoadEvenementData(c.event, 0, 1);
        EXPECT_EQ(fresh.GetRecord("Tremplin")->GetStringByName("Nom"), c.hill);
        EXPECT_EQ(fresh.GetTable("Tremplin_Compensation")->GetNbRows(), c.platforms);
    }
    base->LoadEvenementData(1, 0, 1);
    // Sorted by Plateforme: platform 2 was inserted first.
    EXPECT_EQ(Cells(base->GetTable("Tremplin_Compensation"), "Plateforme"), (Texts{"1", "2"}));
}

TEST_P(EventTest, SlopestyleCoursesComeFromTheEventParameters)
{
    ASSERT_TRUE(db->Run({
        "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite) Values (5, 1, 'SB')",
        "Insert Into Evenement_Parametre (Code_evenement, Code_epreuve, Ordre, Code_param, Valeur) Values "
        "(5, 1, 1, 'NB_COURSE', '2'), (5, 1, 2, 'C2_NB_JUGE', '3'), (5, 1, 3, 'C1_CUT', 'a;b;0;0|a;b;8;0'), "
        "(5, 2, 1, 'NB_COURSE', '0')",
    }));
    myBase& b = *base;
    b.LoadEpreuve(5, 1);
    auto* info = new sqlTable("Info_Notation_Slopestyle");
    b.AddTable(info);
    // One row is built per course, two here from NB_COURSE. A "C2_" parameter applies to course 2
    // alone, and values without a parameter take defaults.
    b.LoadInfoNotationSlopestyle(info, 1);
    EXPECT_EQ(info->GetNbColumns(), 8);
    EXPECT_EQ(info->GetColumnName(0), "Nb_manche");
    EXPECT_EQ(info->GetColumnName(7), "LabelCourse");
    // Course 1 has no judge count of its own and gets 5, while C2_NB_JUGE gives course 2 its 3.
    // The remaining values are defaults: 2 runs, 'F', 2 and 0.
    EXPECT_EQ(Cells(info, "Nb_juge,Nb_manche,Qualification,Type_clt_course,Type_clt_manche"),
              (Texts{"5/2/F/2/0", "3/2/F/2/0"}));
    EXPECT_EQ(Cells(info, "LabelCourse"),
              (Texts{wxString::FromUTF8("Course n°1"), wxString::FromUTF8("Course n°2")}));

    // The cut of a course's run: the third or fourth count above 0.
    EXPECT_FALSE(b.HasCutSlopestyle(1, 1));
    // In C1_CUT the runs are separated by "|" and the fields by ";". Run 1 is "a;b;0;0", no cut;
    // run 2 is "a;b;8;0", whose third field 8 makes a cut.
    EXPECT_TRUE(b.HasCutSlopestyle(1, 2));
    EXPECT_FALSE(b.HasCutSlopestyle(1, 3));
    // Run 0: the run after the course's two runs, which has no entry.
    EXPECT_FALSE(b.HasCutSlopestyle(1, 0));
    // Course 2 has no cut parameter and course 0 does not exist; both answer false instead of
    // failing.
    EXPECT_FALSE(b.HasCutSlopestyle(2, 2));
    EXPECT_FALSE(b.HasCutSlopestyle(0, 2));

    auto* none = new sqlTable("Aucune");
    b.AddTable(none);
    // Race 2 stores NB_COURSE as '0', which must give an empty table, not a default course.
    b.LoadInfoNotationSlopestyle(none, 2);
    EXPECT_EQ(none->GetNbRows(), 0);
}

// Instantiates the suite for the engines; without an instantiation, the TEST_P bodies above would
// never run.
RT_ON_EVERY_ENGINE(EventTest);
