// The serial port over a pseudo-terminal: opening and its refusals, the line
// settings the tty receives, data events and their re-arming, reads that
// never wait, writes, the ring's cap, closing; pulse mode with a line source
// and a clock of the test's own (a pty has no modem lines); the port table.
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>

#include "advCircularBuffer.h"
#include "advSerialLines.h"
#include "advSerialMSW.h"
#include "advSerialPorts.h"
#include "advXmlDocument.h"
#include "testPty.h"
#include "testSupport.h"

namespace
{
// Modem lines the test sets, and changes it announces.
struct LineState
{
    // The eventfd lets the test wake a waiter blocked in poll. The other fields are atomic because
    // the test changes them while the port may be waiting in another thread.
    LineState() : trigger(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~LineState() { ::close(trigger); }
    std::atomic<int> lines{0};
    std::atomic<int> changed{0};
    std::atomic<bool> readFails{false};
    // -1 means that no output was set yet, which differs from the 0 or 1 stored by SetOutputs.
    std::atomic<int> dtr{-1};
    std::atomic<int> rts{-1};
    int trigger;
};

// Stands in for the modem lines. The state is shared with the test, so the eventfd stays open as
// long as either side holds it.
class FakeLines : public advSerialLines
{
public:
    explicit FakeLines(std::shared_ptr<LineState> state) : m_state(std::move(state)) {}
    bool Read(int, int& lines) override
    {
        if (m_state->readFails)
        {
            // The error a system call gives for a descriptor that does not support the request;
            // set here so that a caller reading errno finds a fitting value.
            errno = ENOTTY;
            return false;
        }
        lines = m_state->lines;
        return true;
    }
    bool Start(int) override { return true; }
    Wait WaitChange(int, int wakeFd, int& changed) override
    {
        pollfd entries[2] = {{wakeFd, POLLIN, 0}, {m_state->trigger, POLLIN, 0}};
        // Waits without limit for a wake-up or a change, and starts over when a signal interrupts
        // the poll.
        while (::poll(entries, 2, -1) < 0 && errno == EINTR)
        {
        }
        // Waking comes first. If both are ready, the trigger is left unread, so the change is
        // still there for the next wait.
        if (entries[0].revents & POLLIN)
            return Wait::Woken;
        uint64_t count = 0;
        // Reading resets the eventfd's counter to zero; without it the next poll would return at
        // once for a change already taken.
        [[maybe_unused]] const ssize_t read = ::read(m_state->trigger, &count, sizeof(count));
        // Takes the mask and clears it in one step, so a change is reported once.
        changed = m_state->changed.exchange(0);
        return Wait::Changed;
    }
    // Nothing to do: WaitChange watches wakeFd itself.
    void Wake() override {}
    bool SetOutputs(int, bool dtr, bool rts) override
    {
        m_state->dtr = dtr;
        m_state->rts = rts;
        return true;
    }

private:
    std::shared_ptr<LineState> m_state;
};

// Time stands still until a test moves it, which makes the computed pulse times exact. The
// starting 5000000 equals PulseTest::start.
class FakeClock : public advSerialClock
{
public:
    int64_t MonotonicMicroseconds() override { return micro; }
    int32_t TimeOfDayMilliseconds() override { return timeOfDay; }
    std::atomic<int64_t> micro{5000000};
    std::atomic<int32_t> timeOfDay{0};
};

// A copy of what a wxThreadEvent carried, as the event itself does not outlive its handling. For
// pulses, `extra` is the time of day in milliseconds.
struct Event
{
    wxEventType type;
    int id;
    int value;
    wxString text;
    long extra;
};

class SerialTest : public ::testing::Test
{
protected:
    SerialTest()
    {
        auto record = [this](wxThreadEvent& event) {
            events.push_back(
                {event.GetEventType(), event.GetId(), event.GetInt(), event.GetString(), event.GetExtraLong()});
        };
        owner.Bind(advEVT_SERIAL, record);
        owner.Bind(advEVT_SERIAL_PULSE, record);
        // COM5 now leads to the pseudo-terminal, so the tests open it by number as they would a
        // real port.
        advSerialPorts::SetPath(5, pty.path);
    }
    ~SerialTest() override { advSerialPorts::ClearPaths(); }

