/*
 * Calls four installers in a fixed sequence, starting with the context's tables, and keeps no
 * state of its own.
 */
#include "advGuiLibrary.h"

#include "advComboTable.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advTemplateWindowsGUI.h"

void advGuiLibrary::Install()
{
    advContext::InitTables();
    advControlsEntry::RegisterConstruction();
    advComboTable::RegisterConstruction();
    advTemplateWindowsGUI::Install();
}
