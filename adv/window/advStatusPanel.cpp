/*
 * Gives a status bar and a panel one child editor each, made by the installed maker and stretched
 * over the client area on every resize. The window is created first because the editor needs an
 * existing parent. After that the size handlers call FitInside, and both classes share Fit.
 */
#include "advStatusPanel.h"

#include "advAppServices.h"
#include "advContext.h"

namespace advStatusEditorHost
{
wxWindow* Make(wxWindow* parent)
{
    // Calling an empty std::function throws, so the maker is tested before use.
    const Maker maker = MakerHook::Get();
    return maker ? maker(parent) : nullptr;
}

void Fit(wxWindow* host, wxWindow* editor)
{
    if (editor)
        editor->SetSize(wxRect(host->GetClientSize()), wxSIZE_AUTO);
}
} // namespace advStatusEditorHost

advStatusBar::advStatusBar(wxWindow* parent, long style)
{
    if (!Create(parent, wxID_ANY, style, "advStatusBar"))
        return;
    m_editor = advStatusEditorHost::Make(this);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        FitInside();
        // Skipping lets the base class handle the resize too.
        event.Skip();
    });
}

wxSize advStatusBar::DoGetBestSize() const
{
    const wxSize best(-1, 24);
    CacheBestSize(best);
    return best;
}

void advStatusBar::FitInside()
{
    advStatusEditorHost::Fit(this, m_editor);
}

advStatusPanel::advStatusPanel(const advContext& context)
{
    CreateFromContext(context);
}

void advStatusPanel::SizesOfDisplayClass(int displayClass, int& height, int& spacing)
{
    height = 24;
    spacing = 5;
    if (displayClass == 1 || displayClass == 2)
    {
        height = 16;
        spacing = 3;
    }
    else if (displayClass == 3 || displayClass == 4)
        spacing = 4;
}

bool advStatusPanel::CreateFromContext(const advContext& context)
{
    if (!advPanel::CreateFromContext(context))
        return false;
    // Set before the editor is made, so a maker that asks the panel for them gets this class's
    // values.
    SizesOfDisplayClass(advAppServices::DisplayClass(context.GetParent()), m_height, m_spacing);
    m_editor = advStatusEditorHost::Make(this);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        FitInside();
        event.Skip();
    });
    return true;
}

void advStatusPanel::FitInside()
{
    advStatusEditorHost::Fit(this, m_editor);
}
