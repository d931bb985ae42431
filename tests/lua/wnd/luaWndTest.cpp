// The script window library in an application host under a real window
// library: its names, failure values, control values, geometry, event
// bindings and handlers, a cell restyled by a script, and the windows a
// script creates (frames, panels, modal dialogs, controls by kind).
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <lua.hpp>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/image.h>
#include <wx/propgrid/manager.h>
#include <wx/socket.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timectrl.h>

#include "advContext.h"
#include "advDialog.h"
#include "advFrame.h"
#include "advFrameShaped.h"
#include "advGrid.h"
#include "advHandleTokens.h"
#include "advGridMessage.h"
#include "advPanelMessage.h"
#include "advTemplateConsole.h"
#include "advTemplateWindowsGUI.h"
#include "advPanel.h"
#include "advWindowTables.h"
#include "luaArgs.h"
#include "luaGraphics.h"
#include "luaTools.h"
#include "luaWnd.h"
#include "luaWndTestSupport.h"
#include "testTempFolder.h"
#include "vpeBanner.h"
#include "vpeEditor.h"
#include "vpeFrame.h"
#include "vpeFrameParts.h"
#include "vpeObject.h"

namespace
{
// The names scripts rely on, in the groups that define them.
const char* const kNames[] = {
    // basics
    "GetParentFrame", "GetId", "GetParent", "FindWindow", "SetName", "GetName", "SetLabel", "GetLabel",
    "SetLabelMarkup", "SetValue", "GetValue", "SetRange", "Show", "Hide", "Enable", "Freeze", "Thaw", "IsFrozen",
    "SetValidator", "TransferDataFromWindow", "TransferDataToWindow", "SetFocus", "HasFocus", "FindFocus",
    "SetPosition", "GetPosition", "SetSize", "GetSize", "GetRect", "SetRect", "GetClientRect", "Move",
    "GetDisplayArea", "GetDisplaySize", "CaptureMouse", "ReleaseMouse", "HasCapture", "ClientToScreen",
    "ScreenToClient", "GetFont", "SetFont", "Fit", "FitInside", "Refresh", "Update", "MessageBox", "SetSelection",
    "GetSelection", "SetSelectionMode", "GetSelectionMode", "SetSortingColumn", "GetSortingColumn",
    "IsSortOrderAscending", "Append", "PopupMenu",
    // creation
    "CreateFrame", "CreateFramePanel", "CreateFrameShaped", "CreatePanel", "CreateScrolledWindow", "Delete",
    "Destroy", "Close", "CreateDialog", "ShowModal", "EndModal", "LoadTemplateXML", "LoadTemplateReportXML",
    "GetWindowName", "GetObjectName", "GetTemplateMatrix", "GetContainer", "New", "Create", "CreateButton", "CreateStaticText", "CreateStaticBox",
    "CreateTextCtrl", "CreateTextCtrlButton", "CreateSpinCtrl", "CreateDatePickerCtrl", "CreateTimePickerCtrl",
    "CreateCheckBox", "CreateColourPickerCtrl", "CreateRadioButton", "CreateComboBox", "CreateComboTable",
    "CreatePropertyGridManager", "AppendIn", "GetProperty", "GetPage", "Expand", "Collapse", "CreateBanner",
    "AddPage", "ClearPage",
    // report preview frames
    "CreateFrameEditor", "GetEditor", "OpenProgressBar", "SetProgressBar", "CloseProgressBar", "ShowRulerHorizontal",
    "ShowRulerVertical", "ShowToolBarNavigation", "GetToolBarNavigation", "GetToolBarUser", "SetToolBarUser",
    "EnableEditorMode",
    // events
    "Bind", "Unbind", "UnbindAll", "ProcessEvent", "QueueEvent",
    // message lines
    "AddLine", "AddLineInfo", "AddLineSuccess", "AddLineWarning", "AddLineError",
    // tool bars, drawing on shaped frames, templates, control identifiers
    "CreateToolBar", "CreateAuiToolBar", "AddTool", "EnableTool", "AddControl", "AddSeparator", "AddStretchableSpace",
    "AddStretchSpacer", "SetDropdownMenu", "SetToolDropDown", "SetToolNormalBitmap", "Realize", "DrawBackground",
    "DrawLabel", "DrawText", "DrawImage", "SetBkModeTransparent", "SetBkModeSolid", "SetBkColor", "GetTemplate",
    "NewControlId", "UnreserveControlId",
    // grids and message grids
    "CreateGrid", "CreateGridAdministration", "CreateGridMessage", "Set", "SetTable", "GetTable", "GetTableView",
    "GetTableSrc", "SynchronizeRows", "SynchronizeRowsSrc", "SynchronizeRowsView", "SynchronizeColumns", "Filter",
    "GetSelectedRowsCount", "GetSelectedRows", "IsSelectedRow", "SelectRow", "SelectRows", "UnselectRow",
    "UnselectRows", "GetGridCursorRow", "GetGridCursorCol", "SetGridCursor", "SetColAttr", "SetColSize", "GetColSize",
    "SetRowSize", "GetRowSize", "GetRowLabelSize", "GetColLabelSize", "SetRowLabelSize", "SetColLabelSize",
    "AddRowLabel", "AddColumnLabel", "InsertRows", "InsertCols", "DeleteRows", "DeleteCols", "GetNumberRows",
    "GetNumberCols", "RefreshCell", "RefreshRow", "GetProgression", "SetProgression", "Clear",
    // page views, contexts and banner objects
    "CreateEditor", "GetContext", "SetContext", "PushContext", "PopContext", "AddObject", "UpdateObject",
    "AttachProcess", "CreateObject", "RemoveObject", "RemoveObjectByGroup", "GetCountObjects", "GetLastObjectId",
    "GetObject", "GetObjectFocus", "SelectObject", "SelectAllObjects", "UnselectAllObjects", "GetSelectedObjects",
    "GetPageCount", "GetPageCurrent", "GetPagePreview", "SetPageCurrent", "SetPagePreview", "GetPageCountLabel",
    "SetPageCountLabel", "RemovePage", "RemoveAllPages", "PageBreak", "GetPageWidth", "GetPageHeight", "GetPageSize",
    "GetMarginPageWidth", "GetMarginPageHeight", "GetTotalSize", "SetTotalSize", "TranslateObj", "GetCursorX",
    "GetCursorY", "GetCursor", "SetCursorX", "SetCursorY", "SetCursor", "ResetCursor", "Need", "Skip",
    "UnitToPixelZoom", "GetMarginLeft", "GetMarginRight", "GetMarginTop", "GetMarginBottom", "SetMarginLeft",
    "SetMarginRight", "SetMarginTop", "SetMarginBottom", "GetMode", "SetMode", "GetGraphicsMode", "SetGraphicsMode",
    "GetTransparentColor", "SetTransparentColor", "SetRegion", "SetScale", "IsRegion", "IsScale", "SetShape",
    "ResetMemoryDC", "DrawMemoryDC", "DrawRectMemoryDC", "DrawObjMemoryDC", "ShowMemoryDC", "ResizeMemoryDC",
    // standard dialogs
    "CreateFileDialog", "CreateDirDialog", "GetDirectory", "GetFilename", "GetPath", "CreateFontDialog",
    "CreateColorDialog", "GetColor", "SetColor", "GetColorFromUser", "GetTextFromUser", "GetNumberFromUser",
    // display boards
    "CreateDisplayBoard", "ConfigDisplayBoard", "SetMatrix", "MatrixClear", "MatrixClearRow", "MatrixClearCol",
    "MatrixClearRect", "MatrixRefresh", "MatrixRefreshRow", "MatrixRefreshCol", "MatrixRefreshRect", "MatrixSetText",
    "MatrixSetTextColor", "MatrixSetBkColor", "MatrixGetText", "MatrixGetTextColor", "MatrixGetBkColor",
    "MatrixGetRowCount", "MatrixGetColumnCount", "MatrixGetBlocUnitCount", "MatrixGetTarget", "MatrixGetMode",
    "MatrixGetOptionFinish", "MatrixGetRunningTime", "MatrixGetDelayFinish", "MatrixGetDelayInter",
    "MatrixGetDelayList"};

// Two checks work together here. The sizes must agree and each name in kNames must be registered,
// so as long as kNames repeats no name the two lists hold the same names. A function added to the
// library without a matching entry in kNames fails on the count, and a renamed one fails on the
// lookup.
TEST_F(LuaWndTest, GuiStateHasEveryNameAndTheEventTables)
{
    int count = 0;
    // The call fills count as well as returning the array, so count must not be read before it.
    // The array is then walked as a plain pointer range to build the set.
    const char* const* names = luaWnd::GetFunctionNames(count);
    EXPECT_EQ(count, static_cast<int>(std::size(kNames)));
    std::set<std::string> registered(names, names + count);
    for (const char* name : kNames)
    {
        EXPECT_TRUE(registered.count(name)) << name;
        // A missing name makes type() give 'nil', so the assert raises an error and the chunk
        // fails. This also proves that the name is reachable as a field of the wnd table, which
        // the registration list alone does not show.
        const wxString code = wxString("assert(type(wnd.") + name + ") == 'function')";
        EXPECT_TRUE(Run(code.utf8_str())) << name;
    }
    // Lua's "and" gives its second operand when the first is true, so one expression checks the
    // metatable and returns the namespace text. If the metatable were another table, the result
    // would read "false" instead of "wnd".
    EXPECT_EQ(Global("getmetatable(frame) == wnd and wnd.__namespace"), "wnd");
    EXPECT_EQ(Global("type(event.Veto) == 'function' and type(mouseState.LeftIsDown)"), "function");
    EXPECT_EQ(Global("eventType.GRID_CELL_CONTEXT ~= nil and graphicsMode.MEMORY_DC"), "3");
    // Console states carry no window library.
    luaAppConsole console;
    // tostring turns an undefined global into the text "nil", which a string global can carry
    // back. The empty default on the next read would show up only if the chunk had not set __r, so
    // the two outcomes stay distinct.
    EXPECT_TRUE(console.DoString("__r = tostring(wnd)"));
    EXPECT_EQ(console.GetGlobalString("__r", ""), "nil");
}

// Table of calls with missing, mistyped or unsuitable arguments. Each expression is evaluated in
// the host state and compared as text, so a call that raised a Lua error could not yield its
// listed value.
TEST_F(LuaWndTest, BadArgumentsGiveTheFailureValueNeverAnError)
{
    // The failure value depends on the function: nil for GetId or CreateFrame, false for Hide or
    // SetSize, empty text for GetValue. A maintainer who changes one of them changes what scripts
    // test for. The event rows use a key event on purpose, since it has no grid row, mouse button
    // or settable string.
    const std::pair<const char*, const char*> cases[] = {
        {"wnd.GetId(nil)", "nil"},
        {"wnd.Hide(nil)", "false"},
        {"wnd.GetId()", "nil"},
        {"wnd.GetName(42)", "nil"},
        {"wnd.SetName(frame)", "false"},
        {"wnd.GetValue({})", ""},
        {"wnd.SetSize(frame, 1, 2, 3)", "false"},
        {"wnd.SetPosition(frame, 1, 2, 3, 4)", "false"},
        {"wnd.CreateDialog()", "nil"},
        {"wnd.CreateFrame(1, 2)", "nil"},
        {"wnd.New('nothing')", "nil"},
        {"wnd.GetTemplateMatrix(button, false)", "nil"},
        {"wnd.GetTemplateMatrix(wnd.New('scrolledwindow'), true)", "nil"},
        {"type(wnd.GetTemplateMatrix(wnd.New('scrolledwindow'), true, tpl))", "userdata"},
        {"wnd.GetTemplateMatrix(wnd.New('scrolledwindow'), false)", "nil"},
        {"wnd.GetContainer(frame)", "nil"},
        {"wnd.Bind(button, 999999, function() end)", "false"},
        {"wnd.Bind(button, eventType.BUTTON)", "false"},
        {"wnd.Unbind(button, eventType.CURL)", "false"},
        {"wnd.ShowModal(frame)", "false"},
        {"wnd.EndModal(frame, 3)", "false"},
        {"event.Veto(nil)", "false"},
        {"event.GetRow(event.CreateKey(eventType.KEY_DOWN, 1))", "nil"},
        {"event.LeftIsDown(event.CreateKey(eventType.KEY_DOWN, 1))", "false"},
        {"event.SetString(event.CreateKey(eventType.KEY_DOWN, 1), 'abc')", "false"},
    };
    // The layout is a local object and scripts see its address through the global tpl. It has to
    // exist before the loop, because one case passes it as the third argument of GetTemplateMatrix
    // and gets userdata, where the same call without it gets nil.
    advTemplateConsole layout;
    host->SetGlobalPointer("tpl", &layout);
    for (const auto& [code, expected] : cases)
        EXPECT_EQ(Global(code), expected) << code;

    // A window destroyed behind the script's back is no window any more.
    auto* gone = new wxStaticText(panel, wxID_ANY, "x");
    // The window is handed to the script while it is still alive, so the global holds a handle
    // that was valid once. That is a different case from the nil and wrong-type arguments in the
    // table above.
    host->SetGlobalWnd("gone", gone);
    // A direct delete runs the destructor at once, with no event loop needed. A wxWindow leaves
    // its parent's child list there, so panel will not delete it a second time.
    delete gone;
    EXPECT_EQ(Global("wnd.GetId(gone)"), "nil");
    EXPECT_EQ(Global("wnd.Show(gone)"), "false");
    // The method form has to work on a dead window too: the metatable lookup still finds GetLabel,
    // and it is GetLabel itself that answers nil.
    EXPECT_EQ(Global("gone:GetLabel()"), "nil");
}

// One control of each value kind is created natively and published to the script, then written and
// read back through the same two functions, SetValue and GetValue. The type of the window decides
// how the argument is converted and what type comes back.
TEST_F(LuaWndTest, ScriptsReadAndSetEachValueKind)
{
    auto* text = new wxTextCtrl(panel, wxID_ANY);
    auto* check = new wxCheckBox(panel, wxID_ANY, "c");
    auto* combo = new wxComboBox(panel, wxID_ANY);
    auto* spin = new wxSpinCtrl(panel, wxID_ANY);
    auto* date = new wxDatePickerCtrl(panel, wxID_ANY);
    auto* time = new wxTimePickerCtrl(panel, wxID_ANY);
    auto* label = new wxStaticText(panel, wxID_ANY, "label");
    host->SetGlobalWnd("text", text);
    host->SetGlobalWnd("check", check);
    host->SetGlobalWnd("combo", combo);
    host->SetGlobalWnd("spin", spin);
    host->SetGlobalWnd("date", date);
    host->SetGlobalWnd("time", time);
    host->SetGlobalWnd("label", label);

    // The pattern "SetValue(...) and GetValue()" reports both steps: a refused write gives
    // "false", while an accepted one gives the value read back. The next line reads the native
    // control, so a value merely remembered on the Lua side would not pass.
    EXPECT_EQ(Global("text:SetValue('sept') and text:GetValue()"), "sept");
    EXPECT_EQ(text->GetValue(), "sept");
    EXPECT_EQ(Global("check:SetValue(true) and check:GetValue()"), "true");
    // 1 is not a boolean: the default false applies.
    EXPECT_EQ(Global("check:SetValue(1) and check:GetValue()"), "false");
    // Append returns the zero-based position of the new entry, so the two calls give 0 and 1 and
    // the sum is 1. One-based positions would give 3.
    EXPECT_EQ(Global("combo:Append('a') + combo:Append('b')"), "1");
    EXPECT_EQ(Global("combo:SetSelection(1) and combo:GetSelection()"), "1");
    EXPECT_EQ(Global("combo:SetValue('zz') and combo:GetValue()"), "zz");
    // A numeric string is accepted for a spin control, and a fraction is cut rather than rounded:
    // 2.9 on the next line gives 2.
    EXPECT_EQ(Global("spin:SetValue('12') and spin:GetValue()"), "12");
    EXPECT_EQ(Global("spin:SetValue(2.9) and spin:GetValue()"), "2");
    // The range is set first, then 9 is held to its upper bound and reads back as 5. SetValue
    // still reports success, so a script cannot learn from its result that the value was limited.
    EXPECT_EQ(Global("spin:SetRange(0, 5) and spin:SetValue(9) and spin:GetValue()"), "5");
    EXPECT_EQ(Global("date:SetValue('2021-03-05')"), "true");
    // GetValue gives a table for a date. The three fields are packed into one number so a single
    // comparison covers them all: 2021 * 10000 + 3 * 100 + 5 = 20210305. Months therefore count
    // from 1 on the Lua side, unlike wxDateTime's own month enumeration, which starts at 0.
    EXPECT_EQ(Global("(function() local d = date:GetValue() return d.year * 10000 + d.month * 100 + d.day end)()"),
              "20210305");
    // An explicit nil is an accepted value and gives a date in the current year, while leaving the
    // argument out is a failure, as the next line shows. The library must therefore count its
    // arguments and not just test for nil.
    EXPECT_EQ(Global("date:SetValue(nil) and date:GetValue().year"), wxString::Format("%d", wxDateTime::Now().GetYear()));
    EXPECT_EQ(Global("date:SetValue()"), "false");
    // The time is set natively because the script's SetValue refuses the text '10:00' for this
    // control, as checked below. The packed result is 10 * 10000 + 20 * 100 + 30 = 102030.
    time->SetTime(10, 20, 30);
    EXPECT_EQ(Global("(function() local t = time:GetValue() return t.hour * 10000 + t.minute * 100 + t.second end)()"),
              "102030");
    EXPECT_EQ(Global("time:SetValue('10:00')"), "false");
    // A static text has a label but no value, so GetValue answers with an empty string and not
    // with "label".
    EXPECT_EQ(Global("label:GetValue()"), "");
}

TEST_F(LuaWndTest, NamesLabelsVisibilityAndGeometry)
{
    EXPECT_EQ(Global("wnd.SetName(button, 'valider') and button:GetName()"), "valider");
    EXPECT_EQ(Global("button:SetLabel('Valider') and wnd.GetLabel(button)"), "Valider");
    // The identifiers 5000 for the button and 4000 for its parent are the ones the fixture gave
    // them. Other tests rely on 5000 as well, when a handler reports the identifier of the event
    // it received.
    EXPECT_EQ(Global("button:GetId()"), "5000");
    // FindWindow searches below the frame, and the button is not its direct child. The name set by
    // the first line of the test is read back here, so these lines depend on their order.
    EXPECT_EQ(Global("wnd.FindWindow(frame, 5000) and wnd.FindWindow(frame, 5000):GetName()"), "valider");
    EXPECT_EQ(Global("button:GetParent():GetId()"), "4000");
    EXPECT_EQ(Global("wnd.GetParentFrame() == nil"), "false");

    EXPECT_TRUE(Run("wnd.Show(button, false)"));
    EXPECT_FALSE(button->IsShown());
    EXPECT_TRUE(Run("button:Show(0)")); // 0 is not a boolean: shown
    EXPECT_TRUE(button->IsShown());
    EXPECT_TRUE(Run("button:Hide()"));
    EXPECT_FALSE(button->IsShown());
    EXPECT_EQ(Global("button:Enable(false)"), "true");
    EXPECT_FALSE(button->IsEnabled());
    // wxWidgets counts Freeze calls, so the Thaw on the next line has to match this one. Without
    // it the button would stay frozen during the geometry checks that follow.
    EXPECT_EQ(Global("button:Freeze() and button:IsFrozen()"), "true");
    EXPECT_EQ(Global("button:Thaw() and button:IsFrozen()"), "false");

    // Position packed as x * 100 + y: the button starts at (3, 4), which gives 304. This has to be
    // read before the calls below start moving it.
    EXPECT_EQ(Global("(function() local p = button:GetPosition() return p.x * 100 + p.y end)()"), "304");
    EXPECT_TRUE(Run("button:SetPosition(5, 10)"));
    EXPECT_EQ(button->GetPosition(), wxPoint(5, 10));
    EXPECT_TRUE(Run("button:SetSize(60, 30)"));
    EXPECT_EQ(button->GetSize(), wxSize(60, 30));
    // A rectangle is passed with named fields, while Move below takes a point by position, {7, 8}.
    // Both table forms are part of what scripts may write.
    EXPECT_TRUE(Run("button:SetRect({x = 1, y = 2, width = 70, height = 25})"));
    EXPECT_EQ(button->GetRect(), wxRect(1, 2, 70, 25));
    EXPECT_TRUE(Run("button:Move({7, 8})"));
    EXPECT_EQ(button->GetPosition(), wxPoint(7, 8));
    // Moving must leave the size alone: the 70 by 25 set through SetRect gives 70 * 100 + 25 =
    // 7025.
    EXPECT_EQ(Global("(function() local r = button:GetRect() return r.width * 100 + r.height end)()"), "7025");
    // A display that does not exist leaves the coordinates as given.
    EXPECT_TRUE(Run("button:SetPosition(7, 11, 12)"));
    // With three numbers the first one is the display index and the other two are the coordinates.
    // Index 7 is out of range here, so no display offset is added and (11, 12) reaches the button
    // unchanged.
    EXPECT_EQ(button->GetPosition(), wxPoint(11, 12));
    EXPECT_EQ(Global("type(frame:GetDisplayArea().width)"), "number");
    EXPECT_EQ(Global("(function() local f = button:GetFont() return button:SetFont(f) end)()"),
              "true");
    EXPECT_EQ(Global("button:Refresh() and button:Update() and button:Fit()"), "true");
}

// Follows one handler through its life: bound, bound again, unbound, bound on the parent, then
// failing. The running total in the global calls shows after each step whether the handler ran, so
// the expected numbers depend on all the steps before them.
TEST_F(LuaWndTest, BindUnbindAndHandlerErrors)
{
    // extra starts as 'none' so that the later "nil" proves the handler wrote it: without a fifth
    // argument to Bind, the handler's second parameter is nil.
    ASSERT_TRUE(Run("calls = 0; extra = 'none'\n"
                    "function f(e, x) calls = calls + 1; extra = tostring(x); last_id = e:GetId() end\n"
                    "ok = wnd.Bind(button, eventType.BUTTON, f)"));
    EXPECT_EQ(Global("ok"), "true");
    Click(button);
    EXPECT_EQ(host->GetGlobalInt("calls", 0), 1);
    EXPECT_EQ(host->GetGlobalString("extra", ""), "nil");
    EXPECT_EQ(host->GetGlobalInt("last_id", 0), 5000);

    // Binding again replaces the connection: one call per click.
    ASSERT_TRUE(Run("wnd.Bind(button, eventType.BUTTON, f)"));
    Click(button);
    // Two clicks so far, two calls. Had the second Bind added a connection beside the first, this
    // click alone would have run f twice and the total would be 3.
    EXPECT_EQ(host->GetGlobalInt("calls", 0), 2);

    // The first Unbind removes the single connection and reports true; the second finds nothing
    // left and reports false. This also confirms that the repeated Bind left no second connection
    // behind.
    EXPECT_EQ(Global("wnd.Unbind(button, eventType.BUTTON)"), "true");
    EXPECT_EQ(Global("wnd.Unbind(button, eventType.BUTTON)"), "false");
    Click(button);
    EXPECT_EQ(host->GetGlobalInt("calls", 0), 2);

    // Identifier nil: any button clicked inside the panel, with the extra value.
    ASSERT_TRUE(Run("wnd.Bind(panel, eventType.BUTTON, f, nil, 7)"));
    // The button has no handler of its own any more, so its command event travels up to the panel,
    // where the nil identifier accepts it. The fifth argument 7 is handed to f as its second
    // parameter.
    Click(button);
    EXPECT_EQ(host->GetGlobalInt("calls", 0), 3);
    EXPECT_EQ(host->GetGlobalString("extra", ""), "7");
    EXPECT_EQ(Global("wnd.UnbindAll(panel)"), "true");
    Click(button);
    EXPECT_EQ(host->GetGlobalInt("calls", 0), 3);

    // An error in a handler is reported, and the next click runs it again.
    ASSERT_TRUE(Run("fails = 0\nwnd.Bind(button, eventType.BUTTON, function() fails = fails + 1; error('boum') end)"));
    // The handler raises its counter before it fails, so two clicks giving 2 show that the first
    // error neither disconnected it nor left the state unusable.
    Click(button);
    Click(button);
    EXPECT_EQ(host->GetGlobalInt("fails", 0), 2);
    EXPECT_TRUE(frame->PaneHas("ERROR : LUA_ERRRUN"));
    EXPECT_TRUE(frame->PaneHas("boum"));

    // Events made by the script, processed at once or queued.
    ASSERT_TRUE(Run("got = ''\nwnd.Bind(panel, eventType.MENU, function(e) got = got .. e:GetString() end, 77)\n"
                    "local e = event.CreateCommand(eventType.MENU, 77)\n"
                    "e:SetString('abc')\n"
                    "wnd.ProcessEvent(panel, e)\n"
                    "e:SetString('q')\n"
                    "wnd.QueueEvent(panel, e)"));
    // ProcessEvent runs the handler before it returns, so 'abc' is there already. The queued event
    // waits for the event loop, which has not run yet, and so its 'q' must still be absent at this
    // point.
    EXPECT_EQ(host->GetGlobalString("got", ""), "abc");
    // Pumping the loop delivers the queued event and appends 'q'. The condition compares the whole
    // text, so the order of the two deliveries is checked as well.
    EXPECT_TRUE(PumpUntil([this] { return host->GetGlobalString("got", "") == "abcq"; }, 5));
}

TEST_F(LuaWndTest, CloseHandlerVetoKeepsTheFrameOpen)
{
    auto* other = new wxFrame(nullptr, wxID_ANY, "other");
    other->Show();
    host->SetGlobalWnd("other", other);
    ASSERT_TRUE(Run("wnd.Bind(other, eventType.CLOSE_WINDOW, function(e) vetoed = e:Veto() end)"));
    // Passing false leaves the close request open to a veto; with true, wxWidgets does not let the
    // handler refuse. The handler stores what Veto returned, so the test can tell a refused close
    // from a handler that never ran.
    other->Close(false);
    EXPECT_EQ(Global("vetoed"), "true");
    EXPECT_TRUE(other->IsShown());
    // A frame that is closing may still exist for a while, because top-level windows are deleted
    // later. Testing the deletion mark as well as visibility rules out a close that is merely
    // pending.
    EXPECT_FALSE(other->IsBeingDeleted());
}

TEST_F(LuaWndTest, ContextHandlerRestylesACell)
{
    // The handler asks for three names but receives two values: 'nothing' is unknown and is
    // skipped, with no nil in its place. That is why sel holds is_selected and not nil. The last
    // argument of Bind, -1, accepts any window identifier.
    ASSERT_TRUE(Run("wnd.Bind(panel, eventType.GRID_CELL_CONTEXT, function(e)\n"
                    "  local text, sel = e:GetCellContext({'text', 'nothing', 'is_selected'})\n"
                    "  seen = text .. '/' .. tostring(sel)\n"
                    "  e:SetCellContext({text = text .. '!', margin_left = '4', align_horz = 2, is_selected = true,\n"
                    "                    text_color = color.Create(255, 0, 0)})\n"
                    "end, -1)"));
    advGridCellContext context;
    context.text = "12";
    wxGridEvent event(panel->GetId(), GRID_CELL_CONTEXT, panel, 1, 2);
    // The cell context travels as the event's client object and stays owned by this test. The
    // handler therefore changes the same record that the checks below read.
    event.SetClientObject(&context);
    panel->GetEventHandler()->ProcessEvent(event);
    // The context lives on the stack, so the event's pointer to it is dropped as soon as the
    // dispatch is over.
    event.SetClientObject(nullptr);
    EXPECT_EQ(host->GetGlobalString("seen", ""), "12/false");
    EXPECT_EQ(context.text, "12!");
    // The script gave the margin as the string '4' and the record holds the number 4, so numeric
    // text is converted. In the same way, the boolean true for is_selected is stored as the
    // integer 1.
    EXPECT_EQ(context.marginLeft, 4);
    EXPECT_EQ(context.alignHorz, 2);
    EXPECT_EQ(context.isSelected, 1);
    EXPECT_EQ(context.textColor, wxColour(255, 0, 0));
}

// Covers both ways to make a window: the Create functions, which build it in one call, and New
// followed by Create, which first makes an unattached object of a kind and then gives it a parent
// and a label from a list of records.
TEST_F(LuaWndTest, ScriptsCreateFramesPanelsAndControls)
{
    ASSERT_TRUE(Run("big = wnd.CreateFrame({label = 'Grand'})\n"
                    "small = wnd.CreateFrame({label = 'Petit', width = 800, height = 600})\n"
                    "p = wnd.CreatePanel({parent = small})\n"
                    "b = wnd.CreateButton({parent = p, label = 'Go'})\n"
                    "c = wnd.New('checkbox')\n"
                    "made = wnd.Create(c, {{wnd = {parent = p, label = 'Coche'}}}, 'checkbox')\n"
                    "box = wnd.New('combobox')\n"
                    "box:Create({{wnd = {parent = p}}}, 'combobox')"));
    // wxDynamicCast gives null when the window is of another class, so the assertion below checks
    // the kind that was created and also guards the dereferences that follow.
    auto* big = wxDynamicCast(host->GetGlobalWnd("big"), advFrame);
    auto* small = wxDynamicCast(host->GetGlobalWnd("small"), advFrame);
    ASSERT_TRUE(big && small);
    EXPECT_TRUE(big->IsMaximized() || big->IsShown());
    EXPECT_TRUE(big->GetIcon().IsOk());
    EXPECT_FALSE(small->IsMaximized());
    EXPECT_EQ(small->GetSize(), wxSize(800, 600));
    EXPECT_EQ(small->GetLabel(), "Petit");
    // Without a parent of their own, frames belong to the host's window.
    EXPECT_EQ(big->GetParent(), frame);
    EXPECT_EQ(small->GetParent(), frame);
    auto* created = wxDynamicCast(host->GetGlobalWnd("p"), advPanel);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->GetParent(), small);
    auto* go = wxDynamicCast(host->GetGlobalWnd("b"), wxButton);
    ASSERT_TRUE(go);
    EXPECT_EQ(go->GetLabel(), "Go");
    EXPECT_EQ(go->GetParent(), created);
    auto* check = wxDynamicCast(host->GetGlobalWnd("c"), wxCheckBox);
    ASSERT_TRUE(check);
    EXPECT_EQ(check->GetLabel(), "Coche");
    EXPECT_EQ(check->GetParent(), created);
    EXPECT_EQ(Global("made"), "true");
    auto* combo = wxDynamicCast(host->GetGlobalWnd("box"), wxComboBox);
    ASSERT_TRUE(combo);
    EXPECT_TRUE(combo->GetHandle() != nullptr);
    EXPECT_EQ(Global("c:SetValue(true) and c:GetValue()"), "true");

