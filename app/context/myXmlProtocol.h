// The XML exchange engine of the competition database: the engine's own Lua
// state with, beside the core and data libraries, the competition
// database's functions of "sqlBase" and the race states "etatEpreuve", which
// the event import and export descriptions call. The database those
// functions work on without a database argument is the state's "base",
// which the caller sets before an operation.
#pragma once

#include "luaXmlProtocol.h"

class myXmlProtocol : public luaXmlProtocol
{
public:
    myXmlProtocol();

    // Makes this engine the one the competition database's XML exchange
    // runs (myBase::ExportXML, ImportXMLEvenement, ImportXML).
    static void Install();
};
