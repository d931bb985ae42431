// The competition database as the rest of the program sees it: one sqlTable
// per database table (the sqlBase part, empty tables after connection, filled
// by the loaders) and the engine every operation goes through.
//
// Built on a connected engine, it reads the live schema, brings the schema up
// to the current version (myBaseUpgrade.cpp), reads it again when steps ran,
// and gives the columns of the main tables the labels, widths, alignments and
// formats every grid and export shows. Windows, script runs and background
// jobs take a full copy (copy constructor): the copy shares the engine and
// owns its tables.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include <wx/font.h>
#include <wx/string.h>

#include "advHook.h"
#include "sqlBase.h"

class advMessage;
class advXmlDocument;
class luaTable;
class myBaseLiveRank;
class myBaseRaceSettings;
class wxDateTime;
struct lua_State;
class sqlDate;
class sqlEngine;
class sqlRecord;
class sqlRow;
class sqlTable;
class wxInputStream;
class wxOutputStream;
class wxXmlNode;
struct cJSON;

class myBase : public sqlBase
{
public:
    // The schema version this program brings every database to.
    static constexpr int kCurrentVersion = 276;
    // The oldest version the upgrade steps start from: a database below it
    // runs every step.
    static constexpr int kFirstStep = 220;

    // Members at their defaults, then ReadBase (nothing without an engine).
    explicit myBase(sqlEngine* engine);
    // Every table of the other base with its rows, keys and visible columns;
    // the engine is shared, not cloned.
    myBase(const myBase& other);
    myBase& operator=(const myBase&) = delete;
    // Forgets the engine (never deletes it) and deletes the tables.
    ~myBase() override;

    // ---------------------------------------------------------------- The schema read after connection

    // Schema read, upgrade (error box on failure, then carries on), second
    // read when steps ran, time and rank values of Resultat_Inter on SQLite,
    // the column presentation.
    void ReadBase();
    // The error box: caption "Erreur", OK and the error icon (style 516).
    static void MessageErreur(const wxString& text);

    // ---------------------------------------------------------------- Schema versions (myBaseUpgrade.cpp)

    // Brings the database to kCurrentVersion. `upgraded` is cleared when the
    // database already was there, set as soon as steps are about to run;
    // untouched on the web engine, which is never upgraded. False at the
    // first step that failed.
    bool UpgradeBase(bool& upgraded);
    // The largest Base_Version.Version; 1 when there is none.
    int GetBaseVersion();
    // One Base_Version row: the version and "dd-mm-yyyy HHhMM,<program
    // version>" (the application's version text, empty without
    // application). The insert's answer.
    bool SetBaseVersion(int version);
    // The clock of the version rows and of the season of today: the local
    // time unless a test sets one (nullptr puts the local time back).
    // Returns the previous one.
    using Clock = wxDateTime (*)();
    using ClockHook = advHook<struct myBaseClockTag, Clock>;
    static Clock SetClock(Clock clock) { return ClockHook::Set(clock); }
    static wxDateTime Now();

    // ---------------------------------------------------------------- The active season

    // Seasons run from 1 July to 30 June and are named by the year they end
    // (17 December 2026 is in season "2027").
    static wxString GetSaisonOfDate(const wxDateTime& date);
    // The active season of the application's settings (attribute
    // "soft_saison" of the section "option"); without one, or without
    // settings, the season of today (Now()). Every base starts with it.
    static wxString GetSaisonSettings();
    // At the program's first start: when the settings name no season,
    // today's is written into them, so that the active season does not turn
    // by itself on 1 July in the middle of a race and every later start
    // reads the same. True when it wrote (the caller saves the settings).
    static bool RememberSaisonSettings();

    // ---------------------------------------------------------------- Script functions (myBaseLua.cpp)

    // Adds the competition database's functions to the state's "sqlBase"
    // library (made when missing): GetActiveSaison, the active season as an
    // integer, of the database object given (base:GetActiveSaison()) or
    // else of the application's current database, else the settings' one;
    // CreateTableRanking{code_evenement, code_epreuve, code_manche}, the
    // ranking table of a run of an event, which it loads, with its points,
    // notes and performances (CalculPointsRanking); nil when none.
    static void RegisterLuaLibrary(lua_State* state);
    // With them, as methods of a database object db: Clone() (a copy of the
    // state's database: its global "base", else on the main thread the
    // application's current one; refused with a Lua error elsewhere),
    // AddColumnOrdreCategorie(db, table), GetLabelCateg(db, code),
    // GetClassementCoureur(db, code [, type [, list]]),
    // SetBaseFormatChrono(db, activity, entity, discipline),
    // InsertBaseEvenement(db) (into the state's database; the new code also
    // in the global new_code_evenement, -1 when none), GetOfficiel(db,
    // function, column [, n]), GetOfficielAttribute(db, code, attribute);
    // and the global table etatEpreuve (Calendrier 1, Course 11,
    // Homologation 12). Wrong arguments give nil, false, "" or -1.
    // Makes RegisterLuaLibrary the opener of the competition database's
    // library in every script host (luaLibrary::CompetitionBase).
    static void InstallLuaLibrary();
    // The folder below which the upgrade finds its reference-data files
    // ("/maj/..."): the program's data folder unless set otherwise.
    static wxString GetDataFolder();
    static void SetDataFolder(const wxString& folder);

    // A reference-data file in the database's exchange form, a document
    // whose "base" element (the root itself or a child of it) holds "table"
    // elements of rows, every table one of this base's: each row is written
    // over the stored row of the same primary key, or inserted, all in one
    // transaction unless the caller holds one. False when the file cannot be
    // read, names an unknown table or a row is refused (nothing written
    // then, unless the caller holds the transaction). Any other document is
    // a federation file: ImportXMLEvenement, its code dropped.
    bool ImportXML(const wxString& path);

    // ---------------------------------------------------------------- First run

    // The competition database file of a local profile: when `path` does
    // not exist it is created from the shipped SQLite schema at the current
    // version and its reference rows ("./database/sqlite/schema.sql",
    // "./database/reference.sql" below the data folder), written beside the
    // path and renamed onto it once complete. True when the file exists
    // afterwards.
    static bool CreateDatabaseFile(const wxString& path);

    // ---------------------------------------------------------------- Members

    sqlEngine* GetEngine() const { return m_engine; }
    void SetEngine(sqlEngine* engine) { m_engine = engine; }
    bool IsNoWrite() const { return m_noWrite; }
    bool SetNoWrite(bool noWrite) { return m_noWrite = noWrite; }
    const wxString& GetActiveSaison() const { return m_saison; }
    void SetActiveSaison(const wxString& saison) { m_saison = saison; }
    const wxString& GetFormatChrono() const { return m_formatChrono; }
    void SetFormatChrono(const wxString& format) { m_formatChrono = format; }
    // The national federation's download area; the exchange appends the
    // paths of the files it fetches.
    const wxString& GetBaseTelechargement() const { return m_baseTelechargement; }
    void SetBaseTelechargement(const wxString& address) { m_baseTelechargement = address; }

    // ---------------------------------------------------------------- Table accessors (myBaseAccessors.cpp)
    //
    // Each fills the in-memory table of its name with the rows of one select
    // (the table object stays, its rows are replaced) and returns it; null,
    // with no query, when the base has no such table or no engine. A race,
    // run or intermediate code of 0 or below, and an empty competitor code
    // or bib, mean all of them. The accessors said to copy the first row
    // copy row 0 into the table's record when rows came; otherwise the
    // record keeps what it held. The ...Epreuve forms take a race record
    // (Code_activite, Code_entite, Code_saison, Code_grille_categorie).

    // Event, races, runs (first row to record).
    sqlTable* LoadEvenement(int event);
    sqlTable* LoadEpreuve(int event, int race);
    sqlTable* LoadEpreuveAlpine(int event, int race);
    sqlTable* LoadEpreuveAlpineManche(int event, int race, int run);
    // Into the target (first row to its record), else Epreuve_Alpine_Manche_Ouvreur.
    sqlTable* LoadEpreuveAlpineMancheOuvreur(int event, int race, int run, sqlTable* target = nullptr);
    sqlTable* LoadEpreuveNordique(int event, int race);
    sqlTable* LoadEpreuveTransfert(int event);
    sqlTable* LoadGestionEpreuve(int event);
    // No record copy from here on.
    sqlTable* LoadEpreuveEvenementChallenge(int event);
    sqlTable* LoadEpreuveIntervenantFonction(int event, int race);
    sqlTable* LoadEvenementChallenge(int event);
    sqlTable* LoadEvenementMatrice(int event);
    sqlTable* LoadEvenementParametre(int event, int race);
    // The functions, officials and their addresses named by the event's
    // Epreuve_Intervenant_Fonction rows; a negative race means every race
    // (0 is a race like the others).
    sqlTable* LoadFonction(int event, int race);
    sqlTable* LoadIntervenant(int event, int race);
    sqlTable* LoadIntervenantAdresse(int event, int race);
    // Any per-race table by name; the ...Manche form orders by Code_manche,
    // else Ordre, when the table has the column (and reports a table the
    // base lacks).
    sqlTable* LoadTableEpreuve(const wxString& name, int event, int race);
    sqlTable* LoadTableEpreuveManche(const wxString& name, int event, int race);

    // Results of an event; the ...Into forms fill the given table.
    // `extra`: a condition the program itself writes (" And ..."), never data.
    sqlTable* LoadResultat(int event, const wxString& extra = wxString());
    sqlTable* LoadResultatInto(sqlTable* target, int event, const wxString& extra = wxString());
    sqlTable* LoadResultatAdresse(int event, const wxString& competitor = wxString()); // first row to record
    sqlTable* LoadResultatAdresseInto(sqlTable* target, int event, const wxString& competitor = wxString());
    sqlTable* LoadResultatManche(int event, int run, const wxString& competitor = wxString());
    sqlTable* LoadResultatMancheInto(sqlTable* target, int event, int run, const wxString& competitor = wxString());
    sqlTable* LoadResultatInter(int event, int run, int inter, const wxString& competitor = wxString());
    sqlTable* LoadResultatInterInto(sqlTable* target, int event, int run, int inter,
                                    const wxString& competitor = wxString());
    sqlTable* LoadResultatSaut(int event, int run, const wxString& competitor = wxString());
    sqlTable* LoadResultatSautInto(sqlTable* target, int event, int run, const wxString& competitor = wxString());
    // The timing records with a bib: that bib, or any bib when it is empty;
    // in Seq order.
    sqlTable* LoadResultatChrono(int event, int run, const wxString& bib = wxString());
    sqlTable* LoadResultatChronoInto(sqlTable* target, int event, int run, const wxString& bib = wxString());
    // The records of one bib number and its laps (12, 12A, 12B; not 120), in
    // Seq order.
    sqlTable* LoadResultatChronoDossard(int event, int run, int bib);
    sqlTable* LoadResultatParallele(int event, int tour, int niveau, int sequence);
    sqlTable* LoadResultatDuel(int event, int race, int tour, int duel, int lane, int run);
    sqlTable* LoadResultatDuelClt(int event, int race, int tour, int duel, int run, int rank);
    sqlTable* LoadResultatDuelCouloirs(int event, int race, int tour, int duel, int run);
    // Each list: empty = all, one value = that one, two = the range between
    // them (both included), more = that set.
    sqlTable* LoadResultatDuelSelection(int event, int race, const std::vector<int>& tours,
                                        const std::vector<int>& duels, int run, const std::vector<int>& ranks);

    // Reference tables.
    sqlTable* LoadActivite(bool all);
    sqlTable* LoadEntite(bool restricted);
    sqlTable* LoadSexe(bool restricted);
    sqlTable* LoadCategorie(const wxString& activity, const wxString& entity, const wxString& season,
                            const wxString& grid);
    sqlTable* LoadCategorieEpreuve(const sqlRecord& race);
    // The base categories (Type C) and the groupings (Type R), in tables of
    // their own made on first use.
    sqlTable* LoadCategorieBase(const wxString& activity, const wxString& entity, const wxString& season,
                                const wxString& grid);
    sqlTable* LoadCategorieBaseEpreuve(const sqlRecord& race);
    sqlTable* LoadCategorieRegroupement(const wxString& activity, const wxString& entity, const wxString& season,
                                        const wxString& grid);
    sqlTable* LoadCategorieRegroupementEpreuve(const sqlRecord& race);
    sqlTable* LoadCategorieCoureur();
    // `origin` not empty: only the rows of the federations, the ski-school
    // network, the placeholder xxx and that origin.
    sqlTable* LoadTableDiscipline(const wxString& activity, const wxString& entity, const wxString& season,
                                  const wxString& origin);
    sqlTable* LoadTableDisciplineEpreuve(const sqlRecord& race);
    sqlTable* LoadGrilleCategorie(const wxString& activity, const wxString& entity, const wxString& season,
                                  const wxString& origin);
    sqlTable* LoadGrilleCategorieEpreuve(const sqlRecord& race);
    sqlTable* LoadNiveau(const wxString& activity, const wxString& entity, const wxString& season,
                         const wxString& origin);
    sqlTable* LoadNiveauEpreuve(const sqlRecord& race);
    sqlTable* LoadRegroupement(const wxString& activity, const wxString& entity, const wxString& season,
                               const wxString& origin);
    sqlTable* LoadRegroupementEpreuve(const sqlRecord& race);
    sqlTable* LoadPlaceValeur(const wxString& activity, const wxString& entity, const wxString& season,
                              const wxString& grid);
    // The medal thresholds of a discipline; labels "Or [Gold]" split into
    // Libelle and Info.
    sqlTable* LoadMedaille(const wxString& discipline, const wxString& season);
    sqlTable* LoadClubComite(const wxString& committee);
    sqlTable* LoadComite();
    sqlTable* LoadNation();
    // The ski schools; an empty table is first seeded from the instructors.
    sqlTable* LoadQrx();
    sqlTable* LoadStation();
    sqlTable* LoadTablePiste(int number, const wxString& activity);
    sqlTable* LoadPisteStation(const wxString& station, const wxString& activity);
    sqlTable* LoadTremplin();
    sqlTable* LoadTremplinCompensation(const wxString& hill);

    // Choice tables, in memory only, made on first use.
    sqlTable* GetTableConfirmation();
    sqlTable* GetTableStyleFond();
    // From the officials list of "./res/res.xml" that admits the loaded race.
    sqlTable* GetTableOfficiel();
    // From "root/chrono_homologation_fis" of "./res/res.xml".
    sqlTable* GetTableHomologationChrono();

    // The loaded ticket bundle (record of Evenement_TicketCourse) has no
    // number above 0.
    bool IsTicketCourseSansLiasse() const;

