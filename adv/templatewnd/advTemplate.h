// The template content of one window (panel, dialog, frame or scrolled
// window): the template console bound to the window whose client area it
// fills. Its generated Lua runs in an application host made as a template
// host (the template state with the window libraries), it measures and
// places real windows (static boxes and scrolled windows lay their own
// children out with a matrix of this template), and the window's code
// reaches the controls by name and reads and writes their values without
// knowing their kinds.
//
// Main thread only.
#pragma once

#include <wx/string.h>

#include "advTemplateConsole.h"

class advAutoCompleteFrame;
class advComboTable;
class advGrid;
class advGridAdministration;
class advGridMessage;
class advLedWnd;
class advScrolledWindow;
class advBannerWindow;
class luaApp;
class wxButton;
class wxCheckBox;
class wxCollapsiblePane;
class wxColourPickerCtrl;
class wxComboBox;
class wxDatePickerCtrl;
class wxHyperlinkCtrl;
class wxPropertyGridManager;
class wxRadioButton;
class wxSearchCtrl;
class wxSpinCtrl;
class wxStaticBox;
class wxStaticText;
class wxTextCtrl;
class wxTimePickerCtrl;
class wxToolBar;
class wxWindow;

class advTemplate : public advTemplateConsole
{
public:
    // The class factory's form: no parent window.
    advTemplate() = default;
    explicit advTemplate(wxWindow* parent, vpeEditorEngine* editor = nullptr);
    ~advTemplate() override;

    // Start-up: windows of the frame, dialog, panel and scrolled-window
    // classes get an advTemplate for their content from now on, and
    // templates measure and place real windows.
    static void Install();
    // The template vocabulary, the construction tables and the window key
    // tables, once; later calls do nothing.
    static void InitTables();
    // The first template of a panel, dialog or scrolled window met walking
    // up from the window through its parents (none is created); null when
    // none has one.
    static advTemplate* FindTemplateOfWindow(wxWindow* window);

    wxWindow* GetParent() const { return m_parent; }
    void SetParent(wxWindow* parent) { m_parent = parent; }

    // ---------------------------------------------------------------- Lua state
    // The application host, with "parent" (the window) and "tpl" set.
    luaAppConsole* GetLuaConsole(bool create = true) override;
    // Asks whether to stop: Yes writes the trace and stops the template, No
    // leaves it able to run again.
    void OnInstructionError(const wxArrayString& lines) override;
    virtual luaApp* GetLuaApp(bool create);

    // ---------------------------------------------------------------- layout
    bool ResolvesNested() const override { return true; }
    // The own matrix of a static box or scrolled window (none is created).
    advTemplateMatrix* GetContainerMatrix(wxObject* object) override;
    wxSize GetBestSize(wxObject* object) override;
    int GetBestHeight(wxObject* object) override;
    bool SetObjectRect(wxObject* object, const wxRect& rect) override;
    // Lays the content out in the parent and sizes the parent to it.
    void Fit();

    // ---------------------------------------------------------------- controls by name
    // The registered object of that class; null for an unknown name or an
    // object of another class.
    template <class T>
    T* GetObjectAs(const wxString& name) const
    {
        return dynamic_cast<T*>(GetObjectByName(name));
    }
    advBannerWindow* GetBannerWindow(const wxString& name) const;
    wxButton* GetButton(const wxString& name) const;
    wxCheckBox* GetCheckBox(const wxString& name) const;
    wxCollapsiblePane* GetCollapsiblePane(const wxString& name) const;
    wxColourPickerCtrl* GetColourPickerCtrl(const wxString& name) const;
    wxComboBox* GetComboBox(const wxString& name) const;
    advComboTable* GetComboTable(const wxString& name) const;
    wxDatePickerCtrl* GetDatePickerCtrl(const wxString& name) const;
    advGrid* GetGrid(const wxString& name) const;
    advGridAdministration* GetGridAdministration(const wxString& name) const;
    advGridMessage* GetGridMessage(const wxString& name) const;
    wxHyperlinkCtrl* GetHyperlinkCtrl(const wxString& name) const;
    advLedWnd* GetLedWnd(const wxString& name) const;
    wxPropertyGridManager* GetPropertyGridManager(const wxString& name) const;
    wxRadioButton* GetRadioButton(const wxString& name) const;
    advScrolledWindow* GetScrolledWindow(const wxString& name) const;
    wxSearchCtrl* GetSearchCtrl(const wxString& name) const;
    wxSpinCtrl* GetSpinCtrl(const wxString& name) const;
    wxStaticBox* GetStaticBox(const wxString& name) const;
    wxStaticText* GetStaticText(const wxString& name) const;
    wxTextCtrl* GetTextCtrl(const wxString& name) const;
    wxTimePickerCtrl* GetTimePickerCtrl(const wxString& name) const;
    wxToolBar* GetToolBar(const wxString& name) const;

    // False when the name names no window.
    bool EnableWindow(const wxString& name, bool enable);
    bool SetFocus(const wxString& name);

    // ---------------------------------------------------------------- values by name
    // Empty with a report for an unknown name.
    wxString GetValue(const wxString& name);
    wxString GetValueOr(const wxString& name, const wxString& def);
    // False for an unknown name.
    bool SetValue(const wxString& name, const wxString& value);
    // By control kind: combo over a table, combo box, text and search
    // controls, and those with a button (their text), spin control (its
    // value in decimal), static text (its label); anything else an empty
    // text, or false, with a report.
    static wxString GetValueOfObject(wxObject* object);
    static bool SetValueOfObject(wxObject* object, const wxString& value);

    // Gives every registered search field (also the one of a search field
    // with a list button) the completion pop-up and, when not empty, the
    // column; returns how many were given it. Owners call it with a null
    // pop-up when they go.
    int SetSearchTarget(advAutoCompleteFrame* target, const wxString& column);

protected:
    luaAppConsole* NewLuaConsole() override;

private:
    // The client rectangle of the parent of the matrix's template; false
    // (reported) when the matrix belongs to no window template.
    static bool GetOwnerClientRect(advTemplateMatrix* matrix, wxRect& rect);

    wxWindow* m_parent = nullptr;

    wxDECLARE_DYNAMIC_CLASS(advTemplate);
};
