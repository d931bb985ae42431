// The competitor search model of the competitor window: the registration
// source (federation licences of Coureur with their points lists,
// instructors of Moniteur, circuit members of Brisalp or of the club site),
// its filter rows and points-list joins, the search into a result table, the
// result's display rules, and the registration of a found row into the
// window's Resultat and Resultat_Adresse records.
//
// Searches run on the local database (GetLocalBase: the application's local
// main database, whatever database is current); registration writes the
// records of the event base given at construction. Typed text reaches SQL
// only as bound values: a LIKE prefix has its %, _ and \ escaped under an
// ESCAPE clause, and a field that is no column of the result table gives no
// condition. The online circuit search asks the club site over HTTPS
// (myBaseContext::DownloadBrisalpWebClubInto) with every value
// percent-encoded.
//
// Main thread only.
#pragma once

#include <utility>
#include <vector>

#include <wx/datetime.h>
#include <wx/object.h>
#include <wx/string.h>

#include "advHook.h"

class myBase;
class sqlTable;

class myCoureur : public wxObject
{
public:
    // The local database (installed by the application; tests set theirs).
    using LocalBaseFunction = myBase* (*)();
    using LocalBaseHook = advHook<struct myCoureurLocalBaseTag, LocalBaseFunction>;
    // Circuit members are searched on the club site (shared by every
    // competitor window).
    static bool RechercheEnLigne;

    // Column names of the result tables by source.
    static constexpr const char* kLicences = "Coureur";
    static constexpr const char* kInstructors = "Moniteur";
    static constexpr const char* kCircuit = "Brisalp";
    static constexpr const char* kCircuitWeb = "BrisalpWebClubQRX";

    struct Filter
    {
        wxString field, op, data;
        bool isString = true;
    };
    struct Join
    {
        wxString type, list, label;
        bool joined = false;
    };

    explicit myCoureur(myBase* base = nullptr);
    ~myCoureur() override;

    static myBase* GetLocalBase();

    int AddFilter(const wxString& field, const wxString& op, const wxString& data, bool isString);
    int AddJoin(const wxString& type, const wxString& list, const wxString& label, bool joined);
    const std::vector<Filter>& GetFilters() const { return m_filters; }
    const std::vector<Join>& GetJoins() const { return m_joins; }

    // Makes the result table of the source and, for licences, its code
    // filter and points-list joins; only on a new or reset model.
    sqlTable* SetSource(const wxString& code, bool validOnly);
    // The condition of a completion search on field "code", "Nom" or
    // "Prenom" (or another column of the result) for the typed text.
    void SetSearchText(const wxString& field, const wxString& text);
    // The search condition: SQL with "?" marks and their values (local
    // sources), or URL parameters (the club site: the form fields below,
    // encoded).
    const wxString& GetSearchText() const { return m_searchText; }
    using FormFields = std::vector<std::pair<wxString, wxString>>;
    const FormFields& GetSearchForm() const { return m_searchForm; }
    const std::vector<wxString>& GetSearchValues() const { return m_searchValues; }
    // Runs the search; the number of result rows, 0 on failure. Local
    // sources: no limit for 0 or below; the club site: 100 for a negative
    // limit.
    int Search(int limit);
    void SetupColumns();
    // No result, no code, no filter nor join; the rest stays.
    void Reset();

    sqlTable* GetTable() const { return m_result; }
    myBase* GetBase() const { return m_base; }
    const wxString& GetCode() const { return m_code; }
    const wxString& GetPtsColumn() const { return m_ptsColumn; }
    void SetPtsColumn(const wxString& column) { m_ptsColumn = column; }
    bool IsValidOnly() const { return m_validOnly; }

    // The filter rows as SQL (with "?" marks, their values appended to
    // `values`), as a label ("[Nom Like DUP%]" ...), as form fields (the
    // club site) and as those fields encoded for a URL.
    wxString GetFilterSQL(std::vector<wxString>* values = nullptr) const;
    wxString GetFilterLabel() const;
    FormFields GetFilterForm() const;
    wxString GetFilterURL() const;
    wxString GetPtsLabel(const wxString& column) const;

    // Registration of row `row` of the table (null: the result) into the
    // event base's records: by the table's name. False when nothing was
    // written.
    bool Inscrire(int row, sqlTable* table = nullptr);
    bool InscrireCoureur(int row, sqlTable* table);
    bool InscrireMoniteur(int row, sqlTable* table);
    bool InscrireBrisalp(int row, sqlTable* table);

    // ---- Display rules (the grids draw them) ----
    // Bold: the code, the name and the points column.
    bool IsBoldColumn(const wxString& column) const;
    // The row's licence expired: Date_validite before October 1 of (active
    // season of the local database - 1); a null date never is.
    bool IsExpired(int row) const;
    // The same for a row of another table shown from the result.
    static bool IsExpired(const sqlTable& table, int row);
    // The label of column-label row `labelRow` of a column: the points
    // list's label over a "Pts_" column in row 0, else the column's label.
    wxString ColLabelText(int labelRow, const wxString& column, const wxString& label) const;
    // How a column label spans the two label rows (row 0): the list label
    // over its three columns (3), hidden (0), or both rows (-2); in row 1
    // and below: 1 (own cell) or 0 (hidden).
    static int ColLabelSpan(int labelRow, const wxString& column);
    // The corner icon of a result table's name ("" for none).
    static wxString CornerIcon(const wxString& tableName);

    // ---- Rules shared with the registration checks ----
    // October 1 of (season - 1).
    static wxDateTime ValidityLimit(const wxString& season);
    // The text as a LIKE pattern matching texts that begin with it (its %, _
    // and \ escaped with \).
    static wxString LikePrefix(const wxString& text);

private:
    int SearchMoniteur(int limit);
    int SearchBrisalp(int limit);
    int SearchBrisalpWeb(int limit);
    int SearchCoureur(int limit);
    bool IsSearchColumn(const wxString& field) const;
    void ClearSearch();

    sqlTable* m_result = nullptr;
    bool m_ownsResult = true;
    myBase* m_base = nullptr;
    wxString m_code;
    bool m_validOnly = false;
    std::vector<Join> m_joins;
    std::vector<Filter> m_filters;
    wxString m_searchText;
    std::vector<wxString> m_searchValues;
    FormFields m_searchForm;
    wxString m_ptsColumn;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(myCoureur);
};
