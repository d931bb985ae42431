// Registration of the window library and its companions.
#include "luaWnd.h"

#include <vector>

#include "advGrid.h"
#include "luaApp.h"
#include "luaLibraries.h"
#include "luaWndDetail.h"
#include "vpeEditor.h"

using namespace luaWndDetail;

namespace
{
// GetFunctionNames walks this array while OpenWindow spells out the same nine parts in the same
// order. A part added in one place only would make the reported names differ from what a script
// finds in "wnd".
const luaL_Reg* const kParts[] = {kCoreFunctions,    kCreateFunctions,  kEventFunctions,
                                  kMessageFunctions, kToolBarFunctions, kGridFunctions,
                                  kEditorFunctions,  kDialogFunctions,  kBoardFunctions};
} // namespace

void luaWnd::OpenWindow(lua_State* state)
{
    // The core part goes first because this is the call that also names the metatable; the calls
    // after it pass only the library name and add to what is already registered.
    luaTools::RegisterLibrary(state, "wnd", "metatable_wnd", kCoreFunctions);
    luaTools::AddFunctions(state, "wnd", kCreateFunctions);
    luaTools::AddFunctions(state, "wnd", kEventFunctions);
    luaTools::AddFunctions(state, "wnd", kMessageFunctions);
    luaTools::AddFunctions(state, "wnd", kToolBarFunctions);
    luaTools::AddFunctions(state, "wnd", kGridFunctions);
    luaTools::AddFunctions(state, "wnd", kEditorFunctions);
    luaTools::AddFunctions(state, "wnd", kDialogFunctions);
    luaTools::AddFunctions(state, "wnd", kBoardFunctions);
}

void luaWnd::OpenEvent(lua_State* state)
{
    luaTools::RegisterLibrary(state, "event", luaAppHandles::kMetaEvent, kEventLibrary);
}

void luaWnd::OpenMouseState(lua_State* state)
{
    luaTools::RegisterLibrary(state, "mouseState", luaAppHandles::kMetaMouseState, kMouseStateLibrary);
    // The property libraries have no slot of their own in Install, so they are opened together
    // with "mouseState".
    OpenPropertyLibraries(state);
}

const char* const* luaWnd::GetFunctionNames(int& count)
{
    // Built on the first call and kept until the program ends, so the returned pointer stays
    // valid. The strings are not copied: they belong to the static function tables.
    static const std::vector<const char*> names = [] {
        std::vector<const char*> all;
        // A part has no stored length; the entry with the null name ends it. That entry is not
        // added, so count covers real functions only.
        for (const luaL_Reg* part : kParts)
            for (const luaL_Reg* f = part; f->name; ++f)
                all.push_back(f->name);
        return all;
    }();
    count = static_cast<int>(names.size());
    return names.data();
}

// Only stores function pointers and event types; no Lua state is touched here. A state built
// before this call would not receive the libraries.
void luaWnd::Install()
{
    luaLibraries::Set(luaLibrary::Window, &OpenWindow);
    luaLibraries::Set(luaLibrary::Event, &OpenEvent);
    luaLibraries::Set(luaLibrary::WindowParts, &OpenMouseState);
    luaLibraries::Set(luaLibrary::Menu, &OpenMenu);
    luaLibraries::Set(luaLibrary::Docking, &OpenDocking);
    // The grid's own events: the context events carry the drawing context
    // of a cell or label; the filter event is a command event.
    luaApp::AddEventType("GRID_CELL_CONTEXT", GRID_CELL_CONTEXT, luaEventCategory::Grid);
    luaApp::AddEventType("GRID_CORNER_LABEL_CONTEXT", GRID_CORNER_LABEL_CONTEXT, luaEventCategory::Grid);
    luaApp::AddEventType("GRID_FILTER_CHANGED", GRID_FILTER_CHANGED, luaEventCategory::Command);
    luaApp::AddEventType("GRID_ROW_LABEL_CONTEXT", GRID_ROW_LABEL_CONTEXT, luaEventCategory::Grid);
    luaApp::AddEventType("GRID_COL_LABEL_CONTEXT", GRID_COL_LABEL_CONTEXT, luaEventCategory::Grid);
    luaApp::AddEventType("", GRID_CONTEXT_MENU, luaEventCategory::Grid);
    // A grid announces that its rows or columns were rebuilt from its model.
    luaApp::AddEventType("GRID_ROWS_SYNCHRONIZED", GRID_ROWS_SYNCHRONIZED, luaEventCategory::Command);
    luaApp::AddEventType("GRID_COLUMNS_SYNCHRONIZED", GRID_COLUMNS_SYNCHRONIZED, luaEventCategory::Command);
    // The page editor's events that scripts bind.
    const std::pair<const char*, wxEventType> editorEvents[] = {
        {"EDITOR_MODE", EDITOR_MODE},
        {"OBJECT_MOUSE_MOVE", OBJECT_MOUSE_MOVE},
        {"OBJECT_LEFT_DOWN", OBJECT_LEFT_DOWN},
        {"OBJECT_LEFT_UP", OBJECT_LEFT_UP},
        {"OBJECT_LEFT_DCLICK", OBJECT_LEFT_DCLICK},
        {"OBJECT_FOCUS", OBJECT_FOCUS},
        {"OBJECT_CONTEXT_MENU", OBJECT_CONTEXT_MENU},
        {"OBJECT_ENTER", OBJECT_ENTER},
        {"OBJECT_LEAVE", OBJECT_LEAVE},
        {"OBJECT_OWNER_DRAW", OBJECT_OWNER_DRAW},
    };
    // The names that speak of the mouse are registered as command events too, like the rest of the
    // list.
    for (const auto& [name, type] : editorEvents)
        luaApp::AddEventType(name, type, luaEventCategory::Command);
}
