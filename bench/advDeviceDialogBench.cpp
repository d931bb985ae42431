// The device configuration dialog opened over 100 devices, each driven by a
// script of its own in the device folder, beside the same 100 scripts loaded
// and asked for their information in bare Lua states:
// - DeviceDialogOpen: the dialog built (its template, its grid), every
//   script run once in a device host for its information, the list grouped,
//   sorted and shown (goal: at most 2x the bare states, and under 1 s).
// Needs a display (Xvfb).
#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <wx/app.h>

#include "advAppServices.h"
#include "advComboTable.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advDevice.h"
#include "advDialogDevice.h"
#include "advGrid.h"
#include "advGridMessage.h"
#include "advSearchCtrl.h"
#include "advSearchCtrlButton.h"
#include "advTemplate.h"
#include "advTextCtrlButton.h"
#include "advWindowTables.h"
#include "advXmlDocument.h"
#include "benchGui.h"
#include "luaDevice.h"
#include "luaGraphics.h"
#include "luaTemplate.h"
#include "luaTools.h"
#include "luaWnd.h"
#include "testTempFolder.h"

namespace
{
// The row check in DeviceDialogOpen_ours and the count of answers in DeviceDialogOpen_ref both
// follow this number, so it can change in one place.
constexpr int kDevices = 100;
// Scripts take these in turn by i % 5, and the row check adds 5 for the groups. Adding a class
// means changing both of those literals too.
const char* const kClasses[] = {"chrono", "display", "tools", "network", "other"};

// The application as the dialog sees it: its settings document.
class BenchServices : public advAppServices
{
public:
    advMessage* GetMainMessageSink() override { return nullptr; }
    int GetTraceFlags() const override { return 0; }
    advXmlDocument* GetSettingsDocument() override { return &settings; }
    advXmlDocument settings;
};

// Lives as one static object in Shared(), so the folder with its scripts and the settings document
// last through both benchmarks.
struct Fixture
{
    TempFolder folder;
    BenchServices services;

    Fixture()
    {
        advContext::InitTables();
        advControlsEntry::RegisterConstruction();
        advGrid::RegisterConstruction();
        advGridMessage::RegisterConstruction();
        advComboTable::RegisterConstruction();
        advSearchCtrl::RegisterConstruction();
        advSearchCtrlButton::RegisterConstruction();
        advTextCtrlButton::RegisterConstruction();
        advWindowTables::Init();
        luaGraphics::Install();
        luaWnd::Install();
        luaTemplate::Install();
        luaDevice::Install();
        advTemplate::Install();
        advTemplate::InitTables();
        // Passes the address of a member, which stays valid because the fixture is static.
        advAppServices::Install(&services);
        advDevice::SetScriptFolder(folder.path + "/");
        std::string devices = "<main><devices>";
        for (int i = 0; i < kDevices; ++i)
        {
            const std::string name = "device" + std::to_string(i) + ".lua";
            // Each script fills a table of 50 strings when loaded, then adds its functions to a
            // global `device` table, which must exist before the file runs. Script 7 gives class
            // 'tools' (7 % 5 = 2), name 'Appareil 7' and version '1.7'.
            folder.Write(name, "local names = {}\nfor k = 1, 50 do names[k] = 'point ' .. k end\n"
                               "function device.GetInformation() return {class = '" +
                                   std::string(kClasses[i % 5]) + "', name = 'Appareil " + std::to_string(i) +
                                   "', version = '1." + std::to_string(i) +
                                   "', interface = {{type = 'serial', baudrate = '9600, 19200'}, {type = 'tcp'}}} end\n"
                                   "function device.OnInit(params, node) end\n");
            // The interface attribute holds the script's file name, the same string used to write
            // the file.
            devices += "<device type='serial' interface='" + name + "' port='COM3' baudrate='9600'/>";
        }
        devices += "</devices></main>";
        services.settings.LoadFromString(devices);
    }
};

// The fixture is built on the first call. Both benchmarks call this before their loops, so its
// cost is never timed.
Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

void DeviceDialogOpen_ours(benchmark::State& state)
{
    Shared();
    {
        // An untimed first opening, closed at the end of this scope. The grid must hold 105 rows,
        // 100 devices plus 5 group rows, or the run is skipped.
        advDialogDevice check{advContext()};
        if (!check.GetGrid() || check.GetGrid()->GetNumberRows() != kDevices + 5)
        {
            state.SkipWithError("the dialog does not list the 100 devices in 5 groups");
            return;
        }
    }
    for (auto _ : state)
    {
        // Allocated on the heap because Destroy() defers the deletion of a top-level window.
        // ProcessIdle() then deletes it with the timer paused, so only construction is measured
        // and dialogs do not pile up.
        auto* dialog = new advDialogDevice(advContext());
        state.PauseTiming();
        dialog->Destroy();
        wxTheApp->ProcessIdle();
        state.ResumeTiming();
    }
}

void DeviceDialogOpen_ref(benchmark::State& state)
{
    Fixture& fixture = Shared();
    for (auto _ : state)
    {
        int read = 0;
        for (int i = 0; i < kDevices; ++i)
        {
            lua_State* lua = luaL_newstate();
            luaL_openlibs(lua);
            // Without this table, the script's `function device.GetInformation()` would index nil
            // and the load would fail.
            lua_newtable(lua);
            lua_setglobal(lua, "device");
            const std::string path = fixture.folder.Native("device" + std::to_string(i) + ".lua");
            // Each test runs only if the one before succeeded, and the last leaves the function on
            // top of the stack for the call.
            if (luaL_dofile(lua, path.c_str()) == LUA_OK && lua_getglobal(lua, "device") == LUA_TTABLE &&
                lua_getfield(lua, -1, "GetInformation") == LUA_TFUNCTION)
            {
                lua_newtable(lua);
                if (lua_pcall(lua, 1, 1, 0) == LUA_OK && lua_istable(lua, -1))
                    ++read;
            }
            // Frees the whole state, including whatever a failed step left on its stack.
            lua_close(lua);
        }
        if (read != kDevices)
        {
            state.SkipWithError("a script did not answer");
            break;
        }
    }
}

BENCHMARK(DeviceDialogOpen_ref)->Name("DeviceDialogOpen/ref")->Unit(benchmark::kMillisecond);
BENCHMARK(DeviceDialogOpen_ours)->Name("DeviceDialogOpen/ours")->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    using benchGui::Line;
    using benchGui::Ms;
    return benchGui::Main(argc, argv, "DeviceDialog", [] {
        // Times are looked up by the names given at registration, so the strings must match.
        Line("DeviceDialogOpen: ours / bare Lua states", Ms("DeviceDialogOpen/ours"), Ms("DeviceDialogOpen/ref"), 2);
        // Dividing by 1000 ms with a limit of 1 expresses the one-second goal: 450 ms gives 0.45.
        Line("DeviceDialogOpen: ours in ms / 1000 ms", Ms("DeviceDialogOpen/ours"), 1000, 1);
    });
}
