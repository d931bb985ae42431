// The registration grid's decoration, its licence check, and the list
// page's transfers, identity verification, circuit points and palmares; the
// work is myConcurrentTransfer's and myConcurrentIdentity's.
#include <memory>

#include <wx/busyinfo.h>
#include <wx/grid.h>
#include <wx/tooltip.h>
#include <wx/utils.h>

#include "advAuiFrame.h"
#include "advAuiManager.h"
#include "advBitmap.h"
#include "advPrompt.h"
#include "advTools.h"
#include "myApp.h"
#include "myAuiFrameConcurrent.h"
#include "myBase.h"
#include "myBaseContext.h"
#include "myConcurrentIdentity.h"
#include "myConcurrentTransfer.h"
#include "panelConcurrent.h"
#include "sqlEngine.h"
#include "sqlTable.h"

namespace
{
namespace identity = myConcurrentIdentity;
namespace ct = myConcurrentTransfer;

// Accented literals go through here because a wxString built straight from a narrow string is
// converted with the current locale, which garbles or loses the accents wherever that locale is
// not UTF-8.
wxString U(const char* text)
{
    return wxString::FromUTF8(text);
}

// The text of the licence-check column's label tooltip ("pb_licence").
wxString PbLicenceText()
{
    return U("Problème de licence :\n"
             "-  licence inconnue\n"
             "D  licence non valide à la date de la course\n"
             "d  licence non valide (mise à jour)\n"
             "I  identité différente\n"
             "A  année de naissance différente\n"
             "S  sexe différent\n"
             "f  licence non compétition\n"
             "L  licence d'un autre type\n"
             "?  code inconnu\n"
             "X  ne pas signaler");
}
} // namespace

// ---------------------------------------------------------------- the grid

void advGridConcurrent::BindTransferCommands()
{
    m_house = advBitmap::Icon("16x16_house.png");
    m_information = advBitmap::Icon("vpe16x16_information.png");
    Bind(GRID_CELL_CONTEXT, &advGridConcurrent::OnCellContext, this);
    Bind(GRID_COL_LABEL_CONTEXT, &advGridConcurrent::OnColLabelContext, this);
    Bind(GRID_COL_LABEL_ENTER, &advGridConcurrent::OnLabelEnter, this);
    Bind(GRID_COL_LABEL_LEAVE, &advGridConcurrent::OnLabelLeave, this);
    // A load of the rows reads the race's entity again.
    Bind(GRID_ROWS_SYNCHRONIZED, [this](wxCommandEvent& event) {
        // Only the flag is dropped here; OnCellContext asks the base again when it next decorates
        // a runner cell. Skip keeps the event going to the other handlers of the synchronisation.
        m_entityKnown = false;
        event.Skip();
    });
    const myAuiFrameConcurrent::Ids& ids = myAuiFrameConcurrent::GetIds();
    Bind(wxEVT_MENU, &advGridConcurrent::OnVerifLicencesKVB, this, ids.verifLicences);
    // Turns a member function of the page into a menu handler. The command pointer is captured by
    // value, because the parameter is gone when the handler runs, while m_page is read at each
    // click, so a command chosen without a page does nothing.
    const auto page = [this](void (panelConcurrentGrid::*command)()) {
        return [this, command](wxCommandEvent&) {
            if (m_page)
                (m_page->*command)();
        };
    };
    Bind(wxEVT_MENU, page(&panelConcurrentGrid::TransfertEvenement), ids.transfert);
    Bind(wxEVT_MENU, page(&panelConcurrentGrid::TransfertWebQRX), ids.transfertWebQRX);
    Bind(wxEVT_MENU, page(&panelConcurrentGrid::TransfertWebKVB), ids.transfertWebKVB);
    Bind(wxEVT_MENU, page(&panelConcurrentGrid::TransfertWebVersLocal), ids.transfertWebVersLocal);
    Bind(wxEVT_MENU, page(&panelConcurrentGrid::ShowPalmares), ids.palmares);
    // The commands from here on pass an argument, which the page helper cannot do, so they repeat
    // its test of m_page. The selection is read when the command runs, not when it is bound.
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
        if (m_page)
            m_page->UpdatePointsBrisalp(m_page->SelectedRows());
        },
        ids.popen);
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
        if (m_page)
            m_page->VerifyIdentities(false);
        },
        ids.verifIdentite);
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
        if (m_page)
            m_page->VerifyIdentities(true);
        },
        ids.majIdentite);
}

