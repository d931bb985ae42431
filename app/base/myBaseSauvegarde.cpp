// The competition backup: the text form of one event with everything that
// hangs on it (races, runs, settings, competitors, times, the reference rows
// its first race names), written from the database and restored into it as
// an event of its own; the timing records copied from one event into
// another; backup files, ZIP archives of them and their upload; and the
// loading of a delimited text file into any table.
//
// The text carries no column names: each table is one dump block whose rows
// are matched to the columns by position, so the writer records its schema
// version in the event row (Key_hdd) and the reader refuses a text of a newer
// version. A restore is one transaction: it is stored whole or not at all.
#include <algorithm>
#include <memory>
#include <string>

#include <wx/filename.h>
#include <wx/strconv.h>
#include <wx/stream.h>
#include <wx/wfstream.h>

#include "advAppServices.h"
#include "advCharset.h"
#include "advMessage.h"
#include "advPrompt.h"
#include "advString.h"
#include "advTools.h"
#include "myBase.h"
#include "myBaseLines.h"
#include "myBaseTransaction.h"
#include "myBaseWhere.h"
#include "sqlCURL.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace
{
// Reading looks for this mark anywhere in the first line of a text, so characters ahead of it on
// that line do no harm. It opens with the same two characters as the header line of a table block,
// but is consumed before the block loop starts.
const char* const kHeader = "\\{KVB-NEVAR-SAV-v1}\\";

// The settings tables of the event written after its races (when the
// database has them), and renumbered and inserted after the event row.
const char* const kEventTables[] = {"Evenement_Officiel",    "Evenement_Contact",      "Evenement_Parametre",
                                    "Evenement_Inscription", "Evenement_TicketCourse", "Evenement_Challenge"};

// The tables inserted after the event row, in their order.
const char* const kRaceTables[] = {"Epreuve",
                                   "Epreuve_Alpine",
                                   "Epreuve_Alpine_Manche",
                                   "Epreuve_Alpine_Manche_Ouvreur",
                                   "Epreuve_Nordique",
                                   "Evenement_Officiel",
                                   "Evenement_Contact",
                                   "Evenement_Parametre",
                                   "Evenement_Inscription",
                                   "Evenement_TicketCourse",
                                   "Evenement_Transfert",
                                   "Epreuve_Transfert",
                                   "Evenement_Challenge",
                                   "EpreuveEvenement_Challenge"};

// The competitors' tables written after them, and those of the times.
const char* const kCompetitorTables[] = {"Resultat_Notation", "Resultat_Adresse"};
const char* const kTimeTables[] = {"Resultat_Manche",  "Resultat_Inter",     "Resultat_Equipe", "Resultat_Chrono",
                                   "Depart_Chrono",    "Resultat_Parallele", "Resultat_Duel",   "Resultat_Qualif",
                                   "Resultat_Passage", "Resultat_Time"};

// The results restored, in their order (the passages and times of the live
// results are written but not taken back).
const char* const kResultTables[] = {"Resultat",        "Resultat_Adresse",   "Resultat_Equipe",   "Resultat_Inter",
                                     "Resultat_Manche", "Resultat_Saut",      "Resultat_Notation", "Resultat_Chrono",
                                     "Depart_Chrono",   "Resultat_Parallele", "Resultat_Duel",     "Resultat_Qualif"};

// Column blanked on both ways through a backup: set to null before the transfer rows are written,
// and to an empty text before restored rows are inserted.
const char* const kPassword = "Mot_de_passe";

// For literals with accents: the plain conversion from const char* to wxString goes through the
// current locale and could garble them, while this one reads them as UTF-8 whatever the machine.
wxString Utf8(const char* text)
{
    return wxString::FromUTF8(text);
}

void Line(advMessage* sink, const wxString& text, int type = advMESSAGE_PLAIN)
{
    advMessage::SafeAddLine(sink, text, type);
}

// The text (lines ending in "\n") as the bytes of the encoding, every line
// ending in CR LF. A character Windows-1252 cannot hold becomes "?" and is
// counted in `lost`.
bool Encode(const wxString& text, wxFontEncoding encoding, std::string& bytes, size_t& lost)
{
    // Losses are counted in the Windows-1252 branch only; for the other encodings the count stays
    // 0.
    lost = 0;
    std::string plain;
    if (encoding == wxFONTENCODING_UTF8)
        plain = advCharset::ToUTF8(text);
    else if (encoding == wxFONTENCODING_CP1252 || encoding == wxFONTENCODING_SYSTEM ||
             encoding == wxFONTENCODING_DEFAULT)
    {
        plain = advCharset::ToCP1252(text);
        // Every "?" the text did not hold stands for a lost character.
        const size_t before = static_cast<size_t>(std::count(text.begin(), text.end(), wxUniChar('?')));
        const size_t after = static_cast<size_t>(std::count(plain.begin(), plain.end(), '?'));
        // Example: a text with one "?" of its own and two characters the set cannot hold gives
        // three "?" in the bytes, so 3 - 1 = 2 are lost. The caller warns about them but still
        // writes the text.
        lost = after - before;
    }
    else
    {
        wxCSConv conv(encoding);
        const wxCharBuffer buffer = text.mb_str(conv);
        // A failed conversion gives an empty buffer. An empty result therefore counts as failure
        // only when the text had something in it.
        if (!buffer.data() || (buffer.length() == 0 && !text.empty()))
            return false;
        plain.assign(buffer.data(), buffer.length());
    }
    bytes.clear();
    // Room for one added CR per 16 bytes: 1600 bytes reserve 1700. It merely spares reallocations;
    // with shorter lines the string grows by itself.
    bytes.reserve(plain.size() + plain.size() / 16);
    for (const char c : plain)
    {
        // The CR is added without a look at the character before, so the text passed in must end
        // its lines with a bare "\n"; a CR LF already there would come out as CR CR LF.
        if (c == '\n')
            bytes += '\r';
        bytes += c;
    }
    return true;
}

// The inverse of Encode with the same choice of branches: the system and default encodings mean
// Windows-1252 on both sides, so a backup does not depend on the locale of the machine that reads
// it.
wxString Decode(const std::string& bytes, wxFontEncoding encoding)
{
    if (encoding == wxFONTENCODING_UTF8)
        return advCharset::FromUTF8(bytes);
    if (encoding == wxFONTENCODING_CP1252 || encoding == wxFONTENCODING_SYSTEM || encoding == wxFONTENCODING_DEFAULT)
        return advCharset::FromCP1252(bytes);
    wxCSConv conv(encoding);
    return wxString(bytes.data(), conv, bytes.size());
}

// Gathers the stream in pieces of up to 64 KB. LastRead gives the size of each piece, since the
// last one is usually shorter than the buffer, and a read of nothing ends the loop even where the
// stream has not reported its end.
std::string ReadAll(wxInputStream& input)
{
    std::string bytes;
    char buffer[65536];
    while (input.IsOk() && !input.Eof())
    {
        input.Read(buffer, sizeof buffer);
        const size_t n = input.LastRead();
        if (n == 0)
            break;
        bytes.append(buffer, n);
    }
    return bytes;
}

// The block of a table that has rows.
void AddBlock(wxString& text, const sqlTable* table)
{
    // A null table is passed over like an empty one, and neither leaves a header in the text. The
    // reader empties its tables first, so a table without a block simply stays empty there.
    if (table && table->GetNbRows() > 0)
        table->GetDump(text, true);
}

// The schema version of a provenance key ("program/version/machine/suffix");
// 0 when the key holds none.
int KeyVersion(const wxString& key)
{
    // The '\0' turns off wxSplit's escape character, so a backslash in the key is an ordinary
    // character. "5.2/57/ABC/x" splits into four parts and gives version 57.
    const wxArrayString parts = wxSplit(key, '/', '\0');
    long version = 0;
    // Fewer than three parts, a second part that is not a number, or a number below 1 all give 0.
    // ReadSauvegarde takes 0 as unknown and applies neither of its version tests.
    if (parts.size() < 3 || !parts[1].ToLong(&version) || version <= 0)
        return 0;
    return static_cast<int>(version);
}

// The block being read: its table (none for one the base lacks), its
// announced count and its row lines.
struct Block
{
    // Points to a table of the base, which the block does not own. Null also means that no block
    // is open: before the first header, after a closed block, or for a name the base lacks.
    sqlTable* table = nullptr;
    wxString name;
    long announced = 0;
    wxString rows;
};

// Reads the rows of the block into its table and warns when their number
// is not the one announced.
// False when the block holds fewer rows than its header announced.
bool CloseBlock(Block& block, advMessage* sink)
{
    // Nothing to check without a table. This is the case at the first header, when no block has
    // been opened yet, and after a block whose name the base does not know.
    if (!block.table)
        return true;
    // The rows are parsed here in one go, not while the lines are being read.
    const int read = block.table->AppendDumpLines(block.rows, 0, true);
    if (read != block.announced)
        Line(sink,
             wxString::Format(Utf8("Table %s : %d ligne(s) lue(s) contre %ld ligne(s) attendue(s) ! "), block.name,
                              read, block.announced),
             advMESSAGE_WARNING);
    block.table = nullptr;
    block.rows.clear();
    // Both differences give the warning, but only missing rows count as a failure: 8 read for 10
    // announced returns false, 12 read for 10 returns true.
    return read >= block.announced;
}

// A condition a script gives to delete rows: a Where clause whose values are
// bound, never a second statement or a comment.
bool IsSafeCondition(const wxString& condition)
{
    // A plain search of the text that knows nothing of quotes: a value containing ";" or "--"
    // between quotes is refused too, and has to be given as a bound "?" instead. An empty
    // condition passes.
    return !condition.Contains(";") && !condition.Contains("--") && !condition.Contains("/*");
}
} // namespace

