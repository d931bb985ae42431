// The window basics of "wnd": identity, names and labels, values and
// selections of controls, showing and enabling, validators, focus and mouse
// capture, geometry, fonts, layout and repaint, message box.
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/display.h>
#include <wx/msgdlg.h>
#include <wx/propgrid/manager.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/timectrl.h>
#include <wx/fontdlg.h>

#include "advGrid.h"
#include "advValidator.h"
#include "luaApp.h"
#include "luaArgs.h"
#include "luaGraphics.h"
#include "luaText.h"
#include "luaWndDetail.h"
#include "sqlTable.h"
#include "vpeContext.h"
#include "vpeEditor.h"

using namespace luaWndDetail;

namespace
{
// The number of arguments the script passed, the window handle included. An explicit nil counts,
// which is how a function can tell nil from a missing value.
int Top(lua_State* L)
{
    return lua_gettop(L);
}

void PushText(lua_State* L, const wxString& text)
{
    luaText::Push(L, text);
}

// ------------------------------------------------------------ identity
int GetParentFrame(lua_State* L)
{
    luaApp* host = luaApp::GetFromState(L);
    // Without a host for this state the pointer is null, and PushWnd decides what the script
    // receives.
    luaTools::PushWnd(L, host ? host->GetParentWindow() : nullptr);
    return 1;
}

int GetId(lua_State* L)
{
    wxWindow* w = ArgWindow(L, 1);
    return w ? Int(L, w->GetId()) : FailNil(L);
}

int GetParent(lua_State* L)
{
    wxWindow* w = ArgWindow(L, 1);
    if (!w)
        return FailNil(L);
    luaTools::PushWnd(L, w->GetParent());
    return 1;
}

int FindWindow(lua_State* L)
{
    wxWindow* w = ArgWindow(L, 1);
    // The id must be a Lua integer: the text "12" and the float 12.0 are both refused.
    if (!w || Top(L) < 2 || !lua_isinteger(L, 2))
        return FailNil(L);
    // The search covers the window itself and its descendants, not its siblings.
    luaTools::PushWnd(L, w->FindWindow(static_cast<long>(lua_tointeger(L, 2))));
    return 1;
}

// ------------------------------------------------------------ names and labels
int SetName(lua_State* L)
{
    wxWindow* w = ArgWindow(L, 1);
    if (!w || Top(L) != 2)
        return Bool(L, false);
    w->SetName(luaTools::GetArgString(L, 2, wxString()));
    return Bool(L, true);
}

int GetName(lua_State* L)
{
    wxWindow* w = ArgWindow(L, 1);
    if (!w)
        return Nil(L);
    PushText(L, w->GetName());
    return 1;
}

// A page view whose first object is a text serves as a text band: the
// label is that object's text, and the view lays out again (its layout
// measures the new text).
int SetLabel(lua_State* L)
{
    wxWindow* w = ArgWindow(L, 1);
    if (!w || Top(L) != 2)
        return Bool(L, false);
    const wxString text = luaTools::GetArgString(L, 2, wxString());
    // Only a page view with a text object at index 0 takes this path; a view without one falls
    // through and gets an ordinary window label.
    if (auto* editor = luaAppHandles::Cast<vpeEditor>(w))
        if (auto* object = static_cast<vpeObjectText*>(editor->GetObjectText(0)))
        {
            object->SetLabel(text);
            editor->FitInside();
            return Bool(L, true);
        }
    w->SetLabel(text);
    return Bool(L, true);
}

int GetLabel(lua_State* L)
{
    wxWindow* w = ArgWindow(L, 1);
    if (!w)
        return Nil(L);
    PushText(L, w->GetLabel());
    return 1;
}

int SetLabelMarkup(lua_State* L)
{
    auto* control = Arg<wxControl>(L, 1);
    if (!control || Top(L) != 2)
        return Bool(L, false);
    // Passes on the control's own answer, which is false when the markup is malformed or the
    // control does not support it.
    return Bool(L, control->SetLabelMarkup(luaTools::GetArgString(L, 2, wxString())));
}

// ------------------------------------------------------------ values
void PushDate(lua_State* L, const wxDateTime& date)
{
    // A table is pushed even for an invalid date, but then without fields, so a script has to test
    // the field "year" and not the table itself.
    lua_createtable(L, 0, 3);
    if (date.IsValid())
    {
        luaTools::SetTableInt(L, "year", date.GetYear());
        // wxDateTime counts months from 0, so December, stored as 11, is handed out as 12.
        luaTools::SetTableInt(L, "month", date.GetMonth() + 1);
        luaTools::SetTableInt(L, "day", date.GetDay());
    }
}

// "YYYY-MM-DD[ hh:mm:ss]" at fixed positions (any one separator); the
// invalid date when the text holds none.
wxDateTime ParseDateText(const wxString& text)
{
    // The length is tested before the piece is cut out, so a text that ends early counts as a
    // missing field. The characters between the fields are never looked at: "2024/02/05" reads
    // like "2024-02-05".
    auto field = [&text](size_t at, size_t length, long& value) {
        return text.length() >= at + length && text.Mid(at, length).ToLong(&value);
    };
    long year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The order of the tests matters: the month has to be known to lie in 1 to 12 before it is
    // cast and used to look up the length of the month. "2024-02-30" gives month 2 with 29 days,
    // and 30 is above that, so the date is invalid.
    if (!field(0, 4, year) || !field(5, 2, month) || !field(8, 2, day) || month < 1 || month > 12 || day < 1 ||
        day > wxDateTime::GetNumberOfDays(static_cast<wxDateTime::Month>(month - 1), static_cast<int>(year)))
        return wxDateTime();
    // The time is optional. "2024-02-05 14:30" gives 14:30:00, and "2024-02-05 14" gives 14:00:00
    // because the minute keeps its initial 0.
    if (field(11, 2, hour) && field(14, 2, minute))
        field(17, 2, second);
    // A time out of range costs the time and not the date: "2024-02-05 25:10" becomes midnight of
    // that day. The lower bounds are needed because a two-character field such as "-1" is a valid
    // number.
    if (hour > 23 || minute > 59 || second > 59 || hour < 0 || minute < 0 || second < 0)
        hour = minute = second = 0;
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), static_cast<wxDateTime::Month>(month - 1),
                      static_cast<int>(year), static_cast<wxDateTime::wxDateTime_t>(hour),
                      static_cast<wxDateTime::wxDateTime_t>(minute), static_cast<wxDateTime::wxDateTime_t>(second));
}

