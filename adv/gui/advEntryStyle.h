// Text entries told once the character that hides a password, so that a
// change of their style (a window's focus, its backdrop) does not make them
// look for one again in their font; and entries that show a font given
// once they are in a window at once.
#pragma once

namespace advEntryStyle
{
// Makes every entry placed in a window from now on keep the character it
// found when it was made. Runs once; false where the toolkit lacks it.
bool Install();
// The theme moves entries from one style to the next over a few frames,
// fonts included: a font given to an entry in a shown window would grow
// from the old one, the text measured and laid out again in a new size at
// each frame (each a new look-up of the font). The entry (the toolkit's
// widget of a control, GetHandle) drops the theme's transitions: a font
// given after shows at once, hover and focus changes are no longer
// animated. Once per entry; false for none or where the toolkit lacks it.
bool DropTransitions(void* entry);
} // namespace advEntryStyle
