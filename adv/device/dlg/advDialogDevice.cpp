/*
 * Shows the device list in a grid and turns clicks and tool bar commands into calls of m_editor,
 * which changes the settings. The editor calls back through the advDeviceWindows methods when a
 * command needs a dialog, and its return value tells whether the list must be reloaded. Grid and
 * editor share one table: the editor fills it, the grid displays it, and OnCellContext replaces
 * raw values by pictures at drawing time. Rows are plain indexes that a reload can shift, so the
 * selection is cleared before each reload and set again afterwards. The grid and tool bar come
 * from a template and are tested for null before use.
 */
#include "advDialogDevice.h"

#include <wx/grid.h>
#include <wx/xml/xml.h>

#include "advAuiFrame.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advDevice.h"
#include "advDeviceConfig.h"
#include "advDeviceDialogs.h"
#include "advDialogDeviceChronoConfig.h"
#include "advDialogDeviceSerial.h"
#include "advDialogDeviceSocket.h"
#include "advGrid.h"
#include "advTools.h"
#include "sqlTable.h"

namespace
{
// Indexed by the Picture enum: the names must keep its order, and a new picture needs an entry in
// both.
const char* const kPictureNames[] = {"16x16_dialog_ok.png",  "16x16_dialog_ko.png", "16x16_chronometer.png",
                                     "16x16_display.png",    "16x16_tools.png",     "16x16_network.png",
                                     "16x16_link.png",       "16x16_update.png",    "16x16_configure.png"};

const wxColour kGroupColour(241, 129, 3);

advContext DeviceRecord(const advContext& context)
{
    // Works on a copy, so the caller's record keeps its own label, style and size.
    advContext copy(context);
    copy.SetLabel(wxString::FromUTF8("Configuration des Périphériques"))
        .SetStyle(wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
        .SetSize(advTools::GetDisplaySizeRatio(context.GetParent(), 4, 5, 400, 300));
    return copy;
}

// The label of the serial dialog of a device (it ends in a blank).
wxString SerialLabel()
{
    return wxString::FromUTF8("Périphérique : Configuration du Port Série ");
}

// The nearest docking frame among the window and its parents: device hosts
// belong to it.
wxObject* OwnerFrame(wxWindow* window)
{
    // The search starts at the window itself and takes the first advAuiFrame going up; without one
    // the result is null.
    for (wxWindow* w = window; w; w = w->GetParent())
        if (auto* frame = dynamic_cast<advAuiFrame*>(w))
            return frame;
    return nullptr;
}
} // namespace

// The editor receives this dialog as its advDeviceWindows. That base is already constructed when
// m_editor is initialised, because bases come before members.
advDialogDevice::advDialogDevice(const advContext& context)
    : advDialog(DeviceRecord(context)),
      m_editor(advDeviceDialogs::Settings(), advDevice::GetScriptFolder(), *static_cast<advDeviceWindows*>(this))
{
    SetIcon(advIcon("32x32_link.png", wxBITMAP_TYPE_PNG));
    for (int i = 0; i < kPictureCount; ++i)
        m_pictures[i].Load(kPictureNames[i], wxBITMAP_TYPE_PNG);
    LoadTemplate("./res/res_chrono.xml", "root/panel", "name", "device_config");
    m_grid = GetTemplateObject<advGrid>("grid");
    m_toolBar = GetTemplateObject<advToolBar>("tb");

    // The table is filled before the grid receives it, so the grid's first layout already sees the
    // rows.
    LoadDevices();
    if (m_grid)
    {
        m_grid->SetSelectionMode(wxGrid::wxGridSelectRows);
        m_grid->EnableEditing(false);
        m_grid->drawCellHighlight = true;
        m_grid->sortable = false;
        m_grid->stretchLastColumn = true;
        m_grid->stretchThreshold = 120;
        // The handlers are bound before SetTable, so an event raised while the table is being
        // attached already reaches them.
        m_grid->Bind(wxEVT_GRID_CELL_LEFT_CLICK, &advDialogDevice::OnCellLeftClick, this);
        m_grid->Bind(wxEVT_GRID_CELL_LEFT_DCLICK, &advDialogDevice::OnCellDoubleClick, this);
        m_grid->Bind(wxEVT_GRID_RANGE_SELECTED, &advDialogDevice::OnRangeSelect, this);
        m_grid->Bind(GRID_CELL_CONTEXT, &advDialogDevice::OnCellContext, this);
        m_grid->Bind(GRID_ROWS_SYNCHRONIZED, &advDialogDevice::OnRowsSynchronized, this);
        // Only the first kVisibleColumns columns are shown; the table also carries columns the
        // code reads by name, such as "_type_" for the group.
        m_grid->SetTable(&m_editor.GetTable(), advDeviceList::kVisibleColumns);
    }
    if (m_toolBar)
    {
        // The order here is the order on the bar, and an entry without a label stands for a
        // stretchable space.
        const struct
        {
            int id;
            const char* label;
            const char* picture;
        } tools[] = {{wxID_ADD, "Ajouter", "32x32_list_add.png"},
                     {wxID_REPLACE, "Modifier", "32x32_update.png"},
                     {wxID_PROPERTIES, "Configurer", "32x32_configure.png"},
                     {wxID_REMOVE, "Supprimer", "32x32_list_remove.png"},
                     {0, nullptr, nullptr},
                     {wxID_YESTOALL, "Tout Activer", "32x32_dialog_ok.png"},
                     {wxID_NOTOALL, "Tout Désactiver", "32x32_dialog_ko.png"},
                     {0, nullptr, nullptr},
                     {wxID_CANCEL, "Fermer", "32x32_close.png"}};
        m_toolBar->SetToolBitmapSize(wxSize(32, 32));
        for (const auto& tool : tools)
        {
            if (!tool.label)
            {
                m_toolBar->AddStretchableSpace();
                continue;
            }
            const wxString label = wxString::FromUTF8(tool.label);
            m_toolBar->AddToolBitmap(tool.id, label, advBitmap(tool.picture, wxBITMAP_TYPE_PNG), label);
        }
        m_toolBar->Realize();
    }
    // Tool bar clicks arrive as wxEVT_MENU with the tool's id. The row is looked up when the
    // command runs, not when it is bound, so it follows the current selection.
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { AddDevice(); }, wxID_ADD);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { ModifyDevice(GetSelectedDeviceRow()); }, wxID_REPLACE);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { ConfigureDevice(GetSelectedDeviceRow()); }, wxID_PROPERTIES);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { DeleteDevice(); }, wxID_REMOVE);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { EnableAllDevices(true); }, wxID_YESTOALL);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { EnableAllDevices(false); }, wxID_NOTOALL);
    Bind(wxEVT_MENU, &advDialog::OnCancel, this, wxID_CANCEL);
    FitInside();
    // Must follow the creation of the tools, since it enables them by id. No device has been
    // chosen yet, so the tools that need one start disabled.
    UpdateToolBar();
    Centre(wxBOTH | wxCENTRE_ON_SCREEN);
}

