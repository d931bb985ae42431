// The library "device": devices that scripts open from a script path and
// close again, on the bus of the calling host's window; and the installation
// of the device libraries.
#include <vector>

#include <lua.hpp>
#include <wx/filefn.h>

#include "advDevice.h"
#include "advMessage.h"
#include "advNotificationServer.h"
#include "advSerialBase.h"
#include "advTools.h"
#include "luaApp.h"
#include "luaAppHandles.h"
#include "luaArgs.h"
#include "luaDevice.h"
#include "luaDeviceDetail.h"
#include "luaLibraries.h"
#include "luaTable.h"
#include "luaTools.h"

namespace
{
// Apart from the other library's functions of the same names.
namespace device
{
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

// The bus of the calling host's window, null when there is none.
advNotificationServer* CallerBus(lua_State* L, luaApp** host = nullptr)
{
    luaApp* caller = luaApp::GetFromState(L);
    if (host)
        *host = caller;
    return caller ? caller->GetNotificationServer() : nullptr;
}

// The device of a handle; a handle whose device is gone is reported.
advDevice* DeviceArg(lua_State* L, const char* function)
{
    void* block = luaTools::TestUserData(L, 1, luaAppHandles::kMetaDevice);
    auto* device = static_cast<advDevice*>(luaTools::HandleTarget(block));
    if (block && !device)
        luaDeviceDetail::ReportGone(L, function);
    return device;
}

int Open(lua_State* L)
{
    luaApp* host = nullptr;
    advNotificationServer* bus = CallerBus(L, &host);
    wxObject* window = host ? host->GetParentWindow() : nullptr;
    const wxString path = luaTools::GetArgString(L, 1, wxString());
    if (!host || !window || path.empty() || !wxFileExists(path))
        return Nil(L);
    // The bus owns the device: without one nobody would ever close it.
    if (!advTools::Assert(bus != nullptr))
        return Nil(L);
    luaTable parameters;
    if (lua_istable(L, 2))
        parameters.CopyFromStack(L, 2, 1);
    auto* device = new advDevice;
    bus->AddDevice(device);
    if (!device->OpenScript(window, path, parameters))
    {
        bus->GetDevices().RemoveDevice(device);
        delete device;
        return Nil(L);
    }
    luaTools::PushHandle(L, luaAppHandles::kMetaDevice, device);
    return 1;
}

int Close(lua_State* L)
{
    advDevice* device = DeviceArg(L, "device.Close");
    if (!device)
        return Bool(L, false);
    advNotificationServer* bus = CallerBus(L);
    // Only a device of the caller's bus is the caller's to delete.
    if (!advTools::Assert(bus != nullptr && bus->GetDevices().RemoveDevice(device)))
        return Bool(L, false);
    // The caller's own device: its host lives on until this call returns.
    delete device;
    return Bool(L, true);
}

int Unload(lua_State* L)
{
    luaApp* host = nullptr;
    advNotificationServer* bus = CallerBus(L, &host);
    if (!advTools::Assert(bus != nullptr && host->GetParentWindow() != nullptr))
        return Bool(L, false);
    advDeviceContainer& devices = bus->GetDevices();
    std::vector<advDevice*> others;
    for (int i = 0; i < devices.GetCount(); ++i)
        if (devices.GetDevice(i)->GetLuaHost() != host)
            others.push_back(devices.GetDevice(i));
    for (advDevice* device : others)
        if (devices.RemoveDevice(device))
            delete device;
    return Bool(L, true);
}

const luaL_Reg kFunctions[] = {
    {"Open", Open},
    {"Close", Close},
    {"Unload", Unload},
    {nullptr, nullptr},
};

luaAppConsole* MakeDeviceHost(wxObject* owner)
{
    return new luaApp(owner, -1, 10);
}
} // namespace device
} // namespace

void luaDeviceDetail::OpenDevice(lua_State* state)
{
    luaTools::RegisterLibrary(state, "device", luaAppHandles::kMetaDevice, device::kFunctions);
}

void luaDeviceDetail::ReportGone(lua_State* state, const wxString& function)
{
    const wxString line = function + L" : l'objet n'existe plus (ferm\u00e9 ou supprim\u00e9)";
    if (luaAppConsole* host = luaAppConsole::FindByState(state))
        host->Warning(line);
    else
        advMessage::Report(nullptr, line, advMESSAGE_WARNING);
}

void luaDevice::Install()
{
    luaLibraries::Set(luaLibrary::Device, &luaDeviceDetail::OpenDevice);
    luaLibraries::Set(luaLibrary::Serial, &luaDeviceDetail::OpenSerial);
    luaApp::AddEventType("SERIAL", advEVT_SERIAL, luaEventCategory::Serial);
    luaApp::AddEventType("SERIAL_PULSE", advEVT_SERIAL_PULSE, luaEventCategory::Serial);
    advDevice::SetHostMaker(&device::MakeDeviceHost);
}
