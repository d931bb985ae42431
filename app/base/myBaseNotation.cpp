// Judged races (slopestyle, halfpipe, big air): the judges' marks make a run
// score, run scores a course score, course scores the overall score; each
// score is ranked with a tie tolerance, a run or course split between even
// and odd bibs when its settings ask for it.
//
// The settings of each course are the rows of Info_Notation_Slopestyle,
// made anew for every build. Runs and judges are held between 1 and 20, for
// the columns and for the scoring alike: a run the table has no column for
// is no score.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "advTools.h"
#include "myBase.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace
{
// Display only: the cells keep the full double, and sums and ranks are made from that, not from
// the one decimal shown.
constexpr const char* kNotationFormat = "%-.1lf";
// Scores are sums and averages of doubles, so two equal results may differ in their last bits.
// Anything within this distance counts as a tie.
constexpr double kNotationTolerance = 0.001;

// Loading, scoring and display all pass their counts through here, so that they agree on which
// columns exist. A setting of 0 becomes 1, and 25 becomes 20.
int NotationClamp(int n)
{
    return std::clamp(n, 1, 20);
}

// Builds the column name that ties loading, scoring, ranking and display together: (2, 1, 3) gives
// "Notation_C2_M1_J3", (2, 1) the run score, (2) the course score and 0 the overall "Notation". A
// judge without a run is ignored. Rank columns add "_Clt" or "_Cltc" to these names.
wxString NotationName(int course, int run = 0, int judge = 0)
{
    if (course <= 0)
        return "Notation";
    wxString name = wxString::Format("Notation_C%d", course);
    if (run > 0)
        name += wxString::Format("_M%d", run);
    if (run > 0 && judge > 0)
        name += wxString::Format("_J%d", judge);
    return name;
}

// A score as a double, or nothing when its cell is empty or missing.
bool NotationValue(const sqlTable& table, int column, int row, double& value)
{
    if (column < 0 || table.IsCellNull(column, row))
        return false;
    value = table.GetCellDouble(column, row, 0.0);
    return true;
}

// A missing score is stored as null rather than 0, so that the next level up can tell "no score"
// from a real zero.
void NotationStore(sqlTable& table, int column, int row, bool present, double value)
{
    if (!present)
        table.SetCellNull(column, row);
    else
        table.SetCellDouble(column, row, value);
}

// The sum of the first n of the present values, highest first; nothing
// when fewer than n are present.
bool NotationBest(std::vector<double> values, int n, double& sum)
{
    if (static_cast<int>(values.size()) < n)
        return false;
    // The vector was passed by value, so the sort leaves the caller's untouched. With 80, 92 and
    // 85 and n = 2, the sum is 92 + 85 = 177.
    std::sort(values.begin(), values.end(), std::greater<double>());
    sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += values[static_cast<size_t>(i)];
    return true;
}

// A setting of course c (row c - 1).
int NotationSettingInt(const sqlTable& info, int course, const char* column, int def)
{
    return info.GetCellIntByName(column, course - 1, def);
}
} // namespace

// Builds the ranking table of one race from a copy of Resultat, so the added columns and removed
// rows do not touch the base's own table. The caller owns the result; it is null when Resultat is
// missing.
sqlTable* myBase::CreateTableRankingSlopestyle(int race)
{
    sqlTable* results = GetTable("Resultat");
    if (!advTools::Assert(results != nullptr))
        return nullptr;
    auto owned = std::make_unique<sqlTable>(*results, true, true, true, true);
    sqlTable& table = *owned;
    table.SetName("ranking");
    AddColumnCodeEpreuve(&table, GetTable("Epreuve"), GetTable("Categorie"));
    const int raceColumn = table.GetIndexColumn("Code_epreuve");
    // Rows are removed from the last to the first, so a removal does not shift those still to be
    // examined.
    for (int row = table.GetNbRows() - 1; row >= 0; --row)
        if (table.GetCellInt(raceColumn, row, -1) != race)
            table.RemoveRowAt(row, 1);
    AddColumnIdentite(&table);

    // The settings must be in place under this name before the two calls below, which find them
    // through GetTable. Removing the old table first keeps the settings of another race from being
    // used.
    RemoveTable("Info_Notation_Slopestyle");
    auto* info = new sqlTable("Info_Notation_Slopestyle");
    LoadInfoNotationSlopestyle(info, race);
    AddTable(info);

    // Loading comes first because it creates the columns that the calculation reads and writes.
    LoadNotationSlopestyle(&table);
    CalculNotationSlopestyle(&table);
    return owned.release();
}

