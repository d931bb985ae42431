// Shaped frames: the outline and size taken from a picture, dragging, the
// drawing passes on the 1920 × 1080 canvas and how it is shown at the
// frame's size, the picture scaling rule, and the container showing one
// frame at a time.
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/weakref.h>

#include "advContext.h"
#include "advFrameShaped.h"
#include "testX11.h"
#include "windowTestSupport.h"

namespace
{
class advFrameShapedTest : public WindowTest
{
protected:
    static void SetUpTestSuite() { wxInitAllImageHandlers(); }

    advFrameShaped* NewFrame(const wxString& label = "forme")
    {
        advContext context;
        context.SetLabel(label).SetPosition(wxPoint(50, 60));
        return new advFrameShaped(context);
    }

    // A 400 × 300 picture, magenta outside a white disc of radius 100.
    wxString ShapeFile()
    {
        wxImage image(400, 300);
        image.SetRGB(wxRect(0, 0, 400, 300), 255, 0, 255);
        for (int y = 50; y < 250; ++y)
            for (int x = 100; x < 300; ++x)
                if ((x - 200) * (x - 200) + (y - 150) * (y - 150) < 100 * 100)
                    image.SetRGB(x, y, 255, 255, 255);
        const wxString file = folder.File("forme.png");
        image.SaveFile(file, wxBITMAP_TYPE_PNG);
        return file;
    }

