// The status page on a display: the screens menu and the move to a screen,
// the display count, the network text from real loopback listeners, the
// message item's look by type, the group lit up under the pointer with its
// tooltip, and updates that change nothing when nothing changed.
#include <memory>

#include <gtest/gtest.h>
#include <wx/weakref.h>

#include "advApp.h"
#include "advAuiFrame.h"
#include "advContext.h"
#include "advPanelMessage.h"
#include "advSocketServer.h"
#include "advTemplateConsole.h"
#include "socketTestSupport.h"
#include "vpeContext.h"
#include "vpeConvert.h"
#include "vpeObject.h"
#include "vpeStatusEditor.h"
#include "windowTestSupport.h"

namespace
{
// A docking frame whose main message sink is a panel of its own.
class StatusMessagesFrame : public advAuiFrame
{
public:
    StatusMessagesFrame() : advAuiFrame(nullptr, wxID_ANY, "status", wxDefaultPosition, wxSize(900, 200))
    {
        messages = new advPanelMessage(advContext().SetParent(this));
    }
    advMessage* GetMessageSink(bool focus) override
    {
        if (focus)
            ++focused;
        return messages;
    }
    advPanelMessage* messages = nullptr;
    int focused = 0;
};

class VpeStatusEditorTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        myLibraries::Install({"vpe_wnd", "adv_template_wnd"});
        UseDisplays({{"DP-1", wxSize(1920, 1080), wxRect(0, 0, 1920, 1080), wxRect(0, 0, 1920, 1040), false},
                     {"HDMI-1", wxSize(2560, 1440), wxRect(1920, 0, 2560, 1440), wxRect(1920, 30, 2560, 1410),
                      true}});
        owner = new StatusMessagesFrame();
        owner->Show();
        editor = new vpeStatusEditor();
        editor->SetDocumentMode(0);
        ASSERT_TRUE(editor->Create(advContext().SetParent(owner).SetSize(wxSize(800, 24))));
        BuildPage();
    }

    void TearDown() override
    {
        // The tooltip, a top-level child, goes first; then the frame, gone
        // before the next case.
        if (vpeToolTip* tip = editor->GetToolTip(false))
            tip->Destroy();
        wxWeakRef<wxWindow> gone(owner);
        owner->Destroy();
        PumpUntil([&gone] { return !gone; }, 5);
        WindowTest::TearDown();
    }

    vpeObject* Make(int type, int x)
    {
        vpeContext& base = *editor->GetContext();
        base.SetType(type).SetRect(x, 0, 100, 24);
        base.SetBackgroundColorStart(vpeColor(10, 20, 30)).SetBackgroundColorEnd(vpeColor(40, 50, 60));
        base.SetFontColor(vpeColor(1, 2, 3));
        return editor->CreateObject(base);
    }

    // The identification alone in the template's first matrix; the display,
    // network and message items each in a matrix of their own (the message
    // item with its icon).
    void BuildPage()
    {
        layout = editor->GetTemplate(true);
        advTemplateMatrix* first = layout->GetTemplateMatrix();
        first->AddRows(0, 1, 1);
        first->AddColumns(0, 1, 1);
        display = layout->AddMatrix(1, 1, "display", wxString());
        network = layout->AddMatrix(1, 1, "network", wxString());
        info = layout->AddMatrix(1, 2, "info", wxString());
        layout->AddCell(Make(vpeOBJECT_TEXT, 0), "A1", "text_identification", wxString(), first);
        layout->AddCell(Make(vpeOBJECT_TEXT, 100), "A1", "text_display", wxString(), display);
        layout->AddCell(Make(vpeOBJECT_TEXT, 200), "A1", "text_network", wxString(), network);
        layout->AddCell(Make(vpeOBJECT_IMAGE, 300), "A1", "image_info", wxString(), info);
        layout->AddCell(Make(vpeOBJECT_TEXT, 400), "B1", "text_info", wxString(), info);
    }

    // The line reaches the message panel, then one update.
    bool AddAndUpdate(const char* line, int type)
    {
        owner->messages->AddLine(line, type);
        wxString last;
        int lastType = 0;
        PumpUntil([&] { return owner->messages->GetLastLine(last, lastType) && last == line; }, 5);
        return editor->UpdateInfo();
    }

    vpeObjectText* Text(const char* name) { return dynamic_cast<vpeObjectText*>(layout->GetObjName(name)); }

    void Hover(wxEventType type, const char* name)
    {
        wxCommandEvent event(type, layout->GetObjName(name)->GetId());
        editor->GetEventHandler()->ProcessEvent(event);
    }

    StatusMessagesFrame* owner = nullptr;
    vpeStatusEditor* editor = nullptr;
    advTemplateConsole* layout = nullptr;
    advTemplateMatrix* display = nullptr;
    advTemplateMatrix* network = nullptr;
    advTemplateMatrix* info = nullptr;
};
} // namespace

