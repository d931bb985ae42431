// The page editor's rules without a window: the objects of the previewed
// page at a point or of a group, which objects a press selects and which
// one gets the focus, the focused object's handle under the pointer, moving
// the selection by the focus's body and resizing the focus by a handle, and
// aligning the selection on the focus. vpeEditor binds the mouse, sends its
// events and draws; these rules change only the document and the engine.
//
// Handles are vpeObject's: -1 outside, 0 the body, bits 1 top, 2 right, 4
// bottom and 8 left (corners combine two). Points are document units unless
// named device points (scrolled device pixels). Main thread only.
#pragma once

#include <functional>
#include <vector>

#include <wx/gdicmn.h>

class vpeEditorEngine;
class vpeObject;

class vpeEditTool
{
public:
    explicit vpeEditTool(vpeEditorEngine& engine) : m_engine(engine) {}

    // ---------------------------------------------------------------- objects of the previewed page
    // The first object of the previewed page, in page order, the test
    // accepts; null when none.
    vpeObject* FirstObject(const std::function<bool(const vpeObject*)>& accept) const;
    // Appends every object of the previewed page the test accepts, in page
    // order; the array's count.
    int CollectObjects(std::vector<vpeObject*>& found, const std::function<bool(const vpeObject*)>& accept) const;
    // The first object other than `excluded` under the point, of the type
    // (0 any), with one of the style bits (0 no test).
    vpeObject* FindObjectAt(const wxPoint& point, int type, int styleMask, const vpeObject* excluded) const;
    // The first object of the group (by id) under the point.
    vpeObject* FindGroupObjectAt(const wxPoint& point, int groupId) const;

    // ---------------------------------------------------------------- selection
    // Selects (or unselects) the object, keeping the others or not; the
    // focus goes to a selected object and leaves with an unselected one,
    // except that unselecting another object while keeping the others
    // leaves the focus where it is. True when the focus was set (whether or
    // not it changed), which the editor announces.
    bool Select(vpeObject* object, bool select, bool keepOthers);
    // What a press in edit mode does with the object under it (null: none).
    struct Press
    {
        enum Kind
        {
            kNothing,     // control + press on nothing
            kSelect,      // Select(object, select, keepOthers)
            kUnselectAll, // a press on nothing
        };
        Kind kind = kNothing;
        vpeObject* object = nullptr;
        bool select = false;
        bool keepOthers = false;
    };
    // Without control: an unselected object becomes the only one selected,
    // a selected one keeps the others; with control the object's state
    // toggles and the others stay.
    Press PressOn(vpeObject* candidate, bool control) const;

    // ---------------------------------------------------------------- moving and resizing
    // Where the button went down (or the last point a move reached).
    void SetAnchor(const wxPoint& point) { m_anchor = point; }
    const wxPoint& GetAnchor() const { return m_anchor; }
    // The pointer moved without the button: the focus's handle under the
    // device point becomes the active one. False without a focus: the
    // hovered object is then the first outlined one under the point.
    bool Hover(const wxPoint& point, const wxPoint& device);
    int GetActiveHandle() const { return m_activeHandle; }
    // The pointer moved with the button to the point: the active handle's
    // sides of the focus go to it (a side dragged past the other swaps with
    // it and the drag goes on with the other handle), or the body moves the
    // whole selection by the move since the anchor. False without a focus.
    bool Drag(const wxPoint& point);
    // One axis of a resize: the dragged side (near: top or left, else
    // bottom or right) goes to the point and the other stays. A side
    // dragged past the other swaps with it, so the rectangle never gets an
    // empty or negative size (which drawing, hit tests and image fitting
    // cannot take); true then.
    static bool ResizeAxis(int& start, int& length, int point, bool nearSide);

    // The selected objects other than the focus take the focus's side (8
    // left, 2 right, 1 top, 4 bottom). False, nothing done, with fewer than
    // two selected or no focus.
    bool Align(int side);

private:
    vpeEditorEngine& m_engine;
    wxPoint m_anchor{0, 0};
    int m_activeHandle = -1;
};
