/*
 * Builds the navigation pages from XML files and passes what the user focuses or selects on to the
 * navigation panel. A load parses the file, keeps the document in the page and then walks its
 * elements, appending one tree item per accepted element; the document must be kept first, because
 * style bands are looked up through the page's document list. The tree page adds all files under
 * one hidden root, while the accordion page makes a fold with its own tree for each top-level
 * item. Events run from a tree through the page to the panel, and stop at the page once the panel
 * is detached. Fold state, collapsed items and the current item are saved as numbers, so they fit
 * only a page whose items were numbered in the same order.
 */
#include "advPanelNavigationPage.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include <wx/sizer.h>
#include <wx/utils.h>

#include "advAccordion.h"
#include "advBitmap.h"
#include "advConfig.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advPanelNavigation.h"
#include "advString.h"
#include "advTools.h"
#include "advTreeCtrl.h"
#include "advXmlDocument.h"
#include "luaTable.h"
#include "vpeContext.h"

wxIMPLEMENT_ABSTRACT_CLASS(advPanelNavigationPage, advPanel);
wxIMPLEMENT_CLASS(advPanelNavigationPageTree, advPanelNavigationPage);
wxIMPLEMENT_CLASS(advPanelNavigationPageAccordion, advPanelNavigationPage);

namespace
{
// The root is hidden because the pages create it only as an anchor: it has no payload, so code
// that looks up its payload gets null and treats it as no item.
constexpr long kTreeStyle = wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT;

// Visits direct children only and accepts a null node. Text and comment nodes are passed too, so
// the callers check type or name themselves. The next sibling is read after the action returns, so
// an action must not unlink or delete its node.
void ForEachChild(wxXmlNode* node, const std::function<void(wxXmlNode*)>& action)
{
    for (wxXmlNode* child = node ? node->GetChildren() : nullptr; child; child = child->GetNext())
        action(child);
}
} // namespace

// ---------------------------------------------------------------- common page

advPanelNavigationPage::advPanelNavigationPage(const advContext& context) : advPanel(context)
{
    // Null when the parent is any other kind of window; the page then still loads and shows its
    // files, but without pictures and without forwarding events.
    m_navigation = dynamic_cast<advPanelNavigation*>(context.GetParent());
}

advPanelNavigationPage::~advPanelNavigationPage()
{
    // The page owns the documents that LoadDocument released into the array. Item payloads point
    // to nodes inside them, so no document is dropped while the page is in use, not even by Clear.
    advXmlDocumentArray::DeleteDocuments(m_documents);
}

void advPanelNavigationPage::DetachNavigationPanel()
{
    m_navigation = nullptr;
}

advXmlDocument* advPanelNavigationPage::LoadDocument(const wxString& path)
{
    // The unique_ptr frees the document on either failure, so the list gains nothing but parsed
    // documents with a root. Their order counts: the first one supplies the page image and the
    // default file name.
    auto document = std::make_unique<advXmlDocument>();
    if (!document->Load(path, "UTF-8") || !document->GetRoot())
        return nullptr;
    m_documents.push_back(document.release());
    return m_documents.back();
}

const advXmlDocument* advPanelNavigationPage::FindDocument(wxXmlNode* node) const
{
    if (!node)
        return nullptr;
    // Both sides go through GetTopNode, so the comparison holds whether the top is the root
    // element or a document node above it. Nodes of a document this page did not load match
    // nothing.
    wxXmlNode* top = advXmlDocument::GetTopNode(node);
    for (const advXmlDocument* document : m_documents)
        if (document->GetRoot() && advXmlDocument::GetTopNode(document->GetRoot()) == top)
            return document;
    return nullptr;
}

bool advPanelNavigationPage::ContainsNode(wxXmlNode* node) const
{
    return FindDocument(node) != nullptr;
}

