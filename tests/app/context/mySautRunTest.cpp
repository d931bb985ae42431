// The ski-jumping window's run without window: its answers on the bus, the
// jumps it stores for a following workstation (and those it refuses), the
// start order with its limitation, the run reset, the live-results records
// and the page rules.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "advLiveSession.h"
#include "advNotificationServer.h"
#include "liveTestSupport.h"
#include "luaTable.h"
#include "myBase.h"
#include "myBaseTestSupport.h"
#include "mySautRun.h"
#include "sqlRankingStatus.h"
#include "sqlTable.h"
#include "testRowConditions.h"

namespace sautRunTest
{
// A recording window: relay and live-results state set by the case.
class RecordingSautHost : public mySautRunHost
{
public:
    // These answers are plain flags, so a case can change the state of the link after the run has
    // been opened, as the refusal test does with proven.
    bool HasRelayClient() override { return relayClient; }
    bool IsRelayClientProven() override { return proven; }
    bool HasBroadcast() override { return broadcast; }
    bool SendBroadcast(luaTable& record) override
    {
        // The key and the JSON text are copied out during the call, because the record belongs to
        // the caller. The row count is pushed just for a record that carries a ranking table, so
        // rankingRows can be shorter than sent: a save that sends two records adds one entry to
        // it.
        sent.push_back(record.GetString("key"));
        records.push_back(record.GetJSON(false));
        if (sqlTable* table = record.GetSqlTable("ranking"))
            rankingRows.push_back(table->GetNbRows());
        return true;
    }
    void ShowError(const wxString& text, const wxString& caption) override { errors.push_back(caption + ": " + text); }
    void ShowStatus(const wxString& text) override { statuses.push_back(text); }
    advMessage* GetSink() override { return sink; }

    bool relayClient = false;
    bool proven = false;
    bool broadcast = false;
    std::vector<wxString> sent, records, errors, statuses;
    std::vector<int> rankingRows;
    // Not owned. It stays null until a test's SetUp points it at that test's own message lines.
    advMessage* sink = nullptr;
};

// Event 1, ski jumping of two runs on hill "T1", `count` jumpers J<bib> with
// bibs 1..count; run 1 jumped by all, the higher bib the better (100 + bib).
std::vector<wxString> SautEvent(int count, const wxString& depart = "")
{
    // The statements are returned rather than run, so each fixture can feed them to its own
    // database. The last one shares run number 2 with event 1 but belongs to event 2, so a delete
    // that filtered on the run alone would be noticed.
    std::vector<wxString> sql = {
        "Insert Into Evenement (Code, Code_activite, Code_entite, Code_saison, Nom) Values "
        "(1, 'SAUT', 'FIS', '2025', 'Grand Prix')",
        "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Code_saison, Code_discipline, "
        "Code_categorie, Sexe, Nombre_de_manche) Values (1, 1, 'SAUT', 'FIS', '2025', 'HS', 'SEN', 'T', 2)",
        "Insert Into Epreuve_Nordique (Code_evenement, Code_epreuve, Piste, Depart, Point_suppl) Values (1, 1, 'T1', "
        "'" +
            depart + "', 15)",
        "Insert Into Tremplin (Code, Nom) Values ('T1', 'Le Grand')",
        // A jump of another event, which no reset touches.
        "Insert Into Resultat_Saut (Code_evenement, Code_manche, Code_coureur, Note, Note_ordre) Values "
        "(2, 2, 'X', 50, 1)",
    };
    // With a count of 0 the loop adds nothing and the event exists without competitors. Otherwise
    // bib 3, for example, becomes J3 of CLUB3 with note 103 and length 903, which is 90.3 as the
    // lengths are stored in tenths.
    for (int bib = 1; bib <= count; ++bib)
    {
        sql.push_back(
            wxString::Format("Insert Into Resultat (Code_evenement, Code_coureur, Code_epreuve, Dossard, Nom, "
                             "Prenom, Sexe, Categ, Club, Nation) Values (1, 'J%d', 1, %d, 'NOM%d', 'P', 'M', "
                             "'SEN', 'CLUB%d', 'FRA')",
                             bib, bib, bib, bib));
        sql.push_back(wxString::Format("Insert Into Resultat_Saut (Code_evenement, Code_manche, Code_coureur, Note, "
                                       "Note_ordre, Longueur) Values (1, 1, 'J%d', %d, 1, %d)",
                                       bib, 100 + bib, 900 + bib));
    }
    return sql;
}

// The first row of a select, its numbers in their shortest form ("955",
// "17.5") whatever the engine writes.
wxString SautFirstRow(sqlEngine& engine, const wxString& sql)
{
    const std::vector<wxString> rows = StoredRows(engine, sql);
    if (rows.empty())
        return "<none>";
    wxString out;
    // The escape character 0 turns off wxSplit's escaping, so a backslash in a cell stays as it is
    // and does not join two cells.
    const wxArrayString cells = wxSplit(rows.front(), '/', 0);
    for (size_t i = 0; i < cells.size(); ++i)
    {
        double value = 0;
        // The conversion uses the C locale, so the decimal point does not depend on the machine's
        // settings. "120.50" becomes "120.5" and "955.0" becomes "955", while an empty cell is no
        // number and stays empty: two empty cells and a 0 read "//0".
        out += (i ? "/" : "") + (cells[i].ToCDouble(&value) ? wxString::FromCDouble(value) : cells[i]);
    }
    return out;
}

class SautRunFixture
{
protected:
    void Build(CompetitionDatabase& database, const std::vector<wxString>& statements)
    {
        // Each statement gets its own call, in order. A failed assertion leaves this helper alone,
        // not the calling test, so the test goes on after the failure is recorded.
        for (const wxString& sql : statements)
            ASSERT_TRUE(database.Run({sql}));
    }
    std::unique_ptr<mySautRun> Open(myBase& base, int run, int choice = 0, int limit = mySautRun::kNoLimit)
    {
        // The run gets a bare pointer to the fixture's host. Host and bus are fixture members and
        // outlive the run, which a test keeps as a local.
        auto opened = std::make_unique<mySautRun>(base, 1, run, choice, limit, &host);
        // Opening comes before the binding, so a request on the bus meets a run that already has
        // its ranking.
        opened->Open();
        opened->BindNotifications(bus, opened.get(), nullptr);
        return opened;
    }
    // A jump as a judging workstation relays it: competitor, bib, status order.
    static void RelayedJump(luaTable& payload, const char* code, const char* bib, int order)
    {
        // The socket flag marks the payload as coming from another workstation. An order of 1 goes
        // with a jump whose marks are stored, 0 with a status, for which marks and length are left
        // out. The caller adds the other fields.
        payload.SetString("code_coureur", code);
        payload.SetString("bib", bib);
        payload.SetInt("note_ordre", order);
        payload.SetBool("socket", true);
    }
    // A request on the bus (no relay): whether a subscriber took it.
    bool Send(const wxString& key, luaTable* payload, luaTable* reply)
    {
        // A handler that refuses the request does not count, so a refusal and a missing subscriber
        // both give false. The cases below test refusals through this.
        return bus.SendNotify(key, payload, reply, false, 0, false) > 0;
    }

