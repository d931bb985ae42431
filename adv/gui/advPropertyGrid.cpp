// Property grid wrappers.
#include "advPropertyGrid.h"

#include "advContext.h"
#include "advPrompt.h"

wxIMPLEMENT_DYNAMIC_CLASS(advPropertyGridManager, wxPropertyGridManager);

advPropertyGridManager::advPropertyGridManager(const advContext& context)
{
    CreateFromContext(context);
}

bool advPropertyGridManager::CreateFromContext(const advContext& context)
{
    if (!Create(context.GetParent(), context.GetId(), context.GetPosition(), context.GetSize(), context.GetStyle(0),
                context.GetName("advPropertyGridManager")))
        return false;
    // -1 stands for "not set" and leaves the extra style as Create made it.
    const long extra = context.GetStyleEx(-1);
    if (extra != -1)
        SetExtraStyle(extra);
    return true;
}

bool advSingleChoiceDialogAdapter::DoShowDialog(wxPropertyGrid*, wxPGProperty*)
{
    // Without valid choices the list is empty, and the range check below then refuses whatever
    // answer comes back.
    const wxArrayString labels = m_choices.IsOk() ? m_choices.GetLabels() : wxArrayString();
    const int chosen = advPrompt::SingleChoice("Sélectionnez une ligne !", "Liste des options ...", labels, 0);
    // A negative answer, one out of range or an empty label returns false before SetValue, so the
    // adapter's value is not set.
    if (chosen < 0 || chosen >= static_cast<int>(labels.size()) || labels[static_cast<size_t>(chosen)].empty())
        return false;
    // The value handed back is the label's text, not its index.
    SetValue(wxVariant(labels[static_cast<size_t>(chosen)]));
    return true;
}

// The base is a plain string property, so the starting value need not be among the choices.
advSingleChoiceProperty::advSingleChoiceProperty(const wxString& label, const wxString& name,
                                                 const wxPGChoices& choices, const wxString& value)
    : wxStringProperty(label, name, value), m_choices(choices)
{
}
