// Cell grids laid over pages (the spreadsheet output): sorted lists of
// boundaries in tenths of a millimetre, prepared and searched, and picture
// pixels as lengths.
#pragma once

#include <vector>

namespace advCellGrid
{
// Index of the element nearest to the value (binary search): -1 for an empty
// list, the last index at or beyond the last element, 0 below the first;
// between elements k - 1 and k, k when it is strictly nearer, else k - 1
// (half-way goes to the lower index).
int NearestIndex(const std::vector<int>& sorted, int value);
// Removes the leading elements not greater than the limit; nothing when no
// element is greater. The number removed.
int RemoveLeadingUpTo(std::vector<int>& sorted, int limit);
// From the last element down to the second, removes every element at most
// `tolerance` above the one before it (the earlier of two close values
// stays). The number removed.
int MergeCloseValues(std::vector<int>& sorted, int tolerance);
// Pixels at a resolution as tenths of a millimetre: pixels x 254 / dpi,
// rounded half up (for non-negative values); 0, reported, for a resolution
// below 1.
int PixelsToTenthMm(int pixels, int dpi);
} // namespace advCellGrid
