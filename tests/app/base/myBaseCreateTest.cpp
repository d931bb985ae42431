// Creating events on SQLite, on the test MariaDB and through the web
// database script: a prepared event stored whole with its defaults or not at
// all, the ski-school race, and the forerunners' base times with the medal
// thresholds computed from them.
#include <memory>
#include <optional>

#include <gtest/gtest.h>
#include <wx/file.h>

#include "advTools.h"
#include "myBase.h"
#include "myBaseTestSupport.h"
#include "sqlCURL.h"
#include "sqlCURLTestSupport.h"
#include "sqlChrono.h"
#include "sqlDate.h"
#include "sqlRecord.h"

namespace
{
using Texts = std::vector<wxString>;

// A copy of the base's tables without rows, for an event to prepare.
std::unique_ptr<myBase> Prepared(const myBase& b)
{
    // The copy brings along any rows the base holds at that moment, so each table is emptied
    // before a test fills it. The caller owns the result, and each call gives a separate base to
    // prepare.
    auto prepared = std::make_unique<myBase>(b);
    for (int t = 0; t < prepared->GetNbTables(); ++t)
        prepared->GetTableByIndex(t)->RemoveAllRows();
    return prepared;
}

// Appends a row of texts by column name ("null" for a null cell).
int AddRow(sqlTable* table, std::initializer_list<std::pair<const char*, const char*>> cells)
{
    // The new record takes its columns from the table and starts with every cell null. That is why
    // the loop below can pass over "null": the cell is already so, just like a column left out of
    // the list.
    sqlRecord record(*table->GetRecord(), true);
    record.SetNull(-1, true);
    // The row has to be in the table before its cells are set, because they are written by column
    // name and row index.
    const int row = table->AddRow(&record);
    for (const auto& [column, text] : cells)
        if (wxString(text) != "null")
            table->SetCellByName(column, row, wxString::FromUTF8(text));
    return row;
}

// A KVB event of two races without race codes, with a result whose race is
// not given.
void PrepareKVB(myBase& prepared, const char* transferFile)
{
    // The event has a start date but no end date and no codex, so both must be worked out while it
    // is inserted. The date of the first race, 2024/01/12, is what the end date is expected to
    // become.
    AddRow(prepared.GetTable("Evenement"), {{"Nom", "Coupe"},
                                            {"Code_activite", "ALP"},
                                            {"Code_entite", "KVB"},
                                            {"Code_saison", "2024"},
                                            {"Date_debut", "2024/01/10"}});
    // The first race names no sex and no entity, and the second carries the entity FIS inside a
    // KVB event. Between them they show which values are filled in when absent and which are
    // replaced by those of the event.
    AddRow(prepared.GetTable("Epreuve"),
           {{"Code_discipline", "GS"}, {"Fichier_transfert", transferFile}, {"Date_epreuve", "2024/01/12"}});
    AddRow(prepared.GetTable("Epreuve"), {{"Code_discipline", "SL"}, {"Code_entite", "FIS"}, {"Sexe", "F"}});
    AddRow(prepared.GetTable("Resultat"), {{"Code_coureur", "C1"}, {"Nom", "Un"}});
}

// Runs once per database engine on the base, connection and message sink of the parent fixture.
// Both helpers query the database itself, so a check sees what was really stored and not what the
// tables in memory hold.
class CreateEventTest : public CompetitionTest
{
protected:
    std::vector<wxString> Rows(const wxString& sql) const { return StoredRows(*db->engine, sql); }
    // The fallback of -1 keeps a query without a result apart from a true count of 0, which many
    // checks below expect.
    int Count(const wxString& sql) const { return db->engine->SelectInt(sql, -1); }
};
} // namespace

