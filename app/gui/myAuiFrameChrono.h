// The timing window: the timing frame of one run of one race (opened from the
// competitions list, in the modes "std" and "net_time"), or of one heat of a
// parallel, knock-out or duel board (opened by the discipline windows). It
// holds the run (chronoRunWindow: its database object, its own copy or the
// board's, the ranking table, the run-time engine) and answers the panes'
// requests on its bus, and lays out the user interface around the panes: the
// menu bar "menu_chrono", the main tool bar "toolbar_chrono" with the clock
// banner, the keyboard bar of the one-lane layouts, the lane bars of the
// parallel layouts, and one of the five pane layouts.
//
// The commands of the menus and tools that open dialogs or change the run
// (competitors, forerunners, reports, tools, devices, exit ...) are run by
// the maker registered for their identifier (CommandMakerHook); a command
// without maker is reported as not available. The run statistics and the
// forerunner information panes come from the side-pane maker. The timing
// keys are the timing frame's. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "advHook.h"
#include "chronoAuiFrame.h"
#include "chronoRunBoards.h"
#include "chronoRunWindow.h"

class advAuiToolBar;
class luaTable;
class myBase;
class wxMenu;
class wxAuiToolBarEvent;

class myAuiFrameChrono : public chronoAuiFrame, public chronoRunHost, public chronoRunWindowHost
{
public:
    // Pane names.
    static const char* const PANE_TOOLBAR;        // "toolbar_chrono"
    static const char* const PANE_KEYBOARD;       // "toolbar_chrono_keyboard_shortcut"
    static const char* const PANE_STAT_RANKING;   // "chrono_panel_stat_ranking"
    static const char* const PANE_INFO_OUVERTURE; // "chrono_panel_info_ouverture"
    static const char* const PANE_FINISH_LEFT;    // "chrono_panel_passage_finish_left"
    static const char* const PANE_FINISH_RIGHT;   // "chrono_panel_passage_finish_right"
    static const char* const PANE_START_LEFT;     // "chrono_panel_passage_start_left"
    static const char* const PANE_START_RIGHT;    // "chrono_panel_passage_start_right"

    // Command identifiers.
    static constexpr int ID_FIRST = 6000;
    static constexpr int ID_RECOMPUTE_NET = 6001;
    static constexpr int ID_MAX_TIME = 6002;
    static constexpr int ID_SAVE_RACE = 6003;
    static constexpr int ID_FLOAT_PANES = 6010;
    static constexpr int ID_DOCK_PANES = 6011;
    static constexpr int ID_MANUAL_TIME = 6012;
    static constexpr int ID_COMPETITORS = 6013;
    static constexpr int ID_REFRESH_COMPETITORS = 6014;
    static constexpr int ID_DNS_START = 6015;
    static constexpr int ID_DNF_FINISH = 6016;
    static constexpr int ID_DUPLICATE_START = 6017;
    static constexpr int ID_DUPLICATE_FINISH = 6018;
    static constexpr int ID_CANCEL_START = 6019;
    static constexpr int ID_CANCEL_FINISH = 6020;
    static constexpr int ID_MANUAL_START = 6021;
    static constexpr int ID_MANUAL_FINISH = 6022;
    static constexpr int ID_FOCUS_BIB_START = 6023;
    static constexpr int ID_FOCUS_BIB_FINISH = 6024;
    static constexpr int ID_HIDE_KEYBOARD = 6025;
    static constexpr int ID_DNS_LEFT = 6026;
    static constexpr int ID_DNS_RIGHT = 6027;
    static constexpr int ID_DNF_LEFT = 6028;
    static constexpr int ID_DNF_RIGHT = 6029;
    static constexpr int ID_DSQ_LEFT = 6030;
    static constexpr int ID_DSQ_RIGHT = 6031;
    static constexpr int ID_CANCEL_LEFT = 6032;
    static constexpr int ID_CANCEL_RIGHT = 6033;
    static constexpr int ID_FORERUNNERS = 6034;
    static constexpr int ID_EDITION = 6035;
    static constexpr int ID_ERASE_RUN = 6036;
    static constexpr int ID_CALCULATOR = 6037;
    static constexpr int ID_TOOLS = 6038;
    static constexpr int ID_CLOCK_SYNC = 6039;
    static constexpr int ID_TRAFFIC_LIGHT = 6040;
    static constexpr int ID_LIGHT_GREEN = 6041;
    static constexpr int ID_LIGHT_ORANGE = 6042;
    static constexpr int ID_LIGHT_RED = 6043;
    static constexpr int ID_VERTICAL = 6044;
    static constexpr int ID_DEVICE = 6045;
    static constexpr int ID_NB_INTER = 6046;
    static constexpr int ID_MODE_STANDARD = 6047;
    static constexpr int ID_MODE_PARALLEL = 6048;
    static constexpr int ID_MODE_FIS = 6049;
    static constexpr int ID_MODE_KO = 6050;
    static constexpr int ID_EXIT = 6051;
    static constexpr int ID_EXIT_TOOL = 6052;
    static constexpr int ID_SHOW_MESSAGES = 6053;
    static constexpr int ID_SHOW_KEYBOARD = 6054;
    static constexpr int ID_NEW_DEVICE = 6055;
    static constexpr int ID_FIRST_DEVICE = 6056;

