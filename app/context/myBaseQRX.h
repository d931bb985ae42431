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

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <wx/arrstr.h>
#include <wx/dynarray.h>
#include <wx/object.h>
#include <wx/string.h>

#include "sqlBase.h"

class advComboBox;
class advMessage;
class luaTable;
class myBaseZQW;
class sqlDate;
class sqlEngine;
class sqlRecord;
class wxXmlNode;

// A week-table scenario of the SQL Server form: one row of the lessons
// database's table Parametrage (Cle "ScenarioTableauSemaine"), its value cut
// into a header and six lists of codes (myBaseQRXScenario.cpp).
class CObjetParametreScenarioTableauSemaine : public wxObject
{
public:
    wxString value;              // the whole stored text (Valeur)
    wxString name;               // Rubrique
    wxArrayString courses;       // group 1: Code_Cours
    wxArrayString specialities;  // group 2: Code_Specialite
    wxArrayString levels;        // group 3: Code_Niveau_Ens
    wxArrayString ageClasses;    // group 4: Code_Classe_Age
    wxArrayString meetingPoints; // group 5: Code_Rendez_Vous
    wxArrayString languages;     // group 6: Code_Langue
    bool flag = false;           // second character of the header is "O"
    int32_t number = 0;          // first character of the header as a digit

    // Fills the record's lists, number and flag from a stored value: at most
    // its first 1023 bytes in Windows-1252, elements cut at commas with empty
    // ones skipped (a run of commas is one separator), a missing element read
    // as an empty code. `value` is kept whole.
    void Parse(const wxString& text);
};

