/*
 * Reads and writes one Lua table, found at m_index on the stack of m_state, through raw accesses.
 * A handle owns its state, borrows a slot on someone else's, or pins the table through a counted
 * entry and a Lua thread; this mode decides what copying and Release do. Getters and setters by
 * key or position push, convert or store, and leave the stack as it was. Methods returning a
 * borrowed sub-table leave it on the stack, and the handle is good only while it stays there.
 * States of dropped owners go to a per-thread pool for later records.
 */
#include "luaTable.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>

#include <lua.hpp>

#include "advCharset.h"
#include "advString.h"
#include "advTools.h"
#include "luaArgs.h"
#include "luaStackGuard.h"
#include "luaTableDetail.h"
#include "luaText.h"
#include "luaTools.h"

using namespace luaTableDetail;

// ---------------------------------------------------------------- keys

luaKey::luaKey(const char* bytes)
    : m_data(bytes ? bytes : ""), m_size(bytes ? std::strlen(bytes) : 0), m_literal(true)
{
}

// A literal ends at its first zero byte, which is what strlen measured. Other keys are pushed with
// their size, so a zero byte inside them is kept.
void luaKey::Push(lua_State* state) const
{
    if (m_literal)
        lua_pushstring(state, m_data);
    else
        lua_pushlstring(state, m_data, m_size);
}

luaKey::luaKey(const wxString& text)
{
    // ASCII characters have the same bytes in CP1252, so such a text needs no conversion.
    if (text.IsAscii())
    {
        const wxScopedCharBuffer ascii = text.ToAscii();
        m_buffer.assign(ascii.data(), ascii.length());
    }
    else
        m_buffer = advCharset::ToCP1252(text);
    // Set last, since m_data points into m_buffer and filling the buffer may move its bytes.
    m_data = m_buffer.data();
    m_size = m_buffer.size();
}

// ---------------------------------------------------------------- raw helpers shared by the record's units

