/*
 * Runs one timing point's pane: it turns impulses from devices or the keyboard into rows of a
 * passage table, decides which bib each row takes and announces the changes on the frame's bus. An
 * impulse enters through AddPassage, waits in m_pending while a cell editor is open, and otherwise
 * goes through InsertPassage and StoreRecord, which store it and then update table, row index and
 * grid. The table, m_index, m_added and the grid refer to the same rows, so they must change
 * together. A second table feeds the bib field, whose text is written with a delay; GetBibText
 * gives the text that counts. Bus handlers keep rows and bib list in step with the other panes.
 */
#include "chronoPanelPassage.h"

#include <algorithm>
#include <vector>

#include <wx/sizer.h>
#include <wx/sound.h>
#include <wx/utils.h>

#include "advApp.h"
#include "advAppServices.h"
#include "advComboTable.h"
#include "advConfig.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advGridTableBase.h"
#include "advMessage.h"
#include "advNotificationServer.h"
#include "advPrompt.h"
#include "advString.h"
#include "advTools.h"
#include "advXmlDocument.h"
#include "chronoAuiFrame.h"
#include "chronoClock.h"
#include "chronoCommandRules.h"
#include "chronoDialogConfigPassage.h"
#include "chronoNotify.h"
#include "luaTable.h"
#include "sqlChrono.h"
#include "sqlTable.h"
#include "vpeBannerPassage.h"

namespace R = chronoPassageRules;
using N = chronoNotify;

wxIMPLEMENT_DYNAMIC_CLASS(chronoGridPassage, chronoGrid);
wxIMPLEMENT_DYNAMIC_CLASS(chronoPanelPassage, wxPanel);

namespace
{
// The widest device name and tag a passage row holds.
constexpr size_t kDeviceWidth = 30;
constexpr size_t kTagWidth = 30;

// The layout face of the bib field: "Arial Narrow", which the layout fonts'
// binding (vpeUseLayoutFonts) draws with Liberation Sans Narrow.
const wxString kBibFace{L"Arial Narrow"};

advMessage* SinkOf(chronoAuiFrame* frame)
{
    return frame ? frame->GetNotificationMessage() : nullptr;
}

// The passage table's column names, made once: the pane reads and writes
// them at every impulse.
struct PassageColumnNames
{
    const wxString seq{"Seq"}, id{"Id"}, bib{"Dossard"}, oldBib{"Dossard_anc"}, time{"Heure"}, device{"Device"},
        tag{"Tag"}, log{"Log"}, state{"State"};
};

// The names are built on the first call, so they do not depend on the order in which static
// objects of different source files are initialised.
const PassageColumnNames& PassageNames()
{
    static const PassageColumnNames names;
    return names;
}
} // namespace

// =================================================================== grid

const int chronoGridPassage::ID_FLUSH_PENDING = wxWindow::NewControlId();

chronoGridPassage::chronoGridPassage(chronoPanelPassage* owner)
    : chronoGrid(advContext().SetParent(owner)), m_owner(owner)
{
    EnableEditing(true);
    // Row position carries meaning in the pane: the newest row is taken to be row 0 or the last
    // row. A sort made in the grid would break NewRowIndex, CancelLastPassage and the choice of
    // the row to duplicate.
    sortable = false;
    SetRowLabelColumn(advGrid::LABEL_CUSTOM_ROW, 32);
    Bind(wxEVT_GRID_EDITOR_SHOWN, &chronoGridPassage::OnEditorShown, this);
    Bind(wxEVT_GRID_CELL_CHANGING, &chronoGridPassage::OnCellChanging, this);
    Bind(wxEVT_GRID_CELL_CHANGED, &chronoGridPassage::OnCellChanged, this);
    Bind(wxEVT_GRID_EDITOR_HIDDEN, &chronoGridPassage::OnEditorHidden, this);
    Bind(GRID_CELL_CONTEXT, &chronoGridPassage::OnCellContext, this);
    Bind(GRID_CONTEXT_MENU, &chronoGridPassage::OnContextMenu, this);
    Bind(wxEVT_MENU, &chronoGridPassage::OnFlushPending, this, ID_FLUSH_PENDING);
    for (int id : {ID_SEARCH_BIB, ID_SEARCH_OLD_BIB, ID_RERUN, ID_RELOAD, ID_DUPLICATE_SIMPLE, ID_DUPLICATE_RACE,
                   ID_DUPLICATE_MULTIPLE, ID_START_THEORY, ID_ERASE_PASSAGE, ID_IMPORT})
        Bind(wxEVT_MENU, &chronoGridPassage::OnMenu, this, id);
}

void chronoGridPassage::OnEditorHidden(wxGridEvent& event)
{
    // The editor is still open while this runs: the waiting impulses go once it is gone.
    wxCommandEvent flush(wxEVT_MENU, ID_FLUSH_PENDING);
    flush.SetEventObject(this);
    // wxQueueEvent takes ownership of the heap clone, so the local event may go out of scope. The
    // flush then runs on a later turn of the event loop.
    wxQueueEvent(this, flush.Clone());
    event.Skip();
}

void chronoGridPassage::OnFlushPending(wxCommandEvent&)
{
    // Another editor may have opened between the queueing and this call. The impulses then go on
    // waiting, and the closing of that editor queues a new flush.
    if (m_owner && !IsCellEditControlShown())
        m_owner->FlushPendingPassages();
}

// =================================================================== pane

chronoPanelPassage::chronoPanelPassage()
{
    m_pending.AddColumnLong("time");
}

chronoPanelPassage::chronoPanelPassage(wxWindow* parent, const wxString& caption, int passage, bool newestFirst)
    : wxPanel(parent, wxID_ANY), m_passage(passage), m_caption(caption)
{
    // This order is a starting value: LoadSettings, further down, goes through ChangeOrderDesc and
    // may replace it before the rows are loaded.
    m_settings.orderDesc = newestFirst;
    m_grid = new chronoGridPassage(this);

    const int display = advAppServices::DisplayClass(this);
    const int height = display == 3 ? 32 : 16;
    m_light = new vpeBannerLight(advContext().SetParent(this).SetSize(wxSize(height, height)));

    m_delay = new advSpinCtrl(advContext().SetParent(this).SetStyle(0x4200).SetMin(R::kDelayMin).SetMax(R::kDelayMax));
    wxFont bold = m_delay->GetFont().Bold();
    if (display == 3)
        bold = bold.Scaled(1.2f);
    m_delay->SetFont(bold);
    const int mode = TimingMode();
    // The attribute name depends on the timing mode and is kept, so the destructor writes the
    // delay back under the name it was read from even if the frame's mode has changed since.
    m_delayAttribute = R::DelayAttribute(mode, m_passage);
    wxString delay = R::DefaultDelay(mode, m_passage);
    if (advXmlDocument* settings = advAppServices::Settings())
        delay = settings->GetMainAttribute(R::kDelaySection, m_delayAttribute, delay);
    long tenths = 0;
    // The field counts tenths of a second, which GetDelay converts. A stored text that is not a
    // whole number gives 0.
    m_delay->SetValue(delay.ToLong(&tenths) ? static_cast<int>(tenths) : 0);

    m_banner =
        new vpeBannerPassage(advContext().SetParent(this).SetSize(wxSize(64, height)).SetLabel(GetTitle()), this);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_light, 0, wxEXPAND);
    row->Add(m_delay, 0, wxEXPAND);
    row->Add(m_banner, 1, wxEXPAND);

    m_bib = new advComboTable(advContext().SetParent(this).SetSize(wxSize(64, -1)));
    m_bib->SetFont(wxFont(wxFontInfo(14).Bold().FaceName(kBibFace)));
    m_bib->SetFreeText(true);
    // The timekeeper works on the text the field is about to show.
    m_bib->Bind(wxEVT_COMBOBOX_DROPDOWN, [this](wxCommandEvent& event) {
        PutBibTextIn();
        event.Skip();
    });
    if (wxTextCtrl* text = m_bib->GetTextCtrl())
    {
        // The waiting text goes in before the key is handled. Put in later, it would overwrite
        // what the key has just typed. Skip then lets the field process the key as usual.
        text->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
            PutBibTextIn();
            event.Skip();
        });
        for (const auto type : {wxEVT_LEFT_DOWN, wxEVT_MIDDLE_DOWN, wxEVT_RIGHT_DOWN})
            text->Bind(type, [this](wxMouseEvent& event) {
                PutBibTextIn();
                event.Skip();
            });
    }

    // Modes 2 and 6 show the parallel banner at whatever point the pane times, modes 3, 4 and 7 at
    // passages -1 and 2. In mode 3, for example, the pane of passage 1 has none and m_parallel is
    // not created.
    const bool parallel =
        mode == 2 || mode == 6 || ((mode == 3 || mode == 4 || mode == 7) && (passage == -1 || passage == 2));
    if (parallel)
        m_parallel = new vpeBannerParallel(advContext().SetParent(this).SetSize(wxSize(64, 32)), mode);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row, 0, wxEXPAND);
    column->Add(m_bib, 0, wxEXPAND);
    column->Add(m_grid, 1, wxEXPAND);
    if (m_parallel)
        column->Add(m_parallel, 0, wxEXPAND);
    SetSizer(column);

    if (advNotificationServer* bus = Bus())
    {
        // The bus keeps pointers to this pane from here on; the destructor has to unbind them.
        bus->BindNotify(N::PASSAGE_ERASE, this, &chronoPanelPassage::OnPassageErase);
        bus->BindNotify(N::RUN_ERASE, this, &chronoPanelPassage::OnRunErase);
        bus->BindNotify(N::PASSAGE_RELOAD, this, &chronoPanelPassage::OnPassageReload);
        bus->BindNotify(N::BIB_INSERT, this, &chronoPanelPassage::OnBibInsert);
        bus->BindNotify(N::BIB_DELETE, this, &chronoPanelPassage::OnBibDelete);
    }
    // The settings first: the order and the bib count shape what is loaded.
    LoadSettings();
    // The rows come before the bib list: at an intermediate point LoadBibList leaves out the bibs
    // found in m_index, and that index is filled when the passage table is bound.
    LoadPassages();
    LoadBibList();

    // The waiting list has the fields of an impulse record under the same names, so AddPassage and
    // FlushPendingPassages copy them name for name. A field added to one of the three places is
    // needed in the others too.
    m_pending.AddColumnLong("time");
    m_pending.AddColumnChar("device");
    m_pending.AddColumnChar("bib");
    m_pending.AddColumnChar("bib_old");
    m_pending.AddColumnChar("tag");
    m_pending.AddColumnLong("log");
    RefreshTitle();
}

