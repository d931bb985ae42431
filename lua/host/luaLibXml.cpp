// The Lua libraries "xmlDocument", "xmlNode" and "xmlAttribute": the
// framework's XML documents through handles (load, save, root, path search;
// create, copy, edit and walk nodes and attributes), and the writing of a
// Lua table into a node.
//
// Handles know when what they designate was released. Every handle these
// libraries push carries its object's weak-reference token; the libraries
// retire the objects of every tree before releasing it (deleted documents
// and nodes, documents loaded again, replaced roots, removed attributes), so
// a handle kept by a script answers as holding nothing instead of reaching
// freed memory, even once another object took its address (it then gets a
// new token).
//
// Ownership follows the XML model: a document owns its tree, a node its
// children and attributes. A node without parent belongs to the script that
// made it until a parent or a document takes it; only such nodes can be
// given to a parent or a document, so no node ever has two owners and no
// node becomes its own ancestor.
#include <vector>

#include <lua.hpp>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/strconv.h>
#include <wx/xml/xml.h>

#include "advHandleTokens.h"
#include "advTools.h"
#include "advXmlDocument.h"
#include "luaArgs.h"
#include "luaCoreDetail.h"
#include "luaCoreLibraries.h"
#include "luaStackGuard.h"
#include "luaTable.h"
#include "luaText.h"
#include "luaTools.h"

namespace
{
using namespace luaCore;

// Handles of documents, nodes and attributes are the program's reference
// handles (luaTools::PushHandle): they carry the object's weak-reference
// token, which these libraries retire when they free or hand away an object.
void Forget(const void* object)
{
    advHandleTokens::Retire(object);
}

void PushRegistered(lua_State* L, const char* metatable, void* object)
{
    luaTools::PushHandle(L, metatable, object);
}

void* CheckRegistered(lua_State* L, int index, const char* metatable)
{
    // Null stands for every handle without a live object, so callers test the result before using
    // it.
    return luaTools::TestHandle(L, index, metatable);
}

// Empties the handle at the index.
void ClearHandle(lua_State* L, int index)
{
    *static_cast<void**>(lua_touserdata(L, index)) = nullptr;
}

// ------------------------------------------------------------------ trees

// True when `node` is `ancestor` or lies below it.
bool IsWithin(const wxXmlNode* node, const wxXmlNode* ancestor)
{
    // The walk starts at the node itself, so a node counts as within itself. A null node gives
    // false at once, which is what DocSetRoot relies on when it passes no parent.
    for (; node; node = node->GetParent())
        if (node == ancestor)
            return true;
    return false;
}

// The node can go to a new parent or document: it has none, this state's
// scripts own it, and taking it would not make a cycle.
bool CanAdopt(Owned* owned, wxXmlNode* child, const wxXmlNode* parent)
{
    // The owner is tested first because the later terms read through it. Example of the cycle
    // test: A is free and has the child B; adding A under B climbs from B to its parent A, finds
    // the child itself and refuses.
    return advTools::Assert(owned && !child->GetParent() && owned->freeNodes.count(child) == 1 &&
                            !IsWithin(parent, child));
}

// Releases a document's content after forgetting it.
void ReleaseContent(advXmlDocument* document)
{
    // The tokens must be retired while the tree can still be walked, since setting the document
    // node to null frees it. Calling this on a document without content does nothing, because
    // ForgetXmlTree accepts null.
    ForgetXmlTree(document->GetDocumentNode());
    document->SetDocumentNode(nullptr);
}

// Releases a node (unlinked from its parent first) and its tree.
void ReleaseNode(Owned* owned, wxXmlNode* node)
{
    // Deleting a wxXmlNode does not unlink it, so without this step the parent would keep a
    // pointer to freed memory in its child list.
    if (wxXmlNode* parent = node->GetParent())
        parent->RemoveChild(node);
    // For a node that had a parent this erases nothing; for a free node it removes the entry that
    // would otherwise outlive it.
    if (owned)
        owned->freeNodes.erase(node);
    // This has to come before the delete, which also frees the children and attributes that the
    // walk reads.
    ForgetXmlTree(node);
    delete node;
}

wxXmlAttribute* FindAttribute(const wxXmlNode* node, const wxString& name)
{
    // The comparison is case-sensitive and the first match wins. Callers need the object itself,
    // not its value, because tokens are retired by address.
    for (wxXmlAttribute* attribute = node->GetAttributes(); attribute; attribute = attribute->GetNext())
        if (attribute->GetName() == name)
            return attribute;
    return nullptr;
}

// ---------------------------------------------------------------- arguments

advXmlDocument* Document(lua_State* L, int i)
{
    return luaTools::CheckXmlDocument(L, i);
}

wxXmlNode* Node(lua_State* L, int i)
{
    return luaTools::CheckXmlNode(L, i);
}

// Turns the end of a walk (no parent, no child, no sibling, no match) into nil, so a script can
// loop until it gets nil.
int PushNode(lua_State* L, wxXmlNode* node)
{
    if (!node)
        return Nil(L);
    luaTools::PushXmlNode(L, node);
    return 1;
}

// ---------------------------------------------------------------- documents

int DocCreate(lua_State* L)
{
    // The arguments choose the form: none makes an empty document, a string names a file to read
    // with an optional encoding, and a document handle makes a copy.
    Owned* owned = OwnedBy(L);
    const int count = lua_gettop(L);
    advXmlDocument* document = nullptr;
    if (!owned)
        return RefusedNil(L);
    if (count == 0)
        document = new advXmlDocument();
    else if (IsString(L, 1))
    {
        // Silences wxWidgets log messages while the file is read. The outcome is not tested here,
        // so the script gets a handle either way and can ask IsOk.
        wxLogNull quiet;
        document = new advXmlDocument(luaText::Read(L, 1), Arg(L, 2, "UTF-8"));
    }
    else if (advXmlDocument* source = Document(L, 1))
        document = new advXmlDocument(*source);
    else
        return RefusedNil(L);
    luaTools::PushOwnedXmlDocument(L, document);
    return 1;
}
} // namespace

