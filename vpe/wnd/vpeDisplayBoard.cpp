/*
 * Draws a character grid as text objects on an editor canvas and lets a Lua script fill it. Create
 * builds the panel and canvas, SetMatrix creates the cells in id order, and LayoutCells gives them
 * position and font on a resize or a full refresh. Range operations go through ForRange to reach
 * cells, and writes that ask for a refresh hand the touched cells to RefreshObjects. In the other
 * direction, SynchroRows calls back into the script through a host pointer checked against its
 * token, and the idle handler destroys the board once that check fails.
 */
#include "vpeDisplayBoard.h"

#include <algorithm>
#include <string>
#include <vector>

#include <wx/dcclient.h>
#include <wx/log.h>
#include <wx/xml/xml.h>

#include "advAppServices.h"
#include "advBitmap.h"
#include "advContext.h"
#include "advHandleTokens.h"
#include "advMenu.h"
#include "advMessage.h"
#include "advTools.h"
#include "luaAppConsole.h"
#include "vpeBoardRules.h"
#include "vpeContainer.h"
#include "vpeContext.h"
#include "vpeConvert.h"
#include "vpeEditor.h"
#include "vpeObject.h"

// The Lua header declares C functions without a C++ guard, so the linkage is given here; otherwise
// the linker would look for mangled names.
extern "C"
{
#include <lua.h>
}

// Lets wxWidgets build a board by class name through the default constructor. Such a board has no
// editor until Create runs, one reason the cell methods test m_editor.
wxIMPLEMENT_DYNAMIC_CLASS(vpeDisplayBoard, advPanel);

namespace
{
// The one style every cell is made from.
vpeContext BoardCellStyle()
{
    vpeContext style(1);
    style.SetTextObject(" ")
        .SetFontName("Consolas")
        .SetFontSize(12)
        .SetFontWeight(92)
        .SetFontAdjust(0)
        .SetAlign(2304)
        .SetFontColor(vpeColor(0, 128, 0, 255))
        .SetBackgroundMode(vpeBACKGROUND_SOLID)
        .SetBackgroundColor(vpeColor(0, 0, 0, 255))
        .SetBorder(15)
        .SetPenSize(1)
        .SetPenColor(vpeColor(10, 10, 10, 255))
        .SetSpacing(1)
        .SetObjStyle(1);
    return style;
}
} // namespace

vpeDisplayBoard::~vpeDisplayBoard() = default;

int vpeDisplayBoard::GetConfigurationId()
{
    // Reserved on the first call and then the same for every board, so the id bound in Create is
    // the one AppendContextMenu puts in the menu.
    static const int id = advTools::ReserveIds(1);
    return id;
}

int vpeDisplayBoard::GetMessageId()
{
    static const int id = advTools::ReserveIds(1);
    return id;
}

bool vpeDisplayBoard::Create(const advContext& context)
{
    // The panel window must exist first, because the editor is created as its child.
    if (!CreateFromContext(context))
        return false;
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_editor = new vpeEditor(1, 1);
    m_editor->SetDocumentMode(0);
    if (!m_editor->Create(advContext().SetParent(this)))
    {
        m_editor = nullptr;
        return false;
    }
    // Nothing is drawn, as the editor covers the panel, but constructing the paint DC validates
    // the damaged area; without it Windows would keep sending paint messages.
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) { wxPaintDC acknowledge(this); });
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    // An empty size, as when minimised, is ignored so the cells keep their last layout. Skip lets
    // the other size handlers run.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        if (event.GetSize().x > 0 && event.GetSize().y > 0)
            LayoutCells();
        event.Skip();
    });
    Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent&) {
        advMenu menu;
        AppendContextMenu(&menu);
        PopupMenu(&menu);
    });
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OpenConfiguration(); }, GetConfigurationId());
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OpenMessage(); }, GetMessageId());
    Bind(wxEVT_IDLE, &vpeDisplayBoard::OnIdle, this);
    return true;
}

vpeDisplayBoard* vpeDisplayBoard::MakeForScript(const advContext& context, wxXmlNode* node, luaAppConsole* console)
{
    auto* board = new vpeDisplayBoard();
    if (!board->Create(context))
    {
        board->Destroy();
        return nullptr;
    }
    advTools::Assert(node != nullptr);
    // Kept as a plain pointer and never deleted here: GetNode and later ApplyNode calls use it, so
    // the node must stay alive as long as the board relies on it.
    board->m_node = node;
    board->ApplyNode();
    board->SetConsole(console);
    board->Show();
    return board;
}

