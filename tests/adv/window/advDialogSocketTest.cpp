// The socket client and server dialogs built from the shipped panels: the
// activation box greys the fields out, "Valider" needs the address and the
// port of a client, only the port of a server.
#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include "advContext.h"
#include "advDialogSocket.h"
#include "dialogTestSupport.h"

namespace
{
class advDialogSocketTest : public DialogTest
{
protected:
    // The box clicked: its new state, then its event.
    static void Click(advDialogSocketBase& dialog, bool checked)
    {
        auto* box = dialog.GetTemplateObject<wxCheckBox>("activation");
        ASSERT_NE(box, nullptr);
        box->SetValue(checked);
        wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
        event.SetEventObject(box);
        event.SetInt(checked);
        box->GetEventHandler()->ProcessEvent(event);
    }
};
} // namespace

TEST_F(advDialogSocketTest, AServerNeedsOnlyItsPort)
{
    advDialogSocketServer dialog(advContext().SetParent(frame).SetLabel("Serveur"));
    EXPECT_EQ(dialog.GetSize().x, 400);
    EXPECT_TRUE(dialog.GetActivation());
    EXPECT_EQ(dialog.GetIp(), "");
    EXPECT_EQ(dialog.GetPort(), 7000);
    EXPECT_TRUE(dialog.AreFieldsEnabled());
    EXPECT_TRUE(dialog.IsOkEnabled());
    dialog.SetPort(7001);
    EXPECT_EQ(dialog.GetPort(), 7001);

    dialog.GetTemplateObject<wxTextCtrl>("port")->SetValue("");
    EXPECT_FALSE(dialog.IsOkEnabled());
    // Enter does nothing while "Valider" is not allowed.
    bool stayed = false;
    EXPECT_EQ(RunModal(
                  dialog,
                  [&] {
        PressKey(dialog, WXK_RETURN);
        dialog.CallAfter([&] {
            stayed = dialog.IsModal();
            PressKey(dialog, WXK_ESCAPE);
        });
                  }),
              wxID_CANCEL);
    EXPECT_TRUE(stayed);
    dialog.GetTemplateObject<wxTextCtrl>("port")->SetValue("7");
    EXPECT_TRUE(dialog.IsOkEnabled());
    EXPECT_EQ(RunModal(dialog, [&] { PressKey(dialog, WXK_RETURN); }), wxID_OK);
    EXPECT_EQ(RunModal(dialog, [&] { Post(dialog, wxID_CANCEL); }), wxID_CANCEL);
}

TEST_F(advDialogSocketTest, AClientNeedsBothUnlessInactive)
{
    advDialogSocketClient dialog(advContext().SetParent(frame));
    EXPECT_TRUE(dialog.GetActivation());
    EXPECT_EQ(dialog.GetPort(), 7000);
    EXPECT_FALSE(dialog.IsOkEnabled()); // no address yet
    dialog.SetIp("10.0.0.2");
    EXPECT_TRUE(dialog.IsOkEnabled());

    // Inactive: greyed out, and "Valider" allowed even with both fields empty.
    dialog.SetIp("");
    dialog.GetTemplateObject<wxTextCtrl>("port")->SetValue("");
    Click(dialog, false);
    EXPECT_FALSE(dialog.AreFieldsEnabled());
    EXPECT_TRUE(dialog.IsOkEnabled());
    EXPECT_EQ(RunModal(dialog, [&] { Post(dialog, wxID_OK); }), wxID_OK);
    EXPECT_FALSE(dialog.GetActivation());

    // Set without an event: the controls wait for the next change.
    dialog.SetActivation(true);
    EXPECT_TRUE(dialog.GetActivation());
    EXPECT_FALSE(dialog.AreFieldsEnabled());
    dialog.SetPort(7000);
    EXPECT_TRUE(dialog.AreFieldsEnabled());
    EXPECT_FALSE(dialog.IsOkEnabled());
    EXPECT_EQ(RunModal(dialog, [&] { PressKey(dialog, WXK_ESCAPE); }), wxID_CANCEL);
}
