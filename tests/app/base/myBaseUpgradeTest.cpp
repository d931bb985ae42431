// The schema upgrade: the fixture at version 219 brought to the current
// version on SQLite files and on the test MariaDB, compared with a new
// database of each engine; its data kept; a database an earlier program
// upgraded; the version rows; concurrent upgrades; failures; and the SQL
// Server statements as texts.
#include <algorithm>
#include <memory>

#include <gtest/gtest.h>
#include <wx/datetime.h>

#include "advFileTestSupport.h"
#include "myBase.h"
#include "myBaseTestSupport.h"
#include "sqlMySQL.h"
#include "sqlMySQLTestSupport.h"
#include "testMessageLines.h"

namespace
{
// Each test gets its own fixture object, so file names such as new.db can recur from test to test.
// Members are destroyed after the locals of the test body, so an engine given &sink never outlives
// the sink. The prompt is in place before any database is opened and collects the boxes an upgrade
// shows.
class UpgradeTest : public ::testing::Test
{
protected:
    // The data folder is set on the class myBase, not on one object, so it stays in force for
    // every myBase built in the test and has to be put back in TearDown.
    void SetUp() override { myBase::SetDataFolder(Resources()); }
    void TearDown() override { myBase::SetDataFolder(wxString()); }

    RecordingPrompt prompt;
    MessageLines sink;
    TempFolder folder;
};

// What every engine's upgraded fixture holds: the version rows, the kept
// rows, the officials' names and the reference data of steps 232 and 261.
void CheckUpgradedFixture(sqlEngine& engine)
{
    // The fixture's own rows come first, then one row for each step. The comparison is of the
    // whole list, so a step that is skipped, recorded twice or recorded out of order fails here,
    // and so do two upgrades that both ran.
    std::vector<int> versions = {1, 200, 219};
    for (int v : StepVersions())
        versions.push_back(v);
    EXPECT_EQ(VersionRows(engine), versions);

    // Tables changed in place kept their rows.
    EXPECT_EQ(engine.SelectInt("Select count(*) From Resultat_Duel Where Chasuble Is Null", -1), 2);
    // LoopCanal belongs to the primary key of tagID_Finish after the upgrade, so rows from before
    // it hold an empty text. Chasuble and Device are in no such key and stay Null. The -1 passed
    // to SelectInt is never an expected value, so it cannot be taken for a right answer.
    EXPECT_EQ(engine.SelectInt("Select count(*) From tagID_Finish Where LoopCanal = ''", -1), 2);
    EXPECT_EQ(engine.SelectInt("Select count(*) From tagID_Passings Where LoopCanal = ''", -1), 1);
    EXPECT_EQ(engine.SelectInt("Select count(*) From Resultat_Chrono Where Device Is Null", -1), 2);
    // The connector of the timing records keeps its values.
    std::unique_ptr<sqlTable> connectors(engine.SelectTable("Select Connector From Resultat_Chrono Order By Seq"));
    ASSERT_TRUE(connectors);
    // Stops this function before cells are read from rows that do not exist. An ASSERT here leaves
    // only this function; the calling test goes on with its next check.
    ASSERT_EQ(connectors->GetNbRows(), 2);
    // GetCell takes the column first and the row second: (0, 0) and (0, 1) are the one selected
    // column in two successive rows.
    EXPECT_EQ(connectors->GetCell(0, 0), "COM1");
    EXPECT_EQ(connectors->GetCell(0, 1), "COM2");
    EXPECT_EQ(engine.SelectString("Select Nom From Resultat Where Code_coureur = 'KVB001'"), "O'NEIL");
    EXPECT_EQ(engine.SelectString("Select Nom From Qrx Where Code = 'Q01'"), wxString::FromUTF8("École du Col"));

    // The officials keep their names (the text that held them is gone).
    struct Official
    {
        int ordre;
        const char* nom;
        const char* prenom;
    };
    // Four shapes of name: one word and a first name, a family name of several words, a family
    // name alone, and nothing at all. For the second, only the last word is the first name and the
    // three words before it stay together in Nom.
    for (const Official& o : {Official{1, "DUPONT", "Jean"}, Official{2, "DE LA TOUR", "Marie-Hélène"},
                              Official{3, "MARTIN", ""}, Official{4, "", ""}})
    {
        // Both selects share this ending, so the two names compared are read from the same Ordre.
        const wxString where = wxString::Format(" From Evenement_Officiel Where Ordre = %d", o.ordre);
        EXPECT_EQ(engine.SelectString("Select Nom" + where), wxString::FromUTF8(o.nom)) << o.ordre;
        EXPECT_EQ(engine.SelectString("Select Prenom" + where), wxString::FromUTF8(o.prenom)) << o.ordre;
    }

    EXPECT_EQ(engine.SelectInt("Select Facteur_f From Discipline Where Code = 'POURS'", -1), 300);
    EXPECT_EQ(engine.SelectInt("Select count(*) From Club_ZDPL", -1), 3);
    // The 2022 season is derived from 2021 with the birth year moved on by one: 2006 becomes 2007.
    // Checking both years shows that the older season was left as it was.
    EXPECT_EQ(engine.SelectInt("Select An_min From Categorie Where Code_saison = '2021' And Code = 'JEU'", -1), 2006);
    EXPECT_EQ(engine.SelectInt("Select An_min From Categorie Where Code_saison = '2022' And Code = 'JEU'", -1), 2007);
}

// The upgraded database has the indexes of a new one, the passages' index by
// bib among them.
void CheckIndexes(sqlEngine& upgraded, sqlEngine& fresh)
{
    // The new database is the reference. Its list is kept because it is searched again below:
    // equality alone would also hold if both databases lacked the index by bib.
    const std::vector<std::string> indexes = ReadIndexes(fresh);
    EXPECT_EQ(ReadIndexes(upgraded), indexes);
    EXPECT_NE(std::find(indexes.begin(), indexes.end(),
                        "Resultat_Chrono.Resultat_Chrono_Dossard(Code_evenement,Code_manche,Dossard,Seq)"),
              indexes.end())
        << ::testing::PrintToString(indexes);
}

// The same database opened again: nothing left to do.
void CheckSecondConnection(sqlEngine& engine, RecordingPrompt& prompt)
{
    // Both counts are taken before the second myBase is built, because building one on an engine
    // already runs the upgrade. Taken later, they would include the very rows or boxes this
    // function looks for.
    const size_t rows = VersionRows(engine).size();
    const size_t boxes = prompt.entries.size();
    // Starts as true so that the false expected below must have been written by UpgradeBase.
    bool upgraded = true;
    myBase again(&engine);
    EXPECT_TRUE(again.UpgradeBase(upgraded));
    EXPECT_FALSE(upgraded);
    EXPECT_EQ(VersionRows(engine).size(), rows);
    EXPECT_EQ(prompt.entries.size(), boxes);
}
} // namespace

