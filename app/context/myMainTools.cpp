/*
 * Carries out maintenance jobs for a caller that has already chosen the file or the tool number,
 * and reports failures to the message sink it is given. Options come from the attributes of one
 * settings node, read again at each call. The SQL path reads the whole file, cuts it into
 * statements and runs them, and the runner's integer result selects the messages. The description
 * check runs a Lua file inside a protocol object, then reads that object's counters.
 */
#include "myMainTools.h"

#include <wx/filename.h>

#include "advAppServices.h"
#include "advMessage.h"
#include "advXmlDocument.h"
#include "luaTools.h"
#include "luaXmlProtocol.h"
#include "sqlEngine.h"
#include "sqlScript.h"

wxString myMainTools::GetSetting(const wxString& name)
{
    advXmlDocument* settings = advAppServices::Settings();
    wxXmlNode* node = settings ? settings->GetMainNode("tools") : nullptr;
    return node ? node->GetAttribute(name) : wxString();
}

// A missing setting reads as an empty text, which differs from "0", so the transaction stays on.
bool myMainTools::IsSqlTransaction() { return GetSetting("sql_transaction") != "0"; }

bool myMainTools::RunSqlScript(sqlEngine& engine, const wxString& path, bool transaction, advMessage* sink)
{
    wxString text;
    if (!advTools::ReadFile(path, text))
    {
        advMessage::Report(sink, "Script SQL : lecture impossible du fichier " + path);
        return false;
    }
    const std::vector<wxString> statements = sqlScript::Split(text);
    // Negative when every statement ran, else the index from 0 of the one that failed. With 5
    // statements, 2 is reported as n° 3, while 5 points past the list and means the transaction
    // itself failed.
    const int failed = sqlScript::Run(engine, statements, transaction);
    if (failed < 0)
    {
        advMessage::Report(sink, "Script SQL Ok ...", advMESSAGE_SUCCESS);
        return true;
    }
    if (failed < static_cast<int>(statements.size()))
        advMessage::Report(sink, wxString::Format(wxString::FromUTF8("Script SQL : échec de l'instruction n° %d : %s"),
                                                  failed + 1, statements[failed]));
    else
        advMessage::Report(sink, "Script SQL : transaction impossible");
    // Without a transaction the index is also the number of statements already applied: 2 means
    // two remain in force, and 0 leaves nothing to add.
    if (transaction)
        advMessage::Report(sink, wxString::FromUTF8("Script SQL annulé : aucune instruction n'a été appliquée"));
    else if (failed > 0)
        advMessage::Report(sink, wxString::Format(wxString::FromUTF8("Script SQL : les %d instruction(s) précédente(s) "
                                                                     "restent appliquée(s)"),
                                                  failed));
    return false;
}

bool myMainTools::CheckXmlDescription(const wxString& path, advMessage* sink)
{
    luaXmlProtocol protocol;
    // The script runs in the protocol's own Lua state, so CheckDescription must come after it and
    // on the same object.
    if (!luaTools::DoFile(protocol.GetLuaState(), path, wxFONTENCODING_CP1252, sink))
        return false;
    protocol.CheckDescription();
    advMessage::SafeAddLine(sink,
                            "Check " + path +
                                wxString::Format(" : %d Error(s) / %d Warning(s)", protocol.GetNbErrors(),
                                                 protocol.GetNbWarnings()),
                            advMESSAGE_PLAIN);
    // True means that the check took place, even when it counted errors.
    return true;
}

bool myMainTools::EditSettings(const wxString& settingsPath, advMessage* sink)
{
    const wxString editor = GetSetting("editor");
    const bool started = !editor.empty() && wxFileName::IsFileExecutable(editor)
                             ? advTools::StartProgram({editor, settingsPath})
                             : advTools::OpenFile(settingsPath);
    if (!started)
        advMessage::Report(sink, wxString::FromUTF8("Ouverture impossible du fichier ") + settingsPath);
    return started;
}

bool myMainTools::StartRemoteSupport(int which, advMessage* sink)
{
    // The number becomes part of the setting's name, so 2 reads "remote_support_2". A number
    // without a setting ends in the message below and needs no range check.
    const wxString program = GetSetting(wxString::Format("remote_support_%d", which));
    if (program.empty())
    {
        advMessage::Report(sink, wxString::Format(wxString::FromUTF8("Outil de télémaintenance %d non paramétré "
                                                                     "(« main/tools »)"),
                                                  which));
        return false;
    }
    if (!advTools::StartProgram({program}))
    {
        advMessage::Report(sink, wxString::FromUTF8("Démarrage impossible de ") + program);
        return false;
    }
    return true;
}