// The class of the object picks how argument 2 is read. For text, check box, combo box and spin
// control a missing value falls back to the default given here (empty text, false, 0); only the
// date picker insists on one.
int SetValue(lua_State* L)
{
    wxObject* object = ArgObject(L, 1);
    if (auto* text = luaAppHandles::Cast<wxTextCtrl>(object))
    {
        // SetValue sends the text-changed event, as typing would.
        text->SetValue(luaTools::GetArgString(L, 2, wxString()));
        return Bool(L, true);
    }
    if (auto* check = luaAppHandles::Cast<wxCheckBox>(object))
    {
        check->SetValue(luaTools::GetArgBool(L, 2, false));
        return Bool(L, true);
    }
    if (auto* combo = luaAppHandles::Cast<wxComboBox>(object))
    {
        combo->SetValue(luaTools::GetArgString(L, 2, wxString()));
        return Bool(L, true);
    }
    if (auto* spin = luaAppHandles::Cast<wxSpinCtrl>(object))
    {
        spin->SetValue(luaTools::GetArgInt(L, 2, 0));
        return Bool(L, true);
    }
    if (auto* picker = luaAppHandles::Cast<wxDatePickerCtrl>(object))
    {
        // An explicit nil stands for now; a missing value is refused.
        if (Top(L) < 2)
            return FailBool(L);
        wxDateTime date;
        if (lua_isnil(L, 2))
            date = wxDateTime::Now();
        else if (lua_type(L, 2) == LUA_TSTRING)
        {
            // A text that cannot be parsed gives the invalid date, which the test below either
            // refuses or uses to clear the picker.
            date = ParseDateText(luaTools::GetArgString(L, 2, wxString()));
        }
        else
            return FailBool(L);
        // Only a picker created with wxDP_ALLOWNONE can hold no date. For the others the call is
        // refused and the shown date stays.
        if (!date.IsValid() && !(picker->GetWindowStyle() & wxDP_ALLOWNONE))
            return FailBool(L);
        picker->SetValue(date);
        return Bool(L, true);
    }
    return FailBool(L);
}

