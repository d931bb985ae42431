// The columns of one run's penalties in a ranking table, resolved once and
// kept by whoever computes many rows or many impulses: the raw and penalised
// times, the penalty total and text, the time penalty and bonus, the event
// and race of the row, and the stage counts as far as a race asks for them.
// Only the database object's own units include it.
#pragma once

#include <cstddef>
#include <vector>

#include <wx/string.h>

#include "advTools.h"
#include "sqlTable.h"

class myBaseRaceSettings;

class myBasePenaltyColumns
{
public:
    myBasePenaltyColumns(const sqlTable& table, int run)
        : chrono(table.GetIndexColumn(wxString::Format("Tps_chrono%d", run))),
          time(table.GetIndexColumn(wxString::Format("Tps%d", run))),
          total(table.GetIndexColumn(wxString::Format("Pena_total_%d", run))),
          text(table.GetIndexColumn(wxString::Format("Penalite%d", run))),
          penalty(table.GetIndexColumn(wxString::Format("Tps_penalite%d", run))),
          bonus(table.GetIndexColumn(wxString::Format("Tps_bonus%d", run))),
          event(table.GetIndexColumn("Code_evenement")), race(table.GetIndexColumn("Code_epreuve")), m_table(table),
          m_run(run)
    {
    }
    // Pena<stage>_<run>; -1, with one assertion, when it is missing.
    int Stage(int stage)
    {
        if (stage < 1)
            return -1;
        if (static_cast<size_t>(stage) > m_stages.size())
            m_stages.resize(static_cast<size_t>(stage), kUnknown);
        int& column = m_stages[static_cast<size_t>(stage - 1)];
        if (column == kUnknown)
        {
            column = m_table.GetIndexColumn(wxString::Format("Pena%d_%d", stage, m_run));
            advTools::Assert(column >= 0);
        }
        return column;
    }
    // Tps<run> of one row (myBase::CalculTpsPenaliteTirRow); the columns
    // `chrono` and `time` must exist.
    void Apply(sqlTable& table, int row, const wxString& activity, int run, myBaseRaceSettings& settings);

    const int chrono, time, total, text, penalty, bonus, event, race;

private:
    static constexpr int kUnknown = -2;
    const sqlTable& m_table;
    const int m_run;
    std::vector<int> m_stages;
};
