// The edition panel on a display: pages built from menu files in a data
// folder of the case, contexts and filters, one selection per page, launch
// records by double-click and "Imprimer", refused records, the tools, the
// floating pane.
#include <map>

#include <gtest/gtest.h>
#include <wx/aui/aui.h>
#include <wx/ffile.h>

#include "advAccordion.h"
#include "advAuiFrame.h"
#include "advAuiManager.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advTreeCtrl.h"
#include "luaTable.h"
#include "vpeEditionRules.h"
#include "vpePanelEdition.h"
#include "windowTestSupport.h"

namespace
{
using EditionLaunch = std::map<wxString, wxString>;

// The application's side: pages from the case's files, launches recorded.
class RecordingEditionPanel : public vpePanelEdition
{
public:
    explicit RecordingEditionPanel(const advContext& context) : vpePanelEdition(context) {}

    // Makes one page per entry of `files`, in order, and adds it even when Load fails, so notebook
    // index and file index agree. `loaded` is only appended to: a second call puts its results
    // after those of the first.
    void CreatePages() override
    {
        ++created;
        for (const wxString& file : files)
        {
            auto* page = new vpePanelEditionPage(advContext().SetParent(this));
            loaded.push_back(page->Load(file, context));
            AddPage(page, file);
        }
    }

    // Copies the six listed keys out of the record, and only where they hold strings. An absent
    // key leaves no map entry, so comparing whole maps also catches a key that should not have
    // been there.
    bool OnLaunchReport(luaTable* record) override
    {
        EditionLaunch launch;
        for (const char* key : {"xml", "report_name", "report_attr", "title", "id", "name"})
            if (record->IsString(key))
                launch[key] = record->GetString(key);
        launches.push_back(launch);
        return true;
    }

    // Keeps the base class's verdict and adds a refusal the menu texts can ask for with
    // refuse="1". A filter without that attribute reads as "" and passes this second test.
    bool IsFilterAccepted(wxXmlNode* filter) override
    {
        return vpePanelEdition::IsFilterAccepted(filter) && filter->GetAttribute("refuse", "") != "1";
    }

    std::vector<wxString> files;
    wxString context;
    // One Load result per file, in the order of `files`.
    std::vector<bool> loaded;
    std::vector<EditionLaunch> launches;
    int created = 0;
};

// Two folds, one with an entry nested under "Départs", and the only entry with its own
// report_attr. The XML comment and the report element beside the menu must produce no fold.
const char* const kTwoFolds = R"(<?xml version="1.0" encoding="UTF-8"?>
<edition>
  <menu>
    <!-- folds -->
    <menu title="Alpin" context="ALP">
      <menu title="Classement" id="clt"/>
      <menu title="Départs" id="dep"><menu title="Par dossard" id="dep_dos"/></menu>
    </menu>
    <menu title="Fond" context="FOND"><menu title="Résultats" id="res" report_attr="name"/></menu>
  </menu>
  <report id="clt"/>
</edition>
)";

// The upper-case EDITION and MENU must load like the lower-case ones. "X_ALP" contains "ALP"
// without being equal to it, "Sans" has no context at all, and "Filtre" has a context no case asks
// for but sits in an accepted filter. "Refus" has a matching context in a refused filter.
const char* const kContexts = R"(<?xml version="1.0" encoding="UTF-8"?>
<EDITION>
  <MENU>
    <menu title="Alpin" context="ALP"><menu title="A" id="a"/></menu>
    <menu title="Autre" context="X_ALP"><menu title="B" id="b"/></menu>
    <menu title="Sans"><menu title="C" id="c"/></menu>
    <filter><menu title="Filtre" context="ZZZ"><menu title="D" id="d"/></menu></filter>
    <filter refuse="1"><menu title="Refus" context="ALP"/></filter>
  </MENU>
</EDITION>
)";

// One fold mixing plain entries, an accepted filter, a refused filter and an element that is not a
// menu.
const char* const kItemFilters = R"(<?xml version="1.0" encoding="UTF-8"?>
<edition><menu><menu title="Plis">
  <menu title="Un" id="1"/>
  <filter><menu title="Deux" id="2"/><menu title="Trois" id="3"/></filter>
  <filter refuse="1"><menu title="Quatre" id="4"/></filter>
  <autre title="Cinq"/>
</menu></menu></edition>
)";

