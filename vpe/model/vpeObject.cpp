/*
 * Fills page objects from a context, writes them back to one, copies them, moves them with their
 * descendants and reports their natural sizes. FromContext, Copy, ToContext and MoveToDocument run
 * the parent class's version before a kind handles its own fields. Pens, fonts and pictures are
 * pointers into the caches of the document in m_container, so a setter asks that document for a
 * changed record instead of editing the shared one, and MoveToDocument asks the new document for
 * records of its own. Family links are plain ids: children are searched for among the ids after
 * the parent's, in an order list or a number range.
 */
#include "vpeObject.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include <wx/app.h>
#include <wx/dc.h>
#include <wx/image.h>

#include "advHandleTokens.h"
#include "advTools.h"
#include "vpeContainer.h"
#include "vpeEditorEngine.h"

wxIMPLEMENT_DYNAMIC_CLASS(vpeObject, wxObject);

namespace vpeObjectCopy
{
// A detached object of the kind, copied from the source.
template <class Kind>
vpeObject* CloneAs(const vpeObject& source)
{
    // Made without a document, since Copy takes over the source's. The kind is named by the
    // caller, so a new class needs its own Clone: with an inherited one it would be cloned as its
    // parent class and lose its own fields.
    auto* clone = new Kind(nullptr);
    clone->Copy(source);
    return clone;
}
} // namespace vpeObjectCopy

// ---------------------------------------------------------------- base

vpeObject::~vpeObject()
{
    // Done in the base destructor, so it covers the derived kinds as well.
    advHandleTokens::Retire(this);
}

