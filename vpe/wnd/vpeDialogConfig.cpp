/*
 * Runs the report's configuration window as a cycle of filling, editing and writing back. Rebuild
 * reads the editor, the settings and the report into grid pages; grid events then either act at
 * once or just raise a changed flag. OnValidate turns those flags into ApplyLayers, ApplyOrder and
 * ApplyData, then has the report reloaded. Rows are found again by name, so the names given when a
 * page is built must match those composed by the event handlers and the Apply methods. A data row
 * owns a copy of its XML field as client data, which the grid does not delete.
 */
#include "vpeDialogConfig.h"

#include <wx/accel.h>
#include <wx/propgrid/manager.h>
#include <wx/propgrid/props.h>
#include <wx/toolbar.h>
#include <wx/utils.h>
#include <wx/xml/xml.h>

#include "advAppServices.h"
#include "advBitmap.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advPrompt.h"
#include "advPropertyGrid.h"
#include "advTemplateConsole.h"
#include "advTools.h"
#include "advXmlDocument.h"
#include "luaAppConsole.h"
#include "sqlField.h"
#include "sqlTable.h"
#include "vpeDialogProperty.h"
#include "vpeEditor.h"
#include "vpeFrame.h"

using namespace vpeReportConfig;

namespace
{
// The labels double as keys: GetPage looks a page up by its label and OnPageChanged compares
// against one, so both sides must use the same constant passed through U.
const char* const kPageMargins = "Marges et Orientation";
const char* const kPageHeader = "En-Tête, Pied de Page, ...";
const char* const kPageLayers = "Calques";
const char* const kPageOrder = "Ordre de Tri";
const char* const kPageData = "Données";
const char* const kPageOptions = "Options";

// The literals are UTF-8, while a wxString made from a plain char pointer converts with the
// current locale; accented text such as "Données" has to come through here to arrive intact.
wxString U(const char* text)
{
    return wxString::FromUTF8(text);
}

wxPGProperty* CheckBox(const char* label, const char* name, bool on)
{
    auto* box = new wxBoolProperty(U(label), name, on);
    box->SetAttribute(wxPG_BOOL_USE_CHECKBOX, true);
    return box;
}

// The code, not the position, becomes the row's value: picking "A3" in the paper list stores 12
// although it is the third entry, and OnPropertyChanged hands that 12 to SetPaperSize.
wxPGChoices ChoicesOf(std::initializer_list<std::pair<const char*, int>> entries)
{
    wxPGChoices choices;
    for (const auto& [label, code] : entries)
        choices.Add(U(label), code);
    return choices;
}

// A choice row; the row shares the list.
wxPGProperty* EnumRow(const wxString& label, const wxString& name, wxPGChoices choices, long value)
{
    return new wxEnumProperty(label, name, choices, value);
}

wxPGChoices ScopeChoices()
{
    return ChoicesOf({{"Toutes les Pages", 0}, {"Page 1", 1}, {"Page 2 et suivantes", 2}});
}

// Number 2 with the content $(Nom) gives "Donnée n°2 : $(Nom)". The content is added after
// formatting, so a percent sign in it is not taken for a format directive.
wxString DataLabel(int number, const wxXmlNode* field)
{
    return wxString::Format(U("Donnée n°%d : "), number) + advXmlDocument::GetContent(field);
}

// Client data is an untyped pointer. The cast holds for "body_" rows, where AddPageData and OnAdd
// store a wxXmlNode.
wxXmlNode* FieldOf(const wxPGProperty* row)
{
    return static_cast<wxXmlNode*>(row->GetClientData());
}

// Makes labels and row names alike: "layer_perso_id_%d" with 2 gives "layer_perso_id_2". The
// format goes through U because some labels have accents, as in "Clé n°%d".
wxString Slot(const char* format, int n)
{
    return wxString::Format(U(format), n);
}
} // namespace

