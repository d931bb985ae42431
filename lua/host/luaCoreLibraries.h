// The Lua libraries of the scripting layer itself: "app", "message",
// "chrono", "ranking", the functions added to "string" and "table",
// "keyvalue", "byte", "hexa", "base64", "circularBuffer", "xmlDocument",
// "xmlNode" and "xmlAttribute". Their opening functions are the initial
// content of their registration points (luaLibraries), so every state that a
// host builds carries them without any start-up call; the libraries of
// higher layers are installed at start-up.
//
// No function of these libraries raises a Lua error: a refused call is
// reported as a consistency check (advTools::Assert) and returns the
// function's failure value. The only exception is app.Run, whose chunk's
// own errors travel on to the script that called it.
//
// What a script creates and owns (byte buffers from circularBuffer.Open and
// app.Compile, documents from xmlDocument.Create, nodes from xmlNode.Create
// that no parent or document took) belongs to its state: whatever the
// script did not release is released when the state is closed.
#pragma once

struct lua_State;
class sqlKeyValue;

class luaCoreLibraries
{
public:
    static void OpenApp(lua_State* state);
    static void OpenMessage(lua_State* state);
    // "chrono" functions (the state builders add the constants).
    static void OpenChrono(lua_State* state);
    static void OpenRanking(lua_State* state);
    static void OpenStringExtensions(lua_State* state);
    static void OpenTableExtensions(lua_State* state);
    static void OpenKeyValue(lua_State* state);
    // "byte", "hexa" and "base64".
    static void OpenNumberForms(lua_State* state);
    static void OpenCircularBuffer(lua_State* state);
    // "xmlDocument", "xmlNode" and "xmlAttribute".
    static void OpenXml(lua_State* state);

    // The key/value conversions of the hosts' calls (luaLibraries): a new
    // Lua table from a key/value table, and a Lua table into one.
    static bool PushKeyValue(lua_State* state, sqlKeyValue* values);
    static bool ReadKeyValue(lua_State* state, int index, sqlKeyValue* values);
};
