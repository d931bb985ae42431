/*
 * Builds a notebook above a tool bar whose buttons depend on the mode, and turns page changes and
 * tree events into virtual calls for a derived panel. Reload fills it: it empties the notebook,
 * calls Load and keeps the answer as the loaded flag. Until a load has succeeded, and while one is
 * running, Notifying is false and events from the pages or the notebook stop here. In browse mode
 * the tools and the context-menu entries reach the same handlers under different identifiers. The
 * image lists offered to the pages belong to the panel, so the destructor detaches the pages
 * before the lists go.
 */
#include "advPanelNavigation.h"

#include <wx/aui/auibook.h>
#include <wx/aui/framemanager.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>

#include "advAppFrame.h"
#include "advBitmap.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advMenu.h"
#include "advPanelNavigationPage.h"
#include "advPrompt.h"
#include "advTools.h"
#include "advTreeCtrl.h"
#include "advXmlDocument.h"

// Type information only: without a default constructor the class cannot be created by name.
wxIMPLEMENT_CLASS(advPanelNavigation, advPanel);

// Reserved one at a time, in this order, when the program starts.
const int advPanelNavigation::idCollapse = advTools::ReserveIds(1);
const int advPanelNavigation::idEdit = advTools::ReserveIds(1);
const int advPanelNavigation::idExpand = advTools::ReserveIds(1);
const int advPanelNavigation::idReload = advTools::ReserveIds(1);
const int advPanelNavigation::idSave = advTools::ReserveIds(1);
const int advPanelNavigation::idSelection = advTools::ReserveIds(1);

namespace
{
// Serves both as the text shown and as the value OnSelectPersonal compares with. The other entries
// match "*.xml", so none can equal it.
const char* const kEmptyChoice = "(Vide)";

advBitmap Picture(const wxString& name)
{
    return advBitmap::Icon(name);
}
} // namespace

// Leaves the notebook empty and the loaded flag false. Load is not called here, because a virtual
// call made during construction would not reach the derived panel; the pages come with a later
// Reload.
advPanelNavigation::advPanelNavigation(const advContext& context, bool creation)
    : advPanel(context), m_creation(creation)
{
    m_itemImages = std::make_unique<advImageList>(16, 16, true, 1);
    m_foldImages = std::make_unique<advImageList>(16, 16, true, 1);

    m_notebook = new wxAuiNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                   wxAUI_NB_TOP | wxAUI_NB_TAB_SPLIT | wxAUI_NB_TAB_MOVE | wxAUI_NB_SCROLL_BUTTONS |
                                       wxAUI_NB_WINDOWLIST_BUTTON);
    // Bound on the notebook, not on the panel, so the binding has to be undone by hand before the
    // panel's members go.
    m_notebook->Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, &advPanelNavigation::OnNotebookPageChanged, this);

    if (creation)
    {
        m_toolBar = new advToolBar(advContext().SetParent(this).SetStyle(wxTB_HORIZONTAL | wxTB_FLAT | wxTB_TEXT));
        AddTool("Ajouter", "32x32_list_add.png", "Ajouter", &advPanelNavigation::OnAddTool);
        m_toolBar->AddStretchableSpace();
        AddTool("Fermer", "32x32_close.png", "Fermer", &advPanelNavigation::OnClose);
    }
    else
    {
        m_toolBar = new advToolBar(advContext().SetParent(this).SetStyle(wxTB_HORIZONTAL | wxTB_FLAT));
        AddTool("Réduire", "16x16_contract.png", "Tout Réduire", &advPanelNavigation::OnCollapseAll);
        AddTool("Etendre", "16x16_expand.png", "Tout Etendre", &advPanelNavigation::OnExpandAll);
        m_toolBar->AddStretchableSpace();
        AddTool("Enregistrement", "16x16_save.png", "Mémorisation du Contexte", &advPanelNavigation::OnSave);
        AddTool("Re-Chargement", "16x16_refresh.png", "Re-Chargement", &advPanelNavigation::OnReload);
        AddTool("Editer", "16x16_edit.png", "Editer", &advPanelNavigation::OnEdit);
        AddTool("Selection", "16x16_file.png", "Selection", &advPanelNavigation::OnSelectPersonal);
        // These identifiers come from the context menu; the tools above carry their own, bound in
        // AddTool.
        Bind(wxEVT_MENU, &advPanelNavigation::OnCollapseAll, this, idCollapse);
        Bind(wxEVT_MENU, &advPanelNavigation::OnExpandAll, this, idExpand);
        Bind(wxEVT_MENU, &advPanelNavigation::OnSave, this, idSave);
        Bind(wxEVT_MENU, &advPanelNavigation::OnReload, this, idReload);
        Bind(wxEVT_MENU, &advPanelNavigation::OnEdit, this, idEdit);
        Bind(wxEVT_MENU, &advPanelNavigation::OnSelectPersonal, this, idSelection);
    }
    m_toolBar->Realize();

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_notebook, 1, wxEXPAND);
    sizer->Add(m_toolBar, 0, wxEXPAND);
    SetSizer(sizer);
}

