// The framework's XML document: every XML file of the program (settings,
// resources, layouts, exchange files) is read through it. It remembers the
// file it came from and finds nodes by '/'-separated paths of element names.
#pragma once

#include <memory>
#include <vector>

#include <wx/arrstr.h>
#include <wx/dynarray.h>
#include <wx/xml/xml.h>

// The elements a path search found, in document order. The list holds
// pointers only: the nodes stay in (and belong to) their document.
using advXmlArrayNode = std::vector<wxXmlNode*>;

class advXmlDocument;

// A list of documents, such as one per file of a navigation page.
class advXmlDocumentArray : public std::vector<advXmlDocument*>
{
public:
    // Deletes every document of the list and empties it.
    static void DeleteDocuments(advXmlDocumentArray& documents);
};

class advXmlDocument : public wxXmlDocument
{
public:
    // An empty document (version "1.0", encoding "UTF-8") without file name.
    advXmlDocument();
    // Loads the file in that encoding and remembers its name; a file that
    // does not load leaves the document without root element.
    explicit advXmlDocument(const wxString& fileName, const wxString& encoding = "UTF-8");
    // A deep copy of the node tree, with the source's file name: saving the
    // copy with SaveFile writes over the source's file.
    advXmlDocument(const advXmlDocument& other);
    advXmlDocument& operator=(const advXmlDocument& other);
    ~advXmlDocument() override;

    // ---------------------------------------------------------------- Loading and saving
    // Remembers the name, then loads (false for a missing or malformed file).
    bool Load(const wxString& fileName, const wxString& encoding = "UTF-8", int flags = wxXMLDOC_NONE) override;
    // Loads from a stream; the file name is left as it is. A document nested
    // deeper than GetMaxDepth() is refused before any node is made. Text made
    // of blanks only is kept where it is an element's whole content (the
    // window library would drop it), and the escapes written by Save are
    // decoded.
    bool Load(wxInputStream& stream, const wxString& encoding = "UTF-8", int flags = wxXMLDOC_NONE) override;
    // Loads a document held in memory (the text is handed to the parser as
    // UTF-8); the file name is left as it is.
    bool LoadFromString(const wxString& text);
    // Writes the document so that it reads back as it is: a control
    // character (other than tab, line feed and carriage return), which XML
    // cannot hold, is written as U+241F (the picture of the escape character
    // 31) and its code in two decimal digits, U+241F itself doubled. A name
    // that is no XML name, a character that has no place in XML (U+FFFE,
    // U+FFFF, a lone surrogate) or a comment that would end early refuse the
    // save: an error line, false, nothing written.
    bool Save(wxOutputStream& stream, int indentstep = 2) const override;
    using wxXmlDocument::Save;
    // Loads bytes into any document with the depth limit of Load (an
    // advXmlDocument also gets the rest of its loading).
    static bool LoadBytes(wxXmlDocument& document, const char* bytes, size_t length);
    // The nesting limit of every document read (a setting: 1,000 levels
    // unless set; the root element is level 1).
    static void SetMaxDepth(int levels);
    static int GetMaxDepth();
    // Whether the text is a name that XML (and so the parser) accepts for an
    // element or an attribute.
    static bool IsXmlName(const wxString& name);
    // The application's settings file: data folder + "/" + application
    // name + ".xml".
    static wxString GetAppSettingsPath();
    // Loads the settings file. A missing or malformed file leaves the
    // document without root (every accessor then gives its default) and
    // reports one warning line.
    bool LoadAsAppSettings();
    // Saves to the settings file, indentation 2, replacing it atomically.
    bool SaveAsAppSettings() const;
    // Saves to the remembered file, indentation 2, replacing it atomically;
    // false (with an assertion) without a file name.
    bool SaveFile() const;
    // Saves to that file with that indentation step, replacing it
    // atomically (the remembered name is left as it is).
    bool SaveFile(const wxString& path, int indent) const;
    const wxString& GetFileName() const { return m_fileName; }

