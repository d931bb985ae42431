// The panel from which the user chooses and launches printed reports: a
// notebook whose pages each show one edition menu file as an accordion of
// trees, and below it a tool bar ("Imprimer", "Réduire", "Etendre",
// "Re-Chargement", "Editer", "Annuler"). The application derives from it: it
// creates the pages (CreatePages) and produces the report a launch record
// names (OnLaunchReport). Which folds a context list shows, what a launch
// record holds and what is refused are vpeEditionRules' (vpe). Main thread
// only.
//
// Menu file: root "edition", its first "menu" (both names in any case) holds
// the folds ("menu" elements: "title", "image", "context"); a fold's "menu"
// children are the tree's entries, nested at will. A "filter" element, when
// the panel accepts it (IsFilterAccepted), contributes its children at its
// own level (at the fold level without context test).
#pragma once

#include <memory>

#include <wx/treebase.h>

#include "advPanel.h"

class advAccordion;
class advImageList;
class advToolBar;
class advTreeCtrl;
class advXmlDocument;
class luaTable;
class vpePanelEdition;
class wxAuiManager;
class wxAuiNotebook;
class wxAuiNotebookEvent;
class wxTreeEvent;
class wxXmlNode;

class vpePanelEditionPage : public advPanel
{
public:
    // The record's parent is the edition panel when it is one.
    explicit vpePanelEditionPage(const advContext& context);
    ~vpePanelEditionPage() override;

    // Remembers the file, loads it (UTF-8) and builds the folds with the
    // context list ("ALP, XX": a fold shows when its "context" begins with a
    // piece; every fold for an empty list). False, the page empty, for a
    // missing or malformed file or one without "edition/menu".
    bool Load(const wxString& fileName, const wxString& contextList);
    const wxString& GetFileName() const { return m_fileName; }

    // Builds the launch record of the entry and hands it to the panel;
    // false (reported) without entry, without panel, or when the record is
    // refused (menu file outside "./edition/", report path or attribute not
    // plain XML names).
    bool LaunchReport(wxXmlNode* entry);

    vpePanelEdition* GetPanelEdition() const { return m_panel; }
    void DetachPanel() { m_panel = nullptr; }
    advAccordion* GetAccordion() const { return m_accordion; }
    size_t GetFoldCount() const;
    advTreeCtrl* GetFoldTree(size_t n) const;
    // The element of the fold tree's selected entry, null when none.
    wxXmlNode* GetSelectedEntry(size_t n) const;

private:
    void BuildFoldLevel(wxXmlNode* node, const wxString& contextList);
    void BuildItemLevel(advTreeCtrl* tree, const wxTreeItemId& parent, wxXmlNode* node);
    void OnSelectionChanged(wxTreeEvent& event);
    void OnDoubleClick(wxMouseEvent& event);

    wxString m_fileName;
    std::unique_ptr<advXmlDocument> m_document;
    advAccordion* m_accordion = nullptr;
    vpePanelEdition* m_panel = nullptr;
};

class vpePanelEdition : public advPanel
{
public:
    explicit vpePanelEdition(const advContext& context);
    ~vpePanelEdition() override;

    // The subclass creates and loads the pages and adds them (AddPage).
    virtual void CreatePages() = 0;
    // Deletes every page, then CreatePages.
    virtual void Reload();
    // Keeps one selected entry on the current page: clears the selection of
    // every fold tree whose selected entry is not this one.
    virtual void OnSelectItem(wxTreeItemData* data);
    virtual void OnNoteBookChanged(wxWindow* page);
    // True for a "filter" element (reported when named otherwise); false,
    // reported, for none.
    virtual bool IsFilterAccepted(wxXmlNode* filter);
    // The application produces the report the record names; true when handled.
    virtual bool OnLaunchReport(luaTable* record) = 0;

    // Adds a page made with this panel as parent, captioned with the text.
    void AddPage(vpePanelEditionPage* page, const wxString& caption);
    vpePanelEditionPage* GetCurrentPage() const;
    wxAuiNotebook* GetNotebook() const { return m_notebook; }
    advToolBar* GetToolBar() const { return m_toolBar; }
    advImageList* GetFoldImages() const { return m_foldImages.get(); }
    advImageList* GetItemImages() const { return m_itemImages.get(); }

    // Adds the panel to the manager as a floating pane "VPE_PANEL_EDITION_n"
    // with the caption: 800 pixels wide, 9/10 of the display's height,
    // centred on the display holding the panel, not dockable. False
    // (reported) without manager, or when the manager refuses it.
    bool AddPaneFloating(wxAuiManager* manager, const wxString& caption);

    // The tools' actions (bound to the tool bar).
    // Launches the first selected entry of the current page; false when none.
    bool LaunchSelected();
    void CollapseAll();
    void ExpandAll();
    // Opens the current page's menu file with the desktop's program (one
    // argument, no shell); false without page or file.
    bool EditCurrentFile();
    // Hides the panel's pane in its docking frame.
    bool HidePane();

    // Identifiers of the tools given by the tool bar.
    int GetToolId(int tool) const { return tool >= 0 && tool < kTools ? m_toolIds[tool] : -1; }
    enum
    {
        TOOL_PRINT,
        TOOL_COLLAPSE,
        TOOL_EXPAND,
        TOOL_RELOAD,
        TOOL_EDIT,
        TOOL_CANCEL,
        kTools
    };

private:
    void OnPageChanged(wxAuiNotebookEvent& event);

    std::unique_ptr<advImageList> m_foldImages;
    std::unique_ptr<advImageList> m_itemImages;
    wxAuiNotebook* m_notebook = nullptr;
    advToolBar* m_toolBar = nullptr;
    int m_toolIds[kTools] = {-1, -1, -1, -1, -1, -1};
};
