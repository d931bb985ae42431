/*
 * Holds no state of its own: every step hands over to a class's static registration.
 */
#include "advPickLibrary.h"

#include "advGridCellEditors.h"
#include "advSearchCtrlButton.h"
#include "advTextCtrlButton.h"

void advPickLibrary::Install()
{
    advTextCtrlButton::RegisterConstruction();
    advSearchCtrlButton::RegisterConstruction();
    advGridCellDateEditor::RegisterForGrids();
}
