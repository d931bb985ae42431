/*
 * Keeps the reserved identifiers in a set and gives a range back in two passes: each one is
 * checked before the first is erased.
 */
#include "advReservedIds.h"

#include <limits>

void advReservedIds::Hold(int id)
{
    m_ids.insert(id);
}

bool advReservedIds::Release(int first, int count)
{
    if (count < 1 || static_cast<size_t>(count) > m_ids.size())
        return false;
    // The range must not run past the largest identifier.
    if (first > std::numeric_limits<int>::max() - (count - 1))
        return false;
    for (int i = 0; i < count; ++i)
        if (!IsHeld(first + i))
            return false;
    for (int i = 0; i < count; ++i)
        m_ids.erase(first + i);
    return true;
}