    // Runs the loop until the condition holds; false after the bound.
    bool PumpUntil(const std::function<bool()>& done, int limitMs = 10000)
    {
        // The condition is tested before anything is dispatched and again after each pass, so it
        // may do work of its own, such as reading the pty or sending the next chunk.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            m_loop.DispatchTimeout(2);
            wxAppConsole::GetInstance()->ProcessPendingEvents();
        }
        return true;
    }
    // Handles what is queued now.
    void PumpReady()
    {
        // Ten passes with no waiting. This suits checks that nothing more arrives; for something
        // that another thread must still produce, use PumpUntil.
        for (int i = 0; i < 10; ++i)
        {
            m_loop.DispatchTimeout(0);
            wxAppConsole::GetInstance()->ProcessPendingEvents();
        }
    }
    // For advEVT_SERIAL the value is 0 for data, 1 for a port opened and 2 for an error. For
    // advEVT_SERIAL_PULSE it is the mask of the lines that counted.
    int Count(wxEventType type, int value) const
    {
        int count = 0;
        for (const Event& event : events)
            count += event.type == type && event.value == value;
        return count;
    }
    // The last event of the type (of the value, when given).
    const Event* Last(wxEventType type, std::optional<int> value = std::nullopt) const
    {
        // Searches from the newest. The pointer leads into `events`, so it holds only until
        // another event is recorded or the list is cleared.
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->type == type && (!value || it->value == *value))
                return &*it;
        return nullptr;
    }
    bool WaitEvent(wxEventType type, int value, int count = 1)
    {
        // The count runs from the start of the test, or from the last clear, not from this call:
        // waiting for the third error means passing 3.
        return PumpUntil([&] { return Count(type, value) >= count; });
    }
    // Opens COM5 at 9600 8N1 without handshake and waits for its event.
    void OpenPort(advSerialMSW& port)
    {
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_EQ(port.Open(5, 9600, 8, 0, 0, 0), 0);
        ASSERT_TRUE(WaitEvent(advEVT_SERIAL, 1));
    }

    wxConsoleEventLoop m_loop;
    wxEventLoopActivator m_active{&m_loop};
    // Ports keep a pointer to this handler. They are locals of the tests or members of a derived
    // fixture, so they are destroyed before it.
    wxEvtHandler owner;
    std::vector<Event> events;
    TestPty pty;
};

