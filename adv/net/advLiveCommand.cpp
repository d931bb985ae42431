/*
 * Defines the event type and the copying that Clone relies on.
 */
#include "advLiveCommand.h"

wxDEFINE_EVENT(advEVT_WEBSOCKET_COMMAND, advLiveCommandEvent);

advLiveCommandEvent::advLiveCommandEvent(wxEventType type) : wxEvent(0, type)
{
}

// The text gets its own buffer, so the copies share no string data between threads.
advLiveCommandEvent::advLiveCommandEvent(const advLiveCommandEvent& other)
    : wxEvent(other), text(other.text.Clone()), server(other.server), connection(other.connection),
      output(other.output), hold(other.hold)
{
}
