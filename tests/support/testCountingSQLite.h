// A SQLite engine that counts the statements it is given (selects, queries
// and cursors), for the tests and benches that check a computation sends
// none, or only so many.
#pragma once

#include "sqlRecord.h"
#include "sqlSQLite.h"

// Counts the statements an engine is given.
class CountingSQLite : public sqlSQLite
{
public:
    using sqlSQLite::sqlSQLite;
    bool Select(const wxString& sql, sqlRecord* record) override
    {
        ++statements;
        return sqlSQLite::Select(sql, record);
    }
    bool Query(const wxString& sql) override
    {
        ++statements;
        return sqlSQLite::Query(sql);
    }
    int OpenCursor(const wxString& sql, sqlRecord* record) override
    {
        ++statements;
        return sqlSQLite::OpenCursor(sql, record);
    }
    int OpenCursorRecord(const wxString& sql, sqlRecord* record) override
    {
        ++statements;
        return sqlSQLite::OpenCursorRecord(sql, record);
    }
    int statements = 0;
};
