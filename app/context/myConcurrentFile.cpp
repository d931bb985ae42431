// The competitor text file of myConcurrentImport: export, import and the
// merge of a competition backup.
#include <algorithm>
#include <chrono>
#include <memory>
#include <unordered_map>

#include <wx/ffile.h>
#include <wx/log.h>

#include "advCharset.h"
#include "advMessage.h"
#include "advPrompt.h"
#include "advString.h"
#include "myBase.h"
#include "myBaseTransaction.h"
#include "myConcurrentImport.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace myConcurrentImport
{
namespace cc = myConcurrentChecks;

namespace
{
wxString Utf8(const char* text)
{
    return wxString::FromUTF8(text);
}

const char* const kCaptionImport = "Information Importation des concurrents";

// Positions 6 to 12 (address) and 13 to 22 (registration), from 1.
const wchar_t* const kAdresseColumns[] = {L"Adresse1", L"Adresse2", L"Code_postal", L"Ville",
                                          L"Adresse3", L"Tel",      L"Email"};
const wchar_t* const kResultatColumns[] = {L"Dossard", L"Nation", L"Comite",  L"Club",  L"Groupe",
                                           L"Equipe",  L"Point",  L"Critere", L"Categ", L"Distance"};
constexpr int kFirstAdresse = 6;
constexpr int kFirstResultat = 13;
// Each run takes four fields from here (chrono, penalty, time, rank), so run 1 begins at 23 and
// run 2 at 27. HeaderLine, the export and the import all rely on this layout.
constexpr int kFirstRun = 23;

wxString Num(long n)
{
    return advString::FromLong(n);
}

// The leading digits of a text as a number (0 when it begins with none);
// `digits` receives how many were read.
long LeadingDigits(const wxString& text, size_t from = 0, size_t* digits = nullptr)
{
    // The value is capped at 2000000000 at each digit, so a long row of digits can't overflow and
    // the result fits a 32-bit long. Digits past the cap are still counted in `digits`.
    long long value = 0;
    size_t i = from;
    for (; i < text.length() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<long long>(value * 10 + (text[i] - '0'), 2000000000LL);
    if (digits)
        *digits = i - from;
    return static_cast<long>(value);
}

void Box(const wxString& text)
{
    advPrompt::Box(text, kCaptionImport, wxOK | wxICON_ERROR);
}

// The lines of a text: CR LF, LF or CR end a line.
std::vector<wxString> TextLines(const wxString& text)
{
    // Empty lines are kept in the result, so that index + 1 is the line number in the file, which
    // the import shows in its messages. A last line without a line end is taken too.
    std::vector<wxString> lines;
    size_t start = 0;
    const size_t n = text.length();
    for (size_t i = 0; i < n; ++i)
    {
        const wxUniChar c = text[i];
        if (c != '\r' && c != '\n')
            continue;
        lines.push_back(text.substr(start, i - start));
        // CR LF counts as one end. Without this skip the LF would give an extra empty line and
        // shift the numbers of the lines that follow.
        if (c == '\r' && i + 1 < n && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.push_back(text.substr(start));
    return lines;
}

bool ReadFile(const wxString& path, std::string& bytes)
{
    wxFFile file;
    {
        // wxWidgets would report a failed open by itself; it is silenced here because the caller
        // shows its own box.
        wxLogNull quiet;
        if (!wxFileExists(path) || !file.Open(path, "rb"))
            return false;
    }
    const wxFileOffset length = file.Length();
    if (length < 0)
        return false;
    bytes.resize(static_cast<size_t>(length));
    // An empty file is a success with no bytes. Otherwise a short read counts as a failure, so the
    // caller gets the whole file or nothing.
    return length == 0 || file.Read(bytes.data(), bytes.size()) == bytes.size();
}
} // namespace

// ---------------------------------------------------------------- the form

wxString HeaderLine(int runs)
{
    // The leading "#" makes ImportConcurrents skip this line when an exported file is read back.
    // The order of the titles must stay that of `names` in ExportConcurrents.
    wxString line = "# Code Coureur|Sexe|Nom|Prenom|An|Adresse 1|Adresse 2|Code Postal|Ville|Adresse 3|Tel|Email|"
                    "Dossard|Nation|Comite|Club|Groupe|Equipe|Point|Critere|Categorie|Distance|";
    for (int n = 1; n <= runs; ++n)
        line += "Tps Chrono M" + Num(n) + Utf8("|Pénalite M") + Num(n) + "|Tps M" + Num(n) + "|Clt M" + Num(n) + "|";
    line += "Tps Total|Clt Total|Point Course|";
    return line;
}

namespace
{
// SplitLine into `fields`, whose texts keep their storage from line to line.
void SplitLineInto(const wxString& line, wxUniChar separator, std::vector<wxString>& fields)
{
    // The line is cut in place through its character buffer, and `chars` stays valid because
    // `line` isn't changed here.
    const wchar_t* const chars = line.wc_str();
    const size_t n = line.length();
    const auto bar = static_cast<wchar_t>(separator.GetValue());
    // The blanks around a field are dropped, as Trim drops them.
    const auto blank = [](wchar_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    size_t count = 0;
    size_t start = 0;
    // The loop goes one step past the last character, so that the end of the line closes the last
    // field. An empty line therefore gives one empty field.
    for (size_t i = 0; i <= n; ++i)
    {
        if (i < n && chars[i] != bar)
            continue;
        size_t first = start;
        size_t last = i;
        while (first < last && blank(chars[first]))
            ++first;
        while (last > first && blank(chars[last - 1]))
            --last;
        // A field left from the previous line is overwritten and keeps its storage; a new one is
        // added only when this line has more fields than that one.
        if (count < fields.size())
            fields[count].assign(chars + first, last - first);
        else
            fields.emplace_back(chars + first, last - first);
        ++count;
        start = i + 1;
    }
    // Fields left over from a longer previous line are cut off here; otherwise they would be read
    // as part of this one. After that a single empty last field is dropped, so "a||" still gives
    // two fields, the second one empty.
    fields.resize(count);
    // "a|b|" holds two fields.
    if (fields.size() > 1 && fields.back().empty())
        fields.pop_back();
}
} // namespace

std::vector<wxString> SplitLine(const wxString& line, wxUniChar separator)
{
    std::vector<wxString> fields;
    SplitLineInto(line, separator, fields);
    return fields;
}

wxUniChar FindSeparator(const wxString& line)
{
    // The separators are tried in this order, and the first that cuts the line into five fields or
    // more wins. Five is also the least ImportConcurrents accepts for a line; 0 means that none
    // fits.
    for (const wxUniChar separator : {wxUniChar('|'), wxUniChar('\t'), wxUniChar(';')})
        if (SplitLine(line, separator).size() >= 5)
            return separator;
    return 0;
}

wxString ImportCode(const wxString& field, const wxString& entity,
                    const std::function<bool(const wxString&)>& licensed)
{
    wxString code = field;
    code.Trim(true).Trim(false);
    if (code.empty())
        return code;
    // A letter of origin and a number: the origin's prefix and the number
    // (F0123 gives KVB%123, F12AB gives KVB%12).
    static const std::pair<wxUniChar, const char*> origins[] = {
        {'E', "ETR%"}, {'F', "KVB%"}, {'I', "FIS%"}, {'L', "LCN%"}, {'T', "TIC%"}};
    // The letters are compared as they stand, so a lower-case "f0123" is not converted. The loop
    // stops at the first matching letter, whether or not a number follows it.
    if (code.length() >= 2)
        for (const auto& [letter, prefix] : origins)
        {
            if (code[0] != letter)
                continue;
            // Leading zeros are lost and what follows the digits is dropped. When the number is 0,
            // as in "FABC" or "F000", the code stays as it was.
            const long number = LeadingDigits(code, 1);
            if (number > 0)
                code = prefix + Num(number);
            break;
        }
    // A number: the entity's code.
    if (LeadingDigits(code) > 0)
    {
        code = entity + code;
        // A KVB code that no licence holder has gets another prefix, chosen by its whole length.
        // With entity KVB, 1234567 gives the ten characters KVB1234567 and becomes TIC1234567,
        // while 12345678 gives eleven and becomes LCN12345678. Without a `licensed` function, no
        // code counts as licensed.
        if (entity == "KVB" && !(licensed && licensed(code)))
            code = (code.length() > 10 ? "LCN" : "TIC") + code.Mid(3);
    }
    return code;
}

wxString ImportYear(const wxString& field, const wxString& season)
{
    size_t digits = 0;
    const long year = LeadingDigits(field, 0, &digits);
    // Only a field made of one or two digits and nothing else is completed to a full year with the
    // season's help. "1985", "85a" and an empty field are given back as they are.
    if (field.empty() || digits == 0 || digits > 2 || digits != field.length())
        return field;
    return Num(myBase::FullYear(static_cast<int32_t>(year), season));
}

// ---------------------------------------------------------------- export

bool ExportConcurrents(myBase& base, const wxString& path, advMessage* sink)
{
    // At least one run is written, so the columns of run 1 are there even when the event gives no
    // number of runs.
    const int runs = std::max(1, base.GetNombreDeManche());
    const int event = base.GetCodeEvenement();
    wxFFile file;
    {
        wxLogNull quiet;
        file.Open(path, "wb");
    }
    // The file is opened before any data is loaded, so a path that can't be written ends the
    // export here. Opening with "wb" has already emptied a file that was there.
    if (!file.IsOpened())
    {
        advPrompt::Box(Utf8("Création impossible du fichier ") + path, "Information Exportation des concurrents",
                       wxOK | wxICON_ERROR);
        return false;
    }
    // The event is loaded and ranked in a copy of the base, apart from the object the caller works
    // with.
    myBase copy(base);
    copy.LoadEvenementData(event, 1, 1);
    const std::unique_ptr<sqlTable> ranking(copy.CreateTableRanking(1, wxString(), wxString(), true));
    sqlTable* adresses = copy.LoadTableEpreuve("Resultat_Adresse", event, 0);
    std::unordered_map<wxString, int> adresseOf;
    if (adresses)
    {
        // The rows are walked from last to first, so when a code has several address rows the
        // first one is what the map holds in the end.
        const int column = adresses->GetIndexColumn("Code_coureur");
        for (int row = adresses->GetNbRows() - 1; row >= 0 && column >= 0; --row)
            adresseOf[adresses->GetCell(column, row)] = row;
    }

    std::string out;
    int unmapped = 0;
    const auto write = [&out, &unmapped](const wxString& line) {
        bool ok = true;
        const std::string bytes = advCharset::ToCP1252(line, '?', &ok);
        // The "?" already in the line are taken off the count: a line with one "?" and one
        // unmappable character comes out with two, and 2 - 1 gives one replaced character.
        if (!ok)
            unmapped += static_cast<int>(std::count(bytes.begin(), bytes.end(), '?') - line.Freq('?'));
        out += bytes;
        out += "\r\n";
    };
    write(HeaderLine(runs));

    // These names follow the fields of HeaderLine one for one. The place in the list decides which
    // table a value comes from, so a column can't be added to one side alone.
    std::vector<wxString> names = {"Code_coureur", "Sexe", "Nom", "Prenom", "An"};
    for (const wchar_t* column : kAdresseColumns)
        names.emplace_back(column);
    names.insert(names.end(), std::begin(kResultatColumns), std::end(kResultatColumns));
    for (int n = 1; n <= runs; ++n)
        for (const char* column : {"Tps_chrono", "Penalite", "Tps", "Clt"})
            names.push_back(column + Num(n));
    for (const char* column : {"Tps", "Clt", "Pts"})
        names.emplace_back(column);

    std::vector<int> columns;
    for (size_t k = 0; k < names.size(); ++k)
    {
        // `k` counts from 0 and the positions from 1, so the address columns are k = 5 to 11. The
        // other fields come from the ranking.
        const bool address = k >= kFirstAdresse - 1 && k < kFirstResultat - 1;
        const sqlTable* source = address ? adresses : ranking.get();
        // A missing table or column is noted as -1 and leaves its field empty in each line, rather
        // than stopping the export.
        columns.push_back(source ? source->GetIndexColumn(names[k]) : -1);
    }
    int cleaned = 0;
    // Without a ranking no row is written and the file holds the header alone.
    for (int row = 0; ranking && row < ranking->GetNbRows(); ++row)
    {
        const wxString code = ranking->GetCellByName("Code_coureur", row);
        const auto found = adresseOf.find(code);
        const int adresseRow = found == adresseOf.end() ? -1 : found->second;
        wxString line;
        // In the loop below, Replace must stay on the left of the ||, since it also does the
        // cleaning. On the right it would be skipped once `changed` is true, and later separators
        // would stay in the line.
        bool changed = false;
        for (size_t k = 0; k < names.size(); ++k)
        {
            const bool address = k >= kFirstAdresse - 1 && k < kFirstResultat - 1;
            const sqlTable* source = address ? adresses : ranking.get();
            const int sourceRow = address ? adresseRow : row;
            wxString value;
            if (source && columns[k] >= 0 && sourceRow >= 0 && !source->IsCellNull(columns[k], sourceRow))
                value = source->GetCellByName(names[k], sourceRow);
            // A separator or a line end inside a value would shift the
            // fields that follow it.
            for (const wxUniChar bad : {wxUniChar('|'), wxUniChar('\r'), wxUniChar('\n')})
                changed = value.Replace(wxString(bad), " ") > 0 || changed;
            // The bar is added for an empty value too; this keeps the following fields at their
            // positions.
            line += value;
            line += '|';
        }
        if (changed)
        {
            ++cleaned;
            advMessage::SafeAddLineWarning(sink, "Exportation : " + code + Utf8(" : \"|\" ou fin de ligne remplacé par un "
                                                                             "blanc"));
        }
        write(line);
    }
    // The text goes out in one write, and the file is closed within the test because buffered
    // bytes may reach the disk, and fail, only at that moment.
    const bool written = file.Write(out.data(), out.size()) == out.size() && file.Close();
    if (!written)
    {
        advPrompt::Box(Utf8("Écriture impossible du fichier ") + path, "Information Exportation des concurrents",
                       wxOK | wxICON_ERROR);
        return false;
    }
    if (unmapped > 0)
        advMessage::SafeAddLineWarning(
            sink, wxString::Format(Utf8("Exportation : %d caractère(s) hors du jeu Windows-1252 remplacé(s) par \"?\""),
                                   unmapped));
    advPrompt::Box(Utf8("Exportation Terminée ..."), "Information", wxOK | wxICON_INFORMATION);
    return true;
}

// ---------------------------------------------------------------- import

int64_t NowMs()
{
    // A clock set in the hook takes the place of the system clock, which lets a caller fix the
    // time that ImportSauvegarde derives its offset from.
    if (const Clock clock = ClockHook::Get())
        return clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

namespace
{
void ImportEnd(const cc::Page& page, const Report& report)
{
    ReportEnd(page.sink, "Importation Concurrents", report);
    advPrompt::Box(Utf8("Importation Terminée ..."), "Information", wxOK | wxICON_INFORMATION);
}

// The circuit member of a "QRX" code updated or inserted from the line.
bool WriteMembre(myBase& base, RegistrationWriter& writer, const wxString& code)
{
    sqlTable* brisalp = base.GetTable("Brisalp");
    sqlEngine* engine = base.GetEngine();
    if (!brisalp || !engine)
        return false;
    sqlRecord& member = *brisalp->GetRecord();
    // The lookup and the setters below work in the table's own record, so its content is copied
    // first and given back before the method ends, whether the write succeeds or not.
    const sqlRecord kept(member);
    // The member's number is what follows the three letters: QRX123 gives 123.
    const wxString number = code.Mid(3);
    const bool found = base.GetBrisalp(number);
    member.SetNull(-1);
    std::vector<int> columns;
    const auto set = [&](const char* column, const wxString& text) {
        const int index = member.GetIndex(column);
        if (index < 0)
            return;
        // On an update an empty text therefore clears the stored value, because the column is set
        // to null and still listed for writing.
        if (text.empty())
            member.SetNull(index);
        else
            member.Set(index, text);
        // An insert leaves the null columns out.
        if (found || !text.empty())
            columns.push_back(index);
    };
    const sqlRecord& line = writer.Resultat();
    // The line holds only a year, so the birth date is put on its first day: 1985 gives
    // 1985/01/01.
    const wxString year = line.GetStringByName("An");
    set("Code", number);
    set("Nom", line.GetStringByName("Nom"));
    set("Prenom", line.GetStringByName("Prenom"));
    set("Sexe", line.GetStringByName("Sexe"));
    set("Naissance", year.empty() ? wxString() : year + "/01/01");
    set("Point", line.GetStringByName("Point"));
    // For a member already stored, the address is written only when the line brought one;
    // otherwise a short line would wipe it. The registration's Adresse3 goes into the member's
    // Pays.
    if (!found || writer.HasAdresse())
    {
        const sqlRecord& adresse = writer.Adresse();
        for (const char* column : {"Adresse1", "Adresse2", "Code_postal", "Ville"})
            set(column, adresse.GetStringByName(column));
        set("Pays", adresse.GetStringByName("Adresse3"));
    }
    // Only the listed columns are written, so those that the line says nothing about keep their
    // stored values.
    const bool ok = engine->TableFlushColumns(brisalp, -1, columns);
    kept.CopyTo(member);
    return ok;
}
} // namespace

bool ImportConcurrents(cc::Page& page, const wxString& path, Report* report)
{
    // A backup holds whole tables instead of text lines, so it takes its own path and none of the
    // checks below apply to it.
    if (myBase::IsFichierSauvegarde(path))
        return ImportSauvegarde(page, path, report);
    Report local;
    Report& counts = report ? *report : local;
    std::string bytes;
    if (!page.base || !ReadFile(path, bytes))
    {
        Box("Ouverture impossible du fichier " + path);
        return false;
    }
    myBase& base = *page.base;
    // The bytes are read as Windows-1252, the character set ExportConcurrents writes.
    const std::vector<wxString> lines = TextLines(advCharset::FromCP1252(bytes));
    const int runs = std::max(1, base.GetNombreDeManche());
    const wxString entity = base.GetCodeEntite();
    const wxString season = base.GetActiveSaison();
    const auto licensed = [&base](const wxString& code) {
        const sqlRecord* coureur = base.GetCoureur(code);
        return coureur && !coureur->IsNullByName("Code_coureur");
    };
    sqlRecord* coureur = base.GetRecord("Coureur");
    // The licence lookups of `licensed` go through the base's Coureur record, so its content is
    // copied here and put back after the last line.
    const std::unique_ptr<sqlRecord> keptCoureur(coureur ? new sqlRecord(*coureur) : nullptr);
    advMessage::SafeAddLine(page.sink, "Importation Concurrents : Ligne 0", 0);

    RegistrationWriter writer(page);
    if (!writer.IsReady())
        return false;
    // The columns found once, not once a line.
    const auto resultatIndex = [&writer](const wchar_t* name) { return writer.Resultat().GetIndex(name); };
    const int sexeColumn = resultatIndex(L"Sexe"), nomColumn = resultatIndex(L"Nom"),
              prenomColumn = resultatIndex(L"Prenom"), anColumn = resultatIndex(L"An");
    const wxString chronoColumn(L"Tps_chrono"), penaliteColumn(L"Penalite");
    std::vector<int> adresseColumns, resultatColumns;
    for (const wchar_t* name : kAdresseColumns)
        adresseColumns.push_back(writer.Adresse().GetIndex(name));
    for (const wchar_t* name : kResultatColumns)
        resultatColumns.push_back(resultatIndex(name));
    {
        myBaseTransaction transaction(*base.GetEngine());
        // The separator is found on the first line that is neither empty nor a "#" line, and then
        // holds for the rest of the file.
        wxUniChar separator = 0;
        std::vector<wxString> fields;
        for (size_t index = 0; transaction.IsOpen() && index < lines.size(); ++index)
        {
            const wxString number = Num(static_cast<long>(index) + 1);
            advMessage::SafeSetProgression(page.sink, L"Importation Concurrents : Ligne " + number);
            const wxString& text = lines[index];
            if (text.empty() || text[0] == '#')
                continue;
            if (separator == 0)
            {
                // The first data line settles this, so no registration has been written yet when
                // the loop is left here.
                separator = FindSeparator(text);
                if (separator == 0)
                {
                    Box("Le fichier " + path + Utf8(" n'est pas un fichier d'Inscription des concurrents valide !"));
                    break;
                }
            }
            SplitLineInto(text, separator, fields);
            const auto where = [&number, &path] { return L"Ligne " + number + L" du fichier " + path; };
            // Code, sex, name, first name and year must be there; the fields after them may be
            // missing. A bad line is counted as refused and the next one is still read.
            if (fields.size() < 5)
            {
                Box(where() + Utf8(" n'est pas valide !"));
                ++counts.refused;
                continue;
            }
            // The sex may come as a letter in either case or as a number: 1 gives M, 2 and 3 give
            // F.
            wxString sexe = fields[1].Upper();
            if (sexe == L"1")
                sexe = L"M";
            else if (sexe == L"2" || sexe == L"3")
                sexe = L"F";
            if (sexe != L"M" && sexe != L"F")
            {
                Box(where() + " : Sexe " + sexe + Utf8(" non valide !"));
                ++counts.refused;
                continue;
            }
            // One of the two names is enough; only a line with neither is refused.
            if (fields[2].empty() && fields[3].empty())
            {
                Box(where() + Utf8(" : Nom - Prénom vide !"));
                ++counts.refused;
                continue;
            }
            writer.Start();
            writer.SetResultatAt(sexeColumn, sexe);
            writer.SetResultatAt(nomColumn, fields[2]);
            writer.SetResultatAt(prenomColumn, fields[3]);
            writer.SetResultatAt(anColumn, ImportYear(fields[4], season));
            // A field the line doesn't reach is not set at all, whereas an empty one is passed on
            // as empty text. With seven fields, only Adresse1 and Adresse2 are set.
            for (size_t k = 0; k < adresseColumns.size(); ++k)
                if (fields.size() >= kFirstAdresse + k)
                    writer.SetAdresseAt(adresseColumns[k], fields[kFirstAdresse - 1 + k]);
            for (size_t k = 0; k < resultatColumns.size(); ++k)
                if (fields.size() >= kFirstResultat + k)
                    writer.SetResultatAt(resultatColumns[k], fields[kFirstResultat - 1 + k]);
            for (int n = 1; n <= runs; ++n)
            {
                // Positions count from 1, so the chrono is at index position - 1 and the penalty
                // at index position. The time and rank that follow them in an exported file are
                // not read.
                const size_t position = kFirstRun + 4 * static_cast<size_t>(n - 1);
                if (fields.size() < position)
                    break;
                writer.SetManche(n, chronoColumn, fields[position - 1]);
                if (fields.size() >= position + 1)
                    writer.SetManche(n, penaliteColumn, fields[position]);
            }
            wxString code = ImportCode(fields[0], entity, licensed);
            // A line without a code gets a new one beginning with "EXT".
            if (code.empty())
                code = cc::NewCode(page, "EXT");
            // Failed is the starting value, so a line for which no new code could be made is
            // counted as failed without a write.
            RegistrationWriter::Written written = RegistrationWriter::Written::Failed;
            if (!code.empty())
                written = writer.Write(code);
            // The member is written after the registration, because WriteMembre reads the line's
            // values from the writer. If it fails, the line counts as failed.
            if (written == RegistrationWriter::Written::Done && code.StartsWith(L"QRX") &&
                !WriteMembre(base, writer, code))
                written = RegistrationWriter::Written::Failed;
            switch (written)
            {
            case RegistrationWriter::Written::Done: ++counts.written; break;
            case RegistrationWriter::Written::Refused: ++counts.refused; break;
            case RegistrationWriter::Written::Failed:
                ++counts.failed;
                advMessage::SafeAddLineError(page.sink, where() + " : " + code + Utf8(" non enregistré"));
                break;
            }
        }
        // The transaction is ended with success whatever the counts are: a refused or failed line
        // doesn't undo the others.
        transaction.End(true);
    }
    if (coureur && keptCoureur)
        keptCoureur->CopyTo(*coureur);
    ImportEnd(page, counts);
    return true;
}

bool ImportSauvegarde(cc::Page& page, const wxString& path, Report* report)
{
    Report local;
    Report& counts = report ? *report : local;
    myBase* base = page.base;
    sqlEngine* engine = base ? base->GetEngine() : nullptr;
    sqlTable* resultat = base ? base->GetTable("Resultat") : nullptr;
    if (!engine || !resultat)
        return false;
    const int event = base->GetCodeEvenement();
    // This is a number of seconds from 0 to 268435, taken once for the whole import so that the
    // same EQU code gets the same new number in both tables.
    const int64_t offset = (NowMs() % 0xFFFFFFF) / 1000;
    myBase copy(*base);
    // The backup is loaded into a copy, so its rows don't replace the tables of the page's base.
    copy.LoadSauvegardeFile(path, true, false);
    sqlRecord& current = *resultat->GetRecord();
    const sqlRecord kept(current);
    {
        myBaseTransaction transaction(*engine);
        for (const char* name : {"Resultat", "Resultat_Equipe"})
        {
            sqlTable* table = copy.GetTable(name);
            // A missing table or column gives -1, and the loop then passes over that table.
            const int eventColumn = table ? table->GetIndexColumn("Code_evenement") : -1;
            const int codeColumn = table ? table->GetIndexColumn("Code_coureur") : -1;
            for (int row = 0; transaction.IsOpen() && eventColumn >= 0 && codeColumn >= 0 && row < table->GetNbRows();
                 ++row)
            {
                // The rows are moved to the current event. This and the new code must come before
                // RowExists and TableFlush, which work on the changed row.
                table->SetCell(eventColumn, row, Num(event));
                wxString code = table->GetCell(codeColumn, row);
                code.Trim(true).Trim(false);
                wxString rest;
                // EQU numbers are shifted to keep clear of those already in the event: with an
                // offset of 1000, EQU12 becomes EQU1012.
                if (code.StartsWith("EQU", &rest))
                    code = "EQU" + Num(LeadingDigits(rest) + static_cast<long>(offset));
                table->SetCell(codeColumn, row, code);
                if (wxString(name) == "Resultat")
                {
                    // The row goes into the current record first, because the rights check looks
                    // at that record.
                    table->CopyRowToRecord(row, &current);
                    int action = cc::kModification;
                    // Whether the row is new matters only for the rights, so the database is asked
                    // only when it isn't the local one.
                    if (page.database != cc::Database::Local && !engine->RowExists(table, row))
                        action = cc::kCreation;
                    if (!cc::CheckRights(page, action))
                    {
                        ++counts.refused;
                        continue;
                    }
                }
                if (engine->TableFlush(table, row, 0))
                    ++counts.written;
                else
                    ++counts.failed;
            }
        }
        transaction.End(true);
    }
    // The record was overwritten by each row checked, so its first content is put back.
    kept.CopyTo(current);
    ImportEnd(page, counts);
    return true;
}
} // namespace myConcurrentImport
