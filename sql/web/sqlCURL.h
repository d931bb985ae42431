// The web database engine, which reaches its database through the server
// script "cloudMain.php" over HTTP (batches of numbered commands in one form
// post, answered in JSON); the program's HTTP, FTP and download client
// (static operations, one libcurl handle per call, usable from any thread);
// the one-shot request thread that reports to a window; libcurl's
// process-wide set-up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <wx/event.h>
#include <wx/fontenc.h>
#include <wx/string.h>
#include <wx/thread.h>

#include "sqlCursorArray.h"
#include "sqlEngine.h"

struct cJSON;
class advCircularBuffer;
class advMessage;
class sqlBase;
class sqlRecord;
class sqlTable;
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

// Bounds of one request whose reply is held in memory (the scripts'
// requests): the whole transfer's time, the reply's size, and where
// redirects may lead. A request without limits has only the connect and
// stall limits of SetTimeouts.
struct sqlCURLLimits
{
    long transferMs = 0; // the whole transfer; 0: no bound
    long connectMs = 0;  // making the connection; 0: the SetTimeouts limit
    // Reply bytes kept; a longer reply is cut there (the transfer stops, a
    // warning line says so) and the request still succeeds. 0: no bound.
    size_t maxReply = 0;
    bool secureRedirects = false; // redirects lead to https:// addresses only
};

// Completion of a request run by curlThread: the request id as the event id,
// 1 (success) or 0 (failure) as the integer, the reply as the string. A
// thread event, the command-like event of the window library's base part.
wxDECLARE_EVENT(sqlEVT_CURL, wxThreadEvent);

// One command of a web database request; the targets are the caller's. A
// table or base deleted before its request ends (a script may delete what a
// batched load will fill) is left alone by the reply: the command keeps the
// target's handle token and checks it first.
struct sqlBatch
{
    // Types 1 (statement), 6 (open a session), 7 (profile and login).
    sqlBatch(int type, const wxString& text);
    // Type 5 (schema into the base).
    sqlBatch(int type, const wxString& text, sqlBase* base);
    // Type 2 (one row into the record).
    sqlBatch(int type, const wxString& text, sqlRecord* record);
    // Types 3 (rows appended, at most `limit` kept when above 0) and 4
    // (columns, then rows).
    sqlBatch(int type, const wxString& text, sqlTable* table, int limit);

    int type;
    wxString text;
    sqlTable* table = nullptr;
    sqlRecord* record = nullptr;
    sqlBase* base = nullptr;
    int limit = -1;
    uint64_t token = 0; // of `table` or `base`
};
using sqlBatchArray = std::vector<std::unique_ptr<sqlBatch>>;

// An open cursor: the whole result held in its own table, walked row by row
// into the caller's record.
struct sqlCursorCURL
{
    int m_id = 0;
    sqlRecord* m_record = nullptr;
    std::unique_ptr<sqlTable> m_table;
    int m_row = -1;
};
using sqlCursorCURLArray = sqlCursorArray<sqlCursorCURL>;

class sqlCURL : public sqlEngine
{
public:
    // ================================================================
    // The web database engine (kind 5). Messages go to the application's
    // main sink unless one is set.
    //
    // Protocol: the body "session=" + the session token, then per command
    // "&cmd" + n + "=" + type + "|" + its text escaped (EscapeText), sent as
    // UTF-8 to host + path + "cloudMain.php"; the reply is a JSON array
    // with one object per command ("cmd", "return" 0 on success, an optional
    // "error" text and the fields of its type). The session is a token the
    // server gives; statements run only once the profile command (type 7,
    // "name/code") has proved the access code on the server.

    explicit sqlCURL(const wxString& name);
    ~sqlCURL() override;

