// The import: a federation file read into "xmlData", the protocol whose
// import pattern fits it, then the walk along its description that checks
// every described attribute and element, writes element texts into the
// cells their "field" names and runs the description's functions around
// each element; what the walk did not visit is reported last.
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/xml/xml.h>

#include "advString.h"
#include "advTools.h"
#include "luaStackGuard.h"
#include "luaTools.h"
#include "luaXmlProtocol.h"
#include "luaXmlProtocolDetail.h"
#include "luaXmlTree.h"
#include "sqlData.h"
#include "sqlField.h"
#include "sqlTable.h"

using namespace luaXmlDetail;

namespace
{
std::string Join(const std::vector<std::string>& items, const char* separator)
{
    // The separator goes in front of every item but the first: "a" and "b" with "|" give "a|b",
    // and an empty list gives an empty text.
    std::string out;
    for (size_t i = 0; i < items.size(); ++i)
        out += (i ? separator : "") + items[i];
    return out;
}

// The integer under the key of the table at the index: an integer, or with
// `text` also a text that reads as one; false otherwise.
bool ReadCount(lua_State* L, int table, const char* key, bool text, int& value)
{
    lua_pushstring(L, key);
    const int type = lua_rawget(L, table);
    bool ok = false;
    // A float is refused even when it is whole, such as 5.0. If the key is absent, "value" keeps
    // what the caller had in it, so the result has to be tested before it is used.
    if (type == LUA_TNUMBER && lua_isinteger(L, -1))
    {
        value = static_cast<int>(lua_tointeger(L, -1));
        ok = true;
    }
    else if (text && type == LUA_TSTRING)
    {
        const std::string bytes = Bytes(L, -1);
        int32_t parsed = 0;
        ok = luaText::ParseInt32(bytes.data(), bytes.size(), parsed);
        value = parsed;
    }
    lua_pop(L, 1);
    return ok;
}

const wxString kNoImportProtocol = L"Aucun protocole d'échange de données XML trouvé. Importation Impossible ...";
} // namespace

// ---------------------------------------------------------------- loading

bool luaXmlProtocol::FillDataFromFile(const wxString& path)
{
    lua_State* L = m_state;
    luaStackGuard guard(L);
    PushWorkTable("xmlData");
    if (!lua_istable(L, -1))
        return false;
    const int data = lua_gettop(L);
    // wxLogNull silences wxWidgets' own log messages in this scope; a failed first attempt would
    // otherwise be shown to the user although the second one may succeed.
    wxLogNull quiet;
    wxString why;
    std::string root;
    // The parser reads the encoding a file declares, UTF-8 when it declares
    // none: a file of ISO-8859-1 bytes that declares none (or UTF-8 wrongly)
    // is read again with its bytes taken as ISO-8859-1. The document stays
    // in its compact tree; the scripts see its tables through stand-ins.
    if (luaXmlTree::Load(L, path, nullptr, root, why) ||
        (wxFileName::FileExists(path) && luaXmlTree::Load(L, path, "ISO-8859-1", root, why)))
    {
        lua_pushlstring(L, root.data(), root.size());
        // Load leaves the tree on top of the stack, and lua_rawset wants the key below the value,
        // so the name is inserted under it: the entry becomes xmlData[root name] = tree.
        lua_insert(L, -2);
        lua_rawset(L, data);
        return true;
    }
    MessageError("Ouverture du fichier XML " + path + " impossible ...");
    return false;
}

bool luaXmlProtocol::ImportFile(const wxString& path)
{
    // The file is read before the protocol list runs, so the fill step handed to ImportData has
    // nothing left to do. The test of m_state comes first because FillDataFromFile uses it
    // unchecked.
    return m_state && FillDataFromFile(path) && ImportData([] { return true; });
}

bool luaXmlProtocol::Import(const wxXmlDocument& document)
{
    // Here the filling is postponed: ImportData calls it after its own test of the state and once
    // the protocol list has run.
    return ImportData([this, &document] { return FillData(document); });
}

bool luaXmlProtocol::ImportFileWithDescription(const wxString& path, const wxString& script)
{
    // The caller names the description, so no import pattern is tried and "xmlProtocolName" is not
    // set here.
    return m_state && FillDataFromFile(path) && ImportDescription(script);
}

