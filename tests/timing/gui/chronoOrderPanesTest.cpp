// The order panes (start order, in race, finish order, rankings) and the
// run statistics pane in a timing frame that answers with the timing
// window's run on a real competition database (a SQLite file): what each
// pane loads, how the timing notifications move its rows, the in-race tick
// on a stepped clock, and bad input.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <cstdlib>

#include "advConfig.h"
#include "advGrid.h"
#include "advGridTableBase.h"
#include "advXmlDocument.h"
#include "advApp.h"
#include "advLiveSession.h"
#include "chronoOrderTestFrame.h"
#include "chronoPanelOrder.h"
#include "chronoPanelRanking.h"
#include "chronoPanelStatRanking.h"
#include "chronoTestClock.h"
#include "chronoTestTicker.h"
#include "chronoTimingTestSupport.h"
#include "liveTestSupport.h"
#include "luaRowCondition.h"
#include "luaTable.h"
#include "myBase.h"
#include "myBaseTestSupport.h"
#include "sqlChrono.h"
#include "sqlRankingStatus.h"
#include "testGuiPump.h"
#include "testMessageLines.h"
#include "testSupport.h"
#include "testTempFolder.h"

namespace
{
using N = chronoNotify;
// 10:00:00.000 as milliseconds since midnight: 10 x 3600 x 1000.
constexpr int32_t kOrderPaneT10 = 36'000'000;

// Event 1: an alpine slalom of two runs with one intermediate each, bibs 1
// to 30 (start ranks from the bibs).
void FillOrderBase(sqlEngine& engine)
{
    const wxString statements[] = {
        "Insert Into Evenement (Code, Code_activite, Code_entite, Code_saison) Values (1, 'ALP', 'FFS', '2025')",
        "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Code_saison, "
        "Code_discipline, Sexe, Nombre_de_manche) Values (1, 1, 'ALP', 'FFS', '2025', 'SL', 'T', 2)",
        "Insert Into Epreuve_Alpine_Manche (Code_evenement, Code_epreuve, Code_manche, Nb_temps_inter) Values "
        "(1, 1, 1, 1), (1, 1, 2, 1)",
    };
    // ASSERT_TRUE leaves only the function it stands in, which must return void. The SQL is added
    // to the message so that a failure names its statement.
    for (const wxString& sql : statements)
        ASSERT_TRUE(engine.Query(sql)) << sql;
    wxString competitors = "Insert Into Resultat (Code_evenement, Code_coureur, Code_epreuve, Dossard, Nom, Prenom, "
                           "Categ, Sexe) Values ";
    // One insert for the thirty rows, with a comma before each row but the first. Bib 12 becomes
    // (1, 'C12', 1, 12, 'NOM12', 'Pre', 'U16', 'F').
    for (int bib = 1; bib <= 30; ++bib)
        competitors += wxString::Format("%s(1, 'C%d', 1, %d, 'NOM%d', 'Pre', 'U16', 'F')", bib > 1 ? ", " : "", bib,
                                        bib, bib);
    ASSERT_TRUE(engine.Query(competitors));
}

// A finish passage pane that counts the DNFs the in-race tick asks; a DNF
// stored is announced as the timing window does ("<bib_insert>" at the finish).
class OrderFinishPassagePane : public RecordingPassagePane
{
public:
    explicit OrderFinishPassagePane(wxWindow* parent) : RecordingPassagePane(parent, N::PASSAGE_FINISH) {}
    // The bib is noted before the hook and before the failure, so dnfBibs counts requests, not
    // stored results. On success the announcement goes over the bus, and that is what takes the
    // bib out of the in-race pane; with failStore set nothing is sent and the row stays.
    bool SendDnfBib(const wxString& bib) override
    {
        dnfBibs.push_back(bib);
        if (inside)
            inside();
        if (failStore)
            return false;
        chronoAuiFrame* frame = chronoAuiFrame::GetChronoFrame(this);
        luaTable record;
        // The DNF status travels in "time", in the place of a time of day.
        record.SetInt("passage", N::PASSAGE_FINISH).SetString("bib", bib).SetInt("time", sqlChrono::GetDnf());
        frame->GetNotificationServer()->SendNotify(N::BIB_INSERT, &record, nullptr, true, 0, true);
        return true;
    }
    std::vector<wxString> dnfBibs;
    // Makes SendDnfBib answer false without announcing anything.
    bool failStore = false;
    // Runs inside SendDnfBib, and so inside the tick that asked for the DNF. Left empty, it is
    // skipped.
    std::function<void()> inside;
};

// Each case gets its own folder, configuration, database and base, then opens a frame and adds the
// panes it needs. Open must come before Context, Add, Send or any pane helper, since they all use
// the frame. Cells set on the frame before a pane is made are part of what that pane loads.
class ChronoOrderPanesTest : public ::testing::Test
{
protected:
    // Runs once before the first case, for set-up that does not depend on a case's database or
    // frame.
    static void SetUpTestSuite()
    {
        luaRowCondition::Install();
        sqlRankingStatus::Load();
        myBase::InstallRankingBuilders();
    }
    void SetUp() override
    {
        // Set returns the configuration that was current, kept here for TearDown to put back. The
        // new one writes to a file in the case's temporary folder, so settings written by a case
        // do not reach another.
        previousConfig = wxConfigBase::Set(new advConfig(folder.File("rt.ini")));
        myBase::SetDataFolder(wxGetCwd());
        // The order matters: the base is built on this database's engine, and the rows must be in
        // before a frame opens the event.
        db = std::make_unique<CompetitionDatabase>("sqlite", folder.path, &sink);
        ASSERT_NE(db->engine, nullptr);
        FillOrderBase(*db->engine);
        base = std::make_unique<myBase>(db->engine);
    }
    void TearDown() override
    {
        // Gone before the next case: the templates of its panes must not
        // outlive the application's script hosts.
        if (frame)
        {
            frame->Destroy();
            PumpUntil([this] { return !wxTheApp->IsScheduledForDestruction(frame); }, 5);
        }
        // Taken down in the reverse order of SetUp: the frame was opened on the base, and the base
        // on the engine of the database.
        base.reset();
        db.reset();
        myBase::SetDataFolder(wxString());
        // Set returns the case's own configuration while it puts the previous one back, so the
        // object deleted is the one made in SetUp.
        delete wxConfigBase::Set(previousConfig);
    }
    // Events other than 1 must already be in the database: AddRaces brings 13 and 14, and the
    // jumping case inserts 2. The frame is kept as a raw pointer because the window library
    // deletes it after Destroy in TearDown.
    chronoOrderTestFrame& Open(int run = 1, int mode = chronoAuiFrame::MODE_STD, int event = 1)
    {
        frame = new chronoOrderTestFrame(*base, event, run, mode);
        frame->messages = &lines;
        frame->Show();
        return *frame;
    }
    // The pane is already built when it gets here, with the frame as its parent, so the frame's
    // destruction takes it along. Returns the pane with its own type, so a case can call its
    // methods directly.
    template <typename T> T* Add(T* pane, const wxString& name)
    {
        wxAuiPaneInfo info;
        info.Name(name).Right();
        frame->GetManager()->AddPane(pane, info);
        frame->GetManager()->Update();
        return pane;
    }
    chronoPanelFinish* Finish() { return Add(new chronoPanelFinish(Context(L"Ordre d'Arrivée")), "finish"); }
    chronoPanelStart* Start() { return Add(new chronoPanelStart(Context(L"Départ")), "start"); }
    chronoPanelInRace* InRace() { return Add(new chronoPanelInRace(Context(L"En Course")), "inrace"); }
    // An empty order leaves the choice to the pane, which then sorts by "Tps1, Dossard". The
    // caption also serves as the name in the layout, so two ranking panes of one case need
    // different captions.
    chronoPanelRanking* Ranking(const wxString& caption, const wxString& order, bool ranking, bool follow)
    {
        return Add(new chronoPanelRanking(Context(caption), order, ranking, follow, true), caption);
    }
    // Added through AddPanePassage and not Add, so that the frame knows it as a passage pane. The
    // in-race tick sends its DNF requests to it.
    OrderFinishPassagePane* FinishPassage()
    {
        auto* pane = new OrderFinishPassagePane(frame);
        frame->AddPanePassage(pane, "Arrivée");
        frame->GetManager()->Update();
        return pane;
    }
    // The timing window's races beside event 1: a biathlon (13, two shooting
    // stages, one minute a miss) and a ski-school race with medals and
    // forerunners (14).
    void AddRaces()
    {
        // Without the variable, the source folder is taken to be the parent of the working
        // directory. Call this before Open: the frame opens its event at once.
        const char* source = std::getenv("RT_SOURCE_DIR");
        const wxString root = source ? wxString::FromUTF8(source) : wxGetCwd() + "/..";
        ASSERT_TRUE(db->engine->RunScript(root + "/tests/timing/run/chronoRunWindowFixture.sql"));
    }
    advContext Context(const wxString& caption) { return advContext().SetParent(frame).SetLabel(caption); }
    // True when SendNotify returns more than 0. The frame listens on the bus too, so this does not
    // tell which pane took the record; cases that need one pane's answer call its handler
    // directly.
    bool Send(const wxString& key, luaTable& record)
    {
        return frame->GetNotificationServer()->SendNotify(key, &record, nullptr, true, 0, true) > 0;
    }
    bool Send(const wxString& key, int passage, const wxString& bib)
    {
        luaTable record;
        record.SetInt("passage", passage).SetString("bib", bib);
        return Send(key, record);
    }
    // Bibs in the order of the table's rows. A null table gives an empty list, just like a table
    // without rows, so cases where the difference matters check GetTable as well.
    static std::vector<wxString> Bibs(sqlTable* table)
    {
        std::vector<wxString> bibs;
        for (int r = 0; table && r < table->GetNbRows(); ++r)
            bibs.push_back(table->GetCellByName("Dossard", r));
        return bibs;
    }
    // The grid's model carries the key, which holds the pane's name, the activity and the run: run
    // 2 gives M2 where run 1 gives M1. Without a model the key is empty.
    static wxString KeyOf(chronoPanelOrder* pane)
    {
        advGridTableBase* model = pane->GetGrid()->GetTableBase();
        return model ? model->GetKey() : wxString();
    }