    bool Select(const wxString& sql, sqlRecord* record) override;
    bool Query(const wxString& sql) override;
    // Makes the transfer handle kept for every request (the options are not
    // used).
    bool Open(const wxString& options) override;
    // Forgets the session and releases the handle; the server is not told.
    bool Close() override;
    // host: scheme and host without a trailing "/"; database: the script's
    // folder with leading and trailing "/"; user: which database the session
    // opens. Password and port are not used.
    bool Connect(const wxString& host, const wxString& database, const wxString& user, const wxString& password,
                 int port, const wxString& options) override;
    // A new engine with a session of its own, opened from this engine's
    // session so that it shares its login; null when that fails.
    sqlEngine* Clone() override;
    // sqlNoValue in batch mode, else the "autoincrement" of the last reply to
    // a statement.
    int32_t LastInsertId() override;
    bool SetAutoIncrement(const wxString& table, int32_t value) override;
    // No transactions across requests: accepted, nothing done.
    bool Begin() override { return true; }
    bool Commit(bool = false) override { return true; }
    bool Rollback() override { return true; }
    int GetTransactionDepth(bool = false) override { return 0; }
    // Between the two, the sending operations only collect their commands
    // (answering true, or -1 for SelectIntoTable); EndBatch sends them in one
    // request (its outcome: IsLastBatchOk). The selects whose record is
    // read at once and dropped (SelectNow: the one-value selects, GetVersion)
    // send what was collected with them, and collecting goes on.
    bool SelectNow(const wxString& sql, sqlRecord* record) override;
    void BeginBatch() override;
    void EndBatch() override;
    bool IsBatchMode() const { return m_batchMode; }
    bool IsLastBatchOk() const override { return m_lastBatchOk; }
    int Lock(const wxString& table, const wxString& column, const wxString& where) override;
    int Unlock() override;
    // The whole result is fetched at once; Foreach walks it in memory.
    int OpenCursor(const wxString& sql, sqlRecord* record) override;
    int OpenCursorRecord(const wxString& sql, sqlRecord* record) override;
    bool CloseCursor(int id) override;
    sqlRecord* Foreach(int id) override;
    int GetNbCursors() override { return static_cast<int>(m_cursors.size()); }
    // One multi-row statement for the whole table.
    bool Insert(sqlTable* table, const sqlIndexArray& columns, const wxString& target) override;
    bool InsertAll(sqlTable* table) override;
    bool Replace(sqlTable* table, const sqlIndexArray& columns, const wxString& target) override;
    bool ReplaceAll(sqlTable* table) override;
    // The label is not used; a whole-database request rebuilds every
    // table's primary key from its columns' styles.
    sqlBase* GetBase(sqlBase* base, const wxString& label, const wxString& filter) override;
    bool FlushTable(const wxString&) override { return true; }
    bool FlushTables() override { return true; }
    bool Truncate(const wxString& table) override;
    // MySQL text; the options name the storage engine (MYISAM when empty).
    void CreateTable(wxString& out, sqlTable* table, bool withPrimary, bool withForeign,
                     const wxString& options) override;
    wxString GetVersion() override;
    // Never null: an empty table when the request fails.
    sqlTable* SelectTable(const wxString& sql) override;
    // The table's row count after the reply (at most `limit` rows kept when
    // above 0); 0 without a request for a limit of 0; -1 on failure and in
    // batch mode.
    int SelectIntoTable(sqlTable* table, const wxString& sql, bool clear, int limit) override;
    // "name/code" is sent at once and proves the code on the server; a name
    // alone is kept for Login. The code goes only over HTTPS, or over plain
    // HTTP to this machine's loopback: towards any other host the login is
    // refused (an error line) before anything is sent.
    bool SetProfile(const wxString& text) override;
    // Sends the profile name with the code; on success the profile fields
    // hold the server's reply, else the profile is reset.
    bool Login(const wxString& code) override;

    // Sends the collected commands as one request and applies the replies;
    // true when every command was answered with a "return" of 0. The
    // commands stay in the batch until the next clear.
    bool DoBatch();
    // The session token ("-1" without a session).
    const std::string& GetSession() const { return m_session; }
    bool HasSession() const { return m_session != "-1" && m_session != "0" && !m_session.empty(); }

