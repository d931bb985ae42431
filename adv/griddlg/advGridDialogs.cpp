#include "advGridDialogs.h"

#include "advDialogGridArrangeColumns.h"
#include "advDialogGridFilter.h"
#include "advGrid.h"

void advGridDialogs::Install()
{
    // The search options' menu identifiers are reserved now, with the
    // program's other identifiers.
    advDialogGridFilter::MenuId(0);
    advGrid::SetColumnDialogs(&advDialogGridFilter::ShowForGrid, &advDialogGridArrangeColumns::ShowForGrid);
}