    // First of the members, so it is destroyed last, after the database file in it has been
    // closed.
    TempFolder folder;
    wxConfigBase* previousConfig = nullptr;
    // Takes the messages of the database; those of the frame go to lines.
    MessageLines sink;
    MessageLines lines;
    std::unique_ptr<CompetitionDatabase> db;
    std::unique_ptr<myBase> base;
    chronoOrderTestFrame* frame = nullptr;
};
} // namespace

// ================================================================ finish order

TEST_F(ChronoOrderPanesTest, FinishOrdersByArrivalStartAndBib)
{
    // The latest arrival comes first: 10:05, 10:04, 10:03 gives bibs 1, 3, 2. Bib 4 has a status
    // instead of an arrival; the pane puts the start of 10:00 in its place, which sorts it last.
    Open();
    // Arrivals 10:05, 10:03, 10:04; bib 4 abandoned after a start at 10:00:00.000.
    const struct
    {
        const char* bib;
        int32_t start, arrival;
    } rows[] = {{"1", kOrderPaneT10, kOrderPaneT10 + 300000},
                {"2", kOrderPaneT10 + 60000, kOrderPaneT10 + 180000},
                {"3", kOrderPaneT10 + 30000, kOrderPaneT10 + 240000},
                {"4", kOrderPaneT10, sqlChrono::GetDnf()}};
    for (const auto& row : rows)
    {
        frame->SetCell(row.bib, "Heure_depart_reelle", row.start);
        frame->SetCell(row.bib, "Heure_arrivee_reelle", row.arrival);
    }
    chronoPanelFinish* pane = Finish();
    EXPECT_EQ(Bibs(pane->GetTable()), (std::vector<wxString>{"1", "3", "2", "4"}));
    EXPECT_EQ(pane->GetTable()->GetCellIntByName("Heure_arrivee_reelle", 3), kOrderPaneT10);
    EXPECT_EQ(pane->GetBannerText(), L"Ordre d'Arrivée");
    EXPECT_EQ(KeyOf(pane), "/chronoPanelFinish_ALP_M1_I1_P0");
    // The condition sent with the request keeps a row that has a negative start or any arrival, so
    // a status counts as well as a time.
    EXPECT_EQ(frame->Last(N::RANKING_LOAD).GetString("filter"),
              "if (Heure_depart_reelle ~= nil and Heure_depart_reelle < 0) or (Heure_arrivee_reelle ~= nil) then "
              "return true else return false end ");
}

TEST_F(ChronoOrderPanesTest, FinishGridKeyOfASecondRunInTraining)
{
    advXmlDocument* settings = advApp::GetApp()->GetXmlDocument();
    // The settings document belongs to the whole application. A root made here has to be removed
    // again, while one that was there before must stay.
    const bool hadRoot = settings->GetRoot() != nullptr;
    if (!hadRoot)
    {
        ASSERT_TRUE(settings->LoadFromString("<main/>"));
    }
    wxXmlNode* option = settings->GetMainNode("option", true);
    ASSERT_NE(option, nullptr);
    // AddAttribute does not replace an attribute of the same name but adds a second, so an old
    // value has to go first.
    option->DeleteAttribute("training");
    option->AddAttribute("training", "1");
    Open(2);
    chronoPanelFinish* pane = Finish();
    // Can be removed before the key is checked, because the pane took the training setting when it
    // was built.
    option->DeleteAttribute("training");
    // DetachRoot hands the root to the caller, who must delete it.
    if (!hadRoot)
        delete settings->DetachRoot();
    EXPECT_EQ(KeyOf(pane), "/chronoPanelFinish_ALP_M2_I1_P0_training");
}

