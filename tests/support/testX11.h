// What the X display server itself says, apart from the toolkit's caches:
// the top-level window a point of the screen falls in, the windows' shapes
// honoured (a point of a shaped window's cut-out part falls through to what
// lies below). For the window tests, which run on an X display.
#pragma once

// The X window at the point (screen coordinates), 0 when the point is on
// no window, -1 without a display.
long TopWindowAt(int x, int y);
