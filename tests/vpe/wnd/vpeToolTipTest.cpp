// The tooltip window on a display: contents kept as chunks, texts reaching
// the template unchanged, the delayed appearance sized and placed by the
// pointer, replacement and cancelling, the rounded shape.
#include <optional>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/ffile.h>

#include "advContext.h"
#include "advTemplateConsole.h"
#include "luaAppConsole.h"
#include "vpeEditor.h"
#include "vpeToolTip.h"
#include "windowTestSupport.h"

namespace
{
// A content of 200 x 80: the template's extent runs from the left of the
// first track to the right of the last (its last pixel), so one more pixel
// each way.
const char* const kBoxTemplate = R"(<root><tooltip name="box">
  <lua>template.AddColumn(nil, tpl, group, '201px', 1)
       template.AddRow(nil, tpl, group, '81px', 1)
       box_runs = (box_runs or 0) + 1</lua>
</tooltip><tooltip name="broken"><lua>error('panne')</lua></tooltip></root>)";

class VpeToolTipTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        myLibraries::Install({"vpe_wnd", "adv_template_wnd"});
        UseDisplays({{"DP-1", wxSize(1920, 1080), wxRect(0, 0, 1920, 1080), wxRect(0, 0, 1920, 1040), true}});
        pointerScope.emplace([this] { return pointer; });
        frame->Show();
        tip = new vpeToolTip(advContext().SetParent(frame));
        wxFFile file(folder.File("tips.xml"), "wb");
        file.Write(wxString::FromUTF8(kBoxTemplate), wxConvUTF8);
        file.Close();
        ASSERT_TRUE(tip->AddTemplate("box", folder.File("tips.xml"), "root/tooltip", "name", "box"));
    }

    void TearDown() override
    {
        pointerScope.reset();
        WindowTest::TearDown();
    }

    luaAppConsole* Lua() { return tip->GetEditor()->GetTemplate(true)->GetLuaConsole(true); }

    vpeToolTip* tip = nullptr;
    wxPoint pointer{100, 100};
    std::optional<vpeToolTip::PointerHook::Scope> pointerScope;
};
} // namespace

TEST_F(VpeToolTipTest, TextReachesTheTemplateUnchanged)
{
    const wxString text = wxString::FromUTF8("l'a \"b\" \\ c\nd é ]]");
    ASSERT_TRUE(tip->AddText("q", text, ""));
    EXPECT_TRUE(tip->GetChunk("q").StartsWith("single_text = "));
    ASSERT_TRUE(tip->Popup("q", 500));
    EXPECT_EQ(Lua()->GetGlobalString("single_text", "?"), text);
    EXPECT_EQ(Lua()->GetGlobalString("single_image", "?"), "");
    tip->Dismiss();
}

TEST_F(VpeToolTipTest, AppearsSizedAndPlacedAfterTheDelay)
{
    struct Case
    {
        wxPoint pointer;
        wxPoint place;
    };
    const Case cases[] = {{{100, 100}, {104, 104}}, {{1900, 500}, {1676, 504}}, {{100, 1050}, {104, 946}}};
    for (const Case& c : cases)
    {
        pointer = c.pointer;
        ASSERT_TRUE(tip->Popup("box", 50));
        EXPECT_FALSE(tip->IsShown());
        ASSERT_TRUE(PumpUntil([this] { return tip->IsShown(); }, 5));
        EXPECT_EQ(tip->GetSize(), wxSize(220, 100));
        // The window system confirms a top-level window's place with events
        // of its own: a late one of the previous place may come first.
        PumpUntil([&] { return tip->GetPosition() == c.place; }, 5);
        EXPECT_EQ(tip->GetPosition(), c.place);
        tip->Dismiss();
        EXPECT_FALSE(tip->IsShown());
    }

    // The shape: black outside the rounded rectangle inset 4 pixels.
    ASSERT_NE(tip->GetShapeBitmap(), nullptr);
    wxMemoryDC dc(*const_cast<wxBitmap*>(tip->GetShapeBitmap()));
    wxColour colour;
    ASSERT_TRUE(dc.GetPixel(2, 50, &colour));
    EXPECT_EQ(colour, *wxBLACK);
    ASSERT_TRUE(dc.GetPixel(110, 2, &colour));
    EXPECT_EQ(colour, *wxBLACK);
    ASSERT_TRUE(dc.GetPixel(110, 50, &colour));
    EXPECT_EQ(colour, *wxWHITE);
}

TEST_F(VpeToolTipTest, ReplacedCancelledAndRefused)
{
    ASSERT_TRUE(tip->Popup("box", 10000));
    ASSERT_TRUE(tip->Popup("box", 30));
    EXPECT_TRUE(PumpUntil([this] { return tip->IsShown(); }, 5)); // the second delay holds
    tip->Dismiss();

    ASSERT_TRUE(tip->Popup("box", 30));
    tip->Dismiss();
    EXPECT_FALSE(tip->IsPending()); // the timer is stopped: nothing will appear
    EXPECT_FALSE(tip->IsShown());

    EXPECT_FALSE(tip->Popup("unknown", 10));
    EXPECT_FALSE(tip->Popup("", 10));
    ASSERT_TRUE(tip->AddTemplate("broken", folder.File("tips.xml"), "root/tooltip", "name", "broken"));
    RecordingPrompt prompt; // the template asks whether to stop
    prompt.answers = {wxNO};
    EXPECT_FALSE(tip->Popup("broken", 10));
    EXPECT_EQ(prompt.entries.size(), 1u);
    EXPECT_FALSE(tip->IsPending());

    AssertCounter asserts;
    EXPECT_FALSE(tip->AddText("", "x", ""));
    EXPECT_FALSE(tip->AddTemplate("none", folder.File("tips.xml"), "root/tooltip", "name", "none"));
    EXPECT_GE(asserts.Count(), 2);
}
