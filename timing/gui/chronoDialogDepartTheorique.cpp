/*
 * Collects three integers and lets the dialog end with ID_VALIDATE only while all of them parse.
 * Each text change runs OnText, which sets the state of the validate tool from CanValidate;
 * OnValidate repeats the same test before closing. No value is stored: Read parses the control's
 * text on demand, so the caller must fetch the values before destroying the dialog.
 */
#include "chronoDialogDepartTheorique.h"

#include <wx/accel.h>
#include <wx/textctrl.h>
#include <wx/valnum.h>

#include "advBitmap.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advString.h"
#include "advTools.h"

namespace
{
// CanValidate requires every field named here, so a name missing from the layout keeps validation
// off.
const char* const kFields[] = {"sequence_ref", "dossard_min", "dossard_max"};

advContext DepartRecord(const advContext& context)
{
    advContext copy(context);
    copy.SetLabel(wxString::FromUTF8("Génération Théorique des Départs"))
        .SetStyle(wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER)
        .SetSize(wxSize(300, -1));
    return copy;
}
} // namespace

chronoDialogDepartTheorique::chronoDialogDepartTheorique(const advContext& context, int sequence)
    : advDialog(DepartRecord(context))
{
    SetIcon(advIcon("32x32_start.png", wxBITMAP_TYPE_PNG));
    LoadTemplate("./res/res.xml", "root/panel", "name", "depart_theorique");
    for (const char* name : kFields)
        if (auto* field = GetTemplateObject<wxTextCtrl>(name))
        {
            // Without a variable attached, the validator only filters what is typed; it transfers
            // no value.
            field->SetValidator(wxIntegerValidator<int32_t>());
            field->Bind(wxEVT_TEXT, &chronoDialogDepartTheorique::OnText, this);
        }
    if (auto* bar = GetTemplateObject<advToolBar>("tb"))
    {
        bar->AddToolBitmap(ID_VALIDATE, "Valider", advBitmap("32x32_ok.png", wxBITMAP_TYPE_PNG), "Valider");
        bar->AddStretchableSpace();
        bar->AddToolBitmap(ID_CANCEL, "Annuler", advBitmap("vpe32x32_close.png", wxBITMAP_TYPE_PNG), "Annuler");
        bar->Realize();
    }
    Bind(wxEVT_MENU, &chronoDialogDepartTheorique::OnValidate, this, ID_VALIDATE);
    Bind(wxEVT_MENU, &chronoDialogDepartTheorique::OnCancel, this, ID_CANCEL);
    // The accelerators send the same menu ids as the tools, so keys and clicks share the two
    // handlers.
    wxAcceleratorEntry keys[3];
    keys[0].Set(wxACCEL_NORMAL, WXK_RETURN, ID_VALIDATE);
    keys[1].Set(wxACCEL_NORMAL, WXK_NUMPAD_ENTER, ID_VALIDATE);
    keys[2].Set(wxACCEL_NORMAL, WXK_ESCAPE, ID_CANCEL);
    SetAcceleratorTable(wxAcceleratorTable(3, keys));
    // Setting the first field's text runs the enabling check.
    if (auto* reference = GetTemplateObject<wxTextCtrl>("sequence_ref"))
        reference->SetValue(advString::FromInt(sequence));
    // The direct call covers a layout without "sequence_ref", where no text event would set the
    // tool's state. It has to follow the creation of the tool bar.
    wxCommandEvent check;
    OnText(check);
    Fit();
    Centre(wxBOTH);
}

bool chronoDialogDepartTheorique::CanValidate() const
{
    for (const char* name : kFields)
    {
        const auto* field = GetTemplateObject<wxTextCtrl>(name);
        long value = 0;
        // Surrounding blanks are accepted: " 12 " parses as 12, while "" and "12a" fail.
        if (!field || !field->GetValue().Strip(wxString::both).ToLong(&value))
            return false;
    }
    return true;
}

int chronoDialogDepartTheorique::Read(const char* name) const
{
    const auto* field = GetTemplateObject<wxTextCtrl>(name);
    long value = 0;
    const bool filled = field && field->GetValue().Strip(wxString::both).ToLong(&value);
    // Only text that does not parse raises the assertion. Where long has 64 bits, 3000000000
    // parses but exceeds INT32_MAX, so it gives -1 without one.
    if (!advTools::Assert(filled) || value < INT32_MIN || value > INT32_MAX)
        return -1;
    return static_cast<int>(value);
}

void chronoDialogDepartTheorique::OnText(wxCommandEvent& event)
{
    if (auto* bar = GetTemplateObject<advToolBar>("tb"))
        bar->EnableTool(ID_VALIDATE, CanValidate());
    // Skipping lets the text event go on to the control's other handlers.
    event.Skip();
}

void chronoDialogDepartTheorique::OnValidate(wxCommandEvent&)
{
    // Enter reaches here whatever the tool's state.
    if (!CanValidate())
        return;
    // EndModal is valid only during ShowModal; shown any other way, the dialog stays open.
    if (IsModal())
        EndModal(ID_VALIDATE);
}

void chronoDialogDepartTheorique::OnCancel(wxCommandEvent&)
{
    if (IsModal())
        EndModal(ID_CANCEL);
}
