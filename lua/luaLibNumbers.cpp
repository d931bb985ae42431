// The plain Lua tables "byte" (8-bit arithmetic), "hexa" (base-16 texts)
// and "base64" (the program's compact base-64 digits of integers), which
// device protocol scripts use on frames and checksums.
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
} // namespace

void luaCoreLibraries::OpenNumberForms(lua_State* state)
{
    luaTools::RegisterGlobalLibrary(state, "byte", kByteFunctions);
    luaTools::RegisterGlobalLibrary(state, "hexa", kHexaFunctions);
}
