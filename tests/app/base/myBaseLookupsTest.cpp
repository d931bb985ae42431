// Single rows, codes of the loaded race, single values, reference look-ups
// and the points-list type codes of the competition database.
#include <memory>

#include <gtest/gtest.h>

#include "myBase.h"
#include "myBaseTestSupport.h"
#include "sqlRecord.h"

namespace
{
using Texts = std::vector<wxString>;

// Adds nothing to CompetitionTest, which supplies db and base. The separate type gives these
// parameterised tests their own suite name, the one RT_ON_EVERY_ENGINE instantiates further down;
// a TEST_P suite that is never instantiated does not run its bodies.
class LookupTest : public CompetitionTest
{
};

// A base without database holding an Epreuve table of one column set.
std::unique_ptr<myBase> RaceBase()
{
    auto base = std::make_unique<myBase>(nullptr);
    auto* races = new sqlTable("Epreuve");
    // Code_discipline is absent from this column set. CodesOfTheLoadedRace relies on that when it
    // expects an empty text from GetCodeDiscipline, so adding the column would change what that
    // check proves.
    races->AddColumnLong("Code_evenement");
    races->AddColumnLong("Nombre_de_manche");
    races->AddColumnChar("Code_activite");
    races->AddColumnChar("Distance");
    base->AddTable(races);
    return base;
}
} // namespace

// ---------------------------------------------------------------- row look-ups

