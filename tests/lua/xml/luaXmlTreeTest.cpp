// A file's document is held in a compact tree and shown to the scripts
// through stand-in tables: whatever a description's functions do with
// "xmlData" (index, "#", pairs, ipairs, next, raw access, metatables,
// writes, garbage collection between accesses) they see and leave what they
// would with the plain tables built from the document's node tree.
#include <string>
#include <vector>

#include "advXmlDocument.h"
#include "luaXmlTestSupport.h"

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
    // The competitor whose "check" a script took away is reported.
    EXPECT_EQ(tree.warnings, plain.warnings);
    EXPECT_EQ(tree.warnings.size(), 3u) << ::testing::PrintToString(tree.warnings);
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
