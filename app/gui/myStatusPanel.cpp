/*
 * Draws the status strip as a set of cells (identification, network, displays, last message) over
 * a colour gradient, and opens the matching window or menu when one is clicked. While the strip is
 * visible, idle events read the values again, m_cells reports which cells changed, and only their
 * rectangles are marked for repainting; OnPaint later draws what m_cells holds. OnSize has m_cells
 * lay out the rectangles that painting, clicks and tooltips share. The idle handler also keeps the
 * process's working folder on the data folder.
 */
#include "myStatusPanel.h"

#include <unistd.h>

#include <climits>

#include <wx/dcbuffer.h>
#include <wx/display.h>
#include <wx/filefn.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include "advApp.h"
#include "advBitmap.h"
#include "advContext.h"
#include "advDialogLogin.h"
#include "advMessage.h"
#include "advNotificationRelay.h"
#include "advPanelMessage.h"
#include "advSocketClient.h"
#include "advSocketServer.h"
#include "advString.h"
#include "advTools.h"
#include "dialogConfig.h"
#include "myApp.h"
#include "myArtProvider.h"
#include "myBaseContext.h"
#include "myIdentification.h"

namespace myStatusPanelDraw
{
// Name of the live-results command server in the socket registry.
const char* const kCommandServer = "Socket Server Command";
constexpr int kPadding = 4;

wxString IdentificationText(myBaseContext* context)
{
    return context ? myIdentification::GetStatusText(*context) : wxString("Aucune Identification");
}

wxString Address(const advSocketServer& server)
{
    return server.GetIPAddress() + ':' + advString::FromInt(server.GetPort());
}
} // namespace myStatusPanelDraw

using namespace myStatusPanelDraw;

myStatusPanel::myStatusPanel(const advContext& context) : advStatusPanel(context)
{
    // wxAutoBufferedPaintDC requires this style. It also stops the background from being erased
    // before each paint, since OnPaint covers the whole area itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    const myArtProvider* art = myApp::GetArtProvider();
    m_text = art ? art->GetColourText() : *wxBLACK;
    m_start = art ? art->GetColourGradientStart() : *wxWHITE;
    m_end = art ? art->GetColourGradientEnd() : *wxLIGHT_GREY;
    SetForegroundColour(m_text);
    m_logo = advBitmap(myArtProvider::GetLogoSoft24(), wxBITMAP_TYPE_PNG);
    RefreshCells();
    Bind(wxEVT_IDLE, &myStatusPanel::OnIdle, this);
    Bind(wxEVT_PAINT, &myStatusPanel::OnPaint, this);
    Bind(wxEVT_SIZE, &myStatusPanel::OnSize, this);
    Bind(wxEVT_LEFT_DOWN, &myStatusPanel::OnLeftDown, this);
    Bind(wxEVT_MOTION, &myStatusPanel::OnMotion, this);
}

myStatusCells::Network myStatusPanel::ReadNetwork()
{
    myStatusCells::Network network;
    // Three independent states are gathered: the command server, found by its registered name,
    // then the relay's notification server and its client. Without an application only the first
    // is filled in.
    if (const advSocketServer* command = advSocketServer::FindByName(kCommandServer))
    {
        network.command = true;
        network.commandAddress = Address(*command);
        network.commandClients = command->GetNbClients();
    }
    advApp* app = advApp::GetApp();
    if (!app)
        return network;
    advNotificationRelay& relay = app->GetNotificationRelay();
    if (const advSocketServer* server = relay.GetNotificationServer())
    {
        network.notification = true;
        network.notificationAddress = Address(*server);
        network.notificationClients = server->GetNbClients();
        for (int n = 0; n < network.notificationClients; ++n)
            network.notificationTrusted += relay.IsAuthenticated(server->GetClient(n)) ? 1 : 0;
    }
    if (advSocketClient* client = relay.GetNotificationClient(); client && client->IsConnected())
    {
        network.client = true;
        network.clientHost = client->GetHostName();
        network.clientPort = client->GetPort();
    }
    return network;
}

std::vector<myStatusCells::Display> myStatusPanel::ReadDisplays()
{
    std::vector<myStatusCells::Display> displays;
    for (unsigned n = 0; n < wxDisplay::GetCount(); ++n)
    {
        const wxDisplay display(n);
        displays.push_back({display.GetGeometry().GetSize(), display.IsPrimary()});
    }
    return displays;
}

myStatusCells::Values myStatusPanel::ReadValues(myBaseContext* context)
{
    // Memory only: this runs at every idle event.
    myStatusCells::Values values;
    values.displays = static_cast<int>(wxDisplay::GetCount());
    // The network's text is made again only when its state changed.
    myStatusCells::Network network = ReadNetwork();
    if (network != m_network)
    {
        m_networkText = myStatusCells::NetworkText(network);
        m_network = std::move(network);
    }
    values.network = m_networkText;
    if (const auto* messages = dynamic_cast<const advPanelMessage*>(advApp::GetMessageMain()))
        messages->GetLastLine(values.info, values.infoType);
    values.identification = IdentificationText(context);
    return values;
}