bool luaXmlProtocol::FillData(const wxXmlDocument& document)
{
    const wxXmlNode* root = document.GetRoot();
    // A document without a named root is refused before "xmlData" is fetched, as the root's name
    // is the key under which everything is looked up.
    if (!root || root->GetName().empty())
        return false;
    luaTable* data = luaTools::GetEnvTable(m_state, "xmlData", true);
    return data && data->FromXmlDocument(document);
}

// ---------------------------------------------------------------- protocol choice

bool luaXmlProtocol::ImportData(const std::function<bool()>& fill)
{
    if (!m_state)
        return false;
    lua_State* L = m_state;
    luaStackGuard guard(L);
    PushWorkTable("xmlData");
    const int data = lua_gettop(L);
    // The order matters: "fill" is called only after the list script has succeeded. A failure of
    // either one ends in the same message as a list in which no pattern fits.
    if (RunScript(wxString(kScriptFolder) + kProtocolList) && fill())
    {
        PushWorkTable("xmlProtocol");
        const int list = lua_gettop(L);
        const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, list));
        for (lua_Integer i = 1; i <= n; ++i)
        {
            // Everything a refused entry left above the list is dropped here; "data" lies below
            // the list and stays valid for every pattern.
            lua_settop(L, list);
            if (lua_rawgeti(L, list, i) != LUA_TTABLE)
                continue;
            const int entry = lua_gettop(L);
            lua_pushliteral(L, "import");
            // An entry without an "import" table cannot be chosen for an import. The first pattern
            // that fits wins, so a narrow pattern has to stand before a more general one.
            if (lua_rawget(L, entry) != LUA_TTABLE || !MatchDocument(lua_gettop(L), data))
                continue;
            lua_pushliteral(L, "name");
            lua_rawget(L, entry);
            luaTools::SetGlobalString(L, "xmlProtocolName", ToWx(Bytes(L, -1)));
            lua_pushliteral(L, "description");
            lua_rawget(L, entry);
            const wxString script = wxString(kScriptFolder) + ToWx(Bytes(L, -1));
            // ImportDescription pushes the work tables it needs by itself, so nothing from the
            // choice has to stay on the stack.
            guard.Restore();
            return ImportDescription(script);
        }
    }
    MessageError(kNoImportProtocol);
    return false;
}

bool luaXmlProtocol::MatchDocument(int pattern, int data)
{
    return MatchPattern(pattern, data);
}

bool luaXmlProtocol::MatchPattern(int pattern, int container)
{
    lua_State* L = m_state;
    luaStackGuard guard(L);
    lua_checkstack(L, 8);
    // A pattern without a name fits nothing. A fitting one may leave out "attributes" or
    // "children", and the part left out is then not compared.
    const std::string name = NameOf(L, pattern);
    if (name.empty() || !lua_istable(L, container))
        return false;
    bool found = false;
    lua_pushnil(L);
    // Keys are compared without regard to case, whatever "case_sensitive" says, because that
    // global is read only once a description has been chosen. When a key fits, the loop stops with
    // its value still on top of the stack.
    while (!found && luaXmlTree::Next(L, container))
    {
        if (lua_type(L, -2) == LUA_TSTRING && SameNoCase(Bytes(L, -2), name))
            found = true;
        else
            lua_pop(L, 1);
    }
    if (!found || !lua_istable(L, -1))
        return false;
    int element = lua_gettop(L);
    // A name leads either to a list of elements or, for the root, to the element itself. Of a list
    // only the first element is compared, so a pattern cannot be met by a later sibling.
    if (luaXmlTree::RawLen(L, element) > 0)
    {
        if (luaXmlTree::RawGetI(L, element, 1) != LUA_TTABLE)
            return false;
        element = lua_gettop(L);
    }
    lua_pushliteral(L, "attributes");
    if (lua_rawget(L, pattern) == LUA_TTABLE)
    {
        const int attributes = lua_gettop(L);
        if (luaXmlTree::RawGetField(L, element, "attributes") != LUA_TTABLE ||
            !MatchAttributes(attributes, lua_gettop(L)))
            return false;
    }
    lua_pushliteral(L, "children");
    if (lua_rawget(L, pattern) == LUA_TTABLE)
    {
        const int children = lua_gettop(L);
        if (luaXmlTree::RawGetField(L, element, "children") != LUA_TTABLE)
            return false;
        const int elementChildren = lua_gettop(L);
        const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, children));
        for (lua_Integer i = 1; i <= n; ++i)
        {
            lua_rawgeti(L, children, i);
            // Every listed child must fit. A pattern a with the child b accepts a document A
            // holding B and c, since extra elements do not count, but refuses one that holds only
            // c.
            const bool fits = MatchPattern(lua_gettop(L), elementChildren);
            lua_pop(L, 1);
            if (!fits)
                return false;
        }
    }
    return true;
}

