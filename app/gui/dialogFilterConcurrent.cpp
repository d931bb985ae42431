/*
 * Lets the user build a filter on competitors from lists and typed limits, then checks it against
 * the context's table before accepting it. The constructor loads the panel and ties each picker to
 * a list that is fetched when its button is pressed. OnValidate has the rules turn the texts into
 * a filter and a description, and keeps them only if the table accepts the filter. Scripts reach
 * the dialog through the function Install registers, C++ callers through FilterConcurrents.
 */
#include "dialogFilterConcurrent.h"

#include <wx/textctrl.h>
#include <wx/valnum.h>
#include <wx/valtext.h>

#include "advBitmap.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advPrompt.h"
#include "advTemplateConsole.h"
#include "advTextCtrlButton.h"
#include "advTools.h"
#include "luaAppConsole.h"
#include "myAppLuaWnd.h"
#include "sqlTable.h"

namespace
{
advContext FilterRecord(const advContext& context)
{
    advContext copy(context);
    copy.SetLabel("Filtrage des Concurrents").SetStyle(wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER).SetSizeWH(640, -1);
    return copy;
}

// The filter is read while the dialog still exists, as it is destroyed on return.
myAppLuaWnd::FilterResult ShowForScript(const advContext& context, int mode)
{
    dialogFilterConcurrent dialog(context, mode);
    const int modal = dialog.ShowModal();
    return {modal, dialog.GetFilter()};
}
} // namespace

dialogFilterConcurrent::dialogFilterConcurrent(const advContext& context, int flags)
    : advDialog(FilterRecord(context)), m_flags(flags)
{
    SetIcon(advIcon("32x32_juges.png", wxBITMAP_TYPE_PNG));
    // The panel shows its title field when the global "title" is true.
    if (m_flags & FLAG_TITLE)
        if (luaAppConsole* console = GetTemplate(true)->GetLuaConsole(true))
            console->SetGlobalBool("title", true);
    // The panel is loaded after the global is set, since its title field depends on it.
    LoadTemplate("./res/res.xml", "root/panel", "name", "filter_concurrent");

    // Without a table the dialog still opens: the pickers get no list and the filter is accepted
    // without a trial.
    m_table = context.GetSqlTable();
    advTools::Assert(m_table != nullptr);

    for (const myFilterRules::Criterion& picker : myFilterRules::Pickers())
    {
        auto* control = GetTemplateObject<advTextCtrlButton>(picker.control);
        if (!control)
            continue;
        // A column the table lacks offers no list: its button does nothing.
        if (!m_table || m_table->GetIndexColumn(picker.column) < 0)
            continue;
        control->SetSelectionMode(advTextCtrlButton::SELECTION_MULTIPLE);
        const wxString column = picker.column;
        const bool concurrent = wxString(picker.control) == myFilterRules::kConcurrentControl;
        // The column and the flag are captured by value because the handler runs long after the
        // loop's variables are gone.
        control->Bind(wxEVT_COMBOBOX_DROPDOWN, [this, control, column, concurrent](wxCommandEvent&) {
            if (concurrent)
                BindConcurrentList(control);
            else
                BindPickerList(control, column);
        });
    }

    // The validators only restrict what is typed; the texts are read by the
    // rules at validation, "," or "." alike for the points.
    for (const char* name : {"dossard_min", "dossard_max", "an_min", "an_max"})
        if (auto* entry = GetTemplateObject<wxTextCtrl>(name))
            entry->SetValidator(wxIntegerValidator<int>());
    for (const char* name : {"point_min", "point_max"})
        if (auto* entry = GetTemplateObject<wxTextCtrl>(name))
        {
            wxTextValidator decimals(wxFILTER_INCLUDE_CHAR_LIST);
            decimals.SetCharIncludes("0123456789.,-+");
            entry->SetValidator(decimals);
        }

    if (auto* bar = GetTemplateObject<advToolBar>("tb"))
    {
        advDialog::AddValidateCancelTools(bar);
    }
    Bind(wxEVT_MENU, &dialogFilterConcurrent::OnValidate, this, wxID_OK);
    Bind(wxEVT_MENU, &advDialog::OnCancel, this, wxID_CANCEL);
    SetValidateCancelKeys();
    Fit();
    Centre(wxBOTH | wxCENTRE_ON_SCREEN);
}

