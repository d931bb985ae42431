/*
 * A scrolled window that shows, edits and exports the document held by its engine. Mouse positions
 * are converted to document coordinates, handled by the edit tool or by hover tracking according
 * to the mode, and announced to the program as command events. Painting goes through Draw, which
 * follows the graphics mode: straight to the window, through a temporary bitmap, or through the
 * engine's lasting buffer. The m_created flag is true from a successful Create until the window
 * closes; outside that span the editor sends no events and leaves its virtual size alone, so a
 * document can be built without a window.
 */
#include "vpeEditor.h"

#include <algorithm>
#include <cstdlib>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/region.h>
#include <wx/settings.h>
#include <wx/toplevel.h>

#include "advContext.h"
#include "advTemplateConsole.h"
#include "advTools.h"
#include "luaAppConsole.h"
#include "sqlTable.h"
#include "vpeExportOffer.h"
#include "vpeXlsxWriter.h"

wxIMPLEMENT_DYNAMIC_CLASS(vpeEditor, wxScrolledWindow);

// Events sent through SendObjectEvent have the object's id as event id and the window's id in
// GetInt. Those sent through SendEditorEvent have the window's id as event id.
wxDEFINE_EVENT(OBJECT_LEFT_DOWN, wxCommandEvent);
wxDEFINE_EVENT(OBJECT_LEFT_UP, wxCommandEvent);
wxDEFINE_EVENT(OBJECT_LEFT_DCLICK, wxCommandEvent);
wxDEFINE_EVENT(OBJECT_MOUSE_MOVE, wxCommandEvent);
wxDEFINE_EVENT(OBJECT_ENTER, wxCommandEvent);
wxDEFINE_EVENT(OBJECT_LEAVE, wxCommandEvent);
wxDEFINE_EVENT(OBJECT_FOCUS, wxCommandEvent);
wxDEFINE_EVENT(OBJECT_CONTEXT_MENU, wxCommandEvent);
wxDEFINE_EVENT(EDITOR_MODE, wxCommandEvent);
wxDEFINE_EVENT(OBJECT_OWNER_DRAW, wxCommandEvent);
wxDEFINE_EVENT(SELECTION_CHANGED, wxCommandEvent);
wxDEFINE_EVENT(PAGE_CHANGED, wxCommandEvent);
wxDEFINE_EVENT(ZOOM_CHANGED, wxCommandEvent);
wxDEFINE_EVENT(VIRTUAL_SIZE_CHANGED, wxCommandEvent);
wxDEFINE_EVENT(MOUSE_MOVED, wxCommandEvent);
wxDEFINE_EVENT(SCROLL_HORIZONTAL, wxCommandEvent);
wxDEFINE_EVENT(SCROLL_VERTICAL, wxCommandEvent);

namespace vpeEditorDetail
{
// A motion event arriving while another is handled (a modal loop started by
// a handler) does nothing; shared by every editor.
bool g_inMotion = false;

// Like the two makers below, it returns a window without a handle; CreateEditorFromRecord creates
// it from the record afterwards.
wxObject* MakeEditor()
{
    return new vpeEditor(1, 1);
}
wxObject* MakeTextWindow()
{
    return vpeEditor::NewTextWindow(wxString());
}
wxObject* MakeImageWindow()
{
    return vpeEditor::NewImageWindow(wxString());
}

// The window-canvas set-up of editors made from construction records.
bool CreateEditorFromRecord(wxObject* object, const advContext& context)
{
    // The unchecked cast relies on RegisterConstruction registering this function for the
    // vpeEditor class.
    auto* editor = static_cast<vpeEditor*>(object);
    // The modes are set before Create, which reads the document mode for the paper set-up and the
    // graphics mode for the mouse bindings.
    editor->SetDocumentMode(0);
    editor->SetGraphicsMode(vpeGRAPHICS_STD);
    editor->SetFitInsideOnSize(true);
    return editor->Create(context);
}
} // namespace vpeEditorDetail

using namespace vpeEditorDetail;

// wxIMPLEMENT_DYNAMIC_CLASS needs a constructor without arguments; it uses the same modes as
// MakeEditor.
vpeEditor::vpeEditor()
{
    Init(1, 1);
}

vpeEditor::vpeEditor(int drawingMode, int documentMode)
{
    Init(drawingMode, documentMode);
}

// Touches engine state only and needs no window handle, so the constructors can run it before
// Create.
void vpeEditor::Init(int drawingMode, int documentMode)
{
    m_engine.SetDrawingMode(drawingMode);
    m_engine.SetDocumentMode(documentMode);
    m_engine.SetOwnerWindow(this);
    m_engine.SetCursor(0, 0);
    m_engine.SetViewScales(100, 10, 1000, 10, 100);
}

vpeEditor::~vpeEditor()
{
    // From here on SendEditorEvent does nothing, so taking the template down cannot announce
    // changes from a window being destroyed.
    m_created = false;
    // The template may name objects of the document: it goes first.
    m_engine.DeleteTemplateConsole();
}

void vpeEditor::RegisterConstruction()
{
    // All four kinds make a vpeEditor, which is why the single creator registered below serves
    // them all.
    advContext::RegisterKind("editor", &MakeEditor);
    advContext::RegisterKind("vpeditor", &MakeEditor);
    advContext::RegisterKind("wndtext", &MakeTextWindow);
    advContext::RegisterKind("wndimage", &MakeImageWindow);
    advContext::RegisterCreator(22, wxCLASSINFO(vpeEditor), &CreateEditorFromRecord);
}

