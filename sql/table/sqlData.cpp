/*
 * Implements nullable text, integer and decimal values behind one interface, so that callers can
 * convert, compare, copy and compute without knowing the class. The base supplies fallbacks for
 * unsupported accessors and the null rule; derived comparisons ask that rule first and look at
 * contents only when both sides hold a value. Copies between related classes move the members
 * directly, others go through the text of UnLoad and Load. Arithmetic stores its result in the
 * object it is called on, and an undefined result becomes null. Fetched text takes a separate
 * path: GetBuffer, the engine's write, then ReadBuffer.
 */
#include "sqlData.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <typeinfo>

#include "advCharset.h"
#include "advPrintf.h"
#include "advPrompt.h"
#include "advString.h"
#include "advTools.h"
#include "sqlDate.h"

// ---------------------------------------------------------------- sqlData

void sqlData::PureVirtual(const char* operation)
{
    advPrompt::Box(wxString::FromAscii(operation) + " Fonction virtuelle pure !", "ERROR", wxOK | wxICON_ERROR);
}

// Fallback for a class without a 16-bit form: the user sees the error box and the caller goes on
// with `def`. The other base accessors follow the same pattern, the setters returning false and
// leaving the value as it was.
int16_t sqlData::GetShort(int16_t def) const
{
    PureVirtual("sqlData::GetShort");
    return def;
}

int32_t sqlData::GetLong(int32_t def) const
{
    PureVirtual("sqlData::GetLong");
    return def;
}

double sqlData::GetDouble(double def) const
{
    PureVirtual("sqlData::GetDouble");
    return def;
}

wxDateTime sqlData::GetDateTime(const wxDateTime& def) const
{
    PureVirtual("sqlData::GetDateTime");
    return def;
}

bool sqlData::SetDateTime(const wxDateTime&)
{
    PureVirtual("sqlData::Set wxDatetime");
    return false;
}

bool sqlData::SetDouble(double)
{
    PureVirtual("sqlData::Set Double");
    return false;
}

bool sqlData::SetLong(int32_t)
{
    PureVirtual("sqlData::Set Long");
    return false;
}

bool sqlData::SetShort(int16_t)
{
    PureVirtual("sqlData::Set Short");
    return false;
}

bool sqlData::SetString(const wxString&, const wxString&)
{
    PureVirtual("sqlData::Set String");
    return false;
}

// Null sorts before a value. An override must test the result against kBothValues before it reads
// either content, since this answer is final in the other three cases.
int sqlData::Compare(const sqlData& other) const
{
    const bool a = IsNull(), b = other.IsNull();
    if (a && b)
        return 0;
    if (b)
        return 1;
    if (a)
        return -1;
    return kBothValues;
}

// Reached when a class has no arithmetic of this form: sqlChar, for one, overrides only Calc. The
// result is left null, so no earlier value can pass for the outcome.
void sqlData::CalcDouble(char, const sqlData&, double)
{
    advTools::Assert(false);
    SetNull(true);
}

void sqlData::CalcLong(char, const sqlData&, int32_t)
{
    advTools::Assert(false);
    SetNull(true);
}

void sqlData::Calc(char, const sqlData&, const sqlData&)
{
    advTools::Assert(false);
    SetNull(true);
}

// Short and long values are read directly, a pure date counts as 0 and a date with time gives its
// hour. Other classes go through their display text, so a double is rounded to its default two
// decimals before the fraction is dropped: 12.75 gives 12, but 12.999 shows as 13.00 and gives 13.
int sqlData::GetInt(int def) const
{
    if (IsNull())
        return def;
    switch (GetType())
    {
    case sqlTypeShort:
        return GetShort(0);
    case sqlTypeLong:
        return GetLong(0);
    case sqlTypeDate:
        return 0;
    case sqlTypeSmallDatetime:
    case sqlTypeDatetime:
        // The stored hour itself: a trip through the date library's local
        // time would carry large milliseconds into the next day and move
        // the hour on a daylight-saving day.
        if (const auto* date = dynamic_cast<const sqlGenericDate*>(this))
            return date->GetHour();
        return def;
    default:
    {
        const int64_t v = sqlLong::LeadingInteger(Format(wxString(), wxString()));
        // The parsed integer has 64 bits, so it is held at the limits of int instead of being cut:
        // the text "3000000000" gives 2147483647.
        if (v > std::numeric_limits<int>::max())
            return std::numeric_limits<int>::max();
        if (v < std::numeric_limits<int>::min())
            return std::numeric_limits<int>::min();
        return static_cast<int>(v);
    }
    }
}

