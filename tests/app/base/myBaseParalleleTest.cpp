// Parallel races: the heat accessors and their fallbacks, the race and round
// settings, the winner rules of every mode, who races on which course of a
// heat, the edition's script functions and the ranking table of the board.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "luaArgs.h"
#include "luaToolsTestSupport.h"
#include "myBase.h"
#include "myBaseTestSupport.h"
#include "sqlChrono.h"
#include "sqlRecord.h"

namespace
{
// A parallel slalom: event 1, race 1, eight competitors C1..C8 with start
// ranks 1..8 and bibs 11..18 (C2 has bib 7, C1 bib 12: the "KVB" case).
// Round rows: round 1 two runs with the default gap, round 2 one run,
// round 3 four runs, round 4 two runs.
const std::initializer_list<wxString> kParalleleEvent = {
    "Insert Into Evenement (Code, Code_activite, Code_entite, Code_saison) Values (1, 'ALP', 'FFS', '2025')",
    "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Code_saison, Code_discipline, "
    "Sexe, Nombre_de_manche) Values (1, 1, 'ALP', 'FFS', '2025', 'PSL', 'T', 1)",
    "Insert Into Epreuve_Alpine_Manche (Code_evenement, Code_epreuve, Code_manche, Nb_temps_inter, "
    "Nombre_de_portes) Values (1, 1, 1, 2, NULL), (1, 1, 2, 1, 300), (1, 1, 3, 4, NULL), (1, 1, 4, 2, NULL)",
    "Insert Into Resultat (Code_evenement, Code_coureur, Dossard, Rang, Nom, Prenom, Sexe, An) Values "
    "(1, 'C1', 12, 1, 'UN', 'A', 'M', 2000), (1, 'C2', 7, 2, 'DEUX', 'B', 'M', 2000), "
    "(1, 'C3', 13, 3, 'TROIS', 'C', 'M', 2000), (1, 'C4', 14, 4, 'QUATRE', 'D', 'M', 2000), "
    "(1, 'C5', 15, 5, 'CINQ', 'E', 'M', 2000), (1, 'C6', 16, 6, 'SIX', 'F', 'M', 2000), "
    "(1, 'C7', 17, 7, 'SEPT', 'G', 'M', 2000), (1, 'C8', 18, 8, 'HUIT', 'H', 'M', 2000)",
};

// One course of a heat: its competitor, bib and per run Tps and Tps_chrono
// (nullptr: null); a run with a Tps has its Passage.
struct ParalleleCourse
{
    // Code_coureur of the competitor; in the winner cases a nullptr here means that the course has
    // no row at all.
    const char* code;
    // The bib, as text, written to the Info column.
    const char* info;
    // Times as SQL text, run 1 first. A shorter vector leaves the later runs null, and a nullptr
    // skips one run: {nullptr, "41000"} gives a value to run 2 alone.
    std::vector<const char*> tps;
    std::vector<const char*> chrono;
};

// Writes one course of a heat as a single row. Course 76 is the left one and 82 the right one
// throughout these tests, so a full heat takes two calls.
wxString ParalleleHeat(int round, int heat, int course, const ParalleleCourse& c)
{
    // The two lists grow side by side, so whatever is added to one must be added to the other at
    // the same point.
    wxString columns = "Code_evenement, Code_tour, Code_niveau, Code_sequence, Code_coureur, Info";
    wxString values = wxString::Format("1, %d, %d, %d, '%s', '%s'", round, heat, course, c.code, c.info);
    // Goes through all four runs whatever the length of the vectors; runs past their end count as
    // nullptr and get no column.
    for (size_t k = 0; k < 4; ++k)
    {
        const char* tps = k < c.tps.size() ? c.tps[k] : nullptr;
        const char* chrono = k < c.chrono.size() ? c.chrono[k] : nullptr;
        const wxString n = wxString::Format("%d", static_cast<int>(k + 1));
        // The Passage flag goes with the time because GetTempsParallele answers false for a run
        // without it.
        if (tps)
        {
            columns += ", Tps" + n + ", Passage" + n;
            values += wxString(", ") + tps + ", 1";
        }
        // The chrono time is written on its own, so a run can have one without having a Tps, as
        // several LNT cases do.
        if (chrono)
        {
            columns += ", Tps" + n + "_chrono";
            values += wxString(", ") + chrono;
        }
    }
    return "Insert Into Resultat_Parallele (" + columns + ") Values (" + values + ")";
}

// Fixture on the parallel slalom above. Heats are written straight to the database by each test,
// then Load brings the base up to date before its accessors are asked.
class ParalleleTest : public SQLiteCompetitionTest
{
protected:
    std::initializer_list<wxString> FirstStatements() const override { return kParalleleEvent; }
    // Call this after writing heats with db->Run. The base keeps the heats it has read, and rows
    // written behind its back would not be seen until that cache is cleared.
    void Load()
    {
        base->LoadEvenementData(1, 1, 1);
        base->ClearCacheParallele();
    }
    // The code of a Resultat row, "-" for none.
    std::string CodeOf(int row) const
    {
        // The winner and loser functions answer a row of Resultat, with a negative number for
        // nobody; the code makes the expected values readable.
        return row < 0 ? "-" : base->GetTable("Resultat")->GetCellByName("Code_coureur", row).ToStdString();
    }
    // Changes the loaded record, not the database, so it has to come after Load.
    void SetDiscipline(const wxString& discipline)
    {
        base->GetRecord("Epreuve")->SetByName("Code_discipline", discipline);
    }
};
} // namespace

// ---------------------------------------------------------------- accessors

