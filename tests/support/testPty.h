// A pseudo-terminal pair for the serial port tests: the program opens the
// slave side as its port, the test plays the device on the master side.
// The test keeps a slave descriptor of its own to read the line settings
// back and to see how many bytes wait at the port. Both ends close with the
// object. Header-only, so that the benchmarks use it too.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include <wx/string.h>

class TestPty
{
public:
    TestPty()
    {
        char name[256] = {0};
        if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
            return;
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
        ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
        ::fcntl(m_slave, F_SETFD, FD_CLOEXEC);
        path = wxString::FromUTF8(name);
    }
    ~TestPty()
    {
        if (m_slave >= 0)
            ::close(m_slave);
        if (m_master >= 0)
            ::close(m_master);
    }
    TestPty(const TestPty&) = delete;
    TestPty& operator=(const TestPty&) = delete;

    bool IsOk() const { return m_master >= 0 && !path.empty(); }

    // The device writes; what the master cannot take now is not written
    // (the count says how much was).
    size_t Write(const std::string& bytes) const
    {
        const ssize_t written = ::write(m_master, bytes.data(), bytes.size());
        return written > 0 ? static_cast<size_t>(written) : 0;
    }
    // What the program wrote to the port and has reached the device.
    std::string Read() const
    {
        std::string bytes;
        char block[4096];
        for (;;)
        {
            const ssize_t count = ::read(m_master, block, sizeof(block));
            if (count <= 0)
                break;
            bytes.append(block, static_cast<size_t>(count));
        }
        return bytes;
    }
    // Bytes waiting at the port for the program.
    int Waiting() const
    {
        int count = 0;
        return ::ioctl(m_slave, FIONREAD, &count) == 0 ? count : -1;
    }
    // The port's line settings as the program left them.
    termios Settings() const
    {
        termios settings = {};
        ::tcgetattr(m_slave, &settings);
        return settings;
    }

    // The slave's device file, the port's path.
    wxString path;

private:
    int m_master = -1;
    int m_slave = -1;
};

// The benchmarks' floor of a port reader: the port opened raw and
// non-blocking as a plain program opens it, read by a thread of its own
// that hands each record (the bytes before `end`) to `take`. Stops and
// closes with the object.
class TestPortReader
{
public:
    TestPortReader(const wxString& path, char end, std::function<void(const std::string&)> take)
        : m_fd(::open(path.utf8_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)),
          m_stop(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
    {
        termios raw = {};
        ::tcgetattr(m_fd, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(m_fd, TCSANOW, &raw);
        m_thread = std::thread([this, end, take = std::move(take)] {
            std::string pending;
            char block[2048];
            for (;;)
            {
                pollfd entries[2] = {{m_stop, POLLIN, 0}, {m_fd, POLLIN, 0}};
                if (::poll(entries, 2, -1) < 0 || (entries[0].revents & POLLIN))
                    return;
                const ssize_t count = ::read(m_fd, block, sizeof(block));
                if (count <= 0)
                    continue;
                pending.append(block, static_cast<size_t>(count));
                for (size_t at; (at = pending.find(end)) != std::string::npos; pending.erase(0, at + 1))
                    take(pending.substr(0, at));
            }
        });
    }
    ~TestPortReader()
    {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_stop, &one, sizeof(one));
        m_thread.join();
        ::close(m_stop);
        ::close(m_fd);
    }
    TestPortReader(const TestPortReader&) = delete;
    TestPortReader& operator=(const TestPortReader&) = delete;

private:
    int m_fd;
    int m_stop;
    std::thread m_thread;
};
