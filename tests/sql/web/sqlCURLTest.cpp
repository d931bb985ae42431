// The HTTP, download and FTP client against the loopback test servers
// (tests/services/https and ftps), and the request thread.
#include <atomic>
#include <chrono>
#include <thread>

#include <wx/app.h>
#include <wx/xml/xml.h>

#include "advCircularBuffer.h"
#include "sqlCURL.h"
#include "sqlCURLTestSupport.h"
#include "testSupport.h"

namespace
{
class CurlHttpTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureCurlGlobal(); }
    // Restores the default limits after a test that shortened them.
    void TearDown() override { sqlCURL::SetTimeouts(30, 120); }
};

// Compares the whole line, case included, so the expected text must be written exactly as "Name:
// value".
bool HasHeader(const std::vector<std::string>& headers, const std::string& line)
{
    for (const auto& h : headers)
        if (h == line)
            return true;
    return false;
}

// Compares one character more than the name so that the colon takes part: "Authorization" matches
// "Authorization: x" but not "Authorization-Info: x". A header shorter than that is handled by
// compare, which cuts the range at the end of the string.
bool HasHeaderNamed(const std::vector<std::string>& headers, const std::string& name)
{
    for (const auto& h : headers)
        if (h.compare(0, name.size() + 1, name + ":") == 0)
            return true;
    return false;
}
} // namespace

// ---------------------------------------------------------------- texts

TEST(CurlTexts, UrlEncodeTakesUtf8AndUrlDecodeGivesSingleBytes)
{
    EXPECT_EQ(sqlCURL::UrlEncode(L"é"), "%C3%A9");
    EXPECT_EQ(sqlCURL::UrlEncode("x y&z=1"), "x%20y%26z%3D1");
    EXPECT_EQ(sqlCURL::UrlEncode("a-b_c.d~"), "a-b_c.d~");
    // Decoding is not the inverse of encoding. é is encoded from its two UTF-8 bytes, C3 and A9,
    // but each decoded byte becomes one character, so the pair comes back as Ã©. Only the single
    // byte E9 reads as é.
    EXPECT_EQ(sqlCURL::UrlDecode("%C3%A9"), L"Ã©");
    EXPECT_EQ(sqlCURL::UrlDecode("x%20y"), "x y");
    EXPECT_EQ(sqlCURL::UrlDecode("%E9"), L"é");
}

TEST(CurlTexts, FormBodiesEncodeEveryKeyAndValue)
{
    struct Case
    {
        // The parameters keep their order. A space is written as %20 and a real plus sign as %2B,
        // so neither depends on the form convention that reads + as a space. Keys are encoded as
        // well as values, and an empty value keeps its equals sign.
        sqlCURLParams fields;
        const char* body;
    } cases[] = {
        {{}, ""},
        {{{"limit", "25"}}, "limit=25"},
        {{{"nom", "A&b=c"}, {"prenom", L"Léa"}}, "nom=A%26b%3Dc&prenom=L%C3%A9a"},
        {{{"key_open", "X|Y,+#%"}, {"a b", ""}}, "key_open=X%7CY%2C%2B%23%25&a%20b="},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sqlCURL::FormEncode(c.fields), c.body);
}

