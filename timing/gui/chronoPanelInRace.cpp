// The in-race pane and its grid's tick (chronoPanelOrder.h).
#include <wx/utils.h>

#include "advApp.h"
#include "advContext.h"
#include "advGrid.h"
#include "advNotificationServer.h"
#include "advString.h"
#include "advTools.h"
#include "chronoAuiFrame.h"
#include "chronoClock.h"
#include "chronoNotify.h"
#include "chronoPanelOrder.h"
#include "chronoTicker.h"
#include "luaTable.h"
#include "sqlField.h"

namespace OP = chronoOrderPaneRules;
using N = chronoNotify;

// Both classes are registered with wxWidgets' run-time class information, so they can be
// identified and created by name.
wxIMPLEMENT_DYNAMIC_CLASS(chronoGridInRace, chronoGridOrder);
wxIMPLEMENT_DYNAMIC_CLASS(chronoPanelInRace, chronoPanelOrder);

namespace
{
const char* const kRunningFormat = "[P10]%-1h%-1m%2s.%2f";

// One tick at a time in the whole program: a DNF asked inside a tick reaches
// the whole impulse path, which must not start another tick.
bool s_ticking = false;

// Adds a computed time column that the loaded ranking does not bring. It must run on the pane's
// own copy before the visible columns are chosen, because that choice goes by name.
void AddRunningColumn(sqlTable& table, const wxString& name, const wxString& label)
{
    const int index = table.AddColumnChrono(name);
    if (sqlField* field = table.GetColumn(index))
        field->SetLabel(label).SetWidth(14).SetFormat(kRunningFormat);
}
} // namespace

// =================================================================== grid

chronoGridInRace::chronoGridInRace(chronoPanelInRace* owner)
    : chronoGridOrder(owner, advGrid::LABEL_NAME), m_pane(owner)
{
    // A scratch table of who is on course, emptied and filled again by each tick. The columns are
    // later looked up by these two names.
    m_onCourse.AddColumnChar("bib", 1);
    m_onCourse.AddColumnChrono("time");
    // The timer starts before the pane has installed a table. Ticks that come in between find no
    // table and return false without touching anything.
    m_timer = chronoTicker::Get().MakeTimer([this] { Tick(); });
    m_timer->Start(100, false);
}

// The timer's callback holds a bare pointer to this grid, so it must be stopped before the grid
// goes. The pane's destructor stops it earlier still; a second stop does no harm.
chronoGridInRace::~chronoGridInRace()
{
    StopTimer();
}

void chronoGridInRace::StopTimer()
{
    if (m_timer)
        m_timer->Stop();
}

bool chronoGridInRace::IsTimerRunning() const
{
    return m_timer && m_timer->IsRunning();
}

void chronoGridInRace::RefreshRunningColumns()
{
    // One rectangle over the running columns shown, clipped to what the
    // window shows: the rows out of view cost nothing.
    wxRect area;
    // Both running columns go into one union, so columns lying between them are painted too when
    // the two are not neighbours.
    for (const char* name : {"Tps_tournant_chrono", "Tps_tournant"})
    {
        // A negative index means the column is not shown. Without rows there is no cell 0 to
        // measure, so the area stays empty and the method returns below.
        const int col = GetColIndex(name);
        if (col < 0 || GetNumberRows() == 0)
            continue;
        // The first and last cells of the column give its full extent: with 30 rows the rectangle
        // runs from the top left of row 0 to the bottom right of row 29.
        const wxRect top = CellToRect(0, col);
        const wxRect bottom = CellToRect(GetNumberRows() - 1, col);
        area.Union(wxRect(top.GetTopLeft(), bottom.GetBottomRight()));
    }
    if (area.IsEmpty())
        return;
    // Cell rectangles are in the coordinates of the whole grid, while a refresh takes those of the
    // window. Without this conversion a scrolled grid would repaint the wrong strip.
    wxRect shown(CalcScrolledPosition(area.GetTopLeft()), area.GetSize());
    shown.Intersect(GetGridWindow()->GetClientRect());
    // The background is not erased first, which would make cells repainted this often flicker.
    if (!shown.IsEmpty())
        GetGridWindow()->RefreshRect(shown, false);
}

