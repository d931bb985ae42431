// Restricted states: the allocator that caps their memory and the strings
// they build, the limited call (instruction budget, time watched from a
// thread of its own), and the library functions replaced so that nothing
// of the state runs outside those limits.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <ctime>
#include <thread>
#include <vector>

#include <lua.hpp>

#include "advTools.h"
#include "luaLibraries.h"
#include "luaTools.h"
#include "luaToolsDetail.h"

namespace
{
using Clock = std::chrono::steady_clock;

std::mutex g_limitsMutex;
luaTools::RestrictedLimits g_limits;

// Registry key of the running limited call's budget (light userdata).
const char kBudgetKey = 0;
// Registry key of the instruction limit of a state.
const char kInstructionLimitKey = 0;

// A string object's bytes beyond its characters (header and terminator),
// generously counted.
constexpr size_t kStringHeader = 64;

const char kInstructionsStop[] = "expression interrompue : limite d'instructions atteinte";
const char kTimeStop[] = "expression interrompue : limite de temps atteinte";
const char kMemoryStop[] = "expression interrompue : limite de m\xe9moire atteinte";
const char kStringStop[] = "expression interrompue : cha\xeene trop longue";
const char kPatternStop[] = "expression interrompue : motif trop co\xfbteux";
const char kMoveStop[] = "expression interrompue : table.move sur trop d'\xe9l\xe9ments";

// What a restricted state's allocator and functions keep; the allocator's
// user data, freed once the state is closed.
struct Sandbox
{
    enum class Refusal
    {
        None,
        Memory,
        String
    };
    luaTools::RestrictedLimits limits;
    size_t used = 0;
    Refusal refused = Refusal::None; // the allocator's last refusal
    int traceLines = 0;              // written by the running evaluation
    bool traceCut = false;           // the running evaluation's trace was cut
};

void* SandboxAlloc(void* data, void* block, size_t oldSize, size_t newSize)
{
    auto* box = static_cast<Sandbox*>(data);
    const size_t old = block ? oldSize : 0;
    if (newSize == 0)
    {
        std::free(block);
        box->used -= old;
        return nullptr;
    }
    // A new block's old size tells what Lua makes: strings are capped on
    // their own, whatever builds them.
    if (!block && oldSize == LUA_TSTRING && newSize > box->limits.stringLength + kStringHeader)
    {
        box->refused = Sandbox::Refusal::String;
        return nullptr;
    }
    if (newSize > old && box->used - old + newSize > box->limits.memory)
    {
        box->refused = Sandbox::Refusal::Memory;
        return nullptr;
    }
    void* grown = std::realloc(block, newSize);
    if (!grown)
        return nullptr;
    box->used = box->used - old + newSize;
    return grown;
}

Sandbox* SandboxOf(lua_State* state)
{
    void* data = nullptr;
    return lua_getallocf(state, &data) == SandboxAlloc ? static_cast<Sandbox*>(data) : nullptr;
}

// ---------------------------------------------------------------- the running evaluation

struct CallBudget
{
    std::atomic<bool> timedOut{false};
    const char* stop = nullptr; // the limit that stopped the evaluation
    bool memoryFailed = false;  // a memory error was passed on by pcall
};

CallBudget* CurrentBudget(lua_State* state)
{
    if (!lua_checkstack(state, 1))
        return nullptr;
    lua_rawgetp(state, LUA_REGISTRYINDEX, &kBudgetKey);
    auto* budget = static_cast<CallBudget*>(lua_touserdata(state, -1));
    lua_pop(state, 1);
    return budget;
}

void SetCurrentBudget(lua_State* state, CallBudget* budget)
{
    if (budget)
        lua_pushlightuserdata(state, budget);
    else
        lua_pushnil(state);
    lua_rawsetp(state, LUA_REGISTRYINDEX, &kBudgetKey);
}

// The budget ran out (or the time did): the evaluation is stopped with an
// error; from then on every instruction raises again, so that code catching
// the error cannot go on.
void LimitHook(lua_State* state, lua_Debug* ar)
{
    if (ar->event != LUA_HOOKCOUNT)
        return;
    lua_sethook(state, LimitHook, LUA_MASKCOUNT, 1);
    CallBudget* budget = CurrentBudget(state);
    const char* text = budget && budget->timedOut ? kTimeStop : kInstructionsStop;
    if (budget)
        budget->stop = text;
    luaL_error(state, "%s", text);
}

// A library call refused because it would pass a limit: the evaluation is
// stopped as by the hook (a pcall of the expression passes it on).
int Refuse(lua_State* state, const char* text)
{
    if (CallBudget* budget = CurrentBudget(state))
        budget->stop = text;
    return luaL_error(state, "%s", text);
}

// Stops evaluations that use more processor time than their limit. Library
// calls do not count instructions: a loop of costly calls is caught here.
// The thread reads each evaluation's thread clock a few times per limit and
// sets the stopping hook, as a signal handler may (lua_sethook is made for
// that); an evaluation is taken off the list before it restores its own
// hook.
class Watchdog
{
public:
    static Watchdog& Get()
    {
        static Watchdog watchdog;
        return watchdog;
    }