TEST_F(SerialTest, OpensAPortOnceAndRefusesWhatCannotBeOpened)
{
    ASSERT_TRUE(pty.IsOk());
    advSerialMSW port(&owner);
    ASSERT_EQ(port.Open(5, 9600, 8, 0, 0, 0), 0);
    ASSERT_TRUE(WaitEvent(advEVT_SERIAL, 1));
    EXPECT_EQ(Last(advEVT_SERIAL)->text, "SERIAL COM5 9600 OK ...");
    EXPECT_EQ(Last(advEVT_SERIAL)->id, port.GetId());

    // A second opening is refused and the port keeps working.
    EXPECT_EQ(port.Open(5, 9600, 8, 0, 0, 0), advSerialMSW::ERROR_ALREADY_OPEN);
    ASSERT_TRUE(WaitEvent(advEVT_SERIAL, 2));
    // Only the first line of the message is compared; what follows the line break is left open.
    EXPECT_TRUE(Last(advEVT_SERIAL)->text.StartsWith("advSerialMSW::Open : Port already opened\n"));
    EXPECT_TRUE(port.IsOpened());
    // The data event shows that the refused second opening did not disturb the one in place.
    pty.Write("x");
    EXPECT_TRUE(WaitEvent(advEVT_SERIAL, 0));

    // Another object cannot take the port while it is held.
    advSerialMSW second(&owner);
    EXPECT_NE(second.Open(5, 9600, 8, 0, 0, 0), 0);
    // All three ports report to the same owner, so the errors add up: the first was the repeated
    // opening, this is the second.
    ASSERT_TRUE(WaitEvent(advEVT_SERIAL, 2, 2));
    EXPECT_TRUE(Last(advEVT_SERIAL)->text.StartsWith("advSerialMSW::Open : Unable to open port " + pty.path));
    EXPECT_FALSE(second.IsOpened());

    // A number no device answers to.
    advSerialMSW missing(&owner);
    EXPECT_NE(missing.Open(77, 9600, 8, 0, 0, 0), 0);
    ASSERT_TRUE(WaitEvent(advEVT_SERIAL, 2, 3));
    // With no path known for 77, the message gives the port's name, where the refusal above gave
    // the path.
    EXPECT_TRUE(Last(advEVT_SERIAL)->text.StartsWith("advSerialMSW::Open : Unable to open port COM77\n"));

    // Once closed, the port opens again.
    port.Close();
    // The object that was refused earlier now succeeds, so a failed opening leaves it usable. The
    // other speed tells its event from the first one.
    EXPECT_EQ(second.Open(5, 19200, 8, 0, 0, 0), 0);
    // (The closed port's own last event may come after it.)
    ASSERT_TRUE(WaitEvent(advEVT_SERIAL, 1, 2));
    EXPECT_EQ(Last(advEVT_SERIAL, 1)->text, "SERIAL COM5 19200 OK ...");
}

TEST_F(SerialTest, LineSettingsReachTheTty)
{
    // A pty keeps eight bits without the parity bit whatever it is told
    // (its driver has no line); the kind of parity, its checking, the stop
    // bits and the flow control it keeps.
    struct Case
    {
        int speed, size, parity, stop, handshake;
        tcflag_t cflag; // expected bits of PARODD|CMSPAR|CSTOPB|CRTSCTS
        tcflag_t iflag; // expected bits of INPCK|IXON|IXOFF
        speed_t code;
        const char* text;
    };
    // Parity runs none, odd, even, mark, space from 0 to 4. Even shows as INPCK without PARODD,
    // and mark as PARODD with CMSPAR. Stop codes 1 and 2 both set CSTOPB. Handshake 1 is RTS/CTS
    // and 2 is XON/XOFF.
    const Case cases[] = {
        {9600, 8, 0, 0, 0, 0, 0, B9600, "SERIAL COM5 9600 OK ..."},
        {19200, 7, 1, 0, 0, PARODD, INPCK, B19200, "SERIAL COM5 19200 OK ..."},
        {4800, 8, 2, 2, 1, CSTOPB | CRTSCTS, INPCK, B4800, "SERIAL COM5 4800:RTS/CTS OK ..."},
        {115200, 8, 3, 1, 2, PARODD | CMSPAR | CSTOPB, INPCK | IXON | IXOFF, B115200,
         "SERIAL COM5 115200:XON/XOFF OK ..."},
        {1200, 5, 4, 0, 0, CMSPAR, INPCK, B1200, "SERIAL COM5 1200 OK ..."},
    };
    const tcflag_t cbits = PARODD | CMSPAR | CSTOPB | CRTSCTS;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // A new port on each pass; the one before was destroyed at the end of its pass, which
        // frees COM5 for this opening.
        advSerialMSW port(&owner);
        events.clear();
        ASSERT_EQ(port.Open(5, c.speed, c.size, c.parity, c.stop, c.handshake), 0);
        ASSERT_TRUE(WaitEvent(advEVT_SERIAL, 1));
        EXPECT_EQ(Last(advEVT_SERIAL)->text, c.text);
        const termios settings = pty.Settings();
        EXPECT_EQ(settings.c_cflag & cbits, c.cflag);
        EXPECT_EQ(settings.c_iflag & (INPCK | IXON | IXOFF), c.iflag);
        // The termios speed is a code such as B9600, so it is compared with the code and not with
        // the number of bauds.
        EXPECT_EQ(cfgetispeed(&settings), c.code);
        // With ICANON set, bytes would be held until a line ends; with ECHO set, what the device
        // sends would be sent back to it.
        EXPECT_EQ(settings.c_lflag & (ICANON | ECHO), 0u);
    }
}

