// The page editor window: a scrolled window around one layout engine that
// shows a page document (a previewed report page, or a window canvas in
// pixels for banners and script windows), paints it in one of four graphics
// modes, zooms and scrolls it, and turns the mouse into object events
// (hover, press, release, double click), selection and, in edit mode,
// moving and resizing objects by their handles.
//
// Its events are command events that travel up to the parents: object
// events carry the object id (-1: none) as event id and the editor's window
// id as integer; the others carry the editor's id. Nothing is sent before
// Create or after the close event.
//
// Configure it (document mode, graphics mode, scales, flags) between
// construction and Create. It keeps its default font and colours
// (advKeptAttributes): banners repaint at every impulse. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <wx/scrolwin.h>

#include "advHook.h"
#include "advKeptAttributes.h"
#include "vpeEditTool.h"
#include "vpeEditorEngine.h"

class advContext;
class advTemplateConsole;
class sqlTable;
class vpeContext;
class wxDialog;

wxDECLARE_EVENT(OBJECT_LEFT_DOWN, wxCommandEvent);
wxDECLARE_EVENT(OBJECT_LEFT_UP, wxCommandEvent);
wxDECLARE_EVENT(OBJECT_LEFT_DCLICK, wxCommandEvent);
wxDECLARE_EVENT(OBJECT_MOUSE_MOVE, wxCommandEvent);
wxDECLARE_EVENT(OBJECT_ENTER, wxCommandEvent);
wxDECLARE_EVENT(OBJECT_LEAVE, wxCommandEvent);
wxDECLARE_EVENT(OBJECT_FOCUS, wxCommandEvent);
wxDECLARE_EVENT(OBJECT_CONTEXT_MENU, wxCommandEvent);
wxDECLARE_EVENT(EDITOR_MODE, wxCommandEvent);
wxDECLARE_EVENT(OBJECT_OWNER_DRAW, wxCommandEvent);
wxDECLARE_EVENT(SELECTION_CHANGED, wxCommandEvent);
wxDECLARE_EVENT(PAGE_CHANGED, wxCommandEvent);
wxDECLARE_EVENT(ZOOM_CHANGED, wxCommandEvent);
wxDECLARE_EVENT(VIRTUAL_SIZE_CHANGED, wxCommandEvent);
wxDECLARE_EVENT(MOUSE_MOVED, wxCommandEvent);
wxDECLARE_EVENT(SCROLL_HORIZONTAL, wxCommandEvent);
wxDECLARE_EVENT(SCROLL_VERTICAL, wxCommandEvent);
// PROGRESS_OPEN, PROGRESS_STEP and PROGRESS_CLOSE come from the engine
// (vpeEditorEngine.h), which sends them through its editor.

// Editor modes and graphics modes.
enum
{
    vpeMODE_PREVIEW = 0,
    vpeMODE_EDIT = 1,
    vpeMODE_INSERT_IMAGE = 3,
};
enum
{
    vpeGRAPHICS_NONE = 0,
    vpeGRAPHICS_STD = 1,
    vpeGRAPHICS_DOUBLE_BUFFERING = 2,
    vpeGRAPHICS_MEMORY_DC = 3,
};

class vpeEditor : public advKeptAttributes<wxScrolledWindow>
{
public:
    // The class factory's form: (1, 1).
    vpeEditor();
    // drawingMode: the engine's (1 interactive); documentMode 1 paged
    // document, 0 window canvas. No window yet.
    vpeEditor(int drawingMode, int documentMode);
    ~vpeEditor() override;

    // The kinds "editor", "vpeditor", "wndimage" and "wndtext" and the
    // creation of editors from construction records.
    static void RegisterConstruction();

    // Creates the window from the record (style default tab traversal and
    // wants-chars, name "vpeEditor"); false when it cannot be created.
    bool Create(const advContext& context);
    bool IsCreated() const { return m_created; }

