// The manual time dialog ("Modification Temps") of a timing window: the
// timekeeper types a bib, sees the competitor and its results in every run
// of the race and the total, and sets the run time or a status, the gates or
// reason of a disqualification and the intermediate times. Saving goes
// through the run-time engine (stored, ranked, announced) and one bound
// update of the competitor's run row (chronoManualTime); a time that does
// not read is refused with a message and the dialog stays as typed.
//
// Main thread only.
#pragma once

#include <memory>

#include <wx/string.h>

#include "advDialog.h"

class advContext;
class myAuiFrameChrono;
class sqlRow;
class sqlTable;
class wxGridEvent;

class dialogConcurrentTempsManuel : public advDialog
{
public:
    // The context's parent is the timing window, its table the window's
    // ranking table (not owned).
    explicit dialogConcurrentTempsManuel(const advContext& context);
    ~dialogConcurrentTempsManuel() override;

    // Loads the competitor of the bib field into the fields, the status
    // list and the run grid.
    void LoadConcurrent();
    // Saves what is typed; true when every step succeeded (the message line
    // then says so).
    bool SaveConcurrent();

    sqlTable* GetRunTable() const { return m_runs.get(); }
    sqlTable* GetStatusTable() const { return m_statuses.get(); }
    // A field's text ("dossard", "tps", "porte", "inter<i>", "identite", "msg").
    wxString GetText(const wxString& name) const;
    void SetText(const wxString& name, const wxString& text);
    // A time field ("tps", "inter<i>") left: its text shown as it reads in
    // the Tps1 format (a time, a status word, empty); a text that does not
    // read stays as typed.
    void ReformatTime(const wxString& name);

private:
    sqlRow* FindRow() const;
    void OnBibText(wxCommandEvent& event);
    void OnDsq(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnQuit(wxCommandEvent& event);
    void OnCalculator(wxCommandEvent& event);
    void OnGridCellContext(wxGridEvent& event);

    myAuiFrameChrono* m_frame = nullptr;
    sqlTable* m_competitors = nullptr;
    std::unique_ptr<sqlTable> m_runs;
    std::unique_ptr<sqlTable> m_statuses;
    int m_run = 1;
    int m_nbInter = 0;
    int m_nbManche = 1;
};
