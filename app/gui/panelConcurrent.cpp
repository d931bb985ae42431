/*
 * Keeps a competition's registrations on screen: a grid over the Resultat table, and a page that
 * holds one of its rows as the current competitor. Cell and range selections in the grid lead to
 * SelectRow, which copies the row into the records the other pages display, then refreshes those
 * pages, the banner and the tools. Editing commands run the other way: they take a fresh
 * ChecksPage, pass it to the rules, and touch the grid once those report success. Row numbers are
 * positions in the grid's shown table, which sorting, filtering and reloading change, so a
 * competitor is found again by Code_coureur.
 */
#include "panelConcurrent.h"

#include <algorithm>
#include <memory>

#include <wx/aui/auibar.h>
#include <wx/busyinfo.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/uri.h>

#include "advAuiFrame.h"
#include "advAuiManager.h"
#include "advBitmap.h"
#include "advConfig.h"
#include "advContext.h"
#include "advGridTableBase.h"
#include "advPanelMessage.h"
#include "advPrompt.h"
#include "advString.h"
#include "advTemplate.h"
#include "advTemplateConsole.h"
#include "advTools.h"
#include "myApp.h"
#include "myAuiFrameConcurrent.h"
#include "myBase.h"
#include "myBaseContext.h"
#include "myConcurrentRules.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlTable.h"
#include "vpeAuiToolBar.h"

// ---------------------------------------------------------------- the grid

advGridConcurrent::advGridConcurrent(const advContext& context) : advGrid(context)
{
    // The grid is made inside the page's constructor, so the page's own m_grid is still null here;
    // the page is reached through the parent. With another kind of parent m_page stays null, which
    // the handlers test.
    m_page = dynamic_cast<panelConcurrentGrid*>(context.GetParent());
    myBase* base = m_page ? m_page->GetBase() : nullptr;
    sqlTable* resultat = base ? base->GetTable("Resultat") : nullptr;
    // Leaving here gives a grid without model or event bindings, which is why the page's methods
    // test GetTable before using it.
    if (!advTools::Assert(resultat != nullptr))
        return;
    if (advTools::Assert(resultat->GetIndexColumn("Etat_inscription") >= 0))
        resultat->SetColumnTypeNameByName("Etat_inscription", "advNumber");
    myBaseContext* databases = myApp::GetContext();
    // The engine is tested for null first, otherwise two missing engines would compare equal and
    // the web columns would be chosen without any database.
    const bool webQrx = databases && databases->GetEngine() &&
                        databases->GetEngine() == databases->GetEngineByType(myBaseContext::KIND_WEB_QRX, false);
    // No test of base is needed any more: resultat is not null, and it can only have come from a
    // base.
    const wxString activity = base->GetCodeActivite();
    advContext model;
    model.SetSqlTable(resultat)
        .SetVisibleColumns(myConcurrentRules::GridColumns(activity, webQrx))
        .SetKey(myConcurrentRules::LayoutKey(activity));
    SetGridTable(new advGridTableBase(model), true, wxGridSelectCells);
    SetSelectionMode(wxGridSelectRows);
    // Editing is switched on for the whole grid and then refused cell by cell in OnEditorShown, so
    // entering or leaving bib mode needs no change to the grid itself.
    EnableEditing(true);
    AddColLabelRow(LABEL_FILTER, -1);
    SetRowLabelColumn(LABEL_NAME, 48);
    Bind(wxEVT_GRID_SELECT_CELL, &advGridConcurrent::OnSelectCell, this);
    Bind(wxEVT_GRID_RANGE_SELECT, &advGridConcurrent::OnRangeSelect, this);
    Bind(wxEVT_GRID_CELL_CHANGED, &advGridConcurrent::OnCellChanged, this);
    Bind(wxEVT_GRID_CELL_LEFT_CLICK, &advGridConcurrent::OnCellLeftClick, this);
    Bind(wxEVT_GRID_EDITOR_SHOWN, &advGridConcurrent::OnEditorShown, this);
    const myAuiFrameConcurrent::Ids& ids = myAuiFrameConcurrent::GetIds();
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
        if (m_page)
            m_page->ReloadConcurrents();
        },
        ids.rechargement);
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
        if (m_page)
            m_page->DeleteConcurrents();
        },
        ids.supprimer);
    // The column entries use consecutive identifiers, one per element of Colonnes(), so a single
    // binding over the range serves them all. With 3 columns the range is first to first + 2, and
    // identifier first + 2 gives element 2. CommandId computes the same sum in the other
    // direction, so both must follow the order of Colonnes().
    const int colonnes = static_cast<int>(myConcurrentList::Colonnes().size());
    Bind(
        wxEVT_MENU,
        [this, first = ids.colonne](wxCommandEvent& event) {
        if (m_page)
            m_page->ChangeColonne(myConcurrentList::Colonnes()[event.GetId() - first].column);
        },
        ids.colonne, ids.colonne + colonnes - 1);
    BindTransferCommands();
}

