// The report panel on a display over a real competition file (two races of
// one run, six competitors): its pages from the edition menu files, a leaf
// laid out in a preview frame with its globals, the trace variant written
// as PDF and read back, the timing records in Seq order, the documents an
// "open " leaf opens, a report script's main, cancelled questions.
#include <algorithm>
#include <optional>
#include <set>
#include <vector>

#include <wx/aui/auibook.h>
#include <wx/ffile.h>
#include <wx/filefn.h>

#include "advContext.h"
#include "advTemplateConsole.h"
#include "advTreeCtrl.h"
#include "dialogPenaParam.h"
#include "dialogTestSupport.h"
#include "luaTable.h"
#include "myAuiFrameConcurrent.h"
#include "myLibraries.h"
#include "myPanelEdition.h"
#include "sqlSQLite.h"
#include "testFilterBase.h"
#include "testGuiPump.h"
#include "testSupport.h"
#include "testTempFolder.h"
#include "vpeContainer.h"
#include "vpeEditor.h"
#include "vpeEditorEngine.h"
#include "vpeFrame.h"
#include "vpeObject.h"

namespace
{
const char* const kMenu = R"(<?xml version="1.0" encoding="UTF-8"?>
<edition>
  <menu>
    <menu title="Listes">
      <menu title="Classement" id="clt" filter="aucun" code_manche="7"/>
      <menu title="Manche" id="clt" filter="aucun" choix_manche="1"/>
      <menu title="Rang" id="clt" filter="aucun" choix_clt_max="1"/>
      <menu title="Chronos" id="seq" action="chrono_seq" filter="aucun"/>
      <menu title="Doc" action="open doc.pdf"/>
      <menu title="Script" lua="LUA" filter="aucun"/>
      <menu title="Points" id="pts" filter="aucun"/>
    </menu>
  </menu>
  <report id="clt">
    <first_header><row h="50c"/><col p="1"/>
      <text cell="a1">('G ' .. nb_manche .. ' ' .. tostring(manche) .. ' ' .. tostring(nb_inter) .. ' ' .. params.code_evenement .. ' ' .. params.code_manche .. ' ' .. tostring(params.clt_max) .. ' ' .. base:GetTable('body'):GetNbRows())</text>
    </first_header>
    <body><row h="45c"/><col p="1"/><text cell="a1">('C_' .. $(Code_coureur))</text></body>
  </report>
  <report id="pts">
    <first_header><row h="50c"/><col p="1"/><text cell="a1">('P ' .. tostring(base:GetTable('body'):GetIndexColumn('Note') >= 0))</text></first_header>
    <body><row h="45c"/><col p="1"/><text cell="a1">('C_' .. $(Code_coureur))</text></body>
  </report>
  <report id="stat">
    <first_header><row h="50c"/><col p="1"/><text cell="a1">('D ' .. base:GetTable('statDiscipline'):GetNbRows())</text></first_header>
    <body><row h="45c"/><col p="1"/><text cell="a1">($(Code_discipline) .. ' ' .. $(Participant) .. ' ' .. $(Medaille1))</text></body>
  </report>
  <report id="seq">
    <first_header><row h="50c"/><col p="1"/><text cell="a1">('M ' .. manche)</text></first_header>
    <body><row h="45c"/><col p="1"/><text cell="a1">('S ' .. $(Seq) .. ' ' .. $(Dossard))</text></body>
  </report>
</edition>
)";

const char* const kScript = R"(function main(p)
  assert(p.code_evenement == 1, 'event')
  assert(base ~= nil, 'base')
  return true
end
)";

class myPanelEditionTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        myLibraries::Install({"vpe_wnd", "lua_page"});
        ASSERT_TRUE(db.Open(files.path));
        ASSERT_TRUE(
            db.engine->Query("Insert Into Resultat_Chrono (Code_evenement, Code_manche, Seq, Id, Dossard) Values "
                             "(1, 1, 3, -1, '21'), (1, 1, 1, 0, '10'), (1, 1, 2, -1, '10'), (1, 2, 4, -1, '99')"));
        data.emplace(files.path);
        ASSERT_TRUE(wxMkdir(files.File("edition")));
        wxString menu = wxString::FromUTF8(kMenu);
        menu.Replace("LUA", files.File("edition/script.lua"));
        Write("edition/editionALP.xml", menu);
        Write("edition/script.lua", kScript);
        frame->Show();
    }
    void TearDown() override
    {
        for (wxWindow* window : wxTopLevelWindows)
            if (dynamic_cast<vpeFrame*>(window))
                window->Destroy();
        PumpUntil(
            [] {
            return std::none_of(wxTopLevelWindows.begin(), wxTopLevelWindows.end(),
                                [](wxWindow* w) { return dynamic_cast<vpeFrame*>(w) != nullptr; });
            },
            5);
        data.reset();
        DialogTest::TearDown();
    }
    void Write(const wxString& name, const wxString& text)
    {
        wxFFile file(files.File(name), "wb");
        file.Write(text, wxConvUTF8);
    }
    myPanelEdition* MakePanel()
    {
        return new myPanelEdition(advContext().SetParent(frame), files.File("edition/editionALP.xml"), 1,
                                  db.base.get());
    }
    // Launches the entry of the first fold captioned with the title.
    static bool Launch(myPanelEdition* panel, const wxString& title)
    {
        vpePanelEditionPage* page = panel->GetCurrentPage();
        advTreeCtrl* tree = page ? page->GetFoldTree(0) : nullptr;
        if (!tree)
            return false;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId item = tree->GetFirstChild(tree->GetRootItem(), cookie); item.IsOk();
             item = tree->GetNextChild(tree->GetRootItem(), cookie))
            if (tree->GetItemText(item).Strip(wxString::both) == title)
            {
                tree->SelectItem(item);
                return page->LaunchReport(page->GetSelectedEntry(0));
            }
        ADD_FAILURE() << "no entry " << title;
        return false;
    }
    // The texts of the newest preview frame's document, in page order.
    static std::vector<wxString> PreviewTexts()
    {
        vpeFrame* preview = nullptr;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* found = dynamic_cast<vpeFrame*>(window); found && !found->IsBeingDeleted())
                preview = found;
        std::vector<wxString> texts;
        vpeEditor* editor = preview ? preview->GetEditor(false) : nullptr;
        if (!editor)
            return texts;
        vpeEditorEngine* engine = editor->GetEngine();
        for (int p = 1; p <= engine->GetPageCount(); ++p)
            if (const vpePage* page = engine->GetContainer()->FindPage(p))
                for (int id : page->GetIds())
                    if (const vpeObject* object = engine->GetObject(id); object && object->GetType() == vpeOBJECT_TEXT)
                        // Empty cells (the report's empty band rows) say nothing.
                        if (const wxString text = static_cast<const vpeObjectText*>(object)->GetText(); !text.empty())
                            texts.push_back(text);
        return texts;
    }
    static size_t PreviewCount()
    {
        return std::count_if(wxTopLevelWindows.begin(), wxTopLevelWindows.end(),
                             [](wxWindow* w) { return dynamic_cast<vpeFrame*>(w) != nullptr && !w->IsBeingDeleted(); });
    }

    TempFolder files;
    testFilterBase db;
    std::optional<DataFolder> data;
};
} // namespace

TEST_F(myPanelEditionTest, OfficialSupplementAndPersonalPages)
{
    Write("edition/editionALP.suppl.xml", kMenu);
    Write("edition/editionALP.perso2.xml", kMenu);
    Write("edition/editionALP.perso.xml", kMenu);
    Write("edition/editionFOND.perso.xml", kMenu);
    // A folder named like a personal menu is no page.
    ASSERT_TRUE(wxMkdir(files.File("edition/editionALP.persodir.xml")));
    myPanelEdition* panel = MakePanel();
    std::vector<wxString> captions;
    for (size_t i = 0; i < panel->GetNotebook()->GetPageCount(); ++i)
        captions.push_back(panel->GetNotebook()->GetPageText(i));
    EXPECT_EQ(captions, (std::vector<wxString>{"Officielle", wxString::FromUTF8("Supplément"), "editionALP.perso.xml",
                                               "editionALP.perso2.xml"}));
    EXPECT_EQ(panel->GetNotebook()->GetSelection(), 0);
    EXPECT_EQ(panel->GetCurrentPage()->GetFileName(), files.File("edition/editionALP.xml"));
    EXPECT_EQ(panel->GetCurrentPage()->GetFoldCount(), 1u);

    // Without supplement or personal files: the official page alone.
    wxRemoveFile(files.File("edition/editionALP.suppl.xml"));
    wxRemoveFile(files.File("edition/editionALP.perso.xml"));
    wxRemoveFile(files.File("edition/editionALP.perso2.xml"));
    panel->Reload();
    EXPECT_EQ(panel->GetNotebook()->GetPageCount(), 1u);
}

// One run: no question, "manche" 1; the leaf's own "code_manche" replaced;
// no filter dialog for a filter other than "before" and "after".
TEST_F(myPanelEditionTest, ALeafLaysItsReportOutWithTheGlobals)
{
    RecordingPrompt prompt;
    myPanelEdition* panel = MakePanel();
    ASSERT_TRUE(Launch(panel, "Classement"));
    EXPECT_TRUE(prompt.entries.empty());
    const std::vector<wxString> texts = PreviewTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "G 1 1 0 1 -1 nil 6");
    std::set<wxString> names(texts.begin() + 1, texts.end());
    EXPECT_EQ(names, (std::set<wxString>{"C_A", "C_B", "C_C", "C_D", "C_E", "C_F"}));
}

