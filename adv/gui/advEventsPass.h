// A pass of the main loop that hands out the events queued for the main
// thread ahead of the toolkit's layout and drawing.
//
// The library hands queued events out in its idle time, which the toolkit
// runs after it has laid out and drawn every window that asked for it. A
// device's line reaches its row through several queued events (the port's
// data, the script's reply, the calls put off to the main loop): each of
// them used to wait for a drawing of the window, a few milliseconds, that an
// earlier one had asked for. The pass runs above the drawing and below the
// input events; the idle time still sends the idle events after it.
#pragma once

namespace advEventsPass
{
// Asks for the pass, once until it has run; a no-op on a toolkit without
// one. Safe from any thread: the application calls it each time an event is
// queued (its WakeUpIdle).
void Ask();
} // namespace advEventsPass
