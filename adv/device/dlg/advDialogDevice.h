// "Configuration des Périphériques": the devices of the settings node
// "main/devices" in a grid, grouped by the class their script declares
// (a group row across the width before each group), with the commands add,
// modify, configure, delete, enable all and disable all, and a click on a
// device's state to switch it on or off. Every change goes into the
// application's settings document and is saved at once; the dialog never
// opens or closes devices (a timing window reopens its devices from the
// settings once it is closed).
//
// The tools acting on one device ("Modifier", "Configurer", "Supprimer")
// are enabled while exactly one device row is selected; deleting asks first.
//
// The layout is the panel "device_config" of "./res/res_chrono.xml" (grid
// "grid", tool bar "tb"). The list and its commands are advDeviceListEditor's;
// the dialog shows the list, passes the user's choices and opens the line
// dialogs and the timing editor the commands ask for.
#pragma once

#include "advBitmap.h"
#include "advDeviceEditor.h"
#include "advDialog.h"

class advGrid;
class advToolBar;
class sqlTable;
class wxGridEvent;
class wxGridRangeSelectEvent;
class wxXmlNode;

class advDialogDevice : public advDialog, private advDeviceWindows
{
public:
    // The record gives the parent window; the caller shows the dialog
    // modally and destroys it.
    explicit advDialogDevice(const advContext& context);
    ~advDialogDevice() override;

    // Fills the table from the settings (advDeviceList::Load).
    void LoadDevices();
    // Reloads the list; a row within the new rows is selected, made current
    // and scrolled to (-1: none).
    void RefreshList(int row);
    void UpdateToolBar();

    // The commands; each acts on a device row (a group row or a row outside
    // the table does nothing) and saves what it changed.
    void ToggleDevice(int row);
    void EnableAllDevices(bool enable);
    void ModifyDevice(int row);
    void ConfigureDevice(int row);
    void AddDevice();
    void DeleteDevice();

    // The device row selected when exactly one row is selected and it shows
    // a device; -1 otherwise.
    int GetSelectedDeviceRow();

    // The "device" elements of "main/devices" of the application's settings.
    static wxXmlNode* GetFirstDeviceNode();
    static wxXmlNode* GetNextDeviceNode(wxXmlNode* node);

    advGrid* GetGrid() const { return m_grid; }
    sqlTable* GetDeviceTable() const { return &m_editor.GetTable(); }
    advToolBar* GetToolBar() const { return m_toolBar; }

private:
    enum Picture
    {
        kActive,
        kInactive,
        kChrono,
        kDisplay,
        kTools,
        kNetwork,
        kGroup,
        kInterface,
        kConfigure,
        kPictureCount
    };

    // advDeviceWindows: the dialogs the commands open.
    bool EditSerial(const wxString* speeds, const advSerialLine* stored, advSerialLine& line) override;
    bool EditSocket(bool tcp, wxString& hostname, int& port) override;
    void EditTiming(wxXmlNode* device) override;
    wxObject* HostOwner() override;

    void OnCellLeftClick(wxGridEvent& event);
    void OnCellDoubleClick(wxGridEvent& event);
    void OnRangeSelect(wxGridRangeSelectEvent& event);
    void OnCellContext(wxGridEvent& event);
    void OnRowsSynchronized(wxCommandEvent& event);
    // The list reloaded (no row selected yet).
    void ReloadList();
    // Selects the row, makes it current and visible, when it is a row.
    void SelectListRow(int row);
    // The class picture of a group, null for "Autre".
    const advBitmap* GroupPicture(int group) const;

    advDeviceListEditor m_editor;
    advGrid* m_grid = nullptr;
    advToolBar* m_toolBar = nullptr;
    advBitmap m_pictures[kPictureCount];
};
