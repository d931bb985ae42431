/*
 * Builds the form in which the user sets up a serial line and hands the answers back as plain
 * text. The constructor loads the template, looks up six editable lists and fills them, then
 * connects the tool bar to the inherited end-of-dialog handlers. Setters and getters go through
 * the local helpers, which accept a list the template did not provide. A caller replaces the speed
 * list first, then sets the current texts, runs the dialog and reads the result with GetLine.
 */
#include "advDialogDeviceSerial.h"

#include <wx/combobox.h>

#include "advBitmap.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advDeviceConfig.h"
#include "advSerialMSW.h"

namespace
{
advContext SerialRecord(const advContext& context)
{
    // The caller's record stays as it was: the resizable dialog style is set on a copy.
    advContext copy(context);
    copy.SetStyle(wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    return copy;
}

// The list's items, the first preselected when there is one.
void Fill(wxComboBox* combo, const wxArrayString& items)
{
    if (!combo)
        return;
    combo->Clear();
    combo->Append(items);
    // Selecting item 0 of an empty list would be out of range, so an empty list is left with no
    // selection.
    if (!items.empty())
        combo->SetSelection(0);
}

// As if typed: a text equal to an item selects that item.
void SetText(wxComboBox* combo, const wxString& text)
{
    if (!combo)
        return;
    // The search respects case. With "9600" listed, "9600" selects that item, while "9601" is not
    // found and goes into the edit field as free text.
    const int item = combo->FindString(text, true);
    if (item != wxNOT_FOUND)
        combo->SetSelection(item);
    else
        combo->SetValue(text);
}

wxString TextOf(const wxComboBox* combo)
{
    return combo ? combo->GetValue() : wxString();
}
} // namespace

advDialogDeviceSerial::advDialogDeviceSerial(const advContext& context) : advDialog(SerialRecord(context))
{
    SetIcon(advIcon(context.GetIcon().empty() ? wxString("32x32_rs232.png") : context.GetIcon(), wxBITMAP_TYPE_PNG));
    LoadTemplate("./res/res_chrono.xml", "root/panel", "name", "device_serial");
    m_port = GetTemplateObject<wxComboBox>("port");
    m_baudrate = GetTemplateObject<wxComboBox>("baudrate");
    m_byteSize = GetTemplateObject<wxComboBox>("bytesize");
    m_stopBits = GetTemplateObject<wxComboBox>("stopbits");
    m_parity = GetTemplateObject<wxComboBox>("parity");
    m_handshake = GetTemplateObject<wxComboBox>("handshake");

    wxArrayString ports;
    {
        // The port table answers through a port object, released at once.
        advSerialMSW lister(this);
        lister.List(ports);
    }
    Fill(m_port, ports);
    Fill(m_baudrate, advDeviceSerial::DefaultSpeeds());
    Fill(m_byteSize, wxArrayString(1, "8"));
    Fill(m_stopBits, wxArrayString(1, "1"));
    Fill(m_parity, wxArrayString(1, "N"));
    Fill(m_handshake, advDeviceSerial::Handshakes());

    if (auto* bar = GetTemplateObject<advToolBar>("tb"))
    {
        bar->SetToolBitmapSize(wxSize(32, 32));
        bar->AddToolBitmap(wxID_OK, "Valider", advBitmap("32x32_save.png", wxBITMAP_TYPE_PNG), "Valider");
        bar->AddStretchableSpace();
        bar->AddToolBitmap(wxID_CANCEL, "Fermer", advBitmap("32x32_close.png", wxBITMAP_TYPE_PNG), "Fermer");
        bar->Realize();
    }
    // Tool bar buttons arrive as menu events, so binding wxEVT_MENU is enough for both buttons.
    Bind(wxEVT_MENU, &advDialog::OnOk, this, wxID_OK);
    Bind(wxEVT_MENU, &advDialog::OnCancel, this, wxID_CANCEL);
    Fit();
    Centre(wxBOTH | wxCENTRE_ON_SCREEN);
}

void advDialogDeviceSerial::SetBaudrateChoices(const wxString& text)
{
    // Filling clears the list and selects its first entry, so a speed given earlier through
    // SetBaudrate is lost: call this one first.
    Fill(m_baudrate, advDeviceSerial::SplitSpeeds(text));
}

void advDialogDeviceSerial::SetPort(const wxString& text)
{
    SetText(m_port, text);
}

void advDialogDeviceSerial::SetBaudrate(const wxString& text)
{
    SetText(m_baudrate, text);
}

void advDialogDeviceSerial::SetHandshake(const wxString& text)
{
    SetText(m_handshake, text);
}

wxString advDialogDeviceSerial::GetPort() const
{
    return TextOf(m_port);
}

wxString advDialogDeviceSerial::GetBaudrate() const
{
    return TextOf(m_baudrate);
}

wxString advDialogDeviceSerial::GetByteSize() const
{
    return TextOf(m_byteSize);
}

wxString advDialogDeviceSerial::GetStopBits() const
{
    return TextOf(m_stopBits);
}

wxString advDialogDeviceSerial::GetParity() const
{
    return TextOf(m_parity);
}

wxString advDialogDeviceSerial::GetHandshake() const
{
    return TextOf(m_handshake);
}

advSerialLine advDialogDeviceSerial::GetLine() const
{
    advSerialLine line;
    line.port = GetPort();
    line.baudrate = GetBaudrate();
    line.bytesize = GetByteSize();
    line.parity = GetParity();
    line.stopbits = GetStopBits();
    line.handshake = GetHandshake();
    return line;
}
