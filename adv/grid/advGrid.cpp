/*
 * Extends wxGrid to display sqlTable data through an advGridTableBase model, with label areas
 * divided into several rows or columns. CreateFromContext connects events, registers renderers and
 * editors and installs the model; SetTable then gives that model its data. The grid keeps its own
 * row and column counts, so after a change to the table one of the Synchronize methods must run to
 * bring them in line. Label clicks and mouse movement are mapped to a label row or column by the
 * sizes stored in two small tables. Filters, hover positions and the columns last synchronized are
 * kept in the grid.
 */
#include "advGrid.h"

#include <algorithm>

#include <cairo.h>

#include <wx/dcclient.h>
#include <wx/menu.h>
#include <wx/settings.h>

#include "advArtProvider.h"
#include "advContext.h"
#include "advGridAdministration.h"
#include "advGridRenderer.h"
#include "advGridTableBase.h"
#include "advPrompt.h"
#include "advString.h"
#include "advToolkitCall.h"
#include "advTools.h"
#include "sqlField.h"
#include "sqlRow.h"

wxDEFINE_EVENT(GRID_FILTER_CHANGED, wxCommandEvent);
wxDEFINE_EVENT(GRID_CELL_CONTEXT, wxGridEvent);
wxDEFINE_EVENT(GRID_COL_LABEL_CONTEXT, wxGridEvent);
wxDEFINE_EVENT(GRID_ROW_LABEL_CONTEXT, wxGridEvent);
wxDEFINE_EVENT(GRID_CORNER_LABEL_CONTEXT, wxGridEvent);
wxDEFINE_EVENT(GRID_COL_LABEL_SPAN, wxGridEvent);
wxDEFINE_EVENT(GRID_CORNER_LABEL_SPAN, wxGridEvent);
wxDEFINE_EVENT(GRID_CONTEXT_MENU, wxGridEvent);
wxDEFINE_EVENT(GRID_CELL_ENTER, wxGridEvent);
wxDEFINE_EVENT(GRID_CELL_LEAVE, wxGridEvent);
wxDEFINE_EVENT(GRID_COL_LABEL_ENTER, wxGridEvent);
wxDEFINE_EVENT(GRID_COL_LABEL_LEAVE, wxGridEvent);
wxDEFINE_EVENT(GRID_ROW_LABEL_ENTER, wxGridEvent);
wxDEFINE_EVENT(GRID_ROW_LABEL_LEAVE, wxGridEvent);
wxDEFINE_EVENT(GRID_ROWS_SYNCHRONIZED, wxCommandEvent);
wxDEFINE_EVENT(GRID_COLUMNS_SYNCHRONIZED, wxCommandEvent);
wxDEFINE_EVENT(GRID_COLUMNS_ARRANGED, wxCommandEvent);

// Creation by class name needs the default constructor, which makes no window; CreateFromContext
// does that as a second step.
wxIMPLEMENT_DYNAMIC_CLASS(advGrid, wxGrid);

namespace
{
// The position in this list is the BMP_ value that selects the picture, so a new value needs its
// file name at the same place. CreateFromContext loads BMP_COUNT entries, and a name left out
// would be a null pointer.
const char* const kBitmapNames[advGrid::BMP_COUNT] = {
    "16x16_sort_asc.png",  "16x16_sort_desc.png", "16x16_columns.png", "16x16_key_table.png",
    "16x16_search.png",    "16x16_search_delete.png", "16x16_find.png", "16x16_cancel.png",
    "16x16_update.png",    "16x16_add.png",       "16x16_add.png",     "16x16_remove.png",
    "16x16_triangle_grid_row.png"};

wxObject* MakeGrid() { return new advGrid(); }
bool CreateGridWindow(wxObject* object, const advContext& context)
{
    return static_cast<advGrid*>(object)->CreateFromContext(context);
}
} // namespace

// ---------------------------------------------------------------- cell context

void advGridCellContext::Reset()
{
    // Null fonts and colours stand for "nothing set", so what one cell chose does not carry over
    // to the next use of the context.
    font = wxNullFont;
    pen = wxNullPen;
    alignHorz = wxALIGN_LEFT;
    alignVert = wxALIGN_CENTRE_VERTICAL;
    bkColorStart = wxNullColour;
    bkColorEnd = wxNullColour;
    bkDirection = wxDOWN;
    textColor = wxNullColour;
    marginLeft = marginRight = marginTop = marginBottom = 0;
    bitmaps.Clear();
    text.clear();
    isSelected = 0;
}

// ---------------------------------------------------------------- construction

advGrid::advGrid() { InitMembers(); }

advGrid::advGrid(const advContext& context)
{
    InitMembers();
    CreateFromContext(context);
}

advGrid::~advGrid() = default;

void advGrid::InitMembers()
{
    // Both label tables have the same layout, which AddLabelEntry and the size and type getters
    // rely on: column 0 is the entry's type, column 1 its size in pixels. They must exist before
    // CreateFromContext adds the first label row.
    for (sqlTable* table : {&m_colLabelRows, &m_rowLabelColumns})
    {
        table->AddColumnShort("Type");
        table->AddColumnLong("Size");
    }
    // Without a registered theme (a grid outside the application) the
    // theme's defaults serve.
    const advArtProvider fallback;
    const advArtProvider* art = advArtProvider::Get() ? advArtProvider::Get() : &fallback;
    for (int i = 0; i < 4; ++i)
    {
        // A theme the provider does not have leaves that style with its default values.
        const advArtProvider::Theme* theme = art ? art->GetTheme(i) : nullptr;
        if (!theme)
            continue;
        m_styles[i].start = theme->gradientStart;
        m_styles[i].end = theme->gradientEnd;
        m_styles[i].direction = theme->gradientDirection;
        m_styles[i].text = theme->text;
    }
    const wxColour buttons[10] = {{105, 105, 105}, {243, 243, 243}, {240, 240, 240}, {246, 246, 246},
                                  {0, 105, 188},   {47, 145, 223},  {0, 120, 215},   {95, 171, 230},
                                  {0, 0, 0},       {255, 255, 255}};
    std::copy(std::begin(buttons), std::end(buttons), m_buttonColours);
}

// Makes grids available to the generic construction: MakeGrid returns an object without a window,
// and CreateGridWindow later completes it through CreateFromContext.
void advGrid::RegisterConstruction()
{
    advGridAdministration::RegisterConstruction();
    advContext::RegisterKind("grid", &MakeGrid);
    advContext::RegisterCreator(14, wxCLASSINFO(advGrid), &CreateGridWindow);
}

// Chooses the editor for a data type and settles who owns it. The caller passes its reference to
// builtIn; when the hook supplies another editor, that reference is released here, so exactly one
// editor comes back for registration.
wxGridCellEditor* advGrid::TypeEditor(const wxString& type, wxGridCellEditor* builtIn)
{
    const TypeEditorFactory factory = TypeEditorHook::Get(type);
    wxGridCellEditor* given = factory ? factory() : nullptr;
    if (!given)
        return builtIn;
    builtIn->DecRef();
    return given;
}

