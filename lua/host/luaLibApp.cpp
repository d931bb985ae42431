// The Lua library "app": facts about the program and the machine, files and
// folders, zip archives, clock and time texts, and functions compiled into
// byte buffers that run later.
#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include <lua.hpp>
#include <wx/app.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "advAppServices.h"
#include "advCircularBuffer.h"
#include "advTools.h"
#include "luaArgs.h"
#include "luaCoreDetail.h"
#include "luaCoreLibraries.h"
#include "luaText.h"
#include "luaTools.h"
#include "sqlChrono.h"
#include "sqlDate.h"

namespace
{
using namespace luaCore;

// The capacity of the buffer a function is compiled into.
constexpr long kCompileCapacity = 1048576;

// Pushes a new array of the texts.
int TextArray(lua_State* L, const wxArrayString& texts)
{
    lua_createtable(L, static_cast<int>(texts.size()), 0);
    for (size_t i = 0; i < texts.size(); ++i)
    {
        luaText::Push(L, texts[i]);
        // Lua arrays count from 1, so texts[0] becomes element 1. The value is on top, which puts
        // the array at -2.
        lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
    return 1;
}

// ------------------------------------------------------------ the program

int GetNameSpace(lua_State* L)
{
    // The failure value here is the text "?", so a script that prints or compares the result still
    // gets a string.
    if (lua_gettop(L) != 1)
    {
        advTools::Assert(false);
        return Text(L, "?");
    }
    if (lua_isnil(L, 1))
        return Text(L, "nil");
    if (!lua_getmetatable(L, 1))
        return Text(L, wxString());
    lua_pushstring(L, "__namespace");
    // The raw read looks at the metatable's own field and ignores any __index that the metatable
    // itself might have. A field that is not a string counts as absent and gives "".
    if (lua_rawget(L, -2) != LUA_TSTRING)
        return Text(L, wxString());
    // The string is on top of its metatable; Lua takes just the top value as the result and
    // discards the rest.
    return 1;
}

int GetVersion(lua_State* L)
{
    return Text(L, advAppServices::Version());
}

int GetName(lua_State* L)
{
    // The instance is null in a process that has created no wx application object; the name is
    // then empty.
    const wxAppConsole* app = wxAppConsole::GetInstance();
    return Text(L, app ? app->GetAppName() : wxString());
}

// The handle only refers to the application's document: xmlDocument.Delete
// refuses it, since the scripts do not own it.
int GetXML(lua_State* L)
{
    advXmlDocument* settings = advAppServices::Settings();
    if (!settings)
        return Nil(L);
    luaTools::PushXmlDocument(L, settings);
    return 1;
}

int GetOsDescription(lua_State* L)
{
    return Text(L, wxGetOsDescription());
}

int GetFullHostname(lua_State* L)
{
    return Text(L, wxGetFullHostName());
}

int GetUserId(lua_State* L)
{
    return Text(L, wxGetUserId());
}

int GetUserName(lua_State* L)
{
    return Text(L, wxGetUserName());
}

// A points total to the whole number, halves away from zero, at
// millisecond precision.
int RoundedPoint(lua_State* L)
{
    if (lua_gettop(L) == 0)
        return Nil(L);
    lua_pushnumber(L, advTools::RoundUnits(luaTools::GetArgDouble(L, 1, 0)));
    return 1;
}

int GetPath(lua_State* L)
{
    return Text(L, advTools::GetDataPath());
}

int GetPathSeparator(lua_State* L)
{
    return Text(L, wxString(wxFileName::GetPathSeparator()));
}

int GetCurrentIPAddress(lua_State* L)
{
    const std::string host = wxGetFullHostName().ToStdString(wxConvUTF8);
    addrinfo hints{};
    // Asking for IPv4 alone is what makes the cast to sockaddr_in and the INET_ADDRSTRLEN buffer
    // below correct.
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    // Starts empty, so a host name that is missing or cannot be resolved gives "" without a failed
    // check. When the resolver returns several addresses, the first is used.
    char text[INET_ADDRSTRLEN] = "";
    if (!host.empty() && getaddrinfo(host.c_str(), nullptr, &hints, &found) == 0 && found)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr, text, sizeof text);
    if (found)
        freeaddrinfo(found);
    return Text(L, wxString(text));
}

// ------------------------------------------------------- files and folders

int FileExists(lua_State* L)
{
    const wxString path = Arg(L, 1);
    // An empty path is simply answered with false here, whereas the functions that change files or
    // folders refuse it with a failed check.
    return Bool(L, !path.empty() && wxFileName::FileExists(path));
}

int DirExists(lua_State* L)
{
    const wxString path = Arg(L, 1);
    return Bool(L, !path.empty() && wxFileName::DirExists(path));
}

int RemoveFile(lua_State* L)
{
    const wxString path = Arg(L, 1);
    if (path.empty())
        return RefusedFalse(L);
    // Silences wxWidgets' own error messages until the function returns; the script learns of a
    // failure from the boolean alone.
    wxLogNull quiet;
    return Bool(L, wxRemoveFile(path));
}

int RenameFile(lua_State* L)
{
    const wxString from = Arg(L, 1);
    const wxString to = Arg(L, 2);
    if (from.empty() || to.empty())
        return RefusedFalse(L);
    // Replacing an existing target is the default; a script that wants to keep it must pass false.
    const bool overwrite = luaTools::GetArgBool(L, 3, true);
    wxLogNull quiet;
    return Bool(L, wxRenameFile(from, to, overwrite));
}

int Rmdir(lua_State* L)
{
    const wxString path = Arg(L, 1);
    if (path.empty())
        return RefusedFalse(L);
    wxLogNull quiet;
    // Called without flags, Rmdir removes an empty folder only; one that still has content stays
    // and the result is false.
    return Bool(L, wxFileName::Rmdir(path));
}

int Mkdir(lua_State* L)
{
    const wxString path = Arg(L, 1);
    if (path.empty())
        return RefusedFalse(L);
    // The default is octal and is reduced by the process's umask. Lua has no octal literals, so a
    // script that wants octal 755 must pass 493.
    const int permissions = luaTools::GetArgInt(L, 2, 0777);
    wxLogNull quiet;
    // With flags 0 a single level is created: a missing parent folder or a folder that already
    // exists gives false.
    return Bool(L, wxFileName::Mkdir(path, permissions, 0));
}

int GetAllFiles(lua_State* L)
{
    const wxString folder = Arg(L, 1);
    const wxString pattern = Arg(L, 2);
    const int flags = luaTools::GetArgInt(L, 3, wxDIR_DEFAULT);
    wxArrayString files;
    // A missing folder leaves the list empty, so the script gets an empty table it can loop over,
    // not nil. With the default flags the search also enters subfolders and sees hidden files.
    if (!folder.empty() && wxDir::Exists(folder))
    {
        wxLogNull quiet;
        wxDir::GetAllFiles(folder, &files, pattern, flags);
    }
    return TextArray(L, files);
}

int GetFileTimes(lua_State* L)
{
    const wxString path = Arg(L, 1);
    wxDateTime access, modification, creation;
    bool ok = !path.empty() && wxFileName::Exists(path);
    if (ok)
    {
        wxLogNull quiet;
        // All three times must be valid, because each is formatted below; one missing time refuses
        // the whole call.
        ok = wxFileName(path).GetTimes(&access, &modification, &creation) && access.IsValid() &&
             modification.IsValid() && creation.IsValid();
    }
    if (!ok)
        return RefusedNil(L);
    // Expects the result table on top of the stack: pushing the text moves it to -2, and
    // lua_setfield pops the text again, ready for the next call.
    const auto field = [L](const char* key, const wxDateTime& time) {
        sqlDatetime value;
        value.SetDateTime(time);
        luaText::Push(L, value.Format("%4Y/%2M/%2D %2h:%2m:%2s.%3f"));
        lua_setfield(L, -2, key);
    };
    lua_createtable(L, 0, 3);
    field("access", access);
    field("mod", modification);
    field("create", creation);
    return 1;
}

// ---------------------------------------------------------------- archives

int Zip(lua_State* L)
{
    wxArrayString files;
    // Takes one file name or an array of names. The archive name must be a real string in both
    // forms; otherwise the list stays empty and the call is refused below.
    const int first = lua_type(L, 1);
    if (first == LUA_TSTRING && IsString(L, 2))
        files.Add(luaText::Read(L, 1));
    else if (first == LUA_TTABLE && IsString(L, 2))
    {
        // The raw length ignores __len, matching the raw reads in the loop.
        const lua_Integer count = static_cast<lua_Integer>(lua_rawlen(L, 1));
        for (lua_Integer i = 1; i <= count; ++i)
        {
            lua_rawgeti(L, 1, i);
            files.Add(luaText::ValueText(L, -1));
            lua_pop(L, 1);
        }
    }
    const wxString archive = IsString(L, 2) ? luaText::Read(L, 2) : wxString();
    if (files.empty() || archive.empty())
        return RefusedFalse(L);
    wxString comment;
    bool fullPath = false;
    if (lua_type(L, 3) == LUA_TTABLE)
    {
        // Index 3 counts from the bottom, so it still names the options table while the comment
        // lies on the stack. Both values are popped together at the end.
        lua_getfield(L, 3, "comment");
        comment = luaTools::GetArgString(L, -1, wxString());
        lua_getfield(L, 3, "full_path");
        fullPath = luaTools::GetArgBool(L, -1, false);
        lua_pop(L, 2);
    }
    return Bool(L, advTools::ZipFiles(archive, files, comment, fullPath));
}

// Every file lands directly in the folder (the data folder's "tmp" when it
// is empty); entries that would leave it are skipped with a warning.
int Unzip(lua_State* L)
{
    const wxString archive = IsString(L, 1) ? luaText::Read(L, 1) : wxString();
    if (archive.empty())
        return RefusedNil(L);
    wxArrayString files;
    // The script gets whatever names this call put into the list, so an archive that yields none
    // gives an empty table, while nil is kept for a missing archive name.
    advTools::Unzip(files, archive, Arg(L, 2), false, true);
    return TextArray(L, files);
}

// ------------------------------------------------------------ clock and times

int Now(lua_State* L)
{
    const wxDateTime now = wxDateTime::UNow();
    // Milliseconds since local midnight: 10:15:30.250 gives 36930250. The value starts again at 0
    // each day, so a difference taken across midnight is negative.
    return Int(L, ((now.GetHour() * 60LL + now.GetMinute()) * 60 + now.GetSecond()) * 1000 + now.GetMillisecond());
}

int GetTimeZone(lua_State* L)
{
    const bool ignoreDaylightSaving = luaTools::GetArgBool(L, 1, false);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_gmtoff counts seconds east of UTC, and the sign is turned to count west. At UTC+2 in
    // summer the result is -7200, or -3600 when daylight saving is ignored, its shift being taken
    // as one hour.
    long seconds = -local.tm_gmtoff;
    if (ignoreDaylightSaving && local.tm_isdst > 0)
        seconds += 3600;
    return Int(L, seconds);
}

int Sleep(lua_State* L)
{
    // Neither 2.0 nor "2" passes, since a Lua integer is required. Zero and negative values are
    // accepted and return true at once.
    if (!IsInteger(L, 1))
        return RefusedFalse(L);
    const lua_Integer seconds = lua_tointeger(L, 1);
    // wxSleep takes an int, so larger counts are capped before the cast. The calling thread is
    // blocked for the whole time.
    if (seconds > 0)
        wxSleep(static_cast<int>(seconds > INT32_MAX ? INT32_MAX : seconds));
    return Bool(L, true);
}

int MilliSleep(lua_State* L)
{
    if (!IsInteger(L, 1))
        return RefusedFalse(L);
    const lua_Integer ms = lua_tointeger(L, 1);
    // The test also keeps a negative count from becoming a huge unsigned one in the cast.
    if (ms > 0)
        wxMilliSleep(static_cast<unsigned long>(ms));
    return Bool(L, true);
}

// The low 32 bits of the universal time in milliseconds, modulo 0x0FFFFFFF.
int GetTickCount(lua_State* L)
{
    const auto ms = static_cast<uint32_t>(wxGetUTCTimeMillis().GetValue());
    // The result lies between 0 and 268435454 and starts over about every 3.1 days, so subtracting
    // two readings can give a negative number.
    return Int(L, ms % 268435455u);
}

int TimeToString(lua_State* L)
{
    if (lua_gettop(L) == 0)
        return RefusedNil(L);
    const int ms = luaTools::GetArgInt(L, 1, 0);
    return Text(L, sqlChrono::FormatChrono(ms, Arg(L, 2, "[P10]%-1h%-1m%2s.%2f")));
}

int StringToTime(lua_State* L)
{
    if (lua_gettop(L) == 0)
        return Nil(L);
    sqlChrono time;
    // Text that cannot be read as a time gives -1, so a script can tell it from a call without
    // arguments, which gives nil.
    if (!time.SetString(Arg(L, 1)))
        return Int(L, -1);
    return Int(L, time.GetLong(-1));
}

// ------------------------------------------------------- compiled functions

// The chunks app.Compile made in this process, in any state: only these
// bytes run, since Lua does not check bytecode.
class CompiledChunks
{
public:
    void Add(std::string bytes)
    {
        // One set serves every state in the process, and states may run on different threads, so
        // both methods take the lock.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_chunks.insert(std::move(bytes));
    }
    bool Has(const std::string& bytes)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_chunks.count(bytes) == 1;
    }

private:
    std::mutex m_mutex;
    // Holds the full bytes, not a hash, so a match means identical content. Nothing removes an
    // entry: a chunk stays accepted until the process ends, even after its buffer is released, and
    // compiling the same function twice keeps one copy.
    std::unordered_set<std::string> m_chunks;
};