TEST_F(SerialTest, CodesOutsideTheirRangesAreRefused)
{
    struct Case
    {
        int speed, size, parity, stop;
    };
    // Parity just outside 0 to 4, stop bits just outside 0 to 2, sizes just outside 5 to 8, and a
    // speed without a termios code.
    const Case cases[] = {{9600, 8, 5, 0}, {9600, 8, -1, 0}, {9600, 8, 0, 3}, {9600, 8, 0, -1},
                          {9600, 9, 0, 0}, {9600, 4, 0, 0},  {12345, 8, 0, 0}};
    advSerialMSW port(&owner);
    int failures = 0;
    for (const Case& c : cases)
    {
        // The same port is tried each time. Had a refused opening left it open, the next would
        // answer ERROR_ALREADY_OPEN instead of EINVAL.
        EXPECT_EQ(port.Open(5, c.speed, c.size, c.parity, c.stop, 0), EINVAL);
        EXPECT_FALSE(port.IsOpened());
        ASSERT_TRUE(WaitEvent(advEVT_SERIAL, 2, ++failures));
        EXPECT_TRUE(Last(advEVT_SERIAL)->text.StartsWith("advSerialMSW::Open : Unable to set DCB information\n"));
    }
    EXPECT_EQ(Count(advEVT_SERIAL, 1), 0);
}

TEST_F(SerialTest, BurstsGiveOneDataEventUntilReArmed)
{
    advSerialMSW port(&owner);
    OpenPort(port);
    pty.Write("A1");
    ASSERT_TRUE(WaitEvent(advEVT_SERIAL, 0));
    pty.Write("B2");
    pty.Write("C3");
    // All six bytes still wait in the tty: a data event announces them but reads nothing. Waiting
    // for them here makes the next check meaningful, since B2 and C3 have arrived and still gave
    // no second event.
    ASSERT_TRUE(PumpUntil([&] { return pty.Waiting() == 6; }));
    PumpReady();
    EXPECT_EQ(Count(advEVT_SERIAL, 0), 1);
    EXPECT_FALSE(port.IsDataArmed());

    // Bytes came meanwhile: announced at once.
    port.ReStartEvent();
    // Re-arming with bytes waiting announces them again, so a handler should read first and re-arm
    // afterwards.
    ASSERT_TRUE(WaitEvent(advEVT_SERIAL, 0, 2));
    ASSERT_TRUE(port.ReadToCircularBuffer());
    std::string held;
    port.GetCircularBuffer()->ExtractBytes(held, 0, -1, '|');
    EXPECT_EQ(held, "A1B2C3");

    // Nothing waits: armed again, and the next byte is announced.
    port.ReStartEvent();
    // The buffer was emptied just before, so the event stays armed and the count remains 2 until D
    // arrives.
    EXPECT_TRUE(port.IsDataArmed());
    PumpReady();
    EXPECT_EQ(Count(advEVT_SERIAL, 0), 2);
    pty.Write("D");
    EXPECT_TRUE(WaitEvent(advEVT_SERIAL, 0, 3));
}

