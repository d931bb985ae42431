/*
 * Keeps the editor's selection as a list of borrowed pointers without duplicates, in selection
 * order.
 */
#include <algorithm>

#include "advTools.h"
#include "vpeContainer.h"

void vpeContainer::SelectObject(vpeObject* object, bool select, bool keepOthers)
{
    if (!object)
        return;
    // Clearing comes before the search, as it would invalidate the iterator found.
    if (!keepOthers)
        m_selection.clear();
    const auto found = std::find(m_selection.begin(), m_selection.end(), object);
    if (select && found == m_selection.end())
        m_selection.push_back(object);
    else if (!select && found != m_selection.end())
        m_selection.erase(found);
}

void vpeContainer::SelectObjectAt(int id, bool select, bool keepOthers)
{
    // An id out of range leaves the selection untouched, even without keepOthers, whereas
    // GetSelectedObject reports a bad index.
    if (id >= 0 && id < GetCountObjects())
        SelectObject(GetObject(id), select, keepOthers);
}

bool vpeContainer::IsSelected(const vpeObject* object) const
{
    return object && std::find(m_selection.begin(), m_selection.end(), object) != m_selection.end();
}

vpeObject* vpeContainer::GetSelectedObject(int i) const
{
    if (!advTools::Assert(i >= 0 && i < GetSelectedCount()))
        return nullptr;
    return m_selection[static_cast<size_t>(i)];
}

void vpeContainer::SelectAll()
{
    m_selection.clear();
    // Objects come in id order; the slots of removed ones are null and skipped.
    for (const auto& object : m_objects)
        if (object)
            m_selection.push_back(object.get());
}
