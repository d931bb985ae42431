/*
 * Fills the construction tables, the record's own before the panel and menu additions.
 */
#include "advWindowTables.h"

#include "advContext.h"
#include "advMenu.h"
#include "advPanel.h"

void advWindowTables::Init()
{
    advContext::InitTables();
    advPanel::RegisterKind();
    advMenuItemFlags::InitAttributeTable();
}