// Adds the score columns the settings call for, then fills them from the rows of
// Resultat_Notation. Existing columns are kept, so a second call on the same table adds none
// twice.
void myBase::LoadNotationSlopestyle(sqlTable* table)
{
    const sqlTable* info = GetTable("Info_Notation_Slopestyle");
    if (!advTools::Assert(table != nullptr && info != nullptr))
        return;
    // Score columns go through AddColumnsNotationClt, as they are ranked; a judge's mark is not,
    // and gets a plain column below.
    const auto add = [this, table](const wxString& name, const wxString& label) {
        if (table->GetIndexColumn(name) >= 0)
            return;
        AddColumnsNotationClt(table, name, kNotationFormat);
        table->SetColumnLabelByName(name, label);
    };
    for (int c = 1; c <= info->GetNbRows(); ++c)
    {
        const int runs = NotationClamp(NotationSettingInt(*info, c, "Nb_manche", 2));
        const int judges = NotationClamp(NotationSettingInt(*info, c, "Nb_juge", 5));
        for (int r = 1; r <= runs; ++r)
        {
            for (int j = 1; j <= judges; ++j)
            {
                const wxString name = NotationName(c, r, j);
                if (table->GetIndexColumn(name) >= 0)
                    continue;
                const int column = table->AddColumnDouble(name);
                table->SetColumnLabel(column, wxString::Format("J%d", j));
                table->SetColumnWidth(column, 3);
                table->SetColumnFormat(column, kNotationFormat);
            }
            add(NotationName(c, r), wxString::Format("R%d", r));
        }
        add(NotationName(c), wxString::Format("C%d", c));
    }
    if (table->GetIndexColumn("Notation") < 0)
    {
        add("Notation", "Score");
        table->SetColumnWidthByName("Notation", 5);
    }

    sqlTable* marks = LoadTableEpreuve("Resultat_Notation", GetCodeEvenement(), 0);
    if (!marks)
        return;
    // Sorting by competitor keeps each one's marks together, so the row of the target table is
    // looked up once per competitor and not once per mark.
    marks->OrderBy("Code_coureur, Code_course, Code_manche, Code_juge");
    const int code = marks->GetIndexColumn("Code_coureur");
    wxString previous;
    int target = -1;
    for (int m = 0; m < marks->GetNbRows(); ++m)
    {
        const wxString competitor = marks->GetCell(code, m);
        // The test on m covers a first code that is empty and would equal the initial previous.
        if (m == 0 || competitor != previous)
            target = table->GetIndexRowByName("Code_coureur", competitor);
        previous = competitor;
        // The marks were loaded for the event, while the table may hold a single race: competitors
        // it does not contain are passed over.
        if (target < 0)
            continue;
        const int course = marks->GetCellIntByName("Code_course", m, 0);
        const int run = marks->GetCellIntByName("Code_manche", m, 0);
        const int judge = marks->GetCellIntByName("Code_juge", m, 0);
        wxString name;
        bool ranks = true;
        // A negative code marks a score of a higher level. Course 1, run 2, judge -1 is the score
        // of run 2, "Notation_C1_M2"; run -1 is the score of course 1; course -1 is the overall
        // score.
        if (course < 0)
            name = "Notation";
        else if (run < 0)
            name = NotationName(course);
        else if (judge < 0)
            name = NotationName(course, run);
        else
        {
            name = NotationName(course, run, judge);
            // A judge's mark has no rank columns, so the copying of ranks below is skipped for it.
            ranks = false;
        }
        const int score = table->GetIndexColumn(name);
        // A run or judge beyond the number set for the course has no column, and its mark is
        // dropped here.
        if (score < 0)
            continue;
        double value = 0.0;
        const bool present = NotationValue(*marks, marks->GetIndexColumn("Note"), m, value);
        NotationStore(*table, score, target, present, value);
        if (!ranks)
            continue;
        for (const char* suffix : {"_Clt", "_Cltc"})
        {
            const int column = table->GetIndexColumn(name + suffix);
            // The stored ranks bear the same names without the underscore: "_Clt" is read from
            // "Clt", "_Cltc" from "Cltc".
            const int stored = marks->GetIndexColumn(wxString(suffix).Mid(1));
            if (column < 0)
                continue;
            if (marks->IsCellNull(stored, m))
                table->SetCellNull(column, target);
            else
                table->SetCellInt(column, target, marks->GetCellInt(stored, m, -1));
        }
    }
}

