// The client end of the live results: a workstation that is not the race's
// live-results server joins the server's session (advLiveSession) on the TCP
// ports of its block:
//
//   bit 1  P    command    the server's commands in, the replies out
//   bit 2  P+1  broadcast  this workstation's broadcasts out
//   bit 4  P+2  flow       its flows out
//   bit 8  P+3  message    its binary messages out (the window library's framing)
//
// Each channel is a socket client (advSocketClient) whose target is this
// client; the client finds them in the socket clients' registry. A channel
// that is lost (or whose connection attempt fails) is reported and deleted,
// and a timer (every 4 seconds) makes the missing channels again until all
// are back; the owner receives the timer's events and calls ConnectSockets.
//
// The server may only ask for the race and the ranking: a command of any
// other key is dropped with a line. The workstation's replies carry the
// shared token of its settings, so that the server takes its uploads.
//
// Clients are in a process-wide registry by identifier. Main thread only.
#pragma once

#include <wx/event.h>
#include <wx/string.h>
#include <wx/timer.h>

#include "advLiveOutput.h"

class advMessage;
class advSocketClient;
class luaTable;

class advLiveSessionClient : public advLiveOutput
{
public:
    enum
    {
        CHANNEL_COMMAND = 0x1,
        CHANNEL_BROADCAST = 0x2,
        CHANNEL_FLOW = 0x4,
        CHANNEL_MSG = 0x8
    };
    static constexpr int kReconnectMs = 4000;

    advLiveSessionClient();
    advLiveSessionClient(const advLiveSessionClient&) = delete;
    advLiveSessionClient& operator=(const advLiveSessionClient&) = delete;
    // Leaves the registry, deletes the channels, stops the timer.
    ~advLiveSessionClient() override;

    // ---- Registry ----
    static advLiveSessionClient* GetFirstSession();
    static int DeleteAll();
    static size_t GetCount();
    // True while a command of a server is with the most recent frame (the
    // live session of this workstation then leaves it to the frame).
    static bool IsForwardingCommand();

    // The token the replies carry (settings); empty: none.
    void SetToken(const wxString& token) { m_token = token; }
    // The period of the reconnection timer (tests lower it).
    void SetReconnectPeriod(int milliseconds) { m_reconnectMs = milliseconds; }

    // Stores the arguments, Close, gives the timer to the owner with a new
    // identifier, then makes the channels of the bits set (1, 2, 4, 8 in
    // that order); the number made.
    virtual int Open(const wxString& hostName, int port, wxEvtHandler* owner, advMessage* message, int flags);
    // Deletes the channels (without starting the timer); the number deleted.
    virtual int Close();
    // The timer's tick: makes the missing channels of bits 1, 2 and 4; then
    // the message channel when bit 8 is set and it is missing, else stops
    // the timer when nothing had to be made.
    void ConnectSockets();

    advSocketClient* GetSocketClientCommand() const;
    advSocketClient* GetSocketClientBroadcast() const;
    advSocketClient* GetSocketClientFlow() const;
    advSocketClient* GetSocketClientMsg() const;

    int GetId() const { return m_id; }
    int GetPort() const { return m_port; }
    int GetFlags() const { return m_flags; }
    const wxString& GetHostName() const { return m_hostName; }
    wxTimer& GetTimer() { return m_timer; }

    // ---- Sending (false without the channel) ----
    // One socket message (UTF-8 and its zero byte).
    bool SendBroadcastText(const wxString& text);
    bool SendFlowText(const wxString& text);
    // The bytes in the window library's message framing.
    bool SendMsg(const void* data, size_t length);
    // advLiveOutput
    void SendBroadcast(const std::string& json) override;
    void SendFlow(const std::string& json) override;
    void SendFlowBinary(const void* data, size_t length) override { SendMsg(data, length); }

    // The handlers of the channels.
    void OnChannelLost(advSocketClient& channel);
    void OnServerCommand(luaTable& record, advSocketClient& channel);

private:
    // The channel of port P + offset: made and connecting.
    void CreateChannel(int offset);
    advSocketClient* Channel(int offset) const;
    bool SendText(int offset, const std::string& utf8);

    const int m_id;
    wxTimer m_timer;
    wxString m_hostName;
    int m_port = 0;
    int m_flags = 0xffff;
    wxEvtHandler* m_owner = nullptr;
    advMessage* m_message = nullptr;
    wxString m_token;
    int m_reconnectMs = kReconnectMs;
};
