/*
 * Runs the window bases' start-up steps, tables before the login dialog.
 */
#include "advWindowLibrary.h"

#include "advDialogServerInfo.h"
#include "advWindowTables.h"

void advWindowLibrary::Install()
{
    advWindowTables::Init();
    advDialogServerInfo::Install();
}