// Sets up the window only; it has no pages until Rebuild runs.
vpeDialogConfig::vpeDialogConfig(const advContext& context) : advDialog(context)
{
    m_references.Clear();
    SetIcon(advIcon("32x32_config.png", wxBITMAP_TYPE_PNG));
    LoadTemplate("./res/res_chrono.xml", "root/panel", "name", "vpe_configuration");
    SetEscapeCloses(false);
    m_editor = dynamic_cast<vpeEditor*>(context.GetParent());
    m_grid = GetTemplateObject<wxPropertyGridManager>("pg");
    if (m_grid)
    {
        // Return starts editing the selected row, and dedicating the key keeps the grid in charge
        // of it even when an editor control has the focus.
        m_grid->GetGrid()->AddActionTrigger(wxPG_ACTION_EDIT, WXK_RETURN);
        m_grid->GetGrid()->DedicateKey(WXK_RETURN);
        m_grid->Bind(wxEVT_PG_PAGE_CHANGED, &vpeDialogConfig::OnPageChanged, this);
        Bind(wxEVT_PG_SELECTED, &vpeDialogConfig::OnPropertySelected, this);
        Bind(wxEVT_PG_CHANGED, &vpeDialogConfig::OnPropertyChanged, this);
    }
    m_toolBar = GetTemplateObject<advToolBar>("tb");
    if (auto* bar = dynamic_cast<advToolBar*>(m_toolBar))
    {
        const auto tool = [bar](int id, const char* label, const char* bitmap, const char* help) {
            bar->AddToolBitmap(id, U(label), advBitmap(bitmap, wxBITMAP_TYPE_PNG), U(help ? help : label));
        };
        tool(wxID_OK, "Valider", "32x32_ok.png", "Valider (F2)");
        bar->AddStretchableSpace();
        tool(wxID_ADD, "Ajouter", "32x32_list_add.png", nullptr);
        tool(wxID_DELETE, "Supprimer", "32x32_list_remove.png", nullptr);
        bar->AddStretchableSpace();
        tool(wxID_UP, "Monter", "32x32_up.png", nullptr);
        tool(wxID_DOWN, "Descendre", "32x32_down.png", nullptr);
        bar->AddStretchableSpace();
        tool(wxID_CANCEL, "Fermer", "vpe32x32_close.png", nullptr);
        // These four act on data rows, so they start disabled; OnPageChanged enables them while
        // the "Données" page is shown.
        for (int id : {wxID_ADD, wxID_DELETE, wxID_UP, wxID_DOWN})
            bar->EnableTool(id, false);
        bar->Realize();
    }
    Bind(wxEVT_MENU, &vpeDialogConfig::OnValidate, this, wxID_OK);
    Bind(wxEVT_MENU, &vpeDialogConfig::OnAdd, this, wxID_ADD);
    Bind(wxEVT_MENU, &vpeDialogConfig::OnDelete, this, wxID_DELETE);
    Bind(wxEVT_MENU, &vpeDialogConfig::OnUp, this, wxID_UP);
    Bind(wxEVT_MENU, &vpeDialogConfig::OnDown, this, wxID_DOWN);
    Bind(wxEVT_MENU, &vpeDialogConfig::OnClose, this, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, &vpeDialogConfig::OnCloseWindow, this);
    SetValidateCancelKeys(WXK_F2);
    Fit();
    CentreOnParent(wxBOTH);
    m_property = nullptr;
}

vpeDialogConfig::~vpeDialogConfig()
{
    // Has to run here, while the grid and its rows still exist: the base class destructors destroy
    // the child windows later.
    DeleteDataNodes();
    // The property dialog is a child window: it goes with this one.
    m_property = nullptr;
}

// ---------------------------------------------------------------- state read from the report

luaAppConsole* vpeDialogConfig::Console() const
{
    // Looked up afresh on each call rather than kept, so the answer follows the editor's current
    // template. A missing editor, template or console gives null.
    advTemplateConsole* layout = m_editor ? m_editor->GetTemplate(false) : nullptr;
    return layout ? layout->GetLuaConsole(false) : nullptr;
}

wxXmlNode* vpeDialogConfig::Global(const char* name) const
{
    luaAppConsole* console = Console();
    return console ? console->GetGlobalXmlNode(name) : nullptr;
}

