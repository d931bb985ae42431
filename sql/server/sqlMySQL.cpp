/*
 * Runs the engine's SQL on a MySQL or MariaDB server through the MariaDB client library. Connect
 * calls Open to prepare a handle, then logs in and refuses a session without NO_BACKSLASH_ESCAPES;
 * Close gives up the prepared statements before the handle. Text goes out as UTF-8, by plain
 * queries, by kept prepared statements or by multi-row inserts, and the rows of selects and
 * cursors are loaded by ReadRow and LoadValue. Cursors read results already stored in client
 * memory, so other statements can run between two fetches. Begin, Commit and Rollback share one
 * nesting counter, checked against the server's status.
 */
#include "sqlMySQL.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>

#include <malloc.h>
#include <mysql.h>
#include <errmsg.h>

#include "advCharset.h"
#include "advMessage.h"
#include "advString.h"
#include "advTools.h"
#include "sqlDate.h"
#include "sqlTable.h"

namespace
{
// Room left in a packet for its header and the protocol's own bytes.
constexpr int64_t kPacketMargin = 1024;
// The largest multi-row statement: a few of them let the server work while
// the next one is built.
constexpr int64_t kStatementBytes = 128 * 1024;
// The longest statement text an error report quotes.
constexpr size_t kReportedStatement = 2000;

// Every session: backslashes inside literals are plain characters, so quote
// doubling alone makes a literal sound.
constexpr const char* kSessionMode =
    "SET SESSION sql_mode = CONCAT_WS(',', NULLIF(@@SESSION.sql_mode, ''), 'NO_BACKSLASH_ESCAPES')";

// A null pointer becomes an empty text, so library strings can be passed on without a test at each
// call.
wxString FromServer(const char* text)
{
    return text ? advCharset::FromUTF8(text, std::strlen(text)) : wxString();
}

wxString Reported(const wxString& sql)
{
    return sql.length() > kReportedStatement ? sql.Left(kReportedStatement) + " ..." : sql;
}

// A credential or host as the library takes it: UTF-8 without NUL. False
// when the text cannot be sent whole.
bool ToClientText(const wxString& text, std::string& out)
{
    out = advCharset::ToUTF8(text);
    // The connect call takes C strings, which end at the first NUL: a password with one inside
    // would be cut there and sent shortened.
    if (out.find('\0') != std::string::npos)
        return false;
    // An empty result from a text that was not empty means the conversion failed; an empty text
    // stays valid, as for an account without a password.
    return !out.empty() || text.empty();
}

// For the host and the database, null tells the library "not given": the local server, and no
// database selected. An empty string is turned into that null.
const char* OrNull(const std::string& text)
{
    return text.empty() ? nullptr : text.c_str();
}

// Characters per column from the byte length the library gives.
int ColumnChars(const MYSQL_FIELD& column)
{
    // The library gives the width in bytes for the widest characters of the column's character
    // set. A VARCHAR(50) in utf8mb4 arrives as 200 bytes, and 200 / 4 gives 50 characters. An
    // unknown character set counts one byte per character.
    unsigned int perChar = 1;
    if (const MARIADB_CHARSET_INFO* charset = mariadb_get_charset_by_nr(column.charsetnr))
        perChar = charset->char_maxlen ? charset->char_maxlen : 1;
    const unsigned long chars = column.length / perChar;
    // A LONGTEXT column can announce a length near 4 GiB, beyond what an int holds, so the result
    // is capped instead of turning negative.
    return chars > static_cast<unsigned long>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                               : static_cast<int>(chars);
}

// Names the classes LoadValue fills through the integer setters; a type left out here is loaded as
// a double or as text.
bool IsIntegerValue(sqlType type)
{
    return type == sqlTypeShort || type == sqlTypeLong || type == sqlTypeChrono || type == sqlTypeChronoInv ||
           type == sqlTypeRanking;
}

// A whole base-10 integer ("-12", "4000000000"); false for anything else
// (decimals, blanks). A number beyond 64 bits is clamped to them.
bool ParseInteger(const char* text, size_t length, int64_t& value)
{
    const char* end = text + length;
    const auto [stop, error] = std::from_chars(text, end, value);
    // The whole text must be consumed: "12.5" stops at the point and is refused. The second test
    // catches empty input, where stop, end and text are the same pointer.
    if (stop != end || stop == text)
        return false;
    // On overflow from_chars still moves past all the digits but leaves value unchanged, so the
    // limit has to be set here, with its side chosen by the sign.
    if (error == std::errc::result_out_of_range)
        value = *text == '-' ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    else if (error != std::errc())
        return false;
    return true;
}

// The value's own Load of the text, without its conversion cost for the
// number classes: an integer goes in with the setter of its type code
// (except the time -1, which Load keeps as a value and the setter makes
// null), a double with SetDouble; an ASCII text goes through reused
// buffers.
void LoadText(sqlData* value, const char* data, size_t length, wxString& scratch)
{
    // Both buffers keep their size from row to row: no allocation.
    thread_local std::wstring wide;
    wide.resize(length);
    for (size_t k = 0; k < length; ++k)
    {
        const unsigned char byte = static_cast<unsigned char>(data[k]);
        // One byte outside ASCII sends the whole text through the UTF-8 decoder; what was copied
        // to the wide buffer so far is simply dropped.
        if (byte >= 0x80)
        {
            value->Load(advCharset::FromUTF8(data, length));
            return;
        }
        wide[k] = static_cast<wchar_t>(byte);
    }
    // For ASCII each byte is one character, so the byte length is also the character length.
    scratch.assign(wide.data(), length);
    value->Load(scratch);
}

// Loads one fetched value into a field's value; false when an integer did
// not fit the value's class (it is then held at the nearest limit).
bool LoadValue(sqlData* value, const char* data, size_t length, wxString& scratch)
{
    const sqlType type = value->GetType();
    if (IsIntegerValue(type))
    {
        int64_t n = 0;
        // A column read into an integer class may still hold other text, such as "12.5" or a date;
        // the value's own Load then interprets it, and no range error is signalled.
        if (!ParseInteger(data, length, n))
        {
            LoadText(value, data, length, scratch);
            return true;
        }
        // The limits follow the class of the receiving value, not the column's type. "40000" for a
        // sqlTypeShort is above 32767, so 32767 is stored and false returned; for a sqlTypeLong it
        // fits as it is.
        const int64_t low =
            type == sqlTypeShort ? std::numeric_limits<int16_t>::min() : std::numeric_limits<int32_t>::min();
        const int64_t high =
            type == sqlTypeShort ? std::numeric_limits<int16_t>::max() : std::numeric_limits<int32_t>::max();
        const bool fits = n >= low && n <= high;
        // Clamping comes before the casts below, which would otherwise wrap: 40000 cast to 16 bits
        // would become -25536.
        if (!fits)
            n = n < low ? low : high;
        if (type == sqlTypeShort)
            value->SetShort(static_cast<int16_t>(n));
        else if ((type == sqlTypeChrono || type == sqlTypeChronoInv) && n == -1)
            value->Load("-1");
        else
            value->SetLong(static_cast<int32_t>(n));
        return fits;
    }
    if (type == sqlTypeDouble)
    {
        double d = 0.0;
        const auto [stop, error] = std::from_chars(data, data + length, d);
        // Text that from_chars does not read to its end, or reads as infinite or not a number,
        // falls through to the text path below.
        if (error == std::errc() && stop == data + length && std::isfinite(d))
        {
            value->SetDouble(d);
            return true;
        }
    }
    LoadText(value, data, length, scratch);
    return true;
}
// Appends the row's value tuple "(5,'x',null)" in UTF-8: the values' SQL
// literals as the generic insert writes them (a null value of a column that
// neither allows null nor is generated is made not null first), the
// integers formatted here without the cost of a text object each.
void AppendTuple(std::string& out, sqlTable& table, int row, const sqlIndexArray& columns)
{
    out += '(';
    for (size_t k = 0; k < columns.size(); ++k)
    {
        if (k)
            out += ',';
        const int c = columns[k];
        const sqlField* field = table.GetColumn(c);
        sqlData* value = table.GetCellData(c, row);
        // A column index without a field, or a cell without a value, still writes "null", so that
        // the tuple keeps as many values as the insert head has columns.
        if (!field || !value)
        {
            out += "null";
            continue;
        }
        // This changes the caller's table, not just the text sent: the cell stays not null after
        // the insert. Generated columns keep their null, which leaves the server to fill them.
        if (value->IsNull() && !field->IsNullable() && !field->IsGenerated())
            table.SetCellNull(c, row, false);
        const sqlType type = value->GetType();
        const bool time = type == sqlTypeChrono || type == sqlTypeChronoInv;
        if (time || type == sqlTypeShort || type == sqlTypeLong || type == sqlTypeRanking)
        {
            // A null time is written as -1, its "no time" status.
            if (!time && value->IsNull())
            {
                out += "null";
                continue;
            }
            // A 32-bit integer takes at most 11 characters ("-2147483648"), so the array has room
            // to spare. to_chars writes no terminator, hence the append with an explicit end.
            char digits[16];
            const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value->GetLong(-1));
            out.append(digits, error == std::errc() ? end : digits);
            continue;
        }
        out += advCharset::ToUTF8(value->GetSQL());
    }
    out += ')';
}
} // namespace