chronoPanelPassage::~chronoPanelPassage()
{
    // The value goes back in tenths, the unit the constructor reads. An empty attribute name means
    // there is no delay setting to save.
    if (m_delay && !m_delayAttribute.empty())
        if (advXmlDocument* settings = advAppServices::Settings())
            settings->SetMainAttribute(R::kDelaySection, m_delayAttribute, advString::FromInt(m_delay->GetValue()));
    // Unbinding comes before the child windows go, so that no notification reaches a pane whose
    // grid or bib field is already destroyed.
    if (advNotificationServer* bus = Bus())
        bus->UnbindObject(this);
    // The grid and the bib field show the pane's tables: they go first.
    DestroyChildren();
}

wxWindow* chronoPanelPassage::Make(chronoAuiFrame& frame, const wxString& caption, int passage, bool newestFirst)
{
    return new chronoPanelPassage(&frame, caption, passage, newestFirst);
}

void chronoPanelPassage::InstallMaker()
{
    // The maker installed before is taken out by putting an empty one in its place, then captured
    // by the new maker. Makers thus form a chain: this one answers for passage panes and hands
    // other kinds down, and the end of the chain gives null.
    auto previous = std::make_shared<chronoPaneMaker>(chronoAuiFrame::SetPaneMaker(chronoPaneMaker()));
    chronoAuiFrame::SetPaneMaker([previous](chronoAuiFrame& frame, const chronoPaneRequest& request) -> wxWindow* {
        if (request.kind == chronoPaneKind::Passage)
            return Make(frame, request.caption, request.passage, request.newestFirst);
        return *previous ? (*previous)(frame, request) : nullptr;
    });
}

// =================================================================== frame and bus

chronoAuiFrame* chronoPanelPassage::Frame() const
{
    // The frame look-ups take a non-const window, hence the cast. The frame is looked up on every
    // call instead of being stored, so callers have to handle null.
    auto* self = const_cast<chronoPanelPassage*>(this);
    if (chronoAuiFrame* frame = chronoAuiFrame::GetChronoFrame(self))
        return frame;
    return chronoAuiFrame::FindChronoFrame(self);
}

advNotificationServer* chronoPanelPassage::Bus() const
{
    chronoAuiFrame* frame = Frame();
    return frame ? frame->GetNotificationServer() : nullptr;
}

int chronoPanelPassage::TimingMode() const
{
    chronoAuiFrame* frame = Frame();
    return frame ? frame->GetTimingMode() : 0;
}

void chronoPanelPassage::Send(const wxString& key, luaTable& record)
{
    if (advNotificationServer* bus = Bus())
        bus->SendNotify(key, &record, nullptr, true, -1, true);
}

bool chronoPanelPassage::Request(const wxString& key, luaTable& request, luaTable& reply)
{
    advNotificationServer* bus = Bus();
    // The request counts as answered when SendNotify returns more than zero. Without a frame or
    // bus the result is false as well, so callers treat both cases as "nobody answered".
    return bus && bus->SendNotify(key, &request, &reply, false, 1, false) > 0;
}

// Turns a stored row into the record sent to the other panes. The table must exist and the row be
// valid. An empty cell gives 0 for the sequence number and -1 for time and log.
void chronoPanelPassage::WriteRow(int row, luaTable& record) const
{
    chronoPassageRow written;
    written.passage = m_passage;
    written.seq = m_table->GetCellIntByName(PassageNames().seq, row, 0);
    written.bib = m_table->GetCellByName(PassageNames().bib, row);
    written.time = m_table->GetCellIntByName(PassageNames().time, row, -1);
    written.device = m_table->GetCellByName(PassageNames().device, row);
    written.tag = m_table->GetCellByName(PassageNames().tag, row);
    written.log = m_table->GetCellIntByName(PassageNames().log, row, -1);
    written.state = m_table->GetCellByName(PassageNames().state, row);
    written.Write(record);
}

// The bib is a parameter because the row no longer holds it when this runs: callers change the
// cell first, have the change stored, and then announce it. The other fields are read from the row
// as it stands.
void chronoPanelPassage::SendBibDeleted(int row, const wxString& bib)
{
    chronoPassageUpdate update;
    update.change = N::CHANGE_BIB_DELETED;
    update.bib = bib;
    update.passage = m_passage;
    update.seq = m_table->GetCellIntByName(PassageNames().seq, row, 0);
    update.time = m_table->GetCellIntByName(PassageNames().time, row, -1);
    update.device = m_table->GetCellByName(PassageNames().device, row);
    update.tag = m_table->GetCellByName(PassageNames().tag, row);
    update.log = m_table->GetCellIntByName(PassageNames().log, row, -1);
    update.state = m_table->GetCellByName(PassageNames().state, row);
    const chronoRecordPool::Lease record(m_records);
    update.Write(*record);
    Send(N::PASSAGE_UPDATE, *record);
}

// =================================================================== impulses

bool chronoPanelPassage::AddPassage(luaTable& impulse)
{
    // A new row would move the rows under an open editor, above all newest first, where it goes in
    // at the top. The impulse is therefore kept with its own time, and true means accepted, not
    // stored. Sound, traffic light and bib are settled when it is flushed, not when it arrived.
    if (m_grid && m_grid->IsCellEditControlShown())
    {
        const int row = m_pending.AddRow();
        m_pending.SetCellIntByName("time", row, N::ReadInt(impulse, "time", -1));
        m_pending.SetCellByName("device", row, N::ReadText(impulse, "device"));
        m_pending.SetCellByName("bib", row, N::ReadText(impulse, "bib"));
        m_pending.SetCellByName("bib_old", row, N::ReadText(impulse, "bib_old"));
        m_pending.SetCellByName("tag", row, N::ReadText(impulse, "tag"));
        m_pending.SetCellIntByName("log", row, N::ReadInt(impulse, "log", -1));
        if (m_banner)
            m_banner->SetPendingCount(m_pending.GetNbRows());
        return true;
    }
    return InsertPassage(impulse);
}

bool chronoPanelPassage::FlushPendingPassages()
{
    // Row 0 is the impulse that has waited longest, so the impulses are inserted in the order they
    // arrived.
    while (m_pending.GetNbRows() > 0)
    {
        luaTable record;
        record.SetInt("time", m_pending.GetCellIntByName("time", 0, -1));
        record.SetString("device", m_pending.GetCellByName("device", 0));
        record.SetString("bib", m_pending.GetCellByName("bib", 0));
        record.SetString("bib_old", m_pending.GetCellByName("bib_old", 0));
        record.SetString("tag", m_pending.GetCellByName("tag", 0));
        record.SetInt("log", m_pending.GetCellIntByName("log", 0, -1));
        // The row leaves the waiting list before it is inserted, so a nested call cannot insert it
        // twice and the loop ends whatever InsertPassage returns.
        m_pending.RemoveRowAt(0);
        InsertPassage(record);
    }
    if (m_banner)
        m_banner->SetPendingCount(m_pending.GetNbRows());
    return true;
}

