// The engine over a local SQLite database file (or an in-memory database):
// the application's own competition database, the databases scripts open,
// and snapshots of in-memory tables.
//
// The program's SQL is written in the MySQL dialect; the engine registers
// the SQL functions such statements call (instr, substring, leftstring,
// rightstring, concat, year, month, day). Time and rank columns keep their
// value classes through their declared types "int_chrono" and "int_ranking"
// (the older "int_clt" is read too) and, for plain integer columns, through
// the shared column-name table (sqlChronoTyping).
//
// Files run in WAL mode with synchronous=NORMAL: a commit is durable against
// a crash of the program and the database cannot be corrupted by a power
// loss, while a transaction costs no disk flush per statement. The log is
// copied back into the file on a thread of the engine's (sqlSQLiteCheckpoint).
//
// Texts cross to SQLite in UTF-8 in UTF-8 mode (scripts' databases,
// snapshots), otherwise in the program's local 8-bit set, Windows-1252 (the
// application's own database, as written by earlier versions).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <wx/object.h>

#include "sqlCursorArray.h"
#include "sqlEngine.h"

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;
class sqlBase;
class sqlSQLiteCheckpoint;

class sqlSQLite;

// An open select: its prepared statement and the record it reads into.
class sqlCursorSQLite : public wxObject
{
public:
    sqlCursorSQLite(int id, sqlRecord* record, sqlite3_stmt* statement, bool firstRowPending)
        : m_id(id), m_record(record), m_statement(statement), m_firstRowPending(firstRowPending)
    {
    }
    sqlCursorSQLite(const sqlCursorSQLite&) = delete;
    sqlCursorSQLite& operator=(const sqlCursorSQLite&) = delete;
    ~sqlCursorSQLite() override { Finalize(); }

    // Finalizes the statement once, or hands it back to the engine that
    // keeps it prepared for its text.
    void Finalize();

    int m_id;
    sqlRecord* m_record; // the caller's; none when the result had no row
    bool m_alive = true;
    sqlite3_stmt* m_statement;
    // The statement stands on its first row, which the next Foreach returns
    // without stepping.
    bool m_firstRowPending;
    // The engine that keeps the statement once the cursor ends (none: it is
    // finalized), its text and the schema it was prepared on.
    sqlSQLite* m_keeper = nullptr;
    wxString m_sql;
    int64_t m_schema = -1;
};

using sqlCursorSQLiteArray = sqlCursorArray<sqlCursorSQLite>;

class sqlSQLite : public sqlEngine
{
    friend class sqlCursorSQLite;

public:
    // Closed; no sink. The application names its engine "Base SQLite-" and
    // the file path.
    sqlSQLite(const wxString& name, bool utf8);
    ~sqlSQLite() override;

    // ---------------------------------------------------------------- The engine interface
    // The base report, then "Error <code> : <message>" of SQLite as a
    // warning line while a connection exists.
    void Error(const wxString& message) override;
    bool Select(const wxString& sql, sqlRecord* record) override;
    bool Query(const wxString& sql) override;
    bool Open(const wxString& options) override;
    bool Close() override;
    // Only the database, the file path (or ":memory:"), is used.
    bool Connect(const wxString& host, const wxString& database, const wxString& user, const wxString& password,
                 int port, const wxString& options) override;
    // A second connection to the same file (WAL lets it read while this one
    // writes), with the same text mode and wait for locks; null for an
    // in-memory database (no other connection sees it) or when the file
    // cannot be opened.
    sqlEngine* Clone() override;
    int32_t LastInsertId() override;
    bool SetAutoIncrement(const wxString& table, int32_t value) override;
    // One level: a Begin inside an open transaction fails (reported) and
    // leaves the depth as it was.
    bool Begin() override;
    bool Commit(bool all = false) override;
    bool Rollback() override;
    // With `fromServer`, the counter is first brought in line with SQLite's
    // own state (a transaction SQLite ended by itself, or one opened by a
    // plain statement).
    int GetTransactionDepth(bool fromServer = false) override;
    int Lock(const wxString& table, const wxString& column, const wxString& where) override;
    int Unlock() override;
    int OpenCursor(const wxString& sql, sqlRecord* record) override;
    int OpenCursorRecord(const wxString& sql, sqlRecord* record) override;
    bool CloseCursor(int id) override;
    sqlRecord* Foreach(int id) override;
    int ForeachInto(int id, sqlRow& row) override;
    int InsertBound(const wxString& head, const sqlData* const* values, size_t count,
                    const std::function<wxString()>& literal) override;
    void EndBound() override;
    bool CanFlushBound() const override { return true; }
    bool CanReadKept() const override { return true; }
    wxString UpsertClause(const std::vector<wxString>& key, const std::vector<wxString>& set) const override;
    int GetNbCursors() override { return static_cast<int>(m_cursors.size()); }
    // One multi-row statement for the whole table.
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
    int64_t GetAffectedRows() override { return m_affectedRows; }
    sqlTable* SelectTableBound(const wxString& sql, const sqlRecord& values) override;