myConcurrentList::MenuFacts advGridConcurrent::GetMenuFacts()
{
    myConcurrentList::MenuFacts facts;
    myAuiFrameConcurrent* frame = m_page ? myAuiFrameConcurrent::Find(m_page) : nullptr;
    myBase* base = frame ? frame->GetBase() : nullptr;
    // Outside a competitor window the menu is built as for a local database, with registrations
    // open and no activity.
    facts.local = !frame || frame->IsLocal();
    facts.qrx = base && base->GetCodeActivite() == "QRX";
    facts.selected = GetSelectedRowCount();
    facts.closed = frame && frame->IsInscriptionClosed();
    facts.clubHost = wxURI(myBaseContext::GetClubSiteQRX()).GetServer();
    return facts;
}

namespace
{
// Turns a menu entry into the identifier its handler is bound to. The result wxID_ANY means that
// no command belongs to the entry, either because the command is not listed here or because its
// column is not in Colonnes().
int CommandId(const myConcurrentList::MenuEntry& entry)
{
    using C = myConcurrentList::Command;
    const myAuiFrameConcurrent::Ids& ids = myAuiFrameConcurrent::GetIds();
    switch (entry.command)
    {
    case C::Supprimer: return ids.supprimer;
    case C::Rechargement: return ids.rechargement;
    case C::PointsOpen: return ids.popen;
    case C::Palmares: return ids.palmares;
    case C::VerifLicences: return ids.verifLicences;
    case C::VerifIdentite: return ids.verifIdentite;
    case C::MajIdentite: return ids.majIdentite;
    case C::Transfert: return ids.transfert;
    case C::TransfertWebQRX: return ids.transfertWebQRX;
    case C::TransfertWebKVB: return ids.transfertWebKVB;
    case C::TransfertWebVersLocal: return ids.transfertWebVersLocal;
    case C::JournalGlobal: return ids.journalGlobal;
    case C::JournalIndividuel: return ids.journalIndividuel;
    case C::CollageSpecial: return ids.collageSpecial;
    case C::CriterePoint: return ids.criterePoint;
    case C::CritereTemps: return ids.critereTemps;
    case C::CritereClassement: return ids.critereClassement;
    case C::ColonneItem:
    {
        const std::vector<myConcurrentList::Colonne>& colonnes = myConcurrentList::Colonnes();
        for (size_t i = 0; i < colonnes.size(); ++i)
            if (entry.column == colonnes[i].column)
                return ids.colonne + static_cast<int>(i);
        return wxID_ANY;
    }
    default: return wxID_ANY;
    }
}

// Builds the menu depth first: an entry with a submenu calls this function again for its children
// before it is appended itself. Hidden entries are skipped whole, so their submenus are not built
// either.
void AppendEntries(advGrid& grid, wxMenu* menu, const std::vector<myConcurrentList::MenuEntry>& entries)
{
    for (const myConcurrentList::MenuEntry& entry : entries)
    {
        if (!entry.shown)
            continue;
        if (entry.command == myConcurrentList::Command::Separator)
        {
            menu->AppendSeparator();
            continue;
        }
        if (entry.command == myConcurrentList::Command::GridEntries)
        {
            // The qualified name calls the base class's version directly. A plain virtual call
            // would come back to advGridConcurrent::AppendContextMenu, which calls this function,
            // and the recursion would not end.
            grid.advGrid::AppendContextMenu(menu);
            continue;
        }
        wxMenuItem* item = nullptr;
        if (!entry.submenu.empty())
        {
            auto* submenu = new wxMenu;
            AppendEntries(grid, submenu, entry.submenu);
            item = new wxMenuItem(menu, wxID_ANY, entry.label, entry.help, wxITEM_NORMAL, submenu);
        }
        else
            item = new wxMenuItem(menu, CommandId(entry), entry.label, entry.help);
        // The bitmap is set before Append because some wxWidgets ports ignore a bitmap given to an
        // item that is already in its menu.
        if (!entry.image.empty())
            item->SetBitmap(advBitmap::Icon(entry.image));
        menu->Append(item);
        item->Enable(entry.enabled);
    }
}
} // namespace

