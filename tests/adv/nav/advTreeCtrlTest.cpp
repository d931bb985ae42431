// The tree with saved state: what is recorded, what a record restores, the
// XML "expand" and "selection" attributes, look-ups and expansion levels.
#include "luaTable.h"
#include "navTestSupport.h"

namespace
{
// Gives each test an empty tree with a hidden root. Tests add items with numbers of their own
// choice, so that expected records can be read off directly.
class TreeTest : public WindowTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the frame used as parent on the next line belongs to
        // it.
        WindowTest::SetUp();
        tree = new advTreeCtrl(advContext().SetParent(frame).SetStyle(wxTR_HAS_BUTTONS | wxTR_HIDE_ROOT));
        root = tree->AddRoot("root");
    }

    wxTreeItemId Add(const wxTreeItemId& parent, int number, wxXmlNode* node = nullptr)
    {
        // The counter is set just before the item data is made, so the item gets this very number
        // whatever was added earlier. The tree takes ownership of the data.
        advTreeItemData::ResetCounter(number);
        return tree->AppendItem(parent, wxString::Format("%d", number), -1, -1, new advTreeItemData(node));
    }

    advTreeCtrl* tree = nullptr;
    wxTreeItemId root;
};
} // namespace

TEST_F(TreeTest, DefaultsAndCounter)
{
    advTreeCtrl plain(advContext().SetParent(frame));
    EXPECT_EQ(plain.GetName(), "advTreeCtrl");
    // No style is given here, so the flags checked are the control's own defaults.
    EXPECT_EQ(plain.GetWindowStyleFlag() & (wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT),
              wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT);
    advTreeItemData::ResetCounter(0);
    const advTreeItemData first(nullptr);
    const advTreeItemData second(nullptr);
    EXPECT_EQ(first.GetNumber(), 0);
    EXPECT_EQ(second.GetNumber(), 1);
    // The counter holds the next number to give: after 0 and 1 it stands at 2.
    EXPECT_EQ(advTreeItemData::GetCounter(), 2);
}

TEST_F(TreeTest, SavesCollapsedItemsWithChildrenAndRestoresThem)
{
    // The tree is 5 { 7 { 8 } }, 6 and 9 { 10 }, so it has a closed item inside another closed
    // one, a leaf and an item that stays open.
    const wxTreeItemId item5 = Add(root, 5);
    const wxTreeItemId item6 = Add(root, 6);
    const wxTreeItemId item7 = Add(item5, 7);
    Add(item7, 8);
    const wxTreeItemId item9 = Add(root, 9);
    Add(item9, 10);
    tree->ExpandAll();
    tree->Collapse(item7);
    tree->Collapse(item5);
    tree->Collapse(item6);

    luaTable state;
    tree->SaveExpandState(root, &state);
    // Item 6 is left out because it has no children, and 7 because saving does not go below the
    // closed item 5.
    EXPECT_EQ(advNavigationState::ToText(state), "5");

    // Item 7 lies inside 5: restoring leaves it as it is.
    tree->Expand(item5);
    tree->Expand(item7);
    tree->Collapse(item9);
    // The record holds just 5. Item 5 is closed and not entered, so 7 keeps its state, while 9 is
    // missing from the record and is opened.
    tree->RestoreExpandState(root, &state);
    EXPECT_FALSE(tree->IsExpanded(item5));
    EXPECT_TRUE(tree->IsExpanded(item7));
    EXPECT_TRUE(tree->IsExpanded(item9));

    // Invalid items and a null record are passed over.
    tree->SaveExpandState(wxTreeItemId(), &state);
    tree->RestoreExpandState(root, nullptr);
}

TEST_F(TreeTest, StateTextReadsBackAndSkipsFalseEntries)
{
    luaTable state;
    // Blanks around entries are dropped, a bare number counts as true, and "4=false", the empty
    // entry and "x=1" leave nothing in the text. The result is in numeric order; sorted as text,
    // 12 would come first.
    advNavigationState::FromText(" 12, 3=true ,4=false,,x=1, 7 ", state);
    EXPECT_EQ(advNavigationState::ToText(state), "3,7,12");
    EXPECT_FALSE(state.GetBool("4", false));
    luaTable empty;
    advNavigationState::FromText("", empty);
    EXPECT_EQ(advNavigationState::ToText(empty), "");
}

