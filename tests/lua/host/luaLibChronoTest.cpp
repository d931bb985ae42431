// The libraries message, chrono and ranking.
#include "luaLibTestSupport.h"
#include "luaToolsTestSupport.h"
#include "sqlChrono.h"
#include "testSupport.h"

namespace
{
// Adds to the recorded lines what a script can drive or read on a sink: how often it was asked to
// appear, its progression text and whether work goes on.
class ShowingSink : public RecordingSink
{
public:
    bool Show(bool show) override
    {
        // Show(false) leaves the count unchanged, so the tests count requests to appear, not the
        // present visibility.
        shown += show ? 1 : 0;
        return true;
    }
    void SetProgression(const wxString& text) override { progression = text; }
    wxString GetProgression() const override { return progression; }
    void SetCancelled(bool value) override { cancelled = value; }
    bool IsRunning() const override { return !cancelled; }
    int shown = 0;
    wxString progression;
    bool cancelled = false;
};
} // namespace

TEST_F(LuaLibTest, MessageWritesToTheHandedSink)
{
    ShowingSink sink;
    luaTools::PushMessage(L, &sink);
    lua_setglobal(L, "out");
    AssertCounter asserts;
    EXPECT_EQ(Value("out:AddLine('plain'), out:AddLineInfo('info', false), out:AddLineSuccess('done', true)"),
              "true true true");
    // Three lines were added but only AddLineSuccess passed true, so the sink was asked to appear
    // once.
    EXPECT_EQ(sink.shown, 1);
    // A warning never shows the sink; an error does when asked.
    EXPECT_EQ(Value("out:AddLineWarning('careful', true)"), "true");
    EXPECT_EQ(sink.shown, 1);
    EXPECT_EQ(Value("out:AddLineError('broken', true)"), "true");
    EXPECT_EQ(sink.shown, 2);
    // Three lines from the first expression, then the warning and the error. They are stored in
    // call order, so index i also has to carry type i.
    ASSERT_EQ(sink.lines.size(), 5u);
    const int types[] = {0, 1, 2, 3, 4};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(sink.lines[i].second, types[i]) << i;
    EXPECT_EQ(sink.Text(4), "broken");
    EXPECT_EQ(Value("out:SetProgression('50 %'), out:IsRunning()"), "true true");
    EXPECT_EQ(sink.GetProgression(), "50 %");
    sink.SetCancelled(true);
    // The function form takes the sink as its argument and reads the same flag as out:IsRunning();
    // a cancel made in C++ is seen by the script at its next call.
    EXPECT_EQ(Value("message.IsRunning(out)"), "false");
    EXPECT_EQ(Value("out:Clear()"), "true");
    EXPECT_TRUE(sink.lines.empty());
    // Calls with a sink raise no assert, so the three counted below come from the calls made
    // without one.
    EXPECT_EQ(asserts.Count(), 0);

    // No sink: lines are refused, a polling loop runs on.
    EXPECT_EQ(Value("message.IsRunning(), message.AddLine(), message.AddLine({}), message.Clear(1)"),
              "true false false false");
    EXPECT_EQ(asserts.Count(), 3);
}

