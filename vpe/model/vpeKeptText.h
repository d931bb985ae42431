// Texts painted again and again on screen (a grid's cells and labels, the
// lines of the page objects), kept per font while they are drawn. A text is
// laid out once (measured and shaped) and drawn again from its kept layout
// at every paint: the drawing context would lay it out twice per paint, once
// to be measured and once to be drawn, which is most of what painting a grid
// costs. The layouts are the toolkit's own (Pango on
// a cairo drawing context, with the font's attributes); a layout of plain
// glyphs (no attributes, one line, no unknown glyph) is drawn from its glyphs
// straight onto cairo, placed as Pango's renderer places them, which would
// otherwise walk the layout again at every paint. A font whose kept
// layout does not measure as the drawing context measures it, a mirrored or
// opaque-text context, or another kind of context draws through the context
// as before.
//
// A font is known by what it draws (its description, underline and
// strike-through; a kept copy holds it, so a font changed by its owner is
// another one) together with the context's scale; each font
// keeps a bounded number of texts and a bounded number of fonts is kept, the
// most recent first. Paints run on the main thread only.
#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

class wxColour;
class wxDC;
class wxFont;

namespace vpeKeptText
{
// The extent of one line of text in the context's font (or the given one),
// as the context measures it.
wxSize Extent(wxDC& dc, const wxString& text);
wxSize Extent(wxDC& dc, const wxFont& font, const wxString& text);

// Draws one line of text at (x, y) in the font and colour (an invalid one:
// the context's text colour), as the context's DrawText does (its bounding
// box grows by the text's extent).
void Draw(wxDC& dc, const wxFont& font, const wxColour& colour, const wxString& text, int x, int y);

// Gives the context the font unless it has it. A text drawn or measured from
// a kept layout leaves the context's font and colour as they are: a graphics
// context makes a font object each time it takes a font or a text colour.
// Where the context measures or draws a text itself, it takes them first.
void UseFont(wxDC& dc, const wxFont& font);

// Draws one line of text at (x, y) in the context's font and text colour
// from its kept layout when that layout measures `extent` (the line's
// placement was made from it), as Draw does; false, nothing drawn, when it
// measures otherwise or the context draws no kept layout.
bool DrawAsMeasured(wxDC& dc, const wxString& text, const wxSize& extent, int x, int y);

// How many texts are kept, and how many of them draw from a kept layout.
size_t KeptCount();
size_t LayoutCount();

// Forgets every kept text and font (the program's end, tests).
void Forget();
} // namespace vpeKeptText