TEST_F(ChronoOrderPanesTest, FinishLoadsABibAtItsArrival)
{
    // The PC's clock stands at 10:00:05.000. Synchronising to 10:00:06.500 gives the offset of
    // 1500 ms that the arrival below must include.
    chronoTestClock clock(kOrderPaneT10 + 5000);
    Open();
    chronoPanelFinish* pane = Finish();
    EXPECT_EQ(pane->GetTable()->GetNbRows(), 0);
    // The devices' clock 1.5 s ahead of the PC: an arrival without time is on it.
    ASSERT_TRUE(frame->SynchroniseClock(kOrderPaneT10 + 6500));
    // Counted before the arrival, to show that one arrival costs one request for the bib.
    const int asked = frame->Count(N::BIB_LOAD);
    EXPECT_TRUE(Send(N::BIB_INSERT, N::PASSAGE_FINISH, "12"));
    EXPECT_EQ(frame->Count(N::BIB_LOAD), asked + 1);
    EXPECT_EQ(Bibs(pane->GetTable()), (std::vector<wxString>{"12"}));
    EXPECT_EQ(pane->GetTable()->GetCellIntByName("Heure_arrivee_reelle", 0), kOrderPaneT10 + 6500);
    // A status given as the time is kept as it is.
    luaTable status;
    status.SetInt("passage", N::PASSAGE_FINISH).SetString("bib", "12").SetInt("time", sqlChrono::GetDnf());
    EXPECT_TRUE(Send(N::BIB_INSERT, status));
    EXPECT_EQ(pane->GetTable()->GetCellIntByName("Heure_arrivee_reelle", 0), sqlChrono::GetDnf());
    frame->ResetClock();
    // A start is not the finish pane's.
    luaTable start;
    start.SetInt("passage", N::PASSAGE_START).SetString("bib", "13");
    // Called on the pane itself: through the bus the result would also count the other takers of a
    // start.
    EXPECT_FALSE(pane->OnBibInsert(N::BIB_INSERT, &start, nullptr));
    EXPECT_EQ(pane->GetTable()->GetNbRows(), 1);
}

TEST_F(ChronoOrderPanesTest, FinishWaitsForTheTimeWhereBibsPassSeveralTimes)
{
    Open();
    // Written before the passage pane and the finish pane are made. With two passages allowed, an
    // arrival alone may not be the last, so the pane must not add the bib until its time comes.
    advConfig::Get()->WriteInt(chronoFrameRules::PassageSettingsGroup(N::PASSAGE_FINISH, chronoAuiFrame::MODE_STD),
                               "bib_count_max", 2);
    FinishPassage();
    chronoPanelFinish* pane = Finish();
    // The notification is taken, but no row may appear.
    EXPECT_TRUE(Send(N::BIB_INSERT, N::PASSAGE_FINISH, "12"));
    EXPECT_EQ(pane->GetTable()->GetNbRows(), 0);
    luaTable time;
    time.SetInt("passage", N::PASSAGE_FINISH).SetString("bib", "12").SetInt("time_chrono", 62340);
    time.SetInt("time", 62340).SetInt("code_manche", 1).SetInt("nb_manche", 2).SetInt("rank", 1);
    EXPECT_TRUE(Send(N::BIB_TIME, time));
    ASSERT_EQ(Bibs(pane->GetTable()), (std::vector<wxString>{"12"}));
}

TEST_F(ChronoOrderPanesTest, FinishTimeResortsLightsAndShowsTheRecord)
{
    Open();
    // Arrivals at 10:01:10 for bib 5 and 10:00:20 for bib 12, so bib 5 stands first when the pane
    // loads.
    frame->SetCell("5", "Heure_depart_reelle", kOrderPaneT10);
    frame->SetCell("5", "Heure_arrivee_reelle", kOrderPaneT10 + 70000);
    frame->SetCell("12", "Heure_depart_reelle", kOrderPaneT10 + 10000);
    frame->SetCell("12", "Heure_arrivee_reelle", kOrderPaneT10 + 20000);
    chronoPanelFinish* pane = Finish();
    ASSERT_EQ(Bibs(pane->GetTable()), (std::vector<wxString>{"5", "12"}));
    // The arrival moves the row up once its time comes.
    pane->GetTable()->SetCellIntByName("Heure_arrivee_reelle", 1, kOrderPaneT10 + 80000);
    luaTable time;
    time.SetInt("passage", N::PASSAGE_FINISH).SetString("bib", "12").SetInt("time_chrono", 62340);
    time.SetInt("time", 62340).SetInt("code_manche", 1).SetInt("nb_manche", 2).SetInt("rank", 2).SetInt("diff", 1340);
    EXPECT_TRUE(Send(N::BIB_TIME, time));
    sqlTable* table = pane->GetTable();
    ASSERT_EQ(Bibs(table), (std::vector<wxString>{"12", "5"}));
    // State 5 is the mark the pane gives the row of the bib just timed.
    EXPECT_EQ(table->GetRowState(0), 5);
    EXPECT_EQ(table->GetCellIntByName("Tps1", 0), 62340);
    EXPECT_EQ(table->GetCellIntByName("Clt1", 0), 2);
    EXPECT_EQ(table->GetCellIntByName("Diff1", 0), 1340);
    // A record without "passage" changes no cell.
    luaTable bare;
    bare.SetString("bib", "12").SetInt("time_chrono", 1000).SetInt("time", 1000);
    EXPECT_TRUE(Send(N::BIB_TIME, bare));
    EXPECT_EQ(table->GetCellIntByName("Tps1", 0), 62340);
}

TEST_F(ChronoOrderPanesTest, FinishLapLinesForerunnersAndErase)
{
    Open();
    chronoPanelFinish* pane = Finish();
    const struct
    {
        // The lap is shown as a letter after the bib: 1 is A, 2 is B, and 27 goes on after Z with
        // AA. A passage of -1 is no intermediate and adds no "Inter" part, while 1 gives " - Lap 2
        // - Inter 1".
        int bib, lap, passage;
        const char* start;
    } laps[] = {{7, 1, -1, "7A : "}, {12, 2, 1, "12B : "}, {3, 27, -1, "3AA : "}};
    for (const auto& lap : laps)
    {
        luaTable record;
        record.SetInt("bib", lap.bib).SetInt("lap", lap.lap).SetInt("passage", lap.passage).SetInt("time", 62340);
        // Emptied for each lap, so that the size check below proves one line per record.
        lines.lines.clear();
        EXPECT_TRUE(Send(N::BIB_TIME_LAP, record));
        ASSERT_EQ(lines.lines.size(), 1u);
        const wxString& line = lines.lines[0].first;
        EXPECT_TRUE(line.StartsWith(lap.start)) << line;
        EXPECT_TRUE(line.EndsWith(wxString::Format(" - Lap %d", lap.lap)) ||
                    line.EndsWith(wxString::Format(" - Lap %d - Inter %d", lap.lap, lap.passage)))
            << line;
    }
    EXPECT_TRUE(lines.lines[0].first.Contains(" - Lap 27"));

    // A competitor's arrival, then a forerunner's: the pane's second request
    // gets a reply of its own, without the competitor's ranking row.
    EXPECT_TRUE(Send(N::BIB_INSERT, N::PASSAGE_FINISH, "12"));
    ASSERT_EQ(Bibs(pane->GetTable()), (std::vector<wxString>{"12"}));
    luaTable forerunner;
    forerunner.SetString("bib", "A").SetInt("time", 50000).SetInt("passage", N::PASSAGE_FINISH);
    EXPECT_TRUE(Send(N::FORERUNNER_TIME, forerunner));
    sqlTable* table = pane->GetTable();
    // The forerunner takes the top row, above the competitor who arrived before him, and his 50
    // seconds go into the run's time column.
    ASSERT_EQ(Bibs(table), (std::vector<wxString>{"A", "12"}));
    EXPECT_EQ(table->GetCellIntByName("Tps1", 0), 50000);

    luaTable erase;
    EXPECT_TRUE(Send(N::RUN_ERASE, erase));
    EXPECT_EQ(pane->GetTable()->GetNbRows(), 0);
}

