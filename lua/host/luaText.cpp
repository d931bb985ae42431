/*
 * Turns wxString texts and numbers into the bytes Lua strings hold, and back, together with UTF-8
 * and JSON forms. An ASCII test comes first where a text is converted, so that the character set
 * conversion runs just for texts with a byte at 0x80 or above. A Lua value read as text is sorted
 * by its type first: strings keep their bytes, numbers are formatted without the C locale. The
 * parsers work on a byte range, report failure by their result and write the output value on
 * success. No state is kept between calls.
 */
#include "luaText.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

#include <string>

#include <lua.hpp>

#include "advCharset.h"
#include "advString.h"

bool luaText::IsAscii(const char* bytes, size_t length)
{
    return advCharset::AsciiPrefix(bytes, length) == length;
}

namespace
{
bool IsBlank(char c)
{
    // The set is fixed here rather than taken from isspace, whose answer depends on the C locale.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

void TrimBlanks(const char*& begin, const char*& end)
{
    // For a text of blanks alone the first loop runs up to end, and the second then stops at once,
    // so begin == end marks an empty rest.
    while (begin < end && IsBlank(*begin))
        ++begin;
    while (end > begin && IsBlank(end[-1]))
        --end;
}
} // namespace

void luaText::Push(lua_State* state, const wxString& text)
{
    // Short ASCII texts, the usual keys and values, go without allocation.
    char ascii[256];
    size_t n = 0;
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
    {
        const auto c = (*it).GetValue();
        // Exactly 256 ASCII characters still fit. A 257th, or a character at 0x80 or above,
        // abandons the buffer, and the whole text is converted again from its start.
        if (c >= 0x80 || n == sizeof ascii)
        {
            const std::string bytes = advCharset::ToCP1252(text);
            lua_pushlstring(state, bytes.data(), bytes.size());
            return;
        }
        ascii[n++] = static_cast<char>(c);
    }
    lua_pushlstring(state, ascii, n);
}

wxString luaText::Read(lua_State* state, int index)
{
    size_t length = 0;
    const char* bytes = lua_tolstring(state, index, &length);
    // Null comes back for a value that is neither a string nor a number. A number would be turned
    // into a string in its stack slot, which is why ValueText tests the type before it calls this
    // method.
    if (!bytes)
        return wxString();
    // ASCII bytes widen as they are (zero bytes kept), without the window
    // library's conversion through the C locale: column names and codes are
    // read this way for every cell a row expression reads.
    if (IsAscii(bytes, length))
        return advString::WidenAscii(bytes, length);
    return advCharset::FromCP1252(bytes, length);
}

bool luaText::ValueBytes(lua_State* state, int index, std::string& out)
{
    // The switch goes by the real type, not by what Lua could convert: the string "010" keeps its
    // three bytes, and a number in the slot stays a number.
    switch (lua_type(state, index))
    {
    case LUA_TSTRING:
    {
        size_t length = 0;
        const char* bytes = lua_tolstring(state, index, &length);
        out.assign(bytes, length);
        return true;
    }
    case LUA_TNUMBER:
        // Lua keeps integers and floats apart, and so does the text: 3 gives "3" while 3.0 gives
        // "3.0". The longest 64-bit integer takes 20 characters with its sign, so 24 are enough.
        if (lua_isinteger(state, index))
        {
            char buf[24];
            const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(lua_tointeger(state, index)));
            out.assign(buf, r.ptr);
        }
        else
            out = NumberText(lua_tonumber(state, index));
        return true;
    default:
        out.clear();
        return false;
    }
}

wxString luaText::ValueText(lua_State* state, int index)
{
    if (lua_type(state, index) == LUA_TSTRING)
        return Read(state, index);
    std::string bytes;
    if (!ValueBytes(state, index, bytes))
        return wxString();
    // Strings went to Read above, so the bytes here come from number formatting and are plain
    // ASCII: digits, signs, a point, an exponent or the words inf and nan.
    return advString::WidenAscii(bytes.data(), bytes.size());
}

