// Explicit character-set conversions. The program's "local 8-bit" set is
// Windows-1252 on every platform; nothing here depends on the user's locale.
#pragma once

#include <string>

#include <wx/string.h>

namespace advCharset
{
// Text to Windows-1252 bytes. A character the set cannot hold becomes
// `replacement`; `ok` (when given) tells whether every character fitted.
std::string ToCP1252(const wxString& text, char replacement = '?', bool* ok = nullptr);
// Windows-1252 bytes to text; the five bytes the set leaves undefined are
// taken as the Latin-1 control characters of the same code.
wxString FromCP1252(const char* data, size_t length);
inline wxString FromCP1252(const std::string& bytes) { return FromCP1252(bytes.data(), bytes.size()); }

// Text to ISO-8859-1 bytes; false when a character is outside the set.
bool ToLatin1(const wxString& text, std::string& out);
wxString FromLatin1(const char* data, size_t length);

// Every non-ASCII character replaced by `replacement`.
std::string ToAscii(const wxString& text, char replacement = '_');

// UTF-8 both ways, with one rule for what is not Unicode: a character that
// is no Unicode scalar value (a lone surrogate, a code past U+10FFFF) is
// written as U+FFFD, and each input byte that does not begin a well-formed
// sequence (stray or missing continuation, overlong form, encoded surrogate,
// past U+10FFFF) reads as one U+FFFD.
std::string ToUTF8(const wxString& text);
// Whether the bytes are well-formed UTF-8 by that rule (nothing would read
// as U+FFFD that was not written as one).
bool IsUTF8(const char* data, size_t length);
// The length of the leading run of ASCII bytes (below 0x80); `length` when
// every byte is ASCII. Eight bytes at a time: texts on the wire are mostly
// ASCII, and every received message is checked.
size_t AsciiPrefix(const char* data, size_t length);
wxString FromUTF8(const char* data, size_t length);
inline wxString FromUTF8(const std::string& bytes) { return FromUTF8(bytes.data(), bytes.size()); }

// A text as the links send it: UTF-8 when `utf8`, else Windows-1252 (a
// character the set cannot hold becomes '?').
std::string Encode(const wxString& text, bool utf8);

// The forms for hot paths: the result goes into `out`, emptied first, whose
// storage is reused from one call to the next; ASCII is copied as it is.
void ToUTF8(const wxString& text, std::string& out);
// ToCP1252 into `out`; whether every character fitted.
bool ToCP1252(const wxString& text, std::string& out, char replacement = '?');
void FromUTF8(const char* data, size_t length, std::wstring& out);
void FromUTF8(const char* data, size_t length, wxString& out);
// Appends the UTF-8 bytes of one character.
void AppendUTF8(std::string& out, wxUniChar::value_type code);
} // namespace advCharset
