// What the device configuration dialogs decide, apart from their windows:
// the labels of timing points and the rows of a device's redirection and
// duplication lists, the device list grouped by script class, what a
// script's information offers (its interfaces, the serial speeds), and the
// changes to the settings document ("main/devices") the dialogs apply.
//
// Every change writes only what the dialog edits: attributes it does not
// show, the other children of a device element and its comments stay as
// they were. A device is inactive only when its "activation" is exactly
// "0", the rule the device container opens devices by.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

class advXmlDocument;
class luaTable;
class sqlTable;
class wxXmlDocument;
class wxXmlNode;

// Timing-point numbers as the settings store them: 0 the start, 1 to 9 the
// intermediate points, -1 the finish; an output may also be the number of
// the ranking status "dns" or "dnf" (the timing window then sends that
// status instead of recording a passage).
namespace advDevicePassage
{
// "Départ", "Arrivée", "Envoi DNS", "Envoi DNF" (tested in this order),
// else "Inter-" and the number.
wxString Label(int32_t number);
// The reverse; a label of none of the four gives the integer after its
// sixth character (0 when that is not a number).
int32_t Number(const wxString& label);
// "Départ", "Inter-1" to "Inter-9", "Arrivée".
wxArrayString InputLabels();
// The inputs, then "Envoi DNS" and "Envoi DNF" each when the ranking-status
// table gives it a number that is no timing point (without the table the
// choice would record a finish).
wxArrayString OutputLabels();
// "input" or "output" of a row element: -1 when absent, 0 when not a number.
int32_t ReadValue(const wxXmlNode* row, const wxString& attribute);
} // namespace advDevicePassage

// One list of a device element: (input, output) per "redirection" or
// "duplication" child, in document order.
using advPassageRows = std::vector<std::pair<int32_t, int32_t>>;

namespace advDeviceRows
{
advPassageRows Read(const wxXmlNode* device, const wxString& element);
// Replaces the device's children of that name with one per row (appended
// after the other children, "input" and "output" in decimal). Nothing is
// touched when the children already hold these rows. True when it wrote.
bool Write(wxXmlNode* device, const wxString& element, const advPassageRows& rows);
} // namespace advDeviceRows

// What a script tells of itself (device.GetInformation): texts only where
// the script gave a text or a number.
struct advDeviceInterface
{
    wxString type;
    wxString baudrate;
    wxString hostname;
    // 10000 when the item gives none.
    int port = 10000;
};

struct advDeviceScriptInfo
{
    wxString name;
    wxString kind; // "class"
    wxString version;
    // Whether the information has a table "interface" (even an empty one).
    bool hasInterfaceTable = false;
    // Its array items that are tables, in order.
    std::vector<advDeviceInterface> interfaces;

    static advDeviceScriptInfo From(luaTable& information);
    // The first interface of that type (case-sensitive), null when none.
    const advDeviceInterface* Find(const wxString& type) const;
    // The types of the interfaces, in order.
    wxArrayString Types() const;
};

// The list of devices of the configuration dialog and the changes it makes.
namespace advDeviceList
{
enum Group : int
{
    GroupChrono = 0,
    GroupDisplay = 1,
    GroupTools = 2,
    GroupNetwork = 3,
    GroupOther = 4
};
// By the script's class, case-sensitive.
int GroupOf(const wxString& kind);
wxString GroupTitle(int group);
// The class icon ("16x16_chronometer.png" ...), empty for the group "Autre".
wxString GroupIcon(int group);

// Whether an interface names a script (".lua" after its first character),
// as the device container asks before it runs one.
bool IsScriptName(const wxString& interface);
// False only for "activation" exactly "0".
bool IsActive(const wxXmlNode* device);
// "port:baudrate" for a serial device, "hostname:port" for TCP, else the
// attribute "caption".
wxString Information(const wxXmlNode* device);

// "main/devices", null when missing (or the root is not "main").
wxXmlNode* DevicesNode(const wxXmlDocument* settings);
// The first "device" child of the node, and the next "device" sibling
// element; null at the end (other children are skipped).
wxXmlNode* FirstDevice(const wxXmlNode* devices);
wxXmlNode* NextDevice(const wxXmlNode* node);

// The table of the dialog: columns Activation, Name, Class, Version,
// Interface, Type, BtnInterface, BtnConfig, Information (shown), Node,
// _type_, _rupture_ (hidden).
std::unique_ptr<sqlTable> NewTable();
// The shown columns, in order, as the grid takes them.
extern const char* const kVisibleColumns;
// Empties the table and fills it from "main/devices": the devices sorted by
// group and name, a group row before each group ("_rupture_" 1, "_type_"
// the group, "Name" the class of its first device). Each script of the
// folder is run once for its information, however many devices use it.
void Load(sqlTable& table, const advXmlDocument* settings, const wxString& folder);
bool IsGroupRow(const sqlTable& table, int row);
// The device element of a row, null for a group row or outside the table.
wxXmlNode* NodeAt(const sqlTable& table, int row);

// The kinds offered when a device is added, and the class each lists
// (empty: every script that declares a class).
wxArrayString KindChoices();
wxString KindFilter(int choice);
// A script of the device folder and what it tells of itself.
struct Script
{
    wxString fileName;
    advDeviceScriptInfo info;
};
// The scripts of the folder that declare a class (that class when the
// filter is not empty), regular files only, by name (advDevice::ListScripts).
std::vector<Script> ListScripts(const wxString& folder, const wxString& classFilter);
// "name (file)", as the script choice words a script.
wxString ScriptChoice(const wxString& name, const wxString& fileName);

using Attributes = std::vector<std::pair<wxString, wxString>>;
// Appends a "device" element with the attributes in order to "main/devices",
// made (under a root "main" made too when the document has none) when
// missing. Null, with an assertion, when the root is not "main".
wxXmlNode* AppendDevice(advXmlDocument& settings, const Attributes& attributes);
// Takes the element out of its parent and deletes it; false for a null node.
bool RemoveDevice(wxXmlNode* device);
// Sets each attribute; the others stay.
void SetAttributes(wxXmlNode* device, const Attributes& attributes);
// Active: the attribute "activation" removed; inactive: "0".
void SetActive(wxXmlNode* device, bool active);
// A text of the element's whole content (names, attributes, children,
// texts, comments), to tell whether something changed it.
wxString Snapshot(const wxXmlNode* node);
// Saves the settings file (replaced atomically); a failure leaves the
// previous file, reports its line, tells the user in an error box and
// answers false (the document keeps what changed).
bool Save(const advXmlDocument* settings);
} // namespace advDeviceList

// The serial settings dialog's lists.
namespace advDeviceSerial
{
// "1200" … "921600", the 13 speeds offered unless a script gives its own.
wxArrayString DefaultSpeeds();
// A script's speeds: cut at commas, each part trimmed of blanks, a final
// empty part dropped.
wxArrayString SplitSpeeds(const wxString& text);
// "None", "RTS/CTS", "XON/XOFF".
wxArrayString Handshakes();
} // namespace advDeviceSerial
