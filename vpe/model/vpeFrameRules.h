// What the report preview frame computes, without any window: which parts a
// frame has and where they go, the page typed or spun in its tool bar, the
// rulers' ticks, numbers and mouse marker, the status window's texts and
// cells with the progress gauge, the export and mode menus, the paper given
// to the printing set-up, and the text search over a page document with its
// stepping through the hits and its status messages. The frame (vpe_wnd)
// binds the events and draws what these rules give.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/string.h>

class vpeContainer;

namespace vpeFrameRules
{
// ---------------------------------------------------------------- parts and layout
enum
{
    FLAG_RULER_HORZ = 1,
    FLAG_RULER_VERT = 2,
    FLAG_STATUS = 4,
    FLAG_TOOLBAR = 8,
    FLAG_TOOLBAR_LAYER = 16,
};
// Thickness of the rulers and of the status window, side of the corner.
constexpr int kBar = 24;

// The frame's parts from the construction record's extra style: an unset
// style (-1) has everything but the layer tool bar (15).
int FlagsFromStyle(long extraStyle);

struct LayoutParts
{
    wxSize client;
    bool rulerHorz = false;
    bool rulerVert = false;
    bool status = false;
    int layerBarHeight = -1; // -1: no layer tool bar
    int userBarWidth = -1;   // -1: no user tool bar shown
};

// Where every part goes; an empty rectangle for a part the frame lacks.
struct Layout
{
    wxRect area; // the editor area before the rulers take their share
    wxRect corner;
    wxRect rulerHorz;
    wxRect rulerVert;
    wxRect editor;
    wxRect status;
};
Layout ComputeLayout(const LayoutParts& parts);

// ---------------------------------------------------------------- page control
// The page to show and the value the control must then show.
struct PageChoice
{
    int page = 1;
    bool setControl = false;
};
// Text typed in the page control: nothing for an empty text, a text that is
// not an integer or a document without pages; else the page kept within 1
// and the page count.
std::optional<PageChoice> PageFromText(const wxString& text, int pageCount);
// A spin arrow's position kept within 1 and the page count; nothing for a
// document without pages.
std::optional<PageChoice> PageFromSpin(int position, int pageCount);

// ---------------------------------------------------------------- rulers
// The zoom in percent of the reference zoom (100 when the reference is not
// positive).
int RulerScale(int zoom, int reference);

struct RulerTick
{
    int pos = 0;    // view pixel along the ruler
    int length = 0; // 16 centimetre, 11 half centimetre, 6 millimetre
    int label = -1; // the whole number written beside it, -1 none
};
// Converts document units (tenths of a millimetre) to view pixels at the
// editor's zoom, and back.
struct RulerScaleFunctions
{
    std::function<int(int)> toView;
    std::function<int(int)> toDoc;
};
// The ticks of a ruler whose view is scrolled by `scroll` pixels and whose
// last visible pixel is `last`: counted from the centimetre at or left of
// the view's first pixel, every millimetre, those left of the view not
// kept; numbers from a scale of 30, half centimetres from 50, millimetres
// from 60.
std::vector<RulerTick> ComputeTicks(int scale, int scroll, int last, const RulerScaleFunctions& convert);

// The mouse marker: a triangle in edit mode, else a line; none when the
// mouse is outside 0 .. last.
struct RulerMarker
{
    bool shown = false;
    bool triangle = false;
    wxPoint points[3];
};
// Horizontal ruler: mouse x, the ruler's right (R) and bottom (B) edges.
RulerMarker MarkerHorz(int editorMode, int x, int right, int bottom);
// Vertical ruler: mouse y, the ruler's right (R) and bottom (B) edges.
RulerMarker MarkerVert(int editorMode, int y, int right, int bottom);
// The corner's unit: "cm" for a paged document, "px" for a window canvas.
wxString CornerText(int documentMode);

// ---------------------------------------------------------------- status window
struct StatusCell
{
    int x;     // background and icon
    int width; // background, -1 up to the right edge
    int textX;
    int textWidth; // -1 up to the right edge
};
enum StatusCellIndex
{
    CELL_ZOOM = 0,
    CELL_PAGE = 1,
    CELL_MOUSE = 2,
    CELL_MESSAGE = 3,
};
const StatusCell& GetStatusCell(int index);
wxString ZoomText(int zoom);
wxString PageText(int page, int pageCount);
// A document point: centimetres with two decimals in a paged document,
// else pixels.
wxString MouseText(int documentMode, const wxPoint& document);
wxString ReadyText();
// The gauge over the message cell in a window of that size.
wxRect GaugeRect(const wxSize& window);
// Where the message starts while the gauge is shown.
int MessageXWithGauge(int windowWidth);

// ---------------------------------------------------------------- menus
enum ExportCommand
{
    EXPORT_PRINT,
    EXPORT_PDF,
    EXPORT_XLSX_REPORT,
    EXPORT_XLSX_GRID,
    EXPORT_XLSX_COMPLETE,
    EXPORT_CSV_GRID,
    EXPORT_CSV_COMPLETE,
    EXPORT_SUBMENU_XLSX,
    EXPORT_SUBMENU_CSV,
};
struct MenuEntry
{
    int command;
    int level; // 0 the menu, 1 inside the submenu above it
    const wchar_t* label;
    const wchar_t* help;
    const char* icon;
};
// The export menu in order; every item's help is its label, the submenus
// name their file kind.
const std::vector<MenuEntry>& ExportMenu();
// The save dialog of an export: title and filter.
struct SaveDialogText
{
    wxString title;
    wxString filter;
    wxString extension;
};
SaveDialogText SaveDialogFor(int exportCommand);

// The three items of the mode menu and which one is checked.
enum ModeChoice
{
    MODE_PREVIEW = 0,
    MODE_LAYER = 1,
    MODE_EDIT = 2,
};
wxString ModeLabel(int choice);
// -1 when the editor's state is none of the three (inserting an image).
int CheckedMode(int editorMode, const wxString& editableGroup);

// ---------------------------------------------------------------- printing
// What the printing set-up receives for a paper code: the toolkit's code,
// or, for the sizes its paper table lacks (A1, A2, A6), no code and the
// size in millimetres.
struct PrintPaper
{
    int paperId = 0;
    wxSize sizeMM;
};
PrintPaper PaperForPrinting(int paperCode);

// ---------------------------------------------------------------- text search
struct SearchOptions
{
    bool bodyOnly = true;
    bool contains = false;
    bool caseSensitive = false;
};

// Upper-cases a character the way the search compares them.
wchar_t FoldCase(wchar_t c);
// The text as the search compares it: as typed with the case respected,
// else upper-cased.
wxString SearchForm(const wxString& text, bool caseSensitive);
// Whether the text matches the search text (already in its search form):
// at its start, or anywhere with `contains`. Characters are compared
// literally; without case respect the text is upper-cased as it is read.
bool Matches(const wxString& text, const wxString& search, const SearchOptions& options);

// The hits of the last search and the one shown.
class TextSearch
{
public:
    // A new search over the text objects of the document in id order (with
    // bodyOnly, only those of the group; -1 no group to restrict to): the
    // hits are replaced and none is shown. The number of hits.
    int Run(const vpeContainer& document, const wxString& search, const SearchOptions& options, int bodyGroup);
    // Forgets the hits (the last search text stays).
    void Clear();
    // Moves the shown hit by the step, kept within the hits; its object id,
    // -1 without hits.
    int Step(int step);

    const std::vector<int>& GetHits() const { return m_hits; }
    int GetCurrent() const { return m_current; }
    const wxString& GetLastText() const { return m_lastText; }
    void SetLastText(const wxString& text) { m_lastText = text; }

    // "Recherche <text> :  <n>/<count>" for the shown hit.
    wxString HitText() const;
    static wxString NotFoundText(const wxString& search);

private:
    std::vector<int> m_hits;
    int m_current = -1;
    wxString m_lastText;
};
} // namespace vpeFrameRules
