// The exchange engine's language and choices: the keyword sets, the problem
// lines, the description check stage by stage, "required", the protocol
// choice of imports and exports, and the fixture formats end to end.
#include <atomic>
#include <thread>

#include "advXmlDocument.h"
#include "luaXmlTestSupport.h"

namespace
{
// The full texts of the two messages for "no protocol fits". They differ by direction, so
// ProtocolChoice can tell which side reported.
const std::string kNoImport = "Aucun protocole d'échange de données XML trouvé. Importation Impossible ...";
const std::string kNoExport = "Aucun protocole d'échange de données XML trouvé. Exportation Impossible ...";
} // namespace

TEST(XmlProtocol, KeywordSetsAreFilledOnceWhateverTheThreads)
{
    // Engines are built on the main and on the download thread at once:
    // each one sees the whole sets and checks a description with them.
    std::atomic<int> valid{0};
    // Six threads with five engines each give the 30 expected below. Each engine has its own Lua
    // state, so the keyword sets are what the threads share.
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&valid] {
            for (int i = 0; i < 5; ++i)
            {
                luaXmlProtocol engine;
                lua_State* L = engine.GetLuaState();
                // The description uses keys at several levels, "props" included, so a set seen
                // half filled would make the check report an unknown tag. The threads only count
                // their successes, and the comparison is made once on the main thread.
                if (luaL_dostring(L, "xmlDescription = { name = 'liste', children = { { name = 'nom', field = 'T.C', "
                                     "required = '0-1', props = { maxlen = 3 } } } }") == LUA_OK &&
                    engine.CheckDescription() && lua_gettop(L) == 0)
                    ++valid;
            }
        });
    // Joined before the counter is read, and before it goes out of scope while a thread still
    // refers to it.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(valid, 30);
    const auto& tags = luaXmlProtocol::TagKeywords();
    // The size together with the lookups below fixes the set exactly: 14 entries, and each of the
    // 14 names present. A new keyword has to be added in both places.
    EXPECT_EQ(tags.size(), 14u);
    for (const char* key : {"after", "arg", "attributes", "before", "children", "content", "export", "field", "import",
                            "maxlen", "minlen", "name", "props", "required"})
        EXPECT_EQ(tags.count(key), 1u) << key;
    EXPECT_EQ(luaXmlProtocol::AttributeKeywords(),
              (luaXmlProtocol::KeywordSet{"name", "value", "type_value", "optional"}));
}

// Calls the problem functions directly, without a document, to fix the form of a line. An empty
// path still gives "<>", and a line number of 0 or -1 is left out, while 1 and 7 are printed.
TEST(XmlProtocol, ProblemLinesAndRecords)
{
    Exchange x;
    x.engine.AddError("", 0, "vide");
    x.engine.AddError("liste/coureur", -1, "sans ligne");
    x.engine.AddError("liste", 7, L"à la ligne");
    x.engine.AddWarning("liste/coureur/nom", 1, "attention");
    EXPECT_EQ(x.Lines(advMESSAGE_ERROR),
              (std::vector<std::string>{"<> vide", "<liste/coureur> sans ligne", "<liste> line 7 : à la ligne"}));
    EXPECT_EQ(x.Lines(advMESSAGE_WARNING), (std::vector<std::string>{"<liste/coureur/nom> line 1 : attention"}));
    // The arrays keep the bare texts.
    EXPECT_EQ(x.Recorded("xmlError"), (std::vector<std::string>{"vide", "sans ligne", "à la ligne"}));
    EXPECT_EQ(x.Recorded("xmlWarning"), (std::vector<std::string>{"attention"}));
    EXPECT_EQ(x.engine.GetNbErrors(), 3);
    EXPECT_EQ(x.engine.GetNbWarnings(), 1);

    // The plain message functions go to the same sink.
    x.engine.Message("m");
    x.engine.MessageSuccess("s");
    EXPECT_EQ(x.Lines(advMESSAGE_PLAIN), (std::vector<std::string>{"m"}));
    EXPECT_EQ(x.Lines(advMESSAGE_SUCCESS), (std::vector<std::string>{"s"}));
    EXPECT_EQ(lua_gettop(x.L()), 0);
}

