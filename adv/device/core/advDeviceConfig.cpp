/*
 * Turns the "devices" element of the settings into data that a configuration window can show, and
 * writes changes back into the same tree. Load reads the elements, runs each script once for its
 * information and builds a table sorted by group, in which each device row holds a pointer to its
 * element. Edits go from a row through NodeAt to the element itself, and reach the disk when Save
 * is called. Once an element is removed the rows that point to it are stale, so the table has to
 * be loaded again. Passage numbers are stored in the tree and shown as labels, with a conversion
 * each way.
 */
#include "advDeviceConfig.h"

#include <map>

#include <wx/xml/xml.h>

#include "advDevice.h"
#include "advPrompt.h"
#include "advString.h"
#include "advTools.h"
#include "advXmlDocument.h"
#include "luaStackGuard.h"
#include "luaTable.h"
#include "sqlChrono.h"
#include "sqlTable.h"

// ================================================================= passages

namespace
{
// Label and Number share this one decoded text, so a label made by one is recognised by the other.
// It is built at the first call.
const wxString& StartLabel()
{
    static const wxString label = wxString::FromUTF8("Départ");
    return label;
}

const wxString& FinishLabel()
{
    static const wxString label = wxString::FromUTF8("Arrivée");
    return label;
}

// Plain ASCII, so these need no decoding, unlike the two labels above.
const char* const kDnsLabel = "Envoi DNS";
const char* const kDnfLabel = "Envoi DNF";

// Whether a status number can be offered as an output of its own: a number
// of a timing point would be recorded as that point.
bool IsOwnOutput(int32_t number)
{
    // The points are 0 (start), 1 to 9 (intermediates) and -1 (finish). So -2 and 10 pass, while
    // -1, 0 and 9 do not.
    return number < -1 || number > 9;
}
} // namespace

// Start and finish are tested first and win over a status number of the same value. Any number
// without a name of its own gets the general form: 3 gives "Inter-3".
wxString advDevicePassage::Label(int32_t number)
{
    if (number == 0)
        return StartLabel();
    if (number == -1)
        return FinishLabel();
    if (number == sqlChrono::GetDns())
        return kDnsLabel;
    if (number == sqlChrono::GetDnf())
        return kDnfLabel;
    return wxString::Format("Inter-%d", static_cast<int>(number));
}

// The reverse of Label. Named labels are compared whole; for the rest the six characters of
// "Inter-" are skipped unchecked, so "Inter-3" leaves "3" and gives 3. A label with no number
// after them gives 0, the same as the start.
int32_t advDevicePassage::Number(const wxString& label)
{
    if (label == StartLabel())
        return 0;
    if (label == FinishLabel())
        return -1;
    if (label == kDnsLabel)
        return sqlChrono::GetDns();
    if (label == kDnfLabel)
        return sqlChrono::GetDnf();
    long value = 0;
    return label.Mid(6).ToLong(&value) ? static_cast<int32_t>(value) : 0;
}

// The order is that of a race: start, the nine intermediates, then the finish, although its number
// is -1. That makes eleven labels.
wxArrayString advDevicePassage::InputLabels()
{
    wxArrayString labels;
    for (int32_t n = 0; n <= 9; ++n)
        labels.Add(Label(n));
    labels.Add(Label(-1));
    return labels;
}

// A status whose number is a timing point is left out, since choosing it would be stored as that
// point. DNF is also left out when it shares its number with DNS, because Label would read it back
// as DNS.
wxArrayString advDevicePassage::OutputLabels()
{
    wxArrayString labels = InputLabels();
    if (IsOwnOutput(sqlChrono::GetDns()))
        labels.Add(kDnsLabel);
    if (IsOwnOutput(sqlChrono::GetDnf()) && sqlChrono::GetDnf() != sqlChrono::GetDns())
        labels.Add(kDnfLabel);
    return labels;
}

