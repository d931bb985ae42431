#include "panelConcurrent.h"

#include <algorithm>
#include <memory>

#include <wx/aui/auibar.h>
#include <wx/busyinfo.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/sizer.h>

#include "advAuiFrame.h"
#include "advAuiManager.h"
#include "advConfig.h"
#include "advContext.h"
#include "advGridTableBase.h"
#include "advPanelMessage.h"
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
    m_page = dynamic_cast<panelConcurrentGrid*>(context.GetParent());
    myBase* base = m_page ? m_page->GetBase() : nullptr;
    sqlTable* resultat = base ? base->GetTable("Resultat") : nullptr;
    if (!advTools::Assert(resultat != nullptr))
        return;
    if (advTools::Assert(resultat->GetIndexColumn("Etat_inscription") >= 0))
        resultat->SetColumnTypeNameByName("Etat_inscription", "advNumber");
    myBaseContext* databases = myApp::GetContext();
    const bool webQrx = databases && databases->GetEngine() &&
                        databases->GetEngine() == databases->GetEngineByType(myBaseContext::KIND_WEB_QRX, false);
    const wxString activity = base->GetCodeActivite();
    advContext model;
    model.SetSqlTable(resultat)
        .SetVisibleColumns(myConcurrentRules::GridColumns(activity, webQrx))
        .SetKey(myConcurrentRules::LayoutKey(activity));
    SetGridTable(new advGridTableBase(model), true, wxGridSelectCells);
    SetSelectionMode(wxGridSelectRows);
    EnableEditing(true);
    AddColLabelRow(LABEL_FILTER, -1);
    SetRowLabelColumn(LABEL_NAME, 48);
    Bind(wxEVT_GRID_SELECT_CELL, &advGridConcurrent::OnSelectCell, this);
    Bind(wxEVT_GRID_RANGE_SELECT, &advGridConcurrent::OnRangeSelect, this);
    Bind(wxEVT_GRID_CELL_CHANGED, &advGridConcurrent::OnCellChanged, this);
    Bind(wxEVT_GRID_CELL_LEFT_CLICK, &advGridConcurrent::OnCellLeftClick, this);
    Bind(wxEVT_GRID_EDITOR_SHOWN, &advGridConcurrent::OnEditorShown, this);
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
        if (m_page)
            m_page->ReloadConcurrents();
        },
        myAuiFrameConcurrent::GetIds().rechargement);
}

void advGridConcurrent::AppendContextMenu(wxMenu* menu)
{
    const myAuiFrameConcurrent::Ids& ids = myAuiFrameConcurrent::GetIds();
    menu->Append(ids.rechargement, "Rechargement des Concurrents");
    menu->AppendSeparator();
    menu->Append(ids.journalGlobal, "Journal Inscription Global");
    menu->Append(ids.journalIndividuel, "Journal Inscription Individuel");
    menu->AppendSeparator();
    advGrid::AppendContextMenu(menu);
}

advGridConcurrent::~advGridConcurrent() = default;

bool advGridConcurrent::CanEdit(int, int col)
{
    return m_page && m_page->IsModeDossard() && GetColName(col) == "Dossard";
}

bool advGridConcurrent::ToggleEtatInscription(int row)
{
    sqlTable* shown = GetTable();
    myBase* base = m_page ? m_page->GetBase() : nullptr;
    if (!shown || !base || row < 0 || row >= shown->GetNbRows() || shown->GetIndexColumn("Etat_inscription") < 0)
        return false;
    const int value = myConcurrentRules::ToggleEtatInscription(shown->GetCellAsIntByName("Etat_inscription", row));
    if (!myConcurrentRules::StoreEtatInscription(*base, shown->GetCellIntByName("Code_evenement", row),
                                                 shown->GetCellByName("Code_coureur", row), value))
        return false;
    shown->SetCellByName("Etat_inscription", row, wxString::Format("%d", value));
    RefreshRow(row);
    return true;
}

void advGridConcurrent::MarkChanged(int row)
{
    sqlTable* shown = GetTable();
    if (!shown || row < 0 || row >= shown->GetNbRows())
        return;
    if (shown->GetRowState(row) == 0)
        shown->SetRowState(row, 3);
    RedrawRowLabels(row);
}

void advGridConcurrent::OnSelectCell(wxGridEvent& event)
{
    if (m_page && event.GetRow() != m_page->GetSelectedRow())
        m_page->SelectRow(event.GetRow());
    event.Skip();
}