wxString advPanelNavigationPage::GetDocumentFileName(const advTreeItemData* data) const
{
    // Callers may ask without an item, for instance when nothing is selected; the first loaded
    // file then answers. Only a page with no documents, or a node foreign to the page, is
    // reported.
    if (!data || !data->GetNode())
    {
        if (m_documents.empty())
        {
            advTools::Assert(false);
            return wxString();
        }
        return m_documents.front()->GetFileName();
    }
    if (const advXmlDocument* document = FindDocument(data->GetNode()))
        return document->GetFileName();
    advTools::Assert(false);
    return wxString();
}

wxString advPanelNavigationPage::GetImage(const wxString& defaultImage) const
{
    if (m_documents.empty() || !m_documents.front()->GetRoot())
        return defaultImage;
    wxString image;
    // The test is for presence, not content: a root with image="" yields an empty name, and the
    // default is used only when the attribute is absent.
    return m_documents.front()->GetRoot()->GetAttribute("image", &image) ? image : defaultImage;
}

wxXmlNode* advPanelNavigationPage::FindListItem(wxXmlNode* node)
{
    if (node && node->GetName() == "list_item")
        return node;
    // Climbs until the parent is the "list_item" element, so the result is that element's direct
    // child. For list_item > A > B, starting at B first sees parent A, moves up, and returns A. A
    // null node skips the loop and ends in the report below.
    for (wxXmlNode* current = node; current; current = current->GetParent())
    {
        wxXmlNode* parent = current->GetParent();
        if (parent && parent->GetType() == wxXML_ELEMENT_NODE && parent->GetName() == "list_item")
            return current;
    }
    advTools::Assert(false);
    return nullptr;
}

wxXmlNode* advPanelNavigationPage::FindStyleBand(wxXmlNode* node, const wxString& band) const
{
    // An empty band name leaves the document null, so nothing is searched and no nameless band can
    // match.
    const advXmlDocument* document = band.empty() ? nullptr : FindDocument(node);
    return document ? document->FindNode("list_item/style_band", "name", band, false) : nullptr;
}

wxXmlNode* advPanelNavigationPage::FindInheritedStyleBand(wxXmlNode* node)
{
    const wxString band = advXmlDocument::GetAttributeInherited(node, "style_band");
    if (band.empty())
        return nullptr;
    // The search starts at the top node because the path itself begins with "list_item". Working
    // from the node alone lets this be static: unlike FindStyleBand, it does not need the document
    // to be in a page's list.
    return advXmlDocument::FindNodeFrom(advXmlDocument::GetTopNode(node), "list_item/style_band", "name", band, false);
}

wxColour advPanelNavigationPage::BandColour(const wxString& text)
{
    const vpeColor colour = vpeContext::StringToColour(text);
    // Only red, green and blue are carried over, so the result is always opaque.
    return wxColour(colour.red, colour.green, colour.blue);
}

int advPanelNavigationPage::ItemImage(const wxString& name) const
{
    return PictureIndex(m_navigation ? m_navigation->GetItemImages() : nullptr, name);
}

int advPanelNavigationPage::FoldImage(const wxString& name) const
{
    return PictureIndex(m_navigation ? m_navigation->GetFoldImages() : nullptr, name);
}

int advPanelNavigationPage::PictureIndex(advImageList* images, const wxString& name)
{
    // Covers both an element without a picture and a detached page, whose callers pass a null
    // list. The -1 can go straight to AppendItem, where it means no image; fold code has to test
    // for it.
    if (name.empty() || !images)
        return -1;
    const wxString path = advBitmap::ResolveName(name);
    const int known = images->AddIcon(path, false);
    // A picture missing from the installation leaves the item without one,
    // quietly: the navigation files are data of the installation.
    if (known >= 0 || !wxFileExists(path))
        return known;
    return images->AddIcon(path);
}

