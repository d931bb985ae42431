#include <atomic>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/thread.h>
#include <wx/time.h>

#include "advPromptGUI.h"
#include "testApp.h"
#include "testModalGuard.h"

namespace
{
// The real dialogs replaced by recorders that note the thread they ran on.
class ProbePrompt : public advPromptGUI
{
public:
    std::atomic<int> shown{0};
    std::atomic<bool> onMain{true};

protected:
    int ShowMessage(const wxString& text, const wxString&, long) override
    {
        ++shown;
        onMain = onMain && wxThread::IsMain();
        return text == "oui ?" ? wxYES : wxNO;
    }
    int ShowChoice(const wxString&, const wxString&, const wxArrayString& choices, int) override
    {
        ++shown;
        onMain = onMain && wxThread::IsMain();
        return static_cast<int>(choices.size()) - 1;
    }
};
} // namespace

TEST(advPromptGUI, QuestionsFromWorkersAreShownOnTheMainThread)
{
    ProbePrompt prompt;
    std::optional<advPrompt::Hook::Scope> answering(&prompt);
    std::atomic<bool> done{false};
    int yes = 0, no = 0, choice = 0;
    std::thread worker([&] {
        yes = advPrompt::Box("oui ?", "Question", wxYES_NO);
        no = advPrompt::Box("non ?", "Question", wxYES_NO);
        wxArrayString list;
        list.Add("a");
        list.Add("b");
        choice = advPrompt::SingleChoice("Lequel ?", "Choix", list);
        done = true;
    });
    EXPECT_TRUE(PumpUntil([&] { return done.load(); }));
    worker.join();
    answering.reset();

    EXPECT_EQ(yes, wxYES);
    EXPECT_EQ(no, wxNO);
    EXPECT_EQ(choice, 1);
    EXPECT_EQ(prompt.shown, 3);
    EXPECT_TRUE(prompt.onMain);
}

TEST(advPromptGUI, MainThreadAsksDirectly)
{
    ProbePrompt prompt;
    EXPECT_EQ(prompt.Message("oui ?", "Question", wxYES_NO), wxYES);
    EXPECT_EQ(prompt.shown, 1);
    EXPECT_TRUE(prompt.onMain);
}

// A box nobody answers (the real message box, a dialog of the window
// library, a file dialog, which passes the hook twice) is closed after the
// guard's bound with one failure of the running case, rather than holding
// the test binary until its time-out; no bound outlives its dialog.
TEST(advPromptGUI, UnansweredDialogsFailTheCaseAndClose)
{
    ::testing::TestPartResultArray failures;
    {
        const ::testing::ScopedFakeTestPartResultReporter intercept(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        {
            const testModalGuard guard(50);
            advPromptGUI prompt;
            prompt.Message(L"Personne ne répond ?", L"Question sans réponse", wxYES_NO);
            wxDialog dialog(nullptr, wxID_ANY, L"Dialogue oublié");
            EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
            wxFileDialog file(nullptr, L"Fichier oublié");
            EXPECT_EQ(file.ShowModal(), wxID_CANCEL);
            const wxLongLong until = wxGetLocalTimeMillis() + 200;
            PumpUntil([&] { return wxGetLocalTimeMillis() > until; }, 1);
        }
    }
    ASSERT_EQ(failures.size(), 3);
    const char* names[] = {"Question sans réponse", "Dialogue oublié", "wxFileDialog"};
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(std::string(failures.GetTestPartResult(i).message()).find(names[i]), std::string::npos) << i;
}
