// The compilers of matrices, tracks, page breaks, style elements and page
// objects, checked as the exact lines they generate, with their warnings.
#include <gtest/gtest.h>
#include <wx/xml/xml.h>

#include "advTemplateConsole.h"
#include "advXmlDocument.h"
#include "templateTestSupport.h"
#include "testSupport.h"

namespace
{
// Document, console and sink live for one test. Tests with a table of cases call Body many times
// on the same console, and as nothing here empties the sink, Warnings returns all that the test
// has gathered so far.
class AdvTemplatePageNodesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { advTemplateConsole::InitTables(); }

    // The lines between the main context's opening and closing, without
    // their indentation.
    wxArrayString Body(const wxString& panel)
    {
        // EXPECT and not ASSERT, because gtest's fatal checks return without a value and so fit
        // void functions only.
        EXPECT_TRUE(document.LoadFromString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + panel));
        wxString out;
        EXPECT_TRUE(tpl.NodeMain(document.GetRoot(), &out));
        wxArrayString lines;
        // The 0 switches off wxSplit's escape character, by default the backslash, which would
        // join two lines if one ended in it. Trim(false) strips the left side only, so blanks at
        // the end of a line remain and count in the comparisons. The loop takes copies because
        // Trim changes the string itself.
        for (wxString line : wxSplit(out, '\n', 0))
            lines.Add(line.Trim(false));
        wxArrayString body;
        // Leaves out the first five lines and the last three: of ten lines, 5 and 6 remain, and
        // eight or fewer give an empty body. The 3 is added to i rather than taken from the size,
        // which is unsigned and would wrap round for a very short text.
        for (size_t i = 5; i + 3 < lines.size(); ++i)
            body.Add(lines[i]);
        return body;
    }
    // Keeps the first part of each sink entry, in the order the messages came.
    wxArrayString Warnings() const
    {
        wxArrayString texts;
        for (const auto& line : sink.lines)
            texts.Add(line.first);
        return texts;
    }

    // Declared before the console, so it is built earlier and destroyed later, and is there for
    // the console's whole life.
    MainSinkLines sink;
    advXmlDocument document;
    advTemplateConsole tpl;
};

wxArrayString PageLines(std::initializer_list<const char*> lines)
{
    wxArrayString out;
    for (const char* line : lines)
        out.Add(wxString::FromUTF8(line));
    return out;
}

// The sizes are asserted first because the loop indexes both arrays by the expected count. The
// assertion leaves only this helper, and the calling test goes on. The message holds all the
// actual lines, since a bare count would not show which one is missing.
void ExpectPageLines(const wxArrayString& actual, const wxArrayString& expected)
{
    ASSERT_EQ(actual.size(), expected.size()) << wxJoin(actual, '\n');
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(actual[i], expected[i]) << i;
}

const char* const kContextOpen[] = {"do", "local ctx = { wnd={}, obj={}, matrix={}, padding={} };",
                                    "stackContext_main = stackContext_main or {};",
                                    "table.insert(stackContext_main, ctx);"};
} // namespace