wxTreeItemId advPanelNavigationPage::AppendNodeItem(advTreeCtrl* tree, const wxTreeItemId& parent, wxXmlNode* node,
                                                    const wxString& image)
{
    const int picture = ItemImage(image);
    // The same picture serves the normal and the selected state. The tree control takes ownership
    // of the payload, and constructing it draws the next navigation number, so the order of
    // appends decides the numbers that saved state refers to.
    const wxTreeItemId item =
        tree->AppendItem(parent, node->GetAttribute("name", wxString()), picture, picture, new advTreeItemData(node));
    if (node->GetAttribute("bold", wxString()) == "true")
        tree->SetItemBold(item, true);
    return item;
}

void advPanelNavigationPage::NotifyFocused(advTreeItemData* data)
{
    // Null data is expected here: a hidden root or an empty selection has no payload, and the
    // panel is not told about it.
    if (m_navigation && data)
        m_navigation->NotifyItemFocused(data);
}

void advPanelNavigationPage::NotifySelected(advTreeItemData* data)
{
    if (m_navigation && data)
        m_navigation->NotifyItemSelected(data);
}

// ---------------------------------------------------------------- tree page

advPanelNavigationPageTree::advPanelNavigationPageTree(const advContext& context) : advPanelNavigationPage(context)
{
    m_tree = new advTreeCtrl(advContext().SetParent(this).SetStyle(kTreeStyle));
    // SetImageList leaves ownership with the panel, so the list must be taken away again in
    // DetachNavigationPanel before the panel's pictures go.
    if (GetNavigationPanel())
        m_tree->SetImageList(GetNavigationPanel()->GetItemImages());
    m_tree->Bind(wxEVT_TREE_SEL_CHANGED, &advPanelNavigationPageTree::OnSelectionChanged, this);
    m_tree->Bind(wxEVT_SET_FOCUS, &advPanelNavigationPageTree::OnTreeFocus, this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_tree, 1, wxEXPAND);
    SetSizer(sizer);
}

void advPanelNavigationPageTree::DetachNavigationPanel()
{
    // The base clears the panel pointer first, so any event raised from here on is no longer
    // forwarded; then the borrowed image list is let go.
    advPanelNavigationPage::DetachNavigationPanel();
    if (m_tree)
        m_tree->SetImageList(nullptr);
}

bool advPanelNavigationPageTree::Load(const wxString& path)
{
    advXmlDocument* document = LoadDocument(path);
    if (!document)
        return false;
    // A second file adds its items under the same hidden root.
    wxTreeItemId root = m_tree->GetRootItem();
    // Valid only from the second file on, or invalid again after Clear has deleted every item, in
    // which case a new root is made.
    if (!root.IsOk())
        root = m_tree->AddRoot("root");
    // All children of the root element are offered; AddItem turns away style bands, text and
    // comments by type and name.
    ForEachChild(document->GetRoot(), [&](wxXmlNode* child) { AddItem(root, child); });
    // Leaves the page without a chosen item after loading, so a selection made before a further
    // file is loaded is lost.
    m_tree->UnselectAll();
    return true;
}

bool advPanelNavigationPageTree::AddItem(const wxTreeItemId& parent, wxXmlNode* node)
{
    if (!node || node->GetType() != wxXML_ELEMENT_NODE || node->GetName() != "item")
        return false;
    wxString image = node->GetAttribute("image", wxString());
    const wxString band = node->GetAttribute("style_band", wxString());
    // The item's own image wins, and the band is consulted only when that is empty. An unknown
    // band simply leaves the item without a picture.
    if (image.empty() && !band.empty())
        if (const wxXmlNode* found = FindStyleBand(node, band))
            image = found->GetAttribute("image", wxString());
    const wxTreeItemId item = AppendNodeItem(m_tree, parent, node, image);
    // The item is appended before its children, so numbers run depth first: if A draws 5, its two
    // children draw 6 and 7 and A's next sibling 8, provided the children have none of their own.
    ForEachChild(node, [&](wxXmlNode* child) { AddItem(item, child); });
    return true;
}

bool advPanelNavigationPageTree::Clear()
{
    if (!m_tree)
        return false;
    // Deletes the payloads with the items, so advTreeItemData pointers handed out earlier become
    // invalid. The documents stay, and GetDocumentFileName without an item still names the first
    // file.
    m_tree->DeleteAllItems();
    return true;
}

