/*
 * Owns a Lua state from creation to closing and runs scripts, precompiled chunks and expressions
 * in it. NewState makes and registers the state, opens the libraries and, for a template host,
 * takes functions out again; Close undoes this in a fixed order. Code that holds only a lua_State
 * finds its instance through the static registry, from a coroutine too. Running code follows one
 * pattern: a function is left on top of the stack, CallMain or CallTyped notes the height around
 * it, calls it, reads the result and restores that height. Lua errors go to the sink given by
 * GetMessage and come back to the caller as false or as ok set to false.
 */
#include "luaAppConsole.h"

#include <wx/log.h>

#include "advAppServices.h"
#include "advCharset.h"
#include "advCircularBuffer.h"
#include "advHandleTokens.h"
#include "advMessage.h"
#include "advString.h"
#include "advTools.h"
#include "luaLibraries.h"
#include "luaStackGuard.h"
#include "luaTable.h"
#include "luaText.h"
#include "luaTools.h"

// wxWidgets creates objects by class name through the default constructor, so an instance made
// that way has its state and libraries at once.
wxIMPLEMENT_DYNAMIC_CLASS(luaAppConsole, wxObject);

// Raised before use, so the first instance gets id 1 and no instance gets 0. Ids are not given
// back when an instance dies.
int luaAppConsole::s_lastId = 0;

namespace
{
// The byte ring that carries a compiled chunk (it grows for a larger one).
constexpr long kChunkBufferSize = 1048576;

// Writes the lines of a text to a sink, or to the log without a sink.
void WriteLines(advMessage* sink, const wxString& text, int type)
{
    wxArrayString lines;
    advString::Split(lines, text, '\n');
    for (const wxString& line : lines)
        advMessage::Report(sink, line, type);
}
} // namespace

// ---------------------------------------------------------------- lifetime

luaAppConsole::luaAppConsole() : luaAppConsole(-1, 10, true) {}

// With buildNow false the instance has an id but no state: it is not in the registry, and the
// running methods refuse until NewState is called.
luaAppConsole::luaAppConsole(int stackReserve, int hookCount, bool buildNow, luaHostKind kind)
    : m_stackReserve(stackReserve), m_hookCount(hookCount), m_id(++s_lastId), m_kind(kind)
{
    // A virtual call in a constructor reaches this class's version, so a derived class that
    // overrides NewState must build its own state after this constructor, passing buildNow as
    // false.
    if (buildNow)
        NewState();
}

// Close runs here as this class's version, since the derived part is already destroyed. After an
// earlier explicit Close it finds no state and does nothing more to Lua.
luaAppConsole::~luaAppConsole()
{
    Close();
    // Windows that kept this host (display boards) find it gone.
    advHandleTokens::Retire(this);
}

bool luaAppConsole::NewState()
{
    if (!OpenState())
        return false;
    // The full set is opened for both kinds of host. The restriction has to come after it, because
    // it removes functions from library tables that must already exist.
    RegisterLibraries();
    if (m_kind == luaHostKind::Template)
        RestrictTemplateState(m_state);
    return true;
}

bool luaAppConsole::OpenState()
{
    if (m_state)
        Close();
    // luaL_newstate gives null when memory runs out. The old state is already closed by then, so a
    // failed rebuild leaves the instance without any state.
    m_state = luaL_newstate();
    if (!m_state)
        return false;
    // A refused reservation is reported but does not stop the build.
    if (m_stackReserve > 0)
        advTools::Assert(lua_checkstack(m_state, m_stackReserve) != 0);
    if (m_kind == luaHostKind::Template)
        luaTools::OpenRestrictedLibraries(m_state);
    else
        luaL_openlibs(m_state);
    // Register uses m_state as its key, so it must follow the creation of the state. Coming before
    // the libraries are opened, it lets FindByState answer for this state from then on.
    Register(this);
    luaTools::InstallHooks(m_state, m_hookCount, m_debug);
    return true;
}

