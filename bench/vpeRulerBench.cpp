// The preview frame's horizontal ruler repainted as on a mouse move
// (RulerRepaint: at 60 %, every millimetre ticked and every centimetre
// numbered, over a ruler 976 pixels long), beside a bare buffered loop
// drawing as many lines and numbers on a window of the same size (goal: at
// most 5 ms a repaint). Needs a display (Xvfb).
#include <benchmark/benchmark.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>

#include "advContext.h"
#include "vpeEditor.h"
#include "vpeFrame.h"
#include "vpeFrameParts.h"

namespace
{
vpeFrame* RulerFrame()
{
    static vpeFrame* frame = nullptr;
    if (frame)
        return frame;
    frame = new vpeFrame();
    frame->GetEditor(true)->SetDocumentMode(1);
    advContext record;
    record.SetLabel("ruler").SetSize(wxSize(1000, 760)).SetStyleEx(1 | 2 | 4);
    frame->Create(record);
    frame->Show();
    frame->SetClientSize(1000, 700);
    frame->DoLayout();
    frame->GetEditor(false)->SetZoom(60);
    return frame;
}

void RulerRepaint_ours(benchmark::State& state)
{
    vpeRulerHorz* ruler = RulerFrame()->GetRulerHorizontal();
    const wxSize size = ruler->GetClientSize();
    // What its paint handler does, on a client context as the bare loop.
    for (auto _ : state)
    {
        wxClientDC client(ruler);
        wxBufferedDC dc(&client, size);
        ruler->Render(dc, size);
    }
}

void RulerRepaint_ref(benchmark::State& state)
{
    vpeRulerHorz* ruler = RulerFrame()->GetRulerHorizontal();
    vpeEditor* editor = RulerFrame()->GetEditor(false);
    const wxSize size = ruler->GetClientSize();
    const wxFont font(wxFontInfo(8).FaceName("Arial"));
    for (auto _ : state)
    {
        wxClientDC client(ruler);
        wxBufferedDC dc(&client, size);
        dc.SetBrush(*wxLIGHT_GREY_BRUSH);
        dc.SetPen(*wxBLACK_PEN);
        dc.DrawRectangle(wxRect(size));
        dc.SetFont(font);
        for (int k = 0;; ++k)
        {
            const int g = editor->DocToDevice(10 * k);
            if (g > size.x - 1)
                break;
            if (k % 10 == 0)
                dc.DrawText(wxString::Format("%d", k / 10), g + 4, 2);
            dc.DrawLine(g, size.y - (k % 10 == 0 ? 16 : k % 10 == 5 ? 11 : 6), g, size.y - 1);
        }
    }
}

BENCHMARK(RulerRepaint_ref)->Name("RulerRepaint/ref")->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(RulerRepaint_ours)->Name("RulerRepaint/ours")->Unit(benchmark::kMillisecond)->MinTime(0.5);
} // namespace