void advPanelNavigationPageTree::ExpandAll()
{
    m_tree->ExpandAll();
}

void advPanelNavigationPageTree::CollapseAll()
{
    m_tree->CollapseAll();
}

advTreeItemData* advPanelNavigationPageTree::GetSelectedItemData()
{
    const wxTreeItemId selection = m_tree->GetSelection();
    return selection.IsOk() ? m_tree->GetItemPayload(selection) : nullptr;
}

void advPanelNavigationPageTree::ApplyExpand()
{
    // Load does not do this itself, so it has to be called after the files are in. The walk starts
    // at the hidden root, which is passed through without being expanded.
    m_tree->ExpandFromXml(m_tree->GetRootItem());
}

void advPanelNavigationPageTree::OnSelectionChanged(wxTreeEvent& /*event*/)
{
    if (!GetNavigationPanel())
        return;
    // Shows the busy cursor while the panel handles the selection; the destructor restores it on
    // return.
    wxBusyCursor busy;
    NotifySelected(GetSelectedItemData());
}

void advPanelNavigationPageTree::OnTreeFocus(wxFocusEvent& event)
{
    // Skipping lets the control's own focus handling run as well; without it the native tree would
    // miss the event.
    event.Skip();
    if (!GetNavigationPanel())
        return;
    wxBusyCursor busy;
    NotifyFocused(GetSelectedItemData());
}

// ---------------------------------------------------------------- accordion page

advPanelNavigationPageAccordion::advPanelNavigationPageAccordion(const advContext& context)
    : advPanelNavigationPage(context)
{
    const advBitmap down("16x16_draw-arrow-down.png", wxBITMAP_TYPE_PNG);
    const advBitmap up("16x16_draw-arrow-up.png", wxBITMAP_TYPE_PNG);
    m_accordion = new advAccordion(advContext().SetParent(this));
    // A compact accordion: the navigation pane is narrow.
    m_accordion->SetFoldSpacing(2);
    m_accordion->SetPageBorder(2);
    m_accordion->SetImageMargins(wxSize(3, 3));
    m_accordion->SetTextMargins(wxSize(4, 3));
    m_accordion->SetButtonMargins(wxSize(3, 3));
    m_accordion->SetCornerRadius(3);
    m_accordion->GetExpandedStyle().SetTextColour(wxColour(12, 22, 144));
    if (GetNavigationPanel())
        m_accordion->SetImageList(GetNavigationPanel()->GetFoldImages());
    m_accordion->SetCollapseButton(up);
    m_accordion->SetExpandButton(down);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_accordion, 1, wxEXPAND);
    SetSizer(sizer);
}

void advPanelNavigationPageAccordion::DetachNavigationPanel()
{
    // As on the tree page, the pointer goes first and the borrowed lists after it. Here there are
    // two kinds: the accordion holds the fold pictures and each fold tree holds the item pictures.
    advPanelNavigationPage::DetachNavigationPanel();
    if (!m_accordion)
        return;
    m_accordion->SetImageList(nullptr);
    for (size_t n = 0; n < GetFoldCount(); ++n)
        if (advTreeCtrl* tree = GetFoldTree(n))
            tree->SetImageList(nullptr);
}

bool advPanelNavigationPageAccordion::Load(const wxString& path)
{
    advXmlDocument* document = LoadDocument(path);
    return document && BuildFolds(document->GetRoot());
}