    // ---- Single rows, race codes and scalars (myBaseLookups.cpp) ----
    //
    // A row look-up reads one row into the record of its table (every field
    // null when none) and answers whether a row was read. With asTable the
    // record is also appended to the table, emptied first (GetListe and
    // GetNiveau append without emptying); an all-null row when none was
    // read.

    bool GetCategorie(const wxString& activity, const wxString& entity, const wxString& season,
                      const wxString& grid, const wxString& code);
    bool GetCategorieEpreuve(const sqlRecord& race);
    bool GetClassementCoureur(const wxString& code, const wxString& type, int list, bool asTable = false);
    bool LoadClub(int matric);
    sqlRecord* GetClubQrx(int id);
    bool GetComite(const wxString& code);
    sqlRecord* GetCoureur(const wxString& code);
    sqlRecord* LoadCoureurAdresse(const wxString& code);
    // The team row of the active season; no statement for an empty code.
    sqlRecord* GetCoureurEquipe(const wxString& matric);
    bool LoadDiscipline(const wxString& activity, const wxString& entity, const wxString& season,
                        const wxString& code, bool asTable = false);
    bool LoadDisciplineEpreuve(const sqlRecord& race);
    bool GetEvenementInscription(int event);
    bool LoadTicketCourse(int event);
    bool GetEvenementTransfert(int event);
    bool GetFonction(const wxString& code);
    bool GetGrilleCategorie(const wxString& activity, const wxString& entity, const wxString& season,
                            const wxString& code, bool asTable = false);
    bool GetGrilleCategorieEpreuve(const sqlRecord& race);
    bool GetGrillePointPlace(const wxString& activity, const wxString& entity, const wxString& season,
                             const wxString& code, bool asTable = false);
    bool GetIntervenant(const wxString& code);
    bool GetIntervenantAdresse(const wxString& code);
    bool GetListe(int list, const wxString& type, bool asTable = false);
    // Type "IA"+discipline for a FIS organiser, else "FAU"; sex M, else F or W.
    bool GetListeDiscipline(int list, const wxString& organiser, const wxString& discipline, const wxString& sex);
    // Into the given record, else the record of Moniteur.
    bool LoadMoniteur(int matric, sqlRecord* record = nullptr);
    bool GetNation(const wxString& code);
    bool GetNiveau(const wxString& activity, const wxString& entity, const wxString& season, const wxString& code,
                   bool asTable = false);
    bool GetNiveauEpreuve(const sqlRecord& race);
    bool GetOuvreur(int code, sqlRecord* record = nullptr);

    // Codes of the loaded race: the first row of Epreuve, else its record.
    wxString GetCodeActivite() const;
    wxString GetCodeDiscipline() const;
    wxString GetCodeEntite() const;
    wxString GetCodeGrilleCategorie() const;
    wxString GetCodeNiveau() const;
    wxString GetCodeRegroupement() const;
    wxString GetCodeSaison() const;
    // -1 when the first row holds none, 0 when the record holds none.
    int GetCodeEvenement() const;
    // 1 when none (from the record: with an assertion).
    int GetNombreDeManche() const;
    // Code_liste of the record of Evenement.
    wxString GetCodeListe() const;

    // One value from the database; the default when there is none.
    wxString GetCodeEcoleQRX();
    // Club of the school's Expediteur row (Nation "QRX"): its name.
    wxString GetNomEcoleQRX();
    // ---- Counter, club members' table, list codes (myBaseCounter.cpp) ----
    // A new value of the database-wide counter (table Compteur): one insert
    // whose identity the database gives (per connection, so unique across
    // workstations sharing the database), then the older rows deleted; larger
    // than every value given before. -1 when the insert fails (the engine
    // reports it).
    int GetNewCompteur();
    // The in-memory table "BrisalpWebClubQRX" of the circuit members found on
    // the club site: made on first use from the structure of Brisalp with
    // Code_Eleve ("N°Eleve"), Key_Open, Code_coureur and An added; the
    // base's.
    sqlTable* GetTableBrisalpWebClub();
    // The event's points-list code in the form of a licence's Info: trimmed
    // at its end; under two characters emptied (false); below 1000 its first
    // character moved to its end, else its first two (1221 -> 2112,
    // 522 -> 225).
    static bool ReorderCodeListe(wxString& code);
    int GetMatricClub(const wxString& shortName);
    int GetHeureChrono(int event, int run, int id, const wxString& bib, int def);
    wxString GetLettreIdentification(const wxString& activity);
    int GetMaxCodeOuvreur(int event, int race, int run);
    int GetNbDossardManquant(int event);
    int GetNbCoureurTMP(int event);
    int GetNombreDeMancheBase(int event);

    // From tables already in memory.
    wxString GetEvenementParametre(const wxString& code, const wxString& def) const;
    int GetEvenementParametreInt(const wxString& code, int def) const;
    wxString GetCodeComite(int number) const;
    wxString GetNomQrx(const wxString& code);
    // Course n (from 1) of the slopestyle set-up table Info_Notation_Slopestyle.
    wxString GetCutNotationSlopestyle(int n) const;
    int GetNbJugeNotationSlopestyle(int n) const;
    int GetNbMancheNotationSlopestyle(int n) const;
    int GetNbInfoNotationSlopestyle() const;
    // The highest lap letter (A = 1, AA = 27) of the bibs of one passage in
    // the loaded timing records: the number of laps.
    int GetMaxDossardChrono(int id) const;
    advMessage* GetMessageSink() const;

    // Code1 of the row whose Code2 is a federation code ("KVB...") and whose
    // Code1 starts with the prefix, or the other way round.
    wxString GetCorrespondance(const wxString& code, const wxString& prefix);
    // The instructor number behind a federation licence; -1 when none.
    int GetMatricMoniteur(int licence);
    // The bibs given twice or more in the event, each reported to the sink.
    int CheckDossardDoublon(int event, advMessage* sink);
    int GetNbTempsInter(int event, int run);
    // The first "root/list_officiel" node whose activity, entity,
    // discipline and grouping attributes admit the loaded race.
    wxXmlNode* GetNodeListeOfficiel(const advXmlDocument& document) const;
    static wxString GetCodexFichierTransfert(const wxString& fileName);
    wxString GetLibelleDisciplineQRX(const wxString& code);
    // Inserts (Code, Libelle) into the code table unless the code is there.
    bool InsertCodeLibelle(const wxString& table, const wxString& code, const wxString& label);
    // "[P100]%-1h%-1m%2s.%1f" for FOND, ROL, CN and BIATH, else
    // "[P10]%-1h%-1m%2s.%2f".
    static wxString GetFormatChronoActivite(const wxString& activity);
    // Acquis, En cours, Non acquis <-> A, E, N.
    static wxString GetCodeAcquisition(const wxString& label);
    static wxString GetLibelleAcquisition(const wxString& code);

    // ---- Reference look-ups and code lists (myBaseReference.cpp) ----

    bool LoadPiste(int number, const wxString& activity);
    bool GetTremplin(const wxString& code);
    bool GetBrisalp(const wxString& code);
    // With append, the row read (all null when none) is also appended to
    // the table Regroupement.
    bool GetRegroupement(const wxString& activity, const wxString& entity, const wxString& season,
                         const wxString& code, bool append);
    bool GetRegroupementEpreuve(const sqlRecord& race);
    // The record of the owner of a participant code: a circuit member
    // (QRX...), an instructor (MON...) or a competitor.
    sqlRecord* GetConcurrentCode(const wxString& code);
    int GetMaxSeqChrono(int event, int run);
    // Responsable of the school's Expediteur row, opened by the installed
    // secret protection (myBaseSettings.cpp); a value an older version
    // stored in clear is answered as it is.
    wxString GetSignatureEcoleQRX();
    wxString GetPreviousSaison() const;
    // The ski-school network's race circuits ("@Circuit_QRX").
    sqlTable* GetTableCircuitQRX();
    // Points-list type codes of a discipline and of a race's list; empty,
    // with an assertion, for codes no rule covers.
    static wxString GetTypeClassement(const wxString& activity, const wxString& entity, const wxString& discipline,
                                      const wxString& grid);
    static wxString GetTypeClassementListe(const wxString& activity, const wxString& entity,
                                           const wxString& discipline, const wxString& grid);

    // ---- Event loading (myBaseEvent.cpp) ----

    // The event, its races (one when race > 0), their runs, the reference
    // rows they name, the forerunners and timing records of the run and all
    // results, with the row maps of the result tables; sets the time format.
    void LoadEvenementData(int event, int race, int run);
    // After LoadEvenementData of the same event, reads again only what a
    // jumping ranking and its window use: the event, its races and nordic
    // race, the hill and its gate table, the competitors and their jumps
    // (row maps as LoadEvenementData gives them). The reference rows, runs
    // and the other result tables stay as they are.
    void LoadEvenementDataSaut(int event);
    // Appends the slopestyle set-up columns to the table and one row per
    // course of the loaded event's race.
    void LoadInfoNotationSlopestyle(sqlTable* table, int race);

    // ---- Activity and discipline predicates (myBasePredicates.cpp) ----

    static bool IsActiviteNordique(const wxString& activity);
    static bool IsActiviteSaut(const wxString& activity);
    static bool IsNiveauTestQRX(const wxString& entity, const wxString& level, int flag);
    static bool IsDisciplineDuel(const wxString& activity, const wxString& discipline, bool withParallelGiant);
    static bool IsDisciplineNotation(const wxString& activity, const wxString& discipline);
    // The race's Distance is not "EURO" (the races table, else Epreuve).
    bool IsHandicapPourcentage(const sqlTable* races = nullptr) const;
    bool HasCutSlopestyle(int course, int run) const;
    // The first line (Windows-1252) holds the backup header.
    static bool IsFichierSauvegarde(const wxString& path);
    // An activity code that may name a file or an INI key:
    // ^[A-Z0-9_]{1,16}$ (anything else could leave its folder or group).
    static bool IsCodeActiviteValid(const wxString& activity);

    // ---- Timing records (myBaseChrono.cpp) ----

    // Stores the rows as timing records of the run, numbering those without
    // Seq after the largest one stored, under a lock every station shares.
    // Answers the rows stored; `seq` ends with the last Seq handed out.
    int InsertResultatChrono(sqlTable* rows, int event, int run, int& seq);
    // The same for one new row of a pane whose bib another row of the pane
    // gives up (`released`, already written with Dossard null and the bib in
    // Dossard_anc): the release is written only once the new row is stored,
    // and a failed release removes the new row again, so that either both
    // are stored or neither (in one transaction where the engine has one).
    // Without `released`, InsertResultatChrono.
    int InsertResultatChronoReleasing(sqlTable* rows, int event, int run, int& seq, sqlTable* released);
    // Whether the next passage can be numbered and stored in a transaction
    // its caller begins (BeginPassageStore) and extends with what the
    // passage changes before it commits (the two functions above then
    // number inside it): SQLite's writing transaction, or SQL Server's. Not
    // on a base that does not write, inside an open transaction, nor where
    // the numbering's lock is no transaction to extend: MySQL's table lock
    // admits no other table, the web database has no transaction.
    bool CanExtendPassageStore();
    // Begins that transaction; false, reported, when the database stays
    // locked through the engine's busy time-out.
    bool BeginPassageStore();
    // New tables (the caller's) with the run's records of a passage (by Seq)
    // or of one Seq, presented for the passage lists.
    sqlTable* GetTableChronoPassage(int event, int run, int id, bool descending);
    sqlTable* GetTableChronoSeq(int event, int run, int seq);
    // A new table (the caller's) with every record of the run, all passages,
    // in Seq order: the body of the timing-records report.
    sqlTable* GetTableChronoRun(int event, int run);
    // False, writing nothing, when the heat already has its row.
    bool InsertResultatParallele(int event, int tour, int niveau, int sequence, const wxString& competitor,
                                 const wxString& info);

    // SQLite's writing transaction (BEGIN IMMEDIATE), waited for through the
    // engine's busy time-out in short regular looks (no waiting station is
    // starved), again and again for `waitSeconds`.
    static bool BeginImmediate(sqlEngine& engine, int waitSeconds);

    // ---- Event creation (myBaseCreate.cpp) ----
    //
    // Creating an event is one transaction where the engine has one: on any
    // failed write nothing of the new event stays (rolled back, or removed
    // where the engine cannot roll back) and the answer is -1.

    // Stores the event prepared in `source`: its Evenement row (exactly
    // one), its Epreuve rows and the rows of its other per-event tables
    // (those of this database's schema with a Code_evenement column). Only
    // the rows of that event are written (Code_evenement null, or the
    // prepared event's Code when it has one), under the new code the
    // database gives; the defaults the rows leave empty are filled in the
    // written copies (the source stays as it is). The new code, or -1.
    int InsertBaseEvenement(sqlBase* source);
    // A ski-school race: an event of one race, its discipline, date, start
    // time text ("%#02dh%#02d") and circuit ("-" when none). The new code
    // (also left in the Evenement record), or -1.
    int CreateEvenementQRX(const sqlDate& date, const wxString& startTime, const wxString& discipline,
                           const wxString& circuit);
    // A ski-school event named after a course: its event (organiser and
    // resort given), its race of the day (a date text "%4Y/%2M/%2D") and,
    // when the specialty code and label are both given, the specialty as
    // the race's discipline (created as a ski-school discipline when the
    // active season lacks it; "F" when it cannot be). One transaction: the
    // new code (also left in the Evenement record), or -1 with nothing
    // written.
    int CreateEvenementCours(const wxString& name, const wxString& date, const wxString& specialty,
                             const wxString& label, const wxString& organiser, const wxString& resort);
    // The ski-school discipline of the active season: true when it exists
    // or was inserted (activity, entity and origin "QRX", order 99, not
    // official, sex "T", time format ".").
    bool CheckDisciplineQRX(const wxString& code, const wxString& label);
    // The circuit of the ski-school network whose races use the
    // instructors' board grid "CHA/SURF" (one of the circuit list).
    static constexpr const char* kCircuitSurfQRX = "GLISSE";
    // A new table "Ouverture_Medaille" (the caller's): column "Label" and
    // one column "M1", "M2" ... per medal of the first race's discipline
    // and season; row 0 the bounds ("%"), row 1 the threshold times
    // ("Temps") written with the format, in whole milliseconds cut to 10 ms
    // from the run's best forerunner base time (empty without one; from
    // the race's Montee_maxi for "TRACE").
    sqlTable* CreateTableOuvertureMedaille(int event, int run, const wxString& format);
    // A new table (the caller's) of the run's forerunners, of every race,
    // with their base times: the best one only, or those with a base time.
    sqlTable* GetTableOuvreurBase(int event, int run, bool bestOnly);
    // The forerunners' base times of the run (1 for a run of 0 or below):
    // Tps of 2 ms or more and a Handicap give Base = Tps x 100 / (H + 100)
    // in percent mode (H above -100), Tps x H otherwise, cut down to 10 ms;
    // -1 otherwise. A changed Base is stored (unless noWrite). Without a
    // table, the base's table "Epreuve_Alpine_Manche_Ouvreur_M<run>" (made
    // on first use) is loaded with the forerunners of the loaded event.
    // Answers the smallest base time (ties: the first row), -1 when none;
    // its row goes to the table's record and to `bestRow` (-1 when none).
    int CalculTempsBaseOuvreur(int run, bool percent, sqlTable* forerunners = nullptr, int* bestRow = nullptr);
    // One forerunner's base time from a real time and its factor, as above:
    // cut down to 10 ms; -1 for a percentage of -100 or less, a negative
    // result or one beyond the range of a time.
    static int32_t BaseTimeOuvreur(int32_t time, double factor, bool percent);