// ---------------------------------------------------------------- pages

void vpeDialogConfig::DeleteDataNodes()
{
    // ClearPages and the destructor both come through here. Setting the pointer to null after the
    // delete means a second pass over the same rows frees nothing twice.
    for (wxPGProperty* row : DataRows())
    {
        delete FieldOf(row);
        row->SetClientData(nullptr);
    }
}

void vpeDialogConfig::ClearPages()
{
    DeleteDataNodes();
    if (m_grid)
        m_grid->Clear();
}

void vpeDialogConfig::Rebuild()
{
    // Without this a second filling would stack another set of pages under the same labels. A page
    // whose source is missing is left out, so page indexes are not fixed and lookups go by label.
    ClearPages();
    AddPageMargins();
    AddPageHeader();
    AddPageLayers();
    AddPageOrder();
    AddPageData();
    AddPageOptions();
    if (m_grid && m_grid->GetPageCount() > 0)
        m_grid->SelectPage(0);
}

wxPropertyGridPage* vpeDialogConfig::GetPage(const wxString& label) const
{
    if (!m_grid)
        return nullptr;
    const int index = m_grid->GetPageByName(label);
    return index >= 0 ? m_grid->GetPage(static_cast<unsigned>(index)) : nullptr;
}

// Uses m_grid unchecked, as the callers return first when there is none. With proportions the
// labels get 1 part in 4 and the values 3; the data page passes false, its rows being categories
// without a value.
wxPropertyGridPage* vpeDialogConfig::NewPage(const char* label, const char* bitmap, bool proportions)
{
    wxPropertyGridPage* page = m_grid->AddPage(U(label), advBitmap(bitmap, wxBITMAP_TYPE_PNG));
    if (proportions)
    {
        page->SetColumnProportion(0, 1);
        page->SetColumnProportion(1, 3);
    }
    return page;
}

void vpeDialogConfig::AddPageMargins()
{
    if (!m_grid || !m_editor)
        return;
    wxPropertyGridPage* page = NewPage(kPageMargins, "vpe32x32_margins.png", true);
    page->Append(new wxPropertyCategory("Papier"));
    page->Append(EnumRow("Orientation", "paper_orientation",
                         ChoicesOf({{"Portrait", wxPORTRAIT}, {"Paysage", wxLANDSCAPE}}),
                         m_editor->GetPaperOrientation()));
    page->Append(EnumRow("Format", "paper_size",
                         ChoicesOf({{"A1", 118}, {"A2", 64}, {"A3", 12}, {"A4", 3}, {"A5", 14}, {"A6", 68}}),
                         m_editor->GetPaperSize()));
    wxPGProperty* margins = page->Append(new wxPropertyCategory("Marges (en 1/10 de mm)"));
    const vpeContext* context = m_editor->GetContext();
    // 1 stands for the first page and 2 for those after it. The prefix gives "margin_first_left"
    // for the one and "margin_left" for the other, and OnPropertyChanged composes the same names
    // to recognise the row.
    for (int pageNumber : {1, 2})
    {
        wxPGProperty* sub = page->AppendIn(
            margins, new wxPropertyCategory(pageNumber == 1 ? U("Première Page") : U("Page 2 et Suivantes")));
        const wxString prefix = pageNumber == 1 ? "margin_first_" : "margin_";
        page->AppendIn(sub, new wxIntProperty("Gauche", prefix + "left", context->GetMarginLeft(pageNumber)));
        page->AppendIn(sub, new wxIntProperty("Droite", prefix + "right", context->GetMarginRight(pageNumber)));
        page->AppendIn(sub, new wxIntProperty("Haut", prefix + "top", context->GetMarginTop(pageNumber)));
        page->AppendIn(sub, new wxIntProperty("Bas", prefix + "bottom", context->GetMarginBottom(pageNumber)));
    }
}