    // ---------------------------------------------------------------- Type mapping and values
    // A new field named after the column, typed by its declared type (empty:
    // by the storage class of its value); none for blob-like types.
    static sqlField* GetFieldFromType(const wxString& name, const wxString& declaredType, int storageClass);
    static sqlField* GetFieldFromStorage(const wxString& name, int storageClass);
    // One column of the statement's current row (sqlite3_column_value) into
    // the value.
    void ReadColumn(sqlite3_value* cell, sqlData* value) const;
    // Binds the value as a statement parameter; SQLite's result code. A
    // text is copied by SQLite, or with `kept` encoded into that buffer,
    // which must outlive the binding.
    int BindValue(sqlite3_stmt* statement, int index, const sqlData* value, std::string* kept = nullptr) const;
    // Gives the single integer primary-key column the auto-increment bit.
    static bool MarkAutoIncrementKey(sqlTable* table);

    // ---------------------------------------------------------------- Snapshots
    // SQLite databases made from tables in memory. Tables
    // whose names hold "@" are left out of a database's snapshot; names are
    // adjusted for SQL ("@" becomes "virtual_", columns starting with "_" or
    // "@" get "virtual" in front, "." and "@" in column names become "_").
    // `complete` (when given) tells whether every table was written whole.
    static sqlSQLite* CreateSnapshot(const sqlBase* base, const wxString& path, bool noKeys,
                                     bool* complete = nullptr);
    static sqlSQLite* CreateSnapshot(const sqlTable* table, const wxString& path, bool noKeys,
                                     bool* complete = nullptr);
    // Written to a temporary file beside the path, then renamed over it: a
    // failure leaves an earlier file at the path untouched.
    static bool SnapshotToFile(const sqlBase* base, const wxString& path, bool noKeys);
    static bool SnapshotToFile(const sqlTable* table, const wxString& path, bool noKeys);
    static sqlSQLite* SnapshotInMemory(const sqlBase* base, bool noKeys);
    static sqlSQLite* SnapshotInMemory(const sqlTable* table, bool noKeys);
    // Creates the table (a copy with adjusted names) and, with rows, inserts
    // them; false when either fails.
    bool WriteTable(const sqlTable* table, bool withRows, bool noKeys);

