// The export: elements per row of the tables "before" hands back, "required"
// against what is generated, texts from columns and functions, the file in
// the description's order, and the file that cannot be written.
#include "advXmlDocument.h"
#include "luaXmlTestSupport.h"

namespace
{
// Runs the export of a description through a list of one protocol; the
// written file's text ("" when none).
struct Exported
{
    // What the engine itself answered, kept apart from the text so that a case can check both the
    // verdict and whether a file appeared.
    bool done = false;
    std::string text;
};

// The file goes into the exchange's own folder under a fixed name, so each Exchange is meant for
// one call. The exchange stays with the caller, who reads messages, tables and the Lua state from
// it afterwards.
Exported Export(Exchange& x, const std::string& description)
{
    x.OneProtocol(description);
    const wxString file = x.folder.File("out.xml");
    Exported out;
    out.done = x.engine.Export(file);
    // An export that fails leaves no file, and the text then stays "", which is what the tables of
    // cases hold for a refused export.
    if (wxFileName::FileExists(file))
        out.text = x.folder.Read("out.xml");
    return out;
}

// The body of the file: without its declaration, line ends and the
// indentation that follows them.
std::string Body(const std::string& text)
{
    // Text without a declaration is read from index 0; otherwise reading starts just past the two
    // characters of "?>".
    const size_t declaration = text.find("?>");
    std::string out;
    bool lineStart = false;
    for (size_t i = declaration == std::string::npos ? 0 : declaration + 2; i < text.size(); ++i)
    {
        const char c = text[i];
        // A line end is dropped and opens a run in which spaces are dropped too, until the first
        // other character closes it. "<a>\n  <b/>" becomes "<a><b/>", while the space in "<a z="
        // is kept because no line end precedes it.
        if (c == '\n' || c == '\r')
            lineStart = true;
        else if (!(lineStart && c == ' '))
        {
            lineStart = false;
            out += c;
        }
    }
    return out;
}

// A table "Ligne" of `rows` rows, (N, Nom) = (i, "n" i).
sqlTable* Rows(Exchange& x, int rows)
{
    // With `rows` at 0 the table still exists with both columns, so a field such as 'Ligne.Nom'
    // names a real column even when there is nothing to export.
    sqlTable* table = x.AddTable("Ligne", {"N", "Nom"});
    for (int i = 0; i < rows; ++i)
    {
        const int r = table->AddRow();
        // Column first, then row: column 0 is N and column 1 is Nom.
        table->SetCell(0, r, wxString::Format("%d", i));
        table->SetCell(1, r, wxString::Format("n%d", i));
    }
    return table;
}
} // namespace

TEST(XmlExport, RowsAndRequired)
{
    struct Case
    {
        const char* name;
        int rows; // of the table "before" returns; -1: no "before"
        // Lua source, pasted unquoted into the description: "'0-9'" carries its own quotes and
        // "nil" leaves the key unset.
        const char* required;
        const char* body; // "" when no file
        std::vector<std::string> errors;
    };
    // Without "required" the count must be exactly 1, hence "value=1, count=0" for an empty table.
    // Without "before" one element is generated and the message says "count not set" instead of a
    // number: 1 lies within 0-1 and passes, but falls outside 2-5 and fails.
    const Case cases[] = {
        {"three rows", 3, "'0-9'", "<liste><l>n0</l><l>n1</l><l>n2</l></liste>", {}},
        {"no rows, required empty", 0, "nil", "", {"required not correct : value=1, count=0"}},
        {"no rows allowed", 0, "'0-1'", "<liste/>", {}},
        {"too many rows", 3, "'1-2'", "", {"required not correct : value=1-2, count=3"}},
        {"no before, 2-5", -1, "'2-5'", "", {"required not correct : value=2-5, count not set"}},
        {"no before, 0-1", -1, "'0-1'", "<liste><l/></liste>", {}},
        {"no before, required empty", -1, "nil", "<liste><l/></liste>", {}},
    };
    for (const Case& c : cases)
    {
        Exchange x;
        // The -1 of a case without "before" becomes an empty table, so the field resolves to a
        // column but has no text to give, and the body shows <l/>.
        Rows(x, c.rows < 0 ? 0 : c.rows);
        const std::string before = c.rows < 0 ? "" : "before = function(parent) return base:GetTable('Ligne') end,";
        const std::string description = "xmlDescription = { name = 'liste', children = { { name = 'l', field = "
                                        "'Ligne.Nom', required = " +
                                        std::string(c.required) + ", " + before + " } } }";
        const Exported out = Export(x, description);
        // A case succeeds exactly when it expects no error, so `errors` also decides the verdict.
        EXPECT_EQ(out.done, c.errors.empty()) << c.name << "\n" << x.AllLines();
        EXPECT_EQ(Body(out.text), c.body) << c.name;
        EXPECT_EQ(x.Recorded("xmlError"), c.errors) << c.name;
        // The tree is generated even when the file is not written.
        lua_getglobal(x.L(), "xmlData");
        // Each step leaves its value on the stack for the next one to index. The upper levels must
        // be tables, since indexing nil here would raise a Lua error outside any protected call.
        lua_getfield(x.L(), -1, "liste");
        lua_getfield(x.L(), -1, "children");
        lua_getfield(x.L(), -1, "l");
        // One element without "before", otherwise one per row. With 0 rows, a missing "l" and an
        // empty one both count as 0.
        const int expected = c.rows < 0 ? 1 : c.rows;
        EXPECT_EQ(lua_istable(x.L(), -1) ? static_cast<int>(lua_rawlen(x.L(), -1)) : 0, expected) << c.name;
        // Drops the four values pushed above.
        lua_settop(x.L(), 0);
    }
}