    // Delete hides the window at once and frees it once the events are handled.
    ASSERT_TRUE(Run("wnd.Delete(b)"));
    // The native pointer may still be read here because the window is hidden at once but freed
    // only when events are handled. After the next line has pumped the loop, go must not be used.
    EXPECT_FALSE(go->IsShown());
    // The panel held the button, the checkbox and the combo box, so two children are left once the
    // button is freed. Counting the parent's children avoids touching the deleted button.
    EXPECT_TRUE(PumpUntil([created] { return created->GetChildren().size() == 2; }, 5));
    EXPECT_EQ(Global("wnd.GetId(b)"), "nil");

    // Reports need the page engine: one error line, nil.
    EXPECT_EQ(Global("wnd.LoadTemplateReportXML({xml = 'x.xml', node_name = 'report'})"), "nil");
    EXPECT_TRUE(frame->PaneHas("LoadTemplateReportXML"));
    EXPECT_EQ(Global("wnd.LoadTemplateXML(p, {xml = 'res/res.xml', node_name = ''})"), "false");
}

TEST_F(LuaWndTest, TemplateOfAPanelReadsTheParameters)
{
    TempFolder folder;
    const wxString file = folder.Write("layout.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                     "<root><panel name=\"p\"><lua>seen = params.who .. '/' .. "
                                                     "params.node_value</lua></panel></root>");
    // The path is handed over as a global, so it needs no quoting or escaping inside the Lua
    // source below.
    host->SetGlobalString("file", file);
    // The table passed to the loader also becomes params for the layout's own script. The loader
    // uses keys such as node_value to find the node, while who is a free key that only the layout
    // reads.
    ASSERT_TRUE(Run("tp = wnd.CreatePanel({parent = panel})\n"
                    "loaded = tp:LoadTemplateXML({xml = file, node_name = 'root/panel', node_attr = 'name', "
                    "node_value = 'p', who = 'moi'})"));
    EXPECT_EQ(Global("loaded"), "true");
    auto* created = wxDynamicCast(host->GetGlobalWnd("tp"), advPanel);
    ASSERT_TRUE(created && created->GetTemplate(false));
    // The layout's script ran in the template's own console, so seen is read from there and not
    // from the host. "moi" comes from the free key and "p" from the node selector, which gives
    // "moi/p".
    EXPECT_EQ(created->GetTemplate(false)->GetLuaConsole(false)->GetGlobalString("seen", ""), "moi/p");
    EXPECT_EQ(Global("tp:LoadTemplateXML({xml = file, node_name = 'root/panel', node_attr = 'name', "
                     "node_value = 'absent'})"),
              "false");
}