TEST_F(ParalleleTest, HeatAccessorsGiveTheRowOrTheirFallbacks)
{
    // The statements run in order: the update clears Passage1 while C1's row is the only one, so
    // C8, inserted after it, keeps its passages.
    ASSERT_TRUE(db->Run({ParalleleHeat(1, 1, 76, {"C1", "12", {"25310"}, {"25310"}}),
                         "Update Resultat_Parallele Set Passage1 = NULL",
                         ParalleleHeat(1, 1, 82, {"C8", "18", {"-120", "300"}, {"25430", "26000"}})}));
    Load();
    EXPECT_EQ(base->GetCoureurParallele(1, 1, 1, 76), "C1");
    EXPECT_EQ(base->GetInfoParallele(1, 1, 1, 82), "18");
    EXPECT_EQ(base->GetIntParallele(1, 1, 1, 82, "Tps2", 9), 300);
    EXPECT_EQ(base->GetStringParallele(1, 1, 1, 82, "Code_coureur", wxString()), "C8");

    // Both start at a value that no answer below uses, so a function that failed to write its
    // outputs would be noticed.
    int time = 5;
    int chrono = 5;
    // A run without its passage: false, time 0, the chrono time all the same.
    EXPECT_FALSE(base->GetTempsParallele(1, 1, 1, 76, 1, time, chrono));
    EXPECT_EQ(time, 0);
    EXPECT_EQ(chrono, 25310);
    EXPECT_TRUE(base->GetTempsParallele(1, 1, 1, 82, 1, time, chrono));
    // A negative time is a valid one and comes back with its sign; true or false tells whether the
    // run is there.
    EXPECT_EQ(time, -120);
    EXPECT_EQ(chrono, 25430);
    EXPECT_TRUE(base->GetTempsParalleleSimple(1, 1, 1, 82, 2, time));
    EXPECT_EQ(time, 300);
    // A run the table has no column for reads as missing.
    EXPECT_FALSE(base->GetTempsParallele(1, 1, 1, 82, 7, time, chrono));

    int total = 9;
    EXPECT_TRUE(base->GetTempsTotalParallele(1, 1, 1, 82, total));
    // -120 + 300 = 180.
    EXPECT_EQ(total, 180);
    // The total needs both runs of the round. On failure it is reset to 0 rather than left at the
    // 180 of the previous call.
    EXPECT_FALSE(base->GetTempsTotalParallele(1, 1, 1, 76, total)); // run 2 null
    EXPECT_EQ(total, 0);

    // No row: every fallback.
    EXPECT_EQ(base->GetCoureurParallele(1, 2, 1, 76), "");
    EXPECT_EQ(base->GetIntParallele(1, 2, 1, 76, "Tps1", 7), 7);
    EXPECT_FALSE(base->GetTempsParallele(1, 2, 1, 76, 1, time, chrono));
    EXPECT_EQ(time, 0);
    // Without a row the chrono time reads -1, whereas the row without a passage above still gave
    // its 25310.
    EXPECT_EQ(chrono, -1);
    EXPECT_FALSE(base->GetTempsTotalParallele(1, 2, 1, 76, total));
    EXPECT_EQ(total, 0);
}

TEST_F(ParalleleTest, OneReadServesAHeatUntilARowOfItIsWritten)
{
    ASSERT_TRUE(db->Run({ParalleleHeat(1, 1, 76, {"C1", "12", {"100"}, {"25000"}})}));
    Load();
    // Reads are counted as a difference from here, since loading may already have caused some.
    const int before = base->GetNbLectureParallele();
    // Fifteen calls in all, a third of them for course 82, which has no row. One read must serve
    // them, so the absence of a course is remembered as well as its content.
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(base->GetCoureurParallele(1, 1, 1, 76), "C1");
        EXPECT_EQ(base->GetCoureurParallele(1, 1, 1, 82), "");
        int time = 0;
        base->GetTempsParalleleSimple(1, 1, 1, 76, 1, time);
    }
    EXPECT_EQ(base->GetNbLectureParallele(), before + 1);

    // A row written through the base is seen at once.
    EXPECT_TRUE(base->InsertResultatParallele(1, 1, 1, 82, "C8", "18"));
    EXPECT_EQ(base->GetCoureurParallele(1, 1, 1, 82), "C8");
    EXPECT_EQ(base->GetNbLectureParallele(), before + 2);
    // Another heat is read on its own; clearing one heat keeps the others.
    EXPECT_EQ(base->GetCoureurParallele(1, 1, 2, 76), "");
    base->ClearCacheParallele(1, 1, 2);
    EXPECT_EQ(base->GetCoureurParallele(1, 1, 1, 76), "C1");
    EXPECT_EQ(base->GetNbLectureParallele(), before + 3);
    // A copy of the base reads for itself.
    myBase copy(*base);
    EXPECT_EQ(copy.GetNbLectureParallele(), 0);
}

// Goes through the settings in three steps: per round from the rows of Epreuve_Alpine_Manche, then
// from the discipline or the number of competitors, then from the fields of the race record.
TEST_F(ParalleleTest, RaceAndRoundSettings)
{
    Load();
    EXPECT_EQ(base->GetNombreDePortes(1), 500); // null
    EXPECT_EQ(base->GetNombreDePortes(2), 300);
    EXPECT_EQ(base->GetNombreDePortes(9), 500); // no row
    // The number of runs comes from Nb_temps_inter of the round's row, here 2 and 4.
    EXPECT_EQ(base->GetNbRun(1), 2);
    EXPECT_EQ(base->GetNbRun(3), 4);

    struct RunCase
    {
        const char* discipline;
        int runs;
    };
    // Round 9 has no row, so the discipline decides. The lower-case "kosystem" gets the 2 of the
    // general case, which shows that the comparison respects case.
    for (const RunCase& c : {RunCase{"KOSYSTEM", 1}, RunCase{"TE", 4}, RunCase{"PSL", 2}, RunCase{"kosystem", 2}})
    {
        SetDiscipline(c.discipline);
        EXPECT_EQ(base->GetNbRun(9), c.runs) << c.discipline;
    }
    {
        // The counter lives in this block alone, so the assert for an empty discipline is not
        // mixed with later checks.
        AssertCounter asserts;
        SetDiscipline(wxString());
        EXPECT_EQ(base->GetNbRun(9), 2);
        EXPECT_EQ(asserts.Count(), 1);
    }

    // Rounds of the knock-out table by the number of competitors.
    sqlTable* results = base->GetTable("Resultat");
    // The rounds are those needed to get from all competitors to one winner, with at least one: 16
    // fit in 4 rounds, 17 need a fifth. The pair {8, 3} must stay last, because the labels checked
    // next rely on eight rows being left in the table.
    for (const auto& [rows, rounds] :
         std::vector<std::pair<int, int>>{{0, 1}, {1, 1}, {2, 1}, {16, 4}, {17, 5}, {8, 3}})
    {
        results->SetNbRows(rows);
        EXPECT_EQ(base->GetNbTour(), rounds) << rows;
    }
    // Eight competitors, three rounds, no titles: the finale labels.
    base->GetTable("Epreuve_Alpine_Manche")->RemoveAllRows();
    EXPECT_EQ(base->GetTourLabel(1), "1/4 Finale");
    EXPECT_EQ(base->GetTourLabel(2), "1/2 Finale");
    EXPECT_EQ(base->GetTourLabel(3), "Finale");
    // One round past the final still gets an answer, built on the same pattern.
    EXPECT_EQ(base->GetTourLabel(4), "1/1 Finale");
    // A title in Nom_traceur replaces the label of its own round; round 2 has none and keeps the
    // computed one.
    ASSERT_TRUE(db->Run({"Update Epreuve_Alpine_Manche Set Nom_traceur = 'Seiziemes' Where Code_manche = 1"}));
    Load();
    EXPECT_EQ(base->GetTourLabel(1), wxString("Seiziemes"));
    EXPECT_EQ(base->GetTourLabel(2), "1/2 Finale");

    // The race's parallel settings, with their defaults for null.
    EXPECT_EQ(base->GetChronoModeParallele(), "ms");
    EXPECT_EQ(base->GetTypeParallele(), "PARALLELE ECART");
    EXPECT_EQ(base->GetReglementParallele(), "KVB");
    sqlRecord* race = base->GetRecord("Epreuve");
    race->SetByName("Tir", "cs");
    race->SetByName("Distance", "LNT");
    race->SetByName("Penalite_tir", "FIS");
    EXPECT_EQ(base->GetChronoModeParallele(), "cs");
    EXPECT_EQ(base->GetTypeParallele(), "LNT");
    EXPECT_EQ(base->GetReglementParallele(), "FIS");

    // The answer is opposite in sign to the time: positive gives -1, zero 0 and negative 1,
    // whatever the size.
    EXPECT_EQ(myBase::GetEtatChrono(1), -1);
    EXPECT_EQ(myBase::GetEtatChrono(25310), -1);
    EXPECT_EQ(myBase::GetEtatChrono(0), 0);
    EXPECT_EQ(myBase::GetEtatChrono(-3), 1);
}

