/*
 * Shows edition menu files as pages of fold trees and launches the entry the user picks. A page
 * parses its XML file and turns the accepted elements into accordion folds and tree items, whose
 * payloads are raw pointers to nodes of the document the page keeps. A double click or the print
 * tool leads to the page's LaunchReport, which builds a record, has it checked and hands it to the
 * panel's OnLaunchReport. Selection changes travel the same way, from page to panel, so that one
 * entry stays selected across the folds. The panel owns the picture lists its pages draw from, so
 * it must cut those links before it goes.
 */
#include "vpePanelEdition.h"

#include <wx/aui/aui.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/xml/xml.h>

#include "advAccordion.h"
#include "advAppServices.h"
#include "advAuiFrame.h"
#include "advAuiManager.h"
#include "advBitmap.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advDisplayList.h"
#include "advMessage.h"
#include "advTools.h"
#include "advTreeCtrl.h"
#include "advXmlDocument.h"
#include "luaTable.h"
#include "vpeEditionRules.h"

namespace
{
// The root is hidden, so the entries directly below it look like the top level of the fold.
constexpr long kEditionTreeStyle = wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT;

// The index of the picture in the list, loading it when absent; -1 without
// a name or when it cannot be loaded (the fold or entry then has none).
int EditionPicture(advImageList* images, const wxString& name)
{
    if (name.empty() || !images)
        return -1;
    const wxString path = advBitmap::ResolveName(name);
    // The first call only asks for a picture already in the list. The loading call below is
    // reached only when that gives a negative index and the file exists, so a missing file ends as
    // a negative index without a load attempt.
    const int known = images->AddIcon(path, false);
    if (known >= 0 || !wxFileExists(path))
        return known;
    return images->AddIcon(path);
}

// Accepts a null node, and filters out the text and comment nodes that wxXmlNode keeps among an
// element's children.
bool IsElement(const wxXmlNode* node, const char* name)
{
    return node && node->GetType() == wxXML_ELEMENT_NODE && node->GetName() == name;
}
} // namespace

// ================================================================ page

vpePanelEditionPage::vpePanelEditionPage(const advContext& context)
    : advPanel(context), m_panel(dynamic_cast<vpePanelEdition*>(context.GetParent()))
{
    // The accordion exists before any fold is built, since each fold tree is created as its child.
    // The panel may be null when the context's parent is of another type, and every later use of
    // it tests for that.
    m_accordion = new advAccordion(advContext().SetParent(this));
    if (m_panel)
        m_accordion->SetImageList(m_panel->GetFoldImages());
    m_accordion->SetCollapseButton(advBitmap("16x16_draw-arrow-up.png", wxBITMAP_TYPE_PNG));
    m_accordion->SetExpandButton(advBitmap("16x16_draw-arrow-down.png", wxBITMAP_TYPE_PNG));
    m_accordion->GetExpandedStyle().SetTextColour(wxColour(12, 22, 144, 255));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_accordion, 1, wxEXPAND);
    SetSizer(sizer);
}

vpePanelEditionPage::~vpePanelEditionPage()
{
    // The trees' payloads point into the document: the trees go first.
    DestroyChildren();
}

bool vpePanelEditionPage::Load(const wxString& fileName, const wxString& contextList)
{
    // The name is kept even when loading fails, so EditCurrentFile can still open a file that
    // exists but could not be parsed.
    m_fileName = fileName;
    auto document = std::make_unique<advXmlDocument>();
    if (!document->Load(fileName, "UTF-8"))
        return false;
    wxXmlNode* menu = document->FindNode("edition/menu", wxString(), wxString(), false);
    if (!menu || menu->GetType() != wxXML_ELEMENT_NODE)
        return false;
    // The document is stored only after both checks, and before the folds are built. It has to
    // live as long as the trees, because their items point at its nodes.
    m_document = std::move(document);
    for (wxXmlNode* child = menu->GetChildren(); child; child = child->GetNext())
        BuildFoldLevel(child, contextList);
    if (m_accordion->GetPageCount() > 0)
        m_accordion->ExpandAll();
    return true;
}

