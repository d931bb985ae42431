// The paste dialog: rows of delimited text taken from the clipboard (as a
// spreadsheet copies them) shown as a table of text columns, each of which
// the user maps onto one of the target columns the caller offers, through
// the header line or a menu on the column's label. The caller then reads
// the paste table by the target names; every value stays text.
//
// The controls come from the template panel "grid_paste" of
// "./res/res_chrono.xml": "check_label" (the first line holds headers),
// "radio_delimiter_tab", "radio_delimiter_semicolon",
// "radio_delimiter_special" with the text "delimiter_special", the preview
// grid "grid_paste" and the tool bar "tb"; a control the panel leaves out is
// skipped. The parse and the mapping are advGridPasteModel's.
//
// Main thread only.
#pragma once

#include <memory>

#include "advDialog.h"

class advContext;
class advGrid;
class sqlTable;
class wxCheckBox;
class wxCommandEvent;
class wxGridEvent;
class wxMenu;
class wxRadioButton;
class wxToolBar;

class advDialogGridPaste : public advDialog
{
public:
    // The caller's parent, title, size and style; the clipboard's text is
    // read now.
    explicit advDialogGridPaste(const advContext& context);
    ~advDialogGridPaste() override;

    // A target column; empty name and label add a separator to the menu.
    void AddTargetColumn(const wxString& name, const wxString& label);
    // Parses again (the header line meets the targets added since), then
    // wxID_OK once validated, wxID_CANCEL when the user quits.
    int ShowModal() override;
    // Owned by the dialog.
    sqlTable* GetPasteTable() const { return m_paste.get(); }
    sqlTable* GetTargetTable() const { return m_targets.get(); }

    // The menu identifier of target i (0 to 256): one block reserved with
    // the program's other identifiers.
    static int MenuId(int index);

    advGrid* GetGrid() const { return m_grid; }
    wxToolBar* GetToolBar() const { return m_toolBar; }
    int GetClickedColumn() const { return m_clickedColumn; }
    const wxString& GetClipText() const { return m_clipText; }

protected:
    // Pops the menu of targets up over the dialog at the mouse.
    virtual void PopupTargetMenu(wxMenu& menu);

private:
    bool ParseClipText();
    wxChar GetDelimiter();
    bool HasHeaderLine() const;
    bool CheckColumns();
    void OnValidate(wxCommandEvent& event);
    void OnTargetChosen(wxCommandEvent& event);
    void OnLabelClick(wxGridEvent& event);

    wxString m_clipText;
    std::unique_ptr<sqlTable> m_paste;
    std::unique_ptr<sqlTable> m_targets;
    int m_clickedColumn = -1;
    wxCheckBox* m_header = nullptr;
    wxRadioButton* m_tab = nullptr;
    wxRadioButton* m_semicolon = nullptr;
    wxRadioButton* m_special = nullptr;
    advGrid* m_grid = nullptr;
    wxToolBar* m_toolBar = nullptr;
};