// An engine without a "base" has no sink and does not fall back on the one of the application. The
// error is still counted, so a caller can learn of it through GetNbErrors.
TEST(XmlProtocol, NoBaseNoSink)
{
    MessageLines sink;
    TestAppServices app(&sink);
    luaXmlProtocol engine;
    EXPECT_EQ(engine.GetMessageSink(), nullptr);
    engine.AddError("liste", 3, "gardée");
    engine.MessageError("perdue");
    EXPECT_TRUE(sink.lines.empty());
    EXPECT_EQ(engine.GetNbErrors(), 1);
}

// ---------------------------------------------------------------- description check

struct CheckCase
{
    const char* name;
    const char* script;
    // Compared with the sorted record, so the texts of a case must be listed in byte order:
    // "children row 2" before "unknown tag".
    std::vector<std::string> errors; // sorted
};

TEST(XmlProtocol, DescriptionCheckStages)
{
    // The check runs in stages, and a stage with errors keeps the later ones from running. A case
    // that is meant for a later stage must therefore be valid for the earlier ones, which is why
    // most children here carry a "field". Keys inside "props" are checked like those of the node
    // itself.
    const CheckCase cases[] = {
        // Stage 1 alone: the same description would give stage 2 ("nom"
        // without parameter) and stage 3 ("code" without info) errors.
        {"stage 1 only",
         "xmlDescription = { name = 'liste', colour = 'red', attributes = { { name = 'code' } }, children = { { name "
         "= 'coureur', field = 'T.C' }, { field = 'T.N' }, { name = 'nom' } } }",
         {"xmlDescription : children row 2, name not exist", "xmlDescription : unknown tag colour"}},
        {"attribute without info",
         "xmlDescription = { name = 'liste', attributes = { { name = 'code' } }, children = { { name = 'c', field = "
         "'T.C' } } }",
         {"xmlDescription : attributes row 1,name code without info"}},
        {"child without parameter",
         "xmlDescription = { name = 'liste', children = { { name = 'nom' } } }",
         {"xmlDescription : child number 1, name nom without parameter"}},
        {"field with a space",
         "xmlDescription = { name = 'liste', children = { { name = 'n', field = 'T. C' } } }",
         {"xmlDescription : tag field with value T. C width space"}},
        {"function name with a space",
         "xmlDescription = { name = 'liste', children = { { name = 'n', before = 'New Row', required = '0 - 1' } } }",
         {"xmlDescription : tag before with value New Row width space",
          "xmlDescription : tag required with value 0 - 1 width space"}},
        {"name not a text",
         "xmlDescription = { name = 12, children = { { name = 'n', field = 'T.C' } } }",
         {"xmlDescription : value name is not a string"}},
        {"props not a table", "xmlDescription = { name = 'liste', props = 'x' }", {"props is not a table"}},
        {"keys of props checked",
         "xmlDescription = { name = 'liste', children = { { name = 'c', props = { field = 'T.C', couleur = 1 } } } }",
         {"xmlDescription : unknown tag couleur"}},
        {"children not a table",
         "xmlDescription = { name = 'liste', children = 'x' }",
         {"xmlDescription : children is not a table"}},
        {"children with named keys",
         "xmlDescription = { name = 'liste', children = { { name = 'a', field = 'T.C' }, extra = { name = 'b' } } }",
         {"xmlDescription : children width key assoc"}},
        {"attributes not a table",
         "xmlDescription = { name = 'liste', attributes = 5 }",
         {"xmlDescription : attributes is not a table"}},
        {"attributes with named keys and an unknown key",
         "xmlDescription = { name = 'liste', attributes = { { name = 'a', valeur = '1' }, x = { name = 'b' } } }",
         {"xmlDescription : attributes width key assoc", "xmlDescription : unknown attribute valeur"}},
        {"attribute without name",
         "xmlDescription = { name = 'liste', attributes = { { value = '1' } } }",
         {"xmlDescription : attributes row 1 without name"}},
        {"valid",
         "xmlDescription = { name = 'liste', attributes = { { name = 'type', value = 'a|b', optional = true } }, "
         "children = { { name = 'c', required = '0-1', before = 'F', props = { content = 'integer', field = 'T.C' } "
         "} } }",
         {}},
        // A description reaching its own ancestor is refused, not walked for ever.
        {"cycle",
         "local d = { name = 'liste' } d.children = { d } xmlDescription = d",
         {"xmlDescription : description nested deeper than 200 levels"}},
        {"no description", "description = {}", {"xmlDescription : table not found"}},
    };
    for (const CheckCase& c : cases)
    {
        Exchange x;
        // Runs the script alone, without a document or a protocol list. Each script must be
        // correct Lua, since it is the table it leaves behind that is under test.
        ASSERT_TRUE(x.Run(c.script)) << c.name;
        EXPECT_EQ(x.engine.CheckDescription(), c.errors.empty()) << c.name;
        EXPECT_EQ(x.Sorted("xmlError"), c.errors) << c.name << "\n" << x.AllLines();
        EXPECT_EQ(lua_gettop(x.L()), 0) << c.name;
    }
}

