// The write-back of a ranking table and the whole recomputation of an
// event's ranking, on SQLite and on the test MariaDB: the "_total" columns
// win, codes with quotes and backslashes are matched unchanged, a failed row
// rolls everything back and says how many failed, and the "Fixation Totale"
// lines.
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "luaArgs.h"
#include "luaDataLibraries.h"
#include "luaLibraries.h"
#include "luaRowCondition.h"
#include "luaToolsTestSupport.h"
#include "myBase.h"
#include "myBaseTestSupport.h"
#include "myBaseThread.h"
#include "sqlRankingStatus.h"
#include "testRowConditions.h"

namespace
{
using RowTexts = std::vector<std::string>;

// Event 30 (one race of 10KM, slalom of factor 1010, one run) and its
// competitors: A girl 2014, B boy 2014 with a quote in his code, C boy 2013
// with a backslash, timed 60, 61 and 63 s; stale values everywhere. Event 31
// holds a competitor of the same code as A.
std::vector<wxString> EventStatements(int event)
{
    const wxString e = wxString::Format("%d", event);
    return {
        "Insert Into Evenement (Code, Code_activite, Code_entite, Code_saison) Values (" + e +
            ", 'ALP', 'FFS', '2025')",
        "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Code_saison, "
        "Code_discipline, Code_grille_categorie, Code_categorie, Sexe, Distance, Nombre_de_manche) Values (" +
            e + ", 1, 'ALP', 'FFS', '2025', 'SL', 'G', 'U12', 'T', '10KM', 1)",
        "Insert Into Resultat (Code_evenement, Code_coureur, Dossard, Nom, Prenom, Sexe, An, Categ, Distance, Clt, "
        "Pts) Values (" +
            e + ", 'A', 1, 'A', 'a', 'F', 2014, 'OLD', 'OLD', 99, 9.5), (" + e +
            ", 'EXT''12', 2, 'B', 'b', 'M', 2014, 'OLD', 'OLD', 99, 9.5), (" + e +
            ", 'X\\', 3, 'C', 'c', 'M', 2013, 'OLD', 'OLD', 99, 9.5)",
        "Insert Into Resultat_Manche (Code_evenement, Code_manche, Code_coureur, Tps_chrono) Values (" + e +
            ", 1, 'A', 60000), (" + e + ", 1, 'EXT''12', 61000), (" + e + ", 1, 'X\\', 63000)",
    };
}

const std::vector<wxString> kReference = {
    "Insert Into Discipline (Code_activite, Code_entite, Code_saison, Code, Facteur_f) Values "
    "('ALP', 'FFS', '2025', 'SL', 1010)",
    "Insert Into Categorie (Code_activite, Code_entite, Code_saison, Code_grille, Code, Type, Sexe, An_min, An_max, "
    "Ordre) Values "
    "('ALP', 'FFS', '2025', 'G', 'U12', 'C', 'M', 2014, 2015, 1), "
    "('ALP', 'FFS', '2025', 'G', 'U12F', 'C', 'F', 2014, 2015, 2), "
    "('ALP', 'FFS', '2025', 'G', 'U14', 'C', 'T', 2012, 2013, 3)",
    "Insert Into Resultat (Code_evenement, Code_coureur, Categ, Distance, Clt) Values (31, 'A', 'OTHER', 'OTHER', 7)",
};

// Every stored value of event 30 under another name (no engine reads a
// plain number as a time).
const char* const kStored = "Select Code_coureur, Categ, Distance, Clt As a, Pts As b From Resultat Where "
                            "Code_evenement = 30 Order By Dossard";
const RowTexts kUntouched = {"A/OLD/OLD/99/9.500000", "EXT'12/OLD/OLD/99/9.500000", "X\\/OLD/OLD/99/9.500000"};

class FixationTest : public CompetitionTest
{
protected:
    void SetUp() override
    {
        CompetitionTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        sqlRankingStatus::Load();
        std::vector<wxString> all = EventStatements(30);
        all.insert(all.end(), kReference.begin(), kReference.end());
        for (const wxString& sql : all)
            ASSERT_TRUE(db->Run({sql})) << sql.utf8_string();
    }
    RowTexts Rows(const wxString& sql) const
    {
        RowTexts out;
        for (const wxString& row : StoredRows(*db->engine, sql))
            out.push_back(row.utf8_string());
        return out;
    }
    // A refusing trigger: any update of Resultat for that competitor fails.
    void RefuseUpdatesOf(const wxString& code)
    {
        if (GetParam() == "sqlite")
            ASSERT_TRUE(db->Run({"Create Trigger refuse Before Update On Resultat When NEW.Code_coureur = " +
                                 sqlChar::Quote(code) + " Begin Select Raise(Abort, 'refused'); End"}));
        else
            ASSERT_TRUE(db->Run({"Create Trigger refuse Before Update On Resultat For Each Row Begin If "
                                 "NEW.Code_coureur = " +
                                 sqlChar::Quote(code) +
                                 " Then Signal Sqlstate '45000' Set Message_text = 'refused'; End If; End"}));
    }
    bool SinkHas(const wxString& text) const
    {
        for (const auto& [line, type] : sink.lines)
            if (line.Contains(text))
                return true;
        return false;
    }