bool luaXmlProtocol::MatchAttributes(int pattern, int attributes)
{
    lua_State* L = m_state;
    luaStackGuard guard(L);
    lua_checkstack(L, 8);
    const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, pattern));
    for (lua_Integer i = 1; i <= n; ++i)
    {
        lua_rawgeti(L, pattern, i);
        const int item = lua_gettop(L);
        const std::string name = NameOf(L, item);
        std::string wanted;
        bool checkValue = false;
        if (lua_istable(L, item))
        {
            lua_pushliteral(L, "value");
            // A value is compared only when the pattern gives it as a string; without one, the
            // presence of the attribute is enough.
            checkValue = lua_rawget(L, item) == LUA_TSTRING;
            wanted = Bytes(L, -1);
            lua_pop(L, 1);
        }
        bool found = false;
        lua_pushnil(L);
        // An attribute without a name skips the search, so "found" stays false and the whole
        // pattern is refused.
        while (!found && !name.empty() && luaXmlTree::Next(L, attributes))
        {
            if (SameNoCase(Bytes(L, -2), name))
            {
                found = !checkValue || SameNoCase(Bytes(L, -1), wanted);
                lua_pop(L, 2);
                // The attribute is there but holds another text, so the pattern fails at once.
                if (!found)
                    return false;
            }
            else
                lua_pop(L, 1);
        }
        if (!found)
            return false;
        lua_pop(L, 1);
    }
    return true;
}

// ---------------------------------------------------------------- the walk

bool luaXmlProtocol::ImportDescription(const wxString& script)
{
    if (!m_state)
        return false;
    lua_State* L = m_state;
    luaStackGuard guard(L);
    // The filled table is put on the stack before the description script runs, so "data" still
    // refers to it afterwards.
    PushWorkTable("xmlData");
    const int data = lua_gettop(L);
    if (!RunScript(script))
        return false;
    luaTools::SetGlobalString(L, "mode", "import");
    if (!luaTools::IsGlobalTable(L, "xmlDescription"))
        return false;
    // Read after the script, which can therefore set it. Anything but a boolean true, including an
    // absent global, makes names and listed values compare without case.
    lua_getglobal(L, "case_sensitive");
    m_caseSensitive = lua_isboolean(L, -1) && lua_toboolean(L, -1);
    lua_pop(L, 1);
    PushWorkTable("xmlDescription");
    const int description = lua_gettop(L);
    const std::string name = NameOf(L, description);
    if (name.empty())
        return false;
    // If the file spells the root differently, its entry is made available under the description's
    // spelling, so the exact lookup below can succeed.
    if (!m_caseSensitive)
        CopyKeyNoCase(L, data, name);
    lua_pushlstring(L, name.data(), name.size());
    if (lua_rawget(L, data) != LUA_TTABLE)
        return false;
    const int root = lua_gettop(L);

    ImportNode(description, root, std::string(), name, 0);
    // This must follow the walk: it reports the elements that lack the "check" mark ImportNode
    // sets.
    ReportIgnored(root, name, name, 0);

    wxString head = "Import ";
    // File and protocol names both come from globals, and each is left out of the result line when
    // its text is empty.
    lua_getglobal(L, "xml");
    const wxString file = ToWx(Bytes(L, -1));
    lua_getglobal(L, "xmlProtocolName");
    const wxString protocol = ToWx(Bytes(L, -1));
    if (!file.empty())
        head << "Fichier " << file << " ";
    if (!protocol.empty())
        head << "[Protocol " << protocol << "] ";
    ResultLine(head);
    return GetNbErrors() == 0;
}