// The type of the result follows the class: a string for text and combo boxes, a boolean for a
// check box, an integer for a spin control, a table for the date and time pickers.
int GetValue(lua_State* L)
{
    wxObject* object = ArgObject(L, 1);
    if (auto* text = luaAppHandles::Cast<wxTextCtrl>(object))
    {
        PushText(L, text->GetValue());
        return 1;
    }
    if (auto* check = luaAppHandles::Cast<wxCheckBox>(object))
        return Bool(L, check->GetValue());
    if (auto* combo = luaAppHandles::Cast<wxComboBox>(object))
    {
        PushText(L, combo->GetValue());
        return 1;
    }
    if (auto* spin = luaAppHandles::Cast<wxSpinCtrl>(object))
        return Int(L, spin->GetValue());
    if (auto* picker = luaAppHandles::Cast<wxDatePickerCtrl>(object))
    {
        PushDate(L, picker->GetValue());
        return 1;
    }
    if (auto* picker = luaAppHandles::Cast<wxTimePickerCtrl>(object))
    {
        int hour = 0, minute = 0, second = 0;
        picker->GetTime(&hour, &minute, &second);
        lua_createtable(L, 0, 3);
        luaTools::SetTableInt(L, "hour", hour);
        luaTools::SetTableInt(L, "minute", minute);
        luaTools::SetTableInt(L, "second", second);
        return 1;
    }
    // An object of another class is reported, yet the script still receives a string and not nil.
    advTools::Assert(false);
    lua_pushliteral(L, "");
    return 1;
}

int SetRange(lua_State* L)
{
    auto* spin = Arg<wxSpinCtrl>(L, 1);
    if (!spin)
        return FailBool(L);
    // The bounds default separately: with only the value 5 given, the range is 5 to 100.
    spin->SetRange(luaTools::GetArgInt(L, 2, 0), luaTools::GetArgInt(L, 3, 100));
    return Bool(L, true);
}

// ------------------------------------------------------------ selections and sorting
int SetSelection(lua_State* L)
{
    auto* combo = Arg<wxComboBox>(L, 1);
    if (!combo)
        return FailBool(L);
    // Positions count from 0, so a call without an index selects the first entry; -1 (wxNOT_FOUND)
    // clears the selection, and GetSelection answers -1 when nothing is selected.
    combo->SetSelection(luaTools::GetArgInt(L, 2, 0));
    return Bool(L, true);
}

int GetSelection(lua_State* L)
{
    auto* combo = Arg<wxComboBox>(L, 1);
    return combo ? Int(L, combo->GetSelection()) : FailNil(L);
}

int SetSelectionMode(lua_State* L)
{
    auto* grid = Arg<advGrid>(L, 1);
    if (!grid)
        return FailBool(L);
    // The script passes the numeric value of the wxGrid enumeration; it is cast without a range
    // check.
    grid->SetSelectionMode(static_cast<wxGrid::wxGridSelectionModes>(luaTools::GetArgInt(L, 2, 0)));
    return Bool(L, true);
}

int GetSelectionMode(lua_State* L)
{
    auto* grid = Arg<advGrid>(L, 1);
    if (!grid)
        return FailBool(L);
    // Pushed as a Lua float, which still compares equal to the integer of the same value.
    lua_pushnumber(L, static_cast<lua_Number>(grid->GetSelectionMode()));
    return 1;
}

int SetSortingColumn(lua_State* L)
{
    auto* grid = Arg<advGrid>(L, 1);
    if (!grid || Top(L) < 2)
        return FailBool(L);
    // -1 means that no column was found. It also ends the search by name below, so with duplicate
    // names the first column wins.
    int col = -1;
    if (lua_isinteger(L, 2))
        col = static_cast<int>(lua_tointeger(L, 2));
    else
    {
        const wxString name = luaTools::GetArgString(L, 2, wxString());
        for (int c = 0; c < grid->GetNumberCols() && col == -1; ++c)
            if (grid->GetColName(c) == name)
                col = c;
    }
    // An unknown name or an index outside the grid removes the sorting mark, and the call still
    // answers true. With five columns, 0 to 4 sort, while -1 and 5 clear.
    if (col < 0 || col >= grid->GetNumberCols())
        grid->UnsetSortingColumn();
    else
        grid->SetSortingColumn(col, luaTools::GetArgBool(L, 3, true));
    return Bool(L, true);
}