// Checks the complete output of each element, so an extra line fails a case just as a missing one
// does.
TEST_F(AdvTemplatePageNodesTest, TrackAndStyleLines)
{
    struct Case
    {
        const char* element;
        std::vector<const char*> lines;
    };
    // A track size is passed as text and defaults to '1', as the count defaults to 1; c="5" p="1"
    // builds '5c+1p' when the Lua code runs. Values in parentheses go in bare, as h and n. The
    // side masks are bits: left 0x01 is part of horz 0x03, bottom 0x08 is part of vert 0x0c, and
    // "all" passes no mask. A lone background color sets both the start and the end.
    const Case cases[] = {
        {"<col w=\"5cm\" count=\"3\"/>", {"template.AddColumn(matrix, tpl, group, '5cm',3);"}},
        {"<col p=\"2\"/>", {"template.AddColumn(matrix, tpl, group, string.format('%d',2)..'p',1);"}},
        {"<row c=\"5\" p=\"1\"/>",
         {"template.AddRow(matrix, tpl, group, string.format('%d',5)..'c'..'+'..string.format('%d',1)..'p',1);"}},
        {"<row height=\"(h)\" count=\"(n)\"/>", {"template.AddRow(matrix, tpl, group, h,n);"}},
        {"<col/>", {"template.AddColumn(matrix, tpl, group, '1',1);"}},
        {"<font size=\"12\" weight=\"bold\"/>", {"ctx.obj.font_size = 12", "ctx.obj.font_weight = 'bold'"}},
        {"<font name=\"it's\" align=\"right\"/>", {"ctx.obj.font_name = 'it\\'s'", "ctx.obj.align = 'right';"}},
        {"<background color=\"rgb 1 2 3\"/>",
         {"ctx.obj.background_color_start = 'rgb 1 2 3'; ctx.obj.background_color_end = "
          "ctx.obj.background_color_start"}},
        {"<background mode=\"solid\" color_end=\"red\"/>",
         {"ctx.obj.background_mode = 'solid'", "ctx.obj.background_color_end = 'red'"}},
        {"<alignment value=\"center\"/>", {"ctx.obj.align = 'center';"}},
        {"<pen size=\"3\" style=\"dot\" border=\"15\"/>",
         {"ctx.obj.pen_size = 3", "ctx.obj.pen_style = 'dot'", "ctx.obj.border = '15'"}},
        {"<padding horz=\"2\"/>", {"template.PaddingContext(ctx.padding, '2', 0x03);"}},
        {"<spacing horz=\"2\"/>", {"template.SpacingContext(ctx.obj, 2, 0x03);"}},
        {"<spacing all=\"4\" left=\"1\"/>",
         {"template.SpacingContext(ctx.obj, 4);", "template.SpacingContext(ctx.obj, 1, 0x01);"}},
        {"<padding vert=\"1cm\" bottom=\"auto\"/>",
         {"template.PaddingContext(ctx.padding, '1cm', 0x0c);", "template.PaddingContext(ctx.padding, 'auto', 0x08);"}},
        {"<pagebreak/>",
         {"template.FitInside(tpl, marginLeft, cursorY, marginWidth, heightBandMax, group)",
          "template.ClearRows(tpl, group)", "template.PageBreak(tpl, group)"}},
        {"<need h=\"2cm\"/>",
         {"template.FitInside(tpl, marginLeft, cursorY, marginWidth, heightBandMax, group)",
          "local heightBandNeed = template.GetSizeComputeMax(tpl, group).height",
          "if cursorY + heightBandNeed + template.GetSize('2cm') > marginFooter then", "template.ClearRows(tpl, group)",
          "template.PageBreak(tpl, group)", "end"}},
        {"<need/>",
         {"template.FitInside(tpl, marginLeft, cursorY, marginWidth, heightBandMax, group)",
          "local heightBandNeed = template.GetSizeComputeMax(tpl, group).height",
          "if cursorY + heightBandNeed + template.GetSize('0') > marginFooter then", "template.ClearRows(tpl, group)",
          "template.PageBreak(tpl, group)", "end"}},
    };
    for (const Case& c : cases)
    {
        wxArrayString expected;
        for (const char* line : c.lines)
            expected.Add(line);
        const wxArrayString body = Body(wxString("<panel>") + c.element + "</panel>");
        // The checks sit in ExpectPageLines, so a failure would point at that helper; the trace
        // adds the element it was about.
        SCOPED_TRACE(c.element);
        // "need" opens a level: AddLine ends its "if" line with a blank.
        wxArrayString trimmed;
        for (wxString line : body)
            trimmed.Add(line.Trim(true));
        ExpectPageLines(trimmed, expected);
    }
}