void luaXmlProtocol::ImportNode(int description, int node, const std::string& parentPath, const std::string& name,
                                int depth)
{
    lua_State* L = m_state;
    const std::string tag = JoinPath(parentPath, name);
    // The document comes nested as deep as the landed limit allows; only
    // a script that hangs a node below itself could go further.
    if (depth > kMaxDepth)
    {
        Error(tag, 0, "xmlData : document nested deeper than " + std::to_string(kMaxDepth) + " levels");
        return;
    }
    luaStackGuard guard(L);
    lua_checkstack(L, 12);
    // The interruption is noted only while no error is counted, so that the message is not
    // repeated for every element still to come.
    if (!advMessage::SafeIsRunning(GetMessageSink()) && GetNbErrors() == 0)
    {
        PushWorkTable("xmlError");
        lua_pushliteral(L, "Traitement interrompu ...");
        lua_rawseti(L, -2, static_cast<lua_Integer>(lua_rawlen(L, -2)) + 1);
        lua_pop(L, 1);
    }
    // The mark is set before "import" is tested, so an element the description switches off is
    // known and not reported as ignored. Its descendants are not walked and get no mark here.
    lua_pushliteral(L, "check");
    lua_pushboolean(L, 1);
    luaXmlTree::RawSet(L, node);
    if (!ReadBool(L, description, "import", true))
        return;
    PushProperties(description);
    const int properties = lua_gettop(L);
    const int line = LineOf(L, node);

    // Attributes are checked before any function runs. "before" then precedes the reading of the
    // content, so it can still change the element's text or prepare the row that "field" writes
    // to.
    ImportAttributes(properties, node, tag, line);
    CallImportHook(properties, node, tag, line, "before");
    std::string value = ImportContent(properties, node, tag, line);
    int length = 0;
    // A text that is too short is only warned about and kept. The length may be given as a number
    // or as text, and 0 or less means no check.
    if (ReadCount(L, properties, "minlen", true, length) && length > 0 && value.size() < static_cast<size_t>(length))
        Warning(tag, line, "minlen " + std::to_string(length) + " not ok for " + value);
    // A text that is too long is cut, so that the cell receives the shortened value: with maxlen
    // 5, "abcdefg" becomes "abcde". Unlike minlen, this length has to be an integer; a text is
    // ignored. Both count the bytes of the string.
    if (ReadCount(L, properties, "maxlen", false, length) && length > 0 && value.size() > static_cast<size_t>(length))
    {
        Warning(tag, line, "maxlen " + std::to_string(length) + " not ok for " + value);
        value.resize(static_cast<size_t>(length));
    }
    lua_pushliteral(L, "field");
    // In an import "field" is looked up in the properties, whereas ExportNode reads it from the
    // description node itself.
    if (lua_rawget(L, properties) == LUA_TSTRING)
    {
        const std::string field = Bytes(L, -1);
        sqlTable* table = nullptr;
        int column = -1;
        wxString tableName;
        // The column is fetched only when a cell was found, as "table" may still be null
        // otherwise. An unknown field is an error here, while the export only warns.
        sqlData* cell = FindColumn(ToWx(field), table, column, &tableName) ? CellOf(table, column, tableName) : nullptr;
        sqlField* columnField = cell ? table->GetColumn(column) : nullptr;
        // The text goes into the cell through the value's own reading;
        // it never becomes SQL text.
        if (cell && columnField)
            cell->SetString(ToWx(value), columnField->GetFormat());
        else
            Error(tag, line, "invalid field " + field);
    }
    lua_pop(L, 1);
    ImportChildren(properties, node, tag, line, depth);
    // "after" comes once the element's own text and all its described children have been handled,
    // so it is the place to use the complete set of values.
    CallImportHook(properties, node, tag, line, "after");
}

