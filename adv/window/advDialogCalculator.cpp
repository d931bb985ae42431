/*
 * Builds a modal calculator from a template and keeps one of three time fields computed from the
 * other two. The radio buttons decide which field is the result: OnChoice only switches the
 * enabled fields, while the tool and the loss of focus lead to Compute. The template may lack
 * controls, so HasControls guards the bindings and the computation, and the handlers bound under
 * it use the pointers without further tests.
 */
#include "advDialogCalculator.h"

#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include "advBitmap.h"
#include "advContext.h"
#include "advControlsEntry.h"

using advTimeCalculator::Computed;

namespace
{
// The base class creates the window in the initialiser list, so title and style have to be in the
// record by then. The copy leaves the caller's record alone, and Fit later replaces the 350 by 50
// size.
advContext CalculatorRecord(const advContext& context)
{
    advContext copy(context);
    copy.SetLabel("Calculatrice").SetStyle(wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER).SetSizeWH(350, 50);
    return copy;
}
} // namespace

advDialogCalculator::advDialogCalculator(const advContext& context) : advDialog(CalculatorRecord(context))
{
    SetIcon(advIcon("32x32_calc.png", wxBITMAP_TYPE_PNG));
    LoadTemplate("./res/res_chrono.xml", "root/panel", "name", "calculator");
    m_choiceStart = GetTemplateObject<wxRadioButton>("radio_hour_start");
    m_choiceFinish = GetTemplateObject<wxRadioButton>("radio_hour_finish");
    m_choiceTime = GetTemplateObject<wxRadioButton>("radio_time");
    m_start = GetTemplateObject<wxTextCtrl>("hour_start");
    m_finish = GetTemplateObject<wxTextCtrl>("hour_finish");
    m_time = GetTemplateObject<wxTextCtrl>("time");
    m_toolBar = GetTemplateObject<advToolBar>("tb");

    // The tool bar is not one of the controls HasControls asks for, so it is tested by itself.
    if (m_toolBar)
    {
        m_toolBar->SetToolBitmapSize(wxSize(32, 32));
        m_toolBar->AddToolBitmap(wxID_OK, "Calculer", advBitmap("32x32_calc.png", wxBITMAP_TYPE_PNG), "Calculer");
        m_toolBar->AddStretchableSpace();
        m_toolBar->AddToolBitmap(wxID_CANCEL, "Fermer", advBitmap("32x32_close.png", wxBITMAP_TYPE_PNG), "Fermer");
        m_toolBar->Realize();
    }

    if (HasControls())
    {
        // SetValue on a radio button sends no event, so OnChoice does not run and the matching
        // field states are set by hand.
        m_choiceTime->SetValue(true);
        m_start->Enable();
        m_finish->Enable();
        m_time->Disable();
        Bind(wxEVT_RADIOBUTTON, &advDialogCalculator::OnChoice, this);
        // Focus events do not travel up to the parent as radio button events do, so each field
        // needs its own binding.
        for (wxTextCtrl* field : {m_start, m_finish, m_time})
            field->Bind(wxEVT_KILL_FOCUS, &advDialogCalculator::OnLeave, this);
    }
    Bind(wxEVT_MENU, &advDialogCalculator::OnCompute, this, wxID_OK);
    Bind(wxEVT_MENU, &advDialog::OnCancel, this, wxID_CANCEL);
    Fit();
    Centre(wxBOTH | wxCENTRE_ON_SCREEN);
}

advDialogCalculator::~advDialogCalculator()
{
    // The fields lose the focus while they go, after this part of the dialog.
    if (HasControls())
        for (wxTextCtrl* field : {m_start, m_finish, m_time})
            field->Unbind(wxEVT_KILL_FOCUS, &advDialogCalculator::OnLeave, this);
}

bool advDialogCalculator::HasControls() const
{
    return m_choiceStart && m_choiceFinish && m_choiceTime && m_start && m_finish && m_time;
}

Computed advDialogCalculator::GetComputed() const
{
    if (m_choiceStart && m_choiceStart->GetValue())
        return Computed::Start;
    if (m_choiceFinish && m_choiceFinish->GetValue())
        return Computed::Finish;
    // Also the answer when the buttons are missing or none is selected.
    return Computed::Time;
}

// The result is null when the layout lacks the field; callers make sure of HasControls first.
wxTextCtrl* advDialogCalculator::FieldOf(Computed what) const
{
    switch (what)
    {
    case Computed::Start: return m_start;
    case Computed::Finish: return m_finish;
    case Computed::Time: break;
    }
    return m_time;
}

void advDialogCalculator::Compute()
{
    if (!HasControls())
        return;
    const Computed what = GetComputed();
    // All three texts are passed and `what` tells which one is the result. ChangeValue writes it
    // without sending a text event.
    FieldOf(what)->ChangeValue(
        advTimeCalculator::ComputeText(what, m_start->GetValue(), m_finish->GetValue(), m_time->GetValue()));
}

void advDialogCalculator::OnCompute(wxCommandEvent&)
{
    Compute();
}

void advDialogCalculator::OnChoice(wxCommandEvent& event)
{
    const int id = event.GetId();
    const Computed what = id == m_choiceStart->GetId()    ? Computed::Start
                          : id == m_choiceFinish->GetId() ? Computed::Finish
                                                          : Computed::Time;
    // Choosing the finish, for example, enables start and time and disables finish. Nothing is
    // computed yet: the old texts stay until a field is left or the tool is used.
    for (const Computed field : {Computed::Start, Computed::Finish, Computed::Time})
        FieldOf(field)->Enable(field != what);
}

void advDialogCalculator::OnLeave(wxFocusEvent& event)
{
    if (auto* field = dynamic_cast<wxTextCtrl*>(event.GetEventObject()))
    {
        // The text is normalised first because Compute reads it back from the field.
        field->ChangeValue(advTimeCalculator::Normalise(field->GetValue()));
        Compute();
    }
    // The native control needs the focus event too, for its own handling of the loss.
    event.Skip();
}
