// The string and table extensions, keyvalue, byte, hexa and base64.
#include <memory>

#include "luaCoreLibraries.h"
#include "luaArgs.h"
#include "luaLibTestSupport.h"
#include "sqlKeyValue.h"
#include "testSupport.h"

TEST_F(LuaLibTest, StringExtensions)
{
    // Trim works on one end, the right by default and the left with false, while TrimAll does
    // both. Replace with false stops after the first match, and an empty search text changes
    // nothing. In compares as text and by case, so 12 matches '12' but 'dnf' does not match 'DNS'.
    // Parenthesis and Suffix leave an empty text empty, so an absent value gets no stray
    // decoration.
    const EvalCase cases[] = {
        {"('  a  '):Trim()", "'  a'"},
        {"('  a  '):Trim(false)", "'a  '"},
        {"string.Trim(12)", "'12'"},
        {"('  a  '):TrimAll()", "'a'"},
        {"('a-b-c'):Replace('-', '+')", "'a+b+c'"},
        {"('a-b-c'):Replace('-', '+', false)", "'a+b-c'"},
        {"('abc'):Replace('', '+')", "'abc'"},
        {"('DNS'):In('dnf', 'dns')", "false"},
        {"('DNS'):In('DNF', 'DNS')", "true"},
        {"('12'):In(11, 12)", "true"},
        {"(''):Parenthesis()", "''"},
        {"('x'):Parenthesis()", "'(x)'"},
        {"(''):Suffix('!')", "''"},
        {"('a'):Suffix('!')", "'a!'"},
        {"('a'):Prefix('> ')", "'> a'"},
        {"(\"l'eau\"):EscapeQuote()", "'l''eau'"},
        // é in the local 8-bit set stays one byte through every function.
        {"('\\233t\\233 '):TrimAll()", "'\xe9t\xe9'"},
    };
    for (const EvalCase& c : cases)
        EXPECT_EQ(Value(c.expression), c.expected) << c.expression;

    AssertCounter asserts;
    EXPECT_EQ(Value("string.Trim({}), string.Replace('a', 'b'), string.In('a')"), "nil nil false");
    EXPECT_EQ(Value("string.Parenthesis('a', 'b'), string.Suffix('a'), string.EscapeQuote(1)"), "'' '' ''");
    // Each of the six wrong calls asserts once, though the value returned differs: nil, false for
    // the predicate In, or an empty text.
    EXPECT_EQ(asserts.Count(), 6);
}

TEST_F(LuaLibTest, TableExtensions)
{
    // Types survive the reading: "007" stays a text with its zeros, 1 becomes an integer and 2.5 a
    // float.
    EXPECT_EQ(Value("table.FromStringJSON('{\"a\": 1, \"b\": [\"007\", 2.5]}')"), "{'a'=i1,'b'={i1='007',i2=f2.5,},}");
    EXPECT_EQ(Value("table.FromStringJSON('[1, 2')"), "nil");
    EXPECT_EQ(Value("table.FromStringJSON(table.ToStringJSON({x = '\\233', n = {1, 2}}, false))"),
              "{'n'={i1=i1,i2=i2,},'x'='\xe9',}");
    // The outer parentheses keep only the first result of gsub, which also returns its number of
    // replacements. Blanks are removed so that the layout chosen by the writer does not matter.
    EXPECT_EQ(Value("(table.ToStringJSON({1, 2}, false):gsub('%s', ''))"), "'[1,2]'");
    // Compares one write and read with two: the first pass may reshape the table, but a second
    // must change nothing more.
    EXPECT_EQ(Value("table.FromStringXML(table.ToStringXML({a = '1', b = {c = '2'}}))"),
              Value("table.FromStringXML(table.ToStringXML(table.FromStringXML(table.ToStringXML({a = '1', b = "
                    "{c = '2'}}))))"));
    EXPECT_EQ(Value("table.FromStringXML('<a><b></a>')"), "nil");
    // The source comes first and the destination second. keep survives, x goes from 0 to 2, and y
    // arrives as a table that can be written through t.
    EXPECT_EQ(Value("(function() local t = {keep = 1, x = 0}; local ok = table.CopyTo({x = 2, y = {3}}, t); "
                    "t.y[1] = 4; return ok, t end)()"),
              "true {'keep'=i1,'x'=i2,'y'={i1=i4,},}");
    AssertCounter asserts;
    EXPECT_EQ(Value("table.CopyTo({}, 1), table.ToStringJSON('x'), table.FromStringJSON({})"), "false nil nil");
    EXPECT_EQ(asserts.Count(), 3);
}