void vpeDialogConfig::AddPageHeader()
{
    wxXmlNode* report = Global("nodeReport");
    if (!m_grid || !report)
        return;
    wxPropertyGridPage* page = NewPage(kPageHeader, "32x32_header.png", true);
    page->Append(new wxPropertyCategory(U("En-Tête")));
    // The row names are also the section names handed to WriteSectionFlag, so renaming a row would
    // change which flag is written. Rows appended after a category fall under it.
    page->Append(CheckBox("Titre", "header", ReadSectionFlag(report, "header")));
    page->Append(CheckBox("En-Tête", "first_header", ReadSectionFlag(report, "first_header")));
    page->Append(CheckBox("Libellé Colonnes", "label", ReadSectionFlag(report, "label")));
    page->Append(new wxPropertyCategory("Pied de Page"));
    page->Append(CheckBox("Pied de Page", "footer", ReadSectionFlag(report, "footer")));
}

void vpeDialogConfig::AddPageLayers()
{
    if (!m_grid || !m_editor || !m_editor->GetTemplate(false))
        return;
    wxPropertyGridPage* page = NewPage(kPageLayers, "32x32_layer.png", true);
    LayerSlots slots;
    if (advXmlDocument* settings = advAppServices::Settings())
        slots = ReadLayerSlots(*settings);
    // Pass 0 builds the official layers and pass 1 the personal ones. They differ in their file,
    // their half of the slots and the "perso" part of the names.
    for (int kind = 0; kind < 2; ++kind)
    {
        const bool personal = kind == 1;
        wxPGProperty* category =
            page->Append(new wxPropertyCategory(personal ? "Calques Perso." : "Calques Officiels"));
        wxString path;
        advTools::ResolveEditionFile(personal ? kLayerFilePersonal : kLayerFileOfficial, path);
        wxPGChoices references;
        for (const wxString& reference : LayerReferencesOfFile(path))
            references.Add(reference);
        for (int n = 1; n <= 3; ++n)
        {
            const LayerSlot& slot = (personal ? slots.personal : slots.official)[n - 1];
            // The name is given because it would otherwise default to the label, and "Calque n°1"
            // occurs under both kinds. Children of a category keep their plain name, so
            // ApplyLayers finds them without a path.
            wxPGProperty* sub =
                page->AppendIn(category, new wxPropertyCategory(Slot("Calque n°%d", n),
                                                                Slot(personal ? "layer_perso_%d" : "layer_%d", n)));
            auto* id = new advSingleChoiceProperty(
                U("Référence"), Slot(personal ? "layer_perso_id_%d" : "layer_id_%d", n), references, slot.reference);
            id->SetHelpString(U("Liste des Références possibles ..."));
            page->AppendIn(sub, id);
            page->AppendIn(sub, EnumRow("Page", Slot(personal ? "layer_perso_page_%d" : "layer_page_%d", n),
                                        ScopeChoices(), slot.scope));
        }
    }
}

void vpeDialogConfig::AddPageOrder()
{
    luaAppConsole* console = Console();
    sqlTable* body = console ? console->GetGlobalSqlTable("body") : nullptr;
    wxXmlNode* report = Global("nodeReport");
    if (!m_grid || !body || !report)
        return;
    // The parsed key is kept whole, since FormatSortKey needs it beside the edited rows on the way
    // back. Fresh rows count as unedited, so the slot 1 mark is dropped here.
    m_sortRead = ParseSortKey(ReadSortKey(report));
    m_sortSlot1Edited = false;
    wxPropertyGridPage* page = NewPage(kPageOrder, "32x32_order.png", true);
    wxPGChoices columns;
    for (int c = 0; c < body->GetNbColumns(); ++c)
        columns.Add(body->GetColumnName(c));
    for (int n = 1; n <= 5; ++n)
    {
        const SortSlot& slot = m_sortRead.slots[n - 1];
        wxPGProperty* category = page->Append(new wxPropertyCategory(Slot("Clé n°%d", n), Slot("order_%d", n)));
        auto* key = new advSingleChoiceProperty("Colonne", Slot("order_key_%d", n), columns, slot.column);
        key->SetHelpString("Liste des Colonnes possibles pour le Tri ...");
        page->AppendIn(category, key);
        page->AppendIn(category, EnumRow("Direction", Slot("order_direction_%d", n),
                                         ChoicesOf({{"Ascendant", 0}, {"Descendant", 1}}), slot.descending ? 1 : 0));
    }
}