TEST(XmlProtocol, DescriptionCheckLinesCarryThePathWithoutTheRoot)
{
    // The root's own problem has the empty path "<>", and one below it starts with the child's
    // name. There is no line number, as the place is in the description and not in a document.
    Exchange x;
    ASSERT_TRUE(x.Run("xmlDescription = { name = 'liste', attributes = { { name = 'code' } }, children = { { name = "
                      "'coureur', children = { { name = 'nom', field = 'T.C' } }, attributes = { { name = 'sexe' } } "
                      "} } }"));
    EXPECT_FALSE(x.engine.CheckDescription());
    std::vector<std::string> lines = x.Lines(advMESSAGE_ERROR);
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"<> xmlDescription : attributes row 1,name code without info",
                                               "<coureur> xmlDescription : attributes row 1,name sexe without info"}));

    // A second Exchange, because an unknown tag is found in the first stage and would hide the
    // "without info" errors expected above. It also shows a path of two levels, "coureur/nom".
    Exchange y;
    ASSERT_TRUE(y.Run("xmlDescription = { name = 'liste', children = { { name = 'coureur', children = { { name = "
                      "'nom', field = 'T.C', couleur = 'x' } } } } }"));
    EXPECT_FALSE(y.engine.CheckDescription());
    EXPECT_EQ(y.Lines(advMESSAGE_ERROR),
              (std::vector<std::string>{"<coureur/nom> xmlDescription : unknown tag couleur"}));
}

// Covers the parsing of the bounds twice: first from a bare text, then from a description node,
// where the form of the value and "props" play a part.
TEST(XmlProtocol, RequiredBounds)
{
    struct Case
    {
        const char* text;
        int minimum, maximum;
    };
    // A blank text means exactly one, and a single number is both bounds. A part that is not
    // wholly a number counts as 0: "1-x" gives 1 and 0, and "12a" gives 0 and 0, not 12. Spaces
    // around the numbers are ignored.
    const Case cases[] = {{"", 1, 1},        {"0-1", 0, 1}, {"3", 3, 3},   {"abc", 0, 0},
                          {" 2 - 5 ", 2, 5}, {"1-x", 1, 0}, {"12a", 0, 0}, {"   ", 1, 1}};
    for (const Case& c : cases)
    {
        // Started at -1, which no case expects, so that a bound the function did not set would
        // show.
        int minimum = -1, maximum = -1;
        luaXmlProtocol::ParseRequired(c.text, minimum, maximum);
        EXPECT_EQ(minimum, c.minimum) << c.text;
        EXPECT_EQ(maximum, c.maximum) << c.text;
    }

    // From a description node: a number as its decimal text, "props" first.
    Exchange x;
    // The second node has a number, which comes back as the text "3". The fourth has '2' on the
    // node and '4-6' in "props", and the latter wins. The last has a table, which counts as no
    // value and gives the default of one.
    ASSERT_TRUE(x.Run("nodes = { {}, { required = 3 }, { required = '0-1' }, { required = '2', props = { required = "
                      "'4-6' } }, { required = {} } }"));
    const struct
    {
        const char* text;
        int minimum, maximum;
    } expected[] = {{"", 1, 1}, {"3", 3, 3}, {"0-1", 0, 1}, {"4-6", 4, 6}, {"", 1, 1}};
    lua_getglobal(x.L(), "nodes");
    for (int i = 0; i < 5; ++i)
    {
        // Lua arrays start at 1, hence i + 1. The node is pushed on top of the array, so -1 means
        // the node in the call below and has to be popped again before the next turn, when -1 must
        // mean the array.
        lua_rawgeti(x.L(), -1, i + 1);
        int minimum = -1, maximum = -1;
        EXPECT_EQ(x.engine.GetRequired(-1, minimum, maximum), expected[i].text) << i;
        EXPECT_EQ(minimum, expected[i].minimum) << i;
        EXPECT_EQ(maximum, expected[i].maximum) << i;
        lua_pop(x.L(), 1);
    }
    lua_pop(x.L(), 1);
}

