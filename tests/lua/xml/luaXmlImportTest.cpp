// The import walk: attributes, texts, lengths, "required", "field" writes,
// the description's functions, what the walk did not visit, cancellation,
// files that do not load, and values that reach the database.
#include <functional>

#include "advXmlDocument.h"
#include "luaXmlTestSupport.h"
#include "sqlSQLite.h"

namespace
{
// A points list description over the table "Points", whose competitor
// element adds a row; `extra` goes into the "coureur" description.
std::string Points(const std::string& children, const std::string& extra = "", const std::string& root = "")
{
    // The pieces are pasted into one Lua table, so `extra` and `root` must be empty or end with a
    // comma, as in "after = 'Store',". NewRow runs before the children of a "coureur" are walked.
    // That gives their "Points.X" fields a fresh last row to write to, so the number of rows tells
    // how many "coureur" elements were imported.
    return "function NewRow() base:GetTable('Points'):AddRow() end\n"
           "xmlDescription = { name = 'liste', " +
           root + " children = { { name = 'coureur', required = '0-100', before = 'NewRow', " + extra +
           " children = { " + children + " } } } }";
}

// To be called before the import: NewRow and the "Points.X" fields find the table by its name when
// the walk reaches them. A test that uses another column name in a "field" has to add it here
// first, since an unknown column makes the reference invalid.
sqlTable* PointsTable(Exchange& x)
{
    return x.AddTable("Points", {"Code", "Nom", "Prenom", "Sexe", "Points"});
}
} // namespace

// Runs one description key at a time through a whole import and compares four results: the return
// value, the cell, the recorded errors and the recorded warnings. Looking at the cell as well
// matters because a reported problem does not stop the write.
TEST(XmlImport, TextsLengthsAndLists)
{
    struct Case
    {
        const char* name;
        const char* child;   // description of the element "v"
        const char* text;    // its text in the document
        const char* written; // what the cell holds afterwards
        // Bare texts as the Lua arrays "xmlError" and "xmlWarning" keep them, without path or
        // line. An empty `errors` also means that the import has to return true, whatever stands
        // in `warnings`.
        std::vector<std::string> errors, warnings;
    };
    // A content error leaves the text as it was: "12a" is reported and still written as "12a", and
    // a content function that fails or returns nothing keeps "ab". A length problem is a warning:
    // maxlen 3 turns "ABCDE" into "ABC", while minlen 4 leaves "AB" alone. The two limits differ
    // in what they accept, as minlen takes the text '4' but maxlen needs a number. In the last
    // case "a" passes the list of "props", but no "field" is found there, so the cell stays empty.
    const Case cases[] = {
        {"integer", "content = 'integer'", "12", "12", {}, {}},
        {"empty integer", "content = 'integer'", "", "", {}, {}},
        {"not an integer", "content = 'integer'", "12a", "12a", {"content error : 12a is not a integer"}, {}},
        {"decimal", "content = 'decimal'", "-1.25", "-1.25", {}, {}},
        {"not a decimal", "content = 'decimal'", "1,5", "1,5", {"content error : 1,5 is not a decimal"}, {}},
        {"string", "content = 'string'", "x", "x", {}, {}},
        {"unknown kind", "content = 'date'", "x", "x", {}, {"unknown contentType date"}},
        {"list keeps its spelling", "content = { 'Homme', 'Femme' }", "homme", "Homme", {}, {}},
        {"not in list", "content = { 'H', 'F' }", "X", "X", {"content error : X not in list (H,F)"}, {}},
        {"function", "content = function(node) return node.content .. '!' end", "ab", "ab!", {}, {}},
        {"function returning a number", "content = function(node) return 7 end", "ab", "7", {}, {}},
        {"function returning nothing", "content = function(node) end", "ab", "ab", {"call error content function"}, {}},
        {"function failing",
         "content = function(node) error('boom') end",
         "ab",
         "ab",
         {"call error content function"},
         {}},
        {"other kind", "content = true", "ab", "ab", {"invalid content type "}, {}},
        {"maxlen cuts", "maxlen = 3", "ABCDE", "ABC", {}, {"maxlen 3 not ok for ABCDE"}},
        {"maxlen as a text is not read", "maxlen = '3'", "ABCDE", "ABCDE", {}, {}},
        {"minlen", "minlen = '4'", "AB", "AB", {}, {"minlen 4 not ok for AB"}},
        {"minlen kept", "minlen = 2", "AB", "AB", {}, {}},
        // With "props", every key is read from it: "field" on the node too.
        {"props first", "content = 'integer', props = { content = { 'A' }, maxlen = 1 }", "a", "", {}, {}},
    };
    for (const Case& c : cases)
    {
        // A new Exchange for each case, because the recorded arrays, the globals and the rows of
        // the table would otherwise carry over to the next one.
        Exchange x;
        sqlTable* points = PointsTable(x);
        const std::string description = Points(std::string("{ name = 'v', field = 'Points.Nom', ") + c.child + " }");
        const std::string document = std::string("<liste><coureur><v>") + c.text + "</v></coureur></liste>";
        EXPECT_EQ(x.Import(description, document), c.errors.empty()) << c.name << "\n" << x.AllLines();
        // An assertion that ends the test, since the next line reads row 0. One row proves that
        // NewRow ran once for the single "coureur".
        ASSERT_EQ(points->GetNbRows(), 1) << c.name;
        EXPECT_EQ(points->GetCellByName("Nom", 0).utf8_string(), c.written) << c.name;
        EXPECT_EQ(x.Recorded("xmlError"), c.errors) << c.name;
        EXPECT_EQ(x.Recorded("xmlWarning"), c.warnings) << c.name;
        // The Lua stack must be back at its starting height on each path, failing content
        // functions included. A value left behind per element would add up over a large file.
        EXPECT_EQ(lua_gettop(x.L()), 0) << c.name;
    }
}