// ---------------------------------------------------------------- writing

bool myBase::WriteSauvegarde(wxOutputStream& output, wxFontEncoding encoding, int event, const wxString& suffix)
{
    advMessage* sink = GetMessageSink();
    Line(sink, Utf8("Sauvegarde des Paramètres ..."));
    // The whole backup is built in this text, and nothing reaches the stream before flush. The
    // blocks follow the order of the calls below, while the order of insertion on a restore is set
    // separately by RestoreSauvegarde.
    wxString text = wxString(kHeader) + "\n";
    // Encodes and writes the text in one go, then closes the stream, so it can run once per backup
    // and must come last on each path. When the encoding fails, nothing is written.
    const auto flush = [&]() {
        std::string bytes;
        size_t lost = 0;
        const bool encoded = Encode(text, encoding, bytes, lost);
        const bool written = encoded && output.WriteAll(bytes.data(), bytes.size()) && output.IsOk();
        if (lost > 0)
            Line(sink,
                 wxString::Format(Utf8("Sauvegarde : %zu caractère(s) hors du jeu Windows-1252 écrit(s) \"?\""), lost),
                 advMESSAGE_WARNING);
        // Close stands first so that it also runs after a failed write; with the operands swapped,
        // && would skip it and leave the stream open.
        return output.Close() && written;
    };

    sqlTable* events = LoadEvenement(event);
    if (!events || events->GetNbRows() == 0)
    {
        Line(sink, wxString::Format("Code Evenement %d Inexistant ...", event), advMESSAGE_ERROR);
        // Even for an unknown event the stream gets the header line and is closed. The false
        // result makes SaveSauvegardeFile delete that file.
        flush();
        return false;
    }
    // The base version must stay the second part, where KeyVersion looks for it. The key goes into
    // the loaded row that is dumped next; no statement here stores it in the database.
    const wxString key = advAppServices::Version() + "/" + advString::FromInt(GetBaseVersion()) + "/" +
                         advTools::GetDriveIdText() + "/" + suffix;
    events->SetCellByName("Key_hdd", 0, key);
    AddBlock(text, events);

    sqlTable* races = LoadEpreuve(event, -1);
    AddBlock(text, races);
    AddBlock(text, LoadEpreuveAlpine(event, -1));
    sqlTable* runs = LoadEpreuveAlpineManche(event, -1, -1);
    AddBlock(text, runs);
    AddBlock(text, LoadEpreuveAlpineMancheOuvreur(event, -1, -1));
    AddBlock(text, LoadEpreuveNordique(event, -1));
    const bool hasRace = races && races->GetNbRows() > 0;
    // Reads the first race only, so the reference rows written further down are those of race 0
    // even when the event has several. Without a race it gives an empty text.
    const auto race = [&](const char* column) { return hasRace ? races->GetCellByName(column, 0) : wxString(); };
    for (const char* name : kEventTables)
        if (IsDatabaseTable(name))
            AddBlock(text, LoadTableEpreuveManche(name, event, -1));
    // Relies on the loop above, which has just loaded this event's rows into the table. Moved
    // before it, this would test whatever rows the table held earlier.
    const sqlTable* challenges = IsDatabaseTable("Evenement_Challenge") ? GetTable("Evenement_Challenge") : nullptr;
    if (challenges && challenges->GetNbRows() > 0)
    {
        const wxString grid = challenges->GetCellByName("Code_grille_point_place", 0);
        const wxString activity = race("Code_activite"), entity = race("Code_entite"), season = race("Code_saison");
        // The grid is dumped only when the look-up found it, for the same reason as the reference
        // rows below; its place values are loaded and dumped either way.
        if (GetGrillePointPlace(activity, entity, season, grid, true))
            AddBlock(text, GetTable("Grille_Point_Place"));
        AddBlock(text, LoadPlaceValeur(activity, entity, season, grid));
    }
    if (IsDatabaseTable("EpreuveEvenement_Challenge"))
        AddBlock(text, LoadTableEpreuve("EpreuveEvenement_Challenge", event, -1));

    Line(sink, "Sauvegarde des Concurrents ...");
    AddBlock(text, LoadResultat(event));
    AddBlock(text, LoadResultatSaut(event, -1));
    for (const char* name : kCompetitorTables)
        AddBlock(text, LoadTableEpreuve(name, event, -1));
    Line(sink, "Sauvegarde des Temps ...");
    for (const char* name : kTimeTables)
        AddBlock(text, LoadTableEpreuve(name, event, -1));

    if (hasRace)
    {
        const wxString activity = race("Code_activite"), entity = race("Code_entite"), season = race("Code_saison");
        // Each reference row the race names, when the database has it (a
        // look-up that finds none would leave a row of nulls).
        const auto lookup = [&](const char* name, bool found) {
            // The look-up is an argument of the call, so it has run before this body and the table
            // already holds its row when it is dumped.
            if (found)
                AddBlock(text, GetTable(name));
        };
        // Emptied first so that rows held from before this backup do not slip into the two blocks
        // along with the row looked up.
        for (const char* name : {"Regroupement", "Niveau"})
            if (sqlTable* table = GetTable(name))
                table->RemoveAllRows();
        lookup("Discipline", LoadDiscipline(activity, entity, season, race("Code_discipline"), true));
        lookup("Regroupement", GetRegroupement(activity, entity, season, race("Code_regroupement"), true));
        lookup("Niveau", GetNiveau(activity, entity, season, race("Code_niveau"), true));
        lookup("Grille_Categorie", GetGrilleCategorie(activity, entity, season, race("Code_grille_categorie"), true));
        AddBlock(text, LoadCategorie(activity, entity, season, race("Code_grille_categorie")));
        // The thresholds as stored (LoadMedaille presents them otherwise).
        AddBlock(text, LoadRows("Medaille", "Select * From Medaille" +
                                                myBaseWhere().Text("Code_discipline", race("Code_discipline")).Str() +
                                                " Order By Borne_sup"));
    }

    // The transfer rows without their passwords: a backup travels.
    for (sqlTable* transfers : {LoadTableEpreuve("Evenement_Transfert", event, -1), LoadEpreuveTransfert(event)})
    {
        // -1 stands for a missing table as well as a missing column, and the loop tests it before
        // it touches the table. Both loads of the list have already run when the first table is
        // treated, and the cells are cleared in memory before the dump.
        const int password = transfers ? transfers->GetIndexColumn(kPassword) : -1;
        for (int row = 0; password >= 0 && row < transfers->GetNbRows(); ++row)
            transfers->SetCellNull(password, row);
        AddBlock(text, transfers);
    }
    AddBlock(text, LoadIntervenant(event, -1));
    AddBlock(text, LoadFonction(event, -1));
    AddBlock(text, LoadEpreuveIntervenantFonction(event, -1));
    AddBlock(text, LoadIntervenantAdresse(event, -1));
    // Only the slope of the first run is written, and only for an alpine event; a null slope code
    // is looked up as 0.
    if (race("Code_activite") == "ALP" && runs && runs->GetNbRows() > 0)
        AddBlock(text, LoadTablePiste(runs->GetCellIntByName("Code_piste", 0, 0), "ALP"));
    return flush();
}

