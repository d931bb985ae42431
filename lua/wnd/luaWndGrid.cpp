// The grid functions of the window library: scripts create data grids,
// administration grids and message grids, bind tables to them, resynchronise
// them, select rows, give columns a cell editor, size and refresh them, and
// write to message grids.
//
// A column is an index checked against the grid's columns, or a visible
// column's name. Rows must be integers inside the grid. A grid whose
// drawing-context handler (a script bound to GRID_CELL_CONTEXT) is running
// refuses to change its model or rows: that handler runs inside a paint.
#include <algorithm>

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/generic/gridctrl.h>
#include <wx/propgrid/manager.h>
#include <wx/renderer.h>

#include "advComboTable.h"
#include "advContext.h"
#include "advGrid.h"
#include "advGridAdministration.h"
#include "advGridCellEditors.h"
#include "advGridMessage.h"
#include "advGridTableBase.h"
#include "advPanelMessage.h"
#include "luaApp.h"
#include "luaArgs.h"
#include "luaText.h"
#include "luaWndDetail.h"

using namespace luaWndDetail;

namespace
{
namespace gridLib
{
// ------------------------------------------------------------ boolean columns
// A check box editor that writes its own texts for true and false: the
// toolkit's boolean editor writes texts shared by every boolean editor of
// the program, which one script must not change for all the others.
class BoolTextEditor : public wxGridCellBoolEditor
{
public:
    // The two texts should differ: a cell is read as true by comparing it with the first, and the
    // second is written out for false.
    BoolTextEditor(const wxString& valueTrue, const wxString& valueFalse) : m_true(valueTrue), m_false(valueFalse) {}

    // The grid asks here before opening an editor. DoChange answers with the new text, so a click
    // or the space bar flips the cell in place without showing the check box, and the grid then
    // calls DoActivate to store the value.
    wxGridActivationResult TryActivate(int row, int col, wxGrid* grid, const wxGridActivationSource& source) override
    {
        // Keys other than space leave the cell as it is, so typing over a focused cell does not
        // flip it.
        if (source.GetOrigin() == wxGridActivationSource::Key && source.GetKeyEvent().GetKeyCode() != WXK_SPACE)
            return wxGridActivationResult::DoNothing();
        // A cell holding neither text counts as false. With "1" and "" as texts, a cell holding
        // "0" gives m_start false and m_next true, so the first activation writes "1".
        m_start = IsTrue(grid->GetCellValue(row, col));
        m_next = !m_start;
        return wxGridActivationResult::DoChange(Text(m_next));
    }
    // Writes the value that TryActivate left in m_next, so it relies on that call having come just
    // before for the same cell.
    void DoActivate(int row, int col, wxGrid* grid) override { grid->GetTable()->SetValue(row, col, Text(m_next)); }
    void BeginEdit(int row, int col, wxGrid* grid) override
    {
        // The cell is read with this column's own text, without calling the base class, which
        // would compare it with the shared texts.
        m_start = IsTrue(grid->GetCellValue(row, col));
        CBox()->SetValue(m_start);
        CBox()->SetFocus();
    }
    // Nothing is stored here. The new value waits in m_next until the grid calls ApplyEdit, which
    // leaves a handler of the changing event room to refuse it.
    bool EndEdit(int, int, const wxGrid*, const wxString&, wxString* newval) override
    {
        m_next = CBox()->GetValue();
        // The comparison is between states, not texts: a cell holding "0" whose box stays
        // unchecked keeps "0" and is not rewritten with the false text.
        if (m_next == m_start)
            return false;
        // The pointer may be null when the caller does not want the text.
        if (newval)
            *newval = Text(m_next);
        return true;
    }
    // Runs after EndEdit has answered true, and depends on the m_next set there.
    void ApplyEdit(int row, int col, wxGrid* grid) override { grid->GetTable()->SetValue(row, col, Text(m_next)); }
    // Puts back the state read by BeginEdit, which is what cancelling an edit comes down to.
    void Reset() override { CBox()->SetValue(m_start); }
    // The click that opens the editor counts as a click on the box, so the user need not click
    // twice.
    void StartingClick() override { CBox()->SetValue(!CBox()->GetValue()); }
    wxString GetValue() const override { return Text(CBox()->GetValue()); }
    // The texts are copied but not the editing state; a clone starts with both flags false and
    // reads its own cell.
    wxGridCellEditor* Clone() const override { return new BoolTextEditor(m_true, m_false); }

