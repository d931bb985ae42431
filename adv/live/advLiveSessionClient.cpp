/*
 * Joins a workstation to a live-results server over up to four TCP channels on consecutive ports
 * and keeps them alive. Open makes the channels its flags ask for; OnChannelLost deletes a lost
 * one and starts the timer, on whose ticks ConnectSockets makes the missing ones again. A command
 * from the server passes through OnServerCommand to the frame, and the reply returns on the same
 * channel. No channel pointer is stored: each use looks the channel up by target and port, so a
 * deleted one is simply not found. The clients themselves sit in a process-wide map behind a
 * mutex.
 */
#include "advLiveSessionClient.h"

#include <map>
#include <mutex>
#include <string>

#include <wx/socket.h>

#include "advAppServices.h"
#include "advCharset.h"
#include "advMessage.h"
#include "advSocketClient.h"
#include "advSocketMessage.h"
#include "advTools.h"
#include "luaTable.h"

namespace
{
struct ClientRegistry
{
    // Guards the map only, not the clients it points to.
    std::mutex lock;
    std::map<int, advLiveSessionClient*> clients;
};
ClientRegistry& Clients()
{
    static ClientRegistry registry;
    return registry;
}

// Main thread only: a server's command is with the frame.
int g_forwarding = 0;

// The keys a server may send: the race and the ranking requests.
bool IsServerKey(const wxString& key)
{
    return key == "<race_load>" || key == "<epreuve_load>";
}

// Indexed by port offset, so the order must follow the channel bits: offset 2 is bit 4, Flow.
const char* const kChannelNames[] = {"Command", "Broadcast", "Flow", "Msg"};
} // namespace

advLiveSessionClient::advLiveSessionClient() : m_id(advTools::ReserveIds(1))
{
    std::lock_guard<std::mutex> guard(Clients().lock);
    Clients().clients[m_id] = this;
}

advLiveSessionClient::~advLiveSessionClient()
{
    {
        // A scope of its own, so that the registry is free again while Close deletes the channels.
        std::lock_guard<std::mutex> guard(Clients().lock);
        Clients().clients.erase(m_id);
    }
    Close();
    m_timer.Stop();
}

advLiveSessionClient* advLiveSessionClient::GetFirstSession()
{
    std::lock_guard<std::mutex> guard(Clients().lock);
    // The map is sorted by identifier, so this is the client with the lowest one.
    return Clients().clients.empty() ? nullptr : Clients().clients.begin()->second;
}

int advLiveSessionClient::DeleteAll()
{
    std::map<int, advLiveSessionClient*> taken;
    {
        std::lock_guard<std::mutex> guard(Clients().lock);
        // Emptied under the lock but deleted outside it: each destructor takes this same mutex and
        // would deadlock. Its erase then finds nothing to remove.
        taken.swap(Clients().clients);
    }
    for (auto& [id, client] : taken)
        delete client;
    return static_cast<int>(taken.size());
}

size_t advLiveSessionClient::GetCount()
{
    std::lock_guard<std::mutex> guard(Clients().lock);
    return Clients().clients.size();
}

bool advLiveSessionClient::IsForwardingCommand()
{
    return g_forwarding > 0;
}

// ================================================================ channels

int advLiveSessionClient::Open(const wxString& hostName, int port, wxEvtHandler* owner, advMessage* message, int flags)
{
    m_hostName = hostName;
    m_port = port;
    m_owner = owner;
    m_message = message;
    m_flags = flags;
    // Channels are deleted by target, not by port, so the former ones go although m_port already
    // holds the new value.
    Close();
    m_timer.Stop();
    m_timer.SetOwner(owner, advTools::ReserveIds(1));
    int count = 0;
    // Flags of 5 give offsets 0 and 2, hence ports P and P+2, and a result of 2.
    for (int offset = 0; offset < 4; ++offset)
        if (m_flags & (1 << offset))
        {
            CreateChannel(offset);
            ++count;
        }
    return count;
}

int advLiveSessionClient::Close()
{
    return advSocketClient::DeleteAllOf(this);
}

advSocketClient* advLiveSessionClient::Channel(int offset) const
{
    return advSocketClient::FindByTargetAndPort(this, m_port + offset);
}

advSocketClient* advLiveSessionClient::GetSocketClientCommand() const
{
    return Channel(0);
}
advSocketClient* advLiveSessionClient::GetSocketClientBroadcast() const
{
    return Channel(1);
}
advSocketClient* advLiveSessionClient::GetSocketClientFlow() const
{
    return Channel(2);
}
advSocketClient* advLiveSessionClient::GetSocketClientMsg() const
{
    return Channel(3);
}

