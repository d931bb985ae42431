// The scenario combo box of the courses tool bar (SQL Server form), filled
// from the lessons database's scenario choice.
#include "advControls.h"
#include "advTools.h"
#include "myBaseQRX.h"

void myBaseQRX::FillScenarioChoice(advComboBox* combo)
{
    if (!advTools::Assert(combo != nullptr))
        return;
    combo->Clear();
    wxArrayString names;
    wxString selection;
    if (!GetScenarioChoice(names, selection))
        return;
    if (!names.empty())
        combo->Append(names);
    if (!selection.empty())
        combo->SetValue(selection);
}
