/*
 * Writes XLSX workbooks through libxlsxwriter in two ways. For pages, an instance holds one open
 * workbook: AddSheet gives a sheet, SetColumns turns the collected edges into the grid, and
 * WriteObject then places objects by looking their edges up in those same prepared lists, so the
 * grid must come first. Cell formats are cached by appearance while the workbook is open, and
 * Close both writes the file and ends their life. For tables, the two static savers open, fill and
 * close a workbook of their own and use no instance.
 */
#include "vpeXlsxWriter.h"

#include <algorithm>
#include <cmath>

#include <xlsxwriter.h>

#include <wx/filename.h>
#include <wx/font.h>

#include "advCellGrid.h"
#include "advTools.h"
#include "sqlData.h"
#include "sqlField.h"
#include "sqlTable.h"
#include "vpeContainer.h"
#include "vpeObject.h"

namespace
{
long Rgb(const wxColour& colour)
{
    // Packs the channels as 0xRRGGBB, the layout libxlsxwriter expects: 255, 64, 0 gives 0xFF4000.
    // The result is never negative, which lets TextFormat use -1 for "no colour".
    return (long{colour.Red()} << 16) | (long{colour.Green()} << 8) | colour.Blue();
}

long Rgb(const vpeColor& colour)
{
    return (long{colour.red} << 16) | (long{colour.green} << 8) | colour.blue;
}

std::string Utf8(const wxString& text)
{
    const wxScopedCharBuffer buffer = text.utf8_str();
    return std::string(buffer.data(), buffer.length());
}

// Header and cell formats of the table exports.
struct TableFormats
{
    // The workbook given to MakeTableFormats owns these, so they must not be used once it is
    // closed.
    lxw_format* header = nullptr;
    lxw_format* left = nullptr;
    lxw_format* right = nullptr;
    lxw_format* centre = nullptr;
};

lxw_format* CellFormat(lxw_workbook* workbook, uint8_t align, bool border)
{
    lxw_format* format = workbook_add_format(workbook);
    format_set_align(format, align);
    // The library keeps horizontal and vertical alignment apart, so this second call does not undo
    // the first.
    format_set_align(format, LXW_ALIGN_VERTICAL_CENTER);
    if (border)
        format_set_border(format, LXW_BORDER_THIN);
    return format;
}

TableFormats MakeTableFormats(lxw_workbook* workbook, bool border)
{
    // One set serves all sheets of the workbook. With border, the header gets a medium line and
    // the cells a thin one; without it, neither has a line.
    TableFormats formats;
    formats.header = workbook_add_format(workbook);
    format_set_align(formats.header, LXW_ALIGN_CENTER);
    format_set_align(formats.header, LXW_ALIGN_VERTICAL_CENTER);
    format_set_bold(formats.header);
    if (border)
        format_set_border(formats.header, LXW_BORDER_MEDIUM);
    formats.left = CellFormat(workbook, LXW_ALIGN_LEFT, border);
    formats.right = CellFormat(workbook, LXW_ALIGN_RIGHT, border);
    formats.centre = CellFormat(workbook, LXW_ALIGN_CENTER, border);
    return formats;
}

int ColumnTextWidth(const sqlTable& table, int column)
{
    // Counted in characters: a column with values up to 4 long under a 10-letter name gives 10, so
    // the header fits too.
    return std::max(table.GetColumnMaxLength(column), static_cast<int>(table.GetColumnName(column).length()));
}

void WriteString(lxw_worksheet* sheet, int row, int column, const wxString& text, lxw_format* format)
{
    // Rows and columns count from 0. A refused write goes to Assert and is not returned, so the
    // savers carry on with the next cell and their result does not reflect it.
    const lxw_error error = worksheet_write_string(sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                                                   Utf8(text).c_str(), format);
    advTools::Assert(error == LXW_NO_ERROR);
}

bool CloseWorkbook(lxw_workbook* workbook)
{
    // The library writes the file here and frees the workbook with its sheets and formats, even
    // when writing fails, so no pointer from it may be used afterwards.
    return workbook_close(workbook) == LXW_NO_ERROR;
}
} // namespace

vpeXlsxWriter::vpeXlsxWriter(const wxString& fileName)
{
    // The library writes the file only when closed: a path that cannot be
    // written makes no workbook, so that every call after says so at once.
    if (fileName.empty() || !IsWritable(fileName))
        return;
    m_workbook = workbook_new(Utf8(fileName).c_str());
}

vpeXlsxWriter::~vpeXlsxWriter()
{
    // The result is lost here; a caller that must know whether the file was written has to call
    // Close itself first.
    Close();
}

