#include "vpeKeptText.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

#include <wx/dc.h>
#include <wx/font.h>
#include <wx/graphics.h>
#include <wx/module.h>

#include "vpeCairo.h"

#ifdef __WXGTK3__
#include <pango/pangocairo.h>
#include <wx/fontutil.h>
#endif

namespace
{
#ifdef __WXGTK3__
using KeptLayout = PangoLayout;
using KeptContext = PangoContext;
void Release(KeptLayout* layout)
{
    g_object_unref(layout);
}
void ReleaseContext(KeptContext* context)
{
    g_object_unref(context);
}

// What a layout's shape depends on in a cairo context: the matrix without
// its translation and the font options of the context and of its surface.
struct CairoState
{
    double xx = 0, yx = 0, xy = 0, yy = 0;
    unsigned long options = 0, surfaceOptions = 0;
    bool operator==(const CairoState&) const = default;
};

CairoState StateOf(cairo_t* cairo)
{
    static cairo_font_options_t* const options = cairo_font_options_create();
    CairoState state;
    cairo_matrix_t matrix;
    cairo_get_matrix(cairo, &matrix);
    state.xx = matrix.xx;
    state.yx = matrix.yx;
    state.xy = matrix.xy;
    state.yy = matrix.yy;
    cairo_get_font_options(cairo, options);
    state.options = cairo_font_options_hash(options);
    cairo_surface_get_font_options(cairo_get_target(cairo), options);
    state.surfaceOptions = cairo_font_options_hash(options);
    return state;
}
#else
struct KeptLayout;
struct KeptContext;
void Release(KeptLayout*) {}
void ReleaseContext(KeptContext*) {}
#endif

#ifdef __WXGTK3__
// The glyphs of one run of a kept layout in one font, placed as the layout's
// renderer places them from the layout's top left corner.
struct KeptRun
{
    cairo_scaled_font_t* font = nullptr; // referenced
    std::vector<cairo_glyph_t> glyphs;
};
#else
struct KeptRun
{
};
#endif

// One text of a font: its extent and, when it draws from one, its layout
// and the layout's glyphs as last shaped (`shaped`: the face's shaping count
// they were taken at, -1 not yet; `plain` false when the layout draws what
// plain glyphs do not: attributes, unknown glyphs, several lines; `used`:
// the face's clock when it was last asked for).
struct KeptLine
{
    wxSize extent;
    unsigned long used = 0;
    KeptLayout* layout = nullptr;
    std::vector<KeptRun> runs;
    long shaped = -1;
    bool plain = false;
};

void ReleaseRuns(KeptLine& line)
{
#ifdef __WXGTK3__
    for (KeptRun& run : line.runs)
        cairo_scaled_font_destroy(run.font);
#endif
    line.runs.clear();
    line.shaped = -1;
    line.plain = false;
}

void Release(KeptLine& line)
{
    ReleaseRuns(line);
    if (line.layout)
        Release(line.layout);
    line.layout = nullptr;
}

// The texts of one font at one scale of the drawing context.
class KeptFace
{
public:
    KeptFace(const wxFont& font, wxCoord unitX, wxCoord unitY, double content)
        : font(font), unitX(unitX), unitY(unitY), content(content)
    {
    }
    ~KeptFace()
    {
        Clear();
        if (context)
            ReleaseContext(context);
    }
    KeptFace(const KeptFace&) = delete;
    KeptFace& operator=(const KeptFace&) = delete;

    void Clear()
    {
        for (auto& [text, line] : lines)
            Release(line);
        lines.clear();
        layouts = 0;
    }

    // Forgets the half of the texts asked for longest ago: what is on
    // screen now is drawn again at the next paint.
    void ForgetOldest()
    {
        std::vector<unsigned long> stamps;
        stamps.reserve(lines.size());
        for (const auto& [text, line] : lines)
            stamps.push_back(line.used);
        const auto middle = stamps.begin() + static_cast<std::ptrdiff_t>(stamps.size() / 2);
        std::nth_element(stamps.begin(), middle, stamps.end());
        const unsigned long oldest = *middle;
        for (auto it = lines.begin(); it != lines.end();)
            if (it->second.used < oldest)
            {
                if (it->second.layout)
                    --layouts;
                Release(it->second);
                it = lines.erase(it);
            }
            else
                ++it;
    }