// ---------------------------------------------------------------- reading

int myBase::ReadSauvegarde(wxInputStream& input, wxFontEncoding encoding, bool readOnly, bool askOrigin)
{
    advMessage* sink = GetMessageSink();
    // Tables the text does not mention must be empty afterwards, or RestoreSauvegarde would insert
    // rows left from an earlier event under the new code.
    RemoveAllRows();
    const wxString text = Decode(ReadAll(input), encoding);
    size_t next = 0, start = 0, length = 0;
    if (!NextTextLine(text, next, start, length) || text.substr(start, length).Find(kHeader) == wxNOT_FOUND)
    {
        Line(sink, Utf8("Les données ne proviennent pas d'un fichier de sauvegarde valide !"), advMESSAGE_ERROR);
        // -1 means nothing was stored: a refused text, a text without an event, or a read-only
        // call that went well. RestoreSauvegarde gives 0 for a restore that failed and the event's
        // code for one that succeeded.
        return -1;
    }

    Block block;
    bool skipping = false;
    while (NextTextLine(text, next, start, length))
    {
        // A pointer into the whole text, not a string of its own: the line ends after `length`
        // characters and not at a terminator. It stays usable because the text is not changed
        // inside the loop.
        const wchar_t* line = text.wx_str() + start;
        if (length >= 2 && line[0] == '\\' && line[1] == '{')
        {
            CloseBlock(block, sink);
            const wxString header(line, length);
            const int close = header.Find("}\\");
            // In "\{Epreuve}\3" the closing mark is found at index 9, so the name is the 7
            // characters from index 2 and the count starts at index 11. Without a closing mark the
            // rest of the line is the name and the count stays 0.
            block.name = close == wxNOT_FOUND ? header.Mid(2) : header.Mid(2, static_cast<size_t>(close - 2));
            block.announced = 0;
            if (close != wxNOT_FOUND)
                for (size_t i = static_cast<size_t>(close) + 2;
                     i < header.length() && header[i] >= '0' && header[i] <= '9' && block.announced < 100000000; ++i)
                    block.announced = block.announced * 10 + (header[i] - '0');
            block.table = GetTable(block.name);
            skipping = block.table == nullptr;
            // A name that occurs twice in the text therefore keeps the rows of its last block, not
            // those of both.
            if (block.table)
                block.table->RemoveAllRows();
            else
                Line(sink, Utf8("Table ") + block.name + Utf8(" non présente dans la base ..."), advMESSAGE_WARNING);
            continue;
        }
        // Drops the rows of an unknown table up to the next header, lines standing before the
        // first header, and lines of at most one character.
        if (skipping || !block.table || length <= 1)
            continue;
        block.rows.append(line, length);
        block.rows += '\n';
    }
    // A text cut in its middle (a file partly copied, a clipboard cut short)
    // ends in a block shorter than its header announced: nothing of it is
    // stored. (Blocks before the last may be short: rows of nulls only are
    // counted by some writers but not written.)
    if (!CloseBlock(block, sink))
    {
        Line(sink, Utf8("Sauvegarde incomplète : la fin des données manque, importation impossible ..."),
             advMESSAGE_ERROR);
        return -1;
    }

    // Columns are matched by position: a text of a newer schema would put
    // values into the wrong columns.
    const sqlTable* events = GetTable("Evenement");
    if (events && events->GetNbRows() > 0)
    {
        // With a base at version 57, a text of 60 is refused, one of 55 is read with a warning,
        // and one of 57, or without a readable key, is read without remark.
        const int version = KeyVersion(events->GetCellByName("Key_hdd", 0));
        const int current = GetBaseVersion();
        if (version > current)
        {
            Line(sink,
                 wxString::Format(Utf8("Version de base du fichier %d différente de la version de la base %d : "
                                       "importation impossible ..."),
                                  version, current),
                 advMESSAGE_ERROR);
            // The values may already sit in the wrong columns, so the tables are emptied rather
            // than left for the caller to use.
            RemoveAllRows();
            return -1;
        }
        if (version > 0 && version < current)
            Line(sink,
                 wxString::Format(Utf8("Version de base du fichier %d antérieure à la version de la base %d : "
                                       "colonnes lues par position ..."),
                                  version, current),
                 advMESSAGE_WARNING);
    }
    Line(sink, Utf8("Enregistrement des paramètres de la course ..."));
    // A read-only call stops here with the tables filled: the caller works on them, and the
    // database has not been written to.
    if (readOnly)
        return -1;
    if (!events || events->GetNbRows() == 0)
    {
        // Without an event row the current records are cleared too, so that they do not go on
        // showing an event and a race read before.
        if (sqlRecord* record = GetRecord("Evenement"))
            record->SetNull(-1, true);
        if (sqlRecord* record = GetRecord("Epreuve"))
            record->SetNull(-1, true);
        return -1;
    }
    // Only a ski-school event may take the place of its origin.
    const int origin =
        askOrigin && events->GetCellByName("Code_activite", 0) == "QRX" ? AskEvenementOrigine(*events) : 0;
    return RestoreSauvegarde(origin);
}