    static wxColour Pixel(const wxBitmap& bitmap, int x, int y)
    {
        const wxImage image = bitmap.ConvertToImage();
        return {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
    }

    static void Mouse(wxWindow* window, wxEventType type, wxPoint client, bool leftDown)
    {
        wxMouseEvent event(type);
        event.SetPosition(client);
        event.SetLeftDown(leftDown);
        event.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(event);
    }
};

TEST_F(advFrameShapedTest, TakesItsSizeAndOutlineFromThePicture)
{
    advFrameShaped* frame = NewFrame();
    EXPECT_FALSE(frame->IsShown());
    EXPECT_TRUE(frame->HasFlag(wxFRAME_SHAPED) && frame->HasFlag(wxSTAY_ON_TOP) && frame->HasFlag(wxFRAME_NO_TASKBAR));

    EXPECT_TRUE(frame->SetShape("", *wxGREEN));
    EXPECT_EQ(frame->GetTransparentColour(), *wxGREEN);
    EXPECT_FALSE(frame->GetShapeBitmap().IsOk());

    EXPECT_TRUE(frame->SetShape(ShapeFile(), wxColour(255, 0, 255)));
    frame->Show();
    EXPECT_EQ(frame->GetSize(), wxSize(400, 300));
    EXPECT_EQ(frame->GetShapeBitmap().GetSize(), wxSize(400, 300));

    // A missing picture: reported, nothing changes.
    {
        AssertCounter asserts;
        EXPECT_FALSE(frame->SetShape(folder.File("absent.png"), *wxBLACK));
        EXPECT_EQ(asserts.Count(), 1);
    }
    EXPECT_EQ(frame->GetSize(), wxSize(400, 300));
    frame->Destroy();
}

TEST_F(advFrameShapedTest, DraggingKeepsThePointUnderTheMouse)
{
    advFrameShaped* frame = NewFrame();
    frame->SetShape(ShapeFile(), wxColour(255, 0, 255));
    // The display (and its window manager) places the frame after it is
    // mapped: drag once it is mapped and both places read the same on several
    // rounds of events in a row. Away from the screen's edges, where a window
    // manager would keep the dragged frame from going.
    bool mapped = false;
    frame->Bind(wxEVT_SHOW, [&mapped](wxShowEvent& event) {
        mapped = mapped || event.IsShown();
        event.Skip();
    });
    frame->Move(300, 300);
    frame->Show();
    wxPoint lastClient(-1, -1), lastFrame(-1, -1);
    int steady = 0;
    ASSERT_TRUE(PumpUntil(
        [&] {
            const wxPoint client = frame->ClientToScreen(wxPoint(0, 0));
            const wxPoint corner = frame->GetPosition();
            steady = mapped && client == lastClient && corner == lastFrame ? steady + 1 : 0;
            lastClient = client;
            lastFrame = corner;
            return steady >= 5;
        },
        10))
        << "the frame at " << lastFrame.x << ", " << lastFrame.y << ", its client at " << lastClient.x << ", "
        << lastClient.y << (mapped ? "" : ", never shown");
    // Where the display shows the frame: the toolkit's own corner may say
    // otherwise (seen now and then on a bare server without window manager).
    const wxPoint start = frame->ClientToScreen(wxPoint(0, 0));
    // The press at a point of the disc, the move by (30, -20) on the screen:
    // each event's client position computed from where the frame stands.
    const wxPoint pressed = frame->ClientToScreen(wxPoint(120, 80));
    Mouse(frame, wxEVT_LEFT_DOWN, wxPoint(120, 80), true);
    EXPECT_TRUE(frame->HasCapture());
    const wxPoint target = pressed + wxPoint(30, -20);
    Mouse(frame, wxEVT_MOTION, frame->ScreenToClient(target), true);
    EXPECT_EQ(frame->GetPosition(), start + wxPoint(30, -20));
    Mouse(frame, wxEVT_LEFT_UP, frame->ScreenToClient(target), false);
    EXPECT_FALSE(frame->HasCapture());
    // The pressed point of the frame ends under the mouse once the display
    // has moved it.
    EXPECT_TRUE(PumpUntil([&] { return frame->ClientToScreen(wxPoint(120, 80)) == target; }, 10))
        << "the point is at " << frame->ClientToScreen(wxPoint(120, 80)).x << ", "
        << frame->ClientToScreen(wxPoint(120, 80)).y;
    // Moving without the button does nothing.
    Mouse(frame, wxEVT_MOTION, wxPoint(10, 10), false);
    EXPECT_EQ(frame->ClientToScreen(wxPoint(0, 0)), start + wxPoint(30, -20));
    frame->Destroy();
}

TEST_F(advFrameShapedTest, DrawingPassesAndTheCanvasAtTheFramesSize)
{
    advFrameShaped* frame = NewFrame();
    frame->Show();
    frame->ShowMemoryDC(); // before any pass: nothing
    EXPECT_EQ(frame->GetCanvas(), nullptr);

    // Solid passes each start from the background colour.
    frame->SetBkMode(advFrameShaped::kModeSolid);
    frame->SetBkColor(*wxBLUE);
    frame->ResetMemoryDC();
    frame->DrawText("A", wxFont(wxFontInfo(40)), *wxWHITE, 10, 10);
    frame->ShowMemoryDC();
    ASSERT_NE(frame->GetCanvas(), nullptr);
    EXPECT_EQ(frame->GetCanvas()->GetSize(), wxSize(1920, 1080));
    EXPECT_EQ(Pixel(*frame->GetCanvas(), 1000, 1000), *wxBLUE);

    // A block drawn in one pass: kept by a transparent pass, painted over by
    // a solid one.
    const wxString block = folder.File("bloc.png");
    wxImage red(100, 100);
    red.SetRGB(wxRect(0, 0, 100, 100), 255, 0, 0);
    red.SaveFile(block, wxBITMAP_TYPE_PNG);
    frame->ResetMemoryDC();
    frame->DrawImage(block, 200, 200, 0, 0);
    frame->ShowMemoryDC();
    EXPECT_EQ(Pixel(*frame->GetCanvas(), 250, 250), *wxRED);
    frame->SetBkMode(advFrameShaped::kModeTransparent);
    frame->ResetMemoryDC();
    frame->ShowMemoryDC();
    EXPECT_EQ(Pixel(*frame->GetCanvas(), 250, 250), *wxRED);
    frame->SetBkMode(advFrameShaped::kModeSolid);
    frame->ResetMemoryDC();
    frame->ShowMemoryDC();
    EXPECT_EQ(Pixel(*frame->GetCanvas(), 250, 250), *wxBLUE);

    // Shown halved on a 960 × 540 frame, as is on a full-size one.
    frame->ResetMemoryDC();
    frame->DrawImage(block, 400, 400, 200, 0);
    frame->ShowMemoryDC();
    frame->SetSize(960, 540);
    wxBitmap shown = frame->RenderCanvas();
    EXPECT_EQ(shown.GetSize(), wxSize(960, 540));
    EXPECT_EQ(Pixel(shown, 250, 250), *wxRED);
    EXPECT_EQ(Pixel(shown, 310, 250), *wxBLUE);
    frame->SetSize(1920, 1080);
    shown = frame->RenderCanvas();
    EXPECT_EQ(shown.GetSize(), wxSize(1920, 1080));
    EXPECT_EQ(Pixel(shown, 590, 590), *wxRED);
    EXPECT_EQ(Pixel(shown, 610, 590), *wxBLUE);
    frame->Destroy();
}

TEST_F(advFrameShapedTest, PictureTypeAndScaling)
{
    const std::pair<const char*, wxBitmapType> types[] = {
        {"a.jpg", wxBITMAP_TYPE_JPEG}, {"A.JPG", wxBITMAP_TYPE_JPEG}, {"b.gif", wxBITMAP_TYPE_GIF},
        {"c.png", wxBITMAP_TYPE_PNG},  {"d.jpeg", wxBITMAP_TYPE_PNG}, {"", wxBITMAP_TYPE_PNG},
    };
    for (const auto& [name, type] : types)
        EXPECT_EQ(advFrameShaped::ImageTypeOf(name), type) << name;

    const wxSize image(400, 300);
    const std::tuple<int, int, wxSize> sizes[] = {
        {200, 0, {200, 150}}, {0, 150, {200, 150}}, {0, 0, {400, 300}},
        {120, 90, {120, 90}}, {-1, -1, {400, 300}}, {200, -5, {200, 150}},
    };
    for (const auto& [width, height, expected] : sizes)
        EXPECT_EQ(advFrameShaped::ScaledSize(image, width, height), expected) << width << " x " << height;
    EXPECT_EQ(advFrameShaped::ScaledSize(wxSize(0, 0), 200, 0), wxSize(0, 0));
}

TEST_F(advFrameShapedTest, ContainerShowsOneFrameAtATime)
{
    advFrameShapedContainer container;
    advFrameShaped* frames[] = {NewFrame("un"), NewFrame("deux"), NewFrame("trois")};
    for (advFrameShaped* frame : frames)
        container.Add(frame);
    container.ShowOnlyLabel("deux");
    EXPECT_FALSE(frames[0]->IsShown());
    EXPECT_TRUE(frames[1]->IsShown());
    container.ShowOnlyIndex(2);
    EXPECT_TRUE(frames[2]->IsShown() && !frames[1]->IsShown());
    container.ShowOnlyIndex(5);
    for (advFrameShaped* frame : frames)
        EXPECT_FALSE(frame->IsShown());
    EXPECT_EQ(container.Item(3), nullptr);
    EXPECT_EQ(container.Item(-1), nullptr);
    EXPECT_TRUE(container.Remove(frames[1]));
    EXPECT_FALSE(container.Remove(frames[1]));
    EXPECT_EQ(container.Item(1), frames[2]);
    for (advFrameShaped* frame : frames)
        frame->Destroy();
}

TEST_F(advFrameShapedTest, ContainerSkipsAFrameDestroyedWhileListed)
{
    advFrameShapedContainer container;
    advFrameShaped* first = NewFrame("un");
    wxWeakRef<advFrameShaped> gone = NewFrame("deux");
    advFrameShaped* third = NewFrame("trois");
    container.Add(first);
    container.Add(gone);
    container.Add(third);
    gone->Destroy();
    ASSERT_TRUE(PumpUntil([&] { return !gone; }, 5));
    // Its place stays (the others keep their indexes), it is skipped.
    EXPECT_EQ(container.GetCount(), 3u);
    EXPECT_EQ(container.Item(1), nullptr);
    EXPECT_EQ(container.Item(2), third);
    container.ShowOnlyLabel("deux");
    EXPECT_FALSE(first->IsShown() || third->IsShown());
    container.ShowOnlyIndex(1);
    EXPECT_FALSE(first->IsShown() || third->IsShown());
    container.ShowOnlyIndex(2);
    EXPECT_TRUE(third->IsShown() && !first->IsShown());
    EXPECT_FALSE(container.Remove(nullptr));
    first->Destroy();
    third->Destroy();
}

// The display server, not the toolkit, says where a click lands: on the
// disc it reaches the frame, on the transparent colour around it the click
// falls through to what lies below.
TEST_F(advFrameShapedTest, ClickOnTheTransparentColourMissesTheFrame)
{
    advFrameShaped* frame = NewFrame();
    ASSERT_TRUE(frame->SetShape(ShapeFile(), wxColour(255, 0, 255)));
    frame->Move(200, 150);
    frame->Show();
    int onDisc = -1, onCorner = -1, nearEdge = -1;
    EXPECT_TRUE(PumpUntil(
        [&] {
            onDisc = ClickReachesWindow(frame, 200, 150);
            onCorner = ClickReachesWindow(frame, 5, 5);
            nearEdge = ClickReachesWindow(frame, 200, 51); // inside the disc, by its top
            return onDisc == 1 && onCorner == 0;
        },
        10))
        << "on the disc " << onDisc << ", on the corner " << onCorner;
    EXPECT_EQ(nearEdge, 1);
    EXPECT_EQ(ClickReachesWindow(frame, 200, 45), 0); // just above it
    EXPECT_EQ(ClickReachesWindow(frame, 395, 295), 0);
    frame->Destroy();
}

TEST_F(advFrameShapedTest, AttachedViewTakesTheClientAreaAndDrawsInEachPass)
{
    advFrameShaped* frame = NewFrame();
    frame->SetSize(1920, 1080);
    frame->Show();
    auto* view = new wxWindow(frame, wxID_ANY);
    int drawn = 0;
    frame->SetView(view, [&drawn](wxDC& dc) {
        ++drawn;
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(*wxGREEN_BRUSH);
        dc.DrawRectangle(100, 100, 50, 50);
    });
    EXPECT_EQ(frame->GetView(), view);
    EXPECT_EQ(view->GetRect(), frame->GetClientRect());
    frame->SetSize(960, 540);
    EXPECT_EQ(view->GetSize(), frame->GetClientSize());

    // No drawing pass, no page drawn.
    frame->ShowMemoryDC();
    EXPECT_EQ(drawn, 0);
    frame->SetBkMode(advFrameShaped::kModeSolid);
    frame->SetBkColor(*wxBLUE);
    frame->ResetMemoryDC();
    frame->ShowMemoryDC();
    EXPECT_EQ(drawn, 1);
    ASSERT_NE(frame->GetCanvas(), nullptr);
    EXPECT_EQ(Pixel(*frame->GetCanvas(), 120, 120), *wxGREEN);

    // A view destroyed since counts as none.
    view->Destroy();
    EXPECT_EQ(frame->GetView(), nullptr);
    frame->ResetMemoryDC();
    frame->ShowMemoryDC();
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(Pixel(*frame->GetCanvas(), 120, 120), *wxBLUE);
    frame->SetSize(800, 600); // nothing to size
    frame->Destroy();
}

// Shown smaller, the canvas is resampled, not picked pixel by pixel: lines
// one pixel apart become the grey between them.
TEST_F(advFrameShapedTest, TheCanvasIsResampledToTheFramesSize)
{
    wxImage stripes(200, 200);
    for (int x = 0; x < 200; ++x)
    {
        const unsigned char level = x % 2 ? 255 : 0;
        stripes.SetRGB(wxRect(x, 0, 1, 200), level, level, level);
    }
    const wxString file = folder.File("rayures.png");
    ASSERT_TRUE(stripes.SaveFile(file, wxBITMAP_TYPE_PNG));
    advFrameShaped* frame = NewFrame();
    frame->SetSize(960, 540);
    frame->Show();
    frame->ResetMemoryDC();
    frame->DrawImage(file, 0, 0, 0, 0);
    frame->ShowMemoryDC();
    const wxBitmap shown = frame->RenderCanvas();
    ASSERT_EQ(shown.GetSize(), wxSize(960, 540));
    for (const int x : {20, 21, 50})
    {
        const wxColour grey = Pixel(shown, x, 50);
        EXPECT_NEAR(grey.Red(), 127, 8) << x;
        EXPECT_EQ(grey.Red(), grey.Blue()) << x;
    }
    frame->Destroy();
}

// Every pass draws on the one canvas made by the first.
TEST_F(advFrameShapedTest, PassesShareOneCanvas)
{
    advFrameShaped* frame = NewFrame();
    frame->SetSize(1920, 1080);
    frame->Show();
    frame->ResetMemoryDC();
    const wxBitmap* canvas = frame->GetCanvas();
    ASSERT_NE(canvas, nullptr);
    for (int pass = 0; pass < 10; ++pass)
    {
        frame->SetBkMode(pass % 2 ? advFrameShaped::kModeSolid : advFrameShaped::kModeTransparent);
        frame->ResetMemoryDC();
        frame->ShowMemoryDC();
        EXPECT_EQ(frame->GetCanvas(), canvas) << pass;
    }
    frame->Destroy();
}
} // namespace
