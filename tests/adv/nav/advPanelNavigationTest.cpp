// The navigation panel and its pages, built from a temporary folder of
// navigation files: items, pictures, bold labels and style bands; numbers
// kept across a rebuild; the context restored after a restart through the
// INI file; notifications; tool bars, context menu and the personal choice.
#include <fstream>

#include <wx/aui/auibook.h>
#include <wx/aui/framemanager.h>
#include <wx/filename.h>
#include <wx/menu.h>

#include "advAccordion.h"
#include "advAuiFrame.h"
#include "advBitmap.h"
#include "advControlsEntry.h"
#include "luaTable.h"
#include "navTestSupport.h"

namespace
{
// Labels with accents go through here because a plain narrow literal is converted with the current
// locale, while FromUTF8 reads the bytes the same way everywhere.
wxString U(const char* text)
{
    return wxString::FromUTF8(text);
}
} // namespace

// Works on kTreeXml, where each item is made to show one rule: A its own picture and exact "true",
// A1 a band picture, A2 a picture against a band, B an unknown band, B1 a bold value that does not
// count.
TEST_F(NavTest, TreePageBuildsItemsPicturesAndBoldLabels)
{
    TestNavigation* panel = MakePanel();
    ASSERT_TRUE(panel->Reload());
    ASSERT_EQ(panel->GetPageCount(), 2u);
    advTreeCtrl* tree = panel->TreePage()->GetTree();
    // Number 0 comes first, so the tree's root carries no payload: Numbers() passes over an item
    // without data.
    EXPECT_EQ(Numbers(panel)[0], "0:A");
    EXPECT_EQ(tree->GetCount(), 5u); // "other" is no item on a tree page

    advImageList* images = panel->GetItemImages();
    // With false as second argument the call serves here as a look-up: it gives the index of a
    // picture the list already holds, and the -1 expected for the xls picture below shows that
    // building the page did not add it.
    const int add = images->AddIcon(advBitmap::ResolveName("16x16_add.png"), false);
    const int bib = images->AddIcon(advBitmap::ResolveName("16x16_bib.png"), false);
    EXPECT_GE(add, 0);
    EXPECT_GE(bib, 0);
    EXPECT_EQ(images->AddIcon(advBitmap::ResolveName("16x16_xls.png"), false),
              -1); // the second band of that name is never used
    EXPECT_EQ(tree->GetItemImage(FindItem(tree, 0)), add);
    // A1 asks for "BAND". Both "Band" and "band" match without case, and the first in the file
    // wins, which gives the bib picture.
    EXPECT_EQ(tree->GetItemImage(FindItem(tree, 1)), bib); // band image, name compared without case
    EXPECT_EQ(tree->GetItemImage(FindItem(tree, 2)), add); // own image beats the band's
    EXPECT_EQ(tree->GetItemImage(FindItem(tree, 3)), -1);  // unknown band: nothing
    EXPECT_TRUE(tree->IsBold(FindItem(tree, 0)));
    // Bold is compared exactly with lower-case "true", so "True" on A2 and "1" on B1 leave the
    // labels plain.
    EXPECT_FALSE(tree->IsBold(FindItem(tree, 2))); // "True"
    EXPECT_FALSE(tree->IsBold(FindItem(tree, 4))); // "1"

    // ApplyExpand: "false" closes B, A opens.
    EXPECT_TRUE(tree->IsExpanded(FindItem(tree, 0)));
    EXPECT_FALSE(tree->IsExpanded(FindItem(tree, 3)));
    // B1 carries selection="1" in the file, yet nothing is selected after loading: ApplyExpand
    // handles the open state and leaves selecting to SelectFromXml.
    EXPECT_EQ(panel->TreePage()->GetSelectedItemData(), nullptr);

    // Page picture, document, list item.
    advPanelNavigationPageTree* page = panel->TreePage();
    // The argument is the fallback. The tree file's root element names a picture and wins, the
    // accordion file's root has none and the fallback comes back.
    EXPECT_EQ(page->GetImage("default"), "./res/32x32_calendar.png");
    EXPECT_EQ(panel->AccordionPage()->GetImage("default"), "default");
    // Each page knows the nodes of its own documents, so a node of the tree file is found on the
    // first page and not on the second.
    wxXmlNode* a1 = tree->GetItemPayload(FindItem(tree, 1))->GetNode();
    EXPECT_TRUE(page->ContainsNode(a1));
    EXPECT_FALSE(panel->AccordionPage()->ContainsNode(a1));
    EXPECT_FALSE(page->ContainsNode(nullptr));
    EXPECT_EQ(page->GetDocumentFileName(tree->GetItemPayload(FindItem(tree, 1))), treeFile);
    EXPECT_EQ(page->GetDocumentFileName(nullptr), treeFile);
    // The search climbs from the node: A1 leads to its parent item A, while the document's root
    // element answers itself.
    EXPECT_EQ(advPanelNavigationPage::FindListItem(a1)->GetAttribute("name"), "A");
    EXPECT_EQ(advPanelNavigationPage::FindListItem(page->GetDocuments()[0]->GetRoot()),
              page->GetDocuments()[0]->GetRoot());
    // A null node is reported once and gives null. The count is compared with a value taken just
    // before, since other calls may already have raised it.
    const long asserts = advTools::GetAssertCount();
    EXPECT_EQ(advPanelNavigationPage::FindListItem(nullptr), nullptr);
    EXPECT_EQ(advTools::GetAssertCount(), asserts + 1);
    delete panel;
}