// Recomputes the running time of each row that has a start, asks a DNF for those over the maximum,
// repaints the running columns and sends out the on-course list. It returns false when it could
// not run: a tick already under way, no table or frame, or a required column missing.
bool chronoGridInRace::Tick()
{
    if (!advTools::Assert(!s_ticking))
        return false;
    sqlTable* table = GetTable();
    chronoAuiFrame* frame = chronoAuiFrame::GetChronoFrame(this);
    if (!table || !m_pane || !frame)
        return false;
    s_ticking = true;
    // The flag is cleared by a destructor so that every way out of the method, including the
    // return for missing columns below, lets the next tick run.
    struct Reset
    {
        ~Reset() { s_ticking = false; }
    } reset;

    m_onCourse.RemoveAllRows();
    const int start = table->GetIndexColumn("Heure_depart_reelle");
    const int chrono = table->GetIndexColumn("Tps_tournant_chrono");
    const int running = table->GetIndexColumn("Tps_tournant");
    const int bib = table->GetIndexColumn("Dossard");
    // The bib column is not required here: without it the on-course list is still filled, with
    // empty bibs.
    if (start < 0 || chrono < 0 || running < 0)
        return false;
    // The frame's offset brings this workstation's time onto the clock on which the start times
    // were taken. Without it each running time would be wrong by that offset.
    const int32_t now = chronoClock::AddOffset(chronoClock::Now(), chronoAuiFrame::GetClockOffsetOf(this));
    const int32_t maxTime = frame->GetMaxTime();
    const int onCourseBib = m_onCourse.GetIndexColumn("bib");
    const int onCourseTime = m_onCourse.GetIndexColumn("time");
    for (int r = 0; r < table->GetNbRows(); ++r)
    {
        // A null start and a negative one are treated alike: the row is not running and its cells
        // keep what they hold.
        const int32_t begun = table->IsCellNull(start, r) ? -1 : table->GetCellInt(start, r, -1);
        if (begun < 0)
            continue;
        const int32_t time = OP::RunningTime(now, begun);
        table->SetCellInt(chrono, r, time);
        // The chrono column has already received the raw time for every case. The cases differ in
        // the second column and in whether the row joins the on-course list.
        switch (OP::Classify(time, maxTime))
        {
        // A row in this state shows the fixed value 1 in the second column and stays out of the
        // on-course list.
        case OP::Running::Started: table->SetCellInt(running, r, 1); break;
        case OP::Running::OverMax:
        {
            // The row's address is taken before the DNF is sent, to tell afterwards whether the
            // row is still in place. If row 4 is removed by the call, the former row 5 now sits at
            // index 4; stepping r back to 3 lets the loop's increment visit it.
            sqlRow* row = table->GetRow(r);
            // Asked with the row and its start time, so that a tick running many times a second
            // does not send the same DNF each time.
            if (!m_dnf.ShouldAsk(row, begun))
                break;
            if (chronoPassagePane* finish = frame->GetPanelPassage(N::PASSAGE_FINISH))
                finish->SendDnfBib(table->GetCellByName("Dossard", r));
            // A DNF stored at once took the row off this pane.
            if (r >= table->GetNbRows() || table->GetRow(r) != row)
                --r;
            break;
        }
        case OP::Running::Listed:
        {
            // Only this case writes the elapsed time into both running columns and adds the row to
            // the list that is sent.
            table->SetCellInt(running, r, time);
            const int added = m_onCourse.AddRow();
            m_onCourse.SetCell(onCourseBib, added, bib >= 0 ? table->GetCell(bib, r) : wxString());
            m_onCourse.SetCellInt(onCourseTime, added, time);
            break;
        }
        }
    }
    RefreshRunningColumns();
    // The feed goes to the live-results flow and to the proven workstations
    // of the relay, never on the bus.
    advApp* app = advApp::GetApp();
    // The relay counts only when its notification server exists. With neither a broadcast nor a
    // relay the record is not built at all.
    const bool relay = app && app->GetNotificationRelay().GetNotificationServer();
    if (frame->HasBroadcast() || relay)
    {
        luaTable record;
        OP::WriteOnCourse(record, now, &m_onCourse);
        if (frame->HasBroadcast())
            frame->SendFlow(record);
        if (relay)
            app->GetNotificationRelay().SendToProvenClients(N::ON_COURSE, &record);
    }
    return true;
}

// =================================================================== pane

