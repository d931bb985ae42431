// The document engine behind page editors, report previews and the report
// templates: one page document (vpeContainer) with its paper and
// orientation, the page geometry and margins and the flow cursor. What the
// editor window asks of it (pixels to document units, the current, hovered
// and selected objects, the back buffer) is in vpeEditorEngineView.cpp;
// drawing is in vpeEditorEngineDraw.cpp; the flow layout, context stack,
// page-count placeholder, object groups, progress events and the template
// link in vpeEditorEngineLayout.cpp; the text table, CSV and spreadsheet
// outputs in vpeEditorEngineExport.cpp; the PDF output in
// vpeEditorEnginePdf.cpp.
//
// Lengths are tenths of a millimetre in document mode 1 (paged document).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <wx/colour.h>
#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/object.h>
#include <wx/string.h>

#include "vpeContainer.h"

class wxRegion;
#include "vpeTemplateLink.h"

class sqlTable;
class wxBitmap;
class wxDC;
class wxMemoryDC;
class wxWindow;

// Progress of long work (a report run, an export), sent by the engine to
// its owner window with the engine's serial number as identifier: the
// integer is the range, the position or 0, the text the message.
wxDECLARE_EXPORTED_EVENT(, PROGRESS_OPEN, wxCommandEvent);
wxDECLARE_EXPORTED_EVENT(, PROGRESS_STEP, wxCommandEvent);
wxDECLARE_EXPORTED_EVENT(, PROGRESS_CLOSE, wxCommandEvent);

class vpeEditorEngine : public wxObject
{
public:
    // drawingMode: 1 interactive, 2 printing, 3 batch; documentMode 1 is a
    // paged document, anything else a window canvas in device pixels.
    explicit vpeEditorEngine(int drawingMode = 1, int documentMode = 1);
    // Retires the engine for the scripts' handles ("editor" values): they
    // find nothing from now on, even when a new engine takes its address.
    ~vpeEditorEngine() override;
    vpeEditorEngine(const vpeEditorEngine&) = delete;
    vpeEditorEngine& operator=(const vpeEditorEngine&) = delete;

    int GetDrawingMode() const { return m_drawingMode; }
    void SetDrawingMode(int mode) { m_drawingMode = mode; }
    int GetDocumentMode() const { return m_documentMode; }
    void SetDocumentMode(int mode) { m_documentMode = mode; }

    // ---------------------------------------------------------------- document
    vpeContainer* GetContainer() { return &m_document; }
    vpeContext& GetBaseContext() { return m_document.GetBaseContext(); }
    vpeObject* CreateObject(const vpeContext& context) { return m_document.CreateObject(context); }
    int GetCountObjects() const { return m_document.GetCountObjects(); }
    vpeObject* GetObject(int id) const { return m_document.GetObject(id); }
    // The object only when it is a text (image).
    vpeObject* GetTextObject(int id) const;
    vpeObject* GetImageObject(int id) const;
    // The object with the highest id (null, -1 for an empty document).
    vpeObject* GetLastObject() const { return GetObject(GetLastObjectId()); }
    int GetLastObjectId() const { return m_document.GetLastObjectId(); }
    // Identifier of the engine's events, unique in the process (from 1).
    int GetSerialNumber() const { return m_serial; }

