#include "advXmlDocument.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include <expat.h>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include "advAppServices.h"
#include "advAtomicFile.h"
#include "advMessage.h"
#include "advString.h"
#include "advTools.h"

namespace
{
bool SameName(const wxString& a, const wxString& b, bool caseSensitive)
{
    return caseSensitive ? a == b : a.IsSameAs(b, false);
}

// Path components: cut at '/', each trimmed; inner empty components stay
// (and then match nothing), a trailing one is dropped.
wxArrayString SplitPath(const wxString& path)
{
    wxArrayString parts;
    advString::Split(parts, path, '/', advString::TRIM_BOTH);
    return parts;
}

struct PathQuery
{
    const wxArrayString& parts;
    const wxString& attributeName;
    const wxString& attributeValue;
    bool caseSensitive;
    bool firstOnly;
    advXmlArrayNode* found; // every match, when collecting
    wxXmlNode* first = nullptr;
};

bool IsResult(const wxXmlNode* node, const PathQuery& q)
{
    return q.attributeName.empty() ||
           SameName(node->GetAttribute(q.attributeName, wxEmptyString), q.attributeValue, q.caseSensitive);
}

// Depth first in document order; `index` is the component that `node`
// must match. Returns true once a first-only search is done.
bool Match(wxXmlNode* node, size_t index, PathQuery& q)
{
    if (node->GetType() != wxXML_ELEMENT_NODE || !SameName(node->GetName(), q.parts[index], q.caseSensitive))
        return false;
    if (index + 1 == q.parts.size())
    {
        if (!IsResult(node, q))
            return false;
        if (q.found)
            q.found->push_back(node);
        q.first = node;
        return q.firstOnly;
    }
    for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
        if (Match(child, index + 1, q))
            return true;
    return false;
}

// Runs a query below `node`: its children match the first component.
void MatchBelow(wxXmlNode* node, PathQuery& q)
{
    if (q.parts.empty())
    {
        // Nothing below: the node itself stands at the path's last level.
        if (IsResult(node, q))
        {
            if (q.found)
                q.found->push_back(node);
            q.first = node;
        }
        return;
    }
    for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
        if (Match(child, 0, q))
            return;
}

// The node itself or the first element among its next siblings.
wxXmlNode* FirstElementFrom(wxXmlNode* node)
{
    while (node && node->GetType() != wxXML_ELEMENT_NODE)
        node = node->GetNext();
    return node;
}

std::atomic<int> g_maxDepth{1000};

// ---------------------------------------------------------------- before the tree is built
// What reading needs to know before the window library builds a tree.

// Escape of what XML cannot hold: U+241F, the picture of the escape
// character 31, then the code in two decimal digits (U+241F itself is
// doubled). In UTF-8 the mark is E2 90 9F.
constexpr wxChar kEscapeMark = 0x241F;
constexpr char kEscapeMarkUtf8[] = "\xE2\x90\x9F";

bool IsBlankByte(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// One pass of expat over the bytes, nodes never made: the nesting depth
// (stopped at the limit), whether blank text must be kept, whether escapes
// are present.
struct PreScan
{
    XML_Parser parser = nullptr;
    int limit = 0;
    int depth = 0;
    bool tooDeep = false;
    bool keepBlanks = false;
    bool escapes = false;
    bool inCdata = false;
    // The run of character data since the last markup.
    bool inRun = false, runBlank = true, runStartsBlank = false;
    // Per open element: whether anything but its text came inside it.
    std::vector<char> hadChild;

    // The window library drops a run of blanks that starts a text, so a
    // text of blanks only, or one starting with a line end, would not come
    // back; blanks between elements are layout and go either way.
    void EndRun(bool wholeContent)
    {
        if (inRun && ((runBlank && wholeContent) || (!runBlank && runStartsBlank)))
            keepBlanks = true;
        inRun = false;
    }
    void Markup()
    {
        EndRun(false);
        if (!hadChild.empty())
            hadChild.back() = 1;
    }
    void Look(const char* s, size_t n)
    {
        if (!escapes && n >= 3 && std::search(s, s + n, kEscapeMarkUtf8, kEscapeMarkUtf8 + 3) != s + n)
            escapes = true;
    }

    static void XMLCALL Start(void* data, const XML_Char*, const XML_Char** attributes)
    {
        auto* scan = static_cast<PreScan*>(data);
        scan->Markup();
        if (++scan->depth > scan->limit)
        {
            scan->tooDeep = true;
            XML_StopParser(scan->parser, XML_FALSE);
            return;
        }
        scan->hadChild.push_back(0);
        for (const XML_Char** a = attributes; *a; a += 2)
            scan->Look(a[1], std::strlen(a[1]));
    }
    static void XMLCALL End(void* data, const XML_Char*)
    {
        auto* scan = static_cast<PreScan*>(data);
        scan->EndRun(!scan->hadChild.back());
        scan->hadChild.pop_back();
        --scan->depth;
    }
    static void XMLCALL Text(void* data, const XML_Char* s, int length)
    {
        auto* scan = static_cast<PreScan*>(data);
        const size_t n = static_cast<size_t>(length);
        scan->Look(s, n);
        if (scan->inCdata || n == 0)
            return;
        if (!scan->inRun)
        {
            scan->inRun = true;
            scan->runBlank = true;
            scan->runStartsBlank = IsBlankByte(s[0]);
        }
        for (size_t i = 0; i < n && scan->runBlank; ++i)
            scan->runBlank = IsBlankByte(s[i]);
    }
    static void XMLCALL CdataStart(void* data)
    {
        auto* scan = static_cast<PreScan*>(data);
        scan->Markup();
        scan->inCdata = true;
    }
    static void XMLCALL CdataEnd(void* data) { static_cast<PreScan*>(data)->inCdata = false; }
    static void XMLCALL Comment(void* data, const XML_Char*) { static_cast<PreScan*>(data)->Markup(); }
    static void XMLCALL Instruction(void* data, const XML_Char*, const XML_Char*)
    {
        static_cast<PreScan*>(data)->Markup();
    }
    // An encoding expat does not know is one byte per character (as the
    // window library reads it); which characters they are does not matter
    // here.
    static int XMLCALL Encoding(void*, const XML_Char*, XML_Encoding* info)
    {
        for (int i = 0; i < 256; ++i)
            info->map[i] = i;
        info->data = nullptr;
        info->convert = nullptr;
        info->release = nullptr;
        return XML_STATUS_OK;
    }

    // False when the bytes are no XML or nest too deep (reported).
    bool Run(const char* bytes, size_t length)
    {
        limit = advXmlDocument::GetMaxDepth();
        parser = XML_ParserCreate(nullptr);
        if (!parser)
            return false;
        XML_SetUserData(parser, this);
        XML_SetElementHandler(parser, Start, End);
        XML_SetCharacterDataHandler(parser, Text);
        XML_SetCdataSectionHandler(parser, CdataStart, CdataEnd);
        XML_SetCommentHandler(parser, Comment);
        XML_SetProcessingInstructionHandler(parser, Instruction);
        XML_SetUnknownEncodingHandler(parser, Encoding, nullptr);
        bool ok = true;
        // expat takes an int length: long texts go in pieces.
        constexpr size_t kPiece = size_t(1) << 30;
        do
        {
            const size_t n = std::min(length, kPiece);
            const bool last = n == length;
            if (XML_Parse(parser, bytes, static_cast<int>(n), last) != XML_STATUS_OK)
            {
                if (tooDeep)
                    wxLogError(L"advXmlDocument::Load : document XML imbriqué sur plus de %d niveaux, refusé", limit);
                else
                    wxLogError(L"advXmlDocument::Load : XML mal formé (%s, ligne %lu)",
                               wxString(XML_ErrorString(XML_GetErrorCode(parser))),
                               static_cast<unsigned long>(XML_GetCurrentLineNumber(parser)));
                ok = false;
                break;
            }
            bytes += n;
            length -= n;
        } while (length > 0);
        XML_ParserFree(parser);
        return ok;
    }
};

// Reads what is left of a stream.
std::string ReadAll(wxInputStream& stream)
{
    std::string bytes;
    char block[64 * 1024];
    do
    {
        stream.Read(block, sizeof block);
        bytes.append(block, stream.LastRead());
    } while (stream.LastRead() > 0);
    return bytes;
}

// Every node below `top` (and `top`), depth first, without recursion.
template <typename Visit>
void ForEachNode(wxXmlNode* top, Visit visit)
{
    wxXmlNode* node = top;
    while (node)
    {
        visit(node);
        if (wxXmlNode* child = node->GetChildren())
        {
            node = child;
            continue;
        }
        while (node && node != top && !node->GetNext())
            node = node->GetParent();
        node = node && node != top ? node->GetNext() : nullptr;
    }
}

bool IsBlankText(const wxXmlNode* node)
{
    if (node->GetType() != wxXML_TEXT_NODE)
        return false;
    for (wxUniChar c : node->GetContent())
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return false;
    return true;
}

// After a load that kept every blank: blank text between elements is
// layout and goes, as the window library does by default; the blank text
// that is an element's whole content stays.
void DropLayoutBlanks(wxXmlNode* top)
{
    ForEachNode(top, [](wxXmlNode* node) {
        wxXmlNode* first = node->GetChildren();
        if (node->GetType() != wxXML_ELEMENT_NODE || !first || !first->GetNext())
            return;
        for (wxXmlNode* child = first; child;)
        {
            wxXmlNode* next = child->GetNext();
            if (IsBlankText(child))
            {
                node->RemoveChild(child);
                delete child;
            }
            child = next;
        }
    });
}

bool IsDigit(wxUniChar c)
{
    return c >= '0' && c <= '9';
}

wxString Unescape(const wxString& text)
{
    if (text.find(kEscapeMark) == wxString::npos)
        return text;
    wxString out;
    out.reserve(text.length());
    for (size_t i = 0; i < text.length(); ++i)
    {
        const wxUniChar c = text[i];
        if (c == kEscapeMark && i + 1 < text.length() && text[i + 1] == kEscapeMark)
        {
            out += c;
            ++i;
            continue;
        }
        if (c == kEscapeMark && i + 2 < text.length() && IsDigit(text[i + 1]) && IsDigit(text[i + 2]))
        {
            const int code = (text[i + 1].GetValue() - '0') * 10 + (text[i + 2].GetValue() - '0');
            if (code < 32)
            {
                out += static_cast<wxChar>(code);
                i += 2;
                continue;
            }
        }
        out += c;
    }
    return out;
}

void DecodeEscapes(wxXmlNode* top)
{
    ForEachNode(top, [](wxXmlNode* node) {
        for (wxXmlAttribute* a = node->GetAttributes(); a; a = a->GetNext())
            a->SetValue(Unescape(a->GetValue()));
        if (node->GetType() == wxXML_TEXT_NODE || node->GetType() == wxXML_CDATA_SECTION_NODE)
            node->SetContent(Unescape(node->GetContent()));
    });
}

// ---------------------------------------------------------------- What saving checks

// A character XML holds as it is (tab, line feed, carriage return and the
// ranges of the Char production, the escape mark aside).
bool IsPlainXmlChar(wxUniChar c)
{
    const auto v = c.GetValue();
    return (v >= 0x20 && v <= 0xD7FF && v != kEscapeMark) || v == 0x09 || v == 0x0A || v == 0x0D ||
           (v >= 0xE000 && v <= 0xFFFD) || (v >= 0x10000 && v <= 0x10FFFF);
}

bool IsEscapable(wxUniChar c)
{
    return c.GetValue() < 0x20 || c == kEscapeMark;
}

// 0: the text is written as it is; 1: it needs escapes; -1: it holds a
// character XML cannot carry at all.
int TextState(const wxString& text)
{
    int state = 0;
    for (wxUniChar c : text)
    {
        if (IsPlainXmlChar(c))
            continue;
        if (!IsEscapable(c))
            return -1;
        state = 1;
    }
    return state;
}

// Whether XML holds the text as it is, escape mark included.
bool IsVerbatim(const wxString& text)
{
    return std::all_of(text.begin(), text.end(), [](wxUniChar c) { return IsPlainXmlChar(c) || c == kEscapeMark; });
}

wxString Escape(const wxString& text)
{
    wxString out;
    out.reserve(text.length() + 8);
    for (wxUniChar c : text)
    {
        if (IsPlainXmlChar(c))
            out += c;
        else if (c == kEscapeMark)
            out << kEscapeMark << kEscapeMark;
        else
            out << kEscapeMark << wxString::Format("%02d", static_cast<int>(c.GetValue()));
    }
    return out;
}

wxString CharName(const wxString& text)
{
    for (wxUniChar c : text)
        if (!IsPlainXmlChar(c) && !IsEscapable(c))
            return wxString::Format("U+%04X", static_cast<unsigned>(c.GetValue()));
    return wxString();
}

// Checks the whole tree: 0 clean, 1 escapes needed, -1 refused (`why` says
// what). Names already found good are remembered.
int CheckTree(wxXmlNode* top, wxString& why)
{
    std::unordered_set<wxString> names;
    int state = 0;
    auto goodName = [&names](const wxString& name) {
        if (names.count(name))
            return true;
        if (!advXmlDocument::IsXmlName(name))
            return false;
        names.insert(name);
        return true;
    };
    auto text = [&state, &why](const wxString& value, const wxString& where) {
        const int s = TextState(value);
        if (s < 0 && why.empty())
            why = wxString::Format(L"caractère %s impossible en XML dans %s", CharName(value), where);
        state = std::max(state, s);
    };
    ForEachNode(top, [&](wxXmlNode* node) {
        if (!why.empty())
            return;
        switch (node->GetType())
        {
        case wxXML_ELEMENT_NODE:
            if (!goodName(node->GetName()))
            {
                why = L"nom d'élément invalide en XML \"" + node->GetName() + "\"";
                return;
            }
            for (const wxXmlAttribute* a = node->GetAttributes(); a; a = a->GetNext())
            {
                if (!goodName(a->GetName()))
                    why = L"nom d'attribut invalide en XML \"" + a->GetName() + "\"";
                else
                    text(a->GetValue(), node->GetName() + "/@" + a->GetName());
            }
            break;
        case wxXML_TEXT_NODE:
            text(node->GetContent(), node->GetParent() ? node->GetParent()->GetName() : wxString());
            break;
        case wxXML_CDATA_SECTION_NODE:
            text(node->GetContent(), node->GetParent() ? node->GetParent()->GetName() : wxString());
            if (node->GetContent().find("]]>") != wxString::npos)
                state = std::max(state, 1); // written as text instead
            break;
        case wxXML_COMMENT_NODE:
            // Written as they are: no escape applies inside.
            if (!IsVerbatim(node->GetContent()) || node->GetContent().find("--") != wxString::npos ||
                node->GetContent().EndsWith("-"))
                why = L"commentaire impossible en XML";
            break;
        case wxXML_PI_NODE:
            if (!goodName(node->GetName()) || !IsVerbatim(node->GetContent()) ||
                node->GetContent().find("?>") != wxString::npos)
                why = L"instruction impossible en XML";
            break;
        case wxXML_DOCUMENT_NODE:
            break;
        default:
            // Kinds the window library's writer has no form for.
            why = wxString::Format(L"nœud de type %d impossible à écrire", static_cast<int>(node->GetType()));
            break;
        }
    });
    return why.empty() ? state : -1;
}

// Escapes in place what CheckTree found (on a copy of the document).
void EscapeTree(wxXmlNode* top)
{
    ForEachNode(top, [](wxXmlNode* node) {
        for (wxXmlAttribute* a = node->GetAttributes(); a; a = a->GetNext())
            if (TextState(a->GetValue()) > 0)
                a->SetValue(Escape(a->GetValue()));
        const wxXmlNodeType type = node->GetType();
        if (type == wxXML_CDATA_SECTION_NODE &&
            (TextState(node->GetContent()) > 0 || node->GetContent().find("]]>") != wxString::npos))
            node->SetType(wxXML_TEXT_NODE);
        if ((type == wxXML_TEXT_NODE || type == wxXML_CDATA_SECTION_NODE) && TextState(node->GetContent()) > 0)
            node->SetContent(Escape(node->GetContent()));
    });
}

// Whether a name passes expat, the parser of every reader of our files.
bool ExpatAcceptsName(const wxString& name)
{
    XML_Parser parser = XML_ParserCreate("UTF-8");
    if (!parser)
        return false;
    const wxScopedCharBuffer utf8 = name.utf8_str();
    std::string text;
    text.reserve(utf8.length() + 3);
    text.append("<").append(utf8.data(), utf8.length()).append("/>");
    const bool ok = XML_Parse(parser, text.data(), static_cast<int>(text.size()), XML_TRUE) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return ok;
}

wxString AppName()
{
    return wxAppConsole::GetInstance() ? wxAppConsole::GetInstance()->GetAppName() : wxString();
}
} // namespace

// ---------------------------------------------------------------- advXmlDocumentArray

void advXmlDocumentArray::DeleteDocuments(advXmlDocumentArray& documents)
{
    for (advXmlDocument* document : documents)
        delete document;
    documents.clear();
}

// ---------------------------------------------------------------- Documents

advXmlDocument::advXmlDocument() = default;

advXmlDocument::advXmlDocument(const wxString& fileName, const wxString& encoding)
{
    Load(fileName, encoding);
}

advXmlDocument::advXmlDocument(const advXmlDocument& other) : wxXmlDocument(other), m_fileName(other.m_fileName) {}

advXmlDocument& advXmlDocument::operator=(const advXmlDocument& other)
{
    if (this != &other)
    {
        wxXmlDocument::operator=(other);
        m_fileName = other.m_fileName;
    }
    return *this;
}

advXmlDocument::~advXmlDocument() = default;

bool advXmlDocument::Load(const wxString& fileName, const wxString& encoding, int flags)
{
    m_fileName = fileName;
    if (wxXmlDocument::Load(fileName, encoding, flags))
        return true;
    // A file that cannot be opened leaves the parser's document as it was:
    // drop what an earlier load left, as a malformed file does.
    delete DetachRoot();
    return false;
}

bool advXmlDocument::Load(wxInputStream& stream, const wxString& encoding, int flags)
{
    const std::string bytes = ReadAll(stream);
    PreScan scan;
    if (!scan.Run(bytes.data(), bytes.size()))
        return false;
    wxMemoryInputStream in(bytes.data(), bytes.size());
    const bool keepAll = (flags & wxXMLDOC_KEEP_WHITESPACE_NODES) != 0;
    if (!wxXmlDocument::Load(in, encoding, scan.keepBlanks ? flags | wxXMLDOC_KEEP_WHITESPACE_NODES : flags))
        return false;
    if (scan.keepBlanks && !keepAll)
        DropLayoutBlanks(GetDocumentNode());
    if (scan.escapes)
        DecodeEscapes(GetDocumentNode());
    return true;
}

bool advXmlDocument::LoadFromString(const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    wxMemoryInputStream stream(utf8.data(), utf8.length());
    return Load(stream, "UTF-8");
}

bool advXmlDocument::LoadBytes(wxXmlDocument& document, const char* bytes, size_t length)
{
    wxMemoryInputStream in(bytes, length);
    if (auto* own = dynamic_cast<advXmlDocument*>(&document))
        return own->Load(in, "UTF-8");
    PreScan scan;
    return scan.Run(bytes, length) && document.wxXmlDocument::Load(in, "UTF-8");
}

bool advXmlDocument::Save(wxOutputStream& stream, int indentstep) const
{
    wxXmlNode* top = GetDocumentNode();
    wxString why;
    const int state = top ? CheckTree(top, why) : 0;
    if (state < 0)
    {
        advAppServices::ReportLine(wxString::Format(L"advXmlDocument::Save : %s, enregistrement refusé", why),
                                   advMESSAGE_ERROR);
        return false;
    }
    if (state == 0)
        return wxXmlDocument::Save(stream, indentstep);
    wxXmlDocument escaped(*this);
    EscapeTree(escaped.GetDocumentNode());
    return escaped.Save(stream, indentstep);
}

void advXmlDocument::SetMaxDepth(int levels)
{
    g_maxDepth = levels > 0 ? levels : 1;
}

int advXmlDocument::GetMaxDepth()
{
    return g_maxDepth;
}

bool advXmlDocument::IsXmlName(const wxString& name)
{
    if (name.empty())
        return false;
    // ASCII characters by the rule; the others, letters of any script, as
    // the parser judges them (the delimiters are all ASCII, so the name is
    // parsed as one name).
    bool ascii = true;
    for (size_t i = 0; i < name.length(); ++i)
    {
        const auto v = name[i].GetValue();
        if (v >= 0x80)
        {
            ascii = false;
            continue;
        }
        const bool start = v == '_' || v == ':' || (v >= 'A' && v <= 'Z') || (v >= 'a' && v <= 'z');
        const bool inner = v == '-' || v == '.' || (v >= '0' && v <= '9');
        if (!start && !(i > 0 && inner))
            return false;
    }
    return ascii || ExpatAcceptsName(name);
}

wxString advXmlDocument::GetAppSettingsPath()
{
    return advTools::GetDataPath() + "/" + AppName() + ".xml";
}

bool advXmlDocument::LoadAsAppSettings()
{
    const wxString path = GetAppSettingsPath();
    bool ok;
    {
        // The parser's own complaints would come as several error lines;
        // the program goes on with its defaults, so one warning says it all.
        wxLogNull quiet;
        ok = Load(path, "UTF-8");
    }
    if (!ok)
    {
        const wxString text =
            wxFileName::FileExists(path)
                ? wxString::Format(L"advXmlDocument::LoadAsAppSettings : fichier %s illisible ou mal formé, "
                                   L"paramètres par défaut",
                                   path)
                : wxString::Format(L"advXmlDocument::LoadAsAppSettings : fichier %s absent, paramètres par défaut",
                                   path);
        advAppServices::ReportLine(text, advMESSAGE_WARNING);
    }
    return ok;
}

bool advXmlDocument::SaveTo(const wxString& path, int indent) const
{
    wxString error;
    if (!advAtomicFile::Write(
            path, [this, indent](wxOutputStream& out) { return Save(out, indent); }, &error))
    {
        advAppServices::ReportLine(error, advMESSAGE_ERROR);
        return false;
    }
    return true;
}

bool advXmlDocument::SaveAsAppSettings() const
{
    return SaveTo(GetAppSettingsPath());
}

bool advXmlDocument::SaveFile() const
{
    if (!advTools::Assert(!m_fileName.empty()))
        return false;
    return SaveTo(m_fileName);
}

bool advXmlDocument::SaveFile(const wxString& path, int indent) const
{
    if (!advTools::Assert(!path.empty()))
        return false;
    return SaveTo(path, indent);
}

// ---------------------------------------------------------------- Search and navigation

wxXmlNode* advXmlDocument::FindNode(const wxString& path, const wxString& attributeName,
                                    const wxString& attributeValue, bool caseSensitive) const
{
    wxXmlNode* root = GetRoot();
    const wxArrayString parts = SplitPath(path);
    if (!root || parts.empty())
        return nullptr;
    PathQuery q{parts, attributeName, attributeValue, caseSensitive, true, nullptr};
    Match(root, 0, q);
    return q.first;
}

wxXmlNode* advXmlDocument::FindNodeFrom(wxXmlNode* node, const wxString& path, const wxString& attributeName,
                                        const wxString& attributeValue, bool caseSensitive)
{
    if (!node)
        return nullptr;
    const wxArrayString parts = SplitPath(path);
    PathQuery q{parts, attributeName, attributeValue, caseSensitive, true, nullptr};
    MatchBelow(node, q);
    return q.first;
}

std::unique_ptr<advXmlArrayNode> advXmlDocument::GetNodes(const wxString& path) const
{
    wxXmlNode* root = GetRoot();
    if (!root)
        return nullptr;
    auto nodes = std::make_unique<advXmlArrayNode>();
    const wxArrayString parts = SplitPath(path);
    if (!parts.empty())
    {
        PathQuery q{parts, wxEmptyString, wxEmptyString, true, false, nodes.get()};
        Match(root, 0, q);
    }
    return nodes;
}

std::unique_ptr<advXmlArrayNode> advXmlDocument::GetNodesFrom(wxXmlNode* node, const wxString& path)
{
    if (!node)
        return nullptr;
    auto nodes = std::make_unique<advXmlArrayNode>();
    const wxArrayString parts = SplitPath(path);
    PathQuery q{parts, wxEmptyString, wxEmptyString, true, false, nodes.get()};
    MatchBelow(node, q);
    return nodes;
}

wxXmlNode* advXmlDocument::GetFirstChildElement(const wxXmlNode* node)
{
    return node ? FirstElementFrom(node->GetChildren()) : nullptr;
}

wxXmlNode* advXmlDocument::GetNextSiblingElement(const wxXmlNode* node)
{
    return node ? FirstElementFrom(node->GetNext()) : nullptr;
}

wxXmlNode* advXmlDocument::GetTopNode(wxXmlNode* node)
{
    while (node && node->GetParent())
        node = node->GetParent();
    return node;
}

wxXmlNode* advXmlDocument::GetAncestor(wxXmlNode* node, int n)
{
    for (int i = 0; node && i < n; ++i)
        node = node->GetParent();
    return node;
}

int advXmlDocument::GetElementIndex(const wxXmlNode* node)
{
    if (!node || !node->GetParent())
        return -1;
    int index = 0;
    for (const wxXmlNode* child = GetFirstChildElement(node->GetParent()); child;
         child = GetNextSiblingElement(child), ++index)
        if (child == node)
            return index;
    advTools::Assert(false); // a node missing from its parent's children
    return -1;
}

wxXmlNode* advXmlDocument::GetIndexPath(wxXmlNode* node, wxArrayInt& indices)
{
    while (node)
    {
        const int index = GetElementIndex(node);
        if (index < 0)
            return node;
        indices.Add(index);
        node = node->GetParent();
    }
    return nullptr;
}

wxXmlNode* advXmlDocument::GetNodeByIndexPath(wxXmlNode* node, const wxArrayInt& indices)
{
    for (size_t i = indices.size(); node && i-- > 0;)
    {
        const int index = indices[i];
        if (index < 0)
            continue;
        wxXmlNode* child = GetFirstChildElement(node);
        for (int k = 0; child && k < index; ++k)
            child = GetNextSiblingElement(child);
        if (!advTools::Assert(child != nullptr))
            return nullptr;
        node = child;
    }
    return node;
}

bool advXmlDocument::HasChildOfType(const wxXmlNode* node, wxXmlNodeType type)
{
    if (!node)
        return false;
    for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
        if (child->GetType() == type)
            return true;
    return false;
}

// ---------------------------------------------------------------- Attributes and contents

wxString advXmlDocument::GetAttribute(const wxXmlNode* node, const wxString& name, const wxString& defaultValue)
{
    return node ? node->GetAttribute(name, defaultValue) : defaultValue;
}

void advXmlDocument::SetAttribute(wxXmlNode* node, const wxString& name, const wxString& value)
{
    if (!node)
        return;
    node->DeleteAttribute(name);
    node->AddAttribute(name, value);
}

wxString advXmlDocument::GetAttributeInherited(const wxXmlNode* node, const wxString& name)
{
    wxString value;
    for (; node; node = node->GetParent())
        if (node->GetAttribute(name, &value))
            return value;
    return wxString();
}

wxString advXmlDocument::GetAttributeChain(const wxXmlNode* node, const wxString& name)
{
    return GetAttributeChain(node, name, name);
}

wxString advXmlDocument::GetAttributeChain(const wxXmlNode* node, const wxString& name, const wxString& secondName)
{
    // Outermost first: walk up, then join on the way down.
    std::vector<wxString> values;
    for (; node; node = node->GetParent())
    {
        wxString value;
        if (!node->GetAttribute(name, &value))
            value = node->GetAttribute(secondName, wxEmptyString);
        values.push_back(value);
    }
    wxString chain;
    for (auto it = values.rbegin(); it != values.rend(); ++it)
        chain = chain.empty() ? *it : chain + " - " + *it;
    return chain;
}

wxString advXmlDocument::GetContent(const wxXmlNode* node, bool strip)
{
    if (!node)
        return wxString();
    wxString content = node->GetType() == wxXML_ELEMENT_NODE ? node->GetNodeContent() : node->GetContent();
    if (strip)
    {
        content.Replace("\n", wxEmptyString);
        content.Replace("\r", wxEmptyString);
    }
    return content;
}

bool advXmlDocument::SetContent(wxXmlNode* node, const wxString& text)
{
    if (!node)
        return false;
    for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
        if (child->GetType() == wxXML_TEXT_NODE || child->GetType() == wxXML_CDATA_SECTION_NODE)
        {
            child->SetContent(text);
            return true;
        }
    node->AddChild(new wxXmlNode(wxXML_TEXT_NODE, wxEmptyString, text));
    return true;
}

wxString advXmlDocument::GetChildContent(const wxXmlNode* node, const wxString& name)
{
    if (!node)
        return wxString();
    for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
        if (child->GetName() == name)
            return GetContent(child);
    return wxString();
}

wxString advXmlDocument::GetContentByPath(const wxString& path) const
{
    return GetContent(FindNodeFrom(GetRoot(), path));
}

void advXmlDocument::RemoveChildren(wxXmlNode* node)
{
    if (!node)
        return;
    while (wxXmlNode* child = node->GetChildren())
    {
        node->RemoveChild(child);
        delete child;
    }
}

// ---------------------------------------------------------------- Settings

wxXmlNode* advXmlDocument::GetMainNode(const wxString& section, bool create)
{
    if (wxXmlNode* node = FindNode("main/" + section))
        return node;
    if (!create)
        return nullptr;
    wxXmlNode* current = FindNode("main");
    if (!current)
        return nullptr;
    const wxArrayString parts = SplitPath(section);
    for (const wxString& part : parts)
        if (!IsXmlName(part))
            return nullptr; // an element without a valid name would make the file unreadable
    for (const wxString& part : parts)
    {
        wxXmlNode* child = FindNodeFrom(current, part);
        if (!child)
        {
            child = new wxXmlNode(wxXML_ELEMENT_NODE, part);
            current->AddChild(child); // appended as the last child
        }
        current = child;
    }
    return current;
}

wxString advXmlDocument::GetMainAttribute(const wxString& section, const wxString& attribute,
                                          const wxString& defaultValue) const
{
    wxString value;
    const wxXmlNode* node = FindNode("main/" + section);
    if (node && node->GetAttribute(attribute, &value))
        return value;
    return defaultValue;
}

bool advXmlDocument::SetMainAttribute(const wxString& section, const wxString& attribute, const wxString& value)
{
    if (!advTools::Assert(FindNode("main") != nullptr) || !advTools::Assert(IsXmlName(attribute)) ||
        !advTools::Assert(TextState(value) >= 0)) // a character no XML file can hold
        return false;
    wxXmlNode* node = GetMainNode(section, true);
    if (!advTools::Assert(node != nullptr))
        return false;
    SetAttribute(node, attribute, value);
    return true;
}