TEST_F(SerialTest, ReadsTakeWhatHasArrivedAndWritesReachTheDevice)
{
    advSerialMSW port(&owner);
    char block[16];
    EXPECT_EQ(port.ReadBuffer(block, sizeof(block)), 0);
    ASSERT_TRUE(WaitEvent(advEVT_SERIAL, 2));
    EXPECT_TRUE(Last(advEVT_SERIAL)->text.StartsWith("advSerialMSW::Read : Device is not opened\n"));
    int written = -1;
    // On a closed port a read reports an error event, while a write just returns its code: the
    // count of errors stays at 1.
    EXPECT_EQ(port.Write("x", 1, written, 100), advSerialMSW::ERROR_CLOSED_WRITE);
    PumpReady();
    EXPECT_EQ(Count(advEVT_SERIAL, 2), 1);

    OpenPort(port);
    // Nothing has come: at once, nothing.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port.ReadBuffer(block, sizeof(block)), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));

    // 4000 bytes waiting come in reads of 2048 and 1952.
    const std::string burst(4000, 'z');
    ASSERT_EQ(pty.Write(burst), burst.size());
    // The bytes must all have arrived before the read, which takes what is there and does not wait
    // for more.
    ASSERT_TRUE(PumpUntil([&] { return pty.Waiting() == 4000; }));
    EXPECT_TRUE(port.ReadToCircularBuffer());
    EXPECT_EQ(port.GetCircularBuffer()->GetCount(), 4000);

    EXPECT_EQ(port.WriteBuffer("AB", 2), 2);
    // With true the text goes out as UTF-8, where each accented letter takes two bytes: 2 + 1 + 2
    // = 5. With false each character is one byte, hence 3.
    EXPECT_EQ(port.WriteString(L"\u00e9t\u00e9", true), 5);
    EXPECT_EQ(port.WriteString(L"\u00e9t\u00e9", false), 3);
    std::string received;
    // The bytes may come in pieces, so they are gathered until all 2 + 5 + 3 = 10 are there.
    ASSERT_TRUE(PumpUntil([&] {
        received += pty.Read();
        return received.size() >= 10;
    }));
    EXPECT_EQ(received, "AB\xC3\xA9t\xC3\xA9\xE9t\xE9");
}

TEST_F(SerialTest, ARecordThatNeverEndsKeepsTheRingAtItsCap)
{
    advSerialMSW port(&owner);
    port.SetCircularBuffer(new advCircularBuffer(1048576));
    OpenPort(port);
    const std::string chunk(4096, 'q');
    // 8192 bytes more than the ring's capacity, 1056768 in all, with no read of the ring to make
    // room.
    const size_t total = 1048576 + 8192;
    size_t sent = 0;
    // Sending and reading take turns because the pty holds far less than the total. Write may take
    // part of a chunk, so `sent` grows by what it accepted. The loop ends when the bytes held and
    // dropped add up to the total.
    ASSERT_TRUE(PumpUntil([&] {
        if (sent < total)
            sent += pty.Write(chunk.substr(0, std::min(chunk.size(), total - sent)));
        port.ReadToCircularBuffer();
        return port.GetDroppedCount() + port.GetCircularBuffer()->GetCount() == static_cast<long>(total);
    }));
    advCircularBuffer* ring = port.GetCircularBuffer();
    EXPECT_EQ(ring->GetCount(), advSerialMSW::kMaxHeld);
    EXPECT_EQ(ring->GetCapacity(), 1048576);
    // The port drops bytes at its own cap, so the ring neither grows nor counts an overflow.
    EXPECT_EQ(ring->GetOverflowCount(), 0);
    EXPECT_EQ(port.GetDroppedCount(), static_cast<long>(total) - advSerialMSW::kMaxHeld);
}

TEST_F(SerialTest, NoEventFollowsClose)
{
    advSerialMSW port(&owner);
    OpenPort(port);
    pty.Write("late");
    // The reader thread has queued its event, which nobody handled yet.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The event disarms when it is queued, which can be seen without running the loop. Pumping
    // here would deliver the event and leave Close nothing to hold back.
    while (port.IsDataArmed() && std::chrono::steady_clock::now() < limit)
        std::this_thread::yield();
    ASSERT_FALSE(port.IsDataArmed());
    port.Close();
    EXPECT_FALSE(port.IsOpened());
    PumpReady();
    EXPECT_EQ(Count(advEVT_SERIAL, 0), 0);
    // A closed port has nothing to announce.
    port.ReStartEvent();
    PumpReady();
    // Only the opening was ever recorded: neither the queued data event nor the re-arming after
    // Close came through.
    EXPECT_TRUE(events.size() == 1 && events[0].value == 1);
}