    // ---------------------------------------------------------------- paper and page geometry
    // Portrait width and height of a paper code (A4 for an unknown code,
    // with a report; -1 x -1 for code 0).
    static wxSize GetPaperSize(int code);
    int GetPaperSize() const { return m_paper; }
    int GetPaperOrientation() const { return m_orientation; }
    // Stored here and in the base context.
    void SetPaperSize(int code);
    void SetPaperOrientation(int orientation);
    // Document mode 1: the paper for the orientation; canvas mode: the back
    // buffer's size when there is one, else the total size when positive,
    // else the owner window's client size, else 0.
    int GetPageWidth() const;
    int GetPageHeight() const;
    wxSize GetPageSize() const { return wxSize(GetPageWidth(), GetPageHeight()); }
    void SetTotalSize(const wxSize& size) { m_totalSize = size; }
    // Device pixels at reference zoom: the paper's, once a paper is set,
    // else as set (window canvas).
    wxSize GetTotalSize() const { return m_totalSize; }
    // The page's own margin when it exists (page -1: the current page),
    // else the base context's for that page number.
    int GetMarginLeft(int page = -1);
    int GetMarginRight(int page = -1);
    int GetMarginTop(int page = -1);
    int GetMarginBottom(int page = -1);
    // Page width (height) less that page's left and right (top and bottom)
    // margins.
    int GetMarginPageWidth(int page = -1);
    int GetMarginPageHeight(int page = -1);
    // A page number of the document changes that page only; any other (0,
    // negative, beyond the last) every page and both margins of that side
    // in the base context, which later pages take.
    void SetMarginLeft(int value, int page = -1);
    void SetMarginRight(int value, int page = -1);
    void SetMarginTop(int value, int page = -1);
    void SetMarginBottom(int value, int page = -1);

    // ---------------------------------------------------------------- pages
    int GetPageCount() const { return m_document.GetPageCount(); }
    int GetPageCurrent() const { return m_document.GetPageCurrent(); }
    // True when 1 <= n <= page count; otherwise a report and false.
    bool SetPageCurrent(int n);
    bool SetPagePreview(int n);
    int GetPagePreview() const { return m_document.GetPagePreview(); }
    // Makes page current + 1 when missing (paged documents; reported, then
    // done all the same, on a window canvas), makes the last page current
    // and puts the cursor at its top-left margins.
    void PageBreak();
    bool RemovePage(int n) { return m_document.RemovePage(n); }
    // Empties the document and starts again at page 1, the cursor at its
    // top-left margins.
    void RemoveAllPages();

    // ---------------------------------------------------------------- units and drawing
    int GetResolution() const { return m_resolution; }
    void SetResolution(int dpi) { m_resolution = dpi; }
    // The window the engine draws and measures for (not owned).
    wxWindow* GetOwnerWindow() const { return m_owner; }
    void SetOwnerWindow(wxWindow* window) { m_owner = window; }
    int GetZoom() const { return m_zoom; }
    int GetZoomMin() const { return m_zoomMin; }
    int GetZoomMax() const { return m_zoomMax; }
    int GetZoomStep() const { return m_zoomStep; }
    int GetZoomReference() const { return m_zoomReference; }
    void SetViewScales(int zoom, int minimum, int maximum, int step, int reference);
    // Zoom, minimum, maximum and reference 100, step 0 (banners, strips, boards).
    void SetFixedScale() { SetViewScales(100, 100, 100, 0, 100); }
    // Stores the zoom clamped to the minimum and maximum.
    void SetZoom(int zoom);
    // Integer division rounded: truncated toward zero, plus one when the
    // remainder is at least half the divisor.
    static int64_t RoundedDivide(int64_t value, int64_t divisor);
    // Document units to device pixels: tenths of a millimetre at the
    // resolution and zoom in a paged document; pixels scaled by the zoom on
    // a window canvas.
    int DocToDevice(int v) const;
    // The device rectangle covering the document rectangle's first and last
    // units.
    wxRect DocToDeviceEdges(const wxRect& rect) const;

