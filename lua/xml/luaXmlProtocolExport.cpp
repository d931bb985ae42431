// The export: the protocol whose "export" function answers true, then the
// tree of its description built in "xmlData" (texts from database columns
// or Lua functions, one element per row of the tables the "before"
// functions hand back, "after" functions completing each element), and
// the file written from that tree with attributes and child elements in
// the order of the description.
#include <wx/xml/xml.h>

#include "advTools.h"
#include "advXmlDocument.h"
#include "luaArgs.h"
#include "luaStackGuard.h"
#include "luaTools.h"
#include "luaXmlProtocol.h"
#include "luaXmlProtocolDetail.h"
#include "sqlData.h"
#include "sqlField.h"
#include "sqlTable.h"

using namespace luaXmlDetail;

namespace
{
// An attribute's text: a boolean "1" or "0", a text or number as its text,
// any other value the name of its Lua type.
std::string AttributeText(lua_State* L, int index)
{
    // A boolean is tested first, so that false is written as "0" and still counts as a value; a
    // table left under an attribute's key comes out as the word "table".
    const int type = lua_type(L, index);
    if (type == LUA_TBOOLEAN)
        return lua_toboolean(L, index) ? "1" : "0";
    if (IsText(L, index))
        return Bytes(L, index);
    return lua_typename(L, type);
}

// A wide literal, because wxString converts a narrow one by the current locale, which could spoil
// the accented letters.
const wxString kNoExportProtocol = L"Aucun protocole d'échange de données XML trouvé. Exportation Impossible ...";
} // namespace

// ---------------------------------------------------------------- protocol choice and the file

bool luaXmlProtocol::Export(const wxString& path)
{
    if (!m_state)
        return false;
    lua_State* L = m_state;
    luaStackGuard guard(L);
    // The list script has to run first: it is what leaves "xmlProtocol" filled for the loop below.
    // If it fails, RunScript's own outcome stands and the "no protocol" message is not added.
    if (!RunScript(wxString(kScriptFolder) + kProtocolList))
        return false;
    PushWorkTable("xmlProtocol");
    const int list = lua_gettop(L);
    const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, list));
    for (lua_Integer i = 1; i <= n; ++i)
    {
        // Each turn starts by dropping whatever the previous entry left above the list, so the
        // "continue" statements below need no clean-up of their own.
        lua_settop(L, list);
        if (lua_rawgeti(L, list, i) != LUA_TTABLE)
            continue;
        const int entry = lua_gettop(L);
        lua_pushliteral(L, "export");
        if (lua_rawget(L, entry) != LUA_TFUNCTION)
            continue;
        // An error in the function is reported as a script error.
        if (!luaTools::Call(L, 0, 1, nullptr) || !lua_isboolean(L, -1) || !lua_toboolean(L, -1))
            continue;
        lua_pushliteral(L, "name");
        lua_rawget(L, entry);
        // ExportFile has no parameter for the protocol's name: it reads this global back when it
        // writes its result line.
        luaTools::SetGlobalString(L, "xmlProtocolName", ToWx(Bytes(L, -1)));
        lua_pushliteral(L, "description");
        lua_rawget(L, entry);
        const wxString script = wxString(kScriptFolder) + ToWx(Bytes(L, -1));
        // The script path is already a C++ string, so the list and the entry can leave the Lua
        // stack before ExportFile starts with its own guard.
        guard.Restore();
        return ExportFile(path, script);
    }
    MessageError(kNoExportProtocol);
    return false;
}