bool advGrid::CreateFromContext(const advContext& context)
{
    // When the window cannot be created nothing is connected and no model is installed.
    if (!wxGrid::Create(context.GetParent(), context.GetId(), context.GetPosition(), context.GetSize(),
                        context.GetStyle(wxWANTS_CHARS), context.GetName("advGrid")))
        return false;

    Bind(wxEVT_KEY_DOWN, &advGrid::OnKeyDown, this);
    Bind(wxEVT_PAINT, &advGrid::OnPaintUnder, this);
    Bind(wxEVT_SIZE, &advGrid::OnSize, this);
    Bind(wxEVT_CHAR_HOOK, &advGrid::OnCharHook, this);
    Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent&) { PopupContextMenu(); });
    Bind(wxEVT_GRID_CELL_RIGHT_CLICK, [this](wxGridEvent&) { PopupContextMenu(); });
    // The model hears of the edit first; skipping the event then lets handlers of the application
    // see it too.
    Bind(wxEVT_GRID_CELL_CHANGED, [this](wxGridEvent& event) {
        if (advGridTableBase* model = GetTableBase())
            model->OnCellChanged(event);
        event.Skip();
    });
    Bind(wxEVT_GRID_COL_SORT, [this](wxGridEvent& event) {
        // The grid records the sorting column itself; a veto keeps the
        // window library from toggling the direction a second time.
        SortColumn(event.GetCol());
        event.Veto();
    });
    Bind(wxEVT_GRID_COL_MOVE, [this](wxGridEvent& event) {
        columnsMoved = true;
        event.Skip();
    });
    Bind(wxEVT_GRID_LABEL_LEFT_CLICK, &advGrid::OnLabelLeftClick, this);
    // The menu entries share one handler, which receives the whole range of ids from MenuId(0) to
    // MenuId(5), both included.
    Bind(wxEVT_MENU, &advGrid::OnContextMenuItem, this, MenuId(0), MenuId(5));
    Bind(wxEVT_GRID_LABEL_RIGHT_CLICK, [this](wxGridEvent&) { PopupContextMenu(); });
    // The library reports a right click on a cell as a grid event, handled above, but the empty
    // area beyond the last row or column belongs to no cell. The menu is opened here for that
    // area, while a click on a cell is skipped on to the library, so the menu does not open twice.
    GetGridWindow()->Bind(wxEVT_RIGHT_DOWN, [this](wxMouseEvent& event) {
        const wxPoint p = CalcUnscrolledPosition(event.GetPosition());
        if (YToRow(p.y) >= 0 && XToCol(p.x) >= 0)
        {
            event.Skip();
            return;
        }
        PopupContextMenu();
    });
    // Cells, column labels and row labels are separate child windows. Mouse events do not travel
    // up to the parent, so each window needs its own bindings.
    GetGridWindow()->Bind(wxEVT_PAINT, &advGrid::OnGridWindowPaint, this);
    GetGridWindow()->Bind(wxEVT_MOTION, &advGrid::OnGridMotion, this);
    GetGridWindow()->Bind(wxEVT_ENTER_WINDOW, &advGrid::OnGridEnterLeave, this);
    GetGridWindow()->Bind(wxEVT_LEAVE_WINDOW, &advGrid::OnGridEnterLeave, this);
    GetGridColLabelWindow()->Bind(wxEVT_MOTION, &advGrid::OnColLabelMotion, this);
    GetGridColLabelWindow()->Bind(wxEVT_ENTER_WINDOW, &advGrid::OnColLabelEnterLeave, this);
    GetGridColLabelWindow()->Bind(wxEVT_LEAVE_WINDOW, &advGrid::OnColLabelEnterLeave, this);
    GetGridRowLabelWindow()->Bind(wxEVT_MOTION, &advGrid::OnRowLabelMotion, this);
    GetGridRowLabelWindow()->Bind(wxEVT_ENTER_WINDOW, &advGrid::OnRowLabelEnterLeave, this);
    GetGridRowLabelWindow()->Bind(wxEVT_LEAVE_WINDOW, &advGrid::OnRowLabelEnterLeave, this);
    // Entering a cell redraws the labels of its row. Filtering on the grid's own id keeps events
    // of other grids out.
    Bind(GRID_CELL_ENTER, [this](wxGridEvent& event) { RedrawRowLabels(event.GetRow()); }, GetId());
    Bind(GRID_CELL_LEAVE, [](wxGridEvent&) {}, GetId());

    // Each type's renderer, and its editor unless a library above gave one.
    const auto registerType = [this](const char* type, wxGridCellRenderer* renderer, wxGridCellEditor* builtIn) {
        // Registration hands the renderer and the editor over to the grid, which releases them;
        // they must not be deleted or shared elsewhere without a further reference.
        RegisterDataType(type, renderer, TypeEditor(type, builtIn));
    };
    registerType("advString", new advGridCellStringRenderer(false), new wxGridCellTextEditor());
    registerType("advNumber", new advGridCellNumberRenderer(), new wxGridCellNumberEditor());
    registerType("advFloat", new advGridCellFloatRenderer(), new wxGridCellFloatEditor(-1, -1, wxGRID_FLOAT_FORMAT_FIXED));
    registerType("advChrono", new advGridCellStringRenderer(false), new wxGridCellTextEditor());
    registerType("advDate", new advGridCellDateRenderer(), new wxGridCellDateEditor());
    registerType("advBool", new advGridCellBoolRenderer(), new wxGridCellBoolEditor());
    registerType("advExpand", new advGridCellExpandRenderer(true), new wxGridCellTextEditor());

    drawCellHighlight = true;
    sortable = true;
    stretchLastColumn = false;
    EnableDragColMove(true);
    UseNativeColHeader(false);
    SetUseNativeColLabels(true);

    // A new grid starts with one name row of the library's label height and with no row labels.
    SetColLabelRows(LABEL_NAME, GetColLabelSize());
    SetRowLabelColumn(LABEL_NAME, 0);

    for (int i = 0; i < BMP_COUNT; ++i)
        m_bitmaps[i].Load(kBitmapNames[i], wxBITMAP_TYPE_PNG);

    // A value of -1 means that the mouse is over nothing; MoveHover sends no event for a pair
    // holding a negative number.
    m_hoverRow = m_hoverCol = m_hoverColLabelRow = m_hoverColLabelCol = m_hoverRowLabelRow = m_hoverRowLabelCol = -1;

    // The grid owns this model (the true argument) and deletes it. SetTable later changes the data
    // inside the model, not the model itself.
    wxGrid::SetTable(new advGridTableBase(context), true, wxGridSelectCells);
    return true;
}

// ---------------------------------------------------------------- table

advGridTableBase* advGrid::GetTableBase() const { return dynamic_cast<advGridTableBase*>(wxGrid::GetTable()); }

// Returns the table as displayed, which may be a filtered view; GetSourceTable returns the full
// one. Both return null when the installed model is not an advGridTableBase.
sqlTable* advGrid::GetTable() const
{
    const advGridTableBase* model = GetTableBase();
    return model ? model->GetViewTable() : nullptr;
}

sqlTable* advGrid::GetSourceTable() const
{
    const advGridTableBase* model = GetTableBase();
    return model ? model->GetSourceTable() : nullptr;
}

// Installs a model directly. With one that does not derive from advGridTableBase, GetTableBase
// gives null, and the methods built on it do nothing or return their empty value.
bool advGrid::SetGridTable(wxGridTableBase* model, bool takeOwnership, wxGridSelectionModes mode)
{
    return wxGrid::SetTable(model, takeOwnership, mode);
}

// Shows another table in the existing model. The grid's counts are stale between the model's
// change and Synchronize, so nothing should be drawn or read from the grid in between.
bool advGrid::SetTable(sqlTable* table, const wxString& visibleColumns)
{
    advGridTableBase* model = GetTableBase();
    if (!advTools::Assert(model != nullptr))
        return false;
    model->SetTable(table, visibleColumns);
    Synchronize();
    return true;
}

void advGrid::Synchronize()
{
    // One batch: the grid is measured and painted again once.
    BeginBatch();
    // Columns come first because widths and attributes are set by column number and need columns
    // that exist. Rows follow once the columns are settled.
    SynchronizeColumns(false);
    if (advGridTableBase* model = GetTableBase())
    {
        model->ApplyColumnWidths();
        model->ApplyColumnAttributes();
    }
    SynchronizeRowsView(false);
    EndBatch();
}

// Takes a shorter way when rows changed but the columns did not: the column labels then need no
// repainting. When the column names, their order or their number differ from the last
// synchronization, it falls back to Synchronize.
void advGrid::SynchronizeRows()
{
    advGridTableBase* model = GetTableBase();
    const int cols = GetNumberCols();
    // Within an outer batch the short way gains nothing, since EndRowsBatch limits the repaint
    // only when it closes the outermost batch.
    bool same = model && GetBatchCount() == 0 && model->GetNumberCols() == cols &&
                m_syncedColumns.size() == static_cast<size_t>(cols);
    for (int c = 0; same && c < cols; ++c)
        same = m_syncedColumns[static_cast<size_t>(c)] == model->GetColName(c);
    if (!same)
    {
        Synchronize();
        return;
    }
    BeginRowsBatch();
    DropSelection();
    model->ApplyColumnWidths();
    model->ApplyColumnAttributes();
    SynchronizeRowsView(false);
    EndRowsBatch();
}

