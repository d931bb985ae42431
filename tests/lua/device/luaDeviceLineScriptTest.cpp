// The shipped serial device script "chrono_ligne.lua" on a pty: opened from
// the settings as the timing window opens its devices, its lines cut across
// reads, each good line sent on the frame's bus as "<passage_add>" with its
// timing point and time of day, and every garbled line warned about and
// dropped while the next good line is still timed.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "advAuiFrame.h"
#include "advAuiManager.h"
#include "advDevice.h"
#include "advGridMessage.h"
#include "advPanelMessage.h"
#include "advSerialPorts.h"
#include "advXmlDocument.h"
#include "luaAppTestSupport.h"
#include "luaDevice.h"
#include "luaLibraries.h"
#include "luaTable.h"
#include "luaWnd.h"
#include "sqlTable.h"
#include "testPty.h"
#include "testSupport.h"

namespace
{
// A docking frame with the program's own message pane (where scripts write
// with wnd.AddLine...) and a bus of its own.
class LineScriptFrame : public advAuiFrame
{
public:
    LineScriptFrame() : advAuiFrame(nullptr, wxID_ANY, "chrono_ligne")
    {
        messages = static_cast<advAuiManager*>(GetAuiManager())->AddMainMessagePane();
        GetAuiManager()->Update();
        InitNotificationServer();
    }
    // The lines of the pane that begin with the text.
    int CountLines(const wxString& prefix) const
    {
        const sqlTable* table = messages && messages->GetGrid() ? messages->GetGrid()->GetMessageTable() : nullptr;
        const int text = table ? table->GetIndexColumn("Text") : -1;
        int count = 0;
        for (int row = 0; text >= 0 && row < table->GetNbRows(); ++row)
            count += table->GetCell(text, row).StartsWith(prefix);
        return count;
    }
    advPanelMessage* messages = nullptr;
};

struct LineImpulse
{
    int passage;
    int time;
    wxString device;
    bool operator==(const LineImpulse&) const = default;
};

class LuaDeviceLineScriptTest : public ::testing::Test
{
protected:
    LuaDeviceLineScriptTest()
    {
        for (size_t i = 0; i < std::size(kLibraries); ++i)
            m_openers[i] = luaLibraries::Get(kLibraries[i]);
        luaWnd::Install();
        luaDevice::Install();
        const char* source = std::getenv("RT_SOURCE_DIR");
        const wxString root = source ? wxString::FromUTF8(source) : wxGetCwd() + "/..";
        advDevice::SetScriptFolder(root + "/resources/device/");
        advSerialPorts::SetPath(7, pty.path);
        frame = new LineScriptFrame;
        advApp::GetApp()->AddFrame(frame);
        frame->GetNotificationServer()->BindNotifyHandler("<passage_add>", &m_marker, nullptr,
                                                          [this](const wxString&, luaTable* p, luaTable*) {
            impulses.push_back({p->GetInt("passage", -99), p->GetInt("time", -7), p->GetString("device")});
            return true;
        });
    }
    ~LuaDeviceLineScriptTest() override
    {
        frame->GetNotificationServer()->UnbindObject(&m_marker);
        frame->GetNotificationServer()->GetDevices().DeleteAll();
        advApp::GetApp()->RemoveFrame(frame);
        frame->Destroy();
        PumpUntil([] { return wxTopLevelWindows.IsEmpty() && !wxTheApp->HasPendingEvents(); }, 5);
        advSerialPorts::ClearPaths();
        advDevice::SetScriptFolder(wxString());
        for (size_t i = 0; i < std::size(kLibraries); ++i)
            luaLibraries::Set(kLibraries[i], m_openers[i]);
    }
    // The device as a timekeeper configures it, opened as the timing window
    // opens its devices; true once the port reports itself open.
    bool OpenDevice()
    {
        if (!settings.LoadFromString("<main><devices><device type='serial' interface='chrono_ligne.lua' "
                                     "port='COM7' baudrate='9600' bytesize='8' parity='N' stopbits='1' "
                                     "handshake='None'/></devices></main>"))
            return false;
        frame->GetNotificationServer()->GetDevices().OpenDevicesFromXml(frame, &settings);
        // The port opens on its reader's first turn: the bytes written
        // before would wait in the pty, which is also fine, but the case
        // wants to know the device runs.
        return frame->GetNotificationServer()->GetDevices().GetCount() == 1 &&
               frame->GetNotificationServer()->GetDevices().GetDevice(0)->GetLuaHost() != nullptr;
    }
    int Warnings() const { return frame->CountLines("Chrono ligne COM7 : "); }
    bool WaitImpulses(size_t count)
    {
        return PumpUntil([&] { return impulses.size() >= count; }, 10);
    }

