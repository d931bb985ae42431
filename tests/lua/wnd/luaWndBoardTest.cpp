// Display boards from scripts: made from their settings node, the matrix
// sized, written, cleared, coloured, redrawn and read back through the
// window library's functions, the configuration dialog opened modally, and
// the failure values of every bad argument.
#include <gtest/gtest.h>
#include <wx/xml/xml.h>

#include "luaTools.h"
#include "luaWndTestSupport.h"
#include "testModalScript.h"
#include "testSupport.h"
#include "vpeContainer.h"
#include "vpeDisplayBoard.h"
#include "vpeDisplayBoardDialogs.h"
#include "vpeEditor.h"
#include "vpeObject.h"

namespace
{
// Each case puts its settings nodes into the document with Node, then runs script lines that name
// those nodes as Lua globals. Board fetches the window behind a script variable, so the C++ checks
// look at the same board the script handles. The document belongs to the fixture, so the nodes
// stay valid while the case's script uses them.
class LuaWndBoardTest : public LuaWndTest
{
protected:
    LuaWndBoardTest()
    {
        // The document takes ownership of the root in SetRoot; the raw pointer is kept to hang
        // nodes under it and must not be deleted here.
        root = new wxXmlNode(wxXML_ELEMENT_NODE, "boards");
        document.SetRoot(root);
    }

    // A node under the case's document with the attributes given, known to
    // the script under the name.
    wxXmlNode* Node(const char* name, std::initializer_list<std::pair<const char*, const char*>> attributes)
    {
        // Constructing the node with a parent links it into the tree, which then frees it. An
        // empty attribute list leaves a bare node, which is how the cases ask for a board's
        // defaults.
        auto* node = new wxXmlNode(root, wxXML_ELEMENT_NODE, name);
        for (const auto& [key, value] : attributes)
            node->AddAttribute(key, value);
        // The push leaves the node's value on the Lua stack and lua_setglobal pops it, so the
        // stack is level again. One name serves as both element name and script variable.
        lua_State* L = host->GetState();
        luaTools::PushXmlNode(L, node);
        lua_setglobal(L, name);
        return node;
    }

    // Null when the variable's window is not a display board, so a case can assert on the result
    // before using it.
    vpeDisplayBoard* Board(const char* name) { return wxDynamicCast(host->GetGlobalWnd(name), vpeDisplayBoard); }

    wxXmlDocument document;
    wxXmlNode* root = nullptr;
};
} // namespace

TEST_F(LuaWndBoardTest, BoardsAreMadeFromTheirNode)
{
    Node("sized", {{"row", "3"}, {"col", "10"}, {"target", "tableau"}, {"running_time", "100"}, {"mode", "liste"}});
    Node("plain", {});
    // Zero and a text that is no number both fall back to the defaults: this board ends up with 7
    // rows and 20 columns, like the one made from the bare node.
    Node("zero", {{"row", "0"}, {"col", "abc"}});
    ASSERT_TRUE(Run("a = wnd.CreateDisplayBoard({node = sized, width = 400, height = 140})\n"
                    "b = wnd.CreateDisplayBoard({node = plain})"));
    // Counting starts after the two good boards are made, so the single report expected belongs to
    // the bad node, although two of its attributes are unusable.
    AssertCounter asserts;
    ASSERT_TRUE(Run("c = wnd.CreateDisplayBoard({node = zero})"));
    EXPECT_EQ(asserts.Count(), 1);
    // Results are compared as text, numbers included. Board a shows the node's own values; b shows
    // what an attribute left out becomes; c shows the fallback for unusable sizes.
    const std::pair<const char*, const char*> cases[] = {
        {"wnd.MatrixGetRowCount(a)", "3"},       {"wnd.MatrixGetColumnCount(a)", "10"},
        {"wnd.MatrixGetTarget(a)", "tableau"},   {"wnd.MatrixGetRunningTime(a)", "100"},
        {"wnd.MatrixGetMode(a)", "liste"},       {"wnd.MatrixGetRowCount(b)", "7"},
        {"wnd.MatrixGetColumnCount(b)", "20"},   {"wnd.MatrixGetBlocUnitCount(b)", "16"},
        {"wnd.MatrixGetRunningTime(b)", "1000"}, {"wnd.MatrixGetDelayFinish(b)", "5000"},
        {"wnd.MatrixGetDelayInter(b)", "3000"},  {"wnd.MatrixGetDelayList(b)", "10000"},
        {"wnd.MatrixGetOptionFinish(b)", ""},    {"wnd.MatrixGetRowCount(c)", "7"},
        {"wnd.MatrixGetColumnCount(c)", "20"},
    };
    for (const auto& [code, expected] : cases)
        EXPECT_EQ(Global(code), expected) << code;
    vpeDisplayBoard* a = Board("a");
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->IsShown());
    EXPECT_EQ(a->GetConsole(), host.get());
    EXPECT_EQ(Board("b")->GetParent(), frame);
    // The container holds one object per cell: 3 rows by 10 columns make 30, and the default 7 by
    // 20 makes 140.
    EXPECT_EQ(a->GetEditor()->GetContainer()->GetCountObjects(), 30);
    EXPECT_EQ(Board("c")->GetEditor()->GetContainer()->GetCountObjects(), 140);

    // Without a node: the defaults, reported.
    AssertCounter none;
    EXPECT_EQ(Global("wnd.MatrixGetColumnCount(wnd.CreateDisplayBoard({}))"), "20");
    EXPECT_EQ(Global("wnd.MatrixGetDelayList(wnd.CreateDisplayBoard())"), "10000");
    // A lower bound, since the two calls above must be reported but the number of reports per call
    // is left open.
    EXPECT_GE(none.Count(), 2);
}

