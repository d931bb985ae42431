// HTTP, FTP and download client on libcurl's easy interface.
#include "sqlCURL.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <chrono>
#include <memory>
#include <mutex>

#include <cjson/cJSON.h>
#include <curl/curl.h>

#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/weakref.h>
#include <wx/xml/xml.h>

#include "advAppServices.h"
#include "advAtomicFile.h"
#include "advCharset.h"
#include "advCircularBuffer.h"
#include "advMessage.h"
#include "advString.h"
#include "advTools.h"
#include "advXmlDocument.h"
#include "sqlMySQL.h"

// Runs HTTP, FTP and mail transfers and returns replies as text, bytes, JSON trees or XML
// documents. A request builds a Transfer on a libcurl easy handle, sets headers, address, body and
// limits, then performs it; the Transfer's destructor releases the lists it held. Helpers working
// on bytes do the exchange, and the public methods convert their results. Timeouts, the
// certificate file and the start count are shared by the whole process behind atomics or mutexes,
// and GlobalInit comes before the requests. A curlThread runs one request in the background and
// queues this event to a relay, which forwards it to the requesting window.
wxDEFINE_EVENT(sqlEVT_CURL, wxThreadEvent);

namespace
{
const char* const USER_AGENT = "curl/7.64.1";
const char* const INIT_FAILED = "curl_easy_init() failed";

// Guards g_initCount, so that two threads starting together cannot both run curl_global_init, and
// a cleanup cannot slip between the test of the count and its change.
std::mutex g_initMutex;
int g_initCount = 0;
// In seconds, read by Transfer::Setup. Atomic because a curlThread may set up a transfer while
// another thread calls SetTimeouts; a transfer already set up keeps the values it read.
std::atomic<long> g_connectTimeout{30};
std::atomic<long> g_stallTime{120};
std::mutex g_authorityMutex;
std::string g_authority; // file of the trusted authorities; empty: the system's

// Returns a copy made under the lock: a reference would let SetCertificateAuthority replace the
// string while another thread is still reading it.
std::string Authority()
{
    std::lock_guard<std::mutex> lock(g_authorityMutex);
    return g_authority;
}

// One easy handle with the lists it owns for the time of one request.
class Transfer
{
public:
    // A new handle. When libcurl cannot make one, "<where> : curl_easy_init()
    // failed" goes to the sink and the transfer tests false.
    Transfer(const wxString& where, advMessage* sink) : m_handle(curl_easy_init()), m_owned(true)
    {
        if (!m_handle)
            advMessage::SafeAddLineError(sink, where + " : " + INIT_FAILED);
        // Setup returns at once on a null handle, so a failed creation leaves an object that can
        // be tested and destroyed but must not run a transfer.
        Setup();
    }
    // A handle kept by its owner between requests (reset here, not freed).
    explicit Transfer(CURL* handle) : m_handle(handle), m_owned(false)
    {
        // The reset drops the options of the previous request, among them pointers to a Transfer
        // that no longer exists, while libcurl keeps the handle's open connections for reuse.
        // Setup must follow, because the reset also removes the timeouts and the protocol limits.
        if (m_handle)
            curl_easy_reset(m_handle);
        Setup();
    }
    // Detaches the lists, frees the handle when it is owned, then frees the lists. libcurl keeps
    // the pointers it was given for headers, commands and form, so a handle kept by its owner
    // would otherwise point to freed memory once this object is gone. The free functions accept
    // null, so unused lists need no test.
    ~Transfer()
    {
        if (m_handle)
        {
            // The lists go before the handle forgets them.
            curl_easy_setopt(m_handle, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
            curl_easy_setopt(m_handle, CURLOPT_QUOTE, static_cast<curl_slist*>(nullptr));
            curl_easy_setopt(m_handle, CURLOPT_MIMEPOST, static_cast<curl_mime*>(nullptr));
            if (m_owned)
                curl_easy_cleanup(m_handle);
        }
        curl_mime_free(m_mime);
        curl_slist_free_all(m_headers);
        curl_slist_free_all(m_quote);
    }
    // A copy would free the handle and the lists twice. libcurl also holds pointers into the
    // object itself (m_error, and `this` as write target), so it must stay at one address.
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    CURL* Handle() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }

    // curl_slist_append copies the line, so a temporary string will do. The lines gather in
    // m_headers and reach libcurl through ApplyHeaders.
    void Header(const std::string& line) { m_headers = curl_slist_append(m_headers, line.c_str()); }
    // Call it after the last Header. With an empty list it sets nothing, and libcurl sends its
    // default headers.
    void ApplyHeaders()
    {
        if (m_headers)
            curl_easy_setopt(m_handle, CURLOPT_HTTPHEADER, m_headers);
    }
    void Quote(const std::string& command) { m_quote = curl_slist_append(m_quote, command.c_str()); }
    void ApplyQuote()
    {
        if (m_quote)
            curl_easy_setopt(m_handle, CURLOPT_QUOTE, m_quote);
    }
    // Made on first use and freed by the destructor. The parts added to it belong to it, so
    // callers free neither.
    curl_mime* Mime()
    {
        if (!m_mime)
            m_mime = curl_mime_init(m_handle);
        return m_mime;
    }