// The run question when the race has two runs, the maximal rank, and their
// cancelling: nothing opened.
TEST_F(myPanelEditionTest, RunAndRankQuestions)
{
    ASSERT_TRUE(db.engine->Query("Update Epreuve Set Nombre_de_manche = 2"));
    RecordingPrompt prompt;
    myPanelEdition* panel = MakePanel();
    prompt.texts = {"2"};
    ASSERT_TRUE(Launch(panel, "Manche"));
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_EQ(prompt.entries[0].caption, wxString::FromUTF8("Sélection de la Manche"));
    EXPECT_TRUE(PreviewTexts().front().StartsWith("G 2 2 0 1 2 nil ")) << PreviewTexts().front();

    // Two runs without "choix_manche": no question, every run.
    ASSERT_TRUE(Launch(panel, "Classement"));
    EXPECT_EQ(PreviewTexts().front().BeforeLast(' ').BeforeLast(' '), "G 2 nil nil 1 -1");

    prompt.texts = {"25"};
    ASSERT_TRUE(Launch(panel, "Rang"));
    EXPECT_EQ(prompt.entries.back().caption, "Saisie du Classement Maximal");
    EXPECT_TRUE(PreviewTexts().front().StartsWith("G 2 nil nil 1 -1 25")) << PreviewTexts().front();

    const size_t before = PreviewCount();
    prompt.texts.clear();
    EXPECT_FALSE(Launch(panel, "Manche"));
    EXPECT_FALSE(Launch(panel, "Rang"));
    EXPECT_EQ(PreviewCount(), before);
}

