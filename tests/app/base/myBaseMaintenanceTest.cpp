// Work on whole events, on SQLite and on the test MariaDB: deleting an event
// from every per-event table of the schema in one transaction, purging the
// calendar's events, deleting competitors by exact code, duplicating an
// event with its races (all or some, renumbered), results and season,
// copying a table, and moving an event to another database.
#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

#include "myBase.h"
#include "myBaseTestSupport.h"
#include "sqlRecord.h"

namespace
{
using Texts = std::vector<wxString>;

// Fixture for the tests that run once per engine. The checks query the database through the
// engine, not the tables the base holds in memory, so they prove what was really stored or
// deleted.
class MaintenanceTest : public CompetitionTest
{
protected:
    // Expectations write each row as its columns joined by slashes. An empty column leaves nothing
    // between them, so "1/A///" is a row whose last three columns are empty.
    std::vector<wxString> Rows(const wxString& sql) const { return StoredRows(*db->engine, sql); }
    // A count cannot be negative, so the -1 passed as the default cannot be mistaken for an empty
    // table.
    int Count(const wxString& sql) const { return db->engine->SelectInt(sql, -1); }
    // The number of rows of every table of the database.
    std::map<wxString, int> AllCounts() const
    {
        // Keyed by table name, so two snapshots compare with one equality and a test can erase a
        // table it dropped before comparing.
        std::map<wxString, int> counts;
        for (int t = 0; t < base->GetNbTables(); ++t)
        {
            // The names come from the base's schema, not from the database, so a table dropped
            // during a test still gets an entry here.
            const wxString name = base->GetTableByIndex(t)->GetName();
            counts[name] = Count("Select Count(*) From " + name);
        }
        return counts;
    }
};
} // namespace

// ---------------------------------------------------------------- deleting

TEST_P(MaintenanceTest, DeleteEvenementLeavesNoRowOfTheCodeInAnyTable)
{
    myBase& b = *base;
    // Event 5 has two rows per table and event 6 has one, so a deletion that reaches the wrong
    // event shows up in the counts.
    ASSERT_TRUE(StoreEvent(*db->engine, b, 5, 2));
    ASSERT_TRUE(StoreEvent(*db->engine, b, 6, 1));
    // The tables the older cascade forgot are per-event tables too.
    for (const char* table : {"Resultat_Duel", "lnt_duel", "Resultat_Journal", "Resultat_Log", "Epreuve_Medaille",
                              "Gestion_Epreuve", "Resultat_Passage", "Resultat_Time"})
        EXPECT_EQ(EventCounts(*db->engine, b, 5).at(table), 2) << table;

    EXPECT_TRUE(b.DeleteEvenement(5)) << SinkLines(sink);
    // CountsOtherThan gives the tables whose count differs from the expected one. Comparing with
    // an empty list checks the whole schema at once and names the offending tables on failure.
    EXPECT_EQ(CountsOtherThan(EventCounts(*db->engine, b, 5), 0), std::vector<std::string>{});
    EXPECT_EQ(CountsOtherThan(EventCounts(*db->engine, b, 6), 1), std::vector<std::string>{});
    // A code that does not exist deletes nothing, successfully.
    EXPECT_TRUE(b.DeleteEvenement(77));
    EXPECT_EQ(CountsOtherThan(EventCounts(*db->engine, b, 6), 1), std::vector<std::string>{});
}

// A statement that fails leaves the event whole and is reported, instead of
// a half-deleted event reported by its last statement.
TEST_P(MaintenanceTest, DeleteEvenementIsWholeOrNothing)
{
    myBase& b = *base;
    ASSERT_TRUE(StoreEvent(*db->engine, b, 5, 1));
    // The dropped table makes one statement of the cascade fail while the statements for the other
    // tables could still succeed.
    ASSERT_TRUE(db->Run({"Drop Table Resultat_Log"}));
    EXPECT_FALSE(b.DeleteEvenement(5));
    // The dropped table has no meaningful count and is taken out. Each other table must still hold
    // its one row, including those whose deletion ran before the failure.
    std::map<wxString, int> counts = EventCounts(*db->engine, b, 5);
    counts.erase("Resultat_Log");
    EXPECT_EQ(CountsOtherThan(counts, 1), std::vector<std::string>{});
    EXPECT_FALSE(sink.lines.empty());
}

TEST_P(MaintenanceTest, PurgeDeletesTheNegativeCodes)
{
    myBase& b = *base;
    // Two negative codes show that the purge takes all of them and not just the first. The
    // positive code 3 must come through with its rows intact.
    for (const int event : {-1, -2, 3})
        ASSERT_TRUE(StoreEvent(*db->engine, b, event, 1));
    EXPECT_TRUE(b.PurgeEvenementNegatif()) << SinkLines(sink);
    EXPECT_EQ(CountsOtherThan(EventCounts(*db->engine, b, -1), 0), std::vector<std::string>{});
    EXPECT_EQ(CountsOtherThan(EventCounts(*db->engine, b, -2), 0), std::vector<std::string>{});
    EXPECT_EQ(CountsOtherThan(EventCounts(*db->engine, b, 3), 1), std::vector<std::string>{});
}

