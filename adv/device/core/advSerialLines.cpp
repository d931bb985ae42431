/*
 * Reads and waits on the modem control lines through the terminal driver's ioctls, and takes the
 * times from the system clocks. Start records the driver's change counters; WaitChange then blocks
 * in TIOCMIWAIT and compares fresh counters with the recorded ones to tell which lines moved.
 * Wake, called from another thread once the wake descriptor is written, breaks that wait with a
 * signal, relying on the thread id and the waiting flag that WaitChange publishes.
 */
#include "advSerialLines.h"

#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <mutex>
#include <thread>

namespace
{
// The signal that ends a TIOCMIWAIT under way: its handler does nothing,
// and is installed without SA_RESTART so that the call returns EINTR.
int WakeSignal()
{
    return SIGRTMIN + 6;
}

void OnWakeSignal(int)
{
}

void InstallWakeHandler()
{
    static std::once_flag once;
    // A signal's action belongs to the whole process, so one installation serves every port.
    std::call_once(once, [] {
        struct sigaction action = {};
        action.sa_handler = OnWakeSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        sigaction(WakeSignal(), &action, nullptr);
    });
}

bool Readable(int fd)
{
    pollfd entry = {fd, POLLIN, 0};
    return ::poll(&entry, 1, 0) > 0 && (entry.revents & POLLIN);
}
} // namespace

// ================================================================ modem lines

bool advSerialModemLines::Read(int fd, int& lines)
{
    int status = 0;
    if (::ioctl(fd, TIOCMGET, &status) != 0)
        return false;
    lines = ((status & TIOCM_CTS) ? CTS : 0) | ((status & TIOCM_CAR) ? RLSD : 0) | ((status & TIOCM_RNG) ? RING : 0) |
            ((status & TIOCM_DSR) ? DSR : 0);
    return true;
}

bool advSerialModemLines::ReadCounters(int fd, Counters& counters)
{
    serial_icounter_struct raw = {};
    if (::ioctl(fd, TIOCGICOUNT, &raw) != 0)
        return false;
    counters = {raw.cts, raw.dcd, raw.rng, raw.dsr};
    return true;
}

bool advSerialModemLines::Start(int fd)
{
    InstallWakeHandler();
    // A driver without counters still waits; every line is then tested.
    if (!ReadCounters(fd, m_counters))
        m_counters = {};
    return true;
}

advSerialLines::Wait advSerialModemLines::WaitChange(int fd, int wakeFd, int& changed)
{
    changed = 0;
    // The id is stored before the flag: Wake tests the flag first and so never signals an id that
    // was not set.
    m_thread.store(pthread_self());
    m_waiting.store(true);
    if (Readable(wakeFd))
    {
        m_waiting.store(false);
        return Wait::Woken;
    }
    const int result = ::ioctl(fd, TIOCMIWAIT, TIOCM_CTS | TIOCM_CAR | TIOCM_RNG | TIOCM_DSR);
    // Kept at once, before later calls can overwrite it; it is put back below for the caller.
    const int error = errno;
    m_waiting.store(false);
    if (result != 0)
    {
        errno = error;
        return error == EINTR ? Wait::Woken : Wait::Failed;
    }
    Counters now;
    if (!ReadCounters(fd, now))
    {
        changed = ALL;
        return Wait::Changed;
    }
    // Counters are compared, not levels: a CTS pulse that rises and falls moves its counter from 5
    // to 7 and is reported although the level is back where it was.
    changed = (now.cts != m_counters.cts ? CTS : 0) | (now.dcd != m_counters.dcd ? RLSD : 0) |
              (now.rng != m_counters.rng ? RING : 0) | (now.dsr != m_counters.dsr ? DSR : 0);
    m_counters = now;
    return Wait::Changed;
}

void advSerialModemLines::Wake()
{
    // The signal may come just before the thread enters the call: it is sent
    // again until the thread has left the wait (it sees the wake descriptor
    // on its next round).
    for (int round = 0; m_waiting.load() && round < 2000; ++round)
    {
        pthread_kill(m_thread.load(), WakeSignal());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool advSerialModemLines::SetOutputs(int fd, bool dtr, bool rts)
{
    // With dtr true and rts false, raise holds TIOCM_DTR and lower TIOCM_RTS. The two ioctls touch
    // just the bits they are given, and the lowering is tried even when the raising failed.
    int raise = (dtr ? TIOCM_DTR : 0) | (rts ? TIOCM_RTS : 0);
    int lower = (dtr ? 0 : TIOCM_DTR) | (rts ? 0 : TIOCM_RTS);
    bool ok = true;
    if (raise)
        ok = ::ioctl(fd, TIOCMBIS, &raise) == 0;
    if (lower)
        ok = ::ioctl(fd, TIOCMBIC, &lower) == 0 && ok;
    return ok;
}

// ====================================================================== clock

int64_t advSerialSystemClock::MonotonicMicroseconds()
{
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

int32_t advSerialSystemClock::TimeOfDayMilliseconds()
{
    timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local = {};
    const time_t seconds = now.tv_sec;
    localtime_r(&seconds, &local);
    // 01:02:03.004 gives ((1 * 60 + 2) * 60 + 3) * 1000 + 4 = 3723004.
    return ((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000 +
           static_cast<int32_t>(now.tv_nsec / 1000000);
}