// Trace level 1234: laid out off screen, the time shown, the PDF written in
// the data folder and opened.
TEST_F(myPanelEditionTest, TheTraceVariantWritesThePdf)
{
    TestAppServices services;
    services.trace = 1234;
    RecordingPrompt prompt;
    RecordingLauncher launcher;
    myPanelEdition* panel = MakePanel();
    ASSERT_TRUE(Launch(panel, "Classement"));
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_TRUE(prompt.entries[0].text.StartsWith("ReportRanking Console LoadReportXML = "));
    EXPECT_EQ(prompt.entries[0].caption, "Information");
    const wxString pdf = files.File("vpePDF.pdf");
    ASSERT_TRUE(wxFileExists(pdf));
    ASSERT_EQ(launcher.launched.size(), 1u);
    EXPECT_EQ(launcher.launched[0].back(), pdf);
    const std::string info = RunCommand("pdfinfo '" + pdf.utf8_string() + "' 2>/dev/null");
    EXPECT_NE(info.find("Pages:"), std::string::npos) << info;
    const std::string text = RunCommand("pdftotext -layout '" + pdf.utf8_string() + "' - 2>/dev/null");
    // The trace variant takes the record's run as it stands (-1: every run).
    for (const char* expected : {"G 1 nil nil 1 -1 nil 6", "C_A", "C_F"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    EXPECT_EQ(PreviewCount(), 0u);
}

// The run's timing records in Seq order, the run given to the template.
TEST_F(myPanelEditionTest, ChronoSeqListsTheRunInSeqOrder)
{
    RecordingPrompt prompt;
    myPanelEdition* panel = MakePanel();
    ASSERT_TRUE(Launch(panel, "Chronos"));
    EXPECT_TRUE(prompt.entries.empty());
    EXPECT_EQ(PreviewTexts(), (std::vector<wxString>{"M 1", "S 1 10", "S 2 10", "S 3 21"}));
}

TEST_F(myPanelEditionTest, OpenLeavesOpenDocumentsOfTheDataFolder)
{
    RecordingLauncher launcher;
    Write("doc.pdf", "%PDF");
    myPanelEdition* panel = MakePanel();
    ASSERT_TRUE(Launch(panel, "Doc"));
    ASSERT_EQ(launcher.launched.size(), 1u);
    EXPECT_EQ(launcher.launched[0].back(), files.File("doc.pdf"));

    // Outside the data folder or not a document: refused, nothing started.
    for (const char* action : {"open ../doc.pdf", "open /etc/passwd", "open run.sh"})
    {
        luaTable record;
        record.SetString("action", action);
        EXPECT_FALSE(panel->OnLaunchReport(&record)) << action;
    }
    EXPECT_EQ(launcher.launched.size(), 1u);
}

TEST_F(myPanelEditionTest, ALuaLeafRunsTheScriptsMain)
{
    myPanelEdition* panel = MakePanel();
    EXPECT_TRUE(Launch(panel, "Script"));
    EXPECT_EQ(panel->GetScriptHostCount(), 1u);
    // A missing script: an error line, nothing run.
    luaTable record;
    record.SetString("lua", files.File("edition/missing.lua"));
    EXPECT_FALSE(panel->OnLaunchReport(&record));
    EXPECT_EQ(panel->GetScriptHostCount(), 1u);
}

// The competitor window's "Edition" opens the panel as a floating pane.
TEST_F(myPanelEditionTest, InstalledAsTheCompetitorWindowsReportPane)
{
    const auto previous = myAuiFrameConcurrent::EditionHook::Get();
    myPanelEdition::BodyPreparerHook::Scope body(nullptr);
    myPanelEdition::Install();
    EXPECT_TRUE(static_cast<bool>(myAuiFrameConcurrent::EditionHook::Get()));
    EXPECT_TRUE(static_cast<bool>(myPanelEdition::BodyPreparerHook::Get()));
    myAuiFrameConcurrent::EditionHook::Set(previous);
}

// The default report's body is finished by the database model's step once
// the panel is installed: the points columns of a race of the federation.
TEST_F(myPanelEditionTest, TheDefaultReportsBodyGetsItsPoints)
{
    myPanelEdition::BodyPreparerHook::Scope none(nullptr);
    RecordingPrompt prompt;
    myPanelEdition* panel = MakePanel();
    ASSERT_TRUE(Launch(panel, "Points"));
    ASSERT_FALSE(PreviewTexts().empty());
    EXPECT_EQ(PreviewTexts().front(), "P false");
    const auto previous = myAuiFrameConcurrent::EditionHook::Get();
    myPanelEdition::Install();
    myAuiFrameConcurrent::EditionHook::Set(previous);
    ASSERT_TRUE(Launch(panel, "Points"));
    ASSERT_FALSE(PreviewTexts().empty());
    EXPECT_EQ(PreviewTexts().front(), "P true");
}

// The ski-school statistics laid out twice, the second time from a new page.
TEST_F(myPanelEditionTest, StatQRXPrintsTheSeasonTwice)
{
    for (const char* sql : {
             "Insert Into Evenement (Code, Code_activite, Code_entite, Code_saison) Values (5, 'QRX', 'QRX', '2025')",
             "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Code_saison, "
             "Code_discipline, Nombre_de_manche) Values (5, 1, 'QRX', 'QRX', '2025', 'PIKEL', 1)",
             "Insert Into Discipline (Code_activite, Code_entite, Code_saison, Code, Libelle) "
             "Values ('QRX', 'QRX', '2025', 'PIKEL', 'Piou')",
             "Insert Into Resultat (Code_evenement, Code_coureur, Dossard, Nom) Values (5, 'Q1', 1, 'a'), "
             "(5, 'Q2', 2, 'b')",
             "Insert Into Resultat_Manche (Code_evenement, Code_manche, Code_coureur, Tps_chrono) Values "
             "(5, 1, 'Q1', 90001), (5, 1, 'Q2', 90002)",
         })
        ASSERT_TRUE(db.engine->Query(sql)) << sql;
    db.base->SetActiveSaison("2025");
    myPanelEdition* panel = MakePanel();
    luaTable record;
    record.SetString("action", "stat_qrx")
        .SetString("xml", files.File("edition/editionALP.xml"))
        .SetString("id", "stat");
    ASSERT_TRUE(panel->OnLaunchReport(&record));
    EXPECT_EQ(PreviewTexts(), (std::vector<wxString>{"D 1", "PIKEL 2 1", "D 1", "PIKEL 2 1"}));
}

// The race penalty works on the panel's own database: its ranking of run 1
// becomes "body" and the dialog opens over it.
TEST_F(myPanelEditionTest, PenaliteOpensTheDialogOverTheRanking)
{
    db.base->RemoveTable("body");
    myPanelEdition* panel = MakePanel();
    wxString title;
    frame->CallAfter([&title] {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<dialogPenaAlpineParam*>(window); dialog && dialog->IsModal())
            {
                title = dialog->GetTitle();
                dialog->EndModal(wxID_CANCEL);
            }
    });
    luaTable record;
    record.SetString("action", "penalite");
    EXPECT_TRUE(panel->OnLaunchReport(&record));
    EXPECT_TRUE(title.StartsWith(wxString::FromUTF8("Paramètres Course n°1"))) << title;
    ASSERT_NE(db.base->GetTable("body"), nullptr);
    EXPECT_EQ(db.base->GetTable("body")->GetNbRows(), 6);
}
