// Entry point of the grid dialog tests: an advApp under Xvfb.
#include "luaAppTestSupport.h"
#include "testGuiMain.h"

wxIMPLEMENT_APP_NO_MAIN(LuaAppTestApp);

int main(int argc, char** argv)
{
    return RunGuiTests(argc, argv, [] { luaAppConsole::DeleteAll(); });
}
