#include "advGridDialogs.h"

#include "advDialogGridArrangeColumns.h"
#include "advDialogGridFilter.h"
#include "advGrid.h"

void advGridDialogs::Install()
{
    advGrid::SetColumnDialogs(&advDialogGridFilter::ShowForGrid, &advDialogGridArrangeColumns::ShowForGrid);
}