    // Collects the reply bytes into `out`.
    void WriteTo(std::string* out)
    {
        // The callback gets this object rather than the string, because Append also needs the
        // limit and the cut mark. `out` must outlive Perform. Bytes go after what it already
        // holds, and that earlier length counts towards the limit.
        m_out = out;
        curl_easy_setopt(m_handle, CURLOPT_WRITEFUNCTION, &Transfer::Append);
        curl_easy_setopt(m_handle, CURLOPT_WRITEDATA, this);
    }
    // The bounds of a request held in memory (none without limits).
    void Limit(const sqlCURLLimits* limits)
    {
        if (!limits)
            return;
        // A maxReply of 0 leaves the size unbounded. A connectMs above 0 replaces the connection
        // time of Setup, and a time of 0 leaves the earlier setting in place.
        m_maxReply = limits->maxReply;
        if (limits->transferMs > 0)
            curl_easy_setopt(m_handle, CURLOPT_TIMEOUT_MS, limits->transferMs);
        if (limits->connectMs > 0)
            curl_easy_setopt(m_handle, CURLOPT_CONNECTTIMEOUT_MS, limits->connectMs);
        if (limits->secureRedirects)
            curl_easy_setopt(m_handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    }
    // The reply was cut at its limit (the transfer stopped there).
    bool WasCut() const { return m_cut; }
    void Url(const std::string& url) { curl_easy_setopt(m_handle, CURLOPT_URL, url.c_str()); }

    CURLcode Perform()
    {
        // Cleared first so that ErrorText cannot repeat an earlier failure: libcurl fills the
        // buffer when it has a detailed message, which is not the case for all errors.
        m_error[0] = '\0';
        m_code = curl_easy_perform(m_handle);
        return m_code;
    }
    // Performs the transfer; false with `error` set ("curl_easy_perform()
    // failed: ..." or "HTTP <status>") when it fails or the status is 400
    // or above. `status` (when given) receives the status, 0 without reply.
    bool Run(wxString& error, long* status)
    {
        if (status)
            *status = 0;
        // A reply cut at its limit is what the caller asked for.
        if (Perform() != CURLE_OK && !(m_cut && m_code == CURLE_WRITE_ERROR))
        {
            error = wxString::Format("curl_easy_perform() failed: %s", ErrorText());
            return false;
        }
        // libcurl returns CURLE_OK for a 404 or a 500 too, since no option set here makes it fail
        // on them, so the status is tested apart. The bytes of the error page have by then been
        // collected like any reply.
        const long code = Status();
        if (status)
            *status = code;
        if (code >= 400)
        {
            error = wxString::Format("HTTP %ld", code);
            return false;
        }
        return true;
    }
    // Run, reporting a failure to the sink as "<where> : <error> : <address>"
    // and a cut reply as a warning (the address without its query).
    bool Run(const wxString& where, advMessage* sink, long* status)
    {
        // The line joins the error text of the other Run with the address libcurl last used, which
        // after a redirect is the new one. A cut reply still returns true, so a caller that needs
        // the whole must ask WasCut or read the warning.
        wxString error;
        if (!Run(error, status))
        {
            advMessage::SafeAddLineError(sink, where + " : " + error + " : " + ShownAddress());
            return false;
        }
        if (m_cut)
            advMessage::SafeAddLineWarning(
                sink, where + wxString::Format(L" : réponse coupée à %zu octets : ", m_maxReply) + ShownAddress());
        return true;
    }
    // The address last requested, as lines may show it: scheme, host, port
    // and path, without credentials, query or fragment.
    wxString ShownAddress() const
    {
        // This text belongs to the handle and must not be freed here.
        char* effective = nullptr;
        if (curl_easy_getinfo(m_handle, CURLINFO_EFFECTIVE_URL, &effective) != CURLE_OK || !effective)
            return wxString();
        return sqlCURL::ShownAddress(wxString::FromUTF8(effective));
    }
    long Status() const
    {
        // Stays 0 when no response arrived, for instance after a refused connection.
        long status = 0;
        curl_easy_getinfo(m_handle, CURLINFO_RESPONSE_CODE, &status);
        return status;
    }
    // libcurl's text for the last failure: the detailed one when it gave one.
    wxString ErrorText() const
    {
        if (m_error[0])
            return wxString::FromUTF8(m_error);
        return wxString::FromUTF8(curl_easy_strerror(m_code));
    }

private:
    // libcurl's write callback: `data` holds size * count bytes without a terminator, and
    // returning another number ends the transfer with CURLE_WRITE_ERROR. With m_maxReply at 10, 8
    // bytes held and 5 arriving, 13 exceeds 10: 2 bytes are added, m_cut is set and 0 is returned.
    // A reply of exactly 10 bytes is not cut.
    static size_t Append(char* data, size_t size, size_t count, void* user)
    {
        auto* transfer = static_cast<Transfer*>(user);
        const size_t n = size * count;
        const size_t max = transfer->m_maxReply;
        if (max > 0 && transfer->m_out->size() + n > max)
        {
            // Kept up to the limit; returning less stops the transfer.
            transfer->m_out->append(data, max - transfer->m_out->size());
            // Lets Run tell this intended stop from a real write error, as both come back as
            // CURLE_WRITE_ERROR.
            transfer->m_cut = true;
            return 0;
        }
        transfer->m_out->append(data, n);
        return n;
    }

    // Sets the defaults shared by all transfers. Callers then override what differs, as FtpSetup
    // and SendMail do with the protocols, so it has to run before them or it would put the HTTP
    // values back.
    void Setup()
    {
        if (!m_handle)
            return;
        m_error[0] = '\0';
        curl_easy_setopt(m_handle, CURLOPT_ERRORBUFFER, m_error);
        curl_easy_setopt(m_handle, CURLOPT_VERBOSE, 0L);
        // Without this, libcurl may use signals to time out name resolution, which does not suit a
        // program with several threads; curlThread runs requests off the main one.
        curl_easy_setopt(m_handle, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(m_handle, CURLOPT_USERAGENT, USER_AGENT);
        curl_easy_setopt(m_handle, CURLOPT_CONNECTTIMEOUT, g_connectTimeout.load());
        // Works with the next option: less than 1 byte per second during the stall time (120 s
        // unless changed) ends the transfer. A slow download that keeps moving may last an hour,
        // which a limit on the total time would not allow.
        curl_easy_setopt(m_handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(m_handle, CURLOPT_LOW_SPEED_TIME, g_stallTime.load());
        // HTTP and HTTPS only, redirects included (a file:// address would
        // copy a local file); the FTP operations say otherwise.
        curl_easy_setopt(m_handle, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(m_handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        // A local copy is enough, because libcurl copies the strings given to its options.
        const std::string authority = Authority();
        if (!authority.empty())
            curl_easy_setopt(m_handle, CURLOPT_CAINFO, authority.c_str());
    }

    CURL* m_handle;
    // False for a handle passed in by its owner: the destructor then detaches this object's lists
    // and leaves the handle alive.
    bool m_owned;
    curl_slist* m_headers = nullptr;
    curl_slist* m_quote = nullptr;
    curl_mime* m_mime = nullptr;
    CURLcode m_code = CURLE_OK;
    // libcurl writes here while Perform runs, through the pointer given in Setup.
    char m_error[CURL_ERROR_SIZE];
    std::string* m_out = nullptr;
    // Largest length of m_out in bytes; 0 means no limit.
    size_t m_maxReply = 0;
    bool m_cut = false;
};

// For callers that use Perform directly. It builds the same line as the reporting Run, so that
// failures read alike in the sink whichever way the transfer was run.
wxString PerformFailed(const wxString& where, const Transfer& transfer)
{
    return where + " : " + wxString::Format("curl_easy_perform() failed: %s", transfer.ErrorText()) + " : " +
           transfer.ShownAddress();
}

wxString StatusFailed(const wxString& where, long status, const Transfer& transfer)
{
    return wxString::Format("%s : HTTP %ld : ", where, status) + transfer.ShownAddress();
}

bool HasLineBreak(const wxString& text) { return advString::HasLineBreak(text); }

// The two headers of a bearer token; false (reported) for a token that would
// break the header.
bool AddToken(Transfer& transfer, const wxString& token, bool contentType, const wxString& where, advMessage* sink)
{
    // Without a token no header is added, not even the content type, so a POST then leaves with
    // libcurl's default form type.
    if (token.empty())
        return true;
    // A line break would end the header and begin another one, so the request is refused before
    // anything is sent.
    if (HasLineBreak(token))
    {
        advMessage::SafeAddLineError(sink, where + " : jeton invalide");
        return false;
    }
    // Post2Bytes passes false: libcurl writes the multipart type itself, with the boundary that
    // separates the parts, and a JSON type in its place would leave the server unable to split the
    // body.
    if (contentType)
        transfer.Header("Content-Type: application/json");
    transfer.Header("Authorization: Bearer " + advCharset::ToUTF8(token));
    return true;
}

// Reads the bytes as Windows-1252 whatever character set the reply declares. The JSON and XML
// loaders therefore parse the raw bytes, not this text.
wxString FromBytes(const std::string& bytes) { return advCharset::FromCP1252(bytes); }

// File names are UTF-8 on the systems the program runs on, whatever the locale.
std::string LocalPath(const wxString& path) { return advCharset::ToUTF8(path); }

// Text to ISO-8859-1, reporting the text that does not fit.
bool Latin1(const wxString& text, std::string& out, const wxString& where, advMessage* sink)
{
    if (advCharset::ToLatin1(text, out))
        return true;
    advMessage::SafeAddLineError(sink, where + L" : texte non représentable en ISO-8859-1 : " + text);
    return false;
}

// Percent-encodes the bytes as they are, so the caller's conversion decides the result: é is one
// byte in ISO-8859-1 and gives %E9, but two in UTF-8 and gives %C3%A9. libcurl allocates the text,
// hence the copy and curl_free; a failed call gives an empty string.
std::string Escape(const std::string& bytes)
{
    char* escaped = curl_easy_escape(nullptr, bytes.data(), static_cast<int>(bytes.size()));
    std::string out = escaped ? escaped : "";
    curl_free(escaped);
    return out;
}

// The length is passed, so parsing stops at the end of the reply. Returns null when the bytes are
// not JSON; otherwise the tree belongs to the caller, who releases it with cJSON_Delete.
cJSON* ParseJson(const std::string& bytes) { return cJSON_ParseWithLength(bytes.data(), bytes.size()); }

// ---------------------------------------------------------------- requests on byte strings

bool GetBytes(const wxString& address, std::string& reply, advMessage* sink, const sqlCURLParams* params,
              const wxString& token, long* status, const sqlCURLLimits* limits = nullptr)
{
    const wxString where = "sqlCURL::GET";
    // Set before the first early return, so that a refused parameter or token does not leave the
    // caller with the status of an older request.
    if (status)
        *status = 0;
    std::string url = advCharset::ToUTF8(address);
    if (params)
    {
        // The first pair follows '?', the later ones '&': (a, 1) and (b, é) append ?a=1&b=%E9, the
        // é being a single ISO-8859-1 byte. A key or value outside that set stops the request
        // before it is sent.
        char separator = '?';
        for (const auto& [key, value] : *params)
        {
            std::string k, v;
            if (!Latin1(key, k, where, sink) || !Latin1(value, v, where, sink))
                return false;
            url += separator;
            url += Escape(k) + "=" + Escape(v);
            separator = '&';
        }
    }
    Transfer transfer(where, sink);
    if (!transfer)
        return false;
    if (!AddToken(transfer, token, true, where, sink))
        return false;
    transfer.ApplyHeaders();
    transfer.Url(url);
    transfer.WriteTo(&reply);
    curl_easy_setopt(transfer.Handle(), CURLOPT_FOLLOWLOCATION, 1L);
    // A fourth redirect ends the transfer with an error.
    curl_easy_setopt(transfer.Handle(), CURLOPT_MAXREDIRS, 3L);
    transfer.Limit(limits);
    return transfer.Run(where, sink, status);
}

// The body is not copied: it stays the caller's until the transfer ran.
void PreparePost(Transfer& transfer, const std::string& url, const std::string& body, std::string& reply)
{
    transfer.ApplyHeaders();
    transfer.Url(url);
    transfer.WriteTo(&reply);
    // With an explicit size, a body holding a zero byte goes out whole; libcurl would otherwise
    // measure it as a C string. Setting POSTFIELDS is also what turns the request into a POST.
    curl_easy_setopt(transfer.Handle(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(transfer.Handle(), CURLOPT_POSTFIELDS, body.c_str());
}

// Takes a transfer made by the caller, which may wrap a handle kept between requests, and reports
// through `error` instead of a sink.
bool PostBytesWith(Transfer& transfer, const std::string& url, const std::string& body, std::string& reply,
                   wxString& error, long* status)
{
    PreparePost(transfer, url, body, reply);
    return transfer.Run(error, status);
}

bool PostText(const wxString& where, const wxString& address, const wxString& body, std::string& reply,
              advMessage* sink, const wxString& token, long* status, const sqlCURLLimits* limits = nullptr)
{
    if (status)
        *status = 0;
    Transfer transfer(where, sink);
    if (!transfer)
        return false;
    if (!AddToken(transfer, token, true, where, sink))
        return false;
    // Kept in a named string because libcurl reads the body during Run; a temporary would be gone
    // by then.
    const std::string bytes = advCharset::ToUTF8(body);
    PreparePost(transfer, advCharset::ToUTF8(address), bytes, reply);
    transfer.Limit(limits);
    return transfer.Run(where, sink, status);
}

bool Post2Bytes(const wxString& address, const sqlCURLParams& fields, const sqlCURLParams& files, std::string& reply,
                advMessage* sink, const wxString& token, long* status, const sqlCURLLimits* limits)
{
    const wxString where = "sqlCURL::POST2";
    if (status)
        *status = 0;
    Transfer transfer(where, sink);
    if (!transfer)
        return false;
    if (!AddToken(transfer, token, false, where, sink))
        return false;
    // No "100 Continue" round trip before the body.
    transfer.Header("Expect:");
    transfer.ApplyHeaders();
    curl_mime* mime = transfer.Mime();
    for (const auto& [key, path] : files)
    {
        // The server receives the key and the last component of the path, both in ISO-8859-1, and
        // not the local folders.
        std::string name, fileName;
        if (!Latin1(key, name, where, sink) || !Latin1(wxFileName(path).GetFullName(), fileName, where, sink))
            return false;
        curl_mimepart* part = curl_mime_addpart(mime);
        curl_mime_name(part, name.c_str());
        // The content is read during the transfer, so the file must stay in place until Run
        // returns. This call also sets the part's file name from the path, which is why
        // curl_mime_filename has to come after it.
        if (curl_mime_filedata(part, LocalPath(path).c_str()) != CURLE_OK)
        {
            advMessage::SafeAddLineError(sink, where + " : fichier illisible : " + path);
            return false;
        }
        curl_mime_filename(part, fileName.c_str());
    }
    for (const auto& [key, value] : fields)
    {
        std::string name, data;
        if (!Latin1(key, name, where, sink) || !Latin1(value, data, where, sink))
            return false;
        curl_mimepart* part = curl_mime_addpart(mime);
        curl_mime_name(part, name.c_str());
        // libcurl copies the data here, as it must, since the string ends with this turn of the
        // loop. The explicit size lets zero bytes through.
        curl_mime_data(part, data.data(), data.size());
    }
    curl_easy_setopt(transfer.Handle(), CURLOPT_MIMEPOST, mime);
    transfer.Url(advCharset::ToUTF8(address));
    transfer.WriteTo(&reply);
    transfer.Limit(limits);
    return transfer.Run(where, sink, status);
}

bool PostXmlBytes(const wxString& address, const wxString& body, std::string& reply, long* status,
                  advMessage* sink = nullptr, const sqlCURLLimits* limits = nullptr)
{
    const wxString where = "sqlCURL::POST_XML";
    if (status)
        *status = 0;
    Transfer transfer(where, sink);
    if (!transfer)
        return false;
    transfer.Header("Accept: */*");
    transfer.Header("Content-Type: text/xml");
    const std::string bytes = advCharset::ToUTF8(body);
    PreparePost(transfer, advCharset::ToUTF8(address), bytes, reply);
    transfer.Limit(limits);
    return transfer.Run(where, sink, status);
}

// A reply is outside input: loaded under the nesting limit of every document.
bool LoadXml(const std::string& bytes, wxXmlDocument& document)
{
    return advXmlDocument::LoadBytes(document, bytes.data(), bytes.size());
}

// ---------------------------------------------------------------- downloads

struct DownloadContext
{
    advAtomicFile* file = nullptr; // beside the target until the download is whole
    advMessage* sink = nullptr;
    CURL* handle = nullptr;
    // Size announced by the server, or -1 when unknown; used for the percentage shown.
    int64_t size = -1;
    int64_t received = 0;
    long chunks = 0;
    // Read at the first bytes, so it stays 0 when the reply has no body.
    long status = 0;
    // This flag and the next keep the reason for a stop made by the callbacks. libcurl's own code
    // would not tell a full disk from an error page.
    bool writeFailed = false;
    bool cancelled = false;
    std::chrono::steady_clock::time_point lastProgress;
};

size_t DownloadWrite(char* data, size_t size, size_t count, void* user)
{
    auto* context = static_cast<DownloadContext*>(user);
    const size_t n = size * count;
    if (context->chunks == 0)
    {
        // An error page is not the file: stop at its first bytes.
        curl_easy_getinfo(context->handle, CURLINFO_RESPONSE_CODE, &context->status);
        if (context->status >= 400)
            return 0;
    }
    if (!context->file->Append(data, n))
    {
        context->writeFailed = true;
        return 0;
    }
    context->received += static_cast<int64_t>(n);
    ++context->chunks;
    if (!advMessage::SafeIsRunning(context->sink))
    {
        context->cancelled = true;
        return 0;
    }
    const auto now = std::chrono::steady_clock::now();
    // The first chunk is reported at once, later ones at least 100 ms apart: a fast download
    // arrives in many small chunks and would flood the sink.
    if (context->chunks == 1 || now - context->lastProgress >= std::chrono::milliseconds(100))
    {
        context->lastProgress = now;
        advMessage::SafeSetProgression(context->sink,
                                       sqlCURL::GetDownloadProgressText(context->received, context->size));
    }
    return n;
}

// Also polled while no bytes arrive, so that a cancel is seen on a stalled
// server too.
int DownloadPoll(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* context = static_cast<DownloadContext*>(user);
    if (!advMessage::SafeIsRunning(context->sink))
    {
        // The flag lets DownloadFile report an interruption rather than an error. A return value
        // other than 0 makes libcurl abort the transfer.
        context->cancelled = true;
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------- FTP

const wxString FTP_WHERE = "sqlCURL::FTP";

bool FtpName(const wxString& name, advMessage* sink)
{
    // Names are placed in raw command lines (DELE, RNFR, RNTO), where a line break would start a
    // second command.
    if (!name.empty() && !HasLineBreak(name))
        return true;
    advMessage::SafeAddLineError(sink, FTP_WHERE + " : nom de fichier invalide : " + name);
    return false;
}

// Address, credentials and protection of an FTP transfer. `folder` receives
// the address's path (decoded, without its leading "/"), for commands that
// name files in it.
bool FtpSetup(Transfer& transfer, const wxString& address, int flags, const sqlCURLLogin& login, advMessage* sink,
              std::string* folder = nullptr)
{
    if (!transfer)
        return false;
    // The smart pointer frees the parsed address on all the return paths below.
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), &curl_url_cleanup);
    if (!url || curl_url_set(url.get(), CURLUPART_URL, advCharset::ToUTF8(address).c_str(), 0) != CURLUE_OK)
    {
        advMessage::SafeAddLineError(sink, FTP_WHERE + " : adresse invalide");
        return false;
    }
    // Gives one part of the address, empty when it is absent. libcurl allocates the text, so it is
    // copied and released here. Decoding matters for credentials: a password written p%40ss in the
    // address is sent as p@ss.
    auto part = [&url](CURLUPart which, unsigned decode) {
        char* value = nullptr;
        std::string out;
        if (curl_url_get(url.get(), which, &value, decode) == CURLUE_OK && value)
            out = value;
        curl_free(value);
        return out;
    };
    std::string user = advCharset::ToUTF8(login.user);
    std::string password = advCharset::ToUTF8(login.password);
    const std::string urlUser = part(CURLUPART_USER, CURLU_URLDECODE);
    const std::string urlPassword = part(CURLUPART_PASSWORD, CURLU_URLDECODE);
    // A user given in `login` wins. Otherwise user and password are both taken from the address,
    // so that the two sources are not mixed.
    if (user.empty() && !urlUser.empty())
    {
        user = urlUser;
        password = urlPassword;
    }
    // Done after the credentials were read and before the address is rebuilt: they reach libcurl
    // through their own options and do not stay in the URL.
    curl_url_set(url.get(), CURLUPART_USER, nullptr, 0);
    curl_url_set(url.get(), CURLUPART_PASSWORD, nullptr, 0);
    if (folder)
    {
        *folder = part(CURLUPART_PATH, CURLU_URLDECODE);
        // The leading '/' goes because an FTP path in an address starts from the login folder, and
        // a final '/' is added so that a name can follow: /in/new becomes in/new/, and a.txt gives
        // in/new/a.txt. The path / gives an empty folder, hence the bare name.
        if (!folder->empty() && (*folder)[0] == '/')
            folder->erase(0, 1);
        if (!folder->empty() && folder->back() != '/')
            folder->push_back('/');
    }
    transfer.Url(part(CURLUPART_URL, 0));
    CURL* h = transfer.Handle();
    // Replaces the HTTP protocols of Setup, under which libcurl would refuse this address.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "ftp,ftps");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "ftp,ftps");
    if (!user.empty())
    {
        curl_easy_setopt(h, CURLOPT_USERNAME, user.c_str());
        curl_easy_setopt(h, CURLOPT_PASSWORD, password.c_str());
    }
    // Encryption is the default: with CURLUSESSL_ALL the transfer fails when the server does not
    // offer it. A plain connection has to be asked for by flag, and leaves a warning naming the
    // host.
    if (flags & sqlCURL::FTP_PLAIN)
    {
        advMessage::SafeAddLineWarning(sink, FTP_WHERE + L" : connexion sans chiffrement vers " +
                                                 wxString::FromUTF8(part(CURLUPART_HOST, 0)));
        curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_NONE));
    }
    else
        curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    return true;
}

bool FtpPerform(Transfer& transfer, advMessage* sink)
{
    if (transfer.Perform() == CURLE_OK)
        return true;
    advMessage::SafeAddLineError(sink, PerformFailed(FTP_WHERE, transfer));
    return false;
}

size_t BufferWrite(char* data, size_t size, size_t count, void* user)
{
    static_cast<advCircularBuffer*>(user)->WriteBytes(data, size * count);
    return size * count;
}

size_t UploadRead(char* buffer, size_t size, size_t count, void* user)
{
    // Returning 0 tells libcurl that the content is finished.
    return static_cast<sqlCURLUpload*>(user)->Read(buffer, size * count);
}

// The bytes sent to the remote file at the address.
bool FtpUploadBytes(sqlCURLUpload& upload, const wxString& address, int flags, advMessage* sink,
                    const sqlCURLLogin& login)
{
    Transfer transfer(FTP_WHERE, sink);
    if (!FtpSetup(transfer, address, flags, login, sink))
        return false;
    CURL* h = transfer.Handle();
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, &UploadRead);
    curl_easy_setopt(h, CURLOPT_READDATA, &upload);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(upload.GetRemaining()));
    // Receives whatever the server sends back; without a write function libcurl would print it on
    // standard output.
    std::string ignored;
    transfer.WriteTo(&ignored);
    return FtpPerform(transfer, sink);
}
} // namespace

// ---------------------------------------------------------------- set-up

bool sqlCURL::GlobalInit()
{
    std::lock_guard<std::mutex> lock(g_initMutex);
    // The step from 0 to 1 is what starts libcurl. A failed start leaves the count at 0, so a
    // later call tries again, and no GlobalCleanup is due for it.
    if (g_initCount == 0 && curl_global_init(CURL_GLOBAL_ALL) != CURLE_OK)
        return advTools::Assert(false);
    ++g_initCount;
    return true;
}

void sqlCURL::GlobalCleanup()
{
    std::lock_guard<std::mutex> lock(g_initMutex);
    if (!advTools::Assert(g_initCount > 0))
        return;
    // Pairs with the successful GlobalInit calls: after two of them, the first cleanup brings the
    // count to 1 and libcurl stays usable, the second brings it to 0 and closes it. No transfer
    // may still be running at that point.
    if (--g_initCount == 0)
        curl_global_cleanup();
}

void sqlCURL::SetTimeouts(long connectSeconds, long stallSeconds)
{
    // Affects transfers set up from now on. For libcurl, a connection time of 0 means its built-in
    // default, and a stall time of 0 turns the stall check off.
    g_connectTimeout = connectSeconds;
    g_stallTime = stallSeconds;
}

void sqlCURL::SetCertificateAuthority(const wxString& path)
{
    // Waits for a thread that is copying the path in Authority. Transfers already set up keep the
    // file they were given.
    std::lock_guard<std::mutex> lock(g_authorityMutex);
    g_authority = LocalPath(path);
}

// ---------------------------------------------------------------- HTTP

bool sqlCURL::GET(const wxString& address, wxString& reply, advMessage* sink, const sqlCURLParams* params,
                  const wxString& token, long* status, const sqlCURLLimits* limits)
{
    std::string bytes;
    const bool ok = GetBytes(address, bytes, sink, params, token, status, limits);
    // Appended, not assigned, and on failure too: the page of a 404, or the part received before a
    // break, is added to `reply` although the result is false.
    reply += FromBytes(bytes);
    return ok;
}

cJSON* sqlCURL::JSON_GET(const wxString& address, const wxString& query, advMessage* sink, const wxString& token,
                         const sqlCURLLimits* limits)
{
    std::string bytes;
    cJSON* json = nullptr;
    if (GetBytes(query.empty() ? address : address + "?" + query, bytes, sink, nullptr, token, nullptr, limits))
        json = ParseJson(bytes);
    // Reached after a failed request as well as after a reply that is not JSON. In the first case
    // the sink already holds the request's own error, and this line adds the bytes that arrived.
    if (!json)
        advMessage::SafeAddLineError(sink, "sqlCURL::JSON_GET : nullptr : " + FromBytes(bytes));
    return json;
}

cJSON* sqlCURL::JSON_GETUrl(const wxString& address, advMessage* sink, const wxString& token,
                            const sqlCURLLimits* limits)
{
    return JSON_GET(address, wxString(), sink, token, limits);
}

bool sqlCURL::POST(const wxString& address, const wxString& body, wxString& reply, advMessage* sink,
                   const wxString& token, long* status, const sqlCURLLimits* limits)
{
    std::string bytes;
    const bool ok = PostText("sqlCURL::POST", address, body, bytes, sink, token, status, limits);
    reply += FromBytes(bytes);
    return ok;
}

cJSON* sqlCURL::JSON_POST(const wxString& address, const wxString& body, advMessage* sink, const wxString& token,
                          const sqlCURLLimits* limits)
{
    std::string bytes;
    if (!PostText("sqlCURL::POST", address, body, bytes, sink, token, nullptr, limits))
        return nullptr;
    cJSON* json = ParseJson(bytes);
    // A failed request has returned above, so this means that the server answered with a status
    // below 400 and a body that is not JSON.
    if (!advTools::Assert(json != nullptr))
        advMessage::SafeAddLineError(sink, "sqlCURL::JSON_POST : JSON Empty : " + FromBytes(bytes));
    return json;
}

bool sqlCURL::POST2(const wxString& address, const sqlCURLParams& fields, const sqlCURLParams& files, wxString& reply,
                    advMessage* sink, const wxString& token, long* status, const sqlCURLLimits* limits)
{
    std::string bytes;
    const bool ok = Post2Bytes(address, fields, files, bytes, sink, token, status, limits);
    reply += FromBytes(bytes);
    return ok;
}

cJSON* sqlCURL::JSON_POST2(const wxString& address, const sqlCURLParams& fields, const sqlCURLParams& files,
                           advMessage* sink, const wxString& token, const sqlCURLLimits* limits)
{
    std::string bytes;
    if (!Post2Bytes(address, fields, files, bytes, sink, token, nullptr, limits))
        return nullptr;
    cJSON* json = ParseJson(bytes);
    if (!advTools::Assert(json != nullptr))
        advMessage::SafeAddLineError(sink, "sqlCURL::JSON_POST2 : JSON Empty : " + FromBytes(bytes));
    return json;
}

bool sqlCURL::POST_XML(const wxString& address, const wxString& body, wxString& reply, long* status, advMessage* sink,
                       const sqlCURLLimits* limits)
{
    std::string bytes;
    const bool ok = PostXmlBytes(address, body, bytes, status, sink, limits);
    reply += FromBytes(bytes);
    return ok;
}

bool sqlCURL::GET_XML(const wxString& address, const sqlCURLParams* params, wxXmlDocument& document, advMessage* sink,
                      const sqlCURLLimits* limits)
{
    std::string bytes;
    // The order matters: an error page makes GetBytes return false, so it is not parsed and
    // `document` is left alone.
    return GetBytes(address, bytes, sink, params, wxString(), nullptr, limits) && LoadXml(bytes, document);
}

bool sqlCURL::POST_LoadXML(const wxString& address, const wxString& body, wxXmlDocument& document,
                           advMessage* sink)
{
    std::string bytes;
    return PostText("sqlCURL::POST", address, body, bytes, sink, wxString(), nullptr) && LoadXml(bytes, document);
}

bool sqlCURL::IsSecureAddress(const wxString& address, wxString* host)
{
    if (host)
        host->clear();
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), &curl_url_cleanup);
    // With flags of 0 libcurl does not guess a scheme, so an address without one is refused here.
    if (!url || curl_url_set(url.get(), CURLUPART_URL, advCharset::ToUTF8(address).c_str(), 0) != CURLUE_OK)
        return false;
    auto part = [&url](CURLUPart which) {
        char* value = nullptr;
        std::string out;
        if (curl_url_get(url.get(), which, &value, 0) == CURLUE_OK && value)
            out = value;
        curl_free(value);
        return wxString::FromUTF8(out.c_str());
    };
    const wxString server = part(CURLUPART_HOST);
    // Filled in even when the scheme then fails the test, so false with a host differs from false
    // with an empty one.
    if (host)
        *host = server;
    const wxString scheme = part(CURLUPART_SCHEME).Lower();
    // Plain http passes just for a server that sqlMySQL::IsLocalHost accepts; an address without a
    // host fails whatever its scheme.
    return !server.empty() && (scheme == "https" || (scheme == "http" && sqlMySQL::IsLocalHost(server)));
}

wxString sqlCURL::ShownAddress(const wxString& address)
{
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), &curl_url_cleanup);
    if (!url || curl_url_set(url.get(), CURLUPART_URL, advCharset::ToUTF8(address).c_str(), 0) != CURLUE_OK)
        return wxString();
    // Setting a part to null removes it. The query goes along with the credentials because it may
    // carry keys or tokens. An address that cannot be parsed gives an empty text instead of being
    // shown as it is.
    for (CURLUPart part : {CURLUPART_USER, CURLUPART_PASSWORD, CURLUPART_OPTIONS, CURLUPART_QUERY, CURLUPART_FRAGMENT})
        curl_url_set(url.get(), part, nullptr, 0);
    char* shown = nullptr;
    if (curl_url_get(url.get(), CURLUPART_URL, &shown, 0) != CURLUE_OK || !shown)
        return wxString();
    const wxString out = wxString::FromUTF8(shown);
    curl_free(shown);
    return out;
}