void sqlData::SetInt(int value)
{
    switch (GetType())
    {
    case sqlTypeShort:
        SetShort(static_cast<int16_t>(value));
        break;
    case sqlTypeLong:
        SetLong(value);
        break;
    // A date without time has no hour to change, so the call leaves it untouched, matching the 0
    // that GetInt reports for it.
    case sqlTypeDate:
        break;
    case sqlTypeSmallDatetime:
    case sqlTypeDatetime:
    {
        // Only the stored hour changes; the other parts stay as they are.
        auto* date = dynamic_cast<sqlGenericDate*>(this);
        // A null date has no day to attach an hour to and stays null; an hour outside 0 to 23 is
        // refused as well.
        if (advTools::Assert(date && !date->IsNull() && value >= 0 && value < 24))
            date->Set(date->GetYear(), date->GetMonth(), date->GetDay(), value, date->GetMinute(), date->GetSecond(),
                      date->GetMillisecond());
        break;
    }
    // The remaining classes parse the number from its decimal text, each by its own SetString
    // rules; a double given 5 holds 5.0.
    default:
        SetString(advString::FromInt(value), wxString());
        break;
    }
}

// ---------------------------------------------------------------- integer helpers

namespace
{
// Whether two values are of one class, told by the addresses of their type
// names (one per class in the program); false leaves the search of
// dynamic_cast to decide.
bool SameClass(const sqlData& a, const sqlData& b)
{
    return typeid(a).name() == typeid(b).name();
}

// Wraps a 64-bit result into 32 bits, as two's-complement hardware does.
int32_t Wrap32(int64_t v)
{
    // The unsigned casts keep the low 32 bits, so 2147483648 becomes -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

// The same wrap at 16 bits: 40000 becomes 40000 - 65536 = -25536.
int16_t Wrap16(int64_t v)
{
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(v)));
}

// A double truncated toward zero, saturated to 64 bits (NaN gives 0).
int64_t Truncate64(double d)
{
    // NaN fails both range tests below and would reach the cast, where converting it to an integer
    // is undefined behaviour.
    if (std::isnan(d))
        return 0;
    // The bound lies a little under 2^63 (about 9.223e18), which keeps the final cast in range.
    // The price is that values between the two also give the limit.
    if (d >= 9.2e18)
        return std::numeric_limits<int64_t>::max();
    if (d <= -9.2e18)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(d);
}

// Integer arithmetic shared by the integer classes; false when the result
// is undefined (unknown operation, division by zero, overflow of '/').
bool IntegerOp(char op, int64_t a, int64_t b, int64_t bits, int64_t& r)
{
    // Callers pass operands of at most 32 bits, so even the largest product, 2^62, fits in 64 bits
    // and only division needs checks. `r` is left unset when the answer is false.
    switch (op)
    {
    case '*': r = a * b; return true;
    case '+': r = a + b; return true;
    case '-': r = a - b; return true;
    case '/':
        if (b == 0)
            return false;
        // The quotient would be 2147483648, one more than 32 bits hold. The 16-bit case is let
        // through: -32768 / -1 gives 32768, which sqlShort then wraps back to -32768.
        if (bits == 32 && a == std::numeric_limits<int32_t>::min() && b == -1)
            return false;
        r = a / b;
        return true;
    case 'M': r = a > b ? a : b; return true;
    case 'm': r = a < b ? a : b; return true;
    default: return false;
    }
}
} // namespace

int64_t sqlLong::LeadingInteger(const wxString& text) { return advString::LeadingInteger(text); }

bool sqlLong::ReadInteger(const wxString& text, int64_t& value)
{
    wxString t = text;
    advString::TrimBoth(t);
    if (t.empty())
        return false;
    size_t i = (t[0] == '+' || t[0] == '-') ? 1 : 0;
    // A sign alone is no integer.
    if (i == t.length())
        return false;
    for (size_t k = i; k < t.length(); ++k)
        if (t[k] < '0' || t[k] > '9')
            return false;
    // Digits beyond 64 bits still count as an integer, saturated by LeadingInteger. Callers that
    // need a narrower range must test it themselves, as sqlCharNumber::GetLong does.
    value = LeadingInteger(t);
    return true;
}