TEST_F(UpgradeTest, SQLiteFixtureEndsAtTheCurrentVersionLikeANewDatabase)
{
    const wxString path = folder.File("old.db");
    auto engine = MakeSQLite(path, {"database/fixture/schema_219_sqlite.sql", "database/fixture/rows_219.sql"});
    ASSERT_TRUE(engine);
    // The sink is attached before myBase is built, since the upgrade runs in that constructor and
    // its messages would otherwise go elsewhere.
    engine->SetMessage(&sink);
    {
        // Building myBase on the engine upgrades the database and then reads its structure. The
        // inner scope ends the object before the same engine is examined directly.
        myBase base(engine.get());
        EXPECT_EQ(base.GetBaseVersion(), myBase::kCurrentVersion);
        // The schema read after the upgrade is the new one.
        EXPECT_NE(base.GetTable("Tremplin"), nullptr);
        // A null pointer is how GetTable reports a table that is gone; an upgrade step drops this
        // one.
        EXPECT_EQ(base.GetTable("Coureur_FIS"), nullptr);
        EXPECT_GE(base.GetTable("Resultat_Chrono")->GetIndexColumn("Connector"), 0);
        EXPECT_GE(base.GetTable("Liste")->GetIndexColumn("Validfrom"), 0);
    }
    // The text after << is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(prompt.entries.empty()) << prompt.entries.front().text;
    EXPECT_EQ(sink.lines.size(), 0u) << sink.lines.front().first;
    CheckUpgradedFixture(*engine);

    // The comparison database is made the way the program makes a new file, so the check covers
    // CreateDatabaseFile as well as the upgrade.
    ASSERT_TRUE(myBase::CreateDatabaseFile(folder.File("new.db")));
    auto fresh = OpenSQLite(folder.File("new.db"));
    ASSERT_TRUE(fresh);
    // Differences gives one text for each mismatch and an empty list when the schemas agree, so a
    // failure prints what differs.
    const std::vector<std::string> differences = Differences(ReadSchema(*engine), ReadSchema(*fresh));
    EXPECT_TRUE(differences.empty()) << ::testing::PrintToString(differences);
    CheckIndexes(*engine, *fresh);
    // A bib's passages, in Seq order, are read through it, not by a scan of
    // the run.
    std::unique_ptr<sqlTable> plan(engine->SelectTable(
        "Explain Query Plan Select * From Resultat_Chrono Where Code_evenement = 1 And Code_manche = 1 And "
        "Dossard Is Not Null And Dossard = '12' Order By Seq"));
    // One plan row means one step: SQLite would list a separate sort as a second row. The index
    // ends in Seq after the three columns compared for equality, so its entries already come out
    // in the wanted order.
    ASSERT_TRUE(plan && plan->GetNbRows() == 1);
    EXPECT_TRUE(plan->GetCellByName("detail", 0).Contains("USING INDEX Resultat_Chrono_Dossard"))
        << plan->GetCellByName("detail", 0);

    // Runs last, on the database that has just been checked, so that its starting point is a
    // completed upgrade.
    CheckSecondConnection(*engine, prompt);
}

