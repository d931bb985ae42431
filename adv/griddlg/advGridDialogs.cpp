#include "advGridDialogs.h"

#include "advDialogGridArrangeColumns.h"
#include "advDialogGridFilter.h"
#include "advDialogGridPaste.h"
#include "advGrid.h"

void advGridDialogs::Install()
{
    // The search options' and the paste targets' menu identifiers are
    // reserved now, with the program's other identifiers.
    advDialogGridFilter::MenuId(0);
    advDialogGridPaste::MenuId(0);
    advGrid::SetColumnDialogs(&advDialogGridFilter::ShowForGrid, &advDialogGridArrangeColumns::ShowForGrid);
}
