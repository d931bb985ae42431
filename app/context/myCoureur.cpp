/*
 * Finds competitors, instructors and circuit entrants in the local base or through a web download,
 * and copies a chosen row into the event base's records. SetSource picks the result table and, for
 * licences, queues the code filter and the points lists. SetSearchText and AddFilter then add
 * conditions, Search turns them into one bound statement or one web form and fills m_result, and
 * Inscrire writes a row of it into "Resultat" and "Resultat_Adresse". Search and Inscrire choose
 * their branch by the name of the table, not by the code given to SetSource. The result table is
 * shared by these steps and is either owned or borrowed, as m_ownsResult records.
 */
#include "myCoureur.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include <wx/arrstr.h>
#include <wx/regex.h>

#include "advString.h"
#include "advTools.h"
#include "myBase.h"
#include "myBaseContext.h"
#include "sqlCURL.h"
#include "sqlDate.h"
#include "sqlEngine.h"
#include "sqlField.h"
#include "sqlRecord.h"
#include "sqlTable.h"

// The wxWidgets macro creates the class by name at run time, so the class must keep a constructor
// that can be called without arguments.
wxIMPLEMENT_DYNAMIC_CLASS(myCoureur, wxObject);

// Shared by all instances. SetSource reads it when the code is "QRX", so a change takes effect at
// the next SetSource and not on a result table already chosen.
bool myCoureur::RechercheEnLigne = true;

namespace
{
// One points list of a search code and an activity: its joins (type,
// label) and how the points column is chosen from the discipline.
struct CoureurJoinRule
{
    // Compared whole with the code given to SetSource. Several rules carry the same code, "KVB"
    // for example, and differ only by activity.
    const char* code;
    const char* activity; // nullptr: any
    // Each pair becomes one AddJoin call, and SearchCoureur makes the result columns in that same
    // order.
    std::vector<std::pair<const char*, const char*>> joins;
    // Returns the type part of the points column's name. An empty text means that the discipline
    // selects no column, and SetSource then assigns none.
    wxString (*points)(const wxString& discipline);
};

// Builds a type from the discipline: "IA", "SL" and "MAS" give "IASLMAS", which is also one of the
// rule's joins. Without a discipline the prefix and suffix alone would name no list, hence the
// empty result. A discipline outside the rule's joins yields a type with no column, so readers of
// the points column must test that it exists.
wxString PtsPrefixed(const char* prefix, const wxString& discipline, const char* suffix)
{
    return discipline.empty() ? wxString() : prefix + discipline + suffix;
}

// The first matching prefix of the discipline, else the default.
wxString ByPrefix(const wxString& discipline, std::initializer_list<std::pair<const char*, const char*>> prefixes,
                  const char* fallback)
{
    // The pairs are tried in the order written, so a longer prefix must stand before a shorter one
    // it begins with. An empty discipline matches none of the prefixes used here and takes the
    // fallback, unlike PtsPrefixed, which returns an empty text.
    for (const auto& [prefix, type] : prefixes)
        if (discipline.StartsWith(prefix))
            return type;
    return fallback;
}

const std::vector<CoureurJoinRule>& JoinRules()
{
    // Built once, at the first call, and handed out by reference. SetSource stops at the first
    // rule that fits, so a rule for any activity placed before a specific one with the same code
    // would hide it.
    static const std::vector<CoureurJoinRule> rules =
        {
            {"IMA",
             nullptr,
             {{"IASLMAS", "SL"}, {"IAGSMAS", "GS"}, {"IASGMAS", "SG"}},
             [](const wxString& d) { return PtsPrefixed("IA", d, "MAS"); }},
            {"IFO",
             nullptr,
             {{"IFDI", "F.Ind"}, {"IFSP", "F.Sprint"}},
             [](const wxString& d) { return wxString(d.StartsWith("KO") ? "IFSP" : "IFDI"); }},
            {"KVB", "ALP", {{"FAU", "ALP.KVB"}}, [](const wxString&) { return wxString("FAU"); }},
            {"FIS",
             "ALP",
             {{"IADH", "DH"}, {"IASL", "SL"}, {"IAGS", "GS"}, {"IASG", "SG"}, {"IASC", "SC"}},
             [](const wxString& d) { return PtsPrefixed("IA", d, ""); }},
            {"FAE", "ALP", {{"AAU", "ALP.AND"}}, [](const wxString&) { return wxString("AAU"); }},
            {"KVB",
             "FOND",
             {{"FFU", "Fond"}, {"FPU", "F.Pop."}, {"FBU", "Biath."}, {"FOU", "Rol."}, {"FTU", "Saut"}},
             [](const wxString&) { return wxString("FFU"); }},
            {"KVB",
             "BIATH",
             {{"FBU", "Biath."}, {"FFU", "Fond"}, {"FPU", "F.Pop."}, {"FOU", "Rol."}, {"FTU", "Saut"}},
             [](const wxString&) { return wxString("FBU"); }},
            {"KVB",
             "ROL",
             {{"FBU", "Biath."}, {"FFU", "Fond"}, {"FOU", "Rol."}, {"FPU", "F.Pop."}},
             [](const wxString&) { return wxString("FOU"); }},
            {"KVB",
             "SAUT",
             {{"FTU", "Saut"}, {"FFU", "Fond"}, {"FPU", "F.Pop."}, {"FBU", "Biath."}, {"FOU", "Rol."}},
             [](const wxString&) { return wxString("FTU"); }},
            {"KVB", "TM", {{"FMU", "P.KVB"}}, [](const wxString&) { return wxString("FMU"); }},
            {"ITM",
             "TM",
             {{"IMCL", "CL"}, {"IMGS", "GS"}, {"IMSP", "SP"}},
             [](const wxString& d) { return PtsPrefixed("IM", d, ""); }},
            {"KVB",
             "SB",
             {{"FNPAR", "PAR"}, {"FNBR", "SBX"}, {"FNHP", "HP"}},
             [](const wxString& d) {
        return ByPrefix(d, {{"SBX", "FNBR"}, {"HP", "FNHP"}, {"SBS", "FNHP"}, {"BA", "FNHP"}}, "FNPAR");
             }},
            {"ISB",
             "SB",
             {{"INPAR", "PAR"}, {"INSBX", "SBX"}, {"INHP", "HP"}, {"INBA", "BA"}, {"INSBS", "SBS"}},
             [](const wxString& d) {
        return ByPrefix(d, {{"SBX", "INSBX"}, {"HP", "INHP"}, {"SBS", "INSBS"}, {"BA", "INBA"}}, "INPAR");
             }},
                                              {"KVB",
                                               "FS",
                                               {{"FRSX", "SX"}, {"FRBO", "BO"}, {"FRSLS", "SLS"}, {"FRHP", "HP"}},
                                               [](const wxString& d) {
        return ByPrefix(d, {{"SLS", "FRSLS"}, {"BA", "FRSLS"}, {"HP", "FRHP"}, {"BO", "FRBO"}}, "FRSX");
                                               }},
        {"IFS",
         "FS",
         {{"IRSX", "SX"}, {"IRMO", "BO"}, {"IRSS", "SLS"}, {"IRHP", "HP"}, {"IRBA", "BA"}},
         [](const wxString& d) {
        return ByPrefix(d, {{"SLS", "IRSS"}, {"HP", "IRHP"}, {"BO", "IRMO"}, {"BA", "IRBA"}}, "IRSX");
         }},
        };
    return rules;
}

// The operators a filter row may hold.
bool IsFilterOperator(const wxString& op)
{
    // The operator is pasted into the statement, where a bound value cannot stand, so only these
    // exact spellings pass. The comparison is case-sensitive: "Like" is accepted and "LIKE" is
    // not, and GetFilterSQL tests for "Like" in the same spelling.
    for (const char* allowed : {"=", "<>", "<", ">", "<=", ">=", "Like"})
        if (op == allowed)
            return true;
    return false;
}

// Guards the numbers that GetFilterSQL writes into the statement without binding them. "12", "-3"
// and "4.25" pass; an empty text, "+1", ".5", "5." and "1e3" do not.
bool IsDecimal(const wxString& text)
{
    static const wxRegEx number("^-?[0-9]+(\\.[0-9]+)?$", wxRE_ADVANCED);
    return !text.empty() && number.Matches(text);
}

// A LIKE value as typed by the program: a trailing "%" stays a wildcard,
// everything before it is literal.
wxString LikeValue(const wxString& data)
{
    // LikePrefix always ends its result with one "%". With data "FIS%" the sign is cut off first
    // and put back as the wildcard, giving "FIS%"; with "A_B" the added sign is removed again,
    // leaving "A\_B", which matches only the literal text.
    return data.EndsWith("%") ? myCoureur::LikePrefix(data.Left(data.length() - 1))
                              : myCoureur::LikePrefix(data).RemoveLast();
}

// Names the backslash as the escape character that LikePrefix puts before "%", "_" and itself.
// Each Like condition built here needs this clause, and the two must change together.
const char* const kLikeEscape = " Escape '\\'";

// Runs a bound select and puts its rows into the table, emptied first, by
// column name.
int SelectBoundInto(sqlEngine& engine, sqlTable& table, const wxString& sql, const std::vector<wxString>& values)
{
    // The values are matched to the "?" marks by position, so the caller must list them in the
    // order the marks appear in the statement.
    sqlRecord bound;
    for (size_t i = 0; i < values.size(); ++i)
        bound.AddField(new sqlField(new sqlChar(sqlTypeText, values[i]), wxString::Format("v%d", static_cast<int>(i))));
    // The table is emptied before the select runs, so a failed select leaves it with no rows and
    // the result is 0, as for a search that finds nothing.
    table.RemoveAllRows();
    const std::unique_ptr<sqlTable> rows(engine.SelectTableBound(sql, bound));
    if (!rows)
        return 0;
    table.AddRows(rows.get(), true);
    return table.GetNbRows();
}

// Zero and negative limits both mean no limit clause. SearchBrisalpWeb treats them differently.
wxString LimitText(int limit)
{
    return limit > 0 ? wxString::Format(" Limit %d", limit) : wxString();
}

// Splits "Name, First name" at the first comma, both parts trimmed.
void SplitName(const wxString& text, wxString& name, wxString& first)
{
    // The cut is at the first comma, so "A, B, C" gives "A" and "B, C". Either part can be empty
    // after trimming, as with "A,", and the callers have to allow for that.
    name = text.BeforeFirst(',');
    first = text.AfterFirst(',');
    name.Trim(true).Trim(false);
    first.Trim(true).Trim(false);
}
} // namespace

