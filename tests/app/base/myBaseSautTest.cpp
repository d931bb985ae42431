// Ski jumping: the individual ranking of the loaded event, the team ranking
// (alike on SQLite and MariaDB) and the start order of a run.
#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "luaArgs.h"
#include "luaDataLibraries.h"
#include "luaLibraries.h"
#include "luaRowCondition.h"
#include "luaToolsTestSupport.h"
#include "myBase.h"
#include "myBaseRankingTestSupport.h"
#include "myBaseTestSupport.h"
#include "sqlChrono.h"
#include "sqlRankingStatus.h"
#include "testRowConditions.h"

namespace sautTest
{
using rankingTest::kNull;

// A jumping event 1 of two rounds (minute value 15 for a following
// cross-country) and six jumpers:
//   A 120.5 + 118.0, E 120.0 + 118.5 (tied with A), F 115.0 + 115.0,
//   C 119.0 without round 2, D 118.0 in round 1 without a status order,
//   B disqualified in round 1.
const std::initializer_list<wxString> kJumps = {
    "Insert Into Evenement (Code, Code_activite, Code_entite, Code_saison) Values (1, 'SAUT', 'FIS', '2025')",
    "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Code_saison, Code_discipline, "
    "Code_categorie, Sexe, Nombre_de_manche) Values (1, 1, 'SAUT', 'FIS', '2025', 'HS', 'SEN', 'T', 2)",
    "Insert Into Epreuve_Nordique (Code_evenement, Code_epreuve, Point_suppl) Values (1, 1, 15)",
    "Insert Into Resultat (Code_evenement, Code_coureur, Code_epreuve, Dossard, Nom, Prenom, Sexe, Categ) Values "
    "(1, 'A', 1, 1, 'ALPHA', 'Ann', 'F', 'SEN'), (1, 'B', 1, 2, 'BRAVO', 'Bea', 'F', 'SEN'), "
    "(1, 'C', 1, 3, 'CHARLIE', 'Cid', 'F', 'SEN'), (1, 'D', 1, 4, 'DELTA', 'Dan', 'F', 'SEN'), "
    "(1, 'E', 1, 5, 'ECHO', 'Eve', 'F', 'SEN'), (1, 'F', 1, 6, 'FOXTROT', 'Fay', 'F', 'SEN')",
    "Insert Into Resultat_Saut (Code_evenement, Code_manche, Code_coureur, Note, Note_ordre, Longueur) Values "
    "(1, 1, 'A', 120.5, 1, 98.5), (1, 2, 'A', 118.0, 1, 97), (1, 1, 'E', 120.0, 1, 98), (1, 2, 'E', 118.5, 1, 97), "
    "(1, 1, 'F', 115.0, 1, 95), (1, 2, 'F', 115.0, 1, 95), (1, 1, 'C', 119.0, 1, 97), "
    "(1, 1, 'D', 118.0, Null, 96), (1, 1, 'B', Null, 104, Null)",
};

// A decimal cell of a competitor, "-" when null.
std::string DecimalOf(const sqlTable& t, const wxString& code, const wxString& column)
{
    // A missing row or column gives "?", so that a misspelt name cannot pass for an empty cell,
    // which gives "-".
    const int r = rankingTest::RowOf(t, code);
    const int c = t.GetIndexColumn(column);
    if (r < 0 || c < 0)
        return "?";
    return t.IsCellNull(c, r) ? std::string("-") : wxString::Format("%.2f", t.GetCellDouble(c, r)).ToStdString();
}

// The competitor codes of the rows, in code order.
std::string CodesOf(const sqlTable& t)
{
    // Sorting makes the result say who is in the table and nothing about the row order. The codes
    // are single letters, so they can be joined without a separator.
    std::vector<wxString> codes = Cells(&t, "Code_coureur");
    std::sort(codes.begin(), codes.end());
    std::string out;
    for (const wxString& code : codes)
        out += code.ToStdString();
    return out;
}

// The jumping tests share the event of kJumps. A test that changes the stored event has to load it
// again before it builds a ranking, which Build does on each call.
class SautTest : public SQLiteCompetitionTest
{
protected:
    // Copying an initializer_list does not copy its elements. That is fine here because kJumps is
    // at namespace scope and its elements live as long as the program.
    std::initializer_list<wxString> FirstStatements() const override { return kJumps; }
    // The caller owns the table. The pointer is null when the ranking is refused, for example for
    // a result condition that does not compile.
    std::unique_ptr<sqlTable> Build(const wxString& result = wxString(), const wxString& ranking = wxString(),
                                    bool ranks = true)
    {
        base->LoadEvenementData(1, 1, 1);
        return std::unique_ptr<sqlTable>(base->CreateTableRankingSaut(result, ranking, ranks));
    }