// Looks up one member of a team by number or by letter, where "B" stands for number 2. The lookup
// is limited to the loaded event, so the member stored under event 2 must not appear.
TEST_F(ParalleleTest, TeamMembersAreReadWithBoundValues)
{
    ASSERT_TRUE(db->Run({"Insert Into Resultat_Equipe (Code_evenement, Code_coureur, Numero, Nom, Prenom) Values "
                         "(1, 'T01', 1, 'PREMIER', 'Paul'), (1, 'T01', 2, 'SECOND', 'Sam'), "
                         "(2, 'T01', 1, 'AUTRE', 'Epreuve')"}));
    Load();
    EXPECT_EQ(base->GetEquipier("T01", "1"), "PREMIER Paul");
    EXPECT_EQ(base->GetEquipier("T01", "B"), "SECOND Sam");
    EXPECT_EQ(base->GetEquipier("T01", "C"), "");
    // An unknown team gives an empty name, just as a missing third member does.
    EXPECT_EQ(base->GetEquipier("T02", "A"), "");
    // A quote or an OR inside an argument stays part of the value searched for: no team has such a
    // code and no member such a number, so both answers are empty.
    EXPECT_EQ(base->GetEquipier("T01' OR '1'='1", "1"), "");
    EXPECT_EQ(base->GetEquipier("T01", "1 OR 1=1"), "");
}

// ---------------------------------------------------------------- winners

namespace
{
// One heat with its expected outcome. The name is printed when a check fails, so it should say
// which rule the case is about.
struct ParalleleWinnerCase
{
    const char* name;
    // The rule set: cases use 2 and 3 for the added times, 4 for LNT, 5 for KO, 6 and 7 for teams.
    int mode;
    // Picks the row of Epreuve_Alpine_Manche and so the number of runs, which must suit the mode.
    int round;
    ParalleleCourse left;
    ParalleleCourse right; // code nullptr: no right row
    // Code of the expected winner, or "-" when the heat is undecided.
    const char* winner;
};
} // namespace

