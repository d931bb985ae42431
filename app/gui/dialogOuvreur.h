// The forerunner dialog "Information Ouverture": the forerunners of one run
// (bib, code, name, first name, club, time, handicap or Eurotest coefficient,
// base time) in a grid, edited through the fields below it with "Ajouter",
// "Modifier" and "Supprimer", and a completion over the reference table
// Ouvreur that fills identity and handicap from a code or a name. Its rules
// are appcore's `myForerunnerRules`: opening the dialog writes nothing, the
// mode is written only when the user changes it, and a row changes in the
// grid only once the database took it. Main thread only.
#pragma once

#include <memory>

#include "advAutoCompleteFrame.h"
#include "advDialog.h"
#include "advGrid.h"
#include "myForerunnerRules.h"

class advSearchCtrl;
class advToolBar;
class dialogOuvreur;
class myBase;
class wxRadioButton;
class wxTextCtrl;

// The forerunners' grid: whole rows selected, read only, the last column
// widened to the grid's remaining width when that is more than 120 pixels.
class advGridOuvreur : public advGrid
{
public:
    advGridOuvreur(dialogOuvreur* dialog, sqlTable* table);
    ~advGridOuvreur() override;

    void OnRangeSelect(wxGridRangeSelectEvent& event);
    void OnSize(wxSizeEvent& event);
    // The rows selected, in order.
    std::vector<int> GetSelectedRowList() const;

private:
    dialogOuvreur* m_dialog;
};

// The completion over the reference table Ouvreur (at most 30 rows).
class advAutoCompleteFrameOuvreur : public advAutoCompleteFrame
{
public:
    advAutoCompleteFrameOuvreur(wxWindow* parent, dialogOuvreur* owner);
    ~advAutoCompleteFrameOuvreur() override;

    bool Open(wxWindow* owner, const wxString& text) override;
    bool SelectRow(int row) override;
    sqlTable* GetRows() const { return m_rows.get(); }

private:
    dialogOuvreur* m_owner;
    int m_limit = myForerunnerRules::kCompletionRows;
    std::unique_ptr<sqlTable> m_rows;
};

class dialogOuvreur : public advDialog
{
public:
    static constexpr int ID_ADD = 5118;
    static constexpr int ID_MODIFY = 5003;
    static constexpr int ID_DELETE = 5119;
    static constexpr int ID_QUIT = 5101;

    // The context's parent; the competition database (not owned) and the run.
    dialogOuvreur(const advContext& context, myBase* base, int run);
    ~dialogOuvreur() override;

    void OnAdd(wxCommandEvent& event);
    void OnModify(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnQuit(wxCommandEvent& event);
    void OnTimeKillFocus(wxFocusEvent& event);
    void OnFactorKillFocus(wxFocusEvent& event);
    // The user picked a mode: written for every race of the event.
    void OnModeChange(wxCommandEvent& event);

    // Fields, column format and grid after the mode (nothing written).
    void ApplyMode();
    // The base time from the time and the factor; a refused factor is told.
    void ComputeBaseTime();
    // The first selected row into the fields.
    void LoadSelection();
    // "Modifier" and "Supprimer" exactly when rows are selected.
    void UpdateTools();
    // The chosen reference row fills code, names and handicap.
    void FillFromReference(const wxString& code, const wxString& nom, const wxString& prenom, const wxString& handicap);

    myBase* GetBase() const { return m_base; }
    bool IsEurotest() const;
    myForerunnerRules::List& GetList() { return *m_list; }
    advGridOuvreur* GetGrid() const { return m_grid; }
    advToolBar* GetToolBar() const { return m_tools; }
    advAutoCompleteFrameOuvreur* GetCompletion() const { return m_completion; }
    wxTextCtrl* GetInfoText() const { return m_info; }
    wxTextCtrl* GetMatricText() const { return m_matric; }
    advSearchCtrl* GetNomText() const { return m_nom; }
    wxTextCtrl* GetPrenomText() const { return m_prenom; }
    wxTextCtrl* GetClubText() const { return m_club; }
    wxTextCtrl* GetTimeText() const { return m_time; }
    wxTextCtrl* GetHandicapText() const { return m_handicap; }
    wxTextCtrl* GetCoefficientText() const { return m_coefficient; }
    wxTextCtrl* GetBaseText() const { return m_baseTime; }
    wxRadioButton* GetHandicapRadio() const { return m_radioHandicap; }
    wxRadioButton* GetEurotestRadio() const { return m_radioEurotest; }

private:
    void MakeControls();
    // The fields' identity values (Info, Matric, Nom, Prenom, Club, Handicap).
    void ReadIdentity(sqlRecord& fields) const;
    void ClearIdentity();
    void SetCompletionActive(bool active);

    myBase* m_base;
    int m_event = -1;
    int m_run;
    wxString m_timeFormat;
    std::unique_ptr<myForerunnerRules::List> m_list;
    advGridOuvreur* m_grid = nullptr;
    advToolBar* m_tools = nullptr;
    advAutoCompleteFrameOuvreur* m_completion = nullptr;
    wxTextCtrl* m_info = nullptr;
    wxTextCtrl* m_matric = nullptr;
    advSearchCtrl* m_nom = nullptr;
    wxTextCtrl* m_prenom = nullptr;
    wxTextCtrl* m_club = nullptr;
    wxTextCtrl* m_time = nullptr;
    wxTextCtrl* m_handicap = nullptr;
    wxTextCtrl* m_coefficient = nullptr;
    wxTextCtrl* m_baseTime = nullptr;
    wxRadioButton* m_radioHandicap = nullptr;
    wxRadioButton* m_radioEurotest = nullptr;
};
