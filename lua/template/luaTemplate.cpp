/*
 * Gives Lua scripts the library "template", with which they lay out matrices of rows and columns,
 * put windows, page objects and other matrices into their cells, and reach the globals of a
 * template's own console. The layout functions take their template as a light userdata, while the
 * functions for named page objects, console globals, reset and reload take a full one. PushContext
 * and PopContext keep one stack of context tables per group in a global of the calling state.
 * AddCell and AddCellMatrix are handed such a stack: ReadPlacement reads its last element, and
 * NumberedReference turns the numbers found there into a cell reference. A refused call is
 * reported and still returns to the script with a failure value.
 */
#include "luaTemplate.h"

#include <algorithm>

#include <lua.hpp>
#include <wx/xml/xml.h>

#include "advString.h"
#include "advTemplateConsole.h"
#include "advTools.h"
#include "luaAppConsole.h"
#include "luaArgs.h"
#include "luaLibraries.h"
#include "luaStackGuard.h"
#include "luaTable.h"
#include "luaText.h"
#include "luaTools.h"
#include "vpeContainer.h"
#include "vpeObject.h"

namespace
{
// ---------------------------------------------------------------- handles

advTemplateConsole* LightTemplate(lua_State* L, int i)
{
    // The type is tested first because lua_touserdata also answers for a full userdata, with the
    // address of its block, which is not the template's own address.
    return lua_type(L, i) == LUA_TLIGHTUSERDATA ? advTemplateConsole::FromPointer(lua_touserdata(L, i)) : nullptr;
}

advTemplateConsole* FullTemplate(lua_State* L, int i)
{
    // A light handle gives null here, so a function that accepts both kinds has to try
    // LightTemplate as well, as GetSizeComputeMax does.
    return lua_type(L, i) == LUA_TUSERDATA ? advTemplateConsole::FromPointer(luaTools::CheckTemplate(L, i)) : nullptr;
}

advTemplateMatrix* Matrix(lua_State* L, int i)
{
    // A missing or nil argument gives null, which AddTracks, AddCell and AddCellMatrix take as a
    // request to look the matrix up by group.
    return lua_type(L, i) == LUA_TLIGHTUSERDATA ? advTemplateMatrix::FromPointer(lua_touserdata(L, i)) : nullptr;
}

vpeContainer* Container(lua_State* L, int i)
{
    return lua_type(L, i) == LUA_TLIGHTUSERDATA ? vpeContainer::FromPointer(lua_touserdata(L, i)) : nullptr;
}

wxString Text(lua_State* L, int i, const wxString& def = wxString())
{
    return luaTools::GetArgString(L, i, def);
}

// A window or a page object; null for anything else.
wxObject* PlacedObject(lua_State* L, int i, vpeObject*& page)
{
    // `page` is written in both cases, so after the call it tells a page object (not null) from a
    // window (null); AddCell styles only the former.
    page = luaTools::CheckObj(L, i);
    if (page)
        return page;
    return luaTools::CheckWnd(L, i);
}

// ---------------------------------------------------------------- results

int Boolean(lua_State* L, bool value)
{
    lua_pushboolean(L, value ? 1 : 0);
    return 1;
}

int Integer(lua_State* L, lua_Integer value)
{
    lua_pushinteger(L, value);
    return 1;
}

int Nil(lua_State* L)
{
    lua_pushnil(L);
    return 1;
}

// A refused call: reported, then the function's failure value.
int RefusedFalse(lua_State* L)
{
    advTools::Assert(false);
    return Boolean(L, false);
}

// The script gets the same nil as from Nil; the difference is the report. GetObjName uses both:
// this one for bad arguments, Nil for a name that is not found.
int RefusedNil(lua_State* L)
{
    advTools::Assert(false);
    return Nil(L);
}

// Nothing is pushed, so the call yields no value at all; assigned to a variable in Lua it still
// reads as nil.
int RefusedNothing(lua_State* L)
{
    (void)L;
    advTools::Assert(false);
    return 0;
}

// ---------------------------------------------------------------- cell placement keys

// The keys of the current context's "matrix" table.
struct Placement
{
    // `cell` is a finished reference and wins over all the numbers. `matrix` names the target
    // within the group. `col` and `row` are track sizes to append, not positions.
    wxString cell, matrix, col, row;
    bool hasCol = false, hasRow = false;
    // The flags keep a missing key apart from a 0. A missing end means the same track as the
    // start, while an end of 0 means the last track.
    bool hasRowStart = false, hasColStart = false, hasRowEnd = false, hasColEnd = false;
    int rowStart = 0, colStart = 0, rowEnd = 0, colEnd = 0;
    // Used by AddCellMatrix alone; AddCell reads it and leaves it aside.
    bool fitInside = true;

