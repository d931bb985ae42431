// The web database script (resources/web) served by a PHP server of the
// test's own over a scratch database of the test MariaDB, with a profile per
// login of kWebLogins (the national federation's rights). Shared by the tests
// that write through the web database.
#pragma once

#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/string.h>

#include "myBaseTestSupport.h"
#include "testTempFolder.h"

namespace
{
// A text as a PHP single-quoted literal.
std::string PhpText(const wxString& text)
{
    std::string out = "'";
    for (const char c : text.utf8_string())
        out += c == '\'' || c == '\\' ? std::string("\\") + c : std::string(1, c);
    return out + "'";
}

// A TCP port of this machine nobody listens on now.
int WebScriptFreePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0;
    if (fd >= 0)
        ::close(fd);
    return bound ? ntohs(address.sin_port) : 0;
}

// Whether an HTTP server answers on the port (another test's listener may
// hold a port that was free a moment before).
bool WebScriptAnswers(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    timeval wait{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    char reply[5] = {};
    static const char kProbe[] = "HEAD /none HTTP/1.0\r\n\r\n";
    const bool answers = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                         ::send(fd, kProbe, sizeof kProbe - 1, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof kProbe - 1) &&
                         ::recv(fd, reply, sizeof reply, MSG_WAITALL) == static_cast<ssize_t>(sizeof reply) &&
                         std::memcmp(reply, "HTTP/", sizeof reply) == 0;
    ::close(fd);
    return answers;
}

// One login of the national federation's web database: the script's
// profile name, group and access list.
struct WebLogin
{
    const char* name;
    const char* group;
    const char* access;
};
const WebLogin kWebLogins[] = {{"kvb@rt", "KVB", ""},
                               {"cr@rt", "CR", "SA, DA"},
                               {"club@rt", "CLUB", "10"},
                               {"vktrn@rt", "VKTRN", "11"},
                               {"zdpl@rt", "ZDPL", "12"}};
const char* const kWebCode = "c0de-'\\/=";

// The web database script (resources/web) served by a PHP server of the
// test's own over a scratch database of the test MariaDB, with a profile per
// login above (the national federation's rights): the shared script server
// of the test services has one database that other tests drop and fill.
class WebScriptServer
{
public:
    explicit WebScriptServer(const MySQLServer& server, const wxString& database) : m_folder("rt-webrights")
    {
        std::string profiles;
        int id = 1;
        for (const WebLogin& login : kWebLogins)
            profiles += PhpText(login.name) + " => ['hash' => password_hash(" + PhpText(kWebCode) +
                        ", PASSWORD_BCRYPT, ['cost' => 4]), 'id' => " + std::to_string(id++) +
                        ", 'group' => " + PhpText(login.group) + ", 'access' => " + PhpText(login.access) + "],\n";
        m_folder.Write("config.php", "<?php\nreturn ['db' => ['host' => " + PhpText(server.host) +
                                         ", 'port' => " + std::to_string(server.port) +
                                         ", 'user' => " + PhpText(server.user) +
                                         ", 'password' => " + PhpText(server.password) +
                                         ", 'name' => " + PhpText(database) + "],\n'profiles' => [" + profiles +
                                         "],\n'secret' => '" + std::string(64, 'a') +
                                         "', 'rights' => 'kvb', 'session_dir' => " +
                                         PhpText(m_folder.File("sessions")) + "];\n");
        // A port free a moment ago may be taken by another test's listener
        // before the server binds it: the server then starts on another.
        for (int attempt = 0; attempt < 5 && !Start(); ++attempt)
            Stop();
    }
    ~WebScriptServer() { Stop(); }
    bool IsOk() const { return m_pid > 0 && port > 0 && WebScriptAnswers(port); }

    int port = 0;

private:
    // The server on a free port; whether it answers there.
    bool Start()
    {
        port = WebScriptFreePort();
        const std::string config = m_folder.File("config.php").utf8_string();
        const std::string root = (Resources() + "/web").utf8_string();
        const std::string listen = "127.0.0.1:" + std::to_string(port);
        m_pid = ::fork();
        if (m_pid == 0)
        {
            ::setenv("CLOUDMAIN_CONFIG", config.c_str(), 1);
            // The server's request log is no part of the test's output.
            const int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, 1);
            ::dup2(quiet, 2);
            ::execlp("php", "php", "-d", "display_errors=0", "-S", listen.c_str(), "-t", root.c_str(),
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (m_pid > 0 && port > 0 && std::chrono::steady_clock::now() < end)
        {
            // A server that could not bind its port ends at once.
            const bool answers = WebScriptAnswers(port);
            if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid)
            {
                m_pid = -1;
                return false;
            }
            if (answers)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    void Stop()
    {
        if (m_pid > 0)
        {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        m_pid = -1;
    }

    TempFolder m_folder;
    pid_t m_pid = -1;
};
} // namespace