void vpeDialogConfig::AddPageData()
{
    luaAppConsole* console = Console();
    sqlTable* body = console ? console->GetGlobalSqlTable("body") : nullptr;
    wxXmlNode* nodeBody = Global("nodeBody");
    if (!m_grid || !body || !nodeBody)
        return;
    m_references.Clear();
    // A column Nom becomes the expression $(Nom), the form offered as a value when a field is
    // edited in the property dialog.
    for (int c = 0; c < body->GetNbColumns(); ++c)
        m_references.Add("$(" + body->GetColumnName(c) + ")");
    wxPropertyGridPage* page = NewPage(kPageData, "32x32_text.png", false);
    // Counts names, not rows. It restarts with a fresh page and then only rises: after body_1 to
    // body_3, deleting the second row and adding one yields body_4, not a second body_3.
    m_nextData = 1;
    for (wxXmlNode* field : ListedFields(nodeBody))
    {
        // Rows work on copies, so edits stay out of the report until ApplyData. A copied wxXmlNode
        // takes the attributes and children but not the place in the tree; the row's client data
        // is what keeps track of it.
        auto* copy = new wxXmlNode(*field);
        auto* row = new wxPropertyCategory(DataLabel(m_nextData, copy), Slot("body_%d", m_nextData));
        row->SetClientData(copy);
        page->Append(row);
        ++m_nextData;
    }
}

void vpeDialogConfig::AddPageOptions()
{
    if (!m_grid || !Console())
        return;
    wxPropertyGridPage* page = NewPage(kPageOptions, "32x32_options.png", true);
    page->Append(new wxPropertyCategory("Options"));
    page->Append(CheckBox("Signature du DT", "signature_dt", false));
    page->Append(CheckBox("Couleur Alternée", "color_alternate", false));
}

std::vector<wxPGProperty*> vpeDialogConfig::DataRows() const
{
    std::vector<wxPGProperty*> rows;
    wxPropertyGridPage* page = GetPage(U(kPageData));
    wxPGProperty* root = page ? page->GetRoot() : nullptr;
    // wxPropertyGrid puts a category appended to a page at the root, so looking at the direct
    // children is enough. Their order is the order of the fields.
    for (unsigned i = 0; root && i < root->GetChildCount(); ++i)
        if (root->Item(i)->GetName().StartsWith("body_"))
            rows.push_back(root->Item(i));
    return rows;
}

void vpeDialogConfig::RelabelData()
{
    // Numbers follow the position, names do not: once the second of three rows is deleted, body_3
    // is relabelled "Donnée n°2".
    int number = 1;
    for (wxPGProperty* row : DataRows())
        row->SetLabel(DataLabel(number++, FieldOf(row)));
    if (m_grid)
        m_grid->GetGrid()->Refresh();
}

void vpeDialogConfig::HidePropertyDialog()
{
    if (m_property)
        m_property->Hide();
}

// ---------------------------------------------------------------- events

void vpeDialogConfig::OnPageChanged(wxPropertyGridEvent& event)
{
    const int selected = m_grid ? m_grid->GetSelectedPage() : -1;
    const wxString label = selected >= 0 ? m_grid->GetPageName(selected) : wxString();
    SetTitle(U("Propriétés Edition : ") + label);
    const bool data = label == U(kPageData);
    if (m_toolBar)
        for (int id : {wxID_ADD, wxID_DELETE, wxID_UP, wxID_DOWN})
            m_toolBar->EnableTool(id, data);
    if (!data)
        HidePropertyDialog();
    event.Skip();
}

