// The compact tree of a document and the stand-in tables through which
// scripts see it.
//
// The tree: elements in document order (name, line, text, their attributes
// and their children grouped by name, each group a run of element numbers
// in document order), texts and names converted once to the local 8-bit
// set. A stand-in is a table holding only a private key (its kind and number)
// whose metatable, one per kind and tree, leads back to the tree. The tree is
// a userdata whose user values are the cache of stand-ins (weak values: an
// element's table stays the same while someone holds it), the tables made
// plain by a write (held for the state's life) and the four metatables.
#include "luaXmlTree.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "advXmlDocument.h"
#include "advXmlReader.h"
#include "luaTable.h"
#include "luaText.h"

namespace
{
// Private keys (their addresses): the stand-in's code in the stand-in, the
// tree in a stand-in's metatable, the wrapped base functions in the registry.
char kLazyKey;
char kTreeKey;
char kWrappedKey;

enum Kind
{
    kNode = 0,
    kAttributes = 1,
    kChildren = 2,
    kArray = 3,
};

// User values of the tree's userdata.
enum UserValue
{
    kCache = 1,
    kPlain = 2,
    kMetatables = 3, // + kind
    kUserValues = kMetatables + 4,
};

constexpr uint32_t kNoText = UINT32_MAX;

// A node's keys, in the order pairs gives them.
const char* const kNodeKeys[] = {"line", "attributes", "children", "content", "check"};

struct Tree
{
    struct Element
    {
        uint32_t name = 0;
        int32_t line = 0;
        uint32_t text = kNoText;
        uint32_t textLength = 0;
        uint32_t firstAttribute = 0;
        uint32_t attributeCount = 0;
        uint32_t firstGroup = 0;
        uint32_t groupCount = 0;
        bool checked = false;
    };
    struct Attribute
    {
        uint32_t name;
        uint32_t value;
        uint32_t length;
    };
    struct Group
    {
        uint32_t name;
        uint32_t first; // in members
        uint32_t count;
    };

    std::vector<Element> elements;
    std::vector<Attribute> attributes;
    std::vector<Group> groups;
    std::vector<uint32_t> members;
    std::vector<std::string> names;
    std::string texts;
    // Parts made plain by a write; while none is, the stand-ins show the
    // tree as it is.
    size_t plainParts = 0;

    std::string_view Text(uint32_t at, uint32_t length) const { return std::string_view(texts).substr(at, length); }
    const std::string& Name(uint32_t name) const { return names[name]; }

    // The attribute or group of the element named by the text; -1 when none.
    long FindAttribute(const Element& element, std::string_view name) const
    {
        for (uint32_t a = 0; a < element.attributeCount; ++a)
            if (Name(attributes[element.firstAttribute + a].name) == name)
                return a;
        return -1;
    }
    long FindGroup(const Element& element, std::string_view name) const
    {
        for (uint32_t g = 0; g < element.groupCount; ++g)
            if (Name(groups[element.firstGroup + g].name) == name)
                return g;
        return -1;
    }
};

std::string Local(const char* bytes, size_t length)
{
    return luaText::IsAscii(bytes, length) ? std::string(bytes, length) : luaText::UTF8ToLocal(bytes, length);
}

// Builds the tree as the reader goes. Each open element keeps the numbers of
// its children until it closes; they are then grouped by name.
class Builder : public advXmlReader::Handler
{
public:
    explicit Builder(Tree& tree) : m_tree(tree) {}

    bool Start(const char* name, const char** attributes, int line) override
    {
        const auto number = static_cast<uint32_t>(m_tree.elements.size());
        Tree::Element element;
        element.name = Intern(name, std::strlen(name));
        element.line = line;
        element.firstAttribute = static_cast<uint32_t>(m_tree.attributes.size());
        for (const char** a = attributes; *a; a += 2)
        {
            const uint32_t attributeName = Intern(a[0], std::strlen(a[0]));
            const std::string value = Local(a[1], std::strlen(a[1]));
            m_tree.attributes.push_back({attributeName, AddText(value), static_cast<uint32_t>(value.size())});
            ++element.attributeCount;
        }
        m_tree.elements.push_back(element);
        if (!m_open.empty())
            m_open.back().push_back(number);
        m_stack.push_back(number);
        m_open.emplace_back();
        return true;
    }

