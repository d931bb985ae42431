// The competition commands of the competitions list, without window: the
// tool bar's state as a function of the list and its selection, the context
// menu's items, the table that routes a command identifier to its
// operation, and the operations on the competition database that the
// commands run (adding from the calendar, deleting, duplicating, locking,
// saving, importing, exporting and transferring, copying and pasting
// through a backup text). Questions and refusals go through advPrompt; the
// window asks for files and shows the clipboard.
//
// The rights of a web profile decide here only which tools are enabled: the
// web database itself must refuse what a profile may not change.
#pragma once

#include <map>
#include <vector>

#include <wx/string.h>

class myBase;
class sqlEngine;
class sqlTable;

namespace myCompetitionCommands
{
// The identifiers of the list's tools and menu items.
enum Id : int
{
    kCancel = 5101,
    kAjouter = 6001,
    kParametres = 6002,
    kSupprimer = 6003,
    kConcurrent = 6004,
    kImport = 6005,
    kExport = 6006,
    kSauvegarde = 6007,
    kExportFIS = 6008,
    kExportKVB = 6009,
    kTransfert = 6010,
    kEnvoiClubQRX = 6011,
    kRechercheCode = 6012,
    kRechercheCodex = 6013,
    kFixation = 6014,
    kRafraichissement = 6015,
    kMatriceConfiguration = 6016,
    kMatriceSelection = 6017,
    kResultatsQRX = 6018,
    kVerrouillage = 6045,
    kDeverrouillage = 6046,
    kDuplicationTotale = 6047,
    kDuplicationEntete = 6048,
    kCopier = 6049,
    kColler = 6050,
    kChronometrage = 6051,
    kListeDepart = 6052,
    kEdition = 6053,
    kEditionValdrin = 6054,
    kEditionPlugin = 6055,
    kOutils = 6056,
    kOutilsEntete = 6057,
    kOutilsTotale = 6058,
    kDupliFusion = 6059
};

// ---------------------------------------------------------------- Tool bar

// What the tool bar's rules read of the list, its selection and its
// database.
struct ToolInput
{
    wxString db;            // the node's inherited "db": "calend", "web_kvb", "web_qrx" or another
    int selectedRows = 0;   // grid rows selected
    bool locked = false;    // a selected row has Evenement.Lock_flag "X"
    wxString firstActivity; // Evenement.Code_activite of the first selected row
    // Web lists: the current engine and the first selected row.
    bool hasEngine = false;
    bool schoolWeb = false;    // the current engine is the ski-school web database
    bool nationalWeb = false;  // the current engine is the national federation's web database
    wxString group;            // its profile's group
    bool logged = false;       // its profile has a name
    bool registration = false; // bit 0 of the first row's Evenement.Etat_inscription
    bool rowRights = false;    // the profile may change the first row
    wxString codexObligatoire; // the first row's Epreuve.Codex_obligatoire
};
struct ToolState
{
    // Every tool the rules govern, enabled or not.
    std::map<int, bool> enabled;
    // The label of 6052 when it changes ("Gestion des Compétitions" for a
    // challenge-combined competition, else "Liste de Départ"); empty keeps
    // the one shown.
    wxString startListLabel;
};
// The tools the rules govern, in the tool bar's order.
const std::vector<int>& RuledTools();
ToolState ToolBarState(const ToolInput& input);

// ---------------------------------------------------------------- Context menu

struct MenuInput
{
    wxString entity;        // the current row's Evenement.Code_entite
    wxString activity;      // its Evenement.Code_activite
    bool national = false;  // the user has national rights
    bool selection = false; // a competition is selected
    wxString clubSite;      // host name of the ski-school network's club site
};
struct MenuItem
{
    enum Kind
    {
        kItem,
        kSeparator,
        kSubMenu, // the items up to the matching kEnd go into it
        kEnd
    };
    Kind kind = kItem;
    int id = 0;
    wxString label;
    wxString help;
    wxString icon;
    bool enabled = true;
};
// The list's own items, before the grid's.
std::vector<MenuItem> ContextMenu(const MenuInput& input);
// The export pop-up of tool 6006 for the current row's entity.
std::vector<MenuItem> ExportMenu(const wxString& entity, const wxString& clubSite);

// ---------------------------------------------------------------- Command table

enum class Command
{
    None,
    ClosePane,
    Add,
    Edit,
    Delete,
    Competitors,
    Import,
    ExportMenu,
    Save,
    ExportXmlFIS,
    ExportXmlKVB,
    Transfer,
    SendClubQRX,
    SearchCode,
    SearchCodex,
    Fixation,
    Reload,
    ConfigureMatrix,
    SelectionMatrix,
    ResultsQRX,
    Lock,
    Unlock,
    DuplicateTotal,
    DuplicateHeader,
    Copy,
    Paste,
    Timing,
    StartList,
    EditionList,
    EditionPlugin,
    DupliFusion
};
Command CommandOf(int id);

// ---------------------------------------------------------------- Operations

// The questions of the commands.
wxString DeleteQuestion(int count);
wxString LockQuestion(bool lock, int count);

// The calendar event copied into the competitions (new code, no results,
// all races, season kept) and "Compétition n°<code> ajoutée ..." told; the
// new code, negative when the copy failed (nothing told).
int CopyCalendar(myBase& base, int code);
// After the question, every competition deleted in order; false when the
// question was refused or nothing was deleted.
bool DeleteCompetitions(myBase& base, const std::vector<int>& codes);
// A copy of the competition under a new code (results too when `total`);
// for a season other than the base's active one the user is asked whether
// the copy moves to it. The new code, negative when the copy failed.
int DuplicateCompetition(myBase& base, int code, const wxString& season, bool total);
// After the question, Lock_flag of every competition set ("X") or emptied
// in one transaction: the first failure rolls everything back. False when
// refused or rolled back; the caller reads the list again either way.
bool LockCompetitions(sqlEngine& engine, const std::vector<int>& codes, bool lock);

// The file a save proposes: "sos<code>.sav" for one, "sos<first>.zip" for
// several.
wxString SaveFileName(const std::vector<int>& codes);
// One competition into a backup file, several into a ZIP of backup files.
bool SaveCompetitions(myBase& base, const wxString& path, const std::vector<int>& codes);

enum class ImportKind
{
    Backup,
    Zip,
    Xml
};
// By the file's extension in lower case: ".zip", ".xml", anything else a
// backup file ("x.zip.sav" is a backup).
ImportKind ImportKindOf(const wxString& path);
// The file imported as its kind; true when a competition came in.
bool ImportCompetition(myBase& base, const wxString& path);

// The stem of an export or transfer file: the codex, else the transfer
// file name, cut before a "." that is not its first character, then "_" and
// the code.
wxString TransferStem(const wxString& codex, const wxString& transferFile, int code);
// Before the file dialog of an export (`transfer` false) or a transfer: the
// event and its races loaded; a transfer needs the login to the national
// web database and a transfer file on every race (each refusal in a box);
// an entity other than "KVB" or "FIS" is refused with a box. True with the
// stem of the proposed file.
bool PrepareExport(myBase& base, int code, bool transfer, bool logged, wxString& stem);
// The export into the chosen file: with `transfer` the backup sent to the
// federation's server under the profile's name, else the XML with the
// national tags when `tagsKvb`.
bool RunExport(myBase& base, const wxString& path, int code, bool transfer, bool tagsKvb, const wxString& profile);

// The competition's backup text in UTF-8 (the clipboard's form); empty for
// an unknown competition.
wxString BackupText(myBase& base, int code);
// A backup text restored as a new competition: its code, negative (with the
// reader's line, nothing written) when the text is not a backup or cannot
// be stored.
int PasteBackupText(myBase& base, const wxString& text);

// The results page of a ski-school race on the network's site: the site
// must be an https address; the codex is URL-encoded. Empty when the site
// is not https or the codex is empty.
wxString ResultsAddressQRX(const wxString& site, const wxString& codex, const wxString& grid);
} // namespace myCompetitionCommands