    void Arm(lua_State* state, CallBudget* budget, int milliseconds)
    {
        thread_local clockid_t clock = ThreadClock();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_armed.push_back({state, budget, clock, std::chrono::milliseconds(milliseconds), {}, false});
        m_period = std::min(m_period, std::chrono::milliseconds(std::max(1, milliseconds / 4)));
        if (m_idle)
            m_wakeup.notify_one();
    }

    void Disarm(CallBudget* budget)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::erase_if(m_armed, [budget](const Entry& entry) { return entry.budget == budget; });
    }

private:
    using Duration = std::chrono::nanoseconds;
    struct Entry
    {
        lua_State* state;
        CallBudget* budget;
        clockid_t clock;
        Duration limit;
        Duration start; // processor time of the thread when first seen
        bool seen;
    };

    static clockid_t ThreadClock()
    {
        clockid_t clock = CLOCK_MONOTONIC;
        if (pthread_getcpuclockid(pthread_self(), &clock) != 0)
            clock = CLOCK_MONOTONIC;
        return clock;
    }

    static Duration Now(clockid_t clock)
    {
        timespec time{};
        clock_gettime(clock, &time);
        return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
    }

    Watchdog() : m_thread([this] { Run(); }) {}
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wakeup.notify_one();
        m_thread.join();
    }

    void Run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        auto lastBusy = Clock::now();
        while (!m_stop)
        {
            std::erase_if(m_armed, [](Entry& entry) {
                const Duration now = Now(entry.clock);
                if (!entry.seen)
                {
                    entry.seen = true;
                    entry.start = now;
                    return false;
                }
                if (now - entry.start < entry.limit)
                    return false;
                entry.budget->timedOut = true;
                lua_sethook(entry.state, LimitHook, LUA_MASKCOUNT, 1);
                return true;
            });
            // Idle only after a while without evaluations, so that rows
            // evaluated one after the other need no wake-up each.
            if (!m_armed.empty())
                lastBusy = Clock::now();
            else if (Clock::now() - lastBusy > std::chrono::milliseconds(200))
            {
                m_idle = true;
                m_period = std::chrono::milliseconds(20);
                m_wakeup.wait(lock, [this] { return m_stop || !m_armed.empty(); });
                m_idle = false;
                lastBusy = Clock::now();
                continue;
            }
            m_wakeup.wait_for(lock, m_period);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wakeup;
    std::vector<Entry> m_armed;
    std::chrono::milliseconds m_period{20};
    bool m_idle = false;
    bool m_stop = false;
    std::thread m_thread;
};

// The error of a call made inside an evaluation must reach the evaluation
// itself: a memory error, or any error once a limit stopped it.
bool MustPassOn(lua_State* state, int status)
{
    CallBudget* budget = CurrentBudget(state);
    if (status == LUA_ERRMEM && budget)
        budget->memoryFailed = true;
    return status == LUA_ERRMEM || (budget && budget->stop);
}

// ---------------------------------------------------------------- functions of a restricted state

// Calls the original function (upvalue 1) with the arguments as they are.
int Forward(lua_State* state)
{
    const int count = lua_gettop(state);
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, count, LUA_MULTRET);
    return lua_gettop(state);
}