void luaAppConsole::RegisterLibraries()
{
    luaLibraries::Open(m_state, luaLibrary::Message);
    luaLibraries::Open(m_state, luaLibrary::SqlRecord);
    luaLibraries::Open(m_state, luaLibrary::SqlField);
    luaTools::OpenSqlTables(m_state);
    luaLibraries::Open(m_state, luaLibrary::SqlBase);
    luaTools::SetSqlTypeTable(m_state);
    luaLibraries::Open(m_state, luaLibrary::Xml);
    luaTools::SetXmlTypeTable(m_state);
    luaLibraries::Open(m_state, luaLibrary::PageObjects);
    luaLibraries::Open(m_state, luaLibrary::Graphics);
    luaLibraries::Open(m_state, luaLibrary::Template);
    luaLibraries::Open(m_state, luaLibrary::Editor);
    luaTools::OpenChrono(m_state);
    luaLibraries::Open(m_state, luaLibrary::Ranking);
    luaLibraries::Open(m_state, luaLibrary::StringExtensions);
    luaLibraries::Open(m_state, luaLibrary::TableExtensions);
    luaLibraries::Open(m_state, luaLibrary::Timer);
    luaLibraries::Open(m_state, luaLibrary::NumberForms);
    luaLibraries::Open(m_state, luaLibrary::CircularBuffer);
    luaLibraries::Open(m_state, luaLibrary::KeyValue);
    luaLibraries::Open(m_state, luaLibrary::App);
    luaLibraries::Open(m_state, luaLibrary::CompetitionBase);
}

// "app" is filtered by a list of what stays, the other libraries by lists of what goes. A function
// newly added to "app" is therefore withheld from templates until it is named here, while one
// added to "xmlDocument", "sqlBase" or "sqlTable" is reachable unless it is named here.
void luaAppConsole::RestrictTemplateState(lua_State* state)
{
    // Of "app", what a layout or a report shows: names, versions, times and
    // their texts, the data folder, whether a file is there and the images
    // of nations and medals (pictures to place); and, in a window host, the
    // parent frame, image sizes and the mouse and keyboard state.
    luaTools::KeepFunctions(state, "app", {"GetNameSpace", "GetVersion",       "GetName",          "Now",
                                           "GetTimeZone",  "GetTickCount",     "TimeToString",     "StringToTime",
                                           "RoundedPoint", "GetPath",          "GetPathSeparator", "FileExists",
                                           "DirExists",    "ImageNation",      "ImageMedailleQRX", "GetParentFrame",
                                           "GetImageSize", "GetMousePosition", "GetMouseState",    "GetKeyState"});
    // Documents are read and written from texts only; tables and bases are
    // those the program hands over (no connection, no file written or run).
    luaTools::RemoveFunctions(state, "xmlDocument", {"LoadFile", "SaveFile"});
    luaTools::RemoveFunctions(state, "sqlBase", {"ConnectSQLite", "ConnectMySQL", "Snapshot", "ScriptSQL"});
    luaTools::RemoveFunctions(state, "sqlTable", {"ExportCSV", "Snapshot"});
}

bool luaAppConsole::Close()
{
    // Must run while m_state still holds the key. From here on FindByState no longer finds the
    // instance, so app.OnClose runs with its state already out of the registry.
    Unregister(this);
    // Done before the test for a state, so a record kept by an instance without one is freed as
    // well.
    delete m_breakPoint;
    m_breakPoint = nullptr;
    if (!m_state)
        return false;
    // Drops whatever callers left, such as compiled expressions. The closing function then needs a
    // living state, so it comes before the cached records and the state go.
    lua_settop(m_state, 0);
    CallTableFunction(m_state, "app", "OnClose");
    luaTools::ClearEnvTables(m_state);
    // lua_close still runs the collectors of the remaining objects; with the hook removed, it
    // cannot fire during them.
    lua_sethook(m_state, nullptr, 0, 0);
    lua_close(m_state);
    // Makes a second Close return false instead of closing the same state twice.
    m_state = nullptr;
    // The references named functions of the state just closed; in a new
    // state the same numbers would name others.
    m_notifyBindings.clear();
    m_notifyFirst.clear();
    return true;
}

void luaAppConsole::SetBreakPoint(luaTable* record)
{
    // Without this test, setting the record already kept would delete it and then store the
    // dangling pointer.
    if (record == m_breakPoint)
        return;
    delete m_breakPoint;
    m_breakPoint = record;
}

bool luaAppConsole::HasState() const
{
    return advTools::Assert(m_state != nullptr);
}

// ---------------------------------------------------------------- registry

std::map<lua_State*, luaAppConsole*>& luaAppConsole::Registry()
{
    // Built on first use, so it exists even for an instance created during static initialisation.
    static std::map<lua_State*, luaAppConsole*> registry;
    return registry;
}

bool luaAppConsole::Register(luaAppConsole* instance)
{
    if (!advTools::Assert(instance != nullptr && instance->m_state != nullptr))
        return false;
    Registry()[instance->m_state] = instance;
    return true;
}