    RecordingSautHost host;
    advNotificationServer bus{nullptr};
    testRowConditions conditions;
};

class SautRunTest : public SQLiteCompetitionTest, protected SautRunFixture
{
protected:
    void SetUp() override
    {
        SQLiteCompetitionTest::SetUp();
        // Set before any run is opened, so the run's messages land in sink.lines, which the cases
        // expect to be empty or to hold one line per refusal.
        host.sink = &sink;
    }
    void Make(int count, const wxString& depart = "") { Build(*db, SautEvent(count, depart)); }
    wxString Stored(const wxString& sql) { return SautFirstRow(*db->engine, sql); }
};

TEST_F(SautRunTest, OpeningNamesTheJudgedEventAndItsRunWithoutError)
{
    Make(3);
    auto run = Open(*base, 2);
    ASSERT_TRUE(run->GetRanking());
    // The event is 1 and the run 2, so the two stored values differ and a mix-up of the columns
    // would show.
    EXPECT_EQ(Stored("Select Libelle_param From Parametre_Evenement Where Code_param = 'SAUT_EVENEMENT'"), "1");
    EXPECT_EQ(Stored("Select Etat_inscription From Evenement Where Code = 1"), "2");
    // Opened again: the row is replaced, not doubled.
    auto again = Open(*base, 1);
    EXPECT_EQ(Stored("Select Count(*) From Parametre_Evenement"), "1");
    EXPECT_TRUE(sink.lines.empty()) << SinkLines(sink);
    // The first run still tells its own number 2 after another was opened for run 1 on the same
    // base. The text stops after "du " because SautEvent stores no date.
    EXPECT_EQ(run->GetTitle(), wxString::FromUTF8("Grand Prix : Compétition 1 Manche 2 du "));
}

TEST_F(SautRunTest, BibLoadFindsATrimmedWholeNumberOnly)
{
    Make(12);
    auto run = Open(*base, 1);
    {
        luaTable payload, reply;
        payload.SetString("bib", " 12 ");
        ASSERT_TRUE(Send("<bib_load>", &payload, &reply));
        // The answer carries the bib as it was understood, 12 without its spaces, not as it was
        // sent.
        EXPECT_EQ(reply.GetString("bib"), "12");
        EXPECT_EQ(reply.GetString("key"), "<bib_load>");
        sqlTable* one = reply.GetSqlTable("ranking");
        ASSERT_TRUE(one);
        ASSERT_EQ(one->GetNbRows(), 1);
        EXPECT_EQ(one->GetCellByName("Code_coureur", 0), "J12");
    }
    // Four ways to find nobody: a number followed by a letter, no text, a valid number above the
    // 12 bibs of the event, and an inner space, which trimming does not remove.
    for (const char* bib : {"12a", "", "99", "1 2"})
    {
        luaTable payload, reply;
        payload.SetString("bib", bib);
        EXPECT_FALSE(Send("<bib_load>", &payload, &reply)) << bib;
    }
    // Missing payload or reply: not taken.
    AssertCounter asserts;
    luaTable reply;
    EXPECT_FALSE(Send("<bib_load>", nullptr, &reply));
}

TEST_F(SautRunTest, BibNextPublishesTheBibAsABoundValue)
{
    Make(8);
    auto run = Open(*base, 2);
    {
        luaTable payload;
        payload.SetString("bib", "");
        // An empty bib is a valid request: it clears the current bib and the published one, so a
        // following display has nobody to show.
        EXPECT_TRUE(Send("<bib_next>", &payload, nullptr));
        EXPECT_EQ(run->GetBib(), "");
        EXPECT_EQ(Stored("Select Id_internet From Evenement Where Code = 1"), "");
    }
    luaTable payload;
    payload.SetString("bib", "7");
    EXPECT_TRUE(Send("<bib_next>", &payload, nullptr));
    EXPECT_EQ(run->GetBib(), "7");
    // Publishing the bib leaves the run number that the opening wrote in the same row.
    EXPECT_EQ(Stored("Select Id_internet, Etat_inscription From Evenement Where Code = 1"), "7/2");
    // A bib that is no number is never written.
    luaTable odd;
    odd.SetString("bib", "7'; Delete From Evenement; --");
    EXPECT_FALSE(Send("<bib_next>", &odd, nullptr));
    EXPECT_EQ(Stored("Select Id_internet From Evenement Where Code = 1"), "7");
}

TEST_F(SautRunTest, RankingLoadFiltersACopyInTheRestrictedInterpreter)
{
    Make(10);
    auto run = Open(*base, 1);
    {
        luaTable payload, reply;
        // The condition is evaluated for each row with the row's columns as variables. Bibs 1 to 3
        // out of 10 meet it.
        payload.SetString("filter", "return Dossard <= 3");
        ASSERT_TRUE(Send("<ranking_load>", &payload, &reply));
        ASSERT_TRUE(reply.GetSqlTable("ranking"));
        EXPECT_EQ(reply.GetSqlTable("ranking")->GetNbRows(), 3);
        EXPECT_EQ(reply.GetInt("Code_manche"), 1);
        // The run's own ranking keeps its 10 rows, so one caller's filter does not shorten what
        // the next caller gets.
        EXPECT_EQ(run->GetRanking()->GetNbRows(), 10);
    }
    {
        // From another workstation the condition is ignored.
        luaTable payload, reply;
        payload.SetString("filter", "return Dossard <= 3");
        payload.SetBool("socket", true);
        ASSERT_TRUE(Send("<ranking_load>", &payload, &reply));
        EXPECT_EQ(reply.GetSqlTable("ranking")->GetNbRows(), 10);
    }
    {
        // The interpreter has no os: nothing leaves it, no row is given.
        luaTable payload, reply;
        payload.SetString("filter", "return os.exit(3)");
        const bool taken = Send("<ranking_load>", &payload, &reply);
        // Both outcomes are accepted: the request is not taken, or it is taken with an empty
        // table. The test on taken comes first so that the table is not read from a reply nobody
        // filled.
        EXPECT_TRUE(!taken || reply.GetSqlTable("ranking")->GetNbRows() == 0);
    }
    {
        // A filter that is not a text is no filter.
        luaTable payload, reply;
        payload.SetInt("filter", 3);
        ASSERT_TRUE(Send("<ranking_load>", &payload, &reply));
        EXPECT_EQ(reply.GetSqlTable("ranking")->GetNbRows(), 10);
    }
}

TEST_F(SautRunTest, RaceLoadAnswersTheCodesAndOwnedTables)
{
    Make(2);
    auto run = Open(*base, 2);
    luaTable payload, reply;
    payload.SetString("asked", "x");
    ASSERT_TRUE(Send("<race_load>", &payload, &reply));
    // A field of the request comes back in the reply next to the codes, so a caller can recognise
    // its own question.
    EXPECT_EQ(reply.GetString("asked"), "x");
    EXPECT_EQ(reply.GetInt("Code_evenement"), 1);
    EXPECT_EQ(reply.GetInt("Code_manche"), 2);
    luaTable tables = reply.GetTablePinned("tables", false);
    for (const char* name : {"Evenement", "Epreuve", "Epreuve_Nordique", "Tremplin_Compensation"})
        EXPECT_TRUE(tables.GetSqlTable(name)) << name;
    ASSERT_TRUE(tables.GetSqlTable("Epreuve"));
    EXPECT_EQ(tables.GetSqlTable("Epreuve")->GetNbRows(), 1);
    // The reply holds a table of its own, not the one of the base. The two pointers must differ,
    // or a receiver keeping its table would share it with the base.
    EXPECT_NE(tables.GetSqlTable("Epreuve"), base->GetTable("Epreuve"));
}

TEST_F(SautRunTest, TheReverseOrderWithALimitationKeepsTheBestFromTheWeakest)
{
    Make(45);
    struct Case
    {
        int limit;
        int rows;
    };
    // A limit of 30 drops 15 of the 45 jumpers. 0 means no limit, and a limit equal to or above
    // the number of jumpers changes nothing.
    for (const Case& c : {Case{30, 30}, Case{0, 45}, Case{45, 45}, Case{999, 45}})
    {
        // This run is neither opened nor bound to the bus: loading the ranking is enough to build
        // the start order.
        auto run = std::make_unique<mySautRun>(*base, 1, 2, mySautRun::kOrderReverseRun1, c.limit, &host);
        ASSERT_TRUE(run->LoadRanking());
        const sqlTable* ranking = run->GetRanking();
        ASSERT_EQ(ranking->GetNbRows(), c.rows) << c.limit;
        if (c.limit != 30)
            continue;
        // Bibs 1 to 15 (the weakest in run 1) are gone; bib 16 starts
        // first with rank 16, bib 45 (the best) last with 45.
        EXPECT_FALSE(ranking->FindRowByMap("Code_coureur", "J15"));
        // The ranks are those of the full list of 45, not of the 30 kept. Bib 16 was 30th in run
        // 1, and 45 - 30 + 1 gives 16; bib 45 was first, and 45 - 1 + 1 gives 45.
        EXPECT_EQ(ranking->GetCellByName("Rang2", ranking->GetRowIndex(ranking->FindRowByMap("Dossard", "16"))), "16");
        EXPECT_EQ(ranking->GetCellByName("Rang2", ranking->GetRowIndex(ranking->FindRowByMap("Dossard", "45"))), "45");
        EXPECT_EQ(ranking->GetCellByName("Dossard", 0), "16");
    }
}

TEST_F(SautRunTest, AFollowingWorkstationStoresAProvenRelayedJump)
{
    Make(5);
    // Both flags are needed before a relayed jump is written: this workstation follows another
    // one, and the link to it is proven.
    host.relayClient = true;
    host.proven = true;
    auto run = Open(*base, 2);
    struct Case
    {
        const char* longueur;
        const char* stored;
    };
    // Lengths are stored in tenths, and a comma is read like a point: "95,5" gives 955. A second
    // decimal is cut, so "95.55" gives 955 and not 956. The cases save the same jumper in turn, so
    // the last one also shows that an empty length replaces the one stored before.
    for (const Case& c : {Case{"95,5", "955"}, Case{"95.55", "955"}, Case{"", ""}})
    {
        luaTable payload;
        payload.SetString("code_coureur", "J3");
        payload.SetString("bib", "3");
        payload.SetString("plateforme", "12");
        payload.SetString("vitesse", "88,4");
        payload.SetString("longueur", c.longueur);
        payload.SetString("note_a", "17.5");
        payload.SetString("note_b", "18");
        payload.SetString("note", "120,5");
        payload.SetInt("note_ordre", 1);
        payload.SetBool("socket", true);
        EXPECT_TRUE(Send("<bib_save>", &payload, nullptr)) << c.longueur;
        EXPECT_EQ(Stored("Select Longueur From Resultat_Saut Where Code_evenement = 1 And Code_manche = 2 And "
                         "Code_coureur = 'J3'"),
                  c.stored)
            << c.longueur;
    }
    // The speed is kept in tenths like the length, so "88,4" is stored as 884. The marks and the
    // note keep their decimals: "120,5" becomes 120.5.
    EXPECT_EQ(Stored("Select Plateforme, Vitesse, NoteA, NoteB, Note, Note_ordre From Resultat_Saut Where "
                     "Code_evenement = 1 And Code_manche = 2 And Code_coureur = 'J3'"),
              "12/884/17.5/18/120.5/1");
    // The ranking was rebuilt with the new jump.
    const sqlTable* ranking = run->GetRanking();
    EXPECT_EQ(ranking->GetCellByName("Note2", ranking->GetRowIndex(ranking->FindRowByMap("Dossard", "3"))), "120.5");

    // A status: the key fields and Note_ordre alone.
    luaTable status;
    RelayedJump(status, "J4", "4", 0);
    // Length and note are sent along on purpose, to show that an order of 0 keeps them out of the
    // row. Both cells are read back empty.
    status.SetString("longueur", "90");
    status.SetString("note", "99");
    EXPECT_TRUE(Send("<bib_save>", &status, nullptr));
    EXPECT_EQ(Stored("Select Longueur, Note, Note_ordre From Resultat_Saut Where Code_evenement = 1 And Code_manche "
                     "= 2 And Code_coureur = 'J4'"),
              "//0");
}

TEST_F(SautRunTest, ARelayedJumpIsRefusedUnlessProvenAndValidAnOwnOneIsTaken)
{
    Make(5);
    host.relayClient = true;
    auto run = Open(*base, 2);
    // Fills a jump that is valid when given a known competitor and a good mark, so each case below
    // has one fault to be refused for.
    const auto jump = [](luaTable& payload, const char* code, const char* mark) {
        payload.SetString("code_coureur", code);
        payload.SetString("bib", "2");
        payload.SetString("note_a", mark);
        payload.SetString("longueur", "90");
        payload.SetInt("note_ordre", 1);
        payload.SetBool("socket", true);
    };
    struct Case
    {
        bool proven;
        bool socket;
        const char* code;
        const char* mark;
        const char* why;
    };
    // 20.5 is a half point but above the limit of 20. 17.3 is within the range, but its double,
    // 34.6, is not whole. ZZ is refused although bib 2 itself is in the ranking.
    const Case cases[] = {
        {false, true, "J2", "18", "unproven link"},  {true, true, "J2", "20.5", "mark above 20"},
        {true, true, "J2", "17.3", "not a half point"}, {true, true, "J2", "abc", "not a number"},
        {true, true, "ZZ", "18", "not in the ranking"},
    };
    for (const Case& c : cases)
    {
        host.proven = c.proven;
        // Emptied for each case, so the count of 1 below means exactly one message for this
        // refusal.
        sink.lines.clear();
        luaTable payload;
        jump(payload, c.code, c.mark);
        payload.SetBool("socket", c.socket);
        EXPECT_FALSE(Send("<bib_save>", &payload, nullptr)) << c.why;
        EXPECT_EQ(sink.lines.size(), 1u) << c.why;
        EXPECT_EQ(Stored("Select Count(*) From Resultat_Saut Where Code_manche = 2 And Code_evenement = 1"), "0")
            << c.why;
    }

    // A jump of this workstation's own judging page, which wrote it before
    // sending: taken without the link's proof and not written again, and
    // the ranking rebuilt with it.
    host.proven = false;
    sink.lines.clear();
    Build(*db, {"Insert Into Resultat_Saut (Code_evenement, Code_manche, Code_coureur, Note, Note_ordre) "
                "Values (1, 2, 'J2', 101.5, 1)"});
    luaTable own;
    jump(own, "J2", "18");
    // Removing the flag that the lambda set turns the payload into one of this workstation's own
    // pages.
    own.SetNil("socket");
    EXPECT_TRUE(Send("<bib_save>", &own, nullptr));
    EXPECT_TRUE(sink.lines.empty()) << SinkLines(sink);
    // Count and note are joined in one cell, which SautFirstRow splits at the slash, shortens and
    // joins again. One row with the note 101.5 is the row inserted above, unchanged.
    EXPECT_EQ(Stored("Select Count(*) || '/' || Max(Note) From Resultat_Saut Where Code_manche = 2 And "
                     "Code_evenement = 1"),
              "1/101.5");
    const sqlTable* ranking = run->GetRanking();
    // The payload has no note, so 101.5 can only have come from the database, read again by the
    // rebuild.
    EXPECT_EQ(ranking->GetCellByName("Note2", ranking->GetRowIndex(ranking->FindRowByMap("Dossard", "2"))), "101.5");
}

TEST_F(SautRunTest, ASaveBroadcastsTheEnrichedJumpThenTheWholeRanking)
{
    Make(6);
    host.broadcast = true;
    auto run = Open(*base, 1);
    ASSERT_EQ(host.sent, (std::vector<wxString>{}));
    run->BroadcastModeChrono();
    ASSERT_EQ(host.sent, (std::vector<wxString>{"<mode_chrono>"}));
    host.sent.clear();
    host.records.clear();

    // Bib 0: nothing rebuilt, nothing sent.
    const sqlTable* before = run->GetRanking();
    luaTable none;
    none.SetString("bib", "0");
    EXPECT_TRUE(Send("<bib_save>", &none, nullptr));
    EXPECT_EQ(run->GetRanking(), before);
    EXPECT_TRUE(host.sent.empty());

    luaTable payload;
    // The recording host reads the key from the record itself, so the payload has to carry its
    // own.
    payload.SetString("key", "<bib_save>");
    payload.SetString("bib", "6");
    payload.SetString("code_coureur", "J6");
    EXPECT_TRUE(Send("<bib_save>", &payload, nullptr));
    // The order matters to a display: the single jump arrives first, then the ranking that already
    // includes it.
    ASSERT_EQ(host.sent, (std::vector<wxString>{"<bib_save>", "<ranking_load>"}));
    luaTable first;
    ASSERT_TRUE(first.ParseJSON(host.records[0]));
    EXPECT_EQ(first.GetInt("code_manche"), 1);
    // The payload held just the key, the bib and the competitor code. Name, club, rank and note
    // are filled in from the ranking: bib 6 has 100 + 6, written "106.0", the best of six and so
    // rank 1.
    EXPECT_EQ(first.GetString("identity"), "NOM6 P");
    EXPECT_EQ(first.GetString("club"), "CLUB6");
    EXPECT_EQ(first.GetString("rk"), "1");
    EXPECT_EQ(first.GetString("note"), "106.0");
    ASSERT_EQ(host.rankingRows.size(), 1u);
    EXPECT_EQ(host.rankingRows[0], 6);
    // A follower without link does not write: the judging page did.
    EXPECT_EQ(Stored("Select Count(*) From Resultat_Saut Where Code_evenement = 1"), "6");
}

// Every cell of a ranking, row by row, with its column names.
std::vector<wxString> SautCells(const sqlTable& table)
{
    // The column names go in first, so two tables with the same cells under different columns do
    // not compare equal.
    std::vector<wxString> cells;
    for (int c = 0; c < table.GetNbColumns(); ++c)
        cells.push_back(table.GetColumnName(c));
    for (int r = 0; r < table.GetNbRows(); ++r)
        for (int c = 0; c < table.GetNbColumns(); ++c)
            cells.push_back(table.GetCell(c, r));
    return cells;
}

TEST_F(SautRunTest, ASaveReadsAgainWhatAnotherWorkstationChanged)
{
    Make(5);
    host.relayClient = true;
    host.proven = true;
    auto run = Open(*base, 2, mySautRun::kOrderReverseRun1);
    ASSERT_EQ(run->GetRanking()->GetNbRows(), 5);
    // With an empty Depart no gate table is asked for, so the error checked further down can only
    // come from the change made in between.
    EXPECT_TRUE(host.errors.empty());

    // Written elsewhere while the window is open: a name, a new competitor,
    // a jump of this run, the event's name and a hill start that asks for
    // the gate table, which the hill lacks.
    ASSERT_TRUE(db->Run({"Update Resultat Set Nom = 'AUTRE' Where Code_coureur = 'J1'",
                         "Insert Into Resultat (Code_evenement, Code_coureur, Code_epreuve, Dossard, Nom, Prenom, Sexe, "
                         "Categ, Club, Nation) Values (1, 'J6', 1, 6, 'NOM6', 'P', 'M', 'SEN', 'CLUB6', 'FRA')",
                         "Insert Into Resultat_Saut (Code_evenement, Code_manche, Code_coureur, Note, Note_ordre) "
                         "Values (1, 2, 'J2', 130, 1)",
                         "Update Evenement Set Nom = 'Finale' Where Code = 1",
                         "Update Epreuve_Nordique Set Depart = 'C' Where Code_evenement = 1"}));

    luaTable payload;
    // The save concerns bib 3 alone. The changes to bibs 1, 2 and 6 show up because the rebuild
    // reads the whole event again and does not patch one row.
    RelayedJump(payload, "J3", "3", 1);
    payload.SetString("note", "120");
    ASSERT_TRUE(Send("<bib_save>", &payload, nullptr));

    // Fetched after the save, since a rebuild may replace the table that was there before.
    const sqlTable* ranking = run->GetRanking();
    ASSERT_EQ(ranking->GetNbRows(), 6);
    const auto cell = [ranking](const char* column, const char* bib) {
        const sqlRow* row = ranking->FindRowByMap("Dossard", bib);
        return row ? ranking->GetCellByName(column, ranking->GetRowIndex(row)) : wxString("<none>");
    };
    EXPECT_EQ(cell("Nom", "1"), "AUTRE");
    EXPECT_EQ(cell("Note2", "2"), "130.0");
    EXPECT_EQ(cell("Note2", "3"), "120.0");
    // J2 leads run 2 with 130, stored directly in the database, ahead of the relayed 120 of J3.
    EXPECT_EQ(cell("Clt2", "2"), "1");
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0], "Erreur Compensation: Aucune Compensation pour le Tremplin T1 - Le Grand");
    luaTable reply;
    // Unlike a bib request, this one needs no payload: the event is already known to the run.
    ASSERT_TRUE(Send("<race_load>", nullptr, &reply));
    luaTable tables = reply.GetTablePinned("tables", false);
    ASSERT_TRUE(tables.GetSqlTable("Evenement"));
    EXPECT_EQ(tables.GetSqlTable("Evenement")->GetCellByName("Nom", 0), "Finale");
    EXPECT_EQ(run->GetTitle().BeforeFirst(' '), "Finale");
    // The event was read as one snapshot, closed at once.
    EXPECT_EQ(db->engine->GetTransactionDepth(true), 0);

    // The ranking and start order after the save are those of a whole load.
    const std::vector<wxString> saved = SautCells(*ranking);
    run->LoadRanking();
    EXPECT_EQ(SautCells(*run->GetRanking()), saved);
    EXPECT_TRUE(sink.lines.empty()) << SinkLines(sink);
}

