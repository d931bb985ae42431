// Painting of the grid's cells and labels through its one drawing context.
#include <cairo.h>
#include <wx/control.h>
#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/settings.h>

#include "advGrid.h"
#include "advGridTableBase.h"
#include "advString.h"
#include "sqlField.h"
#include "vpeCairo.h"
#include "vpeKeptText.h"

namespace
{
const wxColour kFilterBackground(241, 241, 241);
// The state for a row or grid with no table row behind it. GetViewRowState returns it, and
// RowStateLook gives it a look of its own.
constexpr int kStateNone = 6;

// The placement of an item of `size` in `rect` for a bitmap alignment:
// 512/1024 right/bottom, exactly 2304 centred, else left/top.
int PlaceAxis(int start, int extent, int item, int align, int farFlag)
{
    // The far side leaves one pixel free, so the item does not cover the edge where the border is
    // drawn: with start 10, extent 20 and item 8 the result is 21, and pixel 29 stays clear.
    if (align == farFlag)
        return start + extent - item - 1;
    // An item of 16 in an extent of 20 starting at 10 lands at 12. One as large as the extent or
    // larger falls through to the near edge, so its beginning stays in view instead of both ends
    // hanging out.
    if (align == wxALIGN_CENTRE && item < extent)
        return start + (extent - item) / 2;
    return start;
}

// A cell's background filled straight on the context's cairo context, as its
// rectangle with a plain brush (`from` == `to`) or its linear gradient fill
// draws it, without the brush, pen and path objects the context makes for
// each; false (nothing drawn) where the context does not draw through cairo.
bool FillStraight(wxDC& dc, const wxRect& rect, const wxColour& from, const wxColour& to, wxDirection direction)
{
    // The result tells the caller whether the drawing is done. False means nothing was touched,
    // and DrawCellBackground then takes the ordinary brush or gradient path.
    cairo_t* cairo = vpeCairo::ContextOf(dc);
    if (!cairo)
        return false;
    // An empty rectangle counts as drawn, so the caller does not try its fallback on it.
    if (rect.width == 0 || rect.height == 0)
        return true;
    // The save and restore keep the source set here from leaking into whatever is drawn next on
    // the same cairo context.
    cairo_save(cairo);
    cairo_pattern_t* gradient = nullptr;
    if (from == to)
        vpeCairo::SetSource(cairo, from);
    else
    {
        // The gradient's axis runs across the rectangle towards `direction`,
        // one pixel past its far edge.
        wxPoint start = rect.GetLeftTop(), end = rect.GetLeftTop();
        // GetRight and GetBottom name the last pixel inside the rectangle, hence the extra one:
        // with x 10 and width 20 the eastward axis runs from 10 to 30, which is the full width. A
        // value that is none of the named directions is treated as east.
        switch (direction)
        {
        case wxWEST:
            start = rect.GetRightBottom();
            ++start.x;
            end = rect.GetLeftBottom();
            break;
        case wxNORTH:
            start = rect.GetLeftBottom();
            ++start.y;
            end = rect.GetLeftTop();
            break;
        case wxSOUTH:
            start = rect.GetLeftTop();
            end = rect.GetLeftBottom();
            ++end.y;
            break;
        default: // wxEAST
            start = rect.GetLeftBottom();
            end = rect.GetRightBottom();
            ++end.x;
            break;
        }
        gradient = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
        vpeCairo::AddStop(gradient, 0, from);
        vpeCairo::AddStop(gradient, 1, to);
        cairo_set_source(cairo, gradient);
    }
    cairo_rectangle(cairo, rect.x, rect.y, rect.width, rect.height);
    cairo_fill(cairo);
    cairo_restore(cairo);
    // The source held its own reference to the pattern, and this gives back the one from its
    // creation. A plain colour makes no pattern, so there is nothing to release.
    if (gradient)
        cairo_pattern_destroy(gradient);
    // Drawing on the cairo context goes past the wxDC, which would otherwise not count this
    // rectangle in its bounding box. Both opposite corners are reported.
    dc.CalcBoundingBox(rect.x, rect.y);
    dc.CalcBoundingBox(rect.x + rect.width, rect.y + rect.height);
    return true;
}
} // namespace

// ---------------------------------------------------------------- drawing routine

namespace
{
void DrawCellBorder(wxDC& dc, const wxRect& rect, const advGridCellContext& context)
{
    // A context without a valid pen asks for no border. The transparent brush below keeps the
    // outline from filling over the background already drawn.
    if (!context.pen.IsOk())
        return;
    dc.SetPen(context.pen);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(rect);
}
} // namespace