TEST(XmlExport, AfterChangesEndUpInTheirRowsAndParents)
{
    Exchange x;
    sqlTable* lines = Rows(x, 3);
    // "after" runs for each row with that row in the table's record, and what it sets there must
    // reach the row itself: "n1" becomes "n1+liste" in row 1. The element's text was taken before
    // the hook ran, so the file still says n1.
    const std::string description =
        "xmlDescription = { name = 'liste', children = { { name = 'l', required = '0-9', field = 'Ligne.Nom', "
        "before = function() return base:GetTable('Ligne') end, after = function(node) "
        "local r = base:GetTable('Ligne'):GetRecord() r:Set('Nom', r:GetString('Nom') .. '+' .. node.parent.name) "
        "node.attributes = { n = r:GetString('N'), from = node.parent.props == xmlData.liste } end } } }";
    const Exported out = Export(x, description);
    ASSERT_TRUE(out.done) << x.AllLines();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(lines->GetCellByName("Nom", i), wxString::Format("n%d+liste", i));
    // "from" is not described: not written.
    EXPECT_EQ(Body(out.text), "<liste><l>n0</l><l>n1</l><l>n2</l></liste>");
}

TEST(XmlExport, TheFileFollowsTheDescription)
{
    Exchange x;
    // Lua tables keep no order of keys, so the order can only come from the description's lists: z
    // is written before a although "after" names a first. "cache" is set but not described, and
    // "jamais" is described with export = false; neither appears in the file.
    const std::string description = R"lua(
        xmlDescription = {
            name = "liste",
            attributes = { { name = "z" }, { name = "a" }, { name = "vrai" }, { name = "faux" }, { name = "n" },
                           { name = "t" } },
            after = function(root)
                root.attributes = { a = "1", z = "2", vrai = true, faux = false, n = 2.5, t = {}, cache = "x" }
            end,
            children = {
                { name = "deux", content = function() return "2" end },
                { name = "un", props = { content = function(node) return 1 end, field = "Ligne.Nom" } },
                { name = "jamais", export = false },
                { name = "vide" },
            },
        }
    )lua";
    // Puts "n0" in the record, so that reading the "field" kept in "props" would have a text to
    // find; the expected content of "un" is the function's 1.
    Rows(x, 1)->CopyRowToRecord(0);
    const Exported out = Export(x, description);
    ASSERT_TRUE(out.done) << x.AllLines();
    // Attributes and elements in the description's order; booleans as 1 and
    // 0; a value of another kind as its Lua type's name; "field" kept in
    // "props" is not the export's, "content" kept there is.
    EXPECT_EQ(Body(out.text), "<liste z=\"2\" a=\"1\" vrai=\"1\" faux=\"0\" n=\"2.5\" t=\"table\"><deux>2</deux>"
                              "<un>1</un><vide/></liste>");
    // Searching backwards from position 0 can only match at the very start, so this checks that
    // the file begins with the declaration.
    EXPECT_EQ(out.text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    // Elements the scripts add under names no description lists are not
    // written, nor keys other than the three of the form.
    Exchange y;
    // The root's "after" adds both strays once the description has been read: a child list "b" and
    // a key "couleur" on the root node.
    const Exported extra = Export(y, "xmlDescription = { name = 'liste', children = { { name = 'a' } }, after = "
                                     "function(root) root.children.b = { {} } root.couleur = 'x' end }");
    ASSERT_TRUE(extra.done) << y.AllLines();
    EXPECT_EQ(Body(extra.text), "<liste><a/></liste>");
}

