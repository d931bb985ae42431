// The competition database object: first run, the schema read with its
// presentation, copies, the column helpers, the reference-data import and
// the background jobs.
#include <chrono>
#include <memory>
#include <thread>

#include <gtest/gtest.h>
#include <lua.hpp>
#include <wx/datetime.h>

#include "advFileTestSupport.h"
#include "advXmlDocument.h"
#include "luaArgs.h"
#include "luaDataLibraries.h"
#include "luaLibraries.h"
#include "luaToolsTestSupport.h"
#include "myBase.h"
#include "myBaseTestSupport.h"
#include "myBaseThread.h"
#include "sqlChrono.h"
#include "sqlMySQL.h"
#include "sqlMySQLTestSupport.h"
#include "testMessageLines.h"

namespace
{
// The alignment expected of the centred columns Sexe and Codex_obligatoire. A column that is not
// centred, such as Penalite_appliquee, is expected to answer 0.
constexpr int kCentred = 2304;

// The engines opened by NewDatabase write their messages to sink through a plain pointer. Because
// the engines are locals of the test bodies, they are gone before the fixture's sink and folder
// are destroyed. An engine kept longer than the test body would break that order.
class BaseTest : public ::testing::Test
{
protected:
    // The data folder is static, shared by the whole process, so TearDown sets it back even when a
    // test has redirected it, as the failed-creation test does.
    void SetUp() override { myBase::SetDataFolder(Resources()); }
    void TearDown() override { myBase::SetDataFolder(wxString()); }

    // A new database file and a connection to it.
    std::unique_ptr<sqlSQLite> NewDatabase(const wxString& name = "base.db")
    {
        // The name lets one test hold two databases side by side in the same folder. Any failure
        // comes back as a null pointer, which the callers have to test before they build a myBase
        // on it.
        const wxString path = folder.File(name);
        if (!myBase::CreateDatabaseFile(path))
            return nullptr;
        auto engine = OpenSQLite(path);
        if (engine)
            engine->SetMessage(&sink);
        return engine;
    }

    RecordingPrompt prompt;
    MessageLines sink;
    TempFolder folder;
};

// Fetches a table that must be there. A missing one is recorded as a failure, but the test goes on
// with the null pointer, because the ASSERT macros cannot be used in a function that returns a
// value.
sqlTable* Table(myBase& base, const char* name)
{
    sqlTable* table = base.GetTable(name);
    EXPECT_NE(table, nullptr) << name;
    return table;
}
} // namespace

// ---------------------------------------------------------------- first run and the schema read

TEST_F(BaseTest, AMissingDatabaseFileIsCreatedAtTheCurrentVersionWithItsReferenceRows)
{
    const wxString path = folder.File("profils/local.db");
    ASSERT_FALSE(wxFileExists(path));
    ASSERT_TRUE(myBase::CreateDatabaseFile(path));
    // RemoveFiles is used for its count here: zero removed means that the creation left no
    // temporary file behind.
    EXPECT_EQ(folder.RemoveFiles("*.tmp*"), 0u);
    auto engine = OpenSQLite(path);
    ASSERT_TRUE(engine);
    // Counts the assertions raised from here on. The base is built in a block of its own, so that
    // reading the schema is covered and the base is gone before the engine is closed further down.
    AssertCounter asserts;
    {
        myBase base(engine.get());
        EXPECT_EQ(base.GetBaseVersion(), myBase::kCurrentVersion);
        EXPECT_EQ(asserts.Count(), 0);
    }
    EXPECT_TRUE(prompt.entries.empty());
    EXPECT_EQ(VersionRows(*engine), std::vector<int>{myBase::kCurrentVersion});
    EXPECT_EQ(engine->SelectInt("Select count(*) From Sexe", 0), 3);
    EXPECT_EQ(engine->SelectString("Select Libelle From Activite Where Code = 'TM'"), wxString::FromUTF8("Télémark"));
    EXPECT_GT(engine->SelectInt("Select count(*) From Saison", 0), 0);
    // The columns the program reads beside: the points lists' order and
    // description, the timing records' connector.
    std::unique_ptr<sqlTable> lists(engine->SelectTable(
        "Select Code_liste, Commentaire From Liste Where Type_classement = 'FAU' Order By Validfrom, Code_liste"));
    EXPECT_TRUE(lists);
    // No row has to match: the statement is accepted only if the Connector column exists, and that
    // is all the check needs.
    EXPECT_TRUE(engine->Query("Update Resultat_Chrono Set Connector = 'COM1' Where Seq = 0"));
    EXPECT_TRUE(prompt.entries.empty());

    // An existing file is left as it is.
    ASSERT_TRUE(engine->Query("Insert Into Evenement (Nom) Values ('Course du matin')"));
    // The connection is closed before the file is handed to CreateDatabaseFile again. The event
    // inserted just before is the marker: a file created anew would count 0 events instead of 1.
    engine.reset();
    ASSERT_TRUE(myBase::CreateDatabaseFile(path));
    engine = OpenSQLite(path);
    EXPECT_EQ(engine->SelectInt("Select count(*) From Evenement", 0), 1);
}

TEST_F(BaseTest, ADatabaseFileThatCannotBeMadeLeavesNothingBehind)
{
    myBase::SetDataFolder(folder.path); // no schema there
    const wxString path = folder.File("local.db");
    EXPECT_FALSE(myBase::CreateDatabaseFile(path));
    EXPECT_FALSE(wxFileExists(path));
    // The pattern takes any name, so a half-written database or a temporary file under another
    // name would be counted too.
    EXPECT_EQ(folder.RemoveFiles("*"), 0u);
}

TEST_F(BaseTest, TheSchemaReadLabelsTheColumnsOfTheMainTables)
{
    auto engine = NewDatabase();
    ASSERT_TRUE(engine);
    // The constructor reads the schema from the engine and puts labels, widths, alignments and
    // formats on the tables, so the checks below need no further call. Accented labels go through
    // FromUTF8 because the literals are UTF-8 bytes.
    myBase base(engine.get());
    sqlTable* resultat = Table(base, "Resultat");
    EXPECT_EQ(resultat->GetColumnLabelByName("Prenom"), wxString::FromUTF8("Prénom"));
    EXPECT_EQ(resultat->GetColumnWidthByName("Prenom"), 15);
    EXPECT_EQ(resultat->GetColumnAlignmentByName("Sexe"), kCentred);
    EXPECT_EQ(resultat->GetColumnLabelByName("Etat_inscription"), wxString::FromUTF8("Hébergement"));
    EXPECT_EQ(Table(base, "Coureur")->GetColumnFormatByName("Naissance"), "%2D/%2M/%4Y");
    EXPECT_EQ(Table(base, "Comite")->GetColumnFormatByName("Numero"), "%#02ld");
    EXPECT_EQ(Table(base, "Club")->GetColumnLabelByName("Numero_comite"), wxString::FromUTF8("n°Cr."));
    EXPECT_EQ(Table(base, "Epreuve")->GetColumnAlignmentByName("Codex_obligatoire"), kCentred);
    EXPECT_EQ(Table(base, "Epreuve")->GetColumnAlignmentByName("Penalite_appliquee"), 0);
    EXPECT_EQ(Table(base, "Tremplin")->GetColumnFormatByName("Compensation_elan"), "%.4lf");
    EXPECT_EQ(Table(base, "Resultat_Journal")->GetColumnWidthByName("Date_action"), 24);
    EXPECT_EQ(Table(base, "Epreuve_Alpine_Manche_Ouvreur")->GetColumnTypeByName("Base"), sqlTypeChrono);
}