// Fills the cell and then, if wanted, outlines it, in this order because the fill covers the whole
// rectangle and would hide a border drawn earlier.
void DrawCellBackground(wxDC& dc, const wxRect& rect, const advGridCellContext& context, bool withBorder)
{
    // An unset or fully transparent start colour means no fill: what is already there stays
    // visible, whatever the end colour is.
    if (context.bkColorStart.IsOk() && context.bkColorStart.Alpha() != 0)
    {
        // A gradient from a colour to itself is that colour: a plain fill
        // (a gradient brush is made for every cell it paints).
        const bool plain = !context.bkColorEnd.IsOk() || context.bkColorEnd == context.bkColorStart;
        const auto direction = static_cast<wxDirection>(context.bkDirection);
        const wxColour& end = plain ? context.bkColorStart : context.bkColorEnd;
        if (!FillStraight(dc, rect, context.bkColorStart, end, direction))
        {
            if (plain)
            {
                dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
                dc.SetBrush(wxBrush(context.bkColorStart));
                // Without a pen the brush alone covers the rectangle. The border is a separate
                // step that uses the context's own pen.
                dc.SetPen(*wxTRANSPARENT_PEN);
                dc.DrawRectangle(rect);
            }
            else
                dc.GradientFillLinear(rect, context.bkColorStart, end, direction);
        }
    }
    if (withBorder)
        DrawCellBorder(dc, rect, context);
}

// Bitmaps are drawn in list order, so a later one lies over an earlier one where they overlap.
// Entries without a valid bitmap are skipped.
void DrawCellBitmaps(wxDC& dc, const wxRect& rect, const advGridCellContext& context)
{
    for (int i = 0; i < context.bitmaps.GetCount(); ++i)
    {
        const advBitmapItem* item = context.bitmaps.GetItem(i);
        if (!item || !item->bitmap.IsOk())
            continue;
        // Margins shrink the box the bitmap is aligned in, so they shift it only on the side it is
        // aligned to: a right margin of 4 moves a right-aligned bitmap 4 pixels left and leaves a
        // left-aligned one where it is.
        const wxRect place(rect.x + item->marginLeft, rect.y + item->marginTop,
                           rect.width - item->marginLeft - item->marginRight,
                           rect.height - item->marginTop - item->marginBottom);
        const int x = PlaceAxis(place.x, place.width, item->bitmap.GetWidth(), item->alignHorz, wxALIGN_RIGHT);
        const int y = PlaceAxis(place.y, place.height, item->bitmap.GetHeight(), item->alignVert, wxALIGN_BOTTOM);
        dc.DrawBitmap(item->bitmap, x, y, false);
    }
}

// One pixel on each side is kept for the border before the margins come off: a cell of 100 by 20
// at the origin with left and right margins of 2 and no others gives x 3, y 1, width 94, height
// 18. Small cells can give zero or negative sizes, which the caller has to test for.
wxRect CellTextRect(const wxRect& rect, const advGridCellContext& context)
{
    wxRect area = rect;
    area.Deflate(1);
    area.x += context.marginLeft;
    area.width -= context.marginLeft + context.marginRight;
    area.y += context.marginTop;
    area.height -= context.marginTop + context.marginBottom;
    return area;
}

