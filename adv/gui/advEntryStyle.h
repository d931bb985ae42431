// Text entries told once the character that hides a password, so that a
// change of their style (a window's focus, its backdrop) does not make them
// look for one again in their font.
#pragma once

namespace advEntryStyle
{
// Makes every entry placed in a window from now on keep the character it
// found when it was made. Runs once; false where the toolkit lacks it.
bool Install();
} // namespace advEntryStyle