    static constexpr luaLibrary kLibraries[] = {luaLibrary::Window, luaLibrary::Event, luaLibrary::WindowParts,
                                                luaLibrary::Device, luaLibrary::Serial};
    LineScriptFrame* frame = nullptr;
    TestPty pty;
    advXmlDocument settings;
    std::vector<LineImpulse> impulses;

private:
    luaLibraries::Opener m_openers[std::size(kLibraries)] = {};
    advDevice::HostMakerHook::Scope m_noMaker{nullptr};
    int m_marker = 0;
};

TEST_F(LuaDeviceLineScriptTest, TheScriptDescribesItselfAsASerialChronometer)
{
    const char* source = std::getenv("RT_SOURCE_DIR");
    const wxString root = source ? wxString::FromUTF8(source) : wxGetCwd() + "/..";
    luaTable information;
    ASSERT_TRUE(advDevice::ReadScriptInformation(root + "/resources/device/chrono_ligne.lua", information));
    EXPECT_EQ(information.GetString("class"), "chrono");
    EXPECT_EQ(information.GetString("name"), "Chrono ligne");
    luaTable list;
    ASSERT_TRUE(advDevice::ListScripts(root + "/resources/device/", "chrono", list));
    EXPECT_GE(list.GetCount(), 1);
}

TEST_F(LuaDeviceLineScriptTest, GoodLinesBecomeImpulsesAcrossReads)
{
    ASSERT_TRUE(pty.IsOk());
    ASSERT_TRUE(OpenDevice());
    // Start, intermediate 3, finish; a line cut across two writes; a lone
    // LF; midnight and the last millisecond of the day.
    pty.Write("00 10:00:00.000\r\n03 10:00:31.250\r\n99 10:01");
    ASSERT_TRUE(WaitImpulses(2));
    pty.Write(":02.345\r\n00 00:00:00.000\n99 23:59:59.999\r\n");
    ASSERT_TRUE(WaitImpulses(5));
    const std::vector<LineImpulse> expected = {{0, 36000000, "chrono_ligne"},
                                               {3, 36031250, "chrono_ligne"},
                                               {-1, 36062345, "chrono_ligne"},
                                               {0, 0, "chrono_ligne"},
                                               {-1, 86399999, "chrono_ligne"}};
    EXPECT_EQ(impulses, expected);
    EXPECT_EQ(Warnings(), 0);
}

TEST_F(LuaDeviceLineScriptTest, GarbledLinesAreWarnedAboutAndDropped)
{
    ASSERT_TRUE(pty.IsOk());
    ASSERT_TRUE(OpenDevice());
    const char* const garbled[] = {
        "99 10:01:02.34\r\n",   // too short
        "99 10:01:02.3456\r\n", // too long
        "9X 10:01:02.345\r\n",  // a letter in the channel
        "99 10:0a:02.345\r\n",  // a letter in the time
        "99-10:01:02.345\r\n",  // no space
        "99 24:00:00.000\r\n",  // past 24 h
        "99 10:60:00.000\r\n",  // minute 60
        "99 10:00:60.000\r\n",  // second 60
        "\r\n",                 // empty
    };
    int sent = 0;
    for (const char* line : garbled)
    {
        pty.Write(line);
        pty.Write("00 08:00:00.00" + std::to_string(sent % 10) + "\r\n");
        ++sent;
        ASSERT_TRUE(WaitImpulses(static_cast<size_t>(sent))) << line;
        EXPECT_EQ(impulses.back(), (LineImpulse{0, 28800000 + (sent - 1) % 10, "chrono_ligne"})) << line;
        EXPECT_EQ(Warnings(), sent) << line;
    }
    EXPECT_EQ(impulses.size(), std::size(garbled));

    // Bytes that never end a line are dropped once past the bound; the
    // device goes on.
    pty.Write(std::string(100, '7'));
    ASSERT_TRUE(PumpUntil([&] { return Warnings() == sent + 1; }, 10));
    pty.Write("\n99 09:00:00.000\r\n");
    ASSERT_TRUE(WaitImpulses(std::size(garbled) + 1));
    EXPECT_EQ(impulses.back(), (LineImpulse{-1, 32400000, "chrono_ligne"}));
}
} // namespace
