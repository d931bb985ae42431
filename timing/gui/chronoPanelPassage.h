// A passage pane: one timing point of the run being timed (0 the start, -1
// the finish, n the intermediate point n), where a timing impulse becomes a
// stored passage row. The timing frame hands it the impulses of its point;
// the pane checks the gap to the previous device impulse, gives the row its
// bib (from the impulse, or from the bib field by the pane's bib mode, with
// letters when a bib may pass several times), stores it through the timing
// window, shows it in its passage grid and announces it ("<passage_insert>"),
// upon which the timing window computes the run times.
//
// Beside the impulses: keyboard and status impulses (DNS, DNF, DSQ), copies
// of rows, bibs taken off rows, rows stored on another workstation mirrored
// in memory, the passages of another competition imported, and the bib list
// behind the bib field (the competitors expected at this point), loaded and
// kept up to date from the timing window's notifications.
//
// Rules kept whatever the caller:
// - A rejected impulse (too close to the previous device impulse: State "X")
//   is stored without bib and takes none from another row.
// - An older row gives its bib up only together with the store of the row
//   that takes it: a failed store leaves both as they were and sends nothing.
// - A row relayed from another workstation whose Seq the pane holds is
//   ignored; relayed bib changes touch memory only (the origin writes).
// - Which rows hold a bib, and how many hold a number, come from an index,
//   never from a scan of the rows.
//
// The pane's settings (bib mode, duplication, bib count, order, sound) live
// in the INI group "/chrono_passage_<point>_mode_<word>"; its minimum gap in
// the settings document's section "chrono". The rules without window are
// chronoPassageRules'.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include <wx/panel.h>

#include "chronoBanners.h"
#include "chronoGrid.h"
#include "chronoNotify.h"
#include "chronoPanes.h"
#include "chronoPassageRules.h"
#include "sqlTable.h"

class advComboTable;
class advNotificationServer;
class advSpinCtrl;
class chronoAuiFrame;
class chronoPanelPassage;
class luaTable;
class vpeBannerLight;
class vpeBannerParallel;
class vpeBannerPassage;
class wxSound;

// The passage grid: the pane's rows, hot when new, editable; impulses that
// come while a cell editor is open wait in the pane's queue until it closes.
// The timekeeper corrects a row's bib (any row not rejected) or its time
// (keyboard rows and copies); a correction that cannot be stored or a time
// that does not read is refused and the cell shows its former text. The
// context menu holds the pane's tools: bib search, re-run, reload, three
// ways of copying a row, clearing the timing point, import.
class chronoGridPassage : public chronoGrid
{
public:
    chronoGridPassage() = default;
    explicit chronoGridPassage(chronoPanelPassage* owner);

    chronoPanelPassage* GetOwner() const { return m_owner; }
    // The command queued when a cell editor closes: the waiting impulses are
    // stored once the editor is gone.
    static const int ID_FLUSH_PENDING;
    // The context menu's commands, in menu order.
    static const int ID_SEARCH_BIB;
    static const int ID_SEARCH_OLD_BIB;
    static const int ID_RERUN;
    static const int ID_RELOAD;
    static const int ID_DUPLICATE_SIMPLE;
    static const int ID_DUPLICATE_RACE;
    static const int ID_DUPLICATE_MULTIPLE;
    static const int ID_START_THEORY;
    static const int ID_ERASE_PASSAGE;
    static const int ID_IMPORT;

    // Whether a cell of the grid may be edited.
    bool CanEditCell(int row, int col) const;
    // An editor opens on a cell: false when it may not; the row's time is
    // kept to be put back if the edit is refused.
    bool BeginCellEdit(int row, int col);
    // Whether the text typed in a cell may be written into the table (a
    // time must read as a time of day).
    bool AcceptCellText(int row, int col, const wxString& typed) const;
    // Applies the text the grid wrote into a cell, `previous` being the text
    // before and `typed` the text as typed; false is a refusal (the caller
    // puts the previous text back).
    bool ApplyCellEdit(int row, int col, const wxString& previous, const wxString& typed);
    // The context menu as it would show now (the caller owns it).
    wxMenu* BuildContextMenu();