TEST_P(MaintenanceTest, EventOfATransferFileOrCodexIsDeleted)
{
    myBase& b = *base;
    ASSERT_TRUE(StoreEvent(*db->engine, b, 7, 1));
    ASSERT_TRUE(StoreEvent(*db->engine, b, 8, 1));
    // The stored name is F'7 followed by one backslash: the doubled quote is SQL escaping, the
    // doubled backslash C++ escaping. Event 7 is found through a race's transfer file (last
    // argument true), event 8 through the event's own codex (false).
    ASSERT_TRUE(db->Run({"Update Epreuve Set Fichier_transfert = 'F''7\\', Code_calendrier = 'CAL' "
                         "Where Code_evenement = 7",
                         "Update Evenement Set Codex = 'X8', Code_calendrier = 'CAL' Where Code = 8"}));
    // Nothing found: nothing deleted.
    EXPECT_FALSE(b.DeleteEvenementTransfert("F'7\\", "AUTRE", true));
    // The name without its backslash is only a prefix of the stored one, and a prefix must not
    // match.
    EXPECT_FALSE(b.DeleteEvenementTransfert("F'7", "CAL", true));
    // The codex must be compared as a plain value. Spliced into the statement as SQL, its Or
    // condition would hold for every event.
    EXPECT_FALSE(b.DeleteEvenementTransfert("X8' Or '1'='1", "CAL", false));
    EXPECT_EQ(Count("Select Count(*) From Evenement"), 2);

    EXPECT_TRUE(b.DeleteEvenementTransfert("F'7\\", "CAL", true));
    EXPECT_EQ(CountsOtherThan(EventCounts(*db->engine, b, 7), 0), std::vector<std::string>{});
    EXPECT_TRUE(b.DeleteEvenementTransfert("X8", "CAL", false));
    EXPECT_EQ(Count("Select Count(*) From Evenement"), 0);
}

// ---------------------------------------------------------------- competitors

TEST_P(MaintenanceTest, CompetitorsAreDeletedByExactCode)
{
    myBase& b = *base;
    // Both the deletion by competitor and the deletion of all results of an event have to cover
    // these ten tables.
    const Texts tables = {"Resultat",        "Resultat_Adresse",  "Resultat_Manche",   "Resultat_Inter",
                          "Resultat_Saut",   "Resultat_Qualif",   "Resultat_Notation", "Resultat_Duel",
                          "Resultat_Equipe", "Resultat_Parallele"};
    // Codes with a quote and a trailing backslash, a code that one of them
    // begins with, and the same codes in another event.
    const Texts codes = {"O'B", "AB\\", "AB", "C3"};
    // Every table ends up with four rows for each event, one per code, so event 5 serves as the
    // control for what is deleted from event 4.
    for (const int event : {4, 5})
        for (size_t i = 0; i < codes.size(); ++i)
            for (const wxString& table : tables)
            {
                sqlTable* shape = b.GetTable(table);
                ASSERT_NE(shape, nullptr) << table;
                sqlTable row(*shape, false, true, false, true);
                ASSERT_TRUE(StoreEventRow(*db->engine, row, event, static_cast<int>(i) + 1));
                // The stored row carries the code R1 to R4 and is renamed here: for i = 0, R1
                // becomes O'B. Quoting is needed because two of the codes contain a quote or a
                // backslash.
                ASSERT_TRUE(db->Run({"Update " + table + " Set Code_coureur = " + sqlChar::Quote(codes[i]) +
                                     wxString::Format(" Where Code_evenement = %d And Code_coureur = 'R%d'", event,
                                                      static_cast<int>(i) + 1)}));
            }
    // This official has the same code as a deleted competitor, so a deletion that went through
    // every table with a Code_coureur column would wrongly take this row.
    ASSERT_TRUE(db->Run({"Insert Into Evenement_Officiel (Code_evenement, Code_epreuve, Ordre, Code_coureur) "
                         "Values (4, 1, 1, 'O''B')"}));

    // The third code matches no competitor. Read as SQL it would close the list and add a
    // condition that is true for every row, so AB and C3 surviving proves that codes are compared
    // as values.
    EXPECT_TRUE(b.DeleteCoureursResultat({"O'B", "AB\\", "X') Or ('1'='1"}, 4)) << SinkLines(sink);
    for (const wxString& table : tables)
    {
        EXPECT_EQ(Rows("Select Code_coureur From " + table + " Where Code_evenement = 4 Order By Code_coureur"),
                  (Texts{"AB", "C3"}))
            << table;
        EXPECT_EQ(Count("Select Count(*) From " + table + " Where Code_evenement = 5"), 4) << table;
    }
    // An official is not a competitor's result.
    EXPECT_EQ(Count("Select Count(*) From Evenement_Officiel Where Code_evenement = 4"), 1);
    // An empty list counts as success. It cannot simply be turned into an empty In list, which
    // MariaDB rejects as a syntax error.
    EXPECT_TRUE(b.DeleteCoureursResultat({}, 4));

    // Without a list of codes, the remaining rows of event 4 (AB and C3) go as well, and event 5
    // keeps its four rows per table.
    EXPECT_TRUE(b.DeleteResultatEvenement(4)) << SinkLines(sink);
    for (const wxString& table : tables)
    {
        EXPECT_EQ(Count("Select Count(*) From " + table + " Where Code_evenement = 4"), 0) << table;
        EXPECT_EQ(Count("Select Count(*) From " + table + " Where Code_evenement = 5"), 4) << table;
    }
}