int luaTableDetail::GetGlobalRaw(lua_State* state, const char* name)
{
    // Goes through the registry and reads raw, so a metamethod on the globals table does not run.
    // Removing the globals from under the value leaves exactly one value pushed.
    lua_rawgeti(state, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_pushstring(state, name);
    const int type = lua_rawget(state, -2);
    lua_remove(state, -2);
    return type;
}

void luaTableDetail::SetGlobalRaw(lua_State* state, const char* name)
{
    // Expects the value on top and pops it. After the pushes the stack is value, globals, name,
    // copy of the value; the rawset takes the last two and the final pop the first two.
    lua_rawgeti(state, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_pushstring(state, name);
    lua_pushvalue(state, -3);
    lua_rawset(state, -3);
    lua_pop(state, 2);
}

std::string luaTableDetail::KeyBytes(lua_State* state, int index)
{
    std::string bytes;
    luaText::ValueBytes(state, index, bytes);
    return bytes;
}

namespace
{
// The thread's address, as text, is its entry's key in the pin registry. It stays unique because
// the entry keeps the thread alive.
void PinKey(lua_State* thread, char (&key)[32])
{
    std::snprintf(key, sizeof key, "%p", static_cast<void*>(thread));
}

// Value readers shared by the by-key and by-position getters. Each reads
// the value at the index and never changes the stack.
bool ReadBool(lua_State* L, int i, bool def, bool integerRule)
{
    // Nil gives the default silently; a table, a function or an unreadable text gives it with an
    // assertion. Under integerRule an integer is true only when it is 1, so 2 reads as false.
    // Without the rule 2 is read as text, which knows only 1 and 0, and gives the default.
    switch (lua_type(L, i))
    {
    case LUA_TNIL:
    case LUA_TNONE:
        return def;
    case LUA_TBOOLEAN:
        return lua_toboolean(L, i) != 0;
    case LUA_TNUMBER:
        if (integerRule && lua_isinteger(L, i))
            return lua_tointeger(L, i) == 1;
        [[fallthrough]];
    case LUA_TSTRING:
    {
        const std::string text = KeyBytes(L, i);
        if (text == "true" || text == "1")
            return true;
        if (text == "false" || text == "0")
            return false;
        advTools::Assert(false);
        return def;
    }
    default:
        advTools::Assert(false);
        return def;
    }
}

// An integer value that fits 32 bits, or a text (of a string or float) that
// reads as one. Larger integers are refused rather than cut.
bool ReadIntValue(lua_State* L, int i, int32_t& value)
{
    const int type = lua_type(L, i);
    if (type == LUA_TNUMBER && lua_isinteger(L, i))
    {
        const lua_Integer v = lua_tointeger(L, i);
        if (v < INT32_MIN || v > INT32_MAX)
            return false;
        value = static_cast<int32_t>(v);
        return true;
    }
    if (type != LUA_TNUMBER && type != LUA_TSTRING)
        return false;
    // A float goes through its text form too, so ParseInt32 decides whether it counts as an
    // integer.
    const std::string text = KeyBytes(L, i);
    return luaText::ParseInt32(text.data(), text.size(), value);
}

// An absent value gives def quietly. A value that is present but refused, such as 3000000000,
// which is above INT32_MAX, gives def with an assertion.
int ReadInt(lua_State* L, int i, int def)
{
    const int type = lua_type(L, i);
    if (type == LUA_TNIL || type == LUA_TNONE)
        return def;
    int32_t value = 0;
    return advTools::Assert(ReadIntValue(L, i, value)) ? value : def;
}

double ReadDouble(lua_State* L, int i, double def)
{
    switch (lua_type(L, i))
    {
    case LUA_TNIL:
    case LUA_TNONE:
        return def;
    case LUA_TNUMBER:
        return lua_tonumber(L, i);
    case LUA_TSTRING:
    {
        int isNumber = 0;
        // Lua's own conversion comes first, so "1.5" follows Lua's rules. Only a text it refuses
        // goes on to the decimal comma form.
        const double v = lua_tonumberx(L, i, &isNumber);
        if (isNumber)
            return v;
        std::string text = KeyBytes(L, i);
        const size_t comma = text.find(',');
        // Only the first comma is replaced: "3,25" becomes "3.25", while "1,2,3" becomes "1.2,3"
        // and is left to ParseDecimal to judge.
        if (comma != std::string::npos)
            text[comma] = '.';
        double parsed = 0;
        if (advTools::Assert(luaText::ParseDecimal(text.data(), text.size(), parsed)))
            return parsed;
        return def;
    }
    default:
        advTools::Assert(false);
        return def;
    }
}

// Numbers are accepted as text. A boolean, a table or another kind of value is asserted and gives
// def.
wxString ReadString(lua_State* L, int i, const wxString& def)
{
    switch (lua_type(L, i))
    {
    case LUA_TNIL:
    case LUA_TNONE:
        return def;
    case LUA_TNUMBER:
    case LUA_TSTRING:
        return luaText::ValueText(L, i);
    default:
        advTools::Assert(false);
        return def;
    }
}

// ReadString's text as bytes: nothing for nil and for what is no text.
std::string ReadStringBytes(lua_State* L, int i)
{
    std::string bytes;
    const int type = lua_type(L, i);
    if (type == LUA_TNUMBER || type == LUA_TSTRING)
        luaText::ValueBytes(L, i, bytes);
    else if (type != LUA_TNIL && type != LUA_TNONE)
        advTools::Assert(false);
    return bytes;
}

// The metatable name is the only type tag: T must be the type that handles with this metatable
// hold, because the cast itself checks nothing.
template <class T> T* HandleObject(lua_State* L, int i, const char* metatable)
{
    return static_cast<T*>(luaTools::TestHandle(L, i, metatable));
}
} // namespace

// ---------------------------------------------------------------- construction and lifetime

luaTable::luaTable(int reserve) : m_reserve(reserve)
{
    // A reserve of 0 makes a handle without a state, on which Ready fails. Any other value opens a
    // state at once.
    if (reserve != 0)
        OpenOwnState();
}

// Wraps a table that already lies on a caller's stack. A pinned handle no longer depends on that
// slot; a borrowed one is good only while the table stays there.
luaTable::luaTable(lua_State* state, int index, bool pin, int reserve) : m_reserve(reserve)
{
    if (!advTools::Assert(state != nullptr))
        return;
    if (pin)
        Pin(state, index);
    else
    {
        m_mode = ModeBorrowed;
        m_state = state;
        // A relative index is made absolute because later pushes would shift it: with 5 values on
        // the stack, -1 becomes 5. The registry and other pseudo-indices are kept as they are.
        m_index = index <= 0 && index > LUA_REGISTRYINDEX ? index + lua_gettop(state) + 1 : index;
        advTools::Assert(lua_type(state, m_index) == LUA_TTABLE);
    }
    if (m_state && reserve > 0)
        advTools::Assert(lua_checkstack(m_state, reserve));
}

// For a slot already known to be right: no check and no stack growth. PushCopy also uses it, with
// a null state, as its failure result.
luaTable::luaTable(lua_State* state, int absIndex, int reserve, BorrowTag)
    : m_mode(ModeBorrowed), m_state(state), m_reserve(reserve), m_index(absIndex)
{
}

// Copies the local variables of the function at a call level into a new table with a state of its
// own. A null state or a level that does not exist leaves that table empty.
luaTable::luaTable(lua_State* state, int level) : m_reserve(kReserve)
{
    if (!OpenOwnState() || !state)
        return;
    lua_Debug ar;
    if (!lua_getstack(state, level, &ar))
        return;
    for (int n = 1;; ++n)
    {
        if (!lua_checkstack(state, 4))
            break;
        // Locals are numbered from 1, and null marks the end with nothing pushed. Two active
        // locals of the same name share one key, so the later one, which hides the other in Lua
        // too, wins unless it is nil.
        const char* name = lua_getlocal(state, &ar, n);
        if (!name)
            break;
        // Names in parentheses are the interpreter's own slots, not variables.
        if (name[0] != '(')
        {
            CheckStack(3);
            const int type = lua_type(state, -1);
            switch (type)
            {
            case LUA_TNIL:
                break;
            case LUA_TBOOLEAN:
            case LUA_TNUMBER:
            case LUA_TSTRING:
            {
                lua_pushstring(m_state, name);
                size_t length = 0;
                if (type == LUA_TSTRING)
                {
                    const char* bytes = lua_tolstring(state, -1, &length);
                    lua_pushlstring(m_state, bytes, length);
                }
                else if (type == LUA_TBOOLEAN)
                    lua_pushboolean(m_state, lua_toboolean(state, -1));
                else if (lua_isinteger(state, -1))
                    lua_pushinteger(m_state, lua_tointeger(state, -1));
                else
                    lua_pushnumber(m_state, lua_tonumber(state, -1));
                lua_rawset(m_state, m_index);
                break;
            }
            case LUA_TTABLE:
            {
                const int top = lua_gettop(m_state);
                lua_pushstring(m_state, name);
                lua_newtable(m_state);
                // The copy is built above its name, at top + 2, and stored only when complete.
                // After a failure the settop below drops the name and the partial table.
                if (advTools::Assert(CopyTable(state, lua_gettop(state), m_state, top + 2, 0, 1)))
                    lua_rawset(m_state, m_index);
                lua_settop(m_state, top);
                break;
            }
            default:
                // Functions, userdata and threads are not carried over to the other state: they
                // are asserted and left out.
                advTools::Assert(false);
                break;
            }
        }
        lua_pop(state, 1);
    }
}

luaTable::luaTable(const luaTable& other)
{
    CopyHandle(other);
}

luaTable& luaTable::operator=(const luaTable& other)
{
    if (this != &other)
    {
        // The new contents are taken before the old ones are released by the temporary's
        // destructor. For two handles on one pin the counter goes 2, 3, 2 and so does not touch
        // zero on the way.
        luaTable copy(other);
        std::swap(m_mode, copy.m_mode);
        std::swap(m_state, copy.m_state);
        std::swap(m_reserve, copy.m_reserve);
        std::swap(m_index, copy.m_index);
    }
    return *this;
}

// Takes over a state or a pin reference without touching the counter. The source becomes an owner
// without a state, on which Release has nothing to free.
luaTable::luaTable(luaTable&& other) noexcept
    : m_mode(other.m_mode), m_state(other.m_state), m_reserve(other.m_reserve), m_index(other.m_index)
{
    other.m_mode = ModeOwn;
    other.m_state = nullptr;
    other.m_index = 0;
}

luaTable& luaTable::operator=(luaTable&& other) noexcept
{
    // Without this test a handle moved onto itself would release its own table first.
    if (this != &other)
    {
        Release();
        m_mode = std::exchange(other.m_mode, ModeOwn);
        m_state = std::exchange(other.m_state, nullptr);
        m_reserve = other.m_reserve;
        m_index = std::exchange(other.m_index, 0);
    }
    return *this;
}

luaTable::~luaTable()
{
    Release();
}

void luaTable::CopyHandle(const luaTable& other)
{
    m_state = other.m_state;
    m_reserve = other.m_reserve;
    m_index = other.m_index;
    // Ownership is not shared: the copy of an owner only borrows and must not outlive it, because
    // the owner's Release closes or recycles the state. A pinned copy holds a reference of its own
    // instead.
    m_mode = other.m_mode == ModeOwn ? ModeBorrowed : other.m_mode;
    if (!m_state)
        m_mode = ModeOwn;
    else if (m_mode == ModePinned)
        SetRefCounter(GetRefCounter() + 1);
}

namespace
{
// Records with a state of their own are made and dropped many times a second
// (each message on the bus is one, often several). A new state costs far
// more than emptying one: each thread keeps a few states of dropped records,
// emptied as they are given back, for its next records. A state is closed
// instead when its record changed what emptying does not put back (the
// allocator, a hook, a running coroutine) or when it keeps more memory than
// a small record needs.
class SpareStates
{
public:
    // Per thread, not for the whole process: with kMaxKiB, a thread keeps about 8 times 64, or
    // 512, KiB at most.
    static constexpr size_t kKept = 8;
    static constexpr int kMaxKiB = 64;

    SpareStates() = default;
    SpareStates(const SpareStates&) = delete;
    SpareStates& operator=(const SpareStates&) = delete;
    ~SpareStates()
    {
        for (size_t i = 0; i < m_count; ++i)
            lua_close(m_states[i]);
        m_count = 0;
        s_gone = true;
    }

    // Hands out the state given back last. The result can be null when a new state cannot be made,
    // which OpenOwnState checks.
    lua_State* Take()
    {
        if (m_count > 0)
            return m_states[--m_count];
        return luaL_newstate();
    }

    void Give(lua_State* state)
    {
        // The cheap tests come first, so a state is emptied only when the pool has a place for it.
        if (s_gone || m_count >= kKept || !Empty(state))
            lua_close(state);
        else
            m_states[m_count++] = state;
    }

    // The thread's spares; after they were destroyed (the thread ends),
    // records close their states.
    static SpareStates* Get()
    {
        thread_local SpareStates spares;
        return s_gone ? nullptr : &spares;
    }

private:
    // The state as a new one stands, but for the memory its strings and
    // stack keep: nothing on the stack, no global, nothing in the registry
    // but its two fixed entries, no metatable of a plain type. The garbage
    // is collected now, which runs the finalizers closing would have run.
    static bool Empty(lua_State* L)
    {
        // What a new state starts with.
        struct Fresh
        {
            lua_Alloc allocator = nullptr;
            void* data = nullptr;
            lua_CFunction panic = nullptr;
        };
        // Built once, from a throwaway state. If that state cannot be made, the allocator stays
        // null and Empty refuses every state, which Give then closes.
        static const Fresh fresh = [] {
            Fresh made;
            if (lua_State* state = luaL_newstate())
            {
                made.allocator = lua_getallocf(state, &made.data);
                // lua_atpanic returns the previous function, so setting null is a way to read the
                // default one. The state is closed right after.
                made.panic = lua_atpanic(state, nullptr);
                lua_close(state);
            }
            return made;
        }();
        void* data = nullptr;
        if (!fresh.allocator || lua_status(L) != LUA_OK || lua_gethook(L) != nullptr ||
            lua_getallocf(L, &data) != fresh.allocator || data != fresh.data)
            return false;
        lua_settop(L, 0);
        lua_atpanic(L, fresh.panic);
        lua_pushglobaltable(L);
        // A keep of 0 spares no integer key, so every global goes.
        ClearTable(L, 1, 0, false);
        lua_pushnil(L);
        lua_setmetatable(L, 1);
        lua_pop(L, 1);
        // The metatables one value holds for its whole type.
        lua_pushnil(L);
        lua_pushboolean(L, 0);
        lua_pushlightuserdata(L, nullptr);
        lua_pushinteger(L, 0);
        lua_pushliteral(L, "");
        lua_pushcfunction(L, NoValue);
        lua_pushthread(L);
        // Values of seven types, nil to thread, sit at 1 to 7, and the count must follow the
        // pushes above. Setting nil on one clears the metatable of its whole type. Tables and full
        // userdata carry their own and need no entry.
        for (int i = 1; i <= 7; ++i)
        {
            lua_pushnil(L);
            lua_setmetatable(L, i);
        }
        lua_settop(L, 0);
        // A record may have stopped the collector; the next record must not inherit that.
        if (!lua_gc(L, LUA_GCISRUNNING))
            lua_gc(L, LUA_GCRESTART);
        // Finalizers find their values' kinds by the metatables the registry
        // names: what the record dropped is collected while they are still
        // there, then what only the registry's references held, and the
        // registry's names go last.
        lua_gc(L, LUA_GCCOLLECT);
        lua_pushvalue(L, LUA_REGISTRYINDEX);
        // Integer keys up to LUA_RIDX_LAST hold the main thread and the globals and are kept. This
        // pass removes the other integer keys, where luaL_ref puts its references; the next pass
        // takes the named ones.
        if (ClearTable(L, 1, LUA_RIDX_LAST, true))
            lua_gc(L, LUA_GCCOLLECT);
        const bool named = ClearTable(L, 1, LUA_RIDX_LAST, false);
        lua_pop(L, 1);
        // A plain record's registry holds its two fixed entries only: what
        // the first collection finalized goes with the next one.
        if (named)
            lua_gc(L, LUA_GCCOLLECT);
        // What is still in use after the collections decides: above the limit the state is
        // refused, and Give closes it.
        return lua_gc(L, LUA_GCCOUNT) <= kMaxKiB;
    }

    // Only stands for the function type in Empty's metatable loop.
    static int NoValue(lua_State*) { return 0; }

    // Every key of the table at `index` removed (only the integer ones when
    // `integers`) but the integer keys 1 to `keep`; true when one was.
    static bool ClearTable(lua_State* L, int index, lua_Integer keep, bool integers)
    {
        bool removed = false;
        lua_pushnil(L);
        // Lua lets a walk set existing fields to nil but not add new ones, which is why one pass
        // can clear the table.
        while (lua_next(L, index))
        {
            lua_pop(L, 1);
            const bool integer = lua_isinteger(L, -1);
            // With keep 2 and integers set, keys 1 and 2 and the text key "x" stay, and key 3
            // goes.
            if ((integer && lua_tointeger(L, -1) >= 1 && lua_tointeger(L, -1) <= keep) || (integers && !integer))
                continue;
            // A copy of the key is used for the write, since lua_next needs the original to go on.
            lua_pushvalue(L, -1);
            lua_pushnil(L);
            lua_rawset(L, index);
            removed = true;
        }
        return removed;
    }

    lua_State* m_states[kKept] = {};
    size_t m_count = 0;
    // Kept apart from the pool object, because it is still read after that object has been
    // destroyed.
    static inline thread_local bool s_gone = false;
};
} // namespace

// Can be called again at no cost, as the state is null afterwards. A borrowed handle leaves the
// table on the stack where it found it.
void luaTable::Release()
{
    if (m_state)
    {
        if (m_mode == ModeOwn)
        {
            if (SpareStates* spares = SpareStates::Get())
                spares->Give(m_state);
            else
                lua_close(m_state);
        }
        else if (m_mode == ModePinned)
            ReleasePinned(m_state);
    }
    m_state = nullptr;
    m_index = 0;
    m_mode = ModeOwn;
}

void luaTable::ReleasePinned(lua_State* thread)
{
    // The thread's stack: 1 the pin registry, 2 the entry, 3 the table.
    if (!advTools::Assert(lua_type(thread, 1) == LUA_TTABLE && lua_type(thread, 2) == LUA_TTABLE) ||
        !lua_checkstack(thread, 3))
        return;
    lua_pushliteral(thread, "ref_counter");
    lua_rawget(thread, 2);
    const lua_Integer count = lua_tointeger(thread, -1);
    lua_pop(thread, 1);
    // Handles on one pin share the entry, so all but the last only lower the count.
    if (count > 1)
    {
        lua_pushliteral(thread, "ref_counter");
        lua_pushinteger(thread, count - 1);
        lua_rawset(thread, 2);
        return;
    }
    // Last handle: the entry goes, the collector takes the thread and table.
    char key[32];
    PinKey(thread, key);
    lua_pushstring(thread, key);
    lua_pushnil(thread);
    // After this the entry no longer holds the thread, so it must not be used again; Release drops
    // its pointer right after.
    lua_rawset(thread, 1);
}

bool luaTable::OpenOwnState()
{
    // The previous state goes first, so handles that borrowed from it are no longer valid.
    Release();
    SpareStates* spares = SpareStates::Get();
    lua_State* state = spares ? spares->Take() : luaL_newstate();
    if (!advTools::Assert(state != nullptr))
        return false;
    m_mode = ModeOwn;
    m_state = state;
    if (m_reserve > 0)
        advTools::Assert(lua_checkstack(state, m_reserve));
    // Room for a record's usual fields from the start: no growing field by field.
    lua_createtable(state, 0, kRecordFields);
    m_index = lua_gettop(state);
    // New and pooled states both have an empty stack, which puts the record at index 1. Clear
    // relies on that.
    advTools::Assert(m_index == 1 && lua_istable(state, 1));
    return true;
}

// Makes an entry with the table, a new Lua thread and a counter of 1, and stores it in a global
// registry under the thread's address. The registry keeps the thread alive, and the thread's stack
// carries the table, so the handle no longer depends on the caller's stack.
bool luaTable::Pin(lua_State* state, int index)
{
    Release();
    if (!advTools::Assert(state != nullptr && lua_type(state, index) == LUA_TTABLE))
        return false;
    // Made absolute before the pushes below, which would shift a negative index.
    index = lua_absindex(state, index);
    const int top = lua_gettop(state);
    if (!advTools::Assert(lua_checkstack(state, 6)))
        return false;
    // The first pin in a state creates the registry. A value of another type under that name is
    // replaced.
    if (GetGlobalRaw(state, kPinRegistry) != LUA_TTABLE)
    {
        lua_pop(state, 1);
        lua_newtable(state);
        // SetGlobalRaw pops its value, so a second reference keeps the registry on the stack.
        lua_pushvalue(state, -1);
        SetGlobalRaw(state, kPinRegistry);
    }
    const int registry = lua_gettop(state);
    lua_newtable(state);
    const int entry = lua_gettop(state);
    lua_State* thread = lua_newthread(state);
    char key[32];
    PinKey(thread, key);
    lua_pushliteral(state, "thread");
    lua_pushvalue(state, -2);
    lua_rawset(state, entry);
    lua_pushliteral(state, "table");
    lua_pushvalue(state, index);
    lua_rawset(state, entry);
    lua_pushliteral(state, "ref_counter");
    lua_pushinteger(state, 1);
    lua_rawset(state, entry);
    lua_pushstring(state, key);
    lua_pushvalue(state, entry);
    lua_rawset(state, registry);
    // The stack may be cut only now: until the entry was stored in the registry, these slots alone
    // kept the thread from being collected.
    lua_settop(state, top);

    // The thread holds, for the handle's whole life: the registry, the
    // entry and the table.
    advTools::Assert(lua_checkstack(thread, m_reserve > 0 ? m_reserve : LUA_MINSTACK));
    // The thread shares its globals with the state it came from, so it finds the same registry.
    // ReleasePinned and the counter methods address slots 1 and 2 by number, so the order of these
    // pushes must not change.
    advTools::Assert(GetGlobalRaw(thread, kPinRegistry) == LUA_TTABLE);
    lua_pushstring(thread, key);
    advTools::Assert(lua_rawget(thread, 1) == LUA_TTABLE);
    lua_pushliteral(thread, "table");
    advTools::Assert(lua_rawget(thread, 2) == LUA_TTABLE);
    m_mode = ModePinned;
    m_state = thread;
    m_index = lua_gettop(thread);
    advTools::Assert(m_index == 3);
    return true;
}

// Pushes the table pinned under the given thread, or nil with an assertion when there is no such
// entry. Without a state or stack room nothing is pushed.
void luaTable::PushPinnedTable(lua_State* thread)
{
    if (!m_state || !CheckStack(3))
        return;
    advTools::Assert(thread != m_state);
    char key[32];
    PinKey(thread, key);
    if (GetGlobalRaw(m_state, kPinRegistry) == LUA_TTABLE)
    {
        lua_pushstring(m_state, key);
        if (lua_rawget(m_state, -2) == LUA_TTABLE)
        {
            lua_pushliteral(m_state, "table");
            lua_rawget(m_state, -2);
            // Registry, entry and table are on the stack. The table moves into the registry's slot
            // and the pop takes the entry, which leaves one value.
            lua_replace(m_state, -3);
            lua_pop(m_state, 1);
            return;
        }
        lua_pop(m_state, 1);
    }
    lua_pop(m_state, 1);
    advTools::Assert(false);
    lua_pushnil(m_state);
}

// Slot 2 is the entry common to all handles of this pin, so each of them reads the same count. A
// handle that is not pinned gives 0 with an assertion.
int luaTable::GetRefCounter()
{
    if (!advTools::Assert(m_state && m_mode == ModePinned && lua_type(m_state, 2) == LUA_TTABLE))
        return 0;
    lua_pushliteral(m_state, "ref_counter");
    lua_rawget(m_state, 2);
    const int count = static_cast<int>(lua_tointeger(m_state, -1));
    lua_pop(m_state, 1);
    return count;
}

void luaTable::SetRefCounter(int count)
{
    if (!advTools::Assert(m_state && m_mode == ModePinned && lua_type(m_state, 2) == LUA_TTABLE) ||
        !lua_checkstack(m_state, 2))
        return;
    lua_pushliteral(m_state, "ref_counter");
    lua_pushinteger(m_state, count);
    lua_rawset(m_state, 2);
}

// Gives back the whole state and opens another, so globals and registry entries made through this
// record go as well.
bool luaTable::Reset()
{
    if (!advTools::Assert(m_state && m_mode == ModeOwn))
        return false;
    return OpenOwnState();
}

bool luaTable::Clear(int fields)
{
    if (!advTools::Assert(m_state && m_mode == ModeOwn && m_index == 1))
        return false;
    // Keeps the state with its globals and registry and replaces only the table. The new one lands
    // in slot 1 again, so m_index stays right; anything else on the stack is dropped.
    lua_settop(m_state, 0);
    lua_createtable(m_state, 0, fields);
    return true;
}

// Same as Reset, but a borrowed or pinned handle is an expected case here and answers false
// without an assertion.
bool luaTable::ResetIfOwner()
{
    if (!m_state || m_mode != ModeOwn)
        return false;
    return OpenOwnState();
}

// ---------------------------------------------------------------- common steps

bool luaTable::Ready()
{
    // Asks again on each call whether the slot still holds a table, since a pop past it by the
    // caller would leave m_index pointing at nothing or at another value.
    return advTools::Assert(m_state && m_index != 0 && lua_type(m_state, m_index) == LUA_TTABLE);
}

bool luaTable::CheckStack(int n)
{
    if (!m_state)
        return false;
    // A reserve below 1 means that no height is tracked, and Lua is asked each time.
    if (m_reserve < 1)
        return advTools::Assert(lua_checkstack(m_state, n));
    if (lua_gettop(m_state) + n >= m_reserve)
    {
        // Grows by the larger of n and the reserve, so the reserve at least doubles: with reserve
        // 20, a top of 18 and n 3, 21 reaches the limit and the reserve becomes 40.
        m_reserve += n > m_reserve ? n : m_reserve;
        return advTools::Assert(lua_checkstack(m_state, m_reserve));
    }
    return true;
}

// Leaves the value on the stack for the caller to pop and returns its type. m_index must be
// absolute here, as the key has already been pushed when it is used.
int luaTable::PushKeyValue(const luaKey& key)
{
    CheckStack(2);
    key.Push(m_state);
    return lua_rawget(m_state, m_index);
}

int luaTable::PushItem(int i)
{
    CheckStack(1);
    return lua_rawgeti(m_state, m_index, i);
}

void luaTable::StoreTop(const luaKey& key)
{
    CheckStack(2);
    key.Push(m_state);
    // rawset wants the key below the value, so the key pushed last is moved under it. Both are
    // popped by the store.
    lua_insert(m_state, -2);
    lua_rawset(m_state, m_index);
}

bool luaTable::InArray(int i)
{
    if (!Ready())
        return false;
    // Positions start at 1 and end at the raw length. One past the end is refused: appending is
    // left to the Insert methods.
    return advTools::Assert(i >= 1 && static_cast<lua_Unsigned>(i) <= lua_rawlen(m_state, m_index));
}

// Turns the value on top into a borrowed handle, without popping it. A miss is asserted and gives
// a handle on this same table, so what the caller then writes lands in the parent.
luaTable luaTable::SubTableOnTop(bool found)
{
    if (found)
        return luaTable(m_state, lua_gettop(m_state), m_reserve, BorrowTag{});
    advTools::Assert(false);
    return luaTable(*this);
}

// The table must be on top. Pin leaves the stack as it was, so the caller still has to remove it.
luaTable luaTable::PinTop()
{
    luaTable pinned;
    pinned.m_reserve = m_reserve;
    pinned.Pin(m_state, -1);
    return pinned;
}

// ---------------------------------------------------------------- reading by key

#define LUATABLE_READ_KEY(def, expr)                                                                            \
    if (!Ready())                                                                                               \
        return def;                                                                                             \
    PushKeyValue(key);                                                                                          \
    auto result = (expr);                                                                                       \
    lua_pop(m_state, 1);                                                                                        \
    return result

// The macro returns from the method itself: def when the handle is not ready, else the value
// converted before the pop, while it is still on the stack. The last argument turns on the integer
// rule, by which 2 reads as false.
bool luaTable::GetBool(const luaKey& key, bool def)
{
    LUATABLE_READ_KEY(def, ReadBool(m_state, -1, def, true));
}

int luaTable::GetInt(const luaKey& key, int def)
{
    LUATABLE_READ_KEY(def, ReadInt(m_state, -1, def));
}

double luaTable::GetDouble(const luaKey& key, double def)
{
    LUATABLE_READ_KEY(def, ReadDouble(m_state, -1, def));
}

wxString luaTable::GetString(const luaKey& key, const wxString& def)
{
    LUATABLE_READ_KEY(def, ReadString(m_state, -1, def));
}

// There is no default to pass: an absent key gives an empty string, like an empty text.
std::string luaTable::GetStringBytes(const luaKey& key)
{
    LUATABLE_READ_KEY(std::string(), ReadStringBytes(m_state, -1));
}

// An absent key is asserted too, since nil is no light userdata; GetInt and GetString would take
// their default quietly.
void* luaTable::GetLightUserData(const luaKey& key)
{
    LUATABLE_READ_KEY(nullptr, advTools::Assert(lua_islightuserdata(m_state, -1)) ? lua_touserdata(m_state, -1)
                                                                                   : nullptr);
}

// Expects the bare pointer form, a light userdata. GetSqlTable reads the form that goes through
// luaTools.
sqlTable* luaTable::GetSqlTablePointer(const luaKey& key)
{
    sqlTable* table = nullptr;
    if (!Ready())
        return nullptr;
    PushKeyValue(key);
    if (lua_islightuserdata(m_state, -1))
        table = SqlTableOf(lua_touserdata(m_state, -1));
    lua_pop(m_state, 1);
    advTools::Assert(table != nullptr);
    return table;
}

void* luaTable::GetUserData(const luaKey& key, const char* metatableName)
{
    LUATABLE_READ_KEY(nullptr, luaTools::TestUserData(m_state, -1, metatableName));
}

sqlTable* luaTable::GetSqlTableGC(const luaKey& key, bool& collected)
{
    // Cleared before the first return, so the caller does not read an old value when the handle is
    // not ready.
    collected = false;
    if (!Ready())
        return nullptr;
    PushKeyValue(key);
    sqlTable* table = luaTools::CheckSqlTableGC(m_state, -1, collected);
    lua_pop(m_state, 1);
    advTools::Assert(table != nullptr);
    return table;
}

// Drops the collected flag; use GetSqlTableGC where that answer matters.
sqlTable* luaTable::GetSqlTable(const luaKey& key)
{
    bool collected = false;
    return GetSqlTableGC(key, collected);
}

sqlBase* luaTable::GetSqlBase(const luaKey& key)
{
    LUATABLE_READ_KEY(nullptr, luaTools::CheckSqlBase(m_state, -1));
}

advXmlDocument* luaTable::GetXmlDocument(const luaKey& key)
{
    LUATABLE_READ_KEY(nullptr, luaTools::CheckXmlDocument(m_state, -1));
}

wxXmlNode* luaTable::GetXmlNode(const luaKey& key)
{
    LUATABLE_READ_KEY(nullptr, luaTools::CheckXmlNode(m_state, -1));
}

wxObject* luaTable::GetWnd(const luaKey& key)
{
    LUATABLE_READ_KEY(nullptr, HandleObject<wxObject>(m_state, -1, luaTools::kMetaWnd));
}

// LUA_TNIL stands both for an absent key and for a handle that is not ready.
int luaTable::GetType(const luaKey& key)
{
    LUATABLE_READ_KEY(LUA_TNIL, lua_type(m_state, -1));
}

wxString luaTable::GetTypeName(const luaKey& key)
{
    return TypeName(GetType(key));
}

// Counts the sequence part only: a sub-table with nothing but named fields gives 0, as does a
// value that is no table.
int luaTable::GetTableCount(const luaKey& key)
{
    LUATABLE_READ_KEY(0, lua_istable(m_state, -1) ? static_cast<int>(lua_rawlen(m_state, -1)) : 0);
}

// ---------------------------------------------------------------- reading by position

#define LUATABLE_READ_AT(def, expr)                                                                             \
    if (!InArray(i))                                                                                            \
        return def;                                                                                             \
    PushItem(i);                                                                                                \
    auto result = (expr);                                                                                       \
    lua_pop(m_state, 1);                                                                                        \
    return result

// A position outside 1 to the length is asserted and gives def. The integer rule is off, so an
// integer of 2 gives def here, where GetBool gives false.
bool luaTable::GetBoolAt(int i, bool def)
{
    LUATABLE_READ_AT(def, ReadBool(m_state, -1, def, false));
}

int luaTable::GetIntAt(int i, int def)
{
    LUATABLE_READ_AT(def, ReadInt(m_state, -1, def));
}

double luaTable::GetDoubleAt(int i, double def)
{
    LUATABLE_READ_AT(def, ReadDouble(m_state, -1, def));
}

wxString luaTable::GetStringAt(int i, const wxString& def)
{
    // A nil within the length is a hole in the list and is asserted here; ReadString alone would
    // take the default without a word.
    LUATABLE_READ_AT(def, advTools::Assert(!lua_isnil(m_state, -1)) ? ReadString(m_state, -1, def) : def);
}

void* luaTable::GetLightUserDataAt(int i)
{
    LUATABLE_READ_AT(nullptr, advTools::Assert(lua_islightuserdata(m_state, -1)) ? lua_touserdata(m_state, -1)
                                                                                  : nullptr);
}

sqlTable* luaTable::GetSqlTablePointerAt(int i)
{
    LUATABLE_READ_AT(nullptr,
                     advTools::Assert(lua_islightuserdata(m_state, -1)) ? SqlTableOf(lua_touserdata(m_state, -1))
                                                                        : nullptr);
}

wxXmlNode* luaTable::GetXmlNodeAt(int i)
{
    LUATABLE_READ_AT(nullptr, luaTools::CheckXmlNode(m_state, -1));
}

int luaTable::GetTableCountAt(int i)
{
    LUATABLE_READ_AT(0, lua_istable(m_state, -1) ? static_cast<int>(lua_rawlen(m_state, -1)) : 0);
}

// No miss is asserted: a bad position, an element that is no table and a field that is neither
// text nor number all give def.
wxString luaTable::GetStringOfTableAt(int i, const luaKey& key, const wxString& def)
{
    if (!m_state || lua_type(m_state, m_index) != LUA_TTABLE || i < 1 ||
        static_cast<lua_Unsigned>(i) > lua_rawlen(m_state, m_index))
        return def;
    // The returns below leave one or two values on the stack. The guard removes them after the
    // result has been built.
    luaStackGuard guard(m_state);
    CheckStack(3);
    if (lua_rawgeti(m_state, m_index, i) != LUA_TTABLE)
        return def;
    key.Push(m_state);
    const int type = lua_rawget(m_state, -2);
    if (type != LUA_TNUMBER && type != LUA_TSTRING)
        return def;
    return luaText::ValueText(m_state, -1);
}

bool luaTable::IsTableAt(int i)
{
    // The upper end needs no test, because a raw read past it gives nil.
    if (!m_state || lua_type(m_state, m_index) != LUA_TTABLE || i < 1)
        return false;
    CheckStack(1);
    const bool table = lua_rawgeti(m_state, m_index, i) == LUA_TTABLE;
    lua_pop(m_state, 1);
    return table;
}

// ---------------------------------------------------------------- type tests

#define LUATABLE_TEST_KEY(expr)                                                                                 \
    if (!m_state || lua_type(m_state, m_index) != LUA_TTABLE)                                                   \
        return false;                                                                                           \
    const int type = PushKeyValue(key);                                                                         \
    (void)type;                                                                                                 \
    const bool result = (expr);                                                                                 \
    lua_pop(m_state, 1);                                                                                        \
    return result

bool luaTable::IsNil(const luaKey& key)
{
    // Tested ahead of the macro, which would answer false for a handle without a table, where
    // nothing can be read and nil is the answer.
    if (!m_state || lua_type(m_state, m_index) != LUA_TTABLE)
        return true;
    LUATABLE_TEST_KEY(type == LUA_TNIL);
}

bool luaTable::IsBool(const luaKey& key)
{
    LUATABLE_TEST_KEY(type == LUA_TBOOLEAN);
}

// lua_isnumber also accepts a string that converts, so "12" counts as a number.
bool luaTable::IsNumber(const luaKey& key)
{
    LUATABLE_TEST_KEY(lua_isnumber(m_state, -1) != 0);
}

// True exactly when TryGetInt would succeed: a text that reads as an integer counts, an integer
// beyond 32 bits does not.
bool luaTable::IsInteger(const luaKey& key)
{
    int32_t value = 0;
    return TryGetInt(key, value);
}

// value is written only on success, and a refusal is not asserted, which suits fields that may
// hold anything.
bool luaTable::TryGetInt(const luaKey& key, int32_t& value)
{
    int32_t read = 0;
    if (!m_state || lua_type(m_state, m_index) != LUA_TTABLE)
        return false;
    PushKeyValue(key);
    const bool result = ReadIntValue(m_state, -1, read);
    lua_pop(m_state, 1);
    if (result)
        value = read;
    return result;
}

// Stricter than GetBool: 1 or "true" is refused, and value then keeps what it had.
bool luaTable::TryGetBool(const luaKey& key, bool& value)
{
    if (!m_state || lua_type(m_state, m_index) != LUA_TTABLE)
        return false;
    const bool result = PushKeyValue(key) == LUA_TBOOLEAN;
    if (result)
        value = lua_toboolean(m_state, -1) != 0;
    lua_pop(m_state, 1);
    return result;
}

bool luaTable::TryGetString(const luaKey& key, wxString& value)
{
    if (!m_state || lua_type(m_state, m_index) != LUA_TTABLE)
        return false;
    PushKeyValue(key);
    const int type = lua_type(m_state, -1);
    const bool text = type == LUA_TSTRING || type == LUA_TNUMBER;
    if (text)
        value = luaText::ValueText(m_state, -1);
    lua_pop(m_state, 1);
    return text;
}

// Numbers count as strings, in line with what GetString accepts.
bool luaTable::IsString(const luaKey& key)
{
    LUATABLE_TEST_KEY(type == LUA_TSTRING || type == LUA_TNUMBER);
}

bool luaTable::IsTable(const luaKey& key)
{
    LUATABLE_TEST_KEY(type == LUA_TTABLE);
}

bool luaTable::IsFunction(const luaKey& key)
{
    LUATABLE_TEST_KEY(type == LUA_TFUNCTION);
}

bool luaTable::IsLightUserData(const luaKey& key)
{
    LUATABLE_TEST_KEY(type == LUA_TLIGHTUSERDATA);
}

bool luaTable::IsUserData(const luaKey& key, const char* metatableName)
{
    LUATABLE_TEST_KEY(luaTools::TestUserData(m_state, -1, metatableName) != nullptr);
}

bool luaTable::IsSqlTable(const luaKey& key)
{
    LUATABLE_TEST_KEY(luaTools::TestUserData(m_state, -1, luaTools::kMetaSqlTable) ||
                      luaTools::TestUserData(m_state, -1, luaTools::kMetaSqlTableGC));
}

bool luaTable::IsXmlDocument(const luaKey& key)
{
    LUATABLE_TEST_KEY(luaTools::TestUserData(m_state, -1, luaTools::kMetaXmlDocument) != nullptr);
}

bool luaTable::IsXmlNode(const luaKey& key)
{
    LUATABLE_TEST_KEY(luaTools::TestUserData(m_state, -1, luaTools::kMetaXmlNode) != nullptr);
}

bool luaTable::IsWnd(const luaKey& key)
{
    LUATABLE_TEST_KEY(luaTools::TestUserData(m_state, -1, luaTools::kMetaWnd) != nullptr);
}

bool luaTable::IsEmpty()
{
    if (!m_state || lua_type(m_state, m_index) != LUA_TTABLE)
        return true;
    // The length settles the list case without a walk. When it is 0, lua_next still finds a named
    // key; it pushes nothing if there is none, so only a hit needs the pop.
    if (lua_rawlen(m_state, m_index) >= 1)
        return false;
    CheckStack(2);
    lua_pushnil(m_state);
    if (lua_next(m_state, m_index))
    {
        lua_pop(m_state, 2);
        return false;
    }
    return true;
}

bool luaTable::IsTableByPath(const wxArrayString& path)
{
    if (!Ready())
        return false;
    luaStackGuard guard(m_state);
    const int inner = PushPath(path, m_index);
    // PushPath has left the last name on top, so this read completes the path.
    return inner > 0 && lua_rawget(m_state, inner) == LUA_TTABLE;
}

// ---------------------------------------------------------------- writing by key

#define LUATABLE_WRITE_KEY(push)                                                                                \
    if (Ready())                                                                                                \
    {                                                                                                           \
        CheckStack(3);                                                                                          \
        key.Push(m_state);                                                       \
        push;                                                                                                   \
        lua_rawset(m_state, m_index);                                                                           \
    }                                                                                                           \
    return *this

// The setters return the handle so that calls can be chained. One that is not ready is asserted
// and writes nothing.
luaTable& luaTable::SetBool(const luaKey& key, bool value)
{
    LUATABLE_WRITE_KEY(lua_pushboolean(m_state, value));
}

luaTable& luaTable::SetInt(const luaKey& key, int value)
{
    LUATABLE_WRITE_KEY(lua_pushinteger(m_state, value));
}

luaTable& luaTable::SetDouble(const luaKey& key, double value)
{
    LUATABLE_WRITE_KEY(lua_pushnumber(m_state, value));
}

luaTable& luaTable::SetString(const luaKey& key, const wxString& value)
{
    LUATABLE_WRITE_KEY(luaText::Push(m_state, value));
}

// Removes the key, as a Lua table stores no nil.
luaTable& luaTable::SetNil(const luaKey& key)
{
    LUATABLE_WRITE_KEY(lua_pushnil(m_state));
}

// Replaces whatever the key held by an empty table; GetTable with create keeps a table that is
// already there.
luaTable& luaTable::SetNewTable(const luaKey& key)
{
    LUATABLE_WRITE_KEY(lua_newtable(m_state));
}

// Stored as a bare pointer: Lua neither owns nor frees the bitmap, so it must outlive its use
// through the record.
luaTable& luaTable::SetBitmap(const luaKey& key, advBitmap* bitmap)
{
    LUATABLE_WRITE_KEY(lua_pushlightuserdata(m_state, static_cast<void*>(bitmap)));
}

luaTable& luaTable::SetXmlDocument(const luaKey& key, advXmlDocument* document)
{
    LUATABLE_WRITE_KEY(luaTools::PushXmlDocument(m_state, document));
}

luaTable& luaTable::SetXmlNode(const luaKey& key, wxXmlNode* node)
{
    LUATABLE_WRITE_KEY(luaTools::PushXmlNode(m_state, node));
}

luaTable& luaTable::SetSqlBase(const luaKey& key, sqlBase* base)
{
    LUATABLE_WRITE_KEY(luaTools::PushSqlBase(m_state, base));
}

luaTable& luaTable::SetWnd(const luaKey& key, wxObject* window)
{
    LUATABLE_WRITE_KEY(PushWnd(window));
}

luaTable& luaTable::SetSqlTable(const luaKey& key, sqlTable* table, bool collected)
{
    if (!Ready())
        return *this;
    // The flag is kept in the record's table itself, so the tables are opened once per record and
    // not at each call. Walks such as GetNbKeys and ToArrayString therefore meet this key as well.
    if (!GetBool(kCheckSqlTableGC, false))
    {
        luaTools::OpenSqlTablesOnUse(m_state);
        SetBool(kCheckSqlTableGC, true);
    }
    LUATABLE_WRITE_KEY(collected ? luaTools::PushSqlTableGC(m_state, table) : luaTools::PushSqlTable(m_state, table));
}

// ---------------------------------------------------------------- writing by position

int luaTable::InsertTop(int position)
{
    const int n = static_cast<int>(lua_rawlen(m_state, m_index)) + 1;
    // Any position below 1 means append.
    if (position < 1)
        position = n;
    CheckStack(1);
    // The new value waits on top while elements move up, the last one first so that none is
    // overwritten: with 3 elements and position 2, 3 goes to 4, 2 to 3, and the value into 2. A
    // position past the end moves nothing and is used as given.
    for (int j = n - 1; j >= position; --j)
    {
        lua_rawgeti(m_state, m_index, j);
        lua_rawseti(m_state, m_index, j + 1);
    }
    lua_rawseti(m_state, m_index, position);
    return position;
}

#define LUATABLE_INSERT(push)                                                                                   \
    if (!Ready())                                                                                               \
        return 0;                                                                                               \
    CheckStack(2);                                                                                              \
    push;                                                                                                       \
    return InsertTop(position)

// The Insert methods for values return the position used, counted from 1, or 0 when the handle is
// not ready; InsertTable tests for that.
int luaTable::InsertBool(bool value, int position)
{
    LUATABLE_INSERT(lua_pushboolean(m_state, value));
}

int luaTable::InsertInt(int value, int position)
{
    LUATABLE_INSERT(lua_pushinteger(m_state, value));
}

int luaTable::InsertDouble(double value, int position)
{
    LUATABLE_INSERT(lua_pushnumber(m_state, value));
}

int luaTable::InsertString(const wxString& value, int position)
{
    LUATABLE_INSERT(luaText::Push(m_state, value));
}

// Appending nil does not lengthen the list, so the next append takes the same position.
int luaTable::InsertNil(int position)
{
    LUATABLE_INSERT(lua_pushnil(m_state));
}

int luaTable::InsertLightUserData(void* value, int position)
{
    LUATABLE_INSERT(lua_pushlightuserdata(m_state, value));
}

int luaTable::InsertXmlNode(wxXmlNode* node, int position)
{
    LUATABLE_INSERT(luaTools::PushXmlNode(m_state, node));
}

int luaTable::InsertNewTable(int position)
{
    LUATABLE_INSERT(lua_newtable(m_state));
}

luaTable luaTable::InsertTable(int position)
{
    const int at = InsertNewTable(position);
    if (at < 1)
        return luaTable(*this);
    // Read back onto the stack, where it stays as the slot of the returned handle.
    lua_rawgeti(m_state, m_index, at);
    return SubTableOnTop(true);
}

luaTable luaTable::InsertTablePinned(int position)
{
    const int at = InsertNewTable(position);
    if (at < 1)
        return luaTable(*this);
    lua_rawgeti(m_state, m_index, at);
    // Pinned before the pop, so the result does not rest on the stack, which ends as it began.
    luaTable pinned = PinTop();
    lua_pop(m_state, 1);
    return pinned;
}

bool luaTable::SetTopAt(int position)
{
    lua_rawseti(m_state, m_index, position);
    return true;
}

#define LUATABLE_SET_AT(push)                                                                                   \
    if (!InArray(position))                                                                                     \
        return false;                                                                                           \
    CheckStack(1);                                                                                              \
    push;                                                                                                       \
    return SetTopAt(position)

// The Set...At methods only overwrite: a position outside 1 to the length is asserted and gives
// false, with nothing stored.
bool luaTable::SetBoolAt(int position, bool value)
{
    LUATABLE_SET_AT(lua_pushboolean(m_state, value));
}

bool luaTable::SetIntAt(int position, int value)
{
    LUATABLE_SET_AT(lua_pushinteger(m_state, value));
}

bool luaTable::SetDoubleAt(int position, double value)
{
    LUATABLE_SET_AT(lua_pushnumber(m_state, value));
}

bool luaTable::SetStringAt(int position, const wxString& value)
{
    LUATABLE_SET_AT(luaText::Push(m_state, value));
}

bool luaTable::SetNewTableAt(int position)
{
    LUATABLE_SET_AT(lua_newtable(m_state));
}

bool luaTable::RemoveAt(int position)
{
    if (!Ready())
        return false;
    const int n = static_cast<int>(lua_rawlen(m_state, m_index));
    if (!advTools::Assert(n >= 1))
        return false;
    // Any position outside the list means the last element.
    if (position < 1 || position > n)
        position = n;
    CheckStack(1);
    // Closes the gap from the front, then clears the last slot: with 4 elements and position 2, 3
    // goes to 2, 4 to 3, and 4 becomes nil.
    for (int j = position; j < n; ++j)
    {
        lua_rawgeti(m_state, m_index, j + 1);
        lua_rawseti(m_state, m_index, j);
    }
    lua_pushnil(m_state);
    lua_rawseti(m_state, m_index, n);
    return true;
}

// ---------------------------------------------------------------- sub-tables

luaTable luaTable::GetTable(const luaKey& key, bool create)
{
    if (!Ready())
        return luaTable(*this);
    CheckStack(3);
    // The sub-table found stays on the stack as the slot of the handle, so each successful call
    // adds one value until the caller cuts the stack, for example with PopToTable.
    if (PushKeyValue(key) == LUA_TTABLE)
        return SubTableOnTop(true);
    if (!create)
        return SubTableOnTop(false);
    // With create set, a value that is no table is replaced too. One reference to the new table is
    // stored, the other stays on the stack for the handle.
    lua_pop(m_state, 1);
    lua_newtable(m_state);
    key.Push(m_state);
    lua_pushvalue(m_state, -2);
    lua_rawset(m_state, m_index);
    return SubTableOnTop(true);
}

luaTable luaTable::GetTablePinned(const luaKey& key, bool create)
{
    if (!Ready())
        return luaTable(*this);
    luaStackGuard guard(m_state);
    luaTable sub = GetTable(key, create);
    // A miss comes back from GetTable as a handle on this same table, seen by its mode or its
    // index, and is returned as it is. Only a sub-table really on top is pinned; the guard then
    // takes it off the stack.
    if (sub.m_mode != ModeBorrowed || sub.m_state != m_state || sub.m_index == m_index)
        return sub;
    return PinTop();
}

luaTable luaTable::GetTableAt(int i)
{
    if (!InArray(i))
        return luaTable(*this);
    return SubTableOnTop(PushItem(i) == LUA_TTABLE);
}

luaTable luaTable::GetTableAtPinned(int i)
{
    if (!InArray(i))
        return luaTable(*this);
    luaStackGuard guard(m_state);
    if (PushItem(i) != LUA_TTABLE)
        return SubTableOnTop(false);
    // The pin is taken while the table is still on the stack, ahead of the guard's cleanup.
    return PinTop();
}

// Walks every name but the last, then pushes that last one and returns the index of the table it
// belongs to, ready for a lua_rawget. For a, b, c it returns the slot of a.b with c on top. The
// tables walked stay on the stack for the caller to remove. An empty path gives -1 and pushes
// nothing.
int luaTable::PushPath(const wxArrayString& path, int index)
{
    if (!m_state || !advTools::Assert(!path.empty() && lua_type(m_state, index) == LUA_TTABLE))
        return -1;
    int inner = lua_absindex(m_state, index);
    for (size_t k = 0; k + 1 < path.size(); ++k)
    {
        const luaKey key(path[k]);
        CheckStack(3);
        key.Push(m_state);
        // A step that is missing or no table is replaced by a new table, for every caller of this
        // method, IsTableByPath included. The last name is not created.
        if (lua_rawget(m_state, inner) != LUA_TTABLE)
        {
            lua_pop(m_state, 1);
            lua_newtable(m_state);
            key.Push(m_state);
            lua_pushvalue(m_state, -2);
            lua_rawset(m_state, inner);
        }
        inner = lua_gettop(m_state);
    }
    const luaKey last(path.back());
    CheckStack(1);
    lua_pushlstring(m_state, last.data(), last.size());
    return inner;
}

luaTable luaTable::GetTableByPath(const wxArrayString& path)
{
    if (!Ready())
        return luaTable(*this);
    const int inner = PushPath(path, m_index);
    if (inner < 0)
        return luaTable(*this);
    // A path of three names leaves three values on the stack, the returned table on top.
    return SubTableOnTop(lua_rawget(m_state, inner) == LUA_TTABLE);
}

luaTable luaTable::GetTableByPathPinned(const wxArrayString& path)
{
    if (!Ready())
        return luaTable(*this);
    // Removes all the tables of the path once the last one is pinned.
    luaStackGuard guard(m_state);
    const int inner = PushPath(path, m_index);
    if (inner < 0)
        return luaTable(*this);
    if (lua_rawget(m_state, inner) != LUA_TTABLE)
        return SubTableOnTop(false);
    return PinTop();
}

// ---------------------------------------------------------------- keys and counts

int luaTable::GetCount()
{
    // The length of the sequence part, without an assertion for a handle that has no table. Named
    // keys are not in it; GetNbKeys counts those too.
    if (!m_state || lua_type(m_state, m_index) != LUA_TTABLE)
        return 0;
    return static_cast<int>(lua_rawlen(m_state, m_index));
}

int luaTable::GetNbKeys()
{
    if (!Ready())
        return 0;
    CheckStack(2);
    int count = 0;
    lua_pushnil(m_state);
    // Counts by walking the whole table, so the cost grows with its size.
    while (lua_next(m_state, m_index))
    {
        ++count;
        lua_pop(m_state, 1);
    }
    return count;
}

// First in the order of lua_next, which Lua does not specify, so the answer is predictable only
// for a table with a single key. An empty table gives an empty text.
wxString luaTable::GetFirstKey()
{
    if (!Ready())
        return wxString();
    CheckStack(2);
    lua_pushnil(m_state);
    if (!lua_next(m_state, m_index))
        return wxString();
    const wxString key = luaText::ValueText(m_state, -2);
    lua_pop(m_state, 2);
    return key;
}

// Returns the key as the table spells it, or an empty text when none matches.
wxString luaTable::FindKeyNoCase(const wxString& key)
{
    if (!Ready())
        return wxString();
    CheckStack(2);
    lua_pushnil(m_state);
    while (lua_next(m_state, m_index))
    {
        // The walk relies on ValueText leaving the key's slot as it is: a number turned into a
        // string in place would no longer be the key lua_next has to continue from.
        const wxString text = luaText::ValueText(m_state, -2);
        lua_pop(m_state, 1);
        if (text.CmpNoCase(key) == 0)
        {
            lua_pop(m_state, 1);
            return text;
        }
    }
    return wxString();
}

// Stores the value of the first key that matches without regard to case under the spelling given.
// The key found keeps its value as well.
bool luaTable::CopyKeyNoCase(const wxString& key)
{
    if (!Ready())
        return false;
    CheckStack(3);
    lua_pushnil(m_state);
    while (lua_next(m_state, m_index))
    {
        if (luaText::ValueText(m_state, -2).CmpNoCase(key) == 0)
        {
            lua_remove(m_state, -2); // the value stays, the walk ends
            // This may add a key, which Lua forbids during a lua_next walk, so nothing may
            // continue the loop after it.
            StoreTop(luaKey(key));
            return true;
        }
        lua_pop(m_state, 1);
    }
    return false;
}

// ---------------------------------------------------------------- list and text forms

void luaTable::AddArrayString(const wxArrayString& list)
{
    // Position 0 appends, so the texts follow the existing elements in their own order.
    for (const wxString& text : list)
        InsertString(text, 0);
}

void luaTable::AddSplitString(const wxString& text, wxChar separator)
{
    wxArrayString parts;
    advString::Split(parts, text, separator, advString::TRIM_BOTH);
    AddArrayString(parts);
}

// Adds to the list without clearing it. A hole gives an empty text, which keeps the positions in
// step.
void luaTable::GetArrayString(wxArrayString& list)
{
    const int n = GetCount();
    for (int i = 1; i <= n; ++i)
        list.push_back(GetStringAt(i, wxString()));
}

wxString luaTable::JoinArray(wxChar separator)
{
    wxArrayString list;
    GetArrayString(list);
    // The 0 turns off wxJoin's escaping, so a separator inside an element is written like any
    // other character and splits that element when read back.
    return wxJoin(list, separator, 0);
}

void luaTable::SetFromArrayString(const wxArrayString& list)
{
    for (const wxString& text : list)
    {
        // Only the first equals sign separates: "a=b=c" stores "b=c" under a. A text without one,
        // or starting with one, becomes a key set to true.
        const size_t equal = text.find('=');
        if (equal == wxString::npos || equal == 0)
            SetBool(luaKey(text), true);
        else
            SetString(luaKey(text.substr(0, equal)), text.substr(equal + 1));
    }
}

void luaTable::SetFromSplitString(const wxString& text, wxChar separator)
{
    wxArrayString parts;
    advString::Split(parts, text, separator, advString::TRIM_BOTH);
    SetFromArrayString(parts);
}

// The form SetFromArrayString reads, in the order of lua_next. A false flag comes back as the text
// "false", which GetBool still reads as false.
void luaTable::ToArrayString(wxArrayString& list)
{
    if (!Ready())
        return;
    CheckStack(2);
    lua_pushnil(m_state);
    while (lua_next(m_state, m_index))
    {
        const wxString key = luaText::ValueText(m_state, -2);
        switch (lua_type(m_state, -1))
        {
        case LUA_TBOOLEAN:
            // A false flag is written out so that it does not read back as set.
            list.push_back(lua_toboolean(m_state, -1) ? key : key + "=false");
            break;
        case LUA_TSTRING:
        case LUA_TNUMBER:
            list.push_back(key + "=" + luaText::ValueText(m_state, -1));
            break;
        default:
            // Sub-tables, functions and handles have no text form; only their key is kept.
            list.push_back(key + "=nil");
            break;
        }
        lua_pop(m_state, 1);
    }
}

wxString luaTable::ToKeyValueString(wxChar separator)
{
    wxArrayString list;
    ToArrayString(list);
    return wxJoin(list, separator, 0);
}

luaTable& luaTable::SetFromKeyValueString(const wxString& text)
{
    for (const auto& [key, value] : advString::SplitKeyValues(text))
        SetString(luaKey(key), value);
    return *this;
}

// ---------------------------------------------------------------- copying between states

luaTable luaTable::PushCopy(int mode)
{
    // Failure gives a handle without a state and leaves nothing pushed; success leaves the copy on
    // this stack.
    if (!Ready() || !CheckStack(4))
        return luaTable(nullptr, 0, 0, BorrowTag{});
    lua_State* const L = m_state;
    const int top = lua_gettop(L);
    // Room for the named fields of a record from the start: counting the
    // source's keys would cost as much as a growth or two.
    lua_createtable(L, static_cast<int>(lua_rawlen(L, m_index)), kRecordFields);
    if (!CopyTableWithin(L, m_index, top + 1, mode, 1))
    {
        // Drops a partly filled copy.
        lua_settop(L, top);
        advTools::Assert(false);
        return luaTable(nullptr, 0, 0, BorrowTag{});
    }
    // The reserve of 0 makes the new handle ask Lua for room each time.
    return luaTable(L, top + 1, 0, BorrowTag{});
}

bool luaTable::CopyTo(luaTable& target, int mode)
{
    // Source and target must be on two different lua_State pointers. CopyToStack and CopyFromStack
    // get round that limit with a pin.
    if (!Ready() || !target.Ready() || !advTools::Assert(target.m_state != m_state))
        return false;
    lua_State* const L = m_state;
    lua_State* const T = target.m_state;
    const int sourceTop = lua_gettop(L);
    const int targetTop = lua_gettop(T);
    if (!lua_checkstack(T, 4))
        return advTools::Assert(false);
    lua_pushnil(T);
    // A first step of the walk tells whether the target holds any key at all; the settop drops
    // what it pushed.
    const bool targetEmpty = lua_next(T, target.m_index) == 0;
    lua_settop(T, targetTop);

    // An empty target is filled directly; otherwise the copy is built apart
    // and merged once complete, so that a failure leaves the target as it was.
    int into = target.m_index;
    if (!targetEmpty)
    {
        lua_createtable(T, static_cast<int>(lua_rawlen(L, m_index)), 0);
        into = lua_gettop(T);
    }
    bool ok = CopyTable(L, m_index, T, into, mode, 1);
    // The copy should leave the source's stack level; a difference is asserted and cut, whether
    // the copy worked or not.
    if (lua_gettop(L) != sourceTop)
    {
        advTools::Assert(false);
        lua_settop(L, sourceTop);
    }
    if (!ok)
    {
        // A direct fill has already written into the target. It was empty before, so emptying it
        // restores it; a copy built apart needs only the settop.
        if (targetEmpty)
        {
            lua_settop(T, targetTop);
            lua_pushnil(T);
            while (lua_next(T, target.m_index))
            {
                lua_pop(T, 1);
                lua_pushvalue(T, -1);
                lua_pushnil(T);
                lua_rawset(T, target.m_index);
            }
        }
        lua_settop(T, targetTop);
        return advTools::Assert(false);
    }
    if (!targetEmpty)
    {
        lua_pushnil(T);
        while (lua_next(T, into))
        {
            // From key, value the stack becomes key, key, value: rawset takes the upper two and
            // the first key remains for lua_next.
            lua_pushvalue(T, -2);
            lua_insert(T, -2);
            // Merges the top level only: a key in both tables takes the source's value, a
            // sub-table is replaced whole, and the target's other keys stay.
            lua_rawset(T, target.m_index);
        }
    }
    lua_settop(T, targetTop);
    return true;
}

bool luaTable::CopyToStack(lua_State* state, int index, int mode)
{
    if (!advTools::Assert(state != nullptr))
        return false;
    // Within one state the table is pinned first: the pin's thread is another lua_State over the
    // same heap, so CopyTo accepts it and still writes into the caller's table.
    luaTable target = state == m_state ? luaTable(state, index, true) : luaTable(state, index, false);
    return CopyTo(target, mode);
}

bool luaTable::CopyFrom(luaTable& source, int mode)
{
    return source.CopyTo(*this, mode);
}

bool luaTable::CopyFromStack(lua_State* state, int index, int mode)
{
    if (!advTools::Assert(state != nullptr))
        return false;
    // Pinned for the same reason as in CopyToStack, here on the source's side.
    luaTable source = state == m_state ? luaTable(state, index, true) : luaTable(state, index, false);
    return source.CopyTo(*this, mode);
}

void luaTable::CopyKeysTo(luaTable& target)
{
    if (!Ready() || !target.Ready())
        return;
    CheckStack(2);
    lua_pushnil(m_state);
    while (lua_next(m_state, m_index))
    {
        // Keys are written as text, so the integer key 1 becomes the text key "1" in the target.
        const std::string key = KeyBytes(m_state, -2);
        lua_pop(m_state, 1);
        target.SetBool(key, true);
    }
}

// ---------------------------------------------------------------- stack-level operations

int luaTable::GetTop()
{
    return m_state ? lua_gettop(m_state) : 0;
}

void luaTable::SetTop(int top)
{
    if (!m_state)
        return;
    // Raising the top fills the new slots with nil, which needs room first. A negative top goes
    // straight to Lua, where -2 drops one value.
    if (top >= 0 && top > lua_gettop(m_state))
        CheckStack(top - lua_gettop(m_state));
    lua_settop(m_state, top);
}

void luaTable::Pop(int n)
{
    if (!m_state || !advTools::Assert(n > 0))
        return;
    // Refuses the whole pop when it would take the record's table: with the table at 1 and a top
    // of 3, popping 2 is accepted and 3 is not.
    if (!advTools::Assert(lua_gettop(m_state) - n >= m_index))
        return;
    lua_pop(m_state, n);
}

// Drops everything above the record, so handles borrowed from there must not be used any more.
void luaTable::PopToTable()
{
    if (!m_state)
        return;
    if (lua_gettop(m_state) > m_index)
        lua_settop(m_state, m_index);
    advTools::Assert(lua_gettop(m_state) == m_index && lua_istable(m_state, m_index));
}

void luaTable::PushValue(int i)
{
    if (!m_state || !CheckStack(1))
        return;
    // An empty slot gives nil with an assertion, so the stack still grows by one as the caller
    // expects.
    if (advTools::Assert(lua_type(m_state, i) != LUA_TNONE))
        lua_pushvalue(m_state, i);
    else
        lua_pushnil(m_state);
}

// This and the other plain pushes leave one value for the caller to pop, or nothing when there is
// no state or no room.
void luaTable::PushNil()
{
    if (m_state && CheckStack(1))
        lua_pushnil(m_state);
}

void luaTable::PushBool(bool value)
{
    if (m_state && CheckStack(1))
        lua_pushboolean(m_state, value);
}

void luaTable::PushInt(int value)
{
    if (m_state && CheckStack(1))
        lua_pushinteger(m_state, value);
}

void luaTable::PushDouble(double value)
{
    if (m_state && CheckStack(1))
        lua_pushnumber(m_state, value);
}

void luaTable::PushString(const wxString& value)
{
    if (m_state && CheckStack(1))
        luaText::Push(m_state, value);
}

void luaTable::PushLightUserData(void* value)
{
    if (m_state && CheckStack(1))
        lua_pushlightuserdata(m_state, value);
}

void luaTable::PushNewTable()
{
    if (m_state && CheckStack(1))
        lua_newtable(m_state);
}

int luaTable::PushField(const luaKey& key)
{
    if (!Ready())
    {
        // Keeps the count right for a caller that pops one value after each call, as long as there
        // is a state.
        PushNil();
        return LUA_TNIL;
    }
    return PushKeyValue(key);
}

void luaTable::PushXmlDocument(advXmlDocument* document)
{
    if (m_state && CheckStack(3))
        luaTools::PushXmlDocument(m_state, document);
}

void luaTable::PushXmlNode(wxXmlNode* node)
{
    if (m_state && CheckStack(3))
        luaTools::PushXmlNode(m_state, node);
}

void luaTable::PushSqlBase(sqlBase* base)
{
    if (m_state && CheckStack(3))
        luaTools::PushSqlBase(m_state, base);
}

void luaTable::PushSqlTable(sqlTable* table)
{
    if (m_state && CheckStack(3))
        luaTools::PushSqlTable(m_state, table);
}

void luaTable::PushSqlTableGC(sqlTable* table)
{
    if (m_state && CheckStack(3))
        luaTools::PushSqlTableGC(m_state, table);
}

void luaTable::PushWnd(wxObject* window)
{
    if (!m_state || !CheckStack(3))
        return;
    luaTools::PushWnd(m_state, window);
}

// The key on top is replaced by the value. When the index holds no table, the key stays and
// LUA_TNIL is returned.
int luaTable::RawGet(int i)
{
    if (!m_state || !advTools::Assert(lua_type(m_state, i) == LUA_TTABLE))
        return LUA_TNIL;
    return lua_rawget(m_state, i);
}

// A refusal pushes nothing but returns LUA_TNIL, the same answer as for an empty slot, where a nil
// is pushed.
int luaTable::RawGetI(int i, int n)
{
    if (!m_state || !advTools::Assert(lua_type(m_state, i) == LUA_TTABLE) || !CheckStack(1))
        return LUA_TNIL;
    return lua_rawgeti(m_state, i, n);
}

int luaTable::RawLen(int i)
{
    if (!m_state || !advTools::Assert(lua_type(m_state, i) == LUA_TTABLE))
        return 0;
    return static_cast<int>(lua_rawlen(m_state, i));
}

// Takes the key and the value off the stack; when refused, both stay there.
void luaTable::RawSet(int i)
{
    if (m_state && advTools::Assert(lua_type(m_state, i) == LUA_TTABLE && lua_gettop(m_state) >= 2))
        lua_rawset(m_state, i);
}

void luaTable::RawSetI(int i, int n)
{
    if (m_state && advTools::Assert(lua_type(m_state, i) == LUA_TTABLE && lua_gettop(m_state) >= 1))
        lua_rawseti(m_state, i, n);
}

void luaTable::Replace(int i)
{
    if (m_state && advTools::Assert(lua_type(m_state, i) != LUA_TNONE && lua_gettop(m_state) >= 1))
        lua_replace(m_state, i);
}

bool luaTable::Next(int i)
{
    if (!m_state)
        return false;
    const int t = lua_absindex(m_state, i);
    // The previous key, or nil to start, must lie above the table. When the walk ends lua_next has
    // popped it; when this method refuses, it is still there.
    advTools::Assert(lua_gettop(m_state) > t);
    if (!advTools::Assert(lua_type(m_state, t) == LUA_TTABLE) || lua_gettop(m_state) <= t || !CheckStack(2))
        return false;
    return lua_next(m_state, t) != 0;
}

int luaTable::PCall(int nargs, int nresults, int handler)
{
    // Makes room for the results before the call. On a refusal the function and its arguments stay
    // on the stack and there is no error message, although the status is LUA_ERRRUN.
    if (!m_state || !CheckStack(nresults > 0 ? nresults : 1))
        return LUA_ERRRUN;
    return lua_pcall(m_state, nargs, nresults, handler);
}

int luaTable::GetGlobal(const char* name)
{
    if (!m_state || !CheckStack(3))
        return LUA_TNIL;
    return GetGlobalRaw(m_state, name);
}

// Pops the value it stores. For a record with a state of its own the global is visible in that
// state only.
void luaTable::SetGlobal(const char* name)
{
    if (m_state && lua_gettop(m_state) >= 1 && CheckStack(3))
        SetGlobalRaw(m_state, name);
}

int luaTable::Type(int i)
{
    return m_state ? lua_type(m_state, i) : LUA_TNONE;
}

wxString luaTable::TypeName(int code)
{
    // Ordered by Lua's type codes, 0 for nil to 8 for thread, with one name for light and full
    // userdata. LUA_TNONE is -1 and falls to "no value".
    static const char* const names[] = {"nil", "boolean", "userdata", "number", "string",
                                        "table", "function", "userdata", "thread"};
    if (code < 0 || code >= static_cast<int>(sizeof names / sizeof names[0]))
        return "no value";
    return names[code];
}

bool luaTable::ToBoolean(int i)
{
    return m_state && lua_toboolean(m_state, i) != 0;
}

int luaTable::ToInteger(int i)
{
    if (!m_state)
        return 0;
    int32_t value = 0;
    // An integer beyond 32 bits gives 0 with an assertion. Other values follow Lua's conversion,
    // which gives 0 for what is no whole number, such as 1.5.
    if (lua_type(m_state, i) == LUA_TNUMBER && lua_isinteger(m_state, i))
        return advTools::Assert(ReadIntValue(m_state, i, value)) ? value : 0;
    return static_cast<int>(lua_tointeger(m_state, i));
}

double luaTable::ToNumber(int i)
{
    return m_state ? lua_tonumber(m_state, i) : 0.0;
}

wxString luaTable::ToString(int i)
{
    return m_state ? luaText::ValueText(m_state, i) : wxString();
}

void* luaTable::ToUserData(int i)
{
    return m_state ? lua_touserdata(m_state, i) : nullptr;
}

wxObject* luaTable::ToWnd(int i)
{
    return m_state && CheckStack(2) ? HandleObject<wxObject>(m_state, i, luaTools::kMetaWnd) : nullptr;
}

sqlTable* luaTable::CheckSqlTable(int i)
{
    return m_state && CheckStack(2) ? luaTools::CheckSqlTable(m_state, i) : nullptr;
}

void* luaTable::TestUserData(int i, const char* metatableName)
{
    return m_state && CheckStack(2) ? luaTools::TestUserData(m_state, i, metatableName) : nullptr;
}

bool luaTable::StackIsBool(int i)
{
    return Type(i) == LUA_TBOOLEAN;
}

bool luaTable::StackIsFunction(int i)
{
    return Type(i) == LUA_TFUNCTION;
}

bool luaTable::StackIsInteger(int i)
{
    return m_state && lua_isinteger(m_state, i);
}

bool luaTable::StackIsLightUserData(int i)
{
    return Type(i) == LUA_TLIGHTUSERDATA;
}

bool luaTable::StackIsNil(int i)
{
    // LUA_TNONE lies below LUA_TNIL, so a slot above the top and a handle without a state count as
    // nil.
    return Type(i) <= LUA_TNIL;
}

// Follows Lua's conversions, as StackIsString does: a string such as "12" passes here, and any
// number passes there.
bool luaTable::StackIsNumber(int i)
{
    return m_state && lua_isnumber(m_state, i);
}

bool luaTable::StackIsString(int i)
{
    return m_state && lua_isstring(m_state, i);
}

bool luaTable::StackIsTable(int i)
{
    return Type(i) == LUA_TTABLE;
}

// True for light and full userdata alike; StackIsLightUserData tells them apart.
bool luaTable::StackIsUserData(int i)
{
    return m_state && lua_isuserdata(m_state, i);
}

// Registers in the state this handle works on. Reset opens another state, so a record that owns
// its state has to register its libraries again afterwards.
void luaTable::RegisterLibrary(const char* name, const char* metatableName, const luaL_Reg* functions)
{
    if (m_state && CheckStack(4))
        luaTools::RegisterLibrary(m_state, name, metatableName, functions);
}