TEST_P(LookupTest, RowLookupsReadOneRowIntoTheRecordOrTheTable)
{
    // Several rows differ in one key column only, so a look-up that dropped that column from its
    // condition could return the wrong row: the two U12 categories differ by grid, the two team
    // rows of M1 by season. ASSERT ends the test here if an insert fails, since all later checks
    // need these rows.
    ASSERT_TRUE(db->Run({
        "Insert Into Categorie (Code_activite, Code_entite, Code_saison, Code_grille, Code, Libelle) "
        "Values ('ALP', 'KVB', '2022', 'GR', 'U12', 'Moins de 12'), ('ALP', 'KVB', '2022', 'GR2', 'U12', 'Autre')",
        "Insert Into Discipline (Code_activite, Code_entite, Code_saison, Code, Libelle) "
        "Values ('ALP', 'KVB', '2022', 'SL', 'Slalom'), ('ALP', 'KVB', '2022', 'GS', 'Geant')",
        "Insert Into Liste (Code_liste, Type_classement, Libelle) Values (5, 'FAU', 'Liste 5'), (6, 'FAU', 'Liste 6')",
        "Insert Into Niveau (Code_activite, Code_entite, Code_saison, Code, Libelle) "
        "Values ('ALP', 'KVB', '2022', 'N1', 'Un'), ('ALP', 'KVB', '2022', 'N2', 'Deux')",
        "Insert Into Classement_Coureur (Code_coureur, Type_classement, Code_liste, Point) "
        "Values ('O''B', 'FAU', 5, 12.5)",
        "Insert Into Coureur (Code_coureur, Nom) Values ('O''B', 'OBRIEN'), ('X\\', 'BARRE')",
        "Insert Into Moniteur (Matric, Nom) Values ('42', 'QUARANTE')",
        "Insert Into Ouvreur (Code, Nom) Values ('7', 'SEPT')",
        "Insert Into ClubQrx (Id, Nom) Values (3, 'Club trois')",
        "Insert Into Coureur_Equipe (matric, Code_saison, Nom_club) Values ('M1', '2022', 'Equipe 22'), "
        "('M1', '2023', 'Equipe 23')",
        "Insert Into Liste_Discipline (Code_liste, Type_classement, Sexe, Maxpoints) Values "
        "(5, 'IASL', 'M', 1), (5, 'IASL', 'W', 2), (5, 'FAU', 'F', 3), (5, 'FAU', 'M', 4)",
    }));
    myBase& b = *base;
    sqlRecord* categorie = b.GetRecord("Categorie");
    ASSERT_TRUE(b.GetCategorie("ALP", "KVB", "2022", "GR2", "U12"));
    EXPECT_EQ(categorie->GetStringByName("Libelle"), "Autre");
    // A failed look-up must also empty the record. Otherwise it would still hold "Autre" from the
    // call before, and a caller ignoring the return value would read a stale row.
    EXPECT_FALSE(b.GetCategorie("ALP", "KVB", "2022", "GR3", "U12"));
    EXPECT_TRUE(categorie->IsNull(-1));

    sqlRecord* race = b.GetRecord("Epreuve");
    // The race carries its keys under its own column names: Code_grille_categorie and
    // Code_categorie stand for the Code_grille and Code of Categorie. The same values serve the
    // category, discipline and level look-ups made from the race below.
    for (const auto& [column, value] : {std::pair{"Code_activite", "ALP"}, {"Code_entite", "KVB"},
                                        {"Code_saison", "2022"}, {"Code_grille_categorie", "GR"},
                                        {"Code_categorie", "U12"}, {"Code_discipline", "GS"}, {"Code_niveau", "N2"}})
        race->SetByName(column, value);
    // Grid GR with category U12 selects "Moins de 12", while GR2 gave "Autre" above, so this shows
    // that the grid is taken from the race.
    ASSERT_TRUE(b.GetCategorieEpreuve(*race));
    EXPECT_EQ(categorie->GetStringByName("Libelle"), "Moins de 12");
    ASSERT_TRUE(b.LoadDisciplineEpreuve(*race));
    EXPECT_EQ(b.GetRecord("Discipline")->GetStringByName("Libelle"), "Geant");

    // Table mode: the emptied table gets the row; GetListe and GetNiveau
    // append; a row not found is appended all null.
    sqlTable* discipline = b.GetTable("Discipline");
    EXPECT_TRUE(b.LoadDiscipline("ALP", "KVB", "2022", "SL", true));
    EXPECT_TRUE(b.LoadDiscipline("ALP", "KVB", "2022", "GS", true));
    // Two loads leave one row: GS has replaced SL.
    EXPECT_EQ(Cells(discipline, "Code"), Texts{"GS"});
    // The miss returns false, yet the table does not stay empty: GS is removed and one null row
    // takes its place. A caller that tests only the row count would take this for a hit.
    EXPECT_FALSE(b.LoadDiscipline("ALP", "KVB", "2022", "DH", true));
    ASSERT_EQ(discipline->GetNbRows(), 1);
    EXPECT_TRUE(discipline->IsRowNull(0));
    EXPECT_TRUE(b.GetListe(5, "FAU", true));
    EXPECT_TRUE(b.GetListe(6, "FAU", true));
    EXPECT_EQ(Cells(b.GetTable("Liste"), "Libelle"), (Texts{"Liste 5", "Liste 6"}));
    EXPECT_TRUE(b.GetNiveau("ALP", "KVB", "2022", "N1", true));
    EXPECT_FALSE(b.GetNiveau("ALP", "KVB", "2022", "N9", true));
    // Without the last argument only the record is filled. The table keeps the two rows of the
    // calls before, "Un" and the null row of N9, while the record now holds "Deux".
    EXPECT_TRUE(b.GetNiveauEpreuve(*race));
    EXPECT_EQ(Cells(b.GetTable("Niveau"), "Libelle"), (Texts{"Un", ""}));
    EXPECT_EQ(b.GetRecord("Niveau")->GetStringByName("Libelle"), "Deux");
    EXPECT_TRUE(b.GetClassementCoureur("O'B", "FAU", 5, true));
    // The repeated call leaves one row, so this look-up empties its table first, as LoadDiscipline
    // does and GetListe does not.
    EXPECT_TRUE(b.GetClassementCoureur("O'B", "FAU", 5, true));
    EXPECT_EQ(b.GetTable("Classement_Coureur")->GetNbRows(), 1);

    // Text keys with a quote or a backslash reach the database unchanged.
    EXPECT_EQ(b.GetCoureur("O'B")->GetStringByName("Nom"), "OBRIEN");
    // The C++ escape stands for one backslash, here and in the insert above, so the key is X
    // followed by a backslash. The next check uses plain X, which must not find that row.
    EXPECT_EQ(b.GetCoureur("X\\")->GetStringByName("Nom"), "BARRE");
    EXPECT_TRUE(b.GetCoureur("X")->IsNull(-1));

    // Copying the base's record gives a private record with the same columns. LoadMoniteur fills
    // the record it is handed and leaves the base's own one null. The number 42 is matched against
    // the text '42' in Matric.
    sqlRecord own(*b.GetRecord("Moniteur"));
    EXPECT_TRUE(b.LoadMoniteur(42, &own));
    EXPECT_EQ(own.GetStringByName("Nom"), "QUARANTE");
    EXPECT_TRUE(b.GetRecord("Moniteur")->IsNull(-1));
    EXPECT_TRUE(b.GetOuvreur(7));
    EXPECT_EQ(b.GetRecord("Ouvreur")->GetStringByName("Nom"), "SEPT");
    EXPECT_EQ(b.GetClubQrx(3)->GetStringByName("Nom"), "Club trois");
    // A miss still returns a usable record with null content, not a null pointer, so callers have
    // to test IsNull.
    EXPECT_TRUE(b.GetClubQrx(4)->IsNull(-1));

    // GetCoureurEquipe takes no season argument and uses the base's active one. M1 has a row for
    // 2022 and one for 2023, so the season must be set before the call for "Equipe 23" to be the
    // answer.
    b.SetActiveSaison("2023");
    EXPECT_EQ(b.GetCoureurEquipe("M1")->GetStringByName("Nom_club"), "Equipe 23");
    EXPECT_TRUE(b.GetCoureurEquipe("")->IsNull(-1));

    // Points identify the row that was read, because each Liste_Discipline row has a different
    // Maxpoints.
    struct Case
    {
        const char* organiser;
        const char* sex;
        double points; // 0: none
    };
    // The organiser decides both the list type and the spelling of the sex. FIS with SL reads type
    // IASL, where women are stored as W, so F finds 2 points. Other organisers read FAU, where
    // they are stored as F, so "fis" with W finds 3. That last case also shows that the organiser
    // is compared with case.
    for (const Case& c : {Case{"FIS", "M", 1}, Case{"FIS", "F", 2}, Case{"KVB", "F", 3}, Case{"KVB", "M", 4},
                          Case{"fis", "W", 3}})
    {
        SCOPED_TRACE(std::string(c.organiser) + " " + c.sex);
        EXPECT_EQ(b.GetListeDiscipline(5, c.organiser, "SL", c.sex), c.points > 0);
        EXPECT_EQ(b.GetRecord("Liste_Discipline")->GetDoubleByName("Maxpoints"), c.points);
    }
}