    // ---------------------------------------------------------------- drawing and text measuring (vpeEditorEngineDraw.cpp)
    // The engine's transparent colour until one is set: it fills the back
    // buffer and masks window shapes whose objects set none.
    inline static const vpeColor kDefaultTransparent{255, 0, 128, 255};
    // Draws the page (negative: the previewed page) on the device context:
    // its unselected visible objects in id order, then the selected objects
    // standing on it in selection order, then all their handles (the
    // focused object's last). While printing
    // only the visible printable objects, in id order, with no selection
    // marks. A page that does not exist draws nothing. With an area (what a
    // paint uncovers, in device pixels) only the objects whose rectangle,
    // handles included, touches it are drawn: a banner whose one text
    // changed draws that text alone.
    void DrawPage(wxDC& dc, int page, const wxRegion* area = nullptr);
    // The page at true size at the device context's resolution, printable
    // objects only.
    void PrintPage(wxDC& dc, int page);
    // Invalidates the object's device rectangle (handles included) on the
    // owner window; repaints it at once unless asked only to invalidate.
    // With a back buffer the object is first redrawn into it (the window
    // paints from the buffer).
    void RefreshObject(const vpeObject& object, bool invalidate);
    // The same for several objects at once: each redrawn into the back
    // buffer when there is one, then one rectangle holding them all
    // invalidated (and repainted at once unless asked only to invalidate),
    // so a window shows many changed objects in one paint.
    void RefreshObjects(std::span<const vpeObject* const> objects, bool invalidate);
    // The font as drawn: at another zoom or while printing, its pixel height
    // follows the point size at the resolution and zoom.
    wxFont ScaleFont(const wxFont& font) const;
    // The text's extent in the font, in document units (one line, or
    // several when it holds a line feed), measured on the owner window or,
    // without one, on a memory device context.
    wxSize MeasureString(const wxString& text, const wxFont& font) const;
    // The context's font record takes the font's face, point size, weight,
    // style and underline; and back.
    static void FontToContext(const wxFont& font, vpeContext& context);
    static void ContextToFont(const vpeContext& context, wxFont& font);

    // ---------------------------------------------------------------- editor view (vpeEditorEngineView.cpp)
    // Device pixels to document units, the inverse of DocToDevice (mouse
    // positions), rounded; unzoomed: at reference zoom.
    int DeviceToDoc(int v) const;
    wxPoint DeviceToDoc(const wxPoint& p) const { return wxPoint(DeviceToDoc(p.x), DeviceToDoc(p.y)); }
    int DeviceToDocUnzoomed(int v) const;
    int DocToDeviceUnzoomed(int v) const;

    // The object carrying the focus handles and the one under the mouse,
    // by id (-1: none).
    vpeObject* GetCurrentObject() const { return GetObject(m_currentObject); }
    void SetCurrentObject(vpeObject* object) { m_currentObject = object ? object->GetId() : -1; }
    int GetHoveredObjectId() const { return m_hoveredObject; }
    void SetHoveredObject(int id) { m_hoveredObject = id; }
    // The document's selection (ignored for a null object).
    void SelectObject(vpeObject* object, bool select, bool keepOthers);
    void SelectAll() { m_document.SelectAll(); }
    // No selection, no current and no hovered object.
    void UnselectAll();
    // Clears the current and hovered ids naming it, takes it out of the
    // selection and deletes it; false (reported) for null.
    bool RemoveObject(vpeObject* object);
    // Edit mode only picks objects of this template group when not empty.
    const wxString& GetEditableGroup() const { return m_editableGroup; }
    void SetEditableGroup(const wxString& name) { m_editableGroup = name; }
    // A text or image object exchanges its background start and end
    // colours and is redrawn; anything else is left alone.
    void SwapBackgroundColours(vpeObject* object);

    // The colour that fills the back buffer and marks transparent pixels.
    const wxColour& GetTransparentColor() const { return m_transparent; }
    void SetTransparentColor(const wxColour& colour) { m_transparent = colour; }
    // Whether the back buffer is shown rescaled to a client of another size.
    bool IsScale() const { return m_scaleBuffer; }
    void SetScale(bool scale) { m_scaleBuffer = scale; }
    // Whether the editor window takes its shape from the objects.
    bool IsRegion() const { return m_region; }
    void SetRegion(bool region) { m_region = region; }