// Scores every row first and ranks afterwards, since a rank compares a row with all the others.
// The columns must already exist, which is the work of LoadNotationSlopestyle.
bool myBase::CalculNotationSlopestyle(sqlTable* table)
{
    const sqlTable* info = GetTable("Info_Notation_Slopestyle");
    if (!table || !info)
        return false;
    const int total = GetEvenementParametreInt("TYPE_CLT_TOTAL", 2);
    const int courses = info->GetNbRows();
    for (int row = 0; row < table->GetNbRows(); ++row)
    {
        // Within a row the order matters: the course score reads the run scores just written, and
        // the overall score reads the course scores.
        for (int c = 1; c <= courses; ++c)
        {
            const int runs = NotationClamp(NotationSettingInt(*info, c, "Nb_manche", 2));
            const int judges = NotationClamp(NotationSettingInt(*info, c, "Nb_juge", 5));
            const int runType = NotationSettingInt(*info, c, "Type_clt_manche", 0);
            const wxString totalType = info->GetCellByName("Type_total_manche", c - 1);
            for (int r = 1; r <= runs; ++r)
                CalculNotationManche(table, row, c, r, judges, runType, totalType);
            CalculNotationCourse(table, row, c, runs, NotationSettingInt(*info, c, "Type_clt_course", 2));
        }
        CalculNotationTotal(table, row, info, total);
    }
    for (int c = 1; c <= courses; ++c)
    {
        const int runs = NotationClamp(NotationSettingInt(*info, c, "Nb_manche", 2));
        // Run 0 stands for the course as a whole, both for the cut setting and for the ranking.
        // The overall ranking after this loop is not split.
        for (int r = 1; r <= runs; ++r)
            CalculClassementNotation(table, c, r, HasCutSlopestyle(c, r));
        CalculClassementNotation(table, c, 0, HasCutSlopestyle(c, 0));
    }
    CalculClassementNotation(table, 0, 0, false);
    return true;
}

// ---------------------------------------------------------------- run scores

bool myBase::CalculNotationManche(sqlTable* table, int row, int course, int run, int judges, int runType,
                                  const wxString& totalType)
{
    // A positive type is the number of middle marks to keep; otherwise the marks of all judges are
    // counted.
    return runType > 0 ? CalculNotationMancheJuges(table, row, course, run, judges, runType, totalType)
                       : CalculNotationMancheSomme(table, row, course, run, judges, totalType);
}

// Needs the mark of each judge: a single missing one makes the run score null, not a smaller sum.
// The loop stops at the first gap. Type "A" stores the average, any other the sum: 80, 85 and 90
// give 85 or 255.
bool myBase::CalculNotationMancheSomme(sqlTable* table, int row, int course, int run, int judges,
                                       const wxString& totalType)
{
    const int score = table ? table->GetIndexColumn(NotationName(course, run)) : -1;
    if (score < 0)
        return false;
    double sum = 0.0;
    bool complete = judges >= 1;
    for (int j = 1; complete && j <= judges; ++j)
    {
        double mark = 0.0;
        complete = NotationValue(*table, table->GetIndexColumn(NotationName(course, run, j)), row, mark);
        sum += mark;
    }
    NotationStore(*table, score, row, complete, totalType == "A" ? sum / judges : sum);
    return true;
}

