#include "sqlSQLiteCheckpoint.h"

#include <utility>

#include <sqlite3.h>

sqlSQLiteCheckpoint::sqlSQLiteCheckpoint(std::string path) : m_path(std::move(path))
{
}

sqlSQLiteCheckpoint::~sqlSQLiteCheckpoint()
{
    Stop();
}

int sqlSQLiteCheckpoint::Hook(void* self, sqlite3* handle, const char* database, int pages)
{
    auto& checkpoint = *static_cast<sqlSQLiteCheckpoint*>(self);
    if (pages >= kInlinePages)
    {
        // A copy under way on the thread would make this one find the file
        // busy and copy nothing, and the log would go on growing while it
        // lasts: wait for it.
        std::lock_guard<std::mutex> copying(checkpoint.m_copying);
        sqlite3_wal_checkpoint_v2(handle, database, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
    else if (pages >= kPages)
        checkpoint.Request();
    return SQLITE_OK;
}

void sqlSQLiteCheckpoint::Request()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stop)
        return;
    m_pending = true;
    if (!m_thread.joinable())
        m_thread = std::thread(&sqlSQLiteCheckpoint::Run, this);
    else
        m_wake.notify_one();
}

void sqlSQLiteCheckpoint::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

void sqlSQLiteCheckpoint::Run()
{
    sqlite3* handle = nullptr;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;)
    {
        m_wake.wait(lock, [this] { return m_pending || m_stop; });
        if (m_stop)
            break;
        m_pending = false;
        lock.unlock();
        // The file exists (the engine has it open) and is in WAL mode, which
        // a connection learns from the file's first read.
        if (!handle && (sqlite3_open_v2(m_path.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                                        nullptr) != SQLITE_OK ||
                        sqlite3_exec(handle, "PRAGMA schema_version", nullptr, nullptr, nullptr) != SQLITE_OK))
        {
            sqlite3_close(handle);
            handle = nullptr;
        }
        if (handle)
        {
            std::lock_guard<std::mutex> copying(m_copying);
            if (sqlite3_wal_checkpoint_v2(handle, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) == SQLITE_OK)
                ++m_count;
        }
        lock.lock();
    }
    lock.unlock();
    sqlite3_close(handle);
}