// Paints in layers: background, border, bitmaps, text. With backgroundShown the caller vouches
// that the cell's colour is already on the surface (see IsBackgroundShown), and the fill is left
// out while the border is still drawn.
void DrawCellFromContext(wxDC& dc, const wxRect& rect, const advGridCellContext& context, bool backgroundShown)
{
    if (backgroundShown)
        DrawCellBorder(dc, rect, context);
    else
        DrawCellBackground(dc, rect, context, true);
    DrawCellBitmaps(dc, rect, context);
    if (context.text.empty())
        return;
    const wxRect area = CellTextRect(rect, context);
    if (area.width <= 0 || area.height <= 0)
        return;
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    // The font and colour go to the kept texts, which give them to the
    // context only where it measures or draws a text itself.
    const wxFont& font = context.font.IsOk() ? context.font : dc.GetFont();
    const wxColour& colour = context.textColor.IsOk() ? context.textColor : dc.GetTextForeground();
    // Text is drawn as it stands (an '&' shows as itself), cut with an
    // ellipsis only when it does not fit: one kept layout for most cells.
    auto drawLine = [&](const wxString& line, const wxRect& box) {
        wxSize extent = vpeKeptText::Extent(dc, font, line);
        wxString cut;
        const wxString* shown = &line;
        // The uncut text is measured first and shortened only if too wide. The cut text has to be
        // measured again, since right and centre alignment below work from its width.
        if (extent.x > box.width)
        {
            // Ellipsize measures through the drawing context itself, so the font must really be
            // selected there first. Otherwise the cut would be computed for another font than the
            // one drawn.
            vpeKeptText::UseFont(dc, font);
            cut = wxControl::Ellipsize(line, dc, wxELLIPSIZE_END, box.width, wxELLIPSIZE_FLAGS_EXPAND_TABS);
            extent = vpeKeptText::Extent(dc, font, cut);
            shown = &cut;
        }
        const wxCoord width = extent.x, height = extent.y;
        int x = box.x;
        // The flags are tested as bits, so the combined wxALIGN_CENTRE centres on both axes here.
        // Right is tested before centre and wins if both are set.
        if (context.alignHorz & wxALIGN_RIGHT)
            x = box.x + box.width - width;
        else if (context.alignHorz & wxALIGN_CENTRE_HORIZONTAL)
            x = box.x + (box.width - width) / 2;
        int y = box.y;
        // Text taller than its box is not cut here: centred, a height of 22 in a box of 18 starts
        // 2 pixels above the box.
        if (context.alignVert & wxALIGN_BOTTOM)
            y = box.y + box.height - height;
        else if (context.alignVert & wxALIGN_CENTRE_VERTICAL)
            y = box.y + (box.height - height) / 2;
        vpeKeptText::Draw(dc, font, colour, *shown, x, y);
    };
    if (context.text.Find('\n') == wxNOT_FOUND)
    {
        drawLine(context.text, area);
        return;
    }
    wxArrayString lines;
    advString::Split(lines, context.text, '\n', advString::TRIM_BOTH);
    const int n = static_cast<int>(lines.size());
    if (n == 0)
        return;
    // Every line gets a strip of equal height and is aligned inside its strip, not within the
    // block as a whole. An area of 40 with 3 lines gives strips of 13, and the pixel left over
    // stays empty at the bottom.
    const int h = area.height / n;
    for (int i = 0; i < n; ++i)
        drawLine(lines[i], wxRect(area.x, area.y + i * h, area.width, h));
}

// ---------------------------------------------------------------- cells

advGridCellContext* advGrid::PrepareCellContext(int row, int col, const wxGridCellAttr* attr, bool selected)
{
    // The grid has one shared context, reused for cells and labels alike. The pointer returned
    // describes this cell only until the next call here or to PrepareLabelContext, so draw from it
    // before preparing another.
    advGridCellContext& c = m_context;
    c.Reset();
    c.isSelected = selected ? 1 : 0;
    if (wxGridTableBase* model = wxGrid::GetTable())
    {
        c.text = model->GetValue(row, col);
        // A bool cell shows its value as a check box; handlers may change it.
        if (IsBoolColumn(col))
            c.checkState = model->GetValueAsLong(row, col) != 0 ? 1 : 0;
    }
    if (attr)
    {
        c.font = attr->GetFont();
        attr->GetAlignment(&c.alignHorz, &c.alignVert);
    }
    // Colours are chosen by precedence: a disabled grid first, then selection, then the
    // attribute's own colours, and last the row styles. The pointer stays null unless that last
    // case applies.
    const LabelStyle* style = nullptr;
    if (!IsThisEnabled())
    {
        c.bkColorStart = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
        c.textColor = wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
    }
    else if (selected)
    {
        const wxWindow* focus = wxWindow::FindFocus();
        // Focus counts when the grid itself or a direct child window of it has it, since the cells
        // live in a child window. Without focus the selection is drawn in a plain system colour
        // but keeps the selection's text colour.
        const bool focused = focus && (focus == this || focus->GetParent() == this);
        if (focused)
        {
            c.bkColorStart = m_styles[3].start;
            c.bkColorEnd = m_styles[3].end;
            c.bkDirection = m_styles[3].direction;
        }
        else
            c.bkColorStart = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
        c.textColor = m_styles[3].text;
    }
    else if (attr && attr->HasBackgroundColour() && attr->HasTextColour())
    {
        // Taken only when the attribute sets both colours. One that sets just a background or just
        // a text colour is passed over, and the row style supplies both, so the two are not mixed.
        c.bkColorStart = attr->GetBackgroundColour();
        c.textColor = attr->GetTextColour();
    }
    else
        style = !m_styles[2].start.IsOk() || row % 2 == 1 ? &m_styles[1] : &m_styles[2];
    // Rows alternate: even rows take style 2 and odd rows style 1, so rows 0, 1, 2 use 2, 1, 2. If
    // style 2 has no start colour, all rows use style 1.
    if (style)
    {
        c.bkColorStart = style->start;
        c.bkColorEnd = style->end;
        c.bkDirection = style->direction;
        c.textColor = style->text;
    }
    return &c;
}