bool sqlCURL::IsPlainAllowed()
{
    advXmlDocument* settings = advAppServices::Settings();
    // Without a settings document, or with a value other than the text 1, plain addresses stay
    // refused.
    return settings && settings->GetMainAttribute(kNetworkSection, kAllowPlainAttribute) == "1";
}

bool sqlCURL::IsAllowedAddress(const wxString& address)
{
    if (IsSecureAddress(address))
        return true;
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), &curl_url_cleanup);
    char* scheme = nullptr;
    bool http = false;
    // The tests run in this order so that the scheme is read from a parsed address. The setting
    // relaxes the rule for http alone: an ftp address leaves `http` false and is refused whatever
    // the setting says.
    if (url && curl_url_set(url.get(), CURLUPART_URL, advCharset::ToUTF8(address).c_str(), 0) == CURLUE_OK &&
        curl_url_get(url.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK && scheme)
        http = wxString::FromUTF8(scheme).Lower() == "http";
    curl_free(scheme);
    return http && IsPlainAllowed();
}

wxString sqlCURL::UrlEncode(const wxString& text)
{
    // Encodes the UTF-8 bytes, unlike the parameters of GetBytes, which are ISO-8859-1: é gives
    // %C3%A9 here.
    const std::string escaped = Escape(advCharset::ToUTF8(text));
    return wxString::FromAscii(escaped.c_str(), escaped.size());
}

