/*
 * These tests check the message sink interface: its null-tolerant static wrappers, the rule that
 * calls from a worker thread are queued for the main thread, stream copying with progress lines,
 * and reports that fall back to the log. RecordingSink applies the thread rule and keeps what
 * reaches it. A test with a worker joins it first and then runs RunLoopUntil, because queued calls
 * take effect only while the main thread dispatches events.
 */
#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/mstream.h>

#include "advMessage.h"
#include "testMessageLines.h"
#include "testSupport.h"

namespace
{
// The thread is stored with each line so a test can prove where it was recorded, not just that it
// arrived.
struct Line
{
    wxString text;
    int type;
    std::thread::id thread;
};

// A sink that applies the window sinks' thread rule on an event handler of
// its own, and records what reaches it on the main thread.
class RecordingSink : public wxEvtHandler, public advMessage
{
public:
    RecordingSink()
    {
        // The handlers call the same public methods the worker called. This time they run on the
        // main thread, so the forwarding step declines and the method goes on to record.
        Bind(advEVT_MESSAGE_LINE, [this](advMessageEvent& e) {
            EXPECT_EQ(e.GetClientData(), this);
            EXPECT_EQ(e.GetId(), kId);
            AddLine(e.GetString(), e.GetInt());
        });
        Bind(advEVT_MESSAGE_PROGRESSION, [this](advMessageEvent& e) { SetProgression(e.GetString()); });
        Bind(advEVT_MESSAGE_SHOW, [this](advMessageEvent& e) { Show(e.GetInt() != 0); });
    }

    void AddLine(const wxString& text, int type) override
    {
        // On a worker thread this queues the line and returns true, so the vectors below are
        // touched by the main thread alone and need no lock. Recording before this check would be
        // a data race.
        if (ForwardLine(this, kId, this, text, type))
            return;
        lines.push_back({text, type, std::this_thread::get_id()});
    }
    void AddLines(const wxArrayString& texts) override
    {
        // The array is forwarded as a whole; the loop below runs only on the main thread, where
        // each AddLine records at once.
        if (ForwardLines(this, kId, this, texts))
            return;
        for (const wxString& t : texts)
            AddLine(t, advMESSAGE_PLAIN);
    }
    wxString GetProgression() const override { return lines.empty() ? wxString() : lines.back().text; }
    void SetProgression(const wxString& text) override
    {
        if (ForwardProgression(this, kId, this, text))
            return;
        // A progression overwrites the text of the last line and keeps its type and thread. Only
        // an empty sink gets a new plain line, so the number of lines does not grow with progress.
        progressions.push_back(text);
        if (lines.empty())
            lines.push_back({text, advMESSAGE_PLAIN, std::this_thread::get_id()});
        else
            lines.back().text = text;
    }
    void Clear() override
    {
        lines.clear();
        // Clearing also ends a cancelled state, so a sink can be used again for the next
        // operation.
        m_cancelled = false;
    }
    void SetCancelled(bool cancelled) override { m_cancelled = cancelled; }
    bool IsRunning() const override { return !m_cancelled; }
    bool Show(bool show) override
    {
        // True here means only that the request was queued; the value is recorded later, when the
        // main thread handles the event.
        if (ForwardShow(this, kId, this, show))
            return true;
        shows.push_back(show);
        return true;
    }