TEST_F(SautRunTest, AResetErasesOnlyThatRunAndAnnouncesIt)
{
    Make(4);
    ASSERT_TRUE(db->Run({"Insert Into Resultat_Saut (Code_evenement, Code_manche, Code_coureur, Note, Note_ordre) "
                         "Values (1, 2, 'J1', 90, 1), (1, 2, 'J2', 91, 1)"}));
    auto run = Open(*base, 2, mySautRun::kOrderReverseRun1);
    std::vector<wxString> erased;
    // Stands in for a subscriber of the erase message and notes the key and the codes it carries.
    // Returning true marks the message as taken.
    bus.BindNotifyHandler("<run_erase>", &erased, nullptr, [&erased](const wxString& key, luaTable* p, luaTable*) {
        erased.push_back(key + wxString::Format(" %d/%d", p->GetInt("code_evenement"), p->GetInt("code_manche")));
        return true;
    });
    EXPECT_TRUE(run->ResetRun(&bus));
    EXPECT_EQ(erased, (std::vector<wxString>{"<run_erase> 1/2"}));
    // The three counts mark the limits of the delete: run 2 of this event is empty, its run 1
    // keeps all 4 jumps, and the jump of event 2 stays although it also belongs to a run 2.
    EXPECT_EQ(Stored("Select Count(*) From Resultat_Saut Where Code_evenement = 1 And Code_manche = 2"), "0");
    EXPECT_EQ(Stored("Select Count(*) From Resultat_Saut Where Code_evenement = 1 And Code_manche = 1"), "4");
    EXPECT_EQ(Stored("Select Count(*) From Resultat_Saut Where Code_evenement = 2"), "1");
    // The rebuilt order: the reverse of run 1 (the weakest first).
    EXPECT_EQ(Cells(run->GetRanking(), "Dossard"), (std::vector<wxString>{"1", "2", "3", "4"}));

    // A failing delete: nothing announced.
    erased.clear();
    // Dropping the table makes the delete fail. ResetRun then returns false and must keep silent,
    // or subscribers would clear a run that is still stored.
    ASSERT_TRUE(db->Run({"Drop Table Resultat_Saut"}));
    EXPECT_FALSE(run->ResetRun(&bus));
    EXPECT_TRUE(erased.empty());
}