    const wxFont font;
    const wxCoord unitX, unitY;
    const double content;
    // Whether the kept layouts measure as the drawing context does: -1 not
    // yet known (the face's first text tells), 0 no, 1 yes.
    int shapes = -1;
    std::unordered_map<wxString, KeptLine> lines;
    size_t layouts = 0;
    unsigned long clock = 0;
    // The face's layouts share one context, told of a change of the cairo
    // context's shaping state only (telling it lays every layout out again,
    // which `shapings` counts).
    KeptContext* context = nullptr;
    long shapings = 0;
#ifdef __WXGTK3__
    CairoState state;
#endif
};

constexpr size_t kFaces = 8;
constexpr size_t kLines = 1024;
constexpr wxCoord kUnit = 1 << 16;

std::vector<std::unique_ptr<KeptFace>>& Faces()
{
    static std::vector<std::unique_ptr<KeptFace>> faces;
    return faces;
}

// Whether two fonts draw alike: the same font, or (on the toolkit that
// describes fonts) equal descriptions with the same underline and
// strike-through. Each grid makes fonts of its own: alike ones share texts.
bool SameFace(const wxFont& kept, const wxFont& font)
{
    if (kept.IsSameAs(font))
        return true;
#ifdef __WXGTK3__
    const wxNativeFontInfo* a = kept.IsOk() ? kept.GetNativeFontInfo() : nullptr;
    const wxNativeFontInfo* b = font.IsOk() ? font.GetNativeFontInfo() : nullptr;
    return a && b && a->description && b->description &&
           pango_font_description_equal(a->description, b->description) &&
           kept.GetUnderlined() == font.GetUnderlined() && kept.GetStrikethrough() == font.GetStrikethrough();
#else
    return false;
#endif
}

// The face of the font at the context's scale, made the most recent.
KeptFace& FaceOf(wxDC& dc, const wxFont& font)
{
    const wxCoord unitX = dc.DeviceToLogicalXRel(kUnit), unitY = dc.DeviceToLogicalYRel(kUnit);
    const double content = dc.GetContentScaleFactor();
    std::vector<std::unique_ptr<KeptFace>>& faces = Faces();
    for (size_t i = 0; i < faces.size(); ++i)
    {
        KeptFace& face = *faces[i];
        if (face.unitX == unitX && face.unitY == unitY && face.content == content && SameFace(face.font, font))
        {
            if (i != 0)
                std::swap(faces[i], faces[0]);
            return *faces[0];
        }
    }
    if (faces.size() >= kFaces)
        faces.pop_back();
    faces.insert(faces.begin(), std::make_unique<KeptFace>(font, unitX, unitY, content));
    return *faces[0];
}

#ifdef __WXGTK3__
// The face's layout context, made for or brought up to the cairo context.
KeptContext* ContextFor(KeptFace& face, cairo_t* cairo)
{
    if (!face.context)
    {
        face.context = pango_cairo_create_context(cairo);
        face.state = StateOf(cairo);
    }
    else if (const CairoState state = StateOf(cairo); !(state == face.state))
    {
        pango_cairo_update_context(cairo, face.context);
        face.state = state;
        ++face.shapings;
    }
    return face.context;
}

// The layout's runs of plain glyphs, placed as the layout's renderer places
// them: the line at its extents' left and baseline, each run after the
// widths and offsets of those before it, each glyph after the widths of
// those before it in its run, by its own offsets. False when the layout
// draws more than plain glyphs of fonts in order (attributes, several
// lines, unknown glyphs, a vertical run): it is then drawn as a layout.
bool TakeRuns(KeptLine& line, const wxFont& font)
{
    if (font.GetUnderlined() || font.GetStrikethrough() || pango_layout_get_line_count(line.layout) != 1)
        return false;
    PangoLayoutIter* iter = pango_layout_get_iter(line.layout);
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(iter, nullptr, &logical);
    const int lineX = logical.x, baseline = pango_layout_iter_get_baseline(iter);
    const PangoLayoutLine* layoutLine = pango_layout_iter_get_line_readonly(iter);
    pango_layout_iter_free(iter);
    if (!layoutLine)
        return false;
    const auto notPlain = [&line] {
        ReleaseRuns(line);
        return false;
    };
    int offset = 0;
    for (GSList* item = layoutLine->runs; item; item = item->next)
    {
        const auto* run = static_cast<const PangoGlyphItem*>(item->data);
        const PangoAnalysis& analysis = run->item->analysis;
        cairo_scaled_font_t* scaled = PANGO_IS_CAIRO_FONT(analysis.font)
                                          ? pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(analysis.font))
                                          : nullptr;
        if (!scaled || cairo_scaled_font_status(scaled) != CAIRO_STATUS_SUCCESS || analysis.extra_attrs ||
            (analysis.flags & PANGO_ANALYSIS_FLAG_CENTERED_BASELINE))
            return notPlain();
        offset += run->start_x_offset;
        const double baseX = static_cast<double>(lineX + offset) / PANGO_SCALE;
        const double baseY = static_cast<double>(baseline - run->y_offset) / PANGO_SCALE;
        KeptRun kept;
        int position = 0;
        for (int i = 0; i < run->glyphs->num_glyphs; ++i)
        {
            const PangoGlyphInfo& glyph = run->glyphs->glyphs[i];
            const int at = position;
            position += glyph.geometry.width;
            if (glyph.glyph == PANGO_GLYPH_EMPTY)
                continue;
            if (glyph.glyph & PANGO_GLYPH_UNKNOWN_FLAG)
                return notPlain();
            const double y = glyph.geometry.y_offset == 0
                                 ? baseY
                                 : baseY + static_cast<double>(glyph.geometry.y_offset) / PANGO_SCALE;
            kept.glyphs.push_back(
                {glyph.glyph, baseX + static_cast<double>(at + glyph.geometry.x_offset) / PANGO_SCALE, y});
        }
        offset += pango_glyph_string_get_width(run->glyphs) + run->end_x_offset;
        kept.font = cairo_scaled_font_reference(scaled);
        line.runs.push_back(std::move(kept));
    }
    return true;
}

