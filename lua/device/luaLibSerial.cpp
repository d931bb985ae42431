// The library "serial": a serial port per script object, opened for an
// owner window that receives its SERIAL and SERIAL_PULSE events, read into
// its ring, written byte by byte or as text, switched to pulse mode and back.
// The ports a state opened are closed with it.
#include <set>
#include <string>
#include <vector>

#include <lua.hpp>

#include "advCircularBuffer.h"
#include "advDevice.h"
#include "advNotificationServer.h"
#include "advSerialMSW.h"
#include "advSerialPorts.h"
#include "advTools.h"
#include "luaApp.h"
#include "luaAppHandles.h"
#include "luaArgs.h"
#include "luaDeviceDetail.h"
#include "luaText.h"
#include "luaTools.h"

namespace
{
// Apart from the other library's functions of the same names.
namespace serial
{
// The ring a port gets from the library, and the queues it asks for.
constexpr long kRingCapacity = 1048576;

// The ports a state opened; the collector of its registry entry (run when
// the state closes) closes and deletes those still open.
struct Ports
{
    std::set<advSerialMSW*> open;
};

const char kPortsKey = 0;

int CollectPorts(lua_State* L)
{
    auto** slot = static_cast<Ports**>(lua_touserdata(L, 1));
    if (slot && *slot)
    {
        for (advSerialMSW* port : (*slot)->open)
            delete port;
        delete *slot;
        *slot = nullptr;
    }
    return 0;
}

Ports* PortsOf(lua_State* L)
{
    if (!lua_checkstack(L, 3))
        return nullptr;
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kPortsKey) == LUA_TUSERDATA)
    {
        Ports* ports = *static_cast<Ports**>(lua_touserdata(L, -1));
        lua_pop(L, 1);
        return ports;
    }
    lua_pop(L, 1);
    auto** slot = static_cast<Ports**>(lua_newuserdatauv(L, sizeof(Ports*), 0));
    *slot = nullptr;
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, CollectPorts);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    *slot = new Ports;
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kPortsKey);
    return *slot;
}

int Nil(lua_State* L)
{
    lua_pushnil(L);
    return 1;
}

int Bool(lua_State* L, bool value)
{
    lua_pushboolean(L, value ? 1 : 0);
    return 1;
}

int Int(lua_State* L, lua_Integer value)
{
    lua_pushinteger(L, value);
    return 1;
}

// The port of the first argument. A handle whose port is gone is reported;
// any other argument fails the consistency check when `check` asks.
advSerialMSW* PortArg(lua_State* L, const char* function, bool check)
{
    void* block = luaTools::TestUserData(L, 1, luaAppHandles::kMetaSerial);
    auto* port = static_cast<advSerialMSW*>(luaTools::HandleTarget(block));
    if (block && !port)
        luaDeviceDetail::ReportGone(L, function);
    else if (!block && check)
        advTools::Assert(false);
    return port;
}

// An integer argument: a Lua integer, or a text holding a decimal number;
// anything else gives the default.
int IntArg(lua_State* L, int index, int def)
{
    if (lua_isinteger(L, index))
        return static_cast<int>(lua_tointeger(L, index));
    if (lua_type(L, index) != LUA_TSTRING)
        return def;
    long value = 0;
    return luaText::Read(L, index).Trim().Trim(false).ToLong(&value) ? static_cast<int>(value) : def;
}

// The port of the second argument: "COM12" or 12 (or "12").
int PortNumberArg(lua_State* L, int index)
{
    if (lua_isinteger(L, index))
        return static_cast<int>(lua_tointeger(L, index));
    return lua_type(L, index) == LUA_TSTRING ? advSerialPorts::ParseName(luaText::Read(L, index)) : 0;
}

// The pulse polarity of the device whose script calls, when it has one.
advPulsePolarity CallerPolarity(luaApp* host)
{
    advNotificationServer* bus = host ? host->GetNotificationServer() : nullptr;
    advDevice* device = bus ? bus->GetDevices().FindDeviceByConsole(host) : nullptr;
    return device ? device->GetPulsePolarity() : advPulsePolarity::Change;
}

int Open(lua_State* L)
{
    luaApp* host = luaApp::GetFromState(L);
    wxObject* window = lua_isnoneornil(L, 1) ? nullptr : luaTools::CheckWnd(L, 1);
    if (!window && host)
        window = host->GetParentWindow();
    auto* owner = window ? luaAppHandles::Cast<wxEvtHandler>(window) : nullptr;
    Ports* ports = PortsOf(L);
    if (!advTools::Assert(ports != nullptr))
        return Nil(L);

    const int number = PortNumberArg(L, 2);
    const int speed = IntArg(L, 3, 19200);
    const int byteSize = IntArg(L, 4, 8);
    const int parity = IntArg(L, 5, 0);
    const int stopBits = IntArg(L, 6, 1);
    int handshake = 0;
    if (lua_gettop(L) >= 7 && lua_type(L, 7) == LUA_TSTRING)
    {
        const wxString text = luaText::Read(L, 7);
        handshake = text == "RTS/CTS" ? 1 : text == "XON/XOFF" ? 2 : 0;
    }

    auto* port = new advSerialMSW(owner);
    port->SetCircularBuffer(new advCircularBuffer(kRingCapacity));
    port->SetPulsePolarity(CallerPolarity(host));
    ports->open.insert(port);
    // The outcome reaches the script as the SERIAL event 1 or 2.
    port->Open(number, speed, byteSize, parity, stopBits - 1, handshake);
    luaTools::PushHandle(L, luaAppHandles::kMetaSerial, port);
    return 1;
}

