// A file's document is held in a compact tree and shown to the scripts
// through stand-in tables: whatever a description's functions do with
// "xmlData" (index, "#", pairs, ipairs, next, raw access, metatables,
// writes, garbage collection between accesses) they see and leave what they
// would with the plain tables built from the document's node tree.
#include <string>
#include <vector>

#include <wx/log.h>

#include "advXmlDocument.h"
#include "luaTable.h"
#include "luaXmlTestSupport.h"
#include "luaXmlTree.h"

namespace
{
// Every access a script may make, checked against the others while the
// whole value is written out in a stable order.
const char* const kDump = R"(
function Dump(v)
    if type(v) ~= 'table' then return type(v) .. ':' .. tostring(v) end
    local keys = {}
    for k in pairs(v) do keys[#keys + 1] = k end
    table.sort(keys, function(a, b) return tostring(a) < tostring(b) end)
    local n, k = 0, next(v)
    while k ~= nil do
        n = n + 1
        assert(rawget(v, k) == v[k], 'rawget ' .. tostring(k))
        k = next(v, k)
    end
    assert(n == #keys, 'next and pairs')
    assert(rawlen(v) == #v, 'rawlen')
    local items = 0
    for i, item in ipairs(v) do
        items = i
        assert(rawequal(item, v[i]), 'ipairs')
    end
    assert(items == #v, 'ipairs length')
    assert(getmetatable(v) == nil, 'metatable')
    local out = {}
    for _, key in ipairs(keys) do out[#out + 1] = tostring(key) .. '=' .. Dump(v[key]) end
    return '{' .. table.concat(out, ',') .. '}#' .. #v
end
)";

const char* const kDescription = R"(
xmlDescription = { name = 'liste', after = 'RootAfter', attributes = { { name = 'type' } }, children = {
    { name = 'coureur', required = '0-9', before = 'Before', after = 'After', children = {
        { name = 'code', field = 'Points.Code' },
        { name = 'nom', field = 'Points.Nom', required = '0-9' },
        { name = 'vide', required = '0-1' },
        { name = 'blanc', required = '0-1' } } } } }
)";

// Reads only.
const char* const kReads = R"(
function Before(n)
    base:GetTable('Points'):AddRow()
    index = (index or 0) + 1
    same = (same ~= false) and rawequal(n, xmlData.liste.children.coureur[index])
end
function After(n) end
function RootAfter(root)
    local c = root.children.coureur
    probe = table.concat({ root.attributes.type, #c, c[2].children.nom[1].content, c[1].children.nom[1].line,
        tostring(c[1] == xmlData.liste.children.coureur[1]), select('#', table.unpack(c)),
        tostring(c[1].children.vide[1].content), '[' .. c[1].children.blanc[1].content .. ']',
        tostring(root.content), tostring(c[1].attributes.ID), tostring(c[3]), tostring(same) }, '|')
    seen = Dump(xmlData)
end
)";

// Writes, through the hook's node and through "xmlData", with the
// stand-ins let go between them.
const char* const kWrites = R"(
function Before(n)
    base:GetTable('Points'):AddRow()
    index = (index or 0) + 1
    local nom = n.children.nom[1]
    nom.content = nom.content .. '!'
    n.mark = 'm' .. index
    if index == 1 then table.insert(n.children.nom, { content = 'ajout', line = 0 }) end
    setmetatable(n.children, { __index = function() return 'dflt' end })
    assert(n.children.zzz == 'dflt')
    setmetatable(n.children, nil)
    rawset(n.attributes, 'raw', 'r' .. index)
    local c = xmlData.liste.children.coureur
    c[1].keep = 'k'
    c = nil
    collectgarbage()
    collectgarbage()
end
function After(n)
    collectgarbage()
    assert(xmlData.liste.children.coureur[1].keep == 'k')
    assert(n.children.code[1].check == true)
    marks = (marks or '') .. n.mark .. n.attributes.raw .. n.children.nom[1].content
end
function RootAfter(root)
    collectgarbage()
    root.children.coureur[2].check = nil
    root.children.coureur[1].children.code[1].check = false
    table.remove(root.children.coureur[1].children.nom)
    seen = Dump(xmlData)
end
)";

// Only the whole document written out at the end.
const char* const kDumpOnly = R"(
function Before(n) base:GetTable('Points'):AddRow() end
function After(n) end
function RootAfter(root) seen = Dump(xmlData) end
)";

const std::string kDocument = "<liste type=\"points\" saison=\"2025\">\n"
                              "  <coureur id=\"1\">\n"
                              "    <code>A1</code><nom>H\xC3\xA9l\xC3\xA8ne</nom><vide/><blanc>  </blanc>\n"
                              "    <extra><sub a=\"1\"/></extra>\n"
                              "  </coureur>\n"
                              "  <coureur id=\"2\"><code>B2</code><nom>b</nom></coureur>\n"
                              "</liste>\n";

struct Outcome
{
    bool done = false;
    std::string seen, probe, marks;
    std::vector<std::string> errors, warnings, cells;
};

// Imports the document with the script, from the file (compact tree) or
// from the document's node tree (plain tables).
Outcome ImportWith(const char* script, bool fromFile, const std::string& bytes = kDocument)
{
    Exchange x;
    sqlTable* points = x.AddTable("Points", {"Code", "Nom"});
    x.OneProtocol(std::string(kDump) + kDescription + script, "LISTE");
    const wxString path = x.Document("doc.xml", bytes);
    Outcome out;
    if (fromFile)
        out.done = x.engine.ImportFile(path);
    else
    {
        advXmlDocument document;
        EXPECT_TRUE(document.Load(path));
        out.done = x.engine.Import(document);
    }
    out.seen = luaTools::GetGlobalString(x.L(), "seen", "").utf8_string();
    out.probe = luaTools::GetGlobalString(x.L(), "probe", "").utf8_string();
    out.marks = luaTools::GetGlobalString(x.L(), "marks", "").utf8_string();
    out.errors = x.Recorded("xmlError");
    out.warnings = x.Sorted("xmlWarning");
    for (int row = 0; row < points->GetNbRows(); ++row)
        for (const char* column : {"Code", "Nom"})
            out.cells.push_back(points->GetCellByName(column, row).utf8_string());
    EXPECT_EQ(lua_gettop(x.L()), 0);
    return out;
}
} // namespace

