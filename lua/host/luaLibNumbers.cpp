// The plain Lua tables "byte" (8-bit arithmetic), "hexa" (base-16 texts)
// and "base64" (the program's compact base-64 digits of integers), which
// device protocol scripts use on frames and checksums.
#include <cstdint>

#include <lua.hpp>

#include "advString.h"
#include "advTools.h"
#include "luaArgs.h"
#include "luaCoreDetail.h"
#include "luaCoreLibraries.h"
#include "luaText.h"
#include "luaTools.h"

namespace
{
using namespace luaCore;

// A plain number: integers as they are, floats truncated, anything else 0.
lua_Integer Number(lua_State* L, int i)
{
    if (lua_type(L, i) != LUA_TNUMBER)
        return 0;
    if (lua_isinteger(L, i))
        return lua_tointeger(L, i);
    const double value = lua_tonumber(L, i);
    return value > -9.2e18 && value < 9.2e18 ? static_cast<lua_Integer>(value) : 0;
}

// ---------------------------------------------------------------------- byte

int ByteSum(lua_State* L)
{
    if (lua_gettop(L) != 2)
        return RefusedNil(L);
    return Int(L, static_cast<lua_Integer>(static_cast<lua_Unsigned>(Number(L, 1) + Number(L, 2)) & 0xFF));
}

int ByteNot(lua_State* L)
{
    if (lua_gettop(L) != 1)
        return RefusedNil(L);
    return Int(L, static_cast<lua_Integer>(~static_cast<lua_Unsigned>(Number(L, 1)) & 0xFF));
}

const luaL_Reg kByteFunctions[] = {{"Sum", ByteSum}, {"Not", ByteNot}, {nullptr, nullptr}};

// ---------------------------------------------------------------------- hexa

int HexaToString(lua_State* L)
{
    if (!IsInteger(L, 1))
        return RefusedNil(L);
    return Text(L, advString::ToHex(static_cast<long>(lua_tointeger(L, 1)), luaTools::GetArgInt(L, 2, -1)));
}

int HexaToInteger(lua_State* L)
{
    if (lua_gettop(L) != 1 || !IsString(L, 1))
        return RefusedNil(L);
    return Int(L, advString::HexToLong(luaText::Read(L, 1)));
}

const luaL_Reg kHexaFunctions[] = {{"ToString", HexaToString}, {"ToInteger", HexaToInteger}, {nullptr, nullptr}};

// -------------------------------------------------------------------- base64

// Two digits (the value's remainder by 4096) or, for any other count, six
// digits holding all 32 bits. An integer beyond the signed 32-bit range
// gives its low 32 bits, so that unsigned 32-bit values (0xFFFFFFFF) encode
// as device fields hold them.
int Base64ToString(lua_State* L)
{
    const int value = lua_isinteger(L, 1) ? static_cast<int>(static_cast<uint32_t>(lua_tointeger(L, 1)))
                                          : luaTools::GetArgInt(L, 1, -1);
    return Text(L, luaTools::GetArgInt(L, 2, -1) == 2 ? advTools::EncodeNumber2(value) : advTools::EncodeNumber6(value));
}

// Characters past the end of the text, and characters outside the digits'
// alphabet, count as 0.
int Base64ToInteger(lua_State* L)
{
    const wxString text = Arg(L, 1);
    return Int(L, luaTools::GetArgInt(L, 2, -1) == 2 ? advTools::DecodeNumber2(text) : advTools::DecodeNumber6(text));
}

const luaL_Reg kBase64Functions[] = {{"ToString", Base64ToString}, {"ToInteger", Base64ToInteger}, {nullptr, nullptr}};
} // namespace

void luaCoreLibraries::OpenNumberForms(lua_State* state)
{
    luaTools::RegisterGlobalLibrary(state, "byte", kByteFunctions);
    luaTools::RegisterGlobalLibrary(state, "hexa", kHexaFunctions);
    luaTools::RegisterGlobalLibrary(state, "base64", kBase64Functions);
}