TEST(XmlImport, ProblemLinesCarryPathAndLine)
{
    Exchange x;
    PointsTable(x);
    ASSERT_FALSE(x.Import(Points("{ name = 'code', field = 'Points.Code', content = 'integer', maxlen = 2 }"),
                          "<liste>\n<coureur>\n<code>123a</code>\n</coureur>\n</liste>"));
    EXPECT_EQ(x.Lines(advMESSAGE_ERROR),
              (std::vector<std::string>{"<liste/coureur/code> line 3 : content error : 123a is not a integer",
                                        "Import [Protocol TEST] : Erreur(s) 1, Warning(s) 1"}));
    EXPECT_EQ(x.Lines(advMESSAGE_WARNING),
              (std::vector<std::string>{"<liste/coureur/code> line 3 : maxlen 2 not ok for 123a"}));
}

// The checks on the attributes of an element. The description has no children and no fields, so an
// error can come from the attributes alone and no table is needed.
TEST(XmlImport, Attributes)
{
    struct Case
    {
        const char* name;
        // One attribute descriptor in Lua, pasted into the "attributes" list of the root
        // description.
        const char* descriptors;
        const char* attributes; // of the root element
        std::vector<std::string> errors;
    };
    // Allowed values are split at "|", trimmed and compared without case by default, so " points |
    // licences " accepts 'Points'. An array is joined with "|" for the message: { 'a', 'b' } reads
    // "a|b". A missing attribute and an empty one give the same error unless "optional" is true or
    // 1; the text 'yes' does not count. A type name has to match exactly, so 'Integer' checks
    // nothing.
    const Case cases[] = {
        {"allowed", "{ name = 'type', value = 'points|licences' }", "type='licences'", {}},
        {"allowed without case", "{ name = 'type', value = ' points | licences ' }", "TYPE='Points'", {}},
        {"not allowed",
         "{ name = 'type', value = 'points|licences' }",
         "type='course'",
         {"Attribute type=course Not in points|licences"}},
        {"allowed as an array", "{ name = 'type', value = { 'a', 'b' } }", "type='c'", {"Attribute type=c Not in a|b"}},
        // With allowed values the type is not checked.
        {"list before type", "{ name = 'n', value = 'abc|12', type_value = 'integer' }", "n='abc'", {}},
        {"integer", "{ name = 'n', type_value = 'integer' }", "n='2025'", {}},
        {"not an integer", "{ name = 'n', type_value = 'integer' }", "n='20x'", {"Attribute n=20x is not a integer"}},
        {"decimal", "{ name = 'n', type_value = 'decimal' }", "n='1.5'", {}},
        {"not a decimal", "{ name = 'n', type_value = 'decimal' }", "n='1,5'", {"Attribute n=1,5 is not a decimal"}},
        {"other type", "{ name = 'n', type_value = 'Integer' }", "n='x'", {}},
        {"missing", "{ name = 'n' }", "", {"Attribute n is empty"}},
        {"empty", "{ name = 'n' }", "n=''", {"Attribute n is empty"}},
        {"optional", "{ name = 'n', optional = true, type_value = 'integer' }", "", {}},
        {"optional as 1", "{ name = 'n', optional = 1 }", "n=''", {}},
        {"optional as 'yes'", "{ name = 'n', optional = 'yes' }", "", {"Attribute n is empty"}},
        {"without name", "{ value = 'x' }", "", {"Attribute  is empty"}},
        {"undescribed attribute", "{ name = 'n' }", "n='1' autre='x'", {}},
    };
    for (const Case& c : cases)
    {
        Exchange x;
        const std::string description =
            std::string("xmlDescription = { name = 'liste', attributes = { ") + c.descriptors + " } }";
        const std::string document = std::string("<liste ") + c.attributes + "/>";
        EXPECT_EQ(x.Import(description, document), c.errors.empty()) << c.name << "\n" << x.AllLines();
        EXPECT_EQ(x.Recorded("xmlError"), c.errors) << c.name;
    }
    // Case counts when the description says so.
    Exchange x;
    // The flag is a global that the description script sets itself, so it is in force by the time
    // the attributes are compared. 'Points' against 'points' passes in the table above and fails
    // here.
    EXPECT_FALSE(x.Import("case_sensitive = true xmlDescription = { name = 'liste', attributes = { { name = 'type', "
                          "value = 'points' } } }",
                          "<liste type='Points'/>"));
    EXPECT_EQ(x.Recorded("xmlError"), (std::vector<std::string>{"Attribute type=Points Not in points"}));
}