bool luaAppConsole::Unregister(luaAppConsole* instance)
{
    if (!advTools::Assert(instance != nullptr))
        return false;
    // The owner is compared too, so an instance cannot remove an entry that another one holds. A
    // null state is never registered, hence finds nothing, and the answer is still true.
    auto it = Registry().find(instance->m_state);
    if (it != Registry().end() && it->second == instance)
        Registry().erase(it);
    return true;
}

// A linear search over registered instances: one that was closed, or has not built its state yet,
// is not found by its id.
luaAppConsole* luaAppConsole::FindById(int id)
{
    for (const auto& [state, instance] : Registry())
        if (instance->m_id == id)
            return instance;
    return nullptr;
}

luaAppConsole* luaAppConsole::FindByState(lua_State* state)
{
    if (!state)
        return nullptr;
    auto it = Registry().find(state);
    if (it != Registry().end())
        return it->second;
    // A coroutine or a pinned record's thread belongs to its main state.
    if (!lua_checkstack(state, 1))
        return nullptr;
    // Lua keeps the main thread in this registry slot, and all coroutines share the registry. For
    // a coroutine C of state L, the first search for C misses, this slot yields L, and the second
    // search finds the host.
    lua_rawgeti(state, LUA_REGISTRYINDEX, LUA_RIDX_MAINTHREAD);
    lua_State* main = lua_tothread(state, -1);
    lua_pop(state, 1);
    if (!main || main == state)
        return nullptr;
    it = Registry().find(main);
    return it != Registry().end() ? it->second : nullptr;
}

void luaAppConsole::DeleteAll()
{
    // The first entry is read afresh on each round, as a destructor may itself change the map and
    // invalidate an iterator held across the delete.
    while (!Registry().empty())
    {
        luaAppConsole* instance = Registry().begin()->second;
        // Taken out first, so that the loop ends even if a destructor does
        // not unregister.
        Registry().erase(Registry().begin());
        delete instance;
    }
}

// ---------------------------------------------------------------- running code

bool luaAppConsole::CallMain(luaTable* arguments, luaTable* reply, const wxString* key)
{
    // The height below the function. In RunFile on an empty stack, main makes the height 1 and
    // base 0; with a key and the table it is 3, which the assertion below checks as 0 + 1 + 2.
    const int base = lua_gettop(m_state) - 1;
    lua_checkstack(m_state, 3);
    if (key)
        luaText::Push(m_state, *key);
    lua_newtable(m_state);
    if (arguments)
        arguments->CopyToStack(m_state, -1, 1);
    const int count = key ? 2 : 1;
    advTools::Assert(lua_gettop(m_state) == base + 1 + count);
    // The number of results is open, and they start at base + 1, where the function stood. A
    // failed call has already removed the function, its arguments and the error, so nothing is
    // left to restore.
    if (!luaTools::Call(m_state, count, LUA_MULTRET, GetMessage()))
        return false;
    // Just the first result is looked at. Any other type leaves the reply untouched, and the call
    // still counts as a success.
    if (reply && lua_gettop(m_state) > base && lua_istable(m_state, base + 1))
        reply->CopyFromStack(m_state, base + 1, 0);
    lua_settop(m_state, base);
    return true;
}

bool luaAppConsole::RunFile(const wxString& path, luaTable* arguments, int encoding, luaTable* reply)
{
    if (!HasState())
        return false;
    std::string bytes;
    if (!luaTools::ReadScript(path, encoding, bytes))
        return false;
    // Leftover slots are reported but do not stop the run, since CallMain works from its own base.
    advTools::Assert(lua_gettop(m_state) == 0);
    if (!luaTools::DoBuffer(m_state, bytes.data(), bytes.size(), "luaAppConsole::RunFile", GetMessage()))
        return false;
    // Running the chunk has only defined main; PushMain must succeed first, because CallMain takes
    // whatever is on top as its function.
    return PushMain() && CallMain(arguments, reply);
}

bool luaAppConsole::DoFile(const wxString& path, int encoding)
{
    return HasState() && luaTools::DoFile(m_state, path, encoding, GetMessage());
}

bool luaAppConsole::DoString(const wxString& text, const wxString& chunkName)
{
    return HasState() && luaTools::DoString(m_state, text, chunkName, GetMessage());
}

bool luaAppConsole::DoBuffer(const char* bytes, size_t length, const wxString& chunkName)
{
    return HasState() && luaTools::DoBuffer(m_state, bytes, length, chunkName, GetMessage());
}