void vpeDialogConfig::OnPropertySelected(wxPropertyGridEvent& event)
{
    wxPGProperty* row = event.GetProperty();
    // m_busy is set while OnDelete and Move rearrange the rows; a selection event arriving then
    // must not open the dialog on a field being removed or swapped.
    if (m_busy || !row)
        return;
    if (!row->GetName().StartsWith("body_"))
    {
        HidePropertyDialog();
        return;
    }
    if (!m_property)
    {
        // Made on first need and then reused. Its left edge is put at the middle of this window:
        // with x 100 and width 600, (200 + 600 - 1) / 2 = 399.
        const wxRect screen = GetScreenRect();
        advContext record;
        record.SetParent(this)
            .SetLabel(U("Propriété Objet"))
            .SetStyle(wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER)
            .SetSizeWH(400, 500)
            .SetPosition(wxPoint((2 * screen.x + screen.width - 1) / 2, screen.y + 24));
        m_property = new vpeDialogProperty(record);
    }
    // Edits made there already sit in the previous row's copy; what is left is to note them and
    // refresh the labels, which show the content. This must precede Clear, which resets the
    // modified mark.
    if (m_property->IsModified())
    {
        m_dataChanged = true;
        RelabelData();
    }
    m_property->Clear();
    m_property->FillNode(FieldOf(row), m_references);
    m_property->SetTitle(U("Propriété Objet : ") + row->GetLabel());
    m_property->Show();
}

void vpeDialogConfig::OnPropertyChanged(wxPropertyGridEvent& event)
{
    wxPGProperty* row = event.GetProperty();
    if (!row)
        return;
    const wxString name = row->GetName();
    const wxVariant value = row->GetValue();
    static const char* const kSides[] = {"left", "right", "top", "bottom"};
    vpeContext* context = m_editor ? m_editor->GetContext() : nullptr;
    // Tries the eight margin names. The index follows kSides, 0 for left up to 3 for bottom, and
    // the whole name must match, so "margin_left" does not catch "margin_first_left".
    for (int mode : {1, 2})
        for (int side = 0; side < 4; ++side)
            if (name == wxString(mode == 1 ? "margin_first_" : "margin_") + kSides[side])
            {
                if (!context)
                    return;
                const int margin = static_cast<int>(value.GetLong());
                if (side == 0)
                    context->SetMarginLeft(margin, mode);
                else if (side == 1)
                    context->SetMarginRight(margin, mode);
                else if (side == 2)
                    context->SetMarginTop(margin, mode);
                else
                    context->SetMarginBottom(margin, mode);
                return;
            }
    if (name == "paper_orientation" || name == "paper_size")
    {
        if (m_editor && name == "paper_orientation")
            m_editor->SetPaperOrientation(static_cast<int>(value.GetLong()));
        else if (m_editor)
            m_editor->SetPaperSize(static_cast<int>(value.GetLong()));
        return;
    }
    if (name == "header" || name == "first_header" || name == "label" || name == "footer")
    {
        if (wxXmlNode* report = Global("nodeReport"))
            WriteSectionFlag(report, name, value.GetBool());
        return;
    }
    if (name.StartsWith("order_"))
    {
        // The report's key is not touched yet. Editing order_key_3 raises this flag alone, while
        // order_direction_1 raises both.
        m_orderChanged = true;
        if (name == "order_key_1" || name == "order_direction_1")
            m_sortSlot1Edited = true;
        return;
    }
    if (name.StartsWith("layer_"))
    {
        m_layersChanged = true;
        return;
    }
    advTools::Assert(false);
}

void vpeDialogConfig::OnAdd(wxCommandEvent&)
{
    wxPropertyGridPage* page = GetPage(U(kPageData));
    if (!page)
        return;
    const int number = static_cast<int>(DataRows().size()) + 1;
    auto* row = new wxPropertyCategory(wxString::Format(U("Donnée n°%d"), number), Slot("body_%d", m_nextData));
    // A bare "text" element, held by the row like the copies made in AddPageData; it reaches the
    // report through ApplyData.
    row->SetClientData(new wxXmlNode(wxXML_ELEMENT_NODE, "text"));
    page->Append(row);
    ++m_nextData;
    m_grid->GetGrid()->Refresh();
    m_dataChanged = true;
}

