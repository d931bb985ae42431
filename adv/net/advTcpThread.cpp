/*
 * Sends one message over a non-blocking TCP socket from a worker thread and carries the result
 * back to the main thread. The constructor turns the text into bytes; Entry then connects, sends
 * and, if asked, reads the reply, each step running only when the one before it succeeded. Socket
 * waits go through one poll helper with a shared atomic timeout. The destination travels as a weak
 * reference from constructor to thread to main-thread callback.
 */
#include "advTcpThread.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <utility>

#include <wx/app.h>
#include <wx/weakref.h>

#include "advCharset.h"

wxDEFINE_EVENT(advEVT_TCP_REPLY, wxThreadEvent);

// Held by shared pointer so the thread can pass it on without copying the weak reference, which
// links itself into the handler's unlocked tracking list.
struct tcpThread::Target
{
    wxWeakRef<wxEvtHandler> handler;
};

namespace advTcpThreadDetail
{
std::atomic<long> g_waitMs{1000};

// Hang-up and error count as ready too, so the caller's next socket call reports what happened. A
// signal restarts the poll with the full time.
bool WaitFor(int fd, short events)
{
    pollfd p{};
    p.fd = fd;
    p.events = events;
    int rc;
    do
        rc = ::poll(&p, 1, static_cast<int>(g_waitMs.load()));
    while (rc < 0 && errno == EINTR);
    return rc > 0 && (p.revents & (events | POLLHUP | POLLERR)) != 0;
}

// A connected socket to the host's IPv4 address, within the wait; -1 otherwise.
int Connect(const std::string& host, unsigned short port)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (host.empty() || ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found)
        return -1;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    bool connected = false;
    if (fd >= 0)
    {
        if (::connect(fd, found->ai_addr, found->ai_addrlen) == 0)
            connected = true;
        else if (errno == EINPROGRESS && WaitFor(fd, POLLOUT))
        {
            // Writable only means the attempt has ended; a refused connection gets here too, and
            // SO_ERROR tells the two apart.
            int error = 0;
            socklen_t length = sizeof error;
            connected = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
        }
    }
    ::freeaddrinfo(found);
    if (!connected && fd >= 0)
        ::close(fd);
    return connected ? fd : -1;
}

// Every byte, each write waited for at most the wait; the count written.
size_t SendAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size())
    {
        // MSG_NOSIGNAL makes a closed peer an EPIPE error instead of a SIGPIPE, which by default
        // ends the process.
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n > 0)
            done += static_cast<size_t>(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(fd, POLLOUT))
            continue;
        else
            break;
    }
    return done;
}
} // namespace advTcpThreadDetail

tcpThread::tcpThread(wxEvtHandler* destination, int eventId, const wxString& hostName, unsigned short port,
                     const wxString& text, bool readReply, bool postWithoutReply)
    : wxThread(wxTHREAD_DETACHED), m_target(std::make_shared<Target>()), m_eventId(eventId),
      m_host(advCharset::ToUTF8(hostName)), m_port(port), m_bytes(advCharset::ToUTF8(text)), m_readReply(readReply),
      m_postWithoutReply(postWithoutReply), m_hasDestination(destination != nullptr)
{
    m_target->handler = destination;
    // The zero byte counts as sent: the text "AB" makes 3 bytes, and 3 is the integer the event
    // reports.
    m_bytes.push_back('\0');
}

long tcpThread::GetWaitMs()
{
    return advTcpThreadDetail::g_waitMs.load();
}

void tcpThread::SetWaitMs(long milliseconds)
{
    // A negative timeout would make poll wait forever.
    advTcpThreadDetail::g_waitMs.store(milliseconds < 0 ? 0 : milliseconds);
}

wxThread::ExitCode tcpThread::Entry()
{
    using namespace advTcpThreadDetail;
    // The destination is only ever looked at on the main thread, where it
    // may have gone meanwhile; the target goes back there in every case, so
    // that its weak reference is also released there.
    std::shared_ptr<Target> target = std::move(m_target);
    bool post = false;
    size_t written = 0;
    std::string reply;
    if (!m_hasDestination)
        return nullptr; // nobody to tell: nothing is sent
    const int fd = Connect(m_host, m_port);
    if (fd >= 0)
    {
        written = SendAll(fd, m_bytes);
        if (written == m_bytes.size())
        {
            if (m_readReply)
            {
                if (WaitFor(fd, POLLIN))
                {
                    // Blocks of up to 255 bytes, until one comes short.
                    char block[255];
                    ssize_t n;
                    // MSG_DONTWAIT ends the loop when nothing more has arrived: 600 waiting bytes
                    // come as 255, 255 and 90, while exactly 510 take a third call, which returns
                    // 0 or -1.
                    do
                    {
                        do
                            n = ::recv(fd, block, sizeof block, MSG_DONTWAIT);
                        while (n < 0 && errno == EINTR);
                        if (n > 0)
                            reply.append(block, static_cast<size_t>(n));
                    } while (n == static_cast<ssize_t>(sizeof block));
                    // Set even when the peer closed without sending; the event then carries an
                    // empty text.
                    post = true;
                }
            }
            else
                post = m_postWithoutReply;
        }
        ::close(fd);
    }
    wxAppConsole* app = wxAppConsole::GetInstance();
    if (!app)
        return nullptr;
    // Copied because the detached thread object may be gone before the callback runs.
    const int id = m_eventId;
    app->CallAfter([target = std::move(target), post, id, written, reply = std::move(reply)] {
        wxEvtHandler* destination = target->handler.get();
        if (!post || !destination)
            return;
        wxThreadEvent event(advEVT_TCP_REPLY, id);
        event.SetInt(static_cast<int>(written));
        event.SetString(advCharset::FromCP1252(reply.data(), reply.size()));
        destination->QueueEvent(event.Clone());
    });
    return nullptr;
}