    // ---- Result row updates (myBaseResult.cpp) ----
    //
    // One row of one result table written at once: updated when the row of
    // exactly these keys exists, else inserted. Values are written as
    // literals (quotes doubled). With noWrite nothing is written and the
    // answer is true. A run, intermediate or competitor code that names no
    // single row (0 or below, empty) is refused: false, nothing written.

    // A duel lane's time and competitor.
    bool UpdateResultatDuelTps(int event, int race, int tour, int duel, int lane, int run, int tps,
                               const wxString& competitor);
    // A duel lane's rank: false when the lane has no row (nothing inserted).
    bool UpdateResultatDuelClt(int event, int race, int tour, int duel, int lane, int run, int clt);
    // An intermediate time, into Tps_chrono and Tps.
    bool UpdateResultatInter(int event, int run, int inter, const wxString& competitor, int tps);
    // A run's raw time.
    bool UpdateResultatMancheTpsChrono(int event, int run, const wxString& competitor, int tpsChrono);
    // A run's penalty text, stored as typed.
    bool UpdateResultatManchePenalite(int event, int run, const wxString& competitor, const wxString& penalty);
    // A run's start rank.
    bool UpdateResultatMancheRang(int event, int run, const wxString& competitor, int rang);
    // The record of the in-memory Resultat_Parallele from row `row` of the
    // in-memory Resultat (its event, competitor and bib as Info); false for
    // a row that does not exist. Nothing is written.
    bool SetRecordResultatParallele(int tour, int niveau, int sequence, int row);

    // ---- Parallel heats, their winners, pairing and ranking (myBaseParallele.cpp) ----
    //
    // A heat of a parallel, knock-out or team-event race is two
    // Resultat_Parallele rows of (event, round, heat): course 76 (left) and
    // 82 (right). One read of a heat's rows serves every accessor of that
    // heat until a row of it is written through this object or the cache is
    // cleared (a board redrawn after another station's write clears it
    // first); the in-memory Resultat_Parallele table is not touched by the
    // accessors. Parallel modes: 2 "PARALLELE ECART", 3 "PARALLELE TOTAL",
    // 4 "LNT", 5 "KO-SYSTEM", 6 "TEAM EVENT ECART", 7 "TEAM EVENT TOTAL".

    static constexpr int kCourseLeft = 76;
    static constexpr int kCourseRight = 82;
    // Forgets the heat read (round or heat below 1: every heat of the event;
    // event below 0: every heat).
    void ClearCacheParallele(int event = -1, int round = -1, int heat = -1);
    // The heat reads made since the base was made (for the board's budget).
    int GetNbLectureParallele() const;

    // A course of a heat: its row read only when the heat has exactly one
    // for the course; otherwise the fallback (empty, the default, false).
    wxString GetStringParallele(int event, int round, int heat, int course, const wxString& column,
                                const wxString& pattern);
    // A null time column reads -1 whatever the default.
    int GetIntParallele(int event, int round, int heat, int course, const wxString& column, int def);
    wxString GetCoureurParallele(int event, int round, int heat, int course);
    wxString GetInfoParallele(int event, int round, int heat, int course);
    // Run `run`'s Tps and Tps_chrono (-1 when null): false, time 0, when the
    // row is missing, Tps is null or the run has no Passage (the chrono
    // time read is still given).
    bool GetTempsParallele(int event, int round, int heat, int course, int run, int& time, int& chrono);
    bool GetTempsParalleleSimple(int event, int round, int heat, int course, int run, int& time);
    // Tps1 + .. + Tps<GetNbRun(round)>: false, total 0, without the row or
    // with a null run time; true with 0 for a round without runs.
    bool GetTempsTotalParallele(int event, int round, int heat, int course, int& total);

    // Row round - 1 of the in-memory Epreuve_Alpine_Manche: the gap limit
    // (Nombre_de_portes, 500 when null or missing), the runs (Nb_temps_inter,
    // else 1 for "KOSYSTEM", 4 for "TE", 2 otherwise; an empty discipline
    // asserts), the title (Nom_traceur, else GetFinaleLabel).
    int GetNombreDePortes(int round) const;
    int GetNbRun(int round) const;
    // advTools::GetNbRounds(rows of the in-memory Resultat, 2).
    int GetNbTour() const;
    wxString GetTourLabel(int round) const;
    // From the race record of Epreuve: Tir ("ms" when null), Distance
    // ("PARALLELE ECART"), Penalite_tir ("KVB").
    wxString GetChronoModeParallele() const;
    wxString GetTypeParallele() const;
    wxString GetReglementParallele() const;
    // -1 for a real time (above 0), 0 for 0, 1 for a status (below 0).
    static int GetEtatChrono(int value);
    // "Nom Prenom" of the member of the team in the race's event
    // (Resultat_Equipe, values bound, never SQL text): the member is a
    // number, or its letter ("A" is 1); empty unless exactly one row.
    wxString GetEquipier(const wxString& team, const wxString& member);

    // The Resultat row index of the heat's winner by the mode's rule, -1
    // while undecided (or for a winner not in Resultat, or, with an
    // assertion, an unknown mode); the loser: the other competitor.
    int GetVainqueurParallele(int round, int heat, int mode);
    int GetPerdantParallele(int round, int heat, int mode);
    // The rules: gap or total (modes 2, 3), LNT (4), KO-system (5), team
    // event (6, 7; the tie-break counts every odd and every even run).
    int GetVainqueurParalleleTemps(int round, int heat);
    int GetVainqueurParalleleLNT(int round, int heat);
    int GetVainqueurParalleleKO(int round, int heat);
    int GetVainqueurParalleleEquipe(int round, int heat);

    // The Resultat column of the competitor on the left (right) course of a
    // heat in a run (its parity), empty when nobody: the stored heat row,
    // else the seeding of round 1 (rule 1) or the bibs (rule 0, "KVB"),
    // else the winners (losers for the small final) of the round before.
    // Rule 1 fills the record of Resultat_Parallele with the pairing.
    wxString GetCellParallele(int round, int heat, int run, int mode, int rule, const wxString& column);
    wxString GetCellParalleleRight(int round, int heat, int run, int mode, int rule, const wxString& column);
    // The member racing run `run` for the team on a course (76 left, other
    // right): member letter "A" for run 1.
    wxString GetEquipierParallele(int round, int heat, int course, int run, int mode, int rule);
    // The seed at position `place` (from 1) of a table of 2^rounds places
    // (1-8, 5-4, 3-6, 7-2 for 3 rounds).
    static int GetSeedParallele(int place, int rounds);
    // The edition's seven functions on the state's global "base"
    // (myBaseParalleleLua.cpp): GetCellLeft and GetCellRight(round, heat,
    // run, column) with its globals "chrono_mode" (default 2) and
    // "type_parallel" (default 0), GetNbRun(round), GetTourLabel(round),
    // GetTime and GetDiff(round, heat, lane, run) in its globals
    // "format_time" and "format_diff", GetEquipier(code, number); nil (1 for
    // GetNbRun) with another argument count or without base.
    static void RegisterLuaParallele(lua_State* state);
    // GetNbRun alone, for a board's own layout: without "base" it asks the
    // hook below for the board the state's global "parent" names.
    static void RegisterLuaParalleleRuns(lua_State* state);
    // The runs of a round of the board the state names (-1 when none or
    // gone); installed by the board's library.
    using ParallelBoardRuns = int (*)(lua_State* state, int round);
    using ParallelBoardRunsHook = advHook<struct myBaseParallelBoardRunsTag, ParallelBoardRuns>;

    // A new table "ranking" (the caller's) of the loaded event: Resultat's
    // rows by start rank, each round's heat columns ("Tps1_tour2"), the
    // last round reached in Ordre_niveau (10 per round, one less for the
    // small final) and, in modes 4, 5 and 7, Clt and Tps (1000 per place).
    // Mode 4 also stores run 1 and the ranking, in one transaction (a
    // failure keeps what was stored).
    sqlTable* CreateTableRankingParallele(int mode);

    // ---- Duel and judged rankings (myBaseDuel.cpp, myBaseNotation.cpp) ----

    // A new table "ranking" (the caller's) of a duel race of the loaded
    // event: the race's competitors over their qualification rows, the last
    // round each reached (Tour_max, Duel_max, Niveau_max, Clt_max, Tps_max,
    // Stade) by the progression "/res/progression.lua" of the data folder
    // offers for the race, ranked on it then on the qualification rank.
    sqlTable* CreateTableRankingDuel(int race);
    // Installs the builders of the duel and judged formats behind
    // CreateTableRanking (the race in hand), the jumping builder and the
    // nordic-combined step.
    static void InstallRankingBuilders();

    // A new table "ranking" (the caller's) of a judged race: the race's
    // competitors, the notation columns of every course, run and judge
    // (Notation_C1_M2_J3, Notation_C1_M2, Notation_C1, Notation, each score
    // with its "_Clt" and "_Cltc" ranks), the stored marks and every score
    // and rank computed. The course settings are made anew into the base's
    // Info_Notation_Slopestyle.
    sqlTable* CreateTableRankingSlopestyle(int race);
    // The missing notation columns, then the event's Resultat_Notation rows
    // copied in (a negative judge: a run score, a negative run: a course
    // score, a negative course: the overall score).
    void LoadNotationSlopestyle(sqlTable* table);
    // Every score of every row, then every "_Clt" rank; false, doing
    // nothing, without the table or the course settings. Runs and judges
    // are held between 1 and 20, as the columns are.
    bool CalculNotationSlopestyle(sqlTable* table);
    // One score of one row; false when its column is missing. A run: every
    // judge (type 0; one missing mark empties it) or the middle n present
    // marks (type n), summed or averaged ("A"). A course: every run (0) or
    // the best n present. The overall: every final course (0) or the best n
    // present; a qualification course ("Q") never counts.
    bool CalculNotationManche(sqlTable* table, int row, int course, int run, int judges, int runType,
                              const wxString& totalType);
    bool CalculNotationMancheSomme(sqlTable* table, int row, int course, int run, int judges,
                                   const wxString& totalType);
    bool CalculNotationMancheJuges(sqlTable* table, int row, int course, int run, int judges, int counted,
                                   const wxString& totalType);
    bool CalculNotationCourse(sqlTable* table, int row, int course, int runs, int courseType);
    bool CalculNotationCourseSomme(sqlTable* table, int row, int course, int runs);
    bool CalculNotationCourseMeilleures(sqlTable* table, int row, int course, int runs, int counted);
    bool CalculNotationTotal(sqlTable* table, int row, const sqlTable* courses, int totalType);
    bool CalculNotationTotalSomme(sqlTable* table, int row, const sqlTable* courses);
    bool CalculNotationTotalMeilleures(sqlTable* table, int row, const sqlTable* courses, int counted);
    // The "_Clt" rank of a run (course and run above 0), a course (run 0 or
    // below) or the overall score (course 0 or below), highest first with a
    // tolerance of 0.001, split between even and odd bibs on demand; false
    // with an assertion when a column is missing.
    bool CalculClassementNotation(sqlTable* table, int course, int run, bool split);
    // Ranks of a double column with a tie tolerance measured from the first
    // of a tied group (80.0, 79.9995, 79.9985: 1, 1, 3), an empty value -1;
    // filter "PAIR" or "IMPAIR" (bib parity) or a category, sex (none for
    // "T", "A" or empty); rows the filters leave out keep their rank; with
    // keepOrder the rows end in their first order.
    static void SetRankingTolerance(sqlTable* table, int rankColumn, int valueColumn, const wxString& filter,
                                    const wxString& sex, bool keepOrder, double tolerance, bool ascending);
    static bool SetRankingToleranceByName(sqlTable* table, const wxString& rankColumn, const wxString& valueColumn,
                                          const wxString& filter, const wxString& sex, bool keepOrder,
                                          double tolerance, bool ascending);
    // The board's columns: identity, then per course the judges, run scores
    // and ranks (course scores with two courses or more), then the overall
    // score; a second call replaces the notation columns it showed.
    void SetColumnsVisibleNotation(sqlTable* table);

    // ---- Ranking display helpers (myBaseDisplay.cpp) ----

    // Labels and formats of the ski-jumping ranking of `jumps` jumps ("Clt.1",
    // "CtCat.1", judges "A".."E", "Lg1", "P.Lg1", "Style1", "Note1",
    // "Etat1"; the jump rows' keys out of the arrangement list) and of its
    // totals ("Clt.Tot", "CtCat.Tot", "Note"; Club 18 wide).
    static void SetColumnLabelsSaut(sqlTable* table, int jumps);
    // The season after the active one ("2022" -> "2023").
    wxString GetNextSaison() const;
    // A new base (the caller's): a copy of the source loaded with every
    // table of the event (LoadEvenementComplet), to move it elsewhere.
    static myBase* CloneEvenement(const myBase& source, int event);
    // A duel progression: the Lua table at the stack index, its array
    // "progression" of rounds of duels of items, counted from 1. A missing
    // table or an index out of range gives 0 or "" after an assertion. The
    // stack is left as it was.
    static int GetNbTour(lua_State* state, int progression);
    static int GetNbDuelTour(lua_State* state, int progression, int round);
    static int GetNbProgression(lua_State* state, int progression, int round, int duel);
    static wxString GetProgression(lua_State* state, int progression, int round, int duel, int item);
    // The label of a round: the table's GetLabelTour(table, round) when it
    // has one and the call succeeds, else label[round], else "Tour <round>".
    static wxString GetLabelTourProgression(lua_State* state, int progression, int round);
    // The codex of a ski-school race run on the network's results page:
    // "discipline:kind:date[hhmm]:" ("M" for the instructors' grids, else
    // "S"), for "S" the best forerunner's "number:time:" when there is
    // exactly one, then the best time of the network's (or, for "M", the
    // instructors') competitors and for "M" the best instructor's code,
    // each followed by ":". Loads the event, its races and forerunners.
    wxString GetCodexResultatQRX(int event, int run);