int SafePcall(lua_State* state)
{
    luaL_checkany(state, 1);
    const int status = lua_pcall(state, lua_gettop(state) - 1, LUA_MULTRET, 0);
    luaL_checkstack(state, 1, nullptr);
    if (status != LUA_OK)
    {
        if (MustPassOn(state, status))
            return lua_error(state);
        lua_pushboolean(state, 0);
        lua_insert(state, -2);
        return 2;
    }
    lua_pushboolean(state, 1);
    lua_insert(state, 1);
    return lua_gettop(state);
}

// xpcall whose handler runs once the failed call has ended, as an ordinary
// call under the evaluation's limits (Lua runs a handler called from a
// hook without hooks).
int SafeXpcall(lua_State* state)
{
    const int count = lua_gettop(state);
    luaL_checktype(state, 2, LUA_TFUNCTION);
    luaL_checkstack(state, count + 2, nullptr);
    lua_pushvalue(state, 1);
    for (int i = 3; i <= count; ++i)
        lua_pushvalue(state, i);
    int status = lua_pcall(state, count - 2, LUA_MULTRET, 0);
    if (status == LUA_OK)
    {
        lua_pushboolean(state, 1);
        lua_insert(state, count + 1);
        return lua_gettop(state) - count;
    }
    if (MustPassOn(state, status))
        return lua_error(state);
    lua_pushvalue(state, 2);
    lua_insert(state, -2);
    status = lua_pcall(state, 1, 1, 0);
    if (status != LUA_OK && MustPassOn(state, status))
        return lua_error(state);
    lua_pushboolean(state, 0);
    lua_insert(state, -2);
    return 2;
}

// Finalizers run without hooks: a metatable with "__gc" is refused.
int SafeSetmetatable(lua_State* state)
{
    if (lua_type(state, 2) == LUA_TTABLE)
    {
        lua_pushliteral(state, "__gc");
        if (lua_rawget(state, 2) != LUA_TNIL)
            return luaL_error(state, "setmetatable : champ __gc refus\xe9");
        lua_pop(state, 1);
    }
    return Forward(state);
}

// string.rep: the result's length is checked before anything is built (an
// empty piece repeated many times would loop without building anything).
int SafeRep(lua_State* state)
{
    size_t length = 0, separator = 0;
    luaL_checklstring(state, 1, &length);
    const lua_Integer count = luaL_checkinteger(state, 2);
    luaL_optlstring(state, 3, "", &separator);
    if (count > 1 || (count == 1 && length > 0))
    {
        const size_t limit = SandboxOf(state)->limits.stringLength;
        const size_t step = length + separator;
        const auto n = static_cast<unsigned long long>(count);
        if (step == 0)
        {
            lua_pushliteral(state, "");
            return 1;
        }
        if (n - 1 > limit / step || (n - 1) * step + length > limit)
            return Refuse(state, kStringStop);
    }
    return Forward(state);
}

// table.move over more elements than any table of the state can hold
// would loop over nothing.
int SafeMove(lua_State* state)
{
    const lua_Integer first = luaL_checkinteger(state, 2);
    const lua_Integer last = luaL_checkinteger(state, 3);
    const auto most = static_cast<lua_Integer>(SandboxOf(state)->limits.memory / sizeof(lua_Number));
    if (last >= first && (first < 0 ? last > first + most : last - first > most))
        return Refuse(state, kMoveStop);
    return Forward(state);
}

// ---------------------------------------------------------------- patterns

// Whether byte c belongs to the class letter of "%x", as Lua reads it.
bool InClass(unsigned char c, unsigned char letter)
{
    bool in;
    switch (std::tolower(letter))
    {
    case 'a': in = std::isalpha(c); break;
    case 'c': in = std::iscntrl(c); break;
    case 'd': in = std::isdigit(c); break;
    case 'g': in = std::isgraph(c); break;
    case 'l': in = std::islower(c); break;
    case 'p': in = std::ispunct(c); break;
    case 's': in = std::isspace(c); break;
    case 'u': in = std::isupper(c); break;
    case 'w': in = std::isalnum(c); break;
    case 'x': in = std::isxdigit(c); break;
    default: return c == letter;
    }
    return std::isupper(letter) ? !in : in;
}

// One single-character item of a pattern: [begin, end) is ".", "%x", a
// "[set]" or a plain character.
struct PatternItem
{
    const char* begin;
    const char* end;

