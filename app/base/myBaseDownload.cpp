// The reference-data downloads: the federation's calendar, licences and
// points lists, the ski-school network's instructors, forerunners and
// circuit members. A starter asks its question on the main thread, then its
// job runs on a thread of its own (a second connection, a copy of the base,
// a message pane of its own) or, when the engine gives no second
// connection, on the calling thread after saying so.
//
// Every address is checked before anything is sent: https:// (certificate
// verified), ftp:// with TLS, plain http:// to this machine's loopback; a
// plain transfer to another machine only while the plain-transfer setting
// is on, with one warning line per job. Redirects stay on https:// unless
// that setting is on. Nothing from a remote file chooses a local path: the
// points-list name is checked, the zips are extracted into a fresh
// temporary folder whose entries the extraction confines.
#include <wx/app.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include "advAppServices.h"
#include "advCharset.h"
#include "advMessage.h"
#include "advPrompt.h"
#include "advTools.h"
#include "advXmlDocument.h"
#include "luaTable.h"
#include "myBase.h"
#include "myBaseThread.h"
#include "sqlCURL.h"
#include "sqlEngine.h"

namespace
{
wxString DownloadText(const char* text)
{
    return wxString::FromUTF8(text);
}

void DownloadLine(advMessage* sink, const wxString& text, int type = advMESSAGE_PLAIN)
{
    advMessage::SafeAddLine(sink, text, type);
}

// A base address and a path below it, with one "/" between them.
wxString JoinAddress(const wxString& base, const wxString& path)
{
    wxString left = base;
    while (left.EndsWith("/"))
        left.RemoveLast();
    return path.StartsWith("/") ? left + path : left + "/" + path;
}

// The season as one path step of an address.
wxString SeasonStep(const myBase& base)
{
    return sqlCURL::UrlEncode(base.GetActiveSaison());
}

// The addresses of one job, checked before each transfer: a refused one is
// an error line; the first plain transfer to another machine a warning.
class DownloadGuard
{
public:
    DownloadGuard(const myBase::DownloadSites& sites, advMessage* sink) : m_sites(sites), m_sink(sink)
    {
        m_limits.secureRedirects = !sites.plainAllowed;
    }

    bool Check(const wxString& address)
    {
        const wxString lower = address.Lower();
        if (lower.StartsWith("https://") && sqlCURL::IsSecureAddress(address))
            return true;
        if (lower.StartsWith("ftp://") && !m_sites.ftpPlain)
            return true; // TLS on both connections, certificate verified
        const bool plain = lower.StartsWith("http://") || lower.StartsWith("ftp://");
        if (lower.StartsWith("http://") && sqlCURL::IsSecureAddress(address))
            return true;
        if (plain && m_sites.plainAllowed)
        {
            if (!m_warned)
                DownloadLine(m_sink,
                             DownloadText("Transfert sans chiffrement autorisé par les réglages : ") +
                                 sqlCURL::ShownAddress(address),
                             advMESSAGE_WARNING);
            m_warned = true;
            return true;
        }
        DownloadLine(m_sink,
                     DownloadText("Adresse refusée (transfert non chiffré) : ") + sqlCURL::ShownAddress(address),
                     advMESSAGE_ERROR);
        return false;
    }

