// The ski-school race setup dialog "Paramètre Q.R.X.", built in code: the
// race's stream (Bris-Alp, Mémorial, the snowboard circuit or another),
// which fixes or frees its discipline, grid of categories and circuit, then
// date, start time, runs, place, organiser, name and comments, and whether
// the race is shown on the network's web site (a setting of this
// workstation). "Enregistrer" checks, writes the event and its race in one
// transaction and ends with 5100; a failed write keeps the dialog open.
// "Quitter" and Escape write nothing and end with 5101. Rules without window
// in `myBaseSetupSave`. Main thread only.
#pragma once

#include "advDialog.h"

class advCheckBox;
class advCollapsiblePane;
class advComboTable;
class advDatePickerCtrl;
class advSpinCtrl;
class advStaticText;
class advTextCtrl;
class myBase;
class wxRadioButton;

class dialogParamQRX : public advDialog
{
public:
    static constexpr int ID_OUVREUR = 5102;

    // Opened modally over the competitions list, as the federation dialog;
    // true when it answered 5100.
    static bool OpenFromList(wxWindow* parent, myBase* base, int code);

    // The context's parent; the base (not owned) holding the event and its
    // race as the list loaded them (none for a new competition).
    dialogParamQRX(const advContext& context, myBase* base);
    ~dialogParamQRX() override;

    void InitDialog() override;
    bool CheckParam();
    bool CheckGrilleCategorie(const wxString& grid);
    void RefreshTitle();
    void InitFiliere();
    void SetFiliereBrisalp();
    void SetFiliereMemorial();
    void SetFiliereSnowboard();
    void SetFiliereAutre();

    void OnFiliere(wxCommandEvent& event);
    void OnDisciplineText(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnOuvreur(wxCommandEvent& event);
    void OnQuit(wxCommandEvent& event);

    wxRadioButton* GetFiliereButton(int filiere) const;
    advComboTable* GetDisciplineCombo() const { return m_discipline; }
    advComboTable* GetGridCombo() const { return m_grid; }
    advComboTable* GetCircuitCombo() const { return m_circuit; }
    advStaticText* GetDropLabel() const { return m_dropLabel; }
    advCheckBox* GetWebDisplay() const { return m_webDisplay; }

private:
    void SetFiliere(int filiere);
    void MakeControls();

    myBase* m_base;
    wxRadioButton* m_filiere[4] = {nullptr, nullptr, nullptr, nullptr};
    advComboTable* m_discipline = nullptr;
    advComboTable* m_grid = nullptr;
    advDatePickerCtrl* m_date = nullptr;
    advTextCtrl* m_time = nullptr;
    advStaticText* m_dropLabel = nullptr;
    advSpinCtrl* m_drop = nullptr;
    advCollapsiblePane* m_details = nullptr;
    advSpinCtrl* m_runs = nullptr;
    advCheckBox* m_webDisplay = nullptr;
    advComboTable* m_circuit = nullptr;
};
