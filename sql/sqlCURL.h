// The program's HTTP, FTP and download client (static operations, one
// libcurl handle per call, usable from any thread), the one-shot request
// thread that reports to a window, and libcurl's process-wide set-up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <wx/event.h>
#include <wx/fontenc.h>
#include <wx/string.h>
#include <wx/thread.h>

struct cJSON;
class advCircularBuffer;
class advMessage;
class wxXmlDocument;
struct sqlCURLTarget;

// Key/value pairs in order: the parameters of a GET query, the fields or the
// files ("key" and local path) of a multipart form.
using sqlCURLParams = std::vector<std::pair<wxString, wxString>>;

// The credentials of an FTP site. They travel apart from the address, so that
// they never show in an address, a message or a trace.
struct sqlCURLLogin
{
    wxString user;
    wxString password;
};

// Completion of a request run by curlThread: the request id as the event id,
// 1 (success) or 0 (failure) as the integer, the reply as the string. A
// thread event, the command-like event of the window library's base part.
wxDECLARE_EVENT(sqlEVT_CURL, wxThreadEvent);

class sqlCURL
{
public:
    // ---- Process-wide set-up ----

    // libcurl's global initialisation; counted, so that nested owners may
    // call it (only the first call initialises). False (reported) on failure.
    static bool GlobalInit();
    // Ends one GlobalInit; the last one cleans libcurl up.
    static void GlobalCleanup();

    // Every transfer gives up when no connection is made within
    // `connectSeconds`, or when fewer than one byte per second moved during
    // `stallSeconds`. Defaults: 30 and 120 seconds.
    static void SetTimeouts(long connectSeconds, long stallSeconds);

    // ---- HTTP ----
    // Every request carries the user agent "curl/7.64.1" and verifies the
    // server's certificate. A status of 400 or above counts as a failure (the
    // reply is still appended); `status` (when given) receives the status,
    // 0 when no reply came. Reply bytes are appended to `reply` one
    // Windows-1252 character per byte; `reply` is never cleared first.
    // With a non-empty token the request carries "Content-Type:
    // application/json" and "Authorization: Bearer " + token.

    // The address, then "?" and the parameters as key=value pairs joined by
    // "&" (keys and values as ISO-8859-1 bytes, percent-encoded). A
    // parameter that ISO-8859-1 cannot hold fails the call before anything
    // is sent. Follows up to 3 redirects.
    static bool GET(const wxString& address, wxString& reply, advMessage* sink, const sqlCURLParams* params,
                    const wxString& token, long* status = nullptr);
    // GET of address + "?" + query (when not empty), parsed as JSON; the
    // caller deletes the document (cJSON_Delete). Null, reported with the
    // reply, when the transfer fails or the reply is not JSON.
    static cJSON* JSON_GET(const wxString& address, const wxString& query, advMessage* sink, const wxString& token);
    static cJSON* JSON_GETUrl(const wxString& address, advMessage* sink, const wxString& token);
    // The body (UTF-8) as the request body; no redirect followed.
    static bool POST(const wxString& address, const wxString& body, wxString& reply, advMessage* sink,
                     const wxString& token, long* status = nullptr);
    static cJSON* JSON_POST(const wxString& address, const wxString& body, advMessage* sink, const wxString& token);
    // A multipart form: first one part per file (named by its key, the file
    // read from the local path), then one part per field. Names, values and
    // the files' names go as ISO-8859-1; one that it cannot hold fails the
    // call. A token adds only the authorisation header here (the form keeps
    // its own content type).
    static bool POST2(const wxString& address, const sqlCURLParams& fields, const sqlCURLParams& files,
                      wxString& reply, advMessage* sink, const wxString& token, long* status = nullptr);
    static cJSON* JSON_POST2(const wxString& address, const sqlCURLParams& fields, const sqlCURLParams& files,
                             advMessage* sink, const wxString& token);
    // The body (UTF-8) posted as "text/xml"; no messages.
    static bool POST_XML(const wxString& address, const wxString& body, wxString& reply, long* status = nullptr);
    // GET (no token) or POST (no token), then the reply loaded as a UTF-8
    // XML document; false without loading when the request fails.
    static bool GET_XML(const wxString& address, const sqlCURLParams* params, wxXmlDocument& document,
                        advMessage* sink);
    static bool POST_LoadXML(const wxString& address, const wxString& body, wxXmlDocument& document,
                             advMessage* sink);

    // Percent-encoding of the text's UTF-8 bytes.
    static wxString UrlEncode(const wxString& text);
    // Percent-decoding; the bytes read as Windows-1252 characters.
    static wxString UrlDecode(const wxString& text);

    // ---- Downloads ----

    // Fetches the address into the local file. The file is replaced only
    // when the whole content arrived: the bytes go to a temporary file beside
    // it, renamed over the file once the transfer succeeded with a status
    // below 400 and as many bytes as the server announced. A failed,
    // cancelled (the sink's IsRunning turned false), truncated or unwritable
    // download leaves the previous file as it was and answers false. With an
    // expected size of 1 or more, a server size that differs fails before
    // anything is fetched. The sink's last line shows the progress
    // ("Téléchargement 1Mo (1300000 octets / 52%)"), about ten times a second.
    static bool DownloadFile(const wxString& address, const wxString& path, int64_t expected, advMessage* sink);
    // The size the server announces for the address (a HEAD request), -1
    // when it gives none or the request fails.
    static int64_t DownloadFileSize(const wxString& address, advMessage* sink);
    // The progress text of a download: received bytes and the server size
    // (0 or less: unknown).
    static wxString GetDownloadProgressText(int64_t received, int64_t size);

