/*
 * Works out forerunners' base times, searches the "Ouvreur" table and keeps a run's forerunners in
 * step between memory and database. The time functions rewrite the caller's fields in normal form
 * and return a message only for a refused value. List works directly on the base's table
 * "Epreuve_Alpine_Manche_Ouvreur"; its Load must run before Add, because it finds the highest code
 * from which new ones are numbered. Add and Modify change the row in memory first and undo it when
 * the database refuses, whereas Delete removes rows from memory only after the database has
 * accepted.
 */
#include "myForerunnerRules.h"

#include <algorithm>

#include "advTools.h"
#include "myBase.h"
#include "sqlChrono.h"
#include "sqlEngine.h"
#include "sqlField.h"
#include "sqlTable.h"

namespace
{
namespace R = myForerunnerRules;

// The pattern of LIKE that finds the texts beginning with the prefix: the
// prefix's own wildcards and the escape character are escaped with '!'.
wxString PrefixPattern(const wxString& prefix)
{
    // "50%_a" becomes "50!%!_a%": only the last "%" acts as a wildcard. The pattern works only in
    // a condition that says Escape '!', as those of SearchOuvreur do.
    wxString pattern;
    for (const wxUniChar c : prefix)
    {
        if (c == '!' || c == '%' || c == '_')
            pattern += '!';
        pattern += c;
    }
    return pattern + "%";
}

void AddText(sqlRecord& values, const wxString& name, const wxString& text)
{
    values.AddField(new sqlField(new sqlChar(sqlTypeText, text), name));
}

void AddInt(sqlRecord& values, const wxString& name, int value)
{
    values.AddField(new sqlField(new sqlLong(value), name));
}

bool IsWholeNumber(const wxString& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](wxUniChar c) { return c >= '0' && c <= '9'; });
}

// The identity columns a user edits in the dialog.
const char* const kEditedColumns[] = {"Info", "Matric", "Nom", "Prenom", "Club", "Handicap", "Tps", "Base"};
} // namespace

// Unlike a prefix reader, this needs the whole trimmed text to be a number: "12,5" gives 12.5, but
// "12a" gives 0. The point is the decimal mark in every locale.
double myForerunnerRules::ReadNumber(const wxString& text)
{
    wxString number = text;
    number.Trim(true).Trim(false);
    number.Replace(",", ".");
    double value = 0;
    return number.ToCDouble(&value) ? value : 0;
}

// A format of two characters or fewer is replaced by the standard one. Applying this twice changes
// nothing, so ParseTime may receive a format that has already been through it.
wxString myForerunnerRules::TimeFormat(const wxString& disciplineFormat)
{
    return disciplineFormat.length() > 2 ? disciplineFormat : wxString(kStandardTimeFormat);
}

// The result is either -1 or at least 1: empty text, unreadable text and a time of zero all give
// -1.
int32_t myForerunnerRules::ParseTime(const wxString& text, const wxString& format)
{
    sqlChrono time;
    if (text.empty() || !time.SetString(text, TimeFormat(format)) || time.GetLong(-1) < 1)
        return -1;
    return time.GetLong(-1);
}

// An empty return means no message, not success; the caller must look at `fields.base` to know
// whether a time was computed. An unreadable time leaves the typed time, handicap and coefficient
// as they were.
wxString myForerunnerRules::ComputeBaseTime(Fields& fields, const wxString& timeFormat, bool eurotest)
{
    // Cleared first so that no early return leaves a base time belonging to earlier input.
    fields.base.clear();
    const wxString format = TimeFormat(timeFormat);
    const int32_t ms = ParseTime(fields.time, format);
    if (ms < 1)
        return wxString();
    fields.time = sqlChrono::FormatChrono(ms, format);
    if (!eurotest)
    {
        if (fields.handicap.empty())
            return wxString();
        // "12,5" is rewritten as "12.50", and a text that is no number as "0.00", so the field
        // shows the value used. The coefficient is cleared because only one of the two applies at
        // a time.
        const double handicap = ReadNumber(fields.handicap);
        fields.handicap = wxString::FromCDouble(handicap, 2);
        fields.coefficient.clear();
        // The limit itself is refused: -100 gives the message, -99.5 goes on to the calculation.
        if (handicap <= -100)
            return wxString::Format(wxString::FromUTF8("Handicap %s refusé : il doit être supérieur à -100."),
                                    fields.handicap);
        const int32_t base = myBase::BaseTimeOuvreur(ms, handicap, true);
        if (base >= 0)
            fields.base = sqlChrono::FormatChrono(base, format);
        return wxString();
    }
    if (fields.coefficient.empty())
        return wxString();
    // The counterpart of the handicap branch, with four decimals: "1,5" becomes "1.5000" and the
    // handicap is cleared. The false passed to BaseTimeOuvreur marks the number as a coefficient,
    // and a negative result leaves the base time empty.
    const double coefficient = ReadNumber(fields.coefficient);
    fields.coefficient = wxString::FromCDouble(coefficient, 4);
    fields.handicap.clear();
    if (coefficient <= 0)
        return wxString::Format(wxString::FromUTF8("Coefficient %s refusé : il doit être supérieur à 0."),
                                fields.coefficient);
    const int32_t base = myBase::BaseTimeOuvreur(ms, coefficient, false);
    if (base >= 0)
        fields.base = sqlChrono::FormatChrono(base, kStandardTimeFormat);
    return wxString();
}

