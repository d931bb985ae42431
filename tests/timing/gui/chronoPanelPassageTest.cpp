// The passage pane on a real competition database (a SQLite file) in a timing
// frame that stores through the run-time engine: impulses become stored rows
// with their bibs and Seq, "<passage_insert>" goes out and the run time
// follows; the gap between device impulses, the traffic light, bib modes,
// lettered bibs, bibs given up together with the store that takes them,
// copies, status and keyboard impulses, the queue while a cell is edited, the
// bib lists and their notifications, mirrored rows, the settings and their
// dialog, the import of another competition's passages, and bad input.
#include <memory>
#include <vector>

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/file.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include "advComboTable.h"
#include "advConfig.h"
#include "advControlsEntry.h"
#include "advGridRenderer.h"
#include "advMenu.h"
#include "advTools.h"
#include "advXmlDocument.h"
#include "chronoDialogConfigPassage.h"
#include "chronoDialogDepartTheorique.h"
#include "chronoPanelPassage.h"
#include "chronoPassageTestFrame.h"
#include "chronoTestClock.h"
#include "luaRowCondition.h"
#include "luaTable.h"
#include "myBase.h"
#include "myBaseTestSupport.h"
#include "sqlChrono.h"
#include "sqlRankingStatus.h"
#include "sqlSQLite.h"
#include "testGuiPump.h"
#include "testModalScript.h"
#include "testSupport.h"
#include "testTempFolder.h"
#include "testToolkitFont.h"
#include "vpeBannerPassage.h"

namespace
{
using N = chronoNotify;
// Drives passage panes with impulses, typed cells, menus and dialogs, and compares three views of
// the result: the pane's table, the rows in the database and the keys kept by the frame. The
// fixture builds database, base and frame in that order for each case and takes them down in
// reverse. A case opens panes by passage code (0 start, 1 and up intermediates, -1 finish), feeds
// them, then checks. Row 0 is the newest row unless a case turns the order round. Times are
// milliseconds of the day, so 36'000'000 is 10:00:00 and the cases add offsets to it.
constexpr int32_t kPaneT10 = 36'000'000;

// Event 1: one run, one intermediate, competitors 1 to 10 and 12, 21; event
// 12 holds three finish rows of run 1 to import.
void FillPassageBase(sqlEngine& engine)
{
    // Id holds the passage code, so event 12 has three finish rows (-1) and one start row (0). The
    // start row is there to show that an import of passage -1 leaves it behind. The order of the
    // statements puts each event before the rows that name it.
    const wxString statements[] = {
        "Insert Into Evenement (Code, Code_activite, Code_entite, Code_saison) Values (1, 'ALP', 'FFS', '2025')",
        "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Code_saison, "
        "Code_discipline, Sexe, Nombre_de_manche) Values (1, 1, 'ALP', 'FFS', '2025', 'SL', 'T', 1)",
        "Insert Into Epreuve_Alpine_Manche (Code_evenement, Code_epreuve, Code_manche, Nb_temps_inter) Values "
        "(1, 1, 1, 1)",
        "Insert Into Evenement (Code, Code_activite, Code_entite, Code_saison) Values (12, 'ALP', 'FFS', '2025')",
        "Insert Into Resultat_Chrono (Code_evenement, Code_manche, Id, Origine, Dossard, Heure, Device, Seq) Values "
        "(12, 1, -1, 'A', '7', 36010000, 'cell', 1), (12, 1, -1, 'A', '8', 36011000, 'cell', 2), "
        "(12, 1, -1, 'A', '9', 36012000, 'cell', 3), (12, 1, 0, 'D', '7', 36000000, 'cell', 4)",
    };
    // The ASSERT macros return from the function they stand in, which is why this helper returns
    // void. The statement is printed with the failure, since the loop would not tell which one was
    // refused.
    for (const wxString& sql : statements)
        ASSERT_TRUE(engine.Query(sql)) << sql;
    wxString competitors = "Insert Into Resultat (Code_evenement, Code_coureur, Code_epreuve, Dossard, Nom, Prenom) "
                           "Values ";
    const int bibs[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 21};
    // Builds one insert with a tuple per bib, the comma going before each tuple but the first. Bib
    // 12 gives ", (1, 'C12', 1, 12, 'NOM12', 'Pre')". The names built from the bib let a case tell
    // which competitor a list row came from. Bibs 11 and 20 are left out, so a case using 20 works
    // with a bib that has no competitor.
    for (size_t i = 0; i < std::size(bibs); ++i)
        competitors +=
            wxString::Format("%s(1, 'C%d', 1, %d, 'NOM%d', 'Pre')", i ? ", " : "", bibs[i], bibs[i], bibs[i]);
    ASSERT_TRUE(engine.Query(competitors));
}

// Gives each case a fresh database, settings file and timing frame, with helpers that read a
// result either from the pane (Cell, Listed) or from the database (StoredRows, StoredBib).
// Checking both sides matters, because several rules are about one changing without the other. A
// subclass chooses the database engine by overriding Kind, which SetUp calls.
class ChronoPanelPassageTest : public ::testing::Test
{
protected:
    // The engine of the competition database.
    virtual std::string Kind() const { return "sqlite"; }
    // Run once before the first case of the suite: these calls install state shared by the whole
    // process, which the cases rely on but do not change.
    static void SetUpTestSuite()
    {
        wxInitAllImageHandlers();
        luaRowCondition::Install();
        sqlRankingStatus::Load();
    }
    void SetUp() override
    {
        // Set returns the configuration that was active, kept here so that TearDown can put it
        // back. Meanwhile the pane settings are read from and written to a file in the temporary
        // folder.
        previousConfig = wxConfigBase::Set(new advConfig(folder.File("rt.ini")));
        myBase::SetDataFolder(wxGetCwd());
        if (Kind() == "mariadb")
        {
            RT_REQUIRE_MYSQL();
        }
        db = std::make_unique<CompetitionDatabase>(Kind(), folder.path, &sink);
        engine = db->engine;
        ASSERT_NE(engine, nullptr);
        // The rows must be in place before the base and the frame are built on this engine, as the
        // frame works on the run it finds there.
        FillPassageBase(*engine);
        base = std::make_unique<myBase>(engine);
        frame = new chronoPassageTestFrame(base.get());
        frame->Show();
    }
    // Works from the user of the data down to the data: frame, base, database. The frame pointer
    // is null when SetUp stopped at an ASSERT before creating it, hence the test.
    void TearDown() override
    {
        if (frame)
            frame->Destroy();
        // Destroy on a top-level window only schedules the deletion. The event loop has to turn so
        // that frame and panes go while the base and the database they use still exist.
        PumpUntil([] { return true; }, 1);
        base.reset();
        db.reset();
        myBase::SetDataFolder(wxString());
        // Set puts the previous configuration back and returns the test's one, which is deleted
        // here because SetUp created it with new.
        delete wxConfigBase::Set(previousConfig);
    }
    chronoPanelPassage* Pane(int passage, const wxString& caption = "Point")
    {
        // The frame is the parent window and therefore deletes the pane. Callers keep a plain
        // pointer, valid until Remove or the frame's destruction.
        auto* pane = new chronoPanelPassage(frame, caption, passage, true);
        frame->AddPanePassage(pane, caption);
        frame->GetManager()->Update();
        return pane;
    }
    // Takes the pane out of the layout and destroys it.
    void Remove(chronoPanelPassage* pane)
    {
        // Detached first, so the layout manager is not left with a pointer to a destroyed window
        // at its next update.
        static_cast<wxAuiManager*>(frame->GetManager())->DetachPane(pane);
        pane->Destroy();
    }
    // A device impulse.
    static luaTable Impulse(int32_t time, const wxString& bib = wxString(), const wxString& device = "cell")
    {
        luaTable impulse;
        impulse.SetInt("time", time);
        impulse.SetString("device", device);
        // Without a bib the key is absent rather than empty, as for a device that only knows the
        // time.
        if (!bib.empty())
            impulse.SetString("bib", bib);
        return impulse;
    }
    static bool Add(chronoPanelPassage* pane, int32_t time, const wxString& bib = wxString(),
                    const wxString& device = "cell")
    {
        luaTable impulse = Impulse(time, bib, device);
        return pane->AddPassage(impulse);
    }
    static wxString Cell(chronoPanelPassage* pane, int row, const wxString& column)
    {
        return pane->GetTablePassage()->GetCellByName(column, row);
    }
    int StoredRows(int passage)
    {
        // Counts in the database, not in the pane. The default -1 keeps a failed query apart from
        // a passage without rows.
        return engine->SelectInt(wxString::Format("Select Count(*) From Resultat_Chrono Where Code_evenement = 1 And "
                                                  "Id = %d",
                                                  passage),
                                 -1);
    }
    wxString StoredBib(int32_t seq)
    {
        // Looks the row up by Seq, which stays with a row, whereas its index in the pane shifts by
        // one with each insertion at the top.
        return engine->SelectString(
            wxString::Format("Select Dossard From Resultat_Chrono Where Code_evenement = 1 And Seq = %d", seq));
    }
    // The bibs of a pane's list, in order.
    static std::vector<wxString> Listed(chronoPanelPassage* pane)
    {
        std::vector<wxString> bibs;
        // A pane without a list table gives an empty vector, so a case cannot tell the two apart
        // from this result.
        sqlTable* list = pane->GetBibField()->GetTable();
        for (int i = 0; list && i < list->GetNbRows(); ++i)
            bibs.push_back(list->GetCellByName("Dossard", i));
        return bibs;
    }