wxString sqlCURL::FormEncode(const sqlCURLParams& fields)
{
    wxString body;
    for (const auto& [key, value] : fields)
    {
        if (!body.empty())
            body += '&';
        // Key and value are encoded one by one, so an '&' or '=' inside them cannot pass for a
        // separator: (a, x&y) and (b, 2) give a=x%26y&b=2.
        body << UrlEncode(key) << '=' << UrlEncode(value);
    }
    return body;
}

wxString sqlCURL::UrlDecode(const wxString& text)
{
    const std::string in = advCharset::ToUTF8(text);
    int length = 0;
    // The length is returned apart because %00 decodes to a zero byte, which would end a plain C
    // string early. The bytes are then read as Windows-1252, so %E9 gives é.
    char* decoded = curl_easy_unescape(nullptr, in.data(), static_cast<int>(in.size()), &length);
    if (!decoded)
        return wxString();
    const wxString out = advCharset::FromCP1252(decoded, static_cast<size_t>(length));
    curl_free(decoded);
    return out;
}

bool sqlCURL::PostBytes(void* handle, const std::string& address, const std::string& body, std::string& reply,
                        wxString& error)
{
    // The handle stays the caller's: it is reset now and left open afterwards, so that successive
    // calls can share a connection. It serves one request at a time. A null handle gives the
    // creation error.
    Transfer transfer(static_cast<CURL*>(handle));
    if (!transfer)
    {
        error = INIT_FAILED;
        return false;
    }
    return PostBytesWith(transfer, address, body, reply, error, nullptr);
}

