/*
 * Gives the behaviour that concrete engines share or override: messages, default answers for
 * optional features, reading of tables, prepared statements, profile and identifier checks. Table
 * reads open a cursor, try to read straight into the table's rows and fall back to one Foreach per
 * row. Prepared statements are owned by m_statements, while m_keptStatements maps SQL texts to
 * their ids, most recently used first; the two lists must change together. The access setting is
 * shared by all engines and guarded by a mutex.
 */
#include "sqlEngine.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "advAppServices.h"
#include "advCharset.h"
#include "advMessage.h"
#include "advPrompt.h"
#include "advString.h"
#include "advTools.h"
#include "sqlTable.h"

namespace
{
// Guards g_accessSetting, which SetAccessCodeSetting writes and Login reads, possibly from
// different threads.
std::mutex g_accessMutex;
wxString g_accessSetting;

} // namespace

sqlEngine::sqlEngine(const wxString& name, advMessage* sink) : m_name(name), m_message(sink) {}

sqlEngine::~sqlEngine() = default;

// ---------------------------------------------------------------- messages

void sqlEngine::Error(const wxString& message)
{
    // With reporting switched off the whole message is dropped, including the box shown when there
    // is no sink.
    if (!m_reportErrors)
        return;
    wxString text = message;
    // Line breaks become '|' so that one split handles both. "Bad query\nSelect 1" gives the error
    // line "Bad query" and the plain line "Select 1"; a '|' already in the message splits it too.
    text.Replace("\n", "|");
    wxArrayString parts;
    advString::Split(parts, text, '|', advString::TRIM_BOTH);
    for (size_t i = 0; i < parts.size(); ++i)
        if (i == 0)
            ErrorLine(parts[i]);
        else
            Message(parts[i], advMESSAGE_PLAIN);
}

void sqlEngine::Message(const wxString& text, int type)
{
    advMessage::SafeAddLine(GetMessage(), text, type);
}

void sqlEngine::ErrorLine(const wxString& text)
{
    // Without a sink the text is shown in a box, so an error still reaches the user.
    if (advMessage* sink = GetMessage())
        sink->AddLineError(text);
    else
        advPrompt::Box(text, "SQL Error", wxOK | wxICON_ERROR | wxCENTRE);
}

void sqlEngine::Warning(const wxString& text)
{
    if (advMessage* sink = GetMessage())
        sink->AddLineWarning(text);
    else
        advPrompt::Box(text, "SQL Warning", wxOK | wxICON_WARNING | wxCENTRE);
}

void sqlEngine::Info(const wxString& text)
{
    Message(text, advMESSAGE_INFO);
}

void sqlEngine::Success(const wxString& text)
{
    Message(text, advMESSAGE_SUCCESS);
}

advMessage* sqlEngine::GetMessage() const
{
    // The engine's own sink wins over the application's main one. The result can still be null,
    // which is why callers test it.
    return m_message ? m_message : advAppServices::MessageMain();
}

// ---------------------------------------------------------------- defaults

sqlEngine* sqlEngine::Clone()
{
    return nullptr;
}

void sqlEngine::BeginBatch() {}

void sqlEngine::EndBatch() {}

bool sqlEngine::IsLastBatchOk() const
{
    return true;
}

int sqlEngine::Lock(const wxString&, const wxString&, const wxString&)
{
    // An engine without its own Lock reports a consistency error when it is called and answers -1;
    // Unlock does the same.
    advTools::Assert(false);
    return -1;
}

int sqlEngine::Unlock()
{
    advTools::Assert(false);
    return -1;
}

bool sqlEngine::InsertColumns(sqlTable* table, const wxString& list, const wxString& target)
{
    sqlIndexArray columns;
    // ListColumns turns the list of names into column indexes. When it fails, nothing is sent to
    // the server. ReplaceColumns and UpdateColumns work the same way.
    return ListColumns(table, list, columns) && Insert(table, columns, target);
}

bool sqlEngine::ReplaceColumns(sqlTable* table, const wxString& list, const wxString& target)
{
    sqlIndexArray columns;
    return ListColumns(table, list, columns) && Replace(table, columns, target);
}