// 3,000 codes are more than one statement may bind on some engines; a
// table that refuses (a trigger) keeps every table's rows.
TEST_P(MaintenanceTest, ManyCompetitorsAtOnceAndAFailingTableKeepsEverything)
{
    myBase& b = *base;
    Texts codes;
    wxString values;
    // The codes and the inserted rows are built in the same loop, KVB0000 to KVB2999, so every
    // code passed to the deletion has exactly one row in Resultat.
    for (int i = 0; i < 3000; ++i)
    {
        codes.push_back(wxString::Format("KVB%04d", i));
        values += wxString::Format("%s(4, 'KVB%04d')", i ? ", " : "", i);
    }
    // The values are written as literals, so the insert itself binds no parameters. The single
    // duel row is essential: the trigger fires per deleted row and would refuse nothing on an
    // empty table.
    ASSERT_TRUE(db->Run({"Insert Into Resultat (Code_evenement, Code_coureur) Values " + values,
                         "Insert Into Resultat_Duel (Code_evenement, Code_epreuve, Code_tour, Code_duel, Code_couloir, "
                         "Code_manche, Code_coureur) Values (4, 1, 1, 1, 1, 1, 'KVB0001')"}));
    const bool sqlite = db->engine->GetKind() == sqlEngineSQLite;
    // SQLite and MariaDB abort from a trigger with different syntax. Either way the delete
    // statement on Resultat_Duel fails while the other tables accept theirs.
    ASSERT_TRUE(db->Run({sqlite ? wxString("Create Trigger refus_duel Before Delete On Resultat_Duel Begin "
                                           "Select Raise(Abort, 'refus'); End")
                                : wxString("Create Trigger refus_duel Before Delete On Resultat_Duel For Each Row "
                                           "Signal Sqlstate '45000' Set Message_text = 'refus'")}));
    EXPECT_FALSE(b.DeleteCoureursResultat(codes, 4));
    // All 3,000 rows must still be there, so whatever the call deleted before the refusal has to
    // be rolled back, including any batches already completed.
    EXPECT_EQ(Count("Select Count(*) From Resultat Where Code_evenement = 4"), 3000);
    EXPECT_EQ(Count("Select Count(*) From Resultat_Duel Where Code_evenement = 4"), 1);
    ASSERT_TRUE(db->Run({"Drop Trigger refus_duel"}));
    // The same call succeeds once the trigger is gone, which shows that the trigger caused the
    // refusal and that the failed attempt left the connection usable.
    EXPECT_TRUE(b.DeleteCoureursResultat(codes, 4)) << SinkLines(sink);
    EXPECT_EQ(Count("Select Count(*) From Resultat Where Code_evenement = 4"), 0);
    EXPECT_EQ(Count("Select Count(*) From Resultat_Duel Where Code_evenement = 4"), 0);
}

