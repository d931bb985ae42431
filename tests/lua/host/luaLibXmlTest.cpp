// The libraries xmlDocument, xmlNode and xmlAttribute.
#include <wx/xml/xml.h>

#include "luaLibTestSupport.h"
#include "luaToolsTestSupport.h"
#include "testSupport.h"

namespace
{
// The file read by python3's own XML reader: every element with its
// attributes (sorted) and stripped text, depth first.
std::string ReadWithPython(const wxString& path)
{
    // A reader independent of the library under test shows whether the escaping and encoding are
    // right, which reading back alone could not. The script uses only double quotes because the
    // shell wraps it in single ones. print puts a blank between its three arguments, so an element
    // without attributes shows two blanks before its text, and one without text ends its line with
    // a blank.
    return RunCommand("python3 -c 'import sys, xml.etree.ElementTree as E\n"
               "def walk(e, d):\n"
               "    a = \" \".join(k + \"=\" + v for k, v in sorted(e.attrib.items()))\n"
               "    print(\".\" * d + e.tag, a, (e.text or \"\").strip())\n"
               "    for c in e: walk(c, d + 1)\n"
               "walk(E.parse(sys.argv[1]).getroot(), 0)' " +
               path.ToStdString());
}

using LuaXmlTest = LuaLibFolderTest;
} // namespace

TEST_F(LuaXmlTest, BuildWriteAndReadBack)
{
    // A node created with a parent is attached at once; with nil it stays free until SetRoot or
    // InsertChild takes it. bib is created last but inserted before run, so it must come out
    // first. Each assert turns a refused step into an error text, which makes the result differ
    // from "".
    ASSERT_EQ(Eval("doc = xmlDocument.Create()\n"
                   "root = xmlNode.Create(nil, xmlType.ELEMENT_NODE, 'course')\n"
                   "assert(doc:SetRoot(root))\n"
                   "root:AddAttribute('nom', 'G\\233ant & \"slalom\"')\n"
                   "local run = xmlNode.Create(root, 1, 'manche', '1')\n"
                   "run:AddAttribute('ordre', '1')\n"
                   "xmlNode.Create(root, xmlType.COMMENT_NODE, '', 'classement provisoire')\n"
                   "local bib = xmlNode.Create(nil, 1, 'dossard', '<7>')\n"
                   "assert(root:InsertChild(bib, run))\n"
                   "assert(doc:SaveFile(dir .. '/out.xml', 4))\n"),
              "");
    // The file is UTF-8, so é is the two bytes C3 A9 here, while Lua gets it back below as the
    // single byte E9. The comment node is missing from the list because python's parser drops
    // comments by default.
    EXPECT_EQ(ReadWithPython(folder.File("out.xml")),
              "course nom=G\xc3\xa9" "ant & \"slalom\" \n"
              ".dossard  <7>\n"
              ".manche ordre=1 1\n");
    // The text form reads back the same.
    EXPECT_EQ(Value("(function() local copy = xmlDocument.Create(); local ok = copy:LoadString(doc:SaveString()); "
                    "local r = copy:GetRoot(); return ok, r:GetName(), r:GetAttribute('nom'), "
                    "r:GetChildren():GetNodeContent(), copy:FindFirst('course/manche', 'ordre', '1'):GetNodeContent() "
                    "end)()"),
              "true 'course' 'G\xe9" "ant & \"slalom\"' '<7>' '1'");
    // Saving without a path writes back to the file the document came from.
    EXPECT_EQ(Value("(function() local d = xmlDocument.Create(dir .. '/out.xml'); "
                    "d:GetRoot():ChangeAttribute('nom', 'Super G'); return d:IsOk(), d:SaveFile() end)()"),
              "true true");
    // 19 is the length of "course nom=Super G ": only the changed attribute is checked, not the
    // rest of the tree.
    EXPECT_EQ(ReadWithPython(folder.File("out.xml")).substr(0, 19), "course nom=Super G ");
}

