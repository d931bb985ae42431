/*
 * Lends records out of a fixed set of slots: a lease takes the first free one, empties or creates
 * its record, and gives the slot back when destroyed.
 */
#include "luaTablePool.h"

#include "luaTable.h"

luaTablePool::luaTablePool(int fields) : m_fields(fields)
{
}

luaTablePool::~luaTablePool() = default;

luaTablePool::Lease::Lease(luaTablePool& pool) : m_pool(pool)
{
    for (int k = 0; k < kKept && !m_record; ++k)
    {
        if (pool.m_out[k])
            continue;
        std::unique_ptr<luaTable>& kept = pool.m_records[k];
        if (!kept || !kept->Clear(pool.m_fields))
            kept = std::make_unique<luaTable>();
        // Set after the allocation, so a throw leaves the slot free.
        pool.m_out[k] = true;
        m_slot = k;
        m_record = kept.get();
    }
    if (!m_record)
    {
        m_own = std::make_unique<luaTable>();
        m_record = m_own.get();
    }
}

luaTablePool::Lease::~Lease()
{
    if (m_slot >= 0)
        m_pool.m_out[m_slot] = false;
}
