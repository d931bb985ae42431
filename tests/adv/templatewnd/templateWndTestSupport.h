// What window tests of template-built content install first: the
// construction kinds the templates name, the script libraries their code
// calls, and the templates bound to windows.
#pragma once

#include "advComboTable.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advGrid.h"
#include "advGridMessage.h"
#include "advSearchCtrl.h"
#include "advSearchCtrlButton.h"
#include "advTemplate.h"
#include "advTextCtrlButton.h"
#include "luaGraphics.h"
#include "luaTemplate.h"
#include "luaWnd.h"

inline void InstallWindowTemplates()
{
    advContext::InitTables();
    advControlsEntry::RegisterConstruction();
    advGrid::RegisterConstruction();
    advGridMessage::RegisterConstruction();
    advComboTable::RegisterConstruction();
    advSearchCtrl::RegisterConstruction();
    advSearchCtrlButton::RegisterConstruction();
    advTextCtrlButton::RegisterConstruction();
    luaGraphics::Install();
    luaWnd::Install();
    luaTemplate::Install();
    advTemplate::Install();
    advTemplate::InitTables();
}