CompiledChunks& Compiled()
{
    // Created on first use; C++ guarantees a single initialization even when two threads arrive
    // together.
    static CompiledChunks chunks;
    return chunks;
}

// The bytes the buffer holds, left in it.
std::string HeldBytes(advCircularBuffer& buffer)
{
    std::vector<unsigned char> held;
    buffer.GetBytes(held, 0, -1);
    // Built from a range because bytecode contains zero bytes, at which a construction from a C
    // string would stop.
    return std::string(held.begin(), held.end());
}

int Compile(lua_State* L)
{
    Owned* owned = OwnedBy(L);
    // C functions are refused because Lua can dump only functions written in Lua. Requiring
    // exactly one argument also means the function is on top of the stack.
    if (lua_gettop(L) != 1 || lua_type(L, 1) != LUA_TFUNCTION || lua_iscfunction(L, 1) || !owned)
        return RefusedNil(L);
    auto buffer = new advCircularBuffer(kCompileCapacity);
    if (!luaTools::DumpFunction(L, *buffer))
    {
        // Until it is inserted into the state's record below, the buffer belongs to this function,
        // so a failed dump must free it here.
        delete buffer;
        return RefusedNil(L);
    }
    // Records the content as it is now. If the buffer's bytes change afterwards, they no longer
    // match and app.Run refuses them.
    Compiled().Add(HeldBytes(*buffer));
    owned->buffers.insert(buffer);
    luaTools::PushCircularBuffer(L, buffer);
    return 1;
}

