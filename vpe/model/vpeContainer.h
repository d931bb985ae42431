// The page document: it owns every page object, the list of pages saying
// which objects stand on which page, the shared pen records and a base style
// context from which new pages take their margins and from which the
// template engine builds objects.
//
// An object's id is its index in the object list; ids are never reused:
// removing an object empties its slot. Pages are numbered from 1.
#pragma once

#include <map>
#include <memory>
#include <tuple>
#include <unordered_set>
#include <vector>

#include <wx/bitmap.h>
#include <wx/font.h>
#include <wx/image.h>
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

    // ---------------------------------------------------------------- drawing caches and selection
    // The cached font of the record's face, point size, weight, style and
    // underline (made and added when missing).
    const wxFont* GetFont(const vpeFont& record);
    // The cached picture of the file, loaded with the type when missing;
    // null for an empty name or a file that cannot be loaded (not cached, so
    // a later call tries again).
    const wxImage* GetImage(const wxString& name, int type);
    // The file name under which the picture is cached, empty when none.
    wxString GetImageName(const wxImage* image) const;
    // A cached picture as a bitmap of the size (scaled at high quality when
    // it differs), kept for the next paint: rows of a list repeat the same
    // flags and logos at the same size.
    const wxBitmap& GetPictureBitmap(const wxImage* image, const wxSize& size);
    // Device pixels of the selection handles objects draw and hit-test.
    wxSize GetHandleSize() const { return wxSize(8, 8); }

    // The objects selected in the editor window, in selection order (not
    // owned). keepOthers false: the selection becomes the object alone
    // (select) or empty; keepOthers true: the object is added (select) or
    // taken out.
    void SelectObject(vpeObject* object, bool select, bool keepOthers);
    // The same by id; an id naming no object only clears (keepOthers false).
    void SelectObjectAt(int id, bool select, bool keepOthers);
    bool IsSelected(const vpeObject* object) const { return m_selectedSet.count(object) != 0; }
    int GetSelectedCount() const { return static_cast<int>(m_selection.size()); }
    // Null, with a report, outside the selection.
    vpeObject* GetSelectedObject(int i) const;
    // Every object of the document, all pages.
    void SelectAll();
    void ClearSelection();

    // Deletes every object, page and shared record and empties the
    // selection; the current and preview page numbers stay.
    void Reset();

private:
    vpeEditorEngine* m_engine = nullptr;
    vpeContext m_baseContext{1};
    std::vector<std::unique_ptr<vpePen>> m_pens;
    struct CachedFont
    {
        vpeFont record; // face, size, weight, style and underline only
        std::unique_ptr<wxFont> font;
    };
    std::vector<CachedFont> m_fonts;
    std::map<wxString, std::unique_ptr<wxImage>> m_images;
    std::map<std::tuple<const wxImage*, int, int>, wxBitmap> m_pictureBitmaps;
    std::vector<vpeObject*> m_selection;           // in selection order
    std::unordered_set<const vpeObject*> m_selectedSet; // the same, for look-ups while drawing
    std::vector<std::unique_ptr<vpeObject>> m_objects; // null for a removed object
    std::vector<std::unique_ptr<vpePage>> m_pages;
    int m_pageCurrent = 1;
    int m_pagePreview = 1;

    wxDECLARE_DYNAMIC_CLASS(vpeContainer);
};