namespace
{
// The mark a grid leaves on the cairo context of its grid window's paint
// once it filled the window's area: the grid itself. The context lives for
// one frame of the toolkit, in which the window paints once: the mark is of
// that paint.
const cairo_user_data_key_t kFilledKey{};

// A colour one fill of the area paints as a fill of each cell does.
bool IsPlainOpaque(const wxColour& start, const wxColour& end)
{
    // Translucent colours are ruled out because the result depends on what lies beneath and on how
    // often they are laid on. Gradients are ruled out because each cell restarts its own.
    return start.IsOk() && start.Alpha() == wxALPHA_OPAQUE && (!end.IsOk() || end == start);
}
} // namespace

// Runs ahead of the grid's own paint and uses the vote that IsBackgroundShown gathered during the
// previous one. A wrong guess costs speed, not correctness: cells of another colour still fill
// themselves over this one.
void advGrid::OnGridWindowPaint(wxPaintEvent& event)
{
    // Lets the event go on to the grid's own paint handler, which draws the cells after this one
    // returns.
    event.Skip();
    // The cells are painted over their area filled at once, in the colour
    // a majority vote over the cells of the paint before chose: a cell of
    // that colour then fills nothing of its own, one fill instead of one a
    // cell. The grid's own paint follows and draws the grid lines and the
    // space past the cells over the fill, as it did over the cells.
    const wxColour colour = m_votes > 0 ? m_votedColour : GetDefaultCellBackgroundColour();
    // The old result has been read, so counting starts afresh for the cells of the paint that
    // follows. This happens before the early returns below, so a paint without a fill still votes.
    m_votes = 0;
#ifdef __WXGTK3__
    // Every paint context of one paint draws on the toolkit's own: the fill
    // lies under what the grid's paint then draws.
    wxWindow* cells = GetGridWindow();
    // Only the bounding box of the area to be repainted is filled, not the whole window.
    const wxRect box = cells->GetUpdateRegion().GetBox();
    if (!IsPlainOpaque(colour, colour) || GetBatchCount() > 0 || GetNumberRows() == 0 || GetNumberCols() == 0 ||
        box.IsEmpty())
        return;
    wxPaintDC dc(cells);
    cairo_t* cairo = vpeCairo::ContextOf(dc);
    if (!cairo || !FillStraight(dc, box, colour, colour, wxDOWN))
        return;
    // The mark is set only after the fill has succeeded, since cells that find it may skip their
    // own background. No destroy function is given: the pointer just identifies the grid and the
    // context does not own it.
    cairo_set_user_data(cairo, &kFilledKey, this, nullptr);
    m_filledColour = colour;
#endif
}

// Tells whether the cell's colour already lies under it, and casts the cell's vote for the next
// paint's fill on the way. It changes the count, so call it once for each cell painted.
bool advGrid::IsBackgroundShown(wxDC& dc, const advGridCellContext& context)
{
    // Other windows, gradients and translucent cells return before voting, so they do not
    // influence the colour chosen.
    if (dc.GetWindow() != GetGridWindow() || !IsPlainOpaque(context.bkColorStart, context.bkColorEnd))
        return false;
    // The vote needs one colour and one counter: a match adds one, a mismatch takes one off, and
    // at zero the next cell's colour takes over. Cells A, B, B give A with 1, then 0, then B with
    // 1. A colour held by more than half of the voters ends as the candidate with a count above
    // zero.
    if (m_votes == 0)
        m_votedColour = context.bkColorStart;
    m_votes += m_votedColour == context.bkColorStart ? 1 : -1;
    // Compared after voting, so that cells which differ from the present fill can still win the
    // next one.
    if (context.bkColorStart != m_filledColour)
        return false;
    cairo_t* cairo = vpeCairo::ContextOf(dc);
    // The colour alone is not enough: m_filledColour outlives the paint it was set in. The mark
    // proves that this very context was filled by this grid, and a context without it makes the
    // cell fill itself.
    return cairo && cairo_get_user_data(cairo, &kFilledKey) == this;
}

void advGrid::DrawCellHighlight(wxDC& dc, const wxGridCellAttr* attr)
{
    // Both the grid's switch and an attribute are needed. Without either, the cursor cell gets no
    // highlight.
    if (drawCellHighlight && attr)
        wxGrid::DrawCellHighlight(dc, attr);
}