TEST_F(BaseTest, PresentationSkipsOptionalTablesAndReportsMissingColumns)
{
    auto engine = NewDatabase();
    ASSERT_TRUE(engine);
    // The tables are dropped before the base is built, because the constructor is what reads the
    // schema. A whole table missing is accepted in silence, whereas a single column missing from
    // Resultat further down raises one assertion.
    ASSERT_TRUE(engine->Query("Drop Table Tremplin"));
    ASSERT_TRUE(engine->Query("Drop Table Resultat_Journal"));
    {
        AssertCounter asserts;
        myBase base(engine.get());
        EXPECT_EQ(asserts.Count(), 0);
    }
    ASSERT_TRUE(engine->Query("Alter Table Resultat Drop Column Centre"));
    AssertCounter asserts;
    // A second base is needed to see the altered table: the schema is read at construction. The
    // width of Categ then shows that one missing column does not keep the others from getting
    // their presentation.
    myBase base(engine.get());
    EXPECT_EQ(asserts.Count(), 1);
    EXPECT_EQ(Table(base, "Resultat")->GetColumnWidthByName("Categ"), 6);
}

TEST_F(BaseTest, IntermediateTimesOnSQLiteAreTimesAndRanks)
{
    auto engine = NewDatabase();
    ASSERT_TRUE(engine);
    // A column that is not there is passed over without a report.
    ASSERT_TRUE(engine->Query("Alter Table Resultat_Inter Drop Column Clt_cumul"));
    AssertCounter asserts;
    myBase base(engine.get());
    EXPECT_EQ(asserts.Count(), 0);
    sqlTable* inter = Table(base, "Resultat_Inter");
    for (const char* time : {"Tps_cumul", "Diff_cumul", "Diff", "Tps_chrono"})
        EXPECT_EQ(inter->GetColumnTypeByName(time), sqlTypeChrono) << time;
    EXPECT_EQ(inter->GetColumnTypeByName("Cltc_cumul"), sqlTypeRanking);
    // An index of -1 means that the column is absent, so the presentation has not added the
    // dropped column back.
    EXPECT_EQ(inter->GetIndexColumn("Clt_cumul"), -1);
}

// ---------------------------------------------------------------- the active season

namespace
{
// The day the base takes for today, for the case's life.
wxDateTime g_today;
// Fixes the day for as long as the object lives. The hook's function reads g_today at each call,
// and the member's destructor takes the hook off. The day itself is one shared variable that is
// not put back, so two scopes should not overlap; the tests keep theirs in separate blocks for
// that reason.
class TodayScope
{
public:
    explicit TodayScope(const wxDateTime& day) : m_clock([] { return g_today; }) { g_today = day; }
    TodayScope(const TodayScope&) = delete;
    TodayScope& operator=(const TodayScope&) = delete;

private:
    myBase::ClockHook::Scope m_clock;
};

// Settings with the given content under "main".
std::unique_ptr<advXmlDocument> SeasonSettings(const char* content)
{
    // The caller owns the document, while the application services get a plain pointer to it. The
    // tests therefore declare the settings before the services, so that they are destroyed after
    // them.
    auto settings = std::make_unique<advXmlDocument>();
    EXPECT_TRUE(settings->LoadFromString(wxString::Format("<main>%s</main>", content)));
    return settings;
}

// The competition database's script functions and a current database for
// the case's life.
sqlBase* g_current = nullptr;
// Installs the script libraries for one test and puts the former openers back at the end. It must
// exist before the script runs, and the base passed in must outlive it, since g_current keeps just
// the pointer.
class ScriptLibraries
{
public:
    explicit ScriptLibraries(sqlBase* current)
    {
        // The openers are saved before the two install calls, which replace them; saved
        // afterwards, the destructor would put the test's own openers back.
        for (luaLibrary kind : {luaLibrary::SqlBase, luaLibrary::CompetitionBase})
            m_previous.emplace_back(kind, luaLibraries::Get(kind));
        luaDataLibraries::Install();
        myBase::InstallLuaLibrary();
        g_current = current;
    }
    ~ScriptLibraries()
    {
        // The destructor's body runs before m_provider is destroyed, so from here until the hook
        // is removed the provider answers that there is no current database.
        g_current = nullptr;
        for (const auto& [kind, opener] : m_previous)
            luaLibraries::Set(kind, opener);
    }
    ScriptLibraries(const ScriptLibraries&) = delete;
    ScriptLibraries& operator=(const ScriptLibraries&) = delete;

private:
    std::vector<std::pair<luaLibrary, luaLibraries::Opener>> m_previous;
    // Answers the scripts' question for the current database. It reads g_current at each call, so
    // a test can set that to null halfway and have the next script run without a database. The
    // engine stays null: scripts reach it through the base.
    luaDataLibraries::CurrentBaseProviderHook::Scope m_provider{[](sqlBase*& base, sqlEngine*& engine) {
        base = g_current;
        engine = nullptr;
        return base != nullptr;
    }};
};
} // namespace

TEST(BaseSeason, ASeasonRunsFromJulyToJuneAndIsNamedByTheYearItEnds)
{
    struct Case
    {
        int day;
        wxDateTime::Month month;
        int year;
        const char* season;
    };
    // The time is 23:59 on each day, so the change falls between two neighbouring days: 30 June
    // 2026 still gives "2026" and 1 July 2026 gives "2027". In the failure text the month gets 1
    // added, because wxDateTime counts January as 0.
    for (const Case& c : {Case{30, wxDateTime::Jun, 2026, "2026"}, Case{1, wxDateTime::Jul, 2026, "2027"},
                          Case{17, wxDateTime::Dec, 2026, "2027"}, Case{31, wxDateTime::Dec, 2026, "2027"},
                          Case{1, wxDateTime::Jan, 2027, "2027"}, Case{30, wxDateTime::Jun, 2027, "2027"}})
        EXPECT_EQ(myBase::GetSaisonOfDate(wxDateTime(c.day, c.month, c.year, 23, 59)), c.season)
            << c.day << "/" << c.month + 1 << "/" << c.year;
}

