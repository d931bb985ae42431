// The start-order and ranking pages of the ski-jumping window. Each holds a
// copy of the window's ranking table and talks to the window only through
// the window's bus: "<ranking_load>" at creation, then "<bib_save>" and
// "<run_erase>" (bound after the window's handlers, so the window has stored
// the jump and rebuilt its table when they run). The start-order page lists
// the run's start order and announces the jumper to judge with "<bib_next>"
// (on a selection, after a save, after a run reset); both pages show their
// rows in the order the window built (start ranks taken as the window
// numbered them, choice and limitation kept). The pages relay what they send
// only when the workstation follows no other one.
#pragma once

#include <memory>

#include "advPanel.h"

class advGrid;
class advNotificationServer;
class luaTable;
class sqlTable;
class wxGridEvent;

class panelSautRangDepart : public advPanel
{
public:
    explicit panelSautRangDepart(const advContext& context);
    ~panelSautRangDepart() override;

    bool OnBibSave(const wxString& key, luaTable* payload, luaTable* reply);
    bool OnRunErase(const wxString& key, luaTable* payload, luaTable* reply);

    sqlTable* GetPageTable() const { return m_table.get(); }
    int GetCurrentRow() const { return m_current; }
    int GetRun() const { return m_run; }
    advGrid* GetGrid() const { return m_grid; }

private:
    void OnSelectCell(wxGridEvent& event);
    void OnCellContext(wxGridEvent& event);
    // "<bib_next>" with the bib of a row of the page table.
    void AnnounceRow(int row);
    // The rows and order of the page after a change of the table.
    void ShowRows();
    // The grid's cursor on a row, without announcing it.
    void MoveTo(int row);

    std::unique_ptr<sqlTable> m_table;
    advGrid* m_grid = nullptr;
    advNotificationServer* m_bus = nullptr;
    int m_current = 0;
    int m_run = 1;
    bool m_relay = true;
    // The page moves the grid itself: its selection events are not the user's.
    bool m_moving = false;
};

class panelSautClassement : public advPanel
{
public:
    explicit panelSautClassement(const advContext& context);
    ~panelSautClassement() override;

    // "<bib_save>" and "<run_erase>": the ranking asked again with the
    // received payload (its "filter" restricts the answer).
    bool OnRankingChange(const wxString& key, luaTable* payload, luaTable* reply);

    sqlTable* GetPageTable() const { return m_table.get(); }
    advGrid* GetGrid() const { return m_grid; }

private:
    void OnCellContext(wxGridEvent& event);

    std::unique_ptr<sqlTable> m_table;
    advGrid* m_grid = nullptr;
    advNotificationServer* m_bus = nullptr;
    int m_run = 1;
    bool m_relay = true;
};

namespace sautPages
{
// The relay argument of the pages' sends: the workstation follows no other.
bool RelayFlag();
} // namespace sautPages