wxPen advGrid::GetDefaultGridLinePen()
{
    // Light grey, one pixel, with square ends and mitred corners: lines and
    // cell borders of such a pen are drawn as the boxes they cover (round
    // ends and corners are laid out as curves, at many times the cost, for
    // a quarter pixel at each end).
    static const wxPen pen = [] {
        wxPen light(*wxLIGHT_GREY, 1, wxPENSTYLE_SOLID);
        light.SetCap(wxCAP_PROJECTING);
        light.SetJoin(wxJOIN_MITER);
        return light;
    }();
    return pen;
}

// ---------------------------------------------------------------- labels

advGridCellContext& advGrid::PrepareLabelContext()
{
    // This is the same m_context that cells use, so a label must be filled in and drawn before the
    // next one is prepared.
    advGridCellContext& c = m_context;
    c.Reset();
    c.bkColorStart = m_styles[0].start;
    c.bkColorEnd = m_styles[0].end;
    c.bkDirection = m_styles[0].direction;
    c.textColor = m_styles[0].text;
    c.font = GetLabelFont();
    c.pen = GetDefaultGridLinePen();
    // Only the horizontal alignment is taken over from the column labels. The vertical one is read
    // because the call returns both, and is dropped, leaving the value set by Reset.
    int vertical = 0;
    GetColLabelAlignment(&c.alignHorz, &vertical);
    return c;
}

void advGrid::PaintLabelBackground(wxDC& dc, const wxRect& rect)
{
    // A context of its own, so that painting a background leaves the shared m_context alone.
    advGridCellContext back;
    back.bkColorStart = m_styles[0].start;
    back.bkColorEnd = m_styles[0].end;
    back.bkDirection = m_styles[0].direction;
    back.pen = GetDefaultGridLinePen();
    DrawCellBackground(dc, rect, back, true);
}

void advGrid::DrawColLabels(wxDC& dc, const wxArrayInt& cols)
{
    // The whole label window is painted first, so the strip past the last column looks like the
    // labels. The window's origin is converted to logical coordinates because the drawing context
    // may be scrolled sideways.
    const wxSize client = GetGridColLabelWindow()->GetClientSize();
    PaintLabelBackground(dc, wxRect(dc.DeviceToLogicalX(0), dc.DeviceToLogicalY(0), client.x, client.y));
    wxGrid::DrawColLabels(dc, cols);
}

void advGrid::DrawColLabel(wxDC& dc, int col)
{
    // Hidden columns have size 0 and are left out, as are all labels when the label area is
    // switched off.
    if (GetColSize(col) <= 0 || GetColLabelSize() <= 0)
        return;
    int top = 0;
    for (int i = 0; i < GetColLabelRowsCount(); ++i)
    {
        // The label rows are stacked from the top: sizes 20, 18 and 22 start at 0, 20 and 38.
        // DrawCornerLabel adds up the same sizes, which keeps the corner in line with the columns.
        const int size = GetColLabelRowSize(i);
        DrawColLabelCell(dc, i, col, wxRect(GetColLeft(col), top, GetColSize(col), size));
        top += size;
    }
}

void advGrid::DrawColLabelCell(wxDC& dc, int labelRow, int col, const wxRect& rect)
{
    if (labelRow < 0 || labelRow >= GetColLabelRowsCount())
        return;
    switch (GetColLabelRowType(labelRow))
    {
    case LABEL_KEY: DrawColKeyCell(dc, labelRow, col, rect); break;
    case LABEL_FILTER: DrawColFilterCell(dc, labelRow, col, rect); break;
    case LABEL_CUSTOM: DrawColCustomCell(dc, labelRow, col, rect); break;
    default: DrawColNameCell(dc, labelRow, col, rect); break;
    }
}

void advGrid::DrawColNameCell(wxDC& dc, int labelRow, int col, const wxRect& rect)
{
    advGridCellContext& c = PrepareLabelContext();
    if (wxGridTableBase* model = wxGrid::GetTable())
        c.text = model->GetColLabelValue(col);
    if (IsSortingBy(col))
        c.bitmaps.Add(m_bitmaps[IsSortOrderAscending() ? BMP_SORT_ASC : BMP_SORT_DESC], wxALIGN_RIGHT, wxALIGN_CENTRE);
    // The handler gets the shared context as client object and may change text, colours or bitmaps
    // before it is drawn. The event's row is the label row, not a data row.
    wxGridEvent event(GetId(), GRID_COL_LABEL_CONTEXT, this, labelRow, col);
    event.SetClientObject(&c);
    ProcessContextEvent(event);
    DrawCellFromContext(dc, rect, c);
}

