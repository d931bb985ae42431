// The race penalty dialogs on a real competition database: the fields and
// grid they fill from the race, Enter computing and opening one report per
// press, a refused computation opening none and keeping the dialog, Escape
// cancelling.
#include <memory>
#include <set>
#include <vector>

#include <wx/filefn.h>
#include <wx/textctrl.h>

#include "advContext.h"
#include "advGrid.h"
#include "advTemplateConsole.h"
#include "dialogPenaParam.h"
#include "dialogTestSupport.h"
#include "luaTable.h"
#include "myBase.h"
#include "sqlRecord.h"
#include "sqlSQLite.h"
#include "sqlTable.h"
#include "testGuiPump.h"
#include "testTempFolder.h"
#include "vpeContainer.h"
#include "vpeEditor.h"
#include "vpeEditorEngine.h"
#include "vpeFrame.h"
#include "vpeObject.h"

namespace
{
// The reports asked for, by caption.
std::vector<wxString>& Opened()
{
    // A function-local static, because the recorder is a plain function and cannot reach the
    // fixture. It outlives each test, so SetUp empties it.
    static std::vector<wxString> opened;
    return opened;
}

// Replaces the report opener: instead of a window it records the caption and the applied penalty
// with two decimals, such as "... 37.00". One entry therefore means one report asked for, and its
// number shows what was computed.
bool RecordReport(wxWindow*, const wxString&, const wxString& caption, myBase&, luaTable& params)
{
    Opened().push_back(caption + wxString::Format(" %.2f", params.GetDouble("penalite_appliquee")));
    return true;
}

// Gives each test its own SQLite file with event 12 and one race, a level filled in memory and a
// table of ten finishers, and records report requests in place of opening them.
class dialogPenaParamTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        Opened().clear();
        // Set returns the opener that was in place, kept so TearDown can put it back for other
        // tests.
        previous = PenaltyReportHook::Set(&RecordReport);
        myBase::SetDataFolder(wxGetCwd());
        const wxString path = folder.path + "/base.db";
        ASSERT_TRUE(myBase::CreateDatabaseFile(path));
        engine = std::make_unique<sqlSQLite>("Base SQLite", false);
        ASSERT_TRUE(engine->Connect(wxString(), path, wxString(), wxString(), 0, wxString()));
        for (const char* sql :
             {"Insert Into Evenement (Code, Code_activite, Code_entite, Code_saison, Code_liste) "
              "Values (12, 'ALP', 'KVB', '2099', 52)",
              "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Code_saison, "
              "Code_discipline, Nombre_de_manche, Sexe, Code_niveau, Code_categorie) "
              "Values (12, 1, 'ALP', 'KVB', '2099', 'GS', 2, 'M', 'NJR', 'U16')",
              "Insert Into Discipline (Code_activite, Code_entite, Code_saison, Code, Facteur_f) "
              "Values ('ALP', 'KVB', '2099', 'GS', 1000)"})
            ASSERT_TRUE(engine->Query(sql)) << sql;
        base = std::make_unique<myBase>(engine.get());
        base->LoadEvenementData(12, 1, 1);
        // No Niveau row is inserted above: the level is written to the record in memory, once the
        // event is loaded. These numbers come back in the dialogs as 17.00, 165.00, 15.00 and
        // 999.00.
        sqlRecord* level = base->GetRecord("Niveau");
        ASSERT_NE(level, nullptr);
        level->SetByName("Code", "NJR");
        level->SetByName("Niveau", "3");
        level->SetByName("Additif_de_circuit", "17");
        level->SetByName("Pen_min", "15");
        level->SetByName("Pen_max", "999");
        level->SetByName("Note_forfaitaire", "165");
        // Last, because it adds its table to `base`.
        FileBody();
    }
    // `base` works on the engine through a plain pointer, so it goes first. The temporary folder
    // is a member and is removed after this, when the database file is closed.
    void TearDown() override
    {
        PenaltyReportHook::Set(previous);
        base.reset();
        engine.reset();
        myBase::SetDataFolder(wxString());
        DialogTest::TearDown();
    }
    // Ten finishers, 1 s apart, entry points 10 to 100, and their codes.
    void FileBody()
    {
        auto table = std::make_unique<sqlTable>("body");
        table->AddColumnChar("Code_coureur", 12);
        table->AddColumnLong("Dossard");
        table->AddColumnRanking("Clt");
        table->AddColumnChrono("Tps");
        table->AddColumnChrono("Tps1");
        table->AddColumnDouble("Point");
        table->AddColumnDouble("Pts");
        for (int i = 0; i < 10; ++i)
        {
            const int row = table->AddRow();
            table->SetCellByName("Code_coureur", row, wxString::Format("KVB%d", 100 + i));
            table->SetCellIntByName("Dossard", row, i + 1);
            table->SetCellIntByName("Clt", row, i + 1);
            table->SetCellIntByName("Tps", row, 100000 + 1000 * i);
            table->SetCellIntByName("Tps1", row, 50000);
            table->SetCellDoubleByName("Point", row, 10.0 * (i + 1));
        }
        // Hands the table over to `base`; release() keeps the unique_ptr from freeing it as well.
        base->AddTable(table.release());
    }
    static wxString Field(dialogPenaParam& dialog, const char* name)
    {
        auto* field = dialog.GetTemplateObject<wxTextCtrl>(name);
        return field ? field->GetValue() : "<none>";
    }

    PenaltyReportOpener previous = nullptr;
    TempFolder folder;
    std::unique_ptr<sqlSQLite> engine;
    std::unique_ptr<myBase> base;
};
} // namespace