TEST_F(LuaXmlTest, MalformedOrMissingDocumentsAreNotOk)
{
    folder.Write("bad.xml", "<a><b></a>");
    // A failed load is told by false or IsOk() and never by a Lua error, which Value would show as
    // "error: ...". Create with a bad path still returns a document, and calling IsOk on it is how
    // a script finds out.
    const EvalCase cases[] = {
        {"xmlDocument.Create(dir .. '/none.xml'):IsOk()", "false"},
        {"xmlDocument.Create(dir .. '/bad.xml'):IsOk()", "false"},
        {"(function() local d = xmlDocument.Create(); return d:LoadString('<a><b></a>'), d:IsOk() end)()",
         "false false"},
        // A failed load leaves no former content behind.
        {"(function() local d = xmlDocument.Create(); d:LoadString('<a/>'); return d:LoadFile(dir .. '/bad.xml'), "
         "d:IsOk() end)()",
         "false false"},
        {"xmlDocument.Create():IsOk(), xmlDocument.IsOk()", "false false"},
    };
    for (const EvalCase& c : cases)
        EXPECT_EQ(Value(c.expression), c.expected) << c.expression;
    AssertCounter asserts;
    // No path to write to, no content to write, and a number in place of a path: one assert each.
    EXPECT_EQ(Value("xmlDocument.Create():SaveFile(), xmlDocument.Create():SaveString(), xmlDocument.Create(1)"),
              "false nil nil");
    EXPECT_EQ(asserts.Count(), 3);
    // A kind of node no XML text can hold refuses the save, and nothing is written.
    EXPECT_EQ(Value("(function() local d = xmlDocument.Create(); d:SetRoot(xmlNode.Create(nil, 1, 'r')); "
                    "xmlNode.Create(d:GetRoot(), xmlType.ENTITY_NODE, 'e', 'x'); "
                    "return d:SaveString(), d:SaveFile(dir .. '/entity.xml'), app.FileExists(dir .. '/entity.xml') "
                    "end)()"),
              "nil false false");
}

// FindFirst ignores case in names and in the attribute's value unless its fourth argument is true.
// 'R/S' with k = 'y' therefore finds the second s, whose k is "Y", and the exact search for the
// same text finds nothing. A path given to the document starts with the root's name; one given to
// a node starts with its children.
TEST_F(LuaXmlTest, NodesAndAttributes)
{
    // The content given to an element goes into a text child, so GetContent is empty and
    // GetNodeContent has it; a comment holds its own. ChangeAttribute moves the attribute to the
    // end: x, y, z becomes y, z, x. AddAttribute allows duplicates: GetAttribute reads the first
    // and DeleteAttribute removes one at a time, so deleting x = '1' uncovers x = '2'.
    // GetNodeContent drops line breaks unless given false.
    const EvalCase cases[] = {
        {"(function() local n = xmlNode.Create(nil, 1, 'a', 12); return n:GetContent(), n:GetNodeContent() end)()",
         "'' '12'"},
        {"(function() local n = xmlNode.Create(nil, 8, '', 'note'); return n:GetType(), n:GetContent() end)()",
         "i8 'note'"},
        {"(function() local n = xmlNode.Create(nil, 1, 'a'); n:AddAttribute('x', '1'); n:AddAttribute('y', '2'); "
         "n:AddAttribute('z', '3'); n:ChangeAttribute('x', '9'); local a = n:GetAttributes(); "
         "return a:GetName(), a:GetNext():GetName(), a:GetNext():GetNext():GetValue(), "
         "a:GetNext():GetNext():GetNext() end)()",
         "'y' 'z' '9' nil"},
        {"(function() local n = xmlNode.Create(nil, 1, 'a'); n:AddAttribute('x', '1'); n:AddAttribute('x', '2'); "
         "local first = n:GetAttribute('x'); return first, n:DeleteAttribute('x'), n:GetAttribute('x'), "
         "n:DeleteAttribute('x'), n:HasAttribute('x'), n:GetAttribute('x', 'none') end)()",
         "'1' true '2' true false 'none'"},
        {"(function() local n = xmlNode.Create(nil, 1, 'a', 'x\\ny\\r\\nz'); "
         "return n:GetNodeContent(), n:GetNodeContent(false) end)()",
         "'xyz' 'x\ny\r\nz'"},
        {"(function() local n = xmlNode.Create(nil, 1, 'a'); n:SetNodeContent('t'); n:SetName('b'); "
         "n:SetContent('own'); return n:GetName(), n:GetNodeContent(), n:GetContent() end)()",
         "'b' 't' 'own'"},
        // The root's parent is the document's own node, which has none.
        {"(function() local d = xmlDocument.Create(); d:LoadString('<r><s/></r>'); local p = d:GetRoot():GetParent(); "
         "return p:GetType(), p:GetParent() end)()",
         "i9 nil"},
        {"(function() local d = xmlDocument.Create(); d:LoadString('<r><s k=\"x\"><t/></s><s k=\"Y\"><t/></s></r>'); "
         "local s = d:FindFirst('R/S', 'k', 'y'); return s:GetAttribute('k'), d:FindFirst('R/S', 'k', 'y', true), "
         "d:FindFirst('r/s', 'k', 'Y', true) ~= nil, s:FindFirst('t') ~= nil, d:GetRoot():FindFirst('s/t') ~= nil, "
         "d:FindFirst('r/x') end)()",
         "'Y' nil true true true nil"},
    };
    for (const EvalCase& c : cases)
        EXPECT_EQ(Value(c.expression), c.expected) << c.expression;
}