TEST_F(LuaLibTest, KeyValueTexts)
{
    // Every row writes a table and reads it back. Literals are split after \xe9, \x01 and \x02
    // because a C++ hex escape takes all the hex digits that follow: "\xe9a" would be read as a
    // single escape.
    const EvalCase cases[] = {
        // Numbers come back as texts, booleans as 1 or 0; functions are passed over.
        {"keyvalue.FromString(keyvalue.ToString({n = 12, s = 'a b', t = true, f = false, fn = print}))",
         "{'f'='0','n'='12','s'='a b','t'='1',}"},
        {"keyvalue.FromString(keyvalue.ToString({name = 'L\\233a', sub = {bib = 7, club = 'CS'}}))",
         "{'name'='L\xe9" "a','sub'={'bib'='7','club'='CS',},}"},
        {"keyvalue.FromString(keyvalue.ToString({}))", "{}"},
        // Control characters of the text form travel escaped.
        {"keyvalue.FromString(keyvalue.ToString({line = 'a\\1b\\2c\\t'})).line", "'a\x01" "b\x02" "c\t'"},
    };
    for (const EvalCase& c : cases)
        EXPECT_EQ(Value(c.expression), c.expected) << c.expression;

    AssertCounter asserts;
    EXPECT_EQ(Value("keyvalue.FromString(''), keyvalue.FromString('no end mark'), keyvalue.ToString(3)"),
              "nil nil nil");
    // Only a lower bound, so a refused text may raise more than one assert on its way through the
    // parser.
    EXPECT_GE(asserts.Count(), 3);
    // A table inside a nested table cannot be written: refused rather than cut.
    EXPECT_EQ(Value("keyvalue.ToString({a = {b = {c = '1'}, d = '2'}})"), "nil");
}

TEST_F(LuaLibTest, KeyValueTextCarriesTables)
{
    sqlTable bibs("bibs");
    bibs.AddColumnChar("Nom", 20);
    bibs.AddColumnLong("Dossard");
    // SetCell takes the column, then the row. AddRow supplies the row index here, and the next
    // line relies on it being 0.
    bibs.SetCell(0, bibs.AddRow(), "Lea");
    bibs.SetCell(1, 0, "12");
    luaTools::PushSqlTable(L, &bibs);
    lua_setglobal(L, "bibs");
    // copy stays a global so that the C++ code below can fetch it by name.
    ASSERT_EQ(Eval("copy = keyvalue.FromString(keyvalue.ToString({race = 'GS', bibs = bibs}))"), "");
    EXPECT_EQ(Value("copy.race, copy.bibs ~= bibs"), "'GS' true");
    // The script owns the table read back: its collector releases it.
    lua_getglobal(L, "copy");
    lua_getfield(L, -1, "bibs");
    bool collected = false;
    const sqlTable* copy = luaTools::CheckSqlTableGC(L, -1, collected);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetName(), "bibs");
    EXPECT_EQ(copy->GetCell(0, 0), "Lea");
    EXPECT_EQ(copy->GetCell(1, 0), "12");
    // Removes copy and its field bibs; TearDown expects an empty stack.
    lua_pop(L, 2);
}

TEST_F(LuaLibTest, KeyValueConversionsOfTheHosts)
{
    sqlKeyValue arguments;
    arguments.SetText("data", "line\r");
    auto nested = new sqlKeyValue();
    nested->SetText("bib", "12");
    // nested is not deleted in this test: with ownership switched on, arguments releases it.
    arguments.SetOwnsObjects(true);
    arguments.SetKeyValue("runner", nested);
    // The conversion leaves exactly one table on the stack, read at -1 and popped by the caller.
    ASSERT_TRUE(luaLibraries::GetKeyValuePush()(L, &arguments));
    EXPECT_EQ(Canon(L, -1), "{'data'='line\r','runner'={'bib'='12',},}");
    lua_pop(L, 1);

    ASSERT_TRUE(Eval("reply = {answer = 'ok', count = 3, sub = {x = 'y'}}").empty());
    sqlKeyValue reply;
    lua_getglobal(L, "reply");
    // The opposite direction, as a host reads a script's answer: the number 3 can be fetched with
    // GetInt and the inner table becomes a nested key-value object.
    ASSERT_TRUE(luaLibraries::GetKeyValueRead()(L, -1, &reply));
    lua_pop(L, 1);
    EXPECT_EQ(reply.GetText("answer"), "ok");
    EXPECT_EQ(reply.GetInt("count"), 3);
    ASSERT_NE(reply.GetTable("sub"), nullptr);
    EXPECT_EQ(sqlKeyValue(*reply.GetTable("sub")).GetText("x"), "y");
}

