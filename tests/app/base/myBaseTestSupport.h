// Helpers of the competition database tests: databases made from the shipped
// schema texts, schemas read back as names and value classes, a SQL Server
// stand-in that records what it is sent, and processes started together.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filefn.h>

#include "myBase.h"
#include "sqlBase.h"
#include "sqlChronoTyping.h"
#include "sqlDate.h"
#include "sqlODBC.h"
#include "sqlRankingStatus.h"
#include "sqlSQLite.h"
#include "sqlTable.h"
#include "advFileTestSupport.h"
#include "sqlMySQLTestSupport.h"
#include "testCountingSQLite.h"
#include "testMessageLines.h"
#include "testSupport.h"

// Tests run in resources/, the data folder of an installation.
inline wxString Resources()
{
    return wxGetCwd();
}

// Runs each script of resources/ on the engine; false at the first failure.
inline bool RunScripts(sqlEngine& engine, std::initializer_list<const char*> scripts)
{
    for (const char* script : scripts)
        if (!engine.RunScript(Resources() + "/" + script))
            return false;
    return true;
}

inline std::unique_ptr<sqlSQLite> OpenSQLite(const wxString& path)
{
    auto engine = std::make_unique<sqlSQLite>("Base SQLite-" + path, false);
    if (!engine->Connect(wxString(), path, wxString(), wxString(), 0, wxString()))
        return nullptr;
    return engine;
}

// Database files that many cases start from, each made once per process by
// `make` (which must leave it closed) and copied for every case that asks for
// it again: a SQLite file holds no path, and once closed it has no journal
// beside it. False when the model cannot be made or copied.
inline bool CopyOfModel(const std::string& key, const wxString& path, const std::function<bool(const wxString&)>& make)
{
    struct Models
    {
        Models()
        {
            std::string pattern = (std::filesystem::temp_directory_path() / "rt-model-XXXXXX").string();
            if (::mkdtemp(pattern.data()))
                folder = pattern;
        }
        ~Models()
        {
            // A forked child that exits normally leaves the parent's models.
            std::error_code ignored;
            if (getpid() == pid && !folder.empty())
                std::filesystem::remove_all(folder, ignored);
        }
        const pid_t pid = getpid();
        std::string folder;
        std::map<std::string, wxString> made; // key -> file, empty when it failed
    };
    static Models models;
    if (models.folder.empty())
        return false;
    auto found = models.made.find(key);
    if (found == models.made.end())
    {
        const wxString file = wxString::FromUTF8(models.folder + "/" + std::to_string(models.made.size()) + ".db");
        const bool whole = make(file) && !wxFileExists(file + "-wal") && !wxFileExists(file + "-journal");
        found = models.made.emplace(key, whole ? file : wxString()).first;
    }
    return !found->second.empty() && wxCopyFile(found->second, path, false);
}

// A competition database file (Windows-1252 texts, as the program opens it)
// made from scripts of resources/.
inline std::unique_ptr<sqlSQLite> MakeSQLite(const wxString& path, std::initializer_list<const char*> scripts)
{
    std::string key = "scripts";
    for (const char* script : scripts)
        key += std::string("\n") + script;
    const auto run = [&scripts](const wxString& file) {
        auto engine = std::make_unique<sqlSQLite>("Base SQLite-" + file, false);
        return engine->Connect(wxString(), file, wxString(), wxString(), 0, wxString()) && RunScripts(*engine, scripts);
    };
    if (!CopyOfModel(key, path, run))
        return nullptr;
    return OpenSQLite(path);
}

// A new competition database file, as myBase::CreateDatabaseFile makes it
// (once per process; later cases get a copy).
inline bool NewDatabaseFile(const wxString& path)
{
    return CopyOfModel("new", path, [](const wxString& file) { return myBase::CreateDatabaseFile(file); });
}

// table -> column -> value class, as the engine reads the database.
using Schema = std::map<wxString, std::map<wxString, int>>;