TEST(XmlExport, TextsAndFieldReferences)
{
    Exchange x;
    sqlTable* table = x.AddTable("Ligne", {"Nom", "Vide"});
    table->AddRow();
    table->SetCell(0, 0, L"Zoé & <Léa>");
    // The cells must be filled before this copy, because a "field" is read from the table's
    // current record. "Vide" is never set and gives an empty element.
    table->CopyRowToRecord(0);
    const std::string description = "xmlDescription = { name = 'liste', children = { { name = 'nom', field = "
                                    "'Ligne.Nom' }, { name = 'vide', field = 'Ligne.Vide' }, { name = 'autre', "
                                    "field = 'Ligne.Absente' }, { name = 'f', content = function() error('x') end } "
                                    "} }";
    // The content function fails: no file.
    Exported out = Export(x, description);
    // The error of "f" alone refuses the file; the warning about "autre" is recorded in the same
    // run, so the generation went on to gather both.
    EXPECT_FALSE(out.done);
    EXPECT_EQ(x.Recorded("xmlError"), (std::vector<std::string>{"call error content function"}));
    // A "field" naming no column is a warning: the file is still written.
    EXPECT_EQ(x.Recorded("xmlWarning"), (std::vector<std::string>{"invalid field Ligne.Absente"}));
    // The recorded warning is the bare text; the line shown to the user puts the element's path
    // before it.
    EXPECT_EQ(x.Lines(advMESSAGE_WARNING), (std::vector<std::string>{"<liste/autre> invalid field Ligne.Absente"}));
    // The closing summary comes last among the error lines and counts one error and one warning.
    EXPECT_EQ(x.Lines(advMESSAGE_ERROR).back(), "Export Fichier " + x.folder.File("out.xml").utf8_string() +
                                                    " [Protocol TEST] : Erreur(s) 1, Warning(s) 1");

    Exchange y;
    sqlTable* again = y.AddTable("Ligne", {"Nom", "Vide"});
    again->AddRow();
    again->SetCell(0, 0, L"Zoé & <Léa>");
    again->CopyRowToRecord(0);
    // The same description without the failing "f", in a fresh exchange so that the first run's
    // error and warning do not enter the counts.
    out = Export(y, "xmlDescription = { name = 'liste', children = { { name = 'nom', field = 'Ligne.Nom' }, { name "
                    "= 'vide', field = 'Ligne.Vide' }, { name = 'autre', field = 'Ligne.Absente' } } }");
    ASSERT_TRUE(out.done) << y.AllLines();
    EXPECT_EQ(Body(out.text), "<liste><nom>Zoé &amp; &lt;Léa&gt;</nom><vide/><autre/></liste>");
    // The summary of a success is worded differently from that of a failure: "Erreur 0" here,
    // "Erreur(s) 1" above.
    EXPECT_EQ(y.Lines(advMESSAGE_SUCCESS),
              (std::vector<std::string>{"Export Fichier " + y.folder.File("out.xml").utf8_string() +
                                        " [Protocol TEST] : Erreur 0, Warning(s) 1"}));
}

TEST(XmlExport, ScriptWarningsAreCounted)
{
    Exchange x;
    // The script writes straight into the global xmlWarning table, and the summary counts its two
    // entries without refusing the file.
    const Exported out = Export(x, "xmlDescription = { name = 'liste', after = function() table.insert(xmlWarning, "
                                   "'a') table.insert(xmlWarning, 'b') end }");
    ASSERT_TRUE(out.done) << x.AllLines();
    EXPECT_EQ(x.Lines(advMESSAGE_SUCCESS),
              (std::vector<std::string>{"Export Fichier " + x.folder.File("out.xml").utf8_string() +
                                        " [Protocol TEST] : Erreur 0, Warning(s) 2"}));
    EXPECT_EQ(Body(out.text), "<liste/>");
}