    testRowConditions conditions;
};

// A ranking table of event 30 holding both the plain and the "_total"
// columns, with different values in each.
std::unique_ptr<sqlTable> TotalTable()
{
    auto t = std::make_unique<sqlTable>("ranking");
    t->AddColumnLong("Code_evenement");
    t->AddColumnChar("Code_coureur");
    for (const char* name : {"Clt", "Cltc", "Clt_total", "Cltc_total"})
        t->AddColumnRanking(name);
    for (const char* name : {"Pts", "PtsClt", "Pts_total", "PtsClt_total"})
        t->AddColumnDouble(name);
    for (const char* name : {"Tps_chrono", "Tps", "Diff_chrono", "Diff", "Tps_chrono_total", "Tps_total",
                             "Ecart_chrono_total", "Ecart_total"})
        t->AddColumnChrono(name);
    int rank = 1;
    for (const char* code : {"A", "EXT'12", "X\\"})
    {
        const int r = t->AddRow();
        t->SetCellIntByName("Code_evenement", r, 30);
        t->SetCellByName("Code_coureur", r, wxString::FromUTF8(code));
        t->SetCellIntByName("Clt", r, 50 + rank);
        t->SetCellIntByName("Clt_total", r, rank);
        t->SetCellDoubleByName("Pts", r, 77.0);
        t->SetCellDoubleByName("Pts_total", r, rank * 1.25);
        t->SetCellIntByName("Tps_total", r, 60000 + rank);
        t->SetCellIntByName("Ecart_total", r, rank * 10);
        ++rank;
    }
    return t;
}
} // namespace

TEST_P(FixationTest, TheTotalColumnsAreWrittenForEveryCompetitorInOneTransaction)
{
    auto t = TotalTable();
    EXPECT_TRUE(base->FixationTableRanking(t.get())) << SinkLines(sink);
    EXPECT_EQ(Rows("Select Code_coureur, Clt As a, Pts As b, Tps As c, Diff As d From Resultat Where "
                   "Code_evenement = 30 Order By Dossard"),
              (RowTexts{"A/1/1.250000/60001/10", "EXT'12/2/2.500000/60002/20", "X\\/3/3.750000/60003/30"}));
    // The competitor of the same code in another event is not touched.
    EXPECT_EQ(Rows("Select Code_coureur, Clt From Resultat Where Code_evenement = 31"), RowTexts{"A/7"});
}

TEST_P(FixationTest, AFailedRowRollsTheWriteBackAndCountsTheFailures)
{
    RefuseUpdatesOf("X\\");
    auto t = TotalTable();
    EXPECT_FALSE(base->FixationTableRanking(t.get()));
    EXPECT_EQ(Rows(kStored), kUntouched);
    EXPECT_TRUE(SinkHas("Fixation : 1 ligne(s) sur 3 en erreur")) << SinkLines(sink);
}

TEST_P(FixationTest, TheWholeRecomputationStoresCategoriesDistancePointsAndRanks)
{
    EXPECT_TRUE(base->RecalculClassement(30)) << SinkLines(sink);
    EXPECT_EQ(Rows(kStored),
              (RowTexts{"A/U12F/10KM/1/0.000000", "EXT'12/U12/10KM/2/16.830000", "X\\/U14/10KM/3/50.500000"}));
    EXPECT_EQ(Rows("Select Code_coureur, Categ, Distance, Clt From Resultat Where Code_evenement = 31"),
              RowTexts{"A/OTHER/OTHER/7"});
    // The result tables are emptied, the event stays loaded.
    EXPECT_EQ(base->GetTable("Resultat")->GetNbRows(), 0);
    EXPECT_EQ(base->GetTable("Epreuve")->GetNbRows(), 1);
}

TEST_P(FixationTest, TheRunsAreRecomputedIntoTheirRows)
{
    EXPECT_TRUE(base->RecalculClassementManches(30)) << SinkLines(sink);
    EXPECT_EQ(Rows("Select Code_coureur, Clt As a, Tps As c From Resultat_Manche Where Code_evenement = 30 "
                   "Order By Code_coureur"),
              (RowTexts{"A/1/60000", "EXT'12/2/61000", "X\\/3/63000"}));
    // The overall rows are not written.
    EXPECT_EQ(Rows(kStored), kUntouched);

    AssertCounter asserts;
    EXPECT_FALSE(base->RecalculClassementManches(999));
    EXPECT_EQ(asserts.Count(), 1);
}

TEST_P(FixationTest, AnUnknownEventWritesNothing)
{
    AssertCounter asserts;
    EXPECT_FALSE(base->RecalculClassement(999));
    EXPECT_EQ(asserts.Count(), 1);
    EXPECT_EQ(Rows(kStored), kUntouched);
}

