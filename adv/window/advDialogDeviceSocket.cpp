/*
 * Builds a two-field form for a device address and port, with a validator attached to each field.
 * The setters fill the fields before the dialog is shown, OnValidate lets it end with wxID_OK only
 * when the validators accept both, and the getters then read the texts. The TCP or UDP choice
 * changes the title alone.
 */
#include "advDialogDeviceSocket.h"

#include <wx/gbsizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "advBitmap.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advString.h"
#include "advTextCtrl.h"
#include "advValidator.h"

namespace
{
advContext DeviceRecord(const advContext& context, bool tcp)
{
    advContext copy(context);
    copy.SetLabel(tcp ? "Configuration TCP" : "Configuration UDP").SetStyle(wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    return copy;
}
} // namespace

advDialogDeviceSocket::advDialogDeviceSocket(const advContext& context, bool tcp)
    : advDialog(DeviceRecord(context, tcp))
{
    SetIcon(advIcon("32x32_link.png", wxBITMAP_TYPE_PNG));
    auto* grid = new wxGridBagSizer(0, 0);
    // Adds one row, label on the left and field on the right, and returns the field for the member
    // pointer. The dialog is the parent and owns both controls; the grid only places them. A width
    // of -1 leaves the default width.
    const auto field = [this, grid](int row, const wxString& label, const wxString& name, int flags, int width) {
        grid->Add(new wxStaticText(this, wxID_ANY, label), wxGBPosition(row, 0), wxDefaultSpan,
                  wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 2);
        auto* text = new advTextCtrl(
            advContext().SetParent(this).SetSizeWH(width, -1).SetName(name).SetValidator(advValidator(flags)));
        grid->Add(text, wxGBPosition(row, 1), wxDefaultSpan, wxEXPAND | wxALL, 2);
        return text;
    };
    m_ip = field(0, "Adresse IP", "ip", advValidator::advVALIDATOR_IPV4, 150);
    m_port = field(1, "Port", "port", advValidator::advVALIDATOR_PORT, -1);

    m_toolBar =
        new advToolBar(advContext().SetParent(this).SetStyle(wxTB_HORIZONTAL | wxTB_FLAT | wxTB_TEXT).SetName("tb"));
    m_toolBar->SetToolBitmapSize(wxSize(32, 32));
    m_toolBar->AddToolBitmap(wxID_OK, "Valider", advBitmap("32x32_save.png", wxBITMAP_TYPE_PNG), "Valider");
    m_toolBar->AddStretchableSpace();
    m_toolBar->AddToolBitmap(wxID_CANCEL, "Fermer", advBitmap("32x32_close.png", wxBITMAP_TYPE_PNG), "Fermer");
    m_toolBar->Realize();
    grid->Add(m_toolBar, wxGBPosition(2, 0), wxGBSpan(1, 2), wxEXPAND | wxALL, 16);
    // The dialog can be resized; the extra width goes to the fields, which are added with
    // wxEXPAND.
    grid->AddGrowableCol(1);

    Bind(wxEVT_MENU, &advDialogDeviceSocket::OnValidate, this, wxID_OK);
    Bind(wxEVT_MENU, &advDialog::OnCancel, this, wxID_CANCEL);
    SetSizerAndFit(grid);
}

void advDialogDeviceSocket::SetIp(const wxString& ip)
{
    m_ip->ChangeValue(ip.empty() ? wxGetHostName() : ip);
}

wxString advDialogDeviceSocket::GetIp() const
{
    return m_ip->GetValue();
}

void advDialogDeviceSocket::SetPort(int port)
{
    // The port is shown as given; its range is checked only when the user validates.
    m_port->ChangeValue(advString::FromInt(port));
}

int advDialogDeviceSocket::GetPort() const
{
    const int64_t port = advString::LeadingInteger(m_port->GetValue());
    // The 64-bit value is tested before the cast, so 3000000000 gives 0 instead of a wrapped
    // number. A text of 70000 still comes back as 70000: the limit of 65535 belongs to the
    // validator.
    return port > 0 && port <= INT32_MAX ? static_cast<int>(port) : 0;
}

// The command comes from a tool, not from a standard OK button, so wxDialog does not run the
// validators by itself and they are called here.
void advDialogDeviceSocket::OnValidate(wxCommandEvent&)
{
    // The validators refuse a bad address or port with their message; the
    // dialog stays open for a correction.
    if (Validate() && TransferDataFromWindow())
        EndModal(wxID_OK);
}