TEST_F(LuaWndBoardTest, ScriptsWriteClearColourAndReadCells)
{
    Node("plain", {});
    ASSERT_TRUE(Run("b = wnd.CreateDisplayBoard({node = plain, width = 400, height = 140})\n"
                    "red = color.Create(255, 0, 0)\n"
                    "blue = color.Create(0, 0, 255)"));
    vpeDisplayBoard* board = Board("b");
    ASSERT_TRUE(board);
    // The rows build on one another, so their order matters. Text runs on from the end of a row
    // into the next: in the 2 by 10 matrix, 'ABCDEF' from row 0, column 8 leaves AB in columns 8
    // and 9 and CDEF in row 1, columns 0 to 3. 'WXYZ' from row 1, column 8 keeps W and X and loses
    // the rest; the Z read before them is left from the earlier word. 'QQ' from row -1, column 9
    // loses its first letter and puts the second in row 0, column 0.
    const std::pair<const char*, const char*> cases[] = {
        {"wnd.SetMatrix(b, 2, 5)", "true"},
        {"wnd.MatrixGetBlocUnitCount(b)", "16"},
        {"wnd.MatrixGetTarget(b)", ""},
        {"wnd.SetMatrix(b, 2, 5, 8, 'tableau')", "true"},
        {"wnd.MatrixGetBlocUnitCount(b)", "8"},
        {"wnd.MatrixGetTarget(b)", "tableau"},
        // Rows or columns below one are refused; the matrix stays.
        {"wnd.SetMatrix(b, 0, 5)", "false"},
        {"wnd.SetMatrix(b, 2, -1)", "false"},
        {"wnd.SetMatrix(b, 2)", "false"},
        {"wnd.MatrixGetRowCount(b) * 10 + wnd.MatrixGetColumnCount(b)", "25"},
        {"wnd.SetMatrix(b, '2', 10.0)", "true"},
        {"wnd.MatrixSetText(b, 'ABC', 0, 3)", "true"},
        {"wnd.MatrixGetText(b, 0, 3, 0, 5)", "ABC"},
        {"wnd.MatrixSetText(b, 'ABCDEF', 0, 8)", "true"},
        {"wnd.MatrixGetText(b, 0, 8, 0, 9)", "AB"},
        {"wnd.MatrixGetText(b, 1, 0, 1, 3)", "CDEF"},
        {"wnd.MatrixGetText(b, 0, 0, 1, 9)", "   ABC  ABCDEF      "},
        {"wnd.MatrixSetText(b, 'A', 0)", "false"},
        // Characters, not bytes (the script's texts are in the local set).
        {"wnd.MatrixSetText(b, 'Zo\\233', 1, 7)", "true"},
        {"wnd.MatrixGetText(b, 1, 7, 1, 9) == 'Zo\\233'", "true"},
        // Past the last cell: what falls outside is dropped.
        {"wnd.MatrixSetText(b, 'WXYZ', 1, 8)", "true"},
        {"wnd.MatrixGetText(b, 1, 6, 1, 9)", " ZWX"},
        {"wnd.MatrixSetText(b, 'QQ', 2147483647, 2147483647)", "true"},
        {"wnd.MatrixSetText(b, 'QQ', -1, 9)", "true"},
        {"wnd.MatrixGetText(b, 0, 0, 0, 0)", "Q"},
        {"wnd.MatrixClearRow(b, 1)", "true"},
        {"wnd.MatrixGetText(b, 1, 0, 1, 9)", "          "},
        {"wnd.MatrixGetText(b, 0, 0, 0, 9)", "Q  ABC  AB"},
        {"wnd.MatrixSetText(b, '0123456789', 1, 0)", "true"},
        {"wnd.MatrixClearCol(b, 2, 3)", "true"},
        {"wnd.MatrixGetText(b, 0, 0, 1, 9)", "Q   BC  AB01  456789"},
        {"wnd.MatrixClearRect(b, 1, 1, 5, 6)", "true"},
        {"wnd.MatrixGetText(b, 1, 0, 1, 9)", "01  4  789"},
        {"wnd.MatrixClear(b)", "true"},
        {"wnd.MatrixGetText(b, 0, 0, 1, 9)", "                    "},
        // Colours: the cell's own, black with a report outside the matrix.
        {"wnd.MatrixSetTextColor(b, red, 0, 0, 0, 9, true)", "true"},
        {"wnd.MatrixGetTextColor(b, 0, 9) == red", "true"},
        {"wnd.MatrixGetTextColor(b, 1, 0) == red", "false"},
        {"wnd.MatrixGetTextColor(b, 50, 50) == color.Create(0, 0, 0)", "true"},
        {"wnd.MatrixSetBkColor(b, blue, 1, 2, 1, 3)", "true"},
        {"wnd.MatrixGetBkColor(b, 1, 3) == blue", "true"},
        {"wnd.MatrixGetBkColor(b, 1, 4) == blue", "false"},
        {"wnd.MatrixSetText(b, 'ok', 1, 5, red, blue)", "true"},
        {"wnd.MatrixGetTextColor(b, 1, 6) == red and wnd.MatrixGetBkColor(b, 1, 6) == blue", "true"},
        {"wnd.MatrixGetBkColor(b, 1, 7) == blue", "false"},
        {"wnd.MatrixRefresh(b)", "true"},
        {"wnd.MatrixRefreshRow(b, 0, 1)", "true"},
        {"wnd.MatrixRefreshRow(b, '1')", "true"},
        {"wnd.MatrixRefreshCol(b, 3)", "true"},
        {"wnd.MatrixRefreshRect(b, 0, 1, 0, 9)", "true"},
    };
    // The clearing functions take ranges with both ends included. MatrixClearCol with 2 and 3
    // blanks those columns in both rows. MatrixClearRect takes the two rows first, then the two
    // columns: 1, 1, 5, 6 turns '01  456789' into '01  4  789'. MatrixGetText instead takes a
    // start cell and an end cell, row before column, so the two argument orders must not be mixed
    // up.
    for (const auto& [code, expected] : cases)
        EXPECT_EQ(Global(code), expected) << code;
    // A cell outside the matrix is reported once.
    AssertCounter asserts;
    EXPECT_EQ(Global("wnd.MatrixGetBkColor(b, 50, 50):GetRGB()"), "0");
    EXPECT_EQ(asserts.Count(), 1);
}