TEST_F(BaseTest, TheActiveSeasonComesFromTheSettings)
{
    // This day alone would give season 2027. The settings say 2031, so the answers below show that
    // the settings win over the clock.
    TodayScope today(wxDateTime(17, wxDateTime::Dec, 2026));
    auto settings = SeasonSettings("<option soft_saison=\"2031\"/>");
    TestAppServices services;
    services.settings = settings.get();
    auto engine = NewDatabase();
    ASSERT_TRUE(engine);
    myBase base(engine.get());
    EXPECT_EQ(base.GetActiveSaison(), "2031");
    EXPECT_EQ(base.GetPreviousSaison(), "2030");
    EXPECT_EQ(myBase(base).GetActiveSaison(), "2031");
    // A setting already there is kept.
    EXPECT_FALSE(myBase::RememberSaisonSettings());
    EXPECT_EQ(settings->GetMainNode("option")->GetAttribute("soft_saison"), "2031");

    // Scripts read it: of the database object given, else of the current
    // database, else of the settings.
    myBase other(nullptr);
    // The base given to the script has a season of its own, 2029, so that the two answers tell
    // which source was read. It is declared before the console and thus outlives the Lua state
    // that refers to it.
    other.SetActiveSaison("2029");
    ScriptLibraries libraries(&base);
    RecordingSink lines;
    TestConsole console(&lines);
    lua_State* state = console.GetState();
    luaTools::PushSqlBase(state, &other);
    lua_setglobal(state, "other");
    // Called without an argument, the function asks the provider for the current database and gets
    // 2031; called as a method, it takes the object in front of the colon and gets 2029.
    ASSERT_TRUE(console.DoString("current = sqlBase.GetActiveSaison(); given = other:GetActiveSaison()"))
        << lines.Text(1).ToStdString();
    EXPECT_EQ(console.GetGlobalInt("current", 0), 2031);
    EXPECT_EQ(console.GetGlobalInt("given", 0), 2029);
    g_current = nullptr;
    ASSERT_TRUE(console.DoString("settings = sqlBase.GetActiveSaison()"));
    EXPECT_EQ(console.GetGlobalInt("settings", 0), 2031);
}

TEST_F(BaseTest, WithoutASeasonInTheSettingsTheFirstStartKeepsTodays)
{
    auto engine = NewDatabase();
    ASSERT_TRUE(engine);
    {
        // No settings at all: today's season, nothing to keep it in.
        TodayScope today(wxDateTime(30, wxDateTime::Jun, 2026));
        // The services are not set up yet at this point, so the season comes from the clock: 30
        // June 2026 is the last day of season 2026.
        EXPECT_EQ(myBase(engine.get()).GetActiveSaison(), "2026");
        EXPECT_FALSE(myBase::RememberSaisonSettings());
    }
    // The option node exists but has no soft_saison, which is the state of a first start.
    // RememberSaisonSettings then writes the attribute and answers true once; the second call
    // finds it there and answers false.
    auto settings = SeasonSettings("<option trace=\"0\"/>");
    TestAppServices services;
    services.settings = settings.get();
    {
        TodayScope today(wxDateTime(17, wxDateTime::Dec, 2026));
        EXPECT_EQ(myBase(engine.get()).GetActiveSaison(), "2027");
        EXPECT_TRUE(myBase::RememberSaisonSettings());
        EXPECT_EQ(settings->GetMainNode("option")->GetAttribute("soft_saison"), "2027");
        EXPECT_FALSE(myBase::RememberSaisonSettings());
    }
    // After 1 July the season stays the one kept.
    TodayScope later(wxDateTime(2, wxDateTime::Jul, 2027));
    // By the date alone 2 July 2027 belongs to season 2028. The 2027 written into the settings
    // above takes precedence, so the season does not change by itself.
    EXPECT_EQ(myBase(engine.get()).GetActiveSaison(), "2027");
    EXPECT_FALSE(myBase::RememberSaisonSettings());
}

// ---------------------------------------------------------------- copies

TEST_F(BaseTest, ACopiedBaseIsIndependentAndSharesTheEngine)
{
    auto engine = NewDatabase();
    ASSERT_TRUE(engine);
    ASSERT_TRUE(engine->Query("Insert Into Resultat (Code_evenement, Code_coureur, Nom) Values (1, 'A1', 'ALPHA')"));
    myBase source(engine.get());
    // The properties are changed from their defaults before the copy is made; otherwise a copy
    // that merely had the same defaults would pass the checks below.
    source.SetNoWrite(true);
    source.SetActiveSaison("2024");
    source.SetFormatChrono("[P100]%-1h%-1m%2s.%1f");
    ASSERT_EQ(engine->TableLoad(Table(source, "Resultat")), 1);
    Table(source, "Resultat")->SetColumnLabelByName("Nom", "Nom de famille");

    auto copy = std::make_unique<myBase>(source);
    EXPECT_EQ(copy->GetEngine(), engine.get());
    EXPECT_TRUE(copy->IsNoWrite());
    EXPECT_EQ(copy->GetActiveSaison(), "2024");
    EXPECT_EQ(copy->GetFormatChrono(), "[P100]%-1h%-1m%2s.%1f");
    EXPECT_EQ(copy->GetNbTables(), source.GetNbTables());
    sqlTable* copied = Table(*copy, "Resultat");
    ASSERT_NE(copied, Table(source, "Resultat"));
    EXPECT_EQ(copied->GetNbRows(), 1);
    EXPECT_EQ(copied->GetColumnLabelByName("Nom"), "Nom de famille");
    EXPECT_EQ(copied->GetPrimaryColumns(","), "Code_evenement,Code_coureur");

    // The copy is changed in four ways: a cell, an added row, the season and a removed table. Its
    // Resultat then holds two rows in memory, while the source must still show one row named
    // ALPHA, its season 2024 and its Sexe table.
    copied->SetCellByName("Nom", 0, "BETA");
    copied->AddRow();
    copy->SetActiveSaison("2025");
    copy->RemoveTable("Sexe");
    EXPECT_EQ(Table(source, "Resultat")->GetNbRows(), 1);
    EXPECT_EQ(Table(source, "Resultat")->GetCellByName("Nom", 0), "ALPHA");
    EXPECT_EQ(source.GetActiveSaison(), "2024");
    EXPECT_NE(source.GetTable("Sexe"), nullptr);

    // The copy never owned the engine.
    copy.reset();
    EXPECT_EQ(engine->SelectInt("Select count(*) From Resultat", -1), 1);
}

// ---------------------------------------------------------------- column helpers

