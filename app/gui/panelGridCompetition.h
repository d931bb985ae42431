// The competitions list: the page of the main window that shows the
// competitions (events) and their races of one navigation node, one row per
// race, the event's cells merged over the races of one competition. A click
// on one race selects the whole competition; the sort of a column keeps the
// races of a competition together. The same page serves as the selection
// list of a challenge-combined competition, whose ticked competitions are
// saved at every change.
//
// An ordinary list carries the tool bar of the competition commands under
// its grid; every command reaching the page is routed by OnMenu. Starting
// the timing opens the window myTimingLaunch chooses through the maker
// registered under its name (WindowMakerHook): the timing window, the
// selection pane and the competitor window are the list's own unless a
// maker is registered in their place; the discipline windows register
// theirs, and a launch without maker is told, not opened.
#pragma once

#include <functional>
#include <vector>

#include <wx/arrstr.h>

#include "advBitmap.h"
#include "advGrid.h"
#include "advHook.h"
#include "advPanel.h"
#include "myCompetitionCommands.h"
#include "myTimingLaunch.h"

class advBitmapList;
class advContext;
class advToolBar;
class sqlEngine;
class sqlTable;
class wxGridRangeSelectEvent;
class wxXmlNode;

class advGridCompetition : public advGrid
{
public:
    static constexpr int ID_GRID = 6000;

    explicit advGridCompetition(const advContext& context);
    ~advGridCompetition() override;

    // The distinct Evenement.Code of the selected rows, in row order.
    wxArrayInt GetSelectedCodes();
    // The rights rules on a shown row for an engine (null: the current one).
    bool HasRowRights(int row, sqlEngine* engine = nullptr);
    bool HasRegistrationRights(int row, sqlEngine* engine = nullptr);
    // Numbers the blocks of the shown table and merges the event columns of
    // each block of several races into one cell.
    void MergeEventBlocks();
    static bool IsEventColumn(const wxString& name);
    // The block around a shown row: its rows and how many are above it.
    void GetBlockSize(int row, int& size, int& above);
    // Sorts the shown rows by a column, then each competition's races.
    void SortCompetitions(int col);
    // Toggles the registration state of a shown row when the profile may.
    bool ToggleRegistration(int row);

    void PopupContextMenu() override;
    // The list's commands, a separator, then the grid's own items.
    void AppendContextMenu(wxMenu* menu) override;
    // The items of the competition commands appended to a menu.
    static void AppendItems(wxMenu* menu, const std::vector<myCompetitionCommands::MenuItem>& items);
    void OnColNameClick(int labelRow, int col) override;

private:
    void OnCellContext(wxGridEvent& event);
    void OnColLabelContext(wxGridEvent& event);
    void OnColSort(wxGridEvent& event);
    void OnCellLeftClick(wxGridEvent& event);

    advBitmap m_lockYellow;
    advBitmap m_ok;
    advBitmap m_lock;
    advBitmap m_information;
};

class panelGridCompetition : public advPanel
{
    wxDECLARE_DYNAMIC_CLASS(panelGridCompetition);

public:
    // Commands of the list's searches.
    static constexpr int ID_SEARCH_CODE = 6012;
    static constexpr int ID_SEARCH_CODEX = 6013;
    // The whole ranking of every selected competition recomputed and stored.
    static constexpr int ID_FIXATION_TOTALE = 6014;
    static constexpr int ID_CONCURRENT = 6004;
    static constexpr int ID_CHRONO = 6051;

    // The window a launch opens (by myTimingLaunch's maker names, and
    // "concurrent" for the competitor window): true when it opened.
    using WindowMaker = std::function<bool(panelGridCompetition& list, const myTimingLaunch::Choice& choice)>;
    using WindowMakerHook = advHookMap<struct panelGridCompetitionMakerTag, wxString, WindowMaker>;
    static constexpr const char* kMakerConcurrent = "concurrent";
    // The style of the windows the list opens: no close box.
    static long FrameStyle();
    // The clipboard's text (tests put theirs in place of the system's):
    // reading answers false when it holds none.
    struct Clipboard
    {
        std::function<bool(wxString& text)> read;
        std::function<bool(const wxString& text)> write;
    };
    using ClipboardHook = advHook<struct panelGridCompetitionClipboardTag, Clipboard*>;

