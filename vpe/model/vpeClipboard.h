// Copies of page objects held between a copy and a paste. Every page
// document owns one; a document can also use another's (shared between the
// pages of a preview). A held copy stands 1 mm right and down of its source.
//
// The held copies take their shared pens, fonts and pictures from a store of
// the clipboard's own, so they outlive the document they were copied from:
// that document may be emptied or deleted before the paste.
#pragma once

#include <memory>
#include <vector>

#include <wx/gdicmn.h>

class vpeContainer;
class vpeObject;

class vpeClipboard
{
public:
    vpeClipboard();
    virtual ~vpeClipboard();
    vpeClipboard(const vpeClipboard&) = delete;
    vpeClipboard& operator=(const vpeClipboard&) = delete;

    // The live clipboard at that address, null for anything else (a
    // document falls back to its own when the one it was given is gone).
    static vpeClipboard* FromPointer(const void* pointer);

    // Holds a copy of the object alone (what was held is dropped); nothing,
    // with a report, for null.
    virtual void CopyObject(const vpeObject* object);
    // Holds copies of the document's selection, in selection order (what was
    // held is dropped; an empty selection leaves the clipboard empty).
    virtual void CopySelection(const vpeContainer& document);
    // Adds a fresh copy of every held object to the document on the page,
    // moved by the offset; the held copies stay for the next paste. Copies
    // of one group share a new group of the document; ungrouped copies get
    // group 0. Returns the ids of the copies.
    virtual std::vector<int> PasteInto(vpeContainer& document, int page, const wxPoint& offset = wxPoint(0, 0));
    // Drops every held copy.
    virtual void Clear();

    int GetCount() const { return static_cast<int>(m_objects.size()); }
    const std::vector<std::unique_ptr<vpeObject>>& GetObjects() const { return m_objects; }
    // The smallest x and the smallest y of the held copies ((0, 0) when
    // empty).
    wxPoint GetTopLeft() const;

private:
    // The copy of the source, 1 mm right and down, sharing the store's records.
    void Hold(const vpeObject& source);

    // Declared before the copies, which use its records: destroyed after them.
    std::unique_ptr<vpeContainer> m_store;
    std::vector<std::unique_ptr<vpeObject>> m_objects;
};