// ---------------------------------------------------------------- life

myCoureur::myCoureur(myBase* base) : m_base(base)
{
}

myCoureur::~myCoureur()
{
    if (m_ownsResult)
        delete m_result;
}

// The local base comes from a hook set elsewhere and is asked for at each call, never kept. Null
// when no hook is installed, so callers test the result before using it.
myBase* myCoureur::GetLocalBase()
{
    LocalBaseFunction local = LocalBaseHook::Get();
    return local ? local() : nullptr;
}

// The filter is stored unchecked; GetFilterSQL decides later whether it may enter a statement. The
// returned index is its position in the list and holds until Reset empties the list.
int myCoureur::AddFilter(const wxString& field, const wxString& op, const wxString& data, bool isString)
{
    m_filters.push_back({field, op, data, isString});
    return static_cast<int>(m_filters.size()) - 1;
}

int myCoureur::AddJoin(const wxString& type, const wxString& list, const wxString& label, bool joined)
{
    m_joins.push_back({type, list, label, joined});
    return static_cast<int>(m_joins.size()) - 1;
}

// Drops the result table, deleting it only when it is owned, and forgets the code, filters and
// joins. SetSource replaces the table but adds to the existing filters and joins, so Reset has to
// come first when those of an earlier source must not carry over. The search text is cleared by
// ClearSearch.
void myCoureur::Reset()
{
    if (m_ownsResult)
        delete m_result;
    m_result = nullptr;
    m_ownsResult = true;
    m_code.clear();
    m_filters.clear();
    m_joins.clear();
}

void myCoureur::ClearSearch()
{
    m_searchText.clear();
    m_searchValues.clear();
    m_searchForm.clear();
}

// ---------------------------------------------------------------- source