int GetSortingColumn(lua_State* L)
{
    auto* grid = Arg<advGrid>(L, 1);
    if (!grid)
        advTools::Assert(false);
    // -1 is answered for a missing grid as well as for a grid without a sorting column; only the
    // first case is reported.
    lua_pushnumber(L, grid ? grid->GetSortingColumn() : -1);
    return 1;
}

int IsSortOrderAscending(lua_State* L)
{
    auto* grid = Arg<advGrid>(L, 1);
    // Ascending is the answer for a missing grid, matching the default direction in
    // SetSortingColumn.
    if (!grid)
        return advTools::Assert(false), Bool(L, true);
    return Bool(L, grid->IsSortOrderAscending());
}

int Append(lua_State* L)
{
    // One script name serves two classes: a property grid manager is handed on with the whole
    // argument list to AppendProperty, and only other objects are tried as a combo box.
    if (Arg<wxPropertyGridManager>(L, 1))
        return AppendProperty(L);
    auto* combo = Arg<wxComboBox>(L, 1);
    if (!combo)
        return FailNil(L);
    // Answers the position of the new entry, which SetSelection accepts. In a sorted combo box
    // this need not be the last position.
    return Int(L, combo->Append(luaTools::GetArgString(L, 2, wxString())));
}

int PopupMenu(lua_State* L)
{
    wxWindow* w = ArgWindow(L, 1);
    wxMenu* menu = Top(L) == 2 ? luaAppHandles::CheckMenu(L, 2) : nullptr;
    if (!w || !menu)
        return Bool(L, false);
    // The menu is modal: the call returns once the user has chosen or dismissed it.
    return Bool(L, w->PopupMenu(menu));
}

// ------------------------------------------------------------ showing, enabling
int Show(lua_State* L)
{
    wxWindow* w = ArgWindow(L, 1);
    if (!w)
        return FailBool(L);
    // The flag defaults to true, so calling with only the handle shows the window, and passing
    // false does what Hide does.
    w->Show(luaTools::GetArgBool(L, 2, true));
    return Bool(L, true);
}

int Hide(lua_State* L)
{
    wxWindow* w = ArgWindow(L, 1);
    if (!w)
        return FailBool(L);
    w->Hide();
    return Bool(L, true);
}

int Enable(lua_State* L)
{
    wxWindow* w = ArgWindow(L, 1);
    // wxWidgets answers whether the state changed. Enabling a window that is already enabled
    // therefore gives false, the same value as a refused call.
    return w ? Bool(L, w->Enable(luaTools::GetArgBool(L, 2, true))) : FailBool(L);
}

int Freeze(lua_State* L)
{
    wxWindow* w = ArgWindow(L, 1);
    if (!w)
        return FailBool(L);
    // Freezing nests: after two calls, one Thaw leaves the window frozen and IsFrozen true, and
    // the second Thaw lets it repaint.
    w->Freeze();
    return Bool(L, true);
}

int Thaw(lua_State* L)
{
    wxWindow* w = ArgWindow(L, 1);
    // Thawing a window that is not frozen is the library's assertion: refused here.
    if (!w || !w->IsFrozen())
        return FailBool(L);
    w->Thaw();
    return Bool(L, true);
}

int IsFrozen(lua_State* L)
{
    wxWindow* w = ArgWindow(L, 1);
    return w ? Bool(L, w->IsFrozen()) : FailBool(L);
}

