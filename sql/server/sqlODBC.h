// The engine over Microsoft SQL Server, reached through ODBC: the driver
// manager (unixODBC on Linux) and the server's ODBC driver (FreeTDS or the
// vendor's driver), addressed by a data source name.
//
// The program writes its SQL in the MySQL dialect; Query and OpenCursor
// rewrite the three MySQL constructions it uses into T-SQL (temporary tables
// made from a select and dropped, a row limit at the end of a select). Rows
// are read through static read-only cursors with the fixed-size values of a
// record bound straight to their storage; texts without a maximum, and texts
// longer than the buffer they were bound to, are read whole with SQLGetData.
// Transactions nest on the server with explicit Begin/Commit Transaction, so
// the engine's depth and the server's @@trancount are the same number.
//
// Statements, names and credentials cross the interface as UTF-16 (the wide
// ODBC calls); column texts cross as 8-bit characters in Windows-1252, so a
// FreeTDS data source needs "ClientCharset = CP1252".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <wx/object.h>
#include <wx/string.h>

#include "sqlCursorArray.h"
#include "sqlEngine.h"

class sqlBase;
class sqlData;
class sqlRecord;
class sqlTable;

// The driver's length-or-indicator words (SQLLEN: 64 bits on this platform;
// the implementation checks that the two types agree).
using sqlODBCLength = std::int64_t;

// How the columns of one statement reach the values of its record.
struct sqlODBCBinding
{
    // One word per field, written by the driver at every fetch for a bound
    // column.
    std::unique_ptr<sqlODBCLength[]> indicators;
    // Whether field i is bound to its value's storage; the others are read
    // after each fetch, in column order.
    std::vector<bool> bound;
};

// One open statement and the record it fills row by row.
class sqlCursorODBC : public wxObject
{
public:
    sqlCursorODBC(int id, sqlRecord* record, void* statement, sqlODBCBinding binding)
        : m_id(id), m_record(record), m_statement(statement), m_binding(std::move(binding))
    {
    }
    sqlCursorODBC(const sqlCursorODBC&) = delete;
    sqlCursorODBC& operator=(const sqlCursorODBC&) = delete;
    ~sqlCursorODBC() override { Release(); }

    // Frees the statement handle and the indicators once; inactive after.
    void Release();

    int m_id;
    sqlRecord* m_record; // the caller's
    bool m_active = true;
    void* m_statement;   // owned ODBC statement handle
    sqlODBCBinding m_binding;
};

using sqlCursorODBCArray = sqlCursorArray<sqlCursorODBC>;

class sqlODBC : public sqlEngine
{
public:
    // Closed, no sink; the application passes kind 3. Texts read by this
    // engine lose their trailing blanks.
    sqlODBC(const wxString& name, int kind);
    ~sqlODBC() override;