bool vpeXlsxWriter::IsWritable(const wxString& fileName)
{
    const wxFileName file(fileName);
    // A path ending in a separator names a folder and has no file part.
    if (file.GetFullName().empty())
        return false;
    // An existing file is judged by its own permission; for a new one it is the folder that must
    // accept writing.
    if (file.FileExists())
        return file.IsFileWritable();
    return file.IsDirWritable();
}

lxw_worksheet* vpeXlsxWriter::AddSheet(const wxString& name)
{
    // The sheet belongs to the workbook and is valid until Close. It is also null when the library
    // refuses the name, for instance a duplicate or one that is too long.
    return m_workbook ? workbook_add_worksheet(m_workbook, Utf8(name).c_str()) : nullptr;
}

bool vpeXlsxWriter::Close()
{
    if (!m_workbook)
        return true;
    // The member is cleared before closing, so a second Close, or the destructor after an explicit
    // one, finds nothing to do. The cache goes too, because its pointers die with the workbook.
    lxw_workbook* workbook = m_workbook;
    m_workbook = nullptr;
    m_formats.clear();
    return CloseWorkbook(workbook);
}

bool vpeXlsxWriter::SetColumns(lxw_worksheet* sheet, std::vector<int>& x, std::vector<int>& y, int tolerance)
{
    if (!m_workbook || !sheet)
        return false;
    // Both lists are changed in place, and these changed lists are the ones to pass to
    // WriteObject. Sorting comes first because dropping the leading values only works on ascending
    // order.
    for (std::vector<int>* list : {&x, &y})
    {
        std::sort(list->begin(), list->end());
        advCellGrid::RemoveLeadingUpTo(*list, 0);
        advCellGrid::MergeCloseValues(*list, tolerance);
    }
    // Column i runs from boundary i-1 to boundary i, and the first starts at 0. Boundaries 210 and
    // 1050 give spans 210 and 840, hence 10.4 and 41.6 characters, set as 11 and 42.
    int previous = 0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        const int span = x[i] - previous;
        if (span > 0)
        {
            const double width = span * 104.0 / 2100.0;
            // A span of 21 gives 1.04 and passes; 20 gives 0.99 and trips the check. The tolerance
            // given for merging therefore has to keep columns wide enough.
            advTools::Assert(width >= 1.0);
            worksheet_set_column(sheet, static_cast<lxw_col_t>(i), static_cast<lxw_col_t>(i), std::floor(width) + 1,
                                 nullptr);
        }
        previous = x[i];
    }
    return true;
}

bool vpeXlsxWriter::CellBlock(int x, int y, int width, int height, const std::vector<int>& xs,
                              const std::vector<int>& ys, int& r0, int& c0, int& r1, int& c1)
{
    // A cell lies after its starting boundary, hence the + 1, and is numbered like its ending one.
    // With boundaries 210 and 1050, an object at 210 of width 840 starts in column 1; its last
    // unit, 1049, is nearest to 1050, so it also ends in column 1.
    c0 = advCellGrid::NearestIndex(xs, x) + 1;
    c1 = advCellGrid::NearestIndex(xs, x + width - 1);
    r0 = advCellGrid::NearestIndex(ys, y) + 1;
    r1 = advCellGrid::NearestIndex(ys, y + height - 1);
    // An object narrower or shorter than the merge tolerance, or ending on
    // the first boundary, still gets its cell.
    if (xs.empty() || ys.empty())
        return false;
    // At 210 with width 5 the end, 214, is nearest to boundary 0, which would put the last column
    // before the first; it is raised to 1.
    c1 = std::max(c1, c0);
    r1 = std::max(r1, r0);
    return true;
}

void vpeXlsxWriter::WriteObject(lxw_worksheet* sheet, const vpeObject* object, const std::vector<int>& x,
                                const std::vector<int>& y)
{
    if (!object)
        return;
    // The casts are unchecked and rely on GetType matching the object's real class.
    if (object->GetType() == vpeOBJECT_TEXT)
        WriteText(sheet, *static_cast<const vpeObjectText*>(object), x, y);
    else if (object->GetType() == vpeOBJECT_IMAGE)
        WriteImage(sheet, *static_cast<const vpeObjectImage*>(object), x, y);
}

