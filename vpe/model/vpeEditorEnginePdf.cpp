// The engine's PDF output on cairo: a PDF surface in points whose user space
// is the document's tenths of a millimetre (scaled once), each page sized
// from the paper and orientation. Texts are written through pango, so they
// stay text with their fonts embedded once as subsets (the layout faces
// resolve through the program's fontconfig aliases); pictures and QR codes
// are image surfaces, one per cached picture; lines and fills are vectors.
// Only what the printer prints is written: visible, printable objects.
#include <cmath>
#include <map>
#include <memory>

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/datetime.h>
#include <wx/dcgraph.h>
#include <wx/font.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/tokenzr.h>

#include "advTools.h"
#include "vpeCairo.h"
#include "vpeEditorEngine.h"
#include "vpeObject.h"

namespace
{
// One pixel on screen: 1/96 inch in tenths of a millimetre.
constexpr double kPixel = 254.0 / 96.0;
// The text cell's inner horizontal margin: 1 mm.
constexpr double kCellMargin = 10.0;
// Tenths of a millimetre to points.
constexpr double kPointsPerUnit = 72.0 / 254.0;

// A rectangle in document units, kept in doubles. DrawBordersPdf shrinks it in place, so a caller
// draws its content in whatever the borders leave.
struct Box
{
    double x, y, width, height;
};

void SetColour(cairo_t* cr, const wxColour& colour)
{
    vpeCairo::SetSource(cr, colour);
}

// The channels run from 0 to 255 while cairo expects 0 to 1, so 255 becomes 1.0 and 51 becomes
// 0.2.
void SetColour(cairo_t* cr, const vpeColor& colour)
{
    cairo_set_source_rgb(cr, colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0);
}

void AddStop(cairo_pattern_t* pattern, double offset, const vpeColor& colour)
{
    cairo_pattern_add_color_stop_rgb(pattern, offset, colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0);
}

// Strokes one segment with the line width and source already set on the context, so callers set
// both first. The stroke also empties the path, which keeps consecutive sides from being joined.
void Line(cairo_t* cr, double x1, double y1, double x2, double y2)
{
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    cairo_stroke(cr);
}

// Writes the objects of one document into a cairo context whose user space
// is in tenths of a millimetre.
class PdfRenderer
{
public:
    // The context and the engine are borrowed, not owned, and both must outlive the renderer. One
    // layout is created here and reused for every text, so each text has to set its own font
    // before it draws.
    PdfRenderer(cairo_t* cr, vpeEditorEngine& engine) : m_cr(cr), m_engine(engine)
    {
        m_layout = pango_cairo_create_layout(cr);
        // Pango's points at 254 user units per inch: a 10-point font is
        // 10/72 inch high whatever the scale to the page.
        pango_cairo_context_set_resolution(pango_layout_get_context(m_layout), 254.0);
        // A layout does not notice changes to its pango context by itself; without this call it
        // could go on measuring with the previous resolution.
        pango_layout_context_changed(m_layout);
    }
    ~PdfRenderer()
    {
        for (auto& [image, surface] : m_surfaces)
            cairo_surface_destroy(surface);
        g_object_unref(m_layout);
    }
    // The destructor releases the layout and the cached surfaces, so a copy would release them a
    // second time.
    PdfRenderer(const PdfRenderer&) = delete;
    PdfRenderer& operator=(const PdfRenderer&) = delete;

    // Draws one object between a save and a restore, so the colour, line width or clip it sets
    // cannot reach the next one. The casts rely on GetType matching the real class. Types without
    // a case draw nothing.
    void RenderObjectPdf(const vpeObject& object)
    {
        cairo_save(m_cr);
        switch (object.GetType())
        {
        case vpeOBJECT_TEXT: RenderTextPdf(static_cast<const vpeObjectText&>(object)); break;
        case vpeOBJECT_IMAGE: RenderImagePdf(static_cast<const vpeObjectImage&>(object)); break;
        case vpeOBJECT_LINE: RenderLinePdf(static_cast<const vpeObjectLine&>(object)); break;
        case vpeOBJECT_QRCODE: RenderQRCodePdf(static_cast<const vpeObjectQRCode&>(object)); break;
        case vpeOBJECT_FRAME: RenderFramePdf(static_cast<const vpeObjectFrame&>(object)); break;
        case vpeOBJECT_CHART: RenderChartPdf(object); break;
        default: break;
        }
        cairo_restore(m_cr);
    }

private:
    static Box BoxOf(const vpeObject& object)
    {
        const wxRect rect = object.GetRect();
        return Box{double(rect.x), double(rect.y), double(rect.width), double(rect.height)};
    }

