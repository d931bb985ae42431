// The QR code object: its text encoded by libqrencode, the symbol kept until
// the text changes, drawn module by module on a device context or rendered
// into a bitmap (the PDF output's picture, stand-alone files).
//
// The payload is the text's UTF-8 bytes whatever the locale, so a name with
// accents reads back unchanged on any reader.
#include <qrencode.h>

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/log.h>

#include "vpeEditorEngine.h"
#include "vpeObject.h"

struct vpeObjectQRCode::Symbol
{
    QRcode* code = nullptr;
};

void vpeObjectQRCode::SymbolFree::operator()(Symbol* symbol) const
{
    if (symbol)
        QRcode_free(symbol->code);
    delete symbol;
}

namespace vpeQRDraw
{
// Module size and the top-left corner of the n x n symbol centred in the
// rectangle; size 0 when the symbol does not fit (nor an empty rectangle).
struct Placement
{
    int module = 0;
    wxPoint origin;
};

Placement Place(int n, const wxRect& rect)
{
    Placement place;
    if (n <= 0 || rect.width <= 0 || rect.height <= 0)
        return place;
    place.module = std::min(rect.width, rect.height) / n;
    place.origin = wxPoint(rect.x + (rect.width - n * place.module) / 2, rect.y + (rect.height - n * place.module) / 2);
    return place;
}

// The dark modules (bit 0 of each byte, row by row) as squares of the
// colour. Filled without an outline: a pen's stroke would straddle the
// module's edge and blur or overlap its neighbours.
void DrawModules(wxDC& dc, const QRcode& code, const wxRect& rect, const wxColour& colour)
{
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(colour));
    const int n = code.width;
    const Placement place = Place(n, rect);
    if (place.module <= 0)
        return;
    const int m = place.module;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            if (code.data[r * n + c] & 1)
                dc.DrawRectangle(place.origin.x + c * m, place.origin.y + r * m, m, m);
}

// The symbol over a background of the size; null for an empty size.
std::unique_ptr<wxBitmap> Render(const QRcode& code, int width, int height, const wxColour& background,
                                 const wxColour& modules)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    // Colours that are not set give the usual white paper and black ink.
    const wxColour paper = background.IsOk() ? background : *wxWHITE;
    const wxColour ink = modules.IsOk() ? modules : *wxBLACK;
    auto bitmap = std::make_unique<wxBitmap>(width, height);
    if (!bitmap->IsOk())
        return nullptr;
    wxMemoryDC dc(*bitmap);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(paper));
    dc.DrawRectangle(0, 0, width, height);
    DrawModules(dc, code, wxRect(0, 0, width, height), ink);
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}
} // namespace vpeQRDraw

vpeObjectQRCode::SymbolPtr vpeObjectQRCode::Encode(const wxString& text)
{
    if (text.empty())
        return nullptr;
    const auto bytes = text.utf8_str();
    // Version 0: the smallest that holds the data; null when none does.
    QRcode* code = QRcode_encodeString(bytes.data(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
    if (!code)
        return nullptr;
    SymbolPtr symbol(new Symbol);
    symbol->code = code;
    return symbol;
}

const vpeObjectQRCode::Symbol* vpeObjectQRCode::GetSymbol() const
{
    if (!m_symbol)
        m_symbol = Encode(m_text);
    return m_symbol.get();
}

void vpeObjectQRCode::SetText(const wxString& text)
{
    m_symbol.reset();
    m_text = text;
}

void vpeObjectQRCode::Reset()
{
    vpeObjectFrame::Reset();
    m_symbol.reset();
    m_text.clear();
}

int vpeObjectQRCode::GetSymbolWidth() const
{
    return m_symbol ? m_symbol->code->width : 0;
}

void vpeObjectQRCode::Draw(wxDC& dc, const wxRect& rect) const
{
    DrawBackground(dc, rect);
    wxRect bordered(rect);
    DrawBorder(dc, bordered);
    const Symbol* symbol = GetSymbol();
    if (!symbol)
        return;
    // On screen and on paper the modules are black whatever the colours.
    vpeQRDraw::DrawModules(dc, *symbol->code, bordered, *wxBLACK);
}

std::unique_ptr<wxBitmap> vpeObjectQRCode::GetQRBitmap() const
{
    // Encoded here too: a document output before any paint still shows it.
    const Symbol* symbol = GetSymbol();
    if (!symbol)
        return nullptr;
    int width = m_width, height = m_height;
    const vpeEditorEngine* engine = GetEngine();
    if (engine && engine->GetDocumentMode() == 1)
    {
        width = engine->DocToDevice(width);
        height = engine->DocToDevice(height);
    }
    return vpeQRDraw::Render(*symbol->code, width, height, vpeToColour(m_backgroundStart), GetPenColor());
}

std::unique_ptr<wxBitmap> vpeObjectQRCode::MakeQRBitmap(const wxString& text, int width, int height,
                                                        const wxColour& background, const wxColour& modules)
{
    const SymbolPtr symbol = Encode(text);
    return symbol ? vpeQRDraw::Render(*symbol->code, width, height, background, modules) : nullptr;
}

bool vpeObjectQRCode::SaveQRImage(const wxString& path, wxBitmapType type, const wxString& text, int width, int height,
                                  const wxColour& background, const wxColour& modules)
{
    const std::unique_ptr<wxBitmap> bitmap = MakeQRBitmap(text, width, height, background, modules);
    if (!bitmap)
        return false;
    const wxImage image = bitmap->ConvertToImage();
    if (!image.IsOk())
        return false;
    // A file that cannot be written answers false; the caller says so.
    wxLogNull quiet;
    return image.SaveFile(path, type);
}
