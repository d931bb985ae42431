/*
 * Fills page objects from a vpeContext record and works out how much room they need. Each
 * FromContext runs its base class's version first, then sets its own type code and fields, so data
 * flows from the base to the most derived kind. Pens, fonts and images come from the container,
 * and an object keeps only a pointer to what it was given; the pen and font setters edit a copy
 * and fetch a matching record instead of writing through that pointer. Natural sizes add the parts
 * chosen by the vpeSIZE_* flags, with FrameExtent supplying border and spacing.
 */
#include "vpeObject.h"

#include <cmath>

#include <wx/app.h>
#include <wx/dc.h>
#include <wx/image.h>

#include "advTools.h"
#include "vpeContainer.h"
#include "vpeEditorEngine.h"

wxIMPLEMENT_DYNAMIC_CLASS(vpeObject, wxObject);

// ---------------------------------------------------------------- base

void vpeObject::FromContext(const vpeContext& context)
{
    // The result is not used here: the fields below need no document. The derived kinds test
    // m_container again before asking it for a pen, font or image.
    advTools::Assert(m_container != nullptr);
    m_type = context.GetType();
    m_parentId = context.GetParentId();
    m_groupId = context.GetGroupId();
    m_x = context.GetX();
    m_y = context.GetY();
    m_width = context.GetWidth();
    m_height = context.GetHeight();
    m_style = context.GetObjStyle();
    m_node = context.GetNode();
}

void vpeObject::Reset()
{
    m_id = m_parentId = m_groupId = -1;
    m_container = nullptr;
    m_x = m_y = m_width = m_height = 0;
}

vpeEditorEngine* vpeObject::GetEngine() const
{
    // Null for an object after Reset or one built without a container, so callers test the result
    // before measuring or converting.
    return m_container ? m_container->GetEngine() : nullptr;
}

void vpeObject::SetRect(const wxRect& rect)
{
    m_x = rect.x;
    m_y = rect.y;
    m_width = rect.width;
    m_height = rect.height;
}

void vpeObject::Offset(int dx, int dy)
{
    m_x += dx;
    m_y += dy;
}

// ---------------------------------------------------------------- frame

vpeObjectFrame::vpeObjectFrame(vpeContainer* container) : vpeObject(container)
{
    m_type = vpeOBJECT_FRAME;
}

void vpeObjectFrame::FromContext(const vpeContext& context)
{
    vpeObject::FromContext(context);
    // The base copied the type named by the context; it is overwritten so that the type code
    // agrees with the C++ class whatever the context says. Derived kinds overwrite it once more
    // after this call.
    m_type = vpeOBJECT_FRAME;
    m_backgroundMode = context.GetBackgroundMode();
    m_backgroundStart = context.GetBackgroundColorStart();
    m_backgroundEnd = context.GetBackgroundColorEnd();
    m_transparent = context.GetTransparentColor();
    if (m_container)
        m_pen = m_container->GetPen(context.GetPen());
    m_spacingLeft = context.GetSpacingLeft();
    m_spacingRight = context.GetSpacingRight();
    m_spacingTop = context.GetSpacingTop();
    m_spacingBottom = context.GetSpacingBottom();
    m_alignHorz = context.GetAlignHorz();
    m_alignVert = context.GetAlignVert();
}

void vpeObjectFrame::SetSpacing(int left, int right, int top, int bottom)
{
    m_spacingLeft = left;
    m_spacingRight = right;
    m_spacingTop = top;
    m_spacingBottom = bottom;
}

// Changes one pen property for this frame alone. The record behind m_pen is const and may serve
// other frames, so a copy is edited and the container is asked for the record that matches it. If
// two frames share a pen of width 3, SetPenSize(5) on one leaves the other at 3. Without a pen or
// a document nothing happens.
template <class Change>
void vpeObjectFrame::ChangePen(Change change)
{
    if (!m_pen || !m_container)
        return;
    vpePen pen = *m_pen;
    change(pen);
    m_pen = m_container->GetPen(pen);
}

void vpeObjectFrame::SetPenBorder(int sides)
{
    // Replaces the whole set of sides. BorderExtentOf reads bits 1 and 2 as the sides that add
    // width, 4 and 8 as those that add height.
    ChangePen([&](vpePen& pen) { pen.border = sides; });
}

void vpeObjectFrame::SetPenColor(const wxColour& colour)
{
    ChangePen([&](vpePen& pen) { pen.colour = vpeFromColour(colour); });
}

void vpeObjectFrame::SetPenSize(int width)
{
    ChangePen([&](vpePen& pen) { pen.width = width; });
}

