// The grid's saved layout (visible columns with their widths, cell font) in
// the application's INI file under the model's key, its context menu, and
// the clipboard copy of its rows as tab-separated text.
#include <wx/clipbrd.h>
#include <wx/fontdlg.h>
#include <wx/tokenzr.h>
#include <wx/utils.h>

#include "advBitmap.h"
#include "advConfig.h"
#include "advGrid.h"
#include "advGridTableBase.h"
#include "advMenu.h"
#include "advTools.h"
#include "sqlData.h"
#include "sqlRow.h"

namespace
{
// Entry listing the visible columns in display order as name:width pairs, for example
// "id:60,name:180".
const wxString kColumns = "grid_columns";
// Entry with five comma-separated fields, in this order: face name, pixel width, pixel height,
// numeric weight and default row height. SaveFont and LoadFont must agree on it.
const wxString kFont = "grid_font";

// The configuration group of a key; the key is the group itself.
wxString GroupOf(const wxString& key) { return key.StartsWith("/") ? key : "/" + key; }

// Empty fields are kept, so the callers can check the number of parts: "a,,b" gives three parts,
// the middle one empty.
wxArrayString SplitTrimmed(const wxString& text, const wxString& separator)
{
    wxArrayString parts;
    wxStringTokenizer tokens(text, separator, wxTOKEN_RET_EMPTY_ALL);
    while (tokens.HasMoreTokens())
    {
        wxString part = tokens.GetNextToken();
        parts.push_back(part.Trim(true).Trim(false));
    }
    return parts;
}

// A decimal field; 0 when it is not a number.
int ReadField(const wxString& text)
{
    // ToLong accepts the text only as a whole, so "12px" reads as 0, not 12.
    long value = 0;
    return text.ToLong(&value) ? static_cast<int>(value) : 0;
}

// A cell's canonical text with the separators of the clipboard format made
// blanks, so that every field stays in its column.
// Appends a cell's stored text; tabs and line breaks become blanks so that
// each field stays in its column.
void AppendClipboardField(wxString& text, const sqlData* data)
{
    // A missing or null cell adds nothing; the caller still writes its tab, so the later fields
    // stay in their columns.
    if (!data || data->IsNull())
        return;
    wxString field = data->UnLoad();
    // The search spares the character loop for the common text without separators. The field is a
    // local copy, so the cell keeps its own text.
    if (field.find_first_of(wxS("\t\n\r")) != wxString::npos)
        for (auto it = field.begin(); it != field.end(); ++it)
            if (*it == '\t' || *it == '\n' || *it == '\r')
                *it = ' ';
    text += field;
}
} // namespace

// ---------------------------------------------------------------- model: saved layout

bool advGridTableBase::SaveColumnsLayout()
{
    advGrid* grid = GetGrid();
    advConfig* config = advConfig::Get();
    if (!grid || !m_view || m_key.empty() || !config)
        return false;
    wxString text;
    // The grid and the view may differ in column count; the smaller one keeps both the name lookup
    // and GetColSize within range.
    const int count = std::min(grid->GetNumberCols(), m_view->GetVisibleColumnsCount());
    for (int c = 0; c < count; ++c)
    {
        if (!text.empty())
            text += ",";
        text += wxString::Format("%s:%d", m_view->GetVisibleColumnName(c), grid->GetColSize(c));
    }
    return config->WriteString(GroupOf(m_key), kColumns, text);
}

