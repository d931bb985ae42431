/*
 * Turns what the header editor's pages hold into bound searches, parsed values and database
 * writes. A licence search goes from the typed text through a statement and its pattern list into
 * the base's Coureur table, with the season supplying the date limits. The Save functions read
 * records and tables the base or the caller already holds, so these must be filled first; they set
 * the keys, write inside one transaction and pass the combined outcome to its end. Signature
 * pictures are recognised by content, copied to one folder and then known by a relative stored
 * value.
 */
#include "myHeaderRules.h"

#include <cstring>
#include <memory>

#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/time.h>
#include <wx/utils.h>

#include "advString.h"
#include "advTools.h"
#include "myBase.h"
#include "myBaseTransaction.h"
#include "myConcurrentRules.h"
#include "myCoureur.h"
#include "sqlDate.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace
{
// In SQL this reads Escape '\', so a backslash before % or _ in a bound pattern makes that
// character match literally.
const char* const kLikeEscape = " Escape '\\'";

// A season that is no number gives an invalid date, which has to be tested before use. "2025" with
// yearsBack 2 gives 1 October 2023.
wxDateTime OctoberOf(const wxString& season, int yearsBack)
{
    long year = 0;
    if (!season.ToLong(&year))
        return wxDateTime();
    return wxDateTime(1, wxDateTime::Oct, static_cast<int>(year) - yearsBack);
}
} // namespace