// Runs while the notebook and its pages still exist. Afterwards the members go first, image lists
// included, and only then does the base window destroy its children, so the pages outlive the
// lists for a moment.
advPanelNavigation::~advPanelNavigation()
{
    // Events still delivered to the pages must no longer reach this panel,
    // and their trees must not draw from image lists about to be deleted.
    for (size_t i = 0; i < GetPageCount(); ++i)
        if (auto* page = dynamic_cast<advPanelNavigationPage*>(m_notebook->GetPage(i)))
            page->DetachNavigationPanel();
    m_notebook->Unbind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, &advPanelNavigation::OnNotebookPageChanged, this);
}

void advPanelNavigation::AddTool(const char* label, const char* image, const char* help,
                                 void (advPanelNavigation::*handler)(wxCommandEvent&))
{
    // A fresh identifier for each tool ties the handler to that one button.
    const int id = wxWindow::NewControlId();
    m_toolBar->AddToolBitmap(id, wxString::FromUTF8(label), Picture(image), wxString::FromUTF8(help));
    Bind(wxEVT_TOOL, handler, this, id);
}

// ---------------------------------------------------------------- pages

size_t advPanelNavigation::GetPageCount() const
{
    return m_notebook->GetPageCount();
}

advPanel* advPanelNavigation::GetPage(size_t index) const
{
    return index < GetPageCount() ? dynamic_cast<advPanel*>(m_notebook->GetPage(index)) : nullptr;
}

advPanel* advPanelNavigation::GetCurrentPage() const
{
    return dynamic_cast<advPanel*>(m_notebook->GetCurrentPage());
}

advPanelNavigationPage* advPanelNavigation::GetCurrentNavigationPage() const
{
    return dynamic_cast<advPanelNavigationPage*>(m_notebook->GetCurrentPage());
}

// A page without an image, or whose image fails to load, is added without a picture. Once added,
// the page belongs to the notebook, and DeletePage in Reload destroys it.
bool advPanelNavigation::AddPage(advPanelNavigationPage* page, const wxString& caption, bool select,
                                 const wxString& defaultImage)
{
    if (!advTools::Assert(page != nullptr))
        return false;
    const wxString image = page->GetImage(defaultImage);
    const advBitmap picture = image.empty() ? advBitmap() : advBitmap(image, wxBITMAP_TYPE_PNG, 16, 16);
    return m_notebook->AddPage(page, caption, select, picture.IsOk() ? wxBitmapBundle(picture) : wxBitmapBundle());
}

// ---------------------------------------------------------------- virtual operations

bool advPanelNavigation::Save()
{
    advTools::Assert(false);
    return false;
}

void advPanelNavigation::AppendContextMenu(wxMenu* menu)
{
    if (!menu)
        return;
    const auto add = [menu](int id, const char* text, const char* image) {
        const wxString label = wxString::FromUTF8(text);
        advMenu::AppendTo(menu, id, label, label, wxITEM_NORMAL, nullptr, Picture(image));
    };
    add(idCollapse, "Tout Réduire", "16x16_contract.png");
    add(idExpand, "Tout Etendre", "16x16_expand.png");
    menu->AppendSeparator();
    add(idSave, "Mémorisation du Contexte", "16x16_save.png");
    add(idReload, "Re-Chargement", "16x16_refresh.png");
    menu->AppendSeparator();
    add(idEdit, "Editer", "16x16_edit.png");
    add(idSelection, "Sélection", "16x16_file.png");
}

bool advPanelNavigation::Load()
{
    return true;
}

bool advPanelNavigation::Reload()
{
    // Both flags are needed. m_loaded turns true as soon as Load succeeds, while Layout and Thaw
    // are still to come; m_reloading holds notifications back until these are done. Page changes
    // raised in between are dropped, not queued, so a derived panel that needs the first page must
    // ask for it. Freeze and Thaw must stay paired, or the panel remains frozen.
    m_reloading = true;
    m_loaded = false;
    Freeze();
    // Deletes from the end, so the index stays valid as the count shrinks.
    while (m_notebook->GetPageCount() > 0)
        m_notebook->DeletePage(m_notebook->GetPageCount() - 1);
    m_loaded = Load();
    Layout();
    Thaw();
    m_reloading = false;
    return m_loaded;
}

bool advPanelNavigation::SetPersonalNavigation(const wxString& /*path*/)
{
    advTools::Assert(false);
    return false;
}

void advPanelNavigation::OnPageChanged(advPanel* page)
{
    if (page)
        advPrompt::Box(page->GetName(), wxMessageBoxCaptionStr, wxOK | wxCENTRE);
}