// How a "Table.Column" text is resolved, first to a column and then to a cell. The column needs
// the table alone; the cell also needs a row, so it is null while the table is empty.
TEST(XmlProtocol, FieldReferences)
{
    Exchange x;
    sqlTable* points = x.AddTable("Points", {"Code", "Nom"});
    EXPECT_EQ(x.engine.GetCellData("Points.Nom"), nullptr); // no rows yet
    // AddRow returns the index of the new row, so the cells of column 1, "Nom", become n0, n1 and
    // n2. Each text then tells which row a reference reached.
    for (int i = 0; i < 3; ++i)
        points->SetCell(1, points->AddRow(), wxString::Format("n%d", i));
    // The spaces around both names are removed before the lookup.
    EXPECT_EQ(x.engine.GetField(" Points . Nom "), points->GetColumn(1));
    // One reference for each way to fail: no dot, a dot too many, an unknown table, an unknown
    // column, an empty text and an empty column name. They give null, not an error.
    for (const char* bad : {"Points", "Points.Nom.X", "Autre.Nom", "Points.Autre", "", "Points."})
    {
        EXPECT_EQ(x.engine.GetField(bad), nullptr) << bad;
        EXPECT_EQ(x.engine.GetCellData(bad), nullptr) << bad;
    }
    // The row global: missing, negative or beyond the rows gives the last row.
    const struct
    {
        const char* chunk;
        const char* text;
    } rows[] = {{"rowPoints = nil", "n2"}, {"rowPoints = 0", "n0"},  {"rowPoints = 1", "n1"},  {"rowPoints = 3", "n2"},
                {"rowPoints = 99", "n2"},  {"rowPoints = -1", "n2"}, {"rowPoints = 'x'", "n2"}};
    for (const auto& r : rows)
    {
        ASSERT_TRUE(x.Run(r.chunk));
        sqlData* cell = x.engine.GetCellData("Points.Nom");
        ASSERT_NE(cell, nullptr) << r.chunk;
        EXPECT_EQ(cell->Format(), r.text) << r.chunk;
    }
    // The tables are found through the global "base", so without it even a reference that worked
    // before gives null.
    ASSERT_TRUE(x.Run("base = nil"));
    EXPECT_EQ(x.engine.GetField("Points.Nom"), nullptr);
    EXPECT_EQ(lua_gettop(x.L()), 0);
}

// ---------------------------------------------------------------- protocol choice