TEST_P(MaintenanceTest, RowsOfARunACompetitorOrAPassage)
{
    myBase& b = *base;
    // The rows differ in one key at a time (run, passage, competitor, event), so each deletion
    // below shows which of its arguments narrow the selection. The row of event 5 must outlast
    // them all.
    ASSERT_TRUE(db->Run({
        "Insert Into Resultat_Inter (Code_evenement, Code_manche, Code_inter, Code_coureur, Tps) Values "
        "(4, 1, 1, 'A', 1), (4, 1, 2, 'A', 2), (4, 2, 1, 'A', 3), (4, 2, 2, 'B', 4), (4, 2, 1, 'B', 5), "
        "(5, 2, 1, 'A', 6)",
        "Insert Into Resultat_Manche (Code_evenement, Code_manche, Code_coureur, Tps_chrono, Tps, Penalite) Values "
        "(4, 1, 'A', 10, 11, '1'), (4, 1, 'B', 20, 21, '2'), (4, 2, 'A', 30, 31, '3')",
        "Insert Into Resultat_Chrono (Code_evenement, Code_manche, Seq, Id, Heure) Values (4, 1, 1, 0, 100), "
        "(4, 1, 2, -1, 200), (4, 1, 3, 0, 300)",
    }));
    const wxString inter = "Select Code_manche, Code_inter, Code_coureur From Resultat_Inter Where Code_evenement = 4 "
                           "Order By Code_manche, Code_inter, Code_coureur";
    // A passage of -1 stands for every passage: both rows of B in run 2 go, passages 1 and 2,
    // while A's row in the same run stays.
    EXPECT_TRUE(b.DeleteResultatInter(4, 2, -1, "B"));
    EXPECT_EQ(Rows(inter), (Texts{"1/1/A", "1/2/A", "2/1/A"}));
    // An empty competitor code stands for every competitor, so the last row of run 2 goes and run
    // 1 is untouched.
    EXPECT_TRUE(b.DeleteResultatInter(4, 2, -1, ""));
    EXPECT_EQ(Rows(inter), (Texts{"1/1/A", "1/2/A"}));
    // No stored row has run 0 or passage 0, yet the event's rows all go: zero means "any" for both
    // arguments.
    EXPECT_TRUE(b.DeleteResultatInter(4, 0, 0, ""));
    EXPECT_TRUE(Rows(inter).empty());
    EXPECT_EQ(Count("Select Count(*) From Resultat_Inter"), 1);

    // Clearing differs from deleting: the rows of run 1 stay, with their times and penalty
    // emptied, and run 2 keeps its values.
    EXPECT_TRUE(b.ClearResultatManche(4, 1, ""));
    EXPECT_EQ(Rows("Select Code_manche, Code_coureur, Tps_chrono, Tps, Penalite From Resultat_Manche "
                   "Order By Code_manche, Code_coureur"),
              (Texts{"1/A///", "1/B///", "2/A/30/31/3"}));

    // A read-only station erases no timing row.
    b.SetNoWrite(true);
    // In this mode the three calls report success without touching a row, so their return value
    // does not tell a caller whether anything was erased.
    EXPECT_TRUE(b.DeleteResultatChronoId(4, 1, 0));
    EXPECT_TRUE(b.ClearResultatManche(4, 2, ""));
    EXPECT_TRUE(b.DeleteResultatManche(4, 2, ""));
    EXPECT_EQ(Count("Select Count(*) From Resultat_Chrono"), 3);
    EXPECT_EQ(Count("Select Count(*) From Resultat_Manche Where Tps = 31"), 1);
    b.SetNoWrite(false);
    // The Id selects the rows, not the sequence number: sequences 1 and 3 both have Id 0 and go
    // together, leaving sequence 2 with Id -1.
    EXPECT_TRUE(b.DeleteResultatChronoId(4, 1, 0));
    EXPECT_EQ(Rows("Select Seq From Resultat_Chrono"), Texts{"2"});
    EXPECT_TRUE(b.DeleteResultatManche(4, 1, "A"));
    EXPECT_EQ(Rows("Select Code_manche, Code_coureur From Resultat_Manche Order By Code_manche, Code_coureur"),
              (Texts{"1/B", "2/A"}));
}

// ---------------------------------------------------------------- copying

namespace
{
// Event 3 of five races (season 2021) with run rows, settings with transfer
// passwords, and results of competitors of races 3, 4 and of no race.
::testing::AssertionResult MakeSource(CompetitionDatabase& db)
{
    // Competitor A is in race 3, B in race 4 and C in none, which separates the cases when only
    // some races are copied. Event 9 is there to be a taken code, and a code that a newly chosen
    // one must exceed.
    return db.Run({
        "Insert Into Evenement (Code, Nom, Code_activite, Code_entite, Code_saison, Code_local, Codex) "
        "Values (3, 'Source', 'ALP', 'KVB', '2021', 0, 'EVX')",
        "Insert Into Evenement (Code, Nom) Values (9, 'Autre')",
        "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Code_saison, Code_discipline, "
        "Codex, Date_calendrier, Nombre_de_manche) Values "
        "(3, 1, 'ALP', 'KVB', '2021', 'GS', 'C1', '2021-01-01', 1), (3, 2, 'ALP', 'KVB', '2021', 'GS', 'C2', NULL, 1), "
        "(3, 3, 'ALP', 'KVB', '2021', 'SL', 'C3', NULL, 2), (3, 4, 'ALP', 'KVB', '2021', 'GS', 'C4', NULL, 1), "
        "(3, 5, 'ALP', 'KVB', '2021', 'SG', 'C5', NULL, 1)",
        "Insert Into Epreuve_Alpine_Manche (Code_evenement, Code_epreuve, Code_manche, Longueur) Values "
        "(3, 1, 1, 100), (3, 3, 1, 300), (3, 3, 2, 301), (3, 4, 1, 400), (3, 5, 1, 500)",
        "Insert Into Epreuve_Transfert (Code_evenement, Code_epreuve, Mot_de_passe) Values (3, 3, 'secret3'), "
        "(3, 5, 'secret5')",
        "Insert Into Evenement_Transfert (Code_evenement, Mot_de_passe) Values (3, 'secretE')",
        "Insert Into Evenement_Parametre (Code_evenement, Code_epreuve, Ordre, Code_param) Values "
        "(3, 0, 1, 'TOUS'), (3, 3, 1, 'TROIS'), (3, 4, 1, 'QUATRE')",
        "Insert Into Resultat (Code_evenement, Code_coureur, Code_epreuve, Dossard) Values (3, 'A', 3, 1), "
        "(3, 'B', 4, 2), (3, 'C', NULL, 3), (9, 'Z', 1, 9)",
        "Insert Into Resultat_Manche (Code_evenement, Code_manche, Code_coureur, Tps) Values (3, 1, 'A', 1000), "
        "(3, 1, 'B', 2000), (3, 1, 'C', 3000)",
        "Insert Into Resultat_Chrono (Code_evenement, Code_manche, Seq, Id, Heure) Values (3, 1, 1, 0, 5), "
        "(3, 1, 2, -1, 6)",
        "Insert Into Resultat_Duel (Code_evenement, Code_epreuve, Code_tour, Code_duel, Code_couloir, Code_manche, "
        "Code_coureur) Values (3, 3, 1, 1, 1, 1, 'A'), (3, 4, 1, 1, 1, 1, 'B')",
    });
}
} // namespace

