/*
 * Checks the sizes advTools works out from a display. Without a window the whole primary display
 * counts; with a frame it is the client area of the display that frame is on, so both sets of
 * expected values are read from the toolkit at run time.
 */
#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/frame.h>

#include "advTools.h"

TEST(advToolsDisplayWindow, SizesFollowTheDisplayOfTheWindow)
{
    const wxRect whole(wxPoint(0, 0), wxGetDisplaySize());
    EXPECT_EQ(advTools::GetDisplayClientArea(nullptr), whole);
    EXPECT_EQ(advTools::GetDisplayClass(nullptr), advTools::GetDisplayClass(whole.width));
    EXPECT_EQ(advTools::GetDisplaySizeTwoThirds(nullptr, 0, 0), wxSize(whole.width * 2 / 3, whole.height * 2 / 3));
    EXPECT_EQ(advTools::GetDisplayWidthRatio(nullptr, 1, 2, 0), whole.width / 2);
    // The last argument is a lower bound: half of any real screen height is far below 100000, so
    // the bound wins.
    EXPECT_EQ(advTools::GetDisplayHeightRatio(nullptr, 1, 2, 100000), 100000);

    auto* frame = new wxFrame(nullptr, wxID_ANY, "test", wxPoint(50, 60), wxSize(300, 200));
    frame->Show();
    const int index = wxDisplay::GetFromWindow(frame);
    // wxNOT_FOUND is negative and would become a huge index in the cast below.
    ASSERT_NE(index, wxNOT_FOUND);
    const wxRect area = wxDisplay(static_cast<unsigned>(index)).GetClientArea();
    EXPECT_EQ(advTools::GetDisplayClientArea(frame), area);
    EXPECT_EQ(advTools::GetDisplaySizeRatio(frame, 1, 1, 0, 0), area.GetSize());
    EXPECT_EQ(advTools::GetPopupRect(frame, 500, 100),
              advTools::GetPopupRect(frame->GetScreenRect(), area, 500, 100));
    EXPECT_EQ(advTools::GetPopupRect(nullptr, 500, 100), whole); // reported, whole display
    frame->Destroy();
}