// Second step of construction. The modes and the base context must be set beforehand, since what
// is read and bound here depends on them. On failure nothing is bound and m_created stays as it
// was.
bool vpeEditor::Create(const advContext& context)
{
    const long style = context.GetStyle(wxTAB_TRAVERSAL | wxWANTS_CHARS);
    if (!wxScrolledWindow::Create(context.GetParent(), context.GetId(), context.GetPosition(), context.GetSize(),
                                  style, context.GetName("vpeEditor")))
        return false;
    {
        wxClientDC dc(this);
        // A device that reports no resolution is taken as 96 dots per inch. The block gives the
        // client DC back at once.
        m_engine.SetResolution(dc.GetPPI().GetWidth() > 0 ? dc.GetPPI().GetWidth() : 96);
    }
    if (m_engine.GetDocumentMode() == 1)
    {
        m_engine.SetPaperSize(m_engine.GetBaseContext().GetPaperSize());
        m_engine.SetPaperOrientation(m_engine.GetBaseContext().GetPaperOrientation());
    }
    // One scroll unit is one pixel. DeviceToDocument, Draw and OnMotion depend on this when they
    // use GetViewStart as a pixel offset.
    SetScrollRate(1, 1);
    if (style != wxTRANSPARENT_WINDOW)
    {
        Bind(wxEVT_PAINT, &vpeEditor::OnPaint, this);
        Bind(wxEVT_ERASE_BACKGROUND, &vpeEditor::OnEraseBackground, this);
    }
    // The back buffer of mode 3 is drawn by scripts: the mouse does not edit it.
    if (m_graphicsMode != vpeGRAPHICS_MEMORY_DC)
    {
        // The choice is made once: a SetGraphicsMode after Create neither adds nor removes these
        // bindings.
        Bind(wxEVT_MOTION, &vpeEditor::OnMotion, this);
        Bind(wxEVT_LEFT_DOWN, &vpeEditor::OnLeftDown, this);
        Bind(wxEVT_LEFT_UP, &vpeEditor::OnLeftUp, this);
    }
    Bind(wxEVT_CLOSE_WINDOW, &vpeEditor::OnClose, this);
    Bind(wxEVT_SIZE, &vpeEditor::OnSize, this);
    Bind(wxEVT_ENTER_WINDOW, &vpeEditor::OnMouseEnter, this);
    Bind(wxEVT_LEAVE_WINDOW, &vpeEditor::OnMouseLeave, this);
    Bind(wxEVT_LEFT_DCLICK, &vpeEditor::OnLeftDClick, this);
    Bind(wxEVT_MOUSEWHEEL, &vpeEditor::OnMouseWheel, this);
    Bind(wxEVT_CONTEXT_MENU, &vpeEditor::OnContextMenu, this);
    // The loop variable is a plain event type, so the tag below tells Bind which event class
    // OnScroll takes.
    for (wxEventType type : {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP,
                             wxEVT_SCROLLWIN_LINEDOWN, wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN,
                             wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE})
        Bind(wxEventTypeTag<wxScrollWinEvent>(type), &vpeEditor::OnScroll, this);
    // Set last, so that whatever the creation itself triggers is not announced or drawn by a
    // half-prepared editor.
    m_created = true;
    return true;
}

// The size matters to the back-buffer mode alone. With a width or height below 1 the mode is still
// stored, the buffer is left as it is and the result is true.
bool vpeEditor::SetGraphicsMode(int mode, int width, int height)
{
    m_graphicsMode = mode;
    if (mode == vpeGRAPHICS_MEMORY_DC && width >= 1 && height >= 1)
        return ResizeMemoryDC(width, height);
    return true;
}

// ---------------------------------------------------------------- one-object windows

vpeObject* vpeEditor::InitOneObjectWindow(int type)
{
    // Builds the document before the window exists. The order matters: the modes first, then the
    // layout, then the object, which needs the matrix for its cell.
    SetFixedScale();
    SetDocumentMode(0);
    SetGraphicsMode(vpeGRAPHICS_STD);
    SetFitInsideOnSize(true);
    advTemplateConsole* layout = GetTemplate(true);
    // One row and one column. The object goes into cell a1, and FitInside hands this layout the
    // client rectangle when the window is resized.
    advTemplateMatrix* matrix = layout->AddMatrix("1", "1", wxString(), wxString());
    vpeContext& base = m_engine.GetBaseContext();
    // The base context is changed in place, so it keeps this style and type afterwards, and the
    // object also gets the text the caller has put there.
    base.SetObjStyle(0x01).SetType(type);
    vpeObject* object = CreateObject(base);
    if (object && matrix)
        layout->AddCell(object, "a1", wxString(), wxString(), matrix);
    return object;
}

vpeObject* vpeEditor::InitImageWindow()
{
    return InitOneObjectWindow(vpeOBJECT_IMAGE);
}

vpeObject* vpeEditor::InitTextWindow()
{
    return InitOneObjectWindow(vpeOBJECT_TEXT);
}

vpeEditor* vpeEditor::NewImageWindow(const wxString& content)
{
    auto* editor = new vpeEditor(1, 1);
    // The text must be in the base context before InitImageWindow, which makes the object from it.
    // For an image the text names the picture file, as in InsertImage.
    editor->GetContext()->SetText(content);
    editor->InitImageWindow();
    return editor;
}

vpeEditor* vpeEditor::NewTextWindow(const wxString& content)
{
    // The editor comes back without a window handle. Until it is created and has a parent, the
    // caller has to delete it if it is not used.
    auto* editor = new vpeEditor(1, 1);
    editor->GetContext()->SetText(content);
    editor->InitTextWindow();
    return editor;
}