    bool Has(unsigned char c) const
    {
        if (*begin == '.')
            return true;
        if (*begin == '%')
            return InClass(c, static_cast<unsigned char>(begin[1]));
        if (*begin != '[')
            return c == static_cast<unsigned char>(*begin);
        const char* p = begin + 1;
        const char* close = end - 1;
        bool inside = true;
        if (*p == '^')
        {
            inside = false;
            ++p;
        }
        for (; p < close; ++p)
        {
            if (*p == '%' && p + 1 < close)
            {
                ++p;
                if (InClass(c, static_cast<unsigned char>(*p)))
                    return inside;
            }
            else if (p + 2 < close && p[1] == '-')
            {
                if (static_cast<unsigned char>(p[0]) <= c && c <= static_cast<unsigned char>(p[2]))
                    return inside;
                p += 2;
            }
            else if (static_cast<unsigned char>(*p) == c)
                return inside;
        }
        return !inside;
    }
};

// The end of the item that starts at p; null when the pattern is malformed
// there.
const char* ItemEnd(const char* p, const char* end)
{
    if (*p == '%')
        return p + 1 < end ? p + 2 : nullptr;
    if (*p != '[')
        return p + 1;
    ++p;
    if (p < end && *p == '^')
        ++p;
    do
    {
        if (p >= end)
            return nullptr;
        if (*p++ == '%' && p < end)
            ++p;
    } while (p < end && *p != ']');
    return p < end ? p + 1 : nullptr;
}

// An upper bound of the steps Lua's matcher may take over the subject:
// every start position, times the choices of each repeated item (one more
// than the longest run of subject bytes it matches), of each optional
// item, balance and back reference, times the items.
double PatternCost(const char* subject, size_t length, const char* pattern, size_t patternLength, bool anchorable)
{
    const char* p = pattern;
    const char* end = pattern + patternLength;
    double starts = static_cast<double>(length) + 1;
    if (anchorable && p < end && *p == '^')
    {
        starts = 1;
        ++p;
    }
    double cost = starts;
    double items = 1;
    const double any = static_cast<double>(length) + 1;
    while (p < end)
    {
        ++items;
        if (*p == '(' || *p == ')' || (*p == '$' && p + 1 == end))
        {
            ++p;
            continue;
        }
        if (*p == '%' && p + 1 < end && (p[1] == 'b' || std::isdigit(static_cast<unsigned char>(p[1]))))
        {
            cost *= any;
            p += p[1] == 'b' ? 4 : 2;
            continue;
        }
        if (*p == '%' && p + 1 < end && p[1] == 'f')
        {
            const char* next = p + 2 < end ? ItemEnd(p + 2, end) : nullptr;
            if (!next)
                break;
            p = next;
            continue;
        }
        const char* itemEnd = ItemEnd(p, end);
        if (!itemEnd)
            break; // Lua reports the malformed rest when it gets there
        const PatternItem item{p, itemEnd};
        const char repeat = itemEnd < end ? *itemEnd : '\0';
        if (repeat == '*' || repeat == '+' || repeat == '-')
        {
            size_t longest = 0;
            if (*p == '.')
                longest = length;
            else
                for (size_t i = 0, run = 0; i < length; ++i)
                {
                    run = item.Has(static_cast<unsigned char>(subject[i])) ? run + 1 : 0;
                    longest = std::max(longest, run);
                }
            cost *= static_cast<double>(longest) + 1;
            p = itemEnd + 1;
        }
        else if (repeat == '?')
        {
            cost *= 2;
            p = itemEnd + 1;
        }
        else
            p = itemEnd;
    }
    return cost * items;
}

// Refuses a pattern search (subject argument 1, pattern argument 2) that
// could take more steps than the limit.
void CheckPattern(lua_State* state, bool anchorable)
{
    size_t length = 0, patternLength = 0;
    const char* subject = luaL_checklstring(state, 1, &length);
    const char* pattern = luaL_checklstring(state, 2, &patternLength);
    if (PatternCost(subject, length, pattern, patternLength, anchorable) > SandboxOf(state)->limits.patternSteps)
        Refuse(state, kPatternStop);
}

