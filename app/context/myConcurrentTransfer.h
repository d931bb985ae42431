// Copying selected registrations into another event, without window: an
// event of the same database, the local database (from a web database), or
// one of the two web databases (the ski-school network's and the national
// federation's). The target number is asked, the selection confirmed, the
// target event must exist (and, on a web database, be open to
// registrations), and the rows are stored in one transaction of the target
// engine (updated when the target holds the competitor, inserted
// otherwise). The message counts the rows stored and names those that
// failed apart. Questions and messages go through advPrompt.
//
// Main thread only.
#pragma once

#include <vector>

#include <wx/string.h>

#include "myConcurrentChecks.h"
#include "myConcurrentList.h"

class myBase;
class sqlTable;
class wxWindow;

namespace myConcurrentTransfer
{
enum class Target
{
    Event,  // another event of the window's database
    Local,  // an event of the local database, from a web database
    WebQRX, // the ski-school network's web database
    WebKVB  // the national federation's web database
};

// What a transfer stored.
struct Report
{
    int stored = 0;
    // The codes whose row the target refused.
    std::vector<wxString> failed;
};

// The national federation's filter: group "KVB" always, "CR" by committee
// in its access list, "CLUB" by the login's clubs, any other never.
bool MayRegisterKVB(const myConcurrentRules::Access& login, const wxString& committee, const wxString& club);

// Transfers the rows of the shown list (the window's registrations) into
// `target` (the window's own base for Target::Event). `login` is the
// target's web login (profile, group, access, clubs) for the web targets.
// Journal rows (web targets) carry the target event's number.
myConcurrentList::Outcome Transfert(myConcurrentChecks::Page& page, Target kind, myBase* target,
                                    const myConcurrentRules::Access& login, sqlTable& shown,
                                    const std::vector<int>& rows, wxWindow* parent = nullptr,
                                    Report* report = nullptr);

// The texts of a transfer: the confirmation and the final message.
wxString Question(Target kind, int count, int event);
wxString Summary(const Report& report);
} // namespace myConcurrentTransfer