TEST_P(MaintenanceTest, CopyOfAnEventWithoutResults)
{
    myBase& b = *base;
    ASSERT_TRUE(MakeSource(*db));
    // The arguments are the source event, the target code (-1 lets the base choose one), whether
    // results are copied, the races (empty for all) and whether the copy moves into the active
    // season.
    const int code = b.CopyEvenement(3, -1, false, wxString(), false);
    // The highest event code in use is 9, so a chosen code must lie above it, not merely differ
    // from the source's 3.
    ASSERT_GT(code, 9) << SinkLines(sink);
    const wxString where = wxString::Format(" Where Code_evenement = %d", code);
    // Code_local was 0 in the source and holds the source's code, 3, in the copy. The event's own
    // codex is kept, unlike those of its races.
    EXPECT_EQ(Rows(wxString::Format("Select Nom, Code_local, Code_saison, Codex From Evenement Where Code = %d", code)),
              Texts{"Source/3/2021/EVX"});
    // The races lose their codex and calendar date: race 1 had C1 and 2021-01-01, and both columns
    // come out empty.
    EXPECT_EQ(Rows("Select Code_epreuve, Code_discipline, Codex, Date_calendrier From Epreuve" + where +
                   " Order By Code_epreuve"),
              (Texts{"1/GS//", "2/GS//", "3/SL//", "4/GS//", "5/SG//"}));
    EXPECT_EQ(Count("Select Count(*) From Epreuve_Alpine_Manche" + where), 5);
    EXPECT_EQ(Count("Select Count(*) From Evenement_Parametre" + where), 3);
    // The transfer passwords stay with the original.
    EXPECT_EQ(Rows("Select Code_epreuve, Mot_de_passe From Epreuve_Transfert" + where + " Order By Code_epreuve"),
              (Texts{"3/", "5/"}));
    // The settings row itself is copied, and only its password is emptied.
    EXPECT_EQ(Rows("Select Mot_de_passe From Evenement_Transfert" + where), Texts{""});
    for (const char* table : {"Resultat", "Resultat_Manche", "Resultat_Chrono", "Resultat_Duel"})
        EXPECT_EQ(Count(wxString("Select Count(*) From ") + table + where), 0) << table;
    // The source is unchanged.
    EXPECT_EQ(Rows("Select Mot_de_passe From Epreuve_Transfert Where Code_evenement = 3 Order By Code_epreuve"),
              (Texts{"secret3", "secret5"}));
    // The passwords must not appear in the text of any reported message either.
    for (const auto& line : sink.lines)
        EXPECT_FALSE(line.first.Contains("secret")) << line.first;
}

TEST_P(MaintenanceTest, CopyOfTwoRacesWithResultsRenumbersThem)
{
    myBase& b = *base;
    ASSERT_TRUE(MakeSource(*db));
    // The order and the space in the race list do not matter. Selected races are renumbered from 1
    // in ascending order of their old codes, so 3 becomes 1 and 5 becomes 2.
    const int code = b.CopyEvenement(3, 40, true, "5, 3", false);
    ASSERT_EQ(code, 40) << SinkLines(sink);
    const wxString where = " Where Code_evenement = 40";
    EXPECT_EQ(Rows("Select Code_epreuve, Code_discipline From Epreuve" + where + " Order By Code_epreuve"),
              (Texts{"1/SL", "2/SG"}));
    // Only the race code is translated; run numbers and values stay. The source row 3/2/301
    // becomes 1/2/301.
    EXPECT_EQ(Rows("Select Code_epreuve, Code_manche, Longueur From Epreuve_Alpine_Manche" + where +
                   " Order By Code_epreuve, Code_manche"),
              (Texts{"1/1/300", "1/2/301", "2/1/500"}));
    // Parameters under race 0 belong to no single race and keep that code. Those of race 3 follow
    // it to 1, and those of race 4, which is not copied, are left behind.
    EXPECT_EQ(Rows("Select Code_epreuve, Code_param From Evenement_Parametre" + where + " Order By Code_epreuve"),
              (Texts{"0/TOUS", "1/TROIS"}));
    EXPECT_EQ(Rows("Select Code_epreuve From Epreuve_Transfert" + where + " Order By Code_epreuve"), (Texts{"1", "2"}));
    // The competitors of the copied races and of no race, with their rows.
    EXPECT_EQ(Rows("Select Code_coureur, Code_epreuve From Resultat" + where + " Order By Code_coureur"),
              (Texts{"A/1", "C/"}));
    // These rows were stored without a race, so they follow their competitor: B, entered in race
    // 4, is left out with his time.
    EXPECT_EQ(Rows("Select Code_coureur, Tps From Resultat_Manche" + where + " Order By Code_coureur"),
              (Texts{"A/1000", "C/3000"}));
    EXPECT_EQ(Rows("Select Code_epreuve, Code_coureur From Resultat_Duel" + where), Texts{"1/A"});
    // Timing rows name neither a race nor a competitor, so both are copied even when only some
    // races are.
    EXPECT_EQ(Count("Select Count(*) From Resultat_Chrono" + where), 2);
    EXPECT_EQ(Rows("Select Code_local From Evenement Where Code = 40"), Texts{"3"});
}