void advGridConcurrent::OnRangeSelect(wxGridRangeSelectEvent& event)
{
    if (m_page && event.Selecting() && GetGridCursorRow() != m_page->GetSelectedRow())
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
    if (GetColName(event.GetCol()) == "Etat_inscription" && IsBoolColumn(event.GetCol()))
        ToggleEtatInscription(event.GetRow());
    event.Skip();
}

void advGridConcurrent::OnEditorShown(wxGridEvent& event)
{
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
    Bind(GRID_FILTER_CHANGED, [this](wxCommandEvent& event) { m_filterCount = event.GetInt(); });
    SelectRow(-1);
}

myBase* panelConcurrentGrid::GetBase() const
{
    myAuiFrameConcurrent* frame = myAuiFrameConcurrent::Find(const_cast<panelConcurrentGrid*>(this));
    return frame ? frame->GetBase() : nullptr;
}

bool panelConcurrentGrid::IsModeDossard() const
{
    myAuiFrameConcurrent* frame = myAuiFrameConcurrent::Find(const_cast<panelConcurrentGrid*>(this));
    return frame && frame->IsModeDossard();
}

void panelConcurrentGrid::SelectRow(int row)
{
    myBase* base = GetBase();
    sqlTable* shown = m_grid ? m_grid->GetTable() : nullptr;
    m_selected = shown && row >= 0 && row < shown->GetNbRows() ? row : -1;
    if (base)
    {
        sqlTable* resultat = base->GetTable("Resultat");
        if (resultat && m_selected >= 0)
            shown->CopyRowToRecord(m_selected, resultat->GetRecord());
        else if (resultat)
            resultat->GetRecord()->SetNull(-1);
        // The competitor's address, when the event's addresses hold it.
        if (sqlTable* adresses = base->GetTable("Resultat_Adresse"); adresses && resultat)
        {
            const int address = m_selected >= 0
                                    ? adresses->GetIndexRowByName("Code_coureur",
                                                                  resultat->GetRecord()->GetStringByName("Code_coureur"))
                                    : -1;
            if (address >= 0)
                adresses->CopyRowToRecord(address);
            else
                adresses->GetRecord()->SetNull(-1);
        }
        // The record pages show the current competitor.
        if (myAuiFrameConcurrent* frame = myAuiFrameConcurrent::Find(this))
            for (advPanel* pane : {static_cast<advPanel*>(frame->GetPanelIdentite()), frame->GetPanelInformation(),
                                   static_cast<advPanel*>(frame->GetPanelAdresse())})
                if (pane)
                    pane->TransferDataToWindow();
    }
    UpdateBanner();
    UpdateToolBar();
}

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
    frame->ReloadResultat();
    if (advGridTableBase* model = m_grid->GetTableBase())
        model->ClearView();
    m_filterCount = -1;
    m_grid->SynchronizeRowsSrc(false);
    m_grid->ForceRefreshAll();
    int row = -1;
    if (!code.empty())
        if (sqlTable* table = m_grid->GetTable())
            row = table->GetIndexRowByName("Code_coureur", code);
    if (row >= 0)
        m_grid->SelectRowOnce(row, false, true);
    SelectRow(row);
}

void panelConcurrentGrid::ResetConcurrent()
{
    if (m_grid)
        m_grid->ClearSelection();
    SelectRow(-1);
}

myConcurrentChecks::Page panelConcurrentGrid::ChecksPage()
{
    myConcurrentChecks::Page page;
    page.base = GetBase();
    myBaseContext* databases = myApp::GetContext();
    sqlEngine* engine = page.base ? page.base->GetEngine() : nullptr;
    page.local = !databases || !page.base || !databases->GetLocalEngine() || engine == databases->GetLocalEngine();
    if (page.local)
        page.database = myConcurrentChecks::Database::Local;
    else if (engine && engine == databases->GetEngineByType(myBaseContext::KIND_WEB_QRX, false))
        page.database = myConcurrentChecks::Database::WebQRX;
    else if (engine && engine == databases->GetEngineByType(myBaseContext::KIND_WEB_KVB, false))
        page.database = myConcurrentChecks::Database::WebKVB;
    else
        page.database = myConcurrentChecks::Database::Other;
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
    page.focusIdentite = [this](const wxString& name) { FocusIdentiteControl(name); };
    page.focusAdresse = [this](const wxString& name) { FocusAdresseControl(name); };
    return page;
}