    // The commands another library runs (dialogs, tools, devices, exit):
    // the maker of the identifier (6055 and above: the maker of 6055).
    using CommandMaker = std::function<bool(myAuiFrameChrono& frame, int id)>;
    using CommandMakerHook = advHookMap<struct myChronoCommandMakerTag, int, CommandMaker>;
    static CommandMaker SetCommandMaker(int id, CommandMaker maker)
    {
        return CommandMakerHook::Set(id, std::move(maker));
    }
    // The run statistics and forerunner information panes (by pane name),
    // made by their own library; null when it is not there.
    using SidePaneMaker = std::function<wxWindow*(myAuiFrameChrono& frame, const wxString& name)>;
    using SidePaneMakerHook = advHook<struct myChronoSidePaneMakerTag, SidePaneMaker>;

    myAuiFrameChrono() = default;
    // See the openers: the competitions list owns its data (a copy of the
    // application's base, read-only as asked) and loads the run here; a
    // discipline window attaches its board afterwards.
    myAuiFrameChrono(const advContext& context, int event, int run, int mode, bool readOnly, bool ownsData,
                     advNotificationServer* server = nullptr);
    // The same with the base to copy given (the application's current base
    // when null).
    myAuiFrameChrono(const advContext& context, int event, int run, int mode, bool readOnly, bool ownsData,
                     advNotificationServer* server, myBase* source);
    ~myAuiFrameChrono() override;

    // ---- Completion ----
    // Menus, tool bars, standard panes, devices, events and title.
    void Init();
    virtual void SetLayoutParallelStandard();
    virtual void SetLayoutParallelTotal();
    virtual void SetLayoutKoSystem();
    virtual void SetLayoutTourDuel();
    // The layout of a parallel opener's mode; false (assertion, no layout)
    // for a mode outside 2 to 7.
    bool SetLayoutParallelMode(int mode);

    void CreateMenuBar();
    void CreateToolBar();
    void CreateToolBarKeyboard();
    void CreatePanes();
    void CreatePanesParallelStandard();
    void CreatePanesParallelTotal();
    void CreatePanesKoSystem();
    void CreatePanesTourDuel();
    void BindEvents();

    // ---- Run ----
    bool ReloadRun() override;
    bool LoadRun();
    void AttachDuelBoard(chronoDuelBoard* board);
    void AttachParallelBoard(chronoParallelBoard* board);
    chronoRunWindow& GetRun() { return *m_run; }
    myBase* GetBase() const override { return m_run->GetBase(); }
    bool IsNoWrite() const override;
    sqlTable* GetRankingTable() const { return m_run->GetRankingTable(); }
    int GetCodeEvenement() const { return m_run->GetCodeEvenement(); }
    int GetCodeManche() const { return m_run->GetCodeManche(); }
    // The run code as stored (a heat key in the knock-out and duel modes).
    int GetCodeMancheRaw() const { return m_run->GetCodeManche(); }
    // The race's number of runs (1, with an assertion, without database).
    int GetNombreDeManche() const { return m_run->GetNombreDeManche(); }
    // The time of day of a stored passage of a bib; `def` when none or
    // without database.
    int32_t GetPassageTime(int passage, const wxString& bib, int32_t def) const;
    // Copies the stored passages of a timing point of another competition
    // (same run) into this run.
    bool ImportPassages(int sourceEvent, int sourcePassage, int passage) override;
    // The difference columns of a ranking table after a time (chronoRunWindow's).
    bool ComputeRankingDiffs(sqlTable* table, sqlRow* row, luaTable* request)
    {
        return m_run->ComputeRankingDiffs(table, row, request);
    }
    int GetNbTir() const { return m_run->GetNbTir(); }
    wxString GetCodeActivite() const { return m_run->GetCodeActivite(); }
    wxString GetCodeEntite() const { return m_run->GetCodeEntite(); }
    wxString GetCodeDiscipline() const { return m_run->GetCodeDiscipline(); }
    chronoDuelBoard* GetDuelBoard() const { return m_duelBoard; }
    chronoParallelBoard* GetParallelBoard() const { return m_parallelBoard; }

