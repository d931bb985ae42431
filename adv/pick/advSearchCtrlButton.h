// A search field with a small button at its right end, for the forms that
// look a code up in a table. Typing is the search field's business: with no
// completion pop-up attached, each change of its text reaches the panel as
// advEVT_SEARCH_TEXT, which the panel leaves to its own parent (the owner
// searches or filters its list). The button opens a pick list over a table
// (the row selection dialog) under the panel; the key values of the chosen
// rows become the field's text ("A,B").
//
// The panel announces the list with wxEVT_COMBOBOX_DROPDOWN before it opens
// and wxEVT_COMBOBOX_CLOSEUP after a confirmed choice (integer: the first
// chosen row, -1 when none; string: the chosen key values), both processed on
// the panel with its identifier.
//
// Main thread only.
#pragma once

#include <wx/panel.h>

#include "advDialogGridSelection.h"

class advButton;
class advContext;
class advSearchCtrl;
class sqlTable;
class wxSizeEvent;

class advSearchCtrlButton : public wxPanel
{
public:
    static constexpr int BUTTON_WIDTH = 32;

    // Button modes: no list (the press goes on to the owner), one row, several rows.
    enum
    {
        BUTTON_NONE = 0,
        BUTTON_SINGLE = 1,
        BUTTON_MULTIPLE = 2
    };

    advSearchCtrlButton() = default;
    explicit advSearchCtrlButton(const advContext& context);
    advSearchCtrlButton(const advSearchCtrlButton&) = delete;
    advSearchCtrlButton& operator=(const advSearchCtrlButton&) = delete;
    ~advSearchCtrlButton() override;

    // The panel (no border, name "advSearchCtrlButton") with the record's
    // parent, id and geometry; the search field takes the record's id, value,
    // style, name, validator, filter and maximum length; the button shows
    // "16x16_view_columns.png" and never takes the focus. False (reported,
    // no handler bound) when a window cannot be created.
    bool CreateFromContext(const advContext& context);
    // Adds the kind "searchctrlbutton" and its creation to the construction vocabulary.
    static void RegisterConstruction();

    // The pick list's table (not owned), key column (empty: the table's
    // first column), visible columns and title (empty: "Filtrage " + column).
    void SetSelection(sqlTable* table, const wxString& column, const wxString& visibleColumns, const wxString& title);
    void SetButtonMode(int mode) { m_buttonMode = mode; }
    int GetButtonMode() const { return m_buttonMode; }
    // The first row whose key column holds exactly the field's text; -1
    // without table, for an empty text or a text that is no key value.
    int GetSelection() const;
    sqlTable* GetTable() const { return m_source.table; }
    const wxString& GetColumn() const { return m_source.column; }
    const wxString& GetVisibleColumns() const { return m_source.visibleColumns; }
    const wxString& GetTitle() const { return m_source.title; }
    advSearchCtrl* GetSearchCtrl() const { return m_search; }
    advButton* GetButton() const { return m_button; }

    // The search field's text; setting it opens no completion pop-up.
    virtual void SetValue(const wxString& value);
    virtual wxString GetValue() const;

    // The panel never takes the focus itself: its field does.
    bool AcceptsFocus() const override { return false; }
    bool SetBackgroundColour(const wxColour& colour) override;
    bool SetForegroundColour(const wxColour& colour) override;
    bool SetFont(const wxFont& font) override;

protected:
    wxSize DoGetBestSize() const override { return m_bestSize; }

private:
    void OnSize(wxSizeEvent& event);
    // Field at the left, button at the right end, when the size leaves room for both.
    void PlaceChildren(const wxSize& size);
    void OnButton(wxCommandEvent& event);

    advSearchCtrl* m_search = nullptr;
    advButton* m_button = nullptr;
    int m_buttonMode = BUTTON_NONE;
    advPickSource m_source;
    wxSize m_bestSize{0, 0};

    wxDECLARE_DYNAMIC_CLASS(advSearchCtrlButton);
};
