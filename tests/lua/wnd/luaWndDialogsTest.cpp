// Standard dialogs from scripts: the file, folder, font and colour dialogs
// made as window values and read after a choice (the toolkit's own dialogs,
// answered through the toolkit), and the one-call text, number and colour
// questions, answered by a recording prompt and once each by the real
// dialogs.
#include <dlfcn.h>

#include <filesystem>
#include <set>
#include <vector>

#include <gtest/gtest.h>
#include <wx/colordlg.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/fontdlg.h>
#include <wx/numdlg.h>
#include <wx/spinctrl.h>
#include <wx/textdlg.h>
#include <wx/timer.h>

#include "advPromptGUI.h"
#include "luaWndTestSupport.h"
#include "testModalScript.h"
#include "testSupport.h"
#include "testTempFolder.h"

namespace
{
// A recording prompt that also answers colour questions from its queue.
class DialogsColourPrompt : public RecordingPrompt
{
public:
    bool ColourEntry(wxWindow*, const wxString& caption, wxColour& colour) override
    {
        entries.push_back({wxString(), caption, 0, wxArrayString()});
        coloursAsked.push_back(colour);
        if (colours.empty())
            return false;
        colour = colours.front();
        colours.erase(colours.begin());
        return true;
    }
    std::vector<wxColour> colours;
    std::vector<wxColour> coloursAsked;
};

// Answers a toolkit dialog the way its buttons do (GTK's response signal):
// the toolkit is loaded in the process, its headers are not used.
void DialogsRespond(wxDialog* dialog, int response)
{
    using Respond = void (*)(void*, int);
    static const auto respond = reinterpret_cast<Respond>(dlsym(RTLD_DEFAULT, "gtk_dialog_response"));
    ASSERT_TRUE(respond != nullptr);
    respond(dialog->GetHandle(), response);
}
constexpr int kGtkAccept = -3;
constexpr int kGtkCancel = -6;

// Confirms every toolkit chooser that opens once it holds the expected
// choice (a chooser reads its folder in the background), or after a bound.
class DialogsAcceptChoice : public wxModalDialogHook
{
public:
    explicit DialogsAcceptChoice(const wxString& expected) : m_expected(expected) { Register(); }
    ~DialogsAcceptChoice() override { Unregister(); }
    DialogsAcceptChoice(const DialogsAcceptChoice&) = delete;
    DialogsAcceptChoice& operator=(const DialogsAcceptChoice&) = delete;

