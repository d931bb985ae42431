// What the toolkit itself draws a window's text with, as it stands now: the
// size of the font its style gives the window's widget (the style is worked
// out again on the spot when it changed), in points, read through the
// toolkit's own functions. Zero where the toolkit has no such style.
#pragma once

#include <wx/window.h>

#include "advToolkitCall.h"

inline double ToolkitFontPoints(const wxWindow& window)
{
    using StyleContextOf = void* (*)(void*);
    using StateOf = int (*)(void*);
    using Get = void (*)(void*, int, const char*, ...);
    using SizeOf = int (*)(const void*);
    using IsAbsolute = int (*)(const void*);
    using Free = void (*)(void*);
    using Screen = void* (*)();
    using Resolution = double (*)(void*);
    static const auto styleContextOf = advToolkitCall::Find<StyleContextOf>("gtk_widget_get_style_context");
    static const auto stateOf = advToolkitCall::Find<StateOf>("gtk_style_context_get_state");
    static const auto get = advToolkitCall::Find<Get>("gtk_style_context_get");
    static const auto sizeOf = advToolkitCall::Find<SizeOf>("pango_font_description_get_size");
    static const auto isAbsolute = advToolkitCall::Find<IsAbsolute>("pango_font_description_get_size_is_absolute");
    static const auto release = advToolkitCall::Find<Free>("pango_font_description_free");
    static const auto screen = advToolkitCall::Find<Screen>("gdk_screen_get_default");
    static const auto resolution = advToolkitCall::Find<Resolution>("gdk_screen_get_resolution");
    void* widget = window.GetHandle();
    if (!styleContextOf || !stateOf || !get || !sizeOf || !isAbsolute || !release || !screen || !resolution || !widget)
        return 0;
    void* context = styleContextOf(widget);
    void* font = nullptr;
    get(context, stateOf(context), "font", &font, nullptr);
    if (!font)
        return 0;
    // In 1024ths of a point, or of a pixel for a size the style gives in
    // pixels (the display's resolution, 96 where it has none, converts).
    double points = sizeOf(font) / 1024.0;
    if (isAbsolute(font))
    {
        const double dpi = resolution(screen());
        points *= 72.0 / (dpi > 0 ? dpi : 96.0);
    }
    release(font);
    return points;
}