// ---------------------------------------------------------------- sqlChar

sqlChar::sqlChar(int type, const wxString& text) : m_type(type)
{
    // This form has no size, so m_maxLength stays -1: GetBuffer then offers no storage and GetSQL
    // does not cut the text.
    advTools::Assert(type == sqlTypeText);
    SetString(text);
}

// A size below 2, zero and negatives included, becomes 1, so a sized text has a positive maximum
// and can be bound.
sqlChar::sqlChar(int type, int size, const wxString& text) : m_maxLength(size < 2 ? 1 : size), m_type(type)
{
    advTools::Assert(type == sqlTypeChar || type == sqlTypeVarchar);
    SetString(text);
}

// The new value starts null and takes the text only if there is one, so a source that is empty but
// not null gives a null copy. The fetch buffer is not shared: the copy allocates its own at its
// first GetBuffer.
sqlChar::sqlChar(const sqlChar& other) : sqlData(), m_maxLength(other.m_maxLength), m_type(other.m_type)
{
    if (!other.m_null && !other.m_text.empty())
    {
        m_text = other.m_text;
        m_null = false;
    }
}

void sqlChar::AssignCopy(const sqlChar& other)
{
    m_maxLength = other.m_maxLength;
    m_type = other.m_type;
    // The buffer was sized for the old maximum length, so it must go; the next GetBuffer allocates
    // a fitting one. An address obtained earlier is no longer valid after this call.
    m_buffer.reset();
    if (!other.m_null && !other.m_text.empty())
    {
        m_text.assign(other.m_text);
        m_null = false;
    }
    else
    {
        m_text.clear();
        m_null = true;
    }
}

// Clearing the flag does not touch the text, whereas setting it discards the text, so a null value
// does not keep old characters.
void sqlChar::SetNull(bool flag)
{
    m_null = flag;
    if (flag)
        m_text.clear();
}

void* sqlChar::GetBuffer()
{
    if (m_maxLength < 0)
        return nullptr;
    if (!m_buffer)
    {
        // Allocated at the first request and kept, so the address stays the same until AssignCopy
        // or destruction. With a maximum of 10 it has 12 bytes while GetSize announces 11, which
        // leaves a zero byte after the announced space.
        m_buffer.reset(new char[static_cast<size_t>(m_maxLength) + 2]);
        std::memset(m_buffer.get(), 0, static_cast<size_t>(m_maxLength) + 2);
    }
    return m_buffer.get();
}

wxString sqlChar::Format(const wxString& pattern, const wxString& nullText) const
{
    if (m_null)
        return nullText;
    if (pattern.empty())
        return m_text;
    return advPrintf::Text(pattern, m_text);
}

wxString sqlChar::EscapeQuote(const wxString& text)
{
    wxString out;
    out.reserve(text.length() + 2);
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
    {
        // The added quote goes before the original one: L'eau becomes L''eau.
        if (*it == '\'')
            out += '\'';
        out += *it;
    }
    return out;
}

wxString sqlChar::Quote(const wxString& text)
{
    return "'" + EscapeQuote(text) + "'";
}

wxString sqlChar::GetSQL() const
{
    if (m_null)
        return "null";
    // Cut before quoting, so that the limit counts the characters of the value and a doubled quote
    // is not split. With a maximum of 3, ab'cd is cut to ab' and written as 'ab'''.
    if (m_maxLength > 0 && m_text.length() > static_cast<size_t>(m_maxLength))
        return Quote(m_text.Left(static_cast<size_t>(m_maxLength)));
    return Quote(m_text);
}

int sqlChar::GetWidth() const
{
    if (m_maxLength > 0)
        return m_maxLength;
    // Without a declared maximum the width follows the current text, with 1 as the minimum for an
    // empty or null value.
    return m_text.empty() ? 1 : static_cast<int>(m_text.length());
}

