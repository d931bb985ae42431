// A text field with a small button at its right end. The button opens a pick
// list over a table (the row selection dialog) placed under the field, and
// the key values of the chosen rows become the text ("A,B"); or it runs a
// callback the owner gave (an image file chooser, a multiple choice).
//
// The control announces the list with wxEVT_COMBOBOX_DROPDOWN before it
// opens and wxEVT_COMBOBOX_CLOSEUP after a confirmed choice, both with the
// control's identifier; owners load or filter the table on the first.
//
// Main thread only.
#pragma once

#include <functional>

#include <wx/arrstr.h>
#include <wx/control.h>

#include "advDialogGridSelection.h"
#include "advValidator.h"

class advButton;
class advContext;
class advTextCtrl;
class sqlTable;
class wxFocusEvent;
class wxSizeEvent;

class advTextCtrlButton : public wxControl, public advTextHolder
{
public:
    // Called with the control; an empty callback is no callback.
    using Callback = std::function<void(advTextCtrlButton*)>;

    // Selection modes: no list (the press goes on to the owner), one row, several rows.
    enum
    {
        SELECTION_NONE = 0,
        SELECTION_SINGLE = 1,
        SELECTION_MULTIPLE = 2
    };

    static constexpr int BUTTON_WIDTH = 32;

    advTextCtrlButton() = default;
    explicit advTextCtrlButton(const advContext& context);
    advTextCtrlButton(const advTextCtrlButton&) = delete;
    advTextCtrlButton& operator=(const advTextCtrlButton&) = delete;
    ~advTextCtrlButton() override;

    // The control (no border, name "advTextCtrlButton") with the record's
    // parent, id, geometry and validator; the embedded text takes the
    // record's id, value, style, name, filter and maximum length; the button
    // shows the record's bitmap or "16x16_view_columns.png". False when a
    // window cannot be created (no handler bound then).
    bool CreateFromContext(const advContext& context);
    // Adds the kind "textctrlbutton" and its creation to the construction vocabulary.
    static void RegisterConstruction();

    // The pick list's table (not owned), key column (empty: the table's
    // first column), visible columns and title (empty: "Filtrage " + column).
    void SetSelection(sqlTable* table, const wxString& column, const wxString& visibleColumns, const wxString& title);
    void SetSelectionMode(int mode) { m_selectionMode = mode; }
    int GetSelectionMode() const { return m_selectionMode; }
    sqlTable* GetSelectionTable() const { return m_source.table; }
    const wxString& GetSelectionColumn() const { return m_source.column; }
    const wxString& GetSelectionTitle() const { return m_source.title; }
    const wxString& GetSelectionVisibleColumns() const { return m_source.visibleColumns; }

    wxString GetValue() const;
    // Sets the embedded text (its text-changed event is sent).
    void SetValue(const wxString& value);
    advTextCtrl* GetTextCtrl() const { return m_text; }
    // The validator moves the value through the field.
    wxTextCtrl* GetHeldText() const override;
    advButton* GetButton() const { return m_button; }

    void SetClickCallback(Callback callback) { m_clickCallback = std::move(callback); }
    // Run when the focus leaves the whole control (not when it moves to its button).
    void SetLeaveCallback(Callback callback) { m_leaveCallback = std::move(callback); }

    // The button shows "16x16_file.png" and chooses an image file (through
    // the prompt service's file choice) whose full path becomes the text.
    void SetImageFileMode();
    void ChooseImageFile(advTextCtrlButton* control);

    bool SetBackgroundColour(const wxColour& colour) override;
    bool SetForegroundColour(const wxColour& colour) override;
    bool SetFont(const wxFont& font) override;

protected:
    wxSize DoGetBestSize() const override;

private:
    void OnSize(wxSizeEvent& event);
    // Text at the left, button at the right end, when the size leaves room for both.
    void PlaceChildren(const wxSize& size);
    void OnButton(wxCommandEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void OnTextKillFocus(wxFocusEvent& event);
    // Opens the pick list; true when a choice was confirmed.
    bool OpenSelection();

    advTextCtrl* m_text = nullptr;
    advButton* m_button = nullptr;
    int m_selectionMode = SELECTION_NONE;
    advPickSource m_source;
    Callback m_clickCallback;
    Callback m_leaveCallback;

    wxDECLARE_DYNAMIC_CLASS(advTextCtrlButton);
};

// Picks several texts of a fixed list in a multiple-choice dialog; the text
// holds the chosen ones joined by ", ". Its drop-down and close-up events
// are queued, not processed at once.
class advTextCtrlButtonMultiChoice : public advTextCtrlButton
{
public:
    advTextCtrlButtonMultiChoice() = default;
    advTextCtrlButtonMultiChoice(const advContext& context, const wxArrayString& choices, const wxArrayInt& selected);

    bool CreateFromContext(const advContext& context, const wxArrayString& choices, const wxArrayInt& selected);
    void SetCaption(const wxString& caption) { m_caption = caption; }
    void SetMessage(const wxString& message) { m_message = message; }
    const wxArrayString& GetChoices() const { return m_choices; }

    void OnChoose(advTextCtrlButton* control);

    // The choices at the indexes, in the indexes' order, joined by ", ";
    // indexes outside the list are skipped.
    static wxString JoinChoices(const wxArrayString& choices, const wxArrayInt& indexes);
    // For each comma-separated part (trimmed), the index of the first equal
    // choice; parts matching none are skipped.
    static wxArrayInt ParseChoices(const wxArrayString& choices, const wxString& text);

private:
    wxArrayString m_choices;
    wxString m_caption;
    wxString m_message;

    wxDECLARE_DYNAMIC_CLASS(advTextCtrlButtonMultiChoice);
};
