// The files the competition database reads: reference data in the exchange
// form, and the prepared schema a new local database is made from.
#include <unistd.h>

#include <memory>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/xml/xml.h>

#include "advXmlDocument.h"
#include "myBase.h"
#include "sqlEngine.h"
#include "sqlSQLite.h"
#include "sqlTable.h"

bool myBase::ImportXML(const wxString& path)
{
    if (!m_engine)
        return false;
    advXmlDocument document(path, "UTF-8");
    const wxXmlNode* root = document.GetRoot();
    if (!root)
    {
        m_engine->ErrorLine("myBase::ImportXML : Ouverture du fichier XML " + path + " impossible ...");
        return false;
    }
    const wxXmlNode* element = root->GetName() == "base" ? root : nullptr;
    for (const wxXmlNode* child = root->GetChildren(); child && !element; child = child->GetNext())
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == "base")
            element = child;
    // Not in the database's own form: a federation file, read by the
    // exchange engine's protocols.
    if (!element)
    {
        int event = -1;
        return ImportXMLEvenement(path, event);
    }
    bool complete = false;
    std::unique_ptr<sqlBase> rows(sqlBase::ImportXML(element, &complete, m_engine->GetMessage()));
    if (!complete)
        return false;

    const bool began = m_engine->GetTransactionDepth(true) == 0;
    if (began && !m_engine->Begin())
        return false;
    bool ok = true;
    for (int t = 0; t < rows->GetNbTables() && ok; ++t)
    {
        sqlTable* table = rows->GetTableByIndex(t);
        // Each row over the stored row of its key, or a new one; columns the
        // file leaves out keep what the database holds.
        for (int r = 0; r < table->GetNbRows() && ok; ++r)
            ok = m_engine->TableFlush(table, r, sqlEngine::kWriteNoPrimary | sqlEngine::kWriteSkipNull);
    }
    if (began)
        ok = ok ? m_engine->Commit(false) : (m_engine->Rollback(), false);
    return ok;
}

bool myBase::CreateDatabaseFile(const wxString& path)
{
    if (wxFileExists(path))
        return true;
    const wxFileName name(path);
    if (!name.DirExists())
        wxFileName::Mkdir(name.GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    // Written beside the path under a name of this process, and renamed
    // onto it only once complete: an interrupted first run leaves no
    // half-made database that the next start would take for a real one.
    const wxString temporary = path + wxString::Format(".%d.tmp", static_cast<int>(getpid()));
    const auto removeTemporary = [&temporary] {
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            if (wxFileExists(temporary + suffix))
                wxRemoveFile(temporary + suffix);
    };
    removeTemporary();
    bool ok = false;
    {
        sqlSQLite engine("Base SQLite-" + path, false);
        ok = engine.Connect(wxString(), temporary, wxString(), wxString(), 0, wxString()) &&
             engine.RunScript(GetDataFolder() + "/database/sqlite/schema.sql") &&
             engine.RunScript(GetDataFolder() + "/database/reference.sql");
        ok = engine.Close() && ok;
    }
    // Another program may have made the file meanwhile: it is kept.
    if (ok && !wxFileExists(path))
        ok = wxRenameFile(temporary, path, false);
    removeTemporary();
    return wxFileExists(path);
}
