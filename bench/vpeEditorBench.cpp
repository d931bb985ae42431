// The page editor window painting and dragging:
// - EditorPaint600: an A4 page at 120 % holding 600 objects (400 texts, 180
//   bordered frames, 20 pictures) painted by the editor in double-buffered
//   mode onto its window, beside a bare buffered loop on a client context
//   drawing the same rectangles, pictures scaled beforehand and texts in
//   fonts scaled beforehand (goal: at most 1.5x, and at most 50 ms a paint);
// - DragSelection1000: one motion of a drag that moves a selection of 1,000
//   objects and repaints the window at once, beside a bare loop that offsets
//   1,000 rectangles and paints them buffered (goal: at most 16 ms a motion).
// Needs a display (Xvfb); runs in resources/ (the layout font aliases).
#include <cstdio>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>

#include "advContext.h"
#include "benchGui.h"
#include "vpeConvert.h"
#include "vpeEditor.h"
#include "vpeObject.h"

namespace
{
// 600 objects in 20 columns make 30 rows.
constexpr int kObjects = 600, kColumns = 20;

wxString PicturePath()
{
    // The first call writes the picture and later calls return the same path, so the editor's
    // objects, the bare loop and the final removal all mean one file.
    static wxString path;
    if (path.empty())
    {
        path = wxFileName::CreateTempFileName("rt-editor-bench") + ".png";
        wxImage image(64, 64);
        // A colour gradient; 63 * 4 = 252 still fits a byte.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                image.SetRGB(x, y, x * 4, y * 4, 128);
        image.SaveFile(path, wxBITMAP_TYPE_PNG);
    }
    return path;
}

wxFrame* Frame() { return benchGui::Frame(wxSize(1000, 1000), wxPoint(0, 0)); }

// An editor of the frame's client size, the page at 120 %.
vpeEditor* NewEditor(int documentMode)
{
    // Two steps: the constructor, then Create with parent, position and size. Nothing here deletes
    // the editor, since a wxWidgets window is destroyed by its parent.
    auto* editor = new vpeEditor(1, documentMode);
    advContext record;
    record.SetParent(Frame()).SetPosition(wxPoint(0, 0)).SetSize(Frame()->GetClientSize());
    editor->Create(record);
    return editor;
}

vpeEditor* PaintEditor()
{
    // Built once and shared by both paint benchmarks, so they draw the same objects at the same
    // zoom.
    static vpeEditor* editor = nullptr;
    if (editor)
        return editor;
    editor = NewEditor(1);
    editor->SetZoom(120);
    for (int i = 0; i < kObjects; ++i)
    {
        const int column = i % kColumns, row = i / kColumns;
        vpeContext context;
        // Steps of 102 and 95 round boxes of 96 by 90 leave gaps, so no two objects overlap.
        // Object 45 is in column 5, row 2, at 20 + 510 = 530 and 40 + 190 = 230.
        context.SetRect(20 + column * 102, 40 + row * 95, 96, 90);
        // The test for 30 must come before the one for 3, as multiples of 30 pass both: 20
        // pictures, then 200 - 20 = 180 frames, and 400 texts. Object 0 is a picture, and the bare
        // loop relies on that.
        if (i % 30 == 0)
            context.SetImageObject(PicturePath()).SetImageAdjust(3);
        else if (i % 3 == 0)
            context.SetType(vpeOBJECT_FRAME)
                .SetBorder(15)
                .SetPenSize(3)
                .SetBackgroundMode(vpeBACKGROUND_SOLID)
                .SetBackgroundColor(vpeColor(230, 240, 255));
        else
            context.SetTextObject(wxString::Format("%d", 1000 + i)).SetFontName("Arial").SetFontSize(8);
        editor->CreateObject(context);
    }
    // Done here, that work stays out of the timed paints.
    editor->DrawNow(); // the first paint loads and fits
    return editor;
}

void EditorPaint600_ours(benchmark::State& state)
{
    vpeEditor* editor = PaintEditor();
    for (auto _ : state)
        editor->DrawNow();
}

struct BareObject
{
    // What the bare loop needs, worked out beforehand: the object type, the rectangle in device
    // pixels, and for texts alone the string and scaled font.
    int kind;
    wxRect rect;
    wxString text;
    wxFont font;
};

void EditorPaint600_ref(benchmark::State& state)
{
    vpeEditor* editor = PaintEditor();
    vpeEditorEngine* engine = editor->GetEngine();
    std::vector<BareObject> objects;
    for (int id = 0; id < editor->GetCountObjects(); ++id)
    {
        const vpeObject* object = editor->GetObject(id);
        BareObject bare{object->GetType(), engine->DocToDeviceEdges(object->GetRect()), wxString(), wxFont()};
        // The type test is what makes the static_cast below valid.
        if (object->GetType() == vpeOBJECT_TEXT)
        {
            const auto* text = static_cast<const vpeObjectText*>(object);
            bare.text = text->GetText();
            bare.font = engine->ScaleFont(*text->GetFont());
        }
        objects.push_back(bare);
    }
    // Object 0 is a picture. All pictures have the same size in the document, so one bitmap scaled
    // to this rectangle serves for all twenty.
    const wxRect pictureRect = objects[0].rect;
    const wxBitmap picture(wxImage(PicturePath()).Rescale(pictureRect.width, pictureRect.height));
    const wxSize page = editor->GetZoomedTotalSize();
    const wxPen border(*wxBLACK, 2);
    const wxBrush fill(wxColour(230, 240, 255));
    for (auto _ : state)
    {
        // The buffered context copies its bitmap to the client context when it is destroyed.
        // Declared second, it goes first, while the client context still exists, so the copy is
        // part of each timed pass.
        wxClientDC client(editor);
        wxBufferedDC dc(&client, editor->GetClientSize());
        // No pen for the two backgrounds, the grey surround and then the white page over it, so
        // neither gets an outline.
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(*wxGREY_BRUSH);
        dc.DrawRectangle(wxRect(editor->GetClientSize()));
        dc.SetBrush(*wxWHITE_BRUSH);
        dc.DrawRectangle(wxRect(page));
        for (const BareObject& object : objects)
            switch (object.kind)
            {
            case vpeOBJECT_IMAGE: dc.DrawBitmap(picture, object.rect.GetTopLeft()); break;
            case vpeOBJECT_FRAME:
                // Pen and brush are set for each frame, as the first frame still finds those of
                // the page background.
                dc.SetPen(border);
                dc.SetBrush(fill);
                dc.DrawRectangle(object.rect);
                break;
            default: dc.SetFont(object.font); dc.DrawText(object.text, object.rect.GetTopLeft());
            }
    }
}

// A window canvas of 1,000 small frames, all selected, the last focused.
vpeEditor* DragEditor()
{
    static vpeEditor* editor = nullptr;
    if (editor)
        return editor;
    editor = NewEditor(0);
    // The canvas is made as large as the window, so all of it is in view.
    editor->GetEngine()->SetTotalSize(editor->GetClientSize());
    // A grid of 40 by 25. The last frame, i = 999, is in column 39, row 24, at 10 + 936 = 946 and
    // 10 + 864 = 874, and its right and lower edges reach 966 and 904.
    for (int i = 0; i < 1000; ++i)
    {
        vpeContext context;
        context.SetType(vpeOBJECT_FRAME)
            .SetRect(10 + (i % 40) * 24, 10 + (i / 40) * 36, 20, 30)
            .SetBorder(15)
            .SetPenSize(1);
        // The selection grows as the objects are created; DragSelection1000_ours later needs the
        // focused object to exist.
        editor->SelectObject(editor->CreateObject(context), true, true);
    }
    editor->SetMode(vpeMODE_EDIT, false);
    return editor;
}

void Motion(vpeEditor* editor, const wxPoint& at, bool left)
{
    // A hand-made event has no button state unless it is set, and a motion counts as a drag only
    // with the left button down. ProcessEvent runs the handlers before it returns, so the caller
    // times the work itself and not a queue.
    wxMouseEvent event(wxEVT_MOTION);
    event.SetPosition(at);
    event.SetLeftDown(left);
    event.SetEventObject(editor);
    editor->GetEventHandler()->ProcessEvent(event);
}

void DragSelection1000_ours(benchmark::State& state)
{
    vpeEditor* editor = DragEditor();
    // Read on each call, since Google Benchmark may call the function several times while it looks
    // for an iteration count, and an odd number of motions ends one pixel off.
    const wxRect focus = editor->GetObjectFocus()->GetRect();
    // Half of 20 by 30: the middle of the frame, away from its edges.
    wxPoint at = focus.GetTopLeft() + wxPoint(10, 15);
    // The order matters: a motion with the button up, then the press, then motions with it down.
    Motion(editor, at, false); // the body of the focused object
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    press.SetPosition(at);
    press.SetLeftDown(true);
    editor->GetEventHandler()->ProcessEvent(press);
    int step = 1;
    for (auto _ : state)
    {
        at.x += step;
        step = -step; // back and forth: the objects stay in the window
        Motion(editor, at, true);
    }
}

void DragSelection1000_ref(benchmark::State& state)
{
    vpeEditor* editor = DragEditor();
    // Copies of the rectangles, so the editor's own objects stay where they are.
    std::vector<wxRect> rects;
    for (int id = 0; id < editor->GetCountObjects(); ++id)
        rects.push_back(editor->GetObject(id)->GetRect());
    int step = 1;
    for (auto _ : state)
    {
        for (wxRect& rect : rects)
            rect.Offset(step, 0);
        // Turning the sign moves the rectangles one pixel right and then back, like the pointer in
        // the other benchmark.
        step = -step;
        wxClientDC client(editor);
        wxBufferedDC dc(&client, editor->GetClientSize());
        dc.SetBrush(*wxWHITE_BRUSH);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(wxRect(editor->GetClientSize()));
        // The white brush stays selected, so each rectangle is filled as well as outlined.
        dc.SetPen(*wxBLACK_PEN);
        for (const wxRect& rect : rects)
            dc.DrawRectangle(rect);
    }
}

// Benchmarks run in the order of registration. Both paint measures are thus over before
// DragEditor() puts a second editor on the same place of the frame, and the bare drag loop reads
// its rectangles before the real drag moves the objects.
BENCHMARK(EditorPaint600_ref)->Name("EditorPaint600/ref")->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(EditorPaint600_ours)->Name("EditorPaint600/ours")->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(DragSelection1000_ref)->Name("DragSelection1000/ref")->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(DragSelection1000_ours)->Name("DragSelection1000/ours")->Unit(benchmark::kMillisecond)->MinTime(1.0);
} // namespace