class VpePanelEditionTest : public WindowTest
{
protected:
    // The base set-up runs first because the folder and the frame are used right after it. The
    // edition folder has to exist before Write can create files in it.
    void SetUp() override
    {
        WindowTest::SetUp();
        myLibraries::Install({"vpe_wnd"});
        data.emplace(folder.path);
        ASSERT_TRUE(wxMkdir(folder.File("edition")));
        frame->SetClientSize(600, 700);
        frame->Show();
    }

    // Undoes SetUp in reverse: the data folder object goes before the base class tears down the
    // rest.
    void TearDown() override
    {
        data.reset();
        WindowTest::TearDown();
    }

    // The file written under the data folder's edition folder; the name the
    // panel is given ("./edition/<name>", read against the working folder).
    wxString Write(const wxString& name, const char* text)
    {
        // Mode "wb" truncates, so writing the same name again replaces the content, which the
        // reload test relies on. The file is closed when the function returns, so a panel can read
        // the whole text at once.
        wxFFile file(folder.File("edition/" + name), "wb");
        file.Write(wxString::FromUTF8(text), wxConvUTF8);
        return folder.File("edition/" + name);
    }

    // The panel is a child of the frame, which owns it; callers keep a plain pointer and need not
    // delete it.
    RecordingEditionPanel* MakePanel(std::vector<wxString> files, const wxString& context = wxString())
    {
        auto* panel = new RecordingEditionPanel(advContext().SetParent(frame).SetSize(wxSize(600, 700)));
        panel->files = std::move(files);
        panel->context = context;
        // Has to follow the two assignments, since CreatePages reads both `files` and `context`.
        panel->CreatePages();
        return panel;
    }

    static std::vector<wxString> FoldCaptions(vpePanelEditionPage* page)
    {
        std::vector<wxString> captions;
        for (size_t n = 0; n < page->GetFoldCount(); ++n)
            captions.push_back(page->GetAccordion()->GetPageText(n));
        return captions;
    }

    // Entries of a tree, depth first, children indented by "  ".
    static void Entries(advTreeCtrl* tree, const wxTreeItemId& item, const wxString& indent, std::vector<wxString>& out)
    {
        // Each recursion level has its own cookie, so walking the children of one entry does not
        // disturb the walk over its siblings.
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = tree->GetFirstChild(item, cookie); child.IsOk();
             child = tree->GetNextChild(item, cookie))
        {
            out.push_back(indent + tree->GetItemText(child));
            Entries(tree, child, indent + "  ", out);
        }
    }
    static std::vector<wxString> Entries(advTreeCtrl* tree)
    {
        std::vector<wxString> out;
        // Starts below the root, so the hidden "root" item never appears in the list.
        Entries(tree, tree->GetRootItem(), "", out);
        return out;
    }

    // Depth-first search with an explicit stack, the root itself excluded. Children are popped
    // last first, so of two siblings with the same title the later one is found. Without a match
    // the returned id is not Ok.
    static wxTreeItemId FindEntry(advTreeCtrl* tree, const wxString& title)
    {
        std::vector<wxTreeItemId> stack{tree->GetRootItem()};
        while (!stack.empty())
        {
            const wxTreeItemId item = stack.back();
            stack.pop_back();
            if (item != tree->GetRootItem() && tree->GetItemText(item) == title)
                return item;
            wxTreeItemIdValue cookie;
            for (wxTreeItemId c = tree->GetFirstChild(item, cookie); c.IsOk(); c = tree->GetNextChild(item, cookie))
                stack.push_back(c);
        }
        return wxTreeItemId();
    }

    static void DoubleClick(advTreeCtrl* tree)
    {
        wxMouseEvent click(wxEVT_LEFT_DCLICK);
        click.SetEventObject(tree);
        // A point outside the tree lies on no entry, so what gets launched has to come from the
        // selection. Tests therefore select an entry before calling this.
        click.SetPosition(wxPoint(-10, -10));
        tree->GetEventHandler()->ProcessEvent(click);
    }

    // Translates the panel's tool constant into the window id and sends the event to the toolbar,
    // from where a command event travels up the parents until handled. ProcessEvent is
    // synchronous, so results can be checked straight after the call.
    static void ClickTool(vpePanelEdition* panel, int tool)
    {
        wxCommandEvent event(wxEVT_TOOL, panel->GetToolId(tool));
        event.SetEventObject(panel->GetToolBar());
        panel->GetToolBar()->GetEventHandler()->ProcessEvent(event);
    }

    // Optional so that it can be built in SetUp, once the folder path is known, and released in
    // TearDown at a chosen moment.
    std::optional<DataFolder> data;
};
} // namespace

