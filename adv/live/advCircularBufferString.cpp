/*
 * Implements a fixed ring over one block of memory, with m_head on the oldest message and m_tail
 * on the next slot to write. Equal indices mean an empty ring, so Add must move m_head as soon as
 * m_tail catches up with it. Get and Cut count from m_head and use GetCount to stay inside the
 * stored messages.
 */
#include "advCircularBufferString.h"

#include <cstring>

advCircularBufferBinary::advCircularBufferBinary(int capacity, size_t size)
{
    advTools::Assert(capacity > 0);
    m_slots.resize(capacity > 0 ? static_cast<size_t>(capacity) : 1);
    m_block.reset(new unsigned char[m_slots.size() * size]);
    for (size_t i = 0; i < m_slots.size(); ++i)
    {
        m_slots[i].data = m_block.get() + i * size;
        m_slots[i].allocated = size;
    }
}

int advCircularBufferBinary::GetCount() const
{
    const size_t n = m_slots.size();
    // After a wrap m_tail lies below m_head: with 4 slots, head 3 and tail 1 give 1 + 4 - 3 = 2
    // messages.
    return static_cast<int>(m_head <= m_tail ? m_tail - m_head : m_tail + n - m_head);
}

bool advCircularBufferBinary::Get(int i, const unsigned char*& data, size_t& length) const
{
    data = nullptr;
    length = 0;
    if (i < 0 || i >= GetCount())
        return false;
    const Slot& slot = m_slots[(m_head + static_cast<size_t>(i)) % m_slots.size()];
    data = slot.data;
    length = slot.length;
    return true;
}

bool advCircularBufferBinary::Cut(int n)
{
    const int count = GetCount();
    if (n > count)
        n = count;
    if (n > 0)
        m_head = (m_head + static_cast<size_t>(n)) % m_slots.size();
    return true;
}

void advCircularBufferBinary::Add(const void* data, size_t length)
{
    Slot& slot = m_slots[m_tail];
    if (slot.allocated < length)
    {
        slot.own.reset(new unsigned char[length]); // exactly the message's size
        slot.data = slot.own.get();
        slot.allocated = length;
    }
    if (length > 0)
        std::memcpy(slot.data, data, length);
    slot.length = length;
    const size_t written = m_tail;
    m_tail = (m_tail + 1) % m_slots.size();
    if (m_tail == m_head)
    {
        // Full: only the message just written stays.
        ++m_overflow;
        // With 4 slots, head 0 and tail 3, the write goes to slot 3, tail becomes 0 and head 3:
        // the count drops from 3 to 1.
        m_head = written;
    }
}