TEST(XmlImport, RootNameAndCase)
{
    struct Case
    {
        const char* flag;
        bool imports;
    };
    // Only the Lua boolean true switches case sensitivity on. The number 1 and the text 'true'
    // leave it off, so "LISTE" still matches "liste" with them.
    const Case cases[] = {{"", true},
                          {"case_sensitive = 1", true},
                          {"case_sensitive = 'true'", true},
                          {"case_sensitive = false", true},
                          {"case_sensitive = true", false}};
    for (const Case& c : cases)
    {
        Exchange x;
        sqlTable* points = PointsTable(x);
        const std::string description = std::string(c.flag) + "\n" + Points("{ name = 'nom', field = 'Points.Nom' }");
        EXPECT_EQ(x.Import(description, "<LISTE><Coureur><NOM>a</NOM></Coureur></LISTE>"), c.imports) << c.flag;
        // A root that does not match ends the import before the walk, so NewRow is not called and
        // the table stays empty.
        EXPECT_EQ(points->GetNbRows(), c.imports ? 1 : 0) << c.flag;
        // Case-sensitive: the root does not match, no result line at all.
        EXPECT_EQ(x.sink.lines.empty(), !c.imports) << c.flag << "\n" << x.AllLines();
        // Without a match there is no row 0 to read.
        if (c.imports)
        {
            EXPECT_EQ(points->GetCellByName("Nom", 0), "a") << c.flag;
        }
    }
}