// ------------------------------------------------------------ validators
int SetValidator(lua_State* L)
{
    wxWindow* w = ArgWindow(L, 1);
    // Argument 2 decides the form: a table with a column, a single field, or an integer. They are
    // tried in that order until one yields a validator.
    if (!w || Top(L) < 2)
        return FailBool(L);
    if (sqlTable* table = luaTools::CheckSqlTable(L, 2))
    {
        // Column stays -1 when argument 3 is missing. If the table gives no field for the column,
        // the code leaves this form and tries the others on the same argument 2.
        int col = -1;
        if (lua_isinteger(L, 3))
            col = static_cast<int>(lua_tointeger(L, 3));
        else if (Top(L) >= 3)
            col = table->GetIndexColumn(luaTools::GetArgString(L, 3, wxString()));
        if (sqlField* field = table->GetColumn(col))
        {
            const int row = luaTools::GetArgInt(L, 4, -1);
            const int flags = luaTools::GetArgInt(L, 5, 0);
            // A valid row ties the validator to that cell, otherwise it is made from the field
            // alone. In a table of 3 rows, 0 to 2 select a cell, while 3 and the default -1 select
            // the field.
            if (row >= 0 && row < table->GetNbRows())
            {
                advValidator validator(table->GetCellData(col, row), field->GetName(), table->GetColumnFormat(col), flags);
                // The window keeps its own clone of the validator, so a local object is enough
                // here and in the other forms.
                w->SetValidator(validator);
            }
            else
            {
                advValidator validator(field, flags);
                w->SetValidator(validator);
            }
            return Bool(L, true);
        }
    }
    if (auto* field = luaTools::CheckSqlField(L, 2))
    {
        advValidator validator(field, luaTools::GetArgInt(L, 3, 0));
        w->SetValidator(validator);
        return Bool(L, true);
    }
    if (lua_isinteger(L, 2))
    {
        advValidator validator(static_cast<int>(lua_tointeger(L, 2)));
        w->SetValidator(validator);
        return Bool(L, true);
    }
    return FailBool(L);
}

int TransferDataToWindow(lua_State* L)
{
    wxWindow* w = ArgWindow(L, 1);
    // Works through the validators attached with SetValidator, so it is meant for the panel or
    // dialog that contains the controls. False also tells that a validator failed.
    return w ? Bool(L, w->TransferDataToWindow()) : FailBool(L);
}

int TransferDataFromWindow(lua_State* L)
{
    wxWindow* w = ArgWindow(L, 1);
    // The opposite direction of TransferDataToWindow: the controls' contents go back to the data
    // their validators were built on.
    return w ? Bool(L, w->TransferDataFromWindow()) : FailBool(L);
}

// ------------------------------------------------------------ focus and mouse
int SetFocus(lua_State* L)
{
    wxWindow* w = ArgWindow(L, 1);
    if (!w)
        return FailBool(L);
    w->SetFocus();
    return Bool(L, true);
}

int HasFocus(lua_State* L)
{
    wxWindow* w = ArgWindow(L, 1);
    return w ? Bool(L, w->HasFocus()) : FailBool(L);
}

int FindFocus(lua_State* L)
{
    // Takes no handle. The pointer is null when no window of this program has the focus.
    luaTools::PushWnd(L, wxWindow::FindFocus());
    return 1;
}

int CaptureMouse(lua_State* L)
{
    wxWindow* w = ArgWindow(L, 1);
    // Capturing twice is the library's assertion: the second call is a no-op.
    if (!w)
        return FailBool(L);
    if (!w->HasCapture())
        w->CaptureMouse();
    return Bool(L, true);
}

int ReleaseMouse(lua_State* L)
{
    wxWindow* w = ArgWindow(L, 1);
    if (!w)
        return FailBool(L);
    // Releasing a mouse that this window has not captured is an assertion in wxWidgets, so such a
    // call does nothing and still answers true.
    if (w->HasCapture())
        w->ReleaseMouse();
    return Bool(L, true);
}

int HasCapture(lua_State* L)
{
    wxWindow* w = ArgWindow(L, 1);
    return w ? Bool(L, w->HasCapture()) : FailBool(L);
}

// ------------------------------------------------------------ geometry
// The corner of display n, or nothing for an unknown or negative number.
bool DisplayCorner(int display, wxPoint& corner)
{
    // The sign is tested before the cast to unsigned. On failure corner is left untouched, so
    // callers preset it to (0, 0), and an unknown display then means the origin of the desktop.
    if (display < 0 || display >= static_cast<int>(wxDisplay::GetCount()))
        return false;
    corner = wxDisplay(static_cast<unsigned>(display)).GetGeometry().GetTopLeft();
    return true;
}

