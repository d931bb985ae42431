// Shared between the Lua tools' units: the limited call and what the
// restricted states keep. Not for use outside lua/.
#pragma once

#include <wx/string.h>

struct lua_State;

namespace luaToolsDetail
{
// lua_pcall of the function below `arguments` values with the message
// handler at `handler`, under the state's instruction budget and, in a
// restricted state, its other limits. An evaluation that passed a limit
// answers an error status with the limit's text on top.
// `timedOut`, when given, tells whether the processor-time limit stopped it.
int LimitedCall(lua_State* state, int arguments, int results, int handler, bool* timedOut = nullptr);

// Evaluations run one after the other inside one limited call (the rows of
// a condition): each starts with the instruction budget and the trace lines
// of a call of its own; the processor-time limit covers the whole call.
// Made inside the called function.
class EvaluationSteps
{
public:
    explicit EvaluationSteps(lua_State* state);
    // Before each evaluation but the first; raises the time stop when the
    // call is past its processor-time limit.
    void Next();

private:
    lua_State* m_state;
    void* m_budget; // the running call's budget
    void* m_box;    // the restricted state's limits, if any
    int m_limit;
};

// Whether Trace may still write in the running evaluation (always in a
// state that is not restricted).
bool MayTrace(lua_State* state);
// The part of a Trace text one evaluation of a restricted state may still
// write (the whole text in any other state); false when nothing may be
// written any more.
bool TakeTraceLines(lua_State* state, wxString& text);

// Closes the state and frees what its restricted allocator kept.
void CloseRestricted(lua_State* state);
} // namespace luaToolsDetail