// The scenarios in load order. It holds pointers only: removing entries
// leaves the records alive (myBaseQRX::ClearScenarios deletes them).
class CArrayParametreScenarioTableauSemaine
{
public:
    size_t GetCount() const { return m_items.size(); }
    bool IsEmpty() const { return m_items.empty(); }
    CObjetParametreScenarioTableauSemaine* Item(size_t index) const;
    CObjetParametreScenarioTableauSemaine* operator[](size_t index) const { return Item(index); }
    void Add(CObjetParametreScenarioTableauSemaine* item) { m_items.push_back(item); }
    // Drops `count` pointers from `index`; an index at or past the end
    // removes nothing (assertion "uiIndex < size()").
    void RemoveAt(size_t index, size_t count = 1);
    void Clear() { m_items.clear(); }

private:
    std::vector<CObjetParametreScenarioTableauSemaine*> m_items;
};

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
    // The same rule on a table of family titles; "?" without table.
    static wxString SexeFromTitres(const sqlTable* titles, const wxString& title);

    // Circuit points in hundredths: the lower of the two test results that
    // are given (texts, blanks around allowed) and at most kNoPoints;
    // kNoPoints when none.
    static constexpr long kNoPoints = 999999;
    static long CircuitPoints(const wxString& dorvo, const wxString& rusk);

    const wxString& GetCodeEcole() const { return m_codeEcole; }
    const wxString& GetNomEcole() const { return m_nomEcole; }
    const wxString& GetVilleEcole() const { return m_villeEcole; }
    int GetDefaultDay() const { return m_defaultDay; }

    // The week tables (owned; null until a loader fills them).
    sqlTable* GetTablePrestation() const { return m_prestations.get(); }
    sqlTable* GetTableEleve() const { return m_eleves.get(); }
    sqlTable* GetTableEleveBrisalp() const { return m_elevesBrisalp.get(); }
    sqlTable* GetTableDoublons() const { return m_doublons.get(); }
    // Hold a week table (owned from then on; the previous one goes). The
    // pupils-per-timetable and duplicates-per-pupil indexes are rebuilt when
    // their table is replaced through these setters or its row count
    // changes: a loader replaces the tables through them.
    void SetTablePrestation(sqlTable* table);
    void SetTableEleve(sqlTable* table);
    void SetTableEleveBrisalp(sqlTable* table);
    void SetTableDoublons(sqlTable* table);

    // ---- The competition database the duplicates are also searched in ----
    struct CompetitionDatabase
    {
        sqlEngine* engine = nullptr;
        sqlBase* base = nullptr;
    };
    // Asked at each use (the current database may change); none: that
    // search step is skipped.
    void SetCompetitionDatabase(std::function<CompetitionDatabase()> source);
    CompetitionDatabase GetCompetitionDatabase() const;

    // ---- The grids' tables and their rows (myBaseQRXWeek.cpp) ----
    // The pupils grid's table: 15 columns (ID .. Moniteur), no name, the
    // grid's visible columns set.
    static sqlTable* NewTableElevesGrid();
    // The courses grid's table, SQL Server form or web form: 31 columns
    // (Code_prestation .. Jour7_horaire), then Jour1_horaires ..
    // Jour7_horaires (hidden: every timetable of the day joined by ",";
    // Jour<n>_horaire keeps the first); the grid's visible columns set.
    static sqlTable* NewTableCoursGrid(bool sqlServerForm);

    // A pupil row of the pupil rows written into the grid's table, plain
    // form; false (nothing added) without pupil rows, table, or for a row out
    // of range.
    bool AddRowEleve(int row, int number, sqlTable* table);
    // The circuit-member form: the circuit members table's record holds the
    // member; one more row per duplicate of the pupil follows the pupil's.
    bool AddRowEleveBrisalp(int row, int number, sqlTable* table);
    // The course `code` from the course rows (SQL Server form), its slots
    // looked for from `firstRow`; false when the code is in `done` (it is
    // added) or the course rows or the table are missing. `firstDay` is the
    // day number of the week's first day.
    bool AddRowPrestation(int32_t code, int firstRow, std::unordered_set<int32_t>& done, int firstDay, sqlTable* table);
    // The course of row `row` of the week's timetables (web form, sorted by
    // Code in code-unit order); the rows of that course are read and `row`
    // moves to the last of them. `done` marks the codes already written;
    // `pupils` maps the decimal texts of timetables to sub-records keyed by
    // the codes of their pupils.
    static bool AddRowPrestationZQW(const sqlTable& slots, int& row, luaTable& done, int firstDay, sqlTable* table,
                                    luaTable& pupils);

    // Distinct pupil rows booked on one of the timetables (SQL Server form).
    int CountElevesSelection(const std::vector<int32_t>& timetables);
    // Distinct pupils of the timetables, and pupils of one timetable, from
    // the pupils-of-timetables record.
    static int CountElevesHoraires(const std::vector<int32_t>& timetables, luaTable& pupils);
    static int CountElevesHoraire(int32_t timetable, luaTable& pupils);
    // The rows of the duplicates table whose Code_Eleve_Ref is the code
    // (exact text), in row order; their number.
    int GetDoublons(const wxString& code, std::vector<int>& rows);
    // Whether one of the texts is a timetable number of the list. Only a
    // text of digits (blanks around allowed) above 0 is a timetable number:
    // anything else matches nothing.
    static bool HasHoraire(const std::vector<int32_t>& numbers, const wxArrayString& texts);
    // The timetable number of a text, -1 when it is none (see HasHoraire).
    static int32_t ParseHoraire(const wxString& text);
    // The pupil's IdHoraire values of a booking table sorted by NoEleve in
    // code-unit order, joined by ",".
    static wxString GetHorairesEleve(const wxString& pupil, const sqlTable& bookings);
    // "adresse 1" .. "ville" joined by blanks, trimmed, runs of blanks made
    // one, then " (" country ")" when there is a country.
    static wxString MakeAdresse(const wxString& line1, const wxString& line2, const wxString& line3,
                                const wxString& postCode, const wxString& town, const wxString& country);

    // ---- Pupils of the web form, duplicates, pupils of a selection ----
    // The pupils booked on the (Code, IdHoraire) pairs through the web
    // service, appended to the pupil and circuit-member tables (made when
    // missing); the pairs table is emptied.
    void LoadElevesSoap(sqlTable* pairs);
    // Empties the duplicates table, or makes it from the competition
    // database's Brisalp; false when there is none.
    bool ResetTableDoublons();
    // Brisalp's structure (no rows), then Code_qrx, Point and Email when it
    // lacks them, then Code_Eleve_Ref and Code_Eleve_Org.
    static sqlTable* NewTableDoublons(const sqlTable& brisalp);
    // The other records of the circuit member of row `row` (same name,
    // first name, sex and year of birth, another number) appended to the
    // duplicates table; false without SQL Server engine or duplicates table.
    bool FindDoublons(int row);
    // The grid's table emptied, then one row per pupil booked on one of the
    // timetables (with his duplicates folded into it).
    void LoadElevesSelection(const std::vector<int32_t>& timetables, sqlTable* table);

    // ---- Week-table scenarios (myBaseQRXScenario.cpp) ----
    // SQL Server form: reads the scenario rows of Parametrage again.
    void LoadScenarios();
    void ClearScenarios();
    const CArrayParametreScenarioTableauSemaine& GetScenarios() const { return m_scenarios; }
    // The first scenario of that exact name; null when none.
    CObjetParametreScenarioTableauSemaine* GetScenario(const wxString& name) const;
    // What the scenario choice shows: the names (SQL Server form: the
    // records, reloaded; web form: the "nom" of each "scenario" child of the
    // active profile) and the selection ("scenario_actif"). False, with an
    // assertion and nothing filled, without active profile.
    bool GetScenarioChoice(wxArrayString& names, wxString& selection);
    // Fills a combo box with GetScenarioChoice (window library:
    // app/gui/myBaseQRXChoice.cpp).
    void FillScenarioChoice(advComboBox* combo);
    // The names, and the positions of the names the selection lists.
    void GetScenarioNames(wxArrayString& names, wxArrayInt& positions);

    // The four code lists a web scenario sends (empty: no restriction).
    struct ScenarioWeb
    {
        wxString natures, places, levels, specialities;
        // Some attribute names codes and none is known: the scenario
        // selects nothing (and nothing should be asked).
        bool selectsNothing = false;
        // The codes that name no row of their reference table.
        wxArrayString unknown;
        // The same by attribute, in attribute order: the attribute's name
        // and its unknown codes joined by ",".
        std::vector<std::pair<wxString, wxString>> unknownByAttribute;
    };
    // The "scenario" child of the profile named `name` (letter case
    // ignored), resolved against the web client's reference tables
    // (NaturesPrestation, LieuxRendezVous, NiveauxEnseignement, Specialite).
    // False when there is no such scenario or a reference table is missing.
    static bool ResolveScenarioWeb(wxXmlNode* profile, const wxString& name, sqlBase* references, ScenarioWeb& out);

    // ---- Loading a week (myBaseQRXLoad.cpp) ----
    // Empties the courses table and the week tables, then loads the week
    // from `first` to `last` with the scenario text (SQL Server form: one
    // name; web form: names separated by ","): the timetables, their pupils
    // and circuit members, the members' duplicates, and one course row per
    // course. Progress and errors go to the sink when one is given; a
    // scenario name that names none is reported ("Scénario inconnu : ").
    void LoadWeek(const sqlDate& first, const sqlDate& last, const wxString& scenarios, sqlTable* courses,
                  advMessage* sink);
    // The web form: each name of the text in order. The sink is cleared and
    // shown once, and hidden at the end unless a scenario reported an error.
    void LoadWeekZQW(const sqlDate& first, const sqlDate& last, const wxString& scenarios, sqlTable* courses,
                     advMessage* sink);
    // One web scenario, its courses appended to the table; false when it
    // reported an error (unknown scenario, missing reference table, unknown
    // codes).
    bool LoadWeekScenarioZQW(const sqlDate& first, const sqlDate& last, const wxString& name, sqlTable* courses,
                             advMessage* sink);