// Takes ownership in every case: the document is either entered in the state's set, which is what
// later lets DocDelete accept it, or deleted on the spot when there is no owner record. The caller
// must not delete it afterwards, and one value is pushed on both paths.
void luaTools::PushOwnedXmlDocument(lua_State* L, advXmlDocument* document)
{
    luaCore::Owned* owned = luaCore::OwnedBy(L);
    if (!advTools::Assert(owned != nullptr && document != nullptr))
    {
        delete document;
        lua_pushnil(L);
        return;
    }
    owned->documents.insert(document);
    luaTools::PushXmlDocument(L, document);
}

namespace
{
// Only documents this state's scripts made: never the application's.
int DocDelete(lua_State* L)
{
    advXmlDocument* document = lua_gettop(L) == 1 ? Document(L, 1) : nullptr;
    Owned* owned = OwnedBy(L);
    if (!document || !owned)
        return Bool(L, false);
    // The erase is also the ownership test: a document that was never entered in the set gives 0,
    // and the call stops before anything is freed.
    if (!advTools::Assert(owned->documents.erase(document) == 1))
        return Bool(L, false);
    // Content first, then the document's own token, then the memory: each token is retired while
    // its object still exists.
    ReleaseContent(document);
    Forget(document);
    delete document;
    // Only the handle passed in is emptied. Other handles on the same document go dead through the
    // retired token.
    ClearHandle(L, 1);
    return Bool(L, true);
}

// Handles on the former content answer as holding nothing; a text or file
// that does not read leaves the document without content.
int DocLoad(lua_State* L, bool fromFile)
{
    advXmlDocument* document = lua_gettop(L) >= 2 ? Document(L, 1) : nullptr;
    const wxString source = Arg(L, 2);
    // An empty source returns before the release below, so the document keeps its present content
    // in that case.
    if (!document || source.empty())
        return Bool(L, false);
    // Loading replaces the tree, so the old nodes must lose their tokens beforehand; afterwards
    // they could no longer be reached.
    ReleaseContent(document);
    bool ok = false;
    {
        wxLogNull quiet;
        // Only the file form reads a third argument, the encoding.
        ok = fromFile ? document->Load(source, Arg(L, 3, "UTF-8")) : document->LoadFromString(source);
    }
    // Drops whatever a failed load may have left behind, retiring it in the same way.
    if (!ok)
        ReleaseContent(document);
    return Bool(L, ok);
}

int DocLoadFile(lua_State* L)
{
    return DocLoad(L, true);
}

int DocLoadString(lua_State* L)
{
    return DocLoad(L, false);
}

int DocSaveFile(lua_State* L)
{
    advXmlDocument* document = Document(L, 1);
    // Without a second argument the document's own file name is used, so one that knows its file
    // can be saved back with the handle alone. If that name is empty too, the call is refused.
    const wxString path = document ? Arg(L, 2, document->GetFileName()) : wxString();
    if (!document || path.empty() || !document->IsOk())
        return RefusedFalse(L);
    return Bool(L, document->SaveFile(path, luaTools::GetArgInt(L, 3, 2)));
}

int DocSaveString(lua_State* L)
{
    advXmlDocument* document = Document(L, 1);
    if (!document || !document->IsOk())
        return RefusedNil(L);
    // The document is written to memory as bytes in its own file encoding, and those bytes are
    // then decoded into a wxString before they go to Lua.
    wxMemoryOutputStream stream;
    {
        wxLogNull quiet;
        if (!advTools::Assert(document->Save(stream, luaTools::GetArgInt(L, 2, 2))))
            return Nil(L);
    }
    const size_t length = stream.GetLength();
    std::vector<char> bytes(length);
    stream.CopyTo(bytes.data(), length);
    // Decoding must use the encoding the bytes were written in. For example, "é" saved as
    // ISO-8859-1 is the single byte E9, which is not valid UTF-8 and would not survive the first
    // branch.
    const wxString encoding = document->GetFileEncoding();
    // The name is compared without regard to case, so "utf-8" takes this branch too, as does a
    // document that names no encoding.
    if (encoding.empty() || encoding.IsSameAs("UTF-8", false))
        return Text(L, wxString::FromUTF8(bytes.data(), length));
    return Text(L, wxString(bytes.data(), wxCSConv(encoding), length));
}

int DocGetRoot(lua_State* L)
{
    advXmlDocument* document = Document(L, 1);
    if (!document)
        return RefusedNil(L);
    luaTools::PushXmlNode(L, document->GetRoot());
    return 1;
}

// The document takes the node; its former root is released.
int DocSetRoot(lua_State* L)
{
    advXmlDocument* document = lua_gettop(L) >= 2 ? Document(L, 1) : nullptr;
    wxXmlNode* node = document ? Node(L, 2) : nullptr;
    if (!node)
        return Bool(L, false);
    Owned* owned = OwnedBy(L);
    // A document has no node above its root, hence the null parent: the cycle test passes, and the
    // ownership tests still apply. Only an element may become the root.
    if (!CanAdopt(owned, node, nullptr) || !advTools::Assert(node->GetType() == wxXML_ELEMENT_NODE))
        return Bool(L, false);
    // SetRoot frees the former root, so its tokens are retired first.
    if (wxXmlNode* former = document->GetRoot())
        ForgetXmlTree(former);
    document->SetRoot(node);
    // From here the document owns the node. Left in the free set, it would still pass for a node
    // the script may delete on its own.
    owned->freeNodes.erase(node);
    return Bool(L, true);
}

int DocIsOk(lua_State* L)
{
    advXmlDocument* document = Document(L, 1);
    return Bool(L, document && document->IsOk());
}

int DocFindFirst(lua_State* L)
{
    advXmlDocument* document = lua_gettop(L) >= 2 ? Document(L, 1) : nullptr;
    if (!document)
        return RefusedNil(L);
    return PushNode(L, document->FindNode(Arg(L, 2), Arg(L, 3), Arg(L, 4), luaTools::GetArgBool(L, 5, false)));
}

// The closing null pair marks the end of the list, as in the other two tables; new entries go
// before it.
const luaL_Reg kDocumentFunctions[] = {{"Create", DocCreate},
                                       {"Delete", DocDelete},
                                       {"LoadFile", DocLoadFile},
                                       {"LoadString", DocLoadString},
                                       {"SaveFile", DocSaveFile},
                                       {"SaveString", DocSaveString},
                                       {"GetRoot", DocGetRoot},
                                       {"SetRoot", DocSetRoot},
                                       {"IsOk", DocIsOk},
                                       {"FindFirst", DocFindFirst},
                                       {nullptr, nullptr}};

// -------------------------------------------------------------------- nodes

int NodeCreate(lua_State* L)
{
    // One argument copies a node. Otherwise the order is parent, type, name and optional content,
    // and at least three arguments are needed, so a call with two is refused.
    Owned* owned = OwnedBy(L);
    const int count = lua_gettop(L);
    if (!owned)
        return RefusedNil(L);
    if (count == 1)
    {
        // A deep copy, linked to nothing.
        wxXmlNode* source = Node(L, 1);
        if (!source)
            return RefusedNil(L);
        auto copy = new wxXmlNode(*source);
        owned->freeNodes.insert(copy);
        return PushNode(L, copy);
    }
    const int type = luaTools::GetArgInt(L, 2, wxXML_ELEMENT_NODE);
    // The wxWidgets node types form an unbroken run between these two values, so testing both ends
    // makes the cast further down valid.
    if (count < 3 || type < wxXML_ELEMENT_NODE || type > wxXML_HTML_DOCUMENT_NODE)
        return RefusedNil(L);
    // A first argument that yields no node is not refused: the new node then simply has no parent
    // and belongs to the script.
    wxXmlNode* parent = Node(L, 1);
    const wxString name = Arg(L, 3);
    const wxString content = Arg(L, 4);
    wxXmlNode* node = nullptr;
    if (type == wxXML_ELEMENT_NODE)
    {
        // An element's text lives in a child text node, not in the element itself. Create(nil, 1,
        // "a", "x") therefore builds an element a holding one text node, saved as <a>x</a>.
        node = new wxXmlNode(wxXML_ELEMENT_NODE, name);
        if (!content.empty())
            node->AddChild(new wxXmlNode(wxXML_TEXT_NODE, wxString(), content));
    }
    else
        node = new wxXmlNode(static_cast<wxXmlNodeType>(type), name, content);
    // Exactly one owner is recorded: the parent through its child list, or the script through the
    // free set.
    if (parent)
        parent->AddChild(node);
    else
        owned->freeNodes.insert(node);
    return PushNode(L, node);
}

// A node this state's scripts own, alone or in a tree of theirs, is
// released (unlinked first); documents' own nodes and nodes of other
// owners without parent are not.
int NodeDelete(lua_State* L)
{
    wxXmlNode* node = lua_gettop(L) == 1 ? Node(L, 1) : nullptr;
    Owned* owned = OwnedBy(L);
    if (!node || !owned)
        return Bool(L, false);
    // The two cases are judged differently: a node without parent must be in this state's free
    // set, while one with a parent is judged by its type alone.
    const bool alone = !node->GetParent();
    if (!advTools::Assert(alone ? owned->freeNodes.count(node) == 1 : node->GetType() != wxXML_DOCUMENT_NODE))
        return Bool(L, false);
    ReleaseNode(owned, node);
    ClearHandle(L, 1);
    return Bool(L, true);
}

int NodeSetContent(lua_State* L)
{
    wxXmlNode* node = lua_gettop(L) >= 2 ? Node(L, 1) : nullptr;
    if (!node)
        return RefusedFalse(L);
    // Sets the node's own content field and leaves its children alone. For an element that is not
    // where the text is kept; NodeSetNodeContent passes the node to advXmlDocument instead.
    node->SetContent(Arg(L, 2));
    return Bool(L, true);
}

int NodeGetContent(lua_State* L)
{
    wxXmlNode* node = Node(L, 1);
    return node ? Text(L, node->GetContent()) : RefusedNil(L);
}

int NodeSetNodeContent(lua_State* L)
{
    wxXmlNode* node = lua_gettop(L) >= 2 ? Node(L, 1) : nullptr;
    if (!node)
        return RefusedFalse(L);
    return Bool(L, advXmlDocument::SetContent(node, Arg(L, 2)));
}

int NodeGetNodeContent(lua_State* L)
{
    wxXmlNode* node = Node(L, 1);
    return node ? Text(L, advXmlDocument::GetContent(node, luaTools::GetArgBool(L, 2, true))) : RefusedNil(L);
}

int NodeGetType(lua_State* L)
{
    wxXmlNode* node = lua_gettop(L) == 1 ? Node(L, 1) : nullptr;
    // The number is the wxXmlNodeType value, the same one NodeCreate takes as its type, such as 1
    // for an element.
    return node ? Int(L, node->GetType()) : RefusedNil(L);
}

int NodeSetName(lua_State* L)
{
    wxXmlNode* node = lua_gettop(L) == 2 ? Node(L, 1) : nullptr;
    if (!node)
        return RefusedFalse(L);
    node->SetName(Arg(L, 2));
    return Bool(L, true);
}

int NodeGetName(lua_State* L)
{
    wxXmlNode* node = lua_gettop(L) == 1 ? Node(L, 1) : nullptr;
    return node ? Text(L, node->GetName()) : RefusedNil(L);
}

int NodeGetAttributes(lua_State* L)
{
    wxXmlNode* node = lua_gettop(L) == 1 ? Node(L, 1) : nullptr;
    if (!node)
        return RefusedNil(L);
    if (!node->GetAttributes())
        return Nil(L);
    // Pushes the first attribute of the list; the script reaches the others through
    // AttributeGetNext.
    luaTools::PushXmlAttribute(L, node->GetAttributes());
    return 1;
}

int NodeGetAttribute(lua_State* L)
{
    wxXmlNode* node = lua_gettop(L) >= 2 ? Node(L, 1) : nullptr;
    const wxString name = Arg(L, 2);
    if (!node || name.empty())
        return RefusedNil(L);
    // The third argument is the value answered when the node has no attribute of that name.
    return Text(L, node->GetAttribute(name, Arg(L, 3)));
}

int NodeHasAttribute(lua_State* L)
{
    wxXmlNode* node = lua_gettop(L) == 2 ? Node(L, 1) : nullptr;
    const wxString name = Arg(L, 2);
    return Bool(L, node && !name.empty() && node->HasAttribute(name));
}

int NodeAddAttribute(lua_State* L)
{
    wxXmlNode* node = lua_gettop(L) >= 3 ? Node(L, 1) : nullptr;
    const wxString name = Arg(L, 2);
    if (!node || name.empty())
        return Bool(L, false);
    // Appends without looking for the same name, so adding "a" twice leaves two attributes and
    // lookups find the first. NodeChangeAttribute is the call that replaces.
    node->AddAttribute(name, Arg(L, 3));
    return Bool(L, true);
}

int NodeDeleteAttribute(lua_State* L)
{
    wxXmlNode* node = lua_gettop(L) >= 2 ? Node(L, 1) : nullptr;
    const wxString name = Arg(L, 2);
    if (!node || name.empty())
        return Bool(L, false);
    // DeleteAttribute takes only a name and frees the first match, which is the same object
    // FindAttribute returns. Its token has to be retired before that.
    wxXmlAttribute* attribute = FindAttribute(node, name);
    if (!attribute)
        return Bool(L, false);
    Forget(attribute);
    return Bool(L, node->DeleteAttribute(name));
}

// The attribute moves to the end of the list with its new value.
int NodeChangeAttribute(lua_State* L)
{
    wxXmlNode* node = lua_gettop(L) >= 3 ? Node(L, 1) : nullptr;
    const wxString name = Arg(L, 2);
    if (!node || name.empty())
        return Bool(L, false);
    // A missing attribute is no error, as the value is set either way. Handles on the former
    // attribute go dead, so a script has to fetch the attribute again after a change.
    if (wxXmlAttribute* former = FindAttribute(node, name))
        Forget(former);
    advXmlDocument::SetAttribute(node, name, Arg(L, 3));
    return Bool(L, true);
}

// Nil means either a node without parent or a handle that holds nothing; only the second goes
// through RefusedNil.
int NodeGetParent(lua_State* L)
{
    wxXmlNode* node = Node(L, 1);
    return node ? PushNode(L, node->GetParent()) : RefusedNil(L);
}

int NodeGetChildren(lua_State* L)
{
    wxXmlNode* node = Node(L, 1);
    return node ? PushNode(L, node->GetChildren()) : RefusedNil(L);
}

int NodeGetNext(lua_State* L)
{
    wxXmlNode* node = Node(L, 1);
    return node ? PushNode(L, node->GetNext()) : RefusedNil(L);
}

int NodeAddChild(lua_State* L)
{
    wxXmlNode* parent = lua_gettop(L) >= 2 ? Node(L, 1) : nullptr;
    // The child is read only once the parent is known to be valid, so one null test on the child
    // covers both arguments.
    wxXmlNode* child = parent ? Node(L, 2) : nullptr;
    Owned* owned = OwnedBy(L);
    if (!child || !CanAdopt(owned, child, parent))
        return Bool(L, false);
    parent->AddChild(child);
    // The parent now owns the child; the entry must go so that the child cannot be given to a
    // second parent.
    owned->freeNodes.erase(child);
    return Bool(L, true);
}

// `before` must be a child of the parent: otherwise nothing is inserted.
int NodeInsertChild(lua_State* L)
{
    wxXmlNode* parent = lua_gettop(L) >= 3 ? Node(L, 1) : nullptr;
    wxXmlNode* child = parent ? Node(L, 2) : nullptr;
    wxXmlNode* before = child ? Node(L, 3) : nullptr;
    Owned* owned = OwnedBy(L);
    // Passing the child itself as `before` is refused as well: `before` must have this parent,
    // while CanAdopt wants a child that has none.
    if (!before || !advTools::Assert(before->GetParent() == parent) || !CanAdopt(owned, child, parent))
        return Bool(L, false);
    if (!parent->InsertChild(child, before))
        return RefusedFalse(L);
    // Erased only after the insertion succeeded, so a failed one leaves the child with the script.
    owned->freeNodes.erase(child);
    return Bool(L, true);
}

// The child leaves its parent and belongs to the script again.
int NodeDeleteChild(lua_State* L)
{
    wxXmlNode* parent = lua_gettop(L) >= 2 ? Node(L, 1) : nullptr;
    wxXmlNode* child = parent ? Node(L, 2) : nullptr;
    Owned* owned = OwnedBy(L);
    // RemoveChild unlinks without freeing, so no token is retired and handles on the child and its
    // subtree stay valid.
    if (!child || !owned || child->GetParent() != parent || !parent->RemoveChild(child))
        return Bool(L, false);
    // Without this entry nobody would own the node, and CanAdopt would refuse it later. With it, a
    // script moves a node by calling DeleteChild and then AddChild.
    owned->freeNodes.insert(child);
    return Bool(L, true);
}

int NodeFindFirst(lua_State* L)
{
    wxXmlNode* node = lua_gettop(L) >= 2 ? Node(L, 1) : nullptr;
    if (!node)
        return RefusedNil(L);
    return PushNode(L, advXmlDocument::FindNodeFrom(node, Arg(L, 2), Arg(L, 3), Arg(L, 4),
                                                    luaTools::GetArgBool(L, 5, false)));
}

const luaL_Reg kNodeFunctions[] = {{"Create", NodeCreate},
                                   {"Delete", NodeDelete},
                                   {"SetContent", NodeSetContent},
                                   {"GetContent", NodeGetContent},
                                   {"SetNodeContent", NodeSetNodeContent},
                                   {"GetNodeContent", NodeGetNodeContent},
                                   {"GetType", NodeGetType},
                                   {"SetName", NodeSetName},
                                   {"GetName", NodeGetName},
                                   {"GetAttributes", NodeGetAttributes},
                                   {"GetAttribute", NodeGetAttribute},
                                   {"HasAttribute", NodeHasAttribute},
                                   {"AddAttribute", NodeAddAttribute},
                                   {"DeleteAttribute", NodeDeleteAttribute},
                                   {"ChangeAttribute", NodeChangeAttribute},
                                   {"GetParent", NodeGetParent},
                                   {"GetChildren", NodeGetChildren},
                                   {"GetNext", NodeGetNext},
                                   {"AddChild", NodeAddChild},
                                   {"InsertChild", NodeInsertChild},
                                   {"DeleteChild", NodeDeleteChild},
                                   {"FindFirst", NodeFindFirst},
                                   {nullptr, nullptr}};

// --------------------------------------------------------------- attributes

int AttributeGetName(lua_State* L)
{
    wxXmlAttribute* attribute = luaTools::CheckXmlAttribute(L, 1);
    return attribute ? Text(L, attribute->GetName()) : RefusedNil(L);
}

int AttributeGetValue(lua_State* L)
{
    wxXmlAttribute* attribute = luaTools::CheckXmlAttribute(L, 1);
    return attribute ? Text(L, attribute->GetValue()) : RefusedNil(L);
}

int AttributeGetNext(lua_State* L)
{
    wxXmlAttribute* attribute = luaTools::CheckXmlAttribute(L, 1);
    if (!attribute)
        return RefusedNil(L);
    // The last attribute answers nil, which ends a script's loop over the list.
    if (!attribute->GetNext())
        return Nil(L);
    luaTools::PushXmlAttribute(L, attribute->GetNext());
    return 1;
}

const luaL_Reg kAttributeFunctions[] = {
    {"GetName", AttributeGetName}, {"GetValue", AttributeGetValue}, {"GetNext", AttributeGetNext}, {nullptr, nullptr}};

// Adds the table's pairs to what the node already holds: nested tables become child elements,
// strings and numbers become attributes, and values of other types are skipped. For example,
// {name="x", pos={a="1"}} written into an empty element n gives <n name="x"><pos a="1"/></n>.
bool WriteTable(lua_State* L, int index, wxXmlNode* node, int depth)
{
    return ForEachPair(L, index, depth, [L, node, depth](const wxString& key, int type) {
        if (type == LUA_TTABLE)
        {
            auto child = new wxXmlNode(wxXML_ELEMENT_NODE, key);
            // The child is linked before it is filled, so the tree owns it whatever happens in the
            // nested call.
            node->AddChild(child);
            // The nested table is the value on top of the stack, hence index -1. The nested result
            // is not passed on, so it does not change what the outer call answers.
            WriteTable(L, -1, child, depth + 1);
        }
        else if (type == LUA_TSTRING || type == LUA_TNUMBER)
            node->AddAttribute(key, luaText::ValueText(L, -1));
        return true;
    });
}
} // namespace

