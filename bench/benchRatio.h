// Side-by-side measurement: benchmarks register their own timing and that of
// the reference they stand beside; the ratios are printed after the run.
#pragma once

#include <map>
#include <string>

namespace benchRatio
{
// Records the mean time per iteration of one side of a pair; repetitions
// add up, and the ratio is that of the medians.
void Record(const std::string& pair, bool reference, double nsPerIteration);
// Prints "pair: ours / reference = ratio (goal ≤ g)" for every complete pair.
void Report();
// The goal of a pair, shown beside its ratio (0: none).
void SetGoal(const std::string& pair, double goal);
} // namespace benchRatio
