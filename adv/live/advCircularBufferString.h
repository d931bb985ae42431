// Rings of whole messages between the main thread, which adds what the live
// results send, and a websocket server's thread, which writes them out.
//
// advRing<T> keeps messages in order and never loses one: a ring that is
// full doubles its slots (the growths are counted). advCircularBufferString
// is that ring over texts. The servers keep their messages as frames ready to
// write (advWebSocketFrame), shared by every connection's ring.
//
// advCircularBufferBinary is the other kind: its slots are allocated once and
// it never grows; when it is full only the newest message stays.
//
// No lock of their own: the owner serialises the access.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "advTools.h"

template <class T>
class advRing
{
public:
    // A capacity below 2 is a misuse: it becomes 1.
    explicit advRing(int capacity)
    {
        advTools::Assert(capacity >= 2);
        m_capacity = capacity < 2 ? 1 : static_cast<size_t>(capacity);
        m_slots.resize(m_capacity);
    }

    int GetCount() const
    {
        if (m_head <= m_tail)
            return static_cast<int>(m_tail - m_head);
        return static_cast<int>(m_tail + m_capacity - m_head);
    }
    int GetCapacity() const { return static_cast<int>(m_capacity); }
    // Number of times the slots have doubled.
    int GetOverflow() const { return m_overflow; }

    // Message i (0 the oldest); false outside 0 .. GetCount() - 1.
    bool Get(T& out, int i) const
    {
        if (i < 0 || i >= GetCount())
            return false;
        out = m_slots[(m_head + static_cast<size_t>(i)) % m_capacity];
        return true;
    }
    // Removes min(n, GetCount()) messages from the oldest; always true.
    bool Cut(int n)
    {
        const int count = GetCount();
        if (n > count)
            n = count;
        for (int i = 0; i < n; ++i)
        {
            m_slots[m_head] = T();
            m_head = (m_head + 1) % m_capacity;
        }
        return true;
    }
    bool Clear() { return Cut(GetCount()); }

    void Add(T message)
    {
        m_slots[m_tail] = std::move(message);
        size_t next = (m_tail + 1) % m_capacity;
        if (next == m_head)
        {
            // Full: twice the slots, order kept. Messages that wrapped round
            // (slots 0 to tail) move up behind the old end.
            ++m_overflow;
            m_slots.resize(m_capacity * 2);
            if (m_tail < m_head)
            {
                for (size_t i = 0; i <= m_tail; ++i)
                    m_slots[m_capacity + i] = std::move(m_slots[i]);
                m_tail += m_capacity;
            }
            m_capacity *= 2;
            next = (m_tail + 1) % m_capacity;
        }
        m_tail = next;
    }

private:
    std::vector<T> m_slots;
    size_t m_capacity = 1;
    size_t m_head = 0;
    size_t m_tail = 0;
    int m_overflow = 0;
};

// A ring of whole texts.
class advCircularBufferString : public advRing<wxString>
{
public:
    explicit advCircularBufferString(int capacity) : advRing<wxString>(capacity) {}
};

// A ring of binary messages whose slots are allocated up front: adding copies
// into existing memory (a slot grows only for a message longer than it), and
// a full ring keeps only the message just added.
class advCircularBufferBinary
{
public:
    // `capacity` slots of `size` bytes each; at least one slot.
    advCircularBufferBinary(int capacity, size_t size);

    int GetCount() const;
    int GetCapacity() const { return static_cast<int>(m_slots.size()); }
    int GetOverflow() const { return m_overflow; }
    // Message i (0 the oldest), pointing into its slot (no copy) until the
    // ring changes; false, with length 0, outside 0 .. GetCount() - 1.
    bool Get(int i, const unsigned char*& data, size_t& length) const;
    bool Cut(int n);
    bool Clear() { return Cut(GetCount()); }
    void Add(const void* data, size_t length);

private:
    // The slots' memory is one block, allocated, not cleared: its pages cost
    // nothing until a message is written there. A slot that must hold a
    // longer message gets a block of its own.
    struct Slot
    {
        unsigned char* data = nullptr;
        size_t allocated = 0;
        size_t length = 0;
        std::unique_ptr<unsigned char[]> own;
    };

    std::unique_ptr<unsigned char[]> m_block;
    std::vector<Slot> m_slots;
    size_t m_head = 0;
    size_t m_tail = 0;
    int m_overflow = 0;
};