void advGridConcurrent::AppendContextMenu(wxMenu* menu)
{
    AppendEntries(*this, menu, myConcurrentList::ContextMenu(GetMenuFacts()));
}

advGridConcurrent::~advGridConcurrent() = default;

bool advGridConcurrent::CanEdit(int, int col)
{
    // The column is compared by name, not by position, since the visible columns depend on the
    // activity and the database. The row plays no part in the answer.
    return m_page && m_page->IsDossardBarShown() && GetColName(col) == "Dossard";
}

// Works in the order rights, database, memory, so that a refusal or a failed write leaves the
// shown row as it was. The row and the column are tested first because the later calls read the
// cells without testing again.
bool advGridConcurrent::ToggleEtatInscription(int row)
{
    sqlTable* shown = GetTable();
    myBase* base = m_page ? m_page->GetBase() : nullptr;
    if (!shown || !base || row < 0 || row >= shown->GetNbRows() || shown->GetIndexColumn("Etat_inscription") < 0)
        return false;
    // A web database's rights first (on the current registration's record,
    // given back).
    if (sqlRecord* record = base->GetRecord("Resultat"))
    {
        myConcurrentChecks::Page page = m_page->ChecksPage();
        // Holds the record's values until the end of this block, so they are back before the write
        // below and also after the early return. Without it, the registration open in the record
        // pages would be replaced by the clicked row.
        const myConcurrentList::KeptRecord kept(*record);
        shown->CopyRowToRecord(row, record);
        if (!myConcurrentChecks::CheckRights(page, myConcurrentChecks::kModification))
            return false;
    }
    const int value = myConcurrentRules::ToggleEtatInscription(shown->GetCellAsIntByName("Etat_inscription", row));
    if (!myConcurrentRules::StoreEtatInscription(*base, shown->GetCellIntByName("Code_evenement", row),
                                                 shown->GetCellByName("Code_coureur", row), value))
        return false;
    // The shown table is changed by hand because the write above is given the base and the row's
    // two codes, not this table.
    shown->SetCellByName("Etat_inscription", row, advString::FromInt(value));
    RefreshRow(row);
    return true;
}

void advGridConcurrent::MarkChanged(int row)
{
    sqlTable* shown = GetTable();
    if (!shown || row < 0 || row >= shown->GetNbRows())
        return;
    // A state other than 0 is kept, so a mark the row already carries is not replaced by 3. The
    // labels are redrawn in both cases, as bib mode shows the state in a label column.
    if (shown->GetRowState(row) == 0)
        shown->SetRowState(row, 3);
    RedrawRowLabels(row);
}

void advGridConcurrent::OnSelectCell(wxGridEvent& event)
{
    // Moving to another cell of the current row must not call SelectRow: it would copy the row
    // over the record again and lose values that are not saved yet. During a reload the event is
    // ignored, because ReloadConcurrents makes one final selection itself.
    if (m_page && !m_page->IsReloading() && event.GetRow() != m_page->GetCurrentRow())
        m_page->SelectRow(event.GetRow());
    event.Skip();
}

void advGridConcurrent::OnRangeSelect(wxGridRangeSelectEvent& event)
{
    // A range may cover many rows, but one competitor is current, so the cursor's row decides and
    // not the range's. Events that remove a selection are ignored.
    if (m_page && !m_page->IsReloading() && event.Selecting() && GetGridCursorRow() != m_page->GetCurrentRow())
        m_page->SelectRow(GetGridCursorRow());
    event.Skip();
}

void advGridConcurrent::OnCellChanged(wxGridEvent& event)
{
    MarkChanged(event.GetRow());
    event.Skip();
}

