/*
 * Exercises the process-wide services that other code relies on: assert reporting, identifier
 * blocks, message prompts and tokens for object addresses. Hooks and recorders replace a service
 * for the lifetime of a local object, so each test declares its own before the calls it observes.
 * Where threads take part, they are joined before their results are read.
 */
#include <algorithm>
#include <thread>
#include <vector>

#include <wx/log.h>

#include "advHandleTokens.h"
#include "advPrompt.h"
#include "advTools.h"
#include "testSupport.h"

namespace
{
// A global, because the hook takes a plain function that cannot carry state. It keeps its value
// between tests, so a test must reset it first.
int g_calls = 0;
void CountingHandler(const char*) { ++g_calls; }
} // namespace

TEST(advToolsAssert, ReturnsConditionAndReportsOnlyFailures)
{
    g_calls = 0;
    advTools::AssertHook::Scope counting(&CountingHandler);
    // Both observers end at 2, so the counter does not silence the handler installed before it.
    AssertCounter counter;
    EXPECT_TRUE(advTools::Assert(true));
    EXPECT_EQ(g_calls, 0);
    EXPECT_FALSE(advTools::Assert(false));
    EXPECT_FALSE(advTools::Assert(false));
    EXPECT_EQ(g_calls, 2);
    EXPECT_EQ(counter.Count(), 2);
}

TEST(advToolsAssert, NeverStopsWithoutHandler)
{
    advTools::AssertHook::Scope none(nullptr);
    EXPECT_FALSE(advTools::Assert(false)); // no wx handler installed in tests
}

TEST(advToolsIds, BlocksAreDisjointAcrossThreads)
{
    const int first = advTools::ReserveIds(1);
    EXPECT_GE(first, 16000);
    // A block of 256 requested right after first answers first + 256, not first + 1. This holds
    // only if nothing else reserves identifiers between the two calls.
    EXPECT_EQ(advTools::ReserveIds(256), first + 256);
    // Sockets take their identifiers on several threads at once.
    std::vector<int> got(4 * 1000);
    std::vector<std::thread> threads;
    // Each thread writes its own 1000 elements, so the vector needs no lock. t is captured by
    // value because the loop goes on changing it.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&got, t] {
            for (int i = 0; i < 1000; ++i)
                got[static_cast<size_t>(t * 1000 + i)] = advTools::ReserveIds(1);
        });
    for (std::thread& thread : threads)
        thread.join();
    // Sorting brings equal identifiers side by side, where adjacent_find detects them.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(std::adjacent_find(got.begin(), got.end()), got.end());
}

TEST(advPrompt, DefaultServiceAnswersDefaultButtonWithoutBlocking)
{
    struct Case
    {
        long style;
        int answer;
    } cases[] = {
        {wxOK | wxICON_ERROR, wxOK},
        {wxYES_NO, wxYES},
        {wxYES_NO | wxNO_DEFAULT, wxNO},
        {wxYES_NO | wxCANCEL | wxCANCEL_DEFAULT, wxCANCEL},
    };
    wxLogNull quiet;
    for (const auto& c : cases)
        EXPECT_EQ(advPrompt::Box("texte", "ERROR", c.style), c.answer) << c.style;
    // An empty list has nothing to choose, and -1 is no valid index.
    EXPECT_EQ(advPrompt::SingleChoice("Choisir", "Choix", wxArrayString{}), -1);
}

TEST(advPrompt, RecorderCapturesQuestionsAndAnswersFromQueue)
{
    RecordingPrompt prompt;
    // Answers are used up in order: wxNO for the box, then index 2, the third choice.
    prompt.answers = {wxNO, 2};
    EXPECT_EQ(advPrompt::Box("Supprimer ?", "Question", wxYES_NO), wxNO);
    wxArrayString choices;
    choices.Add("a");
    choices.Add("b");
    choices.Add("c");
    EXPECT_EQ(advPrompt::SingleChoice("Lequel ?", "Choix", choices), 2);
    ASSERT_EQ(prompt.entries.size(), 2u);
    EXPECT_EQ(prompt.entries[0].text, "Supprimer ?");
    EXPECT_EQ(prompt.entries[1].choices.size(), 3u);
}

TEST(advPrompt, ServiceIsReachableFromWorkerThreads)
{
    RecordingPrompt prompt;
    int answer = 0;
    // The recorder was installed on the main thread yet receives this call, so the replacement is
    // not per thread. With no answer queued, the box returns wxOK.
    std::thread worker([&] { answer = advPrompt::Box("depuis un thread", "ERROR"); });
    worker.join();
    EXPECT_EQ(answer, wxOK);
    ASSERT_EQ(prompt.entries.size(), 1u);
}

// ==================================================== handle tokens

TEST(AdvHandleTokens, RetiredObjectsAndReusedAddressesFailTheOldToken)
{
    // These two integers merely lend distinct addresses; their values play no part.
    int first = 0;
    int second = 0;
    EXPECT_EQ(advHandleTokens::Acquire(nullptr), 0u);
    // 0 is what Acquire returns for null, and even that pair is not accepted as current.
    EXPECT_FALSE(advHandleTokens::IsCurrent(nullptr, 0));
    bool added = false;
    const uint64_t token = advHandleTokens::Acquire(&first, &added);
    EXPECT_TRUE(added);
    // Acquiring a registered address again returns the same token, and added is written as false,
    // not left alone.
    EXPECT_EQ(advHandleTokens::Acquire(&first, &added), token);
    EXPECT_FALSE(added);
    EXPECT_TRUE(advHandleTokens::IsCurrent(&first, token));
    EXPECT_FALSE(advHandleTokens::IsCurrent(&second, token));
    advHandleTokens::Retire(&first);
    EXPECT_FALSE(advHandleTokens::IsCurrent(&first, token));
    // The same address later gets a new token: the old one stays refused.
    const uint64_t again = advHandleTokens::Acquire(&first);
    EXPECT_NE(again, token);
    EXPECT_FALSE(advHandleTokens::IsCurrent(&first, token));
    EXPECT_TRUE(advHandleTokens::IsCurrent(&first, again));
    // Both addresses belong to locals, so the registration ends before they go out of scope.
    advHandleTokens::Retire(&first);
    advHandleTokens::Retire(&second); // never acquired: nothing happens
}
