// The grid's column dialogs, installed into the grid layer at start-up.
#pragma once

namespace advGridDialogs
{
// Clicks on a column's filter label open advDialogGridFilter and
// "Réorganisation Colonnes" opens advDialogGridArrangeColumns; the paste
// dialog's menu identifiers are reserved.
void Install();
} // namespace advGridDialogs
