/*
 * A button press in the grid asks the property for a new adapter, which goes back to that property
 * for its record and runs the browser on it modally.
 */
#include "advStringDialogProperty.h"

#include <wx/propgrid/propgrid.h>

#include "advContext.h"
#include "advTools.h"
#include "dialogGridBrowse.h"
#include "luaTable.h"

advStringDialogProperty::advStringDialogProperty(const wxString& label, const wxString& name, luaTable& record,
                                                 const wxString& title)
    : wxStringProperty(label, name, title), m_record(std::make_unique<luaTable>(luaTable::kReserve))
{
    m_record->CopyFrom(record, 0);
}

// Defined here because unique_ptr needs the complete luaTable to delete it, and the header only
// forward-declares that type.
advStringDialogProperty::~advStringDialogProperty() = default;

const wxPGEditor* advStringDialogProperty::DoGetEditorClass() const
{
    return wxPGEditor_TextCtrlAndButton;
}

wxPGEditorDialogAdapter* advStringDialogProperty::GetEditorDialog() const
{
    // The grid deletes the adapter once the click is handled, so each call must return a new one.
    return new advStringEditorDialogAdapter;
}

bool advStringEditorDialogAdapter::DoShowDialog(wxPropertyGrid* propGrid, wxPGProperty* property)
{
    auto* entry = dynamic_cast<advStringDialogProperty*>(property);
    if (!dynamic_cast<wxStringProperty*>(property) || !entry)
        return false;
    advContext context;
    context.SetParent(propGrid);
    dialogGridBrowse browser(context, &entry->GetRecord(), advStringDialogProperty::BrowseBaseHook::Get());
    return browser.ShowModal() == wxID_OK;
}