TEST_F(UpgradeTest, MariaDBFixtureEndsAtTheCurrentVersionLikeANewDatabase)
{
    // Stands before the scratch databases because creating them needs the test server.
    RT_REQUIRE_MYSQL();
    // Only the old database reports to the sink, so the lines counted below come from its upgrade
    // and not from the setting up of the new one.
    ScratchDatabase<sqlMySQLChrono> old("upgrade_old", &sink);
    ScratchDatabase<sqlMySQLChrono> fresh("upgrade_new");
    ASSERT_TRUE(old.engine && fresh.engine);
    ASSERT_TRUE(RunScripts(*old.engine, {"database/fixture/schema_219_mariadb.sql", "database/fixture/rows_219.sql"}));
    // The reference rows are loaded beside the schema, as a new MariaDB database is built from
    // both scripts.
    ASSERT_TRUE(RunScripts(*fresh.engine, {"database/mariadb/schema.sql", "database/reference.sql"}));
    {
        // Counts asserts raised while the object lives, so it must be declared before myBase,
        // whose constructor does the upgrade and the reading of the structure.
        AssertCounter asserts;
        myBase base(old.engine.get());
        EXPECT_EQ(base.GetBaseVersion(), myBase::kCurrentVersion);
        EXPECT_EQ(asserts.Count(), 0);
        // The schema read after the upgrade: labelled, times and ranks typed.
        EXPECT_EQ(base.GetTable("Resultat")->GetColumnLabelByName("Prenom"), wxString::FromUTF8("Prénom"));
        // The column types here are the program's own kinds, not those of the server. They show
        // that the structure held in memory was labelled again after the upgrade.
        EXPECT_EQ(base.GetTable("Resultat_Inter")->GetColumnTypeByName("Tps_cumul"), sqlTypeChrono);
        EXPECT_EQ(base.GetTable("Resultat_Inter")->GetColumnTypeByName("Cltc_cumul"), sqlTypeRanking);
    }
    EXPECT_TRUE(prompt.entries.empty()) << prompt.entries.front().text;
    EXPECT_EQ(sink.lines.size(), 0u) << sink.lines.front().first;
    CheckUpgradedFixture(*old.engine);
    // Kept because it is used twice: against the new MariaDB database in full, and against SQLite
    // by names alone.
    const Schema upgraded = ReadSchema(*old.engine);
    const std::vector<std::string> differences = Differences(upgraded, ReadSchema(*fresh.engine));
    EXPECT_TRUE(differences.empty()) << ::testing::PrintToString(differences);
    CheckIndexes(*old.engine, *fresh.engine);
    // The widened columns are as wide as in a new database.
    std::unique_ptr<sqlBase> base(old.engine->GetNewBase(wxString(), wxString()));
    // One entry has to spell out std::tuple so that the type of the list can be deduced; the
    // entries in plain braces are then converted to it.
    for (const auto& [table, column, width] :
         {std::tuple{"Resultat", "Club", 40}, {"Qrx", "Nom", 50}, {"Ouvreur", "Prenom", 30}, {"Moniteur", "Ecole", 40},
          {"Regroupement", "Libelle_Impression", 30}, {"Evenement_Contact", "Site", 150}})
    {
        // The cast gives null when the column is not of a character type, and the ASSERT after it
        // stops the test before the width is read through that pointer.
        const auto* text = dynamic_cast<const sqlChar*>(base->GetField(table, column)->GetDataPtr());
        ASSERT_NE(text, nullptr) << table << "." << column;
        EXPECT_EQ(text->GetMaxLength(), width) << table << "." << column;
    }
    // Tables stay transactional.
    EXPECT_EQ(old.engine->SelectInt("Select count(*) From information_schema.TABLES Where TABLE_SCHEMA = Database() "
                                    "And ENGINE <> 'InnoDB'",
                                    -1),
              0);

    // Both engines list the same tables and columns.
    auto sqlite = MakeSQLite(folder.File("new.db"), {"database/sqlite/schema.sql"});
    ASSERT_TRUE(sqlite);
    // Only names are compared across engines, because the two write column types differently. A
    // table or column added to one schema script must therefore be added to the other.
    EXPECT_EQ(Names(upgraded), Names(ReadSchema(*sqlite)));

    CheckSecondConnection(*old.engine, prompt);
}

TEST_F(UpgradeTest, ADatabaseAt261RunsOnlyTheStepsAfterIt)
{
    RT_REQUIRE_MYSQL();
    ScratchDatabase<sqlMySQLChrono> db("upgrade_261", &sink);
    ASSERT_TRUE(db.engine);
    // This script already gives the current structure and leaves Base_Version empty, so the row
    // inserted next is the only one and alone decides which steps run.
    ASSERT_TRUE(RunScripts(*db.engine, {"database/mariadb/schema.sql"}));
    ASSERT_TRUE(db.engine->Query("Insert Into Base_Version (Version, Libelle) Values (261, '')"));
    // Narrows one column by hand so that a step after 261 has something visible to do: Club goes
    // from 30 back to 40 characters.
    ASSERT_TRUE(db.engine->Query("Alter Table Resultat Modify Club Char(30)"));
    bool upgraded = false;
    // Built without an engine, so the constructor upgrades nothing. The engine is then set and the
    // structure read, in that order, before UpgradeBase is called by hand; only this way can the
    // test see its return value and its flag.
    myBase base(nullptr);
    base.SetEngine(db.engine.get());
    db.engine->GetBase(&base, wxString(), wxString());
    EXPECT_TRUE(base.UpgradeBase(upgraded));
    EXPECT_TRUE(upgraded);
    // The list is written out in full, so it must be extended when a step is added. The same holds
    // for the list in CheckEarlier262 and for the row counts 16 and 47 further down.
    EXPECT_EQ(VersionRows(*db.engine),
              (std::vector<int>{261, 262, 263, 264, 265, 266, 267, 268, 269, 270, 271, 272, 273, 274, 275, 276}));
    // Reads the structure anew from the server, so that the width checked is the one the database
    // has and not one held by the object that ran the upgrade.
    std::unique_ptr<sqlBase> read(db.engine->GetNewBase(wxString(), wxString()));
    EXPECT_EQ(dynamic_cast<const sqlChar*>(read->GetField("Resultat", "Club")->GetDataPtr())->GetMaxLength(), 40);
    EXPECT_TRUE(prompt.entries.empty());
}

