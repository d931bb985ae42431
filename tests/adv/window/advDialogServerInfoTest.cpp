// The server login dialog: its fields and the enabling of "Valider", and the
// windowed prompt service showing it for a server login.
#include <optional>

#include <wx/textctrl.h>
#include <wx/timer.h>

#include "advContext.h"
#include "advDialogServerInfo.h"
#include "advPromptGUI.h"
#include "dialogTestSupport.h"

namespace
{
class advDialogServerInfoTest : public DialogTest
{
protected:
    // Each case starts without the dialog installed and leaves the one it
    // found (the program's, installed at start-up).
    void SetUp() override
    {
        DialogTest::SetUp();
        m_noDialog.emplace(nullptr);
    }
    void TearDown() override
    {
        m_noDialog.reset();
        DialogTest::TearDown();
    }
    std::optional<advPrompt::LoginDialogHook::Scope> m_noDialog;

    static wxTextCtrl* Field(wxWindow* dialog, const char* name)
    {
        return wxDynamicCast(wxWindow::FindWindowByName(name, dialog), wxTextCtrl);
    }
    static void Tool(wxWindow* dialog, int id)
    {
        wxCommandEvent tool(wxEVT_MENU, id);
        tool.SetEventObject(dialog);
        dialog->GetEventHandler()->ProcessEvent(tool);
    }
    // The server login shown by the prompt service; `during` runs on the
    // modal dialog once it is up. A timer ends a loop that nothing ended.
    static bool Ask(advServerLogin& login, std::function<void(advDialogServerInfo*)> during)
    {
        wxTimer poll;
        int ticks = 0;
        poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            for (wxWindow* top : wxTopLevelWindows)
                if (auto* dialog = dynamic_cast<advDialogServerInfo*>(top); dialog && dialog->IsModal())
                {
                    if (ticks++ == 0)
                        during(dialog);
                    else if (ticks > 400)
                        dialog->EndModal(-1);
                }
        });
        poll.Start(50);
        advPromptGUI prompt;
        return prompt.ServerLogin("Information Serveur MySQL", login);
    }
};
} // namespace

TEST_F(advDialogServerInfoTest, ValiderNeedsServerPortAndLogin)
{
    advContext context;
    context.SetParent(frame).SetLabel("Information Serveur MySQL");
    advDialogServerInfo dialog(context);
    EXPECT_EQ(dialog.GetTitle(), "Information Serveur MySQL");
    EXPECT_EQ(dialog.GetSize().x, 400);
    ASSERT_NE(Field(&dialog, "password"), nullptr);
    EXPECT_TRUE(Field(&dialog, "password")->HasFlag(wxTE_PASSWORD));
    EXPECT_EQ(dialog.GetPort(), 3306);
    EXPECT_FALSE(dialog.IsOkEnabled());

    dialog.SetLogin({"db.example", 3310, "chrono", "secret"});
    EXPECT_TRUE(dialog.IsOkEnabled());
    struct Case
    {
        const char* field;
        const char* value;
        bool ok;
    } cases[] = {{"port", "", false}, {"port", "3", true},      {"port", "99999", false}, {"port", "3310", true},
                 {"user", " ", false}, {"user", "chrono", true}, {"ip", "", false},        {"ip", " h ", true},
                 {"password", "", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(wxString(c.field) + "=" + c.value);
        Field(&dialog, c.field)->SetValue(c.value); // as typed: the change event runs
        EXPECT_EQ(dialog.IsOkEnabled(), c.ok);
    }
    const advServerLogin login = dialog.GetLogin();
    EXPECT_EQ(login.server, "h");
    EXPECT_EQ(login.port, 3310);
    EXPECT_EQ(login.user, "chrono");
    EXPECT_EQ(login.password, "");
}

TEST_F(advDialogServerInfoTest, ThePromptServiceShowsItOnceInstalled)
{
    advServerLogin login{"", 3306, "u", ""};
    // Without the dialog installed the login is cancelled at once.
    EXPECT_FALSE(advPromptGUI().ServerLogin("Information Serveur MySQL", login));

    advDialogServerInfo::Install();
    // Confirmed: the fields come back; "Valider" while a field is missing
    // does nothing.
    EXPECT_TRUE(Ask(login, [](advDialogServerInfo* dialog) {
        EXPECT_EQ(dialog->GetTitle(), "Information Serveur MySQL");
        EXPECT_EQ(Field(dialog, "user")->GetValue(), "u");
        Tool(dialog, advDialogServerInfo::ID_OK);
        EXPECT_TRUE(dialog->IsModal());
        Field(dialog, "ip")->SetValue("127.0.0.1");
        Field(dialog, "port")->SetValue("3307");
        Field(dialog, "password")->SetValue("p w");
        Tool(dialog, advDialogServerInfo::ID_OK);
    }));
    EXPECT_EQ(login.server, "127.0.0.1");
    EXPECT_EQ(login.port, 3307);
    EXPECT_EQ(login.user, "u");
    EXPECT_EQ(login.password, "p w");

    // Cancelled: the caller's values stay.
    EXPECT_FALSE(Ask(login, [](advDialogServerInfo* dialog) {
        Field(dialog, "ip")->SetValue("autre");
        Tool(dialog, advDialogServerInfo::ID_CANCEL);
    }));
    EXPECT_EQ(login.server, "127.0.0.1");
}

TEST_F(advDialogServerInfoTest, ThePortEnablesValiderAndKeysEndIt)
{
    advDialogServerInfo dialog(advContext().SetParent(frame).SetLabel("Information Serveur MySQL"));
    // No address is preset: nobody confirms an address they did not type.
    EXPECT_EQ(dialog.GetIp(), "");
    dialog.SetLogin({"192.168.0.2", 3306, "chrono", ""});
    EXPECT_TRUE(dialog.IsOkEnabled());
    Field(&dialog, "port")->SetValue("");
    EXPECT_FALSE(dialog.IsOkEnabled());
    Field(&dialog, "port")->SetValue("3");
    EXPECT_TRUE(dialog.IsOkEnabled());
    EXPECT_EQ(RunModal(dialog, [&] { PressKey(dialog, WXK_RETURN); }), advDialogServerInfo::ID_OK);
    EXPECT_EQ(RunModal(dialog, [&] { PressKey(dialog, WXK_ESCAPE); }), advDialogServerInfo::ID_CANCEL);
}