TEST_F(LuaXmlTest, ChildrenMoveBetweenParentsWithOneOwner)
{
    // The four nodes are globals because the cases below work on one shared tree, a with the
    // children c and d.
    ASSERT_EQ(Eval("a = xmlNode.Create(nil, 1, 'a'); b = xmlNode.Create(nil, 1, 'b')\n"
                   "c = xmlNode.Create(a, 1, 'c'); d = xmlNode.Create(a, 1, 'd')\n"),
              "");
    AssertCounter asserts;
    // The order of the rows matters. c is refused by b while it belongs to a; DeleteChild only
    // unlinks it, so it stays alive and b can then take it, leaving d as the first child of a.
    // That is why c no longer serves as the position for an insertion into a, whereas d does. A
    // node x that was refused still has no parent, so its script deletes it.
    const EvalCase cases[] = {
        // A node that has a parent cannot get a second one.
        {"b:AddChild(c)", "false"},
        // Nor can a node go below itself.
        {"(function() local x = xmlNode.Create(nil, 1, 'x'); local ok = c:AddChild(a); x:Delete(); return ok end)()",
         "false"},
        {"a:DeleteChild(c), a:DeleteChild(c), c:GetParent()", "true false nil"},
        {"b:AddChild(c), c:GetParent():GetName(), a:GetChildren():GetName()", "true 'b' 'd'"},
        // `before` must be a child of the parent.
        {"(function() local x = xmlNode.Create(nil, 1, 'x'); local ok = a:InsertChild(x, c); "
         "local parent = x:GetParent(); x:Delete(); return ok, parent end)()",
         "false nil"},
        {"(function() local x = xmlNode.Create(nil, 1, 'x'); return a:InsertChild(x, d), "
         "a:GetChildren():GetName() end)()",
         "true 'x'"},
    };
    for (const EvalCase& c : cases)
        EXPECT_EQ(Value(c.expression), c.expected) << c.expression;
    // Four calls above are refused with false, but only three of the refusals assert.
    EXPECT_EQ(asserts.Count(), 3);
}