// Rebuilds the visible columns from the text that SaveColumnsLayout wrote. Nothing is changed
// until a stored text has been found, so a false result leaves the current columns in place.
bool advGridTableBase::LoadColumnsLayout()
{
    advConfig* config = advConfig::Get();
    if (!m_source || !m_view || m_key.empty() || !config)
        return false;
    const wxString text = config->ReadString(GroupOf(m_key), kColumns, wxString());
    if (text.empty())
        return false;
    // The lists must be emptied before the loop, which adds the stored columns one by one in their
    // saved order.
    ForBothTables([](sqlTable& t, const wxString&) { t.ClearVisibleColumns(); }, wxString());
    for (const wxString& item : SplitTrimmed(text, ","))
    {
        const wxArrayString parts = SplitTrimmed(item, ":");
        // An item without exactly one colon, or naming a column the view does not have, is skipped
        // and the remaining items still load.
        if (parts.size() != 2 || m_view->GetIndexColumn(parts[0]) < 0)
            continue;
        // Widths are stored as the grid reports them but handed to the tables negated: "name:180"
        // sets -180.
        const int width = -ReadField(parts[1]);
        ForBothTables([](sqlTable& t, const wxString& name) { t.AddVisibleColumn(name); }, parts[0]);
        m_source->SetColumnWidthActiveByName(parts[0], width);
        // Without a separate view both pointers are the same table, which already has its width.
        if (m_view != m_source)
            m_view->SetColumnWidthActiveByName(parts[0], width);
    }
    return true;
}

// Stores what the grid currently uses, so a new font and row height must be set on the grid before
// this is called.
bool advGridTableBase::SaveFont()
{
    advGrid* grid = GetGrid();
    advConfig* config = advConfig::Get();
    if (!grid || m_key.empty() || !config)
        return false;
    const wxFont font = grid->GetDefaultCellFont();
    const wxSize pixels = font.GetPixelSize();
    const wxString text = wxString::Format("%s,%d,%d,%d,%d", font.GetFaceName(), pixels.GetWidth(),
                                           pixels.GetHeight(), font.GetNumericWeight(), grid->GetDefaultRowSize());
    return config->WriteString(GroupOf(m_key), kFont, text);
}

// Applies a stored font to cells, rows and labels. For example "Sans,0,16,400,22" gives a face of
// 16 pixels, weight 400 and rows of 22 pixels.
bool advGridTableBase::LoadFont()
{
    advGrid* grid = GetGrid();
    advConfig* config = advConfig::Get();
    if (!grid || m_key.empty() || !config)
        return false;
    const wxArrayString fields = SplitTrimmed(config->ReadString(GroupOf(m_key), kFont, wxString()), ",");
    // A missing entry reads as an empty text and ends here too, before the grid is touched.
    if (fields.size() != 5)
        return false;
    wxFont font = grid->GetDefaultCellFont();
    font.SetFaceName(fields[0]);
    font.SetPixelSize(wxSize(ReadField(fields[1]), ReadField(fields[2])));
    const int weight = ReadField(fields[3]);
    // An unreadable weight reads as 0, which is below the lowest valid weight, so the font keeps
    // the weight it had.
    if (weight >= wxFONTWEIGHT_THIN && weight <= wxFONTWEIGHT_MAX)
        font.SetNumericWeight(weight);
    grid->SetDefaultCellFont(font);
    // With false, rows that were given a height of their own keep it; ChooseFont passes true and
    // resizes them.
    grid->SetDefaultRowSize(ReadField(fields[4]), false);
    const wxFont bold = font.Bold();
    grid->SetLabelFont(bold);
    grid->SetColLabelHeight(bold.GetPixelSize().GetHeight() * 4 / 3);
    ApplyColumnWidths();
    return true;
}

// Removes both entries and then the group, if nothing else is left in it. The result is true even
// when no layout was stored.
bool advGridTableBase::DeleteLayout()
{
    advConfig* config = advConfig::Get();
    if (!GetGrid() || m_key.empty() || !config)
        return false;
    const wxString group = GroupOf(m_key);
    config->SetPath(group);
    // The false keeps DeleteEntry from dropping an emptied group by itself; that is decided below,
    // after subgroups have been counted as well.
    config->DeleteEntry(kColumns, false);
    config->DeleteEntry(kFont, false);
    config->SetPath("/");
    if (config->HasGroup(group))
    {
        config->SetPath(group);
        const bool empty = config->GetNumberOfEntries() == 0 && config->GetNumberOfGroups() == 0;
        // The path goes back to the root first, so that the current path does not point into the
        // group being deleted.
        config->SetPath("/");
        if (empty)
            config->DeleteGroup(group);
    }
    return true;
}

