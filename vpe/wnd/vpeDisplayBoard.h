// A display board: the on-screen image of an outside character board, a grid
// of rows x columns cells each holding one character with its text and
// background colours. A device script creates it, writes the cells, and is
// asked through its function "SynchroRow" (first, last row as texts) to send
// rows to the outside board; the program never talks to that board. The
// cells are the text objects of an editor's canvas, the cell at (r, c) being
// the object r x columns + c; a column past the last continues on the next
// row, ids outside the matrix are skipped, and a range walks only the
// matrix's rows. The settings live in the board's
// node of the settings document and are edited by the configuration and
// message dialogs (context menu "Configuration", "Message").
//
// The script's host is held through a weak reference: once that host is
// gone (a device reload replaces it) the board calls nothing in it and
// closes itself, the reloaded script making its own. Rows and columns are
// held to 64 x 256 (vpeBoardRules). Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include <wx/colour.h>

#include "advPanel.h"

class luaAppConsole;
class vpeEditor;
class vpeObject;
class vpeObjectText;
class wxXmlNode;

class vpeDisplayBoard : public advPanel
{
public:
    vpeDisplayBoard() = default;
    ~vpeDisplayBoard() override;

    // The panel, then its editor (window canvas) covering it; false when
    // either cannot be made.
    bool Create(const advContext& context);
    // The board a script gets: created, matrix and settings from the node
    // (7 x 20, block unit 16 and the defaults without one), the host set.
    static vpeDisplayBoard* MakeForScript(const advContext& context, wxXmlNode* node, luaAppConsole* console);

    // Rebuilds every cell (a space, the cell style) after removing the old
    // ones; rows and columns held to the maximum (reported), 0 or less gives
    // no cell. Nothing is placed until LayoutCells.
    void SetMatrix(int rows, int columns, int blocUnit, const wxString& target);
    // Keeps the node and reads "mode", "running_time", "delay_finish",
    // "delay_inter", "delay_list", "option_finish" (defaults without node).
    void ReadSettings(wxXmlNode* node);
    // Rebuilds the matrix from the node's "row", "col", "bloc_unit",
    // "target", then ReadSettings: what a validated configuration does.
    void ApplyNode();

    void SetConsole(luaAppConsole* console);
    // The script's host while it lives, else null.
    luaAppConsole* GetConsole() const;
    wxXmlNode* GetNode() const { return m_node; }
    vpeEditor* GetEditor() const { return m_editor; }

    // ---------------------------------------------------------------- cells (rows and columns from 0)
    void MatrixClear();
    void MatrixClearRow(int first, int last);
    void MatrixClearCol(int first, int last);
    void ClearCells(int firstRow, int firstCol, int lastRow, int lastCol);
    // The refreshes (and the writes asked to refresh) invalidate the cells
    // of the range as one rectangle: the window repaints them all in its
    // next paint, once, however many cells changed. MatrixRefresh lays the
    // cells out first.
    void MatrixRefresh();
    void MatrixRefreshRow(int first, int last);
    void MatrixRefreshCol(int first, int last);
    void RefreshCells(int firstRow, int firstCol, int lastRow, int lastCol);
    // One character per cell from (row, column) on; the text's length.
    int MatrixSetText(const wxString& text, int row, int column, bool refresh);
    wxString MatrixGetText(int firstRow, int firstCol, int lastRow, int lastCol) const;
    void MatrixSetTextColor(const wxColour& colour, int firstRow, int firstCol, int lastRow, int lastCol, bool refresh);
    void MatrixSetBkColor(const wxColour& colour, int firstRow, int firstCol, int lastRow, int lastCol, bool refresh);
    // Black, with an assertion, outside the matrix.
    wxColour MatrixGetTextColor(int row, int column) const;
    wxColour MatrixGetBkColor(int row, int column) const;

    int GetRowCount() const { return m_rows; }
    int GetColumnCount() const { return m_columns; }
    int GetBlocUnitCount() const { return m_blocUnit; }
    wxString GetTarget() const { return m_target; }
    wxString GetMode() const { return m_mode; }
    wxString GetOptionFinish() const { return m_optionFinish; }
    int GetRunningTime() const { return m_runningTime; }
    int GetDelayFinish() const { return m_delayFinish; }
    int GetDelayInter() const { return m_delayInter; }
    int GetDelayList() const { return m_delayList; }

    // Places the cells in the client area: width / columns by height / rows
    // pixels, the font 2 pixels less than the cell's height. Draws nothing
    // itself (the editor draws when its size changes).
    void LayoutCells();
    // Calls the script's SynchroRow(first, last) with the rows as decimal
    // texts; true when it ran without error. False without a living host
    // (logged), without the function (assertion) or on a Lua error
    // (reported by the host).
    bool SynchroRows(int first, int last);
    bool SynchroAll() { return SynchroRows(0, m_rows - 1); }

    // "Configuration" and "Message", without the base panel's items.
    void AppendContextMenu(wxMenu* menu) override;
    static int GetConfigurationId();
    static int GetMessageId();
    // The two commands (also the menu's).
    int OpenConfiguration();
    int OpenMessage();

private:
    vpeObjectText* Cell(int id) const;
    // Invalidates the cells' rectangle once (nothing for none).
    void RefreshObjects(const std::vector<const vpeObject*>& cells);
    template <typename Action>
    void ForRange(int firstRow, int firstCol, int lastRow, int lastCol, Action action) const;
    // Closes the board when its host is gone.
    void OnIdle(wxIdleEvent& event);

    vpeEditor* m_editor = nullptr;
    luaAppConsole* m_console = nullptr;
    uint64_t m_consoleToken = 0;
    wxString m_target;
    int m_rows = 0;
    int m_columns = 0;
    int m_blocUnit = 16;
    wxString m_mode;
    int m_runningTime = 1000;
    int m_delayFinish = 5000;
    int m_delayInter = 3000;
    int m_delayList = 10000;
    wxString m_optionFinish;
    wxXmlNode* m_node = nullptr;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(vpeDisplayBoard);
};