    // ---- Licence holders and season grids (myBaseSync.cpp) ----

    // Stores the licence holder held in the record of the Coureur table
    // given: over the stored row of its code (exactly one) unless the
    // stored Date_synchronisation is newer by day, or set while the incoming
    // one is null; else inserted. An empty Date_validite takes the
    // synchronisation date, a non-empty `info` becomes Info. Nulls are
    // written as nulls. `scratch` (a table shaped as `coureur`, the
    // caller's) holds the stored row read; a file of many lines reuses one.
    void SynchronisationCoureur(sqlTable* coureur, const wxString& info, sqlTable* scratch = nullptr);
    // The select's rows of a table of the base, in a copy: Code_saison set
    // to `season`, Categorie's An_min and An_max one year later (an empty
    // one as 0); written as "<folder>/<table><suffix>" (folder made when
    // missing) in Windows-1252 with "|" between fields, lines ending in CR
    // LF, a character outside the set as "?" with one warning.
    void ExportTableSaison(const wxString& name, const wxString& select, const wxString& season,
                           const wxString& folder, const wxString& suffix);
    // The ski-school network's grids of season 2021 as season 2022, into
    // "maj/2022" below the data folder, each file suffixed "_QRX.txt".
    void ExportGrillesSaison();

    // ---- Categories and race conditions (myBaseCategory.cpp) ----
    //
    // A category's null birth-year bound is open on that side; a competitor
    // without birth year (0 or below) falls in no year-bounded category; a
    // Sexe of "M" or "F" admits only that sex, any other value everyone.

    // The Code of the first category row that admits the competitor; empty
    // when none.
    static wxString FindCategorieAn(const wxString& sexe, int an, const sqlTable* categories);
    // A year of birth of one or two digits made whole, pivoting on the
    // season (season 2022: 5 is 2005, 22 is 2022, 23 is 1923); 1900 is added
    // without a season; a year of 100 or more (or below 0) is kept.
    static int32_t FullYear(int32_t year, const wxString& season);
    // The same in the in-memory Categorie_Base (empty without it).
    wxString GetCategorieBase(const wxString& sexe, int an) const;
    // The distance of the races (in-memory Epreuve, their categories in
    // Categorie) that admit the base category (its row left in the record of
    // Categorie_Base): a grouping ("R") whose years cover it, else the same
    // code, and the sex. Empty unless exactly one distance, not empty.
    wxString GetDistanceCategorieBase(const wxString& sexe, const wxString& code);
    // The category of the race's grid with the highest Ordre (Categorie
    // loaded and sorted by it); for a grid without categories the catch-all
    // "*" (sex "T", years 1900 to 9999) is stored and its code returned.
    wxString GetCategorieDefautEpreuve(const sqlRecord& race);
    // The condition of one in-memory race (its sex, distance and category
    // years): the body of a Lua row filter over the row's columns
    // (sqlTable::CopyWhere), its texts as escaped Lua literals, ending in
    // "return true"; or SQL fragments (" And Sexe = 'F'" ...) for a query
    // on Resultat. Empty, with an assertion, for a race not loaded.
    wxString GetFiltreLuaEpreuve(int race) const;
    wxString GetFiltreSqlEpreuve(int race) const;

    // ---- Ranking filters and write-back (myBaseRanking.cpp) ----
    //
    // A ranking table's rows are matched to Resultat (and Resultat_Manche) by
    // Code_evenement and Code_coureur. The table-wide write-backs run in one
    // transaction (unless the caller holds one): every row is tried, and any
    // failed statement rolls the write back and answers false.

    // Keeps the rows of the category (its birth years, from the in-memory
    // Categorie; a null bound is open; an unknown code sets none), of the
    // sex (all for "T") and of the distance (all when empty), then ranks
    // again with the race's runs. The values are compared as bound values,
    // never written into the condition's text. Nothing, ranks included,
    // when no condition applies.
    void FilterTableRankingCategorieCode(sqlTable* table, const wxString& categorie, const wxString& sexe,
                                         const wxString& distance);
    // Row predicate of sqlTable::CopyWhereMethod: Code_epreuve, as text,
    // equals the race code text that `race` points to.
    static bool IsRowEpreuve(void* object, const sqlTable& table, int row, void* race);

    // The columns a row write-back reads, resolved once per table (and run).
    struct RankingColumns
    {
        int run = 0;
        int event = -1, competitor = -1, clt = -1, cltc = -1, pts = -1, ptsClt = -1, tpsChrono = -1, tps = -1,
            diffChrono = -1, diff = -1;
        // Overall: each value from its "_total" column when the table has
        // one (Ecart_chrono_total and Ecart_total for the differences).
        static RankingColumns Overall(const sqlTable& table);
        // Run n: Clt<n>, Cltc<n>, Pts<n>, PtsClt<n>, Tps<n>, Diff_chrono<n>, Diff<n>.
        static RankingColumns Run(const sqlTable& table, int run);
    };
    // One Resultat row from a ranking row, inside the caller's transaction:
    // Clt, Cltc (null as 0), Pts, PtsClt (null as null; left out with an
    // assertion when the table has neither column), Tps_chrono, Tps (null as
    // -1), Diff_chrono and Diff when the table has them. The statement's
    // answer.
    bool FixationRowRanking(sqlTable* table, int row);
    bool FixationRowRanking(sqlTable* table, int row, const RankingColumns& columns);
    // One Resultat_Manche row of run n: Clt, Cltc, Pts, PtsClt, Tps,
    // Diff_chrono and Diff, always all of them.
    bool FixationRowRankingManche(sqlTable* table, int run, int row);
    bool FixationRowRankingManche(sqlTable* table, int row, const RankingColumns& columns);
    // Every row of runs 1 to the race's number of runs, one transaction per
    // run: the number of runs, -1 when a run's write failed (that run rolled
    // back).
    int FixationTableRankingManches(sqlTable* table);
    // Categ of every row into Resultat.
    bool FixationCategRanking(sqlTable* table);
    // The race's Distance into every row's Resultat; false, writing
    // nothing, unless the in-memory Epreuve holds exactly one race.
    bool FixationDistanceRanking(sqlTable* table);
    // Sorts the competitors by Dossard and gives them Rang 1, 2, 3 ... in
    // Resultat; false (nothing written) for no rows or when the first one
    // already has a start rank.
    bool FixationRangDossard(sqlTable* table);
    // The start order of a later run of a timed race drawn from run 1 of
    // the event (SetRangDepartSaut's reverse of run 1 with the limit: the
    // best `limit` of run 1, the slowest of them first) and stored as the
    // run's Rang in Resultat_Manche, in one transaction. The number of
    // start ranks written; -1 when run 1's ranking cannot be built. Loads
    // the event (every run) and clears the result tables afterwards.
    int FixationRangManche(int event, int run, int limit);

    // ---- Event maintenance (myBaseMaintenance.cpp) ----
    //
    // The per-event tables are those of the schema read from the database
    // with a Code_evenement column. Every operation that writes several
    // statements runs them in one transaction (unless the caller holds
    // one) and answers false, writing nothing, when any of them fails.

    // The event and every row of it in every per-event table.
    bool DeleteEvenement(int code);
    // Every event of a negative code (the calendar's) with its rows.
    bool PurgeEvenementNegatif();
    // The event whose race has that transfer file, or (byTransferFile
    // false) whose Codex is that key, in the calendar; false when none.
    bool DeleteEvenementTransfert(const wxString& key, const wxString& calendar, bool byTransferFile);
    // The rows of the competitors (exact codes) in the competitor tables of
    // the event: Resultat and its per-competitor tables (those of the code
    // change, with Resultat_Inter and Resultat_Equipe). An empty list
    // deletes nothing. The codes are bound values, a few hundred per
    // statement; on the web database, which binds nothing and has no
    // transaction, they are literals and every table is asked even after
    // one refused, the refusals counted in an error line.
    bool DeleteCoureursResultat(const std::vector<wxString>& competitors, int event);
    // Every competitor row of the event in those tables.
    bool DeleteResultatEvenement(int event);
    // One result table (one of the base's) for the competitors, or whole.
    bool DeleteCoureursTable(const wxString& table, const std::vector<wxString>& competitors, int event);
    bool DeleteTableEvenement(const wxString& table, int event);
    // Rows of one run, intermediate, competitor or passage; a run or
    // intermediate of 0 or below and an empty competitor mean all. The
    // timing rows (intermediate and run times, timing records) are left
    // alone with noWrite, answering true.
    bool DeleteResultatInter(int event, int run, int inter, const wxString& competitor);
    bool DeleteResultatManche(int event, int run, const wxString& competitor);
    // Keeps the run rows with their Tps_chrono, Tps and Penalite emptied.
    bool ClearResultatManche(int event, int run, const wxString& competitor);
    bool DeleteResultatSaut(int event, int run, const wxString& competitor);
    bool DeleteResultatCoureur(int event, const wxString& competitor);
    bool DeleteResultatChronoId(int event, int run, int id);

    // A copy of the event under the target code (below 1: the database's
    // next code) with Code_local the source's code: its races (all, or the
    // listed ones renumbered 1, 2 ... in the order of their codes, with the
    // rows of the other races left out), race and settings tables, and its
    // results when asked; with toActiveSeason the copy and the reference
    // rows its race names move to the active season. Transfer passwords
    // are not copied. The new code, or -1 (nothing written) for a source
    // that does not exist, a target code taken or any failed write.
    int CopyEvenement(int source, int target, bool copyResults, const std::vector<int>& races, bool toActiveSeason);
    // The races as a comma-separated list of whole numbers (empty: all);
    // -1, nothing written, for anything else.
    int CopyEvenement(int source, int target, bool copyResults, const wxString& races, bool toActiveSeason);
    // The result tables of an event copied under another code.
    bool CopyResultatEvenement(int from, int to);
    // The rows of one per-event table copied under another code by one
    // statement (Insert Into T (columns) Select to, columns ...); the
    // source rows stay; a row whose key the target already holds fails it.
    bool CopyTableEvenement(const wxString& table, int from, int to);
    // Empties the in-memory result tables and their row maps.
    void ClearTablesResultat();
    // Every per-event table of the event into the base's tables (an event
    // to move to another database or to export), the run rows completed to
    // each race's number of runs, and the reference rows its first race
    // names; sets the time formats.
    void LoadEvenementComplet(int event);

    // ---- Reference rows import (myBaseImportRef.cpp) ----
    //
    // Each row of the table that the database lacks (looked up by its key)
    // is inserted with the table's defaults; stored rows are never changed.
    // False when an insert failed (the others are still made).

    // Code_international = Code when empty.
    bool ImportDiscipline(sqlTable* rows);
    bool ImportRegroupement(sqlTable* rows);
    // Sexe "T" and Niveau -1 when empty, Officiel "N"; its calendar code
    // into Type_Calendrier.
    bool ImportNiveau(sqlTable* rows);
    // Officiel "N".
    bool ImportGrilleCategorie(sqlTable* rows);
    // Only the categories whose grid is not official ("O").
    bool ImportCategorie(sqlTable* rows);
    // True when a grid was inserted (its points per place then follow).
    bool ImportGrillePointPlace(sqlTable* rows);
    // Every row written over the stored one of its key, or inserted.
    bool ImportPlaceValeur(sqlTable* rows);
    // Marked as entered by hand.
    bool ImportPistes(sqlTable* rows);

    // ---- Competition backup, transfers and table imports (myBaseSauvegarde.cpp) ----
    //
    // The backup text of one event: the header "\{KVB-NEVAR-SAV-v1}\" and
    // one dump block per table of the event (the tables' dump form, every
    // line ending in CR LF), in Windows-1252 for files (a character outside
    // the set becomes "?", one warning gives the count) or UTF-8 for the
    // clipboard. Lines go to the message sink.

    // Writes the event's backup to the stream, which is closed at the end;
    // `suffix` ends the provenance key of the event row (Key_hdd: program
    // version "/" schema version "/" machine identity "/" suffix). Transfer
    // passwords are written empty. False for an unknown event (the header
    // only is written then).
    bool WriteSauvegarde(wxOutputStream& output, wxFontEncoding encoding, int event, const wxString& suffix);
    // Reads a backup into the base's tables (every one emptied first) and,
    // unless `readOnly`, restores it as an event of its own, the reference
    // rows merged into those stored, all in one transaction: the new event's
    // code; -1 for a text that is not a backup, holds no event, comes from a
    // newer schema version, and always in read-only mode; 0 (nothing
    // written) when a row cannot be stored. With `askOrigin` a ski-school
    // event may replace its origin event (AskReplaceEvenementOrigine). A
    // file of an older schema version is read by position, with a warning.
    int ReadSauvegarde(wxInputStream& input, wxFontEncoding encoding, bool readOnly, bool askOrigin);
    // Copies the timing records of one passage (`id`: 0 start, -1 finish,
    // 1, 2 ... intermediates) of a run of the source event into the target
    // run, numbered after its highest Seq (InsertResultatChrono); `lastSeq`
    // receives the last number given. True when every record was stored
    // (also when there was none, and on a no-write base, which stores none).
    bool CopyResultatChrono(int sourceEvent, int run, int id, int targetEvent, int targetRun, int& lastSeq);
    // The origin of a restored ski-school event (first row of the table):
    // the highest stored "QRX" event of the same Code_local and Code_gestion
    // (at least 3 characters). Asks whether the backup replaces it; on Yes
    // the row takes its code, the origin is deleted and the answer is true.
    bool AskReplaceEvenementOrigine(sqlTable* events);
    // The upload endpoint of the federation's backups (an ftps:// folder
    // ending in "/") and its account, read where the application keeps its
    // protected settings; false when none is configured.
    struct UploadAccount
    {
        wxString address;
        wxString user;
        wxString password;
    };
    using UploadAccountSource = bool (*)(UploadAccount& account);
    using UploadAccountHook = advHook<struct myBaseUploadAccountTag, UploadAccountSource>;
    static UploadAccountSource SetUploadAccountSource(UploadAccountSource source)
    {
        return UploadAccountHook::Set(source);
    }
    // Saves the event (its ranking recomputed first) as a Windows-1252
    // backup file and, with `upload`, sends the file under its own name to
    // the upload endpoint (TLS, certificate verified). False, with an error
    // line, when the file cannot be written, the event is unknown (no file
    // is left then) or the upload fails (the file stays).
    bool SaveSauvegardeFile(const wxString& path, int event, bool upload, bool clearSink, const wxString& suffix);
    // Saves each event into "sos<code>.sav" of a temporary folder and zips
    // the saved files (comment "SAV NEVAR"); the temporary files are removed.
    // False, naming each event that failed, when one failed or nothing was
    // zipped.
    bool SaveSauvegardeZIP(const wxString& path, const std::vector<int>& events);
    // ReadSauvegarde of a Windows-1252 file; -1 when it cannot be read.
    int LoadSauvegardeFile(const wxString& path, bool readOnly, bool askOrigin);
    // Restores every file of the archive (extracted into a folder of its own,
    // removed afterwards) without the origin question; false when nothing
    // could be extracted.
    bool ImportSauvegardeZIP(const wxString& path);
    // Loads a Windows-1252 text file, split on the separator, into the table
    // by column position (rows replacing those of the same key), 50 rows a
    // batch, in one transaction unless the caller holds one. The
    // `condition` (a Where clause whose "?" take `values` in order, bound by
    // the engine) first deletes rows; one holding ";", "--" or "/*" is
    // refused. False for an unknown table, an unreadable file, a refused
    // condition, or when the sink is cancelled (the import's own transaction
    // rolled back). The table "Coureur" goes to the licence reader.
    bool ImportTableCSV(const wxString& table, const wxString& path, wxUniChar separator, int skip,
                        const wxString& condition, const wxString& info, const sqlRecord* values = nullptr);
    // Rows of ImportTableCSV written per batch.
    static constexpr int kCsvBatch = 50;

