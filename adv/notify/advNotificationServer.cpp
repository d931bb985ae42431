#include "advNotificationServer.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include <lua.hpp>

#include "advAppServices.h"
#include "advMessage.h"
#include "advString.h"
#include "advTools.h"
#include "luaAppConsole.h"
#include "luaTable.h"

namespace
{
const wxString kAnyKey = "<*>";

// The payload's "key_count", -1 when it has none. Read on every send: a
// whole number is taken in place, any other value the record's usual way.
int KeyCount(luaTable& payload)
{
    lua_State* const state = payload.GetState();
    if (!state || payload.GetIndex() == 0 || !lua_istable(state, payload.GetIndex()) || !lua_checkstack(state, 2))
        return payload.GetInt("key_count", -1);
    const int table = lua_absindex(state, payload.GetIndex());
    lua_pushliteral(state, "key_count");
    const int type = lua_rawget(state, table);
    const bool integer = lua_isinteger(state, -1);
    const lua_Integer count = integer ? lua_tointeger(state, -1) : 0;
    lua_pop(state, 1);
    if (type == LUA_TNIL)
        return -1;
    if (integer && count >= INT32_MIN && count <= INT32_MAX)
        return static_cast<int>(count);
    return payload.GetInt("key_count", -1);
}
} // namespace

advNotificationServer::advNotificationServer(advNotificationOwner* owner) : m_owner(owner) {}

advNotificationServer::~advNotificationServer()
{
    m_clients.clear();
    m_devices.DeleteAll();
}

advMessage* advNotificationServer::OwnerSink() const { return m_owner ? m_owner->GetNotificationMessage() : nullptr; }

// =============================================================== subscriptions

void advNotificationServer::AddClient(const wxString& key, const void* object, wxObject* window, Handler handler)
{
    if (key.empty() || !key.StartsWith("<") || !key.EndsWith(">"))
        advMessage::SafeAddLineError(OwnerSink(), "advTemplate::BindNotify Invalid Key " + key + " !");
    auto client = std::make_unique<Client>();
    client->key = key.Clone();
    client->anyKey = key == kAnyKey;
    client->object = object;
    client->window = window;
    client->handler = std::move(handler);
    m_clients.push_back(std::move(client));
}

template <typename Match>
void advNotificationServer::RemoveClients(Match match)
{
    for (auto& client : m_clients)
        if (!client->removed && match(*client))
        {
            // The record may be the one running: it is only marked now and
            // dropped when no send runs any more.
            client->removed = true;
            m_removedPending = true;
        }
    Compact();
}

void advNotificationServer::Compact()
{
    if (m_sendDepth > 0 || !m_removedPending)
        return;
    m_clients.erase(std::remove_if(m_clients.begin(), m_clients.end(), [](const auto& c) { return c->removed; }),
                    m_clients.end());
    m_removedPending = false;
}

void advNotificationServer::UnbindNotify(advNotificationOwner* frame)
{
    if (!frame)
        return;
    RemoveClients([frame](const Client& c) { return c.window && frame->HoldsWindow(c.window); });
}

void advNotificationServer::UnbindObject(const void* object)
{
    RemoveClients([object](const Client& c) { return c.object == object; });
}

void advNotificationServer::ClearClients()
{
    RemoveClients([](const Client&) { return true; });
}

int advNotificationServer::GetClientCount() const
{
    return static_cast<int>(
        std::count_if(m_clients.begin(), m_clients.end(), [](const auto& c) { return !c->removed; }));
}

// ======================================================================= send

