// Spreadsheet workbooks (XLSX) through libxlsxwriter, for the page engine's
// outputs: pages laid onto a grid of cells whose boundaries come from the
// objects' edges (a text in a cell or a merged block, formatted from its
// font, alignment, colours and border; a picture stretched from its first
// cell), and tables written as plain lists.
//
// Boundaries are tenths of a millimetre. Identical cell formats are made
// once per workbook. Names, texts and file names are UTF-8. Main thread only.
#pragma once

#include <map>
#include <tuple>
#include <vector>

#include <wx/string.h>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;
class sqlTable;
class vpeObject;
class vpeObjectImage;
class vpeObjectText;

class vpeXlsxWriter
{
public:
    // No workbook for an empty name or a path that cannot be written.
    explicit vpeXlsxWriter(const wxString& fileName);
    ~vpeXlsxWriter();
    vpeXlsxWriter(const vpeXlsxWriter&) = delete;
    vpeXlsxWriter& operator=(const vpeXlsxWriter&) = delete;

    bool IsOk() const { return m_workbook != nullptr; }
    // The new sheet; null without a workbook.
    lxw_worksheet* AddSheet(const wxString& name);
    // Sorts both lists, drops the leading values not above 0 and merges
    // values within the tolerance, then sizes the columns from the x list
    // (104 characters per 210 mm). False without a workbook or sheet.
    bool SetColumns(lxw_worksheet* sheet, std::vector<int>& x, std::vector<int>& y, int tolerance);
    // A text or picture object onto the grid; other kinds write nothing.
    void WriteObject(lxw_worksheet* sheet, const vpeObject* object, const std::vector<int>& x,
                     const std::vector<int>& y);
    // Writes the file; true when it was written, and true without a
    // workbook (nothing to write). The workbook is dropped either way.
    bool Close();

    // One sheet "Données": bold, centred, medium-bordered headers, thin-
    // bordered cells aligned as their columns. False when the file is not
    // written.
    static bool SaveTable(const sqlTable& table, const wxString& fileName);
    // "Données Formatées" (the texts as shown) and "Données Brutes" (the
    // values' canonical texts).
    static bool SaveTableFormattedAndRaw(const sqlTable& table, const wxString& fileName);

    // The cell block of a rectangle on prepared boundaries: first and last
    // column and row. False when the object falls outside the grid.
    static bool CellBlock(int x, int y, int width, int height, const std::vector<int>& xs, const std::vector<int>& ys,
                          int& r0, int& c0, int& r1, int& c1);
    // Whether the file can be created or replaced.
    static bool IsWritable(const wxString& fileName);

private:
    void WriteText(lxw_worksheet* sheet, const vpeObjectText& text, const std::vector<int>& x,
                   const std::vector<int>& y);
    void WriteImage(lxw_worksheet* sheet, const vpeObjectImage& image, const std::vector<int>& x,
                    const std::vector<int>& y);
    lxw_format* TextFormat(const vpeObjectText& text);

    lxw_workbook* m_workbook = nullptr;
    // Face, points, bold, italic, underline, strike-out, horizontal and
    // vertical alignment, font colour, border colour (-1 none), fill (-1
    // none).
    using FormatKey = std::tuple<wxString, int, bool, bool, bool, bool, int, int, long, long, long>;
    std::map<FormatKey, lxw_format*> m_formats;
};
