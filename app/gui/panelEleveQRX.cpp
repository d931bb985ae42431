/*
 * Lists the pupils of the timetable slots chosen in the courses page and offers two actions that
 * use the club site. LoadEleves is the way in: it refills the table the grid owns, then brings the
 * tool bar and the banner in line with it. Updating the points sends the listed pupils to the
 * site, writes the answer into the same table and may renumber members in the lessons database.
 * Opening the palmarès builds a web address from the first selected row. Its tool is usable only
 * with a selection, so the code that changes rows or selection calls UpdateToolPalmares.
 */
#include "panelEleveQRX.h"

#include <wx/sizer.h>

#include "advAuiFrame.h"
#include "advAuiManager.h"
#include "advBitmap.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advGridTableBase.h"
#include "advMenu.h"
#include "advPanelMessage.h"
#include "advPrompt.h"
#include "advTools.h"
#include "myApp.h"
#include "myBase.h"
#include "myBaseContext.h"
#include "myBaseQRX.h"
#include "myCoursQRXRules.h"
#include "sqlCURL.h"
#include "sqlTable.h"
#include "vpeAuiToolBar.h"

const char* const panelEleveQRX::PANE = "panel_eleve_qrx";
const char* const panelEleveQRX::BANNER = "toolbar_cours_qrx_banner";

namespace eleveQRX
{
// The club site's host name, for the texts that name it.
wxString ClubHost()
{
    const wxString site = myBaseContext::GetClubSiteQRX();
    wxString host;
    // When the site is not a secure address or yields no host, its whole text is shown instead, so
    // the labels never lack a name if a site is set.
    if (!sqlCURL::IsSecureAddress(site + "/", &host) || host.empty())
        host = site;
    return host;
}
} // namespace eleveQRX

// ---------------------------------------------------------------- grid

advGridEleveQRX::advGridEleveQRX(const advContext& context) : advGrid(context)
{
    // Null when the parent is another kind of window; every later use tests it, so the grid also
    // works without the page.
    m_page = dynamic_cast<panelEleveQRX*>(context.GetParent());
    m_table.reset(myBaseQRX::NewTableElevesGrid());
    SetSelectionMode(wxGrid::wxGridSelectRows);
    SetTable(m_table.get(), "Code,Identite,Sexe,An,Code_brisalp,Point,Point_net,NoMoniteur,Moniteur,Email,Adresse");
    EnableEditing(true);
    stretchLastColumn = true;
    stretchThreshold = 120;
    drawCellHighlight = true;
    AddColLabelRow(LABEL_FILTER, GetColLabelRowSize(0));
    SetRowLabelColumn(LABEL_NAME, 48);
    AutoSizeRows(false);
    Bind(wxEVT_GRID_SELECT_CELL, &advGridEleveQRX::OnSelectCell, this);
    Bind(wxEVT_GRID_RANGE_SELECTED, &advGridEleveQRX::OnRangeSelect, this);
    Bind(wxEVT_GRID_CELL_CHANGED, &advGridEleveQRX::OnCellChanged, this);
}

// m_table goes before the advGrid base does, so the model must let go of it here.
advGridEleveQRX::~advGridEleveQRX()
{
    if (advGridTableBase* model = GetTableBase())
        model->SetTable(nullptr, wxString());
}

void advGridEleveQRX::OnSelectCell(wxGridEvent& event)
{
    // The grid's own cursor moves; the page is told, nothing goes further.
    event.Skip();
    event.StopPropagation();
    // The event arrives while the grid is still handling the move; the deferred call runs
    // afterwards and so sees the resulting selection. OnRangeSelect can call directly, because its
    // event comes once the range is selected.
    if (m_page)
        m_page->CallAfter(&panelEleveQRX::UpdateToolPalmares);
}

void advGridEleveQRX::OnRangeSelect(wxGridRangeSelectEvent& /*event*/)
{
    if (m_page)
        m_page->UpdateToolPalmares();
}

void advGridEleveQRX::OnCellChanged(wxGridEvent& /*event*/)
{
}

// Without a lessons database the former rows stay and false is returned. Otherwise the rows are
// replaced, so the filters are cleared and the tool is checked again, since the old selection no
// longer applies.
bool advGridEleveQRX::LoadEleves(const std::vector<int32_t>& slots)
{
    myBaseContext* databases = myApp::GetContext();
    myBaseQRX* lessons = databases ? databases->GetDatabaseQRX() : nullptr;
    if (!lessons)
        return false;
    lessons->LoadElevesSelection(slots, m_table.get());
    ClearFilters();
    if (m_page)
        m_page->UpdateToolPalmares();
    advAuiManager* manager = advAuiFrame::FindAuiManager(this);
    // No banner: the count is not shown.
    if (auto* banner = manager ? dynamic_cast<vpeAuiToolBar*>(manager->GetAuiToolBar(panelEleveQRX::BANNER)) : nullptr)
    {
        vpeToolBarContent content;
        // Counts the rows of the table itself, so a filter the user sets later does not change the
        // banner.
        content.text = myCoursQRX::BannerText(m_table->GetNbRows());
        banner->SetContent(content);
    }
    return true;
}

void advGridEleveQRX::PopupContextMenu()
{
    advMenu menu;
    AppendContextMenu(&menu);
    PopupMenu(&menu);
}

// ---------------------------------------------------------------- page