    void End(const std::string* text) override
    {
        Tree::Element& element = m_tree.elements[m_stack.back()];
        if (text)
        {
            const char* const blanks = " \t\n\v\f\r";
            const size_t first = text->find_first_not_of(blanks);
            const std::string trimmed =
                first == std::string::npos
                    ? std::string()
                    : Local(text->data() + first, text->find_last_not_of(blanks) - first + 1);
            element.text = AddText(trimmed);
            element.textLength = static_cast<uint32_t>(trimmed.size());
        }
        Group(element, m_open.back());
        m_open.pop_back();
        m_stack.pop_back();
    }

private:
    uint32_t Intern(const char* utf8, size_t length)
    {
        std::string name = Local(utf8, length);
        const auto [at, added] = m_names.try_emplace(name, 0);
        if (added)
        {
            at->second = static_cast<uint32_t>(m_tree.names.size());
            m_tree.names.push_back(std::move(name));
            m_groupOf.push_back(UINT32_MAX);
        }
        return at->second;
    }

    uint32_t AddText(const std::string& text)
    {
        const auto at = static_cast<uint32_t>(m_tree.texts.size());
        m_tree.texts += text;
        return at;
    }

    // The children's groups, in the order their names first come; the
    // members of each group in document order.
    void Group(Tree::Element& element, const std::vector<uint32_t>& children)
    {
        element.firstGroup = static_cast<uint32_t>(m_tree.groups.size());
        for (uint32_t child : children)
        {
            const uint32_t name = m_tree.elements[child].name;
            if (m_groupOf[name] == UINT32_MAX)
            {
                m_groupOf[name] = static_cast<uint32_t>(m_tree.groups.size());
                m_tree.groups.push_back({name, 0, 0});
            }
            ++m_tree.groups[m_groupOf[name]].count;
        }
        element.groupCount = static_cast<uint32_t>(m_tree.groups.size()) - element.firstGroup;
        auto first = static_cast<uint32_t>(m_tree.members.size());
        for (uint32_t g = element.firstGroup; g < m_tree.groups.size(); ++g)
        {
            m_tree.groups[g].first = first;
            first += m_tree.groups[g].count;
            m_tree.groups[g].count = 0;
        }
        m_tree.members.resize(first);
        for (uint32_t child : children)
        {
            Tree::Group& group = m_tree.groups[m_groupOf[m_tree.elements[child].name]];
            m_tree.members[group.first + group.count++] = child;
        }
        for (uint32_t g = element.firstGroup; g < m_tree.groups.size(); ++g)
            m_groupOf[m_tree.groups[g].name] = UINT32_MAX;
    }