TEST_F(ChronoOrderPanesTest, FinishWithoutTakerKeepsItsTitleAndAnEmptyGrid)
{
    frame = new chronoOrderTestFrame(*base, 1, 1);
    // Takes the frame's own handlers off the bus before the pane exists, so the pane's request for
    // the ranking finds nobody to answer it.
    frame->GetNotificationServer()->UnbindObject(frame);
    frame->Show();
    chronoPanelFinish* pane = Finish();
    EXPECT_EQ(pane->GetTable(), nullptr);
    EXPECT_EQ(pane->GetBannerText(), L"Ordre d'Arrivée");
    // A reload asks again, and again gets no answer. It must report this and leave the grid
    // without rows.
    EXPECT_FALSE(pane->Reload());
    EXPECT_EQ(pane->GetGrid()->GetNumberRows(), 0);
}

// ================================================================ start order

TEST_F(ChronoOrderPanesTest, StartCountsAndFollowsStarts)
{
    Open();
    chronoPanelStart* pane = Start();
    // The number in the banner is the competitors still to start: thirty at first, one fewer for
    // each start.
    EXPECT_EQ(pane->GetBannerText(), wxString::FromUTF8("Départ [30]"));
    EXPECT_EQ(pane->GetStartOrder(), "Rang1, Dossard");
    EXPECT_EQ(KeyOf(pane), "/chronoPanelStart_ALP_M1_I1_P0");
    EXPECT_TRUE(Send(N::BIB_INSERT, N::PASSAGE_START, "1"));
    EXPECT_EQ(pane->GetBannerText(), wxString::FromUTF8("Départ [29]"));
    EXPECT_TRUE(Send(N::BIB_INSERT, N::PASSAGE_START, "5"));
    EXPECT_EQ(pane->GetTable()->GetIndexRowByName("Dossard", "5"), -1);
    // A finish deleted does not bring him back; a start deleted does, in start order.
    EXPECT_TRUE(Send(N::BIB_DELETE, N::PASSAGE_FINISH, "5"));
    EXPECT_EQ(pane->GetTable()->GetIndexRowByName("Dossard", "5"), -1);
    EXPECT_TRUE(Send(N::BIB_DELETE, N::PASSAGE_START, "5"));
    // Bib 1 has started, so the list runs 2, 3, 4, 5 and bib 5 returns to index 3, not to the end.
    EXPECT_EQ(pane->GetTable()->GetIndexRowByName("Dossard", "5"), 3);
    // The same start deleted twice must not add the bib a second time: the count stays at 30 - 1 =
    // 29.
    EXPECT_TRUE(Send(N::BIB_DELETE, N::PASSAGE_START, "5"));
    EXPECT_EQ(pane->GetTable()->GetNbRows(), 29);
    // An intermediate changes nothing.
    EXPECT_TRUE(Send(N::BIB_INSERT, 3, "6"));
    EXPECT_EQ(pane->GetTable()->GetNbRows(), 29);
    // The next bib is selected.
    EXPECT_TRUE(Send(N::BIB_NEXT, N::PASSAGE_START, "8"));
    // With bib 1 gone the rows hold bibs 2 to 30, so bib 8 is at index 8 - 2 = 6.
    EXPECT_EQ(pane->GetGrid()->GetGridCursorRow(), 6);
    EXPECT_TRUE(pane->GetGrid()->IsInSelection(6, 0));
    // In the standard mode an impulse is ignored here.
    EXPECT_TRUE(Send(N::PASSAGE_ADD, N::PASSAGE_START, "7"));
    EXPECT_NE(pane->GetTable()->GetIndexRowByName("Dossard", "7"), -1);
}

TEST_F(ChronoOrderPanesTest, StartInNetTimeTakesImpulsesAndCountsAStartOfMinusOneAsNone)
{
    Open(1, chronoAuiFrame::MODE_NET_TIME);
    frame->SetCell("3", "Heure_depart_reelle", kOrderPaneT10);
    // Written straight into the frame's ranking. A start of -1 counts as not started, so bib 3
    // alone is left out and 29 rows remain.
    frame->Ranking().SetCellIntByName("Heure_depart_reelle", frame->RowOf("4"), -1);
    chronoPanelStart* pane = Start();
    EXPECT_EQ(pane->GetTable()->GetNbRows(), 29);
    EXPECT_NE(pane->GetTable()->GetIndexRowByName("Dossard", "4"), -1);
    // In net time the impulse itself is the start: bib 7 leaves the list without a "<bib_insert>",
    // which the standard mode would wait for.
    EXPECT_TRUE(Send(N::PASSAGE_ADD, N::PASSAGE_START, "7"));
    EXPECT_EQ(pane->GetTable()->GetIndexRowByName("Dossard", "7"), -1);
    EXPECT_EQ(pane->GetBannerText(), wxString::FromUTF8("Départ [28]"));
}

// ================================================================ in race

TEST_F(ChronoOrderPanesTest, InRaceRunningTimesOnTheClock)
{
    // The ticker and the clock must stand before the pane is made, since its timer and its times
    // come from them. They are separate: Advance fires ticks but does not move the time of day,
    // which changes only through the clock.
    chronoTestTicker ticker;
    chronoTestClock clock(kOrderPaneT10 + 12340);
    Open();
    frame->SetCell("2", "Heure_depart_reelle", kOrderPaneT10);
    frame->SetCell("3", "Heure_depart_reelle", kOrderPaneT10 + 12290);
    frame->SetCell("4", "Heure_depart_reelle", kOrderPaneT10 + 1000);
    frame->SetCell("4", "Heure_arrivee_reelle", kOrderPaneT10 + 9000);
    chronoPanelInRace* pane = InRace();
    sqlTable* table = pane->GetTable();
    // The latest start is on top, and bib 4 is missing because it has arrived.
    ASSERT_EQ(Bibs(table), (std::vector<wxString>{"3", "2"}));
    EXPECT_EQ(pane->GetBannerText(), "En Course [2]");
    EXPECT_EQ(KeyOf(pane), "/chronoPanelInRace_ALP_M1_I1_P0");
    EXPECT_EQ(ticker.Advance(100), 1);
    // Bib 2 has run 12340 ms, which is cut down to the tenth: 12300.
    EXPECT_EQ(table->GetCellIntByName("Tps_tournant_chrono", 1), 12300);
    EXPECT_EQ(table->GetCellIntByName("Tps_tournant", 1), 12300);
    // Bib 3 has run 12340 - 12290 = 50 ms. Cut to the tenth that would be 0, but the pane shows 1
    // instead.
    EXPECT_EQ(table->GetCellIntByName("Tps_tournant_chrono", 0), 1);
    EXPECT_EQ(table->GetCellIntByName("Tps_tournant", 0), 1);
    // Just one of the two running rows is in the on-course list at this tick.
    EXPECT_EQ(pane->GetInRaceGrid()->GetOnCourse().GetNbRows(), 1);

    // The devices' clock 1.5 s ahead of the PC.
    clock.Set(kOrderPaneT10 + 10000);
    // The PC says 10:00:10.000 and the devices 10:00:11.500. Bib 2 started at 10:00:00, so its
    // running time must be 11500 and not 10000.
    ASSERT_TRUE(frame->SynchroniseClock(kOrderPaneT10 + 11500));
    ticker.Advance(100);
    EXPECT_EQ(table->GetCellIntByName("Tps_tournant", 1), 11500);
    frame->ResetClock();
}