TEST_F(NavTest, AccordionPageBuildsFoldsWithBands)
{
    TestNavigation* panel = MakePanel();
    ASSERT_TRUE(panel->Reload());
    advPanelNavigationPageAccordion* page = panel->AccordionPage();
    advAccordion* accordion = page->GetAccordion();
    // F1, F2 and F3 become folds. The elements "style_band" and "other" on the same level add
    // none.
    ASSERT_EQ(page->GetFoldCount(), 3u);
    EXPECT_EQ(accordion->GetPageText(0), "F1");
    EXPECT_EQ(page->GetFoldTree(0)->GetCount(), 3u); // "entry" is an item inside a fold
    // Valid indexes are 0 to 2, and one past the end gives null instead of failing.
    EXPECT_EQ(page->GetFoldTree(3), nullptr);

    // A fold takes its number after its items: F1a, F1b and F1b1 get 5, 6 and 7, then the fold
    // gets 8. Numbers() prints the fold before its items, hence "fold 8" ahead of "5:F1a".
    const std::vector<wxString> expected = {"0:A",   "1:A1",   "2:A2",    "3:B",   "4:B1",    "fold 8", "5:F1a",
                                            "6:F1b", "7:F1b1", "fold 10", "9:F2a", "fold 13", "11:F3a", "12:F3a1"};
    EXPECT_EQ(Numbers(panel), expected);

    advImageList* folds = panel->GetFoldImages();
    const int edit = folds->AddIcon(advBitmap::ResolveName("16x16_edit.png"), false);
    const int ranking = folds->AddIcon(advBitmap::ResolveName("16x16_ranking.png"), false);
    EXPECT_EQ(accordion->GetPageImage(0), edit);
    // F2 names the edit picture itself and the band "red" names the ranking one. The order of
    // preference is the reverse of that for tree items, where the item's own picture wins.
    EXPECT_EQ(accordion->GetPageImage(1), ranking); // the band's picture beats the fold's own
    EXPECT_EQ(accordion->GetPageImage(2), wxWithImages::NO_IMAGE);

    wxAccordionStyle* closed = accordion->GetFoldCollapsedStyle(1, false);
    wxAccordionStyle* open = accordion->GetFoldExpandedStyle(1, false);
    ASSERT_NE(closed, nullptr);
    ASSERT_NE(open, nullptr);
    // The band's two colours run from start to end on a closed fold and are swapped on an open
    // one, so the state shows in the gradient. The text colour is the same in both.
    EXPECT_EQ(closed->GetStartColour(), wxColour(200, 0, 0));
    EXPECT_EQ(closed->GetEndColour(), wxColour(0, 0, 200));
    EXPECT_EQ(open->GetStartColour(), wxColour(0, 0, 200));
    EXPECT_EQ(open->GetEndColour(), wxColour(200, 0, 0));
    EXPECT_EQ(closed->GetTextColour(), wxColour(1, 2, 3));
    EXPECT_EQ(open->GetTextColour(), wxColour(1, 2, 3));
    EXPECT_EQ(accordion->GetFoldCollapsedStyle(2, false), nullptr); // unknown band: nothing
    EXPECT_TRUE(accordion->GetCollapseButton().IsOk());
    // Clear() reports success but takes no fold away, so it cannot be used to empty the page
    // before a new load.
    EXPECT_TRUE(page->Clear());
    EXPECT_EQ(page->GetFoldCount(), 3u);

    // Fold states: the second closed writes "-1" and "1"; a missing key opens.
    page->ExpandAll();
    accordion->Collapse(1);
    luaTable state;
    // The result counts the folds looked at, 3, and not the entries written. The key 1 is the
    // index of the fold, not its client number, which is 10 for F2.
    EXPECT_EQ(page->SaveFoldState(&state), 3u);
    EXPECT_EQ(advNavigationState::ToText(state), "-1,1");
    // Closing the folds first makes the check meaningful: folds 0 and 2 can be open afterwards
    // only because the restore opened them.
    page->CollapseAll();
    page->RestoreFoldState(&state);
    EXPECT_TRUE(accordion->IsExpanded(0));
    EXPECT_TRUE(accordion->IsCollapsed(1));
    EXPECT_TRUE(accordion->IsExpanded(2));
    delete panel;
}

