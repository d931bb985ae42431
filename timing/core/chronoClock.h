// The PC's time of day for live timing: the one place the timing frame, its
// panes, the in-race tick and the clock banner read it (local time,
// milliseconds since midnight), and the arithmetic of the clock offset
// between the timing devices' clock and the PC's.
//
// Times of day wrap at midnight: 0 is a valid time of day, a device clock a
// few seconds ahead of the PC across midnight has a small offset, not one of
// almost a day, and no clock reads 24:00:01. Tests install a source of their
// own (a fixed or stepping clock) and put the previous one back.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>

#include <wx/string.h>

class chronoClock
{
public:
    using Source = std::function<int32_t()>;

    // The PC's local time of day now, 0 to one day minus 1 ms.
    static int32_t Now();
    // The system's local time of day, whatever source is installed.
    static int32_t SystemNow();
    // Installs a source (an empty one: the system's) and returns the one it
    // replaces (empty when that was the system's).
    static Source SetSource(Source source);

    // The offset that brings the PC time of day to the device time, the one
    // nearest zero (within half a day either way).
    static int32_t OffsetBetween(int32_t deviceTime, int32_t pcTime);
    // A time of day moved by an offset, wrapped into the day.
    static int32_t AddOffset(int32_t timeOfDay, int32_t offset);
    // The device clock now: the PC time of day plus the offset, wrapped.
    static int32_t DeviceNow(int32_t offset) { return AddOffset(Now(), offset); }

    // "HH:MM:SS" of a time of day taken modulo one day (milliseconds dropped).
    static wxString FormatSeconds(int64_t ms);
    // What a clock shows at a PC time of day with an offset: the PC's whole
    // seconds moved by the offset, so the shown second changes on whole PC
    // seconds shifted by the offset.
    static wxString ClockText(int32_t pcTime, int32_t offset);
};
