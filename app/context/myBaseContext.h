// The application's database context: every database the program can work
// on, each opened on demand with its engine and its competition database
// object, and which one is current. Every query of the program goes to the
// current engine.
//
// The local database is chosen among the profiles of "main/database" (one
// child element per profile, its element name shown to the user): SQLite,
// MySQL/MariaDB (possibly through an SSH tunnel) or SQL Server through ODBC.
// The remote databases (the national federation's and the ski-school
// network's web databases, the cloud database, the mountain federation's
// central MySQL database) and the ski-school lessons database are opened when
// first asked for. Their addresses, tokens and logins are settings of the
// installation:
//   "main/web_database/<web_kvb|web_qrx|web_qrx_private|cloud>"
//       "server" (scheme and host, https), "token" (the access token of
//       the path; never shown or logged)
//   "main/club_qrx" "server" (the ski-school network's club site, https),
//       "connect_timeout_ms" (10000), "timeout_ms" (60000)
//   "main/central_zdpl" "server", "port" (3306), "db" ("tornbek"), "user",
//       "pwd_protected", "options"
//   "main/ssh_tunnel" "program" ("ssh"), "host", "user", "key" (private key
//       file), "known_hosts" (file; the system's when empty), "port" (22),
//       "wait_ms" (time allowed for the tunnel to accept, 5000)
//
// Passwords of profiles are stored protected (AES-256-GCM under the
// installation's key, attribute "pwd_protected"); a value found in clear
// ("pwd") or in the older letter cipher ("cipher_pwd" = "1") is read once,
// stored protected and blanked.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "myBase.h"

class advMessage;
class myBase;
class myBaseQRX;
class sqlBase;
class sqlEngine;
class sqlMySQLChrono;
class sqlTable;
class wxDynamicLibrary;
class wxXmlNode;
struct advServerLogin;
struct sqlCURLLimits;

class myBaseContext
{
public:
    // The numbers GetEngineByType and CloseEngineByType take.
    enum ProfileKind
    {
        KIND_WEB_KVB = 1,
        KIND_CENTRAL_ZDPL = 2,
        KIND_WEB_QRX = 3,
        KIND_CLOUD = 5
    };

    // Sets libcurl up for the whole process (a failure is an assertion).
    myBaseContext();
    myBaseContext(const myBaseContext&) = delete;
    myBaseContext& operator=(const myBaseContext&) = delete;
    // Closes every database (local, national web, ski-school web, central,
    // private web, cloud), the club cache, the lessons database, unloads
    // the plug-in library and cleans libcurl's global state up.
    ~myBaseContext();

    // ---- The local database ----

    // Opens the profile of "main/database": the only one without question,
    // else the one the user chooses (through the prompt service, the
    // profile named by "name" selected first). False when the user cancels,
    // when no profile is configured, or when the database does not open.
    bool ChooseDatabase();
    // The profile's engine by its "engine" attribute: "sqlite", "sqlserver",
    // anything else MySQL. A null node is refused with a message (there is
    // no built-in server or login); a MySQL profile without server or user
    // asks them (through the prompt service) and keeps the answer.
    bool OpenDatabase(wxXmlNode* profile);
    bool OpenMySQL(wxXmlNode* profile);
    bool OpenSQLite(wxXmlNode* profile);
    bool OpenSQLServer(wxXmlNode* profile);

    // ---- Remote databases (true also when already open) ----
    bool OpenWebKVB();
    bool OpenWebQRX();
    bool OpenWebQRXPrivate();
    bool OpenCloud();
    // The federation's central database from "main/central_zdpl" (server,
    // port, db, user, the stored password, options); nothing built in.
    bool OpenCentralZDPL();
    // The central connection's options: the settings' own, with TLS and the
    // server's certificate checked forced on for a host away from this
    // machine (a setting cannot turn them off).
    static wxString CentralOptions(const wxString& options, const wxString& server);
    // The lessons database of the active profile of "main/database_qrx":
    // engine "sqlserver" connects its ODBC engine, "soap" builds the web
    // service's client; any other engine (compared exactly), no profile or a
    // failed connection: false, nothing opened. True at once when open.
    bool OpenDatabaseQRX();
    bool ReopenDatabaseQRX();

