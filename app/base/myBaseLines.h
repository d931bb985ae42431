// The lines of a text read whole from a file: the units of the database
// object that read text files walk them with this one function. The
// reference lists that replace their table read their files and end their
// import through the two functions below.
#pragma once

#include <cstddef>
#include <functional>

#include <wx/string.h>

class advMessage;
class myBaseTransaction;

// The whole file as text, its encoding detected: a byte-order mark (UTF-8,
// UTF-16) decides; without one, UTF-8 when the bytes are valid UTF-8, else
// ISO-8859-1. False when the file cannot be read.
bool ReadTextDetected(const wxString& path, wxString& text);

// The end of an import that replaces a stored list in one transaction:
// committed with "Traitement Importation Achevée ...", or rolled back so
// that the previous list stays (a cancel with "Traitement Annulé ...", a
// refused batch with `refused` as an error line). The import's answer.
bool EndListImport(myBaseTransaction& transaction, advMessage* sink, bool ok, bool cancelled, const wxString& refused);

// Reads the lines of a list into held rows: `add` takes each line (its
// number from 0); every `batch` lines and at the end `write` stores the held
// rows, the progression shows the line reached and a cancel stops the walk.
// False when a write failed (or `ok` came false: nothing is read then);
// `cancelled` tells a cancel.
bool ImportListLines(bool ok, advMessage* sink, const wxString& text, const wxString& progress, int batch,
                     const std::function<void(int, const wxString&)>& add, const std::function<bool()>& write,
                     bool& cancelled);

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
