// The socket message protocol on loopback, beside bare system calls:
// - Dispatch10k: 10,000 records of about 1 KiB sent by another thread and
//   dispatched by key on the main thread through the event loop (a fresh
//   record parsed per message), beside a bare recv loop in 4096-byte blocks
//   that only cuts the stream at its zero bytes (goal: at most 2x, and at
//   least 10,000 messages per second); Dispatch10kParsed puts the same
//   dispatch beside the bare loop that also parses each message with cJSON,
//   and Cut10k shows the cutting and parsing alone (no socket);
// - Pieces3MiB: one 3 MiB message arriving in 4 KiB pieces, cut after every
//   piece, beside the same message arriving whole: about 1x when the scan
//   for the zero byte remembers how far it went (a scan from the start each
//   time would be hundreds of times the work).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>
#include <cjson/cJSON.h>
#include <wx/app.h>
#include <wx/evtloop.h>

#include "advCircularBuffer.h"
#include "advSocketClient.h"
#include "advSocketMessage.h"
#include "benchRatio.h"
#include "luaTable.h"

namespace
{
constexpr int kMessages = 10000;

// 10,000 messages of about 1 KiB each.
const std::string& Stream()
{
    static const std::string stream = [] {
        std::string s;
        for (int i = 0; i < kMessages; ++i)
        {
            std::string m = "{\"key\":\"<bib_time>\",\"bib\":" + std::to_string(i) + ",\"text\":\"";
            m += std::string(1000 - m.size(), 'x');
            m += "\"}";
            s += m;
            s.push_back('\0');
        }
        return s;
    }();
    return stream;
}

struct Listener
{
    int fd = -1;
    int port = 0;
    Listener()
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd, 4);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
        port = ntohs(a.sin_port);
    }
    ~Listener() { ::close(fd); }
};

void SendAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size())
    {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

void Dispatch10kOurs(benchmark::State& state)
{
    wxConsoleEventLoop loop;
    wxEventLoopActivator active(&loop);
    wxEvtHandler owner;
    Listener listener;
    advSocketClient client(&owner, "127.0.0.1", listener.port);
    long received = 0;
    client.AddKeyHandler("<bib_time>", [&](luaTable& record, advSocketClient&) { received += record.GetInt("bib") >= 0; });
    client.Connect(wxSOCKET_NOWAIT, true, wxSOCKET_INPUT_FLAG | wxSOCKET_LOST_FLAG, true);
    const int peer = ::accept(listener.fd, nullptr, nullptr);
    for (auto _ : state)
    {
        received = 0;
        std::thread sender([peer] { SendAll(peer, Stream()); });
        while (received < kMessages)
        {
            loop.DispatchTimeout(1);
            wxAppConsole::GetInstance()->ProcessPendingEvents();
        }
        sender.join();
    }
    ::close(peer);
    state.SetItemsProcessed(state.iterations() * kMessages);
}

// The bare receiver: recv in 4096-byte blocks, messages cut at their zero
// bytes, each optionally parsed by cJSON (a message may span two blocks).
void BareReceive(benchmark::State& state, bool parse)
{
    Listener listener;
    const int receiver = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(listener.port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(receiver, reinterpret_cast<sockaddr*>(&a), sizeof a);
    const int peer = ::accept(listener.fd, nullptr, nullptr);
    for (auto _ : state)
    {
        std::thread sender([peer] { SendAll(peer, Stream()); });
        long messages = 0;
        char block[4096];
        std::string pending;
        while (messages < kMessages)
        {
            const ssize_t n = ::recv(receiver, block, sizeof block, 0);
            if (n <= 0)
                break;
            const char* start = block;
            for (const char* p = block; (p = static_cast<const char*>(std::memchr(p, 0, block + n - p))); ++p)
            {
                ++messages;
                if (parse)
                {
                    pending.append(start, static_cast<size_t>(p - start));
                    cJSON_Delete(cJSON_ParseWithLength(pending.data(), pending.size()));
                    pending.clear();
                }
                start = p + 1;
            }
            if (parse)
                pending.append(start, static_cast<size_t>(block + n - start));
        }
        benchmark::DoNotOptimize(messages);
        sender.join();
    }
    ::close(peer);
    ::close(receiver);
    state.SetItemsProcessed(state.iterations() * kMessages);
}

void Dispatch10kRef(benchmark::State& state)
{
    BareReceive(state, false);
}

void Dispatch10kParsedRef(benchmark::State& state)
{
    BareReceive(state, true);
}

// One 3 MiB record, cut on arrival.
const std::string& Big()
{
    static const std::string big = "{\"key\":\"<ranking_load>\",\"rows\":\"" + std::string(3 * 1024 * 1024, 'r') +
                                   "\"}" + std::string(1, '\0');
    return big;
}

void Cut(advCircularBuffer& ring, long& got)
{
    advSocketMessage::CutMessages(
        ring, nullptr, [] { return wxString(); }, [&got](luaTable&, const std::string&) { return ++got > 0; });
}

// The bytes arrive in pieces of the given size, cut after every piece.
void CutInPieces(benchmark::State& state, const std::string& bytes, size_t piece, long expected)
{
    for (auto _ : state)
    {
        advCircularBuffer ring(0x100000);
        long got = 0;
        for (size_t at = 0; at < bytes.size(); at += piece)
        {
            ring.WriteBytes(bytes.data() + at, std::min(piece, bytes.size() - at));
            Cut(ring, got);
        }
        if (got != expected)
            state.SkipWithError("not every message was cut");
    }
}

void Pieces3MiBOurs(benchmark::State& state)
{
    CutInPieces(state, Big(), 4096, 1);
}

void Pieces3MiBRef(benchmark::State& state)
{
    CutInPieces(state, Big(), Big().size(), 1);
}

// The cutting and parsing alone, without sockets.
void Cut10k(benchmark::State& state)
{
    CutInPieces(state, Stream(), Stream().size(), kMessages);
    state.SetItemsProcessed(state.iterations() * kMessages);
}

const bool g_goals = [] {
    benchRatio::SetGoal("Dispatch10k", 2.0);
    return true;
}();
} // namespace

BENCHMARK(Dispatch10kOurs)->Name("Dispatch10k/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(Dispatch10kRef)->Name("Dispatch10k/ref")->Unit(benchmark::kMillisecond);
BENCHMARK(Dispatch10kOurs)->Name("Dispatch10kParsed/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(Dispatch10kParsedRef)->Name("Dispatch10kParsed/ref")->Unit(benchmark::kMillisecond);
BENCHMARK(Cut10k)->Unit(benchmark::kMillisecond);
BENCHMARK(Pieces3MiBOurs)->Name("Pieces3MiB/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(Pieces3MiBRef)->Name("Pieces3MiB/ref")->Unit(benchmark::kMillisecond);
