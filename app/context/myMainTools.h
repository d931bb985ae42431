// The maintenance tools of the main window without the window: an SQL
// script run on a database, an exchange description checked, the settings
// file opened in the outside text editor, the remote-support programs
// started. The window shows the file dialogs and passes the choice here.
//
// Settings, section "main/tools":
//   "editor"            the outside text editor's executable (the settings
//                       file opens with the desktop's program for XML files
//                       when it is not an executable file)
//   "remote_support_1", "remote_support_2"
//                       the two remote-support programs' executables
//   "sql_transaction"   "0": a script's statements are applied one by one;
//                       anything else (the default): all or none
//
// Programs start from an argument vector (advTools::StartProgram), never
// through a shell, so paths holding blanks stand as one argument.
#pragma once

#include <vector>

#include <wx/string.h>

#include "advTools.h"

class advMessage;
class sqlEngine;

class myMainTools
{
public:
    // A setting of "main/tools" of the application's settings (empty
    // without application or setting).
    static wxString GetSetting(const wxString& name);
    static bool IsSqlTransaction();

    // Runs the script file's statements (cut at the ";" outside quotes and
    // comments) on the engine, in one transaction unless `transaction` is
    // false. An unreadable file, a failed statement (its number, from 1, and
    // its text) and a transaction undone are error lines; "Script SQL Ok ..."
    // a success line. True when every statement ran.
    static bool RunSqlScript(sqlEngine& engine, const wxString& path, bool transaction, advMessage* sink);

    // Runs the description script in an exchange engine and checks it:
    // "Check <path> : n Error(s) / m Warning(s)" as a plain line. A script
    // that fails to run reports its error and traceback, and no count.
    static bool CheckXmlDescription(const wxString& path, advMessage* sink);

    // The outside text editor on the settings file: {editor, path}; without
    // an editor the desktop's program for the file. False (error line) when
    // nothing could be started.
    static bool EditSettings(const wxString& settingsPath, advMessage* sink);
    // Remote-support program 1 or 2, without arguments; false (error line)
    // when it is not configured or could not start.
    static bool StartRemoteSupport(int which, advMessage* sink);
};