    testRowConditions conditions;
};

// Checks the unfiltered ranking of two rounds: totals, status orders, ranks per round and overall,
// the gaps for a cross-country race, then labels, formats and the order of the columns.
TEST_F(SautTest, TheRoundsStandSideBySideWithTheirTotalRanksAndGaps)
{
    AssertCounter asserts;
    auto t = Build();
    ASSERT_TRUE(t);
    EXPECT_EQ(asserts.Count(), 0);
    EXPECT_EQ(t->GetName(), "ranking");
    EXPECT_EQ(CodesOf(*t), "ABCDEF");
    // Expected orders are taken from sqlRankingStatus rather than written as numbers, so the cases
    // hold whatever numbers it gives to a valid, a "ko" and a disqualified result.
    const int ok = sqlRankingStatus::Order(1);
    const int ko = sqlRankingStatus::Order(-1);
    const int dsq = sqlRankingStatus::Order(sqlChrono::GetDsq());
    struct Case
    {
        const char* code;
        const char* total;
        int order;
        const char* rank;
        int orderRound1;
    };
    // A and E reach 238.5 by different rounds (120.5 + 118.0 and 120.0 + 118.5) and share rank 1,
    // so F is third and rank 2 stays unused.
    const Case cases[] = {
        {"A", "238.50", ok, "1", ok},
        {"E", "238.50", ok, "1", ok},
        {"F", "230.00", ok, "3", ok},
        // Round 2 not jumped: round 1 counts.
        {"C", "119.00", ok, "4", ok},
        // A score without a status order is a valid jump.
        {"D", "118.00", ok, "5", ok},
        // Disqualified, then round 2 not jumped: no total, the order of the
        // last round that does not count ("ko").
        {"B", "-", ko, "-", dsq},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(DecimalOf(*t, c.code, "PtsClt"), c.total) << c.code;
        EXPECT_EQ(rankingTest::Of(*t, c.code, "Pts_ordre"), std::to_string(c.order)) << c.code;
        EXPECT_EQ(rankingTest::Of(*t, c.code, "Clt"), c.rank) << c.code;
        EXPECT_EQ(rankingTest::Of(*t, c.code, "Note_ordre1"), std::to_string(c.orderRound1)) << c.code;
    }
    // Round 2 of C and D was not jumped: its order stays empty.
    EXPECT_EQ(rankingTest::Of(*t, "C", "Note_ordre2"), "-");
    // Round 1 is ranked on its own marks, without ties: 120.5, 120.0, 119.0, 118.0, 115.0. C and D
    // are therefore ahead of F here although F passes both in the total.
    EXPECT_EQ(rankingTest::ByCode(*t, "Clt1"), "A:1 B:- C:3 D:4 E:2 F:5");
    // The start gaps of a following cross-country (V 15).
    EXPECT_EQ(rankingTest::ByCode(*t, "EcartFond"), "A:0 B:- C:478000 D:482000 E:0 F:34000");
    // The value 15 is points per minute, so one point is worth 4 seconds. F is 238.5 - 230.0 = 8.5
    // points behind, which is 34 s or 34000 ms; C is 119.5 points behind, which is 478000 ms. B
    // has no total and so neither gap nor rank.
    EXPECT_EQ(rankingTest::ByCode(*t, "Clt_saut"), "A:1 B:- C:4 D:5 E:1 F:3");
    EXPECT_EQ(t->GetCellByName("Identite", rankingTest::RowOf(*t, "A")), "ALPHA Ann");

    const std::tuple<const char*, const char*, const char*> definitions[] = {
        {"Clt1", "Clt.1", ""},          {"Cltc2", "CtCat.2", ""},
        {"NoteA1", "A", "%-.1f"},       {"NoteE2", "E", "%-.1f"},
        {"Longueur1", "Lg1", ""},       {"NoteLongueur1", "P.Lg1", "%-.1f"},
        {"NoteStyle2", "Style2", ""},   {"Note1", "Note1", "%-.1f"},
        {"Note_ordre1", "Etat1", ""},   {"Clt", "Clt.Tot", ""},
        {"Cltc", "CtCat.Tot", ""},      {"Pts", "Note", "%-.1f"},
        {"Pts_ordre", "Pts_ordre", ""}, {"EcartFond", "Ecart.Fond", "[DIFF]%-1m%2s.%1f"},
    };
    for (const auto& [column, label, format] : definitions)
    {
        EXPECT_EQ(t->GetColumnLabelByName(column), label) << column;
        // An empty format in the list means that the format is not checked, not that the column
        // must have none.
        if (*format)
        {
            EXPECT_EQ(t->GetColumnFormatByName(column), format) << column;
        }
    }
    EXPECT_EQ(t->GetColumnByName("Club")->GetWidth(), 18);
    EXPECT_EQ(t->GetColumnByName("Pts_ordre")->GetWidth(), 10);
    for (const char* key : {"Code_evenement1", "Code_coureur1", "Code_manche2"})
        EXPECT_EQ(t->GetColumnStyle(t->GetIndexColumn(key)) & 1, 0) << key;
    // Resultat's columns first, then the rounds.
    EXPECT_LT(t->GetIndexColumn("Diff"), t->GetIndexColumn("Note1"));
    // Columns stand round by round, followed by the totals. The event has two rounds, so no column
    // of a third may exist.
    EXPECT_LT(t->GetIndexColumn("Note1"), t->GetIndexColumn("Note2"));
    EXPECT_LT(t->GetIndexColumn("Note2"), t->GetIndexColumn("Pts_ordre"));
    EXPECT_LT(t->GetIndexColumn("Note3"), 0);
}

// The two conditions act at different stages: the one on results chooses who is read, the one on
// the ranking can use the computed rank.
TEST_F(SautTest, ConditionsRoundsAndRanksFollowTheCaller)
{
    struct Case
    {
        const char* name;
        int rounds;
        const char* result;
        const char* ranking;
        bool ranks;
        bool built;
        const char* codes;
    };
    // The conditions fail differently: a result condition that does not compile gives no table,
    // while such a ranking condition is passed over and all six jumpers remain. "Clt == 1" keeps
    // two rows because A and E are tied.
    const Case cases[] = {
        {"all", 2, "", "", true, true, "ABCDEF"},
        {"result condition", 2, "return (Dossard == 1 or Dossard == 6)", "", true, true, "AF"},
        {"result condition that does not compile", 2, "return (", "", true, false, ""},
        {"ranking condition", 2, "", "return (Clt == 1)", true, true, "AE"},
        {"ranking condition that does not compile", 2, "", "return (", true, true, "ABCDEF"},
        {"one round", 1, "", "", true, true, "ABCDEF"},
        {"no ranks", 2, "", "", false, true, "ABCDEF"},
    };
    for (const Case& c : cases)
    {
        // The number of rounds is changed in the database. It takes effect because Build loads the
        // event again.
        ASSERT_TRUE(db->Run({wxString::Format("Update Epreuve Set Nombre_de_manche = %d", c.rounds)}));
        auto t = Build(c.result, c.ranking, c.ranks);
        ASSERT_EQ(static_cast<bool>(t), c.built) << c.name;
        // A null table was expected in this case, as the assertion above has just confirmed, so
        // there are no cells to look at.
        if (!t)
            continue;
        EXPECT_EQ(CodesOf(*t), c.codes) << c.name;
        // The second round's columns depend on the number of rounds of the event alone, not on the
        // jumps stored: with one round they are gone although marks for round 2 are still in the
        // database.
        EXPECT_EQ(t->GetIndexColumn("Note2") >= 0, c.rounds == 2) << c.name;
        EXPECT_EQ(t->GetIndexColumn("Code_manche2") >= 0, c.rounds == 2) << c.name;
        EXPECT_GE(t->GetIndexColumn("Note1"), 0) << c.name;
        // A leads in each case that gives a table, filtered or not. Without ranks the column is
        // still there but its cell is empty.
        EXPECT_EQ(rankingTest::Of(*t, "A", "Clt"), c.ranks ? "1" : "-") << c.name;
        if (c.rounds == 1)
        {
            EXPECT_EQ(DecimalOf(*t, "A", "PtsClt"), "120.50") << c.name;
            // A disqualification as the only jump: no total, its order.
            EXPECT_EQ(DecimalOf(*t, "B", "PtsClt"), "-") << c.name;
            EXPECT_EQ(rankingTest::Of(*t, "B", "Pts_ordre"),
                      std::to_string(sqlRankingStatus::Order(sqlChrono::GetDsq())))
                << c.name;
        }
    }
}

// Reaches the jumping ranking by two indirect ways, the general CreateTableRanking and the Lua
// method of that name, and recognises it by its total and its EcartFond column.
TEST_F(SautTest, TheRankingBuilderAndTheScriptsReachTheJumpingRanking)
{
    myBase::InstallRankingBuilders();
    // Both pairs of activity and discipline must lead to the same jumping table.
    for (const auto& [activity, discipline] : {std::pair{"SAUT", "HS"}, std::pair{"CN", "S"}})
    {
        ASSERT_TRUE(db->Run({wxString::Format("Update Evenement Set Code_activite = '%s'", activity),
                             wxString::Format("Update Epreuve Set Code_activite = '%s', Code_discipline = '%s'",
                                              activity, discipline)}));
        // The event is loaded after the update, so that the ranking is chosen by the new activity
        // and discipline and not by those loaded before.
        base->LoadEvenementData(1, 1, 1);
        std::unique_ptr<sqlTable> t(base->CreateTableRanking(1, wxString(), wxString(), true));
        ASSERT_TRUE(t) << activity;
        EXPECT_EQ(DecimalOf(*t, "A", "PtsClt"), "238.50") << activity;
        EXPECT_GE(t->GetIndexColumn("EcartFond"), 0) << activity;
    }

    // The script function: the jumping table with its points.
    std::vector<std::pair<luaLibrary, luaLibraries::Opener>> previousLibraries;
    // The openers are registered for the whole process. The present ones are saved before the two
    // Install calls below replace them, and put back at the end for the tests that follow.
    for (luaLibrary kind : {luaLibrary::SqlBase, luaLibrary::CompetitionBase})
        previousLibraries.emplace_back(kind, luaLibraries::Get(kind));
    luaDataLibraries::Install();
    myBase::InstallLuaLibrary();
    {
        // The sink is declared before the console that holds its address, so it is destroyed after
        // it. The inner block ends both before the openers are put back.
        RecordingSink lines;
        TestConsole console(&lines);
        lua_State* state = console.GetState();
        // The pushed base is left on top of the stack, and lua_setglobal takes it off while giving
        // it the name used by the script.
        luaTools::PushSqlBase(state, base.get());
        lua_setglobal(state, "base");
        ASSERT_TRUE(
            console.DoString("t = base:CreateTableRanking{code_evenement = 1, code_epreuve = 1, code_manche = 1} "
                             "a = t:GetIndexRow('Code_coureur', 'A') "
                             "total = t:GetCellDouble('PtsClt', a, -1) gap = t:GetIndexColumn('EcartFond') "
                             "points = t:GetIndexColumn('Pts')"))
            << lines.Text(0).ToStdString();
        // The script leaves its results in globals, without "local", so that they can be read from
        // here. If "total" were missing, lua_tonumber would give 0 and the comparison would fail.
        lua_getglobal(state, "total");
        EXPECT_DOUBLE_EQ(lua_tonumber(state, -1), 238.5);
        lua_pop(state, 1);
        EXPECT_GE(console.GetGlobalInt("gap", -1), 0);
        EXPECT_GE(console.GetGlobalInt("points", -1), 0);
    }
    // Both saved openers go back, in the order in which they were read.
    for (const auto& [kind, opener] : previousLibraries)
        luaLibraries::Set(kind, opener);
}

// ---------------------------------------------------------------- teams

// Event 1: team 1 (bibs 101-104 and 150) totals 900.5 with a mark of -5
// left out; team 2 (201-203) 910.0; teams 3 and 4 tie on 50.0; bibs 50 and
// 99 are in no team; 205 has no jump. Event 2 holds a jump of bib 201.
const std::initializer_list<wxString> kTeams = {
    "Insert Into Resultat (Code_evenement, Code_coureur, Dossard) Values "
    "(1, 'T101', 101), (1, 'T102', 102), (1, 'T103', 103), (1, 'T104', 104), (1, 'T150', 150), "
    "(1, 'T201', 201), (1, 'T202', 202), (1, 'T203', 203), (1, 'T205', 205), (1, 'T301', 301), (1, 'T401', 401), "
    "(1, 'T050', 50), (1, 'T099', 99), (1, 'TNUL', Null), (2, 'T201', 201)",
    "Insert Into Resultat_Saut (Code_evenement, Code_manche, Code_coureur, Note) Values "
    "(1, 1, 'T101', 120.0), (1, 2, 'T101', 110.0), (1, 3, 'T101', -5), (1, 1, 'T102', 115.5), (1, 2, 'T102', 105.0), "
    "(1, 1, 'T103', 100.0), (1, 2, 'T103', 110.0), (1, 1, 'T104', 120.0), (1, 2, 'T104', 110.0), "
    "(1, 1, 'T150', 10.0), (1, 2, 'T150', Null), "
    "(1, 1, 'T201', 300.0), (1, 1, 'T202', 310.0), (1, 1, 'T203', 300.0), "
    "(1, 1, 'T301', 50.0), (1, 1, 'T401', 50.0), (1, 1, 'T050', 500.0), (1, 1, 'T099', 400.0), "
    "(1, 1, 'TNUL', 600.0), (2, 1, 'T201', 1000.0)",
};

// The team is the bib divided by 100, so 101 to 150 all belong to team 1, and bibs below 100 have
// no team. These tests run on each engine, as the sum must not depend on the database.
class SautEquipeTest : public CompetitionTest
{
protected:
    std::initializer_list<wxString> FirstStatements() const override { return kTeams; }
    // "team:score:rank" per row, in the table's order.
    static std::string Rows(const sqlTable& t)
    {
        // Rows are written as they stand, unsorted, so the expected text also checks the order of
        // the table.
        std::string out;
        for (int r = 0; r < t.GetNbRows(); ++r)
            out += wxString::Format("%s%d:%.1f:%d", out.empty() ? "" : " ", t.GetCellIntByName("Equipe", r),
                                    t.GetCellDoubleByName("Note_equipe", r), t.GetCellIntByName("Clt", r))
                       .ToStdString();
        return out;
    }
};

// Team 1 gets 230 + 220.5 + 210 + 230 + 10 = 900.5 from its five members: the mark of -5 and the
// empty one add nothing. Team 2 gets 300 + 310 + 300 = 910. The large marks of bibs 50 and 99, of
// the jumper without a bib and of event 2 would change the order at once if they were counted.
TEST_P(SautEquipeTest, TeamsAreRankedOnTheSumOfTheirMembersMarks)
{
    AssertCounter asserts;
    std::unique_ptr<sqlTable> t(base->CreateTableRankingSautEquipe(1));
    ASSERT_TRUE(t);
    // Teams 3 and 4 have the same score but get ranks 3 and 4, unlike tied jumpers in the
    // individual ranking, who share a rank.
    EXPECT_EQ(Rows(*t), "2:910.0:1 1:900.5:2 3:50.0:3 4:50.0:4");
    EXPECT_EQ(t->GetColumnTypeByName("Clt"), sqlTypeRanking);
    EXPECT_EQ(t->GetColumnLabelByName("Note_equipe"), "Note");
    // Another event, an event without jumps.
    t.reset(base->CreateTableRankingSautEquipe(2));
    ASSERT_TRUE(t);
    EXPECT_EQ(Rows(*t), "2:1000.0:1");
    // An event without jumps gives an empty table. A null pointer is kept for a read that failed,
    // so callers can tell the two apart.
    t.reset(base->CreateTableRankingSautEquipe(3));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetNbRows(), 0);
    // The count below is the 20 jumps of kTeams: 19 of event 1 and one of event 2.
    EXPECT_EQ(asserts.Count(), 0);
    // Nothing was written or left behind.
    EXPECT_EQ(db->engine->SelectInt("Select Count(*) From Resultat_Saut", -1), 20);
}

