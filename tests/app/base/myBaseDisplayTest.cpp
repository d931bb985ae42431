// The helpers around a ranking: ski-jumping labels, the next season, the
// rounds of a duel progression read from its Lua table, a base loaded with
// one event, and the codex of a ski-school race run.
#include <memory>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "myBase.h"
#include "myBaseTestSupport.h"
#include "sqlTable.h"

TEST(RankingDisplay, SkiJumpingColumnsGetTheirLabels)
{
    // The table has just some of the columns that two jumps can have, which shows that labelling
    // goes on past the missing ones.
    sqlTable t("ranking");
    for (const char* column : {"Clt1", "Clt2", "Cltc1", "NoteA1", "NoteLongueur2", "Note_ordre2", "Code_coureur1",
                               "Clt", "Cltc", "Club"})
        t.AddColumnLong(column);
    t.AddColumnDouble("Pts");
    // The style starts at 3 so that the 2 expected at the end can only come from the labelling.
    t.SetColumnStyleByName("Code_coureur1", 3);
    AssertCounter asserts;
    myBase::SetColumnLabelsSaut(&t, 2);
    // Every column of two jumps that the table lacks is reported.
    EXPECT_GT(asserts.Count(), 0);
    EXPECT_EQ(t.GetColumnLabelByName("Clt1"), "Clt.1");
    EXPECT_EQ(t.GetColumnLabelByName("Clt2"), "Clt.2");
    EXPECT_EQ(t.GetColumnLabelByName("Cltc1"), "CtCat.1");
    EXPECT_EQ(t.GetColumnLabelByName("NoteA1"), "A");
    // Some columns get more than a label: the judge's note is shown with one decimal, and the club
    // column gets a width of 18.
    EXPECT_EQ(t.GetColumnFormatByName("NoteA1"), "%-.1f");
    EXPECT_EQ(t.GetColumnLabelByName("NoteLongueur2"), "P.Lg2");
    EXPECT_EQ(t.GetColumnLabelByName("Note_ordre2"), "Etat2");
    EXPECT_EQ(t.GetColumnLabelByName("Clt"), "Clt.Tot");
    EXPECT_EQ(t.GetColumnLabelByName("Cltc"), "CtCat.Tot");
    EXPECT_EQ(t.GetColumnLabelByName("Pts"), "Note");
    EXPECT_EQ(t.GetColumnWidthByName("Club"), 18);
    EXPECT_EQ(t.GetColumnStyleByName("Code_coureur1"), 2);
}

TEST(RankingDisplay, TheNextSeason)
{
    // A base without an engine is enough here, as the next season is worked out from the active
    // one: the text 2022 becomes 2023.
    myBase base(nullptr);
    base.SetActiveSaison("2022");
    EXPECT_EQ(base.GetNextSaison(), "2023");
}

TEST(RankingDisplay, TheRoundsOfADuelProgression)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    // A progression is nested by round, then duel, then place. In the plain table, round 1 has two
    // duels, the first with '1-16' and '8-9' and the second with '4-13', and round 2 has a single
    // duel with 'W1' and the number 3.
    ASSERT_EQ(luaL_dostring(L, "plain = { progression = { { {'1-16', '8-9'}, {'4-13'} }, { {'W1', 3} } }, "
                               "label = { 'Huitiemes', 'Quarts' } } "
                               "named = { progression = plain.progression, label = plain.label, "
                               "GetLabelTour = function(self, round) return round == 2 and 'Finale' or round * 10 end } "
                               "failing = { progression = {}, label = { 'Un' }, "
                               "GetLabelTour = function() error('no label') end }"),
              LUA_OK);
    lua_getglobal(L, "plain");
    lua_getglobal(L, "named");
    lua_getglobal(L, "failing");
    // The three tables were pushed in this order onto an empty stack, so these are their absolute
    // indices. They stay valid only while the calls below leave the stack as they found it.
    const int plain = 1, named = 2, failing = 3;
    EXPECT_EQ(myBase::GetNbTour(L, plain), 2);
    EXPECT_EQ(myBase::GetNbDuelTour(L, plain, 1), 2);
    EXPECT_EQ(myBase::GetNbProgression(L, plain, 1, 1), 2);
    EXPECT_EQ(myBase::GetProgression(L, plain, 1, 1, 2), "8-9");
    // The entry is a Lua number, not a string, and comes back as text.
    EXPECT_EQ(myBase::GetProgression(L, plain, 2, 1, 2), "3");
    EXPECT_EQ(myBase::GetLabelTourProgression(L, plain, 2), "Quarts");
    // The list has two labels, so round 3 falls back on the word Tour and its number.
    EXPECT_EQ(myBase::GetLabelTourProgression(L, plain, 3), "Tour 3");
    // A table's own GetLabelTour goes before its list of labels: round 2 is Finale and not Quarts.
    // A number it returns is turned into text, 1 x 10 giving "10".
    EXPECT_EQ(myBase::GetLabelTourProgression(L, named, 2), "Finale");
    EXPECT_EQ(myBase::GetLabelTourProgression(L, named, 1), "10");
    // An error raised inside GetLabelTour does not escape. The label is then taken from the list,
    // or is the numbered one when the list has none for that round.
    EXPECT_EQ(myBase::GetLabelTourProgression(L, failing, 1), "Un");
    EXPECT_EQ(myBase::GetLabelTourProgression(L, failing, 2), "Tour 2");
    {
        // A round, a place, a stack index and a Lua state that do not exist give 0 or an empty
        // text, with four assertions in all.
        AssertCounter asserts;
        EXPECT_EQ(myBase::GetNbDuelTour(L, plain, 3), 0);
        EXPECT_EQ(myBase::GetProgression(L, plain, 1, 2, 2), "");
        EXPECT_EQ(myBase::GetNbTour(L, 4), 0);
        EXPECT_EQ(myBase::GetNbTour(nullptr, 1), 0);
        EXPECT_EQ(asserts.Count(), 4);
    }
    // Still three values: none of the calls, including those that met a Lua error or a missing
    // entry, left anything on the stack.
    EXPECT_EQ(lua_gettop(L), 3);
    lua_close(L);
}

