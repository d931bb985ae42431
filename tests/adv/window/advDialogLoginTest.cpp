// The web account login: "Valider" follows the two fields, the four ways it
// ends, the masked password, the organisation of an unknown code, and the
// account page opened only when it is a web address.
#include <wx/hyperlink.h>
#include <wx/textctrl.h>

#include "advContext.h"
#include "advDialogLogin.h"
#include "dialogTestSupport.h"

namespace
{
class advDialogLoginTest : public DialogTest
{
protected:
    static wxTextCtrl* Field(advDialogLogin& dialog, const char* name)
    {
        return dynamic_cast<wxTextCtrl*>(dialog.FindWindow(name));
    }
};
} // namespace

TEST_F(advDialogLoginTest, ValiderFollowsBothFieldsAndTheDialogEndsFourWays)
{
    advDialogLogin dialog(advContext().SetParent(frame).SetLabel("Identification").SetKey("ABC"));
    EXPECT_EQ(dialog.GetOrganisation(), "KVB");
    wxTextCtrl* login = Field(dialog, "login");
    wxTextCtrl* password = Field(dialog, "pwd");
    ASSERT_TRUE(login && password);
    EXPECT_TRUE(password->HasFlag(wxTE_PASSWORD));
    EXPECT_FALSE(dialog.IsValidateEnabled());

    const struct
    {
        const char* login;
        const char* password;
        bool enabled;
    } typed[] = {{"a@b.fr", "", false}, {"a@b.fr", "x", true}, {"", "x", false}, {"a@b.fr", "secret", true}};
    for (const auto& t : typed)
    {
        login->SetValue(t.login); // as typed: the change events run
        password->SetValue(t.password);
        EXPECT_EQ(dialog.IsValidateEnabled(), t.enabled) << t.login << "/" << t.password;
    }

    EXPECT_EQ(RunModal(dialog, [&] { Post(dialog, wxID_OK); }), wxID_OK);
    EXPECT_EQ(dialog.GetLogin(), "a@b.fr");
    EXPECT_EQ(dialog.GetPassword(), "secret");
    EXPECT_EQ(RunModal(dialog, [&] { PressKey(dialog, WXK_RETURN); }), wxID_OK);
    EXPECT_EQ(RunModal(dialog, [&] { Post(dialog, advDialogLogin::ID_DISCONNECT); }), advDialogLogin::ID_DISCONNECT);
    EXPECT_EQ(RunModal(dialog, [&] { Post(dialog, wxID_CANCEL); }), wxID_CANCEL);
    EXPECT_EQ(RunModal(dialog, [&] { PressKey(dialog, WXK_ESCAPE); }), wxID_CANCEL);

    // Enter or "Valider" with a field empty keeps it open.
    password->SetValue(wxString());
    bool stayed = false;
    EXPECT_EQ(RunModal(
                  dialog,
                  [&] {
        PressKey(dialog, WXK_RETURN);
        Post(dialog, wxID_OK);
        dialog.CallAfter([&] {
            stayed = dialog.IsModal();
            Post(dialog, wxID_CANCEL);
        });
                  }),
              wxID_CANCEL);
    EXPECT_TRUE(stayed);
}

TEST_F(advDialogLoginTest, TheAccountPageOpensOnlyAsAWebAddress)
{
    RecordingLauncher launcher;
    RecordingPrompt prompt;
    advDialogLogin dialog(advContext().SetParent(frame).SetKey("ZDPL"));
    EXPECT_EQ(dialog.GetOrganisation(), "ZDPL");

    // Before the owner set it: nothing opens, nothing is said.
    EXPECT_TRUE(Command(dialog, advDialogLogin::ID_ACCOUNT));
    EXPECT_TRUE(launcher.launched.empty());
    EXPECT_TRUE(prompt.entries.empty());

    dialog.SetAccountUrl("https://example.org/compte");
    Command(dialog, advDialogLogin::ID_ACCOUNT);
    ASSERT_EQ(launcher.launched.size(), 1u);
    EXPECT_EQ(launcher.launched[0], (std::vector<wxString>{"xdg-open", "https://example.org/compte"}));

    // Another scheme is refused with a message and never reaches the opener.
    for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)"})
    {
        dialog.SetAccountUrl(refused);
        Command(dialog, advDialogLogin::ID_ACCOUNT);
        EXPECT_EQ(launcher.launched.size(), 1u) << refused;
        ASSERT_FALSE(prompt.entries.empty());
        EXPECT_TRUE(prompt.entries.back().text.Contains(refused)) << prompt.entries.back().text;
        EXPECT_EQ(prompt.entries.back().caption, "Gestion du Compte");
    }
    EXPECT_EQ(prompt.entries.size(), 2u);

    // The registration link shows the site without its scheme.
    dialog.SetRegistrationSite("https://inscription.example.org/kvb");
    auto* link = dynamic_cast<wxHyperlinkCtrl*>(dialog.FindWindow("hyperlink_web"));
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->IsShown());
    EXPECT_EQ(link->GetURL(), "https://inscription.example.org/kvb");
    EXPECT_EQ(link->GetLabel(), "inscription.example.org/kvb");
}