// Three ways to miss the bounds: no "required" at all, which means exactly one and prints as
// "value=1", with 0 elements found; '0-1' with 2 found; '2-3' with 1 found.
TEST(XmlImport, RequiredChildren)
{
    Exchange x;
    PointsTable(x);
    const std::string description = Points("{ name = 'code', field = 'Points.Code' }, { name = 'nom', field = "
                                           "'Points.Nom', required = '0-1' }, { name = 'sexe', field = "
                                           "'Points.Sexe', required = '2-3' }");
    EXPECT_FALSE(x.Import(description, "<liste>\n<coureur>\n<nom>a</nom>\n<nom>b</nom>\n<sexe>M</sexe>\n</coureur>"
                                       "\n</liste>"));
    // Every element is imported even when their number is wrong.
    EXPECT_EQ(x.base.GetTable("Points")->GetCellByName("Nom", 0), "b");
    // The count belongs to the parent, so the line given is 2, where "coureur" starts, while the
    // path ends with the child's name. A missing element has no line of its own to show. The
    // errors come in the order of the description.
    EXPECT_EQ(x.Lines(advMESSAGE_ERROR),
              (std::vector<std::string>{"<liste/coureur/code> line 2 : required not correct : value=1, count=0",
                                        "<liste/coureur/nom> line 2 : required not correct : value=0-1, count=2",
                                        "<liste/coureur/sexe> line 2 : required not correct : value=2-3, count=1",
                                        "Import [Protocol TEST] : Erreur(s) 3, Warning(s) 0"}));
}

TEST(XmlImport, UnvisitedElementsAreReported)
{
    Exchange x;
    PointsTable(x);
    // "club" is described, so it is not reported itself, but with "import" false the walk does not
    // go down to its "id". "extra" and "autre" are not described at all, and everything below
    // "extra" is listed as well.
    const std::string description = Points("{ name = 'nom', field = 'Points.Nom' }, { name = 'club', import = "
                                           "false, field = 'Points.Code' }");
    ASSERT_TRUE(x.Import(description, "<liste>\n<coureur>\n<nom>a</nom>\n<extra>\n<sub/>\n<sub>x</sub>\n</extra>\n"
                                      "<club><id>1</id></club>\n</coureur>\n<autre/>\n</liste>"))
        << x.AllLines();
    // The element with "import" false is seen, what is below it is not; its
    // "field" is not written.
    EXPECT_TRUE(x.base.GetTable("Points")->GetCellDataByName("Code", 0)->IsNull());
    std::vector<std::string> warnings = x.Lines(advMESSAGE_WARNING);
    // Sorted so that the test does not depend on the order in which the elements are reported. The
    // order is by bytes: "extra/sub>" comes before "extra>" because "/" is lower than ">".
    std::sort(warnings.begin(), warnings.end());
    EXPECT_EQ(warnings, (std::vector<std::string>{"<liste/autre> line 10 : tag autre ignored",
                                                  "<liste/coureur/club/id> line 8 : tag id ignored",
                                                  "<liste/coureur/extra/sub> line 5 : tag sub ignored",
                                                  "<liste/coureur/extra/sub> line 6 : tag sub ignored",
                                                  "<liste/coureur/extra> line 4 : tag extra ignored"}));
    // Warnings never fail the import.
    EXPECT_EQ(x.Lines(advMESSAGE_SUCCESS),
              (std::vector<std::string>{"Import [Protocol TEST] : Erreur 0, Warning(s) 5"}));
}