// The pattern is ignored. A text longer than the maximum is stored whole; the cut happens only in
// GetSQL.
bool sqlChar::SetString(const wxString& text, const wxString&)
{
    if (text.empty())
        SetNull(true);
    else
    {
        m_text = text;
        m_null = false;
    }
    return true;
}

// Takes the content only. The type, the maximum length and the fetch buffer of this value stay,
// unlike in AssignCopy, so an address already bound remains valid.
bool sqlChar::CopyFrom(const sqlChar* source)
{
    if (!source)
        return false;
    m_null = source->m_null;
    if (!source->m_null)
        m_text = source->m_text;
    else
        m_text.clear();
    return true;
}

// Tries the cheap class test first, then the search for any text class, and last the canonical
// text: "12" copied to a sqlLong is parsed as 12. A null arrives there as the empty text, which
// the classes here load as null.
bool sqlChar::CopyTo(sqlData* target) const
{
    if (!target)
        return false;
    if (SameClass(*target, *this))
        return static_cast<sqlChar*>(target)->CopyFrom(this);
    if (auto* text = dynamic_cast<sqlChar*>(target))
        return text->CopyFrom(this);
    return target->Load(UnLoad());
}

int sqlChar::Compare(const sqlData& other) const
{
    const int rule = sqlData::Compare(other);
    if (rule != kBothValues)
        return rule;
    // The other side is compared by its default display text, so the text "12" equals a sqlShort
    // holding 12, and the order is that of characters: "12" comes before "9".
    return m_text.compare(other.Format(wxString(), wxString()));
}

void sqlChar::Calc(char op, const sqlData& first, const sqlData& second)
{
    if (first.IsNull() || second.IsNull() || (op != 'M' && op != 'm'))
    {
        SetNull(true);
        return;
    }
    // Both texts are copied before SetString runs, so this value may itself be one of the
    // operands.
    const wxString a = first.Format(wxString(), wxString());
    const wxString b = second.Format(wxString(), wxString());
    const int c = a.compare(b);
    if (op == 'M')
        SetString(c >= 0 ? a : b);
    else
        SetString(c < 0 ? a : b);
}

void sqlChar::ReadBuffer()
{
    if (!m_buffer)
        return;
    // The search stops at the size announced to the engine, so a text that fills it without a
    // terminator is not read past its end.
    const size_t len = strnlen(m_buffer.get(), static_cast<size_t>(m_maxLength) + 1);
    m_text = advCharset::FromCP1252(m_buffer.get(), len);
    // Removes padding such as that of fixed-length columns: "ABC" followed by three blanks becomes
    // "ABC". The null flag is not changed here, so a value that was null still reads as null until
    // SetNull(false).
    m_text.Trim(true);
}

sqlChar* sqlChar::AsPlainText(sqlData* value)
{
    if (!value)
        return nullptr;
    // By the address of the type name (once per program): type_info's
    // comparison runs strcmp on every mismatch, and this runs per loaded
    // text. A class not recognised this way loads through its own Load.
    const char* const kind = typeid(*value).name();
    return kind == typeid(sqlChar).name() || kind == typeid(sqlCharNumber).name() ? static_cast<sqlChar*>(value)
                                                                                  : nullptr;
}

// ---------------------------------------------------------------- sqlCharNumber

sqlData* sqlCharNumber::Clone() const
{
    // Copies flag and text as they stand, without the inherited copy constructor, which would turn
    // a text that is empty but not null into null.
    auto* copy = new sqlCharNumber();
    copy->m_null = m_null;
    copy->m_text = m_text;
    return copy;
}

sqlData* sqlCharNumber::CloneAt(void* where) const
{
    // Same copy as Clone in storage the caller owns; the caller must later run the destructor,
    // since the text holds memory.
    auto* copy = ::new (where) sqlCharNumber();
    copy->m_null = m_null;
    copy->m_text = m_text;
    return copy;
}

