/*
 * Runs SQL over one ODBC connection and moves rows between the driver's buffers and sqlRecord
 * values. Connect allocates the handles and asks the driver what it can do; statement text then
 * goes out as UTF-16, and rows come back through Bind, a fetch and Transfer, which reads with
 * SQLGetData whatever was not bound. Cursors keep their statement and indicator words from opening
 * to closing, while Query and Select free theirs before they return. The affected row count and
 * the transaction depth are shared by the methods that execute statements, and a failure inside a
 * transaction makes the engine ask the server for the depth again.
 */
#include "sqlODBC.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <type_traits>

#include <sql.h>
#include <sqlext.h>

#include "advCharset.h"
#include "advTools.h"
#include "sqlChrono.h"
#include "sqlChronoTyping.h"
#include "sqlDate.h"
#include "sqlRecord.h"
#include "sqlTable.h"

// The engine's own declarations keep the ODBC headers out; these are the
// promises they make about the ODBC types.
static_assert(std::is_same_v<SQLLEN, sqlODBCLength>, "indicator words must be SQLLEN");
// ToWide and FromWide work on uint16_t, and their buffers go to the wide ODBC functions without
// conversion, so a platform with 32-bit SQLWCHAR must stop the build here.
static_assert(sizeof(SQLWCHAR) == sizeof(uint16_t), "SQLWCHAR must be UTF-16");
// Bind hands the value's own storage to the driver, which writes a whole TIMESTAMP_STRUCT into it;
// a smaller sqlDateParts would be overrun.
static_assert(sizeof(sqlDateParts) == sizeof(TIMESTAMP_STRUCT), "date-times bind as TIMESTAMP_STRUCT");
static_assert(offsetof(sqlDateParts, millisecond) == offsetof(TIMESTAMP_STRUCT, fraction),
              "the fraction lands in the milliseconds word");
// A bound date fills year, month and day and ends exactly where the hour begins, so the time words
// are not touched by the fetch.
static_assert(offsetof(sqlDateParts, hour) == sizeof(DATE_STRUCT), "dates bind as DATE_STRUCT");

namespace
{
// SQL_NO_DATA does not count as success here; callers for which "no rows" is a good outcome test
// for it themselves.
bool Succeeded(SQLRETURN rc)
{
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}
} // namespace

// ---------------------------------------------------------------- UTF-16

std::vector<uint16_t> sqlODBC::ToWide(const wxString& text)
{
    // The result ends with a zero, so its size is one more than the number of UTF-16 units.
    // Callers passing SQL_NTS need that zero; those giving a length must leave it out.
    std::vector<uint16_t> out;
    ToWide(text, out);
    return out;
}

// Fills the caller's vector instead of a new one: clearing keeps its memory, which InsertBound
// uses to convert row after row into the same buffers.
void sqlODBC::ToWide(const wxString& text, std::vector<uint16_t>& out)
{
    out.clear();
    out.reserve(text.length() + 1);
    for (wxUniChar c : text)
    {
        uint32_t v = c.GetValue();
        // Half a surrogate pair or a value beyond Unicode's last code point becomes the
        // replacement character, so the driver is given well-formed UTF-16 whatever the string
        // holds.
        if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
            v = 0xFFFD;
        if (v >= 0x10000)
        {
            // Characters above 0xFFFF take two units. For U+1F600 the rest is 0xF600: its upper
            // bits 0x3D give 0xD83D, its lower ten bits 0x200 give 0xDE00.
            v -= 0x10000;
            out.push_back(static_cast<uint16_t>(0xD800 + (v >> 10)));
            out.push_back(static_cast<uint16_t>(0xDC00 + (v & 0x3FF)));
        }
        else
            out.push_back(static_cast<uint16_t>(v));
    }
    out.push_back(0);
}

// The length counts UTF-16 units, not bytes, and a zero inside it does not end the text. Callers
// must therefore cap a length told by the driver to what their buffer really holds.
wxString sqlODBC::FromWide(const uint16_t* text, size_t length)
{
    wxString out;
    if (!text)
        return out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i)
    {
        uint32_t v = text[i];
        // The low half is looked at only when it lies within the length, so a pair cut by the end
        // of a buffer gives the replacement character instead of a read past the end.
        if (v >= 0xD800 && v <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
        {
            // The reverse of ToWide: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
            // The extra step of the index skips the low half just used.
            v = 0x10000 + ((v - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
            ++i;
        }
        else if (v >= 0xD800 && v <= 0xDFFF)
            v = 0xFFFD;
        out += wxUniChar(v);
    }
    return out;
}

// ---------------------------------------------------------------- cursors

void sqlCursorODBC::Release()
{
    // The statement is freed before the indicator words because the driver holds their addresses
    // until then. A second call finds a null statement and does no harm, and Foreach on a released
    // cursor returns null.
    m_active = false;
    if (m_statement)
        SQLFreeHandle(SQL_HANDLE_STMT, m_statement);
    m_statement = nullptr;
    m_binding.indicators.reset();
}

// ---------------------------------------------------------------- life

sqlODBC::sqlODBC(const wxString& name, int kind) : sqlEngine(name, nullptr)
{
    // The kind is kept for Clone to pass on; the trim flag makes ToData drop trailing blanks, such
    // as the padding of fixed-width char columns.
    m_kind = kind;
    m_trim = true;
}

sqlODBC::~sqlODBC()
{
    // Cursors go first, as their statements belong to the connection that Close frees.
    m_cursors.Clear();
    Close();
}

// Allocates the environment and connection handles without contacting a server; Connect does that.
// The members are set only once both handles exist, so a failed call leaves the engine as it was,
// and a call on an open engine changes nothing.
bool sqlODBC::Open(const wxString&)
{
    if (m_environment)
        return true;
    SQLHENV environment = SQL_NULL_HENV;
    if (SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment) != SQL_SUCCESS)
    {
        ReportError("sqlODBC::Open : SQLAllocHandle");
        return false;
    }
    // ODBC wants the version declared on the environment before a connection is allocated from it,
    // so this step cannot move below the next allocation.
    if (!Succeeded(SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)))
        ReportError("sqlODBC::Open : SQLSetEnvAttr");
    SQLHDBC connection = SQL_NULL_HDBC;
    if (SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection) != SQL_SUCCESS)
    {
        ReportError("sqlODBC::Open : SQLAllocHandle");
        SQLFreeHandle(SQL_HANDLE_ENV, environment);
        return false;
    }
    m_environment = environment;
    m_connection = connection;
    m_open = true;
    return true;
}