TEST_F(BaseTest, AddColumnCodeEpreuveGivesTheFirstMatchingRace)
{
    // A base without an engine is enough here: the helper works on the tables it is given, without
    // reading the database.
    myBase base(nullptr);
    sqlTable races("Epreuve");
    races.AddColumnLong("Code_epreuve");
    races.AddColumnChar("Code_categorie");
    races.AddColumnChar("Sexe");
    races.AddColumnChar("Distance");
    sqlTable categories("Categorie");
    categories.AddColumnChar("Code");
    categories.AddColumnLong("An_min");
    categories.AddColumnLong("An_max");
    struct Race
    {
        int code;
        const char* category;
        const char* sexe;
        const char* distance;
    };
    // The order of the races matters, because the first match wins. Race 2 has no distance and
    // stands before race 3, which differs from it only by its distance of 5KM. The sex "T" accepts
    // both F and M.
    for (const Race& r : {Race{1, "U12F", "F", ""}, Race{2, "U14", "T", ""}, Race{3, "U14", "T", "5KM"}})
    {
        const int row = races.AddRow();
        races.SetCellInt(0, row, r.code);
        races.SetCell(1, row, r.category);
        races.SetCell(2, row, r.sexe);
        races.SetCell(3, row, r.distance);
    }
    for (const auto& [code, min, max] : {std::tuple{"U12F", 2008, 2009}, {"U14", 2010, 2011}})
    {
        const int row = categories.AddRow();
        categories.SetCell(0, row, code);
        categories.SetCellInt(1, row, min);
        categories.SetCellInt(2, row, max);
    }
    sqlTable competitors("Resultat");
    competitors.AddColumnLong("An");
    competitors.AddColumnChar("Sexe");
    competitors.AddColumnChar("Distance");
    struct Competitor
    {
        int an;
        const char* sexe;
        const char* distance;
        int expected;
    };
    // The birth year gives the category and the category gives the race, with both ends of the
    // range included. Born in 2010, F: U14, race 2. Born in 2009: U12F, race 1 for F, but -1 for
    // M. Born in 2011 with 5KM: race 2, since its empty distance matches first. 2015 fits no
    // category, so -1.
    const Competitor cases[] = {{2010, "F", "", 2}, {2009, "F", "", 1}, {2009, "M", "", -1}, {2011, "M", "5KM", 2},
                                {2015, "F", "", -1}, {0, "F", "", -1}};
    for (const Competitor& c : cases)
    {
        const int row = competitors.AddRow();
        // A year of 0 stands for a birth year left unset, which must give no race rather than a
        // match by accident.
        if (c.an)
            competitors.SetCellInt(0, row, c.an);
        competitors.SetCell(1, row, c.sexe);
        competitors.SetCell(2, row, c.distance);
    }
    ASSERT_TRUE(base.AddColumnCodeEpreuve(&competitors, &races, &categories));
    EXPECT_EQ(competitors.GetColumnLabelByName("Code_epreuve"), "Epreuve");
    EXPECT_EQ(competitors.GetColumnWidthByName("Code_epreuve"), 5);
    for (int row = 0; row < competitors.GetNbRows(); ++row)
        EXPECT_EQ(competitors.GetCellIntByName("Code_epreuve", row), cases[row].expected) << row;

    // A table holding the stored race gets it replaced, in its own column.
    const int columns = competitors.GetNbColumns();
    // The value 9 is no race code in the table, so finding 2 afterwards proves that the cell was
    // computed again. The column count shows that no second Code_epreuve was added.
    competitors.SetCellIntByName("Code_epreuve", 0, 9);
    ASSERT_TRUE(base.AddColumnCodeEpreuve(&competitors, &races, &categories));
    EXPECT_EQ(competitors.GetNbColumns(), columns);
    EXPECT_EQ(competitors.GetCellIntByName("Code_epreuve", 0), 2);

    AssertCounter asserts;
    EXPECT_FALSE(base.AddColumnCodeEpreuve(nullptr, &races, &categories));
    EXPECT_EQ(asserts.Count(), 1);
}

TEST_F(BaseTest, SplitPenaliteSplitsARunPenaltyIntoStages)
{
    myBase base(nullptr);
    sqlTable ranking("ranking");
    ranking.AddColumnChar("Penalite1");
    // The target columns are named by stage and then by run: Pena3_1 is the third stage of run 1.
    // SplitPenalite receives the run number 1 and finds the columns by these names.
    for (int i = 1; i <= 4; ++i)
        ranking.AddColumnLong(wxString::Format("Pena%d_1", i));
    ranking.AddColumnLong("Pena_total_1");
    struct Case
    {
        const char* activity;
        const char* text;
        int stages;
        int expected[4]; // -1: null
        int total;
    };
    // Both "/" and "-" separate stages, whatever the activity. In "1/0//2" the empty third part
    // becomes null and the total is 1+0+2 = 3. In " 2x / a" the digits in front count, giving 2,
    // and a part without digits gives 0, not null. Stages missing at the end are null, and an
    // empty text gives a total of 0.
    const Case cases[] = {
        {"ALP", "1/0//2", 4, {1, 0, -1, 2}, 3},   {"BIATH", "1-0-2", 4, {1, 0, 2, -1}, 3},
        {"BIATH", "1/2", 4, {1, 2, -1, -1}, 3},   {"ALP", "3-1", 4, {3, 1, -1, -1}, 4},
        {"ALP", " 2x / a", 4, {2, 0, -1, -1}, 2}, {"ALP", "", 4, {-1, -1, -1, -1}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.activity) + " " + c.text);
        // Emptying the table puts the new row at index 0 and leaves nothing from the case before.
        // The last row stays in place for the check after the loop.
        ranking.RemoveAllRows();
        const int row = ranking.AddRow();
        ranking.SetCell(0, row, c.text);
        base.SplitPenalite(&ranking, row, c.activity, 1, c.stages);
        for (int i = 0; i < 4; ++i)
        {
            const wxString column = wxString::Format("Pena%d_1", i + 1);
            if (c.expected[i] < 0)
                EXPECT_TRUE(ranking.IsCellNullByName(column, row)) << column;
            else
                EXPECT_EQ(ranking.GetCellIntByName(column, row, -9), c.expected[i]) << column;
        }
        // The default -9 sets a null total apart from a real 0: a total that was not written would
        // show up as -9 and fail.
        EXPECT_EQ(ranking.GetCellIntByName("Pena_total_1", row, -9), c.total);
    }
    // No stages: nothing is touched.
    ranking.SetCellNullByName("Pena_total_1", 0);
    base.SplitPenalite(&ranking, 0, "ALP", 1, 0);
    EXPECT_TRUE(ranking.IsCellNullByName("Pena_total_1", 0));
}