lxw_format* vpeXlsxWriter::TextFormat(const vpeObjectText& text)
{
    // Gathers everything that shapes the cell's look into a key and makes a format only for a key
    // not met before. An attribute added to the format must also join the key, or texts differing
    // only in it would share the first one's format. Without a font, the face is empty and the
    // font settings are left at the library's defaults.
    const vpeFont& record = text.GetFontRecord();
    const wxFont* font = text.GetFont();
    const wxString face = font ? font->GetFaceName() : wxString();
    const int points = font ? font->GetPointSize() : 0;
    const bool bold = font && (record.weight == 92 || record.weight == 93);
    const bool italic = font && record.style == 93;
    const bool underline = font && record.underlined;
    const bool strike = font && font->GetStrikethrough();
    const int align = text.GetAlign();
    // Centre is tested before right, so 0x300 centres, and neither bit means left. Vertically,
    // 0x800 wins over 0x400, and neither means top.
    const int horizontal = (align & 0x100) ? LXW_ALIGN_CENTER : ((align & 0x200) ? LXW_ALIGN_RIGHT : LXW_ALIGN_LEFT);
    const int vertical = (align & 0x800)   ? LXW_ALIGN_VERTICAL_CENTER
                         : (align & 0x400) ? LXW_ALIGN_VERTICAL_BOTTOM
                                           : LXW_ALIGN_VERTICAL_TOP;
    // Black packs to 0, which is a real colour, so the later tests are >= 0 and not > 0.
    const long border = text.GetPenBorder() == 15 ? Rgb(text.GetPenColor()) : -1;
    const long fill = text.GetBackgroundMode() != vpeBACKGROUND_TRANSPARENT ? Rgb(text.GetBackgroundColorStart()) : -1;
    const FormatKey key{face,   points, bold, italic, underline, strike, horizontal, vertical, Rgb(text.GetFontColor()),
                        border, fill};
    auto found = m_formats.find(key);
    if (found != m_formats.end())
        return found->second;
    lxw_format* format = workbook_add_format(m_workbook);
    // Nothing is cached on failure, so the next such text tries again. The library takes a null
    // format as its default look.
    if (!format)
        return nullptr;
    if (font)
    {
        format_set_font_name(format, Utf8(face).c_str());
        format_set_font_size(format, points);
        if (bold)
            format_set_bold(format);
        // Each applies on its own: an italic underlined text keeps both.
        if (italic)
            format_set_italic(format);
        if (underline)
            format_set_underline(format, LXW_UNDERLINE_SINGLE);
        if (strike)
            format_set_font_strikeout(format);
    }
    format_set_align(format, static_cast<uint8_t>(horizontal));
    format_set_align(format, static_cast<uint8_t>(vertical));
    format_set_font_color(format, static_cast<lxw_color_t>(Rgb(text.GetFontColor())));
    if (border >= 0)
    {
        format_set_border(format, LXW_BORDER_THIN);
        format_set_border_color(format, static_cast<lxw_color_t>(border));
    }
    if (fill >= 0)
    {
        format_set_pattern(format, LXW_PATTERN_SOLID);
        format_set_bg_color(format, static_cast<lxw_color_t>(fill));
    }
    // The map only refers to the format; the workbook owns it.
    m_formats.emplace(key, format);
    return format;
}

void vpeXlsxWriter::WriteText(lxw_worksheet* sheet, const vpeObjectText& text, const std::vector<int>& x,
                              const std::vector<int>& y)
{
    if (!m_workbook || !sheet)
        return;
    lxw_format* format = TextFormat(text);
    const wxRect rect = text.GetRect();
    int r0, c0, r1, c1;
    if (!CellBlock(rect.x, rect.y, rect.width, rect.height, x, y, r0, c0, r1, c1))
        return;
    const std::string value = Utf8(text.GetText());
    // The library refuses to merge a single cell, so a one-cell text is written directly.
    if (c0 == c1 && r0 == r1)
    {
        advTools::Assert(worksheet_write_string(sheet, static_cast<lxw_row_t>(r0), static_cast<lxw_col_t>(c0),
                                                value.c_str(), format) == LXW_NO_ERROR);
        return;
    }
    advTools::Assert(worksheet_merge_range(sheet, static_cast<lxw_row_t>(r0), static_cast<lxw_col_t>(c0),
                                           static_cast<lxw_row_t>(r1), static_cast<lxw_col_t>(c1), value.c_str(),
                                           format) == LXW_NO_ERROR);
    advTools::Assert(worksheet_write_string(sheet, static_cast<lxw_row_t>(r0), static_cast<lxw_col_t>(c0),
                                            value.c_str(), format) == LXW_NO_ERROR);
}

