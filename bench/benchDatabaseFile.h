// A competition database file of the run, made once through the bare
// interface from statements run in one transaction, and removed at the end.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <sqlite3.h>
#include <wx/filefn.h>

#include "myBase.h"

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