    // Declared before db, and so destroyed after it: the folder must outlast the database that was
    // opened with its path.
    TempFolder folder;
    RecordingPrompt prompt;
    wxConfigBase* previousConfig = nullptr;
    MessageLines sink;
    std::unique_ptr<CompetitionDatabase> db;
    // Borrowed from db, which owns it; not to be used after db.reset().
    sqlEngine* engine = nullptr;
    std::unique_ptr<myBase> base;
    // Never deleted directly: TearDown calls Destroy and lets the event loop finish it.
    chronoPassageTestFrame* frame = nullptr;
};

// The cases that run on SQLite and on the test MariaDB.
class ChronoPanelPassageEngineTest : public ChronoPanelPassageTest, public ::testing::WithParamInterface<std::string>
{
protected:
    // The only difference from the base fixture. SetUp reaches it through the virtual call, so one
    // case body runs once for each value of the parameter.
    std::string Kind() const override { return GetParam(); }
};

// The lambda names each run after its engine, so a failure shows "sqlite" or "mariadb" instead of
// an index.
INSTANTIATE_TEST_SUITE_P(Engines, ChronoPanelPassageEngineTest, ::testing::Values("sqlite", "mariadb"),
                         [](const ::testing::TestParamInfo<std::string>& param) { return param.param; });

// Follows one finish impulse through the whole chain: stored row, lit grid row, insert record,
// then the run time worked out from start and finish. The start of bib 12 comes first because a
// run time needs both ends.
TEST_P(ChronoPanelPassageEngineTest, AnImpulseBecomesAStoredRowAnnouncedAndTimed)
{
    chronoPanelPassage* start = Pane(0, wxString::FromUTF8("Départ"));
    chronoPanelPassage* finish = Pane(-1, wxString::FromUTF8("Arrivée"));
    EXPECT_EQ(finish->GetTitle(), wxString::FromUTF8("Arrivée (Auto)"));
    ASSERT_TRUE(Add(start, kPaneT10, "12"));
    // Forgets the keys of the start impulse, so that the front of the list is the first key of the
    // finish impulse.
    frame->sent.clear();
    ASSERT_TRUE(Add(finish, kPaneT10 + 61234, "12"));

    // Stored with its Seq, shown at the top, announced, then timed.
    ASSERT_EQ(finish->GetTablePassage()->GetNbRows(), 1);
    // The Seq read from the pane is the link between the three views: it finds the database row
    // and must also be the one in the announced record.
    const int32_t seq = finish->GetTablePassage()->GetCellIntByName("Seq", 0, -1);
    EXPECT_GT(seq, 0);
    EXPECT_EQ(StoredBib(seq), "12");
    EXPECT_EQ(Cell(finish, 0, "Device"), "cell");
    EXPECT_TRUE(finish->GetGrid()->GetHotRows().IsFading(finish->GetTablePassage()->GetRow(0)));
    ASSERT_GE(frame->Count(N::PASSAGE_INSERT), 1);
    EXPECT_EQ(frame->Keys().front(), N::PASSAGE_INSERT);
    chronoPassageRow inserted;
    inserted.Read(frame->Last(N::PASSAGE_INSERT));
    EXPECT_EQ(inserted.seq, seq);
    EXPECT_EQ(inserted.bib, "12");
    EXPECT_EQ(inserted.time, kPaneT10 + 61234);
    EXPECT_EQ(inserted.passage, -1);
    EXPECT_GE(frame->Count(N::BIB_TIME), 1);
    sqlRow* ranked = frame->engine.FindBibRow("12");
    ASSERT_NE(ranked, nullptr);
    // Start and finish are 61234 ms apart. The bound of 61000 holds whether the stored run time
    // keeps the milliseconds or is cut to hundredths (61230), and the default -1 makes a missing
    // time fail.
    EXPECT_GT(frame->engine.GetTableRanking()->GetRowCellIntByName(ranked, "Tps_chrono1", -1), 61000);
}

// The control counts tenths of a second, so 4 means 400 ms. The gap is measured from the last
// device impulse even if that one was rejected: impulses at 0, 300 and 600 give valid, X, X,
// although the third is 600 ms after the only valid one. Rejected impulses are still stored as
// rows, with State "X".
TEST_F(ChronoPanelPassageTest, DeviceImpulsesTooCloseAreRejectedAndKeyboardOnesNever)
{
    chronoPanelPassage* finish = Pane(-1);
    finish->GetDelayControl()->SetValue(4); // 400 ms
    finish->SetTrafficLight(chronoPassagePane::LIGHT_ORANGE);
    ASSERT_TRUE(Add(finish, kPaneT10));
    ASSERT_TRUE(Add(finish, kPaneT10 + 300));
    ASSERT_TRUE(Add(finish, kPaneT10 + 600)); // compared with the rejected one before it
    // Newest first: row 2 is the impulse at 0, row 1 the one at 300, row 0 the one at 600.
    EXPECT_EQ(Cell(finish, 2, "State"), "");
    EXPECT_EQ(Cell(finish, 1, "State"), "X");
    EXPECT_EQ(Cell(finish, 0, "State"), "X");
    // A keyboard impulse close by: valid, and the last device time stays.
    ASSERT_TRUE(finish->AddPassageKeyboard(kPaneT10 + 650));
    EXPECT_EQ(Cell(finish, 0, "State"), "");
    // If the keyboard time of 650 had replaced the last device time, the next impulse at 1000
    // would be only 350 ms away and would be rejected.
    EXPECT_EQ(finish->GetLastDeviceTime(), kPaneT10 + 600);
    // 1000 - 600 is exactly 400: a distance equal to the gap is accepted, only a shorter one is
    // rejected.
    ASSERT_TRUE(Add(finish, kPaneT10 + 1000)); // 400 ms after the last device impulse
    EXPECT_EQ(Cell(finish, 0, "State"), "");
    // The reference is now 1000, so 700 lies 300 ms before it. The distance counts without its
    // sign; a signed comparison would treat earlier times differently.
    ASSERT_TRUE(Add(finish, kPaneT10 + 700)); // backwards, 300 ms away
    EXPECT_EQ(Cell(finish, 0, "State"), "X");
    // No time: stored valid, not lit.
    ASSERT_TRUE(Add(finish, -1));
    EXPECT_EQ(Cell(finish, 0, "State"), "");
    // The default passed here is 0, so reading -1 proves that the cell holds -1 and is not simply
    // empty.
    EXPECT_EQ(finish->GetTablePassage()->GetCellIntByName("Heure", 0, 0), -1);
    EXPECT_FALSE(finish->GetGrid()->GetHotRows().IsFading(finish->GetTablePassage()->GetRow(0)));
    // Gap 0 never rejects.
    finish->GetDelayControl()->SetValue(0);
    ASSERT_TRUE(Add(finish, kPaneT10 + 2000));
    // One millisecond after the previous impulse, a distance that any gap above 0 would have
    // rejected.
    ASSERT_TRUE(Add(finish, kPaneT10 + 2001));
    EXPECT_EQ(Cell(finish, 0, "State"), "");
    // One request for each of the nine rows: seven with the gap at 400 ms (0, 300, 600, keyboard
    // 650, 1000, 700, no time) and two with gap 0. Rejected rows and the row without time count
    // too.
    EXPECT_EQ(finish->GetSoundRequests(), 9);
}

// Keeps "5" in the bib field while the light changes, so that a row's bib shows whether the field
// was used: not under red or orange, but under green. An impulse that brings its own bib is tried
// last, with the field emptied so that it cannot supply one.
TEST_F(ChronoPanelPassageTest, TheLightDecidesWhatIsStoredAndBibsAreCleaned)
{
    chronoPanelPassage* finish = Pane(-1);
    finish->GetBibField()->ChangeValue("5");
    // Red: device impulses ignored (true, nothing stored), keyboard rows without bib.
    finish->SetTrafficLight(chronoPassagePane::LIGHT_RED);
    frame->sent.clear();
    // True means handled, not stored: under red a device impulse is dropped on purpose, so the row
    // count and the sent keys have to be checked separately.
    EXPECT_TRUE(Add(finish, kPaneT10));
    EXPECT_EQ(finish->GetTablePassage()->GetNbRows(), 0);
    EXPECT_TRUE(frame->sent.empty());
    ASSERT_TRUE(finish->AddPassageKeyboard(kPaneT10 + 10));
    EXPECT_EQ(Cell(finish, 0, "Dossard"), "");
    EXPECT_EQ(Cell(finish, 0, "Device"), "keyboard");
    // Orange: no bib from the field.
    finish->SetTrafficLight(chronoPassagePane::LIGHT_ORANGE);
    ASSERT_TRUE(Add(finish, kPaneT10 + 5000));
    EXPECT_EQ(Cell(finish, 0, "Dossard"), "");
    // Green: the field's bib; the impulse's own bib is cleaned.
    finish->SetTrafficLight(chronoPassagePane::LIGHT_GREEN);
    ASSERT_TRUE(Add(finish, kPaneT10 + 10000));
    EXPECT_EQ(Cell(finish, 0, "Dossard"), "5");
    finish->GetBibField()->ChangeValue("");
    for (const char* zero : {"0", "00"})
    {
        // zero[1] is the terminator for "0" and a digit for "00", so the impulses fall at 20000
        // and 21000, a second apart. Both texts mean no bib, and since the field is empty the row
        // stays without one.
        ASSERT_TRUE(Add(finish, kPaneT10 + 20000 + 1000 * (zero[1] != 0), zero));
        EXPECT_EQ(Cell(finish, 0, "Dossard"), "") << zero;
    }
    ASSERT_TRUE(Add(finish, kPaneT10 + 30000, " 12 "));
    EXPECT_EQ(Cell(finish, 0, "Dossard"), "12");
}

// With a count of 3, the first three passages of bib 12 take the letters A to C in turn and the
// fourth keeps the plain number. Manual mode and the orange light leave the impulse's own bib as
// the only source.
TEST_F(ChronoPanelPassageTest, ABibThatMayPassSeveralTimesTakesLetters)
{
    chronoPanelPassage* finish = Pane(-1);
    finish->SetBibMode(chronoPassageRules::BIB_MANUAL);
    finish->SetBibCountMax(3);
    finish->SetTrafficLight(chronoPassagePane::LIGHT_ORANGE);
    const char* expected[] = {"12A", "12B", "12C", "12"};
    for (int i = 0; i < 4; ++i)
    {
        ASSERT_TRUE(Add(finish, kPaneT10 + 10000 * i, "12"));
        EXPECT_EQ(Cell(finish, 0, "Dossard"), expected[i]);
    }
    // CountBib over 12, 12A, 12AB, 120, A12.
    EXPECT_EQ(finish->CountBib(12), 4); // 12A, 12B, 12C and 12 (the last 12 took none from an older row)
}

// A bib stands on one row of a pane at a time. The case checks when the older row loses it: not
// for a rejected impulse, not when the store fails, and together with the insertion when it
// succeeds. Rows are followed by Seq because their indexes move as rows are added.
TEST_P(ChronoPanelPassageEngineTest, AnOlderRowGivesItsBibUpOnlyWithTheStoreThatTakesIt)
{
    chronoPanelPassage* finish = Pane(-1);
    finish->SetTrafficLight(chronoPassagePane::LIGHT_ORANGE);
    ASSERT_TRUE(Add(finish, kPaneT10, "21"));
    const int32_t older = finish->GetTablePassage()->GetCellIntByName("Seq", 0, -1);

    // A rejected impulse with 21 leaves the older row its bib.
    finish->GetDelayControl()->SetValue(4);
    // Only 100 ms after the first impulse, below the 400 ms gap. The new row is stored as rejected
    // and without a bib, which pushes the owner of 21 down to index 1.
    ASSERT_TRUE(Add(finish, kPaneT10 + 100, "21"));
    EXPECT_EQ(Cell(finish, 0, "State"), "X");
    EXPECT_EQ(Cell(finish, 0, "Dossard"), "");
    EXPECT_EQ(finish->FindBibRow("21"), 1);
    EXPECT_EQ(StoredBib(older), "21");

    // The store fails (a base that writes nothing): both rows as they were, nothing sent.
    base->SetNoWrite(true);
    frame->sent.clear();
    const int rows = finish->GetTablePassage()->GetNbRows();
    // The failing store must leave nothing behind: no extra row in the pane, no bib taken from the
    // older row and no key on the bus. A key sent before the write would have told the listeners
    // of a change that never took place.
    EXPECT_FALSE(Add(finish, kPaneT10 + 5000, "21"));
    EXPECT_EQ(finish->GetTablePassage()->GetNbRows(), rows);
    EXPECT_EQ(Cell(finish, finish->FindRowBySeq(older), "Dossard"), "21");
    EXPECT_TRUE(frame->sent.empty());
    EXPECT_EQ(StoredBib(older), "21");
    base->SetNoWrite(false);

    // Stored: the older row gives its bib up first, in the same write.
    frame->sent.clear();
    ASSERT_TRUE(Add(finish, kPaneT10 + 6000, "21"));
    // Stops the case before the two indexed reads below if fewer keys were sent.
    ASSERT_GE(frame->sent.size(), 2u);
    // The update goes out before the insert, so a listener that handles the keys in order sees 21
    // leave its old row before it appears on the new one.
    EXPECT_EQ(frame->sent[0].key, N::PASSAGE_UPDATE);
    EXPECT_EQ(frame->sent[1].key, N::PASSAGE_INSERT);
    chronoPassageUpdate update;
    update.Read(*frame->sent[0].record);
    EXPECT_EQ(update.change, N::CHANGE_BIB_DELETED);
    EXPECT_EQ(update.bib, "21");
    EXPECT_EQ(update.seq, older);
    const int olderRow = finish->FindRowBySeq(older);
    EXPECT_EQ(Cell(finish, olderRow, "Dossard"), "");
    // Dossard_anc keeps the bib a row has lost, and the search for a former bib relies on it.
    // FindBibRow looks at the current bib only, so it now finds the new row at index 0.
    EXPECT_EQ(Cell(finish, olderRow, "Dossard_anc"), "21");
    EXPECT_EQ(StoredBib(older), "");
    EXPECT_EQ(finish->FindBibRow("21"), 0);
}

// Each impulse takes the first bib and leaves the rest: "12,15,17" gives 12 and leaves "15,17",
// then gives 15 and leaves "17". A single number left in the field is not taken, so the third row
// has no bib and the field still shows "17".
TEST_F(ChronoPanelPassageTest, SeveralBibsTypedInTheField)
{
    chronoPanelPassage* finish = Pane(-1);
    finish->SetBibMode(chronoPassageRules::BIB_MULTI);
    finish->SetTrafficLight(chronoPassagePane::LIGHT_GREEN);
    finish->GetBibField()->ChangeValue("12,15,17");
    ASSERT_TRUE(Add(finish, kPaneT10));
    EXPECT_EQ(Cell(finish, 0, "Dossard"), "12");
    ASSERT_TRUE(Add(finish, kPaneT10 + 10000));
    EXPECT_EQ(Cell(finish, 0, "Dossard"), "15");
    ASSERT_TRUE(Add(finish, kPaneT10 + 20000));
    EXPECT_EQ(Cell(finish, 0, "Dossard"), "");
    EXPECT_EQ(finish->GetBibText(), "17");
}

// One impulse with a duplication of 2 stores three rows, the impulse and two copies, each taking
// the next bib of the list: 5, 6 and 7. The last copy ends at row 0, and the field moves on to 8.
TEST_F(ChronoPanelPassageTest, TheStartPaneTakesItsListWithCopies)
{
    chronoPanelPassage* start = Pane(0);
    // The list comes loaded from the run; the case then replaces it, the flag true on the first
    // PutBibInCombo starting it afresh.
    ASSERT_FALSE(Listed(start).empty());
    // List 5 to 8, automatic, two copies per impulse.
    start->PutBibInCombo("5", true);
    for (const char* bib : {"6", "7", "8"})
        start->PutBibInCombo(bib, false);
    start->SetDuplication(2);
    start->SetTrafficLight(chronoPassagePane::LIGHT_GREEN);
    EXPECT_EQ(start->GetBibText(), "5");
    frame->sent.clear();
    ASSERT_TRUE(Add(start, kPaneT10));
    sqlTable* rows = start->GetTablePassage();
    ASSERT_EQ(rows->GetNbRows(), 3);
    EXPECT_EQ(Cell(start, 2, "Dossard"), "5");
    EXPECT_EQ(Cell(start, 1, "Dossard"), "6");
    EXPECT_EQ(Cell(start, 0, "Dossard"), "7");
    // The copies form a chain: the first names the Seq of the impulse's row, the second that of
    // the first copy.
    EXPECT_EQ(Cell(start, 1, "Device"), "copy " + Cell(start, 2, "Seq"));
    EXPECT_EQ(Cell(start, 0, "Device"), "copy " + Cell(start, 1, "Seq"));
    // A single announcement for the three rows. It names 6, the bib following the impulse's own 5,
    // and not 8, which the field shows once the copies are made.
    EXPECT_EQ(frame->Count(N::BIB_NEXT), 1);
    chronoBibNext next;
    next.Read(frame->Last(N::BIB_NEXT));
    EXPECT_EQ(next.passage, 0);
    EXPECT_EQ(next.bib, "6");
    EXPECT_EQ(start->GetBibText(), "8");
    EXPECT_EQ(StoredRows(0), 3);
}

// The pane knows the next bib at once but writes it into the field only when the event loop runs,
// so a burst of impulses redraws the field once. GetBibText gives the pane's value, and reading
// the control directly shows what is on the screen.
TEST_F(ChronoPanelPassageTest, TheBibFieldShowsTheNextBibOnceTheImpulsesAreHandled)
{
    chronoPanelPassage* start = Pane(0);
    start->PutBibInCombo("5", true);
    for (const char* bib : {"6", "7", "8"})
        start->PutBibInCombo(bib, false);
    start->SetTrafficLight(chronoPassagePane::LIGHT_GREEN);
    // The field as the screen has it, not through the pane.
    advComboTable* field = nullptr;
    // Searches the child windows instead of calling GetBibField, because that call brings the
    // field up to date and would hide the delay being checked.
    for (wxWindow* child : start->GetChildren())
        if (auto* combo = dynamic_cast<advComboTable*>(child))
            field = combo;
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(field->GetValue(), "5");
    // Two impulses together change the field once, when they are handled.
    ASSERT_TRUE(Add(start, kPaneT10));
    ASSERT_TRUE(Add(start, kPaneT10 + 10000));
    // Two impulses took 5 and 6, so the pane is already at 7 while the control still shows 5.
    EXPECT_EQ(start->GetBibText(), "7");
    EXPECT_EQ(field->GetValue(), "5");
    EXPECT_TRUE(PumpUntil([&] { return field->GetValue() == "7"; }, 5));
    EXPECT_EQ(field->GetListPopup()->GetSelectedRow(), 0);
    // A key typed meanwhile works on the bib to come.
    ASSERT_TRUE(Add(start, kPaneT10 + 20000));
    EXPECT_EQ(field->GetValue(), "7");
    // A key press sent to the text control without running the event loop. The field must change
    // from 7 to 8 before the key acts, otherwise the typing would work on a bib already used.
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.SetEventObject(field->GetTextCtrl());
    field->GetTextCtrl()->GetEventHandler()->ProcessEvent(key);
    EXPECT_EQ(field->GetValue(), "8");
    // The field reached through the pane shows what the pane gave it.
    ASSERT_TRUE(Add(start, kPaneT10 + 30000));
    EXPECT_EQ(start->GetBibText(), "");
    // 8 was the last of the list, so the next bib is empty; going through GetBibField applies it
    // without waiting for the event loop.
    EXPECT_EQ(start->GetBibField()->GetValue(), "");
    EXPECT_EQ(Cell(start, 0, "Dossard"), "8");
}

#ifdef __WXGTK3__
// Compares the font size the toolkit really draws with the size the control asks for, once
// straight after the creation and once after the pane has been painted. A size that grew step by
// step would fail in the first turn.
TEST_F(ChronoPanelPassageTest, TheBibFieldAndTheDelayAreDrawnInTheirFontsFromTheStart)
{
    // A pane made in a shown window: its fields are drawn in their own fonts
    // at once, not in fonts growing from the default one over the frames
    // that follow (their text laid out again at each).
    chronoPanelPassage* pane = Pane(0);
    advComboTable* field = pane->GetBibField();
    advSpinCtrl* delay = pane->GetDelayControl();
    ASSERT_TRUE(field && field->GetTextCtrl() && delay);
    const double delayPoints = delay->GetFont().GetFractionalPointSize();
    for (int turn = 0; turn < 2; ++turn)
    {
        SCOPED_TRACE(turn == 0 ? "made" : "painted");
        EXPECT_NEAR(ToolkitFontPoints(*field->GetTextCtrl()), 14, 0.05);
        EXPECT_NEAR(ToolkitFontPoints(*delay), delayPoints, 0.05);
        // Waits for the grid to be on screen, then for the pending events to run out, so that the
        // second turn measures a painted pane.
        PumpUntil([&] { return pane->GetGrid()->GetGridWindow()->IsShownOnScreen(); }, 5);
        PumpUntil([] { return !wxTheApp->HasPendingEvents(); }, 1);
    }
}
#endif

// The grid has its rows at once, but the cursor and the scrolling wait for the end of a batch that
// stays open until the event loop runs. Oldest-first order is used because the newest row is then
// at the bottom, where it can only be seen after scrolling.
TEST_F(ChronoPanelPassageTest, TheGridTakesEachRowAtOnceAndScrollsToTheNewestOnceTheImpulsesAreHandled)
{
    chronoPanelPassage* finish = Pane(-1);
    ASSERT_TRUE(finish->ChangeOrderDesc(false));
    chronoGridPassage* grid = nullptr;
    for (wxWindow* child : finish->GetChildren())
        if (auto* passages = dynamic_cast<chronoGridPassage*>(child))
            grid = passages;
    ASSERT_NE(grid, nullptr);
    const int rows = grid->GetNumberRows();
    // More rows than the pane shows.
    const int added = 40;
    for (int i = 0; i < added; ++i)
        ASSERT_TRUE(Add(finish, kPaneT10 + 1000 * i));
    EXPECT_EQ(grid->GetNumberRows(), rows + added);
    // A batch count of 0 is the sign that the postponed work is done; cursor and visibility mean
    // nothing before that.
    EXPECT_TRUE(PumpUntil([&] { return grid->GetBatchCount() == 0; }, 5));
    EXPECT_EQ(grid->GetGridCursorRow(), rows + added - 1);
    EXPECT_TRUE(grid->IsVisible(rows + added - 1, grid->GetGridCursorCol(), false));
    EXPECT_FALSE(grid->IsVisible(0, 0, false));
    // A cell chosen before the grid shows the new row keeps the cursor.
    ASSERT_TRUE(Add(finish, kPaneT10 + 1000 * added));
    // The cursor is moved between the impulse and the end of the batch. Going to the new row now
    // would pull the user away from the cell just chosen, so row 3 has to stay current and
    // visible.
    grid->SetGridCursor(3, 0);
    EXPECT_TRUE(PumpUntil([&] { return grid->GetBatchCount() == 0; }, 5));
    EXPECT_EQ(grid->GetGridCursorRow(), 3);
    EXPECT_TRUE(grid->IsVisible(3, 0, false));
}

// Runs the same steps newest first and then oldest first in one pane, since the place of a new row
// and the shift of the others depend on the order. The time only grows, by a second per impulse,
// across both turns.
TEST_F(ChronoPanelPassageTest, ANewRowTakesItsPlaceInTheGridHotUnderTheCursorAndDropsTheSelection)
{
    chronoPanelPassage* finish = Pane(-1);
    chronoGridPassage* grid = nullptr;
    for (wxWindow* child : finish->GetChildren())
        if (auto* passages = dynamic_cast<chronoGridPassage*>(child))
            grid = passages;
    ASSERT_NE(grid, nullptr);
    int32_t time = kPaneT10;
    for (const bool newestFirst : {true, false})
    {
        SCOPED_TRACE(newestFirst);
        ASSERT_TRUE(finish->ChangeOrderDesc(newestFirst));
        // Two rows are added in each turn, so there is a newest row to select before the one under
        // test arrives.
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(Add(finish, time += 1000));
        ASSERT_TRUE(PumpUntil([&] { return grid->GetBatchCount() == 0; }, 5));
        const int rows = grid->GetNumberRows();
        // The selected row is the newest so far. With five rows in oldest-first order it is row 4
        // and the next impulse becomes row 5; newest first it is row 0 and moves down to row 1.
        const int kept = newestFirst ? 0 : rows - 1;
        const wxString keptTime = Cell(finish, kept, "Heure");
        grid->SelectRow(kept);
        ASSERT_TRUE(grid->IsSelection());
        ASSERT_TRUE(Add(finish, time += 1000));
        const int at = newestFirst ? 0 : rows;
        EXPECT_EQ(grid->GetNumberRows(), rows + 1);
        // Compares the time at the index where the old row must now be, which shows that the
        // insertion moved the row and did not overwrite it.
        EXPECT_EQ(Cell(finish, newestFirst ? 1 : kept, "Heure"), keptTime);
        // The new row is lit and takes the cursor with the grid's next
        // drawing.
        EXPECT_TRUE(PumpUntil([&] { return grid->GetBatchCount() == 0; }, 5));
        EXPECT_EQ(grid->GetTable()->GetRowState(at), 5);
        EXPECT_EQ(grid->GetGridCursorRow(), at);
        EXPECT_FALSE(grid->IsSelection());
        EXPECT_TRUE(grid->IsVisible(at, grid->GetGridCursorCol(), false));
    }
}

// DNS, DNF and DSQ are stored as ordinary rows whose Heure holds a special value instead of a
// time. Each one takes its bib from the field, so the text is set again before each call, and each
// new status row takes bib 12 away from the one before.
TEST_F(ChronoPanelPassageTest, StatusAndKeyboardImpulses)
{
    // Fixes the PC time at 10:00:00, which makes the clock offset and the keyboard time below
    // exact.
    chronoTestClock clock(kPaneT10);
    chronoPanelPassage* finish = Pane(-1);
    // Without a bib there is nobody to give the status to, so both calls return false.
    EXPECT_FALSE(finish->SendDns()); // an empty field
    EXPECT_FALSE(finish->SendDnfBib(""));
    finish->GetBibField()->ChangeValue("12");
    ASSERT_TRUE(finish->SendDnf());
    EXPECT_EQ(finish->GetTablePassage()->GetCellIntByName("Heure", 0, 0), sqlChrono::GetDnf());
    EXPECT_EQ(Cell(finish, 0, "Device"), "keyboard");
    EXPECT_FALSE(finish->GetGrid()->GetHotRows().IsFading(finish->GetTablePassage()->GetRow(0)));
    finish->GetBibField()->ChangeValue("12");
    ASSERT_TRUE(finish->SendDsq());
    EXPECT_EQ(finish->GetTablePassage()->GetCellIntByName("Heure", 0, 0), sqlChrono::GetDsq());
    EXPECT_EQ(finish->FindBibRow("12"), 0); // the bib left the DNF row
    finish->GetBibField()->ChangeValue("12");
    ASSERT_TRUE(finish->SendDns());
    EXPECT_EQ(finish->GetTablePassage()->GetCellIntByName("Heure", 0, 0), sqlChrono::GetDns());

    // Keyboard: PC time of day plus the clock offset.
    ASSERT_TRUE(frame->SynchroniseClock(kPaneT10 + 1500));
    finish->SetTrafficLight(chronoPassagePane::LIGHT_ORANGE);
    ASSERT_TRUE(finish->AddPassageKeyboard(-1));
    EXPECT_EQ(finish->GetTablePassage()->GetCellIntByName("Heure", 0, 0), kPaneT10 + 1500);
}

// A row inserted during an edit would shift the rows under the open editor, and the typed text
// could land on another passage. AddPassage therefore returns true and keeps the impulses in a
// queue, whose length the banner shows.
TEST_F(ChronoPanelPassageTest, ImpulsesWaitWhileACellIsEdited)
{
    chronoPanelPassage* finish = Pane(-1);
    finish->SetTrafficLight(chronoPassagePane::LIGHT_ORANGE);
    ASSERT_TRUE(Add(finish, kPaneT10));
    chronoGridPassage* grid = finish->GetGrid();
    grid->SetFocus();
    grid->SetGridCursor(0, 1);
    grid->EnableCellEditControl(true);
    // The editor has to be really open before impulses are sent, otherwise they would be stored at
    // once and nothing would wait.
    ASSERT_TRUE(PumpUntil([grid] { return grid->IsCellEditControlShown(); }, 5));
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(Add(finish, kPaneT10 + 10000 * i, wxString::Format("%d", i)));
    EXPECT_EQ(finish->GetPendingCount(), 3);
    EXPECT_EQ(finish->GetBanner()->GetPendingCount(), 3);
    EXPECT_EQ(finish->GetTablePassage()->GetNbRows(), 1);
    // Closing the editor releases the queue, but the rows are added by the event loop, hence the
    // wait on the pending count.
    grid->DisableCellEditControl();
    ASSERT_TRUE(PumpUntil([finish] { return finish->GetPendingCount() == 0; }, 5));
    ASSERT_EQ(finish->GetTablePassage()->GetNbRows(), 4);
    // In arrival order: the newest (3) at the top.
    EXPECT_EQ(Cell(finish, 0, "Dossard"), "3");
    // The rows are 3, 2, 1 from the top and then the first impulse without a bib, which shows that
    // the queue kept its order.
    EXPECT_EQ(Cell(finish, 2, "Dossard"), "1");
    EXPECT_EQ(finish->GetBanner()->GetPendingCount(), 0);
}

// Checks what each pane offers as next bibs: the start those who have not left, an intermediate
// those who left and have not passed it, the finish those who left and have not arrived. The lists
// must then follow a bib that does not start, a failed reload and an erased run.
TEST_F(ChronoPanelPassageTest, BibListsFollowTheRun)
{
    // 1 to 4 started, 3 and 4 past the intermediate; the others not started.
    {
        // These panes only produce the stored passages and are removed again, so the panes opened
        // afterwards have to build their lists from the run and not from what they saw happen.
        chronoPanelPassage* start = Pane(0);
        chronoPanelPassage* inter = Pane(1);
        start->SetTrafficLight(chronoPassagePane::LIGHT_ORANGE);
        inter->SetTrafficLight(chronoPassagePane::LIGHT_ORANGE);
        for (int bib = 1; bib <= 4; ++bib)
            ASSERT_TRUE(Add(start, kPaneT10 + 1000 * bib, wxString::Format("%d", bib)));
        for (int bib = 3; bib <= 4; ++bib)
            ASSERT_TRUE(Add(inter, kPaneT10 + 30000 + 1000 * bib, wxString::Format("%d", bib)));
        Remove(start);
        Remove(inter);
    }
    frame->sent.clear();
    chronoPanelPassage* start = Pane(0);
    chronoPanelPassage* inter = Pane(1);
    chronoPanelPassage* finish = Pane(-1);
    EXPECT_EQ(Listed(start), (std::vector<wxString>{"5", "6", "7", "8", "9", "10", "12", "21"}));
    chronoBibNext next;
    next.Read(frame->Last(N::BIB_NEXT));
    EXPECT_EQ(next.bib, "5");
    EXPECT_EQ(Listed(inter), (std::vector<wxString>{"1", "2"}));
    // 3 and 4 appear here as well as 1 and 2: passing the intermediate does not take a bib off the
    // finish list.
    EXPECT_EQ(Listed(finish), (std::vector<wxString>{"1", "2", "3", "4"}));

    // A DNS start takes the bib off every list.
    luaTable dns;
    chronoPassageRow row;
    row.passage = 0;
    row.bib = "2";
    row.time = sqlChrono::GetDns();
    row.Write(dns);
    // Sent straight on the bus, without an impulse in the start pane, so the other panes react to
    // the notification alone.
    frame->GetNotificationServer()->SendNotify(N::BIB_INSERT, &dns, nullptr, false);
    EXPECT_EQ(Listed(inter), (std::vector<wxString>{"1"}));
    EXPECT_EQ(Listed(finish), (std::vector<wxString>{"1", "3", "4"}));

    // "<passage_load>" answered for another passage: false, rows kept.
    const int rows = inter->GetTablePassage()->GetNbRows();
    // Makes the frame answer for passage 5 although the pane asked for passage 1. Accepting that
    // answer would replace the pane's rows by those of another point.
    frame->replyPassage = 5;
    EXPECT_FALSE(inter->LoadPassages());
    EXPECT_EQ(inter->GetTablePassage()->GetNbRows(), rows);
    frame->replyPassage = -99;
    // Nobody answers: false, rows kept.
    frame->answer = false;
    // A request that nobody answers must not be taken for an empty result: both loads return
    // false, and the list of the finish keeps its three bibs.
    EXPECT_FALSE(inter->LoadPassages());
    EXPECT_FALSE(finish->LoadBibList());
    EXPECT_EQ(Listed(finish), (std::vector<wxString>{"1", "3", "4"}));
    frame->answer = true;

    // "<run_erase>": rows and lists emptied, the start pane loads its list again.
    luaTable erase;
    chronoRunErase{1, 1}.Write(erase);
    frame->GetNotificationServer()->SendNotify(N::RUN_ERASE, &erase, nullptr, false);
    EXPECT_EQ(inter->GetTablePassage()->GetNbRows(), 0);
    EXPECT_TRUE(Listed(inter).empty());
    EXPECT_TRUE(Listed(finish).empty());
    // Only the start pane has bibs again: with the run erased nobody has left, so the later points
    // have nobody to wait for.
    EXPECT_FALSE(Listed(start).empty());
}

// The bib is put on the list of the first intermediate only. Its passage there must take it off
// that list and add it to the two later ones, which shows that the panes use the passage code in
// the record to decide whether it concerns them.
TEST_F(ChronoPanelPassageTest, ABibInsertedAtAnIntermediateGoesOnToTheLaterPoints)
{
    // Two intermediates: "<bib_insert>" at inter 1 of 2 reaches inter 2 and the finish.
    chronoPanelPassage* inter1 = Pane(1);
    chronoPanelPassage* inter2 = Pane(2);
    chronoPanelPassage* finish = Pane(-1);
    inter1->PutBibInCombo("7", true);
    luaTable insert;
    chronoPassageRow row;
    row.passage = 1;
    row.bib = "7";
    row.time = kPaneT10 + 20000;
    row.Write(insert);
    frame->GetNotificationServer()->SendNotify(N::BIB_INSERT, &insert, nullptr, false);
    EXPECT_FALSE(inter1->IsBibListed("7"));
    EXPECT_TRUE(inter2->IsBibListed("7"));
    EXPECT_TRUE(finish->IsBibListed("7"));
    // Its row comes from the run's ranking.
    sqlTable* list = inter2->GetBibField()->GetTable();
    EXPECT_EQ(list->GetCellByName("Nom", list->GetIndexRowByName("Dossard", "7")), "NOM7");
}

// A mirrored row was stored by the workstation it comes from, so this pane adds it to memory only.
// Its Seq identifies it: the second record with Seq 500 adds nothing but still returns true, as a
// repeated relay is no error.
TEST_F(ChronoPanelPassageTest, MirroredRowsStayInMemoryAndComeOnce)
{
    chronoPanelPassage* finish = Pane(-1);
    chronoPassageRow mirrored;
    mirrored.passage = -1;
    mirrored.seq = 500;
    mirrored.bib = "9";
    mirrored.time = kPaneT10;
    mirrored.device = "cell";
    luaTable record;
    mirrored.Write(record);
    EXPECT_TRUE(finish->AddPassageRow(record));
    EXPECT_TRUE(finish->AddPassageRow(record)); // relayed twice: ignored
    EXPECT_EQ(finish->GetTablePassage()->GetNbRows(), 1);
    EXPECT_EQ(StoredRows(-1), 0);

    chronoPassageUpdate update;
    update.change = N::CHANGE_BIB_DELETED;
    update.bib = "9";
    update.passage = -1;
    update.seq = 500;
    luaTable changed;
    update.Write(changed);
    EXPECT_TRUE(finish->UpdatePassageRow(changed));
    EXPECT_EQ(Cell(finish, 0, "Dossard"), "");
    // -1 means that no row holds the bib, whereas 0 would be the newest row.
    EXPECT_EQ(finish->FindBibRow("9"), -1);

    // Counts the asserts raised by the two bad updates instead of letting them stop the run: one
    // for Seq 77, which no row has, and one for a change named "colour", which the pane does not
    // know.
    AssertCounter asserts;
    update.seq = 77;
    luaTable unknown;
    update.Write(unknown);
    EXPECT_FALSE(finish->UpdatePassageRow(unknown));
    update.seq = 500;
    update.change = "colour";
    luaTable bad;
    update.Write(bad);
    EXPECT_FALSE(finish->UpdatePassageRow(bad));
    EXPECT_EQ(asserts.Count(), 2);
}

// The same deletion is sent twice, for 9 with the socket flag and for 8 without it. The flag alone
// decides whether the pane writes and announces the change. Doing so for a relayed deletion would
// repeat the origin's write and send the change round again.
TEST_F(ChronoPanelPassageTest, ABibDeletedElsewhereChangesMemoryOnlyAndALocalOneIsWritten)
{
    chronoPanelPassage* finish = Pane(-1);
    finish->SetTrafficLight(chronoPassagePane::LIGHT_ORANGE);
    ASSERT_TRUE(Add(finish, kPaneT10, "9"));
    ASSERT_TRUE(Add(finish, kPaneT10 + 10000, "8"));
    // The second impulse is on top, so bib 9 is on row 1 and bib 8 on row 0.
    const int32_t nine = finish->GetTablePassage()->GetCellIntByName("Seq", 1, -1);
    const int32_t eight = finish->GetTablePassage()->GetCellIntByName("Seq", 0, -1);

    // Relayed from another workstation: the origin wrote the row.
    chronoPassageRow deleted;
    deleted.passage = -1;
    deleted.bib = "9";
    deleted.socket = true;
    luaTable relayed;
    deleted.Write(relayed);
    frame->sent.clear();
    frame->GetNotificationServer()->SendNotify(N::BIB_DELETE, &relayed, nullptr, false);
    EXPECT_EQ(finish->FindBibRow("9"), -1);
    // The database still says 9 although the pane no longer shows it: in this case there is no
    // other workstation to write the row, which proves that the pane did not do it.
    EXPECT_EQ(StoredBib(nine), "9");
    EXPECT_EQ(frame->Count(N::PASSAGE_UPDATE), 0);

    // Local: written and announced.
    deleted.bib = "8";
    deleted.socket = false;
    luaTable local;
    deleted.Write(local);
    frame->GetNotificationServer()->SendNotify(N::BIB_DELETE, &local, nullptr, false);
    EXPECT_EQ(finish->FindBibRow("8"), -1);
    EXPECT_EQ(StoredBib(eight), "");
    EXPECT_EQ(frame->Count(N::PASSAGE_UPDATE), 1);
}

// Changes a finish pane's settings through its dialog and follows them to three places: the pane
// itself, the order of its rows and the configuration file. The bib mode is set before the dialog
// opens and not touched there, so it also shows that validating keeps the other values.
TEST_F(ChronoPanelPassageTest, SettingsRecordTitleAndDialog)
{
    chronoPanelPassage* finish = Pane(-1, wxString::FromUTF8("Arrivée"));
    EXPECT_EQ(finish->GetSettings(), chronoPassageRules::Settings());
    EXPECT_EQ(finish->GetTitle(), wxString::FromUTF8("Arrivée (Auto)"));
    finish->SetBibMode(2);
    finish->RefreshTitle();
    EXPECT_EQ(finish->GetTitle(), wxString::FromUTF8("Arrivée (Multi-Dossards)"));
    finish->SetTrafficLight(chronoPassagePane::LIGHT_ORANGE);
    ASSERT_TRUE(Add(finish, kPaneT10));
    ASSERT_TRUE(Add(finish, kPaneT10 + 10000));

    chronoDialogConfigPassage dialog(advContext().SetParent(finish));
    EXPECT_EQ(dialog.GetTitle(), wxString::FromUTF8("Configuration Arrivée (Id=-1)"));
    ASSERT_NE(dialog.GetOrderControl(), nullptr);
    ASSERT_NE(dialog.GetBibCountControl(), nullptr);
    ASSERT_NE(dialog.GetDuplicationControl(), nullptr);
    ASSERT_NE(dialog.GetSoundText(), nullptr);
    EXPECT_EQ(dialog.GetBibModeControl()->GetSelection(), 2);
    // An invalid WAV: the box, the field keeps its text.
    const wxString wav = folder.File("bad.wav");
    {
        // The inner scope closes the file, so its text is on disk before the dialog tries to read
        // it as a sound.
        wxFile file(wav, wxFile::write);
        file.Write("not a wave file");
    }
    prompt.files.push_back(wav);
    const wxString newest = Cell(finish, 0, "Seq");
    // CallAfter queues the steps before ShowModal is entered. They run inside the modal loop, the
    // last one ending the dialog; without it ShowModal would never return.
    dialog.CallAfter([&dialog] {
        wxCommandEvent none;
        dialog.OnSound(none);
        // Unticking the order, bib count 2, then "Valider".
        dialog.GetOrderControl()->SetValue(false);
        dialog.GetBibCountControl()->SetValue(2);
        dialog.GetDuplicationControl()->SetValue(1);
        wxCommandEvent validate(wxEVT_MENU, chronoDialogConfigPassage::ID_VALIDATE);
        dialog.ProcessWindowEvent(validate);
    });
    EXPECT_EQ(dialog.ShowModal(), 5100);
    ASSERT_FALSE(prompt.entries.empty());
    EXPECT_EQ(prompt.entries.back().text, "Lecture fichier " + wav + " impossible !");
    EXPECT_EQ(prompt.entries.back().caption, "Erreur Fichier");
    // The refused file must not reach the pane, even though the dialog is validated afterwards.
    EXPECT_EQ(finish->GetSound(), "");
    // The rows are oldest first at once.
    EXPECT_FALSE(finish->IsOrderDesc());
    // Two rows, so turning the order round moves the newest from row 0 to row 1.
    EXPECT_EQ(Cell(finish, 1, "Seq"), newest);
    EXPECT_EQ(finish->GetBibCountMax(), 2);
    EXPECT_EQ(finish->GetDuplication(), 1);
    EXPECT_TRUE(finish->SaveSettings());
    EXPECT_EQ(frame->reloads, 1); // count 2 reloads the run
    advConfig* config = advConfig::Get();
    // The section name carries the passage code and the mode, so panes for different points keep
    // separate settings.
    EXPECT_EQ(config->ReadInt("/chrono_passage_-1_mode_std", "bib_count_max", 0), 2);
    EXPECT_FALSE(config->ReadBool("/chrono_passage_-1_mode_std", "order_desc", true));
    EXPECT_EQ(config->ReadInt("/chrono_passage_-1_mode_std", "bib_mode", 0), 2);
}

// Two ways of leaving: the close command must drop what was changed in the dialog, while the
// delay, which is set on the pane itself, is written back to the settings when the pane goes.
TEST_F(ChronoPanelPassageTest, CloseChangesNothingAndTheDelayIsWrittenBack)
{
    advXmlDocument settings;
    ASSERT_TRUE(settings.LoadFromString("<main/>"));
    TestAppServices services;
    services.settings = &settings;
    chronoPanelPassage* start = Pane(0);
    chronoPanelPassage* finish = Pane(-1);
    // The settings document is empty, so these are the default gaps for each kind of pane: 10
    // tenths at the start and 4 at the finish. GetDelay converts to milliseconds, 4 giving 400.
    EXPECT_EQ(start->GetDelayControl()->GetValue(), 10);
    EXPECT_EQ(finish->GetDelayControl()->GetValue(), 4);
    EXPECT_EQ(finish->GetDelay(), 400);

    {
        chronoDialogConfigPassage dialog(advContext().SetParent(finish));
        dialog.GetBibModeControl()->SetSelection(0);
        dialog.GetBibCountControl()->SetValue(7);
        dialog.CallAfter([&dialog] {
            wxCommandEvent close(wxEVT_MENU, chronoDialogConfigPassage::ID_CLOSE);
            dialog.ProcessWindowEvent(close);
        });
        EXPECT_EQ(dialog.ShowModal(), 5101);
    }
    // The dialog was set to mode 0 and count 7. Mode 1 and count 1 are what the pane had before it
    // opened.
    EXPECT_EQ(finish->GetBibMode(), 1);
    EXPECT_EQ(finish->GetBibCountMax(), 1);

    finish->GetDelayControl()->SetValue(6);
    Remove(finish);
    Remove(start);
    PumpUntil([] { return true; }, 1);
    // Read only after both panes are gone. The attribute name ends with the passage code and the
    // value is in tenths as on the control: 6 as changed, and 10 for the start although nobody
    // touched it.
    EXPECT_EQ(settings.GetMainAttribute("chrono", "delay_0_-1"), "6");
    EXPECT_EQ(settings.GetMainAttribute("chrono", "delay_0_0"), "10");
}

// Two questions are answered in turn: the event to copy from, then the passage. An empty first
// answer ends the import. With 12 and -1 the three finish rows of event 12 arrive as rows of event
// 1, and the start row stays out.
TEST_P(ChronoPanelPassageEngineTest, ImportCopiesAnotherCompetitionsRows)
{
    chronoPanelPassage* finish = Pane(-1);
    prompt.texts = {""};
    EXPECT_FALSE(finish->ImportPassages()); // an empty answer
    prompt.texts = {"12", "-1"};
    ASSERT_TRUE(finish->ImportPassages());
    EXPECT_EQ(prompt.entries.back().caption, wxString::FromUTF8("N°Passage"));
    ASSERT_EQ(finish->GetTablePassage()->GetNbRows(), 3);
    EXPECT_EQ(StoredRows(-1), 3);
    EXPECT_EQ(StoredRows(0), 0);
    // 9 has the latest time of the three and is on top, as if the rows had been received in the
    // order of their Seq.
    EXPECT_EQ(Cell(finish, 0, "Dossard"), "9");
}

TEST_F(ChronoPanelPassageTest, BadInputStoresNothing)
{
    chronoPanelPassage* finish = Pane(-1);
    finish->SetTrafficLight(chronoPassagePane::LIGHT_ORANGE);
    // A device name of 31 characters, and below a tag of the same length, makes AddPassage return
    // false before a row appears.
    EXPECT_FALSE(Add(finish, kPaneT10, wxString(), wxString('d', 31)));
    luaTable tagged = Impulse(kPaneT10);
    tagged.SetString("tag", wxString('t', 31));
    EXPECT_FALSE(finish->AddPassage(tagged));
    EXPECT_EQ(finish->GetTablePassage()->GetNbRows(), 0);
    luaTable text = Impulse(kPaneT10);
    // A time that cannot be read is not a reason to lose the impulse: the row is stored with -1,
    // like an impulse that came without a time.
    text.SetString("time", "midi");
    ASSERT_TRUE(finish->AddPassage(text));
    EXPECT_EQ(finish->GetTablePassage()->GetCellIntByName("Heure", 0, 0), -1);

    // Outside a timing window: nothing stored.
    wxFrame* plain = new wxFrame(nullptr, wxID_ANY, "plain");
    auto* alone = new chronoPanelPassage(plain, "Seul", -1, true);
    EXPECT_FALSE(alone->AddPassageKeyboard(kPaneT10));
    EXPECT_FALSE(alone->LoadPassages());
    plain->Destroy();
}
// ---------------------------------------------------------------- grid edits and tools

// The passage grid's edits as the grid makes them: the editor opens, the
// typed text is written into the cell, then the change is applied.
bool TypeInGrid(chronoPanelPassage* pane, int row, const char* column, const wxString& text)
{
    // Goes through the grid's own steps in their order: open the edit, ask whether the text is
    // acceptable, write it, apply the change. It returns false as soon as one step refuses, so a
    // case can tell a refused edit from a stored one.
    chronoGridPassage* grid = pane->GetGrid();
    const int col = grid->GetColIndex(column);
    if (col < 0 || !grid->BeginCellEdit(row, col))
        return false;
    // Read before the text is written, because ApplyCellEdit needs both values and the cell is put
    // back to this one when it refuses.
    const wxString previous = grid->GetCellValue(row, col);
    // The grid asks before it writes the typed text into the table.
    if (!grid->AcceptCellText(row, col, text))
        return false;
    grid->SetCellValue(row, col, text);
    if (grid->ApplyCellEdit(row, col, previous, text))
        return true;
    grid->SetCellValue(row, col, previous);
    return false;
}

// The "<passage_update>" records sent: change and bib, with the row's Seq.
std::vector<wxString> PassageUpdates(chronoPassageTestFrame* frame)
{
    // Turns each record into one line such as "bib_deleted 7 @3", so a case can compare changes,
    // bibs, rows and their order in a single check. Other keys sent in between are left out.
    std::vector<wxString> out;
    for (const chronoSentRecords::Sent& sent : frame->sent)
        if (sent.key == N::PASSAGE_UPDATE)
            out.push_back(N::ReadText(*sent.record, "change") + " " + N::ReadText(*sent.record, "bib") + " @" +
                          N::ReadText(*sent.record, "seq"));
    return out;
}

TEST_F(ChronoPanelPassageTest, OnlyBibsAndTheTimesOfKeyboardRowsAndCopiesAreEditable)
{
    chronoPanelPassage* finish = Pane(-1);
    ASSERT_TRUE(Add(finish, kPaneT10, "7"));                  // device row, row 2 at the end
    ASSERT_TRUE(finish->AddPassageKeyboard(kPaneT10 + 5000)); // keyboard row
    ASSERT_TRUE(finish->DuplicatePassage(finish->GetTablePassage()->GetRow(1), wxString())); // copy of the keyboard row
    ASSERT_EQ(Cell(finish, 0, "Device").Left(4), "copy");
    chronoGridPassage* grid = finish->GetGrid();
    const int time = grid->GetColIndex("Heure");
    const int bib = grid->GetColIndex("Dossard");
    ASSERT_GE(time, 0);
    ASSERT_GE(bib, 0);
    EXPECT_TRUE(grid->CanEditCell(0, time));
    EXPECT_TRUE(grid->CanEditCell(1, time));
    EXPECT_FALSE(grid->CanEditCell(2, time));
    EXPECT_TRUE(grid->CanEditCell(2, bib));
    for (const char* other : {"Tag", "Seq", "Device", "State", "Dossard_anc"})
    {
        // A column the grid does not show has index -1 and is skipped, so the list may name
        // columns that are only in the table.
        if (const int col = grid->GetColIndex(other); col >= 0)
        {
            EXPECT_FALSE(grid->CanEditCell(0, col)) << other;
        }
    }
    // A rejected passage does not count, so its bib can no longer be edited, although the same
    // cell was editable a moment before.
    finish->GetTablePassage()->SetCellByName("State", 2, "X");
    EXPECT_FALSE(grid->CanEditCell(2, bib));
    EXPECT_FALSE(grid->CanEditCell(-1, bib));

    // The editor-shown event is vetoed on a refused cell.
    wxGridEvent shown(grid->GetId(), wxEVT_GRID_EDITOR_SHOWN, grid, 2, time);
    // Sends the event wxGrid raises before it opens an editor. It shows that the grid's handler
    // applies the same rule as CanEditCell, so a double click cannot get round it.
    grid->GetEventHandler()->ProcessEvent(shown);
    EXPECT_FALSE(shown.IsAllowed());
    wxGridEvent allowed(grid->GetId(), wxEVT_GRID_EDITOR_SHOWN, grid, 1, time);
    grid->GetEventHandler()->ProcessEvent(allowed);
    EXPECT_TRUE(allowed.IsAllowed());
}

// An edit may touch two rows: the one typed on and the one that held the bib. The case checks that
// both change together, are announced in a fixed order, and both come back when the store fails.
TEST_P(ChronoPanelPassageEngineTest, ABibEditIsStoredInOneStepAndAnnouncedInOrder)
{
    frame->recomputeOnUpdate = true;
    chronoPanelPassage* finish = Pane(-1);
    ASSERT_TRUE(Add(finish, kPaneT10, "7"));
    ASSERT_TRUE(Add(finish, kPaneT10 + 1000, "9"));
    sqlTable* rows = finish->GetTablePassage();
    // Newest first: B (9) on row 0, A (7) on row 1.
    const int32_t seqA = rows->GetCellIntByName("Seq", 1, -1);
    const int32_t seqB = rows->GetCellIntByName("Seq", 0, -1);
    const wxString a = wxString::Format("@%d", seqA);
    const wxString b = wxString::Format("@%d", seqB);

    // The same bib again: nothing.
    frame->sent.clear();
    // Returns false because nothing changed: no write and no record.
    EXPECT_FALSE(TypeInGrid(finish, 1, "Dossard", "7"));
    EXPECT_TRUE(frame->sent.empty());

    // 9 typed on A while B holds it.
    ASSERT_TRUE(TypeInGrid(finish, 1, "Dossard", "9"));
    // First both rows are freed (A loses 7, B loses 9), then A receives 9. A listener that follows
    // the records in order never has 9 on two rows.
    EXPECT_EQ(PassageUpdates(frame),
              (std::vector<wxString>{"bib_deleted 7 " + a, "bib_deleted 9 " + b, "bib_inserted 9 " + a}));
    EXPECT_EQ(StoredBib(seqA), "9");
    EXPECT_EQ(StoredBib(seqB), "");
    EXPECT_EQ(Cell(finish, 1, "Dossard_anc"), "7");
    EXPECT_EQ(Cell(finish, 0, "Dossard_anc"), "9");
    EXPECT_EQ(finish->FindBibRow("9"), 1);

    // Cleared: one "bib_deleted".
    frame->sent.clear();
    ASSERT_TRUE(TypeInGrid(finish, 1, "Dossard", ""));
    EXPECT_EQ(PassageUpdates(frame), (std::vector<wxString>{"bib_deleted 9 " + a}));
    EXPECT_EQ(StoredBib(seqA), "");
    EXPECT_EQ(Cell(finish, 1, "Dossard_anc"), "9");

    // A store that fails: both rows as they were, nothing sent.
    ASSERT_TRUE(TypeInGrid(finish, 1, "Dossard", "7"));
    // Leaves A with 7 and B with 5, so that typing 7 on B afterwards has to change both rows and
    // the failure has something to undo on each.
    ASSERT_TRUE(TypeInGrid(finish, 0, "Dossard", "5"));
    frame->sent.clear();
    frame->failUpdates = true;
    EXPECT_FALSE(TypeInGrid(finish, 0, "Dossard", "7"));
    EXPECT_TRUE(frame->sent.empty()) << frame->sent.front().key;
    EXPECT_EQ(Cell(finish, 0, "Dossard"), "5");
    EXPECT_EQ(Cell(finish, 1, "Dossard"), "7");
    // A's former bib must come back too: during the failed edit A had to give up 7, which would
    // have been noted here in place of 9.
    EXPECT_EQ(Cell(finish, 1, "Dossard_anc"), "9");
    EXPECT_EQ(finish->FindBibRow("7"), 1);
    EXPECT_EQ(finish->FindBibRow("5"), 0);
    frame->failUpdates = false;
    EXPECT_EQ(StoredBib(seqA), "7");
    EXPECT_EQ(StoredBib(seqB), "5");
}

TEST_F(ChronoPanelPassageTest, ABibTypedWhereBibsPassSeveralTimesTakesItsLetter)
{
    chronoPanelPassage* finish = Pane(-1);
    finish->SetBibMode(chronoPassageRules::BIB_MANUAL);
    finish->SetBibCountMax(3);
    // Three rows without a bib, a second apart; the bibs are typed in afterwards.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Add(finish, kPaneT10 + 1000 * i));
    // Oldest first: rows 2, 1, 0.
    ASSERT_TRUE(TypeInGrid(finish, 2, "Dossard", "12"));
    ASSERT_TRUE(TypeInGrid(finish, 1, "Dossard", "12"));
    ASSERT_TRUE(TypeInGrid(finish, 0, "Dossard", "12"));
    // The typed number takes the next letter, 12A then 12B, while the third stays plain. Three
    // impulses with bib 12 would have ended with 12C instead.
    EXPECT_EQ(Cell(finish, 2, "Dossard"), "12A");
    EXPECT_EQ(Cell(finish, 1, "Dossard"), "12B");
    EXPECT_EQ(Cell(finish, 0, "Dossard"), "12");
}

// Works out a run time twice: when a bib is typed on a keyboard row, and when that row's time is
// then corrected. Start at 10:00:00 and finish at 10:00:01.230 give 1230; after the edit to
// 10:00:02.45 the result is 2450.
TEST_F(ChronoPanelPassageTest, AKeyboardTimeEditIsStoredAnnouncedAndRecomputed)
{
    frame->recomputeOnUpdate = true;
    chronoPanelPassage* start = Pane(0);
    chronoPanelPassage* finish = Pane(-1);
    finish->SetBibMode(chronoPassageRules::BIB_MANUAL);
    ASSERT_TRUE(Add(start, kPaneT10, "12"));
    ASSERT_TRUE(finish->AddPassageKeyboard(kPaneT10 + 1230));
    ASSERT_EQ(Cell(finish, 0, "Dossard"), "");

    ASSERT_TRUE(TypeInGrid(finish, 0, "Dossard", "12"));
    sqlTable* ranking = frame->engine.GetTableRanking();
    // Looks the bib's row up at each call, so a recomputation that moves rows cannot leave it
    // reading an old one.
    const auto runTime = [&] {
        return ranking->GetRowCellInt(frame->engine.FindBibRow("12"), ranking->GetIndexColumn("Tps_chrono1"), -1);
    };
    EXPECT_EQ(runTime(), 1230);
    const int32_t seq = finish->GetTablePassage()->GetCellIntByName("Seq", 0, -1);
    // Kept as the grid shows it, because the update record carries the previous time as displayed
    // text and not as a number.
    const wxString shown = finish->GetGrid()->GetCellValue(0, finish->GetGrid()->GetColIndex("Heure"));

    frame->sent.clear();
    ASSERT_TRUE(TypeInGrid(finish, 0, "Heure", "10:00:02.45"));

    EXPECT_EQ(finish->GetTablePassage()->GetCellIntByName("Heure", 0, -1), kPaneT10 + 2450);
    EXPECT_EQ(engine->SelectInt(
                  wxString::Format("Select Heure From Resultat_Chrono Where Code_evenement = 1 And Seq = %d", seq), -1),
              kPaneT10 + 2450);
    luaTable& update = frame->Last(N::PASSAGE_UPDATE);
    EXPECT_EQ(N::ReadText(update, "change"), "time");
    // The time travels as text in this record, unlike the integer time of an impulse, so a reader
    // must not expect milliseconds here.
    EXPECT_TRUE(update.IsString("time"));
    EXPECT_EQ(update.GetString("time"), "10:00:02.45");
    EXPECT_EQ(update.GetString("time_previous"), shown);
    EXPECT_EQ(update.GetInt("seq"), seq);
    EXPECT_EQ(update.GetString("bib"), "12");
    EXPECT_EQ(runTime(), 2450);

    // Text that is no time: refused, the time as it was, nothing sent.
    frame->sent.clear();
    EXPECT_FALSE(TypeInGrid(finish, 0, "Heure", "abc"));
    EXPECT_EQ(finish->GetTablePassage()->GetCellIntByName("Heure", 0, -1), kPaneT10 + 2450);
    EXPECT_EQ(frame->Count(N::PASSAGE_UPDATE), 0);
    EXPECT_EQ(runTime(), 2450);
}

// Asks the grid for the drawing attributes of single cells, without painting, and compares a
// rejected row with a valid one. Setting State directly avoids having to produce two impulses too
// close together.
TEST_F(ChronoPanelPassageTest, RejectedRowsAreDrawnGreyWithTheCancelPicture)
{
    chronoPanelPassage* finish = Pane(-1);
    ASSERT_TRUE(Add(finish, kPaneT10, "7"));
    ASSERT_TRUE(Add(finish, kPaneT10 + 1000, "8"));
    finish->GetTablePassage()->SetCellByName("State", 0, "X");
    chronoGridPassage* grid = finish->GetGrid();
    const int state = grid->GetColIndex("State");
    const int bib = grid->GetColIndex("Dossard");
    ASSERT_GE(state, 0);
    advGridCellContext* c = SendCellContext(grid, 0, state, nullptr, false);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->bkColorStart, wxColour(128, 128, 128));
    EXPECT_EQ(c->bkColorEnd, wxColour(128, 128, 128));
    EXPECT_EQ(c->textColor, wxColour(230, 230, 230));
    EXPECT_EQ(c->bitmaps.GetCount(), 1);
    EXPECT_TRUE(c->text.empty());
    c = SendCellContext(grid, 0, bib, nullptr, false);
    EXPECT_EQ(c->font.GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(c->alignHorz, wxALIGN_CENTRE_HORIZONTAL);
    // The valid row is hot (new): black with yellow text.
    c = SendCellContext(grid, 1, bib, nullptr, false);
    // A new row is hot for a limited time only. On a slow machine that may be over, so the hot
    // colours are checked only while the state is still there, and the last check holds in both
    // cases.
    if (finish->GetTablePassage()->GetRowState(1) == 5)
    {
        EXPECT_EQ(c->bkColorStart, *wxBLACK);
        EXPECT_EQ(c->textColor, *wxYELLOW);
    }
    EXPECT_NE(c->bkColorStart, wxColour(128, 128, 128));
}

// Runs the tools one after the other on the same rows, so each step depends on the row numbers
// left by the one before. Manual mode keeps the finish from filling in bibs by itself. Answers for
// the questions are set just before each call.
TEST_F(ChronoPanelPassageTest, TheGridsToolsSearchReRunCopyAndErase)
{
    chronoPanelPassage* start = Pane(0);
    chronoPanelPassage* inter = Pane(1);
    chronoPanelPassage* finish = Pane(-1);
    finish->SetBibMode(chronoPassageRules::BIB_MANUAL);
    chronoGridPassage* grid = finish->GetGrid();

    // The menu: the start pane's own entry, greyed entries without a row.
    std::unique_ptr<wxMenu> empty(grid->BuildContextMenu());
    EXPECT_FALSE(empty->IsEnabled(chronoGridPassage::ID_RERUN));
    EXPECT_FALSE(empty->IsEnabled(chronoGridPassage::ID_DUPLICATE_MULTIPLE));
    EXPECT_TRUE(empty->IsEnabled(chronoGridPassage::ID_SEARCH_BIB));
    EXPECT_EQ(empty->FindItem(chronoGridPassage::ID_START_THEORY), nullptr);
    std::unique_ptr<wxMenu> startMenu(start->GetGrid()->BuildContextMenu());
    EXPECT_NE(startMenu->FindItem(chronoGridPassage::ID_START_THEORY), nullptr);

    ASSERT_TRUE(Add(start, kPaneT10, "12"));
    ASSERT_TRUE(Add(finish, kPaneT10 + 60000, "12"));
    ASSERT_TRUE(Add(finish, kPaneT10 + 61000, "20"));

    // Search.
    prompt.texts = {"8"};
    grid->SearchBib();
    ASSERT_FALSE(prompt.entries.empty());
    EXPECT_EQ(prompt.entries.back().text, wxString::FromUTF8("Dossard 8 non présent "));
    EXPECT_EQ(prompt.entries.back().caption, "Information");
    prompt.texts = {"12"};
    grid->SearchBib();
    // 20 came in last and is on row 0, so 12 is on row 1; the cursor also goes to the bib column.
    EXPECT_EQ(grid->GetGridCursorRow(), 1);
    EXPECT_EQ(grid->GetGridCursorCol(), grid->GetColIndex("Dossard"));

    // Three copies of 20 in manual mode: 20, 21, 22.
    grid->SetGridCursor(0, 0);
    // The three copies count up from the current row's bib: 20, 21, 22. The table grows from two
    // rows to five, the last copy on top.
    prompt.texts = {"3"};
    grid->DuplicateMultiple();
    sqlTable* rows = finish->GetTablePassage();
    ASSERT_EQ(rows->GetNbRows(), 5);
    EXPECT_EQ(Cell(finish, 2, "Dossard"), "20");
    EXPECT_EQ(Cell(finish, 1, "Dossard"), "21");
    EXPECT_EQ(Cell(finish, 0, "Dossard"), "22");
    // "x", "0" and a count above the competitors answered No: nothing.
    for (const char* count : {"x", "0"})
    {
        prompt.texts = {count};
        grid->DuplicateMultiple();
    }
    // 50 is more than the twelve competitors, so the tool asks first, and No leaves the five rows
    // as they are.
    prompt.texts = {"50"};
    prompt.answers = {wxNO};
    grid->DuplicateMultiple();
    EXPECT_EQ(prompt.entries.back().caption, "Confirmation");
    EXPECT_EQ(rows->GetNbRows(), 5);

    // By race: the competitors of race 2, in bib order.
    sqlTable* ranking = frame->engine.GetTableRanking();
    // Moves three competitors to race 2 in the ranking table only. They are named out of order on
    // purpose, as the copies must come out sorted by bib.
    for (const char* bib : {"9", "3", "21"})
        ranking->SetRowCellInt(frame->engine.FindBibRow(bib), ranking->GetIndexColumn("Code_epreuve"), 2);
    grid->SetGridCursor(4, 0);
    prompt.texts = {"2"};
    grid->DuplicateByRace();
    ASSERT_EQ(rows->GetNbRows(), 8);
    // The order is numeric: 3, 9, 21. Sorted as text, 21 would come before 3.
    EXPECT_EQ(Cell(finish, 2, "Dossard"), "3");
    EXPECT_EQ(Cell(finish, 1, "Dossard"), "9");
    EXPECT_EQ(Cell(finish, 0, "Dossard"), "21");

    // Re-run of 12: asked, then a new start rank.
    const int rank = ranking->GetRowCellInt(frame->engine.FindBibRow("12"), ranking->GetIndexColumn("Rang1"), -1);
    const int row12 = finish->FindBibRow("12");
    ASSERT_GE(row12, 0);
    grid->SetGridCursor(row12, 0);
    prompt.answers = {wxYES};
    grid->ReRun();
    EXPECT_EQ(prompt.entries.back().text, "Confirmation Re-Run Dossard 12 ?");
    // Only a different rank is required, not a particular one; the value read before the re-run
    // serves as reference.
    EXPECT_NE(ranking->GetRowCellInt(frame->engine.FindBibRow("12"), ranking->GetIndexColumn("Rang1"), -1), rank);
    // A row without bib: an error, nothing asked.
    ASSERT_TRUE(finish->AddPassageKeyboard(kPaneT10 + 70000));
    grid->SetGridCursor(0, 0);
    grid->ReRun();
    EXPECT_EQ(prompt.entries.back().caption, "Erreur");

    // Clearing intermediate 1: asked, then "<passage_erase>" 1.
    ASSERT_TRUE(Add(inter, kPaneT10 + 30000, "12"));
    frame->sent.clear();
    // No first, then Yes with the same call: the erase key may only go out after the confirmation.
    prompt.answers = {wxNO};
    inter->GetGrid()->ErasePassage();
    EXPECT_EQ(frame->Count(N::PASSAGE_ERASE), 0);
    prompt.answers = {wxYES};
    inter->GetGrid()->ErasePassage();
    EXPECT_EQ(prompt.entries.back().text,
              wxString::FromUTF8("Confirmation de la suppression des heures de ce passage ? (1)"));
    ASSERT_EQ(frame->Count(N::PASSAGE_ERASE), 1);
    EXPECT_EQ(frame->Last(N::PASSAGE_ERASE).GetInt("passage"), 1);
}

// A recording prompt that also keeps where each text entry was placed
// (nothing for an entry without place).
class PassagePlacedPrompt : public RecordingPrompt
{
public:
    bool TextEntryAt(wxWindow* parent, const wxString& message, const wxString& caption, wxString& value,
                     const advEntryPlace& place) override
    {
        placed.push_back(true);
        // Position (-1, -1) without centring is the place that stands for the mouse. The question
        // itself is then passed to TextEntry, so it is answered and recorded like the others.
        mouseCorner = place.position == wxPoint(-1, -1) && !place.centre;
        return TextEntry(parent, message, caption, value);
    }
    std::vector<bool> placed;
    bool mouseCorner = false;
};

TEST_F(ChronoPanelPassageTest, TheBibSearchOpensAtTheMouseAndTheMenuPopsUpThere)
{
    chronoPanelPassage* finish = Pane(-1);
    ASSERT_TRUE(Add(finish, kPaneT10, "12"));
    chronoGridPassage* grid = finish->GetGrid();
    PassagePlacedPrompt placed;
    placed.texts = {"12"};
    grid->SearchBib();
    ASSERT_EQ(placed.placed.size(), 1u);
    EXPECT_TRUE(placed.mouseCorner);
    EXPECT_EQ(placed.entries.back().caption, "Recherche Dossard");
    // The former bib's search keeps the centred question.
    placed.texts = {"7"};
    grid->SearchOldBib();
    // Still one placed question: the search for a former bib used the plain text entry and did not
    // come through TextEntryAt.
    EXPECT_EQ(placed.placed.size(), 1u);
    EXPECT_EQ(placed.entries.back().text, wxString::FromUTF8("Dossard Ancien 7 non présent "));
    // A cancelled search does nothing.
    const size_t asked = placed.entries.size();
    // The prepared answers are used up, which the prompt treats as a cancelled question. One new
    // entry and no second one shows that no "not found" message followed.
    grid->SearchBib();
    EXPECT_EQ(placed.entries.size(), asked + 1);

    // The context menu pops up where the mouse is, with the pane's tools.
    wxPoint at(-7, -7);
    int items = 0;
    // The hook receives the menu instead of having it shown, as a real popup would wait for the
    // user. A menu without the search entry sets items to -1, so the last check covers both the
    // entry and the size.
    advMenu::PopupShowerHook::Scope shower([&](wxWindow& window, wxMenu& menu, const wxPoint& point) {
        EXPECT_EQ(&window, grid);
        at = point;
        items = menu.FindItem(chronoGridPassage::ID_SEARCH_BIB) ? static_cast<int>(menu.GetMenuItemCount()) : -1;
    });
    grid->PopupContextMenu();
    EXPECT_EQ(at, advMenu::MouseIn(*grid));
    EXPECT_GT(items, 10);
}

// Takes one real start as reference and gives its time to the bibs of a range that are still on
// the start list. For the range 2 to 6 these are 2, 3, 5 and 6, since 4 is the reference itself
// and has left the list.
TEST_F(ChronoPanelPassageTest, TheoreticalStartsCopyTheReferenceForTheListedBibsOfARange)
{
    chronoPanelPassage* start = Pane(0);
    chronoGridPassage* grid = start->GetGrid();
    ASSERT_TRUE(start->IsBibListed("4"));
    ASSERT_TRUE(Add(start, kPaneT10, "4"));
    ASSERT_FALSE(start->IsBibListed("4"));
    const int32_t reference = start->GetTablePassage()->GetCellIntByName("Seq", 0, -1);
    ASSERT_GT(reference, 0);
    grid->SetGridCursor(0, 0);

    // The dialog proposes the current row's Seq; Valider waits for the three fields.
    const auto fill = [](const wxString& low, const wxString& high, int tool, int* proposed = nullptr) {
        // Captures by copy because the returned function runs later, when the dialog opens, and
        // the arguments of fill are gone by then.
        return [=](wxDialog* d) {
            auto* dialog = dynamic_cast<chronoDialogDepartTheorique*>(d);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->GetTitle(), wxString::FromUTF8("Génération Théorique des Départs"));
            if (proposed)
                *proposed = dialog->GetSequenceRef();
            // The reference is already filled in, but both bib fields are still empty, so the
            // dialog cannot be validated yet.
            EXPECT_FALSE(dialog->CanValidate());
            auto* bar = dialog->GetTemplateObject<advToolBar>("tb");
            ASSERT_NE(bar, nullptr);
            EXPECT_FALSE(bar->GetToolEnabled(chronoDialogDepartTheorique::ID_VALIDATE));
            dialog->GetTemplateObject<wxTextCtrl>("dossard_min")->SetValue(low);
            dialog->GetTemplateObject<wxTextCtrl>("dossard_max")->SetValue(high);
            EXPECT_EQ(bar->GetToolEnabled(chronoDialogDepartTheorique::ID_VALIDATE), !high.empty());
            testSendCommand(d, tool);
            // Ends the dialog if the command did not, as when the tool is greyed; otherwise the
            // modal loop would never return to the test.
            if (d->IsModal())
                d->EndModal(chronoDialogDepartTheorique::ID_CANCEL);
        };
    };
    int proposed = 0;
    frame->sent.clear();
    {
        testModalScript script({fill("2", "6", chronoDialogDepartTheorique::ID_VALIDATE, &proposed)});
        grid->GenerateStarts();
    }
    EXPECT_EQ(proposed, reference);
    // 2, 3, 5 and 6 leave at the reference's time; 4 has started already.
    sqlTable* rows = start->GetTablePassage();
    ASSERT_EQ(rows->GetNbRows(), 5);
    std::vector<wxString> bibs;
    // Starts at the second row from the bottom to leave out the reference, and goes up to row 0,
    // so the bibs are read in the order they were generated.
    for (int r = rows->GetNbRows() - 2; r >= 0; --r)
    {
        bibs.push_back(Cell(start, r, "Dossard"));
        EXPECT_EQ(rows->GetCellIntByName("Heure", r, -1), kPaneT10);
        // Each copy names the reference's Seq, not that of the copy before it as with the
        // duplication of an impulse.
        EXPECT_EQ(Cell(start, r, "Device"), wxString::Format("copy %d", reference));
    }
    EXPECT_EQ(bibs, (std::vector<wxString>{"2", "3", "5", "6"}));
    EXPECT_EQ(frame->Count(N::PASSAGE_INSERT), 4);
    EXPECT_EQ(StoredRows(0), 5);

