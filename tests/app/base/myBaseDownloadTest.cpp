// The reference-data downloads against the test HTTPS and FTPS servers, on
// SQLite and on the test MariaDB: the starters' questions, the jobs on a
// thread of their own (own connection and base, the running count, a
// cancel in the middle of a stalled transfer, an unknown job), the run on
// the calling thread when the engine gives no second connection, each
// job's files imported, and refused addresses and names.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include "advTools.h"
#include "advXmlDocument.h"
#include "luaTable.h"
#include "myBase.h"
#include "myBaseTestSupport.h"
#include "myBaseThread.h"
#include "sqlCURL.h"
#include "sqlCURLTestSupport.h"
#include "testMessageLines.h"

namespace myBaseDownloadTesting
{
using DownloadRows = std::vector<std::string>;

wxString DownloadEnv(const char* name)
{
    const char* value = std::getenv(name);
    return value ? wxString::FromUTF8(value) : wxString();
}

// The lines of a job, written from its thread and read from the test's.
class JobLines : public advMessage
{
public:
    void AddLine(const wxString& text, int type) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_lines.push_back({text.Clone(), type});
    }
    void AddLines(const wxArrayString& texts) override
    {
        for (const wxString& text : texts)
            AddLine(text, advMESSAGE_PLAIN);
    }
    wxString GetProgression() const override { return wxString(); }
    void SetProgression(const wxString&) override { ++progressions; }
    void Clear() override {}
    void SetCancelled(bool flag) override
    {
        cancelled = flag;
        std::lock_guard<std::mutex> lock(m_lock);
        states.push_back(flag);
    }
    bool IsRunning() const override { return !cancelled; }

    std::vector<std::pair<wxString, int>> Lines() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_lines;
    }
    bool Has(const wxString& part, int type = -1) const
    {
        for (const auto& [line, t] : Lines())
            if (line.Contains(part) && (type < 0 || t == type))
                return true;
        return false;
    }
    int Count(int type) const
    {
        int n = 0;
        for (const auto& line : Lines())
            n += line.second == type ? 1 : 0;
        return n;
    }
    std::string All() const
    {
        std::string out;
        for (const auto& [line, t] : Lines())
            out += std::to_string(t) + ": " + line.utf8_string() + "\n";
        return out;
    }

    std::atomic<bool> cancelled{false};
    std::atomic<int> progressions{0};
    std::vector<bool> states; // SetCancelled calls in order

private:
    mutable std::mutex m_lock;
    std::vector<std::pair<wxString, int>> m_lines;
};

// Lines kept; the work is cancelled once it has shown that many progressions.
class CancelAfterProgressions : public MessageLines
{
public:
    explicit CancelAfterProgressions(int count) : m_count(count) {}
    bool IsRunning() const override { return progressions < m_count; }
    void SetProgression(const wxString&) override { ++progressions; }
    int progressions = 0;

private:
    int m_count;
};

// The pane the jobs of a test write to.
JobLines* g_pane = nullptr;
std::shared_ptr<myBaseJobSink> TestPane(const wxString&)
{
    return g_pane ? std::make_shared<myBaseJobSink>(g_pane) : nullptr;
}

// An engine that gives no second connection (as the web engine does).
class NoCloneSQLite : public sqlSQLite
{
public:
    NoCloneSQLite() : sqlSQLite("Base SQLite-", false) {}
    sqlEngine* Clone() override { return nullptr; }
};

bool WaitNoJob(std::chrono::seconds limit = std::chrono::seconds(60))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (myBaseThread::GetRunningCount() != 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::yield();
    return myBaseThread::GetRunningCount() == 0;
}

// An events line of 31 fields and a races line of 22, as the federation
// writes them.
std::string CalendarEvent(int number, const std::string& name)
{
    std::vector<std::string> f(31, "x");
    f[0] = std::to_string(number);
    f[1] = "FOND";
    f[2] = "KVB";
    f[3] = "2027";
    f[4] = "KVB";
    f[5] = name;
    f[8] = "12";
    f[10] = "2026/12/19";
    f[11] = "19/12/2026";
    std::string line;
    for (size_t i = 0; i < f.size(); ++i)
        line += (i ? ";" : "") + f[i];
    return line + "\r\n";
}

std::string CalendarRace(int number)
{
    std::vector<std::string> f(22, "");
    f[1] = std::to_string(number);
    f[2] = "1";
    f[3] = "FOND";
    f[4] = "KVB";
    f[5] = "2027";
    f[8] = "SPR";
    f[12] = "M";
    f[15] = "2026-12-19 10:00";
    std::string line;
    for (size_t i = 0; i < f.size(); ++i)
        line += (i ? ";" : "") + f[i];
    return line + "\r\n";
}

const std::string kMoniteurHeader = "entete 1\r\nentete 2\r\nentete 3\r\n";