    // ---- chronoRunHost ----
    int32_t GetClockOffset() override { return chronoAuiFrame::GetClockOffset(); }
    int GetBibCountMax(int passage) override { return chronoAuiFrame::GetBibCountMax(passage); }
    bool HasBroadcast() override { return advAuiFrame::HasBroadcast(); }
    void SendBroadcast(luaTable& record) override { advAuiFrame::SendBroadcast(record); }
    bool HasPassagePane(int passage) override { return GetPanelPassage(passage) != nullptr; }
    bool GetLastBibRow(int passage, wxString& bib, int32_t& time, int32_t& seq) override;
    void SetParallelResult(int passage, const wxString& text, int state) override;
    void SetParallelTime(int passage, const wxString& text) override;
    void PutBibInCombo(int passage, const wxString& bib, bool clear) override;
    bool CancelBib(int passage, const wxString& bib) override;
    void ReloadPanels() override;
    void SetTitle(const wxString& title) override { chronoAuiFrame::SetTitle(title); }

    // ---- chronoRunWindowHost ----
    wxString GetOwnSignature() override;
    bool IsOwnSender(const wxString& signature) override;
    bool ForwardPassageInsert(luaTable* record) override { return chronoAuiFrame::ForwardPassageInsert(record); }
    bool ForwardPassageUpdate(luaTable* record) override { return chronoAuiFrame::ForwardPassageUpdate(record); }
    void ForwardToRankingPanes(const wxString& key, luaTable* record) override;
    void ApplyNbInter(int count) override;
    wxString GetCodeEcoleQRX() override;
    wxString GetSignatureEcoleQRX() override;
    bool IsRemoteCommand() override;
    advMessage* GetSink() override { return GetNotificationMessage(); }

    // ---- Storing (the timing frame's) ----
    int32_t StorePassage(sqlTable* table, int row) override;
    int32_t StorePassageReleasing(sqlTable* table, int row, sqlTable* released, int releasedRow) override;
    bool UpdatePassage(sqlTable* table, int row) override;
    bool UpdatePassageReleasing(sqlTable* table, int row, int releasedRow) override;
    bool ReRunBib(const wxString& bib) override { return m_run && m_run->GetEngine().ReRunBib(bib); }

    // ---- Results in a pane's table (the timing frame's hooks) ----
    bool SetRankingFinishTime(sqlTable* table, int row, luaTable& record, const sqlTable* medals,
                              const wxString& discipline) override
    {
        return m_run && m_run->SetRankingFinishTime(table, row, record, medals, discipline);
    }
    bool SetRankingInterTime(sqlTable* table, int row, luaTable& record) override
    {
        return m_run && m_run->SetRankingInterTime(table, row, record);
    }
    bool SetInterTime(sqlTable* table, int row, luaTable& record) override
    {
        return m_run && GetBase() && m_run->GetEngine().SetInterTime(table, row, record);
    }
    bool SetLapTime(sqlTable* table, int passage, int lap, int row, int32_t time) override
    {
        return m_run && m_run->GetEngine().SetLapTime(table, passage, lap, row, time);
    }
    bool ComputeMedals(sqlTable* table, int run, int32_t baseTime, const sqlTable* medals,
                       const wxString& discipline) override
    {
        return m_run && m_run->ComputeMedals(table, run, baseTime, medals, discipline);
    }
    wxString GetFormatChrono() const override;

    // ---- Commands (myAuiFrameChronoCommands.cpp) ----
    // Registers the makers of the window's commands (tools, run, devices,
    // exit) on the command-maker hook.
    static void InstallCommands();
    // The intermediate count changed: the intermediate panes (and the start
    // pane when asked) made again, the run loaded again, "<nb_inter>" sent.
    void SetNbInterRun(int count, bool withStart);
    // The run loaded again and "<nb_inter>" sent with the current count.
    void SendNbInter();
    // The pop-up menus of the drop-down tools (the caller owns them).
    wxMenu* BuildToolsMenu() const;
    wxMenu* BuildTrafficLightMenu() const;
    wxMenu* BuildDeviceMenu() const;

private:
    void Construct(int event, int run, int mode, bool readOnly, bool ownsData, myBase* source);
    // Every close, whatever started it, and never refused: the window leaves
    // the program's frame list, its devices are deleted (no impulse comes in
    // any more) and its panes and main tool bar are taken out of the layout.
    void OnClose(wxCloseEvent& event);
    void OpenDevices();
    void FinishLayout(const std::vector<const char*>& panes);
    // A passage pane of a heat layout under its own name.
    void AddLanePane(const char* name, const wxString& caption, int passage, uint32_t start, uint32_t end,
                     uint32_t font, int layer);
    void CreateLaneBar(bool withCancel);
    // Consumed commands, the frame's own ones, then the makers.
    void OnMenuCommand(wxCommandEvent& event);
    void OnToolDropDown(wxAuiToolBarEvent& event);
    bool RunOwnCommand(int id);
    void ToggleKeyboardBar();
    // Detaches and makes again the passage panes of the standard layout.
    void RebuildPassagePanes(int count, bool withStart);

    std::unique_ptr<chronoRunWindow> m_run;
    chronoDuelBoard* m_duelBoard = nullptr;
    chronoParallelBoard* m_parallelBoard = nullptr;
    bool m_eventsBound = false;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(myAuiFrameChrono);
};
