/*
 * Checks how a luaTable record is written to JSON and XML and read back. Many cases run a Lua
 * chunk on a record with Fill, write it, and compare the text itself or the canonical form CanonOf
 * gives of the record read back, where i and f mark integers and floats and quotes mark texts.
 * JSON is held against literal text, Python's reader and cJSON's print of the tree form. Texts
 * inside a record are single bytes, '\xE9' for é and '\x80' for the euro sign, while JSON leaves
 * as UTF-8. Unreadable input must leave the record as it was, and AssertCounter counts the
 * assertions raised on the way.
 */
#include <cstdio>
#include <memory>
#include <string>

#include <cJSON.h>
#include <lua.hpp>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/xml/xml.h>

#include "advCharset.h"
#include "advXmlDocument.h"
#include "luaStackGuard.h"
#include "luaTable.h"
#include "luaTestSupport.h"
#include "sqlTable.h"
#include "testSupport.h"

namespace
{
// The record's JSON read back into a new record.
std::string JsonRoundTrip(luaTable& record, bool formatted)
{
    // The checks here are EXPECT and not ASSERT, because ASSERT returns without a value and this
    // function returns a string. After a failure the canonical form of whatever was read still
    // goes back to the caller.
    wxString text;
    EXPECT_TRUE(record.ToJSONString(text, formatted));
    luaTable back;
    EXPECT_TRUE(back.ParseJSON(text)) << text;
    return CanonOf(back);
}

// A record holding what messages carry: nested records, arrays with holes,
// empty strings, accented texts and keys that need escaping.
const char* const kRichRecord =
    "local t = ...; t.key = '<bib_time>'; t.bib = 12; t.time = 61.25; t.ok = true; t.no = false;"
    "t.empty = ''; t.code = '007'; t.num = '42'; t.name = 'H\xE9l\xE8ne \x80 100';"
    "t['quote\"back\\\\slash\\nline\\ttab'] = 'a\"b\\\\c\\n\\1'; t['cl\xE9'] = 'v';"
    "t.holes = {1, nil, 3}; t.nested = {inner = {deeper = {x = -1}}, list = {{a = 1}, {b = 'two'}}};"
    "t.mixed = {10, 20, extra = 'k'}; t.floats = {2.5, 1e300, -0.125}; t.big = 5000000000";
} // namespace

TEST(luaTableJSON, CompactObjectWithoutWhiteSpace)
{
    luaTable record;
    record.SetString("key", "x").SetInt("id", 5);
    // Lua gives no order for the names of a table, so both orders of the two members are right.
    const wxString json = record.GetJSON(false);
    EXPECT_TRUE(json == "{\"key\":\"x\",\"id\":5}" || json == "{\"id\":5,\"key\":\"x\"}") << json;
}

TEST(luaTableJSON, ValuesKeepTheirKinds)
{
    // Choices that are easy to break: an empty table is written as an object, a text of digits
    // stays a text, a hole inside {1, nil, 3} becomes null, infinity becomes null, a function
    // becomes the word "function", and the member named parent is left out, which here also avoids
    // the cycle back to t.
    struct Case
    {
        const char* chunk;
        const char* json;
    } cases[] = {
        {"local t = ...; t.list = {1, 2.5, '42', 'a'}", "{\"list\":[1,2.5,\"42\",\"a\"]}"},
        {"local t = ...; t.list = {}", "{\"list\":{}}"},
        {"local t = ...; t.code = '007'", "{\"code\":\"007\"}"},
        {"local t = ...; t.code = 'A7'", "{\"code\":\"A7\"}"},
        {"local t = ...; t.hex = '0x10'", "{\"hex\":\"0x10\"}"},
        {"local t = ...; t.list = {1, nil, 3}", "{\"list\":[1,null,3]}"},
        {"local t = ...; t.child = {parent = t, v = 1}", "{\"child\":{\"v\":1}}"},
        {"local t = ...; t.f = function() end", "{\"f\":\"function\"}"},
        {"local t = ...; t[1] = 'a'; t[2] = 'b'", "[\"a\",\"b\"]"},
        {"local t = ...; t.x = 1/0", "{\"x\":null}"},
        {"local t = ...; t['\xE9'] = '\x80'", "{\"\xC3\xA9\":\"\xE2\x82\xAC\"}"},
    };
    for (const Case& c : cases)
    {
        luaTable record;
        Fill(record, c.chunk);
        // The comparison is made on UTF-8 bytes, so a wrong conversion of an accent or of the euro
        // sign shows up as different bytes.
        std::string utf8 = advCharset::ToUTF8(record.GetJSON(false));
        EXPECT_EQ(utf8, c.json) << c.chunk;
        // The stack is back to a single entry: writing walks nested tables and must pop everything
        // it pushed.
        EXPECT_EQ(record.GetTop(), 1);
    }
}

