// The serial line of a device driven over a serial port: port, speed, data
// bits, stop bits, parity and flow control, each an editable list whose
// text is passed on as typed or chosen (nothing is checked here). The
// ports listed are those of the system's port table; the speeds are the
// usual ones unless the device's script gives its own. "Valider" ends the
// modal dialog with wxID_OK, "Fermer" and Escape with wxID_CANCEL. The
// dialog reads and writes no settings: its caller does.
//
// The layout is the panel "device_serial" of "./res/res_chrono.xml"; a list
// the template lacks reads as empty and ignores what it is given.
#pragma once

#include "advDeviceEditor.h"
#include "advDialog.h"

class wxComboBox;

class advDialogDeviceSerial : public advDialog
{
public:
    // The record gives the parent, the label and, when set, the icon
    // (else "32x32_rs232.png").
    explicit advDialogDeviceSerial(const advContext& context);

    // The script's speeds (see advDeviceSerial::SplitSpeeds) replace the
    // list, the first preselected; an empty text leaves the list empty.
    void SetBaudrateChoices(const wxString& text);
    // As if typed: a text equal to an item shows that item.
    void SetPort(const wxString& text);
    void SetBaudrate(const wxString& text);
    void SetHandshake(const wxString& text);

    wxString GetPort() const;
    wxString GetBaudrate() const;
    wxString GetByteSize() const;
    wxString GetStopBits() const;
    wxString GetParity() const;
    wxString GetHandshake() const;
    // Every field.
    advSerialLine GetLine() const;

    wxComboBox* GetPortField() const { return m_port; }
    wxComboBox* GetBaudrateField() const { return m_baudrate; }
    wxComboBox* GetHandshakeField() const { return m_handshake; }

private:
    wxComboBox* m_port = nullptr;
    wxComboBox* m_baudrate = nullptr;
    wxComboBox* m_byteSize = nullptr;
    wxComboBox* m_stopBits = nullptr;
    wxComboBox* m_parity = nullptr;
    wxComboBox* m_handshake = nullptr;
};
