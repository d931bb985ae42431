/*
 * Turns a navigation node into a select over the joined tables Evenement and Epreuve, then answers
 * questions about the loaded rows and writes two kinds of change back. NodeSQL gathers the pieces:
 * free text passes through CheckCondition, which cuts it into tokens, parses them and writes it
 * anew, while an order is resolved column by column. The functions keep no state between calls;
 * what they share is the list table handed in, whose columns carry full table names while the SQL
 * uses Ev and Ep. MergeBlocks must have numbered Code_bloc before LookOf can band the rows, and
 * the result of RightsOf feeds the rights checks and LookOf.
 */
#include "myCompetitionList.h"

#include <algorithm>

#include <wx/xml/xml.h>

#include "advMessage.h"
#include "advXmlDocument.h"
#include "myBaseContext.h"
#include "sqlData.h"
#include "sqlEngine.h"
#include "sqlField.h"
#include "sqlTable.h"

namespace myCompetitionList
{
namespace listDetail
{
const char* const kCode = "Evenement.Code";

// The filters of a node in the order they are appended: attribute and the
// column they restrict.
const std::pair<const char*, const char*> kFilters[] = {
    {"activite", "Ep.Code_activite"}, {"entite", "Ep.Code_entite"},         {"saison", "Ep.Code_saison"},
    {"discipline", "Ep.Code_discipline"}, {"regroupement", "Ep.Code_regroupement"}, {"niveau", "Ep.Code_niveau"},
    {"nation", "Ev.Code_nation"},      {"comite", "Ev.Code_comite"},         {"club", "Ev.Club"},
};

// The race kinds of the ski-school web database every profile may change.
const char* const kSchoolKinds[] = {"PRIVE", "VKTRN", "VARKA", "CLUBQRX", "MEMO", "QUALSTAG", "GDX"};

// A null code reads as 0 here, so a caller that must tell null from a real 0 has to test the cell
// first, as FindCode does.
int CodeAt(const sqlTable& table, int column, int row)
{
    return table.GetCellInt(column, row, 0);
}

// The column of an order item as the list table names it; empty when the
// item names no column of the list.
wxString ListColumn(const wxString& name, const sqlTable& list)
{
    static const std::pair<const char*, const char*> prefixes[] = {
        {"Ev.", "Evenement."}, {"Evenement.", "Evenement."}, {"Ep.", "Epreuve."}, {"Epreuve.", "Epreuve."}};
    // A known prefix settles the matter: "Ev.Nom" becomes "Evenement.Nom", and if the list lacks
    // that column the answer is empty, with no second try as a bare name. The match is
    // case-sensitive.
    for (const auto& [given, table] : prefixes)
        if (name.StartsWith(given))
        {
            const wxString column = wxString(table) + name.Mid(wxStrlen(given));
            return list.GetIndexColumn(column) >= 0 ? column : wxString();
        }
    if (!sqlEngine::IsSafeIdentifier(name) || name.Contains("."))
        return wxString();
    // Evenement is tried first, so a bare name that both tables have resolves to the event's
    // column.
    for (const char* table : {"Evenement.", "Epreuve."})
        if (list.GetIndexColumn(table + name) >= 0)
            return table + name;
    return wxString();
}
} // namespace listDetail

using namespace listDetail;

// ---------------------------------------------------------------- The select of a node

wxString ProfileCondition(const wxString& profile, const wxString& schoolCode, bool signatureOk)
{
    // Each condition opens with "And" and ends in a blank because SelectSQL appends it straight
    // after the join condition.
    if (profile == "calend")
        return "And Ev.Code < 0 ";
    // With a bad signature the select still runs but finds nothing: the join requires Ev.Code to
    // equal Ep.Code_evenement, which a null code never satisfies.
    if (profile == "web_qrx_private")
        return signatureOk ? "And Ev.Code_origine = " + sqlChar::Quote(schoolCode) + " " : wxString("And Ev.Code Is Null ");
    return "And Ev.Code >= 0 ";
}

wxString ValueCondition(const wxString& value)
{
    // Trim changes the string in place, hence the copy; Trim(false) cuts the left end and
    // Trim(true) the right.
    return sqlField::MakeInClause(wxString(value).Trim(false).Trim(true), false);
}

// ---------------------------------------------------------------- Checked conditions

namespace listCondition
{
// A default-built token is the end mark, which Tokenize appends after the last real one.
struct Token
{
    enum Kind
    {
        kName,   // a column or a word, back-quotes removed
        kNumber, // digits, one optional decimal point
        kText,   // the text between single quotes, doubled quotes undone
        kSymbol, // ( ) , - and the comparison operators
        kEnd
    };
    Kind kind = kEnd;
    wxString text;
};

bool IsNameChar(wxUniChar c)
{
    // Besides ASCII letters, digits, "_" and "$", this takes the accented Latin letters from
    // U+00C0 to U+017F, leaving out the multiplication and division signs that sit among them.
    // Digits count too, so Tokenize has to test for a number before it tests for a name.
    const wxUint32 v = c.GetValue();
    return (v >= 'a' && v <= 'z') || (v >= 'A' && v <= 'Z') || (v >= '0' && v <= '9') || v == '_' || v == '$' ||
           (v >= 0xC0 && v <= 0x17F && v != 0xD7 && v != 0xF7);
}

bool IsDigit(wxUniChar c)
{
    return c.GetValue() >= '0' && c.GetValue() <= '9';
}

// Cuts the text into tokens; false at the first character no token starts
// with (";", "\"", "#", "/", "*", "+", ...) or at an unclosed quote.
bool Tokenize(const wxString& text, std::vector<Token>& tokens)
{
    const size_t n = text.length();
    size_t i = 0;
    while (i < n)
    {
        const wxUniChar c = text[i];
        // Past the end this is the null character, which matches none of the two-character
        // operators and is no digit.
        const wxUniChar next = i + 1 < n ? text[i + 1] : wxUniChar(0);
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
        {
            ++i;
            continue;
        }
        Token token;
        if (IsDigit(c))
        {
            token.kind = Token::kNumber;
            bool point = false;
            // A second point ends the number: "1.2.3" gives "1.2", and the point left over starts
            // no token, so the whole text is refused.
            while (i < n && (IsDigit(text[i]) || (text[i] == '.' && !point)))
            {
                point = point || text[i] == '.';
                token.text += text[i++];
            }
            // "1e5", "0x1F", "12abc" are no numbers of this grammar.
            if (i < n && IsNameChar(text[i]))
                return false;
        }
        else if (c == '\'')
        {
            token.kind = Token::kText;
            bool closed = false;
            for (++i; i < n; ++i)
            {
                // A doubled quote adds one quote and skips its twin: 'L''Alpe' yields L'Alpe. A
                // quote followed by anything else closes the text.
                if (text[i] != '\'')
                    token.text += text[i];
                else if (i + 1 < n && text[i + 1] == '\'')
                    token.text += text[i++];
                else
                {
                    closed = true;
                    ++i;
                    break;
                }
            }
            if (!closed)
                return false;
        }
        else if (IsNameChar(c) || c == '`')
        {
            // Parts joined by dots, each bare or back-quoted.
            token.kind = Token::kName;
            for (;;)
            {
                if (i < n && text[i] == '`')
                {
                    const size_t close = text.find('`', i + 1);
                    if (close == wxString::npos || close == i + 1)
                        return false;
                    const wxString part = text.Mid(i + 1, close - i - 1);
                    // Back-quotes are dropped from the token, so what they enclose must consist of
                    // name characters; otherwise a dot or a blank inside them would be read later
                    // as part of the bare name.
                    for (wxUniChar p : part)
                        if (!IsNameChar(p))
                            return false;
                    token.text += part;
                    i = close + 1;
                }
                else if (i < n && IsNameChar(text[i]))
                    while (i < n && IsNameChar(text[i]))
                        token.text += text[i++];
                else
                    return false;
                // The dot is taken only when another part follows, so the next round has one to
                // read. A trailing dot stays behind and makes the main loop refuse the text.
                if (i + 1 < n && text[i] == '.' && (IsNameChar(text[i + 1]) || text[i + 1] == '`'))
                    token.text += text[i++];
                else
                    break;
            }
        }
        else if ((c == '<' && (next == '>' || next == '=')) || (c == '>' && next == '=') || (c == '!' && next == '='))
        {
            // The two-character operators are matched before the single ones; cut as "<" and "=",
            // the text "<=" would leave Predicate looking for an operand at "=".
            token.kind = Token::kSymbol;
            token.text << c << next;
            i += 2;
        }
        else if (c == '(' || c == ')' || c == ',' || c == '=' || c == '<' || c == '>' || (c == '-' && IsDigit(next)))
        {
            // A minus is a token only directly before a digit, so "-5" passes while "--" and "- 5"
            // are refused.
            token.kind = Token::kSymbol;
            token.text = c;
            ++i;
        }
        else
            return false;
        tokens.push_back(token);
    }
    // The end mark keeps the list from ever being empty, which Peek relies on, and lets
    // CheckCondition recognise a blank text by its single token.
    tokens.push_back(Token());
    return true;
}

// Recursive descent over the tokens, writing the condition again as it
// goes. Nesting is bounded so that no text can exhaust the stack.
class Parser
{
public:
    // Both arguments are held by reference and must outlive the parser.
    Parser(const std::vector<Token>& tokens, const sqlTable& list) : m_tokens(tokens), m_list(list) {}