TEST(XmlProtocol, ProtocolChoice)
{
    // A format text filled by `entry`: the number for the name and for the script, then the root
    // name the import looks for, then what the export function returns. Entry 2 is named P2 and
    // runs p2.lua.
    const std::string protocol = "{ name = 'P%d', description = 'p%d.lua', import = { name = '%s' }, export = "
                                 "function() return %s end }";
    const auto entry = [&](int n, const char* root, const char* exports) {
        return wxString::Format(protocol.c_str(), n, n, root, exports).utf8_string();
    };
    struct Case
    {
        const char* name;
        std::string list;
        // The number of the entry that must win, in both directions: each list is built so that
        // import and export agree on it.
        int chosen; // 0: none
    };
    // Entries are tried in order and the first that fits wins, so with two that fit the answer is
    // 1. Members that are not tables are passed over. An export function has to answer the boolean
    // true; the number 1 is not enough. The last list is complete before its script fails, and is
    // still not used.
    const Case cases[] = {
        {"one entry", "xmlProtocol = { " + entry(1, "liste", "true") + " }", 1},
        {"only the last", "xmlProtocol = { " + entry(1, "autre", "false") + ", " + entry(2, "liste", "true") + " }", 2},
        {"first that fits", "xmlProtocol = { " + entry(1, "LISTE", "true") + ", " + entry(2, "liste", "true") + " }",
         1},
        {"a text is skipped", "xmlProtocol = { 'P9', 42, " + entry(3, "liste", "true") + " }", 3},
        {"none", "xmlProtocol = { " + entry(1, "autre", "false") + " }", 0},
        {"no list", "x = 1", 0},
        {"export answering no boolean", "xmlProtocol = { " + entry(1, "autre", "1") + " }", 0},
        {"list with a Lua error", "xmlProtocol = { " + entry(1, "liste", "true") + " } error('list broken')", 0},
    };
    for (const Case& c : cases)
    {
        for (const bool importing : {true, false})
        {
            // A new Exchange for each direction, so that "chosen" and "xmlProtocolName" cannot be
            // left over from the import when the export is checked.
            Exchange x;
            x.Script("xmlProtocolDataExange.lua", c.list);
            // Each script stores its own number, so "chosen" shows which description really ran,
            // apart from the name the engine keeps in "xmlProtocolName".
            for (int n = 1; n <= 3; ++n)
                x.Script(wxString::Format("p%d.lua", n),
                         wxString::Format("chosen = %d xmlDescription = { name = 'liste' }", n).utf8_string());
            const wxString file = x.folder.File("out.xml");
            const bool done = importing ? x.engine.ImportFile(x.Document("in.xml", "<liste/>")) : x.engine.Export(file);
            const std::string what = std::string(c.name) + (importing ? " (import)" : " (export)");
            EXPECT_EQ(done, c.chosen != 0) << what << "\n" << x.AllLines();
            EXPECT_EQ(luaTools::GetGlobalInt(x.L(), "chosen", 0), c.chosen) << what;
            EXPECT_EQ(luaTools::GetGlobalString(x.L(), "xmlProtocolName", ""),
                      c.chosen ? wxString::Format("P%d", c.chosen) : wxString())
                << what;
            const bool broken = std::string(c.name) == "list with a Lua error";
            // A failing list makes the import say that no protocol fits; the
            // export says nothing of its own.
            const bool noProtocolLine = c.chosen == 0 && (importing || !broken);
            // The cases without a choice differ by direction only for the broken list: the import
            // gives its own line on top of the Lua error, while the export leaves it at the Lua
            // error.
            EXPECT_EQ(x.HasLine(advMESSAGE_ERROR, importing ? kNoImport : kNoExport), noProtocolLine) << what;
            EXPECT_EQ(x.HasLine(advMESSAGE_PLAIN, "list broken"), broken) << what;
            // The output file must exist after a successful export and in no other case; a refused
            // export may not leave an empty file behind.
            EXPECT_EQ(wxFileName::FileExists(file), !importing && c.chosen != 0) << what;
            EXPECT_EQ(lua_gettop(x.L()), 0) << what;
        }
    }
}