// Takes a snapshot of widths and label texts. EndRowsBatch compares it with a later one to learn
// whether the column labels would look different.
std::vector<advGrid::ColumnLook> advGrid::ColumnLooks() const
{
    std::vector<ColumnLook> looks;
    looks.reserve(static_cast<size_t>(GetNumberCols()));
    for (int c = 0; c < GetNumberCols(); ++c)
        looks.push_back({GetColSize(c), GetColLabelValue(c)});
    return looks;
}

void advGrid::DropSelection()
{
    if (IsSelection())
        ClearSelection();
}

void advGrid::BeginRowsBatch()
{
    // The snapshot is taken by the outermost batch alone, so a nested one cannot replace the state
    // from before the changes. It must come before BeginBatch raises the count.
    if (GetBatchCount() == 0)
        m_rowsBatchColumns = ColumnLooks();
    BeginBatch();
}

#ifdef __WXGTK3__
namespace
{
// The toolkit's pending repaint of a window.
struct UpdateAreas
{
    using Take = cairo_region_t* (*)(void*);
    using Invalidate = void (*)(void*, const cairo_region_t*, int);
    // The functions are looked up by name at run time; when either is missing, Ready is false and
    // EndRowsBatch closes the batch in the ordinary way.
    Take take = advToolkitCall::Find<Take>("gdk_window_get_update_area");
    Invalidate invalidate = advToolkitCall::Find<Invalidate>("gdk_window_invalidate_region");
    bool Ready() const { return take && invalidate; }
};

// A window's pending repaint taken from the toolkit until Restore gives
// it back, with what came meanwhile or without it.
class KeptRepaint
{
public:
    // Taking the update area removes it from the window and passes the region to the caller, or
    // gives null when nothing was pending. The members are initialized in their declared order,
    // and m_kept needs m_window, so that order matters.
    KeptRepaint(const UpdateAreas& gdk, wxWindow* window)
        : m_gdk(gdk), m_window(window->GTKGetDrawingWindow()), m_size(window->GetClientSize()),
          m_kept(m_window ? gdk.take(m_window) : nullptr)
    {
    }
    // A copy would give back and destroy the same region a second time.
    KeptRepaint(const KeptRepaint&) = delete;
    KeptRepaint& operator=(const KeptRepaint&) = delete;
    // Leaving the scope without a call to Restore gives the kept area back and drops nothing;
    // after such a call m_window is null and this does nothing.
    ~KeptRepaint() { Restore(true); }

    void Restore(bool withSince)
    {
        if (!m_window)
            return;
        // Without withSince, the area gathered since the constructor is taken from the window and
        // destroyed, so those parts are not painted.
        if (cairo_region_t* since = withSince ? nullptr : m_gdk.take(m_window))
            cairo_region_destroy(since);
        if (m_kept)
        {
            // The 1 extends the repaint to child windows. The region is copied into the window's
            // own update area, so the kept one is still ours to destroy.
            m_gdk.invalidate(m_window, m_kept, 1);
            cairo_region_destroy(m_kept);
        }
        // Clearing both pointers makes a second call harmless, including the one from the
        // destructor.
        m_window = nullptr;
        m_kept = nullptr;
    }
    const wxSize& GetSize() const { return m_size; }

private:
    const UpdateAreas& m_gdk;
    void* m_window;
    wxSize m_size;
    cairo_region_t* m_kept;
};
} // namespace
#endif

void advGrid::EndRowsBatch()
{
    // A count of 1 means that the EndBatch below closes the outermost batch and repaints. The
    // column labels can stay when widths and texts match the snapshot; frozen rows or columns have
    // windows of their own, so they rule out the limited repaint.
    m_rowsOnlyRefresh = GetBatchCount() == 1 && ColumnLooks() == m_rowsBatchColumns && GetNumberFrozenRows() == 0 &&
                        GetNumberFrozenCols() == 0;
#ifdef __WXGTK3__
    // Rows changed under the same columns: the column labels and the corner
    // stand. But the library, on GTK 3, gives the grid's own widget the
    // scrolled area's extent as its size request, and the toolkit paints a
    // widget whose request changed again whole: in a grid longer than its
    // window each row added or removed painted the labels again. What their
    // windows had to paint before stays; what the batch's end added goes,
    // unless the columns scrolled or a label window changed size.
    static const UpdateAreas gdk;
    wxWindow* columns = GetGridColLabelWindow();
    wxWindow* corner = GetGridCornerLabelWindow();
    if (m_rowsOnlyRefresh && gdk.Ready() && columns && corner && IsShownOnScreen())
    {
        int x = 0, y = 0;
        GetViewStart(&x, &y);
        // Both must be created before EndBatch: they put aside what was pending until now and
        // record the window sizes for the comparison below.
        KeptRepaint keptColumns(gdk, columns), keptCorner(gdk, corner);
        EndBatch();
        // The flag covers the repaint made by EndBatch and nothing later, so ordinary refreshes
        // stay complete.
        m_rowsOnlyRefresh = false;
        int after = 0;
        // The vertical position is read but not compared, because scrolling up or down does not
        // move the column labels.
        GetViewStart(&after, &y);
        // A view start that went from column unit 0 to 2 shows other labels, so the new repaint is
        // kept. With the same start and sizes, the labels already on screen are still right.
        const bool moved = after != x || columns->GetClientSize() != keptColumns.GetSize() ||
                           corner->GetClientSize() != keptCorner.GetSize();
        keptColumns.Restore(moved);
        keptCorner.Restore(moved);
        return;
    }
#endif
    EndBatch();
    m_rowsOnlyRefresh = false;
}

void advGrid::AdjustScrollbars()
{
    wxGrid::AdjustScrollbars();
#ifdef __WXGTK3__
    // The library gives the grid's scrolled widget the cells' extent as its
    // size request. The toolkit shows the scrollbars from that request
    // against the whole grid, labels included; the library sets them against
    // the cells' window. Cells wider than their window by less than the row
    // labels got a bar from one and none from the other, in turn at each row
    // added: the bar came and went, and the window was laid out anew each
    // time. The request counts the labels, so both see the same extent.
    using SetRequest = void (*)(void*, int, int);
    static const auto setRequest = advToolkitCall::Find<SetRequest>("gtk_widget_set_size_request");
    wxWindow* target = GetTargetWindow();
    // When the grid scrolls itself, no labels stand before the cells, and there is nothing to add
    // to the request.
    if (!setRequest || !m_wxwindow || !target || target == this)
        return;
    // What stands before the cells' window: the labels and frozen parts.
    const wxPoint before = target->GetPosition();
    const wxSize extent = target->GetVirtualSize();
    // Where the labels cannot tip the extent across the grid's size (with
    // room for the other bar), the library's request gives the same bars:
    // it stays, and no request changes back and forth at each row, which
    // made the toolkit lay the window out twice. A theme that tells no bar
    // width gets a wide margin: inside it the labels' request is made.
    const wxSize whole = GetSize() - GetWindowBorderSize();
    int bar = std::max(wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this),
                       wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, this));
    if (bar <= 0)
        bar = 32;
    // Tells whether adding the labels leaves the scrollbar decision unchanged. With a size of 600,
    // labels of 60 and a bar of 16, cells of 500 fit either way (560 <= 584). Cells of 550 fit
    // alone but make 610 with the labels, so the answer is false and the request is corrected.
    const auto sameBars = [bar](int cells, int labels, int size) {
        return cells > size || cells + labels <= size - bar;
    };
    if (sameBars(extent.x, before.x, whole.x) && sameBars(extent.y, before.y, whole.y))
        return;
    // One direction that differs is enough to set both, because the request takes width and height
    // together.
    setRequest(m_wxwindow, extent.x + before.x, extent.y + before.y);
