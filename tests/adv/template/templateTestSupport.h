// Helpers of the template engine's tests: stand-in windows (event handlers
// with a best size, a rectangle and a parent) with their window operations
// installed for the test's lifetime, and a message sink for the template's
// Lua states.
#pragma once

#include <gtest/gtest.h>
#include <wx/event.h>

#include "advTemplateWindows.h"
#include "luaTools.h"
#include "testMessageLines.h"
#include "testSupport.h"

class FakeWindow : public wxEvtHandler
{
public:
    explicit FakeWindow(wxSize best = wxSize(0, 0), int id = -1) : best(best), id(id) {}
    wxSize best;
    wxRect rect;
    wxObject* parent = nullptr;
    int id;
    mutable int bestAsked = 0;
};

class FakeWindows : public advTemplateWindows
{
public:
    FakeWindows() : m_installed(this) {}
    FakeWindows(const FakeWindows&) = delete;
    FakeWindows& operator=(const FakeWindows&) = delete;

    static FakeWindow* As(const wxObject* object) { return dynamic_cast<FakeWindow*>(const_cast<wxObject*>(object)); }
    bool IsWindow(const wxObject* object) const override { return As(object) != nullptr; }
    wxSize GetBestSize(wxObject* window) const override
    {
        ++As(window)->bestAsked;
        return As(window)->best;
    }
    wxSize GetSize(wxObject* window) const override { return As(window)->rect.GetSize(); }
    void SetRect(wxObject* window, const wxRect& rect) override { As(window)->rect = rect; }
    bool Reparent(wxObject* window, wxObject* parent) override
    {
        As(window)->parent = parent;
        return true;
    }
    int GetId(wxObject* window) const override { return As(window)->id; }
    void Destroy(wxObject* window) override { delete As(window); }

private:
    advTemplateWindows::Hook::Scope m_installed;
};

// Lines written by Lua states to the application's main sink.
class MainSinkLines : public MessageLines
{
public:
    MainSinkLines() = default;
    MainSinkLines(const MainSinkLines&) = delete;
    MainSinkLines& operator=(const MainSinkLines&) = delete;

    bool Has(const wxString& part) const
    {
        for (const auto& line : lines)
            if (line.first.Contains(part))
                return true;
        return false;
    }

private:
    TestAppServices m_app{this};
};