TEST_F(VpePanelEditionTest, TwoFoldsWithTheirEntries)
{
    const wxString file = Write("menu.xml", kTwoFolds);
    RecordingEditionPanel* panel = MakePanel({file});
    ASSERT_EQ(panel->loaded, std::vector<bool>{true});
    vpePanelEditionPage* page = panel->GetCurrentPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetFileName(), file);
    EXPECT_EQ(FoldCaptions(page), (std::vector<wxString>{"Alpin", "Fond"}));
    EXPECT_EQ(Entries(page->GetFoldTree(0)),
              (std::vector<wxString>{"Classement", wxString::FromUTF8("Départs"), "  Par dossard"}));
    EXPECT_EQ(Entries(page->GetFoldTree(1)), (std::vector<wxString>{wxString::FromUTF8("Résultats")}));
    for (size_t n = 0; n < page->GetFoldCount(); ++n)
    {
        // A freshly loaded page has its folds open and nothing selected in any of them.
        EXPECT_FALSE(page->GetAccordion()->IsCollapsed(n)) << n;
        EXPECT_EQ(page->GetSelectedEntry(n), nullptr) << n;
        EXPECT_TRUE(page->GetFoldTree(n)->HasFlag(wxTR_HIDE_ROOT));
        EXPECT_EQ(page->GetFoldTree(n)->GetItemText(page->GetFoldTree(n)->GetRootItem()), "root");
    }
}

TEST_F(VpePanelEditionTest, ContextsAndFoldFilters)
{
    const wxString file = Write("menu.xml", kContexts);
    struct Case
    {
        const char* context;
        std::vector<wxString> folds;
    };
    // An empty context keeps all but the refused fold. "XX , ALP" is a comma list whose blanks do
    // not count: it matches "Alpin" but neither "X_ALP" nor the fold without a context. "FOND"
    // matches no fold, yet "Filtre" stays, because an accepted filter brings in its folds whatever
    // their context.
    const Case cases[] = {
        {"", {"Alpin", "Autre", "Sans", "Filtre"}},
        {"XX , ALP", {"Alpin", "Filtre"}},
        {"FOND", {"Filtre"}},
    };
    for (const Case& c : cases)
    {
        RecordingEditionPanel* panel = MakePanel({file}, c.context);
        ASSERT_EQ(panel->loaded, std::vector<bool>{true}) << c.context;
        EXPECT_EQ(FoldCaptions(panel->GetCurrentPage()), c.folds) << c.context;
        // Each case gets a new panel in the same frame, so the previous one is removed first.
        panel->Destroy();
    }
}

// An accepted filter adds no level of its own: "Deux" and "Trois" stand beside "Un". "Quatre" goes
// with its refused filter, and "Cinq" is dropped because its element is not a menu.
TEST_F(VpePanelEditionTest, ItemFiltersGiveTheirChildrenAtTheirLevel)
{
    RecordingEditionPanel* panel = MakePanel({Write("menu.xml", kItemFilters)});
    EXPECT_EQ(Entries(panel->GetCurrentPage()->GetFoldTree(0)), (std::vector<wxString>{"Un", "Deux", "Trois"}));
}

TEST_F(VpePanelEditionTest, MalformedFilesGiveEmptyPages)
{
    // Four different failures: mismatched tags, no menu element, a file of zero bytes, and a path
    // that was never written.
    const std::vector<wxString> files = {
        Write("broken.xml", "<edition><menu><menu title=\"A\"></edition>"),
        Write("nomenu.xml", "<edition><other/></edition>"),
        Write("empty.xml", ""),
        folder.File("edition/missing.xml"),
    };
    // Silences log messages while it is in scope, since these loads are expected to fail.
    wxLogNull quiet;
    RecordingEditionPanel* panel = MakePanel(files);
    EXPECT_EQ(panel->loaded, (std::vector<bool>{false, false, false, false}));
    for (size_t i = 0; i < files.size(); ++i)
    {
        auto* page = dynamic_cast<vpePanelEditionPage*>(panel->GetNotebook()->GetPage(i));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetFoldCount(), 0u);
        // The page remembers its file name even though loading failed.
        EXPECT_EQ(page->GetFileName(), files[i]);
    }
}