bool myForerunnerRules::WriteMode(sqlEngine& engine, int event, bool eurotest)
{
    sqlRecord values;
    if (eurotest)
    {
        AddText(values, "distance", kEurotest);
        AddInt(values, "event", event);
        return engine.QueryBound("Update Epreuve Set Distance = ? Where Code_evenement = ?", values);
    }
    // Leaving the mode clears the distance only of races that hold the Eurotest value, so other
    // distances survive. Entering it overwrites the distance of all the event's races. The values
    // fill the question marks in the order they are added.
    AddText(values, "distance", wxString());
    AddInt(values, "event", event);
    AddText(values, "euro", kEurotest);
    return engine.QueryBound("Update Epreuve Set Distance = ? Where Code_evenement = ? And Distance = ?", values);
}

sqlTable* myForerunnerRules::SearchOuvreur(sqlEngine& engine, const wxString& typed, int limit)
{
    wxString text = typed;
    text.Trim(true).Trim(false);
    if (text.empty() || limit <= 0)
        return nullptr;
    wxString sql = "Select Code, Nom, Prenom, Handicap_alpin, Handicap_fond, Handicap_surf, Handicap_sx From Ouvreur "
                   "Where Code Is Not Null";
    sqlRecord values;
    // Digits alone search by the start of the code, which stays text so that leading zeros count.
    // Anything else searches by name: "dup, j" asks for a Nom starting with "dup" and a Prenom
    // starting with "j", and ", j" tests the Prenom alone.
    if (IsWholeNumber(text))
    {
        sql += " And Code Like ? Escape '!'";
        AddText(values, "code", PrefixPattern(text));
    }
    else
    {
        // BeforeFirst returns the whole text when there is no comma, so a plain name needs no case
        // of its own.
        wxString name = text.BeforeFirst(',');
        name.Trim(true).Trim(false);
        if (!name.empty())
        {
            sql += " And Nom Like ? Escape '!'";
            AddText(values, "nom", PrefixPattern(name));
        }
        if (text.Contains(","))
        {
            wxString first = text.AfterFirst(',');
            first.Trim(true).Trim(false);
            if (!first.empty())
            {
                sql += " And Prenom Like ? Escape '!'";
                AddText(values, "prenom", PrefixPattern(first));
            }
        }
    }
    sql += wxString::Format(" Limit %d", limit);
    return engine.SelectTableBound(sql, values);
}

wxString myForerunnerRules::DeleteQuestion(int count)
{
    if (count <= 1)
        return wxString::FromUTF8("Confirmation Suppression de la ligne sélectionnée ?");
    return wxString::Format(wxString::FromUTF8("Confirmation Suppression des %d lignes sélectionnées ?"), count);
}

// ---------------------------------------------------------------- the run's forerunners

myForerunnerRules::List::List(myBase& base, int event, int run) : m_base(base), m_event(event), m_run(run)
{
    // May be null when the base lacks the table; each method that works on the rows asserts it
    // before use.
    m_table = m_base.GetTable("Epreuve_Alpine_Manche_Ouvreur");
}

bool myForerunnerRules::List::Load()
{
    if (!advTools::Assert(m_table != nullptr))
        return false;
    m_table->RemoveRowAt(0, m_table->GetNbRows());
    m_base.LoadEpreuveAlpineMancheOuvreur(m_event, 1, m_run, m_table);
    // The highest code is kept rather than the number of rows, as codes may have gaps: after 1, 2
    // and 5 the next one is 6.
    m_lastCode = 0;
    const int code = m_table->GetIndexColumn("Code");
    for (int row = 0; row < m_table->GetNbRows(); ++row)
        m_lastCode = std::max(m_lastCode, static_cast<int>(m_table->GetCellInt(code, row, 0)));
    m_table->GetRecord()->SetNull(-1);
    return true;
}