    // One command appended to a request body: "&cmd" + number + "=" + type +
    // "|" + the escaped text.
    static void AppendCommand(std::string& body, int number, int type, const wxString& text);
    // The text as UTF-8 with the ten characters the form would alter
    // written as tokens: '"' |DQ|, '#' |DI|, '%' |PC|, '&' |AND|, "'" |SQ|,
    // '+' |PL|, '-' |MI|, '=' |EQ|, '?' |QU|, '|' |OR|.
    static std::string EscapeText(const wxString& text);

    // ================================================================
    // Reply decoding (the node stays the caller's). Member names are found
    // without regard to case; a value that is not a string reads as "".

    static int JsonGetInt(const cJSON* object, const char* key, int def);
    static double JsonGetDouble(const cJSON* object, const char* key, double def);
    // The string value decoded from UTF-8, else "".
    static wxString JsonGetString(const cJSON* object, const char* key);
    // Every field set null, then element i loaded into field i (an empty
    // text leaves the field null).
    static void JsonToRecord(const cJSON* array, sqlRecord* record);
    // One row appended per element (through the table's column record).
    static void JsonToTable(const cJSON* array, sqlTable* table);
    // One column appended per {"name", "type" (MySQL type code), "length"}.
    static void JsonToFields(const cJSON* array, sqlTable* table);
    // One table added per {"table", "columns": [[name, type, null, key,
    // default, extra]]}; a column type it cannot hold is left out with a
    // message to the sink.
    static void jsonToBase(const cJSON* array, sqlBase* base, advMessage* sink);

protected:
    // Applies the reply bytes of a request to the batch's commands; the
    // request's result.
    bool ApplyReplies(const std::string& reply);

private:
    // Sends the command at once, or collects it in batch mode (true).
    bool Send(std::unique_ptr<sqlBatch> command);
    // Send, but in batch mode the collected commands and this one go now.
    bool SendNow(std::unique_ptr<sqlBatch> command);
    // Opens a session: `start` is the session the opening is sent from ("0",
    // or the session of the engine being cloned).
    bool OpenSession(const wxString& host, const wxString& path, const wxString& connect, const std::string& start);
    bool SendProfile(const wxString& text, const wxString& name);
    int OpenCursorWith(int type, const wxString& sql, sqlRecord* record);
    // One multi-row statement: the insert head with the verb, then the
    // value lists of every row.
    bool WriteRows(sqlTable* table, const sqlIndexArray& columns, const wxString& target, const char* verb);
    void ApplyReply(const sqlBatch& command, const cJSON* reply);

    wxString m_host;
    wxString m_path;
    wxString m_connectText;
    std::string m_session = "-1";
    int32_t m_lastAutoIncrement = -1;
    bool m_batchMode = false;
    bool m_lastBatchOk = true;
    sqlBatchArray m_batch;
    sqlCursorCURLArray m_cursors;
    void* m_handle = nullptr; // libcurl easy handle, kept between requests
    std::string m_reply;

public:
    // ================================================================
    // The HTTP, download and FTP client: static operations, each on a
    // libcurl handle of its own, callable from any thread.

    // ---------------------------------------------------------------- Process-wide set-up

    // libcurl's global initialisation; counted, so that nested owners may
    // call it (only the first call initialises). False (reported) on failure.
    static bool GlobalInit();
    // Ends one GlobalInit; the last one cleans libcurl up.
    static void GlobalCleanup();

    // Every transfer gives up when no connection is made within
    // `connectSeconds`, or when fewer than one byte per second moved during
    // `stallSeconds`. Defaults: 30 and 120 seconds.
    static void SetTimeouts(long connectSeconds, long stallSeconds);
    // The file (PEM) of the authorities that TLS connections of every
    // transfer (HTTP, downloads, FTP, the web database) trust instead of the
    // system's; empty: the system's again.
    static void SetCertificateAuthority(const wxString& path);

