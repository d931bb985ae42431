// The run choice before the ski-jumping window opens (a race of several runs,
// or the jumping race of a nordic combined): which run is judged, how its
// start order is built (by bib, the reverse of run 1, the reverse of the
// mass start) and how many competitors it keeps. The answers live in the
// controls of the layout "saut_manche_option" until they are read; a control
// the layout lacks gives the answer's default.
#pragma once

#include "advDialog.h"

class dialogSautManche : public advDialog
{
public:
    // The run spin offers 1 to `runs` (at least 1); the layout is read from
    // `layoutFile`.
    dialogSautManche(const advContext& context, int runs, const wxString& layoutFile = "./res/res.xml");

    // The run (1 when the control is missing, with an assertion).
    int GetManche() const;
    // The start-order choice 0, 1 or 2 (0 when nothing is selected or the
    // control is missing).
    int GetRang() const;
    // How many competitors the order keeps (999 when the control is
    // missing, with an assertion).
    int GetLimitation() const;
};