void vpeDialogConfig::OnDelete(wxCommandEvent&)
{
    wxPropertyGridPage* page = GetPage(U(kPageData));
    wxPGProperty* row = m_grid ? m_grid->GetSelection() : nullptr;
    if (!page || !row || !row->GetName().StartsWith("body_"))
        return;
    // The order matters: the copy is deleted while the row can still be asked for it, then
    // DeleteProperty destroys the row, and relabelling comes last so that it numbers the rows that
    // remain.
    m_busy = true;
    HidePropertyDialog();
    delete FieldOf(row);
    row->SetClientData(nullptr);
    page->DeleteProperty(row);
    RelabelData();
    m_busy = false;
    m_dataChanged = true;
}

// The rows stay where they are and exchange their field pointers, so no property is inserted or
// deleted and the row names keep their order.
void vpeDialogConfig::Move(int step)
{
    wxPropertyGridPage* page = GetPage(U(kPageData));
    wxPGProperty* row = m_grid ? m_grid->GetSelection() : nullptr;
    if (!page || !row || !row->GetName().StartsWith("body_"))
        return;
    m_busy = true;
    HidePropertyDialog();
    const std::vector<wxPGProperty*> rows = DataRows();
    const auto at = std::find(rows.begin(), rows.end(), row);
    // With three rows and the second selected, a step of -1 gives position 1 and other 0, and the
    // two labels are rebuilt with the numbers 2 and 1. At either end other falls outside the list
    // and nothing moves. A row not found gives -1, tested on its own because -1 + 1 would pass as
    // 0.
    const long position = at == rows.end() ? -1 : at - rows.begin();
    const long other = position + step;
    if (position >= 0 && other >= 0 && other < static_cast<long>(rows.size()))
    {
        wxPGProperty* neighbour = rows[static_cast<size_t>(other)];
        void* field = row->GetClientData();
        row->SetClientData(neighbour->GetClientData());
        neighbour->SetClientData(field);
        row->SetLabel(DataLabel(static_cast<int>(position) + 1, FieldOf(row)));
        neighbour->SetLabel(DataLabel(static_cast<int>(other) + 1, FieldOf(neighbour)));
        // The selection follows the field, so using the tool again moves the same data one step
        // further.
        m_grid->SelectProperty(neighbour);
        m_dataChanged = true;
    }
    m_grid->GetGrid()->Refresh();
    m_busy = false;
}

void vpeDialogConfig::OnUp(wxCommandEvent&)
{
    Move(-1);
}

void vpeDialogConfig::OnDown(wxCommandEvent&)
{
    Move(1);
}

void vpeDialogConfig::OnClose(wxCommandEvent&)
{
    // Hiding neither applies nor drops deferred edits: the rows, the copies and the changed flags
    // are kept as they are.
    Hide();
}

void vpeDialogConfig::OnCloseWindow(wxCloseEvent& event)
{
    // A close that cannot be refused goes on to the default handling through Skip; otherwise the
    // window is only hidden and can be shown again.
    if (!event.CanVeto())
    {
        event.Skip();
        return;
    }
    event.Veto();
    Hide();
}

void vpeDialogConfig::OnValidate(wxCommandEvent&)
{
    wxBusyCursor busy;
    Hide();
    if (m_property)
    {
        m_property->Hide();
        // Catches a last edit in the property dialog that no later selection has reported; without
        // it ApplyData could be skipped for that field.
        if (m_property->IsModified())
            m_dataChanged = true;
    }
    // Edits have to reach the settings and the report before ReloadReport below. A flag that was
    // not raised leaves its part unwritten.
    if (m_layersChanged)
        ApplyLayers();
    m_layersChanged = false;
    if (m_orderChanged)
        ApplyOrder();
    m_orderChanged = false;
    if (m_dataChanged)
        ApplyData();
    m_dataChanged = false;
    if (!m_editor)
        return;
    // Without a report to compile again the pages shown stay.
    if (Global("nodeReport"))
    {
        m_editor->RemoveAllPages();
        m_editor->ReloadReport();
    }
    m_editor->Refresh(true);
}

// ---------------------------------------------------------------- writing back

