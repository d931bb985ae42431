// The ski-school network's instructors ("MoniteurHollvar.csv", with their
// links to federation licences in Correspondance) and forerunners
// ("Ouvreur.txt"), read into the competition database; the forerunners'
// file written back from it.
//
// Each import replaces its list as a whole in one transaction: the
// deletion of the previous rows and every batch commit together, so that a
// batch the database refuses, or a cancel, leaves the stored list as it was.
#include <algorithm>
#include <iterator>
#include <string>

#include <wx/datetime.h>
#include <wx/file.h>
#include <wx/log.h>

#include "advCharset.h"
#include "advMessage.h"
#include "advString.h"
#include "advTools.h"
#include "myBase.h"
#include "myBaseLines.h"
#include "myBaseTransaction.h"
#include "sqlEngine.h"
#include "sqlField.h"
#include "sqlRecord.h"
#include "sqlTable.h"

// Reads the whole file as bytes and chooses the decoding: a byte order mark decides first and is
// left out of the text, then a UTF-8 validity check. Latin-1 comes last because it accepts any
// byte sequence, so an earlier place would hide the other cases. An empty file succeeds with an
// empty text; a file that cannot be opened or is read short gives false and leaves the text
// untouched.
bool ReadTextDetected(const wxString& path, wxString& text)
{
    wxFile file;
    // The existence test comes first because wxFile::Open logs an error of its own for a missing
    // file, while the callers already report the failure in the message window.
    if (!wxFile::Exists(path) || !file.Open(path))
        return false;
    const wxFileOffset size = file.Length();
    if (size < 0)
        return false;
    std::string bytes(static_cast<size_t>(size), '\0');
    if (size > 0 && file.Read(bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        return false;
    const auto starts = [&bytes](const char* mark, size_t length) {
        return bytes.size() >= length && bytes.compare(0, length, mark, length) == 0;
    };
    if (starts("\xEF\xBB\xBF", 3))
        text = advCharset::FromUTF8(bytes.data() + 3, bytes.size() - 3);
    else if (starts("\xFF\xFE", 2))
        text = wxString(bytes.data() + 2, wxMBConvUTF16LE(), bytes.size() - 2);
    else if (starts("\xFE\xFF", 2))
        text = wxString(bytes.data() + 2, wxMBConvUTF16BE(), bytes.size() - 2);
    else if (advCharset::IsUTF8(bytes.data(), bytes.size()))
        text = advCharset::FromUTF8(bytes);
    else
        text = advCharset::FromLatin1(bytes.data(), bytes.size());
    return true;
}

namespace
{
// The accented literals hold UTF-8 bytes. The implicit wxString conversion from char* would decode
// them by the current locale, so accented messages must pass through here.
wxString MoniteurText(const char* text)
{
    return wxString::FromUTF8(text);
}

void MoniteurLine(advMessage* sink, const wxString& text, int type = advMESSAGE_PLAIN)
{
    advMessage::SafeAddLine(sink, text, type);
}

// Batches are counted in lines read, not in rows added: a stretch with skipped lines writes fewer
// rows than this.
constexpr int kMoniteurBatch = 500;
constexpr int kOuvreurBatch = 100;

// A field into its column through the text setter; an empty field, or a
// column the database lacks, leaves it null.
void SetField(sqlRecord* record, const char* column, const wxString& text)
{
    const int index = record->GetIndex(column);
    if (index >= 0 && !text.empty())
        record->Set(index, text);
}

// The number a text begins with; 0 when it begins with none.
long LeadingNumber(const wxString& text)
{
    long value = 0;
    size_t i = 0;
    // The bound on value stops the loop after nine significant digits. The largest result is
    // 999999999, which still fits a 32-bit long.
    for (; i < text.length() && text[i] >= '0' && text[i] <= '9' && value < 100000000L; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

// "dd/mm/yyyy" (two-digit years below 50 in this century) into a date or
// date-time column, or its year into a column of another type; any other
// text, or a day that does not exist, leaves the column null.
void SetNaissance(sqlRecord* record, const wxString& text)
{
    const int index = record->GetIndex("Naissance");
    if (index < 0 || text.length() != 10)
        return;
    long day = 0, month = 0, year = 0;
    // Day, month and year are taken by position, so the length test above is what makes these
    // offsets meaningful. A part that is not a number leaves the column null.
    if (!text.Mid(0, 2).ToLong(&day) || !text.Mid(3, 2).ToLong(&month) || !text.Mid(6, 4).ToLong(&year))
        return;
    // The text must be ten characters long, so a short year arrives padded: "0049" reads as 49 and
    // becomes 2049, "0050" becomes 1950.
    if (year < 100)
        year += year < 50 ? 2000 : 1900;
    // The month is tested before GetNumberOfDays is reached, so the cast to wxDateTime::Month only
    // sees 0 to 11. The year passed with it settles 29 February: accepted for 2000, refused for
    // 1900.
    if (month < 1 || month > 12 || day < 1 || year < 1 ||
        day > wxDateTime::GetNumberOfDays(static_cast<wxDateTime::Month>(month - 1), static_cast<int>(year)))
        return;
    sqlField* field = record->GetField(index);
    if (field->IsDate())
        field->Load(wxString::Format("%04ld-%02ld-%02ld", year, month, day));
    else
        record->Set(index, wxString::Format("%04ld", year));
}

// Writes the held rows of the tables and empties them; false when the
// database refused one batch (its report is the engine's).
bool WriteBatch(sqlEngine& engine, std::initializer_list<sqlTable*> tables)
{
    for (sqlTable* table : tables)
    {
        // An empty table is passed over without an insert. On a refusal the rows of that table and
        // of those after it stay in memory, and the importers clear them once the reading has
        // ended.
        if (table->GetNbRows() > 0 && !engine.InsertAll(table))
            return false;
        table->RemoveAllRows();
    }
    return true;
}

} // namespace

// The loop shared by both imports: add turns one line into held rows, write sends the held rows to
// the database. It neither commits nor rolls back; it reports through the result and cancelled,
// which EndListImport then settles. When ok comes in false, because a deletion failed, no line is
// read and nothing is written.
bool ImportListLines(bool ok, advMessage* sink, const wxString& text, const wxString& progress, int batch,
                     const std::function<void(int, const wxString&)>& add, const std::function<bool()>& write,
                     bool& cancelled)
{
    cancelled = false;
    advMessage::SafeSetProgression(sink, progress + "1");
    int number = -1;
    size_t next = 0, start = 0, length = 0;
    while (ok && NextTextLine(text, next, start, length))
    {
        ++number;
        add(number, text.substr(start, length));
        if (number % batch == 0)
        {
            ok = write();
            advMessage::SafeSetProgression(sink, progress + advString::FromInt(number));
            // A cancel is looked for only here, after a write, so it takes effect at a batch
            // boundary and never in the middle of a line.
            cancelled = !advMessage::SafeIsRunning(sink);
            if (cancelled)
                break;
        }
    }
    // Rows added since the last full batch are still held in memory; without this write the end of
    // the file would be lost. After a cancel they are dropped, as the transaction will be undone
    // anyway.
    if (ok && !cancelled)
        ok = write();
    // number is the index of the last line read, so one more gives the count; a text without lines
    // leaves it at -1 and shows 0.
    advMessage::SafeSetProgression(sink, progress + advString::FromInt(number + 1));
    return ok;
}

// Settles the transaction and gives the import its result: true only after a successful commit.
// The cancel is examined first, so an import both cancelled and refused is announced as cancelled.
bool EndListImport(myBaseTransaction& transaction, advMessage* sink, bool ok, bool cancelled, const wxString& refused)
{
    if (cancelled)
    {
        transaction.End(false);
        MoniteurLine(sink, MoniteurText("Traitement Annulé ..."), advMESSAGE_WARNING);
        return false;
    }
    if (!ok)
    {
        transaction.End(false);
        MoniteurLine(sink, refused, advMESSAGE_ERROR);
        return false;
    }
    // A commit that fails returns false before the success line, so the user is not told the list
    // was imported.
    if (!transaction.End(true))
        return false;
    MoniteurLine(sink, MoniteurText("Traitement Importation Achevée ..."), advMESSAGE_SUCCESS);
    return true;
}

// ---------------------------------------------------------------- instructors

bool myBase::ImportMoniteurs(const wxString& path)
{
    advMessage* sink = GetMessageSink();
    sqlTable* moniteurs = GetTable("Moniteur");
    sqlTable* links = GetTable("Correspondance");
    if (!advTools::Assert(m_engine != nullptr && moniteurs && links))
        return false;
    wxString text;
    // The file is read before the transaction opens: an unreadable file ends the import before any
    // row is deleted.
    if (!ReadTextDetected(path, text))
    {
        MoniteurLine(sink, "Lecture du fichier " + path + " Impossible !", advMESSAGE_ERROR);
        return false;
    }
    myBaseTransaction transaction(*m_engine);
    if (!transaction.IsOpen())
        return false;
    MoniteurLine(sink, MoniteurText("Suppression Eventuelle des anciens moniteurs ..."));
    // Only the links whose Code1 starts with MON are deleted, the prefix given to the links
    // written below; other rows of Correspondance stay. If the first deletion fails the second is
    // not tried, and ImportListLines then reads nothing.
    bool ok = m_engine->Query("Delete From Moniteur") &&
              m_engine->Query("Delete From Correspondance Where Code1 like('MON%')");
    MoniteurLine(sink, MoniteurText("Importation Table Moniteur en cours ..."));
    // These are the base's shared tables and may hold rows from earlier use. Left in place, those
    // rows would be inserted with the first batch.
    moniteurs->RemoveAllRows();
    links->RemoveAllRows();
    const wxString progress = "Lecture Fichier Moniteur " + path + " Ligne ";
    sqlRecord* record = moniteurs->GetRecord();
    sqlRecord* link = links->GetRecord();
    bool cancelled = false;
    wxArrayString f;
    const auto add = [&](int number, const wxString& line) {
        // The first three lines, numbers 0 to 2, are passed over. Later lines need at least ten
        // fields; the eleventh, the Nordic diploma, is optional.
        if (number >= 3)
        {
            advString::Split(f, line, ';', advString::TRIM_BOTH);
            if (f.size() >= 10)
            {
                // One record serves all lines. SetField leaves a column alone when its field is
                // empty, so without this reset the value of the previous instructor would carry
                // over.
                record->SetNull(-1, true);
                SetField(record, "Matric", f[0]);
                SetField(record, "MatricKVB", f[1]);
                SetField(record, "Nom", f[2]);
                SetField(record, "Prenom", f[3]);
                const bool male = f[4] == "M";
                SetField(record, "Sexe", male ? "M" : "F");
                // "M" gives title 1 and "MLE" gives 3; any other text, an empty one included,
                // gives 2. Everything but "M" is stored as sex F.
                SetField(record, "Titre", male ? "1" : (f[4] == "MLE" ? "3" : "2"));
                SetField(record, "Qrx", f[5]);
                SetField(record, "Ecole", f[6]);
                SetField(record, "Statut", f[7]);
                SetNaissance(record, f[8]);
                SetField(record, "Diplome", f[9]);
                if (f.size() >= 11)
                    SetField(record, "Diplome_nordique", f[10]);
                moniteurs->AddRow();
                const long instructor = LeadingNumber(f[0]);
                const long licence = LeadingNumber(f[1]);
                // A link needs both numbers. "00123" and "4567" give the pair MON123 and KVB4567,
                // leading zeros dropped; an instructor without a licence number is still added,
                // but without a link.
                if (instructor > 0 && licence > 0)
                {
                    link->SetNull(-1, true);
                    SetField(link, "Code1", wxString::Format("MON%ld", instructor));
                    SetField(link, "Code2", wxString::Format("KVB%ld", licence));
                    links->AddRow();
                }
            }
        }
    };
    const auto write = [&] { return WriteBatch(*m_engine, {moniteurs, links}); };
    ok = ImportListLines(ok, sink, text, progress, kMoniteurBatch, add, write, cancelled);
    // After a cancel or a refusal, rows that were never stored may remain here, so the shared
    // tables are emptied whatever the outcome.
    moniteurs->RemoveAllRows();
    links->RemoveAllRows();
    return EndListImport(transaction, sink, ok, cancelled,
                         MoniteurText("Importation annulée : les moniteurs précédents sont conservés ..."));
}

// ---------------------------------------------------------------- forerunners

bool myBase::ImportOuvreurs(const wxString& path)
{
    advMessage* sink = GetMessageSink();
    sqlTable* ouvreurs = GetTable("Ouvreur");
    if (!advTools::Assert(m_engine != nullptr && ouvreurs))
        return false;
    wxString text;
    if (!ReadTextDetected(path, text))
    {
        MoniteurLine(sink, "Lecture du fichier " + path + " Impossible !", advMESSAGE_ERROR);
        return false;
    }
    myBaseTransaction transaction(*m_engine);
    if (!transaction.IsOpen())
        return false;
    MoniteurLine(sink, MoniteurText("Suppression Eventuelle des anciens ouvreurs ..."));
    // As for the instructors, a failed deletion makes ImportListLines skip the reading, and
    // EndListImport rolls back.
    bool ok = m_engine->Query("Delete From Ouvreur");
    MoniteurLine(sink, MoniteurText("Importation Table Ouvreur en cours ..."));
    ouvreurs->RemoveAllRows();
    const wxString progress = "Lecture Fichier Ouvreur " + path + " Ligne ";
    sqlRecord* record = ouvreurs->GetRecord();
    bool cancelled = false;
    wxArrayString f;
    // A cancel keeps the previous list whole here too.
    const auto add = [&](int, const wxString& line) {
        advString::Split(f, line, '|', advString::TRIM_BOTH);
        // No heading is skipped here. Six fields are enough; the seventh is stored when present
        // and any further one is ignored, such as an empty piece after the closing '|' that the
        // export writes.
        if (f.size() >= 6)
        {
            record->SetNull(-1, true);
            const char* const columns[] = {"Code",          "Nom",           "Prenom",     "Handicap_alpin",
                                           "Handicap_fond", "Handicap_surf", "Handicap_sx"};
            for (size_t i = 0; i < f.size() && i < std::size(columns); ++i)
                SetField(record, columns[i], f[i]);
            ouvreurs->AddRow();
        }
    };
    ok = ImportListLines(
        ok, sink, text, progress, kOuvreurBatch, add, [&] { return WriteBatch(*m_engine, {ouvreurs}); }, cancelled);
    ouvreurs->RemoveAllRows();
    return EndListImport(transaction, sink, ok, cancelled,
                         MoniteurText("Importation annulée : les ouvreurs précédents sont conservés ..."));
}

// Writes one line per forerunner in the column order ImportOuvreurs reads. The file is created
// before the query runs, so an unwritable path is reported early, and a query that fails has its
// empty file removed.
bool myBase::ExportOuvreurs(const wxString& path)
{
    advMessage* sink = GetMessageSink();
    sqlTable* ouvreurs = GetTable("Ouvreur");
    if (!advTools::Assert(m_engine != nullptr && ouvreurs))
        return false;
    wxFile file;
    bool created = false;
    {
        wxLogNull quiet; // the line below says it
        created = file.Create(path, true);
    }
    if (!created)
    {
        MoniteurLine(sink, "Ouverture Impossible du fichier " + path + " ...", advMESSAGE_ERROR);
        return false;
    }
    MoniteurLine(sink, MoniteurText("Exportation Table Ouvreur en cours ..."));
    // A forerunner is kept when Code matches the Matric of an instructor who has a diploma outside
    // the four listed, or any Nordic diploma. Only a negative result is a failure: no match gives
    // an empty file and still succeeds.
    if (m_engine->SelectIntoTable(ouvreurs,
                                  "Select Ouvreur.* From Ouvreur Where Code In (Select Matric From Moniteur Where "
                                  "(Diplome Is Not Null And Diplome <> '' And Diplome Not In ('SA', 'AF', 'SN', "
                                  "'SE')) Or (Diplome_nordique Is Not Null And Diplome_nordique <> '')) Order By Code",
                                  true, -1) < 0)
    {
        file.Close();
        wxRemoveFile(path);
        return false;
    }
    const char* const columns[] = {"Code",          "Nom",           "Prenom",     "Handicap_alpin",
                                   "Handicap_fond", "Handicap_surf", "Handicap_sx"};
    wxString text;
    for (int row = 0; row < ouvreurs->GetNbRows(); ++row)
    {
        for (const char* column : columns)
            text << ouvreurs->GetCellByName(column, row) << '|';
        text << "\r\n";
    }
    // A character without a place in Windows-1252 becomes '?', so the extra '?' measure the loss:
    // one in the text and three in the bytes mean two characters replaced. Such a loss is only a
    // warning.
    const std::string bytes = advCharset::ToCP1252(text, '?');
    // The characters the set could not hold: the '?' written beyond those
    // of the text.
    const long replaced =
        static_cast<long>(std::count(bytes.begin(), bytes.end(), '?')) - static_cast<long>(text.Freq('?'));
    // Close is checked as well as Write, since an error can surface only when the file is closed.
    if (file.Write(bytes.data(), bytes.size()) != bytes.size() || !file.Close())
    {
        MoniteurLine(sink, "Ouverture Impossible du fichier " + path + " ...", advMESSAGE_ERROR);
        return false;
    }
    if (replaced > 0)
        MoniteurLine(sink,
                     wxString::Format(MoniteurText("Exportation Table Ouvreur : %ld caractère(s) hors de l'alphabet "
                                                   "Windows-1252 écrit(s) '?'"),
                                      replaced),
                     advMESSAGE_WARNING);
    MoniteurLine(sink, MoniteurText("Exportation Table Ouvreur OK ..."), advMESSAGE_SUCCESS);
    return true;
}