sqlTable* myCoureur::SetSource(const wxString& code, bool validOnly)
{
    if (m_result && m_ownsResult)
        delete m_result;
    m_result = nullptr;
    m_code = code;
    m_validOnly = validOnly;
    // Ownership is the default for the copies made below; only the web table switches it off. It
    // is set before the early return so that the null result and the flag stay consistent.
    m_ownsResult = true;
    myBase* local = GetLocalBase();
    if (!advTools::Assert(local != nullptr))
        return nullptr;
    const wxString activity = local->GetCodeActivite();
    const wxString discipline = local->GetCodeDiscipline();
    const wxString list = local->GetCodeListe();

    // Gives a new table modelled on the local base's one, so columns and labels can be added
    // without touching the original. Null when the base has no table of that name.
    auto copyOf = [local](const char* name) -> sqlTable* {
        const sqlTable* source = local->GetTable(name);
        return source ? new sqlTable(*source, false, true, true, true) : nullptr;
    };
    if (code == "QRX")
    {
        m_ptsColumn = "Point";
        if (RechercheEnLigne)
        {
            // This table is borrowed from the local base, so the flag must be false, or the
            // destructor, Reset and the next SetSource would delete a table the base still uses.
            m_result = local->GetTableBrisalpWebClub();
            m_ownsResult = false;
        }
        else if ((m_result = copyOf(kCircuit)) != nullptr)
        {
            // SearchBrisalp selects "Null As Code_Eleve", and this column receives it. The offline
            // table then offers the same column name that SetupColumns lists for both circuit
            // tables.
            const int column = m_result->AddColumnLong("Code_Eleve");
            m_result->SetColumnLabel(column, wxString::FromUTF8("N°Eleve"));
            m_result->SetColumnWidth(column, 8);
        }
        return m_result;
    }
    if (code == "MON")
    {
        m_result = copyOf(kInstructors);
        return m_result;
    }
    m_result = copyOf(kLicences);
    if (!m_result)
        return nullptr;
    // The licence row holds the club's number in "Club". That column gives up the label "Club" to
    // the added Club_Nom, which SearchCoureur fills with the club's name.
    m_result->SetColumnLabelByName("Club", wxString::FromUTF8("N°Club"));
    const int clubName = m_result->AddColumn(new sqlField(new sqlChar(sqlTypeChar, 40, wxString()), "Club_Nom"));
    m_result->SetColumnLabel(clubName, "Club");
    m_result->SetColumnWidth(clubName, 30);
    // The code becomes an ordinary filter: "FIS" gives the value "FIS%", whose final "%" LikeValue
    // keeps as a wildcard. The search is therefore limited to codes that begin with the source's
    // code.
    if (!code.empty())
        AddFilter("Code_coureur", "Like", code + "%", true);
    // Without a current list there are no points to join, so the table is returned with its
    // licence columns only.
    if (list.empty())
        return m_result;
    for (const CoureurJoinRule& rule : JoinRules())
    {
        if (code != rule.code || (rule.activity && activity != rule.activity))
            continue;
        for (const auto& [type, label] : rule.joins)
            AddJoin(type, list, label, false);
        // With list "123" and type "IASL" the column is "Pts_123_IASL", the same name that
        // SearchCoureur builds from a join's list and type. GetPtsLabel, IsBoldColumn and
        // InscrireCoureur all depend on this pattern.
        const wxString type = rule.points(discipline);
        if (!type.empty())
            m_ptsColumn = "Pts_" + list + "_" + type;
        break;
    }
    return m_result;
}

// Also the gate for names that end up in a statement: a field that is not a column of the current
// result is refused, and without a result table every field is.
bool myCoureur::IsSearchColumn(const wxString& field) const
{
    return m_result && m_result->GetIndexColumn(field) >= 0;
}

// Replaces the previous search rather than adding to it. For the web table it fills the form
// fields; for the others it writes " And ..." conditions with one bound value per mark. The choice
// depends on the current table, so SetSource must have run before.
void myCoureur::SetSearchText(const wxString& field, const wxString& text)
{
    ClearSearch();
    if (!m_result)
        return;
    if (m_result->GetName() == kCircuitWeb)
    {
        // The web form takes the source's code in front of the typed text. A name with a comma is
        // split, "A, B" giving nom=A and prenom=B, and an empty half is not sent. A text that
        // begins with a comma has no name yet, so it adds no condition.
        if (field == "code")
            m_searchForm.emplace_back("autocomplete_code", m_code + text);
        else if (field == "Nom" && text.Find(',') == 0)
            return;
        else if (field == "Nom" && text.Find(',') > 0)
        {
            wxString name, first;
            SplitName(text, name, first);
            if (!name.empty())
                m_searchForm.emplace_back("nom", name);
            if (!first.empty())
                m_searchForm.emplace_back("prenom", first);
        }
        else if (field == "Nom")
            m_searchForm.emplace_back("nom", text);
        else if (IsSearchColumn(field) || field == "Prenom")
            m_searchForm.emplace_back(field.Lower(), text);
        if (!m_searchForm.empty())
            m_searchText = "&" + sqlCURL::FormEncode(m_searchForm);
        return;
    }
    auto like = [this](const wxString& column, const wxString& value) {
        // Only the value is bound; the column name goes into the statement as it is. Callers must
        // therefore pass a fixed name or one that IsSearchColumn has accepted.
        m_searchText += " And " + column + " Like ?" + kLikeEscape + " ";
        m_searchValues.push_back(LikePrefix(value));
    };
    if (field == "code")
    {
        // The first of these columns that the table has decides the condition. Only Code_coureur
        // holds codes with the source's prefix, so "12" under "FIS" looks for "FIS12%", while
        // Matric and Code are compared with "12%".
        if (IsSearchColumn("Code_coureur"))
            like("Code_coureur", m_code + text);
        else if (IsSearchColumn("Matric"))
            like("Matric", text);
        else if (IsSearchColumn("Code"))
            like("Code", text);
    }
    else if (field == "Nom" && text.Find(',') == 0)
        return;
    else if (field == "Nom" && text.Find(',') > 0)
    {
        wxString name, first;
        SplitName(text, name, first);
        // Both conditions are added even when a half is empty: "A," makes the first name's value
        // "%", which any first name other than null matches.
        like("Nom", name);
        like("Prenom", first);
    }
    else if (field == "Nom")
        like("Nom", text);
    else if (IsSearchColumn(field))
        like(field, text);
}

// ---------------------------------------------------------------- filter forms

wxString myCoureur::GetFilterSQL(std::vector<wxString>* values) const
{
    // GetMatch reads the groups of the latest Matches call, so the test below must call Matches
    // first, and the short-circuit "and" ensures it. "Year(Naissance)" passes if Naissance is a
    // column of the result; any other expression is rejected.
    static const wxRegEx yearOf("^Year\\(([A-Za-z_][A-Za-z0-9_]*)\\)$", wxRE_ADVANCED);
    wxString sql;
    for (const Filter& filter : m_filters)
    {
        // The field is a column of the result, or the year of one (a form
        // the program writes itself); the operator one of the comparisons.
        const bool column = IsSearchColumn(filter.field) ||
                            (yearOf.Matches(filter.field) && IsSearchColumn(yearOf.GetMatch(filter.field, 1)));
        // A filter that fails a check is left out without a message, and the search then runs
        // without that condition.
        if (!column || !IsFilterOperator(filter.op))
            continue;
        if (!filter.isString)
        {
            // Numbers are written into the statement itself, for example " And Year(Naissance) >=
            // 2010 ", so they must pass the strict decimal test and take no entry in the values.
            if (!IsDecimal(filter.data))
                continue;
            sql += " And " + filter.field + " " + filter.op + " " + filter.data + " ";
            continue;
        }
        sql += " And " + filter.field + " " + filter.op + " ?";
        if (filter.op == "Like")
            sql += kLikeEscape;
        sql += " ";
        // The value is added in the same pass as its "?" mark, which keeps marks and values in
        // step. With a null pointer only the text is wanted, but the marks are still in it.
        if (values)
            values->push_back(filter.op == "Like" ? LikeValue(filter.data) : filter.data);
    }
    return sql;
}