std::string luaText::NumberText(double value)
{
    // A NaN compares false with everything, so its sign has to come from the sign bit and not from
    // value < 0 as for the infinities.
    if (std::isnan(value))
        return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    char buf[64];
    // Fourteen significant digits hide binary rounding: 0.1 + 0.2 gives "0.3".
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 14);
    std::string text(buf, r.ptr);
    // Digits and a minus sign alone mean a whole number: 3 becomes "3.0". A text such as "1e+15"
    // holds other characters and stays as it is.
    if (text.find_first_not_of("-0123456789") == std::string::npos)
        text += ".0"; // Lua marks whole floats so that they read back as floats
    return text;
}

bool luaText::ParseInt32(const char* text, size_t length, int32_t& value)
{
    const char* begin = text;
    const char* end = text + length;
    TrimBlanks(begin, end);
    bool negative = false;
    if (begin < end && (*begin == '+' || *begin == '-'))
        negative = *begin++ == '-';
    // Fails for an empty or blank text and for a lone sign. A blank between sign and digits gets
    // past this test and fails in the loop.
    if (begin == end)
        return false;
    long long n = 0;
    for (const char* p = begin; p < end; ++p)
    {
        if (*p < '0' || *p > '9')
            return false;
        n = n * 10 + (*p - '0');
        // Testing after each digit keeps n far from overflow however long the text is. One more
        // than INT32_MAX is let through for "-2147483648"; without a minus sign the range test
        // after the loop rejects it.
        if (n > static_cast<long long>(INT32_MAX) + 1)
            return false;
    }
    if (negative)
        n = -n;
    if (n < INT32_MIN || n > INT32_MAX)
        return false;
    value = static_cast<int32_t>(n);
    return true;
}

bool luaText::ParseDecimal(const char* text, size_t length, double& value)
{
    const char* begin = text;
    const char* end = text + length;
    TrimBlanks(begin, end);
    // from_chars accepts a leading minus but no plus, so the plus is stepped over by hand.
    if (begin < end && *begin == '+')
        ++begin;
    if (begin == end || *begin == '+')
        return false;
    double v = 0;
    const auto r = std::from_chars(begin, end, v, std::chars_format::general);
    // The number must reach to the end of the trimmed range: "1.5x" leaves r.ptr at the x and
    // fails. A value too large for a double, such as "1e999", comes back with an error code.
    if (r.ec != std::errc() || r.ptr != end)
        return false;
    value = v;
    return true;
}

int32_t luaText::LeadingInt(const char* text, size_t length)
{
    // Unlike ParseInt32 this stops at the first character that is not a digit: "12abc" gives 12
    // and "abc" gives 0.
    const char* p = text;
    const char* end = text + length;
    while (p < end && IsBlank(*p))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    long long n = 0;
    // Once n is past INT32_MAX the remaining digits are walked over but no longer added, so n
    // cannot overflow. "99999999999" stops growing at 9999999999 and is then limited to
    // 2147483647.
    for (; p < end && *p >= '0' && *p <= '9'; ++p)
        if (n <= INT32_MAX)
            n = n * 10 + (*p - '0');
    if (negative)
        n = -n;
    if (n > INT32_MAX)
        return INT32_MAX;
    if (n < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(n);
}

void luaText::AppendJsonNumber(std::string& out, double value)
{
    if (!std::isfinite(value))
    {
        out += "null";
        return;
    }
    // Without a format, to_chars writes the shortest text that reads back
    // to exactly this value.
    char buf[64];
    // A whole value comes out without a point, 3.0 as "3", unlike in NumberText.
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, r.ptr);
}

void luaText::AppendJsonInteger(std::string& out, long long value)
{
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, r.ptr);
}

