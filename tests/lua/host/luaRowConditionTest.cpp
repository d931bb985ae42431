// Row filters by Lua expression: the three binding forms, marking, removing,
// copying and choosing rows, the best-time operations restricted by an
// expression, and expressions that fail, misbehave or reach for the system.
#include <algorithm>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>
#include <lua.hpp>
#include <wx/filename.h>
#include <wx/log.h>

#include "luaRowCondition.h"
#include "luaTools.h"
#include "luaToolsTestSupport.h"
#include "sqlChrono.h"
#include "sqlTable.h"
#include "testSupport.h"

namespace
{
// Dossard (long), Nom, Sexe (texts), Tps (chrono), Pts (double), Diff (chrono).
//   1 A F 61000 10.5
//   2 B M 59000 null
//   3 C F null  12.0
//   4 D M 65000  8.0
//   5 E F 58000  9.0
std::unique_ptr<sqlTable> Results()
{
    auto t = std::make_unique<sqlTable>("Resultat");
    t->AddColumnLong("Dossard");
    t->AddColumnChar("Nom");
    t->AddColumnChar("Sexe");
    t->AddColumnChrono("Tps");
    t->AddColumnDouble("Pts");
    t->AddColumnChrono("Diff");
    t->SetPrimary("Dossard");
    struct Row
    {
        int bib;
        const char* name;
        const char* sex;
        int time;
        double points;
    } rows[] = {{1, "A", "F", 61000, 10.5}, {2, "B", "M", 59000, -1},
                {3, "C", "F", -1, 12.0},    {4, "D", "M", 65000, 8.0},
                {5, "E", "F", 58000, 9.0}};
    for (const Row& row : rows)
    {
        const int r = t->AddRow();
        t->SetCellInt(0, r, row.bib);
        t->SetCell(1, r, row.name);
        t->SetCell(2, r, row.sex);
        if (row.time > 0)
            t->SetCellInt(3, r, row.time);
        else
            t->SetCellNull(3, r);
        if (row.points >= 0)
            t->SetCellDouble(4, r, row.points);
        else
            t->SetCellNull(4, r);
        t->SetCellNull(5, r);
    }
    return t;
}

wxString Bibs(const sqlTable& t)
{
    wxString out;
    for (int r = 0; r < t.GetNbRows(); ++r)
        out << (r ? "," : "") << t.GetCellInt(0, r);
    return out;
}

wxString States(const sqlTable& t)
{
    wxString out;
    for (int r = 0; r < t.GetNbRows(); ++r)
        out << t.GetRowState(r);
    return out;
}

wxString Ids(const sqlTable& t)
{
    wxString out;
    for (int r = 0; r < t.GetNbRows(); ++r)
        out << (r ? "," : "") << t.GetRowId(r);
    return out;
}

// Every case runs with the script interpreter's conditions; the factory
// there before (none, in a program without scripts) comes back after.
class RowConditionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_factory.emplace(sqlRowCondition::GetFactory());
        luaRowCondition::Install();
    }
    void TearDown() override { m_factory.reset(); }

    // Reported errors: each report starts with a line "ERROR ...".
    int Errors() const
    {
        int n = 0;
        for (const auto& line : sink.lines)
            n += line.first.StartsWith("ERROR") ? 1 : 0;
        return n;
    }

    RecordingSink sink;
    TestAppServices app{&sink};

private:
    std::optional<sqlRowCondition::FactoryHook::Scope> m_factory;
};
} // namespace

// ---------------------------------------------------------------- Filter

