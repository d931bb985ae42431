/*
 * Runs a SQLite database behind the engine interface: it opens the file, executes statements,
 * reads result columns into typed values and tracks the open transaction. Texts leave through
 * Encode and return through DecodeWide, in UTF-8 or CP1252 as the engine was built. Selects,
 * cursors and bound statements all read their rows through ReadColumn. Several prepared statements
 * outlive the call that made them, and Close has to finalize them before SQLite lets the
 * connection go. The decoding buffers are shared by all reads, so an engine serves one thread at a
 * time.
 */
#include "sqlSQLite.h"

#include <algorithm>
#include <cctype>
#include <typeinfo>

#include <sqlite3.h>

#include "advCharset.h"
#include "advTools.h"
#include "sqlChrono.h"
#include "sqlChronoTyping.h"
#include "sqlDate.h"
#include "sqlSQLiteCheckpoint.h"
#include "sqlTable.h"

namespace
{
// The types that take an integer cell through SetLong.
bool IsLongType(int type)
{
    return type == sqlTypeLong || type == sqlTypeChrono || type == sqlTypeChronoInv || type == sqlTypeRanking;
}

bool IsTextType(int type)
{
    return type == sqlTypeChar || type == sqlTypeVarchar || type == sqlTypeText;
}

// A database in a file of its own, by plain path: neither in memory nor
// named by a URI. Such a file can be opened again by another connection.
bool IsPlainFile(const wxString& path)
{
    return !path.empty() && path != ":memory:" && !path.StartsWith("file:");
}
} // namespace

// Gives the statement up once; m_alive makes a further call do nothing. With a keeper, KeepCursor
// takes over the statement and either stores it for the next cursor on the same SQL or finalizes
// it. In both cases the cursor must not use it again.
void sqlCursorSQLite::Finalize()
{
    if (!m_alive)
        return;
    m_alive = false;
    if (m_keeper)
        m_keeper->KeepCursor(m_sql, m_statement, m_schema);
    else
        sqlite3_finalize(m_statement);
    m_statement = nullptr;
}

sqlSQLite::sqlSQLite(const wxString& name, bool utf8) : sqlEngine(name, nullptr), m_utf8(utf8)
{
    m_kind = sqlEngineSQLite;
}

sqlSQLite::~sqlSQLite()
{
    m_cursors.Clear();
    Close();
}

// ---------------------------------------------------------------- texts

std::string sqlSQLite::Encode(const wxString& text) const
{
    std::string bytes;
    Encode(text, bytes);
    return bytes;
}

// Writing into the caller's string lets repeated bindings reuse its storage. The mode has to match
// the one used for decoding: é is the single byte E9 in CP1252 but the two bytes C3 A9 in UTF-8.
void sqlSQLite::Encode(const wxString& text, std::string& bytes) const
{
    if (m_utf8)
        advCharset::ToUTF8(text, bytes);
    else
        advCharset::ToCP1252(text, bytes);
}

wxString sqlSQLite::Decode(const unsigned char* text, int length) const
{
    return DecodeReused(text, length);
}

// The return value tells which buffer holds the result: true for m_wideBuffer, false for
// m_textBuffer. The caller must read that one before the next decoding overwrites it. A null
// pointer or a length of 0 or less counts as an empty text.
bool sqlSQLite::DecodeWide(const unsigned char* text, int length) const
{
    const size_t n = text && length > 0 ? static_cast<size_t>(length) : 0;
    const char* bytes = reinterpret_cast<const char*>(text);
    // Most texts are plain ASCII, the same in either mode.
    if (m_utf8)
        advCharset::FromUTF8(bytes, n, m_wideBuffer);
    else if (advCharset::AsciiPrefix(bytes, n) == n)
    {
        // Widened in the buffer's own storage: assigning the byte range
        // would build a temporary wide string for each text.
        m_wideBuffer.resize(n);
        std::copy(text, text + n, m_wideBuffer.begin());
    }
    else
    {
        m_textBuffer = advCharset::FromCP1252(bytes, n);
        return false;
    }
    return true;
}

// The result refers to m_textBuffer and lasts only until the next decoding; Decode returns a copy
// for callers that keep the text.
const wxString& sqlSQLite::DecodeReused(const unsigned char* text, int length) const
{
    if (DecodeWide(text, length))
        m_textBuffer.assign(m_wideBuffer.data(), m_wideBuffer.size());
    return m_textBuffer;
}

// ---------------------------------------------------------------- errors

void sqlSQLite::Error(const wxString& message)
{
    sqlEngine::Error(message);
    // SQLite's own code and message are added as a warning. They describe the connection's latest
    // failure, so callers report before they make another call that could replace it. Where SQLite
    // has nothing to add, the methods below call sqlEngine::Error directly.
    if (m_handle)
    {
        const char* text = sqlite3_errmsg(m_handle);
        const wxString detail = Decode(reinterpret_cast<const unsigned char*>(text), static_cast<int>(strlen(text)));
        Warning(wxString::Format("Error %u : %s", static_cast<unsigned>(sqlite3_errcode(m_handle)), detail));
    }
}

// ---------------------------------------------------------------- statements

sqlite3_stmt* sqlSQLite::Prepare(const wxString& sql, int* code) const
{
    // Stands until SQLite gives a code of its own, so a call without a connection reports misuse.
    if (code)
        *code = SQLITE_MISUSE;
    if (!m_handle)
        return nullptr;
    const std::string bytes = Encode(sql);
    sqlite3_stmt* statement = nullptr;
    // Only the first statement of the text is compiled, and the rest is ignored because no tail is
    // asked for; PrepareSingle does check it. An empty text gives SQLITE_OK with a null statement,
    // so a null result does not always come with an error code.
    const int rc = sqlite3_prepare_v2(m_handle, bytes.c_str(), static_cast<int>(bytes.size()), &statement, nullptr);
    if (code)
        *code = rc;
    if (rc != SQLITE_OK)
    {
        sqlite3_finalize(statement);
        return nullptr;
    }
    return statement;
}