TEST_F(TreeTest, ExpandAndSelectFromXml)
{
    advXmlDocument document;
    ASSERT_TRUE(document.LoadFromString(R"(<r><a expand="false"/><b expand="False"/><c selection="1"/>)"
                                        R"(<d selection="1"/><e/></r>)"));
    wxXmlNode* a = advXmlDocument::GetFirstChildElement(document.GetRoot());
    wxXmlNode* b = advXmlDocument::GetNextSiblingElement(a);
    wxXmlNode* c = advXmlDocument::GetNextSiblingElement(b);
    wxXmlNode* d = advXmlDocument::GetNextSiblingElement(c);
    const wxTreeItemId itemA = Add(root, 0, a);
    Add(itemA, 1);
    const wxTreeItemId itemB = Add(root, 2, b);
    Add(itemB, 3);
    // This item has no XML node, so the search for a selection must pass through it to reach item
    // 5 below.
    const wxTreeItemId parent = Add(root, 4);
    const wxTreeItemId itemC = Add(parent, 5, c);
    const wxTreeItemId itemD = Add(root, 6, d);
    // A is opened by hand so that its closing can be seen. B starts closed and must be opened, as
    // "False" is not the exact word "false".
    tree->Expand(itemA);

    tree->ExpandFromXml(root);
    EXPECT_FALSE(tree->IsExpanded(itemA));
    EXPECT_TRUE(tree->IsExpanded(itemB));

    EXPECT_TRUE(tree->SelectFromXml(root));
    // Both c and d are marked. The search goes depth first and stops at the first match, so item 5
    // under the parent wins over item 6.
    EXPECT_EQ(tree->GetSelection(), itemC);
    EXPECT_FALSE(tree->IsSelected(itemD));
    EXPECT_FALSE(tree->SelectFromXml(wxTreeItemId()));

    EXPECT_EQ(tree->FindItemDataByNode(d), tree->GetItemPayload(itemD));
    // The root element belongs to the document but no item was made for it, so the look-up gives
    // null.
    EXPECT_EQ(tree->FindItemDataByNode(document.GetRoot()), nullptr);
    EXPECT_EQ(tree->FindItemDataByNode(nullptr), nullptr);

    EXPECT_TRUE(tree->SelectItemByNumber(root, 6));
    EXPECT_EQ(tree->GetSelection(), itemD);
    // Selecting by number also moves the tree's focus to the item, not just the selection.
    EXPECT_EQ(tree->GetFocusedItem(), itemD);
    EXPECT_FALSE(tree->SelectItemByNumber(root, 99));
}

TEST_F(TreeTest, ExpandLevels)
{
    // Mode 2 on a root without children does nothing.
    tree->ExpandLevel(2);
    tree->ExpandLevel(1);
    const wxTreeItemId first = Add(root, 0);
    Add(first, 1);
    const wxTreeItemId last = Add(root, 2);
    const wxTreeItemId deep = Add(last, 3);
    Add(deep, 4);

    // Mode 2 opens the last child of the root and leaves the others. Here that is item 2, while
    // item 0 stays closed.
    tree->ExpandLevel(2);
    EXPECT_TRUE(tree->IsExpanded(last));
    EXPECT_FALSE(tree->IsExpanded(first));
    // Mode 3 opens items at any depth, which item 3 inside item 2 shows, and mode 0 closes them
    // again.
    tree->ExpandLevel(3);
    EXPECT_TRUE(tree->IsExpanded(first));
    EXPECT_TRUE(tree->IsExpanded(deep));
    tree->ExpandLevel(0);
    EXPECT_FALSE(tree->IsExpanded(first));
    EXPECT_FALSE(tree->IsExpanded(deep));
    // A number that stands for no mode changes nothing: item 2, closed by mode 0, stays closed.
    tree->ExpandLevel(7);
    EXPECT_FALSE(tree->IsExpanded(last));
}