#endif
}

// Narrows a full repaint to the cells and row labels while EndRowsBatch is closing its batch. A
// call for a given rectangle, or one made inside a batch, goes to the library unchanged.
void advGrid::Refresh(bool eraseBackground, const wxRect* rect)
{
    wxWindow* labels = GetGridRowLabelWindow();
    if (!m_rowsOnlyRefresh || rect || GetBatchCount() > 0 || !labels || !GetGridWindow())
    {
        wxGrid::Refresh(eraseBackground, rect);
        return;
    }
    // The rows changed under the same columns: the column labels and the
    // corner stand (the grid's own window is all covered by its parts).
    RefreshCellsAndRowLabels(eraseBackground);
}

void advGrid::RefreshCellsAndRowLabels(bool eraseBackground)
{
    if (wxWindow* labels = GetGridRowLabelWindow())
        labels->Refresh(eraseBackground);
    if (wxWindow* cells = GetGridWindow())
        cells->Refresh(eraseBackground);
}

sqlData* advGrid::GetCellData(int row, int col) const
{
    advGridTableBase* model = GetTableBase();
    return model ? model->GetCellData(row, col) : nullptr;
}

sqlField* advGrid::GetField(int row, int col) const
{
    advGridTableBase* model = GetTableBase();
    return model ? model->GetField(row, col) : nullptr;
}

// A negative column gives an empty text, so GetCellValueByName answers with an empty text for an
// unknown name instead of asking the grid for column -1.
wxString advGrid::GetCellValueByIndex(int row, int col) { return col < 0 ? wxString() : GetCellValue(row, col); }

wxString advGrid::GetCellValueByName(int row, const wxString& name)
{
    return GetCellValueByIndex(row, GetColIndex(name));
}

// Call this after the source table's rows changed. It forgets the column filters together with the
// filtered view, so that the recorded filter texts and the rows shown agree again.
void advGrid::SynchronizeRowsSrc(bool autosize)
{
    m_filters.clear();
    if (advGridTableBase* model = GetTableBase())
        model->ClearView();
    SynchronizeRowsView(autosize);
}

// Rebuilds the grid's rows from the model, which must already hold the new ones. The grid removes
// the rows it knew and appends the model's count: with 10 known rows and 4 in the model, it
// deletes 10 and appends 4. Column filters are kept.
void advGrid::SynchronizeRowsView(bool autosize)
{
    if (advGridTableBase* model = GetTableBase())
    {
        BeginBatch();
        // An open editor belongs to a row about to disappear, so it is closed while that row still
        // exists in the grid.
        if (IsCellEditControlEnabled())
            DisableCellEditControl();
        // This is the grid's own count, still the old one although the model has changed.
        const int old = GetNumberRows();
        if (old > 0)
        {
            wxGridTableMessage removed(model, wxGRIDTABLE_NOTIFY_ROWS_DELETED, 0, old);
            ProcessTableMessage(removed);
        }
        const int now = model->GetNumberRows();
        if (now > 0)
        {
            wxGridTableMessage added(model, wxGRIDTABLE_NOTIFY_ROWS_APPENDED, now);
            ProcessTableMessage(added);
        }
        // The false keeps the computed widths from becoming the minimum widths, so the user can
        // still narrow the columns.
        if (autosize)
            AutoSizeColumns(false);
        EndBatch();
    }
    // Sent after the batch has ended, so a listener sees the grid with its final rows. It is sent
    // even when there is no model.
    wxCommandEvent done(GRID_ROWS_SYNCHRONIZED, GetId());
    done.SetEventObject(this);
    GetEventHandler()->ProcessEvent(done);
}

// Tells the grid that one row was added to the table at this position. When the result is false
// nothing was done, and the caller has to synchronize the rows as a whole.
bool advGrid::SynchronizeRowInserted(int row)
{
    return SynchronizeOneRow(row, +1);
}

bool advGrid::SynchronizeRowDeleted(int row)
{
    return SynchronizeOneRow(row, -1);
}

bool advGrid::CanSynchronizeOneRow(int row, int change)
{
    advGridTableBase* model = GetTableBase();
    const int old = GetNumberRows();
    // The model must already have changed: a grid of 5 rows expects 6 in the model after an
    // insertion at 0 to 5, or 4 after a deletion at 0 to 4. A filtered view is refused, since its
    // row numbers are not those of the source. Rows with heights or an order of their own are
    // refused as well.
    return model && model->GetViewTable() == model->GetSourceTable() && model->GetNumberRows() == old + change &&
           model->GetNumberCols() == GetNumberCols() && row >= 0 && row <= (change > 0 ? old : old - 1) &&
           m_rowHeights.empty() && m_rowAt.empty();
}

bool advGrid::SynchronizeOneRow(int row, int change)
{
    // The check comes before the batch and the editor are touched, so a refusal leaves the grid as
    // it was.
    if (!CanSynchronizeOneRow(row, change))
        return false;
    advGridTableBase* model = GetTableBase();
    const int old = GetNumberRows();
    BeginBatch();
    if (IsCellEditControlEnabled())
        DisableCellEditControl();
    // A rebuild drops the selection with the rows.
    DropSelection();
    if (change < 0)
    {
        wxGridTableMessage removed(model, wxGRIDTABLE_NOTIFY_ROWS_DELETED, row, 1);
        ProcessTableMessage(removed);
    }
    else if (row == old)
    {
        // A position equal to the old count lies behind the last row, where there is no row to
        // insert before, so the row is appended.
        wxGridTableMessage added(model, wxGRIDTABLE_NOTIFY_ROWS_APPENDED, 1);
        ProcessTableMessage(added);
    }
    else
    {
        wxGridTableMessage added(model, wxGRIDTABLE_NOTIFY_ROWS_INSERTED, row, 1);
        ProcessTableMessage(added);
    }
    EndBatch();
    wxCommandEvent done(GRID_ROWS_SYNCHRONIZED, GetId());
    done.SetEventObject(this);
    GetEventHandler()->ProcessEvent(done);
    return true;
}

// Brings the grid's columns in line with the model and closes an open editor. Without a model it
// returns at once and sends no event.
void advGrid::SynchronizeColumns(bool autosize)
{
    advGridTableBase* model = GetTableBase();
    if (!model)
        return;
    BeginBatch();
    DropSelection();
    if (IsCellEditControlEnabled())
        DisableCellEditControl();
    const int old = GetNumberCols();
    const int now = model->GetNumberCols();
    // The same columns again keep the grid's own (their widths and
    // attributes are set again by the model): only another list of columns
    // rebuilds them.
    std::vector<wxString> names(static_cast<size_t>(std::max(now, 0)));
    for (int c = 0; c < now; ++c)
        names[static_cast<size_t>(c)] = model->GetColName(c);
    // Names are compared in order, so two columns that changed places also cause a rebuild.
    // Autosizing rebuilds in any case.
    if (autosize || old != now || names != m_syncedColumns)
    {
        if (old > 0)
        {
            wxGridTableMessage removed(model, wxGRIDTABLE_NOTIFY_COLS_DELETED, 0, old);
            ProcessTableMessage(removed);
        }
        if (now > 0)
        {
            wxGridTableMessage added(model, wxGRIDTABLE_NOTIFY_COLS_APPENDED, now);
            ProcessTableMessage(added);
        }
    }
    // SynchronizeRows compares against this list to decide whether it may leave the columns alone.
    m_syncedColumns = std::move(names);
    if (autosize)
        AutoSizeColumns(false);
    // Sent while the batch is still open, so changes a listener makes to the columns join the same
    // repaint.
    wxCommandEvent done(GRID_COLUMNS_SYNCHRONIZED, GetId());
    done.SetEventObject(this);
    GetEventHandler()->ProcessEvent(done);
    EndBatch();
}

// Swaps the rows in the model and repaints nothing; the caller refreshes the two rows.
bool advGrid::SwapRows(int a, int b)
{
    advGridTableBase* model = GetTableBase();
    return model && model->SwapRows(a, b);
}

int advGrid::GetColIndex(const wxString& name)
{
    advGridTableBase* model = GetTableBase();
    return model ? model->GetColIndex(name) : -1;
}