// ---------------------------------------------------------------- bound values

// A server-side prepared statement: each run binds the values from buffers
// of its own, reused from run to run, and executes it.
class sqlMySQL::BoundStatement : public sqlEngine::Statement
{
public:
    // Takes over the statement handle, which the destructor closes. The operation name is kept as
    // a bare pointer, so it must outlive the object; the callers pass string literals.
    BoundStatement(sqlMySQL& engine, const wxString& sql, const char* operation, MYSQL_STMT* statement)
        : Statement(sql), m_engine(engine), m_operation(operation), m_statement(statement)
    {
    }
    ~BoundStatement() override { mysql_stmt_close(m_statement); }

    MYSQL_STMT* Handle() const { return m_statement; }
    // Binds the values (as many as the statement's marks) and executes the
    // statement; false, reported, on failure.
    bool Run(const sqlData* const* values, size_t count)
    {
        // The library reads as many binds as the statement has marks, whatever the caller
        // supplies, so a differing count must stop here, before the array is handed over.
        if (mysql_stmt_param_count(m_statement) != count)
            return Fail(wxString::Format(L"%d valeurs pour %lu paramètres", static_cast<int>(count),
                                         static_cast<unsigned long>(mysql_stmt_param_count(m_statement))));
        // The buffers only need to live until the statement is executed.
        m_binds.assign(count, MYSQL_BIND{});
        // The arrays get their full size before any address is taken: a resize inside the loop
        // could move them and leave earlier binds pointing to freed memory.
        m_longs.resize(count);
        m_doubles.resize(count);
        // This one grows but does not shrink, so the strings keep their capacity when a later run
        // binds fewer values.
        if (m_texts.size() < count)
            m_texts.resize(count);
        for (size_t i = 0; i < count; ++i)
        {
            const sqlData* value = values[i];
            MYSQL_BIND& bind = m_binds[i];
            // A missing value and a null one are both sent as SQL NULL; the buffer fields stay
            // zero from the assign above.
            if (!value || value->IsNull())
                bind.buffer_type = MYSQL_TYPE_NULL;
            else if (value->GetType() == sqlTypeLong)
            {
                m_longs[i] = value->GetLong(0);
                bind.buffer_type = MYSQL_TYPE_LONG;
                bind.buffer = &m_longs[i];
            }
            else if (value->IsDouble())
            {
                m_doubles[i] = value->GetDouble(0.0);
                bind.buffer_type = MYSQL_TYPE_DOUBLE;
                bind.buffer = &m_doubles[i];
            }
            else
            {
                // Classes other than sqlTypeLong and the doubles travel as their UnLoad text, and
                // the server converts it to the type it needs, as it does for a quoted literal.
                advCharset::ToUTF8(value->UnLoad(), m_texts[i]);
                bind.buffer_type = MYSQL_TYPE_STRING;
                bind.buffer = m_texts[i].data();
                bind.buffer_length = static_cast<unsigned long>(m_texts[i].size());
            }
        }
        if (count > 0 && mysql_stmt_bind_param(m_statement, m_binds.data()) != 0)
            return Fail("mysql_stmt_bind_param");
        if (mysql_stmt_execute(m_statement) != 0)
            return Fail("Bad request");
        return true;
    }
    bool Execute(const sqlData* const* values, size_t count) override
    {
        // Set before the run, so a failure does not leave the count of an earlier statement
        // behind.
        m_engine.m_affectedRows = -1;
        if (!Run(values, count))
            return false;
        const my_ulonglong affected = mysql_stmt_affected_rows(m_statement);
        // The library signals "no count" with an unsigned -1; it is tested before the cast so that
        // the engine's own -1 keeps that meaning.
        m_engine.m_affectedRows = affected == static_cast<my_ulonglong>(-1) ? -1 : static_cast<int64_t>(affected);
        return true;
    }

private:
    bool Fail(const wxString& why)
    {
        // The base class version is called by name because sqlMySQL::Error would add the
        // connection's error, while a statement carries its own number and text, read just below.
        // A count mismatch has number 0 and stops at the first message.
        m_engine.sqlEngine::Error(wxString(m_operation) + " : " + why + "\n" + Reported(GetSQL()));
        if (m_engine.m_reportErrors && mysql_stmt_errno(m_statement) != 0)
            m_engine.Warning(wxString::Format("Error %u : %s", mysql_stmt_errno(m_statement),
                                              FromServer(mysql_stmt_error(m_statement))));
        return false;
    }

    // The engine is held by reference and written to on each run, so a statement must not be used
    // after its engine is gone.
    sqlMySQL& m_engine;
    const char* m_operation;
    MYSQL_STMT* m_statement;
    std::vector<MYSQL_BIND> m_binds;
    std::vector<std::string> m_texts;
    std::vector<int32_t> m_longs;
    std::vector<double> m_doubles;
};

// Returns null, already reported, when there is no connection or the server refuses the text. On
// success the handle passes to the BoundStatement; on failure it is closed here, after its error
// text has been read, since that text lives in the handle.
std::unique_ptr<sqlMySQL::BoundStatement> sqlMySQL::PrepareBound(const char* operation, const wxString& sql)
{
    if (!Connected(operation, sql))
        return nullptr;
    MYSQL_STMT* statement = mysql_stmt_init(m_handle);
    if (!statement)
    {
        Error(wxString(operation) + " : mysql_stmt_init\n" + Reported(sql));
        return nullptr;
    }
    const std::string text = advCharset::ToUTF8(sql);
    if (mysql_stmt_prepare(statement, text.data(), static_cast<unsigned long>(text.size())) == 0)
        return std::make_unique<BoundStatement>(*this, sql, operation, statement);
    sqlEngine::Error(wxString(operation) + " : Bad request\n" + Reported(sql));
    if (m_reportErrors && mysql_stmt_errno(statement) != 0)
        Warning(
            wxString::Format("Error %u : %s", mysql_stmt_errno(statement), FromServer(mysql_stmt_error(statement))));
    mysql_stmt_close(statement);
    return nullptr;
}

