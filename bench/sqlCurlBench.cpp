// The web database engine and the download client on loopback, each beside
// libcurl and cJSON used bare:
// - Batch500: 500 inserts sent as one request through the engine, beside a
//   bare POST of the same body bytes with the reply parsed (RT_WEBDB_*);
//   Separate500 shows the same statements as 500 requests;
// - DecodeReply: a 20,000-row reply decoded into a typed table, beside a bare
//   cJSON_Parse of the same bytes (no server needed);
// - Download50MB: 50 MB fetched into a file through DownloadFile, beside a
//   bare libcurl transfer into a file (RT_HTTP_URL); the growth of the
//   resident memory while it runs is shown.
// Benchmarks whose service is missing are skipped.
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <cjson/cJSON.h>
#include <curl/curl.h>

#include "advMessage.h"
#include "benchFixture.h"
#include "benchRatio.h"
#include "sqlCURL.h"
#include "sqlChrono.h"
#include "sqlDate.h"
#include "sqlTable.h"

namespace
{
// Also the number of results the bare request expects in its reply.
constexpr int kStatements = 500;
constexpr int kReplyRows = 20000;
// 52428800 bytes, the size asked of the server and the amount counted per iteration.
constexpr long kDownloadBytes = 50L * 1024 * 1024;

using benchFixture::Env;

// One object for the whole process, made on the first call. The benchmarks that use the network
// call this before their first transfer.
sqlCURLGlobal& Global()
{
    static sqlCURLGlobal global;
    return global;
}

// Reaches the engine's reply handling without a server.
class ReplyEngine : public sqlCURL
{
public:
    ReplyEngine() : sqlCURL("bench") {}
    using sqlCURL::ApplyReplies;
};

// ---------------------------------------------------------------- batch

class WebFixture
{
public:
    // Tries the connection once and remembers the outcome. After a failure each later call returns
    // null at once, so the other web benchmarks do not wait for the server again.
    static WebFixture* Get()
    {
        static std::unique_ptr<WebFixture> fixture;
        static bool tried = false;
        if (!tried)
        {
            tried = true;
            Global();
            fixture = std::make_unique<WebFixture>();
            if (!fixture->ready)
                fixture.reset();
        }
        return fixture.get();
    }

    // Any step that fails returns with ready still false, and Get then drops the fixture.
    WebFixture()
    {
        if (Env("RT_WEBDB_HOST").empty())
            return;
        // The process number keeps two runs on the same database from sharing a table.
        table = wxString::Format("Bench_Batch_%d", static_cast<int>(getpid()));
        // The steps run from left to right and stop at the first failure: the table is created
        // only after connection, profile and login have succeeded.
        if (!engine.Connect(Env("RT_WEBDB_HOST"), Env("RT_WEBDB_PATH"), Env("RT_WEBDB_CONNECT"), "", 0, "") ||
            !engine.SetProfile(Env("RT_WEBDB_PROFILE")) || !engine.Login(Env("RT_WEBDB_CODE")) ||
            !engine.Query("Create Table " + table +
                          " (Id int not null auto_increment, Dossard int, Nom varchar(40), Tps int, "
                          "Primary Key (Id)) ENGINE = MYISAM"))
            return;
        // The first statement inserts bib 1, 'Coureur-0 d''Ax' and 61230. The doubled quote is SQL
        // for one apostrophe, so the text also holds characters that need care in a request body.
        for (int i = 0; i < kStatements; ++i)
            statements.push_back(wxString::Format("Insert Into %s (Dossard, Nom, Tps) Values (%d, 'Coureur-%d d''Ax', %d)",
                                                  table, i + 1, i, 61230 + i));
        // Set last, so that the destructor drops the table only if it was created.
        ready = true;
    }
    ~WebFixture()
    {
        if (ready)
            engine.Query("Drop Table " + table);
    }

    // The body the engine sends for the statements.
    std::string Body() const
    {
        // The session comes from the login, so the body is meaningful only once the fixture is
        // ready. Commands are numbered from 1 in the order of the statements.
        std::string body = "session=" + engine.GetSession();
        int n = 0;
        for (const wxString& statement : statements)
            sqlCURL::AppendCommand(body, ++n, 1, statement);
        return body;
    }