int sqlCharNumber::Compare(const sqlData& other) const
{
    const int rule = sqlData::Compare(other);
    if (rule != kBothValues)
        return rule;
    // Integers in numeric order after every other text; other texts among
    // themselves by code points. Both sides are classified the same way, so
    // that the order is a strict weak one (a bib column mixing "12" and "A1"
    // sorts the same whichever value is compared with which).
    const wxString theirText = other.Format(wxString(), wxString());
    int64_t mine = 0, theirs = 0;
    const bool mineNumber = sqlLong::ReadInteger(m_text, mine);
    const bool theirsNumber = sqlLong::ReadInteger(theirText, theirs);
    // Numeric order gives "9" before "12", and "012" equals "12".
    if (mineNumber && theirsNumber)
        return mine < theirs ? -1 : mine > theirs ? 1 : 0;
    // Exactly one side is an integer, and it goes last: "A1" sorts before "9", even though plain
    // character order would put it after.
    if (mineNumber != theirsNumber)
        return mineNumber ? 1 : -1;
    return m_text.compare(theirText);
}

int32_t sqlCharNumber::GetLong(int32_t def) const
{
    int64_t value = 0;
    // The whole text must be an integer, so "12a" gives `def` and not 12.
    if (m_null || !sqlLong::ReadInteger(m_text, value) || value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max())
        return def;
    return static_cast<int32_t>(value);
}

// ---------------------------------------------------------------- sqlShort

wxString sqlShort::Format(const wxString& pattern, const wxString& nullText) const
{
    if (m_null)
        return nullText;
    return advPrintf::Integer(pattern, m_value, "%-d");
}

wxString sqlShort::GetSQL() const
{
    return m_null ? wxString("null") : advString::FromInt(m_value);
}

bool sqlShort::SetShort(int16_t value)
{
    m_value = value;
    m_null = false;
    return true;
}

bool sqlShort::SetString(const wxString& text, const wxString&)
{
    if (text.empty())
    {
        m_null = true;
        m_value = 0;
        return true;
    }
    // Only the empty text is null: "abc" has no leading integer and is stored as 0. Numbers too
    // wide wrap here, "40000" becoming -25536, whereas sqlLong saturates.
    m_value = Wrap16(sqlLong::LeadingInteger(text));
    m_null = false;
    return true;
}

bool sqlShort::Assign(const sqlData* source)
{
    if (!advTools::Assert(source != nullptr))
        return false;
    m_null = source->IsNull();
    m_value = source->GetShort(0);
    return true;
}

bool sqlShort::CopyTo(sqlData* target) const
{
    if (!target)
        return false;
    if (auto* t = dynamic_cast<sqlShort*>(target))
        return t->Assign(this);
    return target->Load(UnLoad());
}

int sqlShort::Compare(const sqlData& other) const
{
    const int rule = sqlData::Compare(other);
    if (rule != kBothValues)
        return rule;
    // The difference of two 16-bit numbers fits an int. 15 against 5 returns 10, a plain positive
    // result here and not the kBothValues mark. The other value needs its own GetShort; a sqlLong
    // has none and would count as 0 after the error box.
    return static_cast<int>(m_value) - static_cast<int>(other.GetShort(0));
}

// Common end of the three calculations. The operands arrive by value, so this object may be one of
// them. The result wraps to 16 bits: 32000 + 1000 = 33000 is stored as -32536.
void sqlShort::Apply(char op, bool null, int32_t a, int32_t b)
{
    int64_t r = 0;
    if (null || !IntegerOp(op, a, b, 16, r))
    {
        m_null = true;
        m_value = 0;
        return;
    }
    m_value = Wrap16(r);
    m_null = false;
}

void sqlShort::CalcDouble(char op, const sqlData& operand, double number)
{
    const bool null = operand.IsNull();
    // The number is reduced to 16 bits before the operation, not after it: 2.5 counts as 2, so 10
    // * 2.5 gives 20.
    Apply(op, null, null ? 0 : operand.GetShort(0), Wrap16(Truncate64(number)));
}

void sqlShort::CalcLong(char op, const sqlData& operand, int32_t number)
{
    const bool null = operand.IsNull();
    Apply(op, null, null ? 0 : operand.GetShort(0), Wrap16(number));
}

void sqlShort::Calc(char op, const sqlData& first, const sqlData& second)
{
    const bool null = first.IsNull() || second.IsNull();
    Apply(op, null, null ? 0 : first.GetShort(0), null ? 0 : second.GetShort(0));
}

// ---------------------------------------------------------------- sqlLong

wxString sqlLong::Format(const wxString& pattern, const wxString& nullText) const
{
    if (m_null)
        return nullText;
    // Without pattern the fallback "%-ld" is the plain decimal form.
    if (pattern.empty())
        return advString::FromLong(m_value);
    return advPrintf::Integer(pattern, m_value, "%-ld");
}