    // ---- Closing (false when that database was not open); closing the
    // current remote database makes the local one current ----
    bool CloseLocal();
    bool CloseWebKVB();
    bool CloseWebQRX();
    bool CloseWebQRXPrivate();
    bool CloseCloud();
    bool CloseCentralZDPL();
    bool CloseEngineByType(int kind);
    bool CloseDatabaseQRX();

    // ---- Engines and bases ----
    sqlEngine* GetEngine() const { return m_current; }
    // The base of the current engine; null (with an assertion) when the
    // current engine has none (the cloud) or there is no current engine.
    myBase* GetBase() const;
    myBase* GetLocalBase() const { return m_localBase.get(); }
    // The base of an engine of the context (the local, web or central
    // database); null for any other engine.
    myBase* GetBaseOf(const sqlEngine* engine) const;
    sqlEngine* GetLocalEngine() const { return m_local.get(); }
    sqlEngine* GetEngineByType(int kind, bool open);
    sqlEngine* GetWebKVB(bool open);
    sqlEngine* GetWebQRX(bool open);
    sqlEngine* GetCentralZDPL(bool open);
    sqlEngine* GetCloud(bool open);
    sqlBase* GetCloudBase() const { return m_cloudBase.get(); }
    // The lessons database's SQL Server engine, and the lessons database.
    sqlEngine* GetODBC() const { return m_lessons.get(); }
    myBaseQRX* GetDatabaseQRX() const { return m_lessonsBase.get(); }
    const wxString& GetDatabaseName() const { return m_databaseName; }
    wxXmlNode* GetProfileNode() const { return m_profile; }

    // ---- Switching the current database ----
    // Each opens its database when needed and makes it current. When it
    // cannot be opened, the failure is reported, the current database stays
    // as it was, and the answer is null.
    sqlEngine* SelectLocal();
    sqlEngine* SelectWebKVB();
    sqlEngine* SelectWebQRX();
    sqlEngine* SelectWebQRXPrivate();
    sqlEngine* SelectCentralZDPL();
    // "" and "calend": local; "web_kvb", "web_qrx", "web_qrx_private",
    // "web_zdpl": those. Any other name: assertion, local, false. False
    // also when the named database could not be opened (nothing switched).
    bool SelectByProfile(const wxString& name);

    // ---- Tests and small accessors ----
    bool IsCurrentLocal() const;
    bool IsCurrentWebKVB() const;
    bool IsCurrentWebQRX() const;
    bool IsLoggedWebKVB() const;
    bool IsLoggedWebQRX() const;
    bool IsLoggedCentralZDPL() const;
    bool IsLoggedCloud() const;
    wxString GetProfileNameKVB() const;
    // The national federation's web database is there with a profile set.
    bool IsWebKVB() const { return !GetProfileNameKVB().empty(); }
    // Local and private web: true; national web: group "KVB"; ski-school
    // web: group "VKTRN"; central: group "ZDPL"; anything else false.
    bool IsNationalGroup() const;
    // ---- The ski-school code and signature (myBaseContextQRX.cpp) ----
    // Reads the school's code and signature from the local database (both
    // empty without one) and clears the signature-ok flag; with `ask` and a
    // code, asks the network's club site whether they match and sets the
    // flag from its answer.
    void CheckSignatureEcoleQRX(bool ask);
    // The club site's address (scheme and host) from "main/club_qrx"
    // "server"; empty when not configured.
    static wxString GetClubSiteQRX();
    // The time limits of a request to the ski-school network's sites (the
    // club site, the lessons connector), from the node's attributes
    // "connect_timeout_ms" (default 10000) and "timeout_ms" (the whole
    // request, default 60000): a silent server never holds the program.
    static void GetRequestLimitsQRX(wxXmlNode* node, sqlCURLLimits& limits);
    // The circuit members the club site's exchange page
    // ("/resultat/echange/brisalp.php", an https address checked first)
    // answers for the form fields (posted as one form body, every key and
    // value percent-encoded here: sqlCURL::FormEncode; callers hand values
    // as typed), into the base's club members table
    // (myBase::GetTableBrisalpWebClub, emptied first): one row per member
    // object, strings only (any other type reads as empty); Code from
    // Code_coureur without "QRX", or with "KVB" as "L", an "L" code on nine
    // digits. With `lessons`, a changed "L" number is also renumbered in its
    // lessons database (the caller asked the user). The table, or null on
    // failure (reply missing, not JSON, no "erreur", errors counted): the
    // failure lines go to the sink when one is given, the progress lines
    // unless quiet.
    // (The fields are a sqlCURLParams, spelt out here.)
    using FormFields = std::vector<std::pair<wxString, wxString>>;
    static sqlTable* DownloadBrisalpWebClubInto(myBase& base, const FormFields& form, advMessage* sink, bool quiet,
                                                myBaseContext* lessons = nullptr);
    // The same into the current database's table; the lessons database is
    // renumbered only with `writeLessons`.
    sqlTable* DownloadBrisalpWebClub(const FormFields& form, advMessage* sink, bool quiet, bool writeLessons = false);
    const wxString& GetCodeEcoleQRX() const { return m_codeEcole; }
    const wxString& GetSignatureEcoleQRX() const { return m_signatureEcole; }
    bool IsSignatureOk() const { return m_signatureOk; }