TEST_P(SautEquipeTest, AFailedReadGivesNoTable)
{
    // Without this table the ranking's query cannot run. The sink is cleared afterwards, so that a
    // line found in it at the end comes from the ranking call.
    ASSERT_TRUE(db->Run({"Drop Table Resultat_Saut"}));
    sink.Clear();
    std::unique_ptr<sqlTable> t(base->CreateTableRankingSautEquipe(1));
    EXPECT_FALSE(t);
    EXPECT_FALSE(sink.lines.empty());
}

// Parameterized tests run only once they are instantiated, so this line is needed for the two
// tests above.
RT_ON_EVERY_ENGINE(SautEquipeTest);

// ---------------------------------------------------------------- start order

class StartOrderTest : public SautTest
{
protected:
    // The discipline is read from the loaded event and not from the table given to
    // SetRangDepartSaut, so it has to be stored and loaded before the start order is computed.
    void Discipline(const char* discipline)
    {
        ASSERT_TRUE(db->Run({wxString("Update Epreuve Set Code_discipline = '") + discipline + "'"}));
        base->LoadEvenementData(1, 1, 1);
    }
    // A table of jumpers by bib: Dossard, Rang1, Rang2, the run-1 jump and
    // its order (kNull: empty), the cross-country time.
    struct Jumper
    {
        int bib;
        // A negative mark stands for no jump: the cell is left empty rather than filled with the
        // number.
        double note = -1;
        int order = kNull;
        int time = kNull;
    };
    // Builds by hand the columns used for the start order instead of taking them from a ranking.
    // Both rank columns start empty, which lets the tests see which one was written.
    static std::unique_ptr<sqlTable> Jumpers(const std::vector<Jumper>& jumpers)
    {
        auto t = std::make_unique<sqlTable>("ranking");
        for (const char* column : {"Code_coureur", "Categ", "Sexe", "Distance"})
            t->AddColumnChar(column);
        t->AddColumnLong("Dossard");
        t->AddColumnLong("Rang1");
        t->AddColumnLong("Rang2");
        t->AddColumnDouble("Note1");
        t->AddColumnLong("Note_ordre1");
        t->AddColumnDouble("PtsClt");
        t->AddColumnLong("Pts_ordre");
        t->AddColumnChrono("Tps1");
        for (const Jumper& j : jumpers)
        {
            const int r = rankingTest::AddRow(*t, wxString::Format("J%d", j.bib), "SEN", "F");
            t->SetCellIntByName("Dossard", r, j.bib);
            // Skipping the call keeps the cell null. A mark of 0 is still written, as a real
            // score.
            if (j.note >= 0)
                t->SetCellDoubleByName("Note1", r, j.note);
            rankingTest::Set(*t, r, "Note_ordre1", j.order);
            rankingTest::Set(*t, r, "Tps1", j.time);
        }
        return t;
    }
    // The bibs in the table's order, with the rank column's value: "7:1".
    static std::string Order(const sqlTable& t, const char* rank)
    {
        // Gives the row order and the rank together, because SetRangDepartSaut both sorts the rows
        // and numbers them.
        std::string out;
        for (int r = 0; r < t.GetNbRows(); ++r)
            out += (out.empty() ? "" : " ") + std::to_string(t.GetCellIntByName("Dossard", r)) + ":" +
                   rankingTest::IntText(t, t.GetIndexColumn(rank), r).ToStdString();
        return out;
    }
};