    // ---------------------------------------------------------------- set-up
    void SetDocumentMode(int mode) { m_engine.SetDocumentMode(mode); }
    int GetDocumentMode() const { return m_engine.GetDocumentMode(); }
    int GetDrawingMode() const { return m_engine.GetDrawingMode(); }
    void SetDrawingMode(int mode) { m_engine.SetDrawingMode(mode); }
    // Stores the mode; mode 3 with a size of at least 1 x 1 also makes the
    // back buffer that size (ResizeMemoryDC) and answers its result.
    bool SetGraphicsMode(int mode, int width = 0, int height = 0);
    int GetGraphicsMode() const { return m_graphicsMode; }
    void SetFitInsideOnSize(bool flag) { m_fitInsideOnSize = flag; }
    void SetAcceptsFocus(bool flag) { m_acceptsFocus = flag; }
    void SetAcceptsFocusFromKeyboard(bool flag) { m_acceptsFocusFromKeyboard = flag; }
    vpeEditorEngine* GetEngine() { return &m_engine; }

    // One-object windows (before creation): fixed scale, canvas mode,
    // graphics mode 1, fit inside on size, a 1 x 1 template matrix holding
    // one visible, non-printable image or text object made from the base
    // context; the object, null when it could not be made.
    vpeObject* InitImageWindow();
    vpeObject* InitTextWindow();
    // A new editor (1, 1) whose base context holds the content, set up as
    // above; still without window.
    static vpeEditor* NewImageWindow(const wxString& content);
    static vpeEditor* NewTextWindow(const wxString& content);
    // The same with empty content, created from the record, object 0 styled
    // by the context; null (reported) on failure.
    static vpeEditor* CreateImageWindow(const advContext& context, const vpeContext* style);
    static vpeEditor* CreateTextWindow(const advContext& context, const vpeContext* style);

    // ---------------------------------------------------------------- modes, view and zoom
    int SetMode(int mode, bool notify);
    int GetMode() const { return m_mode; }
    int GetActiveHandle() const { return m_tool.GetActiveHandle(); }
    // Clamped by the engine, then UpdateVirtualSize(true) and ZOOM_CHANGED.
    void SetZoom(int zoom);
    int GetZoom() const { return m_engine.GetZoom(); }
    int GetZoomStep() const { return m_engine.GetZoomStep(); }
    int GetZoomMin() const { return m_engine.GetZoomMin(); }
    int GetZoomMax() const { return m_engine.GetZoomMax(); }
    int GetZoomReference() const { return m_engine.GetZoomReference(); }
    void SetViewScales(int zoom, int minimum, int maximum, int step, int reference)
    {
        m_engine.SetViewScales(zoom, minimum, maximum, step, reference);
    }
    void SetFixedScale() { m_engine.SetFixedScale(); }
    void ZoomFitPage();
    void ZoomFitWidth();
    void ZoomFitHeight();
    // Only while created: the virtual size becomes the zoomed total size
    // (when it differs), VIRTUAL_SIZE_CHANGED is sent, and with redrawNow
    // the window is painted at once.
    void UpdateVirtualSize(bool redrawNow);
    // The zoomed total size.
    wxSize GetZoomedTotalSize() const;
    // Window pixels (scroll position added) to document units.
    wxPoint DeviceToDocument(const wxPoint& point) const;

    // ---------------------------------------------------------------- pages
    int GetPageCount() const { return m_engine.GetPageCount(); }
    int GetPagePreview() { return m_engine.GetContainer()->GetPagePreview(); }
    // The engine's check (1..page count, else reported, false); then a full
    // refresh and PAGE_CHANGED.
    bool SetPagePreview(int page);
    void FirstPage();
    void PreviousPage();
    void NextPage();
    void LastPage();
    int GetPageCurrent() const { return m_engine.GetPageCurrent(); }
    bool SetPageCurrent(int page) { return m_engine.SetPageCurrent(page); }
    // The engine's page break, then PAGE_CHANGED; the window is refreshed
    // only when it shows the new last page. Always true.
    bool PageBreak();
    void RemoveAllPages() { m_engine.RemoveAllPages(); }
    bool RemovePage(int page) { return m_engine.RemovePage(page); }
    wxString GetPageCountLabel() { return m_engine.GetPageCountLabel(); }
    void SetPageCountLabel() { m_engine.SetPageCountLabel(); }
    int GetPageWidth() const { return m_engine.GetPageWidth(); }
    int GetPageHeight() const { return m_engine.GetPageHeight(); }
    wxSize GetPageSize() const { return m_engine.GetPageSize(); }