// A database an earlier program brought to 262: its step 220 dropped the
// connector of the timing records, and the points lists had neither start of
// validity nor description, and a place's points were in Valeur alone. The
// later steps put the columns back and the database equals a new one.
void CheckEarlier262(sqlEngine& old, sqlEngine& fresh)
{
    // Nor had it the passages' index by bib.
    ASSERT_TRUE(old.Query(old.GetKind() == sqlEngineSQLite
                              ? "Drop Index Resultat_Chrono_Dossard"
                              : "Drop Index Resultat_Chrono_Dossard On Resultat_Chrono"));
    // The columns go first and the rows are inserted afterwards, so none of these rows can hold a
    // value for them. The place gets 12.5 in Valeur while Point does not exist, so a 12.5 found in
    // Point later can only have been put there by the upgrade.
    for (const char* sql : {"Alter Table Resultat_Chrono Drop Column Connector",
                            "Alter Table Liste Drop Column Validfrom", "Alter Table Liste Drop Column Commentaire",
                            "Alter Table Place_Valeur Drop Column Point",
                            "Insert Into Place_Valeur (Code_activite, Code_entite, Code_saison, Code_grille, Place, "
                            "Valeur) Values ('ALP', 'KVB', '2027', 'G1', 1, 12.5)",
                            "Delete From Base_Version", "Insert Into Base_Version (Version, Libelle) Values (262, '')",
                            "Insert Into Resultat_Chrono (Code_evenement, Code_manche, Seq, Dossard, Heure, Device) "
                            "Values (1, 1, 1, '7', 36000000, 'COM3')",
                            "Insert Into Liste (Code_liste, Type_classement, Libelle) Values (12, 'FAU', 'Liste 12')"})
        ASSERT_TRUE(old.Query(sql)) << sql;
    {
        // With 262 as the only version row, the constructor runs the steps from 263 on.
        myBase base(&old);
        EXPECT_EQ(base.GetBaseVersion(), myBase::kCurrentVersion);
    }
    // Numbers below 262 must not appear: earlier steps are not made up for, even though their rows
    // are missing from the table.
    EXPECT_EQ(VersionRows(old), (std::vector<int>{262, 263, 264, 265, 266, 267, 268, 269, 270, 271, 272, 273, 274, 275, 276}));
    const std::vector<std::string> differences = Differences(ReadSchema(old), ReadSchema(fresh));
    EXPECT_TRUE(differences.empty()) << ::testing::PrintToString(differences);
    CheckIndexes(old, fresh);
    // The rows stay; the list choice's select runs.
    EXPECT_EQ(old.SelectString("Select Device From Resultat_Chrono Where Seq = 1"), "COM3");
    // A place's points, held in Valeur before, are in Point too.
    EXPECT_EQ(old.SelectString("Select Count(*) From Place_Valeur Where Point = 12.5"), "1");
    // Writing to Connector shows that the column is usable again, beyond being listed in the
    // schema.
    ASSERT_TRUE(old.Query("Update Resultat_Chrono Set Connector = 'COM1' Where Seq = 1"));
    std::unique_ptr<sqlTable> lists(
        old.SelectTable("Select * From Liste Where Type_classement = 'FAU' Order By Validfrom, Code_liste"));
    // The select above sorts by Validfrom, one of the columns put back, so without it there would
    // be no result to count.
    ASSERT_TRUE(lists);
    EXPECT_EQ(lists->GetNbRows(), 1);
}

TEST_F(UpgradeTest, ADatabaseAnEarlierProgramBroughtTo262GetsItsColumnsBackOnSQLite)
{
    auto old = MakeSQLite(folder.File("earlier.db"), {"database/sqlite/schema.sql"});
    auto fresh = MakeSQLite(folder.File("new.db"), {"database/sqlite/schema.sql"});
    ASSERT_TRUE(old && fresh);
    // Attached before the shared check, whose preparing statements then report to the sink too. An
    // empty sink at the end covers both them and the upgrade.
    old->SetMessage(&sink);
    CheckEarlier262(*old, *fresh);
    EXPECT_TRUE(prompt.entries.empty()) << prompt.entries.front().text;
    EXPECT_TRUE(sink.lines.empty()) << sink.lines.front().first;
}

TEST_F(UpgradeTest, ADatabaseAnEarlierProgramBroughtTo262GetsItsColumnsBackOnMariaDB)
{
    RT_REQUIRE_MYSQL();
    ScratchDatabase<sqlMySQLChrono> old("upgrade_earlier", &sink);
    ScratchDatabase<sqlMySQLChrono> fresh("upgrade_earlier_new");
    // Both connections are tested before either is dereferenced; the scripts below use both.
    ASSERT_TRUE(old.engine && fresh.engine);
    ASSERT_TRUE(RunScripts(*old.engine, {"database/mariadb/schema.sql"}));
    ASSERT_TRUE(RunScripts(*fresh.engine, {"database/mariadb/schema.sql"}));
    CheckEarlier262(*old.engine, *fresh.engine);
    EXPECT_TRUE(prompt.entries.empty()) << prompt.entries.front().text;
    EXPECT_TRUE(sink.lines.empty()) << sink.lines.front().first;
}

