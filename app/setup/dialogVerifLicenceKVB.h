// The answer of the national federation's online licence check: two rows
// per competitor (as the program holds it, then as the federation knows
// it), the verdict columns merged over each pair and coloured, competitors
// on alternating backgrounds. The table is the caller's; the dialog only
// shows it (no sort, no edit). Main thread only.
#pragma once

#include "advDialog.h"

class advContext;
class wxGridEvent;

class dialogVerifLicenceKVB : public advDialog
{
public:
    // The context carries the parent (the registration grid) and the answer.
    explicit dialogVerifLicenceKVB(const advContext& context);

    // Whether the column is one value per competitor: "json_" but
    // "json_origine".
    static bool IsMergedColumn(const wxString& name);
    // Installs the dialog as the registration grid's licence-check dialog.
    static void Install();

    void OnGridCellContext(wxGridEvent& event);
};