// Handles are given up from the inside out, as ODBC requires: statements, then the connection,
// then the environment. The result tells whether the engine was open, not whether each step
// worked; a second call finds null handles and returns false.
bool sqlODBC::Close()
{
    EndBound();
    CloseStatements();
    const bool wasOpen = m_open;
    // Disconnecting frees the connection's statements: the cursors give
    // theirs up first and stay listed, inactive, until they are closed.
    for (const auto& cursor : m_cursors)
        cursor->Release();
    if (m_connection)
    {
        // After a failed Connect there is a connection handle but no session, so the handle is
        // freed without disconnecting.
        if (m_connected && !Succeeded(SQLDisconnect(m_connection)))
            ReportError("sqlODBC::Close : SQLDisconnect");
        if (!Succeeded(SQLFreeHandle(SQL_HANDLE_DBC, m_connection)))
            ReportError("sqlODBC::Close : SQLFreeHandle");
        m_connection = nullptr;
    }
    m_connected = false;
    if (m_environment)
    {
        if (!Succeeded(SQLFreeHandle(SQL_HANDLE_ENV, m_environment)))
            ReportError("sqlODBC::Close : SQLFreeHandle");
        m_environment = nullptr;
    }
    m_open = false;
    return wasOpen;
}

// The database argument is the name of an ODBC data source; the first argument and the integer are
// not used. An engine that is already open is refused, so Close must come before a second Connect.
bool sqlODBC::Connect(const wxString&, const wxString& database, const wxString& user, const wxString& password,
                      int, const wxString& options)
{
    if (m_open)
    {
        ReportError("sqlODBC::Connect : already open");
        return false;
    }
    if (!Open(options))
        return false;
    std::vector<uint16_t> source = ToWide(database);
    std::vector<uint16_t> login = ToWide(user);
    std::vector<uint16_t> secret = ToWide(password);
    // No user: neither user nor password goes to the driver, which then
    // takes the data source's own credentials (an empty user given would
    // replace them).
    const bool anonymous = user.empty();
    const SQLRETURN rc = SQLConnectW(m_connection, source.data(), SQL_NTS, anonymous ? nullptr : login.data(),
                                     anonymous ? 0 : SQL_NTS, anonymous ? nullptr : secret.data(),
                                     anonymous ? 0 : SQL_NTS);
    if (!Succeeded(rc))
    {
        ReportError("sqlODBC::Connect : SQLConnect", SQL_HANDLE_DBC, m_connection);
        // Gives back the handles that Open allocated, so that Connect can be tried again on the
        // same engine.
        Close();
        return false;
    }
    m_connected = true;
    // The connection's details are kept for Clone. A new session has no transaction and no
    // statement has run, hence depth 0 and a row count of -1, meaning unknown.
    m_dataSource = database;
    m_user = user;
    m_password = password;
    m_options = options;
    m_depth = 0;
    m_affectedRows = -1;

    // A driver that does not answer counts as having no extensions. Bind then leaves every text
    // unbound, and every field after the first unbound one too.
    SQLUINTEGER extensions = 0;
    if (!Succeeded(SQLGetInfoW(m_connection, SQL_GETDATA_EXTENSIONS, &extensions, sizeof(extensions), nullptr)))
        extensions = 0;
    m_getDataExtensions = extensions;
    SQLWCHAR dbms[128] = {};
    SQLSMALLINT bytes = 0;
    wxString dbmsName;
    // SQLGetInfoW gives the length in bytes, so 40 bytes are 20 units. The cap of 127 keeps a name
    // longer than the buffer from being read beyond it.
    if (Succeeded(SQLGetInfoW(m_connection, SQL_DBMS_NAME, dbms, sizeof(dbms), &bytes)))
        dbmsName = FromWide(dbms, std::min<size_t>(static_cast<size_t>(std::max<SQLSMALLINT>(bytes, 0)) / 2, 127));
    m_transactSQL = IsTransactSQLServer(dbmsName);
    // Date literals are written year first; the server's own order depends
    // on its language, so it is fixed before any statement runs.
    SetDateOrder();
    return true;
}

// Opens a second session with the same details, with its own handles, cursors and transaction
// depth. The caller owns the result, which is null when this engine is not connected or the new
// connection fails.
sqlEngine* sqlODBC::Clone()
{
    if (!m_connected)
        return nullptr;
    auto* clone = new sqlODBC(m_name, m_kind);
    if (clone->Connect(wxString(), m_dataSource, m_user, m_password, 0, m_options))
        return clone;
    delete clone;
    return nullptr;
}

// The setting lasts as long as the session, so once per Connect is enough; servers not recognised
// as Transact-SQL do not get the statement.
void sqlODBC::SetDateOrder()
{
    if (m_transactSQL)
        Query("SET DATEFORMAT ymd");
}

// The number itself travels in the pointer argument, as ODBC does for integer attributes; it is
// not an address.
bool sqlODBC::SetConnectAttr(int attribute, intptr_t value)
{
    return Succeeded(
        SQLSetConnectAttrW(m_connection, static_cast<SQLINTEGER>(attribute), reinterpret_cast<SQLPOINTER>(value), 0));
}

// ---------------------------------------------------------------- statements

bool sqlODBC::AllocStmt(void** statement)
{
    // On success the caller owns the handle and must pass it to FreeStmt or to a cursor; on
    // failure the output is set to null.
    SQLHSTMT handle = SQL_NULL_HSTMT;
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &handle)))
    {
        ReportError("sqlODBC::AllocStmt : SQLAllocHandle", SQL_HANDLE_DBC, m_connection);
        *statement = nullptr;
        return false;
    }
    *statement = handle;
    return true;
}

bool sqlODBC::FreeStmt(void* statement)
{
    if (!statement)
        return false;
    if (!Succeeded(SQLFreeHandle(SQL_HANDLE_STMT, statement)))
    {
        ReportError("sqlODBC::FreeStmt : SQLFreeHandle", SQL_HANDLE_DBC, m_connection);
        return false;
    }
    return true;
}