// A missing attribute and an unreadable one differ: no attribute gives -1, the finish, while text
// that is not wholly a number, such as "3x", gives 0, the start.
int32_t advDevicePassage::ReadValue(const wxXmlNode* row, const wxString& attribute)
{
    wxString text;
    if (!row || !row->GetAttribute(attribute, &text))
        return -1;
    long value = 0;
    return text.ToLong(&value) ? static_cast<int32_t>(value) : 0;
}

// ===================================================================== rows

advPassageRows advDeviceRows::Read(const wxXmlNode* device, const wxString& element)
{
    // Rows come in document order with duplicates kept; Write compares them in that order. A null
    // device gives none.
    advPassageRows rows;
    for (const wxXmlNode* child = device ? device->GetChildren() : nullptr; child; child = child->GetNext())
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == element)
            rows.emplace_back(advDevicePassage::ReadValue(child, "input"), advDevicePassage::ReadValue(child, "output"));
    return rows;
}

// True means that the tree was changed and needs saving. False covers both a null device and rows
// equal to the stored ones. The same pairs in another order count as a change.
bool advDeviceRows::Write(wxXmlNode* device, const wxString& element, const advPassageRows& rows)
{
    if (!advTools::Assert(device != nullptr))
        return false;
    // Rows already stored stay as they are, with any attribute of their own.
    if (Read(device, element) == rows)
        return false;
    for (wxXmlNode* child = device->GetChildren(); child;)
    {
        // Taken before the child is deleted, as its link goes with it.
        wxXmlNode* next = child->GetNext();
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == element)
        {
            // RemoveChild unlinks the node without freeing it, hence the delete.
            device->RemoveChild(child);
            delete child;
        }
        child = next;
    }
    // The new rows go to the end of the element, after children of other names.
    for (const auto& [input, output] : rows)
    {
        auto* row = new wxXmlNode(wxXML_ELEMENT_NODE, element);
        row->AddAttribute("input", advString::FromInt(static_cast<int>(input)));
        row->AddAttribute("output", advString::FromInt(static_cast<int>(output)));
        device->AddChild(row);
    }
    return true;
}

// =============================================================== information

namespace
{
// A text or a number of the table; empty for anything else (a script may
// put any value there).
wxString TextOf(luaTable& table, const char* key)
{
    // Numbers are accepted so that a script may write version = 2 without quotes.
    return table.IsString(key) || table.IsNumber(key) ? table.GetString(key) : wxString();
}
} // namespace

// The texts are read first, so a script without an interface table still gives its name, class and
// version. hasInterfaceTable tells a missing table from an empty one, as both leave the list
// empty.
advDeviceScriptInfo advDeviceScriptInfo::From(luaTable& information)
{
    advDeviceScriptInfo info;
    info.name = TextOf(information, "name");
    info.kind = TextOf(information, "class");
    info.version = TextOf(information, "version");
    if (!information.IsTable("interface"))
        return info;
    info.hasInterfaceTable = true;
    luaStackGuard guard(information.GetState());
    luaTable items = information.GetTable("interface", false);
    const int count = items.GetCount();
    // Lua arrays start at 1. Entries that are not tables are skipped, so a position in the result
    // can be lower than in the script.
    for (int i = 1; i <= count; ++i)
    {
        if (!items.IsTableAt(i))
            continue;
        luaStackGuard itemGuard(information.GetState());
        luaTable item = items.GetTableAt(i);
        advDeviceInterface found;
        found.type = TextOf(item, "type");
        found.baudrate = TextOf(item, "baudrate");
        found.hostname = TextOf(item, "hostname");
        // The port may be written as a number or as text, "4001" for example. With neither, the
        // default of advDeviceInterface stays.
        if (item.IsNumber("port"))
            found.port = item.GetInt("port", 10000);
        else if (item.IsString("port"))
            found.port = static_cast<int>(advString::LeadingInteger(item.GetString("port")));
        info.interfaces.push_back(found);
    }
    return info;
}

// Gives the first entry of that type. The pointer goes into `interfaces`, so it holds while that
// list is neither changed nor destroyed.
const advDeviceInterface* advDeviceScriptInfo::Find(const wxString& type) const
{
    for (const advDeviceInterface& item : interfaces)
        if (item.type == type)
            return &item;
    return nullptr;
}