TEST(XmlTree, ScriptsReadTheSameDocument)
{
    const Outcome tree = ImportWith(kReads, true);
    const Outcome plain = ImportWith(kReads, false);
    ASSERT_TRUE(tree.done) << ::testing::PrintToString(tree.errors);
    EXPECT_EQ(tree.probe, "points|2|b|3|true|2|nil|[]|nil|nil|nil|true");
    EXPECT_EQ(tree.probe, plain.probe);
    EXPECT_NE(tree.seen.find("attributes={id=string:1}#0"), std::string::npos) << tree.seen;
    EXPECT_EQ(tree.seen, plain.seen);
    EXPECT_EQ(tree.warnings, plain.warnings);
    EXPECT_EQ(tree.warnings.size(), 2u);
    EXPECT_EQ(tree.cells, plain.cells);
}

TEST(XmlTree, ScriptsWriteTheSameDocument)
{
    const Outcome tree = ImportWith(kWrites, true);
    const Outcome plain = ImportWith(kWrites, false);
    ASSERT_TRUE(tree.done) << ::testing::PrintToString(tree.errors);
    // The element added by a script is imported, a changed text is the one
    // written, marks stay on their nodes.
    EXPECT_EQ(tree.cells, (std::vector<std::string>{"A1", "ajout", "B2", "b!"}));
    EXPECT_EQ(tree.marks, "m1r1H\xC3\xA9l\xC3\xA8ne!m2r2b!");
    EXPECT_EQ(tree.marks, plain.marks);
    EXPECT_EQ(tree.seen, plain.seen);
    EXPECT_NE(tree.seen.find("keep=string:k"), std::string::npos) << tree.seen;
    // The elements whose "check" a script took away are reported.
    EXPECT_EQ(tree.warnings, plain.warnings);
    EXPECT_EQ(tree.warnings.size(), 4u) << ::testing::PrintToString(tree.warnings);
    EXPECT_EQ(tree.errors, plain.errors);
}

TEST(XmlTree, IgnoredElementsAreReportedTheSame)
{
    // The root's name differs from the description's by case: its copy
    // under the description's spelling is the one walked and reported.
    const std::string document = "<LISTE type=\"points\">\n<coureur><code>A</code><nom>a</nom><x><y/></x></coureur>\n"
                                 "<autre/>\n</LISTE>\n";
    const Outcome tree = ImportWith(kDumpOnly, true, document);
    const Outcome plain = ImportWith(kDumpOnly, false, document);
    ASSERT_TRUE(tree.done) << ::testing::PrintToString(tree.errors);
    EXPECT_EQ(tree.warnings, (std::vector<std::string>{"tag autre ignored", "tag x ignored", "tag y ignored"}));
    EXPECT_EQ(tree.warnings, plain.warnings);
    EXPECT_EQ(tree.seen, plain.seen);
}

