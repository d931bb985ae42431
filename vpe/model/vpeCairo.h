// Drawing straight on cairo where a drawing context draws through it: the
// context's cairo context, and the toolkit's colours as cairo takes them.
#pragma once

class wxColour;
class wxDC;
struct _cairo;
struct _cairo_pattern;

namespace vpeCairo
{
// The cairo context the drawing context draws on, when it draws through
// cairo with its axes as a window's (not mirrored); null otherwise. What is
// drawn straight onto it is drawn as the context would draw it.
_cairo* ContextOf(wxDC& dc);

// The colour (with its alpha) as the context's source.
void SetSource(_cairo* cairo, const wxColour& colour);

// The colour (with its alpha) as a stop of a gradient pattern.
void AddStop(_cairo_pattern* pattern, double offset, const wxColour& colour);
} // namespace vpeCairo
