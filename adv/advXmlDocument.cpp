/*
 * Adds path searches, navigation, attribute helpers and application settings to the wxWidgets XML
 * document. Searches cut the path into components and walk the tree recursively with a shared
 * query that holds the criteria and gathers the result. Settings live under a "main" root element
 * and are addressed by section path and attribute name. Changes stay in memory until one of the
 * save methods sends the document through the atomic file writer. Most helpers accept a null node
 * and answer with null, an empty text or a default, so calls can be chained.
 */
#include "advXmlDocument.h"

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include "advAtomicFile.h"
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

// Criteria and result of one search. The references are borrowed: `parts` must outlive the query,
// and brace initialization keeps temporaries made from wxEmptyString alive as long as the query
// itself.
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
    // A missing attribute reads as empty, so a search for an empty value also accepts elements
    // without the attribute.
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
        // When collecting, later matches overwrite this; the collecting callers read `found`
        // instead.
        q.first = node;
        return q.firstOnly;
    }
    // A branch that fails does not end the search. For "main/a/b" with two "a" elements, if the
    // first has no "b" the second is tried as well.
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

// Element and attribute names that the document can be written back with:
// a name start character then name characters (letters of any script).
bool IsXmlName(const wxString& name)
{
    if (name.empty())
        return false;
    for (size_t i = 0; i < name.length(); ++i)
    {
        const wxUniChar c = name[i];
        const bool start = c == '_' || c == ':' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           c.GetValue() >= 0xC0;
        const bool inner = start || c == '-' || c == '.' || (c >= '0' && c <= '9') || c.GetValue() == 0xB7;
        // The first character has stricter rules than the rest: "b2" passes, "2b" and "a b" do
        // not.
        if (i == 0 ? !start : !inner)
            return false;
    }
    return true;
}

wxString AppName()
{
    // Without an application object the name is empty and the settings file is called ".xml".
    return wxAppConsole::GetInstance() ? wxAppConsole::GetInstance()->GetAppName() : wxString();
}
} // namespace

// ---- advXmlDocumentArray ----

void advXmlDocumentArray::DeleteDocuments(advXmlDocumentArray& documents)
{
    // The array must hold each document once and from `new`; clearing it afterwards leaves no
    // dangling pointers behind.
    for (advXmlDocument* document : documents)
        delete document;
    documents.clear();
}

// ---- Documents ----

advXmlDocument::advXmlDocument() = default;

advXmlDocument::advXmlDocument(const wxString& fileName, const wxString& encoding)
{
    // The result is dropped here, so a caller that needs to know whether loading worked has to ask
    // the document afterwards.
    Load(fileName, encoding);
}

// The base class copies the whole node tree, so nodes found in one document do not belong to the
// other. The file name comes along, and SaveFile on the copy writes to the same file.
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
    // Recorded before parsing, so after a failed load the name is still that of the file last
    // asked for.
    m_fileName = fileName;
    return wxXmlDocument::Load(fileName, encoding, flags);
}

bool advXmlDocument::LoadFromString(const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    // The stream reads straight from the `utf8` buffer, which must therefore stay alive until
    // parsing ends. The file name is left as it was.
    wxMemoryInputStream stream(utf8.data(), utf8.length());
    return wxXmlDocument::Load(stream, "UTF-8");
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
    // The log silencer has gone out of scope by now; inside its block these warnings would be lost
    // too.
    if (!ok)
    {
        if (wxFileName::FileExists(path))
            wxLogWarning(L"advXmlDocument::LoadAsAppSettings : fichier %s illisible ou mal formé, paramètres par "
                         L"défaut",
                         path);
        else
            wxLogWarning(L"advXmlDocument::LoadAsAppSettings : fichier %s absent, paramètres par défaut", path);
    }
    return ok;
}