// ---------------------------------------------------------------- downloads

wxString sqlCURL::GetDownloadProgressText(int64_t received, int64_t size)
{
    const long long bytes = received;
    // Amounts are whole units rounded down: 1048575 bytes show as 1023Ko and 1572864 as 1Mo. With
    // a size of 3145728, the latter also shows 50%.
    const bool mega = received >= 1048576;
    const long long amount = mega ? bytes / 1048576 : bytes / 1024;
    const wchar_t* unit = mega ? L"Mo" : L"Ko";
    // Covers the unknown size, -1, and an empty file, for which a percentage would divide by zero.
    if (size <= 0)
        return wxString::Format(L"Téléchargement %lld%ls (%lld octets)", amount, unit, bytes);
    const long long percent = static_cast<long long>(static_cast<double>(received) * 100.0 / static_cast<double>(size));
    return wxString::Format(L"Téléchargement %lld%ls (%lld octets / %lld%%)", amount, unit, bytes, percent);
}

namespace
{
// Of a request's limits, what applies to a download: where redirects lead.
// Its time is bounded by the stall limit, its size by the expected size.
sqlCURLLimits DownloadLimits(const sqlCURLLimits* limits)
{
    sqlCURLLimits out;
    // False when no limits are given; redirects may then lead to http as well, as set in Setup.
    out.secureRedirects = limits && limits->secureRedirects;
    return out;
}
} // namespace