TEST_F(UpgradeTest, EveryVersionRowNamesItsTimeAndTheProgramVersion)
{
    TestAppServices services;
    services.version = "4.0u";
    // The fixed clock holds until the end of the test and must be in place before myBase is built,
    // as the version rows are written in that constructor.
    myBase::ClockHook::Scope clock([] { return wxDateTime(5, wxDateTime::Jan, 2022, 8, 7, 42); });
    auto engine = MakeSQLite(folder.File("rows.db"), {"database/sqlite/schema.sql"});
    ASSERT_TRUE(engine);
    ASSERT_TRUE(engine->Query("Delete From Base_Version"));
    ASSERT_TRUE(engine->Query("Insert Into Base_Version (Version, Libelle) Values (261, '')"));
    {
        myBase base(engine.get());
    }
    std::unique_ptr<sqlTable> rows(engine->SelectTable("Select Version, Libelle From Base_Version Order By Version"));
    ASSERT_TRUE(rows);
    // One row inserted above for 261 and one for each step from 262 to 276: 1 + 15 = 16.
    ASSERT_EQ(rows->GetNbRows(), 16);
    // Row 0 is the 261 row, inserted with an empty label, so the loop starts after it. The others
    // carry day, month, year, hour and minute, then a comma and the version: 08:07:42 is written
    // 08h07, without its seconds.
    for (int r = 1; r < rows->GetNbRows(); ++r)
        EXPECT_EQ(rows->GetCell(1, r), "05-01-2022 08h07,4.0u") << rows->GetCell(0, r);
}

TEST_F(UpgradeTest, CurrentOrLaterVersionsRunNothing)
{
    // The second value stands for a database that a later program has already upgraded. It must be
    // accepted as it is, with no step run and no row added.
    for (int version : {myBase::kCurrentVersion, myBase::kCurrentVersion + 1})
    {
        auto engine = MakeSQLite(folder.File(wxString::Format("v%d.db", version)), {"database/sqlite/schema.sql"});
        ASSERT_TRUE(engine);
        engine->Query(wxString::Format("Insert Into Base_Version (Version, Libelle) Values (%d, '')", version));
        myBase base(nullptr);
        base.SetEngine(engine.get());
        engine->GetBase(&base, wxString(), wxString());
        // Starts as true, so the false expected after the call has to come from UpgradeBase. The
        // return value tells success and the flag whether anything was upgraded: here success with
        // nothing done.
        bool upgraded = true;
        EXPECT_TRUE(base.UpgradeBase(upgraded));
        EXPECT_FALSE(upgraded);
        EXPECT_EQ(VersionRows(*engine), std::vector<int>{version});
    }
}

TEST_F(UpgradeTest, TwoProcessesUpgradingOneMariaDBDatabaseBothEndAtTheCurrentVersion)
{
    RT_REQUIRE_MYSQL();
    ScratchDatabase<sqlMySQLChrono> db("upgrade_race");
    ASSERT_TRUE(db.engine);
    ASSERT_TRUE(RunScripts(*db.engine, {"database/fixture/schema_219_mariadb.sql", "database/fixture/rows_219.sql"}));
    // The connection data and the name are copied out here so that each process can open its own
    // connection and does not use the one in db.
    const MySQLServer server = db.Server();
    const wxString name = db.name;
    // Each process returns a code: 0 for success, 10 when it cannot connect, 11 for a wrong
    // version at the end, 12 when a box or a message line appeared. The loser of the race must
    // also end with 0, finding the work done.
    const std::vector<int> codes = RunInProcesses(2, [&] {
        RecordingPrompt boxes;
        MessageLines lines;
        sqlMySQLChrono engine("child");
        engine.SetMessage(&lines);
        if (!engine.Connect(server.host, name, server.user, server.password, server.port, wxString()))
            return 10;
        myBase base(&engine);
        if (base.GetBaseVersion() != myBase::kCurrentVersion)
            return 11;
        // The code says only that something was reported, so the texts themselves go to stderr.
        for (const auto& line : lines.lines)
            fprintf(stderr, "child line: %s\n", static_cast<const char*>(line.first.utf8_str()));
        for (const auto& box : boxes.entries)
            fprintf(stderr, "child box: %s\n", static_cast<const char*>(box.text.utf8_str()));
        return boxes.entries.empty() && lines.lines.empty() ? 0 : 12;
    });
    EXPECT_EQ(codes, (std::vector<int>{0, 0}));
    // The exact list of version rows checked in here shows that the steps were run once between
    // the two processes, not once in each.
    CheckUpgradedFixture(*db.engine);
}