TEST_F(RowConditionTest, FilterMarksOrRemoves)
{
    struct Case
    {
        const char* expression;
        bool remove;
        int count;
        const char* bibs;
        const char* states;
    } cases[] = {
        {"$(Sexe) == 'F'", false, 3, "1,2,3,4,5", "01010"},
        {"$(Sexe) == 'F'", true, 3, "1,3,5", "000"},
        // A chunk that returns a boolean is taken as it stands.
        {"return $(Sexe) == 'F'", true, 3, "1,3,5", "000"},
        // Several rows in a row are removed, each next row taking the index.
        {"tonumber($(Dossard)) >= 4", true, 2, "4,5", "00"},
        {"$(Nom) == 'Z'", true, 0, "", ""},
        {"$(Nom) == 'Z'", false, 0, "1,2,3,4,5", "11111"},
        {"tonumber($(Dossard)) > 0", true, 5, "1,2,3,4,5", "00000"},
        // A reference with further arguments: the pattern and null text.
        {"$(Tps, '', 'x') == 'x'", false, 1, "1,2,3,4,5", "11011"},
        // The accessors of the table handle itself.
        {"self:GetCellInt('Dossard', row) % 2 == 0", false, 2, "1,2,3,4,5", "10101"},
        {"self:IsCellNull('Pts', row)", false, 1, "1,2,3,4,5", "10111"},
        {"self:GetCellPrimary('Nom', '3') == 'C' and row == 0", false, 1, "1,2,3,4,5", "01111"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expression + std::string(c.remove ? " remove" : " mark"));
        auto t = Results();
        t->SetRowsState(5);
        EXPECT_EQ(c.count, t->Filter(c.expression, c.remove));
        EXPECT_EQ(c.bibs, Bibs(*t));
        EXPECT_EQ(c.states, States(*t));
        EXPECT_EQ(0, Errors());
    }
}

TEST_F(RowConditionTest, FilterInTheCallersStateUsesItsOwnBindings)
{
    auto t = Results();
    lua_State* state = luaTools::NewRestrictedState();
    luaRowCondition::AddTableAccessors(state);
    luaTools::SetGlobalSqlTable(state, "body", t.get());
    const int top = lua_gettop(state);
    // Not rewritten and without "self": the caller provides "body".
    EXPECT_EQ(2, t->Filter("body:GetCell('Sexe', row) == 'M'", true, state));
    EXPECT_EQ("2,4", Bibs(*t));
    EXPECT_EQ(top, lua_gettop(state));
    EXPECT_EQ(2, luaTools::GetGlobalInt(state, "row", -1));
    // A cell reference is not rewritten there: "$" does not compile.
    AssertCounter asserts;
    EXPECT_EQ(-1, t->Filter("$(Sexe) == 'M'", false, state));
    EXPECT_GT(asserts.Count(), 0);
    EXPECT_EQ(top, lua_gettop(state));
    luaTools::CloseState(state);
}

TEST_F(RowConditionTest, CopyFilterGivesNewIds)
{
    auto t = Results();
    t->SetRowState(2, 3);
    std::unique_ptr<sqlTable> copy(t->CopyFilter("$(Sexe) == 'F'"));
    ASSERT_TRUE(copy);
    EXPECT_EQ("1,3,5", Bibs(*copy));
    EXPECT_EQ("1,2,3", Ids(*copy));
    EXPECT_EQ(t->GetNbColumns(), copy->GetNbColumns());
    EXPECT_EQ(t->GetPrimary(), copy->GetPrimary());
    EXPECT_EQ("1,2,3,4,5", Bibs(*t));

    AssertCounter asserts;
    std::unique_ptr<sqlTable> none(t->CopyFilter("$(Sexe) = 'F'"));
    ASSERT_TRUE(none);
    EXPECT_EQ(0, none->GetNbRows());
    EXPECT_EQ(t->GetNbColumns(), none->GetNbColumns());
    EXPECT_GT(asserts.Count(), 0);
    EXPECT_EQ(1, Errors());
}

// ---------------------------------------------------------------- bad input