    bool Parse(wxString& out)
    {
        // Reaching the end mark is part of the test: in "Nom = 'a' 5" the condition parses, but
        // the leftover number refuses it. On failure `out` may hold a half-written condition.
        if (!Condition(out, 0) || Peek().kind != Token::kEnd)
            return false;
        return true;
    }

private:
    // Depth grows by one per open parenthesis and starts at 0, so 32 nested parentheses are
    // accepted and a 33rd is refused.
    static constexpr int kMaxDepth = 32;

    // Looking ahead past the last token answers the end mark again, so callers need no bounds
    // check.
    const Token& Peek(size_t ahead = 0) const { return m_tokens[std::min(m_at + ahead, m_tokens.size() - 1)]; }
    bool IsWord(const char* word, size_t ahead = 0) const
    {
        const Token& t = Peek(ahead);
        return t.kind == Token::kName && t.text.CmpNoCase(word) == 0;
    }
    bool IsSymbol(const char* symbol) const { return Peek().kind == Token::kSymbol && Peek().text == symbol; }
    // Writes the word or symbol (in its own spelling) and moves past it.
    bool Take(bool matches, const char* text, wxString& out)
    {
        // Without a match nothing is written and the position stays, which lets callers try one
        // alternative after another. On a match the caller's spelling goes out: "or" in the text
        // becomes "Or".
        if (!matches)
            return false;
        out += wxString(text) + " ";
        ++m_at;
        return true;
    }
    bool TakeWord(const char* word, wxString& out) { return Take(IsWord(word), word, out); }
    bool TakeSymbol(const char* symbol, wxString& out) { return Take(IsSymbol(symbol), symbol, out); }