// On a general error the reset returns the specific code and leaves the statement ready to run
// again. Other codes, SQLITE_ROW and SQLITE_DONE among them, pass through with the statement
// untouched.
int sqlSQLite::Step(sqlite3_stmt* statement) const
{
    int rc = sqlite3_step(statement);
    if (rc == SQLITE_ERROR)
        rc = sqlite3_reset(statement);
    return rc;
}

void sqlSQLite::ReadRow(sqlite3_stmt* statement, sqlRecord* record) const
{
    // Every field ends as if set null and then read: the fields past the
    // result's columns are set null, the others are written whole by
    // ReadColumn.
    const sqlFieldArray& fields = record->GetFields();
    const int count = static_cast<int>(fields.size());
    const int n = std::min(sqlite3_column_count(statement), count);
    for (int i = 0; i < n; ++i)
        ReadColumn(sqlite3_column_value(statement, i), fields[static_cast<size_t>(i)]->GetDataPtr());
    for (int i = n; i < count; ++i)
        fields[static_cast<size_t>(i)]->SetNull();
}

// Works as the record version does, but cells of the row without a value object are skipped. With
// 3 columns and 5 cells, cells 0 to 2 are read and 3 and 4 are set null; columns beyond the last
// cell are dropped.
void sqlSQLite::ReadRow(sqlite3_stmt* statement, sqlRow& row) const
{
    const int count = row.GetCount();
    const int n = std::min(sqlite3_column_count(statement), count);
    for (int i = 0; i < n; ++i)
        if (sqlData* value = row.GetData(i))
            ReadColumn(sqlite3_column_value(statement, i), value);
    for (int i = n; i < count; ++i)
        if (sqlData* value = row.GetData(i))
            value->SetNull();
}

void sqlSQLite::ReadColumn(sqlite3_value* cell, sqlData* value) const
{
    // The column's value is read through the sqlite3_value_* calls, which
    // the sqlite3_column_* calls wrap with the connection's lock and error
    // check: the connection is opened without locks (one thread at a time)
    // and the value was taken once, so each column costs one library call.
    if (!value)
        return;
    const int storage = sqlite3_value_type(cell);
    // The common cases first, without asking the value its type: a null,
    // and a text into a plain text, which takes the decoded characters
    // straight into its own.
    if (storage == SQLITE_NULL)
    {
        value->SetNull();
        return;
    }
    sqlChar* chars = storage == SQLITE_TEXT ? sqlChar::AsPlainText(value) : nullptr;
    if (chars)
    {
        // The text before its length, as SQLite asks.
        const unsigned char* text = sqlite3_value_text(cell);
        if (DecodeWide(text, sqlite3_value_bytes(cell)))
            chars->LoadWide(m_wideBuffer.data(), m_wideBuffer.size());
        else
            chars->Load(m_textBuffer);
        return;
    }
    // From here on the cell's storage class and the value's type together choose the conversion,
    // because SQLite can store any class in most columns, whatever type was declared.
    const int type = value->GetType();
    // A value that may keep part of its former content when a text does not
    // read is made null first.
    auto fromText = [&](const wxString& text) {
        if (!IsTextType(type))
            value->SetNull();
        value->SetString(text, wxString());
    };
    switch (storage)
    {
    case SQLITE_INTEGER:
        if (IsLongType(type))
            value->SetLong(sqlite3_value_int(cell));
        else if (type == sqlTypeShort)
            value->SetShort(static_cast<int16_t>(sqlite3_value_int(cell)));
        else if (type == sqlTypeDouble)
            value->SetDouble(static_cast<double>(sqlite3_value_int64(cell)));
        else
        {
            // A number read as text is fine; into a date it is misuse.
            advTools::Assert(IsTextType(type));
            fromText(wxString::Format("%lld", static_cast<long long>(sqlite3_value_int64(cell))));
        }
        break;
    case SQLITE_FLOAT:
        if (type == sqlTypeDouble)
            value->SetDouble(sqlite3_value_double(cell));
        else
        {
            // The %lf format keeps six decimals, so 0.5 read into a text becomes 0.500000.
            advTools::Assert(IsTextType(type));
            fromText(wxString::Format("%lf", sqlite3_value_double(cell)));
        }
        break;
    case SQLITE_BLOB:
        // Blobs are not expected; after the assertion the bytes are read as text.
        advTools::Assert(false);
        [[fallthrough]];
    case SQLITE_TEXT:
    {
        const unsigned char* text = sqlite3_value_text(cell);
        const int bytes = sqlite3_value_bytes(cell);
        // Load may leave part of the former content when the text does not parse, as with fromText
        // above. Text types are replaced whole and need no clearing.
        if (!IsTextType(type))
            value->SetNull();
        value->Load(DecodeReused(text, bytes));
        break;
    }
    default:
        value->SetNull();
        break;
    }
}