TEST_F(NavTest, UnreadableFilesLeaveThePageUnchanged)
{
    TestNavigation* panel = MakePanel();
    ASSERT_TRUE(panel->Reload());
    // The elements are left unclosed, so the parser refuses the file. The loop below adds the case
    // of a file that does not exist.
    const wxString bad = folder.Write("bad.xml", "<list_item><item name='x'>");
    advPanelNavigationPageTree* tree = panel->TreePage();
    advPanelNavigationPageAccordion* accordion = panel->AccordionPage();
    for (const wxString& file : {bad, folder.File("missing.xml")})
    {
        EXPECT_FALSE(tree->Load(file));
        EXPECT_FALSE(accordion->Load(file));
    }
    // Document, item and fold counts are still those of the first load, so a failed load leaves no
    // half-built remains on either page.
    EXPECT_EQ(tree->GetDocuments().size(), 1u);
    EXPECT_EQ(tree->GetTree()->GetCount(), 5u);
    EXPECT_EQ(accordion->GetFoldCount(), 3u);

    // A further file adds under the same tree and after the folds.
    // A missing picture changes nothing and reports nothing.
    const wxString more = folder.Write("more.xml", "<list_item><item name='Z' image='16x16_none.png'/></list_item>");
    const long asserts = advTools::GetAssertCount();
    EXPECT_TRUE(tree->Load(more));
    EXPECT_TRUE(accordion->Load(more));
    EXPECT_EQ(advTools::GetAssertCount(), asserts);
    EXPECT_EQ(tree->GetTree()->GetCount(), 6u);
    // The first build used the numbers 0 to 13, the last for fold F3. The tree page loads the
    // further file first, so its Z gets 14.
    EXPECT_EQ(tree->GetTree()->GetItemImage(FindItem(tree->GetTree(), 14)), -1);
    EXPECT_EQ(accordion->GetFoldCount(), 4u);
    EXPECT_EQ(accordion->GetAccordion()->GetPageImage(3), wxWithImages::NO_IMAGE);
    // With two documents on one page, the file name follows from the document that holds the
    // item's node.
    EXPECT_EQ(tree->GetDocumentFileName(tree->GetTree()->GetItemPayload(FindItem(tree->GetTree(), 14))), more);

    // A panel whose load fails is not loaded.
    TestNavigation broken(frame, bad, accordionFile);
    // The tree file is the bad one, so Load() stops before a page is added. It also sets the
    // shared number counter back to 0, which does not alter the numbers already given to the first
    // panel's items.
    EXPECT_FALSE(broken.Reload());
    EXPECT_FALSE(broken.IsLoaded());
    EXPECT_EQ(broken.GetPageCount(), 0u);
    delete panel;
}

TEST_F(NavTest, NumbersAreStableAcrossRebuilds)
{
    TestNavigation* panel = MakePanel();
    ASSERT_TRUE(panel->Reload());
    const std::vector<wxString> first = Numbers(panel);
    // Load() sets the counter back to 0 before building. Without that the second build would start
    // at 14 and saved numbers would point to other items.
    ASSERT_TRUE(panel->Reload());
    EXPECT_EQ(panel->GetPageCount(), 2u); // old pages deleted first
    EXPECT_EQ(Numbers(panel), first);
    delete panel;
    // A new panel stands for a new start of the program, and the numbers must agree there too
    // because the saved context names items by number.
    TestNavigation* again = MakePanel();
    ASSERT_TRUE(again->Reload());
    EXPECT_EQ(Numbers(again), first);
    delete again;
}