void advGrid::DrawColKeyCell(wxDC& dc, int /*labelRow*/, int col, const wxRect& rect)
{
    advGridCellContext& c = PrepareLabelContext();
    const sqlTable* view = GetTable();
    // The field is looked up by column name. Without a table or a field of that name the cell is
    // still drawn, just without the key bitmap.
    const sqlField* field = view ? view->GetColumnByName(GetColName(col)) : nullptr;
    if (field && (field->GetStyle() & sqlField::kStylePrimary))
        c.bitmaps.Add(m_bitmaps[BMP_KEY_TABLE], wxALIGN_CENTRE, wxALIGN_CENTRE);
    DrawCellFromContext(dc, rect, c);
}

void advGrid::DrawColFilterCell(wxDC& dc, int /*labelRow*/, int col, const wxRect& rect)
{
    advGridCellContext& c = PrepareLabelContext();
    c.bkColorStart = c.bkColorEnd = kFilterBackground;
    c.bitmaps.Add(m_bitmaps[BMP_SEARCH], wxALIGN_LEFT, wxALIGN_CENTRE);
    c.text = GetColumnFilter(GetColName(col));
    DrawCellFromContext(dc, rect, c);
}

void advGrid::DrawSpanningLabel(wxDC& dc, const wxRect& rect, wxEventType contextType, wxEventType spanType, int row,
                                int col)
{
    advGridCellContext& c = PrepareLabelContext();
    wxGridEvent event(GetId(), contextType, this, row, col);
    event.SetClientObject(&c);
    ProcessContextEvent(event);
    // With a single label row no span event is sent, and the label keeps to its own rectangle.
    if (GetColLabelRowsCount() < 2)
    {
        DrawCellFromContext(dc, rect, c);
        return;
    }
    // A handler spans the label over its neighbours by enlarging the
    // rectangle, and hides a covered label by zeroing it.
    c.spanRect = rect;
    wxGridEvent span(GetId(), spanType, this, row, col);
    span.SetClientObject(&c);
    ProcessContextEvent(span);
    // To join columns of width 80 and 60, a handler sets width 140 for the first and zeroes the
    // second. The zeroed label is then not drawn and cannot paint over its neighbour.
    if (c.spanRect.width > 0 && c.spanRect.height > 0)
        DrawCellFromContext(dc, c.spanRect, c);
}

void advGrid::DrawColCustomCell(wxDC& dc, int labelRow, int col, const wxRect& rect)
{
    DrawSpanningLabel(dc, rect, GRID_COL_LABEL_CONTEXT, GRID_COL_LABEL_SPAN, labelRow, col);
}

void advGrid::DrawCornerLabel(wxDC& dc)
{
    PaintLabelBackground(dc, wxRect(0, 0, GetRowLabelSize(), GetColLabelSize()));
    int top = 0;
    for (int i = 0; i < GetColLabelRowsCount(); ++i)
    {
        const int size = GetColLabelRowSize(i);
        const wxRect rect(0, top, GetRowLabelSize(), size);
        top += size;
        // Owner drawing overrides the row types: every corner row then goes through the custom
        // cell and its events.
        if (corner_label_ownerdraw)
        {
            DrawCornerCustomCell(dc, i, rect);
            continue;
        }
        switch (GetColLabelRowType(i))
        {
        case LABEL_KEY: DrawCornerKeyCell(dc, i, rect); break;
        case LABEL_FILTER: DrawCornerFilterCell(dc, i, rect); break;
        case LABEL_CUSTOM: DrawCornerCustomCell(dc, i, rect); break;
        default: DrawCornerNameCell(dc, i, rect); break;
        }
    }
}

void advGrid::DrawCornerNameCell(wxDC& dc, int /*labelRow*/, const wxRect& rect)
{
    advGridCellContext& c = PrepareLabelContext();
    c.bitmaps.Add(m_bitmaps[BMP_COLUMNS], wxALIGN_CENTRE, wxALIGN_CENTRE);
    DrawCellFromContext(dc, rect, c);
}

void advGrid::DrawCornerKeyCell(wxDC& dc, int /*labelRow*/, const wxRect& rect)
{
    advGridCellContext& c = PrepareLabelContext();
    c.bitmaps.Add(m_bitmaps[BMP_KEY_TABLE], wxALIGN_CENTRE, wxALIGN_CENTRE);
    DrawCellFromContext(dc, rect, c);
}

void advGrid::DrawCornerFilterCell(wxDC& dc, int /*labelRow*/, const wxRect& rect)
{
    advGridCellContext& c = PrepareLabelContext();
    c.bkColorStart = c.bkColorEnd = kFilterBackground;
    c.bitmaps.Add(m_bitmaps[BMP_SEARCH_DELETE], wxALIGN_CENTRE, wxALIGN_CENTRE);
    DrawCellFromContext(dc, rect, c);
}