// Needs only as many marks as are counted, so a missing judge can be made up for by the others. A
// count above the number of judges can never be met and leaves the score null.
bool myBase::CalculNotationMancheJuges(sqlTable* table, int row, int course, int run, int judges, int counted,
                                       const wxString& totalType)
{
    const int score = table ? table->GetIndexColumn(NotationName(course, run)) : -1;
    if (score < 0)
        return false;
    std::vector<double> marks;
    for (int j = 1; j <= judges; ++j)
    {
        double mark = 0.0;
        if (NotationValue(*table, table->GetIndexColumn(NotationName(course, run, j)), row, mark))
            marks.push_back(mark);
    }
    const int present = static_cast<int>(marks.size());
    if (present < counted)
    {
        table->SetCellNull(score, row);
        return true;
    }
    // The middle marks: as many highest as lowest left out (one more lowest
    // when the count left out is odd).
    std::sort(marks.begin(), marks.end(), std::greater<double>());
    // With 90, 88, 85, 80 and 70 and three counted, skip is 1: 90 and 70 fall out, the sum is 253.
    // With only the first four present, skip is 0 and just the 80 is left out.
    const int skip = (present - counted) / 2;
    double sum = 0.0;
    for (int i = skip; i < skip + counted; ++i)
        sum += marks[static_cast<size_t>(i)];
    // The average divides by the marks counted, not by the marks present, so it stays comparable
    // between runs with different numbers of marks.
    table->SetCellDouble(score, row, totalType == "A" ? sum / counted : sum);
    return true;
}

// ---------------------------------------------------------------- course and overall scores

bool myBase::CalculNotationCourse(sqlTable* table, int row, int course, int runs, int courseType)
{
    // A positive type is the number of best runs to add; otherwise all runs are added.
    return courseType > 0 ? CalculNotationCourseMeilleures(table, row, course, runs, courseType)
                          : CalculNotationCourseSomme(table, row, course, runs);
}

// Each run must have a score: with three runs set and two scored, the course score stays null. The
// run scores must have been calculated before.
bool myBase::CalculNotationCourseSomme(sqlTable* table, int row, int course, int runs)
{
    const int score = table ? table->GetIndexColumn(NotationName(course)) : -1;
    if (score < 0)
        return false;
    double sum = 0.0;
    bool complete = true;
    for (int r = 1; complete && r <= runs; ++r)
    {
        double value = 0.0;
        complete = NotationValue(*table, table->GetIndexColumn(NotationName(course, r)), row, value);
        sum += value;
    }
    NotationStore(*table, score, row, complete, sum);
    return true;
}

// Adds the best counted run scores. Runs without a score are left aside, so a competitor needs
// just that many scored runs: with 70, nothing and 82 and two counted, the result is 152.
bool myBase::CalculNotationCourseMeilleures(sqlTable* table, int row, int course, int runs, int counted)
{
    const int score = table ? table->GetIndexColumn(NotationName(course)) : -1;
    if (score < 0)
        return false;
    std::vector<double> values;
    for (int r = 1; r <= runs; ++r)
    {
        double value = 0.0;
        if (NotationValue(*table, table->GetIndexColumn(NotationName(course, r)), row, value))
            values.push_back(value);
    }
    double sum = 0.0;
    const bool present = NotationBest(values, counted, sum);
    NotationStore(*table, score, row, present, sum);
    return true;
}

// The same choice one level up: a positive type adds that many best courses, otherwise all of them
// are required.
bool myBase::CalculNotationTotal(sqlTable* table, int row, const sqlTable* courses, int totalType)
{
    return totalType > 0 ? CalculNotationTotalMeilleures(table, row, courses, totalType)
                         : CalculNotationTotalSomme(table, row, courses);
}

bool myBase::CalculNotationTotalSomme(sqlTable* table, int row, const sqlTable* courses)
{
    const int score = table ? table->GetIndexColumn("Notation") : -1;
    if (score < 0 || !courses)
        return false;
    double sum = 0.0;
    bool complete = true;
    for (int c = 1; complete && c <= courses->GetNbRows(); ++c)
    {
        // A course marked "Q" is passed over before its score is read, so a missing qualification
        // score does not make the overall score null.
        if (courses->GetCellByName("Qualification", c - 1) == "Q")
            continue;
        double value = 0.0;
        complete = NotationValue(*table, table->GetIndexColumn(NotationName(c)), row, value);
        sum += value;
    }
    NotationStore(*table, score, row, complete, sum);
    return true;
}

