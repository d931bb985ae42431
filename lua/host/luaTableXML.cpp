// XML form of the record: one key, the root element's name, whose table
// holds "line", "attributes", "children" (name to array of element tables)
// and "content".
#include <string>

#include <lua.hpp>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include "advCharset.h"
#include "advString.h"
#include "advXmlDocument.h"
#include "advTools.h"
#include "luaStackGuard.h"
#include "luaTable.h"
#include "luaTableDetail.h"
#include "luaText.h"

using namespace luaTableDetail;

namespace
{
// Depth of an element tree, counted up to the limit (one more means beyond).
int ElementDepth(const wxXmlNode* node, int limit)
{
    // Stops the recursion, however deep the document is. With a limit of 2, a chain of four
    // elements gives 1, 2 and then 3 on the way back: one more than the limit, which callers read
    // as too deep.
    if (limit <= 0)
        return 1;
    int deepest = 0;
    for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
        if (child->GetType() == wxXML_ELEMENT_NODE)
        {
            const int d = ElementDepth(child, limit - 1);
            if (d > deepest)
                deepest = d;
        }
    return deepest + 1;
}

void PushText(lua_State* L, const wxString& text)
{
    luaText::Push(L, text);
}

void SetField(lua_State* L, int t, const char* key)
{
    // The value is already on top and is consumed. The key is slid in beneath it because the raw
    // set expects key, then value. `t` must be absolute.
    lua_pushstring(L, key);
    lua_insert(L, -2);
    lua_rawset(L, t);
}

// Fills the table at t from an element.
void FillFromElement(lua_State* L, int t, const wxXmlNode* element)
{
    // Asked for again at each level, since the parents' tables stay on the stack while a child is
    // filled.
    lua_checkstack(L, 6);
    lua_pushinteger(L, element->GetLineNumber());
    SetField(L, t, "line");

    if (const wxXmlAttribute* attribute = element->GetAttributes())
    {
        lua_newtable(L);
        for (; attribute; attribute = attribute->GetNext())
        {
            PushText(L, attribute->GetName());
            PushText(L, attribute->GetValue());
            lua_rawset(L, -3);
        }
        SetField(L, t, "attributes");
    }

    int children = 0;
    // Only the last text node counts: in <a>x<b/>y</a> the content is "y". CDATA sections are a
    // node type of their own and are not read.
    const wxXmlNode* lastText = nullptr;
    for (const wxXmlNode* child = element->GetChildren(); child; child = child->GetNext())
    {
        if (child->GetType() == wxXML_TEXT_NODE)
            lastText = child;
        if (child->GetType() != wxXML_ELEMENT_NODE)
            continue;
        // The table is made at the first child element, so an element without any has no
        // "children" key. Zero can stand for "none" because stack positions start at 1.
        if (!children)
        {
            lua_newtable(L);
            lua_pushliteral(L, "children");
            lua_pushvalue(L, -2);
            lua_rawset(L, t);
            children = lua_gettop(L);
        }
        // Children are grouped by name: <a><b/><c/><b/></a> gives two items under "b" and one
        // under "c". The order between different names is not kept.
        PushText(L, child->GetName());
        lua_pushvalue(L, -1);
        if (lua_rawget(L, children) != LUA_TTABLE)
        {
            lua_pop(L, 1);
            lua_newtable(L);
            // The same index copies two different values: first the name, then, with the stack one
            // higher, the new list. One name and one list remain, as when the list was found.
            lua_pushvalue(L, -2);
            lua_pushvalue(L, -2);
            lua_rawset(L, children);
        }
        lua_newtable(L);
        FillFromElement(L, lua_gettop(L), child);
        // Appends to the list and pops the element's table, leaving the list and the name for the
        // pop below.
        lua_rawseti(L, -2, static_cast<lua_Integer>(lua_rawlen(L, -2)) + 1);
        lua_pop(L, 2);
    }
    if (children)
        lua_pop(L, 1);

    if (lastText)
    {
        wxString content = lastText->GetContent();
        content.Trim(true).Trim(false);
        PushText(L, content);
        SetField(L, t, "content");
    }
}

wxString AttributeText(lua_State* L, int i)
{
    const int type = lua_type(L, i);
    switch (type)
    {
    case LUA_TBOOLEAN:
        return lua_toboolean(L, i) ? "1" : "0";
    case LUA_TNUMBER:
        if (lua_isinteger(L, i))
            return luaText::ValueText(L, i);
        return advString::FromDouble(lua_tonumber(L, i));
    case LUA_TSTRING:
        return luaText::Read(L, i);
    default:
        // A value with no text form is written as the name of its type, so a table becomes
        // "table".
        return lua_typename(L, type);
    }
}

// Declared ahead because WriteChildren and WriteElement call each other.
bool WriteElement(lua_State* L, int t, wxXmlNode* element, int depth);

void WriteAttributes(lua_State* L, int t, wxXmlNode* element)
{
    lua_pushnil(L);
    while (lua_next(L, t))
    {
        const wxString name = luaText::ValueText(L, -2);
        if (advTools::Assert(advXmlDocument::IsXmlName(name)))
        {
            // AddAttribute appends without looking for the name, so an element that already has
            // the attribute would end up with it twice.
            element->DeleteAttribute(name);
            element->AddAttribute(name, AttributeText(L, -1));
        }
        lua_pop(L, 1);
    }
}

bool WriteChildren(lua_State* L, int t, wxXmlNode* element, int depth)
{
    // Names come in the order of lua_next, which Lua does not define; only the items under one
    // name keep their order.
    lua_pushnil(L);
    while (lua_next(L, t))
    {
        const wxString name = luaText::ValueText(L, -2);
        if (advTools::Assert(lua_istable(L, -1) && advXmlDocument::IsXmlName(name)))
        {
            const int list = lua_gettop(L);
            const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, list));
            for (lua_Integer k = 1; k <= n; ++k)
            {
                if (advTools::Assert(lua_rawgeti(L, list, k) == LUA_TTABLE))
                {
                    wxXmlNode* child = new wxXmlNode(wxXML_ELEMENT_NODE, name);
                    // Attached before it is filled, so the parent owns the child even when writing
                    // it fails.
                    element->AddChild(child);
                    if (!WriteElement(L, lua_gettop(L), child, depth + 1))
                    {
                        // Drops the item, the list and the key of the walk, so the caller finds
                        // its own value on top again.
                        lua_pop(L, 3);
                        return false;
                    }
                }
                lua_pop(L, 1);
            }
        }
        lua_pop(L, 1);
    }
    return true;
}