    panelGridCompetition() = default;
    // An ordinary list (challenge below 1) or the selection list of the
    // challenge-combined competition of that code.
    panelGridCompetition(const advContext& context, int challenge);
    ~panelGridCompetition() override;

    // Loads the list of a navigation node: its profile's database made
    // current, its filters, order and limit, its band colours. Nothing for a
    // null node, or for the node already loaded unless forced.
    void LoadNode(wxXmlNode* node, bool force, int number);
    void Reload();
    // The competitions a challenge may combine, its saved selection ticked.
    void LoadSelection();
    // The tool bar's state follows the selection and the database
    // (myCompetitionCommands::ToolBarState); nothing without a tool bar.
    void UpdateToolBar();
    advToolBar* GetCommandBar() const { return m_toolBar; }

    // The visible columns for a profile ("web_kvb" and "web_qrx" show the
    // registration state first).
    static wxString GetColumnList(const wxString& profile);
    // The season and activity pictures of "./res/res.xml", once per process.
    static void InitImageLists();
    static advBitmapList* GetSeasonImages();
    static advBitmapList* GetActivityImages();

    advGridCompetition* GetGrid() const { return m_grid; }
    sqlTable* GetListTable() const { return m_table; }
    wxXmlNode* GetNode() const { return m_node; }
    int GetChallenge() const { return m_challenge; }

    // The searches' work once their value is asked: the first race of the
    // code selected and shown (a box when absent); the rows whose codex
    // holds the text as the shown rows.
    bool SearchCode(int code);
    bool SearchCodex(const wxString& text);
    // After "Confirmation de la Fixation Totale ? ", the selected
    // competitions recomputed in turn on the current database, their
    // progress on its message sink; false when nothing was confirmed or a
    // competition could not be stored.
    bool FixationTotale();

    // ---- Starting the timing and the competitors ----
    // The selected competition's window (command 6051): the checks, the run
    // dialog of the ordinary timing window, then the window's maker; false
    // when nothing opened.
    bool StartTiming();
    // The current row's competitor window (command 6004), or the relay
    // competitors through the federation plug-in; false when nothing opened.
    bool ManageCompetitors();
    // The selection pane of the challenge-combined competition, in the main
    // window's pane manager (else the list's own), replacing one shown.
    bool ShowSelectionPane(int challenge);

    // ---- Competition commands (all through OnMenu) ----
    // Runs the command of the identifier; false when it did nothing.
    bool RunCommand(int id);
    bool AddCompetition();
    bool EditParameters();
    bool DeleteCompetitions();
    bool DuplicateCompetition(bool total);
    bool LockCompetitions(bool lock);
    bool SaveSauvegarde();
    bool ExportTransfer(bool tagsKvb, bool transfer);
    bool ImportCompetition();
    bool CopyCompetition();
    bool PasteCompetition();
    bool ShowResultsQRX();
    bool ConfigureMatrix();
    // The federation plug-in's command of the identifier for the current
    // row; its result, -1 without row or library.
    int RunPlugin(int id);
    // The selected competitions, in row order, and the current row's one
    // (-1 when none).
    std::vector<int> SelectedCodes() const;
    int CurrentCode() const;

private:
    void OnMenu(wxCommandEvent& event);
    void OnRangeSelect(wxGridRangeSelectEvent& event);
    void OnFilterChanged(wxCommandEvent& event);
    void ApplyBandStyle(wxXmlNode* node);
    // Adds to the selection every shown row whose Evenement.Code is one of
    // the codes.
    void SelectCodes(const std::vector<int>& codes);
    void SaveSelection();
    void CreateCommandBar();
    // A competition's rows selected, the cursor on its last one.
    void SelectCompetition(int code);
    // The cell of the current row; empty without one.
    wxString CurrentCell(const wxString& column) const;

    advGridCompetition* m_grid = nullptr;
    advToolBar* m_toolBar = nullptr;
    sqlTable* m_table = nullptr;
    wxXmlNode* m_node = nullptr;
    int m_number = -1;
    int m_challenge = -1;
    wxArrayString m_selection;
    bool m_inRangeSelect = false;
};