TEST_F(BaseTest, SetBaseFormatChronoTakesTheDisciplineElseTheActivityFormat)
{
    auto engine = NewDatabase();
    ASSERT_TRUE(engine);
    // Two disciplines are stored for ALP: SL with a usable format, and GS with the text 'x', which
    // is not a time format.
    ASSERT_TRUE(engine->Query("Insert Into Discipline (Code_activite, Code_entite, Code_saison, Code, Format_temps) "
                              "Values ('ALP', 'KVB', '2022', 'SL', '[P1]%-1h%-1m%2s.%3f')"));
    ASSERT_TRUE(engine->Query("Insert Into Discipline (Code_activite, Code_entite, Code_saison, Code, Format_temps) "
                              "Values ('ALP', 'KVB', '2022', 'GS', 'x')"));
    myBase base(engine.get());
    // The disciplines above are of the season the base looks them up in.
    base.SetActiveSaison("2022");
    struct Case
    {
        const char* activity;
        const char* entity;
        const char* discipline;
        const char* format;
    };
    // SL takes its stored format. GS falls back to the ALP format because 'x' cannot be used, and
    // an empty discipline does the same. BIATH has no stored SL, as the row belongs to ALP, so it
    // gets the BIATH format.
    for (const Case& c : {Case{"ALP", "KVB", "", "[P10]%-1h%-1m%2s.%2f"}, Case{"FOND", "", "", "[P100]%-1h%-1m%2s.%1f"},
                          Case{"ALP", "KVB", "SL", "[P1]%-1h%-1m%2s.%3f"},
                          Case{"ALP", "KVB", "GS", "[P10]%-1h%-1m%2s.%2f"},
                          Case{"BIATH", "KVB", "SL", "[P100]%-1h%-1m%2s.%1f"}})
    {
        SCOPED_TRACE(std::string(c.activity) + " " + c.discipline);
        // The same base is used throughout, so each call has to replace the formats left by the
        // one before. Time columns get the format itself, and difference columns the one that
        // GetDiffFormat derives from it.
        base.SetBaseFormatChrono(c.activity, c.entity, c.discipline);
        const wxString diff = sqlChrono::GetDiffFormat(c.format);
        EXPECT_EQ(Table(base, "Resultat")->GetColumnFormatByName("Tps_best"), c.format);
        EXPECT_EQ(Table(base, "Resultat")->GetColumnFormatByName("Diff"), diff);
        EXPECT_EQ(Table(base, "Resultat_Manche")->GetColumnFormatByName("Tps_bonus"), c.format);
        EXPECT_EQ(Table(base, "Resultat_Inter")->GetColumnFormatByName("Tps_cumul"), c.format);
        EXPECT_EQ(Table(base, "Resultat_Inter")->GetColumnFormatByName("Diff_cumul"), diff);
    }
    // The last case gave the columns the [P100] format, yet the base's own format is still the
    // [P10] one: the call sets column formats and leaves this value alone.
    EXPECT_EQ(base.GetFormatChrono(), "[P10]%-1h%-1m%2s.%2f");
}

TEST_F(BaseTest, ScoreIdentityAndCategoryOrderColumns)
{
    myBase base(nullptr);
    sqlTable ranking("ranking");
    ranking.AddColumnChar("Nom");
    ranking.AddColumnChar("Prenom");
    ranking.AddColumnChar("Categ");
    ranking.AddColumnRanking("Clt");
    // The rank column gets a format of its own so that it can be recognised on Note1_Clt, which
    // takes its format from Clt.
    ranking.SetColumnFormatByName("Clt", "%d.");
    for (const auto& [nom, prenom, categ] : {std::tuple{"DURAND", "Léo", "U14"}, {"PETIT", "Ana", "U99"}})
    {
        const int row = ranking.AddRow();
        ranking.SetCellByName("Nom", row, nom);
        ranking.SetCellByName("Prenom", row, wxString::FromUTF8(prenom));
        ranking.SetCellByName("Categ", row, categ);
    }

    EXPECT_TRUE(base.AddColumnsNotationClt(&ranking, "Note1", "%-.1lf"));
    // The second call finds Note1 already there and answers false, without counting as an error.
    EXPECT_FALSE(base.AddColumnsNotationClt(&ranking, "Note1", "%-.1lf"));
    EXPECT_EQ(ranking.GetColumnTypeByName("Note1"), sqlTypeDouble);
    EXPECT_EQ(ranking.GetColumnFormatByName("Note1"), "%-.1lf");
    EXPECT_EQ(ranking.GetColumnTypeByName("Note1_Clt"), sqlTypeRanking);
    EXPECT_EQ(ranking.GetColumnFormatByName("Note1_Clt"), "%d.");
    EXPECT_EQ(ranking.GetColumnLabelByName("Note1_Cltc"), "Cltc");

    ASSERT_TRUE(base.AddColumnIdentite(&ranking));
    EXPECT_EQ(ranking.GetCellByName("Identite", 0), wxString::FromUTF8("DURAND Léo"));
    EXPECT_EQ(ranking.GetColumnLabelByName("Identite"), wxString::FromUTF8("Identité"));

    sqlTable categories("Categorie");
    categories.AddColumnChar("Code");
    categories.AddColumnLong("Ordre");
    const int row = categories.AddRow();
    categories.SetCell(0, row, "U14");
    categories.SetCellInt(1, row, 7);
    ASSERT_TRUE(base.AddColumnOrdreCategorie(&ranking, &categories));
    EXPECT_EQ(ranking.GetCellIntByName("Ordre_Categorie", 0), 7);
    // U99 has no row in the category table, so its order is null and cannot be mistaken for a real
    // order such as 0.
    EXPECT_TRUE(ranking.IsCellNullByName("Ordre_Categorie", 1));
    // Refilled, not added twice.
    const int columns = ranking.GetNbColumns();
    categories.SetCellInt(1, row, 8);
    ASSERT_TRUE(base.AddColumnOrdreCategorie(&ranking, &categories));
    EXPECT_EQ(ranking.GetNbColumns(), columns);
    EXPECT_EQ(ranking.GetCellIntByName("Ordre_Categorie", 0), 8);

    AssertCounter asserts;
    sqlTable nameless("x");
    nameless.AddColumnChar("Nom");
    // Without Prenom the identity cannot be composed: the call answers false and raises one
    // assertion. The column has been added all the same, at index 1 after Nom, so a caller must go
    // by the result and not by the column's presence.
    EXPECT_FALSE(base.AddColumnIdentite(&nameless));
    EXPECT_EQ(nameless.GetIndexColumn("Identite"), 1);
    EXPECT_EQ(asserts.Count(), 1);
}

TEST_F(BaseTest, SetColumnsChronoInvTurnsTimeColumnsNamedTps)
{
    myBase base(nullptr);
    sqlTable ranking("ranking");
    // A column is turned only if it has both the type and the name. Diff1 is a time without the
    // name, and Tps_points has the name but is a number; Tps1 and Tps_total meet both conditions,
    // hence the count of 2.
    ranking.AddColumnChrono("Tps1");
    ranking.AddColumnChrono("Diff1");
    ranking.AddColumnLong("Tps_points");
    ranking.AddColumnChrono("Tps_total");
    const int row = ranking.AddRow();
    ranking.SetCellInt(0, row, 61230);
    EXPECT_EQ(base.SetColumnsChronoInv(&ranking), 2);
    EXPECT_EQ(ranking.GetColumnType(0), sqlTypeChronoInv);
    EXPECT_EQ(ranking.GetColumnType(1), sqlTypeChrono);
    EXPECT_EQ(ranking.GetColumnType(2), sqlTypeLong);
    EXPECT_EQ(ranking.GetColumnType(3), sqlTypeChronoInv);
    // Only the column's type changes: the stored value remains 61230.
    EXPECT_EQ(ranking.GetCellInt(0, row), 61230);
}