// Members are destroyed before the window base class deletes its children, so without this call
// the grid would outlive the table inside m_editor and keep pointing at it.
advDialogDevice::~advDialogDevice()
{
    // The grid shows the table: it goes first.
    DestroyChildren();
}

// ---------------------------------------------------------------- list

void advDialogDevice::LoadDevices()
{
    m_editor.Load();
}

// Used after a change that can alter the rows. With -1 nothing is selected, and SelectListRow
// still brings the tool bar up to date.
void advDialogDevice::RefreshList(int row)
{
    ReloadList();
    SelectListRow(row);
}

void advDialogDevice::ReloadList()
{
    // Cleared while the old rows are still there: after the reload the same index may stand for
    // another device or for a group row.
    if (m_grid)
        m_grid->ClearSelection();
    LoadDevices();
    if (m_grid)
    {
        // The table was refilled behind the grid's back, so the grid has to take over the new rows
        // before it is repainted.
        m_grid->SynchronizeRowsSrc(false);
        m_grid->ForceRefresh();
    }
}

void advDialogDevice::SelectListRow(int row)
{
    if (m_grid && row >= 0 && row < m_grid->GetNumberRows())
    {
        m_grid->SelectRow(row);
        m_grid->SetGridCursor(row, 0);
        m_grid->MakeCellVisible(row, 0);
    }
    // Runs for an invalid row too, so the device tools are disabled when a reload leaves nothing
    // selected.
    UpdateToolBar();
}

int advDialogDevice::GetSelectedDeviceRow()
{
    if (!m_grid)
        return -1;
    const wxArrayInt rows = m_grid->GetSelectedRowArray();
    // NodeAt gives null for a row without a device, so a selected group row counts as no
    // selection. Selecting only device row 3 gives 3; selecting rows 3 and 4 gives -1.
    return rows.size() == 1 && advDeviceList::NodeAt(m_editor.GetTable(), rows[0]) ? rows[0] : -1;
}

void advDialogDevice::UpdateToolBar()
{
    if (!m_toolBar)
        return;
    const bool one = GetSelectedDeviceRow() >= 0;
    // Only the tools that act on one device change here; adding, the two commands for all devices
    // and closing do not depend on the selection.
    for (const int id : {wxID_REMOVE, wxID_REPLACE, wxID_PROPERTIES})
        m_toolBar->EnableTool(id, one);
}

