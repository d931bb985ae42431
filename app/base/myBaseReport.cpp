// The last step of a ranking report's data, on the report's own database
// object: the medal thresholds of a ski-school race, or the points columns
// of any other race, then the category grouping when the report asks it.
#include <memory>

#include "advTools.h"
#include "luaTable.h"
#include "myBase.h"
#include "sqlRecord.h"
#include "sqlTable.h"

bool myBase::PrepareReportBody(luaTable& params, myBase* report)
{
    sqlTable* races = report ? report->GetTable("Epreuve") : nullptr;
    sqlTable* body = report ? report->GetTable("body") : nullptr;
    if (!advTools::Assert(races != nullptr && body != nullptr))
        return false;
    const int event = params.GetInt("code_evenement", -1);
    const int run = params.GetInt("code_manche", -1);
    const sqlRecord* race = races->GetRecord();
    if (race && race->GetStringByName("Code_entite") == "QRX")
    {
        const wxString format = body->GetColumnFormatByName("Tps1");
        std::unique_ptr<sqlTable> medals(report->CreateTableOuvertureMedaille(event, run, format));
        if (medals)
        {
            report->RemoveTable("Ouverture_Medaille");
            medals->SetName("Ouverture_Medaille");
            report->AddTable(medals.release());
        }
    }
    else
        report->CalculPointsRanking(body);
    if (params.GetInt("categ_regroupement", 0) == 1)
        report->SetCategRegroupement(body);
    return true;
}