std::unique_ptr<sqlEngine::Statement> sqlMySQL::NewStatement(const wxString& sql)
{
    // Each statement this engine makes for keeping is a BoundStatement, which is what lets
    // SelectTableBound cast the result of KeptStatementOf without a check.
    return PrepareBound("sqlMySQL::QueryBound", sql);
}

sqlTable* sqlMySQL::SelectTableBound(const wxString& sql, const sqlRecord& values)
{
    const char* operation = "sqlMySQL::SelectTableBound";
    // Kept prepared as QueryBound keeps its statements: a search run again
    // with other values is not prepared again.
    auto* bound = static_cast<BoundStatement*>(KeptStatementOf(sql));
    // The values are matched to the statement's marks by position, in the order of the record's
    // fields; their names play no part. The list holds borrowed pointers, needed until Run
    // returns.
    std::vector<const sqlData*> list;
    for (int i = 0; i < values.GetCount(); ++i)
        list.push_back(values.GetValue(i));
    if (!bound || !bound->Run(list.data(), list.size()))
        return nullptr;
    MYSQL_STMT* statement = bound->Handle();
    MYSQL_RES* meta = mysql_stmt_result_metadata(statement);
    // A statement without a result set, such as an update, has been executed by now all the same;
    // it is then reported and gives no table.
    if (!meta)
    {
        sqlEngine::Error(wxString(operation) + L" : pas de résultat\n" + Reported(sql));
        return nullptr;
    }
    // The library hands every value over as text, read by the row reader of
    // plain selects.
    const unsigned int columns = mysql_num_fields(meta);
    const MYSQL_FIELD* fields = mysql_fetch_fields(meta);
    sqlRecord record;
    for (unsigned int i = 0; i < columns; ++i)
        record.AddField(NewResultField(fields[i]));
    std::vector<MYSQL_BIND> binds(columns);
    // Each column starts with 64 bytes and grows to the longest value met so far, because the
    // width a column announces can be enormous for long texts.
    std::vector<std::vector<char>> buffers(columns, std::vector<char>(64));
    std::vector<unsigned long> lengths(columns);
    std::vector<my_bool> nulls(columns);
    std::vector<char*> row(columns);
    // Gives the library the present buffer addresses. It is called once before the first fetch,
    // and again after any buffer has been resized.
    auto bindBuffers = [&] {
        for (unsigned int i = 0; i < columns; ++i)
        {
            binds[i].buffer_type = MYSQL_TYPE_STRING;
            binds[i].buffer = buffers[i].data();
            binds[i].buffer_length = static_cast<unsigned long>(buffers[i].size());
            binds[i].length = &lengths[i];
            binds[i].is_null = &nulls[i];
        }
        return columns == 0 || mysql_stmt_bind_result(statement, binds.data()) == 0;
    };
    auto table = std::make_unique<sqlTable>(record);
    bool ok = bindBuffers();
    bool reported = false;
    int rc = 0;
    // Truncation is expected here, not an error: it says that some value was longer than its
    // buffer, and the loop below fetches that column again. Other codes end the loop and are
    // sorted out after it.
    while (ok && ((rc = mysql_stmt_fetch(statement)) == 0 || rc == MYSQL_DATA_TRUNCATED))
    {
        bool grown = false;
        for (unsigned int i = 0; i < columns && ok; ++i)
        {
            row[i] = nulls[i] ? nullptr : buffers[i].data();
            // The length is the value's full length, even when the buffer received less. It must
            // stay below the buffer size: with 64 bytes, 63 are accepted as they are, while 64
            // make the buffer 65 bytes and fetch the column again.
            if (nulls[i] || lengths[i] < buffers[i].size())
                continue;
            // A longer value than its buffer: fetched again whole.
            buffers[i].resize(lengths[i] + 1);
            binds[i].buffer = buffers[i].data();
            binds[i].buffer_length = static_cast<unsigned long>(buffers[i].size());
            ok = mysql_stmt_fetch_column(statement, &binds[i], i, 0) == 0;
            row[i] = buffers[i].data();
            grown = true;
        }
        // A resize may have moved a buffer, and the next fetch would still write to the old
        // address without a new bind.
        if (ok && grown)
            ok = bindBuffers();
        wxString outOfRange;
        // Values left from the previous row are cleared first, as the same record is filled for
        // each row and then added to the table.
        record.SetNull(-1);
        // The first range error of the whole select is reported and later ones stay silent; the
        // rows are added all the same, with the value at its limit.
        if (ok && !ReadRow(row.data(), lengths.data(), meta, &record, &outOfRange) && !reported)
        {
            reported = true;
            sqlEngine::Error(wxString(operation) + " : Valeur hors limites, colonne " + outOfRange);
        }
        if (ok)
            table->AddRow(&record);
    }
    // Leaving the loop without MYSQL_NO_DATA means that a fetch failed part way. The rows read so
    // far are discarded, so the caller gets the full table or null.
    if (!ok || rc != MYSQL_NO_DATA)
    {
        sqlEngine::Error(wxString(operation) + " : mysql_stmt_fetch\n" + Reported(sql));
        table.reset();
    }
    // Whatever was not read is dropped: the statement runs again later.
    mysql_stmt_free_result(statement);
    mysql_free_result(meta);
    // The caller owns the table. A select that matches no row gives an empty table, which is
    // different from the null of a failure.
    return table.release();
}

// ---------------------------------------------------------------- bulk inserts

struct sqlMySQL::BoundInserts
{
    // Prepared inserts kept by their head text; the handles are closed in EndBound, not by a
    // destructor.
    sqlEngine::PreparedHeads<MYSQL_STMT*> statements;
    // The row's parameters, reused from row to row.
    std::vector<MYSQL_BIND> binds;
    std::vector<int64_t> integers;
    std::vector<std::string> texts;
    wxString scratch;
};

