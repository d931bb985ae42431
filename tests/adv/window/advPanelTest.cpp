// The panel base: the "panel" construction kind, template content (compiled
// from a layout file by the template engine) laid out on resize, the rulers
// and the matrix selection from the panel's context menu.
#include <wx/menu.h>

#include "advContext.h"
#include "advDialog.h"
#include "advMenu.h"
#include "advPanel.h"
#include "advTemplateConsole.h"
#include "advTemplateMatrix.h"
#include "advTemplateRuler.h"
#include "luaLibraries.h"
#include "luaTemplate.h"
#include "myLibraries.h"
#include "windowTestSupport.h"

namespace
{
// Adds the template library, which the Lua code in the layout file needs, to the window fixture,
// and gives the tests a panel of known size.
class advPanelTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        myLibraries::Install({"adv_template", "adv_gui"});
        // The opener table is shared by the whole process. Set returns the previous opener, which
        // TearDown puts back so that other tests do not inherit this one.
        m_previousLibrary = luaLibraries::Set(luaLibrary::Template, &luaTemplate::Open);
    }
    void TearDown() override
    {
        luaLibraries::Set(luaLibrary::Template, m_previousLibrary);
        WindowTest::TearDown();
    }

    advPanel* NewPanel(int width, int height)
    {
        // The frame's client area gets the panel's size first, so a layout of the frame does not
        // stretch the panel to another one. The panel is a child of the frame, and the tests do
        // not delete it.
        frame->SetClientSize(width, height);
        advContext context;
        context.SetParent(frame).SetPosition(wxPoint(0, 0)).SetSizeWH(width, height).SetKey("cle");
        return new advPanel(context);
    }

    // A layout of three matrices, the second without name.
    wxString LayoutFile()
    {
        // The first panel element is a decoy: LoadTemplate must pick the one whose name attribute
        // matches. The Lua loop gives each matrix one row and one column, so each one covers the
        // whole area.
        return folder.Write("layout.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                          "<root><panel name=\"other\"/><panel name=\"p\"><lua>"
                                          "for _, name in ipairs({'haut', '', 'bas'}) do\n"
                                          "  local m = template.AddMatrix(tpl, name, 'main')\n"
                                          "  template.AddRow(m, tpl, 'main', '1')\n"
                                          "  template.AddColumn(m, tpl, 'main', '1')\n"
                                          "end</lua></panel></root>");
    }

    static bool Command(wxWindow* window, int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(window);
        return window->GetEventHandler()->ProcessEvent(event);
    }

private:
    luaLibraries::Opener m_previousLibrary = nullptr;
};
} // namespace

TEST_F(advPanelTest, KindCreationAndPanelWithoutTemplate)
{
    ASSERT_TRUE(advContext::HasKind("panel"));
    wxObject* made = advContext::NewByKind("panel");
    // NewByKind only constructs the object; the native window comes with CreateWindow below, which
    // applies the parent and the key from the context.
    ASSERT_TRUE(made);
    auto* byKind = dynamic_cast<advPanel*>(made);
    ASSERT_TRUE(byKind);
    advContext context;
    context.SetParent(frame).SetKey("k1");
    ASSERT_TRUE(context.CreateWindow(byKind));
    EXPECT_EQ(byKind->GetName(), "advPanel");
    EXPECT_EQ(byKind->GetKey(), "k1");
    EXPECT_TRUE(byKind->HasFlag(wxTAB_TRAVERSAL));

    // No template: no menu entries, size events go to the default handling.
    wxMenu menu;
    byKind->AppendContextMenu(&menu);
    EXPECT_EQ(menu.GetMenuItemCount(), 0u);
    wxSizeEvent size(wxSize(10, 10), byKind->GetId());
    size.SetEventObject(byKind);
    byKind->GetEventHandler()->ProcessEvent(size);
    // A skipped event goes on to the default handling. A panel without a template must not swallow
    // its size events.
    EXPECT_TRUE(size.GetSkipped());

    auto* child = new wxPanel(byKind);
    EXPECT_EQ(advPanel::FindPanel(child), byKind);
    EXPECT_EQ(advPanel::FindPanel(frame), nullptr);

    // A page that forgot to override Save does not report success.
    AssertCounter asserts;
    // The base Save raises one assert and returns false, so a missing override shows up at once.
    EXPECT_FALSE(byKind->Save());
    EXPECT_EQ(asserts.Count(), 1);
}