    sqlCURL engine{"bench"};
    wxString table;
    std::vector<wxString> statements;
    bool ready = false;
};

// On null the benchmark is already marked as skipped, and the caller must return without entering
// its loop.
WebFixture* RequireWeb(benchmark::State& state)
{
    WebFixture* f = WebFixture::Get();
    if (!f)
        state.SkipWithError("RT_WEBDB_HOST is not set, or the web database cannot be reached");
    return f;
}

// libcurl may deliver one reply in several pieces, so each is appended. Returning another count
// than the one received would make it abort the transfer.
size_t Collect(char* data, size_t size, size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

void Batch500_ours(benchmark::State& state)
{
    benchRatio::SetGoal("Batch500", 1.5);
    WebFixture* f = RequireWeb(state);
    if (!f)
        return;
    for (auto _ : state)
    {
        // From here to EndBatch the queries are gathered instead of sent, so their own results are
        // not tested; IsLastBatchOk tells the outcome of the whole.
        f->engine.BeginBatch();
        for (const wxString& statement : f->statements)
            f->engine.Query(statement);
        f->engine.EndBatch();
        if (!f->engine.IsLastBatchOk())
            state.SkipWithError("the batch failed");
    }
    // Counted in statements, not requests, so the rate can be compared directly with that of
    // Separate500.
    state.SetItemsProcessed(state.iterations() * kStatements);
}

void Batch500_ref(benchmark::State& state)
{
    WebFixture* f = RequireWeb(state);
    if (!f)
        return;
    const std::string address = (Env("RT_WEBDB_HOST") + Env("RT_WEBDB_PATH") + "cloudMain.php").ToStdString();
    // Built once, outside the timing. libcurl does not copy POSTFIELDS, so the string has to live
    // until the last request is done.
    const std::string body = f->Body();
    // One handle for all iterations lets libcurl keep the connection open between requests.
    CURL* handle = curl_easy_init();
    for (auto _ : state)
    {
        std::string reply;
        curl_easy_setopt(handle, CURLOPT_URL, address.c_str());
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Collect);
        // The reply is local to the iteration, so its address must be given again each time.
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &reply);
        if (curl_easy_perform(handle) != CURLE_OK)
            state.SkipWithError("the request failed");
        cJSON* json = cJSON_ParseWithLength(reply.data(), reply.size());
        // One result is expected per command: an array of any other size than 500 is an error, as
        // is text that does not parse.
        if (!json || cJSON_GetArraySize(json) != kStatements)
            state.SkipWithError("unexpected reply");
        cJSON_Delete(json);
    }
    curl_easy_cleanup(handle);
    state.SetItemsProcessed(state.iterations() * kStatements);
}

// Without a batch each Query is a request of its own, so one iteration makes 500 round trips.
void Separate500(benchmark::State& state)
{
    WebFixture* f = RequireWeb(state);
    if (!f)
        return;
    for (auto _ : state)
        for (const wxString& statement : f->statements)
            f->engine.Query(statement);
    state.SetItemsProcessed(state.iterations() * kStatements);
}

// ---------------------------------------------------------------- reply decoding

// The reply to one "Select * From Resultat" of a big race.
const std::string& Reply()
{
    // Built on the first call and shared by both decoding benchmarks, which therefore read the
    // same bytes.
    static const std::string reply = [] {
        std::string out = "[{\"cmd\":3,\"table\":[";
        char row[512];
        for (int i = 0; i < kReplyRows; ++i)
        {
            // For i = 0 the row is "1", "1000", "NOM0" and so on, with times "60000" and "-3",
            // date "2024-02-01" and "U12". Every third row has -3 as its second time, days stay
            // within 1 to 28, and the escaped accent gives the parser a sequence to decode.
            snprintf(row, sizeof row,
                     "%s[\"%d\",\"%d\",\"NOM%d\",\"Pr\\u00e9nom %d\",\"Club des Neiges %d\",\"%d\",\"%d\",\"%d\","
                     "\"2024-02-%02d\",\"U%d\"]",
                     i ? "," : "", i + 1, 1000 + i, i, i, i % 40, 60000 + i * 7, i % 3 ? 120000 + i : -3,
                     i + 1, 1 + i % 28, 12 + i % 6);
            out += row;
        }
        out += "],\"return\":0}]";
        return out;
    }();
    return reply;
}

