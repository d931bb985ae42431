// Schema versions of the competition database and the steps that bring an
// older database to the current version.
//
// Every step writes its number into Base_Version once its statements have
// run. The steps test the live schema held in memory: after each statement
// that changes a table, that table's schema is read again, so a later test
// sees what an earlier statement did and a step that stopped half way is
// completed by the next connection.
//
// Each statement has one form per engine (MySQL/MariaDB, SQLite, SQL
// Server), so an upgraded database ends with the tables and columns of a new
// one on every engine. SQLite does not enforce text widths: the steps that
// only widen a column have nothing to do there. Tables stay InnoDB on
// MySQL (the timing records rely on transactions): the steps that switched
// storage engines only record their numbers. Steps that used to drop and
// recreate a table change it in place and keep its rows, and step 220 keeps
// the connector of the timing records beside the device column it adds.
//
// Two connections upgrading the same database at once are serialised: a
// named lock of the server on MySQL, an immediate (writing) transaction on
// SQLite, an application lock on SQL Server. The connection that gets the
// lock second reads the schema and the version again and finds nothing left
// to do.
#include <iterator>
#include <memory>
#include <vector>

#include <wx/datetime.h>
#include <wx/log.h>

#include "advAppServices.h"
#include "advMessage.h"
#include "advTools.h"
#include "myBase.h"
#include "sqlChrono.h"
#include "sqlEngine.h"
#include "sqlField.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace
{
// A statement in the form of each engine; none: nothing to run there.
struct Forms
{
    const char* mysql;
    const char* sqlite;
    const char* sqlserver;
};

// The same text on every engine.
constexpr Forms All(const char* sql)
{
    return {sql, sql, sql};
}

// A real column: DOUBLE, which SQL Server spells FLOAT.
constexpr Forms Real(const char* sql, const char* sqlserver)
{
    return {sql, sql, sqlserver};
}

// How long a connection waits for another one's upgrade, in seconds.
constexpr int kLockWait = 600;

wxString g_dataFolder;

// The lock of the SQL Server form.
constexpr const char* kAppLock =
    "DECLARE @r int; EXEC @r = sp_getapplock @Resource = 'competition_upgrade', @LockMode = 'Exclusive', "
    "@LockOwner = 'Session', @LockTimeout = 600000; SELECT @r";
constexpr const char* kAppUnlock =
    "EXEC sp_releaseapplock @Resource = 'competition_upgrade', @LockOwner = 'Session'";
// The MySQL lock's name: per database (a server holds many).
constexpr const char* kNamedLock = "Concat('competition_upgrade_', MD5(Database()))";

// ---------------------------------------------------------------- Tables the steps create, as a new database has them.

constexpr Forms kCreateResultatLog = {
    "CREATE TABLE Resultat_Log (Code_evenement INT(11) NOT NULL, Code_manche INT(11) NOT NULL, "
    "Code_log INT(11) NOT NULL, Date_log DATETIME NULL, Dossard CHAR(8) NULL, Id_passage SMALLINT(6) NULL, "
    "Temps INT(11) NULL, Clt INT(11) NULL, Device CHAR(30) NULL, "
    "PRIMARY KEY (Code_evenement, Code_manche, Code_log)) ENGINE=InnoDB",
    "CREATE TABLE Resultat_Log (Code_evenement INT NOT NULL, Code_manche INT NOT NULL, Code_log INT NOT NULL, "
    "Date_log DATETIME NULL, Dossard CHAR(8) NULL, Id_passage SMALLINT NULL, Temps INT NULL, Clt INT NULL, "
    "Device CHAR(30) NULL, PRIMARY KEY (Code_evenement, Code_manche, Code_log))",
    "CREATE TABLE Resultat_Log (Code_evenement INT NOT NULL, Code_manche INT NOT NULL, Code_log INT NOT NULL, "
    "Date_log DATETIME NULL, Dossard CHAR(8) NULL, Id_passage SMALLINT NULL, Temps INT NULL, Clt INT NULL, "
    "Device CHAR(30) NULL, PRIMARY KEY (Code_evenement, Code_manche, Code_log))"};

constexpr Forms kCreateEpreuveMedaille = {
    "CREATE TABLE Epreuve_Medaille (Code_evenement INT(11) NOT NULL, Code_manche INT(11) NOT NULL, "
    "Code INT(11) NOT NULL, Nom CHAR(30) NULL, Pourcentage CHAR(20) NULL, Temps CHAR(20) NULL, "
    "PRIMARY KEY (Code_evenement, Code_manche, Code)) ENGINE=InnoDB",
    "CREATE TABLE Epreuve_Medaille (Code_evenement INT NOT NULL, Code_manche INT NOT NULL, Code INT NOT NULL, "
    "Nom CHAR(30) NULL, Pourcentage CHAR(20) NULL, Temps CHAR(20) NULL, "
    "PRIMARY KEY (Code_evenement, Code_manche, Code))",
    "CREATE TABLE Epreuve_Medaille (Code_evenement INT NOT NULL, Code_manche INT NOT NULL, Code INT NOT NULL, "
    "Nom CHAR(30) NULL, Pourcentage CHAR(20) NULL, Temps CHAR(20) NULL, "
    "PRIMARY KEY (Code_evenement, Code_manche, Code))"};

constexpr Forms kCreateEvenementMatrice = {
    "CREATE TABLE `Evenement_Matrice` (`Code_evenement` INT(11) NOT NULL, `Cle` CHAR(50) NOT NULL, "
    "`Valeur` VARCHAR(4096) NULL DEFAULT NULL, PRIMARY KEY (`Code_evenement`, `Cle`)) ENGINE=InnoDB",
    "CREATE TABLE Evenement_Matrice (Code_evenement INT NOT NULL, Cle CHAR(50) NOT NULL, "
    "Valeur VARCHAR(4096) NULL DEFAULT NULL, PRIMARY KEY (Code_evenement, Cle))",
    "CREATE TABLE Evenement_Matrice (Code_evenement INT NOT NULL, Cle CHAR(50) NOT NULL, "
    "Valeur VARCHAR(4096) NULL DEFAULT NULL, PRIMARY KEY (Code_evenement, Cle))"};

constexpr Forms kCreateLntDuel = {
    "CREATE TABLE `lnt_duel` (`Id` INT(11) NOT NULL AUTO_INCREMENT, `Code_evenement` INT(11) NULL DEFAULT NULL, "
    "`Code_tour` INT(11) NULL DEFAULT NULL, `Code_manche` INT(11) NULL DEFAULT NULL, "
    "`Code_duel` INT(11) NULL DEFAULT NULL, `Nb_tour` INT(11) NULL DEFAULT NULL, PRIMARY KEY (`Id`)) "
    "ENGINE=InnoDB AUTO_INCREMENT=1",
    "CREATE TABLE lnt_duel (Id INTEGER PRIMARY KEY AUTOINCREMENT, Code_evenement INT NULL DEFAULT NULL, "
    "Code_tour INT NULL DEFAULT NULL, Code_manche INT NULL DEFAULT NULL, Code_duel INT NULL DEFAULT NULL, "
    "Nb_tour INT NULL DEFAULT NULL)",
    "CREATE TABLE lnt_duel (Id INT IDENTITY(1,1) NOT NULL, Code_evenement INT NULL, Code_tour INT NULL, "
    "Code_manche INT NULL, Code_duel INT NULL, Nb_tour INT NULL, PRIMARY KEY (Id))"};

constexpr Forms kCreateTagCorrespondance = {
    "CREATE TABLE IF NOT EXISTS `tagID_Correspondance` (`Code` int(6) NOT NULL, `TagID` varchar(15) NOT NULL, "
    "`Dossard` int(11) NOT NULL, `TypeTable` varchar(5) NOT NULL, PRIMARY KEY (`Code`,`TagID`), "
    "UNIQUE KEY `Code_Dossard` (`Code`,`Dossard`) USING BTREE) ENGINE=InnoDB",
    "CREATE TABLE IF NOT EXISTS tagID_Correspondance (Code INT NOT NULL, TagID VARCHAR(15) NOT NULL, "
    "Dossard INT NOT NULL, TypeTable VARCHAR(5) NOT NULL, PRIMARY KEY (Code, TagID), UNIQUE (Code, Dossard))",
    "CREATE TABLE tagID_Correspondance (Code INT NOT NULL, TagID VARCHAR(15) NOT NULL, Dossard INT NOT NULL, "
    "TypeTable VARCHAR(5) NOT NULL, PRIMARY KEY (Code, TagID), CONSTRAINT Code_Dossard UNIQUE (Code, Dossard))"};

// The columns of the two chip tables that gained LoopCanal, for the SQLite
// rebuild that keeps their rows.
constexpr const char* kTagFinishColumns[] = {"Code", "AdresseIP", "LoopID", "LoopCanal", "TagID", "Passage",
                                             "Tour"};
constexpr const char* kTagPassingsColumns[] = {"Code", "AdresseIP", "Port", "LoopID", "LoopCanal", "passage",
                                               "Passings", "ID_1er_Inter", "TypeTable", "DelayDoubleDetect",
                                               "CountTourActif", "SystemeActif"};

// `%s` stands for the table name (the SQLite rebuild writes a new table
// first).
constexpr Forms kCreateTagFinish = {
    "CREATE TABLE IF NOT EXISTS `%s` (`Code` int(11) NOT NULL, `AdresseIP` varchar(17) NOT NULL, "
    "`LoopID` varchar(7) NOT NULL, `LoopCanal` varchar(10) NOT NULL DEFAULT '', `TagID` varchar(11) NOT NULL, "
    "`Passage` int(3) NOT NULL, `Tour` int(5) NOT NULL, "
    "PRIMARY KEY (`Code`,`AdresseIP`,`TagID`,`Passage`,`LoopID`,`LoopCanal`)) ENGINE=InnoDB",
    "CREATE TABLE IF NOT EXISTS %s (Code INT NOT NULL, AdresseIP VARCHAR(17) NOT NULL, LoopID VARCHAR(7) NOT NULL, "
    "LoopCanal VARCHAR(10) NOT NULL DEFAULT '', TagID VARCHAR(11) NOT NULL, Passage INT NOT NULL, "
    "Tour INT NOT NULL, PRIMARY KEY (Code, AdresseIP, TagID, Passage, LoopID, LoopCanal))",
    "CREATE TABLE %s (Code INT NOT NULL, AdresseIP VARCHAR(17) NOT NULL, LoopID VARCHAR(7) NOT NULL, "
    "LoopCanal VARCHAR(10) NOT NULL DEFAULT '', TagID VARCHAR(11) NOT NULL, Passage INT NOT NULL, "
    "Tour INT NOT NULL, PRIMARY KEY (Code, AdresseIP, TagID, Passage, LoopID, LoopCanal))"};

constexpr Forms kCreateTagPassings = {
    "CREATE TABLE IF NOT EXISTS `%s` (`Code` int(11) NOT NULL, `AdresseIP` varchar(17) NOT NULL, "
    "`Port` int(11) NOT NULL, `LoopID` varchar(7) NOT NULL, `LoopCanal` varchar(10) NOT NULL DEFAULT '', "
    "`passage` int(11) NOT NULL, `Passings` int(11) NOT NULL, `ID_1er_Inter` int(11) NOT NULL DEFAULT '1', "
    "`TypeTable` varchar(3) DEFAULT NULL, `DelayDoubleDetect` int(10) NOT NULL, "
    "`CountTourActif` int(1) NOT NULL DEFAULT '0', `SystemeActif` int(1) NOT NULL DEFAULT '0', "
    "PRIMARY KEY (`Code`,`AdresseIP`,`Port`,`LoopID`,`passage`,`LoopCanal`)) ENGINE=InnoDB",
    "CREATE TABLE IF NOT EXISTS %s (Code INT NOT NULL, AdresseIP VARCHAR(17) NOT NULL, Port INT NOT NULL, "
    "LoopID VARCHAR(7) NOT NULL, LoopCanal VARCHAR(10) NOT NULL DEFAULT '', passage INT NOT NULL, "
    "Passings INT NOT NULL, ID_1er_Inter INT NOT NULL DEFAULT '1', TypeTable VARCHAR(3) NULL DEFAULT NULL, "
    "DelayDoubleDetect INT NOT NULL, CountTourActif INT NOT NULL DEFAULT '0', SystemeActif INT NOT NULL DEFAULT '0', "
    "PRIMARY KEY (Code, AdresseIP, Port, LoopID, passage, LoopCanal))",
    "CREATE TABLE %s (Code INT NOT NULL, AdresseIP VARCHAR(17) NOT NULL, Port INT NOT NULL, "
    "LoopID VARCHAR(7) NOT NULL, LoopCanal VARCHAR(10) NOT NULL DEFAULT '', passage INT NOT NULL, "
    "Passings INT NOT NULL, ID_1er_Inter INT NOT NULL DEFAULT 1, TypeTable VARCHAR(3) NULL DEFAULT NULL, "
    "DelayDoubleDetect INT NOT NULL, CountTourActif INT NOT NULL DEFAULT 0, SystemeActif INT NOT NULL DEFAULT 0, "
    "PRIMARY KEY (Code, AdresseIP, Port, LoopID, passage, LoopCanal))"};

constexpr Forms kCreateTagTour = {
    "CREATE TABLE IF NOT EXISTS `tagID_Tour` (`Code` int(11) NOT NULL, `AdresseIP` varchar(17) NOT NULL, "
    "`bibMini` int(5) NOT NULL, `bibMax` int(5) NOT NULL, `LoopID` varchar(7) NOT NULL, "
    "`LoopCanal` varchar(10) NOT NULL, `Tour` int(2) NOT NULL, "
    "PRIMARY KEY (`Code`,`AdresseIP`,`bibMini`,`bibMax`,`LoopID`,`LoopCanal`)) ENGINE=InnoDB",
    "CREATE TABLE IF NOT EXISTS tagID_Tour (Code INT NOT NULL, AdresseIP VARCHAR(17) NOT NULL, "
    "bibMini INT NOT NULL, bibMax INT NOT NULL, LoopID VARCHAR(7) NOT NULL, LoopCanal VARCHAR(10) NOT NULL, "
    "Tour INT NOT NULL, PRIMARY KEY (Code, AdresseIP, bibMini, bibMax, LoopID, LoopCanal))",
    "CREATE TABLE tagID_Tour (Code INT NOT NULL, AdresseIP VARCHAR(17) NOT NULL, bibMini INT NOT NULL, "
    "bibMax INT NOT NULL, LoopID VARCHAR(7) NOT NULL, LoopCanal VARCHAR(10) NOT NULL, Tour INT NOT NULL, "
    "PRIMARY KEY (Code, AdresseIP, bibMini, bibMax, LoopID, LoopCanal))"};

constexpr Forms kCreateTagTourPena = {
    "CREATE TABLE IF NOT EXISTS `tagID_TourPena` (`Code` int(6) NOT NULL, `AdresseIP` varchar(15) NOT NULL, "
    "`LoopID` varchar(7) NOT NULL, `LoopCanal` varchar(10) NOT NULL, `Dossard` int(5) NOT NULL, "
    "`Tir1` int(3) NOT NULL, `Tir2` int(3) NOT NULL, `Tir3` int(3) NOT NULL, `Tir4` int(3) NOT NULL, "
    "`Num_Tir` int(3) NOT NULL, PRIMARY KEY (`Code`,`AdresseIP`,`LoopID`,`Dossard`,`LoopCanal`)) ENGINE=InnoDB",
    "CREATE TABLE IF NOT EXISTS tagID_TourPena (Code INT NOT NULL, AdresseIP VARCHAR(15) NOT NULL, "
    "LoopID VARCHAR(7) NOT NULL, LoopCanal VARCHAR(10) NOT NULL, Dossard INT NOT NULL, Tir1 INT NOT NULL, "
    "Tir2 INT NOT NULL, Tir3 INT NOT NULL, Tir4 INT NOT NULL, Num_Tir INT NOT NULL, "
    "PRIMARY KEY (Code, AdresseIP, LoopID, Dossard, LoopCanal))",
    "CREATE TABLE tagID_TourPena (Code INT NOT NULL, AdresseIP VARCHAR(15) NOT NULL, LoopID VARCHAR(7) NOT NULL, "
    "LoopCanal VARCHAR(10) NOT NULL, Dossard INT NOT NULL, Tir1 INT NOT NULL, Tir2 INT NOT NULL, "
    "Tir3 INT NOT NULL, Tir4 INT NOT NULL, Num_Tir INT NOT NULL, "
    "PRIMARY KEY (Code, AdresseIP, LoopID, Dossard, LoopCanal))"};

constexpr Forms kCreateTremplin = {
    "CREATE TABLE `Tremplin` (`Code` CHAR(10) NOT NULL, `Nom` CHAR(60) NOT NULL, `Lieu` CHAR(60) NULL, "
    "`Certificat_KVB` CHAR(20) NULL, `Certificat_FIS` CHAR(20) NULL, `P` Double NULL, `K` Double NULL, "
    "`HS` Double NULL, `Compensation_elan` Double NULL, `Compensation_vent_face` Double NULL, "
    "`Compensation_vent_arriere` Double NULL, PRIMARY KEY (`Code`)) ENGINE=InnoDB",
    "CREATE TABLE Tremplin (Code CHAR(10) NOT NULL, Nom CHAR(60) NOT NULL, Lieu CHAR(60) NULL, "
    "Certificat_KVB CHAR(20) NULL, Certificat_FIS CHAR(20) NULL, P DOUBLE NULL, K DOUBLE NULL, HS DOUBLE NULL, "
    "Compensation_elan DOUBLE NULL, Compensation_vent_face DOUBLE NULL, Compensation_vent_arriere DOUBLE NULL, "
    "PRIMARY KEY (Code))",
    "CREATE TABLE Tremplin (Code CHAR(10) NOT NULL, Nom CHAR(60) NOT NULL, Lieu CHAR(60) NULL, "
    "Certificat_KVB CHAR(20) NULL, Certificat_FIS CHAR(20) NULL, P FLOAT NULL, K FLOAT NULL, HS FLOAT NULL, "
    "Compensation_elan FLOAT NULL, Compensation_vent_face FLOAT NULL, Compensation_vent_arriere FLOAT NULL, "
    "PRIMARY KEY (Code))"};

constexpr Forms kCreateTremplinCompensation = {
    "CREATE TABLE `Tremplin_Compensation` (`Code_tremplin` CHAR(10) NOT NULL, `Plateforme` int(3) NOT NULL, "
    "`Distance` int(3) NULL, PRIMARY KEY (`Code_tremplin`, `Plateforme`)) ENGINE=InnoDB",
    "CREATE TABLE Tremplin_Compensation (Code_tremplin CHAR(10) NOT NULL, Plateforme INT NOT NULL, "
    "Distance INT NULL, PRIMARY KEY (Code_tremplin, Plateforme))",
    "CREATE TABLE Tremplin_Compensation (Code_tremplin CHAR(10) NOT NULL, Plateforme INT NOT NULL, "
    "Distance INT NULL, PRIMARY KEY (Code_tremplin, Plateforme))"};

constexpr Forms kCreateResultatDuel = {
    "CREATE TABLE `Resultat_Duel` (`Code_evenement` INT(11) NOT NULL, `Code_epreuve` INT(11) NOT NULL, "
    "`Code_tour` INT(11) NOT NULL, `Code_duel` INT(11) NOT NULL, `Code_couloir` INT(11) NOT NULL, "
    "`Code_manche` INT(11) NOT NULL, `Code_coureur` CHAR(15) NULL DEFAULT NULL, "
    "`Chasuble` CHAR(20) NULL DEFAULT NULL, `Info` CHAR(10) NULL DEFAULT NULL, `Tps` INT(11) NULL DEFAULT NULL, "
    "`Clt` INT(11) NULL DEFAULT NULL, PRIMARY KEY (`Code_evenement`, `Code_epreuve`, `Code_tour`, `Code_duel`, "
    "`Code_couloir`, `Code_manche`) USING BTREE) ENGINE=InnoDB",
    "CREATE TABLE Resultat_Duel (Code_evenement INT NOT NULL, Code_epreuve INT NOT NULL, Code_tour INT NOT NULL, "
    "Code_duel INT NOT NULL, Code_couloir INT NOT NULL, Code_manche INT NOT NULL, "
    "Code_coureur CHAR(15) NULL DEFAULT NULL, Chasuble CHAR(20) NULL DEFAULT NULL, Info CHAR(10) NULL DEFAULT NULL, "
    "Tps INT NULL DEFAULT NULL, Clt INT NULL DEFAULT NULL, PRIMARY KEY (Code_evenement, Code_epreuve, Code_tour, "
    "Code_duel, Code_couloir, Code_manche))",
    "CREATE TABLE Resultat_Duel (Code_evenement INT NOT NULL, Code_epreuve INT NOT NULL, Code_tour INT NOT NULL, "
    "Code_duel INT NOT NULL, Code_couloir INT NOT NULL, Code_manche INT NOT NULL, Code_coureur CHAR(15) NULL, "
    "Chasuble CHAR(20) NULL, Info CHAR(10) NULL, Tps INT NULL, Clt INT NULL, PRIMARY KEY (Code_evenement, "
    "Code_epreuve, Code_tour, Code_duel, Code_couloir, Code_manche))"};

// The count of the table's indexes of a name (table, then index): a plain
// index has no column the steps could test.
constexpr Forms kIndexCount = {
    "Select Count(*) From information_schema.STATISTICS Where TABLE_SCHEMA = Database() And TABLE_NAME = '%s' "
    "And INDEX_NAME = '%s'",
    "Select Count(*) From sqlite_master Where type = 'index' And tbl_name = '%s' And name = '%s'",
    "Select Count(*) From sys.indexes Where object_id = OBJECT_ID('%s') And name = '%s'"};

// The tables step 240 retires.
constexpr const char* kRetiredTables[] = {"Coureur_QRX",    "Coureur_EXT",  "Coureur_KVB",     "Coureur_FIS",
                                          "Coureur_LCN",    "Coureur_NKVB", "Coureur_TIC",     "Edition",
                                          "Edition_General", "Edition_Logo", "Edition_Logo_Param", "Edition_Param",
                                          "Edition_Type"};

// The officials' columns step 251 retires.
constexpr const char* kRetiredOfficialColumns[] = {"Identite",      "Code_fonction", "Label_Fonction",
                                                   "Tel",           "Fonction_Label", "Fonction_min"};
} // namespace

