/*
 * Runs one page of a modal header editor over a private copy of the editor's base. The constructor
 * loads the event's ticket row into that copy, exposes it to the layout's script, then builds the
 * controls and derives their state from the row. The radio choice drives both the enabled fields
 * and the banner, while a number edit reaches the banner only when its field loses focus. Saving
 * moves the fields into the copy first, then lets myHeaderRules check and write it.
 */
#include "panelTicketCourse.h"

#include <wx/radiobut.h>

#include "advContext.h"
#include "advControlsEntry.h"
#include "advDialog.h"
#include "advPrompt.h"
#include "advTemplate.h"
#include "advTextCtrl.h"
#include "luaAppConsole.h"
#include "myBase.h"
#include "myHeaderRules.h"
#include "setupPages.h"
#include "sqlRecord.h"
#include "sqlTable.h"

panelTicketCourse::panelTicketCourse(const advContext& context, myBase* base)
    : advPanel(context), m_base(base ? std::make_unique<myBase>(*base) : nullptr)
{
    // Without a base no layout is loaded and no handler is bound; Save then returns false.
    if (!m_base)
        return;
    m_event = m_base->GetCodeEvenement();
    m_base->LoadEpreuve(m_event, -1);
    // The record is cleared before the load; clearing it afterwards would wipe what was just
    // loaded.
    if (sqlTable* tickets = m_base->GetTable("Evenement_TicketCourse"))
        tickets->GetRecord()->SetNull(-1, true);
    m_base->LoadTicketCourse(m_event);

    // The script handle is set before the layout is loaded, so that the layout can already reach
    // "driver" while it is being built.
    setupPages::SetDriver(GetTemplate(true), m_base.get());
    LoadTemplate("./res/res.xml", "root/panel", "name", "ticket_course");

    auto* bundle = GetTemplateObject<wxRadioButton>("radio_liasse");
    auto* other = GetTemplateObject<wxRadioButton>("radio_autre");
    if (bundle && other)
    {
        const sqlRecord* record = m_base->GetRecord("Evenement_TicketCourse");
        // Only a stored 1 selects the bundle; a missing record, a null or another number selects
        // the other button.
        const bool isBundle = record && !record->IsNullByName("Liasse") && record->GetIntByName("Liasse") == 1;
        (isBundle ? bundle : other)->SetValue(true);
        Bind(wxEVT_RADIOBUTTON, &panelTicketCourse::OnRadio, this);
    }
    for (const char* name : {"num_depart", "nb"})
        if (auto* field = GetTemplateObject<wxTextCtrl>(name))
        {
            if (auto* own = dynamic_cast<advTextCtrl*>(field))
                own->SetCharFilter(advCHAR_FILTER_DIGITS);
            // Focus events do not propagate to the parent window, so each field is bound itself,
            // unlike the radio event bound on the page.
            field->Bind(wxEVT_KILL_FOCUS, &panelTicketCourse::OnNumberKillFocus, this);
        }
    setupPages::AddSaveCancelTools(GetTemplateObject<advToolBar>("tb"), "Annuler (Esc)", "Annuler");
    Fit();
    Centre(wxBOTH);
    Bind(wxEVT_MENU, &panelTicketCourse::OnSave, this, wxID_OK);
    Bind(wxEVT_MENU, &panelTicketCourse::OnCancel, this, wxID_CANCEL);

    // The fields are filled first because the banner is composed from their text.
    TransferDataToWindow();
    RefreshEnable();
    RefreshBanner();
}

panelTicketCourse::~panelTicketCourse()
{
    // The body runs before the members are destroyed, so the script loses its handle while m_base
    // still exists.
    setupPages::ReleaseDriver(GetTemplate(false));
}

wxString panelTicketCourse::GetText(const wxString& name) const
{
    return setupPages::TextOf(const_cast<panelTicketCourse*>(this)->GetTemplate(false), name);
}

bool panelTicketCourse::IsBundle() const
{
    const auto* bundle = GetTemplateObject<wxRadioButton>("radio_liasse");
    return bundle && bundle->GetValue();
}

void panelTicketCourse::RefreshEnable()
{
    const bool enable = IsBundle();
    for (const char* name : {"num_depart", "nb"})
        if (auto* field = GetTemplateObject<wxWindow>(name))
            field->Enable(enable);
}

void panelTicketCourse::RefreshBanner()
{
    wxObject* banner = GetTemplateObject<wxObject>("banner");
    if (!banner)
        return;
    setupPages::SetLabelText(banner, myHeaderRules::TicketRangeText(IsBundle(), GetText("num_depart"), GetText("nb")));
}

bool panelTicketCourse::Save()
{
    if (!m_base)
        return false;
    // SaveTicketCourse receives the base and no field text, so the typed numbers must be in the
    // base before the call.
    TransferDataFromWindow();
    myHeaderRules::TicketCheck check = myHeaderRules::TicketCheck::Ok;
    if (myHeaderRules::SaveTicketCourse(*m_base, m_event, IsBundle(), &check))
        return true;
    // A failure that leaves check at Ok returns false without a message box.
    if (check != myHeaderRules::TicketCheck::Ok)
        advPrompt::Box(myHeaderRules::TicketCheckMessage(check), "Information Ticket Course", wxOK | wxICON_ERROR);
    return false;
}

void panelTicketCourse::OnRadio(wxCommandEvent&)
{
    RefreshEnable();
    RefreshBanner();
}

void panelTicketCourse::OnNumberKillFocus(wxFocusEvent& event)
{
    RefreshBanner();
    // Skip lets the native control finish its own focus handling.
    event.Skip();
}

void panelTicketCourse::OnSave(wxCommandEvent&)
{
    if (advDialog* editor = advDialog::FindDialog(this))
        editor->Save();
}

void panelTicketCourse::OnCancel(wxCommandEvent&)
{
    // Ends the dialog without calling Save, so edits held in the page's copy are dropped with it.
    if (advDialog* editor = advDialog::FindDialog(GetParent()))
        editor->EndModal(wxID_CANCEL);
}