    void DrawBackgroundPdf(const vpeObjectFrame& object, const Box& box)
    {
        if (box.width <= 0 || box.height <= 0)
            return;
        const vpeColor& start = object.GetBackgroundColorStart();
        const vpeColor& end = object.GetBackgroundColorEnd();
        // Stays null for the plain colours, which are set as the source directly. Only the
        // gradients build a pattern, and it is installed after the switch.
        cairo_pattern_t* pattern = nullptr;
        switch (object.GetBackgroundMode())
        {
        case vpeBACKGROUND_SOLID: SetColour(m_cr, start); break;
        case vpeBACKGROUND_TRANSPARENT_COLOR:
            // Without a colour of its own, the engine's, as on screen.
            SetColour(m_cr, object.GetMaskColour());
            break;
        case vpeBACKGROUND_GRADIENT_HORZ:
            // The axis is in user space, so it must start at the box's own edge. Only x varies
            // along it, which gives each column one colour from top to bottom.
            pattern = cairo_pattern_create_linear(box.x, 0, box.x + box.width, 0);
            AddStop(pattern, 0, start);
            AddStop(pattern, 1, end);
            break;
        case vpeBACKGROUND_GRADIENT_VERT:
            pattern = cairo_pattern_create_linear(0, box.y, 0, box.y + box.height);
            AddStop(pattern, 0, start);
            AddStop(pattern, 1, end);
            break;
        case vpeBACKGROUND_GRADIENT_LINE: // start, end on the horizontal middle line, start
            // For a box at y 100 and 200 high, the end colour is reached at y 200 and the start
            // colour returns at y 300.
            pattern = cairo_pattern_create_linear(0, box.y, 0, box.y + box.height);
            AddStop(pattern, 0, start);
            AddStop(pattern, 0.5, end);
            AddStop(pattern, 1, start);
            break;
        case vpeBACKGROUND_GRADIENT_ELLIPSE: // the same about the vertical middle line
            pattern = cairo_pattern_create_linear(box.x, 0, box.x + box.width, 0);
            AddStop(pattern, 0, start);
            AddStop(pattern, 0.5, end);
            AddStop(pattern, 1, start);
            break;
        default: // transparent, solid text, unknown letters: no fill
            return;
        }
        if (pattern)
        {
            // cairo takes its own reference to the pattern here, so ours can be dropped at once,
            // before the fill uses it.
            cairo_set_source(m_cr, pattern);
            cairo_pattern_destroy(pattern);
        }
        cairo_rectangle(m_cr, box.x, box.y, box.width, box.height);
        cairo_fill(m_cr);
    }

    // The sides of the pen on the rectangle as it was at the start; the box
    // shrinks by the pen width after each side.
    void DrawBordersPdf(const vpeObjectFrame& object, Box& box, bool cellFramesText)
    {
        const int sides = object.GetPenBorder();
        const int width = object.GetPenSize();
        if (sides == 0 || width < 1)
            return;
        // Set before the early return below because the text cell strokes its frame with this line
        // width. In that case the box is not shrunk either, and the cell gets the full rectangle.
        cairo_set_line_width(m_cr, width);
        SetColour(m_cr, object.GetPenColor());
        if (cellFramesText && (sides & 15) == 15)
            return; // the text cell draws the frame
        const double w = width;
        // The edges are copied before any side is drawn, so shrinking the box does not move the
        // sides still to come. Right and bottom lie one screen pixel inside: x 100 and width 500
        // give r = 597.35, not 600.
        const double x = box.x, y = box.y, r = box.x + box.width - kPixel, b = box.y + box.height - kPixel;
        if (sides & 4)
        {
            Line(m_cr, x, y, r, y);
            box.y += w;
            box.height -= w;
        }
        if (sides & 8)
        {
            Line(m_cr, x, b, r, b);
            box.height -= w;
        }
        if (sides & 1)
        {
            Line(m_cr, x, y, x, b);
            box.x += w;
            box.width -= w;
        }
        if (sides & 2)
        {
            Line(m_cr, r, y, r, b);
            box.width -= w;
        }
    }

