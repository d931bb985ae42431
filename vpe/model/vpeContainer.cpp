/*
 * Stores the objects of a paged document, their distribution over pages, the selection and the
 * caches of pens, fonts and pictures that objects share. An object's id is its index in m_objects;
 * removal empties the slot without closing the gap, so other ids stay valid. Page membership is
 * held twice, in the sorted id list of each page and in m_pageOfObject, and both must change
 * together. The order of objects on a page is the order of their ids, so reordering swaps objects
 * between slots. The selection holds bare pointers, so an object must leave it before it is
 * deleted.
 */
#include "vpeContainer.h"

#include <algorithm>

#include <wx/filefn.h>
#include <wx/log.h>

#include "advLiveSet.h"
#include "advTools.h"
#include "vpeConvert.h"
#include "vpeEditorEngine.h"
#include "vpeObject.h"

wxIMPLEMENT_DYNAMIC_CLASS(vpeContainer, wxObject);

// ---------------------------------------------------------------- page

void vpePage::AddId(int id)
{
    // New objects get the highest id, so the usual case is a plain append that keeps the list
    // sorted.
    if (m_ids.empty() || id > m_ids.back())
    {
        m_ids.push_back(id);
        return;
    }
    // The id is not above the last one here, so lower_bound finds an element and reading it is
    // valid. An id already listed is not added twice.
    const auto at = std::lower_bound(m_ids.begin(), m_ids.end(), id);
    if (*at != id)
        m_ids.insert(at, id);
}

bool vpePage::RemoveId(int id)
{
    const auto at = std::lower_bound(m_ids.begin(), m_ids.end(), id);
    // An id the page does not list is reported and changes nothing; without the comparison the
    // next higher id would be erased.
    if (!advTools::Assert(at != m_ids.end() && *at == id))
        return false;
    m_ids.erase(at);
    return true;
}

int vpePage::IndexOfId(int id) const
{
    const auto at = std::lower_bound(m_ids.begin(), m_ids.end(), id);
    return at != m_ids.end() && *at == id ? static_cast<int>(at - m_ids.begin()) : -1;
}

// ---------------------------------------------------------------- container

vpeContainer::vpeContainer(vpeEditorEngine* engine, vpeClipboard* clipboard) : m_engine(engine), m_clipboard(clipboard)
{
    // Registered by address, so that FromPointer can tell a live document from a pointer to a
    // deleted one.
    advLiveSet<vpeContainer>::Add(this);
    Reset();
}

vpeContainer::~vpeContainer()
{
    // Taken off the register before the content goes, so that FromPointer no longer returns a
    // document being torn down.
    advLiveSet<vpeContainer>::Remove(this);
    Reset();
}

vpeContainer* vpeContainer::FromPointer(const void* pointer)
{
    return advLiveSet<vpeContainer>::Find(pointer);
}

void vpeContainer::Reset()
{
    // The selection points at the objects, so it is emptied before they are deleted.
    ClearSelection();
    // Objects first: they point into the caches.
    m_objects.clear();
    m_pageOfObject.clear();
    m_pages.clear();
    m_fonts.clear();
    // The bitmaps are keyed by image address and go with the images: a later image at a reused
    // address would otherwise match an old bitmap.
    m_pictureBitmaps.clear();
    m_images.clear();
    m_pens.clear();
}

int vpeContainer::AddObject(vpeObject* object, int page)
{
    // The document owns the object from here on and deletes it on removal or reset. Null is
    // reported and gives -1.
    if (!advTools::Assert(object != nullptr))
        return -1;
    // An object from elsewhere must take its shared pens, fonts and pictures from this document's
    // caches, or it would depend on the life of the other document.
    if (object->GetContainer() != this)
        object->MoveToDocument(this);
    const int id = GetCountObjects();
    m_objects.emplace_back(object);
    // The entry 0 means "on no page" and must exist before SetPageOfObject looks the id up.
    m_pageOfObject.push_back(0);
    object->SetId(id);
    object->SetContainer(this);
    // When the page number is refused, the object stays in the document without a page and its id
    // is still returned.
    SetPageOfObject(id, page);
    return id;
}

