// The floating pop-up that offers candidate rows for a text or search field
// while the user types: a read-only grid of rows and, on request, a tool bar
// with a validate and a quit button. The pop-up does not search: Open raises
// advEVT_AUTOCOMPLETE on the pop-up with the typed text, and the window that
// created it fills the grid and shows it. A picked row has the text of the
// pop-up's column copied into the served field (its owner), which then
// receives advEVT_AUTOCOMPLETE_SELECTED with the row.
//
// Main thread only.
#pragma once

#include <vector>

#include <wx/weakref.h>

#include "advFrame.h"

class advContext;
class advGrid;
class sqlTable;
class wxGridEvent;
class wxToolBar;

// The search request: string = the typed text, client data = the owner, id 0.
wxDECLARE_EVENT(advEVT_AUTOCOMPLETE, wxCommandEvent);
// A row was picked: int = the row, client data = the pop-up, id 0; processed
// by the owner, so it reaches the owner's parents as a command event.
wxDECLARE_EVENT(advEVT_AUTOCOMPLETE_SELECTED, wxCommandEvent);

class advAutoCompleteFrame : public advFrame
{
public:
    // The tools of the tool bar (extra style 1).
    static constexpr int idValidate = 5100;
    static constexpr int idQuit = 5101;
    // The smallest height of the placed pop-up.
    static constexpr int kMinHeight = 160;

    advAutoCompleteFrame() = default;
    explicit advAutoCompleteFrame(const advContext& context);

    // Creates the frame hidden (default style wxBORDER_THEME |
    // wxFRAME_FLOAT_ON_PARENT | wxFRAME_TOOL_WINDOW, name
    // "advAutoCompleteFrame"), its column from the record's value column, the
    // grid "grid" and, with extra style 1, the tool bar "tb".
    bool CreateFromContext(const advContext& context);

    // Remembers the owner and lets the creating window fill the grid; false
    // (no event) without an owner.
    virtual bool Open(wxWindow* owner, const wxString& text);
    // Copies the row's text of the column into the owner, focuses it, tells
    // it, and hides the pop-up; false without a grid or for a row outside it.
    virtual bool SelectRow(int row);
    // Sizes and places the pop-up above or below its parent window.
    virtual void Place();
    // SelectRow of the first selected row; false when none is selected.
    virtual bool ValidateSelection();

    advGrid* GetGrid() const;
    wxToolBar* GetToolBar() const;
    wxWindow* GetOwner() const { return m_owner.get(); }
    bool IsActive() const { return m_active; }
    void SetActive(bool active) { m_active = active; }
    bool IsFilling() const { return m_filling; }
    void SetFilling(bool filling) { m_filling = filling; }
    // While busy (the creating window is filling the grid on its own), a
    // cell selection in the grid picks no row.
    bool IsBusy() const { return m_busy; }
    void SetBusy(bool busy) { m_busy = busy; }
    wxString GetColumn() const { return m_column; }
    void SetColumn(const wxString& column) { m_column = column; }

    // Gives the grid the table (true), or refreshes its rows when it already
    // shows it (false). Without a table or grid: reported, false.
    bool SetTable(sqlTable* table, const wxString& column);
    // Shows the pop-up in the grid's pop-up rectangle for the owner.
    void Popup();

    // What Place computes, from the parent's and the display's screen
    // rectangles, the visible columns' widths in characters, the row count,
    // the character size and the scroll bars' thickness.
    struct Metrics
    {
        wxRect parent;
        wxRect display;
        std::vector<int> columnChars;
        int rows = 0;
        wxSize charSize;
        int hScrollHeight = 0;
        int vScrollWidth = 0;
    };
    static wxRect ComputePlace(const Metrics& metrics);

private:
    void OnGridSelectCell(wxGridEvent& event);
    void OnGridKeyDown(wxKeyEvent& event);
    wxWindow* FindContent(const wxString& name) const;

    wxString m_column;
    bool m_filling = false;
    bool m_active = false;
    bool m_busy = false;
    // The served field; it may go before the pop-up.
    wxWeakRef<wxWindow> m_owner;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(advAutoCompleteFrame);
};
