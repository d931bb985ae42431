// Window tests of the construction vocabulary and the widgets: a frame to
// hold the windows, the vocabulary built, and the window library's
// assertions turned into test failures (the framework's own consistency
// reports are counted, not failed: tests expect some of them).
#pragma once

#include <gtest/gtest.h>
#include <wx/debug.h>
#include <wx/frame.h>

#include "advContext.h"
#include "advTools.h"

class WidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        advContext::InitTables();
        m_previousAssert = advTools::SetAssertHandler([](const char*) {});
        m_previousWxAssert = wxSetAssertHandler(&FailOnWindowAssert);
        frame = new wxFrame(nullptr, wxID_ANY, "widgets", wxDefaultPosition, wxSize(600, 400));
    }

    void TearDown() override
    {
        delete frame;
        frame = nullptr;
        wxSetAssertHandler(m_previousWxAssert);
        advTools::SetAssertHandler(m_previousAssert);
    }

    static void FailOnWindowAssert(const wxString& file, int line, const wxString& function, const wxString& condition,
                                   const wxString& message)
    {
        ADD_FAILURE() << "window library assertion: " << file << ":" << line << " " << function << " "
                      << condition << " " << message;
    }

    wxFrame* frame = nullptr;

private:
    advTools::AssertHandler m_previousAssert = nullptr;
    wxAssertHandler_t m_previousWxAssert = nullptr;
};
