// A recording stand-in of the lessons database's SQL Server engine: it
// records every statement and answers canned rows by position, as the ODBC
// engine stores a result row; a bound select is recorded with its values.
#pragma once

#include <map>
#include <set>
#include <vector>

#include "myBaseQRX.h"
#include "sqlODBC.h"
#include "sqlRecord.h"
#include "sqlTable.h"

using Rows = std::vector<std::vector<wxString>>;

// Records statements; answers the rows given for the first key a statement
// contains; rejects (false, an error line) statements containing a key of
// `rejected`. Temporary tables made by INTO/CREATE TABLE live until their
// DROP TABLE, and OBJECT_ID answers for the live ones only.
class LessonsServer : public sqlODBC
{
public:
    LessonsServer() : sqlODBC("Base QRX / SQL-Server", sqlEngineODBC) { m_open = true; }
    ~LessonsServer() override { m_open = false; }

    bool Query(const wxString& sql) override
    {
        statements.push_back(sql);
        if (Rejected(sql))
            return false;
        const wxString name = CTableTemporaire::ReadName(sql);
        if (!name.empty() && !sql.StartsWith("INSERT"))
            live.insert(name.Upper());
        if (sql.StartsWith("DROP TABLE "))
            live.erase(sql.Mid(11).Upper());
        return true;
    }
    bool Select(const wxString& sql, sqlRecord* record) override
    {
        statements.push_back(sql);
        record->SetNull(-1, true);
        if (Rejected(sql))
            return false;
        if (sql.StartsWith("SELECT OBJECT_ID(N'tempdb.."))
        {
            const wxString name = sql.AfterFirst('.').AfterFirst('.').BeforeFirst('\'');
            return live.count(name.Upper()) && record->SetLong(0, 4242);
        }
        const Rows* rows = Canned(sql);
        if (!rows || rows->empty())
            return false;
        Fill(record, rows->front());
        return true;
    }
    sqlTable* SelectTable(const wxString& sql) override
    {
        statements.push_back(sql);
        if (Rejected(sql))
            return nullptr;
        auto* table = new sqlTable();
        const Rows* rows = Canned(sql);
        const size_t width = rows && !rows->empty() ? rows->front().size() : 1;
        for (size_t c = 0; c < width; ++c)
            table->AddColumnChar(wxString::Format("c%d", static_cast<int>(c)));
        if (rows)
            for (const auto& values : *rows)
            {
                const int row = table->AddRow();
                for (size_t c = 0; c < values.size(); ++c)
                    table->SetCell(static_cast<int>(c), row, values[c]);
            }
        return table;
    }
    // A bound select is recorded as its text followed by "|" and each
    // value, and answered as SelectTable answers that text.
    sqlTable* SelectTableBound(const wxString& sql, const sqlRecord& values) override
    {
        wxString text = sql;
        for (int i = 0; i < values.GetCount(); ++i)
            text += "|" + values.GetString(i);
        return SelectTable(text);
    }
    int OpenCursor(const wxString& sql, sqlRecord* record) override
    {
        statements.push_back(sql);
        if (Rejected(sql))
            return -1;
        m_cursor = Canned(sql);
        m_next = 0;
        m_record = record;
        return 1;
    }
    sqlRecord* Foreach(int) override
    {
        if (!m_cursor || m_next >= m_cursor->size())
            return nullptr;
        Fill(m_record, (*m_cursor)[m_next++]);
        return m_record;
    }
    bool CloseCursor(int) override
    {
        m_cursor = nullptr;
        return true;
    }
    sqlBase* GetBase(sqlBase* base, const wxString&, const wxString&) override
    {
        auto* titles = new sqlTable("Titre_Familial");
        titles->AddColumnChar("Code_Titre_Familial");
        titles->AddColumnChar("Type");
        base->AddTable(titles);
        return base;
    }

    std::vector<wxString> statements;
    std::map<wxString, Rows> answers; // statement part -> rows
    std::vector<wxString> rejected;   // statement parts the server refuses
    std::set<wxString> live;

private:
    bool Rejected(const wxString& sql) const
    {
        for (const wxString& part : rejected)
            if (sql.Contains(part))
                return true;
        return false;
    }
    const Rows* Canned(const wxString& sql) const
    {
        for (const auto& [part, rows] : answers)
            if (sql.Contains(part))
                return &rows;
        return nullptr;
    }
    // By position, as the engine stores a result row.
    static void Fill(sqlRecord* record, const std::vector<wxString>& values)
    {
        record->SetNull(-1, true);
        for (size_t i = 0; i < values.size() && static_cast<int>(i) < record->GetCount(); ++i)
            if (!values[i].empty())
                record->Set(static_cast<int>(i), values[i]);
    }

    const Rows* m_cursor = nullptr;
    size_t m_next = 0;
    sqlRecord* m_record = nullptr;
};