    // ---- Federation exchange: event XML files, licences, points lists (myBaseExchange.cpp) ----

    // The XML exchange engine as the database sees it: one operation in a
    // Lua state of its own, on which the caller sets the globals first.
    // Made by the layer that holds the engine (myXmlProtocol::Install).
    class XmlEngine
    {
    public:
        virtual ~XmlEngine() = default;
        virtual lua_State* GetLuaState() const = 0;
        virtual bool Export(const wxString& path) = 0;
        virtual bool ImportFile(const wxString& path) = 0;
    };
    using XmlEngineMaker = std::unique_ptr<XmlEngine> (*)();
    using XmlEngineHook = advHook<struct myBaseXmlEngineTag, XmlEngineMaker>;
    static XmlEngineMaker SetXmlEngineMaker(XmlEngineMaker maker) { return XmlEngineHook::Set(maker); }
    // The event as the federation's XML file: on a copy of this base the
    // event's ranking is recomputed and stored (a failure stops the export
    // with an error line: nothing stale leaves), every table of the event
    // loaded, then handed to the engine as "base" with "Code_evenement" and
    // "tags_kvb". With `upload`, the written file goes as it is, under its
    // own name, to the federation's upload endpoint (FTPS, certificate
    // verified; UploadAccountHook): false when that fails, the file kept.
    bool ExportXML(const wxString& path, int event, bool tagsKvb, bool upload);
    // A federation XML file through the engine on a copy of this base whose
    // tables start empty ("directory": the file's folder with a trailing
    // separator). `event` receives the code in "new_code_evenement" (-1
    // when none, or when the import failed); a created event's ranking is
    // recomputed and stored and the line "Création Evénement n°<code>"
    // sent. False when the engine failed or is not installed.
    bool ImportXMLEvenement(const wxString& path, int& event);
    // The licence file (Windows-1252, ";" between fields, the first `skip`
    // lines passed over): each line of two fields or more laid out as the
    // columns of Coureur in their order and stored by
    // SynchronisationCoureur, 500 lines to a transaction (unless the caller
    // holds one), progress and cancellation every 200 lines; then the club
    // names refreshed from Club. False for an unreadable file or a cancel
    // (the batches committed before it stay).
    bool ImportLicencies(const wxString& path, int skip, const wxString& info);
    static constexpr int kLicenceBatch = 500;
    // After the download of the licence zip: its files extracted into a new
    // temporary folder (removed afterwards, whatever happens), the first one
    // imported (ImportLicencies); on success today's date as "yyyy/mm/dd"
    // into the attribute "date" of the settings node
    // "main/telechargement_licence", saved (on the main thread), and the
    // success line. False when nothing was extracted or the import failed.
    bool ImportLicenciesZIP(const wxString& zip);
    // A points-list zip name as the federation's listing gives it: a bare
    // name of letters, digits, ".", "_" and "-" ending in ".zip".
    static bool IsNomListeValide(const wxString& name);
    // After the download of the points-list zip "./import/" + name below the
    // data folder: extracted with lower-cased names into a new temporary
    // folder (removed on every path), the first file whose path holds
    // "import" and ends in ".xml" imported (ImportXML) with the line
    // "Importation Liste <file> éffectuée avec success !". False, with an
    // error line, for a refused name, nothing extracted, no such file or a
    // failed import.
    bool ImportListeZIP(const wxString& name);

    // ---- Federation calendar (myBaseCalendrier.cpp) ----
    //
    // The calendar events live beside the competitions under codes -1, -2
    // ... given in file order. Both files are Windows-1252 text, one record
    // a line, fields split on ";" and trimmed (a trailing empty field does
    // not count). A row the database refuses is counted and the count, with
    // the first reason, reported at the end ("n ligne(s) refusée(s)").

    // The whole calendar import in one transaction (unless the caller holds
    // one): the previous calendar purged (PurgeEvenementNegatif), then the
    // events, then the races; a failure or a cancel rolls it all back, so
    // the previous calendar stays.
    bool ImportCalendrier();
    // Data folder + "/import/Evenements.txt": lines of 31 fields or more.
    bool ImportEvenementsCalendrier();
    // Data folder + "/import/Epreuves.txt": lines of 22 fields or more whose
    // event is in the calendar; a nordic style goes into the event's
    // Epreuve_Nordique row of race 1 (the last one read wins).
    bool ImportEpreuvesCalendrier();
    // The code of the calendar event (Code below 0) of that federation
    // number (Code_local); 0 when none. The last number found and its code
    // are kept: asked again, it answers without a query.
    int GetCodeEvenementCalendrier(int number);

    // ---------------------------------------------------------------- Column helpers

    // Column "Code_epreuve" (label "Epreuve", integer, width 5): the first
    // race whose category bounds hold the birth year, whose sex is the
    // competitor's or "T" and whose distance is empty or the competitor's;
    // -1 when none. A table that has the column gets its cells replaced.
    bool AddColumnCodeEpreuve(sqlTable* competitors, sqlTable* races, sqlTable* categories);
    // A new table (the caller's) of the competitions list: every column of
    // Evenement as "Evenement." + name, every column of Epreuve as
    // "Epreuve." + name, in the database's order (a select of "Ev.*, Ep.*"
    // fills it by position), then the long column "Code_bloc"; the list's
    // titles, widths, date format and centred columns. Null when the base
    // lacks either table.
    sqlTable* CreateTableCompetition() const;
    // Column "Identite" (label "Identité", width 20): name, blank, first name.
    bool AddColumnIdentite(sqlTable* table);
    // Column "Ordre_Categorie" (added when missing): the "Ordre" of the row's
    // category, null without one.
    bool AddColumnOrdreCategorie(sqlTable* table, sqlTable* categories);
    // The score column and its two rank columns; false (nothing added) when
    // the table already has the score column.
    bool AddColumnsNotationClt(sqlTable* table, const wxString& name, const wxString& format);
    // Display formats of the time and difference columns of Resultat,
    // Resultat_Manche and Resultat_Inter: the discipline's time format, else
    // the activity's. The member format is not changed.
    void SetBaseFormatChrono(const wxString& activity, const wxString& entity, const wxString& discipline);
    // The run's penalty text "Penalite<run>" split into "Pena<i>_<run>" for
    // each shooting stage and "Pena_total_<run>".
    void SplitPenalite(sqlTable* table, int row, const wxString& activity, int run, int stages);
    // Every time column whose name begins with "Tps" becomes an inverse time.
    int SetColumnsChronoInv(sqlTable* table);
    // The ski school's code in Expediteur (row of nation "QRX"): inserted
    // when there is none, else updated, the value bound. Only three digits
    // (IsCodeEcoleQRXValid): anything else is refused, nothing written.
    bool SetCodeEcoleQRX(const wxString& code);
    static bool IsCodeEcoleQRXValid(const wxString& code);
    // The points list of the loaded event, in the database and in memory;
    // false for a code that is not a whole number.
    bool SetEvenementCodeListe(const wxString& code);

    // ---- Ranks, differences and times of a ranking table (myBaseRanks.cpp) ----
    //
    // On a ranking table the caller holds, in place. A time is a value of
    // sqlChrono::kFirstTime (2 ms) or more; 0, 1 ("ok"), a null cell (read
    // as -1, "ko") and the statuses are not: they get no rank, no difference
    // and end a total. Every rank is a standard competition rank (1, 1, 3)
    // written by sqlTable's ranking, which leaves the rows sorted by the
    // last rank computed. A rank or difference whose column is missing is
    // skipped with an assertion and the others are computed; a computed
    // time column that is missing is added. Column indexes are resolved once
    // per call. The table-wide forms answer the number of rows.

    // Ranks of runs 1..runs (raw, with penalties, by category "Categ, Sexe,
    // Distance", by race "Code_epreuve"), of their intermediates and
    // cumulated intermediates, of the totals and of the best run; then the
    // differences (CalculDiff); then, in a race of the ski-school network
    // (entity "QRX"), the medals of every run. Nothing for an empty table.
    void CalculClassement(sqlTable* table, int runs);
    // The differences of runs 1..runs, of their intermediates (as many as
    // GetNbTempsInter gives for the event of the first row) and of the
    // totals.
    void CalculDiff(sqlTable* table, int runs);
    // The differences of one run with `inters` intermediates, and of the
    // totals. Every difference is measured from the best time of the column
    // it sits beside (Diff_chrono<i> from Tps_chrono<i>, Diff<i> from
    // Tps<i>); an intermediate's from the time the run's leader set there,
    // null everywhere when the leader has none (of leaders tied on the run,
    // the one best at that intermediate).
    static void CalculDiffManche(sqlTable* table, int run, int inters);

    // Tps: the sum of Tps1..Tps<runs> while they are times; the first that
    // is not becomes the total (a null run gives -1). 0 for 0 runs.
    static int CalculTpsTotal(sqlTable* table, int runs);
    static void CalculTpsTotalRow(sqlTable* table, int row, int runs);
    // Tps_chrono from Tps_chrono1..Tps_chrono<runs>, the same way.
    static int CalculTpsChronoTotal(sqlTable* table, int runs);
    static void CalculTpsChronoTotalRow(sqlTable* table, int row, int runs);
    // Tps_best: Tps1, replaced by a later run's value when it is -1, and by
    // a later time when it is no time or a greater one (-1 for 0 runs).
    static int CalculTpsBest(sqlTable* table, int runs);
    static void CalculTpsBestRow(sqlTable* table, int row, int runs);
    // Tps_cumul<run>_inter<inter>: the raw times of the runs before `run`
    // plus the intermediate time, or the first of them that is no time.
    static int CalculTpsCumulInter(sqlTable* table, int run, int inter);
    static void CalculTpsCumulInterRow(sqlTable* table, int row, int run, int inter);
    // Tps<run>_inter<inter> from Tps_chrono<run>_inter<inter> on every row
    // where that is not null (-1).
    static int CopyTpsInter(sqlTable* table, int run, int inter);
    // Ski jumping: Clt<i> and Cltc<i> on "Note_ordre<i> Asc, Note<i> Desc";
    // Clt and Cltc on "PtsClt Desc, Pts_ordre Asc".
    static void CalculClassementSaut(sqlTable* table, int runs);
    // Points by place in Pts<s> (s: the run, nothing for run 0 or below):
    // base + 100 - p x 100 / n rounded to hundredths, n the competitors of
    // the row's group (category and/or sex) whose Tps<s> is neither "dns"
    // nor -1, p the row's place in it (n when it has none). Rows outside the
    // count get no points.
    static void CalculPointsPlace(sqlTable* table, int run, double basePoints, bool bySex, bool byCategory);

    // ---- Shooting and telemark penalties (myBasePenaliteTir.cpp) ----
    //
    // The race of a row is its Code_evenement (-1 when null) and
    // Code_epreuve (1 when null); its settings are read once per call
    // through a myBaseRaceSettings, or through the one the caller keeps.

    // The stage count of the race (myBaseRaceSettings::GetStages).
    int GetNbTirCheck(const wxString& activity, int event, int race, bool& valid);
    int GetNbTir(const wxString& activity, int event, int race);
    // The time of one penalty of run `run`, in milliseconds.
    int32_t GetPenaliteTir(const wxString& activity, int event, int race, int run);
    // The sum of the row's counts Pena<i>_<run>, i = 1..stages; `complete`
    // is set false when a count is null (or its column is missing).
    static int32_t GetTotalPenaTir(const sqlTable* table, int row, int run, int stages, bool& complete);
    static int32_t GetTotalPenaTir(const sqlTable* table, int row, int run, int stages);
    // Tps<run> of every row, with the activity of the loaded race.
    int CalculTpsPenaliteTir(sqlTable* table, int run, myBaseRaceSettings* settings = nullptr);
    // Tps<run> = Tps_chrono<run> plus Pena_total_<run> penalties when the
    // raw time is a time and the race has stages; a raw status stays.
    void CalculTpsPenaliteTirRow(sqlTable* table, int row, const wxString& activity, int run,
                                 myBaseRaceSettings* settings = nullptr);
    // Biathlon: by the stages when the race's stage list is valid and not
    // empty, else with Tps_penalite<run> added and Tps_bonus<run> taken off
    // (each only when above 0).
    void CalculTpsPenaliteBiathlonRow(sqlTable* table, int row, int run, myBaseRaceSettings* settings = nullptr);
    // Records count `count` (below 0: none) of stage `stage` of run `run`
    // and the run's total and text Penalite<run>: per stage 1..stages its
    // count fitted to 2 characters in telemark ("TM") and 1 otherwise, each
    // followed by "/" in telemark and "-" otherwise ("1-0-2-", "3 /12/"); a
    // stage without count is blank. With `store` the text becomes the
    // competitor's Penalite of that run in Resultat_Manche for the loaded
    // event (updated, or inserted; nothing on a no-write base). False, with
    // an assertion and nothing changed, for a stage below 0, a stage without
    // column, or a count that does not fit its field (the text must always
    // read back to the same stages); else true or the store's answer.
    bool SetPenaliteTir(sqlTable* table, int row, int stage, int count, const wxString& activity, int run, int stages,
                        bool store);

