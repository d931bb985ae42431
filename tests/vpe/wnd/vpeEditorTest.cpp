// The page editor window and the banner under a real window library: the
// views each construction kind makes, painting in the four graphics modes
// (pixels of a plain rectangle object), virtual size and zoom, page
// navigation, object events from dispatched mouse events, selection,
// moving and resizing, image insertion, the back buffer rules and the
// banner's embedded editor.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>

#include "advContext.h"
#include "advTemplateConsole.h"
#include "myLibraries.h"
#include "vpeAuiToolBar.h"
#include "vpeBanner.h"
#include "vpeEditor.h"
#include "vpeEditorTestSupport.h"
#include "vpeToolTip.h"
#include "windowTestSupport.h"

namespace
{
TEST_F(VpeEditorTest, EachKindMakesItsView)
{
    vpeEditor fresh(1, 1);
    EXPECT_EQ(fresh.GetMode(), 0);
    EXPECT_EQ(fresh.GetGraphicsMode(), 2);
    EXPECT_EQ(fresh.GetZoom(), 100);
    EXPECT_EQ(fresh.GetZoomMin(), 10);
    EXPECT_EQ(fresh.GetZoomMax(), 1000);
    EXPECT_EQ(fresh.GetZoomStep(), 10);
    EXPECT_FALSE(fresh.IsCreated());

    const struct
    {
        const char* kind;
        int objectType; // of object 0, 0 when the view starts empty
    } cases[] = {{"editor", 0}, {"vpeditor", 0}, {"wndtext", vpeOBJECT_TEXT}, {"wndimage", vpeOBJECT_IMAGE}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        auto* editor = wxDynamicCast(advContext::NewByKind(c.kind), vpeEditor);
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->GetCountObjects(), c.objectType ? 1 : 0);
        if (c.objectType)
        {
            EXPECT_EQ(editor->GetObject(0)->GetType(), c.objectType);
            EXPECT_EQ(editor->GetObject(0)->GetStyle(), 0x01);
            EXPECT_TRUE(editor->GetTemplate(false));
        }
        advContext record;
        record.SetParent(frame).SetSize(wxSize(200, 40));
        ASSERT_TRUE(record.CreateWindow(editor));
        EXPECT_TRUE(editor->IsCreated());
        EXPECT_EQ(editor->GetDocumentMode(), 0);
        EXPECT_EQ(editor->GetGraphicsMode(), 1);
        EXPECT_EQ(editor->GetName(), "vpeEditor");
        EXPECT_EQ(editor->GetWindowStyle() & (wxTAB_TRAVERSAL | wxWANTS_CHARS), wxTAB_TRAVERSAL | wxWANTS_CHARS);
        if (c.objectType)
        {
            // The one object fills the client area, laid out by the template.
            editor->SetSize(200, 40);
            editor->FitInside();
            EXPECT_EQ(editor->GetObject(0)->GetRect().GetSize(), editor->GetClientSize());
        }
    }
    // A text window made for a record and styled by a context.
    vpeContext style(1);
    style.SetTextObject("Titre").SetObjStyle(0x01);
    advContext textRecord;
    textRecord.SetParent(frame);
    vpeEditor* titled = vpeEditor::CreateTextWindow(textRecord, &style);
    ASSERT_TRUE(titled && titled->IsCreated());
    ASSERT_TRUE(titled->GetObjectText(0));
    EXPECT_EQ(static_cast<vpeObjectText*>(titled->GetObjectText(0))->GetText(), "Titre");

    auto* banner = wxDynamicCast(advContext::NewByKind("banner"), vpeBanner);
    ASSERT_TRUE(banner);
    advContext record;
    record.SetParent(frame);
    ASSERT_TRUE(record.CreateWindow(banner));
    EXPECT_EQ(banner->GetName(), "vpeBanner");
    EXPECT_EQ(banner->GetEditor()->GetParent(), banner);
    EXPECT_EQ(banner->GetEditor()->GetDocumentMode(), 0);
    EXPECT_EQ(banner->GetEditor()->GetGraphicsMode(), 1);
}

