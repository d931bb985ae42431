// The framework's string type and its stateless text helpers: locale-proof
// number texts, splitting and joining with the program's own rules, French
// comparison keys and the escapes of the table text form and of the web
// database protocol.
#pragma once

#include <cstdint>

#include <wx/any.h>
#include <wx/arrstr.h>
#include <wx/dynarray.h>
#include <utility>
#include <vector>

#include <wx/string.h>

// The control character codes 0 to 31, as handed to the escape formatting.
enum advASCII : unsigned char
{
    advASCII_NUL = 0, advASCII_SOH, advASCII_STX, advASCII_ETX, advASCII_EOT, advASCII_ENQ, advASCII_ACK,
    advASCII_BEL, advASCII_BS, advASCII_HT, advASCII_LF, advASCII_VT, advASCII_FF, advASCII_CR, advASCII_SO,
    advASCII_SI, advASCII_DLE, advASCII_DC1, advASCII_DC2, advASCII_DC3, advASCII_DC4, advASCII_NAK,
    advASCII_SYN, advASCII_ETB, advASCII_CAN, advASCII_EM, advASCII_SUB, advASCII_ESC, advASCII_FS,
    advASCII_GS, advASCII_RS, advASCII_US
};

// Orderings of sorted integer arrays: ascending (first before second when
// smaller) and descending.
int advCompareIntAscending(int first, int second);
int advCompareIntDescending(int first, int second);
WX_DEFINE_SORTED_ARRAY_CMP_INT(int, advCompareIntAscending, advSortedArrayInt);

class advString : public wxString
{
public:
    using wxString::wxString;
    advString() = default;
    advString(const wxString& s) : wxString(s) {}

    // Trim modes of every splitting operation.
    enum TrimMode
    {
        TRIM_NONE = 0,
        TRIM_LEFT = 1,
        TRIM_RIGHT = 2,
        TRIM_BOTH = 3
    };

    // The escape character of control codes in the table text form.
    static constexpr wxChar ESCAPE_CHAR = 31;

    // ---------------------------------------------------------------- Numbers to text, in a fixed, locale-proof form
    static wxString FromInt(int value);
    static wxString FromUInt(unsigned int value);
    static wxString FromLong(long value);
    static wxString FromULong(unsigned long value);
    // Six decimals with a point, whatever the locale.
    static wxString FromDouble(double value);
    // ASCII bytes (zero bytes kept) widened as they are, without the
    // window library's conversion through the C locale.
    static wxString WidenAscii(const char* text, size_t n);
    // The same for a nul-terminated text.
    static wxString WidenAscii(const char* text);
    // Digits of `value` in `base` (2..16, lower-case); empty for another base.
    static wxString IntToBase(long value, int base);
    // Base 16; with width > 0, left-padded with "0" or cut to the last
    // `width` characters: the low digits stay, as fixed-width fields of
    // device frames and checksums expect (4660 with width 2 gives "34").
    static wxString ToHex(long value, int width = 0);

    // ---------------------------------------------------------------- Text to numbers and tests
    // Read as base 16 up to the first character that is not a hex digit
    // (blanks, a sign and "0x" may come first; 64 bits: eight "f" digits
    // give 4294967295).
    static long HexToLong(const wxString& text);
    // Leading blanks, an optional sign and the decimal digits that follow;
    // 0 when there are none. Values beyond 64 bits are held at the limits.
    static int64_t LeadingInteger(const wxString& text);
    // The whole text reads as a base-10 long.
    static bool IsLong(const wxString& text);
    // Every character is 0-9 (an empty text is true); with `allowSign` the
    // first may be "+" or "-".
    static bool IsInteger(const wxString& text, bool allowSign);
    static bool StartsWithDigit(const wxString& text);
    static bool IsEmailAddress(const wxString& text);
    // Holds a CR, an LF or a NUL: a text that would break a protocol line
    // (a header, a command) it is written into.
    static bool HasLineBreak(const wxString& text);

    // ---------------------------------------------------------------- Editing
    // Replaces only the first ',' by '.', in place; returns the text.
    static wxString& CommaToPoint(wxString& text);
    // Replaces every backslash by '/'; returns the number replaced.
    static int BackslashToSlash(wxString& text);
    // Removes trailing, then leading white space, in place.
    static void TrimBoth(wxString& text);
    // Trims by the trim mode, in place; returns the text.
    static wxString& Trim(wxString& text, int mode);
    static wxString Reverse(const wxString& text);
    static wxString& ReverseInPlace(wxString& text);
    // Pads a text not longer than `length` with `pad` (at the right when
    // `padRight`); cuts a longer one when `truncate`. In place.
    static wxString& FixLength(wxString& text, size_t length, bool truncate, wxChar pad, bool padRight);
    // Position of the last occurrence of `part`; -1 when absent or empty.
    static int FindLast(const wxString& text, const wxString& part);
    // Smallest position of any character of `set`; -1 when none occurs.
    static int FindFirstOf(const wxString& text, const wxString& set);