// The kinds are 0 for bib order, 1 for the reverse of run 1 and 2 for the mass start. The
// discipline "SEQ" replaces the first two by the team sequence.
TEST_F(StartOrderTest, EachKindOfOrderGivesItsStartRanks)
{
    const int ok = sqlRankingStatus::Order(1);
    const int dsq = sqlRankingStatus::Order(sqlChrono::GetDsq());
    // Sorted for a reverse start this gives 5 (no jump), 3 (disqualified), then 4 and 2 with 110
    // each, 12 with 118, 7 with 119 and 1 with 120. The rows are deliberately out of order, and
    // bib 12 stands before 7.
    const std::vector<Jumper> run1 = {
        {1, 120.0, ok}, {2, 110.0, ok}, {3, -1, dsq}, {4, 110.0, ok}, {5, -1, kNull}, {12, 118.0, ok}, {7, 119.0, ok},
    };
    struct Case
    {
        const char* name;
        const char* discipline;
        std::vector<Jumper> jumpers;
        int run, kind;
        const char* rank;
        const char* order;
    };
    // In a team sequence the last two digits of the bib come first and the team second: 101, 201,
    // 102, 202. Bib 150 is member 50 of team 1 and so starts last. With the discipline in lower
    // case the same bibs simply follow their numbers.
    const Case cases[] = {
        {"bibs, run 1", "HS", {{12}, {3}, {7}}, 1, 0, "Rang1", "3:1 7:2 12:3"},
        {"bibs, run 2", "HS", {{12}, {3}, {7}}, 2, 0, "Rang2", "3:1 7:2 12:3"},
        {"reverse on run 1 is the bib order", "HS", {{12}, {3}, {7}}, 1, 1, "Rang1", "3:1 7:2 12:3"},
        // No jump (an empty order is "ko"), then the disqualified, then the
        // lower scores, ties by the higher bib.
        {"reverse of run 1", "HS", run1, 2, 1, "Rang2", "5:1 3:2 4:3 2:4 12:5 7:6 1:7"},
        {"team sequence", "SEQ", {{202}, {101}, {201}, {102}}, 1, 0, "Rang1", "101:1 201:2 102:3 202:4"},
        {"team sequence, run 2, any kind",
         "SEQ",
         {{202}, {101}, {201}, {102}, {150}},
         2,
         1,
         "Rang2",
         "101:1 201:2 102:3 202:4 150:5"},
        {"sequence is compared with case",
         "seq",
         {{202}, {101}, {201}, {102}},
         1,
         0,
         "Rang1",
         "101:1 102:2 201:3 202:4"},
        // Mass start: the slowest skier first, always into Rang1.
        {"mass start",
         "HS",
         {{1, -1, kNull, 1500000}, {2, -1, kNull, 1583400}, {3, -1, kNull, 1520000}},
         2,
         2,
         "Rang1",
         "2:1 3:2 1:3"},
    };
    for (const Case& c : cases)
    {
        Discipline(c.discipline);
        auto t = Jumpers(c.jumpers);
        // Taken before the call, to notice working columns left behind in the caller's table.
        const int columns = t->GetNbColumns();
        base->SetRangDepartSaut(t.get(), c.run, c.kind, 0);
        EXPECT_EQ(Order(*t, c.rank), c.order) << c.name;
        // The name is compared as a string, since two char pointers would compare by address. The
        // rank column not asked for must stay empty in each row.
        const char* other = std::string(c.rank) == "Rang1" ? "Rang2" : "Rang1";
        for (int r = 0; r < t->GetNbRows(); ++r)
            EXPECT_TRUE(t->IsCellNullByName(other, r)) << c.name;
        // Only the mass start is exempt from the unchanged number of columns. The two "@" columns
        // must be absent afterwards in all cases.
        if (c.kind != 2)
        {
            EXPECT_EQ(t->GetNbColumns(), columns) << c.name;
        }
        EXPECT_LT(t->GetIndexColumn("@EQUIPE"), 0) << c.name;
        EXPECT_LT(t->GetIndexColumn("@EQUIPIER"), 0) << c.name;
    }
}