// Stores every case as a heat of its own, loads once, then asks for the winner and the loser of
// each. A new case just needs a line in the list.
TEST_F(ParalleleTest, WinnerRulesOfEveryMode)
{
    const wxString dnf = wxString::Format("%d", sqlChrono::GetDnf());
    // Kept in a named string because d points into it; the cases hold that pointer and read it
    // until the end of the test.
    const std::string dnfText = dnf.ToStdString();
    const char* d = dnfText.c_str();
    // Round 1: two runs, gap 500; round 2: one run; round 3: four runs;
    // round 4: two runs. C1 has bib 12, C2 bib 7.
    const std::vector<ParalleleWinnerCase> cases = {
        {"total -350 against 350", 2, 1, {"C1", "12", {"-200", "-150"}, {}}, {"C2", "7", {"200", "150"}, {}}, "C1"},
        {"right total below 0", 3, 1, {"C1", "12", {"100", "100"}, {}}, {"C2", "7", {"-100", "-100"}, {}}, "C2"},
        {"even totals, right over the gap",
         2,
         1,
         {"C1", "12", {"-200", "200"}, {}},
         {"C2", "7", {"-600", "600"}, {}},
         "C1"},
        {"even totals, left at the gap", 3, 1, {"C1", "12", {"-500", "500"}, {}}, {"C2", "7", {"0", "0"}, {}}, "C2"},
        {"even totals under the gap", 2, 1, {"C1", "12", {"-200", "200"}, {}}, {"C2", "7", {"-300", "300"}, {}}, "-"},
        {"totals 150 and 0", 2, 1, {"C1", "12", {"100", "50"}, {}}, {"C2", "7", {"0", "0"}, {}}, "-"},
        {"right course not stored", 2, 1, {"C1", "12", {"-100", "-100"}, {}}, {nullptr, "", {}, {}}, "-"},
        {"a run time missing", 2, 1, {"C1", "12", {"-100"}, {}}, {"C2", "7", {"100", "100"}, {}}, "-"},
        {"LNT: left run 2 below 0 at once",
         4,
         4,
         {"C1", "12", {"0", "-120"}, {nullptr, "41000"}},
         {"C2", "7", {"0", "-50"}, {nullptr, "40000"}},
         "C1"},
        {"LNT: the faster run 2",
         4,
         4,
         {"C1", "12", {"0", "0"}, {nullptr, "41230"}},
         {"C2", "7", {"0", "0"}, {nullptr, "41190"}},
         "C2"},
        {"LNT: left did not finish",
         4,
         4,
         {"C1", "12", {"0", "0"}, {nullptr, d}},
         {"C2", "7", {"0", "0"}, {nullptr, "41000"}},
         "C2"},
        {"LNT: right did not finish",
         4,
         4,
         {"C1", "12", {"0", "0"}, {nullptr, "41000"}},
         {"C2", "7", {"0", "0"}, {nullptr, d}},
         "C1"},
        {"LNT: a tie goes to the bib of the course that lost run 1",
         4,
         4,
         {"C1", "12", {"-80", "0"}, {nullptr, "41000"}},
         {"C2", "7", {"80", "0"}, {nullptr, "41000"}},
         "C1"},
        {"LNT: a tie without a lost run, smaller bib",
         4,
         4,
         {"C1", "12", {"0", "0"}, {nullptr, "41000"}},
         {"C2", "7", {"0", "0"}, {nullptr, "41000"}},
         "C2"},
        {"LNT: right course not stored, left below 0",
         4,
         4,
         {"C1", "12", {"0", "-10"}, {}},
         {nullptr, "", {}, {}},
         "C1"},
        {"LNT: right course not stored, left even",
         4,
         4,
         {"C1", "12", {"0", "0"}, {nullptr, "41000"}},
         {nullptr, "", {}, {}},
         "-"},
        {"KO: 25310 against 25330", 5, 2, {"C1", "12", {"0"}, {"25310"}}, {"C2", "7", {"0"}, {"25330"}}, "C1"},
        {"KO: a time against a status", 5, 2, {"C1", "12", {"0"}, {d}}, {"C2", "7", {"0"}, {"25330"}}, "C2"},
        {"KO: two statuses, smaller bib", 5, 2, {"C1", "12", {"0"}, {d}}, {"C2", "7", {"0"}, {d}}, "C2"},
        {"KO: equal times, smaller bib", 5, 2, {"C2", "7", {"0"}, {"25310"}}, {"C1", "12", {"0"}, {"25310"}}, "C2"},
        {"KO: no chrono time", 5, 2, {"C1", "12", {"0"}, {"0"}}, {"C2", "7", {"0"}, {"25330"}}, "-"},
        {"KO: right not stored", 5, 2, {"C1", "12", {"0"}, {"25310"}}, {nullptr, "", {}, {}}, "-"},
        {"team: two runs to one",
         6,
         3,
         {"C1", "12", {"-80", "120", "-40", "0"}, {}},
         {"C2", "7", {"80", "-120", "40", "0"}, {}},
         "C1"},
        {"team: three runs to one",
         7,
         3,
         {"C1", "12", {"80", "120", "-40", "60"}, {}},
         {"C2", "7", {"-80", "-120", "40", "-60"}, {}},
         "C2"},
        // Two runs each: best odd + best even, run 4 counted: left 29000 +
        // 29500 = 58500 against right 29800 + 30500 = 60300.
        {"team: tie-break counts runs 2 and 4",
         7,
         3,
         {"C1", "12", {"-80", "120", "-40", "60"}, {"29000", "31500", "29500", "29500"}},
         {"C2", "7", {"80", "-120", "40", "-60"}, {"30000", "30500", "29800", "31000"}},
         "C1"},
        {"team: equal totals, smaller bib",
         6,
         3,
         {"C1", "12", {"-80", "120", "-40", "60"}, {"29000", "30000", "29500", "29500"}},
         {"C2", "7", {"80", "-120", "40", "-60"}, {"29000", "30000", "29500", "29500"}},
         "C2"},
        {"team: a run missing", 6, 3, {"C1", "12", {"-80", "120", "-40"}, {}}, {"C2", "7", {}, {}}, "-"},
        {"team: right not stored, decided from the left",
         6,
         3,
         {"C1", "12", {"-80", "-120", "-40", "60"}, {}},
         {nullptr, "", {}, {}},
         "C1"},
    };
    // The heat number is simply the place of the case in the list, so cases of the same round
    // don't overwrite each other.
    int heat = 0;
    for (const ParalleleWinnerCase& c : cases)
    {
        ++heat;
        ASSERT_TRUE(db->Run({ParalleleHeat(c.round, heat, 76, c.left)})) << c.name;
        if (c.right.code)
        {
            ASSERT_TRUE(db->Run({ParalleleHeat(c.round, heat, 82, c.right)})) << c.name;
        }
    }
    Load();
    // Counting starts again and must go through the list in the same order as the inserts, as
    // nothing else links a case to its heat.
    heat = 0;
    AssertCounter asserts;
    // Team modes count runs below 0. Times of -80, 120, -40 and 0 on the left, mirrored on the
    // right, give runs 1 and 3 to the left and run 2 to the right, while run 4 goes to nobody: two
    // to one. When runs are level, the best odd and best even chrono times are added, and an equal
    // sum goes to the smaller bib.
    for (const ParalleleWinnerCase& c : cases)
    {
        ++heat;
        EXPECT_EQ(CodeOf(base->GetVainqueurParallele(c.round, heat, c.mode)), c.winner) << c.name;
        // The loser is the other competitor of a decided heat.
        const std::string loser = std::string(c.winner) == "-"           ? "-"
                                  : std::string(c.winner) == c.left.code ? (c.right.code ? c.right.code : "-")
                                                                         : c.left.code;
        EXPECT_EQ(CodeOf(base->GetPerdantParallele(c.round, heat, c.mode)), loser) << c.name;
    }
    EXPECT_EQ(asserts.Count(), 0);
    // A mode outside those used above answers -1 and asserts, while none of the undecided heats
    // did.
    EXPECT_EQ(base->GetVainqueurParallele(1, 1, 9), -1);
    EXPECT_EQ(asserts.Count(), 1);
}

// ZZ has the faster time, 25310 against 25330, but no row in Resultat. The heat then has no
// winner, and C2 isn't given as its loser either.
TEST_F(ParalleleTest, AWinnerNotInTheCompetitorsIsNoWinner)
{
    ASSERT_TRUE(db->Run({ParalleleHeat(2, 1, 76, {"ZZ", "12", {"0"}, {"25310"}}),
                         ParalleleHeat(2, 1, 82, {"C2", "7", {"0"}, {"25330"}})}));
    Load();
    EXPECT_EQ(base->GetVainqueurParallele(2, 1, 5), -1);
    EXPECT_EQ(base->GetPerdantParallele(2, 1, 5), -1);
}

// ---------------------------------------------------------------- pairing

namespace
{
// A knock-out race of one run a round, decided by the KO rule (mode 5).
class PairingTest : public ParalleleTest
{
protected:
    // Hides the Load of the parent class, and the order counts: the base is loaded first, then the
    // discipline is changed and the round rows are removed. With no row left, the number of runs
    // comes from KOSYSTEM, which means one.
    void Load()
    {
        ParalleleTest::Load();
        SetDiscipline("KOSYSTEM");
        base->GetTable("Epreuve_Alpine_Manche")->RemoveAllRows();
    }
    // Asks who is on the left course in a run, with mode 5 deciding earlier heats. Rule 1 places
    // by seed order and rule 0 by bib.
    std::string Left(int round, int heat, int run, int rule, const char* column = "Code_coureur")
    {
        return base->GetCellParallele(round, heat, run, 5, rule, column).ToStdString();
    }
    // The opponent on the other course, with the same arguments as Left.
    std::string Right(int round, int heat, int run, int rule, const char* column = "Code_coureur")
    {
        return base->GetCellParalleleRight(round, heat, run, 5, rule, column).ToStdString();
    }
    // A decided KO heat: the left competitor faster.
    ::testing::AssertionResult Decided(int round, int heat, const char* winner, const char* loser)
    {
        return db->Run({ParalleleHeat(round, heat, 76, {winner, "", {"0"}, {"25000"}}),
                        ParalleleHeat(round, heat, 82, {loser, "", {"0"}, {"26000"}})});
    }
    // The eight-competitor bracket decided to its final (C1 beats C3), with
    // the small final (C4 beats C2) when asked.
    ::testing::AssertionResult DecidedBracket(bool smallFinal)
    {
        // Heats 1 and 2 of a round feed heat 1 of the next, heats 3 and 4 feed heat 2. So C1 and
        // C4 meet in round 2, as do C3 and C2, and the winners C1 and C3 reach round 3.
        std::vector<std::tuple<int, int, const char*, const char*>> heats{
            {1, 1, "C1", "C8"}, {1, 2, "C4", "C5"}, {1, 3, "C3", "C6"}, {1, 4, "C2", "C7"},
            {2, 1, "C1", "C4"}, {2, 2, "C3", "C2"}, {3, 1, "C1", "C3"}};
        // The small final is heat 2 of the last round and takes the two losers of round 2.
        if (smallFinal)
            heats.emplace_back(3, 2, "C4", "C2");
        for (const auto& [round, heat, winner, loser] : heats)
            if (const ::testing::AssertionResult decided = Decided(round, heat, winner, loser); !decided)
                return decided;
        return ::testing::AssertionSuccess();
    }
};
} // namespace