void luaXmlProtocol::ImportAttributes(int properties, int node, const std::string& tag, int line)
{
    lua_State* L = m_state;
    luaStackGuard guard(L);
    lua_checkstack(L, 8);
    lua_pushliteral(L, "attributes");
    if (lua_rawget(L, properties) != LUA_TTABLE)
        return;
    const int descriptors = lua_gettop(L);
    luaXmlTree::RawGetField(L, node, "attributes");
    const int attributes = lua_gettop(L);
    // An element without attributes still goes through the descriptors, so that each missing
    // mandatory one is reported.
    const bool hasAttributes = lua_istable(L, attributes);
    const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, descriptors));
    for (lua_Integer i = 1; i <= n; ++i)
    {
        lua_settop(L, attributes);
        lua_rawgeti(L, descriptors, i);
        const int descriptor = lua_gettop(L);
        const std::string name = NameOf(L, descriptor);
        if (name.empty())
        {
            Error(tag, line, "Attribute  is empty");
            continue;
        }
        std::vector<std::string> allowed;
        lua_pushliteral(L, "value");
        const int valueType = lua_rawget(L, descriptor);
        if (valueType == LUA_TSTRING || valueType == LUA_TNUMBER)
        {
            wxArrayString parts;
            // A text lists its choices separated by bars and is trimmed around each: "A | B"
            // allows "A" and "B". A number such as 5 becomes the single choice "5".
            advString::Split(parts, ToWx(Bytes(L, -1)), '|', advString::TRIM_BOTH);
            for (const wxString& part : parts)
                allowed.push_back(FromWx(part));
        }
        else if (valueType == LUA_TTABLE)
        {
            const lua_Integer m = static_cast<lua_Integer>(lua_rawlen(L, -1));
            for (lua_Integer k = 1; k <= m; ++k)
            {
                lua_rawgeti(L, -1, k);
                allowed.push_back(Bytes(L, -1));
                lua_pop(L, 1);
            }
        }
        lua_pop(L, 1);

        std::string value;
        if (hasAttributes)
        {
            lua_pushlstring(L, name.data(), name.size());
            // The exact name is tried first. Only if it is absent and case does not matter is the
            // differently spelled entry copied to the described name and read again.
            if (luaXmlTree::RawGet(L, attributes) == LUA_TNIL && !m_caseSensitive &&
                CopyKeyNoCase(L, attributes, name))
            {
                lua_pop(L, 1);
                lua_pushlstring(L, name.data(), name.size());
                luaXmlTree::RawGet(L, attributes);
            }
            value = Bytes(L, -1);
            lua_pop(L, 1);
        }
        // A missing attribute and one with an empty text are treated alike: an error unless the
        // descriptor says "optional". An optional empty one skips the checks of list and type.
        if (value.empty())
        {
            if (!ReadBool(L, descriptor, "optional", false))
                Error(tag, line, "Attribute " + name + " is empty");
        }
        else if (!allowed.empty())
        {
            bool listed = false;
            for (const std::string& item : allowed)
                listed = listed || SameText(value, item, m_caseSensitive);
            if (!listed)
                Error(tag, line, "Attribute " + name + "=" + value + " Not in " + Join(allowed, "|"));
        }
        else
        {
            lua_pushliteral(L, "type_value");
            lua_rawget(L, descriptor);
            const std::string type = lua_type(L, -1) == LUA_TSTRING ? Bytes(L, -1) : std::string();
            lua_pop(L, 1);
            int32_t integer = 0;
            double decimal = 0;
            // Types other than "integer" and "decimal" are accepted without a check.
            if (type == "integer" && !luaText::ParseInt32(value.data(), value.size(), integer))
                Error(tag, line, "Attribute " + name + "=" + value + " is not a integer");
            else if (type == "decimal" && !luaText::ParseDecimal(value.data(), value.size(), decimal))
                Error(tag, line, "Attribute " + name + "=" + value + " is not a decimal");
        }
    }
}

