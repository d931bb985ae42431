// SQL scripts: the text of a script cut into its statements, and the
// statements run in order on an engine, stopping at the first failure.
// The engine's script runner and the program's script tool both use them.
#pragma once

#include <vector>

#include <wx/string.h>

class sqlEngine;

class sqlScript
{
public:
    // Cuts a script into statements at every ";" that stands outside quotes
    // ('...', "...", `...`) and comments (-- to the end of the line,
    // /* ... */). Each statement is trimmed; one holding nothing but blanks
    // and comments counts as an empty statement; an empty last one is
    // dropped.
    static std::vector<wxString> Split(const wxString& text);
    // Runs the statements in order; the first one that fails stops the run
    // (the engine reports it). With `transaction` they run in one
    // transaction, unless the caller holds one, which a failure rolls back.
    // The index of the statement that failed (the count of statements when
    // the commit failed, 0 when the transaction could not open), -1 when
    // every statement ran.
    static int Run(sqlEngine& engine, const std::vector<wxString>& statements, bool transaction);
};
