// A document read as a stream of elements, without a tree: for files too
// large to hold as nodes (points lists of tens of thousands of
// competitors). The handler sees what advXmlDocument would hold after its
// Load: element names, attribute values with the escapes written by Save
// decoded, and per element the text it would keep, all in UTF-8. The file
// is read in blocks; nothing of it stays in memory but the open elements.
#pragma once

#include <cstddef>
#include <string>

#include <wx/string.h>

class advXmlReader
{
public:
    class Handler
    {
    public:
        virtual ~Handler() = default;
        // An element opens. `attributes` holds name and value pairs, ended by
        // a null name; `line` is the line of its start tag. False stops the
        // reading (the read then fails).
        virtual bool Start(const char* name, const char** attributes, int line) = 0;
        // The innermost open element closes. `text` is its last text as the
        // document's tree would hold it (not trimmed), or null when it has
        // none: a run of blanks between child elements is layout and does
        // not count; blanks that are an element's whole content do.
        // CDATA sections are not text here, as they are not text nodes in
        // the tree.
        virtual void End(const std::string* text) = 0;
    };

    // Reads a file. `encoding` forces the encoding of its bytes (such as
    // "ISO-8859-1"); null reads the encoding the file declares, UTF-8 when it
    // declares none. False when the file cannot be opened, is no well-formed
    // XML, nests deeper than `maxDepth` or a handler stopped: `why` then
    // says so in one line.
    static bool ReadFile(const wxString& path, Handler& handler, int maxDepth, const char* encoding, wxString& why);
    // The same for bytes in memory.
    static bool ReadBytes(const char* bytes, size_t length, Handler& handler, int maxDepth, const char* encoding,
                          wxString& why);
};
