// The relay between programs: each workstation is a process of its own
// (relay_station), talking to the others on loopback.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testSupport.h"

extern char** environ;

namespace
{
const std::string kStationSecret = "partag\xC3\xA9 entre les postes";

// The waits' bound is generous: a program built with the sanitizers starts
// slowly on a busy machine.
constexpr int kBoundMs = 60000;

// A running station: commands in, lines out.
class StationProcess
{
public:
    explicit StationProcess(const std::string& settings)
    {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        std::string program = BuiltBeside(RT_RELAY_STATION);
        std::string argument = settings;
        char* argv[] = {program.data(), argument.data(), nullptr};
        if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, environ) != 0)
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

std::string ServerSettings()
{
    return "<main><socket_server_notification activation=\"1\" "
           "hostname=\"127.0.0.1\" port=\"0\" secret=\"" +
           kStationSecret + "\"/></main>";
}

std::string ClientSettings(int port, int filter, const std::string& secret = kStationSecret)
{
    return "<main><socket_client_notification activation=\"1\" "
           "hostname=\"127.0.0.1\" port=\"" +
           std::to_string(port) + "\" filter=\"" + std::to_string(filter) + "\" secret=\"" + secret + "\"/></main>";
}

class RelayStationsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.IsRunning());
        const std::string listening = m_server.WaitLine("listening ");
        ASSERT_FALSE(listening.empty());
        m_port = std::stoi(listening.substr(10));
    }
    // A client station the server has accepted: its announcement went out,
    // and a notification sent after it (on the same connection, so in
    // order) has reached the server.
    std::unique_ptr<StationProcess> Client(int filter)
    {
        auto station = std::make_unique<StationProcess>(ClientSettings(m_port, filter));
        EXPECT_FALSE(station->WaitLine("[Filter " + std::to_string(filter) + "] OK ...").empty())
            << "client:\n" << station->Lines() << "server:\n" << m_server.Lines();
        const std::string mark = std::to_string(--m_mark);
        station->Send("<run_erase>", m_mark); // a key every filter takes
        EXPECT_EQ(m_server.WaitLine("got <run_erase> " + mark), "got <run_erase> " + mark + " 1");
        return station;
    }

    StationProcess m_server{ServerSettings()};
    int m_port = 0;
    int m_mark = 0;
};
} // namespace

TEST_F(RelayStationsTest, NotificationsTravelBetweenProgramsThroughTheirFilters)
{
    auto times = Client(1);
    auto all = Client(0);

    // Both ways, and the server passes a client's notification on.
    all->Send("<bib_time>", 12);
    EXPECT_EQ(m_server.WaitLine("got <bib_time>"), "got <bib_time> 12 1");
    EXPECT_EQ(times->WaitLine("got <bib_time>"), "got <bib_time> 12 1");
    m_server.Send("<passage_insert>", 3);
    m_server.Send("<bib_penalty>", 4);
    EXPECT_EQ(all->WaitLine("got <passage_insert>"), "got <passage_insert> 3 1");
    // Messages keep their order on a connection: once "<bib_penalty>" is
    // there, a "<passage_insert>" before it would have been too.
    EXPECT_EQ(times->WaitLine("got <bib_penalty>"), "got <bib_penalty> 4 1");
    EXPECT_EQ(times->Count("<passage_insert>"), 0);

    // Filter 1 sends no "<passage_insert>" either.
    times->Send("<passage_insert>", 5);
    times->Send("<bib_delete>", 6);
    EXPECT_EQ(all->WaitLine("got <bib_delete>"), "got <bib_delete> 6 1");
    EXPECT_EQ(m_server.Count("got <passage_insert>"), 0);
    EXPECT_EQ(all->Count("got <passage_insert>"), 1);
    // Nothing came back to its sender.
    EXPECT_EQ(all->Count("got <bib_time>"), 0);

    EXPECT_EQ(times->Stop(), 0);
    EXPECT_EQ(all->Stop(), 0);
    EXPECT_EQ(m_server.Stop(), 0);
}
