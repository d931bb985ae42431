// Rendering page objects into a white bitmap and reading its pixels back.
#pragma once

#include <functional>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "vpeContainer.h"
#include "vpeEditorEngine.h"
#include "vpeObject.h"

// An engine whose units are device pixels at zoom 100 (a window canvas), so
// that object rectangles are the pixels they cover.
struct PixelEngine
{
    vpeEditorEngine engine{1, 0};
    vpeContext context;

    template <class T = vpeObject>
    T* Add(vpeContext& with)
    {
        return static_cast<T*>(engine.CreateObject(with));
    }
};

// Draws into a white bitmap of the size and returns the picture.
inline wxImage Render(int width, int height, const std::function<void(wxDC&)>& draw)
{
    wxBitmap bitmap(width, height, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        draw(dc);
    }
    return bitmap.ConvertToImage();
}

inline wxColour Pixel(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// Close to a colour, allowing for gradient steps and antialiasing.
inline bool Near(const wxColour& a, const wxColour& b, int tolerance = 40)
{
    return std::abs(a.Red() - b.Red()) <= tolerance && std::abs(a.Green() - b.Green()) <= tolerance &&
           std::abs(a.Blue() - b.Blue()) <= tolerance;
}

// Bounding box of the pixels inside the area that are not white (the ink of
// glyphs and lines); empty when there are none.
inline wxRect InkBox(const wxImage& image, const wxRect& area)
{
    int left = area.GetRight() + 1, top = area.GetBottom() + 1, right = area.x - 1, bottom = area.y - 1;
    for (int y = area.y; y <= area.GetBottom(); ++y)
        for (int x = area.x; x <= area.GetRight(); ++x)
            if (image.GetRed(x, y) < 160 || image.GetGreen(x, y) < 160 || image.GetBlue(x, y) < 160)
            {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return right < left ? wxRect() : wxRect(left, top, right - left + 1, bottom - top + 1);
}