    // ---- Live rank update on a new time (myBaseLiveRank.cpp) ----
    //
    // During timing one row of a ranked table (CalculClassement) changes at
    // a time: its time is written and every rank that depends on it moves
    // by one place where needed, without sorting (sqlTable's incremental
    // ranking), so that the ranks stay those a full ranking would give. A
    // time is a value of 2 ms or more; 0, 1 ("ok"), a null cell (read as
    // -1) and the statuses leave the row unranked. Overall ranks take every
    // row, category ranks (Cltc...) the rows of the same "Categ, Sexe,
    // Distance" and race ranks (Clte...) those of the same Code_epreuve.
    // The differences are not touched: the caller recomputes them
    // (CalculDiffManche). Column indexes are kept per table and resolved
    // again when its columns change; the race settings of the penalties are
    // read once and kept (ClearLiveRankCache forgets both). False, with an
    // assertion, without table, for a row outside the table or a run below
    // 1; false when the new time equals the current one (nothing moves).

    // A new raw time Tps_chrono<run>: its ranks, the raw total (runs above
    // 0) and its ranks; then Tps<run> recomputed with the penalties of the
    // activity and moved through SetTpsManche, whose answer is returned.
    bool SetTpsChronoManche(sqlTable* table, int row, int32_t time, const wxString& activity, int run, int runs);
    // The same with "code_activite" (default empty), "code_manche"
    // (default 1) and "nb_manche" (default 1) of the notification record.
    bool SetTpsChronoMancheParams(sqlTable* table, int row, int32_t time, luaTable& record);
    // A new run time Tps<run>: Clt<run>, Cltc<run>, Clte<run>; with runs of
    // 1 or more the total Tps (Clt, Cltc, Clte) and the best run Tps_best
    // (Clt_best, Cltc_best) recomputed and moved.
    bool SetTpsManche(sqlTable* table, int row, int32_t time, int run, int runs);
    bool SetTpsMancheParams(sqlTable* table, int row, int32_t time, luaTable& record);
    // A new intermediate time Tps<run>_inter<inter>: Clt<run>_inter<inter>
    // and Cltc<run>_inter<inter> (the cumulated columns are not updated).
    bool SetTpsInter(sqlTable* table, sqlRow* row, int32_t time, int run, int inter);
    // The row by its index: false, with nothing moved, for an index outside
    // the table.
    bool SetTpsInterByIndex(sqlTable* table, int row, int32_t time, int run, int inter);
    // With "code_manche" (default 1) and "passage" (default -1; below 1 is
    // refused with an assertion) of the record.
    bool SetTpsInterParams(sqlTable* table, sqlRow* row, int32_t time, luaTable& record);
    // Forgets the kept column indexes and race settings (after the race
    // settings changed).
    void ClearLiveRankCache();

    // ---- Race penalties (myBasePenaliteCourse.cpp) ----
    //
    // Both work on the ranking table "body" filed in the base, read their
    // parameters from `params` (numbers or numeric texts; the first missing
    // one is reported) and write their results back into it, leave the
    // lists they counted for the penalty report and store the calculated
    // and applied penalties (two decimals) in the race's row of Epreuve,
    // found by the integer codes of the Epreuve record (-1 and 1 when
    // null). A failure gives false with one error line to the sink.

    // Alpine: parameters "note_forfaitaire", "valeur_correction",
    // "additif_circuit", "penalite_minimale", "penalite_maximale"; results
    // "A", "B", "C", "penalite_calculee", "penalite_appliquee"; tables
    // "best10" (the first ten finishers, 5Best the five counted) and "best5"
    // (the five best entry points of the starters of run 1). The race row is
    // unchanged after a failure.
    bool CalculPenaliteAlpine(luaTable& params, advMessage* sink);
    // Nordic: parameters "penalite_minimale", "penalite_maximale",
    // "note_forfaitaire"; results "total", "penalite_calculee",
    // "penalite_appliquee"; table "best5" (3Best the three counted). Too few
    // counted finishers empties both stored penalties, in the record and
    // the row.
    bool CalculPenaliteNordique(luaTable& params, advMessage* sink);

    // ---- Race and base settings (myBaseSettings.cpp) ----

    // Nb_temps_inter of the first run row of the in-memory
    // Epreuve_Alpine_Manche (a row of empty fields added when it has none).
    void SetNbTempsInter(int count);
    // Nombre_de_manche of the first in-memory Epreuve row (when there is
    // one) and of the table's record.
    void SetNombreDeManche(int count);
    // The in-memory Epreuve_Alpine_Manche cut or extended (empty rows) to
    // `count` runs numbered 1..count; runs after the first take run 1's
    // Longueur, Altitude_Depart and Altitude_Arrivee where they have none.
    // False, with an assertion, for a negative count or without the table.
    bool SetEpreuveAlpineManches(int count);
    // The ski school's name (Club) and access signature (Responsable) in
    // its Expediteur row (Nation "QRX"): inserted when there is none, else
    // updated; values bound, never written into the statement. The
    // signature is stored sealed by the installed protection (without one
    // nothing is stored: false with an error line) and never written to a
    // log or a message line. False on a database error (reported by the
    // engine, without the value).
    bool SetNomEcoleQRX(const wxString& name);
    bool SetSignatureEcoleQRX(const wxString& signature);
    // How a secret of the database is sealed before it is stored and opened
    // when read back, installed by the layer that holds the installation's
    // key (myBaseContext). `unprotect` is false for a text not sealed under
    // that key.
    struct SecretProtection
    {
        wxString (*protect)(const wxString& secret);
        bool (*unprotect)(const wxString& sealed, wxString& secret);
    };
    using SecretProtectionHook = advHook<struct myBaseSecretProtectionTag, const SecretProtection*>;
    // Whether the application's database context holds the national
    // federation's web database with a profile set; filled where the
    // context is (the script function "IsWebKVB" asks it).
    using WebKVBQuery = bool (*)();
    using WebKVBHook = advHook<struct myBaseWebKVBTag, WebKVBQuery>;
    // One shooting or telemark penalty of a run on the timing window's
    // ranking table: the stage's count and the run's penalty text
    // (SetPenaliteTir; stored in Resultat_Manche with `store`), Tps<run>
    // recomputed from Tps_chrono<run>, the ranks moved (SetTpsManche with
    // the race's number of runs) and the run's differences recomputed with
    // `inters` intermediates. False, with an assertion and nothing changed,
    // without table, for a row outside it, a negative stage or a count
    // SetPenaliteTir refuses; false when the store failed (the table is
    // updated all the same); true otherwise.
    bool AppliquePenaliteTir(sqlTable* table, int row, int stage, int count, const wxString& activity, int run,
                             int stages, int inters, bool store);

    // ---- Competitor code change and run erase (myBaseCodeCoureur.cpp) ----

    // Gives the competitor a new code in every result table of the event
    // (Resultat, Resultat_Adresse, Resultat_Manche, Resultat_Saut,
    // Resultat_Qualif, Resultat_Notation, Resultat_Duel, Resultat_Parallele,
    // in that order; the timing records are keyed by bib), all in one
    // transaction: the first failure rolls every table back to the old code
    // and answers false. Refused, with an error line to the sink (when
    // there is one), for a new code of fewer than 4 characters or one the
    // event's Resultat already has.
    bool ChangeCodeCoureur(const wxString& oldCode, const wxString& newCode, int event, advMessage* sink);
    // The update of one of those tables (inside the caller's transaction);
    // the codes are bound values (literals on the web database, which
    // binds nothing).
    bool UpdateCodeCoureur(const wxString& table, const wxString& oldCode, const wxString& newCode, int event);
    // Erases the timing of one run of the event in one transaction: its
    // timing records, the run's times and penalties in Resultat_Manche and
    // its intermediate times. On a no-write base nothing is erased and the
    // answer is true. False, every step rolled back, when one fails.
    bool EffaceChronoManche(int event, int run);
    // The run's timing records of the event (nothing, true, on a no-write
    // base).
    bool DeleteResultatChronoManche(int event, int run);

    // ---- Medals of the ski-school tests (myBaseMedaille.cpp) ----
    //
    // Each rule reads a run time Tps<r> against a base time (the forerunners'
    // best) and a medal table (Borne_sup, Libelle, Info in the order of
    // LoadMedaille) and writes Pts<r>, PtsClt<r> and Medaille<r>.

    // The columns a rule reads and writes, resolved once per call.
    struct MedailleColumns
    {
        int tps = -1, pts = -1, ptsClt = -1, medaille = -1, categ = -1, sexe = -1;
        // Of the medal table.
        int borneSup = -1, libelle = -1, info = -1;
    };
    // The run's columns of the table and those of the medal table (none);
    // an assertion when one of the run's four is missing.
    static MedailleColumns GetMedailleColumns(const sqlTable* table, int run, const sqlTable* medals);
    // The medals of every row; the rule chosen by the discipline: "VITESSE"
    // or "R" speed, "SAUT" jump, "TRACE" climb, any other the percentage.
    int CalculMedailles(sqlTable* table, int run, int32_t base, const sqlTable* medals, const wxString& discipline);
    void CalculMedailleRow(sqlTable* table, int row, int run, int32_t base, const sqlTable* medals,
                           const wxString& discipline);
    // Percentage behind the base, in whole per cent rounded down, on integer
    // milliseconds (57.00 s against 50.00 s is 14, 49.00 s is -2): Pts<r>;
    // PtsClt<r> the same x 0.8 for discipline "C" and x 1.15 for "FUS"
    // (rounded down); Medaille<r> the label of the first row whose
    // Borne_sup is not below the percentage and whose Info ("" all, a
    // category, or category "," sex) the competitor fits. All null without
    // a time or a base time.
    static void CalculMedaillePourcentage(sqlTable* table, int row, const MedailleColumns& columns, int32_t base,
                                          const sqlTable* medals, const wxString& discipline);
    // Jump: the whole per cent below the base value (40 against 36: 10) in
    // Pts<r>, and the first row whose Borne_sup is at least that; PtsClt<r>
    // untouched.
    static void CalculMedailleSaut(sqlTable* table, int row, const MedailleColumns& columns, int32_t base,
                                   const sqlTable* medals);
    // Climb: metres per hour from the climb in the first row's Info and the
    // whole seconds of the time, in Pts<r> and PtsClt<r>; the medal of the
    // largest Borne_sup not above it. The medal table is not reordered.
    static void CalculMedailleTrace(sqlTable* table, int row, const MedailleColumns& columns, const sqlTable* medals);
    // Speed: Medaille<r> = distance (metres) x 3600 / time (ms), "%-.3lf";
    // null for a distance up to 0.01 or no time.
    static void CalculVitesse(sqlTable* table, int row, const MedailleColumns& columns, double distance);

    // The forerunners' base time of a run for the medal step of
    // CalculClassement: the smallest base time, -1 when none. `percent`
    // selects the percentage handicaps; `write` whether changed base times
    // may be stored (false on a no-write base: copies made for reports
    // compute in memory).
    using TempsBaseOuvreurSource = int32_t (*)(myBase& base, int run, bool percent, bool write);
    // Installs the source (nullptr: the default, CalculTempsBaseOuvreur on
    // the forerunners of the loaded event) and answers the one it replaces.
    using TempsBaseOuvreurHook = advHook<struct myBaseTempsBaseOuvreurTag, TempsBaseOuvreurSource>;
    static TempsBaseOuvreurSource SetTempsBaseOuvreurSource(TempsBaseOuvreurSource source)
    {
        return TempsBaseOuvreurHook::Set(source);
    }
    // The base time of the run through the source, in the race's handicap
    // mode (IsHandicapPourcentage), writing only when the base writes.
    int32_t GetTempsBaseOuvreur(int run);

    // ---- The ranking table (myBaseRankingTable.cpp) ----

    // The ranking table of the loaded event (LoadEvenementData first): a new
    // table "ranking" (the caller's) with Resultat's columns and rows, each
    // run's Resultat_Manche columns ("Tps2"), penalty stages ("Pena1_2",
    // "Pena_total_2"), intermediates ("Tps2_inter1"), identity, race, real
    // start and finish times, the totals, ranks and differences, and their
    // labels and formats. `run` above 1 keeps only the competitors of that
    // run (all of them on a ski-school test level). The conditions are row
    // conditions over column names in a restricted interpreter: the result
    // condition selects competitors (one that does not compile gives null),
    // the ranking condition removes the rows it does not hold for after the
    // ranks (one that does not compile removes nothing). Jumps, duels and
    // judged disciplines go to their own builders (GetRankingFormat).
    sqlTable* CreateTableRanking(int run, const wxString& resultCondition, const wxString& rankingCondition,
                                 bool computeRanks);
    // The builders by format: the general build, or another builder.
    enum class RankingFormat
    {
        General,
        Saut,    // ski jumping, and the jump of nordic combined ("CN" "S")
        Duel,    // IsDisciplineDuel, without the parallel giant
        Notation // IsDisciplineNotation
    };
    static RankingFormat GetRankingFormat(const wxString& activity, const wxString& discipline);
    // A builder of a format other than General, given the run and the
    // conditions of CreateTableRanking; installed by the unit that builds
    // the format. Without one that format gives null with an assertion.
    using RankingBuilder = sqlTable* (*)(myBase& base, int run, const wxString& resultCondition,
                                         const wxString& rankingCondition, bool computeRanks);
    static RankingBuilder SetRankingBuilder(RankingFormat format, RankingBuilder builder);
    // The cross-country part of a nordic-combined table (labels of the jump
    // columns, cross-country columns, start gaps or mass-start totals), run
    // after the jump columns and ranks; installed by the unit that builds
    // it (without one: an assertion, the jump part stays).
    using RankingStep = void (*)(myBase& base, sqlTable* table, int runs);
    static RankingStep SetCombineNordiqueStep(RankingStep step);
    // Removes the rows that did not take part in the run: Rang<run> null, 0
    // or below and Tps_chrono<run> null, 0 or -1. The rows removed.
    static int RemoveRowsWithoutRun(sqlTable* table, int run);
    // SplitPenalite on every row; the number of rows.
    int SplitPenalitesTir(sqlTable* table, const wxString& activity, int run, int stages);

    // A copy of the definition of the column `model` (type, format, width,
    // style; its label with `keepLabel`, else none), empty, appended under
    // `name`; the index of `name`, which is left as it is when the table
    // has it. -1 with an assertion when the table lacks `model`.
    static int AddColumnCopy(sqlTable* table, const wxString& model, const wxString& name, bool keepLabel = true);
    // Copies the in-memory Resultat's rows into the table (its columns a
    // copy of Resultat's, others added): every row, or those the result
    // condition holds for. False, copying nothing, when the condition does
    // not compile.
    bool CopyRowsResultat(sqlTable* table, const wxString& resultCondition);
    // The jump columns of runs 1..runs: Resultat_Saut's columns with the run
    // appended ("Note2"), empty; nothing without the in-memory table.
    void AddColumnsSaut(sqlTable* table, int runs);
    // Pts_ordre (long, width 10, label "Pts_ordre") when the table lacks it.
    static void AddColumnPtsOrdre(sqlTable* table);

    // ---- Ski jumping: rankings and start order (myBaseSaut.cpp) ----

