// The Lua library "template": the layout interface that the code generated
// from templates calls (matrices, rows, columns, cells, contexts, page
// objects, laying a group out), and the way scripts reach a template from
// outside (its globals, its report bands, its reset).
//
// Templates come as light user data (the global "tpl" of a template's own
// state) or as full user data with the metatable "metatable_template"
// (handed to scripts by the window library); matrices and page documents as
// light user data. A handle is accepted only when it designates a live object
// of the expected class. No function raises a Lua error: a refused call is
// reported as a consistency check and returns the function's failure value.
#pragma once

struct lua_State;

class luaTemplate
{
public:
    // Installs the library at its registration point, so that every state
    // the hosts build from then on carries it. Called once at start-up.
    static void Install();
    // Registers the global table "template" (also "metatable_template").
    static void Open(lua_State* state);
};
