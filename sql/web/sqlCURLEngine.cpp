// The web database engine: every data operation becomes a numbered command
// of a batch, sent as one form post to the server script and answered by one
// JSON array of replies.
#include <memory>
#include <string>

#include <cjson/cJSON.h>
#include <curl/curl.h>

#include "advCharset.h"
#include "advHandleTokens.h"
#include "advTools.h"
#include "sqlBase.h"
#include "sqlCURL.h"
#include "sqlMySQL.h"
#include "sqlTable.h"

namespace
{
const char* const SCRIPT = "cloudMain.php";

void AppendEscaped(std::string& out, const wxString& text)
{
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
    {
        const uint32_t code = (*it).GetValue();
        switch (code)
        {
        case '"': out += "|DQ|"; break;
        case '#': out += "|DI|"; break;
        case '%': out += "|PC|"; break;
        case '&': out += "|AND|"; break;
        case '\'': out += "|SQ|"; break;
        case '+': out += "|PL|"; break;
        case '-': out += "|MI|"; break;
        case '=': out += "|EQ|"; break;
        case '?': out += "|QU|"; break;
        case '|': out += "|OR|"; break;
        default: advCharset::AppendUTF8(out, code); break;
        }
    }
}

// The session token as a form value (the server's tokens need no escaping;
// anything else is percent-encoded).
std::string FormValue(const std::string& text)
{
    char* escaped = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
    std::string out = escaped ? escaped : "";
    curl_free(escaped);
    return out;
}

// The value lists of every row, joined by ",".
wxString AllValues(sqlTable& table, const sqlIndexArray& columns)
{
    wxString values;
    for (int r = 0; r < table.GetNbRows(); ++r)
    {
        if (r > 0)
            values += ",";
        values += sqlEngine::GetInsertValues(table, r, columns);
    }
    return values;
}

wxString Shortened(const wxString& text, size_t length)
{
    return text.length() <= length ? text : text.Left(length) + " ...";
}
} // namespace

// ---------------------------------------------------------------- commands

sqlBatch::sqlBatch(int commandType, const wxString& commandText) : type(commandType), text(commandText)
{
    advTools::Assert(type == 1 || type == 6 || type == 7);
}

sqlBatch::sqlBatch(int commandType, const wxString& commandText, sqlBase* target)
    : type(commandType), text(commandText), base(target), token(advHandleTokens::Acquire(target))
{
    advTools::Assert(type == 5);
}

sqlBatch::sqlBatch(int commandType, const wxString& commandText, sqlRecord* target)
    : type(commandType), text(commandText), record(target)
{
    advTools::Assert(type == 2);
}

sqlBatch::sqlBatch(int commandType, const wxString& commandText, sqlTable* target, int rowLimit)
    : type(commandType), text(commandText), table(target), limit(rowLimit), token(advHandleTokens::Acquire(target))
{
    advTools::Assert(type == 3 || type == 4);
}

// ---------------------------------------------------------------- life

sqlCURL::sqlCURL(const wxString& name) : sqlEngine(name, nullptr)
{
    m_kind = sqlEngineCURL;
}

sqlCURL::~sqlCURL()
{
    m_cursors.Clear();
    m_batch.clear();
    Close();
}

bool sqlCURL::Open(const wxString&)
{
    if (!m_handle)
        m_handle = curl_easy_init();
    return advTools::Assert(m_handle != nullptr);
}

bool sqlCURL::Close()
{
    m_session = "-1";
    if (m_handle)
        curl_easy_cleanup(static_cast<CURL*>(m_handle));
    m_handle = nullptr;
    return true;
}

bool sqlCURL::Connect(const wxString& host, const wxString& database, const wxString& user, const wxString&, int,
                      const wxString& options)
{
    if (!Open(options))
        return false;
    if (HasSession())
    {
        Error(L"sqlCURL::Connect : Connexion déja Ouverte !");
        return false;
    }
    return OpenSession(host, database, user, "0");
}

bool sqlCURL::OpenSession(const wxString& host, const wxString& path, const wxString& connect, const std::string& start)
{
    advTools::Assert(!m_batchMode);
    m_host = host;
    m_path = path;
    m_connectText = connect;
    m_session = start;
    m_batch.clear();
    m_batch.push_back(std::make_unique<sqlBatch>(6, connect));
    if (DoBatch() && HasSession())
        return true;
    m_session = "-1";
    return false;
}