    // Annuler, an empty field (Valider stays greyed), a reversed range and an
    // unknown reference: nothing generated.
    const size_t boxes = prompt.entries.size();
    {
        // One function for each of the three GenerateStarts calls below, used in order. Only the
        // reversed range 9 to 7 gets as far as a message, which is why a single box is expected.
        testModalScript script({fill("7", "9", chronoDialogDepartTheorique::ID_CANCEL),
                                fill("7", "", chronoDialogDepartTheorique::ID_VALIDATE),
                                fill("9", "7", chronoDialogDepartTheorique::ID_VALIDATE)});
        grid->GenerateStarts();
        grid->GenerateStarts();
        grid->GenerateStarts();
    }
    EXPECT_EQ(rows->GetNbRows(), 5);
    ASSERT_EQ(prompt.entries.size(), boxes + 1);
    EXPECT_TRUE(prompt.entries.back().text.Contains("9")) << prompt.entries.back().text;
    {
        testModalScript script({[](wxDialog* d) {
            auto* dialog = dynamic_cast<chronoDialogDepartTheorique*>(d);
            // No row has this Seq. The bib range is valid, so the unknown reference alone stops
            // the generation, and the message names it.
            dialog->GetTemplateObject<wxTextCtrl>("sequence_ref")->SetValue("99999");
            dialog->GetTemplateObject<wxTextCtrl>("dossard_min")->SetValue("7");
            dialog->GetTemplateObject<wxTextCtrl>("dossard_max")->SetValue("8");
            testSendCommand(d, chronoDialogDepartTheorique::ID_VALIDATE);
        }});
        grid->GenerateStarts();
    }
    EXPECT_EQ(rows->GetNbRows(), 5);
    EXPECT_EQ(prompt.entries.back().caption, "Information");
    EXPECT_TRUE(prompt.entries.back().text.Contains("99999")) << prompt.entries.back().text;