    // ---- Tools of the context menu ----
    void SearchBib();
    void SearchOldBib();
    void ReRun();
    void Reload();
    void DuplicateSimple();
    void DuplicateByRace();
    void DuplicateMultiple();
    // "Génération Théorique des Départs" (start pane): asks the Seq of a
    // reference start row (the current row's proposed) and a bib range;
    // every bib of the range still listed (not started) gets a copy of the
    // reference row, in bib order. A missing or rejected reference, a row
    // without time or a bad range is refused with a message.
    void GenerateStarts();
    void ErasePassage();
    void Import();

private:
    void OnEditorShown(wxGridEvent& event);
    void OnCellChanging(wxGridEvent& event);
    void OnCellChanged(wxGridEvent& event);
    void OnEditorHidden(wxGridEvent& event);
    void OnFlushPending(wxCommandEvent& event);
    void OnCellContext(wxGridEvent& event);
    void OnContextMenu(wxGridEvent& event);
    void OnMenu(wxCommandEvent& event);
    // The table column shown in a grid column ("" when none).
    wxString ColumnName(int col) const;
    // Searches a column for a typed bib; `atMouse` places the question.
    void Search(const wxString& column, const wxString& message, const wxString& caption, const wxString& what,
                bool atMouse);

    chronoPanelPassage* m_owner = nullptr;
    // The row's time when its editor opened (restored when a time is refused).
    int32_t m_editTime = -1;
    // The text typed in the cell being changed, before the table formats it.
    wxString m_typed;
    int m_changing = 0;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(chronoGridPassage);
};

class chronoPanelPassage : public wxPanel, public chronoPassagePane, public chronoBannerOwner
{
public:
    using Settings = chronoPassageRules::Settings;

    // For creation by class name: no window.
    chronoPanelPassage();
    // The pane under `parent` (a timing frame or a window inside one).
    chronoPanelPassage(wxWindow* parent, const wxString& caption, int passage, bool newestFirst);
    ~chronoPanelPassage() override;

    // The maker of the timing frame's passage panes (chronoAuiFrame::SetPaneMaker).
    static wxWindow* Make(chronoAuiFrame& frame, const wxString& caption, int passage, bool newestFirst);
    // Installs Make as the timing frame's maker of passage panes; the other
    // kinds go to the maker installed before.
    static void InstallMaker();

    // ---------------------------------------------------------------- impulses
    int GetPassage() const override { return m_passage; }
    // A routed impulse: queued while a cell editor is open (true), else InsertPassage.
    bool AddPassage(luaTable& impulse) override;
    // An impulse record {"time", "device", "bib", "bib_old", "tag", "log"}:
    // true when stored or ignored by the red light, false when not stored.
    bool InsertPassage(luaTable& impulse);
    // At a time of day of the device clock, or now (PC time + offset, on the
    // 24-hour circle) when negative.
    bool AddPassageKeyboard(int32_t time) override;
    // Status rows for the bib field's bib (false when it is empty).
    bool SendDns() override;
    bool SendDnf() override;
    bool SendDsq();
    bool SendDnfBib(const wxString& bib) override;
    // Stores the queued impulses in arrival order; true.
    bool FlushPendingPassages() override;
    int GetPendingCount() const { return m_pending.GetNbRows(); }
    // The newest row with a bib gives it up.
    bool CancelLastPassage() override;
    // A copy of a row (null: the newest) with a bib (empty: none).
    bool DuplicatePassage(sqlRow* row, const wxString& bib);
    bool DuplicatePassage() override { return DuplicatePassage(nullptr, wxString()); }
    // The oldest row holding the bib gives it up (written back, announced).
    bool ReleaseBib(const wxString& bib);
    // The first row holding the bib gives it up and the bib comes back to the list.
    bool CancelBib(const wxString& bib);
    // Rows stored or changed on another workstation, in memory only.
    bool AddPassageRow(luaTable& record) override;
    bool UpdatePassageRow(luaTable& record) override;
    // Asks a competition and a timing point and copies their passages here.
    bool ImportPassages();

    // ---------------------------------------------------------------- grid edits
    // The timekeeper typed `typed` as the bib of a row (of the pane's table)
    // that held `previous`. With several passages per bib a first bib gets
    // its letter; the row, and an older row giving the bib up, are written
    // in one store, then announced ("bib_deleted" of the previous bib, of the
    // other row, "bib_inserted"). False, the rows as they were and nothing
    // sent, when the bib is unchanged or the store failed.
    bool EditBib(int row, const wxString& typed, const wxString& previous);
    // The timekeeper typed a time of day on a row whose time was
    // `previousTime` (shown as `previous`): stored, then "<passage_update>"
    // with the texts. False, the time as it was, when the text does not read
    // as a time or the store failed.
    bool EditTime(int row, const wxString& typed, const wxString& previous, int32_t previousTime);

