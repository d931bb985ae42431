// advScrolledWindow: content, layout on resize and the context menu.
#include "advScrolledWindow.h"

#include <wx/menu.h>

#include "advBitmap.h"
#include "advContext.h"
#include "advTemplateConsole.h"
#include "advTemplateMatrix.h"
#include "advTools.h"

// Lays a template or a layout matrix out over the whole virtual area of a scrolled window.
// CreateFromContext creates the window and binds its events; the content is built on first request
// by GetTemplate or GetTemplateMatrix and then owned here. A size event leads through OnSize to
// FitInside, which gives the virtual rectangle to the template, or to the matrix when there is no
// template. On destruction the template is told first, through OnDestroy, and released afterwards.
wxIMPLEMENT_DYNAMIC_CLASS(advScrolledWindow, wxScrolledWindow);

namespace
{
// Reserved at start-up like every command id of the program.
const int s_templateControlId = advTools::ReserveIds(1);
const int s_templateMatrixId = advTools::ReserveIds(1);
} // namespace

int advScrolledWindow::GetTemplateControlId()
{
    return s_templateControlId;
}

int advScrolledWindow::GetTemplateMatrixId()
{
    return s_templateMatrixId;
}

advScrolledWindow::advScrolledWindow() = default;

advScrolledWindow::advScrolledWindow(const advContext& context)
{
    CreateFromContext(context);
}

advScrolledWindow::~advScrolledWindow()
{
    // The destroy event must reach OnDestroy while the template still exists.
    SendDestroyEvent();
    // The matrix was built with a pointer to an owner template, so it is released before the
    // template held here.
    m_matrix.reset();
    m_template.reset();
}

bool advScrolledWindow::CreateFromContext(const advContext& context)
{
    if (!Create(context.GetParent(), context.GetId(), context.GetPosition(), context.GetSize(),
                context.GetStyle(wxHSCROLL | wxVSCROLL), context.GetName("advScrolledWindow")))
        return false;
    // With one-pixel scroll units, scroll positions and layout coordinates use the same unit.
    SetScrollRate(1, 1);
    Bind(wxEVT_SIZE, &advScrolledWindow::OnSize, this);
    // GetId is read after Create, so an id of wxID_ANY has already been replaced by the real one.
    Bind(wxEVT_DESTROY, &advScrolledWindow::OnDestroy, this, GetId());
    // The two entries have no effect here: they reach no other handler.
    Bind(wxEVT_MENU, [](wxCommandEvent&) {}, s_templateControlId);
    Bind(wxEVT_MENU, [](wxCommandEvent&) {}, s_templateMatrixId);
    return true;
}

advTemplateConsole* advScrolledWindow::GetTemplate(bool create)
{
    if (!m_template && create)
        m_template.reset(advTemplateConsole::NewForWindow(this));
    return m_template.get();
}

// The owner counts only in the call that creates the matrix; later calls return the existing one
// whatever owner they pass.
advTemplateMatrix* advScrolledWindow::GetTemplateMatrix(bool create, advTemplateConsole* owner)
{
    if (!m_matrix && create)
        m_matrix = std::make_unique<advTemplateMatrix>(
            owner, wxString::Format("scrolledWindow_%p", static_cast<void*>(this)), wxString());
    return m_matrix.get();
}

bool advScrolledWindow::LoadTemplate(const wxString& file, const wxString& path, const wxString& attribute,
                                     const wxString& value)
{
    return GetTemplate(true)->LoadTemplateXML(file, path, attribute, value);
}

advScrolledWindow* advScrolledWindow::FindScrolledWindow(wxWindow* window)
{
    for (; window; window = window->GetParent())
        if (auto* scrolled = dynamic_cast<advScrolledWindow*>(window))
            return scrolled;
    return nullptr;
}

wxRect advScrolledWindow::GetVirtualRect() const
{
    // GetVirtualSize is at least the client size: a 600x900 virtual area in an 800x400 client area
    // gives 800x900.
    const wxSize size = GetVirtualSize();
    return wxRect(0, 0, size.x, size.y);
}

// With content, the window keeps its own size and only the content is laid out.
void advScrolledWindow::Fit()
{
    if (m_template)
        m_template->FitInside(GetVirtualRect(), wxString(), true);
    else if (m_matrix)
        m_matrix->SetRect(GetVirtualRect(), true);
    else
        wxScrolledWindow::Fit();
}

void advScrolledWindow::FitInside()
{
    if (!HasContent())
    {
        wxScrolledWindow::FitInside();
        return;
    }
    // Child windows are placed relative to the visible area, so the view must be at the origin for
    // virtual coordinates to match.
    Scroll(0, 0);
    const wxRect rect = GetVirtualRect();
    if (m_template)
        m_template->FitInside(rect, wxString(), true);
    else
        m_matrix->SetRect(rect, true);
}

void advScrolledWindow::AppendContextMenu(wxMenu* menu)
{
    if (!m_template || !menu)
        return;
    // Bitmaps go on the items before they join the menu.
    auto* control = new wxMenuItem(menu, s_templateControlId, "Template Control", "Scan Template Control");
    auto* matrix = new wxMenuItem(menu, s_templateMatrixId, "Template Matrix", "Scan Template Matrix");
    const advBitmap list("16x16_list.png", wxBITMAP_TYPE_PNG);
    const advBitmap layout("16x16_template.png", wxBITMAP_TYPE_PNG);
    // An image that fails to load leaves its entry without a picture; the entry is still added.
    if (list.IsOk())
        control->SetBitmap(list);
    if (layout.IsOk())
        matrix->SetBitmap(layout);
    menu->Append(control);
    menu->Append(matrix);
}

bool advScrolledWindow::Save()
{
    advTools::Assert(false);
    return true;
}

void advScrolledWindow::OnSize(wxSizeEvent& event)
{
    if (!HasContent())
    {
        event.Skip();
        return;
    }
    FitInside();
}

void advScrolledWindow::OnDestroy(wxWindowDestroyEvent& event)
{
    // Destroy events also travel up from child windows, and a child's end must not mark the
    // template as being destroyed.
    if (m_template && event.GetEventObject() == this)
        m_template->SetDestroying(true);
    event.Skip();
}
