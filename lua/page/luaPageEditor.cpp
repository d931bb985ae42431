// The Lua library "editor": a document engine driven by report templates
// and scripts (pages, page size and margins, page breaks, moving a template
// element's objects, the page-count placeholder, progress). Every function
// takes the engine as argument 1; integers read their leading digits from a
// text, texts take an integer in decimal.
#include <lua.hpp>

#include "advTools.h"
#include "luaArgs.h"
#include "luaCoreDetail.h"
#include "luaPage.h"
#include "luaPageDetail.h"
#include "luaTools.h"
#include "vpeEditorEngine.h"

namespace
{
// Named apart: the library's units may be compiled as one.
namespace editorLib
{
using namespace luaCore;
using luaPageDetail::kMetaEditor;

// The live engine of argument 1, else null (reported).
vpeEditorEngine* Engine(lua_State* L, const char* function)
{
    // The handle stores the engine as a wxObject pointer, as PushEditor pushes it, so the untyped
    // target must first return to that same type. Casting it straight to the engine class would
    // skip any adjustment between base and derived addresses.
    auto* object = static_cast<wxObject*>(luaPageDetail::Target(L, kMetaEditor, "editor", function));
    // The kind is checked before the downcast, because the metatable alone doesn't prove the class
    // of the object stored. A null target skips the check, having been dealt with in Target, so
    // one bad call isn't reported twice.
    if (object && !advTools::Assert(object->IsKindOf(wxCLASSINFO(vpeEditorEngine))))
        return nullptr;
    // A null object passes through the cast as null, which callers test for.
    return static_cast<vpeEditorEngine*>(object);
}

// The engine when the call has exactly `count` values (the engine
// included), else null; a wrong count is a consistency report.
vpeEditorEngine* EngineWith(lua_State* L, const char* function, int count, bool atLeast = false)
{
    // The engine is looked up before the values are counted, so a dead handle gives its own line
    // and no second report about the count.
    vpeEditorEngine* engine = Engine(L, function);
    if (!engine)
        return nullptr;
    const int top = lua_gettop(L);
    // The count includes the engine: with count 2, (engine, 3) passes, while (engine) and (engine,
    // 3, 4) are refused. With atLeast, 2 is only the minimum and further values are accepted.
    return advTools::Assert(atLeast ? top >= count : top == count) ? engine : nullptr;
}

int Page(lua_State* L)
{
    // Only PageValue uses this; the setters pass their page explicitly.
    return luaTools::GetArgInt(L, 2, -1);
}

// ---------------------------------------------------------------- pages

int GetPageCount(lua_State* L)
{
    vpeEditorEngine* engine = Engine(L, "GetPageCount");
    // Without an engine the answer is 0, not nil, so a script can't tell a lost engine from a
    // count of 0 by the result alone. Surplus arguments are ignored here, as no count is checked.
    return Int(L, engine ? engine->GetPageCount() : 0);
}

int GetPageCurrent(lua_State* L)
{
    vpeEditorEngine* engine = Engine(L, "GetPageCurrent");
    return Int(L, engine ? engine->GetPageCurrent() : 0);
}

int GetPagePreview(lua_State* L)
{
    vpeEditorEngine* engine = Engine(L, "GetPagePreview");
    return Int(L, engine ? engine->GetPagePreview() : 0);
}

int SetPageCurrent(lua_State* L)
{
    vpeEditorEngine* engine = EngineWith(L, "SetPageCurrent", 2);
    // False covers a missing engine, a wrong count and a refusal by the engine itself. Since the
    // count guarantees that argument 2 is present, the default 1 can only serve for a value that
    // yields no number.
    return Bool(L, engine && engine->SetPageCurrent(luaTools::GetArgInt(L, 2, 1)));
}

int SetPagePreview(lua_State* L)
{
    vpeEditorEngine* engine = EngineWith(L, "SetPagePreview", 2);
    return Bool(L, engine && engine->SetPagePreview(luaTools::GetArgInt(L, 2, 1)));
}

int GetPageCountLabel(lua_State* L)
{
    vpeEditorEngine* engine = Engine(L, "GetPageCountLabel");
    return engine ? Text(L, engine->GetPageCountLabel()) : Nil(L);
}

int SetPageCountLabel(lua_State* L)
{
    // The script can't choose the label: the engine's setter takes no argument, and values after
    // the handle are ignored.
    vpeEditorEngine* engine = Engine(L, "SetPageCountLabel");
    if (engine)
        engine->SetPageCountLabel();
    return Bool(L, engine != nullptr);
}

int RemovePage(lua_State* L)
{
    vpeEditorEngine* engine = EngineWith(L, "RemovePage", 2);
    return Bool(L, engine && engine->RemovePage(luaTools::GetArgInt(L, 2, 1)));
}

int RemoveAllPages(lua_State* L)
{
    vpeEditorEngine* engine = Engine(L, "RemoveAllPages");
    if (engine)
        engine->RemoveAllPages();
    // True says only that the engine was found and called; the removal itself returns nothing to
    // pass on.
    return Bool(L, engine != nullptr);
}

int PageBreak(lua_State* L)
{
    vpeEditorEngine* engine = Engine(L, "PageBreak");
    if (engine)
        engine->PageBreak();
    return Bool(L, engine != nullptr);
}

// ---------------------------------------------------------------- page size and margins

int GetPageWidth(lua_State* L)
{
    vpeEditorEngine* engine = Engine(L, "GetPageWidth");
    // Nil marks a missing engine, unlike the page counters, which answer 0.
    return engine ? Int(L, engine->GetPageWidth()) : Nil(L);
}

int GetPageHeight(lua_State* L)
{
    vpeEditorEngine* engine = Engine(L, "GetPageHeight");
    return engine ? Int(L, engine->GetPageHeight()) : Nil(L);
}

int GetPageSize(lua_State* L)
{
    vpeEditorEngine* engine = Engine(L, "GetPageSize");
    if (!engine)
        return Nil(L);
    // PushSize leaves its value on the stack without giving a result count, so the count of 1 is
    // returned separately.
    luaTools::PushSize(L, engine->GetPageSize());
    return 1;
}

// A getter of one page's value (argument 2, default -1: the current page).
template <int (vpeEditorEngine::*Get)(int)>
int PageValue(lua_State* L, const char* function)
{
    vpeEditorEngine* engine = Engine(L, function);
    // The member pointer is a template argument, so the getter is fixed at compile time. The page
    // is read only once an engine is found.
    return engine ? Int(L, (engine->*Get)(Page(L))) : Nil(L);
}

// PageValue takes a second parameter and so can't stand in the registration table; this wrapper,
// like those after it, gives it the signature Lua calls and the name used in reports.
int GetMarginPageWidth(lua_State* L)
{
    return PageValue<&vpeEditorEngine::GetMarginPageWidth>(L, "GetMarginPageWidth");
}

int GetMarginPageHeight(lua_State* L)
{
    return PageValue<&vpeEditorEngine::GetMarginPageHeight>(L, "GetMarginPageHeight");
}

int GetMarginLeft(lua_State* L)
{
    return PageValue<&vpeEditorEngine::GetMarginLeft>(L, "GetMarginLeft");
}

int GetMarginRight(lua_State* L)
{
    return PageValue<&vpeEditorEngine::GetMarginRight>(L, "GetMarginRight");
}

int GetMarginTop(lua_State* L)
{
    return PageValue<&vpeEditorEngine::GetMarginTop>(L, "GetMarginTop");
}

int GetMarginBottom(lua_State* L)
{
    return PageValue<&vpeEditorEngine::GetMarginBottom>(L, "GetMarginBottom");
}

// One side's margin of every page, those made so far and those to come.
template <void (vpeEditorEngine::*Set)(int, int)>
int SetMargin(lua_State* L, const char* function)
{
    // Exactly two values are required, so a script can't aim at a single page: (engine, 50) calls
    // the setter with (50, -1), but (engine, 50, 2) is refused. Here -1 means every page, whereas
    // in the margin getters it means the current one.
    vpeEditorEngine* engine = EngineWith(L, function, 2);
    if (engine)
        (engine->*Set)(luaTools::GetArgInt(L, 2, 0), -1);
    return Bool(L, engine != nullptr);
}

int SetMarginLeft(lua_State* L)
{
    return SetMargin<&vpeEditorEngine::SetMarginLeft>(L, "SetMarginLeft");
}

int SetMarginRight(lua_State* L)
{
    return SetMargin<&vpeEditorEngine::SetMarginRight>(L, "SetMarginRight");
}

int SetMarginTop(lua_State* L)
{
    return SetMargin<&vpeEditorEngine::SetMarginTop>(L, "SetMarginTop");
}

int SetMarginBottom(lua_State* L)
{
    return SetMargin<&vpeEditorEngine::SetMarginBottom>(L, "SetMarginBottom");
}

// ---------------------------------------------------------------- objects and progress

int TranslateObj(lua_State* L)
{
    // Three values are the minimum, the last two being optional: (engine, "x", 10) calls the
    // engine with ("x", 10, 0, -1).
    vpeEditorEngine* engine = EngineWith(L, "TranslateObj", 3, true);
    if (engine)
        engine->TranslateObj(Arg(L, 2), luaTools::GetArgInt(L, 3, 0), luaTools::GetArgInt(L, 4, 0),
                             luaTools::GetArgInt(L, 5, -1));
    return Bool(L, engine != nullptr);
}

int OpenProgressBar(lua_State* L)
{
    // The third value may be left out: (engine, "t") opens with ("t", 100).
    vpeEditorEngine* engine = EngineWith(L, "OpenProgressBar", 2, true);
    if (engine)
        engine->OpenProgressBar(Arg(L, 2), luaTools::GetArgInt(L, 3, 100));
    return Bool(L, engine != nullptr);
}

int CloseProgressBar(lua_State* L)
{
    vpeEditorEngine* engine = EngineWith(L, "CloseProgressBar", 2);
    if (engine)
        engine->CloseProgressBar(Arg(L, 2));
    return Bool(L, engine != nullptr);
}

int SetProgressBar(lua_State* L)
{
    // The number comes before the text here, the reverse of OpenProgressBar. With only two values,
    // Arg is given an index above the top of the stack.
    vpeEditorEngine* engine = EngineWith(L, "SetProgressBar", 2, true);
    if (engine)
        engine->SetProgressBar(luaTools::GetArgInt(L, 2, 0), Arg(L, 3));
    return Bool(L, engine != nullptr);
}

// Scripts see only the functions listed here, under these names. The name each function passes to
// Engine is a separate string, so a renamed entry needs both changed for its reports to match. The
// null pair ends the list and must stay last.
const luaL_Reg kEditorFunctions[] = {
    {"GetPageCount", GetPageCount},
    {"GetPageCurrent", GetPageCurrent},
    {"GetPagePreview", GetPagePreview},
    {"SetPageCurrent", SetPageCurrent},
    {"SetPagePreview", SetPagePreview},
    {"GetPageCountLabel", GetPageCountLabel},
    {"SetPageCountLabel", SetPageCountLabel},
    {"RemovePage", RemovePage},
    {"RemoveAllPages", RemoveAllPages},
    {"GetPageWidth", GetPageWidth},
    {"GetPageHeight", GetPageHeight},
    {"GetPageSize", GetPageSize},
    {"GetMarginPageWidth", GetMarginPageWidth},
    {"GetMarginPageHeight", GetMarginPageHeight},
    {"GetMarginLeft", GetMarginLeft},
    {"GetMarginRight", GetMarginRight},
    {"GetMarginTop", GetMarginTop},
    {"GetMarginBottom", GetMarginBottom},
    {"SetMarginLeft", SetMarginLeft},
    {"SetMarginRight", SetMarginRight},
    {"SetMarginTop", SetMarginTop},
    {"SetMarginBottom", SetMarginBottom},
    {"PageBreak", PageBreak},
    {"TranslateObj", TranslateObj},
    {"OpenProgressBar", OpenProgressBar},
    {"CloseProgressBar", CloseProgressBar},
    {"SetProgressBar", SetProgressBar},
    {nullptr, nullptr},
};
} // namespace editorLib
} // namespace

void luaPage::OpenEditor(lua_State* state)
{
    // The metatable name must be the one PushEditor gives its handles and Engine tests for; with
    // another, the functions would not recognise the engines handed to scripts.
    luaTools::RegisterLibrary(state, "editor", luaPageDetail::kMetaEditor, editorLib::kEditorFunctions);
}
