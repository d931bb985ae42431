// Framework tools: the consistency check used by every layer.
#pragma once

#include <atomic>

class advTools
{
public:
    // Called with the name of the reporting operation when a check fails.
    using AssertHandler = void (*)(const char* where);

    // Returns the condition. A false condition is reported through the
    // installed handler (by default the window library's assertion handler,
    // when one is installed); the program never stops here.
    static bool Assert(bool condition);

    // Replaces the handler (nullptr restores the default) and returns the
    // previous one.
    static AssertHandler SetAssertHandler(AssertHandler handler);

    // Number of failed checks since start, whatever the handler.
    static long GetAssertCount();

private:
    static std::atomic<AssertHandler> s_handler;
    static std::atomic<long> s_count;
};