TEST_F(BaseTest, SchoolCodeAndPointsListAreStored)
{
    auto engine = NewDatabase();
    ASSERT_TRUE(engine);
    myBase base(engine.get());
    // The code is kept as text, so the leading zero of "042" survives. The first call creates the
    // sender's row and the next one updates it, which the count of 1 row further down confirms.
    ASSERT_TRUE(base.SetCodeEcoleQRX("042"));
    EXPECT_EQ(engine->SelectString("Select Comite From Expediteur Where Nation = 'QRX'"), "042");
    ASSERT_TRUE(base.SetCodeEcoleQRX("421"));
    EXPECT_EQ(engine->SelectString("Select Comite From Expediteur Where Nation = 'QRX'"), "421");
    // The school code goes into host names and queries: three digits only.
    for (const char* refused : {"12a", "E42", "L'Ecole", "1234", "12", "", " 123", "١٢٣"})
    {
        EXPECT_FALSE(base.SetCodeEcoleQRX(wxString::FromUTF8(refused))) << refused;
        EXPECT_EQ(engine->SelectString("Select Comite From Expediteur Where Nation = 'QRX'"), "421") << refused;
    }
    EXPECT_EQ(engine->SelectInt("Select count(*) From Expediteur", 0), 1);

    ASSERT_TRUE(engine->Query("Insert Into Evenement (Code, Nom) Values (5, 'Course')"));
    sqlTable* evenement = Table(base, "Evenement");
    ASSERT_EQ(engine->TableLoad(evenement), 1);
    // The current event has to be in the table's record before the call. SetEvenementCodeListe
    // then updates three places that must agree: the stored row, the table's cell and the record.
    evenement->CopyRowToRecord(0, nullptr);
    EXPECT_TRUE(base.SetEvenementCodeListe("123"));
    EXPECT_EQ(engine->SelectInt("Select Code_liste From Evenement Where Code = 5", 0), 123);
    EXPECT_EQ(evenement->GetCellIntByName("Code_liste", 0), 123);
    EXPECT_EQ(evenement->GetRecord()->GetIntByName("Code_liste"), 123);
    // A list code is a number: anything else is refused and nothing changes.
    EXPECT_FALSE(base.SetEvenementCodeListe("1 Or 1=1"));
    EXPECT_EQ(engine->SelectInt("Select Code_liste From Evenement Where Code = 5", 0), 123);
    // An empty code is accepted here, unlike an empty school code above.
    EXPECT_TRUE(base.SetEvenementCodeListe(""));
}

// ---------------------------------------------------------------- reference data

TEST_F(BaseTest, ImportXMLWritesRowsOverTheStoredOnes)
{
    auto engine = NewDatabase();
    ASSERT_TRUE(engine);
    myBase base(engine.get());
    const wxString file = Resources() + "/maj/2021_zdpl/IMPORT_ZDPL.xml";
    ASSERT_TRUE(base.ImportXML(file));
    EXPECT_EQ(engine->SelectInt("Select count(*) From Club_ZDPL", 0), 2);
    // The name is altered between two imports of the same file. Finding the file's name again
    // shows that the stored row was replaced, and the unchanged count of 2 that none was added.
    ASSERT_TRUE(engine->Query(L"Update Club_ZDPL Set Nom = 'changé' Where Code = 'Z001'"));
    ASSERT_TRUE(base.ImportXML(file));
    EXPECT_EQ(engine->SelectInt("Select count(*) From Club_ZDPL", 0), 2);
    EXPECT_EQ(engine->SelectString("Select Nom From Club_ZDPL Where Code = 'Z001'"), "Club alpin des Aiguilles");
    EXPECT_EQ(engine->SelectString("Select Libelle From Entite Where Code = 'ZDPL'"),
              wxString::FromUTF8("Fédération de montagne"));
    EXPECT_TRUE(sink.lines.empty());

    // A table the database does not know stops the import before anything is written.
    const wxString unknown = folder.File("unknown.xml");
    // The known table stands in front of the unknown one on purpose: an import that wrote while
    // reading would have stored Z9 before it met Inconnue.
    ASSERT_TRUE(advTools::WriteFile(unknown,
                                    "<root><base><table name=\"Club_ZDPL\"><row><Code>Z9</Code></row></table>"
                                    "<table name=\"Inconnue\"><row><A>1</A></row></table></base></root>",
                                    wxFONTENCODING_UTF8));
    EXPECT_FALSE(base.ImportXML(unknown));
    // The default -1 makes a failed query differ from a true count of 0.
    EXPECT_EQ(engine->SelectInt("Select count(*) From Club_ZDPL Where Code = 'Z9'", -1), 0);
    EXPECT_FALSE(base.ImportXML(folder.File("absent.xml")));
    ASSERT_FALSE(sink.lines.empty());
    EXPECT_TRUE(sink.lines.back().first.Contains("absent.xml"));
}

// ---------------------------------------------------------------- background jobs

// An engine that gives no second connection (as the web engine does).
class BaseTestNoCloneSQLite : public sqlSQLite
{
public:
    BaseTestNoCloneSQLite() : sqlSQLite("Base SQLite-", false) {}
    sqlEngine* Clone() override { return nullptr; }
};

TEST_F(BaseTest, AJobWithoutBaseNeverTakesAnotherJobsCount)
{
    // Just the file is wanted here: the returned engine is closed at the end of the statement, and
    // the file is then opened again through the engine that cannot be cloned.
    ASSERT_TRUE(NewDatabase());
    BaseTestNoCloneSQLite engine;
    ASSERT_TRUE(engine.Connect(wxString(), folder.File("base.db"), wxString(), wxString(), 0, wxString()));
    engine.SetMessage(&sink);
    myBase base(&engine);
    // A file database gives its jobs a connection of their own.
    {
        auto file = NewDatabase("other.db");
        ASSERT_TRUE(file);
        myBase own(file.get());
        luaTable parameters;
        // This job is not started, so the test owns it and deletes it through the pointer. A
        // started job deletes itself and must not be held this way.
        std::unique_ptr<myBaseThread> job(myBaseThread::Make(&own, &parameters));
        ASSERT_TRUE(job);
        EXPECT_NE(job->GetBase()->GetEngine(), file.get());
    }
    EXPECT_EQ(myBaseThread::Make(&base, nullptr), nullptr);
    // The counter is static, so it is set by hand to stand for a job already running. The job
    // below is destroyed without having been counted; if its destructor subtracted anyway, the
    // count would fall from 1 to 0.
    myBaseThread::RunningCount = 1; // another job is running
    {
        AssertCounter asserts;
        luaTable parameters;
        parameters.SetString("Entry", "ANY");
        // No second connection: no base for the job.
        myBaseThread job(&base, &parameters);
        EXPECT_EQ(job.GetBase(), nullptr);
        EXPECT_EQ(asserts.Count(), 1);
        EXPECT_FALSE(job.IsCounted());
    }
    EXPECT_EQ(myBaseThread::GetRunningCount(), 1);
    // The counter is put back to 0 because it outlasts the test, and later tests wait for it to
    // reach 0.
    myBaseThread::RunningCount = 0;
}

