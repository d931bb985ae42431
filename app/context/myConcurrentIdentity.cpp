/*
 * Compares registrations with the records their codes name, and lets a registration take over a
 * member's code and identity. In verification the code's prefix picks the kind of reference, the
 * differences give a marker letter, and the rows are stored in one transaction. In adoption a
 * downloaded table of members is searched by identity key, and each match is applied in a
 * transaction of its own. Both paths work through the base's shared Resultat record and hold a
 * KeptRecord over it. The remaining functions turn codes, markers and keys into warnings, licence
 * letters and a web address.
 */
#include "myConcurrentIdentity.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <vector>

#include "advMessage.h"
#include "advPrompt.h"
#include "advString.h"
#include "advTools.h"
#include "myBase.h"
#include "myBaseContext.h"
#include "myBaseTransaction.h"
#include "sqlCURL.h"
#include "sqlDate.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace myConcurrentIdentity
{
namespace
{
namespace cc = myConcurrentChecks;
using myConcurrentList::KeptRecord;
using myConcurrentList::Outcome;

wxString U(const char* text)
{
    return wxString::FromUTF8(text);
}

wxString Trimmed(wxString text)
{
    return text.Trim(true).Trim(false);
}

// The name text compared: as stored for a licence, each part trimmed for
// the others.
wxString NameText(Reference kind, const Identity& identity)
{
    // For a licence a stray blank therefore counts as a difference: "DUPONT " and "DUPONT" differ
    // here, but are equal for the other kinds.
    if (kind == Reference::Coureur)
        return identity.nom + " " + identity.prenom;
    return Trimmed(identity.nom) + " " + Trimmed(identity.prenom);
}

// The year of a date value as text (empty when null or not a date): read
// from the value's parts, no time zone asked.
wxString YearOf(const sqlData* value)
{
    // The cast gives null for a null pointer and for a value of another type, so both end as an
    // empty text, as does a year of 0.
    const auto* date = dynamic_cast<const sqlGenericDate*>(value);
    return date && !date->IsNull() && date->GetYear() > 0 ? wxString::Format("%04d", date->GetYear()) : wxString();
}

wxString Year(const sqlRecord& record)
{
    return YearOf(record.GetValueByName("Naissance"));
}



Identity IdentityOfRecord(const sqlRecord& record)
{
    // Only the year of birth is kept, because that is what a registration's An column is compared
    // with.
    return {record.GetStringByName("Nom"), record.GetStringByName("Prenom"), record.GetStringByName("Sexe"),
            Year(record)};
}

// The licence holders of the event's registrations, read in one statement
// (the registrations' own codes, no literal of them), by their exact code.
class Licences
{
public:
    Licences(sqlEngine& engine, int event)
    {
        // The order of the selected columns matters: Find reads them by number, 0 for the code up
        // to 4 for the birth date. A code that comes back twice keeps its first row in the map.
        m_table.reset(engine.SelectTable(wxString::Format(
            "Select C.Code_coureur, C.Nom, C.Prenom, C.Sexe, C.Naissance From Coureur C Join Resultat R On "
            "R.Code_coureur = C.Code_coureur Where R.Code_evenement = %d",
            event)));
        for (int row = 0; m_table && row < m_table->GetNbRows(); ++row)
            m_rows.emplace(m_table->GetCell(0, row), row);
    }
    // False when the statement failed; VerifyIdentities then looks up each licence holder by
    // itself.
    bool IsOk() const { return m_table != nullptr; }
    // The holder of exactly that code; false when there is none.
    bool Find(const wxString& code, Identity& identity) const
    {
        // The map compares the text character by character, whatever rules the database used to
        // compare the codes in the join.
        const auto found = m_rows.find(code);
        if (found == m_rows.end())
            return false;
        const int row = found->second;
        identity = {m_table->GetCell(1, row), m_table->GetCell(2, row), m_table->GetCell(3, row),
                    YearOf(m_table->GetCellData(4, row))};
        return true;
    }

private:
    std::unique_ptr<sqlTable> m_table;
    std::unordered_map<wxString, int> m_rows;
};

// The reference row the code names, loaded into its record of the base;
// null when there is none.
const sqlRecord* LoadReference(myBase& base, Reference kind, const wxString& code)
{
    switch (kind)
    {
    case Reference::Moniteur:
    {
        const wxString rest = code.Mid(3);
        long matric = 0;
        // The rest of the code must be a whole number that fits an int, since it is cast below:
        // MON000123 gives 123, while MON, MON12A and a negative number have no reference.
        if (rest.empty() || !rest.ToLong(&matric) || matric < 0 || matric > INT32_MAX)
            return nullptr;
        return base.LoadMoniteur(static_cast<int>(matric)) ? base.GetRecord("Moniteur") : nullptr;
    }
    case Reference::Brisalp: return base.GetBrisalp(code.Mid(3)) ? base.GetRecord("Brisalp") : nullptr;
    case Reference::Coureur:
    {
        // The record counts only when it carries exactly the code asked for, so an empty record or
        // one with a near match is not taken as the reference.
        const sqlRecord* coureur = base.GetCoureur(code);
        return coureur && coureur->GetStringByName("Code_coureur") == code ? coureur : nullptr;
    }
    }
    return nullptr;
}



// The columns of the registrations the verification reads and writes,
// found once; and its three updates (the marker; the identity; an
// instructor's school, diploma and centre too), each one text kept prepared
// by the engine across the rows.
class VerifiedColumns
{
public:
    // The order is part of the design: Store writes the first 1, 5 or 8 of these columns, and
    // kNames below must list the names in the same order. The two key columns stay behind the
    // eight that can be written.
    enum
    {
        Marker,
        Nom,
        Prenom,
        Sexe,
        An,
        Equipe,
        Groupe,
        Centre,
        Evenement,
        Code,
        Count
    };
    explicit VerifiedColumns(const sqlTable& table)
    {
        static const char* const kNames[Count] = {"Modif_manuel", "Nom",    "Prenom", "Sexe",           "An",
                                                  "Equipe",       "Groupe", "Centre", "Code_evenement", "Code_coureur"};
        for (int i = 0; i < Count; ++i)
        {
            m_names[i] = kNames[i];
            m_index[i] = table.GetIndexColumn(m_names[i]);
        }
        // Width 1 gives "Update Resultat Set Modif_manuel = ?", and width 5 adds Nom, Prenom, Sexe
        // and An. Each text ends with the two key parameters.
        for (int width : {1, 5, 8})
        {
            wxString sql = "Update Resultat Set ";
            for (int i = 0; i < width; ++i)
                sql += (i ? ", " : "") + m_names[i] + " = ?";
            m_updates.push_back(sql + " Where Code_evenement = ? And Code_coureur = ?");
        }
    }
    // One missing column is enough to make this false, and VerifyIdentities then stops before it
    // touches a row.
    bool IsOk() const { return std::all_of(std::begin(m_index), std::end(m_index), [](int i) { return i >= 0; }); }
    int operator[](int column) const { return m_index[column]; }

    Identity IdentityOf(const sqlTable& table, int row) const
    {
        return {table.GetCell(m_index[Nom], row), table.GetCell(m_index[Prenom], row),
                table.GetCell(m_index[Sexe], row), table.GetCell(m_index[An], row)};
    }
    void SetIdentity(sqlTable& table, int row, const Identity& identity) const
    {
        table.SetCell(m_index[Nom], row, identity.nom);
        table.SetCell(m_index[Prenom], row, identity.prenom);
        table.SetCell(m_index[Sexe], row, identity.sexe);
        table.SetCell(m_index[An], row, identity.an);
    }
    // The first `width` columns (1, 5 or 8) of the row stored by its key;
    // the web database, which binds nothing, by the row's update of the same
    // columns.
    bool Store(sqlEngine& engine, sqlTable& resultat, const sqlTable& shown, int row, int width) const
    {
        if (engine.GetKind() == sqlEngineCURL)
        {
            wxString list;
            for (int i = 0; i < width; ++i)
                list += (i ? ", " : "") + m_names[i];
            // The update takes its values from the table's record, so the row must be copied there
            // first. The caller's KeptRecord covers this change.
            shown.CopyRowToRecord(row, resultat.GetRecord());
            return engine.TableUpdateColumns(&resultat, -1, list);
        }
        // At most eight values and two keys are bound, which just fits Count = 10. The entries
        // point into the cells of `shown`, so the row must not be changed before the query has
        // run.
        const sqlData* values[Count];
        int count = 0;
        for (int i = 0; i < width; ++i)
            values[count++] = shown.GetCellData(m_index[i], row);
        // The keys come last, in the order of the Where clause: the event, then the code.
        values[count++] = shown.GetCellData(m_index[Evenement], row);
        values[count++] = shown.GetCellData(m_index[Code], row);
        // A cell without data can't be bound, so the row is reported as not stored.
        for (int i = 0; i < count; ++i)
            if (!values[i])
                return false;
        // The index follows the order in which the constructor built the texts: widths 1, 5 and 8.
        // Another width would bind the wrong number of values.
        const wxString& sql = m_updates[width == 1 ? 0 : width == 5 ? 1 : 2];
        return engine.QueryBound(sql, values, static_cast<size_t>(count));
    }

private:
    wxString m_names[Count];
    int m_index[Count] = {};
    std::vector<wxString> m_updates;
};

// The columns a registration row takes from a member, kept to be given back.
const char* const kAdopted[] = {"Code_coureur", "Nom", "Prenom", "Sexe", "An", "Point"};

} // namespace

Reference ReferenceOf(const wxString& code)
{
    if (code.StartsWith("MON"))
        return Reference::Moniteur;
    if (code.StartsWith("QRX"))
        return Reference::Brisalp;
    // A code without one of the two prefixes is looked up as a licence.
    return Reference::Coureur;
}

wxString Marker(Reference kind, const wxString& marker, bool found, const Identity& registration,
                const Identity& reference)
{
    // These two letters outlive a verification: they stay when no reference is found, and for a
    // licence also when one is. For the other kinds a reference that is found replaces them.
    const bool licenceProblem = marker == "D" || marker == "d";
    if (!found)
        return licenceProblem ? marker : wxString("?");
    if (kind == Reference::Coureur)
    {
        // For a licence a different name ends the comparison with "I", even when the year or the
        // sex differs too.
        if (licenceProblem)
            return marker;
        if (NameText(kind, registration) != NameText(kind, reference))
            return "I";
    }
    // The later tests overwrite the earlier ones, so sex counts before year and year before name:
    // a member whose name and sex both differ gets "S". An empty result means no difference, and
    // the caller then clears the marker.
    wxString result = NameText(kind, registration) != NameText(kind, reference) ? "I" : "";
    if (registration.an != reference.an)
        result = "A";
    if (registration.sexe != reference.sexe)
        result = "S";
    return result;
}

Outcome VerifyIdentities(cc::Page& page, sqlTable& shown, const std::vector<int>& rows, bool update)
{
    myBase* base = page.base;
    sqlEngine* engine = base ? base->GetEngine() : nullptr;
    sqlTable* resultat = base ? base->GetTable("Resultat") : nullptr;
    sqlRecord* record = resultat ? resultat->GetRecord() : nullptr;
    if (!engine || !record)
        return Outcome::Nothing;
    if (rows.empty())
    {
        advPrompt::Box(U("Aucune ligne d'inscription sélectionnée !"), U("Information Vérification"));
        return Outcome::Nothing;
    }
    const char* question = update
                               ? "Confirmation de la mise à jour des Identités pour les %d concurrents sélectionnés ? "
                               : "Confirmation de la vérification des Identités pour les %d concurrents sélectionnés ? ";
    if (advPrompt::Box(wxString::Format(U(question), static_cast<int>(rows.size())), "Confirmation",
                       wxYES_NO | wxICON_QUESTION) != wxYES)
        return Outcome::Cancelled;

    const VerifiedColumns columns(shown);
    if (!advTools::Assert(columns.IsOk()))
        return Outcome::Nothing;
    // The event is read from the first row number that is inside the table, since the list may
    // hold others.
    const auto first = std::find_if(rows.begin(), rows.end(), [&shown](int row) { return row >= 0 && row < shown.GetNbRows(); });
    const int event = first != rows.end() ? shown.GetCellInt(columns[VerifiedColumns::Evenement], *first, 0) : 0;
    // The licence holders at once; instructors and members one by one.
    const Licences licences(*engine, event);
    // The rights check and the web update load rows into the shared record, so its content is held
    // from here on.
    KeptRecord kept(*record);
    bool ok = true;
    int done = 0;
    {
        // The block ends the transaction before its result is looked at below. Rows are stored one
        // by one inside it but kept or lost together.
        myBaseTransaction transaction(*engine);
        if (!transaction.IsOpen())
            return Outcome::Failed;
        for (int row : rows)
        {
            if (row < 0 || row >= shown.GetNbRows())
                continue;
            // The rights look at the record (the local database needs none).
            if (page.database != cc::Database::Local)
            {
                // The check reads the record, so the row must be copied first. A row without
                // rights is passed over with its marker unchanged.
                shown.CopyRowToRecord(row, record);
                if (!cc::CheckRights(page, cc::kModification))
                    continue;
            }
            const wxString code = shown.GetCell(columns[VerifiedColumns::Code], row);
            const Reference kind = ReferenceOf(code);
            Identity identity;
            const sqlRecord* reference = nullptr;
            bool found = false;
            // Rows of this event are answered from the list read above. A row of another event
            // isn't covered by that list and goes through LoadReference, as do instructors and
            // members.
            if (kind == Reference::Coureur && licences.IsOk() &&
                shown.GetCellInt(columns[VerifiedColumns::Evenement], row, 0) == event)
                found = licences.Find(code, identity);
            else if ((reference = LoadReference(*base, kind, code)) != nullptr)
            {
                identity = IdentityOfRecord(*reference);
                found = true;
            }
            const int markerColumn = columns[VerifiedColumns::Marker];
            // The marker is worked out before the identity is replaced, so an updated row still
            // shows what differed.
            const wxString marker =
                Marker(kind, shown.GetCell(markerColumn, row), found, columns.IdentityOf(shown, row), identity);
            if (marker.empty())
                shown.SetCellNull(markerColumn, row);
            else
                shown.SetCell(markerColumn, row, marker);
            // Only what changed is written: other values held in memory stay
            // the window's.
            int width = 1;
            if (update && found)
            {
                // Without a reference `identity` is empty, which is why this needs `found`: the
                // update would otherwise blank the registration.
                columns.SetIdentity(shown, row, identity);
                width = 5;
                // `reference` is set here, because an instructor is found only through
                // LoadReference. For a licence found in the list it is null and must not be read.
                if (kind == Reference::Moniteur)
                {
                    shown.SetCell(columns[VerifiedColumns::Equipe], row, reference->GetStringByName("Ecole"));
                    shown.SetCell(columns[VerifiedColumns::Groupe], row, reference->GetStringByName("Diplome"));
                    shown.SetCell(columns[VerifiedColumns::Centre], row, reference->GetStringByName("Qrx"));
                    width = 8;
                }
            }
            // A failed row is said by the engine; the others go on.
            if (columns.Store(*engine, *resultat, shown, row, width))
                ++done;
        }
        // The transaction is ended with success even when single rows failed, so those that were
        // stored are kept.
        ok = transaction.End(true);
    }
    if (!ok)
    {
        advMessage::SafeAddLineError(page.sink, U("Vérification des Identités : rien n'a été enregistré."));
        return Outcome::Failed;
    }
    // One stored row is enough for Done. Refused means that each row was out of range, without
    // rights or not stored.
    return done > 0 ? Outcome::Done : Outcome::Refused;
}

// ---------------------------------------------------------------- adoption

wxString IdentityKey(const sqlTable& table, int row)
{
    // The two names are simplified, while the sex and the year go in as they stand. FindKeyOpen
    // compares the whole text, so the form must match the members' Key_Open exactly.
    return advString::GetSimplified(table.GetCellByName("Nom", row)) + "|" +
           advString::GetSimplified(table.GetCellByName("Prenom", row)) + "|" + table.GetCellByName("Sexe", row) +
           "|" + table.GetCellByName("An", row);
}

int FindKeyOpen(const wxString& key, const sqlTable& members, std::vector<int>& rows)
{
    // The matching rows are handed back in rising order, which RemoveRows relies on. The returned
    // number is the size of the whole table, not the number of matches.
    rows.clear();
    const int column = members.GetIndexColumn("Key_Open");
    for (int row = 0; column >= 0 && row < members.GetNbRows(); ++row)
        if (members.GetCell(column, row) == key)
            rows.push_back(row);
    return members.GetNbRows();
}

int FirstRow(const std::vector<int>& rows)
{
    // An empty list gives -1, which AdoptCodeCoureur refuses as a member row.
    return advTools::Assert(!rows.empty()) ? rows.front() : -1;
}

void RemoveRows(sqlTable& table, std::vector<int>& rows)
{
    // The rows are removed from the last to the first, so the numbers still to come stay right.
    // With rows 2 and 5, removing 2 first would move 5 to 4 and the next call would take the wrong
    // row.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (*it >= 0 && *it < table.GetNbRows())
            table.RemoveRowAt(*it);
    // The numbers no longer fit the shortened table, so the list is emptied.
    rows.clear();
}

bool AdoptCodeCoureur(cc::Page& page, sqlTable& registrations, int row, const sqlTable& members, int member)
{
    myBase* base = page.base;
    sqlEngine* engine = base ? base->GetEngine() : nullptr;
    sqlTable* resultat = base ? base->GetTable("Resultat") : nullptr;
    sqlRecord* record = resultat ? resultat->GetRecord() : nullptr;
    if (!engine || !record || row < 0 || row >= registrations.GetNbRows() || member < 0 ||
        member >= members.GetNbRows())
        return false;
    // Both codes are read now because the cell that holds the old one is overwritten further down,
    // and ChangeCodeCoureur needs the two.
    const wxString oldCode = registrations.GetCellByName("Code_coureur", row);
    const wxString newCode = members.GetCellByName("Code_coureur", member);
    const int event = registrations.GetCellIntByName("Code_evenement", row);

    // The values before, given back when anything fails.
    std::vector<std::pair<const char*, wxString>> before;
    // Nulls are noted apart, since the text of a cell alone can't tell a null from an empty value
    // when it is given back.
    std::vector<bool> wasNull;
    for (const char* column : kAdopted)
    {
        before.emplace_back(column, registrations.GetCellByName(column, row));
        wasNull.push_back(registrations.IsCellNullByName(column, row));
    }
    const auto restore = [&]() {
        for (size_t i = 0; i < before.size(); ++i)
            if (wasNull[i])
                registrations.SetCellNullByName(before[i].first, row);
            else
                registrations.SetCellByName(before[i].first, row, before[i].second);
    };

    KeptRecord kept(*record);
    // The record is loaded twice: here with the old values for the rights check, and again after
    // the changes for the update. A refusal leaves the row as it was, so nothing has to be
    // restored.
    registrations.CopyRowToRecord(row, record);
    if (!cc::CheckRights(page, cc::kModification))
        return false;

    const wxString point = registrations.GetCellByName("Point", row);
    const wxString memberPoint = members.GetCellByName("Point", member);
    for (const char* column : {"Code_coureur", "Nom", "Prenom", "Sexe", "An"})
        registrations.SetCellByName(column, row, members.GetCellByName(column, member));
    // The lower points win. A registration with 45.20 takes a member's 38.10 but keeps its own
    // against 52.00; a member without points changes nothing unless the registration has none
    // either.
    if (point.empty() || (!memberPoint.empty() && members.GetCellDoubleByName("Point", member) <
                                                      registrations.GetCellDoubleByName("Point", row)))
    {
        if (memberPoint.empty())
            registrations.SetCellNullByName("Point", row);
        else
            registrations.SetCellByName("Point", row, memberPoint);
    }
    registrations.CopyRowToRecord(row, record);

    bool ok = false;
    {
        myBaseTransaction transaction(*engine);
        // The code is changed in the database first, because the record written by TableUpdate
        // already carries the new one. If that change fails, the update isn't tried.
        if (transaction.IsOpen())
            ok = (oldCode == newCode || base->ChangeCodeCoureur(oldCode, newCode, event, page.sink)) &&
                 engine->TableUpdate(resultat, -1, 0);
        // End receives the result so far and may still turn it into a failure, so the row on
        // screen is restored only after this answer.
        ok = transaction.End(ok);
    }
    if (!ok)
        restore();
    return ok;
}

bool UpdatePointsBrisalp(cc::Page& page, sqlTable& shown, const std::vector<int>& rows)
{
    if (!page.base || rows.empty())
        return false;
    // The keys run parallel to `rows`: a row out of range gets an empty key to keep the indexes in
    // step, and the second loop passes over it.
    std::vector<wxString> keys;
    wxString query;
    for (int row : rows)
    {
        keys.push_back(row >= 0 && row < shown.GetNbRows() ? IdentityKey(shown, row) : wxString());
        query += (query.empty() ? "" : ",") + keys.back();
    }
    // Posted as a form field: the key is percent-encoded there.
    sqlTable* members = myBaseContext::DownloadBrisalpWebClubInto(*page.base, {{"key_open", query}}, page.sink, true);
    // One download serves all the rows. Without an answer nothing has been changed yet.
    if (!members)
        return false;
    std::vector<int> matches;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        if (keys[i].empty())
            continue;
        FindKeyOpen(keys[i], *members, matches);
        // A registration that has no member with its key stays as it is.
        if (matches.empty())
            continue;
        // Each adoption has its own transaction and its result isn't looked at, so one failure
        // doesn't stop the rows that follow.
        AdoptCodeCoureur(page, shown, rows[i], *members, FirstRow(matches));
        // All the matches go, including those not adopted, so a second registration with the same
        // key can't take the same member's code.
        RemoveRows(*members, matches);
    }
    // True says that the members were received, not that a registration was changed.
    return true;
}

