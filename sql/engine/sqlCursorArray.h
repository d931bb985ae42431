// The open cursors of an engine: one owning list type behind every engine's
// cursor list, with the one way to number, find and close a cursor.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "advTools.h"

// In the order the cursors were opened. The list owns them: a cursor removed
// from it is destroyed (its destructor releases what it holds on the
// server). Ids run 1, 2, 3 ... for the list's lifetime; every cursor class
// keeps its id in `m_id`.
template <class Cursor>
class sqlCursorArray
{
public:
    // The id of the next cursor.
    int NewId() { return ++m_lastId; }
    // Appends a cursor; returns its id.
    int Add(std::unique_ptr<Cursor> cursor)
    {
        m_items.push_back(std::move(cursor));
        return m_items.back()->m_id;
    }
    // The open cursor of that id; null when there is none.
    Cursor* Find(int id) const
    {
        const int index = Index(id);
        return index < 0 ? nullptr : m_items[static_cast<size_t>(index)].get();
    }
    // The position of the cursor of that id; -1 when there is none.
    int Index(int id) const
    {
        for (size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i]->m_id == id)
                return static_cast<int>(i);
        return -1;
    }
    // Removes and destroys `count` cursors from `index`; a range past the
    // end is refused with a consistency report.
    void RemoveAt(size_t index, size_t count = 1)
    {
        if (!advTools::Assert(index < m_items.size() && count <= m_items.size() - index))
            return;
        const auto first = m_items.begin() + static_cast<std::ptrdiff_t>(index);
        m_items.erase(first, first + static_cast<std::ptrdiff_t>(count));
    }
    // Removes and destroys the cursor of that id; false when there is none.
    bool Close(int id)
    {
        const int index = Index(id);
        if (index < 0)
            return false;
        RemoveAt(static_cast<size_t>(index));
        return true;
    }
    // Destroys every cursor, the first opened first.
    void Clear() { m_items.clear(); }

    size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<std::unique_ptr<Cursor>> m_items;
    int m_lastId = 0;
};