bool sqlEngine::UpdateColumns(sqlTable* table, const wxString& list, const wxString& target)
{
    sqlIndexArray columns;
    return ListColumns(table, list, columns) && Update(table, columns, target);
}

bool sqlEngine::SetIdentityInsert(sqlTable*, bool)
{
    return true;
}

int64_t sqlEngine::GetAffectedRows()
{
    // Stands for an unknown count, for engines that do not override it.
    return -1;
}

bool sqlEngine::TouchedRows()
{
    // Only a count of exactly 0 means that nothing was touched; the default -1 therefore answers
    // true.
    return GetAffectedRows() != 0;
}

// ---------------------------------------------------------------- reading tables

sqlTable* sqlEngine::SelectTable(const wxString& sql)
{
    // The columns are typed into a record of their own first: a table takes
    // its columns whole, never field by field into its column record.
    sqlRecord record;
    // The record goes by reference, so TableFromCursor sees the columns that opening the cursor
    // put into it.
    return TableFromCursor(OpenCursorRecord(sql, &record), record);
}

// Takes over the cursor and closes it; the caller owns the table returned. A negative cursor gives
// null, whereas a query without rows gives an empty table that has its columns.
sqlTable* sqlEngine::TableFromCursor(int cursor, const sqlRecord& record)
{
    if (cursor < 0)
        return nullptr;
    auto* table = new sqlTable(record);
    // A negative answer means that the engine has no direct read, as with the default ForeachInto;
    // the rows are then fetched one by one.
    if (table->AppendRowsRead([&](sqlRow& row) { return ForeachInto(cursor, row); }) < 0)
        while (const sqlRecord* row = Foreach(cursor))
            table->AddRow(row);
    CloseCursor(cursor);
    return table;
}

int sqlEngine::ForeachInto(int, sqlRow&)
{
    // Tells the callers to fall back to Foreach.
    return -1;
}

// ---------------------------------------------------------------- prepared statements

namespace
{
// A record's values as the list the statements take: on the stack for the
// usual few, else in `heap`.
class RecordValues
{
public:
    // Holds pointers to the record's values, not copies, so the record must outlive this object
    // and keep its values meanwhile.
    explicit RecordValues(const sqlRecord& values) : m_count(static_cast<size_t>(values.GetCount()))
    {
        // Up to 32 values fit in the local array; with 33, m_values is moved to the heap list
        // before the loop fills it.
        if (m_count > std::size(m_local))
        {
            m_heap.resize(m_count);
            m_values = m_heap.data();
        }
        for (size_t i = 0; i < m_count; ++i)
            m_values[i] = values.GetValue(static_cast<int>(i));
    }
    const sqlData* const* Data() const { return m_values; }
    size_t Size() const { return m_count; }

private:
    size_t m_count;
    const sqlData* m_local[32] = {};
    std::vector<const sqlData*> m_heap;
    // Points into the object itself unless the heap is used, so a member-by-member copy would
    // still refer to the first object's array.
    const sqlData** m_values = m_local;
};
} // namespace

std::unique_ptr<sqlEngine::Statement> sqlEngine::NewStatement(const wxString& sql)
{
    // The default for engines without bound values: the null makes PrepareStatement answer -1, and
    // QueryBound then answers false.
    Error(L"sqlEngine::QueryBound : valeurs liées non disponibles pour ce moteur\n" + sql);
    return nullptr;
}

int sqlEngine::PrepareStatement(const wxString& sql)
{
    std::unique_ptr<Statement> statement = NewStatement(sql);
    if (!statement)
        return -1;
    // The id has to be set before Add, which returns the m_id of the statement it has just stored.
    statement->m_id = m_statements.NewId();
    return m_statements.Add(std::move(statement));
}

bool sqlEngine::ExecuteStatement(int id, const sqlData* const* values, size_t count)
{
    Statement* statement = m_statements.Find(id);
    // A null list is accepted only together with a count of 0.
    if (!advTools::Assert(statement != nullptr && (values != nullptr || count == 0)))
        return false;
    return statement->Execute(values, count);
}

bool sqlEngine::ExecuteStatement(int id, const sqlRecord& values)
{
    const RecordValues list(values);
    return ExecuteStatement(id, list.Data(), list.Size());
}

