/*
 * Keeps the application's database connections: a local one, several remote ones and the lessons
 * base, with m_current as a plain pointer to the engine in use. The Open methods read the
 * settings, connect a new engine and keep it only once it is connected. The Select methods then
 * move m_current through Switch, which leaves it alone when there is no engine to move to. A base
 * points to its engine, so closing drops the base first, and m_current is moved off an engine that
 * goes away.
 */
#include "myBaseContext.h"

#include <climits>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <wx/dynlib.h>
#include <wx/filename.h>
#include <wx/process.h>
#include <wx/time.h>
#include <wx/utils.h>
#include <wx/xml/xml.h>

#include "advAppServices.h"
#include "advMessage.h"
#include "advPrompt.h"
#include "advString.h"
#include "advTools.h"
#include "advXmlDocument.h"
#include "myBase.h"
#include "myBaseQRX.h"
#include "sqlCURL.h"
#include "sqlMySQL.h"
#include "sqlODBC.h"
#include "sqlSQLite.h"
#include "sqlTable.h"

namespace
{
// libcurl's global state, set up with the first context and cleaned up with
// the last one.
sqlCURLGlobal* g_curl = nullptr;
int g_contexts = 0;

// Clamps to the int range instead of wrapping: "3000000000" gives 2147483647, not a negative
// number.
int LeadingInt(const wxString& text)
{
    const int64_t v = advString::LeadingInteger(text);
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

// A null node counts as one without attributes, so callers read a section straight away and test
// the values they got, not the node.
wxString Attribute(const wxXmlNode* node, const char* name, const wxString& defaultValue = wxString())
{
    return node ? advXmlDocument::GetAttribute(node, name, defaultValue) : defaultValue;
}

// Null when the application has no settings; Attribute turns that into default values.
wxXmlNode* Setting(const wxString& section)
{
    advXmlDocument* settings = advAppServices::Settings();
    return settings ? settings->GetMainNode(section) : nullptr;
}

void ReportError(const wxString& text) { advAppServices::ReportLine(text, advMESSAGE_ERROR); }

} // namespace

namespace
{

// A value handed to an outside program as one argument: never one it could
// read as an option of its own.
bool IsPlainArgument(const wxString& value) { return !value.empty() && !value.StartsWith("-"); }

// Tells whether something listens on a port of this machine: one TCP connection to the loopback
// address, closed at once without any data sent.
bool PortAccepts(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port and address go in network byte order: 3307 (0x0CEB) is stored as the bytes 0C EB
    // whatever the processor.
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

// The tunnel's end on this machine. It differs from 3306, so a MySQL server running here on its
// usual port does not occupy it.
constexpr int kTunnelPort = 3307;
} // namespace

// ================================================================ lifetime

myBaseContext::myBaseContext()
{
    if (g_contexts++ == 0)
    {
        g_curl = new sqlCURLGlobal;
        advTools::Assert(g_curl->IsOk());
    }
}

myBaseContext::~myBaseContext()
{
    // The local database goes first: CloseRemote falls back to m_local for the current engine,
    // which is null by then, so m_current cannot end up on a deleted engine.
    CloseLocal();
    CloseWebKVB();
    CloseWebQRX();
    CloseCentralZDPL();
    CloseWebQRXPrivate();
    CloseCloud();
    m_clubs.reset();
    CloseDatabaseQRX();
    UnloadPlugin();
    // The client was started asynchronously and could outlive the program. It is ended only after
    // the local database, which may go through it, is closed.
    if (advTools::IsProcessAlive(m_tunnelPid))
        wxProcess::Kill(m_tunnelPid, wxSIGTERM);
    // Has to come after the web engines are closed, since libcurl's global cleanup must follow the
    // last use of the library.
    if (--g_contexts == 0)
    {
        delete g_curl;
        g_curl = nullptr;
    }
}

// ========================================================= the local database

bool myBaseContext::ChooseDatabase()
{
    advXmlDocument* settings = advAppServices::Settings();
    if (!advTools::Assert(settings != nullptr))
        return false;
    wxXmlNode* databases = settings->GetMainNode("database");
    wxArrayString names;
    std::vector<wxXmlNode*> profiles;
    for (wxXmlNode* child = advXmlDocument::GetFirstChildElement(databases); child;
         child = advXmlDocument::GetNextSiblingElement(child))
    {
        names.Add(child->GetName());
        profiles.push_back(child);
    }
    // Without a profile, OpenDatabase falls to its default engine and OpenMySQL tells the user
    // that nothing is configured. A single profile is opened without a question.
    if (profiles.empty())
        return OpenDatabase(nullptr);
    if (profiles.size() == 1)
        return OpenDatabase(profiles.front());
    // The "name" attribute only preselects an entry of the choice; when it matches no profile, the
    // first one is preselected.
    const wxString preferred = Attribute(databases, "name");
    int initial = 0;
    for (size_t i = 0; i < profiles.size(); ++i)
        if (names[i] == preferred)
        {
            initial = static_cast<int>(i);
            break;
        }
    const int chosen = advPrompt::SingleChoice(L"Choix de la Base de Données", "Connexion", names, initial);
    // names and profiles were filled in step, so the chosen index fits both; an index outside the
    // list opens nothing.
    if (chosen < 0 || chosen >= static_cast<int>(profiles.size()))
        return false;
    return OpenDatabase(profiles[static_cast<size_t>(chosen)]);
}

bool myBaseContext::OpenDatabase(wxXmlNode* profile)
{
    // Set before the attempt, so m_profile and m_databaseName tell the last profile tried, even
    // when its connection fails.
    m_profile = profile;
    if (profile)
        m_databaseName = profile->GetName();
    // A missing "engine", or a value other than "sqlite" and "sqlserver", leads to MySQL.
    const wxString engine = Attribute(profile, "engine", "mysql");
    if (engine == "sqlite")
        return OpenSQLite(profile);
    if (engine == "sqlserver")
        return OpenSQLServer(profile);
    return OpenMySQL(profile);
}

namespace
{
// The new local engine and base take the place of the previous ones (the
// base goes before its engine).
void Adopt(std::unique_ptr<sqlEngine>& local, std::unique_ptr<myBase>& localBase, sqlEngine*& current,
           std::unique_ptr<sqlEngine> engine)
{
    // Worked out before local is replaced, while the old address can still be compared. A null
    // current counts too, so the first local database opened becomes the current one; a remote
    // engine in use stays current.
    const bool wasCurrent = current == nullptr || current == local.get();
    localBase.reset();
    local = std::move(engine);
    localBase = std::make_unique<myBase>(local.get());
    if (wasCurrent)
        current = local.get();
}

// An SQL Server engine through the profile's ODBC data source ("odbc", else
// `source` as given); null when it does not connect. `source` ends as the
// data source used. There is no built-in login: without "user" the driver
// gets no user and password and the data source's own credentials apply;
// the password is the stored one, never read in clear.
std::unique_ptr<sqlODBC> ConnectODBC(wxXmlNode* profile, const wxString& label, wxString& source)
{
    const wxString named = Attribute(profile, "odbc");
    if (!named.empty())
        source = named;
    const wxString user = Attribute(profile, "user");
    const wxString password = user.empty() ? wxString() : myBaseContext::ReadPassword(profile);
    auto engine = std::make_unique<sqlODBC>(label, sqlEngineODBC);
    if (!engine->Connect(source, source, user, password, 0, wxString()))
        return nullptr;
    return engine;
}
} // namespace

bool myBaseContext::OpenMySQL(wxXmlNode* profile)
{
    if (!profile)
    {
        // No built-in server or login: the installation names its database.
        advPrompt::Box(L"Aucune base de données n'est configurée (paramètres « main/database »).", "Connexion");
        return false;
    }
    wxString server = Attribute(profile, "server");
    const wxString database = Attribute(profile, "db", "nevar");
    wxString user = Attribute(profile, "user");
    const wxString options = Attribute(profile, "options");
    int port = LeadingInt(Attribute(profile, "port", "3306"));
    wxString password;
    if (server.empty() || user.empty())
    {
        // No built-in server or login: the user gives them, and the profile
        // keeps them (the password protected) for the next start.
        advServerLogin login{server, port, user, wxString()};
        if (!AskServerLogin(profile, login))
            return false;
        server = login.server;
        port = login.port;
        user = login.user;
        password = login.password;
    }
    else
        password = ReadPassword(profile);
    if (Attribute(profile, "plink") == "1")
    {
        // Through the SSH tunnel: the server's own port 3306 seen on this
        // machine's port 3307.
        advTools::Assert(StartTunnel());
        // The MySQL client library takes "localhost" as the Unix socket, which would bypass port
        // 3307; the numeric address makes it use TCP. Only the local variables change, the profile
        // keeps its own server and port.
        server = "127.0.0.1";
        port = kTunnelPort;
    }
    else if (server == "localhost")
        advTools::StartLocalDatabaseServer(wxString());

    // The new engine connects while the previous local one is still in place: a failed connection
    // returns before Adopt and the previous database remains usable.
    auto engine = std::make_unique<sqlMySQLChrono>("Base MySQL-" + server);
    if (!engine->Connect(server, database, user, password, port, options))
        return false;
    // With the value 1 the server stores table names in lower case, so "Resultat_Duel" would come
    // back as "resultat_duel". The user is warned, but the connection is kept.
    const int lower = engine->GetLowerCaseTableNames();
    if (lower != 0 && lower != 2)
        engine->Warning(wxString(L"Attention : La configuation du serveur MySQL n'est pas correcte !\n") +
                        L"Le paramètre lower_case_table_names a la valeur " + advString::FromInt(lower) +
                        L" au lieu de 0 ou 2 !\n" +
                        L"Veuillez modifier votre My.Ini en ajoutant ou modifiant la ligne "
                        L"lower_case_table_names = 2 dans la section [mysqld]\n" +
                        L"Et relancer votre serveur MySQL !\n");
    Adopt(m_local, m_localBase, m_current, std::move(engine));
    return true;
}

bool myBaseContext::AskServerLogin(wxXmlNode* profile, advServerLogin& login)
{
    if (!advPrompt::Get().ServerLogin("Information Serveur MySQL", login))
        return false;
    // Trimmed in the caller's own login, so OpenMySQL connects with the very text the profile
    // stores.
    login.server.Trim().Trim(false);
    login.user.Trim().Trim(false);
    // A refused entry returns before the profile is touched; a port must lie between 1 and 65535.
    if (login.server.empty() || login.user.empty() || login.port <= 0 || login.port > 65535)
    {
        advPrompt::Box(L"Serveur, port et utilisateur sont nécessaires.", "Information Serveur MySQL");
        return false;
    }
    advXmlDocument::SetAttribute(profile, "server", login.server);
    advXmlDocument::SetAttribute(profile, "port", advString::FromInt(login.port));
    advXmlDocument::SetAttribute(profile, "user", login.user);
    // A password that cannot be stored is reported without stopping: the caller still connects
    // with the one just typed, held in login.
    if (!StorePassword(profile, login.password))
        ReportError(L"Information Serveur MySQL : le mot de passe n'a pas pu être conservé");
    // The attributes were set on the profile's node in memory; saving the settings is what carries
    // them to the next start.
    if (advXmlDocument* settings = advAppServices::Settings())
        settings->SaveAsAppSettings();
    return true;
}

bool myBaseContext::StartTunnel()
{
    // A client still running from an earlier opening is used again. A second one would find port
    // 3307 taken and, with ExitOnForwardFailure, end at once.
    if (advTools::IsProcessAlive(m_tunnelPid))
        return true;
    wxXmlNode* node = Setting("ssh_tunnel");
    const wxString program = Attribute(node, "program", "ssh");
    const wxString host = Attribute(node, "host");
    const wxString user = Attribute(node, "user");
    const wxString key = Attribute(node, "key");
    const wxString knownHosts = Attribute(node, "known_hosts");
    const int sshPort = LeadingInt(Attribute(node, "port", "22"));
    const int waitMs = LeadingInt(Attribute(node, "wait_ms", "5000"));
    if (!IsPlainArgument(host) || !IsPlainArgument(user) || !IsPlainArgument(key) || sshPort <= 0)
    {
        ReportError(L"Tunnel SSH : hôte, utilisateur et clé (paramètres « main/ssh_tunnel ») sont nécessaires");
        return false;
    }
    // Key authentication only, the host key checked against the known hosts;
    // every value one argument, no shell.
    std::vector<wxString> args = {program,
                                  "-N",
                                  "-L",
                                  wxString::Format("%d:localhost:3306", kTunnelPort),
                                  "-p",
                                  advString::FromInt(sshPort),
                                  "-i",
                                  key,
                                  "-o",
                                  "BatchMode=yes",
                                  "-o",
                                  "StrictHostKeyChecking=yes",
                                  "-o",
                                  "ExitOnForwardFailure=yes"};
    // The fixed text in front keeps this argument from starting with "-", so the path is not put
    // through IsPlainArgument. When the setting is empty, ssh uses its usual known hosts files.
    if (!knownHosts.empty())
    {
        args.push_back("-o");
        args.push_back("UserKnownHostsFile=" + knownHosts);
    }
    args.push_back(user + "@" + host);
    // argv only borrows the text held by args, so args must be complete here and stay unchanged
    // until wxExecute has returned.
    std::vector<const wchar_t*> argv;
    for (const wxString& arg : args)
        argv.push_back(arg.wc_str());
    // wxExecute finds the end of the list by this null pointer.
    argv.push_back(nullptr);
    const long pid = wxExecute(argv.data(), wxEXEC_ASYNC | wxEXEC_HIDE_CONSOLE);
    if (pid <= 0)
    {
        ReportError(L"Tunnel SSH : lancement impossible de " + program);
        return false;
    }
    // Kept before the wait, so that a client which is slow to connect is still found by the next
    // StartTunnel and ended by the destructor.
    m_tunnelPid = pid;
    // The wait ends as soon as the client ends: it gave up (host key, key,
    // forwarding refused) and the tunnel will never accept.
    const wxLongLong limit = wxGetUTCTimeMillis() + waitMs;
    while (wxGetUTCTimeMillis() < limit && advTools::IsProcessAlive(pid))
    {
        if (PortAccepts(kTunnelPort))
            return true;
        // With the default wait of 5000 ms, a pause of 50 ms allows about 100 tries at most.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ReportError(L"Tunnel SSH : pas de connexion vers " + host);
    return false;
}

bool myBaseContext::OpenSQLite(wxXmlNode* profile)
{
    wxString file = Attribute(profile, "db");
    if (file.empty())
        file = advTools::GetDataPath() + "/database/kvbski.db3";
    // First run: the database is made from the shipped schema.
    if (!myBase::CreateDatabaseFile(file))
    {
        ReportError(L"Base SQLite : création impossible de " + file);
        return false;
    }
    auto engine = std::make_unique<sqlSQLite>("Base SQLite-" + file, false);
    if (!engine->Connect(wxString(), file, wxString(), wxString(), 0, wxString()))
        return false;
    Adopt(m_local, m_localBase, m_current, std::move(engine));
    return true;
}

bool myBaseContext::OpenSQLServer(wxXmlNode* profile)
{
    // Serves only when the profile has no "odbc" attribute; otherwise ConnectODBC replaces it with
    // the name given there.
    wxString source = "qrxski";
    auto engine = ConnectODBC(profile, "Base SQL-Server", source);
    if (!engine)
        return false;
    Adopt(m_local, m_localBase, m_current, std::move(engine));
    return true;
}

// ======================================================== remote databases

bool myBaseContext::OpenWeb(std::unique_ptr<sqlEngine>& engine, std::unique_ptr<myBase>* base,
                            const wxString& setting, const wxString& label, const wxString& pathPrefix,
                            const wxString& databaseName)
{
    // An engine already there counts as success, so the Get and Select methods may ask for an
    // opening on each call without connecting again. Below, engine and base are set only after the
    // connection succeeded, so a failure leaves both as they were.
    if (engine)
        return true;
    wxXmlNode* node = Setting("web_database/" + setting);
    const wxString server = Attribute(node, "server");
    const wxString token = Attribute(node, "token");
    if (server.empty() || token.empty())
    {
        ReportError(label + L" : serveur ou jeton non paramétré (« main/web_database/" + setting + L" »)");
        return false;
    }
    // The token becomes part of a path: without "/", "?", "#", "%" or "." among its characters it
    // cannot change the shape of the address.
    if (token.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-") != wxString::npos)
    {
        ReportError(label + L" : jeton refusé (lettres, chiffres, « _ » et « - » seulement)");
        return false;
    }
    // The token travels in the path: the whole address the engine posts to
    // is checked.
    const wxString path = pathPrefix + token + "/";
    // Prefix and token are joined as they stand: "/adv/web_kvb_" and a token "Ab1" give
    // "/adv/web_kvb_Ab1/", while the cloud's prefix, without a final "_", gives "/adv/cloudAb1/".
    if (!sqlCURL::IsSecureAddress(server + path))
    {
        // Names the server alone, since the path would put the token in the message.
        ReportError(label + L" : adresse refusée (HTTPS exigé) : " + server);
        return false;
    }
    auto web = std::make_unique<sqlCURL>(label);
    if (!web->Connect(server, path, databaseName, wxString(), 0, wxString()))
        return false;
    engine = std::move(web);
    if (base)
        *base = std::make_unique<myBase>(engine.get());
    return true;
}

bool myBaseContext::OpenWebKVB()
{
    return OpenWeb(m_webKVB, &m_webKVBBase, "web_kvb", "Base Valdrin - Cloud", "/adv/web_kvb_", "WEB KVB");
}

bool myBaseContext::OpenWebQRX()
{
    return OpenWeb(m_webQRX, &m_webQRXBase, "web_qrx", "Base Pelmara - Cloud", "/adv/web_qrx_", "WEB QRX");
}

bool myBaseContext::OpenWebQRXPrivate()
{
    return OpenWeb(m_webQRXPrivate, &m_webQRXPrivateBase, "web_qrx_private", L"Base Pelmara - Web Privé",
                   "/adv/web_qrx_private_", "Web QRX Private");
}

bool myBaseContext::OpenCloud()
{
    if (m_cloud)
        return true;
    // The cloud database has tables only: a plain base read from the server.
    if (!OpenWeb(m_cloud, nullptr, "cloud", "Base Pelmara - Cloud", "/adv/cloud", "cloud HOLLVAR"))
        return false;
    // The cloud's base is a sqlBase, not a myBase, which is why OpenWeb gets a null base above and
    // GetBaseOf does not know this engine.
    m_cloudBase = std::make_unique<sqlBase>();
    m_cloud->GetBase(m_cloudBase.get(), "cloud HOLLVAR", wxString());
    return true;
}

wxString myBaseContext::CentralOptions(const wxString& options, const wxString& server)
{
    // A server on this machine keeps its options as given. For another one, "x=1" becomes
    // "x=1;ssl=1", "x=1; " becomes the same, and an empty text becomes "ssl=1" without a leading
    // separator.
    if (sqlMySQL::IsLocalHost(server))
        return options;
    // A later key replaces an earlier one: the settings cannot turn TLS off.
    wxString forced = options;
    forced.Trim();
    if (!forced.empty() && !forced.EndsWith(";"))
        forced += ";";
    return forced + "ssl=1";
}

bool myBaseContext::OpenCentralZDPL()
{
    if (m_central)
        return true;
    wxXmlNode* node = Setting("central_zdpl");
    const wxString server = Attribute(node, "server");
    const wxString user = Attribute(node, "user");
    if (server.empty() || user.empty())
    {
        ReportError(L"Base Centrale ZDPL : serveur ou utilisateur non paramétré (« main/central_zdpl »)");
        return false;
    }
    auto engine = std::make_unique<sqlMySQLChrono>("Base Centrale ZDPL -" + server);
    if (!engine->Connect(server, Attribute(node, "db", "tornbek"), user, ReadPassword(node),
                         LeadingInt(Attribute(node, "port", "3306")),
                         CentralOptions(Attribute(node, "options"), server)))
        return false;
    engine->SetFlush(false);
    m_central = std::move(engine);
    m_centralBase = std::make_unique<myBase>(m_central.get());
    return true;
}

bool myBaseContext::OpenDatabaseQRX()
{
    // Open once; ReopenDatabaseQRX reads the profile again.
    if (m_lessonsBase)
        return true;
    wxXmlNode* profile = myBaseQRX::GetConfigNode();
    if (!profile)
        return false;
    // Unlike the local database there is no default engine here: a missing or other value than
    // "soap" and "sqlserver" gives false without a message.
    const wxString engine = Attribute(profile, "engine");
    if (engine == "soap")
    {
        // The web form: the lessons web service's client, no engine.
        m_lessonsBase = std::make_unique<myBaseQRX>(profile, nullptr, m_codeEcole);
        SetLessonsCompetitionDatabase();
        return true;
    }
    if (engine != "sqlserver")
        return false;
    // Gives "QRX2022V24", the data source used when the profile has no "odbc" attribute.
    wxString source = wxString::Format("QRX%-dV%-d", 2022, 24);
    auto lessons = ConnectODBC(profile, "Base QRX / SQL-Server", source);
    if (!lessons)
        return false;
    m_lessons = std::move(lessons);
    m_lessonsBase = std::make_unique<myBaseQRX>(profile, m_lessons.get(), m_codeEcole);
    SetLessonsCompetitionDatabase();
    advAppServices::ReportLine("Connexion Base QRX " + source + " Ok", advMESSAGE_SUCCESS);
    return true;
}

// The duplicates of circuit members are also searched in the current
// competition database, and their table takes its circuit list's form.
void myBaseContext::SetLessonsCompetitionDatabase()
{
    // Runs each time the lessons base asks, so the answer follows later switches of m_current. It
    // captures this context, which therefore has to outlive the lessons base; the destructor
    // closes that base itself.
    m_lessonsBase->SetCompetitionDatabase([this]() {
        myBaseQRX::CompetitionDatabase db;
        db.engine = m_current;
        // GetBase asserts when the current engine has no myBase, as with the cloud or with no
        // engine at all; those cases get null here without asking it.
        db.base = m_current && m_current != m_cloud.get() ? GetBase() : nullptr;
        return db;
    });
}

bool myBaseContext::ReopenDatabaseQRX()
{
    // Needed before opening, which otherwise returns at once because a lessons base exists. When
    // the new opening fails, the old base is already gone.
    CloseDatabaseQRX();
    return OpenDatabaseQRX();
}

// =================================================================== closing

bool myBaseContext::CloseLocal()
{
    if (!m_local)
        return false;
    // No other engine takes over when the local one closes: m_current becomes null, and GetBase
    // asserts until an engine is selected or a local database is opened.
    if (m_current == m_local.get())
        m_current = nullptr;
    m_localBase.reset();
    m_local.reset();
    return true;
}

bool myBaseContext::CloseRemote(std::unique_ptr<sqlEngine>& engine, std::unique_ptr<myBase>& base)
{
    if (!engine)
        return false;
    // Compared before the reset, because afterwards engine.get() is null and the match would be
    // lost.
    const bool wasCurrent = m_current == engine.get();
    base.reset();
    engine.reset();
    // The local engine takes over; this gives null when no local database is open.
    if (wasCurrent)
        m_current = m_local.get();
    return true;
}

bool myBaseContext::CloseWebKVB() { return CloseRemote(m_webKVB, m_webKVBBase); }
bool myBaseContext::CloseWebQRX() { return CloseRemote(m_webQRX, m_webQRXBase); }
bool myBaseContext::CloseWebQRXPrivate() { return CloseRemote(m_webQRXPrivate, m_webQRXPrivateBase); }
bool myBaseContext::CloseCentralZDPL() { return CloseRemote(m_central, m_centralBase); }

bool myBaseContext::CloseCloud()
{
    // Dropped here, before its engine, because CloseRemote only takes a myBase; an empty pointer
    // fills that parameter.
    m_cloudBase.reset();
    std::unique_ptr<myBase> none;
    return CloseRemote(m_cloud, none);
}

bool myBaseContext::CloseEngineByType(int kind)
{
    // The private web database has no kind in this switch, nor in GetEngineByType or
    // SetRemoteEngine; it is reached through its own methods.
    switch (kind)
    {
    case KIND_WEB_KVB:
        return CloseWebKVB();
    case KIND_CENTRAL_ZDPL:
        return CloseCentralZDPL();
    case KIND_WEB_QRX:
        return CloseWebQRX();
    case KIND_CLOUD:
        return CloseCloud();
    default:
        advTools::Assert(false);
        return false;
    }
}

bool myBaseContext::CloseDatabaseQRX()
{
    // Either one can exist alone: the web form has a base without engine, and SetLessonsEngine can
    // set an engine without base.
    if (!m_lessons && !m_lessonsBase)
        return false;
    // The base goes while its engine still exists.
    m_lessonsBase.reset();
    m_lessons.reset();
    return true;
}

// ======================================================== engines and bases

myBase* myBaseContext::GetBaseOf(const sqlEngine* engine) const
{
    if (!engine)
        return nullptr;
    if (engine == m_local.get())
        return m_localBase.get();
    if (engine == m_webKVB.get())
        return m_webKVBBase.get();
    if (engine == m_webQRX.get())
        return m_webQRXBase.get();
    if (engine == m_central.get())
        return m_centralBase.get();
    if (engine == m_webQRXPrivate.get())
        return m_webQRXPrivateBase.get();
    // Reached for the cloud engine, which has no myBase, and for an engine this context does not
    // hold.
    return nullptr;
}

myBase* myBaseContext::GetBase() const
{
    myBase* base = GetBaseOf(m_current);
    advTools::Assert(base != nullptr);
    return base;
}

sqlEngine* myBaseContext::GetEngineByType(int kind, bool open)
{
    switch (kind)
    {
    case KIND_WEB_KVB:
        return GetWebKVB(open);
    case KIND_CENTRAL_ZDPL:
        return GetCentralZDPL(open);
    case KIND_WEB_QRX:
        return GetWebQRX(open);
    case KIND_CLOUD:
        return GetCloud(open);
    default:
        advTools::Assert(false);
        return nullptr;
    }
}

sqlEngine* myBaseContext::GetWebKVB(bool open)
{
    // The result of the opening is not looked at: after a failure the pointer is still null, which
    // tells the caller. With open false this only looks, and gives null when the database is not
    // open.
    if (open)
        OpenWebKVB();
    return m_webKVB.get();
}

sqlEngine* myBaseContext::GetWebQRX(bool open)
{
    if (open)
        OpenWebQRX();
    return m_webQRX.get();
}

sqlEngine* myBaseContext::GetCentralZDPL(bool open)
{
    if (open)
        OpenCentralZDPL();
    return m_central.get();
}

sqlEngine* myBaseContext::GetCloud(bool open)
{
    if (open)
        OpenCloud();
    return m_cloud.get();
}

// ================================================================ switching

sqlEngine* myBaseContext::Switch(sqlEngine* engine, const wxString& label)
{
    if (!engine)
    {
        // Callers must not work on another database than the one they asked
        // for: the current one stays, and the user is told.
        ReportError(label + L" : ouverture impossible, la base de travail reste " +
                    (m_current ? m_current->GetName() : wxString(L"(aucune)")));
        return nullptr;
    }
    m_current = engine;
    return engine;
}

// Unlike the other Select methods this one opens nothing: the local database must already be open
// through OpenDatabase, else Switch reports it and the current engine stays.
sqlEngine* myBaseContext::SelectLocal() { return Switch(m_local.get(), "Base locale"); }

sqlEngine* myBaseContext::SelectWebKVB()
{
    // Switch judges by the pointer: a failed opening leaves it null, so the current database is
    // kept and the caller gets null.
    OpenWebKVB();
    return Switch(m_webKVB.get(), "Base Valdrin - Cloud");
}

sqlEngine* myBaseContext::SelectWebQRX()
{
    OpenWebQRX();
    return Switch(m_webQRX.get(), "Base Pelmara - Cloud");
}

sqlEngine* myBaseContext::SelectWebQRXPrivate()
{
    OpenWebQRXPrivate();
    return Switch(m_webQRXPrivate.get(), L"Base Pelmara - Web Privé");
}

sqlEngine* myBaseContext::SelectCentralZDPL()
{
    OpenCentralZDPL();
    return Switch(m_central.get(), "Base Centrale ZDPL");
}

bool myBaseContext::SelectByProfile(const wxString& name)
{
    // No name at all means the local database, as "calend" does.
    if (name.empty() || name == "calend")
        return SelectLocal() != nullptr;
    if (name == "web_kvb")
        return SelectWebKVB() != nullptr;
    if (name == "web_qrx")
        return SelectWebQRX() != nullptr;
    if (name == "web_qrx_private")
        return SelectWebQRXPrivate() != nullptr;
    if (name == "web_zdpl")
        return SelectCentralZDPL() != nullptr;
    advTools::Assert(false);
    // An unknown name still moves to the local database when it is open, but the answer is false
    // because the one asked for was not selected.
    SelectLocal();
    return false;
}

// =================================================================== tests

bool myBaseContext::IsCurrentLocal() const { return m_current && m_current == m_local.get(); }
// The test of m_current matters when nothing is selected: a database that is not open is null as
// well, and two null pointers would compare as equal.
bool myBaseContext::IsCurrentWebKVB() const { return m_current && m_current == m_webKVB.get(); }
bool myBaseContext::IsCurrentWebQRX() const { return m_current && m_current == m_webQRX.get(); }

namespace
{
// Being open is not enough: an engine counts as logged only once it has a profile.
bool IsLogged(const std::unique_ptr<sqlEngine>& engine) { return engine && !engine->GetProfile().empty(); }
} // namespace

bool myBaseContext::IsLoggedWebKVB() const { return IsLogged(m_webKVB); }
bool myBaseContext::IsLoggedWebQRX() const { return IsLogged(m_webQRX); }
bool myBaseContext::IsLoggedCentralZDPL() const { return IsLogged(m_central); }
bool myBaseContext::IsLoggedCloud() const { return IsLogged(m_cloud); }

wxString myBaseContext::GetProfileNameKVB() const { return m_webKVB ? m_webKVB->GetProfile() : wxString(); }

bool myBaseContext::IsNationalGroup() const
{
    if (!m_current)
        return false;
    // The local and private web databases pass whatever their group. The other three must report
    // the group that belongs to them, and the cloud always ends in false.
    if (m_current == m_local.get() || m_current == m_webQRXPrivate.get())
        return true;
    if (m_current == m_webKVB.get())
        return m_current->GetGroup() == "KVB";
    if (m_current == m_webQRX.get())
        return m_current->GetGroup() == "VKTRN";
    if (m_current == m_central.get())
        return m_current->GetGroup() == "ZDPL";
    return false;
}

void myBaseContext::SetLessonsEngine(sqlEngine* engine) { m_lessons.reset(engine); }

void myBaseContext::SetRemoteEngine(int kind, sqlEngine* engine)
{
    // Takes ownership of the engine. The previous one is closed first, which also drops its base
    // and moves m_current off it. No base is made for the new one, so GetBaseOf gives null for it.
    switch (kind)
    {
    case KIND_WEB_KVB:
        CloseWebKVB();
        m_webKVB.reset(engine);
        break;
    case KIND_CENTRAL_ZDPL:
        CloseCentralZDPL();
        m_central.reset(engine);
        break;
    case KIND_WEB_QRX:
        CloseWebQRX();
        m_webQRX.reset(engine);
        break;
    case KIND_CLOUD:
        CloseCloud();
        m_cloud.reset(engine);
        break;
    default:
        advTools::Assert(false);
        // Ownership passed to this method even for an unknown kind, so the engine is deleted here
        // and the caller must not use it again.
        delete engine;
    }
}