unsigned myStatusPanel::RefreshCells()
{
    // Bit n of the result stands for cell n: 5, binary 101, repaints cells 0 and 2 and adds 2 to
    // m_redraws. RefreshRect only marks the area; the drawing comes with a later paint event.
    const unsigned changed = m_cells.Update(ReadValues(myApp::GetContext()));
    for (int cell = 0; cell < myStatusCells::CELL_COUNT; ++cell)
        if (changed & (1u << cell))
        {
            ++m_redraws;
            RefreshRect(m_cells.Get(cell).rect);
        }
    return changed;
}

bool myStatusPanel::RefreshIdentification()
{
    myBaseContext* context = myApp::GetContext();
    const int cell = myStatusCells::CELL_IDENTIFICATION;
    // The cell's own image is passed back, so only the text can differ. This updates the one cell
    // right after a login or a disconnection, without waiting for the next idle event.
    if (!m_cells.SetCell(cell, IdentificationText(context), m_cells.Get(cell).image))
        return false;
    ++m_redraws;
    RefreshRect(m_cells.Get(cell).rect);
    return true;
}

void myStatusPanel::SetColours(const wxColour& text, const wxColour& start, const wxColour& end)
{
    // The navigation panel calls this for each node made current, and nodes with the same colours
    // cause no repaint. A real change repaints the whole strip, since the gradient runs behind
    // every cell.
    if (m_text == text && m_start == start && m_end == end)
        return;
    m_text = text;
    m_start = start;
    m_end = end;
    SetForegroundColour(text);
    Refresh();
}

void myStatusPanel::FillIdentification(advDialogLogin& dialog, int type)
{
    const myIdentification::Stored stored = myIdentification::Read(type);
    dialog.SetLogin(stored.login);
    dialog.SetPassword(stored.password);
    dialog.SetRememberPassword(stored.remember);
    myBaseContext* context = myApp::GetContext();
    dialog.EnableDisconnect(!stored.login.empty() && context &&
                            context->GetEngineByType(myIdentification::GetEngineKind(type), false) != nullptr);
    dialog.SetRegistrationSite(myIdentification::GetRegistrationSite(dialog.GetOrganisation()));
    dialog.SetAccountUrl(myIdentification::GetAccountUrl(type, stored.login));
}

bool myStatusPanel::FinishIdentification(advDialogLogin& dialog, int type, int answer)
{
    myBaseContext* context = myApp::GetContext();
    // A true result means that a login has just succeeded. Disconnecting therefore returns false,
    // although it closes the engine and updates the cell, and so do a cancelled dialog and a
    // missing context.
    if (answer == advDialogLogin::ID_DISCONNECT)
    {
        if (context)
            context->CloseEngineByType(myIdentification::GetEngineKind(type));
        RefreshIdentification();
        return false;
    }
    if (answer != wxID_OK || !context)
        return false;
    myIdentification::Result result;
    {
        // The inner block ends the busy cursor as soon as Login returns, before the result is
        // looked at.
        wxBusyCursor busy;
        result = myIdentification::Login(*context, type, dialog.GetLogin(), dialog.GetPassword(),
                                         dialog.GetRememberPassword());
    }
    if (result != myIdentification::LOGGED)
        return false;
    RefreshIdentification();
    return true;
}

bool myStatusPanel::ShowIdentification(int type)
{
    if (!myIdentification::IsType(type))
        return false;
    advDialogLogin dialog(advContext()
                              .SetParent(this)
                              .SetLabel(myIdentification::GetTitle(type))
                              .SetKey(myIdentification::GetKey(type)));
    FillIdentification(dialog, type);
    return FinishIdentification(dialog, type, dialog.ShowModal());
}

void myStatusPanel::ShowNetwork()
{
    dialogConfig dialog(advContext().SetParent(this).SetKey(wxString::FromUTF8("Réseau")));
    // The answer is not needed: ReadNetwork looks at the live sockets, so a change in them shows
    // at the next idle refresh.
    dialog.ShowModal();
}

void myStatusPanel::ClickCell(int cell)
{
    switch (cell)
    {
    case myStatusCells::CELL_IDENTIFICATION:
        ShowIdentification(myIdentification::TYPE_ZDPL);
        break;
    case myStatusCells::CELL_NETWORK:
        ShowNetwork();
        break;
    case myStatusCells::CELL_DISPLAY:
    {
        wxMenu menu;
        // The menu serves as a plain list: no command is bound to its entries here.
        for (const wxString& line : myStatusCells::DisplayLines(ReadDisplays()))
            menu.Append(wxID_ANY, line);
        PopupMenu(&menu);
        break;
    }
    case myStatusCells::CELL_INFO:
        advMessage::SafeShow(advApp::GetMessageMain(), true);
        break;
    // Also takes the negative value that stands for a point outside the cells.
    default:
        break;
    }
}