    // Loads the shared layout with the object's font: the wxFont when there is one, otherwise the
    // stored record. It must run before Cell, which measures and draws with whatever the layout
    // holds.
    void SetFont(const vpeObjectText& object)
    {
        PangoFontDescription* description = pango_font_description_new();
        const wxFont* font = object.GetFont();
        const vpeFont& record = object.GetFontRecord();
        const wxString face = font ? font->GetFaceName() : wxString(record.face);
        pango_font_description_set_family(description, face.empty() ? "Sans" : face.utf8_str().data());
        // Pango counts font sizes in 1/1024 of a point, so 10 points become 10240.
        pango_font_description_set_size(description,
                                        static_cast<int>((font ? font->GetPointSize() : record.size) * PANGO_SCALE));
        const bool bold =
            font ? font->GetWeight() >= wxFONTWEIGHT_SEMIBOLD : (record.weight == 92 || record.weight == 93);
        pango_font_description_set_weight(description, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        // Any wxFont style other than normal counts as italic, so a slanted font is written as
        // italic too.
        const bool italic = font ? font->GetStyle() != wxFONTSTYLE_NORMAL : record.style == 93;
        pango_font_description_set_style(description, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
        pango_layout_set_font_description(m_layout, description);
        pango_font_description_free(description);
        // A fresh list is set even when it stays empty, otherwise the underline of the previous
        // text would carry over through the shared layout. The layout keeps its own reference, so
        // the list is released here.
        PangoAttrList* attributes = pango_attr_list_new();
        if (font ? font->GetUnderlined() : record.underlined)
            pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        if (font && font->GetStrikethrough())
            pango_attr_list_insert(attributes, pango_attr_strikethrough_new(TRUE));
        pango_layout_set_attributes(m_layout, attributes);
        pango_attr_list_unref(attributes);
    }

    // One text cell: the border code's sides, the text aligned with a 1 mm
    // inner margin, its line centred in the cell's height.
    void Cell(const Box& box, const wxString& text, int border, int align, const wxColour& colour)
    {
        if (border != 0)
        {
            if (border == 15)
            {
                cairo_rectangle(m_cr, box.x, box.y, box.width, box.height);
                cairo_stroke(m_cr);
            }
            else if (border == 1)
                Line(m_cr, box.x, box.y, box.x, box.y + box.height);
            else if (border == 2)
                Line(m_cr, box.x + box.width, box.y, box.x + box.width, box.y + box.height);
            else if (border == 4)
                Line(m_cr, box.x, box.y, box.x + box.width, box.y);
            else if (border == 8)
                Line(m_cr, box.x, box.y + box.height, box.x + box.width, box.y + box.height);
        }
        if (text.empty())
            return;
        const wxScopedCharBuffer utf8 = text.utf8_str();
        pango_layout_set_text(m_layout, utf8.data(), static_cast<int>(utf8.length()));
        PangoRectangle logical;
        // The logical extents include the font's full line height, so words with and without
        // descenders are centred on the same baseline.
        pango_layout_get_extents(m_layout, nullptr, &logical);
        const double textWidth = double(logical.width) / PANGO_SCALE;
        const double textHeight = double(logical.height) / PANGO_SCALE;
        // In a box at x 100 and 500 wide, a text of 200 starts at 110 on the left, at 250 when
        // centred and at 390 on the right. The inner margin plays no part in centring.
        double x = box.x + kCellMargin;
        if (align == 1)
            x = box.x + (box.width - textWidth) / 2;
        else if (align == 2)
            x = box.x + box.width - kCellMargin - textWidth;
        const double y = box.y + (box.height - textHeight) / 2;
        SetColour(m_cr, colour);
        cairo_move_to(m_cr, x, y);
        pango_cairo_show_layout(m_cr, m_layout);
    }

    void RenderTextPdf(const vpeObjectText& object)
    {
        // The order matters: the background fills the whole rectangle, the borders go over it and
        // shrink the box, and the text is then placed in the remainder.
        Box box = BoxOf(object);
        DrawBackgroundPdf(object, box);
        DrawBordersPdf(object, box, true);
        SetFont(object);
        const int sides = object.GetPenBorder() & 15;
        int border = 0;
        if (object.GetPenSize() > 0 && sides != 0)
            border = (sides == 1 || sides == 2 || sides == 4 || sides == 8) ? sides : 15;
        const int bits = object.GetAlign();
        // Centring wins when both horizontal bits are set: 0x300 gives 1, not 2.
        const int align = (bits & 0x100) ? 1 : ((bits & 0x200) ? 2 : 0);
        const wxString& text = object.GetText();
        const int feed = text.Find('\n');
        if (feed == wxNOT_FOUND || feed == 0)
        {
            // One cell holds one line: the line feeds of a text that starts
            // with one become spaces.
            wxString line = text;
            // A text such as "\nTotal\n12" ends up as the single line "Total 12": the feeds become
            // spaces and the outer ones are trimmed off.
            if (feed == 0)
            {
                line.Replace("\n", " ");
                line.Trim(true).Trim(false);
            }
            Cell(box, line, border, align, object.GetFontColor());
            return;
        }
        wxArrayString lines;
        // Blank lines are dropped after trimming, so they take no height: "A\n\nB" shares the box
        // between two lines, not three.
        wxStringTokenizer tokens(text, "\n", wxTOKEN_RET_EMPTY_ALL);
        while (tokens.HasMoreTokens())
        {
            wxString line = tokens.GetNextToken();
            line.Trim(true).Trim(false);
            if (!line.empty())
                lines.Add(line);
        }
        // Without any line left, the height below would be divided by zero.
        if (lines.empty())
            return;
        // Every line gets an equal share of the height, but its start is rounded down. Three lines
        // in a height of 125 are each 41.67 high and start at 0, 40 and 80.
        const double lineHeight = box.height / lines.size();
        double offset = 0;
        for (const wxString& line : lines)
        {
            Cell(Box{box.x, box.y + offset, box.width, lineHeight}, line, border, align, object.GetFontColor());
            // Offsets advance in whole millimetres.
            offset = std::floor((offset + lineHeight) / 10.0) * 10.0;
        }
    }

    // One image surface per picture of the document's cache: a logo repeated
    // on every page is embedded once.
    cairo_surface_t* Surface(const wxImage& image, const void* key)
    {
        auto found = m_surfaces.find(key);
        if (found != m_surfaces.end())
            return found->second;
        const int width = image.GetWidth(), height = image.GetHeight();
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        unsigned char* data = cairo_image_surface_get_data(surface);
        // cairo decides how many bytes a row takes, so each row is located by the stride and not
        // by the width.
        const int stride = cairo_image_surface_get_stride(surface);
        const unsigned char* rgb = image.GetData();
        const unsigned char* alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
        const bool masked = image.HasMask();
        for (int row = 0; row < height; ++row)
        {
            auto* out = reinterpret_cast<uint32_t*>(data + row * stride);
            for (int column = 0; column < width; ++column)
            {
                const size_t i = size_t(row) * width + column;
                // A picture without an alpha channel is opaque, and the mask colour overrides
                // alpha in either case. With alpha 128, a red of 200 is stored as 200 * 128 / 255
                // = 100; with alpha 0 the whole pixel becomes 0.
                unsigned a = alpha ? alpha[i] : 255;
                const unsigned char r = rgb[3 * i], g = rgb[3 * i + 1], b = rgb[3 * i + 2];
                if (masked && r == image.GetMaskRed() && g == image.GetMaskGreen() && b == image.GetMaskBlue())
                    a = 0;
                // Premultiplied, as cairo keeps it.
                out[column] = (a << 24) | ((r * a / 255) << 16) | ((g * a / 255) << 8) | (b * a / 255);
            }
        }
        // The pixels were written behind cairo's back; this tells it to drop anything it derived
        // from the earlier contents.
        cairo_surface_mark_dirty(surface);
        m_surfaces.emplace(key, surface);
        return surface;
    }

    // Shared by pictures and QR codes. Adjust values 1 to 3 fit the image into the box with its
    // proportions kept; any other value stretches it over the whole box. An unusable image returns
    // before the background and borders, so nothing of the object appears.
    void DrawImagePdf(const vpeObjectFrame& object, const wxImage& image, const void* key, int adjust)
    {
        if (!image.IsOk() || image.GetWidth() <= 0 || image.GetHeight() <= 0)
            return;
        Box box = BoxOf(object);
        DrawBackgroundPdf(object, box);
        DrawBordersPdf(object, box, false);
        // The borders may have used up the box, and a zero scale would put the cairo context into
        // an error state.
        if (box.width <= 0 || box.height <= 0)
            return;
        double x = box.x, y = box.y, width = box.width, height = box.height;
        if (adjust >= 1 && adjust <= 3)
        {
            // An image of 400 by 200 in a box of 300 by 100 has ratio 2. The full width would need
            // a height of 150, so the height is held at 100 and the width becomes 200.
            const double ratio = double(image.GetWidth()) / image.GetHeight();
            width = box.width;
            height = width / ratio;
            if (height > box.height)
            {
                height = box.height;
                width = height * ratio;
            }
            // The fit fills at least one direction, so at most one of the two shifts applies. In a
            // box of 300, an image 200 wide moves by 50 when centred and by 97.35 when aligned
            // right. Without a matching bit it stays at the left or top.
            const int align = object.GetAlign();
            if (box.width > width)
            {
                if (align & 0x100)
                    x += (box.width - width) / 2;
                else if (align & 0x200)
                    x += box.width - width - kPixel;
            }
            if (box.height > height)
            {
                if (align & 0x800)
                    y += (box.height - height) / 2;
                else if (align & 0x400)
                    y += box.height - height - kPixel;
            }
        }
        cairo_surface_t* surface = Surface(image, key);
        // The clip is set in document units before the scale. After translating and scaling, one
        // user unit is one image pixel, so the surface is painted at 0, 0. The restore lifts both
        // the clip and the scale.
        cairo_save(m_cr);
        cairo_rectangle(m_cr, x, y, width, height);
        cairo_clip(m_cr);
        cairo_translate(m_cr, x, y);
        cairo_scale(m_cr, width / image.GetWidth(), height / image.GetHeight());
        cairo_set_source_surface(m_cr, surface, 0, 0);
        cairo_paint(m_cr);
        cairo_restore(m_cr);
    }

    // The image's address serves as the cache key, so objects that return the same image share one
    // surface.
    void RenderImagePdf(const vpeObjectImage& object)
    {
        // An invalid or missing picture is skipped.
        if (const wxImage* image = object.GetImage(); image && image->IsOk())
            DrawImagePdf(object, *image, image, object.GetImageAdjust());
    }

    void RenderQRCodePdf(const vpeObjectQRCode& object)
    {
        const std::unique_ptr<wxBitmap> bitmap = object.GetQRBitmap();
        if (!bitmap || !bitmap->IsOk())
            return;
        // This image is a local and its address may be reused for the next symbol, which would
        // then find the wrong surface in the cache. The object's address stays distinct during the
        // export.
        const wxImage image = bitmap->ConvertToImage();
        // Each symbol is its own picture (the key is the object).
        DrawImagePdf(object, image, &object, 3);
    }

    void RenderLinePdf(const vpeObjectLine& object)
    {
        cairo_set_line_width(m_cr, object.GetWidth());
        SetColour(m_cr, object.GetColour());
        const wxRect rect = object.GetRect();
        const double x1 = rect.x, y1 = rect.y;
        // The far edges lie one screen pixel inside the rectangle, as for the borders: a width of
        // 254 from x 0 ends at 251.35.
        const double x2 = rect.x + rect.width - kPixel, y2 = rect.y + rect.height - kPixel;
        // Each bit adds its own line and they combine freely: 15 draws the four sides, 0x30 both
        // diagonals. Bit 0x10 rises from bottom left to top right, 0x20 falls from top left to
        // bottom right.
        const int bits = object.GetLines();
        if (bits & 4)
            Line(m_cr, x1, y1, x2, y1);
        if (bits & 8)
            Line(m_cr, x1, y2, x2, y2);
        if (bits & 1)
            Line(m_cr, x1, y1, x1, y2);
        if (bits & 2)
            Line(m_cr, x2, y1, x2, y2);
        if (bits & 0x40)
            Line(m_cr, x1, (y1 + y2) / 2, x2, (y1 + y2) / 2);
        if (bits & 0x80)
            Line(m_cr, (x1 + x2) / 2, y1, (x1 + x2) / 2, y2);
        if (bits & 0x10)
            Line(m_cr, x1, y2, x2, y1);
        if (bits & 0x20)
            Line(m_cr, x1, y1, x2, y2);
    }

    void RenderFramePdf(const vpeObjectFrame& object)
    {
        Box box = BoxOf(object);
        DrawBackgroundPdf(object, box);
        DrawBordersPdf(object, box, false);
    }

    // A chart draws itself (vector polygons and text labels) on a device
    // context over this cairo context, at 254 dots per inch: one device
    // pixel per tenth of a millimetre.
    void RenderChartPdf(const vpeObject& object)
    {
        // wxWidgets returns null here on builds without cairo; the chart is then left out and the
        // rest of the page is still written.
        wxGraphicsRenderer* renderer = wxGraphicsRenderer::GetCairoRenderer();
        if (!renderer || !wxTheApp)
            return;
        wxGraphicsContext* context = renderer->CreateContextFromNativeContext(m_cr);
        if (!context)
            return;
        // The device context takes ownership of the graphics context and deletes it on leaving the
        // function, so it must not be deleted here.
        wxGCDC dc(context);
        // The engine is shared with the editor, so its resolution is changed only for this
        // drawing. The rectangle has to be converted after the change to come out in tenths of a
        // millimetre.
        const int resolution = m_engine.GetResolution();
        m_engine.SetResolution(254);
        object.Draw(dc, m_engine.DocToDeviceEdges(object.GetRect()));
        m_engine.SetResolution(resolution);
    }

    cairo_t* m_cr;
    vpeEditorEngine& m_engine;
    PangoLayout* m_layout = nullptr;
    // Owns the surfaces, which the destructor releases. The keys are only compared, never
    // followed.
    std::map<const void*, cairo_surface_t*> m_surfaces;
};
} // namespace

// Writes all pages to the file and tells whether cairo completed it without an error. The engine's
// drawing mode and zoom are changed during the export and put back afterwards.
bool vpeEditorEngine::ExportPdf(const wxString& fileName)
{
    const wxSize paper = GetPaperSize(m_paper);
    const bool portrait = m_orientation == 1;
    // A paper of 2100 by 2970 gives 595.28 by 841.89 points in portrait. Any orientation other
    // than 1 swaps the two.
    const double width = (portrait ? paper.GetWidth() : paper.GetHeight()) * kPointsPerUnit;
    const double height = (portrait ? paper.GetHeight() : paper.GetWidth()) * kPointsPerUnit;
    if (width <= 0 || height <= 0)
        return advTools::Assert(false);
    cairo_surface_t* surface = cairo_pdf_surface_create(fileName.utf8_str().data(), width, height);
    // cairo reports a failed creation through the status, not through a null pointer, and even an
    // error surface has to be destroyed.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(surface);
        return false;
    }
    const wxString creator = wxTheApp ? wxTheApp->GetAppName() : wxString();
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, creator.utf8_str().data());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE,
                                   wxDateTime::Now().FormatISOCombined('T').utf8_str().data());
    cairo_t* cr = cairo_create(surface);
    // Printing: fonts at their point size, printable objects only.
    const int drawingMode = m_drawingMode, zoom = m_zoom;
    m_drawingMode = 2;
    m_zoom = m_zoomReference;
    {
        // The inner block ends the renderer's life before the cairo context it borrows is
        // destroyed.
        PdfRenderer renderer(cr, *this);
        for (int n = 1; n <= GetPageCount(); ++n)
        {
            // cairo applies a page size only if it is set before anything is drawn on that page.
            cairo_pdf_surface_set_size(surface, width, height);
            // The scale is undone after each page. Otherwise it would multiply up, and the second
            // page would be drawn at 0.28 of its proper size.
            cairo_save(cr);
            cairo_scale(cr, kPointsPerUnit, kPointsPerUnit);
            for (int id : m_document.GetPage(n)->GetIds())
            {
                // An id that finds no object is skipped like a hidden one.
                const vpeObject* object = GetObject(id);
                if (object && object->IsVisible() && object->IsPrintable())
                    renderer.RenderObjectPdf(*object);
            }
            cairo_restore(cr);
            cairo_show_page(cr);
        }
    }
    m_drawingMode = drawingMode;
    m_zoom = zoom;
    cairo_destroy(cr);
    // Finishing writes the end of the file, so an error such as a full disk may show only now. The
    // status is therefore read after this call and before the surface is destroyed.
    cairo_surface_finish(surface);
    const bool written = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}
