/*
 * Builds the modal form for a database server's address, port, user and password, and registers it
 * with advPrompt. An edit in a field runs UpdateButtons, which reads the fields back through the
 * getters and switches the "Valider" tool. Clicks and keys both end in OnTool, which confirms only
 * while that tool is on. The getters trim and range-check what was typed, so the values tested are
 * the values returned.
 */
#include "advDialogServerInfo.h"

#include <wx/accel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/valtext.h>

#include "advBitmap.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advPrompt.h"
#include "advString.h"

namespace
{
// Called from the initialiser list: the base constructor needs the width before this class's own
// body runs, and the caller's record stays as it was.
advContext Sized(const advContext& context)
{
    advContext copy(context);
    copy.SetWidth(400);
    return copy;
}
} // namespace

advDialogServerInfo::advDialogServerInfo(const advContext& context) : advDialog(Sized(context))
{
    SetIcon(advIcon("32x32_login.png", wxBITMAP_TYPE_PNG));
    // Escape is the cancel tool (5101), through the accelerators.
    SetEscapeCloses(false);
    auto* grid = new wxFlexGridSizer(2, wxSize(4, 4));
    grid->AddGrowableCol(1);
    const auto field = [this, grid](const wxString& label, const wxString& name, long style) {
        grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 2);
        auto* text = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, style, wxDefaultValidator, name);
        grid->Add(text, 1, wxEXPAND | wxALL, 2);
        text->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { UpdateButtons(); });
        return text;
    };
    m_ip = field("Serveur", "ip", 0);
    m_port = field("Port", "port", 0);
    m_port->SetValidator(wxTextValidator(wxFILTER_DIGITS));
    m_user = field("Utilisateur", "user", 0);
    m_password = field("Mot de passe", "password", wxTE_PASSWORD);
    // ChangeValue raises no wxEVT_TEXT. SetValue would run UpdateButtons here, while m_toolBar is
    // still null.
    m_port->ChangeValue("3306");

    m_toolBar = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTB_HORIZONTAL | wxTB_FLAT | wxTB_TEXT, "tb");
    m_toolBar->SetToolBitmapSize(wxSize(16, 16));
    m_toolBar->AddTool(ID_OK, "Valider", advBitmap("16x16_login.png", wxBITMAP_TYPE_PNG), wxString());
    m_toolBar->AddStretchableSpace();
    m_toolBar->AddTool(ID_CANCEL, "Annuler", advBitmap("16x16_exit.png", wxBITMAP_TYPE_PNG), wxString());
    m_toolBar->Realize();
    Bind(wxEVT_TOOL, &advDialogServerInfo::OnTool, this, ID_OK, ID_CANCEL);
    Bind(wxEVT_MENU, &advDialogServerInfo::OnTool, this, ID_OK, ID_CANCEL);

    wxAcceleratorEntry keys[2];
    keys[0].Set(wxACCEL_NORMAL, WXK_RETURN, ID_OK);
    keys[1].Set(wxACCEL_NORMAL, WXK_ESCAPE, ID_CANCEL);
    SetAcceleratorTable(wxAcceleratorTable(2, keys));

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 1, wxEXPAND | wxALL, 8);
    sizer->Add(m_toolBar, 0, wxEXPAND | wxALL, 4);
    SetSizerAndFit(sizer);
    // The fit supplies the height the controls need; the width then goes back to 400.
    SetSize(wxSize(400, GetSize().y));
    UpdateButtons();
    Centre(wxBOTH | wxCENTRE_ON_SCREEN);
}

void advDialogServerInfo::SetLogin(const advServerLogin& login)
{
    m_ip->ChangeValue(login.server);
    // A port of zero or less leaves the field empty instead of showing a number that GetPort would
    // refuse.
    m_port->ChangeValue(login.port > 0 ? advString::FromInt(login.port) : wxString());
    m_user->ChangeValue(login.user);
    m_password->ChangeValue(login.password);
    UpdateButtons();
}

advServerLogin advDialogServerInfo::GetLogin() const
{
    // The user name loses its outer spaces, but the password is returned as typed because a space
    // may be part of it.
    return {GetIp(), GetPort(), m_user->GetValue().Strip(wxString::both), m_password->GetValue()};
}

wxString advDialogServerInfo::GetIp() const { return m_ip->GetValue().Strip(wxString::both); }

int advDialogServerInfo::GetPort() const
{
    const int64_t port = advString::LeadingInteger(m_port->GetValue());
    // The range is tested on 64 bits before the cast. "70000" is above 65535 and gives 0, the same
    // as an empty field, so UpdateButtons turns the tool off.
    return port > 0 && port <= 65535 ? static_cast<int>(port) : 0;
}

bool advDialogServerInfo::IsOkEnabled() const { return m_toolBar->GetToolEnabled(ID_OK); }

void advDialogServerInfo::UpdateButtons()
{
    // An empty password does not block confirmation.
    m_toolBar->EnableTool(ID_OK, !GetIp().empty() && GetPort() > 0 && !GetLogin().user.empty());
}

void advDialogServerInfo::OnTool(wxCommandEvent& event)
{
    // Cancel needs no condition. Enter comes through the accelerator table even while the tool is
    // greyed, so the tool's state is tested again.
    if (event.GetId() == ID_CANCEL)
        EndModal(ID_CANCEL);
    else if (IsOkEnabled())
        EndModal(ID_OK);
}

void advDialogServerInfo::Install()
{
    advPrompt::SetServerLoginDialog([](wxWindow* parent, const wxString& caption, advServerLogin& login) {
        advContext context;
        context.SetParent(parent).SetLabel(caption);
        advDialogServerInfo dialog(context);
        dialog.SetLogin(login);
        // The caller's login is overwritten only after a confirmation; a cancel leaves it
        // untouched.
        if (dialog.ShowModal() != ID_OK)
            return false;
        login = dialog.GetLogin();
        return true;
    });
}