// Turns one child of the edition's menu into a fold, or, for an accepted filter, into the folds of
// its children by recursion. Folds are appended in document order.
void vpePanelEditionPage::BuildFoldLevel(wxXmlNode* node, const wxString& contextList)
{
    if (!node || node->GetType() != wxXML_ELEMENT_NODE)
        return;
    if (node->GetName() != "menu")
    {
        // The children get an empty context list, which switches off the context test below:
        // acceptance of the filter replaces it for everything inside.
        if (m_panel && m_panel->IsFilterAccepted(node))
            for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
                BuildFoldLevel(child, wxString());
        return;
    }
    const wxString title = node->GetAttribute("title", wxString());
    // An empty list means no restriction. A fold that is turned down here is left out before its
    // picture is loaded or its tree is made.
    if (!contextList.empty() &&
        !vpeEditionRules::ContextAccepts(contextList, node->GetAttribute("context", wxString())))
        return;
    const int image =
        EditionPicture(m_panel ? m_panel->GetFoldImages() : nullptr, node->GetAttribute("image", wxString()));

    auto* tree = new advTreeCtrl(advContext().SetParent(m_accordion).SetStyle(kEditionTreeStyle));
    if (m_panel)
        tree->SetImageList(m_panel->GetItemImages());
    tree->Bind(wxEVT_TREE_SEL_CHANGED, &vpePanelEditionPage::OnSelectionChanged, this);
    tree->Bind(wxEVT_LEFT_DCLICK, &vpePanelEditionPage::OnDoubleClick, this);
    const wxTreeItemId root = tree->AddRoot("root");
    for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
        BuildItemLevel(tree, root, child);
    tree->ExpandAll();
    // A fold must start with no entry chosen. A selection left over from building the tree would
    // be found by LaunchSelected and launched without the user having picked it.
    tree->UnselectAll();
    m_accordion->AddPage(tree, title, false, image);
}

// Adds a node and its descendants depth first. A menu element becomes an item, while an accepted
// filter adds no item of its own: with entry A holding a filter that holds entry B, B ends up
// directly under A. Other nodes are ignored.
void vpePanelEditionPage::BuildItemLevel(advTreeCtrl* tree, const wxTreeItemId& parent, wxXmlNode* node)
{
    if (IsElement(node, "menu"))
    {
        const int image =
            EditionPicture(m_panel ? m_panel->GetItemImages() : nullptr, node->GetAttribute("image", wxString()));
        // The same picture index serves the normal and the selected state. The payload holds the
        // node without copying it, and GetSelectedEntry and OnDoubleClick later read the node back
        // from it.
        const wxTreeItemId item =
            tree->AppendItem(parent, node->GetAttribute("title", wxString()), image, image, new advTreeItemData(node));
        for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
            BuildItemLevel(tree, item, child);
    }
    else if (IsElement(node, "filter") && m_panel && m_panel->IsFilterAccepted(node))
        for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
            BuildItemLevel(tree, parent, child);
}

size_t vpePanelEditionPage::GetFoldCount() const
{
    return m_accordion ? m_accordion->GetPageCount() : 0;
}

advTreeCtrl* vpePanelEditionPage::GetFoldTree(size_t n) const
{
    // An index past the last fold gives null, as does a page that is not a tree, so callers can
    // loop over GetFoldCount and test the result.
    return n < GetFoldCount() ? dynamic_cast<advTreeCtrl*>(m_accordion->GetPage(n)) : nullptr;
}

wxXmlNode* vpePanelEditionPage::GetSelectedEntry(size_t n) const
{
    advTreeCtrl* tree = GetFoldTree(n);
    if (!tree)
        return nullptr;
    // The toolkit may report the hidden root, or an item whose selection was
    // removed, as the selection: neither is a chosen entry.
    const wxTreeItemId selected = tree->GetSelection();
    advTreeItemData* data = selected.IsOk() && tree->IsSelected(selected) ? tree->GetItemPayload(selected) : nullptr;
    return data ? data->GetNode() : nullptr;
}

