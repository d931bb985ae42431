/*
 * Carries out the commands of the device dialogs on the settings document. A command finds its
 * element through the "Node" cell of the table row, asks what it needs through advPrompt or the
 * advDeviceWindows it was given, changes the element and then saves the document. The table is a
 * view filled by Load: it holds pointers to elements the document owns, so it must be filled again
 * after an element is added. The timing part works on copied rows instead, which reach the element
 * only when advDeviceTiming::Save writes them.
 */
#include "advDeviceEditor.h"

#include <wx/xml/xml.h>

#include "advDevice.h"
#include "advPrompt.h"
#include "advString.h"
#include "advTools.h"
#include "advXmlDocument.h"
#include "luaTable.h"
#include "sqlTable.h"

namespace
{
// What the script of a device tells of itself; empty when it does not run.
advDeviceScriptInfo ReadInfo(const wxString& folder, const wxString& interface)
{
    luaTable information;
    // The name test comes first, so an interface that names no script is never run. The folder and
    // the name are joined as they are, which is why the folder must end in a separator.
    if (advDeviceList::IsScriptName(interface) && advDevice::ReadScriptInformation(folder + interface, information))
        return advDeviceScriptInfo::From(information);
    return advDeviceScriptInfo();
}

// The choice among several interfaces of a script; the only one without
// asking; null when there is none or the user cancels (`cancelled` set).
const advDeviceInterface* ChooseInterface(const advDeviceScriptInfo& info, bool& cancelled)
{
    // Null alone is ambiguous: with the flag false it means the script lists no interface, which
    // Add accepts. The pointer returned points into info.interfaces, so info must outlive it.
    cancelled = false;
    if (info.interfaces.size() == 1)
        return &info.interfaces.front();
    if (info.interfaces.empty())
        return nullptr;
    const wxString question = wxString::FromUTF8("Interface Périphérique");
    const int index = advPrompt::SingleChoice(question, question, info.Types(), 0);
    if (index < 0 || index >= static_cast<int>(info.interfaces.size()))
    {
        cancelled = true;
        return nullptr;
    }
    return &info.interfaces[static_cast<size_t>(index)];
}
} // namespace

// ============================================================== device list

advDeviceListEditor::advDeviceListEditor(advXmlDocument* settings, const wxString& folder, advDeviceWindows& windows)
    : m_settings(settings), m_folder(folder), m_windows(windows), m_table(advDeviceList::NewTable())
{
}

// Defined here because the header only declares sqlTable, and the unique_ptr needs the complete
// type to delete it.
advDeviceListEditor::~advDeviceListEditor() = default;

void advDeviceListEditor::Load()
{
    advDeviceList::Load(*m_table, m_settings, m_folder);
}

void advDeviceListEditor::Save()
{
    // The result is dropped: the function has already told the user of a failure, and the commands
    // report the change made to the document, not the outcome of the save.
    advDeviceList::Save(m_settings);
}

bool advDeviceListEditor::Toggle(int row)
{
    wxXmlNode* device = advDeviceList::NodeAt(*m_table, row);
    if (!device)
        return false;
    // The new state is the reverse of what the element says, not of what the cell shows. With
    // "activation" at "0" the device is inactive, so active becomes true, the attribute is removed
    // and the cell gets 1.
    const bool active = !advDeviceList::IsActive(device);
    advDeviceList::SetActive(device, active);
    m_table->SetCellShortByName("Activation", row, static_cast<int16_t>(active ? 1 : 0));
    Save();
    return true;
}

void advDeviceListEditor::EnableAll(bool enable)
{
    // Group rows give a null node and are skipped. Only devices in the table are reached, so one
    // appended by Add since the last Load keeps its state.
    for (int row = 0; row < m_table->GetNbRows(); ++row)
        if (wxXmlNode* device = advDeviceList::NodeAt(*m_table, row))
        {
            advDeviceList::SetActive(device, enable);
            m_table->SetCellShortByName("Activation", row, static_cast<int16_t>(enable ? 1 : 0));
        }
    // One save after the loop covers all the rows, instead of writing the file once per device.
    Save();
}