TEST_P(MaintenanceTest, CopyThatCannotBeMadeWritesNothing)
{
    myBase& b = *base;
    ASSERT_TRUE(MakeSource(*db));
    // Row counts of the whole schema, taken once, are the reference for every refused copy below.
    const std::map<wxString, int> before = AllCounts();
    // A target code that is taken, a source that does not exist, races that
    // are not whole numbers.
    EXPECT_EQ(b.CopyEvenement(3, 9, true, wxString(), false), -1);
    EXPECT_EQ(Rows("Select Nom From Evenement Where Code = 9"), Texts{"Autre"});
    EXPECT_EQ(b.CopyEvenement(31, -1, true, wxString(), false), -1);
    // One bad item rejects the whole list, even beside a valid one as in "3,x". An empty item, a
    // sign and a wrong separator are refused too, rather than being skipped or read loosely.
    for (const char* races : {"3,x", "1) Or (1=1", "3,,5", "-3", "3;5"})
        EXPECT_EQ(b.CopyEvenement(3, -1, true, races, false), -1) << races;
    EXPECT_EQ(AllCounts(), before);

    // A write that fails half-way leaves nothing of the copy.
    ASSERT_TRUE(db->Run({"Drop Table Resultat_Qualif"}));
    // Results are requested so that the copy includes the dropped table and fails there. The rows
    // already written for the new event must then disappear.
    EXPECT_EQ(b.CopyEvenement(3, -1, true, wxString(), false), -1);
    std::map<wxString, int> after = AllCounts();
    after.erase("Resultat_Qualif");
    std::map<wxString, int> expected = before;
    expected.erase("Resultat_Qualif");
    EXPECT_EQ(after, expected);
}

TEST_P(MaintenanceTest, CopyIntoTheActiveSeasonBringsItsReferenceRows)
{
    myBase& b = *base;
    // The source belongs to season 2021, so reference rows its races name may be absent from 2027.
    // The last argument of the copy asks for the move to the active season.
    b.SetActiveSaison("2027");
    ASSERT_TRUE(db->Run({
        "Insert Into Evenement (Code, Nom, Code_activite, Code_entite, Code_saison) Values (3, 'S', 'ALP', 'KVB', "
        "'2021')",
        "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Code_saison, Code_discipline, "
        "Code_regroupement, Code_niveau, Code_grille_categorie) Values "
        "(3, 1, 'ALP', 'KVB', '2021', 'GSX', 'RG', 'NV', 'LOC'), (3, 2, 'ALP', 'KVB', '2021', 'GSX', 'RG', 'NV', "
        "'OFF')",
        "Insert Into Discipline (Code_activite, Code_entite, Code_saison, Code, Libelle) Values "
        "('ALP', 'KVB', '2021', 'GSX', 'Ancien'), ('ALP', 'KVB', '2027', 'GSX', 'Actuel')",
        "Insert Into Regroupement (Code_activite, Code_entite, Code_saison, Code, Libelle) Values "
        "('ALP', 'KVB', '2021', 'RG', 'Groupe')",
        "Insert Into Niveau (Code_activite, Code_entite, Code_saison, Code, Libelle, Code_calendrier) Values "
        "('ALP', 'KVB', '2021', 'NV', 'Niveau', 'CALX')",
        "Insert Into Grille_Categorie (Code_activite, Code_entite, Code_saison, Code, Officiel) Values "
        "('ALP', 'KVB', '2021', 'LOC', 'N'), ('ALP', 'KVB', '2021', 'OFF', 'O')",
        "Insert Into Categorie (Code_activite, Code_entite, Code_saison, Code_grille, Code) Values "
        "('ALP', 'KVB', '2021', 'LOC', 'U14'), ('ALP', 'KVB', '2021', 'LOC', 'U16'), "
        "('ALP', 'KVB', '2021', 'OFF', 'U18')",
    }));
    const int code = b.CopyEvenement(3, -1, false, wxString(), true);
    ASSERT_GT(code, 3) << SinkLines(sink);
    EXPECT_EQ(Rows(wxString::Format("Select Code_saison From Evenement Where Code = %d", code)), Texts{"2027"});
    EXPECT_EQ(Rows(wxString::Format("Select Code_saison From Epreuve Where Code_evenement = %d", code)),
              (Texts{"2027", "2027"}));
    const wxString season = " Where Code_saison = '2027' Order By Code";
    // A discipline the season has is left as it is.
    EXPECT_EQ(Rows("Select Code, Libelle From Discipline" + season), Texts{"GSX/Actuel"});
    EXPECT_EQ(Rows("Select Code From Regroupement" + season), Texts{"RG"});
    // The copied level is marked as not official, although the source row gave no value for that
    // column.
    EXPECT_EQ(Rows("Select Code, Officiel From Niveau" + season), Texts{"NV/N"});
    // No calendar type was inserted above. This one is created because the copied level refers to
    // it through Code_calendrier.
    EXPECT_EQ(Rows("Select Code From Type_Calendrier Where Code = 'CALX'"), Texts{"CALX"});
    // Both grids, as local ones; the categories of the local grid only.
    EXPECT_EQ(Rows("Select Code, Officiel From Grille_Categorie" + season), (Texts{"LOC/N", "OFF/N"}));
    // U18 belongs to the grid that was official in 2021, so it is not brought along, although the
    // grid itself is.
    EXPECT_EQ(Rows("Select Code_grille, Code From Categorie" + season), (Texts{"LOC/U14", "LOC/U16"}));
}

