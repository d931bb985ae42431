/*
 * Asks for a login and password and reports the user's decision through the modal result: wxID_OK,
 * wxID_CANCEL or ID_DISCONNECT. It does not check the credentials itself; the caller presets the
 * fields and reads them back. One rule, advLoginRules::CanValidate, governs both the state of the
 * "Valider" tool and the acceptance of the command, and UpdateValidate has to run after each
 * change of either text. The account page and the registration link are side paths that leave the
 * dialog open.
 */
#include "advDialogLogin.h"

#include <wx/accel.h>
#include <wx/checkbox.h>
#include <wx/hyperlink.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uri.h>

#include "advBitmap.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advDialogRules.h"
#include "advPrompt.h"
#include "advTools.h"

advDialogLogin::advDialogLogin(const advContext& context)
    : advDialog(advContext(context).SetStyle(wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER).SetSizeWH(500, -1))
{
    m_organisation = advLoginRules::Organisation(context.GetKey());
    SetIcon(advIcon("32x32_login.png", wxBITMAP_TYPE_PNG));

    auto* fields = new wxFlexGridSizer(2, 6, 8);
    fields->AddGrowableCol(1);
    fields->Add(new wxStaticText(this, wxID_ANY, "Email"), 0, wxALIGN_CENTER_VERTICAL);
    m_login = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                             wxDefaultValidator, "login");
    fields->Add(m_login, 1, wxEXPAND);
    fields->Add(new wxStaticText(this, wxID_ANY, "Mot de Passe"), 0, wxALIGN_CENTER_VERTICAL);
    m_password = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD,
                                wxDefaultValidator, "pwd");
    fields->Add(m_password, 1, wxEXPAND);
    m_remember = new wxCheckBox(this, wxID_ANY, wxString::FromUTF8("Mémoriser le mot de passe"), wxDefaultPosition,
                                wxDefaultSize, 0, wxDefaultValidator, "remember_pwd");
    // The label is a space because wxHyperlinkCtrl asserts when label and address are both empty.
    // The link stays hidden until SetRegistrationSite gives it an address.
    m_link = new wxHyperlinkCtrl(this, wxID_ANY, " ", wxString(), wxDefaultPosition, wxDefaultSize,
                                 wxHL_DEFAULT_STYLE, "hyperlink_web");
    m_link->Hide();

    m_tools = new advToolBar(advContext().SetParent(this).SetStyle(wxTB_HORIZONTAL | wxTB_FLAT | wxTB_TEXT).SetName("tb"));
    m_tools->AddToolBitmap(wxID_OK, "Valider", advBitmap("16x16_login.png", wxBITMAP_TYPE_PNG), "Valider");
    m_tools->AddStretchableSpace();
    m_tools->AddToolBitmap(ID_ACCOUNT, "Gestion du compte", advBitmap("16x16_tools.png", wxBITMAP_TYPE_PNG),
                           "Gestion du Compte");
    m_tools->AddStretchableSpace();
    m_tools->AddToolBitmap(ID_DISCONNECT, wxString::FromUTF8("Déconnecter"),
                           advBitmap("16x16_logout.png", wxBITMAP_TYPE_PNG), wxString::FromUTF8("Déconnecter"));
    m_tools->AddStretchableSpace();
    m_tools->AddToolBitmap(wxID_CANCEL, "Quitter", advBitmap("16x16_dialog_ko.png", wxBITMAP_TYPE_PNG), "Quitter");
    m_tools->Realize();

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(fields, 0, wxEXPAND | wxALL, 10);
    sizer->Add(m_remember, 0, wxLEFT | wxRIGHT | wxBOTTOM, 10);
    sizer->Add(m_link, 0, wxLEFT | wxRIGHT | wxBOTTOM, 10);
    sizer->Add(m_tools, 0, wxEXPAND);
    SetSizer(sizer);

    // Typing in either field re-evaluates the tool, since the rule looks at both texts.
    m_login->Bind(wxEVT_TEXT, &advDialogLogin::OnText, this);
    m_password->Bind(wxEVT_TEXT, &advDialogLogin::OnText, this);
    // Tools and accelerators send the same command event.
    Bind(wxEVT_MENU, &advDialogLogin::OnValidate, this, wxID_OK);
    Bind(wxEVT_MENU, &advDialogLogin::OnAccount, this, ID_ACCOUNT);
    Bind(wxEVT_MENU, &advDialogLogin::OnDisconnect, this, ID_DISCONNECT);
    Bind(wxEVT_MENU, &advDialog::OnCancel, this, wxID_CANCEL);
    // Return and Escape become the same commands as the two tools, so the bindings above serve
    // both.
    SetValidateCancelKeys();

    // Keeps the dialog at least 500 wide through this Fit and the one in SetRegistrationSite; the
    // height follows the contents.
    sizer->SetMinSize(wxSize(500, -1));
    Fit();
    // No text event has arrived yet, so the tool gets its first state here.
    UpdateValidate();
}