// The "before" and "after" functions of an element: how they are given, what they receive, and
// that a failure in them is an error of the import without keeping the element from being
// imported.
TEST(XmlImport, Hooks)
{
    struct Case
    {
        const char* name;
        const char* hooks;
        std::vector<std::string> errors;
        // The functions append to this global, so its text shows which of them ran, in which order
        // and with what content. It stays empty where the function is missing or fails.
        const char* trace; // the global "trace" afterwards
    };
    // A text is looked up as a global, which must hold a function: 'trace' exists but is a text,
    // so it is refused like 'Missing'. A function given directly has no name to report, hence
    // "call error in after" against "before function Boom". "arg" arrives as the second argument,
    // after the node. Return values of the wrong kind are not an error.
    const Case cases[] = {
        {"named", "before = 'B', after = 'A'", {}, "B(v)A(v)"},
        {"functions with an argument", "before = function(n, a) trace = trace .. a end, arg = 'x'", {}, "x"},
        {"not a function", "before = 'Missing'", {"before Missing is not a function"}, ""},
        {"global that is no function", "after = 'trace'", {"after trace is not a function"}, ""},
        {"invalid type", "before = 12", {"invalid type before"}, ""},
        {"failing named", "before = 'Boom'", {"call error in before function Boom"}, ""},
        {"failing function", "after = function() error('boom') end", {"call error in after"}, ""},
        {"wrong return types", "before = function() return 1, {}, nil end, after = function() return base end", {}, ""},
    };
    for (const Case& c : cases)
    {
        Exchange x;
        sqlTable* points = PointsTable(x);
        // "trace" and the named functions are globals of the description script itself, so they
        // exist before the walk looks them up. Both functions read n.content, so the node must
        // carry its text before and after the write: "B(v)A(v)".
        const std::string description = "trace = '' function B(n) trace = trace .. 'B(' .. n.content .. ')' end\n"
                                        "function A(n) trace = trace .. 'A(' .. n.content .. ')' end\n"
                                        "function Boom() error('boom') end\n" +
                                        Points(std::string("{ name = 'nom', field = 'Points.Nom', ") + c.hooks + " }");
        EXPECT_EQ(x.Import(description, "<liste><coureur><nom>v</nom></coureur></liste>"), c.errors.empty())
            << c.name << "\n"
            << x.AllLines();
        EXPECT_EQ(x.Recorded("xmlError"), c.errors) << c.name;
        EXPECT_EQ(luaTools::GetGlobalString(x.L(), "trace", ""), c.trace) << c.name;
        // The element is imported whatever its functions did.
        EXPECT_EQ(points->GetCellByName("Nom", 0), "v") << c.name;
        // The Lua error text itself is not reported.
        EXPECT_FALSE(x.HasLine(advMESSAGE_PLAIN, "boom")) << c.name;
        EXPECT_EQ(lua_gettop(x.L()), 0) << c.name;
    }
}

// Removing the global "base" takes away the tables and the message sink together. The problems are
// then visible only in "xmlError" and in the return value. The two "a" elements give one error
// each, while "b" has no "field" and gives none.
TEST(XmlImport, WithoutBaseEveryFieldFailsSilently)
{
    Exchange x;
    ASSERT_TRUE(x.Run("base = nil"));
    const std::string description = "xmlDescription = { name = 'liste', children = { { name = 'a', field = 'T.A', "
                                    "required = '0-9' }, { name = 'b', required = '0-9' } } }";
    EXPECT_FALSE(x.Import(description, "<liste><a>1</a><a>2</a><b>3</b></liste>"));
    EXPECT_EQ(x.Recorded("xmlError"), (std::vector<std::string>{"invalid field T.A", "invalid field T.A"}));
    EXPECT_TRUE(x.sink.lines.empty()) << x.AllLines();
}

