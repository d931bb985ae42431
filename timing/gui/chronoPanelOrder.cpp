/*
 * Provides what the order panes share, a banner above a read-only grid fed by the frame's
 * notification bus, and implements the finish order on top of it. A pane builds its windows, binds
 * its handlers and loads a ranking, which it copies into a table of its own that the grid
 * displays. Each handler then changes that table first and tells the grid afterwards, as the grid
 * keeps its own row count. Sorting moves rows, so a row is followed by its address and its index
 * is looked up again after a sort.
 */
#include "chronoPanelOrder.h"

#include <wx/sizer.h>
#include <wx/utils.h>
#include <wx/wxcrt.h>

#include "advApp.h"
#include "advAppServices.h"
#include "advContext.h"
#include "advGridTableBase.h"
#include "advMenu.h"
#include "advMessage.h"
#include "advNotificationServer.h"
#include "advTools.h"
#include "chronoAuiFrame.h"
#include "chronoNotify.h"
#include "chronoPanelRanking.h"
#include "luaTable.h"
#include "sqlChrono.h"
#include "vpeBanner.h"
#include "vpeObject.h"

namespace OP = chronoOrderPaneRules;
using N = chronoNotify;

wxIMPLEMENT_DYNAMIC_CLASS(chronoGridOrder, chronoGrid);
wxIMPLEMENT_DYNAMIC_CLASS(chronoGridFinish, chronoGridOrder);
wxIMPLEMENT_DYNAMIC_CLASS(chronoGridStart, chronoGridOrder);
wxIMPLEMENT_DYNAMIC_CLASS(chronoPanelFinish, chronoPanelOrder);