// Works on the tables ReadSauvegarde has filled and needs a row in Evenement, which it reads
// without checking. An origin above 0 is the event to replace; 0 creates a new one. The steps go
// from what is referred to towards what refers to it: codes, reference rows, event, races, people,
// results. The tables in memory are altered on the way and are not put back after a failure.
int myBase::RestoreSauvegarde(int origin)
{
    advMessage* sink = GetMessageSink();
    if (!advTools::Assert(m_engine != nullptr))
        return 0;
    sqlTable* events = GetTable("Evenement");
    sqlTable* races = GetTable("Epreuve");
    const auto rows = [this](const char* name) {
        const sqlTable* table = GetTable(name);
        return table ? table->GetNbRows() : 0;
    };
    // Returns 0, the result of a failed restore, so that a step can report and leave in one
    // statement. Each such return comes before End(true), the call that commits.
    const auto fail = [&](const wxString& what) {
        Line(sink, Utf8("Attention Problème Importation : ") + what + " ...", advMESSAGE_ERROR);
        return 0;
    };

    myBaseTransaction transaction(*m_engine);
    if (!transaction.IsOpen())
        return fail("Transaction");
    bool ok = true;

    // R1: the event's codes exist in their code tables.
    const auto cell = [events](const char* column) { return events->GetCellByName(column, 0); };
    // The event row holds the codes but not their labels, so each code is also passed as its own
    // label.
    ok = InsertCodeLibelle("Activite", cell("Code_activite"), cell("Code_activite")) &&
         InsertCodeLibelle("Entite", cell("Code_entite"), cell("Code_entite")) &&
         InsertCodeLibelle("Saison", cell("Code_saison"), cell("Code_saison")) &&
         InsertCodeLibelle("Origine", cell("Code_origine"), cell("Code_origine"));
    if (!ok)
        return fail("Codes de la course");

    // R2: the reference rows the database lacks.
    const auto merge = [&](const char* name, bool (myBase::*import)(sqlTable*)) {
        // A table the base lacks, or one the text gave no rows for, counts as done; otherwise the
        // given import method decides.
        sqlTable* table = GetTable(name);
        return !table || table->GetNbRows() == 0 || (this->*import)(table);
    };
    ok = merge("Discipline", &myBase::ImportDiscipline) && merge("Regroupement", &myBase::ImportRegroupement) &&
         merge("Niveau", &myBase::ImportNiveau) && merge("Grille_Categorie", &myBase::ImportGrilleCategorie) &&
         merge("Categorie", &myBase::ImportCategorie);
    if (!ok)
        return fail(Utf8("Tables de référence"));
    // A false from ImportGrillePointPlace skips the place values without stopping the restore; a
    // failed import of the place values does stop it.
    if (rows("Grille_Point_Place") > 0 && ImportGrillePointPlace(GetTable("Grille_Point_Place")) &&
        rows("Place_Valeur") > 0 && !ImportPlaceValeur(GetTable("Place_Valeur")))
        return fail("Insertion Table Place_Valeur");

    // R3, R4: the races' calendar, management code and category.
    if (races && races->GetNbRows() > 0)
    {
        const wxString calendar = races->GetCellByName("Code_calendrier", 0);
        if (!InsertCodeLibelle("Type_Calendrier", calendar, calendar))
            return fail("Insertion Table Type_Calendrier");
        for (int row = 0; row < races->GetNbRows(); ++row)
        {
            // A missing or non-positive code becomes 11, so null and 0 are replaced while 3 stays.
            // The column is tested first because the table may not have it.
            if (races->GetIndexColumn("Code_gestion") >= 0 &&
                (races->IsCellNullByName("Code_gestion", row) || races->GetCellIntByName("Code_gestion", row) < 1))
                races->SetCellIntByName("Code_gestion", row, 11);
            // A copy of the table's record, filled with this row for the look-ups, so the loop
            // leaves the table's own current record as it was.
            sqlRecord race(*races->GetRecord());
            races->CopyRowToRecord(row, &race);
            if (GetCategorieEpreuve(race))
                continue;
            sqlTable* categories = LoadCategorieEpreuve(race);
            wxString code;
            if (categories && categories->GetNbRows() > 0)
            {
                // The race's category is unknown here, so the one with the lowest Ordre among
                // those loaded for the race replaces it; when none is loaded, the default category
                // does.
                categories->OrderBy("Ordre ASC");
                code = categories->GetCellByName("Code", 0);
            }
            else
                code = GetCategorieDefautEpreuve(race);
            races->SetCellByName("Code_categorie", row, code);
        }
    }

    // R6 to R8: the event row under a new code, or under its origin's.
    if (origin > 0)
    {
        // The delete belongs to the transaction opened above, so the old event is lost only if the
        // whole restore is committed. The new row then takes its code, which needs identity
        // insert, as the database normally assigns that column itself.
        if (!DeleteEvenement(origin))
            return fail(wxString::Format("Suppression Course %d", origin));
        events->SetCellIntByName("Code", 0, origin);
        m_engine->SetIdentityInsert(events, true);
    }
    else
        events->SetCellNullByName("Code", 0);
    const bool inserted = m_engine->TableInsert(events, 0, sqlEngine::kWriteSkipNull);
    // Switched off before the result of the insert is looked at, so a failed insert does not leave
    // it on.
    if (origin > 0)
        m_engine->SetIdentityInsert(events, false);
    // A failed insert gives 0, a replaced event 1200 gives 1200, and a new event the number the
    // database has just assigned. That number must be asked for before another insert runs.
    const int code = !inserted ? 0 : origin > 0 ? origin : m_engine->LastInsertId();
    if (code <= 0)
        return fail("Insertion Table Evenement");
    events->SetCellIntByName("Code", 0, code);

    // R9, R10: the races and the event's settings.
    const auto renumber = [&](const char* name) {
        // Gives every row of the table the new event code. The column is -1 for a missing table
        // and for one without Code_evenement; both skip the loop, and the table is returned as it
        // is, possibly null.
        sqlTable* table = GetTable(name);
        const int column = table ? table->GetIndexColumn("Code_evenement") : -1;
        for (int row = 0; column >= 0 && row < table->GetNbRows(); ++row)
            table->SetCellInt(column, row, code);
        return table;
    };
    const auto insert = [&](const char* name) {
        sqlTable* table = renumber(name);
        // A table missing from the base or from the database counts as inserted, so a text with
        // tables this database does not have can still be restored.
        return !table || !IsDatabaseTable(name) || WriteRows(table, false, "Importation");
    };
    // A race without a Codex takes its Fichier_transfert instead. This has to come before the loop
    // over kRaceTables, which inserts Epreuve.
    for (int row = 0; races && row < races->GetNbRows(); ++row)
        if (races->IsCellNullByName("Codex", row) || races->GetCellByName("Codex", row).empty())
            races->SetCellByName("Codex", row, races->GetCellByName("Fichier_transfert", row));
    // Also clears a password that the text itself carried. It must come before the next loop,
    // which inserts both tables.
    for (const char* name : {"Evenement_Transfert", "Epreuve_Transfert"})
        if (sqlTable* transfers = GetTable(name); transfers && transfers->GetIndexColumn(kPassword) >= 0)
            for (int row = 0; row < transfers->GetNbRows(); ++row)
                transfers->SetCellByName(kPassword, row, wxString());
    for (const char* name : kRaceTables)
        if (!insert(name))
            return fail(Utf8("Insertion Table ") + name);

    // R11, R12: functions and people, their links and addresses.
    if (sqlTable* functions = GetTable("Fonction"))
        for (int row = 0; row < functions->GetNbRows(); ++row)
            if (!GetFonction(functions->GetCellByName("Code", row)) &&
                !m_engine->TableInsert(functions, row, sqlEngine::kWriteSkipNull))
                return fail("Insertion Table Fonction");
    // These rows are not renumbered: they keep the codes of the text, which the links inserted
    // next refer to.
    for (const char* name : {"Intervenant", "Intervenant_Adresse"})
        if (sqlTable* people = GetTable(name))
            for (int row = 0; row < people->GetNbRows(); ++row)
                if (!m_engine->TableFlush(people, row, sqlEngine::kWriteNoPrimary))
                    return fail(Utf8("Insertion Table ") + name);
    // Comes after the functions and the people because its rows link the two to a race.
    if (!insert("Epreuve_Intervenant_Fonction"))
        return fail("Insertion Table Epreuve_Intervenant_Fonction");

    // R13: competitors and times.
    Line(sink, "Enregistrement des concurrents et des temps ...");
    for (const char* name : kResultTables)
        if (!insert(name))
            return fail(Utf8("Insertion Table ") + name);

    // R14, R15: medal thresholds of the active season, slopes.
    if (sqlTable* medals = GetTable("Medaille"); medals && cell("Code_saison") == m_saison)
        for (int row = 0; row < medals->GetNbRows(); ++row)
            if (!m_engine->RowExists(medals, row) && !m_engine->TableInsert(medals, row, sqlEngine::kWriteSkipNull))
                return fail("Insertion Table Medaille");
    if (rows("Pistes") > 0 && !ImportPistes(GetTable("Pistes")))
        return fail("Insertion Table Pistes");

    // Up to here a failure leaves the database as it was before the call; the success message and
    // the returned code must therefore come after this line.
    if (!transaction.End(true))
        return fail("Validation");
    // R16.
    if (races && races->GetNbRows() > 0)
        races->CopyRowToRecord(0);
    m_engine->FlushTables();
    Line(sink, wxString::Format(Utf8("Importation Course n°%d OK ..."), code), advMESSAGE_SUCCESS);
    return code;
}