TEST(XmlImport, FileEncodings)
{
    // The ISO-8859-1 file (without declaration, or one that names UTF-8
    // wrongly) imports the same text as its UTF-8 twin.
    const std::string names[] = {
        "<liste><coureur><nom>H\xC3\xA9l\xC3\xA8ne</nom></coureur></liste>",
        "<liste><coureur><nom>H\xE9l\xE8ne</nom></coureur></liste>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><liste><coureur><nom>H\xE9l\xE8ne</nom></coureur></liste>",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><liste><coureur><nom>H\xE9l\xE8ne</nom></coureur></liste>",
    };
    for (const std::string& document : names)
    {
        Exchange x;
        sqlTable* points = PointsTable(x);
        ASSERT_TRUE(x.Import(Points("{ name = 'nom', field = 'Points.Nom' }"), document)) << x.AllLines();
        EXPECT_EQ(points->GetCellByName("Nom", 0), L"Hélène") << document;
    }
}

TEST(XmlImport, FilesThatDoNotLoad)
{
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    // Forty nested elements, correctly closed, so that the limit of 30 set below is the one reason
    // for refusing this document.
    std::string deep;
    for (int i = 0; i < 40; ++i)
        deep += "<a>";
    for (int i = 0; i < 40; ++i)
        deep += "</a>";
    const Case cases[] = {
        {"not XML", "Code;Nom\n1;DUPONT\n"},
        {"truncated", "<liste><coureur><nom>a</nom></coureur>"},
        {"empty", ""},
        {"over the nesting limit", deep},
    };
    // The limit is static and shared by the whole test program, so it is saved here and put back
    // after the loop. The loop uses EXPECT checks only: an ASSERT would leave the function early
    // and keep the limit at 30 for the tests that follow.
    const int previous = advXmlDocument::GetMaxDepth();
    advXmlDocument::SetMaxDepth(30);
    for (const Case& c : cases)
    {
        Exchange x;
        RecordingLog log;
        const bool imported = x.Import("xmlDescription = { name = 'liste' }", c.bytes);
        EXPECT_FALSE(imported) << c.name;
        // The message names the full path of the file, which differs from one Exchange to the
        // next, so the expected line is built inside the loop.
        const std::string line =
            "Ouverture du fichier XML " + x.folder.File("doc.xml").utf8_string() + " impossible ...";
        EXPECT_EQ(x.Lines(advMESSAGE_ERROR), (std::vector<std::string>{line})) << c.name << "\n" << x.AllLines();
        EXPECT_EQ(x.sink.lines.size(), 1u) << c.name;
        // A file that cannot be opened is reported to the sink but is not counted as an import
        // error, and nothing may reach the log either.
        EXPECT_EQ(x.engine.GetNbErrors(), 0) << c.name;
        EXPECT_TRUE(log.lines.empty()) << c.name;
    }
    advXmlDocument::SetMaxDepth(previous);
    // A file that does not exist.
    Exchange x;
    EXPECT_FALSE(x.engine.ImportFile(x.folder.File("absent.xml")));
    EXPECT_EQ(x.Lines(advMESSAGE_ERROR).size(), 1u) << x.AllLines();
}

// An entity naming an outside file is never read.
TEST(XmlImport, ExternalEntitiesAreNotRead)
{
    Exchange x;
    // The outside file really exists and its full path goes into the entity; otherwise the missing
    // text would prove nothing. The result of the import is not checked, since the test holds both
    // when the document is refused and when the entity stays empty.
    const wxString secret = x.Document("secret.txt", "SECRET-CONTENT");
    const std::string document = "<?xml version=\"1.0\"?><!DOCTYPE liste [<!ENTITY e SYSTEM \"file://" +
                                 secret.utf8_string() + "\">]><liste><v>&e;</v></liste>";
    // The content function collects what the walk hands over for "v". The "or ''" keeps the
    // concatenation from failing when the node has no content.
    x.Import("seen = '' xmlDescription = { name = 'liste', children = { { name = 'v', required = '0-1', content = "
             "function(n) seen = seen .. (n.content or '') return '' end } } }",
             document);
    EXPECT_EQ(luaTools::GetGlobalString(x.L(), "seen", "").Find("SECRET"), wxNOT_FOUND);
    EXPECT_EQ(x.AllLines().find("SECRET"), std::string::npos);
}