TEST_F(NavTest, CollapsedFoldsItemsAndCurrentItemSurviveARestart)
{
    const wxString iniFile = folder.File("nav.ini");
    const wxString group = "/navigation_competition";
    {
        auto* config = new advConfig(iniFile);
        // Set() returns the configuration that was in place. It is kept so that it can be put back
        // before the new one is deleted.
        wxConfigBase* previous = wxConfigBase::Set(config);
        TestNavigation* panel = MakePanel();
        ASSERT_TRUE(panel->Reload());
        advPanelNavigationPageAccordion* page = panel->AccordionPage();
        // The trees inside the folds are opened first, so that item 11, closed below, is the
        // single entry to expect under "tree_collapsed".
        for (size_t n = 0; n < page->GetFoldCount(); ++n)
            page->GetFoldTree(n)->ExpandAll();
        page->ExpandAll();
        page->GetAccordion()->Collapse(1);
        advTreeCtrl* third = page->GetFoldTree(2);
        // F3a has the child F3a1, and an item without children would not be recorded as closed.
        third->Collapse(FindItem(third, 11));
        ASSERT_TRUE(page->SelectItem(6));
        ASSERT_TRUE(page->SaveContext(*config, group));
        // Folds are saved by index, but closed items and the current item by number: 1 is the
        // second fold, 11 is F3a and 6 is F1b.
        EXPECT_EQ(config->ReadString(group, "folder_collapsed", ""), "-1,1");
        EXPECT_EQ(config->ReadString(group, "tree_collapsed", ""), "11");
        EXPECT_EQ(config->ReadInt(group, "node_current", -1), 6);
        delete panel;
        // Set() hands back the test's configuration, which is then deleted. The order matters: the
        // global pointer must already be on the previous object when this one goes.
        delete wxConfigBase::Set(previous); // written to the file
    }
    auto* config = new advConfig(iniFile);
    wxConfigBase* previous = wxConfigBase::Set(config);
    TestNavigation* panel = MakePanel();
    ASSERT_TRUE(panel->Reload());
    advPanelNavigationPageAccordion* page = panel->AccordionPage();
    // The pages must be built before this call, since the saved numbers are looked up among
    // existing items.
    ASSERT_TRUE(page->RestoreContext(*config, group));
    EXPECT_TRUE(page->GetAccordion()->IsExpanded(0));
    EXPECT_TRUE(page->GetAccordion()->IsCollapsed(1));
    EXPECT_TRUE(page->GetAccordion()->IsExpanded(2));
    advTreeCtrl* third = page->GetFoldTree(2);
    EXPECT_FALSE(third->IsExpanded(FindItem(third, 11)));
    advTreeCtrl* first = page->GetFoldTree(0);
    // Item 6 has a child and is missing from "tree_collapsed", so the restore opens it.
    EXPECT_TRUE(first->IsExpanded(FindItem(first, 6)));
    ASSERT_NE(page->GetSelectedItemData(), nullptr);
    EXPECT_EQ(page->GetSelectedItemData()->GetNumber(), 6);
    // An item of a closed fold is made visible: the fold opens.
    EXPECT_TRUE(page->SelectItem(9));
    EXPECT_TRUE(page->GetAccordion()->IsExpanded(1));
    EXPECT_EQ(page->GetFoldTree(1)->GetSelection(), FindItem(page->GetFoldTree(1), 9));
    EXPECT_FALSE(page->SelectItem(99));

    // Without a saved context the first fold opens and nothing is selected.
    TestNavigation* fresh = MakePanel();
    ASSERT_TRUE(fresh->Reload());
    // The folds are closed beforehand, so an open first fold is the work of RestoreContext and not
    // left over from the build.
    fresh->AccordionPage()->CollapseAll();
    ASSERT_TRUE(fresh->AccordionPage()->RestoreContext(*config, "/navigation_other"));
    EXPECT_TRUE(fresh->AccordionPage()->GetAccordion()->IsExpanded(0));
    EXPECT_EQ(fresh->AccordionPage()->GetSelectedItemData(), nullptr);
    delete fresh;
    delete panel;
    delete wxConfigBase::Set(previous);
}

