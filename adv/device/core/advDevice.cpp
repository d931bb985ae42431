/*
 * Runs each timing device as a Lua script in a host of its own and keeps the list of the open
 * ones. Opening turns a settings element into a parameter table, input/output rows and flags, then
 * runs the script file and calls OnInit. Closing calls OnClose and hands the host to ReleaseHost,
 * which waits while a call is under way in it. Information and configuration calls use a temporary
 * host that ends with the call. The container adds a device to its list before opening it, so the
 * device can be found by its host while its script starts.
 */
#include "advDevice.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include <lua.hpp>
#include <wx/app.h>
#include <wx/xml/xml.h>

#include "advAppServices.h"
#include "advDeviceConfig.h"
#include "advHandleTokens.h"
#include "advTools.h"
#include "advXmlDocument.h"
#include "luaAppConsole.h"
#include "luaTable.h"
#include "sqlTable.h"

namespace
{
// Ends with a slash whatever is set, so that Open can append a file name directly.
wxString g_scriptFolder = "./device/";

// AddIoRows fills the cells by position: Input must stay column 0 and Output column 1.
std::unique_ptr<sqlTable> NewIoTable()
{
    auto table = std::make_unique<sqlTable>();
    table->AddColumnLong("Input");
    table->AddColumnLong("Output");
    return table;
}

// A null device or one without such children adds no row.
void AddIoRows(sqlTable& table, const wxXmlNode* device, const wxString& element)
{
    for (const auto& [input, output] : advDeviceRows::Read(device, element))
    {
        const int row = table.AddRow();
        table.SetCellInt(0, row, input);
        table.SetCellInt(1, row, output);
    }
}

// The comparison is exact: a missing attribute, "Level" or any other word gives Change.
advPulsePolarity PolarityOf(const wxString& text)
{
    return text == "level" ? advPulsePolarity::Level : advPulsePolarity::Change;
}

// Deletes the host once no script of it runs: now, or from the main loop
// after the call under way has returned.
void ReleaseHost(luaAppConsole* host)
{
    if (!host)
        return;
    // A script that closes its own device arrives here from inside its own call. The queued call
    // tests again, so a host that is busy once more is put off again.
    if (!advDevice::IsHostBusy(host))
    {
        delete host;
        return;
    }
    // Without a main loop nothing can wait for the call to end: the host
    // is left rather than freed under its running script.
    if (wxAppConsole* app = wxAppConsole::GetInstance(); advTools::Assert(app != nullptr))
        app->CallAfter([host] { ReleaseHost(host); });
}
} // namespace

// ================================================================= settings

void advDevice::SetScriptFolder(const wxString& folder)
{
    // "scripts" becomes "scripts/"; an empty folder brings back the default.
    g_scriptFolder = folder.empty() ? wxString("./device/") : folder;
    if (!g_scriptFolder.EndsWith("/"))
        g_scriptFolder += "/";
}

wxString advDevice::GetScriptFolder()
{
    return g_scriptFolder;
}

// Level 0 of the Lua stack is the function now running; lua_getstack returns 0 when there is none.
// A null host, or one without a state, counts as idle.
bool advDevice::IsHostBusy(const luaAppConsole* host)
{
    lua_State* state = host ? host->GetState() : nullptr;
    lua_Debug record;
    return state && lua_getstack(state, 0, &record) != 0;
}

// ================================================================= lifetime

advDevice::advDevice() : m_redirection(NewIoTable()), m_duplication(NewIoTable())
{
}

// Close comes first, so that handles of this device are not yet retired while OnClose runs.
advDevice::~advDevice()
{
    Close();
    advHandleTokens::Retire(this);
}

// The caller owns the result. Nothing of this device, neither node nor tables, is carried over.
advDevice* advDevice::NewDevice() const
{
    return new advDevice;
}

// The caller owns the host, which is null when the installed maker returns null. The table must
// exist before the file runs, since a script line such as "function device.OnInit" fails on a nil
// global.
luaAppConsole* advDevice::MakeHost(wxObject* owner)
{
    const HostMaker maker = HostMakerHook::Get();
    luaAppConsole* host = maker ? maker(owner) : new luaAppConsole(-1, 10, true);
    // The script adds its entry points to the table device, which the
    // application hosts register as their device library.
    if (lua_State* state = host ? host->GetState() : nullptr)
    {
        // Two slots are the most in use: the value read and the new table. lua_setglobal takes the
        // table and the last pop the value, so the stack ends as it began.
        lua_checkstack(state, 2);
        if (lua_getglobal(state, "device") != LUA_TTABLE)
        {
            lua_newtable(state);
            lua_setglobal(state, "device");
        }
        lua_pop(state, 1);
    }
    return host;
}