// The upgrade of one connection: the version read at its start, the engine's
// kind and the steps.
class myBaseUpgrade
{
public:
    myBaseUpgrade(myBase& base) : m_base(base), m_engine(*base.GetEngine()), m_kind(m_engine.GetKind()) {}

    bool Run(bool& upgraded);

private:
    using Step = bool (myBaseUpgrade::*)();
    struct StepEntry
    {
        int number;
        Step step;
    };

    // ---------------------------------------------------------------- Locking
    bool Lock();
    void Unlock();

    // ---------------------------------------------------------------- Statements
    const char* Pick(const Forms& forms) const;
    bool Query(const wxString& sql);
    // The statement, then the table's schema read again.
    bool Alter(const wxString& table, const Forms& forms);
    bool AlterText(const wxString& table, const wxString& sql);
    // A creation of the table when it is missing; `%s` in the forms stands
    // for its name.
    bool CreateMissing(const wxString& table, const Forms& forms);
    // The column added when missing.
    bool AddMissing(const wxString& table, const wxString& column, const Forms& forms);
    // Each column of the list added when missing, in order.
    struct Added
    {
        const char* column;
        Forms forms;
    };
    bool AddMissing(const wxString& table, std::initializer_list<Added> columns);
    // The column dropped when present.
    bool DropPresent(const wxString& table, const wxString& column);
    // The plain index made when the table has none of that name; `columns`
    // as the statement lists them.
    bool IndexMissing(const wxString& table, const wxString& index, const wxString& columns);
    // The statement when the column is there and narrower than `width`.
    bool WidenNarrower(const wxString& table, const wxString& column, int width, const Forms& forms);
    // Reads one table's schema again (none when the database lacks it).
    sqlTable* Refresh(const wxString& table);

