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

#include <wx/string.h>

#include "sqlBase.h"

class sqlEngine;
class sqlRecord;
class sqlTable;

class myBase : public sqlBase
{
public:
    // The schema version this program brings every database to.
    static constexpr int kCurrentVersion = 262;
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
    // version>". The insert's answer.
    bool SetBaseVersion(int version);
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
    // then, unless the caller holds the transaction).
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

    // ---------------------------------------------------------------- Look-ups
    // What the schema read and the column helpers use.

    // The Discipline row of (activity, entity, season, code) read into the
    // record of table Discipline (asTable: also appended to the emptied
    // table, an empty row when none). True when a row was read.
    bool LoadDiscipline(const wxString& activity, const wxString& entity, const wxString& season,
                        const wxString& code, bool asTable = false);
    // "[P100]%-1h%-1m%2s.%1f" for FOND, ROL, CN and BIATH, else
    // "[P10]%-1h%-1m%2s.%2f".
    static wxString GetFormatChronoActivite(const wxString& activity);

    // ---------------------------------------------------------------- Column helpers

    // Column "Code_epreuve" (label "Epreuve", integer, width 5): the first
    // race whose category bounds hold the birth year, whose sex is the
    // competitor's or "T" and whose distance is empty or the competitor's;
    // -1 when none.
    bool AddColumnCodeEpreuve(sqlTable* competitors, sqlTable* races, sqlTable* categories);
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
    // The ski school's code in Expediteur (row of nation "QRX").
    bool SetCodeEcoleQRX(const wxString& code);
    // The points list of the loaded event, in the database and in memory;
    // false for a code that is not a whole number.
    bool SetEvenementCodeListe(const wxString& code);

private:
    // ReadBase's parts.
    void ReadSchema();
    void SetColumnsPresentation();

    // The upgrade's parts (myBaseUpgrade.cpp).
    friend class myBaseUpgrade;

    sqlEngine* m_engine = nullptr;
    bool m_noWrite = false;
    wxString m_saison = "2022";
    wxString m_formatChrono = "[P10]%-1h%-1m%2s.%2f";
    wxString m_baseTelechargement = "https://telechargement.federation.invalid/";
};
