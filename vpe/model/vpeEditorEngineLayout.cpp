// The engine's layout side: margins per page and for the pages to come, the
// flow cursor's page-break tests, the context stack, the page-count
// placeholder, objects removed or moved by group and template element,
// progress events to the owner window, and the link to the template that
// builds reports.
#include <wx/window.h>

#include "advTools.h"
#include "luaAppConsole.h"
#include "vpeEditorEngine.h"

// Text flows down a page through a shared cursor: Skip asks Need whether a height fits, and Need
// calls PageBreak when it does not. The base context holds the settings for pages to come, and the
// context stack saves and restores copies of it. Page-count labels work in two steps, a
// placeholder handed out while building and a replacement once the count is known. Work by element
// name or group goes through the engine's template, which may be absent; those methods then do
// nothing. Progress calls become events handled by the owner window before they return.
wxDEFINE_EVENT(PROGRESS_OPEN, wxCommandEvent);
wxDEFINE_EVENT(PROGRESS_STEP, wxCommandEvent);
wxDEFINE_EVENT(PROGRESS_CLOSE, wxCommandEvent);

namespace
{
const wxString kPageCountPlaceholder = "@99@";

// The pointer lives inside the function, so it is initialised on first use and a maker can be
// registered during another file's static initialisation.
vpeTemplateLink::Maker& TemplateMaker()
{
    static vpeTemplateLink::Maker maker = nullptr;
    return maker;
}
} // namespace

// Returns the maker it replaces, so that a caller can put it back later.
vpeTemplateLink::Maker vpeTemplateLink::SetMaker(Maker maker)
{
    const Maker previous = TemplateMaker();
    TemplateMaker() = maker;
    return previous;
}

// Gives null while no maker is registered, and callers have to allow for that.
vpeTemplateLink* vpeTemplateLink::Make(vpeEditorEngine* engine)
{
    return TemplateMaker() ? TemplateMaker()(engine) : nullptr;
}

// An object of another type gives null just as a missing one does, so callers may cast a non-null
// result to vpeObjectText.
vpeObject* vpeEditorEngine::GetTextObject(int id) const
{
    vpeObject* object = GetObject(id);
    return object && object->GetType() == vpeOBJECT_TEXT ? object : nullptr;
}

vpeObject* vpeEditorEngine::GetImageObject(int id) const
{
    vpeObject* object = GetObject(id);
    return object && object->GetType() == vpeOBJECT_IMAGE ? object : nullptr;
}

// ---------------------------------------------------------------- margins

int vpeEditorEngine::GetMarginPageWidth(int page)
{
    return GetPageWidth() - GetMarginLeft(page) - GetMarginRight(page);
}

int vpeEditorEngine::GetMarginPageHeight(int page)
{
    return GetPageHeight() - GetMarginTop(page) - GetMarginBottom(page);
}

// A page number within the document changes that page alone. Any other number, such as 0, changes
// all existing pages and also the base context, so that pages added later get the same margin.
void vpeEditorEngine::SetMargin(int value, int page, void (vpePage::*ofPage)(int),
                                vpeContext& (vpeContext::*ofContext)(int, int))
{
    if (page >= 1 && page <= GetPageCount())
    {
        (m_document.GetPage(page)->*ofPage)(value);
        return;
    }
    for (int n = 1; n <= GetPageCount(); ++n)
        (m_document.GetPage(n)->*ofPage)(value);
    (GetBaseContext().*ofContext)(value, 0); // first page and the others
}

void vpeEditorEngine::SetMarginLeft(int value, int page)
{
    SetMargin(value, page, &vpePage::SetMarginLeft, &vpeContext::SetMarginLeft);
}

void vpeEditorEngine::SetMarginRight(int value, int page)
{
    SetMargin(value, page, &vpePage::SetMarginRight, &vpeContext::SetMarginRight);
}

void vpeEditorEngine::SetMarginTop(int value, int page)
{
    SetMargin(value, page, &vpePage::SetMarginTop, &vpeContext::SetMarginTop);
}

void vpeEditorEngine::SetMarginBottom(int value, int page)
{
    SetMargin(value, page, &vpePage::SetMarginBottom, &vpeContext::SetMarginBottom);
}

// ---------------------------------------------------------------- flow