// With a handle, the driver's first diagnostic record is added to the text. Diagnostics live in
// the handle, so a statement's error has to be reported before the statement is freed.
void sqlODBC::ReportError(const wxString& text, int handleType, void* handle)
{
    if (!IsReportErrors())
        return;
    Error(text);
    if (!handle)
        return;
    SQLWCHAR state[6] = {};
    SQLWCHAR message[512] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    if (!Succeeded(SQLGetDiagRecW(static_cast<SQLSMALLINT>(handleType), handle, 1, state, &native, message, 512,
                                  &length)))
        return;
    // The driver tells the message's full length even when it had to cut it: of 700 characters,
    // the 511 that fit beside the closing zero are shown.
    const size_t chars = std::min<size_t>(static_cast<size_t>(std::max<SQLSMALLINT>(length, 0)), 511);
    Error(wxString::Format("Error %-d : ", static_cast<int>(native)) + FromWide(message, chars));
}

// Sends the text as it stands; Query is the caller that converts it first. The row count is -1
// unless the statement ran and the driver could tell a number.
bool sqlODBC::Execute(const wxString& sql, const char* where, int64_t* rows)
{
    *rows = -1;
    void* statement = nullptr;
    if (!AllocStmt(&statement))
        return false;
    std::vector<uint16_t> text = ToWide(sql);
    const bool ok = Executed(SQLExecDirectW(statement, text.data(), SQL_NTS), statement, where, rows);
    FreeStmt(statement);
    return ok;
}

// Turns a return code into success and a row count, for literal statements and prepared inserts
// alike. An update that matches no row may come back as SQL_NO_DATA: that is success with 0 rows,
// while -1 means the count is not known.
bool sqlODBC::Executed(int rc, void* statement, const char* where, int64_t* rows)
{
    *rows = -1;
    if (rc == SQL_NO_DATA)
        *rows = 0;
    else if (Succeeded(static_cast<SQLRETURN>(rc)))
    {
        SQLLEN count = -1;
        if (Succeeded(SQLRowCount(statement, &count)))
            *rows = count;
    }
    else
    {
        ReportError(where, SQL_HANDLE_STMT, statement);
        return false;
    }
    return true;
}

bool sqlODBC::Query(const wxString& sql)
{
    wxString text = sql;
    ConvertSQL(text);
    const bool ok = Execute(text, "sqlODBC::Query : SQLExecDirect", &m_affectedRows);
    // The depth is read back with Select, which neither passes through Query nor touches the
    // affected row count, so a failing statement cannot start a loop here.
    if (!ok && m_depth > 0)
        ResyncDepth();
    return ok;
}

int sqlODBC::GetType(int code)
{
    // These are C types: they tell the driver what to write into the value's storage, so each must
    // match the width of the buffer that Bind passes with it. Texts are asked for as single bytes,
    // which ToData later decodes as code page 1252.
    switch (code)
    {
    case sqlTypeChar:
    case sqlTypeVarchar:
    case sqlTypeText:
        return SQL_C_CHAR;
    case sqlTypeShort:
        return SQL_C_SSHORT;
    case sqlTypeLong:
    case sqlTypeChrono:
    case sqlTypeChronoInv:
    case sqlTypeRanking:
        return SQL_C_SLONG;
    case sqlTypeDouble:
        return SQL_C_DOUBLE;
    case sqlTypeDate:
        return SQL_C_TYPE_DATE;
    case sqlTypeSmallDatetime:
    case sqlTypeDatetime:
        return SQL_C_TYPE_TIMESTAMP;
    case sqlTypeBinary:
        return SQL_C_BINARY;
    default:
        ReportError(wxString::Format("sqlODBC::GetType : unknwon type %-d", code));
        return SQL_C_BINARY;
    }
}

// ---------------------------------------------------------------- reading rows

sqlODBCBinding sqlODBC::Bind(void* statement, sqlRecord* record)
{
    sqlODBCBinding binding;
    const int count = record->GetCount();
    // The driver keeps the addresses of these words and writes to them at each fetch. They sit on
    // the heap so that moving the binding into a cursor leaves them in place; one word is
    // allocated even for a record without fields.
    binding.indicators.reset(new sqlODBCLength[static_cast<size_t>(std::max(count, 1))]());
    binding.bound.assign(static_cast<size_t>(count), false);
    // A driver that reads unbound columns only after the last bound one gets
    // every field from the first unbound one on read after the fetch; one
    // that cannot read a bound column again gets its texts unbound, so that
    // a text longer than its buffer can still be read whole.
    const bool anyColumn = (m_getDataExtensions & SQL_GD_ANY_COLUMN) != 0;
    const bool boundAgain = (m_getDataExtensions & SQL_GD_BOUND) != 0;
    bool unboundSeen = false;
    for (int i = 0; i < count; ++i)
    {
        sqlData* value = record->GetValue(i);
        const int size = value ? value->GetSize() : 0;
        const bool text = dynamic_cast<sqlChar*>(value) != nullptr;
        // Take the fields integer, sized text, integer. With no extensions only the first is
        // bound; with SQL_GD_ANY_COLUMN the first and third; with SQL_GD_BOUND all three. A value
        // without a fixed size is not bound in any case.
        if (size > 0 && (!text || boundAgain) && (anyColumn || !unboundSeen))
        {
            SQLBindCol(statement, static_cast<SQLUSMALLINT>(i + 1), static_cast<SQLSMALLINT>(GetType(value->GetType())),
                       value->GetBuffer(), size, &binding.indicators[static_cast<size_t>(i)]);
            binding.bound[static_cast<size_t>(i)] = true;
        }
        else
            unboundSeen = true;
    }
    return binding;
}