chronoPanelInRace::chronoPanelInRace(const advContext& context) : m_caption(context.GetLabel())
{
    // Build creates the window first, since the bus below is found through the frame that holds
    // it.
    Build(context, [this] { return new chronoGridInRace(this); }, m_caption, 0xFF8000, 0xFF4000, 0xFFFFFF);
    // Without a bus nothing is bound and the load below fails as well, which leaves the pane
    // without a table. The handlers therefore test the table before using it.
    if (advNotificationServer* bus = Bus())
    {
        bus->BindNotify(N::NB_INTER, this, &chronoPanelInRace::OnNbInter);
        bus->BindNotify(N::RUN_ERASE, this, &chronoPanelInRace::OnRunErase);
        bus->BindNotify(N::PASSAGE_ADD, this, &chronoPanelInRace::OnPassageAdd);
        bus->BindNotify(N::BIB_NEXT, this, &chronoPanelInRace::OnBibNext);
        bus->BindNotify(N::BIB_INSERT, this, &chronoPanelInRace::OnBibInsert);
        bus->BindNotify(N::BIB_DELETE, this, &chronoPanelInRace::OnBibDelete);
        bus->BindNotify(N::BIB_TIME, this, &chronoPanelInRace::OnBibTime);
        bus->BindNotify(N::BIB_TIME_LAP, this, &chronoPanelInRace::OnBibTimeLap);
        bus->BindNotify(N::BIB_PENALTY, this, &chronoPanelInRace::OnBibPenalty);
        bus->BindNotify(N::BIB_RUNNING, this, &chronoPanelInRace::OnBibRunning);
    }
    Reload();
}

// Runs before the base destructor destroys the grid and before the table is released, so no tick
// can reach a pane that is half gone.
chronoPanelInRace::~chronoPanelInRace()
{
    if (chronoGridInRace* grid = GetInRaceGrid())
        grid->StopTimer();
}

// Loads the rows on course and replaces the whole table. When the request fails the previous table
// stays on show and false is returned.
bool chronoPanelInRace::Reload()
{
    wxBusyCursor busy;
    luaTable reply;
    sqlTable* ranking = LoadRanking(OP::kInRaceFilter, reply);
    if (!ranking)
        return false;
    // The loaded table is held by the reply, which ends with this method; the pane needs a copy
    // that lasts.
    auto table = std::make_unique<sqlTable>(*ranking, true, true, true, true);
    AddRunningColumn(*table, "Tps_tournant_chrono", "Chrono Tournant");
    AddRunningColumn(*table, "Tps_tournant", "Tps Tournant");
    table->SetVisibleColumns(OP::InRaceColumns(reply.GetString("columns_std"), N::ReadInt(reply, "Code_manche", 1),
                                              N::ReadInt(reply, "Nb_pena", 0), reply.GetString("columns_inrace")));
    table->OrderBy(OP::kInRaceOrder);
    // The requests are kept by row, and the rows of the current table are destroyed when the new
    // one is installed. Clearing them first leaves no entry for a row that no longer exists.
    GetInRaceGrid()->GetDnfRequests().Clear();
    InstallTable(std::move(table), OP::GridKey("chronoPanelInRace", reply.GetString("key_context"), IsTraining()),
                 wxGrid::wxGridSelectCells);
    ShowAllRows();
    return true;
}

// Puts a bib on course and shows its row in sorted position. A start of -1 keeps the start time
// that the load brings. A bib already shown gives false, so a repeated start impulse does not add
// a second row.
bool chronoPanelInRace::AddBib(const wxString& bib, int32_t start)
{
    if (!m_table || m_table->GetIndexRowByName(L"Dossard", bib) >= 0)
        return false;
    // The reply is borrowed from the pane's pool until the method returns. LoadBib borrows another
    // one for its request meanwhile.
    const chronoRecordPool::Lease leased(m_records);
    luaTable& reply = *leased;
    if (!advTools::Assert(LoadBib(bib, reply)))
        return false;
    if (reply.IsSqlTable("ranking"))
    {
        sqlTable* one = reply.GetSqlTable("ranking");
        if (!advTools::Assert(one && one->GetNbRows() == 1))
            return false;
        // The time of the impulse takes precedence over the stored one, which may not have been
        // written yet.
        if (start >= 0)
            one->SetCellIntByName(L"Heure_depart_reelle", 0, start);
        const int32_t begun = one->IsCellNullByName(L"Heure_depart_reelle", 0)
                                  ? -1
                                  : one->GetCellIntByName(L"Heure_depart_reelle", 0, -1);
        // A competitor who has not started, or who already has an arrival, is not on course:
        // nothing is added, yet the call succeeds.
        if (begun >= 0 && one->IsCellNullByName(L"Heure_arrivee_reelle", 0))
        {
            m_table->AddRows(one, true);
            ShowAppendedRow(OP::kInRaceOrder);
        }
        return true;
    }
    // Without a ranking table the row is made from the table's current record. That record may
    // still hold another competitor's values, so each field is set to null first.
    for (int c = 0; c < m_table->GetNbColumns(); ++c)
        m_table->GetColumn(c)->SetNull();
    const auto set = [this](const wxString& column, const wxString& text) {
        if (sqlField* field = m_table->GetColumnByName(column))
            field->Set(text);
    };
    set(L"Dossard", bib);
    // A numeric bib absent from the ranking gets question marks for its names. Other bibs, such as
    // a forerunner's letter, take the names the reply gives.
    if (advString::IsLong(bib))
    {
        set(L"Nom", L"??");
        set(L"Prenom", L"??");
        set(L"Bateau", L"??");
    }
    else
    {
        set(L"Nom", reply.GetString("nom"));
        set(L"Prenom", reply.GetString("prenom"));
    }
    // With no start given the cell stays null, and the tick then passes over this row.
    if (sqlField* field = m_table->GetColumnByName(L"Heure_depart_reelle"); field && start >= 0)
        field->SetLong(start);
    m_table->AddRow(m_table->GetRecord());
    ShowAppendedRow(OP::kInRaceOrder);
    return true;
}