void advGridConcurrent::OnCellLeftClick(wxGridEvent& event)
{
    // The registration state toggles whatever the column's cell type; the
    // click is consumed.
    if (event.GetRow() >= 0 && GetColName(event.GetCol()) == "Etat_inscription")
        ToggleEtatInscription(event.GetRow());
    else
        event.Skip();
}

void advGridConcurrent::OnEditorShown(wxGridEvent& event)
{
    // The veto stops the editor before it opens; this is where the rule of CanEdit takes effect
    // for the keyboard as well as the mouse.
    if (!CanEdit(event.GetRow(), event.GetCol()))
        event.Veto();
    else
        event.Skip();
}

// ---------------------------------------------------------------- the list page

panelConcurrentGrid::panelConcurrentGrid(const advContext& context) : advPanel(context)
{
    m_grid = new advGridConcurrent(advContext().SetParent(this));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_grid, 1, wxEXPAND);
    SetSizer(sizer);
    // The filter's row count arrives by event and is kept for BannerText. A value of 0 is a real
    // result, a filter that leaves no row, while -1 stands for no filter.
    Bind(GRID_FILTER_CHANGED, [this](wxCommandEvent& event) { m_filterCount = event.GetInt(); });
    BindImportCommands();
    // Comes after the grid and the bindings so that the page starts in its "new competitor" state,
    // with an emptied record and tools that match.
    SelectRow(-1);
}

myBase* panelConcurrentGrid::GetBase() const
{
    // The window is looked up at each call instead of being kept, so the answer follows the page's
    // present window and is null outside a competitor window.
    myAuiFrameConcurrent* frame = myAuiFrameConcurrent::Find(const_cast<panelConcurrentGrid*>(this));
    return frame ? frame->GetBase() : nullptr;
}

bool panelConcurrentGrid::IsDossardBarShown() const
{
    myAuiFrameConcurrent* frame = myAuiFrameConcurrent::Find(const_cast<panelConcurrentGrid*>(this));
    return frame && frame->IsModeDossard();
}

// The one place where the current row and the records change together. A row outside the shown
// table counts as -1: with 10 rows, row 10 empties the record just as -1 does. m_selected is set
// first because the banner and tool refreshes at the end read the page's state.
void panelConcurrentGrid::SelectRow(int row)
{
    myBase* base = GetBase();
    sqlTable* shown = m_grid ? m_grid->GetTable() : nullptr;
    // (The grid's cell selection calls before the grid moves its cursor.)
    m_selected = shown && row >= 0 && row < shown->GetNbRows() ? row : -1;
    if (base)
    {
        sqlTable* resultat = base->GetTable("Resultat");
        if (resultat && m_selected >= 0)
        {
            shown->CopyRowToRecord(m_selected, resultat->GetRecord());
            // The competitor's address, when the event's addresses hold it.
            if (sqlTable* adresses = base->GetTable("Resultat_Adresse"))
            {
                // The address is looked up by the code that was just copied into the Resultat
                // record, so this must follow that copy. When no address is found the address
                // record is set to null; otherwise the previous competitor's address would stay on
                // the page.
                const int address = adresses->GetIndexRowByName(
                    "Code_coureur", resultat->GetRecord()->GetStringByName("Code_coureur"));
                if (address >= 0)
                    adresses->CopyRowToRecord(address);
                else
                    adresses->GetRecord()->SetNull(-1);
            }
        }
        else
            myConcurrentList::ClearRecord(*base);
        // The record pages show the current competitor.
        if (myAuiFrameConcurrent* frame = myAuiFrameConcurrent::Find(this))
            for (advPanel* pane : {static_cast<advPanel*>(frame->GetPanelIdentite()), frame->GetPanelInformation(),
                                   static_cast<advPanel*>(frame->GetPanelAdresse())})
                if (pane)
                    pane->TransferDataToWindow();
    }
    RefreshBanner();
    RefreshToolBar();
}

