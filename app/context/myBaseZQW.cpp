/*
 * Queries a web service by named operation and turns each JSON reply into an sqlTable. A lookup
 * builds an empty table from a static column list, gets its address from Script, sends its
 * parameters through Get or Post, and lets ReadReply fill the rows by way of ReadRecord and
 * ReadCell. The same column list fixes both the table's shape and the JSON members that are read.
 * FindEleves, FindElevesHoraires and FindPrestations return a new table at each call, while the
 * reference lookups share FindReference, which keeps its table in the base and does not ask again
 * while it is there. A request that fails leaves a table with its columns and no rows.
 */
#include "myBaseZQW.h"

#include <cmath>
#include <cstring>
#include <memory>

#include <cjson/cJSON.h>
#include <wx/xml/xml.h>

#include "advTools.h"
#include "advXmlDocument.h"
#include "myBaseContext.h"
#include "sqlCURL.h"
#include "sqlDate.h"
#include "sqlTable.h"

namespace
{
// The kind decides twice: NewTable picks the column type from it and ReadCell the conversion. A
// new value needs a case in both, since NewTable would otherwise make a text column and ReadCell
// would refuse every member.
enum class Kind
{
    Text,    // the member's string
    Number64, // a JSON number kept as the decimal text of a 64-bit integer
    Long,    // a JSON number, 32-bit
    Date,    // "YYYY-MM-DD..."
    DateTime // "YYYY-MM-DDTHH:MM:SS..."
};

// The name serves both as the column's name and as the JSON member looked up in each record, so
// renaming one renames the other.
struct Column
{
    const char* name;
    Kind kind;
    int width;
};

const Column kEleves[] = {{"CodeSexe", Kind::Text, 10},     {"Courriel", Kind::Text, 10},
                          {"DateNaissance", Kind::Date, 10}, {"NoEleve", Kind::Number64, 10},
                          {"Nom", Kind::Text, 20},           {"Prenom", Kind::Text, 15}};
const Column kElevesHoraires[] = {{"Commentaire", Kind::Text, 10}, {"IdHoraire", Kind::Long, 10},
                                  {"NoEleve", Kind::Number64, 10}, {"NoMoniteur", Kind::Long, 10},
                                  {"NomMoniteur", Kind::Text, 10}, {"PrenomMoniteur", Kind::Text, 10}};
const Column kPrestations[] = {{"Code", Kind::Text, 10},
                               {"CodeEpreuve", Kind::Text, 10},
                               {"CodeLieuRendezVous", Kind::Text, 10},
                               {"CodeNaturePrestation", Kind::Text, 10},
                               {"CodeNiveauEnseignement", Kind::Text, 10},
                               {"CodeSpecialite", Kind::Text, 10},
                               {"DateHeureDebut", Kind::DateTime, 10},
                               {"DateHeureFin", Kind::DateTime, 10},
                               {"IdHoraire", Kind::Long, 10},
                               {"Libelle", Kind::Text, 30}};
// Shared by the reference tables that FindReference does not recognise by name.
const Column kCodeLibelle[] = {{"Code", Kind::Text, 10}, {"Libelle", Kind::Text, 30}};
const Column kNiveaux[] = {{"Code", Kind::Text, 10}, {"CodeDiscipline", Kind::Text, 10}, {"Libelle", Kind::Text, 20}};
const Column kSpecialites[] = {
    {"Code", Kind::Text, 10}, {"CodeDiscipline", Kind::Text, 10}, {"Libelle", Kind::Text, 30}};

// A view on one of the static column arrays above; it owns nothing, so the array must outlive it.
struct Form
{
    const Column* columns;
    size_t count;
};
// The count is deduced from the array's type, so adding a column to a list needs no other change:
// kEleves gives 6.
template <size_t N>
Form FormOf(const Column (&columns)[N])
{
    return {columns, N};
}

// Every column centred both ways.
constexpr int kCentred = 2304;

// Builds the empty table in the order of the form. The pointer is a plain new: the lookup that
// called either returns it or gives it to the base.
sqlTable* NewTable(const wxString& name, const Form& form)
{
    auto* table = new sqlTable(name);
    for (size_t i = 0; i < form.count; ++i)
    {
        const Column& c = form.columns[i];
        int index;
        switch (c.kind)
        {
        case Kind::Long:
            index = table->AddColumnLong(c.name);
            break;
        case Kind::Date:
            index = table->AddColumnDate(c.name);
            break;
        case Kind::DateTime:
            index = table->AddColumnDatetime(c.name);
            break;
        // Text and Number64 both land here: a 64-bit number is stored as its decimal text, so it
        // is not cut to the 32 bits of a Long column.
        default:
            index = table->AddColumnChar(c.name);
            break;
        }
        table->SetColumnWidth(index, c.width);
        table->SetColumnAlignment(index, kCentred);
    }
    return table;
}

// Characters [from, from + count) of the text as a decimal number; -1 when
// they are not all digits.
int Digits(const char* text, size_t from, size_t count)
{
    int value = 0;
    // The callers ask for at most four digits, so the int cannot overflow. They must also have
    // checked the length, as nothing here looks for the end of the text.
    for (size_t i = from; i < from + count; ++i)
    {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// "YYYY-MM-DD" (date) or "YYYY-MM-DDTHH:MM:SS" (date and time) at the start
// of the text; invalid when too short, not digits or no such day.
wxDateTime ParseDate(const char* text, bool withTime)
{
    const size_t length = std::strlen(text);
    // Tested before any digit is read: the furthest character used is index 9 for a date and 18
    // for a date with time. Whatever follows, such as fractions or a zone, is ignored.
    if (length < (withTime ? 19u : 10u))
        return wxDefaultDateTime;
    const int year = Digits(text, 0, 4), month = Digits(text, 5, 2), day = Digits(text, 8, 2);
    int hour = 0, minute = 0, second = 0;
    if (withTime)
    {
        hour = Digits(text, 11, 2);
        minute = Digits(text, 14, 2);
        second = Digits(text, 17, 2);
    }
    // The -1 of Digits fails the lower bounds, so bad digits need no test of their own. The month
    // must be checked before GetNumberOfDays receives it as an enum value. "2023-02-29" is refused
    // because 29 exceeds the 28 days of that month; "2024-02-29" passes.
    if (year < 1 || month < 1 || month > 12 || day < 1 ||
        day > wxDateTime::GetNumberOfDays(static_cast<wxDateTime::Month>(month - 1), year) || hour < 0 ||
        hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return wxDefaultDateTime;
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), static_cast<wxDateTime::Month>(month - 1), year,
                      static_cast<wxDateTime::wxDateTime_t>(hour), static_cast<wxDateTime::wxDateTime_t>(minute),
                      static_cast<wxDateTime::wxDateTime_t>(second));
}

// One cell from its member; false (the cell stays null) when the member is
// not of the column's kind.
bool ReadCell(sqlRecord* record, int index, Kind kind, const cJSON* member)
{
    switch (kind)
    {
    case Kind::Text:
        return cJSON_IsString(member) && record->Set(index, wxString::FromUTF8(member->valuestring));
    case Kind::Number64:
    {
        // cJSON keeps numbers as doubles: only those below 2^53 hold every
        // digit (a larger one may already have lost some). A string of
        // digits is read as it stands. Wrong digits are never stored.
        if (cJSON_IsString(member))
        {
            const wxString digits = wxString::FromUTF8(member->valuestring);
            long long value = 0;
            // A sign, space or point is refused. Nineteen digits is the length of the largest
            // 64-bit value, but "9999999999999999999" still exceeds it and is stopped by
            // ToLongLong. Writing the parsed value back drops leading zeros: "0042" is stored as
            // "42".
            return !digits.empty() && digits.length() <= 19 && digits.find_first_not_of("0123456789") == wxString::npos &&
                   digits.ToLongLong(&value) && record->Set(index, wxString::Format("%lld", value));
        }
        constexpr double kExact = 9007199254740992.0; // 2^53
        if (!cJSON_IsNumber(member) || !std::isfinite(member->valuedouble) || std::fabs(member->valuedouble) >= kExact)
            return false;
        // A fraction is cut towards zero: 12.9 becomes "12" and -12.9 becomes "-12".
        const long long value = static_cast<long long>(std::trunc(member->valuedouble));
        return record->Set(index, wxString::Format("%lld", value));
    }
    case Kind::Long:
        // The range is tested before the cast, because converting a double that does not fit in an
        // int32_t is undefined. The bound is symmetric, so -2147483648 is refused too.
        if (!cJSON_IsNumber(member) || !std::isfinite(member->valuedouble) ||
            std::fabs(member->valuedouble) > 2147483647.0)
            return false;
        return record->SetLong(index, static_cast<int32_t>(std::trunc(member->valuedouble)));
    case Kind::Date:
    case Kind::DateTime:
    {
        if (!cJSON_IsString(member))
            return false;
        // A Date column also accepts a longer text: "2024-01-15T08:30:00" gives 15 January at
        // midnight, the time part being left unread.
        const wxDateTime when = ParseDate(member->valuestring, kind == Kind::DateTime);
        return when.IsValid() && record->SetDateTime(index, when);
    }
    }
    return false;
}

// Adds one row for each JSON object. A missing or unreadable member costs only its own cell, which
// stays null; an item that is not an object adds no row.
void ReadRecord(sqlTable* table, const Form& form, const cJSON* item)
{
    sqlRecord* record = table->GetRecord();
    // The table's one record is used again for every item, so it is cleared first; otherwise
    // values of the previous item could remain.
    record->SetNull(-1);
    if (!advTools::Assert(cJSON_IsObject(item)))
        return;
    for (size_t i = 0; i < form.count; ++i)
    {
        const int index = table->GetIndexColumn(form.columns[i].name);
        // Member names are matched ignoring letter case.
        const cJSON* member = cJSON_GetObjectItem(item, form.columns[i].name);
        if (!advTools::Assert(member != nullptr) || !advTools::Assert(ReadCell(record, index, form.columns[i].kind, member)))
            record->SetNull(index);
    }
    table->AddRow(record);
}

// The reply's <operation>Result member, then its <record>Dto member: an
// array of records or one record.
void ReadReply(const cJSON* json, const char* operation, const char* dto, sqlTable* table, const Form& form)
{
    if (!json || !cJSON_IsObject(json))
        return;
    // The name is composed, for example "FindEleves" gives "FindElevesResult". The converted text
    // is a temporary that lives until the end of this statement, long enough for the lookup.
    const cJSON* result = cJSON_GetObjectItem(json, (wxString(operation) + "Result").utf8_str());
    const cJSON* records = cJSON_IsObject(result) ? cJSON_GetObjectItem(result, dto) : nullptr;
    // An absent member simply means no rows. A member present with the JSON value null is not a
    // null pointer: it passes here and ends in the assertion below.
    if (!records)
        return;
    if (cJSON_IsArray(records))
    {
        const cJSON* item = nullptr;
        cJSON_ArrayForEach(item, records)
        ReadRecord(table, form, item);
    }
    else if (cJSON_IsObject(records))
        ReadRecord(table, form, records);
    else
        advTools::Assert(false);
}

using JsonPtr = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

// "key=value&..." with every value percent-encoded (UTF-8).
wxString Encoded(const std::vector<std::pair<const char*, wxString>>& fields)
{
    return sqlCURL::FormEncode(sqlCURLParams(fields.begin(), fields.end()));
}

// No sink: the connector's failures stay silent (the addresses and values
// go into no line); the caller judges by the table it gets. A request that
// brings no JSON back (refused address, no answer within the limits, not
// JSON) is one assertion.
JsonPtr Get(const wxString& script, const std::vector<std::pair<const char*, wxString>>& query,
            const sqlCURLLimits& limits)
{
    JsonPtr json(script.empty() ? nullptr
                                : sqlCURL::JSON_GETUrl(script + "?" + Encoded(query), nullptr, wxString(), &limits),
                 &cJSON_Delete);
    // An empty script means that Script has already asserted on the address, so nothing was sent
    // and no second assertion is raised.
    if (!script.empty())
        advTools::Assert(json != nullptr);
    return json;
}

// The body goes as an ordinary form.
JsonPtr Post(const wxString& script, const std::vector<std::pair<const char*, wxString>>& fields,
             const sqlCURLLimits& limits)
{
    JsonPtr json(script.empty() ? nullptr : sqlCURL::JSON_POST(script, Encoded(fields), nullptr, wxString(), &limits),
                 &cJSON_Delete);
    if (!script.empty())
        advTools::Assert(json != nullptr);
    return json;
}

// Joins the numbers with "|": {12, 7} gives "12|7", and an empty list gives an empty text. The
// cast lets 32-bit and 64-bit lists share one format.
template <typename T>
wxString Joined(const std::vector<T>& values)
{
    wxString text;
    for (const T& v : values)
        text += (text.empty() ? "" : "|") + wxString::Format("%lld", static_cast<long long>(v));
    return text;
}
} // namespace

// The profile may be null: the address then takes its default and the endpoint stays empty.
myBaseZQW::myBaseZQW(wxXmlNode* profile, const wxString& schoolCode)
    : m_url(profile ? advXmlDocument::GetAttribute(profile, "url", "http://localhost/soapZelk")
                    : wxString("http://localhost/soapZelk")),
      m_endpoint(profile ? advXmlDocument::GetAttribute(profile, "endpoint", wxString()) : wxString()),
      m_schoolCode(schoolCode)
{
    // Created before the profile's limits are read into it; every lookup dereferences it without a
    // test.
    m_limits = std::make_unique<sqlCURLLimits>();
    myBaseContext::GetRequestLimitsQRX(profile, *m_limits);
}

// Defined here, where the included headers make sqlCURLLimits a complete type, as deleting
// m_limits requires.
myBaseZQW::~myBaseZQW() = default;

wxString myBaseZQW::Script(const char* name) const
{
    const wxString url = m_url + "/" + name + ".php";
    return advTools::Assert(sqlCURL::IsSecureAddress(url)) ? url : wxString();
}

// The table is not added to the base, so it is the caller's to release. It is never null, and a
// failed request looks the same as a reply without records: no rows in either case. An empty list
// is still sent.
sqlTable* myBaseZQW::FindEleves(const std::vector<int64_t>& pupils)
{
    const Form form = FormOf(kEleves);
    sqlTable* table = NewTable("Eleves", form);
    const JsonPtr json = Post(Script("FindEleves"), {{"location", m_endpoint}, {"lst_eleve", Joined(pupils)}}, *m_limits);
    ReadReply(json.get(), "FindEleves", "EleveDto", table, form);
    return table;
}

// Like FindEleves, the returned table is the caller's and is empty on failure.
sqlTable* myBaseZQW::FindElevesHoraires(const wxString& nature, const std::vector<int32_t>& timetables)
{
    const Form form = FormOf(kElevesHoraires);
    sqlTable* table = NewTable("ElevesHoraires", form);
    const JsonPtr json = Post(Script("FindElevesHoraires"), {{"location", m_endpoint},
                                                             {"qrx", m_schoolCode},
                                                             {"nature", nature},
                                                             {"lst_horaire", Joined(timetables)}},
                                   *m_limits);
    ReadReply(json.get(), "FindElevesHoraires", "EleveHoraireDto", table, form);
    return table;
}

sqlTable* myBaseZQW::FindPrestations(const wxString& natures, const wxString& places, const wxString& levels,
                                     const wxString& specialities, const sqlDate* first, const sqlDate* last)
{
    const Form form = FormOf(kPrestations);
    sqlTable* table = NewTable("Prestations", form);
    std::vector<std::pair<const char*, wxString>> params = {
        {"location", m_endpoint}, {"qrx", m_schoolCode},    {"nature", natures},
        {"rdv", places},          {"niveau_ens", levels}, {"specialite", specialities}};
    // Each date bound is independent: a null pointer leaves its parameter out of the query
    // altogether instead of sending it empty.
    if (first)
        params.push_back({"debut", first->Format("%4Y-%2M-%2D")});
    if (last)
        params.push_back({"fin", last->Format("%4Y-%2M-%2D")});
    const JsonPtr json = Get(Script("FindPrestations"), params, *m_limits);
    ReadReply(json.get(), "FindPrestations", "PrestationDto", table, form);
    return table;
}

// True means that the table is in the base, not that it has rows: an existing table answers at
// once, and a JSON reply without the expected members also counts as success. False is returned
// only by the call whose request brought no JSON.
bool myBaseZQW::FindReference(const char* operation, const char* dto, const char* name, bool withSchool)
{
    if (GetTable(name))
        return true;
    // The table name selects the columns, compared as wxString so that the text counts and not the
    // pointer. Any other name gets Code and Libelle.
    const Form form = wxString(name) == "NiveauxEnseignement" ? FormOf(kNiveaux)
                      : wxString(name) == "Specialite"        ? FormOf(kSpecialites)
                                                              : FormOf(kCodeLibelle);
    // Added before asking: a failed attempt is not repeated.
    sqlTable* table = NewTable(name, form);
    AddTable(table);
    std::vector<std::pair<const char*, wxString>> params = {{"location", m_endpoint}};
    if (withSchool)
        params.push_back({"qrx", m_schoolCode});
    const JsonPtr json = Get(Script(operation), params, *m_limits);
    if (!json)
        return false;
    ReadReply(json.get(), operation, dto, table, form);
    return true;
}

bool myBaseZQW::FindLieuxRendezVous()
{
    return FindReference("FindLieuxRendezVous", "LieuRendezVousDto", "LieuxRendezVous", true);
}

bool myBaseZQW::FindNaturesPrestation()
{
    return FindReference("FindNaturesPrestation", "NaturePrestationDto", "NaturesPrestation", false);
}

// The table name must stay the one FindReference tests for, or the CodeDiscipline column is lost.
bool myBaseZQW::FindNiveauxEnseignement()
{
    return FindReference("FindNiveauxEnseignement", "NiveauEnseignementDto", "NiveauxEnseignement", false);
}

// The table's name is singular, unlike the operation's, and it too selects the columns in
// FindReference.
bool myBaseZQW::FindSpecialites()
{
    return FindReference("FindSpecialites", "SpecialiteDto", "Specialite", true);
}

// Only the first lookup decides the result: when it fails the others are not asked, and once it
// succeeds a failure of the other three leaves their tables empty without changing the answer.
bool myBaseZQW::LoadReferenceTables()
{
    if (!FindNiveauxEnseignement())
        return false;
    FindNaturesPrestation();
    FindLieuxRendezVous();
    FindSpecialites();
    return true;
}