// How the "import" table of a protocol entry is matched with a document. Names and values are
// compared without case, an attribute without "value" only has to be present, and each child
// listed must exist.
TEST(XmlProtocol, ImportPatterns)
{
    struct Case
    {
        const char* name;
        const char* pattern;
        bool fits;
    };
    // The first "coureur" has only a "code" and the second only a "nom", so a pattern that asks
    // for "nom" shows that the second one is not looked at.
    const char* document = R"(<Liste Type="Points" saison="2025"><coureur><code>1</code></coureur>)"
                           R"(<coureur><nom>x</nom></coureur><info/></Liste>)";
    const Case cases[] = {
        {"name without case", "{ name = 'liste' }", true},
        {"attribute present", "{ name = 'liste', attributes = { { name = 'SAISON' } } }", true},
        {"attribute value without case", "{ name = 'liste', attributes = { { name = 'type', value = 'points' } } }",
         true},
        {"attribute value differs", "{ name = 'liste', attributes = { { name = 'type', value = 'licences' } } }",
         false},
        {"attribute missing", "{ name = 'liste', attributes = { { name = 'version' } } }", false},
        {"children", "{ name = 'liste', children = { { name = 'coureur' }, { name = 'INFO' } } }", true},
        {"child missing", "{ name = 'liste', children = { { name = 'club' } } }", false},
        // A child pattern with children of its own looks at the first element
        // of that name only.
        {"first element's child",
         "{ name = 'liste', children = { { name = 'coureur', children = { { name = 'code' "
         "} } } } }",
         true},
        {"second element's child",
         "{ name = 'liste', children = { { name = 'coureur', children = { { name = 'nom' "
         "} } } } }",
         false},
        {"other root", "{ name = 'coureur' }", false},
    };
    for (const Case& c : cases)
    {
        Exchange x;
        x.Script("xmlProtocolDataExange.lua",
                 std::string("xmlProtocol = { { name = 'T', description = 'd.lua', import = ") + c.pattern + " } }");
        // The script does no more than show that it was chosen. It defines no "xmlDescription", so
        // the import itself cannot succeed and its return value is not looked at.
        x.Script("d.lua", "matched = true");
        x.engine.ImportFile(x.Document("in.xml", document));
        EXPECT_EQ(luaTools::GetGlobalBool(x.L(), "matched", false), c.fits) << c.name;
        EXPECT_EQ(x.HasLine(advMESSAGE_ERROR, kNoImport), !c.fits) << c.name;
    }
}

// ---------------------------------------------------------------- the fixture formats

namespace
{
// The base both sides of the event exchange use.
void EventTables(Exchange& x)
{
    x.AddTable("Evenement", {"Code", "Nom", "Lieu"});
    // The tests write these cells by column number, so the order counts: 0 is "Code", 1
    // "Discipline" and 2 "Exporte".
    auto* races = new sqlTable("Epreuve");
    races->AddColumnLong("Code");
    races->AddColumnChar("Discipline");
    races->AddColumnLong("Exporte");
    x.base.AddTable(races);
    // Two tables with the same columns: the export test fills "Resultat", and the import of the
    // written file is checked in "Resultat_Course". What comes back is thus never mixed with the
    // rows it came from.
    for (const char* name : {"Resultat", "Resultat_Course"})
    {
        auto* results = new sqlTable(name);
        results->AddColumnLong("Code_epreuve");
        results->AddColumnLong("Dossard");
        results->AddColumnChar("Nom");
        results->AddColumnLong("Tps");
        x.base.AddTable(results);
    }
}
} // namespace

TEST(XmlProtocol, FixturePointsListImports)
{
    Exchange x;
    // The protocol list and the descriptions are opened by paths relative to the working folder,
    // such as "./xml/pointsList.lua", so the fixture folder must be the current one until the last
    // of them is loaded.
    WorkingFolder scripts(FixtureFolder());
    ASSERT_TRUE(scripts.IsOk());
    sqlTable* points = x.AddTable("Points", {"Code", "Nom", "Prenom", "Sexe", "Points"});
    // The second "coureur" leaves out "prenom" and has its "sexe" in lower case. The first must
    // leave the cell null without an error, and the second must come out in the spelling of the
    // description's list.
    const std::string document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<liste type=\"points\" saison=\"2025\">\n"
                                 "  <coureur><code>FRA1</code><nom>DUPONT</nom><prenom>Hélène</prenom>"
                                 "<sexe>F</sexe><points>12.50</points></coureur>\n"
                                 "  <coureur><code>FRA2</code><nom>MARTIN</nom><sexe>m</sexe>"
                                 "<points>0</points></coureur>\n"
                                 "</liste>\n";
    ASSERT_TRUE(x.engine.ImportFile(x.Document("points.xml", document))) << x.AllLines();
    ASSERT_EQ(points->GetNbRows(), 2);
    EXPECT_EQ(points->GetCellByName("Prenom", 0), L"Hélène");
    EXPECT_EQ(points->GetCellByName("Sexe", 1), "M"); // the list's spelling
    EXPECT_TRUE(points->GetCellDataByName("Prenom", 1)->IsNull());
    EXPECT_EQ(x.Lines(advMESSAGE_SUCCESS),
              (std::vector<std::string>{"Import [Protocol POINTS] : Erreur 0, Warning(s) 0"}));
    EXPECT_EQ(luaTools::GetGlobalString(x.L(), "mode", ""), "import");

    // The same fixture description, checked.
    luaXmlProtocol check;
    ASSERT_TRUE(luaTools::DoFile(check.GetLuaState(), "./xml/pointsList.lua", wxFONTENCODING_CP1252));
    EXPECT_TRUE(check.CheckDescription());
    luaXmlProtocol event;
    ASSERT_TRUE(luaTools::DoFile(event.GetLuaState(), "./xml/event.lua", wxFONTENCODING_CP1252));
    EXPECT_TRUE(event.CheckDescription());
}