bool sqlEngine::CloseStatement(int id)
{
    // The kept entry has to go as well, or KeptStatement would later hand out the id of a
    // destroyed statement.
    const auto kept = std::find_if(m_keptStatements.begin(), m_keptStatements.end(),
                                   [id](const auto& entry) { return entry.second == id; });
    if (kept != m_keptStatements.end())
        m_keptStatements.erase(kept);
    return m_statements.Close(id);
}

void sqlEngine::CloseStatements()
{
    // Numbering goes on after the clear, so an id that a caller still remembers cannot match a
    // later statement.
    m_keptStatements.clear();
    m_statements.Clear();
}

// Finds the statement already prepared for this exact text, or prepares it and keeps it. Either
// way it ends up at the front, so the one at the back is the least recently used.
int sqlEngine::KeptStatement(const wxString& sql)
{
    const auto kept = std::find_if(m_keptStatements.begin(), m_keptStatements.end(),
                                   [&sql](const auto& entry) { return entry.first == sql; });
    if (kept != m_keptStatements.end())
        return KeptToFront(static_cast<size_t>(kept - m_keptStatements.begin()));
    // Prepared before anything is evicted, so a text that fails leaves the kept statements as they
    // were.
    const int id = PrepareStatement(sql);
    if (id < 0)
        return -1;
    if (m_keptStatements.size() >= kKeptStatements)
    {
        m_statements.Close(m_keptStatements.back().second);
        m_keptStatements.pop_back();
    }
    m_keptStatements.insert(m_keptStatements.begin(), {sql, id});
    return id;
}

int sqlEngine::KeptToFront(size_t index)
{
    // The most recent first. The texts trade places by swapping: moving one
    // would copy it.
    for (size_t i = index; i > 0; --i)
    {
        m_keptStatements[i].first.swap(m_keptStatements[i - 1].first);
        std::swap(m_keptStatements[i].second, m_keptStatements[i - 1].second);
    }
    return m_keptStatements.front().second;
}

// A shortcut for callers that remember the id. A known of 0 or less, or an id evicted since, goes
// on to the search by text, which prepares the statement again if needed.
int sqlEngine::KeptStatement(const wxString& sql, int known)
{
    // Ids are never given twice, so a statement still kept under the id
    // last found for this text is that text's: no text compared.
    for (size_t i = 0; known > 0 && i < m_keptStatements.size(); ++i)
        if (m_keptStatements[i].second == known)
            return KeptToFront(i);
    return KeptStatement(sql);
}

bool sqlEngine::QueryKept(const wxString& sql, int& known, const sqlData* const* values, size_t count)
{
    // The caller keeps known between calls, starts it at 0 and uses it for one text only, since a
    // match on the id skips the text. After a failed preparation it holds -1, and the next call
    // tries again.
    known = KeptStatement(sql, known);
    return known > 0 && ExecuteStatement(known, values, count);
}

sqlEngine::Statement* sqlEngine::KeptStatementOf(const wxString& sql)
{
    const int id = KeptStatement(sql);
    // The statement stays owned by m_statements. The pointer is good only until it is closed,
    // which preparing other texts can cause by eviction.
    return id > 0 ? m_statements.Find(id) : nullptr;
}

bool sqlEngine::QueryBound(const wxString& sql, const sqlData* const* values, size_t count)
{
    const int id = KeptStatement(sql);
    return id > 0 && ExecuteStatement(id, values, count);
}

bool sqlEngine::QueryValues(const wxString& sql, const sqlData* const* values, size_t count)
{
    return GetKind() == sqlEngineCURL ? Query(WithLiterals(sql, values, count)) : QueryBound(sql, values, count);
}

wxString sqlEngine::WithLiterals(const wxString& sql, const sqlData* const* values, size_t count)
{
    // Values replace the '?' marks from left to right. If two values write themselves as 5 and 7,
    // "a=? And b=?" becomes "a=5 And b=7"; marks beyond count stay as they are.
    wxString text;
    size_t next = 0;
    for (const wxUniChar c : sql)
        if (c == '?' && next < count)
            text += values[next++]->GetSQL();
        else
            text += c;
    return text;
}