// An instructors line: number, licence, name, first name, title, school,
// school name, status, birth, diploma (and the nordic one when given).
std::string Moniteur(const std::string& matric, const std::string& licence, const std::string& nom,
                     const std::string& titre, const std::string& naissance, const std::string& diplome = "MF",
                     const std::string& nordique = "")
{
    std::string line = matric + ";" + licence + ";" + nom + ";P;" + titre + ";Q1;Ecole;A;" + naissance + ";" + diplome;
    if (!nordique.empty())
        line += ";" + nordique;
    return line + "\r\n";
}

// A members line of 18 tab-separated fields (a last empty field would not
// count).
std::string Member(const std::string& licence, const std::string& code, const std::string& nom,
                   const std::string& points, const std::string& sexe = "M")
{
    const std::vector<std::string> f = {"0", nom,     "Jean",  "2010-04-05", licence, code, sexe, "1 rue", "",
                                        "",  "73000", "Ville", "FRA",        "x",     "Q7", "y",  points,  "z"};
    std::string line;
    for (size_t i = 0; i < f.size(); ++i)
        line += (i ? "\t" : "") + f[i];
    return line + "\r\n";
}
} // namespace myBaseDownloadTesting
using namespace myBaseDownloadTesting;

class DownloadTest : public CompetitionTest
{
protected:
    void SetUp() override
    {
        CompetitionTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The columns the files fill that the schema leaves to later steps.
        ASSERT_TRUE(db->Run(
            {"Alter Table Moniteur Add Titre CHAR(1) NULL", "Alter Table Brisalp Add Titre CHAR(1) NULL",
             "Alter Table Brisalp Add Code_qrx CHAR(10) NULL", "Alter Table Brisalp Add Point DOUBLE NULL",
             "Alter Table Brisalp Add Point_dorvo DOUBLE NULL", "Alter Table Brisalp Add Point_rusk DOUBLE NULL",
             "Alter Table Brisalp Add Point_salk DOUBLE NULL"}));
        base = std::make_unique<myBase>(db->engine);
        base->SetActiveSaison("2027");
        myBase::SetDataFolder(folder.path);
        EnsureCurlGlobal();
        https = DownloadEnv("RT_HTTPS_URL");
        files = DownloadEnv("RT_HTTPS_FILES");
        // Each test its own folder on the servers.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        unique = wxString::Format("dl-%ld-%s-%s", wxGetProcessId(), info->name(), GetParam().c_str());
        unique.Replace("/", "_");
        myBase::DownloadSites sites;
        sites.technique = https + "/files/" + unique + "/";
        sites.ftpFolder = DownloadEnv("RT_FTPS_URL") + unique + "/";
        sites.ftpUser = DownloadEnv("RT_FTPS_USER");
        sites.ftpPassword = DownloadEnv("RT_FTPS_PASSWORD");
        base->SetDownloadSites(sites);
        base->SetBaseTelechargement(https + "/files/" + unique + "/");
        g_pane = &pane;
        previousFactory = myBaseThread::SetPaneFactory(&TestPane);
        myBase::InstallDownloadJobs();
    }
    void TearDown() override
    {
        EXPECT_TRUE(WaitNoJob());
        myBaseThread::SetPaneFactory(previousFactory);
        g_pane = nullptr;
        if (!files.empty() && !unique.empty())
            advTools::RemoveFolder(files + "/" + unique);
        const wxString ftp = DownloadEnv("RT_FTPS_ROOT");
        if (!ftp.empty() && !unique.empty())
            advTools::RemoveFolder(ftp + "/" + unique);
        CompetitionTest::TearDown();
    }
    // The servers are there (else the test is skipped).
    bool Served() const { return !https.empty() && !files.empty(); }
    // A file served at the path below the test's folder.
    void Serve(const wxString& path, const std::string& bytes) const
    {
        const wxString local = files + "/" + unique + "/" + path;
        ASSERT_TRUE(wxFileName::Mkdir(wxFileName(local).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
        ASSERT_EQ(advTools::WriteBytes(local, bytes.data(), bytes.size()), bytes.size());
    }
    // A zip of the entries served at the path.
    void ServeZip(const wxString& path, const std::vector<std::pair<wxString, std::string>>& entries) const
    {
        TempFolder work;
        wxArrayString names;
        for (const auto& [name, bytes] : entries)
        {
            ASSERT_EQ(advTools::WriteBytes(work.File(name), bytes.data(), bytes.size()), bytes.size());
            names.Add(work.File(name));
        }
        const wxString local = files + "/" + unique + "/" + path;
        ASSERT_TRUE(wxFileName::Mkdir(wxFileName(local).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
        ASSERT_TRUE(advTools::ZipFiles(local, names, wxString(), false));
    }
    DownloadRows Rows(const wxString& sql) const
    {
        DownloadRows out;
        for (const wxString& row : StoredRows(*db->engine, sql))
            out.push_back(row.utf8_string());
        return out;
    }
    wxString File(const wxString& name, const std::string& bytes) const
    {
        const wxString path = folder.File(name);
        EXPECT_EQ(advTools::WriteBytes(path, bytes.data(), bytes.size()), bytes.size());
        return path;
    }
    bool SinkHas(const wxString& part, int type = -1) const
    {
        for (const auto& [line, t] : sink.lines)
            if (line.Contains(part) && (type < 0 || t == type))
                return true;
        return false;
    }

    wxString https;
    wxString files;
    wxString unique;
    JobLines pane;
    myBaseThread::PaneFactory previousFactory = nullptr;
};

// ---------------------------------------------------------------- starters

// The publication date: the text before a ';' that is not its first
// character, else the whole text. No: nothing downloaded, false.
TEST_P(DownloadTest, TheCalendarQuestionShowsThePublicationDate)
{
    if (!Served())
        GTEST_SKIP() << "RT_HTTPS_URL is not set: start the test services (make test does)";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"12/01/2024;x", "12/01/2024"}, {";x", ";x"}, {"abc", "abc"}};
    for (const auto& [served, shown] : cases)
    {
        Serve("course/telecharge/fichiers/DMAJCALENDRIERS.txt", served);
        prompt.entries.clear();
        prompt.answers = {wxNO};
        EXPECT_FALSE(base->StartDownloadCalendrier(true)) << served;
        ASSERT_EQ(prompt.entries.size(), 1u) << SinkLines(sink);
        EXPECT_EQ(prompt.entries[0].text.utf8_string(),
                  "Confirmation du Téléchargement du Calendrier \nDate Publication KVB : " + shown);
        EXPECT_EQ(prompt.entries[0].caption, wxString::FromUTF8("Information Téléchargement"));
        EXPECT_EQ(prompt.entries[0].style & (wxYES_NO | wxNO_DEFAULT), wxYES_NO | wxNO_DEFAULT);
    }
    EXPECT_EQ(myBaseThread::GetRunningCount(), 0);
    EXPECT_FALSE(wxFileExists(folder.File("import/Epreuves.txt")));
    EXPECT_TRUE(SinkHas("Mise à jour automatique du Calendrier KVB - FIS"));
}

// The last download's line only once a date is stored.
TEST_P(DownloadTest, TheLicenceQuestionCarriesTheLastDownloadOnceStored)
{
    if (!Served())
        GTEST_SKIP() << "RT_HTTPS_URL is not set";
    advXmlDocument settings;
    ASSERT_TRUE(settings.LoadFromString("<main/>"));
    TestAppServices app(&sink);
    app.settings = &settings;
    Serve("course/telecharge/fichiers/DMAJCOUREUR.txt", "03/02/2027;v2");
    prompt.answers = {wxNO, wxNO};
    EXPECT_FALSE(base->StartDownloadLicencies(false));
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_EQ(prompt.entries[0].text.utf8_string(),
              "Confirmation du Téléchargement des licenciés\nDate Publication KVB : 03/02/2027;v2");
    wxXmlNode* node = settings.GetMainNode("telechargement_licence", true);
    ASSERT_NE(node, nullptr);
    advXmlDocument::SetAttribute(node, "date", "2027/01/15");
    EXPECT_FALSE(base->StartDownloadLicencies(false));
    ASSERT_EQ(prompt.entries.size(), 2u);
    EXPECT_TRUE(prompt.entries[1].text.StartsWith(
        wxString::FromUTF8("Confirmation du Téléchargement des licenciés\nDate Publication KVB : 03/02/2027;v2\nDate "
                           "du dernier Téléchargement ")));
    EXPECT_TRUE(prompt.entries[1].text.EndsWith(" : 2027/01/15"));
    EXPECT_FALSE(wxFileExists(folder.File("import/MAJ-COUREUR.zip")));
}

// A publication date that cannot be read: the line, no question.
TEST_P(DownloadTest, AnUnreadablePublicationDateAsksNothing)
{
    if (!Served())
        GTEST_SKIP() << "RT_HTTPS_URL is not set";
    EXPECT_FALSE(base->StartDownloadCalendrier(true));
    EXPECT_TRUE(prompt.entries.empty());
    EXPECT_TRUE(SinkHas("Connexion à la base Internet de la KVB Impossible ...", advMESSAGE_ERROR));
    // A plain address of another machine is refused before anything is sent.
    base->SetBaseTelechargement("http://0.0.0.0:1/");
    sink.lines.clear();
    EXPECT_FALSE(base->StartDownloadLicencies(true));
    EXPECT_TRUE(
        SinkHas(wxString::FromUTF8("Adresse refusée (transfert non chiffré) : http://0.0.0.0:1/"), advMESSAGE_ERROR))
        << SinkLines(sink);
    EXPECT_TRUE(prompt.entries.empty());
    // Allowed by the setting: one warning, then the transfer is tried.
    myBase::DownloadSites sites = base->GetDownloadSites();
    sites.plainAllowed = true;
    base->SetDownloadSites(sites);
    sink.lines.clear();
    EXPECT_FALSE(base->DownloadCalendrier());
    int warnings = 0;
    for (const auto& [line, type] : sink.lines)
        warnings += line.Contains(wxString::FromUTF8("Transfert sans chiffrement autorisé")) ? 1 : 0;
    EXPECT_EQ(warnings, 1) << SinkLines(sink);
    EXPECT_FALSE(SinkHas(wxString::FromUTF8("Adresse refusée")));
}

// ---------------------------------------------------------------- the thread

// Yes: the calendar comes in on the job's own connection and base; the
// caller's tables are untouched; the pane is marked running, then ended.
TEST_P(DownloadTest, TheCalendarJobRunsOnItsOwnConnection)
{
    if (!Served())
        GTEST_SKIP() << "RT_HTTPS_URL is not set";
    Serve("course/telecharge/fichiers/DMAJCALENDRIERS.txt", "12/01/2027;1");
    Serve("course/telecharge/fichiers/Evenements.txt", CalendarEvent(501, "Coupe A") + CalendarEvent(502, "Coupe B"));
    Serve("course/telecharge/fichiers/Epreuves.txt", CalendarRace(501) + CalendarRace(502));
    prompt.answers = {wxYES};
    ASSERT_TRUE(base->StartDownloadCalendrier(true)) << SinkLines(sink);
    ASSERT_TRUE(WaitNoJob());
    EXPECT_TRUE(pane.Has(wxString::FromUTF8("Importation éffectuée avec success !"), advMESSAGE_SUCCESS)) << pane.All();
    EXPECT_TRUE(pane.Has("Transfert du Fichier " + folder.File("import/Evenements.txt") + " ok ..."));
    EXPECT_EQ(pane.states, (std::vector<bool>{false, true}));
    EXPECT_EQ(Rows("Select Code, Nom From Evenement Where Code < 0 Order By Code Desc"),
              (DownloadRows{"-1/Coupe A", "-2/Coupe B"}));
    EXPECT_EQ(base->GetTable("Evenement")->GetNbRows(), 0);
    // Nothing of the job on the caller's sink after the question.
    EXPECT_FALSE(SinkHas("Transfert du Fichier"));
}

// The job counts while it runs; a cancel in the middle of a stalled
// transfer leaves the download's two warnings and no error line.
TEST_P(DownloadTest, ACancelDuringAStalledDownloadEndsTheJob)
{
    if (!Served())
        GTEST_SKIP() << "RT_HTTPS_URL is not set";
    base->SetBaseTelechargement(https + "/stall?bytes=10&seconds=60&x=");
    ASSERT_TRUE(base->StartDownloadListe("liste.zip", true));
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (pane.progressions.load() == 0 && std::chrono::steady_clock::now() < limit)
        std::this_thread::yield();
    EXPECT_EQ(myBaseThread::GetRunningCount(), 1);
    const auto cancelled = std::chrono::steady_clock::now();
    pane.cancelled = true;
    ASSERT_TRUE(WaitNoJob(std::chrono::seconds(10)));
    EXPECT_LT(std::chrono::steady_clock::now() - cancelled, std::chrono::milliseconds(2000));
    EXPECT_TRUE(pane.Has(wxString::FromUTF8("Téléchargement interrompu ..."), advMESSAGE_WARNING)) << pane.All();
    EXPECT_TRUE(pane.Has(wxString::FromUTF8("Traitement Annulé ..."), advMESSAGE_WARNING));
    EXPECT_EQ(pane.Count(advMESSAGE_ERROR), 0) << pane.All();

    // On the calling thread the job answers false.
    JobLines own;
    db->engine->SetMessage(&own);
    bool answer = true;
    std::thread job([&] { answer = base->DownloadListe("liste.zip"); });
    while (own.progressions.load() == 0 && std::chrono::steady_clock::now() < limit + std::chrono::seconds(30))
        std::this_thread::yield();
    own.cancelled = true;
    job.join();
    db->engine->SetMessage(&sink);
    EXPECT_FALSE(answer);
    EXPECT_EQ(own.Count(advMESSAGE_ERROR), 0) << own.All();
}

// An unknown job: the thread ends without a line, as a consistency fault.
TEST_P(DownloadTest, AnUnknownJobEndsWithoutALine)
{
    AssertCounter asserts;
    luaTable parameters;
    parameters.SetString("Entry", "INCONNU");
    myBaseThread* job = myBaseThread::Make(base.get(), &parameters);
    ASSERT_NE(job, nullptr) << "both engines give a second connection";
    ASSERT_EQ(job->Start(), wxTHREAD_NO_ERROR);
    ASSERT_TRUE(WaitNoJob());
    EXPECT_TRUE(pane.Lines().empty()) << pane.All();
    EXPECT_EQ(asserts.Count(), 1);
}

// An engine that gives no second connection: the job runs here, after the
// line that says so, and the starter answers the job's answer.
TEST_P(DownloadTest, WithoutASecondConnectionTheJobRunsHere)
{
    if (GetParam() != "sqlite")
        GTEST_SKIP() << "one engine shows it";
    if (!Served())
        GTEST_SKIP() << "RT_HTTPS_URL is not set";
    NoCloneSQLite engine;
    engine.SetMessage(&sink);
    ASSERT_TRUE(engine.Connect(wxString(), folder.path + "/base.db", wxString(), wxString(), 0, wxString()));
    myBase here(&engine);
    here.SetActiveSaison("2027");
    here.SetDownloadSites(base->GetDownloadSites());
    Serve("download/brisalp/2027/Ouvreur.txt", "7|Blanc|Paul|1.5|2|3\r\n");
    EXPECT_TRUE(here.StartDownloadOuvreurs(true)) << SinkLines(sink);
    EXPECT_EQ(myBaseThread::GetRunningCount(), 0);
    EXPECT_TRUE(SinkHas(wxString::FromUTF8("Téléchargement sans tâche de fond ..."), advMESSAGE_WARNING));
    EXPECT_TRUE(SinkHas(wxString::FromUTF8("Traitement Importation Achevée ...")));
    EXPECT_EQ(Rows("Select Code, Nom From Ouvreur"), DownloadRows{"7/Blanc"});
    // A job that does nothing never answers true.
    wxRemoveFile(files + "/" + unique + "/download/brisalp/2027/Ouvreur.txt");
    EXPECT_FALSE(here.StartDownloadOuvreurs(true));
    engine.Close();
}

// ---------------------------------------------------------------- the jobs' files

// The forerunners, the members zip and the instructors over FTPS on the
// job's thread; a missing file gives the job's error line.
TEST_P(DownloadTest, TheNetworkJobsImportTheirFiles)
{
    if (!Served())
        GTEST_SKIP() << "RT_HTTPS_URL is not set";
    Serve("download/brisalp/2027/Ouvreur.txt", "7|Blanc|Paul|1.5|2|3|4\r\n8|Noir|Luc||2|3\r\n");
    ServeZip("download/brisalp/2027/AdherentBrisalp.zip",
             {{"adherents.txt", Member("1234", "", "Éloïse", "12.5") + Member("", "C9", "Dupont", "")}});
    ASSERT_TRUE(base->StartDownloadOuvreurs(true));
    ASSERT_TRUE(WaitNoJob());
    ASSERT_TRUE(base->StartDownloadAdherentsBrisalp(true, true));
    ASSERT_TRUE(WaitNoJob());
    EXPECT_EQ(Rows("Select Code, Handicap_alpin, Handicap_sx From Ouvreur Order By Code"),
              (DownloadRows{"7/1.500000/4.000000", "8//"}))
        << pane.All();
    EXPECT_EQ(Rows("Select Code, Nom, Point From Brisalp Order By Code"),
              (DownloadRows{"C9/Dupont/", "L000001234/Eloise/12.500000"}))
        << pane.All();

    const wxString ftp = DownloadEnv("RT_FTPS_ROOT");
    if (!ftp.empty())
    {
        // UTF-8 bytes that Windows-1252 leaves undefined ("Á" is C3 81) come through.
        const std::string text = kMoniteurHeader + Moniteur("42", "1234", "Álvarez", "M", "05/03/1982");
        const wxString remote = ftp + "/" + unique + "/2027/MoniteurHollvar.csv";
        ASSERT_TRUE(wxFileName::Mkdir(wxFileName(remote).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
        ASSERT_EQ(advTools::WriteBytes(remote, text.data(), text.size()), text.size());
        ASSERT_TRUE(base->StartDownloadMoniteurs(true));
        ASSERT_TRUE(WaitNoJob());
        EXPECT_EQ(Rows("Select Matric, Nom From Moniteur"), DownloadRows{"42/Álvarez"}) << pane.All();
        const wxString password = DownloadEnv("RT_FTPS_PASSWORD");
        EXPECT_TRUE(password.empty() || !pane.Has(password));
    }

    EXPECT_FALSE(base->DownloadCalendrier());
    EXPECT_TRUE(SinkHas(wxString::FromUTF8("Erreur : Téléchargement du Fichier ") + folder.File("import/Epreuves.txt") +
                        " impossible !"))
        << SinkLines(sink);
    EXPECT_FALSE(base->DownloadLicencies());
    EXPECT_TRUE(SinkHas(wxString::FromUTF8("Erreur : Téléchargement du Fichier Licence impossible"), advMESSAGE_ERROR));
    EXPECT_FALSE(base->DownloadListe("FIS-2027.zip"));
    EXPECT_TRUE(SinkHas(wxString::FromUTF8("Erreur : Téléchargement du Fichier FIS-2027.zip impossible !")));
    // A name that would leave the import folder is refused before any transfer.
    EXPECT_FALSE(base->DownloadListe("../FIS-2027.zip"));
    EXPECT_TRUE(SinkHas(wxString::FromUTF8("Nom de liste refusé : ../FIS-2027.zip"), advMESSAGE_ERROR));
    wxRemoveFile(files + "/" + unique + "/download/brisalp/2027/Ouvreur.txt");
    EXPECT_FALSE(base->DownloadOuvreurs());
    EXPECT_TRUE(SinkHas(wxString::FromUTF8("Erreur : Téléchargement du Fichier Ouvreur impossible"), advMESSAGE_ERROR));
    // The stored forerunners stay.
    EXPECT_EQ(Rows("Select Count(*) From Ouvreur"), DownloadRows{"2"});
    // A zip without files: false, no further line.
    Serve("download/brisalp/2027/AdherentBrisalp.zip", std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    sink.lines.clear();
    EXPECT_FALSE(base->DownloadAdherentsBrisalp(false));
    EXPECT_EQ(sink.lines.empty() ? wxString() : sink.lines.back().first,
              wxString::FromUTF8("Décompression du fichier ..."))
        << SinkLines(sink);
}

// The licence zip and a truncated transfer, on the calling thread.
TEST_P(DownloadTest, TheLicenceJobAndATruncatedTransfer)
{
    if (!Served())
        GTEST_SKIP() << "RT_HTTPS_URL is not set";
    ServeZip("course/telecharge/fichiers/MAJ-COUREUR.zip",
             {{"maj.txt", "LIC1;Neige;Anna;F;;FRA;AL;12;;;2026/04/01;\r\n"}});
    EXPECT_TRUE(base->DownloadLicencies()) << SinkLines(sink);
    EXPECT_EQ(Rows("Select Code_coureur, Nom From Coureur Where Code_coureur = 'LIC1'"), DownloadRows{"LIC1/Neige"});
    base->SetBaseTelechargement(https + "/truncated?size=4000&x=");
    sink.lines.clear();
    EXPECT_FALSE(base->DownloadLicencies());
    EXPECT_TRUE(SinkHas(wxString::FromUTF8("Erreur : Téléchargement du Fichier Licence impossible"), advMESSAGE_ERROR))
        << SinkLines(sink);
    // The file of the earlier download is still whole.
    EXPECT_TRUE(wxFileExists(folder.File("import/MAJ-COUREUR.zip")));
}

// ---------------------------------------------------------------- instructors

TEST_P(DownloadTest, InstructorsFields)
{
    ASSERT_TRUE(db->Run({"Insert Into Moniteur (Matric, Nom) Values ('1', 'Ancien')",
                         "Insert Into Correspondance (Code1, Code2) Values ('MON1', 'KVB1'), ('LIC9', 'KVB9')"}));
    // Three headers only: the instructors and their links go, the others stay.
    EXPECT_TRUE(base->ImportMoniteurs(File("m0.csv", kMoniteurHeader))) << SinkLines(sink);
    EXPECT_EQ(Rows("Select Count(*) From Moniteur"), DownloadRows{"0"});
    EXPECT_EQ(Rows("Select Code1 From Correspondance"), DownloadRows{"LIC9"});

    const std::string text = kMoniteurHeader + Moniteur("10", "100", "Mme", "Mme", "05/03/1982") +
                             Moniteur("11", "101", "Mle", "MLE", "5/03/1982") +
                             Moniteur("12", "", "Mr", "M", "31/02/1982") + Moniteur("13", "x", "Court", "M", "") +
                             "14;104;trop;court\r\n" + Moniteur("15", "105", "Nord", "M", "01/01/0020", "MF", "MN");
    ASSERT_TRUE(base->ImportMoniteurs(File("m1.csv", text))) << SinkLines(sink);
    EXPECT_EQ(Rows("Select Matric, Sexe, Titre, Naissance, Diplome_nordique From Moniteur Order By Matric"),
              (DownloadRows{"10/F/2/1982/03/05/", "11/F/3//", "12/M/1//", "13/M/1//", "15/M/1/2020/01/01/MN"}));
    EXPECT_EQ(Rows("Select Code1, Code2 From Correspondance Where Code1 Like 'MON%' Order By Code1"),
              (DownloadRows{"MON10/KVB100", "MON11/KVB101", "MON15/KVB105"}));
    EXPECT_TRUE(SinkHas(wxString::FromUTF8("Traitement Importation Achevée ..."), advMESSAGE_SUCCESS));
    EXPECT_FALSE(base->ImportMoniteurs(folder.File("absent.csv")));
    EXPECT_TRUE(SinkHas("Lecture du fichier " + folder.File("absent.csv") + " Impossible !", advMESSAGE_ERROR));
    EXPECT_EQ(Rows("Select Count(*) From Moniteur"), DownloadRows{"5"});
}

// A birth year into a column that holds years, on SQLite.
TEST_P(DownloadTest, InstructorsBirthYearColumn)
{
    if (GetParam() != "sqlite")
        GTEST_SKIP() << "one engine shows it";
    ASSERT_TRUE(db->Run({"Drop Table Moniteur",
                         "Create Table Moniteur (Matric CHAR(15) NOT NULL, Nom CHAR(30), Naissance INT, PRIMARY KEY "
                         "(Matric))"}));
    base = std::make_unique<myBase>(db->engine);
    ASSERT_TRUE(base->ImportMoniteurs(File("m.csv", kMoniteurHeader + Moniteur("10", "1", "A", "M", "05/03/1982") +
                                                        Moniteur("11", "2", "B", "M", "05/03/198"))));
    EXPECT_EQ(Rows("Select Matric, Naissance From Moniteur Order By Matric"), (DownloadRows{"10/1982", "11/"}));
}

// The encodings: a byte-order mark, UTF-8 without one, ISO-8859-1.
TEST_P(DownloadTest, InstructorsEncodings)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"\xEF\xBB\xBF" + kMoniteurHeader + Moniteur("1", "1", "H\xC3\xA9l\xC3\xA8ne", "M", ""), "Hélène"},
        {kMoniteurHeader + Moniteur("1", "1", "H\xC3\xA9l\xC3\xA8ne", "M", ""), "Hélène"},
        {kMoniteurHeader + Moniteur("1", "1", "H\xE9l\xE8ne", "M", ""), "Hélène"},
    };
    for (const auto& [bytes, name] : cases)
    {
        ASSERT_TRUE(base->ImportMoniteurs(File("enc.csv", bytes)));
        EXPECT_EQ(Rows("Select Nom From Moniteur"), DownloadRows{name});
    }
}

// A cancel, or a batch the database refuses, keeps the previous
// instructors whole.
TEST_P(DownloadTest, InstructorsStayWholeOnCancelOrRefusal)
{
    ASSERT_TRUE(db->Run({"Insert Into Moniteur (Matric, Nom) Values ('1', 'Ancien')",
                         "Insert Into Correspondance (Code1, Code2) Values ('MON1', 'KVB1')"}));
    std::string text = kMoniteurHeader;
    for (int i = 100; i < 1300; ++i)
        text += Moniteur(std::to_string(i), std::to_string(i), "N", "M", "");
    const wxString path = File("m.csv", text);
    // Cancelled once the first batch (lines up to 500) is written.
    CancelAfterProgressions cancelling(3);
    db->engine->SetMessage(&cancelling);
    EXPECT_FALSE(base->ImportMoniteurs(path));
    EXPECT_EQ(cancelling.progressions, 4); // the last one after the cancel
    db->engine->SetMessage(&sink);
    EXPECT_EQ(cancelling.lines.back().first, wxString::FromUTF8("Traitement Annulé ..."));
    EXPECT_EQ(Rows("Select Matric, Nom From Moniteur"), DownloadRows{"1/Ancien"});
    EXPECT_EQ(Rows("Select Code1 From Correspondance"), DownloadRows{"MON1"});

    // The same number twice in the second batch: refused, all rolled back.
    text += Moniteur("1200", "9", "Double", "M", "");
    EXPECT_FALSE(base->ImportMoniteurs(File("m2.csv", text)));
    EXPECT_EQ(Rows("Select Matric, Nom From Moniteur"), DownloadRows{"1/Ancien"});
    EXPECT_TRUE(SinkHas(wxString::FromUTF8("Importation annulée : les moniteurs précédents sont conservés ..."),
                        advMESSAGE_ERROR));
}

// ---------------------------------------------------------------- forerunners

TEST_P(DownloadTest, ForerunnersAndTheirExport)
{
    ASSERT_TRUE(db->Run({"Insert Into Ouvreur (Code, Nom) Values ('99', 'Ancien')"}));
    const std::string text = "1|Blanc|Paul|1.5|2|3\r\n2|Noir|Luc||2|3|4\r\n3|Court|x|1|2\r\n"
                             "4|Gris|\xC3\x89ve||||\r\n5|Rouge|\xC5\x81ukasz||||\r\n";
    ASSERT_TRUE(base->ImportOuvreurs(File("o.txt", text))) << SinkLines(sink);
    EXPECT_EQ(Rows("Select Code, Handicap_alpin, Handicap_fond, Handicap_sx From Ouvreur Order By Code"),
              (DownloadRows{"1/1.500000/2.000000/", "2//2.000000/4.000000", "4///", "5///"}));

    // Only the forerunners who are qualified instructors are exported.
    ASSERT_TRUE(db->Run({"Insert Into Moniteur (Matric, Diplome) Values ('1', 'MF'), ('2', 'SA'), ('4', 'EF'), "
                         "('5', 'SE')",
                         "Update Moniteur Set Diplome_nordique = 'MN' Where Matric = '5'"}));
    const wxString out = folder.File("export.txt");
    ASSERT_TRUE(base->ExportOuvreurs(out)) << SinkLines(sink);
    std::string bytes(4096, '\0');
    bytes.resize(advTools::ReadBytes(out, bytes.data(), bytes.size()));
    // Each value as its column formats it.
    EXPECT_EQ(bytes, "1|Blanc|Paul|1.50|2.00|3.00||\r\n4|Gris|\xC9ve|||||\r\n5|Rouge|?ukasz|||||\r\n");
    // MariaDB kept the "Ł" (written '?' and counted); the Windows-1252 SQLite
    // connection stored a '?' already.
    EXPECT_EQ(SinkHas(wxString::FromUTF8("Exportation Table Ouvreur : 1 caractère(s)"), advMESSAGE_WARNING),
              GetParam() == "mariadb")
        << SinkLines(sink);
    EXPECT_TRUE(SinkHas("Exportation Table Ouvreur OK ...", advMESSAGE_SUCCESS));
    EXPECT_FALSE(base->ExportOuvreurs(folder.File("absent/x.txt")));
    EXPECT_TRUE(SinkHas("Ouverture Impossible du fichier " + folder.File("absent/x.txt") + " ...", advMESSAGE_ERROR));

    // A name Windows-1252 cannot hold, stored by a UTF-8 connection: written
    // '?' and counted.
    if (GetParam() != "sqlite")
        return;
    sqlSQLite utf8("Base SQLite-", true);
    utf8.SetMessage(&sink);
    ASSERT_TRUE(utf8.Connect(wxString(), folder.path + "/base.db", wxString(), wxString(), 0, wxString()));
    ASSERT_TRUE(utf8.Query(wxString::FromUTF8("Update Ouvreur Set Prenom = 'Łukasz Ōno' Where Code = '5'")));
    ASSERT_TRUE(utf8.Query("Update Ouvreur Set Prenom = 'Eve' Where Code = '4'"));
    myBase other(&utf8);
    ASSERT_TRUE(other.ExportOuvreurs(out));
    bytes.assign(4096, '\0');
    bytes.resize(advTools::ReadBytes(out, bytes.data(), bytes.size()));
    EXPECT_NE(bytes.find("5|Rouge|?ukasz ?no|||||\r\n"), std::string::npos) << bytes;
    EXPECT_TRUE(SinkHas(wxString::FromUTF8("Exportation Table Ouvreur : 2 caractère(s)"), advMESSAGE_WARNING))
        << SinkLines(sink);
    utf8.Close();
}

// ---------------------------------------------------------------- circuit members

TEST_P(DownloadTest, MembersFields)
{
    ASSERT_TRUE(db->Run({"Insert Into Brisalp (Code, Nom) Values ('KEEP', 'Garde')"}));
    const std::string text = Member("1234", "", "Dupont", "") + Member("", "C2", "Léa Çava", "7", "F") +
                             "court\tligne\r\n" + Member("abc", "", "SansCode", "1");
    const wxString path = File("b.txt", text);
    ASSERT_TRUE(base->ImportAdherentsBrisalp(path, false)) << SinkLines(sink);
    const DownloadRows once = Rows("Select Code, Nom, Sexe, Titre, Naissance, Code_qrx, Point, Point_dorvo, "
                                   "Point_rusk, Point_salk From Brisalp Order By Code");
    EXPECT_EQ(once, (DownloadRows{"C2/Lea Cava/F/2/2010/04/05/Q7/7.000000/7.000000/7.000000/7.000000",
                                  "KEEP/Garde////////", "L000001234/Dupont/M/1/2010/04/05/Q7////"}));
    ASSERT_TRUE(base->ImportAdherentsBrisalp(path, false));
    EXPECT_EQ(Rows("Select Code, Nom, Sexe, Titre, Naissance, Code_qrx, Point, Point_dorvo, Point_rusk, Point_salk "
                   "From Brisalp Order By Code"),
              once);
    ASSERT_TRUE(base->ImportAdherentsBrisalp(path, true));
    EXPECT_EQ(Rows("Select Code From Brisalp Order By Code"), (DownloadRows{"C2", "L000001234"}));
    EXPECT_TRUE(SinkHas(wxString::FromUTF8("Suppression des anciens adhérents ...")));
    EXPECT_EQ(myBase::CodeAdherentBrisalp("7"), "L000000007");
    EXPECT_EQ(myBase::CodeAdherentBrisalp("12345678"), "L0012345678");
}

// A cancel with remove keeps the previous members.
TEST_P(DownloadTest, MembersStayWholeOnCancel)
{
    ASSERT_TRUE(db->Run({"Insert Into Brisalp (Code, Nom) Values ('KEEP', 'Garde')"}));
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += Member(std::to_string(i + 1), "", "N", "");
    CancelAfterFirstProgression cancelling;
    db->engine->SetMessage(&cancelling);
    EXPECT_FALSE(base->ImportAdherentsBrisalp(File("b.txt", text), true));
    db->engine->SetMessage(&sink);
    EXPECT_EQ(Rows("Select Code From Brisalp"), DownloadRows{"KEEP"});
}

RT_ON_EVERY_ENGINE(DownloadTest);