TEST_F(LuaWndTest, ModalDialogEndsWithTheCodeGivenFromAnEvent)
{
    // The handler reads code_to_give when the button is clicked, not when it is bound. The loop
    // below can therefore change the code between rounds without binding again.
    ASSERT_TRUE(Run("dlg = wnd.CreateDialog({label = 'Choix'})\n"
                    "ok = wnd.CreateButton({parent = dlg, label = 'OK'})\n"
                    "wnd.Bind(ok, eventType.BUTTON, function() wnd.EndModal(dlg, code_to_give) end)"));
    auto* dialog = wxDynamicCast(host->GetGlobalWnd("dlg"), advDialog);
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->IsShown());
    // The number 7 comes back from ShowModal unchanged, while a nil code makes the dialog end with
    // 5101. Both rounds use the same dialog, which shows that ending it does not destroy it.
    for (const auto& [given, expected] : {std::pair<const char*, int>{"7", 7}, {"nil", 5101}})
    {
        ASSERT_TRUE(Run((wxString("code_to_give = ") + given).utf8_str()));
        auto* ok = wxDynamicCast(host->GetGlobalWnd("ok"), wxWindow);
        // ShowModal blocks, so the click has to be queued before it. The dialog's own event loop
        // then delivers it, and the handler ends the dialog. Without the queued click, the call on
        // the next line would wait for a user.
        dialog->CallAfter([this, ok] { Click(ok); });
        ASSERT_TRUE(Run("result = wnd.ShowModal(dlg)"));
        EXPECT_EQ(host->GetGlobalInt("result", 0), expected);
    }
    // EndModal leaves the dialog alive for another showing, so the script has to destroy it
    // explicitly when it is done.
    EXPECT_EQ(Global("wnd.Destroy(dlg)"), "true");
}
} // namespace