TEST_F(VpeEditorTest, GraphicsModesPaintTheRectangle)
{
    const std::string white = "#FFFFFF", blue = "#0000FF";
    // Window canvas: document units are pixels.
    vpeEditor* editor = MakeEditor(0, 1);
    editor->GetEngine()->SetTotalSize(wxSize(200, 100));
    AddRect(editor, wxRect(10, 10, 50, 30));
    const wxSize client = editor->GetClientSize();
    for (int mode : {0, 1, 2})
    {
        SCOPED_TRACE(mode);
        wxBitmap bitmap(client.GetWidth(), client.GetHeight());
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxBLUE_BRUSH);
        dc.Clear();
        editor->SetGraphicsMode(mode);
        editor->Draw(dc);
        EXPECT_EQ(Dark(dc, 30, 10), mode != 0);
        EXPECT_EQ(Dark(dc, 59, 25), mode != 0);
        if (mode == 0)
        {
            EXPECT_EQ(Pixel(dc, 30, 10), blue);
        }
        EXPECT_EQ(Pixel(dc, 30, 20), mode == 0 ? blue : white);
        // Double buffering: white page of the total size on a grey surround.
        const std::string outside = Pixel(dc, 300, 200);
        if (mode == 2)
        {
            EXPECT_EQ(Pixel(dc, 150, 80), white);
            EXPECT_EQ(outside, Hex(wxGREY_BRUSH->GetColour()));
        }
        else
            EXPECT_EQ(outside, blue);
    }
    // Mode 3 draws into the back buffer, cleared to the transparent colour.
    EXPECT_TRUE(editor->SetGraphicsMode(3, 120, 80));
    {
        wxBitmap bitmap(client.GetWidth(), client.GetHeight());
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxBLUE_BRUSH);
        dc.Clear();
        editor->Draw(dc);
        EXPECT_EQ(Pixel(dc, 30, 10), blue);
    }
    wxMemoryDC* buffer = editor->GetEngine()->GetBufferDC();
    ASSERT_TRUE(buffer);
    EXPECT_TRUE(Dark(*buffer, 30, 10));
    EXPECT_EQ(Pixel(*buffer, 30, 20), white);
    EXPECT_EQ(Pixel(*buffer, 100, 70), "#FF0080");

    // A paged document at 96 dots per inch: 254 tenths of a millimetre are 96 pixels.
    vpeEditor* paged = MakeEditor(1, 1);
    paged->GetEngine()->SetResolution(96);
    AddRect(paged, wxRect(0, 0, 254, 254));
    wxBitmap bitmap(client.GetWidth(), client.GetHeight());
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxBLUE_BRUSH);
    dc.Clear();
    paged->Draw(dc);
    // Units 0 to 253 cover pixels 0 to 96 (253 x 96 / 254 rounds to 96).
    EXPECT_TRUE(Dark(dc, 96, 50));
    EXPECT_EQ(Pixel(dc, 97, 50), blue);
}

TEST_F(VpeEditorTest, VirtualSizeAndZoom)
{
    vpeEditor* editor = MakeEditor(0, 1);
    editor->GetEngine()->SetTotalSize(wxSize(1000, 2000));
    editor->SetZoom(200);
    EXPECT_EQ(editor->GetVirtualSize(), wxSize(2000, 4000));
    EXPECT_EQ(Take(), (std::vector<Seen>{{VIRTUAL_SIZE_CHANGED, editor->GetId()}, {ZOOM_CHANGED, editor->GetId()}}));
    EXPECT_EQ(lastInt, -1);
    editor->SetZoom(5000);
    EXPECT_EQ(editor->GetZoom(), 1000);

    // Control + wheel steps the zoom, inside the range.
    const struct
    {
        int from, rotation, to;
    } wheel[] = {{100, 120, 110}, {110, 120, 120}, {10, -120, 10}, {1000, 120, 1000}};
    for (const auto& w : wheel)
    {
        editor->SetZoom(w.from);
        Send(editor, wxEVT_MOUSEWHEEL, wxPoint(5, 5), false, true, w.rotation);
        EXPECT_EQ(editor->GetZoom(), w.to) << w.from << " " << w.rotation;
    }

    // Fitting: the truncated ratio of the client to the total size (the
    // client is read before each call: scroll bars come and go with the zoom).
    wxSize client = editor->GetClientSize();
    editor->ZoomFitWidth();
    EXPECT_EQ(editor->GetZoom(), std::max(10, 100 * client.GetWidth() / 1000));
    client = editor->GetClientSize();
    editor->ZoomFitHeight();
    EXPECT_EQ(editor->GetZoom(), std::max(10, 100 * client.GetHeight() / 2000));
    client = editor->GetClientSize();
    editor->ZoomFitPage();
    EXPECT_EQ(editor->GetZoom(),
              std::max(10, std::min(100 * client.GetHeight() / 2000, 100 * client.GetWidth() / 1000)));

    // Scroll notices are queued: listeners read the position after the scroll.
    Take();
    wxScrollWinEvent scroll(wxEVT_SCROLLWIN_THUMBTRACK, 40, wxVERTICAL);
    scroll.SetEventObject(editor);
    editor->GetEventHandler()->ProcessEvent(scroll);
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(PumpUntil([this] { return !seen.empty(); }, 5));
    EXPECT_EQ(Take(), (std::vector<Seen>{{SCROLL_VERTICAL, editor->GetId()}}));
    // Progress messages carry their integer and text; handled gives true.
    EXPECT_TRUE(editor->OpenProgressBar("Calcul", 100));
    EXPECT_EQ(lastInt, 100);

    // After the close event nothing is sent and the virtual size stays.
    Take();
    wxCloseEvent close(wxEVT_CLOSE_WINDOW, editor->GetId());
    close.SetEventObject(editor);
    close.SetCanVeto(true);
    editor->GetEventHandler()->ProcessEvent(close);
    EXPECT_FALSE(editor->IsCreated());
    editor->SetZoom(300);
    EXPECT_TRUE(Take().empty());
}