bool chronoPanelPassage::InsertPassage(luaTable& impulse)
{
    // The sound acknowledges the impulse itself: it is asked for even when the red light then
    // drops the impulse.
    PlaySound();
    const int light = GetTrafficLight();
    const int32_t time = N::ReadInt(impulse, "time", -1);
    const wxString device = N::ReadText(impulse, "device");
    wxString bib = R::CleanBib(N::ReadText(impulse, "bib"));
    const wxString bibOld = N::ReadText(impulse, "bib_old");
    const wxString tag = N::ReadText(impulse, "tag");
    const int32_t log = N::ReadInt(impulse, "log", -1);
    const bool keyboard = device == R::kKeyboard;

    // On red, device impulses are dropped, and true tells the caller the impulse was dealt with.
    // Keyboard entries still pass, so a status can be entered while the point is closed.
    if (light == LIGHT_RED && !keyboard)
        return true;
    chronoAuiFrame* frame = Frame();
    if (!frame || !frame->GetNotificationServer() || !m_table)
        return false;
    // Texts longer than the limits are refused instead of cut: 30 characters pass, 31 do not. The
    // impulse is reported and nothing is stored.
    if (device.length() > kDeviceWidth || tag.length() > kTagWidth)
    {
        advMessage::Report(SinkOf(frame), wxString::FromUTF8("Impulsion ignorée : appareil ou tag trop long (") +
                                              device.Left(40) + ")");
        return false;
    }

    wxString state;
    if (time >= 0 && !keyboard)
    {
        if (R::IsTooClose(m_lastDeviceTime, time, GetDelay()))
            state = "X";
        // The reference time moves on even when the impulse was rejected. With impulses at 10000,
        // 10800 and 11600 ms, the third is compared with 10800, not with 10000. Keyboard entries
        // and negative times neither take part in the test nor move the reference.
        m_lastDeviceTime = time;
    }
    if (state.empty())
    {
        // A bib carried by the impulse wins. The field is consulted on green alone, so an impulse
        // without a bib is stored without one on orange, to be given its bib later in the grid.
        if (bib.empty() && light == LIGHT_GREEN)
            bib = m_settings.bibMode == R::BIB_MULTI ? TakeMultiBib() : GetBibText();
        int number = 0;
        if (!bib.empty() && m_settings.bibCountMax > 1 && R::BibNumber(bib, number))
            bib = R::LetteredBib(bib, CountBib(number), m_settings.bibCountMax);
    }
    else
        bib.clear(); // a rejected impulse takes no bib

    // The table has one scratch record, reused for each new row. It is emptied first so that no
    // value of the row built before, such as its former bib or tag, slips into this one.
    sqlRecord* record = m_table->GetRecord();
    for (int c = 0; c < record->GetCount(); ++c)
        record->SetNull(c);
    record->SetLongByName(PassageNames().id, m_passage);
    record->SetByName(PassageNames().device, device);
    if (!bib.empty())
        record->SetByName(PassageNames().bib, bib);
    if (!bibOld.empty())
        record->SetByName(PassageNames().oldBib, bibOld);
    record->SetLongByName(PassageNames().time, time);
    if (!tag.empty())
        record->SetByName(PassageNames().tag, tag);
    record->SetLongByName(PassageNames().log, log);
    if (!state.empty())
        record->SetByName(PassageNames().state, state);
    // StoreRecord takes the values from the scratch record and sets the sequence number itself. It
    // also announces a bib taken from an older row, so the others hear of that removal before the
    // insertion sent below.
    const int row = StoreRecord(bib);
    if (row < 0)
        return false;
    // Rejected impulses and entries whose time is 0 or less are added without being lit.
    if (time >= 1 && state.empty())
        LightNewRow(row);
    {
        const chronoRecordPool::Lease inserted(m_records);
        WriteRow(row, *inserted);
        Send(N::PASSAGE_INSERT, *inserted);
    }

    // The bib field moves on only after an accepted impulse that carried a bib. A rejected impulse
    // leaves the bib in place for the next one.
    if (!bib.empty() && state.empty() && light != LIGHT_RED)
    {
        if (m_settings.bibMode == R::BIB_AUTOMATIC)
        {
            const wxString next = TakeNextBib(bib);
            if (!next.empty() && m_passage == N::PASSAGE_START)
            {
                chronoBibNext announce{N::PASSAGE_START, next};
                const chronoRecordPool::Lease nextRecord(m_records);
                announce.Write(*nextRecord);
                Send(N::BIB_NEXT, *nextRecord);
            }
        }
        else if (m_settings.bibMode == R::BIB_MANUAL && m_bib)
        {
            // The waiting text is put in before the selection is cleared; otherwise the queued
            // write would run afterwards and bring the used bib back into the field.
            PutBibTextIn();
            m_bib->SetSelection(-1);
        }
    }
    // Each copy is made from the row at the new row's place: the previous copy
    // when newest-first.
    for (int i = 0; i < m_settings.duplication && light != LIGHT_RED; ++i)
    {
        const int from = NewRowIndex() == 0 ? 0 : m_table->GetNbRows() - 1;
        sqlRow* source = m_table->GetRow(from);
        if (light == LIGHT_ORANGE)
            DuplicatePassage(source, wxString());
        else if (m_settings.bibMode == R::BIB_AUTOMATIC)
        {
            // The field already shows the bib after the one just used. With 5, 6 and 7 in the list
            // and a duplication of 1, the impulse takes 5, the copy takes 6 and the field ends on
            // 7.
            const wxString copyBib = GetBibText();
            TakeNextBib(copyBib);
            DuplicatePassage(source, copyBib);
        }
        else if (m_settings.bibMode == R::BIB_MULTI)
            DuplicatePassage(source, TakeMultiBib());
    }
    return true;
}

int chronoPanelPassage::NewRowIndex() const
{
    // To be asked before the row is added: when the oldest is first, the count is the index the
    // new row will get, and once the row is in, the same call points one past it.
    return m_settings.orderDesc ? 0 : (m_table ? m_table->GetNbRows() : 0);
}

// Stores the table's scratch record as a new row and returns its index, or -1 on failure. If
// another row holds the bib, that row is changed in memory first, both are stored in one call, and
// the index, the grid and the bus follow only after the store succeeded.
int chronoPanelPassage::StoreRecord(const wxString& bib)
{
    chronoAuiFrame* frame = Frame();
    if (!frame || !m_table)
        return -1;
    // The row that holds the bib gives it up in the same store.
    const int released = bib.empty() ? -1 : FindBibRow(bib);
    wxString releasedOld;
    bool releasedOldNull = true;
    if (released >= 0)
    {
        // Null and empty text are told apart, so that a failed store can put the former bib cell
        // back exactly as it was.
        releasedOldNull = m_table->IsCellNullByName(PassageNames().oldBib, released);
        releasedOld = m_table->GetCellByName(PassageNames().oldBib, released);
        m_table->SetCellNullByName(PassageNames().bib, released);
        m_table->SetCellByName(PassageNames().oldBib, released, bib);
    }
    const int32_t seq = released >= 0 ? frame->StorePassageReleasing(m_table.get(), -1, m_table.get(), released)
                                      : frame->StorePassage(m_table.get(), -1);
    // A negative number means the store failed. Putting the two cells back is enough here: the
    // index has not been touched and nothing has been announced yet.
    if (seq < 0)
    {
        if (released >= 0)
        {
            m_table->SetCellByName(PassageNames().bib, released, bib);
            if (releasedOldNull)
                m_table->SetCellNullByName(PassageNames().oldBib, released);
            else
                m_table->SetCellByName(PassageNames().oldBib, released, releasedOld);
        }
        return -1;
    }
    if (released >= 0)
    {
        // The older row leaves the index before the new one enters it, so a search for this bib no
        // longer finds the row that gave it up.
        m_index.Remove(m_table->GetRow(released), bib);
        m_grid->InvalidateRow(released);
        SendBibDeleted(released, bib);
    }
    // The sequence number comes from the store and must be in the record before it becomes a row:
    // the index, the announcements and later updates identify the row by it.
    m_table->GetRecord()->SetLongByName(PassageNames().seq, seq);
    const int row = NewRowIndex();
    if (row == 0)
        m_table->InsertRow(0, m_table->GetRecord());
    else
        m_table->AddRow(m_table->GetRecord());
    // The index refers to the row inside the table, not to the scratch record, so it can be filled
    // only once the row has been added.
    m_index.Add(m_table->GetRow(row), m_table->GetCellByName(PassageNames().bib, row), seq);
    m_index.AddSeq(m_table->GetRow(row), seq);
    ShowNewRow(row);
    return row;
}

void chronoPanelPassage::ShowNewRow(int row)
{
    if (!m_grid)
        return;
    // The first new row opens a batch and queues its end. Rows arriving before the event loop gets
    // to that call join the batch, so a burst of impulses costs one final update of cursor and
    // view instead of one per row.
    if (!m_gridBatch)
    {
        m_gridBatch = true;
        m_grid->BeginRowsBatch();
        CallAfter(&chronoPanelPassage::EndGridBatch);
    }
    // A row more, the columns as they were: the rows only are shown again
    // (the columns' widths and attributes stand, no fading row went).
    m_grid->SynchronizeAddedRows(row);
    if (m_table && row >= 0 && row < m_table->GetNbRows())
    {
        // The newest row before this one is kept only when it is lit: the
        // cursor goes to this one.
        if (!m_added.empty() && !m_added.back().lit)
            m_added.pop_back();
        // The pointer is kept together with the row's id and its place: by the time the batch
        // ends, later rows may have moved it or a clearing removed it, and FindRowAt is given all
        // three to look for it.
        sqlRow* added = m_table->GetRow(row);
        m_added.push_back({added, added->GetId(), row, false});
    }
    // Remembers where the cursor stood after this row was added. EndGridBatch moves the cursor
    // only if it is still there, so a cell chosen by the user in the meantime is respected.
    m_cursorSeen = m_grid->GetGridCursorCoords();
}

// Expects the row that was just added. While its batch is open the row is only marked, and
// EndGridBatch lights it; otherwise it is lit at once.
void chronoPanelPassage::LightNewRow(int row)
{
    sqlRow* added = m_table->GetRow(row);
    if (m_gridBatch && !m_added.empty() && m_added.back().row == added)
        m_added.back().lit = true;
    else
        m_grid->SetRowHot(added);
}