vpeObject* vpeContainer::CreateObject(const vpeContext& context)
{
    // The result belongs to the document; the caller may use it but must not delete it. An unknown
    // type is reported and gives null, with nothing added.
    vpeObject* object = nullptr;
    switch (context.GetType())
    {
    case vpeOBJECT_FRAME:
        object = new vpeObjectFrame(this);
        break;
    case vpeOBJECT_TEXT:
        object = new vpeObjectText(this);
        break;
    case vpeOBJECT_IMAGE:
        object = new vpeObjectImage(this);
        break;
    case vpeOBJECT_LINE:
        object = new vpeObjectLine(this);
        break;
    case vpeOBJECT_QRCODE:
        object = new vpeObjectQRCode(this);
        break;
    case vpeOBJECT_CHART:
        object = new vpeObjectChart(this);
        break;
    default:
        advTools::Assert(false);
        return nullptr;
    }
    object->FromContext(context);
    AddObject(object, m_pageCurrent);
    return object;
}

vpeObject* vpeContainer::GetObject(int id) const
{
    // Null for an id out of range and also for the empty slot of a removed object, so callers that
    // walk the ids have to test each result.
    return id >= 0 && id < GetCountObjects() ? m_objects[static_cast<size_t>(id)].get() : nullptr;
}

int vpeContainer::IndexOfObject(const vpeObject* object) const
{
    // An object of this document knows its id.
    return object && GetObject(object->GetId()) == object ? object->GetId() : -1;
}

bool vpeContainer::RemoveObject(vpeObject* object)
{
    return RemoveObjectAt(IndexOfObject(object));
}

bool vpeContainer::RemoveObjectAt(int id)
{
    if (!GetObject(id))
        return false;
    // Page list and selection are cleaned while the object still exists; the slot is then emptied
    // but kept. After removing id 3 of 0 to 5, ids 4 and 5 still name the same objects.
    RemoveIdFromPages(id);
    SelectObject(m_objects[static_cast<size_t>(id)].get(), false, true);
    m_objects[static_cast<size_t>(id)].reset();
    return true;
}

bool vpeContainer::ReplaceObject(int id, vpeObject* object)
{
    if (!advTools::Assert(id >= 0 && id < GetCountObjects()))
        return false;
    // The new object takes over the id, and with it the page and the place in the page's order,
    // since the page lists are not touched. The document owns it; null just empties the slot.
    auto& slot = m_objects[static_cast<size_t>(id)];
    if (slot)
        SelectObject(slot.get(), false, true);
    slot.reset(object);
    if (object)
    {
        if (object->GetContainer() != this)
            object->MoveToDocument(this);
        object->SetId(id);
        object->SetContainer(this);
    }
    return true;
}

int vpeContainer::FindPageOfObject(int id) const
{
    if (id < 0 || id >= static_cast<int>(m_pageOfObject.size()))
        return -1;
    // The stored 0 for "no page" is turned into -1, the same answer as for an unknown id.
    const int page = m_pageOfObject[static_cast<size_t>(id)];
    return page > 0 ? page : -1;
}

bool vpeContainer::RemoveIdFromPages(int id)
{
    const int page = FindPageOfObject(id);
    // Page numbers start at 1 and m_pages at 0, hence the subtraction. The entry in m_pageOfObject
    // is cleared only after the page has dropped the id, which keeps the two in step.
    if (page < 1 || !m_pages[static_cast<size_t>(page - 1)]->RemoveId(id))
        return false;
    m_pageOfObject[static_cast<size_t>(id)] = 0;
    return true;
}

bool vpeContainer::SetPageOfObject(int id, int page)
{
    if (!advTools::Assert(id >= 0 && id < GetCountObjects()))
        return false;
    const int from = FindPageOfObject(id);
    if (from == page)
        return true;
    // The target is fetched, and created if needed, before the object leaves its old page: a
    // refused number then leaves it where it was.
    vpePage* target = GetPage(page);
    if (!target)
        return false;
    RemoveIdFromPages(id);
    target->AddId(id);
    m_pageOfObject[static_cast<size_t>(id)] = page;
    return true;
}

bool vpeContainer::MoveObjectToPage(int id, int page)
{
    // Moves only between existing pages an object that already stands on one, whereas
    // SetPageOfObject creates missing pages.
    if (!advTools::Assert(page >= 1 && page <= GetPageCount() && FindPageOfObject(id) > 0))
        return false;
    return SetPageOfObject(id, page);
}

bool vpeContainer::SwapObjects(int a, int b)
{
    vpeObject* first = GetObject(a);
    vpeObject* second = GetObject(b);
    if (!first || !second)
        return false;
    if (a == b)
        return true;
    // Only the slots' contents change places; page lists keep their ids. After swapping 4 and 7,
    // the object that was 4 answers to 7 and stands where 7 stood, on that page too. The ids
    // inside the objects must follow, or IndexOfObject would no longer find them. The selection
    // follows pointers and is unaffected.
    std::swap(m_objects[static_cast<size_t>(a)], m_objects[static_cast<size_t>(b)]);
    first->SetId(b);
    second->SetId(a);
    return true;
}