// One text for each interface, in the same order and with repeats, so an index into the result is
// also an index into `interfaces`.
wxArrayString advDeviceScriptInfo::Types() const
{
    wxArrayString types;
    for (const advDeviceInterface& item : interfaces)
        types.Add(item.type);
    return types;
}

// ============================================================== device list

const char* const advDeviceList::kVisibleColumns =
    "Activation,Name,Class,Version,Interface,Type,BtnInterface,BtnConfig,Information";

namespace
{
struct GroupEntry
{
    const char* kind;
    const char* title;
    const char* icon;
};
// The group constants are indexes into this array, so its order must follow theirs. The last
// entry, GroupOther, takes whatever matches no kind before it; GroupOf stops short of it and does
// not compare its text.
const GroupEntry kGroups[] = {{"chrono", "Chronomètre et Appareil de mesure", "16x16_chronometer.png"},
                              {"display", "Afficheur et Présentation", "16x16_display.png"},
                              {"tools", "Outils et Tableau de Bord", "16x16_tools.png"},
                              {"network", "Live et Réseau", "16x16_network.png"},
                              {"", "Autre", ""}};
} // namespace

// The match is exact: "chrono" finds the first group, while "Chrono" or a script without a class
// falls to GroupOther.
int advDeviceList::GroupOf(const wxString& kind)
{
    for (int g = GroupChrono; g < GroupOther; ++g)
        if (kind == kGroups[g].kind)
            return g;
    return GroupOther;
}

// A number outside the groups is shown as GroupOther, so the array is not read out of bounds.
wxString advDeviceList::GroupTitle(int group)
{
    return wxString::FromUTF8(kGroups[group >= GroupChrono && group <= GroupOther ? group : GroupOther].title);
}

wxString advDeviceList::GroupIcon(int group)
{
    return kGroups[group >= GroupChrono && group <= GroupOther ? group : GroupOther].icon;
}

// "a.lua" has the text at position 1 and passes; ".lua" has it at 0 and a name without it gives
// -1, so both fail. The text need not end the name.
bool advDeviceList::IsScriptName(const wxString& interface)
{
    return interface.Find(".lua") >= 1;
}

// Just "0" turns a device off. SetActive relies on this when it deletes the attribute to turn one
// on.
bool advDeviceList::IsActive(const wxXmlNode* device)
{
    return advXmlDocument::GetAttribute(device, "activation") != "0";
}

// The "port" attribute serves both types: for a serial device it comes first, as in "COM3:9600",
// for tcp it follows the host name. Other types show their caption.
wxString advDeviceList::Information(const wxXmlNode* device)
{
    const wxString type = advXmlDocument::GetAttribute(device, "type");
    if (type == "serial")
        return advXmlDocument::GetAttribute(device, "port") + ":" + advXmlDocument::GetAttribute(device, "baudrate");
    if (type == "tcp")
        return advXmlDocument::GetAttribute(device, "hostname") + ":" + advXmlDocument::GetAttribute(device, "port");
    return advXmlDocument::GetAttribute(device, "caption");
}

// The document is const but the node is not: callers change the settings through it. A root not
// named "main" gives null, as does a null document.
wxXmlNode* advDeviceList::DevicesNode(const wxXmlDocument* settings)
{
    wxXmlNode* root = settings ? settings->GetRoot() : nullptr;
    if (!root || root->GetName() != "main")
        return nullptr;
    for (wxXmlNode* child = root->GetChildren(); child; child = child->GetNext())
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == "devices")
            return child;
    return nullptr;
}

// Text, comments and elements of other names are stepped over. Together with NextDevice this makes
// the loop over devices; both accept null and return null at the end.
wxXmlNode* advDeviceList::FirstDevice(const wxXmlNode* devices)
{
    for (wxXmlNode* child = devices ? devices->GetChildren() : nullptr; child; child = child->GetNext())
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == "device")
            return child;
    return nullptr;
}

