/*
 * Builds the dialog by looking up the layout's controls by name and skipping absent ones. The
 * getters read the same controls, so they must be called while the dialog exists, and they fall
 * back on what the constructor preselects: run 1, bib order, no limit.
 */
#include "dialogSautManche.h"

#include <algorithm>

#include <wx/combobox.h>
#include <wx/spinctrl.h>

#include "advContext.h"
#include "advControlsEntry.h"
#include "advTools.h"
#include "mySautRun.h"

namespace
{
// The base class needs the finished record before the constructor body runs, so caption, style and
// size are set on a copy here.
advContext SautMancheRecord(const advContext& context)
{
    advContext copy(context);
    copy.SetLabel(wxString::FromUTF8("Choix Manche Saut à Ski"))
        .SetStyle(wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER)
        .SetSizeWH(450, 400);
    return copy;
}
} // namespace

dialogSautManche::dialogSautManche(const advContext& context, int runs, const wxString& layoutFile)
    : advDialog(SautMancheRecord(context))
{
    LoadTemplate(layoutFile, "root/panel", "name", "saut_manche_option");
    if (auto* run = GetTemplateObject<wxSpinCtrl>("spin_manche"))
    {
        // With 0 runs or fewer the range becomes 1 to 1, so the spin keeps a valid value.
        run->SetRange(1, std::max(1, runs));
        run->SetValue(1);
    }
    if (auto* order = GetTemplateObject<wxComboBox>("combo_rang"))
    {
        order->Clear();
        // The position of an item is the code GetRang returns, so the items cannot be reordered
        // without changing the orders they stand for.
        for (const char* item : {"Ordre des dossards", "Ordre Inverse Manche 1", "Ordre Inverse Mass start"})
            order->Append(item);
        order->SetSelection(mySautRun::kOrderBib);
    }
    if (auto* limit = GetTemplateObject<wxSpinCtrl>("spin_limitation"))
    {
        limit->SetRange(1, mySautRun::kNoLimit);
        limit->SetValue(mySautRun::kNoLimit);
    }
    if (auto* bar = GetTemplateObject<advToolBar>("tb"))
        advDialog::AddValidateCancelTools(bar);
    // Tool bar clicks arrive as menu events, which is why OK and Cancel are bound to wxEVT_MENU.
    Bind(wxEVT_MENU, &advDialog::OnOk, this, wxID_OK);
    Bind(wxEVT_MENU, &advDialog::OnCancel, this, wxID_CANCEL);
    Fit();
    Centre(wxBOTH);
}

int dialogSautManche::GetManche() const
{
    auto* run = GetTemplateObject<wxSpinCtrl>("spin_manche");
    return advTools::Assert(run != nullptr) ? run->GetValue() : 1;
}

int dialogSautManche::GetRang() const
{
    auto* order = GetTemplateObject<wxComboBox>("combo_rang");
    const int selected = order ? order->GetSelection() : wxNOT_FOUND;
    return selected == wxNOT_FOUND ? mySautRun::kOrderBib : selected;
}

int dialogSautManche::GetLimitation() const
{
    auto* limit = GetTemplateObject<wxSpinCtrl>("spin_limitation");
    return advTools::Assert(limit != nullptr) ? limit->GetValue() : mySautRun::kNoLimit;
}
