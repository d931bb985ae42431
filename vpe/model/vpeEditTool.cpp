/*
 * Finds, selects, moves, resizes and aligns page objects on top of the engine and its document.
 * The lookups scan the previewed page by object id. For a press, PressOn only decides and Select
 * carries the decision out. Hover picks the active handle and Drag acts on it, measuring body
 * moves from the anchor, so the anchor has to be set before a move starts. The focus is the
 * engine's current object and is tracked apart from the document's selection.
 */
#include "vpeEditTool.h"

#include <algorithm>
#include <cstdlib>

#include "vpeContainer.h"
#include "vpeEditorEngine.h"
#include "vpeObject.h"

namespace vpeEditToolDetail
{
// Whether the document point falls on the object (visible, inside).
bool HitsObject(const vpeObject* object, const wxPoint& point)
{
    return object->HitTest(point) != vpeHANDLE_OUTSIDE;
}
} // namespace vpeEditToolDetail

using vpeEditToolDetail::HitsObject;

// ---------------------------------------------------------------- objects of the previewed page

vpeObject* vpeEditTool::FirstObject(const std::function<bool(const vpeObject*)>& accept) const
{
    vpeContainer* document = m_engine.GetContainer();
    vpePage* page = document->GetPage(document->GetPagePreview());
    // A null page ends the loop before its first step, and an id that no longer gives an object is
    // skipped, so the test never receives null.
    for (size_t i = 0; page && i < page->GetIdCount(); ++i)
        if (vpeObject* object = m_engine.GetObject(page->GetIdAt(i)); object && accept(object))
            return object;
    return nullptr;
}

int vpeEditTool::CollectObjects(std::vector<vpeObject*>& found,
                                const std::function<bool(const vpeObject*)>& accept) const
{
    vpeContainer* document = m_engine.GetContainer();
    vpePage* page = document->GetPage(document->GetPagePreview());
    for (size_t i = 0; page && i < page->GetIdCount(); ++i)
        if (vpeObject* object = m_engine.GetObject(page->GetIdAt(i)); object && accept(object))
            found.push_back(object);
    // Counts the whole array, including entries the caller had in it before the call.
    return static_cast<int>(found.size());
}

vpeObject* vpeEditTool::FindObjectAt(const wxPoint& point, int type, int styleMask, const vpeObject* excluded) const
{
    // The cheap comparisons come first, so the hit test runs only for objects that pass the type
    // and style filters.
    return FirstObject([&](const vpeObject* object) {
        return object != excluded && (type == 0 || object->GetType() == type) &&
               (styleMask == 0 || (object->GetStyle() & styleMask) != 0) && HitsObject(object, point);
    });
}

vpeObject* vpeEditTool::FindGroupObjectAt(const wxPoint& point, int groupId) const
{
    return FirstObject(
        [&](const vpeObject* object) { return object->GetGroupId() == groupId && HitsObject(object, point); });
}

// ---------------------------------------------------------------- selection

bool vpeEditTool::Select(vpeObject* object, bool select, bool keepOthers)
{
    if (!object)
        return false;
    // The selection changes before the focus is decided, so it is updated even when this method
    // returns false.
    m_engine.SelectObject(object, select, keepOthers);
    if (!select)
    {
        // Unselecting B while A has the focus and the others stay must not take the focus from A.
        // In the other unselect cases the focus is cleared through the null object.
        if (object != m_engine.GetCurrentObject() && keepOthers)
            return false;
        object = nullptr;
    }
    m_engine.SetCurrentObject(object);
    return true;
}

vpeEditTool::Press vpeEditTool::PressOn(vpeObject* candidate, bool control) const
{
    Press press;
    if (!candidate)
    {
        if (!control)
            press.kind = Press::kUnselectAll;
        return press;
    }
    const bool wasSelected = m_engine.GetContainer()->IsSelected(candidate);
    press.kind = Press::kSelect;
    press.object = candidate;
    press.select = control ? !wasSelected : true;
    // A plain press on an already selected object keeps the others, so that a drag starting there
    // moves the whole selection.
    press.keepOthers = control ? true : wasSelected;
    return press;
}

