// The ski-school lessons database, in either of its forms: a SQL Server
// database read through ODBC (the engine belongs to the database context),
// or the lessons web service reached through its connector (the web client
// belongs to this object). The active profile is the child of
// "main/database_qrx" named by its "name" attribute.
//
// It also carries the week tables the loaders fill and the school's code,
// name and town, and reads a period of the SQL Server database with fixed
// Transact-SQL statements (myBaseQRXQueries.cpp). Every statement text is
// made by a static function of its arguments, so that the texts can be
// checked without a server.
//
// `CTableTemporaire` is a server temporary table ("#name") that lives as
// long as its object: the object's end drops it.
#pragma once

#include <memory>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "sqlBase.h"

class myBaseZQW;
class sqlDate;
class sqlEngine;
class wxXmlNode;

class CTableTemporaire
{
public:
    // Nothing runs; statement and name empty.
    explicit CTableTemporaire(sqlEngine* engine);
    // Create with the statement.
    CTableTemporaire(sqlEngine* engine, const wxString& statement);
    CTableTemporaire(const CTableTemporaire&) = delete;
    CTableTemporaire& operator=(const CTableTemporaire&) = delete;
    // Drop.
    virtual ~CTableTemporaire();

    // Keeps the statement, reads the name from it when none is known yet,
    // and runs it; its result.
    bool Create(const wxString& statement);
    // Whether the server holds a temporary table of that name (false for an
    // empty name or without engine).
    static bool Exists(sqlEngine* engine, const wxString& name);
    // False when the name is empty or the table is gone; otherwise sends
    // "DROP TABLE <name>" once (the name is emptied first) and answers its
    // result.
    bool Drop();
    const wxString& GetName() const { return m_name; }
    const wxString& GetStatement() const { return m_statement; }
    // -1 without name; 1 when a row count answers, else 0.
    int CountProbe() const;
    // The name a statement creates: after "CREATE TABLE" (upper-cased, as
    // the whole statement is then read in upper case) or after " INTO ", from
    // the first "#" to the first blank or "("; empty when there is none.
    static wxString ReadName(const wxString& statement);

private:
    sqlEngine* m_engine;
    wxString m_statement;
    wxString m_name;
};

class myBaseQRX : public sqlBase
{
public:
    // With an engine: the SQL Server database's tables (columns only) and
    // the family titles are read. Without: the web client is built from the
    // profile. `schoolCode` is the database context's school code.
    myBaseQRX(wxXmlNode* profile, sqlEngine* engine, const wxString& schoolCode);
    ~myBaseQRX() override;

    // The active profile of the application's settings; null without
    // "main/database_qrx" or when its "name" names no child.
    static wxXmlNode* GetConfigNode();

    wxXmlNode* GetProfile() const { return m_profile; }
    sqlEngine* GetEngine() const { return m_engine; }
    myBaseZQW* GetWebClient() const { return m_web.get(); }
    // The web form: a web client and no SQL Server engine.
    bool IsModeSoap() const;
    // The web client's reference tables (nothing in the SQL Server form).
    void LoadReferenceTables();
    // The six filter lists of a week-table scenario; an empty list adds no
    // condition. Values are written as quoted literals.
    struct Filters
    {
        wxArrayString cours, specialites, niveaux, classesAge, langues, rendezVous;
    };

    // ---- School parameters (SQL Server form: table Parametre) ----
    // Reads the school's code, name and town (empty when the row or the
    // statement is missing) and its default day (7 unless Jour_Defaut holds
    // 1 to 7); the web form keeps the texts and takes 7. With `weekStart`,
    // sets it to the first day of the current lesson week: `today` is a day
    // number (days from 1 January 1900), -1 for the local date of today.
    void LoadParametreEcole(sqlDate* weekStart = nullptr, int today = -1);
    // The most recent day number, `today` included, whose weekday (1 Monday
    // .. 7 Sunday) is `defaultDay`; a day outside 1-7 reads as 7.
    static int WeekStartDayNumber(int today, int defaultDay);

    // ---- Statements of a period (SQL Server form) ----
    // Course codes of the period joined by "," (no blank); empty when none,
    // without engine or when the statement fails.
    wxString GetListePrestation(const sqlDate& first, const sqlDate& last);
    // The timetable slots of the listed courses (a new table, the caller's);
    // none without engine, for a code list that is empty or not integers
    // joined by "," (nothing sent), or when the statement fails.
    sqlTable* SelectPrestations(const wxString& codes, const sqlDate& first, const sqlDate& last,
                                const Filters& filters);
    // Code_Horaire of every row of the held course table, joined by ",".
    wxString GetListeHoraire() const;
    // The pupils ("Eleve", 17 columns) and the circuit members
    // ("EleveBrisalpComplet", 19 columns) booked on the listed slots, rows
    // stored by position and texts cut to their column's length; without
    // engine, or for an empty or malformed slot list, the empty table.
    sqlTable* SelectEleves(const wxString& horaires);
    sqlTable* SelectElevesBrisalp(const wxString& horaires);
    // One row per course through server temporary tables, dropped in the
    // end whatever the outcome; none when the result fails.
    sqlTable* SelectPrestationsTemp(const sqlDate& first, const sqlDate& last, const Filters& filters);

    static wxString StatementListePrestation(const sqlDate& first, const sqlDate& last);
    static wxString StatementPrestations(const wxString& codes, const sqlDate& first, const sqlDate& last,
                                         const Filters& filters);
    static wxString StatementEleves(const wxString& horaires);
    static wxString StatementElevesBrisalp(const wxString& horaires);
    // The empty pupil and circuit-member tables; their code column is long
    // with an engine, unlimited text without.
    static sqlTable* NewTableEleve(bool withEngine);
    static sqlTable* NewTableEleveBrisalp(bool withEngine);
    // Integers joined by "," (no blank, nothing else).
    static bool IsCodeList(const wxString& codes);

    // "M" or "F" by the title's row of "Titre_Familial" (letter case
    // ignored; Type "0" is "M"); "?" without engine or for an unknown title.
    wxString GetSexeFromTitre(const wxString& title) const;

    const wxString& GetCodeEcole() const { return m_codeEcole; }
    const wxString& GetNomEcole() const { return m_nomEcole; }
    const wxString& GetVilleEcole() const { return m_villeEcole; }
    int GetDefaultDay() const { return m_defaultDay; }

    // The week tables (owned; null until a loader fills them).
    sqlTable* GetTablePrestation() const { return m_prestations.get(); }
    sqlTable* GetTableEleve() const { return m_eleves.get(); }
    sqlTable* GetTableEleveBrisalp() const { return m_elevesBrisalp.get(); }
    sqlTable* GetTableDoublons() const { return m_doublons.get(); }
    // Holds the course table (owned from then on; the previous one goes).
    void SetTablePrestation(sqlTable* table);

private:
    void LoadTitreFamilial();

    wxXmlNode* m_profile;
    sqlEngine* m_engine;
    std::unique_ptr<myBaseZQW> m_web;
    std::unique_ptr<sqlTable> m_prestations;
    std::unique_ptr<sqlTable> m_eleves;
    std::unique_ptr<sqlTable> m_elevesBrisalp;
    std::unique_ptr<sqlTable> m_doublons;
    wxString m_codeEcole;
    wxString m_nomEcole;
    wxString m_villeEcole;
    int m_defaultDay = 7;
};