// Finishes the row just fetched: reads the unbound columns, sets the null marks and converts what
// the driver wrote. Columns are taken in ascending order, which a driver may demand of SQLGetData.
void sqlODBC::Transfer(void* statement, sqlRecord* record, const sqlODBCBinding& binding)
{
    const int count = record->GetCount();
    for (int i = 0; i < count; ++i)
    {
        sqlData* value = record->GetValue(i);
        if (!value)
            continue;
        auto* text = dynamic_cast<sqlChar*>(value);
        // A copy, because a column read below with SQLGetData reports its length here and then
        // follows the same path as a bound one.
        SQLLEN indicator = binding.indicators[static_cast<size_t>(i)];
        if (!binding.bound[static_cast<size_t>(i)])
        {
            if (text || value->GetSize() <= 0)
            {
                ToData(statement, i + 1, value);
                continue;
            }
            // A number or a date left unbound for the driver's sake: read
            // into its storage as a bound one would have been.
            const SQLRETURN rc = SQLGetData(statement, static_cast<SQLUSMALLINT>(i + 1),
                                            static_cast<SQLSMALLINT>(GetType(value->GetType())), value->GetBuffer(),
                                            value->GetSize(), &indicator);
            // A column that cannot be read becomes null, so the value left from an earlier row is
            // not mistaken for this one's; the rest of the row is still read.
            if (!Succeeded(rc))
            {
                ReportError("sqlODBC::ToData : SQLGetData", SQL_HANDLE_STMT, statement);
                indicator = SQL_NULL_DATA;
            }
        }
        if (indicator == SQL_NULL_DATA)
        {
            value->SetNull(true);
            continue;
        }
        value->SetNull(false);
        if (text)
        {
            // The driver cut a text longer than the buffer: read it whole.
            const bool cut = indicator == SQL_NO_TOTAL || indicator > static_cast<SQLLEN>(value->GetSize() - 1);
            if (!cut || !ToData(statement, i + 1, value))
            {
                // ToData marks the value null before it reads. When it fails, the mark must be
                // lifted again so that the part of the text the fetch left in the buffer can be
                // used.
                text->SetNull(false);
                text->ReadBuffer();
                // Empty, or blanks only: null, as the same text read
                // unbound is.
                if (text->GetText().empty())
                    text->SetNull(true);
            }
        }
        else if (value->GetType() == sqlTypeDatetime || value->GetType() == sqlTypeSmallDatetime)
        {
            // The driver writes the fraction of a second in billionths.
            auto* parts = static_cast<sqlDateParts*>(value->GetBuffer());
            // A quarter of a second arrives as 250000000 and becomes 250. The word is bound as the
            // fraction, so this has to happen exactly once for each fetched row.
            parts->millisecond /= 1000000;
        }
    }
}

// Collects a column's bytes piece by piece, however long the text is. False stands for a null as
// well as for a failed read, and only the failure is reported.
bool sqlODBC::ReadText(void* statement, int column, std::string& out)
{
    out.clear();
    std::vector<char> larger;
    // The first piece goes into the engine's own buffer, shared by all reads, so short texts need
    // no extra buffer; its content is copied out before the next call.
    char* buffer = m_fetchBuffer;
    SQLLEN capacity = sizeof(m_fetchBuffer);
    for (;;)
    {
        SQLLEN indicator = 0;
        const SQLRETURN rc =
            SQLGetData(statement, static_cast<SQLUSMALLINT>(column), SQL_C_CHAR, buffer, capacity, &indicator);
        // Nothing (more) to read: what was read is the whole text.
        if (rc == SQL_NO_DATA)
            return true;
        if (!Succeeded(rc))
        {
            ReportError("sqlODBC::ToData : SQLGetData", SQL_HANDLE_STMT, statement);
            return false;
        }
        if (indicator == SQL_NULL_DATA)
            return false;
        // One byte of the buffer goes to the closing zero. With a capacity of 100 and a text of
        // 250 bytes, 99 are taken and the next buffer gets 250 - 99 + 1 = 152: the remaining 151
        // and their zero. When the driver cannot tell the length, pieces of 65536 are read until
        // it can or has no more.
        const bool cut = indicator == SQL_NO_TOTAL || indicator > capacity - 1;
        const size_t got = cut ? static_cast<size_t>(capacity - 1) : static_cast<size_t>(indicator);
        out.append(buffer, got);
        if (!cut)
            return true;
        // The rest in one more call when the driver tells its length.
        const size_t rest = indicator == SQL_NO_TOTAL ? 65536 : static_cast<size_t>(indicator) - got + 1;
        larger.resize(rest);
        buffer = larger.data();
        capacity = static_cast<SQLLEN>(rest);
        if (out.capacity() < out.size() + rest)
            out.reserve(out.size() + rest);
    }
}

bool sqlODBC::ToData(void* statement, int column, sqlData* value)
{
    if (!value)
        return false;
    // Null comes first, so each early return below leaves the value null; an empty text counts as
    // null too.
    value->SetNull(true);
    std::string bytes;
    if (!ReadText(statement, column, bytes) || bytes.empty())
        return false;
    if (!advTools::Assert(dynamic_cast<sqlChar*>(value) != nullptr))
        return false;
    // Decoding comes before trimming, so Trim works on characters. A text of blanks only ends up
    // empty here, yet the method returns true because bytes were read.
    wxString text = advCharset::FromCP1252(bytes);
    if (m_trim)
        text.Trim(true);
    value->SetString(text, wxString());
    return true;
}

// Reads the first row only. False means either no row or a failure, and only the failure is
// reported. The text is sent without ConvertSQL, so the caller writes it in the server's own form.
bool sqlODBC::Select(const wxString& sql, sqlRecord* record)
{
    if (!advTools::Assert(record != nullptr))
        return false;
    // Clears what an earlier query left, so a query that gives no row does not seem to return the
    // old values.
    record->SetNull(-1, true);
    void* statement = nullptr;
    if (!AllocStmt(&statement))
        return false;
    bool ok = false;
    sqlODBCBinding binding;
    std::vector<uint16_t> text = ToWide(sql);
    SQLRETURN rc = SQLExecDirectW(statement, text.data(), SQL_NTS);
    if (!Succeeded(rc))
        ReportError("sqlODBC::Select : SQLExecDirect", SQL_HANDLE_STMT, statement);
    else
    {
        binding = Bind(statement, record);
        rc = SQLFetch(statement);
        if (rc == SQL_ERROR)
            ReportError("sqlODBC::Select : SQLFetch", SQL_HANDLE_STMT, statement);
        else if (rc != SQL_NO_DATA)
        {
            Transfer(statement, record, binding);
            ok = true;
        }
    }
    // The statement goes before the indicators it writes to.
    FreeStmt(statement);
    return ok;
}

