// Starting the timing of a competition without window: the window chosen
// for each activity, entity and discipline with its arguments, and the
// checks before it opens (bibs missing, then duplicated, then unfixed race
// tickets of the federations) with their boxes, on a SQLite competition
// database; the database changes of the ski-school duel and star tests.
#include <gtest/gtest.h>

#include "myBase.h"
#include "myBaseTestSupport.h"
#include "myTimingLaunch.h"
#include "sqlEngine.h"
#include "sqlTable.h"

namespace
{
using myTimingLaunch::Choice;
using myTimingLaunch::Row;
using myTimingLaunch::Window;

// Builds the selected row by hand, so Choose can be tested without a list table or database. The
// run count defaults to 1 because few cases depend on it.
Row MakeRow(int code, int race, const char* activity, const char* entity, const char* discipline, int runs = 1)
{
    Row row;
    row.code = code;
    row.race = race;
    row.activity = activity;
    row.entity = entity;
    row.discipline = discipline;
    row.runs = runs;
    return row;
}

// Shared steps of the database tests: Event fills the tables, Launch makes the choice from a row
// built in memory, and Prepare then checks that choice against the tables. Event always inserts
// code 7 and deletes nothing, so a test that calls it again must empty the three tables first.
class TimingLaunchBaseTest : public SQLiteCompetitionTest
{
protected:
    // The -1 passed along cannot be mistaken for a real count or number of runs.
    int Count(const wxString& sql) const { return db->engine->SelectInt(sql, -1); }
    // Event 7 of the entity with one race of the discipline and the
    // competitors (code, bib; a bib below -1 is null).
    void Event(const char* activity, const char* entity, const char* discipline, int runs,
               std::initializer_list<std::pair<const char*, int>> competitors)
    {
        // A fatal assertion needs a function returning void, and it leaves only this helper: the
        // calling test goes on after a failed insert. The distance is always '1200', which gives
        // the ski-school duel test a value to see emptied.
        ASSERT_TRUE(db->Run({wxString::Format("Insert Into Evenement (Code, Nom, Code_activite, Code_entite) Values "
                                              "(7, 'Course', '%s', '%s')",
                                              activity, entity),
                             wxString::Format("Insert Into Epreuve (Code_evenement, Code_epreuve, Code_discipline, "
                                              "Nombre_de_manche, Distance) Values (7, 1, '%s', %d, '1200')",
                                              discipline, runs)}));
        // A bib of -2 is written as Null, while 0 and -1 are stored as numbers. This lets a test
        // tell a missing bib from a zero one.
        for (const auto& [code, bib] : competitors)
            ASSERT_TRUE(db->Run(
                {wxString::Format("Insert Into Resultat (Code_evenement, Code_coureur, Dossard) Values (7, '%s', %s)",
                                  code, bib < -1 ? wxString("Null") : wxString::Format("%d", bib))}));
    }
    Choice Launch(const char* activity, const char* entity, const char* discipline)
    {
        // The row says one run whatever Event stored. A different number in choice.runs after
        // Prepare therefore comes from the database and not from this row.
        return myTimingLaunch::Choose({MakeRow(7, 1, activity, entity, discipline)});
    }
};
} // namespace