    // Only the start pane generates starts.
    chronoPanelPassage* finish = Pane(-1);
    ASSERT_TRUE(Add(finish, kPaneT10 + 60000, "2"));
    // No script is installed for this call, as the finish pane must return without opening the
    // dialog.
    finish->GetGrid()->GenerateStarts();
    EXPECT_EQ(finish->GetTablePassage()->GetNbRows(), 1);
}

// Uses the dialog without showing it, which is enough to check how its fields are read and when it
// may be validated.
TEST_F(ChronoPanelPassageTest, TheTheoreticalStartsDialogReadsItsFields)
{
    chronoDialogDepartTheorique dialog(advContext().SetParent(frame), 40);
    EXPECT_EQ(dialog.GetSequenceRef(), 40);
    AssertCounter asserts;
    // Reading an empty bib field gives -1 and raises an assert, so callers are expected to ask
    // CanValidate first.
    EXPECT_EQ(dialog.GetBibMin(), -1);
    EXPECT_EQ(asserts.Count(), 1);
    dialog.GetTemplateObject<wxTextCtrl>("dossard_min")->SetValue("3");
    dialog.GetTemplateObject<wxTextCtrl>("dossard_max")->SetValue("12");
    EXPECT_TRUE(dialog.CanValidate());
    EXPECT_EQ(dialog.GetBibMin(), 3);
    EXPECT_EQ(dialog.GetBibMax(), 12);
    // The proposed reference can be cleared by hand; two valid bibs are then not enough to
    // validate.
    dialog.GetTemplateObject<wxTextCtrl>("sequence_ref")->SetValue("");
    EXPECT_FALSE(dialog.CanValidate());
}
} // namespace