// Looks for a single line in the output of each element instead of comparing the whole block,
// which also allows checking that a line is not there.
TEST_F(AdvTemplatePageNodesTest, ObjectAttributesByKind)
{
    struct Case
    {
        const char* element;
        const char* line;
        bool present;
    };
    // The same attribute can land in different fields: adjust sets image_adjust for an image and
    // font_adjust for a text. Quotes in plain text are part of the text and get escaped, whereas
    // ('Dossard') is an expression whose quotes are Lua's own. A line element gets neither a text
    // nor the label branch, though a chart does get that branch.
    const Case cases[] = {
        {"<image adjust=\"1\"/>", "ctx.obj.image_adjust = '1';", true},
        {"<text adjust=\"1\"/>", "ctx.obj.font_adjust = '1';", true},
        {"<text label=\"Nom\"/>", "ctx.obj.label = 'Nom';", true},
        {"<text border=\"15\"/>", "ctx.obj.border = '15';", true},
        {"<qrcode border=\"15\"/>", "ctx.obj.border = '15';", true},
        {"<text cell=\"b2\"/>", "ctx.matrix.cell = 'b2';", true},
        {"<text/>", "ctx.obj.text = ''", true},
        {"<text>'Dossard'</text>", "ctx.obj.text = '\\'Dossard\\''", true},
        {"<text>('Dossard')</text>", "ctx.obj.text = 'Dossard'", true},
        {"<line/>", "ctx.obj.text = ''", false},
        {"<line/>", "if group == 'label' and label_auto == true then", false},
        {"<chart/>", "if group == 'label' and label_auto == true then", true},
    };
    for (const Case& c : cases)
    {
        const wxArrayString body = Body(wxString("<panel>") + c.element + "</panel>");
        // Index compares whole lines, so a line that merely contains the wanted one does not count
        // as found.
        EXPECT_EQ(body.Index(c.line) != wxNOT_FOUND, c.present) << c.element << "\n" << wxJoin(body, '\n');
    }
}

TEST_F(AdvTemplatePageNodesTest, TextObjectBlock)
{
    // The number is asked of the console rather than assumed, and the compilation that follows
    // must use the same one for "main".
    const int group = tpl.GetGroupId("main");
    wxArrayString expected;
    for (const char* line : kContextOpen)
        expected.Add(line);
    expected.Add(wxString::Format("ctx.obj.group_id = %d;", group));
    // Attributes and style children come before the text, and AddCell comes after them all because
    // it takes the finished object and context. In the group 'label' with label_auto on, the text
    // is the object's label and is centred unless label_align is set; otherwise it is the cell of
    // the current row.
    for (const char* line :
         {"local obj = template.NewObject(container, 'text');", "ctx.obj.label = 'Nom';",
          "ctx.obj.font_weight = 'bold'", "if group == 'label' and label_auto == true then",
          "ctx.obj.align = ctx.obj.label_align or 'center'", "ctx.obj.text = ctx.obj.label or ''", "else",
          "ctx.obj.text = body:GetCell('Nom', row)", "end",
          "template.AddCell(tpl, obj, stackContext_main, group, matrix);", "table.remove(stackContext_main);", "end"})
        expected.Add(line);
    ExpectPageLines(Body("<panel><text label=\"Nom\"><font weight=\"bold\"/>$(Nom)</text></panel>"), expected);
}

// AddCellMatrix comes before "local matrix = newMatrix", so its last argument is still the
// enclosing matrix. From there on the new local hides the outer one and the row goes to the new
// matrix. At the end the stack is popped and matrix becomes the one below it, or nil when none is
// left.
TEST_F(AdvTemplatePageNodesTest, MatrixBlock)
{
    wxArrayString expected;
    for (const char* line : kContextOpen)
        expected.Add(line);
    // The blanks at the end of the two stackMatrix_main lines are part of the generated text and
    // must stay, because Body trims only the left side. fit_inside is a bare false, while name and
    // cell are quoted.
    for (const char* line : {"ctx.matrix.name = 'm'", "ctx.matrix.cell = 'a1'", "ctx.matrix.fit_inside = false",
                             "local newMatrix = template.AddMatrix(tpl, ctx.matrix.name, group)",
                             "template.AddCellMatrix(tpl, newMatrix, stackContext_main, group, matrix)",
                             "stackMatrix_main =  stackMatrix_main or {} ", "local stackMatrix = stackMatrix_main ",
                             "table.insert(stackMatrix, newMatrix)", "local matrix = newMatrix",
                             "template.AddRow(matrix, tpl, group, '1cm',1);", "table.remove(stackMatrix)",
                             "if #stackMatrix > 0 then matrix = stackMatrix[#stackMatrix] else matrix = nil end",
                             "table.remove(stackContext_main);", "end"})
        expected.Add(line);
    ExpectPageLines(
        Body("<panel><matrix name=\"m\" cell=\"a1\" fit_inside=\"false\"><row h=\"1cm\"/></matrix></panel>"), expected);
}