bool sqlEngine::QueryBound(const wxString& sql, const sqlRecord& values)
{
    const RecordValues list(values);
    return QueryBound(sql, list.Data(), list.Size());
}

bool sqlEngine::SelectNow(const wxString& sql, sqlRecord* record)
{
    return Select(sql, record);
}

sqlTable* sqlEngine::SelectTableBound(const wxString& sql, const sqlRecord&)
{
    Error(L"sqlEngine::SelectTableBound : valeurs liées non disponibles pour ce moteur\n" + sql);
    return nullptr;
}

int sqlEngine::SelectIntoTable(sqlTable* table, const wxString& sql, bool clear, int limit)
{
    if (!advTools::Assert(table != nullptr))
        return 0;
    // Rows read again take the memory of the rows they replace.
    const sqlMatrix::Refill refill(clear ? table->GetMatrix() : nullptr);
    if (limit == 0)
        return 0;
    sqlRecord* record = table->GetRecord();
    const int cursor = OpenCursor(sql, record);
    if (cursor < 0)
        return 0;
    // Without a limit the rows are read straight into the table's rows.
    int count = limit < 0 ? table->AppendRowsRead([&](sqlRow& row) { return ForeachInto(cursor, row); }) : -1;
    // Reached when a limit is given or the engine has no direct read.
    if (count < 0)
    {
        count = 0;
        while (Foreach(cursor))
        {
            // One row past the limit is fetched but not added. With a limit of 10 and 25 rows, 10
            // are added and the answer is 11, so an answer above the limit tells that more rows
            // were there.
            ++count;
            if (limit >= 0 && count > limit)
                break;
            table->AddRow(record);
        }
    }
    CloseCursor(cursor);
    return count;
}

// ---------------------------------------------------------------- profile and login

bool sqlEngine::SetProfile(const wxString& name)
{
    m_profileName = name;
    return true;
}

void sqlEngine::ResetProfile()
{
    m_profileName.clear();
    m_profileTick.clear();
    m_profileGroup.clear();
    m_profileAccess.clear();
    m_profileId = 0;
}

bool sqlEngine::Login(const wxString& code)
{
    wxString setting;
    {
        // The setting is copied under the lock, so the hash check runs without holding it.
        std::lock_guard<std::mutex> lock(g_accessMutex);
        setting = g_accessSetting;
    }
    if (advTools::CheckSecretHash(code, setting))
    {
        m_profileGroup = "ZDPL";
        return true;
    }
    // A failed login clears the whole profile, including a name set earlier through SetProfile.
    ResetProfile();
    return false;
}

void sqlEngine::SetAccessCodeSetting(const wxString& setting)
{
    std::lock_guard<std::mutex> lock(g_accessMutex);
    // Clone makes a separate buffer, so the stored string shares no data with the caller's, which
    // may live in another thread.
    g_accessSetting = setting.Clone();
}

// ---------------------------------------------------------------- identifiers

wxChar sqlEngine::GetNameQuote() const
{
    return m_kind == sqlEngineODBC ? wxChar('"') : wxChar('`');
}

wxChar sqlEngine::NameQuote(int flags) const
{
    // 0 means that names are written without quotes.
    return (flags & kWriteQuoteNames) ? GetNameQuote() : 0;
}

// Accepts a name only if all its characters are on the list. The dot is allowed, so "base.table"
// passes; an empty name, a space, a quote or a hyphen is refused.
bool sqlEngine::IsSafeIdentifier(const wxString& name)
{
    if (name.empty())
        return false;
    for (wxUniChar c : name)
    {
        const wxUint32 v = c.GetValue();
        if ((v >= 'a' && v <= 'z') || (v >= 'A' && v <= 'Z') || (v >= '0' && v <= '9') || v == '_' || v == '$' ||
            v == '.')
            continue;
        // Accented Latin letters (never through the locale).
        if (v >= 0xC0 && v <= 0x17F && v != 0xD7 && v != 0xF7)
            continue;
        // Also reached by 0xD7 and 0xF7, the multiplication and division signs, which lie among
        // the accented letters without being letters.
        return false;
    }
    return true;
}