TEST_P(LookupTest, SingleValuesAndTheirDefaults)
{
    ASSERT_TRUE(db->Run({
        "Insert Into Expediteur (Nation, Club, Comite, Responsable) Values ('QRX', 'Club Ecole', 'E42', 'signature')",
        "Insert Into Club (Matric, Nom_reduit) Values (8, 'L''Aigle'), (5, 'L''Aigle'), (9, 'Autre')",
        "Insert Into Resultat_Chrono (Code_evenement, Code_manche, Seq, Id, Dossard, Heure) "
        "Values (1, 1, 1, 0, '5', 36000000), (1, 1, 2, -1, '5', 36060000), (1, 2, 1, 0, '5', 1)",
        "Insert Into Epreuve_Alpine_Manche_Ouvreur (Code_evenement, Code_epreuve, Code_manche, Code) "
        "Values (1, 1, 1, 3), (1, 1, 2, 5), (1, 2, 1, 4)",
        "Insert Into Resultat (Code_evenement, Code_coureur, Dossard) Values (1, 'TMP1', NULL), (1, 'TMP2', 0), "
        "(1, 'KVB1', 3), (1, 'KVB2', 3), (1, 'FIS1', 7), (1, 'FIS2', 7), (1, 'FIS3', 7), (2, 'TMP3', 1)",
        "Insert Into Epreuve (Code_evenement, Code_epreuve, Nombre_de_manche) Values (1, 1, 3), (1, 2, 1)",
    }));
    myBase& b = *base;
    EXPECT_EQ(b.GetCodeEcoleQRX(), "E42");
    EXPECT_EQ(b.GetNomEcoleQRX(), "Club Ecole");
    EXPECT_EQ(b.GetSignatureEcoleQRX(), "signature");
    // Clubs 8 and 5 share this short name and 8 is inserted first; the expected answer is 5, the
    // lower number. An unknown name gives -1.
    EXPECT_EQ(b.GetMatricClub("L'Aigle"), 5);
    EXPECT_EQ(b.GetMatricClub("Personne"), -1);
    // The arguments are event, run, passage, bib and the default. Passage -1 of bib 5 in run 1 has
    // the time 36060000. Passage 1 has no row, so the next check gets the default -9 back.
    EXPECT_EQ(b.GetHeureChrono(1, 1, -1, "5", -9), 36060000);
    EXPECT_EQ(b.GetHeureChrono(1, 1, 1, "5", -9), -9);
    EXPECT_EQ(b.GetLettreIdentification("ALP"), "A");
    EXPECT_EQ(b.GetLettreIdentification("NON"), "");
    // The arguments are event, race and run, and a 0 for race or run means no restriction. Event 1
    // holds codes 3, 5 and 4, so the maximum is 5 overall, 3 for race 1 run 1, and 4 for race 2.
    // An event without rows gives 0.
    EXPECT_EQ(b.GetMaxCodeOuvreur(1, 0, 0), 5);
    EXPECT_EQ(b.GetMaxCodeOuvreur(1, 1, 1), 3);
    EXPECT_EQ(b.GetMaxCodeOuvreur(1, 2, 0), 4);
    EXPECT_EQ(b.GetMaxCodeOuvreur(9, 0, 0), 0);
    // A null bib and a bib of 0 both count as missing: TMP1 and TMP2.
    EXPECT_EQ(b.GetNbDossardManquant(1), 2);
    // Counts the racers of the event whose code starts with TMP. TMP3 belongs to event 2 and stays
    // out.
    EXPECT_EQ(b.GetNbCoureurTMP(1), 2);
    EXPECT_EQ(b.GetNombreDeMancheBase(1), 3);
    EXPECT_EQ(b.GetNombreDeMancheBase(2), 1);
    // Run 1 has sequence numbers 1 and 2. A run without passages gives 0, so adding one to the
    // result yields a first number of 1.
    EXPECT_EQ(b.GetMaxSeqChrono(1, 1), 2);
    EXPECT_EQ(b.GetMaxSeqChrono(1, 3), 0);

    // Duplicated bibs: one error line each, in the database's order.
    MessageLines lines;
    // The result counts duplicated bibs, not the racers who wear them: bib 3 is worn twice and bib
    // 7 three times, which makes 2 and not 5.
    EXPECT_EQ(b.CheckDossardDoublon(1, &lines), 2);
    ASSERT_EQ(lines.lines.size(), 2u);
    EXPECT_EQ(lines.lines[0].first, "Dossard 3 en doublon 2 fois ...");
    EXPECT_EQ(lines.lines[1].first, "Dossard 7 en doublon 3 fois ...");
    EXPECT_EQ(lines.lines[1].second, advMESSAGE_ERROR);
    EXPECT_EQ(b.CheckDossardDoublon(2, nullptr), 0);
    // The message receiver is optional; without one the count is the same.
    EXPECT_EQ(b.CheckDossardDoublon(1, nullptr), 2);
}