TEST(XmlImport, DescriptionsThatDoNotRun)
{
    struct Case
    {
        const char* name;
        const char* description;
    };
    // Scripts that run without an error but give nothing to walk. The import returns false and
    // stays quiet: neither a problem line nor a result line.
    const Case cases[] = {
        {"no description", "d = {}"},
        {"description not a table", "xmlDescription = 'liste'"},
        {"empty name", "xmlDescription = { name = '' }"},
        {"other root", "xmlDescription = { name = 'points' }"},
    };
    for (const Case& c : cases)
    {
        Exchange x;
        EXPECT_FALSE(x.Import(c.description, "<liste/>")) << c.name;
        EXPECT_TRUE(x.sink.lines.empty()) << c.name << "\n" << x.AllLines();
        EXPECT_EQ(lua_gettop(x.L()), 0) << c.name;
    }
    // A script that fails: its error is reported, no result line.
    Exchange x;
    // The table is complete before the script fails, and the import still must not use it. The Lua
    // error arrives as a plain message, so it is looked for under that kind.
    EXPECT_FALSE(x.Import("xmlDescription = { name = 'liste' } error('description broken')", "<liste/>"));
    EXPECT_TRUE(x.HasLine(advMESSAGE_PLAIN, "description broken")) << x.AllLines();
    EXPECT_FALSE(x.HasLine(advMESSAGE_SUCCESS, "Import"));
    EXPECT_FALSE(x.HasLine(advMESSAGE_ERROR, "Import"));
}

TEST(XmlImport, WithDescriptionAndResultLine)
{
    Exchange x;
    sqlTable* points = PointsTable(x);
    // The global "xml" set by the script supplies the name in the result line: "Fichier
    // liste.xml", although the file imported is l.xml.
    x.Script("own.lua", "xml = 'liste.xml' " + Points("{ name = 'nom', field = 'Points.Nom' }"));
    ASSERT_TRUE(x.engine.ImportFileWithDescription(
        x.Document("l.xml", "<liste><coureur><nom>a</nom></coureur></liste>"), "./xml/own.lua"))
        << x.AllLines();
    EXPECT_EQ(points->GetCellByName("Nom", 0), "a");
    // No protocol list, no protocol name.
    EXPECT_EQ(x.Lines(advMESSAGE_SUCCESS),
              (std::vector<std::string>{"Import Fichier liste.xml : Erreur 0, Warning(s) 0"}));
}

TEST(XmlImport, TheRowGlobalChoosesTheRow)
{
    Exchange x;
    sqlTable* points = PointsTable(x);
    // The rows are added beforehand because this description has no function that adds one. The
    // walk can only choose among these three.
    for (int i = 0; i < 3; ++i)
        points->AddRow();
    // The global is "row" followed by the table's name. It is set in "before", which runs ahead of
    // the write of the same element. Attributes are texts, hence tonumber. With rows 0 to 2, the
    // value 7 is out of range and falls back to the last row, 2.
    const std::string description = "xmlDescription = { name = 'liste', children = { { name = 'a', field = "
                                    "'Points.Nom', required = '0-9', before = function(n) rowPoints = "
                                    "tonumber(n.attributes.row) end } } }";
    ASSERT_TRUE(x.Import(description, "<liste><a row='0'>r0</a><a row='1'>r1</a><a row='7'>beyond</a></liste>"))
        << x.AllLines();
    EXPECT_EQ(points->GetCellByName("Nom", 0), "r0");
    EXPECT_EQ(points->GetCellByName("Nom", 1), "r1");
    EXPECT_EQ(points->GetCellByName("Nom", 2), "beyond");
}

