// The federation's files that come in and go out of the competition
// database: an event as the federation's XML file (through the XML exchange
// engine the layer above installs, optionally sent to the federation over
// FTPS), the federation's XML files read back, the licence file that keeps
// the competitors current and the zips the downloads leave.
//
// Everything read from those files reaches SQL as literals the engine writes
// (quotes doubled); no path is made from a file's content other than below
// a temporary folder of our own, whose entries the extraction confines.
#include <memory>

#include <lua.hpp>
#include <wx/app.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/thread.h>
#include <wx/xml/xml.h>

#include "advAppServices.h"
#include "advMessage.h"
#include "advString.h"
#include "advTools.h"
#include "advXmlDocument.h"
#include "luaArgs.h"
#include "luaTools.h"
#include "myBase.h"
#include "myBaseLines.h"
#include "myBaseTransaction.h"
#include "sqlCURL.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace
{
wxString ExchangeText(const char* text)
{
    return wxString::FromUTF8(text);
}

void ExchangeLine(advMessage* sink, const wxString& text, int type = advMESSAGE_PLAIN)
{
    advMessage::SafeAddLine(sink, text, type);
}

// The engine the layer above installed; a line when there is none.
std::unique_ptr<myBase::XmlEngine> MakeXmlEngine(advMessage* sink, const char* where)
{
    const myBase::XmlEngineMaker maker = myBase::XmlEngineHook::Get();
    std::unique_ptr<myBase::XmlEngine> engine = maker ? maker() : nullptr;
    if (!engine || !engine->GetLuaState())
    {
        ExchangeLine(sink, wxString(where) + ExchangeText(" : moteur d'échange XML indisponible ..."),
                     advMESSAGE_ERROR);
        return nullptr;
    }
    return engine;
}

// The copy handed to the scripts as "base": the state owns it and releases
// it when it closes.
void SetBaseGlobal(lua_State* state, myBase* copy)
{
    luaTools::PushSqlBaseEngine(state, sqlBaseEngine::kOwnsBase, copy, copy->GetEngine());
    lua_setglobal(state, "base");
}

// The date of the last licence update in the settings, then the settings
// saved; on the main thread, which owns the settings document.
void StoreLicenceDate(const wxString& date)
{
    advXmlDocument* settings = advAppServices::Settings();
    wxXmlNode* node = settings ? settings->GetMainNode("telechargement_licence", true) : nullptr;
    if (!node)
        return;
    advXmlDocument::SetAttribute(node, "date", date);
    if (!settings->GetFileName().empty())
        settings->SaveFile();
}

void StoreLicenceDateOnMainThread(const wxString& date)
{
    if (wxThread::IsMain())
        StoreLicenceDate(date);
    else if (wxAppConsole* app = wxAppConsole::GetInstance())
        app->CallAfter([date = date.Clone()] { StoreLicenceDate(date); });
}
} // namespace

// ---------------------------------------------------------------- event XML files

bool myBase::ExportXML(const wxString& path, int event, bool tagsKvb, bool upload)
{
    advMessage* sink = GetMessageSink();
    if (!m_engine)
        return false;
    std::unique_ptr<XmlEngine> engine = MakeXmlEngine(sink, "myBase::ExportXML");
    if (!engine)
        return false;
    lua_State* state = engine->GetLuaState();
    luaTools::SetGlobalInt(state, "Code_evenement", event);
    luaTools::SetGlobalBool(state, "tags_kvb", tagsKvb);

    auto copy = std::make_unique<myBase>(*this);
    // The file carries the ranks and points stored now: a ranking that
    // cannot be stored would leave stale ones in it.
    if (!copy->RecalculClassement(event))
    {
        ExchangeLine(
            sink,
            wxString::Format(
                ExchangeText("Export XML : classement de la compétition n°%d non recalculé, export annulé ..."), event),
            advMESSAGE_ERROR);
        return false;
    }
    copy->LoadEvenementComplet(event);
    SetBaseGlobal(state, copy.release());
    if (!engine->Export(path))
        return false;
    if (!upload)
        return true;

    UploadAccount account;
    const UploadAccountSource source = UploadAccountHook::Get();
    if (!source || !source(account) || account.address.empty())
    {
        ExchangeLine(sink, ExchangeText("Export XML : aucun compte de transfert FTP configuré ..."), advMESSAGE_ERROR);
        return false;
    }
    // The file goes as it was written (UTF-8, as its declaration says).
    const sqlCURLLogin login{account.user, account.password};
    return sqlCURL::FTPUploadFileBytes(account.address + advTools::GetFileName(path), 0, path, sink, login);
}