int64_t sqlCURL::DownloadFileSize(const wxString& address, advMessage* sink, const sqlCURLLimits* limits)
{
    Transfer transfer("sqlCURL::DownloadFileSize", sink);
    if (!transfer)
        return -1;
    CURL* h = transfer.Handle();
    transfer.Url(advCharset::ToUTF8(address));
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
    const sqlCURLLimits bounds = DownloadLimits(limits);
    transfer.Limit(&bounds);
    // Asks for the headers without the body, which in HTTP is a HEAD request.
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(h, CURLOPT_FILETIME, 1L);
    std::string ignored;
    transfer.WriteTo(&ignored);
    // Both cases return -1 without a line in the sink; the caller treats the size as unknown.
    if (transfer.Perform() != CURLE_OK || transfer.Status() >= 400)
        return -1;
    // libcurl gives -1 when the server announced no length, whereas 0 is the real size of an empty
    // file.
    curl_off_t length = -1;
    if (curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK)
    {
        advMessage::SafeAddLineError(sink, "sqlCURL::DownloadFileSize : " +
                                               wxString::Format("curl_easy_getinfo() failed: %s\n", transfer.ErrorText()));
        return -1;
    }
    return length < 0 ? -1 : static_cast<int64_t>(length);
}

bool sqlCURL::DownloadFile(const wxString& address, const wxString& path, int64_t expected, advMessage* sink,
                           const sqlCURLLimits* limits)
{
    const wxString where = "sqlCURL::DownloadFile";
    advMessage::SafeAddLine(sink, wxString(), advMESSAGE_PLAIN);
    const int64_t serverSize = DownloadFileSize(address, sink, limits);
    // Checked before a file is made. An unknown size fails as well: with 500 expected and no
    // length announced, 500 differs from -1. An expected size below 1 means that the caller has no
    // requirement.
    if (expected >= 1 && expected != serverSize)
    {
        advMessage::SafeAddLineError(sink, where + wxString::Format(" : size expected error : %lld != %lld",
                                                                    static_cast<long long>(expected),
                                                                    static_cast<long long>(serverSize)));
        return false;
    }
    Transfer transfer(where, sink);
    if (!transfer)
        return false;
    advAtomicFile file(path);
    if (!file.IsOpen())
    {
        advMessage::SafeAddLineError(sink, where + L" : fichier impossible à créer : " + path);
        return false;
    }
    DownloadContext context;
    context.file = &file;
    context.sink = sink;
    context.handle = transfer.Handle();
    context.size = serverSize;
    CURL* h = transfer.Handle();
    // Used instead of WriteTo, so that the bytes go to the file as they come and the download is
    // not held in memory. `context` and `file` must live until Perform returns.
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &DownloadWrite);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &context);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &DownloadPoll);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &context);
    // libcurl's progress calls are off by default; without this line DownloadPoll would not run.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
    const sqlCURLLimits bounds = DownloadLimits(limits);
    transfer.Limit(&bounds);
    transfer.Url(advCharset::ToUTF8(address));
    const CURLcode code = transfer.Perform();

    // The tests go from cause to symptom. A cancel, an error page and a failed write also make
    // libcurl return an error code, so they are looked for before `code`, which would give a
    // vaguer message. The returns below leave the file uncommitted.
    if (sink && (context.cancelled || !sink->IsRunning()))
    {
        advMessage::SafeAddLineWarning(sink, L"Téléchargement interrompu ...");
        advMessage::SafeAddLineWarning(sink, L"Traitement Annulé ...");
        return false;
    }
    // With an empty body DownloadWrite did not run and its status is still 0, so the handle is
    // asked.
    const long status = context.status ? context.status : transfer.Status();
    if (status >= 400)
    {
        advMessage::SafeAddLineError(sink, StatusFailed(where, status, transfer));
        return false;
    }
    if (context.writeFailed)
    {
        advMessage::SafeAddLineError(sink, where + L" : écriture impossible : " + path);
        return false;
    }
    if (code != CURLE_OK)
    {
        advMessage::SafeAddLineError(sink, PerformFailed(where, transfer));
        return false;
    }
    // The caller's size comes first, then the server's. With neither (0 or -1) the count cannot be
    // checked, and libcurl's result has to do.
    const int64_t announced = expected >= 1 ? expected : serverSize;
    if (announced > 0 && context.received != announced)
    {
        advMessage::SafeAddLineError(sink, where + wxString::Format(" : size received error : %lld != %lld",
                                                                    static_cast<long long>(context.received),
                                                                    static_cast<long long>(announced)));
        return false;
    }
    // Comes last, since it is the step that puts the finished download in the target's place.
    if (!file.Commit())
    {
        advMessage::SafeAddLineError(sink, where + L" : écriture impossible : " + path);
        return false;
    }
    advMessage::SafeSetProgression(sink, GetDownloadProgressText(context.received, context.size));
    return true;
}

