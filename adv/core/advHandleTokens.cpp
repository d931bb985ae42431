#include "advHandleTokens.h"

#include <mutex>
#include <unordered_map>

namespace
{
struct Tokens
{
    std::mutex mutex;
    std::unordered_map<const void*, uint64_t> live;
    uint64_t last = 0;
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
    std::lock_guard<std::mutex> lock(tokens.mutex);
    auto it = tokens.live.find(object);
    return it != tokens.live.end() && it->second == token;
}

void advHandleTokens::Retire(const void* object)
{
    if (!object)
        return;
    Tokens& tokens = Registry();
    std::lock_guard<std::mutex> lock(tokens.mutex);
    tokens.live.erase(object);
}

size_t advHandleTokens::Count()
{
    Tokens& tokens = Registry();
    std::lock_guard<std::mutex> lock(tokens.mutex);
    return tokens.live.size();
}