bool advPanelNavigationPageAccordion::BuildFolds(wxXmlNode* root)
{
    ForEachChild(root, [&](wxXmlNode* fold) {
        if (fold->GetType() != wxXML_ELEMENT_NODE || fold->GetName() != "item")
            return;
        // The tree is a child of the accordion, not of the page, because it becomes the content of
        // a fold. Its events are still bound to the page's handlers.
        auto* tree = new advTreeCtrl(advContext().SetParent(m_accordion).SetStyle(kTreeStyle));
        if (GetNavigationPanel())
            tree->SetImageList(GetNavigationPanel()->GetItemImages());
        tree->Bind(wxEVT_TREE_SEL_CHANGED, &advPanelNavigationPageAccordion::OnSelectionChanged, this);
        tree->Bind(wxEVT_SET_FOCUS, &advPanelNavigationPageAccordion::OnTreeFocus, this);
        const wxTreeItemId treeRoot = tree->AddRoot("root");
        ForEachChild(fold, [&](wxXmlNode* child) { AddItem(tree, treeRoot, child); });

        // Read before AddPage, the page count is the index the new fold is about to get. This also
        // holds for a second file, whose folds continue after the existing ones.
        const size_t index = m_accordion->GetPageCount();
        m_accordion->AddPage(tree, fold->GetAttribute("name", wxString()), false);
        // The fold draws its number from the same counter, after its items. With the counter at 0,
        // a fold with three items gives them 0 to 2 and takes 3 itself, and the next fold's items
        // begin at 4. Moving this line would shift the numbers that saved contexts refer to.
        m_accordion->GetFold(index)->SetClientNumber(advTreeItemData::TakeNumber());

        const wxString bandName = fold->GetAttribute("style_band", wxString());
        // The fold's own image counts only when it names no band. Once a band is named, the
        // picture and colours come from the band alone, and a band that is not found leaves the
        // fold with its default look.
        if (bandName.empty())
        {
            const int image = FoldImage(fold->GetAttribute("image", wxString()));
            if (image >= 0)
                m_accordion->SetPageImage(index, image);
            return;
        }
        const wxXmlNode* band = FindStyleBand(fold, bandName);
        if (!band)
            return;
        const int image = FoldImage(band->GetAttribute("image", wxString()));
        if (image >= 0)
            m_accordion->SetPageImage(index, image);
        wxAccordionStyle* closed = m_accordion->GetFoldCollapsedStyle(index, true);
        wxAccordionStyle* open = m_accordion->GetFoldExpandedStyle(index, true);
        const wxString start = band->GetAttribute("bk_color_start", wxString());
        const wxString end = band->GetAttribute("bk_color_end", wxString());
        const wxString text = band->GetAttribute("txt_color", wxString());
        // The open fold gets the gradient reversed: with start red and end blue, a closed fold
        // runs from red to blue and an open one from blue to red. Each attribute is applied on its
        // own, so a missing one leaves those ends at their defaults.
        if (!start.empty())
        {
            closed->SetStartColour(BandColour(start));
            open->SetEndColour(BandColour(start));
        }
        if (!end.empty())
        {
            closed->SetEndColour(BandColour(end));
            open->SetStartColour(BandColour(end));
        }
        if (!text.empty())
        {
            closed->SetTextColour(BandColour(text));
            open->SetTextColour(BandColour(text));
        }
    });
    return true;
}

bool advPanelNavigationPageAccordion::AddItem(advTreeCtrl* tree, const wxTreeItemId& parent, wxXmlNode* node)
{
    // Any element is accepted, whatever its name, whereas the tree page takes "item" only. A
    // "style_band" attribute is not looked up here, so only the element's own image is shown.
    if (!node || node->GetType() != wxXML_ELEMENT_NODE)
        return false;
    const wxTreeItemId item = AppendNodeItem(tree, parent, node, node->GetAttribute("image", wxString()));
    ForEachChild(node, [&](wxXmlNode* child) { AddItem(tree, item, child); });
    return true;
}

bool advPanelNavigationPageAccordion::Clear()
{
    return m_accordion != nullptr;
}

void advPanelNavigationPageAccordion::ExpandAll()
{
    m_accordion->ExpandAll();
}

void advPanelNavigationPageAccordion::CollapseAll()
{
    m_accordion->CollapseAll();
}

size_t advPanelNavigationPageAccordion::GetFoldCount() const
{
    return m_accordion ? m_accordion->GetPageCount() : 0;
}