bool panelConcurrentGrid::AddConcurrent()
{
    myConcurrentChecks::Page page = ChecksPage();
    if (m_selected >= 0 || !page.base || !m_grid)
        return false;
    wxBusyCursor busy;
    if (!myConcurrentChecks::AddConcurrent(page))
        return false;
    // The new competitor's code, before the grid's refresh moves its cursor
    // (and the record with it).
    const wxString code = page.base->GetRecord("Resultat")->GetStringByName("Code_coureur");
    m_grid->ApplyFilter();
    m_grid->SynchronizeRowsSrc(false);
    const sqlTable* shown = m_grid->GetTable();
    const int row = shown ? shown->GetIndexRowByName("Code_coureur", code) : -1;
    if (row >= 0)
    {
        m_grid->SetGridCursor(row, std::max(0, m_grid->GetGridCursorCol()));
        m_grid->MakeCellVisible(row, 0);
    }
    m_grid->ClearSelection();
    m_grid->ForceRefreshAll();
    UpdateBanner();
    return true;
}

namespace
{
// A check that may prepare a creation; what it prepared is written once it
// passed.
using CreatingCheck = bool (*)(myConcurrentChecks::Page&, myConcurrentChecks::Creation&);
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
    return page.base && myConcurrentChecks::CheckRightsWebQRX(page, action);
}

bool panelConcurrentGrid::CheckRightsWebKVB(int action)
{
    myConcurrentChecks::Page page = ChecksPage();
    return page.base && myConcurrentChecks::CheckRightsWebKVB(page, action);
}

void panelConcurrentGrid::UpdateRowLabels()
{
    if (!m_grid)
        return;
    m_grid->SetRowLabelColumn(advGrid::LABEL_NAME, 48);
    if (IsModeDossard())
        m_grid->AddRowLabelColumn(advGrid::LABEL_KEY, 32);
    m_grid->ForceRefreshAll();
}

wxString panelConcurrentGrid::BannerText() const
{
    myBase* base = GetBase();
    const sqlTable* resultat = base ? base->GetTable("Resultat") : nullptr;
    const int total = resultat ? resultat->GetNbRows() : 0;
    wxString text = wxString::Format("%d Concurrent(s)", total);
    if (m_filterCount >= 0)
        text += wxString::Format(L" - Filtre : %d", m_filterCount);
    if (m_selected >= 0 && m_grid && m_grid->GetTable())
        text += " - " + m_grid->GetTable()->GetCellByName("Nom", m_selected) + " " +
                m_grid->GetTable()->GetCellByName("Prenom", m_selected);
    if (IsModeDossard() && resultat)
    {
        int given = 0;
        for (int row = 0; row < resultat->GetNbRows(); ++row)
            if (resultat->GetCellIntByName("Dossard", row, 0) > 0)
                ++given;
        text += wxString::Format(L" - Dossards attribués : %d", given);
    }
    if (base && base->GetCodeActivite() == "QRX")
        text += myAuiFrameConcurrent::RechercheEnLigne ? L" - Recherche en ligne" : L" - Recherche locale";
    return text;
}

void panelConcurrentGrid::UpdateBanner()
{
    myAuiFrameConcurrent* frame = myAuiFrameConcurrent::Find(this);
    advAuiManager* manager = frame ? frame->GetManager() : nullptr;
    auto* banner = manager ? dynamic_cast<vpeAuiToolBar*>(manager->GetToolBar("toolbar_concurrent_banner")) : nullptr;
    if (!banner)
        return;
    vpeToolBarContent content = banner->GetContent();
    content.text = BannerText();
    content.image.clear();
    content.backgroundStart = wxColour();
    content.textColour = wxColour();
    banner->SetContent(content);
}

void panelConcurrentGrid::UpdateToolBar()
{
    myAuiFrameConcurrent* frame = myAuiFrameConcurrent::Find(this);
    if (frame)
        frame->UpdateTools(m_selected >= 0);
}

// ---------------------------------------------------------------- the other pages

panelConcurrentOutils::panelConcurrentOutils(const advContext& context) : advPanel(context)
{
    LoadTemplate("./res/res.xml", "root/panel", "name", "concurrent_outils");
}

bool panelConcurrentOutils::ProcessKey(wxKeyEvent& event)
{
    if (event.ControlDown() || event.AltDown())
        return false;
    return false;
}