TEST_F(LuaWndBoardTest, ColoursAreTheCellsAtOnceWithOrWithoutRedraw)
{
    Node("plain", {});
    ASSERT_TRUE(Run("b = wnd.CreateDisplayBoard({node = plain, width = 400, height = 140})\n"
                    "wnd.MatrixRefresh(b)"));
    vpeDisplayBoard* board = Board("b");
    ASSERT_TRUE(board);
    EXPECT_TRUE(PumpUntil([] { return true; }, 1));
    // The first object in the container is a text cell, and it lies in the range coloured below.
    // Reading it directly shows the colour stored in the cell without going through the script's
    // getter.
    auto* cell = dynamic_cast<vpeObjectText*>(board->GetEditor()->GetContainer()->GetObject(0));
    ASSERT_TRUE(cell);
    // Held as a value, so the colour set next does not change it.
    const wxColour before = cell->GetFontColor();
    ASSERT_TRUE(Run("wnd.MatrixSetTextColor(b, color.Create(255, 0, 0), 0, 0, 0, 9)"));
    // The colour is the cell's at once; it shows at the next redraw.
    EXPECT_EQ(cell->GetFontColor(), *wxRED);
    // Guards the check above: had the cell been red from the start, finding it red would prove
    // nothing.
    EXPECT_NE(before, *wxRED);
    // The last argument asks for the redraw as well; a second colour makes this call's effect
    // distinct from the first one's.
    ASSERT_TRUE(Run("wnd.MatrixSetTextColor(b, color.Create(0, 0, 255), 0, 0, 0, 9, true)"));
    EXPECT_EQ(cell->GetFontColor(), *wxBLUE);
}

