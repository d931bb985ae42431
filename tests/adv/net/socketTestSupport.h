// What the socket tests share: the main thread's event loop pumped until a
// condition holds (with a bound), and plain system sockets as the other end.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/socket.h>

#include "advCircularBuffer.h"

// A test with the main thread's event loop running while it waits.
class SocketLoopTest : public ::testing::Test
{
protected:
    // Runs the loop until the condition holds; false after the bound.
    bool PumpUntil(const std::function<bool()>& done, int limitMs = 10000)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            m_loop.DispatchTimeout(5);
            wxAppConsole::GetInstance()->ProcessPendingEvents();
        }
        return true;
    }
    // Runs what is ready now, a few rounds (for "nothing happens" checks
    // that follow a step whose effect would already be queued).
    void PumpReady()
    {
        for (int i = 0; i < 20; ++i)
        {
            m_loop.DispatchTimeout(0);
            wxAppConsole::GetInstance()->ProcessPendingEvents();
        }
    }

    wxConsoleEventLoop m_loop;
    wxEventLoopActivator m_active{&m_loop};
    // The owner of the sockets under test.
    wxEvtHandler m_owner;
};

// A plain system socket, closed with the object.
class RawSocket
{
public:
    RawSocket() = default;
    explicit RawSocket(int fd) : m_fd(fd) {}
    RawSocket(const RawSocket&) = delete;
    RawSocket& operator=(const RawSocket&) = delete;
    RawSocket(RawSocket&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    RawSocket& operator=(RawSocket&& other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    ~RawSocket() { Close(); }

    // A connection to the local port (blocking connect).
    static RawSocket Connect(int port)
    {
        RawSocket s(::socket(AF_INET, SOCK_STREAM, 0));
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(s.m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
            s.Close();
        return s;
    }
    // The same from another local address (any 127.x.y.z is this machine).
    static RawSocket ConnectFrom(int port, const char* local)
    {
        RawSocket s(::socket(AF_INET, SOCK_STREAM, 0));
        sockaddr_in from{};
        from.sin_family = AF_INET;
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::inet_pton(AF_INET, local, &from.sin_addr) != 1 ||
            ::bind(s.m_fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
            ::connect(s.m_fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0)
            s.Close();
        return s;
    }
    // A listener on a free local port.
    static RawSocket Listen(int& port)
    {
        RawSocket s(::socket(AF_INET, SOCK_STREAM, 0));
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        if (::bind(s.m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(s.m_fd, 8) != 0 ||
            ::getsockname(s.m_fd, reinterpret_cast<sockaddr*>(&a), &length) != 0)
            s.Close();
        port = ntohs(a.sin_port);
        return s;
    }
    // A pending connection, without waiting (invalid when none).
    RawSocket Accept() const
    {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, 0) != 1)
            return RawSocket();
        return RawSocket(::accept(m_fd, nullptr, nullptr));
    }

    bool IsOk() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }
    void Close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    bool Send(const std::string& bytes) const
    {
        size_t done = 0;
        while (done < bytes.size())
        {
            const ssize_t n = ::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }
    // What has arrived within the time (empty when nothing).
    std::string Receive(int waitMs = 0) const
    {
        std::string got;
        pollfd p{m_fd, POLLIN, 0};
        while (::poll(&p, 1, got.empty() ? waitMs : 0) == 1)
        {
            char block[65536];
            const ssize_t n = ::recv(m_fd, block, sizeof block, 0);
            if (n <= 0)
                break;
            got.append(block, static_cast<size_t>(n));
        }
        return got;
    }
    // True once the other end has closed (a read gives end of stream).
    bool PeerClosed() const
    {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, 0) != 1)
            return false;
        char c;
        return ::recv(m_fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
    }
    // Reads and drops what has arrived; true once the other end has closed
    // or reset the connection.
    bool DrainedToEnd() const
    {
        char block[4096];
        while (true)
        {
            const ssize_t n = ::recv(m_fd, block, sizeof block, MSG_DONTWAIT);
            if (n > 0)
                continue;
            if (n < 0 && errno == EINTR)
                continue;
            return n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        }
    }

private:
    int m_fd = -1;
};

// A message of the protocol: the text and its zero byte.
inline std::string Message(const std::string& json)
{
    return json + std::string(1, '\0');
}

// A frame of the window library's message framing.
inline std::string Frame(const std::string& body, uint32_t announced)
{
    std::string f("\xad\xde\xed\xfe", 4);
    for (int i = 0; i < 4; ++i)
        f.push_back(static_cast<char>((announced >> (8 * i)) & 0xFF));
    f += body;
    f += std::string("\xed\xfe\xad\xde\0\0\0\0", 8);
    return f;
}
inline std::string Frame(const std::string& body)
{
    return Frame(body, static_cast<uint32_t>(body.size()));
}

inline wxIPV4address LoopbackAddress(int port)
{
    wxIPV4address a;
    a.Hostname("127.0.0.1");
    a.Service(static_cast<unsigned short>(port));
    return a;
}