// The limit selects on the marks of run 1 but leaves the ranks as they were given among all 45
// jumpers.
TEST_F(StartOrderTest, TheLimitKeepsTheBestOfRunOne)
{
    Discipline("HS");
    const int ok = sqlRankingStatus::Order(1);
    // 45 jumpers: bib b scored 100 + b, so the best 30 are bibs 16 to 45.
    std::vector<Jumper> jumpers;
    for (int bib = 1; bib <= 45; ++bib)
        jumpers.push_back({bib, 100.0 + bib, ok});
    // A limit of 0 or below, or one not smaller than the field, keeps everybody. With 1 only bib
    // 45 is left, which makes the first and the last row the same.
    const std::tuple<int, int> cases[] = {{30, 30}, {0, 45}, {-1, 45}, {45, 45}, {60, 45}, {1, 1}};
    for (const auto& [limit, kept] : cases)
    {
        auto t = Jumpers(jumpers);
        base->SetRangDepartSaut(t.get(), 2, 1, limit);
        // Stops the test here if the count is wrong, as the checks below read row kept - 1. For a
        // limit of 30 the first row is bib 46 - 30 = 16, and its rank is 16 too, not 1.
        ASSERT_EQ(t->GetNbRows(), kept) << limit;
        // The weakest of those kept starts first; ranks keep their places.
        EXPECT_EQ(t->GetCellIntByName("Dossard", 0), 46 - kept) << limit;
        EXPECT_EQ(t->GetCellIntByName("Rang2", 0), 46 - kept) << limit;
        EXPECT_EQ(t->GetCellIntByName("Dossard", kept - 1), 45) << limit;
        EXPECT_EQ(t->GetCellIntByName("Rang2", kept - 1), 45) << limit;
    }
    // An empty table, a null one.
    auto empty = Jumpers({});
    base->SetRangDepartSaut(empty.get(), 1, 0, 30);
    EXPECT_EQ(empty->GetNbRows(), 0);
    // Counting starts after the call with the empty table, so the single assertion expected
    // belongs to the null one.
    AssertCounter asserts;
    base->SetRangDepartSaut(nullptr, 1, 0, 30);
    EXPECT_EQ(asserts.Count(), 1);
}
} // namespace sautTest