TEST_F(SautRunTest, AMissingGateTableIsShownOnceThenInTheStatus)
{
    Make(2, "C");
    auto run = Open(*base, 1);
    // The hill exists but has no compensation rows, while a Depart of "C" asks for them. The
    // opening already reports this.
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0], "Erreur Compensation: Aucune Compensation pour le Tremplin T1 - Le Grand");
    run->LoadRanking();
    run->LoadRanking();
    EXPECT_EQ(host.errors.size(), 1u);
    // Each of the two later loads finds the table missing again and writes one status line. The
    // error window stays at one, so repeated rebuilds do not interrupt the user.
    EXPECT_EQ(host.statuses.size(), 2u);
}

TEST_F(SautRunTest, TheReportIsOpenedOnlyForAKnownActivityCode)
{
    Make(1);
    auto run = Open(*base, 1);
    // The report's file name is built from the activity code, here SAUT.
    EXPECT_TRUE(run->GetReportFile(".").EndsWith("editionSAUT.xml"));
    // One code that would change the folder of the path, and one that looks harmless but is not a
    // known activity. Both give an empty file name and one message.
    for (const char* activity : {"../X", "ZZZ"})
    {
        ASSERT_TRUE(db->Run({wxString::Format("Update Epreuve Set Code_activite = '%s'", activity)}));
        // Loading again makes the run read the changed activity code before it is asked for the
        // report.
        run->LoadRanking();
        sink.lines.clear();
        EXPECT_EQ(run->GetReportFile("."), "") << activity;
        EXPECT_EQ(sink.lines.size(), 1u) << activity;
    }
}