    static constexpr int kId = 4242;
    std::vector<Line> lines;
    std::vector<wxString> progressions;
    std::vector<bool> shows;

private:
    // Atomic because a worker polls it through IsRunning while the main thread sets it; unlike the
    // lines, it is read directly and not forwarded.
    std::atomic<bool> m_cancelled{false};
};

// Runs the main thread's event loop until `done` or a time limit.
bool RunLoopUntil(const std::function<bool()>& done)
{
    wxConsoleEventLoop loop;
    wxEventLoopActivator active(&loop);
    // The deadline turns an event that never arrives into a failed check instead of a test that
    // hangs.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < limit)
    {
        loop.DispatchTimeout(10);
        // Events queued from another thread wait in the application's pending list, so it is
        // emptied explicitly after each dispatch of at most 10 ms.
        wxAppConsole::GetInstance()->ProcessPendingEvents();
    }
    // Asked once more, so a condition met in the last pass counts even if the time ran out.
    return done();
}

// An input that hands out at most `chunk` bytes per read, as a pipe does.
class TrickleStream : public wxInputStream
{
public:
    // With `failing`, a read error comes where the data ends.
    TrickleStream(std::string data, size_t chunk, bool failing = false)
        : m_data(std::move(data)), m_chunk(chunk), m_failing(failing)
    {
    }
    // False even while data remain, so a copy that took this for the end would stop too early; the
    // end shows only in a read of zero bytes and the last error.
    bool CanRead() const override { return false; }

protected:
    size_t OnSysRead(void* buffer, size_t size) override
    {
        // With 1000 bytes, a chunk of 400 and requests of 600, the reads give 400, 400, 200 and
        // then 0. The position never passes the size, so the subtraction cannot wrap around.
        const size_t n = std::min({size, m_chunk, m_data.size() - m_pos});
        if (n == 0)
        {
            // The error is set only by the read that finds nothing left, so all data are delivered
            // before the failure or the end is seen.
            m_lasterror = m_failing ? wxSTREAM_READ_ERROR : wxSTREAM_EOF;
            return 0;
        }
        std::memcpy(buffer, m_data.data() + m_pos, n);
        m_pos += n;
        return n;
    }

private:
    std::string m_data;
    size_t m_chunk;
    bool m_failing;
    size_t m_pos = 0;
};

// An output that takes at most `room` bytes.
class FullDisk : public wxOutputStream
{
public:
    explicit FullDisk(size_t room) : m_room(room) {}

protected:
    size_t OnSysWrite(const void*, size_t size) override
    {
        // A write larger than the room is taken in part: with room for 10 bytes, a write of 64
        // returns 10 and sets the error. Later writes take nothing.
        const size_t n = std::min(size, m_room);
        m_room -= n;
        if (n < size)
            m_lasterror = wxSTREAM_WRITE_ERROR;
        return n;
    }

private:
    size_t m_room;
};
} // namespace

TEST(advMessageSafe, NullSinkDoesNothing)
{
    advMessage* none = nullptr;
    advMessage::SafeAddLine(none, "x", advMESSAGE_ERROR);
    advMessage::SafeAddLines(none, wxArrayString(1, "x"));
    advMessage::SafeAddLineInfo(none, "x");
    advMessage::SafeAddLineSuccess(none, "x");
    advMessage::SafeAddLineWarning(none, "x");
    advMessage::SafeAddLineError(none, "x");
    advMessage::SafeSetProgression(none, "x");
    advMessage::SafeClear(none);
    advMessage::SafeShow(none, true);
    advMessage::SafeCancel(none);
    // No sink counts as running, so a loop that polls this goes on working when nobody is there to
    // cancel it.
    EXPECT_TRUE(advMessage::SafeIsRunning(none));
    EXPECT_EQ(advMessage::SafeGetProgression(none), "");
    advMessage::PostLine(nullptr, "x", advMESSAGE_INFO);
}

TEST(advMessageSafe, WrappersReachTheSinkWithTheirTypes)
{
    RecordingSink sink;
    struct Case
    {
        // The four wrappers share one signature, so plain function pointers let one loop check
        // that each passes its own type.
        void (*call)(advMessage*, const wxString&);
        int type;
    } cases[] = {
        {&advMessage::SafeAddLineInfo, advMESSAGE_INFO},
        {&advMessage::SafeAddLineSuccess, advMESSAGE_SUCCESS},
        {&advMessage::SafeAddLineWarning, advMESSAGE_WARNING},
        {&advMessage::SafeAddLineError, advMESSAGE_ERROR},
    };
    for (const auto& c : cases)
    {
        sink.lines.clear();
        c.call(&sink, "texte");
        ASSERT_EQ(sink.lines.size(), 1u);
        EXPECT_EQ(sink.lines[0].type, c.type);
        EXPECT_EQ(sink.lines[0].text, "texte");
    }
    advMessage::SafeSetProgression(&sink, "Lecture 3 Octets");
    EXPECT_EQ(advMessage::SafeGetProgression(&sink), "Lecture 3 Octets");
    EXPECT_FALSE(sink.IsReserved());
}