TEST_P(LookupTest, IntermediateTimesOfNordicAndAlpineEvents)
{
    // Events 1 and 3 have rows in both race tables, with different values, so the expected number
    // tells which table was read.
    ASSERT_TRUE(db->Run({
        "Insert Into Evenement (Code, Code_activite) Values (1, 'FOND'), (2, 'ALP'), (3, 'fond')",
        "Insert Into Epreuve_Nordique (Code_evenement, Code_epreuve, Nb_temps_inter) Values (1, 1, 2), (1, 2, 4), "
        "(3, 1, 6)",
        "Insert Into Epreuve_Alpine_Manche (Code_evenement, Code_epreuve, Code_manche, Nb_temps_inter) "
        "Values (2, 1, 1, 1), (2, 2, 1, 3), (2, 1, 2, 2), (1, 1, 1, 9), (3, 1, 1, 7)",
    }));
    struct Case
    {
        int event, run, expected;
    };
    // For FOND the result is the largest value over all races of the event and the run is ignored:
    // 2 and 4 give 4 for run 1 and for run 7, and the alpine 9 is not read. Otherwise it is the
    // largest value of that run: 1 and 3 give 3 in event 2. Event 3 is written "fond", which does
    // not match, so it gives the alpine 7 and not the nordic 6. A missing run or event gives 0.
    for (const Case& c : {Case{1, 1, 4}, Case{1, 7, 4}, Case{2, 1, 3}, Case{2, 2, 2}, Case{2, 3, 0}, Case{3, 1, 7},
                          Case{4, 1, 0}})
        EXPECT_EQ(base->GetNbTempsInter(c.event, c.run), c.expected) << c.event << "/" << c.run;
}

TEST_P(LookupTest, CodesAcrossNumberingSystems)
{
    ASSERT_TRUE(db->Run({
        "Insert Into Correspondance (Code1, Code2) Values ('MON42', 'KVB1234'), ('ECO7', 'KVB77'), "
        "('MON9', 'XKVB5')",
        "Insert Into Brisalp (Code, Nom) Values ('12345', 'MEMBRE')",
        "Insert Into Moniteur (Matric, Nom) Values ('42', 'MONITEUR')",
        "Insert Into Coureur (Code_coureur, Nom) Values ('KVB1', 'COUREUR')",
    }));
    myBase& b = *base;
    // The pair is searched from either side, and the second argument is the prefix wanted for the
    // answer. KVB77 is paired with ECO7 only, so asking for MON yields an empty text.
    EXPECT_EQ(b.GetCorrespondance("KVB1234", "MON"), "MON42");
    EXPECT_EQ(b.GetCorrespondance("MON42", "KVB"), "KVB1234");
    EXPECT_EQ(b.GetCorrespondance("KVB77", "MON"), "");
    // "KVB" further in is not a federation code.
    EXPECT_EQ(b.GetCorrespondance("MON9", "XKVB"), "XKVB5");
    // Works through the correspondence: 1234 becomes KVB1234, whose partner MON42 gives 42. For 77
    // the partner is ECO7, not a MON code, so the result is -1.
    EXPECT_EQ(b.GetMatricMoniteur(1234), 42);
    EXPECT_EQ(b.GetMatricMoniteur(77), -1);

    // The prefix selects the table, and the returned pointer is the base's own record of it, so
    // the next look-up in that table overwrites the result. QRX and MON are cut off before the
    // search ('12345' and '42'), while a KVB code is searched whole.
    EXPECT_EQ(b.GetConcurrentCode("QRX12345"), b.GetRecord("Brisalp"));
    EXPECT_EQ(b.GetRecord("Brisalp")->GetStringByName("Nom"), "MEMBRE");
    EXPECT_EQ(b.GetConcurrentCode("MON42"), b.GetRecord("Moniteur"));
    EXPECT_EQ(b.GetRecord("Moniteur")->GetStringByName("Nom"), "MONITEUR");
    EXPECT_EQ(b.GetConcurrentCode("KVB1")->GetStringByName("Nom"), "COUREUR");
    EXPECT_TRUE(b.GetConcurrentCode("KVB2")->IsNull(-1));
}

