// What the pick lists install at start-up: the kinds "textctrlbutton" and
// "searchctrlbutton", and the date editor as every grid's "advDate" cell
// editor. It may run again: nothing is registered twice.
#pragma once

namespace advPickLibrary
{
void Install();
} // namespace advPickLibrary
