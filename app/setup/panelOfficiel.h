// The page "Jury" of the competition header editor: one row per official
// (function, licence code without its origin, name, first name, nation or
// committee, details button, and a remove button on added rows) in the
// matrix of the static box "staticbox_jury", whose row 0 is the heading.
// The functions come from the first "root/list_officiel" node of
// "./res/res.xml" that admits the race: each required one gets its fixed
// rows, those whose "required" gives a maximum above the minimum are offered
// for added rows. Stored officials fill the fixed rows of their function
// first, the others follow as added rows, in Ordre.
//
// Each row carries its official's details (contact, travel dates,
// signature) so that they follow the official when rows are renumbered;
// saving writes every row under Ordre 1, 2, ... and deletes the stored rows
// beyond, in one transaction. An empty code stores a null Code_coureur.
#pragma once

#include <memory>

#include "advDialog.h"
#include "advPanel.h"

class advStaticBox;
class advTemplateMatrix;
class myBase;
class sqlTable;
class wxXmlNode;

class panelOfficiel : public advPanel
{
public:
    panelOfficiel(const advContext& context, myBase* base);
    ~panelOfficiel() override;

    bool Save() override;

    bool LoadFonctions();
    bool LoadOfficiels();
    bool AddRowRequired(const wxString& code, const wxString& label);
    // The new row's number, or -1.
    int AddRow();
    bool FillRowRequired(int row, const wxString& code);
    wxString GetCodeFonction(int row);
    wxString GetLabelFonction(const wxString& code) const;
    bool IsFonctionApplicable(const wxXmlNode* node) const;
    // Deletes row n (an added row) and renames the rows after it.
    bool RemoveRow(int row);
    // The number of official rows.
    int GetRowCount() const;
    // The details row of page row n (from 1), carried with the row.
    sqlTable* GetDetails() const { return m_details.get(); }
    sqlTable* GetFonctions() const { return m_fonctions.get(); }

    void OnSave(wxCommandEvent& event);
    void OnAdd(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnButton(wxCommandEvent& event);
    void OnSelectCoureur(wxCommandEvent& event);

private:
    advTemplateMatrix* GetMatrix(advStaticBox** box = nullptr);
    // The row's controls; the function cell is a label (fixed) or a combo.
    int CreateRow(const wxString& code, const wxString& label, bool fixed);
    // Official row `official` of the in-memory Evenement_Officiel into page row n.
    void FillRow(int row, int official);
    wxString GetText(const wxString& name) const;
    void SetText(const wxString& name, const wxString& text);

    myBase* m_base = nullptr;
    std::unique_ptr<sqlTable> m_fonctions;
    std::unique_ptr<sqlTable> m_details;
};

// The details of one official: contact, travel dates, signature picture.
class dialogOfficielInfo : public advDialog
{
public:
    // Ordre is the official's row on the page; the page's details row (may
    // be null: the stored row is read) is shown and receives what is saved.
    dialogOfficielInfo(const advContext& context, myBase* base, int ordre, sqlTable* details = nullptr, int row = -1);
    ~dialogOfficielInfo() override;

    void OnSave(wxCommandEvent& event);

private:
    myBase* m_base = nullptr;
    int m_ordre = 0;
    sqlTable* m_details = nullptr;
    int m_row = -1;
};