std::string luaXmlProtocol::ImportContent(int properties, int node, const std::string& tag, int line)
{
    lua_State* L = m_state;
    luaStackGuard guard(L);
    lua_checkstack(L, 8);
    luaXmlTree::RawGetField(L, node, "content");
    // This is the text ImportNode will go on with. The errors below do not clear it, so a refused
    // text is still returned as it stands.
    std::string value = Bytes(L, -1);
    lua_pop(L, 1);
    lua_pushliteral(L, "content");
    switch (lua_rawget(L, properties))
    {
    case LUA_TNIL: break;
    case LUA_TSTRING:
    {
        const std::string kind = Bytes(L, -1);
        int32_t integer = 0;
        double decimal = 0;
        if (kind == "integer")
        {
            // An empty text passes as an integer or a decimal; a description that wants one
            // present can ask for it with "minlen".
            if (!value.empty() && !luaText::ParseInt32(value.data(), value.size(), integer))
                Error(tag, line, "content error : " + value + " is not a integer");
        }
        else if (kind == "decimal")
        {
            if (!value.empty() && !luaText::ParseDecimal(value.data(), value.size(), decimal))
                Error(tag, line, "content error : " + value + " is not a decimal");
        }
        else if (kind != "string")
            Warning(tag, line, "unknown contentType " + kind);
        break;
    }
    case LUA_TTABLE:
    {
        const int list = lua_gettop(L);
        std::vector<std::string> items;
        const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, list));
        for (lua_Integer i = 1; i <= n; ++i)
        {
            lua_rawgeti(L, list, i);
            items.push_back(Bytes(L, -1));
            lua_pop(L, 1);
        }
        for (const std::string& item : items)
            if (SameText(value, item, m_caseSensitive))
                return item;
        Error(tag, line, "content error : " + value + " not in list (" + Join(items, ",") + ")");
        break;
    }
    case LUA_TFUNCTION:
        lua_pushvalue(L, node);
        // The function's result replaces the text. Unlike in ExportContent, a result that is not
        // text is an error, the same as a failed call.
        if (luaTools::Call(L, 1, 1, Silent()) && IsText(L, -1))
            value = Bytes(L, -1);
        else
            Error(tag, line, "call error content function");
        break;
    default: Error(tag, line, "invalid content type "); break;
    }
    return value;
}

void luaXmlProtocol::ImportChildren(int properties, int node, const std::string& tag, int line, int depth)
{
    lua_State* L = m_state;
    luaStackGuard guard(L);
    lua_checkstack(L, 8);
    lua_pushliteral(L, "children");
    if (lua_rawget(L, properties) != LUA_TTABLE)
        return;
    const int descriptions = lua_gettop(L);
    luaXmlTree::RawGetField(L, node, "children");
    const int children = lua_gettop(L);
    // Even without any children the loop runs with a count of 0, so that missing mandatory
    // elements are reported.
    const bool hasChildren = lua_istable(L, children);
    const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, descriptions));
    for (lua_Integer i = 1; i <= n; ++i)
    {
        lua_settop(L, children);
        lua_rawgeti(L, descriptions, i);
        const int description = lua_gettop(L);
        const std::string name = NameOf(L, description);
        if (name.empty())
        {
            Error(tag, line, "children item " + std::to_string(i) + " with empty name");
            continue;
        }
        lua_Integer count = 0;
        if (hasChildren)
        {
            lua_pushlstring(L, name.data(), name.size());
            // The same lookup as for attributes: exact first, then the entry copied from a
            // differently spelled name.
            if (luaXmlTree::RawGet(L, children) == LUA_TNIL && !m_caseSensitive && CopyKeyNoCase(L, children, name))
            {
                lua_pop(L, 1);
                lua_pushlstring(L, name.data(), name.size());
                luaXmlTree::RawGet(L, children);
            }
            if (lua_istable(L, -1))
            {
                const int elements = lua_gettop(L);
                count = luaXmlTree::RawLen(L, elements);
                // Elements are imported in the order of the description, and in file order only
                // among those of the same name; the functions must not expect the file's order
                // between different names.
                for (lua_Integer k = 1; k <= count; ++k)
                {
                    if (luaXmlTree::RawGetI(L, elements, k) == LUA_TTABLE)
                        ImportNode(description, lua_gettop(L), tag, name, depth + 1);
                    lua_pop(L, 1);
                }
            }
        }
        int minimum = 1, maximum = 1;
        const wxString required = GetRequired(description, minimum, maximum);
        // The count is checked after the elements were imported. With the default bounds two
        // elements give "value=1, count=2", reported at the parent's line because a missing
        // element has none.
        if (count < minimum || count > maximum)
            Error(JoinPath(tag, name), line,
                  "required not correct : value=" + (required.empty() ? std::string("1") : FromWx(required)) +
                      ", count=" + std::to_string(count));
    }
}