    Tree& m_tree;
    std::vector<uint32_t> m_stack;
    std::vector<std::vector<uint32_t>> m_open;
    std::vector<uint32_t> m_groupOf; // per name, its group in the element closing
    std::unordered_map<std::string, uint32_t> m_names;
};

// ---------------------------------------------------------------- stand-ins

// A stand-in found on the stack: its tree, whose userdata FindLazy pushed,
// its kind and its number (element, or group for an array).
struct Lazy
{
    Tree* tree = nullptr;
    int treeIndex = 0;
    int kind = kNode;
    uint32_t number = 0;
};

lua_Integer Code(int kind, uint32_t number)
{
    return static_cast<lua_Integer>(number) * 4 + kind;
}

// True (the tree's userdata pushed) when the value at the index is a
// stand-in; nothing pushed otherwise.
bool FindLazy(lua_State* L, int index, Lazy& lazy)
{
    if (lua_type(L, index) != LUA_TTABLE)
        return false;
    index = lua_absindex(L, index);
    if (lua_rawgetp(L, index, &kLazyKey) != LUA_TNUMBER)
    {
        lua_pop(L, 1);
        return false;
    }
    const lua_Integer code = lua_tointeger(L, -1);
    lua_pop(L, 1);
    if (!lua_getmetatable(L, index))
        return false;
    lua_rawgetp(L, -1, &kTreeKey);
    lua_remove(L, -2);
    lazy.tree = static_cast<Tree*>(lua_touserdata(L, -1));
    lazy.treeIndex = lua_gettop(L);
    lazy.kind = static_cast<int>(code & 3);
    lazy.number = static_cast<uint32_t>(code >> 2);
    return lazy.tree != nullptr;
}

// Pushes the table standing for a part of the tree: the one already made
// while someone holds it (or made plain), else a new stand-in.
void PushLazy(lua_State* L, int treeIndex, int kind, uint32_t number)
{
    const lua_Integer code = Code(kind, number);
    lua_getiuservalue(L, treeIndex, kCache);
    if (lua_rawgeti(L, -1, code) == LUA_TTABLE)
    {
        lua_remove(L, -2);
        return;
    }
    lua_pop(L, 1);
    lua_createtable(L, 0, 1);
    lua_pushinteger(L, code);
    lua_rawsetp(L, -2, &kLazyKey);
    lua_getiuservalue(L, treeIndex, kMetatables + kind);
    lua_setmetatable(L, -2);
    lua_pushvalue(L, -1);
    lua_rawseti(L, -3, code);
    lua_remove(L, -2);
}

void PushText(lua_State* L, std::string_view text)
{
    lua_pushlstring(L, text.data(), text.size());
}

// The key at the index as an array position; 0 when it is none.
lua_Integer Position(lua_State* L, int key)
{
    if (lua_type(L, key) != LUA_TNUMBER)
        return 0;
    int exact = 0;
    const lua_Integer i = lua_tointegerx(L, key, &exact);
    return exact ? i : 0;
}

std::string_view KeyText(lua_State* L, int key)
{
    if (lua_type(L, key) != LUA_TSTRING)
        return std::string_view();
    size_t length = 0;
    const char* bytes = lua_tolstring(L, key, &length);
    return std::string_view(bytes, length);
}

// Whether the node has the key of kNodeKeys at k.
bool NodeHas(const Tree::Element& element, int k)
{
    switch (k)
    {
    case 0: return true;
    case 1: return element.attributeCount > 0;
    case 2: return element.groupCount > 0;
    case 3: return element.text != kNoText;
    default: return element.checked;
    }
}

// Pushes the value of the node's key k of kNodeKeys (present).
void PushNodeValue(lua_State* L, const Lazy& lazy, const Tree::Element& element, int k)
{
    switch (k)
    {
    case 0: lua_pushinteger(L, element.line); break;
    case 1: PushLazy(L, lazy.treeIndex, kAttributes, lazy.number); break;
    case 2: PushLazy(L, lazy.treeIndex, kChildren, lazy.number); break;
    case 3: PushText(L, lazy.tree->Text(element.text, element.textLength)); break;
    default: lua_pushboolean(L, 1); break;
    }
}

int NodeKey(std::string_view key)
{
    for (int k = 0; k < 5; ++k)
        if (key == kNodeKeys[k])
            return k;
    return -1;
}

// The value under the key at the index; pushed, its type answered.
int LazyGet(lua_State* L, const Lazy& lazy, int key)
{
    key = lua_absindex(L, key);
    const Tree& tree = *lazy.tree;
    if (lazy.kind == kArray)
    {
        const Tree::Group& group = tree.groups[lazy.number];
        const lua_Integer i = Position(L, key);
        if (i < 1 || i > group.count)
        {
            lua_pushnil(L);
            return LUA_TNIL;
        }
        PushLazy(L, lazy.treeIndex, kNode, tree.members[group.first + static_cast<uint32_t>(i) - 1]);
        return LUA_TTABLE;
    }
    const Tree::Element& element = tree.elements[lazy.number];
    const std::string_view name = KeyText(L, key);
    if (!name.data())
    {
        lua_pushnil(L);
        return LUA_TNIL;
    }
    if (lazy.kind == kNode)
    {
        const int k = NodeKey(name);
        if (k < 0 || !NodeHas(element, k))
        {
            lua_pushnil(L);
            return LUA_TNIL;
        }
        PushNodeValue(L, lazy, element, k);
        return lua_type(L, -1);
    }
    if (lazy.kind == kAttributes)
    {
        const long a = tree.FindAttribute(element, name);
        if (a < 0)
        {
            lua_pushnil(L);
            return LUA_TNIL;
        }
        const Tree::Attribute& attribute = tree.attributes[element.firstAttribute + static_cast<uint32_t>(a)];
        PushText(L, tree.Text(attribute.value, attribute.length));
        return LUA_TSTRING;
    }
    const long g = tree.FindGroup(element, name);
    if (g < 0)
    {
        lua_pushnil(L);
        return LUA_TNIL;
    }
    PushLazy(L, lazy.treeIndex, kArray, element.firstGroup + static_cast<uint32_t>(g));
    return LUA_TTABLE;
}

lua_Integer LazyLen(const Lazy& lazy)
{
    return lazy.kind == kArray ? lazy.tree->groups[lazy.number].count : 0;
}

// The key after the one at the index (nil: the first): key and value
// pushed, true; false at the end, or when the key is not one of the table's.
bool LazyNext(lua_State* L, const Lazy& lazy, int key)
{
    key = lua_absindex(L, key);
    const Tree& tree = *lazy.tree;
    const bool first = lua_isnil(L, key);
    if (lazy.kind == kArray)
    {
        const lua_Integer i = first ? 0 : Position(L, key);
        if ((!first && i < 1) || i >= tree.groups[lazy.number].count)
            return false;
        lua_pushinteger(L, i + 1);
        PushLazy(L, lazy.treeIndex, kNode, tree.members[tree.groups[lazy.number].first + static_cast<uint32_t>(i)]);
        return true;
    }
    const Tree::Element& element = tree.elements[lazy.number];
    const std::string_view name = KeyText(L, key);
    if (!first && !name.data())
        return false;
    if (lazy.kind == kNode)
    {
        int k = first ? 0 : NodeKey(name) + 1;
        if (!first && k == 0)
            return false;
        while (k < 5 && !NodeHas(element, k))
            ++k;
        if (k >= 5)
            return false;
        lua_pushstring(L, kNodeKeys[k]);
        PushNodeValue(L, lazy, element, k);
        return true;
    }
    if (lazy.kind == kAttributes)
    {
        const long a = first ? 0 : tree.FindAttribute(element, name) + 1;
        if (a <= 0 && !first)
            return false;
        if (a >= static_cast<long>(element.attributeCount))
            return false;
        const Tree::Attribute& attribute = tree.attributes[element.firstAttribute + static_cast<uint32_t>(a)];
        PushText(L, tree.Name(attribute.name));
        PushText(L, tree.Text(attribute.value, attribute.length));
        return true;
    }
    const long g = first ? 0 : tree.FindGroup(element, name) + 1;
    if ((g <= 0 && !first) || g >= static_cast<long>(element.groupCount))
        return false;
    const uint32_t group = element.firstGroup + static_cast<uint32_t>(g);
    PushText(L, tree.Name(tree.groups[group].name));
    PushLazy(L, lazy.treeIndex, kArray, group);
    return true;
}

// Turns the stand-in at the index into the plain table it stands for, held
// for the state's life.
void MakePlain(lua_State* L, int table, const Lazy& lazy)
{
    table = lua_absindex(L, table);
    lua_checkstack(L, 6);
    lua_pushnil(L);
    while (LazyNext(L, lazy, lua_gettop(L)))
    {
        lua_remove(L, -3);
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, table);
    }
    lua_pop(L, 1);
    lua_pushnil(L);
    lua_rawsetp(L, table, &kLazyKey);
    lua_pushnil(L);
    lua_setmetatable(L, table);
    lua_getiuservalue(L, lazy.treeIndex, kPlain);
    lua_pushvalue(L, table);
    lua_rawseti(L, -2, Code(lazy.kind, lazy.number));
    lua_pop(L, 1);
    ++lazy.tree->plainParts;
}