bool vpePanelEditionPage::LaunchReport(wxXmlNode* entry)
{
    if (!advTools::Assert(entry != nullptr) || !m_panel)
        return false;
    const vpeEditionRules::Record record = vpeEditionRules::LaunchRecord(m_fileName, entry);
    // The page's own file is the application's choice; a file named by the
    // entry must lie in the edition folder.
    const wxString refusal = vpeEditionRules::CheckLaunch(record, entry->HasAttribute("xml"));
    // An empty text means the record is accepted. Otherwise the text is shown as the error message
    // and the panel never receives the record.
    if (!refusal.empty())
    {
        advMessage::Report(advAppServices::MessageMain(), refusal, advMESSAGE_ERROR);
        return false;
    }
    // The table lives on the stack, so OnLaunchReport may use the pointer only during the call and
    // must copy whatever it needs later.
    luaTable table(1024);
    for (const auto& [key, value] : record)
        table.SetString(key, value);
    return m_panel->OnLaunchReport(&table);
}

void vpePanelEditionPage::OnSelectionChanged(wxTreeEvent& event)
{
    event.Skip();
    auto* tree = dynamic_cast<advTreeCtrl*>(event.GetEventObject());
    // An event without a valid item brings no new choice, so the panel is not asked to clear the
    // other folds.
    if (!m_panel || !tree || !event.GetItem().IsOk())
        return;
    m_panel->OnSelectItem(tree->GetItemData(event.GetItem()));
}

void vpePanelEditionPage::OnDoubleClick(wxMouseEvent& event)
{
    event.Skip();
    auto* tree = dynamic_cast<advTreeCtrl*>(event.GetEventObject());
    if (!tree)
        return;
    // The entry launched is the tree's selected one; the mouse position is not looked up. The
    // IsSelected test matters because GetSelection alone may name an item that is no longer
    // selected.
    const wxTreeItemId selected = tree->GetSelection();
    if (advTreeItemData* data =
            selected.IsOk() && tree->IsSelected(selected) ? tree->GetItemPayload(selected) : nullptr)
        LaunchReport(data->GetNode());
}

// ================================================================ panel

vpePanelEdition::vpePanelEdition(const advContext& context) : advPanel(context)
{
    // The lists come first because a page fetches them from the panel while it is built. Trees and
    // accordions only borrow them. No page is made here: CreatePages is pure virtual, so it can
    // run only once the derived object exists.
    m_foldImages = std::make_unique<advImageList>(24, 24, true, 1);
    m_itemImages = std::make_unique<advImageList>(16, 16, true, 1);
    m_notebook = new wxAuiNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                   wxAUI_NB_TOP | wxAUI_NB_TAB_SPLIT | wxAUI_NB_TAB_MOVE | wxAUI_NB_SCROLL_BUTTONS |
                                       wxAUI_NB_WINDOWLIST_BUTTON);
    m_notebook->Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, &vpePanelEdition::OnPageChanged, this);

    m_toolBar = new advToolBar(advContext().SetParent(this).SetStyle(wxTB_HORIZONTAL | wxTB_FLAT | wxTB_TEXT));
    struct Tool
    {
        int slot;
        int id;
        const char* label;
        const char* help;
        const char* picture;
        bool spaceAfter;
    };
    // The slot is the index into m_toolIds, and the position in the table is the order on the bar.
    // The stretchable spaces form four groups: print, then collapse and expand, then reload and
    // edit, then cancel.
    const Tool tools[] = {
        {TOOL_PRINT, wxID_OK, "Imprimer", "Imprimer", "32x32_ok.png", true},
        {TOOL_COLLAPSE, wxID_ANY, "Réduire", "Tout Réduire", "32x32_contract.png", false},
        {TOOL_EXPAND, wxID_ANY, "Etendre", "Tout Etendre", "32x32_expand.png", true},
        {TOOL_RELOAD, wxID_ANY, "Re-Chargement", "Re-Chargement", "32x32_refresh.png", false},
        {TOOL_EDIT, wxID_ANY, "Editer", "Editer", "32x32_edit.png", true},
        {TOOL_CANCEL, wxID_CANCEL, "Annuler", "Annuler", "vpe32x32_close.png", false},
    };
    for (const Tool& tool : tools)
    {
        const wxToolBarToolBase* added =
            m_toolBar->AddToolBitmap(tool.id, wxString::FromUTF8(tool.label),
                                     advBitmap(tool.picture, wxBITMAP_TYPE_PNG), wxString::FromUTF8(tool.help));
        // Tools declared with wxID_ANY get their identifier from the tool bar, so it is read back
        // here for the bindings below and for GetToolId.
        m_toolIds[tool.slot] = added ? added->GetId() : -1;
        if (tool.spaceAfter)
            m_toolBar->AddStretchableSpace();
    }
    // The bar shows its tools only after Realize, which therefore follows the last addition.
    m_toolBar->Realize();
    // Tool events are command events and travel up from the bar to its parent, which is why the
    // panel itself can bind them.
    Bind(
        wxEVT_TOOL, [this](wxCommandEvent&) { LaunchSelected(); }, m_toolIds[TOOL_PRINT]);
    Bind(
        wxEVT_TOOL, [this](wxCommandEvent&) { CollapseAll(); }, m_toolIds[TOOL_COLLAPSE]);
    Bind(
        wxEVT_TOOL, [this](wxCommandEvent&) { ExpandAll(); }, m_toolIds[TOOL_EXPAND]);
    Bind(
        wxEVT_TOOL, [this](wxCommandEvent&) { Reload(); }, m_toolIds[TOOL_RELOAD]);
    Bind(
        wxEVT_TOOL, [this](wxCommandEvent&) { EditCurrentFile(); }, m_toolIds[TOOL_EDIT]);
    Bind(
        wxEVT_TOOL, [this](wxCommandEvent&) { HidePane(); }, m_toolIds[TOOL_CANCEL]);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_notebook, 1, wxEXPAND);
    sizer->Add(m_toolBar, 0, wxEXPAND);
    SetSizer(sizer);
}