TEST_F(VpeEditorTest, FitsAndTheZoomedPage)
{
    // A client of 500 x 400 that scroll bars do not shrink.
    vpeEditor* editor = MakeEditor(0, 1, wxSize(500, 400));
    editor->ShowScrollbars(wxSHOW_SB_NEVER, wxSHOW_SB_NEVER);
    ASSERT_EQ(editor->GetClientSize(), wxSize(500, 400));
    editor->GetEngine()->SetTotalSize(wxSize(1000, 2000));
    editor->ZoomFitPage();
    EXPECT_EQ(editor->GetZoom(), 20);
    editor->ZoomFitWidth();
    EXPECT_EQ(editor->GetZoom(), 50);
    editor->ZoomFitHeight();
    EXPECT_EQ(editor->GetZoom(), 20);
    for (int zoom : {0, 1000000})
    {
        editor->SetZoom(zoom);
        EXPECT_EQ(editor->GetZoom(), zoom ? 1000 : 10);
    }

    // An A4 page at 96 dots per inch is 794 x 1123 pixels; at 150 %
    // 1191 x 1685, white on the grey surround.
    // A client larger than the page shows its edges.
    vpeEditor* paged = MakeEditor(1, 2, wxSize(1300, 1800));
    paged->GetEngine()->SetResolution(96);
    paged->SetPaperSize(paged->GetPaperSize());
    paged->SetZoom(150);
    ASSERT_EQ(paged->GetZoomedTotalSize(), wxSize(1191, 1685));
    EXPECT_EQ(paged->GetVirtualSize(), wxSize(1300, 1800)); // never below the client
    const wxSize client = paged->GetClientSize();
    ASSERT_EQ(client, wxSize(1300, 1800));
    wxBitmap bitmap(client.GetWidth(), client.GetHeight());
    wxMemoryDC dc(bitmap);
    paged->Draw(dc);
    const std::string white = "#FFFFFF", grey = Hex(wxGREY_BRUSH->GetColour());
    EXPECT_EQ(Pixel(dc, 1190, 50), white);
    EXPECT_EQ(Pixel(dc, 1191, 50), grey);
    EXPECT_EQ(Pixel(dc, 50, 1684), white);
    EXPECT_EQ(Pixel(dc, 50, 1685), grey);
}

TEST_F(VpeEditorTest, PageNavigation)
{
    vpeEditor* editor = MakeEditor(1, 2);
    editor->GetContainer()->GetPage(3);
    const int id = editor->GetId();
    EXPECT_FALSE(editor->SetPagePreview(0));
    EXPECT_FALSE(editor->SetPagePreview(4));
    EXPECT_TRUE(Take().empty());
    editor->NextPage();
    EXPECT_EQ(editor->GetPagePreview(), 2);
    editor->LastPage();
    EXPECT_EQ(editor->GetPagePreview(), 3);
    EXPECT_EQ(Take(), (std::vector<Seen>{{PAGE_CHANGED, id}, {PAGE_CHANGED, id}}));
    editor->NextPage();
    editor->LastPage();
    Send(editor, wxEVT_MOUSEWHEEL, wxPoint(5, 5), false, false, -120);
    EXPECT_EQ(editor->GetPagePreview(), 3);
    EXPECT_TRUE(Take().empty());
    Send(editor, wxEVT_MOUSEWHEEL, wxPoint(5, 5), false, false, 120);
    EXPECT_EQ(editor->GetPagePreview(), 2);
    editor->FirstPage();
    EXPECT_EQ(editor->GetPagePreview(), 1);
    Take();
    editor->PreviousPage();
    editor->FirstPage();
    Send(editor, wxEVT_MOUSEWHEEL, wxPoint(5, 5), false, false, 120);
    EXPECT_TRUE(Take().empty());
    Send(editor, wxEVT_MOUSEWHEEL, wxPoint(5, 5), false, false, -120);
    EXPECT_EQ(editor->GetPagePreview(), 2);
}