TEST_P(CreateEventTest, PreparedEventIsStoredWithItsDefaults)
{
    myBase& b = *base;
    auto prepared = Prepared(b);
    PrepareKVB(*prepared, "ABCDEFGHIJ");
    // A positive result is the code of the new event, and the later queries use it to find the
    // event's rows. The messages of the sink are printed if the insertion fails.
    const int code = b.InsertBaseEvenement(prepared.get());
    ASSERT_GT(code, 0) << SinkLines(sink);
    // The codex follows the transfer file of the first race with two characters replaced: in
    // ABCDEFGHIJ the fourth, D, becomes T and the eighth, H, becomes 0. The second race has no
    // date, and this does not disturb the end date.
    EXPECT_EQ(Rows(wxString::Format(
                  "Select Nom, Codex, Date_debut, Date_fin, Code_gestion From Evenement Where Code = %d", code)),
              Texts{"Coupe/ABCTEFG0IJ/2024/01/10/2024/01/12/" + wxString::Format("%ld", advTools::GetDriveSerial())});
    // The races are numbered 1 and 2 in the order they were prepared. The FIS of the second race
    // gives way to the event's KVB, while its sex F is kept; the first race, without one, gets T.
    EXPECT_EQ(Rows(wxString::Format("Select Code_epreuve, Code_activite, Code_entite, Code_saison, Code_origine, "
                                    "Code_calendrier, Code_gestion, Code_niveau, Code_regroupement, Sexe, "
                                    "Fichier_transfert From Epreuve Where Code_evenement = %d Order By Code_epreuve",
                                    code)),
              (Texts{"1/ALP/KVB/2024/KVB/LOCAL/11/KVB/KVB/T/ABCDEFGHIJ", "2/ALP/KVB/2024/KVB/LOCAL/11/KVB/KVB/F/"}));
    // A result that names no race is attached to race 1.
    EXPECT_EQ(Rows(wxString::Format("Select Code_coureur, Code_epreuve From Resultat Where Code_evenement = %d", code)),
              Texts{"C1/1"});
    // The prepared base is left as it was.
    EXPECT_TRUE(prepared->GetTable("Epreuve")->IsCellNullByName("Code_epreuve", 0));

    // A transfer file of 7 characters gives no national codex; another
    // entity takes the file as it is.
    auto seven = Prepared(b);
    PrepareKVB(*seven, "ABCDEFG");
    const int second = b.InsertBaseEvenement(seven.get());
    EXPECT_EQ(Rows(wxString::Format("Select Codex From Evenement Where Code = %d", second)), Texts{""});
    auto fis = Prepared(b);
    PrepareKVB(*fis, "FIS1234");
    // The entity is changed after the preparation, which writes KVB. The codex is then the
    // transfer file unchanged, although FIS1234 also has 7 characters, the length that gave an
    // empty codex just above.
    fis->GetTable("Evenement")->SetCellByName("Code_entite", 0, "FIS");
    const int third = b.InsertBaseEvenement(fis.get());
    EXPECT_EQ(Rows(wxString::Format("Select Codex From Evenement Where Code = %d", third)), Texts{"FIS1234"});
}

// A child row that cannot be written leaves nothing of the new event.
TEST_P(CreateEventTest, FailedChildWriteLeavesNoPartOfTheEvent)
{
    myBase& b = *base;
    auto prepared = Prepared(b);
    PrepareKVB(*prepared, "ABCDEFGHIJ");
    // This row gives the insertion something to write to the table that is about to disappear, so
    // that the failure comes from a child table and not from the event or its races.
    AddRow(prepared->GetTable("Resultat_Qualif"), {{"Code_coureur", "C1"}});
    AddRow(prepared->GetTable("Epreuve_Transfert"), {{"Code_epreuve", "1"}, {"Mot_de_passe", "secretT"}});
    // The table is dropped after the copy was prepared, so the prepared base still knows its
    // columns and can hold a row for it. Only the write to the database fails.
    ASSERT_TRUE(db->Run({"Drop Table Resultat_Qualif"}));
    EXPECT_EQ(b.InsertBaseEvenement(prepared.get()), -1);
    EXPECT_EQ(Count("Select Count(*) From Evenement"), 0);
    for (const sqlTable* table : EventTables(b))
    {
        // The dropped table is passed over because counting its rows would give the fallback -1
        // and not 0.
        if (table->GetName() != "Resultat_Qualif")
        {
            EXPECT_EQ(Count("Select Count(*) From " + table->GetName()), 0) << table->GetName();
        }
    }

    // Nor when the table of the password is the one that fails: its
    // statement is not shown.
    prepared->GetTable("Resultat_Qualif")->RemoveAllRows();
    // Resultat_Qualif is still missing from the database, hence the emptying of its prepared rows
    // just before: otherwise it could be the one to fail again, and the password statement would
    // not be put to the test.
    ASSERT_TRUE(db->Run({"Drop Table Epreuve_Transfert"}));
    // Messages of the first failure are discarded, so that the loop below judges those of the
    // second attempt alone.
    sink.lines.clear();
    EXPECT_EQ(b.InsertBaseEvenement(prepared.get()), -1);
    EXPECT_EQ(Count("Select Count(*) From Evenement"), 0);
    // Looking for the absence of the password would also succeed with no message at all. The flag
    // therefore demands that some message names the failing table.
    bool reported = false;
    for (const auto& line : sink.lines)
    {
        EXPECT_FALSE(line.first.Contains("secret")) << line.first;
        reported = reported || line.first.Contains("Epreuve_Transfert");
    }
    EXPECT_TRUE(reported) << SinkLines(sink);
}

