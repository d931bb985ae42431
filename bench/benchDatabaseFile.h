// A competition database file of the run, made once through the bare
// interface from statements run in one transaction, and removed at the end.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <wx/filefn.h>

#include "myBase.h"
#include "sqlSQLite.h"

class benchDatabaseFile
{
public:
    benchDatabaseFile(const char* name, const std::vector<std::string>& statements)
    {
        myBase::SetDataFolder(wxGetCwd());
        path = "/tmp/rt_bench_" + std::string(name) + "_" + std::to_string(getpid()) + ".db";
        if (!myBase::CreateDatabaseFile(wxString::FromUTF8(path)))
            return;
        sqlite3* db = nullptr;
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
        {
            sqlite3_close(db);
            return;
        }
        m_ready = sqlite3_exec(db, "Begin", nullptr, nullptr, nullptr) == SQLITE_OK;
        for (const std::string& sql : statements)
            m_ready = m_ready && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        m_ready = m_ready && sqlite3_exec(db, "Commit", nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
    }
    benchDatabaseFile(const benchDatabaseFile&) = delete;
    benchDatabaseFile& operator=(const benchDatabaseFile&) = delete;
    ~benchDatabaseFile()
    {
        for (const char* suffix : {"", "-wal", "-shm"})
            std::remove((path + suffix).c_str());
    }
    bool IsReady() const { return m_ready; }

    std::string path;

private:
    bool m_ready = false;
};

// A competition database file made from statements, with an engine open on
// it for the whole run (`IsReady` tells).
class benchDatabase
{
public:
    benchDatabase(const char* name, const std::vector<std::string>& statements) : file(name, statements)
    {
        if (!file.IsReady())
            return;
        engine = std::make_unique<sqlSQLite>("Base SQLite-" + file.path, false);
        if (!engine->Connect(wxString(), wxString::FromUTF8(file.path), wxString(), wxString(), 0, wxString()))
            engine.reset();
    }
    bool IsReady() const { return engine != nullptr; }

    benchDatabaseFile file;
    std::unique_ptr<sqlSQLite> engine;
};

// The benchmark's database when its engine is open; otherwise null, the
// benchmark skipped with a message.
template <class Database>
Database* benchReady(benchmark::State& state, Database* database)
{
    if (database && database->engine)
        return database;
    state.SkipWithError("no competition database");
    return nullptr;
}

// A fresh copy of a database file for one iteration, removed with its journal
// files; with `connect`, an engine opened on it (`ready` tells).
struct benchDatabaseCopy
{
    explicit benchDatabaseCopy(const std::string& from, bool connect = true, const char* suffix = ".run")
    {
        path = from + suffix;
        wxCopyFile(wxString::FromUTF8(from), wxString::FromUTF8(path), true);
        if (!connect)
            return;
        engine = std::make_unique<sqlSQLite>("bench", false);
        ready = engine->Connect(wxString(), wxString::FromUTF8(path), wxString(), wxString(), 0, wxString());
    }
    benchDatabaseCopy(const benchDatabaseCopy&) = delete;
    benchDatabaseCopy& operator=(const benchDatabaseCopy&) = delete;
    ~benchDatabaseCopy()
    {
        engine.reset();
        for (const char* end : {"", "-wal", "-shm"})
            std::remove((path + end).c_str());
    }
    std::string path;
    std::unique_ptr<sqlSQLite> engine;
    bool ready = false;
};

// Seconds since `since`, for manually timed iterations.
inline double benchSecondsSince(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}
