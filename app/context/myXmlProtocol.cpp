/*
 * Supplies the competition database with a Lua-backed XML engine: Install registers a maker, and
 * each engine it makes owns its own myXmlProtocol and forwards calls to it.
 */
#include "myXmlProtocol.h"

#include <memory>

#include "myBase.h"

namespace
{
// The engine behind the database's view of it.
class ProtocolEngine : public myBase::XmlEngine
{
public:
    lua_State* GetLuaState() const override { return m_protocol.GetLuaState(); }
    bool Export(const wxString& path) override { return m_protocol.Export(path); }
    bool ImportFile(const wxString& path) override { return m_protocol.ImportFile(path); }

private:
    myXmlProtocol m_protocol;
};

std::unique_ptr<myBase::XmlEngine> MakeProtocolEngine()
{
    return std::make_unique<ProtocolEngine>();
}
} // namespace

myXmlProtocol::myXmlProtocol()
{
    // With no Lua state there is nothing to register into.
    if (lua_State* state = GetLuaState())
        myBase::RegisterLuaLibrary(state);
}

void myXmlProtocol::Install()
{
    myBase::SetXmlEngineMaker(&MakeProtocolEngine);
}
