/*
 * Keeps clones of page objects in a private document, m_store, and clones them again at each
 * paste. Copying clears the old content and passes each source through Hold; PasteInto leaves the
 * held clones alone and gives the new ones to the target document. Live clipboards are registered
 * by address, so that a stale pointer can be recognised.
 */
#include "vpeClipboard.h"

#include <algorithm>
#include <map>

#include "advLiveSet.h"
#include "advTools.h"
#include "vpeContainer.h"
#include "vpeObject.h"

vpeClipboard::vpeClipboard()
{
    advLiveSet<vpeClipboard>::Add(this);
}

vpeClipboard::~vpeClipboard()
{
    advLiveSet<vpeClipboard>::Remove(this);
    Clear();
}

vpeClipboard* vpeClipboard::FromPointer(const void* pointer)
{
    return advLiveSet<vpeClipboard>::Find(pointer);
}

void vpeClipboard::Hold(const vpeObject& source)
{
    if (!m_store)
        m_store = std::make_unique<vpeContainer>();
    std::unique_ptr<vpeObject> copy(source.Clone());
    // Moved to the store at once, so that the copy no longer depends on the source's document.
    copy->MoveToDocument(m_store.get());
    copy->Offset(10, 10);
    m_objects.push_back(std::move(copy));
}

void vpeClipboard::CopyObject(const vpeObject* object)
{
    if (!advTools::Assert(object != nullptr))
        return;
    Clear();
    Hold(*object);
}

void vpeClipboard::CopySelection(const vpeContainer& document)
{
    Clear();
    for (int i = 0; i < document.GetSelectedCount(); ++i)
        Hold(*document.GetSelectedObject(i));
}

std::vector<int> vpeClipboard::PasteInto(vpeContainer& document, int page, const wxPoint& offset)
{
    // One new group of the document per group among the copies, in the
    // order they first appear.
    std::map<int, int> groups;
    int next = document.GetNewGroupId();
    // emplace succeeds only the first time a group is met, so the number advances once per group:
    // held groups 3, 3, 5 in a document whose highest is 7 become 8, 8, 9.
    for (const auto& held : m_objects)
        if (held->GetGroupId() >= 0 && groups.emplace(held->GetGroupId(), next).second)
            ++next;
    std::vector<int> ids;
    ids.reserve(m_objects.size());
    for (const auto& held : m_objects)
    {
        vpeObject* copy = held->Clone();
        copy->SetGroupId(held->GetGroupId() < 0 ? 0 : groups[held->GetGroupId()]);
        copy->Offset(offset.x, offset.y);
        ids.push_back(document.AddObject(copy, page));
    }
    return ids;
}

void vpeClipboard::Clear()
{
    // The copies go before the store is reset, because they point into its records.
    while (!m_objects.empty())
        m_objects.pop_back();
    if (m_store)
        m_store->Reset();
}

wxPoint vpeClipboard::GetTopLeft() const
{
    if (m_objects.empty())
        return wxPoint(0, 0);
    // The corner may belong to no single copy: copies at (10, 50) and (40, 20) give (10, 20).
    wxPoint corner(m_objects.front()->GetRect().GetTopLeft());
    for (const auto& held : m_objects)
    {
        corner.x = std::min(corner.x, held->GetRect().x);
        corner.y = std::min(corner.y, held->GetRect().y);
    }
    return corner;
}