namespace
{
enum class Neighbour
{
    Next,
    Previous,
    First,
    Last
};

// The id next to the object on its own page, before it, or at the page's
// start or end; -1 when there is none other than the object (or it stands
// on no page).
int NeighbourOnPage(const vpeContainer& document, const vpeObject* object, Neighbour which)
{
    // A null or foreign object gives -1 here, which passes through both page look-ups as "no page"
    // and ends in the return below.
    const int id = document.IndexOfObject(object);
    const vpePage* page = document.FindPage(document.FindPageOfObject(id));
    if (!page)
        return -1;
    const std::vector<int>& ids = page->GetIds();
    const size_t at = static_cast<size_t>(page->IndexOfId(id));
    int other = -1;
    switch (which)
    {
    // On a page with ids 2, 5, 9, object 5 has 9 as next and 2 as previous; object 9 has no next
    // and gives -1.
    case Neighbour::Next: other = at + 1 < ids.size() ? ids[at + 1] : -1; break;
    case Neighbour::Previous: other = at > 0 ? ids[at - 1] : -1; break;
    case Neighbour::First: other = ids.front(); break;
    case Neighbour::Last: other = ids.back(); break;
    }
    return other == id ? -1 : other;
}
} // namespace

bool vpeContainer::MoveObjectUp(vpeObject* object)
{
    const int other = NeighbourOnPage(*this, object, Neighbour::Next);
    // The test of the neighbour comes first: for a null object it is -1, so the object is not
    // read.
    return other >= 0 && SwapObjects(object->GetId(), other);
}

bool vpeContainer::MoveObjectDown(vpeObject* object)
{
    const int other = NeighbourOnPage(*this, object, Neighbour::Previous);
    return other >= 0 && SwapObjects(object->GetId(), other);
}

bool vpeContainer::MoveObjectToBack(vpeObject* object)
{
    // The object trades places with the first one and those between stay put: A, B, C with C sent
    // back becomes C, B, A.
    const int other = NeighbourOnPage(*this, object, Neighbour::First);
    return other >= 0 && SwapObjects(object->GetId(), other);
}

bool vpeContainer::MoveObjectToFront(vpeObject* object)
{
    const int other = NeighbourOnPage(*this, object, Neighbour::Last);
    return other >= 0 && SwapObjects(object->GetId(), other);
}

int vpeContainer::DuplicateObject(const vpeObject* object)
{
    const int id = IndexOfObject(object);
    if (id < 0)
        return -1;
    vpeObject* copy = object->Clone();
    // Set off by 10 units both ways, so that the copy does not hide its source.
    copy->Offset(10, 10);
    const int page = FindPageOfObject(id);
    // The copy gets a new highest id and so comes last on the page. The duplicate of an object
    // without a page goes to the current page.
    return AddObject(copy, page > 0 ? page : m_pageCurrent);
}

namespace
{
// The first object from the id on, walking by the step, whose style bit 0x04
// is set.
vpeObject* FindFlagged(const vpeContainer& document, int from, int step)
{
    // Empty slots are skipped. A start outside the ids ends the walk at once, as when the object
    // before id 0 is sought.
    for (int id = from; id >= 0 && id < document.GetCountObjects(); id += step)
        if (vpeObject* found = document.GetObject(id); found && found->HasFlag04())
            return found;
    return nullptr;
}
} // namespace

vpeObject* vpeContainer::FindFirstObject() const
{
    return FindFlagged(*this, 0, 1);
}

vpeObject* vpeContainer::FindLastObject() const
{
    return FindFlagged(*this, GetLastObjectId(), -1);
}

vpeObject* vpeContainer::FindNextObject(const vpeObject* object) const
{
    const int id = IndexOfObject(object);
    return advTools::Assert(id >= 0) ? FindFlagged(*this, id + 1, 1) : nullptr;
}

vpeObject* vpeContainer::FindPreviousObject(const vpeObject* object) const
{
    const int id = IndexOfObject(object);
    return advTools::Assert(id >= 0) ? FindFlagged(*this, id - 1, -1) : nullptr;
}

int vpeContainer::GetNewGroupId() const
{
    // Starting at 0 makes 1 the first group number; negative groups do not count. Groups -1, 0 and
    // 3 give 4. Nothing is reserved: a second call gives the same number until an object carries
    // it.
    int highest = 0;
    for (const auto& object : m_objects)
        if (object)
            highest = std::max(highest, object->GetGroupId());
    return highest + 1;
}