namespace
{
class CodexTest : public CompetitionTest
{
protected:
    // Event 7, one race on 3 February 2024 with its grid and start time.
    void StoreRace(const char* grid, const char* start)
    {
        // Old events and races are deleted first, so a test can store a second race under the same
        // code 7. The results are not deleted and carry over to it.
        ASSERT_TRUE(db->Run({"Delete From Epreuve", "Delete From Evenement",
                             "Insert Into Evenement (Code, Nom, Code_activite) Values (7, 'Test', 'ALP')",
                             wxString::Format("Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, "
                                              "Code_entite, Code_discipline, Code_grille_categorie, Date_epreuve, "
                                              "Tir, Distance) Values (7, 1, 'ALP', 'QRX', 'GS', '%s', '2024-02-03', "
                                              "'%s', 'ECOLE')",
                                              grid, start)}));
    }
    void StoreTimes(std::initializer_list<std::pair<const char*, int>> times)
    {
        // Each time takes two rows, the competitor in the event and the time in run 1, both under
        // the same code.
        for (const auto& [code, time] : times)
            ASSERT_TRUE(db->Run({wxString::Format("Insert Into Resultat (Code_evenement, Code_coureur) Values (7, '%s')",
                                                  code),
                                 wxString::Format("Insert Into Resultat_Manche (Code_evenement, Code_manche, "
                                                  "Code_coureur, Tps_chrono) Values (7, 1, '%s', %d)",
                                                  code, time)}));
    }
};
} // namespace

TEST_P(CodexTest, ARunOfTheNetworkIsNamedByItsRaceForerunnerAndBestTime)
{
    StoreRace("ECOLE", "10h30");
    StoreTimes({{"QRX001", 50000}, {"KVB002", 48000}, {"XYZ003", 40000}, {"QRX004", -1}});
    ASSERT_TRUE(db->Run({"Insert Into Epreuve_Alpine_Manche_Ouvreur (Code_evenement, Code_epreuve, Code_manche, "
                         "Code, Matric, Handicap, Tps) Values (7, 1, 1, 1, 'M123', 5, 60000), "
                         "(7, 1, 1, 2, 'M456', 0, 70000)"}));
    // The start 10h30 is joined to the date as 1030. The forerunner is M123 with its raw time of
    // 60000, handicap not applied. The best time is 48000: the 40000 of XYZ003 is not taken, and
    // the -1 of QRX004 is no time.
    EXPECT_EQ(base->GetCodexResultatQRX(7, 1), "GS:S:202402031030:M123:60000:48000:") << SinkLines(sink);

    // Without a start time of 5 characters, only the date; without a
    // forerunner, no forerunner field.
    StoreRace("ECOLE", "10h");
    ASSERT_TRUE(db->Run({"Delete From Epreuve_Alpine_Manche_Ouvreur"}));
    EXPECT_EQ(base->GetCodexResultatQRX(7, 1), "GS:S:20240203:48000:");
}

TEST_P(CodexTest, AnInstructorsRunNamesItsBestInstructor)
{
    StoreRace("CHA/ALP", "09h05");
    StoreTimes({{"MON002", 47000}, {"MON001", 47000}, {"KVB003", 50000}, {"QRX004", 30000}});
    // The grid CHA/ALP gives M where ECOLE gave S, and the times of KVB003 and QRX004 do not
    // count, not even the faster 30000. Two instructors share 47000, and MON001 is named although
    // it was stored second.
    EXPECT_EQ(base->GetCodexResultatQRX(7, 1), "GS:M:202402030905:47000:MON001:") << SinkLines(sink);
}

TEST_P(CodexTest, AnEventIsLoadedIntoACopyToMoveIt)
{
    StoreRace("ECOLE", "10h30");
    StoreTimes({{"QRX001", 50000}});
    // The caller owns the copy, which shares the engine of the base and so must not outlive it.
    // The event is loaded into the copy alone: the base's own result table stays empty.
    std::unique_ptr<myBase> clone(myBase::CloneEvenement(*base, 7));
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->GetEngine(), base->GetEngine());
    EXPECT_EQ(clone->GetTable("Evenement")->GetNbRows(), 1);
    EXPECT_EQ(clone->GetTable("Resultat")->GetNbRows(), 1);
    EXPECT_EQ(base->GetTable("Resultat")->GetNbRows(), 0);
}

RT_ON_EVERY_ENGINE(CodexTest);