void vpeObjectFrame::SetPenStyle(int style)
{
    ChangePen([&](vpePen& pen) { pen.style = style; });
}

wxSize vpeObjectFrame::BorderExtentOf(int width) const
{
    // Only the low four bits of border select sides; higher bits are masked out.
    if (!m_pen || width <= 0 || (m_pen->border & 15) == 0)
        return wxSize(0, 0);
    if ((m_pen->border & 15) == 15)
        return wxSize(width, width);
    // Integer division drops the odd unit. With width 5, half is 2: sides 1 and 2 give 4 x 0,
    // sides 1 and 4 give 2 x 2, while all four sides took the branch above and gave 5 x 5.
    const int half = width / 2;
    const auto side = [&](int bit) { return (m_pen->border & bit) ? half : 0; };
    return wxSize(side(1) + side(2), side(4) + side(8));
}

wxSize vpeObjectFrame::GetBorderExtent() const
{
    return BorderExtentOf(m_pen ? m_pen->width : 0);
}

wxSize vpeObjectFrame::GetBorderExtentDevice() const
{
    const vpeEditorEngine* engine = GetEngine();
    int width = m_pen ? m_pen->width : 0;
    if (engine && engine->GetDocumentMode() == 1 && width > 0)
    {
        width = engine->DocToDevice(width);
        // Rounds an odd device width up, so that halving it per side loses nothing: 3 becomes 4,
        // which is 2 for each side. In other document modes the pen width is used unconverted and
        // unrounded.
        width += width % 2;
    }
    return BorderExtentOf(width);
}

wxSize vpeObjectFrame::GetSpacingExtentDevice() const
{
    // Each side is converted on its own before adding, so any rounding happens per side and not on
    // the sum.
    return wxSize(ToDevice(m_spacingLeft) + ToDevice(m_spacingRight), ToDevice(m_spacingTop) + ToDevice(m_spacingBottom));
}

wxSize vpeObjectFrame::GetSpacingExtent() const
{
    return wxSize(m_spacingLeft + m_spacingRight, m_spacingTop + m_spacingBottom);
}

wxSize vpeObjectFrame::FrameExtent(int flags) const
{
    wxSize extent(0, 0);
    if (flags & vpeSIZE_BORDER)
        extent += GetBorderExtent();
    if (flags & vpeSIZE_SPACING)
        extent += GetSpacingExtent();
    return extent;
}

// ---------------------------------------------------------------- text

void vpeObjectText::FromContext(const vpeContext& context)
{
    vpeObjectFrame::FromContext(context);
    m_type = vpeOBJECT_TEXT;
    m_font = context.GetFont();
    // Cuts the angle to whole degrees, 12.7 to 12. This has to come before GetFont, so that the
    // font is requested with the same angle that SetFontOrientation receives below.
    m_font.orientation = static_cast<int>(m_font.orientation);
    if (m_container)
        m_fontObject = m_container->GetFont(m_font);
    m_adjust = m_font.adjust;
    m_textColour = vpeToColour(m_font.colour);
    SetFontOrientation(m_font.orientation);
    m_text = context.GetText();
}

void vpeObjectText::SetFontOrientation(double degrees)
{
    // Angles within 0.001 of zero, on either side, count as unrotated and are stored as exactly
    // 0.0, so the flag and the angle cannot disagree: 0.0005 gives false and 0.0, -90 gives true
    // and -90.
    m_rotated = std::fabs(degrees) >= 0.001;
    m_orientation = m_rotated ? degrees : 0.0;
}

void vpeObjectText::SetFont(const wxFont& font)
{
    if (!m_container || !font.IsOk())
        return;
    // m_font is updated first because it is the key for the lookup; an invalid font or a missing
    // document leaves both record and font object as they were.
    vpeFontFromWx(font, m_font);
    m_fontObject = m_container->GetFont(m_font);
}

void vpeObjectText::SetFontStyle(int style)
{
    if (!m_fontObject || !m_container)
        return;
    m_font.style = style;
    m_fontObject = m_container->GetFont(m_font);
}

void vpeObjectText::SetFontWeight(int weight)
{
    if (!m_fontObject || !m_container)
        return;
    m_font.weight = weight;
    m_fontObject = m_container->GetFont(m_font);
}

void vpeObjectText::SetFontPixelSize(int height)
{
    if (!m_fontObject || !m_container || height <= 0)
        return;
    // The font is shared by every text of the same style: the object takes
    // the cached font of the new size instead of changing the shared one.
    wxFont sized(*m_fontObject);
    // A width of 0 lets the toolkit choose the character width that suits the height.
    sized.SetPixelSize(wxSize(0, height));
    SetFont(sized);
}