bool luaXmlProtocol::ExportFile(const wxString& path, const wxString& script)
{
    if (!m_state)
        return false;
    lua_State* L = m_state;
    luaStackGuard guard(L);
    // The script is expected to set "xmlDescription"; without a table of that name there is
    // nothing to walk, and the export ends before "xmlData" is touched.
    if (!RunScript(script) || !luaTools::IsGlobalTable(L, "xmlDescription"))
        return false;
    PushWorkTable("xmlDescription");
    const int description = lua_gettop(L);
    const std::string name = NameOf(L, description);
    if (name.empty())
        return false;
    // Set after the script has run, so its top-level code does not see this value, while the
    // functions it defined do when the walk calls them.
    luaTools::SetGlobalString(L, "mode", "export");
    PushWorkTable("xmlData");
    const int data = lua_gettop(L);
    // The root element is stored in "xmlData" under its name and also stays on the stack, so the
    // walk fills the same table that BuildDocument later finds through "data".
    lua_newtable(L);
    const int root = lua_gettop(L);
    lua_pushlstring(L, name.data(), name.size());
    lua_pushvalue(L, root);
    lua_rawset(L, data);

    // The root keeps its keys on itself: "props" is not read for it.
    {
        // A hook may return any number of values. The guard drops them, which keeps the indices
        // "data", "description" and "root" valid; a table returned here yields no rows, as the
        // root is a single element.
        luaStackGuard hook(L);
        CallExportHook(description, root, name, "before");
    }
    // The description is passed twice, once as the node that holds "field" and once as its
    // properties; for child elements these two can be different tables.
    ExportNode(description, description, root, std::string(), name, 0);
    {
        luaStackGuard hook(L);
        CallExportHook(description, root, std::string(), "after");
    }

    // One counted error is enough to skip both the building and the saving, so a file already at
    // the path is then left as it was.
    if (GetNbErrors() == 0)
    {
        advXmlDocument document;
        // A failure to build or to save is itself reported through Error, so it also turns the
        // return value below to false.
        if (!BuildDocument(document, data))
            Error(std::string(), 0, FromWx(L"Génération XML finale impossible ..."));
        else if (!document.SaveFile(path, 2))
            Error(std::string(), 0, FromWx("Ecriture du fichier " + path + " impossible"));
    }
    wxString head = "Export Fichier " + path;
    // The name comes from the global, not from this call's arguments; when its text is empty the
    // bracketed part is left out of the result line.
    lua_getglobal(L, "xmlProtocolName");
    const wxString protocol = ToWx(Bytes(L, -1));
    if (!protocol.empty())
        head << " [Protocol " << protocol << "] ";
    ResultLine(head);
    return GetNbErrors() == 0;
}

// ---------------------------------------------------------------- the tree

void luaXmlProtocol::ExportNode(int description, int properties, int node, const std::string& parentPath,
                                const std::string& name, int depth)
{
    lua_State* L = m_state;
    const std::string tag = JoinPath(parentPath, name);
    // ExportNode and ExportChildren call each other, so a description that contains itself would
    // recurse without end. The limit turns that into one error on the path reached, and the rest
    // of the walk goes on.
    if (depth > kMaxDepth)
    {
        Error(tag, 0, "xmlDescription : description nested deeper than " + std::to_string(kMaxDepth) + " levels");
        return;
    }
    luaStackGuard guard(L);
    // Lua guarantees a C function only a small number of free slots, and every level of the
    // recursion keeps some in use, so each level asks for its own.
    lua_checkstack(L, 8);
    // "field" is read from the node itself, never from its "props".
    lua_pushliteral(L, "field");
    // Only a string counts as a field name. The column's formatted text becomes the element's
    // "content", and an empty text sets no key at all. An unknown column is a warning, whereas a
    // column without data is an error and so prevents the file.
    if (lua_rawget(L, description) == LUA_TSTRING)
    {
        const std::string field = Bytes(L, -1);
        if (sqlField* column = GetField(ToWx(field)))
        {
            if (const sqlData* value = column->GetDataPtr())
            {
                const std::string text = FromWx(value->Format());
                if (!text.empty())
                {
                    lua_pushliteral(L, "content");
                    lua_pushlstring(L, text.data(), text.size());
                    lua_rawset(L, node);
                }
            }
            else
                Error(tag, 0, "invalid field " + field);
        }
        else
            Warning(tag, 0, "invalid field " + field);
    }
    lua_pop(L, 1);
    // The content function runs after the column's text is stored, so it can read that text in the
    // element and replace it. Children come last and can rely on their parent's content.
    ExportContent(properties, node, tag);
    ExportChildren(properties, node, tag, name, depth);
}