    // ---------------------------------------------------------------- bib list
    // The bib field's text, or the text it is about to show.
    wxString GetBibText() const;
    // The list row of the bib leaves; the next bib is proposed and returned.
    wxString TakeNextBib(const wxString& bib);
    // The next bib of a typed list ("12,15,17"); empty while none ends in a separator.
    wxString TakeMultiBib();
    bool RemoveBibFromList(const wxString& bib);
    bool RestoreBibToList(const wxString& bib);
    bool IsBibListed(const wxString& bib) const { return m_listed.count(bib) != 0; }
    bool LoadPassages();
    bool LoadBibList();
    sqlTable* GetComboTable();
    bool LoadBib(const wxString& bib);
    void PutBibInCombo(const wxString& bib, bool reset);

    // ---------------------------------------------------------------- notifications
    bool OnBibDelete(const wxString& key, luaTable* record, luaTable* reply);
    bool OnBibInsert(const wxString& key, luaTable* record, luaTable* reply);
    bool OnPassageErase(const wxString& key, luaTable* record, luaTable* reply);
    bool OnPassageReload(const wxString& key, luaTable* record, luaTable* reply);
    bool OnRunErase(const wxString& key, luaTable* record, luaTable* reply);

    // ---------------------------------------------------------------- look-ups
    int FindBibRow(const wxString& bib) const;
    int FindLastBibRow(const wxString& bib) const;
    int FindRowBySeq(int32_t seq) const;
    // The last table row (in table order) with a bib: its bib, time and Seq.
    int32_t GetLastBibRow(wxString& bib, int32_t& time) const;
    int CountBib(int number) const { return m_index.CountNumber(number); }
    // The minimum gap between device impulses in ms.
    int GetDelay() const;
    void FocusBib() override;
    void FocusLastRow() override;

    // ---------------------------------------------------------------- banners
    int GetTrafficLight() const override;
    void SetTrafficLight(int state) override;
    void SetBannerColours(uint32_t start, uint32_t end, uint32_t font) override;
    void SetParallelResult(const wxString& text, int flag);
    void SetParallelTime(const wxString& text);
    void RefreshTitle() override;

    // ---------------------------------------------------------------- settings
    int GetBibMode() const { return m_settings.bibMode; }
    void SetBibMode(int mode) { m_settings.bibMode = mode; }
    int GetDuplication() const { return m_settings.duplication; }
    void SetDuplication(int count) { m_settings.duplication = count; }
    int GetBibCountMax() const { return m_settings.bibCountMax; }
    void SetBibCountMax(int count) { m_settings.bibCountMax = count; }
    bool IsOrderDesc() const { return m_settings.orderDesc; }
    bool ChangeOrderDesc(bool desc);
    const wxString& GetSound() const { return m_settings.sound; }
    bool SetSound(const wxString& path);
    // Plays the loaded sound without waiting; false when none is loaded. Every
    // impulse asks for it (counted, also where no sound can play).
    bool PlaySound();
    int GetSoundRequests() const { return m_soundRequests; }
    wxString GetTitle() const;
    bool LoadSettings();
    bool SaveSettings() override;
    const Settings& GetSettings() const { return m_settings; }
    int ShowPassageSettings() override;

    // ---------------------------------------------------------------- parts
    const wxString& GetCaption() const { return m_caption; }
    sqlTable* GetTablePassage() const { return m_table.get(); }
    // The grid, its size and scrolling up to date.
    chronoGridPassage* GetGrid();
    // The bib field, showing what the pane last gave it.
    advComboTable* GetBibField();
    advSpinCtrl* GetDelayControl() const { return m_delay; }
    vpeBannerPassage* GetBanner() const { return m_banner; }
    vpeBannerLight* GetLight() const { return m_light; }
    vpeBannerParallel* GetParallelBanner() const { return m_parallel; }
    int32_t GetLastDeviceTime() const { return m_lastDeviceTime; }

private:
    // The grid's tools send and ask through the pane.
    friend class chronoGridPassage;

