// The compiler front: the vocabulary, the dispatch of elements, the
// attribute and content rules, and the code of window, "wnd", "call",
// "option" and "lua" elements, checked as generated lines.
#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/xml/xml.h>

#include "advTemplateConsole.h"
#include "luaAppConsole.h"
#include "templateTestSupport.h"
#include "testSupport.h"
#include "testTempFolder.h"

#include "advXmlDocument.h"

namespace
{
// The document is a member because NodeMain works on its tree. It is declared before the template,
// so it is destroyed after it.
class AdvTemplateNodesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { advTemplateConsole::InitTables(); }

    // The code of the main node of the panel text, as kept for display.
    wxString Compile(const wxString& panel)
    {
        // The panel becomes the root of the document. These checks are non-fatal because
        // googletest's fatal ones return without a value and cannot be used in a function that
        // returns one.
        EXPECT_TRUE(document.LoadFromString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + panel));
        wxString out;
        EXPECT_TRUE(tpl.NodeMain(document.GetRoot(), &out));
        return out;
    }
    // The lines between the main context's opening and closing.
    wxArrayString Body(const wxString& panel)
    {
        wxArrayString lines;
        // The 0 turns off the escape character of wxSplit. With the default, a backslash, quoted
        // texts in the generated code could come back changed.
        for (wxString line : wxSplit(Compile(panel), '\n', 0))
            lines.Add(line.Trim(false));
        // The frame alone is seven lines: the group line, four that open the context and two that
        // close it.
        EXPECT_GE(lines.size(), 7u);
        wxArrayString body;
        // Skips the five opening lines and the last three entries: the two closing lines and the
        // empty text after the final line break. Written as i + 3 < size so that a short result
        // cannot wrap around below zero.
        for (size_t i = 5; i + 3 < lines.size(); ++i)
            body.Add(lines[i]);
        return body;
    }

    MainSinkLines sink;
    advXmlDocument document;
    advTemplateConsole tpl;
};

// Unlike a plain Add of the literal, this reads the texts as UTF-8 whatever the locale.
wxArrayString NodeLines(std::initializer_list<const char*> lines)
{
    wxArrayString out;
    for (const char* line : lines)
        out.Add(wxString::FromUTF8(line));
    return out;
}

// The fatal size check leaves only this helper, not the test that called it, and prints all the
// lines that were really generated. After it, both arrays can be indexed alike.
void ExpectLines(const wxArrayString& actual, const wxArrayString& expected)
{
    ASSERT_EQ(actual.size(), expected.size()) << wxJoin(actual, '\n');
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(actual[i], expected[i]) << i;
}
} // namespace

TEST_F(AdvTemplateNodesTest, VocabularyIsFilledOnce)
{
    EXPECT_EQ(advTemplateConsole::GetAttributeCount(), 54u);
    // Elements that share a number share their rules: "staticbox" and "editor" both hold a matrix
    // of their own, while "wndtext" and "wndimage" each have a number to themselves. The lookup is
    // case-sensitive, so "Button" is unknown and gives 0.
    const std::pair<const char*, int> kinds[] = {{"button", 1},       {"panel", 1},  {"collapsiblepane", 1},
                                                 {"gridmessage", 1},  {"wndtext", 2}, {"wndimage", 3},
                                                 {"staticbox", 4},    {"editor", 4},  {"call", 12},
                                                 {"lua", 15},         {"option", 18}, {"wnd", 24},
                                                 {"Button", 0}};
    for (const auto& [name, kind] : kinds)
        EXPECT_EQ(advTemplateConsole::GetNodeKind(name, 0), kind) << name;
    // A second call must neither add entries nor spoil those already there.
    advTemplateConsole::InitTables();
    EXPECT_EQ(advTemplateConsole::GetAttributeCount(), 54u);
    EXPECT_EQ(advTemplateConsole::GetFormatCode("chrono"), 7);
}