    // An exact, case-sensitive match: with "Yes" as the true text, "yes" is false.
    // BoolTextRenderer applies the same test, and the two must stay alike or the drawn mark and
    // the edited value would disagree.
    bool IsTrue(const wxString& text) const { return text == m_true; }
    const wxString& Text(bool value) const { return value ? m_true : m_false; }

private:
    wxString m_true;
    wxString m_false;
    // The state the cell had when the activation or edit began; EndEdit compares with it and Reset
    // returns to it.
    bool m_start = false;
    // The state to be written: set by TryActivate or EndEdit, read by DoActivate or ApplyEdit.
    bool m_next = false;
};

// The toolkit's check box drawing, checked when the cell holds the column's
// own text for true.
class BoolTextRenderer : public wxGridCellBoolRenderer
{
public:
    // Must be given the same true text as the column's BoolTextEditor; AttributeOf passes one
    // variable to both.
    explicit BoolTextRenderer(const wxString& valueTrue) : m_true(valueTrue) {}

    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override
    {
        // Calls the root renderer, which paints the background, and skips the boolean one, which
        // would draw a box of its own based on the shared texts.
        wxGridCellRenderer::Draw(grid, attr, dc, rect, row, col, isSelected);
        const wxSize box = wxRendererNative::Get().GetCheckBoxSize(&grid);
        // Centres the box in the cell: in a cell at x 100 that is 80 wide, a box 16 wide starts at
        // 100 + (80 - 16) / 2 = 132. The cell's alignment attribute plays no part.
        const wxRect place(rect.x + (rect.width - box.x) / 2, rect.y + (rect.height - box.y) / 2, box.x, box.y);
        const bool checked = grid.GetCellValue(row, col) == m_true;
        wxRendererNative::Get().DrawCheckBox(&grid, dc, place, checked ? static_cast<int>(wxCONTROL_CHECKED) : 0);
    }
    wxGridCellRenderer* Clone() const override { return new BoolTextRenderer(m_true); }

private:
    wxString m_true;
};

// ------------------------------------------------------------ arguments
advGrid* Grid(lua_State* L)
{
    return Arg<advGrid>(L, 1);
}

// The grid of argument 1 when it may change its model and rows (not inside
// one of its own drawing-context handlers); null, reported, otherwise.
advGrid* GridToChange(lua_State* L)
{
    advGrid* grid = Grid(L);
    // A missing grid and a grid being painted both come back as null, so callers need a single
    // test. The assertion is reached for the second case alone.
    return grid && advTools::Assert(!grid->IsDrawingContext()) ? grid : nullptr;
}

// An integer argument, when the value is a Lua integer.
bool IntArg(lua_State* L, int index, int& value)
{
    // The text "5" and the real 5.0 are both refused. On failure the caller's variable keeps its
    // earlier value.
    if (index > lua_gettop(L) || !lua_isinteger(L, index))
        return false;
    value = static_cast<int>(lua_tointeger(L, index));
    return true;
}

// An optional integer argument: the default when absent or nil; false for
// anything but a Lua integer (a text or a real is refused, not read as 0).
bool OptIntArg(lua_State* L, int index, int def, int& value)
{
    // Nil counts as absent, so a script can skip one argument and still give the next: a nil count
    // followed by a size.
    if (index > lua_gettop(L) || lua_isnil(L, index))
    {
        value = def;
        return true;
    }
    return IntArg(L, index, value);
}

// A row argument: a Lua integer naming one of the grid's rows.
bool RowArg(lua_State* L, advGrid* grid, int index, int& row)
{
    // The upper bound is read from the grid at the time of the call, so a grid without rows
    // refuses row 0 too. The variable may hold an out-of-range number when the answer is false.
    return IntArg(L, index, row) && row >= 0 && row < grid->GetNumberRows();
}

// A column argument: an index of the grid's columns, or a visible column's
// name; -1 for anything else.
int ColumnArg(lua_State* L, advGrid* grid, int index)
{
    if (index > lua_gettop(L) || lua_isnil(L, index))
        return -1;
    if (lua_isinteger(L, index))
    {
        const lua_Integer col = lua_tointeger(L, index);
        // The range is tested on the full Lua integer before the cast; 4294967296 is refused,
        // where casting first could wrap it to column 0.
        return col >= 0 && col < grid->GetNumberCols() ? static_cast<int>(col) : -1;
    }
    // The text "2" lands here and is looked up as a column name, not taken as index 2, because
    // lua_isinteger accepts numbers and not texts.
    return grid->GetColIndex(luaTools::GetArgString(L, index, wxString()));
}

// Keys of a parameter table: an integer (or a text holding one), a boolean,
// a text (or an integer), each only when present with that type.
bool FieldInt(lua_State* L, int table, const char* key, int& value)
{
    lua_getfield(L, table, key);
    bool found = false;
    if (lua_isinteger(L, -1))
    {
        value = static_cast<int>(lua_tointeger(L, -1));
        found = true;
    }
    else if (lua_type(L, -1) == LUA_TSTRING)
    {
        size_t length = 0;
        // The bytes belong to the Lua string on the stack, so they must be parsed before the pop
        // below.
        const char* bytes = lua_tolstring(L, -1, &length);
        int32_t number = 0;
        found = luaText::ParseInt32(bytes, length, number);
        // The output is assigned on success alone. IntOr depends on this: it puts its default in
        // the variable first and ignores the answer.
        if (found)
            value = number;
    }
    lua_pop(L, 1);
    return found;
}

bool FieldBool(lua_State* L, int table, const char* key, bool& value)
{
    lua_getfield(L, table, key);
    // Strictly a boolean: 0, 1 or "true" count as absent and leave the caller's value alone, which
    // lets Set tell a key given as false from one not given.
    const bool found = lua_isboolean(L, -1);
    if (found)
        value = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return found;
}

bool FieldText(lua_State* L, int table, const char* key, wxString& value)
{
    lua_getfield(L, table, key);
    const int type = lua_type(L, -1);
    const bool found = type == LUA_TSTRING || lua_isinteger(L, -1);
    // The field was just pushed, so its index is the current stack top; it has to be read before
    // the pop.
    if (found)
        value = luaTools::GetArgString(L, lua_gettop(L), wxString());
    lua_pop(L, 1);
    return found;
}

int IntOr(lua_State* L, int table, const char* key, int def)
{
    // With a default of -1, a width of "12" gives 12, while a width of 1.5 or a missing one gives
    // -1.
    int value = def;
    FieldInt(L, table, key, value);
    return value;
}

wxString TextOr(lua_State* L, int table, const char* key, const wxString& def = wxString())
{
    // A key present with an empty text replaces the default; the default stands in for a missing
    // key or one of another type.
    wxString value = def;
    FieldText(L, table, key, value);
    return value;
}

sqlTable* FieldTable(lua_State* L, int table, const char* key)
{
    lua_getfield(L, table, key);
    // Null when the key is missing or holds something else. Set then leaves the model alone, while
    // AttributeOf refuses the combo.
    sqlTable* found = luaTools::CheckSqlTable(L, lua_gettop(L));
    lua_pop(L, 1);
    return found;
}

// A new table model over the table and its visible columns, given to the
// grid in cell selection mode; the toolkit's answer.
bool InstallModel(advGrid* grid, sqlTable* table, const wxString& columns)
{
    advContext context;
    context.SetSqlTable(table).SetVisibleColumns(columns);
    auto* model = new advGridTableBase(context);
    // The true hands the new model to the grid, so nothing here keeps or deletes it. Since this
    // call also fixes the selection mode, another mode has to be set after it.
    return grid->SetGridTable(model, true, wxGrid::wxGridSelectCells);
}

// ------------------------------------------------------------ creation
// A record that names no parent gets the calling host's window; without
// either, nothing is made.
template <typename Grid>
int CreateOf(lua_State* L)
{
    if (!advTools::Assert(lua_gettop(L) == 1 && lua_istable(L, 1)))
        return 0;
    advContext context(L, 1);
    // The host's window is a fallback: a parent named in the record wins.
    if (!context.GetParent())
        if (luaApp* host = luaApp::GetFromState(L))
            context.SetParent(luaAppHandles::Cast<wxWindow>(host->GetParentWindow()));
    if (!advTools::Assert(context.GetParent() != nullptr))
        return 0;
    // Inside this template Grid is the class being created and hides the function Grid above. The
    // window belongs to its parent, as wxWidgets windows do, and the script receives a handle.
    luaTools::PushWnd(L, new Grid(context));
    return 1;
}

// ------------------------------------------------------------ tables
int Set(lua_State* L)
{
    advGrid* grid = GridToChange(L);
    if (!grid || !lua_istable(L, 2))
        return FailBool(L);
    // The model comes first because InstallModel puts the grid in cell selection mode; read
    // earlier, selection_mode would be undone by it.
    if (sqlTable* table = FieldTable(L, 2, "table_base"))
        InstallModel(grid, table, TextOr(L, 2, "columns"));
    int mode = 0;
    // 0 selects cells, 1 rows and 2 columns. Another number is skipped and the remaining keys are
    // still applied.
    if (FieldInt(L, 2, "selection_mode", mode) && mode >= 0 && mode <= 2)
        grid->SetSelectionMode(static_cast<wxGrid::wxGridSelectionModes>(mode));
    // One variable serves the three keys below; it is read just after FieldBool has filled it, so
    // no value carries over from one key to the next.
    bool flag = false;
    if (FieldBool(L, 2, "enable_editing", flag))
        grid->EnableEditing(flag);
    if (FieldBool(L, 2, "sortable", flag))
        grid->sortable = flag;
    if (FieldBool(L, 2, "corner_label_ownerdraw", flag))
        grid->corner_label_ownerdraw = flag;
    return Bool(L, true);
}

int SetTable(lua_State* L)
{
    sqlTable* table = luaTools::CheckSqlTable(L, 2);
    // A table combo box is served here when at least three arguments are given; the texts at 3 and
    // 4 go on to it. Other calls continue to the grid branch.
    if (auto* combo = Arg<advComboTable>(L, 1); combo && table && lua_gettop(L) > 2)
    {
        combo->SetTable(table, luaTools::GetArgString(L, 3, wxString()), luaTools::GetArgString(L, 4, wxString()));
        return Bool(L, true);
    }
    advGrid* grid = GridToChange(L);
    if (!grid || !table)
        return FailBool(L);
    return Bool(L, InstallModel(grid, table, luaTools::GetArgString(L, 3, wxString())));
}

int GetTable(lua_State* L)
{
    advGrid* grid = Grid(L);
    if (!grid)
        return FailNil(L);
    advGridTableBase* model = grid->GetTableBase();
    // A grid with no model yet is an ordinary state, so it answers a plain nil, unlike the wrong
    // argument above.
    if (!model || !model->GetViewTable())
        return Nil(L);
    luaTools::PushSqlTable(L, model->GetViewTable());
    return 1;
}

int GetTableSrc(lua_State* L)
{
    advGrid* grid = Grid(L);
    if (!grid)
        return FailNil(L);
    advGridTableBase* model = grid->GetTableBase();
    // The same steps as GetTable, but handing out the model's source table instead of its view
    // table.
    if (!model || !model->GetSourceTable())
        return Nil(L);
    luaTools::PushSqlTable(L, model->GetSourceTable());
    return 1;
}

template <void (advGrid::*Sync)(bool)>
int Synchronize(lua_State* L)
{
    // The member to call is a template argument, so each registered name gets its own plain C
    // function. The flag at argument 2 is false when left out.
    advGrid* grid = GridToChange(L);
    if (!grid)
        return FailBool(L);
    (grid->*Sync)(luaTools::GetArgBool(L, 2, false));
    return Bool(L, true);
}

int Filter(lua_State* L)
{
    // Filtering can change which rows the grid shows, hence the refusal while a drawing-context
    // handler runs.
    advGrid* grid = GridToChange(L);
    if (!grid)
        return FailBool(L);
    grid->ApplyFilter();
    return Bool(L, true);
}

// ------------------------------------------------------------ selection and cursor
int GetSelectedRowsCount(lua_State* L)
{
    advGrid* grid = Grid(L);
    // The comma expression reports the wrong argument and still answers 0, so a script's
    // comparison with a number does not raise an error.
    return grid ? Int(L, grid->GetSelectedRowCount()) : (advTools::Assert(false), Int(L, 0));
}

int GetSelectedRows(lua_State* L)
{
    advGrid* grid = Grid(L);
    if (!grid)
        return FailNil(L);
    const wxArrayInt rows = grid->GetSelectedRowArray();
    lua_createtable(L, static_cast<int>(rows.size()), 0);
    // Positions count from 1 but rows stay zero-based: selected rows 4 and 7 give a table with 4
    // at 1 and 7 at 2.
    lua_Integer i = 0;
    for (int row : rows)
    {
        lua_pushinteger(L, row);
        lua_rawseti(L, -2, ++i);
    }
    return 1;
}

int IsSelectedRow(lua_State* L)
{
    advGrid* grid = Grid(L);
    int row = 0;
    if (!grid || !RowArg(L, grid, 2, row))
        return FailBool(L);
    return Bool(L, grid->IsRowSelected(row));
}

int SelectRow(lua_State* L)
{
    // Taken with Grid and not GridToChange, as in the other selection functions, so selecting is
    // not refused here during a paint.
    advGrid* grid = Grid(L);
    int row = 0;
    if (!grid || !RowArg(L, grid, 2, row))
        return FailBool(L);
    grid->SelectRow(row, luaTools::GetArgBool(L, 3, false));
    return Bool(L, true);
}

// Items 1 to n of the array at the index, -1 for an item that is no integer.
wxArrayInt RowList(lua_State* L, int index)
{
    wxArrayInt rows;
    const lua_Integer n = luaL_len(L, index);
    // A __len metamethod may answer a negative number, which as a size_t would ask for an enormous
    // reservation; the maximum turns it into 0.
    rows.reserve(static_cast<size_t>(std::max<lua_Integer>(n, 0)));
    for (lua_Integer i = 1; i <= n; ++i)
    {
        lua_rawgeti(L, index, i);
        // A wrong item keeps its place in the list: 3, "x", 5 becomes 3, -1, 5. The range of the
        // rows is not tested here.
        rows.push_back(lua_isinteger(L, -1) ? static_cast<int>(lua_tointeger(L, -1)) : -1);
        lua_pop(L, 1);
    }
    return rows;
}

int SelectRows(lua_State* L)
{
    advGrid* grid = Grid(L);
    if (!grid || !lua_istable(L, 2))
        return FailBool(L);
    grid->SelectRows(RowList(L, 2), luaTools::GetArgBool(L, 3, false));
    return Bool(L, true);
}

int UnselectRow(lua_State* L)
{
    advGrid* grid = Grid(L);
    int row = 0;
    if (!grid || !RowArg(L, grid, 2, row))
        return FailBool(L);
    grid->DeselectRow(row);
    return Bool(L, true);
}

int UnselectRows(lua_State* L)
{
    advGrid* grid = Grid(L);
    if (!grid || !lua_istable(L, 2))
        return FailBool(L);
    grid->DeselectRows(RowList(L, 2));
    return Bool(L, true);
}

int GetGridCursorRow(lua_State* L)
{
    advGrid* grid = Grid(L);
    if (!grid)
        return advTools::Assert(false), Int(L, -1);
    // An empty grid has no row for the cursor to be on, so -1 is answered without asking the grid.
    return Int(L, grid->GetNumberRows() > 0 ? grid->GetGridCursorRow() : -1);
}

int GetGridCursorCol(lua_State* L)
{
    advGrid* grid = Grid(L);
    if (!grid)
        return advTools::Assert(false), Int(L, -1);
    return Int(L, grid->GetGridCursorCol());
}

int SetGridCursor(lua_State* L)
{
    advGrid* grid = Grid(L);
    int row = 0;
    if (!grid || lua_gettop(L) != 3 || !RowArg(L, grid, 2, row))
        return FailBool(L);
    int col = -1;
    // The column must be an integer index here; a column name is refused, unlike in SetColSize,
    // which goes through ColumnArg.
    if (!IntArg(L, 3, col) || col < 0 || col >= grid->GetNumberCols())
        return FailBool(L);
    grid->SetGridCursor(row, col);
    return Bool(L, true);
}

// ------------------------------------------------------------ column attributes
// The editor (and renderer) of the kind in the table at the index; null
// (reported) for an unknown kind or missing required keys.
wxGridCellAttr* AttributeOf(lua_State* L, int t)
{
    const wxString kind = TextOr(L, t, "kind");
    // Applied after construction, so a "params" text has the last word over values from separate
    // keys such as width or max_chars. Without that key the editor keeps what its constructor was
    // given.
    auto withParams = [L, t](wxGridCellEditor* editor) {
        wxString params;
        if (FieldText(L, t, "params", params))
            editor->SetParameters(params);
        return editor;
    };
    // The kind picks one branch, and the refusals return before an editor is allocated, so they
    // leave nothing to free. The renderer stays null except for "bool".
    wxGridCellEditor* editor = nullptr;
    wxGridCellRenderer* renderer = nullptr;
    if (kind == "combo")
    {
        sqlTable* table = FieldTable(L, t, "choices");
        const wxString column = TextOr(L, t, "ref_column");
        // Both are required: the table supplies the choices and the column names the one to use in
        // it. The "columns" text may be missing.
        if (!advTools::Assert(table != nullptr && !column.empty()))
            return nullptr;
        advContext context;
        context.SetSqlTable(table).SetColumn(column).SetVisibleColumns(TextOr(L, t, "columns"));
        editor = new advGridCellComboEditor(context);
    }
    else if (kind == "choice")
    {
        wxArrayString choices;
        lua_getfield(L, t, "choices");
        if (lua_istable(L, -1))
        {
            // The list stays on the stack during the loop, so its absolute index is kept; a
            // relative one would shift as items are pushed.
            const int list = lua_gettop(L);
            const lua_Integer n = luaL_len(L, list);
            for (lua_Integer i = 1; i <= n; ++i)
            {
                lua_rawgeti(L, list, i);
                const bool text = lua_type(L, -1) == LUA_TSTRING || lua_isinteger(L, -1);
                // An item of another type becomes an empty choice instead of being dropped, which
                // keeps positions: "a", 2, true gives "a", "2" and "".
                choices.Add(text ? luaTools::GetArgString(L, lua_gettop(L), wxString()) : wxString());
                lua_pop(L, 1);
            }
        }
        // Balances the lua_getfield above whether or not the field was a table; without a table
        // the list of choices is empty.
        lua_pop(L, 1);
        bool others = false;
        FieldBool(L, t, "allow_others", others);
        editor = new wxGridCellChoiceEditor(choices, others);
    }
    else if (kind == "bool")
    {
        // Read once and given to both objects, so the box is drawn by the same text that editing
        // writes. The defaults are "1" for true and an empty text for false.
        const wxString valueTrue = TextOr(L, t, "value_true", "1");
        editor = new BoolTextEditor(valueTrue, TextOr(L, t, "value_false"));
        renderer = new BoolTextRenderer(valueTrue);
    }
    else if (kind == "text")
        editor = withParams(new wxGridCellTextEditor(static_cast<size_t>(std::max(0, IntOr(L, t, "max_chars", 0)))));
    else if (kind == "auto_wrap_string")
        editor = new wxGridCellAutoWrapStringEditor();
    else if (kind == "float")
        editor = withParams(new wxGridCellFloatEditor(IntOr(L, t, "width", -1), IntOr(L, t, "precision", -1),
                                                      IntOr(L, t, "format", wxGRID_FLOAT_FORMAT_FIXED)));
    else if (kind == "number")
        editor = withParams(new wxGridCellNumberEditor(IntOr(L, t, "min", -1), IntOr(L, t, "max", -1)));
    else if (kind == "number_text")
        editor = withParams(new wxGridCellTextEditor());
    else if (kind == "date")
        editor = new advGridCellDateEditor();
    else if (kind == "time")
        editor = new advGridCellTimeEditor();
    else
        return advTools::Assert(false), nullptr;
    // The attribute takes over the references to the editor and the renderer, and the caller
    // passes the attribute on to the grid, so none of them is released here.
    auto* attr = new wxGridCellAttr();
    attr->SetEditor(editor);
    if (renderer)
        attr->SetRenderer(renderer);
    return attr;
}

int SetColAttr(lua_State* L)
{
    advGrid* grid = Grid(L);
    if (!grid || !lua_istable(L, 3))
        return FailBool(L);
    const int col = ColumnArg(L, grid, 2);
    // Tested before AttributeOf, so a wrong column does not leave an attribute without an owner.
    if (!advTools::Assert(col >= 0))
        return Bool(L, false);
    wxGridCellAttr* attr = AttributeOf(L, 3);
    // AttributeOf has already reported the reason, so this answers false without a second report.
    if (!attr)
        return Bool(L, false);
    // The qualified name calls wxGrid's own function directly, past a version advGrid may declare.
    // The grid takes over the attribute.
    grid->wxGrid::SetColAttr(col, attr);
    return Bool(L, true);
}

// ------------------------------------------------------------ sizes and labels
int SetColSize(lua_State* L)
{
    advGrid* grid = Grid(L);
    if (!grid || lua_gettop(L) != 3)
        return FailBool(L);
    const int col = ColumnArg(L, grid, 2);
    int width = 0;
    if (col < 0 || !IntArg(L, 3, width))
        return FailBool(L);
    grid->SetColSize(col, width);
    return Bool(L, true);
}

int GetColSize(lua_State* L)
{
    advGrid* grid = Grid(L);
    // A missing grid or argument also gives -1, so the single test below covers these cases as
    // well as an unknown column.
    const int col = grid && lua_gettop(L) >= 2 ? ColumnArg(L, grid, 2) : -1;
    if (!advTools::Assert(col >= 0))
        return Int(L, 0);
    return Int(L, grid->GetColSize(col));
}

int SetRowSize(lua_State* L)
{
    advGrid* grid = Grid(L);
    int row = 0;
    int height = 0;
    if (!grid || !RowArg(L, grid, 2, row) || !IntArg(L, 3, height))
        return FailBool(L);
    grid->SetRowSize(row, height);
    return Bool(L, true);
}

int GetRowSize(lua_State* L)
{
    advGrid* grid = Grid(L);
    int row = 0;
    if (!grid || !RowArg(L, grid, 2, row))
        return advTools::Assert(false), Int(L, 0);
    return Int(L, grid->GetRowSize(row));
}

int GetRowLabelSize(lua_State* L)
{
    advGrid* grid = Grid(L);
    return grid ? Int(L, grid->GetRowLabelSize()) : (advTools::Assert(false), Int(L, 0));
}

int GetColLabelSize(lua_State* L)
{
    advGrid* grid = Grid(L);
    return grid ? Int(L, grid->GetColLabelSize()) : (advTools::Assert(false), Int(L, 0));
}

template <void (advGrid::*Split)(int)>
int SetLabelSize(lua_State* L)
{
    advGrid* grid = Grid(L);
    int size = 0;
    // The member given to the template selects the row or column labels; the size goes to it as
    // received, without a range test here.
    if (!grid || !IntArg(L, 2, size))
        return FailBool(L);
    (grid->*Split)(size);
    return Bool(L, true);
}

template <int (advGrid::*Add)(int, int)>
int AddLabel(lua_State* L)
{
    advGrid* grid = Grid(L);
    int count = 0;
    int size = 0;
    // With the grid alone, this adds 1 label line with size -1. A wrong type in either place
    // refuses the call before the grid is touched.
    if (!grid || !OptIntArg(L, 2, 1, count) || !OptIntArg(L, 3, -1, size))
        return FailBool(L);
    (grid->*Add)(count, size);
    return Bool(L, true);
}

// ------------------------------------------------------------ rows and columns
template <bool (wxGrid::*Change)(int, int, bool)>
int ChangeLines(lua_State* L)
{
    advGrid* grid = GridToChange(L);
    if (!grid)
        return FailBool(L);
    int pos = 0;
    int count = 0;
    // By default one line at position 0. Negative numbers are refused here; a position past the
    // end is left to the grid, whose answer the script receives.
    if (!OptIntArg(L, 2, 0, pos) || !OptIntArg(L, 3, 1, count) || pos < 0 || count < 0)
        return FailBool(L);
    return Bool(L, (grid->*Change)(pos, count, true));
}

int GetNumberRows(lua_State* L)
{
    advGrid* grid = Grid(L);
    return grid ? Int(L, grid->GetNumberRows()) : (advTools::Assert(false), Int(L, 0));
}

int GetNumberCols(lua_State* L)
{
    advGrid* grid = Grid(L);
    return grid ? Int(L, grid->GetNumberCols()) : (advTools::Assert(false), Int(L, 0));
}

int RefreshCell(lua_State* L)
{
    advGrid* grid = Grid(L);
    int row = 0;
    int col = 0;
    if (!grid || !IntArg(L, 2, row) || !IntArg(L, 3, col))
        return FailBool(L);
    return Bool(L, grid->RefreshCell(row, col));
}

int RefreshRow(lua_State* L)
{
    advGrid* grid = Grid(L);
    int row = 0;
    if (!grid || !IntArg(L, 2, row))
        return FailBool(L);
    // The columns are tested as well because the rectangle below is taken from column 0, which
    // must exist.
    if (row < 0 || row >= grid->GetNumberRows() || grid->GetNumberCols() == 0)
        return Bool(L, false);
    // Visible when some of the row's height lies in the cell window.
    const wxRect rect = grid->CellToRect(row, 0);
    // Converts the row's position to window coordinates. A row at 500, 20 high, in a grid scrolled
    // by 510 gives top -10, and -10 + 20 is above 0, so it is partly visible; scrolled by 520 it
    // gives exactly 0 and is skipped.
    int top = 0;
    grid->CalcScrolledPosition(0, rect.y, nullptr, &top);
    if (top + rect.height <= 0 || top >= grid->GetGridWindow()->GetClientSize().y)
        return Bool(L, false);
    grid->RefreshRow(row);
    return Bool(L, true);
}

// ------------------------------------------------------------ message grids
advMessage* Sink(lua_State* L)
{
    wxObject* object = ArgObject(L, 1);
    // The two message classes are tried in turn, and either is returned through their common
    // advMessage interface; null means the object is neither.
    if (auto* grid = luaAppHandles::Cast<advGridMessage>(object))
        return grid;
    return luaAppHandles::Cast<advPanelMessage>(object);
}

int GetProgression(lua_State* L)
{
    wxObject* object = ArgObject(L, 1);
    wxString text;
    // GetLastLine also fills in a type, which is dropped; the script receives the text, empty when
    // the object is of neither class.
    int type = 0;
    if (auto* grid = luaAppHandles::Cast<advGridMessage>(object))
        grid->GetLastLine(text, type);
    else if (auto* panel = luaAppHandles::Cast<advPanelMessage>(object))
        panel->GetLastLine(text, type);
    else
        advTools::Assert(false);
    luaText::Push(L, text);
    return 1;
}

int SetProgression(lua_State* L)
{
    advMessage* sink = Sink(L);
    if (!sink)
        return FailBool(L);
    // A missing text is passed on as an empty one.
    sink->SetProgression(luaTools::GetArgString(L, 2, wxString()));
    return Bool(L, true);
}

int Clear(lua_State* L)
{
    wxObject* object = ArgObject(L, 1);
    if (auto* grid = luaAppHandles::Cast<advGridMessage>(object))
        grid->Clear();
    else if (auto* manager = luaAppHandles::Cast<wxPropertyGridManager>(object))
    {
        // Emptied page by page, so the properties go but the pages themselves remain.
        for (size_t page = 0; page < manager->GetPageCount(); ++page)
            manager->ClearPage(static_cast<int>(page));
    }
    else if (auto* combo = luaAppHandles::Cast<wxComboBox>(object))
        combo->Clear();
    else
        return Bool(L, false);
    return Bool(L, true);
}
} // namespace gridLib
} // namespace