// Three inputs are refused with -1: no base, a base without tables, and a base whose tables exist
// but hold no event row. Together they raise three assertions, and nothing reaches the database.
TEST_P(CreateEventTest, MissingOrEmptyPreparedEventIsRefused)
{
    myBase& b = *base;
    AssertCounter asserts;
    EXPECT_EQ(b.InsertBaseEvenement(nullptr), -1);
    sqlBase empty;
    EXPECT_EQ(b.InsertBaseEvenement(&empty), -1);
    auto prepared = Prepared(b);
    EXPECT_EQ(b.InsertBaseEvenement(prepared.get()), -1);
    EXPECT_EQ(asserts.Count(), 3);
    EXPECT_EQ(Count("Select Count(*) From Evenement"), 0);
}

namespace
{
// A fixed moment, 7 February 2024 at 09:05:03, makes the local code predictable: month, day, hour,
// minute and second written together give 207090503, with no leading zero for the month.
wxDateTime FixedClock()
{
    return wxDateTime(7, wxDateTime::Feb, 2024, 9, 5, 3);
}
} // namespace

TEST_P(CreateEventTest, SkiSchoolRaceOfEachCircuit)
{
    myBase& b = *base;
    b.SetActiveSaison("2024");
    // The scope keeps the fixed clock in place for as long as it lives. Holding it in an optional
    // lets the test end it early with a reset, before the stored rows are compared.
    std::optional<myBase::ClockHook::Scope> fixedClock(std::in_place, &FixedClock);
    // These rows supply values expected further down: the sender's E42 becomes the origin of the
    // event, and the discipline's label Slalom opens its name. The race keeps QRX as its origin.
    ASSERT_TRUE(db->Run({"Insert Into Expediteur (Nation, Comite) Values ('QRX', 'E42')",
                         "Insert Into Discipline (Code_activite, Code_entite, Code_saison, Code, Libelle) Values "
                         "('QRX', 'QRX', '2024', 'GS', 'Geant'), ('QRX', 'QRX', '2024', 'QUALSTAG', 'Stage'), "
                         "('QRX', 'QRX', '2024', 'SL', 'Slalom')"}));
    struct Case
    {
        const char* discipline;
        wxString circuit;
        const char* grid;
        const char* info;
    };
    // The category grid depends on the discipline as well as on the circuit. GS without a circuit
    // gets BRISALP and the info "-", while QUALSTAG with the circuit BRISALP gets CHA/ALP. The
    // surf case must stay last, since the detailed checks after the loop look at the event it
    // creates.
    const Case cases[] = {
        {"GS", "MEMO", "CHA/ALP", "MEMO"},
        {"GS", "", "BRISALP", "-"},
        {"QUALSTAG", "BRISALP", "CHA/ALP", "BRISALP"},
        {"SL", myBase::kCircuitSurfQRX, "CHA/SURF", myBase::kCircuitSurfQRX},
    };
    for (const Case& c : cases)
    {
        const int code = b.CreateEvenementQRX(sqlDate(2024, 1, 12), "10h30", c.discipline, c.circuit);
        ASSERT_GT(code, 0) << SinkLines(sink);
        // The new event is also the current one in the base's own record, so a caller can go on
        // with it without loading it first.
        EXPECT_EQ(b.GetRecord("Evenement")->GetIntByName("Code"), code);
        const wxString where = wxString::Format(" Where Code_evenement = %d", code);
        EXPECT_EQ(Rows("Select Code_grille_categorie, Info From Epreuve" + where),
                  Texts{wxString(c.grid) + "/" + c.info})
            << c.discipline << " " << c.circuit;
    }
    fixedClock.reset();
    // The highest code belongs to the event created last, the slalom, which relies on codes rising
    // from one creation to the next.
    const int code = Count("Select Max(Code) From Evenement");
    EXPECT_EQ(Rows(wxString::Format("Select Code_activite, Code_entite, Code_saison, Code_origine, Code_local, Nom, "
                                    "Code_gestion From Evenement Where Code = %d",
                                    code)),
              Texts{wxString::FromUTF8("QRX/QRX/2024/E42/207090503/Slalom du 12/01/24 à 10h30/") +
                    wxString::Format("%ld", advTools::GetDriveSerial())});
    // Apart from the discipline, date and start time passed in, the race is made of fixed values:
    // one run, category *, sex T and race number 1.
    EXPECT_EQ(Rows(wxString::Format("Select Code_epreuve, Code_activite, Code_entite, Code_origine, Code_niveau, "
                                    "Code_regroupement, Code_saison, Sexe, Code_calendrier, Code_gestion, "
                                    "Code_categorie, Nombre_de_manche, Code_discipline, Date_epreuve, Tir "
                                    "From Epreuve Where Code_evenement = %d",
                                    code)),
              Texts{"1/QRX/QRX/QRX/QRX/QRX/2024/T/LOCAL/11/*/1/SL/2024/01/12/10h30"});
}

