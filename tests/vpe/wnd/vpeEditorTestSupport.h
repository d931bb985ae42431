// The page editor window cases' fixture: a frame of 600 x 400 that records
// the editor's events reaching it (type and id, the last integer), created
// editors at its corner, plain rectangle objects, dispatched mouse events
// and pixel reading.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>

#include "advContext.h"
#include "myLibraries.h"
#include "vpeEditor.h"
#include "windowTestSupport.h"

struct Seen
{
    wxEventType type;
    int id;
    bool operator==(const Seen& other) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Seen& seen)
{
    return out << "{" << seen.type << ", " << seen.id << "}";
}

class VpeEditorTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        myLibraries::Install({"vpe_wnd"});
        frame->SetClientSize(600, 400);
        frame->Show();
        const wxEventType types[] = {OBJECT_LEFT_DOWN,     OBJECT_LEFT_UP,    OBJECT_LEFT_DCLICK, OBJECT_MOUSE_MOVE,
                                     OBJECT_ENTER,         OBJECT_LEAVE,      OBJECT_FOCUS,       OBJECT_CONTEXT_MENU,
                                     EDITOR_MODE,          SELECTION_CHANGED, PAGE_CHANGED,       ZOOM_CHANGED,
                                     VIRTUAL_SIZE_CHANGED, SCROLL_VERTICAL,   SCROLL_HORIZONTAL,  PROGRESS_OPEN};
        for (wxEventType type : types)
            frame->Bind(wxEventTypeTag<wxCommandEvent>(type), [this](wxCommandEvent& event) {
                seen.push_back({event.GetEventType(), event.GetId()});
                lastInt = event.GetInt();
            });
    }

    // A created editor at the frame's top-left corner.
    vpeEditor* MakeEditor(int documentMode, int graphicsMode, const wxSize& size = wxSize(400, 300))
    {
        auto* editor = new vpeEditor(1, 1);
        editor->SetDocumentMode(documentMode);
        editor->SetGraphicsMode(graphicsMode);
        advContext record;
        record.SetParent(frame).SetPosition(wxPoint(0, 0)).SetSize(size);
        EXPECT_TRUE(editor->Create(record));
        seen.clear();
        return editor;
    }

    // A plain rectangle object (the base drawing: black outline, white
    // inside) on the page.
    static vpeObject* AddRect(vpeEditor* editor, const wxRect& rect, int page = 1)
    {
        auto* object = new vpeObject();
        object->SetRect(rect);
        object->SetStyle(0x09);
        editor->GetContainer()->AddObject(object, page);
        return object;
    }

    static void Send(vpeEditor* editor, wxEventType type, const wxPoint& at, bool left = false, bool control = false,
                     int rotation = 0)
    {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.SetLeftDown(left);
        event.SetControlDown(control);
        event.m_wheelRotation = rotation;
        event.m_wheelDelta = 120;
        event.SetEventObject(editor);
        editor->GetEventHandler()->ProcessEvent(event);
    }

    std::vector<Seen> Take()
    {
        std::vector<Seen> taken;
        taken.swap(seen);
        return taken;
    }

    // "#RRGGBB", readable in failures.
    static std::string Pixel(wxDC& dc, int x, int y)
    {
        wxColour colour;
        dc.GetPixel(x, y, &colour);
        return Hex(colour);
    }
    // The outline: black, give or take the toolkit's smoothing.
    static bool Dark(wxDC& dc, int x, int y)
    {
        wxColour colour;
        dc.GetPixel(x, y, &colour);
        return colour.Red() < 64 && colour.Green() < 64 && colour.Blue() < 64;
    }
    static std::string Hex(const wxColour& colour) { return colour.GetAsString(wxC2S_HTML_SYNTAX).ToStdString(); }

    std::vector<Seen> seen;
    int lastInt = 0;
};
