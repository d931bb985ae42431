/*
 * Hands a row expression to the installed factory to be compiled, and supplies the row by row
 * evaluation for conditions without a batch form.
 */
#include "sqlRowCondition.h"

#include "advMessage.h"

std::unique_ptr<sqlRowCondition> sqlRowCondition::Compile(const Request& request)
{
    const Factory factory = GetFactory();
    // The pointer tested here is the one called below, so a factory replaced in between does no
    // harm.
    if (!factory)
    {
        ReportError(request.sink,
                    L"Expression de ligne non \u00e9valu\u00e9e : aucun interpr\u00e9teur Lua install\u00e9");
        return nullptr;
    }
    return factory(request);
}

std::unique_ptr<sqlRowCondition> sqlRowCondition::Compile(sqlTable* table, const wxString& expression,
                                                          Binding binding, lua_State* state, advMessage* sink)
{
    Request request;
    request.table = table;
    request.expression = expression;
    request.binding = binding;
    request.state = state;
    request.sink = sink;
    return Compile(request);
}

// With first 10 and count 3, rows 10 to 12 go to matches[0] to matches[2]. A row that fails gives
// 0, like one that does not match.
int sqlRowCondition::MatchesRows(int first, int count, char* matches)
{
    // Without a failure answer of its own, every row is evaluated.
    for (int i = 0; i < count; ++i)
        matches[i] = Matches(first + i) ? 1 : 0;
    return count;
}

void sqlRowCondition::ReportError(advMessage* sink, const wxString& text)
{
    advMessage::Report(sink, text);
}