wxString myCoureur::GetFilterLabel() const
{
    wxString label;
    // Meant for reading, as in "[Sexe = F]". It shows every filter, including those GetFilterSQL
    // would leave out.
    for (const Filter& filter : m_filters)
        label += "[" + filter.field + " " + filter.op + " " + filter.data + "]";
    return label;
}

myCoureur::FormFields myCoureur::GetFilterForm() const
{
    FormFields form;
    // Only the lower-case field name and the data are passed on. The operator is not part of the
    // form, and the checks made by GetFilterSQL are not applied here.
    for (const Filter& filter : m_filters)
        form.emplace_back(filter.field.Lower(), filter.data);
    return form;
}

wxString myCoureur::GetFilterURL() const
{
    const FormFields form = GetFilterForm();
    return form.empty() ? wxString() : "&" + sqlCURL::FormEncode(form);
}

wxString myCoureur::GetPtsLabel(const wxString& column) const
{
    // Rebuilds each join's column name and compares it whole, so "Pts_123_IASL" finds the label
    // "SL". An empty text means that the column belongs to no current join.
    for (const Join& join : m_joins)
        if ("Pts_" + join.list + "_" + join.type == column)
            return join.label;
    return wxString();
}

// ---------------------------------------------------------------- search

int myCoureur::Search(int limit)
{
    if (!advTools::Assert(m_result != nullptr && GetLocalBase() != nullptr && GetLocalBase()->GetEngine() != nullptr))
        return 0;
    // SetSource fixed the table, and its name selects the matching search. Each branch returns the
    // number of rows found; a table with any other name fails the consistency check and gives 0.
    const wxString name = m_result->GetName();
    if (name == kInstructors)
        return SearchMoniteur(limit);
    if (name == kCircuit)
        return SearchBrisalp(limit);
    if (name == kCircuitWeb)
        return SearchBrisalpWeb(limit);
    if (name == kLicences)
        return SearchCoureur(limit);
    advTools::Assert(false);
    return 0;
}

int myCoureur::SearchMoniteur(int limit)
{
    std::vector<wxString> values;
    // The constant first condition gives the Where clause a start, because every fragment from the
    // filters and the search text begins with " And ". Filters stand before the search text, so
    // their values must come first too.
    wxString sql = "Select * From Moniteur Where Matric Is Not Null " + GetFilterSQL(&values) + m_searchText +
                   " Order By Nom, Prenom " + LimitText(limit);
    values.insert(values.end(), m_searchValues.begin(), m_searchValues.end());
    return SelectBoundInto(*GetLocalBase()->GetEngine(), *m_result, sql, values);
}

int myCoureur::SearchBrisalp(int limit)
{
    std::vector<wxString> values;
    wxString sql = "Select *, Null As Code_Eleve From Brisalp Where Code Is Not Null " + GetFilterSQL(&values) +
                   m_searchText + " Order By Nom, Prenom " + LimitText(limit);
    values.insert(values.end(), m_searchValues.begin(), m_searchValues.end());
    return SelectBoundInto(*GetLocalBase()->GetEngine(), *m_result, sql, values);
}

int myCoureur::SearchBrisalpWeb(int limit)
{
    // A negative limit asks for 100 rows, while 0 is sent as "0". The form fields go out in three
    // parts: the limit, the filters, then the typed search.
    FormFields form{{"limit", advString::FromInt(limit < 0 ? 100 : limit)}};
    const FormFields filters = GetFilterForm();
    form.insert(form.end(), filters.begin(), filters.end());
    form.insert(form.end(), m_searchForm.begin(), m_searchForm.end());
    sqlTable* table = myBaseContext::DownloadBrisalpWebClubInto(*GetLocalBase(), form, nullptr, true);
    if (!table)
        return 0;
    // The download is expected to fill the very table that SetSource borrowed, since the callers
    // go on reading m_result.
    advTools::Assert(table == m_result);
    return table->GetNbRows();
}