// ---------------------------------------------------------------- transfers between events

bool myBase::CopyResultatChrono(int sourceEvent, int run, int id, int targetEvent, int targetRun, int& lastSeq)
{
    sqlTable* passages = GetTable("Resultat_Chrono");
    if (!advTools::Assert(passages != nullptr))
        return false;
    // The base's own Resultat_Chrono table serves as the work area, so rows it held before the
    // call are gone afterwards.
    passages->RemoveAllRows();
    LoadRows(passages,
             "Select * From Resultat_Chrono" +
                 myBaseWhere().Int("Code_evenement", sourceEvent).Int("Code_manche", run).Int("Id", id).Str() +
                 " Order By Seq");
    const int read = passages->GetNbRows();
    // Nothing to copy is a success, and lastSeq keeps the value the caller gave it.
    if (read == 0)
        return true;
    const int seq = passages->GetIndexColumn("Seq");
    // The sequence numbers belong to the source event and must not be carried into the target. The
    // rows keep the order in which they were read, which is that of the old numbers.
    for (int row = 0; row < read; ++row)
        passages->SetCellNull(seq, row);
    // True only when as many rows were inserted as were read; a partial copy is reported as a
    // failure.
    return InsertResultatChrono(passages, targetEvent, targetRun, lastSeq) == read;
}

