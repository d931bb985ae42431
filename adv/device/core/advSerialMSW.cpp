/*
 * Drives one serial port on Linux: it configures the terminal device, reads and writes it, and
 * runs a reader thread that turns arrivals and line changes into queued events. Open starts the
 * thread, which loops in ThreadProc through DataRound or, while m_pulseMode is set, PulseRound. In
 * data mode an arrival is announced once; m_dataArmed, guarded by m_lock, then stays false until
 * the consumer has read and calls ReStartEvent. SetEventMask and RestorePriorityClass switch the
 * mode, and a write to m_wakeFd makes the thread look at its flags again. Close joins the thread
 * before it closes the descriptors.
 */
#include "advSerialMSW.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#include "advCharset.h"
#include "advCircularBuffer.h"
#include "advSerialLines.h"
#include "advSerialPorts.h"
#include "advTools.h"

namespace
{
constexpr int kBlock = 2048;
constexpr int kMaxErrorText = 1024;
constexpr int64_t kDayMilliseconds = 86400000;
// SCHED_FIFO priority of a reader thread in pulse mode: above every normal
// thread, below the system's own real-time threads (interrupt threads run
// at 50), which deliver the line changes it waits for.
constexpr int kRealTimePriority = 10;

struct Speed
{
    int bits;
    speed_t code;
};
constexpr Speed kSpeeds[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

// Only the speeds of the table are accepted, as termios takes its own B codes: 9600 gives B9600,
// while 9601 returns false and leaves the code untouched.
bool SpeedCode(int bits, speed_t& code)
{
    for (const Speed& speed : kSpeeds)
        if (speed.bits == bits)
        {
            code = speed.code;
            return true;
        }
    return false;
}

// The c_cflag bits the line settings decide, and their wanted values.
constexpr tcflag_t kLineBits = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB;

// The byte size must be 5 to 8, since it indexes the table unchecked; Open tests it first. Parity
// 1 is odd, 2 even, 3 mark and 4 space, the last two made with CMSPAR. Any stopBits but 0 sets
// CSTOPB, so 7, 2, 1 gives CS7 | PARENB | CSTOPB.
tcflag_t LineBits(int byteSize, int parity, int stopBits)
{
    static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    tcflag_t bits = sizes[byteSize - 5];
    switch (parity)
    {
    case 1: bits |= PARENB | PARODD; break;
    case 2: bits |= PARENB; break;
    case 3: bits |= PARENB | CMSPAR | PARODD; break;
    case 4: bits |= PARENB | CMSPAR; break;
    default: break;
    }
    if (stopBits != 0)
        bits |= CSTOPB;
    return bits;
}
// The slaves of the pseudo-terminals have the major numbers 136 to 143.
bool IsPseudoTerminal(int fd)
{
    struct stat status = {};
    return ::fstat(fd, &status) == 0 && S_ISCHR(status.st_mode) && major(status.st_rdev) >= 136 &&
           major(status.st_rdev) <= 143;
}
} // namespace

// ================================================================= lifetime

advSerialMSW::advSerialMSW(wxEvtHandler* owner)
    : advSerialBase(owner), m_lines(std::make_unique<advSerialModemLines>()),
      m_clock(std::make_shared<advSerialSystemClock>())
{
}

advSerialMSW::~advSerialMSW()
{
    // The reader thread works on a plain pointer to this object, so it must be joined before the
    // members are destroyed.
    Close();
}

void advSerialMSW::SetLines(std::unique_ptr<advSerialLines> lines)
{
    // The reader thread uses m_lines without a lock, so it is replaced only while the port is
    // closed. Null is refused because Open and Close call through the pointer without a test.
    if (advTools::Assert(!IsOpened() && lines != nullptr))
        m_lines = std::move(lines);
}

void advSerialMSW::SetClock(std::shared_ptr<advSerialClock> clock)
{
    // The same rule as for the lines: the thread reads the clock without a lock.
    if (advTools::Assert(!IsOpened() && clock != nullptr))
        m_clock = std::move(clock);
}

// =================================================================== errors

wxString advSerialMSW::DescribeError(int error)
{
    switch (error)
    {
    case ERROR_ALREADY_OPEN: return L"le port est d\u00e9j\u00e0 ouvert";
    case ERROR_NOT_OPEN: return L"le port n'est pas ouvert";
    case ERROR_TIMEOUT: return L"d\u00e9lai d\u00e9pass\u00e9";
    case ERROR_CLOSED_WRITE: return L"\u00e9criture sur un port ferm\u00e9";
    default: break;
    }
    char buffer[256] = {0};
    // This strerror_r returns the text, which need not lie in the buffer, so its result is used
    // and not the buffer.
    return wxString::FromUTF8(strerror_r(error, buffer, sizeof(buffer)));
}

wxString advSerialMSW::Error(const wxString& message)
{
    if (m_lastError != 0)
    {
        wxString text = message + "\n" + DescribeError(m_lastError);
        if (text.length() > static_cast<size_t>(kMaxErrorText))
            text.Truncate(kMaxErrorText);
        QueueEvent(advEVT_SERIAL, 2, text);
    }
    return message;
}

int advSerialMSW::Fail(const wxString& message, int error)
{
    // Zero would read as success to the callers, so it becomes EIO. The code is stored before
    // Error runs, which queues nothing while m_lastError is 0.
    m_lastError = error != 0 ? error : EIO;
    Error(message);
    return m_lastError;
}

// ================================================================== opening

int advSerialMSW::Open(int port, int speed, int byteSize, int parity, int stopBits, int handshake)
{
    m_lastError = 0;
    if (IsOpened())
        return Fail("advSerialMSW::Open : Port already opened", ERROR_ALREADY_OPEN);
    speed_t speedCode = B0;
    // The settings are checked before the device is touched, so a bad value leaves the port as it
    // was.
    if (byteSize < 5 || byteSize > 8 || parity < 0 || parity > 4 || stopBits < 0 || stopBits > 2 ||
        !SpeedCode(speed, speedCode))
        return Fail("advSerialMSW::Open : Unable to set DCB information", EINVAL);

    const wxString path = advSerialPorts::GetPath(port);
    // A number without a path still gets a name for the message: port 7 is reported as COM7.
    const wxString device = path.empty() ? wxString::Format("COM%d", port) : path;
    const wxString unable = "advSerialMSW::Open : Unable to open port " + device;
    if (path.empty())
        return Fail(unable, ENOENT);
    // O_NONBLOCK keeps the open from waiting for a carrier and makes a full port answer EAGAIN,
    // which Write relies on. O_NOCTTY keeps the port from becoming the controlling terminal of the
    // program.
    const int fd = ::open(path.utf8_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Fail(unable, errno);
    // Only a terminal is a port; one program at a time holds it.
    int error = 0;
    if (!::isatty(fd))
        error = ENOTTY;
    else if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        error = errno == EWOULDBLOCK ? EBUSY : errno;
    // The descriptor is not yet in m_fd, so Close would not find it and it is closed here; the
    // failures further down go through failClosing.
    if (error != 0)
    {
        ::close(fd);
        return Fail(unable, error);
    }
    ::ioctl(fd, TIOCEXCL);
    m_fd = fd;

    // The order matters: Close drops the queued events, so the failure is reported after it or its
    // event would be lost. The code is an argument, so errno has been read before Close can change
    // it.
    auto failClosing = [this](const char* message, int code) {
        Close();
        return Fail(message, code);
    };
    // The reader thread waits on both: the wake descriptor, and the port
    // edge-triggered, so that each arrival wakes it once whether or not the
    // consumer has read what came before.
    m_wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    m_pollFd = ::epoll_create1(EPOLL_CLOEXEC);
    if (m_wakeFd < 0 || m_pollFd < 0)
        return failClosing("advSerialMSW::Open : Unable to create event", errno);
    epoll_event wake = {};
    wake.events = EPOLLIN;
    wake.data.fd = m_wakeFd;
    epoll_event data = {};
    data.events = EPOLLIN | EPOLLET;
    data.data.fd = m_fd;
    if (::epoll_ctl(m_pollFd, EPOLL_CTL_ADD, m_wakeFd, &wake) != 0 ||
        ::epoll_ctl(m_pollFd, EPOLL_CTL_ADD, m_fd, &data) != 0)
        return failClosing("advSerialMSW::Open : Unable to create event", errno);

    termios settings = {};
    if (::tcgetattr(m_fd, &settings) != 0)
        return failClosing("advSerialMSW::Open : Unable to obtain DCB information", errno);
    // Taken before the lines below clear these flags, so that an unknown handshake value leaves
    // the flow control as it was.
    const tcflag_t keptFlow = settings.c_cflag & CRTSCTS;
    const tcflag_t keptSoftFlow = settings.c_iflag & (IXON | IXOFF);
    // Raw bytes: no echo, no line editing, no translation, no signals.
    ::cfmakeraw(&settings);
    // CLOCAL makes the driver ignore the carrier, so a device that does not raise it can still be
    // used; CREAD turns the receiver on.
    settings.c_cflag |= CLOCAL | CREAD;
    settings.c_cflag = (settings.c_cflag & ~kLineBits) | LineBits(byteSize, parity, stopBits);
    settings.c_iflag &= ~(INPCK | IXON | IXOFF | IXANY);
    if (parity != 0)
        settings.c_iflag |= INPCK;
    settings.c_cflag &= ~CRTSCTS;
    switch (handshake)
    {
    case 0: break;
    case 1: settings.c_cflag |= CRTSCTS; break;
    case 2: settings.c_iflag |= IXON | IXOFF; break;
    default:
        advTools::Assert(false);
        settings.c_cflag |= keptFlow;
        settings.c_iflag |= keptSoftFlow;
        break;
    }
    // Reads return at once with what is there.
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    ::cfsetispeed(&settings, speedCode);
    ::cfsetospeed(&settings, speedCode);
    // tcsetattr reports success when it could make any of the changes, so success here does not
    // prove that all were made; hence the reading back below.
    if (::tcsetattr(m_fd, TCSANOW, &settings) != 0)
        return failClosing("advSerialMSW::Open : Unable to set DCB information", errno);
    // The driver may drop what it cannot do (stick parity, a byte size, a
    // speed). A pseudo-terminal has no line: it keeps eight bits without
    // parity whatever it is told.
    termios applied = {};
    const tcflag_t checked = IsPseudoTerminal(m_fd) ? kLineBits & ~(CSIZE | PARENB) : kLineBits;
    if (::tcgetattr(m_fd, &applied) != 0 || (applied.c_cflag & checked) != (settings.c_cflag & checked) ||
        ::cfgetospeed(&applied) != speedCode)
        return failClosing("advSerialMSW::Open : Unable to set DCB information", EINVAL);
    // The result is not looked at: a port that refuses to set its output lines still opens.
    if (handshake == 0 || handshake == 2)
        m_lines->SetOutputs(m_fd, false, false);
    else if (handshake == 1)
        m_lines->SetOutputs(m_fd, true, true);

    m_port = port;
    m_speed = speed;
    // Start bit, data, parity and stop bits: 8 bits without parity and one stop bit make 10, while
    // 7 bits with parity and two stop bits make 11. WriteBuffer derives its timeout from this.
    m_bitsPerByte = 1 + byteSize + (parity != 0 ? 1 : 0) + (stopBits != 0 ? 2 : 1);
    // Cleared before the thread exists, as ThreadProc tests it first and would end at once if it
    // were set.
    m_stop = false;
    if (::pthread_create(&m_thread, nullptr, &advSerialMSW::ThreadEntry, this) != 0)
        return failClosing("advSerialMSW::Open : Unable to start COM watcher thread", errno);
    // Close and the pulse mode methods use m_thread only while this is set.
    m_threadRunning = true;

    const char* mode = handshake == 1 ? ":RTS/CTS" : handshake == 2 ? ":XON/XOFF" : "";
    // Port 3 at 9600 with handshake 1 gives "SERIAL COM3 9600:RTS/CTS OK ...".
    QueueEvent(advEVT_SERIAL, 1, wxString::Format("SERIAL COM%-d %-d%s OK ...", port, speed, mode));
    return 0;
}

// May be called on a closed or half opened port, and twice, since each step tests what there is to
// undo.
void advSerialMSW::Close()
{
    if (m_threadRunning)
    {
        // The flag is set before the two wakes, so that the thread finds it when it comes back to
        // its loop. The descriptor ends a wait in epoll or poll; m_lines->Wake ends one in
        // TIOCMIWAIT, which cannot watch a descriptor.
        m_stop = true;
        WakeThread();
        m_lines->Wake();
        ::pthread_join(m_thread, nullptr);
        m_threadRunning = false;
    }
    m_realTime = false;
    m_pulseMode = false;
    // The descriptors are closed after the join; otherwise the thread could still use a number
    // that the system has already given to another file.
    if (m_fd >= 0)
    {
        ::ioctl(m_fd, TIOCNXCL);
        ::close(m_fd);
        m_fd = -1;
    }
    for (int* fd : {&m_wakeFd, &m_pollFd})
        if (*fd >= 0)
        {
            ::close(*fd);
            *fd = -1;
        }
    m_stop = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // The next Open starts armed, so that its first arrival is announced.
        m_dataArmed = true;
    }
    // Done after the join, when the thread can queue nothing more; an earlier call would let its
    // last events through.
    DropQueuedEvents();
}

bool advSerialMSW::List(wxArrayString& names)
{
    for (const wxString& name : advSerialPorts::GetNames())
        names.Add(name);
    return true;
}

// ========================================================== reading, writing

int advSerialMSW::Read(void* buffer, int size, int& bytesRead)
{
    m_lastError = 0;
    bytesRead = 0;
    if (m_fd < 0)
        return Fail("advSerialMSW::Read : Device is not opened", ERROR_NOT_OPEN);
    int available = 0;
    if (::ioctl(m_fd, FIONREAD, &available) != 0)
        return Fail("advSerialMSW::Read : Unable to read the data", errno);
    // Nothing waiting, or a size that is not positive, returns 0 with bytesRead 0. This is no
    // error, so callers must look at the count as well as the result.
    const int wanted = std::min(available, size);
    if (wanted <= 0)
        return 0;
    const ssize_t count = ::read(m_fd, buffer, static_cast<size_t>(wanted));
    // EAGAIN and EINTR count as an empty port and queue no failure.
    if (count < 0)
        return errno == EAGAIN || errno == EINTR ? 0 : Fail("advSerialMSW::Read : Unable to read the data", errno);
    bytesRead = static_cast<int>(count);
    return 0;
}

int advSerialMSW::Write(const void* bytes, int count, int& bytesWritten, int timeoutMs)
{
    m_lastError = 0;
    bytesWritten = 0;
    // Returned without Fail, so a write to a closed port sets m_lastError but sends the owner no
    // event.
    if (m_fd < 0)
        return m_lastError = ERROR_CLOSED_WRITE;
    using Clock = std::chrono::steady_clock;
    // One deadline covers the whole block, however many partial writes it takes. With a timeout of
    // 0 or less, what fits at once is written and the rest ends as a timeout.
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    const auto* data = static_cast<const unsigned char*>(bytes);
    while (bytesWritten < count)
    {
        const ssize_t written = ::write(m_fd, data + bytesWritten, static_cast<size_t>(count - bytesWritten));
        if (written > 0)
        {
            // The port may take just a part; the next round goes on behind it, and after a failure
            // bytesWritten tells how much went out.
            bytesWritten += static_cast<int>(written);
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && errno != EAGAIN)
            return Fail("advSerialMSW::Write : Unable to write the data", errno);
        // The port's buffer is full (flow control, a slow line): wait for room.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return Fail("advSerialMSW::Write : Error timeout", ERROR_TIMEOUT);
        pollfd entry = {m_fd, POLLOUT, 0};
        // A poll that ran out of time or was interrupted falls through to another write, and the
        // test of the deadline above ends the loop.
        if (::poll(&entry, 1, static_cast<int>(left)) < 0 && errno != EINTR)
            return Fail("advSerialMSW::Write : Unable to wait until data has been sent", errno);
    }
    return 0;
}

int advSerialMSW::ReadBuffer(void* buffer, int size)
{
    int count = 0;
    // An error and an empty port both give 0; m_lastError tells them apart.
    return Read(buffer, size, count) == 0 ? count : 0;
}

int advSerialMSW::WriteBuffer(const void* bytes, int count)
{
    if (count <= 0)
        return 0;
    // The time the bytes need on the line, plus a second of slack: 480 bytes of 10 bits at 9600
    // take 500 ms, so the timeout is 1500 ms. The product is made in long long so that a large
    // count does not overflow, and the timeout is capped at ten minutes.
    const long long lineMs = m_speed > 0 ? static_cast<long long>(count) * m_bitsPerByte * 1000 / m_speed : 0;
    int written = 0;
    // After a failure the caller gets 0, even when some of the bytes were sent.
    return Write(bytes, count, written, static_cast<int>(std::min(lineMs + 1000, 600000LL))) == 0 ? written : 0;
}

int advSerialMSW::WriteString(const wxString& text, bool utf8)
{
    // The count returned is one of encoded bytes, not characters: an e with an acute accent is two
    // bytes in UTF-8 and one in CP1252.
    const std::string bytes = utf8 ? std::string(text.utf8_str()) : advCharset::ToCP1252(text);
    return WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
}

int advSerialMSW::Flush()
{
    m_lastError = 0;
    if (m_fd < 0)
        return Fail("advSerialMSW::Flush : Device is not opened", ERROR_NOT_OPEN);
    // Drops both the input not yet read and the output not yet sent; bytes already in the ring
    // stay there.
    if (::tcflush(m_fd, TCIOFLUSH) != 0)
        return Fail("advSerialMSW::Flush : Error PurgeComm", errno);
    return 0;
}

bool advSerialMSW::FlushPort()
{
    if (!advTools::Assert(IsOpened()))
        return false;
    // A failure reaches the owner as an event; the result here is true all the same.
    Flush();
    return true;
}

bool advSerialMSW::ReadToCircularBuffer()
{
    // The ring is made at the first read when none was set.
    if (!m_buffer)
        m_buffer = std::make_unique<advCircularBuffer>(kBlock);
    unsigned char block[kBlock];
    for (;;)
    {
        int count = 0;
        if (Read(block, kBlock, count) != 0 || count <= 0)
            break;
        // A stream that never ends a record must not grow the ring without
        // end: the oldest bytes make room.
        const long excess = m_buffer->GetCount() + count - kMaxHeld;
        if (excess > 0)
        {
            // With the ring at its limit and 100 bytes arriving, the 100 oldest go. The cut never
            // exceeds what the ring holds, and m_dropped adds up the loss.
            const long cut = std::min(excess, m_buffer->GetCount());
            m_buffer->Cut(cut);
            m_dropped += cut;
        }
        m_buffer->WriteBytes(block, static_cast<size_t>(count));
        // A short block means that the port was empty at that moment; what comes later is
        // announced once the consumer calls ReStartEvent.
        if (count < kBlock)
            break;
    }
    return true;
}

// ============================================================== data events

bool advSerialMSW::IsDataArmed()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_dataArmed;
}