// Some names share a function: GetTableView is GetTable, and SynchronizeRows is
// SynchronizeRowsSrc. The templates take their member functions here, so a new variant needs just
// a line. The null pair ends the list and must stay last, since Lua's registration reads up to it.
const luaL_Reg luaWndDetail::kGridFunctions[] = {
    {"CreateGrid", gridLib::CreateOf<advGrid>},
    {"CreateGridAdministration", gridLib::CreateOf<advGridAdministration>},
    {"CreateGridMessage", gridLib::CreateOf<advGridMessage>},
    {"Set", gridLib::Set},
    {"SetTable", gridLib::SetTable},
    {"GetTable", gridLib::GetTable},
    {"GetTableView", gridLib::GetTable},
    {"GetTableSrc", gridLib::GetTableSrc},
    {"SynchronizeRows", gridLib::Synchronize<&advGrid::SynchronizeRowsSrc>},
    {"SynchronizeRowsSrc", gridLib::Synchronize<&advGrid::SynchronizeRowsSrc>},
    {"SynchronizeRowsView", gridLib::Synchronize<&advGrid::SynchronizeRowsView>},
    {"SynchronizeColumns", gridLib::Synchronize<&advGrid::SynchronizeColumns>},
    {"Filter", gridLib::Filter},
    {"GetSelectedRowsCount", gridLib::GetSelectedRowsCount},
    {"GetSelectedRows", gridLib::GetSelectedRows},
    {"IsSelectedRow", gridLib::IsSelectedRow},
    {"SelectRow", gridLib::SelectRow},
    {"SelectRows", gridLib::SelectRows},
    {"UnselectRow", gridLib::UnselectRow},
    {"UnselectRows", gridLib::UnselectRows},
    {"GetGridCursorRow", gridLib::GetGridCursorRow},
    {"GetGridCursorCol", gridLib::GetGridCursorCol},
    {"SetGridCursor", gridLib::SetGridCursor},
    {"SetColAttr", gridLib::SetColAttr},
    {"SetColSize", gridLib::SetColSize},
    {"GetColSize", gridLib::GetColSize},
    {"SetRowSize", gridLib::SetRowSize},
    {"GetRowSize", gridLib::GetRowSize},
    {"GetRowLabelSize", gridLib::GetRowLabelSize},
    {"GetColLabelSize", gridLib::GetColLabelSize},
    {"SetRowLabelSize", gridLib::SetLabelSize<&advGrid::SplitRowLabelSize>},
    {"SetColLabelSize", gridLib::SetLabelSize<&advGrid::SplitColLabelSize>},
    {"AddRowLabel", gridLib::AddLabel<&advGrid::AddRowLabelColumn>},
    {"AddColumnLabel", gridLib::AddLabel<&advGrid::AddColLabelRow>},
    {"InsertRows", gridLib::ChangeLines<&wxGrid::InsertRows>},
    {"InsertCols", gridLib::ChangeLines<&wxGrid::InsertCols>},
    {"DeleteRows", gridLib::ChangeLines<&wxGrid::DeleteRows>},
    {"DeleteCols", gridLib::ChangeLines<&wxGrid::DeleteCols>},
    {"GetNumberRows", gridLib::GetNumberRows},
    {"GetNumberCols", gridLib::GetNumberCols},
    {"RefreshCell", gridLib::RefreshCell},
    {"RefreshRow", gridLib::RefreshRow},
    {"GetProgression", gridLib::GetProgression},
    {"SetProgression", gridLib::SetProgression},
    {"Clear", gridLib::Clear},
    {nullptr, nullptr},
};
