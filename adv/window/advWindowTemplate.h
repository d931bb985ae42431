// What the frame, dialog and panel bases do alike with the template that
// holds their content: made on request (without page engine), loaded from a
// layout file, laid out again on every resize, the window sized to it, and
// told when its window goes away. They keep their default font and colours
// (advKeptAttributes): a timing window paints its frame and panels under
// every banner that changes.
#pragma once

#include <memory>

#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include "advKeptAttributes.h"
#include "advTemplateConsole.h"

class wxWindow;

namespace advWindowTemplate
{
// Lays every matrix of every group out inside the rectangle.
void FitInside(advTemplateConsole& layout, const wxRect& rect);
// Lays the content out, then gives the window's client area the content's
// size and lays it out there.
void Fit(advTemplateConsole& layout, wxWindow* window);
} // namespace advWindowTemplate

// A window of the library's class `Window` whose content may be a template.
template <class Window>
class advTemplateHost : public advKeptAttributes<Window>
{
public:
    advTemplateHost() = default;
    advTemplateHost(const advTemplateHost&) = delete;
    advTemplateHost& operator=(const advTemplateHost&) = delete;
    ~advTemplateHost() override
    {
        // The destroy event must reach the template before it goes.
        this->SendDestroyEvent();
        m_template.reset();
    }

    advTemplateConsole* GetTemplate(bool create)
    {
        if (!m_template && create)
            m_template.reset(advTemplateConsole::NewForWindow(this));
        return m_template.get();
    }
    // The template's object of that name when it is of class T; null without
    // template, for an unknown name or an object of another class.
    template <class T>
    T* GetTemplateObject(const wxString& name) const
    {
        return m_template ? dynamic_cast<T*>(m_template->GetObjectByName(name)) : nullptr;
    }
    // The panel node of the file under the path whose attribute has the value.
    bool LoadTemplate(const wxString& file, const wxString& path, const wxString& attribute,
                      const wxString& value)
    {
        return GetTemplate(true)->LoadTemplateXML(file, path, attribute, value);
    }

    // With a template, its content is laid out and the window sized to it.
    void Fit() override
    {
        if (m_template)
            advWindowTemplate::Fit(*m_template, this);
        else
            Window::Fit();
    }
    // With a template, its content is laid out in the client area.
    void FitInside() override
    {
        if (m_template)
            advWindowTemplate::FitInside(*m_template, this->GetClientRect());
        else
            Window::FitInside();
    }

protected:
    // Called once the window exists: resizes lay the template out again,
    // and the template learns when the window is being destroyed.
    void BindTemplateEvents()
    {
        this->Bind(wxEVT_SIZE, &advTemplateHost::OnTemplateSize, this);
        this->Bind(wxEVT_DESTROY, &advTemplateHost::OnTemplateDestroy, this, this->GetId());
    }
    bool HasTemplate() const { return m_template != nullptr; }
    advTemplateConsole* GetLayout() const { return m_template.get(); }
    void ClearTemplateContent()
    {
        if (m_template)
            m_template->Clear();
    }
    void ReplaceTemplate(advTemplateConsole* layout)
    {
        if (layout != m_template.get())
            m_template.reset(layout);
    }

private:
    void OnTemplateSize(wxSizeEvent& event)
    {
        if (m_template)
            this->FitInside();
        else
            event.Skip();
    }
    void OnTemplateDestroy(wxWindowDestroyEvent& event)
    {
        if (m_template && event.GetEventObject() == this)
            m_template->SetDestroying(true);
        event.Skip();
    }

    std::unique_ptr<advTemplateConsole> m_template;
};