// Gathers the scores of the courses not marked "Q" and adds the best counted ones. With fewer
// scores than that, the overall score is null.
bool myBase::CalculNotationTotalMeilleures(sqlTable* table, int row, const sqlTable* courses, int counted)
{
    const int score = table ? table->GetIndexColumn("Notation") : -1;
    if (score < 0 || !courses)
        return false;
    std::vector<double> values;
    for (int c = 1; c <= courses->GetNbRows(); ++c)
    {
        double value = 0.0;
        if (courses->GetCellByName("Qualification", c - 1) != "Q" &&
            NotationValue(*table, table->GetIndexColumn(NotationName(c)), row, value))
            values.push_back(value);
    }
    double sum = 0.0;
    const bool present = NotationBest(values, counted, sum);
    NotationStore(*table, score, row, present, sum);
    return true;
}

// ---------------------------------------------------------------- ranks

bool myBase::CalculClassementNotation(sqlTable* table, int course, int run, bool split)
{
    // Course 0 selects the overall score and run 0 the course score. The rank columns are found
    // from the same name, so they must have been added with it.
    const wxString name = course <= 0 ? NotationName(0) : NotationName(course, run > 0 ? run : 0);
    const int score = table ? table->GetIndexColumn(name) : -1;
    const int clt = table ? table->GetIndexColumn(name + "_Clt") : -1;
    const int cltc = table ? table->GetIndexColumn(name + "_Cltc") : -1;
    if (!advTools::Assert(score >= 0 && clt >= 0 && cltc >= 0))
        return false;
    if (!split)
        SetRankingTolerance(table, clt, score, wxString(), wxString(), true, kNotationTolerance, false);
    else
    {
        // Each pass writes only the rows of its own parity, and together they cover the table.
        // With bibs 1, 2, 3 and 4 scoring 90, 85, 70 and 80, bib 2 is first and 4 second among the
        // even, 1 first and 3 second among the odd.
        SetRankingTolerance(table, clt, score, "PAIR", wxString(), true, kNotationTolerance, false);
        SetRankingTolerance(table, clt, score, "IMPAIR", wxString(), true, kNotationTolerance, false);
    }
    return true;
}

// Ranks the rows that pass the filters by sorting on the value and numbering them in that order.
// Rows filtered out keep whatever rank they had, which lets several passes fill one column.
void myBase::SetRankingTolerance(sqlTable* table, int rankColumn, int valueColumn, const wxString& filter,
                                 const wxString& sex, bool keepOrder, double tolerance, bool ascending)
{
    if (!advTools::Assert(table != nullptr && rankColumn >= 0 && valueColumn >= 0 &&
                          rankColumn < table->GetNbColumns() && valueColumn < table->GetNbColumns()))
        return;
    int order = -1;
    if (keepOrder)
    {
        // The current position of each row is noted in a temporary column before the sort, which
        // is the only way back to the original order.
        order = table->AddColumnLong("IdOrder");
        for (int row = 0; row < table->GetNbRows(); ++row)
            table->SetCellInt(order, row, row);
    }
    advTools::Assert(table->GetColumnType(valueColumn) == sqlTypeDouble);
    table->OrderByColumn(valueColumn, ascending, true);

    const int bib = table->GetIndexColumn("Dossard");
    const int categ = table->GetIndexColumn("Categ");
    const int sexe = table->GetIndexColumn("Sexe");
    int counter = 0;
    int rank = -1;
    // A start far below any real score makes the first scored row open a rank of its own instead
    // of tying with nothing.
    double reference = -999999.99;
    for (int row = 0; row < table->GetNbRows(); ++row)
    {
        // "PAIR" and "IMPAIR" select on the bib, any other filter on the category. A missing bib
        // reads as 0 and so counts as even.
        if (filter == "PAIR" || filter == "IMPAIR")
        {
            const int number = table->GetCellInt(bib, row, 0);
            if ((number % 2 == 0) != (filter == "PAIR"))
                continue;
        }
        else if (!filter.empty() && table->GetCell(categ, row) != filter)
            continue;
        // An empty sex, "T" and "A" set no limit.
        if (!sex.empty() && sex != "T" && sex != "A" && table->GetCell(sexe, row) != sex)
            continue;
        ++counter;
        if (table->IsCellNull(valueColumn, row))
        {
            // A row without a value gets -1 and leaves rank and reference as they were.
            table->SetCellInt(rankColumn, row, -1);
            continue;
        }
        const double value = table->GetCellDouble(valueColumn, row, 0.0);
        // Tied rows share a rank and the next takes its position: 80, 80 and 75.5 rank 1, 1 and 3.
        // The reference stays on the first of a tie, so small gaps do not chain: after 80 and
        // 79.9995, a 79.9985 opens rank 3 though it is within tolerance of the second.
        if (std::fabs(value - reference) > tolerance)
        {
            rank = counter;
            reference = value;
        }
        table->SetCellInt(rankColumn, row, rank);
    }
    if (keepOrder)
    {
        // The order must be restored before the column that holds it is removed.
        // CalculNotationSlopestyle relies on both, as it ranks many columns of the same table in
        // turn.
        table->OrderByColumn(order, true, true);
        table->RemoveColumnAt(order);
    }
}