// Choose works from the rows alone here, with no database open. Each case gives one combination of
// activity, entity and discipline, and the loop checks the flags that Prepare will later act on.
TEST(myTimingLaunch, TheWindowFollowsActivityEntityAndDiscipline)
{
    struct Case
    {
        const char *activity, *entity, *discipline;
        int runs;
        Window window;
        const char* title;
        bool askJumpRun, tickets, clearDistance;
    };
    // The cases come in near pairs that isolate one condition. SX opens the duel for SB but
    // ordinary timing for QRX, and NSXP does the reverse between QRX and ALP. SAUT asks for the
    // jump run with two runs and not with one, while CN with S asks even with one. The ticket
    // check is on for the KVB and FIS entities and off for QRX and ZDPL.
    const Case cases[] = {
        {"SAUT", "KVB", "T", 1, Window::Jumping, "Saut à Ski : Notations", false, true, false},
        {"SAUT", "FIS", "T", 2, Window::Jumping, "Saut à Ski : Notations", true, true, false},
        {"CN", "KVB", "S", 1, Window::Jumping, "Saut à Ski : Notations", true, true, false},
        {"CN", "KVB", "F", 1, Window::Timing, "Chronométrage", false, true, false},
        {"ALP", "KVB", "P", 1, Window::Parallel, "Gestion Parallèle", false, true, false},
        {"ALP", "KVB", "KOSYSTEM", 1, Window::Parallel, "Gestion Parallèle", false, true, false},
        {"FOND", "FIS", "TE", 1, Window::Parallel, "Gestion Parallèle", false, true, false},
        {"ALP", "KVB", "KO", 1, Window::Duel, "Gestion Duel", false, true, false},
        {"SB", "FIS", "SX", 1, Window::Duel, "Gestion Duel", false, true, false},
        {"QRX", "QRX", "SX", 1, Window::Timing, "Chronométrage", false, false, false},
        {"QRX", "QRX", "NSXP", 1, Window::Duel, "Gestion Duel", false, false, true},
        {"ALP", "KVB", "NSXP", 1, Window::Timing, "Chronométrage", false, true, false},
        {"SB", "FIS", "HP", 1, Window::Judged, "Gestion Freestyle", false, true, false},
        {"FS", "KVB", "SLS", 1, Window::Judged, "Gestion Freestyle", false, true, false},
        {"ALP", "ZDPL", "GS", 2, Window::Timing, "Chronométrage", false, false, false},
        // Comparisons are exact.
        {"saut", "kvb", "s", 1, Window::Timing, "Chronométrage", false, false, false},
    };
    for (const Case& c : cases)
    {
        // Names the combination in each failure message, since all the cases share the same
        // assertions.
        SCOPED_TRACE(std::string(c.activity) + "/" + c.entity + "/" + c.discipline);
        const Choice choice = myTimingLaunch::Choose({MakeRow(7, 3, c.activity, c.entity, c.discipline, c.runs)});
        EXPECT_EQ(choice.window, c.window);
        EXPECT_EQ(choice.title, wxString::FromUTF8(c.title));
        EXPECT_EQ(choice.code, 7);
        // Expected for every case in this table, whatever the window. The challenge-combined
        // activity, tested further down, is an exception.
        EXPECT_TRUE(choice.checkBibs);
        EXPECT_EQ(choice.checkTickets, c.tickets);
        EXPECT_EQ(choice.askJumpRun, c.askJumpRun);
        EXPECT_EQ(choice.clearDistance, c.clearDistance);
        // Run, order and limit start from the same values for every window: run 1, order 0 and
        // limit 999.
        EXPECT_EQ(choice.run, 1);
        EXPECT_EQ(choice.order, 0);
        EXPECT_EQ(choice.limit, 999);
    }
}

// The races list has one pair of event code and race code per selected row, in selection order.
// Only some windows fill it.
TEST(myTimingLaunch, DisciplineWindowsGetOneTableRowPerSelectedRow)
{
    // Two races of one event in a parallel launch: every race of the event.
    Choice choice = myTimingLaunch::Choose({MakeRow(12, 1, "ALP", "KVB", "P"), MakeRow(12, 2, "ALP", "KVB", "P")});
    EXPECT_EQ(choice.maker, myTimingLaunch::kMakerParallel);
    // Race -1 stands for the whole event. Two selected races of event 12 give the same pair twice,
    // because rows are not merged.
    EXPECT_EQ(choice.races, (std::vector<std::pair<int, int>>{{12, -1}, {12, -1}}));
    // A duel keeps each row's race.
    choice = myTimingLaunch::Choose({MakeRow(12, 1, "ALP", "KVB", "KO"), MakeRow(13, 2, "ALP", "KVB", "P")});
    EXPECT_EQ(choice.maker, myTimingLaunch::kMakerDuel);
    EXPECT_EQ(choice.races, (std::vector<std::pair<int, int>>{{12, 1}, {13, 2}}));
    // The ordinary timing window and the jumping one take no table.
    EXPECT_TRUE(myTimingLaunch::Choose({MakeRow(12, 1, "ALP", "KVB", "GS")}).races.empty());
    // A challenge-combined competition opens its selection, no bib check.
    choice = myTimingLaunch::Choose({MakeRow(20, 1, "CHA-CMB", "KVB", "GS")});
    EXPECT_EQ(choice.window, Window::Selection);
    EXPECT_FALSE(choice.checkBibs);
    EXPECT_FALSE(choice.checkTickets);
    // Nothing selected: nothing.
    EXPECT_EQ(myTimingLaunch::Choose({}).window, Window::None);
}

