/*
 * Provides what database engines have in common: message routing, defaults for optional
 * operations, reading query results into tables, and the access code check. Messages go to the
 * engine's own sink, else to the one supplied by a process-wide provider; errors and warnings fall
 * back to a message box. Reads follow one path: open a cursor, fetch until Foreach ends, close it.
 * The access setting is shared by all engines and guarded by a mutex, while the provider is an
 * atomic pointer.
 */
#include "sqlEngine.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "advCharset.h"
#include "advMessage.h"
#include "advPrompt.h"
#include "advString.h"
#include "advTools.h"
#include "sqlTable.h"

namespace
{
std::atomic<sqlEngine::MainSinkProvider> g_mainSinkProvider{nullptr};

std::mutex g_accessMutex;
wxString g_accessSetting;

// First part of a stored setting. Changing it makes CheckAccessCode refuse the settings already
// made.
constexpr const char* kAccessScheme = "pbkdf2-sha256";
// These sizes apply to new settings only; checking takes the lengths from the stored text.
constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;

std::string ToHex(const unsigned char* data, size_t length)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (size_t i = 0; i < length; ++i)
    {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

// Reads two digits per byte, in either case: "4f" gives 4 * 16 + 15 = 79. Empty text, an odd
// length or another character fails, and in the last case the output may already hold some bytes.
bool FromHex(const wxString& text, std::vector<unsigned char>& out)
{
    const std::string s = text.ToStdString();
    if (s.empty() || s.size() % 2)
        return false;
    out.clear();
    for (size_t i = 0; i < s.size(); i += 2)
    {
        int v = 0;
        for (size_t k = i; k < i + 2; ++k)
        {
            const char c = s[k];
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= c - '0';
            else if (c >= 'a' && c <= 'f')
                v |= c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                v |= c - 'A' + 10;
            else
                return false;
        }
        out.push_back(static_cast<unsigned char>(v));
    }
    return true;
}

bool DeriveKey(const wxString& code, const unsigned char* salt, size_t saltLength, int iterations,
               unsigned char* out, size_t outLength)
{
    // Hashing the UTF-8 bytes makes an accented code give the same key whatever the locale.
    const std::string bytes = advCharset::ToUTF8(code);
    return PKCS5_PBKDF2_HMAC(bytes.data(), static_cast<int>(bytes.size()), salt, static_cast<int>(saltLength),
                             iterations, EVP_sha256(), static_cast<int>(outLength), out) == 1;
}
} // namespace

sqlEngine::sqlEngine(const wxString& name, advMessage* sink) : m_name(name), m_message(sink) {}

sqlEngine::~sqlEngine() = default;

// ---------------------------------------------------------------- messages

void sqlEngine::Error(const wxString& message)
{
    if (!m_reportErrors)
        return;
    // Line breaks become bars before the split, so a bar already in the message splits it too:
    // "a\nb|c" shows a as the error, then b and c as plain lines.
    wxString text = message;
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
    if (m_message)
        return m_message;
    // The pointer is loaded once, so the null test and the call use the same provider even if
    // another thread swaps it in between.
    const MainSinkProvider provider = g_mainSinkProvider.load();
    return provider ? provider() : nullptr;
}

// Returns the previous provider, which lets the caller put it back later.
sqlEngine::MainSinkProvider sqlEngine::SetMainSinkProvider(MainSinkProvider provider)
{
    return g_mainSinkProvider.exchange(provider);
}

// ---------------------------------------------------------------- defaults

sqlEngine* sqlEngine::Clone()
{
    return nullptr;
}

void sqlEngine::BeginBatch() {}

void sqlEngine::EndBatch() {}

int sqlEngine::Lock(const wxString&, const wxString&, const wxString&)
{
    advTools::Assert(false);
    return -1;
}

int sqlEngine::Unlock()
{
    advTools::Assert(false);
    return -1;
}

// Like the Replace and Update variants below, resolves the list of names to column indexes first;
// if that fails, nothing is sent.
bool sqlEngine::InsertColumns(sqlTable* table, const wxString& list, const wxString& target)
{
    sqlIndexArray columns;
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

// Answers true so that callers can carry on with an engine that needs no such switch.
bool sqlEngine::SetIdentityInsert(sqlTable*, bool)
{
    return true;
}

int64_t sqlEngine::GetAffectedRows()
{
    return -1;
}

bool sqlEngine::TouchedRows()
{
    // An unknown count of -1 is treated as touched; only a definite 0 means that no row was
    // affected.
    return GetAffectedRows() != 0;
}

// ---------------------------------------------------------------- reading tables

sqlTable* sqlEngine::SelectTable(const wxString& sql)
{
    // The columns are typed into a record of their own first: a table takes
    // its columns whole, never field by field into its column record.
    sqlRecord record;
    const int cursor = OpenCursorRecord(sql, &record);
    if (cursor < 0)
        return nullptr;
    auto* table = new sqlTable(record);
    while (const sqlRecord* row = Foreach(cursor))
        table->AddRow(row);
    CloseCursor(cursor);
    return table;
}

int sqlEngine::SelectIntoTable(sqlTable* table, const wxString& sql, bool clear, int limit)
{
    if (!advTools::Assert(table != nullptr))
        return 0;
    // Clearing comes before the limit test, so a limit of 0 with clear set empties the table
    // without running the query.
    if (clear)
        table->RemoveAllRows();
    if (limit == 0)
        return 0;
    sqlRecord* record = table->GetRecord();
    const int cursor = OpenCursor(sql, record);
    if (cursor < 0)
        return 0;
    int count = 0;
    while (Foreach(cursor))
    {
        ++count;
        // A negative limit means no limit. With a limit of 2 and five result rows, the third is
        // fetched and counted but not added, so the result is 3: one above the limit tells that
        // more rows existed.
        if (limit >= 0 && count > limit)
            break;
        table->AddRow(record);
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

// Success sets the profile group and leaves the other profile fields as they are; failure clears
// the whole profile, including one set earlier.
bool sqlEngine::Login(const wxString& code)
{
    wxString setting;
    {
        // The lock covers only the copy, so the slow key derivation does not hold up other
        // threads.
        std::lock_guard<std::mutex> lock(g_accessMutex);
        setting = g_accessSetting;
    }
    if (CheckAccessCode(code, setting))
    {
        m_profileGroup = "ZDPL";
        return true;
    }
    ResetProfile();
    return false;
}

void sqlEngine::SetAccessCodeSetting(const wxString& setting)
{
    std::lock_guard<std::mutex> lock(g_accessMutex);
    // The deep copy keeps the shared setting from having a string buffer in common with the
    // calling thread.
    g_accessSetting = setting.Clone();
}

// Makes the text that CheckAccessCode reads: scheme, iterations, salt and hash joined by "$", the
// last two as 32 and 64 hex digits. The random salt makes two settings for the same code differ.
// Empty on failure or with fewer than one iteration.
wxString sqlEngine::MakeAccessCodeSetting(const wxString& code, int iterations)
{
    unsigned char salt[kSaltBytes];
    unsigned char hash[kHashBytes];
    if (iterations < 1 || RAND_bytes(salt, sizeof salt) != 1 ||
        !DeriveKey(code, salt, sizeof salt, iterations, hash, sizeof hash))
        return wxString();
    return wxString::Format("%s$%d$%s$%s", kAccessScheme, iterations, ToHex(salt, sizeof salt),
                            ToHex(hash, sizeof hash));
}

bool sqlEngine::CheckAccessCode(const wxString& code, const wxString& setting)
{
    wxArrayString parts;
    advString::Split(parts, setting, '$');
    if (parts.size() != 4 || parts[0] != kAccessScheme)
        return false;
    long iterations = 0;
    // The iteration count sets the cost of each check, so the upper bound limits how long a wrong
    // setting can keep a login busy.
    if (!parts[1].ToLong(&iterations) || iterations < 1 || iterations > 100000000)
        return false;
    std::vector<unsigned char> salt, expected;
    if (!FromHex(parts[2], salt) || !FromHex(parts[3], expected) || expected.size() > 64)
        return false;
    // Derives as many bytes as the setting stores, so both buffers have equal length for the
    // comparison.
    std::vector<unsigned char> actual(expected.size());
    if (!DeriveKey(code, salt.data(), salt.size(), static_cast<int>(iterations), actual.data(), actual.size()))
        return false;
    // Unlike memcmp, this takes the same time wherever the first difference lies, so timing does
    // not show how much of the hash matched.
    return CRYPTO_memcmp(actual.data(), expected.data(), expected.size()) == 0;
}

// ---------------------------------------------------------------- identifiers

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
        return false;
    }
    return true;
}
