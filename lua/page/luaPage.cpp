// Installation of the page libraries and the handle look-up they share.
#include "luaPage.h"

#include <lua.hpp>

#include "advMessage.h"
#include "advTools.h"
#include "luaAppConsole.h"
#include "luaArgs.h"
#include "luaLibraries.h"
#include "luaPageDetail.h"
#include "vpeEditorEngine.h"

void luaPage::Install()
{
    luaLibraries::Set(luaLibrary::PageObjects, &luaPage::OpenPageObjects);
    luaLibraries::Set(luaLibrary::Editor, &luaPage::OpenEditor);
    luaLibraries::SetObjContextPush(&luaPage::PushContext);
}

void luaPage::PushEditor(lua_State* state, vpeEditorEngine* engine)
{
    if (!engine)
    {
        if (state && lua_checkstack(state, 1))
            lua_pushnil(state);
        return;
    }
    // The handle holds the engine as the wxObject the hosts store
    // (luaAppConsole::SetGlobalEditor), so both kinds of push read alike.
    luaTools::PushHandle(state, luaPageDetail::kMetaEditor, static_cast<wxObject*>(engine));
}

vpeEditorEngine* luaPage::CheckEditor(lua_State* state, int index)
{
    auto* object = static_cast<wxObject*>(luaTools::TestHandle(state, index, luaPageDetail::kMetaEditor));
    return object && object->IsKindOf(wxCLASSINFO(vpeEditorEngine)) ? static_cast<vpeEditorEngine*>(object) : nullptr;
}

void* luaPageDetail::Target(lua_State* state, const char* metatable, const char* library, const char* function,
                            bool quiet)
{
    if (void* target = luaTools::TestHandle(state, 1, metatable))
        return target;
    if (luaTools::TestUserData(state, 1, metatable))
    {
        // A handle kept after its engine or object went: the script goes on.
        advMessage::Report(luaAppConsole::GetMessageOfState(state),
                           wxString(library) + "." + function + L" : l'objet désigné n'existe plus",
                           advMESSAGE_WARNING);
        return nullptr;
    }
    if (!quiet)
        advTools::Assert(false);
    return nullptr;
}