TEST(myTimingLaunch, ARowOfTheListTable)
{
    // ReadRow finds its columns by their qualified names, table and column, so the list built here
    // must use exactly these names.
    sqlTable list("Competition");
    for (const char* column : {"Evenement.Code", "Epreuve.Code_epreuve", "Epreuve.Nombre_de_manche"})
        list.AddColumnLong(column);
    for (const char* column : {"Evenement.Code_activite", "Evenement.Code_entite", "Epreuve.Code_discipline"})
        list.AddColumnChar(column);
    list.AddRow();
    // The codes are set as text in integer columns and are read back as the numbers 42 and 2.
    // Nombre_de_manche is left unset on purpose.
    list.SetCellByName("Evenement.Code", 0, "42");
    list.SetCellByName("Epreuve.Code_epreuve", 0, "2");
    list.SetCellByName("Evenement.Code_activite", 0, "SAUT");
    list.SetCellByName("Evenement.Code_entite", 0, "FIS");
    list.SetCellByName("Epreuve.Code_discipline", 0, "T");
    const Row row = myTimingLaunch::ReadRow(list, 0);
    EXPECT_EQ(row.code, 42);
    EXPECT_EQ(row.race, 2);
    EXPECT_EQ(row.activity, "SAUT");
    EXPECT_EQ(row.entity, "FIS");
    EXPECT_EQ(row.discipline, "T");
    EXPECT_EQ(row.runs, 1); // null: one run
    // The table has one row, index 0, so index 1 is past the end and gives code -1 instead of
    // failing.
    EXPECT_EQ(myTimingLaunch::ReadRow(list, 1).code, -1);
}

TEST_F(TimingLaunchBaseTest, CompetitorsWithoutBibRefuseFirst)
{
    // The data would fail every check: A and B have no bib (null and 0), C and D share bib 3, and
    // TMP00001 is an unfixed ticket. A single box shows that the first failing check stops the
    // others.
    Event("ALP", "KVB", "GS", 2, {{"A", -2}, {"B", 0}, {"C", 3}, {"D", 3}, {"TMP00001", 4}});
    Choice choice = Launch("ALP", "KVB", "GS");
    EXPECT_FALSE(myTimingLaunch::Prepare(*base, choice, &sink));
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_EQ(prompt.entries[0].text, wxString::FromUTF8("Compétition n°7 : Il y a 2 Coureur(s) sans Dossard !"));
    EXPECT_EQ(prompt.entries[0].caption, "Erreur");
    EXPECT_TRUE(prompt.entries[0].style & wxICON_ERROR);
    // The duplicate lines go to the sink, so an empty sink shows that the duplicate check did not
    // run.
    EXPECT_TRUE(sink.lines.empty());
}

TEST_F(TimingLaunchBaseTest, DuplicatedBibsAreListedThenRefuse)
{
    // Bib 3 is used twice and bib 5 three times. The box counts the duplicated bibs, 2, and not
    // the 5 competitors who wear them. The ticket TMP00001 adds no second box, since the launch is
    // already refused.
    Event("ALP", "KVB", "GS", 2, {{"A", 3}, {"B", 3}, {"C", 5}, {"D", 5}, {"E", 5}, {"TMP00001", 6}});
    Choice choice = Launch("ALP", "KVB", "GS");
    EXPECT_FALSE(myTimingLaunch::Prepare(*base, choice, &sink));
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_EQ(prompt.entries[0].text, wxString::FromUTF8("Compétition n°7 : Il y a 2 Dossard(s) en doublon !"));
    // One line per duplicated bib, in ascending order of bib, each with its number of uses.
    ASSERT_EQ(sink.lines.size(), 2u);
    EXPECT_EQ(sink.lines[0].first, "Dossard 3 en doublon 2 fois ...");
    EXPECT_EQ(sink.lines[1].first, "Dossard 5 en doublon 3 fois ...");
}