// Writes the table at t into an element.
bool WriteElement(lua_State* L, int t, wxXmlNode* element, int depth)
{
    // The depth limit also stops a table that contains itself.
    if (!advTools::Assert(depth <= luaTable::kMaxDepth) || !lua_checkstack(L, 6))
        return false;
    lua_pushnil(L);
    while (lua_next(L, t))
    {
        // "line" and "parent" are passed over and never written. Any other unknown key, or a known
        // one with a value of the wrong type, is asserted, but the element is still written.
        const std::string key = KeyBytes(L, -2);
        const int type = lua_type(L, -1);
        bool ok = true;
        if (key == "content" && (type == LUA_TSTRING || type == LUA_TNUMBER))
            advXmlDocument::SetContent(element, luaText::ValueText(L, -1));
        else if (key == "attributes" && type == LUA_TTABLE)
            WriteAttributes(L, lua_gettop(L), element);
        else if (key == "children" && type == LUA_TTABLE)
            ok = WriteChildren(L, lua_gettop(L), element, depth);
        else if (key != "line" && key != "parent")
            advTools::Assert(false);
        lua_pop(L, 1);
        if (!ok)
        {
            // The walk is broken off, so its key has to be popped here; lua_next would otherwise
            // have consumed it.
            lua_pop(L, 1);
            return false;
        }
    }
    return true;
}
} // namespace