namespace sautTest
{
// 300 jumpers in 75 teams of four, two rounds each: one statement, whatever
// the count.
TEST(SautEquipeReads, ThreeHundredJumpersAreReadOnce)
{
    // This test has no fixture and prepares for itself what myBase needs. The data folder is
    // static and is cleared again on the last line.
    sqlRankingStatus::Load();
    myBase::SetDataFolder(Resources());
    TempFolder folder;
    const wxString path = folder.path + "/base.db";
    ASSERT_TRUE(NewDatabaseFile(path));
    // The engine is declared after the folder, so it is destroyed first, before the folder that
    // holds its file.
    auto engine = std::make_unique<CountingSQLite>("Base SQLite-" + path, false);
    ASSERT_TRUE(engine->Connect(wxString(), path, wxString(), wxString(), 0, wxString()));
    // One transaction holds the 900 inserts. Otherwise SQLite would commit each of them
    // separately, which is much slower.
    ASSERT_TRUE(engine->Query("Begin"));
    for (int i = 0; i < 300; ++i)
    {
        // Four jumpers in a row share a team: i = 0 to 3 gives bibs 101 to 104, i = 4 gives 201
        // and i = 299 gives 7504, the last member of team 75.
        const int bib = (i / 4 + 1) * 100 + i % 4 + 1;
        ASSERT_TRUE(engine->Query(wxString::Format(
            "Insert Into Resultat (Code_evenement, Code_coureur, Dossard) Values (1, 'J%d', %d)", i, bib)));
        for (int round = 1; round <= 2; ++round)
            ASSERT_TRUE(engine->Query(wxString::Format("Insert Into Resultat_Saut (Code_evenement, Code_manche, "
                                                       "Code_coureur, Note) Values (1, %d, 'J%d', %d)",
                                                       round, i, 100 + i % 50)));
    }
    ASSERT_TRUE(engine->Query("Commit"));
    {
        // The base uses the engine and is therefore confined to a block that ends before it. The
        // counter is reset after the constructor, so only the statements of the ranking are
        // counted.
        myBase base(engine.get());
        engine->statements = 0;
        std::unique_ptr<sqlTable> t(base.CreateTableRankingSautEquipe(1));
        EXPECT_EQ(engine->statements, 1);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->GetNbRows(), 75);
        // The marks repeat every 100 jumpers, that is every 25 teams, so teams 1, 26 and 51 are
        // tied. Their ranks still run on without gaps or repeats.
        for (int r = 0; r < t->GetNbRows(); ++r)
            EXPECT_EQ(t->GetCellIntByName("Clt", r), r + 1);
    }
    myBase::SetDataFolder(wxString());
}
} // namespace sautTest
