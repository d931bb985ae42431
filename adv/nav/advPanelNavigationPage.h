// The pages of the navigation panel: each shows XML navigation files, either
// as one tree or as an accordion whose folds each hold a tree. Every tree
// item keeps the element it was built from (advTreeItemData), and the pages
// hand focused and selected items to their navigation panel.
//
// Navigation file: root "list_item" (attribute "image": the page picture);
// its "item" children are the first-level items (tree page) or the folds
// (accordion page). Item attributes: "name", "image", "bold" ("true"),
// "style_band", "expand" ("false"); the others are the application's.
// Elements "style_band" under the root ("name", "image", "bk_color_start",
// "bk_color_end", "txt_color") give pictures and fold colours by name.
// Main thread only.
#pragma once

#include <wx/colour.h>
#include <wx/treectrl.h>

#include "advPanel.h"
#include "advXmlDocument.h"

class advAccordion;
class advImageList;
class advConfig;
class advPanelNavigation;
class advTreeCtrl;
class advTreeItemData;
class luaTable;

class advPanelNavigationPage : public advPanel
{
public:
    // The record's parent is the navigation panel when it is one.
    explicit advPanelNavigationPage(const advContext& context);
    ~advPanelNavigationPage() override;

    // Loads one more file into the page; false, the page unchanged, when the
    // file cannot be read or parsed.
    virtual bool Load(const wxString& path) = 0;
    virtual bool Clear() = 0;
    virtual void ExpandAll() = 0;
    virtual void CollapseAll() = 0;
    virtual advTreeItemData* GetSelectedItemData() = 0;

    advPanelNavigation* GetNavigationPanel() const { return m_navigation; }
    // Cleared by the navigation panel when it goes: the page then forwards
    // nothing and stops using the panel's pictures.
    virtual void DetachNavigationPanel();
    const advXmlDocumentArray& GetDocuments() const { return m_documents; }

    // Whether the node belongs to one of the page's documents.
    bool ContainsNode(wxXmlNode* node) const;
    // The file of the document holding the item's element (the first
    // document without item or element); empty, reported, when none.
    wxString GetDocumentFileName(const advTreeItemData* data) const;
    // The first document root's "image", else the default.
    wxString GetImage(const wxString& defaultImage) const;
    // The node when named "list_item", else the top-level item holding it;
    // null (reported) when there is none.
    static wxXmlNode* FindListItem(wxXmlNode* node);
    // The style band of that name in the node's document (names compared
    // without case), else null.
    wxXmlNode* FindStyleBand(wxXmlNode* node, const wxString& band) const;
    // The style band the node names or inherits ("style_band"), looked up
    // under "list_item/style_band" of the node's own document; null when none.
    static wxXmlNode* FindInheritedStyleBand(wxXmlNode* node);
    // A band's colour attribute ("txt_color", "bk_color_start" ...) as a colour.
    static wxColour BandColour(const wxString& text);

protected:
    // The page's document holding the node, null when none.
    const advXmlDocument* FindDocument(wxXmlNode* node) const;
    // Reads the file; the document is kept by the page on success, null
    // otherwise.
    advXmlDocument* LoadDocument(const wxString& path);
    // The index of the named picture in the panel's item or fold list,
    // -1 without a name, a panel or a loadable picture.
    int ItemImage(const wxString& name) const;
    int FoldImage(const wxString& name) const;
    static int PictureIndex(advImageList* images, const wxString& name);
    // Appends an item for the element under the parent (label, picture,
    // bold, payload) and returns it.
    wxTreeItemId AppendNodeItem(advTreeCtrl* tree, const wxTreeItemId& parent, wxXmlNode* node, const wxString& image);
    // Page events handed to the panel.
    void NotifyFocused(advTreeItemData* data);
    void NotifySelected(advTreeItemData* data);

private:
    advPanelNavigation* m_navigation = nullptr;
    advXmlDocumentArray m_documents;

    wxDECLARE_ABSTRACT_CLASS(advPanelNavigationPage);
};

// One tree of all the files' items ("item" elements only).
class advPanelNavigationPageTree : public advPanelNavigationPage
{
public:
    explicit advPanelNavigationPageTree(const advContext& context);

    bool Load(const wxString& path) override;
    bool Clear() override;
    void ExpandAll() override;
    void CollapseAll() override;
    advTreeItemData* GetSelectedItemData() override;
    void DetachNavigationPanel() override;

    // Adds the element (an "item") and its "item" children; false for
    // anything else.
    bool AddItem(const wxTreeItemId& parent, wxXmlNode* node);
    // Opens and closes the items as their "expand" attributes say.
    void ApplyExpand();
    advTreeCtrl* GetTree() const { return m_tree; }

private:
    void OnSelectionChanged(wxTreeEvent& event);
    void OnTreeFocus(wxFocusEvent& event);

    advTreeCtrl* m_tree = nullptr;

    wxDECLARE_CLASS(advPanelNavigationPageTree);
};

// An accordion: each top-level "item" is a fold holding a tree of every
// element below it.
class advPanelNavigationPageAccordion : public advPanelNavigationPage
{
public:
    explicit advPanelNavigationPageAccordion(const advContext& context);

    bool Load(const wxString& path) override;
    // True when the page has its accordion; nothing is removed.
    bool Clear() override;
    // Open and close every fold; the fold trees stay as they are.
    void ExpandAll() override;
    void CollapseAll() override;
    // The selection of the first open fold whose tree has one.
    advTreeItemData* GetSelectedItemData() override;
    void AppendContextMenu(wxMenu* menu) override;
    void DetachNavigationPanel() override;

    bool BuildFolds(wxXmlNode* root);
    bool AddItem(advTreeCtrl* tree, const wxTreeItemId& parent, wxXmlNode* node);

    advAccordion* GetAccordion() const { return m_accordion; }
    size_t GetFoldCount() const;
    // The tree of fold n, null when there is none.
    advTreeCtrl* GetFoldTree(size_t n) const;

    // Fold state: "-1" and the index of every closed fold set to true.
    size_t SaveFoldState(luaTable* state);
    // A fold whose index is true is closed, every other one opened.
    size_t RestoreFoldState(luaTable* state);
    // The collapsed items of every fold tree, by number.
    size_t SaveTreeStates(luaTable* state);
    size_t RestoreTreeStates(luaTable* state);
    // Selects the item of that number in the first fold tree holding it.
    bool SelectItem(int number);

    // The page's context in the INI file under the group: "folder_collapsed"
    // (closed folds), "tree_collapsed" (collapsed items) and "node_current"
    // (the current item's number, -1 when none), each list a comma list.
    bool SaveContext(advConfig& config, const wxString& group);
    bool RestoreContext(advConfig& config, const wxString& group);

private:
    void OnSelectionChanged(wxTreeEvent& event);
    void OnTreeFocus(wxFocusEvent& event);

    advAccordion* m_accordion = nullptr;

    wxDECLARE_CLASS(advPanelNavigationPageAccordion);
};

namespace advNavigationState
{
// The keys of the record whose value is true, joined with ',' in numeric
// order.
wxString ToText(luaTable& state);
// Each part of the comma list, "key" or "key=true", sets the key to true;
// "key=false" and empty parts are passed over.
void FromText(const wxString& text, luaTable& state);
} // namespace advNavigationState