TEST_F(NavTest, FocusSelectionAndPageChangesReachTheDerivedPanel)
{
    TestNavigation* panel = MakePanel();
    ASSERT_TRUE(panel->Reload());
    EXPECT_TRUE(panel->IsLoaded());
    // Load() adds the accordion page as the selected one, a page change that must not reach
    // OnPageChanged.
    EXPECT_TRUE(panel->pages.empty()); // changes made while loading are held back

    advTreeCtrl* tree = panel->TreePage()->GetTree();
    tree->SelectItem(FindItem(tree, 4));
    EXPECT_EQ(panel->selected, std::vector<int>{4});
    // The event is made by hand and processed at once, so the check does not depend on the desktop
    // giving the window real focus. The event object tells the handler which tree it came from,
    // and the item reported is that tree's selected one.
    wxFocusEvent focus(wxEVT_SET_FOCUS, tree->GetId());
    focus.SetEventObject(tree);
    tree->GetEventHandler()->ProcessEvent(focus);
    EXPECT_EQ(panel->focused, std::vector<int>{4});

    advPanelNavigationPageAccordion* page = panel->AccordionPage();
    page->ExpandAll();
    advTreeCtrl* fold = page->GetFoldTree(1);
    fold->SelectItem(FindItem(fold, 9));
    // The lists only grow, so 4 from the tree page stays in front of 9 from the fold.
    EXPECT_EQ(panel->selected, (std::vector<int>{4, 9}));
    wxFocusEvent foldFocus(wxEVT_SET_FOCUS, fold->GetId());
    foldFocus.SetEventObject(fold);
    fold->GetEventHandler()->ProcessEvent(foldFocus);
    EXPECT_EQ(panel->focused, (std::vector<int>{4, 9}));
    ASSERT_NE(page->GetSelectedItemData(), nullptr);
    EXPECT_EQ(page->GetSelectedItemData()->GetNumber(), 9);

    // The accordion page is current after loading, so going to page 0 is a real change and gives
    // one entry.
    panel->GetNotebook()->SetSelection(0);
    ASSERT_EQ(panel->pages.size(), 1u);
    EXPECT_EQ(panel->pages[0], panel->TreePage());
    EXPECT_EQ(panel->GetCurrentPage(), panel->TreePage());
    delete panel;
}

TEST_F(NavTest, BaseNotificationsShowTheItemAndSaveReports)
{
    RecordingPrompt prompt;
    // The base class is used directly. Its own loading succeeds without adding a page, unlike
    // TestNavigation, which builds two.
    advPanelNavigation panel(advContext().SetParent(frame), false);
    EXPECT_TRUE(panel.Reload());
    EXPECT_EQ(panel.GetPageCount(), 0u);
    advXmlDocument document;
    ASSERT_TRUE(document.LoadFromString(R"(<list_item><item name="Epreuve"><item name="Jury"/></item></list_item>)"));
    // The inner call finds Epreuve under the root and the outer one finds Jury below it.
    wxXmlNode* jury = advXmlDocument::GetFirstChildElement(advXmlDocument::GetFirstChildElement(document.GetRoot()));
    advTreeItemData data(jury);
    panel.NotifyItemSelected(&data);
    ASSERT_EQ(prompt.entries.size(), 1u);
    // The text is put together from the names along the XML nodes, parent first. The item data was
    // never put into a tree.
    EXPECT_EQ(prompt.entries[0].text, "Epreuve - Jury");
    const long asserts = advTools::GetAssertCount();
    // The base versions of both calls refuse with false and report once each, which makes the
    // difference of 2.
    EXPECT_FALSE(panel.Save());
    EXPECT_FALSE(panel.SetPersonalNavigation("x.xml"));
    EXPECT_EQ(advTools::GetAssertCount(), asserts + 2);
}