    // ---------------------------------------------------------------- The engine interface
    // The first row into the record; the statement is run as given.
    bool Select(const wxString& sql, sqlRecord* record) override;
    // Rewritten to T-SQL, then run.
    bool Query(const wxString& sql) override;
    // Allocates the environment and connection handles; connects nothing.
    bool Open(const wxString& options) override;
    bool Close() override;
    // The database argument is the data source name; host and port are not
    // used. An empty user sends no user and no password: the data source's
    // own credentials apply. The connection then reads date literals as year-month-day.
    bool Connect(const wxString& host, const wxString& database, const wxString& user, const wxString& password,
                 int port, const wxString& options) override;
    // A second connection to the same data source with the same
    // credentials; null when it cannot connect.
    sqlEngine* Clone() override;
    int32_t LastInsertId() override;
    bool SetAutoIncrement(const wxString& table, int32_t value) override;
    // One more level on the server ("Begin Transaction"); the depth counts
    // it only when the server took it.
    bool Begin() override;
    // One level, or every level the server holds.
    bool Commit(bool all = false) override;
    // Every level; false when no transaction was open.
    bool Rollback() override;
    // With `fromServer`, @@trancount (-1 when it cannot be read), which the
    // engine's own count then follows.
    int GetTransactionDepth(bool fromServer = false) override;
    // Serializable isolation, one more transaction level and a no-op update
    // of the column over the rows; 1 when the update ran, else 0.
    int Lock(const wxString& table, const wxString& column, const wxString& where) override;
    // Commits every level, then back to READ COMMITTED; 0 on success.
    int Unlock() override;
    int OpenCursor(const wxString& sql, sqlRecord* record) override;
    int OpenCursorRecord(const wxString& sql, sqlRecord* record) override;
    bool CloseCursor(int id) override;
    sqlRecord* Foreach(int id) override;
    int GetNbCursors() override { return static_cast<int>(m_cursors.size()); }
    bool Insert(sqlTable* table, const sqlIndexArray& columns, const wxString& target) override;
    bool InsertAll(sqlTable* table) override;
    bool Replace(sqlTable* table, const sqlIndexArray& columns, const wxString& target) override;
    bool ReplaceAll(sqlTable* table) override;
    sqlBase* GetBase(sqlBase* base, const wxString& label, const wxString& filter) override;
    bool FlushTable(const wxString&) override { return true; }
    bool FlushTables() override { return true; }
    bool Truncate(const wxString& table) override;
    void CreateTable(wxString& out, sqlTable* table, bool withPrimary, bool withForeign,
                     const wxString& options) override;
    wxString GetVersion() override;
    // Rows touched by the last Query (SQLRowCount); -1 when unknown.
    int64_t GetAffectedRows() override { return m_affectedRows; }
    // Prepared statements with the values bound as parameters (SQLPrepare,
    // SQLBindParameter, SQLExecute); the text is rewritten as Query does.
    sqlTable* SelectTableBound(const wxString& sql, const sqlRecord& values) override;
    // Bulk inserts: one prepared statement per column list (a few lists per
    // insert at most; rows with other lists are sent as text), each row's
    // values bound as their literals stand.
    int InsertBound(const wxString& head, const sqlData* const* values, size_t count,
                    const std::function<wxString()>& literal) override;
    void EndBound() override;

    // ---------------------------------------------------------------- Statements and values
    bool AllocStmt(void** statement);
    bool FreeStmt(void* statement);
    // Reads column `column` (from 1) of the current row whole into the text
    // value: null for a null or empty column. False when nothing was read.
    bool ToData(void* statement, int column, sqlData* value);
    // The ODBC C type under which a value of the type code is bound.
    int GetType(int code);
    // The message, then the first diagnostic record of the handle (when
    // given) as "Error <native> : <text>".
    void ReportError(const wxString& text, int handleType = 0, void* handle = nullptr);
    const wxString& GetDataSource() const { return m_dataSource; }

    // ---------------------------------------------------------------- The MySQL-to-T-SQL rewriting (pure text)
    static void ConvertSQL(wxString& sql);
    static void ConvertCreateTemporary(wxString& sql);
    static void ConvertDropTemporary(wxString& sql);
    static void ConvertLimit(wxString& sql);

    // ---------------------------------------------------------------- Schema reading
    // The catalog queries over the compatibility views; the filter (one
    // table name, empty for all) is written as a literal.
    static wxString GetColumnsQuery(const wxString& filter);
    static wxString GetKeysQuery(const wxString& filter);
    static wxString GetKeyColumnQuery(const wxString& table, int indexId, int position);
    // The records the catalog rows are read into: "tableName", "columnName",
    // "columnType", "columnSize", "columnStatus"; "tableName", "indexId",
    // "indexKeycnt"; "columnName".
    static std::unique_ptr<sqlRecord> NewColumnsRecord();
    static std::unique_ptr<sqlRecord> NewKeysRecord();
    static std::unique_ptr<sqlRecord> NewKeyColumnRecord();
    // Column style bits from syscolumns.status.
    static int GetStyleFromStatus(int status);
    // A new value for a column of the type name and size, or none when the
    // column is left out (an unknown type is reported).
    sqlData* NewValueFromType(const wxString& table, const wxString& column, const wxString& type, int size);
    // The name of key column `position` (from 1) of an index; empty when
    // there is none.
    using KeyColumnReader = std::function<wxString(const wxString& table, int indexId, int position)>;
    // Builds the base from catalog rows already read: the columns rows (in
    // their order, table by table) and the key rows; `keyColumn` answers
    // index_col. The primary-key list of every table read is rebuilt.
    // With `wholeBase` every table of the base rebuilds its primary-key list
    // from the style bits; otherwise only the tables read here.
    void BuildBase(sqlBase* base, const sqlTable& columns, const sqlTable& keys, const KeyColumnReader& keyColumn,
                   const wxString& label, bool wholeBase);
    // The column type CreateTable writes for a type code.
    static wxString GetColumnTypeSQL(const sqlField& field);

