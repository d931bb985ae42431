// Navigation tests: a folder of navigation files and a panel deriving from
// the navigation panel that builds a tree page and an accordion page from
// them and records what it is told.
#pragma once

#include <vector>

#include "advAccordion.h"
#include "advContext.h"
#include "advPanelNavigation.h"
#include "advPanelNavigationPage.h"
#include "advTreeCtrl.h"
#include "windowTestSupport.h"

// Reload() of the base class reaches Load() here, which builds the pages, and the notification
// overrides write down what arrives in the public lists. The tests then compare those lists with
// the numbers given during the build.
class TestNavigation : public advPanelNavigation
{
public:
    TestNavigation(wxWindow* parent, const wxString& treeFile, const wxString& accordionFile, bool creation = false)
        : advPanelNavigation(advContext().SetParent(parent), creation), m_treeFile(treeFile),
          m_accordionFile(accordionFile)
    {
    }

    // The order is part of the contract: the tree page takes index 0 and the numbers 0 to 4, the
    // accordion page index 1 and the numbers from 5 on. TreePage(), AccordionPage() and the
    // expected numbers rely on it.
    bool Load() override
    {
        // Counts attempts, so a load that fails further down is included.
        ++loads;
        advTreeItemData::ResetCounter(0);
        auto* tree = new advPanelNavigationPageTree(advContext().SetParent(this));
        if (!tree->Load(m_treeFile))
        {
            // The page is not in the notebook yet, so it must be destroyed here or it would stay
            // behind as a child of the panel.
            tree->Destroy();
            return false;
        }
        AddPage(tree, "Calendrier", false, "./res/32x32_calendar.png");
        tree->ApplyExpand();
        auto* accordion = new advPanelNavigationPageAccordion(advContext().SetParent(this));
        if (!accordion->Load(m_accordionFile))
        {
            // At this point the tree page has already been added. Just the accordion page is still
            // loose and has to be removed here.
            accordion->Destroy();
            return false;
        }
        // The true makes this the current page, which is why commands sent to a freshly loaded
        // panel act on the accordion.
        AddPage(accordion, wxString::FromUTF8("Compétition"), true, "./res/32x32_competition.png");
        return true;
    }
    // Replaces the base version, which refuses and reports, so that the chosen path can be
    // checked.
    bool SetPersonalNavigation(const wxString& path) override
    {
        personal.push_back(path);
        return true;
    }
    void OnPageChanged(advPanel* page) override { pages.push_back(page); }
    // The data is used without a null check, as in OnItemSelected below, so both count on being
    // called with an item that has data.
    void OnItemFocused(advTreeItemData* data) override { focused.push_back(data->GetNumber()); }
    void OnItemSelected(advTreeItemData* data) override { selected.push_back(data->GetNumber()); }
    void OnAdd() override { ++adds; }

    // Valid after a successful Reload(). The cast gives null if the page at this index is of
    // another type.
    advPanelNavigationPageTree* TreePage() const { return dynamic_cast<advPanelNavigationPageTree*>(GetPage(0)); }
    advPanelNavigationPageAccordion* AccordionPage() const
    {
        return dynamic_cast<advPanelNavigationPageAccordion*>(GetPage(1));
    }

    int loads = 0;
    int adds = 0;
    std::vector<wxString> personal;
    // These pointers are not owned. A reload deletes the pages, so older entries may then be
    // compared but not followed.
    std::vector<advPanel*> pages;
    std::vector<int> focused;
    std::vector<int> selected;

private:
    wxString m_treeFile;
    wxString m_accordionFile;
};

// Tree page: A(0) { A1(1) A2(2) } B(3) { B1(4) }; the element "other" is no item.
inline const char* const kTreeXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<list_item image="./res/32x32_calendar.png">
  <!-- a comment adds nothing -->
  <style_band name="Band" image="16x16_bib.png"/>
  <style_band name="band" image="16x16_xls.png"/>
  <item name="A" image="16x16_add.png" bold="true">
    <item name="A1" style_band="BAND"/>
    <item name="A2" image="16x16_add.png" style_band="band" bold="True"/>
    <other name="X"/>
  </item>
  <item name="B" style_band="missing" expand="false"><item name="B1" selection="1" bold="1"/></item>
</list_item>
)";

// Accordion page (numbers follow the tree page's 0-4): fold F1 (8) holds
// F1a(5) F1b(6) { F1b1(7) }; F2 (10) holds F2a(9); F3 (13) holds F3a(11) { F3a1(12) }.
inline const char* const kAccordionXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<list_item>
  <style_band name="red" image="16x16_ranking.png" bk_color_start="rgb 200 0 0" bk_color_end="rgb 0 0 200" txt_color="rgb 1 2 3"/>
  <item name="F1" image="16x16_edit.png"><item name="F1a"/><entry name="F1b"><!-- c --><item name="F1b1"/></entry></item>
  <item name="F2" image="16x16_edit.png" style_band="red"><item name="F2a"/></item>
  <other name="ignored"/>
  <item name="F3" style_band="nothing"><item name="F3a"><item name="F3a1"/></item></item>
</list_item>
)";

// Writes both files anew for each test, so that a test can add or break files in the folder
// without touching another one.
class NavTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        treeFile = folder.Write("calendrier.xml", kTreeXml);
        accordionFile = folder.Write("competition.xml", kAccordionXml);
        frame->Show();
    }

    // The panel comes back empty: the test calls Reload() itself and also deletes the panel.
    TestNavigation* MakePanel(bool creation = false)
    {
        auto* panel = new TestNavigation(frame, treeFile, accordionFile, creation);
        panel->SetSize(frame->GetClientSize());
        return panel;
    }

    static wxTreeItemId FindItem(advTreeCtrl* tree, int number) { return tree->FindItemByNumber(number); }

    // Every item's number and label, depth first, with the fold numbers.
    static std::vector<wxString> Numbers(TestNavigation* panel)
    {
        std::vector<wxString> out;
        const auto walk = [&out](advTreeCtrl* tree) {
            // A lambda cannot call itself by name, so the walk is held in a std::function that it
            // captures by reference.
            std::function<void(const wxTreeItemId&)> visit = [&](const wxTreeItemId& item) {
                if (const advTreeItemData* data = tree->GetItemPayload(item))
                    out.push_back(wxString::Format("%d:%s", data->GetNumber(), tree->GetItemText(item)));
                // The cookie keeps the position among the children of one item, so each level of
                // the recursion needs its own.
                wxTreeItemIdValue cookie;
                for (wxTreeItemId c = tree->GetFirstChild(item, cookie); c.IsOk(); c = tree->GetNextChild(item, cookie))
                    visit(c);
            };
            visit(tree->GetRootItem());
        };
        walk(panel->TreePage()->GetTree());
        advPanelNavigationPageAccordion* accordion = panel->AccordionPage();
        for (size_t n = 0; n < accordion->GetFoldCount(); ++n)
        {
            // The fold's line goes before its items although its number is higher: "fold 8" is
            // followed by 5, 6 and 7.
            out.push_back(wxString::Format("fold %d", accordion->GetAccordion()->GetFold(n)->GetClientNumber()));
            walk(accordion->GetFoldTree(n));
        }
        return out;
    }

    wxString treeFile;
    wxString accordionFile;
};