// Returns an executed statement that the caller owns, or null after reporting. With noDataOk,
// SQL_NO_DATA also gives a statement, one that has no rows to fetch.
void* sqlODBC::ExecuteCursor(const wxString& sql, const char* where, bool noDataOk)
{
    void* statement = nullptr;
    if (!AllocStmt(&statement))
        return nullptr;
    // Both attributes must be set before execution, since they shape the cursor it opens. A static
    // cursor is a snapshot: changes made while its rows are being read do not show in it.
    SQLSetStmtAttrW(statement, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_STATIC), 0);
    SQLSetStmtAttrW(statement, SQL_ATTR_CONCURRENCY, reinterpret_cast<SQLPOINTER>(SQL_CONCUR_READ_ONLY), 0);
    std::vector<uint16_t> text = ToWide(sql);
    const SQLRETURN rc = SQLExecDirectW(statement, text.data(), SQL_NTS);
    if (Succeeded(rc) || (noDataOk && rc == SQL_NO_DATA))
        return statement;
    ReportError(where, SQL_HANDLE_STMT, statement);
    FreeStmt(statement);
    return nullptr;
}

// The cursor takes over the statement and the binding. The record is only pointed to, and the
// driver writes into its values, so it must stay alive and keep its fields while the cursor is in
// use.
int sqlODBC::AddCursor(sqlRecord* record, void* statement, sqlODBCBinding binding)
{
    return m_cursors.Add(std::make_unique<sqlCursorODBC>(m_cursors.NewId(), record, statement, std::move(binding)));
}

// For a record whose fields are already set up: they are matched to the result's columns by
// position, not by name. The result is the id for Foreach and CloseCursor, or -1 on failure.
int sqlODBC::OpenCursor(const wxString& sql, sqlRecord* record)
{
    if (!advTools::Assert(record != nullptr))
        return -1;
    wxString text = sql;
    ConvertSQL(text);
    void* statement = ExecuteCursor(text, "sqlODBC::OpenCursor : SQLExecDirect", false);
    if (!statement)
        return -1;
    record->SetNull(-1, true);
    sqlODBCBinding binding = Bind(statement, record);
    return AddCursor(record, statement, std::move(binding));
}

// Unlike OpenCursor, builds the record's fields from the result's own columns and sends the text
// without ConvertSQL.
int sqlODBC::OpenCursorRecord(const wxString& sql, sqlRecord* record)
{
    if (!advTools::Assert(record != nullptr))
        return -1;
    void* statement = ExecuteCursor(sql, "sqlODBC::OpenCursorRecord : SQLExecDirect", true);
    if (!statement)
        return -1;
    return OpenCursorOn(statement, record);
}

// Takes over an executed statement and adds one field per result column. Bind matches field i to
// column i + 1, so the record must come in without fields, or the new ones would be tied to the
// wrong columns.
int sqlODBC::OpenCursorOn(void* statement, sqlRecord* record)
{
    SQLSMALLINT columns = 0;
    if (!Succeeded(SQLNumResultCols(statement, &columns)))
        columns = 0;
    for (SQLUSMALLINT c = 1; c <= columns; ++c)
    {
        SQLWCHAR name[256] = {};
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT type = 0;
        SQLULEN columnSize = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        // If the driver cannot describe a column, the initial values stand: an empty name and type
        // 0, which falls to the text case below.
        SQLDescribeColW(statement, c, name, 256, &nameLength, &type, &columnSize, &digits, &nullable);
        const wxString columnName =
            FromWide(name, std::min<size_t>(static_cast<size_t>(std::max<SQLSMALLINT>(nameLength, 0)), 255));
        sqlData* value = nullptr;
        switch (type)
        {
        // The column's name decides which kind of integer value is made, so an alias in the query
        // can change the type of the field.
        case SQL_INTEGER:
            value = sqlChronoTyping::NewIntegerValue(columnName);
            break;
        case SQL_SMALLINT:
        case SQL_TINYINT:
            value = new sqlShort();
            break;
        case SQL_BIGINT:
            // Exact digits, sorted as numbers: never cut to 32 bits.
            value = new sqlCharNumber();
            break;
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_REAL:
        case SQL_NUMERIC:
        case SQL_DECIMAL:
            value = new sqlDouble();
            break;
        case SQL_TYPE_DATE:
            value = new sqlDate();
            break;
        case SQL_TYPE_TIMESTAMP:
            value = new sqlDatetime();
            break;
        default:
        {
            // Types not listed above are read as text, in the form the driver gives them. A known
            // display size makes a sized value, 20000 being held at 8000; a size of 0 makes an
            // unsized one, which Bind leaves for ReadText.
            SQLLEN display = 0;
            if (!Succeeded(SQLColAttributeW(statement, c, SQL_DESC_DISPLAY_SIZE, nullptr, 0, nullptr, &display)))
                display = 0;
            if (display > 0)
                value = new sqlChar(type == SQL_CHAR || type == SQL_WCHAR ? sqlTypeChar : sqlTypeVarchar,
                                    static_cast<int>(std::min<SQLLEN>(display, 8000)), wxString());
            else
                value = new sqlChar();
            break;
        }
        }
        record->AddField(new sqlField(value, columnName));
    }
    // All fields must exist before Bind runs, since it passes the driver the address of each
    // value's buffer.
    record->SetNull(-1, true);
    sqlODBCBinding binding = Bind(statement, record);
    return AddCursor(record, statement, std::move(binding));
}

// ---------------------------------------------------------------- bound values

namespace
{
// The values of a record as statement parameters: texts in UTF-16,
// integers and numbers as they are, nulls as null texts. The buffers live
// as long as the binder, past the statement's execution.
class ParameterBinder
{
public:
    // Copies each value into the array for its kind, at the parameter's own index, so the source
    // values are not needed afterwards. A null pointer counts as a null value.
    ParameterBinder(const sqlData* const* values, size_t count) : m_count(count)
    {
        // Sized in full at once: Bind gives the driver addresses of single elements, and an array
        // that grew later would move them.
        m_texts.resize(m_count);
        m_longs.resize(m_count);
        m_doubles.resize(m_count);
        m_lengths.resize(m_count);
        for (size_t i = 0; i < m_count; ++i)
        {
            const sqlData* value = values[i];
            Kind kind = Kind::Text;
            if (!value || value->IsNull())
            {
                kind = Kind::Null;
                m_lengths[i] = SQL_NULL_DATA;
            }
            else if (value->GetType() == sqlTypeLong)
            {
                kind = Kind::Long;
                m_longs[i] = value->GetLong(0);
            }
            else if (value->IsDouble())
            {
                kind = Kind::Double;
                m_doubles[i] = value->GetDouble(0.0);
            }
            else
            {
                // Whatever is neither sqlTypeLong nor a double goes as its unloaded text, which
                // the server converts to the column's type.
                m_texts[i] = sqlODBC::ToWide(value->UnLoad());
                m_texts[i].pop_back(); // the length is given
                // The length is in bytes: "abc" is four units with its zero, three after the pop,
                // so 6 bytes.
                m_lengths[i] = static_cast<SQLLEN>(m_texts[i].size() * sizeof(uint16_t));
            }
            m_kinds.push_back(kind);
        }
    }