// Starts after the node, so a caller that deletes the node must fetch the next one first.
wxXmlNode* advDeviceList::NextDevice(const wxXmlNode* node)
{
    for (wxXmlNode* next = node ? node->GetNext() : nullptr; next; next = next->GetNext())
        if (next->GetType() == wxXML_ELEMENT_NODE && next->GetName() == "device")
            return next;
    return nullptr;
}

std::unique_ptr<sqlTable> advDeviceList::NewTable()
{
    auto table = std::make_unique<sqlTable>("devices");
    const struct
    {
        const char* name;
        const char* label;
        int width;
        bool text;
        bool centred;
    } columns[] = {{"Activation", "Actif", 5, false, false},     {"Name", "Nom", 35, true, false},
                   {"Class", "Type", 4, true, false},            {"Version", "Version", 8, true, true},
                   {"Interface", "Interface", 30, true, false},  {"Type", "Type", 10, true, true},
                   {"BtnInterface", " ", -24, false, false},     {"BtnConfig", " ", -24, false, false},
                   {"Information", "Information", 15, true, false}};
    // Text columns hold strings; the others, Activation and the two buttons, hold short integers.
    for (const auto& c : columns)
    {
        const int i = c.text ? table->AddColumnChar(c.name) : table->AddColumnShort(c.name);
        table->SetColumnLabel(i, wxString::FromUTF8(c.label));
        table->SetColumnWidth(i, c.width);
        if (c.centred)
            table->SetColumnAlignment(i, wxALIGN_CENTRE);
    }
    // These three are not in kVisibleColumns. They carry the element of the row, its group number
    // and the mark of a group row, which Load, IsGroupRow and NodeAt use.
    table->AddColumnNode("Node");
    table->AddColumnShort("_type_");
    table->AddColumnShort("_rupture_");
    table->SetVisibleColumns(kVisibleColumns);
    return table;
}

// Rebuilds the table in three steps: one row for each device, a sort by group, then a heading row
// before each group. The rows are removed first, so null settings leave the table empty.
void advDeviceList::Load(sqlTable& table, const advXmlDocument* settings, const wxString& folder)
{
    table.RemoveAllRows();
    wxXmlNode* devices = DevicesNode(settings);
    // One run of each script, whatever number of devices it drives.
    std::map<wxString, advDeviceScriptInfo> scripts;
    for (wxXmlNode* node = FirstDevice(devices); node; node = NextDevice(node))
    {
        const wxString interface = advXmlDocument::GetAttribute(node, "interface");
        auto known = scripts.find(interface);
        // A script that fails is remembered too, with empty information, so it is not run again
        // for the next device that names it. Its devices fall into GroupOther with no name.
        if (known == scripts.end())
        {
            luaTable information;
            advDeviceScriptInfo info;
            if (IsScriptName(interface) && advDevice::ReadScriptInformation(folder + interface, information))
                info = advDeviceScriptInfo::From(information);
            known = scripts.emplace(interface, std::move(info)).first;
        }
        const advDeviceScriptInfo& info = known->second;
        // The record is nulled before each new row; BtnInterface and BtnConfig get no value below.
        table.GetRecord()->SetNull(-1, true);
        const int row = table.AddRow();
        table.SetCellShortByName("Activation", row, static_cast<int16_t>(IsActive(node) ? 1 : 0));
        table.SetCellByName("Name", row, info.name);
        table.SetCellByName("Class", row, info.kind);
        table.SetCellByName("Version", row, info.version);
        table.SetCellByName("Interface", row, interface);
        table.SetCellByName("Type", row, advXmlDocument::GetAttribute(node, "type"));
        table.SetCellByName("Information", row, Information(node));
        table.SetCellNodeByName("Node", row, node);
        table.SetCellShortByName("_type_", row, static_cast<int16_t>(GroupOf(info.kind)));
        table.SetCellShortByName("_rupture_", row, static_cast<int16_t>(0));
    }
    // The pass below puts a heading wherever the group changes, so the rows of a group have to
    // stand together first.
    table.OrderBy("_type_,Name");
    // No group has this number, so the first row gets a heading too.
    int previous = -1;
    // With groups 0, 0, 2 a heading goes in at row 0 and the scan goes on at row 2; at row 3 the
    // group changes and a second heading goes in there. The row count is read each time because
    // insertions raise it.
    for (int row = 0; row < table.GetNbRows(); ++row)
    {
        const int group = table.GetCellIntByName("_type_", row);
        if (group == previous)
            continue;
        previous = group;
        // Read before the insertion, after which this index belongs to the heading. The heading
        // shows the class of the first device in its group.
        const wxString kind = table.GetCellByName("Class", row);
        table.GetRecord()->SetNull(-1, true);
        table.InsertRow(row);
        table.SetCellShortByName("_rupture_", row, static_cast<int16_t>(1));
        table.SetCellShortByName("_type_", row, static_cast<int16_t>(group));
        table.SetCellByName("Name", row, kind);
        // Steps from the heading to the device just examined; the loop's own step then moves past
        // it.
        ++row;
    }
}

