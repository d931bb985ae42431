#include <atomic>
#include <optional>
#include <thread>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/thread.h>

#include "advPromptGUI.h"
#include "testApp.h"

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