// m_host is set before the file runs, so the script's first lines can already be traced to this
// device. When the file fails the host stays but m_scriptRan is false: Close then skips OnClose
// and still releases the host.
bool advDevice::RunScript(wxObject* owner, const wxString& path)
{
    m_ownedHost.reset(MakeHost(owner));
    m_host = m_ownedHost.get();
    // The bytes as they are: the script's own encoding.
    m_scriptRan = m_host && m_host->DoFile(path, 0);
    return m_scriptRan;
}

// The node is kept even on failure; FindDeviceByNode relies on it to know that the element was
// tried. Tables and flags are filled before the script runs, so they are in place during OnInit.
bool advDevice::Open(wxObject* owner, wxXmlNode* node)
{
    m_node = node;
    if (!node || m_host)
        return false;
    luaTable parameters;
    // The script gets each value as text, numbers too: port="4001" arrives as the string "4001".
    for (const wxXmlAttribute* attribute = node->GetAttributes(); attribute; attribute = attribute->GetNext())
        parameters.SetString(attribute->GetName(), attribute->GetValue());
    const wxString interface = node->GetAttribute("interface", wxString());
    if (!advDeviceList::IsScriptName(interface))
        return false;
    AddIoRows(*m_redirection, node, "redirection");
    AddIoRows(*m_duplication, node, "duplication");
    m_bib = node->GetAttribute("bib", wxString()) == "1";
    m_polarity = PolarityOf(node->GetAttribute("pulse_polarity", wxString()));
    if (!RunScript(owner, GetScriptFolder() + interface))
        return false;
    // What OnInit does has no effect on the result: the device counts as open once its file has
    // run.
    luaAppConsole::CallTableFunctionRecordXml(m_host->GetState(), "device", "OnInit", parameters, node);
    return true;
}

// Sets no node and fills no input/output rows; of the parameters, the polarity alone is read here.
bool advDevice::OpenScript(wxObject* owner, const wxString& path, luaTable& parameters)
{
    if (!advTools::Assert(m_host == nullptr))
        return false;
    m_polarity = PolarityOf(parameters.GetString("pulse_polarity", wxString()));
    if (!RunScript(owner, path))
        return false;
    luaAppConsole::CallTableFunctionRecord(m_host->GetState(), "device", "OnInit", parameters);
    return true;
}

// The test is on the owned host, so a host that a derived device put in m_host is left alone.
// m_host is cleared after OnClose, which can thus still be traced to the device.
void advDevice::Close()
{
    if (!m_ownedHost)
        return;
    if (m_scriptRan && m_host->GetState())
        luaAppConsole::CallTableFunction(m_host->GetState(), "device", "OnClose");
    m_host = nullptr;
    m_scriptRan = false;
    // Ownership leaves the device here because a busy host has to outlive it.
    ReleaseHost(m_ownedHost.release());
}

bool advDevice::GetInformation(luaTable& information)
{
    if (!IsRunning() || !m_host->GetState())
        return false;
    luaTable empty;
    luaAppConsole::CallTableFunctionRecord(m_host->GetState(), "device", "GetInformation", empty, &information);
    return true;
}

// =================================================================== scripts

bool advDevice::ReadScriptInformation(const wxString& path, luaTable& information)
{
    // The script's top-level code runs on each call, but neither OnInit nor OnClose is called.
    std::unique_ptr<luaAppConsole> host(MakeHost(nullptr));
    if (!host || !host->DoFile(path, 0))
        return false;
    luaTable empty;
    luaAppConsole::CallTableFunctionRecord(host->GetState(), "device", "GetInformation", empty, &information);
    return true;
}

// The script works on the node itself, not on a copy, so its changes are in the settings tree on
// return; writing them to disk is left to the caller.
bool advDevice::RunConfiguration(wxObject* owner, const wxString& path, wxXmlNode* node)
{
    if (!advTools::Assert(node != nullptr))
        return false;
    std::unique_ptr<luaAppConsole> host(MakeHost(owner));
    if (!host || !host->DoFile(path, 0))
        return false;
    luaAppConsole::CallTableFunctionXml(host->GetState(), "device", "OnConfiguration", node);
    return true;
}

