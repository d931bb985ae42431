// Asks a timing device's IPv4 address and port (TCP or UDP). "Valider"
// (5100) runs the fields' validators first: an address that is not four
// numbers of 0 to 255, or a port outside 1 to 65535, keeps the dialog open
// with the validator's message; "Fermer" (5101) and Escape end it. The
// caller presets both fields and reads them after 5100; nothing is stored
// here.
#pragma once

#include "advDialog.h"

class advTextCtrl;
class advToolBar;

class advDialogDeviceSocket : public advDialog
{
public:
    // Titled "Configuration TCP" or "Configuration UDP".
    advDialogDeviceSocket(const advContext& context, bool tcp);

    // An empty address shows the computer's host name.
    void SetIp(const wxString& ip);
    wxString GetIp() const;
    void SetPort(int port);
    // The port field's leading digits; 0 without any.
    int GetPort() const;

    advTextCtrl* GetIpField() const { return m_ip; }
    advTextCtrl* GetPortField() const { return m_port; }

private:
    void OnValidate(wxCommandEvent& event);

    advTextCtrl* m_ip = nullptr;
    advTextCtrl* m_port = nullptr;
    advToolBar* m_toolBar = nullptr;
};