// Gives the seed standing at each place of the first round. Places are taken two by two: with 3
// rounds, 1, 8, 5, 4, 3, 6, 7, 2 means the heats 1-8, 5-4, 3-6 and 7-2.
TEST(ParalleleSeeds, KnockOutOrder)
{
    std::vector<int> three;
    for (int p = 1; p <= 8; ++p)
        three.push_back(myBase::GetSeedParallele(p, 3));
    EXPECT_EQ(three, (std::vector<int>{1, 8, 5, 4, 3, 6, 7, 2}));
    std::vector<int> four;
    for (int p = 1; p <= 16; ++p)
        four.push_back(myBase::GetSeedParallele(p, 4));
    // The two seeds of a heat add up to the number of places plus one, here 17: 1-16, 9-8, 5-12
    // and so on. Seeds 1 and 2 stand at opposite ends, so they can meet in the last round at the
    // earliest.
    EXPECT_EQ(four, (std::vector<int>{1, 16, 9, 8, 5, 12, 13, 4, 3, 14, 11, 6, 7, 10, 15, 2}));
    EXPECT_EQ(myBase::GetSeedParallele(1, 2), 1);
    EXPECT_EQ(myBase::GetSeedParallele(2, 2), 4);
    EXPECT_EQ(myBase::GetSeedParallele(3, 2), 3);
    EXPECT_EQ(myBase::GetSeedParallele(4, 2), 2);
}

TEST_F(PairingTest, FirstRoundBySeedAndRunParity)
{
    Load();
    // Left and right seeds of run 1. The competitors change courses in run 2, so the pair is read
    // the other way round, and run 3 is like run 1 again.
    const char* pairs[4][2] = {{"1", "8"}, {"5", "4"}, {"3", "6"}, {"7", "2"}};
    for (int h = 1; h <= 4; ++h)
    {
        EXPECT_EQ(Left(1, h, 1, 1, "Rang"), pairs[h - 1][0]) << h;
        EXPECT_EQ(Right(1, h, 1, 1, "Rang"), pairs[h - 1][1]) << h;
        EXPECT_EQ(Left(1, h, 2, 1, "Rang"), pairs[h - 1][1]) << h;
        EXPECT_EQ(Right(1, h, 2, 1, "Rang"), pairs[h - 1][0]) << h;
        EXPECT_EQ(Left(1, h, 3, 1, "Rang"), pairs[h - 1][0]) << h;
    }
    // The record of Resultat_Parallele holds the pairing as the heat row of
    // that course would.
    EXPECT_EQ(Left(1, 2, 1, 1), "C5");
    const sqlRecord* record = base->GetRecord("Resultat_Parallele");
    EXPECT_EQ(record->GetStringByName("Code_coureur"), "C5");
    EXPECT_EQ(record->GetStringByName("Info"), "15");
    EXPECT_EQ(record->GetIntByName("Code_tour", -1), 1);
    EXPECT_EQ(record->GetIntByName("Code_niveau", -1), 2);
    EXPECT_EQ(record->GetIntByName("Code_sequence", -1), 76);
    EXPECT_EQ(Left(1, 2, 2, 1), "C4");
    // In run 2 C4 is on the left, yet the record says 82: it gives the course C4 started on in run
    // 1, under which the heat row is stored, not the one of this run.
    EXPECT_EQ(record->GetIntByName("Code_sequence", -1), 82);
    // Another rule set answers nothing.
    EXPECT_EQ(Left(1, 1, 1, 2), "");
}

// Uses a larger bracket, then one with gaps. In both, the size comes from the number of rows in
// Resultat and the seeds are looked up by Rang.
TEST_F(PairingTest, SixteenSeedsAndFiveCompetitors)
{
    Load();
    sqlTable* results = base->GetTable("Resultat");
    // Sixteen: heat 3 of round 1 is 5 - 12; only 8 competitors here, so
    // seed 12 has nobody.
    for (int n = 9; n <= 16; ++n)
    {
        results->GetRecord()->SetNull(-1, true);
        const int row = results->AddRow();
        results->SetCellByName("Code_coureur", row, wxString::Format("C%d", n));
        results->SetCellIntByName("Rang", row, n);
        // Bibs 19 to 26 follow on from those of the event, so none is used twice.
        results->SetCellIntByName("Dossard", row, 10 + n);
        results->SetCellIntByName("Code_evenement", row, 1);
    }
    // Sixteen rows make four rounds, and opponents now add up to 17: heat 3 is 5-12 and heat 8 is
    // 15-2.
    EXPECT_EQ(base->GetNbTour(), 4);
    EXPECT_EQ(Left(1, 3, 1, 1), "C5");
    EXPECT_EQ(Right(1, 3, 1, 1), "C12");
    EXPECT_EQ(Left(1, 8, 1, 1), "C15");
    EXPECT_EQ(Right(1, 8, 1, 1), "C2");

    // Five: seeds 6, 7 and 8 have nobody; their opponents race alone.
    Load();
    // The row is looked up by code each time, because removing one shifts those after it.
    for (const char* gone : {"C6", "C7", "C8"})
        results->RemoveRowAt(results->GetIndexRowByName("Code_coureur", gone), 1);
    // Five competitors don't fit in two rounds, so there are three and the bracket keeps its eight
    // places.
    EXPECT_EQ(base->GetNbTour(), 3);
    EXPECT_EQ(Left(1, 1, 1, 1), "C1");
    EXPECT_EQ(Right(1, 1, 1, 1), "");
    EXPECT_EQ(Left(1, 2, 1, 1), "C5");
    EXPECT_EQ(Right(1, 2, 1, 1), "C4");
    EXPECT_EQ(Right(1, 3, 1, 1), "");
    // Heat 4 is 7-2 and seed 7 is missing: C2 stays on the right and isn't moved to the empty left
    // course.
    EXPECT_EQ(Left(1, 4, 1, 1), "");
    EXPECT_EQ(Right(1, 4, 1, 1), "C2");
    // By bibs, the one present takes the side of the larger bib.
    EXPECT_EQ(Left(1, 1, 1, 0), "C1");
    EXPECT_EQ(Right(1, 1, 1, 0), "");
}