TEST_P(LookupTest, CodeRowsAreInsertedOnlyWhenMissing)
{
    myBase& b = *base;
    // An empty code is accepted as success.
    EXPECT_TRUE(b.InsertCodeLibelle("Type_Calendrier", "", "rien"));
    // The set-up already holds KVB. The call succeeds but leaves the stored label alone, so this
    // is insert-if-missing and not an update.
    EXPECT_TRUE(b.InsertCodeLibelle("Type_Calendrier", "KVB", "autre libelle"));
    EXPECT_EQ(db->engine->SelectString("Select Libelle From Type_Calendrier Where Code = 'KVB'"),
              "Calendrier national");
    EXPECT_TRUE(b.InsertCodeLibelle("Type_Calendrier", "C'1", "Nouveau"));
    EXPECT_EQ(db->engine->SelectString("Select Libelle From Type_Calendrier Where Code = 'C''1'"), "Nouveau");
    // Counts the whole table, so a stray row for the empty code or a second KVB row would show
    // here.
    EXPECT_EQ(db->engine->SelectInt("Select Count(*) From Type_Calendrier", 0), 4);

    ASSERT_TRUE(db->Run({"Insert Into Discipline (Code_activite, Code_entite, Code_saison, Code, Libelle) "
                         "Values ('QRX', 'QRX', '2022', 'NSXP', 'Parcours')"}));
    // Looked up in the base's active season.
    b.SetActiveSaison("2022");
    EXPECT_EQ(b.GetLibelleDisciplineQRX("NSXP"), "Parcours");
    // Created after the successful look-up, so it counts only what the unknown code raises. That
    // look-up falls back to the code itself as label and raises one assertion.
    AssertCounter asserts;
    EXPECT_EQ(b.GetLibelleDisciplineQRX("AUTRE"), "AUTRE");
    EXPECT_EQ(asserts.Count(), 1);
}

TEST_P(LookupTest, ReferenceLookupsAndGroupingsAppended)
{
    // Both slopes have number 4, so the number alone does not identify a row and the activity has
    // to decide.
    ASSERT_TRUE(db->Run({
        "Insert Into Pistes (Matricule, Code_activite, Nom_piste) Values (4, 'ALP', 'Alpine'), (4, 'FOND', 'Fond')",
        "Insert Into Tremplin (Code, Nom) Values ('T''90', 'Grand')",
        "Insert Into Regroupement (Code_activite, Code_entite, Code_saison, Code, Libelle) "
        "Values ('ALP', 'KVB', '2022', 'G1', 'Un'), ('ALP', 'KVB', '2022', 'G2', 'Deux')",
    }));
    myBase& b = *base;
    EXPECT_TRUE(b.LoadPiste(4, "FOND"));
    EXPECT_EQ(b.GetRecord("Pistes")->GetStringByName("Nom_piste"), "Fond");
    // An empty activity drops that condition and searches by number alone. Two rows match, so the
    // test checks only that something is found, not which one.
    EXPECT_TRUE(b.LoadPiste(4, ""));
    EXPECT_FALSE(b.LoadPiste(5, "ALP"));
    EXPECT_TRUE(b.GetTremplin("T'90"));
    EXPECT_EQ(b.GetRecord("Tremplin")->GetStringByName("Nom"), "Grand");
    EXPECT_FALSE(b.GetBrisalp("1"));

    // Appending: three calls, three rows, the unknown one all null.
    sqlTable* groupings = b.GetTable("Regroupement");
    EXPECT_TRUE(b.GetRegroupement("ALP", "KVB", "2022", "G1", true));
    EXPECT_FALSE(b.GetRegroupement("ALP", "KVB", "2022", "G9", true));
    // The miss empties the record as well as appending a null row. In the table that row stays at
    // index 1, between G1 and G2, so row numbers follow the order of the calls.
    EXPECT_TRUE(b.GetRecord("Regroupement")->IsNull(-1));
    EXPECT_TRUE(b.GetRegroupement("ALP", "KVB", "2022", "G2", true));
    EXPECT_EQ(Cells(groupings, "Code"), (Texts{"G1", "", "G2"}));
    EXPECT_TRUE(groupings->IsRowNull(1));
    sqlRecord* race = b.GetRecord("Epreuve");
    for (const auto& [column, value] : {std::pair{"Code_activite", "ALP"}, {"Code_entite", "KVB"},
                                        {"Code_saison", "2022"}, {"Code_regroupement", "G1"}})
        race->SetByName(column, value);
    // The look-up from the race reads into the record only; the table keeps its three rows.
    EXPECT_TRUE(b.GetRegroupementEpreuve(*race));
    EXPECT_EQ(groupings->GetNbRows(), 3);
}

