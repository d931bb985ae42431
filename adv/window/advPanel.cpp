// advPanel: template layout, rulers and the panel's context menu.
#include "advPanel.h"

#include <wx/menu.h>

#include "advBitmap.h"
#include "advContext.h"
#include "advMenu.h"
#include "advTemplateConsole.h"
#include "advTemplateMatrix.h"
#include "advTemplateRuler.h"
#include "advTools.h"
#include "advWindowFont.h"
#include "advWindowTemplate.h"

// Gives the class its run-time information, which RegisterKind passes on through wxCLASSINFO.
wxIMPLEMENT_DYNAMIC_CLASS(advPanel, wxPanel);

// Reserved once at start-up, in this order.
const int advPanel::idSelectMatrixFirst = advTools::ReserveIds(1);
const int advPanel::idSelectMatrixLast = advTools::ReserveIds(100);
const int advPanel::idHideRulers = advTools::ReserveIds(1);
const int advPanel::idShowRulers = advTools::ReserveIds(1);

namespace
{
// Rank of panels among the creators of the construction record.
constexpr int kCreatorRank = 2;

// First of two steps: this makes an object without a window, and CreatePanel then gives it one
// from the record.
wxObject* MakePanel()
{
    return new advPanel();
}

bool CreatePanel(wxObject* object, const advContext& context)
{
    return static_cast<advPanel*>(object)->CreateFromContext(context);
}
} // namespace

// The result is dropped here: when creation fails, the key stays empty and no handler is bound.
// Code that must know uses the default constructor and calls CreateFromContext itself.
advPanel::advPanel(const advContext& context)
{
    CreateFromContext(context);
}

// The kind is tested first, so a second call does not register the creator again.
void advPanel::RegisterKind()
{
    if (advContext::HasKind("panel"))
        return;
    advContext::RegisterKind("panel", &MakePanel);
    advContext::RegisterCreator(kCreatorRank, wxCLASSINFO(advPanel), &CreatePanel);
}

// Everything after Create needs the window to exist, so a failure returns before the font, the key
// or a handler is touched. One handler serves the whole matrix range and works out the matrix from
// the identifier.
bool advPanel::CreateFromContext(const advContext& context)
{
    if (!Create(context.GetParent(), context.GetId(), context.GetPosition(), context.GetSize(),
                context.GetStyle(wxTAB_TRAVERSAL), context.GetName("advPanel")))
        return false;
    advWindowFont::ScaleForDisplayClass(this, context.GetParent());
    m_key = context.GetKey();
    Bind(wxEVT_MENU, &advPanel::OnShowRulers, this, idShowRulers);
    Bind(wxEVT_MENU, &advPanel::OnHideRulers, this, idHideRulers);
    Bind(wxEVT_MENU, &advPanel::OnSelectMatrix, this, idSelectMatrixFirst, idSelectMatrixLast);
    BindTemplateEvents();
    return true;
}

// The rulers come first because their placement decides the rectangle left for the template.
// Without a template the rectangle is not used and the library's own FitInside runs.
void advPanel::FitInside()
{
    const wxRect content = m_rulersShown ? PlaceRulers() : HideRulers();
    if (HasTemplate())
        advWindowTemplate::FitInside(*GetLayout(), content);
    else
        wxPanel::FitInside();
}

// The search starts at the window itself, so a panel finds itself, and null gives null.
advPanel* advPanel::FindPanel(wxWindow* window)
{
    for (; window; window = window->GetParent())
        if (auto* panel = dynamic_cast<advPanel*>(window))
            return panel;
    return nullptr;
}

bool advPanel::Save()
{
    advTools::Assert(false);
    return false;
}