// Sends one row through a kept prepared insert. 1 means inserted, 0 failed and reported, and -1
// that nothing was executed, which leaves the row to be sent as a literal statement. The literal
// text is built from the callback only when an error has to be quoted, so a row that goes well
// does not pay for it.
int sqlMySQL::InsertBound(const wxString& head, const sqlData* const* values, size_t count,
                          const std::function<wxString()>& literal)
{
    if (!m_connected || !m_handle || count == 0)
        return -1;
    if (!m_bound)
        m_bound = std::make_unique<BoundInserts>();
    BoundInserts& bound = *m_bound;
    // As in BoundStatement::Run, everything is sized before addresses are taken, and the texts
    // keep their capacity from row to row.
    bound.binds.assign(count, MYSQL_BIND{});
    bound.integers.resize(count);
    if (bound.texts.size() < count)
        bound.texts.resize(count);
    // The values first: a row that must go as text prepares nothing.
    for (size_t k = 0; k < count; ++k)
    {
        MYSQL_BIND& bind = bound.binds[k];
        const wxString* text = nullptr;
        const LiteralKind kind = ReadLiteral(values[k], bound.integers[k], text, bound.scratch);
        switch (kind)
        {
        case kLiteralNull:
            bind.buffer_type = MYSQL_TYPE_NULL;
            break;
        case kLiteralInteger:
            bind.buffer_type = MYSQL_TYPE_LONGLONG;
            bind.buffer = &bound.integers[k];
            break;
        case kLiteralText:
        case kLiteralDecimal:
            // Sent in the connection's character set, as a literal's text; a
            // decimal is read by the server as the exact decimal the literal
            // is.
            advCharset::ToUTF8(*text, bound.texts[k]);
            bind.buffer_type = kind == kLiteralDecimal ? MYSQL_TYPE_NEWDECIMAL : MYSQL_TYPE_STRING;
            bind.buffer = bound.texts[k].data();
            bind.buffer_length = static_cast<unsigned long>(bound.texts[k].size());
            break;
        case kLiteralOther:
            // One value that cannot be bound sends the whole row back to the literal path, and no
            // statement has been prepared for it yet.
            return -1;
        }
    }
    MYSQL_STMT* statement = nullptr;
    const bool prepared = bound.statements.Get(head, statement, [&]() -> MYSQL_STMT* {
        const std::string text = advCharset::ToUTF8(BoundInsertText(head, count));
        MYSQL_STMT* made = mysql_stmt_init(m_handle);
        // The mark count is checked after the prepare: a head that itself contained a mark would
        // shift the values, so such a statement is closed and counted as not prepared.
        if (made && (mysql_stmt_prepare(made, text.data(), static_cast<unsigned long>(text.size())) != 0 ||
                     mysql_stmt_param_count(made) != count))
        {
            // The literal statement then reports what is wrong.
            mysql_stmt_close(made);
            made = nullptr;
        }
        return made;
    });
    if (!prepared || mysql_stmt_bind_param(statement, bound.binds.data()) != 0)
        return -1;
    m_affectedRows = -1;
    if (mysql_stmt_execute(statement) != 0)
    {
        // Reported as the literal statement reports it.
        ReportServerError("sqlMySQL::Query : Bad request\n" + Reported(literal()), mysql_stmt_errno(statement),
                          mysql_stmt_error(statement));
        return 0;
    }
    const my_ulonglong affected = mysql_stmt_affected_rows(statement);
    m_affectedRows = affected == static_cast<my_ulonglong>(-1) ? -1 : static_cast<int64_t>(affected);
    return 1;
}

void sqlMySQL::EndBound()
{
    if (!m_bound)
        return;
    // Closes the handles while the connection they belong to still exists: Open and Close both
    // call this before mysql_close. An entry may hold null where preparing failed.
    for (const auto& [head, statement] : m_bound->statements.list)
        if (statement)
            mysql_stmt_close(statement);
    m_bound.reset();
}

// ---------------------------------------------------------------- cursors

void sqlCursorMySQL::Release()
{
    if (!m_active)
        return;
    // A cursor on a statement that gave no result set has a null result. Clearing m_active makes a
    // second call return at once, so the result is freed a single time.
    if (m_result)
        mysql_free_result(m_result);
    m_result = nullptr;
    m_active = false;
}

// ---------------------------------------------------------------- options

std::map<wxString, wxString> sqlMySQL::ReadKeyValues(const wxString& text)
{
    std::map<wxString, wxString> out;
    for (const auto& [key, value] : advString::SplitKeyValues(text))
        out[key] = value; // a later key replaces an earlier one
    return out;
}

bool sqlMySQL::IsLocalHost(const wxString& host)
{
    if (host.empty() || host.IsSameAs("localhost", false) || host == "::1" || host == "[::1]")
        return true;
    if (!host.StartsWith("127."))
        return false;
    for (const wxUniChar c : host)
        if (!(c == '.' || (c >= '0' && c <= '9')))
            return false;
    return true;
}

sqlMySQLSettings sqlMySQL::ReadOptions(const wxString& options, const wxString& host)
{
    const std::map<wxString, wxString> keys = ReadKeyValues(options);
    auto get = [&](const char* key, const wxString& def) {
        const auto it = keys.find(key);
        return it == keys.end() ? def : it->second;
    };
    auto seconds = [&](const char* key, unsigned int def) {
        unsigned long n = 0;
        // Accepts whole seconds from 1 to 86400 (one day). "0", "abc" or "90000" fall back to the
        // default, so an option cannot switch a timeout off.
        return get(key, wxString()).ToULong(&n) && n > 0 && n <= 86400 ? static_cast<unsigned int>(n) : def;
    };
    sqlMySQLSettings settings;
    // Compression and TLS are off only for the exact value "0"; other values, even an empty one,
    // turn them on.
    settings.compress = get("compress", "1") != "0";
    settings.tls = get("ssl", IsLocalHost(host) ? "0" : "1") != "0";
    const wxString folder = get("ssl_directory", wxString());
    auto file = [&](const char* key) {
        const wxString name = get(key, wxString());
        // The folder is put in front of the name as it stands, so ssl_directory has to end with
        // its separator. A file that is not named stays empty, and Open then skips its option.
        return name.empty() ? wxString() : folder + name;
    };
    settings.clientKey = file("ssl_client_key");
    settings.clientCert = file("ssl_client_cert");
    settings.caCert = file("ssl_ca_cert");
    settings.connectTimeout = seconds("connect_timeout", settings.connectTimeout);
    settings.readTimeout = seconds("read_timeout", settings.readTimeout);
    settings.writeTimeout = seconds("write_timeout", settings.writeTimeout);
    return settings;
}

// Puts a backslash before each backslash, underscore and percent sign, then quotes the whole:
// 50%_a becomes '50\%\_a'. The escaping comes first so that sqlChar::Quote sees the final text.
wxString sqlMySQL::LikeLiteral(const wxString& text)
{
    wxString out;
    out.reserve(text.length() + 4);
    for (const wxUniChar c : text)
    {
        if (c == '\\' || c == '_' || c == '%')
            out += '\\';
        out += c;
    }
    return sqlChar::Quote(out);
}

// ---------------------------------------------------------------- life cycle

sqlMySQL::sqlMySQL(const wxString& name) : sqlEngine(name, nullptr)
{
    m_kind = sqlEngineMySQL;
}

sqlMySQL::~sqlMySQL()
{
    // Cursor results are freed before the connection is closed.
    m_cursors.Clear();
    Close();
}

sqlMySQLChrono::~sqlMySQLChrono() = default;

void sqlMySQL::Error(const wxString& message)
{
    // Without a handle there is no server error to read, so the message goes out alone. With one,
    // the number is that of the last call on the connection: report before running anything else
    // on it.
    if (!m_handle)
        sqlEngine::Error(message);
    else
        ReportServerError(message, mysql_errno(m_handle), mysql_error(m_handle));
}

void sqlMySQL::ReportServerError(const wxString& message, unsigned int number, const char* text)
{
    sqlEngine::Error(message);
    // Number 0 means that the server or the library had nothing to add, as when a record has too
    // few fields.
    if (!m_reportErrors || number == 0)
        return;
    Warning(wxString::Format("Error %u : %s", number, FromServer(text)));
    Message(wxString(), advMESSAGE_PLAIN);
}

namespace
{
// The client library compresses each packet with a fresh zlib state of a
// few hundred kilobytes. With the C library's default heap policy, freeing
// it gives the memory back to the system and the next statement faults it
// in again, which costs milliseconds per small statement: the heap keeps up
// to 64 MiB of freed memory instead (the process's setting, made once).
void KeepFreedHeap()
{
    static std::once_flag once;
    std::call_once(once, [] { mallopt(M_TRIM_THRESHOLD, 64 << 20); });
}
} // namespace