// An index out of range, such as -1 for no selection, is no group row.
bool advDeviceList::IsGroupRow(const sqlTable& table, int row)
{
    return row >= 0 && row < table.GetNbRows() && table.GetCellIntByName("_rupture_", row) == 1;
}

// The range is tested here as well, because IsGroupRow answers false for a bad index too. A null
// result means that the row has no device to edit.
wxXmlNode* advDeviceList::NodeAt(const sqlTable& table, int row)
{
    if (row < 0 || row >= table.GetNbRows() || IsGroupRow(table, row))
        return nullptr;
    return table.GetCellNodeByName("Node", row);
}

// ================================================================ additions

wxArrayString advDeviceList::KindChoices()
{
    // The position in this list is what KindFilter takes: the first four follow the order of
    // kGroups, and the fifth, for all devices, falls on GroupOther.
    wxArrayString choices;
    for (const char* text : {"Chronomètre et Appareil de Mesure", "Afficheur et Présentation",
                             "Outils et Tableau de Bord", "Live et Réseau", "Tous les Périphériques"})
        choices.Add(wxString::FromUTF8(text));
    return choices;
}

// The last choice, or -1 when nothing is chosen, gives an empty filter, which ListScripts takes as
// any class.
wxString advDeviceList::KindFilter(int choice)
{
    return choice >= GroupChrono && choice < GroupOther ? wxString(kGroups[choice].kind) : wxString();
}

// Copies the Lua list into plain structures, so the result does not depend on a Lua state. Each
// listed script has been run once to obtain its information.
std::vector<advDeviceList::Script> advDeviceList::ListScripts(const wxString& folder, const wxString& classFilter)
{
    std::vector<Script> scripts;
    luaTable list;
    advDevice::ListScripts(folder, classFilter, list);
    luaStackGuard guard(list.GetState());
    const int count = list.GetCount();
    for (int i = 1; i <= count; ++i)
    {
        if (!list.IsTableAt(i))
            continue;
        luaStackGuard itemGuard(list.GetState());
        luaTable item = list.GetTableAt(i);
        Script script;
        script.fileName = item.GetString("filename");
        if (item.IsTable("information"))
        {
            luaTable information = item.GetTable("information", false);
            script.info = advDeviceScriptInfo::From(information);
        }
        scripts.push_back(std::move(script));
    }
    return scripts;
}

// A script named "Timer" in timer.lua gives "Timer (timer.lua)"; the file name keeps apart scripts
// that share a name.
wxString advDeviceList::ScriptChoice(const wxString& name, const wxString& fileName)
{
    return name + " (" + fileName + ")";
}

// ================================================================== changes