// Numbers and texts as another reader sees them: Python's json module reads
// the compact JSON of each record {v = ...} and prints repr of v, one line
// each; the record's own reader gives the value back exactly.
TEST(luaTableJSON, NumbersAndTextsReadBackExactly)
{
    struct Case
    {
        const char* chunk;
        const char* json;   // the member v as written
        const char* python; // repr of what Python reads
        bool same;          // the record's reader gives the same Lua value back
    } cases[] = {
        {"local t = ...; t.v = 0.1 + 0.2", "0.30000000000000004", "0.30000000000000004", true},
        {"local t = ...; t.v = 100.00000000000001", "100.00000000000001", "100.00000000000001", true},
        {"local t = ...; t.v = -0.125", "-0.125", "-0.125", true},
        {"local t = ...; t.v = 1e300", "1e+300", "1e+300", true},
        {"local t = ...; t.v = 5e-324", "5e-324", "5e-324", true},
        {"local t = ...; t.v = 2^63", "9223372036854775808", "9223372036854775808", true},
        // A whole float reads back as an integer, as every whole number does.
        {"local t = ...; t.v = 2^53 - 1", "9007199254740991", "9007199254740991", false},
        {"local t = ...; t.v = 9007199254740991", "9007199254740991", "9007199254740991", true},
        {"local t = ...; t.v = 9007199254740992", "9007199254740992", "9007199254740992", true},
        {"local t = ...; t.v = 9007199254740993", "9007199254740993", "9007199254740993", true},
        {"local t = ...; t.v = 9223372036854775807", "9223372036854775807", "9223372036854775807", true},
        {"local t = ...; t.v = -9223372036854775807 - 1", "-9223372036854775808", "-9223372036854775808", true},
        {"local t = ...; t.v = {1, 2.5, 9223372036854775807}", "[1,2.5,9223372036854775807]",
         "[1, 2.5, 9223372036854775807]", true},
        // cJSON's strings end at a zero byte: read back here, the text stops there.
        {"local t = ...; t.v = 'a\\0b\\31'", "\"a\\u0000b\\u001f\"", "'a\\x00b\\x1f'", false},
    };
    // All the records go into one file, so that Python is started once and not once per case.
    const wxString path = wxFileName::CreateTempFileName("luaTableJSON");
    std::string lines, expected;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.chunk);
        luaTable record;
        Fill(record, c.chunk);
        const std::string json = advCharset::ToUTF8(record.GetJSON(false));
        // The text is {"v":...}, five characters before the value and one after it. The size is
        // checked first because size() - 6 would wrap round on a shorter text.
        ASSERT_GE(json.size(), 6u);
        // For -0.125 the text has 12 characters, and substr(5, 6) cuts out exactly the number.
        EXPECT_EQ(json.substr(5, json.size() - 6), c.json);
        // One record makes one line: control characters are written as escapes, so no raw line
        // break can split a record in the file.
        lines += json + "\n";
        expected += std::string(c.python) + "\n";
        luaTable back;
        ASSERT_TRUE(back.ParseJSON(json));
        // Two cases differ by design: 2^53 - 1 is a float in the record and comes back as an
        // integer, and the text with a zero byte comes back cut. For them only the written text
        // and Python's reading are checked.
        if (c.same)
        {
            EXPECT_EQ(CanonOf(back), CanonOf(record));
        }
    }
    {
        // The inner block closes the file before Python opens it; otherwise buffered lines could
        // be missing. Binary mode keeps the line ends as written.
        wxFFile file(path, "wb");
        file.Write(lines.data(), lines.size());
    }
    // The whole output is compared at once, so the expected lines must stand in the order of the
    // cases. The script sits in double quotes for the shell, hence only single quotes inside it.
    EXPECT_EQ(RunCommand("python3 -c \"import json, sys\n"
                         "for line in open(sys.argv[1], encoding='utf-8'):\n"
                         "    print(repr(json.loads(line)['v']))\" " +
                         std::string(path.utf8_str())),
              expected);
    wxRemoveFile(path);
}