TEST_F(VpePanelEditionTest, DoubleClickLaunchesTheRecord)
{
    const wxString file = Write("menu.xml", kTwoFolds);
    RecordingEditionPanel* panel = MakePanel({file});
    vpePanelEditionPage* page = panel->GetCurrentPage();
    advTreeCtrl* alpin = page->GetFoldTree(0);
    alpin->SelectItem(FindEntry(alpin, "Classement"));
    DoubleClick(alpin);
    ASSERT_EQ(panel->launches.size(), 1u);
    // Only title and id come from the entry. The file, report_name and report_attr are defaults,
    // and there is no "name" key because the entry has no such attribute.
    const EditionLaunch expected = {{"xml", file},
                                    {"report_name", "edition/report"},
                                    {"report_attr", "id"},
                                    {"title", "Classement"},
                                    {"id", "clt"}};
    EXPECT_EQ(panel->launches[0], expected);

    // An entry's own "report_attr" replaces the default.
    advTreeCtrl* fond = page->GetFoldTree(1);
    fond->SelectItem(FindEntry(fond, wxString::FromUTF8("Résultats")));
    DoubleClick(fond);
    ASSERT_EQ(panel->launches.size(), 2u);
    EXPECT_EQ(panel->launches[1].at("report_attr"), "name");
    EXPECT_EQ(panel->launches[1].at("id"), "res");
}

TEST_F(VpePanelEditionTest, OneSelectionPerPageAndPrintLaunchesIt)
{
    RecordingEditionPanel* panel = MakePanel({Write("menu.xml", kTwoFolds)});
    vpePanelEditionPage* page = panel->GetCurrentPage();

    ClickTool(panel, vpePanelEdition::TOOL_PRINT);
    EXPECT_TRUE(panel->launches.empty()); // nothing selected: nothing happens

    advTreeCtrl* alpin = page->GetFoldTree(0);
    advTreeCtrl* fond = page->GetFoldTree(1);
    alpin->SelectItem(FindEntry(alpin, "Par dossard"));
    ASSERT_NE(page->GetSelectedEntry(0), nullptr);
    // Selecting in the second fold clears the selection in the first, so a page has at most one
    // entry for the print tool to launch.
    fond->SelectItem(FindEntry(fond, wxString::FromUTF8("Résultats")));
    EXPECT_EQ(page->GetSelectedEntry(0), nullptr);
    ASSERT_NE(page->GetSelectedEntry(1), nullptr);

    ClickTool(panel, vpePanelEdition::TOOL_PRINT);
    ASSERT_EQ(panel->launches.size(), 1u);
    EXPECT_EQ(panel->launches[0].at("id"), "res");
}

TEST_F(VpePanelEditionTest, RecordsOutsideTheEditionFolderAreRefused)
{
    // One entry per refused form: a path climbing out with "..", a report_name carrying a
    // predicate, and a report_attr that is an expression instead of a plain name. "Ok" shows that
    // another file inside the edition folder is accepted.
    const char* const hostile = R"(<edition><menu><menu title="F">
      <menu title="Evil" xml="../evil.xml"/>
      <menu title="Path" report_name="edition/report[@id='x']"/>
      <menu title="Attr" report_attr="id or 1"/>
      <menu title="Ok" xml="./edition/other.xml" id="ok"/>
    </menu></menu></edition>)";
    RecordingEditionPanel* panel = MakePanel({Write("menu.xml", hostile)});
    vpePanelEditionPage* page = panel->GetCurrentPage();
    advTreeCtrl* tree = page->GetFoldTree(0);
    for (const char* title : {"Evil", "Path", "Attr"})
    {
        tree->SelectItem(FindEntry(tree, title));
        EXPECT_FALSE(page->LaunchReport(page->GetSelectedEntry(0))) << title;
    }
    EXPECT_TRUE(panel->launches.empty());
    tree->SelectItem(FindEntry(tree, "Ok"));
    EXPECT_TRUE(page->LaunchReport(page->GetSelectedEntry(0)));
    ASSERT_EQ(panel->launches.size(), 1u);
    // The entry's own xml replaces the page's file and reaches the record as written.
    EXPECT_EQ(panel->launches[0].at("xml"), "./edition/other.xml");

    AssertCounter asserts;
    // A null entry is a caller's error: the call returns false and raises exactly one assert.
    EXPECT_FALSE(page->LaunchReport(nullptr));
    EXPECT_EQ(asserts.Count(), 1);
}