    // ---------------------------------------------------------------- The schema as the steps test it
    sqlTable* Table(const wxString& name) const { return m_base.GetTable(name); }
    bool HasColumn(const wxString& table, const wxString& column) const;
    // The maximum length of a text column; 0 when absent or not a text.
    int Width(const wxString& table, const wxString& column) const;
    bool Nullable(const wxString& table, const wxString& column) const;
    // Every table the step inspects is there; otherwise an error line and
    // false.
    bool Require(std::initializer_list<const char*> tables, int step);
    void Fail(const wxString& text);

    // ---------------------------------------------------------------- Steps
    bool Step220();
    bool Step221();
    bool Step223();
    bool Step229();
    bool Step231();
    bool Step232();
    bool Step233();
    bool Step234();
    bool Step238();
    bool Step239();
    bool Step240();
    bool Step242();
    bool Step251();
    bool Step252();
    bool Step253();
    bool Step254();
    bool Step257();
    bool Step261();
    bool Step262();
    bool Step263();
    bool Step264();
    bool Step265();
    bool Step266();
    bool Step267();
    bool Step268();
    bool Step269();
    bool Step270();
    bool Step271();
    bool Step272();
    bool Step273();
    bool Step274();
    bool Step275();
    bool Step276();
    bool Nothing() { return true; }

    // Parts of steps.
    bool AddTagLoopCanal(const wxString& table, const Forms& create, const char* const* columns, size_t count,
                         const wxString& primary);
    bool FillOfficialNames();
    wxString MaintenancePath(const wxString& relative) const;

    myBase& m_base;
    sqlEngine& m_engine;
    int m_kind;
    int m_version = 1;
    bool m_locked = false;
    // The SQLite transaction this upgrade opened.
    bool m_began = false;
};

// ---------------------------------------------------------------- the driver

bool myBase::UpgradeBase(bool& upgraded)
{
    if (!m_engine)
        return true;
    const int kind = m_engine->GetKind();
    // The web database is upgraded by its own server.
    if (kind == sqlEngineCURL || kind == 6)
        return true;
    myBaseUpgrade upgrade(*this);
    return upgrade.Run(upgraded);
}