void VisitUnchecked(const Tree& tree, uint32_t number, const std::string& path, const std::string& name,
                    const luaXmlTree::UncheckedVisitor& visit)
{
    const Tree::Element& element = tree.elements[number];
    if (!element.checked)
        visit(path, element.line, name);
    for (uint32_t g = 0; g < element.groupCount; ++g)
    {
        const Tree::Group& group = tree.groups[element.firstGroup + g];
        const std::string childPath = path + "/" + tree.Name(group.name);
        for (uint32_t m = 0; m < group.count; ++m)
            VisitUnchecked(tree, tree.members[group.first + m], childPath, tree.Name(group.name), visit);
    }
}

// Sets the key and value on top (popped): "check" on a node is kept in the
// tree; anything else makes the stand-in plain first.
void LazySet(lua_State* L, int table, const Lazy& lazy)
{
    table = lua_absindex(L, table);
    const bool flag = lua_isnil(L, -1) || (lua_isboolean(L, -1) && lua_toboolean(L, -1));
    if (lazy.kind == kNode && flag && KeyText(L, -2) == "check")
    {
        lazy.tree->elements[lazy.number].checked = !lua_isnil(L, -1);
        lua_pop(L, 2);
        return;
    }
    MakePlain(L, table, lazy);
    lua_rawset(L, table);
}

// ---------------------------------------------------------------- metamethods and base functions

