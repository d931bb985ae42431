// A relay workstation as a process of its own (relay_station, built beside
// the test binaries): its settings as argument, commands in, lines out. The
// relay tests run several; a window test pumps its own loop meanwhile and
// reads what has arrived with Poll.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testSupport.h"

extern char** environ;

namespace relayStations
{
// The waits' bound is generous: a program built with the sanitizers starts
// slowly on a busy machine.
constexpr int kBoundMs = 60000;

// A running station: commands in, lines out.
class StationProcess
{
public:
    explicit StationProcess(const std::string& settings, const std::string& program = BuiltBeside(RT_RELAY_STATION))
    {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        std::string path = program;
        std::string argument = settings;
        char* argv[] = {path.data(), argument.data(), nullptr};
        if (posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argv, environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        m_in = in[1];
        m_out = out[0];
    }
    StationProcess(const StationProcess&) = delete;
    StationProcess& operator=(const StationProcess&) = delete;
    ~StationProcess()
    {
        if (m_pid > 0 && Stop() < 0)
        {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_in >= 0)
            ::close(m_in);
        ::close(m_out);
    }

    bool IsRunning() const { return m_pid > 0; }
    void Command(const std::string& line) const
    {
        const std::string text = line + "\n";
        EXPECT_EQ(::write(m_in, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    void Send(const std::string& key, int bib) const { Command("send " + key + " " + std::to_string(bib)); }

    // Waits (bounded) for a line containing `part`, read after the last one
    // found; the line, or empty.
    std::string WaitLine(const std::string& part, int limitMs = kBoundMs)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        while (true)
        {
            for (; m_next < m_lines.size(); ++m_next)
                if (m_lines[m_next].find(part) != std::string::npos)
                    return m_lines[m_next++];
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(limit - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count())))
                return std::string();
        }
    }
    // Every line read so far, for failure messages.
    std::string Lines() const
    {
        std::string all;
        for (const std::string& line : m_lines)
            all += line + "\n";
        return all;
    }
    // Reads what has arrived, without waiting; false when nothing had.
    bool Poll() { return ReadSome(0); }
    // Every line read so far that contains `part`.
    int Count(const std::string& part) const
    {
        int n = 0;
        for (const std::string& line : m_lines)
            n += line.find(part) != std::string::npos ? 1 : 0;
        return n;
    }
    // Ends the program through its input; its exit status, -1 when it did not end
    // in time.
    int Stop(int limitMs = kBoundMs)
    {
        if (m_pid <= 0)
            return m_status;
        ::close(m_in);
        m_in = -1;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        int status = 0;
        while (::waitpid(m_pid, &status, WNOHANG) == 0)
        {
            if (std::chrono::steady_clock::now() > limit)
                return -1;
            ReadSome(20); // drains its output, so that it never blocks writing
        }
        m_pid = -1;
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return m_status;
    }

private:
    // Reads what arrives within the time into lines; false on time-out or end.
    bool ReadSome(int waitMs)
    {
        pollfd p{m_out, POLLIN, 0};
        if (::poll(&p, 1, waitMs) != 1)
            return false;
        char block[4096];
        const ssize_t n = ::read(m_out, block, sizeof block);
        if (n <= 0)
            return false;
        m_pending.append(block, static_cast<size_t>(n));
        for (size_t end; (end = m_pending.find('\n')) != std::string::npos;)
        {
            m_lines.push_back(m_pending.substr(0, end));
            m_pending.erase(0, end + 1);
        }
        return true;
    }

    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    int m_status = -1;
    std::string m_pending;
    std::vector<std::string> m_lines;
    size_t m_next = 0;
};
} // namespace relayStations
