// The message dialog: its icon, the hosted panel's small tools and lines,
// and the close command hiding it.
#include <wx/toolbar.h>

#include "advBitmap.h"
#include "advContext.h"
#include "advDialogMessage.h"
#include "advGridMessage.h"
#include "advPanelMessage.h"
#include "dialogTestSupport.h"

namespace
{
class advDialogMessageTest : public DialogTest
{
protected:
    // The icon's pixels, to compare with a picture's.
    static wxImage Pixels(const wxIcon& icon)
    {
        wxBitmap bitmap;
        bitmap.CopyFromIcon(icon);
        return bitmap.ConvertToImage();
    }
    static bool SamePixels(const wxImage& a, const wxImage& b)
    {
        return a.IsOk() && b.IsOk() && a.GetSize() == b.GetSize() &&
               std::equal(a.GetData(), a.GetData() + a.GetWidth() * a.GetHeight() * 3, b.GetData());
    }
};
} // namespace

TEST_F(advDialogMessageTest, PanelLinesAndTheCloseCommand)
{
    advDialogMessage dialog(advContext().SetParent(frame).SetLabel("Messages").SetSizeWH(500, 300));
    EXPECT_TRUE(SamePixels(Pixels(dialog.GetIcon()), wxImage("./res/32x32_message.png", wxBITMAP_TYPE_PNG)));
    advDialogMessage named(advContext().SetParent(frame).SetIcon("32x32_calc.png"));
    EXPECT_TRUE(SamePixels(Pixels(named.GetIcon()), wxImage("./res/32x32_calc.png", wxBITMAP_TYPE_PNG)));

    advPanelMessage* panel = dialog.GetPanelMessage();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetParent(), &dialog);
    ASSERT_NE(panel->GetToolBar(), nullptr);
    EXPECT_EQ(panel->GetToolBar()->GetToolBitmapSize(), wxSize(16, 16)); // small tools
    panel->AddLine("Import en cours", advMESSAGE_INFO);
    panel->AddLine("Fichier absent", advMESSAGE_ERROR);
    wxString text;
    int type = 0;
    ASSERT_TRUE(panel->GetLastLine(text, type));
    EXPECT_EQ(text, "Fichier absent");
    EXPECT_EQ(type, advMESSAGE_ERROR);
    EXPECT_EQ(panel->GetGrid()->GetNumberRows(), 2);

    // Another command leaves the dialog shown; the close command hides it.
    dialog.Show();
    wxCommandEvent other(wxEVT_MENU, wxID_CLOSE + 1);
    dialog.OnClose(other);
    EXPECT_TRUE(dialog.IsShown());
    Command(dialog, wxID_CLOSE + 1);
    EXPECT_TRUE(dialog.IsShown());
    EXPECT_TRUE(Command(dialog, wxID_CLOSE));
    EXPECT_FALSE(dialog.IsShown());
}