TEST_F(advPanelTest, SmallDisplaysScaleTheFontAndFitSizesToTheTemplate)
{
    advApp* app = advApp::GetApp();
    ASSERT_TRUE(app);
    // The display class belongs to the application, so the option is saved here and restored once
    // the three windows are built. The fonts are read after that, which shows that the scale is
    // applied at construction.
    const int option = app->GetDisplayClassOption();
    advContext context;
    context.SetParent(frame);
    app->SetDisplayClass(advApp::DISPLAY_STANDARD);
    advPanel standard(context);
    app->SetDisplayClass(advApp::DISPLAY_SMALL);
    advPanel small(context);
    advDialog dialog(context);
    app->SetDisplayClass(option);
    const double height = standard.GetFont().GetFractionalPointSize();
    // The factor is 5/6: a 12-point font becomes a 10-point one. The tolerance absorbs the
    // rounding of the fraction.
    EXPECT_NEAR(small.GetFont().GetFractionalPointSize(), height * 0.8333333, 0.01);
    EXPECT_NEAR(dialog.GetFont().GetFractionalPointSize(), height * 0.8333333, 0.01);

    // Fit: the client area takes the template's content size.
    standard.GetTemplate(true)->AddMatrix("-50", "-80,-40", "m", "main");
    standard.Fit();
    EXPECT_EQ(standard.GetClientSize(), wxSize(120, 50));
    EXPECT_EQ(standard.GetTemplate(false)->GetMatrixArray()[0]->GetRect(), wxRect(0, 0, 120, 50));
}

TEST_F(advPanelTest, TemplateFromALayoutFileFollowsResizes)
{
    advPanel* panel = NewPanel(300, 200);
    ASSERT_TRUE(panel->LoadTemplate(LayoutFile(), "root/panel", "name", "p"));
    advTemplateConsole* layout = panel->GetTemplate(false);
    ASSERT_TRUE(layout);
    ASSERT_EQ(layout->GetMatrixArray().size(), 3u);
    panel->SetSize(260, 180);
    panel->SendSizeEvent();
    // The matrices lie on top of each other, each with the full client area; the panel is not
    // divided among them.
    for (advTemplateMatrix* matrix : layout->GetMatrixArray())
        EXPECT_EQ(matrix->GetRect(), wxRect(0, 0, 260, 180));
    EXPECT_FALSE(panel->LoadTemplate(LayoutFile(), "root/panel", "name", "absent"));
}

