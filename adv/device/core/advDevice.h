// A timing device and the list of open devices that a frame's notification
// bus holds.
//
// A device is a Lua script of the device folder ("./device/") run in a
// script host of its own, opened either from its "device" element of the
// settings node "main/devices" (the element gives the script's parameters,
// its redirection and duplication tables, its bib flag and its pulse
// polarity) or by a script with device.Open. The script declares itself
// through the table `device`: GetInformation (class, name, version,
// interfaces), OnInit (parameters, and the settings element when there is
// one), OnClose; it sends its impulses with app.SendNotify, which signs them
// with its host.
//
// The host is made by a maker that the application host layer installs (a
// host bound to the owner window, with the window and device libraries);
// without one a console host runs the script. A host whose script is
// running when its device closes is deleted once the call under way has
// returned (from the main loop), never under it.
//
// Everything here runs on the main thread.
#pragma once

#include <memory>
#include <vector>

#include <wx/string.h>

#include "advHook.h"
#include "advSerialLines.h"

class luaAppConsole;
class luaTable;
class sqlTable;
class wxObject;
class wxXmlDocument;
class wxXmlNode;

class advDevice
{
public:
    // Makes the script host of a device for its owner window (null for the
    // temporary hosts that only read a script's information).
    using HostMaker = luaAppConsole* (*)(wxObject* owner);

    advDevice();
    advDevice(const advDevice&) = delete;
    advDevice& operator=(const advDevice&) = delete;
    // Closes the device; script handles of it find nothing afterwards.
    virtual ~advDevice();

    // Opens a configured device for the owner window: remembers the node,
    // reads its attributes, tables and flags, runs "<folder>" + interface
    // and calls device.OnInit(parameters, node). False (the node still
    // remembered) for a null node, a device already running, an interface
    // without ".lua" after its first character, or a script that does not
    // run (its host then stays with the device).
    virtual bool Open(wxObject* owner, wxXmlNode* node);
    // Opens a device from a script path with its parameter table; false
    // when the file does not run. OnInit gets the parameters alone.
    bool OpenScript(wxObject* owner, const wxString& path, luaTable& parameters);
    // Calls device.OnClose and lets the host go; nothing when not running.
    void Close();
    // The script's device.GetInformation({}) copied into `information`;
    // false when the device has no script that ran.
    bool GetInformation(luaTable& information);
    // A new, unopened device of the same kind (a reload opens it in place
    // of this one).
    virtual advDevice* NewDevice() const;

    // Runs the script in a temporary host without owner and copies its
    // information; false when the file does not run.
    static bool ReadScriptInformation(const wxString& path, luaTable& information);
    // Appends {filename, information} for each regular "*.lua" file of the
    // folder (ending in a separator), by name, whose information has a
    // class equal to the filter (any class when the filter is empty).
    static bool ListScripts(const wxString& folder, const wxString& classFilter, luaTable& output);
    // Runs the script file in a temporary host made for the owner window
    // and calls device.OnConfiguration(node), through which the script
    // reads and changes its own element. False when the script does not run.
    static bool RunConfiguration(wxObject* owner, const wxString& path, wxXmlNode* node);

    // The script host, null when none runs.
    luaAppConsole* GetLuaHost() const { return m_host; }
    // The settings node the device was opened from, null when none.
    wxXmlNode* GetNode() const { return m_node; }
    // Rows (Input, Output) of the "redirection" and "duplication" children.
    sqlTable& GetRedirectionTable() { return *m_redirection; }
    sqlTable& GetDuplicationTable() { return *m_duplication; }
    // bib="1": the timing window keeps the bib the device sends.
    bool GetBib() const { return m_bib; }
    // Attribute or parameter "pulse_polarity": "level", else "change".
    advPulsePolarity GetPulsePolarity() const { return m_polarity; }
    // Whether a script of this device ran.
    bool IsRunning() const { return m_host != nullptr && m_scriptRan; }

    // Installs the maker of device hosts and returns the previous one
    // (nullptr: console hosts).
    using HostMakerHook = advHook<struct advDeviceHostMakerTag, HostMaker>;
    static HostMaker SetHostMaker(HostMaker maker) { return HostMakerHook::Set(maker); }
    // The folder of the device scripts, "./device/" unless set.
    static void SetScriptFolder(const wxString& folder);
    static wxString GetScriptFolder();
    // Whether a script of the host is running now (a call is under way).
    static bool IsHostBusy(const luaAppConsole* host);

protected:
    luaAppConsole* m_host = nullptr;
    wxXmlNode* m_node = nullptr;

private:
    // Makes the host and runs the file; false when it does not run.
    bool RunScript(wxObject* owner, const wxString& path);
    static luaAppConsole* MakeHost(wxObject* owner);

    // The host this device made (m_host points to it); a host set by a
    // derived device is not this device's to delete.
    std::unique_ptr<luaAppConsole> m_ownedHost;
    bool m_scriptRan = false;
    std::unique_ptr<sqlTable> m_redirection;
    std::unique_ptr<sqlTable> m_duplication;
    bool m_bib = false;
    advPulsePolarity m_polarity = advPulsePolarity::Change;
};

// The bus's ordered list of open devices. It owns them: DeleteAll and the
// destructor delete them, the last first.
class advDeviceContainer
{
public:
    advDeviceContainer() = default;
    advDeviceContainer(const advDeviceContainer&) = delete;
    advDeviceContainer& operator=(const advDeviceContainer&) = delete;
    virtual ~advDeviceContainer() { DeleteAll(); }

    // Appends; a null device: assertion, false.
    bool AddDevice(advDevice* device);
    // The device run by the host, null when none.
    advDevice* FindDeviceByConsole(const luaAppConsole* host) const;
    // The device opened from the settings node, null when none.
    advDevice* FindDeviceByNode(const wxXmlNode* node) const;
    // Null outside the range.
    advDevice* GetDevice(int index) const;
    int GetCount() const { return static_cast<int>(m_devices.size()); }
    // The devices in list order.
    const std::vector<advDevice*>& GetList() const { return m_devices; }
    // Takes the device out of the list without deleting it; false when absent.
    bool RemoveDevice(advDevice* device);
    bool Contains(const advDevice* device) const;
    void DeleteAll();

    // Opens, for the owner window, every "device" element of "main/devices"
    // whose "activation" is not "0" and from which no device of the list
    // was opened, in document order. A device whose script failed stays in
    // the list, so it is not tried again until the list is emptied.
    void OpenDevicesFromXml(wxObject* owner, const wxXmlDocument* settings);
    // Opens a further device from the first active element whose
    // "interface" is the name (each call opens one more).
    void OpenDeviceByInterface(wxObject* owner, const wxXmlDocument* settings, const wxString& name);
    // OpenDevicesFromXml with the application's settings.
    void OpenDevices(wxObject* owner);

private:
    // The active "device" elements of "main/devices", in document order.
    static std::vector<wxXmlNode*> ActiveNodes(const wxXmlDocument* settings);

    std::vector<advDevice*> m_devices;
};
