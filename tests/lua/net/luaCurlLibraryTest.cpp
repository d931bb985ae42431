// The script library "curl" against the test HTTP(S) server: what a request
// carries (token, query), what failures give and report (never the token
// nor the query), the limits of the settings (time, reply size, plain http,
// redirects), XML replies, downloads, and the asynchronous requests
// answering on the window while the main loop runs.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <lua.hpp>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/timer.h>

#include "advFileTestSupport.h"
#include "advXmlDocument.h"
#include "luaAppConsole.h"
#include "luaArgs.h"
#include "luaCurlLibrary.h"
#include "luaLibraries.h"
#include "luaSocketOperations.h"
#include "luaTools.h"
#include "socketTestSupport.h"
#include "sqlCURLTestSupport.h"
#include "testSupport.h"

namespace
{
// The window target of the program's host: here the test's owner, id 42.
bool CurlTargetAs42(wxObject* object, wxEvtHandler*& handler, int& id)
{
    handler = dynamic_cast<wxEvtHandler*>(object);
    id = 42;
    return handler != nullptr;
}

struct CurlReply
{
    int id;
    int ok;
    wxString text;
};

class LuaCurlTest : public SocketLoopTest
{
protected:
    void SetUp() override
    {
        EnsureCurlGlobal();
        ASSERT_TRUE(m_settings.LoadFromString("<main><network/></main>"));
        m_services.settings = &m_settings;
        m_previousCurl = luaLibraries::Get(luaLibrary::Curl);
        m_previousSockets = luaLibraries::Get(luaLibrary::Sockets);
        luaCurlLibrary::Install();
        luaSocketOperations::Install(nullptr, &CurlTargetAs42);
        m_host = std::make_unique<luaAppConsole>();
        ASSERT_TRUE(luaLibraries::Open(m_host->GetState(), luaLibrary::Curl));
        luaTools::PushWnd(m_host->GetState(), &m_owner);
        lua_setglobal(m_host->GetState(), "w");
        m_owner.Bind(sqlEVT_CURL, [this](wxThreadEvent& event) {
            replies.push_back({event.GetId(), event.GetInt(), event.GetString()});
        });
        m_folder = wxString::Format("rt-curl-%d", static_cast<int>(getpid()));
    }
    void TearDown() override
    {
        m_host.reset();
        luaSocketOperations::Install();
        luaLibraries::Set(luaLibrary::Sockets, m_previousSockets);
        luaLibraries::Set(luaLibrary::Curl, m_previousCurl);
        if (const char* files = std::getenv("RT_HTTPS_FILES"))
            wxFileName::Rmdir(wxString::FromUTF8(files) + "/" + m_folder, wxPATH_RMDIR_RECURSIVE);
    }
    // Runs a chunk; its results as text, separated by blanks ("nil", "true", numbers...).
    std::string Run(const std::string& chunk)
    {
        lua_State* L = m_host->GetState();
        const int base = lua_gettop(L);
        if (luaL_dostring(L, chunk.c_str()) != LUA_OK)
        {
            std::string error = lua_tostring(L, -1);
            lua_settop(L, base);
            return "error: " + error;
        }
        std::string out;
        const int top = lua_gettop(L);
        for (int i = base + 1; i <= top; ++i)
        {
            out += (i > base + 1 ? " " : "") + std::string(luaL_tolstring(L, i, nullptr));
            lua_pop(L, 1);
        }
        lua_settop(L, base);
        return out;
    }
    // A global string of the script, as its bytes.
    std::string Global(const char* name)
    {
        lua_State* L = m_host->GetState();
        lua_getglobal(L, name);
        size_t length = 0;
        const char* bytes = lua_tolstring(L, -1, &length);
        std::string out = bytes ? std::string(bytes, length) : "<none>";
        lua_pop(L, 1);
        return out;
    }
    void Setting(const char* attribute, const wxString& value)
    {
        m_settings.SetMainAttribute(sqlCURL::kNetworkSection, attribute, value);
    }
    // A file the HTTPS server serves; its address.
    std::string Served(const char* name, const std::string& bytes)
    {
        const std::string files = RequireService("RT_HTTPS_FILES");
        const wxString folder = wxString::FromUTF8(files) + "/" + m_folder;
        EXPECT_TRUE(wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
        EXPECT_TRUE(WriteBytes(folder + "/" + name, bytes));
        return RequireService("RT_HTTPS_URL") + "/files/" + m_folder.ToStdString() + "/" + name;
    }
    // A local port where nothing listens.
    static int FreePort()
    {
        int port = 0;
        RawSocket listener = RawSocket::Listen(port);
        return port;
    }
    std::string Lines() const { return sink.All().ToStdString(wxConvUTF8); }

    CurlSink sink;
    std::vector<CurlReply> replies;

private:
    advXmlDocument m_settings;
    TestAppServices m_services{&sink};
    std::unique_ptr<luaAppConsole> m_host;
    luaLibraries::Opener m_previousCurl = nullptr;
    luaLibraries::Opener m_previousSockets = nullptr;
    wxString m_folder;
};
} // namespace

TEST_F(LuaCurlTest, GetCarriesTheTokenAndTheParameters)
{
    std::string base;
    RT_REQUIRE_SERVICE("RT_HTTPS_URL", base);
    const std::string echo = "'" + base + "/echo'";
    // A text second: the bearer token, and no query.
    ASSERT_EQ(Run("reply = curl.GET(" + echo + ", 'tok') return type(reply)"), "string");
    JsonPtr sent = ParseReply(wxString::FromUTF8(Global("reply")));
    ASSERT_TRUE(sent) << Global("reply");
    EXPECT_EQ(JsonText(sent.get(), "query"), "");
    const std::vector<std::string> headers = EchoHeaders(sent.get());
    EXPECT_NE(std::find(headers.begin(), headers.end(), "Authorization: Bearer tok"), headers.end());
    // A table second: its pairs as the query, in the order of their keys.
    ASSERT_EQ(Run("reply = curl.GET(" + echo + ", {b = 'x y', a = '1'}, 'tok') return type(reply)"), "string");
    sent = ParseReply(wxString::FromUTF8(Global("reply")));
    ASSERT_TRUE(sent);
    EXPECT_EQ(JsonText(sent.get(), "query"), "a=1&b=x%20y");
    // Without a token, no authorisation at all.
    ASSERT_EQ(Run("reply = curl.GET(" + echo + ", {n = 3}) return type(reply)"), "string");
    sent = ParseReply(wxString::FromUTF8(Global("reply")));
    ASSERT_TRUE(sent);
    EXPECT_EQ(JsonText(sent.get(), "query"), "n=3");
    for (const std::string& header : EchoHeaders(sent.get()))
        EXPECT_EQ(header.find("Authorization"), std::string::npos) << header;
    // POST: the body and the token.
    ASSERT_EQ(Run("reply = curl.POST(" + echo + ", '{\"k\":1}', 'tok') return type(reply)"), "string");
    sent = ParseReply(wxString::FromUTF8(Global("reply")));
    ASSERT_TRUE(sent);
    EXPECT_EQ(JsonText(sent.get(), "method"), "POST");
    EXPECT_EQ(JsonText(sent.get(), "body"), "{\"k\":1}");
    EXPECT_TRUE(sink.lines.empty()) << Lines();
}

// Each failure gives the function's failure value and one line that names
// the address without its query, never the token.
TEST_F(LuaCurlTest, FailuresGiveTheFailureValueAndASafeLine)
{
    std::string base;
    RT_REQUIRE_SERVICE("RT_HTTPS_URL", base);
    const std::string refused = "'http://127.0.0.1:" + std::to_string(FreePort()) + "/echo?key=hidden'";
    const struct
    {
        std::string chunk;
        std::string result;
        const char* line;
    } cases[] = {
        {"return curl.GET(" + refused + ", {q = 'hidden'}, 'secret-token')", "", "curl_easy_perform() failed"},
        {"return curl.POST(" + refused + ", 'x', 'secret-token')", "nil", "curl_easy_perform() failed"},
        {"return curl.POST_XML(" + refused + ", '<a/>')", "nil", "curl_easy_perform() failed"},
        {"return curl.GET('" + base + "/status/404?key=hidden', 'secret-token')", "", "HTTP 404"},
        {"return curl.POST('" + base + "/status/500?key=hidden', 'x', 'secret-token')", "nil", "HTTP 500"},
        // A stub that closes half-way through its reply.
        {"return curl.GET('" + base + "/truncated?size=1000&key=hidden', 'secret-token')", "", "failed"},
        {"return curl.GET_XML('" + base + "/status/404?key=hidden')", "nil", "HTTP 404"},
    };
    for (const auto& c : cases)
    {
        sink.lines.clear();
        EXPECT_EQ(Run(c.chunk), c.result) << c.chunk;
        ASSERT_EQ(sink.lines.size(), 1u) << c.chunk << "\n" << Lines();
        const wxString& line = sink.lines[0].first;
        EXPECT_EQ(sink.lines[0].second, advMESSAGE_ERROR) << line;
        EXPECT_TRUE(line.Contains(c.line)) << line;
        EXPECT_TRUE(line.Contains("127.0.0.1:")) << line; // the address...
        EXPECT_TRUE(line.Contains("/echo") || line.Contains("/status/") || line.Contains("/truncated")) << line;
        EXPECT_FALSE(line.Contains("hidden")) << line; // ...without its query
        EXPECT_FALSE(line.Contains("secret-token")) << line;
    }
}

TEST_F(LuaCurlTest, ArgumentsAndTheSink)
{
    AssertCounter asserts;
    const struct
    {
        const char* chunk;
        const char* result;
    } cases[] = {
        {"return curl.GET()", "nil"},
        {"return curl.GET('')", "nil"},
        {"return curl.POST(42)", "nil"},
        {"return curl.GET_XML()", "nil"},
        {"return curl.POST_XML('https://127.0.0.1/')", "nil"}, // no body
        {"return curl.AsyncGET(w)", "-1"},
        {"return curl.AsyncGET(42, 'https://127.0.0.1/')", "-1"}, // no window
        {"return curl.AsyncPOST(w, 'https://127.0.0.1/')", "false"},
        {"return curl.DownloadFile('https://127.0.0.1/', '')", "false"},
        {"return curl.DownloadFile('', '/tmp/x')", "false"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.chunk), c.result) << c.chunk;
    EXPECT_EQ(asserts.Count(), 10);
    // The URL texts: exactly one argument.
    EXPECT_EQ(Run("return curl.UrlEncode('a b'), curl.UrlDecode('a%20b%E9')"), "a%20b a b\xE9");
    EXPECT_EQ(Run("return curl.UrlEncode('\\233')"), "%C3%A9");
    EXPECT_EQ(Run("return curl.UrlEncode('a b', 'x'), curl.UrlEncode(), curl.UrlDecode('a', 'b')"), "nil nil nil");
    EXPECT_TRUE(sink.lines.empty()) << Lines();

    // A host without message sink sends nothing.
    TestAppServices withoutSink;
    EXPECT_EQ(Run("return curl.GET('https://127.0.0.1/'), curl.POST('https://127.0.0.1/', 'x')"), "nil nil");
}

// Plain http reaches this machine only, unless the setting says otherwise;
// redirects then lead to https only.
TEST_F(LuaCurlTest, PlainHttpNeedsTheSetting)
{
    std::string https, http;
    RT_REQUIRE_SERVICE("RT_HTTPS_URL", https);
    RT_REQUIRE_SERVICE("RT_HTTP_URL", http);
    const struct
    {
        const char* address;
        bool allowed;
        bool allowedWithSetting;
    } addresses[] = {
        {"https://example.com/a", true, true},
        {"http://127.0.0.1:8080/a", true, true},
        {"http://localhost/a", true, true},
        {"http://example.com/a", false, true},
        {"http://127.0.0.1.example.com/", false, true},
        {"ftp://example.com/a", false, false},
        {"file:///etc/passwd", false, false},
        {"not an address", false, false},
    };
    for (const auto& a : addresses)
        EXPECT_EQ(sqlCURL::IsAllowedAddress(a.address), a.allowed) << a.address;
    // Refused before anything is sent.
    EXPECT_EQ(Run("return curl.GET('http://example.com/page?key=hidden', 'secret-token')"), "");
    EXPECT_EQ(Run("return curl.AsyncGET(w, 'http://example.com/page'), curl.DownloadFile('http://example.com/f', "
                  "'/tmp/never')"),
              "-1 false");
    ASSERT_EQ(sink.lines.size(), 3u) << Lines();
    EXPECT_TRUE(sink.lines[0].first.Contains(L"adresse refusée")) << Lines();
    EXPECT_TRUE(sink.lines[0].first.Contains("http://example.com/page")) << Lines();
    EXPECT_FALSE(sink.lines[0].first.Contains("hidden")) << Lines();
    EXPECT_TRUE(replies.empty());

    // An https address that redirects to plain http: not followed.
    sink.lines.clear();
    const std::string redirect =
        "curl.GET('" + https + "/redirect?to=" + sqlCURL::UrlEncode(wxString::FromUTF8(http + "/echo")).ToStdString() +
        "')";
    EXPECT_EQ(Run("return " + redirect), "");
    EXPECT_EQ(sink.lines.size(), 1u) << Lines();

    Setting(sqlCURL::kAllowPlainAttribute, "1");
    for (const auto& a : addresses)
        EXPECT_EQ(sqlCURL::IsAllowedAddress(a.address), a.allowedWithSetting) << a.address;
    ASSERT_EQ(Run("reply = " + redirect + " return type(reply)"), "string");
    JsonPtr sent = ParseReply(wxString::FromUTF8(Global("reply")));
    ASSERT_TRUE(sent) << Global("reply");
    EXPECT_EQ(JsonText(sent.get(), "path"), "/echo");
}

// The settings bound a request: its time and the size of its reply.
TEST_F(LuaCurlTest, TimeAndSizeLimitsOfTheSettings)
{
    std::string base;
    RT_REQUIRE_SERVICE("RT_HTTPS_URL", base);
    EXPECT_EQ(luaCurlLibrary::Limits().transferMs, 30000);
    EXPECT_EQ(luaCurlLibrary::Limits().maxReply, 16u * 1024 * 1024);
    EXPECT_TRUE(luaCurlLibrary::Limits().secureRedirects);

    // A reply of 10 MiB is cut at the limit, with a line.
    Setting(luaCurlLibrary::kMaxReplyAttribute, "1000");
    EXPECT_EQ(Run("local r = curl.GET('" + base + "/download?size=10485760') return #r, r:byte(252)"), "1000 0");
    ASSERT_EQ(sink.lines.size(), 1u) << Lines();
    EXPECT_EQ(sink.lines[0].second, advMESSAGE_WARNING);
    EXPECT_TRUE(sink.lines[0].first.Contains(L"coupée")) << Lines();

    // A server slower than the transfer limit: the request gives up.
    sink.lines.clear();
    Setting(luaCurlLibrary::kTransferAttribute, "200");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Run("return curl.GET('" + base + "/slow?delay=3')"), "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
    ASSERT_EQ(sink.lines.size(), 1u) << Lines();
    EXPECT_TRUE(sink.lines[0].first.Contains("imed out")) << Lines();
    // A value that is no positive number gives the default.
    Setting(luaCurlLibrary::kTransferAttribute, "-5");
    EXPECT_EQ(luaCurlLibrary::Limits().transferMs, 30000);
}

TEST_F(LuaCurlTest, XmlRequests)
{
    std::string base;
    RT_REQUIRE_SERVICE("RT_HTTPS_URL", base);
    const std::string good = Served("r.xml", "<r><c a=\"1\"/></r>");
    const std::string bad = Served("bad.xml", "not xml");
    // The document is the script's: it deletes it, or its state's end does.
    EXPECT_EQ(Run("doc = curl.GET_XML('" + good + "') return doc:GetRoot():GetName()"), "r");
    EXPECT_EQ(Run("return xmlDocument.Delete(doc)"), "true");
    EXPECT_EQ(Run("return curl.GET_XML('" + good + "', {x = 1}):GetRoot():GetName()"), "r");
    EXPECT_EQ(Run("return curl.GET_XML('" + bad + "')"), "nil");
    // The XML post: its body as text/xml.
    ASSERT_EQ(Run("reply = curl.POST_XML('" + base + "/echo', '<a/>') return type(reply)"), "string");
    JsonPtr sent = ParseReply(wxString::FromUTF8(Global("reply")));
    ASSERT_TRUE(sent);
    EXPECT_EQ(JsonText(sent.get(), "body"), "<a/>");
    const std::vector<std::string> headers = EchoHeaders(sent.get());
    EXPECT_NE(std::find(headers.begin(), headers.end(), "Content-Type: text/xml"), headers.end());
}

TEST_F(LuaCurlTest, DownloadFileChecksTheSize)
{
    std::string base;
    RT_REQUIRE_SERVICE("RT_HTTPS_URL", base);
    TempFolder folder("rt-curl");
    const std::string path = folder.File("got.bin").ToStdString();
    EXPECT_EQ(Run("return curl.DownloadFile('" + base + "/download?size=100', '" + path + "', 100)"), "true");
    EXPECT_EQ(folder.Read("got.bin"), Pattern(100));
    const std::string other = folder.File("other.bin").ToStdString();
    EXPECT_EQ(Run("return curl.DownloadFile('" + base + "/download?size=100', '" + other + "', 99)"), "false");
    EXPECT_FALSE(wxFileExists(other));
    EXPECT_TRUE(sink.Has("size expected error", advMESSAGE_ERROR)) << Lines();
}

// The asynchronous requests return at once; the reply comes as a CURL event
// on the window while its loop goes on (a timer keeps ticking meanwhile).
TEST_F(LuaCurlTest, AsyncRequestsAnswerOnTheWindow)
{
    std::string base;
    RT_REQUIRE_SERVICE("RT_HTTPS_URL", base);
    int ticks = 0;
    wxTimer timer(&m_owner);
    m_owner.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { ++ticks; });
    timer.Start(10);
    // Without an identifier: the window's.
    EXPECT_EQ(Run("return curl.AsyncGET(w, '" + base + "/slow?delay=0.3')"), "42");
    EXPECT_LT(ticks, 5);
    ASSERT_TRUE(PumpUntil([&] { return replies.size() == 1; }));
    EXPECT_GE(ticks, 5);
    EXPECT_EQ(replies[0].id, 42);
    EXPECT_EQ(replies[0].ok, 1);
    EXPECT_EQ(replies[0].text, "slow");
    timer.Stop();

    // A refused connection: the failure, under the request's identifier.
    const std::string refused = "'http://127.0.0.1:" + std::to_string(FreePort()) + "/'";
    EXPECT_EQ(Run("return curl.AsyncGET(w, " + refused + ", 7, 'secret-token')"), "7");
    ASSERT_TRUE(PumpUntil([&] { return replies.size() == 2; }));
    EXPECT_EQ(replies[1].id, 7);
    EXPECT_EQ(replies[1].ok, 0);
    EXPECT_TRUE(replies[1].text.empty());

    // The XML post.
    EXPECT_EQ(Run("return curl.AsyncPOST(w, '" + base + "/echo', '<x/>', 9)"), "true");
    ASSERT_TRUE(PumpUntil([&] { return replies.size() == 3; }));
    EXPECT_EQ(replies[2].id, 9);
    EXPECT_EQ(replies[2].ok, 1);
    JsonPtr sent = ParseReply(replies[2].text);
    ASSERT_TRUE(sent);
    EXPECT_EQ(JsonText(sent.get(), "body"), "<x/>");
    EXPECT_TRUE(sink.lines.empty()) << Lines(); // threads report by their event only
}
