// A competitor's new code throughout the result tables of an event, and the
// erasing of one run's timing so that the run can be timed again. Each is
// one transaction: a failure leaves every table as it was.
#include <memory>
#include <vector>

#include "advMessage.h"
#include "advTools.h"
#include "myBase.h"
#include "myBaseTransaction.h"
#include "myBaseWhere.h"
#include "sqlEngine.h"
#include "sqlField.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace
{
// The result tables keyed by event and competitor code, in the order the
// code change updates them.
constexpr const char* kTablesCoureur[] = {"Resultat",      "Resultat_Adresse",  "Resultat_Manche",
                                          "Resultat_Saut", "Resultat_Qualif",   "Resultat_Notation",
                                          "Resultat_Duel", "Resultat_Parallele"};

// A competitor code is at least this long.
constexpr size_t kMinCodeLength = 4;

// The values of a bound statement, in the order of its "?".
std::unique_ptr<sqlRecord> Values(std::initializer_list<sqlData*> values)
{
    auto record = std::make_unique<sqlRecord>();
    for (sqlData* value : values)
        record->AddField(new sqlField(value, "v"));
    return record;
}

// The web database binds nothing: it gets the statement with the values'
// literals in place of its "?" (its session reads quotes doubled, never a
// backslash escape).
wxString WithLiterals(const wxString& sql, const sqlRecord& values)
{
    std::vector<const sqlData*> list;
    for (int i = 0; i < values.GetCount(); ++i)
        list.push_back(values.GetValue(i));
    return sqlEngine::WithLiterals(sql, list.data(), list.size());
}

bool RunCodeStatement(sqlEngine& engine, const wxString& sql, const sqlRecord& values)
{
    return engine.GetKind() == sqlEngineCURL ? engine.Query(WithLiterals(sql, values)) : engine.QueryBound(sql, values);
}

sqlTable* SelectCodeStatement(sqlEngine& engine, const wxString& sql, const sqlRecord& values)
{
    return engine.GetKind() == sqlEngineCURL ? engine.SelectTable(WithLiterals(sql, values))
                                             : engine.SelectTableBound(sql, values);
}
} // namespace

bool myBase::UpdateCodeCoureur(const wxString& table, const wxString& oldCode, const wxString& newCode, int event)
{
    if (!advTools::Assert(m_engine != nullptr && IsDatabaseTable(table)))
        return false;
    return RunCodeStatement(
        *m_engine, "Update " + table + " Set Code_coureur = ? Where Code_evenement = ? And Code_coureur = ?",
        *Values({new sqlChar(sqlTypeText, newCode), new sqlLong(event), new sqlChar(sqlTypeText, oldCode)}));
}

bool myBase::ChangeCodeCoureur(const wxString& oldCode, const wxString& newCode, int event, advMessage* sink)
{
    if (newCode.length() < kMinCodeLength)
    {
        advMessage::SafeAddLineError(sink, "Longueur du nouveau code coureur " + newCode +
                                               " doit avoir une longueur d'au moins 4 !");
        return false;
    }
    if (!advTools::Assert(m_engine != nullptr))
        return false;
    std::unique_ptr<sqlTable> taken(
        SelectCodeStatement(*m_engine, "Select Count(*) From Resultat Where Code_evenement = ? And Code_coureur = ?",
               *Values({new sqlLong(event), new sqlChar(sqlTypeText, newCode)})));
    if (!taken)
        return false;
    if (taken->GetNbRows() > 0 && taken->GetCellInt(0, 0, 0) > 0)
    {
        advMessage::SafeAddLineError(sink,
                                     "le nouveau code coureur " + newCode + L" est déjà présent dans la course !");
        return false;
    }
    myBaseTransaction transaction(*m_engine);
    if (!transaction.IsOpen())
        return false;
    bool ok = true;
    for (const char* table : kTablesCoureur)
        if (!(ok = UpdateCodeCoureur(table, oldCode, newCode, event)))
            break;
    return transaction.End(ok);
}

bool myBase::DeleteResultatChronoManche(int event, int run)
{
    if (m_noWrite)
        return true;
    if (!advTools::Assert(m_engine != nullptr))
        return false;
    return m_engine->Query("Delete From Resultat_Chrono" +
                           myBaseWhere().Int("Code_evenement", event).Int("Code_manche", run).Str());
}

bool myBase::EffaceChronoManche(int event, int run)
{
    // A station that does not write erases nothing: its erase would take the
    // stored results of the station that times.
    if (m_noWrite)
        return true;
    if (!advTools::Assert(m_engine != nullptr && run > 0))
        return false;
    myBaseTransaction transaction(*m_engine);
    if (!transaction.IsOpen())
        return false;
    const bool ok = DeleteResultatChronoManche(event, run) && ClearResultatManche(event, run, wxString()) &&
                    DeleteResultatInter(event, run, -1, wxString());
    return transaction.End(ok);
}
