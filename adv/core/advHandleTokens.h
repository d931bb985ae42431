// Weak references for the handles that scripts keep on program objects.
// A handle records the object's address and the token the object had when
// the handle was made; the owner retires the object when it deletes it (or
// when a handle must no longer reach it), and from then on every handle made
// before finds nothing, even when a new object later takes the same address.
// Any thread may retire (tables die on worker threads); the lookups are
// guarded by one lock.
#pragma once

#include <cstddef>
#include <cstdint>

namespace advHandleTokens
{
// The current token of the object, given one when it has none (`added` then
// tells so). 0 for null.
uint64_t Acquire(const void* object, bool* added = nullptr);
// Whether the object still carries that token.
bool IsCurrent(const void* object, uint64_t token);
// Handles made so far no longer reach the object.
void Retire(const void* object);
// Number of objects that carry a token (tests).
size_t Count();
} // namespace advHandleTokens