bool luaAppConsole::RunCompiled(const wxString& path, luaTable* arguments, luaTable* reply)
{
    if (!HasState())
        return false;
    // Tested before the file is read, as Lua itself does not verify the contents of a precompiled
    // chunk.
    if (!luaTools::IsCompiledPathAllowed(path))
    {
        Error(wxString::Format(L"Script compil\u00e9 refus\u00e9 (hors des dossiers du programme) : %s", path));
        return false;
    }
    advCircularBuffer buffer(kChunkBufferSize);
    if (!buffer.LoadFile(path))
        return false;
    std::vector<unsigned char> bytes;
    buffer.GetBytes(bytes, 0, -1);
    // Mode "b" makes Lua refuse a text chunk. The loaded function is main itself, as Compile wrote
    // it, so it goes straight to CallMain without PushMain.
    return luaTools::Load(m_state, reinterpret_cast<const char*>(bytes.data()), bytes.size(), path, "b",
                          GetMessage()) &&
           CallMain(arguments, reply);
}

bool luaAppConsole::Compile(const wxString& scriptPath, const wxString& outputPath)
{
    // The script's top-level code really runs here, with its side effects, since that is what
    // defines main. A Lua dump keeps no values of upvalues, so a main that relies on local
    // variables of its file would not find them set after loading.
    if (!HasState() || !luaTools::DoFile(m_state, scriptPath, 0, GetMessage()) || !PushMain())
        return false;
    const int base = lua_gettop(m_state) - 1;
    advCircularBuffer buffer(kChunkBufferSize);
    const bool dumped = luaTools::DumpFunction(m_state, buffer);
    // Removes main before the outcome is examined, so that both paths leave the stack as it was.
    lua_settop(m_state, base);
    if (!dumped)
    {
        ReportError(LUA_ERRMEM);
        return false;
    }
    return buffer.SaveFile(outputPath);
}

// Pushes the script's global function main; without one, the report of a
// missing main (status 0) and false, nothing pushed.
bool luaAppConsole::PushMain()
{
    lua_checkstack(m_state, 1);
    if (lua_getglobal(m_state, "main") == LUA_TFUNCTION)
        return true;
    // lua_getglobal pushes a value even for an undefined name (nil), so it has to be removed
    // before returning false.
    lua_pop(m_state, 1);
    luaTools::ReportError(nullptr, 0, GetMessage());
    return false;
}

// ---------------------------------------------------------------- expressions

bool luaAppConsole::LoadBool(const wxString& expression)
{
    return HasState() && luaTools::LoadBool(m_state, expression, GetMessage());
}

bool luaAppConsole::CallBool(bool& ok)
{
    // Cleared before the state is tested, so that a caller never reads an old value after an early
    // return.
    ok = false;
    return HasState() && luaTools::CallBool(m_state, ok, GetMessage());
}

bool luaAppConsole::EvalBool(const wxString& expression, bool& ok)
{
    ok = false;
    if (!LoadBool(expression))
        return false;
    const bool result = CallBool(ok);
    // CallBool leaves the compiled chunk in place for further calls; this single evaluation
    // removes it. When LoadBool fails there is nothing to remove.
    lua_pop(m_state, 1);
    return result;
}

bool luaAppConsole::LoadExpression(const wxString& expression, bool forceReturn)
{
    return HasState() && luaTools::LoadExpression(m_state, expression, forceReturn, GetMessage());
}

namespace
{
// Calls a copy of the chunk on top and reads its first result with `read`,
// which answers whether it accepted it; the stack ends at the chunk.
template <typename T, typename Read>
T CallTyped(lua_State* state, advMessage* sink, bool& ok, Read read)
{
    ok = false;
    // Value-initialised, so every failure returns 0 or an empty text; only ok tells this from a
    // real 0.
    T value{};
    if (!advTools::Assert(state != nullptr))
        return value;
    const int base = lua_gettop(state);
    if (!luaTools::CallTop(state, sink))
        return value;
    // Without a result the top slot would be the chunk itself, so the height is tested before read
    // looks at it.
    ok = lua_gettop(state) > base && read(value);
    advTools::Assert(ok);
    // Also drops extra slots pushed by read, leaving the chunk on top for the next call.
    lua_settop(state, base);
    return value;
}
} // namespace

double luaAppConsole::CallNumber(bool& ok)
{
    return CallTyped<double>(m_state, GetMessage(), ok, [this](double& value) {
        // Lua counts a text that converts as a number too, so "12.5" gives 12.5.
        if (!lua_isnumber(m_state, -1))
            return false;
        value = lua_tonumber(m_state, -1);
        return true;
    });
}

