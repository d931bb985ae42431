/*
 * Runs the bulk tools over the registrations of the loaded event: filling columns from reference
 * data, copying addresses, deleting the registrations and renaming codes. For a column update,
 * RunUpdate gathers the facts, walks the rows of Resultat, lets a Rule function change the cells
 * in memory and has RowWriter send the listed columns to the database. The rules find reference
 * rows through Licence and Team, which leave their result in the base's shared records, so a later
 * look-up replaces it. Code conversions go through Rename instead, and Walk reports progress to
 * the page's sink.
 */
#include "myConcurrentOutils.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <vector>

#include "advMessage.h"
#include "advPrompt.h"
#include "advString.h"
#include "advTools.h"
#include "myBase.h"
#include "myBaseTransaction.h"
#include "sqlData.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace myConcurrentOutils
{
namespace
{
wxString OutilsRuleText(const char* text)
{
    return wxString::FromUTF8(text);
}

constexpr long kConfirm = wxYES_NO | wxICON_INFORMATION;
constexpr long kErrorBox = wxOK | wxICON_ERROR;

// The busy cursor of the page while the scope lasts.
class Busy
{
public:
    // Keeps a reference to the page's callback and not a copy, so the page has to outlive this
    // object. A page without callback is accepted, as both ends test for it.
    explicit Busy(const Page& page) : m_busy(page.busy)
    {
        if (m_busy)
            m_busy(true);
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
    ~Busy()
    {
        if (m_busy)
            m_busy(false);
    }

private:
    const std::function<void(bool)>& m_busy;
};

bool Confirm(const wxString& text, const wxString& caption)
{
    return advPrompt::Box(text, caption, kConfirm) == wxYES;
}

// The leading integer of a text (optional sign, then digits); 0 without.
long LeadingLong(const wxString& text)
{
    // Parsing stops at the first character that is not a digit: "123AB" gives 123 and "AB" gives
    // 0. The blanks in front are trimmed on a copy, so the caller's text is unchanged.
    return std::strtol(wxString(text).Trim(false).utf8_str(), nullptr, 10);
}

bool IsEmptyCell(const sqlTable& rows, const wxString& column, int row)
{
    // A null cell and an empty text both count as missing, since either can stand for a field
    // nobody filled in.
    return rows.IsCellNullByName(column, row) || rows.GetCellByName(column, row).empty();
}

// A record's text of a column it may lack (empty then).
wxString Field(const sqlRecord* record, const wxString& column)
{
    return record && record->GetIndex(column) >= 0 ? record->GetStringByName(column) : wxString();
}

// Copies a record's column into the row's cell, null as null.
void CopyCell(sqlTable& rows, int row, const wxString& column, const sqlRecord& record, const wxString& from)
{
    // A column the source record lacks is treated like a null one: the cell is emptied and its
    // former value does not survive.
    if (record.GetIndex(from) < 0 || record.IsNullByName(from))
        rows.SetCellNullByName(column, row);
    else
        rows.SetCellByName(column, row, record.GetStringByName(from));
}

// The frame of one walk: the first line, the progression texts (repainted
// at most every 100 ms, always at the end) and the rows whose write failed.
class Walk
{
public:
    Walk(advMessage* sink, const wxString& prefix) : m_sink(sink), m_prefix(prefix)
    {
        advMessage::SafeAddLine(m_sink, m_prefix + "0", advMESSAGE_PLAIN);
    }
    void Step(int done)
    {
        const auto now = std::chrono::steady_clock::now();
        // A step that comes too soon is dropped, not queued. That is harmless because End writes
        // the final count in any case.
        if (now - m_shown < std::chrono::milliseconds(100))
            return;
        m_shown = now;
        advMessage::SafeSetProgression(m_sink, m_prefix + advString::FromInt(done));
    }
    void Failed() { ++m_failed; }
    void End(int rows)
    {
        // The figure is the number of rows walked, not of rows changed. Failures get a line of
        // their own, and none when there were no failures.
        advMessage::SafeSetProgression(m_sink, m_prefix + wxString::Format("%d Ok ...", rows));
        if (m_failed > 0)
            advMessage::SafeAddLine(m_sink,
                                    m_prefix + wxString::Format(OutilsRuleText("%d ligne(s) en échec"), m_failed),
                                    advMESSAGE_ERROR);
    }

private:
    advMessage* m_sink;
    wxString m_prefix;
    std::chrono::steady_clock::time_point m_shown{};
    int m_failed = 0;
};

// Writes the listed columns of a row by its key: one prepared statement
// for the pass where the engine keeps one (SQLite, MySQL), else the
// engine's update of the row's columns.
class RowWriter
{
public:
    // For the columns "Club, Centre" the statement becomes "Update Resultat Set Club = ?, Centre =
    // ? Where Code_evenement = ? And Code_coureur = ?". The order of m_columns has to match the
    // question marks: the columns to set first, then the event, then the code.
    RowWriter(sqlEngine& engine, sqlTable& rows, const wxString& columns) : m_engine(engine), m_rows(rows)
    {
        m_list = columns;
        wxArrayString names;
        advString::Split(names, columns, ',', advString::TRIM_BOTH);
        wxString sql = "Update Resultat Set ";
        for (size_t i = 0; i < names.size(); ++i)
        {
            sql += (i ? ", " : "") + names[i] + " = ?";
            m_columns.push_back(rows.GetIndexColumn(names[i]));
        }
        m_columns.push_back(rows.GetIndexColumn("Code_evenement"));
        m_columns.push_back(rows.GetIndexColumn("Code_coureur"));
        // A column missing from the table leaves m_statement at -1. No statement is prepared then,
        // and Write falls back on the engine's own update.
        for (int column : m_columns)
            if (column < 0)
                return;
        const int kind = engine.GetKind();
        if (kind == sqlEngineSQLite || kind == sqlEngineMySQL)
            m_statement = engine.PrepareStatement(sql + " Where Code_evenement = ? And Code_coureur = ?");
    }
    RowWriter(const RowWriter&) = delete;
    RowWriter& operator=(const RowWriter&) = delete;
    ~RowWriter()
    {
        // The statement belongs to this object, hence the forbidden copy: a second owner would
        // close it twice. The engine has to live longer than the writer.
        if (m_statement > 0)
            m_engine.CloseStatement(m_statement);
    }
    bool Write(int row)
    {
        // Also taken when the engine prepared nothing, so callers need not know which way a row is
        // written.
        if (m_statement <= 0)
            return m_engine.TableUpdateColumns(&m_rows, row, m_list);
        // One pointer per question mark, gathered again for each row from its cells. The keys come
        // from the row too, so it must still hold the code the database knows.
        std::vector<const sqlData*> values;
        values.reserve(m_columns.size());
        for (int column : m_columns)
            values.push_back(m_rows.GetCellData(column, row));
        return m_engine.ExecuteStatement(m_statement, values.data(), values.size());
    }

private:
    sqlEngine& m_engine;
    sqlTable& m_rows;
    wxString m_list;
    std::vector<int> m_columns;
    int m_statement = -1;
};

struct UpdateText
{
    const char* prefix;
    const char* columns;
};

// RowWriter sends the columns named here and no others. RuleClub may set Centre besides Club, for
// instance, so both are listed. The prefix starts the progression line and is UTF-8.
UpdateText TextOf(Update update)
{
    switch (update)
    {
    case Update::Nation: return {"MAJ Nation : Traitement Ligne ", "Nation"};
    case Update::Comite: return {"MAJ Comité : Traitement Ligne ", "Comite"};
    case Update::Club: return {"MAJ Club : Traitement Ligne ", "Club, Centre"};
    case Update::An: return {"MAJ An : Traitement Ligne ", "An"};
    case Update::Categorie: return {"MAJ Categ : Traitement Ligne ", "Categ"};
    case Update::Point: return {"MAJ Point : Traitement Ligne ", "Point"};
    case Update::ValiditeLicence: return {"MAJ Validité Licence : Traitement Ligne ", "Modif_manuel"};
    case Update::EquipeQRX: return {"MAJ Equipe QRX : Traitement Ligne ", "Equipe, Groupe, Centre, Code_mon"};
    }
    return {"", ""};
}

// The rows' renames: the new code into the row once the base took it.
bool Rename(Page& page, sqlTable& rows, int row, const wxString& code, const wxString& newCode)
{
    // The database goes first. If the base refuses the change, the row keeps its old code and the
    // callers count a failure, so memory and database still agree.
    if (!page.base->ChangeCodeCoureur(code, newCode, page.base->GetCodeEvenement(), page.sink))
        return false;
    rows.SetCellByName("Code_coureur", row, newCode);
    return true;
}

sqlTable* Registrations(const Page& page)
{
    // A result other than null also proves that page.base is set; ConvertCodes and the other code
    // tools use the base after testing nothing but this pointer.
    return page.base ? page.base->GetTable("Resultat") : nullptr;
}

const char* const kInternational[] = {"FIS", "IFO", "IFS", "IMA", "ICN", "ISA", "ISB", "ISV", "ITM"};
// When the event's ranking type is one of these four, RulePoint looks through them all instead of
// a single list.
const char* const kCombinedLists[] = {"FFU", "FPU", "FBU", "FOU"};
} // namespace

// ---------------------------------------------------------------- one row

struct Reads
{
    // A licence's row of `licences` by its code.
    sqlTable licences;
    // The value is a row number in the table above, so that table must not lose or reorder rows
    // once the map is filled. The same goes for the teams.
    std::unordered_map<wxString, int> licenceRow;
    // The national code of an other code (Correspondance).
    std::unordered_map<wxString, wxString> national;
    // A season team's row of `teams` by its matric.
    sqlTable teams;
    std::unordered_map<wxString, int> teamRow;
    // Code + "|" + list type: the points (null ones left out).
    std::unordered_map<wxString, double> points;
    // A club's short name by its number.
    std::unordered_map<int, wxString> clubs;
};

namespace
{
// The codes of the event's registrations, as a select.
wxString EventCodes(int event)
{
    // Placed inside "In (...)", it lets one statement fetch the reference rows of the whole event,
    // where the look-ups by code would need one for each registration.
    return wxString::Format("Select Code_coureur From Resultat Where Code_evenement = %d", event);
}

// Reads the select's rows into a table shaped as the base's and maps them
// by a column; false when the select fails.
bool ReadInto(sqlEngine& engine, const sqlTable& shape, sqlTable& into, std::unordered_map<wxString, int>& map,
              const wxString& sql, const wxString& key)
{
    // The table takes the columns of the base's own table, so that Licence and Team can later copy
    // a row straight into the base's record.
    into.AddColumnsFromRecord(*shape.GetRecord());
    const int cursor = engine.OpenCursor(sql, into.GetRecord());
    if (cursor < 0)
        return false;
    // The cursor fills the table's record, and each pass adds a copy of it as a new row.
    while (engine.Foreach(cursor))
        into.AddRow(into.GetRecord());
    engine.CloseCursor(cursor);
    const int column = into.GetIndexColumn(key);
    // Emplace keeps the first row when a key comes twice; later rows stay in the table but cannot
    // be reached through the map.
    for (int row = 0; row < into.GetNbRows(); ++row)
        map.emplace(into.GetCell(column, row), row);
    return true;
}

sqlRecord* Licence(myBase& base, const Facts& facts, const wxString& code)
{
    // Without rows read in advance, the base looks the code up itself. Both ways leave the licence
    // in the base's Coureur record, which the rules read afterwards.
    if (!facts.reads)
        return base.GetCoureur(code);
    sqlRecord* record = base.GetRecord("Coureur");
    if (!record)
        return nullptr;
    // Emptied before the search, so an unknown code gives a record of nulls and not the values of
    // the competitor before. A caller must therefore look at a field; a pointer that is not null
    // does not mean the licence was found.
    record->SetNull(-1, true);
    const auto found = facts.reads->licenceRow.find(code);
    if (found != facts.reads->licenceRow.end())
        facts.reads->licences.CopyRowToRecord(found->second, record);
    return record;
}

const sqlRecord* Team(myBase& base, const Facts& facts, const wxString& matric)
{
    // Same principle as Licence, but the key is the licence code without its three-letter origin,
    // and the result sits in the Coureur_Equipe record.
    if (!facts.reads)
        return base.GetCoureurEquipe(matric);
    sqlRecord* record = base.GetRecord("Coureur_Equipe");
    if (!record)
        return nullptr;
    record->SetNull(-1, true);
    const auto found = facts.reads->teamRow.find(matric);
    if (found != facts.reads->teamRow.end())
        facts.reads->teams.CopyRowToRecord(found->second, record);
    return record;
}
} // namespace

bool ReadFactsWithRows(myBase& base, Facts& facts)
{
    // The plain facts are filled first. When this function returns false they are still usable,
    // and with no rows attached the rules turn to the base for each code.
    facts = ReadFacts(base);
    sqlEngine* engine = base.GetEngine();
    const sqlTable* coureur = base.GetTable("Coureur");
    const sqlTable* equipe = base.GetTable("Coureur_Equipe");
    if (!engine || !coureur || !equipe)
        return false;
    // Held by a shared pointer, so a copy of the facts refers to the same rows instead of
    // duplicating the tables.
    auto reads = std::make_shared<Reads>();
    const int event = base.GetCodeEvenement();
    const wxString codes = EventCodes(event);
    // The registrations' own licences, and those of their correspondences.
    bool ok = ReadInto(*engine, *coureur, reads->licences, reads->licenceRow,
                       "Select c.* From Coureur c Where c.Code_coureur In (" + codes +
                           ") Union Select c.* From Coureur c Join Correspondance k On c.Code_coureur = k.Code2 "
                           "Where k.Code1 In (" +
                           codes + ")",
                       "Code_coureur");
    sqlTable pairs;
    pairs.AddColumnChar("Code1");
    pairs.AddColumnChar("Code2");
    ok =
        ok && engine->SelectIntoTable(&pairs,
                                      "Select Code1, Code2 From Correspondance Where Code2 Like 'KVB%' And Code1 In (" +
                                          codes + ") Order By Code1, Code2",
                                      true, -1) >= 0;
    // The select is sorted by Code1 then Code2, and emplace keeps the first pair. A code linked to
    // both KVB100 and KVB200 is thus given KVB100 on each run.
    for (int row = 0; ok && row < pairs.GetNbRows(); ++row)
        reads->national.emplace(pairs.GetCell(0, row), pairs.GetCell(1, row));
    // The season teams of the national licences read.
    wxString matrics;
    // Teams are filed under the number alone, so "KVB12345" adds '12345' to the list. Licences of
    // another origin have no team to look for.
    for (const auto& [code, row] : reads->licenceRow)
        if (code.StartsWith("KVB"))
            matrics += (matrics.empty() ? "" : ",") + sqlChar::Quote(code.Mid(3));
    // With no national licence the statement is skipped, because an empty "In ()" is not accepted
    // by every engine. That counts as success and leaves the team map empty.
    ok = ok && (matrics.empty() || ReadInto(*engine, *equipe, reads->teams, reads->teamRow,
                                            "Select * From Coureur_Equipe Where Code_saison = " +
                                                sqlChar::Quote(facts.season) + " And matric In (" + matrics + ")",
                                            "matric"));
    sqlTable points;
    points.AddColumnChar("Code_coureur");
    points.AddColumnChar("Type_classement");
    points.AddColumnDouble("Point");
    ok = ok && engine->SelectIntoTable(&points,
                                       wxString::Format("Select Code_coureur, Type_classement, Point From "
                                                        "Classement_Coureur Where Code_liste = %d And Point Is Not "
                                                        "Null And Code_coureur In (",
                                                        facts.list) +
                                           codes + ")",
                                       true, -1) >= 0;
    // The key joins code and list type, such as "FIS123|FFU". RulePoint builds its key in the same
    // form, so the two have to change together.
    for (int row = 0; ok && row < points.GetNbRows(); ++row)
        reads->points.emplace(points.GetCell(0, row) + "|" + points.GetCell(1, row), points.GetCellDouble(2, row));
    sqlTable clubs;
    clubs.AddColumnLong("Matric");
    clubs.AddColumnChar("Nom_reduit");
    ok = ok && engine->SelectIntoTable(&clubs, "Select Matric, Nom_reduit From Club", true, -1) >= 0;
    for (int row = 0; ok && row < clubs.GetNbRows(); ++row)
        reads->clubs.emplace(clubs.GetCellInt(0, row), clubs.GetCell(1, row));
    // Attached once the statements above have succeeded, so that a half-filled set cannot make an
    // existing licence or point look absent.
    if (ok)
        facts.reads = reads;
    return ok;
}

Facts ReadFacts(myBase& base)
{
    Facts facts;
    facts.season = base.GetActiveSaison();
    facts.activity = base.GetCodeActivite();
    facts.type = myBase::GetTypeClassement(facts.activity, base.GetCodeEntite(), base.GetCodeDiscipline(),
                                           base.GetCodeGrilleCategorie());
    const wxString list = base.GetCodeListe();
    // An event without list gets -1 as its list number; otherwise the leading digits of the list
    // code are taken.
    facts.list = list.empty() ? -1 : static_cast<int>(LeadingLong(list));
    // A second copy of the list code, rearranged by ReorderCodeListe, because RuleValiditeLicence
    // compares it as text with the Info field of a licence.
    facts.listInfo = list;
    myBase::ReorderCodeListe(facts.listInfo);
    long season = 0;
    // The limit is 1 October of the year before the season: season 2024 gives 1 October 2023. A
    // season that is not a number sets no limit, and the date test in RuleValiditeLicence then
    // marks nothing.
    if (facts.season.ToLong(&season) && season > 1)
        facts.limit = wxDateTime(1, wxDateTime::Oct, static_cast<int>(season - 1));
    return facts;
}

wxString NationalLicence(myBase& base, const Facts& facts, const wxString& code)
{
    // A code beginning with "KVB" is its own national licence; another code is translated through
    // the correspondences. Besides returning the licence's code, this leaves its row in the
    // Coureur record, and RuleComite, RuleClub and RuleValiditeLicence depend on that.
    wxString licence = code;
    if (!code.StartsWith("KVB") && facts.reads)
    {
        const auto found = facts.reads->national.find(code);
        licence = found == facts.reads->national.end() ? wxString() : found->second;
    }
    else if (!code.StartsWith("KVB"))
        licence = base.GetCorrespondance(code, "KVB");
    sqlRecord* record = base.GetRecord("Coureur");
    // No national code was found. The record is emptied so that the licence of the previous row
    // cannot be taken for this one's.
    if (!licence.StartsWith("KVB"))
    {
        if (record)
            record->SetNull(-1, true);
        return wxString();
    }
    record = Licence(base, facts, licence);
    // The code is compared because the look-up can return a record of nulls. A licence that is
    // named by a correspondence but has no row of its own gives an empty result.
    return record && record->GetStringByName("Code_coureur") == licence ? licence : wxString();
}

bool RuleNation(myBase& base, const Facts& facts, sqlTable& rows, int row)
{
    const wxString code = rows.GetCellByName("Code_coureur", row);
    // For a national code the answer is fixed and needs no look-up. For the others a licence
    // without nation, or no licence at all, leaves the cell as it is.
    if (code.StartsWith("KVB"))
        rows.SetCellByName("Nation", row, "FRA");
    else if (const sqlRecord* licence = Licence(base, facts, code))
    {
        const wxString nation = licence->GetStringByName("Code_nation");
        if (!nation.empty())
            rows.SetCellByName("Nation", row, nation);
    }
    return true;
}

bool RuleComite(myBase& base, const Facts& facts, sqlTable& rows, int row)
{
    const wxString licence = NationalLicence(base, facts, rows.GetCellByName("Code_coureur", row));
    // Without a national licence the cell keeps its value. The rule still returns true, so the row
    // is written back with what it holds.
    if (licence.empty())
        return true;
    const sqlRecord* coureur = base.GetRecord("Coureur");
    const sqlRecord* team = Team(base, facts, licence.Mid(3));
    // The season's team takes precedence over the licence. If neither gives a committee, CopyCell
    // puts null in the cell.
    if (team && !team->GetStringByName("Code_comite").empty())
        rows.SetCellByName("Comite", row, team->GetStringByName("Code_comite"));
    else
        CopyCell(rows, row, "Comite", *coureur, "Code_comite");
    return true;
}

bool RuleClub(myBase& base, const Facts& facts, sqlTable& rows, int row)
{
    if (sqlRecord* qrx = base.GetRecord("ClubQrx"))
        qrx->SetNull(-1, true);
    const wxString licence = NationalLicence(base, facts, rows.GetCellByName("Code_coureur", row));
    if (licence.empty())
        return true;
    // The licence's values, before the other look-ups reuse records.
    const sqlRecord* coureur = base.GetRecord("Coureur");
    // Taken as copies, so they stay right whatever the calls below do to the shared records.
    const wxString clubQrx = Field(coureur, "Id_clubqrx");
    const wxString club = Field(coureur, "Code_club");
    const sqlRecord* team = Team(base, facts, licence.Mid(3));
    // First source that answers wins: the season team's club, then the school named by Id_clubqrx,
    // then the club's short name by its number. When none does, Club keeps its value.
    if (team && !team->GetStringByName("Nom_club").empty())
    {
        rows.SetCellByName("Club", row, team->GetStringByName("Nom_club"));
        return true;
    }
    const sqlRecord* school = clubQrx.empty() ? nullptr : base.GetClubQrx(static_cast<int>(LeadingLong(clubQrx)));
    // A school is accepted when its Id is filled, as the record alone does not prove that it was
    // found. This is the one branch that also sets Centre.
    if (school && !school->GetStringByName("Id").empty())
    {
        rows.SetCellByName("Club", row, school->GetStringByName("Nom"));
        rows.SetCellByName("Centre", row, "QRX");
    }
    else if (!club.empty() && facts.reads)
    {
        const auto found = facts.reads->clubs.find(static_cast<int>(LeadingLong(club)));
        if (found != facts.reads->clubs.end())
            rows.SetCellByName("Club", row, found->second);
    }
    else if (!club.empty() && base.LoadClub(static_cast<int>(LeadingLong(club))))
        rows.SetCellByName("Club", row, base.GetRecord("Club")->GetStringByName("Nom_reduit"));
    return true;
}

bool RuleAn(myBase& base, const Facts& facts, sqlTable& rows, int row)
{
    const wxString code = rows.GetCellByName("Code_coureur", row);
    // Codes in "QRX" and "MON" go to GetConcurrentCode even when rows were read in advance, since
    // those rows come from Coureur. The other codes use them when present.
    const sqlRecord* source = code.StartsWith("QRX") || code.StartsWith("MON") || !facts.reads
                                  ? base.GetConcurrentCode(code)
                                  : Licence(base, facts, code);
    if (!source || source->GetIndex("Naissance") < 0 || source->IsNullByName("Naissance"))
        return true;
    const int column = source->GetIndex("Naissance");
    const int type = source->GetType(column);
    // A column of a date type is reduced to its four-digit year by the format; a column of another
    // type is taken as its text. The trim below keeps a blank text from overwriting An.
    wxString year = type == sqlTypeDate || type == sqlTypeDatetime || type == sqlTypeSmallDatetime
                        ? source->GetString(column, "%4Y")
                        : source->GetString(column);
    year.Trim(true).Trim(false);
    if (!year.empty())
        rows.SetCellByName("An", row, year);
    return true;
}

bool RuleCategorie(myBase& base, const Facts& facts, sqlTable& rows, int row)
{
    // Without a year there is no category to find, so an old one is removed instead of being left
    // to mislead.
    if (rows.IsCellNullByName("An", row))
    {
        rows.SetCellNullByName("Categ", row);
        return true;
    }
    int32_t year = rows.GetCellIntByName("An", row, 0);
    // A year of two digits or fewer, such as 98, is completed from the season before the search,
    // because the category is looked up with the full year.
    if (year <= 99)
    {
        year = myBase::FullYear(year, facts.season);
        rows.SetCellIntByName("An", row, year);
    }
    const wxString code =
        myBase::FindCategorieAn(rows.GetCellByName("Sexe", row), year, base.GetTable("Categorie_Base"));
    // No category fits this sex and year: the cell becomes null, so a category given earlier does
    // not stay.
    if (code.empty())
        rows.SetCellNullByName("Categ", row);
    else
        rows.SetCellByName("Categ", row, code);
    return true;
}

bool RulePoint(myBase& base, const Facts& facts, sqlTable& rows, int row)
{
    // Cleared before the search, so a competitor who has left the lists loses the old points. For
    // the activity "QRX" the rule ends there, with the column empty.
    rows.SetCellNullByName("Point", row);
    if (facts.activity == "QRX")
        return true;
    const wxString code = rows.GetCellByName("Code_coureur", row);
    const sqlRecord* entry = base.GetRecord("Classement_Coureur");
    // Gives the code's points in one list and says whether there are any. Null points count as
    // absent on both ways: the advance read leaves them out, the direct look-up tests for them.
    const auto points = [&](const wxString& type, double& value) {
        if (facts.reads)
        {
            const auto found = facts.reads->points.find(code + "|" + type);
            if (found == facts.reads->points.end())
                return false;
            value = found->second;
            return true;
        }
        if (!base.GetClassementCoureur(code, type, facts.list) || entry->IsNullByName("Point"))
            return false;
        value = entry->GetDoubleByName("Point");
        return true;
    };
    bool found = false;
    double best = 0;
    bool combined = false;
    for (const char* type : kCombinedLists)
        combined = combined || facts.type == type;
    if (combined)
    {
        // The lowest points are kept. With FFU 80, FPU 75 and FBU 75, the value goes from 80 to 75
        // at FPU and FBU changes nothing. The `found` test lets the first value in whatever its
        // size, as `best` starts at 0.
        for (const char* type : kCombinedLists)
        {
            double value = 0;
            // The earlier list wins a tie.
            if (points(type, value) && (!found || value < best))
            {
                best = value;
                found = true;
            }
        }
    }
    else
        found = points(code.StartsWith("FAE") && facts.type == "FAU" ? wxString("AAU") : facts.type, best);
    if (found)
        rows.SetCellDoubleByName("Point", row, best);
    return true;
}

int RuleValiditeLicence(myBase& base, const Facts& facts, sqlTable& rows, int row)
{
    const wxString code = rows.GetCellByName("Code_coureur", row);
    // Counts the parts that had something to say about the row. At 0, with neither a national
    // licence nor an international code, RunUpdate does not write it.
    int writes = 0;
    if (!NationalLicence(base, facts, code).empty())
    {
        const sqlRecord* licence = base.GetRecord("Coureur");
        if (!licence->IsNullByName("Date_validite"))
        {
            const wxDateTime valid = licence->GetDateTimeByName("Date_validite");
            // For season 2024 a licence valid until 30 September 2023 is before the limit and gets
            // "D"; one valid until 1 October 2023 is not. A licence in order clears the mark,
            // except an "I", which is kept.
            if (valid.IsValid() && facts.limit.IsValid() && valid < facts.limit)
                rows.SetCellByName("Modif_manuel", row, "D");
            else if (rows.GetCellByName("Modif_manuel", row) != "I")
                rows.SetCellNullByName("Modif_manuel", row);
        }
        // Read after the date and written over it: a licence marked "D" whose Dir_lic is "2" ends
        // with "d". Other values than "2" and "4" leave the result of the date test.
        const wxString status = Field(licence, "Dir_lic");
        if (status == "2")
            rows.SetCellByName("Modif_manuel", row, "d");
        else if (status == "4")
            rows.SetCellByName("Modif_manuel", row, "l");
        ++writes;
    }
    // An international code is examined only if nothing has marked the row so far, so a mark from
    // the national licence has priority.
    if (IsInternationalCode(code) && IsEmptyCell(rows, "Modif_manuel", row))
    {
        // The row is marked first and cleared again if the competitor's own licence is found with
        // an Info not below the event's list. A licence that is missing or older therefore keeps
        // the "F". The look-up replaces the national licence in the shared record, which is no
        // longer needed here.
        rows.SetCellByName("Modif_manuel", row, "F");
        const sqlRecord* own = Licence(base, facts, code);
        if (own && own->GetStringByName("Code_coureur") == code &&
            own->GetStringByName("Info").compare(facts.listInfo) >= 0)
            rows.SetCellNullByName("Modif_manuel", row);
        ++writes;
    }
    return writes;
}

bool RuleEquipeQRX(myBase& base, sqlTable& rows, int row)
{
    if (sqlRecord* record = base.GetRecord("Moniteur"))
        record->SetNull(-1, true);
    const wxString code = rows.GetCellByName("Code_coureur", row);
    int number = 0;
    // "MON" codes carry the instructor's number directly: "MON123" gives 123. For a national
    // licence the base supplies the number; other codes stay at 0 and end the rule.
    if (code.StartsWith("MON"))
        number = static_cast<int>(LeadingLong(code.Mid(3)));
    else if (code.StartsWith("KVB"))
        number = base.GetMatricMoniteur(static_cast<int>(LeadingLong(code.Mid(3))));
    if (number <= 0)
        return false;
    base.LoadMoniteur(number);
    const sqlRecord* instructor = base.GetRecord("Moniteur");
    // The result is judged by Matric, since the record exists even when no instructor was loaded.
    // Returning false keeps the row from being written.
    if (!instructor || instructor->IsNullByName("Matric"))
        return false;
    // The four columns are replaced together, nulls included, so values from an earlier instructor
    // do not mix with the new ones.
    CopyCell(rows, row, "Equipe", *instructor, "Ecole");
    CopyCell(rows, row, "Groupe", *instructor, "Diplome");
    CopyCell(rows, row, "Centre", *instructor, "Qrx");
    CopyCell(rows, row, "Code_mon", *instructor, "Matric");
    return true;
}

// ---------------------------------------------------------------- passes

namespace
{
// The facts of a pass: the reference rows read in a few statements (row by
// row should a read fail), except for the passes that need none of them.
Facts PassFacts(myBase& base, Update update)
{
    Facts facts;
    // The order of the conditions matters: the two passes named first skip the bulk read
    // altogether. After a failed read, the facts are taken again without rows.
    if (update == Update::Categorie || update == Update::EquipeQRX || !ReadFactsWithRows(base, facts))
        facts = ReadFacts(base);
    return facts;
}

bool RunUpdate(Page& page, Update update, const Facts* given)
{
    sqlTable* rows = Registrations(page);
    sqlEngine* engine = page.base ? page.base->GetEngine() : nullptr;
    if (!rows || !engine)
        return false;
    const UpdateText text = TextOf(update);
    const wxString columns = text.columns;
    Busy busy(page);
    // Facts handed over by the caller are used as they are. Otherwise they are read here, before
    // the transaction opens, which leaves it to the writes.
    const Facts facts = given ? *given : PassFacts(*page.base, update);
    myBaseTransaction transaction(*engine);
    if (!transaction.IsOpen())
        return false;
    RowWriter writer(*engine, *rows, columns);
    Walk walk(page.sink, OutilsRuleText(text.prefix));
    myBase& base = *page.base;
    const int count = rows->GetNbRows();
    for (int row = 0; row < count; ++row)
    {
        // The rules answer with a bool or a count; both end up as 0 for "nothing to write" or 1.
        int writes = 0;
        switch (update)
        {
        case Update::Nation: writes = RuleNation(base, facts, *rows, row); break;
        case Update::Comite: writes = RuleComite(base, facts, *rows, row); break;
        case Update::Club: writes = RuleClub(base, facts, *rows, row); break;
        case Update::An: writes = RuleAn(base, facts, *rows, row); break;
        case Update::Categorie: writes = RuleCategorie(base, facts, *rows, row); break;
        case Update::Point: writes = RulePoint(base, facts, *rows, row); break;
        case Update::ValiditeLicence: writes = RuleValiditeLicence(base, facts, *rows, row) > 0; break;
        case Update::EquipeQRX: writes = RuleEquipeQRX(base, *rows, row); break;
        }
        // A failed row is counted and the walk goes on. The cells in memory were already changed
        // by the rule at this point.
        if (writes > 0 && !writer.Write(row))
            walk.Failed();
        walk.Step(row + 1);
    }
    walk.End(count);
    // End gets true whatever Walk counted, so the rows that did go through are kept and the failed
    // ones are known from the report alone.
    return transaction.End(true);
}
} // namespace

bool RunUpdate(Page& page, Update update)
{
    return RunUpdate(page, update, nullptr);
}

bool UpdateGlobalKVB(Page& page)
{
    if (!page.base)
        return false;
    // The passes write only Resultat: the reference rows are read once.
    const Facts facts = PassFacts(*page.base, Update::Nation);
    bool ok = true;
    // An has to come before Categorie, which derives the category from the year just filled in.
    for (Update update : {Update::Nation, Update::Comite, Update::Club, Update::An, Update::Categorie, Update::Point,
                          Update::ValiditeLicence})
        ok = RunUpdate(page, update, &facts) && ok;
    return ok;
}

bool UpdateGlobalQRX(Page& page)
{
    // Kept in a variable for the same reason: the second pass runs whatever the first one gave.
    const bool ok = RunUpdate(page, Update::Categorie);
    return RunUpdate(page, Update::EquipeQRX) && ok;
}

int UpdateDistance(Page& page)
{
    sqlTable* rows = Registrations(page);
    sqlTable* races = page.base ? page.base->GetTable("Epreuve") : nullptr;
    sqlTable* categories = page.base ? page.base->GetTable("Categorie") : nullptr;
    sqlEngine* engine = page.base ? page.base->GetEngine() : nullptr;
    if (!rows || !races || !engine)
        return 0;
    int updated = 0;
    // Each race has its own question and its own transaction, so refusing or failing one leaves
    // the distances already set for the others.
    for (int race = 0; race < races->GetNbRows(); ++race)
    {
        const wxString category = races->GetCellByName("Code_categorie", race);
        const wxString sex = races->GetCellByName("Sexe", race);
        const wxString distance = races->GetCellByName("Distance", race);
        if (!Confirm(OutilsRuleText("Confirmation mise à jour pour la catégorie : ") + category + "/" + sex +
                         " et la distance : " + distance + " ? ",
                     "Confirmation"))
            continue;
        Busy busy(page);
        // The race's category: its first row of that code (none: nothing).
        const int found = categories ? categories->GetIndexRowByName("Code", category) : -1;
        // A category of type "C" is matched by its code, ignoring case, and any other type by its
        // range of birth years.
        const bool byCode = found >= 0 && categories->GetCellByName("Type", found) == "C";
        const int32_t min = found >= 0 ? categories->GetCellIntByName("An_min", found, 0) : 0;
        const int32_t max = found >= 0 ? categories->GetCellIntByName("An_max", found, 0) : 0;
        myBaseTransaction transaction(*engine);
        if (!transaction.IsOpen())
            return updated;
        Walk walk(page.sink, "MAJ Distance : " + distance + " [" + category + "/" + sex + "] Traitement Ligne ");
        const int count = rows->GetNbRows();
        for (int row = 0; row < count; ++row)
        {
            bool match = false;
            if (byCode)
                match = rows->GetCellByName("Categ", row).CmpNoCase(category) == 0;
            else
            {
                // Both ends belong to the range: with 2008 to 2009, the years 2008 and 2009 match
                // and 2010 does not.
                const int32_t an = rows->GetCellIntByName("An", row, 0);
                match = min <= an && an <= max;
            }
            // A race of sex "T" takes everyone the category accepts; otherwise the sex has to be
            // the same.
            if (match && sex != "T")
                match = rows->GetCellByName("Sexe", row) == sex;
            if (match)
            {
                rows->SetCellByName("Distance", row, distance);
                if (!engine->TableUpdateColumns(rows, row, "Distance"))
                    walk.Failed();
            }
            walk.Step(row + 1);
        }
        walk.End(count);
        // Counts races whose transaction was committed, not rows, and a race without any matching
        // competitor counts too.
        if (transaction.End(true))
            ++updated;
    }
    return updated;
}

bool RemoveAllConcurrents(Page& page)
{
    if (!page.base || !Confirm("Confirmation de la suppression totale des concurrents ? ", "Confirmation"))
        return false;
    Busy busy(page);
    const int event = page.base->GetCodeEvenement();
    const bool ok = page.base->DeleteResultatEvenement(event);
    // Reloaded after success and failure alike, so the list shows what the database really holds.
    page.base->LoadResultat(event);
    if (ok)
        advMessage::SafeAddLineSuccess(page.sink, OutilsRuleText("Suppression totale des concurrents : Ok ..."));
    else
        advMessage::Report(page.sink,
                           OutilsRuleText("Suppression totale des concurrents : échec, rien n'a été supprimé"),
                           advMESSAGE_ERROR);
    return ok;
}

bool UpdateAdresse(Page& page)
{
    sqlTable* rows = Registrations(page);
    sqlTable* addresses = page.base ? page.base->GetTable("Resultat_Adresse") : nullptr;
    sqlEngine* engine = page.base ? page.base->GetEngine() : nullptr;
    if (!rows || !addresses || !engine || !page.base->GetTable("Coureur_Adresse"))
        return false;
    Busy busy(page);
    myBaseTransaction transaction(*engine);
    if (!transaction.IsOpen())
        return false;
    const int event = page.base->GetCodeEvenement();
    Walk walk(page.sink, "MAJ Adresse : Traitement Ligne ");
    sqlRecord* target = addresses->GetRecord();
    const int count = rows->GetNbRows();
    for (int row = 0; row < count; ++row)
    {
        // Registrations whose group begins with "CONFIRM" keep the address they have.
        if (rows->GetCellByName("Groupe", row).StartsWith("CONFIRM"))
            continue;
        const wxString code = rows->GetCellByName("Code_coureur", row);
        const sqlRecord* address = page.base->LoadCoureurAdresse(code);
        // The code is compared because a returned record may be empty or belong to someone else.
        // Without an address of their own, competitors are passed over and not counted as
        // failures.
        if (address && address->GetStringByName("Code_coureur") == code)
        {
            // Emptied for each competitor; a field this address lacks would otherwise be filled
            // with that of the one before.
            target->SetNull(-1, true);
            target->SetLongByName("Code_evenement", event);
            target->SetByName("Code_coureur", code);
            for (const char* column :
                 {"Adresse1", "Adresse2", "Adresse3", "Code_postal", "Ville", "Pays", "Tel_portable", "Fax", "Email"})
                if (target->GetIndex(column) >= 0 && address->GetIndex(column) >= 0 && !address->IsNullByName(column))
                    target->SetByName(column, address->GetStringByName(column));
            // The office telephone is stored under another name, Tel, and so cannot take part in
            // the loop over identical column names.
            if (target->GetIndex("Tel") >= 0 && address->GetIndex("Tel_bureau") >= 0 &&
                !address->IsNullByName("Tel_bureau"))
                target->SetByName("Tel", address->GetStringByName("Tel_bureau"));
            if (!engine->TableFlush(addresses, -1, 0))
                walk.Failed();
        }
        walk.Step(row + 1);
    }
    walk.End(count);
    return transaction.End(true);
}

// ---------------------------------------------------------------- codes

wxString InternationalOrigin(const wxString& activity)
{
    // Activities missing from this table fall back on "FIS". Two of them, "FOND" and "ROL", share
    // the origin "IFO".
    static const std::pair<const char*, const char*> origins[] = {
        {"FOND", "IFO"}, {"ROL", "IFO"}, {"FS", "IFS"},   {"TM", "ITM"},
        {"SB", "ISB"},   {"SS", "ISV"},  {"SAUT", "ISA"}, {"CN", "ICN"},
    };
    for (const auto& [code, origin] : origins)
        if (activity == code)
            return origin;
    return "FIS";
}

bool IsInternationalCode(const wxString& code)
{
    // Just the beginning counts, so a bare origin such as "FIS" without number is recognised as
    // well.
    for (const char* origin : kInternational)
        if (code.StartsWith(origin))
            return true;
    return false;
}

bool ConvertCodes(Page& page, const wxString& from, const wxString& to)
{
    sqlTable* rows = Registrations(page);
    if (!rows || !Confirm("Confirmation de la conversion code " + from + " en code " + to + " ? ", "Confirmation"))
        return false;
    Busy busy(page);
    const wxString activity = page.base->GetCodeActivite();
    // "FIS" is a generic name in the request and is replaced by the origin of the event's
    // activity. In the activity "SB", converting "KVB" to "FIS" looks for "KVB" codes and gives
    // them their "ISB" equivalent.
    const wxString f = from == "FIS" ? InternationalOrigin(activity) : from;
    const wxString t = to == "FIS" ? InternationalOrigin(activity) : to;
    Walk walk(page.sink, "Transformation Code : " + f + " => " + t + " : Traitement Ligne ");
    const int count = rows->GetNbRows();
    for (int row = 0; row < count; ++row)
    {
        const wxString code = rows->GetCellByName("Code_coureur", row);
        if (code.Left(3) == f)
        {
            const wxString other = page.base->GetCorrespondance(code, t);
            // No correspondence, or one equal to the present code, leaves the row alone without
            // counting it as a failure. A refused rename does count, and the walk continues.
            if (!other.empty() && other != code && !Rename(page, *rows, row, code, other))
                walk.Failed();
        }
        walk.Step(row + 1);
    }
    walk.End(count);
    return true;
}

bool ConvertExtToQRX(Page& page)
{
    sqlTable* rows = Registrations(page);
    if (!rows || !Confirm("Confirmation Transformation des codes EXT (et LCN) en QRX ? ", "Confirmation"))
        return false;
    long school = 0;
    // The school's code has to be a number above 0 before anything starts; otherwise the user is
    // told and no row is touched.
    if (!page.base->GetCodeEcoleQRX().ToLong(&school) || school <= 0)
    {
        advPrompt::Box(
            OutilsRuleText("Le Code de l'Q.R.X. n'a pas été renseigné (Menu Configuration Q.R.X. / Discipline et "
                           "Medaille ...) \nAttribution de Numéro de Brisalp Impossible !"),
            "Erreur", kErrorBox);
        return false;
    }
    Busy busy(page);
    const wxString prefix = "EXT => QRX : Traitement Ligne ";
    Walk walk(page.sink, prefix);
    // One ping for the pass: offline, every number is the local counter's.
    const bool online = myBase::PingQRXWeb();
    const int count = rows->GetNbRows();
    for (int row = 0; row < count; ++row)
    {
        // The step comes first here, since several paths below leave the row early and would skip
        // it at the end.
        walk.Step(row + 1);
        const wxString code = rows->GetCellByName("Code_coureur", row);
        if (!code.StartsWith("EXT") && !code.StartsWith("LCN"))
            continue;
        static const std::pair<const char*, const char*> fields[] = {
            {"Nom", "Le Nom associé au code "},
            {"Prenom", "Le Prénom associé au code "},
            {"Sexe", "La zone Sexe associée au code "},
            {"An", "La zone Année de Naissance associée au code "},
        };
        bool complete = true;
        // The `complete` test stops at the first missing field, so a competitor lacking both name
        // and year brings up one box and not two. The row keeps its code and the next one is
        // handled.
        for (const auto& [column, text] : fields)
            if (complete && IsEmptyCell(*rows, column, row))
            {
                advPrompt::Box(OutilsRuleText(text) + code + OutilsRuleText(" est vide !\nTransformation non acceptée"),
                               "Erreur", kErrorBox);
                complete = false;
            }
        if (!complete)
            continue;
        bool fromSite = false;
        const int number =
            online ? page.base->GetNumeroBrisalp(fromSite, page.sink, false) : page.base->GetNewCompteur();
        // No number could be obtained: the row is counted as failed and keeps its code.
        if (number <= 0)
        {
            walk.Failed();
            continue;
        }
        // Number 1234 gives "QRX1234" when it came from the site and "QRX***1234" when it came
        // from the local counter, so the two kinds can be told apart.
        const wxString newCode = "QRX" + wxString(fromSite ? "" : "***") + wxString::Format("%u", unsigned(number));
        if (!Rename(page, *rows, row, code, newCode))
            walk.Failed();
    }
    walk.End(count);
    return true;
}

namespace
{
bool CheckLiasse(myBase& base)
{
    // Loaded again at each call, so the answer concerns the event now open. FixTicketCourse reads
    // the Evenement_TicketCourse record after this.
    base.LoadTicketCourse(base.GetCodeEvenement());
    if (!base.IsTicketCourseSansLiasse())
        return true;
    advPrompt::Box(OutilsRuleText("Gestion non informatisée mais en Liasse des Tickets Courses pour cette compétition\n"
                                  "Traitement non autorisé !"),
                   "Erreur", kErrorBox);
    return false;
}
} // namespace

bool FixTicketCourse(Page& page)
{
    sqlTable* rows = Registrations(page);
    if (!rows || !CheckLiasse(*page.base) ||
        !Confirm("Confirmation de la Fixation des Tickets Courses ?", "Information"))
        return false;
    Busy busy(page);
    const sqlRecord* batch = page.base->GetRecord("Evenement_TicketCourse");
    // One below the first number of the batch, because the number is raised before use. With a
    // start of 1000 and no ticket fixed yet, the first one becomes TIC1000.
    long last = batch->GetIntByName("Numero_Depart", 0) - 1;
    const int count = rows->GetNbRows();
    for (int row = 0; row < count; ++row)
    {
        const wxString code = rows->GetCellByName("Code_coureur", row);
        // Numbering goes on after the highest ticket already there: with a start of 1000 and a
        // TIC1004, the next is TIC1005. Gaps below it are not filled. This needs its own walk,
        // done before the first rename.
        if (code.StartsWith("TIC"))
            last = std::max(last, LeadingLong(code.Mid(3)));
    }
    Walk walk(page.sink, "Fixation Ticket Course : Traitement Ligne ");
    for (int row = 0; row < count; ++row)
    {
        const wxString code = rows->GetCellByName("Code_coureur", row);
        // The number is used up even when the rename is refused.
        if (code.StartsWith("TMP") && !Rename(page, *rows, row, code, wxString::Format("TIC%ld", ++last)))
            walk.Failed();
        walk.Step(row + 1);
    }
    walk.End(count);
    return true;
}

bool UnfixTicketCourse(Page& page)
{
    sqlTable* rows = Registrations(page);
    sqlEngine* engine = page.base ? page.base->GetEngine() : nullptr;
    if (!rows || !engine || !CheckLiasse(*page.base))
        return false;
    const wxString count1 =
        wxString::Format("Select count(*) From Resultat_Manche  Where Code_evenement = %d And Code_manche = 1 ",
                         page.base->GetCodeEvenement());
    const int32_t runs = engine->SelectInt(count1, -1);
    // The second count adds a condition to the first statement. A count of 0 or a failed read,
    // which gives -1, is passed on without asking the database again.
    const int32_t untimed =
        runs > 0 ? engine->SelectInt(count1 + " And (Tps_chrono is null Or Tps_chrono = 0 )", -1) : runs;
    // A failed read refuses the operation, since it would otherwise look the same as an event
    // without times: -1 equals -1 in the next test.
    if (runs < 0 || untimed < 0)
    {
        advPrompt::Box(OutilsRuleText("Lecture des temps de la manche 1 impossible : Dé-Fixation refusée"), "Erreur",
                       kErrorBox);
        return false;
    }
    // The counts differ as soon as one competitor has a time: 40 rows in run 1 with 39 untimed is
    // refused. With no row at all, 0 equals 0 and the operation may go on.
    if (runs != untimed)
    {
        advPrompt::Box(OutilsRuleText("La Dé-Fixation n'est plus autorisée apres le chronométrage !"), "Erreur",
                       kErrorBox);
        return false;
    }
    if (!Confirm(OutilsRuleText("Confirmation de la Dé-Fixation des Tickets Courses ?"), "Information"))
        return false;
    Busy busy(page);
    Walk walk(page.sink, OutilsRuleText("Dé-Fixation Ticket Course : Traitement Ligne "));
    const int count = rows->GetNbRows();
    for (int row = 0; row < count; ++row)
    {
        const wxString code = rows->GetCellByName("Code_coureur", row);
        if (code.StartsWith("TIC"))
        {
            // The temporary code is made of a new counter value plus the drive's serial number. A
            // negative counter means none was given, so the rename is not tried and the row counts
            // as failed.
            const int counter = page.base->GetNewCompteur();
            if (counter < 0 ||
                !Rename(page, *rows, row, code, wxString::Format("TMP%ld", counter + advTools::GetDriveSerial())))
                walk.Failed();
        }
        walk.Step(row + 1);
    }
    walk.End(count);
    return true;
}
} // namespace myConcurrentOutils