TEST_F(VpePanelEditionTest, ToolsFoldReloadEdit)
{
    const wxString file = Write("menu.xml", kTwoFolds);
    RecordingEditionPanel* panel = MakePanel({file});
    // Print and cancel carry the stock wx ids.
    EXPECT_EQ(panel->GetToolId(vpePanelEdition::TOOL_PRINT), wxID_OK);
    EXPECT_EQ(panel->GetToolId(vpePanelEdition::TOOL_CANCEL), wxID_CANCEL);

    ClickTool(panel, vpePanelEdition::TOOL_COLLAPSE);
    EXPECT_TRUE(panel->GetCurrentPage()->GetAccordion()->IsCollapsed(0));
    EXPECT_TRUE(panel->GetCurrentPage()->GetAccordion()->IsCollapsed(1));
    ClickTool(panel, vpePanelEdition::TOOL_EXPAND);
    EXPECT_FALSE(panel->GetCurrentPage()->GetAccordion()->IsCollapsed(0));

    // An edited file is read anew.
    Write("menu.xml", kItemFilters);
    ClickTool(panel, vpePanelEdition::TOOL_RELOAD);
    // The condition is true from the start, so this only gives pending events a chance to run
    // before the checks.
    PumpUntil([] { return true; }, 1);
    // One call came from MakePanel and one from the reload. The page count of 1 below shows that
    // the old page was replaced, not kept beside the new one.
    EXPECT_EQ(panel->created, 2);
    EXPECT_EQ(panel->GetNotebook()->GetPageCount(), 1u);
    EXPECT_EQ(FoldCaptions(panel->GetCurrentPage()), std::vector<wxString>{"Plis"});

    // Must exist before the click so that it records the launch; the edited file is expected as
    // the last argument.
    RecordingLauncher launcher;
    ClickTool(panel, vpePanelEdition::TOOL_EDIT);
    ASSERT_EQ(launcher.launched.size(), 1u);
    EXPECT_EQ(launcher.launched[0].back(), file);
}

TEST_F(VpePanelEditionTest, FloatingPanesAndCancel)
{
    // Fixes the display to 1920 x 1080, on which the expected size and position further down
    // depend.
    UseDisplays({{"DP-1", wxSize(1920, 1080), wxRect(0, 0, 1920, 1080), wxRect(0, 0, 1920, 1080), true}});
    auto* owner = new advAuiFrame(nullptr, wxID_ANY, "editions");
    owner->Show();
    auto* first = new RecordingEditionPanel(advContext().SetParent(owner));
    auto* second = new RecordingEditionPanel(advContext().SetParent(owner));
    advAuiManager* manager = owner->GetManager();
    ASSERT_TRUE(first->AddPaneFloating(manager, "Editions"));
    ASSERT_TRUE(second->AddPaneFloating(manager, "Editions"));
    const wxAuiPaneInfo& a = manager->GetPane(first);
    const wxAuiPaneInfo& b = manager->GetPane(second);
    EXPECT_TRUE(a.name.StartsWith("VPE_PANEL_EDITION_"));
    EXPECT_TRUE(b.name.StartsWith("VPE_PANEL_EDITION_"));
    // Both panes share a caption, but the manager tells panes apart by name, so each panel needs
    // its own.
    EXPECT_NE(a.name, b.name);
    EXPECT_EQ(a.caption, "Editions");
    EXPECT_TRUE(a.IsFloating());
    EXPECT_FALSE(a.IsDockable());
    // The height is nine tenths of the display, 1080 * 0.9 = 972. The pane is centred: (1920 -
    // 800) / 2 = 560 and (1080 - 972) / 2 = 54.
    EXPECT_EQ(a.floating_size, wxSize(800, 972));
    EXPECT_EQ(a.floating_pos, wxPoint(560, 54));

    // Cancel hides the pane of the panel it was clicked in and leaves the other one showing.
    ClickTool(first, vpePanelEdition::TOOL_CANCEL);
    EXPECT_FALSE(manager->GetPane(first).IsShown());
    EXPECT_TRUE(manager->GetPane(second).IsShown());

    AssertCounter asserts;
    EXPECT_FALSE(first->AddPaneFloating(nullptr, "x"));
    EXPECT_EQ(asserts.Count(), 1);
    // Destroying a top-level window is deferred to the event loop, so the loop is run once more to
    // let the frame go before the test ends.
    owner->Destroy();
    PumpUntil([] { return true; }, 1);
}