void vpeDisplayBoard::ApplyNode()
{
    const vpeBoardRules::Matrix matrix = vpeBoardRules::ReadMatrix(m_node);
    SetMatrix(matrix.rows, matrix.columns, matrix.blocUnit, matrix.target);
    ReadSettings(m_node);
}

void vpeDisplayBoard::SetConsole(luaAppConsole* console)
{
    // Pointer and token are stored together, since a raw pointer can't tell whether its object
    // still lives. Reach the host through GetConsole, not through m_console.
    m_console = console;
    m_consoleToken = advHandleTokens::Acquire(console);
}

luaAppConsole* vpeDisplayBoard::GetConsole() const
{
    return m_console && advHandleTokens::IsCurrent(m_console, m_consoleToken) ? m_console : nullptr;
}

void vpeDisplayBoard::OnIdle(wxIdleEvent& event)
{
    event.Skip();
    // Leaves when no host was ever set or when it still lives. Clearing m_console below makes
    // later idle events stop here too, so Destroy is queued only once.
    if (!m_console || GetConsole())
        return;
    // The script that made the board is gone (its device was reloaded or
    // closed): the board goes with it.
    wxLogMessage("vpeDisplayBoard: script host gone, board closed");
    m_console = nullptr;
    // Not inside the idle walk over the windows: once it has returned.
    CallAfter([this] { Destroy(); });
}

void vpeDisplayBoard::SetMatrix(int rows, int columns, int blocUnit, const wxString& target)
{
    if (!m_editor)
        return;
    // The limits are applied before the sizes are stored, because m_rows and m_columns drive the
    // creation loops and every later id calculation.
    const wxString clamped = vpeBoardRules::ClampMatrix(rows, columns);
    if (!clamped.empty())
        advMessage::Report(advAppServices::MessageMain(), clamped, advMESSAGE_WARNING);
    // Old cells go first and new ones are made row by row, since Cell finds them by creation
    // order: with 20 columns, the cell at (2, 3) has id 43.
    m_editor->RemoveAllPages();
    m_rows = rows;
    m_columns = columns;
    m_target = target;
    m_blocUnit = blocUnit;
    const vpeContext style = BoardCellStyle();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            m_editor->CreateObject(style);
}

void vpeDisplayBoard::ReadSettings(wxXmlNode* node)
{
    advTools::Assert(node != nullptr);
    m_node = node;
    m_mode = vpeBoardRules::Setting(node, "mode", wxString());
    m_runningTime = vpeBoardRules::SettingInt(node, "running_time", 1000);
    m_delayFinish = vpeBoardRules::SettingInt(node, "delay_finish", 5000);
    m_delayInter = vpeBoardRules::SettingInt(node, "delay_inter", 3000);
    m_delayList = vpeBoardRules::SettingInt(node, "delay_list", 10000);
    m_optionFinish = vpeBoardRules::Setting(node, "option_finish", wxString());
}

vpeObjectText* vpeDisplayBoard::Cell(int id) const
{
    if (!m_editor || id < 0 || id >= m_rows * m_columns)
        return nullptr;
    // The cast gives null for an object that isn't text, so callers must test the result even for
    // an id in range.
    return dynamic_cast<vpeObjectText*>(m_editor->GetContainer()->GetObject(id));
}

template <typename Action>
void vpeDisplayBoard::ForRange(int firstRow, int firstCol, int lastRow, int lastCol, Action action) const
{
    if (m_rows <= 0 || m_columns <= 0)
        return;
    // Cells by linear id r x columns + c, so a column past the last goes on
    // into the next row. Only the matrix's rows are walked, and within each
    // only the columns whose id falls inside the matrix: however wide the
    // range asked, no more than the matrix is visited per row.
    const int64_t columns = m_columns;
    const int64_t count = static_cast<int64_t>(m_rows) * columns;
    // Rows are clipped to the matrix, and a reversed range simply runs no pass.
    const int64_t rowLow = std::max<int64_t>(firstRow, 0);
    const int64_t rowHigh = std::min<int64_t>(lastRow, m_rows - 1);
    for (int64_t r = rowLow; r <= rowHigh; ++r)
    {
        // In a 7 x 20 matrix, row 1 has base 20, so columns 18 to 22 visit ids 38 to 42, the last
        // three lying in row 2. Columns may run from -20 (id 0) to 119 (id 139). Over several rows
        // such overflow meets cells twice: rows 0 to 1 with columns 0 to 25 visit ids 20 to 25 in
        // both passes.
        const int64_t base = r * columns;
        const int64_t colLow = std::max<int64_t>(firstCol, -base);
        const int64_t colHigh = std::min<int64_t>(lastCol, count - 1 - base);
        for (int64_t c = colLow; c <= colHigh; ++c)
            if (vpeObjectText* cell = Cell(static_cast<int>(base + c)))
                action(cell);
    }
}