// Remembers the competitor by code, since the row number means nothing once the rows are read
// again. If the competitor was at row 5 and comes back at row 3, SelectRow(3) ends the reload; if
// the code is gone, SelectRow(-1) empties the record.
void panelConcurrentGrid::ReloadConcurrents()
{
    myAuiFrameConcurrent* frame = myAuiFrameConcurrent::Find(this);
    myBase* base = GetBase();
    if (!frame || !base || !m_grid)
        return;
    const sqlTable* shown = m_grid->GetTable();
    const wxString code = shown && m_selected >= 0 && m_selected < shown->GetNbRows()
                              ? shown->GetCellByName("Code_coureur", m_selected)
                              : wxString();
    // The registration and its pages are filled once, at the end.
    m_reloading = true;
    // From here until m_reloading is cleared the grid's selection events are ignored. A return
    // added in between would leave the flag set, and clicking a row would no longer change the
    // competitor.
    frame->ReloadResultat();
    // The grid's order (its sort column, else the codes).
    sqlTable* resultat = base->GetTable("Resultat");
    // Read before the view is cleared. The number is compared with the column count below, so a
    // sort column that no longer exists falls back to the order of the codes.
    const int sortColumn = m_grid->GetSortingColumn();
    if (advGridTableBase* model = m_grid->GetTableBase())
    {
        model->ClearView();
        if (sortColumn != wxNOT_FOUND && sortColumn < m_grid->GetNumberCols())
            model->SortByColumn(sortColumn, m_grid->IsSortOrderAscending());
        else if (resultat && resultat->GetIndexColumn("Code_coureur") >= 0)
            resultat->OrderByColumn(resultat->GetIndexColumn("Code_coureur"), true);
    }
    // The cleared view holds no filter any more, so the banner must stop showing the former count.
    m_filterCount = -1;
    m_grid->SynchronizeRowsSrc(false);
    m_grid->ForceRefreshAll();
    int row = -1;
    if (!code.empty())
        if (sqlTable* table = m_grid->GetTable())
            row = table->GetIndexRowByName("Code_coureur", code);
    // The selection events this raises are dropped because the flag is still set. The explicit
    // SelectRow after the flag is cleared then fills the record and the pages once, even when the
    // row number has not changed.
    if (row >= 0)
        m_grid->SelectRowOnce(row, false, true);
    m_reloading = false;
    SelectRow(row);
}

void panelConcurrentGrid::ResetConcurrent()
{
    if (m_grid)
        m_grid->ClearSelection();
    SelectRow(-1);
}

// Gathers what the rules need to know about the window at this moment. It is built again for each
// command, so a change of base or engine since the last one is taken into account.
myConcurrentChecks::Page panelConcurrentGrid::ChecksPage()
{
    myConcurrentChecks::Page page;
    page.base = GetBase();
    myBaseContext* databases = myApp::GetContext();
    sqlEngine* engine = page.base ? page.base->GetEngine() : nullptr;
    // Anything missing, whether the context, the base or the local engine, counts as local. In the
    // branches below that are not local, databases and page.base are therefore known to exist, and
    // only the engine still needs a test.
    page.local = !databases || !page.base || !databases->GetLocalEngine() || engine == databases->GetLocalEngine();
    if (page.local)
        page.database = myConcurrentChecks::Database::Local;
    else if (engine && engine == databases->GetEngineByType(myBaseContext::KIND_WEB_QRX, false))
        page.database = myConcurrentChecks::Database::WebQRX;
    else if (engine && engine == databases->GetEngineByType(myBaseContext::KIND_WEB_KVB, false))
        page.database = myConcurrentChecks::Database::WebKVB;
    else
        page.database = myConcurrentChecks::Database::Other;
    // This profile comes from the context's current engine, while the login below is read from the
    // engine of the page's own base; the two can be different engines.
    if (databases && databases->GetEngine())
        page.profile = databases->GetEngine()->GetProfile();
    if (!page.local && engine)
    {
        page.login.profile = engine->GetProfile();
        page.login.group = engine->GetGroup();
        page.login.access = engine->GetAccess();
        if (page.database == myConcurrentChecks::Database::WebKVB)
            page.login.clubs = databases->GetClubsKVB();
    }
    page.sink = advAuiFrame::FindAuiMessageFocus(this, false);
    advConfig* config = advConfig::Get();
    page.ticketChecks = !config || config->ReadBool("/ticket_course", "pc", true);
    // Both functions capture this panel, so the returned page must not be kept longer than the
    // panel exists.
    page.focusIdentite = [this](const wxString& name) { FocusIdentiteControl(name); };
    page.focusAdresse = [this](const wxString& name) { FocusAdresseControl(name); };
    return page;
}