// Draws the kept runs with their top left corner at (x, y) on the cairo
// context, in its current source, as the layout's renderer draws them.
void ShowRuns(cairo_t* cairo, const KeptLine& line, int x, int y)
{
    cairo_save(cairo);
    static std::vector<cairo_glyph_t> placed; // paints run on the main thread
    for (const KeptRun& run : line.runs)
    {
        placed.assign(run.glyphs.begin(), run.glyphs.end());
        for (cairo_glyph_t& glyph : placed)
        {
            glyph.x += x;
            glyph.y += y;
        }
        cairo_set_scaled_font(cairo, run.font);
        cairo_show_glyphs(cairo, placed.data(), static_cast<int>(placed.size()));
    }
    cairo_restore(cairo);
}

// A layout of the text in the font, as the graphics context makes one to
// draw it (the font's description and its underline and strike-through).
KeptLayout* MakeLayout(KeptFace& face, cairo_t* cairo, const wxFont& font, const wxString& text)
{
    const wxNativeFontInfo* info = font.IsOk() ? font.GetNativeFontInfo() : nullptr;
    const wxScopedCharBuffer utf8 = text.utf8_str();
    if (!info || !info->description || !utf8)
        return nullptr;
    PangoLayout* layout = pango_layout_new(ContextFor(face, cairo));
    pango_layout_set_font_description(layout, info->description);
    pango_layout_set_text(layout, utf8, static_cast<int>(utf8.length()));
    font.GTKSetPangoAttrs(layout);
    return layout;
}

wxSize PixelSize(KeptLayout* layout)
{
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    return wxSize(width, height);
}
#endif

wxSize Measured(wxDC& dc, const wxFont& font, const wxString& text)
{
    vpeKeptText::UseFont(dc, font);
    wxCoord width = 0, height = 0;
    dc.GetTextExtent(text, &width, &height);
    return wxSize(width, height);
}

KeptLine& LineOf(KeptFace& face, wxDC& dc, const wxFont& font, const wxString& text)
{
    if (const auto found = face.lines.find(text); found != face.lines.end())
    {
        found->second.used = ++face.clock;
        return found->second;
    }
    // Texts vary without end (times, names): a full face keeps the half it
    // was asked for last.
    if (face.lines.size() >= kLines)
        face.ForgetOldest();
    KeptLine line;
    line.used = ++face.clock;
#ifdef __WXGTK3__
    if (cairo_t* cairo = face.shapes != 0 && !text.empty() ? vpeCairo::ContextOf(dc) : nullptr)
        line.layout = MakeLayout(face, cairo, font, text);
    if (line.layout)
    {
        line.extent = PixelSize(line.layout);
        if (face.shapes < 0)
        {
            // The graphics context may draw the font at another size than
            // its description says: its layouts are kept only when they
            // measure as it does.
            const wxSize measured = Measured(dc, font, text);
            face.shapes = measured == line.extent ? 1 : 0;
            if (face.shapes == 0)
            {
                Release(line.layout);
                line.layout = nullptr;
                line.extent = measured;
            }
        }
    }
    else
#endif
        line.extent = Measured(dc, font, text);
    if (line.layout)
        ++face.layouts;
    return face.lines.emplace(text, line).first->second;
}