TEST(luaTableJSON, MixedTablesKeepEveryEntry)
{
    // A JSON array can hold neither names nor keys below 1, so such a table is written as an
    // object and its positions come back as the texts '1', '2'. The last case differs from {1,
    // nil, 3}, which stays an array: here 4 is kept as a name and no null fills position 3.
    struct Case
    {
        const char* chunk;
        const char* back;
    } cases[] = {
        {"local t = ...; t.m = {10, 20, x = 'k'}", "{'m'={'1'=i10,'2'=i20,'x'='k',},}"},
        // Key 0 is no array position: an object keeps it.
        {"local t = ...; t.m = {[0] = 'z', 'a', 'b'}", "{'m'={'0'='z','1'='a','2'='b',},}"},
        {"local t = ...; t.m = {[-1] = 'z', 'a'}", "{'m'={'-1'='z','1'='a',},}"},
        {"local t = ...; t.m = {'a', 'b', [4] = 'd'}", "{'m'={'1'='a','2'='b','4'='d',},}"},
    };
    for (const Case& c : cases)
    {
        luaTable record;
        Fill(record, c.chunk);
        wxString text;
        ASSERT_TRUE(record.ToJSONString(text, false));
        // The inner brace shows that m was written as an object; the canonical form alone would
        // not show how the text looked.
        EXPECT_TRUE(text.StartsWith("{\"m\":{")) << text;
        luaTable back;
        ASSERT_TRUE(back.ParseJSON(text));
        EXPECT_EQ(CanonOf(back), c.back) << c.chunk;
    }
}

TEST(luaTableJSON, ReadingNumbersNullsAndArrays)
{
    // Reading merges into what is there. A null removes the member of that name, and in an array
    // it leaves its position empty, so [1, null, 2] fills 1 and 3. An object is added to an
    // existing nested table, a text gives way to an array, and array items overwrite by position:
    // 'x' at 1 becomes 'y'. Whole numbers become integers even when written 3.0 or 1e10.
    struct Case
    {
        // Chunk run before reading; empty when the record starts out empty.
        const char* before;
        const char* json;
        const char* after;
    } cases[] = {
        {"", "[1, null, 2]", "{i1=i1,i3=i2,}"},
        {"", "{\"a\": 3.0, \"b\": 2.5, \"c\": 1e10, \"d\": -7}", "{'a'=i3,'b'=f2.5,'c'=i10000000000,'d'=i-7,}"},
        {"local t = ...; t.a = 1; t.b = 2", "{\"a\": null}", "{'b'=i2,}"},
        {"local t = ...; t.s = {keep = 1}", "{\"s\": {\"add\": 2}}", "{'s'={'add'=i2,'keep'=i1,},}"},
        {"local t = ...; t.s = 'text'", "{\"s\": [true, false]}", "{'s'={i1=true,i2=false,},}"},
        {"local t = ...; t[1] = 'x'", "[\"y\", {\"z\": 1}]", "{i1='x',i2='y',i3={'z'=i1,},}"},
        {"", "{\"code\": \"007\", \"t\": \"\\u00e9\\u20ac\"}", "{'code'='007','t'='\xE9\x80',}"},
    };
    for (const Case& c : cases)
    {
        luaTable record;
        if (*c.before)
            Fill(record, c.before);
        EXPECT_TRUE(record.ParseJSON(c.json)) << c.json;
        EXPECT_EQ(CanonOf(record), c.after) << c.json;
        EXPECT_EQ(record.GetTop(), 1);
    }
}

