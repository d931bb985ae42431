// Which device file a serial port number names. Scripts, settings and the
// serial dialog know a port as "COM" followed by its number; this table
// turns the number into a device path.
//
// A number takes, in this order: the path set by SetPath (tests, tools), the
// path of a "port" element of the settings node "main/serial_ports"
// (attributes "name", such as "COM5", and "device", such as
// "/dev/serial/by-id/usb-…", a name that stays with the adapter), else the
// system's serial devices found in /sys/class/tty: ttyS<k> is COM<k+1>, and
// the USB adapters follow from COM33 (ttyUSB<k> is COM<33+k>, ttyACM<k> is
// COM<49+k>), so that plugging one in never renumbers the others.
#pragma once

#include <map>

#include <wx/arrstr.h>
#include <wx/string.h>

class wxXmlDocument;

class advSerialPorts
{
public:
    // The device path of the port, empty when no port has that number.
    static wxString GetPath(int number);
    // Every numbered port: number to path, the sources merged as above.
    static std::map<int, wxString> GetPorts();
    // "COM" and the number of every port, in number order.
    static wxArrayString GetNames();

    // Sets (an empty path removes) a port of the program's own table.
    static void SetPath(int number, const wxString& path);
    static void ClearPaths();
    // The folder of the system's tty classes ("/sys/class/tty"; tests give
    // another) and the folder of their device files ("/dev").
    static void SetSystemFolders(const wxString& classFolder, const wxString& deviceFolder);

    // The ports read from a settings document ("main/serial_ports").
    static std::map<int, wxString> ReadSettings(const wxXmlDocument* settings);
    // The system's serial devices.
    static std::map<int, wxString> ReadSystem();
    // The number after "COM" ("COM12"), or the whole text read as a number
    // ("12"); 0 for any other text ("XY12", "COM", "12a").
    static int ParseName(const wxString& name);
};