wxString advGrid::GetColName(int col)
{
    advGridTableBase* model = GetTableBase();
    return model ? model->GetColName(col) : wxString();
}

// ---------------------------------------------------------------- clicks

void advGrid::OnCornerNameClick(wxGridEvent& /*event*/) {}
void advGrid::OnCornerFilterClick(wxGridEvent& /*event*/) { ClearFilters(); }
void advGrid::OnCornerKeyClick(wxGridEvent& /*event*/) { ShowPrimaryKeys(); }
void advGrid::OnCornerCustomClick(wxGridEvent& /*event*/) {}
void advGrid::OnColNameClick(int /*labelRow*/, int col) { SortColumn(col); }
void advGrid::OnColFilterClick(int /*labelRow*/, int col) { OpenColumnFilter(col); }
void advGrid::OnColKeyClick(int /*labelRow*/, int /*col*/) { ShowPrimaryKeys(); }
void advGrid::OnColCustomClick(int /*labelRow*/, int /*col*/) {}
void advGrid::OnRowLabelClick(wxGridEvent& /*event*/) {}

// Sends a label click to the handler of the label part that was hit. The library gives -1 for the
// row on a column label, -1 for the column on a row label and -1 for both in the corner.
void advGrid::OnLabelLeftClick(wxGridEvent& event)
{
    const int row = event.GetRow();
    const int col = event.GetCol();
    if (row < 0 && col < 0)
    {
        int n = 0;
        // The corner is divided at the same heights as the column labels, so the same lookup by y
        // serves both. A position outside the label rows gives type 0 and ends in the default
        // case.
        switch (GetColLabelRowAt(event.GetPosition().y, n))
        {
        case LABEL_KEY: OnCornerKeyClick(event); break;
        case LABEL_FILTER: OnCornerFilterClick(event); break;
        case LABEL_CUSTOM: OnCornerCustomClick(event); break;
        default: OnCornerNameClick(event); break;
        }
    }
    else if (row >= 0 && col < 0)
    {
        // Only the name column reacts; clicks on other row label columns are ignored.
        if (GetRowLabelColumnTypeAt(event.GetPosition().x) == LABEL_NAME)
            OnRowLabelClick(event);
    }
    else if (col >= 0)
    {
        int n = 0;
        switch (GetColLabelRowAt(event.GetPosition().y, n))
        {
        case LABEL_NAME: OnColNameClick(n, col); break;
        case LABEL_KEY: OnColKeyClick(n, col); break;
        case LABEL_FILTER: OnColFilterClick(n, col); break;
        case LABEL_CUSTOM: OnColCustomClick(n, col); break;
        default: break;
        }
    }
}

bool advGrid::ShowPrimaryKeys()
{
    const sqlTable* table = GetTable();
    if (!advTools::Assert(table != nullptr))
        return false;
    wxString names;
    // Key names are joined in the order of the table's key list, as in "a,b". A table without a
    // key shows an empty message.
    for (int i : table->GetPrimary())
    {
        if (!names.empty())
            names += ",";
        names += table->GetColumnName(i);
    }
    advPrompt::Box(names, wxString::FromUTF8("Clé(s) Primaire(s)"), wxOK | wxICON_INFORMATION);
    return true;
}

// ---------------------------------------------------------------- keys

bool advGrid::HandleKey(wxKeyEvent& event)
{
    // Shared by the character hook and the key-down handler. True means that the key has been used
    // and must go no further.
    const int key = event.GetKeyCode();
    const bool ctrl = event.ControlDown();
    // The key arrives either as the letter or as its control character, which is 1 for Ctrl+A and
    // 3 for Ctrl+C further down; both forms are accepted.
    if (ctrl && (key == 'A' || key == 1))
    {
        SelectAllRows();
        return true;
    }
    // The comma returns true whatever the called method answers, so the key counts as used even
    // when nothing could be copied or moved.
    if (ctrl && (key == 'C' || key == 3))
        return CopyToClipboard(true), true;
    if (ctrl && key == WXK_LEFT)
        return MoveCursorLeft(false), true;
    if (ctrl && key == WXK_RIGHT)
        return MoveCursorRight(false), true;
    // The false argument moves the cursor without extending the selection.
    if (key == WXK_UP)
        return MoveCursorUp(false), true;
    if (key == WXK_DOWN)
        return MoveCursorDown(false), true;
    return false;
}

void advGrid::OnKeyDown(wxKeyEvent& event)
{
    if (!HandleKey(event))
        event.Skip();
}

void advGrid::OnCharHook(wxKeyEvent& event)
{
    // The hook is called before the key-down event. A key used here is not skipped, so no key-down
    // follows and the action runs once; other keys go on to the focused window.
    if (!HandleKey(event))
        event.Skip();
}

void advGrid::OnPaintUnder(wxPaintEvent& /*event*/)
{
    // The grid's own window lies under its label and cell windows, which
    // draw everything: it draws nothing. Left to the scrolled window's
    // default, its paint event would make a device context at every frame.
#ifndef __WXGTK__
    wxPaintDC dc(this); // elsewhere a paint event must be answered by one
#endif
}

void advGrid::OnSize(wxSizeEvent& event)
{
    const int cols = GetNumberCols();
    if (stretchLastColumn && cols > 0)
    {
        int sum = 0;
        for (int c = 0; c < cols - 1; ++c)
            sum += GetColSize(c);
        // The last column takes the width the others leave, provided the gap exceeds the
        // threshold. With a client width of 500 and 420 used by the others, it becomes 80 at a
        // threshold of 20 and stays unchanged at a threshold of 100.
        const int client = GetGridWindow()->GetClientSize().x;
        if (sum < client && client - sum > stretchThreshold)
            SetColSize(cols - 1, client - sum);
    }
    ClearAttrCache();
    ForceRefresh();
    event.Skip();
}

// ---------------------------------------------------------------- hover

bool advGrid::ProcessContextEvent(wxEvent& event)
{
    // A counter instead of a flag keeps the drawing state set until the outermost event returns
    // when one event causes another.
    ++m_drawingContext;
    const bool processed = GetEventHandler()->ProcessEvent(event);
    --m_drawingContext;
    return processed;
}

void advGrid::SendLabelEvent(wxEventType type, int row, int col)
{
    wxGridEvent event(GetId(), type, this, row, col);
    GetEventHandler()->ProcessEvent(event);
}

// Moves a stored hover position and reports the change. The leave event goes out while the old
// position is still stored, the enter event after the new one is, so a handler reading the members
// finds the position its event is about. Movement inside the same cell sends nothing.
void advGrid::MoveHover(int& first, int& second, int newFirst, int newSecond, wxEventType leave, wxEventType enter)
{
    if (first == newFirst && second == newSecond)
        return;
    if (first >= 0 && second >= 0)
        SendLabelEvent(leave, first, second);
    first = newFirst;
    second = newSecond;
    if (first >= 0 && second >= 0)
        SendLabelEvent(enter, first, second);
}

void advGrid::OnGridMotion(wxMouseEvent& event)
{
    // Mouse positions are relative to the window; row and column lookups need them relative to the
    // whole scrolled area.
    const wxPoint p = CalcUnscrolledPosition(event.GetPosition());
    MoveHover(m_hoverRow, m_hoverCol, YToRow(p.y), XToCol(p.x), GRID_CELL_LEAVE, GRID_CELL_ENTER);
    event.Skip();
}

void advGrid::OnGridEnterLeave(wxMouseEvent& event)
{
    // Leaving reports the last cell first. On entering, the position is reset, so the first
    // movement counts as a change and sends the enter event.
    if (event.Leaving())
        MoveHover(m_hoverRow, m_hoverCol, -1, -1, GRID_CELL_LEAVE, GRID_CELL_ENTER);
    m_hoverRow = m_hoverCol = -1;
    event.Skip();
}