void advSerialMSW::ReStartEvent()
{
    // The event is queued after ArmOrAnnounce has released m_lock, so the lock is never held while
    // queueing.
    if (m_fd >= 0 && ArmOrAnnounce())
        QueueEvent(advEVT_SERIAL, 0);
}

bool advSerialMSW::BytesWaiting() const
{
    int available = 0;
    // FIONREAD counts the bytes without taking them, so the reader thread can ask while the data
    // stays for the consumer.
    return ::ioctl(m_fd, FIONREAD, &available) == 0 && available > 0;
}

// Returns true when the caller must queue SERIAL 0. Bytes already waiting give no new edge in
// epoll, so merely arming would leave them unannounced. The test and the flag share the lock with
// DataRound: a byte that arrives just after the test finds the flag armed there.
bool advSerialMSW::ArmOrAnnounce()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Bytes that came meanwhile are waiting: the thread saw them disarmed.
    if (!m_pulseMode && BytesWaiting())
    {
        m_dataArmed = false;
        return true;
    }
    m_dataArmed = true;
    return false;
}

// =============================================================== pulse mode

bool advSerialMSW::GetCommModemStatus(int& lines)
{
    lines = 0;
    if (m_fd < 0 || !m_lines->Read(m_fd, lines))
    {
        Fail("advSerialMSW::GetCommModemStatus : Unable to obtain the modem status", m_fd < 0 ? ERROR_NOT_OPEN : errno);
        return false;
    }
    return true;
}

