// The page functions a report's generated code calls on its Lua global
// "editor" (margins, page size, moving a band's objects, the page-count
// placeholder), installed in the "editor" library slot for the lifetime of
// the object when no other library fills that slot. The program's full
// library replaces it once installed; the report tests and benchmarks use
// this one so that they run on the real page engine either way.
#pragma once

#include <lua.hpp>

#include "luaArgs.h"
#include "luaLibraries.h"
#include "luaText.h"
#include "luaTools.h"
#include "vpeEditorEngine.h"

namespace reportEditor
{
inline vpeEditorEngine* Engine(lua_State* state)
{
    return static_cast<vpeEditorEngine*>(luaTools::TestHandle(state, 1, "metatable_editor"));
}

template <int (vpeEditorEngine::*Get)(int)>
int PageValue(lua_State* state)
{
    vpeEditorEngine* engine = Engine(state);
    lua_pushinteger(state, engine ? (engine->*Get)(static_cast<int>(luaL_optinteger(state, 2, -1))) : 0);
    return 1;
}

inline int PageWidth(lua_State* state)
{
    lua_pushinteger(state, Engine(state) ? Engine(state)->GetPageWidth() : 0);
    return 1;
}

inline int PageHeight(lua_State* state)
{
    lua_pushinteger(state, Engine(state) ? Engine(state)->GetPageHeight() : 0);
    return 1;
}

inline int PageCurrent(lua_State* state)
{
    lua_pushinteger(state, Engine(state) ? Engine(state)->GetPageCurrent() : 0);
    return 1;
}

inline int PageCount(lua_State* state)
{
    lua_pushinteger(state, Engine(state) ? Engine(state)->GetPageCount() : 0);
    return 1;
}

inline int TranslateObj(lua_State* state)
{
    vpeEditorEngine* engine = Engine(state);
    const int moved = engine ? engine->TranslateObj(luaTools::GetArgString(state, 2, wxString()),
                                                    static_cast<int>(luaL_optinteger(state, 3, 0)),
                                                    static_cast<int>(luaL_optinteger(state, 4, 0)))
                             : 0;
    lua_pushboolean(state, moved > 0);
    return 1;
}

inline int SetProgressBar(lua_State* state)
{
    lua_pushboolean(state, 0);
    return 1;
}

inline int GetPageCountLabel(lua_State* state)
{
    vpeEditorEngine* engine = Engine(state);
    luaText::Push(state, engine ? engine->GetPageCountLabel() : wxString());
    return 1;
}

inline void Open(lua_State* state)
{
    static const luaL_Reg functions[] = {{"GetMarginLeft", PageValue<&vpeEditorEngine::GetMarginLeft>},
                                         {"GetMarginRight", PageValue<&vpeEditorEngine::GetMarginRight>},
                                         {"GetMarginTop", PageValue<&vpeEditorEngine::GetMarginTop>},
                                         {"GetMarginBottom", PageValue<&vpeEditorEngine::GetMarginBottom>},
                                         {"GetMarginPageWidth", PageValue<&vpeEditorEngine::GetMarginPageWidth>},
                                         {"GetMarginPageHeight", PageValue<&vpeEditorEngine::GetMarginPageHeight>},
                                         {"GetPageWidth", PageWidth},
                                         {"GetPageHeight", PageHeight},
                                         {"GetPageCurrent", PageCurrent},
                                         {"GetPageCount", PageCount},
                                         {"TranslateObj", TranslateObj},
                                         {"SetProgressBar", SetProgressBar},
                                         {"GetPageCountLabel", GetPageCountLabel},
                                         {nullptr, nullptr}};
    luaTools::RegisterLibrary(state, "editor", "metatable_editor", functions);
}

// Installs the stand-in while no library fills the slot.
class Scope
{
public:
    Scope() : m_previous(luaLibraries::Get(luaLibrary::Editor))
    {
        if (!m_previous)
            luaLibraries::Set(luaLibrary::Editor, &Open);
    }
    ~Scope()
    {
        if (!m_previous)
            luaLibraries::Set(luaLibrary::Editor, nullptr);
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    luaLibraries::Opener m_previous;
};
} // namespace reportEditor