TEST_F(UpgradeTest, TwoProcessesUpgradingOneSQLiteFileBothEndAtTheCurrentVersion)
{
    const wxString path = folder.File("race.db");
    // The engine returned is a temporary that closes at the end of this statement, so this process
    // has no connection open on the file when the two others start.
    ASSERT_TRUE(MakeSQLite(path, {"database/fixture/schema_219_sqlite.sql", "database/fixture/rows_219.sql"}));
    const std::vector<int> codes = RunInProcesses(2, [&] {
        RecordingPrompt boxes;
        MessageLines lines;
        // Each process opens the file itself. A SQLite connection must not be carried from one
        // process into another.
        auto engine = OpenSQLite(path);
        if (!engine)
            return 10;
        engine->SetMessage(&lines);
        myBase base(engine.get());
        if (base.GetBaseVersion() != myBase::kCurrentVersion)
            return 11;
        for (const auto& line : lines.lines)
            fprintf(stderr, "child line: %s\n", static_cast<const char*>(line.first.utf8_str()));
        for (const auto& box : boxes.entries)
            fprintf(stderr, "child box: %s\n", static_cast<const char*>(box.text.utf8_str()));
        return boxes.entries.empty() && lines.lines.empty() ? 0 : 12;
    });
    EXPECT_EQ(codes, (std::vector<int>{0, 0}));
    // Opened only after both processes have ended, so it reads what they left in the file.
    auto engine = OpenSQLite(path);
    ASSERT_TRUE(engine);
    CheckUpgradedFixture(*engine);
}

TEST_F(UpgradeTest, OfficialsWithANameKeepItWhenIdentiteGoes)
{
    // A database at 250: the name columns exist and some rows use them.
    const wxString path = folder.File("officials.db");
    // The rows script is left out, so the officials are the four inserted below.
    auto engine = MakeSQLite(path, {"database/fixture/schema_219_sqlite.sql"});
    ASSERT_TRUE(engine);
    // The four rows separate the cases. A name in either column, as in rows 1 and 2, keeps
    // Identite from being used, even for the column that is empty. An empty text and a Null both
    // count as no name, as in row 3, so Identite is split there as it is in row 4.
    for (const char* sql : {"Alter Table Evenement_Officiel Add Nom char(30) NULL",
                            "Alter Table Evenement_Officiel Add Prenom char(20) NULL",
                            "Insert Into Base_Version (Version, Libelle) Values (250, '')",
                            "Insert Into Evenement_Officiel (Code_evenement, Code_epreuve, Ordre, Identite, Nom) "
                            "Values (1, 1, 1, 'ANCIEN Nom', 'NOUVEAU')",
                            "Insert Into Evenement_Officiel (Code_evenement, Code_epreuve, Ordre, Identite, Prenom) "
                            "Values (1, 1, 2, 'ANCIEN Nom', 'Prénom')",
                            "Insert Into Evenement_Officiel (Code_evenement, Code_epreuve, Ordre, Identite, Nom, Prenom) "
                            "Values (1, 1, 3, '  VAN  DER BERG   Anna  ', '', NULL)",
                            "Insert Into Evenement_Officiel (Code_evenement, Code_epreuve, Ordre, Identite) "
                            "Values (1, 1, 4, 'TRES-LONG-NOM-DE-FAMILLE-COMPOSE-DE-PLUSIEURS-MOTS Jean')"})
        ASSERT_TRUE(engine->Query(wxString::FromUTF8(sql))) << sql;
    {
        myBase base(engine.get());
    }
    EXPECT_TRUE(prompt.entries.empty());
    // The column name is pasted into the statement as it stands, so it must be a name that exists
    // after the upgrade, Nom or Prenom.
    const auto official = [&](int ordre, const char* column) {
        return engine->SelectString(wxString::Format("Select %s From Evenement_Officiel Where Ordre = %d", column, ordre));
    };
    EXPECT_EQ(official(1, "Nom"), "NOUVEAU");
    EXPECT_EQ(official(1, "Prenom"), "");
    EXPECT_EQ(official(2, "Nom"), "");
    EXPECT_EQ(official(2, "Prenom"), wxString::FromUTF8("Prénom"));
    // Outer spaces are removed, the last word becomes the first name and the spaces before it go
    // too. The double space inside the family name is kept.
    EXPECT_EQ(official(3, "Nom"), "VAN  DER BERG");
    EXPECT_EQ(official(3, "Prenom"), "Anna");
    // Cut to the column's width.
    EXPECT_EQ(official(4, "Nom"), "TRES-LONG-NOM-DE-FAMILLE-COMPO");
    EXPECT_EQ(official(4, "Prenom"), "Jean");
}