bool advSerialMSW::SetEventMask()
{
    m_lastError = 0;
    if (m_pulseMode)
        return true;
    // The counters are taken before the starting levels, so a change between the two is still
    // reported by the first wait.
    if (m_fd < 0 || !m_lines->Start(m_fd))
    {
        Fail("advSerialMSW::SetMask : Unable to set event mask", m_fd < 0 ? ERROR_NOT_OPEN : errno);
        return false;
    }
    if (!GetCommModemStatus(m_startLines))
        return false;
    // The two clocks are read together as a pair: PulseRound adds the monotonic time elapsed to
    // this time of day, so setting the system clock during pulse mode does not shift the times.
    m_startMicroseconds = m_clock->MonotonicMicroseconds();
    m_startTimeOfDay = m_clock->TimeOfDayMilliseconds();
    m_lines->SetOutputs(m_fd, true, false);
    if (m_threadRunning)
    {
        // The thread's own policy and priority are saved for RestorePriorityClass to put back.
        sched_param saved = {};
        if (::pthread_getschedparam(m_thread, &m_savedPolicy, &saved) == 0)
        {
            m_savedPriority = saved.sched_priority;
            sched_param realTime = {};
            realTime.sched_priority = std::min(kRealTimePriority, ::sched_get_priority_max(SCHED_FIFO));
            // Without the right to (no CAP_SYS_NICE, no rtprio limit) the
            // thread keeps its policy: the times are still taken on it.
            m_realTime = ::pthread_setschedparam(m_thread, SCHED_FIFO, &realTime) == 0;
        }
    }
    // The thread reads the start values once it sees pulse mode.
    m_pulseMode = true;
    // The thread may be asleep in epoll_wait with no data coming; the wake sends it back to
    // ThreadProc, where it sees the new mode.
    WakeThread();
    return true;
}

