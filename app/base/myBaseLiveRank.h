// What the live rank update keeps between impulses, for each ranking table it
// served: the indexes of the time and rank columns of the runs, of their
// intermediates and of the totals, the group columns, each run's penalty
// columns and the race settings of the penalties. A table's entry is checked
// on every use (column count, and each kept index still holding its field
// under its name) and resolved again when the columns changed, so that an
// impulse looks no column up by name and sends no statement. Only the
// database object's own units include it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "myBasePenaltyColumns.h"
#include "myBaseRaceSettings.h"
#include "sqlRow.h"
#include "sqlTableFwd.h"

class sqlEngine;
class sqlField;
class sqlTable;

// The best run of one row over the run columns given (the rule of
// myBase::CalculTpsBestRow).
int32_t myBaseBestRun(const sqlTable& table, int row, const sqlIndexArray& runs);

class myBaseLiveRank
{
public:
    // A time column and the ranks it decides; -1 where the table has none.
    struct Ranked
    {
        int time = -1;
        int overall = -1;  // no group
        int category = -1; // "Categ, Sexe, Distance"
        int race = -1;     // "Code_epreuve"
    };
    struct Run
    {
        int number = 0;
        Ranked chrono; // Tps_chrono<r>: Clt_chrono<r>, Cltc_chrono<r>
        Ranked time;   // Tps<r>: Clt<r>, Cltc<r>, Clte<r>
        std::unique_ptr<myBasePenaltyColumns> penalties;
        std::vector<Ranked> inters; // Tps<r>_inter<k>: Clt.., Cltc..; as far as asked
    };
    // The entry of one table.
    class Table
    {
    public:
        explicit Table(const sqlTable& table);
        // Whether the table's columns are still those resolved.
        bool Matches(const sqlTable& table) const;
        const sqlTable* Of() const { return m_table; }

        Run& GetRun(int run);
        const Ranked& GetInter(int run, int inter);
        // Tps_chrono1..Tps_chrono<runs> (chrono) or Tps1..Tps<runs>; null,
        // with an assertion, when one of them is missing.
        const sqlIndexArray* Sources(int runs, bool chrono);

        sqlIndexArray category, race;
        Ranked chronoTotal, total, best;

    private:
        int Resolve(const wxString& name);
        Ranked Resolve(const wxString& time, const wxString& overall, const wxString& category,
                       const wxString& race = wxString());

        struct Kept
        {
            int index;
            const sqlField* field;
            wxString name;
        };
        const sqlTable* m_table;
        int m_columns;
        std::vector<Kept> m_kept;
        std::vector<std::unique_ptr<Run>> m_runs;
        int m_sourceRuns[2] = {-1, -1};
        sqlIndexArray m_sources[2];
    };

    // The entry of the table, made or made again as needed.
    Table& Of(sqlTable& table);
    // The race settings kept for the engine (forgotten when it changes).
    myBaseRaceSettings& Settings(sqlEngine* engine);
    // Tps<run> of the row recomputed from its raw time and penalties
    // (myBase::CalculTpsPenaliteTirRow); the cell is left as it was, since
    // the ranks must move from the time they were computed with.
    int32_t PenalisedTime(sqlTable& table, int row, const wxString& activity, Run& run, sqlEngine* engine);
    void Clear();

private:
    // The tables most recently served: a timing window ranks a few tables.
    static constexpr size_t kTables = 4;
    std::vector<std::unique_ptr<Table>> m_tables;
    std::unique_ptr<myBaseRaceSettings> m_settings;
    sqlEngine* m_settingsEngine = nullptr;
};