// Property sheets: pages, rows described as tables, the row library's
// readers and writers, rows and pages that are gone, and the property-grid
// and socket event getters.
TEST_F(LuaWndTest, PropertySheetsFromScripts)
{
    // Rows are added in three ways: to a page, below another row with AppendIn, and straight to
    // the manager. The library functions are called both as plain functions and as methods, since
    // scripts use either form.
    ASSERT_TRUE(Run("m = wnd.CreatePropertyGridManager(frame, {})\n"
                    "p = wnd.AddPage(m, {label = 'Course'})\n"
                    "bibs = propertyGridPage.Append(p, {kind = 'integer', label = 'Dossards', name = 'bibs', value = 12})\n"
                    "sex = p:Append({kind = 'enum', label = 'Sexe', value = 2, choices = {{'Dames', 1}, {'Hommes', 2}}})\n"
                    "town = p:Append({kind = 'string', label = 'Ville', value = 'Chamonix'})\n"
                    "zip = wnd.AppendIn(m, town, {kind = 'string', label = 'Code', name = 'cp', value = '74400'})\n"
                    "back = wnd.Append(m, {kind = 'color', label = 'Fond'})"));
    auto* manager = wxDynamicCast(host->GetGlobalWnd("m"), wxPropertyGridManager);
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->GetPageCount(), 1u);

    // These cases run in order and some depend on earlier ones. bibs reads 12 at first and 25
    // after the conversion, and must still read 25 once the empty text and 'vingt' were refused.
    // The row labelled Ville was given no name, so its label serves as one, and the child's full
    // name becomes "Ville.cp" while its base name stays "cp".
    const std::pair<const char*, const char*> cases[] = {
        {"bibs:GetInteger()", "12"},
        {"bibs:GetName()", "bibs"},
        {"bibs:GetLabel()", "Dossards"},
        {"sex:GetInteger()", "2"},
        {"sex:GetValueAsString()", "Hommes"},
        {"zip:GetName()", "Ville.cp"},
        {"zip:GetBaseName()", "cp"},
        {"wnd.GetProperty(m, 'bibs'):GetLabel()", "Dossards"},
        {"wnd.GetProperty(m, 'nope')", "nil"},
        {"wnd.GetProperty(m, '')", "nil"},
        {"wnd.GetPage(m, 0) ~= nil and wnd.GetPage(m, 'Course') ~= nil", "true"},
        {"wnd.GetPage(m, 1)", "nil"},
        {"wnd.GetPage(m, 'Autre')", "nil"},
        {"wnd.GetPage(m, {})", "nil"},
        {"propertyPG.GetColor(back) ~= nil", "true"},
        {"propertyPG.GetFont(town)", "nil"},
        {"p:Append({kind = 'point', label = 'Lieu'})", "nil"},
        {"p:Append(12)", "nil"},
        {"wnd.AppendIn(m, nil, {kind = 'bool'})", "nil"},
        {"propertyPG.GetLabel(frame)", "nil"},
        // Values set by the program; a text that does not convert changes nothing.
        {"bibs:SetValueFromString('25') and bibs:GetInteger()", "25"},
        {"bibs:SetValueFromString('')", "false"},
        {"bibs:SetValueFromString('vingt')", "false"},
        {"bibs:GetInteger()", "25"},
        {"sex:SetValueFromString('Dames') and sex:GetInteger()", "1"},
        {"p:Collapse() ~= nil and p:Expand() ~= nil", "true"},
    };
    for (const auto& [code, expected] : cases)
        EXPECT_EQ(Global(code), expected) << code;
    // The unknown kind 'point' returned nil above; this confirms that the refused description left
    // no row behind in the grid.
    EXPECT_EQ(manager->GetPage(0)->GetPropertyByName("Lieu"), nullptr);
    EXPECT_EQ(manager->GetPropertyByName("bibs")->GetValue().GetLong(), 25);

    // A row tied to a page object hands it back while that object lives.
    lua_State* L = host->GetState();
    // A plain int stands for the page object, because this test needs nothing but its address as
    // an identity.
    int object = 0;
    // PushHandle leaves the handle on the Lua stack and lua_setglobal takes it off again, so the
    // stack is level before the script runs.
    luaTools::PushHandle(L, "metatable_obj", &object);
    lua_setglobal(L, "o");
    ASSERT_TRUE(Run("tied = p:Append({kind = 'bool', label = 'Visible', obj = o})\n"
                    "__o = tied:GetClientObj()"));
    lua_getglobal(L, "__o");
    // The script must get back the very same address it attached. The value read from __o stays on
    // the stack during the check and is popped on the next line.
    EXPECT_EQ(luaTools::TestHandle(L, -1, "metatable_obj"), &object);
    lua_pop(L, 1);
    EXPECT_EQ(Global("bibs:GetClientObj()"), "nil");
    // Retiring the token is what ends the object for scripts, although the int itself still exists
    // here. The row keeps its handle, but asking for the object now gives nil rather than an old
    // address.
    advHandleTokens::Retire(&object);
    EXPECT_EQ(Global("tied:GetClientObj()"), "nil");

    // The grid's own events hand their row to the handler.
    ASSERT_TRUE(Run("wnd.Bind(m, eventType.PG_CHANGED, function(e) changed = event.GetProperty(e):GetName() end)"));
    wxPropertyGridEvent change(wxEVT_PG_CHANGED, manager->GetId());
    // The event is built by hand and so needs its source, its identifier and its row filled in
    // before dispatch. The row given is the child "Ville.cp", so the handler must report the full
    // name and not just "cp".
    change.SetEventObject(manager);
    change.SetProperty(manager->GetPropertyByName("Ville.cp"));
    manager->GetEventHandler()->ProcessEvent(change);
    EXPECT_EQ(Global("changed"), "Ville.cp");

    // Rows cleared by the grid and a destroyed grid's pages are gone for
    // the script, without a crash.
    EXPECT_EQ(Global("wnd.ClearPage(m, 0)"), "true");
    // Clearing the page destroys the rows while the script still holds their handles. bibs answers
    // nil and zip, the nested row, refuses the write. The page itself survives, so p can take a
    // new row on the line after.
    EXPECT_EQ(Global("bibs:GetLabel()"), "nil");
    EXPECT_EQ(Global("propertyPG.SetValueFromString(zip, '1')"), "false");
    EXPECT_EQ(Global("p:Append({kind = 'bool', label = 'Encore'}):GetLabel()"), "Encore");
    manager->Destroy();
    // The manager's handle reads as nil once the window is gone. The page handle p belongs to that
    // grid, so Expand on it afterwards has to fail quietly instead of reaching the freed page.
    EXPECT_TRUE(PumpUntil([this] { return Global("wnd.GetId(m)") == "nil"; }, 5));
    EXPECT_EQ(Global("propertyGridPage.Expand(p)"), "false");
}

