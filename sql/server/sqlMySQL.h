// The engine over a MySQL or MariaDB server: the competition database when
// it lives on a server, and the databases scripts connect to.
//
// Statements go as plain text through the MariaDB client library and every
// result is read whole into client memory, so several cursors can be open on
// one connection at once.
//
// Every session runs with NO_BACKSLASH_ESCAPES in its sql_mode, so a text
// literal whose single quotes are doubled (sqlChar::Quote) is sound whatever
// it holds, backslashes included. The connection character set is utf8mb4:
// statements and results travel as UTF-8 and the server converts per column.
// Tables are InnoDB and the transactions are the server's own.
//
// Connections to a host other than the local machine use TLS and verify the
// server's certificate unless the options text says "ssl=0". Connect, read
// and write time-outs are always set: a stalled server gives an error line,
// never a frozen program.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/object.h>

#include "sqlCursorArray.h"
#include "sqlEngine.h"

struct st_mysql;
struct st_mysql_res;
struct st_mysql_field;
struct st_mysql_stmt;
class sqlBase;

// One open result: the whole result set, read on the client, and the record
// that Foreach fills.
class sqlCursorMySQL : public wxObject
{
public:
    sqlCursorMySQL(int id, sqlRecord* record, st_mysql_res* result) : m_id(id), m_record(record), m_result(result) {}
    sqlCursorMySQL(const sqlCursorMySQL&) = delete;
    sqlCursorMySQL& operator=(const sqlCursorMySQL&) = delete;
    ~sqlCursorMySQL() override { Release(); }

    // Frees the result once and makes the cursor inactive.
    void Release();

    int m_id;
    sqlRecord* m_record; // the caller's
    bool m_active = true;
    st_mysql_res* m_result; // may be none: a statement without result set
    // A value that did not fit its field has been reported for this cursor.
    bool m_rangeReported = false;
};

using sqlCursorMySQLArray = sqlCursorArray<sqlCursorMySQL>;

// What an options text and a host give for a connection.
struct sqlMySQLSettings
{
    bool compress = true;
    bool tls = false;
    // The three TLS files, each with the options' folder in front; empty
    // when not given (the library then uses its defaults).
    wxString clientKey;
    wxString clientCert;
    wxString caCert;
    // In seconds.
    unsigned int connectTimeout = 10;
    unsigned int readTimeout = 60;
    unsigned int writeTimeout = 60;
};

class sqlMySQL : public sqlEngine
{
public:
    // Closed, flush switch on, no sink.
    explicit sqlMySQL(const wxString& name);
    ~sqlMySQL() override;

