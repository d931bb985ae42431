// Shared by the units of the page libraries (not a public interface): how a
// function finds the engine or object its first argument designates.
#pragma once

struct lua_State;

namespace luaPageDetail
{
inline constexpr const char kMetaEditor[] = "metatable_editor";
inline constexpr const char kMetaObj[] = "metatable_obj";
inline constexpr const char kMetaObjContext[] = "metatable_objContext";

// What the handle at argument 1 designates. A live target comes back; a
// handle of the metatable whose target is gone gives null and one line
// naming `library`.`function`; any other value gives null and a consistency
// report, unless `quiet`.
void* Target(lua_State* state, const char* metatable, const char* library, const char* function, bool quiet = false);

// Registers the global "obj" (also "metatable_obj").
void OpenObj(lua_State* state);
} // namespace luaPageDetail
