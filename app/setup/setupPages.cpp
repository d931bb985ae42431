/*
 * Gives the editor's pages their common plumbing between named layout controls, the layout's
 * script console and the sqlTable rows behind completion. Text access goes through one pair of
 * functions that treats page-engine windows and ordinary controls alike. For completion, Complete
 * decides whether to search, its callback refills a reusable table through FillMatching, and
 * FillChosenLicence later copies the picked row into a group of fields sharing a name tail. Most
 * functions accept a null layout, window or base and then do nothing or return an empty result.
 */
#include "setupPages.h"

#include <lua.hpp>

#include <wx/utils.h>

#include "advAutoCompleteFrame.h"
#include "advBitmap.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advDialog.h"
#include "advPanel.h"
#include "advSearchCtrl.h"
#include "advString.h"
#include "advTemplate.h"
#include "dialogEntete.h"
#include "luaAppConsole.h"
#include "luaArgs.h"
#include "myBase.h"
#include "sqlRecord.h"
#include "sqlTable.h"
#include "vpeContext.h"
#include "vpeEditor.h"
#include "vpeObject.h"

namespace setupPages
{
void AddSaveCancelTools(advToolBar* bar, const wxString& cancelHelp, const wxString& cancelLabel)
{
    if (!bar)
        return;
    bar->AddToolBitmap(wxID_OK, "Enregistrer", advBitmap("32x32_ok.png", wxBITMAP_TYPE_PNG), "Enregistrer (F2)");
    bar->AddStretchableSpace();
    bar->AddToolBitmap(wxID_CANCEL, cancelLabel, advBitmap("vpe32x32_close.png", wxBITMAP_TYPE_PNG), cancelHelp);
    // Realize lays out the tools added so far, so it has to come after the last one.
    bar->Realize();
}

void DetachSearchFields(advTemplateConsole* layout)
{
    // The target is reset only when the layout is an advTemplate; another kind of console, or
    // null, is left alone.
    if (auto* window = dynamic_cast<advTemplate*>(layout))
        window->SetSearchTarget(nullptr, wxString());
}

luaAppConsole* SetDriver(advTemplateConsole* layout, myBase* base)
{
    luaAppConsole* console = layout ? layout->GetLuaConsole(true) : nullptr;
    if (console && base)
    {
        luaTools::PushSqlBaseEngine(console->GetState(), 0, base, base->GetEngine());
        // lua_setglobal pops the pushed handle, which leaves the Lua stack as it was.
        lua_setglobal(console->GetState(), "driver");
    }
    return console;
}

void ReleaseDriver(advTemplateConsole* layout)
{
    // Asks for the console with false, where SetDriver passes true, and does nothing when there is
    // none to clear.
    if (luaAppConsole* console = layout ? layout->GetLuaConsole(false) : nullptr)
        console->SetGlobalNil("driver");
}

wxString CodeWithoutPrefix(const wxString& code)
{
    // Drops three characters whatever they are; a code of three characters or fewer gives an empty
    // text.
    return code.Mid(3);
}

wxString CodeWithPrefix(const wxString& typed)
{
    // Works on a trimmed copy: " 45 " gives "KVB45" and blanks alone give an empty text. The
    // prefix is added unconditionally, so the typed code must come without it.
    const wxString code = wxString(typed).Trim(true).Trim(false);
    return code.empty() ? wxString() : "KVB" + code;
}

void SetCode(sqlRecord& record, const wxString& column, const wxString& typed)
{
    const wxString code = CodeWithPrefix(typed);
    // A blank entry is stored as null, so a bare "KVB" never reaches the column.
    if (code.empty())
        record.SetNullByName(column, true);
    else
        record.SetByName(column, code);
}

wxString TextOf(advTemplateConsole* layout, const wxString& name)
{
    wxObject* control = layout ? layout->GetObjectByName(name) : nullptr;
    // A page-engine window keeps its text in an inner text object, so it is read through LabelText
    // instead of the generic control value.
    if (dynamic_cast<vpeEditor*>(control))
        return LabelText(control);
    return control ? advTemplate::GetValueOfObject(control) : wxString();
}

void SetTextOf(advTemplateConsole* layout, const wxString& name, const wxString& text)
{
    wxObject* control = layout ? layout->GetObjectByName(name) : nullptr;
    if (dynamic_cast<vpeEditor*>(control))
        SetLabelText(control, text);
    else if (control)
        advTemplate::SetValueOfObject(control, text);
}

vpeEditor* NewRowLabel(wxWindow* parent, const wxString& text)
{
    vpeContext style(1);
    style.SetBackgroundColorStart(vpeColor(242, 242, 0))
        .SetBackgroundColorEnd(vpeColor(224, 224, 0))
        .SetBackgroundMode(vpeContext::ParseBackgroundMode("gradient_line_vert"))
        .SetFontSize(11)
        .SetFontWeight(vpeContext::ParseFontWeight("bold"))
        .SetFontColor(vpeColor(0, 0, 0))
        .SetAlignHorz(vpeContext::ParseAlign("center_horizontal"))
        .SetBorder(15);
    style.SetTextObject(text);
    advContext record;
    record.SetParent(parent);
    return vpeEditor::CreateTextWindow(record, &style);
}

wxString LabelText(const wxObject* window)
{
    const auto* editor = dynamic_cast<const vpeEditor*>(window);
    // Looks at object 0 only; a window of another class, or a first object that is not text, gives
    // an empty result.
    const auto* object = editor ? dynamic_cast<const vpeObjectText*>(editor->GetObjectText(0)) : nullptr;
    return object ? object->GetText() : wxString();
}

bool SetLabelText(wxObject* window, const wxString& text)
{
    auto* editor = dynamic_cast<vpeEditor*>(window);
    auto* object = editor ? dynamic_cast<vpeObjectText*>(editor->GetObjectText(0)) : nullptr;
    if (!object)
        return false;
    object->SetLabel(text);
    return true;
}

sqlTable* FillMatching(myBase& base, const sqlTable& source, const wxString& name, const wxString& column,
                       const wxString& text, const wxString& visible)
{
    // The target table is kept in the base and reused by later searches. Its columns and visible
    // columns are fixed by the first call, so a different `visible` later has no effect. `name`
    // must not be the source's own name in this base, or the source would be emptied before it is
    // read.
    sqlTable* target = base.GetTable(name);
    if (!target)
    {
        target = new sqlTable(source, false, true, false, true);
        target->SetName(name);
        base.AddTable(target);
        if (!visible.empty())
            target->SetVisibleColumns(visible);
    }
    target->RemoveAllRows();
    // The target's single record serves as a buffer: each matching row is copied into it, then
    // appended. With codes "A10", "B10" and "B2", the text "10" keeps the first two in source
    // order.
    sqlRecord* record = target->GetRecord();
    for (int row = 0; row < source.GetNbRows(); ++row)
        if (source.GetCellByName(column, row).Contains(text))
        {
            source.CopyRowToRecord(row, record);
            target->AddRow(record);
        }
    return target;
}

void Complete(advAutoCompleteFrame* frame, myBase* base, const wxString& text,
              const std::function<void(const wxString& column)>& fill)
{
    if (!frame || !base)
        return;
    if (text.empty())
    {
        frame->Hide();
        return;
    }
    wxBusyCursor busy;
    // When the pop-up's owner is not an advSearchCtrl, `fill` still runs but receives an empty
    // column name.
    auto* owner = dynamic_cast<advSearchCtrl*>(frame->GetOwner());
    fill(owner ? owner->GetAutoCompleteColumn() : wxString());
    // Rows are refilled before the pop-up opens; while it is already shown, further typing only
    // refills it. It opens even if nothing matched.
    if (!frame->IsShown())
        frame->Popup();
}

void CompleteDevices(advAutoCompleteFrame& frame, myBase& base, const wxString& text)
{
    // Without a device table the pop-up keeps the table it had.
    if (const sqlTable* devices = base.GetTableHomologationChrono())
        frame.SetTable(FillMatching(base, *devices, "autocomplete_Chrono", "code", text, "code,label,company"), "code");
}

wxString Numbered(const wxString& name, int number)
{
    return name + advString::FromInt(number);
}

wxString NameOf(advTemplateConsole* layout, const wxObject* object)
{
    if (!layout || !object)
        return wxString();
    // Compares pointers, not contents; an object registered under several names yields the first
    // one met.
    for (const auto& [name, registered] : layout->GetObjectNames())
        if (registered == object)
            return name;
    return wxString();
}

Licence LicenceOf(const sqlTable& licences, int row, const wxString& entity)
{
    // The row is not checked here; FillChosenLicence verifies its range before calling.
    Licence licence;
    licence.code = CodeWithoutPrefix(licences.GetCellByName("Code_coureur", row));
    licence.nom = licences.GetCellByName("Nom", row);
    licence.prenom = licences.GetCellByName("Prenom", row);
    licence.nation = licences.GetCellByName(entity == "KVB" ? "Code_comite" : "Code_nation", row);
    return licence;
}

void FillChosenLicence(wxWindow* page, int row, const wxString& entity,
                       const std::function<wxString(const wxString& owner)>& tailOf)
{
    auto* editor = dynamic_cast<dialogEntete*>(advDialog::FindDialog(page));
    advAutoCompleteFrame* frame = editor ? editor->GetAutoCompleteFrame() : nullptr;
    // The row number refers to the editor's own base, not to the page's copy. A non-null frame
    // implies a non-null editor, which makes the second test's dereference valid.
    const sqlTable* licences = frame && editor->GetBase() ? editor->GetBase()->GetTable("Coureur") : nullptr;
    auto* panel = dynamic_cast<advPanel*>(page);
    if (!frame || !licences || !panel || row < 0 || row >= licences->GetNbRows() || !frame->GetOwner())
        return;
    advTemplateConsole* layout = panel->GetTemplate(false);
    // The tail picks the group to fill: for a tail "_2" the licence goes to "code_2", "nom_2",
    // "prenom_2" and "nation_2".
    const wxString tail = tailOf(NameOf(layout, frame->GetOwner()));
    if (tail.empty())
        return;
    // Every early return lies above this line, so the pop-up cannot be left inactive. The licence
    // is copied into strings before the first field changes.
    frame->SetActive(false);
    const Licence licence = LicenceOf(*licences, row, entity);
    SetTextOf(layout, "code" + tail, licence.code);
    SetTextOf(layout, "nom" + tail, licence.nom);
    SetTextOf(layout, "prenom" + tail, licence.prenom);
    SetTextOf(layout, "nation" + tail, licence.nation);
    frame->SetActive(true);
}
} // namespace setupPages