    // ---------------------------------------------------------------- HTTP
    // Only http:// and https:// addresses are accepted, redirects included.
    // Every request carries the user agent "curl/7.64.1" and verifies the
    // server's certificate. A status of 400 or above counts as a failure (the
    // reply is still appended); `status` (when given) receives the status,
    // 0 when no reply came. Reply bytes are appended to `reply` one
    // Windows-1252 character per byte; `reply` is never cleared first.
    // With a non-empty token the request carries "Content-Type:
    // application/json" and "Authorization: Bearer " + token. Failure lines
    // end with the address as ShownAddress gives it; no line ever holds the
    // token or a header. `limits`, when given, bound the request.

    // The address, then "?" and the parameters as key=value pairs joined by
    // "&" (keys and values as ISO-8859-1 bytes, percent-encoded). A
    // parameter that ISO-8859-1 cannot hold fails the call before anything
    // is sent. Follows up to 3 redirects.
    static bool GET(const wxString& address, wxString& reply, advMessage* sink, const sqlCURLParams* params,
                    const wxString& token, long* status = nullptr, const sqlCURLLimits* limits = nullptr);
    // GET of address + "?" + query (when not empty), parsed as JSON; the
    // caller deletes the document (cJSON_Delete). Null, reported with the
    // reply, when the transfer fails or the reply is not JSON.
    static cJSON* JSON_GET(const wxString& address, const wxString& query, advMessage* sink, const wxString& token,
                           const sqlCURLLimits* limits = nullptr);
    static cJSON* JSON_GETUrl(const wxString& address, advMessage* sink, const wxString& token,
                              const sqlCURLLimits* limits = nullptr);
    // The body (UTF-8) as the request body; no redirect followed.
    static bool POST(const wxString& address, const wxString& body, wxString& reply, advMessage* sink,
                     const wxString& token, long* status = nullptr, const sqlCURLLimits* limits = nullptr);
    static cJSON* JSON_POST(const wxString& address, const wxString& body, advMessage* sink, const wxString& token,
                            const sqlCURLLimits* limits = nullptr);
    // A multipart form: first one part per file (named by its key, the file
    // read from the local path), then one part per field. Names, values and
    // the files' names go as ISO-8859-1; one that it cannot hold fails the
    // call. A token adds only the authorisation header here (the form keeps
    // its own content type).
    static bool POST2(const wxString& address, const sqlCURLParams& fields, const sqlCURLParams& files, wxString& reply,
                      advMessage* sink, const wxString& token, long* status = nullptr,
                      const sqlCURLLimits* limits = nullptr);
    static cJSON* JSON_POST2(const wxString& address, const sqlCURLParams& fields, const sqlCURLParams& files,
                             advMessage* sink, const wxString& token, const sqlCURLLimits* limits = nullptr);
    // The body (UTF-8) posted as "text/xml"; failures go to the sink when
    // one is given.
    static bool POST_XML(const wxString& address, const wxString& body, wxString& reply, long* status = nullptr,
                         advMessage* sink = nullptr, const sqlCURLLimits* limits = nullptr);
    // GET (no token) or POST (no token), then the reply loaded as a UTF-8
    // XML document; false without loading when the request fails.
    static bool GET_XML(const wxString& address, const sqlCURLParams* params, wxXmlDocument& document, advMessage* sink,
                        const sqlCURLLimits* limits = nullptr);
    static bool POST_LoadXML(const wxString& address, const wxString& body, wxXmlDocument& document,
                             advMessage* sink);

    // Whether a secret may travel in a request to the address: an https://
    // address, or an http:// one to this machine's loopback ("localhost",
    // 127.x.x.x, [::1]). The address is read by libcurl's own parser, the
    // one that connects, so no other reading of it can name another host;
    // one that libcurl refuses is not secure. `host` receives the host read.
    // Check the whole address a request goes to, path and query included.
    static bool IsSecureAddress(const wxString& address, wxString* host = nullptr);

