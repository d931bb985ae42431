// A pseudo-terminal pair for the serial port tests: the program opens the
// slave side as its port, the test plays the device on the master side.
// The test keeps a slave descriptor of its own to read the line settings
// back and to see how many bytes wait at the port. Both ends close with the
// object. Header-only, so that the benchmarks use it too.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <string>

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
