// Mail sending: the message text, and its delivery to the SMTP test server
// (tests/services/smtp).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>

#include <wx/dir.h>

#include "advCurlMail.h"
#include "advXmlDocument.h"
#include "sqlCURLTestSupport.h"
#include "testSupport.h"

namespace
{
std::vector<wxString> Lines(const wxString& text)
{
    std::vector<wxString> lines;
    for (const wxString& line : wxSplit(text, '\n', '\0'))
        lines.push_back(line);
    return lines;
}

std::vector<wxString> HeaderLines(const wxString& payload, const wxString& name)
{
    std::vector<wxString> found;
    for (const wxString& line : Lines(payload))
    {
        if (line == "\r" || line.empty())
            break;
        if (line.Lower().StartsWith(name.Lower()))
            found.push_back(line);
    }
    return found;
}
} // namespace

TEST(CurlMailTest, MessageHeadersAndParts)
{
    advCurlMail mail(nullptr);
    mail.SetMailDomain("example.org");
    mail.SetTo("to@example.org");
    mail.SetFrom("from@example.org");
    mail.SetSubject(L"Résultats");
    const wxDateTime when(5, wxDateTime::Mar, 2024, 14, 7, 9);
    wxString payload = mail.BuildPayload(when);
    EXPECT_TRUE(HeaderLines(payload, "Cc").empty());

    mail.AddCc("a@example.org");
    mail.AddCc("b@example.org");
    mail.AddBcc("hidden1@example.org");
    mail.AddBcc("hidden2@example.org");
    payload = mail.BuildPayload(when);
    // Every line ends with CR LF.
    std::vector<wxString> lines = Lines(payload);
    ASSERT_GT(lines.size(), 10u);
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        EXPECT_TRUE(lines[i].EndsWith("\r")) << i;
    EXPECT_TRUE(lines.back().empty());

    EXPECT_TRUE(lines[0].StartsWith("Date: Tue, 05 Mar 2024 14:07:09 ")) << lines[0];
    EXPECT_EQ(lines[1], "To: <to@example.org>\r");
    EXPECT_EQ(HeaderLines(payload, "Cc"), std::vector<wxString>{"Cc: <a@example.org>, <b@example.org>\r"});
    EXPECT_EQ(lines[3], "From: <from@example.org>\r");
    EXPECT_FALSE(payload.Contains("hidden"));
    EXPECT_FALSE(payload.Lower().Contains("bcc"));
    EXPECT_TRUE(lines[4].StartsWith("Message-ID: <d20240305-140709-t")) << lines[4];
    EXPECT_TRUE(lines[4].EndsWith("@example.org>\r"));
    EXPECT_EQ(lines[5], L"Subject: Résultats\r");
    EXPECT_TRUE(payload.Contains("Content-Type: multipart/alternative; boundary=S96805306865D6F492C717E35\r\n"));
    EXPECT_TRUE(payload.Contains("\r\n--S96805306865D6F492C717E35\r\nContent-Type: text/plain; charset=iso-8859-1;"));
    EXPECT_TRUE(payload.Contains("\r\n--S96805306865D6F492C717E35--\r\nthe End\r\n"));
}

TEST(CurlMailTest, MailDomainComesFromTheSettings)
{
    advXmlDocument settings;
    ASSERT_TRUE(settings.LoadFromString(R"(<main><mail domain="club.example"/></main>)"));
    TestAppServices services;
    services.settings = &settings;
    advCurlMail mail(nullptr);
    EXPECT_TRUE(mail.BuildPayload(wxDateTime::Now()).Contains("@club.example>\r\n"));
}

TEST(CurlMailTest, ServerAddressAndFieldsAreChecked)
{
    CurlSink sink;
    advCurlMail mail(&sink);
    EXPECT_FALSE(mail.Send());
    EXPECT_FALSE(mail.SetServer("http://127.0.0.1:1", "u", "p"));
    EXPECT_FALSE(mail.SetServer("smtp://user:secret-pw@127.0.0.1:1", "", ""));
    EXPECT_TRUE(mail.SetServer("smtp://127.0.0.1:1", "u", "p"));
    mail.SetTo("to@example.org");
    mail.SetFrom("from@example.org");
    mail.SetSubject("x\r\nBcc: injected@example.org");
    EXPECT_FALSE(mail.Send());
    for (const auto& [text, type] : sink.lines)
        EXPECT_FALSE(text.Contains("secret-pw")) << text;
}