// ------------------------------------------------------------------ pulse mode

class PulseTest : public SerialTest
{
protected:
    PulseTest() : lines(std::make_shared<LineState>()), clock(std::make_shared<FakeClock>())
    {
        // The fake lines and clock are in place before any test opens the port.
        port.SetLines(std::make_unique<FakeLines>(lines));
        port.SetClock(clock);
    }
    // The lines become `now`, `changed` having moved, `ms` after the start.
    void Change(int now, int changed, int ms)
    {
        // The values are stored before the trigger is written, as the waiter reads them once
        // woken. For ms = 10 the clock shows 5010000. A second change before the first is taken
        // would overwrite it, so tests wait for the event in between.
        clock->micro = start + ms * 1000;
        lines->lines = now;
        lines->changed = changed;
        const uint64_t one = 1;
        ASSERT_EQ(::write(lines->trigger, &one, sizeof(one)), 8);
    }
    std::shared_ptr<LineState> lines;
    std::shared_ptr<FakeClock> clock;
    int64_t start = 5000000;
    // Declared last, so the port is destroyed first, while the lines and the clock it uses still
    // exist.
    advSerialMSW port{&owner};
};

TEST_F(PulseTest, LineChangesAreTimedFromTheStartOfPulseMode)
{
    OpenPort(port);
    clock->timeOfDay = 36000000;
    // Starts pulse mode and takes the reference for what follows: the time of day, the clock and
    // the state of the lines. All three must be set before this call.
    ASSERT_TRUE(port.SetEventMask());
    EXPECT_TRUE(port.IsPulseMode());
    EXPECT_EQ(lines->dtr, 1);
    EXPECT_EQ(lines->rts, 0);
    Change(advSerialLines::CTS | advSerialLines::DSR, advSerialLines::CTS | advSerialLines::DSR, 10);
    // The value is a mask: CTS is 1 and DSR adds 8, which makes 9.
    ASSERT_TRUE(WaitEvent(advEVT_SERIAL_PULSE, 9));
    // The time of day at the start plus the time elapsed since: 36000000 (10:00:00) + 10 ms.
    EXPECT_EQ(Last(advEVT_SERIAL_PULSE)->extra, 36000010);
    EXPECT_EQ(Last(advEVT_SERIAL_PULSE)->id, port.GetId());

    // Data is not looked at in pulse mode.
    pty.Write("x");
    ASSERT_TRUE(PumpUntil([&] { return pty.Waiting() == 1; }));
    PumpReady();
    EXPECT_EQ(Count(advEVT_SERIAL, 0), 0);

    // Ending pulse mode brings the data events back, once.
    EXPECT_TRUE(port.RestorePriorityClass());
    EXPECT_FALSE(port.IsPulseMode());
    EXPECT_FALSE(port.IsRealTime());
    // The byte that arrived during pulse mode is still waiting, so it is announced as soon as the
    // mode ends.
    ASSERT_TRUE(WaitEvent(advEVT_SERIAL, 0));
    {
        AssertCounter asserts;
        // Pulse mode has already ended, so this call is a misuse: it returns false and raises one
        // assert.
        EXPECT_FALSE(port.RestorePriorityClass());
        EXPECT_EQ(asserts.Count(), 1);
    }
    port.ReadToCircularBuffer();
    port.ReStartEvent();
    pty.Write("y");
    EXPECT_TRUE(WaitEvent(advEVT_SERIAL, 0, 2));
}