TEST(luaTableJSON, EmptyMemberNameIsSkipped)
{
    luaTable record;
    // The empty name costs one assertion but does not stop the reading: the call succeeds and the
    // member after it is stored.
    AssertCounter asserts;
    EXPECT_TRUE(record.ParseJSON("{\"\": 1, \"a\": 2}"));
    EXPECT_EQ(asserts.Count(), 1);
    EXPECT_EQ(CanonOf(record), "{'a'=i2,}");
}

TEST(luaTableJSON, RichRecordRoundTrips)
{
    luaTable record;
    Fill(record, kRichRecord);
    const std::string compact = JsonRoundTrip(record, false);
    // White space must make no difference to the reader, so both layouts give the same record.
    EXPECT_EQ(compact, JsonRoundTrip(record, true));
    // The mixed table comes back with its positions as names; the rest as it was.
    luaTable expected;
    Fill(expected, kRichRecord);
    // The second chunk replaces only the mixed table, now with its positions as text keys, the way
    // an object brings them back.
    Fill(expected, "local t = ...; t.mixed = {['1'] = 10, ['2'] = 20, extra = 'k'}");
    EXPECT_EQ(compact, CanonOf(expected));
}

TEST(luaTableJSON, NotJsonLeavesTheRecordUnchanged)
{
    // The two texts cut short begin with values that could be read; none of these may reach the
    // record before the whole text has proved valid.
    for (const char* text : {"", "not json", "{\"a\": 1,", "{\"a\": tru}", "[1, 2"})
    {
        luaTable record;
        record.SetString("keep", "me");
        EXPECT_FALSE(record.ParseJSON(text)) << text;
        EXPECT_EQ(CanonOf(record), "{'keep'='me',}");
    }
    // A lone text is valid JSON but has no members to store: the call succeeds, raises one
    // assertion and leaves the record empty.
    luaTable scalar;
    AssertCounter asserts;
    EXPECT_TRUE(scalar.ParseJSON("\"just a text\""));
    EXPECT_EQ(asserts.Count(), 1);
    EXPECT_TRUE(scalar.IsEmpty());
}