void advGrid::DrawCornerCustomCell(wxDC& dc, int labelRow, const wxRect& rect)
{
    // The corner belongs to no column, so handlers receive -1 for it.
    DrawSpanningLabel(dc, rect, GRID_CORNER_LABEL_CONTEXT, GRID_CORNER_LABEL_SPAN, labelRow, -1);
}

// ---------------------------------------------------------------- row labels

bool advGrid::IsBoolColumn(int col) const
{
    // `col` counts visible columns of the table, and one outside their range is simply not a bool
    // column.
    const sqlTable* view = GetTable();
    const sqlField* field =
        view && col >= 0 && col < view->GetVisibleColumnsCount() ? view->GetVisibleColumn(col) : nullptr;
    static const wxString kBool("advBool");
    return field && field->GetTypeName() == kBool;
}

int advGrid::GetViewRowState(int row) const
{
    const sqlTable* view = GetTable();
    // Rows the grid has but the table lacks get kStateNone instead of an access past the table's
    // end.
    if (!view || row < 0 || row >= view->GetNbRows())
        return kStateNone;
    return view->GetRowState(row);
}

void advGrid::RowStateLook(int state, wxColour& from, wxColour& to, int& bitmapIndex)
{
    // Stays -1 for states without a marker, which DrawRowStateCell tests before it indexes the
    // bitmaps.
    bitmapIndex = -1;
    switch (state)
    {
    case 1:
        from.Set(230, 230, 230);
        to.Set(255, 255, 255);
        bitmapIndex = BMP_CANCEL;
        break;
    case 2:
    case 3:
        // New and updated rows share the red gradient, and only the marker tells them apart.
        from.Set(255, 0, 0);
        to.Set(128, 0, 0);
        bitmapIndex = state == 2 ? BMP_ADD : BMP_UPDATE;
        break;
    case kStateNone:
        from.Set(230, 230, 230);
        to.Set(128, 128, 128);
        break;
    default:
        from.Set(0, 255, 0);
        to.Set(0, 192, 0);
        break;
    }
}

void advGrid::DrawRowLabel(wxDC& dc, int row)
{
    if (GetRowSize(row) <= 0 || GetRowLabelSize() <= 0)
        return;
    int left = 0;
    for (int i = 0; i < GetRowLabelColumnsCount(); ++i)
    {
        const int size = GetRowLabelColumnSize(i);
        DrawRowLabelCell(dc, row, i, wxRect(left, GetRowTop(row), size, GetRowSize(row)));
        left += size;
    }
}

void advGrid::DrawRowLabelCell(wxDC& dc, int row, int labelColumn, const wxRect& rect)
{
    if (labelColumn < 0 || labelColumn >= GetRowLabelColumnsCount())
        return;
    switch (GetRowLabelColumnType(labelColumn))
    {
    // The label types are shared with the column labels but mean something else for rows: the key
    // type shows the row's state and the filter type the expand mark.
    case LABEL_KEY: DrawRowStateCell(dc, row, labelColumn, rect); break;
    case LABEL_FILTER: DrawRowExpandCell(dc, row, rect); break;
    case LABEL_CUSTOM_ROW: DrawRowCustomCell(dc, row, labelColumn, rect); break;
    default: DrawRowLabelTextCell(dc, row, labelColumn, rect); break;
    }
}

void advGrid::DrawRowStateCell(wxDC& dc, int row, int /*labelColumn*/, const wxRect& rect)
{
    PaintLabelBackground(dc, rect);
    // The gradient is drawn one pixel inside the cell, so the border painted with the background
    // stays visible.
    wxRect inner = rect;
    inner.Deflate(1);
    wxColour from, to;
    int bitmap = -1;
    RowStateLook(GetViewRowState(row), from, to, bitmap);
    dc.GradientFillLinear(inner, from, to, wxRIGHT);
    if (bitmap >= 0 && m_bitmaps[bitmap].IsOk())
    {
        // The marker is placed as 16 pixels wide and high: in an inner width of 30 it starts 7
        // pixels in. In a cell of 16 or less it starts at the edge.
        const int x = inner.width > 16 ? inner.x + (inner.width - 16) / 2 : inner.x;
        const int y = inner.height > 16 ? inner.y + (inner.height - 16) / 2 : inner.y;
        dc.DrawBitmap(m_bitmaps[bitmap], x, y, false);
    }
}