int myCoureur::SearchCoureur(int limit)
{
    myBase* local = GetLocalBase();
    sqlEngine& engine = *local->GetEngine();

    // The licences restricted once, by the one statement that also reads
    // their club's name and the points of each list. Each list is joined as
    // a projection whose columns carry names of their own, so that the
    // conditions on the licences' columns name them alone.
    sqlRecord bound;
    // Each value is named after the count already bound, so names stay distinct and the order of
    // the calls is the order of the marks: validity first, then the filters, then the search text.
    auto bind = [&bound](sqlData* value) {
        bound.AddField(new sqlField(value, wxString::Format("v%d", bound.GetCount())));
    };
    wxString restriction = " Where Code_coureur Is Not Null ";
    if (m_validOnly && m_code == "FIS")
    {
        wxString info = local->GetCodeListe();
        myBase::ReorderCodeListe(info);
        restriction += "And Info Is Not Null And Info >= ? ";
        bind(new sqlChar(sqlTypeText, info));
    }
    else if (m_validOnly && m_code == "KVB")
    {
        // ValidityLimit gives the first of October before the season, and one more year is taken
        // off. For season 2024 the limit is 1 October 2023, so licences valid on or after 1
        // October 2022 are kept, and those between the two dates are found but shown as expired.
        const wxDateTime limitDate = ValidityLimit(local->GetActiveSaison()).Subtract(wxDateSpan::Year());
        restriction += "And Date_validite Is Not Null And Date_validite >= ? ";
        bind(new sqlDate(limitDate.GetYear(), 10, 1));
    }
    std::vector<wxString> values;
    restriction += GetFilterSQL(&values) + m_searchText + LimitText(limit);
    values.insert(values.end(), m_searchValues.begin(), m_searchValues.end());
    for (const wxString& value : values)
        bind(new sqlChar(sqlTypeText, value));

    // The points columns of the result, made when missing.
    auto column = [this](const wxString& name, int type) {
        // The result table outlives a search, so a second Search on it must find the columns of
        // the first instead of adding them again.
        int index = m_result->GetIndexColumn(name);
        if (index >= 0)
            return index;
        // The number is both a kind and a size: 6 makes a double, 9 a ranking, and any other value
        // a character column of that size, so 1 for "Pen_" and 15 for the code kept in "Join_".
        switch (type)
        {
        case 6:
            index = m_result->AddColumnDouble(name);
            m_result->SetColumnLabel(index, "Pts");
            m_result->SetColumnWidth(index, 6);
            m_result->SetColumnFormat(index, "%-.2lf");
            break;
        case 9:
            index = m_result->AddColumnRanking(name);
            m_result->SetColumnLabel(index, "Clt");
            m_result->SetColumnWidth(index, 4);
            break;
        default:
            index = m_result->AddColumn(new sqlField(new sqlChar(sqlTypeChar, type, wxString()), name));
            m_result->SetColumnLabel(index, wxString());
            m_result->SetColumnWidth(index, type == 1 ? 2 : 3);
            break;
        }
        return index;
    };
    // Each list's points: a list of this code's competitors joined in the
    // statement, one known under another code read after it.
    const sqlTable* ranking = local->GetTable("Classement_Coureur");
    // SetSource gives all its joins the same list, so the first one speaks for them. If its text
    // is not a whole number, no points are read and the competitors are still found.
    const wxString listNumber = m_joins.empty() ? wxString() : m_joins.front().list;
    long list = 0;
    const bool points = ranking && !m_joins.empty() && listNumber.ToLong(&list);
    wxString pts, clt, pen;
    if (points)
    {
        // The ranking table may name its points "Pts" or "Point", and may lack rank or penalty. A
        // name left empty here is skipped in every projection below.
        pts = ranking->GetIndexColumn("Pts") >= 0 ? "Pts" : "Point";
        if (ranking->GetIndexColumn(pts) < 0)
            pts.clear();
        clt = ranking->GetIndexColumn("Clt") >= 0 ? "Clt" : "";
        pen = ranking->GetIndexColumn("Pen") >= 0 ? "Pen" : "";
    }
    // The club's name is read by a subselect with Min, which yields exactly one value per licence.
    // A plain join would repeat a competitor whenever several clubs shared a code.
    wxString select = "Select Coureur.*, (Select Min(z.Nom) From Club_ZDPL z Where z.Code = Coureur.Club) As Club_Nom";
    wxString joins;
    std::vector<const Join*> others;
    for (size_t k = 0; points && k < m_joins.size(); ++k)
    {
        const Join& join = m_joins[k];
        const wxString suffix = join.list + "_" + join.type;
        if (join.joined)
        {
            others.push_back(&join);
            continue;
        }
        const wxString p = wxString::Format("p%d", static_cast<int>(k));
        // For the first join, with list 123 and type IASL, the projection offers Code_p0, Type_p0,
        // Liste_p0 and Pts_123_IASL. The last name is the result table's own, so the rows can
        // later be added by column name.
        wxString projection =
            "Select Code_coureur As Code_" + p + ", Type_classement As Type_" + p + ", Code_liste As Liste_" + p;
        for (const auto& [from, to] :
             {std::make_pair(pts, "Pts_"), std::make_pair(clt, "Clt_"), std::make_pair(pen, "Pen_")})
            if (!from.empty())
            {
                projection += ", " + from + " As " + to + suffix;
                select += ", " + p + "." + to + suffix;
            }
        // A left join keeps competitors who are absent from the list, with null points. The joins
        // stand before the Where clause, so a "?" here would shift all the bound values; that is
        // why the type is quoted and the list written as a number.
        joins += " Left Join (" + projection + " From Classement_Coureur) " + p + " On " + p + ".Code_" + p +
                 " = Coureur.Code_coureur And " + p + ".Type_" + p + " = " + sqlChar::Quote(join.type) +
                 wxString::Format(" And %s.Liste_%s = %ld", p, p, list);
    }
    const std::unique_ptr<sqlTable> rows(
        engine.SelectTableBound(select + " From Coureur" + joins + restriction, bound));
    // Nothing of the result table has been changed yet, so after a failed statement it still holds
    // its previous rows although 0 is returned.
    if (!rows)
        return 0;
    // The columns must exist before AddRows runs, because values are placed by column name. Joins
    // marked as joined get their columns here too and are filled afterwards.
    for (size_t k = 0; points && k < m_joins.size(); ++k)
    {
        const wxString suffix = m_joins[k].list + "_" + m_joins[k].type;
        column("Pts_" + suffix, 6);
        column("Clt_" + suffix, 9);
        column("Pen_" + suffix, 1);
        if (m_joins[k].joined)
            m_result->SetColumnLabel(column("Join_" + suffix, 15), wxString());
    }
    m_result->RemoveAllRows();
    m_result->GetRecord()->SetNull(-1);
    m_result->AddRows(rows.get(), true);

    // Points and validity read under other codes: the found codes bound, a
    // batch of them per statement.
    const bool dates = m_validOnly && m_code != "KVB" && m_result->GetIndexColumn("Date_validite") >= 0;
    // Without second reads the rows can be sorted at once. Otherwise the sort waits, as the steps
    // below address rows by number.
    if (others.empty() && !dates)
    {
        m_result->OrderBy("Nom, Prenom");
        return m_result->GetNbRows();
    }
    // Maps each competitor's code to its row number. Nothing may reorder, add or remove rows while
    // this map is in use, or points and dates would land on other competitors.
    std::unordered_map<wxString, int> rowOf;
    const int codeColumn = m_result->GetIndexColumn("Code_coureur");
    for (int row = 0; row < m_result->GetNbRows(); ++row)
        rowOf.emplace(m_result->GetCell(codeColumn, row), row);
    // Runs head + "(?, ...)" + tail over every batch of codes, handing each
    // batch's rows to `read`.
    const auto byCodes = [&](const wxString& head, const wxString& tail, const auto& read) {
        constexpr int kBatch = 500;
        // With 1200 rows the statements carry 500, 500 and 200 codes, which keeps the number of
        // bound values per statement bounded. A batch whose select fails is passed over and the
        // others still run.
        for (int first = 0; first < m_result->GetNbRows(); first += kBatch)
        {
            const int last = std::min(first + kBatch, m_result->GetNbRows());
            sqlRecord codes;
            wxString marks;
            for (int row = first; row < last; ++row)
            {
                codes.AddField(new sqlField(new sqlChar(sqlTypeText, m_result->GetCell(codeColumn, row)),
                                            wxString::Format("c%d", row - first)));
                marks += row > first ? ", ?" : "?";
            }
            const std::unique_ptr<sqlTable> found(engine.SelectTableBound(head + "(" + marks + ")" + tail, codes));
            if (found)
                read(*found);
        }
    };
    for (const Join* join : others)
    {
        const wxString suffix = join->list + "_" + join->type;
        const int ptsColumn = m_result->GetIndexColumn("Pts_" + suffix);
        const int cltColumn = m_result->GetIndexColumn("Clt_" + suffix);
        const int penColumn = m_result->GetIndexColumn("Pen_" + suffix);
        const int joinColumn = m_result->GetIndexColumn("Join_" + suffix);
        // Here the ranking row stands under Code1 and the competitor found stands under Code2. The
        // alias Code_coureur_join brings back the found code, which leads to the row.
        byCodes("Select c.*, r.Code2 As Code_coureur_join From Classement_Coureur c, Correspondance r Where r.Code1 = "
                "c.Code_coureur And r.Code2 In ",
                " And c.Type_classement = " + sqlChar::Quote(join->type) +
                    wxString::Format(" And c.Code_liste = %ld", list),
                [&](const sqlTable& work) {
            const int workPts = pts.empty() ? -1 : work.GetIndexColumn(pts);
            const int workClt = work.GetIndexColumn("Clt");
            const int workPen = work.GetIndexColumn("Pen");
            const int workCode = work.GetIndexColumn("Code_coureur");
            const int keyColumn = work.GetIndexColumn("Code_coureur_join");
            for (int w = 0; w < work.GetNbRows(); ++w)
            {
                const auto found = rowOf.find(work.GetCell(keyColumn, w));
                if (found == rowOf.end())
                    continue;
                const int row = found->second;
                // Null points and ranks leave the cell as it is. The "Join_" cell keeps the code
                // under which the points were actually found.
                if (workPts >= 0 && !work.IsCellNull(workPts, w))
                    m_result->SetCellDouble(ptsColumn, row, work.GetCellDouble(workPts, w));
                if (workClt >= 0 && !work.IsCellNull(workClt, w))
                    m_result->SetCellInt(cltColumn, row, work.GetCellInt(workClt, w));
                if (workPen >= 0)
                    m_result->SetCell(penColumn, row, work.GetCell(workPen, w));
                m_result->SetCell(joinColumn, row, work.GetCell(workCode, w));
            }
        });
    }

    // The national licence's validity of the French competitors of an
    // international search.
    if (dates)
    {
        const int date = m_result->GetIndexColumn("Date_validite");
        const int nation = m_result->GetIndexColumn("Code_nation");
        std::vector<std::pair<int, wxDateTime>> valid;
        // The link is read the other way round from the points: the found code is Code1 and its
        // national licence is Code2.
        byCodes("Select r.Code1, r.Code2, c.Date_validite From Correspondance r, Coureur c Where c.Code_coureur = "
                "r.Code2 And r.Code2 Like 'KVB%' And r.Code1 In ",
                " Order By r.Code1 Desc, r.Code2 Desc", [&](const sqlTable& found) {
                    const int codeOf = found.GetIndexColumn("Code1");
                    const int validity = found.GetIndexColumn("Date_validite");
                    for (int d = 0; d < found.GetNbRows(); ++d)
                    {
                        const auto row = rowOf.find(found.GetCell(codeOf, d));
                        if (row == rowOf.end() || m_result->GetCell(nation, row->second) != "FRA" ||
                            found.IsCellNull(validity, d))
                            continue;
                        // Rows come last code first: the first Code2 of a
                        // competitor is written last and stays.
                        valid.emplace_back(row->second, found.GetCellDateTimeValue(validity, d));
                    }
                });
        // All dates are cleared before the collected ones are written, so a date left in the
        // column always comes from a national licence. A competitor without one keeps null, which
        // IsExpired does not count as expired.
        for (int row = 0; row < m_result->GetNbRows(); ++row)
            m_result->SetCellNull(date, row);
        for (const auto& [row, value] : valid)
            m_result->SetCellDateTimeValue(date, row, value);
    }
    // Sorting comes last, once no step needs the row numbers any more.
    m_result->OrderBy("Nom, Prenom");
    return m_result->GetNbRows();
}

