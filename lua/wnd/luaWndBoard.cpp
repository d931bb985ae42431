// Display boards from scripts: a display script makes its board from its
// settings node, opens the board's configuration dialog, sizes the matrix,
// writes texts and colours into its cells, clears and redraws parts of it
// and reads its cells and settings back. Everything acts on the board
// itself (vpeDisplayBoard); these functions only read the arguments.
#include <algorithm>
#include <cstdint>
#include <limits>

#include <wx/xml/xml.h>

#include "advContext.h"
#include "luaApp.h"
#include "luaArgs.h"
#include "luaGraphics.h"
#include "luaText.h"
#include "luaWndDetail.h"
#include "vpeBoardRules.h"
#include "vpeConvert.h"
#include "vpeDisplayBoard.h"
#include "vpeDisplayBoardDialogs.h"

using namespace luaWndDetail;

namespace luaWndBoard
{
// The rows and columns a board is made with when its node gives none or
// gives fewer than one.
constexpr int kDefaultRows = 7;
constexpr int kDefaultColumns = 20;

vpeDisplayBoard* Board(lua_State* L)
{
    return Arg<vpeDisplayBoard>(L, 1);
}

// An integer argument within 32 bits (a numeric text or a float without
// fraction counts, as the rows a board hands its script are texts); the
// default when absent or nil, false for anything else.
bool IntArg(lua_State* L, int index, int def, int& out)
{
    if (lua_isnoneornil(L, index))
    {
        out = def;
        return true;
    }
    int isInteger = 0;
    const lua_Integer value = lua_tointegerx(L, index, &isInteger);
    if (!isInteger || value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        return false;
    out = static_cast<int>(value);
    return true;
}

// The integers at first, first + 1 ... (each defaulting as given); false
// when one of them is no 32-bit integer.
template <size_t N>
bool IntArgs(lua_State* L, int first, const int (&defaults)[N], int (&out)[N])
{
    for (size_t i = 0; i < N; ++i)
        if (!IntArg(L, first + static_cast<int>(i), defaults[i], out[i]))
            return false;
    return true;
}

// ------------------------------------------------------------ creation and configuration
int CreateDisplayBoard(lua_State* L)
{
    advContext context;
    if (lua_gettop(L) == 1 && lua_istable(L, 1))
        context = advContext(L, 1);
    luaApp* host = luaApp::GetFromState(L);
    if (!context.GetParent() && host)
        context.SetParent(luaAppHandles::Cast<wxWindow>(host->GetParentWindow()));
    wxXmlNode* node = context.GetNode();
    // Fewer than one row or column would make a board without cells: the
    // node's mistake is reported and the board keeps the usual size.
    const vpeBoardRules::Matrix matrix = vpeBoardRules::ReadMatrix(node);
    const bool empty = matrix.rows < 1 || matrix.columns < 1;
    advTools::Assert(!empty);
    vpeDisplayBoard* board = vpeDisplayBoard::MakeForScript(context, node, host);
    if (!board)
        return FailNil(L);
    if (empty)
        board->SetMatrix(kDefaultRows, kDefaultColumns, matrix.blocUnit, matrix.target);
    luaTools::PushWnd(L, board);
    return 1;
}

int ConfigDisplayBoard(lua_State* L)
{
    luaApp* host = luaApp::GetFromState(L);
    wxXmlNode* node = lua_gettop(L) >= 1 ? luaTools::CheckXmlNode(L, 1) : nullptr;
    if (!host || !node)
        return FailBool(L);
    vpeDisplayBoardConfig dialog(advContext().SetParent(luaAppHandles::Cast<wxWindow>(host->GetParentWindow())), node,
                                 host);
    dialog.ShowModal();
    return Bool(L, true);
}

// Rows and columns below one are refused: the matrix stays as it was.
int SetMatrix(lua_State* L)
{
    vpeDisplayBoard* board = Board(L);
    int values[3];
    if (!board || lua_gettop(L) < 3 || !IntArgs(L, 2, {0, 0, 16}, values) || values[0] < 1 || values[1] < 1)
        return FailBool(L);
    board->SetMatrix(values[0], values[1], values[2], luaTools::GetArgString(L, 5, wxString()));
    return Bool(L, true);
}

// ------------------------------------------------------------ clearing and redrawing
int MatrixClear(lua_State* L)
{
    vpeDisplayBoard* board = Board(L);
    if (!board)
        return FailBool(L);
    board->MatrixClear();
    return Bool(L, true);
}

int MatrixRefresh(lua_State* L)
{
    vpeDisplayBoard* board = Board(L);
    if (!board)
        return FailBool(L);
    board->MatrixRefresh();
    return Bool(L, true);
}

// Rows (columns) first to last, last defaulting to first.
template <void (vpeDisplayBoard::*Act)(int, int)>
int MatrixLines(lua_State* L)
{
    vpeDisplayBoard* board = Board(L);
    int first = 0, last = 0;
    if (!board || lua_gettop(L) < 2 || !IntArg(L, 2, 0, first) || !IntArg(L, 3, first, last))
        return FailBool(L);
    (board->*Act)(first, last);
    return Bool(L, true);
}

// Rows firstRow to lastRow, columns firstCol to lastCol: the script gives
// both rows first, the board takes the first cell first.
template <void (vpeDisplayBoard::*Act)(int, int, int, int)>
int MatrixRect(lua_State* L)
{
    vpeDisplayBoard* board = Board(L);
    int v[4];
    if (!board || lua_gettop(L) < 5 || !IntArgs(L, 2, {0, 0, 0, 0}, v))
        return FailBool(L);
    (board->*Act)(v[0], v[2], v[1], v[3]);
    return Bool(L, true);
}

// ------------------------------------------------------------ writing
int MatrixSetText(lua_State* L)
{
    vpeDisplayBoard* board = Board(L);
    int at[2];
    if (!board || lua_gettop(L) < 4 || !IntArgs(L, 3, {0, 0}, at))
        return FailBool(L);
    const wxString text = luaTools::GetArgString(L, 2, wxString());
    if (!text.empty())
    {
        // The cells the text covers, continuing on the next rows.
        const int lastCol = static_cast<int>(std::min<int64_t>(int64_t{at[1]} + static_cast<int64_t>(text.length()) - 1,
                                                               std::numeric_limits<int32_t>::max()));
        if (const vpeColor* colour = luaTools::CheckColor(L, 5))
            board->MatrixSetTextColor(vpeToColour(*colour), at[0], at[1], at[0], lastCol, false);
        if (const vpeColor* colour = luaTools::CheckColor(L, 6))
            board->MatrixSetBkColor(vpeToColour(*colour), at[0], at[1], at[0], lastCol, false);
    }
    board->MatrixSetText(text, at[0], at[1], false);
    return Bool(L, true);
}

// Bounds in the order first row, first column, last row, last column.
template <void (vpeDisplayBoard::*Act)(const wxColour&, int, int, int, int, bool)>
int MatrixSetColour(lua_State* L)
{
    vpeDisplayBoard* board = Board(L);
    const vpeColor* colour = luaTools::CheckColor(L, 2);
    int v[4];
    if (!board || !colour || lua_gettop(L) < 6 || !IntArgs(L, 3, {0, 0, 0, 0}, v))
        return FailBool(L);
    (board->*Act)(vpeToColour(*colour), v[0], v[1], v[2], v[3], luaTools::GetArgBool(L, 7, false));
    return Bool(L, true);
}

// ------------------------------------------------------------ reading
int MatrixGetText(lua_State* L)
{
    vpeDisplayBoard* board = Board(L);
    int v[4];
    if (!board || lua_gettop(L) != 5 || !IntArgs(L, 2, {0, 0, 0, 0}, v))
        return FailNil(L);
    luaText::Push(L, board->MatrixGetText(v[0], v[1], v[2], v[3]));
    return 1;
}

template <wxColour (vpeDisplayBoard::*Get)(int, int) const>
int MatrixGetColour(lua_State* L)
{
    vpeDisplayBoard* board = Board(L);
    int v[2];
    if (!board || lua_gettop(L) < 3 || !IntArgs(L, 2, {0, 0}, v))
        return FailNil(L);
    luaTools::PushColor(L, vpeFromColour((board->*Get)(v[0], v[1])));
    return 1;
}

template <int (vpeDisplayBoard::*Get)() const>
int MatrixCount(lua_State* L)
{
    vpeDisplayBoard* board = Board(L);
    if (!board)
        return advTools::Assert(false), Int(L, 0);
    return Int(L, (board->*Get)());
}

template <int (vpeDisplayBoard::*Get)() const>
int MatrixSettingInt(lua_State* L)
{
    vpeDisplayBoard* board = Board(L);
    if (!board)
        return FailNil(L);
    return Int(L, (board->*Get)());
}

template <wxString (vpeDisplayBoard::*Get)() const>
int MatrixSettingText(lua_State* L)
{
    vpeDisplayBoard* board = Board(L);
    if (!board)
        return FailNil(L);
    luaText::Push(L, (board->*Get)());
    return 1;
}
} // namespace luaWndBoard

const luaL_Reg luaWndDetail::kBoardFunctions[] = {
    {"CreateDisplayBoard", luaWndBoard::CreateDisplayBoard},
    {"ConfigDisplayBoard", luaWndBoard::ConfigDisplayBoard},
    {"SetMatrix", luaWndBoard::SetMatrix},
    {"MatrixClear", luaWndBoard::MatrixClear},
    {"MatrixClearRow", luaWndBoard::MatrixLines<&vpeDisplayBoard::MatrixClearRow>},
    {"MatrixClearCol", luaWndBoard::MatrixLines<&vpeDisplayBoard::MatrixClearCol>},
    {"MatrixClearRect", luaWndBoard::MatrixRect<&vpeDisplayBoard::ClearCells>},
    {"MatrixRefresh", luaWndBoard::MatrixRefresh},
    {"MatrixRefreshRow", luaWndBoard::MatrixLines<&vpeDisplayBoard::MatrixRefreshRow>},
    {"MatrixRefreshCol", luaWndBoard::MatrixLines<&vpeDisplayBoard::MatrixRefreshCol>},
    {"MatrixRefreshRect", luaWndBoard::MatrixRect<&vpeDisplayBoard::RefreshCells>},
    {"MatrixSetText", luaWndBoard::MatrixSetText},
    {"MatrixSetTextColor", luaWndBoard::MatrixSetColour<&vpeDisplayBoard::MatrixSetTextColor>},
    {"MatrixSetBkColor", luaWndBoard::MatrixSetColour<&vpeDisplayBoard::MatrixSetBkColor>},
    {"MatrixGetText", luaWndBoard::MatrixGetText},
    {"MatrixGetTextColor", luaWndBoard::MatrixGetColour<&vpeDisplayBoard::MatrixGetTextColor>},
    {"MatrixGetBkColor", luaWndBoard::MatrixGetColour<&vpeDisplayBoard::MatrixGetBkColor>},
    {"MatrixGetRowCount", luaWndBoard::MatrixCount<&vpeDisplayBoard::GetRowCount>},
    {"MatrixGetColumnCount", luaWndBoard::MatrixCount<&vpeDisplayBoard::GetColumnCount>},
    {"MatrixGetBlocUnitCount", luaWndBoard::MatrixCount<&vpeDisplayBoard::GetBlocUnitCount>},
    {"MatrixGetTarget", luaWndBoard::MatrixSettingText<&vpeDisplayBoard::GetTarget>},
    {"MatrixGetMode", luaWndBoard::MatrixSettingText<&vpeDisplayBoard::GetMode>},
    {"MatrixGetOptionFinish", luaWndBoard::MatrixSettingText<&vpeDisplayBoard::GetOptionFinish>},
    {"MatrixGetRunningTime", luaWndBoard::MatrixSettingInt<&vpeDisplayBoard::GetRunningTime>},
    {"MatrixGetDelayFinish", luaWndBoard::MatrixSettingInt<&vpeDisplayBoard::GetDelayFinish>},
    {"MatrixGetDelayInter", luaWndBoard::MatrixSettingInt<&vpeDisplayBoard::GetDelayInter>},
    {"MatrixGetDelayList", luaWndBoard::MatrixSettingInt<&vpeDisplayBoard::GetDelayList>},
    {nullptr, nullptr},
};