bool myBaseUpgrade::Run(bool& upgraded)
{
    if (!Table("Base_Version"))
    {
        Fail("myBase::UpgradeBase : table Base_Version absente");
        return false;
    }
    m_version = m_base.GetBaseVersion();
    if (m_version >= myBase::kCurrentVersion)
    {
        upgraded = false;
        return true;
    }
    upgraded = true;
    if (!Lock())
        return false;
    // Another connection may have upgraded while this one waited.
    m_base.RemoveAllTables();
    m_engine.GetBase(&m_base, wxString(), wxString());
    m_version = Table("Base_Version") ? m_base.GetBaseVersion() : 1;

    // Steps 237 and 258 changed tables to MyISAM: the tables stay InnoDB
    // (timing records and write-backs rely on transactions), so like the
    // empty steps they only record their numbers.
    static const StepEntry kSteps[] = {
        {220, &myBaseUpgrade::Step220}, {221, &myBaseUpgrade::Step221}, {222, &myBaseUpgrade::Nothing},
        {223, &myBaseUpgrade::Step223}, {228, &myBaseUpgrade::Nothing}, {229, &myBaseUpgrade::Step229},
        {230, &myBaseUpgrade::Nothing}, {231, &myBaseUpgrade::Step231}, {232, &myBaseUpgrade::Step232},
        {233, &myBaseUpgrade::Step233}, {234, &myBaseUpgrade::Step234}, {235, &myBaseUpgrade::Nothing},
        {236, &myBaseUpgrade::Nothing}, {237, &myBaseUpgrade::Nothing}, {238, &myBaseUpgrade::Step238},
        {239, &myBaseUpgrade::Step239}, {240, &myBaseUpgrade::Step240}, {241, &myBaseUpgrade::Nothing},
        {242, &myBaseUpgrade::Step242}, {244, &myBaseUpgrade::Nothing}, {249, &myBaseUpgrade::Nothing},
        {250, &myBaseUpgrade::Nothing}, {251, &myBaseUpgrade::Step251}, {252, &myBaseUpgrade::Step252},
        {253, &myBaseUpgrade::Step253}, {254, &myBaseUpgrade::Step254}, {255, &myBaseUpgrade::Nothing},
        {256, &myBaseUpgrade::Nothing}, {257, &myBaseUpgrade::Step257}, {258, &myBaseUpgrade::Nothing},
        {260, &myBaseUpgrade::Nothing}, {261, &myBaseUpgrade::Step261}, {262, &myBaseUpgrade::Step262},
        {263, &myBaseUpgrade::Step263}, {264, &myBaseUpgrade::Step264}, {265, &myBaseUpgrade::Step265},
        {266, &myBaseUpgrade::Step266}, {267, &myBaseUpgrade::Step267}, {268, &myBaseUpgrade::Step268},
        {269, &myBaseUpgrade::Step269}, {270, &myBaseUpgrade::Step270}, {271, &myBaseUpgrade::Step271},
        {272, &myBaseUpgrade::Step272}, {273, &myBaseUpgrade::Step273}, {274, &myBaseUpgrade::Step274},
        {275, &myBaseUpgrade::Step275},
        {276, &myBaseUpgrade::Step276},
    };
    bool ok = true;
    for (const StepEntry& entry : kSteps)
    {
        if (m_version >= entry.number)
            continue;
        if (!(this->*entry.step)())
        {
            ok = false;
            break;
        }
        // Recorded once every statement of the step has run; the answer of
        // the insert is not looked at (a later connection would run the
        // step again, and every step can run twice).
        m_base.SetBaseVersion(entry.number);
    }
    Unlock();
    return ok;
}

int myBase::GetBaseVersion()
{
    if (!m_engine)
        return 1;
    return m_engine->SelectInt("Select Max(Version) From Base_Version", 1);
}

bool myBase::SetBaseVersion(int version)
{
    sqlTable* table = GetTable("Base_Version");
    if (!advTools::Assert(table != nullptr && m_engine != nullptr))
        return false;
    sqlRecord* record = table->GetRecord();
    record->SetNull(-1, true);
    record->SetLongByName("Version", version);
    record->SetByName("Libelle", Now().Format("%d-%m-%Y %Hh%M") + "," + advAppServices::Version());
    return m_engine->TableInsert(table, -1, 0);
}

wxString myBase::GetDataFolder()
{
    return g_dataFolder.empty() ? advTools::GetDataPath() : g_dataFolder;
}

void myBase::SetDataFolder(const wxString& folder)
{
    g_dataFolder = folder;
}

// ---------------------------------------------------------------- locking

bool myBaseUpgrade::Lock()
{
    switch (m_kind)
    {
    case sqlEngineMySQL:
        m_locked = m_engine.SelectInt(wxString::Format("Select GET_LOCK(%s, %d)", kNamedLock, kLockWait), 0) == 1;
        break;
    case sqlEngineSQLite:
    {
        // Inside the caller's transaction the upgrade is the caller's.
        if (m_engine.GetTransactionDepth(true) > 0)
        {
            m_locked = true;
            return true;
        }
        // A transaction that writes from its start: a second connection
        // waits here until the first one commits.
        m_began = myBase::BeginImmediate(m_engine, kLockWait);
        m_locked = m_began;
        break;
    }
    case sqlEngineODBC:
        m_locked = m_engine.SelectInt(kAppLock, -1) >= 0;
        break;
    default:
        m_locked = true;
        return true;
    }
    if (!m_locked)
        Fail(L"myBase::UpgradeBase : une autre mise à jour de la base est en cours");
    return m_locked;
}

