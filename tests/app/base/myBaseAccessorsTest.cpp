// The table accessors of the competition database, on SQLite and on the
// test MariaDB: the rows each one loads, their order, the record it leaves,
// texts with quotes and backslashes, and the choice tables.
#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

#include "myBase.h"
#include "myBaseTestSupport.h"
#include "myBaseWhere.h"
#include "sqlRecord.h"

namespace
{
using Texts = std::vector<wxString>;

// Takes the rows by value, so the caller's list keeps its order. Cases wrap a load in it when they
// check which rows came back but not their order; a load compared without it must return the rows
// in exactly the listed order. The comparison respects case, so "Val" sorts before "val".
Texts Sorted(Texts rows)
{
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Adds nothing to CompetitionTest; it gives these cases a suite name of their own, which
// RT_ON_EVERY_ENGINE instantiates further down.
class AccessorTest : public CompetitionTest
{
};
} // namespace

TEST(myBaseWhereTest, ConditionsWrittenAndBoundSayTheSame)
{
    myBaseWhere where;
    // With no condition there is no "Where" at all, so the text can be appended to a Select as it
    // is.
    EXPECT_EQ(where.Str(), "");
    where.Int("Code_evenement", 12).IntAbove0("Code_manche", 0).Text("Dossard", "l'a").Add("Seq Is Not Null");
    // IntAbove0 got 0 and added nothing, so Code_manche is missing from both forms. In the written
    // form the quote of l'a is doubled.
    EXPECT_EQ(where.Str(), " Where Code_evenement = 12 And Dossard = 'l''a' And Seq Is Not Null");
    EXPECT_EQ(where.BoundStr(), " Where Code_evenement = ? And Dossard = ? And Seq Is Not Null");
    // Two values for two question marks: "Seq Is Not Null" is plain text and takes no place in the
    // list. The values stand in the order of their placeholders, 12 first and the bib second.
    ASSERT_EQ(where.Values().size(), 2u);
    EXPECT_EQ(where.Values()[0]->GetLong(0), 12);
    // The bound value is the raw text; doubling the quote belongs to the written form alone.
    EXPECT_EQ(where.Values()[1]->UnLoad(), "l'a");
    EXPECT_TRUE(where.IsBindable());
    // A condition added after the text was read is in the next reading; an
    // integer beyond 32 bits is written, never bound.
    where.Int("Code", 5000000000L).TextNotEmpty("Nom", "").Int("Code_inter", -3);
    // TextNotEmpty with an empty text adds nothing, so Nom does not appear. Int takes negative
    // numbers as they are, unlike IntAbove0.
    EXPECT_EQ(where.Str(), " Where Code_evenement = 12 And Dossard = 'l''a' And Seq Is Not Null And Code = 5000000000 "
                           "And Code_inter = -3");
    // One text can mix both kinds: 5000000000 is above 2147483647 and stays a literal, while the
    // -3 added after it still becomes a placeholder.
    EXPECT_EQ(where.BoundStr(),
              " Where Code_evenement = ? And Dossard = ? And Seq Is Not Null And Code = 5000000000 And Code_inter = ?");
    // A single integer written as a literal is enough to turn this to false, though the other
    // values are still bound.
    EXPECT_FALSE(where.IsBindable());
    const myBaseWhere copy = where;
    EXPECT_EQ(copy.Str(), where.Str());
    // The copy carries its values as well as its text: 12, l'a and -3. The literal 5000000000 is
    // not among them.
    EXPECT_EQ(copy.Values().size(), 3u);
}

TEST_P(AccessorTest, EventRaceAndRunTablesFollowTheirKeysInOrder)
{
    // The rows go in out of key order and other events have rows too, so an expected list below
    // holds only if the loader both filters on the event and sorts.
    ASSERT_TRUE(db->Run({
        "Insert Into Evenement (Code, Nom) Values (1, 'Coupe des neiges'), (2, 'Nocturne')",
        "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_discipline) "
        "Values (1, 3, 'SG'), (1, 1, 'SL'), (1, 2, 'GS'), (2, 1, 'DH')",
        "Insert Into Epreuve_Alpine_Manche (Code_evenement, Code_epreuve, Code_manche) "
        "Values (1, 2, 2), (1, 1, 2), (1, 2, 1), (1, 1, 1), (2, 1, 1)",
        "Insert Into Epreuve_Alpine_Manche_Ouvreur (Code_evenement, Code_epreuve, Code_manche, Code, Nom) "
        "Values (1, 1, 1, 2, 'DEUX'), (1, 1, 1, 1, 'UN'), (1, 1, 2, 1, 'AUTRE')",
        "Insert Into Epreuve_Nordique (Code_evenement, Code_epreuve, Piste) Values (1, 2, 'T90'), (1, 1, 'T60')",
        "Insert Into Epreuve_Transfert (Code_evenement, Code_epreuve) Values (1, 2), (1, 1), (2, 1)",
        "Insert Into Evenement_Parametre (Code_evenement, Code_epreuve, Ordre, Code_param, Valeur) "
        "Values (1, 1, 2, 'B', 'b'), (1, 1, 1, 'A', 'a'), (1, 2, 3, 'C', 'c')",
        "Insert Into Gestion_Epreuve (Code_evenement, Code_epreuve) Values (1, 3), (1, 2), (2, 1)",
        "Insert Into EpreuveEvenement_Challenge (Code_evenement, Code_epreuve) Values (1, 2), (1, 1)",
        "Insert Into Evenement_Challenge (Code_evenement, Code_grille_point_place) Values (1, 'GP'), (2, 'AUTRE')",
        "Insert Into Evenement_Matrice (Code_evenement, Cle, Valeur) Values (1, 'A', 'x'), (1, 'B', 'y'), (3, 'A', 'z')",
    }));
    myBase& b = *base;
    // The pointer is fetched once and read again after each load below, so it relies on the loads
    // refilling this same record rather than replacing it.
    sqlRecord* race = b.GetRecord("Epreuve");

    EXPECT_EQ(Cells(b.LoadEvenement(2), "Nom"), Texts{"Nocturne"});
    EXPECT_EQ(b.GetRecord("Evenement")->GetStringByName("Nom"), "Nocturne");

    // Race 0 or below: every race of the event, the first in the record.
    for (const int all : {0, -1})
    {
        EXPECT_EQ(Cells(b.LoadEpreuve(1, all), "Code_epreuve"), (Texts{"1", "2", "3"}));
        // Race 1 was inserted after race 3, so SL shows that the record takes the first row in
        // sorted order, not in insertion order.
        EXPECT_EQ(race->GetStringByName("Code_discipline"), "SL");
    }
    EXPECT_EQ(Cells(b.LoadEpreuve(1, 2), "Code_discipline"), Texts{"GS"});
    EXPECT_EQ(race->GetStringByName("Code_discipline"), "GS");
    // Nothing found: the table is empty, the record keeps its row.
    EXPECT_EQ(b.LoadEpreuve(9, 0)->GetNbRows(), 0);
    EXPECT_EQ(race->GetStringByName("Code_discipline"), "GS");

    // Cells joins several columns of a row with a slash: "2/1" is race 2, run 1.
    EXPECT_EQ(Cells(b.LoadEpreuveAlpineManche(1, 0, 0), "Code_epreuve,Code_manche"),
              (Texts{"1/1", "1/2", "2/1", "2/2"}));
    EXPECT_EQ(Cells(b.LoadEpreuveAlpineManche(1, 2, 0), "Code_manche"), (Texts{"1", "2"}));
    // Zero lifts the condition on its own key only: race 0 with run 2 gives run 2 of both races,
    // just as race 2 with run 0 gives both runs of race 2.
    EXPECT_EQ(Cells(b.LoadEpreuveAlpineManche(1, 0, 2), "Code_epreuve"), (Texts{"1", "2"}));
    EXPECT_EQ(b.GetRecord("Epreuve_Alpine_Manche")->GetIntByName("Code_epreuve"), 1);

    sqlTable* forerunners = b.GetTable("Epreuve_Alpine_Manche_Ouvreur");
    EXPECT_EQ(Cells(b.LoadEpreuveAlpineMancheOuvreur(1, 1, 1), "Nom"), (Texts{"UN", "DEUX"}));
    // A second table with the columns of the base's own one, so that two selections can be held at
    // the same time.
    sqlTable own(*forerunners, false, true, false, true);
    // When a table is passed, the loader fills and returns that one, and its own record takes the
    // first row.
    EXPECT_EQ(b.LoadEpreuveAlpineMancheOuvreur(1, 0, 0, &own), &own);
    EXPECT_EQ(Cells(&own, "Code_manche,Code"), (Texts{"1/1", "1/2", "2/1"}));
    EXPECT_EQ(own.GetRecord()->GetStringByName("Nom"), "UN");
    // Still the two rows of run 1 loaded before: filling the caller's table did not touch the one
    // held by the base.
    EXPECT_EQ(forerunners->GetNbRows(), 2);

    EXPECT_EQ(Cells(b.LoadEpreuveNordique(1, 0), "Piste"), (Texts{"T60", "T90"}));
    EXPECT_EQ(b.GetRecord("Epreuve_Nordique")->GetStringByName("Piste"), "T60");
    EXPECT_EQ(Cells(b.LoadEpreuveTransfert(1), "Code_epreuve"), (Texts{"1", "2"}));
    EXPECT_EQ(Cells(b.LoadEvenementParametre(1, 1), "Code_param"), (Texts{"A", "B"}));
    // Race 0 means all races here, and the rows follow Ordre: A is 1, B is 2, and C of race 2 is
    // 3.
    EXPECT_EQ(Cells(b.LoadEvenementParametre(1, 0), "Code_param"), (Texts{"A", "B", "C"}));
    EXPECT_EQ(Cells(b.LoadGestionEpreuve(1), "Code_epreuve"), (Texts{"2", "3"}));
    // Event 1 has no row for race 1, and race 3 was inserted first; the record holds race 2, the
    // lowest race present.
    EXPECT_EQ(b.GetRecord("Gestion_Epreuve")->GetIntByName("Code_epreuve"), 2);
    EXPECT_EQ(Cells(b.LoadEpreuveEvenementChallenge(1), "Code_epreuve"), (Texts{"1", "2"}));
    EXPECT_EQ(Cells(b.LoadEvenementChallenge(1), "Code_grille_point_place"), Texts{"GP"});
    EXPECT_EQ(Sorted(Cells(b.LoadEvenementMatrice(1), "Valeur")), (Texts{"x", "y"}));
    // The table object stays the same: windows bound to it see the rows.
    EXPECT_EQ(b.LoadEpreuve(1, 0), b.GetTable("Epreuve"));
}

TEST_P(AccessorTest, OfficialsAreJoinedThroughTheirFunctionsPerRace)
{
    // Official 10 belongs to race 0 and 11 to race 1. Official 12 works at event 2 only, so AR,
    // DOUZE or Amont in a result would mean that the join lost its event condition.
    ASSERT_TRUE(db->Run({
        "Insert Into Epreuve_Intervenant_Fonction (Code_evenement, Code_epreuve, Code_intervenant, Code_fonction) "
        "Values (1, 0, 10, 'DT'), (1, 1, 11, 'CH'), (2, 0, 12, 'AR')",
        "Insert Into Fonction (Code, Libelle) Values ('DT', 'Delegue'), ('CH', 'Chronometreur'), ('AR', 'Arbitre')",
        "Insert Into Intervenant (Code, Nom) Values (10, 'DIX'), (11, 'ONZE'), (12, 'DOUZE')",
        "Insert Into Intervenant_Adresse (Code_intervenant, Ville) Values (10, 'Aval'), (12, 'Amont')",
    }));
    // 0 is a race like the others; a negative race means all of them.
    EXPECT_EQ(Cells(base->LoadFonction(1, 0), "Code"), Texts{"DT"});
    EXPECT_EQ(Sorted(Cells(base->LoadFonction(1, -1), "Code")), (Texts{"CH", "DT"}));
    EXPECT_EQ(Cells(base->LoadIntervenant(1, 1), "Nom"), Texts{"ONZE"});
    // Both officials of event 1 are selected, but 11 has no address, so one town remains.
    EXPECT_EQ(Cells(base->LoadIntervenantAdresse(1, -1), "Ville"), Texts{"Aval"});
    // Unlike LoadFonction, this loader reads race 0 as all races: it returns the rows of race 0
    // and of race 1.
    EXPECT_EQ(Cells(base->LoadEpreuveIntervenantFonction(1, 0), "Code_fonction").size(), 2u);
}

TEST_P(AccessorTest, PerRaceTablesAreLoadedByName)
{
    // Essai_Manche is created by the test to have a table with both Code_manche and Ordre. Its two
    // rows have opposite orders in these columns, so the result tells which one sorts first.
    ASSERT_TRUE(db->Run({
        "Insert Into Evenement_Officiel (Code_evenement, Code_epreuve, Ordre, Nom) "
        "Values (1, 1, 2, 'B'), (1, 1, 1, 'A'), (1, 2, 1, 'C')",
        "Create Table Essai_Manche (Code_evenement int, Code_epreuve int, Code_manche int, Ordre int)",
        "Insert Into Essai_Manche Values (1, 1, 2, 1), (1, 1, 1, 2)",
    }));
    // The table was created after the base was opened, so its schema has to be read in before a
    // loader can find it by name.
    ASSERT_NE(db->engine->ReloadTableSchema(base.get(), "Essai_Manche"), nullptr);
    EXPECT_EQ(Sorted(Cells(base->LoadTableEpreuve("Evenement_Officiel", 1, 1), "Nom")), (Texts{"A", "B"}));
    // Ordre counts before the race: A and C both have 1, in races 1 and 2, and B of race 1 comes
    // last with 2.
    EXPECT_EQ(Cells(base->LoadTableEpreuveManche("Evenement_Officiel", 1, 0), "Nom"), (Texts{"A", "C", "B"}));
    // Code_manche goes before Ordre.
    EXPECT_EQ(Cells(base->LoadTableEpreuveManche("Essai_Manche", 1, 1), "Code_manche"), (Texts{"1", "2"}));

    // The two loaders treat an unknown name differently: LoadTableEpreuve returns null silently,
    // LoadTableEpreuveManche returns null and raises an assertion. The counter runs on, so the
    // zero has to be checked before the second call.
    AssertCounter asserts;
    EXPECT_EQ(base->LoadTableEpreuve("Inconnue", 1, 1), nullptr);
    EXPECT_EQ(asserts.Count(), 0);
    EXPECT_EQ(base->LoadTableEpreuveManche("Inconnue", 1, 1), nullptr);
    EXPECT_EQ(asserts.Count(), 1);
}

TEST_P(AccessorTest, ResultTextKeysMatchExactlyWithQuotesAndBackslashes)
{
    ASSERT_TRUE(db->Run({
        "Insert Into Resultat (Code_evenement, Code_coureur, Dossard, Nom) "
        "Values (1, 'O''B', 1, 'OBRIEN'), (1, 'X\\', 2, 'BARRE'), (1, 'X', 3, 'SIMPLE'), (2, 'O''B', 1, 'AUTRE')",
        "Insert Into Resultat_Adresse (Code_evenement, Code_coureur, Ville) Values (1, 'X\\', 'Val'), (1, 'X', 'Mont')",
        "Insert Into Resultat_Manche (Code_evenement, Code_manche, Code_coureur, Tps_chrono) "
        "Values (1, 1, 'O''B', 100), (1, 2, 'O''B', 200), (1, 1, 'X\\', 300)",
        "Insert Into Resultat_Inter (Code_evenement, Code_manche, Code_inter, Code_coureur, Tps_chrono) "
        "Values (1, 1, 1, 'X\\', 10), (1, 1, 2, 'X\\', 20), (1, 2, 2, 'X\\', 30), (1, 1, 2, 'X', 40)",
        "Insert Into Resultat_Saut (Code_evenement, Code_manche, Code_coureur) Values (1, 1, 'O''B'), (1, 2, 'X')",
    }));
    myBase& b = *base;
    EXPECT_EQ(Sorted(Cells(b.LoadResultat(1), "Code_coureur")), (Texts{"O'B", "X", "X\\"}));
    // The extra text is appended after the event condition, which is why it starts with "And".
    // Event 1 has the bibs 1, 2 and 3, so only SIMPLE is above 2.
    EXPECT_EQ(Cells(b.LoadResultat(1, "And Dossard > 2"), "Nom"), Texts{"SIMPLE"});
    EXPECT_EQ(Cells(b.LoadResultatManche(1, 0, "O'B"), "Tps_chrono").size(), 2u);
    EXPECT_EQ(Cells(b.LoadResultatManche(1, 1, "X\\"), "Code_coureur"), Texts{"X\\"});
    EXPECT_EQ(Cells(b.LoadResultatInter(1, 1, 2, "X\\"), "Code_inter"), Texts{"2"});
    EXPECT_EQ(Sorted(Cells(b.LoadResultatInter(1, 0, 2, ""), "Code_coureur")), (Texts{"X", "X\\", "X\\"}));
    EXPECT_EQ(Cells(b.LoadResultatSaut(1, 2, ""), "Code_coureur"), Texts{"X"});
    EXPECT_EQ(Cells(b.LoadResultatAdresse(1, "X\\"), "Ville"), Texts{"Val"});
    EXPECT_EQ(b.GetRecord("Resultat_Adresse")->GetStringByName("Ville"), "Val");

    // The Into forms fill the caller's table.
    sqlTable mine(*b.GetTable("Resultat"), false, true, false, true);
    EXPECT_EQ(b.LoadResultatInto(&mine, 2), &mine);
    EXPECT_EQ(Cells(&mine, "Nom"), Texts{"AUTRE"});
    // The one row is SIMPLE from the earlier load with "And Dossard > 2". Filling the caller's
    // table left it in place.
    EXPECT_EQ(b.GetTable("Resultat")->GetNbRows(), 1);
    // Checked last, so it covers all the loads above: none of the quoted or backslashed keys made
    // the base report anything.
    EXPECT_TRUE(sink.lines.empty());
}

TEST_P(AccessorTest, TimingRecordsByBibAndByBibNumber)
{
    // Rows 4 and 5 carry no bib, one as NULL and one as an empty text. Bib 12 appears again in run
    // 2 as 12B and in event 2, to test the run and event conditions.
    ASSERT_TRUE(db->Run({
        "Insert Into Resultat_Chrono (Code_evenement, Code_manche, Seq, Id, Dossard) "
        "Values (1, 1, 1, 0, '12'), (1, 1, 2, 1, '12A'), (1, 1, 3, 0, '120'), (1, 1, 4, 0, NULL), "
        "(1, 1, 5, 0, ''), (1, 1, 6, -1, '7B'), (1, 2, 1, 0, '12B'), (2, 1, 1, 0, '12')",
    }));
    // The bib is compared as a whole text: 12A and 120 stay out.
    EXPECT_EQ(Cells(base->LoadResultatChrono(1, 1, "12"), "Seq"), Texts{"1"});
    // An empty bib means any row that has one, not any row at all: 4 and 5 are left out, while 6
    // stays despite its negative Id.
    EXPECT_EQ(Sorted(Cells(base->LoadResultatChrono(1, 1, ""), "Seq")), (Texts{"1", "2", "3", "6"}));
    EXPECT_EQ(Cells(base->LoadResultatChrono(1, 0, "12B"), "Code_manche"), Texts{"2"});
    // 12 and its laps, not 120.
    EXPECT_EQ(Sorted(Cells(base->LoadResultatChronoDossard(1, 1, 12), "Dossard")), (Texts{"12", "12A"}));
    // Run 0 adds 12B from run 2. A second "12" here would come from event 2.
    EXPECT_EQ(Sorted(Cells(base->LoadResultatChronoDossard(1, 0, 12), "Dossard")), (Texts{"12", "12A", "12B"}));
    // No row has the plain bib 7; the number alone still finds 7B.
    EXPECT_EQ(Cells(base->LoadResultatChronoDossard(1, 0, 7), "Dossard"), Texts{"7B"});
}

TEST_P(AccessorTest, DuelSelectionsTakeOneValueARangeOrASet)
{
    wxString values;
    // Builds twelve rows, two lanes in each of six rounds. Round 3, lane 2 becomes competitor C32
    // with time 3010 and rank 2, while lane 1 has the slower 3020 and rank 1, so rank and time
    // disagree on purpose.
    for (int tour = 1; tour <= 6; ++tour)
        for (int lane = 1; lane <= 2; ++lane)
            values += wxString::Format("%s(1, 1, %d, 1, %d, 1, 'C%d%d', %d, %d)", values.empty() ? "" : ", ", tour,
                                       lane, tour, lane, 1000 * tour + (3 - lane) * 10, lane);
    ASSERT_TRUE(db->Run({"Insert Into Resultat_Duel (Code_evenement, Code_epreuve, Code_tour, Code_duel, "
                         "Code_couloir, Code_manche, Code_coureur, Tps, Clt) Values " +
                         values}));
    myBase& b = *base;
    // Returns the distinct rounds of a selection. Duplicates are dropped before sorting, and
    // std::unique removes neighbours only, so the expected lists also need the two lanes of a
    // round to come back next to each other.
    const auto tours = [&](const std::vector<int>& list, const std::vector<int>& ranks) {
        Texts rows = Cells(b.LoadResultatDuelSelection(1, 1, list, {1}, 1, ranks), "Code_tour");
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        return Sorted(rows);
    };
    // Exactly two values are the ends of a range, so {1, 4} brings rounds 2 and 3 as well. The
    // three values on the next line are a set and bring no others. To select just rounds 1 and 4,
    // a two-value list will not do.
    EXPECT_EQ(tours({1, 4}, {}), (Texts{"1", "2", "3", "4"}));
    EXPECT_EQ(tours({1, 4, 6}, {}), (Texts{"1", "4", "6"}));
    EXPECT_EQ(tours({5}, {}), Texts{"5"});
    // An empty list sets no condition, which leaves all six rounds.
    EXPECT_EQ(tours({}, {}).size(), 6u);
    // Rounds 2 to 3 with rank 2 leave one competitor per round, C22 and C32.
    EXPECT_EQ(Cells(b.LoadResultatDuelSelection(1, 1, {2, 3}, {}, 1, {2}), "Code_coureur").size(), 2u);
    // Every row was inserted with duel 1 and run 1, so a list holding only 2 matches nothing.
    EXPECT_EQ(b.LoadResultatDuelSelection(1, 1, {}, {2}, 1, {})->GetNbRows(), 0);

    EXPECT_EQ(Cells(b.LoadResultatDuel(1, 1, 3, 1, 2, 1), "Code_coureur"), Texts{"C32"});
    EXPECT_EQ(Cells(b.LoadResultatDuelCouloirs(1, 1, 3, 1, 1), "Code_couloir"), (Texts{"1", "2"}));
    EXPECT_EQ(Cells(b.LoadResultatDuelClt(1, 1, 4, 1, 1, 2), "Code_coureur"), Texts{"C42"});
}

TEST_P(AccessorTest, ReferenceTablesOfAnActivityEntityAndSeason)
{
    // The category U16 sits in another grid with the lowest Ordre, so it would come first if the
    // grid condition were dropped. R1 and R2 differ in the case of their type letter.
    ASSERT_TRUE(db->Run({
        "Insert Into Activite (Code, Libelle) Values ('ZZ', 'Essai')",
        "Insert Into Entite (Code, Libelle) Values ('LOC', 'Locale')",
        "Insert Into Sexe (Code, Libelle) Values ('X', 'Autre')",
        "Insert Into Categorie (Code_activite, Code_entite, Code_saison, Code_grille, Code, Type, Ordre) "
        "Values ('ALP', 'KVB', '2022', 'GR', 'U12', 'C', 2), ('ALP', 'KVB', '2022', 'GR', 'U14', 'C', 1), "
        "('ALP', 'KVB', '2022', 'GR', 'R1', 'R', 3), ('ALP', 'KVB', '2022', 'GR', 'R2', 'r', 4), "
        "('ALP', 'KVB', '2022', 'AUTRE', 'U16', 'C', 0)",
        "Insert Into Place_Valeur (Code_activite, Code_entite, Code_saison, Code_grille, Place, Valeur) "
        "Values ('ALP', 'KVB', '2022', 'GR', 2, 80), ('ALP', 'KVB', '2022', 'GR', 1, 100)",
    }));
    myBase& b = *base;
    EXPECT_EQ(Cells(b.LoadActivite(false), "Code"), Texts{"ZZ"});
    EXPECT_EQ(b.LoadActivite(true)->GetNbRows(), 12);
    EXPECT_EQ(Cells(b.LoadActivite(true), "Code").front(), "ALP");
    EXPECT_EQ(Cells(b.LoadEntite(true), "Code"), Texts{"ZDPL"});
    EXPECT_EQ(Cells(b.LoadEntite(false), "Code"), Texts{"LOC"});
    EXPECT_EQ(Cells(b.LoadSexe(true), "Code"), (Texts{"F", "M", "T"}));
    // The flag does not act alike in these loaders: with false, activities and entities give just
    // the row inserted above, while sexes give four rows against three with true.
    EXPECT_EQ(b.LoadSexe(false)->GetNbRows(), 4);
    EXPECT_EQ(Cells(b.LoadCategorie("ALP", "KVB", "2022", "GR"), "Code"), (Texts{"U14", "U12", "R1", "R2"}));
    // The base categories here are those of type C. R2, whose type is a small r, appears neither
    // in this list nor in the groupings below; only the full load returns it.
    EXPECT_EQ(Cells(b.LoadCategorieBase("ALP", "KVB", "2022", "GR"), "Code"), (Texts{"U14", "U12"}));
    // The grouping type letter is compared with its case.
    EXPECT_EQ(Cells(b.LoadCategorieRegroupement("ALP", "KVB", "2022", "GR"), "Code"), Texts{"R1"});
    // The derived selection lives in a table of its own name with the same key columns as
    // Categorie. Loading it leaves the four rows of Categorie as they were.
    sqlTable* derived = b.GetTable("Categorie_Base");
    ASSERT_NE(derived, nullptr);
    EXPECT_EQ(derived->GetPrimaryColumns(","), b.GetTable("Categorie")->GetPrimaryColumns(","));
    EXPECT_EQ(b.GetTable("Categorie")->GetNbRows(), 4);

    // The race forms take activity, entity, season and category grid from the record they are
    // given, so these fields must be set before the calls. The grid AUTRE holds only U16, which is
    // of type C, hence no grouping.
    sqlRecord* race = b.GetRecord("Epreuve");
    race->SetByName("Code_activite", "ALP");
    race->SetByName("Code_entite", "KVB");
    race->SetByName("Code_saison", "2022");
    race->SetByName("Code_grille_categorie", "AUTRE");
    EXPECT_EQ(Cells(b.LoadCategorieEpreuve(*race), "Code"), Texts{"U16"});
    EXPECT_EQ(Cells(b.LoadCategorieBaseEpreuve(*race), "Code"), Texts{"U16"});
    EXPECT_EQ(b.LoadCategorieRegroupementEpreuve(*race)->GetNbRows(), 0);
    EXPECT_EQ(Cells(b.LoadPlaceValeur("ALP", "KVB", "2022", "GR"), "Place"), (Texts{"1", "2"}));
    EXPECT_EQ(Cells(b.LoadCategorieCoureur(), "Code"), (Texts{"FIS", "KVB", "TIC", "TMP"}));
}

TEST_P(AccessorTest, TheOriginFilterKeepsTheFederationsAndTheGivenOrigin)
{
    using Loader = sqlTable* (myBase::*)(const wxString&, const wxString&, const wxString&, const wxString&);
    using RaceLoader = sqlTable* (myBase::*)(const sqlRecord&);
    // Each entry pairs the loader taking four texts with the one taking a race record. All four
    // tables get the same rows, so one set of expectations serves them all.
    const std::tuple<const char*, Loader, RaceLoader> tables[] = {
        {"Discipline", &myBase::LoadTableDiscipline, &myBase::LoadTableDisciplineEpreuve},
        {"Grille_Categorie", &myBase::LoadGrilleCategorie, &myBase::LoadGrilleCategorieEpreuve},
        {"Niveau", &myBase::LoadNiveau, &myBase::LoadNiveauEpreuve},
        {"Regroupement", &myBase::LoadRegroupement, &myBase::LoadRegroupementEpreuve},
    };
    sqlRecord* race = base->GetRecord("Epreuve");
    race->SetByName("Code_activite", "ALP");
    race->SetByName("Code_entite", "KVB");
    race->SetByName("Code_saison", "2022");
    for (const auto& [name, load, loadRace] : tables)
    {
        SCOPED_TRACE(name);
        ASSERT_TRUE(db->Run({wxString("Insert Into ") + name +
                             " (Code_activite, Code_entite, Code_saison, Code, Ordre, Code_origine) Values "
                             "('ALP', 'KVB', '2022', 'SL', 2, 'KVB'), ('ALP', 'KVB', '2022', 'GS', 1, 'FIS'), "
                             "('ALP', 'KVB', '2022', 'L1', 3, 'LOCAL'), ('ALP', 'KVB', '2022', 'Z1', 4, 'ZDPL'), "
                             "('ALP', 'KVB', '2022', 'X1', 5, 'xxx'), ('ALP', 'KVB', '2022', 'Q1', 6, 'QRX'), "
                             "('ALP', 'KVB', '2023', 'SL', 1, 'KVB')"}));
        // Only L1 is left out, as its origin LOCAL is not the one asked for. The rows of origins
        // KVB, FIS, xxx and QRX stay whatever origin is given, and the order follows Ordre.
        EXPECT_EQ(Cells((base.get()->*load)("ALP", "KVB", "2022", "ZDPL"), "Code"),
                  (Texts{"GS", "SL", "Z1", "X1", "Q1"}));
        // No row has this origin, so Z1 drops out too and GS, SL, X1 and Q1 remain. The quote in
        // the text must not break the query.
        EXPECT_EQ(Cells((base.get()->*load)("ALP", "KVB", "2022", "L'1"), "Code").size(), 4u);
        // An empty origin turns the filter off: six rows, L1 included. The 2023 row stays out
        // through the season.
        EXPECT_EQ(Cells((base.get()->*load)("ALP", "KVB", "2022", ""), "Code").size(), 6u);
        EXPECT_EQ(Cells((base.get()->*loadRace)(*race), "Code").size(), 6u);
    }
}

TEST_P(AccessorTest, MedalThresholdsAndLabels)
{
    ASSERT_TRUE(db->Run({
        "Insert Into Medaille (Code_discipline, Borne_sup, Libelle) Values ('F', 1, 'A'), ('F', 2, 'B'), "
        "('F', 3, 'C'), ('F', 4, 'D'), ('F', 5, 'E'), ('F', 6, 'F')",
        "Insert Into Medaille (Code_discipline, Borne_sup, Libelle) Values ('G', 12.5, 'Or [Gold]'), "
        "('G', 20, '[Silver] Argent'), ('G', 30, 'Bronze [Bronze'), ('G', 40, 'Rien')",
        "Insert Into Medaille (Code_discipline, Borne_sup, Libelle) Values ('TRACE', 10, 'Trace'), "
        "('TRACE', 20, 'Trace longue')",
    }));
    myBase& b = *base;
    // Reads the thresholds in table order, so the comparisons below check the sorting as well as
    // the values.
    const auto bounds = [](const sqlTable* table) {
        std::vector<double> values;
        for (int row = 0; row < table->GetNbRows(); ++row)
            values.push_back(table->GetCellDoubleByName("Borne_sup", row));
        return values;
    };
    using Bounds = std::vector<double>;
    // Up to 2011, the first five thresholds of discipline F were fixed.
    EXPECT_EQ(bounds(b.LoadMedaille("F", "2011")), (Bounds{17, 30, 45, 60, 65, 6}));
    EXPECT_EQ(bounds(b.LoadMedaille("F", "2012")), (Bounds{1, 2, 3, 4, 5, 6}));
    ASSERT_TRUE(db->Run({"Delete From Medaille Where Code_discipline = 'F' And Borne_sup > 4"}));
    // With only four rows left, the fixed thresholds are not applied even for a season before
    // 2012, and the stored values come back.
    EXPECT_EQ(bounds(b.LoadMedaille("F", "2010")), (Bounds{1, 2, 3, 4}));

    sqlTable* medals = b.LoadMedaille("G", "2022");
    // A label is split only when it ends with a closed bracket: "Or [Gold]" gives "Or ", its blank
    // kept, and Gold in Info. A bracket at the start, or one never closed, leaves the label whole
    // and Info empty.
    EXPECT_EQ(Cells(medals, "Libelle"), (Texts{"Or ", "[Silver] Argent", "Bronze [Bronze", "Rien"}));
    EXPECT_EQ(Cells(medals, "Info"), (Texts{"Gold", "", "", ""}));
    // The threshold stored as 12.5 reads back as 13.
    EXPECT_EQ(bounds(medals), (Bounds{13, 20, 30, 40}));

    // For TRACE, Info does not come from the label but from Montee_maxi of the current race
    // record, the same on each row. The field has to be set before the load.
    b.GetRecord("Epreuve")->SetLongByName("Montee_maxi", 450);
    EXPECT_EQ(Cells(b.LoadMedaille("TRACE", "2022"), "Info"), (Texts{"450", "450"}));
}

TEST_P(AccessorTest, ClubsCommitteesSchoolsAndStations)
{
    // Station is dropped and created again without a key, so that Alpe can be stored twice.
    // Instructors 4 and 5 have a NULL and an empty Qrx and must not produce a school.
    ASSERT_TRUE(db->Run({
        "Insert Into Club (Matric, Nom_reduit, Code_comite) Values (3, 'Col', 'A''B'), (1, 'Bas', 'A''B'), "
        "(2, 'Aval', 'CD')",
        "Insert Into Comite (Code, Numero) Values ('A', 3), ('B', 1), ('C', 2)",
        "Insert Into Moniteur (Matric, Nom, Ecole, Qrx) Values ('1', 'UN', 'Ecole du Lac', 'Q1'), "
        "('2', 'DEUX', 'Ecole du lac', 'Q1'), ('3', 'TROIS', 'Ecole Haute', 'Q2'), ('4', 'QUATRE', 'Sans', NULL), "
        "('5', 'CINQ', 'Vide', '')",
        "Drop Table Station",
        "Create Table Station (Nom char(50))",
        "Insert Into Station (Nom) Values ('Alpe'), ('Val'), ('Alpe'), ('val'), ('Bois')",
    }));
    myBase& b = *base;
    EXPECT_EQ(Cells(b.LoadClubComite("A'B"), "Nom_reduit"), (Texts{"Bas", "Col"}));
    // An empty committee selects all clubs, and they are sorted by name: Aval (2), Bas (1), Col
    // (3).
    EXPECT_EQ(Cells(b.LoadClubComite(""), "Matric"), (Texts{"2", "1", "3"}));
    // Sorted by Numero, not by code: B is 1, C is 2, A is 3.
    EXPECT_EQ(Cells(b.LoadComite(), "Code"), (Texts{"B", "C", "A"}));
    EXPECT_EQ(Cells(b.LoadNation(), "Code").size(), 0u);

    // The schools come from the instructors once, one row per school even
    // when two instructors spell it differently.
    EXPECT_EQ(Cells(b.LoadQrx(), "Code"), (Texts{"Q1", "Q2"}));
    ASSERT_TRUE(db->Run({"Delete From Moniteur"}));
    // The instructors are gone, yet both schools remain: the second call returns what the first
    // one built, so later changes to Moniteur do not show.
    EXPECT_EQ(b.LoadQrx()->GetNbRows(), 2);
    EXPECT_EQ(b.GetNomQrx("Q2"), "Ecole Haute");

    // A station listed twice is kept once; names that differ by case stay.
    Texts stations = Cells(b.LoadStation(), "Nom");
    EXPECT_EQ(std::count(stations.begin(), stations.end(), "Alpe"), 1);
    EXPECT_EQ(Sorted(stations), (Texts{"Alpe", "Bois", "Val", "val"}));
}

TEST_P(AccessorTest, SlopesAndJumpHills)
{
    // Matricule 1 exists under two activities, so the number alone does not identify a slope. The
    // rows numbered -1 have no station and belong to ALP and NOR.
    ASSERT_TRUE(db->Run({
        "Insert Into Pistes (Matricule, Code_activite, Nom_piste, Nom_station) Values "
        "(1, 'ALP', 'Piste A', 'Val Haute'), (1, 'FOND', 'Boucle A', 'Val Haute'), "
        "(2, 'ALP', 'Piste B', 'Val d''Or'), (3, 'BIATH', 'Stade', 'Val Haute'), "
        "(-1, 'ALP', 'Hors liste', ''), (-1, 'NOR', 'Hors liste nordique', ''), (4, 'ALP', 'Piste C', 'Mont')",
        "Insert Into Tremplin (Code, Nom) Values ('T90', 'Grand'), ('T60', 'Moyen')",
        "Insert Into Tremplin_Compensation (Code_tremplin, Plateforme, Distance) Values ('T90', 3, 70), "
        "('T90', 1, 90), ('T60', 1, 60)",
    }));
    myBase& b = *base;
    EXPECT_EQ(Cells(b.LoadTablePiste(1, ""), "Code_activite").size(), 2u);
    EXPECT_EQ(Cells(b.LoadTablePiste(1, "FOND"), "Nom_piste"), Texts{"Boucle A"});
    // "Val" matches both Val Haute and Val d'Or, but not Mont. The ALP row numbered -1 is added
    // although its station is empty.
    EXPECT_EQ(Sorted(Cells(b.LoadPisteStation("Val", "ALP"), "Nom_piste")),
              (Texts{"Hors liste", "Piste A", "Piste B"}));
    EXPECT_EQ(Sorted(Cells(b.LoadPisteStation("Val d'Or", "ALP"), "Nom_piste")), (Texts{"Hors liste", "Piste B"}));
    // For BIATH the added row is the one stored under NOR, not the ALP one. Boucle A is at a
    // matching station but belongs to FOND, so it is left out.
    EXPECT_EQ(Sorted(Cells(b.LoadPisteStation("Val", "BIATH"), "Nom_piste")),
              (Texts{"Hors liste nordique", "Stade"}));
    EXPECT_EQ(Cells(b.LoadTremplin(), "Code"), (Texts{"T60", "T90"}));
    // Sorted by Plateforme: platform 1 gives 90 and platform 3 gives 70, the reverse of their
    // insertion.
    EXPECT_EQ(Cells(b.LoadTremplinCompensation("T90"), "Distance"), (Texts{"90", "70"}));
}

TEST_P(AccessorTest, VersionAndTicketBundle)
{
    // Read before the version rows are deleted below; once Base_Version is empty, the version
    // counts as 1.
    EXPECT_EQ(base->GetBaseVersion(), myBase::kCurrentVersion);
    ASSERT_TRUE(db->Run({"Delete From Base_Version",
                         "Insert Into Evenement_TicketCourse (Code_evenement, Liasse) Values (1, 0), (2, 5), (3, NULL)"}));
    EXPECT_EQ(base->GetBaseVersion(), 1);
    // A bundle number of 0 and a NULL both count as no bundle; 5 counts as one.
    for (const auto& [event, without] : {std::pair{1, true}, {2, false}, {3, true}})
    {
        ASSERT_TRUE(base->LoadTicketCourse(event));
        EXPECT_EQ(base->IsTicketCourseSansLiasse(), without) << event;
    }
    EXPECT_FALSE(base->LoadTicketCourse(4));
    EXPECT_TRUE(base->IsTicketCourseSansLiasse());
}

// Cases written with TEST_P run only once their suite is instantiated, which this line does for
// each engine.
RT_ON_EVERY_ENGINE(AccessorTest);

// ---------------------------------------------------------------- choice tables

namespace
{
// GoogleTest builds a new fixture for each case, so tables emptied or built in one case do not
// reach the next.
class ChoiceTest : public ::testing::Test
{
protected:
    // No database: the choice tables come from constants and res.xml.
    myBase base{nullptr};
};
} // namespace

TEST_F(ChoiceTest, ConfirmationComesBackWhenEmptiedTheOthersStayAsTheyAre)
{
    sqlTable* confirmation = base.GetTableConfirmation();
    EXPECT_EQ(Cells(confirmation, "Code,Valeur"), (Texts{"O/Oui", "N/Non"}));
    EXPECT_EQ(confirmation->GetColumnWidthByName("Valeur"), 5);
    // The confirmation table is filled again on the next request when it has no rows, and it
    // remains the same object, so pointers to it stay valid. The style table below stays empty
    // once emptied.
    confirmation->RemoveAllRows();
    EXPECT_EQ(base.GetTableConfirmation(), confirmation);
    EXPECT_EQ(confirmation->GetNbRows(), 2);

    sqlTable* style = base.GetTableStyleFond();
    EXPECT_EQ(Cells(style, "Code"), (Texts{"C", "L", "C+L", "L+C"}));
    EXPECT_EQ(style->GetColumnTypeByName("Nom"), sqlTypeText);
    style->RemoveAllRows();
    EXPECT_EQ(base.GetTableStyleFond()->GetNbRows(), 0);

    sqlTable* equipment = base.GetTableHomologationChrono();
    EXPECT_EQ(equipment->GetColumnLabelByName("company"), wxString::FromUTF8("Société"));
    // Stops the case here if the list is empty, because the loop below reads row 0.
    ASSERT_GT(equipment->GetNbRows(), 0);
    for (const char* column : {"code", "label", "company"})
        EXPECT_FALSE(equipment->GetCellByName(column, 0).empty()) << column;
}

TEST_F(ChoiceTest, OfficialsComeFromTheFirstListThatAdmitsTheRace)
{
    struct Case
    {
        const char* activity;
        const char* entity;
        const char* first;
        int rows;
    };
    // The entity alone can change the list: ALP gives eight officials starting with TD under FIS,
    // but six starting with DT under KVB. SB is found with an empty entity.
    for (const Case& c : {Case{"ALP", "FIS", "TD", 8}, Case{"ALP", "KVB", "DT", 6}, Case{"SB", "", "DT", 6},
                          Case{"FOND", "KVB", "DT", 5}, Case{"QRX", "QRX", "DE", 3}})
    {
        SCOPED_TRACE(std::string(c.activity) + " " + c.entity);
        // A new base for each race, since the list is built on the first request and then kept.
        myBase fresh(nullptr);
        sqlRecord* race = fresh.GetRecord("Epreuve");
        ASSERT_EQ(race, nullptr); // no schema without engine
        // Without an engine the base knows no Epreuve table, so the test builds one with the
        // columns that describe the race. Its record must be filled before GetTableOfficiel is
        // called, as that first call picks the list.
        auto* races = new sqlTable("Epreuve");
        for (const char* column : {"Code_activite", "Code_entite", "Code_discipline", "Code_regroupement"})
            races->AddColumnChar(column);
        races->GetRecord()->SetByName("Code_activite", c.activity);
        races->GetRecord()->SetByName("Code_entite", c.entity);
        fresh.AddTable(races);
        sqlTable* officials = fresh.GetTableOfficiel();
        ASSERT_EQ(officials->GetNbRows(), c.rows);
        EXPECT_EQ(officials->GetCellByName("code", 0), c.first);
        EXPECT_EQ(officials->GetColumnLabelByName("label_inter"), "Name");
        // Built once: another race does not change it.
        races->GetRecord()->SetByName("Code_activite", "QRX");
        EXPECT_EQ(fresh.GetTableOfficiel()->GetNbRows(), c.rows);
    }
    // An absent "required" means required.
    myBase general(nullptr);
    auto* races = new sqlTable("Epreuve");
    // Only the activity column exists here: the QRX list is still found without entity, discipline
    // or grouping columns.
    races->AddColumnChar("Code_activite");
    races->GetRecord()->SetByName("Code_activite", "QRX");
    general.AddTable(races);
    sqlTable* officials = general.GetTableOfficiel();
    EXPECT_EQ(officials->GetCellByName("required", officials->GetIndexRowByName("code", "CH")), "1");
    EXPECT_EQ(officials->GetCellByName("required", officials->GetIndexRowByName("code", "SE")), "0");
}

TEST_F(ChoiceTest, AMissingResourceFileLeavesTheTablesEmpty)
{
    TempFolder folder;
    // Declared outside the block so that the tables can be examined after the working folder has
    // been restored.
    sqlTable* officials = nullptr;
    sqlTable* equipment = nullptr;
    {
        // The resource file is looked up from the working folder, so moving to an empty folder
        // makes it missing. The block ends the move before the temporary folder itself goes away.
        WorkingFolder working(folder.path);
        ASSERT_TRUE(working.IsOk());
        officials = base.GetTableOfficiel();
        equipment = base.GetTableHomologationChrono();
    }
    EXPECT_EQ(officials->GetNbRows(), 0);
    EXPECT_EQ(equipment->GetNbRows(), 0);
    // Even with no rows the table is registered in the base under its own name, so callers get an
    // empty table and not a null pointer.
    EXPECT_EQ(base.GetTable("_officiel_"), officials);
}
