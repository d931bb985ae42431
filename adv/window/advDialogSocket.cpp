/*
 * Runs the client and server socket dialogs from one base; the two differ only in the template
 * panel they load and in the m_server flag. The check box and the field texts go to
 * advSocketRules::Update, whose answer enables the fields and the "Valider" tool and also decides
 * whether OnTool may close the dialog. Controls come from the template and may be null, so they
 * are tested before use.
 */
#include "advDialogSocket.h"

#include <wx/accel.h>
#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include "advBitmap.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advDialogRules.h"
#include "advString.h"

namespace
{
advContext SocketRecord(const advContext& context)
{
    advContext copy(context);
    copy.SetWidth(400);
    return copy;
}
} // namespace

advDialogSocketBase::advDialogSocketBase(const advContext& context, const wxString& panel, bool server)
    : advDialog(SocketRecord(context)), m_server(server)
{
    SetIcon(advIcon("32x32_network.png", wxBITMAP_TYPE_PNG));
    // Escape is the cancel tool, through the accelerators.
    SetEscapeCloses(false);
    // The controls exist only once the template is loaded, so the lookups below must come after
    // it.
    LoadTemplate("./res/res.xml", "root/panel", "name", panel);
    m_activation = GetTemplateObject<wxCheckBox>("activation");
    m_ip = GetTemplateObject<wxTextCtrl>("ip");
    m_port = GetTemplateObject<wxTextCtrl>("port");
    m_toolBar = GetTemplateObject<advToolBar>("tb");

    if (m_activation)
    {
        // Neither this preset nor the port's raises an event. The UpdateControls call near the end
        // of the constructor sets the first state of the fields and the tool.
        m_activation->SetValue(true);
        m_activation->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { UpdateControls(); });
    }
    if (m_port)
        m_port->ChangeValue("7000");
    for (wxTextCtrl* field : {m_ip, m_port})
        if (field)
            field->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
                UpdateControls();
                // Skipping lets the text control and other handlers see the edit too.
                event.Skip();
            });
    if (m_toolBar)
    {
        advDialog::AddValidateCancelTools(m_toolBar);
    }
    Bind(wxEVT_MENU, &advDialogSocketBase::OnTool, this, wxID_OK);
    Bind(wxEVT_MENU, &advDialog::OnCancel, this, wxID_CANCEL);
    SetValidateCancelKeys();
    Fit();
    UpdateControls();
    Centre(wxBOTH | wxCENTRE_ON_SCREEN);
}

bool advDialogSocketBase::GetActivation() const
{
    // A panel without the check box counts as an inactive link.
    return m_activation && m_activation->GetValue();
}

void advDialogSocketBase::SetActivation(bool active)
{
    if (m_activation)
        m_activation->SetValue(active);
}

wxString advDialogSocketBase::GetIp() const
{
    return m_ip ? m_ip->GetValue() : wxString();
}

void advDialogSocketBase::SetIp(const wxString& ip)
{
    // SetValue raises wxEVT_TEXT, unlike ChangeValue, and that event is what runs UpdateControls.
    if (m_ip)
        m_ip->SetValue(ip);
}

int advDialogSocketBase::GetPort() const
{
    if (!m_port)
        return -1;
    const int64_t port = advString::LeadingInteger(m_port->GetValue());
    // The upper limit protects the cast to int: "3000000000" gives 0 instead of a wrapped number.
    return port > 0 && port <= INT32_MAX ? static_cast<int>(port) : 0;
}

void advDialogSocketBase::SetPort(int port)
{
    if (m_port)
        m_port->SetValue(advString::FromInt(port));
}

bool advDialogSocketBase::IsOkEnabled() const
{
    return m_toolBar ? m_toolBar->GetToolEnabled(wxID_OK) : false;
}

bool advDialogSocketBase::AreFieldsEnabled() const
{
    // A missing field counts as enabled, so a panel with neither field gives true.
    return (!m_ip || m_ip->IsEnabled()) && (!m_port || m_port->IsEnabled());
}

void advDialogSocketBase::UpdateControls()
{
    // The port goes in as text, not as GetPort's number, so the rule judges what was actually
    // typed.
    const advSocketRules::Controls controls =
        advSocketRules::Update(m_server, GetActivation(), GetIp(), m_port ? m_port->GetValue() : wxString());
    // Enabling a field raises no text event, so this cannot call itself again through the
    // handlers.
    for (wxTextCtrl* field : {m_ip, m_port})
        if (field)
            field->Enable(controls.fieldsEnabled);
    if (m_toolBar)
        m_toolBar->EnableTool(wxID_OK, controls.okEnabled);
}

void advDialogSocketBase::OnTool(wxCommandEvent&)
{
    // Enter reaches here whatever the tool's state: the same rule decides.
    if (advSocketRules::Update(m_server, GetActivation(), GetIp(), m_port ? m_port->GetValue() : wxString()).okEnabled)
        EndModal(wxID_OK);
}

advDialogSocketClient::advDialogSocketClient(const advContext& context)
    : advDialogSocketBase(context, "config_socket_client", false)
{
}

advDialogSocketServer::advDialogSocketServer(const advContext& context)
    : advDialogSocketBase(context, "config_socket_server", true)
{
}