struct ChunkReader
{
    // Not owned: the string must outlive the lua_load call that reads through it.
    const std::string* bytes;
    bool done;
};

const char* ReadChunk(lua_State*, void* data, size_t* size)
{
    auto reader = static_cast<ChunkReader*>(data);
    // lua_load keeps asking for pieces until it gets none. The first call hands over the whole
    // chunk, the second ends it.
    if (reader->done)
    {
        *size = 0;
        return nullptr;
    }
    reader->done = true;
    *size = reader->bytes->size();
    return reader->bytes->data();
}

// Loads the buffer's bytes as a precompiled chunk, leaving the function on
// the stack; only bytes app.Compile made are loaded. The buffer keeps its
// bytes.
bool LoadCompiled(lua_State* L, advCircularBuffer* buffer, const wxString& name)
{
    const std::string bytes = HeldBytes(*buffer);
    if (!Compiled().Has(bytes))
    {
        luaTools::_luaError(L"app.Run : script compilé refusé (non compilé par ce programme)");
        return false;
    }
    ChunkReader reader{&bytes, false};
    const std::string chunkName = name.ToStdString(wxConvUTF8);
    // Mode "b" accepts binary chunks and rejects source text. Captured values are not part of a
    // dump: lua_load puts the globals table in the first upvalue and leaves the others nil, so a
    // compiled function does not see the locals it had captured.
    if (lua_load(L, ReadChunk, &reader, chunkName.c_str(), "b") != LUA_OK)
    {
        // Removes the error message; the caller learns of the failure from false alone.
        lua_pop(L, 1);
        return false;
    }
    return true;
}