// ---------------------------------------------------------------- registration

namespace
{
// The event base's competitor and address records emptied, the event code
// kept: nothing of the competitor registered before carries over.
bool ResetRecords(myBase* base, sqlRecord*& resultat, sqlRecord*& adresse)
{
    // Both pointers refer to the event base's own records, so what is written through them is the
    // registration itself. If either record is missing, the function stops before emptying
    // anything.
    resultat = base ? base->GetRecord("Resultat") : nullptr;
    adresse = base ? base->GetRecord("Resultat_Adresse") : nullptr;
    if (!resultat || !adresse)
        return false;
    // Must be read before the records are emptied, as it is written back into both afterwards.
    const wxString event = resultat->GetStringByName("Code_evenement");
    resultat->SetNull(-1);
    adresse->SetNull(-1);
    resultat->SetByName("Code_evenement", event);
    adresse->SetByName("Code_evenement", event);
    return true;
}

bool HasRow(const sqlTable* table, int row)
{
    return table && row >= 0 && row < table->GetNbRows();
}

} // namespace

bool myCoureur::Inscrire(int row, sqlTable* table)
{
    // A table passed by the caller takes the place of the search result, and its name must be one
    // of the four known ones. The row number is checked in the branches, and false means that
    // nothing was registered.
    sqlTable* source = table ? table : m_result;
    if (!source)
        return false;
    const wxString name = source->GetName();
    if (name == kInstructors)
        return InscrireMoniteur(row, source);
    if (name == kCircuit || name == kCircuitWeb)
        return InscrireBrisalp(row, source);
    if (name == kLicences)
        return InscrireCoureur(row, source);
    return false;
}