TEST_F(LuaLibTest, ByteAndHexa)
{
    // byte.Sum keeps 8 bits, so 200 + 100 = 300 gives 300 - 256 = 44, and it passes over 'x'.
    // Negative hexa numbers are written as a sign and a magnitude. 4660 is 0x1234, so a width of 2
    // leaves '34'. ToInteger does not wrap at 32 bits, hence 4294967295 and not -1, and an
    // unreadable text gives 0, the same as a real zero.
    const EvalCase cases[] = {
        {"byte.Sum(200, 100)", "i44"},
        {"byte.Sum(1, 'x')", "i1"},
        {"byte.Not(1)", "i254"},
        {"byte.Not(0)", "i255"},
        {"hexa.ToString(255, 4)", "'00ff'"},
        {"hexa.ToString(-31)", "'-1f'"},
        {"hexa.ToString(0)", "'0'"},
        // Fixed widths keep the low digits, as frame fields expect.
        {"hexa.ToString(4660, 2)", "'34'"},
        {"hexa.ToString(0x1234ABCD, 4)", "'abcd'"},
        {"hexa.ToInteger('0x1F')", "i31"},
        {"hexa.ToInteger(' -1f')", "i-31"},
        {"hexa.ToInteger('ffffffff')", "i4294967295"},
        {"hexa.ToInteger('zz')", "i0"},
        {"hexa.ToInteger('')", "i0"},
    };
    for (const EvalCase& c : cases)
        EXPECT_EQ(Value(c.expression), c.expected) << c.expression;
    AssertCounter asserts;
    // byte.Sum needs at least two arguments, and hexa.ToInteger refuses the number 31 although Lua
    // could turn it into a text.
    EXPECT_EQ(Value("byte.Sum(1), byte.Not(), hexa.ToString(2.5), hexa.ToString(), hexa.ToInteger(31)"),
              "nil nil nil nil nil");
    EXPECT_EQ(asserts.Count(), 5);
}

TEST_F(LuaLibTest, Base64NumberCodes)
{
    // Two-digit codes put the high digit first: 64 = 1 * 64 + 0 gives 'BA'. Any other width gives
    // the six-digit form. 0xC3824100 has the bytes 00 41 82 C3 from the lowest; their low six bits
    // 0, 1, 2, 3 give 'ABCD', the top bits 00 01 10 make 6, 'G', and the last 11 opens 110000 =
    // 48, 'w'. When decoding, missing digits count as 0 and extra ones are ignored, as are the low
    // four bits of the sixth digit, so 'G/' equals 'Gw'.
    const EvalCase cases[] = {
        {"base64.ToString(4095, 2), base64.ToString(64, 2), base64.ToString(4096, 2)", "'//' 'BA' 'AA'"},
        // The remainder by 4096 keeps the sign; each digit takes its low 6 bits.
        {"base64.ToString(-1, 2)", "'A/'"},
        {"base64.ToString(0), base64.ToString(-1), base64.ToString()", "'AAAAAA' '/////w' '/////w'"},
        {"base64.ToString(1, 6), base64.ToString(1, 3)", "'BAAAAA' 'BAAAAA'"},
        // Each byte's low 6 bits, then the top two bits of the first three
        // bytes, then those of the last.
        {"base64.ToString(0xC3824100)", "'ABCDGw'"},
        {"base64.ToString(0x80000000), base64.ToString(0xFFFFFFFF)", "'AAAAAg' '/////w'"},
        {"base64.ToString('7', 2), base64.ToString(2.9, 2)", "'AH' 'AC'"},
        {"base64.ToInteger('/', 2), base64.ToInteger('//', 2), base64.ToInteger('BA', 2)", "i4032 i4095 i64"},
        {"base64.ToInteger('AAAAAA'), base64.ToInteger('/////w'), base64.ToInteger('')", "i0 i-1 i0"},
        {"base64.ToInteger('ABCDGw'), base64.ToInteger('ABCDG/')", "i-1014873856 i-1014873856"},
        {"base64.ToInteger('BAAAAAzz'), base64.ToInteger('B')", "i1 i1"},
        // A character of the local 8-bit set outside the digits counts as 0.
        {"base64.ToInteger('\\233/', 2), base64.ToInteger('-/', 2)", "i63 i63"},
        {"base64.ToInteger(), base64.ToInteger({}, 2)", "i0 i0"},
    };
    for (const EvalCase& c : cases)
        EXPECT_EQ(Value(c.expression), c.expected) << c.expression;
    // Each decoder reverses its encoder.
    EXPECT_EQ(Value("(function() for _, v in ipairs({0, 1, 4095, 123456789, -123456789, 0x7FFFFFFF, -0x80000000}) do "
                    "if base64.ToInteger(base64.ToString(v)) ~= v then return v end end "
                    "for v = 0, 4095 do if base64.ToInteger(base64.ToString(v, 2), 2) ~= v then return v end end "
                    "return true end)()"),
              "true");
}