void luaCore::ForgetXmlTree(wxXmlNode* node)
{
    if (!node)
        return;
    // An explicit list replaces recursion, so a deeply nested tree does not use up the call stack.
    // Only children are added, so siblings of the starting node keep their tokens. Nothing is
    // freed here; callers do that afterwards, while the links are still intact during this walk.
    std::vector<wxXmlNode*> pending{node};
    while (!pending.empty())
    {
        wxXmlNode* current = pending.back();
        pending.pop_back();
        Forget(current);
        for (wxXmlAttribute* attribute = current->GetAttributes(); attribute; attribute = attribute->GetNext())
            Forget(attribute);
        for (wxXmlNode* child = current->GetChildren(); child; child = child->GetNext())
            pending.push_back(child);
    }
}

void luaCoreLibraries::OpenXml(lua_State* state)
{
    // The metatable names must be the ones the push and check functions below use, or handles
    // would not be recognised by their own library.
    luaTools::RegisterLibrary(state, "xmlDocument", luaTools::kMetaXmlDocument, kDocumentFunctions);
    luaTools::RegisterLibrary(state, "xmlNode", luaTools::kMetaXmlNode, kNodeFunctions);
    luaTools::RegisterLibrary(state, "xmlAttribute", luaTools::kMetaXmlAttribute, kAttributeFunctions);
}