int SetPosition(lua_State* L)
{
    wxWindow* w = ArgWindow(L, 1);
    if (!w)
        return FailBool(L);
    // The argument count, handle included, selects the meaning: up to 3 is x and y, 4 is display,
    // x and y, 6 is display, width, height, x and y. Other counts are refused.
    switch (Top(L))
    {
    case 1:
    case 2:
    case 3:
    {
        const wxPoint now = w->GetPosition();
        // -1 keeps the current coordinate, so a script can move along one axis only. It also means
        // that -1 itself cannot be set as a position through this form.
        const int x = luaTools::GetArgInt(L, 2, -1), y = luaTools::GetArgInt(L, 3, -1);
        w->Move(x == -1 ? now.x : x, y == -1 ? now.y : y);
        return Bool(L, true);
    }
    case 4:
    {
        wxPoint corner(0, 0);
        DisplayCorner(luaTools::GetArgInt(L, 2, 0), corner);
        // Offsets count from the corner of the display: with a corner at (1920, 0), the offsets
        // 100 and 50 place the window at (2020, 50).
        w->Move(corner.x + luaTools::GetArgInt(L, 3, 0), corner.y + luaTools::GetArgInt(L, 4, 0));
        return Bool(L, true);
    }
    case 6:
    {
        // The window is hidden before it is placed and nothing here shows it again, so the script
        // has to call Show afterwards.
        w->Hide();
        wxPoint corner(0, 0);
        DisplayCorner(luaTools::GetArgInt(L, 2, 0), corner);
        const wxSize best = w->GetBestSize();
        int width = luaTools::GetArgInt(L, 3, -1), height = luaTools::GetArgInt(L, 4, -1);
        // Width and height of -1 were already replaced by the best size. The flag makes a computed
        // coordinate of -1 count as a real position, as on a display left of the main one: corner
        // -1920 plus offset 1919.
        w->SetSize(corner.x + luaTools::GetArgInt(L, 5, 0), corner.y + luaTools::GetArgInt(L, 6, 0),
                   width == -1 ? best.x : width, height == -1 ? best.y : height, wxSIZE_ALLOW_MINUS_ONE);
        return Bool(L, true);
    }
    default:
        return FailBool(L);
    }
}

int SetSize(lua_State* L)
{
    wxWindow* w = ArgWindow(L, 1);
    if (!w)
        return FailBool(L);
    // Three forms: one rectangle, width and height, or x, y, width and height with optional flags.
    // A count of 4 matches none of them and is refused.
    const int top = Top(L);
    wxRect rect;
    if (top == 2 && luaTools::GetArgRect(L, 2, rect))
    {
        // With wxSIZE_AUTO a width or height of -1 in the rectangle asks for the default size, and
        // x or y of -1 keeps the position.
        w->SetSize(rect.x, rect.y, rect.width, rect.height, wxSIZE_AUTO);
        return Bool(L, true);
    }
    if (top == 3)
    {
        const wxSize now = w->GetSize();
        const int width = luaTools::GetArgInt(L, 2, -1), height = luaTools::GetArgInt(L, 3, -1);
        // Here -1 keeps the current extent, unlike in the other two forms: a window of 300 by 200
        // given -1 and 40 becomes 300 by 40.
        w->SetSize(width == -1 ? now.x : width, height == -1 ? now.y : height);
        return Bool(L, true);
    }
    if (top >= 5)
    {
        w->SetSize(luaTools::GetArgInt(L, 2, -1), luaTools::GetArgInt(L, 3, -1), luaTools::GetArgInt(L, 4, -1),
                   luaTools::GetArgInt(L, 5, -1), luaTools::GetArgInt(L, 6, wxSIZE_AUTO));
        return Bool(L, true);
    }
    return FailBool(L);
}

int Move(lua_State* L)
{
    wxWindow* w = ArgWindow(L, 1);
    if (!w)
        return FailBool(L);
    wxPoint point;
    // Both coordinates have to be Lua integers for this form; anything else is tried as a point in
    // argument 2.
    if (lua_isinteger(L, 2) && lua_isinteger(L, 3))
        point = wxPoint(static_cast<int>(lua_tointeger(L, 2)), static_cast<int>(lua_tointeger(L, 3)));
    else if (!luaTools::GetArgPoint(L, 2, point))
        return FailBool(L);
    // The flags are read from argument 4 in both forms, so a call with a point has to fill
    // argument 3 in order to pass flags.
    w->Move(point, luaTools::GetArgInt(L, 4, 0));
    return Bool(L, true);
}

int GetPosition(lua_State* L)
{
    wxWindow* w = ArgWindow(L, 1);
    if (!w)
        return FailNil(L);
    luaTools::PushPoint(L, w->GetPosition());
    return 1;
}