namespace
{
// What cJSON prints of the record's tree form (ToJSON), the reference the
// writer's text must equal byte for byte.
std::string TreePrint(luaTable& record, bool array, bool formatted)
{
    // The caller says which kind of root to build, because ToJSON fills the node it is given and
    // does not choose between array and object itself.
    cJSON* root = array ? cJSON_CreateArray() : cJSON_CreateObject();
    EXPECT_TRUE(record.ToJSON(root));
    char* printed = formatted ? cJSON_Print(root) : cJSON_PrintUnformatted(root);
    std::string text = printed ? printed : "";
    // cJSON allocates the printed text apart from the tree, so both are released, after the text
    // has been copied.
    cJSON_free(printed);
    cJSON_Delete(root);
    return text;
}

// A table of every column kind, with nulls, accents, a zero character,
// escapes and a big shape like the live-results tables.
std::unique_ptr<sqlTable> MixedTable(int rows)
{
    auto table = std::make_unique<sqlTable>(L"Résultats\u00e9");
    table->AddColumnChar("Nom", 30);
    table->AddColumnLong("Tps");
    table->AddColumnDouble("Points");
    table->AddColumnChrono("Chrono");
    table->AddColumnDate("Jour");
    table->AddColumnChar(L"Cl\u00e9\"\\", 10);
    table->AddColumnRanking("Clt");
    table->SetColumnLabel(0, L"Nom du coureur\t\u20ac");
    // The explicit length of 3 keeps the zero character and what follows it; without it the text
    // would end after "a".
    table->SetColumnFormat(1, wxString(L"a\0b", 3));
    const wchar_t* names[] = {L"H\u00e9l\u00e8ne", L"", L"A\"B\\C\n\x01", L"plain", L"\U0001F600 smile"};
    for (int r = 0; r < rows; ++r)
    {
        const int row = table->AddRow(nullptr);
        // Cells are left out at different intervals, here where r % 7 is 3, in the points where r
        // is a multiple of 4 and in the ranking where it is a multiple of 5, so nulls fall in
        // varying combinations along the rows.
        if (r % 7 != 3)
            table->SetCell(0, row, names[r % 5]);
        // Negative up to row 13 (13 * 37 - 500 = -19) and positive from row 14 on, so the table of
        // 12 rows has only negative values here.
        table->SetCell(1, row, wxString::Format("%d", r * 37 - 500));
        // Decimals ending on an exact half of the sixth decimal, negatives.
        if (r % 4)
            table->SetCellDouble(2, row, r % 2 ? r + 0.25 : (r - 1000) / 128.0);
        table->SetCell(3, row, wxString::Format("%d", r * 1000 + 7));
        table->SetCell(4, row, "2026-12-16");
        table->SetCell(5, row, r % 3 ? wxString(L"x\0y", 3) : wxString("61234"));
        if (r % 5)
            table->SetCell(6, row, wxString::Format("%d", r % 40));
    }
    return table;
}
} // namespace

// The JSON text is written straight into one buffer: it must equal what
// cJSON printed from the tree form, in both layouts.
TEST(luaTableJSON, WriterMatchesTheTreeForm)
{
    // Places where two writers could drift apart: parent at several depths, empty tables inside
    // arrays, keys that are floats, negative numbers or booleans, zero bytes in keys and values,
    // -0.0, infinity and not-a-number, the limits of 64-bit integers, and control and high bytes.
    const char* const chunks[] = {
        kRichRecord,
        "local t = ...; t.empty = {}; t.arr = {{}, {{}}, {1, {}}}; t.obj = {a = {}, b = {c = {}}}",
        "local t = ...; t.parent = {x = 1}; t.child = {parent = {y = 2}, z = 3}; t.list = {{parent = {}}}",
        "local t = ...; t.f = function() end; t[2.5] = 'float key';"
        "t[-3] = 'neg'; t[true] = 'bool key'; t['a\\0b'] = 'zero key'; t.z = 'a\\0b'",
        "local t = ...; t.deep = {{{{{{{{{{'x', n = {1.5, -0.0, 1/0, 0/0, 2^63, -9223372036854775807 - 1}}}}}}}}}}}",
        "local t = ...; t.s = '\\1\\2\\31\\127\\128\\255\\\\/'; t['\\t'] = '\\r\\f\\b'; t['\\201t\\233'] = {'\\233'}",
    };
    for (const char* chunk : chunks)
    {
        luaTable record;
        Fill(record, chunk);
        for (bool formatted : {false, true})
        {
            std::string text;
            ASSERT_TRUE(record.ToJSONBytes(text, formatted)) << chunk;
            EXPECT_EQ(text, TreePrint(record, false, formatted)) << chunk;
        }
    }

    // Here the writer must find out for itself that the record is an array, while the reference is
    // told so.
    luaTable array;
    Fill(array, "local t = ...; t[1] = 'a'; t[2] = {b = {1, 2}}; t[3] = {}; t[4] = 7");
    for (bool formatted : {false, true})
    {
        std::string text;
        ASSERT_TRUE(array.ToJSONBytes(text, formatted));
        EXPECT_EQ(text, TreePrint(array, true, formatted));
    }

    // Tables of data, with the light user data and a plain userdata beside them.
    auto big = MixedTable(2000);
    // The tables are declared before the record that refers to them, so they are destroyed after
    // it.
    auto small = MixedTable(12);
    // A table without a name and without rows, for the emptiest shape.
    sqlTable unnamed;
    unnamed.AddColumnLong("n");
    luaTable record;
    record.SetSqlTable("big", big.get(), false);
    record.SetSqlTable(wxString(L"p\u00e9tit"), small.get(), false);
    record.SetSqlTable("unnamed", &unnamed, false);
    record.SetString("after", "v");
    luaTable nested = record.GetTable("inner", true);
    nested.SetSqlTable("again", small.get(), false);
    nested.InsertLightUserData(small.get());
    // Takes the nested table off the stack, so that the record is used from its own level again.
    record.Pop();
    for (bool formatted : {false, true})
    {
        std::string text;
        ASSERT_TRUE(record.ToJSONBytes(text, formatted));
        EXPECT_EQ(text, TreePrint(record, false, formatted));
        // The wide text must be the same JSON: turned back into UTF-8 it equals the bytes, accents
        // and characters beyond 16 bits included.
        wxString wide;
        ASSERT_TRUE(record.ToJSONString(wide, formatted));
        EXPECT_EQ(advCharset::ToUTF8(wide), text);
    }
}