// The race of a ski-school event is checked: without it, no event stays.
TEST_P(CreateEventTest, SkiSchoolEventWithoutItsRaceIsNotKept)
{
    myBase& b = *base;
    // Only the table of the races is missing, so the row of the event could be written by itself.
    // The count of 0 shows that it does not remain.
    ASSERT_TRUE(db->Run({"Drop Table Epreuve"}));
    EXPECT_EQ(b.CreateEvenementQRX(sqlDate(2024, 1, 12), "10h30", "GS", ""), -1);
    EXPECT_EQ(Count("Select Count(*) From Evenement"), 0);
}

// ---------------------------------------------------------------- forerunners and medals

namespace
{
// Event 6, one race of the discipline, forerunners of run 1 (one of run 2).
::testing::AssertionResult MakeForerunners(CompetitionDatabase& db, const char* discipline, const char* distance,
                                           const char* forerunners)
{
    // Each forerunner is given as a tuple in column order: event, race, run, code, name, time in
    // milliseconds and handicap. The medals are inserted with 20 before 12.5, so a result starting
    // with 12.5 shows that they are ordered by their bound and not by insertion.
    return db.Run({
        wxString::Format("Insert Into Evenement (Code, Nom) Values (6, 'Ecole')"),
        wxString::Format("Insert Into Epreuve (Code_evenement, Code_epreuve, Code_discipline, Code_saison, Distance, "
                         "Montee_maxi) Values (6, 1, '%s', '2024', '%s', 300)",
                         discipline, distance),
        wxString("Insert Into Epreuve_Alpine_Manche_Ouvreur (Code_evenement, Code_epreuve, Code_manche, Code, Matric, "
                 "Tps, Handicap) Values ") +
            forerunners,
        wxString::Format("Insert Into Medaille (Code_discipline, Borne_sup, Libelle) Values ('%s', 20, 'Bronze'), "
                         "('%s', 12.5, 'Argent')",
                         discipline, discipline),
    });
}
} // namespace