TEST_F(PairingTest, KvbRulePlacesTheLargerBibLeftInOddRuns)
{
    Load();
    sqlTable* results = base->GetTable("Resultat");
    // Gives C1 (bib 12) an opponent with a smaller bib. C2 had bib 7 in the event and is moved to
    // 2, so that no two competitors share one.
    results->SetCellIntByName("Dossard", results->GetIndexRowByName("Code_coureur", "C8"), 7);
    results->SetCellIntByName("Dossard", results->GetIndexRowByName("Code_coureur", "C2"), 2);
    EXPECT_EQ(Left(1, 1, 1, 0, "Dossard"), "12");
    EXPECT_EQ(Right(1, 1, 1, 0, "Dossard"), "7");
    // In run 2 they change courses, which puts the smaller bib on the left.
    EXPECT_EQ(Left(1, 1, 2, 0, "Dossard"), "7");
    EXPECT_EQ(Right(1, 1, 2, 0, "Dossard"), "12");
    // Equal bibs: the first seed on both courses.
    results->SetCellIntByName("Dossard", results->GetIndexRowByName("Code_coureur", "C8"), 12);
    EXPECT_EQ(Left(1, 1, 1, 0), "C1");
    EXPECT_EQ(Right(1, 1, 1, 0), "C1");
}

TEST_F(PairingTest, StoredHeatRowsComeFirst)
{
    // Heat 1 would be C1 against C8 by seeding. The left row has no code but a bib that belongs to
    // C5; the right row has a code and a bib that belong to nobody.
    ASSERT_TRUE(db->Run({"Insert Into Resultat_Parallele (Code_evenement, Code_tour, Code_niveau, Code_sequence, "
                         "Code_coureur, Info) Values (1, 1, 1, 76, '', '15'), (1, 1, 1, 82, 'ZZ', '99')"}));
    Load();
    // An empty code and the bib 15 name C5; an unknown code falls back to
    // the seeding.
    EXPECT_EQ(Left(1, 1, 1, 1), "C5");
    EXPECT_EQ(Right(1, 1, 1, 1), "C8");
    // In run 2 the left course is the one that started on the right.
    EXPECT_EQ(Left(1, 1, 2, 1), "C8");
    EXPECT_EQ(Right(1, 1, 2, 1), "C5");
}

// Builds the bracket step by step and asks for pairings with one or both of the feeding heats
// decided. The heats asked about have no rows of their own, except where a later step decides
// them.
TEST_F(PairingTest, LaterRoundsTakeTheWinnersAndTheSmallFinalTheLosers)
{
    ASSERT_TRUE(Decided(1, 1, "C1", "C8"));
    Load();
    // Round 2, heat 1: the winner of heat 1 known, heat 2 not.
    EXPECT_EQ(Left(2, 1, 1, 0), "C1");
    // Heat 2 has no winner yet, so C1 waits alone: on the left in run 1 and on the right in run 2.
    EXPECT_EQ(Right(2, 1, 1, 0), "");
    EXPECT_EQ(Left(2, 1, 2, 0), "");
    EXPECT_EQ(Right(2, 1, 2, 0), "C1");
    EXPECT_EQ(Left(2, 1, 1, 1), "C1");
    EXPECT_EQ(Right(2, 1, 1, 1), "");

    ASSERT_TRUE(Decided(1, 2, "C4", "C5"));
    // Needed because the heats have been read already; without it heat 2 would still look
    // undecided.
    base->ClearCacheParallele();
    // Both known: rule 1 by order, rule 0 by bib (C4 bib 14 above C1's 12).
    EXPECT_EQ(Left(2, 1, 1, 1), "C1");
    EXPECT_EQ(Right(2, 1, 1, 1), "C4");
    EXPECT_EQ(Left(2, 1, 1, 0), "C4");
    EXPECT_EQ(Right(2, 1, 1, 0), "C1");

    // The small final with only the loser of the first semi-final known:
    // on the left in run 1, nobody in run 2.
    ASSERT_TRUE(Decided(2, 1, "C1", "C4"));
    base->ClearCacheParallele();
    EXPECT_EQ(Left(3, 1, 1, 0), "C1"); // the final
    EXPECT_EQ(Left(3, 2, 1, 0), "C4");
    EXPECT_EQ(Right(3, 2, 1, 0), "");
    EXPECT_EQ(Left(3, 2, 2, 0), "");
    EXPECT_EQ(Right(3, 2, 2, 0), "");

    // Only the loser of the second semi-final known: nobody in run 1, on the
    // right in run 2.
    ASSERT_TRUE(db->Run({"Delete From Resultat_Parallele Where Code_tour = 2"}));
    // Round 1 stays decided, so of the two heats of round 2 just the second has a loser again,
    // this time C2.
    ASSERT_TRUE(Decided(2, 2, "C3", "C2"));
    base->ClearCacheParallele();
    EXPECT_EQ(Left(3, 2, 1, 0), "");
    EXPECT_EQ(Right(3, 2, 1, 0), "");
    EXPECT_EQ(Left(3, 2, 2, 0), "");
    EXPECT_EQ(Right(3, 2, 2, 0), "C2");
}

// The run chooses the member, number 1 in run 1 and number 2 in run 2, and the pairing chooses the
// team on the course.
TEST_F(PairingTest, TeamMemberOfACourse)
{
    ASSERT_TRUE(
        db->Run({"Insert Into Resultat_Equipe (Code_evenement, Code_coureur, Numero, Nom, Prenom) Values "
                 "(1, 'C1', 1, 'PREMIER', 'Paul'), (1, 'C1', 2, 'SECOND', 'Sam'), (1, 'C8', 1, 'HUIT', 'Un')"}));
    Load();
    EXPECT_EQ(base->GetEquipierParallele(1, 1, 76, 1, 5, 1), "PREMIER Paul");
    EXPECT_EQ(base->GetEquipierParallele(1, 1, 82, 1, 5, 1), "HUIT Un");
    // Run 2: member B of the team now on the left course (C8 has none).
    EXPECT_EQ(base->GetEquipierParallele(1, 1, 76, 2, 5, 1), "");
    EXPECT_EQ(base->GetEquipierParallele(1, 1, 82, 2, 5, 1), "SECOND Sam");
}

