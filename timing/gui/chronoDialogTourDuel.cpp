/*
 * Fills four spin controls with starting values and hands back whatever they hold when asked.
 * Nothing is copied on validation: the getters look the controls up by name at each call, so the
 * caller reads them after the modal loop ends but before the dialog is destroyed. OnValidate and
 * OnClose differ only in the code they return, and the caller has to test it to tell acceptance
 * from refusal.
 */
#include "chronoDialogTourDuel.h"

#include <algorithm>

#include <wx/checkbox.h>
#include <wx/spinctrl.h>

#include "advBitmap.h"
#include "advContext.h"
#include "advControlsEntry.h"

namespace
{
advContext TourDuelRecord(const advContext& context)
{
    advContext copy(context);
    // FromUTF8 keeps the accented letter right whatever the locale; a plain narrow string would be
    // converted with the current one.
    copy.SetLabel(wxString::FromUTF8("Sélection Tour - Duel"))
        .SetStyle(wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER)
        .SetSize(wxSize(400, 400));
    return copy;
}

// The value, the control's range widened to hold it.
void SetSpin(wxSpinCtrl* spin, int value)
{
    if (!spin)
        return;
    // Widening comes first, since the control would otherwise limit the value to its old range.
    // With a range of 0 to 100, a value of 250 makes it 0 to 250, and -1 makes it -1 to 100.
    spin->SetRange(std::min(spin->GetMin(), value), std::max(spin->GetMax(), value));
    spin->SetValue(value);
}
} // namespace

chronoDialogTourDuel::chronoDialogTourDuel(const advContext& context, int tourMin, int tourMax, int duelMin,
                                           int duelMax)
    : advDialog(TourDuelRecord(context))
{
    SetIcon(advIcon("32x32_configuration.png", wxBITMAP_TYPE_PNG));
    LoadTemplate("./res/res_chrono.xml", "root/panel", "name", "tour_duel_select");
    SetSpin(GetTemplateObject<wxSpinCtrl>("tour_min"), tourMin);
    SetSpin(GetTemplateObject<wxSpinCtrl>("tour_max"), tourMax);
    SetSpin(GetTemplateObject<wxSpinCtrl>("duel_min"), duelMin);
    SetSpin(GetTemplateObject<wxSpinCtrl>("duel_max"), duelMax);
    if (auto* bar = GetTemplateObject<advToolBar>("tb"))
    {
        bar->SetToolBitmapSize(wxSize(32, 32));
        bar->AddToolBitmap(ID_VALIDATE, "Valider", advBitmap("32x32_save.png", wxBITMAP_TYPE_PNG), "Valider");
        bar->AddStretchableSpace();
        bar->AddToolBitmap(ID_CLOSE, "Fermer", advBitmap("32x32_close.png", wxBITMAP_TYPE_PNG), "Fermer");
        bar->Realize();
    }
    Bind(wxEVT_MENU, &chronoDialogTourDuel::OnValidate, this, ID_VALIDATE);
    Bind(wxEVT_MENU, &chronoDialogTourDuel::OnClose, this, ID_CLOSE);
    // Fit sizes the window to its contents, replacing the 400 by 400 given at creation.
    Fit();
}

void chronoDialogTourDuel::OnValidate(wxCommandEvent&)
{
    EndModal(ID_VALIDATE);
}

void chronoDialogTourDuel::OnClose(wxCommandEvent&)
{
    EndModal(ID_CLOSE);
}

int chronoDialogTourDuel::SpinValue(const char* name) const
{
    const auto* spin = GetTemplateObject<wxSpinCtrl>(name);
    // SetSpin can widen a range down to -1, so -1 may also be a real value and not just a missing
    // control.
    return spin ? spin->GetValue() : -1;
}

int chronoDialogTourDuel::GetTourMin() const
{
    return SpinValue("tour_min");
}

int chronoDialogTourDuel::GetTourMax() const
{
    return SpinValue("tour_max");
}

int chronoDialogTourDuel::GetDuelMin() const
{
    return SpinValue("duel_min");
}

int chronoDialogTourDuel::GetDuelMax() const
{
    return SpinValue("duel_max");
}

bool chronoDialogTourDuel::IsPortrait() const
{
    // The constructor does not set this box, so it starts in the state the layout gives it.
    const auto* check = GetTemplateObject<wxCheckBox>("check_portrait");
    return check && check->GetValue();
}