// ---------------------------------------------------------------- grid decoration

Warning WarningOf(const wxString& entity, const wxString& code, const wxString& marker)
{
    if (entity != "KVB" && entity != "FIS")
        return Warning::None;
    // This comes before the marker is looked at, so an EXT code is red even with an empty marker
    // or "X".
    if (code.StartsWith("EXT"))
        return Warning::Red;
    if (marker.empty() || marker == "X")
        return Warning::None;
    // The case of the letter matters: "d" gives orange, but "D" gives red, as do "?", "I", "A" and
    // "S" from Marker.
    return marker == "d" || marker == "L" ? Warning::Orange : Warning::Red;
}

int ApplyLicenceLetters(const sqlTable& answer, sqlTable& registrations)
{
    const int code = answer.GetIndexColumn("Code_coureur");
    const int error = answer.GetIndexColumn("json_erreurCode");
    const int marker = registrations.GetIndexColumn("Modif_manuel");
    // Both columns are needed. The error column may be missing, and each code then counts as
    // having error 0.
    if (code < 0 || marker < 0)
        return 0;
    int written = 0;
    // Every second row of the answer is read: with four rows, rows 0 and 2.
    for (int pair = 0; pair < answer.GetNbRows(); pair += 2)
    {
        const int row = registrations.GetIndexRowByName("Code_coureur", answer.GetCell(code, pair));
        if (row < 0)
            continue;
        const wxString letter = myBase::GetLettreErreurCode(error >= 0 ? answer.GetCellInt(error, pair, 0) : 0);
        if (letter.empty())
            registrations.SetCellNull(marker, row);
        else
            registrations.SetCellByName("Modif_manuel", row, letter);
        // Cleared markers are counted too. The letters are set in the table in memory, and nothing
        // is stored in the database here.
        ++written;
    }
    return written;
}

// ---------------------------------------------------------------- palmares

wxString PalmaresAddress(const wxString& site, const wxString& key)
{
    // The prefix has eight characters, so a site that is nothing more than the prefix gives an
    // empty address, as does one with another scheme. Capitals in the prefix are accepted.
    if (!site.Lower().StartsWith("https://") || site.length() <= 8)
        return wxString();
    wxString base = site;
    // Slashes at the end are dropped because the path added below begins with one.
    while (base.EndsWith("/"))
        base.RemoveLast();
    // The key holds "|" and may hold blanks, so it must be encoded before it can stand in an
    // address.
    return base + "/resultat/palmares.php?key_open=" + sqlCURL::UrlEncode(key);
}

wxString PalmaresAddress(const wxString& site, const sqlTable& shown, int row)
{
    // A row number outside the table, such as -1 for no selection, gives an empty address without
    // reading a cell.
    return row >= 0 && row < shown.GetNbRows() ? PalmaresAddress(site, IdentityKey(shown, row)) : wxString();
}
} // namespace myConcurrentIdentity
