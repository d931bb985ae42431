/*
 * Works out picture sizes from plain numbers, with no state between calls; the results of
 * PictureSize go through Bounded, which turns an oversized side into {0, 0}.
 */
#include "advScaleRules.h"

int advScaleRules::ToolIconEdge(int width, int height, int iconSize)
{
    if (iconSize <= 0 || (width == iconSize && height == iconSize))
        return 0;
    return iconSize;
}

namespace
{
advScaleRules::Size Bounded(long long width, long long height)
{
    if (width > advScaleRules::kMaxPictureSide || height > advScaleRules::kMaxPictureSide)
        return {0, 0};
    return {static_cast<int>(width), static_cast<int>(height)};
}
} // namespace

advScaleRules::Size advScaleRules::PictureSize(const Size& picture, int width, int height)
{
    // 64-bit products: a large request times a large side stays exact.
    if (width > 0 && height > 0)
        return Bounded(width, height);
    // The height follows the width: a 1000 × 500 picture asked for at width 300 gives 300 * 500 /
    // 1000 = 150.
    if (width > 0 && picture.width > 0)
        return Bounded(width, static_cast<long long>(width) * picture.height / picture.width);
    if (height > 0 && picture.height > 0)
        return Bounded(static_cast<long long>(height) * picture.width / picture.height, height);
    return Bounded(picture.width, picture.height);
}

bool advScaleRules::CanvasShownAsIs(const Size& frame)
{
    return frame == kCanvas;
}