TEST_F(advPanelTest, RulersAndMatrixSelectionFromTheMenu)
{
    advPanel* panel = NewPanel(300, 200);
    ASSERT_EQ(panel->GetClientSize(), wxSize(300, 200));
    ASSERT_TRUE(panel->LoadTemplate(LayoutFile(), "root/panel", "name", "p"));
    // Refers to the template's own array, so it is valid only while the panel keeps this template.
    const advTemplateMatrixArray& matrices = panel->GetTemplate(false)->GetMatrixArray();

    wxMenu hidden;
    panel->AppendContextMenu(&hidden);
    // While the rulers are hidden, only the entry that shows them is offered; the matrix selection
    // appears with the rulers.
    ASSERT_EQ(hidden.GetMenuItemCount(), 1u);
    EXPECT_EQ(hidden.FindItemByPosition(0)->GetItemLabelText(), "Afficher le Gabarit");
    EXPECT_EQ(hidden.FindItemByPosition(0)->GetId(), advPanel::idShowRulers);
    EXPECT_TRUE(hidden.FindItemByPosition(0)->GetBitmap().IsOk());

    EXPECT_TRUE(Command(panel, advPanel::idShowRulers));
    EXPECT_TRUE(panel->AreRulersShown());
    auto* corner = panel->GetRulerCorner();
    auto* horz = panel->GetRulerHorz();
    auto* ver = panel->GetRulerVer();
    ASSERT_TRUE(corner && horz && ver);
    // The rulers take 24 pixels at the top and at the left. The rest of a 300 x 200 panel is 300 -
    // 24 = 276 by 200 - 24 = 176, and the matrices move to (24, 24).
    EXPECT_EQ(corner->GetRect(), wxRect(0, 0, 24, 24));
    EXPECT_EQ(horz->GetRect(), wxRect(24, 0, 276, 24));
    EXPECT_EQ(ver->GetRect(), wxRect(0, 24, 24, 176));
    for (advTemplateMatrix* matrix : matrices)
        EXPECT_EQ(matrix->GetRect(), wxRect(24, 24, 276, 176));
    // Until one is chosen from the menu, the rulers measure the last matrix.
    EXPECT_EQ(horz->GetMatrix(), matrices.back());

    wxMenu shown;
    panel->AppendContextMenu(&shown);
    ASSERT_EQ(shown.GetMenuItemCount(), 2u);
    wxMenuItem* select = shown.FindItemByPosition(0);
    EXPECT_EQ(select->GetItemLabelText(), L"Sélection Matrice");
    ASSERT_TRUE(select->IsSubMenu());
    const wxMenu* sub = select->GetSubMenu();
    ASSERT_EQ(sub->GetMenuItemCount(), 3u);
    // Numbers start at 1 while identifiers start at idSelectMatrixFirst + 0. A matrix without a
    // name gets no parentheses.
    const char* labels[] = {"Matrice n°1 (haut)", "Matrice n°2", "Matrice n°3 (bas)"};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(sub->FindItemByPosition(i)->GetItemLabelText(), wxString::FromUTF8(labels[i]));
        EXPECT_EQ(sub->FindItemByPosition(i)->GetId(), advPanel::idSelectMatrixFirst + static_cast<int>(i));
    }
    EXPECT_EQ(shown.FindItemByPosition(1)->GetItemLabelText(), "Masquer le Gabarit");
    EXPECT_EQ(shown.FindItemByPosition(1)->GetId(), advPanel::idHideRulers);

    EXPECT_TRUE(Command(panel, advPanel::idSelectMatrixFirst));
    EXPECT_EQ(horz->GetMatrix(), matrices[0]);
    EXPECT_EQ(ver->GetMatrix(), matrices[0]);
    // An offset past the template's matrices changes nothing.
    EXPECT_TRUE(Command(panel, advPanel::idSelectMatrixFirst + 3));
    EXPECT_EQ(horz->GetMatrix(), matrices[0]);
    horz->Update(); // paints with a matrix

    EXPECT_TRUE(Command(panel, advPanel::idHideRulers));
    EXPECT_FALSE(horz->IsShown() || ver->IsShown() || corner->IsShown());
    for (advTemplateMatrix* matrix : matrices)
        EXPECT_EQ(matrix->GetRect(), wxRect(0, 0, 300, 200));
    EXPECT_TRUE(Command(panel, advPanel::idShowRulers));
    // Hiding keeps the ruler windows, and showing them again reuses the same objects, so pointers
    // to them stay valid.
    EXPECT_EQ(panel->GetRulerHorz(), horz);
    EXPECT_EQ(panel->GetRulerCorner(), corner);
    EXPECT_TRUE(horz->IsShown());
}

namespace
{
// A ruler over a matrix of columns 100, 50 and 80 laid out at (24, 24):
// its drawing, its context menu's commands and a border dragged with the
// mouse.
class advTemplateRulerTest : public advPanelTest
{
protected:
    void SetUp() override
    {
        advPanelTest::SetUp();
        // The columns add up to 100 + 50 + 80 = 230 and the rows to 30 + 20 + 40 = 90, exactly the
        // rectangle set below, so no space is left to distribute.
        matrix = tpl.AddMatrix("30c,20c,40c", "100c,50c,80c", wxString(), "g");
        matrix->SetRect(wxRect(24, 24, 230, 90), true);
    }
    void Mouse(wxWindow* window, wxEventType type, int x, bool left)
    {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(x, 5));
        // The button state travels in the event, and this is what tells a drag from a plain move
        // of the pointer.
        event.SetLeftDown(left);
        event.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(event);
    }

    advTemplateConsole tpl;
    // Belongs to tpl and is not deleted here.
    advTemplateMatrix* matrix = nullptr;
};