TEST_P(FixationTest, AFailureInTheRecomputationStoresNothing)
{
    // The categories and the distance of the others would have been
    // written before the ranking failed.
    RefuseUpdatesOf("X\\");
    EXPECT_FALSE(base->RecalculClassement(30));
    EXPECT_EQ(Rows(kStored), kUntouched);
    EXPECT_TRUE(SinkHas(wxString::FromUTF8("Fixation Compétition 30 : catégories en erreur"))) << SinkLines(sink);
}

TEST_P(FixationTest, FixationTotaleTellsEachEventAndTheEnd)
{
    for (int event : {32, 33})
        for (const wxString& sql : EventStatements(event))
            ASSERT_TRUE(db->Run({sql}));
    sink.lines.clear();
    EXPECT_TRUE(base->FixationTotale({30, 32, 33})) << SinkLines(sink);
    std::vector<std::pair<std::string, int>> lines;
    for (const auto& [line, type] : sink.lines)
        lines.emplace_back(line.utf8_string(), type);
    EXPECT_EQ(lines, (std::vector<std::pair<std::string, int>>{{"Fixation Compétition 30 : 1 /3", advMESSAGE_PLAIN},
                                                               {"Fixation Compétition 32 : 2 /3", advMESSAGE_PLAIN},
                                                               {"Fixation Compétition 33 : 3 /3", advMESSAGE_PLAIN},
                                                               {"Fixation Ok !", advMESSAGE_SUCCESS}}));
    EXPECT_EQ(Rows("Select Code_evenement, Clt From Resultat Where Code_coureur = 'X\\' Order By Code_evenement"),
              (RowTexts{"30/3", "32/3", "33/3"}));

    // An event that cannot be stored: the others are, and no success line.
    sink.lines.clear();
    AssertCounter asserts;
    EXPECT_FALSE(base->FixationTotale({999, 30}));
    EXPECT_EQ(sink.lines.size(), 2u) << SinkLines(sink);
    EXPECT_FALSE(SinkHas("Fixation Ok !"));
}

// From the download thread: the job reads its event codes (a code that is
// no number is skipped) and stores them on the thread's own connection.
TEST_P(FixationTest, TheFixationJobStoresItsEventsOnItsOwnConnection)
{
    for (const wxString& sql : EventStatements(32))
        ASSERT_TRUE(db->Run({sql}));
    myBase::InstallFixationJob();
    luaTable parameters;
    parameters.SetString("Entry", "FixationTotale");
    parameters.SetString("Codes", "30, x,32");
    auto* job = new myBaseThread(base.get(), &parameters);
    ASSERT_NE(job->GetBase(), nullptr);
    ASSERT_EQ(job->Start(), wxTHREAD_NO_ERROR);
    // The detached job deletes itself; its count goes with it.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (myBaseThread::GetRunningCount() != 0 && std::chrono::steady_clock::now() < limit)
        std::this_thread::yield();
    ASSERT_EQ(myBaseThread::GetRunningCount(), 0);
    EXPECT_EQ(Rows("Select Code_evenement, Clt From Resultat Where Code_coureur = 'X\\' Order By Code_evenement"),
              (RowTexts{"30/3", "32/3"}));
}

TEST_P(FixationTest, ScriptsWriteARankingTableBack)
{
    std::vector<std::pair<luaLibrary, luaLibraries::Opener>> saved;
    for (luaLibrary kind : {luaLibrary::SqlBase, luaLibrary::CompetitionBase})
        saved.emplace_back(kind, luaLibraries::Get(kind));
    luaDataLibraries::Install();
    myBase::InstallLuaLibrary();
    {
        RecordingSink lines;
        TestConsole console(&lines);
        lua_State* state = console.GetState();
        luaTools::PushSqlBase(state, base.get());
        lua_setglobal(state, "base");
        auto t = TotalTable();
        luaTools::PushSqlTable(state, t.get());
        lua_setglobal(state, "ranking");
        AssertCounter asserts;
        ASSERT_TRUE(console.DoString("ok = sqlBase.FixationTableRanking(ranking) "
                                     "notable = sqlBase.FixationTableRanking(base, 12) == false"))
            << lines.Text(0).ToStdString();
        EXPECT_TRUE(console.GetGlobalBool("ok", false));
        EXPECT_TRUE(console.GetGlobalBool("notable", false));
        EXPECT_EQ(asserts.Count(), 1);
    }
    EXPECT_EQ(Rows("Select Code_coureur, Clt From Resultat Where Code_evenement = 30 Order By Dossard"),
              (RowTexts{"A/1", "EXT'12/2", "X\\/3"}));
    for (const auto& [kind, opener] : saved)
        luaLibraries::Set(kind, opener);
}

RT_ON_EVERY_ENGINE(FixationTest);