namespace vpeEditorDetail
{
// Takes over the editor: when the object is missing or Create fails, the editor is deleted and the
// result is null. Create is not even tried without an object, because the second test is skipped.
vpeEditor* CreateOneObjectWindow(vpeEditor* editor, const advContext& context, const vpeContext* style)
{
    vpeObject* object = editor->GetObject(0);
    if (!advTools::Assert(object != nullptr) || !advTools::Assert(editor->Create(context)))
    {
        delete editor;
        return nullptr;
    }
    // Applied to the object that already exists; a null style leaves it as the base context made
    // it.
    if (style)
        object->FromContext(*style);
    return editor;
}
} // namespace vpeEditorDetail

vpeEditor* vpeEditor::CreateImageWindow(const advContext& context, const vpeContext* style)
{
    return CreateOneObjectWindow(NewImageWindow(wxString()), context, style);
}

vpeEditor* vpeEditor::CreateTextWindow(const advContext& context, const vpeContext* style)
{
    return CreateOneObjectWindow(NewTextWindow(wxString()), context, style);
}

// ---------------------------------------------------------------- modes, view and zoom

int vpeEditor::SetMode(int mode, bool notify)
{
    // Stored before the event, so a handler that asks for the mode gets the new one. InsertImage
    // writes m_mode directly, so its return to editing sends no EDITOR_MODE.
    m_mode = mode;
    if (notify)
        SendEditorEvent(EDITOR_MODE);
    return m_mode;
}

// The new size is in place and the view redrawn before ZOOM_CHANGED goes out, so handlers find the
// window up to date.
void vpeEditor::SetZoom(int zoom)
{
    m_engine.SetZoom(zoom);
    UpdateVirtualSize(true);
    SendEditorEvent(ZOOM_CHANGED);
}

// Takes the smallest of the maximum zoom, the height fit and the width fit. With a reference of
// 100, a page of 800 by 1000 and a client area of 400 by 600, height gives 60 and width gives 50,
// so the zoom is 50. Division rounds down, which keeps the page inside the window. A zero
// dimension is left out.
void vpeEditor::ZoomFitPage()
{
    const wxSize total = m_engine.GetTotalSize();
    const wxSize client = GetClientSize();
    const int reference = GetZoomReference();
    int zoom = GetZoomMax();
    if (total.GetHeight() > 0 && reference * client.GetHeight() / total.GetHeight() < zoom)
        zoom = reference * client.GetHeight() / total.GetHeight();
    if (total.GetWidth() > 0 && reference * client.GetWidth() / total.GetWidth() < zoom)
        zoom = reference * client.GetWidth() / total.GetWidth();
    SetZoom(zoom);
}

// With a reference of 100, a width of 800 in a client width of 600 gives a zoom of 75. The height
// may then need scrolling. A document without width keeps its zoom.
void vpeEditor::ZoomFitWidth()
{
    const int width = m_engine.GetTotalSize().GetWidth();
    if (width > 0)
        SetZoom(GetZoomReference() * GetClientSize().GetWidth() / width);
}

void vpeEditor::ZoomFitHeight()
{
    const int height = m_engine.GetTotalSize().GetHeight();
    // Guards the division: a document without height keeps its zoom.
    if (height > 0)
        SetZoom(GetZoomReference() * GetClientSize().GetHeight() / height);
}

// At a zoom of 150 with a reference of 100, a total of 800 by 1200 becomes 1200 by 1800. The
// products are 64-bit, so a large page at a high zoom does not overflow before the division.
wxSize vpeEditor::GetZoomedTotalSize() const
{
    const wxSize total = m_engine.GetTotalSize();
    const int zoom = GetZoom();
    const int reference = GetZoomReference();
    if (zoom == reference)
        return total;
    return wxSize(static_cast<int>(vpeEditorEngine::RoundedDivide(int64_t{total.GetWidth()} * zoom, reference)),
                  static_cast<int>(vpeEditorEngine::RoundedDivide(int64_t{total.GetHeight()} * zoom, reference)));
}

void vpeEditor::UpdateVirtualSize(bool redrawNow)
{
    if (!m_created)
        return;
    const wxSize size = GetZoomedTotalSize();
    // SetVirtualSize makes wx recompute the scroll bars, so it is skipped when the size is the
    // same. The event below goes out either way.
    if (size != GetVirtualSize())
        SetVirtualSize(size);
    SendEditorEvent(VIRTUAL_SIZE_CHANGED);
    if (redrawNow)
        DrawNow();
}

// Adds the scroll offset, then lets the engine convert. With the view scrolled down by 300, a
// click at (10, 20) is passed on as (10, 320).
wxPoint vpeEditor::DeviceToDocument(const wxPoint& point) const
{
    const wxPoint view = GetViewStart();
    return m_engine.DeviceToDoc(wxPoint(point.x + view.x, point.y + view.y));
}

// ---------------------------------------------------------------- pages

bool vpeEditor::SetPagePreview(int page)
{
    // A page the engine refuses leads to neither a repaint nor an event.
    if (!m_engine.SetPagePreview(page))
        return false;
    Refresh();
    SendEditorEvent(PAGE_CHANGED);
    return true;
}

// Pages count from 1. The four navigation methods do nothing when there is no page to go to, so
// PAGE_CHANGED is not sent for a move that did not happen.
void vpeEditor::FirstPage()
{
    if (GetPagePreview() != 1 && GetPageCount() >= 1)
        SetPagePreview(1);
}

void vpeEditor::PreviousPage()
{
    if (GetPagePreview() >= 2)
        SetPagePreview(GetPagePreview() - 1);
}

void vpeEditor::NextPage()
{
    if (GetPagePreview() < GetPageCount())
        SetPagePreview(GetPagePreview() + 1);
}