long luaAppConsole::CallInteger(bool& ok)
{
    return CallTyped<long>(m_state, GetMessage(), ok, [this](long& value) {
        // An integer, or a text that reads as one; floats are refused.
        if (lua_type(m_state, -1) == LUA_TSTRING && lua_stringtonumber(m_state, lua_tostring(m_state, -1)) == 0)
            return false;
        if (!lua_isinteger(m_state, -1))
            return false;
        // Keeps the low 32 bits as a signed value, whatever the size of long: 4294967301 becomes 5
        // and 4294967295 becomes -1. Larger results wrap without clearing ok.
        value = static_cast<int32_t>(static_cast<uint32_t>(lua_tointeger(m_state, -1)));
        return true;
    });
}

wxString luaAppConsole::CallString(bool& ok)
{
    return CallTyped<wxString>(m_state, GetMessage(), ok, [this](wxString& value) {
        std::string bytes;
        if (!luaText::ValueBytes(m_state, -1, bytes))
            return false;
        // Script texts are taken as code page 1252 bytes, one character per byte: 0xE9 becomes é.
        value = advCharset::FromCP1252(bytes);
        return true;
    });
}

double luaAppConsole::EvalNumber(const wxString& expression, bool& ok, bool forceReturn)
{
    // Evaluate loads the chunk, makes the typed call through this lambda and removes the chunk; a
    // failed load gives 0 with ok false.
    return Evaluate<double>(expression, ok, forceReturn, [this](bool& done) { return CallNumber(done); });
}

long luaAppConsole::EvalInteger(const wxString& expression, bool& ok, bool forceReturn)
{
    return Evaluate<long>(expression, ok, forceReturn, [this](bool& done) { return CallInteger(done); });
}

wxString luaAppConsole::EvalString(const wxString& expression, bool& ok, bool forceReturn)
{
    return Evaluate<wxString>(expression, ok, forceReturn, [this](bool& done) { return CallString(done); });
}

bool luaAppConsole::PCall(int argumentCount, int resultCount)
{
    // With two arguments the height must be at least 3 and the function at -3. A refusal here
    // leaves the stack as it is and is not counted, unlike a failed call, which clears the
    // function and its arguments and raises the error count.
    if (!HasState() || argumentCount < 0 || lua_gettop(m_state) < argumentCount + 1 ||
        !lua_isfunction(m_state, -(argumentCount + 1)))
        return false;
    if (luaTools::Call(m_state, argumentCount, resultCount, GetMessage()))
        return true;
    ++m_errorCount;
    return false;
}

bool luaAppConsole::NeedsReturn(const wxString& text)
{
    const size_t p = text.find("return ");
    // "a + b" gives true, "return a" gives false, and so does "x = 1; return x", where a space
    // precedes the word. In "myreturn x" the letter before it shows a longer word, so the answer
    // is true. The test for position 0 also keeps text[p - 1] within the text.
    if (p == wxString::npos)
        return true;
    if (p == 0)
        return false;
    return wxIsalnum(text[p - 1]);
}

// ---------------------------------------------------------------- reporting

advMessage* luaAppConsole::GetMessage()
{
    return advAppServices::MessageMain();
}

void luaAppConsole::ReportError(int status)
{
    luaTools::ReportError(m_state, status, GetMessage());
}

advMessage* luaAppConsole::GetMessageOfState(lua_State* state)
{
    // For C functions that have only the state they were called with; a coroutine leads to the
    // sink of its host.
    luaAppConsole* instance = FindByState(state);
    return instance ? instance->GetMessage() : nullptr;
}

void luaAppConsole::ReportErrorOfState(lua_State* state, int status)
{
    luaTools::ReportError(state, status, GetMessageOfState(state));
}

void luaAppConsole::Error(const wxString& text)
{
    WriteLines(GetMessage(), text, advMESSAGE_ERROR);
}

void luaAppConsole::Warning(const wxString& text)
{
    WriteLines(GetMessage(), text, advMESSAGE_WARNING);
}

void luaAppConsole::Message(const wxString& text)
{
    WriteLines(GetMessage(), text, advMESSAGE_PLAIN);
}

void luaAppConsole::AddLines(const wxArrayString& lines)
{
    // Unlike Error, Warning and Message, there is no fallback to the log: without a sink the lines
    // are dropped.
    if (advMessage* sink = GetMessage())
        sink->AddLines(lines);
}
