// A main message pane for window tests: a panel that keeps its lines.
#pragma once

#include <wx/panel.h>

#include "testMessageLines.h"

class TestMessagePane : public wxPanel, public MessageLines
{
public:
    explicit TestMessagePane(wxWindow* parent) : wxPanel(parent) {}
    bool Show(bool show = true) override { return wxPanel::Show(show); }
};