    // ---------------------------------------------------------------- Arrays of texts and integers
    // Cuts at every separator; parts are trimmed by the mode; empty inner
    // parts are kept (dropped for a blank separator); a final empty part is
    // never added.
    static void Split(wxArrayString& out, const wxString& text, wxChar separator, int mode = TRIM_NONE);
    // "k=v;k=v" texts (connection options, script parameters): items cut at
    // ';', each at '=', both trimmed; pairs come in text order. An item
    // without exactly two parts is reported by an assertion and skipped.
    static std::vector<std::pair<wxString, wxString>> SplitKeyValues(const wxString& text);
    // As Split with two separators and no exception for blanks.
    static void SplitTwo(wxArrayString& out, const wxString& text, wxChar first, wxChar second,
                         int mode = TRIM_NONE);
    // Tokens between any of the delimiters, empty tokens skipped, then trimmed.
    static void Tokenize(wxArrayString& out, const wxString& text, const wxString& delimiters,
                         int mode = TRIM_NONE);
    // As SplitTwo with one separator, each part read as an integer (empty: 0).
    static void SplitInts(wxArrayInt& out, const wxString& text, wxChar separator, int mode = TRIM_NONE);
    // Comma-separated integers; a part that is not a number is reported and skipped.
    static void ParseIntList(wxArrayInt& out, const wxString& text);
    static wxString Join(const wxArrayString& texts, const wxString& separator);
    // Elements first..last inclusive (a negative last counts from the end);
    // the separator goes before an element only when the result is not empty.
    static wxString JoinRange(const wxArrayString& texts, wxChar separator, int first, int last);
    // Each integer followed by the separator.
    static wxString JoinInts(const wxArrayInt& values, const wxString& separator);
    static wxString LastOf(const wxArrayString& texts);
    static int IndexOf(const wxArrayString& texts, const wxString& text, bool caseSensitive = true);
    static void AddUnique(wxArrayInt& values, int value);
    static void SortInts(wxArrayInt& values, bool ascending = true);
    // On ascending arrays:
    // index of the element nearest to `value` (ties to the lower); -1 when empty.
    static int FindNearest(const wxArrayInt& values, int value);
    // lower = last index below `value`, upper = first index not below it;
    // false (reported) when no element reaches the value.
    static bool FindInterval(const wxArrayInt& values, int value, int& lower, int& upper);
    // Removes the elements up to the first one greater than `value`; returns
    // how many were removed.
    static int RemoveBelow(wxArrayInt& values, int value);
    // Removes every element that exceeds its predecessor by at most `gap`;
    // returns how many were removed.
    static int RemoveCloseValues(wxArrayInt& values, int gap);

    // ---------------------------------------------------------------- Names and encodings
    // Comparison key of a name: separators and punctuation removed, French
    // accented letters made plain, upper case. In place; returns the text.
    static wxString& Simplify(wxString& text);
    static wxString GetSimplified(const wxString& text);
    // French accented letters made plain, characters outside the local 8-bit
    // set made "?". In place; returns the number of characters replaced.
    static int ToPlainLetters(wxString& text);
    // Control codes written as character 31 and two decimal digits (the
    // bracketed form puts "[" and "]" around each escape).
    static wxString EncodeControlChars(const wxString& text);
    static wxString EncodeControlCharsBracketed(const wxString& text);
    static wxString DecodeControlChars(const wxString& text);
    // Ten characters replaced by the web database protocol's tokens ("|EQ|" ...).
    static wxString EscapeTokens(const wxString& text);
};

// The framework's integer array, with constructors from a text.
class advArrayInt : public wxArrayInt
{
public:
    advArrayInt() = default;
    // Comma-separated integers (advString::ParseIntList).
    explicit advArrayInt(const wxString& text);
    // Integers between separators (advString::SplitInts).
    advArrayInt(const wxString& text, wxChar separator, int mode);
};

// An advString held in a wxAny keeps its own type (wxAny::CheckType<advString>,
// As<advString>) and converts to nothing else: include advAny.h, whose value
// type every program unit must see before it puts one into a wxAny.