    // The jumping ranking of the loaded event (LoadEvenementData first): a
    // new table "ranking" (the caller's) with Resultat's columns and rows
    // (those of the result condition), the jumps of every round side by side
    // ("Note2", "Note_ordre2" ...), Identite, the total PtsClt and its
    // status order Pts_ordre (sqlTable::ComputeMarkTotals), the jump ranks
    // with computeRanks, the jump labels, the rows of the ranking condition,
    // then the start gaps of a following cross-country (CalculEcartFond).
    // Null when the result condition does not compile; a ranking condition
    // that does not compile removes nothing.
    sqlTable* CreateTableRankingSaut(const wxString& resultCondition, const wxString& rankingCondition,
                                     bool computeRanks);
    // The team ranking of an event's jumps, made in memory from one read of
    // its jump rows and bibs (the same statement on every engine, nothing
    // written): a new table "ranking" (the caller's) of one row per team,
    // Note_equipe (the sum of the members' marks of 0 or more), Equipe
    // (bib / 100 in integer division; bibs below 100 are in no team) and
    // Clt, in the order of Note_equipe descending then team number, each
    // team its own rank. Null when the read fails.
    sqlTable* CreateTableRankingSautEquipe(int event);
    // The start order of a jumping run into Rang1 (run 1) or Rang2 (later
    // runs), the rows sorted in that order: a team sequence race (discipline
    // "SEQ", case counted) by member then team (bib % 100, bib / 100);
    // otherwise order kind 2 by mass-start points into Rang1 whatever the
    // run, run 1 by bib, kind 1 the reverse of run 1 (the worse status
    // order first, an empty one read as "ko", then the lower score, then the
    // higher bib), else by bib. A limit above 0 and below the row count
    // removes the first starters until `limit` rows remain.
    void SetRangDepartSaut(sqlTable* table, int run, int orderKind, int limit);

    // ---- Nordic combined (myBaseCombine.cpp) ----
    //
    // On a ranking table of the loaded event, re-runnable: a column is added
    // only when missing (an existing one keeps its label and format) and
    // every value is recomputed. The minute value V (jump points worth one
    // minute of cross-country) is Point_suppl of the first Epreuve_Nordique
    // row. Times below 2 ms are no times.

    // Clt_saut and Cltc_saut on "PtsClt Desc, Pts_ordre Asc", then
    // EcartFond of the rows of a valid jump total (Pts_ordre the "ok"
    // order): (Pmax - PtsClt) x 60000 / V ms cut down to the tenth of a
    // second, Pmax the best PtsClt of 0.01 or more, V 999.99 when
    // Point_suppl is not above 0. Without a total of 0.01 or more the gaps
    // are left as they are. The row count.
    int CalculEcartFond(sqlTable* table);
    // The cross-country columns: Tps1 (when missing, from the event's run-1
    // Resultat_Manche rows by competitor code), Tps_fond, its ranks Clt_fond
    // and Cltc_fond and its difference Diff_fond to the best time.
    void SetCombineNordiqueFond(sqlTable* table);
    // The start-gap totals (SetCombineNordiqueFond first): from the earliest
    // Heure_depart1 H0, Ecart_depart1 = Heure_depart1 - H0 and Tps_total =
    // Tps1 + that gap (Tps1 itself when no time) on the rows with a start
    // time, nothing without any; Ecart_total to the best total, Clt_total,
    // Cltc_total and the race points Pts_total.
    void SetCombineNordiqueTotal(sqlTable* table);
    // The mass-start jump points (SetCombineNordiqueFond first):
    // Pts_mass_start = Diff_fond x V / -60000 for a cross-country time, 0
    // otherwise (and everywhere without a positive V). True.
    bool SetCombineNordiqueMassStartPointSaut(sqlTable* table);
    // The mass-start totals (SetCombineNordiqueMassStartPointSaut first):
    // Pts_total = PtsClt + Pts_mass_start (empty read as 0), Clt_total and
    // Cltc_total on "Pts_total Desc". True.
    bool SetCombineNordiqueMassStartTotal(sqlTable* table);
    // Install the jumping builder and the nordic-combined step behind
    // CreateTableRanking (InstallRankingBuilders calls both).
    static void InstallRankingSaut();
    static void InstallCombineStep();


    // ---- Race points (myBasePoints.cpp) ----
    //
    // In place on a ranking table, from the loaded race's records (Epreuve,
    // Epreuve_Alpine, Discipline). A time below 2 ms is no time.

    // Ski jumping: Pts from the jump score PtsClt; otherwise Pts from Tps
    // and Pts<r> from Tps<r> for each run (the columns a discipline never
    // scores skipped: run 1 and the total of alpine "CS", the total of
    // "SC-SG" and "SC-DH"); then CalculNotePerf.
    void CalculPointsRanking(sqlTable* table);
    // CalculPointsCourse on two columns by name; nothing when either is
    // missing.
    void CalculPointsColonne(sqlTable* table, const wxString& timeColumn, const wxString& pointsColumn);
    // Race points of one time column: (T - T0) x F / T0 rounded to
    // hundredths (advTools::RoundHundredths), T0 the best time, F the
    // discipline's Facteur_f (alpine "CS": that of the national discipline
    // of Epreuve_Alpine.Info, 880 when it has none). No time gives null
    // points ("PARET": the largest points, x 1.2 for DNS); a null or
    // non-positive factor nulls the column; no time at all changes nothing.
    void CalculPointsCourse(sqlTable* table, int timeColumn, int pointsColumn);
    // CalculPointsSaut on two columns by name; nothing when either is
    // missing.
    void CalculPointsSautColonne(sqlTable* table, const wxString& scoreColumn, const wxString& pointsColumn);
    // Jump points: (Smax - S) x F / Smax, unrounded; a score of 0 or none
    // gives null.
    void CalculPointsSaut(sqlTable* table, int scoreColumn, int pointsColumn);
    // Note = Pts + Epreuve.Penalite_appliquee and Perf = Note - Point, the
    // columns made from Pts's definition when missing; null where Pts, the
    // penalty or (for Perf) Point is null.
    void CalculNotePerf(sqlTable* table);

    // ---- Categories (myBaseCategoryAssign.cpp) ----

    // Categ of every row: the first base category of the loaded race's grid
    // (in grid order) whose years hold An (a bound left empty is open) and
    // whose sex fits ("M" and "F" their own, any other everyone); empty when
    // none. A year of one or two digits is first made whole, pivoting on
    // the race's season (season 2025: 87 is 1987, 14 is 2014) and written
    // back; an empty year stays empty and fits none. False with an
    // assertion without a table, a loaded race or its categories.
    bool CalculCategorie(sqlTable* table);
    // The rows regrouped: for each regrouping category of the race's grid in
    // order, the rows whose sex it takes ("T" every one) and whose year lies
    // in its bounds (empty: 0 and 9999; an empty year joins none), marked
    // Categ_regroupement and Categ_regroupement_order (from 1, the columns
    // added when missing), ranked on their own (CalculClassement). A row of
    // two categories is listed twice, one of none is no longer listed.
    void SetCategRegroupement(sqlTable* table);

    // ---- Copies and filters of a ranking table (myBaseFixation.cpp) ----

    // A new table (the caller's): a full copy with keys for an empty
    // condition, else the rows for which the row condition (column globals,
    // restricted interpreter) answers true; null when it does not compile.
    static sqlTable* CopyTableRanking(sqlTable* table, const wxString& condition);
    // Keeps the rows that belong to one of the loaded event's races (years
    // of its category in Categorie, a bound left empty open; its sex unless
    // "T"; its distance unless empty; an empty year reads -1, which an open
    // lower bound takes) and ranks them again (the jump rule for
    // "SAUT" and "CN" "S"). A race that restricts nothing keeps every row;
    // nothing without races.
    void FilterTableRankingCategorie(sqlTable* table);

    // ---- Write-back and whole recomputation (myBaseFixation.cpp) ----

    // Every row into Resultat (FixationRowRanking) in one transaction (the
    // caller's when it holds one): every row is tried, the failed ones
    // counted; any failure rolls the write back, tells the count to the
    // message sink and answers false. On the web database, which cannot
    // undo, the rows written stay and the count is told all the same.
    bool FixationTableRanking(sqlTable* table);
    // The event loaded, its ranking table built with ranks, the categories
    // assigned and written, the race's distance written when the event has
    // one race, the race points computed and the table written back, all in
    // one transaction: true when everything was stored, false (nothing
    // stored where the engine can undo, each failure with its count on the
    // sink) otherwise. The in-memory result tables are left empty.
    bool RecalculClassement(int event);
    // The event loaded, its ranking table built as RecalculClassement builds
    // it, and every run written back into Resultat_Manche
    // (FixationTableRankingManches); false (with an assertion) when the
    // table cannot be built, or when a run's write failed.
    bool RecalculClassementManches(int event);
    // RecalculClassement of each event in turn, a line after each ("Fixation
    // Compétition <code> : <k> /<n>") and "Fixation Ok !" when all were
    // stored; false when one was not (the others are still done).
    bool FixationTotale(const std::vector<int>& events);
    // Registers the background job "FixationTotale" (myBaseThread): the
    // events of the parameter "Codes" (codes separated by commas)
    // recomputed on the thread's own base.
    static void InstallFixationJob();

    // ---- Reference-data downloads (myBaseDownload.cpp) ----
    //
    // Six jobs fetch a file into the data folder's "import" folder and import
    // it: the federation's calendar, licences and one points list, the
    // ski-school network's instructors, forerunners and circuit members. A
    // starter (main thread) asks its questions through advPrompt, then runs
    // its job on a background thread (myBaseThread, on a second connection
    // and a copy of the base, under the job keys "CALENDRIER_KVB",
    // "LICENCE_KVB", "LISTE_KVB", "MONITEUR_QRX", "OUVREUR_QRX", "BRISALP"),
    // or on the calling thread when not threaded or when the engine gives no
    // second connection (after the line "Téléchargement sans tâche de fond
    // ..."). Addresses are https:// or ftp:// with TLS, certificates verified;
    // a plain http:// or ftp:// address of another machine only while the
    // plain-transfer setting is on, with one warning line per job.

    // The outside endpoints beside the federation's (GetBaseTelechargement),
    // settings of the installation; the FTP password is stored protected.
    struct DownloadSites
    {
        wxString federation; // replaces GetBaseTelechargement when not empty
        wxString technique;  // the ski-school network's technical site
        wxString ftpFolder;  // the instructors' union FTP base folder, ending in "/"
        wxString ftpUser;
        wxString ftpPassword;
        wxString fichierMoniteur = "MoniteurHollvar.csv";
        bool plainAllowed = false; // plain http:// and ftp:// to other machines
        bool ftpPlain = false;     // the FTP server has no TLS (only with plainAllowed)
    };
    using DownloadSitesSource = bool (*)(DownloadSites& sites);
    using DownloadSitesHook = advHook<struct myBaseDownloadSitesTag, DownloadSitesSource>;
    static DownloadSitesSource SetDownloadSitesSource(DownloadSitesSource source)
    {
        return DownloadSitesHook::Set(source);
    }
    const DownloadSites& GetDownloadSites() const { return m_sites; }
    void SetDownloadSites(const DownloadSites& sites) { m_sites = sites; }

    // With `threaded`, true once the job is started (or, without a second
    // connection, the job's own answer); false when the user declined or
    // the publication date could not be read. Without, the job's answer.
    bool StartDownloadCalendrier(bool threaded);
    bool StartDownloadLicencies(bool threaded);
    bool StartDownloadListe(const wxString& zip, bool threaded);
    bool StartDownloadMoniteurs(bool threaded);
    bool StartDownloadOuvreurs(bool threaded);
    bool StartDownloadAdherentsBrisalp(bool remove, bool threaded);
    // The jobs, on the base they are called on and its sink: true when the
    // import succeeded. A failed download (a status other than 2xx, a
    // truncated file, an unreachable host, a refused address) ends the job
    // with its error line, none when the user cancelled.
    bool DownloadCalendrier();
    bool DownloadLicencies();
    bool DownloadListe(const wxString& zip);
    bool DownloadMoniteurs();
    bool DownloadOuvreurs();
    bool DownloadAdherentsBrisalp(bool remove);
    // Registers the six jobs with myBaseThread.
    static void InstallDownloadJobs();

    // ---- Instructors and forerunners (myBaseMoniteur.cpp) ----
    //
    // The files are read with their encoding detected (a byte-order mark,
    // else UTF-8 when valid, else ISO-8859-1), fields trimmed. The previous
    // rows are deleted and the new ones written in batches in one
    // transaction: a refused batch or a cancel rolls it all back, so the
    // stored lists stay whole.

    // "MoniteurHollvar.csv": three header lines, ";" between fields, lines of
    // 10 fields or more into Moniteur, with the "MON"/"KVB" rows of
    // Correspondance; 500 lines a batch, cancel tested at each.
    bool ImportMoniteurs(const wxString& path);
    // "Ouvreur.txt": "|" between fields, lines of 6 fields or more into
    // Ouvreur; 100 lines a batch.
    bool ImportOuvreurs(const wxString& path);
    // The forerunners who are qualified instructors, one line each in
    // Windows-1252 (CR LF): code, name, first name and the four handicaps,
    // each followed by "|". A character the set cannot hold is written "?"
    // and counted in a warning line.
    bool ExportOuvreurs(const wxString& path);

    // ---- Circuit members (myBaseBrisalp.cpp) ----
    //
    // The members file (tab between fields, accents removed, lines of 17
    // fields or more) into Brisalp, replacing members of the same key, 100
    // lines a batch, everything (with `remove`, the deletion of the previous
    // members first) in one transaction.
    bool ImportAdherentsBrisalp(const wxString& path, bool remove);
    // Code of a member from the licence number of its line: "L00" followed
    // by the number on at least 7 digits; empty when it is no number.
    static wxString CodeAdherentBrisalp(const wxString& licence);

    // ---- Ski-school tests and forerunners (myBaseQRXTests.cpp) ----

    // The star tests: from the instructor's marks (Penalite2 for "VKOR" and
    // "VKARGENT", where a qualifying run-1 medal grants the first
    // criterion; Penalite1 otherwise; "A", "E", "N" with their case), the
    // columns @CRITERE_VARKA1..3 ("Acquis", "En cours", "Non acquis") and
    // @OBTENTION_VARKA ("OUI" for "AAA", "NON" for three other letters).
    // Nothing when the table already has them.
    void CalculObtentionVarka(sqlTable* table);
    // The forerunners' handicap result of one run, in place: only the
    // instructors ("MON<n>", or "KVB<licence>" through the correspondences)
    // stay, with their diploma, school, team, handicap and base time
    // (Tps<run> x 100 / (H + 100), none for H of 8.01 or more), sorted by
    // rank then handicap; the reference (a forced "FORCE" level, else the
    // first base time), each one's percentage behind its base time (over
    // 0.8 for "F" and "GS") and group "Gr.6" up to 13; the reference and
    // its 13 and 15 per cent limits in the record of the base's table
    // "@OUVREUR_INFO", made anew. With `sameHandicap` every timed
    // forerunner takes the smallest handicap. A forced reference without
    // a base time is no reference: nothing is measured against it.
    void CalculHandicapOuvreur(sqlTable* table, int run, bool sameHandicap);

