// The memory of a Lua state that builds many small objects (a document read
// into tables: a table, its keys and its array per element): blocks of up to
// kLargest bytes are cut from large chunks by size, in steps of 8 bytes, and
// freed blocks are kept per size for the next. A small block then costs its
// own bytes, without the general allocator's header and rounding (a quarter
// of a document's tables). Userdata and larger blocks stay with the state's
// previous allocator, and so do the blocks made before Install.
//
// The chunks go back when the pool is destroyed: the pool outlives its
// state (closed first). One state per pool, on one thread at a time.
#pragma once

#include <cstddef>
#include <vector>

#include <lua.hpp>

class luaBlockPool
{
public:
    static constexpr size_t kLargest = 256;

    luaBlockPool() = default;
    ~luaBlockPool();
    luaBlockPool(const luaBlockPool&) = delete;
    luaBlockPool& operator=(const luaBlockPool&) = delete;

    // Makes the pool the state's allocator; the previous one keeps serving
    // the blocks it made.
    void Install(lua_State* state);

    // Bytes held in chunks (in use or kept free).
    size_t GetChunkBytes() const { return m_chunks.size() * kChunkSize; }

private:
    static constexpr size_t kStep = 8;
    static constexpr size_t kClasses = kLargest / kStep;
    static constexpr size_t kChunkSize = size_t(256) * 1024;

    static void* Allocate(void* pool, void* block, size_t oldSize, size_t newSize);
    void* Reallocate(void* block, size_t oldSize, size_t newSize);
    // A block of a class from its free list or the current chunk; null
    // when no chunk can be had.
    void* Take(size_t size);
    void Give(void* block, size_t size);
    bool Owns(const void* block) const;
    static size_t ClassOf(size_t size) { return (size + kStep - 1) / kStep - 1; }

    lua_Alloc m_previous = nullptr;
    void* m_previousData = nullptr;
    void* m_free[kClasses] = {};
    // Chunks in address order (looked up by Owns).
    std::vector<char*> m_chunks;
    char* m_next = nullptr;
    size_t m_left = 0;
};