int myForerunnerRules::List::Add(const sqlRecord& fields)
{
    sqlEngine* engine = m_base.GetEngine();
    if (!advTools::Assert(m_table != nullptr && engine != nullptr))
        return -1;
    const int row = m_table->AddRow();
    m_table->SetCellIntByName("Code_evenement", row, m_event);
    m_table->SetCellIntByName("Code_epreuve", row, 1);
    m_table->SetCellIntByName("Code_manche", row, m_run);
    m_table->SetCellIntByName("Code", row, m_lastCode + 1);
    // Times are not taken over here; "Tps" and "Base" are written by Modify. A field that is
    // absent or null leaves the new row's cell as AddRow made it.
    for (const char* column : {"Info", "Matric", "Nom", "Prenom", "Club", "Handicap"})
    {
        const int index = fields.GetIndex(column);
        if (index >= 0 && !fields.IsNull(index))
            m_table->SetCellByName(column, row, fields.GetString(index));
    }
    // The row is sent once all its cells are set. A refusal removes it again and leaves m_lastCode
    // alone, so the next attempt uses the same code.
    if (!engine->TableFlush(m_table, row, 0))
    {
        m_table->RemoveRowAt(row);
        engine->ErrorLine(
            wxString::Format(wxString::FromUTF8("Ajout de l'ouvreur %d refusé par la base."), m_lastCode + 1));
        return -1;
    }
    ++m_lastCode;
    return row;
}

bool myForerunnerRules::List::Modify(int row, const sqlRecord& fields)
{
    sqlEngine* engine = m_base.GetEngine();
    if (!advTools::Assert(m_table != nullptr && engine != nullptr && row >= 0 && row < m_table->GetNbRows()))
        return false;
    // Copying the table's record gives `before` the right columns; the row's values then replace
    // its contents. The table's own record is not changed, and a refused update is undone from
    // this copy.
    sqlRecord before(*m_table->GetRecord());
    m_table->CopyRowToRecord(row, &before);
    for (const char* column : kEditedColumns)
    {
        const int index = fields.GetIndex(column);
        if (index < 0)
            continue;
        const bool time = wxString(column) == "Tps" || wxString(column) == "Base";
        // A column absent from `fields` keeps its value, while one that is present but null or
        // empty clears the cell. A time below 1 clears it too, so no zero time is stored.
        if (fields.IsNull(index) || fields.GetString(index).empty() || (time && fields.GetInt(index, -1) < 1))
            m_table->SetCellNullByName(column, row);
        else if (time)
            m_table->SetCellIntByName(column, row, fields.GetInt(index, -1));
        else
            m_table->SetCellByName(column, row, fields.GetString(index));
    }
    if (engine->TableUpdate(m_table, row, 0))
        return true;
    m_table->CopyRecordToRow(row, &before);
    engine->ErrorLine(wxString::Format(wxString::FromUTF8("Modification de l'ouvreur %d refusée par la base."),
                                       m_table->GetCellIntByName("Code", row)));
    return false;
}

int myForerunnerRules::List::Delete(const std::vector<int>& rows)
{
    sqlEngine* engine = m_base.GetEngine();
    if (!advTools::Assert(m_table != nullptr && engine != nullptr))
        return 0;
    std::vector<int> gone;
    for (const int row : rows)
    {
        if (row < 0 || row >= m_table->GetNbRows())
            continue;
        // Rows stay in the table during this loop, so the indexes given by the caller remain valid
        // until the last deletion.
        if (engine->TableDelete(m_table, row, 0))
            gone.push_back(row);
        else
            engine->ErrorLine(wxString::Format(wxString::FromUTF8("Suppression de l'ouvreur %d refusée par la base."),
                                               m_table->GetCellIntByName("Code", row)));
    }
    // Removal goes from the highest index down, because removing a row shifts those after it: for
    // 2 and 4, taking out 2 first would move the other to 3. Dropping duplicates keeps a row
    // listed twice from costing a second row, and makes the result a count of distinct rows.
    std::sort(gone.begin(), gone.end());
    gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
    for (auto it = gone.rbegin(); it != gone.rend(); ++it)
        m_table->RemoveRowAt(*it);
    return static_cast<int>(gone.size());
}
