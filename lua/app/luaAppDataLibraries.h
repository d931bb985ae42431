// The data libraries in the running program: every host state gets them,
// and the application's current database and engine stand behind
// sqlBase.Clone, sqlBase.Reload and the "base" that expressions from
// outside read ("$(Table.Column)").
#pragma once

namespace luaAppDataLibraries
{
// Called once at start-up (idempotent). Without an application, or before
// it has a database, Clone and Reload fail and expressions get no "base".
void Install();
} // namespace luaAppDataLibraries