int SafeFind(lua_State* state)
{
    if (!lua_toboolean(state, 4))
        CheckPattern(state, true);
    return Forward(state);
}

int SafeMatch(lua_State* state)
{
    CheckPattern(state, true);
    return Forward(state);
}

int SafeGmatch(lua_State* state)
{
    CheckPattern(state, false);
    return Forward(state);
}

// Replaces field `name` of the global table `table` by `function`, which
// gets the original as its upvalue.
void Replace(lua_State* state, const char* table, const char* name, lua_CFunction function)
{
    lua_checkstack(state, 3);
    if (table)
        lua_getglobal(state, table);
    else
        lua_pushglobaltable(state);
    lua_getfield(state, -1, name);
    lua_pushcclosure(state, function, 1);
    lua_setfield(state, -2, name);
    lua_pop(state, 1);
}
} // namespace

// ================================================================ restricted state

void luaTools::SetRestrictedLimits(const RestrictedLimits& limits)
{
    std::lock_guard<std::mutex> lock(g_limitsMutex);
    g_limits = limits;
}

luaTools::RestrictedLimits luaTools::GetRestrictedLimits()
{
    std::lock_guard<std::mutex> lock(g_limitsMutex);
    return g_limits;
}

void luaTools::OpenRestrictedLibraries(lua_State* state)
{
    if (!advTools::Assert(state != nullptr) || !lua_checkstack(state, 2))
        return;
    static const luaL_Reg kLibraries[] = {
        {LUA_GNAME, luaopen_base}, {LUA_STRLIBNAME, luaopen_string}, {LUA_TABLIBNAME, luaopen_table},
        {LUA_MATHLIBNAME, luaopen_math}};
    for (const luaL_Reg& library : kLibraries)
    {
        luaL_requiref(state, library.name, library.func, 1);
        lua_pop(state, 1);
    }
    // Nothing that reads files, turns texts or bytes into code, or writes
    // where no limit applies.
    for (const char* name : {"load", "dofile", "loadfile", "require", "print"})
    {
        lua_pushnil(state);
        lua_setglobal(state, name);
    }
}

lua_State* luaTools::NewRestrictedState(const RestrictedLimits& limits)
{
    auto box = std::make_unique<Sandbox>();
    box->limits = limits;
    lua_State* state = lua_newstate(SandboxAlloc, box.get());
    if (!state)
        return nullptr;
    box.release();
    OpenRestrictedLibraries(state);
    Replace(state, nullptr, "pcall", SafePcall);
    Replace(state, nullptr, "xpcall", SafeXpcall);
    Replace(state, nullptr, "setmetatable", SafeSetmetatable);
    Replace(state, LUA_STRLIBNAME, "rep", SafeRep);
    Replace(state, LUA_STRLIBNAME, "find", SafeFind);
    Replace(state, LUA_STRLIBNAME, "match", SafeMatch);
    Replace(state, LUA_STRLIBNAME, "gmatch", SafeGmatch);
    Replace(state, LUA_STRLIBNAME, "gsub", SafeMatch);
    Replace(state, LUA_TABLIBNAME, "move", SafeMove);
    InstallHooks(state, 10, false);
    OpenSqlTables(state);
    luaLibraries::Open(state, luaLibrary::SqlBase);
    SetSqlTypeTable(state);
    OpenChrono(state);
    luaLibraries::Open(state, luaLibrary::Ranking);
    SetInstructionLimit(state, limits.instructions);
    return state;
}

const luaTools::RestrictedLimits* luaTools::GetStateLimits(lua_State* state)
{
    const Sandbox* box = state ? SandboxOf(state) : nullptr;
    return box ? &box->limits : nullptr;
}

void luaTools::SetInstructionLimit(lua_State* state, int instructionLimit)
{
    if (!advTools::Assert(state != nullptr))
        return;
    lua_checkstack(state, 1);
    lua_pushinteger(state, instructionLimit > 0 ? instructionLimit : 0);
    lua_rawsetp(state, LUA_REGISTRYINDEX, &kInstructionLimitKey);
}

int luaTools::GetInstructionLimit(lua_State* state)
{
    if (!state)
        return 0;
    lua_checkstack(state, 1);
    lua_rawgetp(state, LUA_REGISTRYINDEX, &kInstructionLimitKey);
    const int limit = lua_isinteger(state, -1) ? static_cast<int>(lua_tointeger(state, -1)) : 0;
    lua_pop(state, 1);
    return limit;
}