    std::set<wxDialog*> answered;
    std::vector<wxString> seen;

protected:
    int Enter(wxDialog* dialog) override
    {
        if (!answered.insert(dialog).second)
            return wxID_NONE;
        auto* timer = new wxTimer;
        const wxLongLong started = wxGetLocalTimeMillis();
        timer->Bind(wxEVT_TIMER, [this, dialog, timer, started](wxTimerEvent&) {
            using Filename = char* (*)(void*);
            using Free = void (*)(void*);
            static const auto filename =
                reinterpret_cast<Filename>(dlsym(RTLD_DEFAULT, "gtk_file_chooser_get_filename"));
            static const auto release = reinterpret_cast<Free>(dlsym(RTLD_DEFAULT, "g_free"));
            char* name = filename ? filename(dialog->GetHandle()) : nullptr;
            const wxString chosen = name ? wxString::FromUTF8(name) : wxString();
            if (name && release)
                release(name);
            if (chosen != m_expected && wxGetLocalTimeMillis() - started < 5000)
                return;
            seen.push_back(chosen);
            timer->Stop();
            DialogsRespond(dialog, kGtkAccept);
            timer->CallAfter([timer] { delete timer; });
        });
        timer->Start(20);
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    wxString m_expected;
};

using LuaWndDialogsTest = LuaWndTest;
} // namespace

TEST_F(LuaWndDialogsTest, CallsGiveTheirValuesAndFailures)
{
    DialogsColourPrompt prompt;
    prompt.texts = {"42", "11", "7"};
    const std::pair<const char*, const char*> cases[] = {
        {"wnd.CreateFileDialog()", "nil"},
        {"wnd.CreateDirDialog()", "nil"},
        {"wnd.CreateFontDialog()", "nil"},
        {"wnd.CreateColorDialog()", "nil"},
        {"type(wnd.CreateFileDialog{})", "userdata"},
        {"wnd.GetDirectory(wnd.CreateFileDialog{}, 1)", "nil"},
        {"wnd.GetDirectory(frame)", "nil"},
        {"wnd.GetFilename(wnd.CreateDirDialog{})", "nil"},
        {"wnd.GetPath(wnd.CreateFontDialog{})", "nil"},
        {"wnd.GetPath(wnd.CreateDirDialog{}, 1)", "nil"},
        {"wnd.GetColor(wnd.CreateColorDialog({}, color.Create(255, 0, 0))):GetRGB()", "255"},
        {"wnd.GetColor(frame)", "nil"},
        {"wnd.SetColor(wnd.CreateColorDialog({}, color.Create(0, 0, 255)), color.Create(255, 0, 0))", "nil"},
        // Cancelled (the queue holds no colour): nil; cancelled texts: "".
        {"wnd.GetColorFromUser(nil, color.Create(1, 2, 3), 'Couleur')", "nil"},
        {"wnd.GetNumberFromUser('m', 'p', 'c')", "42"},
        {"wnd.GetNumberFromUser('m', 'p', 'c', 5, 1, 10)", "-1"},
        {"wnd.GetNumberFromUser('m', 'p', 'c', 5, 1, 10)", "7"},
        {"wnd.GetTextFromUser('m', 'c', 'd')", ""},
        {"wnd.GetTextFromUser('m', 'c', 'd') == ''", "true"},
        {"wnd.GetNumberFromUser('m', 'p', 'c')", "-1"},
        // Bounds that are not non-negative 32-bit integers, or crossed.
        {"wnd.GetNumberFromUser('m', 'p', 'c', 1.5)", "-1"},
        {"wnd.GetNumberFromUser('m', 'p', 'c', 0, -1, 10)", "-1"},
        {"wnd.GetNumberFromUser('m', 'p', 'c', 0, 0, 1 << 40)", "-1"},
        {"wnd.GetNumberFromUser('m', 'p', 'c', 0, 10, 1)", "-1"},
        {"wnd.GetNumberFromUser('m', 'p', 'c', {})", "-1"},
    };
    for (const auto& [code, expected] : cases)
        EXPECT_EQ(Global(code), expected) << code;
    EXPECT_TRUE(prompt.texts.empty());
    // The questions asked: their texts and presets (the number preset held
    // within the range).
    ASSERT_EQ(prompt.textsAsked.size(), 6u);
    EXPECT_EQ(prompt.textsAsked[0], "0");
    EXPECT_EQ(prompt.textsAsked[1], "5");
    EXPECT_EQ(prompt.textsAsked[3], "d");
    ASSERT_EQ(prompt.coloursAsked.size(), 1u);
    EXPECT_EQ(prompt.coloursAsked[0], wxColour(1, 2, 3));

    // A confirmed colour comes back as a colour value.
    prompt.colours = {wxColour(10, 20, 30)};
    EXPECT_EQ(Global("wnd.GetColorFromUser(frame):GetRGB()"), wxString::Format("%d", 10 | 20 << 8 | 30 << 16));
    EXPECT_EQ(Global("wnd.GetTextFromUser()"), "");

    // Bad arguments assert once each, never raise.
    AssertCounter asserts;
    EXPECT_EQ(Global("wnd.GetNumberFromUser('m', 'p', 'c', -3)"), "-1");
    EXPECT_EQ(Global("wnd.SetColor()"), "nil");
    EXPECT_EQ(asserts.Count(), 2);
}

TEST_F(LuaWndDialogsTest, CreatedDialogsKeepTheirSettings)
{
    // The choosers open on an empty folder of the test's own: the toolkit
    // reads the folder in threads of its own, and a busy shared /tmp has
    // been seen to stall them against the dialog's destruction.
    TempFolder tmp;
    host->SetGlobalString("tmp", tmp.path);
    ASSERT_TRUE(Run("red = wnd.CreateColorDialog({}, color.Create(255, 0, 0))\n"
                    "wnd.SetColor(red, color.Create(0, 0, 255))\n"
                    "plain = wnd.CreateColorDialog({})\n"
                    "f = font.Create() font.SetName(f, 'DejaVu Sans') font.SetSize(f, 14)\n"
                    "sized = wnd.CreateFontDialog({}, f)\n"
                    "default = wnd.CreateFontDialog({}, 5)\n"
                    "files = wnd.CreateFileDialog({x = 10, y = 20, width = 500, height = 400}, 'Ouvrir', tmp, "
                    "'a.txt', 'Textes (*.txt)|*.txt', 2)\n"
                    "folders = wnd.CreateDirDialog({}, 'Dossier', tmp)"));
    auto* red = wxDynamicCast(host->GetGlobalWnd("red"), wxColourDialog);
    ASSERT_TRUE(red);
    EXPECT_EQ(red->GetColourData().GetColour(), *wxRED);
    EXPECT_FALSE(red->IsShown());
    EXPECT_EQ(Global("wnd.GetColor(red):GetRGB()"), "255");
    EXPECT_EQ(Global("wnd.GetColor(plain) ~= nil"), "true");

    auto* sized = wxDynamicCast(host->GetGlobalWnd("sized"), wxFontDialog);
    ASSERT_TRUE(sized);
    EXPECT_EQ(sized->GetFontData().GetInitialFont().GetPointSize(), 14);
    EXPECT_EQ(Global("font.GetSize(wnd.GetFont(sized))"), "14");
    auto* byDefault = wxDynamicCast(host->GetGlobalWnd("default"), wxFontDialog);
    ASSERT_TRUE(byDefault);
    EXPECT_FALSE(byDefault->GetFontData().GetInitialFont().IsOk());

    auto* files = wxDynamicCast(host->GetGlobalWnd("files"), wxFileDialog);
    ASSERT_TRUE(files);
    EXPECT_EQ(files->GetMessage(), "Ouvrir");
    EXPECT_EQ(files->GetWildcard(), "Textes (*.txt)|*.txt");
    EXPECT_TRUE(files->HasFlag(wxFD_SAVE));
    auto* folders = wxDynamicCast(host->GetGlobalWnd("folders"), wxDirDialog);
    ASSERT_TRUE(folders);
    EXPECT_EQ(folders->GetMessage(), "Dossier");
    EXPECT_EQ(folders->GetWindowStyleFlag() & wxDD_DEFAULT_STYLE, wxDD_DEFAULT_STYLE);

    // A destroyed dialog is no dialog any more.
    EXPECT_EQ(Global("wnd.Destroy(red)"), "true");
    EXPECT_TRUE(PumpUntil([this] { return Global("wnd.GetColor(red)") == "nil"; }, 5));
    EXPECT_EQ(Global("wnd.Destroy(files)"), "true");
    EXPECT_TRUE(PumpUntil([this] { return Global("wnd.GetPath(files)") == "nil"; }, 5));
    EXPECT_EQ(Global("wnd.GetDirectory(files)"), "nil");
}

// The toolkit's file and folder choosers, shown with ShowModal and
// confirmed as their buttons do; the script reads the choice.
TEST_F(LuaWndDialogsTest, ChosenFileAndFolderAreReadBack)
{
    TempFolder tmp;
    std::filesystem::create_directories(tmp / "a");
    tmp.Write("a/b.txt", "x");
    std::filesystem::create_directories(tmp / "x\\y");
    host->SetGlobalString("tmp", tmp.path);
    ASSERT_TRUE(Run("files = wnd.CreateFileDialog({}, 'Enregistrer', tmp .. '/a', 'b.txt', '*', 2)\n"
                    "folders = wnd.CreateDirDialog({}, 'Dossier', tmp .. '/x\\\\y')"));
    {
        DialogsAcceptChoice accept(tmp.path + "/a/b.txt");
        EXPECT_EQ(Global("wnd.ShowModal(files)"), wxString::Format("%d", wxID_OK));
        EXPECT_EQ(accept.answered.size(), 1u);
    }
    {
        DialogsAcceptChoice accept(tmp.path + "/x\\y");
        EXPECT_EQ(Global("wnd.ShowModal(folders)"), wxString::Format("%d", wxID_OK));
        EXPECT_EQ(accept.answered.size(), 1u);
        ASSERT_EQ(accept.seen.size(), 1u);
        EXPECT_EQ(accept.seen[0], tmp.path + "/x\\y");
    }
    EXPECT_EQ(Global("wnd.GetDirectory(files)"), tmp.path + "/a");
    EXPECT_EQ(Global("wnd.GetFilename(files)"), "b.txt");
    EXPECT_EQ(Global("wnd.GetPath(files)"), tmp.path + "/a/b.txt");
    EXPECT_EQ(Global("wnd.GetPath(folders)"), tmp.path + "/x/y");
    EXPECT_EQ(Global("wnd.GetPath(folders, true)"), tmp.path + "/x/y");
    EXPECT_EQ(Global("wnd.GetPath(folders, false)"), tmp.path + "/x\\y");
}

// One real run of each one-call question, ended from the dialog's loop.
TEST_F(LuaWndDialogsTest, RealQuestionsAreAnsweredOrCancelled)
{
    advPromptGUI gui;
    advPrompt::Hook::Scope installed(&gui);
    {
        testModalScript answers({[](wxDialog* d) {
            auto* entry = wxDynamicCast(d, wxTextEntryDialog);
            ASSERT_TRUE(entry);
            EXPECT_EQ(entry->GetValue(), "Chamonix");
            entry->SetValue("Morzine");
            entry->EndModal(wxID_OK);
                                 },
                                 [](wxDialog* d) {
            auto* entry = wxDynamicCast(d, wxNumberEntryDialog);
            ASSERT_TRUE(entry);
            wxSpinCtrl* spin = nullptr;
            for (wxWindow* child : d->GetChildren())
                if (auto* s = dynamic_cast<wxSpinCtrl*>(child))
                    spin = s;
            ASSERT_TRUE(spin);
            EXPECT_EQ(spin->GetMax(), 2147483647);
            spin->SetValue(42);
            wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
            ok.SetEventObject(d);
            d->GetEventHandler()->ProcessEvent(ok);
        },
                                [](wxDialog* d) {
            ASSERT_TRUE(wxDynamicCast(d, wxColourDialog));
            DialogsRespond(d, kGtkCancel);
        }});
        EXPECT_EQ(Global("wnd.GetTextFromUser('Ville', 'Lieu', 'Chamonix', frame, {10, 10}, false)"), "Morzine");
        EXPECT_EQ(Global("wnd.GetNumberFromUser('Dossard', 'No', 'Saisie', 3)"), "42");
        EXPECT_EQ(Global("wnd.GetColorFromUser(frame, color.Create(255, 0, 0), 'Couleur')"), "nil");
        EXPECT_EQ(answers.entered, 3);
    }
}