// A round trip: fill the tables, export them, look at the file through a parser, then import it
// into a second set of tables and compare. A value lost or changed on either side shows at the
// end.
TEST(XmlProtocol, FixtureEventExportsAndComesBack)
{
    // Outside the block below, so that the file outlives the exporting side and can be read and
    // imported afterwards.
    TempFolder out("rt-xml-out");
    const wxString file = out.File("evenement.xml");
    {
        Exchange x;
        WorkingFolder scripts(FixtureFolder());
        EventTables(x);
        sqlTable* event = x.base.GetTable("Evenement");
        const int e = event->AddRow();
        event->SetCell(0, e, "E42");
        event->SetCell(1, e, L"Coupe d'Hiver");
        event->SetCell(2, e, "Valloire");
        sqlTable* races = x.base.GetTable("Epreuve");
        for (const auto& [code, discipline] : {std::pair{1, "SL"}, std::pair{2, "GS"}})
        {
            const int r = races->AddRow();
            races->SetCellInt(0, r, code);
            races->SetCell(1, r, discipline);
        }
        sqlTable* results = x.base.GetTable("Resultat");
        // The races are mixed on purpose, 1, 2, 1. The file groups the results by race, so the
        // order changes to bibs 7, 9, 3, which the last comparison relies on. The names bring an
        // apostrophe, a semicolon and accents through both directions.
        const struct
        {
            int race, bib;
            const char* name;
            int time;
        } rows[] = {{1, 7, "O'Brien;--", 61230}, {2, 3, "Léa", 70010}, {1, 9, "Zoé", 65000}};
        for (const auto& row : rows)
        {
            const int r = results->AddRow();
            results->SetCellInt(0, r, row.race);
            results->SetCellInt(1, r, row.bib);
            results->SetCell(2, r, wxString::FromUTF8(row.name));
            results->SetCellInt(3, r, row.time);
        }
        ASSERT_TRUE(x.Run("exportEvent = true"));
        ASSERT_TRUE(x.engine.Export(file)) << x.AllLines();
        EXPECT_EQ(x.Lines(advMESSAGE_SUCCESS),
                  (std::vector<std::string>{"Export Fichier " + file.utf8_string() +
                                            " [Protocol EVENT] : Erreur 0, Warning(s) 0"}));
        EXPECT_EQ(luaTools::GetGlobalString(x.L(), "mode", ""), "export");
        // A change the "after" function made to the record is in each row.
        EXPECT_EQ(races->GetCellIntByName("Exporte", 0), 1);
        EXPECT_EQ(races->GetCellIntByName("Exporte", 1), 1);
        EXPECT_EQ(lua_gettop(x.L()), 0);
    }

    const std::string bytes = out.Read("evenement.xml");
    // Searching backwards from position 0 can only match at the very start, so the result is 0
    // when the file begins with the declaration.
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << bytes;
    advXmlDocument written;
    ASSERT_TRUE(written.Load(file));
    const wxXmlNode* root = written.GetRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetName(), "evenement");
    // Described attributes in the description's order, a boolean as "1",
    // the undescribed one left out.
    wxString attributes;
    // Joined into one text, so that the order, the values and the absence of further attributes
    // are all checked by one comparison.
    for (const wxXmlAttribute* a = root->GetAttributes(); a; a = a->GetNext())
        attributes << a->GetName() << "=" << a->GetValue() << ";";
    EXPECT_EQ(attributes, "code=E42;officiel=1;");
    wxString children;
    // Goes from element to element, so the white space between them does not count. The empty
    // default for "code" makes an element without it appear as "nom()".
    for (const wxXmlNode* c = advXmlDocument::GetFirstChildElement(root); c;
         c = advXmlDocument::GetNextSiblingElement(c))
        children << c->GetName() << "(" << c->GetAttribute("code", "") << ")";
    EXPECT_EQ(children, "nom()lieu()course(1)course(2)");
    // The path given to GetContentByPath starts below the root, while the one for GetNodes on the
    // next line starts with the root's name. The 3 results are counted across both "course"
    // elements.
    EXPECT_EQ(written.GetContentByPath("nom"), L"Coupe d'Hiver");
    EXPECT_EQ(written.GetNodes("evenement/course/resultat")->size(), 3u);

    // The file comes back through the protocol list into the same cells.
    Exchange y;
    WorkingFolder scripts(FixtureFolder());
    EventTables(y);
    ASSERT_TRUE(y.engine.ImportFile(file)) << y.AllLines();
    EXPECT_EQ(y.Lines(advMESSAGE_SUCCESS),
              (std::vector<std::string>{"Import [Protocol EVENT] : Erreur 0, Warning(s) 0"}));
    sqlTable* event = y.base.GetTable("Evenement");
    ASSERT_EQ(event->GetNbRows(), 1);
    EXPECT_EQ(event->GetCellByName("Code", 0), "E42");
    EXPECT_EQ(event->GetCellByName("Nom", 0), L"Coupe d'Hiver");
    sqlTable* races = y.base.GetTable("Epreuve");
    ASSERT_EQ(races->GetNbRows(), 2);
    EXPECT_EQ(races->GetCellIntByName("Code", 1), 2);
    EXPECT_EQ(races->GetCellByName("Discipline", 1), "GS");
    sqlTable* results = y.base.GetTable("Resultat_Course");
    ASSERT_EQ(results->GetNbRows(), 3);
    wxString got;
    // Written as race:bib:name:time for each row. Race 1 comes first with bibs 7 and 9, then race
    // 2 with bib 3, although the rows were entered in the order 7, 3, 9.
    for (int r = 0; r < 3; ++r)
        got << results->GetCellIntByName("Code_epreuve", r) << ":" << results->GetCellIntByName("Dossard", r) << ":"
            << results->GetCellByName("Nom", r) << ":" << results->GetCellIntByName("Tps", r) << ";";
    EXPECT_EQ(got, wxString::FromUTF8("1:7:O'Brien;--:61230;1:9:Zoé:65000;2:3:Léa:70010;"));
}

// A protocol is found, as its name "BROKEN" shows, but its script gives nothing to walk. Import
// and export both return false without a line, so this differs from the case where no protocol
// fits, which is reported.
TEST(XmlProtocol, FixtureListWithoutDescription)
{
    Exchange x;
    WorkingFolder scripts(FixtureFolder());
    // The format's script defines no "xmlDescription": false, no result line.
    EXPECT_FALSE(x.engine.ImportFile(x.Document("b.xml", "<broken><a/></broken>")));
    EXPECT_EQ(luaTools::GetGlobalString(x.L(), "xmlProtocolName", ""), "BROKEN");
    EXPECT_TRUE(x.sink.lines.empty()) << x.AllLines();
    ASSERT_TRUE(x.Run("exportBroken = true"));
    EXPECT_FALSE(x.engine.Export(x.folder.File("b.xml")));
    EXPECT_TRUE(x.sink.lines.empty()) << x.AllLines();
    EXPECT_EQ(lua_gettop(x.L()), 0);
}