void vpeObject::FromContext(const vpeContext& context)
{
    // A missing document is reported here, yet the fields below are still taken. The kinds then
    // leave out what they would ask the document for. The object's own id is not touched: a
    // context carries the parent and group ids only.
    advTools::Assert(m_container != nullptr);
    // The context's code is stored as it stands; the derived kinds overwrite it with their own
    // after this call.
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

vpeObject* vpeObject::Clone() const
{
    return vpeObjectCopy::CloneAs<vpeObject>(*this);
}

void vpeObject::Copy(const vpeObject& from)
{
    // The source must be another object, because this clears the fields before they are read.
    // Reset is virtual, so a kind that overrides it also drops its own content here.
    Reset();
    m_container = from.m_container;
    m_parentId = from.m_parentId;
    m_groupId = from.m_groupId;
    m_x = from.m_x;
    m_y = from.m_y;
    m_width = from.m_width;
    m_height = from.m_height;
    SetStyle(from.m_style);
    // Kinds without a type assignment of their own in Copy, such as the frame and the chart, rely
    // on this line for their code.
    m_type = from.m_type;
    m_node = from.m_node;
}

vpeContext& vpeObject::ToContext(vpeContext& context) const
{
    // Whatever the caller's context held is discarded first, so no value of an earlier object can
    // leak into this one's. The object's own id is not written.
    context = vpeContext(1);
    context.SetParentId(m_parentId).SetGroupId(m_groupId).SetRect(m_x, m_y, m_width, m_height);
    context.SetObjStyle(m_style).SetType(m_type).SetNode(m_node);
    return context;
}

void vpeObject::Reset()
{
    m_id = m_parentId = m_groupId = -1;
    m_container = nullptr;
    m_x = m_y = m_width = m_height = 0;
}

void vpeObject::MoveToDocument(vpeContainer* document)
{
    m_container = document;
}

bool vpeObject::SetPage(int page)
{
    return m_container && m_container->MoveObjectToPage(m_id, page);
}

int vpeObject::GetPage() const
{
    return m_container ? m_container->FindPageOfObject(m_id) : -1;
}

// ---------------------------------------------------------------- children

int vpeObject::GetChildren(std::vector<vpeObject*>& list, const std::vector<int>& order) const
{
    // The search starts behind the object's own place in the list. With the order 3, 5, 8, 9 and
    // the object 5, the ids 8 and 9 are looked at; a child standing before its parent is not
    // found. The early return gives the list's present size, which counts entries the caller
    // already had in it.
    const auto self = std::find(order.begin(), order.end(), m_id);
    if (!m_container || !advTools::Assert(self != order.end()))
        return static_cast<int>(list.size());
    // An id may no longer name an object, hence the null test. The test against this keeps out an
    // object that names itself as parent and is listed twice.
    for (auto id = self + 1; id != order.end(); ++id)
        if (vpeObject* child = m_container->GetObject(*id); child && child != this && child->m_parentId == m_id)
            list.push_back(child);
    return static_cast<int>(list.size());
}

int vpeObject::GetChildren(std::vector<vpeObject*>& list, int lastId) const
{
    // A detached object has id -1, which is also what a top-level object stores as its parent id.
    // Without this test the loop would start at 0 and take the document's top-level objects for
    // children.
    if (!m_container || m_id < 0)
        return static_cast<int>(list.size());
    // The limit is cut to the document's last id: for object 4, a lastId of 50 and a last id of 9,
    // the ids 5 to 9 are tried. Gaps in the numbering give null and are skipped.
    const int last = lastId < 0 ? m_container->GetLastObjectId() : std::min(lastId, m_container->GetLastObjectId());
    for (int id = m_id + 1; id <= last; ++id)
        if (vpeObject* child = m_container->GetObject(id); child && child->m_parentId == m_id)
            list.push_back(child);
    return static_cast<int>(list.size());
}

std::vector<vpeObject*> vpeObject::GetDescendants(const std::vector<int>* order, int lastId) const
{
    // Parent ids come from templates and scripts: a loop among them must not
    // make the walk endless, so each object is taken once.
    std::vector<vpeObject*> found;
    // Starting with the object itself in the set keeps it out of the result even when a loop leads
    // back to it. The callers move the object separately and would otherwise shift it twice.
    std::unordered_set<const vpeObject*> seen{this};
    std::vector<const vpeObject*> pending{this};
    while (!pending.empty())
    {
        // The newest entry is taken first, so the result is not sorted by id. If 1 has the
        // children 2 and 3, 2 has 4 and 3 has 5, the result is 2, 3, 5, 4. A parent still comes
        // before its own children.
        const vpeObject* parent = pending.back();
        pending.pop_back();
        std::vector<vpeObject*> children;
        if (order)
            parent->GetChildren(children, *order);
        else
            parent->GetChildren(children, lastId);
        for (vpeObject* child : children)
            if (seen.insert(child).second)
            {
                found.push_back(child);
                pending.push_back(child);
            }
    }
    return found;
}

wxRect vpeObject::BoundsWithChildren(const std::vector<int>* order, int lastId) const
{
    // Right and bottom are the last units covered, hence the -1 here and the +1 at the end. An
    // object at x 10 with width 20 reaches 29; a child at 25 with width 10 reaches 34, and the
    // bounds get the width 34 - 10 + 1 = 25.
    int left = m_x, top = m_y, right = m_x + m_width - 1, bottom = m_y + m_height - 1;
    for (const vpeObject* child : GetDescendants(order, lastId))
    {
        left = std::min(left, child->m_x);
        top = std::min(top, child->m_y);
        right = std::max(right, child->m_x + child->m_width - 1);
        bottom = std::max(bottom, child->m_y + child->m_height - 1);
    }
    return wxRect(left, top, right - left + 1, bottom - top + 1);
}

wxRect vpeObject::GetBoundsWithChildren(const std::vector<int>& order) const
{
    return BoundsWithChildren(&order, -1);
}

wxRect vpeObject::GetBoundsWithChildren(int lastId) const
{
    return BoundsWithChildren(nullptr, lastId);
}

void vpeObject::FitToChildren(const std::vector<int>& order)
{
    advTools::Assert(!order.empty() && order.front() == m_id);
    // Cleared before measuring so that the old size cannot hold the bounds open, which lets the
    // object shrink. The position still counts: an object at x 10 with one child at 30, 10 wide,
    // becomes 30 wide from x 10. Without descendants the size ends as 0 x 0.
    m_width = m_height = 0;
    SetRect(GetBoundsWithChildren(order));
}

void vpeObject::FitToChildren(int lastId)
{
    // Cleared first for the same reason as in the overload with an order list.
    m_width = m_height = 0;
    SetRect(GetBoundsWithChildren(lastId));
}

void vpeObject::OffsetWithChildren(int dx, int dy, const std::vector<int>& order)
{
    Offset(dx, dy);
    // Offsetting changes no parent id, so the family may be gathered after the head has moved.
    for (vpeObject* child : GetDescendants(&order, -1))
        child->Offset(dx, dy);
}

void vpeObject::OffsetWithChildren(int dx, int dy, int lastId)
{
    Offset(dx, dy);
    for (vpeObject* child : GetDescendants(nullptr, lastId))
        child->Offset(dx, dy);
}

namespace
{
// Moves a family gathered beforehand. The caller must pass a finished list, because changing pages
// may alter the very ids the descendants were found by.
bool MoveFamily(vpeContainer* document, vpeObject& head, const std::vector<vpeObject*>& descendants, int page, int dx,
                int dy)
{
    // The head goes first: if the document refuses the page, the function ends before any
    // rectangle or descendant has been changed.
    if (!document || !document->SetPageOfObject(head.GetId(), page))
        return false;
    head.Offset(dx, dy);
    for (vpeObject* child : descendants)
    {
        document->SetPageOfObject(child->GetId(), page);
        child->Offset(dx, dy);
    }
    return true;
}
} // namespace

bool vpeObject::MoveToPageWithChildren(int page, int dx, int dy, const std::vector<int>& order)
{
    // The family is known before anything moves: the order list may be the
    // very page the objects leave.
    return MoveFamily(m_container, *this, GetDescendants(&order, -1), page, dx, dy);
}

bool vpeObject::MoveToPageWithChildren(int page, int dx, int dy, int lastId)
{
    return MoveFamily(m_container, *this, GetDescendants(nullptr, lastId), page, dx, dy);
}

int vpeObject::GetAncestorDistance(int id) const
{
    // Needed because both a detached object's id and a missing parent read -1, and the comparisons
    // below would take them for a match.
    if (id < 0)
        return -1; // no object has that id, whatever "no parent" reads
    // A chain longer than the document holds objects has looped.
    const int most = m_container ? m_container->GetCountObjects() : 1;
    const vpeObject* object = this;
    for (int distance = 0; object && distance <= most; ++distance)
    {
        if (object->m_id == id)
            return distance;
        // The parent is matched by number before it is looked up, so the answer is found even when
        // the document holds no such object. For 7 with parent 4 and grandparent 2, asking for 2
        // fails on the first pass (7, then 4) and matches on the second as the parent of 4, giving
        // 1 + 1 = 2.
        if (object->m_parentId == id)
            return distance + 1;
        object = m_container && object->m_parentId >= 0 ? m_container->GetObject(object->m_parentId) : nullptr;
    }
    return -1;
}

vpeEditorEngine* vpeObject::GetEngine() const
{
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
    // Set after the base call, which has just stored the context's code. Without a document the
    // pen below stays as it was, null for a new frame.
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

vpeObject* vpeObjectFrame::Clone() const
{
    return vpeObjectCopy::CloneAs<vpeObjectFrame>(*this);
}

void vpeObjectFrame::Copy(const vpeObject& from)
{
    vpeObject::Copy(from);
    // A source that is no frame gives only the base fields; the style here keeps its present
    // values.
    const auto* frame = dynamic_cast<const vpeObjectFrame*>(&from);
    if (!frame)
        return;
    m_backgroundMode = frame->m_backgroundMode;
    m_backgroundStart = frame->m_backgroundStart;
    m_backgroundEnd = frame->m_backgroundEnd;
    m_transparent = frame->m_transparent;
    // Sharing the pointer is right because the base copy has also taken over the source's
    // document, which owns the record.
    m_pen = frame->m_pen;
    SetSpacing(frame->m_spacingLeft, frame->m_spacingRight, frame->m_spacingTop, frame->m_spacingBottom);
    m_alignHorz = frame->m_alignHorz;
    m_alignVert = frame->m_alignVert;
}

vpeContext& vpeObjectFrame::ToContext(vpeContext& context) const
{
    vpeObject::ToContext(context);
    context.SetBackgroundMode(m_backgroundMode).SetBackgroundColor(m_backgroundStart);
    context.SetBackgroundColorEnd(m_backgroundEnd).SetTransparentColor(m_transparent);
    // Read through the getters, so a frame without a pen still exports definite values: black,
    // style 100, width 0 and no sides.
    context.SetPenColor(vpeFromColour(GetPenColor())).SetPenStyle(GetPenStyle()).SetPenSize(GetPenSize());
    context.SetBorder(GetPenBorder());
    context.SetSpacingLeft(m_spacingLeft).SetSpacingRight(m_spacingRight);
    context.SetSpacingTop(m_spacingTop).SetSpacingBottom(m_spacingBottom);
    context.SetAlignHorz(m_alignHorz).SetAlignVert(m_alignVert);
    return context;
}

void vpeObjectFrame::MoveToDocument(vpeContainer* document)
{
    vpeObject::MoveToDocument(document);
    // The old record is read to find its equal in the new document, so the old document must still
    // exist during this call. A null document clears the pen, and a frame that had none does not
    // gain one.
    if (m_pen)
        m_pen = document ? document->GetPen(*m_pen) : nullptr;
}

void vpeObjectFrame::SetSpacing(int left, int right, int top, int bottom)
{
    m_spacingLeft = left;
    m_spacingRight = right;
    m_spacingTop = top;
    m_spacingBottom = bottom;
}

template <class Change>
void vpeObjectFrame::ChangePen(Change change)
{
    if (!m_pen || !m_container)
        return;
    // The record is shared through the document's cache, so the change is made on a copy. Changing
    // it in place would alter other frames that hold the same pen.
    vpePen pen = *m_pen;
    change(pen);
    m_pen = m_container->GetPen(pen);
}

void vpeObjectFrame::SetPenBorder(int sides)
{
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
    // Only the four lowest bits name sides; higher bits alone take no room.
    if (!m_pen || width <= 0 || (m_pen->border & 15) == 0)
        return wxSize(0, 0);
    // Four sides are handled apart so that an odd width is not lost to halving: a width of 5 gives
    // 5 x 5, where the sum of halves below would give 4 x 4.
    if ((m_pen->border & 15) == 15)
        return wxSize(width, width);
    const int half = width / 2;
    // Bits 1 and 2 add to the width, bits 4 and 8 to the height, each with the halved width
    // rounded down. With width 5, the sides 1, 2 and 4 give 2 + 2 = 4 by 2.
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
        // An odd pixel width goes up by one, 3 to 4 for instance, so that the halves taken per
        // side add up to the whole width again. Outside document mode 1 the width passes
        // unconverted and unrounded.
        width += width % 2;
    }
    return BorderExtentOf(width);
}

wxSize vpeObjectFrame::GetSpacingExtentDevice() const
{
    // Each spacing is converted by itself and then added, since converting the sums could round to
    // a different pixel count.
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
    // Fractions of a degree are cut off before the font is asked for, so the record, the cached
    // font and the stored angle start from the same whole number.
    m_font.orientation = static_cast<int>(m_font.orientation);
    if (m_container)
        m_fontObject = m_container->GetFont(m_font);
    m_adjust = m_font.adjust;
    m_textColour = vpeToColour(m_font.colour);
    // Goes through the setter, which keeps m_rotated and m_orientation in step.
    SetFontOrientation(m_font.orientation);
    m_text = context.GetText();
}

vpeObject* vpeObjectText::Clone() const
{
    return vpeObjectCopy::CloneAs<vpeObjectText>(*this);
}

void vpeObjectText::Copy(const vpeObject& from)
{
    vpeObjectFrame::Copy(from);
    m_type = vpeOBJECT_TEXT;
    const auto* text = dynamic_cast<const vpeObjectText*>(&from);
    if (!text)
        return;
    m_font = text->m_font;
    // Valid without asking the cache, since the copy now belongs to the same document as the
    // source.
    m_fontObject = text->m_fontObject;
    m_adjust = text->m_adjust;
    SetFontOrientation(text->m_orientation);
    m_textColour = text->m_textColour;
    m_text = text->m_text;
}

vpeContext& vpeObjectText::ToContext(vpeContext& context) const
{
    vpeObjectFrame::ToContext(context);
    if (m_fontObject)
        vpeEditorEngine::FontToContext(*m_fontObject, context);
    // Adjust mode, angle and colour belong to the object, not to the shared font, and are written
    // after the font so that they have the last word. The angle leaves as whole degrees: 12.5 is
    // exported as 12.
    context.SetFontAdjust(m_adjust).SetFontOrientation(static_cast<int>(m_orientation));
    context.SetFontColor(vpeFromColour(m_textColour));
    context.SetTextObject(m_text);
    return context;
}

void vpeObjectText::MoveToDocument(vpeContainer* document)
{
    vpeObjectFrame::MoveToDocument(document);
    // The font is asked for by the object's own record, not by the old font object. This is why
    // the setters below must keep m_font and m_fontObject matching.
    if (m_fontObject)
        m_fontObject = document ? document->GetFont(m_font) : nullptr;
}

void vpeObjectText::SetFontOrientation(double degrees)
{
    // The size of the angle decides, not its sign: -90 is rotated, 0.0005 is stored as 0. Angles
    // are not brought into one turn, so 360 counts as rotated.
    m_rotated = std::fabs(degrees) >= 0.001;
    m_orientation = m_rotated ? degrees : 0.0;
}

void vpeObjectText::SetFont(const wxFont& font)
{
    if (!m_container || !font.IsOk())
        return;
    // The record is updated first, because the cache lookup takes it and a later move to another
    // document uses it again. The text colour and adjust mode in m_textColour and m_adjust are
    // left alone.
    vpeFontFromWx(font, m_font);
    m_fontObject = m_container->GetFont(m_font);
}

void vpeObjectText::SetFontStyle(int style)
{
    if (!m_fontObject || !m_container)
        return;
    // Changes this object's record and then takes the matching font from the cache; the font held
    // before stays as it is for other texts.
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
    // A width of 0 leaves the glyph width to the toolkit, which picks the one that goes with the
    // height.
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
    // Starts with the border and spacing. Without an engine or a font the content adds nothing, so
    // the frame's part is returned alone.
    wxSize size = FrameExtent(flags);
    const vpeEditorEngine* engine = GetEngine();
    if ((flags & vpeSIZE_CONTENT) && engine && m_fontObject)
        size += engine->MeasureString(m_text, *m_fontObject);
    return size;
}

int vpeObjectText::GetNaturalHeight(int flags) const
{
    const vpeEditorEngine* engine = GetEngine();
    // The short way below knows the height of one line only, so a text with line feeds is measured
    // in full.
    if (m_text.Contains("\n") || !m_fontObject || !m_fontObject->IsOk())
        return GetNaturalSize(flags).GetHeight();
    // One line's height comes from the font without measuring the text. In a paged document a 12
    // point font gives 12 * 254 / 72 = 42 tenths of a millimetre; multiplying first matters, as
    // 254 / 72 alone would be cut to 3. Without a paged document or a GUI it stays 0.
    int height = 0;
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
    // Loaded with the any-type flag whatever m_imageType says. The stored type is kept for
    // SetImageName, MoveToDocument and the export.
    m_image = m_container ? m_container->GetImage(m_imageName, wxBITMAP_TYPE_ANY) : nullptr;
}

vpeObject* vpeObjectImage::Clone() const
{
    return vpeObjectCopy::CloneAs<vpeObjectImage>(*this);
}

void vpeObjectImage::Copy(const vpeObject& from)
{
    vpeObjectFrame::Copy(from);
    m_type = vpeOBJECT_IMAGE;
    const auto* image = dynamic_cast<const vpeObjectImage*>(&from);
    if (!image)
        return;
    m_imageName = image->m_imageName;
    // The picture is shared with the source, not duplicated; the document both refer to keeps it.
    m_image = image->m_image;
    m_adjust = image->m_adjust;
    m_imageType = image->m_imageType;
}

vpeContext& vpeObjectImage::ToContext(vpeContext& context) const
{
    vpeObjectFrame::ToContext(context);
    context.SetImageObject(m_imageName).SetImageAdjust(m_adjust).SetImageType(m_imageType);
    return context;
}

void vpeObjectImage::MoveToDocument(vpeContainer* document)
{
    vpeObjectFrame::MoveToDocument(document);
    // The new document gets the name together with the picture already held. An image whose
    // picture could not be loaded stays empty: the move does not try the file again.
    if (m_image)
        m_image = document ? document->ShareImage(m_imageName, m_image, m_imageType) : nullptr;
}

void vpeObjectImage::SetImageName(const wxString& name)
{
    m_imageName = name;
    // Uses the stored image type, so what FromContext or Copy left in m_imageType decides how the
    // file is read.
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
        // Unlike a text, an image without a picture answers 0 x 0 for the whole request, border
        // and spacing included, once the content is asked for.
        if (!advTools::Assert(m_container && m_image))
            return wxSize(0, 0);
        size = GetImageSize();
        // A paged document measures the picture's pixels in its own units.
        if (const vpeEditorEngine* engine = GetEngine())
            size = wxSize(engine->DeviceToDocUnzoomed(size.GetWidth()), engine->DeviceToDocUnzoomed(size.GetHeight()));
    }
    return size + FrameExtent(flags);
}