bool luaXmlProtocol::CallHook(int properties, int node, const std::string& tag, int line, const char* key)
{
    lua_State* L = m_state;
    // On success the function's results stay on the stack for the caller: CallExportHook looks
    // there for a table, CallImportHook throws them away. "properties" and "node" must be absolute
    // indices, as values are pushed before they are used.
    lua_checkstack(L, 6);
    lua_pushstring(L, key);
    const int type = lua_rawget(L, properties);
    std::string function;
    // Having no function under the key is normal and raises no error.
    if (type == LUA_TNIL)
    {
        lua_pop(L, 1);
        return false;
    }
    if (type == LUA_TSTRING)
    {
        function = Bytes(L, -1);
        lua_pop(L, 1);
        // A string names a global function, looked up at the moment of the call, so the function
        // may be defined anywhere before the walk reaches this element.
        if (luaTools::PushGlobal(L, luaKey(function)) != LUA_TFUNCTION)
        {
            lua_pop(L, 1);
            Error(tag, line, std::string(key) + " " + function + " is not a function");
            return false;
        }
    }
    else if (type != LUA_TFUNCTION)
    {
        lua_pop(L, 1);
        Error(tag, line, std::string("invalid type ") + key);
        return false;
    }
    lua_pushvalue(L, node);
    int arguments = 1;
    lua_pushliteral(L, "arg");
    // "arg" is passed as the second argument if it is set: lua_rawget leaves it right above the
    // element, where the call expects it. A value of false is passed too, as only nil counts as
    // absent.
    if (lua_rawget(L, properties) != LUA_TNIL)
        ++arguments;
    else
        lua_pop(L, 1);
    // All results are kept because the number a script returns is not known beforehand.
    if (luaTools::Call(L, arguments, LUA_MULTRET, Silent()))
        return true;
    Error(tag, line,
          function.empty() ? "call error in " + std::string(key)
                           : "call error in " + std::string(key) + " function " + function);
    return false;
}

void luaXmlProtocol::CallImportHook(int properties, int node, const std::string& tag, int line, const char* key)
{
    // The results are not used in an import; without this guard they would pile up above the
    // caller's indices.
    luaStackGuard guard(m_state);
    CallHook(properties, node, tag, line, key);
}

void luaXmlProtocol::ReportIgnored(int node, const std::string& path, const std::string& name, int depth)
{
    lua_State* L = m_state;
    if (depth > kMaxDepth)
        return;
    luaStackGuard guard(L);
    lua_checkstack(L, 8);
    // A true result means the visitor has dealt with the whole subtree, and the lambda has already
    // issued the warnings. Otherwise the walk below does the same on tables.
    if (luaXmlTree::VisitUnchecked(L, node, path, name, [this](const std::string& at, int line, const std::string& tag) {
            Warning(at, line, "tag " + tag + " ignored");
        }))
        return;
    luaXmlTree::RawGetField(L, node, "check");
    const bool visited = lua_toboolean(L, -1);
    lua_pop(L, 1);
    // The walk goes on below an unvisited element, so each of its unmarked descendants gets a
    // warning of its own with its path.
    if (!visited)
        Warning(path, LineOf(L, node), "tag " + name + " ignored");
    if (luaXmlTree::RawGetField(L, node, "children") != LUA_TTABLE)
        return;
    const int children = lua_gettop(L);
    lua_pushnil(L);
    while (luaXmlTree::Next(L, children))
    {
        const int elements = lua_gettop(L);
        if (lua_istable(L, elements))
        {
            // The key lies just under its value. It serves both as the last part of the path and
            // as the tag name in the warnings.
            const std::string key = Bytes(L, elements - 1);
            const std::string childPath = path + "/" + key;
            const lua_Integer n = luaXmlTree::RawLen(L, elements);
            for (lua_Integer k = 1; k <= n; ++k)
            {
                if (luaXmlTree::RawGetI(L, elements, k) == LUA_TTABLE)
                    ReportIgnored(lua_gettop(L), childPath, key, depth + 1);
                lua_pop(L, 1);
            }
        }
        // Only the value is popped; the key has to remain for the next call of Next.
        lua_pop(L, 1);
    }
}