int MetaIndex(lua_State* L)
{
    lua_settop(L, 2);
    luaXmlTree::RawGet(L, 1);
    return 1;
}

int MetaNewIndex(lua_State* L)
{
    lua_settop(L, 3);
    luaXmlTree::RawSet(L, 1);
    return 0;
}

int MetaLen(lua_State* L)
{
    lua_pushinteger(L, luaXmlTree::RawLen(L, 1));
    return 1;
}

// next over a stand-in or a plain table (it may turn plain while walked).
int LazyNextFunction(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_settop(L, 2);
    Lazy lazy;
    if (FindLazy(L, 1, lazy))
    {
        if (LazyNext(L, lazy, 2))
            return 2;
        lua_pushnil(L);
        return 1;
    }
    if (lua_next(L, 1))
        return 2;
    lua_pushnil(L);
    return 1;
}

int MetaPairs(lua_State* L)
{
    lua_pushcfunction(L, LazyNextFunction);
    lua_pushvalue(L, 1);
    lua_pushnil(L);
    return 3;
}

int MetaGc(lua_State* L)
{
    static_cast<Tree*>(lua_touserdata(L, 1))->~Tree();
    return 0;
}

// The base functions that bypass metatables, wrapped: on a stand-in they
// act on the table it stands for; otherwise the function itself (the
// upvalue) runs.
int CallOriginal(lua_State* L)
{
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

int WrappedNext(lua_State* L)
{
    Lazy lazy;
    if (FindLazy(L, 1, lazy))
    {
        lua_pop(L, 1);
        return LazyNextFunction(L);
    }
    return CallOriginal(L);
}

int WrappedRawGet(lua_State* L)
{
    Lazy lazy;
    if (FindLazy(L, 1, lazy))
    {
        luaL_checkany(L, 2);
        LazyGet(L, lazy, 2);
        return 1;
    }
    return CallOriginal(L);
}

int WrappedRawSet(lua_State* L)
{
    Lazy lazy;
    if (FindLazy(L, 1, lazy))
    {
        luaL_checkany(L, 3);
        lua_pushvalue(L, 2);
        lua_pushvalue(L, 3);
        LazySet(L, 1, lazy);
        lua_settop(L, 1);
        return 1;
    }
    return CallOriginal(L);
}

int WrappedRawLen(lua_State* L)
{
    Lazy lazy;
    if (FindLazy(L, 1, lazy))
    {
        lua_pushinteger(L, LazyLen(lazy));
        return 1;
    }
    return CallOriginal(L);
}

int WrappedGetMetatable(lua_State* L)
{
    Lazy lazy;
    if (FindLazy(L, 1, lazy))
    {
        lua_pushnil(L);
        return 1;
    }
    return CallOriginal(L);
}

int WrappedSetMetatable(lua_State* L)
{
    Lazy lazy;
    if (FindLazy(L, 1, lazy))
    {
        MakePlain(L, 1, lazy);
        lua_pop(L, 1);
    }
    return CallOriginal(L);
}

// Once per state.
void WrapBaseFunctions(lua_State* L)
{
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kWrappedKey) != LUA_TNIL)
    {
        lua_pop(L, 1);
        return;
    }
    lua_pop(L, 1);
    const struct
    {
        const char* name;
        lua_CFunction function;
    } wrapped[] = {{"next", WrappedNext},         {"rawget", WrappedRawGet},
                   {"rawset", WrappedRawSet},     {"rawlen", WrappedRawLen},
                   {"getmetatable", WrappedGetMetatable}, {"setmetatable", WrappedSetMetatable}};
    for (const auto& w : wrapped)
    {
        if (lua_getglobal(L, w.name) != LUA_TFUNCTION)
        {
            lua_pop(L, 1);
            continue;
        }
        lua_pushcclosure(L, w.function, 1);
        lua_setglobal(L, w.name);
    }
    lua_pushboolean(L, 1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kWrappedKey);
}

// Pushes a new tree's userdata with its cache, its plain tables and its
// metatables.
Tree* PushTree(lua_State* L)
{
    auto* tree = new (lua_newuserdatauv(L, sizeof(Tree), kUserValues - 1)) Tree();
    const int index = lua_gettop(L);
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, MetaGc);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, index);

    lua_newtable(L);
    lua_createtable(L, 0, 1);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_setiuservalue(L, index, kCache);
    lua_newtable(L);
    lua_setiuservalue(L, index, kPlain);
    for (int kind = kNode; kind <= kArray; ++kind)
    {
        lua_createtable(L, 0, 5);
        lua_pushvalue(L, index);
        lua_rawsetp(L, -2, &kTreeKey);
        const luaL_Reg methods[] = {{"__index", MetaIndex},
                                    {"__newindex", MetaNewIndex},
                                    {"__len", MetaLen},
                                    {"__pairs", MetaPairs},
                                    {nullptr, nullptr}};
        luaL_setfuncs(L, methods, 0);
        lua_setiuservalue(L, index, kMetatables + kind);
    }
    return tree;
}
} // namespace