bool panelConcurrentGrid::AddConcurrent()
{
    myConcurrentChecks::Page page = ChecksPage();
    // A selected row means that the record holds an existing registration, so adding is refused;
    // ResetConcurrent has to come first.
    if (m_selected >= 0 || !page.base || !m_grid)
        return false;
    wxBusyCursor busy;
    if (!myConcurrentChecks::AddConcurrent(page))
        return false;
    // The new competitor's code, before the grid's refresh moves its cursor
    // (and the record with it).
    const wxString code = page.base->GetRecord("Resultat")->GetStringByName("Code_coureur");
    // The filter is applied again so that the new row is tested against it. A row that the filter
    // leaves out is not in the shown table, and the lookup below then gives a negative number.
    m_grid->ApplyFilter();
    m_grid->SynchronizeRowsSrc(false);
    const sqlTable* shown = m_grid->GetTable();
    const int row = shown ? shown->GetIndexRowByName("Code_coureur", code) : -1;
    if (row >= 0)
    {
        // Moving the cursor raises the cell selection event, and OnSelectCell makes the new row
        // current through SelectRow. The column is raised to 0 because the grid gives -1 when it
        // has no cursor.
        m_grid->SetGridCursor(row, std::max(0, m_grid->GetGridCursorCol()));
        m_grid->MakeCellVisible(row, 0);
    }
    m_grid->ClearSelection();
    m_grid->ForceRefreshAll();
    RefreshBanner();
    return true;
}

namespace
{
// A check that may prepare a creation; what it prepared is written once it
// passed.
using CreatingCheck = bool (*)(myConcurrentChecks::Page&, myConcurrentChecks::Creation&);
// Runs a check and then writes what it prepared, each step depending on the one before: without a
// base the check is not called, and after a refusal nothing is written. A false result can
// therefore also come from a failed write.
bool CheckAndCreate(myConcurrentChecks::Page page, CreatingCheck check)
{
    myConcurrentChecks::Creation creation;
    return page.base && check(page, creation) && myConcurrentChecks::WriteCreation(page, creation);
}
} // namespace

bool panelConcurrentGrid::CreateCodeConcurrent()
{
    return CheckAndCreate(ChecksPage(), &myConcurrentChecks::CreateCodeConcurrent);
}

bool panelConcurrentGrid::CreateBrisalpMember()
{
    return CheckAndCreate(ChecksPage(), &myConcurrentChecks::CreateBrisalpMember);
}

bool panelConcurrentGrid::AddJournal(wxWindow* window, const wxString& code, const wxString& identity, int action,
                                     myBase* base)
{
    myAuiFrameConcurrent* frame = myAuiFrameConcurrent::Find(window);
    panelConcurrentGrid* list = frame ? frame->GetPanelGrid() : nullptr;
    if (!list)
        return false;
    myConcurrentChecks::Page page = list->ChecksPage();
    if (base)
    {
        // The page was built for the window's base, so its local flag has to be worked out again
        // for the base given by the caller, with the same rule as in ChecksPage.
        myBaseContext* databases = myApp::GetContext();
        page.base = base;
        page.local = !databases || !databases->GetLocalEngine() || base->GetEngine() == databases->GetLocalEngine();
    }
    return page.base && myConcurrentChecks::AddJournal(page, code, identity, action);
}

namespace
{
void FocusPageControl(advPanel* page, const wxString& name)
{
    // A missing page, a page whose template is of another type and an unknown control name all end
    // here without effect, so callers need not know whether the page has been made.
    if (auto* layout = page ? dynamic_cast<advTemplate*>(page->GetTemplate(false)) : nullptr)
        if (layout->GetObjectByName(name))
            layout->SetFocus(name);
}
} // namespace

void panelConcurrentGrid::FocusIdentiteControl(const wxString& name)
{
    myAuiFrameConcurrent* frame = myAuiFrameConcurrent::Find(this);
    FocusPageControl(frame ? frame->GetPanelIdentite() : nullptr, name);
}

