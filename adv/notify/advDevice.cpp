/*
 * Keeps device pointers in the order they were added and finds them by linear scan; a pointer
 * leaves the list through RemoveDevice, which hands ownership to the caller, or through DeleteAll.
 */
#include "advDevice.h"

#include <algorithm>

#include "advTools.h"

bool advDeviceContainer::AddDevice(advDevice* device)
{
    if (!advTools::Assert(device != nullptr))
        return false;
    m_devices.push_back(device);
    return true;
}

advDevice* advDeviceContainer::FindDeviceByConsole(const luaAppConsole* host) const
{
    // A null host matches the first device that has none.
    for (advDevice* device : m_devices)
        if (device->GetLuaHost() == host)
            return device;
    return nullptr;
}

advDevice* advDeviceContainer::GetDevice(int index) const
{
    return index >= 0 && index < GetCount() ? m_devices[static_cast<size_t>(index)] : nullptr;
}

bool advDeviceContainer::RemoveDevice(advDevice* device)
{
    const auto it = std::find(m_devices.begin(), m_devices.end(), device);
    if (it == m_devices.end())
        return false;
    m_devices.erase(it);
    return true;
}

bool advDeviceContainer::Contains(const advDevice* device) const
{
    return std::find(m_devices.begin(), m_devices.end(), device) != m_devices.end();
}

void advDeviceContainer::DeleteAll()
{
    while (!m_devices.empty())
    {
        // Taken off the list before its destructor runs, so nothing called from there can find a
        // half-destroyed device.
        advDevice* last = m_devices.back();
        m_devices.pop_back();
        delete last;
    }
}