    // Hands addresses, not values, to the driver, which reads them at execution. The binder must
    // outlive SQLExecute; after a false result some parameters may already be bound.
    bool Bind(void* statement)
    {
        for (size_t i = 0; i < m_count; ++i)
        {
            const auto number = static_cast<SQLUSMALLINT>(i + 1);
            SQLRETURN rc = SQL_ERROR;
            switch (m_kinds[i])
            {
            case Kind::Null:
                // A null still needs a declared type, and a short text is used; the length word
                // holding SQL_NULL_DATA is what makes it null.
                rc = SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 1, 0, nullptr, 0,
                                      &m_lengths[i]);
                break;
            case Kind::Long:
                rc = SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &m_longs[i],
                                      0, nullptr);
                break;
            case Kind::Double:
                rc = SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0,
                                      &m_doubles[i], 0, nullptr);
                break;
            case Kind::Text:
                // The column size counts characters and the length counts bytes. The size stays at
                // 1 or more for an empty text, since a driver may refuse 0.
                rc = SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                                      std::max<SQLULEN>(m_texts[i].size(), 1), 0, m_texts[i].data(), m_lengths[i],
                                      &m_lengths[i]);
                break;
            }
            if (!Succeeded(rc))
                return false;
        }
        return true;
    }

private:
    enum class Kind
    {
        Null,
        Long,
        Double,
        Text
    };
    size_t m_count;
    std::vector<Kind> m_kinds;
    std::vector<std::vector<uint16_t>> m_texts;
    std::vector<SQLINTEGER> m_longs;
    std::vector<double> m_doubles;
    // Filled for texts, as byte counts, and for nulls, as SQL_NULL_DATA; numbers are bound without
    // a length word.
    std::vector<SQLLEN> m_lengths;
};
} // namespace

// Prepares, checks the parameter count, binds and executes, stopping at the first step that fails
// and naming it in the report. The statement returned belongs to the caller. An execution that
// touches no row is a success.
void* sqlODBC::ExecuteBound(const char* operation, const wxString& sql, const sqlData* const* values, size_t count,
                            bool cursor)
{
    void* statement = nullptr;
    if (!AllocStmt(&statement))
        return nullptr;
    if (cursor)
    {
        SQLSetStmtAttrW(statement, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_STATIC), 0);
        SQLSetStmtAttrW(statement, SQL_ATTR_CONCURRENCY, reinterpret_cast<SQLPOINTER>(SQL_CONCUR_READ_ONLY), 0);
    }
    wxString text = sql;
    ConvertSQL(text);
    std::vector<uint16_t> wide = ToWide(text);
    // Declared at function level so that its buffers last through execution; the parameters are
    // unbound before it goes.
    ParameterBinder binder(values, count);
    // Stays at -1 if the driver cannot count the parameters, and the message then shows that
    // number.
    SQLSMALLINT expected = -1;
    wxString fault;
    if (!Succeeded(SQLPrepareW(statement, wide.data(), SQL_NTS)))
        fault = " : SQLPrepare";
    else if (!Succeeded(SQLNumParams(statement, &expected)) || static_cast<size_t>(expected) != count)
    {
        // A wrong number of values is the caller's mistake, not a driver error, so the message
        // carries both counts and the SQL text but no ODBC diagnostics.
        sqlEngine::Error(wxString(operation) +
                         wxString::Format(L" : %d valeurs pour %d paramètres\n", static_cast<int>(count),
                                          static_cast<int>(expected)) +
                         sql);
        FreeStmt(statement);
        return nullptr;
    }
    else if (!binder.Bind(statement))
        fault = " : SQLBindParameter";
    else if (const SQLRETURN rc = SQLExecute(statement); !Succeeded(rc) && rc != SQL_NO_DATA)
        fault = " : SQLExecute";
    if (fault.empty())
    {
        // The parameters' buffers end with the binder.
        SQLFreeStmt(statement, SQL_RESET_PARAMS);
        return statement;
    }
    ReportError(wxString(operation) + fault + "\n" + sql, SQL_HANDLE_STMT, statement);
    FreeStmt(statement);
    return nullptr;
}

// A statement kept as its text: each run prepares, binds and executes it as
// a statement of its own.
class sqlODBC::TextStatement : public sqlEngine::Statement
{
public:
    // Holds a reference to the engine, so the statement must not be run after the engine is gone.
    TextStatement(sqlODBC& engine, const wxString& sql) : Statement(sql), m_engine(engine) {}

    bool Execute(const sqlData* const* values, size_t count) override
    {
        // Reset first, so a failed run does not leave the row count of an earlier statement
        // behind.
        m_engine.m_affectedRows = -1;
        void* statement = m_engine.ExecuteBound("sqlODBC::QueryBound", GetSQL(), values, count, false);
        if (!statement)
        {
            if (m_engine.m_depth > 0)
                m_engine.ResyncDepth();
            return false;
        }
        SQLLEN rows = -1;
        if (Succeeded(SQLRowCount(statement, &rows)))
            m_engine.m_affectedRows = rows;
        m_engine.FreeStmt(statement);
        return true;
    }

private:
    sqlODBC& m_engine;
};

std::unique_ptr<sqlEngine::Statement> sqlODBC::NewStatement(const wxString& sql)
{
    // Nothing is sent to the server yet; a mistake in the SQL text shows at the first Execute.
    return std::make_unique<TextStatement>(*this, sql);
}