// The reply has no column names in its rows, only values, so these ten fields must stay in the
// order in which Reply writes them.
std::unique_ptr<sqlTable> ResultTable()
{
    auto table = std::make_unique<sqlTable>("Resultat");
    table->AddColumn(new sqlField(new sqlLong(), "Id"));
    table->AddColumn(new sqlField(new sqlLong(), "Dossard"));
    table->AddColumn(new sqlField(new sqlChar(sqlTypeVarchar, 40, wxString()), "Nom"));
    table->AddColumn(new sqlField(new sqlChar(sqlTypeVarchar, 40, wxString()), "Prenom"));
    table->AddColumn(new sqlField(new sqlChar(sqlTypeVarchar, 60, wxString()), "Club"));
    table->AddColumn(new sqlField(new sqlChrono(), "Tps1"));
    table->AddColumn(new sqlField(new sqlChrono(), "Tps2"));
    table->AddColumn(new sqlField(new sqlRanking(), "Clt"));
    table->AddColumn(new sqlField(new sqlDate(), "Jour"));
    table->AddColumn(new sqlField(new sqlChar(sqlTypeVarchar, 8, wxString()), "Categorie"));
    return table;
}

// Freed memory stays with the process, so that neither side pays for the
// pages of a document the allocator handed back to the system in between.
void KeepFreedMemory()
{
    // The initializer of a static runs once, so the allocator is set a single time even though
    // both decoding benchmarks call this.
    static const bool kept = (mallopt(M_TRIM_THRESHOLD, 1 << 30), mallopt(M_MMAP_THRESHOLD, 1 << 30), true);
    (void)kept;
}

void DecodeReply_ours(benchmark::State& state)
{
    benchRatio::SetGoal("DecodeReply", 3.0);
    KeepFreedMemory();
    const std::string& reply = Reply();
    ReplyEngine engine;
    // One decoding first, so that the measure does not count the first
    // touch of the memory the rows take (the reference reuses its own).
    {
        std::unique_ptr<sqlTable> table = ResultTable();
        // The batch is opened but never sent: the select only notes which table awaits a reply,
        // and ApplyReplies then fills it from the prepared text.
        engine.BeginBatch();
        engine.SelectIntoTable(table.get(), "Select * From Resultat", false, -1);
        engine.ApplyReplies(reply);
    }
    for (auto _ : state)
    {
        // Making the table and queuing the select are not timed; only ApplyReplies and the check
        // of the row count are.
        state.PauseTiming();
        std::unique_ptr<sqlTable> table = ResultTable();
        engine.BeginBatch();
        engine.SelectIntoTable(table.get(), "Select * From Resultat", false, -1);
        state.ResumeTiming();
        if (!engine.ApplyReplies(reply) || table->GetNbRows() != kReplyRows)
            state.SkipWithError("decoding failed");
        // Freeing the 20,000 rows is kept out of the time as well.
        state.PauseTiming();
        table.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(reply.size()));
}

void DecodeReply_ref(benchmark::State& state)
{
    KeepFreedMemory();
    const std::string& reply = Reply();
    for (auto _ : state)
    {
        cJSON* json = cJSON_ParseWithLength(reply.data(), reply.size());
        benchmark::DoNotOptimize(json);
        // Freeing the document is timed here together with the parsing.
        cJSON_Delete(json);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(reply.size()));
}

// ---------------------------------------------------------------- download