// Finds the event this one came from and asks whether to replace it. Returns its code on a yes,
// and 0 when there is no such event, when its codes cannot be used, or when the user declines. It
// changes nothing itself.
int myBase::AskEvenementOrigine(const sqlTable& events)
{
    if (events.GetNbRows() == 0 || !m_engine)
        return 0;
    const wxString local = events.GetCellByName("Code_local", 0);
    const wxString management = events.GetCellByName("Code_gestion", 0);
    long localCode = 0, managementCode = 0;
    // Both codes must be whole numbers, and the management code needs at least three characters:
    // "123" goes on to the query, "12" ends here without a question.
    if (local.empty() || management.length() < 3 || !local.ToLong(&localCode) || !management.ToLong(&managementCode))
        return 0;
    // Several events may share the two codes; Max takes the one with the highest code. With no
    // match Max is null and the default 0 is returned.
    const int origin = m_engine->SelectInt("Select Max(Code) From Evenement" + myBaseWhere()
                                                                                   .Text("Code_activite", "QRX")
                                                                                   .Int("Code_local", localCode)
                                                                                   .Int("Code_gestion", managementCode)
                                                                                   .Str(),
                                           0);
    if (origin <= 0)
        return 0;
    const wxString text = wxString::Format(Utf8("Voulez vous importer les données dans la course d'origine n° %d? \n"
                                                "- OUI pour remplacer la course n°%d\n"
                                                "- NON pour la création d'une nouvelle course avec un nouveau numéro"),
                                           origin, origin);
    return advPrompt::Box(text, "Information", wxYES_NO | wxYES_DEFAULT | wxICON_QUESTION) == wxYES ? origin : 0;
}