bool myBase::ImportXMLEvenement(const wxString& path, int& event)
{
    event = -1;
    if (!m_engine)
        return false;
    std::unique_ptr<XmlEngine> engine = MakeXmlEngine(GetMessageSink(), "myBase::ImportXML");
    if (!engine)
        return false;
    lua_State* state = engine->GetLuaState();
    // The state owns the copy; it lives as long as the engine.
    myBase* copy = new myBase(*this);
    SetBaseGlobal(state, copy);
    copy->RemoveAllRows();
    wxFileName file(path);
    file.MakeAbsolute();
    luaTools::SetGlobalString(state, "directory", file.GetPathWithSep(wxPATH_NATIVE));
    if (!engine->ImportFile(path))
        return false;
    event = luaTools::GetGlobalInt(state, "new_code_evenement", -1);
    if (event < 0)
    {
        event = -1;
        return true;
    }
    advMessage* sink = copy->GetMessageSink();
    if (!copy->RecalculClassement(event))
        ExchangeLine(sink, wxString::Format(ExchangeText("Classement de la compétition n°%d non recalculé ..."), event),
                     advMESSAGE_ERROR);
    ExchangeLine(sink, wxString::Format(ExchangeText("Création Evénement n°%d"), event), advMESSAGE_SUCCESS);
    return true;
}

// ---------------------------------------------------------------- licences

bool myBase::ImportLicencies(const wxString& path, int skip, const wxString& info)
{
    advMessage* sink = GetMessageSink();
    sqlTable* coureur = GetTable("Coureur");
    if (!advTools::Assert(coureur != nullptr && m_engine != nullptr))
        return false;
    wxString text;
    if (!wxFileExists(path) || !advTools::ReadFile(path, text, wxFONTENCODING_CP1252))
    {
        ExchangeLine(sink, "Lecture du fichier " + path + " Impossible !", advMESSAGE_ERROR);
        return false;
    }
    const wxString progress = "Lecture ligne ";
    ExchangeLine(sink, progress + "0");
    sqlRecord* record = coureur->GetRecord();
    const int columns = record->GetCount();
    sqlTable stored(*coureur, false, true, false, true);
    // Batches of lines in one transaction each (per-row rules unchanged):
    // a file of a hundred thousand lines is not a hundred thousand commits.
    auto batch = std::make_unique<myBaseTransaction>(*m_engine);
    int count = 0;
    bool cancelled = false;
    size_t next = 0, start = 0, length = 0;
    wxArrayString fields;
    while (NextTextLine(text, next, start, length))
    {
        ++count;
        if (count > skip)
        {
            wxString line = text.substr(start, length);
            advString::TrimBoth(line);
            advString::Split(fields, line, ';', advString::TRIM_BOTH);
            if (fields.size() >= 2)
            {
                record->SetNull(-1, true);
                const int n = std::min(columns, static_cast<int>(fields.size()));
                for (int c = 0; c < n; ++c)
                    if (!fields[static_cast<size_t>(c)].empty())
                        record->GetField(c)->Load(fields[static_cast<size_t>(c)]);
                SynchronisationCoureur(coureur, info, &stored);
            }
        }
        if (count % kLicenceBatch == 0)
        {
            batch->End(true);
            batch = std::make_unique<myBaseTransaction>(*m_engine);
        }
        if (count % 200 == 0)
        {
            advMessage::SafeSetProgression(sink, progress + advString::FromInt(count));
            if (!advMessage::SafeIsRunning(sink))
            {
                cancelled = true;
                break;
            }
        }
    }
    // What was written stays written, also when the reading was cancelled.
    batch->End(true);
    batch.reset();
    advMessage::SafeSetProgression(sink, progress + advString::FromInt(count));
    if (cancelled || !advMessage::SafeIsRunning(sink))
    {
        ExchangeLine(sink, ExchangeText("Traitement Annulé ..."), advMESSAGE_WARNING);
        return false;
    }
    ExchangeLine(sink, ExchangeText("Mise à jour Licence - Club ..."));
    return m_engine->Query("Update Coureur Set Club = (Select Nom_reduit From Club Where Coureur.Code_club = "
                           "Club.Matric) Where Code_club Is Not Null ");
}

