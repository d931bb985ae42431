/*
 * Stores a duel race's settings in its row and replaces its round titles, in memory and in the
 * database together. The in-memory tables are copied first, then changed alongside the statements
 * of one transaction. When that transaction does not end well the copies are put back, so memory
 * does not keep settings the database refused.
 */
#include "duelSettings.h"

#include <memory>

#include "advString.h"
#include "advTools.h"
#include "myBase.h"
#include "myBaseTransaction.h"
#include "myBaseWhere.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlTable.h"

bool duelSettings::Save(myBase& base, int event, int race, const Values& values)
{
    sqlEngine* engine = base.GetEngine();
    sqlTable* races = base.GetTable("Epreuve");
    sqlTable* rounds = base.GetTable("Epreuve_Alpine_Manche");
    if (!advTools::Assert(engine != nullptr && races != nullptr && rounds != nullptr) || races->GetNbRows() < 1)
        return false;
    // What memory held, for a failed write.
    const std::unique_ptr<sqlTable> racesBefore(new sqlTable(*races, true, true, true, true));
    const std::unique_ptr<sqlTable> roundsBefore(new sqlTable(*rounds, true, true, true, true));
    const auto restore = [&] {
        for (const auto& [table, before] : {std::pair{races, racesBefore.get()}, std::pair{rounds, roundsBefore.get()}})
        {
            table->RemoveAllRows();
            for (int row = 0; row < before->GetNbRows(); ++row)
                table->AddRowCopy(before->GetRow(row));
            // The working record is separate from the rows and was changed too, so it is put back
            // as well.
            before->GetRecord()->CopyTo(*table->GetRecord());
        }
        return false;
    };

    myBaseTransaction transaction(*engine);
    if (!transaction.IsOpen())
        return false;
    sqlRecord* record = races->GetRecord();
    for (const auto& [column, text] : {std::pair<const char*, wxString>{"Tir", values.tir},
                                       {"Penalite_tir", values.presentation},
                                       {"Nb_participants", advString::FromInt(values.finalB)}})
    {
        record->SetByName(column, text);
        races->SetCellByName(column, 0, text);
    }
    bool ok = engine->TableFlushColumns(races, 0, "Tir,Penalite_tir,Nb_participants");
    // The old rounds go first, so a shorter list leaves no leftovers: five rounds replaced by
    // three titles end as rounds 1 to 3.
    ok = ok && engine->Query("Delete From Epreuve_Alpine_Manche" +
                             myBaseWhere().Int("Code_evenement", event).Int("Code_epreuve", race).Str());
    rounds->RemoveAllRows();
    sqlRecord* round = rounds->GetRecord();
    // Cleared once, before the loop: the event and race codes then serve for each round, and only
    // number and title change.
    round->SetNull(-1, true);
    round->SetLongByName("Code_evenement", event);
    round->SetLongByName("Code_epreuve", race);
    for (size_t i = 0; ok && i < values.titles.size(); ++i)
    {
        round->SetLongByName("Code_manche", static_cast<int32_t>(i + 1));
        round->SetByName("Nom_traceur", values.titles[i]);
        ok = engine->TableFlush(rounds, -1, 0);
        rounds->AddRow(round);
    }
    // A failed statement arrives here as a false ok, so this one test covers the statements and
    // the end of the transaction.
    if (!transaction.End(ok))
        return restore();
    return true;
}