void chronoPanelPassage::EndGridBatch()
{
    // GetGrid and FocusLastRow may end the batch before the queued call comes. That call then
    // finds nothing to do, or ends a newer batch a little early, in which case the newer batch's
    // own call does nothing.
    if (!m_gridBatch || !m_grid)
        return;
    m_gridBatch = false;
    m_grid->EndRowsBatch();
    // The rows kept that are still there, wherever the rows since have
    // moved them: the lit ones light, and the cursor goes to the newest
    // unless it went or the cursor was placed meanwhile.
    int newest = -1;
    for (const AddedRow& added : m_added)
    {
        // The entries are in order of arrival, so after the loop this holds the place of the last
        // one, or -1 if that row is gone and the cursor is to stay put.
        newest = m_table ? m_table->FindRowAt(added.row, added.id, added.place) : -1;
        if (newest >= 0 && added.lit)
            m_grid->SetRowHot(added.row);
    }
    m_added.clear();
    if (newest >= 0 && newest < m_grid->GetNumberRows() && m_grid->GetGridCursorCoords() == m_cursorSeen)
        m_grid->SetGridCursor(newest, m_grid->GetNumberCols() > 1 ? 1 : 0);
    if (m_grid->GetGridCursorRow() >= 0 && m_grid->GetGridCursorCol() >= 0)
        m_grid->MakeCellVisible(m_grid->GetGridCursorRow(), m_grid->GetGridCursorCol());
}

chronoGridPassage* chronoPanelPassage::GetGrid()
{
    // A caller from outside gets a grid that agrees with the table. The pane's own code uses
    // m_grid directly, which leaves the batch open.
    EndGridBatch();
    return m_grid;
}

bool chronoPanelPassage::AddPassageKeyboard(int32_t time)
{
    // A negative time stands for "now", taken from the device clock with the frame's offset so
    // that it compares with the times the devices send.
    if (time < 0)
        time = chronoClock::DeviceNow(chronoAuiFrame::GetClockOffsetOf(this));
    luaTable record;
    record.SetInt("passage", m_passage);
    record.SetInt("time", time);
    record.SetString("device", R::kKeyboard);
    record.SetString("signature", advNotificationServer::MakeSignature(this));
    return AddPassage(record);
}

namespace
{
// A status travels as an impulse whose time field holds the status code. The keyboard device lets
// it pass a red light and skip the delay test, and the bib it carries keeps the field from being
// consulted. As with other impulses, true may mean that it waits for an editor to close.
bool SendStatus(chronoPanelPassage& pane, const wxString& bib, int32_t status)
{
    if (bib.empty())
        return false;
    luaTable record;
    record.SetInt("passage", pane.GetPassage());
    record.SetInt("time", status);
    record.SetString("device", R::kKeyboard);
    record.SetString("bib", bib);
    return pane.AddPassage(record);
}
} // namespace

bool chronoPanelPassage::SendDns()
{
    // GetBibText also returns a text that has been chosen but not yet written into the field, so a
    // status entered right after an impulse goes to the new bib.
    return SendStatus(*this, GetBibText(), sqlChrono::GetDns());
}

bool chronoPanelPassage::SendDnf()
{
    return SendDnfBib(GetBibText());
}

bool chronoPanelPassage::SendDsq()
{
    return SendStatus(*this, GetBibText(), sqlChrono::GetDsq());
}

bool chronoPanelPassage::SendDnfBib(const wxString& bib)
{
    return SendStatus(*this, bib, sqlChrono::GetDnf());
}

// =================================================================== row changes

void chronoPanelPassage::TakeBibOff(int row, const wxString& bib)
{
    // Changes memory alone: the cell, the former bib and the index. Storing the row is left to the
    // caller, or has been done by the pane that relayed the change.
    m_table->SetCellNullByName(PassageNames().bib, row);
    m_table->SetCellByName(PassageNames().oldBib, row, bib);
    m_index.Remove(m_table->GetRow(row), bib);
}

void chronoPanelPassage::SetRowBib(int row, const wxString& bib, const wxString& previous)
{
    // The row leaves its former bib before it is filed under the new one, so the index does not
    // hold it under both. Callers that have already removed it pass an empty former bib.
    m_index.Remove(m_table->GetRow(row), previous);
    if (bib.empty())
        m_table->SetCellNullByName(PassageNames().bib, row);
    else
        m_table->SetCellByName(PassageNames().bib, row, bib);
    m_index.Add(m_table->GetRow(row), bib, m_table->GetCellIntByName(PassageNames().seq, row, -1));
}

// Takes the bib from the oldest row that holds it, has that row stored and announces the removal.
// It leaves the bib list alone: OnBibDelete puts the bib back there itself.
bool chronoPanelPassage::ReleaseBib(const wxString& bib)
{
    const int row = FindBibRow(bib);
    chronoAuiFrame* frame = Frame();
    if (row < 0 || !frame)
        return false;
    TakeBibOff(row, bib);
    if (!frame->UpdatePassage(m_table.get(), row))
        return false;
    m_grid->InvalidateRow(row);
    SendBibDeleted(row, bib);
    return true;
}

bool chronoPanelPassage::CancelBib(const wxString& bib)
{
    chronoAuiFrame* frame = Frame();
    if (bib.empty() || !frame || !m_table)
        return false;
    // The rows holding the bib in table order: newest first when the table is.
    std::vector<const sqlRow*> rows = m_index.RowsOf(bib);
    if (m_settings.orderDesc)
        std::reverse(rows.begin(), rows.end());
    // The loop walks its own vector because GiveBibUp removes rows from the index and, after a
    // failed store, adds them again.
    for (const sqlRow* held : rows)
    {
        // A row not written keeps its bib and the next one is tried.
        if (GiveBibUp(*frame, m_table->GetRowIndex(held), bib))
            return true;
    }
    return false;
}

bool chronoPanelPassage::CancelLastPassage()
{
    chronoAuiFrame* frame = Frame();
    if (!frame || !m_table)
        return false;
    const int rows = m_table->GetNbRows();
    for (int k = 0; k < rows; ++k)
    {
        // Goes from the newest row to the oldest whichever way the table is sorted. With 5 rows, k
        // = 0 is row 0 when newest first and row 4 otherwise. The row itself stays; it merely
        // loses its bib.
        const int row = m_settings.orderDesc ? k : rows - 1 - k;
        const wxString bib = m_table->GetCellByName(PassageNames().bib, row);
        if (bib.empty())
            continue;
        // A row not written keeps its bib and the next older one is tried.
        if (GiveBibUp(*frame, row, bib))
            return true;
    }
    return false;
}

// Takes the bib off a row as one step that either holds or is undone. On success the removal is
// announced and the bib returns to the list; on failure both cells and the index are restored and
// false lets the caller try another row.
bool chronoPanelPassage::GiveBibUp(chronoAuiFrame& frame, int row, const wxString& bib)
{
    const bool previousNull = m_table->IsCellNullByName(PassageNames().oldBib, row);
    const wxString previous = m_table->GetCellByName(PassageNames().oldBib, row);
    TakeBibOff(row, bib);
    if (frame.UpdatePassage(m_table.get(), row))
    {
        SendBibDeleted(row, bib);
        m_grid->InvalidateRow(row);
        RestoreBibToList(bib);
        return true;
    }
    // The former bib is passed as empty because TakeBibOff has already removed the row from the
    // index.
    SetRowBib(row, bib, wxString());
    if (previousNull)
        m_table->SetCellNullByName(PassageNames().oldBib, row);
    else
        m_table->SetCellByName(PassageNames().oldBib, row, previous);
    return false;
}

bool chronoPanelPassage::DuplicatePassage(sqlRow* row, const wxString& bib)
{
    if (!m_table || m_table->GetNbRows() == 0)
        return false;
    // Without a given row the newest one is copied. A given row that is not in the table gives a
    // negative index and ends the call.
    int from = row ? m_table->GetRowIndex(row) : (m_settings.orderDesc ? 0 : m_table->GetNbRows() - 1);
    if (from < 0)
        return false;
    const int32_t copied = m_table->GetCellIntByName(PassageNames().seq, from, 0);
    // The whole row goes into the scratch record, so the copy keeps time, tag, log and state. What
    // belongs to the original alone is then replaced: bib, former bib, sequence number and device.
    m_table->CopyRowToRecord(from);
    sqlRecord* record = m_table->GetRecord();
    if (bib.empty())
        record->SetNullByName(PassageNames().bib);
    else
        record->SetByName(PassageNames().bib, bib);
    record->SetNullByName(PassageNames().oldBib);
    record->SetNullByName(PassageNames().seq);
    record->SetLongByName(PassageNames().id, m_passage);
    // The device text names the row copied: a copy of the row with sequence number 41 gets "copy
    // 41". The number was read before the record was overwritten.
    record->SetByName(PassageNames().device, wxString::Format("copy %d", copied));
    const int added = StoreRecord(bib);
    if (added < 0)
        return false;
    const chronoRecordPool::Lease inserted(m_records);
    WriteRow(added, *inserted);
    Send(N::PASSAGE_INSERT, *inserted);
    return true;
}

// =================================================================== grid edits