TEST_F(NavTest, ToolBarsAndContextMenu)
{
    TestNavigation* panel = MakePanel();
    ASSERT_TRUE(panel->Reload());
    advToolBar* bar = panel->GetToolBar();
    std::vector<wxString> labels;
    for (size_t i = 0; i < bar->GetToolsCount(); ++i)
        labels.push_back(bar->GetToolByPos(static_cast<int>(i))->GetLabel());
    // The third label is empty because the separator counts as a tool. Positions used elsewhere in
    // this test, such as 3 for saving, include it.
    EXPECT_EQ(labels, (std::vector<wxString>{U("Réduire"), "Etendre", "", "Enregistrement", "Re-Chargement", "Editer",
                                             "Selection"}));
    EXPECT_EQ(bar->GetToolByPos(3)->GetShortHelp(), U("Mémorisation du Contexte"));

    wxMenu menu;
    // The page has no entries of its own to add; what arrives in the menu is the panel's list.
    panel->AccordionPage()->AppendContextMenu(&menu); // forwarded to the panel
    std::vector<wxString> entries;
    for (const wxMenuItem* item : menu.GetMenuItems())
        entries.push_back(item->IsSeparator() ? "-" : item->GetItemLabelText());
    EXPECT_EQ(entries, (std::vector<wxString>{U("Tout Réduire"), "Tout Etendre", "-", U("Mémorisation du Contexte"),
                                              "Re-Chargement", "-", "Editer", U("Sélection")}));
    EXPECT_EQ(menu.FindItemByPosition(0)->GetId(), advPanelNavigation::idCollapse);
    // Positions count the two separators at 2 and 5, so the last of the eight entries is at 7.
    EXPECT_EQ(menu.FindItemByPosition(7)->GetId(), advPanelNavigation::idSelection);
    // The identifiers do not follow the menu's order: the edit entry stands at position 6 but its
    // identifier comes right after the one for collapsing.
    EXPECT_EQ(advPanelNavigation::idEdit, advPanelNavigation::idCollapse + 1);

    // The menu's collapse and the tool's expand reach the current page.
    advAccordion* accordion = panel->AccordionPage()->GetAccordion();
    panel->AccordionPage()->ExpandAll();
    wxCommandEvent collapse(wxEVT_MENU, advPanelNavigation::idCollapse);
    panel->GetEventHandler()->ProcessEvent(collapse);
    EXPECT_TRUE(accordion->IsCollapsed(0) && accordion->IsCollapsed(2));
    // The tool is addressed by its own identifier, read from the bar, while the menu entries use
    // the panel's constants.
    wxCommandEvent expand(wxEVT_TOOL, bar->GetToolByPos(1)->GetId());
    panel->GetEventHandler()->ProcessEvent(expand);
    EXPECT_TRUE(accordion->IsExpanded(0) && accordion->IsExpanded(2));
    // The menu's reload rebuilds the pages.
    wxCommandEvent reload(wxEVT_MENU, advPanelNavigation::idReload);
    panel->GetEventHandler()->ProcessEvent(reload);
    // The first load came from Reload() at the start of the test. The old pages are gone now, so
    // the accordion pointer above must not be used after this event.
    EXPECT_EQ(panel->loads, 2);
    delete panel;
}

TEST_F(NavTest, CreationModeAddsAndClosesAndLeavesTheMenuUnbound)
{
    auto* auiFrame = new advAuiFrame(nullptr, wxID_ANY, "aui", wxDefaultPosition, wxSize(500, 400));
    // The last argument switches creation mode on, which gives another tool bar and leaves the
    // menu commands without handlers.
    auto* panel = new TestNavigation(auiFrame, treeFile, accordionFile, true);
    auiFrame->GetAuiManager()->AddPane(panel, wxAuiPaneInfo().Name("navigation").Left());
    auiFrame->GetAuiManager()->Update();
    ASSERT_TRUE(panel->Reload());
    advToolBar* bar = panel->GetToolBar();
    ASSERT_EQ(bar->GetToolsCount(), 3u);
    EXPECT_EQ(bar->GetToolByPos(0)->GetLabel(), "Ajouter");
    EXPECT_EQ(bar->GetToolByPos(2)->GetLabel(), "Fermer");
    EXPECT_TRUE(bar->HasFlag(wxTB_TEXT));

    wxMenu menu;
    panel->AppendContextMenu(&menu);
    // The menu still gets its six commands and two separators, as in the normal mode; just their
    // effect is missing, as the collapse event below shows.
    EXPECT_EQ(menu.GetMenuItemCount(), 8u);
    advAccordion* accordion = panel->AccordionPage()->GetAccordion();
    panel->AccordionPage()->ExpandAll();
    wxCommandEvent collapse(wxEVT_MENU, advPanelNavigation::idCollapse);
    panel->GetEventHandler()->ProcessEvent(collapse);
    EXPECT_TRUE(accordion->IsExpanded(0)); // not bound in creation mode

    wxCommandEvent add(wxEVT_TOOL, bar->GetToolByPos(0)->GetId());
    panel->GetEventHandler()->ProcessEvent(add);
    EXPECT_EQ(panel->adds, 1);
    // Adding reaches OnAdd() and leaves the pane open, so several entries can be added before
    // closing.
    EXPECT_TRUE(auiFrame->GetAuiManager()->GetPane(panel).IsShown());
    wxCommandEvent close(wxEVT_TOOL, bar->GetToolByPos(2)->GetId());
    panel->GetEventHandler()->ProcessEvent(close);
    // Closing hides the pane and does not delete the panel, which the manager still finds by its
    // pointer.
    EXPECT_FALSE(auiFrame->GetAuiManager()->GetPane(panel).IsShown());
    // The manager has to let go of the frame before the frame is destroyed, as it has hooked
    // itself into the frame's event handling.
    auiFrame->GetAuiManager()->UnInit();
    auiFrame->Destroy();
    // Destroy() on a top-level window only schedules the deletion, so events must run until the
    // frame leaves the list. The lambda compares the pointer and does not follow it, as the frame
    // may be gone.
    EXPECT_TRUE(PumpUntil([auiFrame] { return wxTopLevelWindows.Find(auiFrame) == nullptr; }, 10));
}