bool myBase::SetRankingToleranceByName(sqlTable* table, const wxString& rankColumn, const wxString& valueColumn,
                                       const wxString& filter, const wxString& sex, bool keepOrder, double tolerance,
                                       bool ascending)
{
    const int rank = table ? table->GetIndexColumn(rankColumn) : -1;
    const int value = table ? table->GetIndexColumn(valueColumn) : -1;
    if (!advTools::Assert(rank >= 0 && value >= 0))
        return false;
    SetRankingTolerance(table, rank, value, filter, sex, keepOrder, tolerance, ascending);
    return true;
}

// ---------------------------------------------------------------- the board's columns

void myBase::SetColumnsVisibleNotation(sqlTable* table)
{
    const sqlTable* info = GetTable("Info_Notation_Slopestyle");
    if (!advTools::Assert(table != nullptr))
        return;
    // A layout that already exists keeps its other columns and loses only those of scores and
    // ranks, which are added again at the end for the current settings. A table without visible
    // columns first gets the base ones.
    if (table->GetVisibleColumnsCount() > 0)
    {
        // Going backwards keeps the remaining indexes valid as columns are taken out.
        for (int i = table->GetVisibleColumnsCount() - 1; i >= 0; --i)
        {
            const wxString name = table->GetVisibleColumnName(i);
            if (name.StartsWith("Notation") || name.StartsWith("Clt"))
                table->RemoveVisibleColumnAt(i);
        }
    }
    else
    {
        for (const char* name : {"Code_coureur", "Identite", "Nation", "Equipe", "Distance"})
            if (table->GetIndexColumn(name) >= 0)
                table->AddVisibleColumn(name);
        table->SetColumnLabelByName("Distance", "Statut");
    }
    // Columns the table lacks are passed over, so this can be called before the scores have been
    // loaded.
    const auto show = [table](const wxString& name) {
        if (table->GetIndexColumn(name) >= 0)
            table->AddVisibleColumn(name);
    };
    const int courses = info ? info->GetNbRows() : 0;
    for (int c = 1; c <= courses; ++c)
    {
        const int runs = NotationClamp(NotationSettingInt(*info, c, "Nb_manche", 2));
        const int judges = NotationClamp(NotationSettingInt(*info, c, "Nb_juge", 5));
        for (int r = 1; r <= runs; ++r)
        {
            for (int j = 1; j <= judges; ++j)
                show(NotationName(c, r, j));
            show(NotationName(c, r));
            show(NotationName(c, r) + "_Clt");
        }
        // Course columns appear only when there are at least two courses; for a single one, the
        // runs are followed directly by the overall score.
        if (courses >= 2)
        {
            show(NotationName(c));
            show(NotationName(c) + "_Clt");
        }
    }
    show("Notation");
    show("Notation_Clt");
}