void panelConcurrentGrid::FocusAdresseControl(const wxString& name)
{
    myAuiFrameConcurrent* frame = myAuiFrameConcurrent::Find(this);
    FocusPageControl(frame ? frame->GetPanelAdresse() : nullptr, name);
}

// ---------------------------------------------------------------- the checks, on the window's records

bool panelConcurrentGrid::CheckCreationFields()
{
    myConcurrentChecks::Page page = ChecksPage();
    return myConcurrentChecks::CheckCreationFields(page);
}

bool panelConcurrentGrid::CheckCodeCoureur()
{
    // Unlike the plain checks that follow, this one goes through CheckAndCreate, because accepting
    // a code can require records to be written.
    return CheckAndCreate(ChecksPage(), &myConcurrentChecks::CheckCodeCoureur);
}

bool panelConcurrentGrid::CheckDuplicateCode()
{
    myConcurrentChecks::Page page = ChecksPage();
    return myConcurrentChecks::CheckDuplicateCode(page);
}

bool panelConcurrentGrid::CheckDuplicateDossard()
{
    myConcurrentChecks::Page page = ChecksPage();
    return myConcurrentChecks::CheckDuplicateDossard(page);
}

bool panelConcurrentGrid::CheckNumeroTicketCourse(const wxString& code)
{
    myConcurrentChecks::Page page = ChecksPage();
    return myConcurrentChecks::CheckNumeroTicketCourse(page, code);
}

bool panelConcurrentGrid::CheckTicketCourseFields()
{
    myConcurrentChecks::Page page = ChecksPage();
    return myConcurrentChecks::CheckTicketCourseFields(page);
}

bool panelConcurrentGrid::CheckTicketCourseDeletion()
{
    myConcurrentChecks::Page page = ChecksPage();
    return myConcurrentChecks::CheckTicketCourseDeletion(page);
}

bool panelConcurrentGrid::CheckRights(int action)
{
    myConcurrentChecks::Page page = ChecksPage();
    return myConcurrentChecks::CheckRights(page, action);
}

bool panelConcurrentGrid::CheckRightsWebQRX(int action)
{
    myConcurrentChecks::Page page = ChecksPage();
    // Without a base the answer is a refusal, given before the rule is called.
    return page.base && myConcurrentChecks::CheckRightsWebQRX(page, action);
}

bool panelConcurrentGrid::CheckRightsWebKVB(int action)
{
    myConcurrentChecks::Page page = ChecksPage();
    return page.base && myConcurrentChecks::CheckRightsWebKVB(page, action);
}

void panelConcurrentGrid::SetRowLabels()
{
    if (!m_grid)
        return;
    // The initial layout, then (once, whatever came before) the bib mode's
    // state column.
    m_grid->SetRowLabelColumn(advGrid::LABEL_NAME, 48);
    if (IsDossardBarShown())
        m_grid->AddRowLabelColumn(advGrid::LABEL_KEY, 32);
    m_grid->ForceRefreshAll();
}

// Collects the figures afresh at each call. The total counts Resultat itself, not the filtered
// view: with 120 registrations and a filter that leaves 30, total is 120 and filtered is 30. Bibs
// are counted in bib mode only and are 0 otherwise.
wxString panelConcurrentGrid::BannerText() const
{
    myBase* base = GetBase();
    const sqlTable* resultat = base ? base->GetTable("Resultat") : nullptr;
    myConcurrentList::BannerFacts facts;
    facts.total = resultat ? resultat->GetNbRows() : 0;
    facts.filtered = m_filterCount;
    facts.selected = m_grid ? m_grid->GetSelectedRowCount() : 0;
    facts.bibBar = IsDossardBarShown();
    facts.bibs = facts.bibBar && resultat ? myConcurrentList::CountDossards(*resultat) : 0;
    facts.qrxEntity = base && base->GetCodeEntite() == "QRX";
    facts.online = myAuiFrameConcurrent::RechercheEnLigne;
    return myConcurrentList::BannerText(facts);
}

