// The side panel through which the user reaches the parts of the program: a
// notebook of navigation pages (trees or accordions of trees read from XML
// navigation files) above a small tool bar. The panel knows nothing of what
// the items mean: the application's navigation panels derive from it, build
// their pages in Load and receive page changes, focused items and selected
// items through the virtual notifications.
//
// Two modes, chosen at construction: browse (collapse, expand, save, reload,
// edit, personal navigation) and creation (add, close).
//
// Notifications reach the derived panel once a load succeeded; they are held
// back while the pages are being rebuilt. Main thread only.
#pragma once

#include <memory>

#include "advPanel.h"

class advImageList;
class advPanelNavigationPage;
class advToolBar;
class advTreeItemData;
class wxAuiNotebook;
class wxAuiNotebookEvent;

class advPanelNavigation : public advPanel
{
public:
    // The six commands of the context menu, reserved once at start-up.
    static const int idCollapse;
    static const int idEdit;
    static const int idExpand;
    static const int idReload;
    static const int idSave;
    static const int idSelection;

    advPanelNavigation(const advContext& context, bool creation);
    ~advPanelNavigation() override;

    size_t GetPageCount() const;
    advPanel* GetPage(size_t index) const;
    advPanel* GetCurrentPage() const;
    wxAuiNotebook* GetNotebook() const { return m_notebook; }
    advToolBar* GetToolBar() const { return m_toolBar; }
    advImageList* GetItemImages() const { return m_itemImages.get(); }
    advImageList* GetFoldImages() const { return m_foldImages.get(); }
    bool IsLoaded() const { return m_loaded; }
    bool IsCreationMode() const { return m_creation; }
    // Adds a built page to the notebook with the page's picture (its file's
    // "image", else the default) brought to 16 x 16.
    bool AddPage(advPanelNavigationPage* page, const wxString& caption, bool select,
                 const wxString& defaultImage = wxString());

    // Reports and saves nothing: the application's panels save their context.
    bool Save() override;
    // The panel's six commands (the base panel's entries are not added).
    void AppendContextMenu(wxMenu* menu) override;

    // Builds the pages; this one builds none.
    virtual bool Load();
    // Deletes every page, then loads; the result is kept as "loaded".
    virtual bool Reload();
    // Stores and applies the user's personal navigation file (empty: none).
    // This one reports and answers false.
    virtual bool SetPersonalNavigation(const wxString& path);
    // This one shows the page's name in a message box.
    virtual void OnPageChanged(advPanel* page);
    // These show the item's names from its top-level item down.
    virtual void OnItemFocused(advTreeItemData* data);
    virtual void OnItemSelected(advTreeItemData* data);
    // The creation mode's "Ajouter"; this one does nothing.
    virtual void OnAdd();

    // Called by the pages: hand the item on while the pages are loaded.
    void NotifyItemFocused(advTreeItemData* data);
    void NotifyItemSelected(advTreeItemData* data);

    // The entries offered by the personal-navigation choice for a folder:
    // its "*.xml" entries as the folder lists them, then "(Vide)".
    static wxArrayString ListPersonalChoices(const wxString& folder);

    // Command handlers (menu and tool events).
    void OnCollapseAll(wxCommandEvent& event);
    void OnExpandAll(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnReload(wxCommandEvent& event);
    void OnEdit(wxCommandEvent& event);
    void OnSelectPersonal(wxCommandEvent& event);
    void OnAddTool(wxCommandEvent& event);
    void OnClose(wxCommandEvent& event);

private:
    advPanelNavigationPage* GetCurrentNavigationPage() const;
    // Texts are UTF-8.
    void AddTool(const char* label, const char* image, const char* help,
                 void (advPanelNavigation::*handler)(wxCommandEvent&));
    void OnNotebookPageChanged(wxAuiNotebookEvent& event);
    bool Notifying() const { return m_loaded && !m_reloading; }

    std::unique_ptr<advImageList> m_itemImages;
    std::unique_ptr<advImageList> m_foldImages;
    wxAuiNotebook* m_notebook = nullptr;
    advToolBar* m_toolBar = nullptr;
    bool m_loaded = false;
    bool m_reloading = false;
    bool m_creation = false;

    wxDECLARE_CLASS(advPanelNavigation);
};
