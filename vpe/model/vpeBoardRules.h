// What a display board and its two dialogs decide without a window: the
// board's settings read from its node (lenient integers, defaults, rows and
// columns held to a sane size), the running-time choice both ways, and the
// free message between the dialog's lines, the node's "|" text and the
// board's rows. The board and the dialogs (vpe_wnd) draw and bind events.
#pragma once

#include <vector>

#include <wx/string.h>

class wxXmlNode;

namespace vpeBoardRules
{
// Largest board the program builds: a typo such as row="7000" would
// otherwise make millions of cells.
inline constexpr int kMaxRows = 64;
inline constexpr int kMaxColumns = 256;

// The node's attribute, or the default when absent (or without node).
wxString Setting(const wxXmlNode* node, const wxString& name, const wxString& def);
// The same read as an integer: leading digits, 0 when there are none.
int SettingInt(const wxXmlNode* node, const wxString& name, int def);

struct Matrix
{
    int rows = 7;
    int columns = 20;
    int blocUnit = 16;
    wxString target;
    // Empty, or the message telling that rows or columns were held.
    wxString clamped;
};
// "row" (7), "col" (20), "bloc_unit" (16), "target" (empty) of the node;
// rows and columns below 0 read 0, above the maximum the maximum.
Matrix ReadMatrix(const wxXmlNode* node);
// Rows and columns within 0 and the maximum; the message when changed.
wxString ClampMatrix(int& rows, int& columns);

// Running-time choices: 0 "Seconde", 1 "1/10 de Seconde", 2 "Aucun".
std::vector<wxString> RunningTimeLabels();
// The choice of a stored value: <= 0 "Aucun", 100 tenths, else seconds.
int RunningTimeChoice(int milliseconds);
// The value stored for a choice (-1, no choice: 1000).
int RunningTimeValue(int choice);

// The node's message ("A|B") as the dialog's lines ("A\nB").
wxString MessageToLines(const wxString& stored);
// The dialog's text as stored: each line end (CR LF, LF or CR) becomes one
// "|"; a blank line stays (between two lines it gives "||").
wxString LinesToMessage(const wxString& text);
// The rows the board shows for a stored message: one per line, blank ones
// kept, each cut to the board's width; a final empty line is dropped.
std::vector<wxString> MessageRows(const wxString& stored, int columns);
} // namespace vpeBoardRules