// Static, and reads the settings document rather than the grid's table, so it can be used without
// an open dialog. Continue with GetNextDeviceNode until it gives null.
wxXmlNode* advDialogDevice::GetFirstDeviceNode()
{
    return advDeviceList::FirstDevice(advDeviceList::DevicesNode(advDeviceDialogs::Settings()));
}

wxXmlNode* advDialogDevice::GetNextDeviceNode(wxXmlNode* node)
{
    return advDeviceList::NextDevice(node);
}

// ---------------------------------------------------------------- commands

void advDialogDevice::ToggleDevice(int row)
{
    // Only the state cell is repainted: the list is not reloaded, so the selection and scroll
    // position stay as they are.
    if (m_editor.Toggle(row) && m_grid)
        m_grid->RefreshCell(row, m_grid->GetColIndex("Activation"));
}

void advDialogDevice::EnableAllDevices(bool enable)
{
    m_editor.EnableAll(enable);
    if (m_grid)
        m_grid->ForceRefresh();
}

// The editor may open a dialog through this object before it returns. A false result leaves the
// list and its selection untouched.
void advDialogDevice::ModifyDevice(int row)
{
    if (m_editor.Modify(row))
        RefreshList(row);
}

void advDialogDevice::ConfigureDevice(int row)
{
    if (m_editor.Configure(row))
        RefreshList(row);
}

void advDialogDevice::AddDevice()
{
    wxXmlNode* added = m_editor.Add();
    if (!added)
        return;
    // The new device's row is selected (its place follows its group and name).
    ReloadList();
    // The device is found by its node pointer, not by name or position, so this relies on the
    // reload rebuilding the rows while the document's nodes stay in place.
    const sqlTable& table = m_editor.GetTable();
    for (int row = 0; row < table.GetNbRows(); ++row)
        if (advDeviceList::NodeAt(table, row) == added)
            SelectListRow(row);
}

void advDialogDevice::DeleteDevice()
{
    // Nothing is selected after a deletion, so another one needs a new choice of row.
    if (m_editor.Delete(GetSelectedDeviceRow()))
        RefreshList(-1);
}

// ---------------------------------------------------------------- dialogs

bool advDialogDevice::EditSerial(const wxString* speeds, const advSerialLine* stored, advSerialLine& line)
{
    advDialogDeviceSerial dialog(advContext().SetParent(this).SetLabel(SerialLabel()));
    // The choices are set before the stored speed, so that the speed is applied to the list the
    // user will see.
    if (speeds)
        dialog.SetBaudrateChoices(*speeds);
    // Without a stored line the dialog keeps its own initial values.
    if (stored)
    {
        dialog.SetPort(stored->port);
        dialog.SetBaudrate(stored->baudrate);
        dialog.SetHandshake(stored->handshake);
    }
    if (dialog.ShowModal() != wxID_OK)
        return false;
    // Written only after OK: on cancel the caller's line is left as it was and false is returned.
    line = dialog.GetLine();
    return true;
}

// The host name and port are both input and output: they fill the dialog first and are overwritten
// only when it closes with OK.
bool advDialogDevice::EditSocket(bool tcp, wxString& hostname, int& port)
{
    advDialogDeviceSocket dialog(advContext().SetParent(this), tcp);
    dialog.SetIp(hostname);
    dialog.SetPort(port);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    hostname = dialog.GetIp();
    port = dialog.GetPort();
    return true;
}

void advDialogDevice::EditTiming(wxXmlNode* device)
{
    advDialogDeviceChronoConfig dialog(advContext().SetParent(this), device);
    // The result is not needed, because the timing dialog saves by itself when its save tool is
    // used.
    dialog.ShowModal();
}

wxObject* advDialogDevice::HostOwner()
{
    return OwnerFrame(this);
}

// ---------------------------------------------------------------- grid events

void advDialogDevice::OnCellLeftClick(wxGridEvent& event)
{
    const int row = event.GetRow();
    if (advDeviceList::NodeAt(m_editor.GetTable(), row))
    {
        const wxString name = m_grid->GetColName(event.GetCol());
        // The state changes during the click itself, since no dialog is involved. The row is
        // captured by value below because the event no longer exists when the deferred call runs.
        if (name == "Activation")
            ToggleDevice(row);
        // The dialogs these open run once the click is handled.
        else if (name == "BtnInterface")
            CallAfter([this, row] { ModifyDevice(row); });
        else if (name == "BtnConfig")
            CallAfter([this, row] { ConfigureDevice(row); });
    }
    // Lets the grid carry on with its own handling of the click, such as moving the cursor and
    // selecting the row.
    event.Skip();
}