TEST_F(AdvTemplateNodesTest, MainNodeAndWindowElement)
{
    // One element that goes through most of the rules. The condition wraps the whole block, and
    // $(Sexe) in it becomes a cell read. "(s)" is written as the bare expression, 12 as a number
    // and the label as a quoted string with its apostrophe escaped. The text between the tags goes
    // to ctx.obj.text. The note and the white space give no code.
    const wxString code = Compile("<panel>\n  <!-- a note -->\n  <textctrl name=\"nom\" cell=\"B2\" style=\"(s)\" "
                                  "maxlen=\"12\" label=\"L'a\" cond=\"$(Sexe) == 'F'\">x</textctrl>\n</panel>");
    // The final line break is taken off first, else the split would add an empty last line. The
    // tabs are compared too. Create comes after all the attribute lines because it is handed the
    // stack that holds ctx, and AddCell follows it, before the context is taken off.
    ExpectLines(wxSplit(code.BeforeLast('\n'), '\n', 0),
                NodeLines({"local group = 'main';",
                       "do",
                       "\tlocal ctx = { wnd={}, obj={}, matrix={}, padding={} };",
                       "\tstackContext_main = stackContext_main or {};",
                       "\ttable.insert(stackContext_main, ctx);",
                       "\tif (body:GetCell('Sexe', row) == 'F') then ",
                       "\t\tdo",
                       "\t\t\tlocal ctx = { wnd={}, obj={}, matrix={}, padding={} };",
                       "\t\t\tstackContext_main = stackContext_main or {};",
                       "\t\t\ttable.insert(stackContext_main, ctx);",
                       "\t\t\tctx.wnd.parent = parent;",
                       "\t\t\tlocal obj = wnd.New('textctrl');",
                       "\t\t\ttemplate.SetObjectName(tpl, obj, 'nom');",
                       "\t\t\tctx.matrix.cell = 'B2';",
                       "\t\t\tctx.wnd.style = s;",
                       "\t\t\tctx.wnd.maxlen = 12;",
                       "\t\t\tctx.wnd.label = 'L\\'a';",
                       "\t\t\tctx.obj.text = 'x';",
                       "\t\t\tobj:Create(stackContext_main, 'textctrl', driver);",
                       "\t\t\ttemplate.AddCell(tpl, obj, stackContext_main, group, matrix);",
                       "\t\t\ttable.remove(stackContext_main);",
                       "\t\tend",
                       "\tend",
                       "\ttable.remove(stackContext_main);",
                       "end"}));
    // None of the attributes or nodes above may cause a warning.
    EXPECT_TRUE(sink.lines.empty());
}

TEST_F(AdvTemplateNodesTest, ContainerWindowsKeepAStackOfMatrices)
{
    // A container puts its own matrix on stackMatrix_main, so that elements inside it are placed
    // there. Before the container itself is placed, that entry is removed and `matrix` goes back
    // to the one below it, or to nil at the outermost level; without this the box would be added
    // to its own matrix. Only the staticbox hands its matrix over with ReparentMatrix, after
    // Create, and only the editor fetches a container. The childless "wnd" writes into the open
    // context without a block of its own.
    ExpectLines(Body("<panel><staticbox><wnd style=\"x\"/></staticbox><editor/></panel>"),
                NodeLines({"do",
                       "local ctx = { wnd={}, obj={}, matrix={}, padding={} };",
                       "stackContext_main = stackContext_main or {};",
                       "table.insert(stackContext_main, ctx);",
                       "ctx.wnd.parent = parent;",
                       "local obj = wnd.New('staticbox');",
                       "local matrix = obj:GetTemplateMatrix(true, tpl);",
                       "stackMatrix_main =  stackMatrix_main or {};",
                       "local stackMatrix = stackMatrix_main;",
                       "table.insert(stackMatrix, matrix);",
                       "local ctxWnd = ctx.wnd;",
                       "ctxWnd.style = 'x'",
                       "obj:Create(stackContext_main, 'staticbox', driver);",
                       "template.ReparentMatrix(matrix, obj);",
                       "table.remove(stackMatrix);",
                       "if #stackMatrix > 0 then matrix = stackMatrix[#stackMatrix] else matrix = nil end",
                       "template.AddCell(tpl, obj, stackContext_main, group, matrix);",
                       "table.remove(stackContext_main);",
                       "end",
                       "do",
                       "local ctx = { wnd={}, obj={}, matrix={}, padding={} };",
                       "stackContext_main = stackContext_main or {};",
                       "table.insert(stackContext_main, ctx);",
                       "ctx.wnd.parent = parent;",
                       "local obj = wnd.New('editor');",
                       "local container = obj:GetContainer();",
                       "local matrix = obj:GetTemplateMatrix(true, tpl);",
                       "stackMatrix_main =  stackMatrix_main or {};",
                       "local stackMatrix = stackMatrix_main;",
                       "table.insert(stackMatrix, matrix);",
                       "obj:Create(stackContext_main, 'editor', driver);",
                       "table.remove(stackMatrix);",
                       "if #stackMatrix > 0 then matrix = stackMatrix[#stackMatrix] else matrix = nil end",
                       "template.AddCell(tpl, obj, stackContext_main, group, matrix);",
                       "table.remove(stackContext_main);",
                       "end"}));
}

