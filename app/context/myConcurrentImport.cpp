/*
 * Stores pasted lines and converted criterion values in the result tables of the event, working
 * through the records that belong to the tables themselves. For a paste, the column names are
 * parsed into targets, each line is gathered in the writer between Start and Write, and Write
 * stores the registration, then its runs, then its address. The criterion conversion bypasses the
 * writer: it turns each loaded registration's criterion into a time and flushes it for run 1. Both
 * paths ask for the rights while the shared record holds the registration concerned, group their
 * writes in one transaction, and put the records back as they were on leaving.
 */
#include "myConcurrentImport.h"

#include <algorithm>
#include <memory>

#include "advMessage.h"
#include "advString.h"
#include "advTools.h"
#include "myBase.h"
#include "myBaseTransaction.h"
#include "sqlChrono.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace myConcurrentImport
{
namespace cc = myConcurrentChecks;

namespace
{
// The literals hold accented French text in UTF-8, so they are decoded explicitly instead of
// through the current locale.
wxString U(const char* text)
{
    return wxString::FromUTF8(text);
}

// Builds a list of columns to flush without repeats. A negative index, the answer for an unknown
// column, is dropped, so callers can pass GetIndex results unchecked.
void Add(std::vector<int>& columns, int column)
{
    if (column >= 0 && std::find(columns.begin(), columns.end(), column) == columns.end())
        columns.push_back(column);
}

// Empty text is stored as NULL, not as an empty string, and still counts as set. False means only
// that the column does not exist.
bool SetText(sqlRecord& record, int column, const wxString& text)
{
    if (column < 0)
        return false;
    if (text.empty())
        record.SetNull(column);
    else
        record.Set(column, text);
    return true;
}
} // namespace

// ---------------------------------------------------------------- the writer

// The records the window had before the operation.
struct RegistrationWriter::Saved
{
    explicit Saved(sqlRecord& resultat, sqlRecord& adresse, sqlRecord& manche)
        : resultat(resultat), adresse(adresse), manche(manche), resultatCopy(resultat), adresseCopy(adresse),
          mancheCopy(manche)
    {
    }
    // Restoring in the destructor covers every way out of the operation. The three references must
    // still be valid here, so the tables have to outlive the writer.
    ~Saved()
    {
        resultatCopy.CopyTo(resultat);
        adresseCopy.CopyTo(adresse);
        mancheCopy.CopyTo(manche);
    }
    sqlRecord& resultat;
    sqlRecord& adresse;
    sqlRecord& manche;
    sqlRecord resultatCopy, adresseCopy, mancheCopy;
};

// Without a base, an engine or one of the three tables the writer stays not ready: nothing is
// saved and the setters, Start and Write do nothing but answer failure where they answer at all.
RegistrationWriter::RegistrationWriter(cc::Page& page) : m_page(page)
{
    myBase* base = page.base;
    m_engine = base ? base->GetEngine() : nullptr;
    m_resultat = base ? base->GetTable("Resultat") : nullptr;
    m_adresses = base ? base->GetTable("Resultat_Adresse") : nullptr;
    m_manches = base ? base->GetTable("Resultat_Manche") : nullptr;
    m_ready = m_engine && m_resultat && m_adresses && m_manches;
    if (!m_ready)
        return;
    m_event = base->GetCodeEvenement();
    m_resultatRecord = m_resultat->GetRecord();
    m_adresseRecord = m_adresses->GetRecord();
    // The copies are taken before anything is written to the records; a later point would save
    // pasted values as if they were the window's.
    m_saved = new Saved(*m_resultatRecord, *m_adresseRecord, *m_manches->GetRecord());
    // The key indexes are looked up once per table, since the same column can sit at a different
    // place in each record. A key that a table lacks gets a negative index, which Add ignores.
    const auto keys = [](const sqlRecord& record) {
        return Keys{record.GetIndex(L"Code_evenement"), record.GetIndex(L"Code_coureur"),
                    record.GetIndex(L"Code_manche")};
    };
    m_resultatKeys = keys(*m_resultatRecord);
    m_adresseKeys = keys(*m_adresseRecord);
    m_mancheKeys = keys(*m_manches->GetRecord());
}

RegistrationWriter::~RegistrationWriter()
{
    // Deleting the saved copies is what writes them back to the records; for a writer that was
    // never ready there is nothing to restore.
    delete m_saved;
}

// Must be called before each line. The records and column lists are kept from one Write to the
// next, so without it a value of the previous line would be stored under the next code.
void RegistrationWriter::Start()
{
    if (!m_ready)
        return;
    m_resultatRecord->SetNull(-1);
    m_adresseRecord->SetNull(-1);
    m_resultatColumns.clear();
    m_adresseColumns.clear();
    m_runs.clear();
}

bool RegistrationWriter::SetResultat(const wxString& column, const wxString& text)
{
    return m_ready && SetResultatAt(m_resultatRecord->GetIndex(column), text);
}

bool RegistrationWriter::SetAdresse(const wxString& column, const wxString& text)
{
    return m_ready && SetAdresseAt(m_adresseRecord->GetIndex(column), text);
}

bool RegistrationWriter::SetResultatAt(int index, const wxString& text)
{
    if (!m_ready || !SetText(*m_resultatRecord, index, text))
        return false;
    // The column is listed even when the text was empty, so a blank is flushed as NULL and not
    // left out of the write.
    Add(m_resultatColumns, index);
    return true;
}

bool RegistrationWriter::SetAdresseAt(int index, const wxString& text)
{
    if (!m_ready || !SetText(*m_adresseRecord, index, text))
        return false;
    Add(m_adresseColumns, index);
    return true;
}

// Run values are held aside by run number, because one line can fill several runs while the run
// table has a single record to write from. Write moves them into it one run at a time.
bool RegistrationWriter::SetManche(int run, const wxString& column, const wxString& text)
{
    if (!m_ready || run < 1)
        return false;
    const int index = m_manches->GetRecord()->GetIndex(column);
    // Checked before m_runs[run], which creates the entry: an unknown column must not leave an
    // empty run that Write would store with its keys alone.
    if (index < 0)
        return false;
    auto& values = m_runs[run];
    const auto found =
        std::find_if(values.begin(), values.end(), [index](const auto& value) { return value.first == index; });
    // A column given twice for the same run keeps the last text.
    if (found != values.end())
        found->second = text;
    else
        values.emplace_back(index, text);
    return true;
}

// True when at least one address column set since Start holds a value. A line whose address cells
// are all blank therefore writes no address row. Write asks this before adding the keys, which
// would make the answer true.
bool RegistrationWriter::HasAdresse() const
{
    return std::any_of(m_adresseColumns.begin(), m_adresseColumns.end(),
                       [this](int c) { return !m_adresseRecord->IsNull(c); });
}

// Flushes the gathered line under the trimmed code. The answer is Refused before anything is
// stored, or Failed when at least one of the flushes failed; the remaining flushes are still
// attempted.
RegistrationWriter::Written RegistrationWriter::Write(const wxString& rawCode)
{
    if (!m_ready)
        return Written::Failed;
    wxString code = rawCode;
    code.Trim(true).Trim(false);
    sqlRecord& record = *m_resultatRecord;
    // The keys go into the record before RowExists and CheckRights, as both work from the record
    // and not from arguments naming the registration.
    record.SetLong(m_resultatKeys.event, m_event);
    record.Set(m_resultatKeys.code, code);
    Add(m_resultatColumns, m_resultatKeys.event);
    Add(m_resultatColumns, m_resultatKeys.code);
    // The rights see the registration as it is given; a web database tells
    // a creation from a modification.
    int action = cc::kModification;
    if (m_page.database != cc::Database::Local && !m_engine->RowExists(m_resultat, -1))
        action = cc::kCreation;
    if (!cc::CheckRights(m_page, action))
        return Written::Refused;
    bool ok = m_engine->TableFlushColumns(m_resultat, -1, m_resultatColumns);

    sqlRecord& manche = *m_manches->GetRecord();
    for (const auto& [run, values] : m_runs)
    {
        // Cleared for each run so that a column given for run 1 only does not reach the row of run
        // 2.
        manche.SetNull(-1);
        std::vector<int> columns;
        for (const int key : {m_mancheKeys.event, m_mancheKeys.code, m_mancheKeys.run})
            Add(columns, key);
        manche.SetLong(m_mancheKeys.event, m_event);
        manche.Set(m_mancheKeys.code, code);
        manche.SetLong(m_mancheKeys.run, run);
        for (const auto& [column, text] : values)
        {
            SetText(manche, column, text);
            Add(columns, column);
        }
        // The flush stands on the left of && so that it still runs after an earlier failure; the
        // other order would skip it.
        ok = m_engine->TableFlushColumns(m_manches, -1, columns) && ok;
    }

    if (HasAdresse())
    {
        m_adresseRecord->SetLong(m_adresseKeys.event, m_event);
        m_adresseRecord->Set(m_adresseKeys.code, code);
        Add(m_adresseColumns, m_adresseKeys.event);
        Add(m_adresseColumns, m_adresseKeys.code);
        ok = m_engine->TableFlushColumns(m_adresses, -1, m_adresseColumns) && ok;
    }
    return ok ? Written::Done : Written::Failed;
}

// Any refusal or failure turns the closing line into a warning that gives all three counts.
void ReportEnd(advMessage* sink, const wxString& what, const Report& report)
{
    if (report.refused == 0 && report.failed == 0)
    {
        advMessage::SafeAddLineSuccess(sink, what + wxString::Format(U(" : %d ligne(s) enregistrée(s)"), report.written));
        return;
    }
    advMessage::SafeAddLineWarning(
        sink, what + wxString::Format(U(" : %d ligne(s) enregistrée(s), %d refusée(s), %d en échec"), report.written,
                                      report.refused, report.failed));
}

// ---------------------------------------------------------------- paste special

std::vector<Target> PasteTargets(int runs)
{
    std::vector<Target> targets;
    const auto add = [&targets](const wxString& table, const char* column) {
        targets.push_back({table + "." + column, column});
    };
    const auto separator = [&targets] { targets.push_back({wxString(), wxString()}); };
    for (const char* column : {"Code_coureur", "Dossard", "Nom", "Prenom", "Sexe", "An", "Categ"})
        add("Resultat", column);
    separator();
    for (const char* column : {"Nation", "Comite", "Club", "Point", "Distance", "Groupe", "Equipe", "Critere",
                               "Medaille", "Centre", "Niveau", "Moniteur", "Code_mon"})
        add("Resultat", column);
    separator();
    for (int n = 1; n <= runs; ++n)
    {
        const wxString r = advString::FromInt(n);
        targets.push_back({"Resultat_Manche.Tps_chrono_" + r, "Tps Manche " + r});
        targets.push_back({"Resultat_Manche.Rang_" + r, U("Rang Départ Manche ") + r});
        targets.push_back({"Resultat_Manche.Penalite_" + r, U("Pénalité Manche ") + r});
        separator();
    }
    for (const char* column : {"Email", "Adresse1", "Adresse2", "Code_postal", "Ville", "Tel"})
        add("Resultat_Adresse", column);
    targets.push_back({"Resultat_Adresse.Tel_portable", "Tel.Portable"});
    separator();
    targets.push_back({"_ignored_", U("à ignorer ...")});
    return targets;
}

namespace
{
// One pasted column as the writer takes it.
struct PasteColumn
{
    enum Kind
    {
        Skip,
        Resultat,
        Adresse,
        Manche
    } kind = Skip;
    wxString column;
    int run = 0;
};

// Turns a target name back into table, column and run. A name that is malformed or unknown to the
// table's record gives Skip, so its cells are passed over while the other columns are still
// pasted.
PasteColumn ReadTarget(const wxString& name, const sqlRecord& resultat, const sqlRecord& adresse,
                       const sqlRecord& manche)
{
    PasteColumn out;
    if (name == "_ignored_")
        return out;
    wxString rest;
    if (name.StartsWith("Resultat_Manche.", &rest))
    {
        // "column_n": at least two parts, the last a run number of 1 or more.
        const int last = rest.Find('_', true);
        long run = 0;
        // A position of 0 or below means no underscore or no column name before it.
        if (last <= 0 || !rest.Mid(static_cast<size_t>(last) + 1).ToLong(&run) || run < 1 || run > 99)
            return out;
        out.column = rest.Left(static_cast<size_t>(last));
        out.run = static_cast<int>(run);
        out.kind = advTools::Assert(manche.GetIndex(out.column) >= 0) ? PasteColumn::Manche : PasteColumn::Skip;
        return out;
    }
    if (name.StartsWith("Resultat_Adresse.", &rest))
    {
        out.column = rest;
        out.kind = advTools::Assert(adresse.GetIndex(rest) >= 0) ? PasteColumn::Adresse : PasteColumn::Skip;
        return out;
    }
    if (name.StartsWith("Resultat.", &rest))
    {
        out.column = rest;
        out.kind = advTools::Assert(resultat.GetIndex(rest) >= 0) ? PasteColumn::Resultat : PasteColumn::Skip;
        return out;
    }
    advTools::Assert(false);
    return out;
}
} // namespace

// Each pasted row ends in exactly one of the three counts, and a refused or failed row does not
// stop the ones after it.
Report PasteRows(cc::Page& page, const sqlTable& paste)
{
    Report report;
    // Declared before the transaction, so it is destroyed after it: the records are restored once
    // the transaction is over.
    RegistrationWriter writer(page);
    if (!writer.IsReady())
        return report;
    myBase& base = *page.base;
    const sqlRecord& manche = *base.GetTable("Resultat_Manche")->GetRecord();
    std::vector<PasteColumn> columns;
    for (int c = 0; c < paste.GetNbColumns(); ++c)
        columns.push_back(ReadTarget(paste.GetColumnName(c), writer.Resultat(), writer.Adresse(), manche));

    myBaseTransaction transaction(*base.GetEngine());
    if (!transaction.IsOpen())
    {
        // Nothing can be stored without a transaction, so all rows count as failed.
        report.failed = paste.GetNbRows();
        return report;
    }
    for (int row = 0; row < paste.GetNbRows(); ++row)
    {
        writer.Start();
        for (int c = 0; c < paste.GetNbColumns(); ++c)
        {
            const PasteColumn& column = columns[static_cast<size_t>(c)];
            // A null cell is passed on as empty text, which the writer stores as NULL in the
            // targeted column.
            const wxString text = paste.IsCellNull(c, row) ? wxString() : paste.GetCell(c, row);
            switch (column.kind)
            {
            case PasteColumn::Resultat: writer.SetResultat(column.column, text); break;
            case PasteColumn::Adresse: writer.SetAdresse(column.column, text); break;
            case PasteColumn::Manche: writer.SetManche(column.run, column.column, text); break;
            case PasteColumn::Skip: break;
            }
        }
        // Read back from the record, whichever pasted column supplied it. A line without a code
        // gets a new one built with "EXT"; if none can be had the line counts as failed.
        wxString code = writer.Resultat().GetStringByName("Code_coureur");
        code.Trim(true).Trim(false);
        if (code.empty())
            code = cc::NewCode(page, "EXT");
        if (code.empty())
        {
            ++report.failed;
            continue;
        }
        switch (writer.Write(code))
        {
        case RegistrationWriter::Written::Done: ++report.written; break;
        case RegistrationWriter::Written::Refused: ++report.refused; break;
        case RegistrationWriter::Written::Failed:
            ++report.failed;
            advMessage::SafeAddLineError(page.sink, wxString::Format(U("Collage Spécial : ligne %d "), row + 1) + code +
                                                        U(" non enregistrée"));
            break;
        }
    }
    transaction.End(true);
    ReportEnd(page.sink, U("Collage Spécial"), report);
    return report;
}

// ---------------------------------------------------------------- the criterion column

namespace
{
// The leading integer of a text (optional sign); false when it begins with
// no digit.
bool LeadingInteger(const wxString& text, long& value)
{
    // Parsing stops at the first character that is not a digit: "12e" gives 12, "-4" gives -4, and
    // "abc" gives 0 with the answer false.
    size_t i = 0;
    bool negative = false;
    if (i < text.length() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    const size_t first = i;
    long long number = 0;
    // Capped at 1000000000 at each digit, so a long run of digits cannot overflow the accumulator.
    for (; i < text.length() && text[i] >= '0' && text[i] <= '9'; ++i)
        number = std::min<long long>(number * 10 + (text[i] - '0'), 1000000000LL);
    value = static_cast<long>(negative ? -number : number);
    return i > first;
}

// The leading decimal number ("." as the point); 0 when none.
double LeadingNumber(const wxString& text)
{
    // Finds the longest prefix shaped like a number, then converts only that: "12.5 pts" gives
    // 12.5. ToCDouble expects a point whatever the locale, which is why the caller replaces commas
    // first.
    size_t i = 0;
    if (i < text.length() && (text[i] == '-' || text[i] == '+'))
        ++i;
    while (i < text.length() && text[i] >= '0' && text[i] <= '9')
        ++i;
    if (i < text.length() && text[i] == '.')
    {
        ++i;
        while (i < text.length() && text[i] >= '0' && text[i] <= '9')
            ++i;
    }
    double value = 0;
    if (!text.Left(i).ToCDouble(&value))
        return 0;
    return value;
}
} // namespace

// Converts one criterion without touching the database. Either write is true and time is the value
// to store, or write is false and error says why.
CritereValue ConvertCritereValue(Critere kind, const wxString& critere)
{
    CritereValue out;
    wxString text = critere;
    text.Trim(true).Trim(false);
    if (kind != Critere::Classement)
        text.Replace(",", ".");
    const wxString word = text.Upper();
    // "ABANDON" is not taken as a retirement for points. It goes on to the number parsing, finds
    // 0, and ends as a non-start with the word kept as the medal text.
    const bool abandon = word == "ABD" || word == "DNF" || (word == "ABANDON" && kind != Critere::Point);
    if (abandon || word == "DSQ")
    {
        out.write = true;
        out.time = abandon ? sqlChrono::GetDnf() : sqlChrono::GetDsq();
        return out;
    }
    switch (kind)
    {
    case Critere::Classement:
    {
        long place = 0;
        LeadingInteger(text, place);
        if (place < 1)
        {
            out.error = U("place non valide");
            return out;
        }
        out.write = true;
        // The place becomes a time that sorts in the same order: place 3 gives 3000.
        out.time = static_cast<int32_t>(place * 1000);
        return out;
    }
    case Critere::Point:
    {
        const double points = LeadingNumber(text);
        out.hasPoints = true;
        out.points = points;
        out.hasMedaille = true;
        out.medaille = text;
        // Blank, non-numeric, zero and negative points all arrive here and are recorded as a
        // non-start.
        if (points < 0.01)
        {
            out.write = true;
            out.time = sqlChrono::GetDns();
            return out;
        }
        // Subtracting from 1000000 makes more points a smaller time, hence a better one: 125.5
        // points give 1000000 - 12550 = 987450, and 200 points give 980000.
        const int64_t time = 1000000 - static_cast<int64_t>(points * 100);
        // The value is raised to at least -1 before narrowing: 20000 points would give -1000000,
        // and -1 stands for no time instead of some large negative number.
        if (!sqlChrono::IsTime(static_cast<int32_t>(std::max<int64_t>(time, -1))))
        {
            out.error = U("points au-delà de 9999,98");
            return out;
        }
        out.write = true;
        out.time = static_cast<int32_t>(time);
        return out;
    }
    case Critere::Temps:
    {
        wxString timeText = text;
        // An hour part of zero is dropped and colons become points before parsing: "00:58:12" is
        // read as "58.12". The medal text keeps the colons and the hour.
        if (timeText.StartsWith("00:"))
            timeText.Remove(0, 3);
        timeText.Replace(":", ".");
        sqlChrono value;
        value.SetString(timeText);
        const int32_t time = value.IsNull() ? -1 : value.GetLong(-1);
        out.hasMedaille = true;
        out.medaille = text;
        // A status word the time type knows is kept; anything else must be
        // a real time.
        if (!sqlChrono::IsTime(time) && (time >= -1 || timeText.empty()))
        {
            out.error = U("temps non valide");
            return out;
        }
        out.write = true;
        out.time = time;
        return out;
    }
    }
    return out;
}

// Answers the number of registrations loaded, not the number written; the outcome is in the
// report. The counts are added to what the caller's report already holds, and the closing message
// shows those totals.
int ConvertCritere(cc::Page& page, Critere kind, Report* report)
{
    Report local;
    Report& counts = report ? *report : local;
    myBase* base = page.base;
    sqlEngine* engine = base ? base->GetEngine() : nullptr;
    sqlTable* resultat = base ? base->GetTable("Resultat") : nullptr;
    sqlTable* manches = base ? base->GetTable("Resultat_Manche") : nullptr;
    if (!engine || !resultat || !manches || resultat->GetNbRows() == 0)
        return 0;
    sqlRecord& record = *manches->GetRecord();
    sqlRecord& current = *resultat->GetRecord();
    // Both records serve as working space in the loop, so copies are taken first and put back
    // after the transaction block has closed.
    const sqlRecord keptRecord(record);
    const sqlRecord keptCurrent(current);
    // The same columns are flushed for each kind of criterion. PtsClt and Medaille are therefore
    // written as NULL when the conversion gives none, as for a place or a retirement.
    std::vector<int> columns;
    for (const char* name :
         {"Code_evenement", "Code_coureur", "Code_manche", "Rang", "Tps_chrono", "Tps", "PtsClt", "Medaille"})
        Add(columns, record.GetIndex(name));
    {
        myBaseTransaction transaction(*engine);
        for (int row = 0; transaction.IsOpen() && row < resultat->GetNbRows(); ++row)
        {
            const wxString code = resultat->GetCellByName("Code_coureur", row);
            const CritereValue value = ConvertCritereValue(kind, resultat->GetCellByName("Critere", row));
            if (!value.write)
            {
                ++counts.refused;
                advMessage::SafeAddLineWarning(page.sink, code + " " + resultat->GetCellByName("Nom", row) + " " +
                                                              resultat->GetCellByName("Prenom", row) + U(" : critère \"") +
                                                              resultat->GetCellByName("Critere", row) + "\" " +
                                                              value.error + U(", aucun temps écrit"));
                continue;
            }
            // CheckRights gets no row, so the registration must be in the table's record before
            // the call.
            resultat->CopyRowToRecord(row, &current);
            if (!cc::CheckRights(page, cc::kModification))
            {
                ++counts.refused;
                continue;
            }
            // Cleared for each row, otherwise points or medal text of the previous registration
            // would stay for one that has none.
            record.SetNull(-1);
            record.SetLongByName("Code_evenement", resultat->GetCellIntByName("Code_evenement", row));
            record.SetByName("Code_coureur", code);
            record.SetLongByName("Code_manche", 1);
            // The rank is the row's position in the loaded table counted from 1, so it depends on
            // the order of the rows and not on the converted time. Rows that are refused leave a
            // gap in the numbering.
            record.SetLongByName("Rang", row + 1);
            record.SetLongByName("Tps_chrono", value.time);
            record.SetLongByName("Tps", value.time);
            if (value.hasPoints)
                record.SetDoubleByName("PtsClt", value.points);
            if (value.hasMedaille && !value.medaille.empty())
                record.SetByName("Medaille", value.medaille);
            if (engine->TableFlushColumns(manches, -1, columns))
                ++counts.written;
            else
                ++counts.failed;
        }
        transaction.End(true);
    }
    keptRecord.CopyTo(record);
    keptCurrent.CopyTo(current);
    ReportEnd(page.sink, U("Transformation de la colonne Critère"), counts);
    return resultat->GetNbRows();
}
} // namespace myConcurrentImport
