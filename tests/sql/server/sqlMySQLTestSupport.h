// Helpers of the MySQL/MariaDB engine tests: a message sink that keeps its
// lines, the test server's settings and a scratch database of the test's
// own on it (tests run in parallel against one server).
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "testMessageLines.h"
#include "sqlMySQL.h"
#include "testSupport.h"

// The shared recording sink, with the progression texts kept too.
class LineSink : public MessageLines
{
public:
    void SetProgression(const wxString& text) override { progressions.push_back(text); }

    bool Has(const wxString& part, int type = -1) const { return Count(part, type) > 0; }
    int Count(const wxString& part, int type = -1) const
    {
        int n = 0;
        for (const auto& line : lines)
            if (line.first.Contains(part) && (type < 0 || line.second == type))
                ++n;
        return n;
    }
    int Errors() const
    {
        int n = 0;
        for (const auto& line : lines)
            n += line.second == advMESSAGE_ERROR;
        return n;
    }
    wxString All() const
    {
        wxString out;
        for (const auto& line : lines)
            out << line.second << ": " << line.first << "\n";
        return out;
    }

    std::vector<wxString> progressions;
};

// The test server's settings (RT_MYSQL_*).
struct MySQLServer
{
    wxString host, user, password, database;
    int port = 0;

    static wxString Env(const char* name)
    {
        const char* v = std::getenv(name);
        return v ? wxString::FromUTF8(v) : wxString();
    }
    static MySQLServer FromEnv()
    {
        MySQLServer s;
        s.host = Env("RT_MYSQL_HOST");
        s.user = Env("RT_MYSQL_USER");
        s.password = Env("RT_MYSQL_PASSWORD");
        s.database = Env("RT_MYSQL_DATABASE");
        s.port = wxAtoi(Env("RT_MYSQL_PORT"));
        return s;
    }
};

// A database made for one test and dropped after it; `engine` is connected
// to it with the given sink.
template <typename Engine = sqlMySQL>
class ScratchDatabase
{
public:
    explicit ScratchDatabase(const wxString& tag, advMessage* sink = nullptr, const wxString& options = wxString())
        : m_server(MySQLServer::FromEnv())
    {
        name = wxString::Format("rt_%s_%d", tag, static_cast<int>(getpid()));
        sqlMySQL admin("admin");
        if (!admin.Connect(m_server.host, m_server.database, m_server.user, m_server.password, m_server.port,
                           wxString()))
            return;
        admin.Query("Drop Database If Exists " + name);
        if (!admin.Query("Create Database " + name + " Character Set utf8mb4"))
            return;
        engine = std::make_unique<Engine>("test");
        engine->SetMessage(sink);
        if (!engine->Connect(m_server.host, name, m_server.user, m_server.password, m_server.port, options))
            engine.reset();
    }
    ~ScratchDatabase()
    {
        engine.reset();
        sqlMySQL admin("admin");
        if (admin.Connect(m_server.host, m_server.database, m_server.user, m_server.password, m_server.port,
                          wxString()))
            admin.Query("Drop Database If Exists " + name);
    }
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    // A further engine on the same database.
    template <typename Other = sqlMySQL>
    std::unique_ptr<Other> Connect(advMessage* sink = nullptr, const wxString& options = wxString()) const
    {
        auto other = std::make_unique<Other>("other");
        other->SetMessage(sink);
        if (!other->Connect(m_server.host, name, m_server.user, m_server.password, m_server.port, options))
            other.reset();
        return other;
    }
    const MySQLServer& Server() const { return m_server; }

    wxString name;
    std::unique_ptr<Engine> engine;

private:
    MySQLServer m_server;
};

#define RT_REQUIRE_MYSQL()                                                                                      \
    std::string mysqlHost_;                                                                                     \
    RT_REQUIRE_SERVICE("RT_MYSQL_HOST", mysqlHost_)

// Tests against the test server: skipped without it; `server` holds its
// settings and `sink` records what the engines report.
class MySQLServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RT_REQUIRE_MYSQL();
        server = MySQLServer::FromEnv();
    }

    MySQLServer server;
    LineSink sink;
};

// The same with a scratch database named after the test and an engine
// connected to it that reports to `sink`.
class MySQLDatabaseTest : public MySQLServerTest
{
protected:
    void SetUp() override
    {
        MySQLServerTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        db.emplace(::testing::UnitTest::GetInstance()->current_test_info()->name(), &sink);
        ASSERT_TRUE(db->engine) << sink.All();
    }
    sqlMySQL& Engine() { return *db->engine; }

    std::optional<ScratchDatabase<>> db;
};
