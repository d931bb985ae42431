/*
 * Starts a wxWidgets application by hand, runs the registered benchmarks in it and keeps their
 * real times by name for a report printed at the end. Main drives the order: TimeCollector fills
 * the map while the benchmarks run, then the caller's report reads it through Ms and Line. Until
 * then Ms gives 0, which Line takes as a missing side.
 */
#include "benchGui.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/init.h>

#include "advEventsPass.h"

namespace
{
// The program's main loop: queued events ahead of the drawing.
class BenchGuiApp : public wxApp
{
public:
    bool OnInit() override { return true; }
    void WakeUpIdle() override
    {
        wxApp::WakeUpIdle();
        advEventsPass::Ask();
    }
};

std::map<std::string, double>& Times()
{
    static std::map<std::string, double> times;
    return times;
}

class TimeCollector : public benchmark::ConsoleReporter
{
public:
    // The key is the name without the suffixes for iterations or repetitions, so all repetitions
    // share one entry and the latest value stays.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // Repeated runs: the median, which follows the repetitions, replaces
        // the last repetition's time (one slow repetition does not count).
        for (const Run& r : runs)
            if ((r.run_type == Run::RT_Iteration && r.iterations > 0) ||
                (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median"))
                Times()[r.run_name.function_name] = r.GetAdjustedRealTime();
    }
};
} // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchGuiApp);

double benchGui::Ms(const char* name)
{
    const auto found = Times().find(name);
    return found == Times().end() ? 0.0 : found->second;
}

void benchGui::Line(const char* what, double ours, double ref, double goal)
{
    // Also keeps the division from a zero reference.
    if (ours <= 0 || ref <= 0)
        return;
    // The goal is compared with the unrounded ratio: 1.504 against 1.5 prints 1.50x and NOT MET.
    const double ratio = ours / ref;
    std::printf("  %-44s %7.2fx  (goal <= %.2fx: %s)\n", what, ratio, goal, ratio <= goal ? "met" : "NOT MET");
}

int benchGui::Main(int argc, char** argv, const char* title, const std::function<void()>& report)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
    {
        std::printf("%s: skipped, no display (run under Xvfb)\n", title);
        // No display counts as success, while a failed start of the application returns 2.
        return 0;
    }
    if (!wxEntryStart(argc, argv) || !wxTheApp || !wxTheApp->CallOnInit())
        return 2;
    // Turns off wxWidgets assertion reports, whose dialog would halt an unattended run.
    wxSetAssertHandler(nullptr);
    wxInitAllImageHandlers();
    benchmark::Initialize(&argc, argv);
    TimeCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    std::printf("\nRatios:\n");
    // Runs before the cleanup, because it may still destroy windows.
    report();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}

wxFrame* benchGui::Frame(const wxSize& size, const wxPoint& at)
{
    // Kept across calls, so the size and position of later calls are ignored.
    static wxFrame* frame = nullptr;
    if (!frame)
    {
        frame = new wxFrame(nullptr, wxID_ANY, "bench", at, size);
        frame->Show();
    }
    return frame;
}