void vpeEditor::LastPage()
{
    if (GetPagePreview() != GetPageCount() && GetPageCount() >= 1)
        SetPagePreview(GetPageCount());
}

bool vpeEditor::PageBreak()
{
    m_engine.PageBreak();
    AnnouncePageBreak();
    return true;
}

// The result tells whether the engine started a new page; the repaint and the event follow only
// then. Skip works in the same way.
bool vpeEditor::Need(int height, int reserve)
{
    const bool broke = m_engine.Need(height, reserve);
    if (broke)
        AnnouncePageBreak();
    return broke;
}

bool vpeEditor::Skip(int height, int reserve)
{
    const bool broke = m_engine.Skip(height, reserve);
    if (broke)
        AnnouncePageBreak();
    return broke;
}

void vpeEditor::AnnouncePageBreak()
{
    // Only a window showing the new page has anything new to paint.
    if (GetPagePreview() == GetPageCount() && GetHandle())
        Refresh();
    // Sent even when the page shown is unchanged, because the page count is what a handler may
    // have to update.
    SendEditorEvent(PAGE_CHANGED);
}

// ---------------------------------------------------------------- painting

void vpeEditor::Draw(wxDC& dc, const wxRegion* area)
{
    // Counted before the mode is looked at, so calls that paint nothing are included.
    ++m_drawCount;
    switch (m_graphicsMode)
    {
    case vpeGRAPHICS_NONE:
        return;
    case vpeGRAPHICS_DOUBLE_BUFFERING:
    {
        const wxSize client = GetClientSize();
        // A bitmap needs at least one pixel each way, and an empty client area shows nothing
        // anyway.
        if (client.GetWidth() <= 0 || client.GetHeight() <= 0)
            return;
        // The final Blit copies pixel for pixel, which needs the plain pixel mapping.
        if (dc.GetMapMode() != wxMM_TEXT)
            dc.SetMapMode(wxMM_TEXT);
        wxMemoryDC memory(&dc);
        wxBitmap bitmap(client.GetWidth(), client.GetHeight());
        memory.SelectObject(bitmap);
        const wxPoint scroll = GetViewStart();
        // Shifts the drawing so that the visible part of the page falls into a bitmap no larger
        // than the window. Scrolled down by 300, page row 300 lands on bitmap row 0. The Blit
        // below names the same scroll position as its source.
        memory.SetLogicalOrigin(scroll.x, scroll.y);
        memory.SetPen(*wxTRANSPARENT_PEN);
        memory.SetBrush(*wxGREY_BRUSH);
        // Grey covers the whole visible area, then the page is laid over it in white from the
        // origin, so grey remains only beyond the page.
        memory.DrawRectangle(wxRect(scroll, client));
        memory.SetBrush(*wxWHITE_BRUSH);
        memory.DrawRectangle(wxRect(GetZoomedTotalSize()));
        m_engine.DrawPage(memory, -1);
        dc.Blit(0, 0, client.GetWidth(), client.GetHeight(), &memory, scroll.x, scroll.y, wxCOPY);
        // The bitmap is declared after the memory DC and so is destroyed first; it must be
        // deselected before that.
        memory.SelectObject(wxNullBitmap);
        return;
    }
    case vpeGRAPHICS_MEMORY_DC:
        // The three steps must keep this order: a reset after the drawing would lose it, and
        // showing earlier would put the old content on the screen.
        ResetMemoryDC();
        DrawMemoryDC();
        ShowMemoryDC();
        return;
    default:
        // This is the one path that uses the area; the buffered modes draw the page whole.
        m_engine.DrawPage(dc, -1, area);
        return;
    }
}

// Paints at once instead of waiting for a paint event, and with no area given, so nothing is left
// out. Without a handle it does nothing, so documents built off-screen can call it freely.
void vpeEditor::DrawNow()
{
    if (!GetHandle())
        return;
    wxClientDC dc(this);
    Draw(dc);
}

// The layout goes first, as it may move or resize objects; the virtual size is then computed and
// the view redrawn. The lookup with false does not create a layout just for this.
void vpeEditor::FitInside()
{
    if (advTemplateConsole* layout = GetTemplate(false))
        layout->FitInside(GetClientRect(), wxString(), true);
    UpdateVirtualSize(true);
}

// ---------------------------------------------------------------- document and objects

void vpeEditor::SetContext(const vpeContext& context)
{
    m_engine.GetBaseContext().CopyFrom(context);
}

vpeObject* vpeEditor::GetObjectText(int id) const
{
    vpeObject* object = GetObject(id);
    // Null stands for an unknown id as well as for an object of another type.
    return object && object->GetType() == vpeOBJECT_TEXT ? object : nullptr;
}

vpeObject* vpeEditor::GetObjectImage(int id) const
{
    vpeObject* object = GetObject(id);
    return object && object->GetType() == vpeOBJECT_IMAGE ? object : nullptr;
}

wxRect vpeEditor::GetLastObjectRect() const
{
    const vpeObject* object = GetLastObject();
    return object ? object->GetRect() : wxRect();
}

void vpeEditor::DeleteSelectedObjects()
{
    m_engine.RemoveSelectedObjects();
    DrawNow();
}

wxSize vpeEditor::GetObjectSize(const vpeContext& context, int parts)
{
    // Made from the context like a new object, but never put on a page.
    if (context.GetType() == vpeOBJECT_TEXT)
    {
        // The probe lives on the stack and is gone on return, so measuring leaves the document
        // unchanged.
        vpeObjectText probe(GetContainer());
        probe.FromContext(context);
        return probe.GetNaturalSize(parts);
    }
    if (context.GetType() == vpeOBJECT_IMAGE)
    {
        vpeObjectImage probe(GetContainer());
        probe.FromContext(context);
        return probe.GetNaturalSize(parts);
    }
    // Text and image are the two types measured here. Any other asserts and yields 0 by 0.
    advTools::Assert(false);
    return wxSize(0, 0);
}