    // Back buffer: a persistent bitmap with its memory device context, which
    // scripts of boards and banners draw into and show piecemeal. False when
    // a buffer of exactly that size exists (its content is kept).
    bool CreateBuffer(wxWindow* window, int width, int height);
    wxMemoryDC* GetBufferDC() const { return m_bufferDC.get(); }
    wxSize GetBufferSize() const;
    // Copies the update rectangle of the buffer onto the device context
    // whose client rectangle is given: 1:1 when the sizes agree; else
    // rescaled with the scale flag, or 1:1 offset by the client's origin and
    // limited to the client. `clip`: the update rectangle is first cut to
    // the buffer.
    void PaintBuffer(wxDC& dc, const wxRect& client, const wxRect& update, bool clip = true);
    // The same on a client device context of the owner window.
    void ShowBufferRegion(const wxRect& rect, bool clip = true);
    void ShowBuffer();
    // The transparent colour over the rectangle, or over the whole buffer.
    void FillBufferRect(const wxRect& rect);
    void ClearBuffer();
    // Interactive drawing only: the object painted (with its handles when
    // selected) into the back buffer (shown with `show`), or without one
    // straight onto the owner window.
    void RedrawObject(const vpeObject* object, bool show);

    // ---------------------------------------------------------------- flow cursor
    wxPoint GetCursor() const { return m_cursor; }
    void SetCursor(int x, int y) { m_cursor = wxPoint(x, y); }
    int GetCursorX() const { return m_cursor.x; }
    int GetCursorY() const { return m_cursor.y; }
    void SetCursorX(int x) { m_cursor.x = x; }
    void SetCursorY(int y) { m_cursor.y = y; }
    // x and y at the current page's left and top margins.
    void ResetCursor();
    // False when `height` fits below the cursor on the current page above
    // its bottom margin and the reserve; otherwise a page break and true.
    bool Need(int height, int reserve = 0);
    // The same test; when it fits the cursor moves down by the height and
    // back to the left margin (false), else a page break (true).
    bool Skip(int height, int reserve = 0);

    // ---------------------------------------------------------------- context stack
    // Saves a copy of the base context (or of the given one); its index.
    int PushContext();
    int PushContextCopy(const vpeContext& context);
    // The base context takes back the last saved copy, which is dropped;
    // false (reported) on an empty stack.
    bool PopContext();
    bool RemoveContextAt(int index);
    void ClearContexts() { m_contexts.clear(); }
    int GetContextCount() const { return static_cast<int>(m_contexts.size()); }

    // ---------------------------------------------------------------- page-count placeholder
    // Records the object created last (call it right after creating the text
    // that will show the count) and answers "@99@".
    wxString GetPageCountLabel();
    // Once the layout is done: "@99@" in each recorded text becomes the page
    // count; other kinds and deleted objects are skipped. The record empties.
    void SetPageCountLabel();

    // ---------------------------------------------------------------- objects by group and element
    // Removes the objects of the group from every page; the number removed.
    int RemoveObjectsOfGroup(int groupId);
    // The same for the group the template numbers the name with (0 without
    // a template).
    int RemoveObjectsOfNode(const wxString& name);
    void RemoveSelectedObjects();
    // Every page object made from the template elements of that name: onto
    // the page when it is 1 or more (an existing page), then moved by dx,
    // dy. The number handled; 0 without a template.
    int TranslateObj(const wxString& name, int dx, int dy, int page = -1);
    // Texts take the background colours and the font colour, images the
    // background colours; other kinds are left alone.
    void SetObjectColours(const wxColour& start, const wxColour& end, const wxColour& text);
    // SwapBackgroundColours for each page object of a template element (and
    // of its nested elements when recursive).
    void SwapElementColours(wxObject* element, bool recursive);