TEST(advMessageSafe, CancelStopsRunningUntilCleared)
{
    RecordingSink sink;
    EXPECT_TRUE(advMessage::SafeIsRunning(&sink));
    advMessage::SafeCancel(&sink);
    EXPECT_FALSE(sink.IsRunning());
    EXPECT_FALSE(advMessage::SafeIsRunning(&sink));
    advMessage::SafeClear(&sink);
    EXPECT_TRUE(sink.IsRunning());
    sink.SetCancelled(true);
    sink.SetCancelled(false);
    EXPECT_TRUE(sink.IsRunning());

    // A worker polling the flag notices the user's Cancel.
    std::atomic<int> rounds{0};
    std::thread worker([&] {
        while (advMessage::SafeIsRunning(&sink))
        {
            ++rounds;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    // Waiting for three rounds makes sure that the worker is inside its loop when the cancel
    // comes, and not yet to be started.
    while (rounds < 3)
        std::this_thread::yield();
    advMessage::SafeCancel(&sink);
    // The join returns only if the worker saw the flag change, so a missed cancel would show as a
    // hang here.
    worker.join();
    EXPECT_FALSE(sink.IsRunning());
}

TEST(advMessageThreads, WorkerLinesArriveInOrderOnTheMainThread)
{
    RecordingSink sink;
    const auto mainThread = std::this_thread::get_id();
    constexpr int kLines = 300;
    std::thread worker([&] {
        EXPECT_TRUE(advMessage::IsWorkerThread());
        // The remainder runs through the types 0 to 4, so a lost or swapped type shows as well as
        // a lost or swapped line.
        for (int i = 0; i < kLines; ++i)
            advMessage::SafeAddLine(&sink, wxString::Format("ligne %d", i), i % 5);
        wxArrayString three;
        three.Add("un");
        three.Add("deux");
        three.Add("trois");
        sink.AddLines(three);
        sink.SetProgression("Lecture 2K Octets");
        sink.Show(true);
        sink.Show(false);
        // Nothing touched the sink's state from here.
        EXPECT_TRUE(sink.lines.empty());
    });
    worker.join();
    EXPECT_FALSE(advMessage::IsWorkerThread());
    // The two Show calls were queued last. Once both have been handled, everything queued before
    // them has been handled too.
    ASSERT_TRUE(RunLoopUntil([&] { return sink.shows.size() == 2; }));
    // The 300 numbered lines plus "un", "deux" and "trois"; the progression adds none, because it
    // replaces the text of "trois".
    ASSERT_EQ(sink.lines.size(), size_t(kLines + 3));
    for (int i = 0; i < kLines; ++i)
    {
        EXPECT_EQ(sink.lines[i].text, wxString::Format("ligne %d", i));
        EXPECT_EQ(sink.lines[i].type, i % 5);
        EXPECT_EQ(sink.lines[i].thread, mainThread);
    }
    EXPECT_EQ(sink.lines[kLines].text, "un");
    EXPECT_EQ(sink.lines[kLines + 1].text, "deux");
    EXPECT_EQ(sink.lines[kLines + 2].text, "Lecture 2K Octets"); // rewritten in place
    EXPECT_EQ(sink.lines[kLines + 2].type, advMESSAGE_PLAIN);
    EXPECT_EQ(sink.progressions, std::vector<wxString>{"Lecture 2K Octets"});
    EXPECT_EQ(sink.shows, (std::vector<bool>{true, false}));
}

TEST(advMessageThreads, MainThreadCallsActAtOnce)
{
    RecordingSink sink;
    sink.AddLineWarning("direct");
    // No event loop has run at this point, so a line that had been queued would still be missing.
    ASSERT_EQ(sink.lines.size(), 1u);
    EXPECT_EQ(sink.lines[0].type, advMESSAGE_WARNING);
}

TEST(advMessagePost, LinesQueuedOnAHandler)
{
    wxEvtHandler handler;
    std::vector<std::pair<wxString, int>> seen;
    handler.Bind(advEVT_MESSAGE_LINE, [&](advMessageEvent& e) {
        // PostLine has no sink object, so the event carries the handler itself as client data and
        // 0 as its id.
        EXPECT_EQ(e.GetClientData(), &handler);
        EXPECT_EQ(e.GetId(), 0);
        EXPECT_TRUE(e.ShouldPropagate()); // travels up the window chain when unhandled
        seen.emplace_back(e.GetString(), e.GetInt());
    });
    std::thread worker([&] {
        advMessage::PostLine(&handler, "a", advMESSAGE_PLAIN);
        advMessage::PostLineInfo(&handler, "b");
        advMessage::PostLineSuccess(&handler, "c");
        advMessage::PostLineWarning(&handler, "d");
        advMessage::PostLineError(&handler, "e");
    });
    worker.join();
    ASSERT_TRUE(RunLoopUntil([&] { return seen.size() == 5; }));
    const std::vector<std::pair<wxString, int>> expected = {{"a", 0}, {"b", 1}, {"c", 2}, {"d", 3}, {"e", 4}};
    EXPECT_EQ(seen, expected);
}

TEST(advMessageCopy, ProgressionAndResults)
{
    // There is one progress text per read that returned data, with the running total. Up to 1024
    // it is given in bytes; above that in K, rounded down: 1025 gives 1K and 3000 gives 2K. An
    // empty input reports nothing and still succeeds.
    struct Case
    {
        size_t size;
        size_t block;
        size_t chunk; // largest read the input gives at once
        std::vector<wxString> progressions;
    } cases[] = {
        {1024, 512, 1 << 20, {"> Lecture 512 Octets", "> Lecture 1024 Octets"}},
        {1025, 2048, 1 << 20, {"> Lecture 1K Octets"}},
        {3000, 4096, 1 << 20, {"> Lecture 2K Octets"}},
        {0, 16, 1 << 20, {}},
        // Short reads are not the end of the stream.
        {1000, 600, 400, {"> Lecture 400 Octets", "> Lecture 800 Octets", "> Lecture 1000 Octets"}},
    };
    for (const auto& c : cases)
    {
        RecordingSink sink;
        std::string data(c.size, 'z');
        // Varying bytes, so that data shifted or misplaced after a short read would not compare
        // equal, as a run of one letter would.
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<char>(i * 31);
        TrickleStream input(data, c.chunk);
        wxMemoryOutputStream output;
        EXPECT_TRUE(sink.CopyStream(input, output, "> ", c.block)) << c.size;
        EXPECT_EQ(sink.progressions, c.progressions) << c.size;
        ASSERT_EQ(output.GetLength(), static_cast<wxFileOffset>(c.size));
        std::string copied(c.size, '\0');
        output.CopyTo(copied.data(), copied.size());
        EXPECT_EQ(copied, data);
    }

    RecordingSink sink;
    AssertCounter asserts;
    TrickleStream input(std::string(100, 'x'), 1000);
    FullDisk full(10);
    // The first block of 64 bytes meets room for only 10, so the copy fails with one assertion
    // although the input itself had no error.
    EXPECT_FALSE(sink.CopyStream(input, full, "", 64));
    EXPECT_EQ(asserts.Count(), 1);
}

// An input that fails is no complete copy, whether the error comes at once,
// after short reads or after whole blocks.
TEST(advMessageCopy, ReadErrorOfTheInputFailsTheCopy)
{
    struct Case
    {
        size_t size; // bytes read before the error
        // With blocks of 64 the rows fail at once, after short reads of at most 30 bytes, after
        // exactly two whole blocks, and after 15 whole blocks and a rest of 40.
        size_t chunk;
    } cases[] = {{0, 64}, {100, 30}, {128, 64}, {1000, 1 << 20}};
    for (const auto& c : cases)
    {
        RecordingSink sink;
        TrickleStream input(std::string(c.size, 'r'), c.chunk, true);
        wxMemoryOutputStream output;
        EXPECT_FALSE(sink.CopyStream(input, output, "", 64)) << c.size;
        EXPECT_EQ(output.GetLength(), static_cast<wxFileOffset>(c.size)); // what was read is passed on
    }
}

TEST(advMessage, ReportGoesToTheSinkElseToTheLog)
{
    const int types[] = {advMESSAGE_ERROR, advMESSAGE_WARNING, advMESSAGE_INFO, advMESSAGE_PLAIN};
    MessageLines sink;
    for (int type : types)
        advMessage::Report(&sink, "line", type);
    ASSERT_EQ(sink.lines.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(sink.lines[i].second, types[i]);

    // Created only after the sink has been checked, so it records just the reports made without
    // one.
    RecordingLog log;
    for (int type : types)
        advMessage::Report(nullptr, "alone", type);
    wxLog::FlushActive();
    // The log has no level for info or plain lines as such, so both arrive as ordinary messages;
    // errors and warnings keep their rank.
    const wxLogLevel levels[] = {wxLOG_Error, wxLOG_Warning, wxLOG_Message, wxLOG_Message};
    ASSERT_EQ(log.lines.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(log.lines[i].first, "alone");
        EXPECT_EQ(log.lines[i].second, levels[i]);
    }
}
