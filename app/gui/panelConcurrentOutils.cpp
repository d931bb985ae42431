// The competitor window's tools page: its buttons, pop-up menus and function
// keys over the rules of myConcurrentOutils, each tool inside the busy
// cursor and followed by a redraw of the registration grid.
#include <optional>
#include <vector>

#include <wx/button.h>
#include <wx/utils.h>

#include "advAuiFrame.h"
#include "advAuiManager.h"
#include "advBitmap.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advGridMessage.h"
#include "advMenu.h"
#include "advPrompt.h"
#include "advTemplate.h"
#include "advTools.h"
#include "myAuiFrameConcurrent.h"
#include "myBase.h"
#include "myConcurrentOutils.h"
#include "panelConcurrent.h"

namespace
{
namespace outils = myConcurrentOutils;

// The labels are UTF-8 literals with accents. Decoding them explicitly keeps them independent of
// the system's locale.
wxString OutilsText(const char* text)
{
    return wxString::FromUTF8(text);
}

// 0 means that no ids are reserved yet. The value is shared by all instances of the page, so the
// block is reserved once.
int menuBase = 0;

const char* const kRefresh = "16x16_refresh.png";
} // namespace

int panelConcurrentOutils::MenuId(MenuItem item)
{
    // The first call reserves one id per menu item, later calls reuse the block. If it starts at
    // 6000, the item of value 3 gets 6003. OnMenu does the reverse subtraction, so both must
    // change together.
    if (menuBase == 0)
        menuBase = advTools::ReserveIds(kMenuItems);
    return menuBase + item;
}

panelConcurrentOutils::panelConcurrentOutils(const advContext& context) : advPanel(context)
{
    // Without a base or a layout the page stays empty: no button is wired and no menu command is
    // bound.
    if (!LoadPageLayout(*this, context.GetParent(), "concurrent_outils"))
        return;
    // One row per button of the layout. A row has either a method to run or a menu to open, and a
    // null method selects the menu.
    const struct
    {
        const char* name;
        const char* bitmap;
        void (panelConcurrentOutils::*run)();
        // Menu ids in display order, with wxID_SEPARATOR between groups. ShowMenu finds the labels
        // from the ids.
        std::vector<int> menu;
    } buttons[] = {
        {"btn_kvb", "32x32_f2.png", &panelConcurrentOutils::UpdateGlobalKVB, {}},
        {"btn_kvb_option",
         nullptr,
         nullptr,
         {MenuId(kGlobalKVB), wxID_SEPARATOR, MenuId(kNation), MenuId(kComite), MenuId(kClub), wxID_SEPARATOR,
          MenuId(kAn), MenuId(kCategorie), wxID_SEPARATOR, MenuId(kPoint), wxID_SEPARATOR, MenuId(kValidite)}},
        {"btn_distance", "32x32_f3.png", &panelConcurrentOutils::UpdateDistance, {}},
        {"btn_fixation_ticket", nullptr, &panelConcurrentOutils::FixTicketCourse, {}},
        {"btn_defixation_ticket", nullptr, &panelConcurrentOutils::UnfixTicketCourse, {}},
        {"btn_qrx", "32x32_f4.png", &panelConcurrentOutils::UpdateGlobalQRX, {}},
        {"btn_qrx_option",
         nullptr,
         nullptr,
         {MenuId(kGlobalQRX), wxID_SEPARATOR, MenuId(kCategorie), MenuId(kEquipeQRX)}},
        {"btn_ext_to_qrx", nullptr, &panelConcurrentOutils::ConvertExtToQRX, {}},
        {"btn_remove", "32x32_f10.png", &panelConcurrentOutils::RemoveAllConcurrents, {}},
        {"btn_convert_code",
         nullptr,
         nullptr,
         {MenuId(kKVBtoFIS), MenuId(kFIStoKVB), wxID_SEPARATOR, MenuId(kKVBtoMON), MenuId(kMONtoKVB)}},
        {"btn_import", nullptr, &panelConcurrentOutils::OnImport, {}},
        {"btn_export", nullptr, &panelConcurrentOutils::OnExport, {}},
    };
    // Buttons are looked up by name and a missing one is skipped, so the layout may leave a button
    // out without breaking the others.
    advTemplate* layout = dynamic_cast<advTemplate*>(GetTemplate(false));
    for (const auto& b : buttons)
    {
        wxButton* button = layout ? layout->GetButton(b.name) : nullptr;
        if (!button)
            continue;
        if (b.bitmap)
            button->SetBitmap(advBitmap(b.bitmap, wxBITMAP_TYPE_PNG));
        // The method pointer and the menu are copied into the lambdas, because the table is local
        // to the constructor and is gone when a button is pressed.
        if (b.run)
            button->Bind(wxEVT_BUTTON, [this, run = b.run](wxCommandEvent&) { (this->*run)(); });
        else
            button->Bind(wxEVT_BUTTON, [this, menu = b.menu](wxCommandEvent&) { ShowMenu(menu); });
    }
    // The stretchable space pushes the close tool to the far end of the bar. Its id wxID_CANCEL is
    // the one bound to OnClose below.
    if (auto* bar = GetTemplateObject<advToolBar>("tb"))
    {
        bar->AddStretchableSpace();
        bar->AddToolBitmap(wxID_CANCEL, "Fermer", advBitmap("vpe32x32_close.png", wxBITMAP_TYPE_PNG), "Annuler (Esc)");
        bar->Realize();
    }
    // One handler covers the whole block of ids, from kGlobalKVB to the last item. A new item must
    // therefore stay below kMenuItems in the enumeration to be received.
    Bind(wxEVT_MENU, &panelConcurrentOutils::OnMenu, this, MenuId(kGlobalKVB), MenuId(MenuItem(kMenuItems - 1)));
    Bind(wxEVT_MENU, &panelConcurrentOutils::OnClose, this, wxID_CANCEL);
    Fit();
}