wxString sqlLong::GetSQL() const
{
    return m_null ? wxString("null") : advString::FromLong(m_value);
}

wxString sqlLong::UnLoad() const
{
    return m_null ? wxString() : advString::FromLong(m_value);
}

bool sqlLong::SetLong(int32_t value)
{
    m_value = value;
    m_null = false;
    return true;
}

bool sqlLong::SetString(const wxString& text, const wxString&)
{
    if (text.empty())
    {
        SetNull(true);
        return true;
    }
    const int64_t v = LeadingInteger(text);
    // Goes through the virtual SetLong, so that a subclass with its own rule for certain numbers
    // applies it to parsed text too.
    return SetLong(v > std::numeric_limits<int32_t>::max()   ? std::numeric_limits<int32_t>::max()
                   : v < std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::min()
                                                             : static_cast<int32_t>(v));
}

bool sqlLong::Assign(const sqlData* source)
{
    if (!advTools::Assert(source != nullptr))
        return false;
    // The flag and the number as they are: SetLong would make a time that
    // holds -1 null, and a copy must keep what the source holds.
    if (source->IsNull())
    {
        SetNull(true);
        return true;
    }
    m_value = source->GetLong(0);
    m_null = false;
    return true;
}

bool sqlLong::CopyTo(sqlData* target) const
{
    if (!target)
        return false;
    // The usual target, a value of this very class (a time for a time), is
    // told by the address of its type name, sparing the search of
    // dynamic_cast.
    if (SameClass(*target, *this))
        return static_cast<sqlLong*>(target)->Assign(this);
    if (auto* t = dynamic_cast<sqlLong*>(target))
        return t->Assign(this);
    return target->Load(UnLoad());
}

int sqlLong::Compare(const sqlData& other) const
{
    const int rule = sqlData::Compare(other);
    if (rule != kBothValues)
        return rule;
    // Subtracted in 64 bits because 2147483647 - (-1) would overflow 32 bits and could reverse the
    // order.
    const int64_t d = static_cast<int64_t>(m_value) - other.GetLong(0);
    return d < 0 ? -1 : d > 0 ? 1 : 0;
}

void sqlLong::CalcDouble(char op, const sqlData& operand, double number)
{
    const int64_t n = Truncate64(number);
    // The fraction is dropped and the operand held at the 32-bit limits, where sqlShort wraps it;
    // 3e9 takes part as 2147483647.
    const int32_t b = n > std::numeric_limits<int32_t>::max()   ? std::numeric_limits<int32_t>::max()
                      : n < std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::min()
                                                                : static_cast<int32_t>(n);
    CalcLong(op, operand, b);
}

void sqlLong::CalcLong(char op, const sqlData& operand, int32_t number)
{
    int64_t r = 0;
    if (operand.IsNull() || !IntegerOp(op, operand.GetLong(0), number, 32, r))
    {
        SetNull(true);
        return;
    }
    // The operand is saturated but the result wraps: 2000000000 + 2000000000 = 4000000000 is
    // stored as -294967296.
    SetLong(Wrap32(r));
}

void sqlLong::Calc(char op, const sqlData& first, const sqlData& second)
{
    // Only the second operand is tested here; CalcLong tests the first before reading it.
    if (second.IsNull())
    {
        SetNull(true);
        return;
    }
    CalcLong(op, first, second.GetLong(0));
}

// ---------------------------------------------------------------- sqlDouble

bool sqlDouble::ReadNumber(const wxString& text, double& value)
{
    wxString t = text;
    // A comma is a decimal mark, not a group separator: "3,5" reads as 3.5, while "1,234.5"
    // becomes "1.234.5" and is refused.
    t.Replace(L",", L".");
    advString::TrimBoth(t);
    if (t.empty())
        return false;
    // Kept in a local so that both pointers stay valid while the characters are parsed.
    const wxScopedCharBuffer utf8 = t.utf8_str();
    return ReadNumber(utf8.data(), utf8.data() + utf8.length(), value);
}