TEST_F(AdvTemplateNodesTest, AttributeRulesByKind)
{
    struct Case
    {
        const char* element;
        const char* line;
    };
    // The same attribute can end in different places: label and border go to ctx.wnd or ctx.obj
    // depending on the element, and adjust becomes image_adjust or font_adjust. Some numbers stay
    // strings, as '2' for adjust, while font_size is written as 9. "()" holds no expression and is
    // quoted. A background colour is also copied from the start to the end of the gradient fields.
    // An empty attribute still gives its line.
    const Case cases[] = {
        {"<button label=\"OK\"/>", "ctx.wnd.label = 'OK';"},
        {"<wndtext label=\"OK\"/>", "ctx.obj.label = 'OK';"},
        {"<wndimage adjust=\"2\"/>", "ctx.obj.image_adjust = '2';"},
        {"<wndtext adjust=\"2\"/>", "ctx.obj.font_adjust = '2';"},
        {"<staticbox border=\"1\"/>", "ctx.wnd.border = '1';"},
        {"<wndtext border=\"1\"/>", "ctx.obj.border = '1';"},
        {"<button styleex=\"e\"/>", "ctx.wnd.styleEx = 'e';"},
        {"<button validator=\"()\"/>", "ctx.wnd.validator = '()';"},
        {"<button font_size=\"9\"/>", "ctx.obj.font_size = 9;"},
        {"<button underlined=\"1\"/>", "ctx.obj.font_underlined = '1';"},
        {"<button padding_vert=\"2\"/>", "template.PaddingContext(ctx.padding, '2', 0x0c);"},
        {"<button spacing=\"3\"/>", "template.SpacingContext(ctx.obj, '3');"},
        {"<button bk_color=\"red\"/>", "ctx.obj.background_color_end = ctx.obj.background_color_start;"},
        {"<button props=\"({a=1})\"/>", "table.CopyTo({a=1}, ctx.props);"},
        {"<button lua=\"x = $(Nom)\"/>", "x = body:GetCell('Nom', row)"},
        {"<button align=\"\"/>", "ctx.obj.align = '';"},
    };
    for (const Case& c : cases)
    {
        // All cases use the same template, so this also relies on NodeMain returning the code of
        // the given node only.
        const wxArrayString body = Body(wxString("<panel>") + c.element + "</panel>");
        // Searches for one whole line among the others, with the indentation already removed by
        // Body, so the frame around it does not matter.
        EXPECT_NE(body.Index(c.line), wxNOT_FOUND) << c.element << "\n" << wxJoin(body, '\n');
    }
}

TEST_F(AdvTemplateNodesTest, WarningLinesAreExactAndTheFaultySkipped)
{
    const wxArrayString body =
        Body("<panel><Button><textctrl/></Button><textctrl foo=\"bar\"/><wnd bad=\"1\" name=\"grid\"/>"
             "<call option=\"nope\"/><option id=\"o\"><textctrl/></option></panel>");
    wxArrayString texts;
    for (const auto& line : sink.lines)
        texts.Add(line.first);
    // One line for each fault, in the order of the document. The uncalled option is no fault and
    // gives none.
    ExpectLines(texts, NodeLines({"advTemplateConsole::NodeChildren() : unknown key Button",
                                     "advTemplateConsole::NodeAttr() : unknown key foo, value bar",
                                     "advTemplateConsole::NodeWnd() : unknown key bad",
                                     "advTemplateConsole::NodeCall() : unknown option nope"}));
    // One window (the one with the unknown attribute), the "wnd" lines, nothing for the option.
    int windows = 0;
    // The panel holds three textctrl elements. A count above 1 would mean that the child of the
    // unknown element or the body of the option had been compiled as well.
    for (const wxString& line : body)
        windows += line.StartsWith("local obj = wnd.New(") ? 1 : 0;
    EXPECT_EQ(windows, 1);
    // The faulty attribute is skipped alone: the name beside it still selects ctx.grid as the
    // target.
    EXPECT_NE(body.Index("ctx.grid = ctx.grid or {};"), wxNOT_FOUND);
    EXPECT_NE(body.Index("local ctxWnd = ctx.grid;"), wxNOT_FOUND);
}