TEST_F(BaseTest, AJobRunsOnItsOwnCopyAndClone)
{
    RT_REQUIRE_MYSQL();
    ScratchDatabase<sqlMySQLChrono> db("thread", &sink);
    ASSERT_TRUE(db.engine);
    ASSERT_TRUE(RunScripts(*db.engine, {"database/mariadb/schema.sql", "database/reference.sql"}));
    myBase base(db.engine.get());
    // This row exists in memory only. The job empties its own Sexe table, so the row still being
    // here at the end proves that the two bases share no tables.
    Table(base, "Sexe")->AddRow();

    // The two flags form a handshake. The job stores its results, sets ran, and then waits for
    // release, so the test can read the running count while the job is certain to be alive. They
    // are atomic because two threads use them.
    std::atomic<bool> ran{false};
    std::atomic<bool> release{false};
    std::atomic<int> seen{-1};
    std::atomic<bool> ownEngine{false};
    // The job refers to this function's locals, so the test must not end before the job does; that
    // is why it waits below for the running count to return to 0. "Entry" in the parameters
    // selects the job by this name.
    myBaseThread::RegisterJob("TEST_COUNT", [&](myBase& own, luaTable& parameters) {
        ownEngine = own.GetEngine() != db.engine.get() && own.GetEngine() != nullptr;
        // The reference rows give 3, and Ajout adds 100, which makes the 103 expected below. This
        // proves at once that the job's connection reads the same database and that the parameters
        // arrived.
        seen = own.GetEngine()->SelectInt("Select count(*) From Sexe", -1) + parameters.GetInt("Ajout", 0);
        // The copy's tables are its own.
        own.GetTable("Sexe")->RemoveAllRows();
        ran = true;
        // The wait has a limit, so a test that fails before it sets release does not leave the job
        // spinning for ever.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!release && std::chrono::steady_clock::now() < limit)
            std::this_thread::yield();
        return true;
    });
    luaTable parameters;
    parameters.SetString("Entry", "TEST_COUNT");
    parameters.SetInt("Ajout", 100);
    // Allocated with new and not deleted here: once started, the job belongs to itself, and the
    // pointer must not be used after release is set.
    auto* job = new myBaseThread(&base, &parameters);
    ASSERT_NE(job->GetBase(), nullptr);
    ASSERT_EQ(job->Start(), wxTHREAD_NO_ERROR);
    // Counted from the start, while it runs.
    EXPECT_EQ(myBaseThread::GetRunningCount(), 1);
    // One deadline serves both waits, the one for the job to run and the one for it to end, so
    // together they take about 60 seconds at the most.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!ran && std::chrono::steady_clock::now() < limit)
        std::this_thread::yield();
    EXPECT_TRUE(ran);
    EXPECT_EQ(myBaseThread::GetRunningCount(), 1);
    release = true;
    // The detached job deletes itself; its count goes with it.
    while (myBaseThread::GetRunningCount() != 0 && std::chrono::steady_clock::now() < limit)
        std::this_thread::yield();
    EXPECT_EQ(myBaseThread::GetRunningCount(), 0);
    EXPECT_TRUE(ownEngine);
    EXPECT_EQ(seen, 103);
    EXPECT_EQ(Table(base, "Sexe")->GetNbRows(), 1);
}

// ---------------------------------------------------------------- the competition database's script functions

namespace
{
// Tells whether a script left a global nil, which the typed getters hide behind their default
// value. The value pushed by lua_getglobal is popped again to keep the stack balanced.
bool IsNilGlobal(lua_State* state, const char* name)
{
    const bool nil = lua_getglobal(state, name) == LUA_TNIL;
    lua_pop(state, 1);
    return nil;
}
} // namespace

TEST_F(BaseTest, ScriptsReadOfficialsCategoriesAndTheRaceStates)
{
    auto engine = NewDatabase();
    ASSERT_TRUE(engine);
    myBase base(engine.get());
    sqlTable* officials = Table(base, "Evenement_Officiel");
    // The function codes differ in case on purpose. "DT" and "dt" count as the same function, so
    // for DT the first official is Alpha, the second is Gamma, and the third does not exist and
    // gives an empty text.
    for (const auto& [function, name] :
         {std::pair<const char*, const char*>{"DT", "Alpha"}, {"ARB", "Beta"}, {"dt", "Gamma"}})
    {
        const int r = officials->AddRow();
        officials->SetCellByName("Fonction", r, function);
        officials->SetCellByName("Nom", r, name);
    }
    sqlTable* categories = Table(base, "Categorie");
    const int u16 = categories->AddRow();
    categories->SetCellByName("Code", u16, "U16");
    categories->SetCellByName("Libelle", u16, wxString::FromUTF8("Moins de 16 ans"));
    // The officials list the loaded race offers, as the base keeps it.
    auto* list = new sqlTable("_officiel_");
    for (const char* column : {"code", "label", "label_inter", "required"})
        list->AddColumnChar(column);
    const int entry = list->AddRow();
    list->SetCellByName("code", entry, "DT");
    list->SetCellByName("label", entry, wxString::FromUTF8("Délégué Technique"));
    list->SetCellByName("required", entry, "1");
    base.AddTable(list);

    ScriptLibraries libraries(&base);
    RecordingSink lines;
    TestConsole console(&lines);
    lua_State* state = console.GetState();
    luaTools::PushSqlBase(state, &base);
    lua_setglobal(state, "db");
    // The Lua statements follow one another without separators, which the language allows. The
    // line break after the Lua comment is needed, or the statements behind it would belong to the
    // comment. Joining two results with ".." also checks that wrong arguments give texts: a nil
    // would raise an error.
    ASSERT_TRUE(console.DoString(
        "first = db:GetOfficiel('dt', 'Nom') second = sqlBase.GetOfficiel(db, 'DT', 'Nom', 2) "
        "third = db:GetOfficiel('DT', 'Nom', 3) label = db:GetOfficielAttribute('dt', 'label') "
        "required = db:GetOfficielAttribute('DT', 'required') none = db:GetOfficielAttribute('XX', 'label') "
        "categ = db:GetLabelCateg('U16') unknown = db:GetLabelCateg('U18') "
        "states = etatEpreuve.Calendrier .. '/' .. etatEpreuve.Course .. '/' .. etatEpreuve.Homologation "
        "-- Wrong arguments give neutral answers.\n"
        "wrong = sqlBase.GetLabelCateg('U16') .. sqlBase.GetOfficiel(12, 'DT', 'Nom') "
        "noTable = sqlBase.AddColumnOrdreCategorie(db, 'x') noList = sqlBase.GetClassementCoureur('C1')"))
        << lines.Text(1).ToStdString();
    EXPECT_EQ(console.GetGlobalString("first", "?"), "Alpha");
    EXPECT_EQ(console.GetGlobalString("second", "?"), "Gamma");
    EXPECT_EQ(console.GetGlobalString("third", "?"), "");
    EXPECT_EQ(console.GetGlobalString("label", "?"), wxString::FromUTF8("Délégué Technique"));
    EXPECT_EQ(console.GetGlobalString("required", "?"), "1");
    EXPECT_EQ(console.GetGlobalString("none", "?"), "");
    EXPECT_EQ(console.GetGlobalString("categ", "?"), "Moins de 16 ans");
    EXPECT_EQ(console.GetGlobalString("unknown", "?"), "");
    EXPECT_EQ(console.GetGlobalString("states", "?"), "1/11/12");
    EXPECT_EQ(console.GetGlobalString("wrong", "?"), "");
    // The default is the opposite of the expected answer, so a global that the script did not set
    // fails the check instead of passing.
    EXPECT_FALSE(console.GetGlobalBool("noTable", true));
    EXPECT_TRUE(IsNilGlobal(state, "noList"));
}