TEST_F(dialogPenaParamTest, AlpineProposesComputesAndOpensOneReportPerPress)
{
    dialogPenaAlpineParam dialog(advContext().SetParent(frame), base.get());
    EXPECT_EQ(dialog.GetTitle(),
              wxString::FromUTF8("Paramètres Course n°12 : ALP-KVB-GS / Liste 52, Niveau NJR, Catégorie U16, Sexe M"));
    // The proposed values come from the level record, except 1000.00, which is the discipline's
    // Facteur_f.
    EXPECT_EQ(Field(dialog, "additif_circuit"), "17.00");
    EXPECT_EQ(Field(dialog, "valeur_correction"), "0");
    EXPECT_EQ(Field(dialog, "note_forfaitaire"), "165.00");
    EXPECT_EQ(Field(dialog, "valeur_f"), "1000.00");
    auto* grid = dialog.GetTemplateObject<advGrid>("grid_additif_circuit");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetNumberRows(), 3);
    EXPECT_FALSE(grid->IsEditable());

    // A = B = 10 + 20 + 30 + 40 + 50 = 150, C = 0 + 10 + 20 + 30 + 40 = 100:
    // 20.00, plus the adder 17.
    EXPECT_EQ(RunModal(
                  dialog,
                  [&] {
        // The keys are chained with CallAfter, so each is pressed once the handling of the
        // previous one is over. Enter leaves the dialog open; without the final Escape the modal
        // loop would not end.
        PressKey(dialog, WXK_RETURN);
        dialog.CallAfter([&] {
            PressKey(dialog, WXK_RETURN);
            dialog.CallAfter([&] { PressKey(dialog, WXK_ESCAPE); });
        });
                  }),
              wxID_CANCEL);
    // C's terms follow from F 1000 and the times: the second finisher gives 1000 x (101000 /
    // 100000 - 1) = 10. Then (150 + 150 - 100) / 10 = 20, and 20 + 17 = 37.
    const wxString caption = "./edition/editionALP.xml : edition/report (id=penalite) 37.00";
    EXPECT_EQ(Opened(), (std::vector<wxString>{caption, caption}));

    // A field without a number: nothing computed, no report, the dialog
    // still there.
    Opened().clear();
    dialog.GetTemplateObject<wxTextCtrl>("note_forfaitaire")->SetValue("");
    EXPECT_TRUE(Command(dialog, wxID_OK));
    EXPECT_TRUE(Opened().empty());
    EXPECT_FALSE(dialog.IsBeingDeleted());
}

TEST_F(dialogPenaParamTest, NordicProposesTheLevelAndComputes)
{
    sqlRecord* race = base->GetRecord("Epreuve");
    // Changed on the race record alone, before the dialog is built: the title still reads ALP,
    // while the report chosen is the one for FOND.
    race->SetByName("Code_activite", "FOND");
    dialogPenaNordiqueParam dialog(advContext().SetParent(frame), base.get());
    EXPECT_TRUE(dialog.GetTitle().StartsWith(wxString::FromUTF8("Paramètres Course n°12 : ALP-KVB-GS")))
        << dialog.GetTitle();
    EXPECT_EQ(Field(dialog, "penalite_minimale"), "15.00");
    EXPECT_EQ(Field(dialog, "penalite_maximale"), "999.00");
    // The circuit adder belongs to the alpine dialog, so it plays no part in the sum below.
    EXPECT_EQ(Field(dialog, "additif_circuit"), "<none>");
    EXPECT_TRUE(Command(dialog, wxID_OK));
    // (10 + 20 + 30) / 3.75 = 16, within 15 and 999.
    EXPECT_EQ(Opened(), (std::vector<wxString>{"./edition/editionFOND.xml : edition/report (id=penalite) 16.00"}));
    EXPECT_EQ(RunModal(dialog, [&] { PressKey(dialog, WXK_ESCAPE); }), wxID_CANCEL);
}

