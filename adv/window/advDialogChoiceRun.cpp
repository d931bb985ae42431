/*
 * Builds a dialog in code that asks for a run number and two options, laid out in a grid of four
 * rows. The getters read the controls directly, so the answers stay available after the modal loop
 * for as long as the dialog object lives. OnValidate ends the loop and stores the two options
 * through advRunChoice; cancelling goes through the base class and stores nothing.
 */
#include "advDialogChoiceRun.h"

#include <wx/gbsizer.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "advAppServices.h"
#include "advBitmap.h"
#include "advContext.h"
#include "advControls.h"
#include "advControlsEntry.h"
#include "advDialogRules.h"

namespace
{
// The 64 by 64 size is only a start: Fit sets the real one once the controls exist.
advContext ChoiceRecord(const advContext& context)
{
    advContext copy(context);
    copy.SetLabel(L"Mode Chronométrage").SetSizeWH(64, 64);
    return copy;
}
} // namespace

advDialogChoiceRun::advDialogChoiceRun(const advContext& context, int runCount) : advDialog(ChoiceRecord(context))
{
    SetIcon(advIcon("32x32_chrono.png", wxBITMAP_TYPE_PNG));
    // The corrected count feeds both the label and the upper limit of the spin control. With at
    // least one run, the range starting at 1 is never empty: a count of 0 gives 1 to 1.
    const int runs = advRunChoice::RunCount(runCount);
    auto* grid = new wxGridBagSizer(0, 0);

    m_label =
        new wxStaticText(this, wxID_ANY, advRunChoice::RunLabel(runs), wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT);
    grid->Add(m_label, wxGBPosition(0, 0), wxDefaultSpan, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 4);
    m_run = new advSpinCtrl(
        advContext().SetParent(this).SetStyle(wxSP_ARROW_KEYS | wxALIGN_RIGHT).SetMin(1).SetMax(runs).SetName("run"));
    m_run->SetValue(1);
    // Room for the number and the toolkit's arrows, which the control's own
    // best width leaves out here.
    m_run->SetMinSize(m_run->GetSizeFromTextSize(m_run->GetTextExtent("9999").x));
    grid->Add(m_run, wxGBPosition(0, 1), wxDefaultSpan, wxALL, 4);

    m_baseTime = new advCheckBox(advContext()
                                     .SetParent(this)
                                     .SetLabel(L"Chronométrage Base de Temps ")
                                     .SetStyle(wxCHK_2STATE | wxALIGN_RIGHT)
                                     .SetName("base_time"));
    m_baseTime->SetValue(advRunChoice::IsBaseTime(advAppServices::Settings()));
    grid->Add(m_baseTime, wxGBPosition(1, 0), wxGBSpan(1, 2), wxALL, 4);

    m_advanced = new advCollapsiblePane(advContext()
                                            .SetParent(this)
                                            .SetLabel(L"Paramètres Avancés ...")
                                            .SetStyle(wxCP_DEFAULT_STYLE)
                                            .SetName("advanced"));
    // The contents must be children of the inner pane, not of the collapsible control itself, or
    // they would not fold away with it.
    wxWindow* inside = m_advanced->GetPane();
    auto* outer = new wxBoxSizer(wxVERTICAL);
    auto* boxes = new wxBoxSizer(wxVERTICAL);
    m_readOnly = new advCheckBox(advContext().SetParent(inside).SetLabel("Lecture Seule").SetName("readonly"));
    m_readOnly->SetValue(false);
    boxes->Add(m_readOnly);
    outer->Add(boxes, 0, wxEXPAND | wxALL, 4);
    inside->SetSizer(outer);
    // Gives the pane the minimum size its contents need when it is opened.
    outer->SetSizeHints(inside);
    // Collapsed before the Fit below, so that the dialog is measured in its folded state.
    m_advanced->Collapse(true);
    grid->Add(m_advanced, wxGBPosition(2, 0), wxGBSpan(1, 2), wxALL, 4);

    m_toolBar =
        new advToolBar(advContext().SetParent(this).SetStyle(wxTB_HORIZONTAL | wxTB_FLAT | wxTB_TEXT).SetName("tb"));
    advDialog::AddValidateCancelTools(m_toolBar);
    grid->Add(m_toolBar, wxGBPosition(3, 0), wxGBSpan(1, 2), wxEXPAND | wxALL, 4);

    // The tools send menu events. Escape needs no binding here, since the base class handles it.
    Bind(wxEVT_MENU, &advDialogChoiceRun::OnValidate, this, wxID_OK);
    Bind(wxEVT_MENU, &advDialog::OnCancel, this, wxID_CANCEL);
    SetSizer(grid);
    Fit();
    // Centring comes after Fit because it depends on the final size.
    Centre(wxBOTH | wxCENTRE_ON_SCREEN);
}

int advDialogChoiceRun::GetRun() const
{
    return m_run->GetValue();
}
bool advDialogChoiceRun::IsBaseTime() const
{
    return m_baseTime->GetValue();
}
bool advDialogChoiceRun::IsReadOnly() const
{
    return m_readOnly->GetValue();
}

void advDialogChoiceRun::OnValidate(wxCommandEvent&)
{
    // EndModal only asks the modal loop to stop; the controls still exist, so the getters below
    // can read them. The read-only option is written as well, although the constructor always
    // starts its box unchecked.
    EndModal(wxID_OK);
    // Saving reports nothing to the user: the answers hold for this opening.
    advRunChoice::Save(advAppServices::Settings(), IsBaseTime(), IsReadOnly());
}