void advDialogDevice::OnCellDoubleClick(wxGridEvent& event)
{
    const int row = event.GetRow();
    // Deferred like the button clicks, so the modal dialog does not open inside the grid's mouse
    // handling. A double click on a group row ends in ModifyDevice without effect.
    CallAfter([this, row] { ModifyDevice(row); });
    event.Skip();
}

void advDialogDevice::OnRangeSelect(wxGridRangeSelectEvent& event)
{
    // The grid reports deselection through this event too, so the tools are also disabled when the
    // selection empties.
    UpdateToolBar();
    event.Skip();
}

const advBitmap* advDialogDevice::GroupPicture(int group) const
{
    switch (group)
    {
    case advDeviceList::GroupChrono: return &m_pictures[kChrono];
    case advDeviceList::GroupDisplay: return &m_pictures[kDisplay];
    case advDeviceList::GroupTools: return &m_pictures[kTools];
    case advDeviceList::GroupNetwork: return &m_pictures[kNetwork];
    default: return nullptr;
    }
}

// Called for a cell about to be drawn. The client object is the record of how to draw it, and
// changing that record changes the picture on screen but not the table.
void advDialogDevice::OnCellContext(wxGridEvent& event)
{
    auto* c = dynamic_cast<advGridCellContext*>(event.GetClientObject());
    const int row = event.GetRow();
    // The grid can ask for a row the table does not have; the cell then keeps the look it came
    // with.
    if (!c || row < 0 || row >= m_editor.GetTable().GetNbRows())
        return;
    if (advDeviceList::IsGroupRow(m_editor.GetTable(), row))
    {
        // A group row has no device, so its group number comes from the "_type_" column and
        // selects both the title and the left picture.
        const int group = m_editor.GetTable().GetCellIntByName("_type_", row);
        wxFont bold = m_grid->GetDefaultCellFont();
        bold.MakeBold();
        c->font = bold;
        c->alignHorz = wxALIGN_CENTRE;
        c->alignVert = wxALIGN_CENTRE_VERTICAL;
        c->bkColorStart = kGroupColour;
        c->bkColorEnd = kGroupColour;
        c->textColor = *wxWHITE;
        c->bitmaps.Clear();
        c->bitmaps.Add(m_pictures[kGroup], wxALIGN_RIGHT, wxALIGN_CENTRE_VERTICAL);
        // A group without a picture of its own still gets the common one on the right.
        if (const advBitmap* picture = GroupPicture(group))
            c->bitmaps.Add(*picture, wxALIGN_LEFT, wxALIGN_CENTRE_VERTICAL);
        c->text = advDeviceList::GroupTitle(group);
        return;
    }
    const wxString name = m_grid->GetColName(event.GetCol());
    const advBitmap* picture = nullptr;
    // Any value other than 0 counts as active: 1 gives the kActive picture and 0 gives kInactive.
    if (name == "Activation")
        picture = &m_pictures[m_editor.GetTable().GetCellIntByName("Activation", row) != 0 ? kActive : kInactive];
    else if (name == "BtnInterface")
        picture = &m_pictures[kInterface];
    else if (name == "BtnConfig")
        picture = &m_pictures[kConfigure];
    else if (name == "Class")
        picture = GroupPicture(advDeviceList::GroupOf(m_editor.GetTable().GetCellByName("Class", row)));
    // Other columns, and a class whose group has no picture, keep their text.
    if (!picture)
        return;
    c->bitmaps.Clear();
    c->bitmaps.Add(*picture, wxALIGN_CENTRE, wxALIGN_CENTRE_VERTICAL);
    // Without this the raw value, such as the 1 of an active device, would be drawn along with the
    // picture.
    c->text.clear();
}

void advDialogDevice::OnRowsSynchronized(wxCommandEvent& event)
{
    // Each group row spans the whole width.
    const int columns = m_grid->GetNumberCols();
    // Both row counts bound the loop, so neither grid nor table is read past its end if they
    // differ for a moment. With 6 columns, the first cell of a group row covers columns 0 to 5.
    // The qualified call picks wxGrid's own SetCellSize even if advGrid declares one.
    for (int row = 0; row < m_grid->GetNumberRows() && row < m_editor.GetTable().GetNbRows(); ++row)
        if (advDeviceList::IsGroupRow(m_editor.GetTable(), row) && columns > 0)
            m_grid->wxGrid::SetCellSize(row, 0, 1, columns);
    event.Skip();
}