TEST_F(RowConditionTest, SyntaxErrorGivesTheNeutralResultAndOneReport)
{
    struct Case
    {
        const char* name;
        std::function<bool(sqlTable&)> neutral;
    } cases[] = {
        {"Filter", [](sqlTable& t) { return t.Filter("$(Sexe) == == 'F'", true) == -1; }},
        {"CopyWhere", [](sqlTable& t) { return t.CopyWhere("return Sexe == == 'F'", &t) == nullptr; }},
        {"CopyFilter", [](sqlTable& t) {
             std::unique_ptr<sqlTable> copy(t.CopyFilter("$(Sexe) == == 'F'"));
             return copy && copy->GetNbRows() == 0;
         }},
        {"ChooseRow", [](sqlTable& t) { return t.ChooseRow("m", "c", "return Nom ..", nullptr, 0) == -1; }},
        {"CompileRowExpression", [](sqlTable& t) { return t.CompileRowExpression("return (") == nullptr; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        sink.Clear();
        RecordingPrompt prompt;
        auto t = Results();
        t->SetRowsState(5);
        EXPECT_TRUE(c.neutral(*t));
        EXPECT_EQ("1,2,3,4,5", Bibs(*t));
        EXPECT_EQ("55555", States(*t));
        EXPECT_EQ(1, Errors());
        EXPECT_TRUE(sink.Has("EvalBool"));
        EXPECT_TRUE(prompt.entries.empty());
    }
}

TEST_F(RowConditionTest, RuntimeErrorFailsOnlyThatRow)
{
    auto t = Results();
    // Row 2 has no points: "" + 0 raises an error there only.
    EXPECT_EQ(2, t->Filter("$(Pts) + 0 > 9.5"));
    EXPECT_EQ("01011", States(*t));
    EXPECT_EQ(1, Errors());
    EXPECT_TRUE(sink.Has("LUA_ERRRUN"));

    // In the column form a null cell is nil: comparing it fails that row.
    sink.Clear();
    std::unique_ptr<sqlTable> copy(t->CopyWhere("return Tps > 60000"));
    ASSERT_TRUE(copy);
    EXPECT_EQ("1,4", Bibs(*copy));
    EXPECT_EQ(1, Errors());
}

TEST_F(RowConditionTest, SystemAccessDoesNothingButFailTheRow)
{
    const wxString marker = wxFileName::CreateTempFileName("rowfilter");
    wxRemoveFile(marker);
    const wxString tries[] = {
        "os.execute('touch " + marker + "') or true",
        "io.open('" + marker + "', 'w') ~= nil",
        "load('return true')()",
        "require('os') ~= nil",
        "dofile('" + marker + "') or true",
        "loadfile('" + marker + "') ~= nil",
        "debug.getinfo(1) ~= nil",
    };
    for (const wxString& expression : tries)
    {
        SCOPED_TRACE(expression.ToStdString());
        sink.Clear();
        auto t = Results();
        const int count = t->Filter(expression);
        EXPECT_LE(count, 0);
        EXPECT_FALSE(wxFileName::FileExists(marker));
        EXPECT_EQ(5, t->GetNbRows());
    }
    // None of them is there at all.
    sink.Clear();
    auto t = Results();
    EXPECT_EQ(5, t->Filter("os == nil and io == nil and debug == nil and package == nil and load == nil and "
                           "dofile == nil and loadfile == nil and require == nil"));
    // Each row failed on its own: five reports.
    EXPECT_EQ(0, t->Filter("os.execute('touch " + marker + "')"));
    EXPECT_EQ(5, Errors());
    EXPECT_EQ("11111", States(*t));
    EXPECT_FALSE(wxFileName::FileExists(marker));
}

TEST_F(RowConditionTest, RunawayExpressionIsStoppedAndTheRowDoesNotMatch)
{
    auto t = Results();
    EXPECT_EQ(0, t->Filter("(function() while true do end end)() or true"));
    EXPECT_EQ("11111", States(*t));
    EXPECT_EQ(5, Errors());
    EXPECT_TRUE(sink.Has("limite"));
    // Catching the stop does not let the expression go on.
    sink.Clear();
    EXPECT_EQ(0, t->Filter("pcall(function() while true do end end) or true"));
}

// What an attack from a filter does against the restricted state: each row's
// evaluation ends within its limits and fails, and the filter goes on.
TEST_F(RowConditionTest, AttacksFromAFilterFailTheirRowsAndEnd)
{
    HangGuard guard(120);
    struct Attack
    {
        const char* expression;
        int matches;
    };
    const Attack attacks[] = {
        {"xpcall(function() while true do end end, function() while true do end end)", 0},
        {"setmetatable({}, {__gc = function() while true do end end}) ~= nil", 0},
        {"#string.rep('x', 1 << 31) > 0", 0},
        {"string.find(string.rep('a', 3000), '.-.-.-.-.-b') == nil", 0},
        {"(function() local s = 'x' while true do s = s .. s end end)()", 0},
        {"return (function() for i = 1, 10000 do Trace('spam') end return true end)()", 5},
    };
    for (const Attack& attack : attacks)
    {
        SCOPED_TRACE(attack.expression);
        sink.Clear();
        auto t = Results();
        EXPECT_EQ(attack.matches, t->Filter(attack.expression));
        EXPECT_EQ(t->GetNbRows(), 5);
        // One report per failed row, or each row's trace lines, capped.
        EXPECT_EQ(5 - attack.matches, Errors());
        EXPECT_LE(sink.lines.size(), 5u * 101);
    }
}

// The memory cap is a setting: an evaluation that passes it fails its row,
// the others match.
TEST_F(RowConditionTest, AnEvaluationPastTheMemoryCapFailsItsRow)
{
    const luaTools::RestrictedLimits previous = luaTools::GetRestrictedLimits();
    luaTools::RestrictedLimits limits = previous;
    limits.memory = size_t{4} << 20;
    luaTools::SetRestrictedLimits(limits);
    auto t = Results();
    // Rows 2 and 4 (bibs 2 and 4) build 6 MB, the others 60 KB.
    EXPECT_EQ(3, t->Filter("return (function() local t = {} for i = 1, 60 do t[i] = string.rep('x', $(Dossard) % 2 == 0 "
                           "and 100000 or 1000) .. i end return true end)()"));
    EXPECT_EQ("01010", States(*t));
    EXPECT_EQ(2, Errors());
    EXPECT_TRUE(sink.Has(L"limite de mémoire atteinte"));
    luaTools::SetRestrictedLimits(previous);
}

// The cell accessors answer the default outside the table: row -1 and the
// row just past the last, without touching the table.
TEST_F(RowConditionTest, CellAccessorsRefuseRowsOutsideTheTable)
{
    auto t = Results();
    struct Case
    {
        const char* expression;
        int matches;
    };
    const Case cases[] = {
        {"self:GetCell('Nom', self:GetNbRows() - 1) == 'E'", 5},
        {"self:GetCell('Nom', self:GetNbRows(), '', 'none') == 'none'", 5},
        {"self:GetCell('Nom', -1, '', 'none') == 'none'", 5},
        {"self:GetCellInt('Dossard', self:GetNbRows() - 1, -7) == 5", 5},
        {"self:GetCellInt('Dossard', self:GetNbRows(), -7) == -7", 5},
        {"self:GetCellDouble('Pts', self:GetNbRows(), -7.5) == -7.5", 5},
        {"not self:IsCellNull('Nom', self:GetNbRows())", 5},
        {"self:IsCellNull('Pts', self:GetNbRows() - 4)", 5},
        {"self:UnLoadCell('Nom', self:GetNbRows()) == nil", 5},
        {"self:GetCell(self:GetIndexColumn('Nom'), row) ~= ''", 5},
        {"self:GetCell(6, row, '', 'none') == 'none'", 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expression);
        sink.Clear();
        AssertCounter asserts;
        EXPECT_EQ(c.matches, t->Filter(c.expression)) << sink.Text(1);
        EXPECT_EQ(asserts.Count(), 0);
        EXPECT_EQ(0, Errors());
    }
}

TEST_F(RowConditionTest, WithoutAnInterpreterNothingIsSelected)
{
    auto t = Results();
    sqlRowCondition::FactoryHook::Scope none(nullptr);
    RecordingLog log;
    EXPECT_EQ(-1, t->Filter("$(Sexe) == 'F'", true));
    EXPECT_EQ(5, t->GetNbRows());
    EXPECT_EQ(1u, log.lines.size());
    EXPECT_EQ(nullptr, t->CopyWhere("return true", t.get()));
    EXPECT_EQ(5, t->GetNbRows());
    EXPECT_EQ(nullptr, t->FindBestTimeRowWhere(nullptr, 3, "true"));
    EXPECT_TRUE(t->ComputeDiffTimeWhere(t->GetRow(4), 3, 5, "true"));
    EXPECT_TRUE(t->IsCellNull(5, 0));
    EXPECT_EQ(4u, log.lines.size());
}

// ---------------------------------------------------------------- CopyWhere

TEST_F(RowConditionTest, CopyWhereIntoANewTable)
{
    auto t = Results();
    t->SetRowState(2, 3);
    t->SetRowMark(2, 7);
    t->GetRow(2)->SetStepCounter(4);
    std::unique_ptr<sqlTable> copy(t->CopyWhere("if (Sexe == 'F') then return true else return false end "));
    ASSERT_TRUE(copy);
    EXPECT_EQ("1,3,5", Bibs(*copy));
    EXPECT_EQ("1,3,5", Ids(*copy));
    EXPECT_EQ(3, copy->GetRowState(1));
    EXPECT_EQ(7, copy->GetRowMark(1));
    EXPECT_EQ(4, copy->GetRow(1)->GetStepCounter());
    EXPECT_EQ(t->GetPrimary(), copy->GetPrimary());
    // Rows added later get ids of their own.
    EXPECT_EQ(5, copy->GetRowCounter());
    EXPECT_EQ(6, copy->GetRowId(copy->AddRow()));
    EXPECT_EQ("1,2,3,4,5", Bibs(*t));
}

TEST_F(RowConditionTest, CopyWhereIntoAnotherTable)
{
    struct Case
    {
        int counter;
        int expected;
    } cases[] = {{2, 4}, {10, 10}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.counter);
        auto t = Results();
        auto other = Results();
        other->SetRowCounter(c.counter);
        sqlRowMap* map = other->AddRowMap("Dossard");
        ASSERT_TRUE(map);
        EXPECT_EQ(other.get(), t->CopyWhere("return Dossard == 2 or Dossard == 4", other.get()));
        EXPECT_EQ("2,4", Bibs(*other));
        EXPECT_EQ("2,4", Ids(*other));
        EXPECT_EQ(c.expected, other->GetRowCounter());
        // The copies are found through the target's row maps.
        EXPECT_EQ(other->GetRow(1), other->FindRowByMap("Dossard", "4"));
        EXPECT_EQ(nullptr, other->FindRowByMap("Dossard", "1"));
    }
}

TEST_F(RowConditionTest, CopyWhereIntoItself)
{
    struct Case
    {
        const char* expression;
        const char* bibs;
    } cases[] = {
        {"return Dossard > 2", "3,4,5"},
        {"return Pts ~= nil and Pts >= 9.0", "1,3,5"},
        {"return Nom == 'Z'", ""},
        {"return 1", ""}, // not a boolean: no row matches
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expression);
        auto t = Results();
        t->AddRowMap("Dossard");
        EXPECT_EQ(t.get(), t->CopyWhere(c.expression, t.get()));
        EXPECT_EQ(c.bibs, Bibs(*t));
        EXPECT_EQ(6, t->GetNbColumns());
        EXPECT_EQ(nullptr, t->FindRowByMap("Dossard", "2"));
    }
    auto t = Results();
    EXPECT_EQ(nullptr, t->CopyWhere(wxString(), t.get()));
    EXPECT_EQ(5, t->GetNbRows());
}