wxXmlNode* advDeviceListEditor::Add()
{
    if (!advTools::Assert(m_settings != nullptr))
        return nullptr;
    const int kind = advPrompt::SingleChoice(wxString::FromUTF8("Type du Périphérique ..."),
                                             wxString::FromUTF8("Type Périphérique"), advDeviceList::KindChoices(), 0);
    if (kind < 0)
        return nullptr;
    const std::vector<advDeviceList::Script> scripts =
        advDeviceList::ListScripts(m_folder, advDeviceList::KindFilter(kind));
    if (scripts.empty())
        return nullptr;
    wxArrayString names;
    for (const advDeviceList::Script& script : scripts)
        names.Add(advDeviceList::ScriptChoice(script.info.name, script.fileName));
    const int chosen = advPrompt::SingleChoice(wxString::FromUTF8("Liste des Périphériques ..."),
                                               wxString::FromUTF8("Périphérique"), names, 0);
    if (chosen < 0 || chosen >= static_cast<int>(scripts.size()))
        return nullptr;
    const advDeviceList::Script& script = scripts[static_cast<size_t>(chosen)];
    bool cancelled = false;
    // The item points into the scripts vector above, which stays alive and unchanged until the
    // function returns.
    const advDeviceInterface* item = ChooseInterface(script.info, cancelled);
    if (cancelled)
        return nullptr;

    // A script without interfaces gives an empty type and ends in the branch that stores only
    // "interface". Any other type implies a non-null item, which is why the serial and network
    // branches use it unchecked.
    const wxString type = item ? item->type : wxString();
    advDeviceList::Attributes attributes;
    if (type == "serial")
    {
        advSerialLine line;
        // With no stored line to show, the dialog starts from the script's speeds alone; all six
        // fields it fills are then written to the new element.
        if (!m_windows.EditSerial(&item->baudrate, nullptr, line))
            return nullptr;
        attributes = {{"type", "serial"},          {"interface", script.fileName}, {"port", line.port},
                      {"baudrate", line.baudrate}, {"bytesize", line.bytesize},    {"parity", line.parity},
                      {"stopbits", line.stopbits}, {"handshake", line.handshake}};
    }
    else if (type == "tcp" || type == "udp")
    {
        // Copies, because the dialog edits both values in place and the script's information is
        // const.
        wxString hostname = item->hostname;
        int port = item->port;
        if (!m_windows.EditSocket(type == "tcp", hostname, port))
            return nullptr;
        attributes = {
            {"type", type}, {"interface", script.fileName}, {"hostname", hostname}, {"port", advString::FromInt(port)}};
    }
    else if (type == "usb")
        attributes = {{"type", "usb"}, {"interface", script.fileName}};
    else if (type.empty() || type == "none")
        attributes = {{"interface", script.fileName}};
    else
        return nullptr;
    wxXmlNode* added = advDeviceList::AppendDevice(*m_settings, attributes);
    // A null element means the root was not "main": nothing was added, so nothing is saved.
    if (added)
        Save();
    return added;
}

bool advDeviceListEditor::Modify(int row)
{
    wxXmlNode* device = advDeviceList::NodeAt(*m_table, row);
    if (!device)
        return false;
    const advDeviceScriptInfo info = ReadInfo(m_folder, advXmlDocument::GetAttribute(device, "interface"));
    // The test is on the table, not on its items: a script with an empty "interface" table still
    // goes by the "type" stored in the element. A script that could not be read has no table
    // either and takes this path.
    if (!info.hasInterfaceTable)
        return RunScriptConfiguration(device);
    const wxString type = advXmlDocument::GetAttribute(device, "type");
    // Null when the script no longer offers the stored type; the serial dialog then keeps its
    // default speeds.
    const advDeviceInterface* item = info.Find(type);
    if (type == "serial")
    {
        advSerialLine stored;
        stored.port = advXmlDocument::GetAttribute(device, "port");
        stored.baudrate = advXmlDocument::GetAttribute(device, "baudrate");
        stored.handshake = advXmlDocument::GetAttribute(device, "handshake");
        advSerialLine line;
        if (!m_windows.EditSerial(item ? &item->baudrate : nullptr, &stored, line))
            return false;
        // Data bits, stop bits and parity are neither shown nor changed.
        advDeviceList::SetAttributes(device,
                                     {{"port", line.port}, {"baudrate", line.baudrate}, {"handshake", line.handshake}});
    }
    else if (type == "tcp" || type == "udp")
    {
        // The presets come from the element, so the dialog shows the address in use rather than
        // the one the script proposes.
        wxString hostname = advXmlDocument::GetAttribute(device, "hostname");
        int port = static_cast<int>(advString::LeadingInteger(advXmlDocument::GetAttribute(device, "port")));
        if (!m_windows.EditSocket(type == "tcp", hostname, port))
            return false;
        advDeviceList::SetAttributes(device, {{"hostname", hostname}, {"port", advString::FromInt(port)}});
    }
    else
        return false;
    Save();
    return true;
}