// Longs and doubles are bound as numbers; the other types go as text in the engine's encoding.
// With kept, SQLite holds a pointer to that string, which must stay unchanged until the parameter
// is bound again or cleared. Without it, SQLite makes its own copy, since the local string ends
// with this call. An empty text binds as an empty text, not as null, because the data pointer of a
// string is never null.
int sqlSQLite::BindValue(sqlite3_stmt* statement, int index, const sqlData* value, std::string* kept) const
{
    if (!value || value->IsNull())
        return sqlite3_bind_null(statement, index);
    switch (value->GetType())
    {
    case sqlTypeLong:
        return sqlite3_bind_int(statement, index, value->GetLong(0));
    case sqlTypeDouble:
        return sqlite3_bind_double(statement, index, value->GetDouble(0));
    default:
    {
        // A text's own characters, without the copy UnLoad makes.
        if (kept && typeid(*value).name() == typeid(sqlChar).name())
        {
            Encode(static_cast<const sqlChar*>(value)->GetText(), *kept);
            return sqlite3_bind_text(statement, index, kept->data(), static_cast<int>(kept->size()), SQLITE_STATIC);
        }
        if (kept)
        {
            Encode(value->UnLoad(), *kept);
            return sqlite3_bind_text(statement, index, kept->data(), static_cast<int>(kept->size()), SQLITE_STATIC);
        }
        const std::string bytes = Encode(value->UnLoad());
        return sqlite3_bind_text(statement, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    }
    }
}

// Reads the first row only. The record is set null beforehand, so after no row or a failure it
// holds no values from earlier; the result is true only when a row was read.
bool sqlSQLite::Select(const wxString& sql, sqlRecord* record)
{
    if (!advTools::Assert(record != nullptr))
        return false;
    record->SetNull(-1);
    sqlite3_stmt* statement = Prepare(sql);
    if (!statement)
    {
        Error("sqlSQLite::Select : _prepare_v2\n" + sql);
        return false;
    }
    const int rc = Step(statement);
    bool found = false;
    if (rc == SQLITE_ROW)
    {
        advTools::Assert(sqlite3_column_count(statement) == record->GetCount());
        ReadRow(statement, record);
        found = true;
    }
    else if (rc != SQLITE_DONE)
        Error("sqlSQLite::Select : Bad Request\n" + sql);
    // Finalizing returns the error of the last step again, so its result is checked only after a
    // step that succeeded.
    const int finalized = sqlite3_finalize(statement);
    if (rc == SQLITE_ROW || rc == SQLITE_DONE)
        advTools::Assert(finalized == SQLITE_OK);
    return found;
}

// The text may hold several statements, which sqlite3_exec runs in turn up to the first failure;
// those before it keep their effect unless a transaction is rolled back. m_affectedRows stays -1
// after a failure.
bool sqlSQLite::Query(const wxString& sql)
{
    m_affectedRows = -1;
    if (!m_handle)
    {
        Error("sqlSQLite::Query : Bad Request\n" + sql);
        return false;
    }
    const std::string bytes = Encode(sql);
    // The total is taken first because sqlite3_changes64 keeps the count of the last insert,
    // update or delete. After an update of 3 rows, a Create Table would otherwise still report 3.
    const int64_t before = sqlite3_total_changes64(m_handle);
    char* message = nullptr;
    const int rc = sqlite3_exec(m_handle, bytes.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK)
    {
        wxString text = "sqlSQLite::Query : Bad Request\n" + sql;
        if (message)
            text += "\n" + Decode(reinterpret_cast<const unsigned char*>(message), static_cast<int>(strlen(message)));
        // The message belongs to SQLite and is freed once its text has been copied; freeing null
        // does nothing.
        sqlite3_free(message);
        Error(text);
        return false;
    }
    // A statement that changed nothing leaves the total where it was; the
    // count of the last statement is only read when something changed.
    m_affectedRows = sqlite3_total_changes64(m_handle) == before ? 0 : sqlite3_changes64(m_handle);
    return true;
}

// Returns a statement the caller must finalize, or null once the failure has been reported. An
// empty text compiles to no statement at all, which also counts as a failure here.
sqlite3_stmt* sqlSQLite::PrepareSingle(const char* operation, const wxString& sql)
{
    if (!m_handle)
    {
        Error(wxString(operation) + " : Bad Request\n" + sql);
        return nullptr;
    }
    const std::string bytes = Encode(sql);
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(m_handle, bytes.c_str(), static_cast<int>(bytes.size()), &statement, &tail) != SQLITE_OK ||
        !statement)
    {
        sqlite3_finalize(statement);
        Error(wxString(operation) + " : _prepare_v2\n" + sql);
        return nullptr;
    }
    // A second statement would run without the values: refused.
    const char* end = bytes.c_str() + bytes.size();
    // Only semicolons and white space may follow. "Select 1; " passes, while "Select 1; Select 2"
    // is refused, as is a comment after the semicolon.
    const bool single = std::all_of(tail ? tail : end, end,
                                    [](char c) { return c == ';' || std::isspace(static_cast<unsigned char>(c)); });
    if (single)
        return statement;
    sqlite3_finalize(statement);
    sqlEngine::Error(wxString(operation) + L" : une seule instruction attendue\n" + sql);
    return nullptr;
}

// Binds all values or none: on a fault the bindings are cleared, so SQLite keeps no pointer into
// the texts. The number of values must equal the number of parameters in the SQL. Faults go to
// sqlEngine::Error, without SQLite's last message.
bool sqlSQLite::BindValues(const char* operation, sqlite3_stmt* statement, const wxString& sql,
                           const sqlData* const* values, size_t count, std::vector<std::string>* kept)
{
    const int expected = sqlite3_bind_parameter_count(statement);
    wxString fault;
    if (static_cast<size_t>(expected) != count)
        fault = wxString::Format(L" : %d valeurs pour %d paramètres\n", static_cast<int>(count), expected);
    // The list grows before the first binding, since growing it later could move strings that
    // SQLite already points to.
    if (kept && kept->size() < count)
        kept->resize(count);
    // Parameters are numbered from 1 and values from 0. A fault found above, such as a wrong
    // count, keeps the loop from starting.
    for (size_t i = 0; fault.empty() && i < count; ++i)
        if (BindValue(statement, static_cast<int>(i) + 1, values[i], kept ? &(*kept)[i] : nullptr) != SQLITE_OK)
            fault = " : bind\n";
    if (fault.empty())
        return true;
    sqlite3_clear_bindings(statement);
    sqlEngine::Error(wxString(operation) + fault + sql);
    return false;
}

// A statement prepared once: each run binds the values (their texts kept in
// buffers of the statement until the next run), steps to the end and resets.
class sqlSQLite::BoundStatement : public sqlEngine::Statement
{
public:
    BoundStatement(sqlSQLite& engine, const wxString& sql, sqlite3_stmt* statement)
        : Statement(sql), m_engine(engine), m_statement(statement)
    {
    }
    // The destructor's body runs before the members are destroyed, so the statement ends before
    // the texts it may still point to.
    ~BoundStatement() override { sqlite3_finalize(m_statement); }

