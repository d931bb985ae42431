// Server temporary tables of the lessons database ("#name", Transact-SQL):
// created from the statement that makes them, dropped when their object goes.
#include "advTools.h"
#include "myBaseQRX.h"
#include "sqlEngine.h"

CTableTemporaire::CTableTemporaire(sqlEngine* engine) : m_engine(engine)
{
}

CTableTemporaire::CTableTemporaire(sqlEngine* engine, const wxString& statement) : m_engine(engine)
{
    Create(statement);
}

CTableTemporaire::~CTableTemporaire()
{
    Drop();
}

// The statement is searched in capitals, so its own case does not matter. "select * into #tmp from
// Eleve" gives "#tmp", cut from the statement as written, while "create table #tmp (id int)" gives
// "#TMP", cut from the capitals. No "#" gives an empty name.
wxString CTableTemporaire::ReadName(const wxString& statement)
{
    const wxString upper = statement.Upper();
    wxString text;
    if (upper.Contains("CREATE TABLE"))
        text = upper;
    else
    {
        const size_t into = upper.find(" INTO ");
        if (into == wxString::npos)
            return wxString();
        text = statement.Mid(into);
    }
    const size_t hash = text.find('#');
    if (hash == wxString::npos)
        return wxString();
    const size_t end = text.find_first_of(" (", hash);
    return text.Mid(hash, end == wxString::npos ? wxString::npos : end - hash);
}

bool CTableTemporaire::Create(const wxString& statement)
{
    m_statement = statement;
    // A name already held is kept, and Drop is what clears it.
    if (m_name.empty())
        m_name = ReadName(statement);
    if (!advTools::Assert(m_engine != nullptr))
        return false;
    return m_engine->Query(m_statement);
}

bool CTableTemporaire::Exists(sqlEngine* engine, const wxString& name)
{
    if (name.empty() || !engine)
        return false;
    // OBJECT_ID is null for an unknown table. The test is against -1 and not for a value above 0,
    // as SQL Server may give temporary tables negative ids.
    return engine->SelectInt("SELECT OBJECT_ID(N'tempdb.." + name + "', N'U')", -1) != -1;
}

bool CTableTemporaire::Drop()
{
    if (m_name.empty() || !Exists(m_engine, m_name))
        return false;
    // The statement needs the name, so it is built before the name is cleared.
    m_statement = "DROP TABLE " + m_name;
    m_name.clear();
    return m_engine->Query(m_statement);
}

int CTableTemporaire::CountProbe() const
{
    if (m_name.empty())
        return -1;
    if (!m_engine)
        return 0;
    return m_engine->SelectInt("SELECT COUNT(*) FROM  " + m_name, -1) != -1 ? 1 : 0;
}