    // ---------------------------------------------------------------- Search and navigation
    // The first element in document order whose chain of element names
    // from the root matches the path (the first component names the root)
    // and, when an attribute name is given, whose attribute of that name
    // (default empty) equals the value. Names and value are compared with
    // or without case as asked. Null when none or without root.
    wxXmlNode* FindNode(const wxString& path, const wxString& attributeName = wxEmptyString,
                        const wxString& attributeValue = wxEmptyString, bool caseSensitive = false) const;
    // The same below a node: the path's first component names a child of it
    // (an empty path gives the node itself). Null for a null node.
    static wxXmlNode* FindNodeFrom(wxXmlNode* node, const wxString& path,
                                   const wxString& attributeName = wxEmptyString,
                                   const wxString& attributeValue = wxEmptyString, bool caseSensitive = false);
    // Every element matching the path, names compared with case, in
    // document order; null without root.
    std::unique_ptr<advXmlArrayNode> GetNodes(const wxString& path) const;
    // The same below a node (see FindNodeFrom); null for a null node.
    static std::unique_ptr<advXmlArrayNode> GetNodesFrom(wxXmlNode* node, const wxString& path);

    static wxXmlNode* GetFirstChildElement(const wxXmlNode* node);
    static wxXmlNode* GetNextSiblingElement(const wxXmlNode* node);
    // The topmost ancestor (for a node of a document: the document node
    // above the root element); the node itself when it has no parent.
    static wxXmlNode* GetTopNode(wxXmlNode* node);
    // The n-th ancestor (0: the node itself); null when the chain is shorter.
    static wxXmlNode* GetAncestor(wxXmlNode* node, int n);
    // Position among the parent's child elements; -1 without parent.
    static int GetElementIndex(const wxXmlNode* node);
    // Appends the element index of the node and of each ancestor, deepest
    // first, while one exists; returns the first node without one (the top).
    static wxXmlNode* GetIndexPath(wxXmlNode* node, wxArrayInt& indices);
    // Follows such a list from a node, last entry first (a negative entry
    // stays on the node); a missing step gives null with an assertion.
    static wxXmlNode* GetNodeByIndexPath(wxXmlNode* node, const wxArrayInt& indices);
    static bool HasChildOfType(const wxXmlNode* node, wxXmlNodeType type);

    // ---------------------------------------------------------------- Attributes and contents
    // A null node gives the default.
    static wxString GetAttribute(const wxXmlNode* node, const wxString& name,
                                 const wxString& defaultValue = wxEmptyString);
    // Deletes the attribute and adds it again: it moves to the end.
    static void SetAttribute(wxXmlNode* node, const wxString& name, const wxString& value);
    // The node's attribute, else that of its nearest ancestor having it.
    static wxString GetAttributeInherited(const wxXmlNode* node, const wxString& name);
    // The values from the outermost ancestor down to the node joined with
    // " - "; levels are left out only while everything above them is empty.
    static wxString GetAttributeChain(const wxXmlNode* node, const wxString& name);
    // The same, each level taking `name` when the element has it, else
    // `secondName`.
    static wxString GetAttributeChain(const wxXmlNode* node, const wxString& name, const wxString& secondName);
    // The text content; with strip every line feed and carriage return is
    // removed.
    static wxString GetContent(const wxXmlNode* node, bool strip = false);
    // Sets the first text child's text or appends a text child.
    static bool SetContent(wxXmlNode* node, const wxString& text);
    // The content of the first child with exactly that name.
    static wxString GetChildContent(const wxXmlNode* node, const wxString& name);
    // The content of the element at a path below the root, without case.
    wxString GetContentByPath(const wxString& path) const;
    static void RemoveChildren(wxXmlNode* node);

    // ---------------------------------------------------------------- Settings
    // A section is a path below the root element "main".
    // The element "main/" + section (names without case); created with
    // every missing level when asked and "main" exists, else null.
    wxXmlNode* GetMainNode(const wxString& section, bool create = false);
    // The section's attribute, else the default.
    wxString GetMainAttribute(const wxString& section, const wxString& attribute,
                              const wxString& defaultValue = wxEmptyString) const;
    // Sets the attribute, creating the section when missing; false with an
    // assertion without root or "main", or for a name that XML cannot hold.
    bool SetMainAttribute(const wxString& section, const wxString& attribute, const wxString& value);

private:
    bool SaveTo(const wxString& path, int indent = 2) const;

    wxString m_fileName;
};
