// A timing device as the notification bus knows it: the script host that
// runs its device script and the settings node it was opened from. The
// device layer derives the real devices (serial ports, sockets, libraries)
// from it; the bus owns the open ones in an advDeviceContainer.
#pragma once

#include <vector>

class advNotificationOwner;
class luaAppConsole;
class wxXmlNode;

class advDevice
{
public:
    advDevice() = default;
    advDevice(const advDevice&) = delete;
    advDevice& operator=(const advDevice&) = delete;
    virtual ~advDevice() = default;

    // Opens the device described by the settings node (the "device" element
    // of "main/devices") for the frame that owns the bus, starting its
    // script. False when it could not be opened.
    virtual bool Open(advNotificationOwner* owner, wxXmlNode* node) = 0;
    // A new, unopened device of the same kind: a reload opens it in place of
    // this one.
    virtual advDevice* NewDevice() const = 0;

    // The script host, null when none runs.
    luaAppConsole* GetLuaHost() const { return m_host; }
    // The settings node the device was opened from, null when none.
    wxXmlNode* GetNode() const { return m_node; }

protected:
    luaAppConsole* m_host = nullptr;
    wxXmlNode* m_node = nullptr;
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
    // Null outside the range.
    advDevice* GetDevice(int index) const;
    int GetCount() const { return static_cast<int>(m_devices.size()); }
    // Takes the device out of the list without deleting it; false when absent.
    bool RemoveDevice(advDevice* device);
    bool Contains(const advDevice* device) const;
    void DeleteAll();

private:
    std::vector<advDevice*> m_devices;
};