int main(int argc, char** argv)
{
    // Comes before the benchmarks, whose editors draw texts; the folder is the current one, so the
    // program must be started in the right place.
    vpeUseLayoutFonts(wxGetCwd());
    using benchGui::Line;
    using benchGui::Ms;
    return benchGui::Main(argc, argv, "Page editor", [] {
        // Ms is looked up by registered name, so a renamed benchmark must be renamed here too.
        Line("EditorPaint600: ours / bare buffered loop", Ms("EditorPaint600/ours"), Ms("EditorPaint600/ref"), 1.5);
        if (Ms("EditorPaint600/ours") > 0)
            std::printf("  %-44s %7.2f ms  (goal <= 50 ms: %s)\n", "EditorPaint600/ours, one paint",
                        Ms("EditorPaint600/ours"), Ms("EditorPaint600/ours") <= 50 ? "met" : "NOT MET");
        // A time of 0 skips the line; here the test also guards the division.
        if (Ms("DragSelection1000/ref") > 0)
            std::printf("  %-44s %7.2fx\n", "DragSelection1000: ours / bare loop",
                        Ms("DragSelection1000/ours") / Ms("DragSelection1000/ref"));
        if (Ms("DragSelection1000/ours") > 0)
            std::printf("  %-44s %7.2f ms  (goal <= 16 ms: %s)\n", "DragSelection1000/ours, one motion",
                        Ms("DragSelection1000/ours"), Ms("DragSelection1000/ours") <= 16 ? "met" : "NOT MET");
        if (Ms("RulerRepaint/ours") > 0)
            std::printf("  %-44s %7.2f ms  (goal <= 5 ms: %s; bare loop %.2f ms)\n", "RulerRepaint/ours, one repaint",
                        Ms("RulerRepaint/ours"), Ms("RulerRepaint/ours") <= 5 ? "met" : "NOT MET",
                        Ms("RulerRepaint/ref"));
        // If no benchmark has asked for the picture, this call first writes it and then removes
        // it.
        wxRemoveFile(PicturePath());
    });
}