void luaText::AppendJsonString(std::string& out, const char* utf8, size_t length)
{
    static const char kHex[] = "0123456789abcdef";
    out.reserve(out.size() + length + 2);
    out += '"';
    // Runs that need no escape are appended whole.
    size_t run = 0;
    for (size_t i = 0; i < length; ++i)
    {
        // The unsigned form matters: as a signed char a UTF-8 byte above 0x7F would be negative,
        // compare below 0x20 and be escaped.
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        // The pending run goes out before the escape, and the next run starts behind the escaped
        // byte. For a, line end, b: "a" is appended, then the escape, and "b" by the append after
        // the loop.
        out.append(utf8 + run, i - run);
        run = i + 1;
        switch (c)
        {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
        {
            // The two hex digits are the halves of the byte: 0x1F gives 1 and f, so the escape
            // ends in 001f.
            const char escape[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
            out.append(escape, sizeof escape);
        }
        }
    }
    out.append(utf8 + run, length - run);
    out += '"';
}

std::string luaText::LocalToUTF8(const char* bytes, size_t length)
{
    if (IsAscii(bytes, length))
        return std::string(bytes, length);
    return advCharset::ToUTF8(advCharset::FromCP1252(bytes, length));
}

std::string luaText::UTF8ToLocal(const char* bytes, size_t length)
{
    if (IsAscii(bytes, length))
        return std::string(bytes, length);
    return advCharset::ToCP1252(advCharset::FromUTF8(bytes, length));
}

wxString luaText::Quote(const wxString& text)
{
    wxString quoted;
    quoted.reserve(text.length() + 2);
    quoted += '\'';
    for (wxUniChar c : text)
    {
        switch (c.GetValue())
        {
        case '\\':
            quoted += "\\\\";
            break;
        case '\'':
            quoted += "\\'";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\r':
            quoted += "\\r";
            break;
        case '\t':
            quoted += "\\t";
            break;
        default:
            // Other control characters as three-digit escapes, so that a
            // following digit is never taken into the escape.
            if (c.GetValue() < 0x20 || c.GetValue() == 0x7F)
                quoted += wxString::Format("\\%03u", static_cast<unsigned>(c.GetValue()));
            else
                quoted += c;
        }
    }
    quoted += '\'';
    return quoted;
}

bool luaText::Unquote(const wxString& literal, wxString& text)
{
    // Cleared first and filled at the very end, so a failure halfway through leaves it empty. The
    // literal must be another object than text, as it is read after this.
    text.clear();
    const wxString trimmed = wxString(literal).Strip(wxString::both);
    if (trimmed.length() < 2)
        return false;
    const wxUniChar quote = trimmed[0];
    if ((quote != '\'' && quote != '"') || trimmed.Last() != quote)
        return false;
    wxString out;
    const size_t end = trimmed.length() - 1;
    for (size_t i = 1; i < end; ++i)
    {
        const wxUniChar c = trimmed[i];
        // A bare quote inside means that the literal ended earlier: 'a' .. 'b' begins and ends
        // with a quote but is rejected at its second one.
        if (c == quote || c == '\n' || c == '\r')
            return false;
        if (c != '\\')
        {
            out += c;
            continue;
        }
        // A backslash right before the last quote escapes that quote, so the literal has no end
        // and is refused.
        if (++i >= end)
            return false;
        const wxUniChar e = trimmed[i];
        switch (e.GetValue())
        {
        case '\\': out += '\\'; break;
        case '\'': out += '\''; break;
        case '"': out += '"'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'a': out += '\a'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'v': out += '\v'; break;
        default:
        {
            unsigned value = 0;
            size_t digits = 0;
            for (; digits < 3 && i < end && trimmed[i] >= '0' && trimmed[i] <= '9'; ++digits, ++i)
                value = value * 10 + static_cast<unsigned>(trimmed[i].GetValue() - '0');
            if (digits == 0 || value > 255)
                return false;
            // The digit loop stops on the character after the escape; one step back lets the outer
            // loop's increment land on it. After \065 and a further 1, value is 65 and the 1 is
            // read as an ordinary character.
            --i;
            out += wxUniChar(value);
        }
        }
    }
    text = out;
    return true;
}