TEST_F(LuaWndTest, SocketEventsHandTheirSocket)
{
    // The socket is never connected; its address alone is needed as the source of the event.
    wxSocketClient socket;
    ASSERT_TRUE(Run("wnd.Bind(frame, eventType.SOCKET, function(e) same = event.GetSocket(e) ~= nil end)\n"
                    "none = event.GetSocket(event.CreateSocket(0))"));
    wxSocketEvent arrived(frame->GetId());
    // wxSocketEvent takes its socket from the event object, so this call is what lets GetSocket
    // find one. The event made by the script on the line above has no such object and gives nil.
    arrived.SetEventObject(&socket);
    frame->GetEventHandler()->ProcessEvent(arrived);
    EXPECT_EQ(Global("same"), "true");
    EXPECT_EQ(Global("none"), "nil");
}

TEST_F(LuaWndTest, ShapedFrameTakesTheRecordsPicture)
{
    // The PNG handler must be registered before the picture is saved, and wxWidgets needs it for
    // reading the file as well.
    wxInitAllImageHandlers();
    TempFolder folder;
    wxImage picture(120, 80);
    // A new wxImage starts out black, so this white rectangle leaves a black border 10 pixels
    // wide: 10 + 100 + 10 = 120 across and 10 + 60 + 10 = 80 down. Black is the transparent colour
    // checked below.
    picture.SetRGB(wxRect(10, 10, 100, 60), 255, 255, 255);
    ASSERT_TRUE(picture.SaveFile(folder.File("horloge.png"), wxBITMAP_TYPE_PNG));
    const wxString code = "shaped = wnd.CreateFrameShaped({label = 'Horloge', image = '" + folder.File("horloge.png") +
                          "'})\nplain = wnd.CreateFrameShaped({label = 'Vide'})";
    ASSERT_TRUE(Run(code.utf8_str()));
    auto* shaped = wxDynamicCast(host->GetGlobalWnd("shaped"), advFrameShaped);
    ASSERT_TRUE(shaped);
    EXPECT_TRUE(shaped->IsShown());
    // No width or height was given in the record, so the frame takes the size of the picture, 120
    // by 80.
    EXPECT_EQ(shaped->GetSize(), wxSize(120, 80));
    EXPECT_EQ(shaped->GetTransparentColour(), *wxBLACK);
    auto* plain = wxDynamicCast(host->GetGlobalWnd("plain"), advFrameShaped);
    ASSERT_TRUE(plain);
    // A record without an image still makes a frame, just without a shape bitmap; leaving out the
    // record altogether gives nil.
    EXPECT_FALSE(plain->GetShapeBitmap().IsOk());
    EXPECT_EQ(Global("wnd.CreateFrameShaped()"), "nil");
}