// Runs the TEST_P cases above for the database engines. The plain TEST cases below do not take
// part: they build their base on a null database and fill its tables by hand.
RT_ON_EVERY_ENGINE(LookupTest);

// ---------------------------------------------------------------- without database

TEST(LookupMemory, CodesOfTheLoadedRace)
{
    auto base = RaceBase();
    sqlTable* races = base->GetTable("Epreuve");
    // No row: the record, 0 for an event code it lacks.
    EXPECT_EQ(base->GetCodeEvenement(), 0);
    // With no row in the table, the getters fall back to the table's record, so a value set there
    // is what they return.
    races->GetRecord()->SetByName("Code_activite", "FOND");
    EXPECT_EQ(base->GetCodeActivite(), "FOND");
    EXPECT_EQ(base->GetCodeDiscipline(), "");
    {
        // The inner block ends this counter before the second half of the test creates its own. An
        // unset number of runs gives 1 and raises one assertion.
        AssertCounter asserts;
        EXPECT_EQ(base->GetNombreDeManche(), 1);
        EXPECT_EQ(asserts.Count(), 1);
    }
    // A row: the first row, -1 for an event code it lacks.
    const int row = races->AddRow();
    // The record still holds FOND. Once a row exists it takes precedence, so the activity read
    // below is ALP.
    races->SetCellByName("Code_activite", row, "ALP");
    EXPECT_EQ(base->GetCodeEvenement(), -1);
    EXPECT_EQ(base->GetCodeActivite(), "ALP");
    races->SetCellIntByName("Code_evenement", row, 12);
    races->SetCellIntByName("Nombre_de_manche", row, 2);
    EXPECT_EQ(base->GetCodeEvenement(), 12);
    AssertCounter asserts;
    EXPECT_EQ(base->GetNombreDeManche(), 2);
    EXPECT_EQ(asserts.Count(), 0);
}

TEST(LookupMemory, ParametersCommitteesAndLapLetters)
{
    myBase base(nullptr);
    auto* parameters = new sqlTable("Evenement_Parametre");
    parameters->AddColumnChar("Code_param");
    parameters->AddColumnChar("Valeur");
    // Two codes differ only in case and hold different values, which shows that parameter codes
    // are compared with case.
    for (const auto& [code, value] : {std::pair{"NB_COURSE", "12abc"}, {"nb_course", "3"}, {"LABEL", "Finale"}})
    {
        const int row = parameters->AddRow();
        parameters->SetCell(0, row, code);
        parameters->SetCell(1, row, value);
    }
    base.AddTable(parameters);
    // Only the leading digits of "12abc" are used, giving 12. "Nb_Course" matches neither
    // spelling, so the next check gets the default 1.
    EXPECT_EQ(base.GetEvenementParametreInt("NB_COURSE", 1), 12);
    EXPECT_EQ(base.GetEvenementParametreInt("Nb_Course", 1), 1);
    EXPECT_EQ(base.GetEvenementParametre("LABEL", "x"), "Finale");
    EXPECT_EQ(base.GetEvenementParametre("label", "x"), "x");

    auto* committees = new sqlTable("Comite");
    committees->AddColumnChar("Code");
    committees->AddColumnLong("Numero");
    // The -1 is a marker of this test: the loop below then leaves Numero unset, so AA has a null
    // number while CC has a real 0.
    for (const auto& [code, number] : {std::pair{"AA", -1}, {"BB", 4}, {"CC", 0}})
    {
        const int row = committees->AddRow();
        committees->SetCell(0, row, code);
        if (number >= 0)
            committees->SetCellInt(1, row, number);
    }
    base.AddTable(committees);
    EXPECT_EQ(base.GetCodeComite(4), "BB");
    // AA and CC both match 0, and the first row wins.
    EXPECT_EQ(base.GetCodeComite(0), "AA"); // a null number counts as 0
    EXPECT_EQ(base.GetCodeComite(5), "");

    auto* chrono = new sqlTable("Resultat_Chrono");
    chrono->AddColumnLong("Id");
    chrono->AddColumnChar("Dossard");
    // Replaces all rows, so each call starts a new scenario on the table the base already holds.
    // An id of -9 leaves the passage null, which differs from storing a 0.
    const auto passages = [&](std::initializer_list<std::pair<int, const char*>> rows) {
        chrono->RemoveAllRows();
        for (const auto& [id, bib] : rows)
        {
            const int row = chrono->AddRow();
            if (id != -9)
                chrono->SetCellInt(0, row, id);
            chrono->SetCell(1, row, bib);
        }
    };
    base.AddTable(chrono);
    passages({{1, "12"}, {1, "12A"}, {1, "12C"}, {1, "7B"}, {2, "12Z"}});
    // The result is the highest letter suffix as a number, A being 1 and Z 26. In passage 1, "12"
    // has none, "12A" gives 1, "7B" 2 and "12C" 3. The "12Z" of passage 2 must not count here.
    EXPECT_EQ(base.GetMaxDossardChrono(1), 3);
    EXPECT_EQ(base.GetMaxDossardChrono(2), 26);
    passages({{-9, "3AA"}, {0, "A5"}, {0, "0B"}, {0, "15"}});
    // Two letters count on in base 26: AA is 1 * 26 + 1 = 27. This maximum comes from the row with
    // the null passage, so skipping that row would change the result.
    EXPECT_EQ(base.GetMaxDossardChrono(0), 27); // a null passage counts as 0
    passages({{1, "12"}, {1, "7"}});
    EXPECT_EQ(base.GetMaxDossardChrono(1), 0);
}

