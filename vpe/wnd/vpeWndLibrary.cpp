#include "vpeWndLibrary.h"

#include "vpeBanner.h"
#include "vpeEditor.h"

void vpeWndLibrary::Install()
{
    vpeEditor::RegisterConstruction();
    vpeBanner::RegisterConstruction();
}