void vpeObjectText::SetLabel(const wxString& text)
{
    m_text = text;
    Refresh(true);
}

wxSize vpeObjectText::GetNaturalSize(int flags) const
{
    // Starts from the frame parts, so without an engine or a font the result is still the border
    // and spacing asked for.
    wxSize size = FrameExtent(flags);
    const vpeEditorEngine* engine = GetEngine();
    if ((flags & vpeSIZE_CONTENT) && engine && m_fontObject)
        size += engine->MeasureString(m_text, *m_fontObject);
    return size;
}

int vpeObjectText::GetNaturalHeight(int flags) const
{
    const vpeEditorEngine* engine = GetEngine();
    // Text with a line break, or without a usable font, goes through the full measurement. A
    // single line takes its height from the font alone and is not measured.
    if (m_text.Contains("\n") || !m_fontObject || !m_fontObject->IsOk())
        return GetNaturalSize(flags).GetHeight();
    int height = 0;
    // On a paged document points become tenths of a millimetre, at 254 per inch and 72 points per
    // inch: 10 pt gives 2540 / 72 = 35. Multiplying first matters, since 254 / 72 alone would
    // truncate to 3. If neither branch applies, the content height stays 0.
    if (flags & vpeSIZE_CONTENT)
    {
        // A paged document counts the point size; a window canvas the
        // font's pixel height, which only a display can tell.
        if (engine && engine->GetDocumentMode() == 1)
            height = m_fontObject->GetPointSize() * 254 / 72;
        else if (wxTheApp && wxTheApp->IsGUI())
            height = m_fontObject->GetPixelSize().GetHeight();
    }
    return height + FrameExtent(flags).GetHeight();
}

// ---------------------------------------------------------------- image

void vpeObjectImage::FromContext(const vpeContext& context)
{
    vpeObjectFrame::FromContext(context);
    m_type = vpeOBJECT_IMAGE;
    m_adjust = context.GetImageAdjust();
    m_imageType = context.GetImageType();
    // Contexts name the file; the type they carry is for explicit loads.
    m_imageName = context.GetText();
    m_image = m_container ? m_container->GetImage(m_imageName, wxBITMAP_TYPE_ANY) : nullptr;
}

void vpeObjectImage::SetImageName(const wxString& name)
{
    m_imageName = name;
    m_image = m_container ? m_container->GetImage(name, m_imageType) : nullptr;
}

wxSize vpeObjectImage::GetImageSize() const
{
    return m_image ? m_image->GetSize() : wxSize(0, 0);
}

wxSize vpeObjectImage::GetNaturalSize(int flags) const
{
    wxSize size(0, 0);
    if (flags & vpeSIZE_CONTENT)
    {
        // Asking for content without a picture returns 0 x 0 outright, border and spacing
        // included. Without vpeSIZE_CONTENT this test is skipped and the frame parts are returned.
        if (!advTools::Assert(m_container && m_image))
            return wxSize(0, 0);
        size = GetImageSize();
    }
    return size + FrameExtent(flags);
}

// ---------------------------------------------------------------- line

void vpeObjectLine::FromContext(const vpeContext& context)
{
    vpeObject::FromContext(context);
    m_type = vpeOBJECT_LINE;
    // A line copies the pen's values instead of keeping a shared record, so it needs no container
    // for them. The pen's border bits are stored as m_lines.
    const vpePen& pen = context.GetPen();
    m_colour = pen.colour;
    m_penStyle = pen.style;
    m_lineWidth = pen.width;
    m_lines = pen.border;
}

wxSize vpeObjectLine::GetNaturalSize(int flags) const
{
    if (!advTools::Assert(GetEngine() != nullptr))
        return wxSize(0, 0);
    // The engine only has to exist; the width is returned as stored, without conversion.
    return (flags & vpeSIZE_BORDER) ? wxSize(m_lineWidth, m_lineWidth) : wxSize(0, 0);
}

// ---------------------------------------------------------------- QR code, chart

void vpeObjectQRCode::FromContext(const vpeContext& context)
{
    vpeObjectFrame::FromContext(context);
    m_type = vpeOBJECT_QRCODE;
    m_text = context.GetText();
}

void vpeObjectChart::FromContext(const vpeContext& context)
{
    vpeObjectFrame::FromContext(context);
    m_type = vpeOBJECT_CHART;
}