int Run(lua_State* L)
{
    advCircularBuffer* buffer = luaTools::CheckCircularBuffer(L, 1);
    if (!buffer || !LoadCompiled(L, buffer, Arg(L, 2, "RUN")))
        return RefusedFalse(L);
    // Not protected: an error of the chunk is the calling script's error.
    // Nothing here needs unwinding when it jumps out.
    lua_call(L, 0, 0);
    // The chunk was called without arguments and its own results are discarded, so true says just
    // that it ran to its end.
    return Bool(L, true);
}

// The names scripts see under "app". The null pair ends the array, so new entries go before it.
const luaL_Reg kAppFunctions[] = {{"GetNameSpace", GetNameSpace},
                               {"GetVersion", GetVersion},
                               {"GetName", GetName},
                               {"GetXML", GetXML},
                               {"GetOsDescription", GetOsDescription},
                               {"GetFullHostname", GetFullHostname},
                               {"GetUserId", GetUserId},
                               {"GetUserName", GetUserName},
                               {"FileExists", FileExists},
                               {"DirExists", DirExists},
                               {"RemoveFile", RemoveFile},
                               {"RenameFile", RenameFile},
                               {"Rmdir", Rmdir},
                               {"Mkdir", Mkdir},
                               {"GetAllFiles", GetAllFiles},
                               {"GetFileTimes", GetFileTimes},
                               {"Zip", Zip},
                               {"Unzip", Unzip},
                               {"Now", Now},
                               {"GetTimeZone", GetTimeZone},
                               {"Sleep", Sleep},
                               {"MilliSleep", MilliSleep},
                               {"GetTickCount", GetTickCount},
                               {"TimeToString", TimeToString},
                               {"StringToTime", StringToTime},
                               {"RoundedPoint", RoundedPoint},
                               {"GetPath", GetPath},
                               {"GetPathSeparator", GetPathSeparator},
                               {"GetCurrentIPAddress", GetCurrentIPAddress},
                               {"Compile", Compile},
                               {"Run", Run},
                               {nullptr, nullptr}};
} // namespace

void luaCoreLibraries::OpenApp(lua_State* state)
{
    luaTools::RegisterLibrary(state, "app", "metatable_app", kAppFunctions);
}