TEST_F(VpeEditorTest, HoverPressAndReleaseInPreview)
{
    vpeEditor* editor = MakeEditor(0, 1);
    const int a = AddRect(editor, wxRect(10, 10, 40, 40))->GetId();
    const int b = AddRect(editor, wxRect(60, 10, 40, 40))->GetId();
    Send(editor, wxEVT_MOTION, wxPoint(20, 20));
    EXPECT_EQ(Take(), (std::vector<Seen>{{OBJECT_MOUSE_MOVE, a}, {OBJECT_ENTER, a}}));
    EXPECT_EQ(lastInt, editor->GetId());
    Send(editor, wxEVT_MOTION, wxPoint(70, 20));
    EXPECT_EQ(Take(), (std::vector<Seen>{{OBJECT_MOUSE_MOVE, b}, {OBJECT_LEAVE, a}, {OBJECT_ENTER, b}}));
    Send(editor, wxEVT_MOTION, wxPoint(80, 30));
    EXPECT_EQ(Take(), (std::vector<Seen>{{OBJECT_MOUSE_MOVE, b}}));
    Send(editor, wxEVT_LEFT_DOWN, wxPoint(80, 30), true);
    Send(editor, wxEVT_LEFT_UP, wxPoint(80, 30));
    Send(editor, wxEVT_LEFT_DCLICK, wxPoint(80, 30));
    EXPECT_EQ(Take(), (std::vector<Seen>{{OBJECT_LEFT_DOWN, b}, {OBJECT_LEFT_UP, b}, {OBJECT_LEFT_DCLICK, b}}));
    Send(editor, wxEVT_LEAVE_WINDOW, wxPoint(500, 30));
    EXPECT_EQ(Take(), (std::vector<Seen>{{OBJECT_LEAVE, b}}));
    // On empty paper: a press without object, a release without event.
    Send(editor, wxEVT_MOTION, wxPoint(200, 200));
    Take();
    Send(editor, wxEVT_LEFT_DOWN, wxPoint(200, 200), true);
    Send(editor, wxEVT_LEFT_UP, wxPoint(200, 200));
    EXPECT_EQ(Take(), (std::vector<Seen>{{OBJECT_LEFT_DOWN, -1}}));
    // The context menu names the object under the point.
    wxContextMenuEvent menu(wxEVT_CONTEXT_MENU, editor->GetId(), editor->ClientToScreen(wxPoint(20, 20)));
    editor->GetEventHandler()->ProcessEvent(menu);
    EXPECT_EQ(Take(), (std::vector<Seen>{{OBJECT_CONTEXT_MENU, a}}));

    // Every object under a point, every object of a group.
    AddRect(editor, wxRect(30, 30, 40, 40))->SetGroupId(7);
    editor->GetObject(b)->SetGroupId(7);
    std::vector<vpeObject*> found;
    EXPECT_EQ(editor->GetObjectsAt(40, 40, found), 2);
    EXPECT_EQ(found[0]->GetId(), a);
    EXPECT_EQ(editor->GetObjectsOfGroup(7, found), 4);
    EXPECT_EQ(found[2]->GetId(), b);
    // Emptying the document forgets the hovered object.
    Send(editor, wxEVT_MOTION, wxPoint(20, 20));
    EXPECT_EQ(editor->GetEngine()->GetHoveredObjectId(), a);
    editor->GetEngine()->RemoveAllPages();
    EXPECT_EQ(editor->GetEngine()->GetHoveredObjectId(), -1);
    Take();

    // Mode changes: only the notified one is sent.
    EXPECT_EQ(editor->SetMode(3, false), 3);
    EXPECT_TRUE(Take().empty());
    editor->SetMode(1, true);
    EXPECT_EQ(Take(), (std::vector<Seen>{{EDITOR_MODE, editor->GetId()}}));
}