TEST_F(ChronoOrderPanesTest, InRaceRunsAcrossMidnight)
{
    chronoTestTicker ticker;
    chronoTestClock clock(chronoTestClock::At(0, 0, 10));
    Open();
    // From 23:59:50 to 00:00:10. Plain subtraction gives 10000 - 86390000 = -86380000; with a day
    // of 86400000 ms added it is 20000.
    frame->SetCell("2", "Heure_depart_reelle", chronoTestClock::At(23, 59, 50));
    chronoPanelInRace* pane = InRace();
    ticker.Advance(100);
    EXPECT_EQ(pane->GetTable()->GetCellIntByName("Tps_tournant", 0), 20000);
}

TEST_F(ChronoOrderPanesTest, InRaceAsksOneDnfOverTheMaximumTime)
{
    chronoTestTicker ticker;
    // Bib 2 has run exactly the maximum of 120000 ms at the first tick. That is not yet over it,
    // so no DNF may be asked.
    chronoTestClock clock(kOrderPaneT10 + 120000);
    Open();
    frame->SetMaxTime(120000);
    OrderFinishPassagePane* finish = FinishPassage();
    frame->SetCell("2", "Heure_depart_reelle", kOrderPaneT10);
    frame->SetCell("3", "Heure_depart_reelle", kOrderPaneT10 + 100000);
    chronoPanelInRace* pane = InRace();
    ticker.Advance(100);
    EXPECT_TRUE(finish->dnfBibs.empty());
    EXPECT_EQ(pane->GetInRaceGrid()->GetOnCourse().GetNbRows(), 2);
    // 100 ms more puts bib 2 over the limit, while bib 3, started 100 seconds later, has run 20100
    // ms.
    clock.Set(kOrderPaneT10 + 120100);
    ticker.Advance(100);
    EXPECT_EQ(finish->dnfBibs, (std::vector<wxString>{"2"}));
    // The row goes because the passage pane announces the stored DNF on the bus during the tick.
    EXPECT_EQ(Bibs(pane->GetTable()), (std::vector<wxString>{"3"}));
    EXPECT_EQ(pane->GetBannerText(), "En Course [1]");
}

TEST_F(ChronoOrderPanesTest, InRaceAsksOnceWhileTheStoreFails)
{
    chronoTestTicker ticker;
    chronoTestClock clock(kOrderPaneT10 + 200000);
    Open();
    frame->SetMaxTime(120000);
    OrderFinishPassagePane* finish = FinishPassage();
    // The DNF is refused, so no notification comes to remove the row.
    finish->failStore = true;
    frame->SetCell("2", "Heure_depart_reelle", kOrderPaneT10);
    chronoPanelInRace* pane = InRace();
    // Ten ticks of 100 ms with the competitor over the limit the whole time. The request must go
    // out at the first and not be repeated at the other nine.
    EXPECT_EQ(ticker.Advance(1000), 10);
    EXPECT_EQ(finish->dnfBibs.size(), 1u);
    // The two lists part here: the competitor keeps his row in the pane, but is no longer in the
    // on-course list.
    EXPECT_EQ(pane->GetTable()->GetNbRows(), 1);
    EXPECT_EQ(pane->GetInRaceGrid()->GetOnCourse().GetNbRows(), 0);
}

TEST_F(ChronoOrderPanesTest, InRaceTickInsideATickDoesNothing)
{
    chronoTestTicker ticker;
    chronoTestClock clock(kOrderPaneT10 + 200000);
    Open();
    frame->SetMaxTime(120000);
    OrderFinishPassagePane* finish = FinishPassage();
    frame->SetCell("2", "Heure_depart_reelle", kOrderPaneT10);
    chronoPanelInRace* pane = InRace();
    // Starts as true, so the case also fails if the hook is never run.
    bool nested = true;
    // Counts the asserts raised from here on. The refused inner tick must raise one, and the outer
    // tick none.
    AssertCounter asserts;
    // Bib 2 is 80 seconds over the maximum, so the tick asks for its DNF and calls this hook while
    // it is still running.
    finish->inside = [&] { nested = pane->GetInRaceGrid()->Tick(); };
    ticker.Advance(100);
    EXPECT_FALSE(nested);
    EXPECT_EQ(asserts.Count(), 1);
    EXPECT_EQ(finish->dnfBibs.size(), 1u);
}

TEST_F(ChronoOrderPanesTest, InRaceStartsFinishesIntermediatesAndRequests)
{
    chronoTestTicker ticker;
    chronoTestClock clock(kOrderPaneT10 + 60000);
    Open();
    chronoPanelInRace* pane = InRace();
    EXPECT_EQ(pane->GetTable()->GetNbRows(), 0);
    luaTable start;
    // A start typed at the keyboard, one minute behind the clock. It must put the bib in race
    // without being used to synchronise the clock.
    start.SetInt("passage", N::PASSAGE_START).SetString("bib", "4").SetInt("time", kOrderPaneT10).SetString(
        "device", "keyboard");
    EXPECT_TRUE(Send(N::BIB_INSERT, start));
    ASSERT_EQ(Bibs(pane->GetTable()), (std::vector<wxString>{"4"}));
    EXPECT_FALSE(frame->IsClockSynchronised());

    luaTable inter;
    // Passage 1 is the first intermediate. In run 1 its values go to the columns ending in
    // "1_inter1": the time to Tps1_inter1, the rank to Clt1_inter1.
    inter.SetInt("passage", 1).SetString("bib", "4").SetInt("time", 30000).SetInt("rank", 2).SetInt("rank_categ", 1);
    inter.SetInt("diff", 500);
    EXPECT_TRUE(Send(N::BIB_TIME, inter));
    sqlTable* table = pane->GetTable();
    EXPECT_EQ(table->GetCellIntByName("Tps1_inter1", 0), 30000);
    EXPECT_EQ(table->GetCellIntByName("Clt1_inter1", 0), 2);
    // This column and the next are not in every ranking table, so their values are checked where
    // they exist.
    if (table->GetIndexColumn("Cltc1_inter1") >= 0)
    {
        EXPECT_EQ(table->GetCellIntByName("Cltc1_inter1", 0), 1);
    }
    if (table->GetIndexColumn("Diff1_inter1") >= 0)
    {
        EXPECT_EQ(table->GetCellIntByName("Diff1_inter1", 0), 500);
    }

    // Without "passage" nothing changes.
    luaTable bare;
    bare.SetString("bib", "4").SetInt("time", 41000).SetInt("rank", 1);
    EXPECT_TRUE(Send(N::BIB_TIME, bare));
    EXPECT_EQ(table->GetCellIntByName("Tps1_inter1", 0), 30000);

    luaTable request, reply;
    // A request and not an event: the pane puts its answer into reply.
    EXPECT_GT(frame->GetNotificationServer()->SendNotify(N::BIB_RUNNING, &request, &reply, false, 0, false), 0);
    sqlTable* running = reply.GetSqlTable("running");
    ASSERT_NE(running, nullptr);
    // The reply must hold a table of its own with the same bibs, not a pointer to the one the grid
    // shows.
    EXPECT_NE(running, table);
    EXPECT_EQ(Bibs(running), (std::vector<wxString>{"4"}));

    // An unknown bib whose finish is deleted comes back with "??" names.
    EXPECT_TRUE(Send(N::BIB_DELETE, N::PASSAGE_FINISH, "77"));
    const int unknown = pane->GetTable()->GetIndexRowByName("Dossard", "77");
    ASSERT_GE(unknown, 0);
    EXPECT_EQ(pane->GetTable()->GetCellByName("Nom", unknown), "??");

    EXPECT_TRUE(Send(N::BIB_INSERT, N::PASSAGE_FINISH, "4"));
    EXPECT_EQ(pane->GetTable()->GetIndexRowByName("Dossard", "4"), -1);
    luaTable penalty;
    // Called directly, as a penalty is not for this pane and its own refusal is what counts.
    EXPECT_FALSE(pane->OnBibPenalty(N::BIB_PENALTY, &penalty, nullptr));

    advGridCellContext context;
    // The cell's text is changed for display in a context made by hand; no grid or table cell is
    // involved.
    context.text = "nT";
    pane->PrepareCell(context, 0, "Nom");
    EXPECT_TRUE(context.text.empty());
}

