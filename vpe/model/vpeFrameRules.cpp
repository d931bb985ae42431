/*
 * Turns plain numbers, texts and flags into what the report preview frame shows: rectangles, page
 * choices, ruler ticks, status and menu texts, and search hits. Apart from TextSearch, the
 * functions keep no state between calls; the tables they return by reference are constant statics.
 * ComputeTicks leaves the zoom to the caller's two conversion functions, and the gauge functions
 * take their left edge from the status cell table. A search runs in steps: SearchForm prepares the
 * typed text once, Run collects the ids of the matching text objects, then Step walks through them
 * and HitText reports the position.
 */
#include "vpeFrameRules.h"

#include <algorithm>
#include <cwctype>
#include <string_view>

#include <wx/defs.h>

#include "vpeContainer.h"
#include "vpeObject.h"

namespace vpeFrameRules
{
// ---------------------------------------------------------------- parts and layout

int FlagsFromStyle(long extraStyle)
{
    // Unset gives 1 + 2 + 4 + 8 = 15. The layer tool bar's bit (16) comes only from an explicit
    // style, whose bits are passed on unchecked.
    return extraStyle == -1 ? FLAG_RULER_HORZ | FLAG_RULER_VERT | FLAG_STATUS | FLAG_TOOLBAR
                            : static_cast<int>(extraStyle);
}

// The order sets who owns the corners: the layer bar takes the top, the user bar the left, the
// status window the bottom, and the rulers share what is left. With an 800 x 600 client and both
// rulers only, the horizontal ruler is (24, 0, 776, 24), the vertical one (0, 24, 24, 576) and the
// editor (24, 24, 776, 576).
Layout ComputeLayout(const LayoutParts& parts)
{
    Layout layout;
    wxRect area(wxPoint(0, 0), parts.client);
    // Zero counts as present: a bar of height 0 still costs the 2 pixel gap below it. Only a
    // negative height means no bar.
    if (parts.layerBarHeight >= 0)
    {
        area.y += parts.layerBarHeight + 2;
        area.height -= parts.layerBarHeight + 2;
    }
    if (parts.userBarWidth >= 0)
    {
        area.x += parts.userBarWidth;
        area.width -= parts.userBarWidth;
    }
    if (parts.status)
        area.height -= kBar;
    // A client smaller than its bars gives an empty area, not a negative size.
    area.width = std::max(area.width, 0);
    area.height = std::max(area.height, 0);
    layout.area = area;

    wxRect editor = area;
    if (parts.rulerHorz && parts.rulerVert)
        layout.corner = wxRect(area.x, area.y, kBar, kBar);
    if (parts.rulerHorz)
    {
        layout.rulerHorz = wxRect(area.x, area.y, area.width, kBar);
        if (parts.rulerVert)
        {
            layout.rulerHorz.x += kBar;
            layout.rulerHorz.width -= kBar;
        }
        editor.y += kBar;
        editor.height -= kBar;
    }
    if (parts.rulerVert)
    {
        layout.rulerVert = wxRect(area.x, area.y, kBar, area.height);
        if (parts.rulerHorz)
        {
            layout.rulerVert.y += kBar;
            layout.rulerVert.height -= kBar;
        }
        editor.x += kBar;
        editor.width -= kBar;
    }
    editor.width = std::max(editor.width, 0);
    editor.height = std::max(editor.height, 0);
    layout.editor = editor;
    if (parts.status)
        layout.status = wxRect(0, area.y + area.height - 1, area.width, kBar);
    return layout;
}

// ---------------------------------------------------------------- page control

std::optional<PageChoice> PageFromText(const wxString& text, int pageCount)
{
    // ToLong takes the whole text or fails, so "2.5" and "3a" give nothing. With 12 pages, "0"
    // gives page 1 and "99" page 12, both asking for the control to be rewritten; "5" gives page 5
    // and leaves the control alone.
    long value = 0;
    if (text.empty() || pageCount < 1 || !text.Strip(wxString::both).ToLong(&value))
        return std::nullopt;
    if (value < 1)
        return PageChoice{1, true};
    if (value > pageCount)
        return PageChoice{pageCount, true};
    return PageChoice{static_cast<int>(value), false};
}

std::optional<PageChoice> PageFromSpin(int position, int pageCount)
{
    // Without pages there is no valid range to keep the position in.
    if (pageCount < 1)
        return std::nullopt;
    // Position 0 would ask the editor for a page that does not exist.
    if (position < 1)
        return PageChoice{1, true};
    if (position > pageCount)
        return PageChoice{pageCount, true};
    return PageChoice{position, false};
}

// ---------------------------------------------------------------- rulers

int RulerScale(int zoom, int reference)
{
    // The division drops the fraction: zoom 50 against reference 150 gives 33.
    return reference > 0 ? zoom * 100 / reference : 100;
}

namespace
{
// Integer division rounds towards zero, which is wrong left of the origin, so a negative value
// with a remainder goes one step lower: -130 by 100 gives -200, while 130 gives 100 and -200
// stays.
int FloorTo(int value, int step)
{
    const int q = value / step;
    return (value % step != 0 && value < 0 ? q - 1 : q) * step;
}
} // namespace

// With the view's first pixel at document position 250, counting starts at 200: the ticks for 200
// to 240 fall left of the view, 250 is a half centimetre and 300 carries the number 3.
std::vector<RulerTick> ComputeTicks(int scale, int scroll, int last, const RulerScaleFunctions& convert)
{
    std::vector<RulerTick> ticks;
    // Starting on a whole centimetre lets k alone tell the kind of tick: multiples of 10 are
    // centimetres, a remainder of 5 is a half.
    const int start = FloorTo(convert.toDoc(scroll), 100);
    for (int k = 0;; ++k)
    {
        const int value = start + 10 * k;
        // Each tick is converted from its own document position, so rounding does not add up along
        // the ruler. The loop ends here as long as toView grows with its argument.
        const int g = convert.toView(value) - scroll;
        if (g > last)
            break;
        // A zoom so small that millimetres share a pixel still ends.
        if (k > 100000)
            break;
        // Skipped ticks still advance k, which keeps the kinds and numbers of the later ones
        // right.
        if (g < 0)
            continue;
        RulerTick tick;
        tick.pos = g;
        if (k % 10 == 0)
        {
            // Centimetre ticks stay at any scale; below 30 they only lose their number.
            tick.length = 16;
            if (scale >= 30)
                tick.label = start / 100 + k / 10;
        }
        else if (k % 10 == 5)
        {
            if (scale < 50)
                continue;
            tick.length = 11;
        }
        else
        {
            if (scale < 60)
                continue;
            tick.length = 6;
        }
        ticks.push_back(tick);
    }
    return ticks;
}

// The tip sits on the ruler's last pixel row. With bottom 24, the triangle runs from y 7 to 23 and
// the line from y 3 to 23. Outside the ruler, the marker returned is not shown and its points are
// unset.
RulerMarker MarkerHorz(int editorMode, int x, int right, int bottom)
{
    RulerMarker marker;
    if (x < 0 || x > right - 1)
        return marker;
    marker.shown = true;
    marker.triangle = editorMode == 1;
    if (marker.triangle)
    {
        marker.points[0] = wxPoint(x - 4, bottom - 17);
        marker.points[1] = wxPoint(x + 4, bottom - 17);
        marker.points[2] = wxPoint(x, bottom - 1);
    }
    else
    {
        marker.points[0] = wxPoint(x, bottom - 21);
        marker.points[1] = wxPoint(x, bottom - 1);
    }
    return marker;
}

// The same shapes as MarkerHorz with the axes swapped: the tip points at the right edge.
RulerMarker MarkerVert(int editorMode, int y, int right, int bottom)
{
    RulerMarker marker;
    if (y < 0 || y > bottom - 1)
        return marker;
    marker.shown = true;
    marker.triangle = editorMode == 1;
    if (marker.triangle)
    {
        marker.points[0] = wxPoint(right - 17, y - 4);
        marker.points[1] = wxPoint(right - 17, y + 4);
        marker.points[2] = wxPoint(right - 1, y);
    }
    else
    {
        marker.points[0] = wxPoint(right - 21, y);
        marker.points[1] = wxPoint(right - 1, y);
    }
    return marker;
}

wxString CornerText(int documentMode)
{
    return documentMode == 0 ? "px" : "cm";
}

// ---------------------------------------------------------------- status window

const StatusCell& GetStatusCell(int index)
{
    // Each background ends one pixel before the next cell (1 + 66 = 67, next at 68), and the text
    // starts 17 pixels in, past the icon, ending with its background (18 + 49 = 67). Changing one
    // width means moving the cells after it.
    static const StatusCell cells[] = {
        {1, 66, 18, 49},
        {68, 86, 85, 69},
        {155, 116, 172, 99},
        {272, -1, 289, -1},
    };
    // An index out of range gives the nearest cell, so 7 gives the message cell.
    return cells[std::clamp(index, 0, 3)];
}

wxString ZoomText(int zoom)
{
    return wxString::Format("%d%%", zoom);
}

wxString PageText(int page, int pageCount)
{
    return wxString::Format("%d/%d", page, pageCount);
}

wxString MouseText(int documentMode, const wxPoint& document)
{
    // Paged coordinates are tenths of a millimetre, so (1234, 567) reads "12.34/5.67". FromCDouble
    // writes a point whatever the locale.
    if (documentMode == 1)
        return wxString::FromCDouble(document.x / 100.0, 2) + "/" + wxString::FromCDouble(document.y / 100.0, 2);
    return wxString::Format("%d/%d", document.x, document.y);
}

wxString ReadyText()
{
    return wxString::FromUTF8("Prêt ...");
}

wxRect GaugeRect(const wxSize& window)
{
    // Half of the space right of the message cell's start: a window of 1073 x 24 gives (272, 1,
    // 400, 22).
    return wxRect(GetStatusCell(CELL_MESSAGE).x, 1, std::max((window.x - 273) / 2, 0), std::max(window.y - 2, 0));
}

int MessageXWithGauge(int windowWidth)
{
    const int right = windowWidth - 1;
    // Must stay in step with GaugeRect: at width 1073 the gauge ends at 672 and the text starts at
    // 676, 4 pixels later.
    return (right - GetStatusCell(CELL_MESSAGE).x) / 2 + 276;
}

// ---------------------------------------------------------------- menus

const std::vector<MenuEntry>& ExportMenu()
{
    // Order matters: an entry of level 1 belongs to the closest level 0 entry above it.
    static const std::vector<MenuEntry> entries = {
        {EXPORT_PRINT, 0, L"Imprimante", L"Imprimante", "16x16_printer.png"},
        {EXPORT_PDF, 0, L"PDF", L"PDF", "16x16_pdf.png"},
        {EXPORT_SUBMENU_XLSX, 0, L"Tableur", L"Tableur (.xlsx)", "16x16_xls.png"},
        {EXPORT_XLSX_REPORT, 1, L"Données du Report", L"Données du Report", "16x16_xls.png"},
        {EXPORT_XLSX_GRID, 1, L"Données de la Grille", L"Données de la Grille", "16x16_xls.png"},
        {EXPORT_XLSX_COMPLETE, 1, L"Données Complètes", L"Données Complètes", "16x16_xls.png"},
        {EXPORT_SUBMENU_CSV, 0, L"CSV", L"CSV (.csv)", "16x16_csv.png"},
        {EXPORT_CSV_GRID, 1, L"Données de la Grille", L"Données de la Grille", "16x16_csv.png"},
        {EXPORT_CSV_COMPLETE, 1, L"Données Complètes", L"Données Complètes", "16x16_csv.png"},
    };
    return entries;
}

SaveDialogText SaveDialogFor(int exportCommand)
{
    switch (exportCommand)
    {
    case EXPORT_PDF: return {"Fichier PDF", "Fichier PDF (*.pdf)|*.pdf", "pdf"};
    case EXPORT_XLSX_REPORT:
    case EXPORT_XLSX_GRID:
    case EXPORT_XLSX_COMPLETE: return {"Fichier XLSX", "Fichier XLSX (*.xlsx)|*.xlsx", "xlsx"};
    case EXPORT_CSV_GRID:
    case EXPORT_CSV_COMPLETE: return {"Fichier CSV", "Fichier CSV (*.csv)|*.csv", "csv"};
    // Printing and the two submenu commands have no file to save and get empty texts.
    default: return {};
    }
}

wxString ModeLabel(int choice)
{
    switch (choice)
    {
    case MODE_PREVIEW: return wxString::FromUTF8("Mode Prévisualisation");
    case MODE_LAYER: return "Mode Calque";
    case MODE_EDIT: return "Mode Edition";
    default: return wxString();
    }
}

int CheckedMode(int editorMode, const wxString& editableGroup)
{
    // The group counts only in mode 1: "layer_x" gives the layer mode, an empty group the edit
    // mode, and another group name checks nothing.
    if (editorMode == 0)
        return MODE_PREVIEW;
    if (editorMode == 1 && editableGroup.StartsWith("layer_"))
        return MODE_LAYER;
    if (editorMode == 1 && editableGroup.empty())
        return MODE_EDIT;
    return -1;
}

// ---------------------------------------------------------------- printing

PrintPaper PaperForPrinting(int paperCode)
{
    // The three special sizes are given in portrait. For other codes the zero size means that the
    // code alone decides.
    switch (paperCode)
    {
    case wxPAPER_A1: return {wxPAPER_NONE, wxSize(594, 841)};
    case wxPAPER_A2: return {wxPAPER_NONE, wxSize(420, 594)};
    case wxPAPER_A6: return {wxPAPER_NONE, wxSize(105, 148)};
    default: return {paperCode, wxSize(0, 0)};
    }
}

// ---------------------------------------------------------------- text search

wchar_t FoldCase(wchar_t c)
{
    if (c < 0x80)
        return c >= 'a' && c <= 'z' ? static_cast<wchar_t>(c - 'a' + 'A') : c;
    // French letters whatever the process's locale.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return static_cast<wchar_t>(c - 0x20);
    // The capital of ÿ lies outside Latin-1, so the fixed offset of 0x20 does not reach it. The
    // rest of this range, such as ß, stays as it is.
    if (c < 0x100)
        return c == 0xFF ? static_cast<wchar_t>(0x178) : c;
    // From 0x100 on, the result depends on the process's locale.
    return static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
}

wxString SearchForm(const wxString& text, bool caseSensitive)
{
    if (caseSensitive)
        return text;
    wxString folded;
    folded.reserve(text.length());
    for (wxUniChar c : text)
        folded += FoldCase(static_cast<wchar_t>(c.GetValue()));
    return folded;
}

// Without case respect, the search text must come from SearchForm: only the text is folded here,
// so a lower-case letter after the first in the search text would never match.
bool Matches(const wxString& text, const wxString& search, const SearchOptions& options)
{
    const size_t n = search.length();
    const size_t length = text.length();
    // Besides refusing an empty search, this keeps the unsigned length - n below from wrapping.
    if (n == 0 || n > length)
        return false;
    // The characters are read in place: a search over a large report
    // allocates nothing per text.
    const std::wstring_view haystack(text.wc_str(), length);
    const std::wstring_view needle(search.wc_str(), n);
    if (options.caseSensitive)
        return options.contains ? haystack.find(needle) != std::wstring_view::npos : haystack.starts_with(needle);
    // Start positions run from 0 to this one: 10 characters searched for 3 gives 7, so at + i
    // stays inside the text. Without `contains` only position 0 is tried.
    const size_t lastStart = options.contains ? length - n : 0;
    const wchar_t first = needle[0];
    // The other ASCII letter that folds to the first one: most characters
    // are then rejected by two comparisons, without folding.
    const wchar_t other = first >= 'A' && first <= 'Z' ? static_cast<wchar_t>(first - 'A' + 'a') : first;
    for (size_t at = 0; at <= lastStart; ++at)
    {
        const wchar_t c = haystack[at];
        // An ASCII character that is neither form of the first letter can be dropped at once;
        // others must be folded, as é has to match É.
        if (c != first && c != other && (c < 0x80 || FoldCase(c) != first))
            continue;
        size_t i = 1;
        while (i < n && FoldCase(haystack[at + i]) == needle[i])
            ++i;
        if (i == n)
            return true;
    }
    return false;
}

// The search text is expected in its search form. It is not recorded here: HitText shows what
// SetLastText was given.
int TextSearch::Run(const vpeContainer& document, const wxString& search, const SearchOptions& options, int bodyGroup)
{
    Clear();
    const int count = document.GetCountObjects();
    for (int id = 0; id < count; ++id)
    {
        const vpeObject* object = document.GetObject(id);
        // The type test is what makes the cast to vpeObjectText below valid.
        if (!object || object->GetType() != vpeOBJECT_TEXT)
            continue;
        if (options.bodyOnly && bodyGroup != -1 && object->GetGroupId() != bodyGroup)
            continue;
        if (Matches(static_cast<const vpeObjectText*>(object)->GetText(), search, options))
            m_hits.push_back(id);
    }
    return static_cast<int>(m_hits.size());
}

void TextSearch::Clear()
{
    m_hits.clear();
    m_current = -1;
}

int TextSearch::Step(int step)
{
    if (m_hits.empty())
        return -1;
    // After Run the current hit is -1, so Step(1) shows the first one. Stepping does not wrap:
    // with 3 hits, Step(1) on the last stays there.
    m_current = std::clamp(m_current + step, 0, static_cast<int>(m_hits.size()) - 1);
    return m_hits[m_current];
}

wxString TextSearch::HitText() const
{
    // The position shown counts from 1, and reads 0 until the first Step. The text is joined on,
    // not passed through Format, so a "%" in it is harmless.
    return "Recherche " + m_lastText + " :  " +
           wxString::Format("%d/%d", m_current + 1, static_cast<int>(m_hits.size()));
}

wxString TextSearch::NotFoundText(const wxString& search)
{
    return wxString::FromUTF8("Aucun texte trouvé (") + search + ") ...";
}
} // namespace vpeFrameRules