TEST_F(VpeEditorTest, EditModeSelectsMovesAndResizes)
{
    vpeEditor* editor = MakeEditor(0, 1);
    vpeObject* a = AddRect(editor, wxRect(10, 10, 40, 40));
    vpeObject* b = AddRect(editor, wxRect(60, 10, 40, 40));
    vpeObject* c = AddRect(editor, wxRect(120, 100, 60, 40));
    editor->SetMode(1, false);
    editor->SelectObject(a, true, true);
    editor->SelectObject(b, true, true);
    Take();
    // A press on an unselected object makes it the only one, focused.
    Send(editor, wxEVT_LEFT_DOWN, wxPoint(150, 120), true);
    EXPECT_EQ(editor->GetSelectedCount(), 1);
    EXPECT_EQ(editor->GetObjectFocus(), c);
    EXPECT_EQ(Take(), (std::vector<Seen>{{OBJECT_FOCUS, c->GetId()}, {SELECTION_CHANGED, -1}}));
    // Control + press on a selected, non-focused object takes it out alone.
    editor->SelectObject(a, true, true);
    editor->SelectObject(c, true, true);
    Take();
    Send(editor, wxEVT_LEFT_DOWN, wxPoint(20, 20), true, true);
    EXPECT_FALSE(editor->IsSelected(a));
    EXPECT_EQ(editor->GetObjectFocus(), c);
    EXPECT_EQ(Take(), (std::vector<Seen>{{SELECTION_CHANGED, -1}}));
    // Control + press on the focused one: out, and no focus.
    Send(editor, wxEVT_LEFT_DOWN, wxPoint(150, 120), true, true);
    EXPECT_EQ(editor->GetObjectFocus(), nullptr);
    EXPECT_EQ(Take(), (std::vector<Seen>{{OBJECT_FOCUS, -1}, {SELECTION_CHANGED, -1}}));

    // Dragging the body of the focused object moves the whole selection.
    editor->SelectObject(a, true, false);
    editor->SelectObject(c, true, true);
    Send(editor, wxEVT_MOTION, wxPoint(150, 120));
    EXPECT_EQ(editor->GetActiveHandle(), 0);
    Send(editor, wxEVT_LEFT_DOWN, wxPoint(150, 120), true);
    Send(editor, wxEVT_MOTION, wxPoint(180, 100), true);
    EXPECT_EQ(c->GetRect(), wxRect(150, 80, 60, 40));
    EXPECT_EQ(a->GetRect(), wxRect(40, -10, 40, 40));
    EXPECT_EQ(b->GetRect(), wxRect(60, 10, 40, 40));
    // Its right handle dragged to x = 500: w = 500 - x + 1.
    Send(editor, wxEVT_LEFT_UP, wxPoint(180, 100));
    Send(editor, wxEVT_MOTION, wxPoint(209, 100));
    EXPECT_EQ(editor->GetActiveHandle(), 2);
    Send(editor, wxEVT_LEFT_DOWN, wxPoint(209, 100), true);
    Send(editor, wxEVT_MOTION, wxPoint(500, 100), true);
    EXPECT_EQ(c->GetRect(), wxRect(150, 80, 500 - 150 + 1, 40));
    // The top-left corner moves the top and left sides.
    Send(editor, wxEVT_LEFT_UP, wxPoint(500, 100));
    Send(editor, wxEVT_MOTION, wxPoint(151, 81));
    EXPECT_EQ(editor->GetActiveHandle(), 9);
    Send(editor, wxEVT_LEFT_DOWN, wxPoint(151, 81), true);
    Send(editor, wxEVT_MOTION, wxPoint(160, 90), true);
    EXPECT_EQ(c->GetRect(), wxRect(160, 90, 351 - 10, 30));
    // The right side dragged past the left one swaps with it and the drag
    // goes on with the left side.
    Send(editor, wxEVT_LEFT_UP, wxPoint(160, 90));
    Send(editor, wxEVT_MOTION, wxPoint(500, 105));
    EXPECT_EQ(editor->GetActiveHandle(), 2);
    Send(editor, wxEVT_LEFT_DOWN, wxPoint(500, 105), true);
    Send(editor, wxEVT_MOTION, wxPoint(100, 105), true);
    EXPECT_EQ(c->GetRect(), wxRect(100, 90, 61, 30));
    EXPECT_EQ(editor->GetActiveHandle(), 8);
    Send(editor, wxEVT_MOTION, wxPoint(120, 105), true);
    EXPECT_EQ(c->GetRect(), wxRect(120, 90, 41, 30));
    Send(editor, wxEVT_MOTION, wxPoint(160, 105), true);
    EXPECT_EQ(c->GetRect(), wxRect(160, 90, 1, 30));

    // Alignment on the focused object.
    editor->AlignLeft();
    EXPECT_EQ(a->GetRect().x, 160);
    editor->AlignBottom();
    EXPECT_EQ(a->GetRect().GetBottom(), c->GetRect().GetBottom());
}