void vpeDisplayBoard::MatrixClear()
{
    ClearCells(0, 0, m_rows - 1, m_columns - 1);
}

void vpeDisplayBoard::MatrixClearRow(int first, int last)
{
    ClearCells(first, 0, last, m_columns - 1);
}

void vpeDisplayBoard::MatrixClearCol(int first, int last)
{
    ClearCells(0, first, m_rows - 1, last);
}

void vpeDisplayBoard::ClearCells(int firstRow, int firstCol, int lastRow, int lastCol)
{
    // Writes the same space a new cell starts with and leaves the colours alone. No refresh is
    // requested here, so the caller does that.
    ForRange(firstRow, firstCol, lastRow, lastCol, [](vpeObjectText* cell) { cell->SetText(" "); });
}

void vpeDisplayBoard::MatrixRefresh()
{
    // Layout comes first so that the rectangles invalidated next are the new ones.
    LayoutCells();
    RefreshCells(0, 0, m_rows - 1, m_columns - 1);
    // The whole canvas as well: the cells cover it, and its next paint then
    // shows the new layout wherever the cells were before.
    if (m_editor)
        m_editor->Refresh(false);
}

void vpeDisplayBoard::MatrixRefreshRow(int first, int last)
{
    RefreshCells(first, 0, last, m_columns - 1);
}

void vpeDisplayBoard::MatrixRefreshCol(int first, int last)
{
    RefreshCells(0, first, m_rows - 1, last);
}

void vpeDisplayBoard::RefreshCells(int firstRow, int firstCol, int lastRow, int lastCol)
{
    std::vector<const vpeObject*> cells;
    ForRange(firstRow, firstCol, lastRow, lastCol, [&cells](vpeObjectText* cell) { cells.push_back(cell); });
    RefreshObjects(cells);
}

void vpeDisplayBoard::RefreshObjects(const std::vector<const vpeObject*>& cells)
{
    // One invalidated rectangle for all the cells: the window repaints them
    // in one paint, however many were asked.
    if (m_editor && !cells.empty())
        m_editor->GetEngine()->RefreshObjects(cells, true);
}

int vpeDisplayBoard::MatrixSetText(const wxString& text, int row, int column, bool refresh)
{
    // Cell ids in 64 bits: a script's row far past the matrix must not wrap
    // round onto a cell.
    const int64_t count = static_cast<int64_t>(m_rows) * m_columns;
    // With 20 columns, "ABCD" at (1, 18) starts at id 38, so C and D land in (2, 0) and (2, 1).
    // The id advances for skipped characters too: from (0, -2), the third character is the first
    // one shown.
    int64_t id = static_cast<int64_t>(row) * m_columns + column;
    std::vector<const vpeObject*> written;
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it, ++id)
        if (vpeObjectText* cell = id >= 0 && id < count ? Cell(static_cast<int>(id)) : nullptr)
        {
            cell->SetText(wxString(*it));
            if (refresh)
                written.push_back(cell);
        }
    RefreshObjects(written);
    // Counts the whole text, including characters that fell outside the matrix, so it isn't the
    // number of cells written.
    return static_cast<int>(text.length());
}

wxString vpeDisplayBoard::MatrixGetText(int firstRow, int firstCol, int lastRow, int lastCol) const
{
    wxString text;
    // Cell texts are joined row after row with no separator between rows.
    ForRange(firstRow, firstCol, lastRow, lastCol, [&text](vpeObjectText* cell) { text += cell->GetText(); });
    return text;
}

void vpeDisplayBoard::MatrixSetTextColor(const wxColour& colour, int firstRow, int firstCol, int lastRow, int lastCol,
                                         bool refresh)
{
    std::vector<const vpeObject*> changed;
    ForRange(firstRow, firstCol, lastRow, lastCol, [&](vpeObjectText* cell) {
        cell->SetFontColor(colour);
        if (refresh)
            changed.push_back(cell);
    });
    RefreshObjects(changed);
}

void vpeDisplayBoard::MatrixSetBkColor(const wxColour& colour, int firstRow, int firstCol, int lastRow, int lastCol,
                                       bool refresh)
{
    const vpeColor background = vpeFromColour(colour);
    std::vector<const vpeObject*> changed;
    ForRange(firstRow, firstCol, lastRow, lastCol, [&](vpeObjectText* cell) {
        // Both ends get the same colour, which is why MatrixGetBkColor need read only the start.
        cell->SetBkColorStart(background);
        cell->SetBkColorEnd(background);
        if (refresh)
            changed.push_back(cell);
    });
    RefreshObjects(changed);
}