int Close(lua_State* L)
{
    advSerialMSW* port = PortArg(L, "serial.Close", false);
    Ports* ports = PortsOf(L);
    if (!port || !ports || ports->open.erase(port) != 1)
        return Bool(L, false);
    // Also from one of the port's own events: nothing of it runs after.
    delete port;
    return Bool(L, true);
}

int GetId(lua_State* L)
{
    advSerialMSW* port = PortArg(L, "serial.GetId", false);
    return port ? Int(L, port->GetId()) : Nil(L);
}

int GetCircularBuffer(lua_State* L)
{
    advSerialMSW* port = PortArg(L, "serial.GetCircularBuffer", true);
    advCircularBuffer* buffer = port ? port->GetCircularBuffer() : nullptr;
    if (port && !advTools::Assert(buffer != nullptr))
        return Nil(L);
    if (!buffer)
        return Nil(L);
    // The port's ring: circularBuffer.Close refuses it (it is not the
    // script's), and its handles find nothing once the port is deleted.
    luaTools::PushCircularBuffer(L, buffer);
    return 1;
}

int ReadToCircularBuffer(lua_State* L)
{
    advSerialMSW* port = PortArg(L, "serial.ReadToCircularBuffer", true);
    return Bool(L, port && port->ReadToCircularBuffer());
}

int WriteString(lua_State* L)
{
    advSerialMSW* port = PortArg(L, "serial.WriteString", false);
    if (!port || lua_isnoneornil(L, 2))
        return Int(L, 0);
    const bool utf8 = lua_isboolean(L, 3) && lua_toboolean(L, 3);
    return Int(L, port->WriteString(luaTools::GetArgString(L, 2, wxString()), utf8));
}

// Integers are one byte each (their low eight bits); tables give their
// integer values in traversal order; other values are skipped.
void GatherBytes(lua_State* L, int index, std::vector<unsigned char>& bytes)
{
    if (lua_isinteger(L, index))
    {
        bytes.push_back(static_cast<unsigned char>(lua_tointeger(L, index) & 0xFF));
        return;
    }
    if (!lua_istable(L, index) || !lua_checkstack(L, 3))
        return;
    lua_pushnil(L);
    while (lua_next(L, index) != 0)
    {
        if (lua_isinteger(L, -1))
            bytes.push_back(static_cast<unsigned char>(lua_tointeger(L, -1) & 0xFF));
        lua_pop(L, 1);
    }
}

int WriteByte(lua_State* L)
{
    advSerialMSW* port = PortArg(L, "serial.WriteByte", true);
    if (!port || !advTools::Assert(lua_gettop(L) >= 2))
        return Int(L, 0);
    std::vector<unsigned char> bytes;
    for (int i = 2; i <= lua_gettop(L); ++i)
        GatherBytes(L, i, bytes);
    if (bytes.empty())
        return Int(L, 0);
    return Int(L, port->WriteBuffer(bytes.data(), static_cast<int>(bytes.size())));
}

int ReStartEvent(lua_State* L)
{
    advSerialMSW* port = PortArg(L, "serial.ReStartEvent", true);
    if (!port)
        return Bool(L, false);
    port->ReStartEvent();
    return Bool(L, true);
}

int StartModePulse(lua_State* L)
{
    advSerialMSW* port = PortArg(L, "serial.StartModePulse", true);
    return Bool(L, port && port->SetEventMask());
}

int StopModePulse(lua_State* L)
{
    advSerialMSW* port = PortArg(L, "serial.StopModePulse", true);
    return Bool(L, port && port->RestorePriorityClass());
}

const luaL_Reg kFunctions[] = {
    {"Open", Open},
    {"Close", Close},
    {"GetId", GetId},
    {"GetCircularBuffer", GetCircularBuffer},
    {"ReadToCircularBuffer", ReadToCircularBuffer},
    {"WriteString", WriteString},
    {"WriteByte", WriteByte},
    {"ReStartEvent", ReStartEvent},
    {"StartModePulse", StartModePulse},
    {"StopModePulse", StopModePulse},
    {nullptr, nullptr},
};
} // namespace serial
} // namespace

void luaDeviceDetail::OpenSerial(lua_State* state)
{
    luaTools::RegisterLibrary(state, "serial", luaAppHandles::kMetaSerial, serial::kFunctions);
}