void advGrid::OnColLabelMotion(wxMouseEvent& event)
{
    const wxPoint p = CalcUnscrolledPosition(event.GetPosition());
    int n = -1;
    const int col = XToCol(p.x);
    // The column labels scroll sideways but not up or down, so y is used as it comes.
    // GetColLabelRowAt sets n to 0 outside the label rows too, and so the returned type decides.
    const bool inside = GetColLabelRowAt(event.GetPosition().y, n) != 0;
    MoveHover(m_hoverColLabelRow, m_hoverColLabelCol, inside ? n : -1, col, GRID_COL_LABEL_LEAVE,
              GRID_COL_LABEL_ENTER);
    event.Skip();
}

void advGrid::OnColLabelEnterLeave(wxMouseEvent& event)
{
    if (event.Leaving())
        MoveHover(m_hoverColLabelRow, m_hoverColLabelCol, -1, -1, GRID_COL_LABEL_LEAVE, GRID_COL_LABEL_ENTER);
    m_hoverColLabelRow = m_hoverColLabelCol = -1;
    event.Skip();
}

void advGrid::OnRowLabelMotion(wxMouseEvent& event)
{
    const wxPoint p = CalcUnscrolledPosition(event.GetPosition());
    const int row = YToRow(p.y);
    const int x = event.GetPosition().x;
    // The type is tested first because GetRowLabelColumnAt reports an assertion when x lies
    // outside the label columns.
    const int column = GetRowLabelColumnTypeAt(x) != 0 ? GetRowLabelColumnAt(x) : -1;
    MoveHover(m_hoverRowLabelRow, m_hoverRowLabelCol, row, column, GRID_ROW_LABEL_LEAVE, GRID_ROW_LABEL_ENTER);
    event.Skip();
}

void advGrid::OnRowLabelEnterLeave(wxMouseEvent& event)
{
    if (event.Leaving())
        MoveHover(m_hoverRowLabelRow, m_hoverRowLabelCol, -1, -1, GRID_ROW_LABEL_LEAVE, GRID_ROW_LABEL_ENTER);
    m_hoverRowLabelRow = m_hoverRowLabelCol = -1;
    event.Skip();
}

// ---------------------------------------------------------------- label rows and columns

int advGrid::AddLabelEntry(sqlTable& table, int type, int size, int current, bool columns)
{
    // Adds a label row or column and enlarges the whole label area to match. A negative size means
    // "like the others": with a current total of 40 over 2 entries, the new one gets 20 and the
    // total becomes 60. The first entry sets the total to its own size, or takes over the current
    // total when its size is negative.
    const int k = table.GetNbRows();
    int total;
    if (k > 0)
    {
        if (size < 0)
            size = current / k;
        total = current + size;
    }
    else
    {
        if (size < 0)
            size = current;
        total = size;
    }
    const int index = table.AddRow();
    table.SetCellShort(0, index, static_cast<int16_t>(type));
    table.SetCellInt(1, index, size);
    if (columns)
        SetColLabelSize(total);
    else
        SetRowLabelSize(total);
    return index;
}

int advGrid::AddColLabelRow(int type, int size)
{
    return AddLabelEntry(m_colLabelRows, type, size, GetColLabelSize(), true);
}

int advGrid::AddRowLabelColumn(int type, int size)
{
    return AddLabelEntry(m_rowLabelColumns, type, size, GetRowLabelSize(), false);
}

// Replaces the label rows by a single one of this type. A size of 0 or less leaves none and hides
// the column labels.
void advGrid::SetColLabelRows(int type, int size)
{
    m_colLabelRows.RemoveAllRows();
    if (size > 0)
    {
        SetColLabelSize(0);
        AddColLabelRow(type, size);
    }
    else
        SetColLabelSize(0);
}

void advGrid::SetRowLabelColumn(int type, int size)
{
    m_rowLabelColumns.RemoveAllRows();
    if (size > 0)
    {
        SetRowLabelSize(0);
        AddRowLabelColumn(type, size);
    }
    else
        SetRowLabelSize(0);
}

// The entries go but the height of the label area stays; the first row added afterwards sets the
// height anew.
void advGrid::ClearColLabelRows() { m_colLabelRows.RemoveAllRows(); }

void advGrid::SetColLabelHeight(int height)
{
    // The same height keeps an existing division into rows; another height replaces that division
    // with one name row.
    if (height != GetColLabelSize())
        SetColLabelRows(LABEL_NAME, height);
}

void advGrid::SplitLabelSize(sqlTable& table, int total, bool columns)
{
    auto setTotal = [&](int value) {
        if (columns)
            SetColLabelSize(value);
        else
            SetRowLabelSize(value);
    };
    if (total <= 0)
    {
        table.RemoveAllRows();
        setTotal(0);
        return;
    }
    const int k = table.GetNbRows();
    if (k == 0)
    {
        // With no entry to share it, the total goes to a new name entry, which also sets the size
        // of the label area.
        setTotal(0);
        AddLabelEntry(table, LABEL_NAME, total, 0, columns);
        return;
    }
    // The last entry takes the remainder of the integer division, so the sizes add up exactly: 50
    // over 3 entries gives 16, 16 and 18.
    for (int i = 0; i < k; ++i)
        table.SetCellInt(1, i, i < k - 1 ? total / k : total - (k - 1) * (total / k));
    setTotal(total);
}

void advGrid::SplitColLabelSize(int total) { SplitLabelSize(m_colLabelRows, total, true); }
void advGrid::SplitRowLabelSize(int total) { SplitLabelSize(m_rowLabelColumns, total, false); }

int advGrid::GetColLabelRowType(int n) const { return m_colLabelRows.GetCellShort(0, n, 0); }
int advGrid::GetColLabelRowSize(int n) const { return m_colLabelRows.GetCellInt(1, n, 0); }
int advGrid::GetRowLabelColumnType(int n) const { return m_rowLabelColumns.GetCellShort(0, n, 0); }
int advGrid::GetRowLabelColumnSize(int n) const { return m_rowLabelColumns.GetCellInt(1, n, 0); }

// Adds up the sizes of the entries before the given number, which is where that entry begins. A
// number beyond the table gives the full sum.
int advGrid::LabelSum(const sqlTable& table, int before) const
{
    int sum = 0;
    for (int i = 0; i < before && i < table.GetNbRows(); ++i)
        sum += table.GetCellInt(1, i, 0);
    return sum;
}

int advGrid::GetColLabelRowOffset(int n) const
{
    if (!advTools::Assert(n >= 0 && n < m_colLabelRows.GetNbRows()))
        return 0;
    return LabelSum(m_colLabelRows, n);
}

int advGrid::GetRowLabelColumnOffset(int n) const
{
    // Unlike GetColLabelRowOffset, a wrong number is answered with 0 without being reported.
    if (n < 0 || n >= m_rowLabelColumns.GetNbRows())
        return 0;
    return LabelSum(m_rowLabelColumns, n);
}

wxRect advGrid::GetColLabelRowRect(int n, int col) const
{
    const int k = m_colLabelRows.GetNbRows();
    // A number out of range is reported and then brought to the nearest row: below 0 or with no
    // rows it becomes 0, above the end it becomes the last one. The rectangle's x is in unscrolled
    // coordinates.
    if (!advTools::Assert(n >= 0 && n < k))
        n = n < 0 || k == 0 ? 0 : k - 1;
    return wxRect(GetColLeft(col), LabelSum(m_colLabelRows, n), GetColSize(col), GetColLabelRowSize(n));
}

wxRect advGrid::GetCornerLabelRowRect(int n) const
{
    const int k = m_colLabelRows.GetNbRows();
    if (!advTools::Assert(n >= 0 && n < k))
        n = n < 0 || k == 0 ? 0 : k - 1;
    return wxRect(0, LabelSum(m_colLabelRows, n), GetRowLabelSize(), GetColLabelRowSize(n));
}

// Finds the label row at a height, returning its type and setting n to its number. Type 0 means
// that y hits no row, and n is then 0.
int advGrid::GetColLabelRowAt(int y, int& n) const
{
    int top = 0;
    for (int i = 0; i < m_colLabelRows.GetNbRows(); ++i)
    {
        const int size = GetColLabelRowSize(i);
        // Both borders count as inside and the first hit wins, so a shared border belongs to the
        // upper row: with two rows of 20, y = 20 gives row 0 and y = 21 gives row 1.
        if (y >= top && y <= top + size)
        {
            n = i;
            return GetColLabelRowType(i);
        }
        top += size;
    }
    n = 0;
    return 0;
}