TEST_F(NavTest, PersonalChoiceListsTheFolderAndEmpty)
{
    TempFolder choices("rt-nav-choices");
    choices.Write("a.xml", "<list_item/>");
    choices.Write("b.xml", kAccordionXml);
    choices.Write(".hidden.xml", "<list_item/>");
    choices.Write("notes.txt", "");
    wxFileName::Mkdir(choices.File("d.xml"));
    wxArrayString listed = advPanelNavigation::ListPersonalChoices(choices.path);
    // Four names end in .xml, among them a hidden file and a folder, and "(Vide)" makes five. The
    // text file is left out.
    ASSERT_EQ(listed.size(), 5u);
    EXPECT_EQ(listed.back(), "(Vide)");
    // Just the place of "(Vide)" at the end is fixed; the order of the files is left open, so they
    // are looked up by name.
    for (const char* name : {"a.xml", "b.xml", ".hidden.xml", "d.xml"})
        EXPECT_NE(listed.Index(name), wxNOT_FOUND) << name;
    TempFolder empty("rt-nav-empty");
    EXPECT_EQ(advPanelNavigation::ListPersonalChoices(empty.path), wxArrayString(1, "(Vide)"));
    EXPECT_EQ(advPanelNavigation::ListPersonalChoices(""), wxArrayString(1, "(Vide)"));

    // Through the command: the current page's file gives the folder.
    TestNavigation* panel = new TestNavigation(frame, choices.File("a.xml"), choices.File("b.xml"));
    ASSERT_TRUE(panel->Reload());
    RecordingPrompt prompt;
    const int b = listed.Index("b.xml");
    // One answer is used per prompt: the index of b.xml, then 4, the last of five entries and so
    // "(Vide)", then -1 for a cancelled dialog.
    prompt.answers = {b, 4, -1};
    wxCommandEvent select(wxEVT_MENU, advPanelNavigation::idSelection);
    for (int i = 0; i < 3; ++i)
        panel->GetEventHandler()->ProcessEvent(select);
    ASSERT_EQ(prompt.entries.size(), 3u);
    EXPECT_EQ(prompt.entries[0].text, "Liste des Configurations de Navigation");
    EXPECT_EQ(prompt.entries[0].caption, "Choix Navigation Perso.");
    EXPECT_EQ(prompt.entries[0].choices.back(), "(Vide)");
    // Three prompts lead to two calls. A file gives its full path, "(Vide)" gives an empty path,
    // and cancelling calls nothing.
    EXPECT_EQ(panel->personal, (std::vector<wxString>{choices.File("b.xml"), wxString()}));
    delete panel;
}