void vpeEditor::SetTemplate(advTemplateConsole* console)
{
    m_engine.SetTemplateConsole(console);
}

bool vpeEditor::LoadTemplate(const wxString& file, const wxString& path, const wxString& attribute,
                             const wxString& value)
{
    advTemplateConsole* layout = GetTemplate(true);
    // False when there is no usable template console or when the console fails to load the file.
    return layout && layout->LoadTemplateXML(file, path, attribute, value);
}

// The dialog is taken as a reference to the member pointer, so the one made on the first creating
// call is kept and returned by later calls, until DeleteDialogs clears it. The result is null if
// no maker is set, or before the editor has a handle to serve as parent.
wxDialog* vpeEditor::GetDialog(wxDialog*& dialog, bool create, const DialogMaker& maker, const wxString& title)
{
    if (!dialog && create && maker && GetHandle())
        dialog = maker(this, title, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER, wxSize(600, 500));
    return dialog;
}

wxDialog* vpeEditor::GetDialogConfig(bool create)
{
    return GetDialog(m_dialogConfig, create, ConfigDialogHook::Get(), "Configuration Edition");
}

wxDialog* vpeEditor::GetDialogProperty(bool create)
{
    return GetDialog(m_dialogProperty, create, PropertyDialogHook::Get(), L"Propriété Objet");
}

void vpeEditor::DeleteDialogs()
{
    // Loops over the addresses of the members so that they can be cleared, which lets GetDialog
    // make new ones. Destroy is used rather than delete because wx removes top-level windows once
    // their pending events are done.
    for (wxDialog** dialog : {&m_dialogConfig, &m_dialogProperty})
        if (*dialog)
        {
            (*dialog)->Destroy();
            *dialog = nullptr;
        }
}

// ---------------------------------------------------------------- exports

bool vpeEditor::HasBodyTable()
{
    // Either lookup may find nothing, and the answer is then false. Both pass false, so that
    // asking does not create a console.
    vpeTemplateLink* link = m_engine.GetTemplateConsole(false);
    luaAppConsole* lua = link ? link->GetLuaConsole(false) : nullptr;
    return lua && lua->GetGlobalSqlTable("body");
}

sqlTable* vpeEditor::GetGridTable()
{
    // A report without body rows has no grid: nothing to write, nothing to ask.
    std::unique_ptr<sqlTable> table(GetReportTable());
    if (!table || table->GetNbRows() == 0)
        return nullptr;
    // The caller becomes the owner. On the early return above, the unique_ptr frees an empty
    // table.
    return table.release();
}

bool vpeEditor::ExportPDF(const wxString& path, bool ask)
{
    // The writer is a callback that takes the file name, which leaves the handling of path and
    // question to WriteAndOffer for all the exports here.
    return vpeExportOffer::WriteAndOffer(path, ask, true, "pdf",
                                         [this](const wxString& file) { return m_engine.ExportPdf(file); });
}

bool vpeEditor::ExportXLSXReport(const wxString& path, bool ask)
{
    return vpeExportOffer::WriteAndOffer(
        path, ask, true, "xlsx", [this](const wxString& file) { return m_engine.ExportSpreadsheetPages(file); });
}

bool vpeEditor::ExportXLSXGrid(const wxString& path, bool ask)
{
    std::unique_ptr<sqlTable> table(GetGridTable());
    if (!table)
        return false;
    // Borrows the table, which is freed when this method returns, so the callback is valid only
    // during the WriteAndOffer call.
    const auto write = [&table](const wxString& file) { return vpeXlsxWriter::SaveTable(*table, file); };
    return vpeExportOffer::WriteAndOffer(path, ask, true, "xlsx", write);
}

bool vpeEditor::ExportXLSXComplete(const wxString& path, bool ask)
{
    // The body table decides the third argument here, where the exports that do not need one pass
    // true.
    return vpeExportOffer::WriteAndOffer(path, ask, HasBodyTable(), "xlsx",
                                         [this](const wxString& file) { return m_engine.ExportSpreadsheetBody(file); });
}

bool vpeEditor::ExportCSVGrid(const wxString& path, bool ask)
{
    std::unique_ptr<sqlTable> table(GetGridTable());
    if (!table)
        return false;
    const auto write = [&table](const wxString& file) { return table->ExportCSV(file, wxFONTENCODING_CP1252, '|'); };
    return vpeExportOffer::WriteAndOffer(path, ask, true, "csv", write);
}

bool vpeEditor::ExportCSVComplete(const wxString& path, bool ask)
{
    return vpeExportOffer::WriteAndOffer(path, ask, HasBodyTable(), "csv",
                                         [this](const wxString& file) { return m_engine.ExportCsv(file); });
}

// ---------------------------------------------------------------- shape

void vpeEditor::SetShape()
{
    // The shape is computed at the buffer's size, so an editor without a buffer has none to give.
    if (!m_engine.GetBufferDC())
        return;
    auto* parent = wxDynamicCast(GetParent(), wxTopLevelWindow);
    // wx accepts a shape only on a top-level window created with wxFRAME_SHAPED.
    if (!advTools::Assert(parent != nullptr && parent->HasFlag(wxFRAME_SHAPED)))
        return;
    const wxSize buffer = m_engine.GetBufferSize();
    const wxSize page = m_engine.GetPageSize();
    // Collects the regions of the visible objects on the page shown, then cuts the union to the
    // buffer, so the window takes the outline of what is drawn.
    wxRegion shape;
    if (const vpePage* shown = GetContainer()->FindPage(GetPagePreview()))
        for (int id : shown->GetIds())
            if (const vpeObject* object = GetObject(id); object && object->IsVisible())
                shape.Union(object->GetRegion(buffer, page, m_engine.IsScale()));
    shape.Intersect(wxRect(buffer));
    // Giving wx an empty region would bring back the full rectangle. With no visible object the
    // window shrinks to one pixel instead.
    if (shape.IsEmpty())
        shape = wxRegion(0, 0, 1, 1);
    parent->SetShape(shape);
}