wxString advDialogLogin::GetLogin() const { return m_login->GetValue(); }
wxString advDialogLogin::GetPassword() const { return m_password->GetValue(); }
// ChangeValue sends no text event, so OnText does not run and the tool has to be updated by hand.
// SetPassword does the same.
void advDialogLogin::SetLogin(const wxString& login) { m_login->ChangeValue(login); UpdateValidate(); }
void advDialogLogin::SetPassword(const wxString& password) { m_password->ChangeValue(password); UpdateValidate(); }
bool advDialogLogin::GetRememberPassword() const { return m_remember->GetValue(); }
void advDialogLogin::SetRememberPassword(bool remember) { m_remember->SetValue(remember); }
// Only the caller changes this tool's state; typing in the fields does not affect it.
void advDialogLogin::EnableDisconnect(bool enable) { m_tools->EnableTool(ID_DISCONNECT, enable); }
bool advDialogLogin::IsDisconnectEnabled() const { return m_tools->GetToolEnabled(ID_DISCONNECT); }
bool advDialogLogin::IsValidateEnabled() const { return m_tools->GetToolEnabled(wxID_OK); }

// May be called again with another address; an empty one hides the link and leaves its old label
// and target unchanged.
void advDialogLogin::SetRegistrationSite(const wxString& address)
{
    m_link->Show(!address.empty());
    if (!address.empty())
    {
        const wxURI uri(address);
        wxString label = address;
        // The label drops the scheme and the three characters "://" after it: for https that is 5
        // + 3 = 8 characters. Without a scheme the address is shown whole, and the link's target
        // keeps the full address in both cases.
        if (uri.HasScheme())
            label = address.Mid(uri.GetScheme().length() + 3);
        m_link->SetLabel(label);
        m_link->SetURL(address);
    }
    // Showing or hiding the link changes the height needed, so the controls are placed again and
    // the dialog resized.
    Layout();
    Fit();
}

void advDialogLogin::UpdateValidate()
{
    m_tools->EnableTool(wxID_OK, advLoginRules::CanValidate(m_login->GetValue(), m_password->GetValue()));
}

void advDialogLogin::OnText(wxCommandEvent& event)
{
    UpdateValidate();
    // Lets the event continue to other handlers of the text change.
    event.Skip();
}

// When the rule refuses, nothing happens and the dialog stays open with its texts.
void advDialogLogin::OnValidate(wxCommandEvent& /*event*/)
{
    // Enter reaches here whatever the tool's state: the same rule decides.
    if (advLoginRules::CanValidate(m_login->GetValue(), m_password->GetValue()))
        EndModal(wxID_OK);
}

void advDialogLogin::OnAccount(wxCommandEvent& /*event*/)
{
    // The address may come from a web service's reply: only a web address
    // reaches the browser; the desktop's opener decides on the window.
    switch (advLoginRules::AccountPage(m_accountUrl))
    {
    case advLoginRules::AccountAction::Open: advTools::OpenFileCommand(m_accountUrl, wxString()); break;
    // A refused address is explained in a message box, and the user comes back to the dialog.
    case advLoginRules::AccountAction::Refuse:
        advPrompt::Box(advLoginRules::AccountRefusal(m_accountUrl), "Gestion du Compte", wxOK | wxICON_ERROR);
        break;
    case advLoginRules::AccountAction::Nothing: break;
    }
}

// A result of its own lets the caller tell disconnecting from cancelling. The texts are not
// checked, so this works with empty fields.
void advDialogLogin::OnDisconnect(wxCommandEvent& /*event*/) { EndModal(ID_DISCONNECT); }