void luaXmlProtocol::ExportContent(int properties, int node, const std::string& tag)
{
    lua_State* L = m_state;
    luaStackGuard guard(L);
    lua_checkstack(L, 6);
    lua_pushliteral(L, "content");
    // "content" has an effect here only as a function; the type names and lists that ImportContent
    // checks under the same key are ignored in an export.
    if (lua_rawget(L, properties) != LUA_TFUNCTION)
        return;
    lua_pushvalue(L, node);
    if (!luaTools::Call(L, 1, 1, Silent()))
    {
        Error(tag, 0, "call error content function");
        return;
    }
    // A result that is not text leaves the element's content as it was, so a function may work on
    // the element directly and return nothing.
    if (IsText(L, -1))
    {
        lua_pushliteral(L, "content");
        // The key has just been pushed above the function's result, which is therefore at -2; it
        // is copied because lua_rawset pops both key and value.
        lua_pushvalue(L, -2);
        lua_rawset(L, node);
    }
}

void luaXmlProtocol::ExportChildren(int properties, int node, const std::string& tag, const std::string& name,
                                    int depth)
{
    lua_State* L = m_state;
    luaStackGuard guard(L);
    lua_checkstack(L, 10);
    lua_pushliteral(L, "children");
    if (lua_rawget(L, properties) != LUA_TTABLE)
        return;
    const int descriptions = lua_gettop(L);
    const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, descriptions));
    for (lua_Integer i = 1; i <= n; ++i)
    {
        lua_settop(L, descriptions);
        lua_rawgeti(L, descriptions, i);
        const int description = lua_gettop(L);
        // These are the bounds when the description says nothing about "required": exactly one
        // element.
        int minimum = 1, maximum = 1;
        const wxString required = GetRequired(description, minimum, maximum);
        const std::string childName = NameOf(L, description);
        if (childName.empty())
        {
            Error(tag, 0, "children item " + std::to_string(i) + " with empty name");
            continue;
        }
        // An item with "export" set to false is dropped before its hook runs and before its count
        // is checked, so it can cause no "required" error.
        if (!ReadBool(L, description, "export", true))
            continue;
        PushProperties(description);
        const int childProperties = lua_gettop(L);
        const std::string childTag = JoinPath(tag, childName);

        // What "before" returns stays on the stack while its rows are
        // generated: a table the script made is not collected meanwhile.
        sqlTable* table = CallExportHook(childProperties, node, childTag, "before");
        // When "table" is set, this index is that of its handle, the last value the hook returned;
        // the row loop goes back to it.
        const int returned = lua_gettop(L);

        lua_pushlstring(L, childName.data(), childName.size());
        const int key = lua_gettop(L);
        lua_pushliteral(L, "children");
        // The "children" table is reused if it is there, whether an earlier description or a
        // script function made it, and created otherwise. Inside it, the list under the child's
        // name is found or created the same way, so new elements are added behind existing ones.
        if (lua_rawget(L, node) != LUA_TTABLE)
        {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushliteral(L, "children");
            lua_pushvalue(L, -2);
            lua_rawset(L, node);
        }
        const int children = lua_gettop(L);
        lua_pushvalue(L, key);
        if (lua_rawget(L, children) != LUA_TTABLE)
        {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushvalue(L, key);
            lua_pushvalue(L, -2);
            lua_rawset(L, children);
        }
        const int elements = lua_gettop(L);

        // One element: appended, given its parent, filled, completed.
        const auto generate = [&]() {
            // The guard frees the slots of each element, so the stack does not grow with the
            // number of rows.
            luaStackGuard one(L);
            lua_newtable(L);
            const int child = lua_gettop(L);
            lua_pushvalue(L, child);
            // The element is attached to the tree while still empty: the functions called below
            // then find it under its parent, and the tree keeps it from being collected.
            lua_rawseti(L, elements, static_cast<lua_Integer>(lua_rawlen(L, elements)) + 1);
            SetParent(child, name, node);
            ExportNode(description, childProperties, child, tag, childName, depth + 1);
            CallExportHook(childProperties, child, childTag, "after");
        };
        const std::string requiredText = required.empty() ? std::string("1") : FromWx(required);
        if (table)
        {
            const int rows = table->GetNbRows();
            // With the default bounds of 1 and 1, a table of 3 rows gives "value=1, count=3". The
            // rows are still generated, so further errors show up in the same run, but the error
            // keeps the file from being written.
            if (rows < minimum || rows > maximum)
                Error(childTag, 0, "required not correct : value=" + requiredText + ", count=" + std::to_string(rows));
            for (int row = 0; row < rows; ++row)
            {
                // The functions may remove rows or release the table: it is
                // read again from its handle before each use.
                table = luaTools::CheckSqlTable(L, returned);
                if (!table || row >= table->GetNbRows())
                    break;
                // The row is loaded into the table's record before the element is built and the
                // record is written back afterwards, so changes the functions make in the record
                // reach the row.
                table->CopyRowToRecord(row);
                generate();
                table = luaTools::CheckSqlTable(L, returned);
                if (table && row < table->GetNbRows())
                    table->CopyRecordToRow(row);
            }
        }
        else
        {
            // Without a table exactly one element is made, so a minimum of 2 or more cannot be
            // met. A minimum of 0 passes, and the element is still generated.
            if (minimum >= 2)
                Error(childTag, 0, "required not correct : value=" + FromWx(required) + ", count not set");
            generate();
        }
    }
}