// Creates the console on the first request with create set. If the engine already holds a template
// link of another class, the cast gives null and nothing replaces that link, so callers have to
// expect null even then.
advTemplateConsole* vpeEditor::GetTemplate(bool create)
{
    if (!m_engine.GetTemplateConsole(false) && create)
        m_engine.SetTemplateConsole(advTemplateConsole::NewForEditor(this, &m_engine));
    return dynamic_cast<advTemplateConsole*>(m_engine.GetTemplateConsole(false));
}

// ---------------------------------------------------------------- selection

bool vpeEditor::SelectObject(vpeObject* object, bool select, bool keepOthers)
{
    // OBJECT_FOCUS goes out when the tool reports true, with -1 if no object is current.
    // SELECTION_CHANGED follows in either case, and the method returns whether that event was
    // handled.
    if (m_tool.Select(object, select, keepOthers))
    {
        vpeObject* focus = m_engine.GetCurrentObject();
        SendObjectEvent(OBJECT_FOCUS, focus ? focus->GetId() : -1);
    }
    return SendObjectEvent(SELECTION_CHANGED, -1);
}

bool vpeEditor::SelectAllObjects()
{
    m_engine.SelectAll();
    return SendObjectEvent(SELECTION_CHANGED, -1);
}

bool vpeEditor::UnselectAllObjects()
{
    m_engine.UnselectAll();
    // Focus before selection, the same order as in SelectObject.
    SendObjectEvent(OBJECT_FOCUS, -1);
    return SendObjectEvent(SELECTION_CHANGED, -1);
}

vpeObject* vpeEditor::GetObjectAt(int x, int y)
{
    return FindObjectAt(x, y, 0, 0, nullptr);
}

vpeObject* vpeEditor::FindObjectAt(int x, int y, int type, int styleMask, const vpeObject* excluded)
{
    return m_tool.FindObjectAt(wxPoint(x, y), type, styleMask, excluded);
}

int vpeEditor::GetObjectsAt(int x, int y, std::vector<vpeObject*>& found)
{
    const wxPoint point(x, y);
    // Collects every object under the point, overlapping ones included. HitTest answers with a
    // handle, so touching a handle counts as a hit; just the outside value is left out.
    return m_tool.CollectObjects(
        found, [point](const vpeObject* object) { return object->HitTest(point) != vpeHANDLE_OUTSIDE; });
}

int vpeEditor::GetObjectsOfGroup(int groupId, std::vector<vpeObject*>& found)
{
    return m_tool.CollectObjects(found, [groupId](const vpeObject* object) { return object->GetGroupId() == groupId; });
}

vpeObject* vpeEditor::GetEditableObjectAt(int x, int y, const wxString& group)
{
    // Without a group name any object may be edited. With one, the id comes from the template, so
    // without a template nothing is editable.
    if (group.empty())
        return GetObjectAt(x, y);
    advTemplateConsole* layout = GetTemplate(false);
    if (!layout)
        return nullptr;
    return m_tool.FindGroupObjectAt(wxPoint(x, y), layout->GetGroupId(group));
}

// The side is one bit: 1 top, 2 right, 4 bottom, 8 left, as the four methods below pass it. The
// view is redrawn only if the tool reports true.
void vpeEditor::Align(int side)
{
    if (m_tool.Align(side))
        DrawNow();
}

void vpeEditor::AlignLeft()
{
    Align(8);
}

void vpeEditor::AlignRight()
{
    Align(2);
}

void vpeEditor::AlignTop()
{
    Align(1);
}

void vpeEditor::AlignBottom()
{
    Align(4);
}

// ---------------------------------------------------------------- back buffer

void vpeEditor::DrawMemoryDC()
{
    // Changes the buffer alone; the window keeps its old picture until the buffer is painted onto
    // it.
    if (wxMemoryDC* dc = m_engine.GetBufferDC())
        m_engine.DrawPage(*dc, -1);
}

void vpeEditor::DrawRectMemoryDC(const wxRect& rect)
{
    if (!m_engine.GetBufferDC() || !GetHandle())
        return;
    wxClientDC dc(this);
    // Copies from the buffer without redrawing, so the buffer must already hold the new content.
    m_engine.PaintBuffer(dc, GetClientRect(), rect);
}

void vpeEditor::DrawObjMemoryDC(vpeObject* object, bool show)
{
    wxMemoryDC* dc = m_engine.GetBufferDC();
    if (!dc || !object)
        return;
    // The object is drawn over what the buffer holds, without clearing beneath it or redrawing
    // objects that lie above. With show set, its device rectangle alone is copied to the window.
    const wxRect device = m_engine.DocToDeviceEdges(object->GetRect());
    object->Draw(*dc, device);
    if (show)
        DrawRectMemoryDC(device);
}

// ---------------------------------------------------------------- progress

bool vpeEditor::OpenProgressBar(const wxString& text, int range)
{
    // Before creation and after closing, the engine is not called and the result is false. The
    // same holds for the two methods below.
    return m_created && m_engine.OpenProgressBar(text, range);
}