bool myBase::ImportLicenciesZIP(const wxString& zip)
{
    advMessage* sink = GetMessageSink();
    // A folder of its own: no other archive's files, and entries that would
    // leave it are refused by the extraction.
    const wxString folder = advTools::GetTempFolder();
    wxArrayString files;
    if (folder.empty() || advTools::Unzip(files, zip, folder, false, false) == 0)
    {
        if (!folder.empty())
            advTools::RemoveFolder(folder);
        ExchangeLine(sink, ExchangeText("Erreur lors de la décompression du Fichier ZIP ") + zip + " ...",
                     advMESSAGE_ERROR);
        return false;
    }
    const bool ok = ImportLicencies(files[0], 0, wxString());
    advTools::RemoveFolder(folder);
    if (!ok)
        return false;
    StoreLicenceDateOnMainThread(Now().Format("%Y/%m/%d"));
    ExchangeLine(sink, wxString());
    ExchangeLine(sink, ExchangeText("Traitement Mise à Jour des Licenciés KVB Ok ..."), advMESSAGE_SUCCESS);
    return true;
}

// ---------------------------------------------------------------- points lists

bool myBase::IsNomListeValide(const wxString& name)
{
    if (name.length() <= 4 || !name.Lower().EndsWith(".zip"))
        return false;
    for (const wxUniChar c : name)
    {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                             c == '_' || c == '-';
        if (!allowed)
            return false;
    }
    return true;
}

bool myBase::ImportListeZIP(const wxString& name)
{
    advMessage* sink = GetMessageSink();
    const wxString shown = "./import/" + name;
    if (!IsNomListeValide(name))
    {
        ExchangeLine(sink, ExchangeText("Nom de liste refusé : ") + name, advMESSAGE_ERROR);
        return false;
    }
    const wxString folder = advTools::GetTempFolder();
    wxArrayString files;
    if (folder.empty() || advTools::Unzip(files, GetDataFolder() + "/import/" + name, folder, true, false) == 0)
    {
        if (!folder.empty())
            advTools::RemoveFolder(folder);
        ExchangeLine(sink, ExchangeText("Erreur lors de la décompression du Fichier ZIP ") + shown + " ...",
                     advMESSAGE_ERROR);
        return false;
    }
    // The entry's own path decides, not the folder it was extracted into.
    wxString chosen;
    for (size_t i = 0; i < files.size() && chosen.empty(); ++i)
    {
        const wxString entry = files[i].Mid(folder.length()).Lower();
        if (entry.Contains("import") && entry.EndsWith(".xml"))
            chosen = files[i];
    }
    bool ok = false;
    if (chosen.empty())
        ExchangeLine(sink, ExchangeText("Aucun fichier import*.xml dans le Fichier ZIP ") + shown + " ...",
                     advMESSAGE_ERROR);
    else if (!(ok = ImportXML(chosen)))
        ExchangeLine(sink, "Importation Liste " + advTools::GetFileName(chosen) + " impossible ...", advMESSAGE_ERROR);
    else
        ExchangeLine(sink,
                     "Importation Liste " + advTools::GetFileName(chosen) + ExchangeText(" éffectuée avec success !"),
                     advMESSAGE_SUCCESS);
    advTools::RemoveFolder(folder);
    return ok;
}