    // The one setting that lets plain http:// (and ftp://) reach other
    // machines: main/network allow_plain="1" of the settings document.
    static constexpr const char* kNetworkSection = "network";
    static constexpr const char* kAllowPlainAttribute = "allow_plain";
    // Whether the setting is on (read on the main thread: the settings
    // document is the application's).
    static bool IsPlainAllowed();
    // A secure address (IsSecureAddress), or any http:// address while the
    // setting is on. Main thread.
    static bool IsAllowedAddress(const wxString& address);
    // The address as lines show it: scheme, host, port and path, without
    // credentials, query or fragment; empty when libcurl cannot read it.
    static wxString ShownAddress(const wxString& address);

    // Percent-encoding of the text's UTF-8 bytes.
    static wxString UrlEncode(const wxString& text);
    // A form body ("application/x-www-form-urlencoded"): key=value pairs in
    // order joined by "&", every key and value percent-encoded (UrlEncode),
    // so that no value can add a field of its own.
    static wxString FormEncode(const sqlCURLParams& fields);
    // Percent-decoding; the bytes read as Windows-1252 characters.
    static wxString UrlDecode(const wxString& text);

    // ---------------------------------------------------------------- Downloads

    // Fetches the address into the local file. The file is replaced only
    // when the whole content arrived: the bytes go to a temporary file beside
    // it, renamed over the file once the transfer succeeded with a status
    // below 400 and as many bytes as the server announced. A failed,
    // cancelled (the sink's IsRunning turned false), truncated or unwritable
    // download leaves the previous file as it was and answers false. With an
    // expected size of 1 or more, a server size that differs fails before
    // anything is fetched. The sink's last line shows the progress
    // ("Téléchargement 1Mo (1300000 octets / 52%)"), about ten times a second.
    // Of the limits, only the redirect rule applies to a download.
    static bool DownloadFile(const wxString& address, const wxString& path, int64_t expected, advMessage* sink,
                             const sqlCURLLimits* limits = nullptr);
    // The size the server announces for the address (a HEAD request), -1
    // when it gives none or the request fails.
    static int64_t DownloadFileSize(const wxString& address, advMessage* sink, const sqlCURLLimits* limits = nullptr);
    // The progress text of a download: received bytes and the server size
    // (0 or less: unknown).
    static wxString GetDownloadProgressText(int64_t received, int64_t size);

    // The path of a file named after remote data (a listing entry, a name in
    // a reply) inside `folder`; empty when the name is empty, ".", "..", or
    // holds a path separator, a ".." step or a control character.
    static wxString SafeLocalPath(const wxString& folder, const wxString& remoteName);

    // ---------------------------------------------------------------- FTP
    // Only ftp:// and ftps:// addresses are accepted.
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
    // Uploads the local file's bytes as they are (a file that declares its
    // own encoding, as an XML file does).
    static bool FTPUploadFileBytes(const wxString& address, int flags, const wxString& path, advMessage* sink,
                                   const sqlCURLLogin& login = sqlCURLLogin());

    // ---------------------------------------------------------------- Mail (SMTP)

    // Sends the message (its headers and body, lines ended by CR LF, as the
    // bytes to upload) over SMTP: "smtp://" (STARTTLS used when the server
    // offers it) or "smtps://" (implicit TLS) addresses only, the server's
    // certificate verified. `from` and each recipient go to the envelope as
    // they stand. The credentials travel apart from the address (a user and
    // password written in it are refused, so that no address holding them is
    // ever shown). False with `error` ("curl_easy_perform() failed: ...")
    // when the transfer fails.
    // Whether the address is one SendMail accepts; `error` says why not.
    static bool CheckMailServer(const wxString& address, wxString& error);
    static bool SendMail(const wxString& address, const sqlCURLLogin& login, const std::string& from,
                         const std::vector<std::string>& recipients, std::string message, wxString& error);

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
               bool post, const sqlCURLLimits& limits = sqlCURLLimits());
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
    sqlCURLLimits m_limits;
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
