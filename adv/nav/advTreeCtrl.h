// The tree of the navigation panel and of other panels built from XML: every
// item carries the XML element it was made from and a number taken from one
// process-wide counter. Reset before a panel is built again from the same
// files, the counter gives every item the number it had before, so saved
// states (which items were collapsed, which was current) keyed by number
// apply to the new tree. Main thread only.
#pragma once

#include <functional>

#include <wx/treectrl.h>
#include <wx/xml/xml.h>

class advContext;
class luaTable;

class advTreeItemData : public wxTreeItemData
{
public:
    // Takes the counter's current value as number and increments it. The
    // node is not owned (its document outlives the tree); it may be null.
    explicit advTreeItemData(wxXmlNode* node);

    wxXmlNode* GetNode() const { return m_node; }
    int GetNumber() const { return m_number; }

    // The shared navigation counter: the next number handed out.
    static int TakeNumber();
    static int GetCounter();
    static void ResetCounter(int value = 0);

private:
    wxXmlNode* m_node;
    int m_number;
};

// The operations that take an item work on the item and its whole subtree,
// children visited in order; callers pass the root item.
class advTreeCtrl : public wxTreeCtrl
{
public:
    advTreeCtrl() = default;
    explicit advTreeCtrl(const advContext& context);
    // Default style wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT, default name
    // "advTreeCtrl".
    bool CreateFromContext(const advContext& context);

    // The item's payload when it is an advTreeItemData, else null.
    advTreeItemData* GetItemPayload(const wxTreeItemId& item) const;

    // Records, as keys "number" = true, the collapsed items with a payload
    // and at least one child; below a collapsed item nothing is visited.
    void SaveExpandState(const wxTreeItemId& item, luaTable* state);
    // Items whose number is true in the record are collapsed (their subtree
    // kept as it is), every other item with a payload is expanded.
    void RestoreExpandState(const wxTreeItemId& item, luaTable* state);
    // Collapses the items whose element has expand="false" and expands the
    // others that carry a payload.
    void ExpandFromXml(const wxTreeItemId& item);
    // Selects the first item, depth first, whose element has selection="1".
    bool SelectFromXml(const wxTreeItemId& item);
    // Focuses the tree and selects, focuses and shows the first item of
    // that number.
    bool SelectItemByNumber(const wxTreeItemId& item, int number);
    // From the root, depth first: the first item of that number.
    wxTreeItemId FindItemByNumber(int number) const;
    // From the root, depth first: the first payload holding the node.
    advTreeItemData* FindItemDataByNode(wxXmlNode* node) const;
    // 0 collapse all, 1 expand the first visible item, 2 expand the root's
    // last child, 3 expand all; anything else does nothing.
    void ExpandLevel(int mode);

private:
    // From the item, depth first: the first item whose payload the test
    // accepts (the payload may be null).
    wxTreeItemId FindFirst(const wxTreeItemId& item, const std::function<bool(const advTreeItemData*)>& test) const;

    wxDECLARE_DYNAMIC_CLASS(advTreeCtrl);
};