// Prepares the client handle without contacting a server. The options must all be set here,
// because they take effect when Connect calls mysql_real_connect. The host is known through
// m_pendingHost; when that is empty it counts as local, and TLS is off unless the options ask for
// it.
bool sqlMySQL::Open(const wxString& options)
{
    EndBound();
    if (m_handle)
    {
        mysql_close(m_handle);
        m_handle = nullptr;
        m_connected = false;
    }
    m_handle = mysql_init(nullptr);
    if (!m_handle)
    {
        Error("sqlMySQL::Open : initialization failed.");
        return false;
    }
    // Old, weak password authentication is refused.
    const my_bool on = 1;
    mysql_optionsv(m_handle, MYSQL_SECURE_AUTH, &on);
    const sqlMySQLSettings settings = ReadOptions(options, m_pendingHost);
    if (settings.compress)
    {
        KeepFreedHeap();
        mysql_optionsv(m_handle, MYSQL_OPT_COMPRESS, nullptr);
    }
    mysql_optionsv(m_handle, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // Sent by the library as soon as the login succeeds, before any statement of the engine;
    // Connect then checks that the mode was really taken.
    mysql_optionsv(m_handle, MYSQL_INIT_COMMAND, kSessionMode);
    mysql_optionsv(m_handle, MYSQL_OPT_CONNECT_TIMEOUT, &settings.connectTimeout);
    mysql_optionsv(m_handle, MYSQL_OPT_READ_TIMEOUT, &settings.readTimeout);
    mysql_optionsv(m_handle, MYSQL_OPT_WRITE_TIMEOUT, &settings.writeTimeout);
    // A server may ask the client for a local file; none is ever given.
    const unsigned int noLocalFiles = 0;
    mysql_optionsv(m_handle, MYSQL_OPT_LOCAL_INFILE, &noLocalFiles);
    if (settings.tls)
    {
        // Encryption is required rather than preferred, and the server's certificate is checked,
        // so a server that offers neither makes the connection fail instead of falling back to
        // plain text.
        advTools::Assert(mysql_optionsv(m_handle, MYSQL_OPT_SSL_ENFORCE, &on) == 0);
        advTools::Assert(mysql_optionsv(m_handle, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &on) == 0);
        const std::pair<mysql_option, const wxString*> files[] = {
            {MYSQL_OPT_SSL_KEY, &settings.clientKey},
            {MYSQL_OPT_SSL_CERT, &settings.clientCert},
            {MYSQL_OPT_SSL_CA, &settings.caCert},
        };
        for (const auto& [option, path] : files)
            if (!path->empty())
                advTools::Assert(mysql_optionsv(m_handle, option, advCharset::ToUTF8(*path).c_str()) == 0);
    }
    // Set although no server has been reached yet: it marks the handle as prepared. After a failed
    // login Connect therefore answers "already open" until Close has run.
    m_open = true;
    return true;
}

bool sqlMySQL::Close()
{
    EndBound();
    // The kept statements hold handles of this connection, so they go before mysql_close. Both
    // releases stand ahead of the m_open test and run even when nothing is open.
    CloseStatements();
    if (!m_open)
        return true;
    if (m_handle)
        mysql_close(m_handle);
    m_handle = nullptr;
    m_open = false;
    m_connected = false;
    // The server rolls back an unfinished transaction when its connection ends, so the counter
    // starts again at zero.
    m_depth = 0;
    return true;
}

bool sqlMySQL::Connect(const wxString& host, const wxString& database, const wxString& user,
                       const wxString& password, int port, const wxString& options)
{
    if (m_open)
    {
        Error("sqlMySQL::Connect : already open");
        return false;
    }
    // Open needs the host to choose the TLS default but does not take it as an argument; the
    // member carries it for the length of that call and is then cleared.
    m_pendingHost = host;
    // Without options, compression is off for the host written exactly "localhost" and on for
    // others. Options given by the caller replace this default entirely.
    const bool opened = Open(options.empty() ? wxString(host == "localhost" ? "compress=0" : "compress=1") : options);
    m_pendingHost.clear();
    if (!opened)
        return false;

    std::string hostBytes, userBytes, passwordBytes, databaseBytes;
    // Pairs each text with its buffer, so that the loop can recognise the password by its address
    // and choose the message for it.
    const std::pair<const wxString*, std::string*> texts[] = {
        {&host, &hostBytes}, {&user, &userBytes}, {&password, &passwordBytes}, {&database, &databaseBytes}};
    for (const auto& [text, bytes] : texts)
    {
        if (ToClientText(*text, *bytes))
            continue;
        // Never a truncated or empty credential in place of the real one.
        sqlEngine::Error(wxString("sqlMySQL::Connect : Connection failed !\n") +
                         (text == &password ? L"Le mot de passe ne peut pas être transmis au serveur."
                                            : L"Un paramètre de connexion ne peut pas être transmis au serveur."));
        return false;
    }
    // Found rows: an update that matched a row whose values it did not
    // change still counts that row.
    if (!mysql_real_connect(m_handle, OrNull(hostBytes), userBytes.c_str(), passwordBytes.c_str(),
                            OrNull(databaseBytes), port > 0 ? static_cast<unsigned int>(port) : 0, nullptr,
                            CLIENT_FOUND_ROWS))
    {
        Error("sqlMySQL::Connect : Connection failed !");
        return false;
    }
    // The status flags came with the server's last reply, so this check costs no query. It matters
    // because literals are built by doubling quotes: if backslash were an escape, a value ending
    // in one would swallow its closing quote.
    unsigned int status = 0;
    mariadb_get_infov(m_handle, MARIADB_CONNECTION_SERVER_STATUS, &status);
    if (!(status & SERVER_STATUS_NO_BACKSLASH_ESCAPES))
    {
        // No statement may run in a session that reads backslash escapes.
        sqlEngine::Error(L"sqlMySQL::Connect : Connection failed !\nNO_BACKSLASH_ESCAPES refusé par le serveur.");
        mysql_close(m_handle);
        m_handle = nullptr;
        return false;
    }
    // Must be set before SelectValue below, which refuses to run on an unconnected engine.
    m_connected = true;
    m_depth = 0;
    wxString packet;
    long long maxPacket = 0;
    // If the limit cannot be read, m_maxPacket keeps the value it had; the connection still
    // succeeds.
    if (SelectValue("SELECT @@max_allowed_packet", packet) && packet.ToLongLong(&maxPacket) && maxPacket > 0)
        m_maxPacket = maxPacket;
    // Remembered only after a successful login; Clone connects with these same values, including
    // the options as the caller gave them.
    m_host = host;
    m_user = user;
    m_password = password;
    m_database = database;
    m_port = port;
    m_options = options;
    return true;
}

// Opens a second connection with its own handle, so transactions, cursors and prepared statements
// are not shared with this engine. The caller owns the clone; null means that the login failed.
sqlEngine* sqlMySQL::Clone()
{
    auto* clone = new sqlMySQL(m_name);
    if (clone->Connect(m_host, m_database, m_user, m_password, m_port, m_options))
        return clone;
    delete clone;
    return nullptr;
}

bool sqlMySQL::IsCompressed()
{
    if (!m_handle)
        return false;
    my_bool compress = 0;
    if (mysql_get_optionv(m_handle, MYSQL_OPT_COMPRESS, &compress) != 0)
        return false;
    return compress != 0;
}

// ---------------------------------------------------------------- statements

int sqlMySQL::Send(const std::string& bytes)
{
    // Gives a library error code instead of calling with a null handle; callers just test for
    // non-zero.
    if (!m_connected || !m_handle)
        return CR_SERVER_GONE_ERROR;
    return mysql_real_query(m_handle, bytes.data(), static_cast<unsigned long>(bytes.size()));
}

int sqlMySQL::_query(const wxString& sql)
{
    return Send(advCharset::ToUTF8(sql));
}

bool sqlMySQL::Connected(const char* operation, const wxString& sql)
{
    if (m_connected)
        return true;
    sqlEngine::Error(wxString(operation) + " : pas de connexion au serveur\n" + Reported(sql));
    return false;
}

// A result set left unread would make the library refuse the next command as out of order. A field
// count of zero means that the statement produced none.
void sqlMySQL::DiscardResults()
{
    if (mysql_field_count(m_handle) == 0)
        return;
    if (MYSQL_RES* result = mysql_store_result(m_handle))
        mysql_free_result(result);
}

bool sqlMySQL::Query(const wxString& sql)
{
    if (!Connected("sqlMySQL::Query", sql))
        return false;
    if (_query(sql) != 0)
    {
        m_affectedRows = -1;
        Error("sqlMySQL::Query : Bad request\n" + Reported(sql));
        return false;
    }
    // Read before DiscardResults, as storing a result changes this count. For a select the library
    // still answers its unsigned -1 here, kept as -1.
    const my_ulonglong affected = mysql_affected_rows(m_handle);
    m_affectedRows = affected == static_cast<my_ulonglong>(-1) ? -1 : static_cast<int64_t>(affected);
    DiscardResults();
    return true;
}

// Reads the first column of the first row without reporting anything: a failed query, no row and
// SQL NULL all give false and leave value untouched. Connect uses it for a setting it can do
// without.
bool sqlMySQL::SelectValue(const char* sql, wxString& value)
{
    if (!m_connected || mysql_query(m_handle, sql) != 0)
        return false;
    MYSQL_RES* result = mysql_store_result(m_handle);
    if (!result)
        return false;
    bool ok = false;
    if (MYSQL_ROW row = mysql_fetch_row(result); row && mysql_num_fields(result) > 0 && row[0])
    {
        value = FromServer(row[0]);
        ok = true;
    }
    mysql_free_result(result);
    return ok;
}

namespace
{
// Reads a fetched row into the values `at` gives for each column, fields
// naming them.
template <typename At>
bool ReadValues(char** row, const unsigned long* lengths, size_t columns, const sqlFieldArray& fields, At&& at,
                wxString& scratch, wxString* outOfRange)
{
    bool fits = true;
    for (size_t i = 0; i < columns; ++i)
    {
        sqlData* value = at(i);
        // A column with no place to go is skipped, and the others keep their positions.
        if (!value)
            continue;
        if (!row[i])
        {
            value->SetNull(true);
            continue;
        }
        if (LoadValue(value, row[i], lengths[i], scratch))
            continue;
        // Only the first column that does not fit is named, with its raw text, which shows the
        // real number when the value has been held at its limit. The loop goes on, so the
        // remaining columns are still loaded.
        if (fits && outOfRange)
            *outOfRange = fields[i]->GetName() + " : " + wxString::FromAscii(row[i], lengths[i]);
        fits = false;
    }
    return fits;
}
} // namespace

bool sqlMySQL::ReadRow(char** row, const unsigned long* lengths, MYSQL_RES* result, sqlRecord* record,
                       wxString* outOfRange) const
{
    const sqlFieldArray& fields = record->GetFields();
    // Columns are matched to fields by position, not by name. The smaller count bounds the loop,
    // so surplus fields keep what they held; the callers set the record to null beforehand for
    // that reason.
    const size_t columns = std::min<size_t>(mysql_num_fields(result), fields.size());
    return ReadValues(
        row, lengths, columns, fields, [&](size_t i) { return fields[i] ? fields[i]->GetDataPtr() : nullptr; },
        m_scratch, outOfRange);
}

// Same reading, but the values go into a separate row while the record just supplies the field
// names for a range message. The row's own size joins the bound, as it may be narrower than the
// record.
bool sqlMySQL::ReadRow(char** row, const unsigned long* lengths, MYSQL_RES* result, const sqlRecord& record,
                       sqlRow& into, wxString* outOfRange) const
{
    const sqlFieldArray& fields = record.GetFields();
    const size_t columns =
        std::min<size_t>({mysql_num_fields(result), fields.size(), static_cast<size_t>(into.GetCount())});
    return ReadValues(
        row, lengths, columns, fields,
        [&](size_t i) { return fields[i] ? into.GetData(static_cast<int>(i)) : nullptr; }, m_scratch, outOfRange);
}

// Loads the first row into the record and drops any others. False covers both a failure, which is
// reported, and a select that finds no row, which is not.
bool sqlMySQL::Select(const wxString& sql, sqlRecord* record)
{
    if (!advTools::Assert(record != nullptr))
        return false;
    // Done before the connection test, so that on each later failure the record holds nulls and
    // not the values of an earlier read.
    record->SetNull(-1);
    if (!Connected("sqlMySQL::Select", sql))
        return false;
    if (_query(sql) != 0)
    {
        Error("sqlMySQL::Select : Bad request\n" + Reported(sql));
        return false;
    }
    MYSQL_RES* result = mysql_store_result(m_handle);
    if (!result)
    {
        // No result and no error means that the statement was not a select; that gives false
        // without a message.
        if (mysql_errno(m_handle))
            Error("sqlMySQL::Select : Error mysql_store_result\n" + Reported(sql));
        return false;
    }
    bool ok = false;
    if (MYSQL_ROW row = mysql_fetch_row(result))
    {
        // A record with more fields than the result has columns is accepted; one with fewer is
        // refused before any value is loaded.
        if (mysql_num_fields(result) > static_cast<unsigned int>(record->GetCount()))
            Error(wxString("sqlMySQL::Select : ") + "Nombre de Champs incompatible ! (mysql_num_fields) \n " +
                  Reported(sql));
        else
        {
            wxString outOfRange;
            if (!ReadRow(row, mysql_fetch_lengths(result), result, record, &outOfRange))
                sqlEngine::Error("sqlMySQL::Select : Valeur hors limites, colonne " + outOfRange + "\n" +
                                 Reported(sql));
            // A value held at its limit is reported but still counts as a successful read.
            ok = true;
        }
    }
    if (mysql_errno(m_handle))
    {
        Error(wxString("sqlMySQL::Select : ") + "Execution Impossible de la fonction mysql_fetch_row \n " +
              Reported(sql));
        ok = false;
    }
    mysql_free_result(result);
    return ok;
}

// ---------------------------------------------------------------- cursors

sqlField* sqlMySQL::NewResultField(const MYSQL_FIELD& column)
{
    const wxString name = advCharset::FromUTF8(column.name, column.name_length);
    sqlData* value = nullptr;
    switch (column.type)
    {
    case MYSQL_TYPE_TINY:
        value = new sqlShort();
        break;
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONGLONG:
        value = new sqlLong();
        break;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
        value = new sqlDouble();
        break;
    case MYSQL_TYPE_TIMESTAMP:
    case MYSQL_TYPE_DATETIME:
        value = new sqlDatetime();
        break;
    case MYSQL_TYPE_DATE:
        value = new sqlDate();
        break;
    case MYSQL_TYPE_VAR_STRING:
        value = new sqlChar(sqlTypeVarchar, ColumnChars(column), wxString());
        break;
    case MYSQL_TYPE_STRING:
        value = new sqlChar(sqlTypeChar, ColumnChars(column), wxString());
        break;
    default:
        // Types without a case, DECIMAL, TIME and BLOB among them, are reported but still get a
        // text value, so the column keeps its place and the ones after it are read correctly.
        Error(wxString("sqlMySQL::OpenCursorRecord : ") +
              wxString::Format("Colonne %s de type %-d non pris en compte !!!", name, static_cast<int>(column.type)));
        value = new sqlChar(sqlTypeChar, ColumnChars(column), wxString());
        break;
    }
    return new sqlField(value, name);
}

// Runs the select and registers a cursor over its stored rows; the id is returned, or -1 on
// failure. The cursor keeps the record's address and Foreach fills it, so the record must live as
// long as the cursor is used.
int sqlMySQL::OpenCursorWith(const wxString& sql, sqlRecord* record, bool addFields)
{
    const char* operation = addFields ? "sqlMySQL::OpenCursorRecord" : "sqlMySQL::OpenCursor";
    if (!advTools::Assert(record != nullptr))
        return -1;
    record->SetNull(-1);
    if (!Connected(operation, sql))
        return -1;
    if (_query(sql) != 0)
    {
        Error(wxString(operation) + L" : Exécution _query Impossible ! \n" + Reported(sql));
        return -1;
    }
    MYSQL_RES* result = mysql_store_result(m_handle);
    // A statement without a result set is not an error: it still gets a cursor, whose first
    // Foreach returns null.
    if (!result && mysql_errno(m_handle))
    {
        Error(wxString(operation) + " : " + L"Exécution mysql_store_result Impossible ! \n" + (addFields ? " " : "") +
              Reported(sql));
        return -1;
    }
    if (addFields && result)
    {
        const unsigned int columns = mysql_num_fields(result);
        const MYSQL_FIELD* fields = mysql_fetch_fields(result);
        // Fields are appended to those the record already has, while ReadRow fills from position
        // 0, so the two agree when the record comes in empty.
        for (unsigned int i = 0; i < columns; ++i)
            record->AddField(NewResultField(fields[i]));
    }
    return m_cursors.Add(std::make_unique<sqlCursorMySQL>(m_cursors.NewId(), record, result));
}

int sqlMySQL::OpenCursor(const wxString& sql, sqlRecord* record)
{
    return OpenCursorWith(sql, record, false);
}

int sqlMySQL::OpenCursorRecord(const wxString& sql, sqlRecord* record)
{
    return OpenCursorWith(sql, record, true);
}

bool sqlMySQL::CloseCursor(int id)
{
    return m_cursors.Close(id);
}

sqlRecord* sqlMySQL::Foreach(int id)
{
    sqlCursorMySQL* cursor = m_cursors.Find(id);
    if (!cursor || !cursor->m_active || !cursor->m_result)
        return nullptr;
    MYSQL_RES* result = cursor->m_result;
    MYSQL_ROW row = mysql_fetch_row(result);
    // The rows are in client memory: the end of the result is the only way
    // a fetch stops (the connection's error number may belong to another
    // statement run since the cursor was opened).
    if (!row)
        return nullptr;
    // The same record is returned for each row and overwritten by the next call; a caller that
    // wants to keep a row has to copy it.
    sqlRecord* record = cursor->m_record;
    if (static_cast<unsigned int>(record->GetCount()) < mysql_num_fields(result))
    {
        Error("sqlMySQL::Foreach : Nombre de Champs incompatible !(mysql_num_fields)");
        return nullptr;
    }
    record->SetNull(-1);
    wxString outOfRange;
    if (!ReadRow(row, mysql_fetch_lengths(result), result, record, &outOfRange) && !cursor->m_rangeReported)
    {
        // Once per cursor: the value is held at the limit of its class,
        // never wrapped.
        cursor->m_rangeReported = true;
        sqlEngine::Error("sqlMySQL::Foreach : Valeur hors limites, colonne " + outOfRange);
    }
    return record;
}

// Reads the next row straight into the caller's row, sparing the copy through the record. 1 when a
// row was read, 0 at the end or on an error.
int sqlMySQL::ForeachInto(int id, sqlRow& into)
{
    sqlCursorMySQL* cursor = m_cursors.Find(id);
    if (!cursor || !cursor->m_active || !cursor->m_result)
        return 0;
    MYSQL_RES* result = cursor->m_result;
    sqlRecord* record = cursor->m_record;
    MYSQL_ROW row = mysql_fetch_row(result);
    if (!row)
    {
        // Foreach leaves the last row in the record: it is read there again.
        const my_ulonglong rows = mysql_num_rows(result);
        if (rows > 0 && static_cast<unsigned int>(record->GetCount()) >= mysql_num_fields(result))
        {
            // With three rows, the fourth call goes back to row 2 (counted from 0) and fetches it
            // into the record. That fetch leaves the position at the end again, so further calls
            // repeat this and still return 0.
            mysql_data_seek(result, rows - 1);
            if (MYSQL_ROW last = mysql_fetch_row(result))
            {
                record->SetNull(-1);
                // No range message is asked for, as this row was already read once and reported
                // then.
                ReadRow(last, mysql_fetch_lengths(result), result, record, nullptr);
            }
        }
        return 0;
    }
    if (static_cast<unsigned int>(record->GetCount()) < mysql_num_fields(result))
    {
        Error("sqlMySQL::Foreach : Nombre de Champs incompatible !(mysql_num_fields)");
        return 0;
    }
    wxString outOfRange;
    if (!ReadRow(row, mysql_fetch_lengths(result), result, *record, into, &outOfRange) && !cursor->m_rangeReported)
    {
        cursor->m_rangeReported = true;
        sqlEngine::Error("sqlMySQL::Foreach : Valeur hors limites, colonne " + outOfRange);
    }
    return 1;
}

// ---------------------------------------------------------------- transactions

bool sqlMySQL::Begin()
{
    // Only the outermost Begin reaches the server; inner ones just count. Begin, Begin,
    // Commit(false), Commit(false) sends one START TRANSACTION, and the COMMIT goes out with the
    // last call. A failed start leaves the depth at 0.
    if (m_depth == 0)
    {
        if (!Connected("sqlMySQL::Begin", "START TRANSACTION"))
            return false;
        if (mysql_query(m_handle, "START TRANSACTION") != 0)
        {
            Error("sqlMySQL::Begin : Bad request\nSTART TRANSACTION");
            return false;
        }
    }
    ++m_depth;
    return true;
}

bool sqlMySQL::Commit(bool all)
{
    if (!advTools::Assert(m_depth > 0))
    {
        m_depth = 0;
        return true;
    }
    // With all set, every level is closed at once; otherwise one is. The depth is lowered before
    // COMMIT is sent, so it is 0 afterwards even when the server refuses.
    m_depth = all ? 0 : m_depth - 1;
    if (m_depth > 0)
        return true;
    if (!Connected("sqlMySQL::Commit", "COMMIT"))
        return false;
    if (mysql_query(m_handle, "COMMIT") != 0)
    {
        Error("sqlMySQL::Commit : Bad request\nCOMMIT");
        return false;
    }
    return true;
}

bool sqlMySQL::Rollback()
{
    // Asks for the server's view before the counter is cleared: the server may have ended the
    // transaction itself, for example after a deadlock. ROLLBACK undoes all levels together,
    // whatever the depth was.
    const bool open = GetTransactionDepth(true) > 0;
    m_depth = 0;
    if (!open)
        return false;
    if (mysql_query(m_handle, "ROLLBACK") != 0)
    {
        Error("sqlMySQL::Rollback : Bad request\nROLLBACK");
        return false;
    }
    return true;
}

int sqlMySQL::GetTransactionDepth(bool fromServer)
{
    if (fromServer)
    {
        if (!m_connected)
            m_depth = 0;
        else
        {
            unsigned int status = 0;
            // Reads the flags the library kept from the last reply, without a round trip. If the
            // server is in no transaction the counter drops to 0; if it is in one that Begin did
            // not open, such as a START TRANSACTION sent through Query, it becomes 1. A deeper
            // count is left alone.
            mariadb_get_infov(m_handle, MARIADB_CONNECTION_SERVER_STATUS, &status);
            if (!(status & SERVER_STATUS_IN_TRANS))
                m_depth = 0;
            else if (m_depth == 0)
                m_depth = 1;
        }
    }
    return m_depth;
}

// ---------------------------------------------------------------- writes

bool sqlMySQL::WriteRows(sqlTable* table, const sqlIndexArray& columns, const wxString& target, const char* verb)
{
    if (!table)
        return false;
    const int rows = table->GetNbRows();
    if (rows == 0)
        return true;
    const wxString head = GetInsertHead(*table, target, columns, verb) + " Values ";
    if (!Connected("sqlMySQL::Query", head))
        return false;
    const std::string headBytes = advCharset::ToUTF8(head);
    // The packet limit less the margin, kept between 4096 and 131072 bytes. A limit of 65536 gives
    // 64512, while one of 16 MiB is cut to 131072.
    const size_t limit =
        static_cast<size_t>(std::clamp<int64_t>(m_maxPacket - kPacketMargin, 4096, kStatementBytes));

    // Rows go in statements of as many rows as stay below the limit (a row
    // too long for it still goes alone, and the server refuses it), all in
    // one transaction. Each statement is sent before the next one is built,
    // so that the server works on it meanwhile.
    const bool began = rows > 1 && GetTransactionDepth(true) == 0;
    if (began && !Begin())
        return false;
    std::string building, sent, tuple;
    bool pending = false;
    int64_t affected = 0;
    // Callers pass sent, the statement last handed to the server. When reading an earlier reply
    // fails, send has not swapped yet, so the text quoted is still that of the statement at fault.
    auto failed = [&](const std::string& statement) {
        m_affectedRows = -1;
        Error("sqlMySQL::Query : Bad request\n" + Reported(advCharset::FromUTF8(statement)));
        if (began)
            Rollback();
        return false;
    };
    // Waits for the reply to the statement in flight and adds its rows to the total. For a Replace
    // the server counts a replaced row twice, once deleted and once inserted.
    auto finish = [&]() {
        pending = false;
        if (mysql_read_query_result(m_handle) != 0)
            return false;
        const my_ulonglong n = mysql_affected_rows(m_handle);
        if (n != static_cast<my_ulonglong>(-1))
            affected += static_cast<int64_t>(n);
        return true;
    };
    auto send = [&]() {
        // One statement at most may be awaiting its reply: the protocol allows no second command
        // on the connection before the first has been answered.
        if (pending && !finish())
            return false;
        // The swap keeps the memory of both strings in use: the text sent stays available for an
        // error report, and the emptied one receives the next statement.
        sent.swap(building);
        building.clear();
        if (mysql_send_query(m_handle, sent.data(), static_cast<unsigned long>(sent.size())) != 0)
            return false;
        pending = true;
        return true;
    };
    for (int row = 0; row < rows; ++row)
    {
        tuple.clear();
        AppendTuple(tuple, *table, row, columns);
        // The 1 is the comma before the tuple. An empty building string is excluded, which is how
        // a row longer than the limit goes alone instead of causing an empty send.
        if (!building.empty() && building.size() + 1 + tuple.size() > limit && !send())
            return failed(sent);
        if (building.empty())
        {
            // Estimates the room from this tuple with a quarter to spare. A head of 60 bytes, a
            // tuple of 19 and 100 rows left give 60 + 20 * 100 * 5 / 4 = 2560 bytes, capped at the
            // limit.
            building.reserve(std::min(limit, headBytes.size() + (tuple.size() + 1) * static_cast<size_t>(rows - row) *
                                                                     5 / 4));
            building = headBytes;
        }
        else
            building += ',';
        building += tuple;
    }
    // The last statement is still being built when the loop ends. It is sent, which first collects
    // the reply before it, and then its own reply is awaited before the commit.
    if (!send() || !finish())
        return failed(sent);
    m_affectedRows = affected;
    return !began || Commit(false);
}

bool sqlMySQL::Insert(sqlTable* table, const sqlIndexArray& columns, const wxString& target)
{
    return WriteRows(table, columns, target, "Insert");
}

bool sqlMySQL::Replace(sqlTable* table, const sqlIndexArray& columns, const wxString& target)
{
    return WriteRows(table, columns, target, "Replace");
}

bool sqlMySQL::InsertAll(sqlTable* table)
{
    return table && Insert(table, GetInsertAllColumns(*table), wxString());
}

bool sqlMySQL::ReplaceAll(sqlTable* table)
{
    if (!table)
        return false;
    // An empty table succeeds at once, without working out its columns; a null one has already
    // failed above.
    return table->GetNbRows() == 0 || Replace(table, GetReplaceAllColumns(*table), wxString());
}

// ---------------------------------------------------------------- other operations

int32_t sqlMySQL::LastInsertId()
{
    sqlRecord record;
    record.AddField(new sqlField(new sqlLong(), "Autoincrement"));
    if (!Select("Select LAST_INSERT_ID()", &record))
        return 0;
    // The server keeps this id per connection, so inserts by other clients do not disturb it.
    // After a multi-row insert it is the id of the first row. 0 stands for a failed select too.
    return record.GetInt(0, 0);
}

bool sqlMySQL::SetAutoIncrement(const wxString& table, int32_t value)
{
    // The table name goes into the statement as given, so any quoting is up to the caller. The
    // server commits an open transaction before an Alter Table.
    return Query("Alter Table " + table + " AUTO_INCREMENT = " + advString::FromInt(value));
}

// A flush commits the open transaction on the server: inside one it waits
// for the commit, which makes the rows visible all the same.
bool sqlMySQL::FlushTable(const wxString& table)
{
    return !m_flush || GetTransactionDepth(true) > 0 || Query("Flush Table " + table);
}

bool sqlMySQL::FlushTables()
{
    return !m_flush || GetTransactionDepth(true) > 0 || Query("Flush Tables");
}

bool sqlMySQL::Truncate(const wxString& table)
{
    // The server treats this as a table definition change: it commits the open transaction first,
    // and a later Rollback does not bring the rows back.
    return Query("Truncate " + table);
}

wxString sqlMySQL::UpsertClause(const std::vector<wxString>&, const std::vector<wxString>& set) const
{
    // The key is the table's: the row is found by any of its unique keys.
    wxString clause = L" On Duplicate Key Update ";
    // For the columns a and b this gives " On Duplicate Key Update a=Values(a), b=Values(b)",
    // where Values(a) is the value the insert tried to write. The names are used as given.
    for (size_t k = 0; k < set.size(); ++k)
        clause << (k ? L", " : L"") << set[k] << L"=Values(" << set[k] << L")";
    return clause;
}

wxString sqlMySQL::GetVersion()
{
    sqlRecord record;
    record.AddField(new sqlField(new sqlChar(sqlTypeChar, 128, wxString()), "Version"));
    if (!Select("Select VERSION()", &record))
        return wxString();
    return record.GetString(0);
}

int sqlMySQL::GetLowerCaseTableNames()
{
    sqlRecord record;
    record.AddField(new sqlField(new sqlLong(), "Value"));
    // A failed select also gives 0, the same answer as a server that compares table names with
    // their case.
    if (!Select("Select @@lower_case_table_names", &record))
        return 0;
    return record.GetInt(0, 0);
}