bool sqlDouble::ReadNumber(const char* begin, const char* end, double& value)
{
    // std::from_chars does not accept a leading plus sign, so it is skipped first.
    if (begin != end && *begin == '+')
        ++begin;
    if (begin == end || !(*begin == '-' || *begin == '.' || (*begin >= '0' && *begin <= '9')))
        return false; // no "inf", "nan" or hexadecimal forms
    double v = 0.0;
    const auto [ptr, ec] = std::from_chars(begin, end, v, std::chars_format::general);
    // Three refusals: a number out of range such as 1e999, characters left over as in "12abc", and
    // "-inf", which passes the first-character test because of its minus sign. `value` is written
    // only on success.
    if (ec != std::errc() || ptr != end || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

wxString sqlDouble::Format(const wxString& pattern, const wxString& nullText) const
{
    if (m_null)
        return nullText;
    wxString s = advPrintf::Real(pattern, m_value, "%-.2lf");
    return advString::CommaToPoint(s);
}

wxString sqlDouble::GetSQL() const
{
    // The "%f" form whatever the locale, as UnLoad writes it.
    return m_null ? wxString(L"null") : advString::FromDouble(m_value);
}

wxString sqlDouble::UnLoad() const
{
    return m_null ? wxString() : advString::FromDouble(m_value);
}

bool sqlDouble::SetDouble(double value)
{
    m_value = value;
    m_null = false;
    return true;
}

bool sqlDouble::SetString(const wxString& text, const wxString&)
{
    double v = 0.0;
    // Unreadable text makes the value null and still returns true, so the result does not tell bad
    // input from empty input. The integer classes store 0 for such text.
    if (text.empty() || !ReadNumber(text, v))
    {
        m_null = true;
        m_value = 0.0;
        return true;
    }
    return SetDouble(v);
}

bool sqlDouble::Assign(const sqlData* source)
{
    if (!source)
        return false;
    m_null = source->IsNull();
    m_value = source->GetDouble(0);
    return true;
}

bool sqlDouble::CopyTo(sqlData* target) const
{
    if (!target)
        return false;
    if (auto* t = dynamic_cast<sqlDouble*>(target))
        return t->Assign(this);
    return target->Load(UnLoad());
}

int sqlDouble::Compare(const sqlData& other) const
{
    const int rule = sqlData::Compare(other);
    if (rule != kBothValues)
        return rule;
    const double o = other.GetDouble(0);
    // Compared by order and not by difference, since 1.5 - 1.2 converted to int would be 0 and
    // look equal. The other class must provide GetDouble.
    return m_value > o ? 1 : m_value < o ? -1 : 0;
}

void sqlDouble::Apply(char op, bool null, double a, double b)
{
    double r = 0.0;
    // A null operand is turned into an operation code that no case matches, so it shares the path
    // of an unknown operation.
    switch (null ? '\0' : op)
    {
    case '*': r = a * b; break;
    case '+': r = a + b; break;
    case '-': r = a - b; break;
    case '/': r = a / b; break;
    case 'M': r = a > b ? a : b; break;
    case 'm': r = a < b ? a : b; break;
    default:
        m_null = true;
        m_value = 0.0;
        return;
    }
    // This replaces a test for zero before '/': 5 / 0 gives infinity and 0 / 0 gives NaN, and both
    // become null, as does an overflow such as 1e308 * 10.
    if (!std::isfinite(r))
    {
        m_null = true;
        m_value = 0.0;
        return;
    }
    SetDouble(r);
}

void sqlDouble::CalcDouble(char op, const sqlData& operand, double number)
{
    const bool null = operand.IsNull();
    // The number keeps its fraction, so 10 * 2.5 gives 25 where the integer classes give 20.
    Apply(op, null, null ? 0.0 : operand.GetDouble(0), number);
}

void sqlDouble::CalcLong(char op, const sqlData& operand, int32_t number)
{
    const bool null = operand.IsNull();
    Apply(op, null, null ? 0.0 : operand.GetDouble(0), static_cast<double>(number));
}

void sqlDouble::Calc(char op, const sqlData& first, const sqlData& second)
{
    const bool null = first.IsNull() || second.IsNull();
    // Both operands are read before Apply stores anything, so this value may stand on either side.
    Apply(op, null, null ? 0.0 : first.GetDouble(0), null ? 0.0 : second.GetDouble(0));
}
