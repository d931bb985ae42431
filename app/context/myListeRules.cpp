/*
 * Serves two separate tasks around ranking lists, each a chain of calls that the caller links. For
 * the published listing, FetchListing brings the text, ParseListing turns it into rows of a full
 * table, and FilterListes copies the matching rows into a second table for display. For an event,
 * ChoiceType works out the ranking type, LoadListes fills the base's table with the lists of that
 * type, FindListe locates one row and SetCodeListe stores the choice. Nothing is kept here between
 * calls: results live in the tables and the base passed in.
 */
#include "myListeRules.h"

#include <cstdlib>
#include <memory>

#include <wx/arrstr.h>
#include <wx/defs.h>

#include "advMessage.h"
#include "advString.h"
#include "myBase.h"
#include "sqlCURL.h"
#include "sqlData.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace myListeRules
{
const char* const kListingPath = "course/telecharge/listes/listes.php";

namespace
{
// The literals are UTF-8; converting them explicitly keeps the accents right whatever the current
// locale.
wxString ListeRuleText(const char* text)
{
    return wxString::FromUTF8(text);
}

// Fields a record must have. The table has nine columns because Liste is computed, not read.
constexpr int kFields = 8;
constexpr long kConnectMs = 10000;
constexpr size_t kMaxListing = 4 * 1024 * 1024;
} // namespace

// A table that has columns is not checked for having these ones; ParseListing and FilterListes
// look them up by name.
void InitTableListe(sqlTable& table)
{
    if (table.GetNbColumns() > 0)
        return;
    struct Column
    {
        const char* name;
        const char* label;
        int width;
        int type;
        bool centred;
    };
    // The order here is the order of the columns. The names are repeated in ParseListing and
    // FilterListes, so a change must be made there too.
    static const Column columns[] = {
        {"Saison", "Saison", 8, sqlTypeText, true},        {"Numero_liste", "Numéro", 8, sqlTypeLong, false},
        {"Liste", "Liste", 8, sqlTypeLong, false},         {"Fichier", "Fichier", 25, sqlTypeText, true},
        {"Entite", "Entité", 8, sqlTypeText, true},        {"Activite", "Activité", 15, sqlTypeText, true},
        {"Date_debut", "D.Début", 12, sqlTypeDate, false}, {"Date_fin", "D.Fin", 12, sqlTypeDate, false},
        {"Date_depos", "D.Dépôt", 12, sqlTypeDate, false},
    };
    for (const Column& c : columns)
    {
        const int i = c.type == sqlTypeText   ? table.AddColumnChar(c.name)
                      : c.type == sqlTypeLong ? table.AddColumnLong(c.name)
                                              : table.AddColumnDate(c.name);
        table.SetColumnLabel(i, ListeRuleText(c.label));
        table.SetColumnWidth(i, c.width);
        if (c.centred)
            table.SetColumnAlignment(i, wxALIGN_CENTRE);
    }
}

void InitTableActivites(sqlTable& table)
{
    if (table.GetNbColumns() == 0)
    {
        const int i = table.AddColumnChar("Activite");
        table.SetColumnLabel(i, ListeRuleText("Activité"));
        table.SetColumnWidth(i, 30);
        table.SetColumnAlignment(i, wxALIGN_CENTRE);
    }
    // The column is made once but the rows are rebuilt each time, so a second call does not double
    // the list.
    table.RemoveAllRows();
    // The first entry must keep its opening "(": FilterListes takes an activity that starts with
    // it as no filter.
    for (const char* activity :
         {"(toutes les activités)", "ALPIN", "FREESTYLE", "NORDIQUE", "ROLLERSKI", "SNOWBOARD", "TELEMARK"})
    {
        const int row = table.AddRow();
        table.SetCellByName("Activite", row, ListeRuleText(activity));
    }
}

// Text after the digits is ignored, so "12a" gives 12. The base is fixed at 10, so "09" gives 9
// instead of being read as octal.
long LeadingInteger(const wxString& text)
{
    return std::strtol(text.utf8_str(), nullptr, 10);
}

// Rows are added after those already present: parsing the same text twice into one table doubles
// them, so the caller empties it when it wants a fresh list.
int ParseListing(const wxString& text, sqlTable& table)
{
    InitTableListe(table);
    int added = 0;
    wxString rest = text;
    while (!rest.empty())
    {
        const int cut = rest.Find("<br />");
        wxString record = cut == wxNOT_FOUND ? rest : rest.Left(cut);
        // The separator is 6 characters long: in "A<br />B" it is found at 1, the record is "A"
        // and the rest starts at 7. Without a separator the rest becomes empty, which ends the
        // loop after the last record.
        rest = cut == wxNOT_FOUND ? wxString() : rest.Mid(cut + 6);
        record.Trim(true).Trim(false);
        if (record.empty())
            continue;
        wxArrayString fields;
        advString::Split(fields, record, ';', advString::TRIM_BOTH);
        // The indexes 0 to 7 used below are valid only after this test. Fields beyond the eighth
        // are ignored.
        if (fields.size() < kFields)
            continue;
        const int row = table.AddRow();
        table.SetCellByName("Saison", row, fields[0]);
        table.SetCellIntByName("Numero_liste", row, static_cast<int32_t>(LeadingInteger(fields[1])));
        // Number 12 of season "2025" gives 12 * 100 + 25 = 1225. Two digits are left for the
        // season, so the same number in another year gets another value.
        const long list = LeadingInteger(fields[1]) * 100 + LeadingInteger(fields[0].Right(2));
        table.SetCellIntByName("Liste", row, static_cast<int32_t>(list));
        table.SetCellByName("Fichier", row, fields[2]);
        table.SetCellByName("Entite", row, fields[3]);
        table.SetCellByName("Activite", row, fields[4]);
        table.SetCellByName("Date_debut", row, fields[5]);
        table.SetCellByName("Date_fin", row, fields[6]);
        table.SetCellByName("Date_depos", row, fields[7]);
        ++added;
    }
    return added;
}

// The result counts the rows of the full table, not those shown; the caller reads the latter from
// the shown table.
int FilterListes(const sqlTable& full, sqlTable& shown, const wxString& entity, const wxString& activity)
{
    InitTableListe(shown);
    shown.RemoveAllRows();
    const int entities = full.GetIndexColumn("Entite");
    const int activities = full.GetIndexColumn("Activite");
    for (int row = 0; row < full.GetNbRows(); ++row)
    {
        if (!entity.empty() && full.GetCell(entities, row) != entity)
            continue;
        wxString own = full.GetCell(activities, row);
        // Only this local copy is changed for the comparison: the row copied to the shown table
        // keeps its own activity.
        if (activity == "NORDIQUE" && myBase::IsActiviteNordique(own))
            own = "NORDIQUE";
        if (activity.empty() || activity.StartsWith("(") || own == activity)
            shown.AddRowCopy(full.GetRow(row));
    }
    return full.GetNbRows();
}

bool IsSafeListFile(const wxString& name)
{
    // The length test refuses a bare ".zip", and the last test requires the extension in lower
    // case, so "A.ZIP" is refused.
    if (name.length() <= 4 || !name.Lower().EndsWith(".zip") || !name.EndsWith(".zip"))
        return false;
    // With no slash, backslash or colon allowed, the name cannot lead to another directory or
    // drive. Accented letters fail too, as the ranges are plain ASCII.
    for (const wxUniChar c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
              c == '-'))
            return false;
    return true;
}