TEST_F(UpgradeTest, AMissingInspectedTableFailsItsStepWithTheErrorBox)
{
    struct Case
    {
        int version;
        const char* dropped;
        int failing;
    };
    // Each case starts at the version just before the step that needs the dropped table: 250
    // before 251, 219 before 220, 237 before 238. The failing step is thus the first one to run.
    for (const Case& c : {Case{250, "Evenement_Officiel", 251}, Case{219, "Resultat_Saut", 220},
                          Case{237, "Resultat_Parallele", 238}})
    {
        SCOPED_TRACE(c.dropped);
        // The prompt and the sink belong to the fixture and are shared by the cases, so what the
        // case before left must go before the counts below.
        prompt.entries.clear();
        sink.lines.clear();
        const wxString path = folder.File(wxString::Format("missing%d.db", c.failing));
        auto engine = MakeSQLite(path, {"database/fixture/schema_219_sqlite.sql"});
        ASSERT_TRUE(engine);
        engine->SetMessage(&sink);
        ASSERT_TRUE(engine->Query(wxString("Drop Table ") + c.dropped));
        ASSERT_TRUE(engine->Query(wxString::Format("Insert Into Base_Version (Version, Libelle) Values (%d, '')", c.version)));
        {
            myBase base(engine.get());
            // The version reported after a failure is that of the last step recorded, so it stays
            // below the failing one.
            EXPECT_LT(base.GetBaseVersion(), c.failing);
        }
        // The user sees one box with a general text, while the name of the table goes to the sink.
        // The ASSERT also protects the accesses to entry 0 that follow.
        ASSERT_EQ(prompt.entries.size(), 1u);
        EXPECT_EQ(prompt.entries[0].caption, "Erreur");
        EXPECT_EQ(prompt.entries[0].text,
                  wxString::FromUTF8("Attention la mise à jour de la base de données n'a pas été correctement réalisée !!!"));
        EXPECT_EQ(prompt.entries[0].style, 516);
        ASSERT_FALSE(sink.lines.empty());
        EXPECT_TRUE(sink.lines[0].first.Contains(c.dropped)) << sink.lines[0].first;
        // Nothing recorded for the failed step.
        EXPECT_EQ(VersionRows(*engine).back(), c.version);
    }
}

TEST_F(UpgradeTest, AMissingInspectedTableWithoutASinkShowsOnlyTheErrorBox)
{
    // No statement failed: no "SQL Error" box before the one the upgrade's
    // failure gives.
    const wxString path = folder.File("nosink.db");
    auto engine = MakeSQLite(path, {"database/fixture/schema_219_sqlite.sql"});
    ASSERT_TRUE(engine);
    ASSERT_TRUE(engine->Query("Drop Table Evenement_Officiel"));
    ASSERT_TRUE(engine->Query("Insert Into Base_Version (Version, Libelle) Values (250, '')"));
    {
        myBase base(engine.get());
        // The upgrade stops at the failed step and the object can still be used, reporting the
        // version the database had before.
        EXPECT_EQ(base.GetBaseVersion(), 250);
    }
    // Joins the boxes into one text so that a wrong count shows which ones appeared.
    wxString shown;
    for (const auto& entry : prompt.entries)
        shown += entry.caption + ": " + entry.text + "\n";
    ASSERT_EQ(prompt.entries.size(), 1u) << shown;
    EXPECT_EQ(prompt.entries[0].caption, "Erreur");
    EXPECT_EQ(prompt.entries[0].style, 516);
}

TEST_F(UpgradeTest, TheWebDatabaseIsNeverUpgraded)
{
    std::unique_ptr<sqlSQLite> template_(MakeSQLite(folder.File("web.db"), {"database/fixture/schema_219_sqlite.sql"}));
    ASSERT_TRUE(template_);
    // Declared before the recording engine, which is given a reference to it, and so destroyed
    // after it.
    std::unique_ptr<sqlBase> schema(template_->GetNewBase(wxString(), wxString()));
    // The stand-in, of the web engine's kind.
    struct Web : RecordingServer
    {
        using RecordingServer::RecordingServer;
        // The kind is a member of the engine that is set here from a derived class. It must be
        // changed before myBase receives the engine, so that the upgrade sees it.
        void SetKind(int kind) { m_kind = kind; }
    };
    // Version 219 is far behind the current one, so on another kind of engine steps would be due.
    // Only the kind explains that none is sent.
    Web engine(*schema, 219);
    engine.SetKind(sqlEngineCURL);
    bool upgraded = true;
    myBase base(nullptr);
    base.SetEngine(&engine);
    EXPECT_TRUE(base.UpgradeBase(upgraded));
    // The flag is true here although nothing was sent, whereas a database already at the current
    // version gives false. It cannot be read as proof that steps ran.
    EXPECT_TRUE(upgraded);
    EXPECT_TRUE(engine.statements.empty());
}