TEST_F(PulseTest, TimesWrapAtMidnight)
{
    OpenPort(port);
    clock->timeOfDay = 86399990; // 23:59:59.990
    ASSERT_TRUE(port.SetEventMask());
    Change(advSerialLines::CTS, advSerialLines::CTS, 20);
    ASSERT_TRUE(WaitEvent(advEVT_SERIAL_PULSE, 1));
    // A day has 86400000 ms: 86399990 + 20 = 86400010, which wraps to 10.
    EXPECT_EQ(Last(advEVT_SERIAL_PULSE)->extra, 10);
    // Exactly midnight is a time of day like any other.
    Change(0, advSerialLines::CTS, 10);
    // 86399990 + 10 is exactly one day, so the time is 0. CTS is back in its starting state and no
    // longer counts, yet an event is still sent, with value 0.
    ASSERT_TRUE(PumpUntil([&] { return Count(advEVT_SERIAL_PULSE, 0) == 1; }));
    EXPECT_EQ(Last(advEVT_SERIAL_PULSE)->extra, 0);
}

TEST_F(PulseTest, PolarityDecidesWhichChangedLinesCount)
{
    struct Case
    {
        advPulsePolarity polarity;
        int startLines, now, changed, expected;
    };
    // By Change, a moved line counts if it now differs from its state at the start; by Level, if
    // it is now asserted. In the last row CTS and DSR are both asserted, but only DSR moved, so
    // the result is DSR alone.
    const Case cases[] = {
        // A line counts when it left its state at the start...
        {advPulsePolarity::Change, advSerialLines::CTS, 0, advSerialLines::CTS, advSerialLines::CTS},
        {advPulsePolarity::Change, 0, advSerialLines::RING | advSerialLines::RLSD,
         advSerialLines::RING | advSerialLines::RLSD, advSerialLines::RING | advSerialLines::RLSD},
        // ...back to it, it does not.
        {advPulsePolarity::Change, advSerialLines::DSR, advSerialLines::DSR, advSerialLines::DSR, 0},
        // ...or, by level, when it is asserted.
        {advPulsePolarity::Level, advSerialLines::CTS, 0, advSerialLines::CTS, 0},
        {advPulsePolarity::Level, advSerialLines::CTS, advSerialLines::CTS | advSerialLines::DSR, advSerialLines::DSR,
         advSerialLines::DSR},
        // A line that did not move is not tested.
        {advPulsePolarity::Level, 0, advSerialLines::CTS | advSerialLines::DSR, advSerialLines::DSR,
         advSerialLines::DSR},
    };
    OpenPort(port);
    for (const Case& c : cases)
    {
        port.SetPulsePolarity(c.polarity);
        // Must precede SetEventMask, which takes these lines as the state at the start.
        lines->lines = c.startLines;
        ASSERT_TRUE(port.SetEventMask());
        const size_t before = events.size();
        Change(c.now, c.changed, 1);
        // Waits for any new event instead of a given value, so that a wrong mask fails the
        // comparison below and not the wait.
        ASSERT_TRUE(PumpUntil([&] { return events.size() > before; }));
        EXPECT_EQ(events.back().type, advEVT_SERIAL_PULSE);
        EXPECT_EQ(events.back().value, c.expected) << c.startLines << " -> " << c.now;
        // Ends pulse mode so that the next case can start it again with its own reference state.
        ASSERT_TRUE(port.RestorePriorityClass());
    }
}

TEST_F(PulseTest, LinesThatCannotBeReadRefusePulseMode)
{
    OpenPort(port);
    lines->readFails = true;
    // Without a readable state at the start there is nothing to compare changes with, so pulse
    // mode does not begin and the error is reported.
    EXPECT_FALSE(port.SetEventMask());
    EXPECT_FALSE(port.IsPulseMode());
    ASSERT_TRUE(WaitEvent(advEVT_SERIAL, 2));
    EXPECT_TRUE(
        Last(advEVT_SERIAL)->text.StartsWith("advSerialMSW::GetCommModemStatus : Unable to obtain the modem status\n"));
}