wxString sqlCURL::SafeLocalPath(const wxString& folder, const wxString& remoteName)
{
    // Two dots in a row are refused anywhere, so a..b is turned down as well as a parent folder.
    // Separators, colons and control characters follow. The empty result means refused, and the
    // caller must test for it before opening a file.
    if (remoteName.empty() || remoteName == "." || remoteName == ".." || remoteName.Contains(".."))
        return wxString();
    for (wxUniChar c : remoteName)
        if (c == '/' || c == '\\' || c < 32 || c == 127 || c == ':')
            return wxString();
    if (folder.empty())
        return remoteName;
    return folder.EndsWith("/") ? folder + remoteName : folder + "/" + remoteName;
}

// ---------------------------------------------------------------- FTP

bool sqlCURL::FTPGet(const wxString& address, int flags, wxString& out, advMessage* sink, const sqlCURLLogin& login)
{
    Transfer transfer(FTP_WHERE, sink);
    if (!FtpSetup(transfer, address, flags, login, sink))
        return false;
    // Lists bare names, without the sizes and dates of a full listing.
    if (flags & FTP_NAMES_ONLY)
        curl_easy_setopt(transfer.Handle(), CURLOPT_DIRLISTONLY, 1L);
    std::string bytes;
    transfer.WriteTo(&bytes);
    const bool ok = FtpPerform(transfer, sink);
    out += FromBytes(bytes);
    return ok;
}

bool sqlCURL::FTPGetToBuffer(const wxString& address, int flags, advCircularBuffer& buffer, advMessage* sink,
                             const sqlCURLLogin& login)
{
    Transfer transfer(FTP_WHERE, sink);
    if (!FtpSetup(transfer, address, flags, login, sink))
        return false;
    if (flags & FTP_NAMES_ONLY)
        curl_easy_setopt(transfer.Handle(), CURLOPT_DIRLISTONLY, 1L);
    // The bytes go to the caller's buffer while the transfer runs, so after a failure it may hold
    // part of the content.
    curl_easy_setopt(transfer.Handle(), CURLOPT_WRITEFUNCTION, &BufferWrite);
    curl_easy_setopt(transfer.Handle(), CURLOPT_WRITEDATA, &buffer);
    return FtpPerform(transfer, sink);
}

bool sqlCURL::FTPGetToFile(const wxString& address, int flags, const wxString& path, wxFontEncoding encoding,
                           advMessage* sink, const sqlCURLLogin& login)
{
    wxString text;
    // The file is written after the whole transfer succeeded, so a failed one leaves an existing
    // file as it was. The content passes through text and is encoded again, which makes this a
    // text transfer and not a byte copy.
    return FTPGet(address, flags, text, sink, login) && advTools::WriteFile(path, text, encoding);
}

bool sqlCURL::FTPDelete(const wxString& address, const wxString& name, int flags, advMessage* sink,
                        const sqlCURLLogin& login)
{
    if (!FtpName(name, sink))
        return false;
    Transfer transfer(FTP_WHERE, sink);
    std::string folder;
    if (!FtpSetup(transfer, address, flags, login, sink, &folder))
        return false;
    // The command runs before libcurl enters the folder: it names the file
    // by its path from the login folder.
    transfer.Quote("DELE " + folder + advCharset::ToUTF8(name));
    transfer.ApplyQuote();
    // Without this, libcurl would go on to list the folder after the command.
    curl_easy_setopt(transfer.Handle(), CURLOPT_NOBODY, 1L);
    return FtpPerform(transfer, sink);
}

bool sqlCURL::FTPRename(const wxString& address, const wxString& oldName, const wxString& newName, int flags,
                        advMessage* sink, const sqlCURLLogin& login)
{
    if (!FtpName(oldName, sink) || !FtpName(newName, sink))
        return false;
    Transfer transfer(FTP_WHERE, sink);
    std::string folder;
    if (!FtpSetup(transfer, address, flags, login, sink, &folder))
        return false;
    // The server remembers the old name from RNFR until the RNTO that must come directly after it;
    // the list keeps the order in which commands are added.
    transfer.Quote("RNFR " + folder + advCharset::ToUTF8(oldName));
    transfer.Quote("RNTO " + folder + advCharset::ToUTF8(newName));
    transfer.ApplyQuote();
    curl_easy_setopt(transfer.Handle(), CURLOPT_NOBODY, 1L);
    return FtpPerform(transfer, sink);
}

bool sqlCURL::FTPUpload(const wxString& address, int flags, wxString& content, advMessage* sink,
                        const sqlCURLLogin& login)
{
    bool convertible = true;
    sqlCURLUpload upload(advCharset::ToCP1252(content, '?', &convertible));
    // Refused rather than sent with '?' in the place of characters. `content` is still intact at
    // this point.
    if (!convertible)
    {
        advMessage::SafeAddLineError(sink, FTP_WHERE + L" : texte non représentable en Windows-1252");
        return false;
    }
    // The upload now holds its own bytes, so the text is released before the transfer. It is gone
    // even if the upload then fails: a caller that wants to retry needs its own copy.
    content.clear();
    return FtpUploadBytes(upload, address, flags, sink, login);
}

