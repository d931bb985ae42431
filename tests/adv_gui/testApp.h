// What the framework's window cases share: the application (guiTestApp.h)
// and a main message pane that keeps its lines.
#pragma once

#include <atomic>

#include <wx/panel.h>

#include "guiTestApp.h"
#include "testGuiPump.h"
#include "testMessageLines.h"

// A main message pane: a panel that keeps its lines.
class TestMessagePane : public wxPanel, public MessageLines
{
public:
    explicit TestMessagePane(wxWindow* parent) : wxPanel(parent) {}
    bool Show(bool show = true) override { return wxPanel::Show(show); }
};
