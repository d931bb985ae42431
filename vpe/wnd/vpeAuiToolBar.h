// A docking tool bar whose background is a one-line title strip: a solid
// or gradient background, a centred bold text and a 32-pixel icon at the
// left, drawn by an embedded page editor through the bar's own art
// provider. The owner updates the text (and may change icon and colours)
// with SetContent, and can save and restore the content.
#pragma once

#include <vector>

#include <wx/aui/auibar.h>
#include <wx/colour.h>

#include "advAuiWidgets.h"

class vpeEditor;

// What SetContent changes: the text always; the image when not empty; the
// background (start, end, direction) when the start colour is valid; the
// text colour when valid.
struct vpeToolBarContent
{
    wxString text;
    wxString image;
    wxColour backgroundStart;
    wxColour backgroundEnd;
    int direction = wxSOUTH;
    wxColour textColour;
};

class vpeAuiToolBar : public advAuiToolBar
{
public:
    // Without window.
    vpeAuiToolBar();
    explicit vpeAuiToolBar(const advContext& context);
    ~vpeAuiToolBar() override;

    // The bar from the record, then its editor (text object 0, icon object
    // 1) and its art provider; false when a window cannot be created.
    bool CreateStrip(const advContext& context);

    void SetContent(const vpeToolBarContent& content);
    // Saves the current content as the last entry; its index.
    int PushContent();
    // Applies and removes the last entry; false (reported) when none.
    bool PopContent();
    // The content shown now (text, image name, colours, direction).
    vpeToolBarContent GetContent() const;

    vpeEditor* GetEditor() const { return m_editor; }
    // The strip's background and content on the bar's device context.
    void PaintStrip(wxDC& dc, const wxRect& rect);

private:
    vpeEditor* m_editor; // a child window once created
    std::vector<vpeToolBarContent> m_saved;
    wxColour m_start;
    wxColour m_end;
    int m_direction = wxSOUTH;
    wxColour m_textColour;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(vpeAuiToolBar);
};

// The bar's art: the platform's for everything but the background, which
// is the strip.
class vpeAuiToolBarArt : public wxAuiDefaultToolBarArt
{
public:
    wxAuiToolBarArt* Clone() override { return new vpeAuiToolBarArt(*this); }
    void DrawBackground(wxDC& dc, wxWindow* window, const wxRect& rect) override;
    void DrawPlainBackground(wxDC& dc, wxWindow* window, const wxRect& rect) override;
};
