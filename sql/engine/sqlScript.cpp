// The script runner's parts: statements cut out of a script's text, and
// run in order on an engine.
#include "sqlScript.h"

#include "advString.h"
#include "sqlEngine.h"

std::vector<wxString> sqlScript::Split(const wxString& text)
{
    std::vector<wxString> parts;
    wxString current;
    bool meaningful = false; // the current part holds more than comments
    enum State
    {
        Plain,
        Quoted,
        LineComment,
        BlockComment
    } state = Plain;
    wxUniChar quote = 0;
    const size_t n = text.length();
    auto finish = [&]() {
        wxString part = current;
        advString::TrimBoth(part);
        // A part of blanks and comments is pushed as an empty string rather than skipped, so the
        // positions in the list still match the ";" of the script.
        parts.push_back(meaningful ? part : wxString());
        current.clear();
        meaningful = false;
    };
    for (size_t i = 0; i < n; ++i)
    {
        const wxUniChar c = text[i];
        const wxUniChar next = i + 1 < n ? text[i + 1] : wxUniChar(0);
        switch (state)
        {
        case Plain:
            if (c == ';')
            {
                finish();
                continue;
            }
            if (c == '-' && next == '-')
                state = LineComment;
            else if (c == '/' && next == '*')
            {
                state = BlockComment;
                current += c;
                current += next;
                ++i;
                continue;
            }
            else if (c == '\'' || c == '"' || c == '`')
            {
                state = Quoted;
                quote = c;
                meaningful = true;
            }
            else if (!wxIsspace(c))
                meaningful = true;
            break;
        case Quoted:
            if (c == quote)
                state = Plain; // a doubled quote leaves and enters again
            break;
        case LineComment:
            if (c == '\n' || c == '\r')
                state = Plain;
            break;
        case BlockComment:
            if (c == '*' && next == '/')
            {
                state = Plain;
                current += c;
                current += next;
                ++i;
                continue;
            }
            break;
        }
        current += c;
    }
    wxString last = current;
    advString::TrimBoth(last);
    // Text after the last ";" has no finish() call of its own; it is added here only if it holds a
    // real statement.
    if (meaningful && !last.empty())
        parts.push_back(last);
    return parts;
}

int sqlScript::Run(sqlEngine& engine, const std::vector<wxString>& statements, bool transaction)
{
    // A transaction is opened only when the server reports none, so a failure inside the caller's
    // own transaction leaves the rollback to the caller.
    const bool began = transaction && engine.GetTransactionDepth(true) == 0;
    if (began && !engine.Begin())
        return 0;
    for (size_t n = 0; n < statements.size(); ++n)
    {
        if (engine.Query(statements[n]))
            continue;
        if (began)
            engine.Rollback();
        return static_cast<int>(n);
    }
    // Query failures return their index above; a failed commit returns one past the last index,
    // which tells the two apart.
    if (began && !engine.Commit(false))
        return static_cast<int>(statements.size());
    return -1;
}