TEST(XmlTree, TheTreeHoldsWhatTheNodeTreeHolds)
{
    TempFolder folder;
    const char* const documents[] = {
        "<liste type=\"points\">\n  <coureur>\n    <nom>  NOM  </nom>\n    <sexe>M</sexe>\n  </coureur>\n"
        "  <coureur><nom>B</nom></coureur>\n</liste>\n",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r a=\"x &amp; y\" b=\"\xC3\xA9\">\xC3\xA9t\xC3\xA9</r>",
        // Blanks as whole content stay (an empty content), blanks between
        // elements are layout.
        "<r><empty>   </empty><none/><n>\n  text\n</n>  <x/>  </r>",
        // Mixed content: the last text run counts, CDATA and comments do not.
        "<r>first<a/>second<!-- c --><b/>   </r>",
        "<r><c><![CDATA[raw <text>]]></c><d>t<![CDATA[x]]>u</d><?pi data?><e>v<!--c--></e></r>",
        // Escapes written for control characters, in texts and attributes.
        "<r v=\"a\xE2\x90\x9F" "07b\"><t>x\xE2\x90\x9F" "09y\xE2\x90\x9F\xE2\x90\x9Fz\xE2\x90\x9F" "99</t></r>",
        // Encodings declared by the file.
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<r n=\"\xE9\">caf\xE9</r>",
        "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<r>\x80 100</r>",
        // Children of one name in document order, whatever comes between.
        "<r><same>1</same><other>2</other><same a=\"x\" b=\"y\">3</same><other/></r>",
    };
    int n = 0;
    for (const char* bytes : documents)
    {
        const wxString path = folder.Write(wxString::Format("d%d.xml", n++), bytes);
        advXmlDocument document;
        {
            wxLogNull quiet;
            ASSERT_TRUE(document.Load(path)) << bytes;
        }
        lua_State* L = luaL_newstate();
        luaL_openlibs(L);
        ASSERT_EQ(luaL_dostring(L, kDump), LUA_OK);
        lua_newtable(L);
        luaTable plain(L, lua_gettop(L), false);
        ASSERT_TRUE(plain.FromXmlDocument(document)) << bytes;
        lua_setglobal(L, "plain");
        std::string root;
        wxString why;
        ASSERT_TRUE(luaXmlTree::Load(L, path, nullptr, root, why)) << bytes << why;
        lua_setglobal(L, "tree");
        EXPECT_EQ(root, advCharset::ToCP1252(document.GetRoot()->GetName()));
        lua_pushlstring(L, root.data(), root.size());
        lua_setglobal(L, "root");
        ASSERT_EQ(luaL_dostring(L, "return Dump(tree), Dump(plain[root])"), LUA_OK) << lua_tostring(L, -1);
        EXPECT_EQ(std::string(lua_tostring(L, -2)), std::string(lua_tostring(L, -1))) << bytes;
        EXPECT_EQ(lua_gettop(L), 2);
        lua_close(L);
    }
}

TEST(XmlTree, FilesThatDoNotReadPushNothing)
{
    TempFolder folder;
    std::string deep;
    for (int i = 0; i < 300; ++i)
        deep += "<a>";
    for (int i = 0; i < 300; ++i)
        deep += "</a>";
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* why;
    } cases[] = {
        {"truncated.xml", "<liste><coureur><nom>A</nom></coureur>", "XML mal form"},
        {"two.xml", "<a/><b/>", "XML mal form"},
        {"deep.xml", deep, "200 niveaux"},
        {"latin1.xml", "<r>caf\xE9</r>", "XML mal form"},
    };
    lua_State* L = luaL_newstate();
    std::string root;
    for (const Case& c : cases)
    {
        wxString why;
        EXPECT_FALSE(luaXmlTree::Load(L, folder.Write(c.name, c.bytes), nullptr, root, why)) << c.name;
        EXPECT_TRUE(why.Contains(c.why)) << c.name << ": " << why;
        EXPECT_EQ(lua_gettop(L), 0) << c.name;
    }
    wxString why;
    EXPECT_FALSE(luaXmlTree::Load(L, folder.File("missing.xml"), nullptr, root, why));
    EXPECT_EQ(lua_gettop(L), 0);
    // ISO-8859-1 bytes without a declaration read when the encoding is forced.
    ASSERT_TRUE(luaXmlTree::Load(L, folder.File("latin1.xml"), "ISO-8859-1", root, why)) << why;
    EXPECT_EQ(root, "r");
    EXPECT_EQ(luaXmlTree::RawGetField(L, -1, "content"), LUA_TSTRING);
    EXPECT_STREQ(lua_tostring(L, -1), "caf\xE9");
    lua_close(L);
}