myBase* panelConcurrentOutils::GetBase() const
{
    // The const_cast is there because the lookup of the frame takes a non-const window. The page
    // is not modified.
    myAuiFrameConcurrent* frame = myAuiFrameConcurrent::Find(const_cast<panelConcurrentOutils*>(this));
    return frame ? frame->GetBase() : nullptr;
}

advMessage* panelConcurrentOutils::GetMessage() const
{
    return GetTemplateObject<advGridMessage>("message");
}

bool panelConcurrentOutils::ProcessKey(wxKeyEvent& event)
{
    // Combinations with Ctrl or Alt are left to others. Shift is not tested, so Shift+F2 acts as
    // F2.
    if (event.ControlDown() || event.AltDown())
        return false;
    switch (event.GetKeyCode())
    {
    case WXK_F2: UpdateGlobalKVB(); return true;
    case WXK_F3: UpdateDistance(); return true;
    case WXK_F4: UpdateGlobalQRX(); return true;
    case WXK_F10: RemoveAllConcurrents(); return true;
    // False tells the caller that the key was not used here. The handled keys return true even
    // when the tool found no base and did nothing.
    default: return false;
    }
}

void panelConcurrentOutils::RefreshGrid()
{
    // Each step may give null, when the page is outside a competitor window or the list has no
    // grid yet. The redraw is then skipped.
    myAuiFrameConcurrent* frame = myAuiFrameConcurrent::Find(this);
    panelConcurrentGrid* page = frame ? frame->GetPanelGrid() : nullptr;
    if (advGrid* grid = page ? page->GetGrid() : nullptr)
        grid->ForceRefreshAll();
}

void panelConcurrentOutils::OnClose(wxCommandEvent&)
{
    // The page is hidden through the manager of its frame and not destroyed here, so its controls
    // and messages remain.
    if (advAuiManager* manager = advAuiFrame::FindAuiManager(this))
        manager->HideWindow(this);
}