    // ---- Stored passwords ----
    // "1" or "True": the profile's password is kept protected and
    // "cipher_pwd" set to "1"; anything else sets "cipher_pwd" to "0" and
    // the password stays protected (it is never written back in clear).
    // The settings are saved. False (assertion) without a profile.
    bool SetCipherPassword(const wxString& flag);
    // The password of a settings node: "pwd_protected" deciphered, else a
    // value in clear or in the older letter cipher, which is then stored
    // protected and blanked (settings saved). Empty when none.
    static wxString ReadPassword(wxXmlNode* node);
    // Stores the password protected on the node ("pwd" blanked); an empty
    // password removes it. False when the installation key is unavailable.
    static bool StorePassword(wxXmlNode* node, const wxString& password);
    // A secret sealed under the installation's key (empty when the key is
    // unavailable), and the secret back (false for a text not sealed under
    // that key).
    static wxString ProtectSecret(const wxString& secret);
    static bool UnprotectSecret(const wxString& sealed, wxString& secret);
    // Makes these two the competition database's protection of its stored
    // secrets (myBase::SecretProtectionHook): the ski school's signature.
    static void InstallSecretProtection();
    // The installation's key file (default: the user's data folder +
    // "/secret.key", made on first use, mode 0600). For tests.
    static void SetSecretKeyPath(const wxString& path);
    static wxString GetSecretKeyPath();
    // The older letter cipher keyed with the machine identity, read once to
    // migrate a stored value (letters only, upper case).
    static wxString DecipherLetters(const wxString& text, const wxString& keyText);
    static wxString EncipherLetters(const wxString& text, const wxString& keyText);

    // ---- Backup upload account (myBaseContextUpload.cpp) ----
    // The endpoint and account of "main/upload_kvb" ("server", "user", the
    // protected password); false when no server is set. Installed as the
    // database object's upload account source.
    static bool ReadUploadAccount(myBase::UploadAccount& account);
    static void InstallUploadAccount();

    // ---- Download endpoints (myBaseContextUpload.cpp) ----
    // The reference-data sites: "main/download_sites" ("federation",
    // "technique"), "main/ftp_moniteur" ("server", a folder ending in "/",
    // "user", the protected password, "file"), and the plain-transfer
    // setting. Installed as the database object's download sites source.
    static bool ReadDownloadSites(myBase::DownloadSites& sites);
    static void InstallDownloadSites();

    // ---- Licence-check service and exchange site (myBaseContextUpload.cpp) ----
    // The federation's licence-check service of "main/licence_kvb":
    // "server" (its https base address), "ident", "origine" (the label of
    // the federation's rows), "timeout_ms", and the token kept as a protected
    // password (ReadPassword: a token typed in clear is protected at the
    // first read). False when no server is set. Installed with the ski-school
    // exchange site (GetClubSiteQRX) as the database object's sources.
    static bool ReadLicenceService(myBase::LicenceService& service);
    static void InstallWebServices();

    // ---- Mountain federation licensees (myBaseContextLicencies.cpp) ----
    // Replaces the local competitors whose code begins with "LIC" and the
    // local "Club_ZDPL" rows by the central database's "Licences" and
    // "Club_ZDPL", streamed through one cursor each and written in one
    // transaction of the local database: a cursor that fails or a row the
    // local database refuses undoes everything (the refused rows are
    // listed, then counted), and the local rows stay. Progress every 500
    // licensees and 50 clubs, and at the end of each pass. True once
    // committed; false (error line) otherwise.
    bool UpdateLicenciesZDPL(advMessage* sink);
    // Rows written per bulk insert (the progress step of the licensees).
    static constexpr int kLicenceBatch = 500;