// ---------------------------------------------------------------- grid: layout

void advGrid::RestoreDefaultLayout()
{
    advGridTableBase* model = GetTableBase();
    if (!model)
        return;
    // The stored entries go first, then the model's column list is reset. The grid is synchronized
    // with that list before widths and attributes are applied, since those belong to the new set
    // of columns.
    model->DeleteLayout();
    model->SetVisibleColumns(wxString());
    SynchronizeColumns(false);
    model->ApplyColumnWidths();
    model->ApplyColumnAttributes();
    SynchronizeRowsView(false);
}

// Lets the user pick the cell font and derives the other sizes from it. Cancelling changes
// nothing; without a model the font is still applied but not saved.
void advGrid::ChooseFont()
{
    advGridTableBase* model = GetTableBase();
    wxFontData data;
    data.SetInitialFont(GetDefaultCellFont());
    wxFontDialog dialog(this, data);
    if (dialog.ShowModal() != wxID_OK)
        return;
    const wxFont font = dialog.GetFontData().GetChosenFont();
    SetDefaultCellFont(font);
    // Rows get a third more than the font's pixel height, in integer arithmetic: 18 pixels give
    // rows of 24. The label height follows the same rule with the bold font.
    SetDefaultRowSize(font.GetPixelSize().GetHeight() * 4 / 3, true);
    const wxFont bold = font.Bold();
    SetLabelFont(bold);
    SetColLabelHeight(bold.GetPixelSize().GetHeight() * 4 / 3);
    if (model)
    {
        model->ResetColumnWidths();
        model->ApplyColumnWidths();
    }
    ForceRefreshAll();
    if (model)
        model->SaveFont();
}

// ---------------------------------------------------------------- grid: menu

int advGrid::MenuId(int index)
{
    // The six identifiers are reserved once and shared by all grids. The reserved value is taken
    // as the last of them: if it is 105, index 0 is 100 and index 5 is 105. Indexes outside 0 to 5
    // are clamped.
    static const int last = advTools::ReserveIds(6);
    return last - 5 + std::clamp(index, 0, 5);
}

// Handlers of GRID_CONTEXT_MENU come first; when one processes the event, the built-in menu is not
// shown.
void advGrid::PopupContextMenu()
{
    wxGridEvent event(GetId(), GRID_CONTEXT_MENU, this, -1, -1);
    if (GetEventHandler()->ProcessEvent(event))
        return;
    advMenu menu;
    AppendContextMenu(&menu);
    PopupMenu(&menu);
}

// Maps the identifiers from MenuId to actions; the numbers must match those in AppendContextMenu.
// Only saving checks the model here, because the other actions test for a missing model or table
// themselves.
void advGrid::OnContextMenuItem(wxCommandEvent& event)
{
    const int chosen = event.GetId();
    advGridTableBase* model = GetTableBase();
    if (chosen == MenuId(0))
        ArrangeColumns();
    else if (chosen == MenuId(1))
        CopyToClipboard(false);
    else if (chosen == MenuId(2))
        CopyToClipboard(true);
    else if (chosen == MenuId(3))
        ChooseFont();
    else if (chosen == MenuId(4))
        RestoreDefaultLayout();
    else if (chosen == MenuId(5) && model)
    {
        wxBusyCursor busy;
        model->SaveColumnsLayout();
    }
}