advTreeCtrl* advPanelNavigationPageAccordion::GetFoldTree(size_t n) const
{
    // The range test also covers a missing accordion, since GetFoldCount is then 0. A fold whose
    // page is some other window gives null, so callers check the result.
    return n < GetFoldCount() ? dynamic_cast<advTreeCtrl*>(m_accordion->GetPage(n)) : nullptr;
}

advTreeItemData* advPanelNavigationPageAccordion::GetSelectedItemData()
{
    for (size_t n = 0; n < GetFoldCount(); ++n)
    {
        advTreeCtrl* tree = GetFoldTree(n);
        // A selection inside a closed fold does not count as current. With several open folds that
        // have selections, the lowest index wins, regardless of which was used last.
        if (!tree || m_accordion->IsCollapsed(n))
            continue;
        // The toolkit selects the hidden root of a tree left without
        // selection: such a tree holds no chosen item.
        if (advTreeItemData* data = tree->GetItemPayload(tree->GetSelection()))
            return data;
    }
    return nullptr;
}

void advPanelNavigationPageAccordion::AppendContextMenu(wxMenu* menu)
{
    if (GetNavigationPanel())
        GetNavigationPanel()->AppendContextMenu(menu);
}

size_t advPanelNavigationPageAccordion::SaveFoldState(luaTable* state)
{
    if (!state)
        return 0;
    // The marker keeps the saved text from being empty when every fold is open, so RestoreContext
    // can tell that from nothing saved. With folds 0 and 2 closed the text becomes "-1,0,2"; with
    // none closed it is "-1". No fold has index -1, so restoring ignores it.
    state->SetBool("-1", true);
    for (size_t n = 0; n < GetFoldCount(); ++n)
        if (m_accordion->IsCollapsed(n))
            state->SetBool(wxString::Format("%zu", n), true);
    return GetFoldCount();
}

size_t advPanelNavigationPageAccordion::RestoreFoldState(luaTable* state)
{
    if (!state)
        return 0;
    for (size_t n = 0; n < GetFoldCount(); ++n)
    {
        // An index absent from the table reads as false, so folds beyond those known when the
        // state was saved are opened.
        if (state->GetBool(wxString::Format("%zu", n), false))
            m_accordion->Collapse(n);
        else
            m_accordion->Expand(n);
    }
    return GetFoldCount();
}

size_t advPanelNavigationPageAccordion::SaveTreeStates(luaTable* state)
{
    // All trees write into one table. Their keys do not collide because item numbers come from one
    // counter shared by all trees, unlike fold indexes, which need the separate table of
    // SaveFoldState.
    for (size_t n = 0; n < GetFoldCount(); ++n)
        if (advTreeCtrl* tree = GetFoldTree(n))
            tree->SaveExpandState(tree->GetRootItem(), state);
    return GetFoldCount();
}

size_t advPanelNavigationPageAccordion::RestoreTreeStates(luaTable* state)
{
    for (size_t n = 0; n < GetFoldCount(); ++n)
        if (advTreeCtrl* tree = GetFoldTree(n))
            tree->RestoreExpandState(tree->GetRootItem(), state);
    return GetFoldCount();
}

bool advPanelNavigationPageAccordion::SelectItem(int number)
{
    for (size_t n = 0; n < GetFoldCount(); ++n)
    {
        advTreeCtrl* tree = GetFoldTree(n);
        // Looks before opening, so folds without the item stay as they are. A fold's own number
        // belongs to no tree item and is therefore not found.
        if (!tree || !tree->FindItemByNumber(number).IsOk())
            continue;
        // The item is made visible: its fold opens first (a tree hidden in a
        // closed fold cannot scroll to it).
        m_accordion->Expand(n);
        return tree->SelectItemByNumber(tree->GetRootItem(), number);
    }
    return false;
}

