// The construction vocabulary of the window bases: added once at start-up,
// after the construction record's own tables.
#pragma once

namespace advWindowTables
{
// The record's tables, the "panel" kind and the menu attribute table
// (idempotent).
void Init();
} // namespace advWindowTables