bool myCoureur::InscrireCoureur(int row, sqlTable* table)
{
    myBase* local = GetLocalBase();
    sqlRecord* resultat = nullptr;
    sqlRecord* adresse = nullptr;
    // The conditions run from left to right, so ResetRecords, which empties the records, is
    // reached only when the base and the row are valid. A bad row number leaves the earlier
    // registration in place.
    if (!local || !HasRow(table, row) || !ResetRecords(m_base, resultat, adresse))
        return false;
    for (const char* name : {"Club", "Coureur", "Coureur_Equipe", "ClubQrx"})
        if (sqlRecord* record = local->GetRecord(name))
            record->SetNull(-1);
    const wxString code = table->GetCellByName("Code_coureur", row);
    resultat->SetByName("Code_coureur", code);
    adresse->SetByName("Code_coureur", code);

    // The row's committee and club, or those of the linked national licence;
    // the search row itself is never written.
    wxString comite = table->GetCellByName("Code_comite", row);
    wxString licence;
    // "KVB123" gives licence "123". Another code is first translated to its national one, and then
    // the committee is taken from that linked licence, becoming empty if its record is not found.
    // Without a national code the row's own committee stays and no team is looked up.
    if (code.StartsWith("KVB"))
        licence = code.Mid(3);
    else
    {
        const wxString national = local->GetCorrespondance(code, "KVB");
        if (national.StartsWith("KVB"))
        {
            licence = national.Mid(3);
            const sqlRecord* linked = local->GetCoureur(national);
            comite = linked ? linked->GetStringByName("Code_comite") : wxString();
        }
    }
    const sqlRecord* team = licence.empty() ? nullptr : local->GetCoureurEquipe(licence);

    resultat->SetByName("Nom", table->GetCellByName("Nom", row));
    resultat->SetByName("Prenom", table->GetCellByName("Prenom", row));
    resultat->SetByName("Sexe", table->GetCellByName("Sexe", row));
    resultat->SetByName("An", table->GetCellByName("Naissance", row, "%4Y"));
    resultat->SetByName("Nation", table->GetCellByName("Code_nation", row));

    if (!comite.empty())
    {
        // A committee written as a number is turned into its code, and the committee table is
        // loaded first when it is still empty. Any other text is taken as the code itself.
        if (advString::IsInteger(comite, false))
        {
            const sqlTable* comites = local->GetTable("Comite");
            if (comites && comites->GetNbRows() == 0)
                local->LoadComite();
            long number = 0;
            comite.ToLong(&number);
            resultat->SetByName("Comite", local->GetCodeComite(static_cast<int>(number)));
        }
        else
            resultat->SetByName("Comite", comite);
    }
    // Written after the row's committee so that the team's wins. The test on "matric" makes sure
    // that the team record holds a competitor at all.
    if (team && !team->GetStringByName("matric").empty() && !team->GetStringByName("Code_comite").empty())
        resultat->SetByName("Comite", team->GetStringByName("Code_comite"));

    // Three sources are written in rising priority: the row's club name, the club named by
    // Id_clubqrx for a national licence, then the team's club. A later one replaces the earlier
    // only when it has a value.
    resultat->SetByName("Club", table->GetCellByName("Club_Nom", row));
    if (code.StartsWith("KVB") && table->GetIndexColumn("Id_clubqrx") >= 0 &&
        !table->IsCellNullByName("Id_clubqrx", row))
    {
        const sqlRecord* club = local->GetClubQrx(table->GetCellIntByName("Id_clubqrx", row));
        if (club && !club->GetStringByName("Id").empty())
            resultat->SetByName("Club", club->GetStringByName("Nom"));
    }
    if (team && !team->GetStringByName("matric").empty() && !team->GetStringByName("Nom_club").empty())
        resultat->SetByName("Club", team->GetStringByName("Nom_club"));

    if (!m_ptsColumn.empty())
    {
        const wxString ending = m_ptsColumn.Right(4);
        // For these four types the points come from all four lists, not just the chosen one.
        // "Pts_123_FBU" gives the stem "Pts_123", and the FFU, FBU, FOU and FPU cells pass in turn
        // through MinNumericText. "_FTU" is not in the group and is read from its own column
        // below.
        if (ending == "_FFU" || ending == "_FPU" || ending == "_FBU" || ending == "_FOU")
        {
            const wxString stem = m_ptsColumn.Left(m_ptsColumn.length() - 4);
            if (table->GetIndexColumn(stem + "_FFU") >= 0)
            {
                wxString points;
                for (const char* type : {"_FFU", "_FBU", "_FOU", "_FPU"})
                    points = advTools::MinNumericText(points, table->GetCellByName(stem + type, row));
                resultat->SetByName("Point", points);
            }
        }
        else if (table->GetIndexColumn(m_ptsColumn) >= 0)
            resultat->SetByName("Point", table->GetCellByName(m_ptsColumn, row, "%-.2lf"));
    }

    const wxString dirLic = table->GetIndexColumn("Dir_lic") >= 0 ? table->GetCellByName("Dir_lic", row) : wxString();
    if (dirLic == "2")
        resultat->SetByName("Modif_manuel", "d");
    else if (dirLic == "4")
        resultat->SetByName("Modif_manuel", "L");
    // Comes after the Dir_lic marks on purpose of order: an expired date overwrites "d" or "L"
    // with "D". In season 2024 a date of 30 September 2023 is expired and 1 October 2023 is not.
    if (!table->IsCellNullByName("Date_validite", row))
    {
        const wxDateTime date = table->GetCellDateTimeValueByName("Date_validite", row);
        if (date.IsValid() && date.GetDateOnly() < ValidityLimit(local->GetActiveSaison()))
            resultat->SetByName("Modif_manuel", "D");
    }

    // The address only from the competitor's own stored address.
    const sqlRecord* own = local->LoadCoureurAdresse(code);
    if (own && own->GetStringByName("Code_coureur") == code)
        for (const char* field : {"Adresse1", "Adresse2", "Adresse3", "Code_postal", "Ville", "Tel"})
            if (own->GetIndex(field) >= 0 && adresse->GetIndex(field) >= 0)
                adresse->SetByName(field, own->GetStringByName(field));
    return true;
}

bool myCoureur::InscrireMoniteur(int row, sqlTable* table)
{
    sqlRecord* resultat = nullptr;
    sqlRecord* adresse = nullptr;
    if (!HasRow(table, row) || !ResetRecords(m_base, resultat, adresse))
        return false;
    const wxString code = "MON" + table->GetCellByName("Matric", row);
    resultat->SetByName("Code_coureur", code);
    adresse->SetByName("Code_coureur", code);
    for (const char* field : {"Nom", "Prenom", "Sexe"})
        resultat->SetByName(field, table->GetCellByName(field, row));
    const int birth = table->GetIndexColumn("Naissance");
    // The birth column can be a date or hold the year in another type. Only a date is formatted
    // down to its four-digit year; anything else is copied as it stands.
    resultat->SetByName("An", table->GetColumnType(birth) == sqlTypeDate ? table->GetCell(birth, row, "%4Y")
                                                                         : table->GetCell(birth, row));
    resultat->SetByName("Centre", table->GetCellByName("Qrx", row));
    resultat->SetByName("Groupe", table->GetCellByName("Diplome", row));
    resultat->SetByName("Equipe", table->GetCellByName("Ecole", row));
    return true;
}

bool myCoureur::InscrireBrisalp(int row, sqlTable* table)
{
    sqlRecord* resultat = nullptr;
    sqlRecord* adresse = nullptr;
    if (!HasRow(table, row) || !ResetRecords(m_base, resultat, adresse))
        return false;
    wxString code;
    // The code takes one of three forms. A Code_coureur column is used as it is; otherwise
    // "L00123" becomes the licence "KVB123", the number dropping its leading zeros, and any other
    // code gets "QRX" in front.
    if (table->GetIndexColumn("Code_coureur") >= 0)
        code = table->GetCellByName("Code_coureur", row);
    else
    {
        const wxString cell = table->GetCellByName("Code", row);
        long number = 0;
        if (cell.StartsWith("L"))
        {
            cell.Mid(1).ToLong(&number);
            code = wxString::Format("KVB%ld", number);
        }
        else
            code = "QRX" + cell;
    }
    resultat->SetByName("Code_coureur", code);
    adresse->SetByName("Code_coureur", code);
    for (const char* field : {"Nom", "Prenom", "Sexe"})
        resultat->SetByName(field, table->GetCellByName(field, row));
    resultat->SetByName("An", table->GetCellByName("Naissance", row, "%4Y"));
    if (table->GetIndexColumn("Point") >= 0)
        resultat->SetByName("Point", table->GetCellByName("Point", row));
    // The circuit tables differ in their columns, so a field is copied only when both the source
    // and the address record have it.
    for (const char* field : {"Adresse1", "Adresse2", "Adresse3", "Code_postal", "Ville", "Tel", "Email"})
        if (table->GetIndexColumn(field) >= 0 && adresse->GetIndex(field) >= 0)
            adresse->SetByName(field, table->GetCellByName(field, row));
    return true;
}