// Draws the line from its kept layout in the colour, as the graphics
// context draws a text: over what lies below, from the line's top left
// corner, the context's bounding box grown by the line's extent. False
// (nothing drawn) without a layout, on an opaque-text or non-cairo context.
bool DrawKept(wxDC& dc, KeptFace& face, KeptLine& line, const wxColour& colour, int x, int y)
{
#ifdef __WXGTK3__
    cairo_t* cairo = line.layout && dc.GetBackgroundMode() == wxBRUSHSTYLE_TRANSPARENT ? vpeCairo::ContextOf(dc)
                                                                                        : nullptr;
    if (!cairo)
        return false;
    wxGraphicsContext* graphics = dc.GetGraphicsContext();
    const wxCompositionMode mode = graphics->GetCompositionMode();
    graphics->SetCompositionMode(wxCOMPOSITION_OVER);
    vpeCairo::SetSource(cairo, colour);
    ContextFor(face, cairo);
    // The layout's glyphs are drawn as they stand, without the layout's
    // renderer, while no shaping changed them.
    if (line.shaped != face.shapings)
    {
        ReleaseRuns(line);
        line.plain = TakeRuns(line, face.font);
        line.shaped = face.shapings;
    }
    if (line.plain)
        ShowRuns(cairo, line, x, y);
    else
    {
        cairo_move_to(cairo, x, y);
        pango_cairo_show_layout(cairo, line.layout);
    }
    graphics->SetCompositionMode(mode);
    dc.CalcBoundingBox(x, y);
    dc.CalcBoundingBox(x + line.extent.x, y + line.extent.y);
    return true;
#else
    (void)dc, (void)face, (void)line, (void)colour, (void)x, (void)y;
    return false;
#endif
}

// The program's end forgets the kept texts while the toolkit still runs.
class vpeKeptTextModule : public wxModule
{
public:
    bool OnInit() override { return true; }
    void OnExit() override { vpeKeptText::Forget(); }

private:
    wxDECLARE_DYNAMIC_CLASS(vpeKeptTextModule);
};
wxIMPLEMENT_DYNAMIC_CLASS(vpeKeptTextModule, wxModule);
} // namespace

namespace vpeKeptText
{
void UseFont(wxDC& dc, const wxFont& font)
{
    if (font.IsOk() && !dc.GetFont().IsSameAs(font))
        dc.SetFont(font);
}

wxSize Extent(wxDC& dc, const wxString& text)
{
    return Extent(dc, dc.GetFont(), text);
}

wxSize Extent(wxDC& dc, const wxFont& font, const wxString& text)
{
    return LineOf(FaceOf(dc, font), dc, font, text).extent;
}

bool DrawAsMeasured(wxDC& dc, const wxString& text, const wxSize& extent, int x, int y)
{
    if (text.empty() || !vpeCairo::ContextOf(dc))
        return false;
    const wxFont& font = dc.GetFont();
    KeptFace& face = FaceOf(dc, font);
    KeptLine& line = LineOf(face, dc, font, text);
    return line.extent == extent && DrawKept(dc, face, line, dc.GetTextForeground(), x, y);
}

void Draw(wxDC& dc, const wxFont& font, const wxColour& colour, const wxString& text, int x, int y)
{
    if (text.empty())
        return;
    KeptFace& face = FaceOf(dc, font);
    KeptLine& line = LineOf(face, dc, font, text);
    if (DrawKept(dc, face, line, colour.IsOk() ? colour : dc.GetTextForeground(), x, y))
        return;
    UseFont(dc, font);
    if (colour.IsOk() && dc.GetTextForeground() != colour)
        dc.SetTextForeground(colour);
    dc.DrawText(text, x, y);
}

size_t KeptCount()
{
    size_t count = 0;
    for (const auto& face : Faces())
        count += face->lines.size();
    return count;
}

size_t LayoutCount()
{
    size_t count = 0;
    for (const auto& face : Faces())
        count += face->layouts;
    return count;
}

void Forget()
{
    Faces().clear();
}
} // namespace vpeKeptText