    // ---------------------------------------------------------------- margins, paper and cursor
    // Page -1: the current page (see vpeEditorEngine).
    int GetMarginLeft(int page = -1) { return m_engine.GetMarginLeft(page); }
    int GetMarginRight(int page = -1) { return m_engine.GetMarginRight(page); }
    int GetMarginTop(int page = -1) { return m_engine.GetMarginTop(page); }
    int GetMarginBottom(int page = -1) { return m_engine.GetMarginBottom(page); }
    int GetMarginPageWidth(int page = -1) { return m_engine.GetMarginPageWidth(page); }
    int GetMarginPageHeight(int page = -1) { return m_engine.GetMarginPageHeight(page); }
    void SetMarginLeft(int value, int which = -1) { m_engine.SetMarginLeft(value, which); }
    void SetMarginRight(int value, int which = -1) { m_engine.SetMarginRight(value, which); }
    void SetMarginTop(int value, int which = -1) { m_engine.SetMarginTop(value, which); }
    void SetMarginBottom(int value, int which = -1) { m_engine.SetMarginBottom(value, which); }
    int GetPaperSize() const { return m_engine.GetPaperSize(); }
    void SetPaperSize(int code) { m_engine.SetPaperSize(code); }
    int GetPaperOrientation() const { return m_engine.GetPaperOrientation(); }
    void SetPaperOrientation(int orientation) { m_engine.SetPaperOrientation(orientation); }
    // Portrait size of a paper code in tenths of a millimetre.
    static wxSize GetPaperDimensions(int code) { return vpeEditorEngine::GetPaperSize(code); }
    // The page (total) size again from the engine's paper and orientation.
    void UpdatePageSize() { m_engine.SetPaperSize(m_engine.GetPaperSize()); }
    wxSize GetTotalSize() const { return m_engine.GetTotalSize(); }
    void SetTotalSize(const wxSize& size) { m_engine.SetTotalSize(size); }
    // The layout cursor (named apart from the window's mouse cursor).
    wxPoint GetCursorPosition() const { return m_engine.GetCursor(); }
    int GetCursorX() const { return m_engine.GetCursorX(); }
    int GetCursorY() const { return m_engine.GetCursorY(); }
    void SetCursorPosition(int x, int y) { m_engine.SetCursor(x, y); }
    void SetCursorX(int x) { m_engine.SetCursorX(x); }
    void SetCursorY(int y) { m_engine.SetCursorY(y); }
    void ResetCursor() { m_engine.ResetCursor(); }
    // The engine's flow tests; a page break they make is announced as
    // PageBreak's is. True when they broke the page.
    bool Need(int height, int reserve = 0);
    bool Skip(int height, int reserve = 0);
    int TranslateObj(const wxString& name, int dx, int dy, int page = -1)
    {
        return m_engine.TranslateObj(name, dx, dy, page);
    }
    const wxColour& GetTransparentColor() const { return m_engine.GetTransparentColor(); }
    void SetTransparentColor(const wxColour& colour) { m_engine.SetTransparentColor(colour); }
    bool IsScale() const { return m_engine.IsScale(); }
    void SetScale(bool scale) { m_engine.SetScale(scale); }
    bool IsRegion() const { return m_engine.IsRegion(); }
    void SetRegion(bool region) { m_engine.SetRegion(region); }
    int DeviceToDoc(int v) const { return m_engine.DeviceToDoc(v); }
    int DocToDevice(int v) const { return m_engine.DocToDevice(v); }
    int DeviceToDocUnzoomed(int v) const { return m_engine.DeviceToDocUnzoomed(v); }
    int DocToDeviceUnzoomed(int v) const { return m_engine.DocToDeviceUnzoomed(v); }
    wxRect DocToDeviceEdges(const wxRect& rect) const { return m_engine.DocToDeviceEdges(rect); }