inline Schema ReadSchema(sqlEngine& engine)
{
    std::unique_ptr<sqlBase> base(engine.GetNewBase(wxString(), wxString()));
    Schema schema;
    for (int t = 0; t < base->GetNbTables(); ++t)
    {
        const sqlTable* table = base->GetTableByIndex(t);
        auto& columns = schema[table->GetName()];
        for (int c = 0; c < table->GetNbColumns(); ++c)
            columns[table->GetColumnName(c)] = table->GetColumnType(c);
    }
    return schema;
}

// The names alone: table -> column names.
inline std::map<wxString, std::vector<wxString>> Names(const Schema& schema)
{
    std::map<wxString, std::vector<wxString>> names;
    for (const auto& [table, columns] : schema)
        for (const auto& [column, type] : columns)
            names[table].push_back(column);
    return names;
}

// Every difference between two schemas, one line each (empty: the same).
inline std::vector<std::string> Differences(const Schema& got, const Schema& want)
{
    std::vector<std::string> out;
    for (const auto& [table, columns] : want)
    {
        const auto found = got.find(table);
        if (found == got.end())
        {
            out.push_back("missing table " + table.ToStdString());
            continue;
        }
        for (const auto& [column, type] : columns)
        {
            const auto c = found->second.find(column);
            if (c == found->second.end())
                out.push_back("missing " + (table + "." + column).ToStdString());
            else if (c->second != type)
                out.push_back("type of " + (table + "." + column).ToStdString() + ": " + std::to_string(c->second) +
                              " instead of " + std::to_string(type));
        }
        for (const auto& [column, type] : found->second)
            if (!columns.count(column))
                out.push_back("extra " + (table + "." + column).ToStdString());
    }
    for (const auto& [table, columns] : got)
        if (!want.count(table))
            out.push_back("extra table " + table.ToStdString());
    return out;
}

// The indexes a database holds beside the tables' keys (and, on SQLite, their
// unique constraints): "table.index(column,...)", sorted.
inline std::vector<std::string> ReadIndexes(sqlEngine& engine)
{
    const wxString sql =
        engine.GetKind() == sqlEngineSQLite
            ? "Select m.tbl_name || '.' || m.name || '(' || (Select group_concat(i.name, ',') From "
              "pragma_index_info(m.name) i) || ')' From sqlite_master m Where m.type = 'index' And m.sql Is Not Null "
              "Order By 1"
            : "Select Cast(Concat(TABLE_NAME, '.', INDEX_NAME, '(', Group_Concat(COLUMN_NAME Order By SEQ_IN_INDEX "
              "Separator ','), ')') As Char(255)) From information_schema.STATISTICS Where TABLE_SCHEMA = Database() "
              "And INDEX_NAME <> 'PRIMARY' Group By TABLE_NAME, INDEX_NAME Order By 1";
    std::vector<std::string> indexes;
    std::unique_ptr<sqlTable> rows(engine.SelectTable(sql));
    for (int r = 0; rows && r < rows->GetNbRows(); ++r)
        indexes.push_back(rows->GetCell(0, r).utf8_string());
    return indexes;
}

// The version rows of a database, in order.
inline std::vector<int> VersionRows(sqlEngine& engine)
{
    std::vector<int> versions;
    std::unique_ptr<sqlTable> rows(engine.SelectTable("Select Version From Base_Version Order By Version"));
    for (int r = 0; rows && r < rows->GetNbRows(); ++r)
        versions.push_back(rows->GetCellInt(0, r, -1));
    return versions;
}

// The rows the upgrade of a database at 219 adds to Base_Version.
inline std::vector<int> StepVersions()
{
    return {220, 221, 222, 223, 228, 229, 230, 231, 232, 233, 234, 235, 236, 237, 238, 239, 240, 241, 242, 244, 249,
            250, 251, 252, 253, 254, 255, 256, 257, 258, 260, 261, 262, 263, 264, 265, 266, 267, 268, 269, 270, 271, 272, 273, 274, 275, 276};
}

