// The page "Ticket Course" of the competition header editor: the event's
// race tickets handled as a numbered bundle ("Liasse": its first start
// number, 9 digits beginning with "61", and its count, shown as a number
// range) or otherwise. Saving writes the event's row of
// Evenement_TicketCourse after the checks; nothing is written when one
// fails.
//
// The page works on its own copy of the editor's base, which its layout
// reaches as "driver".
#pragma once

#include <memory>

#include "advPanel.h"

class myBase;

class panelTicketCourse : public advPanel
{
public:
    panelTicketCourse(const advContext& context, myBase* base);
    ~panelTicketCourse() override;

    bool Save() override;

    // The number range into "banner".
    void RefreshBanner();
    // The number fields enabled in bundle mode only.
    void RefreshEnable();
    // "radio_liasse" exists and is selected.
    bool IsBundle() const;

    void OnRadio(wxCommandEvent& event);
    void OnNumberKillFocus(wxFocusEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    myBase* GetBase() const { return m_base.get(); }

private:
    wxString GetText(const wxString& name) const;

    std::unique_ptr<myBase> m_base;
    int m_event = -1;
};