bool advSerialMSW::RestorePriorityClass()
{
    if (!advTools::Assert(m_pulseMode.load()))
        return false;
    // Skipped when the real-time policy was never granted, as there is then nothing to put back.
    if (m_realTime && m_threadRunning)
    {
        sched_param saved = {};
        saved.sched_priority = m_savedPriority;
        advTools::Assert(::pthread_setschedparam(m_thread, m_savedPolicy, &saved) == 0);
    }
    m_realTime = false;
    // Cleared before the wakes, or the thread could go straight back into WaitChange. It must also
    // precede ArmOrAnnounce, which announces nothing while pulse mode is on.
    m_pulseMode = false;
    WakeThread();
    m_lines->Wake();
    // Back to data events: bytes that came meanwhile are announced.
    if (ArmOrAnnounce())
        QueueEvent(advEVT_SERIAL, 0);
    return true;
}

// ============================================================ reader thread

void* advSerialMSW::ThreadEntry(void* port)
{
    static_cast<advSerialMSW*>(port)->ThreadProc();
    return nullptr;
}

int advSerialMSW::ThreadProc()
{
    // Stop and mode are tested between rounds only, so whoever changes either must also wake the
    // thread.
    while (!m_stop)
    {
        if (m_pulseMode)
            PulseRound();
        else
            DataRound();
    }
    return 0;
}

