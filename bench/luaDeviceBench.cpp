// A timing device's frames parsed by a Lua device script (cut at the
// delimiter through circularBuffer, checksum through hexa) beside the same
// parse in C++ over the byte ring, and the script's time for twice the
// frames beside its time for the frames (linear: at most 2.2x).
#include <algorithm>
#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include "advCircularBuffer.h"
#include "advString.h"
#include "benchRatio.h"
#include "luaTools.h"

namespace
{
constexpr int kFrames = 100000;
// The bytes arrive as a port delivers them: in reads of this size, frames
// cut across two reads.
constexpr int kChunk = 4096;

[[maybe_unused]] const bool kGoals = []
{
    benchRatio::SetGoal("DeviceFrames", 10.0);
    benchRatio::SetGoal("DeviceFramesLinear", 2.2);
    return true;
}();

// Frames of 20 bytes: 17 bytes of passage ("C1 0042 12:34.567"), the sum of
// those bytes modulo 256 in two hexadecimal digits, a carriage return.
std::string Frames(int count)
{
    std::string data;
    data.reserve(static_cast<size_t>(count) * 20);
    char payload[32];
    for (int i = 0; i < count; ++i)
    {
        std::snprintf(payload, sizeof payload, "C%d %04d %02d:%02d.%03d", i % 4, i % 10000, (i / 60000) % 60,
                      (i / 1000) % 60, i % 1000);
        unsigned sum = 0;
        for (int k = 0; k < 17; ++k)
            sum += static_cast<unsigned char>(payload[k]);
        char checksum[3];
        std::snprintf(checksum, sizeof checksum, "%02x", sum & 0xFF);
        data.append(payload, 17).append(checksum, 2).push_back('\r');
    }
    return data;
}

const char* kScript = R"(
function parse(data)
    local buffer = circularBuffer.Open()
    local good = 0
    for at = 1, #data, CHUNK do
        buffer:WriteString(data:sub(at, at + CHUNK - 1))
        while true do
            local last = buffer:FindChar(13)
            if last < 0 then break end
            local frame = buffer:ReadByte(last)
            local sum = 0
            for i = 1, 17 do sum = sum + frame[i] end
            if hexa.ToString(sum & 0xFF, 2) == string.char(frame[18], frame[19]) then good = good + 1 end
        end
    end
    buffer:Close()
    return good
end
)";

void RunScript(benchmark::State& state, int frames)
{
    const std::string data = Frames(frames);
    lua_State* lua = luaTools::NewState();
    lua_pushinteger(lua, kChunk);
    lua_setglobal(lua, "CHUNK");
    if (luaL_dostring(lua, kScript) != LUA_OK)
    {
        state.SkipWithError("the script does not load");
        luaTools::CloseState(lua);
        return;
    }
    for (auto _ : state)
    {
        lua_getglobal(lua, "parse");
        lua_pushlstring(lua, data.data(), data.size());
        if (lua_pcall(lua, 1, 1, 0) != LUA_OK || lua_tointeger(lua, -1) != frames)
        {
            state.SkipWithError("the script did not read every frame");
            break;
        }
        lua_pop(lua, 1);
    }
    luaTools::CloseState(lua);
}

void DeviceFrames_ours(benchmark::State& state)
{
    RunScript(state, kFrames);
}

void DeviceFrames_ref(benchmark::State& state)
{
    const std::string data = Frames(kFrames);
    for (auto _ : state)
    {
        advCircularBuffer buffer(1048576);
        int good = 0;
        wxString frame;
        for (size_t at = 0; at < data.size(); at += kChunk)
        {
            buffer.WriteBytes(data.data() + at, std::min<size_t>(kChunk, data.size() - at));
            while (buffer.ReadMessage(frame, false, '\r'))
            {
                unsigned sum = 0;
                for (size_t k = 0; k < 17; ++k)
                    sum += static_cast<unsigned>(frame[k].GetValue());
                if (advString::ToHex(sum & 0xFF, 2) == frame.Mid(17, 2))
                    ++good;
            }
        }
        if (good != kFrames)
        {
            state.SkipWithError("the parse did not read every frame");
            break;
        }
        benchmark::DoNotOptimize(good);
    }
}

void DeviceFramesLinear_ours(benchmark::State& state)
{
    RunScript(state, 2 * kFrames);
}

void DeviceFramesLinear_ref(benchmark::State& state)
{
    RunScript(state, kFrames);
}
} // namespace

BENCHMARK(DeviceFrames_ours)->Name("DeviceFrames/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(DeviceFrames_ref)->Name("DeviceFrames/ref")->Unit(benchmark::kMillisecond);
BENCHMARK(DeviceFramesLinear_ours)->Name("DeviceFramesLinear/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(DeviceFramesLinear_ref)->Name("DeviceFramesLinear/ref")->Unit(benchmark::kMillisecond);