    // Tells AddCellMatrix whether a place was asked for. A "col" or "row" key counts even when its
    // text is empty, since the flags record presence and not content.
    bool HasNumbers() const
    {
        return hasCol || hasRow || hasRowStart || hasColStart || hasRowEnd || hasColEnd;
    }
};

// Accepts every Lua number and each string that Lua can convert, so 3, "3" and 2.5 all pass;
// turning the value into an int is left to GetArgInt.
bool IsInteger(lua_State* L, int i)
{
    if (lua_type(L, i) == LUA_TNUMBER)
        return true;
    if (lua_type(L, i) != LUA_TSTRING)
        return false;
    // lua_stringtonumber pushes the number on success and nothing on failure, hence the pop on
    // success only. The string at `i` itself is not changed.
    const bool converted = lua_stringtonumber(L, lua_tostring(L, i)) != 0;
    if (converted)
        lua_pop(L, 1);
    return converted;
}

// Reads the "matrix" table of the last element of the stack at `index`;
// missing tables leave the defaults.
Placement ReadPlacement(lua_State* L, int index)
{
    Placement p;
    // The returns below leave tables and values on the stack without popping them; the guard is
    // there for that, as the callers go on to read their arguments by index.
    luaStackGuard guard(L);
    // Four slots cover the last element, its "matrix" table, one field value, and the number that
    // IsInteger pushes for a moment.
    if (!lua_checkstack(L, 4) || lua_type(L, index) != LUA_TTABLE)
        return p;
    const lua_Integer last = static_cast<lua_Integer>(lua_rawlen(L, index));
    if (last < 1 || lua_rawgeti(L, index, last) != LUA_TTABLE)
        return p;
    // Only the innermost context is looked at. Keys of outer contexts still count because
    // PushContext copies them inward. Raw access means that values supplied by a metatable are not
    // seen.
    lua_pushstring(L, "matrix");
    if (lua_rawget(L, -2) != LUA_TTABLE)
        return p;
    const int m = lua_gettop(L);
    const auto field = [&](const char* key) {
        // Drops the value of the field read before, so the stack stays at one value above the
        // "matrix" table however many keys are read.
        lua_settop(L, m);
        lua_pushstring(L, key);
        return lua_rawget(L, m);
    };
    const auto text = [&](const char* key, wxString& out, bool* present) {
        const int type = field(key);
        // A value of another type is passed over without a report and leaves the default, just
        // like a missing key.
        if (type == LUA_TSTRING || type == LUA_TNUMBER)
        {
            out = Text(L, -1);
            if (present)
                *present = true;
        }
    };
    const auto integer = [&](const char* key, int& out, bool& present) {
        field(key);
        if (IsInteger(L, -1))
        {
            out = luaTools::GetArgInt(L, -1, 0);
            present = true;
        }
    };
    // These two need no flag: the callers test for an empty string, so an empty "cell" or "matrix"
    // works like a missing one.
    text("cell", p.cell, nullptr);
    text("matrix", p.matrix, nullptr);
    text("col", p.col, &p.hasCol);
    text("row", p.row, &p.hasRow);
    integer("row_start", p.rowStart, p.hasRowStart);
    integer("col_start", p.colStart, p.hasColStart);
    integer("row_end", p.rowEnd, p.hasRowEnd);
    integer("col_end", p.colEnd, p.hasColEnd);
    field("fit_inside");
    p.fitInside = luaTools::GetArgBool(L, -1, true);
    return p;
}

// Lower-case column letters of a 0-based column ("a", "z", "aa").
wxString ColumnLetters(int column)
{
    wxString letters;
    // Bijective base 26, last letter first, hence Prepend. Column 27 gives n = 28: 27 % 26 = 1 is
    // "b", then n = 27 / 26 = 1 is "a", so "ab". Column 25 gives "z" and stops, as 25 / 26 is 0.
    // The n - 1 is needed because there is no zero digit.
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.Prepend(wxUniChar('a' + (n - 1) % 26));
    return letters;
}

wxString CellReference(int row, int column)
{
    // Takes both numbers from 0 and writes the row from 1: row 2, column 27 becomes "ab3".
    return ColumnLetters(column) + advString::FromInt(row + 1);
}

// The reference of rows and columns counted from 1; numbers below 1 count
// from the end. Tracks are appended first from "col" and "row"; a matrix
// without rows or columns gets its first one (AddCell always, AddCellMatrix
// only for a start of exactly 1). Empty when the numbers leave the matrix.
wxString NumberedReference(advTemplateMatrix& matrix, const Placement& p, bool forMatrix)
{
    // Appending comes before the counts are read, so numbers from the end include the new tracks.
    // With no start given, the cell lands in the last track, which lets a script add a row and
    // fill it in one call.
    if (!p.col.empty())
        matrix.AddSizes(p.col, false);
    if (!p.row.empty())
        matrix.AddSizes(p.row, true);
    if (matrix.GetRowCount() == 0 && (!forMatrix || (p.hasRowStart && p.rowStart == 1)))
        matrix.AddRows(0, 1, 1);
    if (matrix.GetColumnCount() == 0 && (!forMatrix || (p.hasColStart && p.colStart == 1)))
        matrix.AddColumns(0, 1, 1);
    // Read only now, after every append above; earlier counts would put cells one or more tracks
    // too early.
    const int rows = static_cast<int>(matrix.GetRowCount());
    const int columns = static_cast<int>(matrix.GetColumnCount());
    // A missing start is treated as 0, the last row. With 5 rows, 0 gives 5, -1 gives 4, and -9 is
    // held at 1.
    int rowStart = p.hasRowStart ? p.rowStart : 0;
    if (rowStart < 1)
        rowStart = std::max(1, rowStart + rows);
    int colStart = p.hasColStart ? p.colStart : 0;
    if (colStart < 1)
        colStart = std::max(1, colStart + columns);
    // A missing end covers the start row alone. With 5 rows and a start of 2, an end of 0 gives 5,
    // -1 gives 4, and -4 would give 1 but is held at 2.
    int rowEnd = p.hasRowEnd ? p.rowEnd : rowStart;
    if (rowEnd < 1)
        rowEnd = std::max(rowStart, rowEnd + rows);
    int colEnd = p.hasColEnd ? p.colEnd : colStart;
    if (colEnd < 1)
        colEnd = std::max(colStart, colEnd + columns);
    // Also catches a matrix that still has no rows or columns: the start and end become 1, which
    // is above a count of 0. Positive numbers are not clamped, so one past the last track ends
    // here.
    if (rowStart > rowEnd || rowEnd > rows || colStart > colEnd || colEnd > columns)
        return wxString();
    const wxString first = CellReference(rowStart - 1, colStart - 1);
    if (rowStart == rowEnd && colStart == colEnd)
        return first;
    // Rows 2 to 4 and columns 1 to 2 give "a2..b4".
    return first + ".." + CellReference(rowEnd - 1, colEnd - 1);
}

// ---------------------------------------------------------------- functions

int AddMatrix(lua_State* L)
{
    advTemplateConsole* tpl = LightTemplate(L, 1);
    if (!tpl)
        return RefusedNil(L);
    auto* matrix = new advTemplateMatrix(tpl, Text(L, 2), Text(L, 3));
    tpl->AppendMatrix(matrix);
    // Lua does not collect what a light userdata points to, so the matrix handed to the template
    // is unaffected when the script drops this value.
    lua_pushlightuserdata(L, matrix);
    return 1;
}

// A matrix in argument 1 settles the target, and the template and group in arguments 2 and 3 are
// then not read. They must still be passed, because four arguments are required.
int AddTracks(lua_State* L, bool rows)
{
    if (lua_gettop(L) < 4)
        return RefusedFalse(L);
    advTemplateMatrix* target = Matrix(L, 1);
    if (!target)
    {
        advTemplateConsole* tpl = LightTemplate(L, 2);
        if (!tpl)
            return RefusedFalse(L);
        const wxString group = Text(L, 3);
        target = tpl->GetMatrixByGroup(group);
        if (!target)
        {
            // The first row or column of a group creates its matrix, without a name, so a script
            // need not call AddMatrix beforehand.
            target = new advTemplateMatrix(tpl, wxString(), group);
            tpl->AppendMatrix(target);
        }
    }
    const wxString sizes = Text(L, 4);
    // The whole size text is appended `count` times. Zero or a negative count adds nothing and
    // still returns true.
    const int count = luaTools::GetArgInt(L, 5, 1);
    for (int i = 0; i < count; ++i)
        target->AddSizes(sizes, rows);
    return Boolean(L, true);
}

int AddRow(lua_State* L)
{
    return AddTracks(L, true);
}

int AddColumn(lua_State* L)
{
    return AddTracks(L, false);
}

int AddCell(lua_State* L)
{
    advTemplateConsole* tpl = LightTemplate(L, 1);
    if (!tpl || lua_gettop(L) < 4 || lua_type(L, 3) != LUA_TTABLE)
        return RefusedFalse(L);
    const Placement p = ReadPlacement(L, 3);
    const wxString group = Text(L, 4);
    advTools::Assert(!group.empty());
    advTemplateMatrix* target = Matrix(L, 5);
    // The target is chosen in this order: the handle in argument 5, the matrix named in the
    // context, then the group's matrix.
    if (!target)
        target = p.matrix.empty() ? tpl->GetMatrixByGroup(group) : tpl->GetMatrix(p.matrix, group);
    if (!target)
    {
        target = new advTemplateMatrix(tpl, wxString(), group);
        tpl->AppendMatrix(target);
    }
    wxString cellText = p.cell;
    // A given cell text skips NumberedReference altogether, so "col" and "row" append no tracks in
    // that case.
    if (cellText.empty())
        cellText = NumberedReference(*target, p, false);
    if (cellText.empty())
        return RefusedFalse(L);
    // A matrix passed by handle may belong to another template than argument 1; the cell is then
    // added through the matrix's own template.
    advTemplateConsole* owner = target->GetOwner() ? target->GetOwner() : tpl;
    vpeObject* page = nullptr;
    wxObject* object = PlacedObject(L, 2, page);
    if (!object)
        return RefusedFalse(L);
    if (page)
    {
        // The object takes the style of every context, outermost first.
        vpeContext context(1);
        context.SetFromLuaParams(L, 3, "obj");
        page->FromContext(context);
    }
    advTemplateCell* cell = owner->AddCell(object, cellText, wxString(), group, target);
    if (!cell)
        return RefusedFalse(L);
    cell->SetPaddingFromList(L, 3, "padding");
    return Boolean(L, true);
}

int AddCellMatrix(lua_State* L)
{
    advTemplateConsole* tpl = LightTemplate(L, 1);
    advTemplateMatrix* child = Matrix(L, 2);
    if (!tpl || !child || lua_gettop(L) < 4 || lua_type(L, 3) != LUA_TTABLE)
        return RefusedFalse(L);
    const Placement p = ReadPlacement(L, 3);
    // Set before the place is known, so it also applies to a matrix that stays at the top level.
    child->SetFitInside(p.fitInside);
    if (p.cell.empty() && !p.HasNumbers())
    {
        // Stays (or becomes) a top-level matrix.
        if (advTemplateCell* cell = child->GetParentCell())
            cell->GetMatrix()->RemoveObject(child);
        // Cleared after the removal, because the cell that holds the child is found through this
        // very link.
        child->SetParentCell(nullptr);
        return Boolean(L, true);
    }
    const wxString group = Text(L, 4);
    advTools::Assert(!group.empty());
    advTemplateMatrix* parent = Matrix(L, 5);
    if (!parent)
        parent = p.matrix.empty() ? tpl->GetMatrixByGroup(group) : tpl->GetMatrix(p.matrix, group);
    wxString cellText = p.cell;
    // Unlike AddCell, a parent that is not found is not created. Numbers alone are then refused,
    // while a literal cell text goes on with a null parent.
    if (cellText.empty() && parent)
        cellText = NumberedReference(*parent, p, true);
    if (cellText.empty())
        return RefusedFalse(L);
    advTemplateConsole* owner = parent && parent->GetOwner() ? parent->GetOwner() : tpl;
    advTemplateCell* cell = owner->AddCell(child, cellText, wxString(), group, parent);
    if (!cell)
        return RefusedFalse(L);
    // This link is what a later call without a place follows to take the child out of its cell
    // again.
    child->SetParentCell(cell);
    cell->SetPaddingFromList(L, 3, "padding");
    return Boolean(L, true);
}

int PushNewObject(lua_State* L, vpeContainer* container, const vpeContext& context)
{
    vpeObject* object = container->CreateObject(context);
    if (!object)
        return RefusedNothing(L);
    luaTools::PushObject(L, object);
    return 1;
}

int NewObject(lua_State* L)
{
    vpeContainer* container = Container(L, 1);
    // The type must be a real string: a number is refused here even though Lua would convert it.
    if (!container || lua_type(L, 2) != LUA_TSTRING)
        return RefusedNothing(L);
    static const vpeContext::CodeTable kinds = {{"text", vpeOBJECT_TEXT},
                                                {"image", vpeOBJECT_IMAGE},
                                                {"line", vpeOBJECT_LINE},
                                                {"qrcode", vpeOBJECT_QRCODE},
                                                {"chart", vpeOBJECT_CHART}};
    vpeContext context(1);
    // The frame type doubles as the mark for an unknown name. Such a name is reported, and the
    // call still goes on to create a frame.
    const int type = vpeContext::GetCodeByName(kinds, Text(L, 2), vpeOBJECT_FRAME);
    advTools::Assert(type != vpeOBJECT_FRAME);
    context.SetType(type);
    return PushNewObject(L, container, context);
}

int CreateObject(lua_State* L)
{
    vpeContainer* container = Container(L, 1);
    if (!container || lua_type(L, 2) != LUA_TTABLE)
        return RefusedNothing(L);
    // Starts from the container's base context, where NewObject starts from a plain vpeContext(1)
    // and sets the type alone.
    vpeContext context(container->GetBaseContext());
    context.SetFromLuaTable(L, 2);
    return PushNewObject(L, container, context);
}

int FitInside(lua_State* L)
{
    advTemplateConsole* tpl = LightTemplate(L, 1);
    if (!tpl || lua_gettop(L) < 5)
        return RefusedFalse(L);
    const wxRect rect(luaTools::GetArgInt(L, 2, 0), luaTools::GetArgInt(L, 3, 0), luaTools::GetArgInt(L, 4, 0),
                      luaTools::GetArgInt(L, 5, 0));
    tpl->FitInside(rect, Text(L, 6), false);
    return Boolean(L, true);
}

int RemoveMatrix(lua_State* L)
{
    advTemplateConsole* tpl = LightTemplate(L, 1);
    // The second argument must be present, so leaving it out is refused and not read as an empty
    // text. ClearRows and PageBreak do accept the omission and pass the empty text on.
    if (!tpl || lua_gettop(L) < 2)
        return RefusedFalse(L);
    tpl->RemoveMatrices(Text(L, 2));
    return Boolean(L, true);
}

int GetSize(lua_State* L)
{
    // This function takes no template: its one argument is the size text itself.
    if (lua_gettop(L) != 1)
        return RefusedNil(L);
    int constant = 0, proportion = 0;
    advTemplateConsole::ParseSize(Text(L, 1), constant, proportion);
    // The proportion is returned only when there is no constant part: constant 0 with proportion 2
    // gives 2, constant 30 with proportion 1 gives 30, and two zeros give 0. The script cannot
    // tell from the number which part it got.
    return Integer(L, constant == 0 && proportion > 0 ? proportion : constant);
}

int GetSizeComputeMax(lua_State* L)
{
    advTemplateConsole* tpl = LightTemplate(L, 1);
    if (!tpl)
        tpl = FullTemplate(L, 1);
    if (!tpl || lua_gettop(L) < 2)
        return RefusedNil(L);
    luaTools::PushSize(L, tpl->GetSizeComputeMax(Text(L, 2)));
    return 1;
}

int ClearRows(lua_State* L)
{
    advTemplateConsole* tpl = LightTemplate(L, 1);
    if (!tpl)
        return RefusedFalse(L);
    tpl->ClearRows(Text(L, 2));
    return Boolean(L, true);
}

int PageBreak(lua_State* L)
{
    advTemplateConsole* tpl = LightTemplate(L, 1);
    if (!tpl)
        return RefusedFalse(L);
    return Boolean(L, tpl->NodeReportPageBreak(Text(L, 2)));
}

// The context stack of a group in the calling state.
wxString StackName(lua_State* L, int i)
{
    return "stackContext_" + Text(L, i);
}

int PushContext(lua_State* L)
{
    // The name must be built before the stack is cleared, as the group is an argument. From there
    // on index 1 is the context stack and index 2 the new context.
    const wxString name = StackName(L, 1);
    lua_settop(L, 0);
    if (luaTools::PushGlobal(L, name) != LUA_TTABLE)
    {
        lua_settop(L, 0);
        lua_newtable(L);
        // A second reference is pushed for the global, so that the table itself stays at index 1
        // for the steps below.
        lua_pushvalue(L, 1);
        luaTools::SetGlobalFromTop(L, name);
    }
    const lua_Integer count = static_cast<lua_Integer>(lua_rawlen(L, 1));
    lua_newtable(L);
    if (count > 0 && lua_rawgeti(L, 1, count) == LUA_TTABLE)
    {
        // The new context starts as a deep copy of the current one.
        luaTable previous(L, -1, false);
        previous.CopyToStack(L, 2, 0);
    }
    // Removes the previous context, or whatever else the last element was, so the new one is on
    // top. With an empty stack the top is already 2.
    lua_settop(L, 2);
    lua_pushvalue(L, 2);
    // Stores the same table that is returned, not a copy: keys the script sets on the result are
    // what AddCell later finds in the stack.
    lua_rawseti(L, 1, count + 1);
    return 1;
}

int PopContext(lua_State* L)
{
    const wxString name = StackName(L, 1);
    lua_settop(L, 0);
    // A pop without a matching push is reported and returns false; it does not create the stack.
    if (luaTools::PushGlobal(L, name) != LUA_TTABLE || lua_rawlen(L, 1) == 0)
        return RefusedFalse(L);
    lua_pushnil(L);
    // Setting the last element to nil shortens the list by one. The context below becomes current
    // with its own values, since PushContext gave the removed one a deep copy to change.
    lua_rawseti(L, 1, static_cast<lua_Integer>(lua_rawlen(L, 1)));
    return Boolean(L, true);
}

// Sets the keys of the sides whose bits are in `sides` (1 left, 2 right,
// 4 top, 8 bottom) to the value on top of the stack, which is popped.
void SetSides(lua_State* L, const char* const keys[4], int sides)
{
    for (int i = 0; i < 4; ++i)
    {
        // Bit i belongs to keys[i], so both key lists must keep the order left, right, top,
        // bottom. A `sides` of 5 is 1 + 4 and sets left and top.
        if (sides & (1 << i))
        {
            lua_pushstring(L, keys[i]);
            // With the key pushed, the value lies one below it at -2. lua_rawset pops key and
            // copy, leaving the value on top for the next side.
            lua_pushvalue(L, -2);
            lua_rawset(L, 1);
        }
    }
    lua_pop(L, 1);
}

int PaddingContext(lua_State* L)
{
    if (lua_gettop(L) < 2 || lua_type(L, 1) != LUA_TTABLE)
        return RefusedFalse(L);
    static const char* const keys[4] = {"left", "right", "top", "bottom"};
    // Without a third argument all four sides are set; of 255 only the lowest four bits are
    // tested.
    const int sides = luaTools::GetArgInt(L, 3, 255);
    // Padding is stored as text, whereas SpacingContext stores an integer. The table in argument 1
    // is changed in place.
    luaText::Push(L, Text(L, 2));
    SetSides(L, keys, sides);
    return Boolean(L, true);
}

int SpacingContext(lua_State* L)
{
    if (lua_gettop(L) < 2 || lua_type(L, 1) != LUA_TTABLE)
        return RefusedFalse(L);
    static const char* const keys[4] = {"spacing_left", "spacing_right", "spacing_top", "spacing_bottom"};
    const int sides = luaTools::GetArgInt(L, 3, 255);
    lua_pushinteger(L, luaTools::GetArgInt(L, 2, 0));
    SetSides(L, keys, sides);
    return Boolean(L, true);
}

int SetObjectName(lua_State* L)
{
    advTemplateConsole* tpl = LightTemplate(L, 1);
    vpeObject* page = nullptr;
    wxObject* object = PlacedObject(L, 2, page);
    if (!tpl || !object || lua_gettop(L) != 3)
        return RefusedNil(L);
    return Boolean(L, tpl->SetObjectName(object, Text(L, 3)));
}

int GetWindowName(lua_State* L)
{
    advTemplateConsole* tpl = LightTemplate(L, 1);
    if (!tpl || lua_gettop(L) < 2)
        return RefusedNil(L);
    luaTools::PushWnd(L, tpl->GetWindow(Text(L, 2)));
    return 1;
}

int ReparentMatrix(lua_State* L)
{
    advTemplateMatrix* matrix = Matrix(L, 1);
    // Only a window is accepted as the new parent; a page object is refused.
    wxObject* window = luaTools::CheckWnd(L, 2);
    if (!matrix || !window || lua_gettop(L) != 2)
    {
        advTools::Assert(false);
        // The failure value is 0 and not nil or false, in keeping with the integer that a
        // successful call returns.
        return Integer(L, 0);
    }
    return Integer(L, matrix->Reparent(window));
}

int GetObjName(lua_State* L)
{
    advTemplateConsole* tpl = FullTemplate(L, 1);
    if (!tpl || lua_gettop(L) < 2)
        return RefusedNil(L);
    vpeObject* object = tpl->GetObjName(Text(L, 2));
    // An unknown name is an ordinary answer, so a script can test for an object without causing a
    // report.
    if (!object)
        return Nil(L);
    luaTools::PushObject(L, object);
    return 1;
}

int RemoveObjName(lua_State* L)
{
    advTemplateConsole* tpl = FullTemplate(L, 1);
    const wxString name = Text(L, 2);
    // An empty name is refused here and never reaches the template's removal.
    if (!tpl || name.empty())
        return RefusedFalse(L);
    return Boolean(L, tpl->RemoveObjectByName(name));
}

// The console of a full template (created when missing).
luaAppConsole* EnvConsole(lua_State* L, advTemplateConsole*& tpl)
{
    tpl = FullTemplate(L, 1);
    return tpl ? tpl->GetLuaConsole(true) : nullptr;
}

int GetEnvString(lua_State* L)
{
    advTemplateConsole* tpl = nullptr;
    luaAppConsole* console = EnvConsole(L, tpl);
    if (!console || !console->GetState())
        return RefusedNil(L);
    // The global is read from the template's console, not from the calling state. Argument 3 is
    // passed as the default and is empty when left out.
    luaText::Push(L, console->GetGlobalString(Text(L, 2), Text(L, 3)));
    return 1;
}

int GetEnvLong(lua_State* L)
{
    advTemplateConsole* tpl = nullptr;
    luaAppConsole* console = EnvConsole(L, tpl);
    if (!console || !console->GetState())
        return RefusedNil(L);
    // As in GetEnvString, argument 3 is the default; left out, it is 0.
    return Integer(L, console->GetGlobalInt(Text(L, 2), luaTools::GetArgInt(L, 3, 0)));
}

int SetEnvNil(lua_State* L)
{
    advTemplateConsole* tpl = nullptr;
    luaAppConsole* console = EnvConsole(L, tpl);
    if (!console || lua_gettop(L) < 2)
        return RefusedFalse(L);
    return Boolean(L, console->SetGlobalNil(Text(L, 2)));
}

int SetEnvString(lua_State* L)
{
    advTemplateConsole* tpl = nullptr;
    luaAppConsole* console = EnvConsole(L, tpl);
    if (!console || lua_gettop(L) < 3)
        return RefusedFalse(L);
    return Boolean(L, console->SetGlobalString(Text(L, 2), Text(L, 3)));
}

int SetEnvLong(lua_State* L)
{
    advTemplateConsole* tpl = nullptr;
    luaAppConsole* console = EnvConsole(L, tpl);
    if (!console || lua_gettop(L) < 3)
        return RefusedFalse(L);
    return Boolean(L, console->SetGlobalInt(Text(L, 2), luaTools::GetArgInt(L, 3, 0)));
}

int SetEnvTable(lua_State* L)
{
    advTemplateConsole* tpl = nullptr;
    luaAppConsole* console = EnvConsole(L, tpl);
    if (!console || lua_gettop(L) < 3 || lua_type(L, 3) != LUA_TTABLE)
        return RefusedFalse(L);
    // Wraps the table where it lies, at index 3 of the calling state; the global is set in the
    // console.
    luaTable source(L, 3, false);
    return Boolean(L, console->SetGlobalTable(Text(L, 2), source));
}

int SetEnvUserDataTable(lua_State* L)
{
    advTemplateConsole* tpl = nullptr;
    luaAppConsole* console = EnvConsole(L, tpl);
    const wxString name = Text(L, 2);
    sqlTable* table = luaTools::CheckSqlTable(L, 3);
    // The name is checked for being empty here, while the other setters pass an empty one on to
    // the console.
    if (!console || lua_gettop(L) < 3 || name.empty() || !table)
        return RefusedFalse(L);
    return Boolean(L, console->SetGlobalSqlTable(name, table));
}

int Reset(lua_State* L)
{
    advTemplateConsole* tpl = FullTemplate(L, 1);
    if (!tpl)
        return RefusedFalse(L);
    tpl->Reset();
    return Boolean(L, true);
}

int Reload(lua_State* L)
{
    advTemplateConsole* tpl = FullTemplate(L, 1);
    // Asks for the console without creating it: a new one would not hold the node that is looked
    // up next.
    luaAppConsole* console = tpl ? tpl->GetLuaConsole(false) : nullptr;
    const wxString name = Text(L, 2, "nodeBody");
    // The name is first a global of the console that must hold an XML node, and below it also
    // selects the report part to rebuild. Without an argument it is "nodeBody".
    wxXmlNode* node = console && !name.empty() ? console->GetGlobalXmlNode(name) : nullptr;
    if (!node)
        return RefusedFalse(L);
    if (name == "nodeHeader")
        return Boolean(L, tpl->NodeReportHeader(node));
    if (name == "nodeFooter")
        return Boolean(L, tpl->NodeReportFooter(node));
    if (name == "nodeBody")
        return Boolean(L, tpl->NodeReportBody(node));
    // Reached when the global does hold a node but its name is none of the three parts.
    return RefusedFalse(L);
}

// In the order of the library's table.
const luaL_Reg kFunctions[] = {{"AddMatrix", AddMatrix},
                               {"AddRow", AddRow},
                               {"AddColumn", AddColumn},
                               {"AddCell", AddCell},
                               {"AddCellMatrix", AddCellMatrix},
                               {"NewObject", NewObject},
                               {"CreateObject", CreateObject},
                               {"FitInside", FitInside},
                               {"RemoveMatrix", RemoveMatrix},
                               {"GetSize", GetSize},
                               {"GetSizeComputeMax", GetSizeComputeMax},
                               {"ClearRows", ClearRows},
                               {"PageBreak", PageBreak},
                               {"PushContext", PushContext},
                               {"PopContext", PopContext},
                               {"PaddingContext", PaddingContext},
                               {"SpacingContext", SpacingContext},
                               {"SetObjectName", SetObjectName},
                               {"GetWindowName", GetWindowName},
                               {"ReparentMatrix", ReparentMatrix},
                               {"GetObjName", GetObjName},
                               {"RemoveObjName", RemoveObjName},
                               {"GetEnvString", GetEnvString},
                               {"GetEnvLong", GetEnvLong},
                               {"SetEnvNil", SetEnvNil},
                               {"SetEnvString", SetEnvString},
                               {"SetEnvLong", SetEnvLong},
                               {"SetEnvTable", SetEnvTable},
                               {"SetEnvUserDataTable", SetEnvUserDataTable},
                               {"Reset", Reset},
                               {"Reload", Reload},
                               {nullptr, nullptr}};
} // namespace

void luaTemplate::Open(lua_State* state)
{
    luaTools::RegisterLibrary(state, "template", luaTools::kMetaTemplate, kFunctions);
}

void luaTemplate::Install()
{
    // Only stores the function for this library's slot; no Lua state is needed yet, and nothing is
    // registered until Open is called with one.
    luaLibraries::Set(luaLibrary::Template, &luaTemplate::Open);
}