// Runs `body` in `count` child processes that start together; answers their
// exit codes (-1 for a child that did not exit normally). The parent must
// hold no open SQLite connection (a connection cannot cross fork).
inline std::vector<int> RunInProcesses(int count, const std::function<int()>& body)
{
    int gate[2];
    if (pipe(gate) != 0)
        return {};
    std::vector<pid_t> children;
    for (int i = 0; i < count; ++i)
    {
        const pid_t pid = fork();
        if (pid == 0)
        {
            close(gate[1]);
            char c;
            // Returns when the parent closes its end: every child goes at once.
            while (read(gate[0], &c, 1) > 0)
            {
            }
            _exit(body());
        }
        children.push_back(pid);
    }
    close(gate[0]);
    close(gate[1]);
    std::vector<int> codes;
    for (const pid_t pid : children)
    {
        int status = 0;
        codes.push_back(pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }
    return codes;
}

// A SQL Server connection that runs nothing: it records every statement and
// keeps a schema in memory that follows the statements it understands
// (creating, dropping and altering tables), so that the upgrade sees its own
// changes as on a server. Its version and the officials' rows it answers
// are set by the test.
class RecordingServer : public sqlODBC
{
public:
    RecordingServer(const sqlBase& schema, int version) : sqlODBC("recording", sqlEngineODBC), m_version(version)
    {
        m_schema.reset(schema.Clone(false));
        m_open = true;
    }
    ~RecordingServer() override { m_open = false; }

    bool Query(const wxString& sql) override
    {
        statements.push_back(sql);
        Apply(sql.ToStdString());
        return true;
    }
    bool Select(const wxString& sql, sqlRecord* record) override
    {
        statements.push_back(sql);
        record->SetNull(-1, true);
        if (sql.Contains("Max(Version)"))
            return record->SetLong(0, m_version);
        if (sql.Contains("sp_getapplock"))
            return record->SetLong(0, 0);
        return false;
    }
    sqlTable* SelectTable(const wxString& sql) override
    {
        statements.push_back(sql);
        auto* table = new sqlTable();
        table->AddColumnLong("Code_evenement");
        table->AddColumnLong("Code_epreuve");
        table->AddColumnLong("Ordre");
        table->AddColumnChar("Identite");
        if (sql.Contains("From Evenement_Officiel"))
            for (const auto& [ordre, identite] : officials)
            {
                const int row = table->AddRow();
                table->SetCellInt(0, row, 1);
                table->SetCellInt(1, row, 1);
                table->SetCellInt(2, row, ordre);
                table->SetCell(3, row, identite);
            }
        return table;
    }
    sqlBase* GetBase(sqlBase* base, const wxString&, const wxString& filter) override
    {
        for (int t = 0; t < m_schema->GetNbTables(); ++t)
        {
            const sqlTable* table = m_schema->GetTableByIndex(t);
            if (filter.empty() || table->GetName() == filter)
                base->AddTable(new sqlTable(*table, false, true, false, true));
        }
        return base;
    }
    bool Begin() override
    {
        ++m_depth;
        return true;
    }
    bool Commit(bool) override
    {
        m_depth = 0;
        return true;
    }
    bool Rollback() override
    {
        m_depth = 0;
        return true;
    }
    int GetTransactionDepth(bool) override { return m_depth; }

    // The recorded statements that contain the text.
    std::vector<wxString> With(const wxString& part) const
    {
        std::vector<wxString> out;
        for (const wxString& s : statements)
            if (s.Contains(part))
                out.push_back(s);
        return out;
    }

    std::vector<wxString> statements;
    std::vector<std::pair<int, wxString>> officials;

private:
    static sqlData* Value(const std::string& name, const std::string& type)
    {
        std::smatch m;
        if (std::regex_search(type, m, std::regex(R"(^(var)?char\((\d+)\))", std::regex::icase)))
            return new sqlChar(m[1].matched ? sqlTypeVarchar : sqlTypeChar, std::stoi(m[2]), wxString());
        if (std::regex_search(type, std::regex("^date", std::regex::icase)))
            return new sqlDate();
        if (std::regex_search(type, std::regex("^(float|double)", std::regex::icase)))
            return new sqlDouble();
        return sqlChronoTyping::NewIntegerValue(name);
    }
    void AddColumn(const std::string& table, const std::string& name, const std::string& type)
    {
        if (sqlTable* t = m_schema->GetTable(table))
            if (t->GetIndexColumn(name) < 0)
                t->AddColumn(new sqlField(Value(name, type), name));
    }
    void Apply(const std::string& sql)
    {
        const auto flags = std::regex::icase;
        std::smatch m;
        if (std::regex_search(sql, m, std::regex(R"(^\s*ALTER TABLE (\w+) ADD (COLUMN )?(\w+) (.*)$)", flags)))
        {
            if (m[3] != "PRIMARY")
                AddColumn(m[1], m[3], m[4]);
        }
        else if (std::regex_search(sql, m, std::regex(R"(^\s*ALTER TABLE (\w+) DROP COLUMN (\w+))", flags)))
        {
            if (sqlTable* t = m_schema->GetTable(wxString(m[1].str())))
                t->RemoveColumnByName(wxString(m[2].str()));
        }
        else if (std::regex_search(sql, m, std::regex(R"(^\s*DROP TABLE (\w+))", flags)))
            m_schema->RemoveTable(wxString(m[1].str()));
        else if (std::regex_search(sql, m, std::regex(R"(^\s*CREATE TABLE (\w+) \((.*)\)\s*$)", flags)))
        {
            m_schema->AddTable(new sqlTable(wxString(m[1].str())));
            int depth = 0;
            std::string item;
            const std::string body = m[2].str() + ",";
            for (const char c : body)
            {
                depth += c == '(' ? 1 : c == ')' ? -1 : 0;
                if (c != ',' || depth > 0)
                {
                    item += c;
                    continue;
                }
                std::smatch column;
                if (std::regex_search(item, column, std::regex(R"(^\s*(\w+) (\S+))")) &&
                    !std::regex_search(item, std::regex(R"(^\s*(PRIMARY|CONSTRAINT|UNIQUE)\b)", flags)))
                    AddColumn(m[1], column[1], column[2]);
                item.clear();
            }
        }
    }

    std::unique_ptr<sqlBase> m_schema;
    int m_version;
    int m_depth = 0;
};

// A competition database at the current version, with its reference rows,
// on one engine: "sqlite" a new file in the folder, "mariadb" a scratch
// database on the test server. `engine` stays null when it cannot be made.
class CompetitionDatabase
{
public:
    // `tag` names the MariaDB database (two at once need two tags).
    CompetitionDatabase(const std::string& kind, const wxString& folder, advMessage* sink,
                        const wxString& tag = "compdb")
    {
        if (kind == "sqlite")
        {
            const wxString path = folder + "/base.db";
            if (NewDatabaseFile(path))
                m_sqlite = OpenSQLite(path);
            if (m_sqlite)
                m_sqlite->SetMessage(sink);
            engine = m_sqlite.get();
            return;
        }
        m_mariadb = std::make_unique<ScratchDatabase<sqlMySQLChrono>>(tag, sink);
        if (!m_mariadb->engine)
            return;
        // The tables are made over a connection of their own without protocol
        // compression, which would otherwise set up a compressor per statement
        // of the scripts; the engine under test keeps its own settings.
        std::unique_ptr<sqlMySQL> maker = m_mariadb->Connect<sqlMySQL>(sink, "compress=0");
        if (maker && RunScripts(*maker, {"database/mariadb/schema.sql", "database/reference.sql"}))
            engine = m_mariadb->engine.get();
    }

    // Runs the statements in order; false (and the statement) at the first
    // that fails.
    ::testing::AssertionResult Run(std::initializer_list<wxString> statements)
    {
        for (const wxString& sql : statements)
            if (!engine->Query(sql))
                return ::testing::AssertionFailure() << sql.ToStdString() << "\n" << Report();
        return ::testing::AssertionSuccess();
    }

    // A further connection to the same database, for a second station.
    std::unique_ptr<sqlEngine> Connect(advMessage* sink = nullptr) const
    {
        if (m_sqlite)
        {
            auto other = OpenSQLite(m_sqlite->GetPath());
            if (other)
                other->SetMessage(sink);
            return other;
        }
        return m_mariadb->Connect<sqlMySQLChrono>(sink);
    }

    sqlEngine* engine = nullptr;

private:
    // The lines the engine reported, when its sink keeps them.
    std::string Report() const
    {
        std::string out;
        if (const auto* lines = dynamic_cast<const MessageLines*>(engine->GetMessage()))
            for (const auto& line : lines->lines)
                out += line.first.ToStdString() + "\n";
        return out;
    }

    std::unique_ptr<sqlSQLite> m_sqlite;
    std::unique_ptr<ScratchDatabase<sqlMySQLChrono>> m_mariadb;
};

// Row after row, the cells of the columns ("A,B") as text joined by "/";
// nothing for no table.
inline std::vector<wxString> Cells(const sqlTable* table, const wxString& columns)
{
    std::vector<wxString> rows;
    const wxArrayString names = wxSplit(columns, ',');
    for (int row = 0; table && row < table->GetNbRows(); ++row)
    {
        wxString text;
        for (size_t i = 0; i < names.size(); ++i)
            text += (i ? "/" : "") + table->GetCellByName(names[i], row);
        rows.push_back(text);
    }
    return rows;
}

// The rows of a select, each the canonical texts of its cells joined by "/"
// (a null cell is empty).
inline std::vector<wxString> StoredRows(sqlEngine& engine, const wxString& sql)
{
    std::unique_ptr<sqlTable> table(engine.SelectTable(sql));
    std::vector<wxString> rows;
    for (int r = 0; table && r < table->GetNbRows(); ++r)
    {
        wxString text;
        for (int c = 0; c < table->GetNbColumns(); ++c)
        {
            const sqlData* cell = table->GetCellData(c, r);
            text += (c ? "/" : "") + (cell && !cell->IsNull() ? cell->UnLoad() : wxString());
        }
        rows.push_back(text);
    }
    return rows;
}

// The lines a sink kept, one a line, for a failure's message.
inline std::string SinkLines(const MessageLines& sink)
{
    std::string out;
    for (const auto& line : sink.lines)
        out += line.first.utf8_string() + "\n";
    return out;
}

// The per-event tables of a base read from a database: those with a
// Code_evenement column.
inline std::vector<const sqlTable*> EventTables(const sqlBase& base)
{
    std::vector<const sqlTable*> tables;
    for (int t = 0; t < base.GetNbTables(); ++t)
        if (base.GetTableByIndex(t)->GetIndexColumn("Code_evenement") >= 0)
            tables.push_back(base.GetTableByIndex(t));
    return tables;
}

// Stores row `n` of the event in one table: the event code, every other
// column from n (numbers n, or n + 0.5; texts "R<n>" cut to the width;
// dates and times in January 2024), the auto-numbered key left to the
// database.
inline bool StoreEventRow(sqlEngine& engine, const sqlTable& shape, int event, int n)
{
    sqlTable table(shape, false, true, false, true);
    sqlRecord* record = table.GetRecord();
    record->SetNull(-1, true);
    for (int c = 0; c < table.GetNbColumns(); ++c)
    {
        const sqlField* field = table.GetColumn(c);
        const wxString name = field->GetName();
        if (name == "Code_evenement" || (name == "Code" && table.GetName() == "Evenement"))
        {
            record->SetLong(c, event);
            continue;
        }
        if (field->IsAutoIncrement())
            continue;
        switch (field->GetType())
        {
        case sqlTypeChar:
        case sqlTypeVarchar:
        case sqlTypeText:
        {
            wxString text = wxString::Format("R%d", n);
            if (field->GetSize() > 0)
                text.Truncate(static_cast<size_t>(field->GetSize()));
            record->Set(c, text);
            break;
        }
        case sqlTypeDouble: record->SetDouble(c, n + 0.5); break;
        case sqlTypeDate:
        case sqlTypeSmallDatetime:
        case sqlTypeDatetime:
            record->SetDateTime(c, wxDateTime(static_cast<wxDateTime::wxDateTime_t>(n), wxDateTime::Jan, 2024,
                                              field->GetType() == sqlTypeDate ? 0 : 10));
            break;
        default: record->SetLong(c, n); break;
        }
    }
    return engine.TableInsert(&table, -1, sqlEngine::kWriteSkipNull);
}

// The rows an event can have in a table keyed by the event code alone: one.
inline int RowsOfEvent(const sqlTable& table, int rows)
{
    return table.GetPrimary().size() == 1 && table.GetColumnName(table.GetPrimary()[0]) == "Code_evenement" ? 1 : rows;
}

// Rows 1 to `rows` of the event in every per-event table (one in those
// keyed by the event alone), and the event.
inline ::testing::AssertionResult StoreEvent(sqlEngine& engine, const sqlBase& base, int event, int rows)
{
    const sqlTable* events = base.GetTable("Evenement");
    if (!events || !StoreEventRow(engine, *events, event, 1))
        return ::testing::AssertionFailure() << "Evenement " << event;
    for (const sqlTable* table : EventTables(base))
        for (int n = 1; n <= RowsOfEvent(*table, rows); ++n)
            if (!StoreEventRow(engine, *table, event, n))
                return ::testing::AssertionFailure() << table->GetName().ToStdString() << " row " << n;
    return ::testing::AssertionSuccess();
}

// table -> the rows of the event (Evenement: the event itself).
inline std::map<wxString, int> EventCounts(sqlEngine& engine, const sqlBase& base, int event)
{
    std::map<wxString, int> counts;
    counts["Evenement"] =
        engine.SelectInt(wxString::Format("Select Count(*) From Evenement Where Code = %d", event), -1);
    for (const sqlTable* table : EventTables(base))
        counts[table->GetName()] = engine.SelectInt(
            wxString::Format("Select Count(*) From %s Where Code_evenement = %d", table->GetName(), event), -1);
    return counts;
}

// Every count of the map equal to `value`: the tables that differ.
inline std::vector<std::string> CountsOtherThan(const std::map<wxString, int>& counts, int value)
{
    std::vector<std::string> out;
    for (const auto& [table, count] : counts)
        if (count != value)
            out.push_back(table.ToStdString() + ": " + std::to_string(count));
    return out;
}

// The event, its races and its registrations loaded into the base, which
// works on the season given.
inline void LoadRegistrations(myBase& base, int event, const wxString& season)
{
    base.SetActiveSaison(season);
    base.LoadEvenement(event);
    base.LoadEpreuve(event, 0);
    base.LoadResultat(event);
}

// A database of its own on the engine `Kind()` names and a competition
// database object read from it, once `FirstStatements()` have run.
template <typename Base>
class CompetitionFixture : public Base
{
protected:
    virtual std::string Kind() const = 0;
    virtual std::initializer_list<wxString> FirstStatements() const { return {}; }

    void SetUp() override
    {
        myBase::SetDataFolder(Resources());
        if (Kind() == "mariadb")
        {
            RT_REQUIRE_MYSQL();
        }
        db = std::make_unique<CompetitionDatabase>(Kind(), folder.path, &sink);
        ASSERT_NE(db->engine, nullptr);
        ASSERT_TRUE(db->Run(FirstStatements()));
        base = std::make_unique<myBase>(db->engine);
    }
    void TearDown() override
    {
        base.reset();
        db.reset();
        myBase::SetDataFolder(wxString());
    }

    RecordingPrompt prompt;
    MessageLines sink;
    TempFolder folder;
    std::unique_ptr<CompetitionDatabase> db;
    std::unique_ptr<myBase> base;
};

// The tests that run alike on SQLite and on the test MariaDB.
class CompetitionTest : public CompetitionFixture<::testing::TestWithParam<std::string>>
{
protected:
    std::string Kind() const override { return GetParam(); }
};

// The tests of computations that one engine serves: SQLite, with the
// ranking statuses loaded.
class SQLiteCompetitionTest : public CompetitionFixture<::testing::Test>
{
protected:
    std::string Kind() const override { return "sqlite"; }
    void SetUp() override
    {
        sqlRankingStatus::Load();
        CompetitionFixture::SetUp();
    }
};

#define RT_ON_EVERY_ENGINE(Suite)                                                                               \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite, ::testing::Values("sqlite", "mariadb"),                           \
                             [](const ::testing::TestParamInfo<std::string>& param) { return param.param; })
