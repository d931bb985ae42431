// What the live-results tests share: a free block of ports picked at run
// time (tests run beside each other), the owner of the servers that answers
// commands as the application does, and the servers stopped when a case ends.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <wx/event.h>

#include "advLiveCommand.h"
#include "advWebSocketServer.h"
#include "luaTable.h"
#include "socketTestSupport.h"
#include "testMessageLines.h"
#include "wsTestClients.h"

// Whether nothing listens on the local port now.
inline bool IsPortFree(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return free;
}

// A listener on the given local port (invalid when it is taken).
inline RawSocket ListenOn(int port)
{
    RawSocket s(::socket(AF_INET, SOCK_STREAM, 0));
    const int on = 1;
    ::setsockopt(s.Fd(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(s.Fd(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(s.Fd(), 8) != 0)
        s.Close();
    return s;
}

// The socket messages a plain socket receives (without their zero byte),
// read without waiting each time Poll is called.
struct MessageReader
{
    explicit MessageReader(const RawSocket& s) : socket(s) {}
    // True once at least `count` messages have come.
    bool Poll(size_t count)
    {
        pending += socket.Receive(0);
        size_t end;
        while ((end = pending.find('\0')) != std::string::npos)
        {
            messages.push_back(pending.substr(0, end));
            pending.erase(0, end + 1);
        }
        return messages.size() >= count;
    }

    const RawSocket& socket;
    std::string pending;
    std::vector<std::string> messages;
};

// A base port P (a multiple of 16, as 20000 is: P+9 is then the one server
// whose commands its own handlers answer) with P to P+count-1 free.
inline int FreePortBlock(int count = 10)
{
    static std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> pick(20000 / 16, 60000 / 16);
    for (int attempt = 0; attempt < 200; ++attempt)
    {
        const int base = pick(random) * 16;
        bool free = true;
        for (int i = 0; i < count && free; ++i)
            free = IsPortFree(base + i);
        if (free)
            return base;
    }
    return 0;
}

// The servers' owner: every command is recorded, then answered as the
// application answers it (own handlers when (port & 9) == 9, else `forward`).
class CommandOwner : public wxEvtHandler
{
public:
    CommandOwner()
    {
        Bind(advEVT_WEBSOCKET_COMMAND, &CommandOwner::OnCommand, this);
        Bind(advEVT_WEBSOCKET_SERVER_DESTROYED, [this](wxThreadEvent&) { ++destroyed; });
    }

    void OnCommand(advLiveCommandEvent& event)
    {
        texts.push_back(event.text);
        if (onEvent)
        {
            onEvent(event);
            return;
        }
        if (!event.server || !event.output)
            return;
        event.output->Clear();
        luaTable command(luaTable::kReserve);
        if (!command.ParseJSON(event.text))
            return;
        if ((event.server->GetPort() & 9) == 9)
        {
            event.server->Dispatch(command, event.connection);
            return;
        }
        luaTable reply(luaTable::kReserve);
        if (forward && forward(command, reply) && !reply.IsEmpty() && reply.WriteJSON(event.output, false))
            event.server->WakeConnection(event.connection);
    }

    std::vector<wxString> texts;
    int destroyed = 0;
    // What the most recent frame answers (none: no frame).
    std::function<bool(luaTable& command, luaTable& reply)> forward;
    // Replaces the answer: the case looks at the event itself.
    std::function<void(advLiveCommandEvent& event)> onEvent;
};

// A case with the event loop, browsers and a free port block; every
// websocket server is stopped when it ends.
class LiveLoopTest : public SocketLoopTest
{
protected:
    void SetUp() override
    {
        m_base = FreePortBlock();
        ASSERT_NE(m_base, 0);
        ASSERT_TRUE(m_browsers.IsOk());
    }
    void TearDown() override
    {
        advWebSocketServer::StopAll();
        PumpReady(); // the lines and ends still queued
    }

    advWebSocketServer::Settings Settings(int offset, void* session = nullptr)
    {
        advWebSocketServer::Settings settings;
        settings.port = m_base + offset;
        settings.owner = &m_commands;
        settings.message = &m_lines;
        settings.session = session;
        return settings;
    }
    bool HasLine(const wxString& part, int type) const
    {
        for (const auto& [text, kind] : m_lines.lines)
            if (text.Contains(part) && kind == type)
                return true;
        return false;
    }
    // Waits until the server's context exists (or its thread has ended).
    bool Listening(advWebSocketServer* server)
    {
        return PumpUntil([server] { return server->IsListening(); });
    }
    // A browser connected to the port.
    WsBrowsers::Browser* Connected(int port, const std::string& protocol, const std::string& path = "/")
    {
        WsBrowsers::Browser* browser = m_browsers.Open(port, protocol, path);
        EXPECT_TRUE(PumpUntil([&] { return m_browsers.IsConnected(browser) || m_browsers.IsClosed(browser); }));
        EXPECT_TRUE(m_browsers.IsConnected(browser));
        return browser;
    }

    int m_base = 0;
    MessageLines m_lines;
    CommandOwner m_commands;
    WsBrowsers m_browsers;
};