vpePanelEdition::~vpePanelEdition()
{
    // Pages outlive this body (the toolkit destroys them afterwards): they
    // must no longer reach the panel nor draw from its picture lists.
    for (size_t i = 0; i < m_notebook->GetPageCount(); ++i)
        if (auto* page = dynamic_cast<vpePanelEditionPage*>(m_notebook->GetPage(i)))
        {
            // With its panel pointer cleared, a page whose trees still send selection events while
            // being destroyed returns early from OnSelectionChanged.
            page->DetachPanel();
            page->GetAccordion()->SetImageList(nullptr);
            for (size_t n = 0; n < page->GetFoldCount(); ++n)
                if (advTreeCtrl* tree = page->GetFoldTree(n))
                    tree->SetImageList(nullptr);
        }
    // The notebook outlives this body too, and removing its pages could otherwise call
    // OnPageChanged on a panel already partly destroyed.
    m_notebook->Unbind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, &vpePanelEdition::OnPageChanged, this);
}

void vpePanelEdition::OnPageChanged(wxAuiNotebookEvent& event)
{
    event.Skip();
    OnNoteBookChanged(m_notebook->GetCurrentPage());
}

void vpePanelEdition::Reload()
{
    // Deleting the last page each time keeps the index valid as the count shrinks: three pages go
    // as 2, 1, 0. Each page takes its trees and document with it, and the empty notebook lets
    // AddPage make the first new page current.
    while (m_notebook->GetPageCount() > 0)
        m_notebook->DeletePage(m_notebook->GetPageCount() - 1);
    CreatePages();
}

// Compares payload pointers, so the tree that reported the choice keeps it and the others lose
// theirs. A null argument matches no entry that has a payload, so all such selections are cleared.
void vpePanelEdition::OnSelectItem(wxTreeItemData* data)
{
    vpePanelEditionPage* page = GetCurrentPage();
    if (!page)
        return;
    for (size_t n = 0; n < page->GetFoldCount(); ++n)
    {
        advTreeCtrl* tree = page->GetFoldTree(n);
        if (!tree)
            continue;
        const wxTreeItemId selected = tree->GetSelection();
        if (selected.IsOk() && tree->IsSelected(selected) && tree->GetItemData(selected) != data)
            tree->Unselect();
    }
}