void advSerialMSW::WakeThread()
{
    if (m_wakeFd < 0)
        return;
    const uint64_t one = 1;
    // An eventfd adds up what is written, so several wakes before a drain merge into one. That is
    // enough, because the thread reads the flags and not the count.
    [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof(one));
}

void advSerialMSW::DrainWake()
{
    uint64_t count = 0;
    // One read resets the whole count. The descriptor does not block, so draining without a
    // pending wake returns at once.
    [[maybe_unused]] const ssize_t read = ::read(m_wakeFd, &count, sizeof(count));
}

// Parks the thread after a failed wait until Close or a change of mode wakes it; going round again
// at once could repeat the same failure event without end.
void advSerialMSW::WaitForWake()
{
    pollfd entry = {m_wakeFd, POLLIN, 0};
    while (::poll(&entry, 1, -1) < 0 && errno == EINTR)
    {
    }
    DrainWake();
}

void advSerialMSW::DataRound()
{
    epoll_event ready[2];
    // Two entries are enough, as Open registers two descriptors. There is no timeout: stopping
    // depends on the wake descriptor.
    const int count = ::epoll_wait(m_pollFd, ready, 2, -1);
    if (count < 0)
    {
        if (errno == EINTR)
            return;
        QueueEvent(advEVT_SERIAL, 2, "advSerialMSW::WaitEvent : Unable to wait for COM event\n" + DescribeError(errno));
        WaitForWake();
        return;
    }
    for (int i = 0; i < count; ++i)
    {
        if (ready[i].data.fd == m_wakeFd)
        {
            DrainWake();
            // Goes on with the loop, since the port may be ready in the same batch and its edge
            // would not be reported again.
            continue;
        }
        if (ready[i].events & EPOLLIN)
        {
            // One announcement until the consumer re-arms, which announces
            // what came meanwhile. An arrival the consumer has already read
            // is not announced.
            bool announce = false;
            {
                std::lock_guard<std::mutex> guard(m_lock);
                // Testing and disarming under one lock keeps ReStartEvent, on another thread, from
                // announcing the same bytes a second time.
                announce = m_dataArmed && BytesWaiting();
                if (announce)
                    m_dataArmed = false;
            }
            if (announce)
                QueueEvent(advEVT_SERIAL, 0);
        }
        else if (ready[i].events & (EPOLLHUP | EPOLLERR))
            QueueEvent(advEVT_SERIAL, 2,
                       "advSerialMSW::ThreadProc : Unable to obtain COM status\n" + DescribeError(EIO));
    }
}

