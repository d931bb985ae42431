// The bracket board of one parallel, knock-out or team-event race: each
// tour a column of heats, each heat two lanes with the competitors' bibs
// and names, one cell per run with its time and gap on a coloured ground,
// and one button per run that hands the heat to the parallel window's
// timing window. The layout is the panel "parallel" of "./res/res.xml"
// (globals "nb_tour", "nb_heat_final", "width_bloc" in mode 7, the
// function "GetNbRun"); the texts and states come from the board's model
// without window (myParallelBoard). The timing window calls the board
// back through chronoParallelBoard. Main thread only.
#pragma once

#include <memory>

#include "advScrolledWindow.h"
#include "chronoRunBoards.h"
#include "myParallelBoard.h"

class lua_State;
class vpeObjectText;
class wxCommandEvent;

class panelParallel : public advScrolledWindow, public chronoParallelBoard
{
public:
    static constexpr const char* kLayoutFile = "./res/res.xml";
    static constexpr const char* kLayoutPanel = "parallel";
    static constexpr const char* kReportFile = "./edition/editionParallele.xml";

    // The race `race` of event `event` over a copy of `source`.
    panelParallel(const advContext& context, const myBase& source, int event, int race);
    ~panelParallel() override;

    myParallelBoard& GetModel() { return *m_model; }

    // ---- chronoParallelBoard ----
    int GetCodeEvenement() override { return m_model->GetCodeEvenement(); }
    int GetCodeEpreuve() override { return m_model->GetCodeEpreuve(); }
    myBase* GetBase() override { return m_model->GetBase(); }
    sqlTable* GetTableRanking() override { return m_model->GetTableRanking(); }
    int GetNombreDePortes(int tour) override { return m_model->GetNombreDePortes(tour); }
    int GetNbRun(int tour) override { return m_model->GetNbRun(tour); }
    int GetNbTour() override { return m_model->GetNbTour(); }
    int GetTypeParallel() override { return m_model->GetTypeParallel(); }
    wxString GetFormatDiff() override { return m_model->GetFormatDiff(); }
    wxString GetFormatChrono() override { return m_model->GetFormatChrono(); }
    // One lane's run cell (course 76 'L' or 82 'R', or the lane letter).
    void RefreshTime(int tour, int heat, int lane, int run) override;
    // Tours first to last (last < 0: to the last tour); `store` writes the
    // known lanes' pairings.
    void RefreshTours(int first, int last, int store) override;

    int GetMode() const { return m_model->GetMode(); }
    wxString GetUnite() const { return m_model->GetUnite(); }
    wxString GetModeText() const { return m_model->GetModeText(); }
    wxString GetTypeText() const { return m_model->GetTypeText(); }
    wxString GetEquipier(int tour, int heat, char lane, int run) { return m_model->GetEquipier(tour, heat, lane, run); }
    static wxString GetRoundLabel(int tour, int tours) { return myParallelBoard::GetRoundLabel(tour, tours); }
    wxString GetTitle() const { return m_model->GetTitle(); }
    bool LoadMode() { return m_model->LoadMode(); }
    void SetRankingFilter(const wxString& left, const wxString& right) { m_model->SetRankingFilter(left, right); }
    int GetCurrentHeat() const { return m_currentHeat; }

    // The tour's timing and pairing rows deleted, then the tour redrawn.
    bool DeleteTour(int tour);
    // The layout made again from the race's settings.
    void Rebuild();
    // The heat made current (its marker highlighted) and handed to the
    // parallel window; false when there is no such window or it refused.
    bool OpenHeat(int tour, int heat, int run);
    void SetCurrentHeat(int code);

    // The list and the bracket reports in a preview frame.
    bool PrintList();
    bool PrintBracket();
    // A report's Lua state: "base" (a copy owning its ranking "body"),
    // "body", "nb_tour", "format_time", "format_diff", "chrono_mode",
    // "type_parallel" and the seven functions.
    void SetReportGlobals(lua_State* state);
    // The report id of the list for the board's mode.
    wxString GetListReport() const;

    // The text object of a named layout object (null when missing).
    vpeObjectText* GetText(const wxString& name) const;
    wxString GetObjectText(const wxString& name) const;
    // The cell's ground as drawn: its state (-1, 0, 1), -2 when missing.
    int GetCellState(const wxString& name) const;
    static wxString CellName(int tour, int heat, char lane, int run);

    // Installs the answer of "GetNbRun" for a state whose "parent" is a board.
    static void Install();

private:
    void LoadLayout();
    void RefreshTour(int tour, bool store);
    void SetText(const wxString& name, const wxString& text);
    void SetCellState(const wxString& name, int state);
    void OnButton(wxCommandEvent& event);
    bool Print(const wxString& report);

    std::unique_ptr<myParallelBoard> m_model;
    int m_currentHeat = -1;
};