    // Rows the statement may return are stepped over and dropped. The count is -1 from the start
    // and takes its real value only on success.
    bool Execute(const sqlData* const* values, size_t count) override
    {
        const char* operation = "sqlSQLite::QueryBound";
        m_engine.m_affectedRows = -1;
        if (!m_engine.BindValues(operation, m_statement, GetSQL(), values, count, &m_texts))
            return false;
        sqlite3* handle = m_engine.m_handle;
        const int64_t before = sqlite3_total_changes64(handle);
        int rc = SQLITE_ROW;
        while (rc == SQLITE_ROW)
            rc = m_engine.Step(m_statement);
        // The error is reported before the reset and the clearing, while the connection still
        // holds this failure.
        if (rc != SQLITE_DONE)
            m_engine.Error(wxString(operation) + " : Bad Request\n" + GetSQL());
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
        if (rc != SQLITE_DONE)
            return false;
        m_engine.m_affectedRows = sqlite3_total_changes64(handle) == before ? 0 : sqlite3_changes64(handle);
        return true;
    }

    // AppendRowsRead supplies the row to fill; the callback answers 1 for a row read and 0 to
    // stop. Stopping covers both the end of the result and an error, and failed tells them apart
    // afterwards.
    int ReadInto(const sqlData* const* values, size_t count, sqlTable& table) override
    {
        if (!m_engine.BindValues("sqlSQLite::SelectIntoTableBound", m_statement, GetSQL(), values, count, &m_texts))
            return -1;
        bool failed = false;
        const int rows = table.AppendRowsRead([&](sqlRow& row) {
            const int rc = m_engine.Step(m_statement);
            if (rc == SQLITE_ROW)
            {
                m_engine.ReadRow(m_statement, row);
                return 1;
            }
            failed = rc != SQLITE_DONE;
            return 0;
        });
        return Finish(failed, rows);
    }

    // Steps once and ignores further rows. Without a row the answer is 0 and the record keeps its
    // former values, unlike Select, which sets it null first.
    int ReadFirst(const sqlData* const* values, size_t count, sqlRecord& record) override
    {
        if (!m_engine.BindValues("sqlSQLite::SelectIntBound", m_statement, GetSQL(), values, count, &m_texts))
            return -1;
        const int rc = m_engine.Step(m_statement);
        if (rc == SQLITE_ROW)
            m_engine.ReadRow(m_statement, &record);
        return Finish(rc != SQLITE_ROW && rc != SQLITE_DONE, rc == SQLITE_ROW ? 1 : 0);
    }

private:
    // The statement made ready for its next run; the rows read, or -1
    // (reported) after a failure.
    int Finish(bool failed, int rows)
    {
        // A statement must be reset before its parameters can be bound again. Clearing also drops
        // the pointers to the texts, which the next run overwrites.
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
        if (!failed)
            return rows;
        m_engine.Error("sqlSQLite::SelectIntoTableBound : Bad Request\n" + GetSQL());
        return -1;
    }

    // The engine is held by reference and must outlive its statements.
    sqlSQLite& m_engine;
    sqlite3_stmt* m_statement;
    // One buffer for each parameter, reused from run to run.
    std::vector<std::string> m_texts;
};

std::unique_ptr<sqlEngine::Statement> sqlSQLite::NewStatement(const wxString& sql)
{
    sqlite3_stmt* statement = PrepareSingle("sqlSQLite::QueryBound", sql);
    if (!statement)
        return nullptr;
    // The new object takes over the prepared statement and finalizes it when destroyed.
    return std::make_unique<BoundStatement>(*this, sql, statement);
}

sqlTable* sqlSQLite::SelectTableBound(const wxString& sql, const sqlRecord& values)
{
    const char* operation = "sqlSQLite::SelectTableBound";
    sqlite3_stmt* statement = PrepareSingle(operation, sql);
    if (!statement)
        return nullptr;
    // The pointers stay those of the record's values; BindValues only reads them.
    std::vector<const sqlData*> list;
    for (int i = 0; i < values.GetCount(); ++i)
        list.push_back(values.GetValue(i));
    // No buffers are given, so SQLite copies the texts: the statement goes on to be stepped by a
    // cursor after the binding call has returned.
    if (!BindValues(operation, statement, sql, list.data(), list.size(), nullptr))
    {
        sqlite3_finalize(statement);
        return nullptr;
    }
    sqlRecord record;
    // OpenCursorOn owns the statement from here on and also finalizes it when its first step
    // fails. It adds the fields of the result to the record, which then describes the columns of
    // the table.
    return TableFromCursor(OpenCursorOn(statement, &record), record);
}