void vpeEditorEngine::PageBreak()
{
    // A window canvas has no pages to flow onto; the break is still made so
    // that the caller's layout goes on as asked.
    advTools::Assert(m_documentMode == 1);
    // Asking for the page after the current one is what adds it, so this must come before the page
    // count is read below. On refusal the current page and the cursor stay as they were.
    if (!m_document.GetPage(GetPageCurrent() + 1))
        return; // refused (beyond the most pages a document holds)
    SetPageCurrent(GetPageCount());
    ResetCursor();
}

// An exact fit does not break: with a page height of 2970, a bottom margin of 200 and a reserve of
// 100 the limit is 2670, so at y 2600 a height of 70 stays and 71 breaks. The 64-bit sums keep a
// very large height from overflowing.
bool vpeEditorEngine::Need(int height, int reserve)
{
    if (int64_t{GetPageHeight()} - GetMarginBottom() - reserve >= int64_t{m_cursor.y} + height)
        return false;
    PageBreak();
    return true;
}

bool vpeEditorEngine::Skip(int height, int reserve)
{
    // After a break the height is not added: the cursor stays where PageBreak left it, so no gap
    // opens the new page.
    if (Need(height, reserve))
        return true;
    m_cursor.y += height;
    m_cursor.x = GetMarginLeft();
    return false;
}

// ---------------------------------------------------------------- context stack

int vpeEditorEngine::PushContext()
{
    return PushContextCopy(GetBaseContext());
}

// The returned index is valid for RemoveContextAt until an entry at or below it is removed.
int vpeEditorEngine::PushContextCopy(const vpeContext& context)
{
    m_contexts.push_back(std::make_unique<vpeContext>(context));
    return static_cast<int>(m_contexts.size()) - 1;
}

bool vpeEditorEngine::PopContext()
{
    if (!advTools::Assert(!m_contexts.empty() && m_contexts.back()))
        return false;
    // The saved values are copied into the base context, which stays the same object, so
    // references to it remain valid.
    GetBaseContext().CopyFrom(*m_contexts.back());
    m_contexts.pop_back();
    return true;
}

// Drops a saved context without restoring it. Later entries move down by one: after removing index
// 1, the former index 2 is 1.
bool vpeEditorEngine::RemoveContextAt(int index)
{
    if (index < 0 || index >= GetContextCount())
        return false;
    m_contexts.erase(m_contexts.begin() + index);
    return true;
}

// ---------------------------------------------------------------- page-count placeholder

wxString vpeEditorEngine::GetPageCountLabel()
{
    // The id is noted at the time of the call, and SetPageCountLabel looks in no other objects, so
    // the placeholder has to end up in the text with this id.
    m_pageCountLabels.push_back(GetLastObjectId());
    return kPageCountPlaceholder;
}

// Call this once all pages exist: with 12 pages "1/@99@" becomes "1/12", and since the list is
// then emptied, pages added later do not change it. Noted ids that no longer belong to a text are
// skipped.
void vpeEditorEngine::SetPageCountLabel()
{
    const wxString count = wxString::Format("%-d", GetPageCount());
    for (int id : m_pageCountLabels)
    {
        vpeObject* object = GetTextObject(id);
        if (!object)
            continue;
        auto* text = static_cast<vpeObjectText*>(object);
        wxString label = text->GetText();
        // Replace returns the number of replacements, so a text without the placeholder is not set
        // again.
        if (label.Replace(kPageCountPlaceholder, count) > 0)
            text->SetText(label);
    }
    m_pageCountLabels.clear();
}

// ---------------------------------------------------------------- objects by group and element

int vpeEditorEngine::RemoveObjectsOfGroup(int groupId)
{
    int removed = 0;
    for (int n = 1; n <= GetPageCount(); ++n)
    {
        // A copy: each removal changes the page's list.
        const std::vector<int> ids = m_document.GetPage(n)->GetIds();
        for (auto id = ids.rbegin(); id != ids.rend(); ++id)
        {
            vpeObject* object = GetObject(*id);
            if (object && object->GetGroupId() == groupId && RemoveObject(object))
                ++removed;
        }
    }
    return removed;
}

int vpeEditorEngine::RemoveObjectsOfNode(const wxString& name)
{
    return m_template ? RemoveObjectsOfGroup(m_template->GetGroupId(name)) : 0;
}

void vpeEditorEngine::RemoveSelectedObjects()
{
    // Index 0 is read anew because a removed object leaves the selection and the next one takes
    // its place. Stopping at a refused removal prevents an endless loop.
    while (m_document.GetSelectedCount() > 0)
        if (!RemoveObject(m_document.GetSelectedObject(0)))
            break;
}