    // The address into the local file (replaced only when it arrived whole).
    bool Fetch(const wxString& address, const wxString& path)
    {
        if (!Check(address))
            return false;
        wxFileName::Mkdir(wxFileName(path).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        return sqlCURL::DownloadFile(address, path, 0, m_sink, &m_limits);
    }

    // A text read whole (the publication dates).
    bool Get(const wxString& address, wxString& text)
    {
        if (!Check(address))
            return false;
        long status = 0;
        return sqlCURL::GET(address, text, m_sink, nullptr, wxString(), &status, &m_limits) && status >= 200 &&
               status < 300;
    }

    bool IsFtpPlain() const { return m_sites.ftpPlain; }

private:
    const myBase::DownloadSites& m_sites;
    advMessage* m_sink;
    sqlCURLLimits m_limits;
    bool m_warned = false;
};

// The federation's publication date of a list, read before the question;
// false after an error line when the site does not answer it.
bool ReadPublicationDate(const myBase::DownloadSites& sites, advMessage* sink, const wxString& address, wxString& date)
{
    DownloadLine(sink, DownloadText("Tentative de connexion à la base Internet de la KVB ..."));
    DownloadGuard guard(sites, sink);
    if (guard.Get(address, date))
        return true;
    DownloadLine(sink, DownloadText("Connexion à la base Internet de la KVB Impossible ..."), advMESSAGE_ERROR);
    return false;
}

// A failed download's line, unless the user cancelled it (the download
// said so already).
bool DownloadFailed(advMessage* sink, const wxString& line)
{
    if (advMessage::SafeIsRunning(sink))
        DownloadLine(sink, line, advMESSAGE_ERROR);
    return false;
}

wxString ImportPath(const wxString& name)
{
    return myBase::GetDataFolder() + "/import/" + name;
}

const char* const kFichiers = "course/telecharge/fichiers/";

// The question of the calendar and licence starters.
bool AskDownload(const wxString& question)
{
    return advPrompt::Get().Message(question, DownloadText("Information Téléchargement"),
                                    wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION) == wxYES;
}

// The date of the last licence update in the settings (main thread).
wxString LastLicenceDate()
{
    advXmlDocument* settings = advAppServices::Settings();
    wxXmlNode* node = settings ? settings->GetMainNode("telechargement_licence") : nullptr;
    return node ? advXmlDocument::GetAttribute(node, "date", wxString()) : wxString();
}

// One job by its key: the same body with or without a thread.
bool RunDownloadJob(myBase& base, luaTable& parameters)
{
    const wxString key = parameters.GetString("Entry");
    if (key == "CALENDRIER_KVB")
        return base.DownloadCalendrier();
    if (key == "LICENCE_KVB")
        return base.DownloadLicencies();
    if (key == "LISTE_KVB")
        return base.DownloadListe(parameters.GetString("ZipFileName"));
    if (key == "MONITEUR_QRX")
        return base.DownloadMoniteurs();
    if (key == "OUVREUR_QRX")
        return base.DownloadOuvreurs();
    if (key == "BRISALP")
        return base.DownloadAdherentsBrisalp(parameters.GetBool("Remove", false));
    return advTools::Assert(false);
}
} // namespace

// ---------------------------------------------------------------- starters

void myBase::RefreshDownloadSites()
{
    const DownloadSitesSource source = DownloadSitesHook::Get();
    DownloadSites sites;
    if (!source || !source(sites))
        return;
    m_sites = sites;
    if (!sites.federation.empty())
        m_baseTelechargement = sites.federation;
}

bool myBase::StartDownloadJob(luaTable& parameters, bool threaded)
{
    if (threaded)
    {
        if (myBaseThread* job = myBaseThread::Make(this, &parameters))
        {
            if (job->Start() == wxTHREAD_NO_ERROR)
                return true;
            delete job;
            DownloadLine(GetMessageSink(), DownloadText("Tâche de fond impossible à démarrer ..."), advMESSAGE_ERROR);
            return false;
        }
        // An engine that gives no second connection: the job runs here.
        DownloadLine(GetMessageSink(), DownloadText("Téléchargement sans tâche de fond ..."), advMESSAGE_WARNING);
    }
    return RunDownloadJob(*this, parameters);
}

bool myBase::StartDownloadCalendrier(bool threaded)
{
    RefreshDownloadSites();
    advMessage* sink = GetMessageSink();
    DownloadLine(sink, DownloadText("Mise à jour automatique du Calendrier KVB - FIS"));
    wxString date;
    if (!ReadPublicationDate(m_sites, sink,
                             JoinAddress(m_baseTelechargement, wxString(kFichiers) + "DMAJCALENDRIERS.txt"), date))
        return false;
    const int semicolon = date.Find(';');
    if (semicolon > 0)
        date = date.Left(static_cast<size_t>(semicolon));
    if (!AskDownload(DownloadText("Confirmation du Téléchargement du Calendrier \nDate Publication KVB : ") + date))
        return false;
    luaTable parameters;
    parameters.SetString("Entry", "CALENDRIER_KVB");
    return StartDownloadJob(parameters, threaded);
}

bool myBase::StartDownloadLicencies(bool threaded)
{
    RefreshDownloadSites();
    advMessage* sink = GetMessageSink();
    DownloadLine(sink, DownloadText("Mise à jour automatique des Licenciés K.V.B"));
    wxString date;
    if (!ReadPublicationDate(m_sites, sink, JoinAddress(m_baseTelechargement, wxString(kFichiers) + "DMAJCOUREUR.txt"),
                             date))
        return false;
    wxString question = DownloadText("Confirmation du Téléchargement des licenciés\nDate Publication KVB : ") + date;
    const wxString last = LastLicenceDate();
    if (!last.empty())
    {
        const wxAppConsole* app = wxAppConsole::GetInstance();
        question +=
            DownloadText("\nDate du dernier Téléchargement ") + (app ? app->GetAppName() : wxString()) + " : " + last;
    }
    if (!AskDownload(question))
        return false;
    luaTable parameters;
    parameters.SetString("Entry", "LICENCE_KVB");
    return StartDownloadJob(parameters, threaded);
}

bool myBase::StartDownloadListe(const wxString& zip, bool threaded)
{
    RefreshDownloadSites();
    luaTable parameters;
    parameters.SetString("Entry", "LISTE_KVB");
    parameters.SetString("ZipFileName", zip);
    return StartDownloadJob(parameters, threaded);
}

bool myBase::StartDownloadMoniteurs(bool threaded)
{
    RefreshDownloadSites();
    luaTable parameters;
    parameters.SetString("Entry", "MONITEUR_QRX");
    return StartDownloadJob(parameters, threaded);
}

bool myBase::StartDownloadOuvreurs(bool threaded)
{
    RefreshDownloadSites();
    luaTable parameters;
    parameters.SetString("Entry", "OUVREUR_QRX");
    return StartDownloadJob(parameters, threaded);
}

bool myBase::StartDownloadAdherentsBrisalp(bool remove, bool threaded)
{
    RefreshDownloadSites();
    luaTable parameters;
    parameters.SetString("Entry", "BRISALP");
    parameters.SetBool("Remove", remove);
    return StartDownloadJob(parameters, threaded);
}

void myBase::InstallDownloadJobs()
{
    for (const char* key : {"CALENDRIER_KVB", "LICENCE_KVB", "LISTE_KVB", "MONITEUR_QRX", "OUVREUR_QRX", "BRISALP"})
        myBaseThread::RegisterJob(key, &RunDownloadJob);
}

// ---------------------------------------------------------------- jobs

bool myBase::DownloadCalendrier()
{
    advMessage* sink = GetMessageSink();
    DownloadGuard guard(m_sites, sink);
    for (const char* name : {"Epreuves.txt", "Evenements.txt"})
    {
        const wxString path = ImportPath(name);
        if (!guard.Fetch(JoinAddress(m_baseTelechargement, wxString(kFichiers) + name), path))
            return DownloadFailed(sink, DownloadText("Erreur : Téléchargement du Fichier ") + path +
                                            DownloadText(" impossible !"));
        DownloadLine(sink, "Transfert du Fichier " + path + " ok ...");
        DownloadLine(sink, "...");
    }
    if (!ImportCalendrier())
    {
        DownloadLine(sink, DownloadText("Importation annulée !"), advMESSAGE_ERROR);
        return false;
    }
    DownloadLine(sink, DownloadText("Importation éffectuée avec success !"), advMESSAGE_SUCCESS);
    return true;
}

bool myBase::DownloadLicencies()
{
    advMessage* sink = GetMessageSink();
    DownloadGuard guard(m_sites, sink);
    DownloadLine(sink, DownloadText("Début du téléchargement"));
    const wxString path = ImportPath("MAJ-COUREUR.zip");
    if (!guard.Fetch(JoinAddress(m_baseTelechargement, wxString(kFichiers) + "MAJ-COUREUR.zip"), path))
        return DownloadFailed(sink, DownloadText("Erreur : Téléchargement du Fichier Licence impossible"));
    return ImportLicenciesZIP(path);
}

bool myBase::DownloadListe(const wxString& zip)
{
    advMessage* sink = GetMessageSink();
    // The name makes a local path and an address: a bare file name only.
    if (!IsNomListeValide(zip))
    {
        DownloadLine(sink, DownloadText("Nom de liste refusé : ") + zip, advMESSAGE_ERROR);
        return false;
    }
    DownloadGuard guard(m_sites, sink);
    DownloadLine(sink, DownloadText("Début du transfert ") + zip + " ...");
    if (!guard.Fetch(JoinAddress(m_baseTelechargement, "course/telecharge/listes/" + zip), ImportPath(zip)))
        return DownloadFailed(sink, DownloadText("Erreur : Téléchargement du Fichier ") + zip +
                                        DownloadText(" impossible !"));
    return ImportListeZIP(zip);
}

bool myBase::DownloadMoniteurs()
{
    advMessage* sink = GetMessageSink();
    DownloadGuard guard(m_sites, sink);
    DownloadLine(sink, DownloadText("Téléchargement du fichier Moniteur ..."));
    const wxString failed = DownloadText("Erreur : Téléchargement du Fichier Moniteur impossible");
    // The remote name is a setting: it must stay one file name.
    const wxString path = sqlCURL::SafeLocalPath(GetDataFolder() + "/import", m_sites.fichierMoniteur);
    if (path.empty() || m_sites.ftpFolder.empty())
        return DownloadFailed(sink, failed);
    const wxString address =
        JoinAddress(m_sites.ftpFolder, SeasonStep(*this) + "/" + sqlCURL::UrlEncode(m_sites.fichierMoniteur));
    if (!guard.Check(address))
        return DownloadFailed(sink, failed);
    sqlCURLLogin login;
    login.user = m_sites.ftpUser;
    login.password = m_sites.ftpPassword;
    wxString bytes;
    if (!sqlCURL::FTPGet(address, guard.IsFtpPlain() ? sqlCURL::FTP_PLAIN : 0, bytes, sink, login))
        return DownloadFailed(sink, failed);
    // The bytes as they came (one Windows-1252 character per byte): the
    // import detects their encoding.
    const std::string raw = advCharset::ToCP1252(bytes);
    wxFileName::Mkdir(wxFileName(path).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    if (advTools::WriteBytes(path, raw.data(), raw.size()) != raw.size() && !raw.empty())
        return DownloadFailed(sink, failed);
    return ImportMoniteurs(path);
}

bool myBase::DownloadOuvreurs()
{
    advMessage* sink = GetMessageSink();
    DownloadGuard guard(m_sites, sink);
    DownloadLine(sink, DownloadText("Téléchargement du fichier Ouvreur ..."));
    const wxString path = ImportPath("Ouvreur.txt");
    if (m_sites.technique.empty() ||
        !guard.Fetch(JoinAddress(m_sites.technique, "download/brisalp/" + SeasonStep(*this) + "/Ouvreur.txt"), path))
        return DownloadFailed(sink, DownloadText("Erreur : Téléchargement du Fichier Ouvreur impossible"));
    return ImportOuvreurs(path);
}

bool myBase::DownloadAdherentsBrisalp(bool remove)
{
    advMessage* sink = GetMessageSink();
    DownloadGuard guard(m_sites, sink);
    DownloadLine(sink, DownloadText("Téléchargement du fichier Bris-Alp ..."));
    const wxString path = ImportPath("AdherentBrisalp.zip");
    if (m_sites.technique.empty() ||
        !guard.Fetch(JoinAddress(m_sites.technique, "download/brisalp/" + SeasonStep(*this) + "/AdherentBrisalp.zip"),
                     path))
        return DownloadFailed(sink, DownloadText("Erreur : Téléchargement du Fichier Bris-Alp impossible"));
    DownloadLine(sink, DownloadText("Décompression du fichier ..."));
    // A folder of its own, removed afterwards: entries that would leave it
    // are refused by the extraction.
    const wxString folder = advTools::GetTempFolder();
    wxArrayString files;
    if (folder.empty() || advTools::Unzip(files, path, folder, false, false) == 0)
    {
        if (!folder.empty())
            advTools::RemoveFolder(folder);
        return false;
    }
    const bool ok = ImportAdherentsBrisalp(files[0], remove);
    advTools::RemoveFolder(folder);
    return ok;
}
