// Copies a database file's write-ahead log back into the file on a thread
// of its own, through a connection of its own, so that the commit that
// fills the log does not wait for the copy and the file's sync. A timing
// window commits at every impulse: with the copy on the committing thread,
// one impulse in a few hundred waited for the disk, and the impulses behind
// it in the queue with it.
//
// The engine's connection hands its log over through its commit hook
// (Hook): past kPages pages the thread is woken. The log starts over at the
// first commit after a copy that reached its end; commits that keep coming
// while the thread copies (a bulk write) keep it from starting over, and
// past kInlinePages the committing connection copies itself, as SQLite
// would by itself, which lets it start over; it first waits for a copy under
// way on the thread, which would otherwise keep it from copying. The copies
// are passive: they never wait for SQLite's locks, and the thread's copy
// never makes a writer wait short of that bound. Stop, before the
// engine closes its connection, ends the thread and closes its connection,
// so that the engine's close is the file's last one and folds the log back
// as it always did.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

class sqlSQLiteCheckpoint
{
public:
    // SQLite's own threshold for a copy.
    static constexpr int kPages = 1000;
    static constexpr int kInlinePages = 2 * kPages;

    // The file's path as SQLite opens it; no thread until the first copy.
    explicit sqlSQLiteCheckpoint(std::string path);
    ~sqlSQLiteCheckpoint();
    sqlSQLiteCheckpoint(const sqlSQLiteCheckpoint&) = delete;
    sqlSQLiteCheckpoint& operator=(const sqlSQLiteCheckpoint&) = delete;

    // The commit hook of the connection `handle` (sqlite3_wal_hook), with
    // this object as its argument.
    static int Hook(void* self, sqlite3* handle, const char* database, int pages);

    // Asks for a copy; returns at once.
    void Request();
    // Ends the thread (a copy under way finishes first) and closes its
    // connection.
    void Stop();
    // How many copies the thread has made.
    size_t GetCount() const { return m_count.load(); }

private:
    void Run();

    const std::string m_path;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    // Held through a copy: the thread's, or the committing connection's.
    std::mutex m_copying;
    bool m_pending = false;
    bool m_stop = false;
    std::atomic<size_t> m_count{0};
    std::thread m_thread;
};