void advLiveSessionClient::CreateChannel(int offset)
{
    auto* channel = new advSocketClient(m_owner, m_hostName, m_port + offset, m_message, this);
    // The handlers capture this client, which holds because its destructor closes the channels
    // before its members go.
    channel->SetOnLost([this](advSocketClient& c) { OnChannelLost(c); });
    if (offset == 0)
        channel->AddKeyHandler("*", [this](luaTable& record, advSocketClient& c) { OnServerCommand(record, c); });
    // The message channel is used for sending only, so it asks for no input events.
    const wxSocketEventFlags notify = offset == 3 ? wxSOCKET_CONNECTION_FLAG | wxSOCKET_LOST_FLAG
                                                  : wxSOCKET_INPUT_FLAG | wxSOCKET_CONNECTION_FLAG | wxSOCKET_LOST_FLAG;
    // The outcome comes later, as a connection or a lost event.
    channel->Connect(wxSOCKET_NOWAIT, true, notify, false);
}

void advLiveSessionClient::ConnectSockets()
{
    bool made = false;
    for (int offset = 0; offset < 3; ++offset)
        if ((m_flags & (1 << offset)) && !Channel(offset))
        {
            CreateChannel(offset);
            made = true;
        }
    // The timer stops only on a tick that makes nothing, since a channel just made may still fail.
    // With flags 3 and the broadcast channel missing, this tick makes it and the next one, finding
    // both, stops the timer.
    if ((m_flags & CHANNEL_MSG) && !Channel(3))
        CreateChannel(3);
    else if (!made)
        m_timer.Stop();
}

void advLiveSessionClient::OnChannelLost(advSocketClient& channel)
{
    const int offset = channel.GetPort() - m_port;
    advMessage* sink = m_message ? m_message : channel.GetMessage();
    // Offset 3, the message channel, goes without a line.
    if (offset >= 0 && offset < 3)
        advMessage::Report(sink,
                           wxString::Format("Socket Client %s [%d] Lost", kChannelNames[offset], channel.GetPort()),
                           advMESSAGE_ERROR);
    // Out of the registry at once: the getters answer null from now on.
    delete &channel;
    // A running timer is left alone, because restarting it at each loss would put off the next
    // tick.
    if (!m_timer.IsRunning())
        m_timer.Start(m_reconnectMs, wxTIMER_CONTINUOUS);
}

void advLiveSessionClient::OnServerCommand(luaTable& record, advSocketClient& channel)
{
    const wxString key = record.GetString("key", "");
    if (!IsServerKey(key))
    {
        advMessage::Report(m_message ? m_message : channel.GetMessage(),
                           "Socket Client Command " + channel.GetDescription() + L" : commande \"" + key.Left(64) +
                               L"\" du serveur ignorée",
                           advMESSAGE_WARNING);
        return;
    }
    luaTable reply(luaTable::kReserve);
    bool answered = false;
    {
        // A counter rather than a flag, so that a command forwarded during another one does not
        // end the outer one's mark.
        ++g_forwarding;
        answered = advAppServices::FrameCommand(&record, &reply);
        --g_forwarding;
    }
    if (!answered)
        return;
    // The server takes the upload of a workstation that gives the token.
    if (!m_token.empty())
        reply.SetString("token", m_token);
    SendSocketTable(&channel, reply, false);
}

// ================================================================ sending

bool advLiveSessionClient::SendText(int offset, const std::string& utf8)
{
    advSocketClient* channel = Channel(offset);
    // A missing channel and a send of no bytes both count as failure.
    return channel && advSocketMessage::SendMessageBytes(channel, utf8) > 0;
}

bool advLiveSessionClient::SendBroadcastText(const wxString& text)
{
    return SendText(1, advCharset::ToUTF8(text));
}

bool advLiveSessionClient::SendFlowText(const wxString& text)
{
    return SendText(2, advCharset::ToUTF8(text));
}

void advLiveSessionClient::SendBroadcast(const std::string& json)
{
    SendText(1, json);
}

void advLiveSessionClient::SendFlow(const std::string& json)
{
    SendText(2, json);
}

bool advLiveSessionClient::SendMsg(const void* data, size_t length)
{
    advSocketClient* channel = Channel(3);
    if (!channel || !data)
        return false;
    channel->WriteMsg(data, static_cast<wxUint32>(length));
    // The outcome of the write is read from the socket's error state.
    return !channel->Error();
}