TEST_P(CreateEventTest, ForerunnerBaseTimes)
{
    myBase& b = *base;
    ASSERT_TRUE(MakeForerunners(*db, "GS", "",
                                "(6, 1, 1, 1, 'A', 60000, 5), (6, 1, 1, 2, 'B', 57140, 0), "
                                "(6, 1, 1, 3, 'C', 1, 0), (6, 1, 1, 4, 'D', 50000, -100), "
                                "(6, 1, 1, 5, 'E', 58000, NULL), (6, 1, 2, 1, 'F', 10000, 0)"));
    // The race has to be loaded first, because the calculation takes no event or race code and
    // works on the one in the base.
    b.LoadEpreuve(6, -1);
    int best = -2;
    // Percent mode: 60000 x 100 / 105 = 57142.86, cut to 57140; the tie
    // keeps the first; 1 ms is no time; -100 % and no handicap give none.
    EXPECT_EQ(b.CalculTempsBaseOuvreur(0, true, nullptr, &best), 57140);
    // The index of the best forerunner comes back through the last argument. It starts at -2, so a
    // call that left it untouched would be noticed.
    EXPECT_EQ(best, 0);
    const wxString stored =
        "Select Matric, Base From Epreuve_Alpine_Manche_Ouvreur Where Code_manche = 1 Order By Code";
    // Forerunners without a usable time or handicap are stored with a base of -1, which keeps them
    // apart from one whose base time is still unknown.
    EXPECT_EQ(Rows(stored), (Texts{"A/57140", "B/57140", "C/-1", "D/-1", "E/-1"}));
    // The calculation leaves the record of the run's table on the best forerunner, so its name can
    // be read straight away.
    EXPECT_EQ(b.GetTable("Epreuve_Alpine_Manche_Ouvreur_M1")->GetRecord()->GetStringByName("Matric"), "A");

    // Factor mode: 60000 x 0.95 = 57000; a read-only station stores nothing.
    ASSERT_TRUE(db->Run({"Update Epreuve_Alpine_Manche_Ouvreur Set Handicap = 0.95 Where Code = 1"}));
    b.SetNoWrite(true);
    // With handicaps read as factors, the 0 of B no longer means "no change": 57140 x 0 = 0, which
    // is the lowest value and the one returned. A's 57000 is therefore checked in its own row.
    EXPECT_EQ(b.CalculTempsBaseOuvreur(1, false, nullptr, &best), 0);
    // The new handicap was written straight to the database, so finding 57000 in memory shows that
    // the calculation reads the forerunners again. The stored value stays at 57140 until writing
    // is allowed.
    EXPECT_EQ(b.GetTable("Epreuve_Alpine_Manche_Ouvreur_M1")->GetCellIntByName("Base", 0), 57000);
    EXPECT_EQ(Rows(stored).front(), "A/57140");
    b.SetNoWrite(false);
    EXPECT_EQ(b.CalculTempsBaseOuvreur(1, false, nullptr, &best), 0);
    EXPECT_EQ(Rows(stored).front(), "A/57000");

    // The best one of every race, or all those with a base time.
    std::unique_ptr<sqlTable> one(b.GetTableOuvreurBase(6, 1, true));
    // B comes first with its base of 0 from the factor mode. C, D and E are in neither list
    // because they have no base time.
    EXPECT_EQ(Cells(one.get(), "Matric"), Texts{"B"});
    std::unique_ptr<sqlTable> all(b.GetTableOuvreurBase(6, 1, false));
    EXPECT_EQ(Cells(all.get(), "Matric"), (Texts{"A", "B"}));
}

TEST_P(CreateEventTest, MedalThresholdsInWholeMilliseconds)
{
    myBase& b = *base;
    ASSERT_TRUE(MakeForerunners(*db, "GS", "", "(6, 1, 1, 1, 'A', 61230, 0), (6, 1, 1, 2, 'B', 70000, 0)"));
    const wxString format = "[P10]%-1h%-1m%2s.%2f";
    std::unique_ptr<sqlTable> table(b.CreateTableOuvertureMedaille(6, 1, format));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetName(), "Ouverture_Medaille");
    // The first row holds the bounds and the second the times, counted from the best base of
    // 61230. The values match 61230 x 112 / 100 = 68577, cut to 68570, and 61230 x 120 / 100 =
    // 73476, cut to 73470; the bound itself is still shown as 12.5.
    EXPECT_EQ(Cells(table.get(), "Label,M1,M2"),
              (Texts{"%/12.5/20", "Temps/" + sqlChrono::FormatChrono(68570, format) + "/" +
                                      sqlChrono::FormatChrono(73470, format)}));
    EXPECT_EQ(table->GetColumnLabelByName("M1"), "Argent");
    EXPECT_EQ(table->GetColumnLabelByName("M2"), "Bronze");
}