// Calls the pairing functions from Lua. All scripts share one state, so a global set by one is
// still there for the next.
TEST_F(PairingTest, EditionFunctions)
{
    Load();
    lua_State* L = luaL_newstate();
    myBase::RegisterLuaParallele(L);
    luaTools::PushSqlBase(L, base.get());
    // The calls below don't pass a base; it is made available as the global "base".
    lua_setglobal(L, "base");
    // Runs a script and returns its result as text, "?" when it gives none, and the message when
    // it fails. The text is copied before the stack is emptied, since Lua may free a string that
    // is no longer on it.
    const auto run = [L](const char* code) {
        if (luaL_dostring(L, code) != LUA_OK)
            return std::string("error: ") + lua_tostring(L, -1);
        std::string out = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
        lua_settop(L, 0);
        return out;
    };
    // Defaults: mode 2, rule 0 (bibs): C8 (18) left in run 1.
    EXPECT_EQ(run("return GetCellLeft(1, 1, 1, 'Code_coureur')"), "C8");
    EXPECT_EQ(run("return GetCellRight(1, 1, 1, 'Code_coureur')"), "C1");
    // The global type_parallel chooses the rule: with 1 the seeds decide and C1 is on the left.
    EXPECT_EQ(run("type_parallel = 1 return GetCellLeft(1, 1, 1, 'Code_coureur')"), "C1");
    // Setting it to nil goes back to bibs. In run 2 the smaller bib is on the left, which is 12
    // against 18.
    EXPECT_EQ(run("type_parallel = nil return GetCellLeft(1, 1, 2, 'Dossard')"), "12");
    // The argument count is exact.
    EXPECT_EQ(run("return GetCellLeft(1, 1, 1)"), "?");
    lua_close(L);
}

// ---------------------------------------------------------------- the ranking table

TEST_F(PairingTest, RankingTableHoldsEveryRoundAndRanksTheKnockOut)
{
    // Without the small final at first, so that the level of the two losers of round 2 can be seen
    // before and after it.
    ASSERT_TRUE(DecidedBracket(false));
    Load();
    std::unique_ptr<sqlTable> table(base->CreateTableRankingParallele(5));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->GetName(), "ranking");
    // Columns are repeated per round with a suffix, and three rounds are expected for eight
    // competitors.
    for (const char* column : {"Identite", "Tps1_chrono_tour1", "Code_coureur_tour2", "Tps2_tour3", "Status_tour3",
                               "Tps_chrono_tour1", "Tps_tour3"})
        EXPECT_GE(table->GetIndexColumn(column), 0) << column;
    // Takes the table pointer by reference, so after each reset it reads the new table. A missing
    // competitor gives "?".
    const auto of = [&table](const char* code, const char* column) {
        const int row = table->GetIndexRowByName("Code_coureur", code);
        return row < 0 ? std::string("?") : table->GetCellByName(column, row).ToStdString();
    };
    // The semi-final losers without their small final: 20.
    EXPECT_EQ(of("C8", "Ordre_niveau"), "10");
    EXPECT_EQ(of("C4", "Ordre_niveau"), "20");
    EXPECT_EQ(of("C1", "Ordre_niveau"), "30");
    EXPECT_EQ(of("C1", "Status_tour2"), "O");
    EXPECT_EQ(of("C8", "Status_tour2"), "");
    EXPECT_EQ(of("C3", "Code_coureur_tour3"), "C3");

    // Both competitors of the small final move from 20 to 29, above those who left in round 2 and
    // just below the 30 of the finalists.
    ASSERT_TRUE(Decided(3, 2, "C4", "C2"));
    base->ClearCacheParallele();
    table.reset(base->CreateTableRankingParallele(5));
    ASSERT_TRUE(table);
    EXPECT_EQ(of("C4", "Ordre_niveau"), "29");
    EXPECT_EQ(of("C2", "Ordre_niveau"), "29");
    EXPECT_EQ(of("C3", "Ordre_niveau"), "30");
    EXPECT_EQ(of("C7", "Ordre_niveau"), "10");
    // Mode 5: by the last round, then its time; 1000 ms per place.
    const char* order[] = {"C1", "C3", "C4", "C2"};
    for (int place = 1; place <= 4; ++place)
    {
        EXPECT_EQ(of(order[place - 1], "Clt"), std::to_string(place)) << order[place - 1];
        EXPECT_EQ(table->GetCellIntByName("Tps", table->GetIndexRowByName("Code_coureur", order[place - 1]), 0),
                  1000 * place);
    }
    // The first-round losers share the fifth place (equal times).
    for (const char* code : {"C5", "C6", "C7", "C8"})
        EXPECT_EQ(of(code, "Clt"), "5") << code;
    // Modes 2, 3 and 6 rank nothing.
    table.reset(base->CreateTableRankingParallele(2));
    EXPECT_EQ(of("C1", "Ordre_niveau"), "30");
    EXPECT_EQ(of("C1", "Clt"), "");
}

TEST_F(ParalleleTest, TeamEventRankingCountsTheRunsLost)
{
    // Four teams, two rounds: T1 beat T4 and T2 beat T3 in round 1.
    ASSERT_TRUE(db->Run({
        ParalleleHeat(1, 1, 76, {"C1", "12", {"-10", "-20", "-30", "40"}, {"30000", "31000", "32000", "33000"}}),
        ParalleleHeat(1, 1, 82, {"C4", "14", {"10", "20", "30", "-40"}, {"30500", "31500", "32500", "32000"}}),
        ParalleleHeat(1, 2, 76, {"C2", "7", {"-10", "20", "30", "40"}, {"29000", "0", "31000", "29500"}}),
        ParalleleHeat(1, 2, 82, {"C3", "13", {"10", "-20", "-30", "-40"}, {"29500", "28000", nullptr, "30000"}}),
    }));
    Load();
    // Four competitors: two rounds.
    sqlTable* results = base->GetTable("Resultat");
    // The number of rows in Resultat sets the number of rounds, so the other four must go before
    // the table is built.
    for (const char* gone : {"C5", "C6", "C7", "C8"})
        results->RemoveRowAt(results->GetIndexRowByName("Code_coureur", gone), 1);
    std::unique_ptr<sqlTable> table(base->CreateTableRankingParallele(7));
    ASSERT_TRUE(table);
    const auto of = [&table](const char* code, const char* column) {
        return table->GetCellByName(column, table->GetIndexRowByName("Code_coureur", code)).ToStdString();
    };
    // The winners of the two heats get level 3 and the losers level 1, which puts C1 and C3 ahead
    // whatever their times.
    EXPECT_EQ(of("C1", "Niveau"), "3");
    EXPECT_EQ(of("C3", "Niveau"), "3");
    EXPECT_EQ(of("C4", "Niveau"), "1");
    EXPECT_EQ(of("C2", "Niveau"), "1");
    // Best of runs 1 and 3 plus best of runs 2 and 4; a missing pair counts
    // one hour.
    EXPECT_EQ(table->GetCellIntByName("Tps_chrono", table->GetIndexRowByName("Code_coureur", "C1"), 0), 30000 + 31000);
    // The 0 of run 2 is not taken as a time, so the even pair of C2 counts 29500. For C3 the
    // missing run 3 leaves 29500 for the odd pair.
    EXPECT_EQ(table->GetCellIntByName("Tps_chrono", table->GetIndexRowByName("Code_coureur", "C2"), 0), 29000 + 29500);
    EXPECT_EQ(table->GetCellIntByName("Tps_chrono", table->GetIndexRowByName("Code_coureur", "C3"), 0), 29500 + 28000);
    // Same round: three runs lost before one, then the time.
    EXPECT_EQ(of("C3", "Clt"), "1");
    EXPECT_EQ(of("C1", "Clt"), "2");
    EXPECT_EQ(of("C2", "Clt"), "3");
    EXPECT_EQ(of("C4", "Clt"), "4");
}