TEST_F(advTemplateRulerTest, DrawsCellsOffersTheMenuAndDragsBorders)
{
    auto* horz = new advTemplateRulerHorz(frame, matrix);
    auto* corner = new advTemplateRulerCorner(frame, matrix);
    // The ruler starts at x = 24 like the matrix, so position 0 in the ruler is the left edge of
    // column A.
    horz->SetSize(24, 0, 276, 24);
    corner->SetSize(0, 0, 24, 24);
    frame->Show();
    // Reads the drawing from a bitmap, so the pixels do not depend on what the screen shows.
    const wxImage image = horz->Render().ConvertToImage();
    const auto pixel = [&](int x, int y) { return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)); };
    // Borders at 0, 100 and 150 (shared), 230 after C; the fills between.
    for (int x : {0, 100, 150, 230})
        EXPECT_EQ(pixel(x, 3), wxColour(105, 105, 105)) << x;
    // Pixel 99 is the last one of A before the border at 100. The fill has one shade above the
    // divider and another below it; 23 / 2 gives row 11.
    EXPECT_EQ(pixel(99, 3), wxColour(246, 246, 246));
    EXPECT_EQ(pixel(99, 20), wxColour(240, 240, 240));
    EXPECT_EQ(pixel(99, 11), wxColour(160, 160, 160)); // divider at (24 - 1) / 2
    // The label of A is drawn in black around the middle of its cell.
    bool black = false;
    // The exact pixels of a glyph depend on the font, so a band around x = 50, the middle of the
    // 100-pixel cell, is searched for one black pixel.
    for (int x = 40; x < 60 && !black; ++x)
        for (int y = 4; y < 20 && !black; ++y)
            black = pixel(x, y) == *wxBLACK;
    EXPECT_TRUE(black);
    EXPECT_EQ(corner->Render().ConvertToImage().GetRed(0, 10), 0);

    // The caller owns the menu. Position 120 lies in B, which runs from 100 to 150.
    std::unique_ptr<wxMenu> onB(horz->CreateContextMenu(wxPoint(120, 5)));
    ASSERT_TRUE(onB);
    ASSERT_EQ(onB->GetMenuItemCount(), 2u);
    EXPECT_EQ(onB->FindItemByPosition(0)->GetItemLabelText(), "Insertion Colonne B");
    EXPECT_EQ(onB->FindItemByPosition(0)->GetId(), advTemplateRulerHorz::idInsertColumn);
    EXPECT_TRUE(onB->FindItemByPosition(0)->GetBitmap().IsOk());
    EXPECT_EQ(onB->FindItemByPosition(1)->GetItemLabelText(), "Suppression Colonne B");
    // Position 250 is past the last border at 230, so there is no column to delete and only the
    // insertion of the next one, D, is offered.
    std::unique_ptr<wxMenu> past(horz->CreateContextMenu(wxPoint(250, 5)));
    ASSERT_EQ(past->GetMenuItemCount(), 1u);
    EXPECT_EQ(past->FindItemByPosition(0)->GetItemLabelText(), "Insertion Colonne D");
    // The command carries no position; it acts on the column of the menu created last, here D.
    EXPECT_TRUE(Command(horz, advTemplateRulerHorz::idInsertColumn));
    EXPECT_EQ(matrix->GetColumnCount(), 4u);
    matrix->DeleteColumn(3);
    // Lays the three columns out again after the deletion, so that the drag starts from widths
    // 100, 50 and 80.
    matrix->SetRect(wxRect(24, 24, 230, 90), true);

    // Over the border of A and B the pointer becomes the resize cursor.
    Mouse(horz, wxEVT_MOTION, 99, false);
    EXPECT_TRUE(horz->GetCursor().IsOk());
    // A 10-pixel drag, then the release stores the sizes.
    Mouse(horz, wxEVT_LEFT_DOWN, 99, true);
    Mouse(horz, wxEVT_MOTION, 109, true);
    // The drag moves width between the two neighbours only: A goes from 100 to 110 and B from 50
    // to 40, their sum stays 150 and C does not move. The widths already follow before the button
    // is released.
    EXPECT_EQ(matrix->ColumnWidth(0), 110);
    EXPECT_EQ(matrix->ColumnWidth(1), 40);
    Mouse(horz, wxEVT_LEFT_UP, 109, false);
    // -1 means that no border is being dragged.
    EXPECT_EQ(horz->GetModel().GetDragIndex(), -1);
    EXPECT_EQ(matrix->GetColumns()[0]->GetConstant(), 110);
}
} // namespace
