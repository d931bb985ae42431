// Asks a database server's address and port, and the login and password on
// it: the question of a connection profile that names no server or login.
// "Valider" (5100) is enabled only while address, port and login hold text;
// Enter confirms, Escape and "Annuler" (5101) cancel.
#pragma once

#include "advDialog.h"

class wxTextCtrl;
class wxToolBar;
struct advServerLogin;

class advDialogServerInfo : public advDialog
{
public:
    enum
    {
        ID_OK = 5100,
        ID_CANCEL = 5101
    };

    // The record's label is the title; its width is set to 400.
    explicit advDialogServerInfo(const advContext& context);

    // Presets the fields (the password field stays empty unless given).
    void SetLogin(const advServerLogin& login);
    advServerLogin GetLogin() const;
    wxString GetIp() const;
    // The port field's leading digits; 0 without any.
    int GetPort() const;
    bool IsOkEnabled() const;

    // Makes this dialog the one the windowed prompt service shows for a
    // server login.
    static void Install();

private:
    void UpdateButtons();
    void OnTool(wxCommandEvent& event);

    wxTextCtrl* m_ip = nullptr;
    wxTextCtrl* m_port = nullptr;
    wxTextCtrl* m_user = nullptr;
    wxTextCtrl* m_password = nullptr;
    wxToolBar* m_toolBar = nullptr;
};