TEST_F(VpeEditorTest, ImageInsertionAndEditableGroups)
{
    vpeEditor* editor = MakeEditor(0, 1);
    // Without a template there is no layer for the image: nothing is
    // inserted, the editor goes back to editing.
    editor->SetMode(3, false);
    Send(editor, wxEVT_LEFT_DOWN, wxPoint(1000, 800), true);
    EXPECT_EQ(editor->GetCountObjects(), 0);
    EXPECT_EQ(editor->GetMode(), 1);
    advTemplateConsole* layout = editor->GetTemplate(true);
    editor->SetMode(3, false);
    Send(editor, wxEVT_LEFT_DOWN, wxPoint(1000, 800), true);
    ASSERT_EQ(editor->GetCountObjects(), 1);
    vpeObject* image = editor->GetObject(0);
    EXPECT_EQ(image->GetType(), vpeOBJECT_IMAGE);
    EXPECT_EQ(image->GetRect(), wxRect(900, 700, 200, 200));
    EXPECT_EQ(editor->GetMode(), 1);
    EXPECT_TRUE(Take().empty());

    // With an editable group only its objects are picked; another one
    // clears the selection.
    vpeObject* other = AddRect(editor, wxRect(10, 10, 40, 40));
    other->SetGroupId(layout->GetGroupId("body"));
    editor->SelectObject(other, true, false);
    editor->SetEditableGroup("layer_1");
    Send(editor, wxEVT_LEFT_DOWN, wxPoint(20, 20), true);
    EXPECT_EQ(editor->GetSelectedCount(), 0);
    other->SetGroupId(layout->GetGroupId("layer_1"));
    Send(editor, wxEVT_LEFT_DOWN, wxPoint(20, 20), true);
    EXPECT_TRUE(editor->IsSelected(other));
    // An image inserted now joins the editable layer.
    editor->SetMode(3, false);
    Send(editor, wxEVT_LEFT_DOWN, wxPoint(500, 500), true);
    ASSERT_EQ(editor->GetLastObject()->GetType(), vpeOBJECT_IMAGE);
    EXPECT_EQ(editor->GetLastObject()->GetGroupId(), layout->GetGroupId("layer_1"));
    EXPECT_EQ(editor->GetLastObjectRect(), wxRect(400, 400, 200, 200));
}

TEST_F(VpeEditorTest, MemoryModeIgnoresTheMouseButNotTheWheel)
{
    vpeEditor* editor = MakeEditor(0, 3);
    editor->GetContainer()->GetPage(2);
    AddRect(editor, wxRect(10, 10, 40, 40));
    Send(editor, wxEVT_MOTION, wxPoint(20, 20));
    Send(editor, wxEVT_LEFT_DOWN, wxPoint(20, 20), true);
    Send(editor, wxEVT_LEFT_UP, wxPoint(20, 20));
    EXPECT_TRUE(Take().empty());
    Send(editor, wxEVT_MOUSEWHEEL, wxPoint(20, 20), false, false, -120);
    EXPECT_EQ(editor->GetPagePreview(), 2);
}