TEST_F(SautRunTest, AnEmptyRankingAnswersWithoutRows)
{
    Make(0);
    auto run = Open(*base, 1);
    luaTable reply;
    ASSERT_TRUE(Send("<ranking_load>", nullptr, &reply));
    EXPECT_EQ(reply.GetSqlTable("ranking")->GetNbRows(), 0);
    luaTable payload;
    payload.SetString("bib", "1");
    // The jump is taken although nobody wears bib 1. It has no socket flag, so the check that a
    // relayed competitor must be in the ranking does not apply.
    EXPECT_TRUE(Send("<bib_save>", &payload, nullptr));
}

TEST(SautPagesTest, DistancesAndLooks)
{
    // The stored tenths are shown by setting a point before the last digit. An empty length stays
    // empty and does not become a zero.
    EXPECT_EQ(mySautPages::DistanceText("955"), "95.5");
    EXPECT_EQ(mySautPages::DistanceText("1255"), "125.5");
    EXPECT_EQ(mySautPages::DistanceText(""), "");
    struct Case
    {
        const char* column;
        bool ranking;
        bool bold;
        double scale;
        bool distance;
    };
    // The look depends on the page as well as on the column: Clt is bold at 1.2 in the ranking,
    // but bold at 1.0 in the start order. A column without a rule, such as Nom, is plain in both.
    const Case cases[] = {
        {"Clt", true, true, 1.2, false},      {"PtsClt", true, true, 1.0, false},    {"Pts", true, true, 1.2, false},
        {"Note1", true, true, 1.0, false},    {"Longueur2", true, false, 1.0, true}, {"Nom", true, false, 1.0, false},
        {"Dossard", false, true, 1.2, false}, {"Rang2", false, true, 1.2, false},    {"Clt", false, true, 1.0, false},
        {"Nom", false, false, 1.0, false},
    };
    for (const Case& c : cases)
    {
        const mySautPages::CellLook look =
            c.ranking ? mySautPages::RankingLook(c.column) : mySautPages::StartOrderLook(c.column);
        EXPECT_EQ(look.bold, c.bold) << c.column;
        EXPECT_DOUBLE_EQ(look.scale, c.scale) << c.column;
        EXPECT_EQ(look.distance, c.distance) << c.column;
    }
    EXPECT_EQ(mySautPages::StartRankColumn(1), "Rang1");
    EXPECT_EQ(mySautPages::StartRankColumn(2), "Rang2");
    // The column used after the rank follows the run number, as in StartRankColumn.
    EXPECT_EQ(mySautPages::RankingOrder(2), "Clt, Rang2, Note1 Asc");
}