void vpeDialogConfig::ApplyLayers()
{
    advXmlDocument* settings = advAppServices::Settings();
    wxPropertyGridPage* page = GetPage(U(kPageLayers));
    if (!Console() || !settings || !page)
        return;
    LayerSlots slots;
    wxString refused;
    for (int kind = 0; kind < 2; ++kind)
        for (int n = 1; n <= 3; ++n)
        {
            const bool personal = kind == 1;
            LayerSlot& slot = (personal ? slots.personal : slots.official)[n - 1];
            wxPGProperty* id = page->GetPropertyByName(Slot(personal ? "layer_perso_id_%d" : "layer_id_%d", n));
            wxPGProperty* scope = page->GetPropertyByName(Slot(personal ? "layer_perso_page_%d" : "layer_page_%d", n));
            // A missing row counts as an empty reference with scope 0. An empty reference just
            // means an unused slot, so it is not checked for its characters.
            slot.reference = id ? id->GetValueAsString().Strip(wxString::both) : wxString();
            slot.scope = scope ? static_cast<int>(scope->GetValue().GetLong()) : 0;
            if (!slot.reference.empty() && !IsLayerReference(slot.reference))
                refused += (refused.empty() ? "" : ", ") + slot.reference;
        }
    // A refused reference is not written; the entry it came from stays as it was.
    if (!refused.empty())
        advPrompt::Box(U("Référence de Calque refusée (lettres, chiffres, '_', '-' et espace seulement) : ") + refused,
                       "Calques", wxOK | wxICON_ERROR);
    WriteLayerSlots(*settings, slots);
    if (!settings->SaveAsAppSettings())
        advPrompt::Box(U("Enregistrement des Calques impossible dans ") + advXmlDocument::GetAppSettingsPath(),
                       "Calques", wxOK | wxICON_ERROR);
}

void vpeDialogConfig::ApplyOrder()
{
    luaAppConsole* console = Console();
    wxXmlNode* report = Global("nodeReport");
    wxPropertyGridPage* page = GetPage(U(kPageOrder));
    if (!console || !console->GetGlobalSqlTable("body") || !report || !page)
        return;
    SortSlot slots[5];
    for (int n = 1; n <= 5; ++n)
    {
        wxPGProperty* key = page->GetPropertyByName(Slot("order_key_%d", n));
        wxPGProperty* direction = page->GetPropertyByName(Slot("order_direction_%d", n));
        slots[n - 1].column = key ? key->GetValueAsString().Strip(wxString::both) : wxString();
        slots[n - 1].descending = direction && direction->GetValue().GetLong() == 1;
    }
    // The key as read, the rows as they are now and the slot 1 mark go in together, so a
    // parenthesised key can be kept when slot 1 was left alone.
    WriteSortKey(report, FormatSortKey(m_sortRead, slots, m_sortSlot1Edited));
}

void vpeDialogConfig::ApplyData()
{
    luaAppConsole* console = Console();
    wxXmlNode* body = Global("nodeBody");
    if (!console || !console->GetGlobalSqlTable("body") || !body || !GetPage(U(kPageData)))
        return;
    // The pointers are const and remain owned by the rows, which free them in DeleteDataNodes. The
    // order of the rows, top to bottom, is passed on as the order of the fields.
    std::vector<const wxXmlNode*> fields;
    for (wxPGProperty* row : DataRows())
        if (const wxXmlNode* field = FieldOf(row))
            fields.push_back(field);
    ApplyFields(body, fields);
}

// ---------------------------------------------------------------- installation

void vpeDialogConfig::Install()
{
    // Two hooks with separate tasks: this one only creates the dialog, the next one fills it. The
    // cast in the second makes it ignore a dialog of another class.
    vpeEditor::ConfigDialogHook::Set(
        [](vpeEditor* parent, const wxString& title, long style, const wxSize& size) -> wxDialog* {
            advContext record;
            record.SetParent(parent).SetLabel(title).SetStyle(style).SetSize(size);
            return new vpeDialogConfig(record);
        });
    vpeFrame::ConfigFillHook::Set([](wxDialog* dialog, vpeEditor*) {
        if (auto* config = dynamic_cast<vpeDialogConfig*>(dialog))
            config->Rebuild();
    });
}
