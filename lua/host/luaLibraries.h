// Where the Lua libraries of the program's layers plug into the states that
// the hosts build. A library lives in the layer that owns its objects (the
// data libraries beside the tables, the page libraries beside the page
// engine, the window libraries beside the windows...), which is built after
// this one; each installs its opening function here once at start-up, and
// every state builder opens, in its own order, the libraries installed so
// far. A library nobody installed is simply missing from the state. The
// libraries of this layer (luaCoreLibraries.h) are installed from the start.
#pragma once

struct lua_State;
class sqlKeyValue;
class vpeContext;

enum class luaLibrary
{
    Message,          // "message"
    SqlRecord,        // "sqlRecord"
    SqlField,         // "sqlField"
    SqlTable,         // "sqlTable"
    SqlTableGC,       // "sqlTableGC"
    SqlBase,          // "sqlBase"
    Xml,              // "xmlDocument", "xmlNode", "xmlAttribute"
    PageObjects,      // "obj", "objContext" (page engine)
    Graphics,         // "font", "pen", "color"
    Template,         // "template" (template engine)
    Editor,           // "editor" (page engine)
    Chrono,           // "chrono" (the state builders add its constants)
    Ranking,          // "ranking"
    StringExtensions, // functions added to "string"
    TableExtensions,  // functions added to "table"
    Timer,            // "timer"
    NumberForms,      // the plain tables "byte", "hexa", "base64"
    CircularBuffer,   // "circularBuffer"
    KeyValue,         // "keyvalue"
    App,              // "app", the functions every host has
    CompetitionBase,  // the competition database's additions to "sqlBase" and "etatEpreuve"
    // The libraries only the application host (luaApp) opens.
    Window,           // "wnd"
    Menu,             // "menu"
    Device,           // "device"
    Display,          // "display"
    Curl,             // "curl", the HTTP functions
    Docking,          // "auiManager", "auiToolBarItem", "toolBarToolBase"
    Event,            // "event"
    WindowParts,      // "mouseState", "propertyPG", "propertyGridPage"
    Sockets,          // "socketServer", "socketClient", "datagramSocket", "socket"
    Serial,           // "serial"
    Application,      // the application's own additions, opened last
    Count
};

class luaLibraries
{
public:
    // Registers the library's globals and metatables in a state.
    using Opener = void (*)(lua_State* state);

    // Installs the opening function of a library (nullptr removes it) and
    // returns the previous one.
    static Opener Set(luaLibrary library, Opener opener);
    static Opener Get(luaLibrary library);

    // Runs the installed opening function in protected mode: a Lua error
    // raised while registering is reported and leaves the state usable.
    // False when no function is installed or it failed.
    static bool Open(lua_State* state, luaLibrary library);

    // The conversions between Lua tables and key/value tables that the
    // keyvalue library supplies, used by the hosts' calls of script
    // functions. Push: a new table built from the key/value table, left on
    // the stack (true when pushed). Read: the table at the index read into
    // the key/value table.
    using KeyValuePush = bool (*)(lua_State* state, sqlKeyValue* values);
    using KeyValueRead = bool (*)(lua_State* state, int index, sqlKeyValue* values);
    static void SetKeyValueForms(KeyValuePush push, KeyValueRead read);
    static KeyValuePush GetKeyValuePush();
    static KeyValueRead GetKeyValueRead();

    // The push of a page engine's style context as an "objContext" value,
    // which the page library supplies (luaPage::Install): the host hands
    // contexts to scripts (luaTools::PushObjContext) without linking the
    // page engine. Null until installed. Set answers the previous one.
    using ObjContextPush = void (*)(lua_State* state, const vpeContext& context);
    static ObjContextPush SetObjContextPush(ObjContextPush push);
    static ObjContextPush GetObjContextPush();
};