TEST_F(LuaWndTest, MessageLinesGoToMessageGridsAndPanels)
{
    advContext context;
    context.SetParent(frame);
    auto* messages = new advPanelMessage(context);
    auto* grid = new advGridMessage(context);
    host->SetGlobalWnd("messages", messages);
    host->SetGlobalWnd("grid", grid);
    // The panel is hidden first so that the shown column means something: the cases reveal which
    // call brings it back.
    messages->Hide();
    struct Case
    {
        const char* call;
        const char* result;
        const char* line; // the panel's last line, then its type
        int type;
        bool shown;
    } cases[] = {
        {"wnd.AddLine(messages, 'simple')", "true", "simple", advMESSAGE_PLAIN, false},
        {"wnd.AddLineInfo(messages, 'info', false)", "true", "info", advMESSAGE_INFO, false},
        {"wnd.AddLineSuccess(messages, 'ok')", "true", "ok", advMESSAGE_SUCCESS, false},
        {"wnd.AddLineWarning(messages, 'attention')", "true", "attention", advMESSAGE_WARNING, false},
        {"wnd.AddLineError(messages, 'erreur', true)", "true", "erreur", advMESSAGE_ERROR, true},
        // Fewer than two arguments, or a window that is no message sink.
        {"wnd.AddLineError(messages)", "false", "erreur", advMESSAGE_ERROR, true},
        {"wnd.AddLineWarning(panel, 'x', true)", "false", "erreur", advMESSAGE_ERROR, true},
        {"wnd.AddLine(nil, 'x')", "false", "erreur", advMESSAGE_ERROR, true},
    };
    for (const Case& c : cases)
    {
        // Names the failing call in the output, because all the rows share the same checks.
        SCOPED_TRACE(c.call);
        EXPECT_EQ(Global(c.call), c.result);
        wxString text;
        int type = -1;
        messages->GetLastLine(text, type);
        EXPECT_EQ(text, c.line);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(messages->IsShown(), c.shown);
    }
    EXPECT_TRUE(panel->IsShown());
    // A message grid accepts the same functions directly, without a panel around it.
    EXPECT_EQ(Global("wnd.AddLineWarning(grid, 'grille')"), "true");
    wxString text;
    int type = -1;
    ASSERT_TRUE(grid->GetLastLine(text, type));
    EXPECT_EQ(text, "grille");
    EXPECT_EQ(type, advMESSAGE_WARNING);
}