TEST_F(VpeStatusEditorTest, ScreensMenuAndCount)
{
    const std::vector<wxString> lines = vpeStatusEditor::DisplayMenuLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "1 : DP-1 : 1920 X 1080");
    EXPECT_EQ(lines[1], "2 : HDMI-1 : 2560 X 1440 (Ecran Principal)");

    EXPECT_TRUE(editor->UpdateDisplayCount());
    EXPECT_EQ(Text("text_display")->GetText(), "2");
    EXPECT_FALSE(editor->UpdateDisplayCount());
    UseDisplays({{"DP-1", wxSize(1920, 1080), wxRect(0, 0, 1920, 1080), wxRect(0, 0, 1920, 1040), true}});
    EXPECT_TRUE(editor->UpdateDisplayCount());
    EXPECT_EQ(Text("text_display")->GetText(), "1");
    // The most recent frame goes to the chosen screen's client area.
    advApp* app = advApp::GetApp();
    ASSERT_NE(app, nullptr);
    app->AddFrame(owner);
    EXPECT_TRUE(editor->MoveToDisplay(0));
    EXPECT_TRUE(PumpUntil([this] { return owner->GetRect() == wxRect(0, 0, 1920, 1040); }, 5));
    app->RemoveFrame(owner);
    // A screen gone while the menu was open: the choice is ignored.
    EXPECT_FALSE(editor->MoveToDisplay(1));
    EXPECT_FALSE(editor->MoveToDisplay(-1));
    wxCommandEvent choice(wxEVT_MENU, vpeStatusEditor::GetFirstDisplayId() + 1);
    EXPECT_TRUE(editor->GetEventHandler()->ProcessEvent(choice));
}

TEST_F(VpeStatusEditorTest, NetworkTextFromTheCommandServerFoundByName)
{
    EXPECT_TRUE(editor->UpdateNetwork());
    EXPECT_EQ(Text("text_network")->GetText(), wxString::FromUTF8("Aucun réseau activé"));
    EXPECT_FALSE(editor->UpdateNetwork());
    wxEvtHandler sink;
    auto server =
        std::make_unique<advSocketServer>(&sink, LoopbackAddress(0), wxSOCKET_NOWAIT, "Socket Server Command");
    ASSERT_TRUE(server->IsOk());
    EXPECT_TRUE(editor->UpdateNetwork());
    EXPECT_EQ(Text("text_network")->GetText(), wxString::Format("Serveur 127.0.0.1 [JSON:%d]", server->GetPort()));
    EXPECT_FALSE(editor->UpdateNetwork());
    server.reset();
    EXPECT_TRUE(editor->UpdateNetwork());
    EXPECT_EQ(Text("text_network")->GetText(), wxString::FromUTF8("Aucun réseau activé"));
}