TEST_P(MaintenanceTest, CopyTableEvenementInsertsUnderTheNewCode)
{
    myBase& b = *base;
    ASSERT_TRUE(MakeSource(*db));
    ASSERT_TRUE(db->Run({"Insert Into lnt_duel (Code_evenement, Code_tour) Values (3, 1), (3, 2)"}));
    // No event 12 exists in Evenement: the call copies the rows of one table and does not need the
    // target event to be there.
    EXPECT_TRUE(b.CopyTableEvenement("Resultat_Manche", 3, 12)) << SinkLines(sink);
    EXPECT_EQ(Rows("Select Code_coureur, Tps From Resultat_Manche Where Code_evenement = 12 Order By Code_coureur"),
              (Texts{"A/1000", "B/2000", "C/3000"}));
    EXPECT_EQ(Count("Select Count(*) From Resultat_Manche Where Code_evenement = 3"), 3);
    // Auto-numbered rows get new numbers.
    EXPECT_TRUE(b.CopyTableEvenement("lnt_duel", 3, 12)) << SinkLines(sink);
    // Two source rows and two copies give four distinct numbers. Copying the Id along with the
    // other columns would repeat the numbers of the source.
    EXPECT_EQ(Count("Select Count(Distinct Id) From lnt_duel"), 4);
    // A row the target already holds fails the copy, which adds nothing.
    EXPECT_FALSE(b.CopyTableEvenement("Resultat_Manche", 3, 12));
    EXPECT_EQ(Count("Select Count(*) From Resultat_Manche Where Code_evenement = 12"), 3);
    // An unknown table name raises one assertion and returns false, so the counter has to be in
    // place before the call.
    AssertCounter asserts;
    EXPECT_FALSE(b.CopyTableEvenement("Pas_une_table", 3, 12));
    EXPECT_EQ(asserts.Count(), 1);
}

// ---------------------------------------------------------------- in memory

TEST_P(MaintenanceTest, LoadEvenementCompletLoadsEveryTableOfTheEventOnly)
{
    myBase& b = *base;
    ASSERT_TRUE(StoreEvent(*db->engine, b, 1, 2));
    ASSERT_TRUE(StoreEvent(*db->engine, b, 2, 1));
    // Event 2 is loaded first on purpose: loading event 1 must replace its rows, not add to them.
    b.LoadEvenementComplet(2);
    b.LoadEvenementComplet(1);
    for (const sqlTable* table : EventTables(b))
    {
        const sqlTable* loaded = b.GetTable(table->GetName());
        for (int row = 0; row < loaded->GetNbRows(); ++row)
            EXPECT_EQ(loaded->GetCellIntByName("Code_evenement", row), 1) << table->GetName();
        // This table is checked separately below, because loading adds a run row that the database
        // does not hold.
        if (table->GetName() != "Epreuve_Alpine_Manche")
        {
            EXPECT_EQ(loaded->GetNbRows(), RowsOfEvent(*table, 2)) << table->GetName();
        }
    }
    // Race 2 counts two runs: its run 1 is added beside the stored run 2.
    EXPECT_EQ(Cells(b.GetTable("Epreuve_Alpine_Manche"), "Code_epreuve,Code_manche"), (Texts{"1/1", "2/2", "2/1"}));

    // Only the listed result tables are emptied; the duel rows loaded for event 1 stay, as the
    // last check shows.
    b.ClearTablesResultat();
    for (const char* table :
         {"Resultat", "Resultat_Manche", "Resultat_Inter", "Resultat_Saut", "Resultat_Chrono", "Resultat_Adresse"})
    {
        EXPECT_EQ(b.GetTable(table)->GetNbRows(), 0) << table;
        // The row maps must go with the rows, since they would otherwise refer to rows that no
        // longer exist.
        EXPECT_EQ(b.GetTable(table)->GetNbRowMaps(), 0) << table;
    }
    EXPECT_EQ(b.GetTable("Resultat_Duel")->GetNbRows(), 2);
}

