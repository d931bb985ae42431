// The re-homologation of an event by its committee: the committee types
// its re-homologation code; a right one stamps race 1's transfer row
// (Epreuve_Transfert.Mot_de_passe: "RHO-", the key's first two characters
// and the machine identity, at most 15 characters) and ends the dialog with
// 5100 once the stamp is written. A wrong code is refused with a message;
// after the last try offered the dialog ends with 5101. Opened from the
// homologation page on that page's base.
#pragma once

#include "advDialog.h"

class myBase;

class dialogReHomologation : public advDialog
{
public:
    dialogReHomologation(const advContext& context, myBase* base);

    // Checks the typed code (command 5100, F2).
    void OnValider(wxCommandEvent& event);

    const wxString& GetBanner() const { return m_banner; }
    const wxString& GetKey() const { return m_key; }
    // The wrong codes typed so far.
    int GetFailures() const { return m_failures; }

private:
    // Ends the dialog (modal or not) with the code.
    void Finish(int code);

    myBase* m_base = nullptr;
    wxString m_banner;
    wxString m_key;
    int m_failures = 0;
};
