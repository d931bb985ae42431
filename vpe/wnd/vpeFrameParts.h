// The drawn parts of the report preview frame: the horizontal and vertical
// rulers with their corner, and the status window (zoom, page, mouse
// position, message, progress gauge). Each keeps the frame's editor (not
// owned) and recomputes everything from it on every paint; the rulers and
// the corner paint off-screen and copy once, so that repainting them on
// every mouse move does not flicker. What they draw comes from
// vpeFrameRules. Main thread only.
#pragma once

#include <wx/bitmap.h>
#include <wx/window.h>

class vpeEditor;
class wxGauge;

// One ruler or the corner: a plain child window that paints through a
// bitmap of its client size.
class vpeRulerBase : public wxWindow
{
public:
    vpeRulerBase(wxWindow* parent, vpeEditor* editor, bool bindSize);
    // Draws the whole part on the device context, over a client rectangle
    // of that size.
    virtual void Render(wxDC& dc, const wxSize& size) = 0;
    // Paints at once on the window.
    void DrawNow();

protected:
    vpeEditor* m_editor;

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
};

class vpeRulerHorz : public vpeRulerBase
{
public:
    vpeRulerHorz(wxWindow* parent, vpeEditor* editor) : vpeRulerBase(parent, editor, true) {}
    void Render(wxDC& dc, const wxSize& size) override;
};

class vpeRulerVer : public vpeRulerBase
{
public:
    vpeRulerVer(wxWindow* parent, vpeEditor* editor) : vpeRulerBase(parent, editor, true) {}
    void Render(wxDC& dc, const wxSize& size) override;
};

class vpeRulerCorner : public vpeRulerBase
{
public:
    vpeRulerCorner(wxWindow* parent, vpeEditor* editor) : vpeRulerBase(parent, editor, false) {}
    void Render(wxDC& dc, const wxSize& size) override;
};

class vpeStatusBar : public wxWindow
{
public:
    // Name "vpeStatusBar", full repaint on resize, the gauge hidden.
    explicit vpeStatusBar(wxWindow* parent);

    void SetEditor(vpeEditor* editor) { m_editor = editor; }
    vpeEditor* GetEditor() const { return m_editor; }
    void OpenProgress(const wxString& text, int range);
    // The gauge's value; a text that is not empty becomes the message.
    void SetProgress(int value, const wxString& text);
    void CloseProgress(const wxString& text);
    void SetMessage(const wxString& text);
    const wxString& GetMessage() const { return m_message; }
    wxGauge* GetGauge() const { return m_gauge; }
    // One cell (vpeFrameRules::StatusCellIndex) redrawn at once.
    void RedrawCell(int cell);
    // The four cells on the device context.
    void Draw(wxDC& dc);
    // The text a cell shows now (empty without editor for the first three).
    wxString CellText(int cell) const;

private:
    void DrawCell(wxDC& dc, int cell);
    void DrawNow();
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);

    vpeEditor* m_editor = nullptr;
    wxGauge* m_gauge = nullptr;
    wxString m_message;
    wxBitmap m_icons[4];
};