// The condition is Lua code, not a literal: $(A) within it becomes a cell lookup and the rest is
// kept. Each condition closes its own "end", so the font does not depend on the condition of the
// column. Lines are not trimmed on the right here, hence the blank after "then".
TEST_F(AdvTemplatePageNodesTest, ConditionsWrapTheElement)
{
    const wxArrayString body = Body("<panel><col cond=\"$(A) > 1\" w=\"1\"/><font cond=\"x\" size=\"9\"/></panel>");
    ExpectPageLines(
        body, PageLines({"if (body:GetCell('A', row) > 1) then ", "template.AddColumn(matrix, tpl, group, '1',1);",
                         "end", "if (x) then ", "ctx.obj.font_size = 9", "end"}));
}

TEST_F(AdvTemplatePageNodesTest, FaultsAreWarnedAndSkipped)
{
    // Must exist before the panel is compiled, so that the assertion raised on the way is counted.
    AssertCounter asserts;
    const wxArrayString body =
        Body("<panel><matrix foo=\"1\"/><col zz=\"1\" w=\"1\"/><row q=\"2\"/><need x=\"1\"/>"
             "<alignment a=\"1\"/><background b=\"1\"/><font size=\"big\" c=\"1\"/><pen d=\"1\"/>"
             "<spacing e=\"1\" left=\"wide\"/><padding f=\"1\"/><text>1</text></panel>");
    // Warnings follow the order of the document. The column has a size besides its unknown key and
    // warns once; the row has only the unknown key, so it warns a second time about the missing
    // size. The font reports its bad number before its unknown key, as the attributes are written.
    ExpectPageLines(Warnings(), PageLines({"advTemplateConsole::NodeMatrix() : unknown key foo",
                                           "advTemplateConsole::NodeMatrixCol() : unknown key zz",
                                           "advTemplateConsole::NodeMatrixRow() : unknown key q",
                                           "advTemplateConsole::NodeMatrixRow() : no size, 1 taken",
                                           "advTemplateConsole::NodeNeed() : unknown key x",
                                           "advTemplateConsole::NodeAlignment() : unknown key a",
                                           "advTemplateConsole::NodeBackground() : unknown key b",
                                           "advTemplateConsole::NodeFont() : not a number size, value big",
                                           "advTemplateConsole::NodeFont() : unknown key c",
                                           "advTemplateConsole::NodePen() : unknown key d",
                                           "advTemplateConsole::NodeSpacing() : unknown key e",
                                           "advTemplateConsole::NodeSpacing() : not a number left, value wide"}));
    // "padding" only asserts; the number that is no number never reaches the code.
    EXPECT_EQ(asserts.Count(), 1);
    // Looks only for the refused values; the other elements may still give their usual lines.
    for (const wxString& line : body)
        EXPECT_FALSE(line.Contains("big") || line.Contains("wide")) << line;
}

// Two groups number their objects apart, the first group seen by the
// template first.
TEST_F(AdvTemplatePageNodesTest, GroupIdentifiersOfObjects)
{
    advXmlDocument doc;
    ASSERT_TRUE(doc.LoadFromString("<r><text>1</text></r>"));
    // NodeChildren is called directly here, without NodeMain, and the lines of both calls gather
    // in the console. They are emptied first so that only these two groups are seen.
    tpl.ClearLines();
    tpl.NodeChildren(doc.GetRoot(), "body");
    tpl.NodeChildren(doc.GetRoot(), "label");
    const wxArrayString& lines = tpl.GetLines();
    // The tab is part of the stored line, since these lines do not pass through Body. The numbers
    // start at 1 because the console is new and no other group has been asked for in this test.
    EXPECT_NE(lines.Index("\tctx.obj.group_id = 1;"), wxNOT_FOUND) << wxJoin(lines, '\n');
    EXPECT_NE(lines.Index("\tctx.obj.group_id = 2;"), wxNOT_FOUND) << wxJoin(lines, '\n');
}