void advGridConcurrent::OnCellContext(wxGridEvent& event)
{
    auto* c = dynamic_cast<advGridCellContext*>(event.GetClientObject());
    const sqlTable* shown = GetTable();
    const int row = event.GetRow();
    // A selected cell keeps its own look, so the warning colours never hide the selection. The row
    // test comes before the by-name reads below, which index the shown table.
    if (!c || c->isSelected || !shown || row < 0 || row >= shown->GetNbRows())
        return;
    const wxString column = GetColName(event.GetCol());
    if (column == "Code_coureur" || column == "Nom")
    {
        c->font = c->font.Bold();
        // The entity is the same for all rows, so it is read once and kept until the rows are
        // synchronised again. The flag is set even without a base: the entity is then empty and is
        // not asked for again at each cell.
        if (!m_entityKnown)
        {
            myBase* base = m_page ? m_page->GetBase() : nullptr;
            m_entity = base ? base->GetCodeEntite() : wxString();
            m_entityKnown = true;
        }
        const identity::Warning warning = identity::WarningOf(m_entity, shown->GetCellByName("Code_coureur", row),
                                                  shown->GetCellByName("Modif_manuel", row));
        if (warning == identity::Warning::None)
            return;
        // A warning other than None and Red gets the orange gradient, so a further value of
        // Warning would show as orange until it is given its own case.
        const bool red = warning == identity::Warning::Red;
        c->bkColorStart = red ? wxColour(192, 0, 0) : wxColour(255, 128, 0);
        c->bkColorEnd = red ? wxColour(128, 0, 0) : wxColour(255, 64, 0);
        c->bkDirection = wxDOWN;
        c->textColor = *wxWHITE;
    }
    else if (column == "Dossard")
    {
        if (m_page && m_page->IsDossardBarShown())
            c->font = c->font.Bold();
    }
    else if (column == "Etat_inscription")
    {
        // The number itself is not displayed; the bit of value 4 decides on the house. A state of
        // 5 gives 5 & 4 = 4 and shows it, a state of 3 gives 0 and leaves the cell blank.
        c->text.clear();
        if ((shown->GetCellAsIntByName("Etat_inscription", row) & 4) && m_house.IsOk())
            c->bitmaps.Add(m_house, wxALIGN_LEFT, wxALIGN_TOP);
    }
}

void advGridConcurrent::OnColLabelContext(wxGridEvent& event)
{
    auto* c = dynamic_cast<advGridCellContext*>(event.GetClientObject());
    if (c && event.GetRow() == 0 && GetColName(event.GetCol()) == "Modif_manuel" && m_information.IsOk())
        c->bitmaps.Add(m_information, wxALIGN_LEFT, wxALIGN_CENTRE_VERTICAL);
}

void advGridConcurrent::OnLabelEnter(wxGridEvent& event)
{
    if (event.GetRow() == 0 && GetColName(event.GetCol()) == "Modif_manuel")
    {
        wxToolTip::SetDelay(500);
        // The column labels share one window, so the text is attached on entering this label and
        // OnLabelLeave removes it on leaving whichever label; otherwise it would appear over the
        // other columns as well.
        GetGridColLabelWindow()->SetToolTip(PbLicenceText());
    }
    event.Skip();
}

void advGridConcurrent::OnLabelLeave(wxGridEvent& event)
{
    GetGridColLabelWindow()->UnsetToolTip();
    event.Skip();
}

void advGridConcurrent::OnVerifLicencesKVB(wxCommandEvent&)
{
    myBase* base = m_page ? m_page->GetBase() : nullptr;
    sqlTable* source = GetSourceTable();
    if (!base || !source)
        return;
    // Both tables are owned here and freed on return, so neither the dialog nor
    // ApplyLicenceLetters may keep a pointer to them. Without a selected table the base is not
    // queried.
    std::unique_ptr<sqlTable> selected(GetSelectedTable());
    std::unique_ptr<sqlTable> answer(selected ? base->VerifLicencesKVB(selected.get()) : nullptr);
    if (answer)
    {
        // The dialog is optional and runs before the letters are written. The letters go to the
        // grid's source table, because the table of selected rows is discarded at the end.
        if (LicenceDialogFunction dialog = LicenceDialogHook::Get())
            dialog(this, answer.get());
        myConcurrentIdentity::ApplyLicenceLetters(*answer, *source);
    }
    ForceRefreshAll();
}

// ---------------------------------------------------------------- the list page

std::vector<int> panelConcurrentGrid::SelectedRows()
{
    // The numbers are positions in the grid's shown table, so they have to be used together with
    // that table. Without a grid the list is empty.
    std::vector<int> rows;
    if (m_grid)
        for (int row : m_grid->GetSelectedRowArray())
            rows.push_back(row);
    return rows;
}

