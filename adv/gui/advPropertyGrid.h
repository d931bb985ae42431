// Property grids built from a construction record, and the text property
// whose value may also be picked from a fixed list in a small dialog.
#pragma once

#include <wx/propgrid/editors.h>
#include <wx/propgrid/manager.h>
#include <wx/propgrid/props.h>

class advContext;

class advPropertyGridManager : public wxPropertyGridManager
{
public:
    advPropertyGridManager() = default;
    explicit advPropertyGridManager(const advContext& context);
    // Style 0 and the name "advPropertyGridManager" unless the record says.
    bool CreateFromContext(const advContext& context);

    wxDECLARE_DYNAMIC_CLASS(advPropertyGridManager);
};

// The button of a single-choice property: asks (through the prompt service)
// for one of the property's choices; the chosen label becomes the value.
class advSingleChoiceDialogAdapter : public wxPGEditorDialogAdapter
{
public:
    explicit advSingleChoiceDialogAdapter(const wxPGChoices& choices) : m_choices(choices) {}
    bool DoShowDialog(wxPropertyGrid* grid, wxPGProperty* property) override;

private:
    const wxPGChoices& m_choices;
};

// A text property: any text may be typed, or one of the choices picked with
// the button beside the box.
class advSingleChoiceProperty : public wxStringProperty
{
public:
    advSingleChoiceProperty(const wxString& label, const wxString& name, const wxPGChoices& choices,
                            const wxString& value = wxString());

    const wxPGEditor* DoGetEditorClass() const override { return wxPGEditor_TextCtrlAndButton; }
    wxPGEditorDialogAdapter* GetEditorDialog() const override { return new advSingleChoiceDialogAdapter(m_choices); }
    const wxPGChoices& GetChoicesList() const { return m_choices; }

private:
    wxPGChoices m_choices;
};
