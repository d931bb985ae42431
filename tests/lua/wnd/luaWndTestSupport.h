// The fixture of the script window library's cases: the window kinds, the
// graphics and window libraries, the page engine's kinds and the window
// templates installed once per suite by library name, and per case a
// docking frame with a panel and a button, a host bound to the frame that
// knows them as "frame", "panel" and "button", and the loop that runs a
// chunk and reads its value back as text.
#pragma once

#include <memory>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/panel.h>

#include "luaAppTestSupport.h"
#include "luaWnd.h"
#include "myLibraries.h"

namespace
{
class LuaWndTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        myLibraries::Install({"lua_graphics", "adv_template", "adv_gui", "adv_window", "vpe_wnd", "lua_wnd"});
    }

    LuaWndTest()
    {
        frame = new HostFrame;
        advApp::GetApp()->AddFrame(frame);
        panel = new wxPanel(frame, 4000);
        button = new wxButton(panel, 5000, "OK", wxPoint(3, 4));
        host = std::make_unique<luaApp>(frame, -1, 10);
        host->SetGlobalWnd("frame", frame);
        host->SetGlobalWnd("panel", panel);
        host->SetGlobalWnd("button", button);
    }
    ~LuaWndTest() override
    {
        host.reset();
        advApp::GetApp()->RemoveFrame(frame);
        for (wxWindow* window : wxTopLevelWindows)
            window->Destroy();
        PumpUntil([] { return wxTopLevelWindows.IsEmpty(); }, 5);
    }

    bool Run(const char* code) { return host->DoString(code); }
    // The global's value as text ("nil", "true", numbers, strings).
    wxString Global(const char* code)
    {
        const wxString chunk = wxString("__r = tostring((") + code + "))";
        if (!host->DoString(chunk.utf8_str()))
            return "<error>";
        return host->GetGlobalString("__r", "<none>");
    }
    void Click(wxWindow* window)
    {
        wxCommandEvent click(wxEVT_BUTTON, window->GetId());
        click.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(click);
    }

    HostFrame* frame = nullptr;
    wxPanel* panel = nullptr;
    wxButton* button = nullptr;
    std::unique_ptr<luaApp> host;
};
} // namespace