wxXmlNode* advDeviceList::AppendDevice(advXmlDocument& settings, const Attributes& attributes)
{
    // A document without a root gets one, and a missing "devices" element is made below. With a
    // root of another name nothing is changed and the result is null.
    if (!settings.GetRoot())
        settings.SetRoot(new wxXmlNode(wxXML_ELEMENT_NODE, "main"));
    if (!advTools::Assert(settings.GetRoot()->GetName() == "main"))
        return nullptr;
    wxXmlNode* devices = DevicesNode(&settings);
    if (!devices)
    {
        devices = new wxXmlNode(wxXML_ELEMENT_NODE, "devices");
        settings.GetRoot()->AddChild(devices);
    }
    auto* device = new wxXmlNode(wxXML_ELEMENT_NODE, "device");
    // AddAttribute appends without looking for the same name, so the names in the list must differ
    // from each other.
    for (const auto& [name, value] : attributes)
        device->AddAttribute(name, value);
    devices->AddChild(device);
    // The tree owns the new element; the caller must not delete it.
    return device;
}

// The element is unlinked first, since deleting it alone would leave its parent with a dangling
// pointer. Its children go with it, and a table row or open device that still holds the pointer
// must not use it afterwards.
bool advDeviceList::RemoveDevice(wxXmlNode* device)
{
    if (!device)
        return false;
    if (wxXmlNode* parent = device->GetParent())
        parent->RemoveChild(device);
    delete device;
    return true;
}

// Attributes that the list does not name stay as they are.
void advDeviceList::SetAttributes(wxXmlNode* device, const Attributes& attributes)
{
    if (!advTools::Assert(device != nullptr))
        return;
    for (const auto& [name, value] : attributes)
        advXmlDocument::SetAttribute(device, name, value);
}

// On is stored as the absence of the attribute, off as "0".
void advDeviceList::SetActive(wxXmlNode* device, bool active)
{
    if (!advTools::Assert(device != nullptr))
        return;
    if (active)
        device->DeleteAttribute("activation");
    else
        advXmlDocument::SetAttribute(device, "activation", "0");
}

// Writes a node and all below it as one text, so that comparing two snapshots shows whether
// anything changed; the order of attributes and children counts. A device element with name="A"
// gives "<1:device name=1:A 0:>". The lengths keep values from passing for structure: a="1 b=1:2"
// starts with a=7:, while the two attributes a="1" and b="2" start with a=1:.
wxString advDeviceList::Snapshot(const wxXmlNode* node)
{
    if (!node)
        return wxString();
    wxString text = wxString::Format("<%d:", static_cast<int>(node->GetType())) + node->GetName();
    for (const wxXmlAttribute* a = node->GetAttributes(); a; a = a->GetNext())
        text << " " << a->GetName() << "=" << a->GetValue().length() << ":" << a->GetValue();
    text << " " << node->GetContent().length() << ":" << node->GetContent();
    for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
        text << Snapshot(child);
    return text + ">";
}

// A failure is reported to the user here, so callers need no message of their own. The tree in
// memory keeps its changes either way.
bool advDeviceList::Save(const advXmlDocument* settings)
{
    if (!advTools::Assert(settings != nullptr))
        return false;
    if (settings->SaveAsAppSettings())
        return true;
    advPrompt::Box(wxString::FromUTF8("Enregistrement des paramètres impossible : le fichier reste tel qu'il était."),
                   "Erreur", wxOK | wxICON_ERROR);
    return false;
}

// =================================================================== serial

wxArrayString advDeviceSerial::DefaultSpeeds()
{
    // Speeds are kept as text because the baudrate is stored and shown as an attribute value.
    wxArrayString speeds;
    for (const char* speed : {"1200", "2400", "4800", "9600", "14400", "19200", "28800", "38400", "57600", "115200",
                              "230400", "460800", "921600"})
        speeds.Add(speed);
    return speeds;
}

// "9600, 19200" gives "9600" and "19200", with the blanks trimmed. The parts are not checked to be
// numbers.
wxArrayString advDeviceSerial::SplitSpeeds(const wxString& text)
{
    wxArrayString speeds;
    advString::Split(speeds, text, ',', advString::TRIM_BOTH);
    return speeds;
}

// "None" stands first, so index 0 is the choice without flow control.
wxArrayString advDeviceSerial::Handshakes()
{
    wxArrayString flows;
    for (const char* flow : {"None", "RTS/CTS", "XON/XOFF"})
        flows.Add(flow);
    return flows;
}