bool chronoPanelPassage::EditBib(int row, const wxString& typed, const wxString& previous)
{
    chronoAuiFrame* frame = Frame();
    // An unchanged bib ends here, so it is neither stored nor announced.
    if (!m_table || row < 0 || row >= m_table->GetNbRows() || !frame || typed == previous)
        return false;
    wxString bib = typed;
    // A first bib where a bib may pass several times takes the letter of its
    // rank among the rows of its number, this row counted.
    int number = 0;
    if (previous.empty() && m_settings.bibCountMax > 1 && R::BibNumber(bib, number))
    {
        // With a limit of 3 and one row of number 12 counted, k is 2 and the bib gets the letters
        // for 2. With two counted, k is 3, which is not below the limit, and the bib stays as
        // typed.
        const int k = CountBib(number) + 1;
        if (k < m_settings.bibCountMax)
            bib += advTools::GetColumnLetters(k);
    }
    const bool previousOldNull = m_table->IsCellNullByName(PassageNames().oldBib, row);
    const wxString previousOld = m_table->GetCellByName(PassageNames().oldBib, row);
    // The older row that holds the new bib gives it up in the same store.
    const int other = bib.empty() ? -1 : FindBibRow(bib);
    const bool otherOldNull = other >= 0 && m_table->IsCellNullByName(PassageNames().oldBib, other);
    const wxString otherOld = other >= 0 ? m_table->GetCellByName(PassageNames().oldBib, other) : wxString();

    // The row leaves the index under its former bib now and enters it under
    // the new one only once the removals are announced: a pane that releases
    // an announced bib from the row holding it must not find this row.
    const sqlRow* edited = m_table->GetRow(row);
    const int32_t seq = m_table->GetCellIntByName(PassageNames().seq, row, -1);
    // A row that had no bib keeps its former-bib cell: an empty text would wipe out the bib it
    // lost earlier.
    if (!previous.empty())
        m_table->SetCellByName(PassageNames().oldBib, row, previous);
    if (other >= 0)
        TakeBibOff(other, bib);
    m_index.Remove(edited, previous);
    if (bib.empty())
        m_table->SetCellNullByName(PassageNames().bib, row);
    else
        m_table->SetCellByName(PassageNames().bib, row, bib);
    // Both rows go to the store in one call, so the bib cannot end up stored on two rows or on
    // none. Without another holder, other is -1.
    if (!frame->UpdatePassageReleasing(m_table.get(), row, other))
    {
        // Nothing written: both rows as they were, nothing announced.
        SetRowBib(row, previous, wxString());
        if (previousOldNull)
            m_table->SetCellNullByName(PassageNames().oldBib, row);
        else
            m_table->SetCellByName(PassageNames().oldBib, row, previousOld);
        if (other >= 0)
        {
            SetRowBib(other, bib, wxString());
            if (otherOldNull)
                m_table->SetCellNullByName(PassageNames().oldBib, other);
            else
                m_table->SetCellByName(PassageNames().oldBib, other, otherOld);
            m_grid->InvalidateRow(other);
        }
        m_grid->InvalidateRow(row);
        return false;
    }
    // Removals are announced before the insertion, so that a listener applying the messages in
    // order does not see the bib on two rows at once.
    if (!previous.empty())
        SendBibDeleted(row, previous);
    if (other >= 0)
    {
        SendBibDeleted(other, bib);
        m_grid->InvalidateRow(other);
    }
    // Uses the row pointer and sequence number taken before the announcements, whose listeners run
    // in between.
    m_index.Add(edited, bib, seq);
    if (!bib.empty())
    {
        chronoPassageUpdate update;
        update.change = N::CHANGE_BIB_INSERTED;
        update.bib = bib;
        update.passage = m_passage;
        update.seq = m_table->GetCellIntByName(PassageNames().seq, row, 0);
        update.time = m_table->GetCellIntByName(PassageNames().time, row, 0);
        update.device = m_table->GetCellByName(PassageNames().device, row);
        update.tag = m_table->GetCellByName(PassageNames().tag, row);
        update.log = m_table->GetCellIntByName(PassageNames().log, row, -1);
        update.state = m_table->GetCellByName(PassageNames().state, row);
        const chronoRecordPool::Lease record(m_records);
        update.Write(*record);
        Send(N::PASSAGE_UPDATE, *record);
    }
    m_grid->InvalidateRow(row);
    return true;
}

bool chronoPanelPassage::EditTime(int row, const wxString& typed, const wxString& previous, int32_t previousTime)
{
    chronoAuiFrame* frame = Frame();
    if (!m_table || row < 0 || row >= m_table->GetNbRows() || !frame)
        return false;
    // Puts the former time back and returns false, so a failing step can return its result
    // directly. It serves both a text that is no time and a store that failed.
    const auto restore = [&] {
        m_table->SetCellIntByName(PassageNames().time, row, previousTime);
        m_grid->InvalidateRow(row);
        return false;
    };
    int32_t time = -1;
    if (!chronoCommandRules::ParsePassageTime(typed, time))
        return restore();
    m_table->SetCellIntByName(PassageNames().time, row, time);
    if (!frame->UpdatePassage(m_table.get(), row))
        return restore();
    chronoPassageUpdate update;
    update.change = N::CHANGE_TIME;
    update.bib = m_table->GetCellByName(PassageNames().bib, row);
    update.passage = m_passage;
    update.seq = m_table->GetCellIntByName(PassageNames().seq, row, 0);
    update.device = m_table->GetCellByName(PassageNames().device, row);
    update.tag = m_table->GetCellByName(PassageNames().tag, row);
    update.log = m_table->GetCellIntByName(PassageNames().log, row, -1);
    update.state = m_table->GetCellByName(PassageNames().state, row);
    const chronoRecordPool::Lease leased(m_records);
    luaTable& record = *leased;
    update.Write(record);
    // The corrected time and the former one travel as the cells show them.
    record.SetString("time", typed);
    // Both texts are set after Write, so the typed time replaces whatever Write put under that
    // name. UpdatePassageRow parses the text again on the receiving side.
    record.SetString("time_previous", previous);
    Send(N::PASSAGE_UPDATE, record);
    m_grid->InvalidateRow(row);
    return true;
}

// Mirrors a row that has already been stored elsewhere: it keeps the sequence number it came with,
// and it is neither stored, announced nor given a sound. If another row holds the bib, that row is
// left as it is here.
bool chronoPanelPassage::AddPassageRow(luaTable& record)
{
    if (!m_table)
        return false;
    chronoPassageRow mirrored;
    mirrored.Read(record);
    // A relayed row can come twice: the pane holds it already.
    if (mirrored.seq > 0 && FindRowBySeq(mirrored.seq) >= 0)
        return true;
    sqlRecord* row = m_table->GetRecord();
    for (int c = 0; c < row->GetCount(); ++c)
        row->SetNull(c);
    row->SetLongByName(PassageNames().id, m_passage);
    row->SetByName(PassageNames().device, mirrored.device);
    if (!mirrored.bib.empty())
        row->SetByName(PassageNames().bib, mirrored.bib);
    if (const wxString old = N::ReadText(record, "bib_old"); !old.empty())
        row->SetByName(PassageNames().oldBib, old);
    row->SetLongByName(PassageNames().time, mirrored.time);
    if (!mirrored.tag.empty())
        row->SetByName(PassageNames().tag, mirrored.tag);
    row->SetLongByName(PassageNames().log, mirrored.log);
    if (!mirrored.state.empty())
        row->SetByName(PassageNames().state, mirrored.state);
    row->SetLongByName(PassageNames().seq, mirrored.seq);
    const int at = NewRowIndex();
    if (at == 0)
        m_table->InsertRow(0, row);
    else
        m_table->AddRow(row);
    m_index.Add(m_table->GetRow(at), mirrored.bib, mirrored.seq);
    m_index.AddSeq(m_table->GetRow(at), mirrored.seq);
    ShowNewRow(at);
    return true;
}

bool chronoPanelPassage::UpdatePassageRow(luaTable& record)
{
    chronoPassageUpdate update;
    update.Read(record);
    // Rows are matched by sequence number, since positions differ between panes with different
    // sort orders. An unknown number or an empty kind of change is a caller's error and gives
    // false.
    const int row = FindRowBySeq(update.seq);
    if (!advTools::Assert(row >= 0 && !update.change.empty()))
        return false;
    const wxString current = m_table->GetCellByName(PassageNames().bib, row);
    if (update.change == N::CHANGE_BIB_DELETED)
    {
        // The row is removed under the bib it holds here, the key it is filed under, which need
        // not be the bib named in the message.
        m_index.Remove(m_table->GetRow(row), current);
        m_table->SetCellNullByName(PassageNames().bib, row);
        m_table->SetCellByName(PassageNames().oldBib, row, update.bib);
    }
    else if (update.change == N::CHANGE_BIB_INSERTED)
        SetRowBib(row, update.bib, current);
    else if (update.change == N::CHANGE_TIME)
    {
        // The grid sends the corrected time as the cell shows it; a number
        // of milliseconds is taken too; -1 when it is none.
        int32_t time = -1;
        if (!chronoCommandRules::ParsePassageTime(N::ReadText(record, "time"), time))
            time = N::ReadInt(record, "time", -1);
        m_table->SetCellIntByName(PassageNames().time, row, time);
    }
    else
        return advTools::Assert(false);
    m_grid->InvalidateRow(row);
    return true;
}