// The save path on each engine.
class SautRunEngineTest : public CompetitionTest, protected SautRunFixture
{
protected:
    void SetUp() override
    {
        sqlRankingStatus::Load();
        CompetitionTest::SetUp();
        host.sink = &sink;
    }
};

TEST_P(SautRunEngineTest, OpeningAndARelayedSave)
{
    Build(*db, SautEvent(3));
    host.relayClient = true;
    host.proven = true;
    auto run = Open(*base, 2);
    luaTable payload;
    payload.SetString("code_coureur", "J2");
    payload.SetString("bib", "2");
    payload.SetString("longueur", "101,5");
    payload.SetString("note_c", "19.5");
    payload.SetInt("note_ordre", 1);
    payload.SetBool("socket", true);
    EXPECT_TRUE(Send("<bib_save>", &payload, nullptr));
    // Saved twice: the second is an update.
    EXPECT_TRUE(Send("<bib_save>", &payload, nullptr));
    // Both saves name the same event, run and competitor, so one row proves that the second
    // changed the first instead of adding to it.
    EXPECT_EQ(SautFirstRow(*db->engine, "Select Count(*) From Resultat_Saut Where Code_evenement = 1 And "
                                        "Code_manche = 2"),
              "1");
    // Engines write decimals differently, so the comparison goes through SautFirstRow. "101,5" is
    // stored as 1015, and the third mark is kept as 19.5.
    EXPECT_EQ(SautFirstRow(*db->engine,
                           "Select Longueur, NoteC From Resultat_Saut Where Code_evenement = 1 And Code_manche = 2"),
              "1015/19.5");
    EXPECT_EQ(StoredRows(*db->engine, "Select Libelle_param From Parametre_Evenement"), (std::vector<wxString>{"1"}));
    // The rebuild's snapshot of the event is closed.
    EXPECT_EQ(db->engine->GetTransactionDepth(true), 0);
    EXPECT_TRUE(sink.lines.empty()) << SinkLines(sink);
}