// ================================================================ limited call

int luaToolsDetail::LimitedCall(lua_State* state, int arguments, int results, int handler, bool* timedOut)
{
    if (timedOut)
        *timedOut = false;
    const int limit = luaTools::GetInstructionLimit(state);
    Sandbox* box = SandboxOf(state);
    if (limit <= 0 && !box)
        return lua_pcall(state, arguments, results, handler);
    if (!lua_checkstack(state, 2))
        return LUA_ERRMEM;
    const lua_Hook hook = lua_gethook(state);
    const int mask = lua_gethookmask(state);
    const int count = lua_gethookcount(state);
    CallBudget* outer = CurrentBudget(state);
    CallBudget budget;
    SetCurrentBudget(state, &budget);
    if (box)
    {
        box->refused = Sandbox::Refusal::None;
        box->traceLines = 0;
        box->traceCut = false;
    }
    if (limit > 0)
        lua_sethook(state, LimitHook, LUA_MASKCOUNT, limit);
    const bool timed = box && box->limits.milliseconds > 0;
    if (timed)
        Watchdog::Get().Arm(state, &budget, box->limits.milliseconds);
    int status = lua_pcall(state, arguments, results, handler);
    if (timed)
        Watchdog::Get().Disarm(&budget);
    lua_sethook(state, hook, mask, count);
    lua_checkstack(state, 2);
    SetCurrentBudget(state, outer);
    if (timedOut)
        *timedOut = budget.timedOut;

    // An evaluation that passed a limit fails, whatever it caught.
    if (status == LUA_OK && budget.stop)
    {
        lua_settop(state, handler);
        lua_pushstring(state, budget.stop);
        status = LUA_ERRRUN;
    }
    if ((status == LUA_ERRMEM || budget.memoryFailed) && box && box->refused != Sandbox::Refusal::None)
    {
        lua_settop(state, handler);
        lua_pushstring(state, box->refused == Sandbox::Refusal::String ? kStringStop : kMemoryStop);
        status = LUA_ERRMEM;
    }
    return status;
}

luaToolsDetail::EvaluationSteps::EvaluationSteps(lua_State* state)
    : m_state(state), m_budget(CurrentBudget(state)), m_box(SandboxOf(state)),
      m_limit(luaTools::GetInstructionLimit(state))
{
}

void luaToolsDetail::EvaluationSteps::Next()
{
    auto* budget = static_cast<CallBudget*>(m_budget);
    // The watchdog's stopping hook would be replaced below: its request is
    // read here instead.
    if (budget && budget->timedOut)
        Refuse(m_state, kTimeStop);
    if (auto* box = static_cast<Sandbox*>(m_box))
    {
        box->refused = Sandbox::Refusal::None;
        box->traceLines = 0;
        box->traceCut = false;
    }
    if (m_limit > 0)
        lua_sethook(m_state, LimitHook, LUA_MASKCOUNT, m_limit);
}

bool luaToolsDetail::MayTrace(lua_State* state)
{
    const Sandbox* box = SandboxOf(state);
    return !box || !box->traceCut;
}

bool luaToolsDetail::TakeTraceLines(lua_State* state, wxString& text)
{
    Sandbox* box = SandboxOf(state);
    if (!box)
        return true;
    if (box->traceCut)
        return false;
    // Lines as the report writes them: cut at line feeds, a last empty one
    // dropped. Past the limit, the notice ends the evaluation's trace.
    const int left = box->limits.traceLines - box->traceLines;
    int lines = 0;
    size_t start = 0;
    while (start < text.length())
    {
        if (lines >= left)
        {
            text.Truncate(start);
            text += "Trace : limite de lignes atteinte";
            box->traceCut = true;
            return true;
        }
        const size_t feed = text.find('\n', start);
        ++lines;
        start = feed == wxString::npos ? text.length() : feed + 1;
    }
    box->traceLines += lines;
    return true;
}

void luaToolsDetail::CloseRestricted(lua_State* state)
{
    Sandbox* box = SandboxOf(state);
    lua_close(state);
    delete box;
}