    // ---- Federation plug-in library (myBaseContextPlugin.cpp) ----
    void SetPluginPath(const wxString& path) { m_pluginPath = path; }
    const wxString& GetPluginPath() const { return m_pluginPath; }
    // True at once when loaded; on the first load the MySQL connection of
    // the current engine (when it is a MySQL engine) is handed over.
    bool LoadPlugin();
    bool UnloadPlugin();
    bool IsPluginLoaded() const { return m_plugin != nullptr; }
    // Each answers the entry point's result, or -1 when the library cannot
    // be loaded or has no such entry point. The working folder is restored
    // after every call. `window` is the calling window's native handle.
    int PluginConnectMySQL(void* connection);
    int PluginDupliFusion(void* window, int event);
    int PluginEdition(void* window, int event);
    int PluginSendClubQRX(void* window, int event);
    int PluginShowConcurRelais(void* window, int event);
    int PluginShowParamKVB(void* window, int event, const wxString& activity);
    int PluginStartlist(void* window, int event);

    // ---- Club list and member numbers (myBaseContextClubs.cpp) ----
    // The clubs the logged-in national web profile may see: empty for the
    // "KVB" and "CR" groups and when the web database cannot be opened,
    // else the local "Club" rows whose "Matric" is one of the profile's
    // access items. Refilled only when the login changes.
    sqlTable* GetClubsKVB();
    // "L" + the leading digits after it, on nine digits; the lessons
    // database's member and pass numbers follow. True when changed.
    bool RenumberAdherent(wxString& number);
    // Test seam: the lessons engine (owned).
    void SetLessonsEngine(sqlEngine* engine);
    // Test seam: the engine of a remote kind (owned, without base), in place
    // of the one open.
    void SetRemoteEngine(int kind, sqlEngine* engine);

private:
    void SetLessonsCompetitionDatabase();
    // Reports the failed opening; the current database is left as it was.
    sqlEngine* Switch(sqlEngine* engine, const wxString& label);
    bool OpenWeb(std::unique_ptr<sqlEngine>& engine, std::unique_ptr<myBase>* base, const wxString& setting,
                 const wxString& label, const wxString& pathPrefix, const wxString& databaseName);
    bool CloseRemote(std::unique_ptr<sqlEngine>& engine, std::unique_ptr<myBase>& base);
    // Asks the server and login of a MySQL profile that lacks them and
    // writes the answer into the profile (password protected), settings
    // saved. False when the user cancels or leaves a value out.
    bool AskServerLogin(wxXmlNode* profile, advServerLogin& login);
    // Starts the SSH tunnel of a profile asking for one; false when it does
    // not accept connections in time.
    bool StartTunnel();
    int CallPlugin(const char* name, const std::function<int(void*)>& call);

    wxXmlNode* m_profile = nullptr;
    std::unique_ptr<sqlEngine> m_local;
    std::unique_ptr<sqlEngine> m_webKVB;
    std::unique_ptr<sqlEngine> m_webQRX;
    std::unique_ptr<sqlEngine> m_webQRXPrivate;
    std::unique_ptr<sqlEngine> m_cloud;
    std::unique_ptr<sqlEngine> m_central;
    sqlEngine* m_current = nullptr;
    std::unique_ptr<myBase> m_localBase;
    std::unique_ptr<myBase> m_webKVBBase;
    std::unique_ptr<myBase> m_webQRXBase;
    std::unique_ptr<myBase> m_webQRXPrivateBase;
    std::unique_ptr<myBase> m_centralBase;
    std::unique_ptr<sqlBase> m_cloudBase;
    wxString m_databaseName;
    wxString m_codeEcole;
    wxString m_signatureEcole;
    bool m_signatureOk = false;
    std::unique_ptr<sqlTable> m_clubs;
    wxString m_clubsLogin; // the login the club list was filled for
    std::unique_ptr<sqlEngine> m_lessons;
    std::unique_ptr<myBaseQRX> m_lessonsBase;
    std::unique_ptr<wxDynamicLibrary> m_plugin;
    wxString m_pluginPath;
    long m_tunnelPid = 0;
};