// The shipped penalty reports, run as the preview runs them: the counted
// lists and the sums printed.
TEST_F(dialogPenaParamTest, TheReportsPrintTheCountedListsAndTheSums)
{
    struct Case
    {
        // Picks both the race's activity and the calculation; the texts are whole printed texts,
        // not fragments.
        bool alpine;
        const char* file;
        std::vector<const char*> texts;
    } cases[] = {
        {true,
         "./edition/editionALP.xml",
         {"Somme A", "150.00", "100.00", "20.00", "37.00", "1 2 3 4 5", "Comptés (A)"}},
        {false, "./edition/editionFOND.xml", {"Total des trois meilleurs", "60.00", "16.00", "KVB100"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        base->GetRecord("Epreuve")->SetByName("Code_activite", c.alpine ? "ALP" : "FOND");
        // Holds the inputs of both calculations. The calculation adds its results to the same
        // table, so it must run before the report that prints them.
        luaTable params;
        params.SetDouble("note_forfaitaire", 165)
            .SetDouble("valeur_correction", 0)
            .SetDouble("additif_circuit", 17)
            .SetDouble("penalite_minimale", 15)
            .SetDouble("penalite_maximale", 999);
        ASSERT_TRUE(c.alpine ? base->CalculPenaliteAlpine(params, nullptr)
                             : base->CalculPenaliteNordique(params, nullptr));
        // Hides the fixture's database engine of the same name; this one lays out the report.
        vpeEditorEngine engine;
        auto* tpl = new advTemplateConsole(&engine);
        engine.SetTemplateConsole(tpl);
        engine.RemoveAllPages();
        ASSERT_TRUE(dialogPenaParam::RunReport(*tpl, c.file, *base, params));
        EXPECT_FALSE(tpl->IsStopped());
        // A set, since the check is about what is printed and not where or how often.
        std::set<wxString> printed;
        const vpePage* page = engine.GetContainer()->FindPage(1);
        ASSERT_NE(page, nullptr);
        // The type is tested before the static_cast, as a page also holds objects that are not
        // texts.
        for (int id : page->GetIds())
            if (const vpeObject* object = engine.GetObject(id); object && object->GetType() == vpeOBJECT_TEXT)
                printed.insert(static_cast<const vpeObjectText*>(object)->GetText());
        for (const char* text : c.texts)
            EXPECT_TRUE(printed.count(wxString::FromUTF8(text))) << text;
        // Comes last: the template console and the page are read until here.
        engine.DeleteTemplateConsole();
    }
}

// The opener the program installs: the report in a maximised preview frame
// titled with its caption, pages laid out.
TEST_F(dialogPenaParamTest, TheReportOpensInAPreviewFrame)
{
    // Takes the recorder out so that Install puts in the real opener; TearDown restores the
    // earlier one.
    PenaltyReportHook::Set(nullptr);
    dialogPenaParam::Install();
    dialogPenaAlpineParam dialog(advContext().SetParent(frame), base.get());
    EXPECT_TRUE(Command(dialog, wxID_OK));
    vpeFrame* preview = nullptr;
    // The opener returns no window to the test, so the preview is searched among the top-level
    // windows by type and caption.
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* found = dynamic_cast<vpeFrame*>(window);
            found && found->GetTitle() == dialogPenaParam::ReportCaption("./edition/editionALP.xml"))
            preview = found;
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->GetParent(), &dialog);
    ASSERT_NE(preview->GetEditor(false), nullptr);
    EXPECT_GE(preview->GetEditor(false)->GetPageCount(), 1);
    // Destroy is deferred, so events are pumped until the preview has left the window list, before
    // its parent, the dialog on the stack, is destroyed. After this the pointer serves for
    // comparison and is not dereferenced.
    preview->Destroy();
    EXPECT_TRUE(PumpUntil([&] { return !wxTopLevelWindows.Find(preview); }, 5));
}