void advGrid::AppendContextMenu(wxMenu* menu)
{
    struct Item
    {
        int id;
        const char* label;
        const char* bitmap;
    };
    // The display order is independent of the index order, so entries can be moved here without
    // touching OnContextMenuItem.
    const Item items[] = {
        {MenuId(0), "Réorganisation Colonnes", "16x16_columns.png"},
        {MenuId(3), "Configuration Police de Caractères", "16x16_font.png"},
        {MenuId(5), "Enregistrement du Contexte", "16x16_save.png"},
        {MenuId(4), "Contexte d'origine", "16x16_restart.png"},
        {wxID_SEPARATOR, "", ""},
        {MenuId(1), "Copie totale vers le Presse Papier", "16x16_file-clipboard.png"},
        {MenuId(2), "Copie sélection vers le Presse Papier", "16x16_file-clipboard.png"},
    };
    for (const Item& item : items)
    {
        if (item.id == wxID_SEPARATOR)
        {
            menu->AppendSeparator();
            continue;
        }
        // The labels hold accented letters as UTF-8 bytes; an implicit conversion would depend on
        // the current locale.
        const wxString label = wxString::FromUTF8(item.label);
        advMenu::AppendTo(menu, item.id, label, label, wxITEM_NORMAL, nullptr,
                          advBitmap(item.bitmap, wxBITMAP_TYPE_PNG));
    }
}

// ---------------------------------------------------------------- grid: clipboard

wxString advGrid::GetClipboardText(bool selection)
{
    // Builds a header line and one line per row. A selection takes the visible columns in display
    // order and the selected rows; otherwise all columns, hidden ones included, and all rows are
    // taken.
    const sqlTable* view = GetTable();
    if (!view)
        return wxString();
    std::vector<int> columns;
    if (selection)
        for (int c = 0; c < view->GetVisibleColumnsCount(); ++c)
            columns.push_back(view->GetVisibleColumnsIndex(c));
    else
        for (int c = 0; c < view->GetNbColumns(); ++c)
            columns.push_back(c);
    std::vector<int> rows;
    if (selection)
    {
        // Selected indexes beyond the table's last row are dropped, because they have no cell
        // data.
        for (int r : GetSelectedRowArray())
            if (r < view->GetNbRows())
                rows.push_back(r);
    }
    else
        for (int r = 0; r < view->GetNbRows(); ++r)
            rows.push_back(r);
    wxString text;
    // Grown once rather than step by step through a text of megabytes.
    text.reserve((rows.size() + 1) * (columns.size() * 12 + 1));
    // Each name is followed by a tab, the last one too, and the data lines do the same, so header
    // and rows have equal numbers of fields.
    for (int c : columns)
        text << view->GetColumnName(c) << '\t';
    text << '\n';
    for (int r : rows)
    {
        for (int c : columns)
        {
            AppendClipboardField(text, view->GetCellData(c, r));
            text += '\t';
        }
        text += '\n';
    }
    return text;
}

bool advGrid::CopyToClipboard(bool selection)
{
    if (!GetTable())
        return false;
    // The locker opens the clipboard and closes it again on every way out; it tests false when
    // opening failed.
    wxClipboardLocker lock;
    if (!lock)
        return false;
    // The clipboard takes ownership of the data object, so it must not be deleted here.
    return wxTheClipboard->SetData(new wxTextDataObject(GetClipboardText(selection)));
}

// ---------------------------------------------------------------- grid: column arrangement

bool advGrid::ArrangeColumns()
{
    advGridTableBase* model = GetTableBase();
    sqlTable* source = model ? model->GetSourceTable() : nullptr;
    const ArrangeDialogFunction arrangeDialog = ColumnDialogsHook::Get().arrange;
    if (!source || !arrangeDialog)
        return false;
    // The widths are stored before the dialog opens, and they stay stored if it is cancelled.
    model->StoreColumnWidths();
    if (arrangeDialog(*this) != wxID_OK)
        return false;
    // The dialog wrote the source's list; a filtered view follows it.
    wxString list;
    for (int k = 0; k < source->GetVisibleColumnsCount(); ++k)
    {
        if (!list.empty())
            list += ",";
        list += source->GetVisibleColumnName(k);
    }
    model->ArrangeVisibleColumns(list);
    // Handlers run after the model has taken the new arrangement but before the grid is
    // synchronized with it.
    wxCommandEvent arranged(GRID_COLUMNS_ARRANGED, GetId());
    arranged.SetEventObject(this);
    GetEventHandler()->ProcessEvent(arranged);
    Synchronize();
    // Saving comes last because SaveColumnsLayout reads the widths from the grid, which must
    // already show the new columns.
    model->SaveColumnsLayout();
    return true;
}