namespace myHeaderRules
{
wxDateTime LicenceSearchBound(const wxString& season)
{
    return OctoberOf(season, 2);
}

wxDateTime LicenceCurrentBound(const wxString& season)
{
    return OctoberOf(season, 1);
}

// The question marks and the pushed texts must stay in the same order. The fragment begins with "
// And", so it fits only behind an existing Where condition.
LicenceQuery BuildLicenceQuery(const wxString& column, const wxString& text, int limit)
{
    LicenceQuery query;
    wxString& sql = query.sql;
    if (column == "Code_coureur")
    {
        sql = " And Code_coureur Like ?" + wxString(kLikeEscape);
        query.texts.push_back("KVB" + myCoureur::LikePrefix(text));
    }
    else
    {
        // The comma's position picks the conditions: none searches Nom alone, a leading one Prenom
        // alone, a later one both. "Dupont, Jean" gives "Dupont" and, once the blank is trimmed,
        // "Jean".
        const int comma = text.Find(',');
        wxString name = comma == wxNOT_FOUND ? text : text.Left(comma);
        wxString first = comma == wxNOT_FOUND ? wxString() : text.Mid(comma + 1);
        if (comma > 0)
        {
            name.Trim(true).Trim(false);
            first.Trim(true).Trim(false);
        }
        if (comma != 0)
        {
            sql += " And Nom Like ?" + wxString(kLikeEscape);
            query.texts.push_back(myCoureur::LikePrefix(name));
        }
        if (comma != wxNOT_FOUND)
        {
            sql += " And Prenom Like ?" + wxString(kLikeEscape);
            query.texts.push_back(myCoureur::LikePrefix(first));
        }
    }
    if (limit > 0)
        sql += wxString::Format(" Limit %d", limit);
    return query;
}

int FillLicences(myBase& base, const wxString& column, const wxString& text, int limit)
{
    sqlEngine* engine = base.GetEngine();
    sqlTable* table = base.GetTable("Coureur");
    if (!engine || !table)
        return -1;
    // Emptied before the select, so a failed search leaves no rows of the previous one behind.
    table->RemoveAllRows();
    const wxDateTime bound = LicenceSearchBound(base.GetActiveSaison());
    const LicenceQuery query = BuildLicenceQuery(column, text, limit);
    // The date is built from the season's number, never from typed text.
    wxString sql = "Select * From Coureur Where Code_coureur Like 'KVB%' And Date_validite Is Not Null";
    // With an unreadable season the lower bound is left out, and dated licences of any age can
    // match.
    if (bound.IsValid())
        sql += " And Date_validite >= " + sqlDate(bound.GetYear(), 10, 1).GetSQL();
    sql += query.sql;
    const std::unique_ptr<sqlTable> rows(myConcurrentRules::SelectBound(*engine, sql, query.texts));
    if (!rows)
        return -1;
    table->AddRows(rows.get(), true);
    return table->GetNbRows();
}

bool IsLicenceEarlierSeason(const sqlTable& table, int row, const wxString& season)
{
    const int column = table.GetIndexColumn("Date_validite");
    if (column < 0 || row < 0 || row >= table.GetNbRows() || table.IsCellNull(column, row))
        return false;
    const wxDateTime bound = LicenceCurrentBound(season);
    const wxDateTime date = table.GetCellDateTimeValueByName("Date_validite", row);
    // The time of day is dropped and the comparison is strict: for season "2025", 30 September
    // 2024 is earlier, 1 October 2024 is not.
    return bound.IsValid() && date.IsValid() && date.GetDateOnly() < bound;
}

// "2,5" gives 2 and 5, "3" gives 3 and 3. An unreadable minimum becomes 0 and an unreadable
// maximum takes the minimum, so "2," gives 2 and 2.
void ParseRequired(const wxString& text, int& min, int& max)
{
    wxString source = wxString(text).Trim(true).Trim(false);
    if (source.empty())
        source = "1";
    wxString low = source.BeforeFirst(',');
    wxString high = source.Contains(",") ? source.AfterFirst(',') : low;
    long value = 0;
    min = low.Trim(true).Trim(false).ToLong(&value) ? static_cast<int>(value) : 0;
    max = high.Trim(true).Trim(false).ToLong(&value) ? static_cast<int>(value) : min;
}

int LeadingInteger(const wxString& text)
{
    size_t at = 0;
    while (at < text.length() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    bool negative = false;
    if (at < text.length() && (text[at] == '-' || text[at] == '+'))
        negative = text[at++] == '-';
    long long value = 0;
    while (at < text.length() && text[at] >= '0' && text[at] <= '9' && value < 1000000000)
        value = value * 10 + (text[at++] - '0');
    return static_cast<int>(negative ? -value : value);
}

wxString DropText(const wxString& start, const wxString& finish)
{
    // Widened before subtracting, as the difference of two int values can exceed int. "2100 m" and
    // "1650 m" give "450".
    const long long drop = static_cast<long long>(LeadingInteger(start)) - LeadingInteger(finish);
    return drop >= 1 ? wxString::Format("%lld", drop) : wxString();
}

wxString HomologationColumn(const wxString& entity)
{
    return entity == "FIS" ? "Homologation_fis" : "Homologation_kvb";
}

int AddSlope(myBase& base, const wxString& station, const wxString& name, const wxString& homologation)
{
    sqlTable* slopes = base.GetTable("Pistes");
    sqlEngine* engine = base.GetEngine();
    if (!slopes || !engine)
        return 0;
    // Taken before the record is touched, so a failure here leaves the record as it was. Counter
    // 57 becomes Matricule -57; a new number being negative, 0 can stand for failure.
    const int counter = base.GetNewCompteur();
    if (counter <= 0)
        return 0;
    sqlRecord* record = slopes->GetRecord();
    // Clears what the shared record still holds, so that columns not set below do not carry over
    // into the new slope.
    record->SetNull(-1, true);
    record->SetByName("Code_activite", "ALP");
    record->SetLongByName("Matricule", -counter);
    record->SetByName("Nom_station", station);
    record->SetByName("Nom_piste", name);
    record->SetByName(HomologationColumn(base.GetCodeEntite()), homologation);
    return engine->TableFlush(slopes, -1, sqlEngine::kWriteNoPrimary) ? -counter : 0;
}
} // namespace myHeaderRules

namespace myHeaderRules
{
// Shares no column with kSlopeRunColumns, although both lists are written to
// Epreuve_Alpine_Manche: the run page and the slope page each write their own part of the row.
const char* const kRunColumns = "Matricule_traceur,Nom_traceur,Prenom_traceur,Code_nation_traceur,Nb_temps_inter,"
                                "Nombre_de_portes,Changement_de_directions,Temperature_air_depart,"
                                "Temperature_air_arrivee,Heure_depart,Meteo_course,Neige_course";
const char* const kSlopeRunColumns = "Code_piste,Altitude_Depart,Altitude_Arrivee,Longueur";
const char* const kOfficialColumns = "Code_evenement,Code_epreuve,Ordre,Fonction,Code_coureur,Nom,Prenom,Nation";
const char* const kOfficialDetailColumns = "Email,Adresse1,Adresse2,Code_postal,Ville,Pays,Tel_fixe,Tel_mobile,"
                                           "Image_signature,Info_supplement,Date_depart,Date_arrivee";

bool SaveRun(myBase& base, int event, int run, int runCount)
{
    sqlEngine* engine = base.GetEngine();
    sqlTable* runs = base.GetTable("Epreuve_Alpine_Manche");
    sqlTable* forerunners = base.GetTable("Epreuve_Alpine_Manche_Ouvreur");
    if (!engine || !runs || !forerunners)
        return false;
    myBaseTransaction transaction(*engine);
    if (!transaction.IsOpen())
        return false;
    bool ok = true;
    // The statement names no race, so the count reaches all races of the event.
    if (run == 1)
        ok = engine->Query(wxString::Format("Update Epreuve Set Nombre_de_manche = %d Where Code_evenement = %d",
                                            runCount, event));
    sqlRecord* record = runs->GetRecord();
    record->SetLongByName("Code_evenement", event);
    record->SetLongByName("Code_epreuve", 1);
    record->SetLongByName("Code_manche", run);
    // The write stands left of "&& ok", so it is attempted even after an earlier failure, which ok
    // still remembers.
    ok = engine->TableFlushColumns(runs, -1, kRunColumns) && ok;
    advTools::Assert(forerunners->GetNbRows() == 5);
    // Keys come from the position, row 0 becoming Code 1, and must be set before the flush below.
    for (int row = 0; row < forerunners->GetNbRows(); ++row)
    {
        forerunners->SetCellByName("Code_evenement", row, advString::FromInt(event));
        forerunners->SetCellByName("Code_epreuve", row, "1");
        forerunners->SetCellByName("Code_manche", row, advString::FromInt(run));
        forerunners->SetCellByName("Code", row, advString::FromInt(row + 1));
    }
    ok = engine->FlushAllRows(forerunners) && ok;
    return transaction.End(ok);
}

bool SaveSlope(myBase& base, int event)
{
    sqlEngine* engine = base.GetEngine();
    sqlTable* race = base.GetTable("Epreuve_Alpine");
    sqlTable* runs = base.GetTable("Epreuve_Alpine_Manche");
    if (!engine || !race || !runs)
        return false;
    myBaseTransaction transaction(*engine);
    if (!transaction.IsOpen())
        return false;
    race->GetRecord()->SetLongByName("Code_evenement", event);
    race->GetRecord()->SetLongByName("Code_epreuve", 1);
    bool ok = engine->TableFlushColumns(race, -1, "Homologation_chrono");
    // SaveRun uses this same record for other runs, so the keys are set again here; afterwards the
    // record designates run 1.
    sqlRecord* record = runs->GetRecord();
    record->SetLongByName("Code_evenement", event);
    record->SetLongByName("Code_epreuve", 1);
    record->SetLongByName("Code_manche", 1);
    ok = engine->TableFlushColumns(runs, -1, kSlopeRunColumns) && ok;
    return transaction.End(ok);
}

bool SaveOfficials(myBase& base, int event, sqlTable& rows)
{
    sqlEngine* engine = base.GetEngine();
    if (!engine)
        return false;
    // Numbering by position closes gaps and leaves the surplus stored rows at the end, where one
    // delete reaches them. It precedes the transaction, so the rows keep these numbers even when
    // the save fails.
    for (int row = 0; row < rows.GetNbRows(); ++row)
    {
        rows.SetCellByName("Code_evenement", row, advString::FromInt(event));
        rows.SetCellByName("Code_epreuve", row, "1");
        rows.SetCellByName("Ordre", row, advString::FromInt(row + 1));
    }
    myBaseTransaction transaction(*engine);
    if (!transaction.IsOpen())
        return false;
    // An empty list skips the flush and counts as success; the delete below then starts at Ordre 1
    // and clears race 1's officials. With three rows it starts at 4.
    bool ok = rows.GetNbRows() == 0 || engine->FlushAllRows(&rows, wxString(kOfficialColumns) + "," +
                                                                       kOfficialDetailColumns,
                                                            "Evenement_Officiel");
    // Stops before the delete, so stored officials are not removed when their replacements could
    // not be written.
    if (!advTools::Assert(ok))
        return transaction.End(false);
    ok = engine->Query(wxString::Format(
        "Delete From Evenement_Officiel Where Code_evenement = %d And Code_epreuve = 1 And Ordre >= %d", event,
        rows.GetNbRows() + 1));
    return transaction.End(ok);
}
} // namespace myHeaderRules

namespace myHeaderRules
{
// Content decides, not the extension. The count of bytes read is tested first, so a short file is
// not compared through the buffer's zero filling.
wxString PictureKind(const wxString& path)
{
    wxFFile file;
    if (path.empty() || !wxFileExists(path) || !file.Open(path, "rb"))
        return wxString();
    unsigned char head[8] = {};
    const size_t read = file.Read(head, sizeof head);
    if (read >= 8 && memcmp(head, "\x89PNG\r\n\x1a\n", 8) == 0)
        return "png";
    if (read >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF)
        return "jpg";
    if (read >= 6 && (memcmp(head, "GIF87a", 6) == 0 || memcmp(head, "GIF89a", 6) == 0))
        return "gif";
    if (read >= 2 && head[0] == 'B' && head[1] == 'M')
        return "bmp";
    return wxString();
}

namespace
{
const char* const kSignatureFolder = "signatures";

wxString SignatureFolder()
{
    wxString data = advTools::GetDataPath();
    if (data.empty())
        data = wxGetCwd();
    return wxFileName(data, wxString()).GetPathWithSep() + kSignatureFolder;
}
} // namespace

// Checks only the form of the value, not that the file exists. "signatures/a.png" gives a path,
// "signatures/b/a.png" an empty text.
wxString SignatureFile(const wxString& stored)
{
    const wxString prefix = wxString(kSignatureFolder) + "/";
    if (!stored.StartsWith(prefix))
        return wxString();
    const wxString name = stored.Mid(prefix.length());
    if (name.empty() || name.Contains("/") || name.Contains("\\") || name == "." || name == "..")
        return wxString();
    return SignatureFolder() + wxFILE_SEP_PATH + name;
}

wxString StoreSignature(const wxString& source)
{
    // A value already in stored form returns before any file is opened, so saving it again makes
    // no second copy.
    if (!SignatureFile(source).empty())
        return source;
    const wxString kind = PictureKind(source);
    if (kind.empty())
        return wxString();
    const wxString folder = SignatureFolder();
    if (!wxDirExists(folder) && !wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL))
        return wxString();
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        // The extension follows the detected kind: a JPEG named photo.dat is stored as ".jpg". The
        // attempt number varies the name when one is taken.
        const wxString name = wxString::Format("sig_%lld_%d.%s", static_cast<long long>(wxGetUTCTimeMillis().GetValue()),
                                               attempt, kind);
        const wxString target = folder + wxFILE_SEP_PATH + name;
        if (wxFileExists(target))
            continue;
        // The copy does not overwrite, and a failed copy ends the search instead of trying another
        // name. The stored value keeps "/" on every platform, as SignatureFile expects.
        return wxCopyFile(source, target, false) ? wxString(kSignatureFolder) + "/" + name : wxString();
    }
    return wxString();
}
} // namespace myHeaderRules
