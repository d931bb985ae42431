// The entry point of the benchmarks that need a display: a bare window
// application started without a main of its own, the benchmarks run with a
// reporter that keeps each run's mean real time, then `report` prints the
// ratios (through Ms and Line) and destroys what the benchmarks left shown.
#pragma once

#include <functional>

#include <wx/gdicmn.h>

class wxFrame;

namespace benchGui
{
int Main(int argc, char** argv, const char* title, const std::function<void()>& report);
// The mean real time, in the run's own unit, of the run named `name` (the
// median of the repetitions when repeated); 0 when it did not run.
double Ms(const char* name);
// "what  ratio  (goal <= goal: met)", nothing when either side is missing.
void Line(const char* what, double ours, double ref, double goal);
// The shown frame the benchmarks' windows go into, made at the first call
// with that size and position (destroyed with what the benchmarks left).
wxFrame* Frame(const wxSize& size, const wxPoint& at = wxDefaultPosition);
} // namespace benchGui