TEST_F(LuaWndTest, BannersAndPageViewsFromScripts)
{
    // CreateBanner takes exactly one record.
    ASSERT_TRUE(Run("banner = wnd.CreateBanner({parent = panel, width = 200, height = 40})\n"
                    "two = wnd.CreateBanner({parent = panel}, 2)\n"
                    "none = wnd.CreateBanner()"));
    auto* banner = wxDynamicCast(host->GetGlobalWnd("banner"), vpeBanner);
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->GetParent(), panel);
    EXPECT_EQ(banner->GetSize(), wxSize(200, 40));
    // A second argument makes CreateBanner refuse even though the first record is usable, just as
    // a call with none does.
    EXPECT_EQ(Global("two"), "nil");
    EXPECT_EQ(Global("none"), "nil");
    EXPECT_EQ(Global("type(wnd.GetContainer(banner))"), "userdata");
    // select('#', ...) counts the returned values, so 0 means that GetContainer returns nothing at
    // all for a plain panel, which is not the same as returning a nil.
    EXPECT_EQ(Global("select('#', wnd.GetContainer(panel))"), "0");

    // Text and image views by kind take the style of the "obj" entries.
    ASSERT_TRUE(Run("t = wnd.New('wndtext')\n"
                    "made = wnd.Create(t, {{wnd = {parent = panel, width = 120, height = 30}, "
                    "obj = {text = 'Bonjour', font_size = 14}}, {obj = {font_size = 16}}}, 'wndtext')\n"
                    "i = wnd.New('wndimage')\n"
                    "wnd.Create(i, {{wnd = {parent = panel}, obj = {text = 'res/vide.png'}}}, 'wndimage')\n"
                    "e = wnd.New('editor')\n"
                    "wnd.Create(e, {{wnd = {parent = panel}, obj = {text = 'Mot'}}}, 'wndtext')"));
    EXPECT_EQ(Global("made"), "true");
    auto* text = wxDynamicCast(host->GetGlobalWnd("t"), vpeEditor);
    ASSERT_TRUE(text && text->IsCreated());
    // Two records were given but the view has one object: the second record restyles it instead of
    // adding another.
    ASSERT_EQ(text->GetCountObjects(), 1);
    auto* label = static_cast<vpeObjectText*>(text->GetObjectText(0));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->GetText(), "Bonjour");
    // Later records win key by key. font_size goes from 14 to 16, while the text, which is set in
    // the first record alone, stays "Bonjour".
    EXPECT_EQ(label->GetFontRecord().size, 16);
    EXPECT_EQ(label->GetStyle(), 0x01);
    EXPECT_EQ(label->GetRect().GetSize(), text->GetClientSize());
    auto* image = wxDynamicCast(host->GetGlobalWnd("i"), vpeEditor);
    ASSERT_TRUE(image && image->GetObjectImage(0));
    EXPECT_EQ(image->GetCountObjects(), 1);
    // A plain editor created as a text view gets its one object now.
    auto* plain = wxDynamicCast(host->GetGlobalWnd("e"), vpeEditor);
    ASSERT_TRUE(plain && plain->GetObjectText(0));
    EXPECT_EQ(static_cast<vpeObjectText*>(plain->GetObjectText(0))->GetText(), "Mot");

    // Scripts bind the view's object events (any id: the object's).
    ASSERT_TRUE(Run("pressed = 99\n"
                    "wnd.Bind(t, eventType.OBJECT_LEFT_DOWN, function(e) pressed = e:GetId() end, nil)"));
    // The object fills the client area, so a press at (5, 5) lands on it. The view then turns this
    // mouse event into the object event that the script has bound.
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    press.SetPosition(wxPoint(5, 5));
    press.SetEventObject(text);
    text->GetEventHandler()->ProcessEvent(press);
    // pressed started at 99, so -1 can only come from the handler, whereas an unchanged 99 would
    // mean that it never ran.
    EXPECT_EQ(host->GetGlobalInt("pressed", 0), -1);

    // The window keys of "obj" style any window made by kind.
    ASSERT_TRUE(Run("cb = wnd.New('checkbox')\n"
                    "wnd.Create(cb, {{wnd = {parent = panel, label = 'c'}, obj = {font_size = 15}}}, 'checkbox')"));
    auto* check = wxDynamicCast(host->GetGlobalWnd("cb"), wxCheckBox);
    ASSERT_TRUE(check);
    EXPECT_EQ(check->GetFont().GetPointSize(), 15);

    // SetLabel on a text view changes its first object; elsewhere the label.
    EXPECT_EQ(Global("wnd.SetLabel(t, 'Salut')"), "true");
    // label was fetched before the script ran, so the text is changed in the existing object and
    // not by replacing it.
    EXPECT_EQ(label->GetText(), "Salut");
    EXPECT_EQ(Global("wnd.SetLabel(i, 'x')"), "true");
    EXPECT_EQ(image->GetLabel(), "x");

    // GetObjectName: a page view found by name hands out its first object.
    ASSERT_TRUE(Run("tp = wnd.CreatePanel({parent = panel})"));
    auto* named = wxDynamicCast(host->GetGlobalWnd("tp"), advPanel);
    ASSERT_TRUE(named);
    // Names belong to the panel's layout, so the template has to exist before windows can be
    // registered under a name. GetObjectName then looks them up through that panel.
    advTemplateConsole* layout = named->GetTemplate(true);
    ASSERT_TRUE(layout->SetObjectName(text, "vue"));
    ASSERT_TRUE(layout->SetObjectName(button, "bouton"));
    // This view is created without any object. A lookup by its name has no first object to hand
    // out and so gives nil, the same answer as for an unknown name.
    auto* empty = new vpeEditor(1, 1);
    advContext record;
    record.SetParent(panel);
    ASSERT_TRUE(empty->Create(record));
    ASSERT_TRUE(layout->SetObjectName(empty, "vide"));
    ASSERT_TRUE(Run("o = wnd.GetObjectName(tp, 'vue')\n"
                    "b = wnd.GetObjectName(tp, 'bouton')"));
    lua_getglobal(host->GetState(), "o");
    // The handle must point to the view's own text object, not to a copy, so that changes made by
    // a script reach the page.
    EXPECT_EQ(luaTools::CheckObj(host->GetState(), -1), label);
    lua_pop(host->GetState(), 1);
    // An ordinary window found by name is returned as itself; handing out the first object applies
    // to page views.
    EXPECT_EQ(host->GetGlobalWnd("b"), button);
    EXPECT_EQ(Global("wnd.GetObjectName(tp, 'vide')"), "nil");
    EXPECT_EQ(Global("wnd.GetObjectName(tp, 'absent')"), "nil");
    EXPECT_EQ(Global("wnd.GetObjectName(tp)"), "nil");
}