void advGrid::DrawRowExpandCell(wxDC& dc, int row, const wxRect& rect)
{
    advGridCellContext& c = PrepareLabelContext();
    // State 4 shows the remove bitmap, and every other state, including a row without a table, the
    // add bitmap.
    c.bitmaps.Add(m_bitmaps[GetViewRowState(row) == 4 ? BMP_REMOVE : BMP_ADD], wxALIGN_CENTRE, wxALIGN_CENTRE);
    DrawCellFromContext(dc, rect, c);
}

void advGrid::DrawRowCustomCell(wxDC& dc, int row, int labelColumn, const wxRect& rect)
{
    advGridCellContext& c = PrepareLabelContext();
    wxGridEvent event(GetId(), GRID_ROW_LABEL_CONTEXT, this, row, labelColumn);
    event.SetClientObject(&c);
    ProcessContextEvent(event);
    DrawCellFromContext(dc, rect, c);
}

void advGrid::DrawRowLabelTextCell(wxDC& dc, int row, int /*labelColumn*/, const wxRect& rect)
{
    advGridCellContext c;
    c.text = GetRowLabelValue(row);
    c.alignHorz = wxALIGN_RIGHT;
    c.alignVert = wxALIGN_CENTRE;
    c.font = GetLabelFont();
    c.pen = GetDefaultGridLinePen();
    c.bkColorStart = m_styles[0].start;
    c.bkColorEnd = m_styles[0].end;
    c.textColor = m_styles[0].text;
    c.bkDirection = wxRIGHT;
    DrawCellFromContext(dc, rect, c);
}

// ---------------------------------------------------------------- buttons

void advGrid::DrawButton(wxDC& dc, const wxRect& rect, bool hot)
{
    // Each look is a run of four colours, 0 to 3 normal and 4 to 7 hot: frame, inner line, second
    // half and base, in that order.
    const wxColour* set = &m_buttonColours[hot ? 4 : 0];
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(set[3]));
    dc.DrawRectangle(rect);
    dc.SetBrush(wxBrush(set[2]));
    // The base colour covers everything, then the lower half is painted over it. Subtracting the
    // half gives the odd pixel to the lower part: a height of 21 splits into 10 and 11, with no
    // gap.
    dc.DrawRectangle(rect.x, rect.y + rect.height / 2, rect.width, rect.height - rect.height / 2);
    dc.SetPen(wxPen(set[1]));
    dc.DrawLine(rect.x + 1, rect.y + 1, rect.x + rect.width - 1, rect.y + 1);
    dc.SetPen(wxPen(set[0]));
    dc.DrawLine(rect.GetLeft(), rect.GetTop(), rect.GetRight(), rect.GetTop());
    dc.DrawLine(rect.GetLeft(), rect.GetTop(), rect.GetLeft(), rect.GetBottom());
    // DrawLine leaves out its end point, so the right edge runs one pixel further to include the
    // bottom corner.
    dc.DrawLine(rect.GetRight(), rect.GetTop(), rect.GetRight(), rect.GetBottom() + 1);
    dc.DrawLine(rect.GetLeft(), rect.GetBottom(), rect.GetRight(), rect.GetBottom());
}

void advGrid::DrawRowLabelButton(wxDC& dc, int row, const wxRect& rect, bool hot)
{
    const wxColour* set = &m_buttonColours[hot ? 4 : 0];
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(set[3]));
    dc.DrawRectangle(rect);
    dc.SetBrush(wxBrush(set[2]));
    dc.DrawRectangle(rect.x + rect.width / 2, rect.y, rect.width - rect.width / 2, rect.height);
    dc.SetPen(wxPen(set[1]));
    // Gives the middle pixel column: for x 10 and width 20 it is 19, just left of the second half,
    // which starts at 20.
    const int middle = (2 * rect.x + rect.width - 1) / 2;
    dc.DrawLine(middle, rect.y, middle, rect.y + rect.height);
    dc.SetPen(wxPen(set[0]));
    dc.DrawLine(rect.GetLeft(), rect.GetTop(), rect.GetRight(), rect.GetTop());
    dc.DrawLine(rect.GetLeft(), rect.GetTop(), rect.GetLeft(), rect.GetBottom());
    dc.DrawLine(rect.x + rect.width - 1, rect.GetTop(), rect.x + rect.width - 1, rect.GetBottom() + 1);
    dc.DrawLine(rect.GetLeft(), rect.GetBottom(), rect.GetRight(), rect.GetBottom());
    const wxString label = GetRowLabelValue(row);
    if (label.empty())
        return;
    dc.SetFont(GetLabelFont());
    // The text colours follow the two sets of four: index 8 for normal and 9 for hot.
    dc.SetTextForeground(hot ? m_buttonColours[9] : m_buttonColours[8]);
    dc.DrawLabel(label, rect, wxALIGN_CENTRE);
}