TEST_F(LuaLibTest, ChronoStatusesAndOrders)
{
    // The status codes are taken from sqlChrono, so the expected texts follow its values; only OK
    // and KO are fixed here, as 1 and -1.
    const std::string dnf = std::to_string(sqlChrono::GetDnf());
    const std::string dns = std::to_string(sqlChrono::GetDns());
    const std::string dsq = std::to_string(sqlChrono::GetDsq());
    EXPECT_EQ(Value("chrono.OK, chrono.KO, chrono.DNF, chrono.DNS, chrono.DSQ"),
              "i1 i-1 i" + dnf + " i" + dns + " i" + dsq);
    // Between two statuses the one with the lower OrderKey wins. The winner is worked out here and
    // checked with both argument orders, so the position of an argument must not matter.
    const int first = sqlChrono::OrderKey(sqlChrono::GetDnf()) < sqlChrono::OrderKey(sqlChrono::GetDns())
                          ? sqlChrono::GetDnf()
                          : sqlChrono::GetDns();
    // Min and Max compare times first: OK is 1 but counts as a status, so 3000 beats it. Numeric
    // strings are converted and other texts skipped, hence 4500 for ('4500', 'x') and -1 when
    // nothing usable is left. Sum gives the status instead of a total as soon as one is among its
    // arguments: 1000, DSQ, 2000 gives DSQ, not 3000.
    const EvalCase cases[] = {
        {"chrono.Status(5000)", "'ok'"},
        {"chrono.Status(chrono.DNF)", "'dnf'"},
        {"chrono.Order(chrono.DSQ)", "i104"},
        {"chrono.Order(0)", "i900"},
        // A real time beats zero and every status.
        {"chrono.Min(3000, chrono.DNF, 2500)", "i2500"},
        {"chrono.Max(3000, chrono.DNF, 2500)", "i3000"},
        {"chrono.Min(0, 61000)", "i61000"},
        {"chrono.Min(61000, 0)", "i61000"},
        {"chrono.Max(0, 61000)", "i61000"},
        {"chrono.Min(chrono.OK, 3000)", "i3000"},
        {"chrono.Min(chrono.DNF, 0)", "i0"},
        {"chrono.Min('4500', 'x')", "i4500"},
        {"chrono.Min()", "i-1"},
        {"chrono.Max()", "i-1"},
        {"chrono.Min('abc')", "i-1"},
        {"chrono.Min(chrono.DNF, chrono.DNS)", ("i" + std::to_string(first)).c_str()},
        {"chrono.Min(chrono.DNS, chrono.DNF)", ("i" + std::to_string(first)).c_str()},
        {"chrono.Sum(1000, 2000)", "i3000"},
        {"chrono.Sum(1000, chrono.DSQ, 2000)", ("i" + dsq).c_str()},
        {"chrono.Sum()", "i0"},
    };
    for (const EvalCase& c : cases)
        EXPECT_EQ(Value(c.expression), c.expected) << c.expression;

    AssertCounter asserts;
    // Status wants exactly one number: no argument, two arguments and a numeric string each give
    // nil and one assert.
    EXPECT_EQ(Value("chrono.Status(), chrono.Status(1, 2), chrono.Status('5')"), "nil nil nil");
    EXPECT_EQ(asserts.Count(), 3);
    // A fraction is no valid time, so 2.5 gets the same order as -1.
    EXPECT_EQ(Value("chrono.Order(2.5)"), "i" + std::to_string(sqlRankingStatus::Order(-1)));
}

TEST_F(LuaLibTest, RankingCodesAndLabels)
{
    // Code accepts the status word, the chrono integer or that integer as text, and a real time
    // such as 4200 gives 'OK'. Words are matched by case: 'DNF' is unknown and gives an empty
    // text, not nil.
    const EvalCase cases[] = {
        {"ranking.Code('dnf')", "'ABD'"},
        {"ranking.Code(chrono.DNF)", "'ABD'"},
        {"ranking.Code(tostring(chrono.DNF))", "'ABD'"},
        {"ranking.Code('DNF')", "''"},
        {"ranking.Label('dns')", "'Absent'"},
        {"ranking.CodeInter('dns')", "'DNS'"},
        {"ranking.LabelInter('dsq')", "'Disqualified'"},
        {"ranking.Code(4200)", "'OK'"},
    };
    for (const EvalCase& c : cases)
        EXPECT_EQ(Value(c.expression), c.expected) << c.expression;
    AssertCounter asserts;
    // Nil marks a wrong call (no argument, a table, two arguments), which keeps it apart from the
    // empty text of an unknown status.
    EXPECT_EQ(Value("ranking.Code(), ranking.Label({}), ranking.CodeInter('a', 'b')"), "nil nil nil");
    EXPECT_EQ(asserts.Count(), 3);
}