bool vpeEditor::SetProgressBar(int value, const wxString& text)
{
    return m_created && m_engine.SetProgressBar(value, text);
}

bool vpeEditor::CloseProgressBar(const wxString& text)
{
    return m_created && m_engine.CloseProgressBar(text);
}

// ---------------------------------------------------------------- events

bool vpeEditor::SendObjectEvent(wxEventType type, int objectId)
{
    // Without a live window the answer is "handled", so a caller such as OnContextMenu does
    // nothing more.
    if (!advTools::Assert(m_created))
        return true;
    // With the object's id as event id, a handler can be bound to one object; -1 stands for none.
    wxCommandEvent event(type, objectId);
    event.SetEventObject(this);
    event.SetInt(GetId());
    if (GetEventHandler()->ProcessEvent(event))
        return true;
    // Unprocessed: the object's own answer, which no kind gives yet.
    return false;
}

// The handlers run before this returns. Unlike SendObjectEvent it does not assert without a
// window, since page breaks and zoom changes also happen while a document is built off-screen.
bool vpeEditor::SendEditorEvent(wxEventType type, int value, const wxString& text)
{
    if (!m_created)
        return false;
    wxCommandEvent event(type, GetId());
    event.SetEventObject(this);
    event.SetInt(value);
    event.SetString(text);
    return GetEventHandler()->ProcessEvent(event);
}

// ---------------------------------------------------------------- window events

void vpeEditor::OnPaint(wxPaintEvent&)
{
    // The paint DC must be made even if the mode draws nothing; otherwise the window stays marked
    // as needing paint and the event comes again.
    wxPaintDC dc(this);
    // Unscrolled, the uncovered region is in the page's device pixels: the
    // objects outside it are not drawn again.
    Draw(dc, GetViewStart() == wxPoint(0, 0) ? &GetUpdateRegion() : nullptr);
}

// Empty and without Skip, so wx does not clear the background before each paint, which would
// flicker.
void vpeEditor::OnEraseBackground(wxEraseEvent&)
{
}

void vpeEditor::OnClose(wxCloseEvent& event)
{
    // Cleared before the dialogs go, so that their destruction cannot lead to editor events. Skip
    // then lets the normal closing go on.
    m_created = false;
    DeleteDialogs();
    event.Skip();
}

void vpeEditor::OnSize(wxSizeEvent& event)
{
    const wxSize size = event.GetSize();
    // A minimised window, for instance, may have no area, and there is nothing to fit or draw
    // then.
    if (size.GetWidth() <= 0 || size.GetHeight() <= 0)
        return;
    if (m_fitInsideOnSize)
        FitInside();
    if (GetDocumentMode() == 1)
        UpdateVirtualSize(true);
    else
        DrawNow();
}

void vpeEditor::OnMouseEnter(wxMouseEvent&)
{
    // Starting with no hovered object, the first motion sends OBJECT_ENTER for whatever lies under
    // the pointer.
    m_engine.SetHoveredObject(-1);
}

void vpeEditor::OnMouseLeave(wxMouseEvent&)
{
    const int hovered = m_engine.GetHoveredObjectId();
    if (hovered != -1)
    {
        // Sent while the engine still names the object as hovered, so a handler can ask about it;
        // the mark is cleared afterwards.
        SendObjectEvent(OBJECT_LEAVE, hovered);
        m_engine.SetHoveredObject(-1);
    }
}

void vpeEditor::OnLeftDown(wxMouseEvent& event)
{
    // Kept in document coordinates and set in every mode, because EditPress and InsertImage both
    // start from it.
    m_tool.SetAnchor(DeviceToDocument(event.GetPosition()));
    if (m_mode == vpeMODE_EDIT)
        EditPress(event.ControlDown());
    else if (m_mode == vpeMODE_INSERT_IMAGE)
        InsertImage();
    else
        SendObjectEvent(OBJECT_LEFT_DOWN, m_engine.GetHoveredObjectId());
}

void vpeEditor::OnLeftUp(wxMouseEvent&)
{
    // A release over empty ground sends nothing, whereas a press in preview is announced even
    // there, with -1.
    if (m_mode == vpeMODE_PREVIEW && m_engine.GetHoveredObjectId() != -1)
        SendObjectEvent(OBJECT_LEFT_UP, m_engine.GetHoveredObjectId());
}

void vpeEditor::OnLeftDClick(wxMouseEvent&)
{
    if (m_mode != vpeMODE_EDIT && m_engine.GetHoveredObjectId() != -1)
        SendObjectEvent(OBJECT_LEFT_DCLICK, m_engine.GetHoveredObjectId());
}

void vpeEditor::OnMotion(wxMouseEvent& event)
{
    if (g_inMotion)
        return;
    g_inMotion = true;
    // The event's own point: for a real motion it is where the mouse is,
    // and events handed in by program code are handled where they say.
    m_motionDevice = event.GetPosition() + GetViewStart();
    const wxPoint point = m_engine.DeviceToDoc(m_motionDevice);
    SendEditorEvent(MOUSE_MOVED);
    const bool leftDown = event.LeftIsDown();
    // Updated after MOUSE_MOVED has been handled, so during that event the member still holds the
    // previous position. The mode branches below read the new one.
    m_motionPoint = point;
    if (m_mode == vpeMODE_EDIT)
        EditMotion(leftDown);
    else if (m_mode == vpeMODE_INSERT_IMAGE)
        SetCursor(wxCursor(wxCURSOR_CROSS));
    else
        HoverTracking(leftDown);
    g_inMotion = false;
}