    // ---- Run, intermediate, real-time and lap columns (myBaseLap.cpp) ----
    //
    // Copies from the loaded event's result tables into a ranking table,
    // through their row maps (LoadEvenementData); a missing map or source
    // table copies nothing (assertion), a competitor without a source row
    // keeps his cells. Source columns are matched to the table's once per
    // call, never per cell. Each answers the number of rows it filled.

    // Resultat_Manche of runs 1..runs into "<column><run>" (Tps_chrono2).
    int SetColumnsManche(sqlTable* table, int runs);
    // Resultat_Saut the same way.
    int SetColumnsSaut(sqlTable* table, int runs);
    // Resultat_Inter into "<column><run>_inter<k>" for the intermediates of
    // each run (GetNbTempsInter of the event of the first row).
    int SetColumnsInter(sqlTable* table, int runs);
    // Heure_depart_reelle and Heure_arrivee_reelle from the bib's timing
    // records at the start (Id 0) and the finish (Id -1).
    int SetHeuresReelles(sqlTable* table);

    // Lap columns, suffix L = "<run>_lap<j>" at the finish (point -1) and in
    // the start-and-finish mode, "<run>_inter<p>_lap<j>" at intermediate p.
    // Lap passages are the timing records whose bib is a number above 0
    // followed by upper-case lap letters (7A lap 1, 7AA lap 27); the first
    // record of a bib, lap and point counts; any other bib is ignored. A
    // time of day below the one before crossed midnight (a day is added);
    // an equal one gives no time. Times are cut to the precision of the
    // base's time format.
    //
    // Laps timed at one point (p > 0, or -1 for the finish), from the bib's
    // plain start record: Tps<L> (lap), Tps_cumul<L> (from the start), their
    // ranks Clt<L>, Clt_cumul<L> and differences Diff<L>, Diff_cumul<L>.
    void AddColumnsLapInter(sqlTable* table, int run, int point, int laps);
    // Laps with their own start and finish records (7A at 0 and at -1):
    // Tps<L>, Clt<L>, Diff<L>. Laps below 0: as many as the finish records
    // show (GetMaxDossardChrono(-1)).
    void AddColumnsLap(sqlTable* table, int run, int laps);
    // One lap time of one row (cut to the precision), then that lap's rank
    // over the table (which sorts the rows).
    void SetTpsLap(sqlTable* table, int run, int point, int lap, int row, int32_t time);
    // Stores edited timing records of the run by their key, in one
    // transaction: the rows written (a row without Seq is refused with an
    // assertion and not counted); on a no-write base nothing is stored and
    // the answer is the row count.
    int UpdateResultatChrono(sqlTable* passages, int event, int run);

    // ---- Competitors' licence check (myBaseLicence.cpp) ----

    // The federation's licence-check service: its https base address (the
    // path "/lcn-checking/server.php" is added), the token sent as the form's
    // "signature" (kept protected where the application keeps its settings,
    // never written to a line), the "ident" text, the label of the
    // federation's rows and the whole request's time limit.
    struct LicenceService
    {
        wxString address;
        wxString token;
        wxString ident = "KORVELInfo";
        wxString origine = "KVB";
        long timeoutMs = 30000;
    };
    using LicenceServiceSource = bool (*)(LicenceService& service);
    using LicenceServiceHook = advHook<struct myBaseLicenceServiceTag, LicenceServiceSource>;
    static LicenceServiceSource SetLicenceServiceSource(LicenceServiceSource source)
    {
        return LicenceServiceHook::Set(source);
    }
    // The request file of the check: one line per competitor (code, Sexe,
    // Nom, Prenom, An as shown, "|" between them, CR LF, Windows-1252); a
    // code that does not begin with "KVB" and has a federation code
    // (GetCorrespondance) is written as that code and the pair appended to
    // the mapping table (Code_local, Code_www). False, with the error line
    // "Ouverture Impossible du fichier temporaire <path> ...", when the file
    // cannot be written.
    bool WriteVerifLicencesFile(const wxString& path, const sqlTable& competitors, sqlTable& mapping);
    // The mapping table of WriteVerifLicencesFile: Code_local, Code_www.
    static sqlTable* NewTableCorrespondanceLicence();
    // Sends the competitors to the licence-check service (multipart form:
    // the request file "fileInput", "version" "1.0", "ident", "hash" empty,
    // "signature"; https with verification, bounded) from a fresh temporary
    // folder that is removed afterwards, and answers ReadVerifLicences. Null
    // when the service is not configured or not https, the file cannot be
    // written, or the post gives no JSON (the HTTP layer's line).
    sqlTable* VerifLicencesKVB(const sqlTable* competitors);
    // The answer as row pairs (local row L at the even index, federation row
    // F after it) with the json_* columns after those of the competitors;
    // mapping rows are used once, the first one of a federation code first.
    // Frees the answer in every case. Null when "fichierValidite" is not 1 or
    // "fichierDonnees" is missing.
    sqlTable* ReadVerifLicences(cJSON* answer, const sqlTable* competitors, sqlTable* mapping);
    // The texts and letters of the service's codes (0: empty).
    static wxString GetTexteErreurCode(int code);
    static wxString GetTexteErreurChamp(int fields);
    static wxString GetLettreErreurCode(int code);

    // ---- Codex checks (myBaseCodex.cpp) ----

    // A national codex (8 characters: the activity's letter, or "C" for the
    // disciplines "FCN" and "SCN"; a committee of Comite or "NA"; "T", "M" or
    // "F"; a number not 0 that does not end in "0"). Each failure is an error
    // box (MessageErreur) and false; an empty codex is accepted. The
    // committee is looked up as a bound value.
    bool CheckCodexKVB(const wxString& codex, const wxString& activity, const wxString& discipline);
    // An international codex: a nation of Nation (bound value), four digits,
    // optionally "." and three or four digits. Error box and false on
    // failure; an empty codex is accepted.
    bool CheckCodexInternational(const wxString& codex);
    // False, with an error box naming the race's position (from 1), at the
    // first race of the in-memory Epreuve whose Fichier_transfert is empty.
    bool CheckCodexTransfert();

    // ---- Ski-school exchange site (myBaseQRXWeb.cpp) ----

    // The exchange site's base address (scheme and host), read where the
    // application keeps its settings; empty when none is configured.
    using ExchangeSiteSource = wxString (*)();
    using ExchangeSiteHook = advHook<struct myBaseExchangeSiteTag, ExchangeSiteSource>;
    static ExchangeSiteSource SetExchangeSiteSource(ExchangeSiteSource source) { return ExchangeSiteHook::Set(source); }
    static wxString GetExchangeSiteQRX();
    // Both exchange requests are bounded to this whole time.
    static constexpr long kExchangeLimitMs = 3000;
    // GET of the address, https (or loopback) only, bounded: true when the
    // reply is a JSON object whose "pong" is true (true, 1, "true", "1").
    static bool PingQRXWeb(const wxString& address, long limitMs = kExchangeLimitMs);
    // The ping of the exchange site's "/resultat/echange/ping.php".
    static bool PingQRXWeb();
    // A circuit number for the school (GetCodeEcoleQRX, sent URL-encoded):
    // the site's "start_txt" when "success" is true and it reads as a
    // positive number (`fromSite` set), else the local counter (GetNewCompteur;
    // -1 when that fails). "Erreur Accès Internet <host> ..." to the sink
    // (the base's without one) when the site answers the ping but not the
    // request.
    // Without `ping` the site is asked at once: the caller pinged it (one
    // ping for a pass of many numbers).
    int GetNumeroBrisalp(bool& fromSite, advMessage* sink = nullptr, bool ping = true);

    // ---- Report body preparation (myBaseReport.cpp) ----

    // Completes the report database's "body": for a ski-school race (the
    // Epreuve record's Code_entite "QRX") the medal thresholds of the
    // params' "code_evenement" and "code_manche" filed as
    // "Ouverture_Medaille", else the points columns; with
    // "categ_regroupement" 1 the category grouping. False, with an
    // assertion, without "Epreuve" or "body".
    static bool PrepareReportBody(luaTable& params, myBase* report);

private:
    // How a row look-up keeps what it read.
    enum class RowMode
    {
        Record,    // in the record only
        Table,     // also as the only row of the emptied table
        Append     // also appended to the table's rows
    };

    // The statement's rows in place of the table's. With firstToRecord row 0
    // goes to the table's record when rows came; otherwise the record keeps
    // what it held. The table, or null without table or engine.
    sqlTable* LoadRows(sqlTable* table, const wxString& sql, bool firstToRecord = false);
    sqlTable* LoadRows(const wxString& name, const wxString& sql, bool firstToRecord = false);
    // The rows of an activity, entity and season of a reference table,
    // filtered by origin when one is given, in their order.
    sqlTable* LoadOfOrigin(const wxString& name, const wxString& activity, const wxString& entity,
                           const wxString& season, const wxString& origin);
    // Those of the race's activity, entity and season, every origin.
    sqlTable* LoadOfOrigin(const wxString& name, const sqlRecord& race);
    // "Select * From <name>" + where, one row read into the record (the
    // given one, else the table's); false without the table.
    bool ReadRow(const wxString& name, const wxString& where, RowMode mode, sqlRecord* into = nullptr);
    // A code of the loaded race: first row of Epreuve, else its record.
    wxString GetEpreuveText(const wxString& column) const;
    // A column of a choice table: a text column with its label and width.
    struct ChoiceColumn
    {
        const char* name;
        const char* label; // UTF-8
        int width;
    };
    // The choice table of that name, made and registered on first use with
    // its columns; `made` tells whether it was made now.
    sqlTable* GetChoiceTable(const wxString& name, std::initializer_list<ChoiceColumn> columns, bool& made);
    // Row n (from 1) of the slopestyle set-up table, -1 without it.
    int NotationRow(int n) const;
    // A bib of the timing records: its leading number (above 0) and the
    // column index of the lap letters that follow (A = 1, AA = 27; 0
    // without). False for a text that does not start with such a number.
    static bool ParseBibLaps(const wxString& bib, int& number, int& laps);
    // max(Seq) of the run; on SQL Server the row range stays locked for the
    // caller's transaction.
    int MaxSeqChrono(int event, int run, bool locked);
    bool SeqTaken(int event, int run, int seq);

    // The backup's parts (myBaseSauvegarde.cpp): the origin event of a
    // restored ski-school event once the user chose to replace it (0: none
    // or No), and the restore of the tables read.
    int AskEvenementOrigine(const sqlTable& events);
    int RestoreSauvegarde(int origin);

    // The medal step of CalculClassement.
    void CalculMedaillesRuns(sqlTable* table, int runs);

    // ReadBase's parts.
    void ReadSchema();

    // The tables of the database (as the schema read found them, not the
    // tables made in memory since), and of those the per-event ones: a
    // Code_evenement column (Evenement itself is keyed by Code).
    bool IsDatabaseTable(const wxString& name) const;
    std::vector<sqlTable*> GetEventTables() const;
    // Deletes the rows of the events the condition on the event code
    // selects ("= 5", "< 0") from every per-event table, then the events.
    bool DeleteEvenementsWhere(const wxString& condition);
    // Writes every row of a table the base prepared (InsertAll, or with
    // `replace` ReplaceAll unless the table has a generated column); a table
    // holding a transfer password is written without the engine's report,
    // which would show the statement, and a failure is reported without
    // its values.
    bool WriteRows(sqlTable* rows, bool replace, const char* operation);
    // Copies the rows of a per-event table from one event to another; with
    // races (old code, new code), the rows of other races are left out and
    // those races renumbered (rows of no race, 0 or below, stay).
    bool CopyTableRows(const wxString& table, int from, int to, const std::vector<std::pair<int, int>>& races);
    // Gives every race of the event its run rows up to its number of runs
    // (run 1's length and altitudes copied where the others have none);
    // stored rows are never dropped.
    void CompleteRuns(int event);
    // The reference rows the race names (discipline, grouping, level,
    // category grid and, for a grid that is not official, its categories)
    // made to exist in the active season: the event copy's move to it.
    bool ImportReferenceSaison(const sqlRecord& race);
    void SetColumnsPresentation();

    // The upgrade's parts (myBaseUpgrade.cpp).
    friend class myBaseUpgrade;

    // The heat reads of the parallel accessors (myBaseParallele.cpp); a
    // copy of the base starts with none.
    struct HeatCache;
    std::shared_ptr<HeatCache> m_heats;
    // The heat's rows, read once; null without table or engine.
    const sqlTable* GetHeatParallele(int event, int round, int heat);
    // The row of the course in the heat's rows: -1 unless exactly one.
    int GetCourseParallele(int event, int round, int heat, int course, const sqlTable*& rows);
    // The competitor on one course (Resultat row, -1 for none) and whether
    // the course is known at all.
    int GetCompetitorParallele(int round, int heat, int run, int mode, int rule, bool right);
    int GetWinnerRow(int event, int round, int heat, int course);
    // The LNT ranking's run 1 (Tps as its time) and Resultat rows, in one
    // transaction; nothing on a no-write base.
    bool StoreRankingLNT(sqlTable* table, int event);
    sqlEngine* m_engine = nullptr;
    std::vector<wxString> m_databaseTables;
    bool m_noWrite = false;
    // The active season: the settings' (GetSaisonSettings) at construction.
    wxString m_saison;
    wxString m_formatChrono = "[P10]%-1h%-1m%2s.%2f";
    wxString m_baseTelechargement = "https://telechargement.federation.invalid/";
    DownloadSites m_sites;
    // The starters' common end: the job with its parameters on a thread of
    // its own, or on this thread.
    bool StartDownloadJob(luaTable& parameters, bool threaded);
    // The endpoints read again from the settings (main thread).
    void RefreshDownloadSites();
    // The columns and race settings the live rank update keeps (never
    // copied with the base).
    struct LiveRankDeleter
    {
        void operator()(myBaseLiveRank* cache) const;
    };
    std::unique_ptr<myBaseLiveRank, LiveRankDeleter> m_liveRank;
    myBaseLiveRank& LiveRank();
    // GetCodeEvenementCalendrier's last answer (number 0: none).
    int m_calendrierNumber = 0;
    int m_calendrierCode = 0;
};
