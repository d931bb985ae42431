// What a timing window tells the scripts about itself: its timing mode.
// Timing windows implement it beside their frame base; callers find it on
// any window with dynamic_cast.
#pragma once

class advChronoMode
{
public:
    virtual ~advChronoMode() = default;

    // 0 standard, 1 net time, 2 parallel difference, 3 parallel total,
    // 4 parallel LNT, 5 knock-out system, 6 team event difference, 7 team
    // event total, 8 duel.
    virtual int GetModeChrono() const = 0;
};
