/*
 * Works on plain ascending int lists and a single unit conversion, with no state kept between
 * calls. The searches and removals trust the order of the list they are given and edit it in
 * place. Differences and products are taken in 64 bits, so that extreme int values cannot
 * overflow.
 */
#include "advCellGrid.h"

#include <algorithm>
#include <cstdint>

#include "advTools.h"

int advCellGrid::NearestIndex(const std::vector<int>& sorted, int value)
{
    if (sorted.empty())
        return -1;
    if (value >= sorted.back())
        return static_cast<int>(sorted.size()) - 1;
    if (value < sorted.front())
        return 0;
    // k: the first element above the value; k - 1 is at or below it.
    const auto above = std::upper_bound(sorted.begin(), sorted.end(), value);
    // The two checks above leave 1 <= k <= size - 1, so sorted[k] and sorted[k - 1] both exist.
    const int k = static_cast<int>(above - sorted.begin());
    const int64_t toUpper = int64_t{sorted[k]} - value;
    const int64_t toLower = int64_t{value} - sorted[k - 1];
    return toUpper < toLower ? k : k - 1;
}

int advCellGrid::RemoveLeadingUpTo(std::vector<int>& sorted, int limit)
{
    const auto first = std::find_if(sorted.begin(), sorted.end(), [limit](int v) { return v > limit; });
    if (first == sorted.end())
        return 0;
    const int removed = static_cast<int>(first - sorted.begin());
    sorted.erase(sorted.begin(), first);
    return removed;
}

int advCellGrid::MergeCloseValues(std::vector<int>& sorted, int tolerance)
{
    // Removing from the end keeps each element's predecessor as it stood.
    std::vector<int> kept;
    kept.reserve(sorted.size());
    int removed = 0;
    for (size_t i = sorted.size(); i-- > 0;)
    {
        // Compared with the original neighbour, not the last kept value: {10, 12, 14} with
        // tolerance 2 shrinks to {10}.
        if (i > 0 && int64_t{sorted[i]} - sorted[i - 1] <= tolerance)
        {
            ++removed;
            continue;
        }
        kept.push_back(sorted[i]);
    }
    std::reverse(kept.begin(), kept.end());
    sorted.swap(kept);
    return removed;
}

int advCellGrid::PixelsToTenthMm(int pixels, int dpi)
{
    if (!advTools::Assert(dpi > 0))
        return 0;
    // 300 pixels at 96 dpi: (76200 + 48) / 96 = 794.
    return static_cast<int>((int64_t{pixels} * 254 + dpi / 2) / dpi);
}