// Unlike RestoreSauvegarde it opens no transaction around the delete, and it only sets the code in
// memory: inserting the row is left to the caller. When it returns false, the code in the table is
// unchanged.
bool myBase::AskReplaceEvenementOrigine(sqlTable* events)
{
    if (!advTools::Assert(events != nullptr))
        return false;
    const int origin = AskEvenementOrigine(*events);
    if (origin <= 0 || !DeleteEvenement(origin))
        return false;
    events->SetCellIntByName("Code", 0, origin);
    return true;
}

// ---------------------------------------------------------------- backup files

bool myBase::SaveSauvegardeFile(const wxString& path, int event, bool upload, bool clearSink, const wxString& suffix)
{
    advMessage* sink = GetMessageSink();
    advMessage::SafeShow(sink, true);
    // SaveSauvegardeZIP passes false here so that the messages of one event do not wipe out those
    // of the events before it.
    if (clearSink)
        advMessage::SafeClear(sink);
    bool written = false;
    {
        // The inner block destroys the stream before the file is deleted or uploaded; Windows
        // would not delete a file still open. Opening it already empties an existing file at this
        // path, so a failed backup does not keep the earlier one.
        wxFileOutputStream output(path);
        if (!output.IsOk())
        {
            Line(sink, "Ouverture Impossible du fichier " + path + " ...", advMESSAGE_ERROR);
            return false;
        }
        // The backup carries the current ranks and points.
        if (m_engine &&
            m_engine->SelectInt("Select Count(*) From Evenement" + myBaseWhere().Int("Code", event).Str(), 0) > 0)
            RecalculClassement(event);
        written = WriteSauvegarde(output, wxFONTENCODING_CP1252, event, suffix);
    }
    if (!written)
    {
        // No file of a backup that was not written.
        wxRemoveFile(path);
        return false;
    }
    if (!upload)
    {
        Line(sink, "Sauvegarde OK : " + path, advMESSAGE_SUCCESS);
        return true;
    }
    UploadAccount account;
    const UploadAccountSource source = UploadAccountHook::Get();
    // Without an account source, or with an empty address, the upload counts as failed. The method
    // then returns false although the finished backup stays on the disk.
    bool sent = source && source(account) && !account.address.empty();
    if (sent)
    {
        const sqlCURLLogin login{account.user, account.password};
        // The file name is appended directly to the address, so the address must already end with
        // its separator.
        sent = sqlCURL::FTPUploadFile(account.address + advTools::GetFileName(path), 0, path, wxFONTENCODING_CP1252,
                                      sink, login);
    }
    if (!sent)
    {
        Line(sink, "Erreur Sauvegarde ou FTP ...", advMESSAGE_ERROR);
        return false;
    }
    Line(sink, "Sauvegarde et Transfert FTP OK : " + path, advMESSAGE_SUCCESS);
    return true;
}

bool myBase::SaveSauvegardeZIP(const wxString& path, const std::vector<int>& events)
{
    advMessage* sink = GetMessageSink();
    advMessage::SafeShow(sink, true);
    advMessage::SafeClear(sink);
    const wxString folder = advTools::GetTempFolder();
    if (folder.empty())
    {
        Line(sink, "Sauvegardes " + path + Utf8(" : dossier temporaire impossible ..."), advMESSAGE_ERROR);
        return false;
    }
    wxArrayString files;
    wxString failed;
    for (const int event : events)
    {
        // Named after the event's code, which keeps the files apart in the shared folder and tells
        // them apart in the archive.
        const wxString file = folder + wxFILE_SEP_PATH + wxString::Format("sos%d.sav", event);
        if (SaveSauvegardeFile(file, event, false, false, wxString()))
            files.Add(file);
        else
            failed += wxString::Format(" %d", event);
    }
    // The archive holds the events that could be saved. If 15 fails among 12, 15 and 18, it is
    // written with two files, the message names 15 and the method returns false. With no file at
    // all, no archive is attempted.
    const bool zipped = !files.empty() && advTools::ZipFiles(path, files, advTools::BACKUP_ARCHIVE_COMMENT, false);
    advTools::RemoveFolder(folder);
    if (!failed.empty())
        Line(sink, Utf8("Sauvegardes ") + path + Utf8(" : course(s) non sauvegardée(s) :") + failed, advMESSAGE_ERROR);
    if (!zipped)
    {
        Line(sink, "Sauvegardes " + path + Utf8(" : archive non écrite ..."), advMESSAGE_ERROR);
        return false;
    }
    Line(sink, "Sauvegardes " + path + " ok ...", advMESSAGE_SUCCESS);
    return failed.empty();
}

int myBase::LoadSauvegardeFile(const wxString& path, bool readOnly, bool askOrigin)
{
    wxFileInputStream input(path);
    if (!wxFileExists(path) || !input.IsOk())
    {
        Line(GetMessageSink(), "Lecture du fichier " + path + " Impossible !", advMESSAGE_ERROR);
        return -1;
    }
    // The same encoding SaveSauvegardeFile writes with; a different one here would spoil the
    // accented names.
    return ReadSauvegarde(input, wxFONTENCODING_CP1252, readOnly, askOrigin);
}