bool luaTable::FromXmlNode(const wxXmlNode* element)
{
    if (!Ready() || !advTools::Assert(element != nullptr))
        return false;
    // Checked before anything is written, so a document that is too deep leaves the record
    // untouched. WriteElement has the same limit, so a tree read here is not too deep to write
    // back.
    if (!advTools::Assert(ElementDepth(element, kMaxDepth) <= kMaxDepth))
        return false;
    luaStackGuard guard(m_state);
    FillFromElement(m_state, m_index, element);
    return true;
}

bool luaTable::FromXmlDocument(const wxXmlDocument& document)
{
    const wxXmlNode* root = document.GetRoot();
    if (!Ready() || !advTools::Assert(root != nullptr && !root->GetName().empty()))
        return false;
    // FromXmlNode checks this too, but by then the root's key would already have been created.
    if (!advTools::Assert(ElementDepth(root, kMaxDepth) <= kMaxDepth))
        return false;
    luaStackGuard guard(m_state);
    luaTable element = GetTable(luaKey(root->GetName()), true);
    return element.FromXmlNode(root);
}

bool luaTable::ParseXML(const wxString& text)
{
    if (!Ready())
        return false;
    advXmlDocument document;
    {
        // Silences wxWidgets' own messages for the load only; the caller learns of a failure from
        // the result.
        wxLogNull quiet;
        if (!advTools::Assert(document.LoadFromString(text)))
            return false;
    }
    return FromXmlDocument(document);
}

bool luaTable::ToXmlNode(wxXmlNode* element)
{
    if (!Ready() || !advTools::Assert(element != nullptr))
        return false;
    luaStackGuard guard(m_state);
    // Adds to what the caller's element already holds. On failure, the part written so far stays
    // in it.
    return WriteElement(m_state, m_index, element, 1);
}

bool luaTable::ToXmlDocument(wxXmlDocument& document)
{
    if (!Ready())
        return false;
    const int count = GetNbKeys();
    const wxString name = GetFirstKey();
    // Further keys are asserted but do not stop the call: the first key is then the root. Only an
    // empty record or a bad name fails.
    advTools::Assert(count == 1);
    if (!advTools::Assert(count > 0 && advXmlDocument::IsXmlName(name)))
        return false;
    luaStackGuard guard(m_state);
    wxXmlNode* root = new wxXmlNode(wxXML_ELEMENT_NODE, name);
    // The document owns the root from here on, so a failed write needs no clean-up.
    document.SetRoot(root);
    CheckStack(2);
    luaText::Push(m_state, name);
    const int table = lua_rawget(m_state, m_index) == LUA_TTABLE ? lua_gettop(m_state) : m_index;
    return WriteElement(m_state, table, root, 1);
}

bool luaTable::ToXMLString(wxString& text)
{
    // Emptied first, so a failure leaves no old text behind; GetXML relies on this and ignores the
    // result.
    text.clear();
    advXmlDocument document;
    if (!advTools::Assert(ToXmlDocument(document)))
        return false;
    wxMemoryOutputStream stream;
    {
        wxLogNull quiet;
        if (!advTools::Assert(document.Save(stream, 2)))
            return false;
    }
    const size_t length = stream.GetLength();
    std::string bytes(length, '\0');
    stream.CopyTo(bytes.data(), length);
    // The document is new, and wxWidgets saves as UTF-8 unless another encoding is set.
    text = advCharset::FromUTF8(bytes);
    return true;
}

wxString luaTable::GetXML()
{
    wxString text;
    ToXMLString(text);
    return text;
}

bool luaTable::SaveXML(const wxString& path, int indent)
{
    advXmlDocument document;
    if (!ToXmlDocument(document))
        return false;
    wxLogNull quiet;
    return document.Save(path, indent);
}
