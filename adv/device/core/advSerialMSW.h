// The serial port of the system (the name stays the one every message of
// the port carries): a tty device opened exclusively in raw mode with the
// asked line settings, read without ever waiting on the main thread, and
// watched by a reader thread that sleeps in epoll on the port (edge-
// triggered: woken once per arrival) and an eventfd (written to switch
// modes and to stop it).
//
// Port n is the device file advSerialPorts gives for n. Line settings:
// speed, byte size 5 to 8, parity (0 none, 1 odd, 2 even, 3 mark, 4 space:
// the stick parity of CMSPAR), stop bits (0 one, 1 one and a half, which the
// tty gives as two except with five-bit bytes, 2 two), handshake (0 none:
// DTR and RTS lowered; 1 RTS/CTS: CRTSCTS, DTR raised; 2 XON/XOFF: IXON and
// IXOFF, DTR and RTS lowered). Codes outside these ranges are refused with
// a failure event and leave the port closed.
//
// Data events: one SERIAL 0 when bytes arrive, then none until
// ReStartEvent, which announces at once what came meanwhile, else re-arms.
//
// Pulse mode (SetEventMask ... RestorePriorityClass): the reader thread
// waits for the modem lines instead of data, stamps each change at once
// with the time of day of the start of pulse mode plus the monotonic time
// elapsed since, modulo 24 hours, and sends SERIAL_PULSE. It runs with
// SCHED_FIFO meanwhile when the system allows it, and with its former
// policy again afterwards; leaving pulse mode brings the data events back.
//
// Failures give their error numbers: the system's errno, or the program's
// own 1247 (already open), 6 (not open), 1460 (time-out) and 110 (write on
// a closed port, without a message).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include <pthread.h>

#include "advSerialBase.h"
#include "advSerialLines.h"

class advSerialMSW : public advSerialBase
{
public:
    enum : int
    {
        ERROR_ALREADY_OPEN = 1247,
        ERROR_NOT_OPEN = 6,
        ERROR_TIMEOUT = 1460,
        ERROR_CLOSED_WRITE = 110
    };
    // The most bytes the ring holds; older bytes make room for newer ones.
    static constexpr long kMaxHeld = 1048575;

    explicit advSerialMSW(wxEvtHandler* owner);
    // Closes the port.
    ~advSerialMSW() override;

    // 0, or the error number (see above), reported by a SERIAL 2 event.
    int Open(int port, int speed, int byteSize, int parity, int stopBits, int handshake);
    // Stops and joins the reader thread, then closes the port; no event of
    // the port arrives afterwards. Nothing when closed.
    void Close() override;
    bool IsOpened() const override { return m_fd >= 0; }
    bool List(wxArrayString& names) override;
    wxString Error(const wxString& message) override;
    // The bytes that have arrived, at most `size`, without waiting.
    int ReadBuffer(void* buffer, int size) override;
    // Writes all, waiting for room at most the time the bytes take on the
    // line plus a second (the port may be held by flow control).
    int WriteBuffer(const void* bytes, int count) override;
    // UTF-8, or Windows-1252 when utf8 is false.
    int WriteString(const wxString& text, bool utf8) override;
    bool FlushPort() override;
    // Appends every byte that has arrived to the ring (a 2048-byte one is
    // made when none is set), in reads of at most 2048 bytes. The ring keeps
    // at most kMaxHeld bytes: the oldest go first.
    bool ReadToCircularBuffer() override;
    bool SetEventMask() override;
    bool RestorePriorityClass() override;
    int ThreadProc() override;
    // Re-arms the data event, or sends it at once when bytes are waiting.
    void ReStartEvent();

    // 0 and the byte count read, or an error number.
    int Read(void* buffer, int size, int& bytesRead);
    // 0 and the byte count written, or an error number; waits for room at
    // most timeoutMs.
    int Write(const void* bytes, int count, int& bytesWritten, int timeoutMs);
    int Flush();
    // The modem lines now; false with a failure event.
    bool GetCommModemStatus(int& lines);

    int GetLastError() const { return m_lastError; }
    bool IsPulseMode() const { return m_pulseMode.load(); }
    bool IsDataArmed();
    // Whether the reader thread runs with SCHED_FIFO (pulse mode, when allowed).
    bool IsRealTime() const { return m_realTime; }
    // Bytes dropped from the ring to keep it within kMaxHeld.
    long GetDroppedCount() const { return m_dropped; }

    void SetPulsePolarity(advPulsePolarity polarity) { m_polarity = polarity; }
    advPulsePolarity GetPulsePolarity() const { return m_polarity.load(); }
    // The sources of pulse mode (tests give their own); set while closed.
    void SetLines(std::unique_ptr<advSerialLines> lines);
    void SetClock(std::shared_ptr<advSerialClock> clock);

    // The system's description of an error number, or the program's own.
    static wxString DescribeError(int error);

private:
    // Sets the last error from errno (or the given number) and reports.
    int Fail(const wxString& message, int error);
    void WakeThread();
    void DrainWake();
    static void* ThreadEntry(void* port);
    // Pulse mode's round: wait for a line change and send it.
    void PulseRound();
    // Data mode's round: wait for bytes (while armed) or a wake.
    void DataRound();
    void WaitForWake();
    // Main thread: re-arms the data event (false), or disarms it and tells
    // that bytes are waiting (true).
    bool ArmOrAnnounce();
    bool BytesWaiting() const;

    int m_fd = -1;
    int m_wakeFd = -1;
    int m_pollFd = -1;
    int m_lastError = 0;
    int m_port = 0;
    int m_speed = 0;
    int m_bitsPerByte = 10;
    pthread_t m_thread{};
    bool m_threadRunning = false;
    std::atomic<bool> m_stop{false};

    std::mutex m_lock;
    bool m_dataArmed = true;

    std::atomic<bool> m_pulseMode{false};
    std::atomic<advPulsePolarity> m_polarity{advPulsePolarity::Change};
    std::unique_ptr<advSerialLines> m_lines;
    std::shared_ptr<advSerialClock> m_clock;
    int64_t m_startMicroseconds = 0;
    int32_t m_startTimeOfDay = 0;
    int m_startLines = 0;
    // The reader thread's policy before pulse mode.
    int m_savedPolicy = 0;
    int m_savedPriority = 0;
    bool m_realTime = false;
    long m_dropped = 0;
};