// Binds the record's values in field order to the statement's parameters and returns the rows as a
// table, or null when the statement fails.
sqlTable* sqlODBC::SelectTableBound(const wxString& sql, const sqlRecord& values)
{
    std::vector<const sqlData*> list;
    for (int i = 0; i < values.GetCount(); ++i)
        list.push_back(values.GetValue(i));
    void* statement = ExecuteBound("sqlODBC::SelectTableBound", sql, list.data(), list.size(), true);
    if (!statement)
        return nullptr;
    // This record receives its fields from OpenCursorOn and then each row in turn. It lives only
    // in this method, so TableFromCursor must have taken what it needs by the time it returns.
    sqlRecord record;
    return TableFromCursor(OpenCursorOn(statement, &record), record);
}

// ---------------------------------------------------------------- bulk inserts

struct sqlODBC::BoundInserts
{
    // One prepared statement per insert head, kept from row to row until EndBound. They belong to
    // the connection and must be freed before it is disconnected.
    sqlEngine::PreparedHeads<SQLHSTMT> statements;
    // The row's parameters, reused from row to row.
    std::vector<sqlEngine::LiteralKind> kinds;
    std::vector<int64_t> integers;
    std::vector<std::vector<uint16_t>> texts;
    std::vector<SQLLEN> lengths;
    // ReadLiteral may leave a value's text here, where the next value overwrites it; that is why
    // InsertBound converts each text to UTF-16 before reading the next.
    wxString scratch;
};

// Inserts one row through a statement prepared once per head. 1 means inserted and 0 means
// execution failed and was reported; -1 means the row was not executed here and is left for a
// literal statement.
int sqlODBC::InsertBound(const wxString& head, const sqlData* const* values, size_t count,
                         const std::function<wxString()>&)
{
    if (!m_connected || count == 0)
        return -1;
    if (!m_bound)
        m_bound = std::make_unique<BoundInserts>();
    BoundInserts& bound = *m_bound;
    bound.kinds.resize(count);
    bound.integers.resize(count);
    bound.lengths.resize(count);
    // Only grows, so a narrower row does not throw away text buffers that a wider one can use
    // again. No array is resized between binding and execution, which keeps the bound addresses
    // valid.
    if (bound.texts.size() < count)
        bound.texts.resize(count);
    // The values first: a row that must go as text prepares nothing.
    for (size_t k = 0; k < count; ++k)
    {
        const wxString* text = nullptr;
        bound.kinds[k] = ReadLiteral(values[k], bound.integers[k], text, bound.scratch);
        // Decimals and other values without an exact bound form here send the whole row back as
        // text, even if the values before them were fine.
        if (bound.kinds[k] == kLiteralOther || bound.kinds[k] == kLiteralDecimal)
            return -1;
        if (bound.kinds[k] == kLiteralNull)
            bound.lengths[k] = SQL_NULL_DATA;
        else if (bound.kinds[k] == kLiteralText)
        {
            // UTF-16, as the literal statement's text travels.
            ToWide(*text, bound.texts[k]);
            bound.lengths[k] = static_cast<SQLLEN>((bound.texts[k].size() - 1) * sizeof(uint16_t));
        }
    }
    SQLHSTMT statement = SQL_NULL_HSTMT;
    // The function runs when the head has no statement yet. Statements are found by the head
    // alone, so the same head must come with the same number of values each time.
    const bool prepared = bound.statements.Get(head, statement, [&]() -> SQLHSTMT {
        wxString sql = BoundInsertText(head, count);
        ConvertSQL(sql);
        std::vector<uint16_t> wide = ToWide(sql);
        SQLHSTMT made = SQL_NULL_HSTMT;
        SQLSMALLINT expected = -1;
        if (!Succeeded(SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &made)))
            return SQL_NULL_HSTMT;
        if (!Succeeded(SQLPrepareW(made, wide.data(), SQL_NTS)) || !Succeeded(SQLNumParams(made, &expected)) ||
            static_cast<size_t>(expected) != count)
        {
            // The literal statement then reports what is wrong.
            SQLFreeHandle(SQL_HANDLE_STMT, made);
            return SQL_NULL_HSTMT;
        }
        return made;
    });
    if (!prepared)
        return -1;
    // Parameters are bound anew for each row: a column can be null in one row and text in the
    // next, and a text buffer that had to grow has moved.
    for (size_t k = 0; k < count; ++k)
    {
        const auto number = static_cast<SQLUSMALLINT>(k + 1);
        SQLRETURN rc = SQL_ERROR;
        if (bound.kinds[k] == kLiteralInteger)
            rc = SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0,
                                  &bound.integers[k], 0, nullptr);
        else if (bound.kinds[k] == kLiteralText)
            rc = SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                                  std::max<SQLULEN>(bound.texts[k].size() - 1, 1), 0, bound.texts[k].data(),
                                  bound.lengths[k], &bound.lengths[k]);
        else
            rc = SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 1, 0, nullptr, 0,
                                  &bound.lengths[k]);
        if (!Succeeded(rc))
            return -1;
    }
    // Reported as the literal statement reports it.
    const bool ok = Executed(SQLExecute(statement), statement, "sqlODBC::Query : SQLExecDirect", &m_affectedRows);
    // Closes any open result but keeps the prepared statement, so the next row with this head can
    // execute it again.
    SQLFreeStmt(statement, SQL_CLOSE);
    if (!ok && m_depth > 0)
        ResyncDepth();
    return ok ? 1 : 0;
}

void sqlODBC::EndBound()
{
    if (!m_bound)
        return;
    // Preparing can give a null handle, hence the test. Dropping the whole structure afterwards
    // lets the next InsertBound start afresh, as it must after a new Connect.
    for (const auto& [head, statement] : m_bound->statements.list)
        if (statement != SQL_NULL_HSTMT)
            SQLFreeHandle(SQL_HANDLE_STMT, statement);
    m_bound.reset();
}

bool sqlODBC::CloseCursor(int id)
{
    return m_cursors.Close(id);
}

// Each call overwrites the same record and returns it, so values needed later must be copied. Null
// means the end, an error or a cursor that is not active; the cursor stays listed until
// CloseCursor.
sqlRecord* sqlODBC::Foreach(int id)
{
    sqlCursorODBC* cursor = m_cursors.Find(id);
    if (!cursor || !cursor->m_active || !cursor->m_statement)
        return nullptr;
    sqlRecord* record = cursor->m_record;
    // Done before the fetch, so after the last row the record holds nulls and not that row's
    // values.
    record->SetNull(-1, true);
    const SQLRETURN rc = SQLFetch(cursor->m_statement);
    if (rc == SQL_ERROR)
    {
        ReportError("sqlODBC::Foreach : SQLFetch", SQL_HANDLE_STMT, cursor->m_statement);
        return nullptr;
    }
    if (rc == SQL_NO_DATA)
        return nullptr;
    Transfer(cursor->m_statement, record, cursor->m_binding);
    return record;
}