int GetSize(lua_State* L)
{
    wxWindow* w = ArgWindow(L, 1);
    if (!w)
        return Nil(L);
    luaTools::PushSize(L, w->GetSize());
    return 1;
}

int GetRect(lua_State* L)
{
    wxWindow* w = ArgWindow(L, 1);
    if (!w)
        return Nil(L);
    luaTools::PushRect(L, w->GetRect());
    return 1;
}

int GetClientRect(lua_State* L)
{
    wxWindow* w = ArgWindow(L, 1);
    if (!w)
        return Nil(L);
    luaTools::PushRect(L, w->GetClientRect());
    return 1;
}

wxRect DisplayArea(wxWindow* w)
{
    const int index = wxDisplay::GetFromWindow(w);
    // When the window lies on no display, the full extent of display 0 is used, starting at the
    // origin. Otherwise the client area is answered, which leaves out task bars and the like.
    if (index == wxNOT_FOUND)
        return wxRect(wxPoint(0, 0), wxDisplay(0u).GetGeometry().GetSize());
    return wxDisplay(static_cast<unsigned>(index)).GetClientArea();
}

int GetDisplayArea(lua_State* L)
{
    wxWindow* w = ArgWindow(L, 1);
    if (!w)
        return Nil(L);
    luaTools::PushRect(L, DisplayArea(w));
    return 1;
}

int GetDisplaySize(lua_State* L)
{
    wxWindow* w = ArgWindow(L, 1);
    if (!w)
        return Nil(L);
    // Uses the same area as GetDisplayArea, so the two answers always agree in size.
    luaTools::PushSize(L, DisplayArea(w).GetSize());
    return 1;
}

int ClientToScreen(lua_State* L)
{
    wxWindow* w = ArgWindow(L, 1);
    wxPoint point;
    if (!w || !luaTools::GetArgPoint(L, 2, point))
        return FailNil(L);
    // The point is relative to the window's client area, not to its outer frame; ScreenToClient is
    // the inverse.
    luaTools::PushPoint(L, w->ClientToScreen(point));
    return 1;
}

int ScreenToClient(lua_State* L)
{
    wxWindow* w = ArgWindow(L, 1);
    wxPoint point;
    if (!w || !luaTools::GetArgPoint(L, 2, point))
        return FailNil(L);
    luaTools::PushPoint(L, w->ScreenToClient(point));
    return 1;
}

// ------------------------------------------------------------ fonts
int GetFont(lua_State* L)
{
    wxObject* object = ArgObject(L, 1);
    // The special classes have to be tested before wxWindow. A font dialog is a window too, and
    // the general case would answer the font of the dialog itself instead of the one the user
    // chose.
    if (auto* dialog = luaAppHandles::Cast<wxFontDialog>(object))
    {
        const wxFontData& data = dialog->GetFontData();
        luaTools::PushFont(L, RecordOf(data.GetChosenFont(), data.GetColour()));
        return 1;
    }
    if (auto* text = luaAppHandles::Cast<wxTextCtrl>(object))
    {
        const wxTextAttr& style = text->GetDefaultStyle();
        // The default style of a text control may carry no font; then the control's own font is
        // used, while the colour still comes from the style.
        luaTools::PushFont(L, RecordOf(style.HasFont() ? style.GetFont() : text->GetFont(), style.GetTextColour()));
        return 1;
    }
    if (auto* w = luaAppHandles::Cast<wxWindow>(object))
    {
        // A plain window reports its font with an unset colour.
        luaTools::PushFont(L, RecordOf(w->GetFont(), wxColour()));
        return 1;
    }
    return FailNil(L);
}

int SetFont(lua_State* L)
{
    wxWindow* w = ArgWindow(L, 1);
    vpeFont* font = luaTools::CheckFont(L, 2);
    if (!w || !font)
        return FailBool(L);
    // Only the font goes to the window; a colour, which GetFont can deliver with the record, is
    // not applied here.
    w->SetFont(FontOf(*font));
    return Bool(L, true);
}

// ------------------------------------------------------------ layout and repaint
int Fit(lua_State* L)
{
    wxWindow* w = ArgWindow(L, 1);
    if (!w)
        return Bool(L, false);
    // Changes the size of the window itself to suit its contents, whereas FitInside adjusts the
    // virtual area that a scrolled window moves over.
    w->Fit();
    return Bool(L, true);
}

