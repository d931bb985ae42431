// The device address dialog: its title by link type, the host name for an
// empty address, and "Valider" refused with the validator's message until
// the address is IPv4 and the port within 1-65535.
#include <wx/log.h>
#include <wx/utils.h>

#include "advContext.h"
#include "advDialogDeviceSocket.h"
#include "advTextCtrl.h"
#include "dialogTestSupport.h"
#include "testMessageLines.h"

namespace
{
// Adds nothing to DialogTest; it only gives these tests a suite name of their own.
class advDialogDeviceSocketTest : public DialogTest
{
};
} // namespace

TEST_F(advDialogDeviceSocketTest, ValiderNeedsAnIPv4AddressAndAPort)
{
    EXPECT_EQ(advDialogDeviceSocket(advContext().SetParent(frame), true).GetTitle(), "Configuration TCP");
    advDialogDeviceSocket dialog(advContext().SetParent(frame), false);
    EXPECT_EQ(dialog.GetTitle(), "Configuration UDP");
    dialog.SetIp("");
    EXPECT_EQ(dialog.GetIp(), wxGetHostName());
    dialog.SetPort(7000);
    EXPECT_EQ(dialog.GetPort(), 7000);

    // Each row spoils one field and keeps the other valid, so the expected message can come from
    // that field alone: port 0 lies just below the range, 70000 above 65535.
    const struct
    {
        const char* ip;
        const char* port;
        const char* message;
    } refused[] = {{"256.1.1.1", "7000", "Adresse IP non valide"}, {"1.2.3", "7000", "Adresse IP non valide"},
                   {"1.2.3.4.", "7000", "Adresse IP non valide"},  {"", "7000", "Adresse IP vide"},
                   {"192.168.0.10", "0", "Port non valide"},       {"192.168.0.10", "70000", "Port non valide"},
                   {"192.168.0.10", "abc", "Port non valide"}};
    // All the refusals happen within one modal run, so a row that closed the dialog would show at
    // the IsModal check.
    int answer = RunModal(dialog, [&] {
        for (const auto& r : refused)
        {
            SCOPED_TRACE(std::string(r.ip) + ":" + r.port);
            // ChangeValue writes the raw text without a change event. SetIp would not do for the
            // empty row, since it puts the host name in place of an empty address.
            dialog.GetIpField()->ChangeValue(r.ip);
            dialog.GetPortField()->ChangeValue(r.port);
            // A new log for each row, so the count of one covers this refusal only.
            RecordingLog log;
            Command(dialog, wxID_OK);
            EXPECT_TRUE(dialog.IsModal());
            // Must hold before lines[0] is read below.
            ASSERT_EQ(log.lines.size(), 1u);
            EXPECT_TRUE(log.lines[0].first.StartsWith(r.message)) << log.lines[0].first;
            EXPECT_EQ(log.lines[0].second, wxLOG_Error);
        }
        dialog.SetIp("192.168.0.10");
        dialog.GetPortField()->ChangeValue("7000");
        Post(dialog, wxID_OK);
    });
    EXPECT_EQ(answer, wxID_OK);
    EXPECT_EQ(dialog.GetIp(), "192.168.0.10");
    EXPECT_EQ(dialog.GetPort(), 7000);

    // The dialog is shown again after being confirmed, so both ways of cancelling start with valid
    // fields.
    EXPECT_EQ(RunModal(dialog, [&] { Post(dialog, wxID_CANCEL); }), wxID_CANCEL);
    EXPECT_EQ(RunModal(dialog, [&] { PressKey(dialog, WXK_ESCAPE); }), wxID_CANCEL);
}