void myBaseUpgrade::Unlock()
{
    if (!m_locked)
        return;
    m_locked = false;
    switch (m_kind)
    {
    case sqlEngineMySQL:
        m_engine.SelectInt(wxString::Format("Select RELEASE_LOCK(%s)", kNamedLock), 0);
        break;
    case sqlEngineSQLite:
        // What ran stays applied, as on the servers, whose schema changes
        // cannot be undone: the version rows say how far it went.
        if (m_began && m_engine.GetTransactionDepth(true) > 0)
            m_engine.Commit(true);
        break;
    case sqlEngineODBC:
        m_engine.Query(kAppUnlock);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- statements

const char* myBaseUpgrade::Pick(const Forms& forms) const
{
    switch (m_kind)
    {
    case sqlEngineMySQL:
        return forms.mysql;
    case sqlEngineSQLite:
        return forms.sqlite;
    case sqlEngineODBC:
        return forms.sqlserver;
    default:
        return nullptr;
    }
}

bool myBaseUpgrade::Query(const wxString& sql)
{
    return m_engine.Query(sql);
}

bool myBaseUpgrade::Alter(const wxString& table, const Forms& forms)
{
    const char* sql = Pick(forms);
    return !sql || AlterText(table, wxString::FromUTF8(sql));
}

bool myBaseUpgrade::AlterText(const wxString& table, const wxString& sql)
{
    const bool ok = Query(sql);
    Refresh(table);
    return ok;
}

bool myBaseUpgrade::CreateMissing(const wxString& table, const Forms& forms)
{
    if (Table(table))
        return true;
    const char* sql = Pick(forms);
    if (!sql)
        return true;
    wxString text = wxString::FromUTF8(sql);
    text.Replace("%s", table);
    const bool ok = Query(text);
    Refresh(table);
    return ok;
}

bool myBaseUpgrade::AddMissing(const wxString& table, const wxString& column, const Forms& forms)
{
    return HasColumn(table, column) || Alter(table, forms);
}

bool myBaseUpgrade::AddMissing(const wxString& table, std::initializer_list<Added> columns)
{
    for (const Added& added : columns)
        if (!AddMissing(table, added.column, added.forms))
            return false;
    return true;
}

bool myBaseUpgrade::DropPresent(const wxString& table, const wxString& column)
{
    // The same text on every engine (SQLite drops columns since 3.35).
    return !HasColumn(table, column) || AlterText(table, "Alter Table " + table + " Drop Column " + column);
}

bool myBaseUpgrade::IndexMissing(const wxString& table, const wxString& index, const wxString& columns)
{
    const char* count = Pick(kIndexCount);
    if (!count)
        return true;
    if (m_engine.SelectInt(wxString::Format(wxString::FromUTF8(count), table, index), 0) > 0)
        return true;
    // The same text on every engine.
    return Query("Create Index " + index + " On " + table + " (" + columns + ")");
}

bool myBaseUpgrade::WidenNarrower(const wxString& table, const wxString& column, int width, const Forms& forms)
{
    return !HasColumn(table, column) || Width(table, column) >= width || Alter(table, forms);
}

sqlTable* myBaseUpgrade::Refresh(const wxString& table)
{
    sqlTable* read = m_engine.ReloadTableSchema(&m_base, table);
    if (read)
        read->SetPrimaryFromStyle();
    return read;
}

bool myBaseUpgrade::HasColumn(const wxString& table, const wxString& column) const
{
    const sqlTable* t = Table(table);
    return t && t->GetIndexColumn(column) >= 0;
}

int myBaseUpgrade::Width(const wxString& table, const wxString& column) const
{
    const sqlTable* t = Table(table);
    const sqlField* field = t ? t->GetColumnByName(column) : nullptr;
    const auto* text = field ? dynamic_cast<const sqlChar*>(field->GetDataPtr()) : nullptr;
    return text && text->GetMaxLength() > 0 ? text->GetMaxLength() : 0;
}

bool myBaseUpgrade::Nullable(const wxString& table, const wxString& column) const
{
    const sqlTable* t = Table(table);
    const sqlField* field = t ? t->GetColumnByName(column) : nullptr;
    return field && field->IsNullable();
}

bool myBaseUpgrade::Require(std::initializer_list<const char*> tables, int step)
{
    for (const char* name : tables)
        if (!Table(name))
        {
            Fail(wxString::Format(L"myBase::UpgradeBase : table %s absente, étape %d non réalisée", name, step));
            return false;
        }
    return true;
}

void myBaseUpgrade::Fail(const wxString& text)
{
    // No statement failed: the engine's "SQL Error" box would be a second
    // box for the refusal the caller's error box reports. The line goes
    // where the engine's lines go; without any sink, to the verbose log.
    if (advMessage* sink = m_engine.GetMessage())
        sink->AddLineError(text);
    else
        wxLogVerbose("%s", text);
}

wxString myBaseUpgrade::MaintenancePath(const wxString& relative) const
{
    return myBase::GetDataFolder() + relative;
}

// ---------------------------------------------------------------- the steps

bool myBaseUpgrade::Step220()
{
    if (!Require({"Resultat_Chrono", "Resultat_Inter", "Resultat_Manche", "Resultat", "Resultat_Saut", "Moniteur",
                  "Epreuve"},
                 220))
        return false;
    // Timing records: point, tag, device, log and state; ranks, cumulated
    // times and differences of intermediate times, runs and events.
    bool ok =
        AddMissing("Resultat_Chrono", {{"Id", All("Alter Table Resultat_Chrono Add Id INT NULL")},
                                       {"Tag", All("Alter Table Resultat_Chrono Add Tag CHAR(30) NULL")},
                                       {"Log", All("Alter Table Resultat_Chrono Add Log INT NULL")},
                                       {"State", All("Alter Table Resultat_Chrono Add State Char(1) NULL")}}) &&
        AddMissing("Resultat_Inter", {{"Clt", All("Alter Table Resultat_Inter Add Clt INT NULL")},
                                      {"Cltc", All("Alter Table Resultat_Inter Add Cltc INT NULL")},
                                      {"Tps_cumul", All("Alter Table Resultat_Inter Add Tps_cumul INT NULL")},
                                      {"Clt_cumul", All("Alter Table Resultat_Inter Add Clt_cumul INT NULL")},
                                      {"Cltc_cumul", All("Alter Table Resultat_Inter Add Cltc_cumul INT NULL")},
                                      {"Diff_cumul", All("Alter Table Resultat_Inter Add Diff_cumul INT NULL")},
                                      {"Diff", All("Alter Table Resultat_Inter Add Diff INT NULL")}}) &&
        AddMissing("Resultat_Manche", {{"Diff_chrono", All("Alter Table Resultat_Manche Add Diff_chrono INT NULL")},
                                       {"Diff", All("Alter Table Resultat_Manche Add Diff INT NULL")}}) &&
        AddMissing("Resultat", {{"Diff_chrono", All("Alter Table Resultat Add Diff_chrono INT NULL")},
                                {"Diff", All("Alter Table Resultat Add Diff INT NULL")}});
    ok = ok && CreateMissing("Resultat_Log", kCreateResultatLog);
    ok = ok && AddMissing("Resultat_Saut", {{"Clt", All("Alter Table Resultat_Saut Add Clt INT NULL")},
                                            {"Cltc", All("Alter Table Resultat_Saut Add Cltc INT NULL")}});
    // The device column comes beside the connector, which keeps its values.
    ok = ok && AddMissing("Resultat_Chrono", "Device", All("Alter Table Resultat_Chrono Add Device CHAR(30) NULL"));
    if (ok && Width("Moniteur", "Ecole") < 40)
        ok = Alter("Moniteur", {"Alter Table Moniteur Modify Ecole Char(40) ", nullptr,
                                "ALTER TABLE Moniteur ALTER COLUMN Ecole CHAR(40) NULL"}) &&
             Alter("Moniteur", {"Alter Table Moniteur Modify Diplome Char(3) ", nullptr,
                                "ALTER TABLE Moniteur ALTER COLUMN Diplome CHAR(3) NULL"}) &&
             Alter("Moniteur", {"Alter Table Moniteur Modify Diplome_nordique Char(3) ", nullptr,
                                "ALTER TABLE Moniteur ALTER COLUMN Diplome_nordique CHAR(3) NULL"});
    ok = ok && AddMissing("Epreuve", {{"Fis_live_ack", All("Alter Table Epreuve Add Fis_live_ack INT NULL")},
                                      {"Fis_live_send", All("Alter Table Epreuve Add Fis_live_send INT NULL")}});
    ok = ok && AddMissing("Resultat_Saut", "Rang", All("Alter Table Resultat_Saut Add Rang INT NULL"));
    ok = ok && CreateMissing("Epreuve_Medaille", kCreateEpreuveMedaille);
    // SQLite cannot change a column's nullability in place; nothing writes
    // a null origin there.
    if (ok && HasColumn("Resultat_Chrono", "Origine") && !Nullable("Resultat_Chrono", "Origine"))
        ok = Alter("Resultat_Chrono",
                   {"ALTER TABLE `Resultat_Chrono` CHANGE COLUMN `Origine` `Origine` CHAR(1) NULL DEFAULT '' AFTER `Seq`",
                    nullptr, "ALTER TABLE Resultat_Chrono ALTER COLUMN Origine CHAR(1) NULL"});
    return ok && Alter("Epreuve_Transfert", {"ALTER TABLE `Epreuve_Transfert` Modify `Mot_de_passe` CHAR(25) NULL DEFAULT '' ",
                                             nullptr, "ALTER TABLE Epreuve_Transfert ALTER COLUMN Mot_de_passe CHAR(25) NULL"});
}

bool myBaseUpgrade::Step221()
{
    return Alter("Qrx", {"ALTER TABLE `Qrx` Modify `Nom` CHAR(50) NULL DEFAULT '' ", nullptr,
                         "ALTER TABLE Qrx ALTER COLUMN Nom CHAR(50) NULL"});
}

bool myBaseUpgrade::Step223()
{
    return Require({"Resultat_Saut"}, 223) &&
           AddMissing("Resultat_Saut", "Note_ordre", All("Alter Table Resultat_Saut Add Note_ordre int NULL"));
}

bool myBaseUpgrade::Step229()
{
    return Alter("Evenement_Contact", {"ALTER TABLE `Evenement_Contact` Modify `Adresse1` CHAR(50) NULL DEFAULT '' ",
                                       nullptr, "ALTER TABLE Evenement_Contact ALTER COLUMN Adresse1 CHAR(50) NULL"}) &&
           Alter("Evenement_Contact", {"ALTER TABLE `Evenement_Contact` Modify `Adresse2` CHAR(50) NULL DEFAULT '' ",
                                       nullptr, "ALTER TABLE Evenement_Contact ALTER COLUMN Adresse2 CHAR(50) NULL"}) &&
           Alter("Evenement_Contact", {"ALTER TABLE `Evenement_Contact` Modify `Site` CHAR(150) NULL DEFAULT '' ",
                                       nullptr, "ALTER TABLE Evenement_Contact ALTER COLUMN Site CHAR(150) NULL"});
}

bool myBaseUpgrade::Step231()
{
    return CreateMissing("Evenement_Matrice", kCreateEvenementMatrice);
}

bool myBaseUpgrade::Step232()
{
    return m_base.ImportXML(MaintenancePath("/maj/2021_zdpl/IMPORT_ZDPL.xml"));
}

bool myBaseUpgrade::Step233()
{
    return Alter("Resultat_Qualif", {"ALTER TABLE `Resultat_Qualif` Modify `Critere` CHAR(15) NULL DEFAULT '' ",
                                     nullptr, "ALTER TABLE Resultat_Qualif ALTER COLUMN Critere CHAR(15) NULL"});
}

bool myBaseUpgrade::Step234()
{
    return CreateMissing("lnt_duel", kCreateLntDuel);
}

bool myBaseUpgrade::Step238()
{
    if (!Require({"Resultat_Parallele"}, 238))
        return false;
    return AddMissing("Resultat_Parallele", {
        {"Tps3_chrono",
         {"ALTER TABLE Resultat_Parallele ADD COLUMN Tps3_chrono INT(11) NULL DEFAULT NULL AFTER Tps2_chrono",
          "ALTER TABLE Resultat_Parallele ADD COLUMN Tps3_chrono INT(11) NULL DEFAULT NULL",
          "ALTER TABLE Resultat_Parallele ADD Tps3_chrono INT NULL"}},
        {"Tps4_chrono",
         {"ALTER TABLE Resultat_Parallele ADD COLUMN Tps4_chrono INT(11) NULL DEFAULT NULL AFTER Tps3_chrono",
          "ALTER TABLE Resultat_Parallele ADD COLUMN Tps4_chrono INT(11) NULL DEFAULT NULL",
          "ALTER TABLE Resultat_Parallele ADD Tps4_chrono INT NULL"}},
        {"Tps3",
         {"ALTER TABLE Resultat_Parallele ADD COLUMN Tps3 INT(11) NULL DEFAULT NULL AFTER Tps2",
          "ALTER TABLE Resultat_Parallele ADD COLUMN Tps3 INT(11) NULL DEFAULT NULL",
          "ALTER TABLE Resultat_Parallele ADD Tps3 INT NULL"}},
        {"Tps4",
         {"ALTER TABLE Resultat_Parallele ADD COLUMN Tps4 INT(11) NULL DEFAULT NULL AFTER Tps3",
          "ALTER TABLE Resultat_Parallele ADD COLUMN Tps4 INT(11) NULL DEFAULT NULL",
          "ALTER TABLE Resultat_Parallele ADD Tps4 INT NULL"}},
        {"Passage3",
         {"ALTER TABLE Resultat_Parallele ADD COLUMN Passage3 INT(11) NULL DEFAULT NULL AFTER Passage2",
          "ALTER TABLE Resultat_Parallele ADD COLUMN Passage3 INT(11) NULL DEFAULT NULL",
          "ALTER TABLE Resultat_Parallele ADD Passage3 INT NULL"}},
        {"Passage4",
         {"ALTER TABLE Resultat_Parallele ADD COLUMN Passage4 INT(11) NULL DEFAULT NULL AFTER Passage3",
          "ALTER TABLE Resultat_Parallele ADD COLUMN Passage4 INT(11) NULL DEFAULT NULL",
          "ALTER TABLE Resultat_Parallele ADD Passage4 INT NULL"}},
    });
}

bool myBaseUpgrade::Step239()
{
    if (!Require({"Ouvreur"}, 239))
        return false;
    if (Width("Ouvreur", "Prenom") > 30)
        return true;
    return Alter("Ouvreur", {"Alter Table Ouvreur Modify Prenom Char(30) ", nullptr,
                             "ALTER TABLE Ouvreur ALTER COLUMN Prenom CHAR(30) NULL"});
}

bool myBaseUpgrade::Step240()
{
    if (!Require({"Epreuve", "Epreuve_Alpine_Manche", "Evenement_Officiel"}, 240))
        return false;
    for (const char* retired : kRetiredTables)
        if (Table(retired))
        {
            if (!Query(wxString("Drop Table ") + retired))
                return false;
            m_base.RemoveTable(retired);
        }
    if (!Alter("Epreuve", {"Alter Table Epreuve Change Column Date_epreuve Date_epreuve Date Default Null", nullptr,
                           "ALTER TABLE Epreuve ALTER COLUMN Date_epreuve DATE NULL"}))
        return false;
    if (!DropPresent("Epreuve", "Fis_live_ack") || !DropPresent("Epreuve", "Fis_live_send"))
        return false;
    if (!AddMissing("Epreuve_Alpine_Manche", "Prenom_traceur",
                    {"Alter Table Epreuve_Alpine_Manche Add Column Prenom_traceur char(20) NULL DEFAULT NULL AFTER "
                     "Nom_traceur",
                     "Alter Table Epreuve_Alpine_Manche Add Column Prenom_traceur char(20) NULL DEFAULT NULL",
                     "Alter Table Epreuve_Alpine_Manche Add Prenom_traceur char(20) NULL"}))
        return false;
    // The officials' names, beside the "name first-name" text they replace.
    const bool identite = HasColumn("Evenement_Officiel", "Identite");
    return AddMissing("Evenement_Officiel", "Nom",
                      {identite ? "Alter Table Evenement_Officiel Add Column Nom char(30) NULL DEFAULT NULL AFTER Identite"
                                : "Alter Table Evenement_Officiel Add Column Nom char(30) NULL DEFAULT NULL",
                       "Alter Table Evenement_Officiel Add Column Nom char(30) NULL DEFAULT NULL",
                       "Alter Table Evenement_Officiel Add Nom char(30) NULL"}) &&
           AddMissing("Evenement_Officiel", "Prenom",
                      {"Alter Table Evenement_Officiel Add Column Prenom char(20) NULL DEFAULT NULL AFTER Nom",
                       "Alter Table Evenement_Officiel Add Column Prenom char(20) NULL DEFAULT NULL",
                       "Alter Table Evenement_Officiel Add Prenom char(20) NULL"}) &&
           AddMissing("Evenement_Officiel", "Email",
                      {"Alter Table Evenement_Officiel Add Column Email char(40) NULL DEFAULT NULL",
                       "Alter Table Evenement_Officiel Add Column Email char(40) NULL DEFAULT NULL",
                       "Alter Table Evenement_Officiel Add Email char(40) NULL"}) &&
           AddMissing("Evenement_Officiel", "Tel",
                      {"Alter Table Evenement_Officiel Add Column Tel char(15) NULL DEFAULT NULL",
                       "Alter Table Evenement_Officiel Add Column Tel char(15) NULL DEFAULT NULL",
                       "Alter Table Evenement_Officiel Add Tel char(15) NULL"});
}

bool myBaseUpgrade::AddTagLoopCanal(const wxString& table, const Forms& create, const char* const* columns,
                                    size_t count, const wxString& primary)
{
    if (!Table(table) || HasColumn(table, "LoopCanal"))
        return CreateMissing(table, create);
    // The column joins the key: the table is changed in place, its rows kept
    // (LoopCanal empty).
    switch (m_kind)
    {
    case sqlEngineMySQL:
        return AlterText(table, "ALTER TABLE " + table +
                                    " ADD COLUMN LoopCanal varchar(10) NOT NULL DEFAULT '' AFTER LoopID, "
                                    "DROP PRIMARY KEY, ADD PRIMARY KEY (" + primary + ")");
    case sqlEngineODBC:
        return AlterText(table, "ALTER TABLE " + table + " ADD LoopCanal VARCHAR(10) NOT NULL CONSTRAINT DF_" +
                                    table + "_LoopCanal DEFAULT ''") &&
               AlterText(table, "DECLARE @k sysname = (SELECT name FROM sys.key_constraints WHERE type = 'PK' "
                                "AND parent_object_id = OBJECT_ID('" + table + "')); IF @k IS NOT NULL "
                                "EXEC('ALTER TABLE " + table + " DROP CONSTRAINT ' + QUOTENAME(@k))") &&
               AlterText(table, "ALTER TABLE " + table + " ADD PRIMARY KEY (" + primary + ")");
    case sqlEngineSQLite:
    {
        // SQLite changes a key only through a new table: the rows are copied
        // into it, then it takes the old one's place (inside the upgrade's
        // transaction).
        const wxString fresh = table + "_upgrade";
        wxString sql = wxString::FromUTF8(create.sqlite);
        sql.Replace("%s", fresh);
        wxString copied;
        for (size_t i = 0; i < count; ++i)
            if (HasColumn(table, columns[i]))
                copied += (copied.empty() ? "" : ", ") + wxString(columns[i]);
        const bool ok = Query("Drop Table If Exists " + fresh) && Query(sql) &&
                        Query("Insert Into " + fresh + " (" + copied + ") Select " + copied + " From " + table) &&
                        Query("Drop Table " + table) && Query("Alter Table " + fresh + " Rename To " + table);
        Refresh(table);
        return ok;
    }
    default:
        return true;
    }
}

bool myBaseUpgrade::Step242()
{
    return CreateMissing("tagID_Correspondance", kCreateTagCorrespondance) &&
           AddTagLoopCanal("tagID_Finish", kCreateTagFinish, kTagFinishColumns, std::size(kTagFinishColumns),
                           "Code,AdresseIP,TagID,Passage,LoopID,LoopCanal") &&
           AddTagLoopCanal("tagID_Passings", kCreateTagPassings, kTagPassingsColumns,
                           std::size(kTagPassingsColumns), "Code,AdresseIP,Port,LoopID,passage,LoopCanal") &&
           CreateMissing("tagID_Tour", kCreateTagTour) && CreateMissing("tagID_TourPena", kCreateTagTourPena);
}

bool myBaseUpgrade::FillOfficialNames()
{
    // "NAME First-name": the name up to the last blank, the first name after
    // it; a text without blank is all name. Only rows that have neither.
    std::unique_ptr<sqlTable> rows(m_engine.SelectTable(
        "Select Code_evenement, Code_epreuve, Ordre, Identite From Evenement_Officiel "
        "Where (Nom Is Null Or Nom = '') And (Prenom Is Null Or Prenom = '')"));
    if (!rows)
        return false;
    const int nomWidth = Width("Evenement_Officiel", "Nom");
    const int prenomWidth = Width("Evenement_Officiel", "Prenom");
    for (int r = 0; r < rows->GetNbRows(); ++r)
    {
        wxString identite = rows->GetCell(3, r);
        identite.Trim(true).Trim(false);
        if (identite.empty())
            continue;
        wxString nom = identite;
        wxString prenom;
        const int blank = identite.Find(' ', true);
        if (blank != wxNOT_FOUND)
        {
            nom = identite.Left(static_cast<size_t>(blank)).Trim(true);
            prenom = identite.Mid(static_cast<size_t>(blank) + 1);
        }
        if (nomWidth > 0)
            nom.Truncate(static_cast<size_t>(nomWidth));
        if (prenomWidth > 0)
            prenom.Truncate(static_cast<size_t>(prenomWidth));
        wxString sql = "Update Evenement_Officiel Set Nom = " + sqlChar::Quote(nom);
        if (!prenom.empty())
            sql += ", Prenom = " + sqlChar::Quote(prenom);
        sql += wxString::Format(" Where Code_evenement = %d And Code_epreuve = %d And Ordre = %d",
                                rows->GetCellInt(0, r, 0), rows->GetCellInt(1, r, 0), rows->GetCellInt(2, r, 0));
        if (!Query(sql))
            return false;
    }
    return true;
}

bool myBaseUpgrade::Step251()
{
    if (!Require({"Evenement_Officiel", "Epreuve_Alpine_Manche", "Epreuve_Nordique", "Epreuve", "Resultat_Manche"},
                 251))
        return false;
    if (!AddMissing("Evenement_Officiel", {
        {"Adresse1", All("Alter Table Evenement_Officiel Add Adresse1 varchar(50) null")},
        {"Adresse2", All("Alter Table Evenement_Officiel Add Adresse2 varchar(50) null")},
        {"Code_postal", All("Alter Table Evenement_Officiel Add Code_postal varchar(10) null")},
        {"Ville", All("Alter Table Evenement_Officiel Add Ville varchar(50) null")},
        {"Pays", All("Alter Table Evenement_Officiel Add Pays varchar(50) null")},
        {"Tel_fixe", All("Alter Table Evenement_Officiel Add Tel_fixe varchar(20) null")},
        {"Tel_mobile", All("Alter Table Evenement_Officiel Add Tel_mobile varchar(20) null")},
        {"Image_signature", All("Alter Table Evenement_Officiel Add Image_signature varchar(150) null")},
        {"Info_supplement", All("Alter Table Evenement_Officiel Add Info_supplement varchar(250) null")},
        {"Date_arrivee", All("Alter Table Evenement_Officiel Add Date_arrivee date null")},
        {"Date_depart", All("Alter Table Evenement_Officiel Add Date_depart date null")},
    }))
        return false;
    // The officials keep their names: before the text that holds them goes,
    // it fills the name columns left empty.
    if (HasColumn("Evenement_Officiel", "Identite"))
    {
        if (!AddMissing("Evenement_Officiel", "Nom", All("Alter Table Evenement_Officiel Add Nom char(30) NULL")) ||
            !AddMissing("Evenement_Officiel", "Prenom",
                        All("Alter Table Evenement_Officiel Add Prenom char(20) NULL")) ||
            !FillOfficialNames())
            return false;
    }
    for (const char* retired : kRetiredOfficialColumns)
        if (!DropPresent("Evenement_Officiel", retired))
            return false;
    if (!WidenNarrower("Evenement_Officiel", "Tel_fixe", 20,
                       {"Alter Table Evenement_Officiel Modify Tel_fixe char(20) null", nullptr,
                        "Alter Table Evenement_Officiel ALTER Column Tel_fixe char(20) null"}) ||
        !WidenNarrower("Evenement_Officiel", "Tel_mobile", 20,
                       {"Alter Table Evenement_Officiel Modify Tel_mobile char(20) null", nullptr,
                        "Alter Table Evenement_Officiel ALTER Column Tel_mobile char(20) null"}))
        return false;
    if (!AddMissing("Epreuve_Alpine_Manche", {
        {"Temperature_air_depart", All("Alter Table Epreuve_Alpine_Manche Add Temperature_air_depart char(5) null")},
        {"Temperature_air_arrivee", All("Alter Table Epreuve_Alpine_Manche Add Temperature_air_arrivee char(5) null")},
        {"Meteo_course", All("Alter Table Epreuve_Alpine_Manche Add Meteo_course char(30) null")},
        {"Neige_course", All("Alter Table Epreuve_Alpine_Manche Add Neige_course char(30) null")},
    }))
        return false;
    if (!WidenNarrower("Epreuve_Nordique", "Piste", 40,
                       {"Alter Table Epreuve_Nordique Modify Piste char(40) null", nullptr,
                        "Alter Table Epreuve_Nordique ALTER Column Piste char(40) null"}))
        return false;
    if (!AddMissing("Epreuve_Nordique", "Homologation_chrono",
                    All("Alter Table Epreuve_Nordique Add Homologation_chrono char(15) null")) ||
        !AddMissing("Epreuve", "Style", All("Alter Table Epreuve Add Style char(4) null")))
        return false;
    if (!WidenNarrower("Epreuve", "Style", 4,
                       {"Alter Table Epreuve Modify Style char(4) null", nullptr,
                        "Alter Table Epreuve ALTER Column Style char(4) null"}))
        return false;
    return AddMissing("Resultat_Manche", "Tps_penalite",
                      {"ALTER TABLE Resultat_Manche ADD COLUMN Tps_penalite INT(11) NULL DEFAULT NULL",
                       "ALTER TABLE Resultat_Manche ADD COLUMN Tps_penalite INT(11) NULL DEFAULT NULL",
                       "ALTER TABLE Resultat_Manche ADD Tps_penalite INT NULL"}) &&
           AddMissing("Resultat_Manche", "Tps_bonus",
                      {"ALTER TABLE Resultat_Manche ADD COLUMN Tps_bonus INT(11) NULL DEFAULT NULL",
                       "ALTER TABLE Resultat_Manche ADD COLUMN Tps_bonus INT(11) NULL DEFAULT NULL",
                       "ALTER TABLE Resultat_Manche ADD Tps_bonus INT NULL"});
}

bool myBaseUpgrade::Step252()
{
    if (!CreateMissing("Tremplin", kCreateTremplin) ||
        !CreateMissing("Tremplin_Compensation", kCreateTremplinCompensation))
        return false;
    m_base.RemoveAllTables();
    m_engine.GetBase(&m_base, wxString(), wxString());
    return advTools::Assert(Table("Tremplin") != nullptr && Table("Tremplin_Compensation") != nullptr);
}

bool myBaseUpgrade::Step253()
{
    return Query("Update Discipline Set Facteur_F = 300 Where Code = 'POURS' And Code_activite = 'CN' And "
                 "Code_saison = '2021' ");
}

bool myBaseUpgrade::Step254()
{
    if (Table("Resultat_Duel"))
        return AddMissing("Resultat_Duel", "Chasuble",
                          {"ALTER TABLE Resultat_Duel ADD COLUMN Chasuble CHAR(20) NULL DEFAULT NULL AFTER Code_coureur",
                           "ALTER TABLE Resultat_Duel ADD COLUMN Chasuble CHAR(20) NULL DEFAULT NULL",
                           "ALTER TABLE Resultat_Duel ADD Chasuble CHAR(20) NULL"});
    return CreateMissing("Resultat_Duel", kCreateResultatDuel);
}

bool myBaseUpgrade::Step257()
{
    return Alter("Regroupement",
                 {"ALTER TABLE Regroupement CHANGE COLUMN Libelle_Impression Libelle_Impression CHAR(30) NULL DEFAULT ''",
                  nullptr, "ALTER TABLE Regroupement ALTER COLUMN Libelle_Impression CHAR(30) NULL"});
}

bool myBaseUpgrade::Step261()
{
    return m_base.ImportXML(MaintenancePath("/maj/2022_zdpl/IMPORT_ZDPL.xml")) &&
           m_engine.RunScript(MaintenancePath("/maj/2022_zdpl/maj_categ2022.sql"));
}

bool myBaseUpgrade::Step262()
{
    return Alter("Resultat",
                 {"Alter Table Resultat Modify Club Char(40) ", nullptr, "ALTER TABLE Resultat ALTER COLUMN Club CHAR(40) NULL"});
}

bool myBaseUpgrade::Step263()
{
    // An earlier program's step 220 dropped the connector of the timing
    // records: the column comes back (its old values are gone).
    return Require({"Resultat_Chrono"}, 263) &&
           AddMissing("Resultat_Chrono", "Connector", All("Alter Table Resultat_Chrono Add Connector CHAR(30) NULL"));
}

bool myBaseUpgrade::Step264()
{
    // The start of validity the points lists are ordered by, and their
    // description.
    return Require({"Liste"}, 264) &&
           AddMissing("Liste", {{"Validfrom", All("Alter Table Liste Add Validfrom DATE NULL")},
                                {"Commentaire", All("Alter Table Liste Add Commentaire VARCHAR(255) NULL")}});
}

bool myBaseUpgrade::Step265()
{
    // The calendar an event came from: an import finds the event it brings
    // again by its Codex and calendar.
    return Require({"Evenement"}, 265) &&
           AddMissing("Evenement", "Code_calendrier", All("Alter Table Evenement Add Code_calendrier CHAR(10) NULL"));
}

bool myBaseUpgrade::Step266()
{
    // What the mountain federation's licensee update brings of each
    // licensee: the user number of its site, the age-class upgrade and the
    // medical certificate.
    return Require({"Coureur"}, 266) &&
           AddMissing("Coureur", {{"Id_utilisateur", All("Alter Table Coureur Add Id_utilisateur INT NULL")},
                                  {"Surclassement", All("Alter Table Coureur Add Surclassement INT NULL")},
                                  {"Certificat_Medical", All("Alter Table Coureur Add Certificat_Medical CHAR(30) NULL")}});
}

bool myBaseUpgrade::Step267()
{
    // The technical delegate the federation's calendar names for an event,
    // kept in its first race's row, and the nordic race's style.
    return Require({"Epreuve_Alpine", "Epreuve_Nordique"}, 267) &&
           AddMissing("Epreuve_Alpine", {{"Code_dt", All("Alter Table Epreuve_Alpine Add Code_dt CHAR(15) NULL")},
                                         {"Nom_dt", All("Alter Table Epreuve_Alpine Add Nom_dt VARCHAR(60) NULL")}}) &&
           AddMissing("Epreuve_Nordique", {{"Code_dt", All("Alter Table Epreuve_Nordique Add Code_dt CHAR(15) NULL")},
                                           {"Nom_dt", All("Alter Table Epreuve_Nordique Add Nom_dt VARCHAR(60) NULL")},
                                           {"Style", All("Alter Table Epreuve_Nordique Add Style CHAR(4) NULL")}});
}

bool myBaseUpgrade::Step268()
{
    // The circuit adders of the international levels 2 to 4, beside the
    // first one, which the race penalty proposes by the race's level.
    return Require({"Liste_Discipline"}, 268) &&
           AddMissing("Liste_Discipline", {{"Adder2", Real("Alter Table Liste_Discipline Add Adder2 DOUBLE NULL", "Alter Table Liste_Discipline Add Adder2 FLOAT NULL")},
                                           {"Adder3", Real("Alter Table Liste_Discipline Add Adder3 DOUBLE NULL", "Alter Table Liste_Discipline Add Adder3 FLOAT NULL")},
                                           {"Adder4", Real("Alter Table Liste_Discipline Add Adder4 DOUBLE NULL", "Alter Table Liste_Discipline Add Adder4 FLOAT NULL")}});
}

bool myBaseUpgrade::Step269()
{
    // What the reference-table browser shows and edits: the seasons' dates,
    // the disciplines' sex, the official groupings, a place's points, the
    // slopes' season, category, discipline and profile, and the ski-jump
    // minute points' hill and seconds per point. A place's points were held
    // in Valeur: they are copied into Point once.
    const bool points = HasColumn("Place_Valeur", "Point");
    return Require({"Saison", "Discipline", "Regroupement", "Place_Valeur", "Pistes", "PointMinute"}, 269) &&
           AddMissing("Saison", {{"Date_debut", All("Alter Table Saison Add Date_debut DATE NULL")},
                                 {"Date_fin", All("Alter Table Saison Add Date_fin DATE NULL")}}) &&
           AddMissing("Discipline", "Sexe", All("Alter Table Discipline Add Sexe CHAR(1) NULL")) &&
           AddMissing("Regroupement", "Officiel", All("Alter Table Regroupement Add Officiel CHAR(1) NULL")) &&
           AddMissing("Place_Valeur", "Point", Real("Alter Table Place_Valeur Add Point DOUBLE NULL", "Alter Table Place_Valeur Add Point FLOAT NULL")) &&
           (points || Query("Update Place_Valeur Set Point = Valeur")) &&
           AddMissing("Pistes", {{"Code_saison", All("Alter Table Pistes Add Code_saison CHAR(8) NULL")},
                                 {"Categorie", All("Alter Table Pistes Add Categorie CHAR(10) NULL")},
                                 {"Discipline", All("Alter Table Pistes Add Discipline CHAR(10) NULL")},
                                 {"Altitude_depart", All("Alter Table Pistes Add Altitude_depart INT NULL")},
                                 {"Altitude_arrivee", All("Alter Table Pistes Add Altitude_arrivee INT NULL")},
                                 {"Montee_denivele", All("Alter Table Pistes Add Montee_denivele INT NULL")},
                                 {"Montee_totale", All("Alter Table Pistes Add Montee_totale INT NULL")},
                                 {"Longueur", All("Alter Table Pistes Add Longueur INT NULL")}}) &&
           AddMissing("PointMinute", {{"Piste", All("Alter Table PointMinute Add Piste CHAR(20) NULL")},
                                      {"Point_sec", Real("Alter Table PointMinute Add Point_sec DOUBLE NULL", "Alter Table PointMinute Add Point_sec FLOAT NULL")}});
}

bool myBaseUpgrade::Step270()
{
    // A competitor's run corrected by hand: the gates or reason of a
    // disqualification, the manual-change mark and the time held before a
    // status replaced it.
    return Require({"Resultat_Manche"}, 270) &&
           AddMissing("Resultat_Manche",
                      {{"Dsq", All("Alter Table Resultat_Manche Add Dsq VARCHAR(60) NULL")},
                       {"Modif_manuel", All("Alter Table Resultat_Manche Add Modif_manuel CHAR(1) NULL")},
                       {"Reserve", All("Alter Table Resultat_Manche Add Reserve INT NULL")}});
}

bool myBaseUpgrade::Step271()
{
    // A bib's passages are read again, in Seq order, at every impulse: an
    // index by run, bib and Seq, where the key (by run and Seq) made the
    // read scan the run.
    return Require({"Resultat_Chrono"}, 271) &&
           IndexMissing("Resultat_Chrono", "Resultat_Chrono_Dossard", "Code_evenement, Code_manche, Dossard, Seq");
}

bool myBaseUpgrade::Step272()
{
    // The certificate of the hill a ski-jumping race is jumped on.
    return Require({"Epreuve_Nordique"}, 272) &&
           AddMissing("Epreuve_Nordique",
                      "Homologation", All("Alter Table Epreuve_Nordique Add Homologation CHAR(20) NULL"));
}

bool myBaseUpgrade::Step273()
{
    // A duel race's final B (1 with it, 0 without), set in its
    // configuration dialog.
    return Require({"Epreuve"}, 273) &&
           AddMissing("Epreuve", "Nb_participants", All("Alter Table Epreuve Add Nb_participants INT NULL"));
}

bool myBaseUpgrade::Step274()
{
    // A parallel race's mode ("TEAM EVENT TOTAL") is kept in Distance.
    return Require({"Epreuve"}, 274) &&
           WidenNarrower("Epreuve", "Distance", 20,
                         {"Alter Table Epreuve Modify Distance char(20) null", nullptr,
                          "Alter Table Epreuve ALTER Column Distance char(20) null"});
}

bool myBaseUpgrade::Step275()
{
    // The course setter's licence and nation, the run's direction changes
    // and start time; the forerunners' nation.
    return Require({"Epreuve_Alpine_Manche", "Epreuve_Alpine_Manche_Ouvreur"}, 275) &&
           AddMissing("Epreuve_Alpine_Manche",
                      {{"Matricule_traceur", All("Alter Table Epreuve_Alpine_Manche Add Matricule_traceur CHAR(15) NULL")},
                       {"Code_nation_traceur",
                        All("Alter Table Epreuve_Alpine_Manche Add Code_nation_traceur CHAR(5) NULL")},
                       {"Changement_de_directions",
                        All("Alter Table Epreuve_Alpine_Manche Add Changement_de_directions INT NULL")},
                       {"Heure_depart", All("Alter Table Epreuve_Alpine_Manche Add Heure_depart CHAR(10) NULL")}}) &&
           AddMissing("Epreuve_Alpine_Manche_Ouvreur",
                      "Nation", All("Alter Table Epreuve_Alpine_Manche_Ouvreur Add Nation CHAR(5) NULL"));
}

bool myBaseUpgrade::Step276()
{
    // The number of race tickets in a bundle; a cross-country race's total
    // climb, place and weather; the homologation's comment.
    return Require({"Evenement_TicketCourse", "Epreuve", "Epreuve_Nordique", "Epreuve_Transfert"}, 276) &&
           AddMissing("Evenement_TicketCourse", "Nombre", All("Alter Table Evenement_TicketCourse Add Nombre INT NULL")) &&
           AddMissing("Epreuve", "Montee_tot", All("Alter Table Epreuve Add Montee_tot INT NULL")) &&
           AddMissing("Epreuve_Nordique", {{"Lieu", All("Alter Table Epreuve_Nordique Add Lieu CHAR(60) NULL")},
                                           {"Meteo", All("Alter Table Epreuve_Nordique Add Meteo CHAR(30) NULL")}}) &&
           AddMissing("Epreuve_Transfert",
                      "Commentaire", All("Alter Table Epreuve_Transfert Add Commentaire VARCHAR(255) NULL"));
}