void advPanelNavigation::OnItemFocused(advTreeItemData* data)
{
    if (data && data->GetNode())
        advPrompt::Box(advXmlDocument::GetAttributeChain(data->GetNode(), "name"), wxMessageBoxCaptionStr,
                       wxOK | wxCENTRE);
}

void advPanelNavigation::OnItemSelected(advTreeItemData* data)
{
    // Qualified, so a selection does not trigger a derived panel's OnItemFocused.
    advPanelNavigation::OnItemFocused(data);
}

void advPanelNavigation::OnAdd()
{
}

void advPanelNavigation::NotifyItemFocused(advTreeItemData* data)
{
    if (Notifying())
        OnItemFocused(data);
}

void advPanelNavigation::NotifyItemSelected(advTreeItemData* data)
{
    if (Notifying())
        OnItemSelected(data);
}

void advPanelNavigation::OnNotebookPageChanged(wxAuiNotebookEvent& event)
{
    // Lets other handlers of the notebook event run as well.
    event.Skip();
    // The current page may be null when it is not an advPanel, so overrides of OnPageChanged must
    // accept null.
    if (Notifying())
        OnPageChanged(GetCurrentPage());
}

// ---------------------------------------------------------------- commands

void advPanelNavigation::OnCollapseAll(wxCommandEvent& /*event*/)
{
    if (advPanelNavigationPage* page = GetCurrentNavigationPage())
        page->CollapseAll();
}

void advPanelNavigation::OnExpandAll(wxCommandEvent& /*event*/)
{
    if (advPanelNavigationPage* page = GetCurrentNavigationPage())
        page->ExpandAll();
}

void advPanelNavigation::OnSave(wxCommandEvent& /*event*/)
{
    Save();
}

void advPanelNavigation::OnReload(wxCommandEvent& /*event*/)
{
    Reload();
}

void advPanelNavigation::OnEdit(wxCommandEvent& /*event*/)
{
    advPanelNavigationPage* page = GetCurrentNavigationPage();
    if (!page)
        return;
    const wxString file = page->GetDocumentFileName(page->GetSelectedItemData());
    // The opener takes the path as one argument, never through a shell.
    if (!file.empty())
        advTools::OpenFile(file);
}

// A folder listing b.xml then a.xml gives b.xml, a.xml, "(Vide)": nothing is sorted. Subfolders
// whose names match are listed too. An empty, absent or unreadable folder gives "(Vide)" alone, so
// the list is never empty.
wxArrayString advPanelNavigation::ListPersonalChoices(const wxString& folder)
{
    wxArrayString choices;
    wxDir dir;
    if (!folder.empty() && wxDir::Exists(folder))
    {
        // Keeps a folder that cannot be opened from raising a log message; the user simply gets
        // fewer choices.
        wxLogNull quiet;
        if (dir.Open(folder))
        {
            wxString name;
            for (bool more = dir.GetFirst(&name, "*.xml", wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN); more;
                 more = dir.GetNext(&name))
                choices.push_back(name);
        }
    }
    choices.push_back(kEmptyChoice);
    return choices;
}

// Offers the files lying beside the selected item's document: for /nav/main.xml the folder is
// /nav. With the choices a.xml and "(Vide)", answer 0 passes /nav/a.xml, answer 1 passes an empty
// path, and a negative answer changes nothing. When the folder is empty only "(Vide)" is offered,
// so a path is never built from an empty folder.
void advPanelNavigation::OnSelectPersonal(wxCommandEvent& /*event*/)
{
    advPanelNavigationPage* page = GetCurrentNavigationPage();
    if (!page)
        return;
    const wxString file = page->GetDocumentFileName(page->GetSelectedItemData());
    const wxString folder = file.empty() ? wxString() : wxFileName(file).GetPath();
    const wxArrayString choices = ListPersonalChoices(folder);
    const int chosen =
        advPrompt::SingleChoice("Liste des Configurations de Navigation", "Choix Navigation Perso.", choices, 0);
    if (chosen < 0 || chosen >= static_cast<int>(choices.size()))
        return;
    if (choices[chosen] == kEmptyChoice)
        SetPersonalNavigation(wxString());
    else
        SetPersonalNavigation(folder + "/" + choices[chosen]);
}

void advPanelNavigation::OnAddTool(wxCommandEvent& /*event*/)
{
    OnAdd();
}

// Hides the docking pane and keeps the pages, so showing it again needs no reload. Outside a
// docking frame it does nothing.
void advPanelNavigation::OnClose(wxCommandEvent& /*event*/)
{
    wxAuiManager* manager = advAppFrame::FindAuiManager(this);
    if (!manager)
        return;
    wxAuiPaneInfo& pane = manager->GetPane(this);
    if (!pane.IsOk())
        return;
    pane.Hide();
    manager->Update();
}