    // ---------------------------------------------------------------- painting
    // By graphics mode on the given context; DrawNow at once on a client context.
    void Draw(wxDC& dc) { Draw(dc, nullptr); }
    void DrawNow();
    // How many times the window drew its page (paints and DrawNow).
    int GetDrawCount() const { return m_drawCount; }
    // With a template, its matrices are laid out in the client rectangle;
    // then UpdateVirtualSize(true).
    void FitInside() override;
    bool AcceptsFocus() const override { return m_acceptsFocus; }
    bool AcceptsFocusRecursively() const override { return m_acceptsFocus; }
    bool AcceptsFocusFromKeyboard() const override { return m_acceptsFocusFromKeyboard; }

    // ---------------------------------------------------------------- document and objects
    vpeContext* GetContext() { return &m_engine.GetBaseContext(); }
    void SetContext(const vpeContext& context);
    vpeContainer* GetContainer() { return m_engine.GetContainer(); }
    vpeObject* CreateObject(const vpeContext& context) { return m_engine.CreateObject(context); }
    vpeObject* GetObject(int id) const { return m_engine.GetObject(id); }
    // The object when it is a text (image) object, else null.
    vpeObject* GetObjectText(int id) const;
    vpeObject* GetObjectImage(int id) const;
    int GetCountObjects() const { return m_engine.GetCountObjects(); }
    bool RemoveObject(vpeObject* object) { return m_engine.RemoveObject(object); }
    vpeObject* GetLastObject() const { return m_engine.GetLastObject(); }
    int GetLastObjectId() const { return m_engine.GetLastObjectId(); }
    // All zero when there is no object.
    wxRect GetLastObjectRect() const;
    // Every object of the group (by template name, or number) removed; how many.
    int RemoveObjectByGroup(const wxString& group) { return m_engine.RemoveObjectsOfNode(group); }
    int RemoveObjectsOfGroup(int groupId) { return m_engine.RemoveObjectsOfGroup(groupId); }
    // Every selected object removed, then painted at once.
    void DeleteSelectedObjects();
    void SetObjectColours(const wxColour& start, const wxColour& end, const wxColour& text)
    {
        m_engine.SetObjectColours(start, end, text);
    }
    // Measured size of an object still to be made from the context: texts
    // by the engine's measure, pictures by the picture's size; `parts`
    // adds vpeSIZE_CONTENT, vpeSIZE_BORDER and vpeSIZE_SPACING. Any other
    // kind: reported, 0 x 0.
    wxSize GetObjectSize(const vpeContext& context, int parts);

    // ---------------------------------------------------------------- style contexts
    int PushContext() { return m_engine.PushContext(); }
    int PushContextCopy(const vpeContext& context) { return m_engine.PushContextCopy(context); }
    // False (reported) when nothing is saved.
    bool PopContext() { return m_engine.PopContext(); }
    bool RemoveContextAt(int index) { return m_engine.RemoveContextAt(index); }
    void ClearContexts() { m_engine.ClearContexts(); }
    int GetContextCount() const { return m_engine.GetContextCount(); }
    static void ContextToFont(const vpeContext& context, wxFont& font)
    {
        vpeEditorEngine::ContextToFont(context, font);
    }
    static void FontToContext(const wxFont& font, vpeContext& context)
    {
        vpeEditorEngine::FontToContext(font, context);
    }
    wxFont ScaleFont(const wxFont& font) const { return m_engine.ScaleFont(font); }

