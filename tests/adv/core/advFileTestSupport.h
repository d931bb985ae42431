// Helpers of the tests that write files: a count of the log lines,
// whole-file access, and a writer process killed in mid-save.
#pragma once

#include <chrono>
#include <csignal>
#include <functional>
#include <random>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/log.h>

// Counts the warning and error lines logged during its lifetime.
struct LogCounter : wxLog
{
    int warnings = 0;
    int errors = 0;
    wxLog* previous;
    LogCounter() { previous = wxLog::SetActiveTarget(this); }
    ~LogCounter() override { wxLog::SetActiveTarget(previous); }
    LogCounter(const LogCounter&) = delete;
    LogCounter& operator=(const LogCounter&) = delete;
    void DoLogRecord(wxLogLevel level, const wxString&, const wxLogRecordInfo&) override
    {
        if (level == wxLOG_Warning)
            ++warnings;
        else if (level <= wxLOG_Error)
            ++errors;
    }
};

inline bool WriteBytes(const wxString& path, const std::string& bytes)
{
    wxFFile file(path, "wb");
    return file.IsOpened() && file.Write(bytes.data(), bytes.size()) == bytes.size();
}

inline std::string ReadBytes(const wxString& path)
{
    wxFFile file(path, "rb");
    std::string bytes;
    if (!file.IsOpened())
        return bytes;
    bytes.resize(static_cast<size_t>(file.Length()));
    bytes.resize(file.Read(bytes.data(), bytes.size()));
    return bytes;
}

// Forks a writer that calls `save` in a loop, waits until it has finished
// one save, lets it run for a random time below `window` (the length of a
// few saves, so that the kill lands in any phase of one) and kills it with
// SIGKILL. False when the writer ended by itself (a failed save).
inline bool KillWriterMidSave(const std::function<bool()>& save, std::chrono::microseconds window,
                              std::mt19937& random)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return false;
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0)
    {
        ::close(ready[0]);
        for (bool first = true;; first = false)
        {
            if (!save())
                ::_exit(3);
            if (first)
            {
                const char byte = 1;
                if (::write(ready[1], &byte, 1) != 1)
                    ::_exit(4);
            }
        }
    }
    ::close(ready[1]);
    char byte = 0;
    const bool started = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    if (started)
    {
        std::uniform_int_distribution<long long> delay(0, window.count());
        ::usleep(static_cast<useconds_t>(delay(random)));
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    return started && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// The time one call takes, to size the window of KillWriterMidSave.
inline std::chrono::microseconds TimeOf(const std::function<bool()>& call)
{
    const auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
}