namespace
{
// The LNT ranking stores run 1 and the ranking, on every engine.
class LntRankingTest : public CompetitionTest
{
protected:
    std::initializer_list<wxString> FirstStatements() const override { return kParalleleEvent; }
};
} // namespace

// Here building the table also writes to the database. The two rows of C5 are there to show what
// is replaced: its run 1 must change and its run 2 must stay.
TEST_P(LntRankingTest, StoresRunOneAndTheRanksInOneTransaction)
{
    ASSERT_TRUE(db->Run({ParalleleHeat(1, 1, 76, {"C1", "12", {"0", "0"}, {"29000", "30500"}}),
                         ParalleleHeat(1, 1, 82, {"C8", "18", {"0", "0"}, {"29500", "31000"}}),
                         "Insert Into Resultat_Manche (Code_evenement, Code_manche, Code_coureur, Tps_chrono) Values "
                         "(1, 1, 'C5', 77777), (1, 2, 'C5', 88888)"}));
    // Done before the ranking is built, in both tests of this class.
    sqlRankingStatus::Load();
    base->LoadEvenementData(1, 1, 1);
    std::unique_ptr<sqlTable> table(base->CreateTableRankingParallele(4));
    ASSERT_TRUE(table);
    const int c1 = table->GetIndexRowByName("Code_coureur", "C1");
    // The two runs are added, 29000 + 30500 = 59500, against 60500 for C8. Tps_tour1 keeps run 1
    // alone.
    EXPECT_EQ(table->GetCellIntByName("Tps_chrono", c1, 0), 59500);
    EXPECT_EQ(table->GetCellIntByName("Tps_chrono_tour1", c1, 0), 59500);
    EXPECT_EQ(table->GetCellIntByName("Tps_tour1", c1, 0), 29000);
    EXPECT_EQ(table->GetCellByName("Clt", c1), "1");
    EXPECT_EQ(table->GetCellByName("Clt", table->GetIndexRowByName("Code_coureur", "C8")), "2");
    // Later rounds of a competitor eliminated are emptied.
    EXPECT_TRUE(table->IsCellNullByName("Tps_chrono_tour2", c1));

    // Run 1 receives 1000 per place instead of a real time: C1 gets 1000 and C8 2000. C5 raced no
    // heat and comes third, so its old 77777 becomes 3000.
    EXPECT_EQ(StoredRows(*db->engine, "Select Code_coureur, Tps_chrono From Resultat_Manche Where Code_manche = 1 "
                                      "And Code_coureur In ('C1', 'C8', 'C5') Order By Code_coureur"),
              (std::vector<wxString>{"C1/1000", "C5/3000", "C8/2000"}));
    EXPECT_EQ(StoredRows(*db->engine, "Select Tps_chrono From Resultat_Manche Where Code_manche = 2"),
              (std::vector<wxString>{"88888"}));
    // The rank is also written to Resultat, not just to the table in memory.
    EXPECT_EQ(StoredRows(*db->engine, "Select Clt From Resultat Where Code_coureur = 'C8'"),
              (std::vector<wxString>{"2"}));
}

// Makes one insert fail in the middle of the storing and checks that nothing of it remains.
TEST_P(LntRankingTest, AFailedWriteKeepsTheStoredRunOne)
{
    ASSERT_TRUE(db->Run({ParalleleHeat(1, 1, 76, {"C1", "12", {"0", "0"}, {"29000", "30500"}}),
                         "Insert Into Resultat_Manche (Code_evenement, Code_manche, Code_coureur, Tps_chrono) Values "
                         "(1, 1, 'C5', 77777)"}));
    // The insert of one competitor fails.
    ASSERT_TRUE(db->Run({GetParam() == "sqlite"
                             ? wxString("Create Trigger refuse Before Insert On Resultat_Manche When "
                                        "New.Code_coureur = 'C7' Begin Select Raise(Abort, 'refused'); End")
                             : wxString("Create Trigger refuse Before Insert On Resultat_Manche For Each Row "
                                        "If New.Code_coureur = 'C7' Then Signal Sqlstate '45000'; End If")}));
    sqlRankingStatus::Load();
    base->LoadEvenementData(1, 1, 1);
    std::unique_ptr<sqlTable> table(base->CreateTableRankingParallele(4));
    // The table is still returned after the failed write, so a caller can't take a non-null table
    // as proof that the ranking was stored.
    ASSERT_TRUE(table);
    // The old row of C5 is back and C1 has none, so the removal of old rows and the new inserts
    // are undone together.
    EXPECT_EQ(StoredRows(*db->engine, "Select Code_coureur, Tps_chrono From Resultat_Manche"),
              (std::vector<wxString>{"C5/77777"}));
    // The ranks belong to the same transaction, so C1 has none in Resultat either.
    EXPECT_EQ(StoredRows(*db->engine, "Select Clt From Resultat Where Code_coureur = 'C1'"),
              (std::vector<wxString>{""}));
    // The failure is reported through the lines collected in sink.
    EXPECT_FALSE(sink.lines.empty());
}

// Tests written with TEST_P run once they are given parameters; this line supplies the engines
// that GetParam returns.
RT_ON_EVERY_ENGINE(LntRankingTest);

TEST_F(PairingTest, ABoardRedrawReadsEachHeatOnce)
{
    // The small final is included so that every heat asked for below is stored and no cell comes
    // back empty.
    ASSERT_TRUE(DecidedBracket(true));
    Load();
    const int before = base->GetNbLectureParallele();
    int heats = 0;
    // Rounds of 4, 2 and 1 heats plus the small final make 8 heats, each asked for two runs, two
    // columns and both sides, then for a time.
    for (int round = 1; round <= 3; ++round)
        for (int heat = 1; heat <= (1 << (3 - round)) + (round == 3 ? 1 : 0); ++heat)
        {
            ++heats;
            for (int run = 1; run <= 2; ++run)
                for (const char* column : {"Dossard", "Nom"})
                {
                    EXPECT_FALSE(Left(round, heat, run, 1, column).empty());
                    EXPECT_FALSE(Right(round, heat, run, 1, column).empty());
                }
            int time = 0;
            int chrono = 0;
            EXPECT_TRUE(base->GetTempsParallele(1, round, heat, 76, 1, time, chrono));
        }
    // Later rounds also need the winners and losers of earlier ones, yet the count must stay at 8:
    // those heats come from the cache.
    EXPECT_EQ(base->GetNbLectureParallele() - before, heats);
}
