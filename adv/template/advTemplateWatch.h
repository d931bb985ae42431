// Forgets an object when it is destroyed elsewhere. Templates keep windows in
// their cells and their name registry without owning them: a window destroyed
// by its parent must not leave a dangling pointer behind. Objects that are no
// event handlers (page objects, matrices) are not watched; their owners
// remove them explicitly.
#pragma once

#include <functional>
#include <utility>

#include <wx/event.h>
#include <wx/tracker.h>

class advTemplateWatch : public wxTrackerNode
{
public:
    advTemplateWatch() = default;
    ~advTemplateWatch() override { Stop(); }
    advTemplateWatch(const advTemplateWatch&) = delete;
    advTemplateWatch& operator=(const advTemplateWatch&) = delete;

    // Calls `onDestroy` once when the object (an event handler) is destroyed;
    // anything else is not watched. Replaces an earlier watch.
    void Start(wxObject* object, std::function<void()> onDestroy)
    {
        Stop();
        if (object && object->IsKindOf(wxCLASSINFO(wxEvtHandler)))
        {
            wxEvtHandler* handler = static_cast<wxEvtHandler*>(object);
            m_tracked = handler;
            m_onDestroy = std::move(onDestroy);
            m_tracked->AddNode(this);
        }
    }
    void Stop()
    {
        if (m_tracked)
            m_tracked->RemoveNode(this);
        m_tracked = nullptr;
        m_onDestroy = nullptr;
    }
    void OnObjectDestroy() override
    {
        // The callback may delete this watch: it runs from a local copy.
        m_tracked = nullptr;
        std::function<void()> onDestroy = std::move(m_onDestroy);
        m_onDestroy = nullptr;
        if (onDestroy)
            onDestroy();
    }

private:
    wxTrackable* m_tracked = nullptr;
    std::function<void()> m_onDestroy;
};