// The text is emptied first and filled only at the end, so after any failure the caller finds it
// empty, not holding an old or partial listing.
bool FetchListing(const wxString& baseAddress, wxString& text, advMessage* sink, long transferMs)
{
    text.clear();
    wxString address = baseAddress;
    if (!address.empty() && !address.EndsWith("/"))
        address += "/";
    address += kListingPath;
    // An empty base address ends here as well: no slash is added to it, and the page path alone
    // has no scheme.
    if (!address.Lower().StartsWith("https://") && !address.Lower().StartsWith("http://"))
    {
        advMessage::Report(sink,
                           ListeRuleText("Adresse de téléchargement refusée : ") + sqlCURL::ShownAddress(address));
        return false;
    }
    // A plain http address passes the test above and is judged here, so that the user is told the
    // transfer is not encrypted.
    if (!sqlCURL::IsSecureAddress(address))
    {
        advMessage::Report(sink, ListeRuleText("Adresse refusée (transfert non chiffré) : ") +
                                     sqlCURL::ShownAddress(address));
        return false;
    }
    sqlCURLLimits limits;
    limits.connectMs = kConnectMs;
    limits.transferMs = transferMs;
    limits.maxReply = kMaxListing;
    // The test above sees only the first address; a redirect could lead elsewhere, so the rule is
    // handed to the transfer too.
    limits.secureRedirects = true;
    long status = 0;
    wxString reply;
    if (!sqlCURL::GET(address, reply, sink, nullptr, wxString(), &status, &limits))
        return false;
    // A transfer can succeed and still bring an error page, for example with status 404; that text
    // must not reach ParseListing.
    if (status >= 400)
    {
        advMessage::Report(
            sink, wxString::Format(ListeRuleText("Liste des fichiers indisponible (statut HTTP %ld) : "), status) +
                      sqlCURL::ShownAddress(address));
        return false;
    }
    text = reply;
    return true;
}