int advNotificationServer::SendNotify(const wxString& key, luaTable* payload, luaTable* reply, bool relay, int limit,
                                      bool devices)
{
    if (payload && relay)
        if (advAppServices* app = advAppServices::Get())
            app->RelayNotification(key, payload);
    if (payload && (advAppServices::Trace() & advAppServices::TRACE_NOTIFICATIONS))
        advMessage::SafeAddLine(OwnerSink(), "trace notification : SendNotify " + key + payload->GetJSON(false),
                                advMESSAGE_PLAIN);
    if (limit == -1 && payload)
        limit = KeyCount(*payload);

    struct Depth
    {
        advNotificationServer& bus;
        explicit Depth(advNotificationServer& b) : bus(b) { ++bus.m_sendDepth; }
        ~Depth()
        {
            --bus.m_sendDepth;
            bus.Compact();
        }
    } depth(*this);

    int consumed = 0;
    // Records appended by the handlers are beyond this count; removed ones
    // stay in place (marked) until the outermost send ends.
    const size_t count = m_clients.size();
    for (size_t i = 0; i < count; ++i)
    {
        Client& client = *m_clients[i];
        if (client.removed || !client.object || !client.handler || (!client.anyKey && client.key != key))
            continue;
        if (client.handler(key, payload, reply) && ++consumed == limit)
            return 1;
    }

    if (devices && m_devices.GetCount() > 0 && SendDevices(key, payload, reply, limit, consumed))
        return 1;

    if (consumed == 0 && (advAppServices::Trace() & advAppServices::TRACE_NOTIFICATIONS))
        advMessage::SafeAddLineWarning(OwnerSink(), "advNotificationServer::SendNotify " + key + " no client !");
    return consumed;
}

bool advNotificationServer::SendDevices(const wxString& key, luaTable* payload, luaTable* reply, int limit,
                                        int& consumed)
{
    // Until a device's script is called the list cannot change: the devices
    // are looked through in place. From the first bound one on, the devices
    // still to come are those open at that moment, each while it is still
    // open: only a script's handler can close one, so the list is checked
    // again once a handler has run.
    const std::vector<advDevice*>& list = m_devices.GetList();
    size_t first = 0;
    int function = -1;
    for (; first < list.size(); ++first)
    {
        const luaAppConsole* host = list[first]->GetLuaHost();
        if (host && host->HasNotifyBindings() && (function = host->FindNotifyBinding(key)) != -1)
            break;
    }
    if (first == list.size())
        return false;
    const std::vector<advDevice*> open(list.begin() + static_cast<std::ptrdiff_t>(first), list.end());
    bool called = false;
    for (advDevice* device : open)
    {
        if (called && !m_devices.Contains(device))
            continue;
        luaAppConsole* host = device->GetLuaHost();
        if (!host)
            continue;
        if (!called)
            called = true; // the first device's binding was found above
        else if ((function = host->FindNotifyBinding(key)) == -1)
            continue;
        if (host->CallNotify(function, key, payload, reply) && ++consumed == limit)
            return true;
    }
    return false;
}

// ================================================================= signatures

wxString advNotificationServer::MakeSignature(const void* instance)
{
    // The address as "%p" writes it ("0x" and lowercase digits, "(nil)" for
    // none), without a formatted print at each message.
    if (!instance)
        return "sig:(nil)";
    return L"sig:0x" + advString::IntToBase(static_cast<long>(reinterpret_cast<std::uintptr_t>(instance)), 16);
}

bool advNotificationServer::CheckSignature(luaTable* payload, const void* instance)
{
    if (!payload)
        return true;
    const wxString signature = payload->GetString("signature", "");
    return signature.empty() || signature == MakeSignature(instance);
}

// ==================================================================== devices

bool advNotificationServer::RemoveDevice(advDevice* device)
{
    if (!advTools::Assert(device != nullptr))
        return false;
    m_devices.RemoveDevice(device);
    delete device;
    return true;
}

bool advNotificationServer::RemoveDeviceOfConsole(luaAppConsole* host)
{
    advDevice* device = m_devices.FindDeviceByConsole(host);
    return advTools::Assert(device != nullptr) && RemoveDevice(device);
}

bool advNotificationServer::ReloadDevice(luaAppConsole* host)
{
    advDevice* old = m_devices.FindDeviceByConsole(host);
    if (!advTools::Assert(old != nullptr && m_owner != nullptr && old->GetNode() != nullptr))
        return false;
    wxXmlNode* node = old->GetNode();
    advDevice* fresh = old->NewDevice();
    if (!advTools::Assert(fresh != nullptr))
        return false;
    RemoveDevice(old);
    m_devices.AddDevice(fresh);
    // The frame that owns the bus is the device's owner window.
    return fresh->Open(dynamic_cast<wxObject*>(m_owner), node);
}
