#include "vpeContainer.h"


#include <wx/filefn.h>
#include <wx/log.h>

#include "advLiveSet.h"
#include "advTools.h"
#include "vpeConvert.h"
#include "vpeObject.h"

wxIMPLEMENT_DYNAMIC_CLASS(vpeContainer, wxObject);

// ---------------------------------------------------------------- page

void vpePage::AddId(int id)
{
    if (m_ids.Index(id) == wxNOT_FOUND)
        m_ids.Add(id);
}

bool vpePage::RemoveId(int id)
{
    const int index = m_ids.Index(id);
    if (!advTools::Assert(index != wxNOT_FOUND))
        return false;
    m_ids.RemoveAt(static_cast<size_t>(index));
    return true;
}

int vpePage::IndexOfId(int id) const
{
    return m_ids.Index(id);
}

// ---------------------------------------------------------------- container

vpeContainer::vpeContainer(vpeEditorEngine* engine) : m_engine(engine)
{
    advLiveSet<vpeContainer>::Add(this);
    Reset();
}

vpeContainer::~vpeContainer()
{
    advLiveSet<vpeContainer>::Remove(this);
    Reset();
}

vpeContainer* vpeContainer::FromPointer(const void* pointer)
{
    return advLiveSet<vpeContainer>::Find(pointer);
}

void vpeContainer::Reset()
{
    ClearSelection();
    m_objects.clear();
    m_fonts.clear();
    m_pictureBitmaps.clear();
    m_images.clear();
    m_pages.clear();
    m_pens.clear();
}

int vpeContainer::AddObject(vpeObject* object, int page)
{
    if (!advTools::Assert(object != nullptr))
        return -1;
    const int id = GetCountObjects();
    m_objects.emplace_back(object);
    object->SetId(id);
    object->SetContainer(this);
    if (vpePage* target = GetPage(page))
        target->AddId(id);
    return id;
}

vpeObject* vpeContainer::CreateObject(const vpeContext& context)
{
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
    return id >= 0 && id < GetCountObjects() ? m_objects[static_cast<size_t>(id)].get() : nullptr;
}

int vpeContainer::IndexOfObject(const vpeObject* object) const
{
    if (!object)
        return -1;
    for (size_t i = 0; i < m_objects.size(); ++i)
        if (m_objects[i].get() == object)
            return static_cast<int>(i);
    return -1;
}

bool vpeContainer::RemoveObject(vpeObject* object)
{
    return RemoveObjectAt(IndexOfObject(object));
}

bool vpeContainer::RemoveObjectAt(int id)
{
    if (!GetObject(id))
        return false;
    RemoveIdFromPages(id);
    SelectObject(m_objects[static_cast<size_t>(id)].get(), false, true);
    m_objects[static_cast<size_t>(id)].reset();
    return true;
}

int vpeContainer::FindPageOfObject(int id) const
{
    for (size_t i = 0; i < m_pages.size(); ++i)
        if (m_pages[i]->IndexOfId(id) != wxNOT_FOUND)
            return static_cast<int>(i) + 1;
    return -1;
}

bool vpeContainer::RemoveIdFromPages(int id)
{
    const int page = FindPageOfObject(id);
    return page > 0 && m_pages[static_cast<size_t>(page - 1)]->RemoveId(id);
}

vpePage* vpeContainer::GetPage(int n)
{
    if (!advTools::Assert(n >= 1))
        return nullptr;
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

const vpePen* vpeContainer::GetPen(const vpePen& pen)
{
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
    if (const auto found = m_images.find(name); found != m_images.end())
        return found->second.get();
    auto image = std::make_unique<wxImage>();
    {
        // A missing or unreadable file is an answer (null), not an error box.
        wxLogNull quiet;
        if (!wxFileExists(name) || !image->LoadFile(name, static_cast<wxBitmapType>(type)) || !image->IsOk())
            return nullptr;
    }
    return m_images.emplace(name, std::move(image)).first->second.get();
}

wxString vpeContainer::GetImageName(const wxImage* image) const
{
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
    if (m_pictureBitmaps.size() >= kMostBitmaps)
        m_pictureBitmaps.clear();
    const wxImage picture =
        image->GetSize() == size ? *image : image->Scale(size.GetWidth(), size.GetHeight(), wxIMAGE_QUALITY_HIGH);
    return m_pictureBitmaps.emplace(key, wxBitmap(picture)).first->second;
}

void vpeContainer::SelectObject(vpeObject* object, bool select, bool keepOthers)
{
    if (!keepOthers)
        ClearSelection();
    if (!object)
        return;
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
    SelectObject(GetObject(id), select, keepOthers);
}

void vpeContainer::SelectAll()
{
    ClearSelection();
    for (const auto& object : m_objects)
        if (object)
            SelectObject(object.get(), true, true);
}

void vpeContainer::ClearSelection()
{
    m_selection.clear();
    m_selectedSet.clear();
}