// ---------------------------------------------------------------- moving and resizing

bool vpeEditTool::Hover(const wxPoint& point, const wxPoint& device)
{
    if (vpeObject* focus = m_engine.GetCurrentObject())
    {
        // Handles are hit in device pixels, on the object's device rectangle.
        m_activeHandle = focus->HitTestHandle(device, m_engine.DocToDeviceEdges(focus->GetRect()));
        return true;
    }
    vpeObject* object = FindObjectAt(point, 0, 0x01, nullptr);
    m_engine.SetHoveredObject(object ? object->GetId() : -1);
    return false;
}

bool vpeEditTool::ResizeAxis(int& start, int& length, int point, bool nearSide)
{
    // The side that stays is worked out before start is overwritten. Both ends count as inside:
    // start 10 and length 5 cover 10 to 14. Dragging the near side to 20 keeps 14, giving start
    // 14, length 7 and true. Dragging it exactly onto 14 gives length 1 and false.
    const int fixed = nearSide ? start + length - 1 : start;
    start = std::min(point, fixed);
    length = std::abs(point - fixed) + 1;
    return nearSide ? point > fixed : point < fixed;
}

bool vpeEditTool::Drag(const wxPoint& point)
{
    vpeObject* focus = m_engine.GetCurrentObject();
    if (!focus)
        return false;
    wxRect r = focus->GetRect();
    // Each axis is handled on its own, so a corner resizes both. The exclusive or flips only the
    // crossed axis: top-left 9 dragged below the bottom becomes 12, bottom-left. With handle -1
    // neither branch applies and the rectangle stays as it was.
    if (m_activeHandle > 0)
    {
        // A crossed side hands its handle to the opposite one.
        if ((m_activeHandle & (1 | 4)) && ResizeAxis(r.y, r.height, point.y, (m_activeHandle & 1) != 0))
            m_activeHandle ^= 1 | 4;
        if ((m_activeHandle & (8 | 2)) && ResizeAxis(r.x, r.width, point.x, (m_activeHandle & 8) != 0))
            m_activeHandle ^= 8 | 2;
    }
    else if (m_activeHandle == 0)
    {
        const int dx = point.x - m_anchor.x;
        const int dy = point.y - m_anchor.y;
        r.Offset(dx, dy);
        vpeContainer* document = m_engine.GetContainer();
        // The focus is left out here because its own rectangle, already offset in r, is stored at
        // the end; otherwise it would move twice.
        for (int i = 0; i < document->GetSelectedCount(); ++i)
            if (vpeObject* other = document->GetSelectedObject(i); other != focus)
                other->Offset(dx, dy);
        // The anchor follows the pointer, so the next call moves by the new step only and not by
        // the whole distance again.
        m_anchor = point;
    }
    focus->SetRect(r);
    return true;
}

bool vpeEditTool::Align(int side)
{
    vpeObject* focus = m_engine.GetCurrentObject();
    vpeContainer* document = m_engine.GetContainer();
    if (document->GetSelectedCount() < 2 || !focus)
        return false;
    const wxRect anchor = focus->GetRect();
    for (int i = 0; i < document->GetSelectedCount(); ++i)
    {
        vpeObject* object = document->GetSelectedObject(i);
        if (object == focus)
            continue;
        wxRect r = object->GetRect();
        switch (side)
        {
        case 8:
            r.x = anchor.x;
            break;
        case 2:
            // Right sides meet and the width stays: an anchor at 100 of width 50 puts an object of
            // width 20 at 130.
            r.x = anchor.x + anchor.width - r.width;
            break;
        case 1:
            r.y = anchor.y;
            break;
        // Bottom is 4, but any side other than 8, 2 and 1 ends here too.
        default:
            r.y = anchor.y + anchor.height - r.height;
            break;
        }
        object->SetRect(r);
    }
    return true;
}
