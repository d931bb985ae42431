#include "myXmlProtocol.h"

#include "myBase.h"

myXmlProtocol::myXmlProtocol()
{
    if (lua_State* state = GetLuaState())
        myBase::RegisterLuaLibrary(state);
}
