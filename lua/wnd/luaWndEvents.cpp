// Events from scripts: the binding functions of "wnd" (Bind, Unbind,
// UnbindAll, ProcessEvent, QueueEvent), the library "event" that reads,
// changes and makes events, and the library "mouseState".
#include <memory>
#include <string_view>

#include <wx/grid.h>
#include <wx/mousestate.h>
#include <wx/propgrid/propgrid.h>
#include <wx/socket.h>

#include "advBitmap.h"
#include "advGrid.h"
#include "advHandleTokens.h"
#include "luaApp.h"
#include "luaArgs.h"
#include "luaGraphics.h"
#include "luaText.h"
#include "luaWndDetail.h"
#include "vpeContext.h"
#include "vpeConvert.h"

using namespace luaWndDetail;

namespace
{
// ------------------------------------------------------------ wnd: bindings
// The event handler a handle designates (a window or any other handler).
wxEvtHandler* ArgHandler(lua_State* L, int index)
{
    return Arg<wxEvtHandler>(L, index);
}

// A window answers with its own id, so a binding made without an explicit id concerns that
// window's events; any other handler, which has no id, gets wxID_ANY. Bind and Unbind both fall
// back on this value, so leaving out the id in both calls names the same connection.
int DefaultId(wxObject* object)
{
    if (auto* window = luaAppHandles::Cast<wxWindow>(object))
        return window->GetId();
    return wxID_ANY;
}

// The script passes the handler, the event type, the function and, optionally, an id. Nothing is
// popped or replaced on the stack here, because LuaBind reads the same arguments from it again.
int Bind(lua_State* L)
{
    luaApp* host = luaApp::GetFromState(L);
    wxEvtHandler* handler = ArgHandler(L, 1);
    if (!host || !handler || lua_gettop(L) < 3)
        return FailBool(L);
    const auto type = static_cast<wxEventType>(luaTools::GetArgInt(L, 2, -1));
    // An unknown event type stops here, before the old connection is removed, so a bad call leaves
    // existing bindings as they were.
    if (luaApp::GetEventCategory(type) == luaEventCategory::None)
        return FailBool(L);
    // This id serves only to find the connection being replaced; LuaBind receives nothing but the
    // state.
    int id = DefaultId(ArgObject(L, 1));
    if (lua_gettop(L) >= 4)
        id = luaTools::GetArgId(L, 4, id);
    // A script that binds again (a reloaded script, a repeated set-up)
    // replaces its connection instead of running its function twice.
    host->UnbindWindowEvent(handler, id, type);
    return luaApp::LuaBind(L);
}

// Takes the handler, the type and an optional id. The id is at index 3 here but at index 4 in
// Bind, because no function is passed.
int Unbind(lua_State* L)
{
    luaApp* host = luaApp::GetFromState(L);
    wxEvtHandler* handler = ArgHandler(L, 1);
    if (!host || !handler || !lua_isinteger(L, 2))
        return FailBool(L);
    const auto type = static_cast<wxEventType>(lua_tointeger(L, 2));
    const luaEventCategory category = luaApp::GetEventCategory(type);
    // Http types are refused along with unknown ones, whereas Bind turns away only the unknown.
    if (category == luaEventCategory::None || category == luaEventCategory::Http)
        return FailBool(L);
    int id = DefaultId(ArgObject(L, 1));
    if (lua_gettop(L) >= 3)
        id = luaTools::GetArgId(L, 3, id);
    bool removed = host->UnbindWindowEvent(handler, id, type);
    if (category == luaEventCategory::Socket)
        removed = host->UnbindWindowEvent(handler, wxID_ANY, type);
    return Bool(L, removed);
}

// The host is looked up only to make sure that the state belongs to one; the removal itself is a
// static call. The answer is true for any valid handler, even if nothing was bound to it.
int UnbindAll(lua_State* L)
{
    luaApp* host = luaApp::GetFromState(L);
    wxEvtHandler* handler = ArgHandler(L, 1);
    if (!host || !handler)
        return FailBool(L);
    luaApp::UnbindAllEvents(handler);
    return Bool(L, true);
}

int QueueEvent(lua_State* L)
{
    wxEvtHandler* handler = ArgHandler(L, 1);
    wxEvent* event = luaAppHandles::CheckEvent(L, 2);
    if (!handler || !event)
        return FailBool(L);
    // wxWidgets takes ownership of a queued event and deletes it after handling it later from the
    // event loop. The clone keeps the script's event out of that, so its handle may be collected
    // before the queue is worked off.
    handler->QueueEvent(event->Clone());
    return Bool(L, true);
}

// Delivers the event at once, before returning to the script. The true result means that the event
// was delivered, not that some handler took it. What handlers change, such as a new integer or a
// veto, lands on the copy and isn't seen in the script's event.
int ProcessEvent(lua_State* L)
{
    wxEvtHandler* handler = ArgHandler(L, 1);
    wxEvent* event = luaAppHandles::CheckEvent(L, 2);
    if (!handler || !event)
        return FailBool(L);
    // A copy goes through: the handlers' event handles end with their call,
    // and the script's own event must stay usable after this one.
    std::unique_ptr<wxEvent> copy(event->Clone());
    // Starting from GetEventHandler lets handlers pushed onto the window see the event first;
    // calling ProcessEvent on the window itself would bypass them.
    if (auto* window = luaAppHandles::Cast<wxWindow>(handler))
        window->GetEventHandler()->ProcessEvent(*copy);
    else
        handler->ProcessEvent(*copy);
    return Bool(L, true);
}

// ------------------------------------------------------------ event: values
wxEvent* Event(lua_State* L)
{
    return luaAppHandles::CheckEvent(L, 1);
}
// The cast gives null both when the first argument holds no event and when the event is of another
// class, so callers need a single test for the two cases.
template <typename T>
T* EventAs(lua_State* L)
{
    return dynamic_cast<T*>(Event(L));
}

// An event made by a script belongs to its handle: a small owner block kept
// as the handle's user value deletes it when Lua collects the handle.
constexpr const char kOwnedEvent[] = "luaWnd_ownedEvent";

// Runs as the __gc of the owner block, not of the event handle. The slot is emptied after the
// delete, so a second run finds null and does nothing.
int CollectOwnedEvent(lua_State* L)
{
    auto** slot = static_cast<wxEvent**>(luaL_testudata(L, 1, kOwnedEvent));
    if (slot && *slot)
    {
        // The address is retired while it still belongs to this event; after the delete the
        // allocator may give it to another object.
        advHandleTokens::Retire(*slot);
        delete *slot;
        *slot = nullptr;
    }
    return 0;
}

// Takes ownership of the event and leaves its handle on the stack as the one result. The block
// lives as long as the handle refers to it, and the event as long as the block. This relies on
// PushEvent creating the handle with at least one user value; otherwise nothing would hold the
// block and the event could be deleted under a live handle.
int PushOwnedEvent(lua_State* L, wxEvent* event)
{
    luaAppHandles::PushEvent(L, event);
    auto** slot = static_cast<wxEvent**>(lua_newuserdatauv(L, sizeof(wxEvent*), 0));
    *slot = event;
    // The metatable is created and filled on the first call only; later calls find it in the
    // registry. Either way it ends up on top of the stack. The slot is already set by now, so the
    // collector can't meet an uninitialised pointer.
    if (luaL_newmetatable(L, kOwnedEvent))
    {
        lua_pushcfunction(L, CollectOwnedEvent);
        lua_setfield(L, -2, "__gc");
    }
    lua_setmetatable(L, -2);
    // This pops the block and stores it as the first user value of the handle below, which is then
    // on top for the return.
    lua_setiuservalue(L, -2, 1);
    return 1;
}

// Anything but a Lua integer gives wxEVT_NULL, so the Create functions still make an event when
// the type is left out.
wxEventType ArgType(lua_State* L, int index)
{
    return lua_isinteger(L, index) ? static_cast<wxEventType>(lua_tointeger(L, index)) : wxEVT_NULL;
}
int ArgIdOrZero(lua_State* L, int index)
{
    return lua_isinteger(L, index) ? static_cast<int>(lua_tointeger(L, index)) : 0;
}

int CreateCommand(lua_State* L)
{
    return PushOwnedEvent(L, new wxCommandEvent(ArgType(L, 1), ArgIdOrZero(L, 2)));
}
int CreateClose(lua_State* L)
{
    return PushOwnedEvent(L, new wxCloseEvent(ArgType(L, 1), ArgIdOrZero(L, 2)));
}
int CreateMouse(lua_State* L)
{
    // The constructor takes only a type, so the id is set afterwards; CreateKey does the same.
    auto* event = new wxMouseEvent(ArgType(L, 1));
    event->SetId(ArgIdOrZero(L, 2));
    return PushOwnedEvent(L, event);
}
int CreateKey(lua_State* L)
{
    auto* event = new wxKeyEvent(ArgType(L, 1));
    event->SetId(ArgIdOrZero(L, 2));
    return PushOwnedEvent(L, event);
}
int CreateSocket(lua_State* L)
{
    // A socket event has a fixed type, so the script's first argument is already the id.
    // CreatePropertyGrid and CreateGrid also take the id first, but leave the event without a real
    // type.
    return PushOwnedEvent(L, new wxSocketEvent(ArgIdOrZero(L, 1)));
}
int CreatePropertyGrid(lua_State* L)
{
    return PushOwnedEvent(L, new wxPropertyGridEvent(wxEVT_NULL, ArgIdOrZero(L, 1)));
}
int CreateGrid(lua_State* L)
{
    auto* event = new wxGridEvent();
    event->SetId(ArgIdOrZero(L, 1));
    return PushOwnedEvent(L, event);
}

int Skip(lua_State* L)
{
    wxEvent* event = Event(L);
    if (!event)
        return FailBool(L);
    // Without a second argument the event is skipped, so that wxWidgets goes on looking for other
    // handlers; passing false takes an earlier skip back.
    event->Skip(luaTools::GetArgBool(L, 2, true));
    return Bool(L, true);
}

// Works for close events and grid events only; other events fail, including notify events that
// don't come from a grid.
int Veto(lua_State* L)
{
    wxEvent* event = Event(L);
    if (auto* close = dynamic_cast<wxCloseEvent*>(event))
    {
        // Only a close event can have its veto withdrawn, by passing false. The Veto of a grid
        // event has no parameter, so a second argument is ignored there.
        close->Veto(luaTools::GetArgBool(L, 2, true));
        return Bool(L, true);
    }
    if (auto* notify = dynamic_cast<wxNotifyEvent*>(event); notify && dynamic_cast<wxGridEvent*>(event))
    {
        notify->Veto();
        return Bool(L, true);
    }
    return FailBool(L);
}

int EvGetId(lua_State* L)
{
    wxEvent* event = Event(L);
    return event ? Int(L, event->GetId()) : FailNil(L);
}
int EvSetId(lua_State* L)
{
    wxEvent* event = Event(L);
    // Only real Lua integers are accepted: 3 passes, while 3.0 and "3" fail. SetInt and
    // SetExtraLong keep the same rule.
    if (!event || !lua_isinteger(L, 2))
        return FailBool(L);
    event->SetId(static_cast<int>(lua_tointeger(L, 2)));
    return Bool(L, true);
}

// Grid and property grid events derive from wxCommandEvent, so this getter and the integer, extra
// long and string functions after it work on them too. Close, mouse, key and socket events do not,
// and fail.
int GetInt(lua_State* L)
{
    auto* event = EventAs<wxCommandEvent>(L);
    return event ? Int(L, event->GetInt()) : FailNil(L);
}
int SetInt(lua_State* L)
{
    auto* event = EventAs<wxCommandEvent>(L);
    if (!event || !lua_isinteger(L, 2))
        return FailBool(L);
    event->SetInt(static_cast<int>(lua_tointeger(L, 2)));
    return Bool(L, true);
}
int GetExtraLong(lua_State* L)
{
    auto* event = EventAs<wxCommandEvent>(L);
    return event ? Int(L, event->GetExtraLong()) : FailNil(L);
}
int SetExtraLong(lua_State* L)
{
    auto* event = EventAs<wxCommandEvent>(L);
    if (!event || !lua_isinteger(L, 2))
        return FailBool(L);
    event->SetExtraLong(static_cast<long>(lua_tointeger(L, 2)));
    return Bool(L, true);
}
int GetString(lua_State* L)
{
    auto* event = EventAs<wxCommandEvent>(L);
    if (!event)
        return FailNil(L);
    luaText::Push(L, event->GetString());
    return 1;
}
int SetString(lua_State* L)
{
    auto* event = EventAs<wxCommandEvent>(L);
    // Numbers are accepted besides strings; nil, booleans and tables fail and leave the event's
    // text alone.
    if (!event || lua_gettop(L) < 2 || (lua_type(L, 2) != LUA_TSTRING && lua_type(L, 2) != LUA_TNUMBER))
        return FailBool(L);
    event->SetString(luaText::ValueText(L, 2));
    return Bool(L, true);
}

int GetKeyCode(lua_State* L)
{
    auto* event = EventAs<wxKeyEvent>(L);
    return event ? Int(L, event->GetKeyCode()) : FailNil(L);
}
// The test is a template argument, so each modifier gets a plain function of its own that can
// stand in the library table. Only key events are accepted, although mouse events carry modifier
// states as well.
template <bool (wxKeyboardState::*Test)() const>
int KeyState(lua_State* L)
{
    const wxKeyboardState* state = EventAs<wxKeyEvent>(L);
    return state ? Bool(L, (state->*Test)()) : FailBool(L);
}
// Taking a callable lets the button tests, inherited from wxMouseState, and Dragging, which
// belongs to wxMouseEvent itself, share one type check.
template <typename Test>
int MouseTest(lua_State* L, Test test)
{
    auto* event = EventAs<wxMouseEvent>(L);
    return event ? Bool(L, test(*event)) : FailBool(L);
}
int LeftIsDown(lua_State* L)
{
    return MouseTest(L, [](const wxMouseEvent& e) { return e.LeftIsDown(); });
}
int MiddleIsDown(lua_State* L)
{
    return MouseTest(L, [](const wxMouseEvent& e) { return e.MiddleIsDown(); });
}
int RightIsDown(lua_State* L)
{
    return MouseTest(L, [](const wxMouseEvent& e) { return e.RightIsDown(); });
}
int Dragging(lua_State* L)
{
    // wxWidgets reports dragging only for a motion event with a button held, so a press or release
    // event answers false.
    return MouseTest(L, [](const wxMouseEvent& e) { return e.Dragging(); });
}
int EvGetPosition(lua_State* L)
{
    auto* event = EventAs<wxMouseEvent>(L);
    if (!event)
        return FailNil(L);
    luaTools::PushPoint(L, event->GetPosition());
    return 1;
}

// An event of another class is answered through Nil here and in GetRow and GetSocketEvent, not
// through FailNil as in GetInt or GetPosition.
int GetCol(lua_State* L)
{
    auto* event = EventAs<wxGridEvent>(L);
    return event ? Int(L, event->GetCol()) : Nil(L);
}
int GetRow(lua_State* L)
{
    auto* event = EventAs<wxGridEvent>(L);
    return event ? Int(L, event->GetRow()) : Nil(L);
}

int GetSocketEvent(lua_State* L)
{
    auto* event = EventAs<wxSocketEvent>(L);
    return event ? Int(L, event->GetSocketEvent()) : Nil(L);
}

// ------------------------------------------------------------ event: cell context
advGridCellContext* CellContext(lua_State* L)
{
    // The context travels as the client object of the grid event and isn't owned here. A grid
    // event without one, such as a fresh one from CreateGrid, gives null. SetCellContext writes
    // through this pointer, straight into the object the event refers to.
    auto* event = EventAs<wxGridEvent>(L);
    return event ? dynamic_cast<advGridCellContext*>(event->GetClientObject()) : nullptr;
}

// The readable fields of a cell's drawing context, by the names scripts
// ask for (compared as the script's bytes: a repaint asks for them once per
// visible cell).
enum class CellField
{
    Font, Pen, BkColorStart, BkColorEnd, TextColor, BkDirection, MarginLeft, MarginRight, MarginTop,
    MarginBottom, AlignHorz, AlignVert, Text, IsSelected, Unknown
};

CellField CellFieldOf(std::string_view name)
{
    static constexpr std::pair<std::string_view, CellField> kFields[] = {
        {"text", CellField::Text},
        {"is_selected", CellField::IsSelected},
        {"font", CellField::Font},
        {"pen", CellField::Pen},
        {"bk_color_start", CellField::BkColorStart},
        {"bk_color_end", CellField::BkColorEnd},
        {"text_color", CellField::TextColor},
        {"bk_direction", CellField::BkDirection},
        {"margin_left", CellField::MarginLeft},
        {"margin_right", CellField::MarginRight},
        {"margin_top", CellField::MarginTop},
        {"margin_bottom", CellField::MarginBottom},
        {"align_horz", CellField::AlignHorz},
        {"align_vert", CellField::AlignVert},
    };
    // Names must match exactly, including case: "text" is found, "Text" gives Unknown. The order
    // of the rows affects only how soon a name is found.
    for (const auto& [key, field] : kFields)
        if (key == name)
            return field;
    return CellField::Unknown;
}

// Takes a list of field names and returns their values as separate results in the same order:
// {"text", "margin_left"} gives the text and then the number. An unknown name adds no result, so
// {"text", "foo", "pen"} returns two values, the text and the pen.
int GetCellContext(lua_State* L)
{
    advGridCellContext* context = CellContext(L);
    if (!context || !lua_istable(L, 2))
        return FailNil(L);
    const lua_Integer count = static_cast<lua_Integer>(lua_rawlen(L, 2));
    int results = 0;
    for (lua_Integer i = 1; i <= count; ++i)
    {
        // The results pile up on the stack, one per name, so room is claimed on each pass for the
        // name and its value. If the stack can't grow, the values gathered so far are returned.
        if (!lua_checkstack(L, 4))
            break;
        lua_rawgeti(L, 2, i);
        size_t length = 0;
        // The type is tested first because lua_tolstring would also accept a number and convert it
        // to a string.
        const char* bytes = lua_type(L, -1) == LUA_TSTRING ? lua_tolstring(L, -1, &length) : nullptr;
        const CellField field = bytes ? CellFieldOf(std::string_view(bytes, length)) : CellField::Unknown;
        // The name is popped only after the lookup, since the view points into the Lua string,
        // which the stack keeps alive.
        lua_pop(L, 1);
        ++results;
        switch (field)
        {
        case CellField::Font:
            // The font record also carries a colour, which is filled from the context's text
            // colour.
            luaTools::PushFont(L, RecordOf(context->font, context->textColor));
            break;
        case CellField::Pen:
        {
            vpePen pen;
            // An invalid pen has no width or colour to read, so the default width of vpePen and a
            // default wxColour stand in.
            pen.width = context->pen.IsOk() ? context->pen.GetWidth() : pen.width;
            pen.colour = vpeFromColour(context->pen.IsOk() ? context->pen.GetColour() : wxColour());
            luaTools::PushPen(L, pen);
            break;
        }
        case CellField::BkColorStart: luaTools::PushColor(L, vpeFromColour(context->bkColorStart)); break;
        case CellField::BkColorEnd: luaTools::PushColor(L, vpeFromColour(context->bkColorEnd)); break;
        case CellField::TextColor: luaTools::PushColor(L, vpeFromColour(context->textColor)); break;
        case CellField::BkDirection: lua_pushinteger(L, context->bkDirection); break;
        case CellField::MarginLeft: lua_pushinteger(L, context->marginLeft); break;
        case CellField::MarginRight: lua_pushinteger(L, context->marginRight); break;
        case CellField::MarginTop: lua_pushinteger(L, context->marginTop); break;
        case CellField::MarginBottom: lua_pushinteger(L, context->marginBottom); break;
        case CellField::AlignHorz: lua_pushinteger(L, context->alignHorz); break;
        case CellField::AlignVert: lua_pushinteger(L, context->alignVert); break;
        case CellField::Text: luaText::Push(L, context->text); break;
        case CellField::IsSelected: lua_pushboolean(L, context->isSelected != 0); break;
        case CellField::Unknown:
            // Takes back the count made before the switch, as nothing was pushed for this name.
            --results;
            advTools::Assert(false);
            break;
        }
    }
    return results;
}

// The integer under the key of the table at index 2 (an integer or a text
// holding one); false when absent or of another type.
bool FieldInt(lua_State* L, const char* key, int& value)
{
    lua_getfield(L, 2, key);
    bool found = false;
    if (lua_isinteger(L, -1))
    {
        value = static_cast<int>(lua_tointeger(L, -1));
        found = true;
    }
    else if (lua_type(L, -1) == LUA_TSTRING)
    {
        long parsed = 0;
        // ToLong succeeds only if the whole text is a number: "12" gives 12, "12px" leaves the
        // value alone. A Lua float such as 3.0 reaches neither branch and counts as not found.
        if (luaText::ValueText(L, -1).ToLong(&parsed))
        {
            value = static_cast<int>(parsed);
            found = true;
        }
    }
    lua_pop(L, 1);
    return found;
}

// Adds one bitmap per entry of the "bitmaps" list. Nothing is removed first, so setting the same
// context twice adds the entries twice.
void SetBitmaps(lua_State* L, advGridCellContext& context)
{
    lua_getfield(L, 2, "bitmaps");
    if (lua_istable(L, -1))
    {
        const lua_Integer count = static_cast<lua_Integer>(lua_rawlen(L, -1));
        advTools::Assert(count > 0);
        for (lua_Integer i = 1; i <= count; ++i)
        {
            lua_rawgeti(L, -1, i);
            // The absolute index stays right while the fields read below are pushed and popped; a
            // relative one would shift.
            const int item = lua_gettop(L);
            wxString image;
            if (lua_istable(L, item))
            {
                lua_getfield(L, item, "image");
                if (lua_type(L, -1) == LUA_TSTRING)
                    image = luaText::ValueText(L, -1);
                lua_pop(L, 1);
            }
            // An entry that isn't a table, or has no image text, trips the assertion and is
            // skipped; the entries after it are still handled.
            if (advTools::Assert(!image.empty()))
            {
                const auto field = [L, item](const char* key, int def) {
                    lua_getfield(L, item, key);
                    const int value = luaTools::GetArgInt(L, lua_gettop(L), def);
                    lua_pop(L, 1);
                    return value;
                };
                // C++ doesn't fix the order in which these field calls run, which does no harm
                // because each leaves the stack as it found it. The margins go in as left, top,
                // right, bottom. An entry with only an image and margin_left = 4 is centred both
                // ways, with 4 on the left and 0 on the other sides.
                context.bitmaps.Add(advBitmap(image, wxBITMAP_TYPE_ANY), field("align_horz", wxALIGN_CENTER),
                                    field("align_vert", wxALIGN_CENTER), field("margin_left", 0),
                                    field("margin_top", 0), field("margin_right", 0), field("margin_bottom", 0));
            }
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
}

// Changes just the fields whose keys are present with a usable type; the rest keep their values.
// The result is true once there is a context and a table, even if no key matched.
int SetCellContext(lua_State* L)
{
    advGridCellContext* context = CellContext(L);
    if (!context || !lua_istable(L, 2))
        return FailBool(L);
    lua_getfield(L, 2, "font");
    if (vpeFont* font = luaTools::CheckFont(L, lua_gettop(L)))
    {
        // The record is read while its Lua value is still on the stack, as it could be collected
        // after the pop. Only the font is taken from it here; the text colour has its own key,
        // "text_color".
        context->font = FontOf(*font);
    }
    lua_pop(L, 1);
    lua_getfield(L, 2, "pen");
    // The new pen is built from colour and width alone, so it gets the solid style whatever the
    // previous pen had.
    if (vpePen* pen = luaTools::CheckPen(L, lua_gettop(L)))
        context->pen = wxPen(vpeToColour(pen->colour), pen->width);
    lua_pop(L, 1);
    // Pairs each key with the address of the context colour it sets, so one loop serves all three.
    const std::pair<const char*, wxColour*> colours[] = {{"bk_color_start", &context->bkColorStart},
                                                          {"bk_color_end", &context->bkColorEnd},
                                                          {"text_color", &context->textColor}};
    for (const auto& [key, target] : colours)
    {
        lua_getfield(L, 2, key);
        if (vpeColor* colour = luaTools::CheckColor(L, lua_gettop(L)))
            *target = vpeToColour(*colour);
        lua_pop(L, 1);
    }
    FieldInt(L, "bk_direction", context->bkDirection);
    FieldInt(L, "margin_left", context->marginLeft);
    FieldInt(L, "margin_right", context->marginRight);
    FieldInt(L, "margin_top", context->marginTop);
    FieldInt(L, "margin_bottom", context->marginBottom);
    FieldInt(L, "align_horz", context->alignHorz);
    FieldInt(L, "align_vert", context->alignVert);
    lua_getfield(L, 2, "text");
    // Only a string changes the text; a number is ignored here, unlike in SetString.
    if (lua_type(L, -1) == LUA_TSTRING)
        context->text = luaText::ValueText(L, -1);
    lua_pop(L, 1);
    lua_getfield(L, 2, "is_selected");
    // Only true or false counts; an absent key or a number such as 1 leaves the selection state
    // alone.
    if (lua_isboolean(L, -1))
        context->isSelected = lua_toboolean(L, -1);
    lua_pop(L, 1);
    SetBitmaps(L, *context);
    return Bool(L, true);
}

// ------------------------------------------------------------ mouseState
wxMouseState* MouseState(lua_State* L)
{
    // A void pointer carries no type, so the cast is right only because the handle was tested
    // against the mouse state metatable first.
    return static_cast<wxMouseState*>(luaAppHandles::Test(L, 1, luaAppHandles::kMetaMouseState));
}
int MsGetPosition(lua_State* L)
{
    wxMouseState* state = MouseState(L);
    if (!state)
        return FailNil(L);
    luaTools::PushPoint(L, state->GetPosition());
    return 1;
}
// Works like KeyState, with one instance per button, but a wrong handle is answered through
// FailNil instead of FailBool.
template <bool (wxMouseState::*Test)() const>
int MsButton(lua_State* L)
{
    wxMouseState* state = MouseState(L);
    return state ? Bool(L, (state->*Test)()) : FailNil(L);
}
} // namespace

// The null row ends the list for Lua's registration functions, here and in the two tables below;
// new entries must go before it.
const luaL_Reg luaWndDetail::kEventFunctions[] = {
    {"Bind", Bind},
    {"Unbind", Unbind},
    {"UnbindAll", UnbindAll},
    {"ProcessEvent", ProcessEvent},
    {"QueueEvent", QueueEvent},
    {nullptr, nullptr},
};

const luaL_Reg luaWndDetail::kEventLibrary[] = {
    {"CreateCommand", CreateCommand},
    {"CreateClose", CreateClose},
    {"CreateMouse", CreateMouse},
    {"CreateKey", CreateKey},
    {"CreateSocket", CreateSocket},
    {"CreatePropertyGrid", CreatePropertyGrid},
    {"CreateGrid", CreateGrid},
    {"Skip", Skip},
    {"Veto", Veto},
    {"GetId", EvGetId},
    {"SetId", EvSetId},
    {"GetInt", GetInt},
    {"SetInt", SetInt},
    {"GetExtraLong", GetExtraLong},
    {"SetExtraLong", SetExtraLong},
    {"GetString", GetString},
    {"SetString", SetString},
    {"GetKeyCode", GetKeyCode},
    {"AltDown", KeyState<&wxKeyboardState::AltDown>},
    {"ControlDown", KeyState<&wxKeyboardState::ControlDown>},
    {"ShiftDown", KeyState<&wxKeyboardState::ShiftDown>},
    {"LeftIsDown", LeftIsDown},
    {"MiddleIsDown", MiddleIsDown},
    {"RightIsDown", RightIsDown},
    {"Dragging", Dragging},
    {"GetPosition", EvGetPosition},
    {"GetCol", GetCol},
    {"GetRow", GetRow},
    {"GetCellContext", GetCellContext},
    {"SetCellContext", SetCellContext},
    {"GetSocketEvent", GetSocketEvent},
    {"GetSocket", EventGetSocket},
    {"GetProperty", EventGetProperty},
    {nullptr, nullptr},
};

// These names also occur in the event library, but the functions here expect a mouse state handle
// as first argument, not an event.
const luaL_Reg luaWndDetail::kMouseStateLibrary[] = {
    {"GetPosition", MsGetPosition},
    {"LeftIsDown", MsButton<&wxMouseState::LeftIsDown>},
    {"MiddleIsDown", MsButton<&wxMouseState::MiddleIsDown>},
    {"RightIsDown", MsButton<&wxMouseState::RightIsDown>},
    {nullptr, nullptr},
};