void panelConcurrentGrid::RefreshBanner()
{
    myAuiFrameConcurrent* frame = myAuiFrameConcurrent::Find(this);
    advAuiManager* manager = frame ? frame->GetManager() : nullptr;
    auto* banner = manager ? dynamic_cast<vpeAuiToolBar*>(manager->GetToolBar("toolbar_concurrent_banner")) : nullptr;
    // SelectRow also gets here while the page is being constructed, when the page has no grid or
    // the window no banner yet, so a missing part is a normal case and is passed over quietly.
    if (!banner || !m_grid || !m_grid->GetTable() || !m_grid->GetSourceTable())
        return;
    // Works on a copy of the banner's content, so the parts not set here keep their values. The
    // image and the two colours are reset, otherwise those of an earlier message would stay behind
    // the new text.
    vpeToolBarContent content = banner->GetContent();
    content.text = BannerText();
    content.image.clear();
    content.backgroundStart = wxColour();
    content.textColour = wxColour();
    banner->SetContent(content);
}

void panelConcurrentGrid::RefreshToolBar()
{
    myAuiFrameConcurrent* frame = myAuiFrameConcurrent::Find(this);
    // The tools depend on m_selected, so callers set it before this call.
    if (frame)
        frame->UpdateTools(m_selected >= 0);
}

// ---------------------------------------------------------------- editing

bool panelConcurrentGrid::SaveConcurrent()
{
    sqlTable* shown = m_grid ? m_grid->GetTable() : nullptr;
    myConcurrentChecks::Page page = ChecksPage();
    if (m_selected < 0 || !shown || !page.base)
        return false;
    wxBusyCursor busy;
    // The number is kept in a local variable because the grid calls below raise selection events
    // whose handlers can change m_selected; it is put back once the cursor has been placed.
    const int row = m_selected;
    if (myConcurrentList::SaveConcurrent(page, *shown, row) != myConcurrentList::Outcome::Done)
        return false;
    const int col = std::max(0, m_grid->GetGridCursorCol());
    // The cursor is set on the saved row after the selection is cleared. As that row is still the
    // current one, OnSelectCell does not load the record again.
    m_grid->ClearSelection();
    m_grid->SetGridCursor(row, col);
    m_grid->RefreshRow(row);
    m_selected = row;
    RefreshBanner();
    RefreshToolBar();
    return true;
}

bool panelConcurrentGrid::DeleteConcurrents()
{
    sqlTable* shown = m_grid ? m_grid->GetTable() : nullptr;
    myConcurrentChecks::Page page = ChecksPage();
    if (!shown || !page.base)
        return false;
    // The rows are copied out before the rule runs, so the list being deleted does not depend on
    // the grid's selection while the shown table shrinks.
    const wxArrayInt selection = m_grid->GetSelectedRowArray();
    const std::vector<int> rows(selection.begin(), selection.end());
    wxBusyCursor busy;
    if (myConcurrentList::DeleteConcurrents(page, *shown, rows) != myConcurrentList::Outcome::Done)
        return false;
    // The list lost the rows: the grid reads it again.
    m_grid->ClearSelection();
    m_grid->SynchronizeRowsView(false);
    m_grid->ForceRefreshAll();
    // Only an active filter gets a new count: 30 filtered rows less 3 deleted give 27. Without a
    // filter the value stays -1, otherwise the banner would report a filter that does not exist.
    if (m_filterCount >= 0)
        m_filterCount = shown->GetNbRows();
    // After the deletion the old row number may belong to another competitor or lie past the end,
    // so no row stays current.
    SelectRow(-1);
    return true;
}

bool panelConcurrentGrid::ChangeColonne(const wxString& column)
{
    sqlTable* shown = m_grid ? m_grid->GetTable() : nullptr;
    myConcurrentChecks::Page page = ChecksPage();
    if (!shown || !page.base || !page.base->GetRecord("Evenement"))
        return false;
    const wxArrayInt selection = m_grid->GetSelectedRowArray();
    const std::vector<int> rows(selection.begin(), selection.end());
    if (myConcurrentList::ChangeColonne(page, *shown, rows, column, this) != myConcurrentList::Outcome::Done)
        return false;
    // Values change but no row is added or removed here, so a redraw is enough and the current row
    // keeps its number.
    m_grid->ForceRefreshAll();
    return true;
}

bool panelConcurrentGrid::PrepareTicketCourseCode()
{
    myConcurrentChecks::Page page = ChecksPage();
    return page.base && myConcurrentChecks::PrepareTicketCourseCode(page);
}