void advSerialMSW::PulseRound()
{
    int changed = 0;
    const advSerialLines::Wait result = m_lines->WaitChange(m_fd, m_wakeFd, changed);
    // Saved first, because the clock call below may change errno before the failure is described.
    const int waitError = errno;
    // The time of the change is taken here, before anything else runs.
    const int64_t now = m_clock->MonotonicMicroseconds();
    if (result == advSerialLines::Wait::Woken)
    {
        // The wait can also end by the signal alone, with nothing to drain; the read then simply
        // returns.
        DrainWake();
        return;
    }
    if (result == advSerialLines::Wait::Failed)
    {
        QueueEvent(advEVT_SERIAL, 2,
                   "advSerialMSW::WaitEvent : Unable to wait for COM event\n" + DescribeError(waitError));
        WaitForWake();
        return;
    }
    int lines = 0;
    if (!m_lines->Read(m_fd, lines))
        QueueEvent(advEVT_SERIAL, 2, "advSerialMSW::ThreadProc : Unable to obtain COM status\n" + DescribeError(errno));
    int bits = 0;
    for (int line : {advSerialLines::CTS, advSerialLines::RLSD, advSerialLines::RING, advSerialLines::DSR})
    {
        // Lines that did not move are left out, even when they are asserted.
        if (!(changed & line))
            continue;
        // If CTS was on at the start and is now off, Change gives (0 ^ 1) & 1 and sets the bit,
        // while Level gives 0. A pulse that is already over may leave no bit set; the event is
        // queued even then.
        const bool holds =
            m_polarity.load() == advPulsePolarity::Change ? ((lines ^ m_startLines) & line) != 0 : (lines & line) != 0;
        if (holds)
            bits |= line;
    }
    // One rule for midnight: times of day wrap at 24 hours.
    int64_t time = (m_startTimeOfDay + (now - m_startMicroseconds) / 1000) % kDayMilliseconds;
    // A start at 86399000 with 2500000 microseconds elapsed gives 86401500, which wraps to 1500,
    // just after midnight. The remainder takes the sign of the dividend in C++, so a negative sum
    // is moved up by one day.
    if (time < 0)
        time += kDayMilliseconds;
    QueueEvent(advEVT_SERIAL_PULSE, bits, wxString(), static_cast<long>(time));
}
