/*
 * Decides what the competitions list offers and carries out what the user picks. The tool bar
 * rules and the menu builders are plain functions of their input, and CommandOf turns an
 * identifier from either into a Command. The operations then work on the myBase or sqlEngine
 * passed in by the caller, asking and refusing through advPrompt. Exports take two steps:
 * PrepareExport checks and proposes a file stem, then RunExport writes to the chosen path. Backup
 * text goes through memory streams, so copy and paste need no file.
 */
#include "myCompetitionCommands.h"

#include <memory>
#include <string>

#include <wx/defs.h>
#include <wx/filename.h>
#include <wx/mstream.h>

#include "advMessage.h"
#include "advPrompt.h"
#include "myBase.h"
#include "sqlCURL.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace myCompetitionCommands
{
namespace
{
// Decodes the literals as UTF-8 whatever the locale, which the accented labels and questions need.
wxString U(const char* text)
{
    return wxString::FromUTF8(text);
}

// A null `help` repeats the label as help text; a null `icon` leaves the icon empty.
MenuItem Item(int id, const char* label, const char* help, const char* icon, bool enabled = true)
{
    MenuItem item;
    item.id = id;
    item.label = U(label);
    item.help = help ? U(help) : item.label;
    item.icon = icon;
    item.enabled = enabled;
    return item;
}

MenuItem Separator()
{
    MenuItem item;
    item.kind = MenuItem::kSeparator;
    return item;
}

// Opens a nested menu under id 0, which CommandOf maps to None. Each call must be balanced by an
// End() after the nested items, or the items that follow would fall into the submenu.
MenuItem SubMenu(const char* label, const char* icon, bool enabled)
{
    MenuItem item = Item(0, label, nullptr, icon, enabled);
    item.kind = MenuItem::kSubMenu;
    return item;
}

MenuItem End()
{
    MenuItem item;
    item.kind = MenuItem::kEnd;
    return item;
}

// The site is appended after Item() has already copied the label into the help, so the help is
// assigned again; otherwise it would stop at "Envoi vers ".
MenuItem ClubItem(const wxString& clubSite)
{
    MenuItem item = Item(kEnvoiClubQRX, "Envoi vers ", nullptr, "16x16_send_green.png");
    item.label += clubSite;
    item.help = item.label;
    return item;
}

// Shared by the context menu and PrepareExport, so the XML and transfer items appear there for the
// same entities that the export accepts.
bool IsFederation(const wxString& entity)
{
    return entity == "KVB" || entity == "FIS";
}
} // namespace

// ---------------------------------------------------------------- Tool bar

const std::vector<int>& RuledTools()
{
    // Built once and returned by reference; ToolBarState walks this same list, so a tool added
    // here starts disabled until a rule enables it.
    static const std::vector<int> tools = {kAjouter,     kParametres, kSupprimer, kConcurrent, kChronometrage,
                                           kListeDepart, kOutils,     kEdition,   kImport,     kExport};
    return tools;
}

// Starts with every ruled tool off, then follows one of three paths: the calendar, a database that
// is not one of the two web ones, or a web database. Example: two rows selected with one locked,
// in a non-web list, leave kAjouter, kImport, kEdition and kExport enabled and the six other tools
// disabled.
ToolState ToolBarState(const ToolInput& in)
{
    ToolState state;
    // Gives each ruled tool an entry in the map, so a caller finds an explicit false even after an
    // early return.
    for (int id : RuledTools())
        state.enabled[id] = false;
    const bool sel = in.selectedRows > 0;
    // Already implies a selection, so the rules below can use it alone. One locked row among
    // several is enough to make it false.
    const bool unlocked = sel && !in.locked;
    if (in.db == "calend")
    {
        // Adding from the calendar copies a single event, hence exactly one row: zero or two rows
        // leave the tool off.
        state.enabled[kAjouter] = in.selectedRows == 1;
        return state;
    }
    if (in.db != "web_kvb" && in.db != "web_qrx")
    {
        state.enabled[kAjouter] = true;
        state.enabled[kImport] = true;
        // The label is set on this path only, and needs a known activity; otherwise it stays empty
        // and the shown label is kept.
        if (sel && !in.firstActivity.empty())
            state.startListLabel = in.firstActivity == "CHA-CMB" ? U("Gestion des Compétitions") : U("Liste de Départ");
        for (int id : {kSupprimer, kParametres, kConcurrent, kChronometrage, kListeDepart, kOutils})
            state.enabled[id] = unlocked;
        // Edition and export depend on the selection alone, so they stay available on locked
        // competitions.
        state.enabled[kEdition] = sel;
        state.enabled[kExport] = sel;
        return state;
    }
    // From here on the list is a web one; without an engine every tool stays disabled.
    if (!in.hasEngine)
        return state;
    if (in.schoolWeb && in.group == "VKTRN")
        state.enabled[kAjouter] = true;
    // Rights add up for a logged profile: competitors need an unlocked selection, edition needs
    // the registration bit, parameters need rights on the row, and deletion needs both the rights
    // and the bit. Import, export, timing, start list and tools are not enabled on a web list.
    if (sel && in.logged)
    {
        state.enabled[kConcurrent] = unlocked;
        if (in.registration)
            state.enabled[kEdition] = true;
        if (in.rowRights)
        {
            state.enabled[kParametres] = unlocked;
            if (in.registration)
                state.enabled[kSupprimer] = unlocked;
        }
    }
    // The one case where a profile that is not logged gets the competitors tool: the national web
    // database, with "L" on the first row and nothing locked.
    if (sel && in.nationalWeb && !in.logged && in.codexObligatoire == "L")
        state.enabled[kConcurrent] = unlocked;
    return state;
}

// ---------------------------------------------------------------- Context menu

std::vector<MenuItem> ContextMenu(const MenuInput& in)
{
    // The order of the pushes is the order shown, and submenus are flat runs closed by End().
    // Without national rights, a "QRX" row gives three entries (send, results, separator) and any
    // other row gives an empty list.
    std::vector<MenuItem> items;
    if (in.entity == "QRX")
    {
        items.push_back(ClubItem(in.clubSite));
        items.push_back(
            Item(kResultatsQRX, "Visualisation Epreuve sur le Club QRX", nullptr, "16x16_search_green.png"));
        items.push_back(Separator());
    }
    if (!in.national)
        return items;
    if (in.activity == "CHA-CMB")
    {
        items.push_back(Item(kMatriceConfiguration, "Matrices Configuration", nullptr, "16x16_options.png"));
        items.push_back(Item(kMatriceSelection, "Matrices Gestion des Compétitions", nullptr, "16x16_options.png"));
        items.push_back(Separator());
    }
    items.push_back(Item(kImport, "Import", nullptr, "16x16_import.png"));
    // Only the submenu entry itself follows the selection; the items inside it are built enabled.
    items.push_back(SubMenu("Export", "16x16_export.png", in.selection));
    items.push_back(Item(kSauvegarde, "Sauvegarde", "Sauvegarde (SAV)", "16x16_sos.png"));
    if (IsFederation(in.entity))
    {
        items.push_back(Separator());
        items.push_back(
            Item(kTransfert, "Export et Transfert FTP sur le serveur K.V.B.", nullptr, "16x16_send_green.png"));
        items.push_back(Separator());
        items.push_back(Item(kExportFIS, "Export XML FIS", nullptr, "16x16_xml.png"));
        items.push_back(Item(kExportKVB, "Export XML KVB", nullptr, "16x16_xml.png"));
    }
    // Closes "Export" after the optional federation items, so that they land inside the submenu.
    items.push_back(End());
    items.push_back(Separator());
    items.push_back(Item(kVerrouillage, "Verrouillage", nullptr, "16x16_lock.png", in.selection));
    items.push_back(Item(kDeverrouillage, "Déverrouillage", nullptr, "16x16_unlock.png", in.selection));
    items.push_back(Separator());
    items.push_back(SubMenu("Duplication", "16x16_duplication.png", in.selection));
    items.push_back(Item(kDuplicationTotale, "Totale", "Duplication Totale", nullptr));
    items.push_back(Item(kDuplicationEntete, "Entête", "Duplication Entête", nullptr));
    items.push_back(End());
    items.push_back(Separator());
    items.push_back(Item(kCopier, "Copier Course", nullptr, "16x16_copy.png", in.selection));
    items.push_back(Item(kColler, "Coller Course", nullptr, "16x16_paste.png"));
    items.push_back(Separator());
    items.push_back(
        Item(kFixation, "Fixation Totale", "Fixation Totale (Temps, Clt, Pts, Categ ...)", "16x16_tools.png"));
    items.push_back(Separator());
    items.push_back(
        Item(kRafraichissement, "Rafraichissement", "Rafraichissement de la liste des courses", "16x16_refresh.png"));
    items.push_back(SubMenu("Recherche", "16x16_find.png", true));
    items.push_back(Item(kRechercheCode, "Code", "Code Evénement", nullptr));
    items.push_back(Item(kRechercheCodex, "Codex", nullptr, nullptr));
    items.push_back(End());
    return items;
}

// Any entity other than "QRX" gets the transfer and FIS items here; PrepareExport is what turns
// away those that are neither "KVB" nor "FIS".
std::vector<MenuItem> ExportMenu(const wxString& entity, const wxString& clubSite)
{
    std::vector<MenuItem> items;
    items.push_back(Item(kSauvegarde, "Sauvegarde", "Sauvegarde (SAV)", "16x16_sos.png"));
    if (entity == "QRX")
        items.push_back(ClubItem(clubSite));
    else
    {
        items.push_back(Separator());
        items.push_back(
            Item(kTransfert, "Export et Transfert FTP sur le serveur K.V.B.", nullptr, "16x16_send_green.png"));
        items.push_back(Item(kExportFIS, "Export XML FIS (pour Envoi Email FIS)", nullptr, "16x16_xml.png"));
    }
    return items;
}

// ---------------------------------------------------------------- Command table

Command CommandOf(int id)
{
    switch (id)
    {
    case kCancel: return Command::ClosePane;
    case kAjouter: return Command::Add;
    case kParametres: return Command::Edit;
    case kSupprimer: return Command::Delete;
    case kConcurrent: return Command::Competitors;
    case kImport: return Command::Import;
    case kExport: return Command::ExportMenu;
    case kSauvegarde: return Command::Save;
    case kExportFIS: return Command::ExportXmlFIS;
    case kExportKVB: return Command::ExportXmlKVB;
    case kTransfert: return Command::Transfer;
    case kEnvoiClubQRX: return Command::SendClubQRX;
    case kRechercheCode: return Command::SearchCode;
    case kRechercheCodex: return Command::SearchCodex;
    case kFixation: return Command::Fixation;
    case kRafraichissement: return Command::Reload;
    case kMatriceConfiguration: return Command::ConfigureMatrix;
    case kMatriceSelection: return Command::SelectionMatrix;
    case kResultatsQRX: return Command::ResultsQRX;
    case kVerrouillage: return Command::Lock;
    case kDeverrouillage: return Command::Unlock;
    case kDuplicationTotale:
    case kOutilsTotale: return Command::DuplicateTotal;
    case kDuplicationEntete:
    case kOutilsEntete: return Command::DuplicateHeader;
    case kCopier: return Command::Copy;
    case kColler: return Command::Paste;
    case kChronometrage: return Command::Timing;
    case kListeDepart: return Command::StartList;
    case kEdition:
    case kEditionValdrin: return Command::EditionList;
    case kEditionPlugin: return Command::EditionPlugin;
    case kOutils:
    case kDupliFusion: return Command::DupliFusion;
    default: return Command::None;
    }
}

// ---------------------------------------------------------------- Operations

wxString DeleteQuestion(int count)
{
    return count == 1
               ? U("Confirmation de la suppression de cette Compétition ? ")
               : wxString::Format(U("Confirmation de la suppression des %d Compétitions sélectionnées ? "), count);
}

// `word` becomes part of the format string when count is not 1, so it must not contain a "%".
wxString LockQuestion(bool lock, int count)
{
    const wxString word = lock ? U("Verrouillage") : U("Déverrouillage");
    return count == 1 ? "Confirmation du " + word + U(" pour la course sélectionnée ?")
                      : wxString::Format("Confirmation du " + word + U(" pour les %d courses sélectionnées ?"), count);
}

// Zero counts as a valid code: only a negative result skips the message.
int CopyCalendar(myBase& base, int code)
{
    const int copy = base.CopyEvenement(code, 0, false, std::vector<int>(), false);
    if (copy >= 0)
        advPrompt::Box(wxString::Format(U("Compétition n°%d ajoutée ..."), copy), "Information",
                       wxOK | wxICON_INFORMATION);
    return copy;
}

bool DeleteCompetitions(myBase& base, const std::vector<int>& codes)
{
    // The empty test comes first, so no question is asked about zero competitions.
    if (codes.empty() || advPrompt::Box(DeleteQuestion(static_cast<int>(codes.size())), "Confirmation",
                                        wxYES_NO | wxICON_INFORMATION) != wxYES)
        return false;
    bool any = false;
    // DeleteEvenement stands to the left of `||` so that it runs for every code; the other way
    // round, the first success would stop the remaining deletions. One failure does not undo the
    // others.
    for (int code : codes)
        any = base.DeleteEvenement(code) || any;
    return any;
}

int DuplicateCompetition(myBase& base, int code, const wxString& season, bool total)
{
    bool toActive = false;
    const wxString& active = base.GetActiveSaison();
    // The question is asked only when the seasons differ; answering no still duplicates, keeping
    // the competition's season.
    if (season != active)
        toActive =
            advPrompt::Box(U("Cette compétition est marquée en Saison ") + season +
                               U(" !, Voulez vous passer en saison ") + active + U(" lors de cette Duplication ? "),
                           "Information Duplication", wxYES_NO | wxICON_WARNING) == wxYES;
    return base.CopyEvenement(code, 0, total, std::vector<int>(), toActive);
}

bool LockCompetitions(sqlEngine& engine, const std::vector<int>& codes, bool lock)
{
    if (codes.empty() || advPrompt::Box(LockQuestion(lock, static_cast<int>(codes.size())), "Information Course",
                                        wxYES_NO | wxICON_QUESTION) != wxYES)
        return false;
    // The transaction opens after the answer, so it is not held while the box waits.
    if (!engine.Begin())
        return false;
    for (int code : codes)
        if (!engine.Query(
                wxString::Format("Update Evenement Set Lock_flag = '%s' Where Code = %d", lock ? "X" : "", code)))
        {
            engine.Rollback();
            return false;
        }
    return engine.Commit();
}

wxString SaveFileName(const std::vector<int>& codes)
{
    if (codes.empty())
        return wxString();
    // Codes 12 and 15 give "sos12.zip": only the first code appears in the name.
    return wxString::Format(codes.size() == 1 ? "sos%d.sav" : "sos%d.zip", codes.front());
}

bool SaveCompetitions(myBase& base, const wxString& path, const std::vector<int>& codes)
{
    if (codes.empty())
        return false;
    // The same one-or-several split as SaveFileName, so the content matches the proposed
    // extension.
    if (codes.size() == 1)
        return base.SaveSauvegardeFile(path, codes.front(), false, true, wxString());
    return base.SaveSauvegardeZIP(path, codes);
}

ImportKind ImportKindOf(const wxString& path)
{
    // GetExt returns what follows the last dot, without the dot, so "A.ZIP" compares as "zip".
    const wxString extension = wxFileName(path).GetExt().Lower();
    if (extension == "zip")
        return ImportKind::Zip;
    if (extension == "xml")
        return ImportKind::Xml;
    return ImportKind::Backup;
}

bool ImportCompetition(myBase& base, const wxString& path)
{
    advMessage* sink = base.GetMessageSink();
    // The message sink is shown and emptied before the import starts, so that it holds the lines
    // of this run only.
    advMessage::SafeShow(sink, true);
    advMessage::SafeClear(sink);
    switch (ImportKindOf(path))
    {
    case ImportKind::Zip: return base.ImportSauvegardeZIP(path);
    case ImportKind::Xml: return base.ImportXML(path);
    case ImportKind::Backup: break;
    }
    // The backup reader returns a code where the two other importers return a bool; zero or more
    // means success.
    return base.LoadSauvegardeFile(path, false, true) >= 0;
}

wxString TransferStem(const wxString& codex, const wxString& transferFile, int code)
{
    wxString stem = codex.empty() ? transferFile : codex;
    // Find gives -1 when there is no dot, so `dot > 0` covers both that case and a leading dot.
    // Codex "AB12.xml" with code 45 gives "AB12_45"; with codex and file both empty the result is
    // "_45".
    const int dot = stem.Find('.');
    if (dot > 0)
        stem = stem.Left(static_cast<size_t>(dot));
    return stem + wxString::Format("_%d", code);
}

bool PrepareExport(myBase& base, int code, bool transfer, bool logged, wxString& stem)
{
    // The event must be loaded before GetRecord is asked for it. `stem` is written only on
    // success, so a refusal leaves the caller's value untouched.
    base.LoadEvenement(code);
    const sqlTable* races = base.LoadEpreuve(code, 0);
    const sqlRecord* event = base.GetRecord("Evenement");
    if (!event)
        return false;
    if (transfer)
    {
        if (!logged)
        {
            advPrompt::Box(U("Transfert FTP non autorisé ! Vous devez être connecté sur le Web KVB ... "),
                           "Information", wxOK | wxICON_INFORMATION);
            return false;
        }
        if (!base.CheckCodexTransfert())
            return false;
    }
    const wxString entity = event->GetStringByName("Code_entite");
    if (!IsFederation(entity))
    {
        advPrompt::Box(U("L'export et le transfert sont réservés aux compétitions K.V.B. ou F.I.S. (entité ") + entity +
                           ") !",
                       "Information", wxOK | wxICON_INFORMATION);
        return false;
    }
    // Only the first race supplies the file name, and TransferStem uses it just when the codex is
    // empty. No race table, or an empty one, gives an empty name.
    const wxString file = races && races->GetNbRows() > 0 ? races->GetCellByName("Fichier_transfert", 0) : wxString();
    stem = TransferStem(event->GetStringByName("Codex"), file, code);
    return true;
}

// `profile` matters only for a transfer and `tagsKvb` only for an XML export; the other one is
// ignored.
bool RunExport(myBase& base, const wxString& path, int code, bool transfer, bool tagsKvb, const wxString& profile)
{
    advMessage* sink = base.GetMessageSink();
    advMessage::SafeShow(sink, true);
    advMessage::SafeClear(sink);
    if (transfer)
        return base.SaveSauvegardeFile(path, code, true, true, profile);
    return base.ExportXML(path, code, tagsKvb, false);
}

wxString BackupText(myBase& base, int code)
{
    wxMemoryOutputStream output;
    if (!base.WriteSauvegarde(output, wxFONTENCODING_UTF8, code, wxString()))
        return wxString();
    // The buffer is sized from the stream first, since CopyTo fills memory that must already
    // exist.
    std::string bytes(static_cast<size_t>(output.GetSize()), '\0');
    output.CopyTo(bytes.data(), bytes.size());
    return wxString::FromUTF8(bytes.data(), bytes.size());
}

int PasteBackupText(myBase& base, const wxString& text)
{
    // `bytes` has to outlive `input`: the memory stream reads this buffer in place and does not
    // copy it.
    const wxScopedCharBuffer bytes = text.utf8_str();
    wxMemoryInputStream input(bytes.data(), bytes.length());
    return base.ReadSauvegarde(input, wxFONTENCODING_UTF8, false, true);
}

wxString ResultsAddressQRX(const wxString& site, const wxString& codex, const wxString& grid)
{
    if (!site.Lower().StartsWith("https://") || codex.empty())
        return wxString();
    wxString address = site;
    // Strips trailing slashes so that the path appended below does not start with a double one.
    while (address.EndsWith("/"))
        address.RemoveLast();
    const bool instructors = grid == "CHA/ALP" || grid == "CHA/SURF";
    return address + "/resultat/" + (instructors ? "resultat_moniteur.php?codex=" : "resultat.php?codex=") +
           sqlCURL::UrlEncode(codex);
}
} // namespace myCompetitionCommands
