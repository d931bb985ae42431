// Window tests of the construction vocabulary and the widgets: a frame to
// hold the windows, the vocabulary built, and the window library's
// assertions turned into test failures (the framework's own consistency
// reports are counted, not failed: tests expect some of them).
#pragma once

#include <optional>

#include <gtest/gtest.h>
#include <wx/debug.h>
#include <wx/frame.h>

#include "advTools.h"
#include "myLibraries.h"

class WidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        myLibraries::Install({"adv_gui"});
        m_quietChecks.emplace([](const char*) {});
        m_previousWxAssert = wxSetAssertHandler(&FailOnWindowAssert);
        frame = new wxFrame(nullptr, wxID_ANY, "widgets", wxDefaultPosition, wxSize(600, 400));
    }

    void TearDown() override
    {
        delete frame;
        frame = nullptr;
        wxSetAssertHandler(m_previousWxAssert);
        m_quietChecks.reset();
    }

    static void FailOnWindowAssert(const wxString& file, int line, const wxString& function, const wxString& condition,
                                   const wxString& message)
    {
        ADD_FAILURE() << "window library assertion: " << file << ":" << line << " " << function << " "
                      << condition << " " << message;
    }

    wxFrame* frame = nullptr;

private:
    std::optional<advTools::AssertHook::Scope> m_quietChecks;
    wxAssertHandler_t m_previousWxAssert = nullptr;
};