void panelConcurrentOutils::ShowMenu(const std::vector<int>& items)
{
    // Keyed by item and not by id, since the ids are known only at run time. The order of this
    // table has no effect on the menus.
    static const std::pair<MenuItem, const char*> labels[] = {
        {kGlobalKVB, "Mise à Jour Globale KVB"},
        {kNation, "Mise à Jour des Nations"},
        {kComite, "Mise à Jour des Comités"},
        {kClub, "Mise à Jour des Clubs"},
        {kAn, "Mise à Jour des Années de Naissance"},
        {kCategorie, "Mise à Jour des Catégories Officielles"},
        {kPoint, "Mise à Jour des Points"},
        {kValidite, "Mise à Jour des Validités Licences"},
        {kGlobalQRX, "Mise à Jour Globale QRX"},
        {kEquipeQRX, "Mise à Jour des Ecoles"},
        {kKVBtoFIS, "Conversion Code KVB en Code FIS"},
        {kFIStoKVB, "Conversion Code FIS en Code KVB"},
        {kKVBtoMON, "Conversion Code KVB en Code Moniteur QRX"},
        {kMONtoKVB, "Conversion Code Moniteur QRX en Code KVB"},
    };
    advMenu menu;
    const advBitmap bitmap(kRefresh, wxBITMAP_TYPE_PNG);
    // The caller's list decides the order of the menu. An id without a label in the table is left
    // out silently, so a new item needs a row above as well as a case in OnMenu.
    for (int id : items)
    {
        if (id == wxID_SEPARATOR)
        {
            menu.AppendSeparator();
            continue;
        }
        for (const auto& [item, label] : labels)
            if (MenuId(item) == id)
                menu.AppendBitmap(id, OutilsText(label), OutilsText(label), bitmap);
    }
    // PopupMenu returns once the menu is dismissed, so a local menu is enough. The choice comes
    // back to this window as a menu event and reaches OnMenu.
    PopupMenu(&menu);
}

void panelConcurrentOutils::OnMenu(wxCommandEvent& event)
{
    // Turns the id back into its item: with a block at 6000, id 6003 gives 3. The cases match only
    // while kGlobalKVB has the value 0.
    const int item = event.GetId() - MenuId(kGlobalKVB);
    switch (item)
    {
    case kGlobalKVB: UpdateGlobalKVB(); break;
    case kNation: UpdateNation(); break;
    case kComite: UpdateComite(); break;
    case kClub: UpdateClub(); break;
    case kAn: UpdateAn(); break;
    case kCategorie: UpdateCategorie(); break;
    case kPoint: UpdatePoint(); break;
    case kValidite: UpdateValiditeLicence(); break;
    case kGlobalQRX: UpdateGlobalQRX(); break;
    case kEquipeQRX: UpdateEquipeQRX(); break;
    // The first code is the one converted from, the second the one converted to. Each pair of
    // codes has an item for both directions.
    case kKVBtoFIS: ConvertCodes("KVB", "FIS"); break;
    case kFIStoKVB: ConvertCodes("FIS", "KVB"); break;
    case kKVBtoMON: ConvertCodes("KVB", "MON"); break;
    case kMONtoKVB: ConvertCodes("MON", "KVB"); break;
    // An id of the range without a case is passed on to the next handler.
    default: event.Skip(); break;
    }
}

// Common frame of the tools: it gives the rule a page with the base, the message grid and a switch
// for the busy cursor, then redraws the registration grid. The rule runs before RunTool returns,
// so it may capture the caller's locals by reference.
template <typename Rule>
void panelConcurrentOutils::RunTool(Rule&& rule)
{
    outils::Page page;
    page.base = GetBase();
    page.sink = GetMessage();
    // Without a base the rule does not run and the grid is not redrawn.
    if (!page.base)
        return;
    // Empty at first: the rule decides when the pointer turns busy, and can release it, for
    // instance around a question.
    std::optional<wxBusyCursor> cursor;
    // Switching on twice replaces the cursor instead of stacking a second one, and switching off
    // twice does nothing. The lambda refers to the local cursor, so the page must not be kept
    // after this call.
    page.busy = [&cursor](bool on) {
        if (on)
            cursor.emplace();
        else
            cursor.reset();
    };
    rule(page);
    // Ends a cursor that the rule left on, so the redraw runs with the normal pointer.
    cursor.reset();
    RefreshGrid();
}