    // Precedence comes from the nesting of the calls: Condition joins with Or what Conjunction has
    // joined with And, and Negation sits below both. The pieces are written in the order read,
    // parentheses included, so the database groups them the same way.
    bool Condition(wxString& out, int depth)
    {
        if (depth > kMaxDepth || !Conjunction(out, depth))
            return false;
        while (TakeWord("Or", out))
            if (!Conjunction(out, depth))
                return false;
        return true;
    }
    bool Conjunction(wxString& out, int depth)
    {
        if (!Negation(out, depth))
            return false;
        while (TakeWord("And", out))
            if (!Negation(out, depth))
                return false;
        return true;
    }
    bool Negation(wxString& out, int depth)
    {
        // Repeated "Not" is consumed in a loop, not by recursion, so a long run of them uses no
        // stack and needs no depth count.
        while (TakeWord("Not", out))
            ;
        // Parentheses group whole conditions, not operands: "(Nom) = 'a'" is refused because the
        // inner part has no comparison.
        if (TakeSymbol("(", out))
            return Condition(out, depth + 1) && TakeSymbol(")", out);
        return Predicate(out);
    }
    bool Predicate(wxString& out)
    {
        if (!Operand(out))
            return false;
        // The order of this list does not matter, since each entry is compared with a whole token:
        // "<" does not match "<=".
        for (const char* comparison : {"=", "<>", "!=", "<", ">", "<=", ">="})
            if (TakeSymbol(comparison, out))
                return Operand(out);
        if (TakeWord("Is", out))
        {
            TakeWord("Not", out);
            return TakeWord("Null", out);
        }
        // Looks one word further before taking "Not", so that it is written only ahead of Like, In
        // or Between; in any other place after an operand it leads to the refusal at the end.
        const bool negated = IsWord("Not") && (IsWord("Like", 1) || IsWord("In", 1) || IsWord("Between", 1));
        if (negated)
            TakeWord("Not", out);
        if (TakeWord("Like", out))
            return Operand(out);
        // The "And" between the two bounds is consumed here; left to Conjunction, it would start a
        // new predicate.
        if (TakeWord("Between", out))
            return Operand(out) && TakeWord("And", out) && Operand(out);
        if (TakeWord("In", out))
        {
            // At least one literal is required, and neither a column nor a nested select can stand
            // in the list.
            if (!TakeSymbol("(", out) || !Literal(out))
                return false;
            while (TakeSymbol(",", out))
                if (!Literal(out))
                    return false;
            return TakeSymbol(")", out);
        }
        return false;
    }
    // Column can be tried second because Literal writes nothing and keeps its position when it
    // fails.
    bool Operand(wxString& out) { return Literal(out) || Column(out); }
    bool Literal(wxString& out)
    {
        wxString sign;
        if (IsSymbol("-") && Peek(1).kind == Token::kNumber)
        {
            sign = "-";
            ++m_at;
        }
        const Token& t = Peek();
        if (t.kind == Token::kNumber)
            out += sign + t.text + " ";
        else if (t.kind == Token::kText && sign.empty())
            out += sqlChar::Quote(t.text) + " ";
        else
            return false;
        ++m_at;
        return true;
    }
    bool Column(wxString& out)
    {
        const Token& t = Peek();
        if (t.kind != Token::kName)
            return false;
        // Any name that is not a column of the list ends the parse here, which also stops stray
        // words standing where an operand belongs.
        const wxString column = listDetail::ListColumn(t.text, m_list);
        if (column.empty())
            return false;
        // The select knows its tables only by their aliases, so "Evenement.Nom" is written as
        // "Ev.Nom"; 10 and 8 are the lengths of "Evenement." and "Epreuve.". A bare name goes out
        // as it came.
        if (t.text.Contains("."))
            out += (column.StartsWith("Evenement.") ? "Ev." + column.Mid(10) : "Ep." + column.Mid(8)) + " ";
        else
            out += t.text + " ";
        ++m_at;
        return true;
    }