TEST_F(VpeStatusEditorTest, MessageItemStyledByTheLastLine)
{
    vpeObjectText* text = Text("text_info");
    auto* icon = dynamic_cast<vpeObjectImage*>(layout->GetObjName("image_info"));
    ASSERT_TRUE(text && icon);
    Text("text_display")->SetFontColor(wxColour(0, 0, 200));

    EXPECT_TRUE(AddAndUpdate("Base introuvable", 4));
    EXPECT_EQ(text->GetText(), "Base introuvable");
    EXPECT_EQ(text->GetFontColor(), wxColour(128, 0, 0));
    EXPECT_EQ(text->GetBackgroundColorStart(), vpeColor(255, 255, 255));
    EXPECT_EQ(icon->GetBackgroundColorEnd(), vpeColor(230, 230, 230));
    EXPECT_EQ(icon->GetImageName(), "./res/24x24_error.png");
    // The same line on the next idle changes nothing.
    EXPECT_FALSE(editor->UpdateInfo());

    EXPECT_TRUE(AddAndUpdate("Attention", 3));
    EXPECT_EQ(text->GetFontColor(), wxColour(255, 64, 0));
    EXPECT_EQ(icon->GetImageName(), "./res/24x24_warning.png");

    // An information line takes the display item's colours again.
    EXPECT_TRUE(AddAndUpdate("Chargement fini", 1));
    EXPECT_EQ(text->GetFontColor(), wxColour(0, 0, 200));
    EXPECT_EQ(text->GetBackgroundColorStart(), vpeColor(10, 20, 30));
    EXPECT_EQ(icon->GetBackgroundColorEnd(), vpeColor(40, 50, 60));
    EXPECT_EQ(icon->GetImageName(), "./res/24x24_information.png");

    editor->ShowMessages();
    EXPECT_EQ(owner->focused, 1);
}

TEST_F(VpeStatusEditorTest, HoverLightsTheGroupAndShowsItsTooltip)
{
    vpeToolTip* tip = editor->GetToolTip(true);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(editor->GetToolTip(false), tip);
    const wxString key = editor->GetToolTipKey("text_network");
    EXPECT_EQ(key, wxString::Format("%p", static_cast<void*>(network)));
    EXPECT_TRUE(editor->GetToolTipKey("nothing").empty());
    // The four items' tooltips, plain texts quoted exactly once.
    EXPECT_EQ(editor->AddToolTips(), 4);
    const wxString display = tip->GetChunk(editor->GetToolTipKey("text_display"));
    EXPECT_TRUE(display.StartsWith(
        "single_text = " + advTemplateConsole::QuoteString(wxString::FromUTF8("Nombre d'écrans")) + "\n"))
        << display;
    EXPECT_TRUE(tip->GetChunk(key).StartsWith(
        "single_text = " + advTemplateConsole::QuoteString(wxString::FromUTF8("Information Réseau - Client / Serveur"))));

    // Hovering the icon lights the whole message group (icon and text).
    vpeObjectText* infoText = Text("text_info");
    Hover(OBJECT_ENTER, "image_info");
    EXPECT_EQ(infoText->GetBackgroundColorStart(), vpeColor(40, 50, 60));
    EXPECT_TRUE(tip->IsPending());
    Hover(OBJECT_LEAVE, "image_info");
    EXPECT_EQ(infoText->GetBackgroundColorStart(), vpeColor(10, 20, 30));
    EXPECT_FALSE(tip->IsPending());

    Hover(OBJECT_ENTER, "text_network");
    EXPECT_TRUE(tip->IsPending());
    EXPECT_TRUE(PumpUntil([tip] { return tip->IsShown(); }, 5));
    Hover(OBJECT_LEAVE, "text_network");
    EXPECT_FALSE(tip->IsShown());

    // An object of the template's first matrix lights alone, no tooltip.
    vpeObjectText* identification = Text("text_identification");
    Hover(OBJECT_ENTER, "text_identification");
    EXPECT_EQ(identification->GetBackgroundColorStart(), vpeColor(40, 50, 60));
    EXPECT_EQ(Text("text_display")->GetBackgroundColorStart(), vpeColor(10, 20, 30));
    Hover(OBJECT_LEAVE, "text_identification");
    EXPECT_EQ(identification->GetBackgroundColorStart(), vpeColor(10, 20, 30));
}

TEST_F(VpeStatusEditorTest, LabelsOfNamedObjects)
{
    EXPECT_TRUE(editor->SetObjectLabel("text_identification", "Web"));
    EXPECT_EQ(Text("text_identification")->GetText(), "Web");
    EXPECT_FALSE(editor->SetObjectLabel("absent", "x"));
}
