#include "advHandleTokens.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

namespace
{
struct Tokens
{
    std::mutex mutex;
    std::unordered_map<const void*, uint64_t> live;
    uint64_t last = 0;
    // Counts retirements: a handle found current stays so while it holds.
    std::atomic<uint64_t> retired{0};
};

Tokens& Registry()
{
    // Never destroyed: objects retire themselves from static destructors too.
    static Tokens* tokens = new Tokens;
    return *tokens;
}
} // namespace

uint64_t advHandleTokens::Acquire(const void* object, bool* added)
{
    if (added)
        *added = false;
    if (!object)
        return 0;
    Tokens& tokens = Registry();
    std::lock_guard<std::mutex> lock(tokens.mutex);
    auto [it, fresh] = tokens.live.try_emplace(object, 0);
    if (fresh)
        it->second = ++tokens.last;
    if (added)
        *added = fresh;
    return it->second;
}

bool advHandleTokens::IsCurrent(const void* object, uint64_t token)
{
    if (!object || token == 0)
        return false;
    Tokens& tokens = Registry();
    // Scripts check the same handle for every cell they read: the last one
    // found current on this thread is taken again without the lock until an
    // object retires.
    thread_local const void* lastObject = nullptr;
    thread_local uint64_t lastToken = 0;
    thread_local uint64_t lastRetired = 0;
    const uint64_t retired = tokens.retired.load(std::memory_order_acquire);
    if (object == lastObject && token == lastToken && retired == lastRetired)
        return true;
    std::lock_guard<std::mutex> lock(tokens.mutex);
    auto it = tokens.live.find(object);
    const bool current = it != tokens.live.end() && it->second == token;
    if (current)
    {
        lastObject = object;
        lastToken = token;
        lastRetired = retired;
    }
    return current;
}

void advHandleTokens::Retire(const void* object)
{
    if (!object)
        return;
    Tokens& tokens = Registry();
    std::lock_guard<std::mutex> lock(tokens.mutex);
    if (tokens.live.erase(object) > 0)
        tokens.retired.fetch_add(1, std::memory_order_release);
}

size_t advHandleTokens::Count()
{
    Tokens& tokens = Registry();
    std::lock_guard<std::mutex> lock(tokens.mutex);
    return tokens.live.size();
}
