// Decimal texts of numbers written into the caller's buffer, without a
// wxString between: the canonical text of a decimal value (what
// advString::FromDouble holds), for writers that build bytes (JSON).
#pragma once

#include <cstddef>

namespace advNumberText
{
// The "%f" form of the C locale: six decimals after a point whatever the
// locale ("inf", "nan" as the C library writes them); the length written,
// 0 when the buffer is too small.
size_t Fixed(double value, char* buffer, size_t size);
} // namespace advNumberText