// A script opens a report in a preview frame: the frame under the script's
// window, titled by the label, the report laid out in it; a report that does
// not lay out gives nil and a line.
TEST_F(LuaWndTest, ReportOpensInAPreviewFrame)
{
    // Installing these libraries first is what makes a report load succeed.
    // ScriptsCreateFramesPanelsAndControls makes the same call without them and gets nil.
    myLibraries::Install({"lua_page", "lua_template", "adv_complete"});
    TempFolder folder;
    // The report is found by the path edition/report and then by its id attribute, which must
    // equal node_value. Its single text in the first header is what the search further down looks
    // for.
    const wxString file = folder.Write(
        "edition.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><edition><report id=\"r\" footer=\"0\" label=\"0\">"
                       "<first_header><row h=\"40c\"/><col p=\"1\"/><text cell=\"a1\">Classement final</text>"
                       "</first_header></report></edition>");
    const wxString call = "wnd.LoadTemplateReportXML({xml = '" + file +
                          "', node_name = 'edition/report', node_attr = 'id', node_value = 'r', label = 'Classement'})";
    ASSERT_TRUE(Run(("shown = " + call).utf8_str()));
    auto* preview = wxDynamicCast(host->GetGlobalWnd("shown"), vpeFrame);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->GetParent(), frame);
    EXPECT_EQ(preview->GetTitle(), "Classement");
    // The call gave no style_report, so 15 is the default here. The empty frame made later passes
    // 4 and gets exactly 4.
    EXPECT_EQ(preview->GetFlags(), 15);
    vpeEditor* editor = preview->GetEditor(false);
    ASSERT_GE(editor->GetPageCount(), 1);
    EXPECT_EQ(editor->GetDocumentMode(), 1);
    bool found = false;
    // Identifiers are walked by number and GetObjectText gives null for an object that is not a
    // text, so the pointer has to be tested before the cast.
    for (int id = 0; id < editor->GetCountObjects(); ++id)
        if (vpeObject* text = editor->GetObjectText(id))
            found = found || static_cast<vpeObjectText*>(text)->GetText() == "Classement final";
    EXPECT_TRUE(found);

    // The frame's operations from the script.
    EXPECT_EQ(Global("wnd.GetEditor(shown) ~= nil and wnd.GetTemplate(shown) ~= nil"), "true");
    EXPECT_EQ(Global("wnd.ShowRulerHorizontal(shown, false)"), "true");
    EXPECT_EQ(preview->GetRulerHorizontal(), nullptr);
    // Hiding the horizontal ruler removes the corner piece too, so code that fetches either one
    // has to expect null afterwards.
    EXPECT_EQ(preview->GetRulerCorner(), nullptr);
    EXPECT_EQ(Global("wnd.OpenProgressBar(shown, 'Calcul', 5)"), "true");
    EXPECT_EQ(preview->GetStatusWindow()->GetMessage(), "Calcul");
    EXPECT_EQ(Global("wnd.CloseProgressBar(shown, 'Fin')"), "true");
    EXPECT_EQ(Global("wnd.EnableEditorMode(shown, false)"), "true");
    EXPECT_EQ(Global("wnd.GetToolBarNavigation(shown) ~= nil and wnd.GetToolBarUser(shown) == nil"), "true");
    // Both refusals are about window kinds: a button is no tool bar for SetToolBarUser, and on the
    // next line it is no preview frame for OpenProgressBar.
    EXPECT_EQ(Global("wnd.SetToolBarUser(shown, button)"), "false");
    EXPECT_EQ(Global("wnd.OpenProgressBar(button, 'x', 5)"), "false");
    preview->Destroy();

    // A frame made empty: its parts, its document mode.
    ASSERT_TRUE(Run("made = wnd.CreateFrameEditor({label = 'Vide', style_report = 4, unit = 'px', "
                    "width = 400, height = 300})"));
    auto* empty = wxDynamicCast(host->GetGlobalWnd("made"), vpeFrame);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetFlags(), 4);
    // The style value 4 leaves out the navigation bar, which the default style of the report frame
    // above did include. Callers must therefore test this pointer for null.
    EXPECT_EQ(empty->GetToolBarNavigation(), nullptr);
    // A frame made without a report has document mode 0, while the one that laid out a report has
    // mode 1.
    EXPECT_EQ(empty->GetEditor(false)->GetDocumentMode(), 0);
    empty->Destroy();

    // The file is the same valid one, but no node matches edition/none. A load that finds nothing
    // must return nil to the script and leave a line in the pane, not an empty frame.
    EXPECT_EQ(Global(("wnd.LoadTemplateReportXML({xml = '" + file + "', node_name = 'edition/none'})").utf8_str()),
              "nil");
    EXPECT_TRUE(frame->PaneHas("LoadTemplateReportXML"));
}