namespace
{
// Splits a 0xRRGGBB number into its three bytes: 0xFF8000 gives red 255, green 128 and blue 0. The
// casts drop the higher bits left by the shifts.
vpeColor OrderColour(uint32_t rgb)
{
    return vpeColor(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
}

// Object 0 is the single text that Build creates. The result is null when the banner, its editor
// or that object is missing.
vpeObjectText* BannerText(vpeBanner* banner)
{
    return banner && banner->GetEditor() ? dynamic_cast<vpeObjectText*>(banner->GetEditor()->GetObject(0)) : nullptr;
}

// The frame's clock offset over the pane (0 outside a timing frame).
int32_t OffsetOf(wxWindow* window)
{
    return chronoAuiFrame::GetClockOffsetOf(window);
}
} // namespace

// =================================================================== grid

chronoGridOrder::chronoGridOrder(chronoPanelOrder* owner, int labelType)
    : chronoGrid(advContext().SetParent(owner)), m_owner(owner)
{
    // Editing and sorting by the user are switched off because the rows and their order are
    // decided by the notifications; a sort made in the grid would be undone by the next one.
    EnableEditing(false);
    sortable = false;
    SetRowLabelColumn(labelType, 32);
    Bind(GRID_CELL_CONTEXT, &chronoGridOrder::OnCellContext, this);
}

void chronoGridOrder::PopupContextMenu()
{
    advMenu menu;
    AppendContextMenu(&menu);
    PopupMenu(&menu);
}

// Repaints after a change of order or of values. It relies on the grid and its model agreeing on
// their size; otherwise the full synchronisation is done instead, which also corrects the counts.
void chronoGridOrder::ShowRows()
{
    advGridTableBase* model = GetTableBase();
    if (!model || model->GetNumberRows() != GetNumberRows() || model->GetNumberCols() != GetNumberCols())
    {
        SynchronizeRows();
        return;
    }
    // The selection goes by position, so after a reorder it would cover other competitors.
    DropSelection();
    // The same rows and columns, in another order or with other values: the
    // cells and row labels are painted again, the column labels stand.
    ClearAttrCache();
    RefreshCellsAndRowLabels(false);
}

// Lets the pane style a cell before it is drawn. An event for a label, or for a row the table no
// longer has, is passed on untouched.
void chronoGridOrder::OnCellContext(wxGridEvent& event)
{
    auto* context = dynamic_cast<advGridCellContext*>(event.GetClientObject());
    sqlTable* table = GetTable();
    const int row = event.GetRow();
    if (m_owner && context && table && row >= 0 && row < table->GetNbRows() && event.GetCol() >= 0)
        m_owner->PrepareCell(*context, row, GetColName(event.GetCol()));
    event.Skip();
}

// =================================================================== shared pane

chronoPanelOrder::~chronoPanelOrder()
{
    // The bus must forget the pane first, or a notification could still call a handler of an
    // object being destroyed. The children are then destroyed here and not by the window's base
    // class, which would do so only after the table member is gone.
    if (advNotificationServer* bus = Bus())
        bus->UnbindObject(this);
    // The grid shows the pane's table: it goes first.
    DestroyChildren();
}

// Makes the frame create these panes by itself. The maker installed before is kept and receives
// the kinds not listed here, so several modules can each add their own.
void chronoPanelOrder::InstallMaker()
{
    // Setting an empty maker is the way to get the current one back. It is held through a shared
    // pointer, so copies of the new maker refer to the same previous one.
    auto previous = std::make_shared<chronoPaneMaker>(chronoAuiFrame::SetPaneMaker(chronoPaneMaker()));
    chronoAuiFrame::SetPaneMaker([previous](chronoAuiFrame& frame, const chronoPaneRequest& request) -> wxWindow* {
        advContext context;
        // The caption travels as the context's label, from which the in-race and finish panes take
        // their banner text.
        context.SetParent(&frame).SetLabel(request.caption);
        switch (request.kind)
        {
        case chronoPaneKind::Start: return new chronoPanelStart(context);
        case chronoPaneKind::InRace: return new chronoPanelInRace(context);
        case chronoPaneKind::Finish: return new chronoPanelFinish(context);
        case chronoPaneKind::Ranking:
            return new chronoPanelRanking(context, request.sortColumn, request.firstFlag, request.secondFlag, true);
        default: return *previous ? (*previous)(frame, request) : nullptr;
        }
    });
}

// Called from the constructors of the derived panes, which supply the grid through a function
// because it can only be made once the pane's own window exists to be its parent.
void chronoPanelOrder::Build(const advContext& context, const std::function<chronoGridOrder*()>& makeGrid,
                             const wxString& text, uint32_t start, uint32_t end, uint32_t font)
{
    CreateFromContext(context);
    m_grid = makeGrid();
    // The banner is 16 high on display classes below 3 and 32 on the others; the font size
    // follows, 9 or 12.
    const int height = advAppServices::DisplayClass(this) < 3 ? 16 : 32;
    m_banner = new vpeBanner(advContext().SetParent(this).SetSize(wxSize(100, height)));
    if (vpeEditor* editor = m_banner->GetEditor())
    {
        // "Calibri" is the layout face drawn with Carlito (vpeUseLayoutFonts).
        vpeContext style = *editor->GetContext();
        style.SetFontName("Calibri")
            .SetFontSize(height == 16 ? 9 : 12)
            .SetFontWeight(92)
            .SetRect(1, 1, 200, height)
            .SetAlign(0x900)
            .SetFontColor(OrderColour(font))
            .SetBackgroundMode(86)
            .SetBackgroundColorStart(OrderColour(start))
            .SetBackgroundColorEnd(OrderColour(end));
        editor->CreateObject(style.SetTextObject(text));
        // The banner's text has a fixed width of 200 at first. This handler stretches it to the
        // real width when the size becomes known.
        editor->Bind(VIRTUAL_SIZE_CHANGED, &chronoPanelOrder::OnBannerSize, this);
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_banner, 0, wxEXPAND);
    sizer->Add(m_grid, 1, wxEXPAND);
    SetSizer(sizer);
    m_grid->Bind(wxEVT_GRID_CELL_CHANGED, &chronoPanelOrder::OnCellChanged, this);
}

// Two searches are tried in turn, the second only when the first finds no frame. The result may be
// null, so callers test it.
chronoAuiFrame* chronoPanelOrder::Frame() const
{
    auto* self = const_cast<chronoPanelOrder*>(this);
    if (chronoAuiFrame* frame = chronoAuiFrame::GetChronoFrame(self))
        return frame;
    return chronoAuiFrame::FindChronoFrame(self);
}

advNotificationServer* chronoPanelOrder::Bus() const
{
    chronoAuiFrame* frame = Frame();
    return frame ? frame->GetNotificationServer() : nullptr;
}

// A positive result from the bus counts as an answer. Without a frame or a bus the request fails
// quietly.
bool chronoPanelOrder::Request(const wxString& key, luaTable& request, luaTable& reply)
{
    advNotificationServer* bus = Bus();
    return bus && bus->SendNotify(key, &request, &reply, true, 0, true) > 0;
}

// The returned table is held by the reply: it is valid only as long as the caller keeps that
// reply, and must be copied to be kept. Null covers both no answer and an answer without a
// ranking.
sqlTable* chronoPanelOrder::LoadRanking(const wxString& filter, luaTable& reply)
{
    chronoRankingLoad load;
    load.filter = filter;
    load.signature = advNotificationServer::MakeSignature(this);
    luaTable request;
    load.Write(request);
    if (!Request(N::RANKING_LOAD, request, reply) || !reply.IsSqlTable("ranking"))
        return nullptr;
    return reply.GetSqlTable("ranking");
}

// The request is taken from the same pool as the callers' reply, while theirs is still on loan,
// and goes back when this method returns.
bool chronoPanelOrder::LoadBib(const wxString& bib, luaTable& reply)
{
    chronoBibLoad load;
    load.bib = bib;
    load.signature = advNotificationServer::MakeSignature(this);
    const chronoRecordPool::Lease request(m_records);
    load.Write(*request);
    return Request(N::BIB_LOAD, *request, reply);
}

// Takes the row's address because its index may have changed in a sort. The table must already
// hold the row when the grid is told.
void chronoPanelOrder::ShowAddedRow(const sqlRow* added)
{
    if (m_grid && m_table)
        m_grid->SynchronizeAddedRow(m_table->GetRowIndex(added));
    ShowCount();
}

void chronoPanelOrder::ShowAppendedRow(const wxString& order)
{
    if (!m_table)
        return;
    // The new row is taken while it is still the last one. With five rows it is added at index 5;
    // if the sort moves it to index 2, its address still finds it there. The table must not be
    // empty here.
    const sqlRow* added = m_table->GetRow(m_table->GetNbRows() - 1);
    if (!order.empty())
        m_table->OrderBy(order);
    ShowAddedRow(added);
}

// The index is the one the row had before it left the table, and the table must already be without
// it, so that grid and table agree again after this call.
void chronoPanelOrder::ShowRemovedRow(int row)
{
    if (m_grid)
        m_grid->SynchronizeRemovedRow(row);
    ShowCount();
}

void chronoPanelOrder::ShowAllRows()
{
    if (!m_table || !m_grid)
        return;
    m_grid->SynchronizeRows();
    ShowCount();
}

// Swaps the table under the grid. The old one is held in a local until the grid has its new model,
// because the old model still points to it; releasing it sooner would leave the grid reading freed
// rows.
void chronoPanelOrder::InstallTable(std::unique_ptr<sqlTable> table, const wxString& key,
                                    wxGrid::wxGridSelectionModes mode)
{
    std::unique_ptr<sqlTable> previous = std::move(m_table);
    m_table = std::move(table);
    auto* model = new advGridTableBase();
    model->SetTable(m_table.get(), wxString());
    model->SetKey(key);
    m_grid->SetGridTable(model, true, mode);
    m_grid->Synchronize();
    // The grid no longer shows the previous table: it may go.
    previous.reset();
}

// Copies the thresholds out of the reply, which does not outlive the load. A reply without medals
// drops those kept from an earlier load.
void chronoPanelOrder::KeepMedals(luaTable& reply)
{
    sqlTable* medals = reply.IsSqlTable("medals") ? reply.GetSqlTable("medals") : nullptr;
    m_medals = medals ? std::make_unique<sqlTable>(*medals, true, true, true, true) : nullptr;
}

bool chronoPanelOrder::IsTraining()
{
    advApp* app = advApp::GetApp();
    return app && app->IsTraining();
}

// Each handler passes the key it was bound for, so a notification delivered to the wrong handler
// is reported and refused.
bool chronoPanelOrder::CheckKey(const wxString& key, const wxString& own)
{
    return advTools::Assert(key == own);
}

wxString chronoPanelOrder::GetBannerText() const
{
    vpeObjectText* text = BannerText(m_banner);
    return text ? text->GetText() : wxString();
}

void chronoPanelOrder::SetBannerText(const wxString& text)
{
    // Every impulse sets the count again: an unchanged one is not repainted.
    if (vpeObjectText* object = BannerText(m_banner); object && object->GetText() != text)
    {
        object->SetText(text);
        m_banner->Refresh();
    }
}

// Does nothing without a banner text. A colour is given as 0xRRGGBB, as in Build.
void chronoPanelOrder::SetBannerColours(uint32_t start, uint32_t end, uint32_t font)
{
    vpeObjectText* text = BannerText(m_banner);
    if (!text)
        return;
    text->SetBkColorStart(OrderColour(start));
    text->SetBkColorEnd(OrderColour(end));
    text->SetFontColor(wxColour(static_cast<unsigned char>(font >> 16), static_cast<unsigned char>(font >> 8),
                                static_cast<unsigned char>(font)));
    m_banner->Refresh();
}

// Fits the text to the banner's width but keeps its own height, so the coloured bar spans the pane
// after a resize.
void chronoPanelOrder::OnBannerSize(wxCommandEvent& /*event*/)
{
    vpeObject* object = m_banner && m_banner->GetEditor() ? m_banner->GetEditor()->GetObject(0) : nullptr;
    if (!object)
        return;
    const wxRect client = m_banner->GetClientRect();
    object->SetRect(wxRect(client.x, client.y, client.width, object->GetRect().height));
    m_banner->Refresh();
}

void chronoPanelOrder::OnCellChanged(wxGridEvent& event)
{
    const int row = event.GetRow();
    const int col = event.GetCol();
    const wxString column = m_grid->GetColName(col);
    // In this event the string is the value before the edit, so an edit that leaves the cell as it
    // was repaints nothing. Only the bib and time columns call for the whole row to be painted
    // again.
    if (m_grid->GetCellValueByIndex(row, col) != event.GetString() && (column == "Dossard" || column == "Heure"))
        m_grid->InvalidateRow(row);
    event.Skip();
}

// =================================================================== finish order

chronoPanelFinish::chronoPanelFinish(const advContext& context)
{
    // The window must exist before the bus can be found through it, and the handlers are bound
    // before the first load.
    Build(context, [this] { return new chronoGridFinish(this); }, context.GetLabel(), 0xC00000, 0x800000, 0xFFFFFF);
    if (advNotificationServer* bus = Bus())
    {
        bus->BindNotify(N::NB_INTER, this, &chronoPanelFinish::OnNbInter);
        bus->BindNotify(N::RUN_ERASE, this, &chronoPanelFinish::OnRunErase);
        bus->BindNotify(N::BIB_INSERT, this, &chronoPanelFinish::OnBibInsert);
        bus->BindNotify(N::BIB_DELETE, this, &chronoPanelFinish::OnBibDelete);
        bus->BindNotify(N::BIB_TIME, this, &chronoPanelFinish::OnBibTime);
        bus->BindNotify(N::BIB_TIME_LAP, this, &chronoPanelFinish::OnBibTimeLap);
        bus->BindNotify(N::FORERUNNER_TIME, this, &chronoPanelFinish::OnForerunnerTime);
        bus->BindNotify(N::BIB_PENALTY, this, &chronoPanelFinish::OnBibPenalty);
        bus->BindNotify(N::FORERUNNER_BEST_BASE_TIME, this, &chronoPanelFinish::OnForerunnerBestBaseTime);
    }
    Reload();
}

// Rebuilds the table of finishers from a fresh ranking. A failed request returns false and leaves
// the current table, medals and discipline as they are.
bool chronoPanelFinish::Reload()
{
    wxBusyCursor busy;
    luaTable reply;
    sqlTable* ranking = LoadRanking(OP::kFinishFilter, reply);
    if (!ranking)
        return false;
    auto table = std::make_unique<sqlTable>(*ranking, true, true, true, true);
    KeepMedals(reply);
    // Done before the sort, so that the order is computed on the completed arrivals.
    OP::FillArrivalFromStart(*table);
    table->SetVisibleColumns(OP::FinishColumns(reply.GetString("columns_std"), reply.GetString("columns_ranking")));
    table->OrderBy(OP::kFinishOrder);
    // FindBib searches this map and not the rows. Rows added or removed later must therefore be
    // entered in it or taken out by hand, as AddBib, OnBibDelete and OnRunErase do.
    table->AddRowMap("Dossard");
    InstallTable(std::move(table), OP::GridKey("chronoPanelFinish", reply.GetString("key_context"), IsTraining()),
                 wxGrid::wxGridSelectCells);
    m_discipline = reply.GetString("Code_discipline");
    return true;
}

// Gives the row's current index, or -1 without a table or a match. The index holds only until the
// next sort, addition or removal.
int chronoPanelFinish::FindBib(const wxString& bib) const
{
    if (!m_table)
        return -1;
    sqlRow* row = m_table->FindRowByMap(L"Dossard", bib);
    return row ? m_table->GetRowIndex(row) : -1;
}

// Loads one bib and appends its row without sorting; ShowFinisher sorts once the time is written.
// True does not prove that a row was added, so callers that need it search again.
bool chronoPanelFinish::AddBib(const wxString& bib)
{
    const chronoRecordPool::Lease leased(m_records);
    luaTable& reply = *leased;
    if (!m_table || !LoadBib(bib, reply))
        return false;
    // Read once after the load and used for either kind of row below, when the arrival has to be
    // supplied here.
    const int32_t now = OP::ArrivalNow(OffsetOf(this));
    int row = -1;
    if (!reply.IsSqlTable("ranking"))
    {
        // A forerunner: a row of his own from the reply's fields.
        sqlRecord* record = m_table->GetRecord();
        // The table's record may hold the values of an earlier row; any field not set below must
        // be null and not a leftover.
        for (int c = 0; c < m_table->GetNbColumns(); ++c)
            m_table->GetColumn(c)->SetNull();
        const auto set = [this](const wxString& column, const wxString& text) {
            if (sqlField* field = m_table->GetColumnByName(column))
                field->Set(text);
        };
        set(L"Dossard", bib);
        set(L"Nom", reply.GetString("nom"));
        set(L"Prenom", reply.GetString("prenom"));
        const int32_t time = N::ReadInt(reply, "time", -1);
        // The reply has one time and does not tell the run, so it goes into the columns of
        // whichever runs the table has: with only "Tps_chrono1" present, run 2 is skipped. A time
        // of -1 means none and leaves them null.
        for (const wxString& run : {wxString("1"), wxString("2")})
            if (m_table->GetIndexColumn("Tps_chrono" + run) >= 0 && time != -1)
            {
                m_table->GetColumnByName("Tps_chrono" + run)->SetLong(time);
                if (sqlField* field = m_table->GetColumnByName("Tps" + run))
                    field->SetLong(time);
            }
        if (sqlField* arrival = m_table->GetColumnByName("Heure_arrivee_reelle"))
            arrival->SetLong(now);
        row = m_table->AddRow(record);
    }
    else
    {
        sqlTable* one = reply.GetSqlTable("ranking");
        // Without exactly one competitor there is nothing definite to show; the notification still
        // counts as handled.
        if (!one || one->GetNbRows() != 1)
            return true;
        m_table->AddRows(one, true);
        row = m_table->GetNbRows() - 1;
        // Only a missing arrival is replaced: a status stays.
        if (m_table->IsCellNullByName(L"Heure_arrivee_reelle", row))
            m_table->SetCellIntByName(L"Heure_arrivee_reelle", row, now);
    }
    // No row was added, so the grid is only brought back in step with the table.
    if (row < 0)
    {
        m_grid->SynchronizeRows();
        return true;
    }
    // Without this entry FindBib would miss the new row, and the next notification for the same
    // bib would add it a second time.
    m_table->AddRowToMaps(m_table->GetRow(row));
    ShowAddedRow(m_table->GetRow(row));
    return true;
}

// Sorts the table and highlights the finisher. The address is taken before the sort because the
// index passed in may belong to another row afterwards.
void chronoPanelFinish::ShowFinisher(int row)
{
    sqlRow* hot = m_table->GetRow(row);
    OP::Reorder(*m_table, OP::kFinishOrder);
    m_grid->ShowRows();
    m_grid->SetRowHot(hot);
}

bool chronoPanelFinish::OnNbInter(const wxString& key, luaTable*, luaTable*)
{
    if (!CheckKey(key, N::NB_INTER))
        return false;
    Reload();
    return true;
}

// The map is cleared along with the rows, or it would go on pointing to rows that no longer exist.
bool chronoPanelFinish::OnRunErase(const wxString& key, luaTable*, luaTable*)
{
    if (!CheckKey(key, N::RUN_ERASE))
        return false;
    wxBusyCursor busy;
    if (m_table)
    {
        m_table->RemoveAllRows();
        m_table->ClearRowMaps();
        m_grid->Synchronize();
    }
    return true;
}

// Handles finish impulses only, and returns false for other timing points or an empty bib. Spaces
// around the bib are removed so that it matches the map.
bool chronoPanelFinish::OnBibInsert(const wxString& key, luaTable* record, luaTable*)
{
    if (!CheckKey(key, N::BIB_INSERT) || !advTools::Assert(record != nullptr))
        return false;
    const wxString bib = N::ReadText(*record, "bib").Strip(wxString::both);
    if (N::ReadInt(*record, "passage", -1) != N::PASSAGE_FINISH || bib.empty())
        return false;
    const int row = FindBib(bib);
    if (row >= 0)
    {
        const int32_t time = N::ReadInt(*record, "time", -1);
        // A missing time is the workstation's time of day on the devices' clock.
        m_table->SetCellIntByName("Heure_arrivee_reelle", row, time == -1 ? OP::ArrivalNow(OffsetOf(this)) : time);
        return true;
    }
    chronoAuiFrame* frame = Frame();
    // When several bibs may share a passage, one that begins with a digit is not added on the
    // impulse. OnBibTime can still add it once a time arrives.
    if (frame && frame->HasMultiBibPassage() && wxIsdigit(bib[0]))
        return true;
    return AddBib(bib);
}

bool chronoPanelFinish::OnBibDelete(const wxString& key, luaTable* record, luaTable*)
{
    if (!CheckKey(key, N::BIB_DELETE) || !advTools::Assert(record != nullptr))
        return false;
    const wxString bib = N::ReadText(*record, "bib").Strip(wxString::both);
    if (N::ReadInt(*record, "passage", -1) != N::PASSAGE_FINISH || bib.empty())
        return true;
    const int row = FindBib(bib);
    if (row >= 0)
    {
        // The map entry is removed while the row still exists, since it is found through the row
        // itself.
        m_table->RemoveRowFromMaps(m_table->GetRow(row));
        m_table->RemoveRowAt(row);
        m_grid->SynchronizeRows();
    }
    return true;
}

// Writes a finish time or an intermediate time into the bib's row, adding the row first when it is
// missing. Only a finish reorders the pane.
bool chronoPanelFinish::OnBibTime(const wxString& key, luaTable* record, luaTable*)
{
    if (!CheckKey(key, N::BIB_TIME) || !advTools::Assert(record != nullptr))
        return false;
    chronoBibTime time;
    time.Read(*record);
    // A record that names no timing point changes nothing.
    if (time.passage == N::PASSAGE_NONE)
        return true;
    const wxString bib = time.bib.Strip(wxString::both);
    int row = FindBib(bib);
    if (row < 0)
    {
        // A bib not on show and without a time has nothing to display, so no row is created for
        // it; on a row already shown, the same record is still applied.
        if (time.timeChrono == -1)
            return true;
        AddBib(bib);
        // Searched again because AddBib may succeed without adding a row.
        row = FindBib(bib);
        if (row < 0)
            return true;
    }
    if (time.passage == N::PASSAGE_FINISH)
    {
        // The pane shows the time the record brings, not the one of its load.
        OP::WriteFinishCells(*m_table, row, time);
        ShowFinisher(row);
    }
    else if (time.passage > 0)
    {
        // The grid is repainted only when the frame reports that it set the time.
        chronoAuiFrame* frame = Frame();
        if (frame && frame->SetRankingInterTime(m_table.get(), row, *record))
            m_grid->ShowRows();
    }
    return true;
}

// A lap changes no cell here: it is formatted in the frame's time format and shown as a message.
bool chronoPanelFinish::OnBibTimeLap(const wxString& key, luaTable* record, luaTable*)
{
    chronoAuiFrame* frame = Frame();
    if (!CheckKey(key, N::BIB_TIME_LAP) || !advTools::Assert(record != nullptr && m_table && frame))
        return false;
    const int32_t bib = N::ReadInt(*record, "bib", -1);
    const int32_t passage = N::ReadInt(*record, "passage", -1);
    const int32_t lap = N::ReadInt(*record, "lap", -1);
    const int32_t time = N::ReadInt(*record, "time", -1);
    const wxString line = OP::LapLine(bib, lap, passage, sqlChrono::FormatChrono(time, frame->GetFormatChrono()));
    advMessage::Report(frame->GetNotificationMessage(), line, advMESSAGE_WARNING);
    return true;
}

// The counterpart of OnBibTime for forerunners, who may not be on show yet. One without a row and
// without a time is left out.
bool chronoPanelFinish::OnForerunnerTime(const wxString& key, luaTable* record, luaTable*)
{
    if (!CheckKey(key, N::FORERUNNER_TIME) || !advTools::Assert(record != nullptr))
        return false;
    const wxString bib = N::ReadText(*record, "bib").Strip(wxString::both);
    const int32_t time = N::ReadInt(*record, "time", -1);
    int row = FindBib(bib);
    if (row < 0)
    {
        if (time == -1)
            return true;
        AddBib(bib);
        row = FindBib(bib);
        if (row < 0)
            return true;
    }
    if (N::ReadInt(*record, "passage", -1) == N::PASSAGE_FINISH)
    {
        // The run number completes the column names: for run 2 the time goes into "Tps_chrono2"
        // and "Tps2". A record without a run counts as run 1.
        const wxString run = wxString::Format("%d", N::ReadInt(*record, "code_manche", 1));
        m_table->SetCellIntByName("Tps_chrono" + run, row, time);
        m_table->SetCellIntByName("Tps" + run, row, time);
        ShowFinisher(row);
    }
    return true;
}

bool chronoPanelFinish::OnBibPenalty(const wxString& key, luaTable* record, luaTable*)
{
    return CheckKey(key, N::BIB_PENALTY) && advTools::Assert(record != nullptr);
}

// A new base time moves the medal thresholds, so they are computed again from the kept copy, which
// is null when the load brought none. Any row may be affected, hence the full repaint.
bool chronoPanelFinish::OnForerunnerBestBaseTime(const wxString& key, luaTable* record, luaTable*)
{
    if (!CheckKey(key, N::FORERUNNER_BEST_BASE_TIME) || !advTools::Assert(record != nullptr && m_table))
        return false;
    if (chronoAuiFrame* frame = Frame())
        frame->ComputeMedals(m_table.get(), N::ReadInt(*record, "code_manche", 1),
                             N::ReadInt(*record, "base_time", -1), m_medals.get(), m_discipline);
    m_grid->ForceRefreshAll();
    return true;
}

// Called through the grid's cell event, which has already checked that the row exists in the
// table. The row colours and the bold font are independent, so a cell can have both.
void chronoPanelFinish::PrepareCell(advGridCellContext& context, int row, const wxString& column)
{
    if (m_grid->GetTable()->GetRowState(row) == 5)
    {
        context.bkColorStart = *wxBLACK;
        context.bkColorEnd = *wxBLACK;
        context.textColor = *wxYELLOW;
    }
    if (OP::IsBoldColumn(column, false))
        context.font = m_grid->BoldOf(context.font);
}
