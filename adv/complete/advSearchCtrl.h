// The search field of the program's lists. While the user types it either
// steers an attached completion pop-up (advAutoCompleteFrame) — it asks the
// pop-up to open on every change of its text and owns the keyboard while the
// pop-up is shown: Up and Down move the grid's selection, Enter picks the
// selected row, Escape and Tab close — or, with no pop-up attached, gives its
// whole text to its parent on every change (advEVT_SEARCH_TEXT). Typed
// characters go through the text field's character filter; setting the text
// from the program never opens the pop-up.
//
// Main thread only.
#pragma once

#include <wx/srchctrl.h>

#include "advContext.h"

class advAutoCompleteFrame;
class wxFocusEvent;
class wxKeyEvent;

// Command event: id = the control's, client data = the control, string = its
// whole text; processed at once by the parent.
wxDECLARE_EVENT(advEVT_SEARCH_TEXT, wxCommandEvent);

class advSearchCtrl : public wxSearchCtrl
{
public:
    advSearchCtrl() = default;
    explicit advSearchCtrl(const advContext& context);
    // Parent, id, value as the initial text, position, size, style (0 by
    // default), validator and name ("advSearchCtrl"); then the record's
    // filter and maximum length. False (no handler bound) on failure.
    bool CreateFromContext(const advContext& context);
    // Registers the kind "searchctrl" and its creation with the record.
    static void RegisterConstruction();

    // Attaches the pop-up (null detaches it); a non-empty column is stored.
    // The pop-up is not owned: its owner detaches it before it goes.
    void SetAutoComplete(advAutoCompleteFrame* frame, const wxString& column);
    advAutoCompleteFrame* GetAutoComplete() const { return m_frame; }
    wxString GetAutoCompleteColumn() const { return m_column; }
    void SetAutoCompleteColumn(const wxString& column) { m_column = column; }
    // The attached pop-up's activity flag; nothing without a pop-up.
    void SetAutoCompleteActive(bool active);
    bool IsAutoCompleteActive() const;

    void SetCharFilter(advCharFilter filter) { m_charFilter = filter; }
    advCharFilter GetCharFilter() const { return m_charFilter; }

    // Sets the text without opening the pop-up (its activity is kept).
    void SetValue(const wxString& text) override;

    void OnText(wxCommandEvent& event);
    void OnChar(wxKeyEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnKillFocus(wxFocusEvent& event);

private:
    // The attached pop-up when it is active and shown.
    advAutoCompleteFrame* ShownFrame() const;

    advCharFilter m_charFilter = advCHAR_FILTER_NONE;
    wxString m_column;
    advAutoCompleteFrame* m_frame = nullptr;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(advSearchCtrl);
};