TEST_F(ChronoOrderPanesTest, InRaceFeedReachesAFlowBrowserAndNotTheBus)
{
    chronoTestTicker ticker;
    // 99 ms past the second, to show that the feed is cut to tenths: its clock reads 10:00:00.000,
    // and a run of 12399 ms is sent as 12300.
    chronoTestClock clock(kOrderPaneT10 + 99);
    const int port = FreePortBlock();
    ASSERT_NE(port, 0);
    CommandOwner owner;
    MessageLines serverLines;
    advLiveSession session;
    ASSERT_GT(session.Open("127.0.0.1", port, &owner, &serverLines, advLiveSession::WEBSOCKET_FLOW), 0);
    // The browser may connect only once the servers listen.
    for (advWebSocketServer* server : advWebSocketServer::GetServersOf(&session))
        ASSERT_TRUE(PumpUntil([server] { return server->IsListening(); }));
    WsBrowsers browsers;
    ASSERT_TRUE(browsers.IsOk());
    WsBrowsers::Browser* browser = browsers.Open(port + 7, "lws_flow", "/");
    // Waits until the flow server counts the browser, since a feed sent before that would not
    // reach it.
    ASSERT_TRUE(PumpUntil([&] { return session.GetWebSocketServerFlow()->GetNbClients() == 1; }));

    Open();
    frame->SetLiveSession(&session);
    frame->SetCell("2", "Heure_depart_reelle", kOrderPaneT10 - 12300);
    chronoPanelInRace* pane = InRace();
    // Taken before the tick, so the last check compares the bus with itself and not with a fixed
    // number.
    const int before = frame->Count(N::ON_COURSE);
    // Called by hand, so that one tick gives one feed without the timer. The message arrives over
    // a real socket, so the event loop has to run before it can be read.
    ASSERT_TRUE(pane->GetInRaceGrid()->Tick());
    ASSERT_TRUE(PumpUntil([&] { return browsers.Count(browser) >= 1; }));
    luaTable feed;
    const std::string text = browsers.Received(browser)[0];
    ASSERT_TRUE(feed.ParseJSON(wxString::FromUTF8(text))) << text;
    EXPECT_EQ(feed.GetString("key"), "<on_course>");
    EXPECT_EQ(feed.GetInt("clock", -1), kOrderPaneT10);
    luaTable rows = feed.GetTablePinned("table", false);
    ASSERT_EQ(rows.GetCount(), 1);
    // Lua tables count from 1, so this is the first row.
    EXPECT_EQ(rows.GetTableAtPinned(1).GetString("bib"), "2");
    EXPECT_EQ(rows.GetTableAtPinned(1).GetInt("time", -1), 12300);
    // The feed is never a notification of the bus.
    EXPECT_EQ(frame->Count(N::ON_COURSE), before);
    // The session is a local of this case and dies before TearDown destroys the frame, which must
    // no longer point to it.
    frame->SetLiveSession(nullptr);
    advWebSocketServer::StopAll();
}

// ================================================================ rankings

namespace
{
// The raw time and the run time are the same here. The defaults are run 1 of 2 in the alpine
// activity; cases for other races set "nb_manche" and "code_activite" again on the returned
// record.
luaTable OrderFinishTime(const wxString& bib, int32_t time)
{
    luaTable record;
    record.SetInt("passage", N::PASSAGE_FINISH).SetString("bib", bib).SetInt("time_chrono", time);
    record.SetInt("time", time).SetInt("code_manche", 1).SetInt("nb_manche", 2).SetString("code_activite", "ALP");
    return record;
}
} // namespace

TEST_F(ChronoOrderPanesTest, RankingResortsAndLightsEachFinisher)
{
    Open();
    chronoPanelRanking* pane = Ranking("Classement", wxString(), true, false);
    EXPECT_EQ(pane->GetOrder(), "Tps1, Dossard");
    EXPECT_EQ(KeyOf(pane), "/chronoPanelRanking_ALP_M1_I1_P0");
    // Sent slowest first, so each new finisher has to move up past the ones before: 62340, then
    // 61000, then 60000 on top.
    for (const auto& [bib, time] : {std::pair<wxString, int32_t>{"12", 62340}, {"13", 61000}, {"14", 60000}})
    {
        luaTable record = OrderFinishTime(bib, time);
        EXPECT_TRUE(Send(N::BIB_TIME, record));
    }
    sqlTable* table = pane->GetTable();
    const std::vector<wxString> bibs = Bibs(table);
    ASSERT_GE(bibs.size(), 3u);
    EXPECT_EQ((std::vector<wxString>{bibs[0], bibs[1], bibs[2]}), (std::vector<wxString>{"14", "13", "12"}));
    // Bib 14 was timed last, so its row is the lit one after the sort.
    EXPECT_EQ(table->GetRowState(0), 5);
    EXPECT_EQ(table->GetCellIntByName("Clt1", 0), 1);
    EXPECT_EQ(table->GetCellIntByName("Clt1", 2), 3);

    // A second time for a bib already ranked. 63000 drops bib 14 from first to third, and the
    // ranks and differences of the others must follow.
    luaTable corrected = OrderFinishTime("14", 63000);
    EXPECT_TRUE(Send(N::BIB_TIME, corrected));
    const std::vector<wxString> after = Bibs(table);
    EXPECT_EQ((std::vector<wxString>{after[0], after[1], after[2]}), (std::vector<wxString>{"13", "12", "14"}));
    EXPECT_EQ(table->GetCellIntByName("Clt1", 2), 3);
    if (table->GetIndexColumn("Diff1") >= 0)
    {
        // Against the new best of 61000: 62340 - 61000 = 1340 for bib 12 and 63000 - 61000 = 2000
        // for bib 14.
        EXPECT_EQ(table->GetCellIntByName("Diff1", 1), 1340);
        EXPECT_EQ(table->GetCellIntByName("Diff1", 2), 2000);
    }
    // Penalties are never the pane's.
    luaTable penalty;
    AssertCounter asserts;
    EXPECT_FALSE(pane->OnBibPenalty(N::BIB_PENALTY, &penalty, nullptr));
}