// ---------------------------------------------------------------- columns

void myCoureur::SetupColumns()
{
    if (!m_result)
        return;
    sqlTable& t = *m_result;
    // The visible list is rebuilt from nothing, so repeated calls do not show a column twice. The
    // columns then appear in the order of the lists below.
    t.ClearVisibleColumns();
    const wxString name = t.GetName();
    // Only the columns the source has (a schema may lack some).
    auto widths = [&t](std::initializer_list<std::pair<const char*, int>> list) {
        for (const auto& [column, width] : list)
            if (t.GetIndexColumn(column) >= 0)
                t.SetColumnWidthByName(column, width);
    };
    auto visible = [&t](const wxString& list) {
        for (wxString column : wxSplit(list, ','))
            if (t.GetIndexColumn(column) >= 0)
                t.AddVisibleColumn(column);
    };
    auto label = [&t](const char* column, const wxString& text) {
        if (t.GetIndexColumn(column) >= 0)
            t.SetColumnLabelByName(column, text);
    };
    if (name == kLicences)
    {
        visible("Code_coureur,Nom,Prenom,Sexe,Naissance,Club_Nom,Surclassement,Certificat_Medical");
        widths({{"Surclassement", 12}, {"Certificat_Medical", 12}});
        label("Certificat_Medical", "Certif.Medical");
    }
    else if (name == kInstructors)
    {
        visible("Matric,Nom,Prenom,Sexe,Naissance,Qrx,Ecole,Diplome,Diplome_nordique");
        label("Diplome", "D.Alp.");
        label("Diplome_nordique", "D.Nord.");
        label("Sexe", "S.");
        widths({{"Matric", 6},
                {"Nom", 25},
                {"Prenom", 18},
                {"Sexe", 2},
                {"Qrx", 5},
                {"Ecole", 30},
                {"Diplome", 7},
                {"Diplome_nordique", 7}});
    }
    else if (name == kCircuit || name == kCircuitWeb)
    {
        // A table with Code_coureur shows the birth year "An"; one without it shows the circuit
        // code, the pupil's number and the full birth date.
        if (t.GetIndexColumn("Code_coureur") >= 0)
        {
            visible("Code_coureur,Nom,Prenom,Sexe,An,Point,Email");
            label("Code_coureur", "C.Coureur");
            widths({{"Code_coureur", 16}, {"An", 4}});
        }
        else
            visible("Code,Code_Eleve,Nom,Prenom,Sexe,Naissance,Point,Email");
        widths({{"Code", 12},
                {"Code_Eleve", 5},
                {"Nom", 20},
                {"Prenom", 15},
                {"Sexe", 2},
                {"Naissance", 12},
                {"Email", 30},
                {"Adresse2", 15},
                {"Code_postal", 5}});
        label("Sexe", "S.");
        label("Adresse2", "Adresse");
        label("Code_postal", "C.P.");
    }
}

// ---------------------------------------------------------------- display rules

bool myCoureur::IsBoldColumn(const wxString& column) const
{
    // The points column counts only when one is set; without that test an empty column name would
    // equal the empty m_ptsColumn.
    return column == "Code_coureur" || column == "Nom" || (!m_ptsColumn.empty() && column == m_ptsColumn);
}

bool myCoureur::IsExpired(int row) const
{
    return m_result && IsExpired(*m_result, row);
}

bool myCoureur::IsExpired(const sqlTable& table, int row)
{
    myBase* local = GetLocalBase();
    if (!local || row < 0 || row >= table.GetNbRows())
        return false;
    const int column = table.GetIndexColumn("Date_validite");
    // A missing column, an empty date or a row out of range all count as not expired, so only a
    // date that is present and too old marks a competitor.
    if (column < 0 || table.IsCellNull(column, row))
        return false;
    const wxDateTime date = table.GetCellDateTimeValue(column, row);
    return date.IsValid() && date.GetDateOnly() < ValidityLimit(local->GetActiveSaison());
}

wxString myCoureur::ColLabelText(int labelRow, const wxString& column, const wxString& label) const
{
    // Only the upper label row replaces text, and only over points columns, where the list's label
    // such as "SL" stands above the "Pts" of the lower row.
    return labelRow == 0 && column.StartsWith("Pts_") ? GetPtsLabel(column) : label;
}

int myCoureur::ColLabelSpan(int labelRow, const wxString& column)
{
    // In the upper row the points label takes three columns because SearchCoureur creates "Pts_",
    // "Clt_" and "Pen_" side by side for each list. The latter two return 0 there, and the order
    // of creation must stay the same for this to hold.
    if (column.StartsWith("Pts_"))
        return labelRow == 0 ? 3 : 1;
    if (column.StartsWith("Clt_") || column.StartsWith("Pen_"))
        return labelRow == 0 ? 0 : 1;
    return labelRow == 0 ? -2 : 0;
}

wxString myCoureur::CornerIcon(const wxString& tableName)
{
    if (tableName == kLicences)
        return "32x32_zdpl.png";
    // The circuit name is tested as a prefix, so any table whose name begins with it gets this
    // icon, while the other names must match whole.
    if (tableName.StartsWith(kCircuit) || tableName == kInstructors)
        return "32x32_qrx.png";
    return wxString();
}

// ---------------------------------------------------------------- shared rules

wxDateTime myCoureur::ValidityLimit(const wxString& season)
{
    long year = 0;
    // A season that is not a number, or is below 2, gives 1 October 1900, which makes practically
    // no licence count as expired. Otherwise season "2024" gives 1 October 2023, the year before
    // the season's number.
    if (!season.ToLong(&year) || year < 2)
        return wxDateTime(1, wxDateTime::Oct, 1900);
    return wxDateTime(1, wxDateTime::Oct, static_cast<int>(year - 1));
}

wxString myCoureur::LikePrefix(const wxString& text)
{
    wxString out;
    for (const wxUniChar c : text)
    {
        // The typed wildcards lose their meaning here: "5%_a" becomes "5\%\_a%". The backslash
        // must be escaped as well, or one typed before the final "%" would turn that wildcard into
        // a literal sign. An empty text gives "%" alone.
        if (c == '%' || c == '_' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "%";
}
