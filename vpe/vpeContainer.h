// The page document: it owns every page object, the list of pages saying
// which objects stand on which page, the shared pen records and a base style
// context from which new pages take their margins and from which the
// template engine builds objects.
//
// An object's id is its index in the object list; ids are never reused:
// removing an object empties its slot. Pages are numbered from 1.
#pragma once

#include <memory>
#include <vector>

#include <wx/object.h>

#include "advString.h"
#include "vpeContext.h"
#include "vpeObject.h"

class vpeEditorEngine;

class vpePage : public wxObject
{
public:
    vpePage() = default;

    // Sorted insert (an id already there is not added twice).
    void AddId(int id);
    // False, with a report, when the id is not on the page.
    bool RemoveId(int id);
    int IndexOfId(int id) const;
    size_t GetIdCount() const { return m_ids.size(); }
    int GetIdAt(size_t i) const { return m_ids[i]; }
    void ClearIds() { m_ids.Clear(); }

    int GetMarginLeft() const { return m_marginLeft; }
    int GetMarginRight() const { return m_marginRight; }
    int GetMarginTop() const { return m_marginTop; }
    int GetMarginBottom() const { return m_marginBottom; }
    void SetMarginLeft(int value) { m_marginLeft = value; }
    void SetMarginRight(int value) { m_marginRight = value; }
    void SetMarginTop(int value) { m_marginTop = value; }
    void SetMarginBottom(int value) { m_marginBottom = value; }

private:
    advSortedArrayInt m_ids;
    int32_t m_marginLeft = 100, m_marginRight = 100, m_marginTop = 100, m_marginBottom = 100;
};

class vpeContainer : public wxObject
{
public:
    explicit vpeContainer(vpeEditorEngine* engine = nullptr);
    ~vpeContainer() override;
    vpeContainer(const vpeContainer&) = delete;
    vpeContainer& operator=(const vpeContainer&) = delete;

    // The live document at that address, null for anything else (scripts
    // hold documents as light user data).
    static vpeContainer* FromPointer(const void* pointer);

    vpeEditorEngine* GetEngine() const { return m_engine; }
    void SetEngine(vpeEditorEngine* engine) { m_engine = engine; }
    vpeContext& GetBaseContext() { return m_baseContext; }

    // ---------------------------------------------------------------- objects
    // Appends the object (owned from now on) on the page (created when
    // missing) and returns its id.
    int AddObject(vpeObject* object, int page);
    // The object of the context's type on the current page; null, with a
    // report, for a type that names no kind.
    vpeObject* CreateObject(const vpeContext& context);
    vpeObject* GetObject(int id) const;
    int IndexOfObject(const vpeObject* object) const;
    int GetCountObjects() const { return static_cast<int>(m_objects.size()); }
    // Deletes the object, empties its slot and takes its id off its page;
    // false when it is not in the document.
    bool RemoveObject(vpeObject* object);
    bool RemoveObjectAt(int id);
    // Number of the first page holding the id, -1 when none.
    int FindPageOfObject(int id) const;
    bool RemoveIdFromPages(int id);

    // ---------------------------------------------------------------- pages
    // Creates the pages up to n when missing (margins from the base context)
    // and returns page n; null, with a report, for n below 1.
    vpePage* GetPage(int n);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    int GetPageCurrent() const { return m_pageCurrent; }
    void SetPageCurrent(int n) { m_pageCurrent = n; }
    int GetPagePreview() const { return m_pagePreview; }
    void SetPagePreview(int n) { m_pagePreview = n; }

    // The cached record equal to the given pen (added when missing).
    const vpePen* GetPen(const vpePen& pen);

    // Deletes every object, page and shared record; the current and preview
    // page numbers stay.
    void Reset();

    // ---------------------------------------------------------------- selection (vpeContainerSelection.cpp)
    // The objects selected in the editor window, in selection order (not
    // owned). Without keepOthers the selection becomes just the object
    // (select) or empty; with it the object is added (select, when absent)
    // or removed. Null objects are ignored.
    void SelectObject(vpeObject* object, bool select, bool keepOthers);
    void SelectObjectAt(int id, bool select, bool keepOthers);
    bool IsSelected(const vpeObject* object) const;
    int GetSelectedCount() const { return static_cast<int>(m_selection.size()); }
    // Null, with a report, out of range.
    vpeObject* GetSelectedObject(int i) const;
    // Every object of the document, all pages.
    void SelectAll();
    void ClearSelection() { m_selection.clear(); }

private:
    vpeEditorEngine* m_engine = nullptr;
    vpeContext m_baseContext{1};
    std::vector<std::unique_ptr<vpePen>> m_pens;
    std::vector<std::unique_ptr<vpeObject>> m_objects; // null for a removed object
    std::vector<std::unique_ptr<vpePage>> m_pages;
    std::vector<vpeObject*> m_selection;
    int m_pageCurrent = 1;
    int m_pagePreview = 1;

    wxDECLARE_DYNAMIC_CLASS(vpeContainer);
};