// "IsWebKVB" asks the application's context through the model's hook: no
// context, no federation web database.
TEST_F(BaseTest, ScriptsAskWhetherTheFederationWebDatabaseHasAProfile)
{
    auto engine = NewDatabase();
    ASSERT_TRUE(engine);
    myBase base(engine.get());
    ScriptLibraries libraries(&base);
    RecordingSink lines;
    TestConsole console(&lines);
    // Set returns the former hook, which is put back before the results are examined. The three
    // answers wait in separate Lua globals until then.
    const myBase::WebKVBQuery previous = myBase::WebKVBHook::Set(nullptr);
    ASSERT_TRUE(console.DoString("none = sqlBase.IsWebKVB()"));
    myBase::WebKVBHook::Set([] { return true; });
    ASSERT_TRUE(console.DoString("with = sqlBase.IsWebKVB()"));
    myBase::WebKVBHook::Set([] { return false; });
    ASSERT_TRUE(console.DoString("without = sqlBase.IsWebKVB()"));
    myBase::WebKVBHook::Set(previous);
    EXPECT_FALSE(console.GetGlobalBool("none", true));
    EXPECT_TRUE(console.GetGlobalBool("with", false));
    EXPECT_FALSE(console.GetGlobalBool("without", true));
}

TEST_F(BaseTest, ScriptsInsertAnEventIntoTheirStatesDatabase)
{
    auto engine = NewDatabase();
    ASSERT_TRUE(engine);
    myBase base(engine.get());
    myBase source(base);
    // The copy is used for its table structure; any rows it brought along are removed so that just
    // the event and the race below are inserted.
    for (int t = 0; t < source.GetNbTables(); ++t)
        source.GetTableByIndex(t)->RemoveAllRows();
    sqlTable* events = Table(source, "Evenement");
    const int e = events->AddRow();
    events->SetCellByName("Nom", e, "Coupe");
    events->SetCellByName("Code_activite", e, "ALP");
    events->SetCellByName("Code_entite", e, "KVB");
    events->SetCellByName("Code_saison", e, "2024");
    sqlTable* races = Table(source, "Epreuve");
    races->SetCellByName("Code_discipline", races->AddRow(), "GS");

    ScriptLibraries libraries(&base);
    RecordingSink lines;
    TestConsole console(&lines);
    lua_State* state = console.GetState();
    luaTools::PushSqlBase(state, &source);
    lua_setglobal(state, "source");
    // The event goes from source into the database of the current base. The new code comes back in
    // two ways that must agree: as the function's result and in the global new_code_evenement.
    ASSERT_TRUE(console.DoString("code = sqlBase.InsertBaseEvenement(source) copy = sqlBase.Clone() "
                                 "copied = copy ~= nil and copy:GetActiveSaison() == sqlBase.GetActiveSaison()"))
        << lines.Text(1).ToStdString();
    const int code = console.GetGlobalInt("code", -1);
    EXPECT_GT(code, 0) << SinkLines(sink);
    EXPECT_EQ(console.GetGlobalInt("new_code_evenement", -1), code);
    EXPECT_EQ(engine->SelectString(wxString::Format("Select Nom From Evenement Where Code = %d", code)), "Coupe");
    EXPECT_TRUE(console.GetGlobalBool("copied", false));

    // Without a database of its own: -1, and nothing stored.
    g_current = nullptr;
    AssertCounter asserts;
    ASSERT_TRUE(console.DoString("again = sqlBase.InsertBaseEvenement(source) none = sqlBase.Clone()"));
    EXPECT_EQ(console.GetGlobalInt("again", 0), -1);
    EXPECT_EQ(console.GetGlobalInt("new_code_evenement", 0), -1);
    EXPECT_TRUE(IsNilGlobal(state, "none"));
    // The one event left is that of the first insertion, so the refused call has stored nothing.
    EXPECT_EQ(engine->SelectInt("Select Count(*) From Evenement", -1), 1);
}

// A state working on a worker thread never reaches the application's
// database: the functions that would are refused; its own "base" serves.
TEST_F(BaseTest, AWorkerThreadsStateUsesItsOwnDatabaseOnly)
{
    auto engine = NewDatabase();
    ASSERT_TRUE(engine);
    myBase base(engine.get());
    myBase own(base);
    // The season 2031 marks this base, so the script's result can be traced to it rather than to
    // the application's base.
    own.SetActiveSaison("2031");
    ScriptLibraries libraries(&base);
    RecordingSink lines;
    TestConsole console(&lines);
    lua_State* state = console.GetState();
    wxString refused;
    bool ownServed = false;
    // A Lua state may be used by one thread at a time. The main thread leaves it alone until join
    // returns, and the worker's findings go into locals that are checked after that.
    std::thread worker([&] {
        // No "base" global exists yet, so the call has to fail, and the error text is read from
        // the top of the stack before settop clears it. Once "base" is set, the same call succeeds
        // on the same thread.
        if (luaL_dostring(state, "copy = sqlBase.Clone()") != LUA_OK)
            refused = wxString::FromUTF8(lua_tostring(state, -1));
        lua_settop(state, 0);
        luaTools::PushSqlBase(state, &own);
        lua_setglobal(state, "base");
        ownServed = luaL_dostring(state, "copy = sqlBase.Clone() season = copy:GetActiveSaison()") == LUA_OK;
        lua_settop(state, 0);
    });
    worker.join();
    EXPECT_TRUE(refused.Contains("fil principal")) << refused.ToStdString();
    EXPECT_TRUE(ownServed);
    EXPECT_EQ(console.GetGlobalInt("season", 0), 2031);
}
