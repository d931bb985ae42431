// Template layouts on real windows: an auto column sized by a button's best
// width, placing, reparenting, and names that leave the registry when their
// window is destroyed.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/weakref.h>

#include "advTemplateConsole.h"
#include "advTemplateWindowsGUI.h"

TEST(AdvTemplateWindowsGUITest, TemplatesMeasurePlaceAndForgetWindows)
{
    // The implementation found comes back however the case ends.
    advTemplateWindows::Hook::Scope kept(advTemplateWindows::Get());
    advTemplateWindowsGUI::Install();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "template");
    auto* panel = new wxPanel(frame);
    auto* button = new wxButton(frame, wxID_ANY, "Valider");
    auto* label = new wxStaticText(frame, wxID_ANY, "Dossard");
    {
        // The template holds windows that belong to the frame, so this block ends it before the
        // frame is destroyed.
        advTemplateConsole tpl;
        advTemplateMatrix* m = tpl.AddMatrix("auto", "auto,1", wxString(), "main");
        ASSERT_NE(tpl.AddCell(button, "A1", "ok", "main", nullptr), nullptr);
        ASSERT_NE(tpl.AddCell(label, "B1", "label", "main", nullptr), nullptr);
        tpl.FitInside(wxRect(5, 5, 400, 200), "main", false);
        const wxSize best = button->GetBestSize();
        EXPECT_EQ(m->GetColumns()[0]->GetConstant(), best.GetWidth());
        EXPECT_EQ(button->GetPosition(), wxPoint(5, 5));
        EXPECT_EQ(button->GetSize().GetWidth(), best.GetWidth());
        // The second column starts where the first ends: with a best width of 80 the label would
        // stand at x = 5 + 80 = 85.
        EXPECT_EQ(label->GetPosition(), wxPoint(5 + best.GetWidth(), 5));
        EXPECT_EQ(tpl.GetWindow("ok"), button);
        EXPECT_EQ(tpl.GetWindowById(button->GetId()), button);
        EXPECT_EQ(tpl.GetObjectSize(button), button->GetSize());

        // The result counts the windows moved, here the button and the label.
        EXPECT_EQ(m->Reparent(panel), 2);
        EXPECT_EQ(button->GetParent(), panel);

        // The weak reference turns null when its window is deleted, so it shows that removing the
        // name also destroyed the label at once.
        wxWeakRef<wxWindow> removed(label);
        EXPECT_TRUE(tpl.RemoveObjectByName("label"));
        EXPECT_FALSE(removed);

        button->Destroy();
        EXPECT_FALSE(tpl.HasObjectName("ok"));
        EXPECT_TRUE(m->GetCells()[0]->GetObject() == nullptr);
        // The matrix still has its cells but no longer a window in them; laying it out again must
        // not touch the deleted ones.
        tpl.FitInside(wxRect(0, 0, 300, 100), "main", true);
    }
    frame->Destroy();
}