TEST_F(ChronoOrderPanesTest, StartRankFollowsWithItsOffset)
{
    Open();
    wxXmlNode* node = nullptr;
    advXmlDocument* settings = advApp::GetApp()->GetXmlDocument();
    const bool hadRoot = settings->GetRoot() != nullptr;
    if (!hadRoot)
    {
        ASSERT_TRUE(settings->LoadFromString("<main/>"));
    }
    node = settings->GetMainNode("offset_ranking", true);
    ASSERT_NE(node, nullptr);
    node->DeleteAttribute("value");
    // Set before the pane is made, as the pane reads the offset for its view when it is built.
    node->AddAttribute("value", "4");
    chronoPanelRanking* pane = Ranking(wxString::FromUTF8("Rang de Départ"), "Dossard", false, true);
    settings->GetMainNode("main", false);
    if (!hadRoot)
        delete settings->DetachRoot();
    EXPECT_EQ(pane->GetFollowOffset(), 4);
    sqlTable* table = pane->GetTable();
    ASSERT_EQ(table->GetNbRows(), 30);
    const std::vector<wxString> before = Bibs(table);
    {
        luaTable record = OrderFinishTime(before[2], 61000);
        EXPECT_TRUE(Send(N::BIB_TIME, record));
    }
    // The view covers the finisher's row with the offset on either side, kept within the table.
    // Row 2 gives 2 - 4 = -2, held at 0, and 2 + 4 = 6.
    EXPECT_EQ(pane->GetLastFollow().first, 0);
    EXPECT_EQ(pane->GetLastFollow().second, 6);
    {
        luaTable record = OrderFinishTime(before[27], 62000);
        EXPECT_TRUE(Send(N::BIB_TIME, record));
    }
    // Row 27 gives 27 - 4 = 23 and 27 + 4 = 31, held at 29, the last of the thirty rows.
    EXPECT_EQ(pane->GetLastFollow().first, 23);
    EXPECT_EQ(pane->GetLastFollow().second, 29);
    // Never re-sorted; a DNS does not move the view.
    EXPECT_EQ(Bibs(table), before);
    {
        // Row 10 would move the view to 6 to 14 if a status were followed like a time.
        luaTable record = OrderFinishTime(before[10], sqlChrono::GetDns());
        EXPECT_TRUE(Send(N::BIB_TIME, record));
    }
    EXPECT_EQ(pane->GetLastFollow().first, 23);
    EXPECT_EQ(Bibs(table), before);
}

TEST_F(ChronoOrderPanesTest, RankingOnAReadOnlyStationSelectsWholeRows)
{
    Open();
    chronoPanelRanking* writing = Ranking("Classement", wxString(), true, false);
    EXPECT_EQ(writing->GetGrid()->GetSelectionMode(), wxGrid::wxGridSelectCells);
    // Set on the base, so it counts for panes made from here on. The writing pane was made and
    // checked before.
    frame->GetBase()->SetNoWrite(true);
    chronoPanelRanking* pane = Ranking("Lecture", wxString(), true, false);
    EXPECT_EQ(pane->GetGrid()->GetSelectionMode(), wxGrid::wxGridSelectRows);
    // A reload keeps it.
    EXPECT_TRUE(pane->Reload());
    EXPECT_EQ(pane->GetGrid()->GetSelectionMode(), wxGrid::wxGridSelectRows);
}

TEST_F(ChronoOrderPanesTest, RankingDifferencesOfABiathlonComeFromTheColumnShown)
{
    AddRaces();
    Open(1, chronoAuiFrame::MODE_STD, 13);
    // Both in the biathlon's race (the fixture's categories place nobody),
    // A (21) missing once at the first stage: a minute on his raw time.
    frame->SetCell("21", "Code_epreuve", 1);
    frame->SetCell("22", "Code_epreuve", 1);
    // One miss at the first stage costs a minute: 100000 + 60000 = 160000.
    frame->SetCell("21", "Pena1_1", 1);
    frame->SetCell("21", "Pena2_1", 0);
    frame->SetCell("22", "Pena1_1", 0);
    frame->SetCell("22", "Pena2_1", 0);
    chronoPanelRanking* pane = Ranking("Classement", wxString(), true, false);
    for (const auto& [bib, time] : {std::pair<wxString, int32_t>{"22", 120000}, {"21", 100000}})
    {
        luaTable record = OrderFinishTime(bib, time);
        // Replaces the alpine defaults of OrderFinishTime, so that the record fits a biathlon of
        // one run.
        record.SetInt("nb_manche", 1).SetString("code_activite", "BIATH");
        EXPECT_TRUE(Send(N::BIB_TIME, record));
    }
    sqlTable* table = pane->GetTable();
    const int a = pane->FindBib("21");
    const int b = pane->FindBib("22");
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_EQ(table->GetCellIntByName("Tps_chrono1", a), 100000);
    EXPECT_EQ(table->GetCellIntByName("Tps1", a), 160000);
    EXPECT_EQ(table->GetCellIntByName("Tps1", b), 120000);
    // The run time with penalties beside the run times with penalties.
    EXPECT_EQ(table->GetCellIntByName("Diff1", b), 0);
    // 160000 - 120000 = 40000. The raw times would give -20000 and put bib 21 ahead, though it is
    // second once the miss is counted.
    EXPECT_EQ(table->GetCellIntByName("Diff1", a), 40000);
    // B first, then A.
    EXPECT_LT(b, a);
}

TEST_F(ChronoOrderPanesTest, RankingMedalsFollowTheForerunnersBaseTime)
{
    AddRaces();
    Open(1, chronoAuiFrame::MODE_STD, 14);
    chronoPanelRanking* pane = Ranking("Classement", wxString(), true, false);
    // Without a medals object the column checks below would have nothing to follow.
    ASSERT_NE(pane->GetMedals(), nullptr);
    // Against the forerunner's 50 s: 54 s is 8 % (gold, up to 10 %).
    luaTable record = OrderFinishTime("31", 54000);
    // The forerunner's time comes along with the competitor's own, so the medal can be worked out
    // from this one record.
    record.SetInt("nb_manche", 1).SetString("code_activite", "QRX").SetInt("base_time", 50000);
    EXPECT_TRUE(Send(N::BIB_TIME, record));
    sqlTable* table = pane->GetTable();
    ASSERT_GE(table->GetIndexColumn("Medaille1"), 0);
    EXPECT_EQ(table->GetCellByName("Medaille1", pane->FindBib("31")), "Or");
    // A faster forerunner: 54 s against 46 s is 17 % (silver, up to 20 %),
    // for every row at once.
    luaTable base;
    base.SetInt("base_time", 46000).SetInt("code_manche", 1);
    // No new finish time is sent: the pane has to work the medal out again from the 54 seconds it
    // already holds.
    EXPECT_TRUE(Send(N::FORERUNNER_BEST_BASE_TIME, base));
    EXPECT_EQ(table->GetCellByName("Medaille1", pane->FindBib("31")), "Argent");
}

