// Helpers of the engine tests: a SQLite engine that records the statements
// it is given, a scratch folder, and the real sqlite3 shell.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "testMessageLines.h"
#include "testTempFolder.h"
#include "sqlSQLite.h"

// Kept apart from the helpers of other test files linked into the same binary.
namespace sqlEngineTesting
{
// A real SQLite engine that keeps every statement it runs.
class RecordingSQLite : public sqlSQLite
{
public:
    explicit RecordingSQLite(bool utf8 = true) : sqlSQLite("Base SQLite-test", utf8) {}
    bool Query(const wxString& sql) override
    {
        statements.push_back(sql);
        return sqlSQLite::Query(sql);
    }
    bool Select(const wxString& sql, sqlRecord* record) override
    {
        statements.push_back(sql);
        return sqlSQLite::Select(sql, record);
    }
    int OpenCursor(const wxString& sql, sqlRecord* record) override
    {
        statements.push_back(sql);
        return sqlSQLite::OpenCursor(sql, record);
    }
    // The transaction statements, which the engine runs prepared.
    bool RunKeptTransaction(KeptTransaction which) override
    {
        statements.push_back(TransactionText(which));
        return sqlSQLite::RunKeptTransaction(which);
    }
    bool OpenMemory() { return Connect(wxString(), ":memory:", wxString(), wxString(), 0, wxString()); }
    bool OpenFile(const std::string& path)
    {
        return Connect(wxString(), wxString::FromUTF8(path), wxString(), wxString(), 0, wxString());
    }
    // The statements run since the last call, without the engine's own
    // transaction statements.
    std::vector<wxString> Take()
    {
        std::vector<wxString> out;
        for (const wxString& s : statements)
            if (!s.EndsWith(" Transaction"))
                out.push_back(s);
        statements.clear();
        return out;
    }

    std::vector<wxString> statements;
};

// Runs the sqlite3 shell on a database with a script; its standard output.
inline std::string RunShell(const std::string& database, const std::string& script, int* status = nullptr)
{
    const std::string scriptPath = database + ".shell.sql";
    if (FILE* f = std::fopen(scriptPath.c_str(), "wb"))
    {
        std::fwrite(script.data(), 1, script.size(), f);
        std::fclose(f);
    }
    const std::string command = "sqlite3 -batch -bail '" + database + "' < '" + scriptPath + "' 2>&1";
    std::string out;
    if (FILE* p = popen(command.c_str(), "r"))
    {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
            out.append(buffer, n);
        const int rc = pclose(p);
        if (status)
            *status = rc;
    }
    std::remove(scriptPath.c_str());
    return out;
}

// Upper-case hexadecimal of bytes, as the shell's hex() writes them.
inline std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : bytes)
    {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}
} // namespace sqlEngineTesting