TEST_P(CreateEventTest, MedalThresholdsOfJumpingClimbingAndNoForerunner)
{
    myBase& b = *base;
    const wxString format = "[P10]%-1h%-1m%2s.%2f";
    const auto times = [&format](int m1, int m2) {
        return "Temps/" + sqlChrono::FormatChrono(m1, format) + "/" + sqlChrono::FormatChrono(m2, format);
    };
    // In jumping the handicap is a factor, so 1 leaves the result as it is. The percentage is
    // taken off the base here, where the GS race above adds it, and the higher bound gives the
    // lower threshold.
    ASSERT_TRUE(MakeForerunners(*db, "SAUT", "EURO", "(6, 1, 1, 1, 'A', 61230, 1)"));
    std::unique_ptr<sqlTable> jump(b.CreateTableOuvertureMedaille(6, 1, format));
    // 61230 x 1 (factor); (100 - 12.5) x 61230 = 5357625 -> 53570; 80 -> 48980.
    EXPECT_EQ(Cells(jump.get(), "Label,M1,M2"), (Texts{"%/12.5/20", times(53570, 48980)}));

    // Race and medals change discipline together because the medals are found by it. The times are
    // cleared to show that climbing needs no forerunner: its thresholds come from the race's 300 m
    // of ascent, 300 / 12.5 = 24 hours and 300 / 20 = 15 hours.
    ASSERT_TRUE(
        db->Run({"Update Epreuve Set Code_discipline = 'TRACE'", "Update Medaille Set Code_discipline = 'TRACE'",
                 "Update Epreuve_Alpine_Manche_Ouvreur Set Tps = NULL"}));
    std::unique_ptr<sqlTable> climb(b.CreateTableOuvertureMedaille(6, 1, format));
    // 300 m an hour at 12.5: 86400 s; at 20: 54000 s.
    EXPECT_EQ(Cells(climb.get(), "Label,M1,M2"), (Texts{"%/12.5/20", times(86400000, 54000000)}));

    ASSERT_TRUE(db->Run({"Update Epreuve Set Code_discipline = 'GS'", "Update Medaille Set Code_discipline = 'GS'"}));
    std::unique_ptr<sqlTable> none(b.CreateTableOuvertureMedaille(6, 1, format));
    // Back in GS there is still no time to start from. Both rows are returned all the same, with
    // the bounds filled in and the times empty.
    EXPECT_EQ(Cells(none.get(), "Label,M1,M2"), (Texts{"%/12.5/20", "Temps//"}));
}

// Parameterized tests do not run until their suite is instantiated, which this line does for the
// engines under test.
RT_ON_EVERY_ENGINE(CreateEventTest);

// ---------------------------------------------------------------- the web database