TEST(CurlTexts, DownloadProgressTexts)
{
    struct Case
    {
        // Both figures are cut, not rounded. 1300000 / 1048576 is 1.24 and shows 1Mo; 1048575 is
        // one byte short of the first Mo and shows 1023Ko; 2047 of 4096 is 49.98% and shows 49. A
        // size of 0 or -1 means unknown and drops the percentage.
        int64_t received, size;
        const wchar_t* text;
    } cases[] = {
        {1300000, 2500000, L"Téléchargement 1Mo (1300000 octets / 52%)"},
        {1048576, 0, L"Téléchargement 1Mo (1048576 octets)"},
        {1048575, -1, L"Téléchargement 1023Ko (1048575 octets)"},
        {1000, 0, L"Téléchargement 0Ko (1000 octets)"},
        {2047, 4096, L"Téléchargement 1Ko (2047 octets / 49%)"},
        {300000, 300000, L"Téléchargement 292Ko (300000 octets / 100%)"},
        {52428800, 52428800, L"Téléchargement 50Mo (52428800 octets / 100%)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sqlCURL::GetDownloadProgressText(c.received, c.size), wxString(c.text)) << c.received;
}

// A secret goes over https://, or over http:// to this machine only, as
// libcurl reads the address (the host it would connect to). The addresses
// below were read as loopback by another parser, or name no host libcurl
// would reach.
TEST(CurlTexts, SecureAddressesAreReadAsLibcurlConnects)
{
    const struct
    {
        const char* address;
        bool secure;
        const char* host;
    } cases[] = {
        {"https://example.org/x", true, "example.org"},
        {"HTTPS://example.org", true, "example.org"},
        {"http://127.0.0.1/", true, "127.0.0.1"},
        {"http://127.9.8.7:8080/adv/cloudMain.php", true, "127.9.8.7"},
        {"http://localhost", true, "localhost"},
        {"HTTP://LocalHost/x?y=1", true, "LocalHost"},
        {"http://[::1]:80/", true, "[::1]"},
        {"http://user:pw@127.0.0.1/", true, "127.0.0.1"},
        {"http://127.0.0.1.evil.example/", false, "127.0.0.1.evil.example"},
        {"http://127.0.0.1.evil.example:80/adv/web_kvb_t0k3n/", false, "127.0.0.1.evil.example"},
        {"http://localhost.evil.example/", false, "localhost.evil.example"},
        {"http://127.0.0.1@evil.example/", false, "evil.example"},
        {"http://127.0.0.1:80@evil.example/", false, "evil.example"},
        {"http://evil.example#@127.0.0.1/", false, "evil.example"},
        {"http://evil.example?@127.0.0.1/", false, "evil.example"},
        {"http://evil.example/127.0.0.1", false, "evil.example"},
        {"http://127.0.0.1%2eevil.example/", false, "127.0.0.1.evil.example"},
        {"http://0.0.0.0/", false, "0.0.0.0"},
        {"http://example.org/", false, "example.org"},
        {"ftp://127.0.0.1/", false, "127.0.0.1"},
        {"file:///etc/passwd", false, ""},
        {"http://127.0.0.1 .evil.example/", false, ""},
        {"http://127.0.0.1\\@evil.example/", false, "evil.example"},
        {"127.0.0.1/x", false, ""},
        {"https://", false, ""},
        {"", false, ""},
    };
    for (const auto& c : cases)
    {
        // Starting from a non-empty text shows that the host is also reset for addresses that
        // yield none, rather than left as the caller had it.
        wxString host = "before";
        EXPECT_EQ(sqlCURL::IsSecureAddress(c.address, &host), c.secure) << c.address;
        EXPECT_EQ(host.utf8_string(), c.host) << c.address;
    }
}

TEST(CurlTexts, SafeLocalPathRefusesNamesThatLeaveTheFolder)
{
    // The separator is added only when the folder lacks one, so both spellings of the folder give
    // a single slash.
    EXPECT_EQ(sqlCURL::SafeLocalPath("/tmp/in", "points.csv"), "/tmp/in/points.csv");
    EXPECT_EQ(sqlCURL::SafeLocalPath("/tmp/in/", L"été 2024.xml"), L"/tmp/in/été 2024.xml");
    // Refusal is signalled by an empty path, which the caller has to test before opening anything.
    // The rule is stricter than the file system's: "..x" would be an ordinary name but is refused
    // for its first two dots, and a colon or a line break is refused anywhere in these names.
    for (const wxString bad : {"", ".", "..", "../x", "a/b", "a\\b", "..x", "x/..", "/etc/passwd", "c:x", "a\nb"})
        EXPECT_EQ(sqlCURL::SafeLocalPath("/tmp/in", bad), "") << bad;
}

TEST(CurlTexts, UploadIsReadInThePiecesAskedFor)
{
    // 20000 bytes are read as 16384, then 3616, then 0. The final 0 matters because libcurl takes
    // a read of zero bytes as the end of the upload.
    sqlCURLUpload upload(std::string(20000, 'x'));
    std::vector<char> buffer(16384);
    EXPECT_EQ(upload.Read(buffer.data(), 16384), 16384u);
    EXPECT_EQ(upload.GetRemaining(), 3616u);
    EXPECT_EQ(upload.Read(buffer.data(), 16384), 3616u);
    EXPECT_EQ(upload.Read(buffer.data(), 16384), 0u);
}

// ---------------------------------------------------------------- HTTP

TEST_F(CurlHttpTest, GetSendsParametersAsLatin1PercentEncoded)
{
    std::string base;
    RT_REQUIRE_SERVICE("RT_HTTPS_URL", base);
    const sqlCURLParams params = {{"a", "x y"}, {"b", L"é"}};
    // A GET adds to the text it is given. The five characters of "kept:" must survive, and Mid(5)
    // below removes them before parsing; a caller who reuses a string for a second request has to
    // clear it first.
    wxString reply = "kept:";
    long status = 0;
    ASSERT_TRUE(sqlCURL::GET(base + "/echo", reply, nullptr, &params, "", &status));
    EXPECT_EQ(status, 200);
    ASSERT_TRUE(reply.StartsWith("kept:")) << "the reply is appended";
    JsonPtr echo = ParseReply(reply.Mid(5));
    ASSERT_TRUE(echo);
    // é travels as the single byte E9 here, whereas UrlEncode and FormEncode write it as %C3%A9.
    // The two encodings must not be swapped: the receiving script would read a different text.
    EXPECT_EQ(JsonText(echo.get(), "query"), "a=x%20y&b=%E9");
    EXPECT_EQ(JsonText(echo.get(), "method"), "GET");
    EXPECT_TRUE(HasHeader(EchoHeaders(echo.get()), "User-Agent: curl/7.64.1"));
}

TEST_F(CurlHttpTest, GetParameterOutsideLatin1FailsLoudly)
{
    std::string base;
    RT_REQUIRE_SERVICE("RT_HTTP_URL", base);
    CurlSink sink;
    // The euro sign has no ISO-8859-1 byte. The request must fail with a message instead of
    // sending a substitute character, and the untouched reply shows that nothing came back.
    const sqlCURLParams params = {{"prix", L"5€"}};
    wxString reply;
    EXPECT_FALSE(sqlCURL::GET(base + "/echo", reply, &sink, &params, ""));
    EXPECT_TRUE(reply.empty());
    EXPECT_TRUE(sink.Has("sqlCURL::GET", advMESSAGE_ERROR)) << sink.All();
}

TEST_F(CurlHttpTest, BearerHeadersOnlyWithAToken)
{
    std::string base;
    RT_REQUIRE_SERVICE("RT_HTTPS_URL", base);
    // GET and POST are held to the same rule: the token brings both the Authorization line and the
    // JSON content type, and without it neither appears.
    for (bool post : {false, true})
    {
        wxString with, without;
        if (post)
        {
            ASSERT_TRUE(sqlCURL::POST(base + "/echo", "{}", with, nullptr, "t0k3n"));
            ASSERT_TRUE(sqlCURL::POST(base + "/echo", "a=1", without, nullptr, ""));
        }
        else
        {
            ASSERT_TRUE(sqlCURL::GET(base + "/echo", with, nullptr, nullptr, "t0k3n"));
            ASSERT_TRUE(sqlCURL::GET(base + "/echo", without, nullptr, nullptr, ""));
        }
        const auto h1 = EchoHeaders(ParseReply(with).get());
        EXPECT_TRUE(HasHeader(h1, "Authorization: Bearer t0k3n")) << post;
        EXPECT_TRUE(HasHeader(h1, "Content-Type: application/json")) << post;
        const auto h2 = EchoHeaders(ParseReply(without).get());
        EXPECT_FALSE(HasHeaderNamed(h2, "Authorization")) << post;
        EXPECT_FALSE(HasHeader(h2, "Content-Type: application/json")) << post;
    }
    // A token that would end the header line is refused by every request,
    // before anything is sent.
    for (const wxString& token : {wxString("a\r\nX-Injected: 1"), wxString("a\nX-Injected: 1"), wxString("a\rb"),
                                  wxString("a\0b", 3)})
    {
        // The three kinds of request each build their own headers, so each is tried with each
        // token. The last token is given a length of 3 because a plain literal would end at the
        // null character and leave only "a".
        for (int request = 0; request < 3; ++request)
        {
            SCOPED_TRACE(request);
            CurlSink sink;
            wxString reply;
            const bool sent = request == 0   ? sqlCURL::GET(base + "/echo", reply, &sink, nullptr, token)
                              : request == 1 ? sqlCURL::POST(base + "/echo", "{}", reply, &sink, token)
                                             : sqlCURL::POST2(base + "/echo", {{"a", "1"}}, {}, reply, &sink, token);
            EXPECT_FALSE(sent);
            EXPECT_TRUE(reply.empty());
            EXPECT_TRUE(sink.Has("jeton invalide", advMESSAGE_ERROR)) << sink.All();
        }
    }
}

// Only http and https: a file:// address, or a redirect to one, would copy
// a local file. The FTP operations take only ftp and ftps.
TEST_F(CurlHttpTest, OnlyHttpAddressesAreFetched)
{
    std::string base;
    RT_REQUIRE_SERVICE("RT_HTTP_URL", base);
    TempFolder scratch;
    const wxString local = "file://" + scratch.Write("secret.txt", "local secret");
    // The file address has to be percent-encoded to travel as the value of "to"; the server then
    // sends it back as the redirect target. This covers the second way in, where the first address
    // is an ordinary HTTP one.
    const wxString redirected = base + "/redirect?to=" + sqlCURL::UrlEncode(local);
    for (const wxString& address : {local, redirected})
    {
        SCOPED_TRACE(address.ToStdString());
        CurlSink sink;
        wxString reply;
        EXPECT_FALSE(sqlCURL::GET(address, reply, &sink, nullptr, ""));
        EXPECT_FALSE(reply.Contains("local secret"));
        // A refused protocol looks like any other failure to the caller: -1 for the size, false
        // for the download, and no file created at the destination.
        EXPECT_EQ(sqlCURL::DownloadFileSize(address, &sink), -1);
        EXPECT_FALSE(sqlCURL::DownloadFile(address, scratch.File("copy.txt"), 0, &sink));
        EXPECT_FALSE(wxFileName::FileExists(scratch.File("copy.txt")));
        EXPECT_TRUE(sink.Has("curl_easy_perform() failed", advMESSAGE_ERROR)) << sink.All();
    }
    CurlSink sink;
    wxString reply;
    EXPECT_FALSE(sqlCURL::POST(local, "x", reply, &sink, ""));
    EXPECT_FALSE(sqlCURL::POST_XML(local, "<x/>", reply));
    // The source file is read again to show that neither POST wrote through the file address.
    EXPECT_EQ(scratch.Read("secret.txt"), "local secret");
    // A redirect to another HTTP address is still followed.
    EXPECT_TRUE(sqlCURL::GET(base + "/redirect?to=" + sqlCURL::UrlEncode(base + "/echo"), reply, &sink, nullptr, ""));

    wxString out;
    // The restriction also holds in the other direction. An FTP call refuses both a file address
    // and an HTTP one that would answer, even when FTP_PLAIN is asked for.
    EXPECT_FALSE(sqlCURL::FTPGet(local, 0, out, &sink));
    EXPECT_FALSE(sqlCURL::FTPGet(base + "/echo", sqlCURL::FTP_PLAIN, out, &sink));
    EXPECT_TRUE(out.empty());
}

// The test servers' authority is a setting of the client: without it the
// system's store refuses their certificate.
TEST_F(CurlHttpTest, TheTrustedAuthorityIsASettingOfTheClient)
{
    std::string base, authority;
    RT_REQUIRE_SERVICE("RT_HTTPS_URL", base);
    RT_REQUIRE_SERVICE("RT_TEST_CA", authority);
    CurlSink sink;
    wxString reply;
    // The authority is a static setting, so this changes it for the whole program until it is set
    // again a few lines below. The checks in between are EXPECT and not ASSERT for that reason:
    // leaving early would make the later HTTPS tests fail.
    sqlCURL::SetCertificateAuthority(wxString());
    EXPECT_FALSE(sqlCURL::GET(base + "/echo", reply, &sink, nullptr, ""));
    EXPECT_TRUE(sink.Has("curl_easy_perform() failed", advMESSAGE_ERROR)) << sink.All();
    sqlCURL::SetCertificateAuthority(wxString::FromUTF8(authority));
    EXPECT_TRUE(sqlCURL::GET(base + "/echo", reply, &sink, nullptr, "")) << sink.All();
}

TEST_F(CurlHttpTest, PostSendsTheBodyAsUtf8Form)
{
    std::string base;
    RT_REQUIRE_SERVICE("RT_HTTP_URL", base);
    wxString reply;
    ASSERT_TRUE(sqlCURL::POST(base + "/echo", L"nom=é&x=1", reply, nullptr, ""));
    JsonPtr echo = ParseReply(reply);
    ASSERT_TRUE(echo);
    EXPECT_EQ(JsonText(echo.get(), "method"), "POST");
    // Read by bytes: 6e6f6d3d is "nom=", c3a9 is é in UTF-8, 26 is the ampersand and 783d31 is
    // "x=1". The body is sent as given, without percent-encoding, and unlike GET parameters it is
    // not converted to ISO-8859-1.
    EXPECT_EQ(JsonText(echo.get(), "body_hex"), "6e6f6d3dc3a926783d31");
    EXPECT_TRUE(HasHeader(EchoHeaders(echo.get()), "Content-Type: application/x-www-form-urlencoded"));
}

TEST_F(CurlHttpTest, StatusFromFourHundredIsAFailureWithTheStatus)
{
    std::string base;
    RT_REQUIRE_SERVICE("RT_HTTP_URL", base);
    CurlSink sink;
    wxString reply;
    long status = 0;
    // The call returns false yet still fills the reply and the status, so a caller can show the
    // server's own page. When there is no HTTP answer at all the failure comes from libcurl and
    // carries another message.
    EXPECT_FALSE(sqlCURL::GET(base + "/status/404", reply, &sink, nullptr, "", &status));
    EXPECT_EQ(status, 404);
    EXPECT_EQ(reply, "status 404");
    EXPECT_TRUE(sink.Has("sqlCURL::GET : HTTP 404", advMESSAGE_ERROR)) << sink.All();

    // Cleared because replies are appended. The 204 below has no body and counts as success:
    // failure starts at 400.
    reply.clear();
    EXPECT_FALSE(sqlCURL::POST(base + "/status/500", "x", reply, nullptr, "", &status));
    EXPECT_EQ(status, 500);
    EXPECT_TRUE(sqlCURL::GET(base + "/status/204", reply, nullptr, nullptr, "", &status));
    EXPECT_EQ(status, 204);
}

TEST_F(CurlHttpTest, JsonGetOfAnErrorPageIsNullWithThePage)
{
    std::string base;
    RT_REQUIRE_SERVICE("RT_HTTP_URL", base);
    CurlSink sink;
    // The address form reports under the name JSON_GET, so messages from the two functions look
    // alike. The page is quoted in the message since the null result leaves the caller nothing
    // else to show.
    EXPECT_EQ(sqlCURL::JSON_GETUrl(base + "/status/500", &sink, ""), nullptr);
    EXPECT_TRUE(sink.Has("sqlCURL::JSON_GET : nullptr : status 500", advMESSAGE_ERROR)) << sink.All();
    // A page that is not JSON, with a status that is fine.
    EXPECT_EQ(sqlCURL::JSON_GET(base + "/xml", "", &sink, ""), nullptr);
    EXPECT_TRUE(sink.Has("sqlCURL::JSON_GET : nullptr : <?xml")) << sink.All();

    // The caller receives ownership of the parsed tree, hence the JsonPtr around each successful
    // result. The null results above need no release.
    JsonPtr echo(sqlCURL::JSON_GET(base + "/echo", "a=1&b=2", &sink, ""));
    ASSERT_TRUE(echo);
    EXPECT_EQ(JsonText(echo.get(), "query"), "a=1&b=2");
    JsonPtr posted(sqlCURL::JSON_POST(base + "/echo", "z", &sink, "tok"));
    ASSERT_TRUE(posted);
    EXPECT_EQ(JsonText(posted.get(), "body"), "z");
}

TEST_F(CurlHttpTest, GetFollowsAtMostThreeRedirects)
{
    std::string base;
    RT_REQUIRE_SERVICE("RT_HTTP_URL", base);
    wxString reply;
    // Three redirects end at /echo, which the path in the reply confirms. With a fourth, libcurl
    // itself gives up, so the failure is a transfer error and not an HTTP status.
    EXPECT_TRUE(sqlCURL::GET(base + "/redirect/3", reply, nullptr, nullptr, ""));
    EXPECT_TRUE(reply.Contains("\"path\": \"/echo\""));
    CurlSink sink;
    EXPECT_FALSE(sqlCURL::GET(base + "/redirect/4", reply, &sink, nullptr, ""));
    EXPECT_TRUE(sink.Has("curl_easy_perform() failed", advMESSAGE_ERROR)) << sink.All();
    // POST follows none.
    wxString posted;
    long status = 0;
    // The redirect is returned as a success because 302 is below 400. A caller of POST who cares
    // where the data went has to look at the status.
    EXPECT_TRUE(sqlCURL::POST(base + "/redirect/1", "x", posted, nullptr, "", &status));
    EXPECT_EQ(status, 302);
}

TEST_F(CurlHttpTest, MultipartSendsFilesThenFields)
{
    std::string base;
    RT_REQUIRE_SERVICE("RT_HTTPS_URL", base);
    TempFolder scratch;
    // Every byte value from 0 to 255 is present, so a transfer that stopped at a null byte or
    // translated line ends would change the size of 256 checked below.
    std::string binary;
    for (int i = 0; i < 256; ++i)
        binary += static_cast<char>(i);
    const sqlCURLParams files = {{"fichier1", scratch.Write("a.bin", binary)},
                                 {"fichier2", scratch.Write(L"b é.txt", "texte")}};
    const sqlCURLParams fields = {{"champ1", "valeur"}, {"champ2", L"é"}};
    wxString reply;
    CurlSink first;
    // The arguments are fields first and files second, but the parts go out the other way round:
    // both files, then both fields, each group in its own order. The names array below fixes that
    // sequence.
    ASSERT_TRUE(sqlCURL::POST2(base + "/echo", fields, files, reply, &first, "jeton")) << first.All() << reply;
    JsonPtr echo = ParseReply(reply);
    ASSERT_TRUE(echo);
    const cJSON* parts = cJSON_GetObjectItemCaseSensitive(echo.get(), "parts");
    ASSERT_EQ(cJSON_GetArraySize(parts), 4);
    const char* names[] = {"fichier1", "fichier2", "champ1", "champ2"};
    const int sizes[] = {256, 5, 6, 1}; // "é" as one ISO-8859-1 byte
    for (int i = 0; i < 4; ++i)
    {
        const cJSON* part = cJSON_GetArrayItem(parts, i);
        EXPECT_EQ(JsonText(part, "name"), names[i]);
        EXPECT_EQ(cJSON_GetObjectItemCaseSensitive(part, "size")->valueint, sizes[i]) << names[i];
    }
    EXPECT_EQ(JsonText(cJSON_GetArrayItem(parts, 0), "filename"), "a.bin");
    EXPECT_EQ(JsonText(cJSON_GetArrayItem(parts, 2), "text"), "valeur");
    const auto headers = EchoHeaders(echo.get());
    EXPECT_TRUE(HasHeader(headers, "Authorization: Bearer jeton"));
    bool multipart = false;
    // rfind with position 0 can only match at the start, so this is a prefix test; the boundary
    // after it differs between requests. Unlike GET and POST, a token must not turn the content
    // type into JSON here, or the server could no longer split the parts.
    for (const auto& h : headers)
        multipart |= h.rfind("Content-Type: multipart/form-data; boundary=", 0) == 0;
    EXPECT_TRUE(multipart) << "the form keeps its own content type";

    CurlSink sink;
    // A file that cannot be read makes the whole request fail rather than going out with a part
    // missing. The field that ISO-8859-1 cannot hold is handled in the same way.
    EXPECT_FALSE(sqlCURL::POST2(base + "/echo", {}, {{"f", scratch.File("missing.bin")}}, reply, &sink, ""));
    EXPECT_TRUE(sink.Has("fichier illisible", advMESSAGE_ERROR)) << sink.All();
    EXPECT_FALSE(sqlCURL::POST2(base + "/echo", {{"k", L"€"}}, {}, reply, &sink, ""));
    EXPECT_TRUE(sink.Has("ISO-8859-1", advMESSAGE_ERROR)) << sink.All();

    JsonPtr json(sqlCURL::JSON_POST2(base + "/echo", fields, {}, nullptr, ""));
    ASSERT_TRUE(json);
    EXPECT_EQ(cJSON_GetArraySize(cJSON_GetObjectItemCaseSensitive(json.get(), "parts")), 2);
}

TEST_F(CurlHttpTest, XmlPostAndGet)
{
    std::string base;
    RT_REQUIRE_SERVICE("RT_HTTP_URL", base);
    wxString reply;
    ASSERT_TRUE(sqlCURL::POST_XML(base + "/echo", L"<a>é</a>", reply));
    JsonPtr echo = ParseReply(reply);
    ASSERT_TRUE(echo);
    const auto headers = EchoHeaders(echo.get());
    EXPECT_TRUE(HasHeader(headers, "Content-Type: text/xml"));
    EXPECT_TRUE(HasHeader(headers, "Accept: */*"));
    EXPECT_EQ(JsonText(echo.get(), "body"), "<a>é</a>");

    wxXmlDocument document;
    ASSERT_TRUE(sqlCURL::GET_XML(base + "/xml", nullptr, document, nullptr));
    ASSERT_TRUE(document.GetRoot());
    EXPECT_EQ(document.GetRoot()->GetName(), "root");
    EXPECT_EQ(document.GetRoot()->GetChildren()->GetNodeContent(), L"Épreuve été");
    wxXmlDocument missing;
    // The error page must not be loaded as a document: the call fails and the document stays
    // without a root.
    EXPECT_FALSE(sqlCURL::GET_XML(base + "/status/404", nullptr, missing, nullptr));
    EXPECT_FALSE(missing.GetRoot());
}

// ---------------------------------------------------------------- downloads

TEST_F(CurlHttpTest, DownloadFileSizeWithAndWithoutALength)
{
    std::string base;
    RT_REQUIRE_SERVICE("RT_HTTPS_URL", base);
    EXPECT_EQ(sqlCURL::DownloadFileSize(base + "/download?size=12345", nullptr), 12345);
    // With length=0 the test server leaves out the Content-Length header. -1 thus stands both for
    // an unknown size and for a failed request, and a caller cannot tell them apart from the value
    // alone.
    EXPECT_EQ(sqlCURL::DownloadFileSize(base + "/download?size=12345&length=0", nullptr), -1);
    EXPECT_EQ(sqlCURL::DownloadFileSize(base + "/status/404", nullptr), -1);
}

TEST_F(CurlHttpTest, DownloadWithAndWithoutALength)
{
    std::string base;
    RT_REQUIRE_SERVICE("RT_HTTPS_URL", base);
    TempFolder scratch;
    struct Case
    {
        const char* query;
        const wchar_t* last;
    } cases[] = {
        {"size=300000", L"Téléchargement 292Ko (300000 octets / 100%)"},
        {"size=300000&length=0", L"Téléchargement 292Ko (300000 octets)"},
        {"size=1300000", L"Téléchargement 1Mo (1300000 octets / 100%)"},
    };
    for (const Case& c : cases)
    {
        CurlSink sink;
        // Every case writes to the same path, so each download also replaces the file of the one
        // before, and the folder must still hold exactly one file at the end of each pass.
        const wxString path = scratch.File("points.bin");
        ASSERT_TRUE(sqlCURL::DownloadFile(base + "/download?" + c.query, path, 0, &sink)) << sink.All();
        const std::string bytes = scratch.Read("points.bin");
        // The pattern is built from the size received, so this line checks the content only; the
        // size itself is checked through the byte count in the last progress text.
        EXPECT_EQ(bytes, Pattern(bytes.size()));
        ASSERT_FALSE(sink.lines.empty());
        EXPECT_EQ(sink.lines.size(), 1u) << "the progress replaces the first, empty line: " << sink.All();
        EXPECT_EQ(sink.lines.back().first, wxString(c.last));
        EXPECT_EQ(scratch.Count(), 1u) << "no temporary file is left";
    }
    // The expected size, when given, matches the server's.
    CurlSink sink;
    EXPECT_TRUE(sqlCURL::DownloadFile(base + "/download?size=4096", scratch.File("e.bin"), 4096, &sink));
    EXPECT_EQ(scratch.Read("e.bin").size(), 4096u);
}

TEST_F(CurlHttpTest, DownloadProgressIsThrottled)
{
    std::string base;
    RT_REQUIRE_SERVICE("RT_HTTP_URL", base);
    TempFolder scratch;
    CurlSink sink;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(sqlCURL::DownloadFile(base + "/download?size=8000000", scratch.File("big.bin"), 0, &sink));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Hundreds of chunks arrive; about ten texts a second are shown, plus
    // the first and the last.
    EXPECT_LE(sink.progressions.size(), static_cast<size_t>(seconds * 11) + 3) << seconds;
    EXPECT_EQ(sink.progressions.front().Left(15), L"Téléchargement ");
    EXPECT_EQ(sink.progressions.back(), L"Téléchargement 7Mo (8000000 octets / 100%)");
}

TEST_F(CurlHttpTest, DownloadSizeMismatchWritesNothing)
{
    std::string base;
    RT_REQUIRE_SERVICE("RT_HTTP_URL", base);
    TempFolder scratch;
    // The old content serves as a marker. A download may replace the destination only once it is
    // complete and of the expected size, so after a mismatch of one byte the old text must still
    // be there and no partial file beside it.
    const wxString path = scratch.Write("points.bin", "previous");
    CurlSink sink;
    EXPECT_FALSE(sqlCURL::DownloadFile(base + "/download?size=999", path, 1000, &sink));
    EXPECT_TRUE(sink.Has("sqlCURL::DownloadFile : size expected error : 1000 != 999", advMESSAGE_ERROR))
        << sink.All();
    EXPECT_EQ(scratch.Read("points.bin"), "previous");
    EXPECT_EQ(scratch.Count(), 1u);
}

TEST_F(CurlHttpTest, FailedDownloadsKeepThePreviousFile)
{
    std::string base;
    RT_REQUIRE_SERVICE("RT_HTTP_URL", base);
    TempFolder scratch;
    const wxString path = scratch.Write("points.bin", "previous");
    // Two kinds of failure are covered: an HTTP status, known from the headers, and a transfer
    // that libcurl reports as broken after data may already have arrived. Each has its own
    // message, and both must leave the folder exactly as it was.
    struct Case
    {
        const char* address;
        const char* message;
    } cases[] = {
        {"/status/404", "sqlCURL::DownloadFile : HTTP 404"},
        {"/truncated?size=100000", "sqlCURL::DownloadFile : curl_easy_perform() failed"},
        {"/nothing-here", "sqlCURL::DownloadFile : HTTP 404"},
    };
    for (const Case& c : cases)
    {
        CurlSink sink;
        EXPECT_FALSE(sqlCURL::DownloadFile(base + c.address, path, 0, &sink)) << c.address;
        EXPECT_TRUE(sink.Has(c.message, advMESSAGE_ERROR)) << sink.All();
        EXPECT_EQ(scratch.Read("points.bin"), "previous") << c.address;
        EXPECT_EQ(scratch.Count(), 1u) << c.address;
    }
    // A folder that does not exist: nothing can be written.
    CurlSink sink;
    // The temporary file cannot be created either, so the failure is reported as a file error and
    // not as a network one.
    EXPECT_FALSE(sqlCURL::DownloadFile(base + "/download?size=10", scratch.File("no/such/file"), 0, &sink));
    EXPECT_TRUE(sink.Has(L"fichier impossible à créer", advMESSAGE_ERROR)) << sink.All();
    // An unreachable server.
    EXPECT_FALSE(sqlCURL::DownloadFile("http://127.0.0.1:9/x", path, 0, &sink));
    EXPECT_EQ(scratch.Read("points.bin"), "previous");
}

TEST_F(CurlHttpTest, CancelledDownloadKeepsThePreviousFile)
{
    std::string base;
    RT_REQUIRE_SERVICE("RT_HTTP_URL", base);
    TempFolder scratch;
    const wxString path = scratch.Write("points.bin", "previous");
    CurlSink sink;
    sink.cancelAfter = 2;
    // The rate stretches the transfer. Progress is shown only about ten times a second, so an
    // unhindered loopback download could finish before the sink has the occasion to cancel.
    EXPECT_FALSE(sqlCURL::DownloadFile(base + "/download?size=2000000&rate=4000000", path, 0, &sink));
    EXPECT_TRUE(sink.Has(L"Téléchargement interrompu ...", advMESSAGE_WARNING)) << sink.All();
    EXPECT_TRUE(sink.Has(L"Traitement Annulé ...", advMESSAGE_WARNING)) << sink.All();
    EXPECT_EQ(scratch.Read("points.bin"), "previous");
    EXPECT_EQ(scratch.Count(), 1u);
}

TEST_F(CurlHttpTest, StalledTransferGivesUp)
{
    std::string base;
    RT_REQUIRE_SERVICE("RT_HTTP_URL", base);
    // The first limit is 5 seconds and the second 1, while the server stays silent for 30. Ending
    // within 15 seconds therefore shows that the client stopped by itself. The fixture's TearDown
    // puts the usual limits back.
    sqlCURL::SetTimeouts(5, 1);
    TempFolder scratch;
    CurlSink sink;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(sqlCURL::DownloadFile(base + "/stall?bytes=0&seconds=30", scratch.File("s.bin"), 0, &sink));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
    EXPECT_TRUE(sink.Has("curl_easy_perform() failed", advMESSAGE_ERROR)) << sink.All();
    wxString reply;
    EXPECT_FALSE(sqlCURL::GET(base + "/stall?bytes=0&seconds=30", reply, nullptr, nullptr, ""));
    // Neither the destination nor a temporary file may remain when the transfer dies before its
    // first byte.
    EXPECT_EQ(scratch.Count(), 0u);
}

// ---------------------------------------------------------------- FTP

namespace
{
class CurlFtpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureCurlGlobal();
        // The address and the folder lead to the same files by two roads: url goes through the
        // client under test, root is the server's folder on this machine. Checking results on disk
        // keeps a mistake in the client from hiding itself.
        url = Env("RT_FTPS_URL");
        root = Env("RT_FTPS_ROOT");
        login.user = Env("RT_FTPS_USER");
        login.password = Env("RT_FTPS_PASSWORD");
        host = Env("RT_FTPS_HOST");
        port = Env("RT_FTPS_PORT");
    }
    static wxString Env(const char* name)
    {
        // getenv returns null for a variable that is not set, which must not reach FromUTF8. Such
        // a setting becomes an empty text, and each test then asks for the service before using
        // it.
        const char* value = std::getenv(name);
        return value ? wxString::FromUTF8(value) : wxString();
    }
    std::string ReadRemote(const wxString& name) const
    {
        // Binary mode keeps line ends as stored. A file that cannot be opened reads as an empty
        // string, so a test that expects content fails on the comparison instead of stopping here.
        std::ifstream in((root + "/" + name).ToStdString(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool RemoteExists(const wxString& name) const { return wxFileName::FileExists(root + "/" + name); }

    wxString url, root, host, port;
    sqlCURLLogin login;
};
} // namespace

TEST_F(CurlFtpTest, UploadGetListRenameDelete)
{
    std::string required;
    RT_REQUIRE_SERVICE("RT_FTPS_URL", required);
    CurlSink sink;
    // 19999 letters and one euro sign are 20000 characters. In Windows-1252 the euro is the single
    // byte 80, so 20000 bytes are stored; UTF-8 would need 20002. The length also exceeds one
    // 16384-byte read, so the upload takes several pieces.
    wxString content(wxUniChar('a'), 19999);
    content += L"€";
    ASSERT_TRUE(sqlCURL::FTPUpload(url + "envoi.txt", 0, content, &sink, login)) << sink.All();
    // FTPUpload empties the string it is given, so a caller who still needs the text has to keep a
    // copy.
    EXPECT_TRUE(content.empty()) << "the content is consumed";
    const std::string stored = ReadRemote("envoi.txt");
    ASSERT_EQ(stored.size(), 20000u);
    EXPECT_EQ(stored.substr(19998), "a\x80");

    wxString got;
    ASSERT_TRUE(sqlCURL::FTPGet(url + "envoi.txt", 0, got, &sink, login)) << sink.All();
    EXPECT_EQ(got.length(), 20000u);
    EXPECT_EQ(got.Last(), wxUniChar(0x20AC));

    // The buffer is built with 16 and receives 20000, so it has to grow during the transfer.
    advCircularBuffer buffer(16);
    ASSERT_TRUE(sqlCURL::FTPGetToBuffer(url + "envoi.txt", 0, buffer, &sink, login));
    EXPECT_EQ(buffer.GetCount(), 20000);

    wxString listing;
    ASSERT_TRUE(sqlCURL::FTPGet(url, sqlCURL::FTP_NAMES_ONLY, listing, &sink, login)) << sink.All();
    EXPECT_TRUE(listing.Contains("envoi.txt")) << listing;

    // Rename and delete take the folder's address and bare names, unlike upload and get, whose
    // address includes the file. The steps depend on each other, hence the ASSERTs, and the final
    // delete leaves the server's folder as it was found.
    ASSERT_TRUE(sqlCURL::FTPRename(url, "envoi.txt", "renomme.txt", 0, &sink, login)) << sink.All();
    EXPECT_FALSE(RemoteExists("envoi.txt"));
    EXPECT_TRUE(RemoteExists("renomme.txt"));
    ASSERT_TRUE(sqlCURL::FTPDelete(url, "renomme.txt", 0, &sink, login)) << sink.All();
    EXPECT_FALSE(RemoteExists("renomme.txt"));
    EXPECT_FALSE(sink.Has("", advMESSAGE_WARNING)) << sink.All();
}

TEST_F(CurlFtpTest, CommandsNameFilesInTheAddressedFolder)
{
    std::string required;
    RT_REQUIRE_SERVICE("RT_FTPS_URL", required);
    // The folder is made directly on the server's disk. With wxPATH_MKDIR_FULL a folder that
    // already exists is accepted, so one left by an interrupted run does not block the test.
    ASSERT_TRUE(wxFileName::Mkdir(root + "/pub", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    CurlSink sink;
    wxString content = "contenu";
    ASSERT_TRUE(sqlCURL::FTPUpload(url + "pub/a.txt", 0, content, &sink, login)) << sink.All();
    // The names are relative to pub. If the commands ran in the login folder instead, the server
    // would not find a.txt, and the check on disk looks for b.txt inside pub.
    ASSERT_TRUE(sqlCURL::FTPRename(url + "pub/", "a.txt", "b.txt", 0, &sink, login)) << sink.All();
    EXPECT_TRUE(RemoteExists("pub/b.txt"));
    ASSERT_TRUE(sqlCURL::FTPDelete(url + "pub/", "b.txt", 0, &sink, login)) << sink.All();
    EXPECT_FALSE(RemoteExists("pub/b.txt"));
    // A name that would end the command line is refused before anything is sent.
    EXPECT_FALSE(sqlCURL::FTPDelete(url + "pub/", "x\r\nRMD pub", 0, &sink, login));
    EXPECT_TRUE(sink.Has("nom de fichier invalide", advMESSAGE_ERROR));
    EXPECT_TRUE(wxFileName::DirExists(root + "/pub"));
    EXPECT_FALSE(sqlCURL::FTPDelete(url + "pub/", "absent.txt", 0, &sink, login));
    wxFileName::Rmdir(root + "/pub", wxPATH_RMDIR_RECURSIVE);
}

TEST_F(CurlFtpTest, FilesUpAndDown)
{
    std::string required;
    RT_REQUIRE_SERVICE("RT_FTPS_URL", required);
    TempFolder scratch;
    CurlSink sink;
    // \xe9 is é as one Windows-1252 byte; the escape stops there because the following t is not a
    // hexadecimal digit. The bytes arrive unchanged on the server, and the download then converts
    // them, writing é as the two bytes C3 A9 in UTF-8.
    const wxString local = scratch.Write("local.txt", "ligne \xe9t\xe9\n");
    ASSERT_TRUE(sqlCURL::FTPUploadFile(url + "fichier.txt", 0, local, wxFONTENCODING_CP1252, &sink, login));
    EXPECT_EQ(ReadRemote("fichier.txt"), "ligne \xe9t\xe9\n");
    ASSERT_TRUE(sqlCURL::FTPGetToFile(url + "fichier.txt", 0, scratch.File("back.txt"), wxFONTENCODING_UTF8, &sink,
                                      login));
    EXPECT_EQ(scratch.Read("back.txt"), "ligne \xc3\xa9t\xc3\xa9\n");
    EXPECT_FALSE(sqlCURL::FTPUploadFile(url + "x.txt", 0, scratch.File("missing"), wxFONTENCODING_CP1252, &sink,
                                        login));
    ASSERT_TRUE(sqlCURL::FTPDelete(url, "fichier.txt", 0, &sink, login));
}

TEST_F(CurlFtpTest, UploadOfATextTheSetCannotHoldSendsNothing)
{
    std::string required;
    RT_REQUIRE_SERVICE("RT_FTPS_URL", required);
    CurlSink sink;
    // Ł and ź have no place in Windows-1252, although ó has. The text is refused as a whole before
    // the transfer starts, so not even an empty pl.txt appears on the server.
    wxString content = L"Łódź";
    EXPECT_FALSE(sqlCURL::FTPUpload(url + "pl.txt", 0, content, &sink, login));
    EXPECT_TRUE(sink.Has("Windows-1252", advMESSAGE_ERROR)) << sink.All();
    EXPECT_FALSE(RemoteExists("pl.txt"));
}

TEST_F(CurlFtpTest, CredentialsInTheAddressAreTakenOutOfIt)
{
    std::string required;
    RT_REQUIRE_SERVICE("RT_FTPS_URL", required);
    CurlSink sink;
    // User and password are encoded separately because a colon, an @ or a slash inside either
    // would otherwise shift the boundaries of the address. The call below passes no login, so the
    // credentials can only come from here. The scheme is plain ftp, yet a server that demands TLS
    // accepts the session.
    const wxString withCredentials = "ftp://" + sqlCURL::UrlEncode(login.user) + ":" +
                                     sqlCURL::UrlEncode(login.password) + "@" + host + ":" + port + "/";
    wxString listing;
    EXPECT_TRUE(sqlCURL::FTPGet(withCredentials, sqlCURL::FTP_NAMES_ONLY, listing, &sink)) << sink.All();

    // The login is well formed but wrong, which provokes a libcurl error. Error messages tend to
    // be logged or shown, so the checks that follow require that neither the wrong password nor
    // the real one appears in them.
    sqlCURLLogin wrong{login.user, "not-the-password"};
    EXPECT_FALSE(sqlCURL::FTPGet(url, 0, listing, &sink, wrong));
    EXPECT_TRUE(sink.Has("sqlCURL::FTP : curl_easy_perform() failed", advMESSAGE_ERROR)) << sink.All();
    EXPECT_FALSE(sink.All().Contains("not-the-password"));
    EXPECT_FALSE(sink.All().Contains(login.password));
}

TEST_F(CurlFtpTest, PlainFtpOnlyByExplicitChoiceWithAWarning)
{
    std::string required;
    RT_REQUIRE_SERVICE("RT_FTPS_URL", required);
    // The test server requires TLS: the plain attempt is refused by it, and
    // the choice is shown.
    CurlSink sink;
    wxString listing;
    // The warning is expected although the connection fails, so it is given for the choice itself
    // and not for a successful login. It names only the host.
    EXPECT_FALSE(sqlCURL::FTPGet(url, sqlCURL::FTP_PLAIN, listing, &sink, login));
    EXPECT_TRUE(sink.Has("sqlCURL::FTP : connexion sans chiffrement vers 127.0.0.1", advMESSAGE_WARNING))
        << sink.All();
    // The old "TLS" flag changes nothing: TLS is already the default.
    CurlSink tls;
    EXPECT_TRUE(sqlCURL::FTPGet(url, sqlCURL::FTP_TLS, listing, &tls, login)) << tls.All();
    EXPECT_TRUE(tls.lines.empty()) << tls.All();
    // An HTTP address is refused by the FTP functions whatever the flags are.
    EXPECT_FALSE(sqlCURL::FTPGet("http://127.0.0.1:1/", 0, listing, &tls, login));
}

// ---------------------------------------------------------------- request thread

namespace
{
class ReplyCatcher : public wxEvtHandler
{
public:
    // The object listens to itself, so a curlThread needs only its address as the target. OnReply
    // runs in whichever thread processes the pending events, here the test's own inside WaitFor,
    // and so the vectors need no lock.
    ReplyCatcher() { Bind(sqlEVT_CURL, &ReplyCatcher::OnReply, this); }
    void OnReply(wxThreadEvent& event)
    {
        ids.push_back(event.GetId());
        results.push_back(event.GetInt());
        replies.push_back(event.GetString());
    }
    // The three vectors grow together: index n in each belongs to the same reply, in order of
    // arrival.
    std::vector<int> ids;
    std::vector<int> results;
    std::vector<wxString> replies;
};

// Handles the queued events until the catcher has `count` replies.
bool WaitFor(const ReplyCatcher& catcher, size_t count, int seconds = 20)
{
    // The steady clock keeps the deadline right even if the system time is changed meanwhile.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // No event loop runs during the tests, so replies queued by the threads are delivered only by
    // pumping them here. The short sleep leaves the processor to the threads between two passes.
    while (catcher.ids.size() < count && std::chrono::steady_clock::now() < end)
    {
        wxAppConsole::GetInstance()->ProcessPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A last pass picks up events that were queued after the loop's final check, among them a
    // surplus reply that the caller's checks should see.
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    return catcher.ids.size() >= count;
}
} // namespace

TEST_F(CurlHttpTest, ThreadReportsIdResultAndReply)
{
    std::string base;
    RT_REQUIRE_SERVICE("RT_HTTP_URL", base);
    // WaitFor calls the application object without testing it, so its absence has to end the test
    // here.
    ASSERT_TRUE(wxAppConsole::GetInstance());
    ReplyCatcher catcher;
    // The thread is never joined or deleted by the test; its event is the only sign that it has
    // finished. The final argument false sends a GET, while true, used for request 42, posts the
    // text as the body.
    ASSERT_EQ((new curlThread(41, &catcher, base + "/echo?x=1", "", "tok", false))->Run(), wxTHREAD_NO_ERROR);
    ASSERT_TRUE(WaitFor(catcher, 1));
    EXPECT_EQ(catcher.ids[0], 41);
    EXPECT_EQ(catcher.results[0], 1);
    JsonPtr echo = ParseReply(catcher.replies[0]);
    ASSERT_TRUE(echo);
    EXPECT_TRUE(HasHeader(EchoHeaders(echo.get()), "Authorization: Bearer tok"));

    ASSERT_EQ((new curlThread(42, &catcher, base + "/echo", "<x/>", "", true))->Run(), wxTHREAD_NO_ERROR);
    ASSERT_TRUE(WaitFor(catcher, 2));
    EXPECT_EQ(catcher.ids[1], 42);
    EXPECT_EQ(catcher.results[1], 1);
    EXPECT_TRUE(catcher.replies[1].Contains("\"body\": \"<x/>\""));

    ASSERT_EQ((new curlThread(43, &catcher, base + "/status/503", "", "", false))->Run(), wxTHREAD_NO_ERROR);
    ASSERT_TRUE(WaitFor(catcher, 3));
    EXPECT_EQ(catcher.ids[2], 43);
    // The result is 0 for a failed request, but the server's page still comes with it, as with a
    // direct GET. A target must read the result and not judge by an empty reply.
    EXPECT_EQ(catcher.results[2], 0);
    EXPECT_EQ(catcher.replies[2], "status 503");
}

TEST_F(CurlHttpTest, ThreadWithoutTargetDoesNothing)
{
    std::string base;
    RT_REQUIRE_SERVICE("RT_HTTP_URL", base);
    ReplyCatcher catcher;
    ASSERT_EQ((new curlThread(7, nullptr, base + "/echo", "", "", false))->Run(), wxTHREAD_NO_ERROR);
    // The first request has no target, so its end cannot be observed. The half-second delay of
    // this one gives it time to finish, and then the list must hold 8 alone.
    ASSERT_EQ((new curlThread(8, &catcher, base + "/slow?delay=0.5", "", "", false))->Run(), wxTHREAD_NO_ERROR);
    ASSERT_TRUE(WaitFor(catcher, 1));
    EXPECT_EQ(catcher.ids, std::vector<int>{8});
}

TEST_F(CurlHttpTest, ThreadWhoseTargetIsGoneDropsTheReply)
{
    std::string base;
    RT_REQUIRE_SERVICE("RT_HTTP_URL", base);
    auto* gone = new ReplyCatcher;
    // The target is deleted while the request is still waiting for its answer. The thread must
    // therefore find out that the target is gone before it posts, instead of using the pointer it
    // was given.
    ASSERT_EQ((new curlThread(1, gone, base + "/slow?delay=0.2", "", "", false))->Run(), wxTHREAD_NO_ERROR);
    delete gone; // the window closed before its reply came
    // The later reply comes after the dropped one.
    ReplyCatcher later;
    // At 0.8 seconds against 0.2, this reply arrives after the dropped one would have. Once it is
    // here, the first thread has had its chance to misbehave, and the test does not end too early
    // to notice.
    ASSERT_EQ((new curlThread(2, &later, base + "/slow?delay=0.8", "", "", false))->Run(), wxTHREAD_NO_ERROR);
    ASSERT_TRUE(WaitFor(later, 1));
    EXPECT_EQ(later.ids, std::vector<int>{2});
    EXPECT_EQ(later.replies[0], "slow");
}