bool sqlCURL::FTPUploadFileBytes(const wxString& address, int flags, const wxString& path, advMessage* sink,
                                 const sqlCURLLogin& login)
{
    std::string bytes;
    wxFFile file;
    {
        wxLogNull quiet;
        file.Open(path, "rb");
    }
    char block[64 * 1024];
    size_t n = 0;
    // Read returns 0 at the end of the file and on an error, which file.Error() tells apart below.
    // A file that did not open skips the loop and reaches the same message. The bytes are sent
    // without conversion.
    while (file.IsOpened() && (n = file.Read(block, sizeof block)) > 0)
        bytes.append(block, n);
    if (!file.IsOpened() || file.Error())
    {
        advMessage::SafeAddLineError(sink, FTP_WHERE + " : lecture impossible : " + path);
        return false;
    }
    sqlCURLUpload upload(std::move(bytes));
    return FtpUploadBytes(upload, address, flags, sink, login);
}

bool sqlCURL::FTPUploadFile(const wxString& address, int flags, const wxString& path, wxFontEncoding encoding,
                            advMessage* sink, const sqlCURLLogin& login)
{
    wxString text;
    // `encoding` is that of the local file; FTPUpload then sends the text in Windows-1252.
    if (!advTools::ReadFile(path, text, encoding))
    {
        advMessage::SafeAddLineError(sink, FTP_WHERE + " : lecture impossible : " + path);
        return false;
    }
    return FTPUpload(address, flags, text, sink, login);
}

// ---------------------------------------------------------------- mail

bool sqlCURL::CheckMailServer(const wxString& address, wxString& error)
{
    const wxString lower = address.Lower();
    // The part between "://" and the next '/'. When "://" is missing, Find gives -1 and Mid starts
    // at 2, but the scheme test below refuses such an address whatever this holds.
    const wxString authority = address.Mid(address.Find("://") + 3).BeforeFirst('/');
    if ((!lower.StartsWith("smtp://") && !lower.StartsWith("smtps://")) || authority.empty() ||
        authority.Contains("@") || HasLineBreak(address))
    {
        // The address is not repeated: it may hold credentials.
        error = L"adresse SMTP refusée (smtp:// ou smtps://, sans identifiants dans l'adresse)";
        return false;
    }
    return true;
}

bool sqlCURL::SendMail(const wxString& address, const sqlCURLLogin& login, const std::string& from,
                       const std::vector<std::string>& recipients, std::string message, wxString& error)
{
    if (!CheckMailServer(address, error))
        return false;
    Transfer transfer("sqlCURL::SendMail", nullptr);
    if (!transfer)
    {
        error = INIT_FAILED;
        return false;
    }
    CURL* h = transfer.Handle();
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "smtp,smtps");
    transfer.Url(advCharset::ToUTF8(address));
    const std::string user = advCharset::ToUTF8(login.user);
    const std::string password = advCharset::ToUTF8(login.password);
    if (!user.empty())
    {
        curl_easy_setopt(h, CURLOPT_USERNAME, user.c_str());
        curl_easy_setopt(h, CURLOPT_PASSWORD, password.c_str());
    }
    // STARTTLS whenever the server offers it; never credentials in clear to
    // another machine.
    curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(user.empty() ? CURLUSESSL_TRY : CURLUSESSL_ALL));
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, from.c_str());
    // libcurl does not copy this list, so it must last until Perform returns. It lies outside what
    // Transfer manages, hence the detaching and freeing by hand at the end.
    curl_slist* rcpt = nullptr;
    for (const std::string& to : recipients)
        rcpt = curl_slist_append(rcpt, to.c_str());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, rcpt);
    sqlCURLUpload upload(std::move(message));
    curl_easy_setopt(h, CURLOPT_READFUNCTION, &UploadRead);
    curl_easy_setopt(h, CURLOPT_READDATA, &upload);
    // Makes libcurl send the message through UploadRead. No size is announced: the mail ends when
    // Read returns 0.
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    const bool ok = transfer.Perform() == CURLE_OK;
    if (!ok)
        error = wxString::Format("curl_easy_perform() failed: %s", transfer.ErrorText());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, static_cast<curl_slist*>(nullptr));
    curl_slist_free_all(rcpt);
    return ok;
}

// ---------------------------------------------------------------- sqlCURLUpload

size_t sqlCURLUpload::Read(char* buffer, size_t size)
{
    // With 10 bytes left and a buffer of 4, successive calls give 4, 4, 2 and then 0.
    const size_t n = std::min(size, GetRemaining());
    if (n > 0)
        memcpy(buffer, m_bytes.data() + m_done, n);
    m_done += n;
    return n;
}

// ---------------------------------------------------------------- curlThread

// The window a request reports to, held weakly. Made and deleted on the main
// thread only, where windows are destroyed.
struct sqlCURLTarget
{
    explicit sqlCURLTarget(wxEvtHandler* handler) : target(handler) {}
    wxWeakRef<wxEvtHandler> target;
};

namespace
{
// Receives every finished request on the main thread and hands it on to its
// window when that still exists.
class CurlRelay : public wxEvtHandler
{
public:
    CurlRelay() { Bind(sqlEVT_CURL, &CurlRelay::OnReply, this); }

private:
    void OnReply(wxThreadEvent& event)
    {
        // Takes the target back from the event, so that it is deleted here on all paths. The
        // payload is then emptied, and the window's handler cannot find a pointer about to be
        // deleted.
        std::unique_ptr<sqlCURLTarget> target(event.GetPayload<sqlCURLTarget*>());
        event.SetPayload<sqlCURLTarget*>(nullptr);
        // The weak reference turns null when the window is destroyed; the reply is then dropped.
        if (target && target->target)
            target->target->SafelyProcessEvent(event);
    }
};

// Lives as long as the program: a reply may arrive at any time.
CurlRelay* Relay()
{
    static CurlRelay* relay = new CurlRelay;
    return relay;
}
} // namespace

// To be called on the main thread, since it makes the weak reference and, the first time, the
// relay. Clone gives the thread its own string buffers, not shared with the caller's. A detached
// thread deletes itself after Entry, so the caller must not rely on the pointer once it runs.
curlThread::curlThread(int id, wxEvtHandler* target, const wxString& address, const wxString& body,
                       const wxString& token, bool post, const sqlCURLLimits& limits)
    : wxThread(wxTHREAD_DETACHED), m_id(id), m_target(target ? new sqlCURLTarget(target) : nullptr),
      m_address(address.Clone()), m_body(body.Clone()), m_token(token.Clone()), m_post(post), m_limits(limits)
{
    Relay();
}

// Only reached with the target still held when the thread never ran; its
// weak reference is then released on the creating (main) thread.
curlThread::~curlThread() { delete m_target; }

wxThread::ExitCode curlThread::Entry()
{
    // Without a window nobody would receive the reply, so no request is made.
    if (!m_target)
        return 0;
    wxString reply;
    const bool ok = m_post ? sqlCURL::POST_XML(m_address, m_body, reply, nullptr, nullptr, &m_limits)
                           : sqlCURL::GET(m_address, reply, nullptr, nullptr, m_token, nullptr, &m_limits);
    auto* event = new wxThreadEvent(sqlEVT_CURL, m_id);
    // The window finds the outcome in the event: its id is that of the request, its integer 1 or
    // 0, its string the reply, which may be partial or an error page when the integer is 0.
    event->SetInt(ok ? 1 : 0);
    event->SetString(reply);
    event->SetPayload(m_target);
    // The event now carries the target. Left here, it would be deleted by the destructor on this
    // thread, and again in OnReply.
    m_target = nullptr;
    // QueueEvent may be called from any thread and takes the event over; it must not be touched
    // afterwards, since the main thread may already have handled and deleted it.
    Relay()->QueueEvent(event);
    return 0;
}