// ---------------------------------------------------------------- values

int32_t sqlODBC::LastInsertId()
{
    // @@Identity is the last identity value made in this session, whichever table it was for,
    // including one filled by a trigger. It has to be read before another insert; 0 is returned
    // when the query fails.
    sqlRecord record;
    record.AddField(new sqlField(new sqlLong(), "Autoincrement"));
    if (!Select("Select @@Identity", &record))
        return 0;
    return record.GetInt(0, 0);
}

// On a table that has already had rows, the next insert gets the value plus the increment: 100
// with a step of 1 gives 101.
bool sqlODBC::SetAutoIncrement(const wxString& table, int32_t value)
{
    return Query("DBCC CHECKIDENT(" + sqlChar::Quote(table) + ", RESEED, " +
                 wxString::Format("%-d", static_cast<int>(value)) + ")");
}

bool sqlODBC::Truncate(const wxString& table)
{
    return Query("Truncate Table " + table);
}

wxString sqlODBC::GetVersion()
{
    sqlRecord record;
    record.AddField(new sqlField(new sqlChar(sqlTypeChar, 128, wxString()), "columnName"));
    if (!Select("Select @@VERSION", &record))
        return wxString();
    // The server's text may be longer than the field and is then read whole, so it is cut here;
    // trimming follows, since the cut can fall after a blank.
    wxString text = record.GetString(0).Left(128);
    text.Trim(true);
    return text;
}

bool sqlODBC::Insert(sqlTable* table, const sqlIndexArray& columns, const wxString& target)
{
    return InsertAllRows(table, columns, target);
}

bool sqlODBC::InsertAll(sqlTable* table)
{
    return InsertAllRows(table);
}

bool sqlODBC::Replace(sqlTable* table, const sqlIndexArray& columns, const wxString& target)
{
    return FlushAllRows(table, columns, target);
}

bool sqlODBC::ReplaceAll(sqlTable* table)
{
    return FlushAllRows(table);
}

// ---------------------------------------------------------------- transactions
//
// The driver stays in autocommit mode and the levels are the server's own
// (Begin/Commit Transaction nest, Rollback ends them all), so @@trancount and
// the engine's depth are one number; the engine reads it back whenever a
// statement inside a transaction fails, since the server may have ended the
// transaction by itself.

int sqlODBC::ReadServerDepth()
{
    // Returns -1 when the server cannot be asked, which callers must keep apart from 0, no
    // transaction open.
    sqlRecord record;
    record.AddField(new sqlField(new sqlLong(), "@@trancount"));
    if (!Select("Select @@trancount", &record))
        return -1;
    return record.GetInt(0, 0);
}

void sqlODBC::ResyncDepth()
{
    const int n = ReadServerDepth();
    if (n >= 0)
        m_depth = n;
}

// From the server, the answer also corrects the engine's own count; a -1 is passed on and leaves
// that count as it was.
int sqlODBC::GetTransactionDepth(bool fromServer)
{
    if (!fromServer)
        return m_depth;
    const int n = ReadServerDepth();
    if (n >= 0)
        m_depth = n;
    return n;
}

bool sqlODBC::Begin()
{
    if (!Query("Begin Transaction"))
        return false;
    ++m_depth;
    return true;
}

bool sqlODBC::Commit(bool all)
{
    // Commits level by level, since one Commit Transaction ends just one: at depth 3 it is sent
    // three times. It stops at the first failure, where Query has read the remaining depth back.
    // With nothing open the result is false.
    if (all)
    {
        int n = ReadServerDepth();
        if (n < 0)
            n = m_depth;
        bool ok = true;
        for (int i = 0; i < n && ok; ++i)
            ok = Query("Commit Transaction");
        if (ok)
            m_depth = 0;
        return n > 0 && ok;
    }
    if (m_depth == 0)
    {
        // Nothing counted: commit only what the server really holds.
        const int n = ReadServerDepth();
        // A server that says 0 has nothing to commit and no statement is sent; if it could not be
        // asked, the commit is tried and the server decides.
        if (n == 0)
            return false;
        if (n > 0)
            m_depth = n;
    }
    if (!Query("Commit Transaction"))
        return false;
    // The depth can still be 0 here when the server could not be asked, and it must not fall below
    // that.
    if (m_depth > 0)
        --m_depth;
    return true;
}

bool sqlODBC::Rollback()
{
    // The server is asked only when the engine counts nothing. An unknown depth does not stop the
    // rollback, as only a certain 0 does.
    if (m_depth == 0 && ReadServerDepth() == 0)
        return false;
    if (!Query("Rollback"))
        return false;
    m_depth = 0;
    return true;
}

int sqlODBC::Lock(const wxString& table, const wxString& column, const wxString& where)
{
    // The isolation level comes before Begin so that the whole transaction runs under it. Setting
    // the column to itself changes no data but takes write locks on the matching rows, all rows
    // without a condition, until the transaction ends. The result is 1 even if no row matches.
    SetConnectAttr(SQL_ATTR_TXN_ISOLATION, SQL_TXN_SERIALIZABLE);
    Begin();
    wxString sql = "Update " + table + " Set " + column + "=" + column;
    if (!where.empty())
        sql += " Where " + where;
    return Query(sql) ? 1 : 0;
}

int sqlODBC::Unlock()
{
    // Commits every open level, including those begun before Lock, because locks last until the
    // outermost commit. The isolation level is restored only after that, as ODBC does not let it
    // change while a transaction is open.
    int n = ReadServerDepth();
    if (n < 0)
        n = m_depth;
    bool ok = true;
    for (int i = 0; i < n && ok; ++i)
        ok = Query("Commit Transaction");
    if (ok)
        m_depth = 0;
    // Serializable reads were for the lock only: the rest of the session
    // reads committed data, the server's default.
    if (!SetConnectAttr(SQL_ATTR_TXN_ISOLATION, SQL_TXN_READ_COMMITTED))
        ok = false;
    return ok ? 0 : SQL_ERROR;
}