    // Whether a server of this name (SQL_DBMS_NAME: "Microsoft SQL Server",
    // or Sybase's "SQL Server" behind FreeTDS) takes T-SQL session settings.
    static bool IsTransactSQLServer(const wxString& dbmsName) { return dbmsName.Contains("SQL Server"); }

    // ---------------------------------------------------------------- UTF-16 for the wide calls
    // SQLWCHAR is 16 bits here.
    // Zero-terminated.
    static std::vector<uint16_t> ToWide(const wxString& text);
    // The same into a buffer kept from call to call.
    static void ToWide(const wxString& text, std::vector<uint16_t>& out);
    static wxString FromWide(const uint16_t* text, size_t length);

    // What SQLGetData may read (SQL_GETDATA_EXTENSIONS bits), read from the
    // driver at Connect. Lowering it makes the engine bind as it must for a
    // driver that reads unbound columns only after the bound ones and never
    // a bound column again.
    uint32_t GetDataExtensions() const { return m_getDataExtensions; }
    void SetGetDataExtensions(uint32_t mask) { m_getDataExtensions = mask; }

private:
    // Runs a statement as it stands; false (reported with `where`) unless
    // the driver took it. Frees the handle. `rows` receives SQLRowCount.
    bool Execute(const wxString& sql, const char* where, int64_t* rows);
    // The outcome `rc` of executing the statement: `rows` receives
    // SQLRowCount (0 for no data, -1 unknown); false (reported with `where`)
    // when the driver failed it. The handle stays the caller's.
    bool Executed(int rc, void* statement, const char* where, int64_t* rows);
    // The rewritten statement prepared, its parameters bound to the
    // record's values and executed; null (reported) on failure, else the
    // handle (the caller frees it). `cursor`: with the cursor attributes.
    void* ExecuteBound(const char* operation, const wxString& sql, const sqlData* const* values, size_t count,
                       bool cursor);
    // A statement kept as its text, bound and run as one statement each
    // time (QueryBound).
    class TextStatement;
    std::unique_ptr<Statement> NewStatement(const wxString& sql) override;
    // Types the (empty) record by the executed statement's result columns
    // and opens a cursor on it.
    int OpenCursorOn(void* statement, sqlRecord* record);
    // A statement handle with the static read-only cursor attributes,
    // executed; none (reported) on failure.
    void* ExecuteCursor(const wxString& sql, const char* where, bool noDataOk);
    // Binds the record's values to the statement's columns.
    sqlODBCBinding Bind(void* statement, sqlRecord* record);
    // After a fetch that returned a row: nulls, unbound and cut texts, and
    // the fractions of date-times.
    void Transfer(void* statement, sqlRecord* record, const sqlODBCBinding& binding);
    // Reads the column as 8-bit text in chunks, whole; false for null.
    bool ReadText(void* statement, int column, std::string& out);
    // The ODBC cursor id for a fresh statement.
    int AddCursor(sqlRecord* record, void* statement, sqlODBCBinding binding);
    // Sets the connection's date order to year-month-day; only a server that
    // speaks T-SQL gets the statement.
    void SetDateOrder();
    // The server's transaction count, without touching the engine's depth.
    int ReadServerDepth();
    // After a failed statement inside a transaction: the server may have
    // ended it (a deadlock victim is rolled back), so follow its count.
    void ResyncDepth();
    bool SetConnectAttr(int attribute, intptr_t value);

    // The statements and buffers of the bulk insert under way.
    struct BoundInserts;
    std::unique_ptr<BoundInserts> m_bound;
    wxString m_dataSource;
    // What Connect was given, for Clone.
    wxString m_user;
    wxString m_password;
    wxString m_options;
    void* m_environment = nullptr;
    void* m_connection = nullptr;
    bool m_connected = false;
    sqlCursorODBCArray m_cursors;
    int m_depth = 0;
    int64_t m_affectedRows = -1;
    bool m_transactSQL = false;
    uint32_t m_getDataExtensions = 0;
    // Reused for every text of at most this many bytes.
    static constexpr size_t kFetchBufferSize = 1024;
    char m_fetchBuffer[kFetchBufferSize + 1] = {};
};