bool advDeviceListEditor::Configure(int row)
{
    wxXmlNode* device = advDeviceList::NodeAt(*m_table, row);
    if (!device)
        return false;
    if (m_table->GetCellIntByName("_type_", row) != advDeviceList::GroupChrono)
        return RunScriptConfiguration(device);
    // The timing editor saves what it applies itself and returns nothing, so comparing the content
    // before and after is how a change is noticed; no save is needed here.
    const wxString before = advDeviceList::Snapshot(device);
    m_windows.EditTiming(device);
    return advDeviceList::Snapshot(device) != before;
}

bool advDeviceListEditor::RunScriptConfiguration(wxXmlNode* device)
{
    const wxString before = advDeviceList::Snapshot(device);
    const wxString interface = advXmlDocument::GetAttribute(device, "interface");
    if (!advDeviceList::IsScriptName(interface) ||
        !advDevice::RunConfiguration(m_windows.HostOwner(), m_folder + interface, device))
        return false;
    // What the script changed in its element is kept like any other change.
    if (advDeviceList::Snapshot(device) == before)
        return false;
    Save();
    return true;
}

bool advDeviceListEditor::Delete(int row)
{
    wxXmlNode* device = advDeviceList::NodeAt(*m_table, row);
    if (!device)
        return false;
    const wxString caption =
        advDeviceList::ScriptChoice(m_table->GetCellByName("Name", row), m_table->GetCellByName("Interface", row));
    if (advPrompt::Box(wxString::FromUTF8("Supprimer le périphérique ... ?"), caption,
                       wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION) != wxYES)
        return false;
    // The table no longer shows the element it held.
    m_table->SetCellNodeByName("Node", row, nullptr);
    advDeviceList::RemoveDevice(device);
    Save();
    return true;
}

// ============================================================== passages

advPassageList::advPassageList(const wxXmlNode* device, const wxString& element)
    : m_element(element), m_rows(advDeviceRows::Read(device, element))
{
}

bool advPassageList::Add(int inputChoice, int outputChoice)
{
    // The lists are built again here, so the positions must come from a window filled with these
    // same labels.
    const wxArrayString inputs = advDevicePassage::InputLabels();
    const wxArrayString outputs = advDevicePassage::OutputLabels();
    if (inputChoice < 0 || outputChoice < 0 || inputChoice >= static_cast<int>(inputs.size()) ||
        outputChoice >= static_cast<int>(outputs.size()))
    {
        advPrompt::Box(wxString::FromUTF8("Saisie non complète !"), "Erreur", wxOK | wxICON_ERROR);
        return false;
    }
    // Numbers are taken from the labels, not the positions: input position 3 is "Inter-3" and
    // gives 3, but position 10 is "Arrivée" and gives -1. The outputs after the finish also vary
    // with the ranking-status table.
    m_rows.emplace_back(advDevicePassage::Number(inputs[static_cast<size_t>(inputChoice)]),
                        advDevicePassage::Number(outputs[static_cast<size_t>(outputChoice)]));
    return true;
}

bool advPassageList::Remove(int row)
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return false;
    // The rows after it move up by one, so positions a window still holds past this row are out of
    // date.
    m_rows.erase(m_rows.begin() + row);
    return true;
}

bool advPassageList::Write(wxXmlNode* device) const
{
    // An empty list removes all the element's children of that name.
    return advDeviceRows::Write(device, m_element, m_rows);
}

bool advDeviceTiming::Save(advXmlDocument* settings, wxXmlNode* device, const advPassageList* redirection,
                           const advPassageList* duplication, bool bib)
{
    if (!advTools::Assert(device != nullptr))
        return false;
    for (const advPassageList* list : {redirection, duplication})
        if (list)
            list->Write(device);
    const wxString flag = bib ? "1" : "0";
    if (advXmlDocument::GetAttribute(device, "bib") != flag)
        advXmlDocument::SetAttribute(device, "bib", flag);
    // The edits are already in the document at this point. On failure the user has been told by
    // the save itself, so only the success message is skipped.
    if (!advDeviceList::Save(settings))
        return false;
    advPrompt::Box("Enregistrement OK ...", "Information", wxOK | wxICON_INFORMATION);
    return true;
}
