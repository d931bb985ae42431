// The template-built framework dialogs on layouts that leave controls out:
// each skips what it cannot find, its getters give their defaults and it
// still ends.
#include <filesystem>

#include <wx/textctrl.h>

#include "advContext.h"
#include "advDialogCalculator.h"
#include "advDialogSocket.h"
#include "dialogChoixDate.h"
#include "dialogTestSupport.h"

namespace
{
// A program folder whose layouts hold the panels given, with the shipped
// pictures.
class advDialogLayoutsTest : public DialogTest
{
protected:
    void UseLayouts(const std::string& res, const std::string& chrono)
    {
        namespace fs = std::filesystem;
        const fs::path pictures = fs::current_path() / "res";
        const fs::path target = fs::path(folder.path.ToStdString()) / "res";
        fs::create_directories(target);
        for (const auto& entry : fs::directory_iterator(pictures))
            if (entry.path().extension() == ".png")
                fs::create_symlink(entry.path(), target / entry.path().filename());
        const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>";
        const std::string a = head + res + "</root>\n", b = head + chrono + "</root>\n";
        advTools::WriteBytes((target / "res.xml").string(), a.data(), a.size());
        advTools::WriteBytes((target / "res_chrono.xml").string(), b.data(), b.size());
        m_working = std::make_unique<WorkingFolder>(folder.path);
    }
    void TearDown() override
    {
        m_working.reset();
        DialogTest::TearDown();
    }

private:
    std::unique_ptr<WorkingFolder> m_working;
};
} // namespace

TEST_F(advDialogLayoutsTest, MissingControlsAreSkipped)
{
    UseLayouts("<panel name=\"choice_date\"><datepickerctrl name=\"date\"/></panel>"
               "<panel name=\"config_socket_client\"><textctrl name=\"ip\"/></panel>",
               "<panel name=\"calculator\"><radiobutton name=\"radio_time\"/><textctrl name=\"time\"/></panel>");

    advDialogCalculator calculator(advContext().SetParent(frame));
    EXPECT_FALSE(calculator.HasControls());
    EXPECT_NE(calculator.GetTemplateObject<wxTextCtrl>("time"), nullptr);
    EXPECT_TRUE(Command(calculator, wxID_OK)); // computes nothing
    EXPECT_EQ(RunModal(calculator, [&] { Post(calculator, wxID_CANCEL); }), wxID_CANCEL);

    dialogChoixDate date(advContext().SetParent(frame));
    EXPECT_NE(date.GetDatePicker(), nullptr);
    EXPECT_EQ(date.GetTimePicker(), nullptr);
    EXPECT_EQ(RunModal(date, [&] { Post(date, wxID_OK); }), wxID_OK);

    // No box: inactive, so confirmable; no port field: -1; no tool bar.
    advDialogSocketClient client(advContext().SetParent(frame));
    EXPECT_FALSE(client.GetActivation());
    EXPECT_EQ(client.GetPort(), -1);
    client.SetPort(7000);
    client.SetActivation(true);
    EXPECT_FALSE(client.GetActivation());
    EXPECT_FALSE(client.IsOkEnabled());
    client.SetIp("10.0.0.1");
    EXPECT_EQ(client.GetIp(), "10.0.0.1");
    EXPECT_EQ(RunModal(client, [&] { PressKey(client, WXK_RETURN); }), wxID_OK);

    // A panel missing from the file: no content at all.
    advDialogSocketServer server(advContext().SetParent(frame));
    EXPECT_EQ(server.GetIp(), "");
    EXPECT_EQ(server.GetPort(), -1);
    EXPECT_EQ(RunModal(server, [&] { PressKey(server, WXK_ESCAPE); }), wxID_CANCEL);
}
