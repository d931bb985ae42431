// What the message sinks in windows install at start-up: the kind
// "gridmessage" and the construction of message grids and panels. It may
// run again: nothing is registered twice.
#pragma once

namespace advMessageLibrary
{
void Install();
} // namespace advMessageLibrary
