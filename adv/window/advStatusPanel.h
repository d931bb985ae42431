// The windows that carry the application's status page: a status bar and a
// panel (the main window's status strip derives from the panel). Both size
// themselves by the display class and give their whole client area to the
// status page editor, which the page engine provides through a maker
// installed at start-up; without one they carry no editor.
#pragma once

#include <functional>

#include <wx/statusbr.h>

#include "advHook.h"
#include "advPanel.h"

class advContext;

namespace advStatusEditorHost
{
// Makes the status page editor of a bar or a panel: a child window of the
// parent, in the document mode that sizes its canvas by the window. An empty
// maker (the default) makes none.
using Maker = std::function<wxWindow*(wxWindow* parent)>;
using MakerHook = advHook<struct advStatusEditorMakerTag, Maker>;
// Installs the maker and returns the previous one.
inline Maker SetMaker(Maker maker)
{
    return MakerHook::Set(std::move(maker));
}
wxWindow* Make(wxWindow* parent);
// The editor takes the host's client area.
void Fit(wxWindow* host, wxWindow* editor);
} // namespace advStatusEditorHost

class advStatusBar : public wxStatusBar
{
public:
    advStatusBar(wxWindow* parent, long style);

    wxWindow* GetEditor() const { return m_editor; }
    // The editor takes the bar's client rectangle.
    void FitInside();

protected:
    wxSize DoGetBestSize() const override;

private:
    wxWindow* m_editor = nullptr;
};

class advStatusPanel : public advPanel
{
public:
    advStatusPanel() = default;
    explicit advStatusPanel(const advContext& context);

    bool CreateFromContext(const advContext& context);

    // 16 and 3 on display classes 1 and 2, 24 and 4 on 3 and 4, else 24 and 5.
    int GetStatusBarHeight() const { return m_height; }
    int GetSpacing() const { return m_spacing; }
    wxWindow* GetEditor() const { return m_editor; }
    // The editor takes the panel's client rectangle.
    void FitInside() override;

    // Height and spacing of a display class.
    static void SizesOfDisplayClass(int displayClass, int& height, int& spacing);

private:
    int m_height = 24;
    int m_spacing = 5;
    wxWindow* m_editor = nullptr;
};
