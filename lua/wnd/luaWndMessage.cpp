// The message lines of the window library: a script writes a line into a
// message grid or a message panel, and may show it.
#include "advGridMessage.h"
#include "advPanelMessage.h"
#include "luaArgs.h"
#include "luaWndDetail.h"

using namespace luaWndDetail;

namespace
{
// (window, text, show = false): true when the window is a message grid or
// panel; any other window, or fewer than two arguments, false.
int AddLineOf(lua_State* L, int type)
{
    if (lua_gettop(L) < 2)
        return Bool(L, false);
    wxObject* object = ArgObject(L, 1);
    advMessage* sink = nullptr;
    if (auto* grid = luaAppHandles::Cast<advGridMessage>(object))
        sink = grid;
    else if (auto* panel = luaAppHandles::Cast<advPanelMessage>(object))
        sink = panel;
    if (!sink)
        return Bool(L, false);
    sink->AddLine(luaTools::GetArgString(L, 2, wxString()), type);
    if (luaTools::GetArgBool(L, 3, false))
        sink->Show(true);
    return Bool(L, true);
}

template <int type>
int AddLine(lua_State* L)
{
    return AddLineOf(L, type);
}
} // namespace

const luaL_Reg luaWndDetail::kMessageFunctions[] = {
    {"AddLine", AddLine<advMESSAGE_PLAIN>},
    {"AddLineInfo", AddLine<advMESSAGE_INFO>},
    {"AddLineSuccess", AddLine<advMESSAGE_SUCCESS>},
    {"AddLineWarning", AddLine<advMESSAGE_WARNING>},
    {"AddLineError", AddLine<advMESSAGE_ERROR>},
    {nullptr, nullptr},
};