bool sqlSQLite::Exec(const char* sql)
{
    return m_handle && sqlite3_exec(m_handle, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// ---------------------------------------------------------------- connection

bool sqlSQLite::Open(const wxString&)
{
    if (m_path.empty())
    {
        Error("sqlSQLite::Open : Database Name is Empty");
        return false;
    }
    const std::string path = m_path == ":memory:" ? std::string(":memory:") : std::string(m_path.fn_str());
    sqlite3* handle = nullptr;
    // One thread at a time uses an engine: the connection needs no lock of
    // its own.
    const int rc = sqlite3_open_v2(path.c_str(), &handle,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // Set even when the open failed, because SQLite usually returns a handle that carries the
    // error, and Error reads its message from there.
    m_handle = handle;
    // Before the first statement: the journal-mode pragma reads the file, and
    // another connection writing it must make this one wait, not fail.
    if (rc == SQLITE_OK)
        sqlite3_busy_timeout(m_handle, m_busyTimeout);
    // A file that is not a database only shows on the first statement.
    if (rc != SQLITE_OK || !Exec("PRAGMA journal_mode = WAL") || !Exec("PRAGMA synchronous = NORMAL"))
    {
        Error("sqlSQLite::Open : Open Database " + m_path + " failed");
        // A failed open still leaves a handle to release; closing a null one does nothing.
        sqlite3_close(handle);
        m_handle = nullptr;
        return false;
    }
    RegisterFunctions();
    if (IsPlainFile(m_path))
    {
        m_checkpoint = std::make_unique<sqlSQLiteCheckpoint>(path);
        // SQLite's automatic checkpoint uses this same hook, so setting it replaces the default
        // one for this connection. The hook gets the raw pointer to the checkpoint object, which
        // therefore has to outlive the connection.
        sqlite3_wal_hook(m_handle, &sqlSQLiteCheckpoint::Hook, m_checkpoint.get());
    }
    m_depth = 0;
    m_open = true;
    return true;
}

size_t sqlSQLite::GetCheckpointCount() const
{
    return m_checkpoint ? m_checkpoint->GetCount() : 0;
}

// Takes effect at once on an open connection and is remembered for the next Open.
void sqlSQLite::SetBusyTimeout(int milliseconds)
{
    m_busyTimeout = milliseconds;
    if (m_handle)
        sqlite3_busy_timeout(m_handle, m_busyTimeout);
}

// The order matters: cursors first, then the kept statements, then the connection, then the
// checkpoint object. Closing an engine that has no connection succeeds.
bool sqlSQLite::Close()
{
    if (!m_handle)
    {
        m_open = false;
        return true;
    }
    // Statements left open would keep the connection from closing.
    m_cursors.Clear();
    // A finalized cursor may hand its statement to the kept list, so the list is emptied only
    // after the cursors are cleared.
    FinalizeKeptCursors();
    EndBound();
    CloseStatements();
    m_open = false;
    // The engine's close, the file's last, folds the log back.
    if (m_checkpoint)
        m_checkpoint->Stop();
    // sqlite3_close refuses while a statement is still open. The handle is then kept, so that the
    // error can be read and a later Close can try again.
    if (sqlite3_close(m_handle) != SQLITE_OK)
    {
        Error("sqlSQLite::Close : sqlite3_close failed");
        return false;
    }
    m_handle = nullptr;
    // The connection held a pointer to this object for its hook, so it is released only once the
    // connection is closed.
    m_checkpoint.reset();
    m_depth = 0;
    return true;
}

// Of the arguments, only the database path and the options are used. A second call on an open
// engine is refused and leaves the current connection as it is.
bool sqlSQLite::Connect(const wxString&, const wxString& database, const wxString&, const wxString&, int,
                        const wxString& options)
{
    if (m_open)
    {
        Error("sqlSQLite::Connect: already open");
        return false;
    }
    m_path = database;
    return Open(options);
}

// Gives a second, independent connection to the same file, owned by the caller, or null. A memory
// database is refused because another connection to :memory: would open a new, empty one.
sqlEngine* sqlSQLite::Clone()
{
    if (!m_open || !IsPlainFile(m_path))
        return nullptr;
    auto* clone = new sqlSQLite(m_name, m_utf8);
    clone->m_busyTimeout = m_busyTimeout;
    if (clone->Connect(wxString(), m_path, wxString(), wxString(), 0, wxString()))
        return clone;
    delete clone;
    return nullptr;
}

int32_t sqlSQLite::LastInsertId()
{
    return m_handle ? static_cast<int32_t>(sqlite3_last_insert_rowid(m_handle)) : 0;
}

// SQLite keeps the largest id given so far in sqlite_sequence, so a value of 10 makes the next
// automatic id 11 unless the table already holds a larger one. Only tables declared with
// Autoincrement have a row there.
bool sqlSQLite::SetAutoIncrement(const wxString& table, int32_t value)
{
    return Query(wxString::Format("Update sqlite_sequence Set Seq = %d Where name = ", value) + sqlChar::Quote(table) +
                 " ");
}

wxString sqlSQLite::GetVersion()
{
    return wxString::FromAscii(sqlite3_libversion());
}

// SQLite has no Truncate statement; a Delete without a condition empties the table.
bool sqlSQLite::Truncate(const wxString& table)
{
    return Query("Delete From " + table);
}

// The name excluded stands for the row whose insert met the conflict. Key {id} with set {a, b}
// gives " On Conflict (id) Do Update Set a=excluded.a, b=excluded.b". Both lists need at least one
// name for the clause to be valid SQL.
wxString sqlSQLite::UpsertClause(const std::vector<wxString>& key, const std::vector<wxString>& set) const
{
    wxString clause = L" On Conflict (";
    for (size_t k = 0; k < key.size(); ++k)
        clause << (k ? L"," : L"") << key[k];
    clause << L") Do Update Set ";
    for (size_t k = 0; k < set.size(); ++k)
        clause << (k ? L", " : L"") << set[k] << L"=excluded." << set[k];
    return clause;
}

// ---------------------------------------------------------------- transactions

void sqlSQLite::SyncDepth()
{
    // SQLite ends a transaction by itself after some errors, and a plain statement can end one
    // too. Being in autocommit mode means none is open. This only lowers the depth;
    // GetTransactionDepth can also raise it.
    if (!m_handle || sqlite3_get_autocommit(m_handle))
        m_depth = 0;
}

const char* sqlSQLite::TransactionText(KeptTransaction which)
{
    // The texts are indexed by KeptTransaction and must stay in the order of its values.
    static const char* const texts[KEPT_TRANSACTIONS] = {"Begin Transaction", "Commit Transaction",
                                                         "Rollback Transaction", "Begin Immediate Transaction"};
    return texts[which];
}

int sqlSQLite::StepKeptTransaction(KeptTransaction which)
{
    if (!m_handle)
        return SQLITE_MISUSE;
    // A reference to the slot: the statement is compiled on first use and stays there until
    // FinalizeKeptCursors. A failed compilation leaves it null, so the next call tries again.
    sqlite3_stmt*& statement = m_transactionStatements[which];
    int rc = statement ? SQLITE_OK : sqlite3_prepare_v2(m_handle, TransactionText(which), -1, &statement, nullptr);
    if (rc == SQLITE_OK)
    {
        rc = sqlite3_step(statement);
        // Reset at once, so the statement is ready for the next call whether the step succeeded or
        // not.
        sqlite3_reset(statement);
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Takes the write lock at the start instead of at the first write. The SQLite code is returned
// without a report, so the caller can tell a busy database from other failures.
int sqlSQLite::BeginImmediate()
{
    m_affectedRows = -1;
    const int rc = StepKeptTransaction(KEPT_BEGIN_IMMEDIATE);
    if (rc == SQLITE_OK)
        m_depth = 1;
    return rc;
}

// Does for a kept statement what Query does for a text: it reports a failure and sets
// m_affectedRows, to -1 on failure and 0 on success, since these statements change no rows.
bool sqlSQLite::RunKeptTransaction(KeptTransaction which)
{
    m_affectedRows = -1;
    const char* sql = TransactionText(which);
    if (!m_handle)
    {
        Error("sqlSQLite::Query : Bad Request\n" + wxString::FromAscii(sql));
        return false;
    }
    const int rc = StepKeptTransaction(which);
    if (rc != SQLITE_OK)
    {
        const char* message = sqlite3_errmsg(m_handle);
        Error("sqlSQLite::Query : Bad Request\n" + wxString::FromAscii(sql) + "\n" +
              Decode(reinterpret_cast<const unsigned char*>(message), static_cast<int>(strlen(message))));
        return false;
    }
    m_affectedRows = 0;
    return true;
}

bool sqlSQLite::Begin()
{
    SyncDepth();
    // Inside an open transaction SQLite refuses the statement (reported) and
    // the depth stays as it is.
    if (!RunKeptTransaction(KEPT_BEGIN))
        return false;
    // SQLite does not nest Begin, so the depth is never more than 1.
    m_depth = 1;
    return true;
}

// With all, the statement is sent even when the depth is 0, which also commits a transaction
// opened by a plain statement. Without it, a commit at depth 0 asserts and returns true with
// nothing sent.
bool sqlSQLite::Commit(bool all)
{
    SyncDepth();
    if (!all && m_depth == 0)
    {
        advTools::Assert(false);
        return true;
    }
    const bool ok = RunKeptTransaction(KEPT_COMMIT);
    if (ok)
        m_depth = 0;
    // A failed commit may leave the transaction open, as when the database is busy, and the depth
    // then stays 1 for another try. If SQLite rolled it back instead, the depth drops to 0 here.
    SyncDepth();
    return ok;
}

bool sqlSQLite::Rollback()
{
    const bool ok = RunKeptTransaction(KEPT_ROLLBACK);
    // The depth is cleared whatever the outcome; SQLite reports an error when no transaction was
    // open.
    m_depth = 0;
    SyncDepth();
    return ok;
}

// Without fromServer the remembered depth is returned, which may be out of date if SQLite ended
// the transaction on its own.
int sqlSQLite::GetTransactionDepth(bool fromServer)
{
    if (fromServer)
    {
        SyncDepth();
        // A transaction opened by a plain statement counts as one level.
        if (m_handle && m_depth == 0 && !sqlite3_get_autocommit(m_handle))
            m_depth = 1;
    }
    advTools::Assert(m_depth == 0 || m_depth == 1);
    return m_depth;
}

// SQLite has no lock on single rows: setting a column to itself changes no value but takes the
// write lock on the whole database, even when no row matches. The lock lasts as long as the
// transaction, which is opened here if none is.
int sqlSQLite::Lock(const wxString& table, const wxString& column, const wxString& where)
{
    if (!IsSafeIdentifier(table) || !IsSafeIdentifier(column))
    {
        Error("sqlSQLite::Lock : invalid name\n" + table + "." + column);
        return 0;
    }
    const bool began = GetTransactionDepth(true) == 0;
    if (began && !Begin())
        return 0;
    wxString sql = "Update " + table + " Set " + column + "=" + column;
    if (!where.empty())
        sql += " Where " + where;
    const bool ok = Query(sql);
    // Only a transaction begun by this call is rolled back; one that was already open is left to
    // the caller.
    if (!ok && began)
        Rollback();
    return ok ? 1 : 0;
}

// Ends the whole transaction, and with it every change made since it began.
int sqlSQLite::Unlock()
{
    return Commit(true) ? 1 : 0;
}

// ---------------------------------------------------------------- cursors

int sqlSQLite::OpenCursor(const wxString& sql, sqlRecord* record)
{
    if (!advTools::Assert(record != nullptr))
        return -1;
    // The record starts null, and Foreach fills it with one row at a time.
    record->SetNull(-1);
    const int64_t schema = SchemaVersion();
    // A taken statement leaves the kept list, so two open cursors never share one even when their
    // SQL is the same.
    sqlite3_stmt* statement = TakeKeptCursor(sql, schema);
    if (!statement)
        statement = Prepare(sql);
    if (!statement)
    {
        Error("sqlSQLite::OpenCursor : _prepare_v2\n" + sql);
        return -1;
    }
    auto cursor = std::make_unique<sqlCursorSQLite>(m_cursors.NewId(), record, statement, false);
    // Without a known schema version the cursor gets no keeper, and its statement is finalized at
    // the end instead of being kept.
    if (schema >= 0)
    {
        cursor->m_keeper = this;
        cursor->m_sql = sql;
        cursor->m_schema = schema;
    }
    return m_cursors.Add(std::move(cursor));
}

// Reads the number SQLite raises at each schema change, or -1 when it cannot be read. The
// statement is prepared once, because the number is asked for at each OpenCursor.
int64_t sqlSQLite::SchemaVersion()
{
    if (!m_handle)
        return -1;
    if (!m_schemaStatement &&
        sqlite3_prepare_v2(m_handle, "PRAGMA schema_version", -1, &m_schemaStatement, nullptr) != SQLITE_OK)
    {
        sqlite3_finalize(m_schemaStatement);
        m_schemaStatement = nullptr;
        return -1;
    }
    const int64_t version =
        sqlite3_step(m_schemaStatement) == SQLITE_ROW ? sqlite3_column_int64(m_schemaStatement, 0) : -1;
    // Left on its row, the statement would keep a read transaction open. The number is copied out
    // before this.
    sqlite3_reset(m_schemaStatement);
    return version;
}

sqlite3_stmt* sqlSQLite::TakeKeptCursor(const wxString& sql, int64_t schema)
{
    for (auto kept = m_keptCursors.begin(); kept != m_keptCursors.end(); ++kept)
        if (kept->sql == sql)
        {
            sqlite3_stmt* statement = kept->statement;
            // Compared before the erase, which makes the entry invalid. A statement kept under
            // another schema version is finalized, and the caller prepares a new one.
            const bool current = schema >= 0 && kept->schema == schema;
            m_keptCursors.erase(kept);
            if (current)
                return statement;
            sqlite3_finalize(statement);
            return nullptr;
        }
    return nullptr;
}

// Takes ownership in every case. A second statement for the same SQL, as two cursors open together
// leave behind, is finalized so that each text is kept once.
void sqlSQLite::KeepCursor(const wxString& sql, sqlite3_stmt* statement, int64_t schema)
{
    const bool known = std::any_of(m_keptCursors.begin(), m_keptCursors.end(),
                                   [&sql](const KeptCursor& kept) { return kept.sql == sql; });
    if (!m_handle || schema < 0 || known)
    {
        sqlite3_finalize(statement);
        return;
    }
    // Reset, the statement holds no lock while it waits.
    sqlite3_reset(statement);
    // The newest goes in front, so the entry dropped at the back when the list is full is the one
    // kept longest ago.
    m_keptCursors.insert(m_keptCursors.begin(), {sql, statement, schema});
    if (m_keptCursors.size() > kKeptCursors)
    {
        sqlite3_finalize(m_keptCursors.back().statement);
        m_keptCursors.pop_back();
    }
}

// Also ends the schema and transaction statements. Each pointer is set null, so the next use
// prepares its statement again and a second call does no harm.
void sqlSQLite::FinalizeKeptCursors()
{
    for (const KeptCursor& kept : m_keptCursors)
        sqlite3_finalize(kept.statement);
    m_keptCursors.clear();
    sqlite3_finalize(m_schemaStatement);
    m_schemaStatement = nullptr;
    for (sqlite3_stmt*& statement : m_transactionStatements)
    {
        sqlite3_finalize(statement);
        statement = nullptr;
    }
}

// Unlike OpenCursor, this builds the record's fields from the result, so the record must come in
// empty.
int sqlSQLite::OpenCursorRecord(const wxString& sql, sqlRecord* record)
{
    if (!advTools::Assert(record != nullptr))
        return -1;
    advTools::Assert(record->GetCount() == 0);
    sqlite3_stmt* statement = Prepare(sql);
    if (!statement)
    {
        Error("sqlSQLite::OpenCursorRecord : _prepare_v2");
        return -1;
    }
    return OpenCursorOn(statement, record);
}

// Steps once before building the fields, because an expression such as Count(*) has no declared
// type and the storage class of the first row then helps to choose one. Takes ownership of the
// statement, also on failure.
int sqlSQLite::OpenCursorOn(sqlite3_stmt* statement, sqlRecord* record)
{
    const int rc = Step(statement);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
    {
        Error("sqlSQLite::OpenCursorRecord : Step");
        sqlite3_finalize(statement);
        return -1;
    }
    const bool hasRow = rc == SQLITE_ROW;
    const int columns = sqlite3_column_count(statement);
    for (int i = 0; i < columns; ++i)
    {
        const char* name = sqlite3_column_name(statement, i);
        const char* declared = sqlite3_column_decltype(statement, i);
        const wxString columnName =
            Decode(reinterpret_cast<const unsigned char*>(name), name ? static_cast<int>(strlen(name)) : 0);
        const wxString declaredType = Decode(reinterpret_cast<const unsigned char*>(declared),
                                             declared ? static_cast<int>(strlen(declared)) : 0);
        // Read before ReadRow, since SQLite leaves the type undefined once a value has been
        // converted. With no row to look at, SQLITE_NULL stands for unknown.
        const int storage = hasRow ? sqlite3_column_type(statement, i) : SQLITE_NULL;
        sqlField* field = GetFieldFromType(columnName, declaredType, storage);
        // Every result column keeps its place, so that rows are read into
        // the fields by position: one the mapping refuses reads as text.
        if (!advTools::Assert(field != nullptr))
            field = GetFieldFromStorage(columnName, SQLITE_TEXT);
        record->AddField(field);
    }
    if (hasRow)
        ReadRow(statement, record);
    else
        record->SetNull(-1);
    // With no row the cursor gets a null record, which makes Foreach stop at once: stepping a
    // finished statement again would restart it.
    return m_cursors.Add(
        std::make_unique<sqlCursorSQLite>(m_cursors.NewId(), hasRow ? record : nullptr, statement, true));
}

bool sqlSQLite::CloseCursor(int id)
{
    return m_cursors.Close(id);
}

// Returns the cursor's own record filled with the next row, so the values of the row before are
// overwritten. Null means the end, an error already reported, or an unknown cursor.
sqlRecord* sqlSQLite::Foreach(int id)
{
    sqlCursorSQLite* cursor = m_cursors.Find(id);
    if (!cursor || !cursor->m_alive || !cursor->m_record)
        return nullptr;
    sqlRecord* record = cursor->m_record;
    if (Advance(*cursor) != SQLITE_ROW)
        return nullptr;
    advTools::Assert(record->GetCount() >= sqlite3_column_count(cursor->m_statement));
    ReadRow(cursor->m_statement, record);
    return record;
}

// Writes into the caller's row and leaves the cursor's record alone while rows come. The record
// must still be there, because Advance sets it null at the end.
int sqlSQLite::ForeachInto(int id, sqlRow& row)
{
    sqlCursorSQLite* cursor = m_cursors.Find(id);
    if (!cursor || !cursor->m_alive || !cursor->m_record)
        return 0;
    if (Advance(*cursor) != SQLITE_ROW)
        return 0;
    advTools::Assert(row.GetCount() >= sqlite3_column_count(cursor->m_statement));
    ReadRow(cursor->m_statement, row);
    return 1;
}

// Callers check first that the cursor has a record.
int sqlSQLite::Advance(sqlCursorSQLite& cursor)
{
    // The statement may already stand on its first row.
    if (cursor.m_firstRowPending)
    {
        // OpenCursorOn has already stepped onto the first row, and another step here would skip
        // it.
        cursor.m_firstRowPending = false;
        return SQLITE_ROW;
    }
    const int rc = Step(cursor.m_statement);
    if (rc != SQLITE_ROW)
    {
        // The record does not keep the last row after the end or after an error.
        cursor.m_record->SetNull(-1);
        if (rc != SQLITE_DONE)
            Error("sqlSQLite::Foreach : Step ");
    }
    return rc;
}

// ---------------------------------------------------------------- multi-row writes

bool sqlSQLite::WriteRows(sqlTable* table, const sqlIndexArray& columns, const wxString& target, const char* verb)
{
    if (!table)
        return false;
    const int rows = table->GetNbRows();
    // An Insert with no values is not valid SQL, so an empty table succeeds with nothing sent.
    if (rows == 0)
        return true;
    // All rows go into one statement, with their values separated by commas.
    wxString sql = GetInsertHead(*table, target, columns, verb) + " Values ";
    for (int row = 0; row < rows; ++row)
    {
        if (row)
            sql += ',';
        sql += GetInsertValues(*table, row, columns);
    }
    return Query(sql);
}

bool sqlSQLite::Insert(sqlTable* table, const sqlIndexArray& columns, const wxString& target)
{
    return WriteRows(table, columns, target, "Insert");
}

bool sqlSQLite::Replace(sqlTable* table, const sqlIndexArray& columns, const wxString& target)
{
    return WriteRows(table, columns, target, "Replace");
}

// ---------------------------------------------------------------- bulk inserts

bool sqlSQLite::BindText(sqlite3_stmt* statement, int index, const wxString& text) const
{
    // Each parameter's text stays in a buffer of its own (the list never
    // grows while the statement lives) until its next binding, so that
    // SQLite need not copy it.
    if (!advTools::Assert(index >= 1 && static_cast<size_t>(index) <= m_bindBuffers.size()))
        return false;
    // The buffer belongs to this parameter alone: parameter 1 uses buffer 0.
    std::string& bytes = m_bindBuffers[static_cast<size_t>(index) - 1];
    // The text holds no zero character (ReadLiteral), so neither do its
    // bytes.
    Encode(text, bytes);
    return sqlite3_bind_text(statement, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC) ==
           SQLITE_OK;
}

// Answers false for decimals and other kinds that have no binding here, which makes InsertBound
// give up and return -1.
bool sqlSQLite::BindLiteral(sqlite3_stmt* statement, int index, const sqlData* value) const
{
    int64_t integer = 0;
    const wxString* text = nullptr;
    switch (ReadLiteral(value, integer, text, m_bindScratch))
    {
    case kLiteralNull:
        return sqlite3_bind_null(statement, index) == SQLITE_OK;
    case kLiteralInteger:
        return sqlite3_bind_int64(statement, index, integer) == SQLITE_OK;
    case kLiteralText:
        return BindText(statement, index, *text);
    case kLiteralDecimal:
    case kLiteralOther:
        break;
    }
    return false;
}

// Returns 1 when the row was inserted, 0 after a failure already reported, and -1 when the row
// could not be bound and nothing was run. The statement is kept while the head stays the same, so
// rows with the same head must come with the same count. The literal text is built only for an
// error message.
int sqlSQLite::InsertBound(const wxString& head, const sqlData* const* values, size_t count,
                           const std::function<wxString()>& literal)
{
    if (!m_handle)
        return -1;
    if (!m_bound || head != m_boundHead)
    {
        EndBound();
        // A statement that does not prepare is sent as it stands, which
        // reports it.
        m_bound = Prepare(BoundInsertText(head, count));
        if (!m_bound)
            return -1;
        m_boundHead = head;
        // One buffer for each parameter, made before the first binding so that their addresses
        // stay fixed.
        m_bindBuffers.assign(count, std::string());
    }
    // Every parameter is bound again for each row, so no value remains from the row before.
    for (size_t k = 0; k < count; ++k)
        if (!BindLiteral(m_bound, static_cast<int>(k) + 1, values[k]))
        {
            sqlite3_clear_bindings(m_bound);
            return -1;
        }
    m_affectedRows = -1;
    const int64_t before = sqlite3_total_changes64(m_handle);
    const int rc = sqlite3_step(m_bound);
    if (rc != SQLITE_DONE)
    {
        // Reported as the literal statement reports it.
        const int code = sqlite3_reset(m_bound);
        sqlite3_clear_bindings(m_bound);
        const char* message = sqlite3_errmsg(m_handle);
        // The callback gives the full SQL of the row, since the prepared text shows only
        // parameters.
        wxString text = "sqlSQLite::Query : Bad Request\n" + literal();
        if (code != SQLITE_OK && message)
            text += "\n" + Decode(reinterpret_cast<const unsigned char*>(message), static_cast<int>(strlen(message)));
        Error(text);
        return 0;
    }
    // Without the reset, the next row's bindings would be refused. The bindings stay, as do the
    // buffers they point to.
    sqlite3_reset(m_bound);
    m_affectedRows = sqlite3_total_changes64(m_handle) == before ? 0 : sqlite3_changes64(m_handle);
    return 1;
}

// The statement is finalized before the buffers are cleared, because its bindings may still point
// into them.
void sqlSQLite::EndBound()
{
    if (m_bound)
        sqlite3_finalize(m_bound);
    m_bound = nullptr;
    m_boundHead.clear();
    m_bindBuffers.clear();
}

// An empty table succeeds through WriteRows, and a null one fails here.
bool sqlSQLite::InsertAll(sqlTable* table)
{
    return table && Insert(table, GetInsertAllColumns(*table), table->GetName());
}

bool sqlSQLite::ReplaceAll(sqlTable* table)
{
    if (!table)
        return false;
    // An empty table is answered before its columns are asked for.
    return table->GetNbRows() == 0 || Replace(table, GetReplaceAllColumns(*table), table->GetName());
}
