// The application's functions of the window library "wnd": the competitor
// filter dialog and the timing mode of a timing window. They reach the
// dialog through a maker its library registers, and the timing window
// through the interface it implements (advChronoMode), so neither window
// is needed here.
#pragma once

#include <wx/string.h>

#include "advHook.h"

struct lua_State;
class advContext;

namespace myAppLuaWnd
{
// What the competitor filter dialog answers: its modal result and, on OK,
// its condition on the competitors.
struct FilterResult
{
    int modal;
    wxString condition;
};
// Shows the dialog, modal, from the record (its parent set) in the mode
// (0, or 2 when the caller wants the condition back).
using FilterConcurrentMaker = FilterResult (*)(const advContext& context, int mode);
// Registers the dialog's maker (nullptr removes it) and returns the previous one.
using FilterConcurrentMakerHook = advHook<struct myAppFilterConcurrentMakerTag, FilterConcurrentMaker>;
inline FilterConcurrentMaker SetFilterConcurrentMaker(FilterConcurrentMaker maker)
{
    return FilterConcurrentMakerHook::Set(maker);
}

// The name of a timing mode ("std" ... "duel"), empty outside 0-8.
wxString ModeChronoName(int mode);

// Makes the application's functions ("app" and these) part of every
// application host built from now on. Once at start-up.
void Install();
// Adds the application's functions to the state's "app" and "wnd" tables.
void Open(lua_State* state);
} // namespace myAppLuaWnd