TEST(luaTableJSON, DeepNestingFailsCleanly)
{
    // Three hundred arrays inside one another, well-formed but deeper than the record accepts.
    std::string deep(300, '[');
    deep += std::string(300, ']');
    luaTable record;
    record.SetString("keep", "me");
    AssertCounter asserts;
    EXPECT_FALSE(record.ParseJSON(deep));
    EXPECT_EQ(CanonOf(record), "{'keep'='me',}");

    // Builds a chain of 300 tables, each the next of the one before, to pass the depth limit on
    // the writing side.
    Fill(record, "local t = ...; local n = t for i = 1, 300 do n.next = {} n = n.next end");
    wxString text = "unchanged";
    EXPECT_FALSE(record.ToJSONString(text, false));
    // A failed write empties the text, so a caller never keeps an old value or half a document.
    EXPECT_TRUE(text.empty());
    // A table that contains itself under a name other than parent is not skipped; the depth limit
    // is what ends the walk.
    luaTable loop;
    Fill(loop, "local t = ...; t.me = t");
    EXPECT_FALSE(loop.ToJSONString(text, true));
    EXPECT_GE(asserts.Count(), 3);
    // Giving up deep inside the nesting must still unwind the stack down to the record.
    EXPECT_EQ(record.GetTop(), 1);
    EXPECT_EQ(loop.GetTop(), 1);
}

TEST(luaTableJSON, NodeLevelForms)
{
    luaTable record;
    // One record, two results: the kind of node passed in decides. An array takes the two
    // positions and drops k; an object takes all three entries, the positions as the names "1" and
    // "2".
    Fill(record, "local t = ...; t[1] = 'a'; t[2] = 'b'; t.k = 1");
    cJSON* array = cJSON_CreateArray();
    ASSERT_TRUE(record.ToJSON(array));
    EXPECT_EQ(cJSON_GetArraySize(array), 2);
    cJSON* object = cJSON_CreateObject();
    ASSERT_TRUE(record.ToJSON(object));
    EXPECT_EQ(cJSON_GetArraySize(object), 3);
    luaTable back;
    ASSERT_TRUE(back.FromJSON(object));
    EXPECT_EQ(CanonOf(back), "{'1'='a','2'='b','k'=i1,}");
    // The nodes belong to the caller: ToJSON only fills them and FromJSON only reads them.
    cJSON_Delete(array);
    cJSON_Delete(object);
    AssertCounter asserts;
    EXPECT_FALSE(record.ToJSON(nullptr));
    EXPECT_EQ(asserts.Count(), 1);
}

