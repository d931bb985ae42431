// The control identifiers scripts reserved and have not given back. Only
// those are given back: giving back an identifier a script never reserved
// (a standard one, one a window of the program holds) would let the window
// library hand it out a second time while it is in use.
#pragma once

#include <cstddef>
#include <set>

class advReservedIds
{
public:
    // Records an identifier just reserved for a script.
    void Hold(int id);
    bool IsHeld(int id) const { return m_ids.count(id) != 0; }
    // Gives back the `count` identifiers from `first` when every one of them
    // is held (they are then held no longer); otherwise nothing changes and
    // the answer is false. A count below 1 gives back nothing.
    bool Release(int first, int count);
    size_t GetCount() const { return m_ids.size(); }

private:
    std::set<int> m_ids;
};