dialogFilterConcurrent::~dialogFilterConcurrent() = default;

wxString dialogFilterConcurrent::GetTitle() const
{
    const auto* title = GetTemplateObject<wxTextCtrl>("title");
    return title ? title->GetValue() : wxString();
}

// For every picker but the competitors' one: the list comes from m_lists for that column, and a
// null list leaves the control as it is.
void dialogFilterConcurrent::BindPickerList(advTextCtrlButton* control, const wxString& column)
{
    if (sqlTable* list = m_lists.Get(m_table, column))
        control->SetSelection(list, wxString(), wxString(), wxString());
}

// Uses the table itself, with several columns shown, instead of a list for one column.
void dialogFilterConcurrent::BindConcurrentList(advTextCtrlButton* control)
{
    if (m_table)
        control->SetSelection(m_table, "Code_coureur", myFilterRules::kConcurrentColumns,
                              myFilterRules::kConcurrentTitle);
}

void dialogFilterConcurrent::OnValidate(wxCommandEvent& event)
{
    (void)event;
    // The reader looks for a picker first, then for a plain text field. False tells the rules that
    // the panel has no control of that name.
    const myFilterRules::Filter built = myFilterRules::BuildFilter([this](const wxString& name, wxString& text) {
        if (const auto* picker = GetTemplateObject<advTextCtrlButton>(name))
            text = picker->GetValue();
        else if (const auto* entry = GetTemplateObject<wxTextCtrl>(name))
            text = entry->GetValue();
        else
            return false;
        return true;
    });
    // An empty filter needs no trial and is accepted as it is.
    if (m_table && !built.filter.empty())
    {
        // With flag 2 the filter is only tried: the table keeps its rows.
        wxString error;
        // A negative result means the filter was refused: the box shows the error and the dialog
        // stays open, with m_filter and m_description unchanged.
        if (myFilterRules::ApplyFilter(*m_table, built.filter, (m_flags & FLAG_NO_FILTER) != 0, error) < 0)
        {
            advPrompt::Box("Filtre invalide : " + error, "Filtrage des Concurrents", wxOK | wxICON_ERROR);
            return;
        }
    }
    m_filter = built.filter;
    m_description = built.description;
    EndModal(wxID_OK);
}

// Must run before a script asks for the dialog, since it hands over the function that creates it.
void dialogFilterConcurrent::Install()
{
    myAppLuaWnd::SetFilterConcurrentMaker(&ShowForScript);
}

int dialogFilterConcurrent::FilterConcurrents(wxWindow* parent, const sqlTable& table, std::vector<int>& shown,
                                              bool& filtered)
{
    // Both results are reset first, so a cancelled dialog leaves no rows from an earlier call.
    shown.clear();
    filtered = false;
    // The filter is applied to this copy and the caller's table keeps its rows. It is declared
    // before the dialog, which holds a pointer to it, and so is destroyed after it.
    sqlTable copy(table, true, true, true, true);
    advContext context;
    context.SetParent(parent).SetSqlTable(&copy);
    dialogFilterConcurrent dialog(context, 0);
    const int modal = dialog.ShowModal();
    // A drop in the row count is the sign that something was filtered. If 120 rows stay 120, shown
    // is empty and filtered false even after wxID_OK, so callers must test filtered before using
    // shown.
    if (modal == wxID_OK && copy.GetNbRows() < table.GetNbRows())
    {
        shown = myFilterRules::KeptRows(table, copy);
        filtered = true;
    }
    return modal;
}