bool chronoPanelPassage::ImportPassages()
{
    chronoAuiFrame* frame = Frame();
    if (!frame)
        return false;
    const wxString event = advPrompt::GetText(this, wxString::FromUTF8("N°Compétition Source Import"),
                                              wxString::FromUTF8("N°Compétition"));
    if (event.empty())
        return false;
    const wxString point = advPrompt::GetText(
        this, wxString::FromUTF8("N°Passage (O=Départ, -1=Arrivée, 1=Inter 1 ..."), wxString::FromUTF8("N°Passage"));
    if (point.empty())
        return false;
    // A text that is not a whole number becomes 0, which for the point is the start. Cancelling a
    // prompt or leaving it empty has already ended the import.
    long source = 0, sourcePassage = 0;
    if (!event.ToLong(&source))
        source = 0;
    if (!point.ToLong(&sourcePassage))
        sourcePassage = 0;
    if (!frame->ImportPassages(static_cast<int>(source), static_cast<int>(sourcePassage), m_passage))
        return false;
    // The imported rows are not in the pane's table yet, so the table is loaded afresh; this also
    // rebuilds the index.
    LoadPassages();
    return true;
}

// =================================================================== bib list

wxString chronoPanelPassage::GetBibText() const
{
    // The waiting text counts before the field's own, which is out of date until PutBibTextIn has
    // run.
    if (m_bibTextWaiting)
        return m_bibText;
    return m_bib ? m_bib->GetValue() : wxString();
}

advComboTable* chronoPanelPassage::GetBibField()
{
    PutBibTextIn();
    return m_bib;
}

int chronoPanelPassage::FindListRow(const wxString& bib) const
{
    // The set of listed bibs answers first, so the table is searched only for a bib that is in it.
    // This relies on m_listed being changed wherever rows of the list are.
    if (!m_bibList || !IsBibListed(bib))
        return -1;
    return m_bibList->GetIndexRowByName(PassageNames().bib, bib);
}

void chronoPanelPassage::RemoveListRow(int row)
{
    // The bib is read from the row, so the set has to be updated before the row is removed.
    m_listed.erase(m_bibList->GetCellByName(PassageNames().bib, row));
    m_bibList->RemoveRowAt(row);
    if (m_bib)
        m_bib->RefreshList();
}

void chronoPanelPassage::SelectListRow(int row)
{
    SelectListRow(row, GetBibText());
}

void chronoPanelPassage::SelectListRow(int row, const wxString& shown)
{
    advListViewComboPopup* list = m_bib ? m_bib->GetListPopup() : nullptr;
    if (!list)
        return;
    // The list's selection follows at once, the text when the field shows
    // it. A field already showing the row's bib keeps its text: setting the
    // same text again redoes the whole entry in GTK (nothing here listens to
    // the field's text events).
    list->SetSelectedRow(row);
    const wxString text = list->GetValueText(row);
    if (text != shown)
        ShowBibText(text);
}

// Keeps the text and writes it into the field once per turn of the event loop. If a burst moves
// the field on to 6, 7 and 8, only 8 is written, while GetBibText already returns the current one
// at every step.
void chronoPanelPassage::ShowBibText(const wxString& text)
{
    m_bibText = text;
    m_bibTextWaiting = true;
    if (m_bibTextQueued)
        return;
    m_bibTextQueued = true;
    CallAfter([this] {
        m_bibTextQueued = false;
        PutBibTextIn();
    });
}

void chronoPanelPassage::PutBibTextIn()
{
    if (!m_bibTextWaiting)
        return;
    // The flag is cleared before the field is set, because setting it sends a text event: code run
    // by that event must read the field and not start the same write again.
    m_bibTextWaiting = false;
    // As if chosen in the list (text event sent, the list's row selected).
    if (m_bib && m_bib->GetValue() != m_bibText)
        m_bib->SetValue(m_bibText);
}

wxString chronoPanelPassage::TakeNextBib(const wxString& bib)
{
    if (!m_bibList)
        return wxString();
    // A bib that is not in the list removes nothing, but the field still moves to the first row
    // below. An empty list clears the selection and gives an empty bib.
    if (const int row = FindListRow(bib); row >= 0)
        RemoveListRow(row);
    if (m_bibList->GetNbRows() > 0)
    {
        SelectListRow(0);
        return m_bibList->GetCellByName(PassageNames().bib, 0);
    }
    SelectListRow(-1);
    return wxString();
}

wxString chronoPanelPassage::TakeMultiBib()
{
    if (!m_bib)
        return wxString();
    PutBibTextIn();
    const wxString text = m_bib->GetValue();
    wxString taken, rest;
    int cut = 0;
    if (!R::SplitMultiBib(text, taken, rest, cut))
        return wxString();
    long from = 0, to = 0;
    // The cast selects the wxTextEntry form of GetSelection, which gives the range of selected
    // text rather than a list row.
    static_cast<wxTextEntry*>(m_bib)->GetSelection(&from, &to);
    m_bib->ChangeValue(rest);
    // The caret keeps its place in the remaining text. With 3 characters cut, a caret at 7 moves
    // to 4, and one at 2, inside the removed part, goes to 0. The next line keeps it within the
    // text.
    const long moved = from >= cut ? from - cut : 0;
    m_bib->SetInsertionPoint(std::min<long>(moved, rest.length()));
    return taken;
}

bool chronoPanelPassage::RemoveBibFromList(const wxString& bib)
{
    const int row = FindListRow(bib);
    if (row < 0)
        return false;
    // The shown text is read before the row goes, because removing it refreshes the field's list.
    // The field moves to the first row only if it showed the removed bib; another text, such as
    // one being typed, stays.
    const wxString shown = GetBibText();
    RemoveListRow(row);
    if (shown == bib)
        SelectListRow(m_bibList->GetNbRows() > 0 ? 0 : -1, shown);
    return true;
}

bool chronoPanelPassage::RestoreBibToList(const wxString& bib)
{
    // A bib missing from the list is loaded with its data and sorted in. One that is still listed
    // is merely offered in the field, and only when the field is empty.
    if (m_bibList && !IsBibListed(bib))
        return LoadBib(bib);
    PutBibTextIn();
    if (m_bib && GetBibText().empty())
        m_bib->ChangeValue(bib);
    return false;
}

void chronoPanelPassage::BindBibList(std::unique_ptr<sqlTable> table)
{
    // The old list lives to the end of the method, so the bib field has been given the new table
    // before the one it was showing is deleted.
    std::unique_ptr<sqlTable> previous = std::move(m_bibList);
    m_bibList = std::move(table);
    m_listed.clear();
    for (int i = 0; m_bibList && i < m_bibList->GetNbRows(); ++i)
        m_listed.insert(m_bibList->GetCellByName(PassageNames().bib, i));
    if (m_bib && m_bibList)
        m_bib->SetTable(m_bibList.get(), "Dossard", wxString());
}

sqlTable* chronoPanelPassage::GetComboTable()
{
    if (m_bibList)
        return m_bibList.get();
    // No list has been loaded yet: a ranking is requested for its columns alone, and an empty list
    // is built from it, to which LoadBib and PutBibInCombo can add rows.
    if (!Bus())
        return nullptr;
    luaTable request, reply;
    if (!Request(N::RANKING_LOAD, request, reply))
        return nullptr;
    std::unique_ptr<sqlTable> list = NewBibList(reply, false);
    if (!list)
        return nullptr;
    BindBibList(std::move(list));
    return m_bibList.get();
}

std::unique_ptr<sqlTable> chronoPanelPassage::NewBibList(luaTable& reply, bool rows) const
{
    sqlTable* ranking = reply.IsSqlTable("ranking") ? reply.GetSqlTable("ranking") : nullptr;
    if (!ranking)
        return nullptr;
    // The list is a table of the pane's own, so rows can be added and removed without touching the
    // ranking in the reply. With rows false it takes over the structure alone.
    auto list = std::make_unique<sqlTable>(*ranking, rows, false, false, true);
    list->SetVisibleColumns(
        R::BibListColumns(m_passage, reply.GetString("columns_std"), reply.GetString("columns_start")));
    return list;
}

int32_t chronoPanelPassage::GetStartTime(const wxString& bib)
{
    // The bib's newest start row, as the start pane holds it.
    chronoAuiFrame* frame = Frame();
    auto* start = frame ? dynamic_cast<chronoPanelPassage*>(frame->GetPanelPassage(N::PASSAGE_START)) : nullptr;
    // The start pane is asked for the newest of the bib's rows, so a repeated start counts with
    // its latest time. Without a start pane or such a row the result is -1.
    const int row = start ? start->FindLastBibRow(bib) : -1;
    return row >= 0 ? start->GetTablePassage()->GetCellIntByName(PassageNames().time, row, -1) : -1;
}

