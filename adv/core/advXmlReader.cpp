/*
 * Streams XML from memory or from a file through expat and passes the elements to the caller's
 * handler one by one, without building a tree. Both entry points make a Reading, call Begin once
 * to create the parser, then Feed it blocks until the one marked last or the first failure. The
 * expat callbacks share a stack of open elements: text gathers in the top entry, markup or the
 * element's end closes the run, and the end callback hands over the last run kept, with its
 * escapes decoded.
 */
#include "advXmlReader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <expat.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/strconv.h>

namespace
{
// The escape mark advXmlDocument::Save writes (U+241F in UTF-8).
constexpr char kMark[] = "\xE2\x90\x9F";
constexpr size_t kMarkLength = 3;

// True for an empty string too; EndRun has already returned on an empty run before it asks.
bool IsBlank(const std::string& text)
{
    for (const char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return false;
    return true;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Decodes the escapes in place: the mark twice is the mark, the mark and
// two digits below 32 is that control character; anything else stays.
void Unescape(std::string& text)
{
    size_t at = text.find(kMark);
    if (at == std::string::npos)
        return;
    std::string out(text, 0, at);
    while (at < text.size())
    {
        // Bytes can be copied singly here: in UTF-8 the mark's first byte never occurs inside
        // another character, so a match cannot start in the middle of one.
        if (text.compare(at, kMarkLength, kMark) != 0)
        {
            out += text[at++];
            continue;
        }
        const size_t next = at + kMarkLength;
        // The doubled mark is tested before the digits and both marks are consumed, so mark, mark,
        // "07" gives one mark followed by the plain text "07", not character 7.
        if (text.compare(next, kMarkLength, kMark) == 0)
        {
            out.append(kMark, kMarkLength);
            at = next + kMarkLength;
        }
        else if (next + 1 < text.size() && IsDigit(text[next]) && IsDigit(text[next + 1]) &&
                 (text[next] - '0') * 10 + (text[next + 1] - '0') < 32)
        {
            out += static_cast<char>((text[next] - '0') * 10 + (text[next + 1] - '0'));
            at = next + 2;
        }
        else
        {
            // An incomplete or out-of-range escape keeps its mark, and the loop goes on right
            // behind it: mark and "32" stay as they are because 32 is not below 32.
            out.append(kMark, kMarkLength);
            at = next;
        }
    }
    text.swap(out);
}

// The state of one parse. Begin gives expat the address of this object for the callbacks, so it
// must stay in place until the parser is freed.
struct Reading
{
    XML_Parser parser = nullptr;
    advXmlReader::Handler& handler;
    int maxDepth;
    // Set besides `stopped` when the depth limit ends the parse, so that Feed can tell that case
    // from a handler that asked to stop.
    bool tooDeep = false;
    bool stopped = false;
    bool inCdata = false;

    // Per open element: the text since the last markup, the last text kept,
    // whether markup came inside it.
    struct Open
    {
        std::string run;
        std::string last;
        bool hasLast = false;
        bool markup = false;
    };
    std::vector<Open> open;
    std::vector<std::string> values; // decoded attribute values
    std::vector<const char*> pairs;

    Reading(advXmlReader::Handler& h, int depth) : handler(h), maxDepth(depth) {}

    // A run of text ends at markup or at its element's end.
    void EndRun(bool elementEnd)
    {
        Open& o = open.back();
        if (o.run.empty())
            return;
        // Blank text counts only as the whole content of its element: "<a>  </a>" keeps the two
        // spaces, while the indentation in "<a> <b/> </a>" is dropped. A later kept run replaces
        // an earlier one, so "<a>x<b/>y</a>" ends with "y". The test runs on undecoded text, where
        // an escaped control character is not blank.
        if (!IsBlank(o.run) || (elementEnd && !o.markup))
        {
            o.last.swap(o.run);
            o.hasLast = true;
        }
        o.run.clear();
    }
    void Markup()
    {
        if (open.empty())
            return;
        EndRun(false);
        open.back().markup = true;
    }
    void Stop()
    {
        stopped = true;
        // XML_FALSE makes the stop final: XML_Parse returns an error and the parse cannot be
        // resumed.
        XML_StopParser(parser, XML_FALSE);
    }

    static void XMLCALL StartElement(void* data, const XML_Char* name, const XML_Char** attributes)
    {
        auto* r = static_cast<Reading*>(data);
        // Must come before the new entry is pushed, because it closes the text run of the parent,
        // which is still on top.
        r->Markup();
        // The stack holds the ancestors only, so with a limit of 2 the root (size 0) and its child
        // (size 1) pass and a grandchild (size 2) is refused.
        if (static_cast<int>(r->open.size()) >= r->maxDepth)
        {
            r->tooDeep = true;
            r->Stop();
            return;
        }
        r->values.clear();
        for (const XML_Char** a = attributes; *a; a += 2)
        {
            r->values.emplace_back(a[1]);
            Unescape(r->values.back());
        }
        // The pointers are taken in a second pass, once `values` has stopped growing: a
        // reallocation during the first would invalidate them. The list alternates name and value,
        // ends with a null pointer, and holds good only until the next start tag.
        r->pairs.clear();
        size_t k = 0;
        for (const XML_Char** a = attributes; *a; a += 2)
        {
            r->pairs.push_back(a[0]);
            r->pairs.push_back(r->values[k++].c_str());
        }
        r->pairs.push_back(nullptr);
        r->open.emplace_back();
        if (!r->handler.Start(name, r->pairs.data(), static_cast<int>(XML_GetCurrentLineNumber(r->parser))))
            r->Stop();
    }
    static void XMLCALL EndElement(void* data, const XML_Char*)
    {
        auto* r = static_cast<Reading*>(data);
        r->EndRun(true);
        Open& o = r->open.back();
        // Decoding waits for the complete run, since expat may deliver the bytes of one escape in
        // separate Text calls.
        if (o.hasLast)
            Unescape(o.last);
        // A null pointer means that no text was kept, as for "<a></a>". The string goes away with
        // the stack entry on the next line, so a handler must copy what it wants to keep.
        r->handler.End(o.hasLast ? &o.last : nullptr);
        r->open.pop_back();
    }
    static void XMLCALL Text(void* data, const XML_Char* s, int length)
    {
        auto* r = static_cast<Reading*>(data);
        // expat may split one stretch of text over several calls, hence the append. Characters
        // inside a CDATA section are not added to the run.
        if (!r->inCdata && !r->open.empty())
            r->open.back().run.append(s, static_cast<size_t>(length));
    }
    static void XMLCALL CdataStart(void* data)
    {
        auto* r = static_cast<Reading*>(data);
        r->Markup();
        r->inCdata = true;
    }
    static void XMLCALL CdataEnd(void* data) { static_cast<Reading*>(data)->inCdata = false; }
    static void XMLCALL Comment(void* data, const XML_Char*) { static_cast<Reading*>(data)->Markup(); }
    static void XMLCALL Instruction(void* data, const XML_Char*, const XML_Char*)
    {
        static_cast<Reading*>(data)->Markup();
    }
    // An encoding expat does not know: one byte per character, mapped as the
    // system's converter for that name maps it.
    static int XMLCALL Encoding(void*, const XML_Char* name, XML_Encoding* info)
    {
        wxCSConv conv(wxString::FromUTF8(name));
        if (!conv.IsOk())
            return XML_STATUS_ERROR;
        // Set by hand because the loop passes each byte as a null-terminated string, in which byte
        // 0 would be an empty text.
        info->map[0] = 0;
        for (int i = 1; i < 256; ++i)
        {
            const char bytes[2] = {static_cast<char>(i), 0};
            wchar_t wide[4] = {};
            // -1 tells expat that the byte is invalid, so a document using it fails as malformed;
            // this also covers a byte that the converter cannot turn into a character on its own.
            info->map[i] = conv.MB2WC(wide, bytes, 4) == wxCONV_FAILED ? -1 : static_cast<int>(wide[0]);
        }
        info->data = nullptr;
        info->convert = nullptr;
        info->release = nullptr;
        return XML_STATUS_OK;
    }

    bool Begin(const char* encoding)
    {
        // A non-null encoding overrides the one declared in the document; with null, expat goes by
        // the declaration or its default. The callbacks receive UTF-8 either way.
        parser = XML_ParserCreate(encoding);
        if (!parser)
            return false;
        XML_SetUserData(parser, this);
        XML_SetElementHandler(parser, StartElement, EndElement);
        XML_SetCharacterDataHandler(parser, Text);
        XML_SetCdataSectionHandler(parser, CdataStart, CdataEnd);
        XML_SetCommentHandler(parser, Comment);
        XML_SetProcessingInstructionHandler(parser, Instruction);
        XML_SetUnknownEncodingHandler(parser, Encoding, nullptr);
        return true;
    }
    // One block of bytes; false (with `why`) on the first failure.
    bool Feed(const char* bytes, size_t length, bool last, wxString& why)
    {
        if (XML_Parse(parser, bytes, static_cast<int>(length), last) == XML_STATUS_OK)
            return true;
        // Tested before `stopped`, which Stop sets in the depth case as well.
        if (tooDeep)
            why = wxString::Format(L"document XML imbriqué sur plus de %d niveaux, refusé", maxDepth);
        else if (stopped)
            why = L"lecture du document XML interrompue";
        else
            why = wxString::Format(L"XML mal formé (%s, ligne %lu)", wxString(XML_ErrorString(XML_GetErrorCode(parser))),
                                   static_cast<unsigned long>(XML_GetCurrentLineNumber(parser)));
        return false;
    }
    ~Reading()
    {
        if (parser)
            XML_ParserFree(parser);
    }
};
} // namespace

bool advXmlReader::ReadBytes(const char* bytes, size_t length, Handler& handler, int maxDepth, const char* encoding,
                             wxString& why)
{
    Reading reading(handler, maxDepth);
    if (!reading.Begin(encoding))
    {
        why = L"analyseur XML indisponible";
        return false;
    }
    // expat takes an int length: long texts go in pieces.
    constexpr size_t kPiece = size_t(1) << 30;
    // The body runs once even for length 0, so expat still gets its final call and reports an
    // empty document as an error. With 2^30 + 5 bytes, the first piece is not the last (n differs
    // from length) and the second, of 5 bytes, is.
    do
    {
        const size_t n = std::min(length, kPiece);
        if (!reading.Feed(bytes, n, n == length, why))
            return false;
        bytes += n;
        length -= n;
    } while (length > 0);
    return true;
}

bool advXmlReader::ReadFile(const wxString& path, Handler& handler, int maxDepth, const char* encoding, wxString& why)
{
    wxFile file;
    // The existence test comes first because wxFile::Open logs an error of its own when it cannot
    // open a file.
    if (!wxFileName::FileExists(path) || !file.Open(path))
    {
        why = L"fichier " + path + L" illisible";
        return false;
    }
    Reading reading(handler, maxDepth);
    if (!reading.Begin(encoding))
    {
        why = L"analyseur XML indisponible";
        return false;
    }
    std::vector<char> block(64 * 1024);
    for (;;)
    {
        const ssize_t n = file.Read(block.data(), block.size());
        if (n == wxInvalidOffset)
        {
            why = L"fichier " + path + L" illisible";
            return false;
        }
        // The end of the file shows only as a read of 0 bytes, which becomes the closing call;
        // there expat reports elements left open or a missing root. Markup cut by a block border
        // is no problem, as expat carries the rest over to the next block.
        const bool last = n == 0;
        if (!reading.Feed(block.data(), static_cast<size_t>(n), last, why))
            return false;
        if (last)
            return true;
    }
}