TEST_F(VpeEditorTest, BackBufferRules)
{
    vpeEditor* editor = MakeEditor(0, 1);
    vpeEditorEngine* engine = editor->GetEngine();
    ASSERT_TRUE(editor->ResizeMemoryDC(100, 50));
    engine->ClearBuffer();
    wxMemoryDC* buffer = engine->GetBufferDC();
    buffer->SetPen(*wxTRANSPARENT_PEN);
    buffer->SetBrush(*wxGREEN_BRUSH);
    buffer->DrawRectangle(50, 0, 50, 50);
    // The same size again keeps the buffer and its content.
    EXPECT_FALSE(editor->ResizeMemoryDC(100, 50));
    EXPECT_EQ(engine->GetBufferDC(), buffer);
    EXPECT_EQ(Pixel(*buffer, 75, 25), Hex(*wxGREEN));
    EXPECT_EQ(engine->GetPageWidth(), 100);

    // A client twice the buffer: rescaled with the scale flag.
    wxBitmap target(200, 100);
    wxMemoryDC dc(target);
    dc.SetBackground(*wxBLUE_BRUSH);
    dc.Clear();
    engine->SetScale(true);
    engine->PaintBuffer(dc, wxRect(0, 0, 200, 100), wxRect(0, 0, 100, 50));
    EXPECT_EQ(Pixel(dc, 150, 50), Hex(*wxGREEN));
    EXPECT_EQ(Pixel(dc, 50, 50), "#FF0080");
    // Without it: copied 1:1 at the client's origin.
    dc.Clear();
    engine->SetScale(false);
    engine->PaintBuffer(dc, wxRect(10, 10, 200, 100), wxRect(0, 0, 100, 50));
    EXPECT_EQ(Pixel(dc, 85, 35), Hex(*wxGREEN));
    EXPECT_EQ(Pixel(dc, 150, 50), Hex(*wxBLUE));
    // Filling a rectangle with the transparent colour.
    editor->ResetMemoryDC(wxRect(50, 0, 10, 10));
    EXPECT_EQ(Pixel(*buffer, 55, 5), "#FF0080");
    // An object redrawn at once goes into the buffer.
    vpeObject* object = AddRect(editor, wxRect(5, 5, 20, 20));
    engine->RedrawObject(object, false);
    EXPECT_TRUE(Dark(*buffer, 15, 5));
    EXPECT_EQ(Pixel(*buffer, 15, 15), "#FFFFFF");
    EXPECT_EQ(Pixel(*buffer, 3, 3), "#FF0080");
    // Refreshing a selected object repaints it into the buffer with its
    // focus handles.
    editor->SelectObject(object, true, false);
    object->Refresh(true);
    EXPECT_EQ(Pixel(*buffer, 3, 3), Hex(*wxYELLOW));
    EXPECT_TRUE(editor->ResizeMemoryDC(40, 20));
    EXPECT_EQ(engine->GetBufferSize(), wxSize(40, 20));
}