bool chronoPanelPassage::LoadBib(const wxString& bib)
{
    // GetComboTable also creates the list if there is none, so m_bibList can be used without
    // further tests below.
    if (!Bus() || !GetComboTable())
        return false;
    // Nothing to do is a success: an empty or already listed bib does not add a second row.
    if (bib.empty() || IsBibListed(bib))
        return true;
    chronoBibLoad load;
    load.bib = bib;
    load.signature = advNotificationServer::MakeSignature(this);
    // Request and reply are in use at the same time, so they need two separate records from the
    // pool.
    const chronoRecordPool::Lease request(m_records);
    const chronoRecordPool::Lease leased(m_records);
    luaTable& reply = *leased;
    load.Write(*request);
    if (!Request(N::BIB_LOAD, *request, reply))
        return false;
    const int startColumn = m_bibList->GetIndexColumn(L"Heure_depart_reelle");
    if (reply.IsSqlTable("ranking"))
    {
        sqlTable* ranking = reply.GetSqlTable("ranking");
        if (ranking && ranking->GetNbRows() == 1)
        {
            const int row = m_bibList->AddRows(ranking, true);
            if (row >= 0 && m_passage != N::PASSAGE_START && startColumn >= 0 &&
                m_bibList->GetCellInt(startColumn, row, 1) <= 0)
                m_bibList->SetCellInt(startColumn, row, GetStartTime(bib));
            if (row >= 0)
                m_listed.insert(bib);
        }
    }
    else
    {
        // The answer has no ranking table, so the row is built by hand from the bib, the start
        // time where this is not the start pane, and the name if the reply gives one.
        const int row = m_bibList->AddRow();
        for (int c = 0; c < m_bibList->GetNbColumns(); ++c)
            m_bibList->SetCellNull(c, row);
        m_bibList->SetCellByName(PassageNames().bib, row, bib);
        if (m_passage != N::PASSAGE_START && startColumn >= 0)
            m_bibList->SetCellInt(startColumn, row, GetStartTime(bib));
        if (const wxString name = reply.GetString("nom"); !name.empty())
        {
            m_bibList->SetCellByName("Nom", row, name);
            m_bibList->SetCellByName("Prenom", row, reply.GetString("prenom"));
        }
        m_listed.insert(bib);
    }
    // The new row was appended; sorting puts it where the list's order wants it, which may be
    // first.
    m_bibList->OrderBy(m_bibListOrder);
    if (m_bib)
        m_bib->RefreshList();
    // In automatic mode the field follows the head of the list. If it shows 8 and bib 5 sorts in
    // before it, the field changes to 5; if the head is already shown, nothing is written.
    if (m_settings.bibMode == R::BIB_AUTOMATIC)
    {
        if (m_bibList->GetNbRows() == 0)
            SelectListRow(-1);
        else if (GetBibText() != m_bibList->GetCellByName(PassageNames().bib, 0))
            SelectListRow(0);
    }
    return true;
}

void chronoPanelPassage::PutBibInCombo(const wxString& bib, bool reset)
{
    chronoAuiFrame* frame = Frame();
    if (!m_bib || !frame)
        return;
    if (sqlTable* list = GetComboTable())
    {
        if (reset)
        {
            list->RemoveAllRows();
            m_listed.clear();
        }
        const int row = list->AddRow();
        for (int c = 0; c < list->GetNbColumns(); ++c)
            list->SetCellNull(c, row);
        list->SetCellByName(PassageNames().bib, row, bib);
        m_listed.insert(bib);
        m_bib->RefreshList();
    }
    if (reset)
    {
        // A text still waiting is put in first, so that its queued write cannot replace the bib
        // set on the next line.
        PutBibTextIn();
        m_bib->ChangeValue(bib);
    }
}

bool chronoPanelPassage::LoadBibList()
{
    chronoAuiFrame* frame = Frame();
    if (!frame || !Bus() || !frame->GetBase())
        return false;
    chronoRankingLoad load;
    load.filter = R::BibListFilter(m_passage);
    load.signature = advNotificationServer::MakeSignature(this);
    luaTable request, reply;
    load.Write(request);
    if (!Request(N::RANKING_LOAD, request, reply))
        return false;
    std::unique_ptr<sqlTable> list = NewBibList(reply, true);
    if (!list)
        return false;
    list->SetColumnWidthByName(PassageNames().bib, 6);
    if (m_passage != N::PASSAGE_START)
    {
        m_bibListOrder = R::kCourseOrder;
        list->OrderBy(m_bibListOrder);
        // At an intermediate point, bibs that already have a row here are dropped: with 4, 7 and 9
        // on course and 7 in the index, the list is 4 and 9. The start and finish panes take the
        // rows as the request's filter delivered them.
        if (m_passage > 0)
        {
            // The bibs already through this point leave the list, in one pass.
            auto kept = std::make_unique<sqlTable>(*list, false, false, false, true);
            const int bibColumn = list->GetIndexColumn(PassageNames().bib);
            for (int i = 0; i < list->GetNbRows(); ++i)
                if (!m_index.Has(list->GetCell(bibColumn, i)))
                    kept->AddRowCopy(list->GetRow(i));
            list = std::move(kept);
        }
    }
    else
    {
        // The start order comes with the reply and is remembered, so a bib restored later by
        // LoadBib is sorted back into its starting place.
        m_bibListOrder = reply.GetString("order_start");
        list->OrderBy(m_bibListOrder);
    }
    BindBibList(std::move(list));
    if (m_bibList->GetNbRows() > 0)
    {
        SelectListRow(0);
        if (m_passage == N::PASSAGE_START)
        {
            // The start pane announces the head of its list after loading, so listeners know who
            // is next before the first impulse.
            chronoBibNext announce{N::PASSAGE_START, m_bibList->GetCellByName(PassageNames().bib, 0)};
            luaTable next;
            announce.Write(next);
            Send(N::BIB_NEXT, next);
        }
    }
    return true;
}

// =================================================================== loading

void chronoPanelPassage::BindTable(std::unique_ptr<sqlTable> table)
{
    // The old table is held until the method returns, because the grid still shows it until
    // SetGridTable has switched to the new one.
    std::unique_ptr<sqlTable> previous = std::move(m_table);
    m_table = std::move(table);
    // The index and the list of new rows point into the old table, so both are emptied with the
    // change. A batch still open then ends without lighting rows or moving the cursor.
    m_index.Clear();
    m_added.clear();
    if (m_table)
        m_index.Rebuild(*m_table);
    if (!m_grid || !m_table)
        return;
    chronoAuiFrame* frame = Frame();
    const wxString visible =
        frame && frame->IsModeParallel() ? wxString("Seq, Dossard, Heure, Device, Dossard_anc") : wxString();
    auto* model = new advGridTableBase();
    model->SetTable(m_table.get(), visible);
    advApp* app = advApp::GetApp();
    // Every timing point has its own grid key, and training has a separate one: passage 1 gives
    // "/chronoPanelPassage_1", or "/chronoPanelPassage_1_training".
    model->SetKey(wxString::Format("/chronoPanelPassage_%d", m_passage) +
                  (app && app->IsTraining() ? "_training" : ""));
    m_grid->SetGridTable(model, true, wxGrid::wxGridSelectRows);
    m_grid->Synchronize();
}

bool chronoPanelPassage::LoadPassages()
{
    chronoAuiFrame* frame = Frame();
    if (!frame || !Bus() || !frame->GetBase())
        return false;
    chronoPassageLoad load;
    load.passage = m_passage;
    load.orderDesc = m_settings.orderDesc;
    luaTable request, reply;
    load.Write(request);
    if (!Request(N::PASSAGE_LOAD, request, reply))
        return false;
    // A missing passage number reads as -2, not -1, because -1 is the finish and would wrongly
    // match there.
    if (N::ReadInt(reply, "passage", -2) != m_passage || !reply.IsSqlTable("table_passage"))
        return false;
    sqlTable* rows = reply.GetSqlTable("table_passage");
    if (!rows)
        return false;
    // The rows are copied into a table of the pane's own, as the reply goes away when this method
    // returns. Until this point a failure leaves the current table in place.
    BindTable(std::make_unique<sqlTable>(*rows, true, true, false, true));
    return true;
}

void chronoPanelPassage::ClearRows()
{
    if (!m_table)
        return;
    // Clears memory only and stores nothing. The index and m_added hold pointers to the removed
    // rows, so they must be emptied in the same step.
    m_table->RemoveAllRows();
    m_index.Clear();
    m_added.clear();
    if (m_grid)
        m_grid->Synchronize();
}

// =================================================================== notifications

bool chronoPanelPassage::OnBibDelete(const wxString& key, luaTable* record, luaTable*)
{
    if (!advTools::Assert(key == N::BIB_DELETE && record != nullptr))
        return false;
    const wxString bib = N::ReadText(*record, "bib");
    if (bib.empty())
        return false;
    const int passage = N::ReadInt(*record, "passage", -2);
    if (passage == m_passage)
    {
        // A relayed message was already stored where it came from, so storing and announcing it
        // again would repeat the work. A local one goes through ReleaseBib, which does both.
        if (N::IsRelayed(*record))
        {
            // The origin wrote the row: memory only.
            if (const int row = FindBibRow(bib); row >= 0)
            {
                TakeBibOff(row, bib);
                m_grid->InvalidateRow(row);
            }
        }
        else
            ReleaseBib(bib);
        RestoreBibToList(bib);
        // The bib just put back may now be first to start, so the start pane announces the head of
        // its list again.
        if (m_passage == N::PASSAGE_START && m_bibList && m_bibList->GetNbRows() > 0)
            if (const wxString first = m_bibList->GetCellByName(PassageNames().bib, 0); !first.empty())
            {
                chronoBibNext announce{N::PASSAGE_START, first};
                luaTable next;
                announce.Write(next);
                Send(N::BIB_NEXT, next);
            }
        return true;
    }
    // A competitor whose start has been taken back is no longer expected at the later points, so
    // the other panes drop the bib from their lists.
    if (passage == N::PASSAGE_START && m_passage != N::PASSAGE_START)
    {
        RemoveBibFromList(bib);
        return true;
    }
    return false;
}