TEST_F(NavTest, EditOpensTheSelectedItemsFileWithoutAShell)
{
    // A stand-in for the desktop opener records its arguments.
    TempFolder bin("rt-nav-bin");
    const wxString record = bin.File("opened");
    // The script writes to a temporary name and then renames it. The test waits for the final name
    // to appear, so it cannot read a half-written record.
    bin.Write("xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record.utf8_string() + ".tmp'\nmv '" +
                              record.utf8_string() + ".tmp' '" + record.utf8_string() + "'\n");
    wxFileName(bin.File("xdg-open")).SetPermissions(wxPOSIX_USER_READ | wxPOSIX_USER_WRITE | wxPOSIX_USER_EXECUTE);
    const wxString path = wxGetenv("PATH");
    // The folder is put in front of the search path so that this script is found before an
    // installed opener.
    wxSetEnv("PATH", bin.path + ":" + path);

    // A shell would split this name at the blanks and the semicolon and replace the $(id). Passed
    // on as one argument, it arrives unchanged.
    const wxString odd = folder.Write("nav; touch x $(id).xml", kAccordionXml);
    TestNavigation* panel = new TestNavigation(frame, treeFile, odd);
    ASSERT_TRUE(panel->Reload());
    wxCommandEvent edit(wxEVT_MENU, advPanelNavigation::idEdit);
    panel->GetEventHandler()->ProcessEvent(edit);
    // This is an EXPECT and not an ASSERT, so after a timeout the test goes on and the next line
    // still restores PATH. Restoring must wait until here because the opener is looked up through
    // it.
    EXPECT_TRUE(PumpUntil([&] { return wxFileExists(record); }, 10));
    wxSetEnv("PATH", path);
    // The script prints one argument per line, so a single line proves that exactly one argument
    // was received.
    EXPECT_EQ(bin.Read("opened"), odd.utf8_string() + "\n");
    delete panel;
}

TEST_F(NavTest, ShippedNavigationFilesBuildWithEveryPicture)
{
    const long asserts = advTools::GetAssertCount();
    // The paths are relative, so the test has to run from the directory that holds the navigation
    // and res folders.
    TestNavigation* panel = new TestNavigation(frame, "./navigation/calendrier.xml", "./navigation/competition.xml");
    ASSERT_TRUE(panel->Reload());
    EXPECT_EQ(advTools::GetAssertCount(), asserts); // every picture and colour was found
    advPanelNavigationPageAccordion* page = panel->AccordionPage();
    std::vector<wxString> folds;
    for (size_t n = 0; n < page->GetFoldCount(); ++n)
    {
        folds.push_back(page->GetAccordion()->GetPageText(n));
        EXPECT_GE(page->GetAccordion()->GetPageImage(n), 0) << n;
        // The hidden root is not counted, as the earlier counts show, so each fold must hold at
        // least three items.
        EXPECT_GT(page->GetFoldTree(n)->GetCount(), 2u) << n;
    }
    EXPECT_EQ(folds, (std::vector<wxString>{"Epreuve", "Concurrents", "Dossards", U("Chronométrage"), U("Résultats"),
                                            "Impressions"}));
    advTreeCtrl* calendar = panel->TreePage()->GetTree();
    // Loading leaves the selection alone, so the item marked in the file is selected here by an
    // explicit search from the root.
    EXPECT_TRUE(calendar->SelectFromXml(calendar->GetRootItem()));
    ASSERT_NE(panel->TreePage()->GetSelectedItemData(), nullptr);
    EXPECT_EQ(panel->TreePage()->GetSelectedItemData()->GetNode()->GetAttribute("name_list"), "calendrier");
    EXPECT_EQ(panel->TreePage()->GetImage(""), "./res/32x32_calendar.png");
    delete panel;
}

TEST_F(NavTest, APageWithoutItsPanelForwardsNothing)
{
    TestNavigation* panel = MakePanel();
    ASSERT_TRUE(panel->Reload());
    advPanelNavigationPageAccordion* page = panel->AccordionPage();
    page->ExpandAll();
    // From here on the page has no panel to tell. The selection, focus and menu calls below must
    // cope with the null pointer and do nothing.
    page->DetachNavigationPanel();
    EXPECT_EQ(page->GetNavigationPanel(), nullptr);
    advTreeCtrl* fold = page->GetFoldTree(0);
    fold->SelectItem(FindItem(fold, 6));
    wxFocusEvent focus(wxEVT_SET_FOCUS, fold->GetId());
    focus.SetEventObject(fold);
    fold->GetEventHandler()->ProcessEvent(focus);
    wxMenu menu;
    page->AppendContextMenu(&menu);
    EXPECT_EQ(menu.GetMenuItemCount(), 0u);
    EXPECT_TRUE(panel->selected.empty());
    EXPECT_TRUE(panel->focused.empty());
    // The other page still forwards.
    advTreeCtrl* tree = panel->TreePage()->GetTree();
    tree->SelectItem(FindItem(tree, 1));
    // Detaching concerns one page. The list holds just 1, so the selection of item 6 on the
    // detached page did not arrive late either.
    EXPECT_EQ(panel->selected, std::vector<int>{1});
    delete panel;
}
