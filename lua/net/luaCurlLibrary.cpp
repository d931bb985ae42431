#include "luaCurlLibrary.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include <lua.hpp>
#include <wx/thread.h>

#include "advAppServices.h"
#include "advCharset.h"
#include "advMessage.h"
#include "advTools.h"
#include "advXmlDocument.h"
#include "luaAppConsole.h"
#include "luaArgs.h"
#include "luaLibraries.h"
#include "luaSocketOperations.h"
#include "luaText.h"
#include "luaTools.h"

namespace
{
int CurlNil(lua_State* L)
{
    lua_pushnil(L);
    return 1;
}

int CurlBool(lua_State* L, bool value)
{
    lua_pushboolean(L, value ? 1 : 0);
    return 1;
}

// The text (or number) at the index in the local 8-bit set; false for other
// values.
bool CurlText(lua_State* L, int index, wxString& text)
{
    std::string bytes;
    if (lua_isnoneornil(L, index) || !luaText::ValueBytes(L, index, bytes))
        return false;
    text = advCharset::FromCP1252(bytes);
    return true;
}

// A non-empty address at the index.
bool AddressArg(lua_State* L, int index, wxString& address)
{
    return lua_type(L, index) == LUA_TSTRING && CurlText(L, index, address) && !address.empty();
}

// The script's host's sink: its window's message pane.
advMessage* CurlSink(lua_State* L)
{
    return luaAppConsole::GetMessageOfState(L);
}

// Whether the settings let a request go to the address; a refusal is
// reported (the address without its query).
bool IsAllowed(const char* where, const wxString& address, advMessage* sink)
{
    if (sqlCURL::IsAllowedAddress(address))
        return true;
    advMessage::Report(sink,
                       wxString(where) + L" : adresse refusée (https, ou http vers cette machine seulement) : " +
                           sqlCURL::ShownAddress(address),
                       advMESSAGE_ERROR);
    return false;
}

// The pairs of the table at the index as query parameters, ordered by key so
// that a query does not depend on the table's traversal; keys and values
// that are neither texts nor numbers are left out.
sqlCURLParams ParamsArg(lua_State* L, int index)
{
    sqlCURLParams params;
    index = lua_absindex(L, index);
    if (!lua_checkstack(L, 3))
        return params;
    lua_pushnil(L);
    while (lua_next(L, index))
    {
        wxString key, value;
        // Keys are read from a copy: ValueBytes must not turn a number key
        // into a string in place, which would break the traversal.
        lua_pushvalue(L, -2);
        const bool hasKey = CurlText(L, -1, key);
        lua_pop(L, 1);
        if (hasKey && CurlText(L, -1, value))
            params.emplace_back(key, value);
        lua_pop(L, 1);
    }
    std::sort(params.begin(), params.end());
    return params;
}

void PushReply(lua_State* L, const wxString& reply)
{
    luaText::Push(L, reply);
}

// curl.GET(url, [params], [token]) / curl.GET(url, token): the reply, "" on
// failure; nil without a sink or an address.
int CurlGET(lua_State* L)
{
    wxString address, token;
    advMessage* sink = CurlSink(L);
    if (!advTools::Assert(AddressArg(L, 1, address)) || !sink)
        return CurlNil(L);
    sqlCURLParams params;
    const bool withParams = lua_istable(L, 2);
    if (withParams)
    {
        params = ParamsArg(L, 2);
        CurlText(L, 3, token);
    }
    else
        CurlText(L, 2, token);
    wxString reply;
    const sqlCURLLimits limits = luaCurlLibrary::Limits();
    const bool ok = IsAllowed("curl.GET", address, sink) &&
                    sqlCURL::GET(address, reply, sink, withParams ? &params : nullptr, token, nullptr, &limits);
    PushReply(L, ok ? reply : wxString());
    return 1;
}

// curl.POST(url, body, token): the reply, nil on failure.
int CurlPOST(lua_State* L)
{
    wxString address, body, token;
    advMessage* sink = CurlSink(L);
    if (!advTools::Assert(AddressArg(L, 1, address)) || !sink)
        return CurlNil(L);
    CurlText(L, 2, body);
    CurlText(L, 3, token);
    wxString reply;
    const sqlCURLLimits limits = luaCurlLibrary::Limits();
    if (!IsAllowed("curl.POST", address, sink) || !sqlCURL::POST(address, body, reply, sink, token, nullptr, &limits))
        return CurlNil(L);
    PushReply(L, reply);
    return 1;
}

// curl.GET_XML(url, [params]): a document the script owns, nil when the
// request fails or the reply is no XML document.
int CurlGET_XML(lua_State* L)
{
    wxString address;
    advMessage* sink = CurlSink(L);
    if (!advTools::Assert(AddressArg(L, 1, address)) || !sink)
        return CurlNil(L);
    sqlCURLParams params;
    const bool withParams = lua_istable(L, 2);
    if (withParams)
        params = ParamsArg(L, 2);
    auto document = std::make_unique<advXmlDocument>();
    const sqlCURLLimits limits = luaCurlLibrary::Limits();
    if (!IsAllowed("curl.GET_XML", address, sink) ||
        !sqlCURL::GET_XML(address, withParams ? &params : nullptr, *document, sink, &limits) || !document->GetRoot())
        return CurlNil(L);
    luaTools::PushOwnedXmlDocument(L, document.release());
    return 1;
}

// curl.POST_XML(url, body): the reply, nil on failure.
int CurlPOST_XML(lua_State* L)
{
    wxString address, body;
    advMessage* sink = CurlSink(L);
    if (!advTools::Assert(lua_gettop(L) >= 2 && AddressArg(L, 1, address) && CurlText(L, 2, body)) || !sink)
        return CurlNil(L);
    wxString reply;
    const sqlCURLLimits limits = luaCurlLibrary::Limits();
    if (!IsAllowed("curl.POST_XML", address, sink) || !sqlCURL::POST_XML(address, body, reply, nullptr, sink, &limits))
        return CurlNil(L);
    PushReply(L, reply);
    return 1;
}

// Runs a request on its own thread; false when the thread did not start.
bool StartRequest(int id, wxEvtHandler* target, const wxString& address, const wxString& body, const wxString& token,
                  bool post)
{
    auto* thread = new curlThread(id, target, address, body, token, post, luaCurlLibrary::Limits());
    if (thread->Run() == wxTHREAD_NO_ERROR)
        return true;
    delete thread;
    return advTools::Assert(false);
}

// The request identifier at the index, else the window's.
int RequestId(lua_State* L, int index, int windowId)
{
    return lua_isinteger(L, index) ? static_cast<int>(lua_tointeger(L, index)) : windowId;
}

// curl.AsyncGET(window, url, [id], [token]): the request identifier, -1
// when nothing was started.
int CurlAsyncGET(lua_State* L)
{
    wxEvtHandler* target = nullptr;
    int windowId = -1;
    wxString address, token;
    if (!advTools::Assert(lua_gettop(L) >= 2 && luaSocketOperations::WindowTargetArg(L, 1, target, windowId) &&
                          AddressArg(L, 2, address)))
    {
        lua_pushinteger(L, -1);
        return 1;
    }
    const int id = RequestId(L, 3, windowId);
    CurlText(L, 4, token);
    const bool started =
        IsAllowed("curl.AsyncGET", address, CurlSink(L)) && StartRequest(id, target, address, wxString(), token, false);
    lua_pushinteger(L, started ? id : -1);
    return 1;
}

// curl.AsyncPOST(window, url, body, [id]): the XML post on its own thread.
int CurlAsyncPOST(lua_State* L)
{
    wxEvtHandler* target = nullptr;
    int windowId = -1;
    wxString address, body;
    if (!advTools::Assert(lua_gettop(L) >= 3 && luaSocketOperations::WindowTargetArg(L, 1, target, windowId) &&
                          AddressArg(L, 2, address) && CurlText(L, 3, body)))
        return CurlBool(L, false);
    const int id = RequestId(L, 4, windowId);
    return CurlBool(L, IsAllowed("curl.AsyncPOST", address, CurlSink(L)) &&
                           StartRequest(id, target, address, body, wxString(), true));
}

// curl.DownloadFile(url, path, [expected size]): the file replaced only by
// a whole download.
int CurlDownloadFile(lua_State* L)
{
    wxString address, path;
    advMessage* sink = CurlSink(L);
    if (!advTools::Assert(AddressArg(L, 1, address) && lua_type(L, 2) == LUA_TSTRING && CurlText(L, 2, path) &&
                          !path.empty() && sink != nullptr))
        return CurlBool(L, false);
    const int64_t expected = lua_isinteger(L, 3) ? static_cast<int64_t>(lua_tointeger(L, 3)) : -1;
    const sqlCURLLimits limits = luaCurlLibrary::Limits();
    return CurlBool(L, IsAllowed("curl.DownloadFile", address, sink) &&
                           sqlCURL::DownloadFile(address, path, expected, sink, &limits));
}

int CurlUrlEncode(lua_State* L)
{
    wxString text;
    if (lua_gettop(L) != 1 || !CurlText(L, 1, text))
        return CurlNil(L);
    luaText::Push(L, sqlCURL::UrlEncode(text));
    return 1;
}

int CurlUrlDecode(lua_State* L)
{
    wxString text;
    if (lua_gettop(L) != 1 || !CurlText(L, 1, text))
        return CurlNil(L);
    luaText::Push(L, sqlCURL::UrlDecode(text));
    return 1;
}

const luaL_Reg kCurlFunctions[] = {
    {"UrlEncode", CurlUrlEncode}, {"UrlDecode", CurlUrlDecode}, {"GET", CurlGET},
    {"POST", CurlPOST},           {"GET_XML", CurlGET_XML},     {"POST_XML", CurlPOST_XML},
    {"AsyncGET", CurlAsyncGET},   {"AsyncPOST", CurlAsyncPOST}, {"DownloadFile", CurlDownloadFile},
    {nullptr, nullptr},
};

void OpenCurl(lua_State* L)
{
    luaTools::RegisterGlobalLibrary(L, "curl", kCurlFunctions);
}

// A positive whole number of the network settings, else the default.
long long NetworkSetting(const char* attribute, long long def)
{
    advXmlDocument* settings = advAppServices::Settings();
    if (!settings)
        return def;
    long long value = 0;
    const wxString text = settings->GetMainAttribute(sqlCURL::kNetworkSection, attribute);
    return text.ToLongLong(&value) && value > 0 ? value : def;
}
} // namespace

sqlCURLLimits luaCurlLibrary::Limits()
{
    sqlCURLLimits limits;
    limits.transferMs = static_cast<long>(
        std::min<long long>(NetworkSetting(kTransferAttribute, kDefaultTransferMs), 24LL * 3600 * 1000));
    limits.maxReply = static_cast<size_t>(NetworkSetting(kMaxReplyAttribute, kDefaultMaxReply));
    limits.secureRedirects = !sqlCURL::IsPlainAllowed();
    return limits;
}

void luaCurlLibrary::Install()
{
    luaLibraries::Set(luaLibrary::Curl, &OpenCurl);
}