bool myBase::ImportSauvegardeZIP(const wxString& path)
{
    advMessage* sink = GetMessageSink();
    // A folder of its own: no other archive's files, and entries that would
    // leave it are refused by the extraction.
    const wxString folder = advTools::GetTempFolder();
    wxArrayString files;
    if (folder.empty() || advTools::Unzip(files, path, folder, false, true) == 0)
    {
        if (!folder.empty())
            advTools::RemoveFolder(folder);
        Line(sink, "Archive " + path + " vide ou illisible ...", advMESSAGE_ERROR);
        return false;
    }
    for (const wxString& file : files)
    {
        // Each file is restored in a transaction of its own, so one that fails does not undo the
        // others, and its outcome appears in its own messages. Without the question about the
        // origin, each restored event gets a new code. The method's true says that the archive
        // could be extracted.
        LoadSauvegardeFile(file, false, false);
        wxRemoveFile(file);
    }
    advTools::RemoveFolder(folder);
    Line(sink, wxString());
    Line(sink, "Import ZIP OK ...", advMESSAGE_SUCCESS);
    Line(sink, wxString());
    return true;
}

// ---------------------------------------------------------------- table imports

bool myBase::ImportTableCSV(const wxString& name, const wxString& path, wxUniChar separator, int skip,
                            const wxString& condition, const wxString& info, const sqlRecord* values)
{
    advMessage* sink = GetMessageSink();
    // The name goes into the SQL below as text and cannot be bound, so it has to be that of an
    // existing table of the database.
    sqlTable* table = IsDatabaseTable(name) ? GetTable(name) : nullptr;
    if (!table || !m_engine)
    {
        Line(sink, "Erreur : " + name + " n'est pas une table de la base NEVAR !", advMESSAGE_ERROR);
        return false;
    }
    // Values come bound: a "?" without values would compare with null.
    if (!IsSafeCondition(condition) || (condition.Contains("?") && (!values || values->GetCount() == 0)))
    {
        Line(sink, Utf8("Importation Table CSV ") + name + Utf8(" : condition refusée ..."), advMESSAGE_ERROR);
        return false;
    }
    Line(sink, "Importation Table CSV " + name);

    wxString text;
    const bool licences = name == "Coureur";
    // The file is read before the transaction opens, so an unreadable one deletes no rows. For
    // Coureur, ImportLicencies gets the path instead, and its result decides below whether the
    // delete is kept.
    if (!licences && !advTools::ReadFile(path, text, wxFONTENCODING_CP1252))
    {
        Line(sink, "Lecture du fichier " + path + " Impossible !", advMESSAGE_ERROR);
        return false;
    }
    myBaseTransaction transaction(*m_engine);
    if (!transaction.IsOpen())
        return false;
    if (!condition.empty())
    {
        // The condition must bring its own "Where", as nothing but a space is put before it.
        const wxString sql = "Delete From " + table->GetName() + " " + condition;
        const bool deleted =
            values && values->GetCount() > 0 ? m_engine->QueryBound(sql, *values) : m_engine->Query(sql);
        if (!deleted)
            return transaction.End(false);
    }
    if (licences)
        return transaction.End(ImportLicencies(path, skip, info));

    const wxString progress = "Lecture Fichier : " + path + " : Ligne ";
    advMessage::SafeSetProgression(sink, progress + "0");
    Line(sink, progress + "0");
    table->RemoveAllRows();
    sqlRecord* record = table->GetRecord();
    const int columns = table->GetNbColumns();
    // Sends the rows gathered so far and empties the table, so memory never holds more than one
    // batch however long the file is.
    const auto write = [&]() {
        if (table->GetNbRows() > 0)
            m_engine->ReplaceAll(table);
        table->RemoveAllRows();
    };
    int count = 0;
    size_t next = 0, start = 0, length = 0;
    wxArrayString fields;
    while (NextTextLine(text, next, start, length))
    {
        // The first `skip` lines are counted as they come, blank ones included; after them blank
        // lines are neither counted nor stored.
        if (count < skip)
            ++count;
        else
        {
            wxString line = text.substr(start, length);
            // Trim also shortens the line itself. With a tab as separator it drops empty fields at
            // the end, which changes nothing, since missing fields stay null like empty ones.
            if (line.Trim(true).empty())
                continue;
            ++count;
            advString::Split(fields, line, static_cast<wxChar>(separator.GetValue()), advString::TRIM_BOTH);
            // The same record serves for each line; without this, a short line would keep values
            // of the line before it.
            record->SetNull(-1, true);
            // Fields go to columns by position. In a table of five columns "A;;3" fills the first
            // and the third and leaves the others null; fields beyond the last column are ignored.
            const int n = std::min(columns, static_cast<int>(fields.size()));
            for (int c = 0; c < n; ++c)
                if (!fields[static_cast<size_t>(c)].empty())
                    record->GetField(c)->Load(fields[static_cast<size_t>(c)]);
            table->AddRow(record);
        }
        // Skipped lines count towards a batch but add no row, hence the test on the rows. Blank
        // lines leave the loop body earlier, so they cannot set off the same batch twice.
        if (count > 0 && count % kCsvBatch == 0 && table->GetNbRows() > 0)
        {
            advMessage::SafeSetProgression(sink, progress + advString::FromInt(count));
            write();
            // A cancellation is noticed here, between batches, so up to a full batch may still be
            // written to the open transaction before it is ended.
            if (!advMessage::SafeIsRunning(sink))
            {
                Line(sink, Utf8("Traitement Annulé ..."), advMESSAGE_WARNING);
                // Nothing of a cancelled import stays; a caller's own
                // transaction is the caller's to end.
                transaction.End(false);
                return false;
            }
        }
    }
    // Writes what the last full batch left over: with batches of 1000, a file of 2500 rows has 500
    // waiting here.
    write();
    advMessage::SafeSetProgression(sink, progress + advString::FromInt(count));
    if (!transaction.End(true))
        return false;
    m_engine->FlushTable(table->GetName());
    return true;
}