sqlTable* luaXmlProtocol::CallExportHook(int properties, int node, const std::string& tag, const char* key)
{
    lua_State* L = m_state;
    const int before = lua_gettop(L);
    // The hook's results are left on the stack for the caller, and only the last one is examined.
    // The height is compared because a hook that returns nothing would otherwise have an older
    // stack value taken for its result.
    if (!CallHook(properties, node, tag, LineOf(L, node), key) || lua_gettop(L) <= before)
        return nullptr;
    return luaTools::CheckSqlTable(L, -1);
}

void luaXmlProtocol::SetParent(int node, const std::string& parentName, int parent)
{
    lua_State* L = m_state;
    lua_checkstack(L, 4);
    // The child gets parent = { name, props }, where "props" is the parent element itself. This
    // makes a cycle in the tree, which does no harm to BuildNode because it follows only
    // "content", "attributes" and "children".
    lua_pushliteral(L, "parent");
    lua_createtable(L, 0, 2);
    lua_pushliteral(L, "name");
    lua_pushlstring(L, parentName.data(), parentName.size());
    lua_rawset(L, -3);
    lua_pushliteral(L, "props");
    lua_pushvalue(L, parent);
    lua_rawset(L, -3);
    lua_rawset(L, node);
}

// ---------------------------------------------------------------- the document

bool luaXmlProtocol::BuildDocument(advXmlDocument& document, int data)
{
    lua_State* L = m_state;
    luaStackGuard guard(L);
    lua_checkstack(L, 4);
    lua_pushnil(L);
    // Only the first entry of "xmlData" is used, as a document has a single root.
    if (!lua_next(L, data))
        return false;
    const std::string name = Bytes(L, -2);
    const wxString rootName = ToWx(name);
    if (!lua_istable(L, -1) || !advXmlDocument::IsXmlName(rootName))
        return false;
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, rootName);
    // The document owns the root from here on, so a false return from BuildNode leaves nothing to
    // delete by hand.
    document.SetRoot(root);
    std::vector<std::string> path{name};
    return BuildNode(root, path, lua_gettop(L), 0);
}