void vpeEditor::OnMouseWheel(wxMouseEvent& event)
{
    const int rotation = event.GetWheelRotation();
    if (event.ControlDown())
    {
        // One step per event, whatever the amount of rotation.
        SetZoom(rotation > 0 ? GetZoom() + GetZoomStep() : GetZoom() - GetZoomStep());
        return;
    }
    // Turning towards the user goes to the next page, away from the user to the previous one. At
    // either end nothing happens, and as the event is not skipped, the window does not scroll
    // instead.
    if (rotation <= 0)
    {
        if (GetPagePreview() < GetPageCount())
            SetPagePreview(GetPagePreview() + 1);
    }
    else if (GetPagePreview() >= 2)
        SetPagePreview(GetPagePreview() - 1);
}

void vpeEditor::OnScroll(wxScrollWinEvent& event)
{
    if (m_created)
    {
        // Queued rather than processed here, because the scrolling takes place after Skip hands
        // the event on; the handler then finds the new position. The queue takes over the event
        // object, hence the new.
        auto* notice = new wxCommandEvent(event.GetOrientation() == wxHORIZONTAL ? SCROLL_HORIZONTAL : SCROLL_VERTICAL,
                                          GetId());
        notice->SetEventObject(this);
        notice->SetInt(-1);
        GetEventHandler()->QueueEvent(notice);
    }
    event.Skip();
}

void vpeEditor::OnContextMenu(wxContextMenuEvent& event)
{
    // Context menu events carry screen coordinates, unlike the other mouse events, so they need
    // this extra step.
    const wxPoint client = ScreenToClient(event.GetPosition());
    const wxPoint point = DeviceToDocument(client);
    vpeObject* object = GetObjectAt(point.x, point.y);
    // If no handler takes it, Skip passes the event on to the default handling.
    if (!SendObjectEvent(OBJECT_CONTEXT_MENU, object ? object->GetId() : -1))
        event.Skip();
}

// ---------------------------------------------------------------- mouse logic

void vpeEditor::HoverTracking(bool leftDown)
{
    const int hovered = m_engine.GetHoveredObjectId();
    // While the button is held, the object hovered at that time keeps receiving the moves even if
    // the pointer has left it. Enter and leave wait for the release, so a script can follow a
    // drag.
    if (leftDown)
    {
        if (hovered != -1)
            SendObjectEvent(OBJECT_MOUSE_MOVE, hovered);
        return;
    }
    vpeObject* object = GetObjectAt(m_motionPoint.x, m_motionPoint.y);
    if (object)
    {
        // Going from object 3 to object 5 sends a move for 5, a leave for 3 and an enter for 5, in
        // that order. Staying on the same object sends the move alone.
        SendObjectEvent(OBJECT_MOUSE_MOVE, object->GetId());
        if (object->GetId() == hovered)
            return;
        if (hovered != -1)
            SendObjectEvent(OBJECT_LEAVE, hovered);
        // Marked before OBJECT_ENTER, so a handler that asks for the hovered object gets the new
        // one.
        m_engine.SetHoveredObject(object->GetId());
        SendObjectEvent(OBJECT_ENTER, object->GetId());
        return;
    }
    if (hovered != -1)
    {
        SendObjectEvent(OBJECT_LEAVE, hovered);
        m_engine.SetHoveredObject(-1);
    }
    // Reached over empty ground only; over an object the cursor is left as its handlers set it.
    SetCursor(wxNullCursor);
}

void vpeEditor::EditPress(bool control)
{
    const wxPoint& at = m_tool.GetAnchor();
    // The tool only decides what the press means. The selection is changed through the editor's
    // own methods so that the events go out, and any other kind of press just leads to the redraw.
    const vpeEditTool::Press press = m_tool.PressOn(GetEditableObjectAt(at.x, at.y, GetEditableGroup()), control);
    if (press.kind == vpeEditTool::Press::kSelect)
        SelectObject(press.object, press.select, press.keepOthers);
    else if (press.kind == vpeEditTool::Press::kUnselectAll)
        UnselectAllObjects();
    DrawNow();
}

void vpeEditor::EditMotion(bool leftDown)
{
    if (!leftDown)
        SetCursor(m_tool.Hover(m_motionPoint, m_motionDevice) ? vpeObject::GetCursor(m_tool.GetActiveHandle())
                                                              : wxNullCursor);
    else if (m_tool.Drag(m_motionPoint))
        DrawNow();
}

void vpeEditor::InsertImage()
{
    // The image belongs to a layer of the template: without one there is
    // nowhere to put it, and the editor goes back to editing.
    advTemplateConsole* layout = GetTemplate(false);
    if (!layout)
    {
        m_mode = vpeMODE_EDIT;
        DrawNow();
        return;
    }
    // The page being written may differ from the page shown. It is switched for the creation, so
    // that the image lands where the user clicked, and put back afterwards.
    const int savedPage = m_engine.GetPageCurrent();
    m_engine.GetContainer()->SetPageCurrent(GetPagePreview());
    vpeContext& base = m_engine.GetBaseContext();
    // Centres a square of 200 on the click: an anchor at (500, 300) gives a corner at (400, 200).
    base.SetType(vpeOBJECT_IMAGE)
        .SetText(advTools::GetDataPath() + "/res/image_default.png")
        .SetRect(m_tool.GetAnchor().x - 100, m_tool.GetAnchor().y - 100, 200, 200);
    // The group is looked up in the existing template only.
    base.SetGroupId(!GetEditableGroup().empty() ? layout->GetGroupId(GetEditableGroup()) : -1);
    CreateObject(base);
    // One press inserts one image, after which the editor is back in editing.
    m_mode = vpeMODE_EDIT;
    m_engine.GetContainer()->SetPageCurrent(savedPage);
    DrawNow();
}