    // ---------------------------------------------------------------- The engine interface
    // The base report, then, while a connection handle exists and the
    // library holds an error, the warning "Error <number> : <text>" and an
    // empty line.
    void Error(const wxString& message) override;
    bool Select(const wxString& sql, sqlRecord* record) override;
    bool Query(const wxString& sql) override;
    // Creates the client object and applies the options text (see
    // ReadOptions); the host is the one Connect is about to reach.
    bool Open(const wxString& options) override;
    bool Close() override;
    bool Connect(const wxString& host, const wxString& database, const wxString& user, const wxString& password,
                 int port, const wxString& options) override;
    // A plain sqlMySQL with this engine's name, connected with the same
    // parameters; none when that connection fails.
    sqlEngine* Clone() override;
    int32_t LastInsertId() override;
    bool SetAutoIncrement(const wxString& table, int32_t value) override;
    // Server transactions: the outermost Begin starts one, the matching
    // Commit (or Commit(true)) commits it; Rollback undoes it and answers
    // whether a transaction was open and undone.
    bool Begin() override;
    bool Commit(bool all = false) override;
    bool Rollback() override;
    // With `fromServer` the counter first follows the server's own state
    // (a transaction ended or opened by a plain statement).
    int GetTransactionDepth(bool fromServer = false) override;
    int OpenCursor(const wxString& sql, sqlRecord* record) override;
    int OpenCursorRecord(const wxString& sql, sqlRecord* record) override;
    bool CloseCursor(int id) override;
    sqlRecord* Foreach(int id) override;
    int ForeachInto(int id, sqlRow& row) override;
    int GetNbCursors() override { return static_cast<int>(m_cursors.size()); }
    // Every row in multi-row statements, each below the server's
    // max_allowed_packet and small enough for the server to work on one
    // while the next is built; a table of several rows goes in one
    // transaction (unless the caller holds one).
    bool Insert(sqlTable* table, const sqlIndexArray& columns, const wxString& target) override;
    bool InsertAll(sqlTable* table) override;
    bool Replace(sqlTable* table, const sqlIndexArray& columns, const wxString& target) override;
    bool ReplaceAll(sqlTable* table) override;
    // Types columns by their server type alone (sqlMySQLSchema.cpp).
    sqlBase* GetBase(sqlBase* base, const wxString& label, const wxString& filter) override;
    bool FlushTable(const wxString& table) override;
    bool FlushTables() override;
    bool Truncate(const wxString& table) override;
    // An empty storage engine text stands for InnoDB; foreign keys are
    // written only when it is "INNODB" exactly (sqlMySQLSchema.cpp).
    void CreateTable(wxString& out, sqlTable* table, bool withPrimary, bool withForeign,
                     const wxString& options) override;
    wxString GetVersion() override;
    int64_t GetAffectedRows() override { return m_affectedRows; }
    // Server-side prepared statements (QueryBound's too): the values travel
    // apart from the text in the binary protocol.
    sqlTable* SelectTableBound(const wxString& sql, const sqlRecord& values) override;
    // Bulk inserts: one server-side statement per column list (a few lists
    // per insert at most; rows with other lists are sent as text), each
    // row's values bound as their literals stand.
    int InsertBound(const wxString& head, const sqlData* const* values, size_t count,
                    const std::function<wxString()>& literal) override;
    void EndBound() override;
    bool CanFlushBound() const override { return true; }
    wxString UpsertClause(const std::vector<wxString>& key, const std::vector<wxString>& set) const override;

    // ---------------------------------------------------------------- Outside the interface
    // Sends one statement (UTF-8); the library's status, 0 on success.
    int _query(const wxString& sql);
    // Whether protocol compression is switched on for this connection.
    bool IsCompressed();
    // The server's lower_case_table_names, 0 when it cannot be read.
    int GetLowerCaseTableNames();
    // When off, FlushTable and FlushTables send nothing and succeed.
    void SetFlush(bool on) { m_flush = on; }
    bool IsFlush() const { return m_flush; }
    bool IsConnected() const { return m_connected; }
    // The client library's connection, for code that talks to the server
    // directly; none before Open.
    st_mysql* GetHandle() const { return m_handle; }
    // Multi-row statements stay below this size: the server's
    // max_allowed_packet, read at connection (a smaller one may be set).
    int64_t GetMaxPacket() const { return m_maxPacket; }
    void SetMaxPacket(int64_t bytes) { m_maxPacket = bytes; }