// Offers only the entry that shows the rulers while they are hidden; once shown, it offers the
// choice of matrix and the entry that hides them. Nothing is added without a template.
void advPanel::AppendContextMenu(wxMenu* menu)
{
    if (!HasTemplate() || !advTools::Assert(menu != nullptr))
        return;
    if (!m_rulersShown)
    {
        advMenu::AppendTo(menu, idShowRulers, "Afficher le Gabarit", "Afficher le Gabarit", wxITEM_NORMAL, nullptr,
                          advBitmap("16x16_template.png", wxBITMAP_TYPE_ANY));
        return;
    }
    auto* matrices = new advMenu();
    const advTemplateMatrixArray& array = GetLayout()->GetMatrixArray();
    // Entries past the identifier range would reach no handler.
    const size_t count = std::min(array.size(), static_cast<size_t>(idSelectMatrixLast - idSelectMatrixFirst + 1));
    for (size_t i = 0; i < count; ++i)
    {
        // Labels count from 1 and identifiers from 0: entry 0 named "A" reads "Matrice n°1 (A)"
        // and has the identifier idSelectMatrixFirst. OnSelectMatrix relies on this offset.
        wxString label = wxString::Format(L"Matrice n°%d", static_cast<int>(i + 1));
        if (!array[i]->GetName().empty())
            label += " (" + array[i]->GetName() + ")";
        matrices->AppendItem(idSelectMatrixFirst + static_cast<int>(i), label, label);
    }
    // From here the item owns the submenu, so it is not deleted in this method.
    advMenu::AppendTo(menu, wxID_ANY, L"Sélection Matrice", L"Sélection Matrice", wxITEM_NORMAL, matrices,
                      advBitmap("16x16_select.png", wxBITMAP_TYPE_ANY));
    advMenu::AppendTo(menu, idHideRulers, "Masquer le Gabarit", "Masquer le Gabarit", wxITEM_NORMAL, nullptr,
                      advBitmap("16x16_delete.png", wxBITMAP_TYPE_ANY));
}

// Only missing rulers are made, so repeated calls are harmless; a ruler that already exists keeps
// its matrix, even when another one is passed.
bool advPanel::CreateRulers(advTemplateMatrix* matrix)
{
    if (!matrix && HasTemplate() && !GetLayout()->GetMatrixArray().empty())
        matrix = GetLayout()->GetMatrixArray().back();
    if (!advTools::Assert(matrix != nullptr))
        return false;
    if (!m_rulerCorner)
        m_rulerCorner = new advTemplateRulerCorner(this, matrix);
    if (!m_rulerHorz)
        m_rulerHorz = new advTemplateRulerHorz(this, matrix);
    if (!m_rulerVer)
        m_rulerVer = new advTemplateRulerVer(this, matrix);
    return true;
}

// With a client area of 800 × 600, the horizontal ruler takes 776 × 24 at (24, 0), the vertical
// one 24 × 576 at (0, 24), and the content gets 776 × 576 at (24, 24). Without a template the
// whole client area is returned and no ruler is made.
wxRect advPanel::PlaceRulers()
{
    wxRect content = GetClientRect();
    if (!HasTemplate())
        return content;
    CreateRulers();
    const int width = content.width;
    const int height = content.height;
    if (m_rulerCorner)
    {
        m_rulerCorner->SetSize(0, 0, RULER_SIZE, RULER_SIZE);
        m_rulerCorner->Show();
    }
    if (m_rulerHorz)
    {
        content = wxRect(RULER_SIZE, RULER_SIZE, width - RULER_SIZE, height - RULER_SIZE);
        m_rulerHorz->SetSize(RULER_SIZE, 0, width - RULER_SIZE, RULER_SIZE);
        m_rulerHorz->Show();
    }
    if (m_rulerVer)
    {
        // The content height was already reduced by the horizontal ruler's branch, so this step
        // must follow it: 600 has become 576, and the vertical ruler ends at the panel's lower
        // edge.
        m_rulerVer->SetSize(0, RULER_SIZE, RULER_SIZE, content.height);
        m_rulerVer->Show();
    }
    return content;
}

// The rulers are hidden, not destroyed, so showing them again finds the same objects with the
// matrix last chosen. Those never created are skipped.
wxRect advPanel::HideRulers()
{
    for (wxWindow* ruler : {static_cast<wxWindow*>(m_rulerHorz), static_cast<wxWindow*>(m_rulerVer),
                            static_cast<wxWindow*>(m_rulerCorner)})
        if (ruler)
            ruler->Hide();
    return GetClientRect();
}

void advPanel::OnShowRulers(wxCommandEvent&)
{
    // The flag is set before FitInside because FitInside reads it to choose between placing and
    // hiding.
    m_rulersShown = true;
    FitInside();
}

void advPanel::OnHideRulers(wxCommandEvent&)
{
    m_rulersShown = false;
    FitInside();
}

void advPanel::OnSelectMatrix(wxCommandEvent& event)
{
    // Reverses the numbering of AppendContextMenu: idSelectMatrixFirst + 2 gives index 2, the
    // third matrix. The bounds are tested because the bound range can be wider than the template's
    // array.
    const int index = event.GetId() - idSelectMatrixFirst;
    if (!HasTemplate() || index < 0 || index >= static_cast<int>(GetLayout()->GetMatrixArray().size()))
        return;
    advTemplateMatrix* matrix = GetLayout()->GetMatrixArray()[static_cast<size_t>(index)];
    if (m_rulerHorz)
        m_rulerHorz->SetMatrix(matrix);
    if (m_rulerVer)
        m_rulerVer->SetMatrix(matrix);
}