TEST(CurlMailTest, RefusedConnectionGivesTheCurlLine)
{
    EnsureCurlGlobal();
    // A port nothing listens on: bound, never listening.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    socklen_t length = sizeof(address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    CurlSink sink;
    advCurlMail mail(&sink);
    ASSERT_TRUE(mail.SetServer(wxString::Format("smtp://127.0.0.1:%d", ntohs(address.sin_port)), "user",
                               "secret-password"));
    mail.SetTo("to@example.org");
    mail.SetFrom("from@example.org");
    EXPECT_FALSE(mail.Send());
    ::close(fd);
    ASSERT_EQ(sink.lines.size(), 1u);
    EXPECT_TRUE(sink.lines[0].first.StartsWith("curl_easy_perform() failed: ")) << sink.lines[0].first;
    EXPECT_FALSE(sink.lines[0].first.Contains("secret-password"));
}

TEST(CurlMailTest, MultipartMessageReachesTheServer)
{
    std::string url, folder;
    RT_REQUIRE_SERVICE("RT_SMTP_URL", url);
    RT_REQUIRE_SERVICE("RT_SMTP_MAIL", folder);
    EnsureCurlGlobal();
    wxArrayString before;
    wxDir::GetAllFiles(wxString::FromUTF8(folder), &before, "*.json");

    CurlSink sink;
    advCurlMail mail(&sink);
    mail.SetMailDomain("example.org");
    ASSERT_TRUE(mail.SetServer(wxString::FromUTF8(url), "", ""));
    mail.SetTo("to@example.org");
    mail.SetFrom("from@example.org");
    mail.AddCc("a@example.org");
    mail.AddCc("b@example.org");
    mail.AddBcc("hidden@example.org");
    const wxString subject = wxString::Format("Essai %lu", static_cast<unsigned long>(::getpid()));
    mail.SetSubject(subject);
    ASSERT_TRUE(mail.Send()) << (sink.lines.empty() ? wxString() : sink.lines.back().first);

    // The server wrote it before answering the end of the data.
    wxArrayString after;
    wxDir::GetAllFiles(wxString::FromUTF8(folder), &after, "*.json");
    std::string record;
    for (const wxString& path : after)
        if (before.Index(path) == wxNOT_FOUND)
        {
            const std::string text = FileBytes(std::string(path.utf8_str()));
            if (text.find(std::string(subject.utf8_str())) != std::string::npos)
                record = text;
        }
    ASSERT_FALSE(record.empty());
    std::unique_ptr<cJSON, decltype(&cJSON_Delete)> json(cJSON_Parse(record.c_str()), &cJSON_Delete);
    ASSERT_TRUE(json);
    EXPECT_STREQ(cJSON_GetObjectItem(json.get(), "mail_from")->valuestring, "from@example.org");
    std::vector<std::string> rcpt;
    const cJSON* item = nullptr;
    cJSON_ArrayForEach(item, cJSON_GetObjectItem(json.get(), "rcpt_tos")) rcpt.push_back(item->valuestring);
    EXPECT_EQ(rcpt, (std::vector<std::string>{"to@example.org", "a@example.org", "b@example.org",
                                              "hidden@example.org"}));
    // Python's mail parser reads the message as two alternative parts.
    const std::string data = cJSON_GetObjectItem(json.get(), "data")->valuestring;
    TempFolder scratch;
    {
        std::ofstream(scratch.Native("m.eml"), std::ios::binary) << data;
    }
    const std::string parsed = RunCommand(
        "python3 -c \"import email,sys; m=email.message_from_binary_file(open(sys.argv[1],'rb')); "
        "print(m.get_content_type()); print(m['To']); print(m['Cc']); print(m['Bcc']); "
        "print(','.join(p.get_content_type() for p in m.get_payload()))\" '" +
        scratch.Native("m.eml") + "'");
    EXPECT_EQ(parsed, "multipart/alternative\n<to@example.org>\n<a@example.org>, <b@example.org>\nNone\n"
                      "text/plain,text/html\n");
}