void vpeXlsxWriter::WriteImage(lxw_worksheet* sheet, const vpeObjectImage& image, const std::vector<int>& x,
                               const std::vector<int>& y)
{
    const wxImage* picture = image.GetImage();
    if (!m_workbook || !sheet || !picture || !picture->IsOk())
        return;
    const wxRect rect = image.GetRect();
    int r0, c0, r1, c1;
    if (!CellBlock(rect.x, rect.y, rect.width, rect.height, x, y, r0, c0, r1, c1))
        return;
    // The picture's natural size at 96 dots per inch: 96 pixels make 254 tenths of a millimetre.
    // These are the divisors of the scales below, hence the test for zero.
    const int w = advCellGrid::PixelsToTenthMm(picture->GetWidth(), 96);
    const int h = advCellGrid::PixelsToTenthMm(picture->GetHeight(), 96);
    if (w <= 0 || h <= 0)
        return;
    // The library reads pictures from disk, not from the wxImage, so a file name is needed: the
    // container's name for this picture first, then the object's own. The file is read again when
    // the workbook is closed and must still exist then.
    wxString name = image.GetContainer() ? image.GetContainer()->GetImageName(picture) : wxString();
    if (name.empty())
        name = image.GetImageName();
    if (name.empty() || !wxFileName::FileExists(name))
        return;
    lxw_image_options options{};
    // Width and height scale separately, so the picture fills its rectangle even if its
    // proportions change: 508 wide over a natural 254 gives 2.0.
    options.x_scale = static_cast<double>(rect.width) / w;
    options.y_scale = static_cast<double>(rect.height) / h;
    advTools::Assert(worksheet_insert_image_opt(sheet, static_cast<lxw_row_t>(r0), static_cast<lxw_col_t>(c0),
                                                Utf8(name).c_str(), &options) == LXW_NO_ERROR);
}

// ---------------------------------------------------------------- tables

bool vpeXlsxWriter::SaveTable(const sqlTable& table, const wxString& fileName)
{
    if (!IsWritable(fileName))
        return false;
    // From here on the function must end in CloseWorkbook, which both writes the file and frees
    // the workbook.
    lxw_workbook* workbook = workbook_new(Utf8(fileName).c_str());
    if (!workbook)
        return false;
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, Utf8(L"Donn\u00e9es").c_str());
    const TableFormats formats = MakeTableFormats(workbook, true);
    const int columns = table.GetNbColumns();
    for (int c = 0; c < columns; ++c)
    {
        worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), ColumnTextWidth(table, c) + 1,
                             nullptr);
        WriteString(sheet, 0, c, table.GetColumnName(c), formats.header);
    }
    for (int r = 0; r < table.GetNbRows(); ++r)
        for (int c = 0; c < columns; ++c)
        {
            const int align = table.GetColumnAlignment(c);
            // Either bit of 0x900 centres and is tested before right, so 0x300 centres as well.
            lxw_format* format = (align & 0x900) ? formats.centre : ((align & 0x200) ? formats.right : formats.left);
            // Row 0 holds the headers, so record 0 goes to row 1. GetCell takes the column first,
            // WriteString the row.
            WriteString(sheet, r + 1, c, table.GetCell(c, r), format);
        }
    return CloseWorkbook(workbook);
}

bool vpeXlsxWriter::SaveTableFormattedAndRaw(const sqlTable& table, const wxString& fileName)
{
    if (!IsWritable(fileName))
        return false;
    lxw_workbook* workbook = workbook_new(Utf8(fileName).c_str());
    if (!workbook)
        return false;
    lxw_worksheet* formatted = workbook_add_worksheet(workbook, Utf8(L"Donn\u00e9es Format\u00e9es").c_str());
    lxw_worksheet* raw = workbook_add_worksheet(workbook, Utf8(L"Donn\u00e9es Brutes").c_str());
    const TableFormats formats = MakeTableFormats(workbook, false);
    const int columns = table.GetNbColumns();
    for (int c = 0; c < columns; ++c)
    {
        const auto column = static_cast<lxw_col_t>(c);
        worksheet_set_column(formatted, column, column, ColumnTextWidth(table, c) + 1, nullptr);
        const sqlField* field = table.GetColumn(c);
        // A missing field counts as 0 and a negative width is raised to 0, so the raw column is at
        // least 1 wide.
        const int display = field ? field->GetWidth() : 0;
        worksheet_set_column(raw, column, column, std::max(display, 0) + 1, nullptr);
        WriteString(formatted, 0, c, table.GetColumnName(c), formats.header);
        WriteString(raw, 0, c, table.GetColumnName(c), formats.header);
    }
    for (int c = 0; c < columns; ++c)
    {
        const sqlField* field = table.GetColumn(c);
        // Alignment follows the field's type here, not the column's alignment as in SaveTable. It
        // holds for a whole column, which is why the outer loop runs over columns.
        lxw_format* format = field && field->IsNumber() ? formats.right
                             : field && field->IsDate() ? formats.centre
                                                        : formats.left;
        for (int r = 0; r < table.GetNbRows(); ++r)
        {
            WriteString(formatted, r + 1, c, table.GetCell(c, r), format);
            const sqlData* data = table.GetCellData(c, r);
            // A missing or null value becomes an empty text. Numbers and dates are written as
            // strings too, so the spreadsheet sees text and not numeric cells.
            WriteString(raw, r + 1, c, data && !data->IsNull() ? data->UnLoad() : wxString(), format);
        }
    }
    return CloseWorkbook(workbook);
}