int FitInside(lua_State* L)
{
    wxWindow* w = ArgWindow(L, 1);
    if (!w)
        return Bool(L, false);
    w->FitInside();
    return Bool(L, true);
}

int Refresh(lua_State* L)
{
    wxObject* object = ArgObject(L, 1);
    // Tested before wxWindow, because a grid is a window too and would otherwise get the plain
    // repaint. The erase flag in argument 2 has no effect on a grid.
    if (auto* grid = luaAppHandles::Cast<advGrid>(object))
    {
        grid->ForceRefreshAll();
        return Bool(L, true);
    }
    if (auto* w = luaAppHandles::Cast<wxWindow>(object))
    {
        w->Refresh(luaTools::GetArgBool(L, 2, true));
        return Bool(L, true);
    }
    return FailBool(L);
}

int Update(lua_State* L)
{
    wxWindow* w = ArgWindow(L, 1);
    if (!w)
        return FailBool(L);
    // Refresh only marks an area for a later repaint; this paints what is marked at once, which
    // helps before a long-running script step.
    w->Update();
    return Bool(L, true);
}

int MessageBox(lua_State* L)
{
    // The handle's place must be filled, since message and caption are arguments 2 and 3. It may
    // hold no window, in which case the box has no parent.
    if (Top(L) < 3)
        return Nil(L);
    // Blocks until the user answers and returns the wxWidgets code of the button, such as wxOK or
    // wxYES.
    return Int(L, wxMessageBox(luaTools::GetArgString(L, 2, wxString()), luaTools::GetArgString(L, 3, wxString()),
                               luaTools::GetArgInt(L, 4, wxOK | wxCENTRE), ArgWindow(L, 1)));
}
} // namespace

// Script names and their functions, in the order GetFunctionNames reports them. "SetRect" shares
// SetSize, whose single-rectangle form serves it. The null entry has to stay last, as it is the
// only mark of the end.
const luaL_Reg luaWndDetail::kCoreFunctions[] = {
    {"GetParentFrame", GetParentFrame},
    {"GetId", GetId},
    {"GetParent", GetParent},
    {"FindWindow", FindWindow},
    {"SetName", SetName},
    {"GetName", GetName},
    {"SetLabel", SetLabel},
    {"GetLabel", GetLabel},
    {"SetLabelMarkup", SetLabelMarkup},
    {"SetValue", SetValue},
    {"GetValue", GetValue},
    {"SetRange", SetRange},
    {"Show", Show},
    {"Hide", Hide},
    {"Enable", Enable},
    {"Freeze", Freeze},
    {"Thaw", Thaw},
    {"IsFrozen", IsFrozen},
    {"SetValidator", SetValidator},
    {"TransferDataFromWindow", TransferDataFromWindow},
    {"TransferDataToWindow", TransferDataToWindow},
    {"SetFocus", SetFocus},
    {"HasFocus", HasFocus},
    {"FindFocus", FindFocus},
    {"SetPosition", SetPosition},
    {"GetPosition", GetPosition},
    {"SetSize", SetSize},
    {"GetSize", GetSize},
    {"GetRect", GetRect},
    {"SetRect", SetSize},
    {"GetClientRect", GetClientRect},
    {"Move", Move},
    {"GetDisplayArea", GetDisplayArea},
    {"GetDisplaySize", GetDisplaySize},
    {"CaptureMouse", CaptureMouse},
    {"ReleaseMouse", ReleaseMouse},
    {"HasCapture", HasCapture},
    {"ClientToScreen", ClientToScreen},
    {"ScreenToClient", ScreenToClient},
    {"GetFont", GetFont},
    {"SetFont", SetFont},
    {"Fit", Fit},
    {"FitInside", FitInside},
    {"Refresh", Refresh},
    {"Update", Update},
    {"MessageBox", MessageBox},
    {"SetSelection", SetSelection},
    {"GetSelection", GetSelection},
    {"SetSelectionMode", SetSelectionMode},
    {"GetSelectionMode", GetSelectionMode},
    {"SetSortingColumn", SetSortingColumn},
    {"GetSortingColumn", GetSortingColumn},
    {"IsSortOrderAscending", IsSortOrderAscending},
    {"Append", Append},
    {"PopupMenu", PopupMenu},
    {nullptr, nullptr},
};