// A TEST_P case runs only once it is instantiated, so without this line the suite would have no
// tests to run.
RT_ON_EVERY_ENGINE(SautRunEngineTest);
} // namespace sautRunTest

// ---------------------------------------------------------------- live results

namespace sautRunTest
{
// The window's output to the live-results session: the record's JSON text
// on its broadcast servers, as the docking frame writes it.
class LiveSautHost : public RecordingSautHost
{
public:
    // Turns broadcast on, because the recording host answers no by default and the run would then
    // send nothing. The session is held by reference and has to outlive the host.
    explicit LiveSautHost(advLiveSession& session) : m_session(session) { broadcast = true; }
    bool SendBroadcast(luaTable& record) override
    {
        std::string json;
        // A record that cannot be written as JSON is not sent, and the caller gets false. This
        // override records nothing, so sent and records stay empty for this host.
        if (!record.ToJSONBytes(json, false))
            return false;
        m_session.SendBroadcast(json);
        return true;
    }

private:
    advLiveSession& m_session;
};

class SautBroadcastTest : public LiveLoopTest
{
protected:
    void SetUp() override
    {
        LiveLoopTest::SetUp();
        sqlRankingStatus::Load();
        // The data folder is static state of myBase, set before a base is created and put back to
        // empty in TearDown so that the next test does not inherit it.
        myBase::SetDataFolder(Resources());
        db = std::make_unique<CompetitionDatabase>("sqlite", folder.path, &sink);
        ASSERT_NE(db->engine, nullptr);
        for (const wxString& sql : SautEvent(3))
            ASSERT_TRUE(db->Run({sql}));
        base = std::make_unique<myBase>(db->engine);
    }
    void TearDown() override
    {
        // The base works on the engine owned by db, so it has to go first.
        base.reset();
        db.reset();
        myBase::SetDataFolder(wxString());
        LiveLoopTest::TearDown();
    }

