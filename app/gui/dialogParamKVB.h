// The federation competition setup dialog "Paramètres Course": the event
// (entity, grid of categories, nation, committee, club, station, organiser,
// name, codex, date) in the controls of the layout "param_kvb", its races in
// the grid "grid_epreuve", one row per race. "Enregistrer" checks the event
// and every race and writes them in one transaction (`myBaseSetupSave`);
// "Entête" and "Liste" save first, then open the header editor and the
// ranking-list choice through the makers registered for them. Whatever way
// the dialog is left, it answers 5100 once a save succeeded, else 5101, so
// that the competitions list reloads after any save. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include <wx/string.h>

#include "advDialog.h"
#include "advHook.h"

class advAutoCompleteFrame;
class advGrid;
class myBase;
class myBaseSetupSave;
class wxFocusEvent;
class wxGridEvent;
class wxGridRangeSelectEvent;

class dialogParamKVB : public advDialog
{
public:
    // The header editor and the ranking-list choice, opened over the dialog
    // (the list choice also over the competitor window) on its base; the
    // answer is the dialog result. Registered where those
    // dialogs are built; without one the command says it is not available.
    using SubDialog = std::function<int(wxWindow* parent, myBase* base)>;
    using HeaderHook = advHook<struct dialogParamKVBHeaderTag, SubDialog>;
    using ListHook = advHook<struct dialogParamKVBListTag, SubDialog>;

    // The four tools without a standard identifier, reserved once.
    static int IdRaceAdd();
    static int IdRaceDelete();
    static int IdHeader();
    static int IdList();

    // Opened modally over the competitions list on the event `code` as the
    // list loaded it, or on a new event (-1: the base's event and race
    // tables emptied first); true when it answered 5100.
    static bool OpenFromList(wxWindow* parent, myBase* base, int code, const wxString& activity);

    // The context's parent; the base (not owned) holding the event and its
    // races as the list loaded them (none for a new event); the activity.
    dialogParamKVB(const advContext& context, myBase* base, const wxString& activity);
    ~dialogParamKVB() override;

    // The event and its races written (checks first); true when written.
    bool Save() override;
    // The event fields' checks, in order, each with its message and focus.
    bool CheckEvent();
    // The checks of one race row.
    bool CheckRace(int row);
    void RefreshTitle();
    // The clubs of the committee typed, or every club with a number.
    void LoadClubs();
    // The delete tool enabled exactly when rows are selected.
    void RefreshToolBar();

    // Any way out answers 5100 once a save succeeded.
    void EndModal(int code) override;

    void OnEntityChange(wxCommandEvent& event);
    void OnCategoryGridKillFocus(wxFocusEvent& event);
    void OnClubDropDown(wxCommandEvent& event);
    void OnCodexFisKillFocus(wxFocusEvent& event);
    void OnAutoComplete(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnRaceAdd(wxCommandEvent& event);
    void OnRaceDelete(wxCommandEvent& event);
    void OnHeader(wxCommandEvent& event);
    void OnList(wxCommandEvent& event);
    void OnQuit(wxCommandEvent& event);
    void OnGridContextMenu(wxGridEvent& event);
    void OnGridCellContext(wxGridEvent& event);
    void OnGridEditorShown(wxGridEvent& event);
    void OnGridRangeSelect(wxGridRangeSelectEvent& event);

    advGrid* GetGrid() const;
    myBaseSetupSave& GetRules() const { return *m_rules; }
    bool HasSaved() const { return m_saved; }
    advAutoCompleteFrame* GetCompletion() const { return m_completion; }

private:
    void SetUpGrid(const wxString& activity);
    void BuildToolBar();
    // The codex control named after the entity.
    void SwapCodexControl(const wxString& entity);
    wxString TextOf(const wxString& name);

    myBase* m_base;
    std::unique_ptr<myBaseSetupSave> m_rules;
    // Set by the first save that succeeded, whichever command made it.
    bool m_saved = false;
    advAutoCompleteFrame* m_completion = nullptr;
};