private:
    struct RowColumns;
    struct RowOutput;
    bool AddRowEleve(int row, int number, RowOutput& out, const RowColumns& columns);
    bool AddRowEleveBrisalp(int row, int number, RowOutput& out, const RowColumns& columns);
    void FillRowEleve(int row, int number, const wxString& kind, RowOutput& out, const RowColumns& columns);
    void LoadTitreFamilial();
    // Pupil rows by timetable, rebuilt when the pupil table changes.
    const std::unordered_map<int32_t, std::vector<int>>& PupilsBySlot();
    // Duplicate rows by Code_Eleve_Ref, rebuilt when the table changes.
    const std::unordered_map<wxString, std::vector<int>>& DoublonsByCode();

    wxXmlNode* m_profile;
    sqlEngine* m_engine;
    std::unique_ptr<myBaseZQW> m_web;
    std::unique_ptr<sqlTable> m_prestations;
    std::unique_ptr<sqlTable> m_eleves;
    std::unique_ptr<sqlTable> m_elevesBrisalp;
    std::unique_ptr<sqlTable> m_doublons;
    std::function<CompetitionDatabase()> m_competition;
    CArrayParametreScenarioTableauSemaine m_scenarios;
    // Index caches: the table and row count they were built for.
    const sqlTable* m_slotIndexTable = nullptr;
    int m_slotIndexRows = -1;
    std::unordered_map<int32_t, std::vector<int>> m_pupilsBySlot;
    const sqlTable* m_doublonIndexTable = nullptr;
    int m_doublonIndexRows = -1;
    std::unordered_map<wxString, std::vector<int>> m_doublonsByCode;
    wxString m_codeEcole;
    wxString m_nomEcole;
    wxString m_villeEcole;
    int m_defaultDay = 7;
};
