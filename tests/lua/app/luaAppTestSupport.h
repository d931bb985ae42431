// What the application host's tests share: the test application, a docking
// frame with a message pane that keeps its lines and its own bus, a device
// that runs a host, and the loop that pumps events until a condition holds.
#pragma once

#include <wx/aui/framemanager.h>
#include <wx/panel.h>

#include "advAuiFrame.h"
#include "advNotificationServer.h"
#include "guiTestApp.h"
#include "luaApp.h"
#include "testGuiPump.h"
#include "testMessagePane.h"

// A docking frame with a main message pane and a bus of its own.
class HostFrame : public advAuiFrame
{
public:
    HostFrame() : advAuiFrame(nullptr, wxID_ANY, "luaApp")
    {
        pane = new TestMessagePane(this);
        GetAuiManager()->AddPane(pane, wxAuiPaneInfo().Name(advAuiManager::MESSAGE_PANE).Bottom());
        GetAuiManager()->Update();
        InitNotificationServer();
    }
    // Whether a line of the message pane contains the text.
    bool PaneHas(const wxString& text) const
    {
        for (const auto& [line, type] : pane->lines)
            if (line.Contains(text))
                return true;
        return false;
    }
    TestMessagePane* pane = nullptr;
};

// An open timing device whose script runs in the host: the bus delivers to
// the host's notification bindings.
class HostDevice : public advDevice
{
public:
    explicit HostDevice(luaAppConsole* host) { m_host = host; }
    bool Open(wxObject*, wxXmlNode*) override { return true; }
    advDevice* NewDevice() const override { return new HostDevice(nullptr); }
};
