// The reference table the administration grid's cases edit, on a SQLite
// file or on a scratch database of the test MariaDB server: five rows keyed
// by a text code, a NOT NULL name, a column named by a keyword ("Order") and
// a nullable town, read back as the grid's owner reads it (schema, then
// rows). Shared by the rule cases (test_core) and the window cases
// (test_gui).
#pragma once

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sqlBase.h"
#include "sqlEngine.h"
#include "sqlMySQLTestSupport.h"
#include "sqlSQLite.h"
#include "sqlTable.h"
#include "testTempFolder.h"

namespace adminTesting
{
inline const char* const kTable = "Club_Ref";

// Code, Nom, Order, Ville of the five stored rows.
inline const std::vector<wxString>& InitialRows()
{
    static const std::vector<wxString> rows = {"A1|Alpha|1|Annecy", "A2|Bravo|2|Bonneville", "A3|Charlie|3|Chamonix",
                                               "A4|Delta|4|Dijon", "A5|Echo|5|Evian"};
    return rows;
}

// The engines the cases run on, by name: "SQLite" or "MariaDB".
class AdminDatabase
{
public:
    // False when the engine could not be reached (the case then fails or
    // skips as its caller decides).
    bool Open(const std::string& kind, const wxString& tag, advMessage* sink)
    {
        if (kind == "MariaDB")
        {
            m_server.emplace(tag, sink);
            engine = m_server->engine.get();
        }
        else
        {
            m_sqlite = std::make_unique<sqlSQLite>("admin", true);
            m_sqlite->SetMessage(sink);
            if (m_sqlite->Connect(wxString(), wxString::FromUTF8(m_folder.Native("admin.db")), wxString(), wxString(),
                                  0, wxString()))
                engine = m_sqlite.get();
        }
        if (!engine)
            return false;
        const wxString create = wxString("Create Table ") + kTable +
                                " (Code varchar(20) not null, Nom varchar(40) not null, `Order` int null, "
                                "Ville varchar(40) null, Primary Key (Code))";
        if (!engine->Query(create))
            return false;
        for (const wxString& row : InitialRows())
            if (!Insert(row))
                return false;
        return true;
    }

    // Inserts "Code|Nom|Order|Ville" (empty parts null) bypassing the grid.
    bool Insert(const wxString& row)
    {
        const wxArrayString parts = wxSplit(row, '|', 0);
        wxString values;
        for (size_t i = 0; i < 4; ++i)
        {
            const wxString part = i < parts.size() ? parts[i] : wxString();
            values += (i ? "," : "") + (part.empty() ? wxString("null") : i == 2 ? part : sqlChar::Quote(part));
        }
        return engine->Query(wxString("Insert Into ") + kTable + " (Code,Nom,`Order`,Ville) Values (" + values + ")");
    }

    // The table as the grid's owner reads it: its schema (name, key, null
    // rules), then its rows in key order, every state 0.
    sqlTable* Load()
    {
        m_base = std::make_unique<sqlBase>();
        sqlTable* table = engine->ReloadTableSchema(m_base.get(), kTable);
        if (table)
            engine->TableLoad(table);
        return table;
    }

    // The stored rows as "Code|Nom|Order|Ville" (null empty), sorted.
    std::vector<wxString> Stored()
    {
        std::vector<wxString> out;
        std::unique_ptr<sqlTable> rows(
            engine->SelectTable(wxString("Select Code, Nom, `Order`, Ville From ") + kTable));
        if (!rows)
            return {"<select failed>"};
        for (int r = 0; r < rows->GetNbRows(); ++r)
        {
            wxString line;
            for (int c = 0; c < 4; ++c)
                line += (c ? "|" : "") + rows->GetCell(c, r);
            out.push_back(line);
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    sqlEngine* engine = nullptr;

private:
    TempFolder m_folder{"rt-admin"};
    std::unique_ptr<sqlSQLite> m_sqlite;
    std::optional<ScratchDatabase<>> m_server;
    std::unique_ptr<sqlBase> m_base;
};

// A scratch database name for the running case: letters, digits and "_".
inline wxString CaseTag(const char* prefix)
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    wxString tag = wxString(prefix) + "_" + info->name();
    for (wxString::iterator it = tag.begin(); it != tag.end(); ++it)
        if (!wxIsalnum(*it))
            *it = '_';
    return tag.Left(40);
}

// The rows of a table as "Code|Nom|Order|Ville", in table order.
inline std::vector<wxString> Rows(const sqlTable& table)
{
    std::vector<wxString> out;
    for (int r = 0; r < table.GetNbRows(); ++r)
    {
        wxString line;
        for (const char* name : {"Code", "Nom", "Order", "Ville"})
            line += (line.empty() && wxString(name) == "Code" ? "" : "|") + table.GetCellByName(name, r);
        out.push_back(line);
    }
    return out;
}

inline std::vector<int> States(const sqlTable& table)
{
    std::vector<int> out;
    for (int r = 0; r < table.GetNbRows(); ++r)
        out.push_back(table.GetRowState(r));
    return out;
}
} // namespace adminTesting
