// The commands of the device configuration dialogs, apart from their
// windows: the device list over "main/devices" (switch a device on or off,
// all of them, add one by class, script and interface, modify its line,
// configure it, delete it) and the inputs and outputs editor of a timing
// device (rows added and removed on a copy, written with the bib flag when
// saved). The windows only show what these hold and pass the user's
// choices; the dialogs these need on the way (serial line, network
// address, the timing editor) are asked of an advDeviceWindows the window
// layer implements. Questions and message boxes go through advPrompt.
//
// Every change that is applied is saved at once (advDeviceList::Save): a
// failed save leaves the previous file, says so, and the document keeps
// the change.
//
// Main thread only.
#pragma once

#include <memory>

#include <wx/string.h>

#include "advDeviceConfig.h"

class advXmlDocument;
class sqlTable;
class wxObject;
class wxXmlNode;

// The serial line of a device as its dialog edits it: each setting a text
// passed on as typed.
struct advSerialLine
{
    wxString port;
    wxString baudrate;
    wxString bytesize;
    wxString parity;
    wxString stopbits;
    wxString handshake;
};

// The dialogs the device list opens on its way, shown modally.
class advDeviceWindows
{
public:
    virtual ~advDeviceWindows() = default;
    // The serial dialog. `speeds` (when not null) replaces its speed list
    // (advDeviceSerial::SplitSpeeds); `stored` (when not null) gives the
    // port, speed and flow control to show. True on "Valider", with every
    // field in `line`.
    virtual bool EditSerial(const wxString* speeds, const advSerialLine* stored, advSerialLine& line) = 0;
    // The network address dialog for TCP (else UDP), preset with the host
    // and port; true on OK, with the answer in them.
    virtual bool EditSocket(bool tcp, wxString& hostname, int& port) = 0;
    // The inputs and outputs editor of a timing device's element (it saves
    // what it applies itself).
    virtual void EditTiming(wxXmlNode* device) = 0;
    // The owner of the script hosts of configuration scripts (null: none).
    virtual wxObject* HostOwner() = 0;
};

// The device list of "main/devices" and its commands. Rows are those of
// advDeviceList::Load; a row that shows no device (a group row, or one
// outside the table) makes every command do nothing.
class advDeviceListEditor
{
public:
    // The settings document and the windows stay the caller's; the scripts
    // are those of the folder (ending in a separator).
    advDeviceListEditor(advXmlDocument* settings, const wxString& folder, advDeviceWindows& windows);
    ~advDeviceListEditor();

    sqlTable& GetTable() const { return *m_table; }
    advXmlDocument* GetSettings() const { return m_settings; }
    // Fills the table again from the settings.
    void Load();

    // Switches the row's device on or off (its "Activation" cell follows)
    // and saves; false for a row without device.
    bool Toggle(int row);
    // Switches every device on or off and saves.
    void EnableAll(bool enable);
    // Asks the class, the script and, among several, the interface, then
    // the line of a serial or network interface; appends the new element
    // and saves. The element added, null when anything was cancelled or the
    // interface is of no kind known here. The table is not reloaded.
    wxXmlNode* Add();
    // The line of the row's device through the dialog of its type (serial:
    // port, speed and flow control; tcp or udp: host and port); a script
    // without interfaces configures itself instead. True when the element
    // changed (and was saved).
    bool Modify(int row);
    // A timing device opens the inputs and outputs editor; another runs its
    // script's device.OnConfiguration on its element. True when the element
    // changed (and was saved).
    bool Configure(int row);
    // Asks "Supprimer le périphérique ... ?"; on yes removes the element and
    // saves. True when removed.
    bool Delete(int row);

private:
    bool RunScriptConfiguration(wxXmlNode* device);
    void Save();

    advXmlDocument* m_settings;
    wxString m_folder;
    advDeviceWindows& m_windows;
    std::unique_ptr<sqlTable> m_table;
};

// One list of a timing device's rows, "redirection" or "duplication", as
// the inputs and outputs editor holds it: a copy of the element's rows that
// changes the element only when written.
class advPassageList
{
public:
    advPassageList(const wxXmlNode* device, const wxString& element);

    const wxString& GetElementName() const { return m_element; }
    const advPassageRows& GetRows() const { return m_rows; }
    // "Ajouter": the positions chosen in advDevicePassage::InputLabels and
    // OutputLabels. Without both (or outside them) says "Saisie non
    // complète !" and changes nothing. The same pair may be added twice.
    bool Add(int inputChoice, int outputChoice);
    // "Supprimer": the row goes; false outside the rows.
    bool Remove(int row);
    // Puts the rows into the element (advDeviceRows::Write); true when it wrote.
    bool Write(wxXmlNode* device) const;

private:
    wxString m_element;
    advPassageRows m_rows;
};

namespace advDeviceTiming
{
// "Enregistrer" of the inputs and outputs editor: the lists given (null:
// that list is not edited) and "bib" ("1" or "0") written where they
// differ, then the settings saved; "Enregistrement OK ..." when the save
// went well. False when it failed (the document holds the edits).
bool Save(advXmlDocument* settings, wxXmlNode* device, const advPassageList* redirection,
          const advPassageList* duplication, bool bib);
} // namespace advDeviceTiming