namespace
{
// The transfer of the page's selected rows into the target.
void RunTransfer(panelConcurrentGrid& page, ct::Target kind, myBase* target, sqlEngine* web)
{
    // A null web means a target that needs no login: the access record then stays as constructed
    // and no busy cursor appears.
    advGridConcurrent* grid = page.GetGrid();
    sqlTable* shown = grid ? grid->GetTable() : nullptr;
    myConcurrentChecks::Page checks = page.ChecksPage();
    if (!shown || !checks.base)
        return;
    myConcurrentRules::Access login;
    if (web)
    {
        login.profile = web->GetProfile();
        login.group = web->GetGroup();
        login.access = web->GetAccess();
        myBaseContext* databases = myApp::GetContext();
        // The club list is fetched in one case only, a CLUB login on the WebKVB target; otherwise
        // login.clubs stays as constructed.
        if (kind == ct::Target::WebKVB && databases && login.group == "CLUB")
            login.clubs = databases->GetClubsKVB();
    }
    // Held by pointer so that the cursor can be optional and yet last to the end of the function,
    // redraw included.
    std::unique_ptr<wxBusyCursor> busy;
    if (web)
        busy = std::make_unique<wxBusyCursor>();
    ct::Transfert(checks, kind, target, login, *shown, page.SelectedRows(), &page);
    grid->ForceRefreshAll();
}

sqlEngine* WebEngine(int kind)
{
    myBaseContext* databases = myApp::GetContext();
    return databases ? databases->GetEngineByType(kind, true) : nullptr;
}

myBase* BaseOf(sqlEngine* engine)
{
    myBaseContext* databases = myApp::GetContext();
    return databases ? databases->GetBaseOf(engine) : nullptr;
}
} // namespace

void panelConcurrentGrid::TransfertEvenement()
{
    RunTransfer(*this, ct::Target::Event, GetBase(), nullptr);
}

void panelConcurrentGrid::TransfertWebQRX()
{
    sqlEngine* web = WebEngine(myBaseContext::KIND_WEB_QRX);
    RunTransfer(*this, ct::Target::WebQRX, BaseOf(web), web);
}

void panelConcurrentGrid::TransfertWebKVB()
{
    sqlEngine* web = WebEngine(myBaseContext::KIND_WEB_KVB);
    RunTransfer(*this, ct::Target::WebKVB, BaseOf(web), web);
}

void panelConcurrentGrid::TransfertWebVersLocal()
{
    myBaseContext* databases = myApp::GetContext();
    myBase* local = databases ? databases->GetLocalBase() : nullptr;
    // Only from a web database, into the local one.
    if (!local || !GetBase() || local == GetBase())
        return;
    RunTransfer(*this, ct::Target::Local, local, nullptr);
}

void panelConcurrentGrid::VerifyIdentities(bool update)
{
    sqlTable* shown = m_grid ? m_grid->GetTable() : nullptr;
    myConcurrentChecks::Page page = ChecksPage();
    if (!shown || !page.base)
        return;
    {
        // The inner block ends the busy cursor before the grid is redrawn.
        wxBusyCursor busy;
        myConcurrentIdentity::VerifyIdentities(page, *shown, SelectedRows(), update);
    }
    m_grid->ForceRefreshAll();
}

namespace
{
// The points update of the rows of that table, then the message pane hidden
// and the grid redrawn.
void UpdatePoints(panelConcurrentGrid& list, sqlTable& table, const std::vector<int>& rows)
{
    // Table and rows form a pair: the numbers index the table that is passed, which is the shown
    // table for a selection and Resultat for the full update.
    myConcurrentChecks::Page page = list.ChecksPage();
    if (!page.base || rows.empty())
        return;
    myConcurrentIdentity::UpdatePointsBrisalp(page, table, rows);
    myAuiFrameConcurrent* frame = myAuiFrameConcurrent::Find(&list);
    if (advAuiManager* manager = frame ? frame->GetManager() : nullptr)
    {
        manager->HidePaneByName("adv_panel_message_main");
        manager->Update();
    }
    if (advGridConcurrent* grid = list.GetGrid())
        grid->ForceRefreshAll();
}
} // namespace

void panelConcurrentGrid::UpdatePointsBrisalp(const std::vector<int>& rows)
{
    if (sqlTable* shown = m_grid ? m_grid->GetTable() : nullptr)
        UpdatePoints(*this, *shown, rows);
}

void panelConcurrentGrid::UpdatePointsBrisalpAll()
{
    myBase* base = GetBase();
    sqlTable* resultat = base ? base->GetTable("Resultat") : nullptr;
    if (!resultat)
        return;
    // Counts the rows of Resultat itself, so the update does not depend on the selection: 3 rows
    // give 0, 1, 2. An empty table gives an empty list, which UpdatePoints turns away.
    std::vector<int> rows;
    for (int row = 0; row < resultat->GetNbRows(); ++row)
        rows.push_back(row);
    UpdatePoints(*this, *resultat, rows);
}

void panelConcurrentGrid::ShowPalmares()
{
    sqlTable* shown = m_grid ? m_grid->GetTable() : nullptr;
    const std::vector<int> rows = SelectedRows();
    if (!GetBase() || !shown || rows.empty())
        return;
    // Just the first selected row is used, however many are selected; the emptiness test above is
    // what makes front() valid.
    const wxString address = identity::PalmaresAddress(myBaseContext::GetClubSiteQRX(), *shown, rows.front());
    if (address.empty())
        return;
    if (identity::LauncherFunction launcher = identity::LauncherHook::Get())
        launcher(address);
    else
        wxLaunchDefaultBrowser(address, wxBROWSER_NEW_WINDOW);
}