TEST_F(SerialTest, APtyHasNoModemLines)
{
    // The port's own lines: a pty refuses them, and pulse mode with it.
    advSerialMSW port(&owner);
    OpenPort(port);
    EXPECT_FALSE(port.SetEventMask());
    ASSERT_TRUE(WaitEvent(advEVT_SERIAL, 2));
    EXPECT_TRUE(Last(advEVT_SERIAL)->text.StartsWith("advSerialMSW::GetCommModemStatus"));
    // The refusal leaves the port in data mode, and its events still come.
    pty.Write("x");
    EXPECT_TRUE(WaitEvent(advEVT_SERIAL, 0));
}

// ------------------------------------------------------------------ port table

TEST(SerialPorts, NamesNumbersAndTheSystemsDevices)
{
    // Digits alone or after a capital "COM" give the number. 0 stands for no port: another prefix,
    // no digits, trailing letters, small letters or a sign.
    const std::pair<const char*, int> names[] = {{"COM12", 12}, {"12", 12}, {"COM1", 1}, {"XY12", 0}, {"COM", 0},
                                                 {"12a", 0},    {"", 0},    {"com3", 0}, {"-4", 0}};
    for (const auto& [text, number] : names)
        EXPECT_EQ(advSerialPorts::ParseName(text), number) << text;

    TempFolder sys;
    // Builds one entry like those in /sys/class/tty. The "device" folder marks a tty with hardware
    // behind it, and a null type writes no type file.
    auto tty = [&](const std::string& name, bool device, const char* type) {
        std::filesystem::create_directories(sys / name);
        if (device)
            std::filesystem::create_directories(sys / name / "device");
        if (type)
            sys.Write(wxString::FromUTF8(name + "/type"), type);
    };
    tty("ttyS0", true, "4\n");
    tty("ttyS1", true, "0\n"); // a UART the machine does not have
    tty("ttyUSB0", true, nullptr);
    tty("ttyACM2", true, nullptr);
    tty("tty5", false, nullptr);
    tty("ttyUSB1", false, nullptr); // gone
    advSerialPorts::SetSystemFolders(sys.path, "/dev");
    advXmlDocument settings;
    // Settings name ports the system does not show and may replace one it does. 'XY' is no port
    // name, so its entry is left out.
    ASSERT_TRUE(settings.LoadFromString("<main><serial_ports><port name='COM5' device='/dev/serial/by-id/x'/>"
                                        "<port name='COM33' device='/dev/ttyAMA0'/><port name='XY' device='/y'/>"
                                        "</serial_ports></main>"));
    TestAppServices services;
    services.settings = &settings;
    // Nothing creates this path: a path set by hand is listed as given.
    advSerialPorts::SetPath(7, "/tmp/seven");

    // ttyS0 becomes COM1 and ttyACM2 COM51. ttyS1 is left out for its type 0, tty5 and ttyUSB1 for
    // want of a device. COM33 shows the settings' device, and ttyUSB0 is not listed.
    const std::map<int, wxString> expected = {
        {1, "/dev/ttyS0"}, {5, "/dev/serial/by-id/x"}, {7, "/tmp/seven"}, {33, "/dev/ttyAMA0"}, {51, "/dev/ttyACM2"}};
    EXPECT_EQ(advSerialPorts::GetPorts(), expected);
    EXPECT_EQ(advSerialPorts::GetPath(51), "/dev/ttyACM2");
    EXPECT_EQ(advSerialPorts::GetPath(2), "");
    wxArrayString listed;
    advSerialMSW port(nullptr);
    EXPECT_TRUE(port.List(listed));
    // The order is by number; sorted as text, COM33 would come before COM5.
    EXPECT_EQ(wxJoin(listed, ','), "COM1,COM5,COM7,COM33,COM51");

    // Folders and paths are set through static calls, so they are put back for the tests that
    // follow.
    advSerialPorts::SetSystemFolders("/sys/class/tty", "/dev");
    advSerialPorts::ClearPaths();
}
} // namespace
