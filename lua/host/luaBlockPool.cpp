#include "luaBlockPool.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>

luaBlockPool::~luaBlockPool()
{
    for (char* chunk : m_chunks)
        std::free(chunk);
}

void luaBlockPool::Install(lua_State* state)
{
    m_previous = lua_getallocf(state, &m_previousData);
    lua_setallocf(state, &luaBlockPool::Allocate, this);
}

// The state's allocation function (lua_Alloc): a null block asks for a new
// one of `newSize` bytes, `oldSize` then being the kind of object made; a new
// size of 0 frees.
void* luaBlockPool::Allocate(void* data, void* block, size_t oldSize, size_t newSize)
{
    auto* pool = static_cast<luaBlockPool*>(data);
    if (!block)
    {
        // Userdata keep the alignment the general allocator gives: objects
        // with stricter alignment than the pool's 8 bytes may live in them.
        if (newSize == 0 || newSize > kLargest || oldSize == LUA_TUSERDATA)
            return pool->m_previous(pool->m_previousData, nullptr, oldSize, newSize);
        return pool->Take(newSize);
    }
    return pool->Reallocate(block, oldSize, newSize);
}

void* luaBlockPool::Reallocate(void* block, size_t oldSize, size_t newSize)
{
    if (!Owns(block))
    {
        // A block of the previous allocator: resized there, unless it
        // becomes small and can move into the pool.
        if (newSize == 0 || newSize > kLargest)
            return m_previous(m_previousData, block, oldSize, newSize);
        void* moved = Take(newSize);
        if (!moved)
            return m_previous(m_previousData, block, oldSize, newSize);
        std::memcpy(moved, block, std::min(oldSize, newSize));
        m_previous(m_previousData, block, oldSize, 0);
        return moved;
    }
    if (newSize == 0)
    {
        Give(block, oldSize);
        return nullptr;
    }
    if (newSize <= kLargest && ClassOf(newSize) == ClassOf(oldSize))
        return block;
    void* moved = newSize <= kLargest ? Take(newSize) : m_previous(m_previousData, nullptr, 0, newSize);
    if (!moved)
        return nullptr;
    std::memcpy(moved, block, std::min(oldSize, newSize));
    Give(block, oldSize);
    return moved;
}

void* luaBlockPool::Take(size_t size)
{
    const size_t c = ClassOf(size);
    if (void* block = m_free[c])
    {
        m_free[c] = *static_cast<void**>(block);
        return block;
    }
    const size_t bytes = (c + 1) * kStep;
    if (m_left < bytes)
    {
        // The rest of the current chunk is too small for this class: it goes
        // to the free lists of the classes it can hold.
        while (m_left >= kStep)
        {
            const size_t piece = std::min(m_left, kLargest) / kStep * kStep;
            Give(m_next, piece);
            m_next += piece;
            m_left -= piece;
        }
        auto* chunk = static_cast<char*>(std::malloc(kChunkSize));
        if (!chunk)
            return nullptr;
        m_chunks.insert(std::upper_bound(m_chunks.begin(), m_chunks.end(), chunk, std::less<>()), chunk);
        m_next = chunk;
        m_left = kChunkSize;
    }
    void* block = m_next;
    m_next += bytes;
    m_left -= bytes;
    return block;
}

void luaBlockPool::Give(void* block, size_t size)
{
    const size_t c = ClassOf(size);
    *static_cast<void**>(block) = m_free[c];
    m_free[c] = block;
}

bool luaBlockPool::Owns(const void* block) const
{
    const char* at = static_cast<const char*>(block);
    // The last chunk starting at or before the block.
    auto it = std::upper_bound(m_chunks.begin(), m_chunks.end(), at, std::less<>());
    if (it == m_chunks.begin())
        return false;
    --it;
    return std::less_equal<>()(*it, at) && std::less<>()(at, *it + kChunkSize);
}
