/*
 * Provides the navigation tree whose items carry an XML node and a unique running number, and the
 * recursive walks that save, restore and search by them. Numbers come from one counter shared by
 * all trees, and collapsed items are recorded under them in a table that several trees can fill
 * together. Saved state therefore fits again only when the items are created in the same order
 * from the same counter value. Items without a payload, such as a hidden root, are walked through
 * but not recorded, expanded or matched by number.
 */
#include "advTreeCtrl.h"

#include "advContext.h"
#include "advString.h"
#include "luaTable.h"

wxIMPLEMENT_DYNAMIC_CLASS(advTreeCtrl, wxTreeCtrl);

namespace
{
int s_navigationCounter = 0;

wxString NumberKey(int number)
{
    return advString::FromInt(number);
}
} // namespace

// ---------------------------------------------------------------- item data

advTreeItemData::advTreeItemData(wxXmlNode* node) : m_node(node), m_number(TakeNumber())
{
}

int advTreeItemData::TakeNumber()
{
    // Returns the value before the increment, so the first number is 0 and -1 stays free to mean
    // no item.
    return s_navigationCounter++;
}

int advTreeItemData::GetCounter()
{
    return s_navigationCounter;
}

void advTreeItemData::ResetCounter(int value)
{
    // Existing items keep their numbers. Resetting to a value already passed while such items live
    // creates duplicates, and searches then return the first match in tree order.
    s_navigationCounter = value;
}

// ---------------------------------------------------------------- tree

advTreeCtrl::advTreeCtrl(const advContext& context)
{
    CreateFromContext(context);
}

bool advTreeCtrl::CreateFromContext(const advContext& context)
{
    return Create(context.GetParent(), context.GetId(), context.GetPosition(), context.GetSize(),
                  context.GetStyle(wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT), context.GetValidator(),
                  context.GetName("advTreeCtrl"));
}

advTreeItemData* advTreeCtrl::GetItemPayload(const wxTreeItemId& item) const
{
    return item.IsOk() ? dynamic_cast<advTreeItemData*>(GetItemData(item)) : nullptr;
}

void advTreeCtrl::SaveExpandState(const wxTreeItemId& item, luaTable* state)
{
    if (!item.IsOk() || !state)
        return;
    const advTreeItemData* data = GetItemPayload(item);
    if (data && !IsExpanded(item))
    {
        // A leaf also reports itself as not expanded, so only items with children are recorded.
        // The walk stops at a collapsed item: if A is closed, only A's number is stored and
        // nothing about the items below it.
        if (GetChildrenCount(item, false) > 0)
            state->SetBool(NumberKey(data->GetNumber()), true);
        return;
    }
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk(); child = GetNextChild(item, cookie))
        SaveExpandState(child, state);
}

void advTreeCtrl::RestoreExpandState(const wxTreeItemId& item, luaTable* state)
{
    if (!item.IsOk() || !state)
        return;
    if (const advTreeItemData* data = GetItemPayload(item))
    {
        // Mirrors the save: below a collapsed item nothing was recorded, so its children are left
        // alone. Every other item with a payload is expanded, including those unknown to the
        // table.
        if (state->GetBool(NumberKey(data->GetNumber()), false))
        {
            Collapse(item);
            return;
        }
        Expand(item);
    }
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk(); child = GetNextChild(item, cookie))
        RestoreExpandState(child, state);
}

void advTreeCtrl::ExpandFromXml(const wxTreeItemId& item)
{
    if (!item.IsOk())
        return;
    if (const advTreeItemData* data = GetItemPayload(item))
    {
        // Only the exact value "false" collapses; a missing attribute expands. Unlike
        // RestoreExpandState, the walk goes on below a collapsed item, so inner items already have
        // their state when it is opened.
        if (data->GetNode() && data->GetNode()->GetAttribute("expand", wxString()) == "false")
            Collapse(item);
        else
            Expand(item);
    }
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk(); child = GetNextChild(item, cookie))
        ExpandFromXml(child);
}

wxTreeItemId advTreeCtrl::FindFirst(const wxTreeItemId& item,
                                    const std::function<bool(const advTreeItemData*)>& test) const
{
    if (!item.IsOk())
        return wxTreeItemId();
    // Depth first, parent before children, stopping at the first match. The test is also called
    // with null for items without a payload and must allow for it.
    if (test(GetItemPayload(item)))
        return item;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk(); child = GetNextChild(item, cookie))
        if (const wxTreeItemId found = FindFirst(child, test); found.IsOk())
            return found;
    return wxTreeItemId();
}

bool advTreeCtrl::SelectFromXml(const wxTreeItemId& item)
{
    const wxTreeItemId found = FindFirst(item, [](const advTreeItemData* data) {
        return data && data->GetNode() && data->GetNode()->GetAttribute("selection", wxString()) == "1";
    });
    if (!found.IsOk())
        return false;
    // Selects without moving the focus, whereas SelectItemByNumber also focuses the tree and
    // scrolls to the item.
    SelectItem(found);
    return true;
}

namespace
{
std::function<bool(const advTreeItemData*)> HasNumber(int number)
{
    // The number is captured by value, so the predicate stays valid after this function has
    // returned.
    return [number](const advTreeItemData* data) { return data && data->GetNumber() == number; };
}
} // namespace

wxTreeItemId advTreeCtrl::FindItemByNumber(int number) const
{
    return FindFirst(GetRootItem(), HasNumber(number));
}

bool advTreeCtrl::SelectItemByNumber(const wxTreeItemId& item, int number)
{
    // Searches only the given item and what is below it; nothing changes when the number is not
    // found.
    const wxTreeItemId found = FindFirst(item, HasNumber(number));
    if (!found.IsOk())
        return false;
    SetFocus();
    SelectItem(found);
    SetFocusedItem(found);
    // Also expands closed parents, so a selected item may undo a collapsed state restored before.
    EnsureVisible(found);
    return true;
}

advTreeItemData* advTreeCtrl::FindItemDataByNode(wxXmlNode* node) const
{
    if (!node)
        return nullptr;
    // When no item has the node, FindFirst gives an invalid id and GetItemPayload turns that into
    // null.
    return GetItemPayload(
        FindFirst(GetRootItem(), [node](const advTreeItemData* data) { return data && data->GetNode() == node; }));
}

void advTreeCtrl::ExpandLevel(int mode)
{
    // Mode 0 closes everything, 1 opens the first visible item, 2 the last top-level item, and 3
    // everything. Other values change nothing. Modes 1 and 2 leave the remaining items as they
    // are.
    switch (mode)
    {
    case 0: CollapseAll(); break;
    case 1:
        if (!IsEmpty())
        {
            wxTreeItemId first = GetFirstVisibleItem();
            // A hidden root cannot be expanded: its first child is the first item shown.
            if (first.IsOk() && first == GetRootItem() && HasFlag(wxTR_HIDE_ROOT))
            {
                wxTreeItemIdValue cookie;
                first = GetFirstChild(first, cookie);
            }
            if (first.IsOk())
                Expand(first);
        }
        break;
    case 2:
        if (!IsEmpty())
        {
            const wxTreeItemId last = GetLastChild(GetRootItem());
            if (last.IsOk())
                Expand(last);
        }
        break;
    case 3: ExpandAll(); break;
    default: break;
    }
}
