/*
 * Builds the map from port number to device path afresh on each GetPorts call, by laying three
 * sources over one another. ReadSystem scans the tty class folder, ReadSettings reads the settings
 * document, and a process-wide Table holds the paths set at run time; a later layer replaces the
 * same number of an earlier one. GetPath and GetNames both go through GetPorts, so a newly plugged
 * adapter is seen at the next call. One mutex guards the Table and is not held during the folder
 * scan.
 */
#include "advSerialPorts.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <system_error>

#include <wx/xml/xml.h>

#include "advAppServices.h"
#include "advXmlDocument.h"

namespace
{
struct Table
{
    std::mutex lock;
    std::map<int, wxString> paths;
    wxString classFolder = "/sys/class/tty";
    wxString deviceFolder = "/dev";
};

Table& TheTable()
{
    // Built on first use, which C++ makes thread-safe, so it is ready even for a caller that runs
    // during static initialisation.
    static Table table;
    return table;
}

// The number at the end of a device name after its prefix ("ttyUSB3", "ttyUSB"
// gives 3), -1 when the rest is not all digits.
long Suffix(const std::string& name, const std::string& prefix)
{
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
        return -1;
    long value = 0;
    for (size_t i = prefix.size(); i < name.size(); ++i)
    {
        // The size test comes before the next digit is added, so a long run of digits is refused
        // well before the value could overflow.
        if (name[i] < '0' || name[i] > '9' || value > 100000)
            return -1;
        value = value * 10 + (name[i] - '0');
    }
    return value;
}

// A built-in UART that the machine does not have still has its ttyS entry,
// with the port type 0.
bool IsPresentUart(const std::filesystem::path& entry)
{
    std::ifstream in(entry / "type");
    int type = 0;
    return in >> type && type != 0;
}
} // namespace

int advSerialPorts::ParseName(const wxString& name)
{
    const wxString digits = name.StartsWith("COM") ? name.Mid(3) : name;
    // Nine digits at most keep the value within int: 999999999 still fits. "COM" alone leaves no
    // digits and gives 0, which callers treat as no port.
    if (digits.empty() || digits.length() > 9)
        return 0;
    long value = 0;
    for (wxUniChar c : digits)
    {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + (c.GetValue() - '0');
    }
    return static_cast<int>(value);
}

std::map<int, wxString> advSerialPorts::ReadSettings(const wxXmlDocument* settings)
{
    std::map<int, wxString> ports;
    const wxXmlNode* root = settings ? settings->GetRoot() : nullptr;
    if (!root || root->GetName() != "main")
        return ports;
    for (const wxXmlNode* section = root->GetChildren(); section; section = section->GetNext())
    {
        if (section->GetType() != wxXML_ELEMENT_NODE || section->GetName() != "serial_ports")
            continue;
        for (const wxXmlNode* port = section->GetChildren(); port; port = port->GetNext())
        {
            if (port->GetType() != wxXML_ELEMENT_NODE || port->GetName() != "port")
                continue;
            const int number = ParseName(port->GetAttribute("name"));
            const wxString device = port->GetAttribute("device");
            // A port without a usable number or device is skipped; when two elements give the same
            // number, the later one wins.
            if (number > 0 && !device.empty())
                ports[number] = device;
        }
    }
    return ports;
}

std::map<int, wxString> advSerialPorts::ReadSystem()
{
    // The folders are copied under the lock so that the scan itself, which touches the file
    // system, runs without it.
    wxString classFolder, deviceFolder;
    {
        Table& table = TheTable();
        std::lock_guard<std::mutex> guard(table.lock);
        classFolder = table.classFolder;
        deviceFolder = table.deviceFolder;
    }
    std::map<int, wxString> ports;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(classFolder.utf8_string(), error))
    {
        const std::string name = entry.path().filename().string();
        // Only ttys that sit on a device (a UART, a USB adapter) are ports.
        if (!std::filesystem::exists(entry.path() / "device", error))
            continue;
        // The three ranges cannot collide: ttyS0 to ttyS31 take 1 to 32, ttyUSB0 to ttyUSB15 take
        // 33 to 48, ttyACM0 to ttyACM15 take 49 to 64. So ttyUSB3 is 36, while ttyUSB16 keeps -1
        // and is left out.
        long number = -1;
        if (long k = Suffix(name, "ttyS"); k >= 0 && k < 32)
            number = IsPresentUart(entry.path()) ? k + 1 : -1;
        else if (long u = Suffix(name, "ttyUSB"); u >= 0 && u < 16)
            number = 33 + u;
        else if (long a = Suffix(name, "ttyACM"); a >= 0 && a < 16)
            number = 49 + a;
        if (number > 0)
            ports[static_cast<int>(number)] = deviceFolder + "/" + wxString::FromUTF8(name);
    }
    return ports;
}

std::map<int, wxString> advSerialPorts::GetPorts()
{
    std::map<int, wxString> ports = ReadSystem();
    for (const auto& [number, path] : ReadSettings(advAppServices::Settings()))
        ports[number] = path;
    // Locked only now: ReadSystem takes the same mutex, which is not recursive, so holding it
    // across that call would deadlock.
    Table& table = TheTable();
    std::lock_guard<std::mutex> guard(table.lock);
    for (const auto& [number, path] : table.paths)
        ports[number] = path;
    return ports;
}

wxString advSerialPorts::GetPath(int number)
{
    if (number <= 0)
        return wxString();
    const std::map<int, wxString> ports = GetPorts();
    const auto it = ports.find(number);
    return it == ports.end() ? wxString() : it->second;
}

wxArrayString advSerialPorts::GetNames()
{
    wxArrayString names;
    for (const auto& entry : GetPorts())
        names.Add(wxString::Format("COM%d", entry.first));
    return names;
}

void advSerialPorts::SetPath(int number, const wxString& path)
{
    Table& table = TheTable();
    std::lock_guard<std::mutex> guard(table.lock);
    // Erasing uncovers the path that the settings or the system give for this number, if there is
    // one.
    if (path.empty())
        table.paths.erase(number);
    else
        table.paths[number] = path;
}

void advSerialPorts::ClearPaths()
{
    Table& table = TheTable();
    std::lock_guard<std::mutex> guard(table.lock);
    table.paths.clear();
}

void advSerialPorts::SetSystemFolders(const wxString& classFolder, const wxString& deviceFolder)
{
    Table& table = TheTable();
    std::lock_guard<std::mutex> guard(table.lock);
    table.classFolder = classFolder;
    table.deviceFolder = deviceFolder;
}