TEST_F(UpgradeTest, SQLServerStatementsAreTransactSQL)
{
    auto sqlite = MakeSQLite(folder.File("template.db"), {"database/fixture/schema_219_sqlite.sql"});
    ASSERT_TRUE(sqlite);
    std::unique_ptr<sqlBase> schema(sqlite->GetNewBase(wxString(), wxString()));
    RecordingServer server(*schema, 219);
    // One official with two words and one with a single word: the first must give an update of Nom
    // and Prenom, the second an update of Nom alone.
    server.officials = {{1, "DUPONT Jean"}, {3, "MARTIN"}};
    server.SetMessage(&sink);
    {
        // The whole upgrade runs against the recording engine, so what can be checked afterwards
        // is the texts of its statements and their order.
        myBase base(&server);
    }
    EXPECT_TRUE(prompt.entries.empty()) << prompt.entries.front().text;
    EXPECT_TRUE(sink.lines.empty()) << sink.lines.front().first;

    // Serialised with an application lock, released at the end.
    ASSERT_FALSE(server.statements.empty());
    // With gives the statements that contain a text. A count of one shows that the lock is taken
    // once around the whole upgrade and not once for each step.
    EXPECT_TRUE(server.With("sp_getapplock").size() == 1);
    EXPECT_TRUE(server.With("sp_releaseapplock").size() == 1);
    // 47 version rows.
    EXPECT_EQ(server.With("Insert Into Base_Version").size(), 47u);
    // The connector of the timing records is kept.
    EXPECT_TRUE(server.With("Connector").empty()) << server.With("Connector").front();
    // No MySQL dialect.
    for (const wxString& s : server.statements)
    {
        // The steps mix upper and lower case in their keywords, so the search is made on an
        // upper-case copy and the texts sought must be in capitals too.
        const wxString upper = s.Upper();
        // The spaces around MODIFY and AFTER make them match as whole words, not as parts of a
        // longer name.
        for (const char* mysql : {" MODIFY ", "CHANGE COLUMN", "INT(11)", "ENGINE", " AFTER ", "USING BTREE",
                                  "AUTO_INCREMENT", "`", "ADD COLUMN", "IF NOT EXISTS", "DROP PRIMARY KEY"})
            EXPECT_FALSE(upper.Contains(mysql)) << s;
    }
    // The forms the steps write for SQL Server.
    for (const char* expected :
         {"ALTER TABLE Qrx ALTER COLUMN Nom CHAR(50) NULL",
          "ALTER TABLE Evenement_Contact ALTER COLUMN Site CHAR(150) NULL",
          "ALTER TABLE Resultat_Qualif ALTER COLUMN Critere CHAR(15) NULL",
          "ALTER TABLE Resultat_Chrono ALTER COLUMN Origine CHAR(1) NULL",
          "ALTER TABLE Epreuve_Transfert ALTER COLUMN Mot_de_passe CHAR(25) NULL",
          "ALTER TABLE Moniteur ALTER COLUMN Ecole CHAR(40) NULL",
          "ALTER TABLE Ouvreur ALTER COLUMN Prenom CHAR(30) NULL",
          "ALTER TABLE Epreuve ALTER COLUMN Date_epreuve DATE NULL",
          "Alter Table Epreuve_Nordique ALTER Column Piste char(40) null",
          "ALTER TABLE Resultat_Manche ADD Tps_penalite INT NULL",
          "ALTER TABLE Resultat_Parallele ADD Tps3_chrono INT NULL",
          "ALTER TABLE Regroupement ALTER COLUMN Libelle_Impression CHAR(30) NULL",
          "ALTER TABLE Resultat ALTER COLUMN Club CHAR(40) NULL",
          "ALTER TABLE Resultat_Duel ADD Chasuble CHAR(20) NULL",
          "Alter Table Liste Add Validfrom DATE NULL",
          "Alter Table Liste Add Commentaire VARCHAR(255) NULL",
          "Alter Table Evenement Add Code_calendrier CHAR(10) NULL",
          "Alter Table Evenement_Officiel Drop Column Identite",
          "Drop Table Coureur_FIS",
          "Update Evenement_Officiel Set Nom = 'DUPONT', Prenom = 'Jean' Where "
          "Code_evenement = 1 And Code_epreuve = 1 And Ordre = 1",
          "Update Evenement_Officiel Set Nom = 'MARTIN' Where Code_evenement = 1 And Code_epreuve = 1 And Ordre = 3",
          "ALTER TABLE tagID_Finish ADD LoopCanal VARCHAR(10) NOT NULL CONSTRAINT DF_tagID_Finish_LoopCanal DEFAULT ''",
          "ALTER TABLE tagID_Finish ADD PRIMARY KEY (Code,AdresseIP,TagID,Passage,LoopID,LoopCanal)",
          "Update Discipline Set Facteur_F = 300",
          "Create Index Resultat_Chrono_Dossard On Resultat_Chrono (Code_evenement, Code_manche, Dossard, Seq)"})
        EXPECT_EQ(server.With(wxString::FromUTF8(expected)).size(), 1u) << expected;
    // The bracket after the name ends it, so the entry for Tremplin does not also count
    // Tremplin_Compensation, nor tagID_Tour count tagID_TourPena.
    for (const char* created : {"CREATE TABLE Evenement_Matrice (", "CREATE TABLE lnt_duel (Id INT IDENTITY(1,1) NOT NULL",
                                "CREATE TABLE tagID_Correspondance (", "CREATE TABLE tagID_Tour (",
                                "CREATE TABLE tagID_TourPena (", "CREATE TABLE Tremplin (",
                                "CREATE TABLE Tremplin_Compensation (", "CREATE TABLE Resultat_Log (",
                                "CREATE TABLE Epreuve_Medaille ("})
        EXPECT_EQ(server.With(created).size(), 1u) << created;
    // The officials' names are filled before the column that held them goes.
    const auto position = [&](const wxString& part) {
        // Gives the place of the first statement containing the text, or -1 when there is none.
        for (size_t i = 0; i < server.statements.size(); ++i)
            if (server.statements[i].Contains(part))
                return static_cast<int>(i);
        return -1;
    };
    // A missing update would give -1 and pass as earlier. The checks above, which want each of
    // these statements exactly once, cover that case.
    EXPECT_LT(position("Update Evenement_Officiel Set Nom"), position("Drop Column Identite"));
    // The reference rows of steps 232 and 261 and the 2022 category script.
    EXPECT_FALSE(server.With("Insert Into Club_ZDPL").empty());
    // Run twice, this statement would move the birth years by two instead of one, so exactly one
    // is wanted.
    EXPECT_EQ(server.With("Update Categorie Set An_min = An_min + 1").size(), 1u);
}