    // ---------------------------------------------------------------- progress (to the owner window)
    // Each sends its event to the owner window at once; whether it was
    // handled (false without an owner window).
    bool OpenProgressBar(const wxString& message, int range = 100);
    bool SetProgressBar(int position, const wxString& message);
    bool CloseProgressBar(const wxString& message);

    // ---------------------------------------------------------------- template link
    // The template that built the document; made (and owned) on demand when
    // a template engine installed its maker.
    vpeTemplateLink* GetTemplateConsole(bool create = false);
    // Takes the console over (the previous one is deleted).
    void SetTemplateConsole(vpeTemplateLink* console);
    void DeleteTemplateConsole();
    // Runs the report again from the template's globals "nodeReport" and
    // "nameReport"; false without a template, state or report node.
    bool ReloadReport();

    // ---------------------------------------------------------------- data outputs (vpeEditorEngineExport.cpp)
    // The "label" texts as columns and the "body" texts as rows (a row per
    // line of equal y); null without a template. The caller owns it.
    sqlTable* BuildTextTable();
    // The template's "body" table as CSV ("|" after every field, Windows-1252,
    // CR LF); false when there is no such table or the file is not written.
    bool ExportCsv(const wxString& fileName);
    // The text table on one bordered sheet; false when nothing is written
    // (without a template no object is known as a body cell).
    bool ExportSpreadsheetTable(const wxString& fileName);
    // The "body" table on a formatted and a raw sheet.
    bool ExportSpreadsheetBody(const wxString& fileName);
    // Every page on a sheet of its own, objects laid on a grid of their edges.
    bool ExportSpreadsheetPages(const wxString& fileName);

    // ---------------------------------------------------------------- PDF (vpeEditorEnginePdf.cpp)
    // Writes every page as a PDF file: texts as text, pictures and QR codes
    // as images, lines and fills as vectors; only what the printer prints.
    // False when the file cannot be written.
    bool ExportPdf(const wxString& fileName);

private:
    // The page of a window canvas (see GetPageWidth).
    wxSize CanvasSize() const;
    // The paper in pixels at the resolution, portrait or landscape.
    void SetTotalSizeFromPaper();
    // The margin of the page when it exists (-1: the current page), else the
    // base context's for that page number.
    int Margin(int page, int (vpePage::*ofPage)() const, int (vpeContext::*ofContext)(int) const);
    // A margin setter's rule (see SetMarginLeft).
    void SetMargin(int value, int page, void (vpePage::*ofPage)(int),
                   vpeContext& (vpeContext::*ofContext)(int, int));
    bool SendProgress(wxEventType type, int value, const wxString& message);

    int m_drawingMode = 1;
    int m_documentMode = 1;
    int m_paper = 3;
    int m_orientation = 1;
    wxSize m_totalSize{-1, -1};
    int m_resolution = 96;
    int m_zoom = 100;
    int m_zoomMin = 10;
    int m_zoomMax = 1000;
    int m_zoomStep = 10;
    int m_zoomReference = 100;
    wxWindow* m_owner = nullptr;
    wxPoint m_cursor{0, 0};
    int m_currentObject = -1;
    int m_hoveredObject = -1;
    wxString m_editableGroup;
    wxColour m_transparent{kDefaultTransparent.red, kDefaultTransparent.green, kDefaultTransparent.blue,
                           kDefaultTransparent.alpha};
    bool m_scaleBuffer = false;
    bool m_region = false;
    std::unique_ptr<wxMemoryDC> m_bufferDC;
    std::unique_ptr<wxBitmap> m_buffer;
    std::vector<std::unique_ptr<vpeContext>> m_contexts;
    std::vector<int> m_pageCountLabels;
    int m_serial = 0;
    // Deleted first by the destructor: the template's matrices and names
    // refer to the document's objects.
    std::unique_ptr<vpeTemplateLink> m_template;
    vpeContainer m_document;

    wxDECLARE_DYNAMIC_CLASS(vpeEditorEngine);
};