int vpeEditorEngine::TranslateObj(const wxString& name, int dx, int dy, int page)
{
    if (!m_template)
        return 0;
    std::vector<wxObject*> elements;
    m_template->GetNamedElements(name, elements);
    int handled = 0;
    for (wxObject* element : elements)
    {
        std::vector<vpeObject*> objects;
        m_template->GetElementObjects(element, false, objects);
        for (vpeObject* object : objects)
        {
            // A page below 1 leaves the objects on their own pages and just shifts them.
            if (page >= 1)
                m_document.MoveObjectToPage(object->GetId(), page);
            object->Offset(dx, dy);
            ++handled;
        }
    }
    return handled;
}

void vpeEditorEngine::SetObjectColours(const wxColour& start, const wxColour& end, const wxColour& text)
{
    const vpeColor from = vpeFromColour(start), to = vpeFromColour(end);
    for (int id = 0; id < GetCountObjects(); ++id)
    {
        vpeObject* object = GetObject(id);
        if (!object || (object->GetType() != vpeOBJECT_TEXT && object->GetType() != vpeOBJECT_IMAGE))
            continue;
        // The cast relies on the type test above: texts and images are both frames, and other
        // types have been skipped.
        auto* frame = static_cast<vpeObjectFrame*>(object);
        frame->SetBkColorStart(from);
        frame->SetBkColorEnd(to);
        if (object->GetType() == vpeOBJECT_TEXT)
            static_cast<vpeObjectText*>(object)->SetFontColor(text);
        RedrawObject(object, true);
    }
}

void vpeEditorEngine::SwapElementColours(wxObject* element, bool recursive)
{
    if (!m_template || !element)
        return;
    std::vector<vpeObject*> objects;
    m_template->GetElementObjects(element, recursive, objects);
    for (vpeObject* object : objects)
        SwapBackgroundColours(object);
}

// ---------------------------------------------------------------- progress

bool vpeEditorEngine::SendProgress(wxEventType type, int value, const wxString& message)
{
    if (!m_owner)
        return false;
    // The engine's serial is the event id, so an owner can tell by it which engine reports.
    wxCommandEvent event(type, m_serial);
    event.SetEventObject(m_owner);
    event.SetInt(value);
    event.SetString(message);
    // ProcessEvent runs the handler at once, and the result says whether one took the event.
    // Without an owner the result is false too, and callers can carry on.
    return m_owner->GetEventHandler()->ProcessEvent(event);
}

bool vpeEditorEngine::OpenProgressBar(const wxString& message, int range)
{
    // The range travels in the same integer that carries the position in later steps.
    return SendProgress(PROGRESS_OPEN, range, message);
}

bool vpeEditorEngine::SetProgressBar(int position, const wxString& message)
{
    return SendProgress(PROGRESS_STEP, position, message);
}

bool vpeEditorEngine::CloseProgressBar(const wxString& message)
{
    return SendProgress(PROGRESS_CLOSE, 0, message);
}

// ---------------------------------------------------------------- template link

vpeTemplateLink* vpeEditorEngine::GetTemplateConsole(bool create)
{
    // A null from Make leaves the engine without a template, and the next call with create set
    // tries again.
    if (!m_template && create)
        m_template.reset(vpeTemplateLink::Make(this));
    return m_template.get();
}

// The engine takes ownership of the console and deletes the one it held; null just deletes.
void vpeEditorEngine::SetTemplateConsole(vpeTemplateLink* console)
{
    // Resetting to the pointer already held would delete the very object being kept.
    if (console != m_template.get())
        m_template.reset(console);
}

void vpeEditorEngine::DeleteTemplateConsole()
{
    m_template.reset();
}

bool vpeEditorEngine::ReloadReport()
{
    luaAppConsole* lua = m_template ? m_template->GetLuaConsole(false) : nullptr;
    if (!lua)
        return false;
    // Name and node are fetched before Clear, so a report without a node returns false with the
    // template's contents untouched.
    const wxString name = lua->GetGlobalString("nameReport", wxString());
    wxXmlNode* node = lua->GetGlobalXmlNode("nodeReport");
    if (!node)
        return false;
    m_template->Clear();
    return m_template->NodeReport(node, name);
}
