// A shaped frame's drawing pass shown at the frame's size:
// - ShapedCanvas: ShowMemoryDC of a 1920 x 1080 pass on a 960 x 540 frame
//   (the canvas rescaled with high quality and drawn on the window), beside
//   the bare rescale of the same bitmap drawn on a client context (goal: at
//   most 1.2x, and at most 30 ms);
// - the passes of the run draw on one canvas: no second one is made.
// Needs a display (Xvfb).
#include <cstdio>

#include <benchmark/benchmark.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "advContext.h"
#include "advFrameShaped.h"
#include "benchGui.h"

namespace
{
advFrameShaped* Frame()
{
    static advFrameShaped* frame = nullptr;
    if (!frame)
    {
        advContext context;
        context.SetLabel("bench").SetPosition(wxPoint(0, 0));
        frame = new advFrameShaped(context);
        frame->SetSize(960, 540);
        frame->Show();
        frame->SetBkMode(advFrameShaped::kModeSolid);
        frame->SetBkColor(*wxBLUE);
    }
    return frame;
}

// Something on the canvas besides the background.
void DrawPass(advFrameShaped* frame)
{
    frame->ResetMemoryDC();
    frame->DrawText("12:34.56", wxFont(wxFontInfo(120)), *wxWHITE, 200, 300);
}

const wxBitmap* s_firstCanvas = nullptr;
bool s_oneCanvas = true;
int s_passes = 0;

void ShapedCanvas_ours(benchmark::State& state)
{
    advFrameShaped* frame = Frame();
    for (auto _ : state)
    {
        state.PauseTiming();
        DrawPass(frame);
        if (!s_firstCanvas)
            s_firstCanvas = frame->GetCanvas();
        s_oneCanvas = s_oneCanvas && frame->GetCanvas() == s_firstCanvas;
        ++s_passes;
        state.ResumeTiming();
        frame->ShowMemoryDC();
    }
}

// The same pass, shown once outside the timing; then the bare rescale of
// that canvas drawn on the window.
void ShapedCanvas_ref(benchmark::State& state)
{
    advFrameShaped* frame = Frame();
    for (auto _ : state)
    {
        state.PauseTiming();
        DrawPass(frame);
        frame->ShowMemoryDC();
        const wxBitmap canvas = *frame->GetCanvas();
        state.ResumeTiming();
        const wxBitmap shown(canvas.ConvertToImage().Rescale(960, 540, wxIMAGE_QUALITY_HIGH));
        wxClientDC dc(frame);
        dc.DrawBitmap(shown, 0, 0, false);
    }
}

BENCHMARK(ShapedCanvas_ref)->Name("ShapedCanvas/ref")->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(ShapedCanvas_ours)->Name("ShapedCanvas/ours")->Unit(benchmark::kMillisecond)->Iterations(100);
} // namespace

int main(int argc, char** argv)
{
    using benchGui::Line;
    using benchGui::Ms;
    return benchGui::Main(argc, argv, "Shaped frame", [] {
        Line("ShapedCanvas: ours / bare rescale", Ms("ShapedCanvas/ours"), Ms("ShapedCanvas/ref"), 1.2);
        if (Ms("ShapedCanvas/ours") > 0)
            std::printf("  %-44s %7.2f ms  (goal <= 30 ms: %s)\n", "ShapedCanvas/ours, one pass shown",
                        Ms("ShapedCanvas/ours"), Ms("ShapedCanvas/ours") <= 30 ? "met" : "NOT MET");
        std::printf("  %-44s %d passes, %s\n", "ShapedCanvas/ours, canvases", s_passes,
                    s_oneCanvas ? "one canvas (met)" : "a second canvas (NOT MET)");
        const wxSize shown = Frame()->RenderCanvas().GetSize();
        std::printf("  %-44s %d x %d\n", "ShapedCanvas, canvas shown at", shown.x, shown.y);
        Frame()->Destroy();
    });
}