void panelConcurrentOutils::UpdateNation()
{
    // The updates of a single column share RunUpdate and differ only by the value of Update. The
    // global updates and the conversions have rules of their own.
    RunTool([](outils::Page& page) { outils::RunUpdate(page, outils::Update::Nation); });
}
void panelConcurrentOutils::UpdateComite()
{
    RunTool([](outils::Page& page) { outils::RunUpdate(page, outils::Update::Comite); });
}
void panelConcurrentOutils::UpdateClub()
{
    RunTool([](outils::Page& page) { outils::RunUpdate(page, outils::Update::Club); });
}
void panelConcurrentOutils::UpdateAn()
{
    RunTool([](outils::Page& page) { outils::RunUpdate(page, outils::Update::An); });
}
void panelConcurrentOutils::UpdateCategorie()
{
    RunTool([](outils::Page& page) { outils::RunUpdate(page, outils::Update::Categorie); });
}
void panelConcurrentOutils::UpdatePoint()
{
    RunTool([](outils::Page& page) { outils::RunUpdate(page, outils::Update::Point); });
}
void panelConcurrentOutils::UpdateValiditeLicence()
{
    RunTool([](outils::Page& page) { outils::RunUpdate(page, outils::Update::ValiditeLicence); });
}
void panelConcurrentOutils::UpdateEquipeQRX()
{
    RunTool([](outils::Page& page) { outils::RunUpdate(page, outils::Update::EquipeQRX); });
}
void panelConcurrentOutils::UpdateDistance()
{
    RunTool([](outils::Page& page) { outils::UpdateDistance(page); });
}
void panelConcurrentOutils::UpdateGlobalKVB()
{
    // Reached from the button, from F2 and from the option menu, which all get the same handling
    // through RunTool.
    RunTool([](outils::Page& page) { outils::UpdateGlobalKVB(page); });
}
void panelConcurrentOutils::UpdateGlobalQRX()
{
    RunTool([](outils::Page& page) { outils::UpdateGlobalQRX(page); });
}
void panelConcurrentOutils::UpdateAdresse()
{
    RunTool([](outils::Page& page) { outils::UpdateAdresse(page); });
}
void panelConcurrentOutils::ConvertCodes(const wxString& from, const wxString& to)
{
    // The codes are captured by reference, which holds because the rule is run before this method
    // returns.
    RunTool([&](outils::Page& page) { outils::ConvertCodes(page, from, to); });
}
void panelConcurrentOutils::ConvertExtToQRX()
{
    RunTool([](outils::Page& page) { outils::ConvertExtToQRX(page); });
}
void panelConcurrentOutils::FixTicketCourse()
{
    RunTool([](outils::Page& page) { outils::FixTicketCourse(page); });
}
void panelConcurrentOutils::UnfixTicketCourse()
{
    RunTool([](outils::Page& page) { outils::UnfixTicketCourse(page); });
}

void panelConcurrentOutils::RemoveAllConcurrents()
{
    RunTool([](outils::Page& page) { outils::RemoveAllConcurrents(page); });
    // The list shows what is left, the tools follow.
    myAuiFrameConcurrent* frame = myAuiFrameConcurrent::Find(this);
    // RunTool only redraws the grid. A removal changes the set of rows, so the list is read again
    // before the tool bar is refreshed. This happens whatever the rule did.
    if (panelConcurrentGrid* grid = frame ? frame->GetPanelGrid() : nullptr)
    {
        grid->ReloadConcurrents();
        grid->RefreshToolBar();
    }
}

// ---------------------------------------------------------------- the competitor text file

void panelConcurrentOutils::OnImport()
{
    wxString path;
    // The path is used only when the choice is confirmed. A cancelled dialog leaves the
    // registrations untouched.
    if (advPrompt::Get().FileChoice(this, L"Importation des Concurrents", L"Tous les fichiers (*.*)|*.*", path))
        ImportConcurrents(path);
}

void panelConcurrentOutils::OnExport()
{
    wxString path;
    // As for the import, a cancelled choice does nothing. The busy cursor starts in
    // ExportConcurrents, after the dialog has closed.
    if (advPrompt::Get().SaveFileChoice(this, L"Exportation des Concurrents", L"Tous les Fichiers (*.*)|*.*", path))
        ExportConcurrents(path);
}