void vpePanelEdition::OnNoteBookChanged(wxWindow* page)
{
    if (page)
        wxLogDebug("OnNoteBookChanged %s", page->GetName());
}

// This default accepts every element it is given; a derived panel overrides it to leave branches
// out. The name check only reports and does not change the answer.
bool vpePanelEdition::IsFilterAccepted(wxXmlNode* filter)
{
    if (!advTools::Assert(filter != nullptr))
        return false;
    advTools::Assert(filter->GetName() == "filter");
    return true;
}

void vpePanelEdition::AddPage(vpePanelEditionPage* page, const wxString& caption)
{
    // The first page becomes the current one.
    if (advTools::Assert(page != nullptr))
        m_notebook->AddPage(page, caption, m_notebook->GetPageCount() == 0);
}

vpePanelEditionPage* vpePanelEdition::GetCurrentPage() const
{
    // Null both for an empty notebook and for a current page of another class, so each tool action
    // tests it first.
    return dynamic_cast<vpePanelEditionPage*>(m_notebook->GetCurrentPage());
}

bool vpePanelEdition::AddPaneFloating(wxAuiManager* manager, const wxString& caption)
{
    if (!advTools::Assert(manager != nullptr))
        return false;
    // The display holding the panel (its top-left corner), else the first.
    const std::vector<advDisplayInfo> displays = advDisplayList::Get();
    int index = advDisplayList::FindFromPoint(GetScreenPosition());
    // A position on no known display gives an index outside the list, and the first display is
    // taken. With an empty list the index is not used at all, as the size then comes from
    // wxGetDisplaySize.
    if (index < 0 || index >= static_cast<int>(displays.size()))
        index = 0;
    const wxSize display = displays.empty() ? wxGetDisplaySize() : displays[index].clientArea.GetSize();
    const wxRect place = vpeEditionRules::FloatingPaneRect(display);
    // A newly reserved number keeps the names of several edition panels apart, since the manager
    // identifies its panes by name.
    const wxString name = wxString::Format("VPE_PANEL_EDITION_%-d", advTools::ReserveIds(1));
    wxAuiPaneInfo info;
    info.Name(name)
        .Caption(caption)
        .CloseButton(true)
        .MaximizeButton(true)
        .PinButton(true)
        .Float()
        .FloatingSize(place.GetSize())
        .FloatingPosition(place.GetPosition())
        .Dockable(false);
    // AddPane only registers the pane; nothing appears until Update lays the panes out, which is
    // pointless after a refusal.
    const bool added = manager->AddPane(this, info);
    if (added)
        manager->Update();
    return added;
}

bool vpePanelEdition::LaunchSelected()
{
    vpePanelEditionPage* page = GetCurrentPage();
    if (!page)
        return false;
    // Folds are searched in accordion order and the search ends at the first chosen entry, so one
    // call launches at most one report. The result is the launch's own, false also when the record
    // is refused.
    for (size_t n = 0; n < page->GetFoldCount(); ++n)
        if (wxXmlNode* entry = page->GetSelectedEntry(n))
            return page->LaunchReport(entry);
    return false;
}

void vpePanelEdition::CollapseAll()
{
    if (vpePanelEditionPage* page = GetCurrentPage())
        page->GetAccordion()->CollapseAll();
}

void vpePanelEdition::ExpandAll()
{
    if (vpePanelEditionPage* page = GetCurrentPage())
        page->GetAccordion()->ExpandAll();
}

bool vpePanelEdition::EditCurrentFile()
{
    vpePanelEditionPage* page = GetCurrentPage();
    if (!page || page->GetFileName().empty() || !wxFileExists(page->GetFileName()))
        return false;
    // GetExt gives the extension without its dot: "menu.xml" yields "xml".
    return advTools::OpenFileCommand(page->GetFileName(), wxFileName(page->GetFileName()).GetExt());
}

bool vpePanelEdition::HidePane()
{
    // The manager is looked up at each call and is null when the panel sits in no such frame; the
    // result is then false and nothing is hidden.
    advAuiManager* manager = advAuiFrame::FindAuiManager(this);
    return manager && manager->HideWindow(this);
}