panelEleveQRX::panelEleveQRX(const advContext& context, myBase* base) : advPanel(context)
{
    if (base)
        m_base = std::make_unique<myBase>(*base);
    m_grid = new advGridEleveQRX(advContext().SetParent(this));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_grid, 1, wxEXPAND);
    m_toolBar = new advToolBar(advContext().SetParent(this).SetStyle(wxTB_HORIZONTAL | wxTB_FLAT | wxTB_TEXT));
    m_toolBar->AddToolBitmap(ID_POINTS, "Club QRX", advBitmap("32x32_synchro.png", wxBITMAP_TYPE_PNG),
                             wxString::FromUTF8("Mise à jour des Points à partir du ") + eleveQRX::ClubHost());
    m_toolBar->AddToolBitmap(ID_PALMARES, wxString::FromUTF8("Palmarès"),
                             advBitmap("32x32_ranking.png", wxBITMAP_TYPE_PNG),
                             wxString::FromUTF8("Palmarès sur le Club QRX"));
    // wxWidgets needs Realize after the tools are added, before they are shown properly.
    m_toolBar->Realize();
    sizer->Add(m_toolBar, 0, wxEXPAND);
    // Tool clicks arrive as menu events carrying the tool's id, hence wxEVT_MENU.
    Bind(wxEVT_MENU, &panelEleveQRX::OnMiseAJourPoints, this, ID_POINTS);
    Bind(wxEVT_MENU, &panelEleveQRX::OnPalmares, this, ID_PALMARES);
    SetSizer(sizer);
    // Sets the first state of the tool: with nothing selected yet it starts disabled.
    UpdateToolPalmares();
}

panelEleveQRX::~panelEleveQRX() = default;

void panelEleveQRX::UpdateToolPalmares()
{
    // Both pointers are tested because the grid is created before the tool bar and can ask for an
    // update on its own.
    if (m_toolBar && m_grid)
        m_toolBar->EnableTool(ID_PALMARES, m_grid->GetSelectedRowCount() > 0);
}

void panelEleveQRX::OnMiseAJourPoints(wxCommandEvent& /*event*/)
{
    UpdatePoints();
}

void panelEleveQRX::OnPalmares(wxCommandEvent& /*event*/)
{
    OpenPalmares();
}

// Asks, downloads, applies the points, then offers the renumbering. A refusal or a missing answer
// returns false before the table is changed. A No to the renumbering still returns true, with the
// points kept.
bool panelEleveQRX::UpdatePoints()
{
    myBaseContext* databases = myApp::GetContext();
    sqlTable* pupils = m_grid ? m_grid->GetTable() : nullptr;
    if (!databases || !pupils)
        return false;
    if (advPrompt::Get().Message(wxString::FromUTF8("Confirmation Mise à Jour des Points à partir du ") +
                                     eleveQRX::ClubHost(),
                                 "Information", wxYES_NO | wxICON_QUESTION) != wxYES)
        return false;
    advPanelMessage* sink = advAuiFrame::FindAuiMessageFocus(this, false);
    // The lessons database is not renumbered from here.
    const sqlTable* answer = databases->DownloadBrisalpWebClub(myCoursQRX::PointsForm(*pupils), sink, false, false);
    if (!answer)
        return false;
    myCoursQRX::ApplyPoints(*pupils, *answer);
    // Membership numbers the site writes in its own form are renumbered in
    // the lessons database only after a Yes to the list of changes.
    const auto changes = myCoursQRX::RenumberedMembers(*answer);
    // The question is put only when there are changes and GetODBC() gives a connection. No is the
    // default button, so a hasty Enter leaves the numbers as they are.
    if (!changes.empty() && databases->GetODBC() &&
        advPrompt::Get().Message(myCoursQRX::RenumberQuestion(changes), "Information",
                                 wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION) == wxYES)
        for (const auto& [from, to] : changes)
        {
            // A copy, because the call takes a variable it can change: the message prints `from`
            // as the old number and this variable, after the call, as the new one. A number that
            // fails gives no line and the loop goes on.
            wxString number = from;
            if (databases->RenumberAdherent(number))
                advMessage::SafeAddLineSuccess(sink, wxString::FromUTF8("Adhérent ") + from +
                                                         wxString::FromUTF8(" renuméroté ") + number);
        }
    if (advAuiManager* manager = advAuiFrame::FindAuiManager(this))
    {
        // Must be a reference: Hide() then acts on the manager's own pane and not on a copy. The
        // change becomes visible with Update().
        wxAuiPaneInfo& messages = manager->GetPane("adv_panel_message_main");
        if (messages.IsOk())
        {
            messages.Hide();
            manager->Update();
        }
    }
    // The points were written straight into the table, so the grid has to be told to redraw.
    m_grid->ForceRefreshAll();
    UpdateToolPalmares();
    return true;
}

// With several rows selected only the first one is opened. Returns false without a usable row or
// address, otherwise what the opening of the browser answers.
bool panelEleveQRX::OpenPalmares()
{
    const sqlTable* pupils = m_grid ? m_grid->GetTable() : nullptr;
    const int row = m_grid ? m_grid->GetFirstSelectedRow() : -1;
    if (!pupils || row < 0 || row >= pupils->GetNbRows())
        return false;
    const wxString address =
        myCoursQRX::PalmaresAddress(myBaseContext::GetClubSiteQRX(), myCoursQRX::ClubKeyOfRow(*pupils, row));
    // An empty address means the site's setting gives no https address; this is reported to the
    // user and nothing is opened.
    if (address.empty())
    {
        advMessage::Report(advAuiFrame::FindAuiMessageFocus(this, true),
                           wxString::FromUTF8("Palmarès : le Club QRX n'a pas d'adresse https"));
        return false;
    }
    return advTools::OpenURL(address);
}