wxColour vpeDisplayBoard::MatrixGetTextColor(int row, int column) const
{
    // Row and column are checked separately, so unlike in the range methods a column past the last
    // doesn't continue on the next row.
    const vpeObjectText* cell =
        row >= 0 && row < m_rows && column >= 0 && column < m_columns ? Cell(row * m_columns + column) : nullptr;
    if (!advTools::Assert(cell != nullptr))
        return *wxBLACK;
    return cell->GetFontColor();
}

wxColour vpeDisplayBoard::MatrixGetBkColor(int row, int column) const
{
    const vpeObjectText* cell =
        row >= 0 && row < m_rows && column >= 0 && column < m_columns ? Cell(row * m_columns + column) : nullptr;
    if (!advTools::Assert(cell != nullptr))
        return *wxBLACK;
    return vpeToColour(cell->GetBackgroundColorStart());
}

void vpeDisplayBoard::LayoutCells()
{
    // Also guards the divisions below against an empty matrix.
    if (!m_editor || m_rows <= 0 || m_columns <= 0)
        return;
    const wxRect client(GetClientSize());
    // Whole pixels only: a client area of 810 x 355 with 7 x 20 cells gives 40 x 50 each, leaving
    // 10 pixels at the right and 5 at the bottom without cells. The font is then 48 pixels high.
    const int w = client.width / m_columns;
    const int h = client.height / m_rows;
    // Every cell shares the cell style's font: the font of the cell height
    // is measured once (sizing a font by pixels measures text) and given to
    // each cell, not sized again per cell.
    const wxFont* source = nullptr;
    wxFont sized;
    for (int r = 0; r < m_rows; ++r)
        for (int c = 0; c < m_columns; ++c)
            if (vpeObjectText* cell = Cell(r * m_columns + c))
            {
                cell->SetRect(wxRect(client.x + c * w, client.y + r * h, w, h));
                const wxFont* font = cell->GetFont();
                // A cell 2 pixels high or less would ask for a font of no height, so it is placed
                // but keeps its present font.
                if (!font || h - 2 <= 0)
                    continue;
                if (font != source)
                {
                    source = font;
                    // The size is changed on a copy, leaving the font that the cell handed out as
                    // it was.
                    sized = *font;
                    sized.SetPixelSize(wxSize(0, h - 2));
                }
                cell->SetFont(sized);
            }
    // The editor draws itself when its size changes; an unchanged size
    // draws nothing here: the caller invalidates what it wants shown, and
    // the window paints it once.
    if (m_editor->GetRect() != client)
        m_editor->SetSize(client, wxSIZE_AUTO);
    m_editor->UpdateVirtualSize(false);
}

bool vpeDisplayBoard::SynchroRows(int first, int last)
{
    luaAppConsole* console = GetConsole();
    if (!console || !console->GetState())
    {
        // Logged only if a host had been set; a board that never had one returns false silently.
        if (m_console)
            wxLogMessage("vpeDisplayBoard: script host gone, rows not sent");
        return false;
    }
    lua_State* L = console->GetState();
    // Lua expects the function on the stack before its arguments, in order: SynchroRows(2, 4) ends
    // up as SynchroRow("2", "4").
    lua_getglobal(L, "SynchroRow");
    if (!advTools::Assert(lua_isfunction(L, -1)))
    {
        // Removes the value lua_getglobal pushed, so a failed call leaves the script's stack as it
        // found it.
        lua_pop(L, 1);
        return false;
    }
    // The rows as plain decimal texts.
    lua_pushstring(L, std::to_string(first).c_str());
    lua_pushstring(L, std::to_string(last).c_str());
    return console->PCall(2, 0);
}

void vpeDisplayBoard::AppendContextMenu(wxMenu* menu)
{
    // AppendBitmap belongs to advMenu; any other kind of menu is left unchanged.
    auto* items = dynamic_cast<advMenu*>(menu);
    if (!items)
        return;
    items->AppendBitmap(GetConfigurationId(), "Configuration", "Configuration",
                        advBitmap("16x16_configure.png", wxBITMAP_TYPE_PNG));
    items->AppendBitmap(GetMessageId(), "Message", "Message", advBitmap("16x16_info.png", wxBITMAP_TYPE_PNG));
}