sqlEngine* sqlCURL::Clone()
{
    auto clone = std::make_unique<sqlCURL>(m_name);
    // Opened from this session, the new one shares its login on the server.
    if (!clone->Open(wxString()) ||
        !clone->OpenSession(m_host, m_path, m_connectText, HasSession() ? m_session : std::string("0")))
        return nullptr;
    clone->m_profileName = m_profileName;
    clone->m_profileTick = m_profileTick;
    clone->m_profileGroup = m_profileGroup;
    clone->m_profileId = m_profileId;
    clone->m_profileAccess = m_profileAccess;
    clone->m_profileKey = m_profileKey;
    return clone.release();
}

// ---------------------------------------------------------------- requests

void sqlCURL::AppendCommand(std::string& body, int number, int type, const wxString& text)
{
    body += "&cmd";
    body += std::to_string(number);
    body += '=';
    body += std::to_string(type);
    body += '|';
    AppendEscaped(body, text);
}

std::string sqlCURL::EscapeText(const wxString& text)
{
    std::string out;
    out.reserve(text.length() + 16);
    AppendEscaped(out, text);
    return out;
}

bool sqlCURL::Send(std::unique_ptr<sqlBatch> command)
{
    if (m_batchMode)
    {
        m_batch.push_back(std::move(command));
        return true;
    }
    m_batch.clear();
    m_batch.push_back(std::move(command));
    return DoBatch();
}

bool sqlCURL::SendNow(std::unique_ptr<sqlBatch> command)
{
    if (!m_batchMode)
        return Send(std::move(command));
    m_batch.push_back(std::move(command));
    const bool ok = DoBatch();
    m_batch.clear();
    return ok;
}

bool sqlCURL::DoBatch()
{
    if (m_batch.empty())
        return true;
    // Without a handle, the transfer reports "curl_easy_init() failed".
    if (!m_handle)
        Open(wxString());
    std::string body = "session=" + FormValue(m_session);
    size_t size = body.size();
    for (const auto& command : m_batch)
        size += command->text.length() + 16;
    body.reserve(size + size / 8);
    int number = 0;
    for (const auto& command : m_batch)
        AppendCommand(body, ++number, command->type, command->text);

    m_reply.clear();
    wxString error;
    if (!PostBytes(m_handle, advCharset::ToUTF8(m_host + m_path + SCRIPT), body, m_reply, error))
    {
        Error("sqlCURL::DoBatch : " + error);
        return false;
    }
    return ApplyReplies(m_reply);
}

bool sqlCURL::ApplyReplies(const std::string& reply)
{
    cJSON* document = cJSON_ParseWithLength(reply.data(), reply.size());
    if (!document)
    {
        Error("sqlCURL::DoBatch : JSON Empty : " + Shortened(advCharset::FromUTF8(reply), 2000));
        return false;
    }
    const bool isArray = cJSON_IsArray(document);
    advTools::Assert(isArray && cJSON_GetArraySize(document) == static_cast<int>(m_batch.size()));
    const cJSON* item = isArray ? document->child : nullptr;
    int failures = 0;
    wxString firstFailure;
    int number = 0;
    for (const auto& command : m_batch)
    {
        ++number;
        const cJSON* answer = item;
        if (item)
            item = item->next;
        if (answer)
            advTools::Assert(JsonGetInt(answer, "cmd", -1) == command->type);
        const int result = answer ? JsonGetInt(answer, "return", -1) : -1;
        if (result != 0 && failures++ == 0)
        {
            const wxString error = JsonGetString(answer, "error");
            firstFailure = wxString::Format("sqlCURL::DoBatch : commande %d : ", number) +
                           (error.empty() ? (answer ? wxString("Erreur") : wxString(L"pas de réponse")) : error);
            // The profile command carries the access code: never shown.
            if (command->type != 7 && command->type != 6)
                firstFailure += "|" + Shortened(command->text, 200);
        }
        if (command->type == 7 && result != 0)
            continue; // a refused login brings no profile
        ApplyReply(*command, answer);
    }
    cJSON_Delete(document);
    if (failures > 1)
        firstFailure += wxString::Format(L"|%d commandes en échec", failures);
    if (failures > 0)
        Error(firstFailure);
    return failures == 0;
}