TEST_F(ChronoOrderPanesTest, RankingJumpMarksMoveTheRunAndTotalRanks)
{
    // Event 2: a jumping competition of two rounds, bibs 1 to 3 with 101,
    // 102 and 103 points in the first.
    ASSERT_TRUE(db->Run(
        {"Insert Into Evenement (Code, Code_activite, Code_entite, Code_saison) Values (2, 'SAUT', 'FIS', '2025')",
         "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Code_saison, "
         "Code_discipline, Sexe, Nombre_de_manche) Values (2, 1, 'SAUT', 'FIS', '2025', 'HS', 'T', 2)",
         "Insert Into Epreuve_Nordique (Code_evenement, Code_epreuve, Nb_temps_inter) Values (2, 1, 0)",
         "Insert Into Resultat (Code_evenement, Code_coureur, Code_epreuve, Dossard, Nom, Prenom, Sexe, Categ) Values "
         "(2, 'J1', 1, 1, 'NOM1', 'P', 'M', 'SEN'), (2, 'J2', 1, 2, 'NOM2', 'P', 'M', 'SEN'), "
         "(2, 'J3', 1, 3, 'NOM3', 'P', 'M', 'SEN')",
         "Insert Into Resultat_Saut (Code_evenement, Code_manche, Code_coureur, Note, Note_ordre) Values "
         "(2, 1, 'J1', 101, 1), (2, 1, 'J2', 102, 1), (2, 1, 'J3', 103, 1)"}));
    Open(1, chronoAuiFrame::MODE_STD, 2);
    // Sorted by the total rank, so a new mark must change the ranks before the rows can move.
    chronoPanelRanking* pane = Ranking("Classement", "Clt, Dossard", true, false);
    sqlTable* table = pane->GetTable();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->GetNbRows(), 3);
    // More points rank better here: 103, 102, 101 leave bib 1 third.
    EXPECT_EQ(table->GetCellIntByName("Clt1", pane->FindBib("1")), 3);
    chronoBibNote note;
    note.bib = "1";
    note.codeManche = "1";
    note.nbManche = "2";
    // The marks travel as text. A decimal point and a decimal comma must both be read: "88.1" as
    // 88.1 and "112,5" as 112.5.
    note.vitesse = "88.1";
    note.juges[0] = "18";
    note.note = "112,5";
    luaTable record;
    note.Write(record);
    EXPECT_TRUE(Send(N::BIB_NOTE, record));
    const int row = pane->FindBib("1");
    // 112.5 now beats 103 and 102, so the order is bibs 1, 3, 2. The other two ranks move although
    // no mark came for them.
    EXPECT_EQ(row, 0);
    EXPECT_DOUBLE_EQ(table->GetCellDoubleByName("Vitesse1", row), 88.1);
    EXPECT_DOUBLE_EQ(table->GetCellDoubleByName("NoteA1", row), 18.0);
    EXPECT_DOUBLE_EQ(table->GetCellDoubleByName("Note1", row), 112.5);
    // The total equals the first round's mark, since the second round has none yet.
    EXPECT_DOUBLE_EQ(table->GetCellDoubleByName("Pts", row), 112.5);
    EXPECT_EQ(table->GetCellIntByName("Clt1", row), 1);
    EXPECT_EQ(table->GetCellIntByName("Clt", row), 1);
    EXPECT_EQ(table->GetCellIntByName("Clt1", pane->FindBib("3")), 2);
    EXPECT_EQ(table->GetCellIntByName("Clt", pane->FindBib("2")), 3);
    EXPECT_EQ(table->GetRowState(row), 5);
    // Marks that are no number: "abc" reads 0, an empty one is no mark.
    EXPECT_EQ(chronoOrderPaneRules::ReadNote("abc"), 0.0);
    EXPECT_EQ(chronoOrderPaneRules::ReadNote(""), -1.0);
}

// ================================================================ statistics

TEST_F(ChronoOrderPanesTest, StatisticsShowTheCounts)
{
    Open();
    auto* pane = Add(new chronoPanelStatRanking(advContext().SetParent(frame)), "stat");
    EXPECT_EQ(pane->GetCountText("total"), "30");
    // Nobody has a time yet, so all thirty count as "ko".
    EXPECT_EQ(pane->GetCountText("ko"), "30");
    luaTable counts;
    counts.SetInt("total", 25).SetInt("ok", 20).SetInt("dns", 2).SetInt("dnf", 1).SetInt("dsq", 0).SetInt("ko", 2);
    EXPECT_TRUE(Send(N::STAT_RANKING, counts));
    const char* names[] = {"total", "ok", "dns", "dnf", "dsq", "ko"};
    // Runs parallel to names: the text at an index belongs to the count named there.
    const char* shown[] = {"25", "20", "2", "1", "0", "2"};
    for (size_t i = 0; i < std::size(names); ++i)
        EXPECT_EQ(pane->GetCountText(names[i]), shown[i]) << names[i];
    // The counts left out must go to 0, not keep the figures shown before: "ko" was 2.
    luaTable partial;
    partial.SetInt("total", 25).SetInt("ok", 21);
    EXPECT_TRUE(Send(N::STAT_RANKING, partial));
    EXPECT_EQ(pane->GetCountText("ko"), "0");
    // A finish sends the new counts: one more with a time, one less without.
    frame->window.GetEngine().SetBibTime(frame->window.GetEngine().FindBibRow("12"), N::PASSAGE_FINISH, 61000);
    // The timing window counts from its own ranking, so the figures sent by hand above are gone:
    // one with a time, 30 - 1 = 29 without.
    EXPECT_EQ(pane->GetCountText("ok"), "1");
    EXPECT_EQ(pane->GetCountText("ko"), "29");
}

// ================================================================ bad input

TEST_F(ChronoOrderPanesTest, BadRepliesAndRecordsChangeNothing)
{
    Open();
    // Both panes load while the frame still answers, so they have their tables before the replies
    // turn bad.
    chronoPanelFinish* finish = Finish();
    chronoPanelRanking* ranking = Ranking("Classement", wxString(), true, false);
    // From now on "<bib_load>" is answered with two rows.
    frame->GetNotificationServer()->UnbindObject(frame);
    // Bound with the frame as its object, so the later UnbindObject on the frame removes this
    // handler too.
    frame->GetNotificationServer()->BindNotifyHandler(
        N::BIB_LOAD, frame, nullptr, [this](const wxString&, luaTable*, luaTable* reply) {
            auto* two = new sqlTable(frame->Ranking(), false, false, false, true);
            two->AddRowCopy(frame->Ranking().GetRow(0));
            two->AddRowCopy(frame->Ranking().GetRow(1));
            reply->SetSqlTable("ranking", two, true);
            return true;
        });
    // The answer has two rows where one bib was asked for. The pane must take neither, rather than
    // pick one.
    EXPECT_TRUE(Send(N::BIB_INSERT, N::PASSAGE_FINISH, "12"));
    EXPECT_EQ(finish->GetTable()->GetNbRows(), 0);
    EXPECT_FALSE(ranking->AddBib("12"));
    // Handlers given another key, or no record, take nothing.
    AssertCounter asserts;
    luaTable record;
    // The handlers are called directly with what the bus would not give them: a wrong key, then
    // the right key without a record. Each call must return false and raise one assert.
    EXPECT_FALSE(finish->OnBibTime(N::BIB_INSERT, &record, nullptr));
    EXPECT_FALSE(finish->OnBibTime(N::BIB_TIME, nullptr, nullptr));
    EXPECT_EQ(asserts.Count(), 2);
    // A ranking pane that never got its table takes no time.
    frame->GetNotificationServer()->UnbindObject(frame);
    // With the frame unbound, nobody answers the request for the ranking, so this pane is left
    // with a null table and its time handler has to cope with that.
    chronoPanelRanking* empty = Ranking("Vide", wxString(), true, false);
    EXPECT_EQ(empty->GetTable(), nullptr);
    luaTable time = OrderFinishTime("12", 61000);
    EXPECT_FALSE(empty->OnBibTime(N::BIB_TIME, &time, nullptr));
}