// Takes a bib off the course. The row's DNF request is forgotten while the row still exists,
// because it is found by the row's address, which is no longer valid after the removal.
bool chronoPanelInRace::RemoveBib(const wxString& bib)
{
    const int row = m_table ? m_table->GetIndexRowByName(L"Dossard", bib) : -1;
    if (row < 0)
        return false;
    GetInRaceGrid()->GetDnfRequests().Forget(m_table->GetRow(row));
    m_table->RemoveRowAt(row);
    ShowRemovedRow(row);
    return true;
}

// The banner is rebuilt from the original caption each time, so counts do not pile up in the text.
// The shared pane calls this after rows are added, removed or replaced.
void chronoPanelInRace::ShowCount()
{
    if (m_table)
        SetBannerText(OP::CountText(m_caption, m_table->GetNbRows()));
}

bool chronoPanelInRace::OnNbInter(const wxString& key, luaTable*, luaTable*)
{
    if (!CheckKey(key, N::NB_INTER))
        return false;
    Reload();
    return true;
}

// Empties the rows but keeps the table with its columns, so later starts can be added without a
// reload.
bool chronoPanelInRace::OnRunErase(const wxString& key, luaTable*, luaTable*)
{
    if (!CheckKey(key, N::RUN_ERASE))
        return false;
    wxBusyCursor busy;
    if (m_table)
    {
        GetInRaceGrid()->GetDnfRequests().Clear();
        m_table->RemoveAllRows();
        ShowAllRows();
    }
    return true;
}

// Acts only when the frame times in net time; in the other modes the notification is accepted and
// the rows stay as they are. A start adds the bib and a finish removes it.
bool chronoPanelInRace::OnPassageAdd(const wxString& key, luaTable* record, luaTable*)
{
    if (!CheckKey(key, N::PASSAGE_ADD) || !advTools::Assert(record != nullptr))
        return false;
    chronoAuiFrame* frame = chronoAuiFrame::GetChronoFrame(this);
    if (!frame || frame->GetTimingMode() != chronoAuiFrame::MODE_NET_TIME)
        return true;
    const wxString bib = N::ReadText(*record, "bib");
    const int32_t passage = N::ReadInt(*record, "passage", -2);
    if (bib.empty())
        return true;
    if (passage == N::PASSAGE_START)
        AddBib(bib, N::ReadInt(*record, "time", -1));
    else if (passage == N::PASSAGE_FINISH)
        RemoveBib(bib);
    return true;
}

bool chronoPanelInRace::OnBibNext(const wxString& key, luaTable*, luaTable*)
{
    return CheckKey(key, N::BIB_NEXT);
}

bool chronoPanelInRace::OnBibInsert(const wxString& key, luaTable* record, luaTable*)
{
    if (!CheckKey(key, N::BIB_INSERT) || !advTools::Assert(record != nullptr))
        return false;
    const wxString device = N::ReadText(*record, "device");
    const int32_t time = N::ReadInt(*record, "time", -1);
    // Only an impulse from a real device may set the clock. A record without a device, typed at
    // the keyboard, or whose device begins with "copy" carries a time that says nothing about the
    // devices' clock.
    if (!device.empty() && device != L"keyboard" && !device.StartsWith(L"copy"))
        chronoAuiFrame::SynchroniseClockOf(this, time);
    const wxString bib = N::ReadText(*record, "bib");
    const int32_t passage = N::ReadInt(*record, "passage", -2);
    if (!bib.empty())
    {
        if (passage == N::PASSAGE_START)
            AddBib(bib, time);
        else if (passage == N::PASSAGE_FINISH)
            RemoveBib(bib);
    }
    return true;
}