    // The path of a file named after remote data (a listing entry, a name in
    // a reply) inside `folder`; empty when the name is empty, ".", "..", or
    // holds a path separator, a ".." step or a control character.
    static wxString SafeLocalPath(const wxString& folder, const wxString& remoteName);

    // ---- FTP ----
    // The flags: FTP_NAMES_ONLY lists names only. The control and data
    // connections are always TLS-protected (and the certificate verified)
    // unless FTP_PLAIN is given, the explicit choice of a site that has no
    // TLS, which adds a warning line. Credentials come in `login`; a
    // user and password written in the address are taken out of it and used
    // when `login` has none. Failures go to the sink's error lines.
    enum
    {
        FTP_TLS = 0x01, // accepted for compatibility: TLS is the default
        FTP_NAMES_ONLY = 0x02,
        FTP_PLAIN = 0x04
    };

    // A file's content, or a folder's listing, appended to `out` (one
    // Windows-1252 character per byte).
    static bool FTPGet(const wxString& address, int flags, wxString& out, advMessage* sink,
                       const sqlCURLLogin& login = sqlCURLLogin());
    // The same, each byte written to the buffer in the order received.
    static bool FTPGetToBuffer(const wxString& address, int flags, advCircularBuffer& buffer, advMessage* sink,
                               const sqlCURLLogin& login = sqlCURLLogin());
    // FTPGet, then the text written to the file in the encoding.
    static bool FTPGetToFile(const wxString& address, int flags, const wxString& path, wxFontEncoding encoding,
                             advMessage* sink, const sqlCURLLogin& login = sqlCURLLogin());
    // "DELE name" in the folder at the address.
    static bool FTPDelete(const wxString& address, const wxString& name, int flags, advMessage* sink,
                          const sqlCURLLogin& login = sqlCURLLogin());
    // "RNFR old" then "RNTO new" in the folder at the address.
    static bool FTPRename(const wxString& address, const wxString& oldName, const wxString& newName, int flags,
                          advMessage* sink, const sqlCURLLogin& login = sqlCURLLogin());
    // Uploads the content (as Windows-1252 bytes) to the remote file at the
    // address; the content is consumed (empty afterwards). A character the
    // set cannot hold fails the call before anything is sent.
    static bool FTPUpload(const wxString& address, int flags, wxString& content, advMessage* sink,
                          const sqlCURLLogin& login = sqlCURLLogin());
    // Reads the local file in the encoding and uploads its text.
    static bool FTPUploadFile(const wxString& address, int flags, const wxString& path, wxFontEncoding encoding,
                              advMessage* sink, const sqlCURLLogin& login = sqlCURLLogin());

private:
    // POST of the bytes on a libcurl easy handle the caller keeps between
    // requests; the reply bytes appended to `reply`. False with `error` set
    // (libcurl's text, or the status) when the transfer fails or the status
    // is 400 or above.
    static bool PostBytes(void* handle, const std::string& address, const std::string& body, std::string& reply,
                          wxString& error);
};

// Reads the bytes of an upload front first, in the pieces libcurl asks for.
class sqlCURLUpload
{
public:
    explicit sqlCURLUpload(std::string bytes) : m_bytes(std::move(bytes)) {}
    // Copies at most `size` bytes into the buffer; 0 at the end.
    size_t Read(char* buffer, size_t size);
    size_t GetRemaining() const { return m_bytes.size() - m_done; }

private:
    std::string m_bytes;
    size_t m_done = 0;
};

// One request on a thread of its own: a GET (with the token) or an XML post
// of the body; the result is queued as an sqlEVT_CURL event for the target.
// The target may be destroyed before the reply arrives: the event is then
// dropped. Create it on the main thread, then call Run(); the thread deletes
// itself when done. Without a target nothing is done.
class curlThread : public wxThread
{
public:
    curlThread(int id, wxEvtHandler* target, const wxString& address, const wxString& body, const wxString& token,
               bool post);
    ~curlThread() override;
    curlThread(const curlThread&) = delete;
    curlThread& operator=(const curlThread&) = delete;

protected:
    ExitCode Entry() override;

private:
    int m_id;
    sqlCURLTarget* m_target; // handed to the main thread with the result
    wxString m_address;
    wxString m_body;
    wxString m_token;
    bool m_post;
};

// libcurl's global set-up for the lifetime of the object (the application's
// database context and the test programs hold one).
class sqlCURLGlobal
{
public:
    sqlCURLGlobal() : m_ok(sqlCURL::GlobalInit()) {}
    ~sqlCURLGlobal()
    {
        if (m_ok)
            sqlCURL::GlobalCleanup();
    }
    sqlCURLGlobal(const sqlCURLGlobal&) = delete;
    sqlCURLGlobal& operator=(const sqlCURLGlobal&) = delete;
    bool IsOk() const { return m_ok; }

private:
    bool m_ok;
};
