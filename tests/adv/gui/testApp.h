// What the framework's window cases share: the application (guiTestApp.h)
// and a main message pane that keeps its lines.
#pragma once

#include <atomic>

#include "guiTestApp.h"
#include "testGuiPump.h"
#include "testMessagePane.h"