    bool IsUTF8() const { return m_utf8; }
    const wxString& GetPath() const { return m_path; }
    sqlite3* GetHandle() const { return m_handle; }
    // How long a statement waits for another connection's lock before it
    // fails, in milliseconds (5 s unless set otherwise).
    int GetBusyTimeout() const { return m_busyTimeout; }
    void SetBusyTimeout(int milliseconds);
    // "Begin Immediate Transaction" through a statement prepared once,
    // unreported: SQLite's result code (SQLITE_BUSY while another connection
    // writes, for a caller that waits its own way).
    int BeginImmediate();
    // How many times the log was copied back into the file on the engine's
    // thread since the file was opened.
    size_t GetCheckpointCount() const;

protected:
    // The transaction statements, prepared once (timing begins and commits
    // at every impulse): run as Query runs a statement, the same failures
    // reported.
    enum KeptTransaction
    {
        KEPT_BEGIN,
        KEPT_COMMIT,
        KEPT_ROLLBACK,
        KEPT_BEGIN_IMMEDIATE,
        KEPT_TRANSACTIONS
    };
    static const char* TransactionText(KeptTransaction which);
    virtual bool RunKeptTransaction(KeptTransaction which);
    // The statement run once: SQLite's result code, nothing reported.
    int StepKeptTransaction(KeptTransaction which);

private:
    // Text to and from SQLite in the engine's mode.
    std::string Encode(const wxString& text) const;
    // The same into a buffer kept by the caller (reused from row to row).
    void Encode(const wxString& text, std::string& bytes) const;
    wxString Decode(const unsigned char* text, int length) const;
    // Decode into a buffer the engine reuses from one value to the next, so
    // that reading a row allocates nothing for its texts; valid until the
    // next call.
    const wxString& DecodeReused(const unsigned char* text, int length) const;
    // Decodes into m_wideBuffer, or (a Windows-1252 text beyond ASCII) into
    // m_textBuffer: true in the first case.
    bool DecodeWide(const unsigned char* text, int length) const;
    // Prepares the whole statement; null (and SQLite's code in `code`) on
    // failure.
    sqlite3_stmt* Prepare(const wxString& sql, int* code = nullptr) const;
    // A prepared statement whose values are bound at each run (QueryBound).
    class BoundStatement;
    std::unique_ptr<Statement> NewStatement(const wxString& sql) override;
    // The text's one statement prepared; null (reported as `operation`) when
    // it does not prepare or holds a second statement.
    sqlite3_stmt* PrepareSingle(const char* operation, const wxString& sql);
    // The values bound to the statement's parameters in order (texts in the
    // `kept` buffers when given); false, reported, when the statement does
    // not take exactly that many values or one does not bind.
    bool BindValues(const char* operation, sqlite3_stmt* statement, const wxString& sql, const sqlData* const* values,
                    size_t count, std::vector<std::string>* kept);
    // Steps to the first row and types the (empty) record by the result's
    // columns; the cursor takes the statement.
    int OpenCursorOn(sqlite3_stmt* statement, sqlRecord* record);
    // A step that failed with a generic error is followed by a reset, which
    // gives SQLite's specific error for the report.
    int Step(sqlite3_stmt* statement) const;
    // Reads the current row into the record's first fields.
    void ReadRow(sqlite3_stmt* statement, sqlRecord* record) const;
    // The same into the cells of a row of the record's shape.
    void ReadRow(sqlite3_stmt* statement, sqlRow& row) const;
    // The cursor's next row, the first one pending aside: SQLITE_ROW, else
    // the end or a failure (reported, the record made null).
    int Advance(sqlCursorSQLite& cursor);
    bool RegisterFunctions();
    // Runs a statement of the engine's own, without affecting the
    // affected-row count of the caller's statements.
    bool Exec(const char* sql);
    // The counter follows SQLite: 0 once SQLite has no transaction open.
    void SyncDepth();
    bool WriteRows(sqlTable* table, const sqlIndexArray& columns, const wxString& target, const char* verb);
    // Binds what the value's SQL literal stands for; false when that
    // literal is neither null, an integer nor a quoted text.
    bool BindLiteral(sqlite3_stmt* statement, int index, const sqlData* value) const;
    bool BindText(sqlite3_stmt* statement, int index, const wxString& text) const;

    // The selects of ended cursors stay prepared for their texts (the most
    // recent first, at most kKeptCursors): a cursor opened again on the same
    // text takes its statement back, unless the schema changed since it was
    // prepared (by this connection or another).
    struct KeptCursor
    {
        wxString sql;
        sqlite3_stmt* statement;
        int64_t schema;
    };
    static constexpr size_t kKeptCursors = 8;
    // The database's schema version (PRAGMA schema_version); -1 when it
    // cannot be read.
    int64_t SchemaVersion();
    // The kept statement of the text prepared on the schema, taken from the
    // kept ones; null when there is none.
    sqlite3_stmt* TakeKeptCursor(const wxString& sql, int64_t schema);
    // An ended cursor's statement reset and kept (finalized when the schema
    // is unknown or the text is kept already).
    void KeepCursor(const wxString& sql, sqlite3_stmt* statement, int64_t schema);
    void FinalizeKeptCursors();
    std::vector<KeptCursor> m_keptCursors;
    sqlite3_stmt* m_schemaStatement = nullptr;
    sqlite3_stmt* m_transactionStatements[KEPT_TRANSACTIONS] = {};

    sqlite3* m_handle = nullptr;
    wxString m_path;
    std::unique_ptr<sqlSQLiteCheckpoint> m_checkpoint; // files only
    sqlCursorSQLiteArray m_cursors;
    int m_depth = 0;
    int m_busyTimeout = 5000;
    bool m_utf8;
    int64_t m_affectedRows = -1;
    sqlite3_stmt* m_bound = nullptr; // the bulk insert's statement
    wxString m_boundHead;
    mutable std::vector<std::string> m_bindBuffers; // the bound texts, one per parameter
    mutable wxString m_bindScratch;                 // a literal's text while it is bound
    mutable std::wstring m_wideBuffer;
    mutable wxString m_textBuffer;
};