bool advDevice::ListScripts(const wxString& folder, const wxString& classFilter, luaTable& output)
{
    std::vector<std::string> names;
    std::error_code error;
    // With the error code a missing folder gives an empty loop instead of an exception, and the
    // result is still true.
    for (const auto& entry : std::filesystem::directory_iterator(folder.utf8_string(), error))
    {
        // Regular files only: a folder or a hidden file named like a script
        // is not one.
        const std::string name = entry.path().filename().string();
        if (name.size() > 4 && name.front() != '.' && name.compare(name.size() - 4, 4, ".lua") == 0 &&
            entry.is_regular_file(error))
            names.push_back(name);
    }
    // Directory order is unspecified. This is byte order, so "Z.lua" comes before "a.lua".
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
    {
        const wxString file = wxString::FromUTF8(name);
        luaTable information;
        if (!ReadScriptInformation(folder + file, information))
            continue;
        const wxString kind = information.GetString("class", wxString());
        // A script that names no class is left out even when the filter is empty.
        if (kind.empty() || (!classFilter.empty() && kind != classFilter))
            continue;
        luaTable entry = output.InsertTable();
        entry.SetString("filename", file);
        luaTable copy = entry.GetTable("information");
        copy.CopyFrom(information, 1);
    }
    return true;
}

// ================================================================ container

bool advDeviceContainer::AddDevice(advDevice* device)
{
    // The list owns the device from here on. Add a device once: DeleteAll deletes each entry.
    if (!advTools::Assert(device != nullptr))
        return false;
    m_devices.push_back(device);
    return true;
}

advDevice* advDeviceContainer::FindDeviceByConsole(const luaAppConsole* host) const
{
    for (advDevice* device : m_devices)
        if (device->GetLuaHost() == host)
            return device;
    return nullptr;
}

// Devices opened by OpenScript have a null node, so without this test a null argument would match
// one of them.
advDevice* advDeviceContainer::FindDeviceByNode(const wxXmlNode* node) const
{
    if (!node)
        return nullptr;
    for (advDevice* device : m_devices)
        if (device->GetNode() == node)
            return device;
    return nullptr;
}

advDevice* advDeviceContainer::GetDevice(int index) const
{
    return index >= 0 && index < GetCount() ? m_devices[static_cast<size_t>(index)] : nullptr;
}

// Ownership goes back to the caller.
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

// Each device leaves the list before it is deleted, because its destructor runs OnClose, and a
// search of the list from there must not meet a device being destroyed. The last entry is read
// afresh each round.
void advDeviceContainer::DeleteAll()
{
    while (!m_devices.empty())
    {
        advDevice* last = m_devices.back();
        m_devices.pop_back();
        delete last;
    }
}

// The nodes are gathered before any device opens, so an element that a starting script appends
// waits for the next call.
std::vector<wxXmlNode*> advDeviceContainer::ActiveNodes(const wxXmlDocument* settings)
{
    std::vector<wxXmlNode*> nodes;
    const wxXmlNode* devices = advDeviceList::DevicesNode(settings);
    for (wxXmlNode* node = advDeviceList::FirstDevice(devices); node; node = advDeviceList::NextDevice(node))
        if (advDeviceList::IsActive(node))
            nodes.push_back(node);
    return nodes;
}

void advDeviceContainer::OpenDevicesFromXml(wxObject* owner, const wxXmlDocument* settings)
{
    for (wxXmlNode* node : ActiveNodes(settings))
    {
        if (FindDeviceByNode(node))
            continue;
        auto* device = new advDevice;
        AddDevice(device);
        device->Open(owner, node);
    }
}

// Does not look for a device already open on the element, and stops at the first match even when
// its script fails.
void advDeviceContainer::OpenDeviceByInterface(wxObject* owner, const wxXmlDocument* settings, const wxString& name)
{
    for (wxXmlNode* node : ActiveNodes(settings))
    {
        if (node->GetAttribute("interface", wxString()) != name)
            continue;
        auto* device = new advDevice;
        AddDevice(device);
        device->Open(owner, node);
        return;
    }
}

void advDeviceContainer::OpenDevices(wxObject* owner)
{
    OpenDevicesFromXml(owner, advAppServices::Settings());
}