void myStatusPanel::OnIdle(wxIdleEvent& event)
{
    // The working folder is put back on the data folder. Anything run
    // since the last idle event (a dialog, a script) may have moved it,
    // shown or not: it is read each time, as bytes against the folder's,
    // converted once per data folder. A failed change is tried again at
    // the next idle event.
    const wxString folder = advTools::GetDataPath();
    if (folder != m_dataFolder)
    {
        m_dataFolder = folder;
        const wxCharBuffer bytes = folder.fn_str();
        m_dataFolderBytes.assign(bytes.data() ? bytes.data() : "");
    }
    char here[PATH_MAX];
    // The tests run in this order because the buffer holds a path only if getcwd succeeded. It
    // fails, for example, when the current folder has been deleted, and the working folder is then
    // set as well.
    if (!getcwd(here, sizeof(here)) || m_dataFolderBytes.empty() || m_dataFolderBytes != here)
        wxSetWorkingDirectory(folder);
    // Hidden (the main window steps back while another frame is shown, as
    // a timing window fed impulse after impulse), nothing is drawn: the
    // cells are read again once it shows.
    if (IsShownOnScreen())
        RefreshCells();
    event.Skip();
}

void myStatusPanel::OnSize(wxSizeEvent& event)
{
    m_cells.Layout(GetClientSize());
    Refresh();
    event.Skip();
}

void myStatusPanel::OnPaint(wxPaintEvent& /*event*/)
{
    wxAutoBufferedPaintDC dc(this);
    const wxRect all(GetClientSize());
    dc.GradientFillLinear(all, m_start, m_end, wxSOUTH);
    const wxRect& logo = m_cells.GetLogoRect();
    // The logo is centred in its rectangle: one of 24 by 24 in a rectangle 40 wide and 30 high is
    // drawn 8 to the right and 3 down.
    if (m_logo.IsOk())
        dc.DrawBitmap(m_logo, logo.x + (logo.width - m_logo.GetWidth()) / 2,
                      logo.y + (logo.height - m_logo.GetHeight()) / 2, true);
    dc.SetFont(GetFont());
    dc.SetTextForeground(m_text);
    dc.SetPen(wxPen(m_end.ChangeLightness(80)));
    for (int cell = 0; cell < myStatusCells::CELL_COUNT; ++cell)
    {
        const myStatusCells::Item& item = m_cells.Get(cell);
        if (item.rect.IsEmpty())
            continue;
        dc.DrawLine(item.rect.GetTopLeft(), item.rect.GetBottomLeft());
        // Clips to the cell, so a long text is cut at its edge. The clipper is destroyed at the
        // end of each pass, which lifts the limit before the next cell's line is drawn.
        wxDCClipper clip(dc, item.rect);
        // For a cell at x 100 with a picture 16 wide, the picture goes at 104 and the text at 124;
        // without a picture the text starts at 104.
        int x = item.rect.x + kPadding;
        const wxBitmap& picture = Picture(item.image);
        if (picture.IsOk())
        {
            dc.DrawBitmap(picture, x, item.rect.y + (item.rect.height - picture.GetHeight()) / 2, true);
            x += picture.GetWidth() + kPadding;
        }
        const wxSize extent = dc.GetTextExtent(item.text);
        dc.DrawText(item.text, x, item.rect.y + (item.rect.height - extent.y) / 2);
    }
}

const wxBitmap& myStatusPanel::Picture(const wxString& name)
{
    auto found = m_pictures.find(name);
    // Each name is loaded once, when it is first painted. A picture that failed to load is kept
    // too, so OnPaint finds it not IsOk, draws the text alone and does not try the file again.
    if (found == m_pictures.end())
        found = m_pictures.emplace(name, advBitmap(name, wxBITMAP_TYPE_PNG, 16, 16)).first;
    return found->second;
}

void myStatusPanel::OnLeftDown(wxMouseEvent& event)
{
    // The click is the cell's; the strip takes no focus.
    ClickCell(m_cells.HitTest(event.GetPosition()));
}

void myStatusPanel::OnMotion(wxMouseEvent& event)
{
    const int cell = m_cells.HitTest(event.GetPosition());
    // The tooltip is set only when the pointer enters another cell, not at each move; its text is
    // the one the cell has at that moment.
    if (cell != m_tooltipCell)
    {
        m_tooltipCell = cell;
        if (cell < 0)
            UnsetToolTip();
        else
            SetToolTip(m_cells.Get(cell).tooltip);
    }
    event.Skip();
}