// The two replacements are independent and work on local copies, so the event's record keeps its
// own codes.
wxString ChoiceType(const sqlRecord& event, const sqlRecord& race)
{
    wxString activity = event.GetStringByName("Code_activite");
    if (activity == "QRX")
        activity = "ALP";
    wxString entity = event.GetStringByName("Code_entite");
    if (entity == "QRX")
        entity = "KVB";
    return myBase::GetTypeClassementListe(activity, entity, race.GetStringByName("Code_discipline"),
                                          race.GetStringByName("Code_grille_categorie"));
}

int LoadListes(myBase& base, const wxString& type)
{
    sqlTable* lists = base.GetTable("Liste");
    sqlEngine* engine = base.GetEngine();
    if (!lists || !engine)
        return -1;
    // Emptied before the query, so that a failed statement does not leave the lists of another
    // type on display.
    lists->RemoveAllRows();
    sqlRecord values;
    values.AddField(new sqlField(new sqlChar(sqlTypeText, type), "type"));
    const std::unique_ptr<sqlTable> found(engine->SelectTableBound(
        "Select * From Liste Where Type_classement = ? Order By Validfrom, Code_liste", values));
    if (!found)
        return -1;
    lists->AddRows(found.get(), true);
    // A width of -1 means the column gets its label but keeps its present width.
    const std::pair<const char*, std::pair<const char*, int>> shown[] = {
        {"Code_liste", {"Liste", 8}}, {"Commentaire", {"Libellé", 50}}, {"Type_classement", {"Type", -1}}};
    for (const auto& [column, look] : shown)
    {
        const int i = lists->GetIndexColumn(column);
        if (i < 0)
            continue;
        lists->SetColumnLabel(i, ListeRuleText(look.first));
        if (look.second > 0)
            lists->SetColumnWidth(i, look.second);
    }
    return lists->GetNbRows();
}

bool SetCodeListe(myBase& base, const wxString& code)
{
    sqlEngine* engine = base.GetEngine();
    sqlTable* events = base.GetTable("Evenement");
    long number = 0;
    // ToLong accepts the code only if the whole text is a number: "12a" is refused here, whereas
    // LeadingInteger would read 12.
    if (code.empty() || !code.ToLong(&number) || !engine || !events)
        return false;
    sqlRecord values;
    // The values are added in the order of the "?" marks in the statement: the list first, then
    // the event.
    values.AddField(new sqlField(new sqlLong(static_cast<int32_t>(number)), "liste"));
    values.AddField(new sqlField(new sqlLong(base.GetCodeEvenement()), "event"));
    if (!engine->QueryBound("Update Evenement Set Code_liste = ? Where Code = ?", values))
        return false;
    // The memory copies follow only after the database has accepted the change, so a failed update
    // leaves them as they were. The row is written only if the table has one.
    events->GetRecord()->SetByName("Code_liste", code);
    if (events->GetNbRows() > 0)
        events->SetCellByName("Code_liste", 0, code);
    return true;
}

// The codes are compared as text, so "012" does not find "12". A missing column stops the loop
// before its first pass and gives -1.
int FindListe(const sqlTable& lists, const wxString& code)
{
    const int column = lists.GetIndexColumn("Code_liste");
    for (int row = 0; column >= 0 && row < lists.GetNbRows(); ++row)
        if (lists.GetCell(column, row) == code)
            return row;
    return -1;
}
} // namespace myListeRules