TEST(LookupMemory, StaticCodes)
{
    // The fourth character becomes T and the eighth becomes 0; anything after the eighth is kept.
    // A text shorter than eight characters gives an empty result.
    EXPECT_EQ(myBase::GetCodexFichierTransfert("ABCDEFGH"), "ABCTEFG0");
    EXPECT_EQ(myBase::GetCodexFichierTransfert("ABCDEFGHIJ"), "ABCTEFG0IJ");
    EXPECT_EQ(myBase::GetCodexFichierTransfert("ABCDEFG"), "");
    // The activity is compared with case: "biath" gets a different format from "BIATH".
    EXPECT_EQ(myBase::GetFormatChronoActivite("BIATH"), "[P100]%-1h%-1m%2s.%1f");
    EXPECT_EQ(myBase::GetFormatChronoActivite("biath"), "[P10]%-1h%-1m%2s.%2f");
    for (const auto& [label, code] : {std::pair{"Acquis", "A"}, {"En cours", "E"}, {"Non acquis", "N"}})
    {
        EXPECT_EQ(myBase::GetCodeAcquisition(label), code);
        // Labels are matched without regard to case. The way back from code to label is strict:
        // "a" finds nothing below, although "A" does.
        EXPECT_EQ(myBase::GetCodeAcquisition(wxString(label).Upper()), code);
        EXPECT_EQ(myBase::GetLibelleAcquisition(code), label);
    }
    // An unknown label gives a single blank, not an empty text, so a caller testing for empty
    // would miss it.
    EXPECT_EQ(myBase::GetCodeAcquisition("Autre"), " ");
    EXPECT_EQ(myBase::GetLibelleAcquisition("a"), "");

    myBase base(nullptr);
    base.SetActiveSaison("2022");
    EXPECT_EQ(base.GetPreviousSaison(), "2021");
    sqlTable* circuits = base.GetTableCircuitQRX();
    ASSERT_EQ(circuits->GetNbRows(), 11);
    EXPECT_EQ(Cells(circuits, "Code").front(), "BRISALP");
    EXPECT_EQ(Cells(circuits, "Libelle").back(), "Hors Circuit");
    // The label has an accent but the column name does not. FromUTF8 is needed because wxString
    // otherwise converts a narrow literal with the current locale's encoding.
    EXPECT_EQ(circuits->GetColumnLabelByName("Libelle"), wxString::FromUTF8("Libellé"));
    // The second call returns the same table and still 11 rows, so the list is neither rebuilt as
    // a new object nor appended again.
    EXPECT_EQ(base.GetTableCircuitQRX(), circuits);
    EXPECT_EQ(circuits->GetNbRows(), 11);
}

TEST(LookupMemory, SlopestyleCourses)
{
    myBase base(nullptr);
    // Without the table, the getters answer 0 or an empty text, so callers need not check that it
    // exists.
    EXPECT_EQ(base.GetNbInfoNotationSlopestyle(), 0);
    EXPECT_EQ(base.GetCutNotationSlopestyle(1), "");
    auto* info = new sqlTable("Info_Notation_Slopestyle");
    info->AddColumnLong("Nb_manche");
    info->AddColumnLong("Nb_juge");
    info->AddColumnChar("Cut");
    const int row = info->AddRow();
    info->SetCellInt(0, row, 2);
    info->SetCellInt(1, row, 5);
    // The cut text is handed back whole; splitting it at the bars and semicolons is left to the
    // caller.
    info->SetCell(2, row, "a;b;0;0|a;b;8;0");
    base.AddTable(info);
    EXPECT_EQ(base.GetNbInfoNotationSlopestyle(), 1);
    // Courses are numbered from 1, so course 1 is row 0. Numbers 0 and 2 lie outside the single
    // row and give 0.
    EXPECT_EQ(base.GetNbJugeNotationSlopestyle(1), 5);
    EXPECT_EQ(base.GetNbMancheNotationSlopestyle(1), 2);
    EXPECT_EQ(base.GetNbMancheNotationSlopestyle(2), 0);
    EXPECT_EQ(base.GetNbJugeNotationSlopestyle(0), 0);
    EXPECT_EQ(base.GetCutNotationSlopestyle(1), "a;b;0;0|a;b;8;0");
}