    // ---------------------------------------------------------------- template, reports and dialogs
    // The template of the document, made on request bound to this window
    // and to the engine, which owns it.
    advTemplateConsole* GetTemplate(bool create);
    // The engine takes the template over (the previous one is deleted);
    // DeleteTemplate deletes it.
    void SetTemplate(advTemplateConsole* console);
    void DeleteTemplate() { m_engine.DeleteTemplateConsole(); }
    // A new table of the report's texts (the caller deletes it); null
    // without a template.
    sqlTable* GetReportTable() { return m_engine.BuildTextTable(); }
    // The template (made on demand) loads and runs a template node.
    bool LoadTemplate(const wxString& file, const wxString& path, const wxString& attribute, const wxString& value);
    bool ReloadReport() { return m_engine.ReloadReport(); }
    // The page at true size on another device context (printing).
    void DrawPageOn(wxDC& dc, int page) { m_engine.PrintPage(dc, page); }
    // Swaps the background colours of every object of a template matrix
    // (and of its inner matrices when nested).
    void HighlightMatrix(wxObject* matrix, bool nested) { m_engine.SwapElementColours(matrix, nested); }

    // The configuration and property dialogs are made by the dialog
    // library, which installs its maker (parent, title, style, size); kept
    // from the first request with `create` until the close event. Without
    // a maker there is none (null).
    using DialogMaker =
        std::function<wxDialog*(vpeEditor* parent, const wxString& title, long style, const wxSize& size)>;
    using ConfigDialogHook = advHook<struct vpeEditorConfigDialogTag, DialogMaker>;
    using PropertyDialogHook = advHook<struct vpeEditorPropertyDialogTag, DialogMaker>;
    // "Configuration Edition" and "Propriété Objet", 600 x 500.
    wxDialog* GetDialogConfig(bool create);
    wxDialog* GetDialogProperty(bool create);
    void DeleteDialogs();

    // ---------------------------------------------------------------- exports
    // Each writes the file through the engine; a file that cannot be
    // written is reported (path and reason) and nothing is offered; a
    // written one, with `ask`, is offered for opening. True when written.
    // The PDF of every page.
    bool ExportPDF(const wxString& path, bool ask);
    // Workbooks: a sheet per page; the report table; the script's "body" table.
    bool ExportXLSXReport(const wxString& path, bool ask);
    bool ExportXLSXGrid(const wxString& path, bool ask);
    bool ExportXLSXComplete(const wxString& path, bool ask);
    // The report table (grid) as a workbook, or as CSV ("|",
    // Windows-1252); without a table, or without body rows, nothing is
    // written and nothing asked (false).
    bool ExportCSVGrid(const wxString& path, bool ask);
    // The script's "body" table as CSV.
    bool ExportCSVComplete(const wxString& path, bool ask);

    // ---------------------------------------------------------------- shape
    // With a back buffer and a shaped top-level parent (else reported): the
    // parent's shape becomes the union of the previewed page's visible
    // objects' regions for the buffer, 1 x 1 at (0, 0) when empty.
    void SetShape();

