// What pulse mode of a serial port reads besides the data: the modem control
// lines and the clock that stamps their changes. Devices that signal an
// impulse by a control line (a finish cell closing CTS, for instance) are
// timed from these.
//
// Both come through interfaces so that a test can give its own: a pty has no
// modem lines, and a test fixes the times it expects. The port's own lines
// (advSerialModemLines) wait with TIOCMIWAIT and tell which lines moved by
// the driver's interrupt counters (TIOCGICOUNT), so that a pulse shorter than
// the wake-up still counts; the system clock (advSerialSystemClock) measures
// elapsed time on CLOCK_MONOTONIC, which no clock setting moves.
#pragma once

#include <atomic>
#include <cstdint>

#include <pthread.h>

// How a modem line counts in pulse mode.
enum class advPulsePolarity
{
    Change, // when it differs from its state at the start of pulse mode
    Level   // when it is asserted
};

class advSerialLines
{
public:
    // The line bits, as the SERIAL_PULSE events carry them.
    enum : int
    {
        CTS = 1,
        RLSD = 2, // carrier detect
        RING = 4,
        DSR = 8,
        ALL = CTS | RLSD | RING | DSR
    };
    enum class Wait
    {
        Changed, // some lines changed (see `changed`)
        Woken,   // the wake descriptor became readable, or Wake was called
        Failed   // the port cannot wait (errno tells why)
    };

    virtual ~advSerialLines() = default;

    // The lines now; false (errno set) when the port cannot tell.
    virtual bool Read(int fd, int& lines) = 0;
    // Called when pulse mode starts, before the first wait: the changes
    // counted from now on are those the waits report.
    virtual bool Start(int fd) = 0;
    // Blocks the calling thread until a line changes or the wake descriptor
    // (an eventfd) becomes readable; `changed` receives the lines that
    // changed since the previous report. The descriptor is not read.
    virtual Wait WaitChange(int fd, int wakeFd, int& changed) = 0;
    // From another thread, after the wake descriptor was written: ends a
    // wait under way, also one that cannot watch the descriptor.
    virtual void Wake() = 0;
    // Raises or lowers the two output lines; false (errno set) when refused.
    virtual bool SetOutputs(int fd, bool dtr, bool rts) = 0;
};

// The lines of the port's driver.
class advSerialModemLines : public advSerialLines
{
public:
    bool Read(int fd, int& lines) override;
    bool Start(int fd) override;
    Wait WaitChange(int fd, int wakeFd, int& changed) override;
    void Wake() override;
    bool SetOutputs(int fd, bool dtr, bool rts) override;

private:
    // The driver's change counters of CTS, RLSD, RING and DSR.
    struct Counters
    {
        int cts = 0, dcd = 0, rng = 0, dsr = 0;
    };
    static bool ReadCounters(int fd, Counters& counters);

    Counters m_counters;
    // The thread in TIOCMIWAIT, woken by a signal (the call cannot watch a
    // descriptor); set before the wake descriptor is checked, so that a
    // wake is never lost between the check and the call.
    std::atomic<bool> m_waiting{false};
    std::atomic<pthread_t> m_thread{};
};

class advSerialClock
{
public:
    virtual ~advSerialClock() = default;
    // A monotonic count of microseconds (any origin).
    virtual int64_t MonotonicMicroseconds() = 0;
    // The local time of day in milliseconds since midnight.
    virtual int32_t TimeOfDayMilliseconds() = 0;
};

class advSerialSystemClock : public advSerialClock
{
public:
    int64_t MonotonicMicroseconds() override;
    int32_t TimeOfDayMilliseconds() override;
};