int advGrid::GetRowLabelColumnTypeAt(int x) const
{
    int left = 0;
    for (int i = 0; i < m_rowLabelColumns.GetNbRows(); ++i)
    {
        const int size = GetRowLabelColumnSize(i);
        if (x >= left && x <= left + size)
            return GetRowLabelColumnType(i);
        left += size;
    }
    return 0;
}

int advGrid::GetRowLabelColumnAt(int x) const
{
    int left = 0;
    for (int i = 0; i < m_rowLabelColumns.GetNbRows(); ++i)
    {
        const int size = GetRowLabelColumnSize(i);
        if (x >= left && x <= left + size)
            return i;
        left += size;
    }
    // Callers must make sure that x is inside, as OnRowLabelMotion does; otherwise this is
    // reported and column 0 is returned.
    advTools::Assert(false);
    return 0;
}

int advGrid::GetColLabelRowIndexAt(int y) const
{
    int n = 0;
    if (!advTools::Assert(GetColLabelRowAt(y, n) != 0))
        return 0;
    return n;
}

// Draws one label cell at once, without waiting for a paint event. It returns false when the
// numbers are out of range or the cell has no area, such as a hidden column of width 0.
bool advGrid::RedrawColLabelCell(int labelRow, int col)
{
    wxWindow* window = GetGridColLabelWindow();
    if (!window || labelRow < 0 || labelRow >= GetColLabelRowsCount() || col < 0 || col >= GetNumberCols())
        return false;
    const wxRect rect(GetColLeft(col), GetColLabelRowOffset(labelRow), GetColSize(col), GetColLabelRowSize(labelRow));
    if (rect.width <= 0 || rect.height <= 0)
        return false;
    wxClientDC dc(window);
    int x = 0;
    CalcScrolledPosition(0, 0, &x, nullptr);
    // Drawing uses unscrolled coordinates, so the origin is moved by the scroll distance. Scrolled
    // by 100 pixels, x is -100, and a column starting at 150 is drawn at 50.
    dc.SetDeviceOrigin(x, 0);
    DrawColLabelCell(dc, labelRow, col, rect);
    return true;
}

bool advGrid::RedrawRowLabelCell(int row, int labelColumn)
{
    wxWindow* window = GetGridRowLabelWindow();
    if (!window || labelColumn < 0 || labelColumn >= GetRowLabelColumnsCount() || row < 0 || row >= GetNumberRows())
        return false;
    const wxRect rect(GetRowLabelColumnOffset(labelColumn), GetRowTop(row), GetRowLabelColumnSize(labelColumn),
                      GetRowSize(row));
    if (rect.width <= 0 || rect.height <= 0)
        return false;
    wxClientDC dc(window);
    int y = 0;
    CalcScrolledPosition(0, 0, nullptr, &y);
    // Row labels scroll up and down alone, so here the origin moves in y and x stays 0.
    dc.SetDeviceOrigin(0, y);
    DrawRowLabelCell(dc, row, labelColumn, rect);
    return true;
}

void advGrid::RedrawRowLabels(int row)
{
    for (int i = 0; i < GetRowLabelColumnsCount(); ++i)
        RedrawRowLabelCell(row, i);
}

// Redraws the row's LABEL_KEY cells and leaves its name cells untouched.
void advGrid::RedrawRowStateCells(int row)
{
    for (int i = 0; i < GetRowLabelColumnsCount(); ++i)
        if (GetRowLabelColumnType(i) == LABEL_KEY)
            RedrawRowLabelCell(row, i);
}

bool advGrid::RefreshCell(int row, int col)
{
    // A cell out of view needs no painting: it is drawn with its current content when it is
    // scrolled in.
    if (row < 0 || row >= GetNumberRows() || col < 0 || col >= GetNumberCols() || !IsVisible(row, col, false))
        return false;
    ClearAttrCache();
    wxRect rect = CellToRect(row, col);
    // CellToRect gives unscrolled coordinates, while RefreshRect expects those of the window.
    CalcScrolledPosition(rect.x, rect.y, &rect.x, &rect.y);
    GetGridWindow()->RefreshRect(rect, true);
    // Update paints now instead of at the next idle moment, so the change shows even during a long
    // operation.
    GetGridWindow()->Update();
    return true;
}

// Shows the row's current state before returning, labels included. InvalidateRow merely marks the
// area, which is cheaper when many rows change together.
void advGrid::RefreshRow(int row)
{
    RedrawRowLabels(row);
    if (row < 0 || row >= GetNumberRows() || GetNumberCols() == 0)
        return;
    ClearAttrCache();
    InvalidateRowCells(row);
    GetGridWindow()->Update();
}

void advGrid::InvalidateRow(int row)
{
    if (row < 0 || row >= GetNumberRows())
        return;
    // Attributes are cached by cell, so a changed colour or font might otherwise be painted from
    // the old entry.
    ClearAttrCache();
    int y = 0;
    CalcScrolledPosition(0, GetRowTop(row), nullptr, &y);
    const int height = GetRowSize(row);
    if (height <= 0)
        return;
    if (wxWindow* labels = GetGridRowLabelWindow(); labels && GetRowLabelSize() > 0)
        labels->RefreshRect(wxRect(0, y, GetRowLabelSize(), height), false);
    if (GetNumberCols() > 0)
        InvalidateRowCells(row);
}

void advGrid::InvalidateRowCells(int row)
{
    wxRect rect = CellToRect(row, 0);
    rect.Union(CellToRect(row, GetNumberCols() - 1));
    CalcScrolledPosition(rect.x, rect.y, &rect.x, &rect.y);
    GetGridWindow()->RefreshRect(rect, true);
}

void advGrid::ForceRefreshAll()
{
    ClearAttrCache();
    ForceRefresh();
}

// ---------------------------------------------------------------- filters

wxString advGrid::GetColumnFilter(const wxString& name) const
{
    const auto found = m_filters.find(name);
    return found == m_filters.end() ? wxString() : found->second;
}

void advGrid::SetColumnFilter(const wxString& name, const wxString& text)
{
    // An empty text removes the entry, so the map holds active filters alone. This records the
    // text; it neither changes the view nor repaints.
    if (text.empty())
        m_filters.erase(name);
    else
        m_filters[name] = text;
}


// ---------------------------------------------------------------- helpers

void advGrid::SetColAlignment(int col, int horizontal, int vertical)
{
    if (!advTools::Assert(col >= 0 && col < GetNumberCols()))
        return;
    auto* attr = new wxGridCellAttr;
    attr->SetAlignment(horizontal, vertical);
    // The grid takes over the reference to the new attribute, so it is not released here. It
    // replaces an attribute the column had before.
    SetColAttr(col, attr);
}

void advGrid::SetColAlignment(const wxString& name, int horizontal, int vertical)
{
    SetColAlignment(GetColIndex(name), horizontal, vertical);
}

void advGrid::ChangeColSize(int col, int width)
{
    if (!advTools::Assert(col >= 0 && col < GetNumberCols()))
        return;
    // Setting an equal width would lay out and repaint the grid for nothing.
    if (GetColSize(col) != width)
        SetColSize(col, width);
}

void advGrid::ChangeColSize(const wxString& name, int width) { ChangeColSize(GetColIndex(name), width); }

int advGrid::GetColSizeByName(const wxString& name)
{
    const int col = GetColIndex(name);
    if (!advTools::Assert(col >= 0))
        return 0;
    return GetColSize(col);
}

// Returns the height before the change, so the caller can put it back later.
int advGrid::ChangeRowSize(int row, int height)
{
    const int previous = GetRowSize(row);
    if (previous != height)
        SetRowSize(row, height);
    return previous;
}

