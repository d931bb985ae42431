// A reference entry of the configuration dialog: a text property with a
// button, created from a label, a name, a parameter record and a title (the
// text it shows). It keeps its own deep copy of the record; its button opens
// the reference-table browser (dialogGridBrowse) on that copy through the
// entry's dialog adapter. Neither the button nor the text stores anything:
// the reference data is edited in the database by the browser, and the text
// is only a title.
//
// Main thread only.
#pragma once

#include <memory>

#include <wx/propgrid/editors.h>
#include <wx/propgrid/props.h>

#include "advHook.h"

class luaTable;
class myBase;

class advStringDialogProperty : public wxStringProperty
{
public:
    // `record` is copied (luaTable::CopyFrom); the caller keeps its own.
    advStringDialogProperty(const wxString& label, const wxString& name, luaTable& record, const wxString& title);
    ~advStringDialogProperty() override;

    const wxPGEditor* DoGetEditorClass() const override;
    wxPGEditorDialogAdapter* GetEditorDialog() const override;

    // The entry's own record, handed to the browser.
    luaTable& GetRecord() const { return *m_record; }

    // The competition database the entries' browsers open on (null: the
    // application's current one); tests install theirs with a Scope.
    using BrowseBaseHook = advHook<struct advStringDialogPropertyBaseTag, myBase*>;

private:
    std::unique_ptr<luaTable> m_record;
};

// What an entry's button runs: the browser over the property grid, modal,
// on the entry's record. True only when the browser ended with OK, which it
// never does, so the entry's value never changes.
class advStringEditorDialogAdapter : public wxPGEditorDialogAdapter
{
public:
    bool DoShowDialog(wxPropertyGrid* propGrid, wxPGProperty* property) override;
};