// ---------------------------------------------------------------- pages

vpePage* vpeContainer::GetPage(int n)
{
    // The upper limit keeps a wrong number from creating pages without bound in the loop below.
    if (!advTools::Assert(n >= 1 && n <= kMostPages))
        return nullptr;
    // Fills the gap up to the page asked for: with 2 pages, page 5 also creates 3 and 4, each with
    // the base margins for its own number.
    while (GetPageCount() < n)
    {
        const int number = GetPageCount() + 1;
        auto page = std::make_unique<vpePage>();
        page->SetMarginLeft(m_baseContext.GetMarginLeft(number));
        page->SetMarginRight(m_baseContext.GetMarginRight(number));
        page->SetMarginTop(m_baseContext.GetMarginTop(number));
        page->SetMarginBottom(m_baseContext.GetMarginBottom(number));
        m_pages.push_back(std::move(page));
    }
    return m_pages[static_cast<size_t>(n - 1)].get();
}

const vpePage* vpeContainer::FindPage(int n) const
{
    return n >= 1 && n <= GetPageCount() ? m_pages[static_cast<size_t>(n - 1)].get() : nullptr;
}

bool vpeContainer::RemovePage(int n)
{
    if (!advTools::Assert(n >= 1 && n <= GetPageCount()))
        return false;
    // A copy of the list, because RemoveObjectAt erases from the page's own list during the loop.
    const std::vector<int> ids = m_pages[static_cast<size_t>(n - 1)]->GetIds();
    for (int id : ids)
        RemoveObjectAt(id);
    // Every later page changes number, so m_pageOfObject has to be rewritten for its objects: with
    // page 2 of 4 gone, objects of page 3 now belong to 2 and those of page 4 to 3.
    m_pages.erase(m_pages.begin() + (n - 1));
    // The pages behind move down one number.
    for (size_t page = static_cast<size_t>(n - 1); page < m_pages.size(); ++page)
        for (int id : m_pages[page]->GetIds())
            m_pageOfObject[static_cast<size_t>(id)] = static_cast<int>(page) + 1;
    // The numbers shown or written on stay on an existing page (page 1 of
    // an empty document).
    const int last = std::max(GetPageCount(), 1);
    m_pageCurrent = std::min(m_pageCurrent, last);
    m_pagePreview = std::min(m_pagePreview, last);
    return true;
}

// ---------------------------------------------------------------- clipboard

vpeClipboard* vpeContainer::GetClipboard()
{
    // The shared clipboard is not owned and may have been deleted since, so its address is checked
    // on each call before use.
    if (vpeClipboard* shared = vpeClipboard::FromPointer(m_clipboard))
        return shared;
    return &m_ownClipboard;
}

void vpeContainer::CopyObject(const vpeObject* object)
{
    GetClipboard()->CopyObject(object);
}

bool vpeContainer::CutObject(vpeObject* object)
{
    // The copy comes first, since the removal deletes the object.
    CopyObject(object);
    return RemoveObject(object);
}

void vpeContainer::CopySelection()
{
    GetClipboard()->CopySelection(*this);
}

std::vector<int> vpeContainer::Paste()
{
    // The page the user looks at; a batch run has no view, its page is the
    // one being written.
    const bool batch = m_engine && m_engine->GetDrawingMode() == 3;
    // No further offset is given: the held copies already stand 10 units away from their sources.
    return GetClipboard()->PasteInto(*this, batch ? m_pageCurrent : m_pagePreview);
}

std::vector<int> vpeContainer::PasteAt(const wxPoint& point)
{
    vpeClipboard* clipboard = GetClipboard();
    const bool batch = m_engine && m_engine->GetDrawingMode() == 3;
    // The offset brings the common corner of the copies onto the point and keeps their distances:
    // corner (110, 60) and point (200, 100) move each by (90, 40).
    return clipboard->PasteInto(*this, batch ? m_pageCurrent : m_pagePreview, point - clipboard->GetTopLeft());
}

const vpePen* vpeContainer::GetPen(const vpePen& pen)
{
    // Equal pens share one record. Its address holds while the list grows, because each pen is
    // allocated on its own; it ends with Reset.
    for (const auto& cached : m_pens)
        if (*cached == pen)
            return cached.get();
    m_pens.push_back(std::make_unique<vpePen>(pen));
    return m_pens.back().get();
}

// ---------------------------------------------------------------- drawing caches and selection