    const std::vector<Token>& m_tokens;
    const sqlTable& m_list;
    size_t m_at = 0;
};
} // namespace listCondition

bool CheckCondition(const wxString& condition, const sqlTable& list, wxString& out)
{
    // Cleared first and filled only at the end from a separate string, so a refused condition
    // leaves `out` empty and never half-written.
    out.clear();
    std::vector<listCondition::Token> tokens;
    if (!listCondition::Tokenize(condition, tokens))
        return false;
    if (tokens.size() == 1)
        return true;
    wxString written;
    if (!listCondition::Parser(tokens, list).Parse(written))
        return false;
    out = written.Trim(true);
    return true;
}

wxString CheckedCondition(const wxString& condition, const sqlTable& list, const wxString& origin, advMessage* sink)
{
    // Works on a copy so that the error line can still show the condition as it was given.
    wxString text = wxString(condition).Trim(false).Trim(true);
    // A node's "sql" follows the conditions before it with its own "And".
    if (text.Left(4).CmpNoCase("And ") == 0 || text.Left(4).CmpNoCase("And(") == 0)
        text = text.Mid(3);
    wxString checked;
    if (!CheckCondition(text, list, checked))
    {
        advMessage::SafeAddLineError(sink, wxString::FromUTF8("Condition refusée (") + origin +
                                               wxString::FromUTF8("), liste chargée sans elle : ") + condition);
        return wxString();
    }
    // The parentheses keep an "Or" inside the condition: without them "a Or b" would let rows
    // through on b alone, whatever the join and the profile demand.
    return checked.empty() ? wxString() : "And (" + checked + ") ";
}

wxString NodeFilters(const wxXmlNode* node, const sqlTable& list, advMessage* sink)
{
    wxString out;
    // The navigation files are the installation's own, beside the program;
    // their "sql" still only reaches the select as a checked condition.
    const wxString sql = advXmlDocument::GetAttributeInherited(node, "sql");
    if (!sql.empty())
        if (const wxString checked = CheckedCondition(sql, list, "sql", sink); !checked.empty())
            out += " " + checked;
    // Each piece brings its own leading " And ", so any subset can be joined, none included. The
    // column comes from the fixed table above; only the value comes from the node.
    for (const auto& [attribute, column] : kFilters)
    {
        const wxString value = advXmlDocument::GetAttributeInherited(node, attribute);
        if (!value.empty())
            out += " And " + wxString(column) + ValueCondition(value);
    }
    const wxString circuit = advXmlDocument::GetAttributeInherited(node, "circuit");
    // This circuit also keeps races whose Info is null or empty; any other circuit must match
    // Info. The parentheses hold the three alternatives together behind the "And".
    if (circuit == "BRISALP")
        out += " And (Ep.Info = " + sqlChar::Quote(circuit) + " Or Ep.Info Is NULL Or Ep.Info = '')";
    else if (!circuit.empty())
        out += " And Ep.Info" + ValueCondition(circuit);
    return out;
}

wxString SafeOrder(const wxString& order, const sqlTable& list)
{
    wxString out;
    // All or nothing: one item that does not resolve drops the whole order and SelectSQL falls
    // back to its default. "Nom desc, Ep.Code_discipline" becomes "Ev.Nom desc,
    // Ep.Code_discipline".
    for (const wxString& item : sqlField::SplitList(order, ','))
    {
        // The 0 switches off wxSplit's escape character. Several blanks in a row give empty words,
        // which are removed before counting, so "Nom  desc" still has two.
        wxArrayString words = wxSplit(item, ' ', 0);
        words.erase(std::remove(words.begin(), words.end(), wxString()), words.end());
        if (words.empty() || words.size() > 2)
            return wxString();
        wxString direction;
        if (words.size() == 2)
        {
            if (words[1].CmpNoCase("Asc") != 0 && words[1].CmpNoCase("Desc") != 0)
                return wxString();
            direction = " " + words[1];
        }
        const wxString column = ListColumn(words[0], list);
        if (column.empty())
            return wxString();
        // The select names its tables Ev and Ep.
        const wxString alias = column.StartsWith("Evenement.") ? "Ev." + column.Mid(10) : "Ep." + column.Mid(8);
        out += (out.empty() ? "" : ", ") + alias + direction;
    }
    return out;
}

int NodeLimit(const wxXmlNode* node)
{
    wxString text;
    if (!node || !node->GetAttribute("limit", &text))
        return -1;
    long value = -1;
    text.Trim(false).Trim(true);
    // The upper bound is the largest 32-bit int; long may be wider, and without the bound the cast
    // below could change the value. A limit of 0 is valid and asks for no rows.
    if (text.empty() || !text.IsNumber() || !text.ToLong(&value) || value < 0 || value > 0x7fffffff)
        return -1;
    return static_cast<int>(value);
}

wxString SelectSQL(const wxString& condition, const wxString& order, int limit, int engineKind)
{
    // "Top" belongs right after Select while "Limit" comes after the order, so the engine's kind
    // decides which end of the statement receives the cap.
    const bool top = limit >= 0 && engineKind == sqlEngineODBC;
    wxString sql = top ? wxString::Format("Select Top %d Ev.*, Ep.* ", limit) : wxString("Select Ev.*, Ep.* ");
    sql += "From Evenement Ev, Epreuve Ep Where Ev.Code = Ep.Code_evenement " + condition;
    // The trailing keys settle ties: under an order by event columns the races of one competition
    // stay adjacent and ascending, the layout MergeBlocks looks for.
    sql += order.empty() ? wxString(" Order By Ev.Code Desc, Ep.Code_epreuve ")
                         : " Order By " + order + ", Ev.Code Desc, Ep.Code_epreuve ";
    if (limit >= 0 && !top)
        sql += wxString::Format(" Limit %d ", limit);
    return sql;
}

wxString NodeSQL(const wxXmlNode* node, const wxString& profileCondition, const sqlTable& list, int engineKind,
                 bool local, advMessage* sink)
{
    // The node's own limit wins even above the cap: 2000 stays 2000 on a remote database. Without
    // one, a remote list gets 500 and a local one is not capped.
    int limit = NodeLimit(node);
    if (limit < 0 && !local)
        limit = kRemoteRowCap;
    const wxString order = SafeOrder(advXmlDocument::GetAttributeInherited(node, "order"), list);
    return SelectSQL(profileCondition + NodeFilters(node, list, sink), order, limit, engineKind);
}

// ---------------------------------------------------------------- Blocks

std::vector<std::pair<int, int>> MergeBlocks(sqlTable& shown)
{
    std::vector<std::pair<int, int>> spans;
    const int code = shown.GetIndexColumn(kCode);
    const int race = shown.GetIndexColumn("Epreuve.Code_epreuve");
    const int block = shown.GetIndexColumn("Code_bloc");
    if (code < 0 || race < 0 || block < 0)
        return spans;
    const int rows = shown.GetNbRows();
    int n = 0;
    for (int r = 0; r < rows; ++r)
    {
        // A row reached here with another race number belongs to no block, for instance when a
        // sort has parted it from its first race; its Code_bloc is left as it is.
        if (shown.GetCellInt(race, r, 1) != 1)
            continue;
        shown.SetCellInt(block, r, ++n);
        const int event = CodeAt(shown, code, r);
        int k = 0;
        // For codes 7, 7, 7, 9 with races 1, 2, 3, 1 the first three rows get block 1 and the span
        // (0, 3); the last gets block 2 and no span.
        while (r + k + 1 < rows && CodeAt(shown, code, r + k + 1) == event)
            shown.SetCellInt(block, r + ++k, n);
        if (k > 0)
            spans.emplace_back(r, k + 1);
        // Jumps to the last row of the block; the loop's own step then moves to the first row
        // after it.
        r += k;
    }
    return spans;
}

void GetBlockSize(const sqlTable& shown, int row, int& size, int& above)
{
    size = above = 0;
    const int code = shown.GetIndexColumn(kCode);
    if (code < 0 || row < 0 || row >= shown.GetNbRows())
        return;
    // Goes by the code alone and not by Code_bloc, so it does not depend on MergeBlocks. With
    // codes 7, 7, 7, 9 and row 1, first is 0 and last is 2, giving a size of 3 with 1 above.
    const int event = CodeAt(shown, code, row);
    int first = row;
    while (first > 0 && CodeAt(shown, code, first - 1) == event)
        --first;
    int last = row;
    while (last + 1 < shown.GetNbRows() && CodeAt(shown, code, last + 1) == event)
        ++last;
    size = last - first + 1;
    above = row - first;
}

std::vector<int> CompetitionRows(const sqlTable& shown, int row)
{
    std::vector<int> rows;
    const int code = shown.GetIndexColumn(kCode);
    if (code < 0 || row < 0 || row >= shown.GetNbRows())
        return rows;
    const int event = CodeAt(shown, code, row);
    // Scans the whole table instead of the neighbours, because a sort on a race column can scatter
    // the races of a competition.
    for (int r = 0; r < shown.GetNbRows(); ++r)
        if (CodeAt(shown, code, r) == event)
            rows.push_back(r);
    return rows;
}

bool IsEventColumn(const wxString& name)
{
    // Anything without the "Epreuve." prefix counts as the event's, Code_bloc excepted.
    return !name.StartsWith("Epreuve.") && name != "Code_bloc";
}

wxString SortOrder(const wxString& column, bool descending)
{
    // Uses the list table's column names, not the SQL aliases, with the same tie-breakers as
    // SelectSQL.
    return column + (descending ? " Desc" : " Asc") + ",Evenement.Code Desc, Epreuve.Code_epreuve ";
}

// ---------------------------------------------------------------- Searches

int FindCode(const sqlTable& shown, int code)
{
    const int column = shown.GetIndexColumn(kCode);
    // The null test keeps a search for 0 from stopping at a row without a code. A missing column
    // skips the loop and answers -1.
    for (int r = 0; column >= 0 && r < shown.GetNbRows(); ++r)
        if (!shown.IsCellNull(column, r) && CodeAt(shown, column, r) == code)
            return r;
    return -1;
}

sqlTable* CodexView(const sqlTable& shown, const wxString& text)
{
    struct Search
    {
        int column;
        const wxString* text;
    } search{shown.GetIndexColumn("Epreuve.Fichier_transfert"), &text};
    // The lambda captures nothing and receives its data through the void pointer. That data lives
    // in this function's frame, so it is valid only while this call runs. If the column is
    // missing, no row matches.
    return shown.ViewWhereFunction(
        [](const sqlTable& table, int row, void* data)
        {
            const auto* s = static_cast<const Search*>(data);
            return s->column >= 0 && table.GetCell(s->column, row).Contains(*s->text);
        },
        &search);
}

// ---------------------------------------------------------------- Rights on web databases

Rights RightsOf(myBaseContext& context, sqlEngine* engine)
{
    Rights rights;
    if (!engine)
        engine = context.GetEngine();
    // Has to come before the comparisons below: a null engine would equal a web database whose
    // getter answers null.
    if (!engine)
        return rights;
    if (engine == context.GetWebKVB(false))
        rights.kind = Rights::kWebKVB;
    else if (engine == context.GetWebQRX(false))
        rights.kind = Rights::kWebQRX;
    else
        return rights;
    rights.profile = engine->GetProfile();
    rights.group = engine->GetGroup();
    rights.access = engine->GetAccess();
    // The club list is kept per login: no query while the login stays.
    if (rights.kind == Rights::kWebKVB && !rights.profile.empty() && rights.group != "KVB" && rights.group != "CR")
        rights.clubs = context.GetClubsKVB();
    return rights;
}

namespace listDetail
{
bool InList(const wxString& text, const wxString& list)
{
    // Whole elements are compared, so "1" is not found in "12,13".
    const wxArrayString parts = sqlField::SplitList(list, ',');
    return std::find(parts.begin(), parts.end(), text) != parts.end();
}

bool KVBRights(const sqlTable& shown, int row, const Rights& rights)
{
    if (rights.group == "KVB")
        return true;
    const wxString comite = shown.GetCellByName("Evenement.Code_comite", row);
    if (rights.group == "CR")
        return InList(comite, rights.access);
    const sqlTable* clubs = rights.clubs;
    if (!clubs)
        return false;
    const wxString club = shown.GetCellByName("Evenement.Club", row);
    // Committee and club must match on the same row of the list; the club's name alone is not
    // enough.
    for (int r = 0; r < clubs->GetNbRows(); ++r)
        if (clubs->GetCellByName("Code_comite", r) == comite && clubs->GetCellByName("Nom_reduit", r) == club)
            return true;
    return false;
}
} // namespace listDetail

bool HasRowRights(const sqlTable& shown, int row, const Rights& rights)
{
    if (row < 0 || row >= shown.GetNbRows())
        return false;
    // Tested before the profile because RightsOf leaves the profile empty for these databases, and
    // the next test would refuse every row.
    if (rights.kind == Rights::kOther)
        return true;
    if (rights.profile.empty())
        return false;
    if (rights.kind == Rights::kWebKVB)
        return KVBRights(shown, row, rights);
    if (rights.group == "VKTRN")
        return true;
    const wxString info = shown.GetCellByName("Epreuve.Info", row);
    return std::any_of(std::begin(kSchoolKinds), std::end(kSchoolKinds),
                       [&](const char* kind) { return info == kind; });
}

bool HasRegistrationRights(const sqlTable& shown, int row, const Rights& rights)
{
    if (rights.kind != Rights::kWebQRX)
        return HasRowRights(shown, row, rights);
    if (row < 0 || row >= shown.GetNbRows() || rights.profile.empty())
        return false;
    // A profile may also toggle its own club's events, whatever their kind; for the others only
    // "PRIVE" counts, fewer kinds than HasRowRights accepts.
    if (rights.group == "VKTRN" || rights.access == shown.GetCellByName("Evenement.Code_club", row))
        return true;
    return shown.GetCellByName("Epreuve.Info", row) == "PRIVE";
}

// ---------------------------------------------------------------- The look of a cell

CellLook LookOf(const sqlTable& shown, int row, const CellState& state, const Rights& rights)
{
    CellLook look;
    look.text = state.text;
    if (row < 0 || row >= shown.GetNbRows())
        return look;
    const wxString& name = state.column;
    // Band colours follow the competition, not the row.
    if (!state.selected)
        look.bandStyle = shown.GetCellIntByName("Code_bloc", row, 0) % 2 == 1 ? 1 : 2;
    else if (!IsEventColumn(name))
    {
        // Event columns are merged over the block and keep the whole gradient. A selected race
        // cell in the second of three rows gets index 1 of 3, the figures GradientPart takes.
        int size = 0, above = 0;
        GetBlockSize(shown, row, size, above);
        if (size > 1)
        {
            look.sliceIndex = above;
            look.sliceCount = size;
        }
    }
    if (name == listDetail::kCode)
    {
        look.marginLeft = 16;
        look.bold = true;
        // Without an active season the picture is "ko".
        const bool active = state.activeSeason && shown.GetCellByName("Evenement.Code_saison", row) == *state.activeSeason;
        look.seasonPicture = active ? "ok" : "ko";
        look.lockPicture = shown.GetCellByName("Evenement.Lock_flag", row) == "X";
    }
    else if (name == "Evenement.Etat_inscription")
    {
        if (rights.kind != Rights::kOther)
        {
            look.registration = true;
            // Only bit 0 is the registration; ToggleRegistration keeps the other bits of the
            // column.
            look.registrationSet = (shown.GetCellIntByName(name, row, 0) & 1) != 0;
            look.registrationRights = HasRegistrationRights(shown, row, rights);
            if (look.registrationRights)
                look.marginLeft = 16;
        }
        // The raw number is never drawn, on the other databases either, where the cell stays
        // empty.
        look.text.clear();
    }
    else if (name == "Evenement.Code_activite")
    {
        look.marginLeft = 16;
        look.activityPicture = state.text;
    }
    else if (name == "Epreuve.Code_discipline")
        look.bold = true;
    else if (name == "Evenement.Nom")
    {
        // The pair goes first: replacing "\n" alone beforehand would leave the "\r" in the text.
        look.text.Replace("\r\n", " / ");
        look.text.Replace("\n", " / ");
        look.bold = true;
    }
    return look;
}

unsigned char GradientPart(int from, int to, int index, int count)
{
    if (count <= 0)
        return static_cast<unsigned char>(from);
    // Multiplies before dividing so that little is lost to rounding: from 0 to 100 in 3 parts,
    // index 1 gives 33 and index 3 gives exactly 100. The end of one part is the start of the
    // next, so neighbouring rows join without a step.
    return static_cast<unsigned char>(from + (to - from) * index / count);
}

// ---------------------------------------------------------------- Changes

bool ToggleRegistration(sqlEngine& engine, sqlTable& shown, int row, bool schoolWeb, const wxString& schoolCode)
{
    // A row without a code is refused, since the code is what the Where clause below identifies
    // the event by.
    if (row < 0 || row >= shown.GetNbRows() || shown.IsCellNullByName(kCode, row))
        return false;
    const wxString where = wxString::Format(" Where Code = %d", shown.GetCellIntByName(kCode, row));
    const int32_t state = shown.GetCellIntByName("Evenement.Etat_inscription", row, 0);
    const bool set = (state & 1) == 0;
    // Only bit 0 changes: a state of 4 becomes 5, and 5 becomes 4 again.
    const int32_t next = set ? (state | 1) : (state & ~1);
    // Runs only when the bit is being set; clearing it later leaves Club and Lock_flag as they
    // are.
    if (set && schoolWeb)
    {
        // The table is changed only after the statement it mirrors has succeeded, so it does not
        // show values the engine refused.
        if (!engine.Query("Update Evenement Set Club = " + sqlChar::Quote(schoolCode) + ", Lock_flag = 'T'" + where))
            return false;
        shown.SetCellByName("Evenement.Club", row, schoolCode);
        shown.SetCellByName("Evenement.Lock_flag", row, "T");
    }
    if (!engine.Query(wxString::Format("Update Evenement Set Etat_inscription = %d", next) + where))
        return false;
    return shown.SetCellIntByName("Evenement.Etat_inscription", row, next);
}

bool SaveSelection(sqlEngine& engine, const sqlTable& matrix, int challenge, const wxString& codes)
{
    // A scratch table built from `matrix` carries the one row to write, so the caller's table
    // stays untouched.
    sqlTable row(matrix, false, true, false, true);
    const int r = row.AddRow();
    row.SetCellIntByName("Code_evenement", r, challenge);
    row.SetCellByName("Cle", r, "Evenement_selection");
    row.SetCellByName("Valeur", r, codes);
    // The columns named here are the three filled above; a column added to one place has to be
    // added to the other.
    return engine.ReplaceColumns(&row, "Code_evenement,Cle,Valeur", "Evenement_Matrice");
}
} // namespace myCompetitionList
