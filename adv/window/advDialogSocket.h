// Ask whether a socket link is active, and its address and port: the client
// dialog (panel "config_socket_client" of ./res/res.xml) needs both with the
// link active, the server dialog ("config_socket_server") only the port.
// With the link inactive the fields are greyed out and "Valider" may be
// used as it is (advSocketRules). The panels hold the check box
// "activation", the text fields "ip" and "port" and the tool bar "tb"; a
// control a panel leaves out is skipped (its getter gives the default).
// Activation starts checked, the address empty (nobody confirms an address
// they did not type), the port 7000. "Valider" and Enter end with 5100 while
// allowed, "Annuler" and Escape with 5101; nothing is stored here.
#pragma once

#include "advDialog.h"

class advToolBar;
class wxCheckBox;
class wxTextCtrl;

class advDialogSocketBase : public advDialog
{
public:
    bool GetActivation() const;
    // Without an event: the controls follow at the next change.
    void SetActivation(bool active);
    wxString GetIp() const;
    // As typed: the controls follow.
    void SetIp(const wxString& ip);
    // The port field's leading digits (0 without any); -1 without the field.
    int GetPort() const;
    // As typed: the controls follow.
    void SetPort(int port);

    bool IsOkEnabled() const;
    bool AreFieldsEnabled() const;

protected:
    advDialogSocketBase(const advContext& context, const wxString& panel, bool server);

private:
    void UpdateControls();
    void OnTool(wxCommandEvent& event);

    bool m_server;
    wxCheckBox* m_activation = nullptr;
    wxTextCtrl* m_ip = nullptr;
    wxTextCtrl* m_port = nullptr;
    advToolBar* m_toolBar = nullptr;
};

class advDialogSocketClient : public advDialogSocketBase
{
public:
    explicit advDialogSocketClient(const advContext& context);
};

class advDialogSocketServer : public advDialogSocketBase
{
public:
    explicit advDialogSocketServer(const advContext& context);
};