// ---------------------------------------------------------------- line

void vpeObjectLine::FromContext(const vpeContext& context)
{
    vpeObject::FromContext(context);
    m_type = vpeOBJECT_LINE;
    // The pen's fields are copied by value. A line therefore holds nothing from the document's
    // cache and needs no MoveToDocument of its own.
    const vpePen& pen = context.GetPen();
    m_colour = pen.colour;
    m_penStyle = pen.style;
    m_lineWidth = pen.width;
    m_lines = pen.border;
}

vpeObject* vpeObjectLine::Clone() const
{
    return vpeObjectCopy::CloneAs<vpeObjectLine>(*this);
}

void vpeObjectLine::Copy(const vpeObject& from)
{
    vpeObject::Copy(from);
    m_type = vpeOBJECT_LINE;
    const auto* line = dynamic_cast<const vpeObjectLine*>(&from);
    if (!line)
        return;
    m_colour = line->m_colour;
    m_lineWidth = line->m_lineWidth;
    m_penStyle = line->m_penStyle;
    m_lines = line->m_lines;
}

// The line's own colour, width, style and flags are not exported.
vpeContext& vpeObjectLine::ToContext(vpeContext& context) const
{
    return vpeObject::ToContext(context);
}

wxSize vpeObjectLine::GetNaturalSize(int flags) const
{
    if (!advTools::Assert(GetEngine() != nullptr))
        return wxSize(0, 0);
    // Content and spacing flags add nothing for a line. The width is returned as stored, so the
    // default of 4 gives 4 x 4.
    return (flags & vpeSIZE_BORDER) ? wxSize(m_lineWidth, m_lineWidth) : wxSize(0, 0);
}