// ---------------------------------------------------------------- points-list types

TEST(PointsTypes, TypeOfADisciplineAndOfARaceList)
{
    struct Case
    {
        const char* activity;
        const char* entity;
        const char* discipline;
        const char* grid;
        const char* type;     // empty with `assert`: no rule covers it
        // The name is possible because the standard assert is a function-like macro, which expands
        // only before an opening parenthesis. Keep it out of that position.
        bool assert;
    };
    // Rows that differ in one column show what decides. The grid FIS-MAST adds MAS to IAGS for FIS
    // but is ignored for KVB, which gives FAU. Under FOND and KVB, FP gives FPU but FPX gives FFU.
    // An empty type has two meanings: QRX with QRX is a known case without a type, while QRX with
    // KVB is covered by no rule and asserts. Lower-case "alp" asserts too.
    const Case discipline[] = {
        {"ALP", "FIS", "GS", "FIS-MAST", "IAGSMAS", false}, {"ALP", "FIS", "GS", "FIS", "IAGS", false},
        {"ALP", "KVB", "GS", "FIS-MAST", "FAU", false},     {"FOND", "FIS", "KOF", "", "IFSP", false},
        {"FOND", "FIS", "15C", "", "IFDI", false},          {"FOND", "KVB", "FP", "", "FPU", false},
        {"FOND", "KVB", "FPX", "", "FFU", false},           {"BIATH", "FIS", "X", "", "FBU", false},
        {"SAUT", "KVB", "", "", "FTU", false},              {"ROL", "", "", "", "FOU", false},
        {"TM", "KVB", "SP", "", "FMU", false},              {"TM", "FIS", "SP", "", "IMSP", false},
        {"FS", "FIS", "BOX", "", "IRMO", false},            {"FS", "FIS", "SLS2", "", "IRSS", false},
        {"FS", "FIS", "SX", "", "IRSX", false},             {"FS", "FIS", "HP", "", "IRHP", false},
        {"FS", "FIS", "AE", "", "IRU", false},              {"FS", "KVB", "SLS", "", "FRSLS", false},
        {"FS", "ZDPL", "MO", "", "FRU", false},             {"SB", "KVB", "SBX", "", "FNBR", false},
        {"SB", "KVB", "SBS", "", "FNHP", false},            {"SB", "KVB", "HP", "", "FNHP", false},
        {"SB", "KVB", "PSL", "", "FNPAR", false},           {"SB", "FIS", "BA", "", "INBA", false},
        {"SB", "FIS", "PGS", "", "INPAR", false},           {"CN", "FIS", "", "", "FKU", false},
        {"QRX", "QRX", "NSXP", "", "", false},              {"QRX", "KVB", "NSXP", "", "", true},
        {"SB", "QRX", "SBX", "", "", true},                 {"alp", "FIS", "GS", "", "", true},
    };
    for (const Case& c : discipline)
    {
        SCOPED_TRACE(std::string(c.activity) + " " + c.entity + " " + c.discipline);
        // A fresh counter for each case, so that an assertion raised by one case cannot be charged
        // to the next.
        AssertCounter asserts;
        EXPECT_EQ(myBase::GetTypeClassement(c.activity, c.entity, c.discipline, c.grid), c.type);
        EXPECT_EQ(asserts.Count(), c.assert ? 1 : 0);
    }
    // Same layout for the type of a whole race list; the discipline is empty throughout. The
    // results are not those of the single discipline: CN with FIS gives FDZ here and FKU above,
    // and QRX with KVB gives FAU here but asserts above. SS gives FAU even for FIS, and only the
    // unknown activity XX asserts.
    const Case list[] = {
        {"ALP", "FIS", "", "FIS-MAST", "IAMASU", false}, {"QRX", "FIS", "", "", "IAU", false},
        {"QRX", "KVB", "", "", "FAU", false},            {"FOND", "FIS", "", "", "IFU", false},
        {"FOND", "KVB", "", "", "FDZ", false},           {"CN", "FIS", "", "", "FDZ", false},
        {"ROL", "", "", "", "FOU", false},               {"FS", "FIS", "", "", "IRU", false},
        {"FS", "KVB", "", "", "FRU", false},             {"SB", "KVB", "", "", "FNU", false},
        {"SB", "FIS", "", "", "INU", false},             {"TM", "KVB", "", "", "FMU", false},
        {"TM", "QRX", "", "", "IMU", false},             {"SS", "FIS", "", "", "FAU", false},
        {"XX", "FIS", "", "", "", true},
    };
    for (const Case& c : list)
    {
        SCOPED_TRACE(std::string(c.activity) + " " + c.entity);
        AssertCounter asserts;
        EXPECT_EQ(myBase::GetTypeClassementListe(c.activity, c.entity, c.discipline, c.grid), c.type);
        EXPECT_EQ(asserts.Count(), c.assert ? 1 : 0);
    }
}