TEST_F(RowConditionTest, CopyWherePredicates)
{
    auto t = Results();
    const auto even = [](const sqlTable& table, int row, void* data) {
        ++*static_cast<int*>(data);
        return table.GetCellInt(0, row) % 2 == 0;
    };
    int calls = 0;
    std::unique_ptr<sqlTable> copy(t->CopyWhereFunction(even, &calls));
    ASSERT_TRUE(copy);
    EXPECT_EQ("2,4", Bibs(*copy));
    EXPECT_EQ(5, calls);

    struct Threshold
    {
        int bib;
    } threshold{3};
    const auto above = [](void* object, const sqlTable& table, int row, void*) {
        return table.GetCellInt(0, row) > static_cast<Threshold*>(object)->bib;
    };
    EXPECT_EQ(copy.get(), t->CopyWhereMethod(above, &threshold, nullptr, copy.get()));
    EXPECT_EQ("4,5", Bibs(*copy));
    // A null object selects nothing: another target is emptied, this table kept.
    EXPECT_EQ(copy.get(), t->CopyWhereMethod(above, nullptr, nullptr, copy.get()));
    EXPECT_EQ(0, copy->GetNbRows());
    EXPECT_EQ(t.get(), t->CopyWhereMethod(above, nullptr, nullptr, t.get()));
    EXPECT_EQ(5, t->GetNbRows());
    EXPECT_EQ(t.get(), t->CopyWhereMethod(above, &threshold, nullptr, t.get()));
    EXPECT_EQ("4,5", Bibs(*t));
}