bool chronoPanelPassage::OnBibInsert(const wxString& key, luaTable* record, luaTable*)
{
    if (!advTools::Assert(key == N::BIB_INSERT && record != nullptr))
        return false;
    const int passage = N::ReadInt(*record, "passage", -2);
    const wxString bib = N::ReadText(*record, "bib");
    const int32_t time = N::ReadInt(*record, "time", -1);
    if (bib.empty())
        return false;
    if (passage == m_passage)
        RemoveBibFromList(bib);
    // A negative passage is the finish, or a message without a passage. Once a bib has arrived
    // there, the start and intermediate panes no longer expect it.
    if (passage < 0)
    {
        if (m_passage != N::PASSAGE_FINISH)
            RemoveBibFromList(bib);
        return true;
    }
    // A competitor who did not start will not reach a later point, so the bib is taken off here
    // instead of being loaded further down.
    if (time == sqlChrono::GetDns())
    {
        RemoveBibFromList(bib);
        return true;
    }
    // The bib becomes due at the points after the one it passed. Passage 1 adds it to the pane of
    // passage 2 but not the reverse, and for the finish any earlier point will do. A bib that
    // already has a row here is not offered again.
    const bool earlier = m_passage == N::PASSAGE_FINISH || passage < m_passage;
    if (!earlier || m_index.Has(bib))
        return true;
    // A bib that is already listed only needs to be selected when the automatic field is empty.
    // Otherwise LoadBib adds it, and returns at once if it is listed.
    if (const int row = FindListRow(bib); row >= 0 && GetBibText().empty() && m_settings.bibMode == R::BIB_AUTOMATIC)
        SelectListRow(row);
    else
        LoadBib(bib);
    return true;
}

bool chronoPanelPassage::OnPassageErase(const wxString& key, luaTable* record, luaTable*)
{
    if (!advTools::Assert(key == N::PASSAGE_ERASE && record != nullptr))
        return false;
    if (N::ReadInt(*record, "passage", -2) == m_passage)
        ClearRows();
    return true;
}

bool chronoPanelPassage::OnPassageReload(const wxString& key, luaTable*, luaTable*)
{
    if (!advTools::Assert(key == N::PASSAGE_RELOAD))
        return false;
    LoadPassages();
    return true;
}

bool chronoPanelPassage::OnRunErase(const wxString& key, luaTable* record, luaTable*)
{
    if (!advTools::Assert(key == N::RUN_ERASE && record != nullptr))
        return false;
    wxBusyCursor busy;
    ClearRows();
    if (m_bibList)
    {
        m_bibList->RemoveAllRows();
        m_listed.clear();
        if (m_bib)
            m_bib->RefreshList();
    }
    SelectListRow(-1);
    // With the run erased, everyone is due at the start again, so that pane reloads its list. The
    // others stay empty and fill through OnBibInsert as bibs pass.
    if (m_passage == N::PASSAGE_START)
        LoadBibList();
    return true;
}

// =================================================================== look-ups

int chronoPanelPassage::FindBibRow(const wxString& bib) const
{
    // When several rows hold the bib, the oldest is taken, the one that gives the bib up when a
    // new row claims it. The index keeps row pointers, so the position is looked up at the moment
    // of the call.
    const sqlRow* row = m_table ? m_index.Oldest(bib) : nullptr;
    return row ? m_table->GetRowIndex(row) : -1;
}

int chronoPanelPassage::FindLastBibRow(const wxString& bib) const
{
    const sqlRow* row = m_table ? m_index.Newest(bib) : nullptr;
    return row ? m_table->GetRowIndex(row) : -1;
}

int chronoPanelPassage::FindRowBySeq(int32_t seq) const
{
    const sqlRow* row = m_table ? m_index.BySeq(seq) : nullptr;
    return row ? m_table->GetRowIndex(row) : -1;
}

int32_t chronoPanelPassage::GetLastBibRow(wxString& bib, int32_t& time) const
{
    // Both results are reset first, so when no row has a bib the caller gets an empty bib and a
    // time of -1 along with the returned -1.
    bib.clear();
    time = -1;
    for (int i = m_table ? m_table->GetNbRows() - 1 : -1; i >= 0; --i)
    {
        const wxString held = m_table->GetCellByName(PassageNames().bib, i);
        if (held.empty())
            continue;
        bib = held;
        time = m_table->GetCellIntByName(PassageNames().time, i, -1);
        return m_table->GetCellIntByName(PassageNames().seq, i, -1);
    }
    return -1;
}

int chronoPanelPassage::GetDelay() const
{
    if (!advTools::Assert(m_delay != nullptr))
        return 0;
    // Tenths of a second become milliseconds, the unit of the impulse times: 15 in the field gives
    // 1500.
    return m_delay->GetValue() * 100;
}

void chronoPanelPassage::FocusBib()
{
    PutBibTextIn();
    if (m_bib)
        m_bib->SetFocus();
}

void chronoPanelPassage::FocusLastRow()
{
    if (!m_grid)
        return;
    // An open batch is ended first, or its queued end could move the cursor away from the bib cell
    // again.
    EndGridBatch();
    m_grid->SetFocus();
    // Grid columns count the visible columns alone, so the bib's index in the table would point to
    // the wrong cell whenever a column before it is hidden.
    const int column = m_table ? m_table->FindVisibleColumnsIndexByName(PassageNames().bib) : -1;
    if (column < 0 || m_table->GetNbRows() == 0)
        return;
    const int row = m_settings.orderDesc ? 0 : m_table->GetNbRows() - 1;
    m_grid->SetGridCursor(row, column);
    m_grid->MakeCellVisible(row, column);
}

// =================================================================== banners

int chronoPanelPassage::GetTrafficLight() const
{
    // Without a light the pane acts as on orange: impulses are stored, but no bib is taken from
    // the field.
    return m_light ? m_light->GetLight() : LIGHT_ORANGE;
}

void chronoPanelPassage::SetTrafficLight(int state)
{
    if (m_light)
        m_light->SetLight(state);
}

void chronoPanelPassage::SetBannerColours(uint32_t start, uint32_t end, uint32_t font)
{
    const chronoBanners::Colours colours{start, end, font};
    if (m_light)
        m_light->SetColours(colours);
    if (m_banner)
        m_banner->SetColours(colours);
}

void chronoPanelPassage::SetParallelResult(const wxString& text, int flag)
{
    if (m_parallel)
        m_parallel->SetResult(text, flag);
}

void chronoPanelPassage::SetParallelTime(const wxString& text)
{
    if (m_parallel)
        m_parallel->SetPassageTime(text);
}

void chronoPanelPassage::RefreshTitle()
{
    if (m_banner)
        m_banner->SetTitle(GetTitle());
}

// =================================================================== settings

wxString chronoPanelPassage::GetTitle() const
{
    return R::Title(m_caption, m_settings.bibMode);
}

bool chronoPanelPassage::ChangeOrderDesc(bool desc)
{
    if (desc == m_settings.orderDesc)
        return true;
    // The flag decides where new rows go, so it changes together with the sorting. Before a table
    // is loaded, as in the constructor, the flag alone is set and LoadPassages asks for the rows
    // in that order.
    m_settings.orderDesc = desc;
    if (m_table)
    {
        m_table->OrderBy(desc ? "Seq Desc" : "Seq Asc");
        if (m_grid)
        {
            m_grid->Synchronize();
            m_grid->ForceRefreshAll();
        }
    }
    return true;
}

bool chronoPanelPassage::SetSound(const wxString& path)
{
    // The path is remembered even if the file cannot be loaded. An empty path switches the sound
    // off and returns false as well, so false is not necessarily an error.
    m_settings.sound = path;
    m_sound.reset();
    if (path.empty())
        return false;
    m_sound = std::make_unique<wxSound>();
    return m_sound->Create(path, false) && m_sound->IsOk();
}

bool chronoPanelPassage::PlaySound()
{
    // Requests are counted before the sound is checked, so the count also rises in a pane that has
    // no sound.
    ++m_soundRequests;
    if (!m_sound || !m_sound->IsOk())
        return false;
    // Asynchronous play returns at once, so a long sound does not hold up the storing of the
    // impulse.
    return m_sound->Play(wxSOUND_ASYNC);
}

bool chronoPanelPassage::LoadSettings()
{
    chronoAuiFrame* frame = Frame();
    if (!advTools::Assert(frame != nullptr))
        return false;
    Settings read = m_settings;
    if (advConfig* config = advConfig::Get())
        read.Read(*config, chronoFrameRules::PassageSettingsGroup(m_passage, frame->GetTimingMode()));
    // The values are passed through the setters instead of being copied over m_settings, because a
    // change has effects: a new order, for instance, re-sorts the table and refreshes the grid.
    SetBibMode(read.bibMode);
    SetDuplication(read.duplication);
    SetBibCountMax(read.bibCountMax);
    ChangeOrderDesc(read.orderDesc);
    if (read.sound != m_settings.sound)
        SetSound(read.sound);
    return true;
}

bool chronoPanelPassage::SaveSettings()
{
    chronoAuiFrame* frame = Frame();
    if (!advTools::Assert(frame != nullptr))
        return false;
    advConfig* config = advConfig::Get();
    if (!config ||
        !m_settings.Write(*config, chronoFrameRules::PassageSettingsGroup(m_passage, frame->GetTimingMode())))
        return false;
    if (m_settings.bibCountMax > 1)
        frame->ReloadRun();
    return true;
}

int chronoPanelPassage::ShowPassageSettings()
{
    chronoDialogConfigPassage dialog(advContext().SetParent(this));
    return dialog.ShowModal();
}
