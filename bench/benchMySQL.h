// A database of its own on the test server (RT_MYSQL_*) for a benchmark
// run, reached by an engine of the program and by the bare client library,
// dropped at the end. Not ready when the server is not there.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <mysql.h>
#include <wx/filefn.h>

#include "benchFixture.h"
#include "sqlMySQL.h"

template <typename Engine>
class benchMySQLDatabase
{
public:
    // `options`: the engine's options text; `localFiles`: the bare client
    // may send files (LOAD DATA LOCAL INFILE).
    benchMySQLDatabase(const char* tag, const wxString& options, bool localFiles)
    {
        using benchFixture::Env;
        const wxString host = Env("RT_MYSQL_HOST");
        if (host.empty())
            return;
        const wxString user = Env("RT_MYSQL_USER");
        const wxString password = Env("RT_MYSQL_PASSWORD");
        const int port = std::atoi(std::getenv("RT_MYSQL_PORT") ? std::getenv("RT_MYSQL_PORT") : "0");
        name = wxString::Format("rt_bench_%s_%d", tag, static_cast<int>(getpid()));
        sqlMySQL admin("admin");
        if (!admin.Connect(host, Env("RT_MYSQL_DATABASE"), user, password, port, options) ||
            !admin.Query("Create Database " + name + " Character Set utf8mb4"))
            return;
        engine = std::make_unique<Engine>("bench");
        if (!engine->Connect(host, name, user, password, port, options))
            return;
        bare = mysql_init(nullptr);
        const unsigned int files = localFiles ? 1 : 0;
        mysql_optionsv(bare, MYSQL_OPT_LOCAL_INFILE, &files);
        mysql_optionsv(bare, MYSQL_SET_CHARSET_NAME, "utf8mb4");
        ready = mysql_real_connect(bare, host.utf8_str(), user.utf8_str(), password.utf8_str(), name.utf8_str(),
                                   static_cast<unsigned int>(port), nullptr, 0) != nullptr;
    }
    // The program's MariaDB schema and reference rows, read from resources/
    // (the benchmarks' working folder), then `statements`; false at the
    // first that fails, or when the server is not there.
    bool LoadCompetition(const std::vector<std::string>& statements = {})
    {
        if (!ready || !engine->RunScript(wxGetCwd() + "/database/mariadb/schema.sql") ||
            !engine->RunScript(wxGetCwd() + "/database/reference.sql"))
            return false;
        for (const std::string& sql : statements)
            if (!engine->Query(wxString::FromUTF8(sql)))
                return false;
        return true;
    }

    ~benchMySQLDatabase()
    {
        if (bare)
            mysql_close(bare);
        if (engine)
            engine->Query("Drop Database If Exists " + name);
    }
    benchMySQLDatabase(const benchMySQLDatabase&) = delete;
    benchMySQLDatabase& operator=(const benchMySQLDatabase&) = delete;

    std::unique_ptr<Engine> engine;
    MYSQL* bare = nullptr;
    wxString name;
    bool ready = false;
};