bool luaXmlProtocol::BuildNode(wxXmlNode* element, std::vector<std::string>& path, int node, int depth)
{
    lua_State* L = m_state;
    if (depth > kMaxDepth)
        return false;
    luaStackGuard guard(L);
    lua_checkstack(L, 10);
    lua_pushnil(L);
    // lua_next gives the keys in no fixed order. The order in the file comes from the description
    // lists looped over below, so an attribute or child the description does not name is not
    // written.
    while (lua_next(L, node))
    {
        const int value = lua_gettop(L);
        const std::string key = Bytes(L, value - 1);
        if (key == "content" && IsText(L, value))
            advXmlDocument::SetContent(element, ToWx(Bytes(L, value)));
        else if (key == "attributes" && lua_istable(L, value) && GetAttributesDescription(path))
        {
            const int descriptors = lua_gettop(L);
            const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, descriptors));
            for (lua_Integer i = 1; i <= n; ++i)
            {
                lua_rawgeti(L, descriptors, i);
                const std::string name = NameOf(L, -1);
                lua_pop(L, 1);
                if (name.empty())
                    continue;
                const wxString attribute = ToWx(name);
                lua_pushlstring(L, name.data(), name.size());
                // The HasAttribute test keeps the first of two descriptors with the same name, as
                // AddAttribute would add a second attribute and XML forbids that. A value of false
                // is not nil, so it is written.
                if (lua_rawget(L, value) != LUA_TNIL && !element->HasAttribute(attribute))
                {
                    // A name XML does not accept fails the whole document instead of being
                    // skipped; the false goes up through every level to ExportFile.
                    if (!advXmlDocument::IsXmlName(attribute))
                        return false;
                    element->AddAttribute(attribute, ToWx(AttributeText(L, -1)));
                }
                lua_pop(L, 1);
            }
        }
        else if (key == "children" && lua_istable(L, value) && GetChildrenDescription(path))
        {
            const int descriptions = lua_gettop(L);
            const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, descriptions));
            for (lua_Integer i = 1; i <= n; ++i)
            {
                lua_rawgeti(L, descriptions, i);
                const std::string name = NameOf(L, -1);
                lua_pop(L, 1);
                lua_pushlstring(L, name.data(), name.size());
                // For an empty name the pushed key is not consumed by lua_rawget; the lua_settop
                // at the end of the turn removes it in either case.
                if (!name.empty() && lua_rawget(L, value) == LUA_TTABLE)
                {
                    const int elements = lua_gettop(L);
                    const wxString childName = ToWx(name);
                    if (!advXmlDocument::IsXmlName(childName))
                        return false;
                    const lua_Integer count = static_cast<lua_Integer>(lua_rawlen(L, elements));
                    for (lua_Integer k = 1; k <= count; ++k)
                    {
                        if (lua_rawgeti(L, elements, k) == LUA_TTABLE)
                        {
                            auto* child = new wxXmlNode(wxXML_ELEMENT_NODE, childName);
                            // The child is attached before it is filled, so its parent owns it
                            // even if BuildNode fails half way.
                            element->AddChild(child);
                            // The path holds the names from the root to the current element and is
                            // how the nested call finds its description; it is popped before the
                            // result is tested, so it is balanced on failure too.
                            path.push_back(name);
                            const bool built = BuildNode(child, path, lua_gettop(L), depth + 1);
                            path.pop_back();
                            if (!built)
                                return false;
                        }
                        lua_pop(L, 1);
                    }
                }
                lua_settop(L, descriptions);
            }
        }
        // The key has to stay on top, because lua_next needs it to find the next entry.
        lua_settop(L, value - 1);
    }
    return true;
}

bool luaXmlProtocol::GetAttributesDescription(const std::vector<std::string>& path)
{
    return GetDescriptionPart(path, "attributes");
}

bool luaXmlProtocol::GetChildrenDescription(const std::vector<std::string>& path)
{
    return GetDescriptionPart(path, "children");
}

bool luaXmlProtocol::GetDescriptionPart(const std::vector<std::string>& path, const char* part)
{
    lua_State* L = m_state;
    // No stack guard here, since the result must outlive the call: on success exactly one value,
    // the wanted list, is left above this mark, and on failure none.
    const int mark = lua_gettop(L);
    lua_checkstack(L, 6);
    PushWorkTable("xmlDescription");
    int current = lua_gettop(L);
    // path[0] is the root, which "xmlDescription" itself describes, so the search starts at 1. For
    // the path a, b, c it finds b among the children of a, then c among those of b.
    for (size_t k = 1; k < path.size(); ++k)
    {
        lua_pushliteral(L, "children");
        if (lua_rawget(L, current) != LUA_TTABLE)
        {
            lua_settop(L, mark);
            return false;
        }
        const int children = lua_gettop(L);
        const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, children));
        bool found = false;
        for (lua_Integer i = 1; i <= n && !found; ++i)
        {
            lua_rawgeti(L, children, i);
            found = NameOf(L, -1) == path[k];
            if (found)
            {
                // From here the search continues in the item's properties, the same place from
                // which ExportChildren read them.
                PushProperties(-1);
                current = lua_gettop(L);
            }
            else
                lua_pop(L, 1);
        }
        if (!found)
        {
            lua_settop(L, mark);
            return false;
        }
    }
    lua_pushstring(L, part);
    if (lua_rawget(L, current) != LUA_TTABLE)
    {
        lua_settop(L, mark);
        return false;
    }
    // The list replaces "xmlDescription" in the first slot above the mark, and the tables crossed
    // on the way are then cut off.
    lua_replace(L, mark + 1);
    lua_settop(L, mark + 1);
    return true;
}