TEST_F(LuaWndBoardTest, BadArgumentsGiveTheFailureValues)
{
    Node("plain", {});
    ASSERT_TRUE(Run("b = wnd.CreateDisplayBoard({node = plain})"));
    // The failure value depends on the kind of function: false for actions, 0 for the row, column
    // and unit counts, nil for texts, colours and delays. Numbers must be whole and fit 32 bits,
    // so 2.5, 1 << 40 and 1 << 31 are refused. Ranges that merely reach past the matrix are cut to
    // it: clearing rows -4 to 100 succeeds, and reading from row -9 to row 1 << 30 gives the 7 x
    // 20 = 140 characters of the whole board.
    const std::pair<const char*, const char*> cases[] = {
        {"wnd.SetMatrix(frame, 2, 5)", "false"},
        {"wnd.SetMatrix(b, 2.5, 5)", "false"},
        {"wnd.SetMatrix(b, 1 << 40, 5)", "false"},
        {"wnd.SetMatrix(b, {}, 5)", "false"},
        {"wnd.MatrixClear(nil)", "false"},
        {"wnd.MatrixClearRow(b)", "false"},
        {"wnd.MatrixClearRow(b, 1.5)", "false"},
        {"wnd.MatrixClearRow(b, -4, 1 << 31)", "false"},
        {"wnd.MatrixClearRow(b, -4, 100)", "true"},
        {"wnd.MatrixClearCol(b, 'x')", "false"},
        {"wnd.MatrixClearRect(b, 0, 1, 2)", "false"},
        {"wnd.MatrixRefresh(frame)", "false"},
        {"wnd.MatrixRefreshRow(b)", "false"},
        {"wnd.MatrixRefreshCol(b, nil, 1e300)", "false"},
        {"wnd.MatrixRefreshRect(b, 0, 0, 0)", "false"},
        {"wnd.MatrixSetText(b, 'A', 0.5, 0)", "false"},
        {"wnd.MatrixSetText(frame, 'A', 0, 0)", "false"},
        {"wnd.MatrixSetTextColor(b, 12, 0, 0, 0, 0)", "false"},
        {"wnd.MatrixSetTextColor(b, color.Create(1, 2, 3), 0, 0, 0)", "false"},
        {"wnd.MatrixSetBkColor(b, nil, 0, 0, 0, 0)", "false"},
        {"wnd.MatrixGetText(b, 0, 0, 0)", "nil"},
        {"wnd.MatrixGetText(b, 0, 0, 0, 0, 0)", "nil"},
        {"wnd.MatrixGetText(b, -9, 0, 1 << 30, 19):len()", "140"},
        {"wnd.MatrixGetTextColor(b, 0)", "nil"},
        {"wnd.MatrixGetBkColor(frame, 0, 0)", "nil"},
        {"wnd.MatrixGetTextColor(b, 2147483647, 2147483647) == color.Create(0, 0, 0)", "true"},
        {"wnd.MatrixGetRowCount(frame)", "0"},
        {"wnd.MatrixGetColumnCount()", "0"},
        {"wnd.MatrixGetBlocUnitCount(42)", "0"},
        {"wnd.MatrixGetTarget(frame)", "nil"},
        {"wnd.MatrixGetMode(nil)", "nil"},
        {"wnd.MatrixGetOptionFinish({})", "nil"},
        {"wnd.MatrixGetRunningTime(frame)", "nil"},
        {"wnd.MatrixGetDelayFinish(frame)", "nil"},
        {"wnd.MatrixGetDelayInter(frame)", "nil"},
        {"wnd.MatrixGetDelayList(frame)", "nil"},
        {"wnd.ConfigDisplayBoard(frame)", "false"},
        {"wnd.ConfigDisplayBoard()", "false"},
    };
    for (const auto& [code, expected] : cases)
        EXPECT_EQ(Global(code), expected) << code;

    // A board gone (its device reloaded) is no board any more.
    Board("b")->Destroy();
    // The script variable outlives the window. Once the window is gone, its functions answer as
    // they do for a value that never was a board: 0, false or nil.
    EXPECT_TRUE(PumpUntil([this] { return Global("wnd.MatrixGetRowCount(b)") == "0"; }, 5));
    EXPECT_EQ(Global("wnd.MatrixSetText(b, 'A', 0, 0)"), "false");
    EXPECT_EQ(Global("wnd.MatrixGetDelayList(b)"), "nil");
}

TEST_F(LuaWndBoardTest, ConfigurationDialogOpensModallyOnTheNode)
{
    Node("plain", {{"row", "4"}});
    int seen = 0;
    {
        testModalScript answers({[&seen](wxDialog* dialog) {
            // Only the expected dialog type is counted, but whatever opens is ended, so a wrong
            // dialog fails the count below instead of blocking the test in its modal loop.
            if (wxDynamicCast(dialog, vpeDisplayBoardConfig))
                ++seen;
            dialog->EndModal(wxID_CANCEL);
        }});
        // True although the dialog is cancelled: the result does not tell whether the user
        // confirmed.
        EXPECT_EQ(Global("wnd.ConfigDisplayBoard(plain)"), "true");
    }
    EXPECT_EQ(seen, 1);
}