const wxFont* vpeContainer::GetFont(const vpeFont& record)
{
    // Compared by record, so that a look-up makes no font.
    for (const auto& cached : m_fonts)
        if (cached.record.size == record.size && cached.record.weight == record.weight &&
            cached.record.style == record.style && cached.record.underlined == record.underlined &&
            cached.record.face == record.face)
            return cached.font.get();
    // Only these five fields tell cached fonts apart; a new field that affects the font must be
    // added both here and in the comparison above.
    vpeFont key;
    key.face = record.face;
    key.size = record.size;
    key.weight = record.weight;
    key.style = record.style;
    key.underlined = record.underlined;
    m_fonts.push_back(CachedFont{key, std::make_unique<wxFont>(vpeFontToWx(record))});
    return m_fonts.back().font.get();
}

const wxImage* vpeContainer::GetImage(const wxString& name, int type)
{
    if (name.empty())
        return nullptr;
    // The name alone is the key: once an image is cached, the type passed is not considered and
    // the file is not read again.
    if (const auto found = m_images.find(name); found != m_images.end())
        return found->second.get();
    auto image = std::make_unique<wxImage>();
    {
        // A missing or unreadable file is an answer (null), not an error box.
        wxLogNull quiet;
        if (!wxFileExists(name) || !image->LoadFile(name, static_cast<wxBitmapType>(type)) || !image->IsOk())
            return nullptr;
    }
    // Only a successful load is cached, so a file that appears later is found by the next call.
    return m_images.emplace(name, std::move(image)).first->second.get();
}

const wxImage* vpeContainer::ShareImage(const wxString& name, const wxImage* image, int type)
{
    if (name.empty() || !image || !image->IsOk())
        return GetImage(name, type);
    // The first image under a name wins; a different image offered later under it is not taken,
    // and the caller gets the cached one.
    if (const auto found = m_images.find(name); found != m_images.end())
        return found->second.get();
    return m_images.emplace(name, std::make_unique<wxImage>(*image)).first->second.get();
}

wxString vpeContainer::GetImageName(const wxImage* image) const
{
    // Compared by address, so only a pointer handed out by this cache has a name; a copy of the
    // image gives an empty string.
    for (const auto& [name, cached] : m_images)
        if (cached.get() == image)
            return name;
    return wxString();
}

const wxBitmap& vpeContainer::GetPictureBitmap(const wxImage* image, const wxSize& size)
{
    // Zooming makes new sizes: past a few hundred, start again.
    constexpr size_t kMostBitmaps = 256;
    const auto key = std::make_tuple(image, size.GetWidth(), size.GetHeight());
    if (const auto found = m_pictureBitmaps.find(key); found != m_pictureBitmaps.end())
        return found->second;
    // Emptying the cache ends the references returned earlier, so a caller should use its bitmap
    // before asking for another.
    if (m_pictureBitmaps.size() >= kMostBitmaps)
        m_pictureBitmaps.clear();
    // The image must not be null. It is scaled only when the size differs.
    const wxImage picture =
        image->GetSize() == size ? *image : image->Scale(size.GetWidth(), size.GetHeight(), wxIMAGE_QUALITY_HIGH);
    return m_pictureBitmaps.emplace(key, wxBitmap(picture)).first->second;
}

void vpeContainer::SelectObject(vpeObject* object, bool select, bool keepOthers)
{
    // Done before the null test, so a call with null and without keepOthers clears the selection.
    if (!keepOthers)
        ClearSelection();
    if (!object)
        return;
    // The list keeps the order of selection and the set the same members; both change together.
    // Selecting twice adds nothing, and keeps the first position.
    const bool present = IsSelected(object);
    if (select && !present)
    {
        m_selection.push_back(object);
        m_selectedSet.insert(object);
    }
    else if (!select && present)
    {
        std::erase(m_selection, object);
        m_selectedSet.erase(object);
    }
}

vpeObject* vpeContainer::GetSelectedObject(int i) const
{
    if (!advTools::Assert(i >= 0 && i < GetSelectedCount()))
        return nullptr;
    return m_selection[static_cast<size_t>(i)];
}

void vpeContainer::SelectObjectAt(int id, bool select, bool keepOthers)
{
    // An unknown id or an empty slot becomes null, which still clears the others unless they are
    // to be kept.
    SelectObject(GetObject(id), select, keepOthers);
}

void vpeContainer::SelectAll()
{
    // Starting from nothing, the selection ends up in id order, over the objects of all pages.
    ClearSelection();
    for (const auto& object : m_objects)
        if (object)
            SelectObject(object.get(), true, true);
}

void vpeContainer::ClearSelection()
{
    // Only the pointers are dropped; the objects stay in the document.
    m_selection.clear();
    m_selectedSet.clear();
}
