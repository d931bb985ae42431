/*
 * Builds the dialog from a layout file: the record is adjusted, the template loaded, and its
 * controls are looked up by name.
 */
#include "dialogChoixDate.h"

#include <wx/datectrl.h>
#include <wx/timectrl.h>

#include "advBitmap.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advDialogRules.h"

namespace
{
advContext DateRecord(const advContext& context)
{
    // The caller's record is const, so the changes go into a copy.
    advContext copy(context);
    copy.SetLabel(L"Sélection Date et Heure").SetStyle(wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER).SetSizeWH(200, 400);
    return copy;
}
} // namespace

dialogChoixDate::dialogChoixDate(const advContext& context) : advDialog(DateRecord(context))
{
    LoadTemplate("./res/res.xml", "root/panel", "name", "choice_date");
    m_date = GetTemplateObject<wxDatePickerCtrl>("date");
    m_time = GetTemplateObject<wxTimePickerCtrl>("time");
    m_toolBar = GetTemplateObject<advToolBar>("tb");
    if (m_time)
        m_time->SetValue(advDateChoice::InitialTime(wxDateTime::Now()));
    if (m_toolBar)
    {
        advDialog::AddValidateCancelTools(m_toolBar);
    }
    // Fitted after the tools are added so that they count in the size, and centred last because
    // the position depends on that size.
    Fit();
    Centre(wxBOTH | wxCENTRE_ON_SCREEN);
    Bind(wxEVT_MENU, &advDialog::OnOk, this, wxID_OK);
    Bind(wxEVT_MENU, &advDialog::OnCancel, this, wxID_CANCEL);
}