bool advPanelNavigationPageAccordion::SaveContext(advConfig& config, const wxString& group)
{
    luaTable folds;
    SaveFoldState(&folds);
    luaTable items;
    SaveTreeStates(&items);
    // Taken from open folds only, so an item selected in a closed fold is saved as -1.
    const advTreeItemData* current = GetSelectedItemData();
    // The writes are chained: the first one that fails skips the rest, and the group may then hold
    // a mix of new and old values.
    return config.WriteString(group, "folder_collapsed", advNavigationState::ToText(folds)) &&
           config.WriteString(group, "tree_collapsed", advNavigationState::ToText(items)) &&
           config.WriteInt(group, "node_current", current ? current->GetNumber() : -1);
}

bool advPanelNavigationPageAccordion::RestoreContext(advConfig& config, const wxString& group)
{
    const wxString folded = config.ReadString(group, "folder_collapsed", wxString());
    // Empty means no fold state was saved, since SaveFoldState always leaves its marker. In that
    // case the first fold is opened and the others are not touched.
    if (!folded.empty())
    {
        luaTable folds;
        advNavigationState::FromText(folded, folds);
        RestoreFoldState(&folds);
    }
    else if (GetFoldCount() > 0)
    {
        m_accordion->Expand(0);
    }
    luaTable items;
    advNavigationState::FromText(config.ReadString(group, "tree_collapsed", wxString()), items);
    // With no saved text the table is empty, and every item of every tree is expanded.
    RestoreTreeStates(&items);
    const int current = config.ReadInt(group, "node_current", -1);
    // Selection comes last because it opens the fold and the parents of the item; restoring the
    // collapsed state afterwards could hide it again.
    if (current >= 0)
        SelectItem(current);
    return true;
}

void advPanelNavigationPageAccordion::OnSelectionChanged(wxTreeEvent& event)
{
    auto* tree = dynamic_cast<advTreeCtrl*>(event.GetEventObject());
    if (!tree || !event.GetItem().IsOk() || !GetNavigationPanel())
        return;
    wxBusyCursor busy;
    // The item comes from the event and its own tree. GetSelectedItemData could return the
    // selection of an earlier open fold instead.
    NotifySelected(tree->GetItemPayload(event.GetItem()));
}

void advPanelNavigationPageAccordion::OnTreeFocus(wxFocusEvent& event)
{
    // The tree keeps its own focus handling.
    event.Skip();
    // No panel check is needed, as NotifyFocused makes it. A tree without a chosen item gives a
    // null payload and nothing is sent.
    if (auto* tree = dynamic_cast<advTreeCtrl*>(event.GetEventObject()))
        NotifyFocused(tree->GetItemPayload(tree->GetSelection()));
}

// ---------------------------------------------------------------- saved state text

wxString advNavigationState::ToText(luaTable& state)
{
    // Sorting is numeric, so the keys 10, 2 and -1 give "-1,2,10", where a text sort would put 10
    // before 2. Keys that are not whole numbers, and entries written with a value, are left out.
    wxArrayString pairs;
    state.ToArrayString(pairs);
    std::vector<long> numbers;
    for (const wxString& pair : pairs)
    {
        long number = 0;
        // ToArrayString writes a true flag as its bare key.
        if (!pair.Contains("=") && pair.ToLong(&number))
            numbers.push_back(number);
    }
    std::sort(numbers.begin(), numbers.end());
    wxString text;
    for (const long number : numbers)
        text << (text.empty() ? "" : ",") << number;
    return text;
}

void advNavigationState::FromText(const wxString& text, luaTable& state)
{
    wxArrayString parts;
    advString::Split(parts, text, ',', advString::TRIM_BOTH);
    for (const wxString& part : parts)
    {
        // Without '=' the whole part is the key and its value counts as "true". So "-1, 3 =
        // true,4=false,," sets "-1" and "3" and nothing else. Keys already in the table are kept,
        // so callers that want only the saved state pass an empty one.
        const wxString key = part.BeforeFirst('=').Trim().Trim(false);
        const wxString value = part.Contains("=") ? part.AfterFirst('=').Trim().Trim(false) : wxString("true");
        if (!key.empty() && value == "true")
            state.SetBool(key, true);
    }
}
