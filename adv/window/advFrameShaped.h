// Borderless frames cut out of a picture: every pixel of the transparent
// colour lies outside the window. They stay on top, have no task-bar entry
// and are dragged with the left button anywhere on their surface. Scripts
// draw on them directly or through a 1920 × 1080 canvas drawn in passes
// (ResetMemoryDC … ShowMemoryDC) and shown scaled to the frame.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/weakref.h>

#include "advFrame.h"
#include "advScaleRules.h"

class advFrameShaped : public advFrame
{
public:
    static constexpr int kCanvasWidth = advScaleRules::kCanvas.width;
    static constexpr int kCanvasHeight = advScaleRules::kCanvas.height;
    // Background modes of a drawing pass.
    static constexpr int kModeSolid = 100;
    static constexpr int kModeTransparent = 106;

    advFrameShaped() = default;
    // Created hidden: its creator shows it once it has its shape.
    explicit advFrameShaped(const advContext& context);
    ~advFrameShaped() override;

    // Parent, identifier, title, position and name of the record; size
    // 0 × 0 until a shape gives one; the record's style is not used.
    bool CreateFromContext(const advContext& context);

    // The PNG file (as named, relative to the working folder) with its
    // transparent colour; an empty name only stores the colour.
    bool SetShape(const wxString& file, const wxColour& transparent);
    // The frame takes the bitmap's size and outline; an invalid bitmap is
    // reported and changes neither.
    bool SetShapeBitmap(const wxBitmap& bitmap, const wxColour& transparent);

    void DrawBackground();
    // A picture file (JPEG, GIF by the name's end, else PNG), scaled as
    // ScaledSize says, drawn at (x, y).
    void DrawImage(const wxString& file, int x, int y, int width, int height);
    void DrawLabel(const wxString& text, const wxFont& font, const wxColour& colour, int x, int y, int width,
                   int height, int alignment);
    void DrawText(const wxString& text, const wxFont& font, const wxColour& colour, int x, int y);

    void SetBkColor(const wxColour& colour) { m_bkColour = colour; }
    const wxColour& GetBkColor() const { return m_bkColour; }
    void SetBkMode(int mode) { m_bkMode = mode; }
    int GetBkMode() const { return m_bkMode; }

    // A page view shown over the frame: it takes the frame's client area on
    // every resize, and `drawPage` draws its page into each drawing pass
    // before the canvas is shown. Not owned; a view destroyed since counts
    // as none. No script attaches one: the program's own code (and tests) do.
    void SetView(wxWindow* view, std::function<void(wxDC&)> drawPage);
    wxWindow* GetView() const { return m_view.get(); }

    // A drawing pass: the canvas is prepared (filled with the background
    // colour in solid mode, left as the last pass left it in transparent
    // mode, the shape drawn over it), then shown on the window.
    void ResetMemoryDC();
    void ShowMemoryDC();

    // The canvas (null before the first pass) and what ShowMemoryDC puts on
    // the window: the canvas as is at 1920 × 1080, else rescaled to the
    // frame's size.
    const wxBitmap* GetCanvas() const { return m_canvas.get(); }
    wxBitmap RenderCanvas() const;
    wxBitmap GetShapeBitmap() const { return m_shape; }
    wxColour GetTransparentColour() const { return m_transparent; }

    // The type a picture file is read as, from its name's last four
    // characters; the size it is drawn at from the requested width and
    // height (0 or less: keep the proportions from the other; both: as is).
    static wxBitmapType ImageTypeOf(const wxString& file);
    static wxSize ScaledSize(const wxSize& image, int width, int height);

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

    std::unique_ptr<wxBitmap> m_canvas;
    wxWeakRef<wxWindow> m_view;
    std::function<void(wxDC&)> m_drawView;
    wxBitmap m_shape;
    wxColour m_transparent;
    wxColour m_bkColour{255, 0, 128};
    int m_bkMode = kModeTransparent;
    wxPoint m_dragOffset{0, 0};
    std::unique_ptr<wxMemoryDC> m_memoryDC; // declared after the canvas: released before it

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(advFrameShaped);
};

// Several shaped frames of which one is shown at a time. It never owns them
// and holds each weakly: a frame destroyed while listed keeps its place (the
// indexes of the others do not move) but is skipped, and Item gives null for it.
class advFrameShapedContainer
{
public:
    virtual ~advFrameShapedContainer() = default;

    void Add(advFrameShaped* frame) { m_frames.emplace_back(frame); }
    void Clear() { m_frames.clear(); }
    size_t GetCount() const { return m_frames.size(); }
    advFrameShaped* Item(int index) const;
    bool Remove(advFrameShaped* frame);
    void ShowOnlyLabel(const wxString& label);
    void ShowOnlyIndex(int index);

private:
    std::vector<wxWeakRef<advFrameShaped>> m_frames;
};