TEST_F(LuaXmlTest, HandlesOfReleasedNodesHoldNothing)
{
    AssertCounter asserts;
    // Releasing a node also empties the handles on its children and attributes, so an outdated
    // handle answers nil and does not reach freed memory. ChangeAttribute counts as a release too:
    // the handle taken before it is empty, and a new one must be fetched to read '2'. Deleting a
    // second time gives false.
    const EvalCase cases[] = {
        // A replaced root is released with its tree: handles on it hold nothing.
        {"(function() local d = xmlDocument.Create(); d:LoadString('<r><s/></r>'); local old = d:GetRoot(); "
         "local s = old:GetChildren(); d:SetRoot(xmlNode.Create(nil, 1, 'n')); "
         "return old:GetName(), s:GetName(), d:GetRoot():GetName() end)()",
         "nil nil 'n'"},
        // So are handles on a document loaded again, or deleted.
        {"(function() local d = xmlDocument.Create(); d:LoadString('<r a=\"1\"/>'); local r = d:GetRoot(); "
         "local a = r:GetAttributes(); d:LoadString('<q/>'); local after = {r:GetName(), a:GetValue()}; "
         "local r2 = d:GetRoot(); local ok = d:Delete(); return after[1], after[2], r2:GetName(), ok, d:IsOk(), "
         "d:Delete() end)()",
         "nil nil nil true false false"},
        {"(function() local n = xmlNode.Create(nil, 1, 'n'); local c = xmlNode.Create(n, 1, 'c'); "
         "local ok = n:Delete(); return ok, n:GetName(), c:GetName(), n:Delete() end)()",
         "true nil nil false"},
        // A node inside a tree is unlinked, then released.
        {"(function() local n = xmlNode.Create(nil, 1, 'n'); local c = xmlNode.Create(n, 1, 'c'); "
         "local ok = c:Delete(); local left = n:GetChildren(); n:Delete(); return ok, left end)()",
         "true nil"},
        {"(function() local n = xmlNode.Create(nil, 1, 'n'); n:AddAttribute('a', '1'); local a = n:GetAttributes(); "
         "n:ChangeAttribute('a', '2'); return a:GetValue(), n:GetAttributes():GetValue() end)()",
         "nil '2'"},
    };
    for (const EvalCase& c : cases)
        EXPECT_EQ(Value(c.expression), c.expected) << c.expression;
    // The exact number is left open; what matters is that using an empty handle is reported.
    EXPECT_GT(asserts.Count(), 0);

    // The document node and nodes of other owners are never released here.
    wxXmlNode outside(wxXML_ELEMENT_NODE, "outside");
    // The node is a C++ local without a parent. Deleting it from Lua, or letting a tree adopt and
    // later delete it, would free stack memory, so both must be refused even though it looks free.
    luaTools::PushXmlNode(L, &outside);
    lua_setglobal(L, "outside");
    // A fresh counter, so that the asserts of the outdated handles above do not mix with the three
    // refusals below.
    AssertCounter refused;
    EXPECT_EQ(Value("outside:Delete(), xmlNode.Create(nil, 1, 'p'):AddChild(outside), outside:GetName()"),
              "false false 'outside'");
    // The parent of the root is the document's own node, which goes away with the document and not
    // through Delete.
    EXPECT_EQ(Value("(function() local d = xmlDocument.Create(); d:LoadString('<r/>'); "
                    "return d:GetRoot():GetParent():Delete() end)()"),
              "false");
    EXPECT_EQ(refused.Count(), 3);
}

TEST_F(LuaXmlTest, TableWrittenIntoANode)
{
    // One field of each kind: texts and numbers become attributes, a table becomes a child element
    // named by its key, and a function is passed over.
    ASSERT_EQ(Eval("t = {a = '1', b = {c = '2'}, f = print, n = 3}"), "");
    wxXmlNode node(wxXML_ELEMENT_NODE, "root");
    lua_getglobal(L, "t");
    EXPECT_TRUE(luaTools::WriteTableToXml(L, -1, &node));
    // Walking a Lua table pushes keys and values; only t itself may remain afterwards.
    EXPECT_EQ(lua_gettop(L), 1);
    lua_pop(L, 1);
    EXPECT_EQ(node.GetAttribute("a"), "1");
    EXPECT_EQ(node.GetAttribute("n"), "3");
    ASSERT_NE(node.GetChildren(), nullptr);
    EXPECT_EQ(node.GetChildren()->GetName(), "b");
    EXPECT_EQ(node.GetChildren()->GetAttribute("c"), "2");
    // b is the only child, so neither the attributes nor the function f left an element behind.
    EXPECT_EQ(node.GetChildren()->GetNext(), nullptr);
    // The stack is empty by now, so index 1 holds no value: the call must return false and not
    // fail.
    EXPECT_FALSE(luaTools::WriteTableToXml(L, 1, &node));
}