// The work cancelled through the sink: one error, no line of its own, the
// walk goes on to its end.
TEST(XmlImport, Cancellation)
{
    // Reports the work as stopped from the first question on, so the cancellation is already seen
    // at the first check.
    class CancelledSink : public MessageLines
    {
    public:
        bool IsRunning() const override { return false; }
    };
    // Declared before the Exchange, whose services keep a pointer to it, so that it is destroyed
    // after it.
    CancelledSink sink;
    Exchange x;
    x.app.mainSink = &sink;
    sqlTable* points = PointsTable(x);
    EXPECT_FALSE(x.Import(Points("{ name = 'nom', field = 'Points.Nom' }"),
                          "<liste><coureur><nom>a</nom></coureur><coureur><nom>b</nom></coureur></liste>"));
    // Two "coureur" elements are walked but the interruption is recorded once. It still makes the
    // import return false, and the result line counts it as "Erreur(s) 1".
    EXPECT_EQ(x.Recorded("xmlError"), (std::vector<std::string>{"Traitement interrompu ..."}));
    EXPECT_EQ(points->GetNbRows(), 2);
    ASSERT_EQ(sink.lines.size(), 1u);
    EXPECT_EQ(sink.lines[0].first, "Import [Protocol TEST] : Erreur(s) 1, Warning(s) 0");
}

// Values of the file reach the database through the cells and the engine's
// bound writes only: a name made to break a statement is stored as it is.
TEST(XmlImport, ValuesReachTheDatabaseAsTheyAre)
{
    // Declared first and so destroyed last: the database object is gone before the folder that
    // holds its file is removed.
    TempFolder db("rt-xml-db");
    MessageLines engineSink;
    sqlSQLite sqlite("xml", true);
    ASSERT_TRUE(sqlite.Connect(wxString(), db.File("points.db"), wxString(), wxString(), 0, wxString()));
    sqlite.SetMessage(&engineSink);
    ASSERT_TRUE(sqlite.Query("Create Table Points (Code varchar(10), Nom varchar(60))"));

    Exchange x;
    // Replaces the global "base" by one tied to the SQLite engine, so that base:TableInsert in the
    // script writes to this database. It wraps the same x.base, where the next AddTable puts
    // "Points". This has to happen before the import, which takes its tables and its sink from
    // "base".
    luaTools::PushSqlBaseEngine(x.L(), 0, &x.base, &sqlite);
    lua_setglobal(x.L(), "base");
    // Just the two columns of the database table created above, not the five of PointsTable, so
    // that the row and the table have the same columns.
    sqlTable* points = x.AddTable("Points", {"Code", "Nom"});
    // Store runs after a "coureur", when its children have filled the row, and inserts the last
    // one: after the second element GetNbRows() is 2, so row 1 goes in. The assert turns a failed
    // insert into a Lua error, which the import reports, so the import below would return false.
    const std::string description =
        "function Store(n) local t = base:GetTable('Points') assert(base:TableInsert(t, t:GetNbRows() - 1)) end\n" +
        Points("{ name = 'code', field = 'Points.Code' }, { name = 'nom', field = 'Points.Nom' }", "after = 'Store',");
    ASSERT_TRUE(x.Import(description, "<liste><coureur><code>1</code><nom>O'Brien;--</nom></coureur>"
                                      "<coureur><code>2</code><nom>x'); Drop Table Points; --</nom></coureur></liste>"))
        << x.AllLines() << engineSink.GetProgression();
    EXPECT_EQ(points->GetCellByName("Nom", 0), "O'Brien;--");
    // A count of 2 shows both that the table is still there and that each element was inserted
    // once.
    EXPECT_EQ(sqlite.SelectInt("Select Count(*) From Points"), 2);
    EXPECT_EQ(sqlite.SelectString("Select Nom From Points Where Code = '1'"), "O'Brien;--");
    EXPECT_EQ(sqlite.SelectString("Select Nom From Points Where Code = '2'"), "x'); Drop Table Points; --");
    // The engine's own sink took the result line.
    ASSERT_FALSE(engineSink.lines.empty());
    EXPECT_EQ(engineSink.lines.back().first, "Import [Protocol TEST] : Erreur 0, Warning(s) 0");
    EXPECT_TRUE(x.sink.lines.empty());
}