// The reverse of an insertion: a deleted start takes the competitor off the course, and a deleted
// finish puts him back.
bool chronoPanelInRace::OnBibDelete(const wxString& key, luaTable* record, luaTable*)
{
    if (!CheckKey(key, N::BIB_DELETE) || !advTools::Assert(record != nullptr))
        return false;
    const wxString bib = N::ReadText(*record, "bib");
    const int32_t passage = N::ReadInt(*record, "passage", -2);
    if (!bib.empty())
    {
        // The -1 keeps the start time stored for the bib. AddBib shows the row only if the
        // reloaded ranking no longer holds an arrival.
        if (passage == N::PASSAGE_START)
            RemoveBib(bib);
        else if (passage == N::PASSAGE_FINISH)
            AddBib(bib, -1);
    }
    return true;
}

bool chronoPanelInRace::OnBibTime(const wxString& key, luaTable* record, luaTable*)
{
    if (!CheckKey(key, N::BIB_TIME) || !advTools::Assert(record != nullptr))
        return false;
    // A record that names no timing point changes no cell (the start and the
    // finish reach this pane through "<bib_insert>").
    const int32_t passage = N::ReadPassage(*record);
    const int row = m_table ? m_table->GetIndexRowByName(L"Dossard", N::ReadText(*record, "bib")) : -1;
    if (passage > 0 && row >= 0)
    {
        if (chronoAuiFrame* frame = chronoAuiFrame::GetChronoFrame(this))
            frame->SetInterTime(m_table.get(), row, *record);
        m_grid->InvalidateRow(row);
    }
    return true;
}

// A bib or lap of 0 or less fails the check. A competitor who is not on course is accepted without
// change, since he has no row here.
bool chronoPanelInRace::OnBibTimeLap(const wxString& key, luaTable* record, luaTable*)
{
    if (!CheckKey(key, N::BIB_TIME_LAP) || !advTools::Assert(record != nullptr && m_table))
        return false;
    const int32_t bib = N::ReadInt(*record, "bib", -1);
    const int32_t lap = N::ReadInt(*record, "lap", -1);
    if (!advTools::Assert(bib > 0 && lap > 0))
        return false;
    const int row = m_table->GetIndexRowByName("Dossard", advString::FromInt(bib));
    if (row < 0)
        return true;
    if (chronoAuiFrame* frame = chronoAuiFrame::GetChronoFrame(this))
        frame->SetLapTime(m_table.get(), N::ReadInt(*record, "passage", -1), lap, row,
                          N::ReadInt(*record, "time", -1));
    m_grid->ForceRefreshAll();
    return true;
}

bool chronoPanelInRace::OnBibPenalty(const wxString&, luaTable*, luaTable*)
{
    return false;
}

bool chronoPanelInRace::OnBibRunning(const wxString& key, luaTable* record, luaTable* reply)
{
    if (!CheckKey(key, N::BIB_RUNNING) || !advTools::Assert(reply != nullptr))
        return false;
    // The request's fields are copied first and the key set after them, so a key in the request
    // cannot replace the reply's own.
    if (record)
        reply->CopyFrom(*record, 1);
    reply->SetString("key", N::BIB_RUNNING);
    sqlTable* shown = m_grid->GetTable();
    // The reply receives a copy of the table, because the pane's rows go on changing with each
    // tick after the answer is given.
    reply->SetSqlTable("running", shown ? new sqlTable(*shown, true, true, true, true) : nullptr, true);
    return true;
}

// Called for each cell about to be drawn; it alters only the drawing context and leaves the
// table's values alone.
void chronoPanelInRace::PrepareCell(advGridCellContext& context, int, const wxString& column)
{
    if (OP::IsRunningColumn(column))
    {
        context.font = m_grid->BoldOf(context.font);
        context.bkColorStart = *wxBLACK;
        context.bkColorEnd = *wxBLACK;
        context.textColor = *wxGREEN;
    }
    else if (OP::IsBibColumn(column))
        context.font = m_grid->BoldOf(context.font);
    // A text that stands for no time is drawn as an empty cell. This comes after the styling, so
    // such a cell keeps its colours.
    if (OP::IsNoTimeText(context.text))
        context.text.clear();
}