TEST_F(TimingLaunchBaseTest, UnfixedTicketsRefuseOnlyTheFederationsRaces)
{
    for (const char* entity : {"KVB", "FIS", "ZDPL"})
    {
        SCOPED_TRACE(entity);
        // Every pass inserts event 7 again, so the rows of the previous entity must go first or
        // they would be counted with the new ones.
        ASSERT_TRUE(db->Run({"Delete From Evenement", "Delete From Epreuve", "Delete From Resultat"}));
        // The boxes pile up across passes, and the size check below expects only those of the
        // current entity.
        prompt.entries.clear();
        // The three bibs are present and distinct, so the launch passes both bib checks and
        // reaches the ticket check with two tickets.
        Event("ALP", entity, "GS", 2, {{"A", 1}, {"TMP00001", 2}, {"TMP00002", 3}});
        Choice choice = Launch("ALP", entity, "GS");
        const bool federation = wxString(entity) != "ZDPL";
        EXPECT_EQ(myTimingLaunch::Prepare(*base, choice, &sink), !federation);
        if (federation)
        {
            ASSERT_EQ(prompt.entries.size(), 1u);
            EXPECT_EQ(prompt.entries[0].text, wxString::FromUTF8("Présence de 2 Ticket(s) Courses Non Fixés, (Code "
                                                                 "TMPxxxxx), Chronométrage refusé !"));
        }
        else
        {
            EXPECT_TRUE(prompt.entries.empty());
            // Launch built its row with one run, so the 2 shows that Prepare takes the number of
            // runs from Epreuve.
            EXPECT_EQ(choice.runs, 2);
        }
    }
}

// Prepare must change both the choice and the stored race, otherwise the window and the database
// would disagree on the number of runs.
TEST_F(TimingLaunchBaseTest, AStarTestOfOneRunBecomesATwoRunRace)
{
    for (const char* discipline : {"VKOR", "VKARGENT", "VKBRONZE"})
    {
        SCOPED_TRACE(discipline);
        ASSERT_TRUE(db->Run({"Delete From Evenement", "Delete From Epreuve", "Delete From Resultat"}));
        Event("QRX", "QRX", discipline, 1, {{"A", 1}});
        Choice choice = Launch("QRX", "QRX", discipline);
        ASSERT_TRUE(myTimingLaunch::Prepare(*base, choice, &sink));
        // VKOR and VKARGENT go from one run to two, while VKBRONZE keeps its single run.
        const int expected = wxString(discipline) == "VKBRONZE" ? 1 : 2;
        EXPECT_EQ(choice.runs, expected);
        EXPECT_EQ(Count("Select Nombre_de_manche From Epreuve Where Code_evenement = 7"), expected);
    }
    // A star test of another entity keeps its run.
    ASSERT_TRUE(db->Run({"Delete From Evenement", "Delete From Epreuve", "Delete From Resultat"}));
    // Only the entity differs from the first pass above, so the change depends on the entity as
    // well as the discipline. KVB also turns on the ticket check, which passes because competitor
    // A is not a ticket.
    Event("QRX", "KVB", "VKOR", 1, {{"A", 1}});
    Choice choice = Launch("QRX", "KVB", "VKOR");
    ASSERT_TRUE(myTimingLaunch::Prepare(*base, choice, &sink));
    EXPECT_EQ(choice.runs, 1);
}

TEST_F(TimingLaunchBaseTest, TheSchoolDuelEmptiesTheRaceDistance)
{
    Event("QRX", "QRX", "NSXP", 1, {{"A", 1}});
    Choice choice = Launch("QRX", "QRX", "NSXP");
    ASSERT_TRUE(myTimingLaunch::Prepare(*base, choice, &sink));
    // Coalesce lets the emptied distance be either null or an empty string. The count of 1 also
    // shows that the race row itself is still there.
    EXPECT_EQ(Count("Select Count(*) From Epreuve Where Code_evenement = 7 And Coalesce(Distance, '') = ''"), 1);
    // Another duel keeps it.
    ASSERT_TRUE(db->Run({"Update Epreuve Set Code_discipline = 'KO'"}));
    // The first Prepare emptied the distance, so it has to be put back before checking that the KO
    // duel leaves it alone.
    ASSERT_TRUE(db->Run({"Update Epreuve Set Distance = '1200'"}));
    // The activity comes from this row, while Evenement still holds QRX from the first insert.
    choice = Launch("ALP", "QRX", "KO");
    ASSERT_TRUE(myTimingLaunch::Prepare(*base, choice, &sink));
    EXPECT_EQ(db->engine->SelectString("Select Distance From Epreuve Where Code_evenement = 7", "-"), "1200");
}