// ---------------------------------------------------------------- QR code, chart

void vpeObjectQRCode::FromContext(const vpeContext& context)
{
    vpeObjectFrame::FromContext(context);
    m_type = vpeOBJECT_QRCODE;
    // Set through SetText rather than directly, so a symbol made for an earlier text is dropped
    // with it.
    SetText(context.GetText());
}

vpeObject* vpeObjectQRCode::Clone() const
{
    return vpeObjectCopy::CloneAs<vpeObjectQRCode>(*this);
}

void vpeObjectQRCode::Copy(const vpeObject& from)
{
    // The base copy calls the virtual Reset, which for this kind drops the symbol and empties the
    // text. That is why the text can be assigned directly below without leaving an old symbol
    // behind.
    vpeObjectFrame::Copy(from);
    m_type = vpeOBJECT_QRCODE;
    if (const auto* code = dynamic_cast<const vpeObjectQRCode*>(&from))
        m_text = code->m_text;
}

vpeContext& vpeObjectQRCode::ToContext(vpeContext& context) const
{
    vpeObjectFrame::ToContext(context);
    return context.SetText(m_text);
}

vpeObject* vpeObjectChart::Clone() const
{
    // The chart has no Copy of its own: the frame's runs, and the type code comes over with the
    // base fields. The span, range and base of the scale are not copied and start at 0 in the
    // clone.
    return vpeObjectCopy::CloneAs<vpeObjectChart>(*this);
}

void vpeObjectChart::FromContext(const vpeContext& context)
{
    vpeObjectFrame::FromContext(context);
    m_type = vpeOBJECT_CHART;
}
