// The web account login dialog: the account's e-mail and password, a box
// asking that the password be remembered, a link to the organisation's
// registration site and four tools ("Valider", "Gestion du compte",
// "Déconnecter", "Quitter"). It only collects the answers: its owner fills
// it, shows it modal, logs in with what it returns and keeps what it must.
// ShowModal ends with wxID_OK ("Valider", only with both fields filled),
// ID_DISCONNECT ("Déconnecter") or wxID_CANCEL ("Quitter", Escape). The
// password field is masked whatever the layout. "Gestion du compte" hands
// the account page to the desktop's opener only when it is an http or https
// address (advLoginRules), and shows a refusal for any other.
#pragma once

#include "advDialog.h"

class advToolBar;
class wxCheckBox;
class wxHyperlinkCtrl;
class wxTextCtrl;

class advDialogLogin : public advDialog
{
public:
    static constexpr int ID_ACCOUNT = 5116;
    static constexpr int ID_DISCONNECT = 5119;

    // The record's label is the title, its key the organisation's code
    // ("ZDPL", "XJDT", "QRX", anything else "KVB").
    explicit advDialogLogin(const advContext& context);

    wxString GetLogin() const;
    wxString GetPassword() const;
    void SetLogin(const wxString& login);
    void SetPassword(const wxString& password);
    bool GetRememberPassword() const;
    void SetRememberPassword(bool remember);
    void EnableDisconnect(bool enable);
    bool IsDisconnectEnabled() const;
    bool IsValidateEnabled() const;
    void SetAccountUrl(const wxString& url) { m_accountUrl = url; }
    const wxString& GetAccountUrl() const { return m_accountUrl; }
    // The registration site the link shows (its label: the address without
    // its scheme); no link when empty.
    void SetRegistrationSite(const wxString& address);
    const wxString& GetOrganisation() const { return m_organisation; }

private:
    void UpdateValidate();
    void OnText(wxCommandEvent& event);
    void OnValidate(wxCommandEvent& event);
    void OnAccount(wxCommandEvent& event);
    void OnDisconnect(wxCommandEvent& event);

    wxTextCtrl* m_login = nullptr;
    wxTextCtrl* m_password = nullptr;
    wxCheckBox* m_remember = nullptr;
    wxHyperlinkCtrl* m_link = nullptr;
    advToolBar* m_tools = nullptr;
    wxString m_accountUrl;
    wxString m_organisation;
};
