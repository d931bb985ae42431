/*
 * Sets up the window kinds and dialogs through five calls in a fixed order, keeping no state
 * itself.
 */
#include "vpeWndLibrary.h"

#include "vpeBanner.h"
#include "vpeDialogConfig.h"
#include "vpeDialogProperty.h"
#include "vpeEditor.h"
#include "vpeLayerEditor.h"

void vpeWndLibrary::Install()
{
    vpeEditor::RegisterConstruction();
    vpeBanner::RegisterConstruction();
    vpeDialogConfig::Install();
    vpeDialogProperty::Install();
    vpeLayerEditor::Install();
}