namespace luaXmlTree
{
bool Load(lua_State* L, const wxString& path, const char* encoding, std::string& root, wxString& why)
{
    if (!lua_checkstack(L, 8))
        return false;
    WrapBaseFunctions(L);
    Tree* tree = PushTree(L);
    Builder builder(*tree);
    const int depth = std::min(advXmlDocument::GetMaxDepth(), static_cast<int>(luaTable::kMaxDepth));
    if (!advXmlReader::ReadFile(path, builder, depth, encoding, why) || tree->elements.empty())
    {
        lua_pop(L, 1);
        return false;
    }
    tree->elements.shrink_to_fit();
    tree->attributes.shrink_to_fit();
    tree->groups.shrink_to_fit();
    tree->members.shrink_to_fit();
    tree->texts.shrink_to_fit();
    root = tree->Name(tree->elements[0].name);
    PushLazy(L, lua_gettop(L), kNode, 0);
    lua_remove(L, -2);
    return true;
}

int RawGet(lua_State* L, int table)
{
    table = lua_absindex(L, table);
    Lazy lazy;
    if (!FindLazy(L, table, lazy))
        return lua_rawget(L, table);
    const int type = LazyGet(L, lazy, -2);
    lua_replace(L, -3);
    lua_pop(L, 1);
    return type;
}

int RawGetField(lua_State* L, int table, const char* key)
{
    table = lua_absindex(L, table);
    Lazy lazy;
    if (!FindLazy(L, table, lazy))
    {
        lua_pushstring(L, key);
        return lua_rawget(L, table);
    }
    if (lazy.kind == kNode)
    {
        const Tree::Element& element = lazy.tree->elements[lazy.number];
        const int k = NodeKey(key);
        if (k < 0 || !NodeHas(element, k))
            lua_pushnil(L);
        else
            PushNodeValue(L, lazy, element, k);
    }
    else
    {
        lua_pushstring(L, key);
        LazyGet(L, lazy, -1);
        lua_remove(L, -2);
    }
    lua_remove(L, -2);
    return lua_type(L, -1);
}

int RawGetI(lua_State* L, int table, lua_Integer i)
{
    table = lua_absindex(L, table);
    lua_pushinteger(L, i);
    return RawGet(L, table);
}

lua_Integer RawLen(lua_State* L, int table)
{
    Lazy lazy;
    if (!FindLazy(L, table, lazy))
        return static_cast<lua_Integer>(lua_rawlen(L, table));
    lua_pop(L, 1);
    return LazyLen(lazy);
}

int Next(lua_State* L, int table)
{
    table = lua_absindex(L, table);
    Lazy lazy;
    if (!FindLazy(L, table, lazy))
        return lua_next(L, table);
    const int key = lua_gettop(L) - 1;
    if (!LazyNext(L, lazy, key))
    {
        lua_pop(L, 2);
        return 0;
    }
    // key, tree, next key, value
    lua_remove(L, key);
    lua_remove(L, key);
    return 1;
}

bool VisitUnchecked(lua_State* L, int node, const std::string& path, const std::string& name,
                    const UncheckedVisitor& visit)
{
    Lazy lazy;
    if (!FindLazy(L, node, lazy))
        return false;
    lua_pop(L, 1);
    if (lazy.kind != kNode || lazy.tree->plainParts > 0)
        return false;
    ::VisitUnchecked(*lazy.tree, lazy.number, path, name, visit);
    return true;
}

void RawSet(lua_State* L, int table)
{
    table = lua_absindex(L, table);
    Lazy lazy;
    if (!FindLazy(L, table, lazy))
    {
        lua_rawset(L, table);
        return;
    }
    const int top = lua_gettop(L);
    lua_pushvalue(L, top - 2);
    lua_pushvalue(L, top - 1);
    LazySet(L, table, lazy);
    lua_settop(L, top - 3);
}
} // namespace luaXmlTree
