// The page document: it owns every page object, the list of pages saying
// which objects stand on which page, the shared pen records and a base style
// context from which new pages take their margins and from which the
// template engine builds objects.
//
// An object's id is its index in the object list; ids are never reused:
// removing an object empties its slot. Pages are numbered from 1. The
// document keeps the page of every id, so finding an object's page and
// moving it between pages cost no scan of the pages.
//
// Deleting an object (removal, a removed page, starting again, a cut)
// retires it for the scripts' handles (vpeObject's destructor).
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

#include "vpeClipboard.h"
#include "vpeContext.h"
#include "vpeObject.h"

class vpeEditorEngine;

class vpePage : public wxObject
{
public:
    vpePage() = default;

    int IndexOfId(int id) const;
    size_t GetIdCount() const { return m_ids.size(); }
    int GetIdAt(size_t i) const { return m_ids[i]; }
    // The ids in ascending order: the page's drawing order, also the order
    // list of the objects' child operations.
    const std::vector<int>& GetIds() const { return m_ids; }

    int GetMarginLeft() const { return m_marginLeft; }
    int GetMarginRight() const { return m_marginRight; }
    int GetMarginTop() const { return m_marginTop; }
    int GetMarginBottom() const { return m_marginBottom; }
    void SetMarginLeft(int value) { m_marginLeft = value; }
    void SetMarginRight(int value) { m_marginRight = value; }
    void SetMarginTop(int value) { m_marginTop = value; }
    void SetMarginBottom(int value) { m_marginBottom = value; }

private:
    // The document changes the ids, keeping its object-to-page index.
    friend class vpeContainer;
    // Sorted insert; ids mostly arrive ascending, then it is an append. An
    // id already there is not added twice.
    void AddId(int id);
    // False, with a report, when the id is not on the page.
    bool RemoveId(int id);

    std::vector<int> m_ids; // ascending
    int32_t m_marginLeft = 100, m_marginRight = 100, m_marginTop = 100, m_marginBottom = 100;
};

class vpeContainer : public wxObject
{
public:
    // The most pages a document holds: a page number beyond is refused
    // rather than made (a stray number would otherwise fill memory).
    static constexpr int kMostPages = 100000;

    // The clipboard may be another document's (null: the document's own).
    explicit vpeContainer(vpeEditorEngine* engine = nullptr, vpeClipboard* clipboard = nullptr);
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
    // missing; no page, with a report, for a page number GetPage refuses)
    // and returns its id; -1, with a report, for null. An object of another
    // document takes its shared records from this one's.
    int AddObject(vpeObject* object, int page);
    // The object of the context's type on the current page; null, with a
    // report, for a type that names no kind.
    vpeObject* CreateObject(const vpeContext& context);
    vpeObject* GetObject(int id) const;
    // The object's id when it is in this document, else -1.
    int IndexOfObject(const vpeObject* object) const;
    int GetCountObjects() const { return static_cast<int>(m_objects.size()); }
    // Deletes the object, empties its slot and takes its id off its page;
    // false when it is not in the document.
    bool RemoveObject(vpeObject* object);
    bool RemoveObjectAt(int id);
    // Deletes the object in the slot and puts the given one (null allowed)
    // in its place with that id; the pages are not touched. False for an id
    // outside the slots.
    bool ReplaceObject(int id, vpeObject* object);
    // The last id given (-1 for an empty document), deleted slots counted.
    int GetLastObjectId() const { return GetCountObjects() - 1; }
    // The page holding the id, -1 when none.
    int FindPageOfObject(int id) const;
    // Takes the id off its page; false when no page holds it.
    bool RemoveIdFromPages(int id);
    // Moves the id to an existing page (1 .. page count); false, with a
    // report, for another page number or an id on no page.
    bool MoveObjectToPage(int id, int page);
    // Puts the id on the page, taken off the one holding it; the page is
    // created when missing. False, with a report, for a bad id or page.
    bool SetPageOfObject(int id, int page);
    // The two objects exchange slots and ids; the pages keep their ids, so
    // the objects also exchange pages and drawing places. False unless both
    // ids name objects.
    bool SwapObjects(int a, int b);
    // Z-order on the object's own page: swapped with the next, previous,
    // first or last id of that page. An object never changes page this way;
    // false when there is nothing to swap with (or no such object).
    bool MoveObjectUp(vpeObject* object);
    bool MoveObjectDown(vpeObject* object);
    bool MoveObjectToBack(vpeObject* object);
    bool MoveObjectToFront(vpeObject* object);
    // The id of a copy 1 mm right and down on the page of the object (the
    // current page when the object stands on none); -1 for an object that
    // is not in this document.
    int DuplicateObject(const vpeObject* object);
    // The first object, walking the ids up from the start or from after the
    // given one, or down from the end or from before it, whose style bit
    // 0x04 is set; null when none.
    vpeObject* FindFirstObject() const;
    vpeObject* FindNextObject(const vpeObject* object) const;
    vpeObject* FindLastObject() const;
    vpeObject* FindPreviousObject(const vpeObject* object) const;
    // A group id no object of the document carries yet (1 or more).
    int GetNewGroupId() const;

    // ---------------------------------------------------------------- pages
    // Creates the pages up to n when missing (margins from the base context)
    // and returns page n; null, with a report, for n below 1 or beyond
    // kMostPages (nothing created).
    vpePage* GetPage(int n);
    // Page n when it exists, else null (never creates one).
    const vpePage* FindPage(int n) const;
    // Deletes the objects of page n (slots emptied) and the page; the pages
    // behind move down one number, and the current and preview page numbers
    // stay within the pages left. False, with a report, for a page that
    // does not exist.
    bool RemovePage(int n);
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
    // The cached picture of the name; when missing, a copy of the given
    // picture is cached under it (loaded from the file without one).
    const wxImage* ShareImage(const wxString& name, const wxImage* image, int type);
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

    // ---------------------------------------------------------------- clipboard
    // The clipboard in use: the one set when it still exists, else the
    // document's own.
    vpeClipboard* GetClipboard();
    // Another document's clipboard to share; null goes back to the own.
    void SetClipboard(vpeClipboard* clipboard) { m_clipboard = clipboard; }
    // The clipboard holds a copy of the object alone; nothing, with a
    // report, for null.
    void CopyObject(const vpeObject* object);
    // Copy, then removal; the removal's answer.
    bool CutObject(vpeObject* object);
    // The clipboard holds copies of the selection.
    void CopySelection();
    // Copies of the clipboard's objects on the page shown (the current page
    // while the engine works in batch), where they were copied 1 mm right
    // and down of their sources; PasteAt puts the group's top-left corner on
    // the point. The ids of the copies.
    std::vector<int> Paste();
    std::vector<int> PasteAt(const wxPoint& point);
    int GetClipboardCount() { return GetClipboard()->GetCount(); }
    void ClearClipboard() { GetClipboard()->Clear(); }

    // Deletes every object, page and shared record and empties the
    // selection; the current and preview page numbers and the clipboard
    // stay.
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
    // The page of each id (0: none), kept by every change of the pages.
    std::vector<int> m_pageOfObject;
    int m_pageCurrent = 1;
    int m_pagePreview = 1;
    vpeClipboard* m_clipboard = nullptr; // another document's, not owned
    vpeClipboard m_ownClipboard;

    wxDECLARE_DYNAMIC_CLASS(vpeContainer);
};