// The resident memory of the process now, in kilobytes.
long ResidentKilobytes()
{
    // The first two numbers of statm are the total size and the resident size, both in pages.
    long pages = 0, resident = 0;
    if (FILE* statm = fopen("/proc/self/statm", "r"))
    {
        // An unreadable file gives 0 rather than an error.
        if (fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        fclose(statm);
    }
    // With pages of 4096 bytes each counts for 4 kB: 2560 pages make 10240 kB.
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Keeps the progress text as a panel would, and the largest resident memory
// seen while the download runs.
class QuietSink : public advMessage
{
public:
    void AddLine(const wxString&, int) override {}
    void AddLines(const wxArrayString&) override {}
    wxString GetProgression() const override { return m_text; }
    // Memory is sampled only when a progress text arrives, so a peak between two texts is not
    // seen.
    void SetProgression(const wxString& text) override
    {
        m_text = text;
        ++updates;
        largest = std::max(largest, ResidentKilobytes());
    }
    void Clear() override {}
    void SetCancelled(bool) override {}
    // Together with the empty SetCancelled, this means the sink never reports a stop while a
    // download is under way.
    bool IsRunning() const override { return true; }
    long updates = 0;
    long largest = 0;

private:
    wxString m_text;
};

// An empty address means that the service is not configured, and both download benchmarks then
// skip themselves.
std::string DownloadAddress()
{
    const wxString base = Env("RT_HTTP_URL");
    return base.empty() ? std::string() : (base + wxString::Format("/download?size=%ld", kDownloadBytes)).ToStdString();
}

// The process number keeps runs side by side from writing to the same file.
std::string TempPath(const char* name)
{
    return std::string(P_tmpdir) + "/" + name + "-" + std::to_string(getpid());
}

void Download50MB_ours(benchmark::State& state)
{
    benchRatio::SetGoal("Download50MB", 1.5);
    Global();
    const std::string address = DownloadAddress();
    if (address.empty())
    {
        state.SkipWithError("RT_HTTP_URL is not set");
        return;
    }
    const std::string path = TempPath("rt-bench-download");
    // Read after the global set-up, so that the growth leaves out what libcurl took to start.
    const long before = ResidentKilobytes();
    QuietSink sink;
    for (auto _ : state)
        if (!sqlCURL::DownloadFile(address, path, 0, &sink))
            state.SkipWithError("the download failed");
    // The larger of 0 and the difference: if no progress text came, largest is still 0 and the
    // growth shows as 0, not as a negative number. Kilobytes over 1024 give megabytes.
    state.counters["rss_growth_MB"] = static_cast<double>(std::max(0L, sink.largest - before)) / 1024.0;
    // Mean number of progress texts per download.
    state.counters["progress_texts"] = static_cast<double>(sink.updates) / static_cast<double>(state.iterations());
    state.SetBytesProcessed(state.iterations() * kDownloadBytes);
    std::remove(path.c_str());
}

// fwrite returns whole items, so multiplying by size gives bytes. A short write yields a smaller
// count than libcurl passed, which ends the transfer with an error.
size_t ToFile(char* data, size_t size, size_t count, void* user)
{
    return fwrite(data, size, count, static_cast<FILE*>(user)) * size;
}

void Download50MB_ref(benchmark::State& state)
{
    Global();
    const std::string address = DownloadAddress();
    if (address.empty())
    {
        state.SkipWithError("RT_HTTP_URL is not set");
        return;
    }
    const std::string path = TempPath("rt-bench-download-ref");
    for (auto _ : state)
    {
        // Opening, connecting and closing are inside the loop, so each iteration is a complete
        // download that overwrites the file of the one before.
        FILE* file = fopen(path.c_str(), "wb");
        CURL* handle = curl_easy_init();
        curl_easy_setopt(handle, CURLOPT_URL, address.c_str());
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &ToFile);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, file);
        // The file is tested first, so no transfer starts and ToFile is never called with a null
        // file.
        if (!file || curl_easy_perform(handle) != CURLE_OK)
            state.SkipWithError("the download failed");
        curl_easy_cleanup(handle);
        // Closing writes out what is still buffered, and that is timed too.
        if (file)
            fclose(file);
    }
    state.SetBytesProcessed(state.iterations() * kDownloadBytes);
    std::remove(path.c_str());
}
} // namespace

// The ratios are taken from the real (wall-clock) times.
BENCHMARK(Download50MB_ours)->Name("Download50MB/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(Download50MB_ref)->Name("Download50MB/ref")->Unit(benchmark::kMillisecond);
// The first web benchmark to run makes the shared fixture; this happens before its loop, so
// connecting and logging in are not timed.
BENCHMARK(Batch500_ours)->Name("Batch500/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(Batch500_ref)->Name("Batch500/ref")->Unit(benchmark::kMillisecond);
// Has no reference beside it and keeps its function name in the report.
BENCHMARK(Separate500)->Unit(benchmark::kMillisecond);
// Registered after the downloads: KeepFreedMemory changes the allocator for the rest of the
// process, which could alter the memory growth they show.
BENCHMARK(DecodeReply_ours)->Name("DecodeReply/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeReply_ref)->Name("DecodeReply/ref")->Unit(benchmark::kMillisecond);