TEST_F(VpeEditorTest, BannerEditorFollowsItsSizeAndHighlightsTheHoveredObject)
{
    advContext record;
    record.SetParent(frame).SetSize(wxSize(300, 60));
    auto* banner = new vpeBanner(record);
    vpeEditor* editor = banner->GetEditor();
    // Its size events give the editor the banner's client area.
    banner->SetSize(320, 70);
    EXPECT_TRUE(PumpUntil([&] { return editor->GetSize() == banner->GetClientSize(); }, 5));
    EXPECT_EQ(banner->GetClientSize(), wxSize(320, 70));

    vpeContext& base = *editor->GetContext();
    base.SetType(vpeOBJECT_TEXT).SetRect(0, 0, 100, 60).SetBackgroundColorStart(vpeColor(10, 20, 30));
    base.SetBackgroundColorEnd(vpeColor(200, 210, 220));
    auto* first = static_cast<vpeObjectFrame*>(editor->CreateObject(base));
    base.SetRect(150, 0, 100, 60);
    auto* second = static_cast<vpeObjectFrame*>(editor->CreateObject(base));
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(banner->AddToolTipText(nullptr, "x", ""));
    EXPECT_TRUE(banner->AddToolTipText(first, "premier", ""));
    EXPECT_TRUE(banner->AddToolTipTemplate(second, "./res/res_chrono.xml", "root/tooltip", "name", "chrono_feu"));
    ASSERT_TRUE(banner->GetToolTipEntry("1"));
    EXPECT_TRUE(banner->GetToolTipEntry("1")->fromTemplate);
    // The contents live in the banner's tooltip window, under the ids.
    vpeToolTip* toolTip = banner->GetToolTip(false);
    ASSERT_NE(toolTip, nullptr);
    EXPECT_EQ(toolTip->GetParent(), banner);
    EXPECT_TRUE(toolTip->GetChunk("0").Contains("premier"));
    EXPECT_FALSE(toolTip->GetChunk("1").empty());

    Send(editor, wxEVT_MOTION, wxPoint(160, 10));
    EXPECT_EQ(second->GetBackgroundColorStart(), vpeColor(200, 210, 220));
    EXPECT_EQ(banner->GetToolTipShown(), "1");
    EXPECT_EQ(banner->GetToolTipDelay(), 500);
    EXPECT_TRUE(toolTip->IsPending());
    EXPECT_FALSE(toolTip->IsShown());
    Send(editor, wxEVT_MOTION, wxPoint(10, 10));
    EXPECT_EQ(second->GetBackgroundColorStart(), vpeColor(10, 20, 30));
    EXPECT_EQ(first->GetBackgroundColorStart(), vpeColor(200, 210, 220));
    EXPECT_EQ(banner->GetToolTipShown(), "0");
    EXPECT_TRUE(toolTip->IsPending());
    // Once the delay has passed the window shows; leaving hides it.
    EXPECT_TRUE(PumpUntil([toolTip] { return toolTip->IsShown(); }, 5));
    Send(editor, wxEVT_LEAVE_WINDOW, wxPoint(500, 10));
    EXPECT_EQ(first->GetBackgroundColorStart(), vpeColor(10, 20, 30));
    EXPECT_EQ(banner->GetToolTipShown(), "");
    EXPECT_FALSE(toolTip->IsPending());
    EXPECT_FALSE(toolTip->IsShown());
}
TEST_F(VpeEditorTest, ToolBarStripContentAndItsStack)
{
    advContext record;
    record.SetParent(frame).SetSize(wxSize(500, 40));
    auto* bar = new vpeAuiToolBar(record);
    vpeEditor* editor = bar->GetEditor();
    ASSERT_TRUE(editor->IsCreated());
    ASSERT_EQ(editor->GetCountObjects(), 2);
    auto* text = static_cast<vpeObjectText*>(editor->GetObjectText(0));
    ASSERT_TRUE(text && editor->GetObjectImage(1));
    EXPECT_EQ(text->GetFontRecord().face, "Calibri");
    EXPECT_EQ(text->GetFontRecord().size, 14);
    EXPECT_EQ(text->GetFontRecord().weight, 92);
    EXPECT_EQ(text->GetRect(), wxRect(1, 1, 700, 30));
    EXPECT_EQ(editor->GetObject(1)->GetRect(), wxRect(4, 0, 32, 32));
    EXPECT_EQ(editor->GetZoomStep(), 0);
    EXPECT_TRUE(wxDynamicCast(bar, wxAuiToolBar)->GetArtProvider() != nullptr);
    const vpeToolBarContent initial = bar->GetContent();

    // Text only: colours, direction and icon stay.
    vpeToolBarContent content;
    content.text = "12 dossards";
    bar->SetContent(content);
    vpeToolBarContent now = bar->GetContent();
    EXPECT_EQ(now.text, "12 dossards");
    EXPECT_EQ(now.backgroundStart, initial.backgroundStart);
    EXPECT_EQ(now.textColour, initial.textColour);
    EXPECT_EQ(now.image, "");

    // Saved, changed to a solid red with an icon and a white text, restored.
    EXPECT_EQ(bar->PushContent(), 0);
    content.text = "Autre";
    content.image = "vpe32x32_preview.png";
    content.backgroundStart = *wxRED;
    content.backgroundEnd = wxNullColour;
    content.textColour = *wxWHITE;
    bar->SetContent(content);
    now = bar->GetContent();
    EXPECT_EQ(now.image, "vpe32x32_preview.png");
    EXPECT_FALSE(now.backgroundEnd.IsOk());
    EXPECT_EQ(text->GetFontColor(), *wxWHITE);
    // A solid background paints the start colour under the content.
    wxBitmap bitmap(500, 40);
    wxMemoryDC dc(bitmap);
    bar->PaintStrip(dc, wxRect(0, 0, 500, 40));
    EXPECT_EQ(Pixel(dc, 450, 20), Hex(*wxRED));
    // Solid green, then white to black downwards.
    vpeToolBarContent colours;
    colours.text = "Autre";
    colours.backgroundStart = *wxGREEN;
    bar->SetContent(colours);
    bar->PaintStrip(dc, wxRect(0, 0, 500, 40));
    EXPECT_EQ(Pixel(dc, 450, 2), Hex(*wxGREEN));
    EXPECT_EQ(Pixel(dc, 450, 38), Hex(*wxGREEN));
    colours.backgroundStart = *wxWHITE;
    colours.backgroundEnd = *wxBLACK;
    colours.direction = wxSOUTH;
    bar->SetContent(colours);
    bar->PaintStrip(dc, wxRect(0, 0, 500, 40));
    wxColour top, bottom;
    dc.GetPixel(450, 0, &top);
    dc.GetPixel(450, 39, &bottom);
    EXPECT_GT(top.Red(), 240);
    EXPECT_LT(bottom.Red(), 15);
    EXPECT_EQ(top.Red(), top.Blue());
    EXPECT_TRUE(bar->PopContent());
    now = bar->GetContent();
    EXPECT_EQ(now.text, "12 dossards");
    EXPECT_EQ(now.backgroundStart, initial.backgroundStart);
    EXPECT_EQ(now.backgroundEnd, initial.backgroundEnd);
    EXPECT_EQ(now.direction, wxSOUTH);
    EXPECT_FALSE(bar->PopContent());
    content = vpeToolBarContent();
    bar->SetContent(content);
    EXPECT_EQ(bar->GetContent().text, "");
}
} // namespace