bool advXmlDocument::SaveTo(const wxString& path) const
{
    wxString error;
    // The document is first written to memory, so if Save fails the existing file is left
    // untouched. The 2 is the indentation step.
    if (!advAtomicFile::Write(
            path, [this](wxOutputStream& out) { return Save(out, 2); }, &error))
    {
        wxLogError("%s", error);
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
    // A document that was never given a file name has nowhere to go; this is reported as a failed
    // check.
    if (!advTools::Assert(!m_fileName.empty()))
        return false;
    return SaveTo(m_fileName);
}

// ---- Search and navigation ----

wxXmlNode* advXmlDocument::FindNode(const wxString& path, const wxString& attributeName,
                                    const wxString& attributeValue, bool caseSensitive) const
{
    wxXmlNode* root = GetRoot();
    const wxArrayString parts = SplitPath(path);
    if (!root || parts.empty())
        return nullptr;
    // The first component must match the root itself, so paths start with the root's name. An
    // empty path finds nothing here, whereas FindNodeFrom then tests the starting node.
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
    // Matching starts with the children of `node`, so the path does not include the node's own
    // name.
    MatchBelow(node, q);
    return q.first;
}

std::unique_ptr<advXmlArrayNode> advXmlDocument::GetNodes(const wxString& path) const
{
    wxXmlNode* root = GetRoot();
    if (!root)
        return nullptr;
    // Null means there is no root; a search without matches gives an empty array. The caller owns
    // the array, while its entries point into the document's tree.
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
    // Case-sensitive and collecting. With an empty path the array holds just `node`.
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
    // Zero or a negative `n` gives the node itself; climbing past the top gives null.
    for (int i = 0; node && i < n; ++i)
        node = node->GetParent();
    return node;
}

// Position among the element siblings, with text and comments not counted: in text, a, comment, b
// the index of b is 1. Gives -1 for null or a node without parent. The node must be an element, or
// the check at the end fails.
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

// Records the way up, deepest level first, and returns the node where the climb stopped. For the
// second element inside the third element of the top node it adds 1, then 2. Indices are appended
// to what the array already holds.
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
    // Walks the array backwards, because GetIndexPath stores the deepest level first: {1, 2} goes
    // to the third child element, then to its second. The test comes before the decrement, so the
    // unsigned counter ends cleanly at zero.
    for (size_t i = indices.size(); node && i-- > 0;)
    {
        const int index = indices[i];
        // A negative index stays at the current node.
        if (index < 0)
            continue;
        wxXmlNode* child = GetFirstChildElement(node);
        for (int k = 0; child && k < index; ++k)
            child = GetNextSiblingElement(child);
        // The tree has fewer elements at this level than the path expects.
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

// ---- Attributes and contents ----

wxString advXmlDocument::GetAttribute(const wxXmlNode* node, const wxString& name, const wxString& defaultValue)
{
    return node ? node->GetAttribute(name, defaultValue) : defaultValue;
}

void advXmlDocument::SetAttribute(wxXmlNode* node, const wxString& name, const wxString& value)
{
    if (!node)
        return;
    // AddAttribute appends without looking for the same name, so the old one must go first. A
    // changed attribute thus moves to the end of the list.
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
        // The second name is consulted where the first is absent; a first attribute that is
        // present but empty still wins.
        if (!node->GetAttribute(name, &value))
            value = node->GetAttribute(secondName, wxEmptyString);
        values.push_back(value);
    }
    wxString chain;
    // Empty values at the outermost levels vanish, but one further in keeps its separator: "",
    // "a", "b" gives "a - b", while "a", "", "b" gives "a -  - b".
    for (auto it = values.rbegin(); it != values.rend(); ++it)
        chain = chain.empty() ? *it : chain + " - " + *it;
    return chain;
}

wxString advXmlDocument::GetContent(const wxXmlNode* node, bool strip)
{
    if (!node)
        return wxString();
    // An element's text sits in a child node, and GetNodeContent returns the first text or CDATA
    // child; other node types carry their content themselves.
    wxString content = node->GetType() == wxXML_ELEMENT_NODE ? node->GetNodeContent() : node->GetContent();
    if (strip)
    {
        // Line breaks are removed, not turned into spaces: "a", a line break and "b" become "ab".
        content.Replace("\n", wxEmptyString);
        content.Replace("\r", wxEmptyString);
    }
    return content;
}

bool advXmlDocument::SetContent(wxXmlNode* node, const wxString& text)
{
    if (!node)
        return false;
    // Changes the first text or CDATA child, the same one GetContent reads, and leaves other
    // children alone.
    for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
        if (child->GetType() == wxXML_TEXT_NODE || child->GetType() == wxXML_CDATA_SECTION_NODE)
        {
            child->SetContent(text);
            return true;
        }
    // The node takes ownership of the new text child, which goes after any existing children.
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
    // The root's name is not part of this path, unlike in FindNode. A missing root or node passes
    // through as null and ends as an empty text.
    return GetContent(FindNodeFrom(GetRoot(), path));
}

void advXmlDocument::RemoveChildren(wxXmlNode* node)
{
    if (!node)
        return;
    while (wxXmlNode* child = node->GetChildren())
    {
        // RemoveChild only detaches the child, so it has to be deleted separately. The loop
        // fetches the first child anew each time and never follows a deleted one.
        node->RemoveChild(child);
        delete child;
    }
}

// ---- Settings ----

wxXmlNode* advXmlDocument::GetMainNode(const wxString& section, bool create)
{
    // An empty section gives "main/", whose trailing component is dropped, and so returns the main
    // node itself.
    if (wxXmlNode* node = FindNode("main/" + section))
        return node;
    if (!create)
        return nullptr;
    wxXmlNode* current = FindNode("main");
    if (!current)
        return nullptr;
    const wxArrayString parts = SplitPath(section);
    // All names are checked before anything is added, so a refused section leaves the tree
    // unchanged. An inner empty component, as in "a//b", is refused too.
    for (const wxString& part : parts)
        if (!IsXmlName(part))
            return nullptr; // an element without a valid name would make the file unreadable
    for (const wxString& part : parts)
    {
        // Existing levels are reused: for "a/b/c" with "a" present, only "b" and "c" are created,
        // each inside the one before.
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
    // The default stands in for a missing node or attribute; an attribute that is present but
    // empty is returned as it is.
    if (node && node->GetAttribute(attribute, &value))
        return value;
    return defaultValue;
}

bool advXmlDocument::SetMainAttribute(const wxString& section, const wxString& attribute, const wxString& value)
{
    // Both conditions are checked before GetMainNode may create elements, so a bad attribute name
    // leaves no empty section behind.
    if (!advTools::Assert(FindNode("main") != nullptr) || !advTools::Assert(IsXmlName(attribute)))
        return false;
    wxXmlNode* node = GetMainNode(section, true);
    // With "main" known to exist, null here means that a section component is not a valid element
    // name.
    if (!advTools::Assert(node != nullptr))
        return false;
    SetAttribute(node, attribute, value);
    return true;
}