TEST(XmlExport, Hooks)
{
    struct Case
    {
        const char* name;
        // Lua source pasted into the description of "l", beside its name and "required".
        const char* hooks;
        const char* body;
        std::vector<std::string> errors;
    };
    // In the first case B stores 'x' on the parent and A makes it the node's content, which shows
    // that "arg" reaches both hooks. A "before" that yields no table leaves a single element, as
    // if it were absent; so does a table followed by a second value, although Ligne has three
    // rows. In the last case "after" empties the table during the first row, so one element
    // remains.
    const Case cases[] = {
        {"named with an argument", "before = 'B', after = 'A', arg = 'x'", "<liste><l>x</l></liste>", {}},
        {"not a function", "before = 'Absent'", "", {"before Absent is not a function"}},
        {"invalid type", "after = {}", "", {"invalid type after"}},
        {"failing", "before = 'Boom'", "", {"call error in before function Boom"}},
        {"failing function", "after = function() error('x') end", "", {"call error in after"}},
        {"before returning no table", "before = function() return 'abc', 3 end", "<liste><l/></liste>", {}},
        {"before returning a table then a text",
         "before = function() return base:GetTable('Ligne'), 'x' end",
         "<liste><l/></liste>",
         {}},
        // A table the function makes lives while its rows are generated.
        {"table made by the function",
         "before = function() local t = sqlTable.Create({ name = 'T', columns = {}, rows = {} }, true) "
         "t:AddColumn('N', 'int') t:AddRow(2) collectgarbage() return t end, after = function() collectgarbage() end",
         "<liste><l/><l/></liste>",
         {}},
        // Rows removed by "after": the generation stops at the last row.
        {"rows removed",
         "before = function() return base:GetTable('Ligne') end, after = function() "
         "base:GetTable('Ligne'):RemoveAllRows() end",
         "<liste><l/></liste>",
         {}},
    };
    for (const Case& c : cases)
    {
        Exchange x;
        // Three rows in every case, so that a body with a single element tells that the rows were
        // not used or that the generation stopped early.
        Rows(x, 3);
        // A, B and Boom are globals defined ahead of the description, for the hooks given by name;
        // 'Absent' is left undefined on purpose.
        const std::string description =
            "function B(parent, a) parent.arg = a end function A(node, a) node.content = a end "
            "function Boom() error('boom') end\n"
            "xmlDescription = { name = 'liste', children = { { name = 'l', required = '0-9', " +
            std::string(c.hooks) + " } } }";
        const Exported out = Export(x, description);
        EXPECT_EQ(out.done, c.errors.empty()) << c.name << "\n" << x.AllLines();
        EXPECT_EQ(Body(out.text), c.body) << c.name;
        EXPECT_EQ(x.Recorded("xmlError"), c.errors) << c.name;
        // The text raised by Boom must not show up among the plain lines; the recorded error names
        // only the hook and the function.
        EXPECT_FALSE(x.HasLine(advMESSAGE_PLAIN, "boom")) << c.name;
        // The Lua stack must be level again after every case, including those where a hook fails.
        EXPECT_EQ(lua_gettop(x.L()), 0) << c.name;
    }
}

// A file that cannot be written is an error, never a success.
TEST(XmlExport, FileThatCannotBeWritten)
{
    Exchange x;
    x.OneProtocol("xmlDescription = { name = 'liste' }");
    // The folder "absent" is not created, so the description is sound and only the writing can
    // fail.
    const wxString path = x.folder.File("absent/out.xml");
    EXPECT_FALSE(x.engine.Export(path));
    EXPECT_TRUE(x.HasLine(advMESSAGE_ERROR, "<> Ecriture du fichier " + path.utf8_string() + " impossible"))
        << x.AllLines();
    EXPECT_TRUE(x.Lines(advMESSAGE_SUCCESS).empty());
    EXPECT_TRUE(x.HasLine(advMESSAGE_ERROR, ": Erreur(s) 1, Warning(s) 0"));

    // A name that XML cannot hold stops the generation of the file.
    Exchange y;
    // An XML name cannot begin with a digit, so "1a" passes as a Lua string and is refused only
    // when the document is built.
    const Exported out = Export(y, "xmlDescription = { name = 'liste', children = { { name = '1a' } } }");
    EXPECT_FALSE(out.done);
    EXPECT_TRUE(out.text.empty());
    EXPECT_TRUE(y.HasLine(advMESSAGE_ERROR, "<> Génération XML finale impossible ...")) << y.AllLines();
}

TEST(XmlExport, DescriptionsThatDoNotRun)
{
    // In turn: no xmlDescription at all, an empty name, a text instead of a table, and a valid
    // table whose chunk fails after setting it. The last one shows that a description left behind
    // by a broken script is not exported.
    for (const char* description : {"d = {}", "xmlDescription = { name = '' }", "xmlDescription = 'liste'",
                                    "xmlDescription = { name = 'liste' } error('broken')"})
    {
        Exchange x;
        const Exported out = Export(x, description);
        EXPECT_FALSE(out.done) << description;
        EXPECT_TRUE(out.text.empty()) << description;
        // Neither kind of summary appears, unlike an export that starts and then fails.
        EXPECT_TRUE(x.Lines(advMESSAGE_SUCCESS).empty() && x.Lines(advMESSAGE_ERROR).empty()) << description << "\n"
                                                                                              << x.AllLines();
    }
    // A description that reaches its own ancestor ends with an error.
    Exchange x;
    // The table lists itself as its child, so following it would never end; the limit on depth
    // turns that into one recorded error.
    const Exported out = Export(x, "local d = { name = 'liste' } d.children = { d } xmlDescription = d");
    EXPECT_FALSE(out.done);
    EXPECT_EQ(x.Recorded("xmlError"),
              (std::vector<std::string>{"xmlDescription : description nested deeper than 200 levels"}));
    // Giving up deep inside the nesting must still leave nothing on the Lua stack.
    EXPECT_EQ(lua_gettop(x.L()), 0);
}