// GoogleTest runs a TEST_P suite only once it is instantiated with its parameters, so the tests
// above depend on this line.
RT_ON_EVERY_ENGINE(MaintenanceTest);

// ---------------------------------------------------------------- moving an event

// An event moved from a SQLite file to the test MariaDB keeps every row of
// every per-event table, and takes none of another event loaded before.
TEST(MaintenanceMoveTest, EventMovedFromSQLiteToMariaDBKeepsEveryRow)
{
    // Both engines are needed at once here, so this is a plain test outside the parameterised
    // suite.
    RT_REQUIRE_MYSQL();
    myBase::SetDataFolder(Resources());
    RecordingPrompt prompt;
    MessageLines sink;
    TempFolder folder;
    CompetitionDatabase from("sqlite", folder.path, &sink);
    CompetitionDatabase to("mariadb", folder.path, &sink);
    ASSERT_NE(from.engine, nullptr);
    ASSERT_NE(to.engine, nullptr);
    myBase source(from.engine);
    myBase target(to.engine);
    ASSERT_TRUE(StoreEvent(*from.engine, source, 1, 2));
    ASSERT_TRUE(StoreEvent(*from.engine, source, 2, 1));
    // Race 2 counts two runs: its run rows are complete as stored. The
    // races have their event's activity, entity and season.
    ASSERT_TRUE(from.Run({"Insert Into Epreuve_Alpine_Manche (Code_evenement, Code_epreuve, Code_manche) "
                          "Values (1, 2, 1)",
                          "Update Epreuve Set Code_activite = 'R1', Code_entite = 'R1', Code_saison = 'R1'"}));
    // Code 1 is already taken in the target, so the moved event cannot keep its code and must not
    // overwrite this one.
    ASSERT_TRUE(to.Run({"Insert Into Evenement (Code, Nom) Values (1, 'Autre')"}));

    // The copy of a base that loaded event 2 before; a row of event 2 left
    // behind in a table is not moved.
    source.LoadEvenementComplet(2);
    myBase moving(source);
    moving.LoadEvenementComplet(1);
    // The source base still has event 2 loaded, so this adds one of its result rows to the tables
    // about to be moved. The insertion has to filter by event code and not write everything it
    // finds in memory.
    moving.GetTable("Resultat")->AddRows(source.GetTable("Resultat"));
    const int code = target.InsertBaseEvenement(&moving);
    ASSERT_GT(code, 1) << SinkLines(sink);

    // Every table: the same rows, column by column, under the new code.
    const auto texts = [](myBase& b, const wxString& name, int event) {
        // A race code of -1 loads the rows of all races. If the table cannot be loaded the list
        // stays empty, which the caller's check on the source rows reports.
        sqlTable* table = b.LoadTableEpreuve(name, event, -1);
        std::vector<wxString> rows;
        for (int r = 0; table && r < table->GetNbRows(); ++r)
        {
            wxString text;
            for (int c = 0; c < table->GetNbColumns(); ++c)
            {
                const wxString column = table->GetColumnName(c);
                // The event code changes with the move and auto-numbered columns are assigned anew
                // by the target, so neither can be compared.
                if (column == "Code_evenement" || table->GetColumn(c)->IsAutoIncrement())
                    continue;
                const sqlData* cell = table->GetCellData(c, r);
                // Nulls are written out as a word, so a null that turned into an empty text on the
                // other engine counts as a difference.
                text += column + "=" + (cell->IsNull() ? wxString("null") : cell->UnLoad()) + ";";
            }
            rows.push_back(text);
        }
        // Two engines need not return rows in the same order, so the comparison must not depend on
        // it.
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    for (const sqlTable* table : EventTables(source))
    {
        const std::vector<wxString> stored = texts(source, table->GetName(), 1);
        // Two empty lists would compare equal, so a table without source rows would prove nothing
        // about the move.
        EXPECT_FALSE(stored.empty()) << table->GetName();
        EXPECT_EQ(texts(target, table->GetName(), code), stored) << table->GetName();
    }
    EXPECT_EQ(to.engine->SelectInt("Select Count(*) From Evenement", -1), 2);
    // The moved event keeps its own name, R1, and has not picked up that of the event that already
    // held code 1.
    EXPECT_EQ(to.engine->SelectString(wxString::Format("Select Nom From Evenement Where Code = %d", code)), "R1");
    // The data folder is static and shared by every base, so it is reset for the tests that
    // follow.
    myBase::SetDataFolder(wxString());
}