    // ---------------------------------------------------------------- Options text
    // Items "key=value" separated by ";", each part
    // trimmed; an item that is not exactly one pair is skipped after a
    // consistency report; a later key replaces an earlier one.
    static std::map<wxString, wxString> ReadKeyValues(const wxString& text);
    // The settings for a host: "compress" (default "1"), "ssl" (default "1"
    // for a host that is not local, else "0"; TLS always verifies the
    // server's certificate), "ssl_directory" put in front of
    // "ssl_client_key", "ssl_client_cert" and "ssl_ca_cert", and
    // "connect_timeout", "read_timeout", "write_timeout" in seconds. A value
    // other than "0" switches a flag on.
    static sqlMySQLSettings ReadOptions(const wxString& options, const wxString& host);
    // Empty, "localhost", 127.x.x.x or ::1.
    static bool IsLocalHost(const wxString& host);
    // ", Foreign Key Fk_<table>_With_<referenced>_<n> (A,B) References
    // <referenced> (C,D) \n" for each foreign key of the table, n from 1.
    static wxString ForeignKeyClauses(const sqlTable& table);
    // The type of a column in CREATE TABLE, by its value's type code;
    // date-times whose name starts with "DATE_" (any case) are "date"; an
    // inverse time or an unknown code is "text" after a consistency report.
    static wxString ColumnTypeText(const sqlField& field);
    // The column lines of this dialect: bare names, "auto_increment" only
    // with the keys, " DEFAULT CURRENT_TIMESTAMP ", no current-date default.
    static const sqlColumnDialect& ColumnDialect();
    // CREATE TABLE in this dialect: the column lines, the foreign keys when
    // they are asked for and the options name the storage engine "INNODB"
    // (exact case), the primary key when asked for, then ") ENGINE = " and
    // the options' storage engine (`defaultEngine` when they are empty).
    static wxString CreateTableText(const sqlTable& table, const sqlColumnDialect& dialect, bool withPrimary,
                                    bool withForeign, const wxString& options, const wxString& defaultEngine);
    // The text as a LIKE pattern that matches only itself ("\" escapes
    // "_", "%" and itself), inside a quoted literal.
    static wxString LikeLiteral(const wxString& text);

protected:
    // Reads the schema; `chrono` types integer columns by name.
    sqlBase* ReadSchema(sqlBase* base, const wxString& label, const wxString& filter, bool chrono);
    // A new field for a result column, typed by the library's column type.
    sqlField* NewResultField(const st_mysql_field& column);

private:
    bool Connected(const char* operation, const wxString& sql);
    // The base report, then the server's error line as Error writes it.
    void ReportServerError(const wxString& message, unsigned int number, const char* text);
    int Send(const std::string& bytes);
    // Every result of the last statement read and dropped.
    void DiscardResults();
    int OpenCursorWith(const wxString& sql, sqlRecord* record, bool addFields);
    // A server-side prepared statement whose values are bound at each run.
    class BoundStatement;
    std::unique_ptr<Statement> NewStatement(const wxString& sql) override;
    // The statement prepared; null (reported as `operation`) on failure.
    std::unique_ptr<BoundStatement> PrepareBound(const char* operation, const wxString& sql);
    // Reads a fetched row into the record's first fields; false when a
    // value did not fit its field (it is then saturated).
    bool ReadRow(char** row, const unsigned long* lengths, st_mysql_res* result, sqlRecord* record,
                 wxString* outOfRange) const;
    // The same into the cells of a row of the record's shape (the record
    // names the columns in reports).
    bool ReadRow(char** row, const unsigned long* lengths, st_mysql_res* result, const sqlRecord& record, sqlRow& into,
                 wxString* outOfRange) const;
    bool WriteRows(sqlTable* table, const sqlIndexArray& columns, const wxString& target, const char* verb);
    // A one-value select run without touching the caller's affected-row
    // count; false when it gives no value.
    bool SelectValue(const char* sql, wxString& value);

    // The statements and buffers of the bulk insert under way.
    struct BoundInserts;
    std::unique_ptr<BoundInserts> m_bound;
    st_mysql* m_handle = nullptr;
    bool m_connected = false;
    sqlCursorMySQLArray m_cursors;
    // Reused for the texts of fetched values.
    mutable wxString m_scratch;
    bool m_flush = true;
    int m_depth = 0;
    int64_t m_affectedRows = -1;
    int64_t m_maxPacket = 1024 * 1024;
    // The host Connect is reaching, for Open's TLS default.
    wxString m_pendingHost;
    // The parameters of the last successful Connect, for Clone.
    wxString m_host;
    wxString m_user;
    wxString m_password;
    wxString m_database;
    int m_port = 0;
    wxString m_options;
};

// The engine of the competition database on a server: integer columns whose
// names mark them as times or ranks read as sqlChrono and sqlRanking
// (sqlChronoTyping).
class sqlMySQLChrono : public sqlMySQL
{
public:
    explicit sqlMySQLChrono(const wxString& name) : sqlMySQL(name) {}
    ~sqlMySQLChrono() override;

    sqlBase* GetBase(sqlBase* base, const wxString& label, const wxString& filter) override;
};