// Does not record ownership, unlike PushOwnedXmlDocument: a document pushed only this way is not
// in the state's set, so DocDelete refuses it.
void luaTools::PushXmlDocument(lua_State* state, advXmlDocument* document)
{
    PushRegistered(state, kMetaXmlDocument, document);
}

advXmlDocument* luaTools::CheckXmlDocument(lua_State* state, int index)
{
    // The cast is valid because PushXmlDocument stores this very pointer type under the same
    // metatable; the node and attribute pairs below keep the same rule.
    return static_cast<advXmlDocument*>(CheckRegistered(state, index, kMetaXmlDocument));
}

void luaTools::PushXmlNode(lua_State* state, wxXmlNode* node)
{
    PushRegistered(state, kMetaXmlNode, node);
}

wxXmlNode* luaTools::CheckXmlNode(lua_State* state, int index)
{
    return static_cast<wxXmlNode*>(CheckRegistered(state, index, kMetaXmlNode));
}

void luaTools::PushXmlAttribute(lua_State* state, wxXmlAttribute* attribute)
{
    PushRegistered(state, kMetaXmlAttribute, attribute);
}

wxXmlAttribute* luaTools::CheckXmlAttribute(lua_State* state, int index)
{
    return static_cast<wxXmlAttribute*>(CheckRegistered(state, index, kMetaXmlAttribute));
}

// Unlike NodeDelete, this makes no ownership test: any node the handle holds is unlinked and
// freed, so the caller must know that it may go. A state without an owner record is accepted.
bool luaTools::ReleaseXmlNode(lua_State* state, int index)
{
    wxXmlNode* node = CheckXmlNode(state, index);
    if (!node)
        return false;
    ReleaseNode(luaCore::OwnedBy(state), node);
    ClearHandle(state, index);
    return true;
}

bool luaTools::WriteTableToXml(lua_State* state, int index, wxXmlNode* node)
{
    if (!state || !node || !lua_istable(state, index))
        return false;
    // Depth counts from 0 at the outermost table and grows by one with each nested table.
    return WriteTable(state, index, node, 0);
}