TEST_F(AdvTemplateNodesTest, WndAndCallOpenAContextOnlyAroundChildren)
{
    // The empty call leaves no trace, so the first block here is that of the second call. A "wnd"
    // with a child gets its own context, in which the named table is made before the child's code
    // runs. "a b" is no Lua identifier and is therefore written as an indexed key.
    ExpectLines(Body("<panel><call/><call><lua>a = 1</lua></call><wnd name=\"a b\"><lua>b = 2</lua></wnd></panel>"),
                NodeLines({"do",
                       "local ctx = { wnd={}, obj={}, matrix={}, padding={} };",
                       "stackContext_main = stackContext_main or {};",
                       "table.insert(stackContext_main, ctx);",
                       "a = 1",
                       "table.remove(stackContext_main);",
                       "end",
                       "do",
                       "local ctx = { wnd={}, obj={}, matrix={}, padding={} };",
                       "stackContext_main = stackContext_main or {};",
                       "table.insert(stackContext_main, ctx);",
                       "ctx['a b'] = ctx['a b'] or {};",
                       "local ctxWnd = ctx['a b'];",
                       "b = 2",
                       "table.remove(stackContext_main);",
                       "end"}));
}

TEST_F(AdvTemplateNodesTest, WndNamedByAReservedWordIsAnIndexedKey)
{
    // "end" looks like an identifier, but ctx.end would not load in Lua.
    const wxArrayString body = Body("<panel><wnd name=\"end\"><lua>c = 3</lua></wnd></panel>");
    EXPECT_NE(body.Index("ctx['end'] = ctx['end'] or {};"), wxNOT_FOUND);
    EXPECT_NE(body.Index("local ctxWnd = ctx['end'];"), wxNOT_FOUND);
}

TEST_F(AdvTemplateNodesTest, LuaKeepsItsLineBreaks)
{
    // Both kinds of line break end a line, and the pair \r\n counts once. Joined into one line,
    // the "--" comment would swallow z = 3.
    ExpectLines(Body("<panel><lua>x = 1\ny = 2 -- note\r\nz = 3</lua></panel>"),
                NodeLines({"x = 1", "y = 2 -- note", "z = 3"}));
}

TEST_F(AdvTemplateNodesTest, CallFindsOptionsInTheTemplateAndInFiles)
{
    // Option files are the edition folder's (the data folder's "edition").
    TempFolder folder;
    wxMkdir(folder.File("edition"));
    folder.Write("edition/options.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                        "<EDITION><Option id=\"Far\"><lua>far = 1</lua></Option>"
                                        "</EDITION>");
    // Declared after the folder, so it is destroyed before the folder it points to.
    DataFolder data(folder.path);
    const wxString file = "./edition/options.xml";
    const wxString missing = "./edition/missing.xml";
    // An option gives no code where it stands, only where it is called, so each line appears once.
    // Ids match whatever their case, as NEAR finds "near". The expression is evaluated during
    // compilation and its result "far" finds the "Far" of the file. The two calls with the missing
    // file add neither code nor a warning, unlike an unknown option of the template itself.
    const wxArrayString body = Body("<panel><option id=\"near\"><lua>near = 1</lua></option>"
                                    "<call option=\"NEAR\"/><call option=\"(string.lower('FAR'))\" file=\"" +
                                    file + "\"/><call option=\"x\" file=\"" + missing + "\"/><call option=\"x\" file=\"" +
                                    missing + "\"/></panel>");
    ExpectLines(body, NodeLines({"near = 1", "far = 1"}));
    EXPECT_TRUE(sink.lines.empty());
    // The missing file is kept as a document that did not load: it is not read again.
    ASSERT_TRUE(tpl.FindDocument(missing));
    EXPECT_FALSE(tpl.FindDocument(missing)->IsOk());
}