TEST(luaTableJSON, LoadJSONFile)
{
    const wxString path = wxFileName::CreateTempFileName("luaTableJSON");
    {
        wxFFile file(path, "wb");
        // The file begins with the UTF-8 byte order mark, which the loader has to skip, since it
        // is not part of the JSON.
        const std::string bytes = "\xEF\xBB\xBF{\"name\": \"H\xC3\xA9l\xC3\xA8ne\",\n \"n\": 2}\n";
        file.Write(bytes.data(), bytes.size());
    }
    luaTable record;
    EXPECT_TRUE(record.LoadJSONFile(path));
    EXPECT_EQ(record.GetString("name"), wxString(L"Hélène"));
    EXPECT_EQ(record.GetInt("n"), 2);
    // With the file gone, the second load fails on a missing path and raises one assertion.
    wxRemoveFile(path);
    AssertCounter asserts;
    EXPECT_FALSE(record.LoadJSONFile(path));
    EXPECT_EQ(asserts.Count(), 1);
}

TEST(luaTableXML, ElementsAttributesChildrenAndContent)
{
    luaTable record;
    // Attribute values come back as texts, line is the line of the element in the source, and
    // children and content are absent when the element has none.
    ASSERT_TRUE(record.ParseXML("<item id=\"3\"/>"));
    EXPECT_EQ(CanonOf(record), "{'item'={'attributes'={'id'='3',},'line'=i1,},}");

    luaTable rows;
    ASSERT_TRUE(rows.ParseXML(L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<table name=\"é\">\n"
                              L"  <row n=\"1\">  first €  </row>\n  <row n=\"2\"><cell/>second</row>\n"
                              L"  text <![CDATA[ignored]]> <!-- comment -->\n</table>"));
    EXPECT_EQ(CanonOf(rows), "{'table'={'attributes'={'name'='\xE9',},'children'={'row'={"
                             "i1={'attributes'={'n'='1',},'content'='first \x80','line'=i3,},"
                             "i2={'attributes'={'n'='2',},'children'={'cell'={i1={'line'=i4,},},},'content'='second','line'=i4,},"
                             "},},'content'='text','line'=i2,},}");
}

TEST(luaTableXML, MalformedTextLeavesTheRecordUnchanged)
{
    for (const char* text : {"", "<a>", "<a></b>", "not xml", "<a x=1/>"})
    {
        luaTable record;
        record.SetString("keep", "me");
        AssertCounter asserts;
        EXPECT_FALSE(record.ParseXML(text)) << text;
        EXPECT_EQ(asserts.Count(), 1) << text;
        EXPECT_EQ(CanonOf(record), "{'keep'='me',}");
    }
    // Too deep for the record (300 levels), and past the limit of every
    // document: refused while parsing, before a tree that could not even be
    // destroyed is built (150,000 levels).
    for (int levels : {300, 150000})
    {
        std::string deep;
        for (int i = 0; i < levels; ++i)
            deep += "<a>";
        for (int i = 0; i < levels; ++i)
            deep += "</a>";
        luaTable record;
        // Silences the messages wxWidgets would log for the refused documents; the return value is
        // what counts here.
        wxLogNull quiet;
        EXPECT_FALSE(record.ParseXML(deep));
        EXPECT_TRUE(record.IsEmpty());
    }
}