bool advGrid::ScrollToRow(int row, int col, int above)
{
    if (!advTools::Assert(row >= 0 && row < GetNumberRows() && col >= 0 && col < GetNumberCols()))
        return false;
    // Aims at a row a little before the wanted one to leave context above it: row 20 with 5 above
    // makes row 15 visible, while row 3 with 5 above starts at row 0.
    MakeCellVisible(above >= row ? 0 : row - above, 0);
    return true;
}

int advGrid::GetTotalColumnsWidth(int margin) const
{
    // One margin stands before the first column and one after each: three columns of 50 with a
    // margin of 1 make 1 + 3 * 51 = 154.
    int total = margin;
    for (int c = 0; c < GetNumberCols(); ++c)
        total += GetColSize(c) + margin;
    return total;
}

int advGrid::GetTotalRowsHeight(int margin) const
{
    // The label area counts with two margins and each row with one: labels of 20 and ten rows of
    // 20 with a margin of 1 make 22 + 210 = 232.
    int total = GetColLabelSize() + 2 * margin;
    for (int r = 0; r < GetNumberRows(); ++r)
        total += GetRowSize(r) + margin;
    return total;
}

bool advGrid::SetFont(const wxFont& font)
{
    // wxGrid keeps the label font apart from the window font, so both are set.
    SetLabelFont(font);
    return wxGrid::SetFont(font);
}

void advGrid::SetLabelStyle(int i, const LabelStyle& style)
{
    if (advTools::Assert(i >= 0 && i < 4))
        m_styles[i] = style;
}

// ---------------------------------------------------------------- by column name

namespace
{
// The column of a name, reported when unknown.
template <class F>
void WithColumn(advGrid& grid, const wxString& name, F apply)
{
    // Looks the name up once and runs the action with the column number. An unknown name is
    // reported and the action does not run, so the grid is not asked for column -1.
    const int col = grid.GetColIndex(name);
    if (advTools::Assert(col >= 0))
        apply(col);
}
} // namespace

void advGrid::SetCellAlignment(int row, const wxString& name, int horizontal, int vertical)
{
    WithColumn(*this, name, [&](int col) { SetCellAlignment(row, col, horizontal, vertical); });
}

void advGrid::SetCellBackgroundColour(int row, const wxString& name, const wxColour& colour)
{
    WithColumn(*this, name, [&](int col) { SetCellBackgroundColour(row, col, colour); });
}

void advGrid::SetCellFont(int row, const wxString& name, const wxFont& font)
{
    WithColumn(*this, name, [&](int col) { SetCellFont(row, col, font); });
}

// Takes over the caller's reference to the renderer in either case: the grid keeps it for a known
// column, and it is released here for an unknown one. That is why this does not go through
// WithColumn.
void advGrid::SetCellRenderer(int row, const wxString& name, wxGridCellRenderer* renderer)
{
    const int col = GetColIndex(name);
    if (advTools::Assert(col >= 0))
        SetCellRenderer(row, col, renderer);
    else if (renderer)
        renderer->DecRef();
}

void advGrid::SetCellTextColour(int row, const wxString& name, const wxColour& colour)
{
    WithColumn(*this, name, [&](int col) { SetCellTextColour(row, col, colour); });
}

void advGrid::SetCellValue(int row, const wxString& name, const wxString& value)
{
    WithColumn(*this, name, [&](int col) { SetCellValue(row, col, value); });
}

void advGrid::SetReadOnly(int row, const wxString& name, bool readOnly)
{
    WithColumn(*this, name, [&](int col) { SetReadOnly(row, col, readOnly); });
}

// Ownership works as for the renderer: after the call the editor no longer belongs to the caller,
// even when the name is unknown.
void advGrid::SetCellEditor(int row, const wxString& name, wxGridCellEditor* editor)
{
    const int col = GetColIndex(name);
    if (advTools::Assert(col >= 0))
        SetCellEditor(row, col, editor);
    else if (editor)
        editor->DecRef();
}

void advGrid::SetCellSize(int row, const wxString& name, int rows, int cols)
{
    WithColumn(*this, name, [&](int col) { SetCellSize(row, col, rows, cols); });
}

// The attribute's reference is likewise passed on or released.
void advGrid::SetColAttr(const wxString& name, wxGridCellAttr* attr)
{
    const int col = GetColIndex(name);
    if (advTools::Assert(col >= 0))
        SetColAttr(col, attr);
    else if (attr)
        attr->DecRef();
}

// An unknown name is ignored here without a report, so it can be called for columns that may be
// absent.
void advGrid::AutoSizeColumn(const wxString& name, bool setAsMin)
{
    const int col = GetColIndex(name);
    if (col >= 0)
        AutoSizeColumn(col, setAsMin);
}

void advGrid::DisableColResize(const wxString& name)
{
    const int col = GetColIndex(name);
    if (col >= 0)
        DisableColResize(col);
}

int advGrid::CountRowsOfHeight(int height) const
{
    int count = 0;
    for (int r = 0; r < GetNumberRows(); ++r)
        if (GetRowSize(r) == height)
            ++count;
    return count;
}

// Joins neighbouring rows with the same text in this column into one tall cell. The texts A, A, B
// give one cell over rows 0 and 1 and a separate one for row 2; A, B, A joins nothing, so the rows
// should be sorted by this column.
void advGrid::MergeEqualCells(int col, int horizontal, int vertical)
{
    if (!advTools::Assert(col >= 0 && col < GetNumberCols()))
        return;
    const int rows = GetNumberRows();
    int first = 0;
    while (first < rows)
    {
        const wxString text = GetCellValue(first, col);
        int end = first + 1;
        while (end < rows && GetCellValue(end, col) == text)
            ++end;
        if (end - first > 1)
            SetCellSize(first, col, end - first, 1);
        // The first cell of a run is the one displayed for the whole span, so the alignment is set
        // there, for single rows too.
        SetCellAlignment(first, col, horizontal, vertical);
        first = end;
    }
}

void advGrid::MergeEqualCells(const wxString& name, int horizontal, int vertical)
{
    MergeEqualCells(GetColIndex(name), horizontal, vertical);
}

wxRect advGrid::GetPopupRect(wxWindow* control)
{
    // Without a control there is nothing to place the popup against, so the answer is an area of
    // the display's size at the origin.
    if (!advTools::Assert(control != nullptr))
    {
        const wxRect area = advTools::GetDisplayClientArea(this);
        return wxRect(0, 0, area.width, area.height);
    }
    return GetPopupRect(control->GetScreenRect(), advTools::GetDisplayClientArea(control));
}

// Computes where a popup holding this grid goes, next to a control: wide enough for the columns,
// centred on the control, and on the side above or below that has more room.
wxRect advGrid::GetPopupRect(const wxRect& control, const wxRect& display)
{
    int needed = GetTotalColumnsWidth(1) + 32;
    const int wanted = GetTotalRowsHeight(1) + 96;
    wxRect result(control.x, 0, control.width, 0);
    if (needed >= control.width)
    {
        // The width stops 16 pixels short of the display. For a control at x 300 with width 100
        // and a need of 200, the popup is 200 wide and starts at 300 - 50 = 250.
        needed = std::min(needed, display.width - 16);
        result.width = needed;
        if (control.width < needed)
        {
            result.x = control.x - (needed - control.width) / 2;
            // The right edge is corrected first and the left limit of 0 last, so the left limit
            // wins when both apply.
            result.x = std::min(result.x, display.x + display.width - 1 - needed);
            result.x = std::max(result.x, 0);
        }
    }
    const int above = control.y - display.y + 1;
    const int below = display.y + display.height - (control.y + control.height);
    // On a display from 0 to 1000, a control at y 600 with height 30 has 601 above and 370 below,
    // so the popup goes above; with a wanted height of 300 it starts at 300. Equal room on both
    // sides puts it below.
    if (below < above)
    {
        result.height = std::min(above - 16, wanted);
        result.y = control.y - result.height;
    }
    else
    {
        result.y = control.y + control.height;
        // The height is limited to the room on the chosen side less 16 pixels; rows that do not
        // fit have to be scrolled.
        result.height = std::min(below - 16, wanted);
    }
    return result;
}