// Through the web database script, whose statements of a batch are sent
// together: the event and its child rows, then a batch that fails, which
// leaves nothing of its event.
TEST(CreateEventWebTest, PreparedEventThroughTheWebDatabaseBatch)
{
    RT_REQUIRE_MYSQL();
    std::string required;
    RT_REQUIRE_SERVICE("RT_WEBDB_HOST", required);
    EnsureCurlGlobal();
    myBase::SetDataFolder(Resources());
    RecordingPrompt prompt;
    CurlSink sink;

    // The competition tables in the script's database, made directly.
    const MySQLServer server = MySQLServer::FromEnv();
    // A second, direct connection creates the tables and reads the results back, so what the web
    // engine wrote is not checked through the web engine itself.
    sqlMySQL maker("maker");
    ASSERT_TRUE(maker.Connect(server.host, "rt_web", server.user, server.password, server.port, "compress=0"));
    std::vector<wxString> tables;
    {
        wxString script;
        ASSERT_TRUE(wxFile(Resources() + "/database/mariadb/schema.sql").ReadAll(&script));
        wxString rest = script;
        while (rest.Contains("CREATE TABLE `"))
        {
            rest = rest.AfterFirst('`');
            tables.push_back(rest.BeforeFirst('`'));
            rest = rest.AfterFirst('`');
        }
    }
    const auto dropAll = [&]() {
        for (const wxString& table : tables)
            maker.Query("Drop Table If Exists " + table);
    };
    // A failed ASSERT leaves the test before its final cleanup, so tables of an interrupted run
    // may still be there. They are dropped before the schema creates them anew.
    dropAll();
    ASSERT_TRUE(RunScripts(maker, {"database/mariadb/schema.sql", "database/reference.sql"}));

    sqlCURL web("web");
    web.SetMessage(&sink);
    ASSERT_TRUE(web.Connect(MySQLServer::Env("RT_WEBDB_HOST"), MySQLServer::Env("RT_WEBDB_PATH"),
                            MySQLServer::Env("RT_WEBDB_CONNECT"), "", 0, ""))
        << sink.All();
    // The login is tried only once the profile has been accepted, because the second operand is
    // not evaluated when the first is false.
    ASSERT_TRUE(web.SetProfile(MySQLServer::Env("RT_WEBDB_KVB_PROFILE")) && web.Login(MySQLServer::Env("RT_WEBDB_CODE")))
        << sink.All();
    {
        // The base works through the web engine by pointer, so this block ends its life before the
        // tables are dropped and while the engine still exists.
        myBase b(&web);
        auto prepared = Prepared(b);
        PrepareKVB(*prepared, "ABCDEFGHIJ");
        const int code = b.InsertBaseEvenement(prepared.get());
        ASSERT_GT(code, 0) << sink.All();
        EXPECT_EQ(StoredRows(maker, wxString::Format("Select Codex From Evenement Where Code = %d", code)),
                  Texts{"ABCTEFG0IJ"});
        EXPECT_EQ(StoredRows(maker, wxString::Format("Select Code_epreuve, Sexe From Epreuve Where Code_evenement = %d "
                                                     "Order By Code_epreuve",
                                                     code)),
                  (Texts{"1/T", "2/F"}));
        EXPECT_EQ(
            StoredRows(maker, wxString::Format("Select Code_epreuve From Resultat Where Code_evenement = %d", code)),
            Texts{"1"});

        // A competitor renamed and deleted through the script: the codes
        // reach it as literals.
        const wxString first = maker.SelectString(
            wxString::Format("Select Code_coureur From Resultat Where Code_evenement = %d", code), "");
        ASSERT_FALSE(first.empty());
        // The string is D'ARC\1 once C++ has read it. Both the quote and the backslash have a
        // meaning inside a MariaDB literal, so the code survives only if each is escaped.
        const wxString renamed = "D'ARC\\1";
        EXPECT_TRUE(b.ChangeCodeCoureur(first, renamed, code, nullptr)) << sink.All();
        EXPECT_EQ(StoredRows(maker, wxString::Format("Select Code_coureur From Resultat Where Code_evenement = %d", code)),
                  Texts{renamed});
        EXPECT_FALSE(b.ChangeCodeCoureur(renamed, "ABC", code, nullptr));
        // Deleting by the earlier code and then counting 0 also shows that the refused change to
        // ABC altered nothing; otherwise the row would still be there.
        EXPECT_TRUE(b.DeleteCoureursResultat({renamed}, code)) << sink.All();
        EXPECT_EQ(maker.SelectInt(wxString::Format("Select Count(*) From Resultat Where Code_evenement = %d", code), -1),
                  0);

        // The batch fails on its last table: the event is removed again.
        AddRow(prepared->GetTable("Resultat_Qualif"), {{"Code_coureur", "C1"}});
        ASSERT_TRUE(maker.Query("Drop Table Resultat_Qualif"));
        EXPECT_EQ(b.InsertBaseEvenement(prepared.get()), -1);
        // The one event left is that of the first, successful insertion. The two counts after it
        // look for child rows under another code, which would be remains of the failed batch.
        EXPECT_EQ(maker.SelectInt("Select Count(*) From Evenement", -1), 1);
        EXPECT_EQ(
            maker.SelectInt(wxString::Format("Select Count(*) From Epreuve Where Code_evenement <> %d", code), -1), 0);
        EXPECT_EQ(
            maker.SelectInt(wxString::Format("Select Count(*) From Resultat Where Code_evenement <> %d", code), -1), 0);
    }
    dropAll();
    // The data folder is static and would outlast this test, so it is set back to empty for those
    // that follow.
    myBase::SetDataFolder(wxString());
}