    // ---------------------------------------------------------------- selection
    vpeObject* GetObjectFocus() const { return m_engine.GetCurrentObject(); }
    int GetSelectedCount() { return GetContainer()->GetSelectedCount(); }
    vpeObject* GetSelectedObject(int i) { return GetContainer()->GetSelectedObject(i); }
    bool IsSelected(const vpeObject* object) { return GetContainer()->IsSelected(object); }
    // Selection change, focus and events (see the selection rules); without
    // object only SELECTION_CHANGED. The result of the last event sent.
    bool SelectObject(vpeObject* object, bool select, bool keepOthers);
    bool SelectAllObjects();
    bool UnselectAllObjects();
    // Objects of the previewed page in page order, at a document point.
    vpeObject* GetObjectAt(int x, int y);
    // Appends every object of the previewed page under the point, or of the
    // group; the array's count.
    int GetObjectsAt(int x, int y, std::vector<vpeObject*>& found);
    int GetObjectsOfGroup(int groupId, std::vector<vpeObject*>& found);
    // The first other than `excluded`, of the type (0 any), with one of the
    // style bits (0 no test).
    vpeObject* FindObjectAt(int x, int y, int type, int styleMask, const vpeObject* excluded);
    // GetObjectAt, or only objects of the template group of that name.
    vpeObject* GetEditableObjectAt(int x, int y, const wxString& group);
    void SetEditableGroup(const wxString& group) { m_engine.SetEditableGroup(group); }
    const wxString& GetEditableGroup() const { return m_engine.GetEditableGroup(); }
    void AlignLeft();
    void AlignRight();
    void AlignTop();
    void AlignBottom();
    // Exchanges a text or image object's background colours (twice restores).
    void ToggleHighlight(vpeObject* object) { m_engine.SwapBackgroundColours(object); }

    // ---------------------------------------------------------------- back buffer
    bool ResizeMemoryDC(int width, int height) { return m_engine.CreateBuffer(this, width, height); }
    void ResetMemoryDC() { m_engine.ClearBuffer(); }
    void ResetMemoryDC(const wxRect& rect) { m_engine.FillBufferRect(rect); }
    void DrawMemoryDC();
    void DrawRectMemoryDC(const wxRect& rect);
    void DrawObjMemoryDC(vpeObject* object, bool show);
    void ShowMemoryDC() { m_engine.ShowBuffer(); }
    void ShowMemoryDC(const wxRect& rect) { m_engine.ShowBufferRegion(rect, false); }

    // ---------------------------------------------------------------- progress messages
    bool OpenProgressBar(const wxString& text, int range);
    bool SetProgressBar(int value, const wxString& text);
    bool CloseProgressBar(const wxString& text);

    // ---------------------------------------------------------------- events
    // An object event (the id, -1 for none): processed at once; a handler
    // that processes it gives true, else the object's own answer (false).
    // Before Create or after close: reported, true.
    bool SendObjectEvent(wxEventType type, int objectId);
    // A plain event; false when not created.
    bool SendEditorEvent(wxEventType type, int value = -1, const wxString& text = wxString());

private:
    void Init(int drawingMode, int documentMode);
    // Draw; in the standard graphics mode with an area (a paint's uncovered
    // region) only the objects touching it.
    void Draw(wxDC& dc, const wxRegion* area);
    // Refresh when the new last page is shown, then PAGE_CHANGED.
    void AnnouncePageBreak();
    bool HasBodyTable();
    // The report table when it has body rows, else null; the caller deletes it.
    sqlTable* GetGridTable();
    wxDialog* GetDialog(wxDialog*& dialog, bool create, const DialogMaker& maker, const wxString& title);
    vpeObject* InitOneObjectWindow(int type);
    void Align(int side);

    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnMouseEnter(wxMouseEvent& event);
    void OnMouseLeave(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnLeftDClick(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnScroll(wxScrollWinEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);

    void EditPress(bool control);
    void EditMotion(bool leftDown);
    void InsertImage();
    void HoverTracking(bool leftDown);

    vpeEditorEngine m_engine;
    // The selection, moving and resizing rules over the engine.
    vpeEditTool m_tool{m_engine};
    int m_mode = vpeMODE_PREVIEW;
    int m_graphicsMode = vpeGRAPHICS_DOUBLE_BUFFERING;
    wxPoint m_motionPoint{0, 0};  // document point of the motion being handled
    wxPoint m_motionDevice{0, 0}; // the same in scrolled device pixels
    wxDialog* m_dialogConfig = nullptr;
    wxDialog* m_dialogProperty = nullptr;
    bool m_created = false;
    int m_drawCount = 0;
    bool m_fitInsideOnSize = false;
    bool m_acceptsFocus = false;
    bool m_acceptsFocusFromKeyboard = false;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(vpeEditor);
};
