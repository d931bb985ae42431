// A rich tooltip: a borderless, shaped top-level window that shows a small
// page laid out by a template near the pointer, after a delay. Its owner
// registers named contents (a text with an optional picture through the
// template "single_text" of "./res/res_chrono.xml", or any template node of a
// layout file), each kept as the Lua chunk that builds it; Popup runs the
// chunk and arms a one-shot timer, at whose end the window is sized to the
// content plus 10 pixels on each side, placed by the pointer on the display
// that holds the pointer (vpeToolTipRules) and shown as a rounded rectangle
// inset 4 pixels. Dismiss hides it and cancels a pending appearance. Texts
// reach the template as exact Lua literals. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>

#include <wx/frame.h>
#include <wx/timer.h>

#include "advHook.h"

class advContext;
class vpeEditor;
class wxBitmap;
class wxXmlNode;

class vpeToolTip : public wxFrame
{
public:
    vpeToolTip();
    explicit vpeToolTip(const advContext& context);
    ~vpeToolTip() override;

    // The frame (no border, shaped, floating on its parent, tool window by
    // default; name "vpeToolTip") and its hidden editor; false when either
    // cannot be made.
    bool Create(const advContext& context);
    // A tooltip window of a window that has its own handle; null when it
    // cannot be made.
    static vpeToolTip* CreateFor(wxWindow* parent);

    // Registers (or replaces) a content; false, reported, for an empty name,
    // a missing template or one that does not compile.
    bool AddText(const wxString& name, const wxString& text, const wxString& image);
    bool AddTemplate(const wxString& name, const wxString& file, const wxString& path, const wxString& attribute,
                     const wxString& value);
    // Builds the content and shows it after the delay (a pending one is
    // replaced); false for an unknown name or a chunk that fails (reported
    // by the template's host), the shown tooltip then untouched.
    bool Popup(const wxString& name, int delay);
    void Dismiss();

    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }

    // The chunk registered under the name (empty when none).
    wxString GetChunk(const wxString& name) const;
    vpeEditor* GetEditor() const { return m_editor; }
    bool IsPending() const { return m_timer.IsRunning(); }
    const wxBitmap* GetShapeBitmap() const { return m_shape.get(); }

    // The pointer's screen position (the system's unless a test installs
    // another source).
    using PointerSource = std::function<wxPoint()>;
    using PointerHook = advHook<struct vpeToolTipPointerTag, PointerSource>;
    static wxPoint Pointer();

    // What the timer does: size, place, shape and show for the current
    // content.
    void ShowNow();

private:
    bool Register(const wxString& name, wxXmlNode* node, const wxString& head);
    void UpdateShape();
    void PaintOn(wxDC& dc);
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);

    vpeEditor* m_editor = nullptr;
    std::map<wxString, wxString> m_contents;
    wxTimer m_timer;
    std::unique_ptr<wxBitmap> m_shape;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(vpeToolTip);
};
