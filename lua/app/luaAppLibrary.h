// What the application Lua host installs at start-up: the data libraries
// with the application's database behind them (and the row conditions of
// tables), and the "timer" library. It may run again.
#pragma once

namespace luaAppLibrary
{
void Install();
} // namespace luaAppLibrary