    RecordingPrompt prompt;
    MessageLines sink;
    TempFolder folder;
    testRowConditions conditions;
    std::unique_ptr<CompetitionDatabase> db;
    std::unique_ptr<myBase> base;
};

TEST_F(SautBroadcastTest, ABrowserSeesTheEnrichedJumpThenTheWholeRanking)
{
    advLiveSession session;
    ASSERT_GT(session.Open("127.0.0.1", m_base, &m_commands, &m_lines, advLiveSession::WEBSOCKET_BROADCAST), 0);
    // Open returns before the servers are known to accept connections, so each is waited for
    // before the browser connects.
    for (advWebSocketServer* server : advWebSocketServer::GetServersOf(&session))
        ASSERT_TRUE(Listening(server));
    WsBrowsers::Browser* browser = Connected(m_base + 6, "lws_broadcast");
    // The browser must be counted as a client before the first broadcast. One that joined later
    // would miss <mode_chrono>, and the wait for three messages would not end well.
    ASSERT_TRUE(PumpUntil([&] { return session.GetWebSocketServerBroadcast()->GetNbClients() == 1; }));

    LiveSautHost host(session);
    mySautRun run(*base, 1, 2, mySautRun::kOrderBib, mySautRun::kNoLimit, &host);
    run.Open();
    run.BroadcastModeChrono();
    advNotificationServer bus(nullptr);
    run.BindNotifications(bus, &run, nullptr);
    luaTable payload;
    payload.SetString("key", "<bib_save>");
    payload.SetString("bib", "2");
    payload.SetString("code_coureur", "J2");
    ASSERT_GT(bus.SendNotify("<bib_save>", &payload, nullptr, false, 0, false), 0);
    // Messages arrive while the loop is pumped. Waiting for three guarantees that indexes 0 to 2
    // exist: the mode, the jump and the ranking, in the order they were sent.
    ASSERT_TRUE(PumpUntil([&] { return m_browsers.Count(browser) >= 3; }));
    const std::vector<std::string> received = m_browsers.Received(browser);
    luaTable mode, jump, ranking;
    ASSERT_TRUE(mode.ParseJSON(wxString::FromUTF8(received[0])));
    EXPECT_EQ(mode.GetString("key"), "<mode_chrono>");
    EXPECT_EQ(mode.GetInt("code_manche"), 2);
    ASSERT_TRUE(jump.ParseJSON(wxString::FromUTF8(received[1])));
    EXPECT_EQ(jump.GetString("key"), "<bib_save>");
    EXPECT_EQ(jump.GetString("identity"), "NOM2 P");
    // J2's note of run 1, 100 + 2, is sent along although the window works on run 2.
    EXPECT_EQ(jump.GetString("note1"), "102.0");
    // J2 has no jump in run 2, yet rank and note of that run are present as strings, so a page can
    // read the fields without testing for them.
    EXPECT_TRUE(jump.IsString("rk2") && jump.IsString("note2"));
    ASSERT_TRUE(ranking.ParseJSON(wxString::FromUTF8(received[2])));
    EXPECT_EQ(ranking.GetString("key"), "<ranking_load>");
    // Neither name was in the saved jump, so finding both shows that the last message holds the
    // other jumpers too.
    EXPECT_NE(received[2].find("NOM3"), std::string::npos);
    EXPECT_NE(received[2].find("NOM1"), std::string::npos);
}
} // namespace sautRunTest