void sqlCURL::ApplyReply(const sqlBatch& command, const cJSON* reply)
{
    const void* target = command.table ? static_cast<const void*>(command.table) : command.base;
    if (target && !advHandleTokens::IsCurrent(target, command.token))
    {
        Error("sqlCURL::DoBatch : la table ou la base de la commande a été supprimée avant la réponse\n" +
              Shortened(command.text, 2000));
        return;
    }
    switch (command.type)
    {
    case 1:
        m_lastAutoIncrement = JsonGetInt(reply, "autoincrement", -1);
        break;
    case 2:
        if (!advTools::Assert(command.record != nullptr))
            break;
        command.record->SetNull(-1);
        if (const cJSON* record = cJSON_GetObjectItem(reply, "record"); cJSON_IsArray(record))
            JsonToRecord(record, command.record);
        break;
    case 3:
        if (!command.table)
            break;
        if (const cJSON* rows = cJSON_GetObjectItem(reply, "table"); cJSON_IsArray(rows))
            JsonToTable(rows, command.table);
        if (command.limit > 0 && command.table->GetNbRows() > command.limit)
            command.table->RemoveRowAt(command.limit, command.table->GetNbRows() - command.limit);
        break;
    case 4:
    {
        if (!command.table)
            break;
        const cJSON* fields = cJSON_GetObjectItem(reply, "fields");
        const cJSON* rows = cJSON_GetObjectItem(reply, "table");
        if (cJSON_IsArray(fields) && cJSON_IsArray(rows))
        {
            JsonToFields(fields, command.table);
            JsonToTable(rows, command.table);
        }
        break;
    }
    case 5:
        if (!command.base)
            break;
        if (const cJSON* base = cJSON_GetObjectItem(reply, "base"); cJSON_IsArray(base))
            jsonToBase(base, command.base, GetMessage());
        if (command.text.empty())
            command.base->SetPrimaryFromStyle();
        else if (sqlTable* table = command.base->GetTable(command.text))
            table->SetPrimaryFromStyle();
        break;
    case 6:
    {
        const cJSON* session = cJSON_GetObjectItem(reply, "session");
        if (cJSON_IsString(session) && session->valuestring && *session->valuestring)
            m_session = session->valuestring;
        else if (cJSON_IsNumber(session))
            m_session = std::to_string(session->valueint);
        else
            m_session = "-1";
        break;
    }
    case 7:
        m_profileId = JsonGetInt(reply, "profile", -1);
        m_profileTick = JsonGetString(reply, "tick");
        m_profileGroup = JsonGetString(reply, "group");
        m_profileAccess = JsonGetString(reply, "access");
        m_profileKey = JsonGetString(reply, "key");
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- statements

bool sqlCURL::Select(const wxString& sql, sqlRecord* record)
{
    if (!advTools::Assert(record != nullptr))
        return false;
    return Send(std::make_unique<sqlBatch>(2, sql, record));
}

bool sqlCURL::SelectNow(const wxString& sql, sqlRecord* record)
{
    if (!advTools::Assert(record != nullptr))
        return false;
    return SendNow(std::make_unique<sqlBatch>(2, sql, record));
}

bool sqlCURL::Query(const wxString& sql) { return Send(std::make_unique<sqlBatch>(1, sql)); }

int32_t sqlCURL::LastInsertId() { return m_batchMode ? sqlNoValue : m_lastAutoIncrement; }

bool sqlCURL::SetAutoIncrement(const wxString& table, int32_t value)
{
    return Query(wxString::Format("Alter Table %s AUTO_INCREMENT = %d", table, static_cast<int>(value)));
}

void sqlCURL::BeginBatch()
{
    m_batch.clear();
    m_batchMode = true;
}

void sqlCURL::EndBatch()
{
    m_batchMode = false;
    m_lastBatchOk = DoBatch();
}

int sqlCURL::Lock(const wxString&, const wxString&, const wxString&)
{
    advTools::Assert(false);
    return -1;
}

int sqlCURL::Unlock()
{
    advTools::Assert(false);
    return -1;
}

// ---------------------------------------------------------------- cursors

int sqlCURL::OpenCursorWith(int type, const wxString& sql, sqlRecord* record)
{
    if (!advTools::Assert(record != nullptr))
        return -1;
    advTools::Assert(!m_batchMode);
    record->SetNull(-1);
    auto table = std::make_unique<sqlTable>(*record);
    m_batch.clear();
    m_batch.push_back(std::make_unique<sqlBatch>(type, sql, table.get(), -1));
    const bool ok = DoBatch();
    // The command points at the cursor's table: it leaves with the request.
    m_batch.clear();
    if (!ok)
        return -1;
    auto cursor = std::make_unique<sqlCursorCURL>();
    cursor->m_id = m_cursors.NewId();
    cursor->m_record = record;
    cursor->m_table = std::move(table);
    if (type == 4)
        for (int c = record->GetCount(); c < cursor->m_table->GetNbColumns(); ++c)
            record->AddField(new sqlField(*cursor->m_table->GetColumn(c)));
    return m_cursors.Add(std::move(cursor));
}

int sqlCURL::OpenCursor(const wxString& sql, sqlRecord* record) { return OpenCursorWith(3, sql, record); }

int sqlCURL::OpenCursorRecord(const wxString& sql, sqlRecord* record) { return OpenCursorWith(4, sql, record); }

bool sqlCURL::CloseCursor(int id)
{
    return m_cursors.Close(id);
}

sqlRecord* sqlCURL::Foreach(int id)
{
    sqlCursorCURL* cursor = m_cursors.Find(id);
    if (!cursor || cursor->m_row + 1 >= cursor->m_table->GetNbRows())
        return nullptr;
    ++cursor->m_row;
    cursor->m_table->CopyRowToRecord(cursor->m_row, cursor->m_record);
    return cursor->m_record;
}

// ---------------------------------------------------------------- writing tables

bool sqlCURL::WriteRows(sqlTable* table, const sqlIndexArray& columns, const wxString& target, const char* verb)
{
    if (!table)
        return false;
    if (table->GetNbRows() == 0)
        return true;
    return Query(GetInsertHead(*table, target, columns, verb) + " Values " + AllValues(*table, columns));
}

bool sqlCURL::Insert(sqlTable* table, const sqlIndexArray& columns, const wxString& target)
{
    return WriteRows(table, columns, target, "Insert");
}

bool sqlCURL::InsertAll(sqlTable* table)
{
    return table && Insert(table, GetInsertAllColumns(*table), wxString());
}

bool sqlCURL::Replace(sqlTable* table, const sqlIndexArray& columns, const wxString& target)
{
    return WriteRows(table, columns, target, "Replace");
}

bool sqlCURL::ReplaceAll(sqlTable* table)
{
    return table && Replace(table, GetReplaceAllColumns(*table), wxString());
}

// ---------------------------------------------------------------- schema

sqlBase* sqlCURL::GetBase(sqlBase* base, const wxString&, const wxString& filter)
{
    if (advTools::Assert(base != nullptr))
        Send(std::make_unique<sqlBatch>(5, filter, base));
    return base;
}

bool sqlCURL::Truncate(const wxString& table) { return Query("Truncate " + table); }

void sqlCURL::CreateTable(wxString& out, sqlTable* table, bool withPrimary, bool withForeign, const wxString& options)
{
    out.clear();
    if (!advTools::Assert(table != nullptr))
        return;
    // The server is MySQL: its dialect, except that auto-increment is
    // written whether or not the keys are; MyISAM unless the options name
    // another storage engine.
    sqlColumnDialect dialect = sqlMySQL::ColumnDialect();
    dialect.autoIncrementWithKeysOnly = false;
    out = sqlMySQL::CreateTableText(*table, dialect, withPrimary, withForeign, options, "MYISAM");
}

wxString sqlCURL::GetVersion()
{
    sqlRecord record;
    record.AddField(new sqlField(new sqlChar(sqlTypeChar, 128, wxString()), "Version"));
    return SelectNow("Select VERSION()", &record) ? record.GetString(0) : wxString();
}

sqlTable* sqlCURL::SelectTable(const wxString& sql)
{
    auto* table = new sqlTable();
    Send(std::make_unique<sqlBatch>(4, sql, table, -1));
    return table;
}

int sqlCURL::SelectIntoTable(sqlTable* table, const wxString& sql, bool clear, int limit)
{
    if (!advTools::Assert(table != nullptr))
        return -1;
    if (clear)
        table->RemoveAllRows();
    if (limit == 0)
        return 0;
    if (m_batchMode)
    {
        Send(std::make_unique<sqlBatch>(3, sql, table, limit));
        return -1;
    }
    return Send(std::make_unique<sqlBatch>(3, sql, table, limit)) ? table->GetNbRows() : -1;
}

// ---------------------------------------------------------------- profile

bool sqlCURL::SendProfile(const wxString& text, const wxString& name)
{
    advTools::Assert(!m_batchMode);
    // The access code travels in the command: over plain HTTP only to this
    // machine. The address checked is the one posted to.
    wxString host;
    if (!IsSecureAddress(m_host + m_path + SCRIPT, &host))
    {
        Error(L"sqlCURL::Login : code d'accès non envoyé sans chiffrement vers " + host);
        ResetProfile();
        return false;
    }
    m_batch.clear();
    m_batch.push_back(std::make_unique<sqlBatch>(7, text));
    const bool ok = DoBatch();
    // The command holds the access code: it does not stay in the batch.
    m_batch.clear();
    if (!ok)
    {
        ResetProfile();
        return false;
    }
    m_profileName = name;
    return true;
}

bool sqlCURL::SetProfile(const wxString& text)
{
    const size_t slash = text.length() > 1 ? text.find('/', 1) : wxString::npos;
    if (slash == wxString::npos)
    {
        // A name alone: the code follows with Login.
        advTools::Assert(!m_batchMode);
        ResetProfile();
        m_profileName = text;
        return true;
    }
    return SendProfile(text, text.Left(slash));
}

bool sqlCURL::Login(const wxString& code) { return SendProfile(m_profileName + "/" + code, m_profileName); }
