// The sizes pictures are drawn at, decided without a window: a tool's
// picture brought to its bar's icon size, a picture drawn on a shaped frame
// at a requested width or height, and whether a shaped frame shows its
// 1920 × 1080 canvas as it is or rescaled to the frame.
#pragma once

namespace advScaleRules
{
struct Size
{
    int width = 0;
    int height = 0;
    bool operator==(const Size& other) const = default;
};

// The edge a tool picture of that size is rescaled to on a bar whose icon
// size is `iconSize`: the icon size when it is positive and the picture is
// not already that square; 0 keeps the picture as loaded.
int ToolIconEdge(int width, int height, int iconSize);

// The size a picture is drawn at: both requested sizes positive, that size;
// only the width (or only the height), the other one kept in proportion
// (integer division); neither, or a picture without that side, unscaled.
// A side beyond kMaxPictureSide (four times the canvas, whose image would
// take hundreds of megabytes) gives {0, 0}: nothing is drawn.
inline constexpr int kMaxPictureSide = 8192;
Size PictureSize(const Size& picture, int width, int height);

// The canvas every shaped frame draws in, and whether a frame of that size
// shows it copied as it is (exactly the canvas's size) rather than rescaled.
inline constexpr Size kCanvas{1920, 1080};
bool CanvasShownAsIs(const Size& frame);
} // namespace advScaleRules
