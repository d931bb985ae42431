// The lines of a text read whole from a file: the units of the database
// object that read text files walk them with this one function.
#pragma once

#include <cstddef>

#include <wx/string.h>

// The next line of the text, ending at LF, CR LF or CR; the last one may
// lack its end. `next` walks the text (start it at 0); false at the end.
inline bool NextTextLine(const wxString& text, size_t& next, size_t& start, size_t& length)
{
    const size_t size = text.length();
    if (next >= size)
        return false;
    const wchar_t* chars = text.wx_str();
    start = next;
    size_t end = start;
    while (end < size && chars[end] != '\n' && chars[end] != '\r')
        ++end;
    length = end - start;
    next = end;
    if (next < size && chars[next] == '\r')
        ++next;
    if (next < size && chars[next] == '\n' && (next == end || chars[end] == '\r'))
        ++next;
    else if (next == end && next < size)
        ++next;
    return true;
}
