// Texts and numbers at the Lua boundary. Lua strings hold the local 8-bit
// form (Windows-1252); numbers are written and read with a point whatever
// the locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <wx/string.h>

struct lua_State;

namespace luaText
{
// Pushes the text in its local 8-bit form.
void Push(lua_State* state, const wxString& text);
// The string at a stack index (which must hold a string) as a text.
wxString Read(lua_State* state, int index);
// The bytes of a value read as text: an integer in decimal, a string as it
// is, a float in Lua's form ("2.5", "3.0"). False for any other value.
bool ValueBytes(lua_State* state, int index, std::string& out);
// The same as a text; the empty text for other values.
wxString ValueText(lua_State* state, int index);
// A float in Lua's own form ("%.14g", with ".0" added to whole numbers),
// always with a point.
std::string NumberText(double value);
// The whole text as a base-10 integer: optional blanks around, an optional
// sign, digits, within the 32-bit range.
bool ParseInt32(const char* text, size_t length, int32_t& value);
// The whole text as a decimal number with a point (blanks around allowed).
bool ParseDecimal(const char* text, size_t length, double& value);
// The leading integer of a text: optional blanks and sign, then digits
// (0 when there are none), limited to the 32-bit range.
int32_t LeadingInt(const char* text, size_t length);
// True when no byte is above 0x7F: the text is the same in the local set
// and in UTF-8.
bool IsAscii(const char* bytes, size_t length);
// Local 8-bit bytes to UTF-8 and back (characters the local set cannot
// hold become '?').
std::string LocalToUTF8(const char* bytes, size_t length);
inline std::string LocalToUTF8(const std::string& bytes) { return LocalToUTF8(bytes.data(), bytes.size()); }
std::string UTF8ToLocal(const char* bytes, size_t length);

// A single-quoted Lua literal that reads back as the text: quotes,
// backslashes, line ends and control characters escaped. The one escape of
// texts written into generated Lua code.
wxString Quote(const wxString& text);
// The text of a Lua short string literal, single- or double-quoted, the
// whole text being the literal (spaces around it allowed); escapes of a
// backslash, either quote, n r t a b f v and up to three decimal digits (to
// 255). False, `text` empty, for anything else, which is never evaluated.
bool Unquote(const wxString& literal, wxString& text);

// ---------------------------------------------------------------- JSON texts, appended to `out`
// The shortest number text that reads back to the same double; "null" for
// a value that is not finite (JSON has no form for it).
void AppendJsonNumber(std::string& out, double value);
// An integer with all its 64 bits.
void AppendJsonInteger(std::string& out, long long value);
// A string literal of UTF-8 bytes: quotes, backslashes and control
// characters escaped, a zero byte as \u0000 (the string goes on after it).
void AppendJsonString(std::string& out, const char* utf8, size_t length);
} // namespace luaText