TEST(luaTableXML, WrittenAndReadBack)
{
    luaTable record;
    // The line member holds 99, yet it is not written as data: reading sets line afresh from the
    // position in the text.
    Fill(record, "local t = ...; t.doc = {attributes = {name = 'H\xE9l\xE8ne & <co>', n = 3, f = 2.5, b = true,"
                 "q = 'say \"hi\"', c = '\\1\\0\\31|'}, content = 'a < b & \x80', line = 99, children = {row = {{content = 'one'},"
                 "{attributes = {k = 'v'}, children = {cell = {{content = 7}}}}}}}");
    wxString text;
    ASSERT_TRUE(record.ToXMLString(text));
    EXPECT_TRUE(text.StartsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << text;
    luaTable back;
    ASSERT_TRUE(back.ParseXML(text)) << text;
    EXPECT_EQ(back.GetTop(), 1);
    // Declared before the two nested tables and so destroyed after them; they stay on the stack of
    // the record while their values are read.
    luaStackGuard guard(&back);
    luaTable doc = back.GetTable("doc", false);
    luaTable attributes = doc.GetTable("attributes", false);
    EXPECT_EQ(attributes.GetString("name"), wxString(L"Hélène & <co>"));
    // XML attributes carry only text, so kinds are lost: 3 returns as "3", 2.5 with six decimals,
    // and true as "1".
    EXPECT_EQ(attributes.GetString("n"), "3");
    EXPECT_EQ(attributes.GetString("f"), "2.500000");
    EXPECT_EQ(attributes.GetString("b"), "1");
    EXPECT_EQ(attributes.GetString("q"), "say \"hi\"");
    // Control characters, which XML cannot hold, travel escaped.
    EXPECT_EQ(attributes.GetString("c"), wxString(wxUniChar(1)) + wxUniChar(0) + wxUniChar(31) + "|");
    EXPECT_EQ(doc.GetString("content"), wxString(L"a < b & €"));

    // Read, written and read again: the same record.
    const std::string first = CanonOf(back);
    // The first trip already turned the values into texts, so from here on nothing may change. The
    // line numbers are compared too, which means the second writing must lay the elements out as
    // the first did.
    luaTable again;
    ASSERT_TRUE(again.ParseXML(back.GetXML()));
    EXPECT_EQ(CanonOf(again), first);
}

TEST(luaTableXML, DocumentNeedsExactlyOneKey)
{
    luaTable two;
    Fill(two, "local t = ...; t.a = {content = 'x'}; t.b = {content = 'y'}");
    AssertCounter asserts;
    wxXmlDocument document;
    // A document has a single root: with two keys one assertion is raised and one of them is
    // written. Which one depends on the order in which Lua walks the table, so either name is
    // accepted.
    EXPECT_TRUE(two.ToXmlDocument(document));
    EXPECT_EQ(asserts.Count(), 1);
    ASSERT_NE(document.GetRoot(), nullptr);
    const wxString name = document.GetRoot()->GetName();
    EXPECT_TRUE(name == "a" || name == "b");

    // With no key there is no root to write, so the call fails and the old text is cleared.
    luaTable none;
    wxString text = "unchanged";
    EXPECT_FALSE(none.ToXMLString(text));
    EXPECT_TRUE(text.empty());

    luaTable badNames;
    // Names that XML does not allow (one with a space, one starting with a digit), an item that is
    // no table and an unknown key are each dropped with an assertion; the valid neighbours are
    // still written.
    Fill(badNames, "local t = ...; t.root = {attributes = {['bad name'] = 1, good = 2}, children = {['1x'] = {{}},"
                   "ok = {{}, 'not a table'}}, other = 5}");
    AssertCounter badAsserts;
    ASSERT_TRUE(badNames.ToXMLString(text));
    EXPECT_EQ(badAsserts.Count(), 4); // the attribute, the child name, the item, the unknown key
    luaTable back;
    ASSERT_TRUE(back.ParseXML(text)) << text;
    EXPECT_EQ(CanonOf(back), "{'root'={'attributes'={'good'='2',},'children'={'ok'={i1={'line'=i3,},},},'line'=i2,},}");
}

TEST(luaTableXML, SaveXML)
{
    const wxString path = wxFileName::CreateTempFileName("luaTableXML");
    luaTable record;
    Fill(record, "local t = ...; t.main = {attributes = {v = '\x80'}}");
    ASSERT_TRUE(record.SaveXML(path, 1));
    wxXmlDocument document;
    // The file is loaded by wxWidgets and not by the record, so it must be a proper document by
    // itself, with an encoding that gives the euro sign back.
    ASSERT_TRUE(document.Load(path));
    luaTable back;
    ASSERT_TRUE(back.FromXmlDocument(document));
    EXPECT_EQ(CanonOf(back), "{'main'={'attributes'={'v'='\x80',},'line'=i2,},}");
    wxRemoveFile(path);
}