    chronoAuiFrame* Frame() const;
    advNotificationServer* Bus() const;
    int TimingMode() const;
    // Sends an event to every subscriber, relayed and to the device scripts.
    void Send(const wxString& key, luaTable& record);
    // A request answered in `reply`; false when nobody answered.
    bool Request(const wxString& key, luaTable& request, luaTable& reply);
    // The record of a row for "<passage_insert>" / "<passage_update>".
    void WriteRow(int row, luaTable& record) const;
    void SendBibDeleted(int row, const wxString& bib);
    // Stores the table's record (its bib taken from the row that holds it,
    // in the same store); places the new row and answers its index, -1 when
    // nothing was stored.
    int StoreRecord(const wxString& bib);
    // The new row's place: 0 newest-first, else the end.
    int NewRowIndex() const;
    // The grid gets the new row at once; its cursor goes to the newest row,
    // its size is made again and that row scrolled into view from the next
    // pass of the event loop, once for the rows that came together (the grid
    // holds its drawing until then).
    void ShowNewRow(int row);
    // A new valid row is lit with the grid's next drawing.
    void LightNewRow(int row);
    void EndGridBatch();
    // A row's bib changed in memory: index and grid.
    void SetRowBib(int row, const wxString& bib, const wxString& previous);
    // The row gives its bib up in memory (Dossard null, the bib in Dossard_anc).
    void TakeBibOff(int row, const wxString& bib);
    // The row gives its bib up, written back and announced, the bib back in
    // the list; a row that could not be written keeps its bib (false).
    bool GiveBibUp(chronoAuiFrame& frame, int row, const wxString& bib);
    // The passage table went or changed as a whole.
    void BindTable(std::unique_ptr<sqlTable> table);
    // A bib list on the ranking of a "<ranking_load>" reply, with its rows
    // or its columns only, showing the list's columns; null without one.
    std::unique_ptr<sqlTable> NewBibList(luaTable& reply, bool rows) const;
    // The bib list table went or changed as a whole.
    void BindBibList(std::unique_ptr<sqlTable> table);
    int FindListRow(const wxString& bib) const;
    void RemoveListRow(int row);
    void SelectListRow(int row);
    // The same when the field is known to show `shown`.
    void SelectListRow(int row, const wxString& shown);
    // The bib field shows the text the list gives it from the next pass of
    // the event loop: impulses that come together change it once, and an
    // impulse's road to the ranking does not wait on the text entry. Until
    // then the pane reads the text to come; whatever reaches the field
    // itself (GetBibField, the pane's own changes of the field, the
    // timekeeper's keys and clicks, the list opening) gets it put in first.
    void ShowBibText(const wxString& text);
    void PutBibTextIn();
    void ClearRows();
    // The bib's start time of day for the lists, -1 when none.
    int32_t GetStartTime(const wxString& bib);

    int m_passage = -1;
    wxString m_caption;
    Settings m_settings;
    int32_t m_lastDeviceTime = -1;
    std::unique_ptr<sqlTable> m_table;
    chronoPassageRules::BibIndex m_index;
    // The records of what the pane announces at every impulse.
    chronoRecordPool m_records;
    sqlTable m_pending;
    std::unique_ptr<sqlTable> m_bibList;
    std::unordered_set<wxString> m_listed;
    wxString m_bibListOrder{chronoPassageRules::kCourseOrder};
    std::unique_ptr<wxSound> m_sound;
    int m_soundRequests = 0;
    // The mode and point the minimum gap was read for.
    wxString m_delayAttribute;

    chronoGridPassage* m_grid = nullptr;
    vpeBannerLight* m_light = nullptr;
    advSpinCtrl* m_delay = nullptr;
    vpeBannerPassage* m_banner = nullptr;
    advComboTable* m_bib = nullptr;
    // The text the bib field is about to show, while one is waiting; whether
    // its showing is queued.
    wxString m_bibText;
    bool m_bibTextWaiting = false;
    bool m_bibTextQueued = false;
    // The grid holds its drawing for rows added (ShowNewRow): the lit ones
    // and the newest, in order, each with its id, where it was put and
    // whether it is lit then, and where the cursor stood after the last one
    // (it goes to the newest row unless it was placed since).
    struct AddedRow
    {
        sqlRow* row = nullptr;
        int id = -1;
        int place = -1;
        bool lit = false;
    };
    bool m_gridBatch = false;
    std::vector<AddedRow> m_added;
    wxGridCellCoords m_cursorSeen;
    vpeBannerParallel* m_parallel = nullptr;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(chronoPanelPassage);
};
