// Records kept and emptied for the next use instead of made and dropped.
//
// A record with a state of its own costs a full collection when it goes
// (see luaTable). Senders that make one or two records for every message
// they send (the payload and the reply of a request, the announcement of
// an impulse) lease them from a pool instead: a kept record's state keeps
// the names of the fields and collects what the emptied records held in
// its own time. A record is the holder's until its lease ends; a lease
// taken while the kept ones are all out (a message sent from a handler of
// another) gets a record of its own. Handlers must not keep the record
// beyond their call (as with any record sent).
//
// One thread only, the pool's.
#pragma once

#include <memory>

class luaTable;

class luaTablePool
{
public:
    // `fields`: the room for fields each emptied record has from the start.
    explicit luaTablePool(int fields = 16);
    ~luaTablePool();
    luaTablePool(const luaTablePool&) = delete;
    luaTablePool& operator=(const luaTablePool&) = delete;

    // An empty record for one use.
    class Lease
    {
    public:
        explicit Lease(luaTablePool& pool);
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        luaTable& operator*() const { return *m_record; }
        luaTable* get() const { return m_record; }

    private:
        luaTablePool& m_pool;
        std::unique_ptr<luaTable> m_own; // when every kept record was out
        luaTable* m_record = nullptr;
        int m_slot = -1;
    };

private:
    // Leases nest this deep at most before records of their own are made.
    static constexpr int kKept = 4;
    int m_fields;
    std::unique_ptr<luaTable> m_records[kKept];
    bool m_out[kKept] = {};
};