// ---------------------------------------------------------------- ChooseRow and the column form

TEST_F(RowConditionTest, ChooseRowThroughThePrompt)
{
    struct Case
    {
        const char* expression;
        std::vector<int> answers;
        int result;
        std::vector<const char*> choices;
    } cases[] = {
        {"return Dossard .. ' ' .. Nom", {2}, 2, {"1 A", "2 B", "3 C", "4 D", "5 E"}},
        {"return Dossard", {-1}, -1, {"1", "2", "3", "4", "5"}},
        // Neither a string nor an integer: an empty text.
        {"return Pts", {0}, 0, {"", "", "", "", ""}},
        {"return Tps", {4}, 4, {"61000", "59000", "", "65000", "58000"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expression);
        RecordingPrompt prompt;
        prompt.answers = c.answers;
        auto t = Results();
        EXPECT_EQ(c.result, t->ChooseRow(L"Choisir un concurrent", "Choix", c.expression, nullptr, 1));
        ASSERT_EQ(1u, prompt.entries.size());
        EXPECT_EQ(L"Choisir un concurrent", prompt.entries[0].text);
        EXPECT_EQ("Choix", prompt.entries[0].caption);
        ASSERT_EQ(c.choices.size(), prompt.entries[0].choices.size());
        for (size_t i = 0; i < c.choices.size(); ++i)
            EXPECT_EQ(c.choices[i], prompt.entries[0].choices[i]);
    }
    RecordingPrompt prompt;
    auto t = Results();
    EXPECT_EQ(-1, t->ChooseRow("m", "c", wxString(), nullptr, 0));
    EXPECT_TRUE(prompt.entries.empty());
}

TEST_F(RowConditionTest, CompiledColumnFormRowByRow)
{
    auto t = Results();
    AssertCounter emptyExpression;
    EXPECT_EQ(nullptr, t->CompileRowExpression(wxString()));
    EXPECT_GT(emptyExpression.Count(), 0);

    std::unique_ptr<sqlRowCondition> condition = t->CompileRowExpression("return Sexe == 'M'");
    ASSERT_TRUE(condition);
    wxString matches;
    for (int r = 0; r < t->GetNbRows(); ++r)
        matches << (t->EvalRowCondition(condition.get(), r) ? "1" : "0");
    EXPECT_EQ("01010", matches);

    std::unique_ptr<sqlRowCondition> text = t->CompileRowExpression(L"return Nom .. '\u00e9'");
    ASSERT_TRUE(text);
    EXPECT_EQ(L"C\u00e9", t->EvalRowText(text.get(), 2));
    // A text result asked as a condition: false, with an assertion.
    AssertCounter asserts;
    EXPECT_FALSE(t->EvalRowCondition(text.get(), 2));
    EXPECT_GT(asserts.Count(), 0);
    // The globals of a row do not survive into the next: null is nil again.
    std::unique_ptr<sqlRowCondition> points = t->CompileRowExpression("return Pts == nil");
    EXPECT_FALSE(t->EvalRowCondition(points.get(), 0));
    EXPECT_TRUE(t->EvalRowCondition(points.get(), 1));
    EXPECT_FALSE(t->EvalRowCondition(points.get(), 2));
}

// ---------------------------------------------------------------- best times restricted by an expression

TEST_F(RowConditionTest, BestTimeAndDifferencesWhere)
{
    struct Case
    {
        const char* expression;
        int bestBib; // 0: none
        const char* diffs;
    } cases[] = {
        {"body:GetCell('Sexe', row) == 'M'", 2, "-,0,-,6000,-"},
        {"body:GetCell('Sexe', row) == 'F'", 5, "3000,-,-,-,0"},
        // Unreadable: every row counts.
        {"body:GetCell('Sexe', row) == == 'F'", 5, "3000,1000,-,7000,0"},
        {"body:GetCell('Nom', row) == 'Z'", 0, "-,-,-,-,-"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expression);
        auto t = Results();
        sqlRow* best = t->FindBestTimeRowWhere(nullptr, 3, c.expression);
        EXPECT_EQ(c.bestBib, best ? t->GetRowCellInt(best, 0) : 0);
        // The same expression picks the rows that get a difference; the
        // others keep their cell (here: null, shown "-").
        EXPECT_TRUE(t->ComputeDiffTimeWhere(best, 3, 5, c.expression));
        wxString diffs;
        for (int r = 0; r < t->GetNbRows(); ++r)
            diffs << (r ? "," : "") << (t->IsCellNull(5, r) ? wxString("-") : wxString() << t->GetCellInt(5, r));
        EXPECT_EQ(c.diffs, diffs);
        EXPECT_EQ(best, t->GetBestTimeRow(nullptr, "Tps", c.expression));
    }
    auto t = Results();
    EXPECT_EQ(t->GetRow(4), t->FindBestTimeRowWhere(nullptr, 3, wxString()));
    EXPECT_EQ(t->GetRow(1), t->FindBestTimeRowWhere(t->GetRow(4), 3, "body:GetCell('Sexe', row) ~= 'x'"));
}

// ---------------------------------------------------------------- ranking restricted by an expression

TEST_F(RowConditionTest, RankRowsWhere)
{
    struct Case
    {
        const char* expression;
        bool keepOrder;
        const char* bibs;  // row order afterwards
        const char* ranks; // by bib 1..5, "-" null
    } cases[] = {
        {"return Sexe == 'F'", false, "5,2,1,4,3", "2,9,-,9,1"},
        {"return Sexe == 'F'", true, "1,2,3,4,5", "2,9,-,9,1"},
        {"return Sexe == 'M'", true, "1,2,3,4,5", "9,1,9,2,9"},
        // Every row takes part when the expression is empty or unreadable.
        {"", true, "1,2,3,4,5", "3,2,-,4,1"},
        {"return Sexe == == 'F'", true, "1,2,3,4,5", "3,2,-,4,1"},
        // A row whose evaluation fails does not take part.
        {"return Pts > 9", true, "1,2,3,4,5", "1,9,-,9,9"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expression + std::string(c.keepOrder ? " kept" : ""));
        auto t = Results();
        const int rank = t->AddColumnRanking("Clt");
        for (int r = 0; r < t->GetNbRows(); ++r)
            t->SetCellInt(rank, r, 9);
        const int columns = t->GetNbColumns();
        t->RankRowsWhere("Clt", "Tps", c.keepOrder, c.expression);
        EXPECT_EQ(c.bibs, Bibs(*t));
        EXPECT_EQ(columns, t->GetNbColumns());
        wxString ranks;
        for (int bib = 1; bib <= 5; ++bib)
        {
            const int r = t->GetIndexRowInt(0, bib);
            ranks << (bib > 1 ? "," : "")
                  << (t->IsCellNull(rank, r) ? wxString("-") : wxString() << t->GetCellInt(rank, r));
        }
        EXPECT_EQ(c.ranks, ranks);
    }
    // Without an interpreter no row takes part.
    auto t = Results();
    const int rank = t->AddColumnRanking("Clt");
    t->SetCellInt(rank, 0, 9);
    sqlRowCondition::FactoryHook::Scope none(nullptr);
    RecordingLog log;
    t->RankRowsWhere(rank, "Tps", true, "return true");
    EXPECT_EQ(9, t->GetCellInt(rank, 0));
    EXPECT_EQ(1u, log.lines.size());
}

// ---------------------------------------------------------------- runs of rows

// A run of rows answers as the rows one by one: the same answers, the same
// reports, and it ends after the first row that failed.
TEST_F(RowConditionTest, ARunOfRowsAnswersAsTheRowsOneByOne)
{
    struct Case
    {
        const char* expression;
        int evaluated; // rows up to the first failed one
    };
    const Case cases[] = {
        {"$(Sexe) == 'F'", 5},
        {"$(Nom):In('B', 'D', 'E')", 5},
        {"$(Pts) + 0 > 9.5", 2}, // row 2 has no points
        {"tonumber($(Dossard)) == 4 and (function() while true do end end)() or tonumber($(Dossard)) < 3", 4},
        {"tonumber($(Dossard)) == 3 and error('refus') or true", 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expression);
        auto t = Results();
        RecordingSink single, run;
        auto one = sqlRowCondition::Compile(t.get(), c.expression, sqlRowCondition::Binding::Self, nullptr, &single);
        auto all = sqlRowCondition::Compile(t.get(), c.expression, sqlRowCondition::Binding::Self, nullptr, &run);
        ASSERT_TRUE(one && all);
        std::vector<char> expected;
        for (int row = 0; row < c.evaluated; ++row)
            expected.push_back(one->Matches(row) ? 1 : 0);
        std::vector<char> answers(5, 7);
        EXPECT_EQ(c.evaluated, all->MatchesRows(0, 5, answers.data()));
        answers.resize(static_cast<size_t>(c.evaluated));
        EXPECT_EQ(expected, answers);
        ASSERT_EQ(single.lines.size(), run.lines.size());
        for (size_t i = 0; i < run.lines.size(); ++i)
            EXPECT_EQ(single.Text(i), run.Text(i));
    }
}

// Every row of a run has the instruction budget of a call of its own.
TEST_F(RowConditionTest, EachRowOfARunHasItsOwnInstructionBudget)
{
    const luaTools::RestrictedLimits previous = luaTools::GetRestrictedLimits();
    luaTools::RestrictedLimits limits = previous;
    limits.instructions = 20000;
    luaTools::SetRestrictedLimits(limits);
    auto t = Results();
    // About 8,000 instructions a row, 40,000 for the five; bib 4 needs twice
    // the budget alone.
    auto condition = sqlRowCondition::Compile(
        t.get(), "return (function() local n = 0 for i = 1, tonumber($(Dossard)) == 4 and 20000 or 2000 do n = n + i end "
                 "return n > 0 end)()",
        sqlRowCondition::Binding::Self, nullptr, &sink);
    luaTools::SetRestrictedLimits(previous);
    ASSERT_TRUE(condition);
    std::vector<char> answers(5, 7);
    EXPECT_EQ(4, condition->MatchesRows(0, 5, answers.data()));
    EXPECT_EQ((std::vector<char>{1, 1, 1, 0, 7}), answers);
    EXPECT_EQ(1, Errors());
    EXPECT_TRUE(sink.Has("limite d'instructions"));
}

// The processor-time limit covers a whole run: a run that passes it gives
// the interrupted row a call of its own, so rows that each keep within the
// limit all match.
TEST_F(RowConditionTest, ARunPastTheTimeLimitGivesTheInterruptedRowACallOfItsOwn)
{
    const char* expression = "return (function() local n = 0 for i = 1, 3000000 do n = n + i end return n > 0 end)()";
    const luaTools::RestrictedLimits previous = luaTools::GetRestrictedLimits();
    luaTools::RestrictedLimits limits = previous;
    limits.instructions = 0;
    luaTools::SetRestrictedLimits(limits);
    sqlTable t("Dix");
    t.AddColumnLong("Dossard");
    for (int i = 1; i <= 10; ++i)
        t.SetCellInt(0, t.AddRow(), i);
    // One row's processor time sets the limit: four rows' worth, below the
    // ten rows of the run.
    auto timing = sqlRowCondition::Compile(&t, expression, sqlRowCondition::Binding::Self, nullptr, &sink);
    ASSERT_TRUE(timing);
    const std::clock_t start = std::clock();
    ASSERT_TRUE(timing->Matches(0));
    const double rowMs = 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    limits.milliseconds = std::max(4, static_cast<int>(4 * rowMs));
    luaTools::SetRestrictedLimits(limits);
    auto condition = sqlRowCondition::Compile(&t, expression, sqlRowCondition::Binding::Self, nullptr, &sink);
    luaTools::SetRestrictedLimits(previous);
    ASSERT_TRUE(condition);
    std::vector<char> answers(10, 7);
    EXPECT_EQ(10, condition->MatchesRows(0, 10, answers.data()));
    EXPECT_EQ(std::vector<char>(10, 1), answers);
    EXPECT_EQ(0, Errors());
}
