/*
 * Registers how message grids are built, then message panels.
 */
#include "advMessageLibrary.h"

#include "advGridMessage.h"
#include "advPanelMessage.h"

void advMessageLibrary::Install()
{
    advGridMessage::RegisterConstruction();
    advPanelMessage::RegisterConstruction();
}
